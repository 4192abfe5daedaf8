// The writer of the installation's files: a link at a file's name is
// replaced, never followed (its target is neither written nor created), and a
// failed write names the file and its reason, leaving the old file whole.

#include "ReportWriter.h"
#include "SafeFile.h"
#include "SpreadsheetExport.h"
#include "TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quillon;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void linksAreReplaced_data();
    void linksAreReplaced();
    void spreadsheetCopyReplacesADanglingLink();
    void failedWholeWriteKeepsTheOldFile();
    void aPipeAtTheNameIsRefusedNotWaitedOn();
};

// Each way of writing a file, at a name where a link stands: to a file
// outside the installation, or to one that does not exist.
void TestSafeFile::linksAreReplaced_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("dangling");
    for (const char* way : {"report", "whole", "replace"}) {
        QTest::addRow("%s, link to a file", way) << QString::fromLatin1(way) << false;
        QTest::addRow("%s, dangling link", way) << QString::fromLatin1(way) << true;
    }
}

void TestSafeFile::linksAreReplaced() {
    QFETCH(QString, way);
    QFETCH(bool, dangling);
    QTemporaryDir home, outside;
    const QString reports = home.filePath(QStringLiteral("Report"));
    QVERIFY(QDir().mkpath(reports));
    const QString target = outside.filePath(QStringLiteral("Keep.txt"));
    if (!dangling) writeBytes(target, "KEEP");
    const QString path = reports + QStringLiteral("/BS.txt");
    QVERIFY(QFile::link(target, path));

    if (way == QLatin1String("report")) {
        ReportWriter out;
        out.open(path);
        out.line(QStringLiteral("BALANCE SHEET"));
        out.close();
    } else if (way == QLatin1String("whole")) {
        writeFileWhole(path, "BALANCE SHEET\r\n");
    } else {
        const QString temporary = reports + QStringLiteral("/.BS.txt.part");
        writeBytes(temporary, "BALANCE SHEET\r\n");
        replaceWithFile(temporary, path);
        QVERIFY(!QFileInfo::exists(temporary));
    }

    const QFileInfo written(path);
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(readAll(path), QByteArray("BALANCE SHEET\r\n"));
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(readAll(target), QByteArray("KEEP"));
    QCOMPARE(QDir(reports).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("BS.txt")});
}

// Screen Export's copy takes the first free BookN.xlsx of Export/: a dangling
// link of that name does not lead the workbook out of the folder.
void TestSafeFile::spreadsheetCopyReplacesADanglingLink() {
    QTemporaryDir home, outside;
    const QString exports = home.filePath(QStringLiteral("Export"));
    QVERIFY(QDir().mkpath(exports));
    const QString target = outside.filePath(QStringLiteral("Made.xlsx"));
    const QString book = exports + QStringLiteral("/Book1.xlsx");
    QVERIFY(QFile::link(target, book));

    RecordingCommands commands;
    ScriptedPrompter prompter;
    const QString path = exportToSpreadsheet(home.path(), commands, prompter, {QStringLiteral("Code")}, {{QStringLiteral("C01")}});
    QVERIFY(!path.isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    const QFileInfo written(path);
    QVERIFY(written.isFile());
    QVERIFY(!written.isSymLink());
    QCOMPARE(written.absolutePath(), QFileInfo(exports).absoluteFilePath());
    QVERIFY(readAll(path).startsWith("PK"));
}

// A write that fails (here the file size limit, EFBIG, standing in for a full
// disk) names the file, keeps the old file byte for byte and leaves no
// temporary file behind.
void TestSafeFile::failedWholeWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NseEqTR130109.txt"));
    writeBytes(path, "C2 LINE\r\n");

    struct rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString description;
    try {
        writeFileWhole(path, QByteArray(8192, 'X'));
    } catch (const ReportFileError& e) {
        description = e.description();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(description, path + QStringLiteral(" could not be written: File too large."));
    QCOMPARE(readAll(path), QByteArray("C2 LINE\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("NseEqTR130109.txt")});
}

// A pipe put at a report's or an export's name would hold the program for
// good: both ways refuse it at once.
void TestSafeFile::aPipeAtTheNameIsRefusedNotWaitedOn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NseEqTR130109.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    QVERIFY_THROWS_EXCEPTION(ReportFileError, readOwnFile(path));
    QVERIFY_THROWS_EXCEPTION(ReportFileError, FileOut{path});
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
