// The spreadsheet model and its writer: values as a typed cell takes them,
// formatting by cell, column and sheet in the order given, merges, fitted
// widths, hidden columns, and the same read back from the written workbook.

#include "SheetXml.h"
#include "TestDoubles.h"
#include "ReportWriter.h"
#include "Sheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::sheets;

// Checks the sheet model in memory first and then what it becomes on disk. References are parsed
// into row and column bounds, values are put into cells, and formats, borders, merges and widths
// are laid over them and read back through the model. The last two tests write a workbook, which
// sheetxml reads again, and deliver one into a folder with a recorder standing in for the opening
// of the file. Each test makes its own sheet, so none depends on another having run.
class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void references_data();
    void references();
    void putTakesNumbersUnlessTextFormat();
    void formattingOrder();
    void borderAroundAndMerge();
    void displayAndWidths();
    void writtenWorkbook();
    void deliverWritesWholeAndOpens();
};

void TestSheet::references_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("r2");
    QTest::addColumn<int>("c2");
    // The expected numbers give the row before the column, the reverse of the reference: C5 is row
    // 5, column 3.
    QTest::newRow("cell") << "C5" << true << 5 << 3 << 5 << 3;
    QTest::newRow("block") << "A1:M999" << true << 1 << 1 << 999 << 13;
    // The bounds come back in ascending order whichever corner is named first: J is 10 and B is 2,
    // so rows 2 to 4 and columns 2 to 10.
    QTest::newRow("corners reversed") << "J4:B2" << true << 2 << 2 << 4 << 10;
    // A reference without rows covers the full height, from row 1 to kMaxRow.
    QTest::newRow("columns") << "B:D" << true << 1 << 2 << kMaxRow << 4;
    // Letters count in base 26 from A = 1, so AA is 1 x 26 + 1 = 27.
    QTest::newRow("two letters") << "AA10" << true << 10 << 27 << 10 << 27;
    // Rows count from 1. The zeros in the refused rows are placeholders, since references()
    // returns before it fetches them.
    QTest::newRow("row 0") << "A0" << false << 0 << 0 << 0 << 0;
    QTest::newRow("mixed") << "A1:B" << false << 0 << 0 << 0 << 0;
    QTest::newRow("not one") << "1A" << false << 0 << 0 << 0 << 0;
}

void TestSheet::references() {
    QFETCH(QString, reference);
    QFETCH(bool, valid);
    const auto r = parseRange(reference);
    QCOMPARE(r.has_value(), valid);
    // A refused reference has no range, so r must not be dereferenced past this point.
    if (!valid) return;
    QFETCH(int, r1);
    QFETCH(int, c1);
    QFETCH(int, r2);
    QFETCH(int, c2);
    QCOMPARE(r->firstRow, r1);
    QCOMPARE(r->firstColumn, c1);
    QCOMPARE(r->lastRow, r2);
    QCOMPARE(r->lastColumn, c2);
    QCOMPARE(columnName(27), QStringLiteral("AA"));
    // Goes from letters to number and back: XFD is 24 x 676 + 6 x 26 + 4 = 16384, the last column
    // of an xlsx sheet.
    QCOMPARE(columnName(columnNumber(QStringLiteral("XFD"))), QStringLiteral("XFD"));
}

void TestSheet::putTakesNumbersUnlessTextFormat() {
    Sheet s;
    // The grouping comma is dropped and the text becomes the number 1234.5.
    s.put(1, 1, QStringLiteral("1,234.50"));
    s.put(1, 2, QStringLiteral("=cmd|' /c calc'!A0"));
    // A leading minus sign is not enough to make a number.
    s.put(1, 3, QStringLiteral("-A"));
    // The text format is on column D before the value arrives. The same "0012" therefore keeps its
    // zeros in column 4 and becomes 12 in column 5.
    s.setNumberFormat(range(QStringLiteral("D:D")), kText);
    s.put(1, 4, QStringLiteral("0012"));
    s.put(1, 5, QStringLiteral("0012"));
    QCOMPARE(s.value(1, 1).kind, CellValue::Kind::Number);
    QCOMPARE(s.number(1, 1), 1234.5);
    // Never a formula: a text that starts with "=" stays a text.
    QCOMPARE(s.value(1, 2).kind, CellValue::Kind::Text);
    QCOMPARE(s.value(1, 3).kind, CellValue::Kind::Text);
    QCOMPARE(s.text(1, 4), QStringLiteral("0012"));
    QCOMPARE(s.number(1, 5), 12.0);
    // The caller hands over the result along with the formula, and number() gives that result
    // back.
    s.setFormula(2, 1, QStringLiteral("=SUM(A1:A1)"), 1234.5);
    QCOMPARE(s.number(2, 1), 1234.5);
    // Putting an empty string clears the cell, here one that held a number.
    s.put(1, 1, QString());
    QCOMPARE(s.value(1, 1).kind, CellValue::Kind::Empty);
}

void TestSheet::formattingOrder() {
    Sheet s;
    // This cell exists before any format is set, so it shows whether later column and sheet
    // formats reach existing cells.
    s.setText(1, 2, QStringLiteral("before"));
    // The whole sheet, then columns: existing cells change with them.
    s.formatSheet([](CellStyle& st) { st.fontName = QStringLiteral("Verdana"); });
    s.setNumberFormat(range(QStringLiteral("B:D")), kComma);
    // Column C was also in B:D above; the later call decides, as the new cell C5 shows below.
    s.setNumberFormat(range(QStringLiteral("C:C")), kWhole);
    QCOMPARE(s.style(1, 2).fontName, QStringLiteral("Verdana"));
    QCOMPARE(s.style(1, 2).numberFormat, kComma);
    // A new cell starts from its column; an untouched column from the sheet.
    s.setNumber(5, 3, 1.5);
    QCOMPARE(s.style(5, 3).numberFormat, kWhole);
    QCOMPARE(s.style(5, 3).fontName, QStringLiteral("Verdana"));
    QCOMPARE(s.style(9, 9).fontName, QStringLiteral("Verdana"));
    // Column 9 has no format of its own, so the cell takes the sheet's font and the general number
    // format.
    QCOMPARE(s.style(9, 9).numberFormat, kGeneral);
    // A cell's own format wins over what its column had; a later column
    // format wins over the cell's.
    s.setBold(range(QStringLiteral("A5:Z5")));
    // Z is column 26, the end of the formatted row; the same column one row down must stay plain.
    QVERIFY(s.style(5, 26).bold);
    QVERIFY(!s.style(6, 26).bold);
    s.setNumberFormat(range(QStringLiteral("C5")), kTwoPlaces);
    QCOMPARE(s.style(5, 3).numberFormat, kTwoPlaces);
    // A block that covers C5 replaces the format set on C5 alone just before: the order of the
    // calls counts, not how narrow the range is.
    s.setNumberFormat(range(QStringLiteral("C1:C999")), kWhole);
    QCOMPARE(s.style(5, 3).numberFormat, kWhole);
    // 16711680 is 255 x 65536. The high byte of a colour value is blue and the low byte red, the
    // reverse of Rgb.
    QCOMPARE(fromColorValue(16711680), Rgb(0x0000FF));  // the spreadsheet's blue
    QCOMPARE(fromColorValue(255), Rgb(0xFF0000));       // red
    QCOMPARE(paletteColor(53), Rgb(0x993300));
}

void TestSheet::borderAroundAndMerge() {
    Sheet s;
    // The block is rows 2 to 4 and columns 1 to 3. Corners get two lines, and inner edges such as
    // the left side of B2 get none.
    s.borderAround(range(QStringLiteral("A2:C4")));
    QCOMPARE(s.style(2, 1).top, Line::Thin);
    QCOMPARE(s.style(2, 1).left, Line::Thin);
    QCOMPARE(s.style(2, 2).left, Line::None);
    QCOMPARE(s.style(3, 2).top, Line::None);
    QCOMPARE(s.style(4, 3).bottom, Line::Thin);
    QCOMPARE(s.style(4, 3).right, Line::Thin);
    s.merge(range(QStringLiteral("A1:H1")));
    s.merge(range(QStringLiteral("B1:C1")));  // overlaps: replaces the first
    s.merge(range(QStringLiteral("E5")));     // one cell: no block
    QCOMPARE(s.merges().size(), 1);
    QVERIFY(s.mergeAt(1, 3).has_value());
    // A1 belonged to the replaced block alone, so that block is gone as a whole and not cut down
    // to the cells outside B1:C1.
    QVERIFY(!s.mergeAt(1, 1).has_value());
}

void TestSheet::displayAndWidths() {
    Sheet s;
    s.setNumberFormat(range(QStringLiteral("B:B")), kComma);
    // Exactly half a hundredth, rounded away from zero to .13; 2.5 likewise shows as 3 below.
    s.setNumber(1, 2, -1234567.125);
    s.setNumber(2, 2, 0.004);
    s.setNumber(1, 3, 2.5);
    s.setNumberFormat(range(QStringLiteral("C1")), kWhole);
    s.setNumber(1, 4, 1.0 / 3.0);
    QCOMPARE(s.displayText(1, 2), QStringLiteral("-1,234,567.13"));
    QCOMPARE(s.displayText(2, 2), QStringLiteral("0.00"));
    QCOMPARE(s.displayText(1, 3), QStringLiteral("3"));
    // The general format cuts a third to 11 decimals.
    QCOMPARE(s.displayText(1, 4), QStringLiteral("0.33333333333"));

    // Merged cells are left out of the fit; bold and larger fonts are wider.
    s.setText(5, 1, QStringLiteral("A LONG TITLE OVER THE SHEET"));
    s.merge(range(QStringLiteral("A5:D5")));
    s.setText(3, 1, QStringLiteral("CODE"));
    s.setBold(range(QStringLiteral("A3")));
    s.setText(4, 1, QStringLiteral("AB"));
    s.autoFit(range(QStringLiteral("A1:M999")));
    // "CODE" has 4 characters, widened by 1.1 for bold, plus 1 of margin: 5.4. "AB" needs only 3,
    // and the merged title of 27 characters does not count.
    QCOMPARE(*s.columnWidth(1), 4 * 1.1 + 1);
    // The fit measures the displayed text: "-1,234,567.13" has 13 characters.
    QCOMPARE(*s.columnWidth(2), 13.0 + 1);
    // Column 5 is inside the fitted range but has nothing to measure, so it gets no width.
    QVERIFY(!s.columnWidth(5).has_value());
    CellStyle big;
    big.fontSize = 22;
    // The longest line counts, not the whole text: 3 characters x 22/11 + 1 = 7.
    QCOMPARE(textWidth(QStringLiteral("abc\nab"), big), 7.0);
}

void TestSheet::writtenWorkbook() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    Sheet s;
    s.setText(1, 1, QStringLiteral("TITLE"));
    s.setBold(range(QStringLiteral("A1")));
    s.merge(range(QStringLiteral("A1:H1")));
    s.setNumberFormat(range(QStringLiteral("B:B")), kWhole);
    s.setNumber(3, 2, 12.6);
    s.setNumber(4, 2, 0.4);
    // The result 13.0 is 12.6 + 0.4, and it is stored beside the formula.
    s.setFormula(6, 2, QStringLiteral("=SUM(B3:B5)"), 13.0);
    s.setText(3, 1, QStringLiteral("=2+2"));
    s.hideColumns(3, 3);
    s.setColumnWidth(1, 20);
    s.fitToPages(1, 1);
    // An empty string means the sheet was written.
    QCOMPARE(writeSheet(s, path), QString());

    const sheetxml::Workbook book = sheetxml::read(path);
    QCOMPARE(book.at(QStringLiteral("A1")), QStringLiteral("TITLE"));
    QVERIFY(book.boldAt(QStringLiteral("A1")));
    QCOMPARE(book.merges, QStringList{QStringLiteral("A1:H1")});
    // The file holds the full value; the whole-number format changes the display and not what is
    // stored.
    QCOMPARE(book.at(QStringLiteral("B3")), QStringLiteral("12.6"));
    QCOMPARE(book.formatOf(QStringLiteral("B3")), QStringLiteral("0"));
    // The leading "=" belongs to the model and is not written into the formula element.
    QCOMPARE(book.cells.value(QStringLiteral("B6")).formula, QStringLiteral("SUM(B3:B5)"));
    QCOMPARE(book.at(QStringLiteral("B6")), QStringLiteral("13"));
    // Type "s" is a shared string, so a spreadsheet shows this text and does not calculate it.
    QCOMPARE(book.cells.value(QStringLiteral("A3")).type, QStringLiteral("s"));
    QCOMPARE(book.at(QStringLiteral("A3")), QStringLiteral("=2+2"));
    QVERIFY(book.columns.value(3).hidden);
    // The file keeps the width with the writer's pixel padding.
    QVERIFY(qAbs(book.columns.value(1).width - 20.0) < 1.0);
    // The format is stored on the column as well as on its cells, so it also covers cells that
    // hold nothing yet.
    QCOMPARE(book.numberFormats.value(book.columns.value(2).style), QStringLiteral("0"));
    QVERIFY(book.fitToPage);
    // Nothing is left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xlsx")});
}

void TestSheet::deliverWritesWholeAndOpens() {
    QTemporaryDir dir;
    // The folder does not exist yet; the delivery has to create it for the file to be found below.
    const QString folder = dir.filePath(QStringLiteral("Report"));
    RecordingCommands commands;
    Sheet s;
    s.setText(1, 1, QStringLiteral("x"));
    const QString path = deliverSheet(s, folder, sheetFileName(QStringLiteral("Turnover"), QStringLiteral("ann")),
                                      &commands);
    QCOMPARE(path, QDir(folder).filePath(QStringLiteral("Turnover-ann.xlsx")));
    QVERIFY(QFile::exists(path));
    QCOMPARE(commands.opened, QStringList{path});

    // A file that cannot be written leaves the old one as it was and says so.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    // A plain file now holds the name that the next path needs as a folder, so "plain/sub" cannot
    // be created.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(ReportFileError,
                             deliverSheet(s, dir.filePath(QStringLiteral("plain/sub")), QStringLiteral("a.xlsx"),
                                          &commands));
    // Still the one from the first delivery: the failed one opened nothing.
    QCOMPARE(commands.opened.size(), 1);
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
