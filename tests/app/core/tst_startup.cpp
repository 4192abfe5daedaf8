// Start-up and the program's end on fixture installations.

#include "StartupFixture.h"
#include "../../common/Unprivileged.h"

#include "Database.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "Installation.h"
#include "Password.h"
#include "Schema.h"
#include "SetupData.h"
#include "Upgrade.h"

#include <QDir>
#include <QThread>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Runs the program's start and end against installations built in temporary folders, and checks
// what reaches the working context, the frame, the prompts and the disk. A typical test builds an
// installation, edits its Config.ini or databases directly, then creates a StartupRun and calls
// Main. After Running the test calls ExitApplication, which writes the current company and
// releases the database; after Ended it looks at the messages and the exit status. Many failing
// starts are also compared with a snapshot taken just before them. The type registered here
// carries a prompt's scripted answer through the test data.
Q_DECLARE_METATYPE(std::optional<QString>)

#include <QElapsedTimer>
#include <QSemaphore>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Returns the installation's folder inside dir, which the caller must keep alive because
// QTemporaryDir deletes its content when it goes. A failure aborts the whole program through
// qFatal, since the QVERIFY macros return without a value and cannot be used here. Without a
// password the start asks nothing.
QString makeInstall(const QTemporaryDir& dir, const QString& password = {}) {
    InstallOptions o;
    o.folder = dir.path() + QStringLiteral("/inst");
    o.companyName = QStringLiteral("ALPHA BROKING");
    // The lines follow the company's name in vOwnerInfo: the name is at 0, so the fourth line,
    // MUMBAI, is expected at 4.
    o.address = {QStringLiteral("1 MARKET ST"), QStringLiteral("FORT"), QString(), QStringLiteral("MUMBAI")};
    o.companyCode = QStringLiteral("A01");
    o.yearCode = QStringLiteral("2026-2027");
    o.password = password;
    // The date lies inside the year 2026-2027, which runs from 01/04/2026 to 31/03/2027.
    const InstallResult r = createInstallation(o, QDate(2026, 12, 17));
    if (!r.ok) qFatal("installation failed: %s", qPrintable(r.error));
    return o.folder;
}

// Every file of the folder with its bytes, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Keyed by path, so comparing two snapshots shows files that were added, removed or changed.
    // Empty folders are not recorded.
    QMap<QString, QByteArray> files;
    // Hidden files are included, so that one left behind by a start also counts as a change.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("Registry.ini"))) continue;  // component registration, not installation data
        files.insert(path, readBytes(path));
    }
    return files;
}

QString configOf(const QString& install) { return configIniPath(install); }

} // namespace

// The slots share no installation: those that need one build it in their own temporary folder, so
// they can be run singly or in another order.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void openDatabasesShowALockWait();
    void defaultInstallationStartsAndEnds();
    void upgradeRunsOnceAndUnmarkedYearFilesAreBroughtUpToDate();
    void startupPassword_data();
    void startupPassword();
    void failedStartsLeaveTheInstallationAlone_data();
    void failedStartsLeaveTheInstallationAlone();
    void secondInstanceIsRefused();
    void missingLibrariesAreReportedAndStartGoesOn();
    void secondCompanyReadsItsPrefixedKeys();
    void remisierSettingsReachTheWorkingContext();
    void blankKeysTakeTheirDefaultsInMemory();
    void failedUpgradeEndsWithTheDatabaseText();
    void setupDatabaseErrorsEndTheStart_data();
    void setupDatabaseErrorsEndTheStart();
    void lockedSetupDatabaseIsSaidToBeLocked();
    void lockHoldsWhateverTheUsersFolders();
    void lockIsNeverTakenThroughALink();
    void storedDigests_data();
    void storedDigests();
    void damagedDigestEndsTheStart();
    void unwritableDatabaseEndsTheStart_data();
    void unwritableDatabaseEndsTheStart();
    void lowerCaseConfigIniIsFound();
    void exitRemovesOnlyTheReportFolderTexts();
    void failedCmpWriteIsReported();
};

// The options are filled here because makeInstall has no parameter for them. Remisier sharing is
// on in both passes and only the cross posting changes, which shows that its value is stored and
// read separately.
void TestStartup::remisierSettingsReachTheWorkingContext() {
    // Each of the two settings on its own, from the setup database.
    for (const bool whole : {false, true}) {
        QTemporaryDir dir;
        InstallOptions o;
        o.folder = dir.path() + QStringLiteral("/inst");
        o.yearCode = QStringLiteral("2026-2027");
        o.remisierSharing = true;
        o.wholeBillCrossPosting = whole;
        const InstallResult r = createInstallation(o, QDate(2026, 12, 17));
        QVERIFY2(r.ok, qPrintable(r.error));
        StartupRun run(o.folder);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        QVERIFY(run.ctx.vRPLEnabled);
        QCOMPARE(run.ctx.vWholeBillCrossPosting, whole);
        // The default start switches this entry off; with sharing on, that call must not appear.
        QVERIFY(!run.frame.calls.contains(QStringLiteral("entry RPL Master off")));
        run.module().ExitApplication();
    }
}

// The open year file held by another program: after a second the program
// shows that it waits and why, and Cancel ends the wait before the 30 s limit.
void TestStartup::openDatabasesShowALockWait() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    StartupRun run(install);
    RecordingProgress progress;
    progress.cancel = true;
    // Set before Main, so it is in place when the databases are opened.
    run.ctx.lockWaitProgress = &progress;
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    // A start that meets no lock must not have shown the wait.
    QVERIFY(progress.caption.isEmpty());

    Database other;
    other.open(run.ctx.vDatabaseName, Database::Mode::ReadWrite);
    // An exclusive transaction takes the lock at once, so the CREATE TABLE below has to wait even
    // though nothing has been written here.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer clock;
    clock.start();
    // Stays empty if the statement gets through, in which case the comparison with the cancel text
    // fails.
    QString failure;
    try {
        run.ctx.vDb->exec(QStringLiteral("CREATE TABLE Waited (x)"));
    } catch (const DbError& e) {
        failure = e.text();
    }
    // The lower bound shows that the wait lasts at least a second before Cancel can end it. The
    // upper bound is far below the 30 s limit, so it was Cancel that ended the wait and not the
    // limit.
    QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failure, Database::lockWaitCancelledText(run.ctx.vDatabaseName));
    QCOMPARE(progress.caption, Database::lockWaitText(run.ctx.vDatabaseName));
    QCOMPARE(progress.finished, 1);
    // The lock is given up first, so that the program's end does not run into it.
    other.exec(QStringLiteral("ROLLBACK"));
    run.module().ExitApplication();
}

// A whole run with nothing unusual: what the start puts into the context and the year file, then
// what the end writes and removes. The other tests differ from this one in a single respect each.
void TestStartup::defaultInstallationStartsAndEnds() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    QDir().mkpath(reportFolder(install));
    // The first of these two files must be gone after the end and the second must stay, because
    // only .txt files are cleared from the report folder.
    writeBytes(reportFolder(install) + QStringLiteral("/Old.txt"), "x");
    writeBytes(reportFolder(install) + QStringLiteral("/keep.csv"), "y");

    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // Loading comes first and showing last, so the menu entries are switched before the user sees
    // the frame.
    QCOMPARE(run.frame.calls.first(), QStringLiteral("load"));
    QCOMPARE(run.frame.calls.last(), QStringLiteral("show"));
    QVERIFY(run.frame.calls.contains(QStringLiteral("entry RPL Master off")));
    for (const QString& entry : startupVisibleEntries())
        QVERIFY(run.frame.calls.contains(QStringLiteral("entry %1 on").arg(entry)));

    // The working context of company 1.
    QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("A01"));
    QCOMPARE(run.ctx.vCompanyNo, 1);
    // The first company's keys in Config.ini carry no prefix. The second company's carry "02".
    QCOMPARE(run.ctx.vIniPrefix, QString());
    QCOMPARE(run.ctx.vOwnerInfo[0], QStringLiteral("ALPHA BROKING"));
    QCOMPARE(run.ctx.vOwnerInfo[4], QStringLiteral("MUMBAI"));
    QCOMPARE(run.ctx.vYearCode, QStringLiteral("2026-2027"));
    QCOMPARE(run.ctx.vYearStart, QStringLiteral("01/04/2026"));
    QCOMPARE(run.ctx.vYearEnd, QStringLiteral("31/03/2027"));
    QCOMPARE(run.ctx.vYearDatabase, QStringLiteral("F0126-27.db"));
    QCOMPARE(run.ctx.vDatabaseName, databaseFolder(install) + QStringLiteral("/F0126-27.db"));
    QCOMPARE(run.ctx.vInstallMode, QStringLiteral("StandAlone"));
    QCOMPARE(run.ctx.vBrokSlab, QStringLiteral("C"));
    QCOMPARE(run.ctx.vPageSize, QStringLiteral("36/72"));
    QCOMPARE(run.ctx.vReportFormat, QStringLiteral("New"));
    // A new installation previews in the program's own previewer, as the
    // options show it.
    QCOMPARE(run.ctx.vRptMode, QStringLiteral("InBuilt"));
    QVERIFY(!run.ctx.vRPLEnabled);
    QVERIFY(!run.ctx.vWholeBillCrossPosting);
    // The list counts from 0, so this is the eighth flag and the next line looks at the ninth.
    QVERIFY(run.ctx.vExchangeFlags[7].enabled());
    QVERIFY(!run.ctx.vExchangeFlags[8].enabled());

    // The year file was upgraded and marked.
    QVERIFY(run.ctx.vDb->tableExists(QStringLiteral("RPLMast")));
    QVERIFY(run.ctx.vDb->tableExists(QStringLiteral("NDScript")));
    QVERIFY(run.ctx.vDb->tableExists(QStringLiteral("TrdBank")));
    QVERIFY(run.ctx.vDb->columnExists(QStringLiteral("Trade"), QStringLiteral("DCount")));
    // The mark is written by the upgrade. When the upgrade fails the key stays empty, as
    // failedUpgradeEndsWithTheDatabaseText shows.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), configOf(install)), QStringLiteral("7.00"));

    // The current company is not stored by the start. It is written at the end, so the same key
    // reads 1 after ExitApplication.
    QVERIFY(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), configOf(install)).isEmpty());
    run.module().ExitApplication();
    QCOMPARE(run.frame.calls.last(), QStringLiteral("unload"));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), configOf(install)), QStringLiteral("1"));
    QCOMPARE(run.module().exitStatus(), 0);
    QVERIFY(!QFile::exists(reportFolder(install) + QStringLiteral("/Old.txt")));
    QVERIFY(QFile::exists(reportFolder(install) + QStringLiteral("/keep.csv")));
    // The end must let go of the year database as well, not just unload the frame.
    QVERIFY(!run.ctx.vDb);
}

// The first start upgrades, the second must not, and the third opens a year file that the upgrade
// has not seen. The Config.ini mark and the year file's own mark are thus tested apart.
void TestStartup::upgradeRunsOnceAndUnmarkedYearFilesAreBroughtUpToDate() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    {
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        // This row is the witness: if the second start made the table anew, the count there would
        // be 0 instead of 1.
        run.ctx.vDb->exec(QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode) VALUES ('NSE-FO', 'KEEP')"));
        run.module().ExitApplication();
    }
    // A second start does not run the upgrade again: Config.ini stays byte for byte.
    const QByteArray iniAfterFirst = readBytes(configOf(install));
    {
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        QCOMPARE(run.ctx.vDb->scalar(QStringLiteral("SELECT COUNT(*) FROM NDScript")).toInt(), 1);
        run.module().ExitApplication();
    }
    QCOMPARE(readBytes(configOf(install)), iniAfterFirst);

    // A year file made after the upgrade ran (another year of the company)
    // carries no mark: it is brought up to date when opened, and the
    // Config.ini keys of the upgrade are not written again.
    {
        // The block closes both connections before the program is started on these files.
        Database setup;
        setup.open(databaseFolder(install) + QStringLiteral("/Setup.db"));
        setup.exec(QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                                  "YearDatabase) VALUES ('A01', '2027-2028', '01/04/2027', '31/03/2028', '', "
                                  "'F0127-28.db')"));
        Database year;
        year.open(databaseFolder(install) + QStringLiteral("/F0127-28.db"), Database::Mode::Create);
        // Only the base tables are made, so the file lacks RPLMast and the mark until the start
        // below opens it.
        createBaseTables(year);
    }
    // Both keys are set before the bytes are read, so a start that wrote its own value over either
    // of them would show up as a difference.
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("TradeCombo"), QStringLiteral("Y"), configOf(install));
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Year"), QStringLiteral("2027-2028"), configOf(install));
    const QByteArray iniBefore = readBytes(configOf(install));
    {
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        QVERIFY(run.ctx.vDb->tableExists(QStringLiteral("RPLMast")));
        QVERIFY(isYearDatabaseUpgraded(run.ctx));
        // Compared while the program still runs, because ExitApplication writes to Config.ini.
        QCOMPARE(readBytes(configOf(install)), iniBefore);
        run.module().ExitApplication();
    }
}

// An optional without a value stands for Cancel, and one holding an empty text for OK with nothing
// typed. Both are refused in the same way as a wrong password.
void TestStartup::startupPassword_data() {
    QTest::addColumn<std::optional<QString>>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << std::optional<QString>(QStringLiteral("Se(ret=1")) << true;
    QTest::newRow("wrong") << std::optional<QString>(QStringLiteral("secret")) << false;
    QTest::newRow("other letter case") << std::optional<QString>(QStringLiteral("SE(RET=1")) << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("cancel") << std::optional<QString>() << false;
}

// One body serves accepted and refused entries. The installation must be untouched only after a
// refusal, since a successful start upgrades it.
void TestStartup::startupPassword() {
    QFETCH(std::optional<QString>, entry);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString install = makeInstall(dir, QStringLiteral("Se(ret=1"));

    // Only a salted digest is kept.
    {
        Database setup;
        // Opened read-only, and closed at the end of the block, before the snapshot is taken.
        setup.open(databaseFolder(install) + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
        const QString stored = loadInstallSettings(setup).startupPasswordDigest;
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2-sha256$")));
        QVERIFY(!stored.contains(QLatin1String("Se(ret")));
    }
    const auto before = snapshot(install);

    StartupRun run(install);
    run.prompter.expectInput(QStringLiteral("Enter Password"), entry);
    // Scripted after the input because the message follows the question. An accepted entry must
    // bring no message.
    if (!accepted) run.prompter.expectMessage(QStringLiteral("Incorrect Password."), Icon::Critical);
    const auto outcome = run.module().Main();
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // Inputs are recorded along with messages, so the first entry is the password question, which
    // must hide what is typed.
    QVERIFY(run.prompter.shown().first().masked);
    if (accepted) {
        QCOMPARE(outcome, ProgramModule::Outcome::Running);
        run.module().ExitApplication();
    } else {
        QCOMPARE(outcome, ProgramModule::Outcome::Ended);
        QVERIFY(!run.frame.calls.contains(QStringLiteral("show")));
        // A frame that was never shown is not unloaded either.
        QVERIFY(!run.frame.calls.contains(QStringLiteral("unload")));
        QCOMPARE(snapshot(install), before);
        QVERIFY(run.module().exitStatus() != 0);
    }
}

// The first column is a keyword that the test turns into an action on the files. The second is a
// piece of the message, looked for anywhere in its text.
void TestStartup::failedStartsLeaveTheInstallationAlone_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("no setup database") << "removeSetup" << "Incorrect Database Path. (Y)";
    QTest::newRow("no year key") << "removeYearKey" << "Incorrect Database Path.";
    QTest::newRow("no Config.ini") << "removeConfig" << "Incorrect Database Path.";
    QTest::newRow("year not in the year manager") << "unknownYear" << "Incorrect Database Path.";
    QTest::newRow("year database missing") << "removeYearFile" << "Incorrect Database Path.";
    QTest::newRow("year database not a database") << "garbageYearFile" << "file is not a database";
    QTest::newRow("setup database not a database") << "garbageSetup" << "file is not a database";
    QTest::newRow("odd Config.ini") << "oddConfig" << "Incorrect Database Path.";
    QTest::newRow("year file named with a path") << "pathInYearManager" << "Incorrect Database Path.";
}

void TestStartup::failedStartsLeaveTheInstallationAlone() {
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString setupPath = databaseFolder(install) + QStringLiteral("/Setup.db");
    const QString yearPath = databaseFolder(install) + QStringLiteral("/F0126-27.db");
    // A start that fails must not clear the report folder. This file is part of the snapshot, so
    // removing it would be noticed.
    writeBytes(reportFolder(install) + QStringLiteral("/Left.txt"), "left from a crash");

    // Just one of these conditions holds for each row, so every start meets a single kind of
    // damage.
    if (damage == QLatin1String("removeSetup")) QFile::remove(setupPath);
    if (damage == QLatin1String("removeYearKey")) writeBytes(configOf(install), "[Setup]\r\nExCode=NSE-FO\r\n");
    if (damage == QLatin1String("removeConfig")) QFile::remove(configOf(install));
    if (damage == QLatin1String("unknownYear"))
        WriteINI(QStringLiteral("Setup"), QStringLiteral("Year"), QStringLiteral("2001-2002"), configOf(install));
    if (damage == QLatin1String("removeYearFile")) QFile::remove(yearPath);
    // SQLite recognises its files by their header, so a full page of other bytes is refused as not
    // being a database.
    if (damage == QLatin1String("garbageYearFile")) writeBytes(yearPath, QByteArray(4096, 'Z'));
    if (damage == QLatin1String("garbageSetup")) writeBytes(setupPath, "not a database at all, just text\n");
    // The length is given because the bytes include two NULs, at which a plain C string would end.
    // They stand at positions 27 and 28, so 32 keeps four letters after them.
    if (damage == QLatin1String("oddConfig"))
        writeBytes(configOf(install), QByteArray("\xff\xfe[Setup\r\n=\r\nYear\r\n[[x]]\r\n\0\0garbage", 32));
    if (damage == QLatin1String("pathInYearManager")) {
        Database setup;
        setup.open(setupPath);
        // The column must hold a bare file name. A path in it ends the start with the same message
        // as a missing file.
        setup.exec(QStringLiteral("UPDATE YearManager SET YearDatabase = '../Database/F0126-27.db'"));
    }
    // Taken after the damage, so the comparison covers only what the start itself does. For a
    // missing file it also shows that none was put in its place.
    const auto before = snapshot(install);

    StartupRun run(install);
    const auto outcome = run.module().Main();
    QCOMPARE(outcome, ProgramModule::Outcome::Ended);
    QVERIFY(run.module().ended());
    // No message is scripted, as the texts vary in part. The recorded ones are examined instead,
    // and there must be just one.
    QCOMPARE(run.prompter.shown().size(), 1);
    QVERIFY2(run.prompter.shown().first().text.contains(message), qPrintable(run.prompter.shown().first().text));
    QCOMPARE(run.prompter.shown().first().icon, Icon::Critical);
    QVERIFY(!run.frame.calls.contains(QStringLiteral("show")));
    QCOMPARE(snapshot(install), before);
    QVERIFY(run.module().exitStatus() != 0);
}

void TestStartup::secondInstanceIsRefused() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    // The lock is held by another object in the same process, which is enough to refuse the start:
    // it belongs to the object that took it and not to the process.
    InstanceLock other(InstanceLock::lockPathFor(install));
    QVERIFY(other.tryLock());

    StartupRun run(install);
    run.prompter.expectMessage(QStringLiteral("Application is already running."), Icon::Critical);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // The refusal comes before the frame is even loaded.
    QVERIFY(run.frame.calls.isEmpty());
    QVERIFY(run.module().exitStatus() != 0);

    // Once the first program has gone, the lock is free again: no marker is left behind.
    other.unlock();
    StartupRun again(install);
    QCOMPARE(again.module().Main(), ProgramModule::Outcome::Running);
    InstanceLock third(InstanceLock::lockPathFor(install));
    // The running program holds the lock. It gives it up in ExitApplication, while the StartupRun
    // still exists, so the same object can take it below.
    QVERIFY(!third.tryLock());
    again.module().ExitApplication();
    QVERIFY(third.tryLock());
}

// The second argument replaces the folder in which the component libraries are looked for. Each
// missing one gets its own message, in this order, and neither stops the start.
void TestStartup::missingLibrariesAreReportedAndStartGoesOn() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    QTemporaryDir emptyProgramFolder;
    StartupRun run(install, emptyProgramFolder.path() + QLatin1Char('/'));
    run.prompter.expectMessage(QStringLiteral("Required file missing.\nlibMorPrvw.so"), Icon::Critical);
    run.prompter.expectMessage(QStringLiteral("Required file missing.\nlibQNPrint.so"), Icon::Critical);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    run.module().ExitApplication();
}

// Adds a second company with its own year file and makes it current through Cmp. The values differ
// from the first company's, so reading a key without its prefix would be noticed.
void TestStartup::secondCompanyReadsItsPrefixedKeys() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    {
        Database setup;
        setup.open(databaseFolder(install) + QStringLiteral("/Setup.db"));
        CompanyProfile p;
        p.number = 2;
        p.name = QStringLiteral("BETA COMMODITIES");
        p.companyCode = QStringLiteral("B02");
        // One letter per exchange, counted from 0: the two Ts switch on flags 2 and 3 and leave
        // the other nine off.
        p.exchanges = exchangeFlagsFromText(QStringLiteral("FFTTFFFFFFF"));
        saveProfile(setup, p);
        setup.exec(QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                                  "YearDatabase) VALUES ('B02', '2025-2026', '01/04/2025', '31/03/2026', '', "
                                  "'F0225-26.db')"));
        Database year;
        year.open(databaseFolder(install) + QStringLiteral("/F0225-26.db"), Database::Mode::Create);
        createBaseTables(year);
    }
    const QString ini = configOf(install);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("2"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("02Year"), QStringLiteral("2025-2026"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("02ExCode"), QStringLiteral("MCX"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("02SettCode"), QStringLiteral("S-7"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("02BrokSlab"), QStringLiteral("B"), ini);
    // The key without prefix gets another value on purpose: the expected "B" can come only from
    // 02BrokSlab.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("BrokSlab"), QStringLiteral("A"), ini);

    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QCOMPARE(run.ctx.vProfileCount, 2);
    QCOMPARE(run.ctx.vCompanyNo, 2);
    QCOMPARE(run.ctx.vIniPrefix, QStringLiteral("02"));
    QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("B02"));
    QCOMPARE(run.ctx.vOwnerInfo[0], QStringLiteral("BETA COMMODITIES"));
    QCOMPARE(run.ctx.vYearCode, QStringLiteral("2025-2026"));
    QCOMPARE(run.ctx.vExCode, QStringLiteral("MCX"));
    QCOMPARE(run.ctx.vSettCode, QStringLiteral("S-7"));
    QCOMPARE(run.ctx.vBrokSlab, QStringLiteral("B"));
    QVERIFY(run.ctx.vExchangeFlags[2].enabled());
    QVERIFY(!run.ctx.vExchangeFlags[0].enabled());
    // A flag's number counts from 1, so the one at index 3 has number 4.
    QCOMPARE(run.ctx.vExchangeFlags[3].number, QStringLiteral("4"));
    run.module().ExitApplication();
    // The end writes the number of the company that was current, here 2 and not a fixed 1.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), ini), QStringLiteral("2"));

    // A Cmp that names no profile makes none current: no year matches.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("7"), ini);
    StartupRun none(install);
    none.prompter.expectMessage(QStringLiteral("Incorrect Database Path."), Icon::Critical);
    QCOMPARE(none.module().Main(), ProgramModule::Outcome::Ended);
    QVERIFY2(none.prompter.ok(), qPrintable(none.prompter.problems()));
    // The company code stays empty: the start does not fall back to the first profile.
    QCOMPARE(none.ctx.vCompanyCode, QString());
}

// The keys are present but empty, which must count as not set. The defaults are used for the run
// and not written to the file.
void TestStartup::blankKeysTakeTheirDefaultsInMemory() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString ini = configOf(install);
    for (const char* key : {"PageSize", "ReportFormat", "BrokSlab"})
        WriteINI(QStringLiteral("Setup"), QString::fromLatin1(key), QString(), ini);
    // With the mark already there, the upgrade does not write its Config.ini keys, so the values
    // seen below come from reading the blank keys.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Version"), QStringLiteral("7.00"), ini);
    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QCOMPARE(run.ctx.vPageSize, QStringLiteral("36/72"));
    QCOMPARE(run.ctx.vReportFormat, QStringLiteral("New"));
    QCOMPARE(run.ctx.vBrokSlab, QStringLiteral("C"));
    // Still blank in the file although the context holds "36/72".
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("PageSize"), ini), QString());
    run.module().ExitApplication();
}

// The upgrade meets something it cannot change partway. The start must end with the database's own
// error text, whose wording is not fixed here, only that there is one.
void TestStartup::failedUpgradeEndsWithTheDatabaseText() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString yearPath = databaseFolder(install) + QStringLiteral("/F0126-27.db");
    {
        // A year file whose Brokerage table has been replaced by a view
        // cannot take new columns.
        Database year;
        year.open(yearPath);
        year.exec(QStringLiteral("DROP TABLE Brokerage"));
        year.exec(QStringLiteral("CREATE VIEW Brokerage AS SELECT 1 AS BrkId"));
    }
    const auto before = snapshot(install);
    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    QCOMPARE(run.prompter.shown().size(), 1);
    QCOMPARE(run.prompter.shown().first().icon, Icon::Critical);
    QVERIFY(!run.prompter.shown().first().text.isEmpty());
    // Without the mark the upgrade is still due at the next start.
    QVERIFY(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), configOf(install)).isEmpty());
    // The year file is among the compared files, so the steps done before the failing one must
    // have been undone.
    QCOMPARE(snapshot(install), before);
    QVERIFY(run.module().exitStatus() != 0);
}

// The damage is SQL, with statements parted by a semicolon and a blank. The second row puts the
// table back without its Value column, so that the table is found but reading it fails.
void TestStartup::setupDatabaseErrorsEndTheStart_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("error");
    QTest::newRow("settings table missing") << "DROP TABLE InstallSetting" << "no such table: InstallSetting";
    QTest::newRow("settings table damaged")
        << "DROP TABLE InstallSetting; CREATE TABLE InstallSetting (Name TEXT)" << "no such column: Value";
    QTest::newRow("profiles table missing") << "DROP TABLE CompanyProfile" << "no such table: CompanyProfile";
}

// The installation has a start-up password: no error reading the setup
// database may let the program start without asking it.
void TestStartup::setupDatabaseErrorsEndTheStart() {
    QFETCH(QString, damage);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString install = makeInstall(dir, QStringLiteral("pw"));
    const QString setupPath = databaseFolder(install) + QStringLiteral("/Setup.db");
    {
        Database setup;
        setup.open(setupPath);
        // Each statement is run in a call of its own, which is why the text is split.
        for (const QString& sql : damage.split(QStringLiteral("; "))) setup.exec(sql);
    }
    const auto before = snapshot(install);

    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    // Prompts for input are recorded too, so a single entry means that the password was not asked
    // either: the error came first and ended the start.
    QCOMPARE(run.prompter.shown().size(), 1);
    const auto& shown = run.prompter.shown().first();
    // The message begins with the path, which tells the user which of the databases is meant.
    QVERIFY2(shown.text.startsWith(setupPath + QStringLiteral(": ")), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(error), qPrintable(shown.text));
    QCOMPARE(shown.icon, Icon::Critical);
    QVERIFY(!run.frame.calls.contains(QStringLiteral("show")));
    // The year database must not have been opened on the strength of settings that could not be
    // read.
    QVERIFY(!run.ctx.vDb);
    QVERIFY(run.module().exitStatus() != 0);
    QCOMPARE(snapshot(install), before);
}

// This test takes over half a minute, since it has to outlast the real lock limit.
void TestStartup::lockedSetupDatabaseIsSaidToBeLocked() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString setupPath = databaseFolder(install) + QStringLiteral("/Setup.db");

    // Another program holds Setup.db locked for a little longer than start-up
    // waits on a lock (30 s), then lets go.
    QSemaphore locked;
    // The connection is opened, used and closed within the holder's own thread. The lambda refers
    // to locals of this function, which must therefore outlive the thread.
    std::unique_ptr<QThread> holder(QThread::create([&] {
        Database other;
        other.open(setupPath);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        other.scalar(QStringLiteral("SELECT count(*) FROM YearManager"));
        locked.release();
        // Three seconds more than the limit of 30, so the lock is still held when the start gives
        // up.
        QThread::sleep(33);
        other.exec(QStringLiteral("ROLLBACK"));
    }));
    holder->start();
    // Waits until the lock is really taken. Without this the start could read the setup database
    // first and succeed.
    locked.acquire();

    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    // The thread uses setupPath and the temporary folder, so it has to finish before a failing
    // check below can leave the function.
    holder->wait();
    QCOMPARE(run.prompter.shown().size(), 1);
    QVERIFY2(run.prompter.shown().first().text.contains(QLatin1String("database is locked")),
             qPrintable(run.prompter.shown().first().text));
    QVERIFY(run.module().exitStatus() != 0);
}

// The lock must depend on the installation alone. If its place came from a user's own folders, two
// users could run the program on the same data at once.
void TestStartup::lockHoldsWhateverTheUsersFolders() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    InstanceLock first(InstanceLock::lockPathFor(install));
    QVERIFY(first.tryLock());
    // The lock file lies directly in the installation folder.
    QCOMPARE(QFileInfo(InstanceLock::lockPathFor(install)).absolutePath(), QFileInfo(install).absoluteFilePath());

    // The second start comes with other per-user folders, as another user's
    // would.
    QTemporaryDir runtime, temp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    StartupRun second(install);
    second.prompter.expectMessage(QStringLiteral("Application is already running."), Icon::Critical);
    const auto outcome = second.module().Main();
    // Put back before the checks, because a failing check returns at once and later tests would
    // run with the changed folders.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
    QCOMPARE(outcome, ProgramModule::Outcome::Ended);
    QVERIFY2(second.prompter.ok(), qPrintable(second.prompter.problems()));
    QVERIFY(second.module().exitStatus() != 0);
    // Nothing was left in those folders.
    QVERIFY(QDir(runtime.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The link first leads nowhere and then to an existing file. Both must be refused, as locking
// through a link would create or lock a file outside the installation.
void TestStartup::lockIsNeverTakenThroughALink() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString lockPath = InstanceLock::lockPathFor(install);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.lock"));
    // The removal must succeed, so the lock file has to exist already: the installation makes it.
    QVERIFY(QFile::remove(lockPath));
    QVERIFY(QFile::link(elsewhere, lockPath));

    StartupRun run(install);
    run.prompter.expectMessage(QStringLiteral("Cannot lock %1: it is a symbolic link.").arg(lockPath), Icon::Critical);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // Opening the link for writing would have created its target, so the missing file shows that
    // the link was not followed.
    QVERIFY(!QFileInfo::exists(elsewhere));
    QVERIFY(run.module().exitStatus() != 0);

    // Nor is a link to a file that is there.
    writeBytes(elsewhere, "");
    StartupRun again(install);
    QCOMPARE(again.module().Main(), ProgramModule::Outcome::Ended);
    QVERIFY(!again.frame.calls.contains(QStringLiteral("show")));
}

// A digest has four fields parted by $: scheme, iteration count, salt and key. Each refused row
// built with the helper spoils one field and leaves the others well formed.
void TestStartup::storedDigests_data() {
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("wellFormed");
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    // 64 hex digits are 32 bytes, the length of a SHA-256 result. The shortened key further down
    // has 62 digits, one byte less.
    const QString key = QString(64, QLatin1Char('a'));
    auto digest = [&](const QString& iterations, const QString& s, const QString& k) {
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(iterations, s, k);
    };
    QTest::newRow("as written") << makePasswordDigest(QStringLiteral("x")) << true;
    // The limit on the count lies somewhere from one million up to below nine million. A larger
    // count is refused because the work grows with it.
    QTest::newRow("ten times the installer's count") << digest(QStringLiteral("1000000"), salt, key) << true;
    QTest::newRow("far beyond the installer's count") << digest(QStringLiteral("9000000"), salt, key) << false;
    QTest::newRow("no iterations") << digest(QStringLiteral("0"), salt, key) << false;
    QTest::newRow("count not a number") << digest(QStringLiteral("1e5"), salt, key) << false;
    QTest::newRow("salt not hex") << digest(QStringLiteral("1000"), QStringLiteral("zz112233445566778899"), key) << false;
    QTest::newRow("salt too short") << digest(QStringLiteral("1000"), QStringLiteral("0011"), key) << false;
    QTest::newRow("key too short") << digest(QStringLiteral("1000"), salt, key.left(62)) << false;
    QTest::newRow("other scheme") << QStringLiteral("md5$1000$%1$%2").arg(salt, key) << false;
    QTest::newRow("clear text") << QStringLiteral("secret") << false;
}

void TestStartup::storedDigests() {
    QFETCH(QString, digest);
    QFETCH(bool, wellFormed);
    QCOMPARE(isWellFormedDigest(digest), wellFormed);
    if (!wellFormed) {
        // The refusal has to come from looking at the text, before any key is derived. The time
        // limit shows this for the row with nine million iterations.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!verifyPassword(QStringLiteral("x"), digest));
        QVERIFY(timer.elapsed() < 500);
    }
}

// The stored digest keeps its form but gets an iteration count beyond the limit. The start must
// say so and not spend the time on it.
void TestStartup::damagedDigestEndsTheStart() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir, QStringLiteral("pw"));
    {
        Database setup;
        setup.open(databaseFolder(install) + QStringLiteral("/Setup.db"));
        const QString digest = loadInstallSettings(setup).startupPasswordDigest;
        QStringList parts = digest.split(QLatin1Char('$'));
        // Field 0 is the scheme, so field 1 is the iteration count. The salt and the key stay as
        // they were.
        parts[1] = QStringLiteral("9000000");
        saveInstallSetting(setup, kSettingStartupPassword, parts.join(QLatin1Char('$')));
    }
    StartupRun run(install);
    // No input is scripted: the damage must be reported before the password is asked, since no
    // entry could be checked against it.
    run.prompter.expectMessage(QStringLiteral("The start-up password kept in the setup database is damaged."),
                               Icon::Critical);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Ended);
    // A generous bound for a whole start, to show that the nine million rounds were not run.
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(!run.frame.calls.contains(QStringLiteral("show")));
    QVERIFY(run.module().exitStatus() != 0);
}

// The row "." stands for the database folder itself, which cleanPath reduces to the folder's own
// path.
void TestStartup::unwritableDatabaseEndsTheStart_data() {
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("year file") << "F0126-27.db";
    QTest::newRow("setup database") << "Setup.db";
    QTest::newRow("database folder") << ".";
}

// A file that opens but cannot be written is said at start-up, not at the
// first save. The start runs as an ordinary user, for whom permissions hold.
void TestStartup::unwritableDatabaseEndsTheStart() {
    QFETCH(QString, readOnly);
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    {
        // Brought up to date first, so that the upgrade does not stumble on it.
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        run.module().ExitApplication();
    }
    QTemporaryDir emptyProgramFolder;
    // Ownership is handed over before the permissions are taken away, so that the owner's bits set
    // below are the ones that apply to the ordinary user.
    handToUnprivileged(dir.path());
    const QString target = QDir::cleanPath(databaseFolder(install) + QLatin1Char('/') + readOnly);
    // A folder needs the execute bit as well, or the files in it could not be reached and the
    // start would fail for another reason.
    const auto mode = QFileInfo(target).isDir() ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner;
    QVERIFY(QFile::setPermissions(target, mode));
    const auto before = snapshot(install);
    // When the folder is read-only the message names Setup.db, even though that file's own
    // permissions are unchanged: SQLite needs to create its journal beside the database.
    QString expected = QStringLiteral("The database %1 cannot be written (")
                           .arg(readOnly == QLatin1String("F0126-27.db")
                                    ? databaseFolder(install) + QStringLiteral("/F0126-27.db")
                                    : databaseFolder(install) + QStringLiteral("/Setup.db"));

    // The result comes back as a number, so the checks inside return 1 and print the messages
    // instead of using the test macros.
    const int rc = runUnprivileged([&] {
        StartupRun run(install, emptyProgramFolder.path());
        const auto outcome = run.module().Main();
        const auto& shown = run.prompter.shown();
        // The two missing component libraries, then the database.
        if (outcome != ProgramModule::Outcome::Ended || shown.size() != 3 || !shown.last().text.startsWith(expected) ||
            run.module().exitStatus() == 0) {
            for (const auto& s : shown) std::fprintf(stderr, "shown: %s\n", qPrintable(s.text));
            return 1;
        }
        return 0;
    });
    // Write permission is given back before the checks: a failing one leaves the function, and the
    // temporary folder could then not be removed.
    QVERIFY(QFile::setPermissions(target, mode | QFile::WriteOwner));
    QCOMPARE(rc, 0);
    QCOMPARE(snapshot(install), before);
}

// On a file system that tells letter case apart, the start must find the lower-case name and keep
// to it for its writes, without making a second file in the usual spelling.
void TestStartup::lowerCaseConfigIniIsFound() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString lower = install + QStringLiteral("/config.ini");
    QVERIFY(QFile::rename(configOf(install), lower));
    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.ctx.vYearCode, QStringLiteral("2026-2027"));
    QCOMPARE(run.ctx.vExCode, QStringLiteral("NSE-FO"));
    run.module().ExitApplication();
    // Written where it was read.
    QVERIFY(!QFileInfo::exists(configOf(install)));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), lower), QStringLiteral("1"));
    // Cmp is written by the end and Version by the upgrade, so both ways of writing are covered.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), lower), QStringLiteral("7.00"));
}

// Only ordinary files ending in .txt, in either letter case, may go. A folder with such a name, a
// link and the file behind the link must all stay.
void TestStartup::exitRemovesOnlyTheReportFolderTexts() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    const QString reports = reportFolder(install);
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    writeBytes(outside + QStringLiteral("/Keep.txt"), "someone else's");
    writeBytes(reports + QStringLiteral("/Ledger-user.txt"), "report");
    writeBytes(reports + QStringLiteral("/UPPER.TXT"), "report");
    writeBytes(reports + QStringLiteral("/notes.csv"), "keep");
    QVERIFY(QDir().mkpath(reports + QStringLiteral("/folder.txt")));
    QVERIFY(QFile::link(outside + QStringLiteral("/Keep.txt"), reports + QStringLiteral("/Link.txt")));
    {
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        run.module().ExitApplication();
    }
    // System also lists links whose target is gone, so the link would appear here even if its
    // target had been deleted; the next check looks at the target. Upper case sorts before lower
    // case, hence Link.txt comes first.
    QCOMPARE(QDir(reports).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"Link.txt", "folder.txt", "notes.csv"}));
    QCOMPARE(readBytes(outside + QStringLiteral("/Keep.txt")), QByteArray("someone else's"));

    // A Report folder that is a link: nothing is deleted through it.
    QVERIFY(QDir(reports).removeRecursively());
    QVERIFY(QFile::link(outside, reports));
    writeBytes(outside + QStringLiteral("/Other.txt"), "someone else's");
    {
        StartupRun run(install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        run.module().ExitApplication();
    }
    // Seen through the link, both files are texts in the report folder, and still neither may be
    // deleted.
    QCOMPARE(QDir(outside).entryList(QDir::Files, QDir::Name), (QStringList{"Keep.txt", "Other.txt"}));
}

// The start succeeds, and the trouble comes only when the end stores the current company. It must
// be reported and must also change the exit status.
void TestStartup::failedCmpWriteIsReported() {
    QTemporaryDir dir;
    const QString install = makeInstall(dir);
    StartupRun run(install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    // Config.ini replaced by something that cannot be written whole.
    QVERIFY(QFile::remove(configOf(install)));
    // A folder now has the file's name, so the write fails whatever the user's permissions are.
    QVERIFY(QDir().mkpath(configOf(install)));
    run.module().ExitApplication();
    QCOMPARE(run.prompter.shown().size(), 1);
    // Only the start of the message is fixed; what follows the colon is left open.
    QVERIFY2(run.prompter.shown().first().text.startsWith(QStringLiteral("Cannot write %1: ").arg(configOf(install))),
             qPrintable(run.prompter.shown().first().text));
    QVERIFY(run.module().exitStatus() != 0);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
