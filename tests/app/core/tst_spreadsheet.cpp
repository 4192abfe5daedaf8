// VB's IsNumeric and the copy of a table to an .xlsx workbook: the cells are
// read back from the written file's XML.

#include "Installation.h"
#include "SpreadsheetExport.h"
#include "TestDoubles.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace quillon;

namespace {

// Judges which texts count as numbers and what a written workbook holds, by unpacking the saved
// file with the external unzip program and parsing its XML. The readers are used together: a cell
// carries only an index into the list of cell formats, so telling a bold heading from a text or
// number cell takes both. A part that cannot be unpacked yields no bytes, so its reader returns an
// empty container and the checks that expect content fail. The export tests go through the same
// readers, with recording doubles in place of the desktop and the prompts.
QByteArray unzipMember(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

struct Cell {
    QString type;   // "s" for a shared string, empty for a number
    QString style;  // the cell format's index, empty for none
    QString value;  // the number, or the shared string's text
    // Set when the cell has an f element. It lets the test show that no text reached the sheet as
    // a formula.
    bool formula = false;
};

// The cells of the first sheet by reference ("A1"), shared strings resolved.
QMap<QString, Cell> readCells(const QString& file) {
    // The position in this list is the shared string's index, which holds as long as each entry
    // has a single t element.
    QStringList strings;
    QXmlStreamReader sst(unzipMember(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t"))
            strings << sst.readElementText();

    // operator[] adds a missing entry, so a cell with no t and no s attribute is still recorded,
    // with an empty type, as a number cell should be.
    QMap<QString, Cell> cells;
    QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Kept across turns of the loop: f and v are children of c and carry no reference of their
    // own.
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
            cells[ref].style = xml.attributes().value(QLatin1String("s")).toString();
        } else if (xml.name() == QLatin1String("f")) {
            cells[ref].formula = true;
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // With type "s" a v of 3 means the fourth shared string. An index outside the list
            // gives an empty text, not a failed assertion.
            cells[ref].value = cells[ref].type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

// For each cell format (by index): whether its font is bold, and its number format id.
QList<QPair<bool, int>> readCellFormats(const QString& file) {
    QList<bool> boldFonts;
    QList<QPair<bool, int>> formats;
    QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/styles.xml")));
    // Elements are counted only inside these two sections. The styles part may hold xf and font
    // elements elsewhere, under cellStyleXfs for instance, and counting those would shift every
    // index after them.
    bool inFonts = false, inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const auto name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("fonts")) inFonts = false;
            if (name == QLatin1String("cellXfs")) inCellXfs = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (name == QLatin1String("fonts")) inFonts = true;
        else if (name == QLatin1String("cellXfs")) inCellXfs = true;
        else if (inFonts && name == QLatin1String("font")) boldFonts << false;
        else if (inFonts && name == QLatin1String("b")) boldFonts.last() = true;
        else if (inCellXfs && name == QLatin1String("xf")) {
            const int font = xml.attributes().value(QLatin1String("fontId")).toInt();
            // Formats are appended in document order, so the position equals a cell's s attribute.
            // A missing fontId reads as 0, and a font outside the list counts as not bold.
            formats.append({boldFonts.value(font), xml.attributes().value(QLatin1String("numFmtId")).toInt()});
        }
    }
    return formats;
}

// Column widths by column number (from 1).
QMap<int, double> readWidths(const QString& file) {
    // Only min is used as the key, so a col element that spans several columns gives one entry.
    // The test's count of three therefore needs one element per column.
    QMap<int, double> widths;
    QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("col"))
            widths[xml.attributes().value(QLatin1String("min")).toInt()] =
                xml.attributes().value(QLatin1String("width")).toDouble();
    return widths;
}

} // namespace

class TestSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    void isNumeric_data();
    void isNumeric();
    void numberCells_data();
    void numberCells();
    void writesCells();
    void exportsAndOpens();
    void exportFailsQuietly();
};

// Each row gives the text, whether it is numeric and its value. For refused texts the value column
// is not compared, so its 0.0 is only a filler.
void TestSpreadsheet::isNumeric_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "42" << true << 42.0;
    QTest::newRow("blanks around") << "  42 " << true << 42.0;
    QTest::newRow("negative") << "-5" << true << -5.0;
    QTest::newRow("sign then blank") << "- 5" << true << -5.0;
    QTest::newRow("plus") << "+7.25" << true << 7.25;
    // One sign is allowed, before or after the digits: "5-" is -5, while "-5-" below is refused.
    // Parentheses count as that sign too, so "(12.50)" is -12.5 and "(-5)" is refused.
    QTest::newRow("trailing minus") << "5-" << true << -5.0;
    QTest::newRow("parentheses") << "(12.50)" << true << -12.5;
    QTest::newRow("grouped") << "1,234,567.89" << true << 1234567.89;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1.5E3" << true << 1500.0;
    QTest::newRow("D exponent") << "2d-2" << true << 0.02;
    // Prefixed digits are read in their own base: &H1F is 16 + 15 = 31 and &o17 is 8 + 7 = 15.
    QTest::newRow("hex") << "&H1F" << true << 31.0;
    QTest::newRow("octal") << "&o17" << true << 15.0;
    QTest::newRow("leading zeros") << "00123" << true << 123.0;
    // Too small for a double is accepted as zero, while too large, as in 1e400 below, is refused.
    QTest::newRow("tiny") << "1e-400" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("two signs") << "-5-" << false << 0.0;
    QTest::newRow("sign in parentheses") << "(-5)" << false << 0.0;
    QTest::newRow("leading comma") << ",5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("letters after") << "12abc" << false << 0.0;
    QTest::newRow("letters") << "-A" << false << 0.0;
    QTest::newRow("formula") << "=1+2" << false << 0.0;
    QTest::newRow("date") << "01/04/2008" << false << 0.0;
    QTest::newRow("bad hex digit") << "&H1G" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
}

// The yes-or-no answer and the parsed value must agree, so both are checked on the same text.
// Doubles are compared with a small relative tolerance.
void TestSpreadsheet::isNumeric() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, value);
    QCOMPARE(vb::IsNumeric(text), numeric);
    const auto v = vb::numericValue(text);
    QCOMPARE(v.has_value(), numeric);
    if (v) QCOMPARE(*v, value);
}

// The rule for cells is narrower than IsNumeric: &H1F is numeric there but stays text here. A
// leading sign does not decide either, as -5 and -A show; the whole text must be a number.
void TestSpreadsheet::numberCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("-5") << "-5" << true;
    QTest::newRow("+5") << "+5" << true;
    QTest::newRow("grouped") << "1,234.50" << true;
    QTest::newRow("-A") << "-A" << false;
    QTest::newRow("=cmd") << "=cmd|' /C calc'!A0" << false;
    QTest::newRow("+cmd") << "+cmd" << false;
    QTest::newRow("@SUM") << "@SUM(A1)" << false;
    QTest::newRow("-2+3") << "-2+3" << false;
    QTest::newRow("tab formula") << "\t=1+2" << false;
    // The spreadsheet would keep these as text; so do we.
    QTest::newRow("hex") << "&H1F" << false;
    QTest::newRow("D exponent") << "12D3" << false;
}

void TestSpreadsheet::numberCells() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(spreadsheetNumber(text).has_value(), number);
}

// Writes four rows under a heading row and reads them back. The first row of data is therefore
// sheet row 2, and the empty Amount of the last row would be B5.
void TestSpreadsheet::writesCells() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xlsx"));
    const QStringList headers = {"Code", "Amount", "Note"};
    const QList<QStringList> rows = {{"ACC", "-5", "=cmd|' /C calc'!A0"},
                                     {"RELIND", "1,234.50", "-A"},
                                     {"INFY", "+7", "@SUM(A1)"},
                                     {"\t=1+2", "", "-2+3"}};
    // An empty result means the file was written; otherwise the comparison prints the returned
    // text.
    QCOMPARE(writeSpreadsheet(file, headers, rows), QString());

    const QMap<QString, Cell> cells = readCells(file);
    const QList<QPair<bool, int>> formats = readCellFormats(file);
    for (const Cell& c : cells) QVERIFY(!c.formula);

    // Headings: strings in a bold format.
    for (const QString& ref : QStringList{"A1", "B1", "C1"}) {
        // The map is const, so looking up a missing cell gives a default Cell instead of adding
        // one, and its empty type fails here.
        QCOMPARE(cells[ref].type, QStringLiteral("s"));
        QVERIFY2(formats.value(cells[ref].style.toInt()).first, qPrintable(ref));
    }
    QCOMPARE(cells["B1"].value, QStringLiteral("Amount"));

    // Numbers are number cells, in no bold format.
    QCOMPARE(cells["B2"].type, QString());
    // The value has to be checked as well as the type, since a cell that is not there at all also
    // shows an empty type.
    QCOMPARE(cells["B2"].value, QStringLiteral("-5"));
    // The number is stored, not its spelling: "1,234.50" loses its comma and last zero, and "+7"
    // below loses its sign.
    QCOMPARE(cells["B3"].value, QStringLiteral("1234.5"));
    QCOMPARE(cells["B4"].value, QStringLiteral("7"));
    QVERIFY(!cells.contains("B5"));  // an empty text leaves the cell empty
    QVERIFY(!formats.value(cells["B2"].style.toInt()).first);

    // Texts, formula-looking ones included, are strings in the text format (49 "@").
    const QList<QPair<QString, QString>> texts = {{"A2", "ACC"},
                                                  {"C2", "=cmd|' /C calc'!A0"},
                                                  {"C3", "-A"},
                                                  {"C4", "@SUM(A1)"},
                                                  {"C5", "-2+3"},
                                                  {"D5", ""},
                                                  {"A5", "\t=1+2"}};
    // The reference D5 lies outside the three columns and has an empty text, so for it the check
    // is that no cell exists.
    for (const auto& [ref, text] : texts) {
        if (text.isEmpty()) {
            QVERIFY2(!cells.contains(ref), qPrintable(ref));
            continue;
        }
        QCOMPARE(cells[ref].type, QStringLiteral("s"));
        QCOMPARE(cells[ref].value, text);
        QCOMPARE(formats.value(cells[ref].style.toInt()).second, 49);
    }

    // Widths follow the widest text: the note column is the widest, and the
    // code column is wider than its heading alone.
    const QMap<int, double> widths = readWidths(file);
    QCOMPARE(widths.size(), 3);
    // The longest texts of the columns have 6, 8 and 18 characters, so the widths must rise from
    // the first column to the third.
    QVERIFY(widths[3] > widths[2]);
    QVERIFY(widths[2] > widths[1]);
    QVERIFY(widths[1] > 6.0);
}

// Three exports into one folder, each of which must take the next free book number. The temporary
// home starts without books, so the count begins at 1.
void TestSpreadsheet::exportsAndOpens() {
    QTemporaryDir home;
    RecordingCommands commands;
    ScriptedPrompter prompter;
    const QString first = exportToSpreadsheet(home.path(), commands, prompter, {"Code"}, {{"A"}, {"10"}});
    QCOMPARE(first, exportFolder(home.path()) + QStringLiteral("/Book1.xlsx"));
    QCOMPARE(commands.opened, QStringList{first});
    const QMap<QString, Cell> cells = readCells(first);
    QCOMPARE(cells["A1"].value, QStringLiteral("Code"));
    QCOMPARE(cells["A3"].value, QStringLiteral("10"));
    QCOMPARE(cells["A3"].type, QString());

    // The next export does not overwrite the first (which may still be open).
    const QString second = exportToSpreadsheet(home.path(), commands, prompter, {"Code"}, {});
    // A table without rows still gives a workbook, holding just its heading.
    QCOMPARE(second, exportFolder(home.path()) + QStringLiteral("/Book2.xlsx"));
    QCOMPARE(commands.opened, QStringList({first, second}));

    // No program of the desktop opens it: the user is told where it is.
    commands.startResult = false;
    const QString third = exportFolder(home.path()) + QStringLiteral("/Book3.xlsx");
    prompter.expectMessage(QStringLiteral("No program on this desktop opens spreadsheet files. The spreadsheet was "
                                          "written to ") +
                               QDir::toNativeSeparators(third) + u'.',
                           Icon::Information);
    // The path is returned even though nothing could open the file: the result tells that the
    // workbook was written, not that it was shown.
    QCOMPARE(exportToSpreadsheet(home.path(), commands, prompter, {"Code"}, {{"A"}}), third);
    QVERIFY(QFileInfo(third).size() > 0);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

// An ordinary file takes the place of the export folder, so the folder cannot be made. The export
// then returns an empty path and opens nothing; no message is scripted here.
void TestSpreadsheet::exportFailsQuietly() {
    QTemporaryDir home;
    QFile blocker(exportFolder(home.path()));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingCommands commands;
    ScriptedPrompter prompter;
    QCOMPARE(exportToSpreadsheet(home.path(), commands, prompter, {"Code"}, {{"A"}}), QString());
    QVERIFY(commands.opened.isEmpty());
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

// Runs the slots without a window system. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
