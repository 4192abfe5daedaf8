// The column filter's rules: the pattern a filter text gives, which values a
// rule keeps, the distinct values of a column, the entry typing selects and
// where the popup goes near the screen's edges.

#include "ColumnFilter.h"

#include <QtTest>

using namespace quillon;

// Checks the column filter's free functions with tables of inputs and expected results. Qt Test
// runs a slot such as keptRows once per row that keptRows_data adds, and QFETCH reads the row's
// columns back by name and type, so both must agree with the addColumn calls. Those columns travel
// as QVariant, which is why FilterMatch is declared as a metatype before a table uses it. Only
// keptRows goes through keptValues, which joins parsing a text to applying its rule.
Q_DECLARE_METATYPE(quillon::FilterMatch)

namespace {

// The values of a column that a filter text leaves, in order.
QStringList keptValues(const QString& text, const QStringList& values) {
    // The text is parsed once and the same rule is asked about each value, so a kept value appears
    // as often as it occurs, in its original spelling.
    const ColumnFilterRule rule = columnFilterRule(text);
    QStringList kept;
    for (const QString& v : values)
        if (rule.keeps(v)) kept << v;
    return kept;
}

} // namespace

class TestColumnFilter : public QObject {
    Q_OBJECT
private slots:
    void ruleOfText_data();
    void ruleOfText();
    void keptRows_data();
    void keptRows();
    void distinctValues_data();
    void distinctValues();
    void firstEntry_data();
    void firstEntry();
    void popupPlacement_data();
    void popupPlacement();
    void twips();
};

// The expected pattern is the text without its outer stars, trimmed and in upper case: "* bc *"
// loses the stars, then the blanks, and gives "BC". Where the match is None the pattern is empty.
void TestColumnFilter::ruleOfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<FilterMatch>("match");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("plain") << "ab" << FilterMatch::Equals << "AB";
    QTest::newRow("plain, blanks around") << "  ab " << FilterMatch::Equals << "AB";
    QTest::newRow("plain, blank inside") << "a b" << FilterMatch::Equals << "A B";
    QTest::newRow("stars both ends") << "*BC*" << FilterMatch::Contains << "BC";
    QTest::newRow("stars both ends, blanks inside") << "* bc *" << FilterMatch::Contains << "BC";
    QTest::newRow("star first") << "*cd" << FilterMatch::EndsWith << "CD";
    QTest::newRow("star last") << "ab*" << FilterMatch::BeginsWith << "AB";
    // Only one star at each end chooses the match and is removed. "*A*B*" therefore leaves "A*B",
    // whose star is an ordinary character.
    QTest::newRow("inner star kept literally") << "*A*B*" << FilterMatch::Contains << "A*B";
    QTest::newRow("star first, inner star") << "*A*B" << FilterMatch::EndsWith << "A*B";
    // No pattern: the popup just closes.
    QTest::newRow("stars only inside") << "A*D" << FilterMatch::None << "";
    QTest::newRow("one star") << "*" << FilterMatch::None << "";
    QTest::newRow("two stars") << "**" << FilterMatch::None << "";
    // Taking one star off each end would leave "*" as a pattern. A text of nothing but stars is
    // None all the same.
    QTest::newRow("three stars") << "***" << FilterMatch::None << "";
    QTest::newRow("stars and blanks") << "*  *" << FilterMatch::None << "";
    QTest::newRow("blanks") << "   " << FilterMatch::None << "";
    QTest::newRow("empty") << "" << FilterMatch::None << "";
    // The stars are looked for in the text as typed: a blank before the first
    // star leaves it inside.
    QTest::newRow("blank before star") << " *AB" << FilterMatch::None << "";
}

void TestColumnFilter::ruleOfText() {
    QFETCH(QString, text);
    QFETCH(FilterMatch, match);
    QFETCH(QString, pattern);
    const ColumnFilterRule rule = columnFilterRule(text);
    QCOMPARE(rule.match, match);
    QCOMPARE(rule.pattern, pattern);
    // closesOnly() has to agree with the match in each row, so a new FilterMatch value needs a
    // decision here too.
    QCOMPARE(rule.closesOnly(), match == FilterMatch::None);
}

void TestColumnFilter::keptRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("kept");

    // "abcd " differs from "ABCD" in case and by a trailing blank, so the star rows also check
    // that cells are trimmed and folded. "ACBD" has the same letters in another order and stays
    // only when the rule keeps everything.
    const QStringList abcd{"ABCD", "ABCE", "XBCD", "abcd ", "ACBD"};
    QTest::newRow("letter case and blanks ignored")
        << "ab" << QStringList{"AB", "B", "ab", " Ab ", "ABC"} << QStringList{"AB", "ab", " Ab "};
    QTest::newRow("contains") << "*BC*" << abcd << QStringList{"ABCD", "ABCE", "XBCD", "abcd "};
    QTest::newRow("ends with") << "*CD" << abcd << QStringList{"ABCD", "XBCD", "abcd "};
    QTest::newRow("begins with") << "AB*" << abcd << QStringList{"ABCD", "ABCE", "abcd "};
    // A rule without a pattern keeps every value instead of none. The next two rows expect the
    // same of "*" and of blanks.
    QTest::newRow("stars inside keep all") << "A*D" << abcd << abcd;
    QTest::newRow("star alone keeps all") << "*" << abcd << abcd;
    QTest::newRow("blanks keep all") << "  " << abcd << abcd;
    QTest::newRow("empty cells not kept")
        << "x" << QStringList{"", " ", "x", "X "} << QStringList{"x", "X "};
    // "AB" is dropped because the inner star has to be present in the cell. It does not stand for
    // any run of characters.
    QTest::newRow("star matched literally") << "*A*B*" << QStringList{"1A*B2", "AB", "A*B"}
                                            << QStringList{"1A*B2", "A*B"};
}

void TestColumnFilter::keptRows() {
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QStringList, kept);
    QCOMPARE(keptValues(text, values), kept);
}

void TestColumnFilter::distinctValues_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("firstColumn");
    QTest::addColumn<QStringList>("values");

    // Values come out in order of first appearance, compared exactly. This is stricter than the
    // rule itself: "AB" and "ab" are two entries here, yet the filter text "ab" keeps both.
    QTest::newRow("letter case counts") << QStringList{"AB", "B", "ab", "AB", "B"} << false
                                        << QStringList{"AB", "B", "ab"};
    QTest::newRow("blanks around count") << QStringList{"A", " A", "A "} << false << QStringList{"A", " A", "A "};
    // In the first column a cell of one blank is a value of its own, listed once although it
    // occurs twice. The next row shows other columns dropping cells that hold only blanks.
    QTest::newRow("first column leaves out empty only")
        << QStringList{"", "A", " ", "", "B", " "} << true << QStringList{"A", " ", "B"};
    QTest::newRow("other columns leave out blanks")
        << QStringList{"", "A", " ", "   ", "B", ""} << false << QStringList{"A", "B"};
    QTest::newRow("nothing") << QStringList{} << true << QStringList{};
}

void TestColumnFilter::distinctValues() {
    QFETCH(QStringList, cells);
    QFETCH(bool, firstColumn);
    QFETCH(QStringList, values);
    QCOMPARE(distinctColumnValues(cells, firstColumn), values);
}

void TestColumnFilter::firstEntry_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");

    const QStringList entries{"Beta", "alpha", "ALPS", "al"};
    // List order decides, not the closest match: "AL" gives "alpha" at 1, although "al" at 3 is
    // the whole text.
    QTest::newRow("case ignored") << entries << "AL" << 1;
    QTest::newRow("longer text") << entries << "alps" << 2;
    QTest::newRow("whole entry") << entries << "beta" << 0;
    // Every entry begins with the empty text, so the first one is taken. With no entries the
    // result is -1, whatever the text.
    QTest::newRow("empty text takes the first") << entries << "" << 0;
    QTest::newRow("none") << entries << "z" << -1;
    QTest::newRow("no entries") << QStringList{} << "a" << -1;
}

void TestColumnFilter::firstEntry() {
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(firstEntryBeginningWith(entries, text), index);
}

void TestColumnFilter::popupPlacement_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("rect");

    // The popup is 150 by 215 pixels. At x = 650 it ends exactly at 800 and still fits; at 651 it
    // flips to the left of the point, 651 - 150 = 501. Vertically, 385 + 215 = 600 fits, while 386
    // flips up to 171.
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("room on both sides") << screen << QPoint(100, 100) << QRect(100, 100, 150, 215);
    QTest::newRow("exactly the width left") << screen << QPoint(650, 100) << QRect(650, 100, 150, 215);
    QTest::newRow("one pixel short: left") << screen << QPoint(651, 100) << QRect(501, 100, 150, 215);
    QTest::newRow("exactly the height left") << screen << QPoint(100, 385) << QRect(100, 385, 150, 215);
    QTest::newRow("one pixel short: up") << screen << QPoint(100, 386) << QRect(100, 171, 150, 215);
    QTest::newRow("bottom-right corner: up and left") << screen << QPoint(790, 590) << QRect(640, 375, 150, 215);
    // The bottom edge is that of the work area: 400 + 215 = 615 passes 560, so the popup's top
    // moves to 400 - 215 = 185.
    QTest::newRow("work area above a panel")
        << QRect(0, 0, 800, 560) << QPoint(100, 400) << QRect(100, 185, 150, 215);
    // The right edge is the area's left plus its width, 800 + 1024 = 1824. A popup at 1700 would
    // end at 1850, so it moves to 1550.
    QTest::newRow("second screen") << QRect(800, 0, 1024, 768) << QPoint(1700, 100) << QRect(1550, 100, 150, 215);
}

void TestColumnFilter::popupPlacement() {
    QFETCH(QRect, workArea);
    QFETCH(QPoint, at);
    QFETCH(QRect, rect);
    QCOMPARE(columnFilterPopupRect(at, workArea), rect);
}

// A pixel is 15 twips, and the conversion rounds to the nearest pixel: 22 / 15 is about 1.47 and
// gives 1, 23 / 15 is about 1.53 and gives 2. Going back, 37 pixels are exactly 555 twips, so the
// round trip loses nothing.
void TestColumnFilter::twips() {
    QCOMPARE(twipsToPixels(1500), 100);
    QCOMPARE(twipsToPixels(22), 1);
    QCOMPARE(twipsToPixels(23), 2);
    QCOMPARE(twipsToPixels(0), 0);
    QCOMPARE(pixelsToTwips(37), 555.0);
    QCOMPARE(twipsToPixels(pixelsToTwips(37)), 37);
}

// No application object is created; the tests work on strings, points and rectangles alone.
QTEST_APPLESS_MAIN(TestColumnFilter)
#include "tst_columnfilter.moc"
