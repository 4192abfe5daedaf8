// The one line splitter of every import: the three line ends, a byte-order
// mark, a UTF-16 file, and a line end that falls between two blocks of a
// large file.

#include "TextLines.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;

class TestTextLines : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
    void blocksOfALargeFile();
    void utf16IsRefused();
    void fileLinesSkipTheByteOrderMark();
};

namespace {

// The lines of the bytes and each line's end offset: "text@offset".
QStringList split(LineReader& reader) {
    QStringList out;
    while (reader.next())
        out << QString::fromLatin1(reader.line()) + u'@' + QString::number(reader.offset());
    return out;
}

}  // namespace

void TestTextLines::lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("CR LF") << QByteArray("a,1\r\nb,2\r\n") << QStringList{"a,1@5", "b,2@10"};
    QTest::newRow("LF") << QByteArray("a,1\nb,2\n") << QStringList{"a,1@4", "b,2@8"};
    QTest::newRow("CR alone") << QByteArray("a,1\rb,2\rc,3") << QStringList{"a,1@4", "b,2@8", "c,3@11"};
    QTest::newRow("mixed, blank lines kept") << QByteArray("a\r\n\rb\n\nc\r")
                                             << QStringList{"a@3", "@4", "b@6", "@7", "c@9"};
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a@2", "@3", "b@4"};
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF" "1001,X\r\n1002,Y")
                                           << QStringList{"1001,X@11", "1002,Y@17"};
    QTest::newRow("a mark only at the start") << QByteArray("a\n\xEF\xBB\xBF" "b")
                                              << QStringList{"a@2", QString::fromLatin1("\xEF\xBB\xBF" "b@6")};
}

void TestTextLines::lineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    LineReader held(bytes, QStringLiteral("f.txt"));
    QCOMPARE(split(held), lines);
    QVERIFY(held.error().isEmpty());
    // From a device the same.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader streamed(buffer, QStringLiteral("f.txt"));
    QCOMPARE(split(streamed), lines);
}

void TestTextLines::blocksOfALargeFile() {
    // Lines of 99 bytes and a CR LF end: with blocks of 64 KiB a CR falls
    // as the last byte of a block, its LF first of the next one (and lines
    // straddle the blocks).
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        QByteArray bytes;
        const int count = 3000;
        for (int i = 0; i < count; ++i)
            bytes += QByteArray::number(i).rightJustified(99, '0') + end;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        LineReader reader(buffer, QStringLiteral("big.txt"));
        int n = 0;
        while (reader.next()) {
            QCOMPARE(reader.line(), QByteArrayView(QByteArray::number(n).rightJustified(99, '0')));
            ++n;
            QCOMPARE(reader.number(), n);
            QCOMPARE(reader.offset(), qint64(n) * (99 + end.size()));
        }
        QCOMPARE(n, count);
    }
}

void TestTextLines::utf16IsRefused() {
    for (const QByteArray& mark : {QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        const QByteArray bytes = mark + QByteArray("1\0,\0" "2\0", 6);
        LineReader reader(bytes, QStringLiteral("wide.csv"));
        QVERIFY(!reader.next());
        QCOMPARE(reader.error(), QStringLiteral("The file wide.csv is UTF-16 text: save it as plain text (ANSI or "
                                                "UTF-8) and import it again."));
    }
}

void TestTextLines::fileLinesSkipTheByteOrderMark() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" "NSE\rX");
    f.close();
    qint64 size = 0;
    QString error;
    const auto lines = readFileLines(path, &size, &error);
    QVERIFY(lines);
    QCOMPARE(size, qint64(8));
    QCOMPARE(lines->size(), 2);
    QCOMPARE(lines->at(0).text, QStringLiteral("NSE"));
    QCOMPARE(lines->at(0).endOffset, qint64(7));
    QCOMPARE(lines->at(1).text, QStringLiteral("X"));
    QCOMPARE(lines->at(1).number, 2);
}

QTEST_GUILESS_MAIN(TestTextLines)
#include "tst_textlines.moc"
