// Where the program and the installation live.

#include "Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace quillon;

// Checks that the program folder resolves to the folder the binaries were built into, and that the
// installation folder follows QUILLON_HOME, with a fallback under the home directory. main asks
// for the program folder before an application object exists and compares it with Qt's own answer;
// a mismatch ends the run with 1 before the tests start.
class TestInstallation : public QObject {
    Q_OBJECT

private slots:
    void programFolderIsTheExecutablesFolder();
    void installationFolder();
};

void TestInstallation::programFolderIsTheExecutablesFolder() {
    QCOMPARE(QFileInfo(programFolder()).canonicalFilePath(), QFileInfo(QStringLiteral(QUILLON_BIN_DIR)).canonicalFilePath());
}

void TestInstallation::installationFolder() {
    const QByteArray saved = qgetenv("QUILLON_HOME");
    // The trailing slash is deliberate input: "/srv/quillon/" has to come back as "/srv/quillon".
    qputenv("QUILLON_HOME", "/srv/quillon/");
    QCOMPARE(quillon::installationFolder(), QStringLiteral("/srv/quillon"));
    QCOMPARE(configIniPath(quillon::installationFolder()), QStringLiteral("/srv/quillon/Config.ini"));
    qunsetenv("QUILLON_HOME");
    QCOMPARE(quillon::installationFolder(), QDir::homePath() + QStringLiteral("/.local/share/Quillon"));
    // A variable that is set but empty counts as unset.
    qputenv("QUILLON_HOME", "");
    QCOMPARE(quillon::installationFolder(), QDir::homePath() + QStringLiteral("/.local/share/Quillon"));
    // An unset variable was saved as an empty array, so it comes back empty, which means the same
    // fallback.
    qputenv("QUILLON_HOME", saved);
}

int main(int argc, char** argv) {
    // The folder before any application object exists...
    const QString early = programFolder();
    QCoreApplication app(argc, argv);
    // ...is the folder the application object reports.
    if (QFileInfo(early).canonicalFilePath() != QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()) {
        qCritical("programFolder() without an application: %s", qPrintable(early));
        return 1;
    }
    TestInstallation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_installation.moc"
