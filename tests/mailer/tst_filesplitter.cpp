// Cutting a file into parts: where the cut falls, the part names, whole
// parts, and the errors that name what failed.

#include "FileSplitter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace quillon::mailer;

namespace {

// The fixed seed gives the same bytes in every run, and varied content shows up a lost, repeated
// or misplaced piece that a uniform filling would hide.
QByteArray randomBytes(qint64 size, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>(random.bounded(256));
    return bytes;
}

// A failed check marks the running test as failed but returns only from this helper, not from the
// test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened distinct from an empty one in comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the test
// of the same name, which then runs once per row.
class TestFileSplitter : public QObject {
    Q_OBJECT
private slots:
    void cutsAtThePartSize_data();
    void cutsAtThePartSize();
    void numbersPastThreeDigits();
    void replacesAnOlderPart();
    void unreadableFile_data();
    void unreadableFile();
    void unwritablePart();
};

void TestFileSplitter::cutsAtThePartSize_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>("parts"); // empty: the file itself is mailed

    // The rows lie on both sides of the limit of 1024000 bytes. A file of exactly that size is not
    // cut; one more byte gives a second part of 1 byte. Twice the size must give two parts, with
    // no empty third.
    QTest::newRow("empty file") << qint64(0) << QList<qint64>{};
    QTest::newRow("one byte short of a part") << qint64(1023999) << QList<qint64>{};
    QTest::newRow("exactly one part") << qint64(1024000) << QList<qint64>{};
    QTest::newRow("one byte over") << qint64(1024001) << QList<qint64>{1024000, 1};
    QTest::newRow("two parts and a byte") << qint64(2 * 1024000 + 1) << QList<qint64>{1024000, 1024000, 1};
    QTest::newRow("exactly two parts") << qint64(2 * 1024000) << QList<qint64>{1024000, 1024000};
}

void TestFileSplitter::cutsAtThePartSize() {
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, parts);
    // Source and parts have separate folders, so the listing of the second shows just what
    // SplitFile put there.
    QTemporaryDir data, folder;
    const QString path = data.filePath(QStringLiteral("F0108-09.db"));
    const QByteArray bytes = randomBytes(size);
    writeFile(path, bytes);

    const QStringList paths = SplitFile(path, kPartSize, folder.path());

    // Hidden files are listed too, so that a leftover with a leading dot would be noticed.
    const QStringList written = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    if (parts.isEmpty()) {
        // For a file that fits, the result is its own path and nothing is written.
        QCOMPARE(paths, QStringList{path});
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
        return;
    }
    QCOMPARE(paths.size(), parts.size());
    QByteArray joined;
    for (int i = 0; i < parts.size(); ++i) {
        // Parts are numbered from 1 and padded to three digits, so index 0 is F001.
        QCOMPARE(paths.at(i), QDir(folder.path()).filePath(QStringLiteral("F0108-09.db.F%1").arg(i + 1, 3, 10, QLatin1Char('0'))));
        const QByteArray part = readFile(paths.at(i));
        QCOMPARE(qint64(part.size()), parts.at(i));
        // The parts must be closed to group and others: none of these six permission bits may be
        // set.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY((QFile::permissions(paths.at(i)) & others) == 0);
        // Joined in the order returned, the parts must give back the source, which checks their
        // order as well as their content.
        joined += part;
    }
    QVERIFY(joined == bytes);
    QCOMPARE(written.size(), parts.size()); // no temporary files left beside the parts
    QVERIFY(readFile(path) == bytes);       // the file itself is left as it was
}

void TestFileSplitter::numbersPastThreeDigits() {
    QTemporaryDir data, folder;
    const QString path = data.filePath(QStringLiteral("a.db"));
    const QByteArray bytes = randomBytes(1001);
    writeFile(path, bytes);

    // A part size of 1 turns 1001 bytes into 1001 parts. Three digits is a minimum width: index 98
    // is still padded to F099, while index 999 becomes F1000 without being cut short.
    const QStringList paths = SplitFile(path, 1, folder.path());

    QCOMPARE(paths.size(), 1001);
    QCOMPARE(QFileInfo(paths.at(0)).fileName(), QStringLiteral("a.db.F001"));
    QCOMPARE(QFileInfo(paths.at(98)).fileName(), QStringLiteral("a.db.F099"));
    QCOMPARE(QFileInfo(paths.at(999)).fileName(), QStringLiteral("a.db.F1000"));
    QCOMPARE(QFileInfo(paths.at(1000)).fileName(), QStringLiteral("a.db.F1001"));
    QCOMPARE(readFile(paths.at(1000)), bytes.right(1));
}

void TestFileSplitter::replacesAnOlderPart() {
    QTemporaryDir data, folder;
    const QString path = data.filePath(QStringLiteral("b.db"));
    const QByteArray bytes = randomBytes(2500);
    writeFile(path, bytes);
    // The old part is longer than the new one, 5000 bytes against 1000, so a tail left by writing
    // over it in place would fail the comparison below.
    writeFile(partFileName(path, 1, folder.path()), QByteArray(5000, 'x'));

    const QStringList paths = SplitFile(path, 1000, folder.path());

    QCOMPARE(paths.size(), 3);
    QCOMPARE(readFile(paths.at(0)), bytes.left(1000));
    // 2500 bytes in parts of 1000 leave 500 for the third.
    QCOMPARE(readFile(paths.at(2)), bytes.mid(2000));
}

void TestFileSplitter::unreadableFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("no permission") << QStringLiteral("permission");
}

void TestFileSplitter::unreadableFile() {
    QFETCH(QString, kind);
    QTemporaryDir data, folder;
    QString path = data.filePath(QStringLiteral("c.db"));
    QString reason;
    if (kind == QLatin1String("missing")) {
        reason = QStringLiteral("No such file or directory");
    } else if (kind == QLatin1String("folder")) {
        // A folder is created under the file's own name, so the path exists but is not a file.
        QVERIFY(QDir().mkpath(path));
        reason = QStringLiteral("not a file");
    } else {
        // Permission bits do not stop root, so the expected error would not come.
        if (::geteuid() == 0) QSKIP("root reads any file");
        writeFile(path, randomBytes(3000));
        // Empty permissions take away reading from the owner too.
        QVERIFY(QFile::setPermissions(path, {}));
        reason = QStringLiteral("Permission denied");
    }
    try {
        SplitFile(path, 1000, folder.path());
        // Reached only if SplitFile did not throw; QFAIL then ends the test.
        QFAIL("no error");
    } catch (const SplitError& error) {
        // The whole message is compared, so the path, the reason and the closing full stop are all
        // fixed by this test.
        QCOMPARE(error.text(), QStringLiteral("Cannot read the file ") + path + QStringLiteral(": ") + reason + u'.');
    }
    // A source that cannot be read must leave no part behind.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

void TestFileSplitter::unwritablePart() {
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("d.db"));
    writeFile(path, randomBytes(3000));
    // This folder is never created, so writing fails at the first part, and SplitFile is expected
    // to report that rather than create the folder.
    const QString folder = data.filePath(QStringLiteral("gone"));
    try {
        SplitFile(path, 1000, folder);
        QFAIL("no error");
    } catch (const SplitError& error) {
        // Only the beginning is compared, up to the colon after the part's name; the reason that
        // follows is left open but printed on failure.
        QVERIFY2(error.text().startsWith(QStringLiteral("Cannot write the part file ") + folder + QStringLiteral("/d.db.F001: ")),
                 qPrintable(error.text()));
    }
}

// Runs the tests with a core application and no GUI, so no display is needed. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFileSplitter)
#include "tst_filesplitter.moc"
