// The shared procedures' rules: year period, exchange list, sort keys and
// search of list views, ledger balances, brokerage types and family codes.

#include "Database.h"
#include "Schema.h"
#include "SharedProcs.h"
#include "TestDoubles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;

namespace {

// A year file holding the base tables.
struct YearFile {
    // Declared before db on purpose. Members are destroyed in reverse order, so the database
    // object goes first and the directory is removed after it.
    QTemporaryDir dir;
    Database db;
    YearFile() {
        db.open(dir.filePath(QStringLiteral("F0108-09.db")), Database::Mode::Create);
        createBaseTables(db);
    }
    // Adds an account; its name is made from the code, as in C1 name. The type and acShort matter
    // to the balance tests, the subGroup to the family tests.
    void party(const QString& code, const QString& type, const QString& acShort = {}, const QString& subGroup = {}) {
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, SubGroup) VALUES (?, ?, ?, ?, ?)"),
                {code, code + QStringLiteral(" name"), type, acShort, subGroup});
    }
    // Adds one ledger row. Dates are text as dd/mm/yyyy, and the amounts are QVariant so that a
    // test can leave one of them NULL.
    void ledger(const QString& book, const QString& date, const QString& party, QVariant debit, QVariant credit) {
        db.exec(QStringLiteral("INSERT INTO Ledger (BookCode, Dt, PtyCode, DAmt, CAmt) VALUES (?, ?, ?, ?, ?)"),
                {book, date, party, debit, credit});
    }
};

// Builds a table with one cell per row, so that a sort can be checked by reading the cells back
// with firstColumn.
TextTable column(const QStringList& cells) {
    TextTable rows;
    for (const QString& c : cells) rows.append({c});
    return rows;
}

// value(0) yields an empty string for a row without cells, where an index access would be out of
// range.
QStringList firstColumn(const TextTable& rows) {
    QStringList cells;
    for (const QStringList& r : rows) cells << r.value(0);
    return cells;
}

// Stands in for the main window's labels and keeps the last text set on each, so the test needs no
// widgets.
class RecordingLabels : public MainLabels {
public:
    void setOwnName(const QString& text) override { name = text; }
    void setOwnInfo(const QString& text) override { info = text; }
    QString name, info;
};

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The tests that need a database build their own YearFile, so nothing carries over between
// runs.
class TestSharedProcs : public QObject {
    Q_OBJECT
private slots:
    void yearPeriod();
    void exchanges();
    void sortNumbers_data();
    void sortNumbers();
    void sortDatesAndTexts();
    void sortOrderAlternates();
    void find_data();
    void find();
    void partyBalance_data();
    void partyBalance();
    void balanceWithoutOpeningBook();
    void balanceOfBrokenDatabase();
    void brokerageTypes();
    void subGroupCodes();
    void subGroupDatabaseError();
};

// Covers two outputs of the same dates: the plain period text, with slashes turned into dashes and
// two spaces on both sides of the middle word, and the labels.
void TestSharedProcs::yearPeriod() {
    WorkingContext ctx;
    ctx.vYearStart = QStringLiteral("01/04/2008");
    ctx.vYearEnd = QStringLiteral("31/03/2009");
    QCOMPARE(GetYearPeriodText(ctx), QStringLiteral("01-04-2008  To  31-03-2009"));

    ctx.vOwnerInfo[0] = QStringLiteral("Acme Shares Ltd");
    RecordingLabels labels;
    RefreshMainLabels(ctx, labels);
    QCOMPARE(labels.name, QStringLiteral("Acme Shares Ltd"));
    // The label shows the period with TO in capitals, unlike GetYearPeriodText, which has To.
    QCOMPARE(labels.info, QStringLiteral("01-04-2008  TO  31-03-2009"));
}

// An exchange is identified by its position, counted from 1. An entry pairs a number with a T or F
// flag, and the list follows the order of the positions.
void TestSharedProcs::exchanges() {
    ExchangeFlags flags = startupExchangeFlags();
    QCOMPARE(exchangeList(flags), QStringList({"NSE-FO", "BSE-FO", "NCDEX", "MCX", "BSE-EQ", "NSE-EQ", "NSE-CD",
                                               "BSE-CD"}));

    // The letters are read by position: T at 6, 10 and 11 gives NSE-EQ, MCX-EQ and MCX-FO.
    flags = exchangeFlagsFromText(QStringLiteral("FFFFFTFFFTT"));
    QCOMPARE(exchangeList(flags), QStringList({"NSE-EQ", "MCX-EQ", "MCX-FO"}));

    // Exchange 9 flagged "T" but holding "0", and exchange 2 holding another
    // exchange's number, are not listed.
    flags[8] = {QStringLiteral("0"), QStringLiteral("T")};
    flags[1] = {QStringLiteral("3"), QStringLiteral("T")};
    // Here the number is right but the flag is F, so MCX-FO drops out. Both conditions must hold:
    // the flag is T and the number equals the position. Only 6 and 10 still meet them.
    flags[10] = {QStringLiteral("11"), QStringLiteral("F")};
    QCOMPARE(exchangeList(flags), QStringList({"NSE-EQ", "MCX-EQ"}));
}

// Gives the cells in their starting order and the order expected from a descending sort; the
// ascending order is derived in the test.
void TestSharedProcs::sortNumbers_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("descending");
    // Compared as text, 9 would come before 10 in descending order, so this row fails if the cells
    // are not read as numbers.
    QTest::newRow("1 10 9") << QStringList{"1", "10", "9"} << QStringList{"10", "9", "1"};
    // Negatives: the larger the magnitude, the smaller the value.
    QTest::newRow("negatives") << QStringList{"-5.00", "3", "-10.50", "0.00", "-0.25"}
                               << QStringList{"3", "0.00", "-0.25", "-5.00", "-10.50"};
    // A comma is only grouping, and both parentheses and a trailing minus mean negative: the
    // values are 1234.5, 999, -2 and -5.
    QTest::newRow("grouped and signs") << QStringList{"1,234.50", "(2)", "999", "5-"}
                                       << QStringList{"1,234.50", "999", "(2)", "5-"};
    // Small fractions and values of eleven digits must order correctly in one column, so a key
    // that cuts off decimals or leading digits would fail.
    QTest::newRow("fractions and large") << QStringList{"0.001", "12345678901.5", "0.01", "-12345678901"}
                                         << QStringList{"12345678901.5", "0.01", "0.001", "-12345678901"};
    // A blank or non-numeric cell sorts below every number.
    QTest::newRow("blanks") << QStringList{"", "-1", "n/a", "2"} << QStringList{"2", "-1", "", "n/a"};
}

// Sorts descending and then sorts the result ascending, so the second sort starts from rows that
// are already in order.
void TestSharedProcs::sortNumbers() {
    QFETCH(QStringList, cells);
    QFETCH(QStringList, descending);
    TextTable rows = column(cells);
    sortTable(rows, 0, SortKind::Number, Qt::DescendingOrder);
    QCOMPARE(firstColumn(rows), descending);

    // Reversing the list is right only while all keys differ, since a stable sort does not swap
    // rows with equal keys.
    QStringList ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    // Equal keys (blank and non-numeric) keep their order both ways.
    if (QTest::currentDataTag() == QByteArray("blanks")) ascending = QStringList{"", "n/a", "-1", "2"};
    // For the blanks row the table now holds 2, -1, the blank and n/a. The last two have equal
    // keys and stay in that order, so the result is blank, n/a, -1, 2 and not the plain reversal.
    sortTable(rows, 0, SortKind::Number, Qt::AscendingOrder);
    QCOMPARE(firstColumn(rows), ascending);
}

// The sorts run one after the other on the same rows, so the starting order of each is the result
// of the one before. The first cell names the row.
void TestSharedProcs::sortDatesAndTexts() {
    TextTable rows = {{"a", "15/01/2009", "beta"}, {"b", "02/12/2008", "Alpha"}, {"c", "31/03/2009", "gamma"},
                      {"d", "", "ALPHA"}};
    // The row with the empty date comes first in ascending order, ahead of the earliest real date,
    // and last in descending order.
    sortTable(rows, 1, SortKind::Date, Qt::AscendingOrder);
    QCOMPARE(firstColumn(rows), QStringList({"d", "b", "a", "c"}));
    sortTable(rows, 1, SortKind::Date, Qt::DescendingOrder);
    QCOMPARE(firstColumn(rows), QStringList({"c", "a", "b", "d"}));
    // Text ignores case; equal texts keep their order (stable).
    sortTable(rows, 2, SortKind::Text, Qt::AscendingOrder);
    // The previous sort left the order c, a, b, d. Rows b and d hold the same word in different
    // case, so they count as equal and b stays ahead of d.
    QCOMPARE(firstColumn(rows), QStringList({"b", "d", "a", "c"}));

    // The key turns day, month and year around, so 5 June 2008 becomes 20080605 and comparing keys
    // as text gives the order in time.
    QCOMPARE(sortKey(SortKind::Date, QStringLiteral("05/06/2008")), QStringLiteral("20080605"));
    // Text that is no date gets an empty key and does not raise an error, so such a cell sorts
    // together with the blank ones.
    QCOMPARE(sortKey(SortKind::Date, QStringLiteral("not a date")), QString());
    QCOMPARE(sortKindOfTag(QStringLiteral("Date")), SortKind::Date);
    QCOMPARE(sortKindOfTag(QStringLiteral("Number")), SortKind::Number);
    // Tags are matched with exact case, and one that is not recognised falls back to text sorting.
    QCOMPARE(sortKindOfTag(QStringLiteral("number")), SortKind::Text);
    QCOMPARE(sortKindOfTag(QString()), SortKind::Text);
    // A minus sign on zero must not make it smaller than 0.00; otherwise equal amounts would
    // change places in a sort.
    QVERIFY(compareCells(SortKind::Number, QStringLiteral("-0"), QStringLiteral("0.00")) == 0);
}

// With no earlier order the first sort is descending, and after that the two directions take
// turns.
void TestSharedProcs::sortOrderAlternates() {
    QCOMPARE(nextSortOrder(std::nullopt), Qt::DescendingOrder);
    QCOMPARE(nextSortOrder(Qt::DescendingOrder), Qt::AscendingOrder);
    QCOMPARE(nextSortOrder(Qt::AscendingOrder), Qt::DescendingOrder);
}

// The expected row is counted from 1, which leaves 0 free to mean that nothing was found.
void TestSharedProcs::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<int>("row");
    QTest::newRow("part, any case, later column") << "reliance" << false << true << 2;
    QTest::newRow("part, case kept") << "reliance" << false << false << 0;
    QTest::newRow("part, case kept, matching") << "RELIANCE" << false << false << 2;
    // No cell consists of this word alone: it is only the start of RELIANCE INDUSTRIES, so an
    // exact search finds nothing even with case ignored.
    QTest::newRow("exact refuses part") << "RELIANCE" << true << true << 0;
    QTest::newRow("exact whole cell any case") << "reliance industries" << true << true << 2;
    QTest::newRow("exact whole cell case kept") << "reliance industries" << true << false << 0;
    // Both 1020.00 in row 1 and 100.50 in row 3 contain 10; the search stops at the first row from
    // the top.
    QTest::newRow("first of two") << "10" << false << false << 1;
    QTest::newRow("exact number") << "100.50" << true << false << 3;
    QTest::newRow("nowhere") << "TATA" << false << true << 0;
}

void TestSharedProcs::find() {
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(bool, ignoreCase);
    QFETCH(int, row);
    const TextTable rows = {{"ACC", "ACC LIMITED", "1020.00"},
                            {"RELIND", "RELIANCE INDUSTRIES", "2400.00"},
                            {"INFY", "INFOSYS", "100.50"}};
    QCOMPARE(findInTable(rows, text, exact, ignoreCase), row);
    // An empty table gives 0 for every combination of text and options.
    QCOMPARE(findInTable({}, text, exact, ignoreCase), 0);
}

// The rows vary the mode, the account and the as-of date over one fixed ledger. An empty result
// means there is no balance to show, which is different from a balance of zero.
void TestSharedProcs::partyBalance_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("asOf");
    QTest::addColumn<QString>("expected");
    // C1: opening credit 1000 (dated after the as-of date: counted anyway),
    // bought 1500.255 on 10/04, paid 200 on 20/05 (after 30/04).
    QTest::newRow("client net debit") << "PARTY" << "C1" << "30/04/2008" << "500.26 DR";
    // The payment of 20/05 now counts: 1500.255 - 1000 - 200 = 300.255, shown as 300.26 on the
    // debit side.
    QTest::newRow("client later") << "PARTY" << "C1" << "31/05/2008" << "300.26 DR";
    QTest::newRow("client before trades") << "PARTY" << "C1" << "01/04/2008" << "1000.00 CR";
    QTest::newRow("client code any case") << "PARTY" << "c1" << "01/04/2008" << "1000.00 CR";
    // C2 has rows that cancel out, so a zero balance is shown and carries CR. C3 in the next line
    // has no rows at all and gives an empty text.
    QTest::newRow("client zero") << "PARTY" << "C2" << "31/03/2009" << "0.00 CR";
    QTest::newRow("client without rows") << "PARTY" << "C3" << "31/03/2009" << "";
    QTest::newRow("client rows only later") << "PARTY" << "C4" << "30/04/2008" << "";
    QTest::newRow("account is no client") << "PARTY" << "BANK" << "31/03/2009" << "";
    // BANK as a ledger account: the credits of its own rows (50) and the
    // debits of the rows it is the book of (100) against those rows' credits (200).
    QTest::newRow("ledger account") << "BOOK" << "BANK" << "31/05/2008" << "50.00 DR";
    // On this date only the credit of 50 on BANK's own row counts. The two rows booked under BANK
    // are dated 20/05 and 21/05, and they turn the balance to the debit side later.
    QTest::newRow("ledger account early") << "BOOK" << "BANK" << "30/04/2008" << "50.00 CR";
    QTest::newRow("book type is left out") << "BOOK" << "JV" << "31/03/2009" << "";
    QTest::newRow("customer in book mode") << "BOOK" << "C1" << "31/03/2009" << "";
    QTest::newRow("no date") << "PARTY" << "C1" << "" << "";
}

// Builds the same accounts and ledger for every data row. Types and the opening mark are written
// in mixed case, so the lookups must ignore case.
void TestSharedProcs::partyBalance() {
    QFETCH(QString, mode);
    QFETCH(QString, account);
    QFETCH(QString, asOf);
    QFETCH(QString, expected);
    YearFile f;
    // This account becomes the opening book through its AcShort, not through its code. Ledger rows
    // booked under it count whatever their date.
    f.party(QStringLiteral("OPBAL"), QStringLiteral("Ledger"), QStringLiteral("opng"));
    f.party(QStringLiteral("C1"), QStringLiteral("customer"));
    f.party(QStringLiteral("C2"), QStringLiteral("CUSTOMER"));
    f.party(QStringLiteral("C3"), QStringLiteral("CUSTOMER"));
    f.party(QStringLiteral("C4"), QStringLiteral("CUSTOMER"));
    f.party(QStringLiteral("BANK"), QStringLiteral("LEDGER"));
    f.party(QStringLiteral("JV"), QStringLiteral("BOOK"));
    f.ledger(QStringLiteral("OPBAL"), QStringLiteral("30/06/2008"), QStringLiteral("C1"), 0.0, 1000.0);
    f.ledger(QStringLiteral("JV"), QStringLiteral("10/04/2008"), QStringLiteral("C1"), 1500.255, 0.0);
    // The debit is NULL and not 0. It must count as nothing, because in SQL a sum with a NULL term
    // is itself NULL and would lose the credit of 200.
    f.ledger(QStringLiteral("BANK"), QStringLiteral("20/05/2008"), QStringLiteral("C1"), QVariant(), 200.0);
    // C2 nets to zero, up to the noise of binary sums.
    f.ledger(QStringLiteral("JV"), QStringLiteral("15/04/2008"), QStringLiteral("C2"), 0.1, 0.0);
    // In binary, 0.1 + 0.2 - 0.3 leaves about 0.00000000000000006 instead of 0. The side must be
    // chosen after rounding, or C2 would show as DR.
    f.ledger(QStringLiteral("JV"), QStringLiteral("15/04/2008"), QStringLiteral("C2"), 0.2, 0.0);
    f.ledger(QStringLiteral("JV"), QStringLiteral("16/04/2008"), QStringLiteral("C2"), 0.0, 0.3);
    f.ledger(QStringLiteral("JV"), QStringLiteral("16/05/2008"), QStringLiteral("C4"), 5.0, 0.0);
    f.ledger(QStringLiteral("JV"), QStringLiteral("12/04/2008"), QStringLiteral("BANK"), 0.0, 50.0);
    f.ledger(QStringLiteral("BANK"), QStringLiteral("21/05/2008"), QStringLiteral("C4"), 100.0, 0.0);
    // Gives JV a row of its own, so its empty result in BOOK mode comes from its type and not from
    // a lack of rows.
    f.ledger(QStringLiteral("JV"), QStringLiteral("01/06/2008"), QStringLiteral("JV"), 1.0, 0.0);
    QCOMPARE(GetPartyBalanceText(f.db, mode, account, asOf), expected);
}

void TestSharedProcs::balanceWithoutOpeningBook() {
    // No opening book: rows without a book code count by their date only, and
    // an opening-looking account that is a customer is no opening book.
    YearFile f;
    // Carries the opening mark but is a customer, so it must not be taken for the opening book.
    f.party(QStringLiteral("C1"), QStringLiteral("CUSTOMER"), QStringLiteral("OPNG"));
    // With no opening book there is no code to match, and a row without a book code must not count
    // as a match. If it did, these 70 would be added in spite of their date.
    f.ledger(QString(), QStringLiteral("30/06/2008"), QStringLiteral("C1"), 0.0, 70.0);
    // Booked under C1 itself: these 30 would count only if C1 were wrongly taken as the opening
    // book. What remains is the 5 dated before 30/04.
    f.ledger(QStringLiteral("C1"), QStringLiteral("30/06/2008"), QStringLiteral("C1"), 0.0, 30.0);
    f.ledger(QStringLiteral("JV"), QStringLiteral("05/04/2008"), QStringLiteral("C1"), 0.0, 5.0);
    QCOMPARE(openingBookCode(f.db), QString());
    QCOMPARE(GetPartyBalanceText(f.db, QStringLiteral("PARTY"), QStringLiteral("C1"), QStringLiteral("30/04/2008")),
             QStringLiteral("5.00 CR"));

    // The first opening book in the file is the one.
    f.party(QStringLiteral("OPN2"), QStringLiteral("BOOK"), QStringLiteral("OPNG"));
    // Added second although its code sorts first. The expected OPN2 shows that the order in the
    // file decides and not the order of the codes.
    f.party(QStringLiteral("OPN1"), QStringLiteral("BOOK"), QStringLiteral("OPNG"));
    QCOMPARE(openingBookCode(f.db), QStringLiteral("OPN2"));
}

// A database error must end in an empty text and not in an exception, which would fail the test
// here. The function takes no prompter, unlike GetSubGroupPartyCodes.
void TestSharedProcs::balanceOfBrokenDatabase() {
    YearFile f;
    f.db.exec(QStringLiteral("DROP TABLE Ledger"));
    QCOMPARE(GetPartyBalanceText(f.db, QStringLiteral("PARTY"), QStringLiteral("C1"), QStringLiteral("30/04/2008")),
             QString());
}

// The leading number of an entry is also the argument of brokerageTypeEntry, counted from 1. With
// five entries, 0 and 7 are both outside the range and give an empty string.
void TestSharedProcs::brokerageTypes() {
    QCOMPARE(brokerageTypeEntries(), QStringList({"1 - Daily 1st Side", "2 - Daily 2nd Side", "3 - Settl. Sqr. Up",
                                                  "4 - Delivery", "5 - Repeat Brokerage"}));
    QCOMPARE(brokerageTypeEntry(3), QStringLiteral("3 - Settl. Sqr. Up"));
    QCOMPARE(brokerageTypeEntry(0), QString());
    QCOMPARE(brokerageTypeEntry(7), QString());
}

// Looks up the members of a family by SubGroup and expects their codes in one text, separated by a
// comma and a space.
void TestSharedProcs::subGroupCodes() {
    YearFile f;
    f.party(QStringLiteral("SHAH2"), QStringLiteral("CUSTOMER"), {}, QStringLiteral("SHAH"));
    f.party(QStringLiteral("MEHTA"), QStringLiteral("CUSTOMER"), {}, QStringLiteral("MEHTA"));
    // Added after SHAH2 and with the family in small letters. The expected SHAH1, SHAH2 therefore
    // checks both that case is ignored and that the codes are sorted.
    f.party(QStringLiteral("SHAH1"), QStringLiteral("CUSTOMER"), {}, QStringLiteral("shah"));
    // The apostrophe would end a string literal early if the family code were pasted into the SQL
    // text, so it has to reach the query as a bound or escaped value.
    f.party(QStringLiteral("D'SOUZA"), QStringLiteral("CUSTOMER"), {}, QStringLiteral("D'SOUZA"));
    // Has no family, so this is the party an empty family code would wrongly pick up.
    f.party(QStringLiteral("LONE"), QStringLiteral("CUSTOMER"));
    ScriptedPrompter prompter;
    QCOMPARE(GetSubGroupPartyCodes(f.db, prompter, QStringLiteral("SHAH")), QStringLiteral("SHAH1, SHAH2"));
    QCOMPARE(GetSubGroupPartyCodes(f.db, prompter, QStringLiteral("D'SOUZA")), QStringLiteral("D'SOUZA"));
    QCOMPARE(GetSubGroupPartyCodes(f.db, prompter, QStringLiteral("NOBODY")), QString());
    // An empty family code is no family (not every party without one).
    QCOMPARE(GetSubGroupPartyCodes(f.db, prompter, QString()), QString());
    // No message was scripted for the prompter, as an unknown or empty family is an ordinary
    // result and not an error to report.
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

// Here the error is reported to the user and the result is empty, so a caller cannot tell a
// failure from a family without members by the return value alone.
void TestSharedProcs::subGroupDatabaseError() {
    YearFile f;
    f.db.exec(QStringLiteral("DROP TABLE Party"));
    ScriptedPrompter prompter;
    // Scripted before the call that triggers it. The text is SQLite's own wording, so the message
    // must pass on the database error and not a general phrase.
    prompter.expectMessage(QStringLiteral("no such table: Party"), Icon::Critical);
    QCOMPARE(GetSubGroupPartyCodes(f.db, prompter, QStringLiteral("SHAH")), QString());
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

// Defines this file's own main, so the file is built as a separate test program. No GUI is needed
// because the labels and the prompter are replaced by test classes.
QTEST_GUILESS_MAIN(TestSharedProcs)
#include "tst_sharedprocs.moc"
