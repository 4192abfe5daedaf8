#include "Startup.h"

#include "IniFile.h"
#include "Installation.h"
#include "Objects.h"
#include "Password.h"
#include "SetupData.h"
#include "Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace quillon {

namespace {
const QString kSetup = QStringLiteral("Setup");
}

const QStringList& startupVisibleEntries() {
    static const QStringList entries = {
        QStringLiteral("Clientwise Brokerage Summary (Cumulative)"),
        QStringLiteral("Clientwise/Scriptwise P/L Summary (Cumulative)"),
        QStringLiteral("Charges Register"),
        QStringLiteral("Turnover Report"),
        QStringLiteral("Import Contract Master"),
        QStringLiteral("Import Margin"),
        QStringLiteral("Send Database"),
        QStringLiteral("Balance Sheet"),
        QStringLiteral("Profit/ Loss Statement"),
        QStringLiteral("Interest Calculation"),
        QStringLiteral("Depritiation Report"),
    };
    return entries;
}

ProgramModule::ProgramModule(WorkingContext& ctx, Services services, MainFrame& frame)
    : m_ctx(ctx), m_s(services), m_frame(frame) {}

ProgramModule::~ProgramModule() = default;

ProgramModule::Outcome ProgramModule::Main() {
    try {
        // One running program per installation, whoever starts it: the lock
        // is a file in the installation folder. Without that folder there is
        // nothing to guard, and start-up reports the missing database.
        if (QFileInfo(m_ctx.installFolder).isDir()) {
            m_lock = std::make_unique<InstanceLock>(InstanceLock::lockPathFor(m_ctx.installFolder));
            if (!m_lock->tryLock()) {
                const QString text = m_lock->heldElsewhere()
                                         ? QStringLiteral("Application is already running.")
                                         : QStringLiteral("Cannot lock %1: %2.")
                                               .arg(InstanceLock::lockPathFor(m_ctx.installFolder), m_lock->errorString());
                m_lock.reset();
                m_s.prompter.message(text, Icon::Critical);
                m_ended = true;
                return Outcome::Ended;
            }
        }

        // Dates are kept and shown by the program's own helpers as
        // dd/mm/yyyy, so nothing of the user's regional settings is changed.

        RegisterControl();
        m_frame.load();
        InitCompanyDefaults();
        if (!OpenCompanyYear(m_ctx.vCompanyCode)) return Outcome::Ended;
        if (m_ctx.vDatabaseName.trimmed().isEmpty()) {
            ExitApplication();
            return Outcome::Ended;
        }

        if (!m_ctx.startupPasswordDigest.isEmpty()) {
            // A stored digest that is not of the form the installer writes
            // is damaged: nothing to check an entry against, so no start.
            if (!isWellFormedDigest(m_ctx.startupPasswordDigest)) {
                m_s.prompter.message(QStringLiteral("The start-up password kept in the setup database is damaged."),
                                     Icon::Critical);
                endAtOnce();
                return Outcome::Ended;
            }
            const auto entry = m_s.prompter.input(QStringLiteral("Enter Password"), QString(), true);
            if (!entry || entry->isEmpty() || !verifyPassword(*entry, m_ctx.startupPasswordDigest)) {
                m_s.prompter.message(QStringLiteral("Incorrect Password."), Icon::Critical);
                endAtOnce();
                return Outcome::Ended;
            }
        }

        const UpgradeResult upgrade = bringYearDatabaseUpToDate(m_ctx);
        if (!upgrade.ok) {
            fail(upgrade.error);
            return Outcome::Ended;
        }

        for (const QString& entry : startupVisibleEntries()) m_frame.setEntryVisible(entry, true);
        m_frame.showMain();
        m_started = true;
        return Outcome::Running;
    } catch (const DbError& e) {
        fail(e.text());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return Outcome::Ended;
}

void ProgramModule::fail(const QString& text) {
    m_failed = true;
    m_s.prompter.message(text, Icon::Critical);
    ExitApplication();
}

void ProgramModule::endAtOnce() {
    // Without the steps of a normal end.
    m_failed = true;
    m_ctx.vDb.reset();
    m_ctx.vSetupDb.reset();
    m_lock.reset();
    m_ended = true;
}

int ProgramModule::exitStatus() const { return m_started && !m_failed ? 0 : 1; }

void ProgramModule::InitCompanyDefaults() {
    m_ctx.profiles.clear();
    InstallSettings settings;
    const QString setupPath = databaseFolder(m_ctx.installFolder) + QStringLiteral("/Setup.db");
    if (QFileInfo::exists(setupPath)) {
        // Any error reading the setup database ends start-up with the
        // database's text: a missing or damaged settings table must not
        // pass for an installation without a password.
        try {
            Database setup;
            setup.open(setupPath, Database::Mode::ReadOnly);
            m_ctx.profiles = loadProfiles(setup);
            settings = loadInstallSettings(setup);
        } catch (const DbError& e) {
            if (e.text().startsWith(setupPath)) throw;
            throw DbError(QStringLiteral("%1: %2").arg(setupPath, e.text()));
        }
    }

    if (!m_ctx.profiles.isEmpty()) {
        const CompanyProfile& first = m_ctx.profiles.first();
        m_ctx.vOwnerInfo = {first.name, first.address[0], first.address[1], first.address[2], first.address[3]};
    } else {
        m_ctx.vOwnerInfo = {};
    }
    m_ctx.vExchangeFlags = startupExchangeFlags();
    m_ctx.vInstallMode = QStringLiteral("StandAlone");
    m_ctx.vRPLEnabled = settings.remisierSharing;
    m_ctx.vWholeBillCrossPosting = settings.wholeBillCrossPosting;
    m_ctx.startupPasswordDigest = settings.startupPasswordDigest;
    m_ctx.vProfileCount = static_cast<int>(m_ctx.profiles.size());

    if (m_ctx.vProfileCount > 1) {
        QString cmp = ReadINI(kSetup, QStringLiteral("Cmp"), m_ctx.configPath());
        if (cmp.isEmpty()) cmp = QStringLiteral("1");
        SelectCompanyProfile(cmp);
    } else {
        m_ctx.vCompanyCode = m_ctx.profiles.isEmpty() ? QString() : m_ctx.profiles.first().companyCode;
        m_ctx.vCompanyNo = 1;
    }
    setIniPrefix();
    if (!m_ctx.vRPLEnabled) m_frame.setEntryVisible(QStringLiteral("RPL Master"), false);
}

void ProgramModule::setIniPrefix() {
    m_ctx.vIniPrefix = m_ctx.vCompanyNo == 1 ? QString()
                                             : QStringLiteral("%1").arg(m_ctx.vCompanyNo, 2, 10, QLatin1Char('0'));
}

bool ProgramModule::SwitchCompany(const QString& number) {
    const int previous = m_ctx.vCompanyNo;
    if (!SelectCompanyProfile(number)) return true;  // no such profile: nothing changes
    setIniPrefix();
    // A company whose year cannot be opened ends the program; the next start
    // must still find the company that worked.
    m_cmpOnExit = previous;
    if (!OpenCompanyYear(m_ctx.vCompanyCode)) {
        m_failed = true;
        return false;
    }
    try {
        const UpgradeResult upgrade = bringYearDatabaseUpToDate(m_ctx);
        if (!upgrade.ok) {
            fail(upgrade.error);
            return false;
        }
    } catch (const DbError& e) {
        fail(e.text());
        return false;
    }
    m_cmpOnExit = 0;
    return true;
}

bool ProgramModule::SelectCompanyProfile(const QString& number) {
    bool ok = false;
    const QString text = number.trimmed();
    const int n = text.toInt(&ok);
    if (!ok || text.size() != 1 || n < 1 || n > 9 || n > m_ctx.profiles.size()) return false;
    const CompanyProfile& p = m_ctx.profiles.at(n - 1);
    m_ctx.vOwnerInfo = {p.name, p.address[0], p.address[1], p.address[2], p.address[3]};
    m_ctx.vCompanyCode = p.companyCode;
    m_ctx.vCompanyNo = n;
    m_ctx.vExchangeFlags = p.exchanges;
    return true;
}

void ProgramModule::readConfig() {
    const QString ini = m_ctx.configPath();
    auto read = [&](const QString& key) { return ReadINI(kSetup, key, ini); };
    const QString lanPath = read(QStringLiteral("LanPath"));
    Q_UNUSED(lanPath);  // "Lan" mode is chosen by no start-up; the path is read as before
    m_ctx.vCfCode = read(QStringLiteral("CfCode"));
    m_ctx.vYearCode = read(m_ctx.prefixed(QStringLiteral("Year")));
    m_ctx.vSettCode = read(m_ctx.prefixed(QStringLiteral("SettCode")));
    m_ctx.vExCode = read(m_ctx.prefixed(QStringLiteral("ExCode")));
    m_ctx.vBrokSlab = read(m_ctx.prefixed(QStringLiteral("BrokSlab")));
    if (m_ctx.vBrokSlab.isEmpty()) m_ctx.vBrokSlab = QStringLiteral("C");
    m_ctx.vPageSize = read(QStringLiteral("PageSize"));
    if (m_ctx.vPageSize.isEmpty()) m_ctx.vPageSize = QStringLiteral("36/72");
    m_ctx.vRptMode = read(QStringLiteral("RptMode"));
    m_ctx.vReportFormat = read(QStringLiteral("ReportFormat"));
    if (m_ctx.vReportFormat.isEmpty()) m_ctx.vReportFormat = QStringLiteral("New");
    m_ctx.vPrnDevice = read(QStringLiteral("PrnDevice"));
    m_ctx.vRemark = read(QStringLiteral("Remark"));
    m_ctx.vPrnHeader = read(QStringLiteral("PrnHeader"));
    m_ctx.vPrnFooter = read(QStringLiteral("PrnFooter"));
    m_ctx.vPrnDtTime = read(QStringLiteral("PrnDtTime"));
}

namespace {
// Whether the database takes a write: a change that writes nothing new,
// rolled back, so that a file (or folder) that cannot be written is found at
// start-up and not at the first save. Throws DbError with the database's text.
void checkWritable(Database& db) {
    Transaction t(db);
    const int version = db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    t.rollback();
}
} // namespace

bool ProgramModule::OpenCompanyYear(const QString& companyCode) {
    // The file name's letter case does not matter: "config.ini" is found.
    if (IniFile(m_ctx.configPath()).exists()) readConfig();

    m_ctx.vDataFolder = databaseFolder(m_ctx.installFolder);
    const QString setupPath = m_ctx.vDataFolder + QStringLiteral("/Setup.db");
    if (!QFileInfo::exists(setupPath)) {
        m_s.prompter.message(QStringLiteral("Incorrect Database Path. (Y)"), Icon::Critical);
        ExitApplication();
        return false;
    }

    // Open into new objects first, so that a failure leaves the open
    // databases as they were.
    auto setupDb = std::make_unique<Database>();
    auto yearDb = std::make_unique<Database>();
    QString yearStart, yearEnd, yearDatabase;
    try {
        setupDb->open(setupPath, Database::Mode::ReadWrite);
        QSqlQuery q = setupDb->exec(
            QStringLiteral("SELECT StartDate, EndDate, YearDatabase FROM YearManager "
                           "WHERE CompanyCode = ? AND YearCode = ?"),
            {companyCode, m_ctx.vYearCode});
        if (q.next()) {
            yearStart = q.value(0).toString();
            yearEnd = q.value(1).toString();
            yearDatabase = q.value(2).toString();
        }
    } catch (const DbError& e) {
        // A setup database that is not a database: say so plainly and end.
        m_s.prompter.message(e.text(), Icon::Critical);
        ExitApplication();
        return false;
    }

    m_ctx.vYearStart = yearStart;
    m_ctx.vYearEnd = yearEnd;
    m_ctx.vYearDatabase = yearDatabase;
    // A year database name is a plain file name in the data folder.
    const bool plainName = !yearDatabase.contains(QLatin1Char('/')) && yearDatabase != QLatin1String("..");
    m_ctx.vDatabaseName = yearDatabase.isEmpty() ? QString() : m_ctx.vDataFolder + QLatin1Char('/') + yearDatabase;
    if (yearDatabase.trimmed().isEmpty() || !plainName || !QFileInfo(m_ctx.vDatabaseName).isFile()) {
        m_s.prompter.message(QStringLiteral("Incorrect Database Path."), Icon::Critical);
        ExitApplication();
        return false;
    }

    try {
        yearDb->open(m_ctx.vDatabaseName, Database::Mode::ReadWrite);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical);
        ExitApplication();
        return false;
    }

    // Both files are written while the program runs: one that cannot be
    // written ends start-up now, with a plain message.
    for (Database* db : {setupDb.get(), yearDb.get()}) {
        try {
            // A wait on another program's lock shows itself, with Cancel.
            if (m_ctx.lockWaitProgress) db->setLockWait(*m_ctx.lockWaitProgress);
            checkWritable(*db);
        } catch (const DbError& e) {
            m_s.prompter.message(
                QStringLiteral("The database %1 cannot be written (%2).").arg(db->path(), e.text()), Icon::Critical);
            ExitApplication();
            return false;
        }
    }
    m_ctx.vDb = std::move(yearDb);
    m_ctx.vSetupDb = std::move(setupDb);
    return true;
}

void ProgramModule::RegisterControl() {
    QString folder = m_ctx.programFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    for (const QString& file : {kPreviewLibrary, kReportLibrary}) {
        if (!QFileInfo::exists(folder + file)) {
            m_s.prompter.message(QStringLiteral("Required file missing.") + QLatin1Char('\n') + file, Icon::Critical);
            continue;
        }
        RegUnReg(folder + file, QString(), m_s.prompter);
    }
}

void ProgramModule::ExitApplication() {
    if (m_ended) return;
    m_ended = true;
    m_frame.unloadForms();
    if (m_started) {
        const int cmp = m_cmpOnExit > 0 ? m_cmpOnExit : m_ctx.vCompanyNo;
        IniFile config(m_ctx.configPath());
        if (!config.setValue(kSetup, QStringLiteral("Cmp"), QString::number(cmp))) {
            m_failed = true;
            m_s.prompter.message(QStringLiteral("Cannot write %1: %2").arg(m_ctx.configPath(), config.errorString()),
                                 Icon::Critical);
        }
        // Only regular files directly in the installation's own Report
        // folder, never through a link.
        removeReportTexts(m_ctx.installFolder);
    }
    m_ctx.vDb.reset();
    m_ctx.vSetupDb.reset();
    m_lock.reset();
}

QString ProgramModule::strGetComputerName() const { return m_s.host.computerName().left(255); }

} // namespace quillon
