#include "Installer.h"

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "Password.h"
#include "Schema.h"
#include "SetupData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon {

namespace {
QString yearStartOf(const QString& yearCode) { return QStringLiteral("01/04/") + yearCode.left(4); }
QString yearEndOf(const QString& yearCode) { return QStringLiteral("31/03/") + yearCode.mid(5, 4); }

// The year code of the options, or an error text.
QString checkOptions(const InstallOptions& o, const QDate& today, QString* yearCode) {
    if (o.folder.trimmed().isEmpty()) return QStringLiteral("No installation folder given.");
    *yearCode = o.yearCode.isEmpty() ? financialYearCode(today) : o.yearCode;
    if (!isYearCode(*yearCode)) return QStringLiteral("Invalid year code \"%1\": use the form 2026-2027.").arg(*yearCode);
    if (o.companyCode.trimmed().isEmpty()) return QStringLiteral("The company code may not be empty.");
    return {};
}

// A company's profile and its first year's row in the setup database.
void addCompanyRows(Database& setup, const InstallOptions& o, int number, const QString& yearCode,
                    const QString& yearFile) {
    CompanyProfile p;
    p.number = number;
    p.name = o.companyName;
    p.address = o.address;
    p.companyCode = o.companyCode;
    p.exchanges = exchangeFlagsFromText(o.exchanges);
    saveProfile(setup, p);
    setup.exec(QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                              "YearDatabase) VALUES (?, ?, ?, ?, '', ?)"),
               {o.companyCode, yearCode, yearStartOf(yearCode), yearEndOf(yearCode), yearFile});
}

// A new year database holding the base tables.
void makeYearDatabase(const QString& path) {
    Database year;
    year.open(path, Database::Mode::Create);
    Transaction t(year);
    createBaseTables(year);
    t.commit();
}
} // namespace

InstallResult createInstallation(const InstallOptions& o, const QDate& today) {
    InstallResult r;
    QString yearCode;
    r.error = checkOptions(o, today, &yearCode);
    if (!r.error.isEmpty()) return r;
    const QString config = configIniPath(o.folder);
    const QString dbFolder = databaseFolder(o.folder);
    const QString setupPath = dbFolder + QStringLiteral("/Setup.db");
    if (QFileInfo::exists(config) || QFileInfo::exists(setupPath)) {
        r.error = QStringLiteral("%1 already holds an installation; nothing was changed.").arg(o.folder);
        return r;
    }

    QDir root;
    for (const QString& dir : {o.folder, dbFolder, reportFolder(o.folder), exportFolder(o.folder)}) {
        if (!root.mkpath(dir)) {
            r.error = QStringLiteral("Cannot create the folder %1.").arg(dir);
            return r;
        }
    }

    const QString yearFile = yearDatabaseName(1, yearCode);
    const QString yearPath = dbFolder + QLatin1Char('/') + yearFile;
    if (QFileInfo::exists(yearPath)) {
        r.error = QStringLiteral("%1 already exists; nothing was changed.").arg(yearPath);
        return r;
    }

    auto cleanUp = [&] {
        QFile::remove(setupPath);
        QFile::remove(yearPath);
        QFile::remove(config);
    };

    try {
        {
            Database setup;
            setup.open(setupPath, Database::Mode::Create);
            Transaction t(setup);
            createSetupTables(setup);
            addCompanyRows(setup, o, 1, yearCode, yearFile);
            saveInstallSetting(setup, kSettingStartupPassword,
                               o.password.isEmpty() ? QString() : makePasswordDigest(o.password));
            saveInstallSetting(setup, kSettingRemisierSharing, o.remisierSharing ? QStringLiteral("-1") : QStringLiteral("0"));
            t.commit();
        }
        makeYearDatabase(yearPath);
    } catch (const DbError& e) {
        cleanUp();
        r.error = e.text();
        return r;
    }

    IniFile ini(config);
    const bool written = ini.setValue(QStringLiteral("Setup"), QStringLiteral("Year"), yearCode) &&
                         ini.setValue(QStringLiteral("Setup"), QStringLiteral("ExCode"),
                                      o.exCode.isEmpty() ? QStringLiteral("NSE-FO") : o.exCode) &&
                         ini.setValue(QStringLiteral("Setup"), QStringLiteral("SettCode"), o.settCode);
    if (!written) {
        cleanUp();
        r.error = QStringLiteral("Cannot write %1.").arg(config);
        return r;
    }
    r.ok = true;
    r.yearDatabasePath = yearPath;
    return r;
}

InstallResult addCompany(const InstallOptions& o, const QDate& today, int* number) {
    InstallResult r;
    QString yearCode;
    r.error = checkOptions(o, today, &yearCode);
    if (!r.error.isEmpty()) return r;
    const QString config = configIniPath(o.folder);
    const QString dbFolder = databaseFolder(o.folder);
    const QString setupPath = dbFolder + QStringLiteral("/Setup.db");
    if (!QFileInfo::exists(config) || !QFileInfo::exists(setupPath)) {
        r.error = QStringLiteral("%1 holds no installation.").arg(o.folder);
        return r;
    }

    QString yearPath;
    int next = 0;
    try {
        Database setup;
        setup.open(setupPath, Database::Mode::ReadWrite);
        const QList<CompanyProfile> profiles = loadProfiles(setup);
        for (const CompanyProfile& p : profiles) {
            if (p.companyCode.compare(o.companyCode, Qt::CaseInsensitive) == 0) {
                r.error = QStringLiteral("Company code %1 is already used by company %2.").arg(o.companyCode).arg(p.number);
                return r;
            }
        }
        next = static_cast<int>(profiles.size()) + 1;
        if (next > 9) {
            r.error = QStringLiteral("An installation keeps at most nine companies.");
            return r;
        }
        const QString yearFile = yearDatabaseName(next, yearCode);
        yearPath = dbFolder + QLatin1Char('/') + yearFile;
        if (QFileInfo::exists(yearPath)) {
            r.error = QStringLiteral("%1 already exists; nothing was changed.").arg(yearPath);
            return r;
        }
        Transaction t(setup);
        addCompanyRows(setup, o, next, yearCode, yearFile);
        makeYearDatabase(yearPath);
        // The company's keys go in before its rows are committed: a company
        // without its year key could never be opened, nor added again.
        const QString prefix = QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
        IniFile ini(config);
        const bool written =
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("Year"), yearCode) &&
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("ExCode"),
                         o.exCode.isEmpty() ? QStringLiteral("NSE-FO") : o.exCode) &&
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("SettCode"), o.settCode);
        if (!written) throw DbError(QStringLiteral("Cannot write %1.").arg(config));
        t.commit();
    } catch (const DbError& e) {
        if (!yearPath.isEmpty()) QFile::remove(yearPath);
        r.error = e.text();
        return r;
    }

    if (number) *number = next;
    r.ok = true;
    r.yearDatabasePath = yearPath;
    return r;
}

} // namespace quillon
