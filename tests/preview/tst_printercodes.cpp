// Printer codes rendered as formats, and the code page of report files.

#include "ReportWriter.h"
#include "PrinterCodes.h"

#include <QtTest>

using namespace quillon::preview;

namespace {

// "ab{cd:7 #ff0000}ef": plain runs as their text, formatted runs in braces
// with b for bold, the point size and the colour.
QString describe(const RenderedText& rendered) {
    // Slicing the rendered text by each run's start and length puts wrong positions as well as
    // wrong styles into the compared string.
    QString out;
    for (const StyledRun& run : rendered.runs) {
        const QString text = rendered.text.mid(run.start, run.length);
        // A run counts as plain only if it equals a default-constructed CharStyle, so a difference
        // in one compared field is enough to put it in braces.
        if (run.style == CharStyle{}) {
            out += text;
            continue;
        }
        // QColor::name() gives "#000000" for an invalid colour too. Printing "none" keeps a
        // missing colour from passing for the black that bold runs expect.
        out += u'{' + text + u':' + (run.style.bold ? QStringLiteral("b") : QString()) +
               QString::number(run.style.pointSize) + u' ' +
               (run.style.colour.isValid() ? run.style.colour.name() : QStringLiteral("none")) + u'}';
    }
    return out;
}

// Latin-1 maps each byte to the character of the same value, so control codes such as 0x0f and
// 0x1b reach the renderer unchanged.
QString codes(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a test once per row of the slot
// with the same name plus _data. The class is defined in a .cpp file, so its moc output has to be
// included at the end.
class TestPrinterCodes : public QObject {
    Q_OBJECT
private slots:
    void decodesWindows1252_data();
    void decodesWindows1252();
    void rendersRuns_data();
    void rendersRuns();
    void runsCoverTheText();
    void coloursFromSettings_data();
    void coloursFromSettings();
    void setColoursReachTheRuns();
};

void TestPrinterCodes::decodesWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The literals are split because a hex escape takes in all hex digits that follow: "\x0eb"
    // would be one escape, not 0x0e and the letter b.
    QTest::newRow("ascii and codes") << QByteArray("A\x0e" "b\x14\x1b" "E") << QStringLiteral("A\x0e" "b\x14\x1b" "E");
    QTest::newRow("euro, quotes, dashes") << QByteArray("\x80\x91\x92\x93\x94\x96\x97")
                                          << QStringLiteral(u"\u20ac\u2018\u2019\u201c\u201d\u2013\u2014");
    QTest::newRow("other 0x8n and 0x9n") << QByteArray("\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e")
                                         << QStringLiteral(u"\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160"
                                                           u"\u2039\u0152\u017d");
    QTest::newRow("0x95, 0x98..0x9f") << QByteArray("\x95\x98\x99\x9a\x9b\x9c\x9e\x9f")
                                      << QStringLiteral(u"\u2022\u02dc\u2122\u0161\u203a\u0153\u017e\u0178");
    // Bytes without a character in Windows-1252 become the code point of the same value, 0x81 to
    // U+0081, instead of a replacement character.
    QTest::newRow("undefined bytes") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                     << QStringLiteral(u"\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("latin-1 half") << QByteArray("\xa0\xa3\xe9\xff") << QStringLiteral(u"\u00a0\u00a3\u00e9\u00ff");
    // The explicit length 3 is needed because QByteArray would otherwise stop at the NUL and hold
    // only "a".
    QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a") + QChar(0) + u'b');
}

void TestPrinterCodes::decodesWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(quillon::decodeWindows1252(bytes), text);
}

void TestPrinterCodes::rendersRuns_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // 0x0f starts condensed and 0x12 ends it. The codes vanish from the text and leave a 7 point
    // red run.
    QTest::newRow("condensed") << codes("ab\x0f" "cd\x12" "ef") << QStringLiteral("ab{cd:7 #ff0000}ef");
    // Of the four blanks before ESC E two are dropped and two stay. The next three rows show that
    // nothing is dropped unless both characters before the code are blanks.
    QTest::newRow("bold takes two blanks before it")
        << codes("    \x1b" "ETITLE\x1b" "F") << QStringLiteral("  {TITLE:b10 #000000}");
    QTest::newRow("bold after another character") << codes("x\x1b" "Ey\x1b" "F") << QStringLiteral("x{y:b10 #000000}");
    QTest::newRow("bold after one blank") << codes(" \x1b" "Ey\x1b" "F") << QStringLiteral(" {y:b10 #000000}");
    QTest::newRow("bold after a letter and a blank")
        << codes("a \x1b" "Ey\x1b" "F") << QStringLiteral("a {y:b10 #000000}");
    // Only the start code removes blanks; those before ESC F stay inside the bold run.
    QTest::newRow("blanks before the end code stay")
        << codes("\x1b" "Ex  \x1b" "F") << QStringLiteral("{x  :b10 #000000}");
    // The two blanks before 0x0e stay, so the removal belongs to bold and not to double width.
    QTest::newRow("double width") << codes("  \x0eOWNER\x14") << QStringLiteral("  {OWNER:10 #0000ff}");
    QTest::newRow("start code first on the page") << codes("\x0f" "AB\x12 rest") << QStringLiteral("{AB:7 #ff0000} rest");
    QTest::newRow("two runs on a line") << codes("\x0f" "ab\x12 mid \x0f" "cd\x12")
                                        << QStringLiteral("{ab:7 #ff0000} mid {cd:7 #ff0000}");
    // Double width overrides condensed with 10 points and blue, and its end code brings back the 7
    // point red style for "ef".
    QTest::newRow("double width inside condensed")
        << codes("\x0f" "ab\x0e" "CD\x14" "ef\x12") << QStringLiteral("{ab:7 #ff0000}{CD:10 #0000ff}{ef:7 #ff0000}");
    // Bold keeps the condensed size of 7 but takes its own black; after ESC F the red returns.
    QTest::newRow("bold inside condensed")
        << codes("\x0f" "a\x1b" "EB\x1b" "Fc\x12") << QStringLiteral("{a:7 #ff0000}{B:b7 #000000}{c:7 #ff0000}");
    // With both active, the colour is that of double width while the bold flag stays set.
    QTest::newRow("double width keeps bold") << codes("\x1b" "E\x0e" "AB\x14\x1b" "F") << QStringLiteral("{AB:b10 #0000ff}");
    QTest::newRow("no codes") << QStringLiteral("plain text, 80 columns") << QStringLiteral("plain text, 80 columns");
    QTest::newRow("end code without a start") << codes("ab\x12" "cd\x14") << QStringLiteral("abcd");
    // Start codes do not nest: one 0x12 ends condensed after two 0x0f, and the two equally styled
    // halves form one run.
    QTest::newRow("second start inside a run")
        << codes("\x0f" "ab\x0f" "cd\x12" "ef") << QStringLiteral("{abcd:7 #ff0000}ef");
    QTest::newRow("start without an end runs to the end of the page")
        << codes("ab\x0f" "cd\nef") << QStringLiteral("ab{cd\nef:7 #ff0000}");
    QTest::newRow("runs on several lines")
        << codes("  \x0eMORVALE\x14\n\x0f" "ADDR\x12\n    \x1b" "ETITLE\x1b" "F")
        << QStringLiteral("  {MORVALE:10 #0000ff}\n{ADDR:7 #ff0000}\n  {TITLE:b10 #000000}");
    QTest::newRow("empty") << QString() << QString();
}

// No colours are passed, so the rows expect the built-in ones: black for bold, red for condensed,
// blue for double width.
void TestPrinterCodes::rendersRuns() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(describe(renderPrinterCodes(input)), expected);
}

// The runs partition the text, and neighbours differ, whatever the codes.
void TestPrinterCodes::runsCoverTheText() {
    // The codes overlap, three end codes follow each other with no text between, and the last 0x0f
    // has no text after it. None of these may leave an empty run.
    const RenderedText r = renderPrinterCodes(codes("a\x0f" "b\x1b" "Ec\x0e" "d\x14\x1b" "F\x12" "e\x0f"));
    qsizetype at = 0;
    for (qsizetype i = 0; i < r.runs.size(); ++i) {
        // Each run must start where the lengths so far add up to, which rules out gaps and
        // overlaps.
        QCOMPARE(r.runs[i].start, at);
        QVERIFY(r.runs[i].length > 0);
        if (i > 0) QVERIFY(!(r.runs[i].style == r.runs[i - 1].style));
        at += r.runs[i].length;
    }
    // The sum must also reach the end of the text, or trailing characters would belong to no run.
    QCOMPARE(at, r.text.size());
    QCOMPARE(r.text, QStringLiteral("abcde"));
}

void TestPrinterCodes::coloursFromSettings_data() {
    QTest::addColumn<QString>("setting");
    // The fallback uses the same byte order as the setting, so 255 is red and 16711680 is blue.
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<QString>("colour");
    QTest::newRow("blank is the default") << QStringLiteral("  ") << qint64(255) << QStringLiteral("#ff0000");
    QTest::newRow("red") << QStringLiteral("255") << qint64(0) << QStringLiteral("#ff0000");
    QTest::newRow("green") << QStringLiteral(" 65280 ") << qint64(0) << QStringLiteral("#00ff00");
    QTest::newRow("blue is the high byte") << QStringLiteral("16711680") << qint64(0) << QStringLiteral("#0000ff");
    // 1193046 is 0x123456: blue 0x12, green 0x34 and red 0x56, which name() writes in the order
    // red, green, blue as #563412.
    QTest::newRow("mixed 0x00BBGGRR") << QStringLiteral("1193046") << qint64(0) << QStringLiteral("#563412");
    QTest::newRow("not a number") << QStringLiteral("abc") << qint64(16711680) << QStringLiteral("#0000ff");
}

void TestPrinterCodes::coloursFromSettings() {
    QFETCH(QString, setting);
    QFETCH(qint64, fallback);
    QFETCH(QString, colour);
    QCOMPARE(colourFromSetting(setting, fallback).name(), colour);
}

// Each colour set here differs from the built-in one for its style and from the other two, so an
// ignored or swapped colour fails the comparison.
void TestPrinterCodes::setColoursReachTheRuns() {
    CodeColours colours;
    colours.bold = colourFromNumber(255);
    colours.condensed = colourFromNumber(65280);
    colours.doubleWidth = colourFromNumber(0);
    QCOMPARE(describe(renderPrinterCodes(codes("\x1b" "Ea\x1b" "F\x0f" "b\x12\x0e" "c\x14"), colours)),
             QStringLiteral("{a:b10 #ff0000}{b:7 #00ff00}{c:10 #000000}"));
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPrinterCodes)
#include "tst_printercodes.moc"
