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

using namespace quillon;

namespace {
const QString kBin = QStringLiteral(QUILLON_BIN_DIR);

QProcessEnvironment envFor(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

int runSetup(const QString& home, const QStringList& args, QString* errors = nullptr) {
    QProcess p;
    p.setProcessEnvironment(envFor(home));
    p.start(kBin + QStringLiteral("/quillon-setup"), args);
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
    void programStartsAndEndsOnSigterm();
    void sigtermDuringStartUpLeavesTheInstallationAlone();
};

void TestProgram::setupMakesADefaultInstallationOnce() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QCOMPARE(runSetup(home, {}), 0);
    const QString year = ReadINI(QStringLiteral("Setup"), QStringLiteral("Year"), configIniPath(home));
    const QDate today = QDate::currentDate();
    const int first = today.month() >= 4 ? today.year() : today.year() - 1;
    QCOMPARE(year, QStringLiteral("%1-%2").arg(first).arg(first + 1));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("ExCode"), configIniPath(home)), QStringLiteral("NSE-FO"));
    QVERIFY(configIniPath(home).size() > 0);
    const QString yearFile = QStringLiteral("F01%1-%2.db").arg(year.mid(2, 2), year.mid(7, 2));
    QVERIFY(QFile::exists(databaseFolder(home) + QLatin1Char('/') + yearFile));
    QVERIFY(QFileInfo(reportFolder(home)).isDir());
    QVERIFY(QFileInfo(exportFolder(home)).isDir());

    // It refuses to overwrite the installation it made.
    QFile ini(configIniPath(home));
    QVERIFY(ini.open(QIODevice::ReadOnly));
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
    QCOMPARE(setup.scalar(QStringLiteral("SELECT StartDate || ' ' || EndDate || ' ' || YearDatabase FROM YearManager "
                                         "WHERE CompanyCode = 'G9' AND YearCode = '2008-2009'"))
                 .toString(),
             QStringLiteral("01/04/2008 31/03/2009 F0108-09.db"));

    QString errors;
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
    QVERIFY(QFile::exists(databaseFolder(home) + QStringLiteral("/F0209-10.db")));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("02Year"), configIniPath(home)), QStringLiteral("2009-2010"));
    QCOMPARE(runSetup(dir.path(), {QStringLiteral("--folder"), home, QStringLiteral("--add-company")}, &errors), 2);
    QVERIFY(errors.contains(QLatin1String("--code")));
}

void TestProgram::programStartsAndEndsOnSigterm() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QCOMPARE(runSetup(home, {}), 0);

    QProcess program;
    program.setProcessEnvironment(envFor(home));
    program.start(kBin + QStringLiteral("/quillon"), {});
    QVERIFY(program.waitForStarted(10000));
    // The upgrade writes Version before the main window is shown.
    QTRY_COMPARE_WITH_TIMEOUT(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), configIniPath(home)),
                              QStringLiteral("7.00"), 20000);
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), configIniPath(home)), QStringLiteral("1"));

    const QString year = ReadINI(QStringLiteral("Setup"), QStringLiteral("Year"), configIniPath(home));
    Database db;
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
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));

    // Nothing of the installation changed, and the one-instance lock is free.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    InstanceLock lock(InstanceLock::lockPathFor(home));
    QVERIFY(lock.tryLock());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
