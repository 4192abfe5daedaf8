// The report text writer: Print # items, columns in bytes, Windows-1252.

#include "ReportWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

using namespace quillon;

// Drives the writer through chains of items and compares the resulting bytes, the 1-based column
// it stands in and its count of line ends. Without an open file the writer collects its bytes in
// memory, where data() reads them. After open() the bytes go to the file, so the file tests close
// the writer first and read the file back. The writer shares no state between tests: each one
// makes its own, and the table tests make a fresh one for every row.
class TstReportWriter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name without the suffix once per row.
    void encodingTable_data();
    void encodingTable();
    void everyByteRoundTrips();
    void tabAndSpc_data();
    void tabAndSpc();
    void printerCodesCountAsBytes();
    void dataControlsBecomeBlanks_data();
    void dataControlsBecomeBlanks();
    void fields_data();
    void fields();
    void numbersAreNeverCut_data();
    void numbersAreNeverCut();
    void cutNumberIsNotedUntilTheNextFile();
    void fileReplacedAndEndsEveryLine();
    void openFailureIsReported();
    void failedFinalWriteIsReported();
};

void TstReportWriter::encodingTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("AB 1") << QByteArray("AB 1");
    // The literal is split after \x1b because E is a hex digit: in one piece the escape would
    // swallow it and no longer mean ESC followed by E.
    QTest::newRow("codes") << (QString(QChar(14)) + QChar(20) + QChar(15) + QChar(18) + QChar(27) + u'E')
                           << QByteArray("\x0e\x14\x0f\x12\x1b" "E");
    QTest::newRow("latin-1 part") << QStringLiteral("\u00e9\u00a0\u00ff") << QByteArray("\xe9\xa0\xff");
    QTest::newRow("euro, quotes, dashes") << QStringLiteral("\u20ac\u2018\u2019\u201c\u201d\u2013\u2014")
                                         << QByteArray("\x80\x91\x92\x93\x94\x96\x97");
    QTest::newRow("other high row") << QStringLiteral("\u0152\u0160\u0178\u2122\u02c6\u0192")
                                   << QByteArray("\x8c\x8a\x9f\x99\x88\x83");
    // U+0081 and its four fellows stand for bytes that Windows-1252 leaves unassigned, so they map
    // straight to the byte of the same number. That lets a decoded file be encoded again without
    // loss.
    QTest::newRow("undefined bytes keep their C1 character")
        << QStringLiteral("\u0081\u008d\u008f\u0090\u009d") << QByteArray("\x81\x8d\x8f\x90\x9d");
    // Bytes 80 and 85 belong to the euro sign and the ellipsis, so the control characters with
    // those numbers have no byte of their own and become question marks.
    QTest::newRow("other C1 controls") << QStringLiteral("\u0080\u0085") << QByteArray("??");
    QTest::newRow("not in the code page") << QStringLiteral("\u20b9\u4e2d") << QByteArray("??");
    // The emoji is two UTF-16 units in a QString but must give one question mark. One per unit
    // would shift the columns after it.
    QTest::newRow("outside the BMP: one byte") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
}

void TstReportWriter::encodingTable() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeWindows1252(text), bytes);
    if (withoutControls(text) != text) return;  // the writer blanks controls (dataControlsBecomeBlanks)
    ReportWriter out;
    out.print(text);
    QCOMPARE(out.data(), bytes);
    // Columns count encoded bytes from 1, not QString units: "a\U0001F600b" has four units but
    // writes three bytes, so the column is 4.
    QCOMPARE(out.column(), 1 + bytes.size());
}

void TstReportWriter::everyByteRoundTrips() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = decodeWindows1252(all);
    // One character per byte, even for the unassigned ones. A byte decoded to a replacement
    // character would fail the way back below.
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    QCOMPARE(encodeWindows1252(text), all);
}

// Each row: a script of items, the bytes it writes and the column it ends in.
// Items: "t<n>" Tab(n), "s<n>" Spc(n), "z" zone, "e" line end, anything else
// after "p" is printed.
void TstReportWriter::tabAndSpc_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("column");
    QTest::newRow("tab forward") << QStringList{"pAB", "t5", "pC"} << QByteArray("AB  C") << 6;
    QTest::newRow("tab to the current column writes nothing") << QStringList{"pABCD", "t5", "pE"}
                                                              << QByteArray("ABCDE") << 6;
    // Six letters leave the column at 7, past 3, so Tab(3) ends the line, writes two blanks and X
    // lands in column 3.
    QTest::newRow("tab behind goes to the next line") << QStringList{"pABCDEF", "t3", "pX"}
                                                     << QByteArray("ABCDEF\r\n  X") << 4;
    // Tab(0) counts as Tab(1), and in column 1 that writes nothing. After X the column is 2, so
    // Tab(-4), again column 1, lies behind and starts a new line.
    QTest::newRow("tab below 1 is column 1") << QStringList{"t0", "pX", "t-4", "pY"}
                                            << QByteArray("X\r\nY") << 2;
    QTest::newRow("tab 1 on a fresh line") << QStringList{"t1", "pX"} << QByteArray("X") << 2;
    QTest::newRow("spc") << QStringList{"pA", "s3", "pB", "s0", "s-2", "pC"} << QByteArray("A   BC") << 7;
    // Zones start in columns 1, 15, 29 and so on. A is followed by 13 blanks up to column 15, B by
    // 13 more up to column 29.
    QTest::newRow("zones of 14") << QStringList{"pA", "z", "pB", "z"}
                                << QByteArray("A             B             ") << 29;
    // Standing on a zone start still moves a whole zone on: 14 blanks from column 1 to 15, unlike
    // a tab to the current column.
    QTest::newRow("zone from a zone start") << QStringList{"z", "pX"} << (QByteArray(14, ' ') + "X") << 16;
    QTest::newRow("line end restarts the column") << QStringList{"pABC", "e", "t3", "pD"}
                                                 << QByteArray("ABC\r\n  D") << 4;
}

void TstReportWriter::tabAndSpc() {
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    QFETCH(int, column);
    ReportWriter out;
    for (const QString& item : items) {
        // The first letter picks the call and the rest is its argument, so "s-2" gives Spc(-2).
        // The "p" falls to the default branch, which lets printed text begin with any letter.
        const QString arg = item.mid(1);
        switch (item.at(0).unicode()) {
        case 't': out.tab(arg.toInt()); break;
        case 's': out.spc(arg.toInt()); break;
        case 'z': out.zone(); break;
        case 'e': out.endLine(); break;
        default: out.print(arg); break;
        }
    }
    QCOMPARE(out.data(), bytes);
    QCOMPARE(out.column(), column);
}

void TstReportWriter::printerCodesCountAsBytes() {
    ReportWriter out;
    out.code(PrinterCode::BoldOn).print(QStringLiteral("AB")).code(PrinterCode::BoldOff).tab(8).print(QStringLiteral("C"));
    out.code(PrinterCode::CondensedOn).print(QStringLiteral("\u00e9")).code(PrinterCode::CondensedOff).line();
    out.code(PrinterCode::DoubleOn).print(QStringLiteral("W")).code(PrinterCode::DoubleOff).line();
    // Bold on takes two bytes, AB two and bold off two, so the column is 7 and Tab(8) adds a
    // single blank. Were codes left out of the count, the tab would write five.
    QCOMPARE(out.data(), QByteArray("\x1b" "EAB\x1b" "F " "C\x0f\xe9\x12\r\n\x0eW\x14\r\n"));
    QCOMPARE(out.lineCount(), 2);
    QCOMPARE(out.column(), 1);
}

// Text from the data (a party name, a product name) reaches the file without
// control characters: each becomes a blank, so a name keeps its width, adds
// no line or page and carries no printer code. Codes come only from code().
void TstReportWriter::dataControlsBecomeBlanks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("line breaks") << QStringLiteral("A\r\nB\nC\rD") << QByteArray("A  B C D");
    QTest::newRow("form feed and tab") << QStringLiteral("\fX\tY\v") << QByteArray(" X Y ");
    QTest::newRow("printer codes") << (QString(QChar(27)) + u'E' + QChar(14) + u'N' + QChar(20) + QChar(15) + QChar(18))
                                   << QByteArray(" E N   ");
    // QStringLiteral takes its length from the literal, so the embedded nul does not end the text.
    // The pieces are split because b and c would be read as hex digits of the escape before them.
    QTest::newRow("nul, bell, delete") << QStringLiteral("a\x00" "b\x07" "c\x7f") << QByteArray("a b c ");
    // U+0081 becomes a blank here although encodeWindows1252 alone would give it a byte: the
    // writer blanks controls before it encodes.
    QTest::newRow("C1 controls") << QStringLiteral("x\u0081\u0085\u009by") << QByteArray("x   y");
    QTest::newRow("code page text stays") << QStringLiteral("\u00e9\u20ac\u2014") << QByteArray("\xe9\x80\x97");
}

void TstReportWriter::dataControlsBecomeBlanks() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(withoutControls(text).size(), text.size());
    // The same text goes in through print, line, left and right, as a control character let
    // through by one of them would be enough to break a line or switch the printer.
    for (int way = 0; way < 4; ++way) {
        ReportWriter out;
        switch (way) {
        case 0: out.print(text); break;
        case 1: out.line(text); break;
        case 2: out.left(text, 20); break;
        case 3: out.right(text, 20); break;
        }
        QByteArray written = out.data();
        if (way == 1) {
            QVERIFY(written.endsWith("\r\n"));
            written.chop(2);
            QCOMPARE(out.lineCount(), 1);  // the one line end of line()
        } else {
            QCOMPARE(out.lineCount(), 0);
            QCOMPARE(out.column(), 1 + written.size());
        }
        // The field's padding cannot be told from blanks that replaced controls at the ends, so
        // both sides are trimmed. The first two ways compare those end blanks exactly.
        if (way >= 2) written = written.trimmed();
        QCOMPARE(written, way >= 2 ? bytes.trimmed() : bytes);
    }
}

void TstReportWriter::fields_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("shorter") << "AB" << 5 << "AB   " << "   AB";
    QTest::newRow("exact") << "ABCDE" << 5 << "ABCDE" << "ABCDE";
    // Right alignment cuts from the right as well: text that is too long gives "16/04" in both
    // fields, not the last five characters. Numbers have their own rule, tested in
    // numbersAreNeverCut.
    QTest::newRow("longer keeps the leftmost") << "16/04/2009" << 5 << "16/04" << "16/04";
    QTest::newRow("empty value") << "" << 3 << "   " << "   ";
    QTest::newRow("zero width") << "AB" << 0 << "" << "";
    QTest::newRow("negative width") << "AB" << -2 << "" << "";
    QTest::newRow("outside the BMP counts once") << QStringLiteral("\U0001F600A") << 3
                                                << QStringLiteral("\U0001F600A ") << QStringLiteral(" \U0001F600A");
}

void TstReportWriter::fields() {
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(fieldLeft(value, width), left);
    QCOMPARE(fieldRight(value, width), right);
    ReportWriter out;
    out.left(value, width).right(value, width);
    // The two fields together move the column by twice the width, whatever the value's length:
    // width 3 ends in column 7, a negative width stays in column 1.
    QCOMPARE(out.column(), 1 + 2 * qMax(width, 0));
}

// A number wider than its field keeps its right edge: it takes the blanks to
// its left (one stays after any text before it), else the field shows "*".
// Written both ways: through the writer's items and inside a line of text.
void TstReportWriter::numbersAreNeverCut_data() {
    QTest::addColumn<QString>("before");   // text of the line before the field
    QTest::addColumn<int>("spaces");       // Spc(n) between it and the field
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");     // the whole line, then "|"
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits: padded as before") << "TOTAL" << 1 << "5.50" << 10 << "TOTAL       5.50|" << false;
    QTest::newRow("exact width") << "TOTAL" << 1 << "1234567.89" << 10 << "TOTAL 1234567.89|" << false;
    QTest::newRow("one crore takes a layout blank")
        << "TOTAL" << 16 << "12000000.55" << 10 << "TOTAL" + QString(15, u' ') + "12000000.55|" << false;
    // The number has 13 characters for a field of 10, so it needs three of the four blanks before
    // it and leaves one after TOTAL.
    QTest::newRow("takes exactly what it needs, one blank stays")
        << "TOTAL" << 4 << "-123456789.55" << 10 << "TOTAL -123456789.55|" << false;
    QTest::newRow("the separating blank is not taken")
        << "TOTAL" << 1 << "12000000.55" << 10 << "TOTAL **********|" << true;
    QTest::newRow("no blank at all") << "|" << 0 << "12000000.55" << 10 << "|**********|" << true;
    // The text brings eight blanks and Spc(1) a ninth. The number takes one and eight remain, so
    // it makes no difference which item wrote a blank.
    QTest::newRow("a data field's padding is blank columns too")
        << "AB        " << 1 << "12000000.55" << 10 << "AB        12000000.55|" << false;
    QTest::newRow("at the start of a line every blank may go")
        << "" << 1 << "12000000.55" << 10 << "12000000.55|" << false;
}

void TstReportWriter::numbersAreNeverCut() {
    QFETCH(QString, before);
    QFETCH(int, spaces);
    QFETCH(QString, number);
    QFETCH(int, width);
    QFETCH(QString, line);
    QFETCH(bool, cut);
    const QString expected = line + QStringLiteral("\r\n");

    ReportWriter items;
    items.print(before).spc(spaces).number(number, width);
    // The field ends in the same column whether the number fits, spreads to the left or turns to
    // stars. For TOTAL, 16 blanks and width 10 that is column 32, so what follows stays aligned.
    QCOMPARE(items.column(), 1 + int(before.size()) + spaces + width);
    items.line(QStringLiteral("|"));
    QCOMPARE(QString::fromLatin1(items.data()), expected);
    QCOMPARE(items.numbersCut(), cut);

    ReportWriter text;
    // numberRight is given just the number and the width, not the text before it. Whether blanks
    // can be taken is therefore settled when the assembled line reaches the writer, and must come
    // out as in the item chain above.
    text.line(before + blanks(spaces) + numberRight(number, width) + QStringLiteral("|"));
    QCOMPARE(QString::fromLatin1(text.data()), expected);
    QCOMPARE(text.numbersCut(), cut);
}

void TstReportWriter::cutNumberIsNotedUntilTheNextFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ReportWriter out;
    out.open(dir.filePath(QStringLiteral("a.txt")));
    out.print(QStringLiteral("|")).number(QStringLiteral("12000000.55"), 10).line(QStringLiteral("|"));
    out.close();
    QVERIFY(out.numbersCut());   // the run's end message reads it after the close
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("|**********|\r\n"));
    // The next file starts afresh. A printer code is no blank column; blanks
    // that end a line or the file are written as they were.
    out.open(dir.filePath(QStringLiteral("b.txt")));
    // Checked before the new file gets a number, so it is open() that clears the note.
    QVERIFY(!out.numbersCut());
    out.code(PrinterCode::BoldOn).number(QStringLiteral("100.5"), 3).endLine();
    out.line(QStringLiteral("A  ")).spc(3);
    out.close();
    QFile second(dir.filePath(QStringLiteral("b.txt")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    // Three stars show that the two bytes of the bold code gave no room to the five characters of
    // 100.5. The last three blanks must reach the file although no line end or text follows them.
    QCOMPARE(second.readAll(), QByteArray("\x1b" "E***\r\nA  \r\n   "));
    QVERIFY(out.numbersCut());
}

void TstReportWriter::fileReplacedAndEndsEveryLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rpt.txt"));
    {
        // The old content is far longer than the 16 bytes written below, so a file that was not
        // emptied on opening would show a tail of x. The inner scope closes the old file before
        // the writer opens the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
    }
    ReportWriter out;
    out.open(path);
    QVERIFY(out.isOpen());
    QCOMPARE(out.path(), path);
    out.line(QStringLiteral("R\u00e9sum\u00e9"));
    out.print(QStringLiteral("A")).tab(4).print(QStringLiteral("B")).endLine();
    out.line();
    QCOMPARE(out.data(), QByteArray());  // a file writer keeps nothing in memory
    out.close();
    QVERIFY(!out.isOpen());
    out.close();  // harmless twice

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("R\xe9sum\xe9\r\nA  B\r\n\r\n"));
}

void TstReportWriter::openFailureIsReported() {
    QTemporaryDir dir;
    ReportWriter out;
    const QString path = dir.filePath(QStringLiteral("missing/folder/Rpt.txt"));
    try {
        out.open(path);
        QFAIL("no error");
    } catch (const ReportFileError& error) {
        QCOMPARE(error.description(), path + QStringLiteral(" could not be written: No such file or directory."));
    }
    QVERIFY(!out.isOpen());
    out.line(QStringLiteral("X"));  // back to memory
    // After a failed open the writer works in memory again, and the exact comparison shows that
    // nothing else was left in it.
    QCOMPARE(out.data(), QByteArray("X\r\n"));
}

// A full disk shows only when the buffered rest goes out at the close: the
// report must not pass for finished, and the message says what happened to
// which file. A large report meets it while it is written.
void TstReportWriter::failedFinalWriteIsReported() {
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) QSKIP("no /dev/full here");
    const QString full = QStringLiteral("The disk is full: /dev/full could not be written.");
    ReportWriter out;
    out.open(QStringLiteral("/dev/full"));
    // Stands outside the try block: so short a line stays in the buffer, and the error is expected
    // from close() instead.
    out.line(QStringLiteral("PARTY MASTER"));
    try {
        out.close();
        QFAIL("no error");
    } catch (const ReportFileError& error) {
        QCOMPARE(error.description(), full);
    }
    // The failed close must still let go of the file, since the same writer opens the device again
    // below.
    QVERIFY(!out.isOpen());

    out.open(QStringLiteral("/dev/full"));
    try {
        // 100000 lines of 81 bytes make about 8 MB, far more than a buffer holds. There is no
        // close in this block, so the error has to come out of line() itself.
        for (int i = 0; i < 100000; ++i) out.line(QString(79, u'X'));
        QFAIL("no error");
    } catch (const ReportFileError& error) {
        QCOMPARE(error.description(), full);
    }
}

QTEST_GUILESS_MAIN(TstReportWriter)
#include "tst_reportwriter.moc"
