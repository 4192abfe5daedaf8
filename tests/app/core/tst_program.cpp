// The built programs end to end: quillon-setup makes a default
// installation, quillon starts on it, shows its main window and ends
// through SIGTERM the normal way.

#include "IniFile.h"
#include "Installation.h"
#include "Database.h"
#include "InstanceLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

using namespace quillon;

namespace {
// Runs the built quillon-setup and quillon programs as child processes and judges them from
// outside, by exit code, error output and the files they leave. Each test works in its own
// temporary folder and makes its installation through runSetup, with envFor pointing the child at
// that folder. The two start-up tests then launch quillon itself and end it with SIGTERM. Both
// programs must already stand in QUILLON_BIN_DIR, which the build supplies.
const QString kBin = QStringLiteral(QUILLON_BIN_DIR);

// Starts from the system environment so that search paths and the like stay valid, then redirects
// the installation folder. The offscreen platform lets the program create its windows on a machine
// without a display.
QProcessEnvironment envFor(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Returns the child's exit code, or -1 if it could not be started, ran out of time or crashed, so
// -1 can't be mistaken for a refusal by the program. On a normal finish errors is overwritten, not
// appended to, so one string can serve several calls. An input of nullopt writes nothing, which
// differs from passing an empty text.
int runSetup(const QString& home, const QStringList& args, QString* errors = nullptr,
             const std::optional<QByteArray>& input = std::nullopt) {
    QProcess p;
    p.setProcessEnvironment(envFor(home));
    p.start(kBin + QStringLiteral("/quillon-setup"), args);
    if (input) {
        if (!p.waitForStarted(10000)) return -1;
        p.write(*input);
        // Closing the channel gives the child an end of input, without which a read to the end of
        // standard input would wait until the time limit.
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(30000)) return -1;
    if (errors) *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void setupMakesADefaultInstallationOnce();
    void setupOptionsAndBadInput();
    void setupExchangeStationeryAndPassword();
    void programStartsAndEndsOnSigterm();
    void sigtermDuringStartUpLeavesTheInstallationAlone();
};

void TestProgram::setupMakesADefaultInstallationOnce() {
    QTemporaryDir dir;
    // The folder does not exist yet, so this also covers its creation by the setup program.
    const QString home = dir.path() + QStringLiteral("/home");
    QCOMPARE(runSetup(home, {}), 0);
    const QString year = ReadINI(QStringLiteral("Setup"), QStringLiteral("Year"), configIniPath(home));
    const QDate today = QDate::currentDate();
    // The financial year starts in April: a run in March 2009 expects 2008-2009, and one in April
    // 2009 expects 2009-2010.
    const int first = today.month() >= 4 ? today.year() : today.year() - 1;
    QCOMPARE(year, QStringLiteral("%1-%2").arg(first).arg(first + 1));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("ExCode"), configIniPath(home)), QStringLiteral("NSE-FO"));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("RptMode"), configIniPath(home)), QStringLiteral("InBuilt"));
    QVERIFY(configIniPath(home).size() > 0);
    // Characters 2 to 3 and 7 to 8 of the year code are the short years, so 2008-2009 gives 08 and
    // 09 and the file F0108-09.db for company 01.
    const QString yearFile = QStringLiteral("F01%1-%2.db").arg(year.mid(2, 2), year.mid(7, 2));
    QVERIFY(QFile::exists(databaseFolder(home) + QLatin1Char('/') + yearFile));
    QVERIFY(QFileInfo(reportFolder(home)).isDir());
    QVERIFY(QFileInfo(exportFolder(home)).isDir());
    // Config.ini and the databases (the password digest among them) are the
    // owner's alone; the one-instance lock file comes with the installation.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // The mask drops the owner's bits, which may be anything here, and expects none of the
    // remaining ones to be set.
    QCOMPARE(QFileInfo(configIniPath(home)).permissions() & others, QFile::Permissions());
    // The folder itself is tested: without its execute bit, other accounts can't reach the
    // databases inside, whatever the modes of the files are.
    QCOMPARE(QFileInfo(databaseFolder(home)).permissions() & others, QFile::Permissions());
    QVERIFY(QFileInfo(InstanceLock::lockPathFor(home)).isFile());

    // It refuses to overwrite the installation it made.
    QFile ini(configIniPath(home));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The bytes are kept to show that the refused second run did not rewrite the file, not even
    // with equal settings in another layout.
    const QByteArray before = ini.readAll();
    ini.close();
    QString errors;
    QCOMPARE(runSetup(home, {}, &errors), 1);
    QVERIFY(errors.contains(QLatin1String("already holds an installation")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void TestProgram::setupOptionsAndBadInput() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/custom");
    // QUILLON_HOME names the parent folder here while --folder names another one, so finding the
    // files under custom proves that the option wins over the environment.
    QCOMPARE(runSetup(dir.path(), {QStringLiteral("--folder"), home, QStringLiteral("--name"), QStringLiteral("Gamma Ltd"),
                                   QStringLiteral("--code"), QStringLiteral("G9"), QStringLiteral("--year"),
                                   QStringLiteral("2008-2009"), QStringLiteral("--address"), QStringLiteral("Line one")}),
             0);
    QVERIFY(QFile::exists(databaseFolder(home) + QStringLiteral("/F0108-09.db")));
    Database setup;
    setup.open(databaseFolder(home) + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
    QCOMPARE(setup.scalar(QStringLiteral("SELECT Name FROM CompanyProfile WHERE Number = 1")).toString(),
             QStringLiteral("GAMMA LTD"));
    QCOMPARE(setup.scalar(QStringLiteral("SELECT Add1 FROM CompanyProfile WHERE Number = 1")).toString(),
             QStringLiteral("LINE ONE"));
    // Both dates are derived from the year code alone: 2008-2009 runs from 01/04/2008 to
    // 31/03/2009.
    QCOMPARE(setup.scalar(QStringLiteral("SELECT StartDate || ' ' || EndDate || ' ' || YearDatabase FROM YearManager "
                                         "WHERE CompanyCode = 'G9' AND YearCode = '2008-2009'"))
                 .toString(),
             QStringLiteral("01/04/2008 31/03/2009 F0108-09.db"));

    QString errors;
    // The code 2008-2010 spans two years and is refused with exit code 1. No Config.ini may
    // remain, as it would make the folder look like an installation to the next run.
    QCOMPARE(runSetup(dir.path(), {QStringLiteral("--folder"), dir.path() + QStringLiteral("/bad"),
                                   QStringLiteral("--year"), QStringLiteral("2008-2010")},
                      &errors),
             1);
    QVERIFY(errors.contains(QLatin1String("Invalid year code")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/bad/Config.ini")));

    // A second company with its own first year.
    QCOMPARE(runSetup(dir.path(), {QStringLiteral("--folder"), home, QStringLiteral("--add-company"),
                                   QStringLiteral("--code"), QStringLiteral("B2"), QStringLiteral("--name"),
                                   QStringLiteral("Beta"), QStringLiteral("--year"), QStringLiteral("2009-2010")}),
             0);
    // The 02 in the file name is the company's running number, not a part of its code B2. The same
    // number is the prefix of its keys in Config.ini.
    QVERIFY(QFile::exists(databaseFolder(home) + QStringLiteral("/F0209-10.db")));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("02Year"), configIniPath(home)), QStringLiteral("2009-2010"));
    // A missing required option ends with 2, whereas a value that is given but refused ends with
    // 1.
    QCOMPARE(runSetup(dir.path(), {QStringLiteral("--folder"), home, QStringLiteral("--add-company")}, &errors), 2);
    QVERIFY(errors.contains(QLatin1String("--code")));
}

void TestProgram::setupExchangeStationeryAndPassword() {
    QTemporaryDir dir;
    // Returns a pointer so that the connection lives until the end of the statement that uses it.
    // The callers turn the value into a QString within that statement, before the database is
    // closed.
    auto setupDb = [](const QString& home) {
        auto db = std::make_unique<Database>();
        db->open(databaseFolder(home) + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
        return db;
    };

    // The company's exchange is the first one it trades on.
    const QString commodities = dir.path() + QStringLiteral("/commodities");
    // The third and fourth letters are set, for NCDEX and MCX, and the earlier one becomes the
    // company's exchange.
    QCOMPARE(runSetup(commodities, {QStringLiteral("--exchanges"), QStringLiteral("FFTTFFFFFFF")}), 0);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("ExCode"), configIniPath(commodities)),
             QStringLiteral("NCDEX"));
    // The second company has the fifth and sixth letters set and gets BSE-EQ from the fifth. Its
    // choice is written under the prefix 02, beside that of the first company.
    QCOMPARE(runSetup(commodities, {QStringLiteral("--add-company"), QStringLiteral("--code"), QStringLiteral("E2"),
                                    QStringLiteral("--exchanges"), QStringLiteral("FFFFTTFFFFF")}),
             0);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("02ExCode"), configIniPath(commodities)),
             QStringLiteral("BSE-EQ"));

    // NSEL-EQ, MCX-EQ and MCX-FO are offered only by an installation of
    // several companies: a new one says so and is made all the same; a
    // company added to it is not told.
    QString note;
    const QString later = dir.path() + QStringLiteral("/later");
    // Letters 1, 10 and 11 are set. Only the last two belong to the exchanges that need several
    // companies, so the first part of the note names just those. The exit code is still 0, as this
    // is information and not an error.
    QCOMPARE(runSetup(later, {QStringLiteral("--exchanges"), QStringLiteral("TFFFFFFFFTT")}, &note), 0);
    QCOMPARE(note, QStringLiteral("--exchanges: MCX-EQ, MCX-FO are not offered in a one-company installation; NSEL-EQ, "
                                  "MCX-EQ and MCX-FO are offered once the installation holds a second company "
                                  "(--add-company).\n"));
    QCOMPARE(runSetup(later, {QStringLiteral("--add-company"), QStringLiteral("--code"), QStringLiteral("L2"),
                              QStringLiteral("--exchanges"), QStringLiteral("FFFFFFFFTFF")},
                      &note),
             0);
    QCOMPARE(note, QString());
    // The sixth letter lies outside the last three, so a new one-company installation has nothing
    // to report.
    QCOMPARE(runSetup(dir.path() + QStringLiteral("/first8"), {QStringLiteral("--exchanges"), QStringLiteral("FFFFFTFFFFF")},
                      &note),
             0);
    QCOMPARE(note, QString());

    // Whole-bill cross posting of remisier sharing: off unless asked for.
    const QString whole = dir.path() + QStringLiteral("/whole");
    QCOMPARE(runSetup(whole, {QStringLiteral("--remisier-sharing"), QStringLiteral("--whole-bill-cross-posting")}), 0);
    // The inner query sorts by name to give the joined text a fixed order. A setting that is
    // switched on is stored as -1 and one that is off as 0.
    QCOMPARE(setupDb(whole)
                 ->scalar(QStringLiteral("SELECT group_concat(Name || '=' || Value, ' ') FROM (SELECT * FROM "
                                         "InstallSetting WHERE Name LIKE '%Posting' OR Name LIKE 'Remisier%' "
                                         "ORDER BY Name)"))
                 .toString(),
             QStringLiteral("RemisierSharing=-1 WholeBillCrossPosting=-1"));
    QCOMPARE(setupDb(later)
                 ->scalar(QStringLiteral("SELECT Value FROM InstallSetting WHERE Name = 'WholeBillCrossPosting'"))
                 .toString(),
             QStringLiteral("0"));

    // Pre-printed stationery: the known members, in any letter case.
    const QString stationery = dir.path() + QStringLiteral("/stationery");
    // The bill name is typed in lower case but must be stored in its known spelling, so matching
    // ignores case and does not save the text as typed.
    QCOMPARE(runSetup(stationery, {QStringLiteral("--preprinted-bill"), QStringLiteral("prebill_ostrela"),
                                   QStringLiteral("--preprinted-contract"), QStringLiteral("PreCntrct_Fennick")}),
             0);
    QCOMPARE(setupDb(stationery)
                 ->scalar(QStringLiteral("SELECT PrePrintedBill || '|' || PrePrintedContract FROM CompanyProfile"))
                 .toString(),
             QStringLiteral("PreBill_Ostrela|PreCntrct_Fennick"));
    // Pairs an option with a value it must refuse and a part of the message it must print.
    struct Refused {
        const char* option;
        const char* value;
        const char* error;
    };
    // Both rows use the same folder. This works because a refused run leaves no Config.ini;
    // otherwise the second row would fail for an existing installation instead of the unknown
    // name.
    for (const Refused& r : {Refused{"--preprinted-bill", "Detail_Bill", "Unknown pre-printed bill \"Detail_Bill\""},
                             Refused{"--preprinted-contract", "GenerateBill", "Unknown pre-printed contract"}}) {
        const QString home = dir.path() + QStringLiteral("/refused");
        QString errors;
        QCOMPARE(runSetup(home, {QString::fromLatin1(r.option), QString::fromLatin1(r.value)}, &errors), 1);
        QVERIFY2(errors.contains(QLatin1String(r.error)), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(configIniPath(home)));
    }

    // An empty password from standard input makes an installation without
    // one, and says so.
    const QString open = dir.path() + QStringLiteral("/open");
    QString errors;
    // The line end is not part of the password, so a lone newline counts as empty. The run still
    // succeeds, and the message is what tells the user that no password was set.
    QCOMPARE(runSetup(open, {QStringLiteral("--password-stdin")}, &errors, QByteArray("\n")), 0);
    QVERIFY2(errors.contains(QLatin1String("password read from standard input is empty")), qPrintable(errors));
    QCOMPARE(setupDb(open)
                 ->scalar(QStringLiteral("SELECT Value FROM InstallSetting WHERE Name = 'StartupPassword'"))
                 .toString(),
             QString());
    const QString closed = dir.path() + QStringLiteral("/closed");
    QCOMPARE(runSetup(closed, {QStringLiteral("--password-stdin")}, &errors, QByteArray("s3cret\n")), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // Only the start of the stored value is compared. It names the digest scheme, which is enough
    // to show that the password was not stored as typed.
    QVERIFY(setupDb(closed)
                ->scalar(QStringLiteral("SELECT Value FROM InstallSetting WHERE Name = 'StartupPassword'"))
                .toString()
                .startsWith(QLatin1String("pbkdf2-sha256$")));
}

void TestProgram::programStartsAndEndsOnSigterm() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QCOMPARE(runSetup(home, {}), 0);

    // If a check below fails and the test returns early, the destructor of QProcess kills the
    // child, so no program is left running.
    QProcess program;
    program.setProcessEnvironment(envFor(home));
    program.start(kBin + QStringLiteral("/quillon"), {});
    QVERIFY(program.waitForStarted(10000));
    // The upgrade writes Version before the main window is shown.
    QTRY_COMPARE_WITH_TIMEOUT(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), configIniPath(home)),
                              QStringLiteral("7.00"), 20000);
    // Version is written before the window appears, so the extra time lets start-up go on to the
    // window before the signal is sent.
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    // An unhandled SIGTERM would be reported as CrashExit. A normal exit with code 0 means the
    // program took the signal and went through its own shutdown.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), configIniPath(home)), QStringLiteral("1"));
    // The component registry the program made is its owner's alone too.
    const QString registry = home + QStringLiteral("/Registry.ini");
    QVERIFY(QFileInfo(registry).isFile());
    QCOMPARE(QFileInfo(registry).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());

    const QString year = ReadINI(QStringLiteral("Setup"), QStringLiteral("Year"), configIniPath(home));
    Database db;
    // The year file is opened only after the program has ended, so the tables and columns are
    // checked as start-up and shutdown left them.
    db.open(databaseFolder(home) + QStringLiteral("/F01%1-%2.db").arg(year.mid(2, 2), year.mid(7, 2)),
            Database::Mode::ReadOnly);
    for (const char* table : {"RPLMast", "NDScript", "TrdBank"}) QVERIFY(db.tableExists(QString::fromLatin1(table)));
    QVERIFY(db.columnExists(QStringLiteral("Brokerage"), QStringLiteral("RPFlag")));
    QVERIFY(db.columnExists(QStringLiteral("vTrdImp"), QStringLiteral("BrokerCode")));
}

void TestProgram::sigtermDuringStartUpLeavesTheInstallationAlone() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QCOMPARE(runSetup(home, {}), 0);
    QFile ini(configIniPath(home));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Taken after the setup run and before the program starts, so any key written during the
    // interrupted start-up would show in the later comparison.
    const QByteArray before = ini.readAll();
    ini.close();

    // The program alone, without its libraries: start-up stops at the
    // "Required file missing." message and waits there.
    const QString alone = dir.path() + QStringLiteral("/quillon");
    QVERIFY(QFile::copy(kBin + QStringLiteral("/quillon"), alone));
    QProcess program;
    program.setProcessEnvironment(envFor(home));
    program.start(alone, {});
    QVERIFY(program.waitForStarted(10000));
    QTest::qWait(1500);
    // Still running after the wait means that start-up is held at the message. Had the program
    // already ended, the signal would test nothing.
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // Only the end itself is required here. The exit status is left open, unlike in the test with
    // a complete start-up.
    QVERIFY(program.waitForFinished(20000));

    // Nothing of the installation changed, and the one-instance lock is free.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    // Taking the lock from this process succeeds only if the ended program no longer holds it, so
    // a later start would not be turned away.
    InstanceLock lock(InstanceLock::lockPathFor(home));
    QVERIFY(lock.tryLock());
}

// The test itself needs no GUI application object, since the windows belong to the child
// processes.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
