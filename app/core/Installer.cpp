/*
 * Creates a new installation on disk and adds further companies to an existing one. Both paths
 * check the options first, then refuse what is already there, and only then write the setup rows,
 * the year database and the Config.ini keys. Problems found by the checks come back as an error
 * text in the result, while database failures arrive as DbError and are turned into such a text
 * after the files made are removed. The two paths share the helpers for the company's rows, its
 * default exchange and its year database.
 */
#include "Installer.h"

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "InstanceLock.h"
#include "Password.h"
#include "ReportBridge.h"
#include "Schema.h"
#include "SetupData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon {

namespace {
// Both dates are cut out of the code by position, so it must have passed isYearCode: "2026-2027"
// gives 01/04/2026 and 31/03/2027.
QString yearStartOf(const QString& yearCode) { return QStringLiteral("01/04/") + yearCode.left(4); }
QString yearEndOf(const QString& yearCode) { return QStringLiteral("31/03/") + yearCode.mid(5, 4); }

// The member of the list spelled as value in any letter case, or empty.
QString knownMember(const QStringList& members, const QString& value) {
    // Returns the list's own spelling, not the user's, so that what is stored matches the member
    // exactly.
    for (const QString& m : members)
        if (m.compare(value.trimmed(), Qt::CaseInsensitive) == 0) return m;
    return {};
}

// The year code of the options, or an error text.
QString checkOptions(const InstallOptions& o, const QDate& today, QString* yearCode) {
    // The first failing check decides the text. The year code is settled before it is checked, so
    // the caller's variable is filled even when a later check fails.
    if (o.folder.trimmed().isEmpty()) return QStringLiteral("No installation folder given.");
    *yearCode = o.yearCode.isEmpty() ? financialYearCode(today) : o.yearCode;
    if (!isYearCode(*yearCode)) return QStringLiteral("Invalid year code \"%1\": use the form 2026-2027.").arg(*yearCode);
    if (o.companyCode.trimmed().isEmpty()) return QStringLiteral("The company code may not be empty.");
    if (!o.prePrintedBill.isEmpty() && knownMember(prePrintedBillMembers(), o.prePrintedBill).isEmpty())
        return QStringLiteral("Unknown pre-printed bill \"%1\": use one of %2.")
            .arg(o.prePrintedBill, prePrintedBillMembers().join(QStringLiteral(", ")));
    if (!o.prePrintedContract.isEmpty() && knownMember(prePrintedContractMembers(), o.prePrintedContract).isEmpty())
        return QStringLiteral("Unknown pre-printed contract \"%1\": use one of %2.")
            .arg(o.prePrintedContract, prePrintedContractMembers().join(QStringLiteral(", ")));
    return {};
}

// A company's profile and its first year's row in the setup database.
void addCompanyRows(Database& setup, const InstallOptions& o, int number, const QString& yearCode,
                    const QString& yearFile) {
    // Opens no transaction of its own: the profile and its year row must be written inside the
    // caller's, so that neither is stored without the other.
    CompanyProfile p;
    p.number = number;
    p.name = o.companyName;
    p.address = o.address;
    p.companyCode = o.companyCode;
    p.exchanges = exchangeFlagsFromText(o.exchanges);
    // checkOptions has refused unknown names, so an empty result here means that none was asked
    // for.
    p.prePrintedBill = knownMember(prePrintedBillMembers(), o.prePrintedBill);
    p.prePrintedContract = knownMember(prePrintedContractMembers(), o.prePrintedContract);
    saveProfile(setup, p);
    setup.exec(QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                              "YearDatabase) VALUES (?, ?, ?, ?, '', ?)"),
               {o.companyCode, yearCode, yearStartOf(yearCode), yearEndOf(yearCode), yearFile});
}

// [Setup] ExCode of a new company: the one asked for, else the first
// exchange the company trades on (empty when it trades on none).
QString defaultExCode(const InstallOptions& o) {
    if (!o.exCode.isEmpty()) return o.exCode;
    const ExchangeFlags flags = exchangeFlagsFromText(o.exchanges);
    // The flags and kExchangeCodes share one order, so the index of the flag picks the code:
    // "FFFT" has its first enabled flag at index 3 and gives MCX.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i].enabled()) return kExchangeCodes.at(static_cast<qsizetype>(i));
    return {};
}

// A new year database holding the base tables.
void makeYearDatabase(const QString& path) {
    // Throws DbError on failure and leaves the file to the caller, whose handler removes it.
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
    // The plain look at the path comes first; IniFile's own search also covers a Config.ini found
    // in another letter case.
    if (QFileInfo::exists(config) || IniFile(config).exists() || QFileInfo::exists(setupPath)) {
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
    // The databases, the start-up password's digest among them, are for
    // the installation's owner alone (Config.ini is made so by IniFile).
    if (!QFile::setPermissions(dbFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        r.error = QStringLiteral("Cannot make the folder %1 private.").arg(dbFolder);
        return r;
    }

    // The first company has number 1. The setup database stores this bare file name, and the
    // folder is put in front only to reach the file.
    const QString yearFile = yearDatabaseName(1, yearCode);
    const QString yearPath = dbFolder + QLatin1Char('/') + yearFile;
    // This must come before cleanUp can run, since cleanUp deletes the year file: a file that was
    // there beforehand would be lost.
    if (QFileInfo::exists(yearPath)) {
        r.error = QStringLiteral("%1 already exists; nothing was changed.").arg(yearPath);
        return r;
    }

    // Removes the three files by path, whichever of them exist by then. The folders stay.
    auto cleanUp = [&] {
        QFile::remove(setupPath);
        QFile::remove(yearPath);
        QFile::remove(config);
    };

    try {
        {
            // The inner block closes the setup database before the year database is made. When
            // something throws, unwinding closes it too, so cleanUp deletes a file that this
            // function no longer has open.
            Database setup;
            setup.open(setupPath, Database::Mode::Create);
            Transaction t(setup);
            createSetupTables(setup);
            addCompanyRows(setup, o, 1, yearCode, yearFile);
            // An empty password is stored as an empty text instead of being digested, because an
            // empty digest is what means no start-up password.
            saveInstallSetting(setup, kSettingStartupPassword,
                               o.password.isEmpty() ? QString() : makePasswordDigest(o.password));
            saveInstallSetting(setup, kSettingRemisierSharing, o.remisierSharing ? QStringLiteral("-1") : QStringLiteral("0"));
            saveInstallSetting(setup, kSettingWholeBillCrossPosting,
                               o.wholeBillCrossPosting ? QStringLiteral("-1") : QStringLiteral("0"));
            t.commit();
        }
        // The setup rows are already committed here, so a failure can't be rolled back; the
        // handler deletes Setup.db as a whole instead.
        makeYearDatabase(yearPath);
    } catch (const DbError& e) {
        cleanUp();
        r.error = e.text();
        return r;
    }

    IniFile ini(config);
    // The chain stops at the first key that can't be written, so the error text read below belongs
    // to that key.
    const bool written = ini.setValue(QStringLiteral("Setup"), QStringLiteral("Year"), yearCode) &&
                         ini.setValue(QStringLiteral("Setup"), QStringLiteral("ExCode"), defaultExCode(o)) &&
                         ini.setValue(QStringLiteral("Setup"), QStringLiteral("SettCode"), o.settCode) &&
                         // What the options show for preview is what happens: the
                         // program's own previewer.
                         ini.setValue(QStringLiteral("Setup"), QStringLiteral("RptMode"), QStringLiteral("InBuilt"));
    if (!written) {
        const QString why = ini.errorString();
        cleanUp();
        r.error = QStringLiteral("Cannot write %1: %2").arg(config, why);
        return r;
    }
    // The one-instance lock file comes with the installation.
    InstanceLock(InstanceLock::lockPathFor(o.folder)).tryLock();
    // The lock object above was a temporary: it gave the lock up at the end of its statement and
    // left just the file. Its result is not looked at, so a lock file that can't be made does not
    // fail the installation.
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
    // The reverse of the test in createInstallation: Config.ini and Setup.db must both be there.
    if (!(QFileInfo::exists(config) || IniFile(config).exists()) || !QFileInfo::exists(setupPath)) {
        r.error = QStringLiteral("%1 holds no installation.").arg(o.folder);
        return r;
    }

    // Stays empty until the new file's name is known, which tells the handler below whether there
    // is a file to remove.
    QString yearPath;
    int next = 0;
    try {
        Database setup;
        setup.open(setupPath, Database::Mode::ReadWrite);
        const QList<CompanyProfile> profiles = loadProfiles(setup);
        for (const CompanyProfile& p : profiles) {
            // Letter case is ignored, so "c01" is refused when "C01" exists.
            if (p.companyCode.compare(o.companyCode, Qt::CaseInsensitive) == 0) {
                r.error = QStringLiteral("Company code %1 is already used by company %2.").arg(o.companyCode).arg(p.number);
                return r;
            }
        }
        // Counts the profiles instead of looking for the highest number, which relies on the
        // numbers running from 1 without gaps: three profiles make the new one number 4.
        next = static_cast<int>(profiles.size()) + 1;
        if (next > 9) {
            r.error = QStringLiteral("An installation keeps at most nine companies.");
            return r;
        }
        const QString yearFile = yearDatabaseName(next, yearCode);
        yearPath = dbFolder + QLatin1Char('/') + yearFile;
        // Returns instead of throwing: the handler would delete the file, and this one belongs to
        // somebody else.
        if (QFileInfo::exists(yearPath)) {
            r.error = QStringLiteral("%1 already exists; nothing was changed.").arg(yearPath);
            return r;
        }
        // Stays open while the year database and the keys are written, so the company's rows
        // become lasting only after both have succeeded.
        Transaction t(setup);
        addCompanyRows(setup, o, next, yearCode, yearFile);
        makeYearDatabase(yearPath);
        // The company's keys go in before its rows are committed: a company
        // without its year key could never be opened, nor added again.
        const QString prefix = QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
        // The prefix is the number padded to two digits, so company 2 gets the keys 02Year,
        // 02ExCode and 02SettCode.
        IniFile ini(config);
        const bool written =
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("Year"), yearCode) &&
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("ExCode"), defaultExCode(o)) &&
            ini.setValue(QStringLiteral("Setup"), prefix + QStringLiteral("SettCode"), o.settCode);
        // Thrown rather than returned, so that the handler removes the year database and the
        // commit is not reached.
        if (!written) throw DbError(QStringLiteral("Cannot write %1: %2").arg(config, ini.errorString()));
        t.commit();
    } catch (const DbError& e) {
        if (!yearPath.isEmpty()) QFile::remove(yearPath);
        r.error = e.text();
        return r;
    }

    // The caller may pass null when it has no use for the number; on failure the variable is left
    // untouched.
    if (number) *number = next;
    r.ok = true;
    r.yearDatabasePath = yearPath;
    return r;
}

QString oneCompanyExchangeNote(const QString& exchanges) {
    // The exchanges after the first eight are offered from a company's own
    // letters only when a company is chosen among several.
    const ExchangeFlags flags = exchangeFlagsFromText(exchanges);
    QStringList given;
    // Index 8 is exchange 9, the first after the eight: "TTTTTTTTTFF" names NSEL-EQ alone, and the
    // sentence then takes "is" instead of "are".
    for (std::size_t i = 8; i < flags.size(); ++i)
        if (flags[i].enabled()) given << kExchangeCodes.at(static_cast<qsizetype>(i));
    if (given.isEmpty()) return {};
    return QStringLiteral("--exchanges: %1 %2 not offered in a one-company installation; NSEL-EQ, MCX-EQ and MCX-FO "
                          "are offered once the installation holds a second company (--add-company).")
        .arg(given.join(QStringLiteral(", ")), given.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

} // namespace quillon
