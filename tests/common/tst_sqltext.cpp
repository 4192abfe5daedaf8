/*
 * Runs conditions built from typed patterns and party filters against a real SQLite table, so they
 * are judged by the rows they fetch as well as by their SQL text. The setup fills one Party table
 * in a temporary directory, and the tests after it only read that table. Pattern and filter rows
 * pass through a condition builder, then through one shared query that returns codes in fixture
 * order. A code added to the fixture can therefore change the expected lists of many rows at once.
 */
#include "Database.h"
#include "SqlText.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace quillon;

// Codes of the fixture table, chosen so that every character with a meaning
// in SQL, LIKE, GLOB or Jet patterns appears in someone's code.
static const QStringList kCodes = {
    "ABC",  "abc",  "ABCD", "XABC", "A'B",  "A%B",  "AXB",  "A_B",  "A\\B", "A[B",  "A]B", "A1B",
    "A#B",  "A*B",  "A?B",  "A-B",  "A^B",  "A!B",  "a b",  "A\"B", "AB",   "A12B", "B01", "b02",
    "C03",  "C3",   "D'01", "é1",   "AzB",  "A_",   "A%",   "A;B",  "A/B",  "AÜB",
};

class TestSqlText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void safeIdentifier_data();
    void safeIdentifier();
    void unsafeColumnThrows();
    void keywordColumnIsQuoted();

    void likeMatches_data();
    void likeMatches();
    void likeKeepsUserTextOutOfSql();

    void partyFilter_data();
    void partyFilter();
    void partyFilterConditions();

private:
    QStringList matching(const SqlCondition& c);
    // Declared before the database because members are destroyed in reverse order: the database
    // object goes first, then the directory that holds its file.
    QTemporaryDir m_dir;
    Database m_db;
};

void TestSqlText::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db.open(m_dir.filePath(QStringLiteral("s.db")), Database::Mode::Create);
    // Id is an INTEGER PRIMARY KEY left out of the inserts, so SQLite numbers the rows as they
    // arrive and ORDER BY Id gives back the order of kCodes. NOCASE on both columns is what lets
    // the range and list filters, which compare the bare column, ignore ASCII case.
    m_db.exec(QStringLiteral("CREATE TABLE Party (Id INTEGER PRIMARY KEY, PtyCode TEXT COLLATE NOCASE, "
                             "\"Group\" TEXT COLLATE NOCASE)"));
    QSqlQuery ins = m_db.prepare(QStringLiteral("INSERT INTO Party (PtyCode, \"Group\") VALUES (?, ?)"));
    // startsWith() is case-sensitive here, so "abc" and "a b" become BROKER. Of the 34 codes, 25
    // are CLIENT and 9 are BROKER.
    for (const QString& code : kCodes)
        Database::execPrepared(ins, {code, code.startsWith(QLatin1Char('A')) ? "CLIENT" : "BROKER"});
    // A party with no code at all. LIKE, GLOB, IN and range comparisons on NULL yield NULL, so
    // this row comes back only when there is no condition on PtyCode.
    Database::execPrepared(ins, {QVariant(), "OTHER"});
}

void TestSqlText::cleanupTestCase() {
    m_db.close();
}

// Appends the condition to a fixed SELECT and binds its values in order. An empty condition adds
// no WHERE and fetches the whole table. The NULL code is read as a null QString, which compares
// equal to an empty one.
QStringList TestSqlText::matching(const SqlCondition& c) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT PtyCode FROM Party") + c.where() + QStringLiteral(" ORDER BY Id"),
                            c.values);
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    return got;
}

// ---------------------------------------------------------------------------

void TestSqlText::safeIdentifier_data() {
    // Accepted names have one or two parts joined by a dot, each made of ASCII letters, digits and
    // underscores and not starting with a digit. Quoted or bracketed names are refused too, since
    // quoting is added by the condition builder itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "PtyCode" << true;
    QTest::newRow("underscore") << "_x1" << true;
    QTest::newRow("table.column") << "Party.PtyCode" << true;
    QTest::newRow("alias") << "t.Buyer" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digit first") << "1abc" << false;
    QTest::newRow("three parts") << "main.Party.PtyCode" << false;
    QTest::newRow("trailing dot") << "Party." << false;
    QTest::newRow("blank") << "Pty Code" << false;
    QTest::newRow("quote") << "PtyCode'" << false;
    QTest::newRow("injection") << "1=1 OR PtyCode" << false;
    QTest::newRow("comment") << "PtyCode--" << false;
    QTest::newRow("bracketed") << "[PtyCode]" << false;
    QTest::newRow("quoted") << "\"PtyCode\"" << false;
    QTest::newRow("function") << "upper(PtyCode)" << false;
    QTest::newRow("non-ascii") << "Ptyé" << false;
}

void TestSqlText::safeIdentifier() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafeIdentifier(name), safe);
}

// A column name cannot be a bound value and goes into the SQL text itself, so a bad one has to
// throw before any condition is returned.
void TestSqlText::unsafeColumnThrows() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, likeCondition(QStringLiteral("PtyCode; DROP TABLE Party"), "A*"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, likeCondition(QStringLiteral("x'"), "A#"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, partyFilterCondition(QStringLiteral("a b"), "A-B"));
    // The column is checked even when the filter is empty and the condition would not mention it.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, partyFilterCondition(QStringLiteral(""), ""));
}

void TestSqlText::keywordColumnIsQuoted() {
    // Group is an SQL keyword and would be a syntax error if left bare.
    const SqlCondition c = likeCondition(QStringLiteral("Group"), QStringLiteral("broker"));
    QCOMPARE(c.sql, QStringLiteral("\"Group\" LIKE ? ESCAPE '\\'"));
    // The BROKER rows are the codes without a leading capital A: 34 - 25 = 9. The row without a
    // code is in group OTHER and is not counted.
    QCOMPARE(matching(c).size(), int(kCodes.size()) - int(kCodes.filter(QRegularExpression("^A")).size()));
    // Only the part that is a keyword gets quotes, not the table name. A bracket list has no LIKE
    // counterpart, so this pattern takes the GLOB form; GLOB is case-sensitive, hence upper()
    // around the column.
    const SqlCondition g = likeCondition(QStringLiteral("Party.Group"), QStringLiteral("CL[I]ENT"));
    QCOMPARE(g.sql, QStringLiteral("upper(Party.\"Group\") GLOB ?"));
    QCOMPARE(matching(g).size(), int(kCodes.filter(QRegularExpression("^A")).size()));
}

// ---------------------------------------------------------------------------

void TestSqlText::likeMatches_data() {
    // Expected lists stand in fixture order, because the comparison in likeMatches() includes the
    // order.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("exact, any case") << "abc" << QStringList{"ABC", "abc"};
    QTest::newRow("star") << "abc*" << QStringList{"ABC", "abc", "ABCD"};
    QTest::newRow("star both sides") << "*bc*" << QStringList{"ABC", "abc", "ABCD", "XABC"};
    // Exactly one character: "AB" has none between the letters and "A12B" has two, so both stay
    // out. The Ü of "AÜB" counts as one character although UTF-8 stores it in two bytes.
    QTest::newRow("question") << "A?B"
                              << QStringList{"A'B", "A%B", "AXB", "A_B", "A\\B", "A[B", "A]B", "A1B", "A#B", "A*B",
                                             "A?B", "A-B", "A^B", "A!B", "a b", "A\"B", "AzB", "A;B", "A/B", "AÜB"};
    QTest::newRow("quote literal") << "A'B" << QStringList{"A'B"};
    QTest::newRow("quote with star") << "D'*" << QStringList{"D'01"};
    // The percent sign is a wildcard to LIKE and has to be escaped; unescaped, this pattern would
    // also fetch "AXB", "AB" and others.
    QTest::newRow("percent literal") << "A%B" << QStringList{"A%B"};
    QTest::newRow("percent at end") << "A%" << QStringList{"A%"};
    QTest::newRow("underscore literal") << "A_B" << QStringList{"A_B"};
    QTest::newRow("underscore at end") << "A_" << QStringList{"A_"};
    QTest::newRow("backslash literal") << "A\\B" << QStringList{"A\\B"};
    // The backslash is LIKE's escape character here, so it must itself be escaped, or it would
    // turn the wildcard after it into a plain character.
    QTest::newRow("backslash then star") << "A\\*" << QStringList{"A\\B"};
    QTest::newRow("close bracket literal") << "A]B" << QStringList{"A]B"};
    QTest::newRow("double quote literal") << "A\"B" << QStringList{"A\"B"};
    QTest::newRow("semicolon literal") << "A;B" << QStringList{"A;B"};
    QTest::newRow("caret literal") << "A^B" << QStringList{"A^B"};
    QTest::newRow("bang literal") << "A!B" << QStringList{"A!B"};
    QTest::newRow("dash literal") << "A-B" << QStringList{"A-B"};
    QTest::newRow("blank literal") << "A B" << QStringList{"a b"};
    // A hash stands for one digit, so "A1B" matches and the code "A#B" itself does not.
    QTest::newRow("hash digit") << "A#B" << QStringList{"A1B"};
    QTest::newRow("two hashes") << "A##B" << QStringList{"A12B"};
    QTest::newRow("question and hash") << "?0#" << QStringList{"B01", "b02", "C03"};
    QTest::newRow("hash with percent") << "A%#" << QStringList{};
    QTest::newRow("hash with quote") << "D'#*" << QStringList{"D'01"};
    QTest::newRow("hash with underscore") << "#*_" << QStringList{};
    QTest::newRow("list") << "A[X1]B" << QStringList{"AXB", "A1B"};
    QTest::newRow("list any case") << "A[x]B" << QStringList{"AXB"};
    QTest::newRow("range") << "[b-c]0#" << QStringList{"B01", "b02", "C03"};
    QTest::newRow("range upper") << "[B-C]*" << QStringList{"B01", "b02", "C03", "C3"};
    // Takes the 20 matches of "A?B" and drops the five listed characters X, 1, ', % and _, leaving
    // 15.
    QTest::newRow("negated list") << "A[!X1'%_]B"
                                  << QStringList{"A\\B", "A[B", "A]B", "A#B", "A*B", "A?B", "A-B", "A^B", "A!B",
                                                 "a b", "A\"B", "AzB", "A;B", "A/B", "AÜB"};
    // Drops "AXB" and also "AzB", since case is ignored. "AÜB" stays because Ü lies outside A-Z.
    QTest::newRow("negated range") << "A[!A-Z]B"
                                   << QStringList{"A'B", "A%B", "A_B", "A\\B", "A[B", "A]B", "A1B", "A#B", "A*B",
                                                  "A?B", "A-B", "A^B", "A!B", "a b", "A\"B", "A;B", "A/B", "AÜB"};
    QTest::newRow("star in list is literal") << "A[*]B" << QStringList{"A*B"};
    QTest::newRow("question in list is literal") << "A[?]B" << QStringList{"A?B"};
    QTest::newRow("hash in list is literal") << "A[#]B" << QStringList{"A#B"};
    QTest::newRow("open bracket in list") << "A[[]B" << QStringList{"A[B"};
    // SQLite's GLOB reads a caret right after the bracket as negation, while in these patterns
    // only the exclamation mark negates. A leading caret must therefore still match itself.
    QTest::newRow("caret alone in list") << "A[^]B" << QStringList{"A^B"};
    QTest::newRow("caret first in list") << "A[^X]B" << QStringList{"AXB", "A^B"};
    QTest::newRow("caret and dash") << "A[^-]B" << QStringList{"A-B", "A^B"};
    // A dash at either end of a list has no range to form and stands for itself.
    QTest::newRow("dash first in list") << "A[-X]B" << QStringList{"AXB", "A-B"};
    QTest::newRow("dash last in list") << "A[X-]B" << QStringList{"AXB", "A-B"};
    QTest::newRow("dash between singles") << "A[1-]B" << QStringList{"A1B", "A-B"};
    QTest::newRow("negated caret") << "A[!^]B"
                                   << QStringList{"A'B", "A%B", "AXB", "A_B", "A\\B", "A[B", "A]B", "A1B", "A#B",
                                                  "A*B", "A?B", "A-B", "A!B", "a b", "A\"B", "AzB", "A;B", "A/B",
                                                  "AÜB"};
    QTest::newRow("percent in list") << "A[%_]*" << QStringList{"A%B", "A_B", "A_", "A%"};
    // Without a closing bracket the "[" is an ordinary character, but the star after it remains a
    // wildcard.
    QTest::newRow("unclosed bracket literal") << "A[*" << QStringList{"A[B"};
    // An empty list matches no character at all, so the pattern acts like "AB".
    QTest::newRow("empty list") << "A[]B" << QStringList{"AB"};
    // Every code matches, but not the row without one.
    QTest::newRow("star alone") << "*" << kCodes;
    QTest::newRow("empty pattern") << "" << QStringList{};
    QTest::newRow("sql text is data") << "' OR 1=1 --" << QStringList{};
    QTest::newRow("glob text is data") << "A[B" << QStringList{"A[B"};
}

void TestSqlText::likeMatches() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    const SqlCondition c = likeCondition(QStringLiteral("PtyCode"), pattern);
    QCOMPARE(matching(c), expected);
}

void TestSqlText::likeKeepsUserTextOutOfSql() {
    // Whatever the user types, the SQL text is one of two fixed forms and
    // the pattern travels as the one bound value.
    const QStringList patterns = {"abc", "A'B*", "x%_\\", "A#B", "[!a-z]'", "'; DROP TABLE Party; --", "A[B"};
    for (const QString& p : patterns) {
        const SqlCondition c = likeCondition(QStringLiteral("PtyCode"), p);
        QVERIFY2(c.sql == QStringLiteral("PtyCode LIKE ? ESCAPE '\\'") ||
                     c.sql == QStringLiteral("upper(PtyCode) GLOB ?"),
                 qPrintable(c.sql));
        QCOMPARE(c.values.size(), 1);
    }
    // The loop above builds conditions without running them; this count covers the queries run up
    // to this point. The table still holds 34 codes plus the row without one.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Party")).toInt(), int(kCodes.size()) + 1);
}

// ---------------------------------------------------------------------------

void TestSqlText::partyFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QStringList all = kCodes;
    all << QString();  // the row without a code

    // No filter means no condition, so even the party without a code is listed.
    QTest::newRow("empty: every party") << "" << all;
    QTest::newRow("blank: every party") << "   " << all;
    // "C3" falls outside because text is compared character by character and "3" sorts after "0".
    QTest::newRow("range, both ends included") << "B01-C03" << QStringList{"B01", "b02", "C03"};
    QTest::newRow("range ignores case") << "b01-c03" << QStringList{"B01", "b02", "C03"};
    QTest::newRow("range of one") << "C3-C3" << QStringList{"C3"};
    QTest::newRow("range upper below lower") << "C03-B01" << QStringList{};
    // The blank before the dash stays in the lower end. "B01" is a prefix of "B01 " and sorts
    // before it, so it drops out.
    QTest::newRow("range ends as typed") << "B01 -C03" << QStringList{"b02", "C03"};
    QTest::newRow("range after first dash") << "B01-B02-X" << QStringList{"B01", "b02"};
    // The upper end is the whole text "C3,B01". "C3" is a prefix of it and so lies inside the
    // range, while "B01" lies below "C03".
    QTest::newRow("dash wins over comma") << "C03-C3,B01" << QStringList{"C03", "C3"};
    QTest::newRow("range with quotes") << "D'01-D'01" << QStringList{"D'01"};
    // The second characters run from "*" to "?" in ASCII, which takes in "-", "/", the digits and
    // ";".
    QTest::newRow("range with wildcards is plain")
        << "A*B-A?B" << QStringList{"A1B", "A*B", "A?B", "A-B", "A12B", "A;B", "A/B"};
    QTest::newRow("list") << "B01,C3" << QStringList{"B01", "C3"};
    QTest::newRow("list trimmed, any case") << " b01 ,  c3 ,X" << QStringList{"B01", "C3"};
    QTest::newRow("list with quotes") << "D'01,A'B" << QStringList{"A'B", "D'01"};
    QTest::newRow("list wildcards literal") << "A*B,A%" << QStringList{"A*B", "A%"};
    QTest::newRow("one code") << "b02" << QStringList{"b02"};
    QTest::newRow("pattern") << "C*" << QStringList{"C03", "C3"};
    QTest::newRow("pattern digits") << "C#" << QStringList{"C3"};
    QTest::newRow("pattern with quote") << "D'*" << QStringList{"D'01"};
    QTest::newRow("code with percent") << "A%" << QStringList{"A%"};
}

void TestSqlText::partyFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    const SqlCondition c = partyFilterCondition(QStringLiteral("PtyCode"), filter);
    QStringList got = matching(c);
    // Follows the filter's own precedence: a dash makes a range even when a comma is present, and
    // ranges are compared in order.
    if (filter.contains(QLatin1Char(',')) && !filter.contains(QLatin1Char('-'))) {
        // A list keeps table order; compare as sets.
        got.sort();
        expected.sort();
    }
    QCOMPARE(got, expected);
}

void TestSqlText::partyFilterConditions() {
    SqlCondition c = partyFilterCondition(QStringLiteral("Party.PtyCode"), QStringLiteral("A01 -B02"));
    QCOMPARE(c.sql, QStringLiteral("(Party.PtyCode >= ? AND Party.PtyCode <= ?)"));
    QCOMPARE(c.values, (QVariantList{QStringLiteral("A01 "), QStringLiteral("B02")}));

    // Everything after the first "-" is the upper end.
    c = partyFilterCondition(QStringLiteral("PtyCode"), QStringLiteral("A-B-C,D"));
    QCOMPARE(c.values, (QVariantList{QStringLiteral("A"), QStringLiteral("B-C,D")}));

    // One placeholder per code, each code trimmed before it is bound; the quote in "C'3" needs no
    // escaping as a value.
    c = partyFilterCondition(QStringLiteral("PtyCode"), QStringLiteral("A01, B02 ,C'3"));
    QCOMPARE(c.sql, QStringLiteral("PtyCode IN (?, ?, ?)"));
    QCOMPARE(c.values, (QVariantList{QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("C'3")}));

    c = partyFilterCondition(QStringLiteral("PtyCode"), QStringLiteral(" \t "));
    QVERIFY(c.isEmpty());
    QVERIFY(c.values.isEmpty());
    // Both clause forms are empty, so a caller can append either one without testing for a filter
    // first.
    QCOMPARE(c.where(), QString());
    QCOMPARE(c.andClause(), QString());

    c = partyFilterCondition(QStringLiteral("PtyCode"), QStringLiteral("A*"));
    QCOMPARE(c.sql, QStringLiteral("PtyCode LIKE ? ESCAPE '\\'"));
    // The star becomes LIKE's percent sign in the bound value, not in the SQL text.
    QCOMPARE(c.values, QVariantList{QStringLiteral("A%")});
    QCOMPARE(c.andClause(), QStringLiteral(" AND PtyCode LIKE ? ESCAPE '\\'"));
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
