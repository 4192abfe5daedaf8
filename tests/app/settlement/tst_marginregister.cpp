// The margin register's rules: the clientwise summary and the client /
// serieswise detail with their criteria, date order and party totals, the
// margin ledger balance, the Cash and Share columns at the rates shown, the
// "Ex.Margin" receipt, and the checks of the filter boxes.

#include "RegisterFixture.h"

#include "VB.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using registerfixture::Fixture;
using registerfixture::render;

// Checks the register loaders, the receipt edit and the amount helpers against exact expected
// text. Each slot that reads the database builds its own Fixture first, and the loaded lines pass
// through render, which joins the cells of a line with bars, so one comparison covers order,
// layout and figures together. The receipt test also scripts the answers to the prompts before
// each call, because the edit asks its question while it runs.
class TestMarginRegister : public QObject {
    Q_OBJECT
private slots:
    void summaryInDateOrderWithClientTotals();
    void summaryCriteria();
    void detailComputesWithTheRatesShown();
    void detailWithoutRates();
    void receiptEdit();
    void filterBoxChecks();
    void amountsRoundHalvesAwayFromZero();
};

namespace {

// Twelve empty cells need eleven separators. Detail lines have eleven columns, so their blank line
// is written out there with ten.
const QString blank12 = QStringLiteral("|||||||||||");

} // namespace

void TestMarginRegister::summaryInDateOrderWithClientTotals() {
    Fixture f;
    // Net is credit less debit, as in 0.13 - 2.68 = -2.55. A summary row adds up the series of one
    // client, exchange, settlement and date: the 150.50 of C001 on 10/04 is the 100.00 of S1 plus
    // the 50.50 of S2, which the detail test lists apart. The ledger and receipt columns get no
    // total.
    const QStringList expected = {
        "B001|ZED BROKER|NSE-FO|0012|10/04/2008|0.00|0.00|0.00|50.00|50.00|0.00|0.00",
        blank12,
        "|CLIENT TOTAL*|*|*|*|*|*|0.00*|50.00*|50.00*||",
        blank12,
        // 10/04 before 02/05 of the same settlement: date order, not text order.
        "C001|ALPHA|NSE-FO|0012|10/04/2008|30.00|10.00|150.50|0.00|-150.50|500.00|1000.00",
        "C001|ALPHA|NSE-FO|0012|02/05/2008|0.00|0.00|2.68|0.13|-2.55|600.00|0.00",
        "C001|ALPHA|NSE-FO|0013|15/04/2008|0.00|0.00|0.00|300.00|300.00|500.00|0.00",
        blank12,
        // One total for both settlements; the sums add up what is shown.
        "|CLIENT TOTAL*|*|*|*|*|*|153.18*|300.13*|146.95*||",
        blank12,
        "C002|BETA|NSE-EQ|E001|10/04/2008|0.00|0.00|40.00|0.00|-40.00|0.00|0.00",
        "C002|BETA|NSE-FO|0012|10/04/2008|0.00|0.00|1.01|0.00|-1.01|0.00|0.00",
        blank12,
        "|CLIENT TOTAL*|*|*|*|*|*|41.01*|0.00*|-41.01*||",
        blank12,
    };
    // A default filter sets no criterion, so every client, exchange and settlement has to come
    // back.
    QCOMPARE(render(loadMarginSummary(*f.ctx.vDb, RegisterFilter{})), expected);

    QStringList captions;
    // Caption and width are joined into one text, so a swapped column or a changed width fails the
    // same comparison.
    for (const RegisterColumn& c : marginSummaryColumns())
        captions << c.caption + QLatin1Char(':') + QString::number(c.twips);
    QCOMPARE(captions, (QStringList{"Code:648", "Name:2385", "Exchange:900", "Sett No:929", "Date:1000", "Int.Mrgn:1056",
                                    "Exp.Mrgn:1056", "Debit:1056", "Credit:1056", "Net:1056", "Mrgn.Ldgr:1056",
                                    "Ex.Mrgn.Rcpt:1056"}));
}

void TestMarginRegister::summaryCriteria() {
    Fixture f;
    // Blank and total lines are dropped by their kind, which leaves code, settlement and date to
    // show which rows a filter let through.
    const auto codesAndDates = [&](const RegisterFilter& filter) {
        QStringList out;
        for (const RegisterLine& l : loadMarginSummary(*f.ctx.vDb, filter))
            if (l.kind == RegisterLine::Kind::Row)
                out << l.cells[MsCode] + QLatin1Char(' ') + l.cells[MsSettlement] + QLatin1Char(' ') + l.cells[MsDate];
        return out;
    };
    // The filter is filled by position: exchange, settlement, first and last date, first and last
    // account, series. A new member anywhere but at the end would shift the values in the cases
    // below.
    struct Case {
        const char* name;
        RegisterFilter filter;
        QStringList rows;
    };
    // The padded " 0013 " must match like 0013. Dates and accounts work in pairs: with 11/04/2008
    // alone in the first date box, the rows of 10/04/2008 still appear.
    const QList<Case> cases = {
        {"exchange and settlement", {"NSE-FO", " 0013 ", {}, {}, {}, {}, {}}, {"C001 0013 15/04/2008"}},
        {"date range as dates", {{}, {}, "11/04/2008", "30/04/2008", {}, {}, {}}, {"C001 0013 15/04/2008"}},
        {"one date box is no criterion", {"NSE-FO", "0012", "11/04/2008", "", {}, {}, {}},
         {"B001 0012 10/04/2008", "C001 0012 10/04/2008", "C001 0012 02/05/2008", "C002 0012 10/04/2008"}},
        {"account range", {"NSE-FO", {}, {}, {}, "C001", "C002", {}},
         {"C001 0012 10/04/2008", "C001 0012 02/05/2008", "C001 0013 15/04/2008", "C002 0012 10/04/2008"}},
        {"one account box is no criterion", {"NSE-FO", "0012", {}, {}, "C002", "", {}},
         {"B001 0012 10/04/2008", "C001 0012 10/04/2008", "C001 0012 02/05/2008", "C002 0012 10/04/2008"}},
        {"series", {{}, {}, {}, {}, {}, {}, "S2"}, {"C001 0012 10/04/2008"}},
        {"nothing matches", {"NSE-FO", "0099", {}, {}, {}, {}, {}}, {}},
    };
    // QVERIFY2 leaves the slot at the first mismatch and prints the case name, so the cases after
    // it do not run.
    for (const Case& c : cases)
        QVERIFY2(codesAndDates(c.filter) == c.rows, c.name);
    // A quote in a box is a value, never SQL.
    QCOMPARE(codesAndDates({"NSE-FO' OR '1'='1", {}, {}, {}, {}, {}, {}}), QStringList());
}

void TestMarginRegister::detailComputesWithTheRatesShown() {
    Fixture f;
    // Both account boxes hold C001 because one box alone would not restrict the accounts.
    const RegisterFilter filter{"NSE-FO", "0012", {}, {}, "C001", "C001", {}};
    // Cash at 12.5 % (it used to be worked out at 12 % under a 12.5 header),
    // Share at 50 %: -2.55 x 50 % = -1.275 gives -1.28, -153.05 x 50 % gives -76.53.
    const QStringList expected = {
        "C001~|ALPHA~|||||||||",
        "||||||||||",
        "S1|ABC FUT|10%|NSE-FO|0012|10/04/2008|100.00|0.00|-100.00|-12.50|-50.00",
        "S1|ABC FUT|10%|NSE-FO|0012|02/05/2008|2.68|0.13|-2.55|-0.32|-1.28",
        "S2|XYZ FUT|15%|NSE-FO|0012|10/04/2008|50.50|0.00|-50.50|-6.31|-25.25",
        "||||||||||",
        "|CLIENT TOTAL*|*|*|*|*|153.18*|0.13*|-153.05*|-19.13*|-76.53*",
        "||||||||||",
    };
    // Rows go by series before date, so S1 of 02/05 stands ahead of S2 of 10/04. Cash is worked
    // out on the net and rounded per row: -2.55 x 12.5 % = -0.31875 shows as -0.32, and -12.50 -
    // 0.32 - 6.31 gives the total of -19.13.
    QCOMPARE(render(loadMarginDetail(*f.ctx.vDb, filter, QStringLiteral("12.5"), QStringLiteral("50"))), expected);
    const auto columns = marginDetailColumns(QStringLiteral("12.5"), QStringLiteral("50"));
    // Columns 9 and 10 are the last two cells of each detail row, and the caption repeats the rate
    // as it was passed in.
    QCOMPARE(columns[9].caption, QStringLiteral("Cash (12.5%)"));
    QCOMPARE(columns[10].caption, QStringLiteral("Share (50%)"));

    // Two parties: a header before each, a total after each.
    const QStringList two = render(loadMarginDetail(*f.ctx.vDb, {"NSE-FO", "0012", {}, {}, "C001", "C002", "S1"},
                                                    QStringLiteral("10"), QStringLiteral("10")));
    // The ~ mark appears on party header cells, so filtering on it picks out exactly the header
    // lines, in party order.
    QCOMPARE(two.filter(QStringLiteral("~")), (QStringList{"C001~|ALPHA~|||||||||", "C002~|BETA~|||||||||"}));
    QCOMPARE(two.filter(QStringLiteral("CLIENT TOTAL")).size(), 2);
    // The last party's total is followed by a blank line too, just as between parties.
    QCOMPARE(two.last(), QStringLiteral("||||||||||"));
}

void TestMarginRegister::detailWithoutRates() {
    Fixture f;
    const auto columns = marginDetailColumns(QString(), QString());
    QCOMPARE(columns[9].caption, QStringLiteral("Cash (%)"));
    QCOMPARE(columns[10].caption, QStringLiteral("Share (%)"));
    // An empty rate and a negative one both count as zero: a net of -40.00 still gives 0.00 in
    // Cash and Share. Index 2 is the first data row, after the party header and its blank line.
    const QStringList lines =
        render(loadMarginDetail(*f.ctx.vDb, {"NSE-EQ", {}, {}, {}, {}, {}, {}}, QString(), QStringLiteral("-5")));
    QCOMPARE(lines[2], QStringLiteral("INFY|INFOSYS|20%|NSE-EQ|E001|10/04/2008|40.00|0.00|-40.00|0.00|0.00"));
}

void TestMarginRegister::receiptEdit() {
    Fixture f;
    // COALESCE is needed because joining a NULL receipt with || would turn the whole text into
    // NULL. Ordering by rowid keeps the list stable across updates.
    const auto receipts = [&] {
        return f.column(QStringLiteral("SELECT PtyCode || ' ' || TrdDate || ' ' || ScpCode || '=' || "
                                       "COALESCE(ExRcpt, '-') FROM MrgnReg WHERE PtyCode = 'C001' ORDER BY rowid"));
    };
    const QStringList before = receipts();
    // These are the twelve cells of a summary row as shown. The edit gets nothing else to find its
    // rows by, so their order must follow the summary columns.
    const QStringList line = {"C001", "ALPHA", "NSE-FO", "0012", "10/04/2008", "30.00", "10.00", "150.50",
                              "0.00", "-150.50", "500.00", "1000.00"};
    // Cancel ends the edit (it used to ask again for ever); empty asks again;
    // 0 or text changes nothing.
    f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), std::nullopt);
    // An empty result tells the caller that nothing was stored, so the shown cell can stay as it
    // is.
    QCOMPARE(editMarginReceipt(*f.ctx.vDb, f.prompter, line), std::optional<QString>());
    // Three prompts are queued for each answer: the empty text and the two spaces each bring the
    // question back, and the third answer ends the edit without a change.
    for (const char* answer : {"0", "abc", "-5"}) {
        f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QString());
        f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("  "));
        f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QLatin1String(answer));
        QCOMPARE(editMarginReceipt(*f.ctx.vDb, f.prompter, line), std::optional<QString>());
    }
    // Compared once, after the cancel and all three refused answers, so a write by any of them
    // shows here.
    QCOMPARE(receipts(), before);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // 2500 on the line: every series row of that client, exchange, settlement and date.
    f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("2500"));
    // The result is the text for the grid, with two decimals. The table holds a number, which
    // SQLite writes as 2500.0 in the joined text below.
    QCOMPARE(editMarginReceipt(*f.ctx.vDb, f.prompter, line), std::optional<QString>(QStringLiteral("2500.00")));
    QCOMPARE(receipts(), (QStringList{"C001 02/05/2008 S1=-", "C001 10/04/2008 S1=2500.0", "C001 10/04/2008 S2=2500.0",
                                      "C001 15/04/2008 S1=-"}));
    // Stored as shown: 2.675 becomes 2.68.
    f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("2.675"));
    QCOMPARE(editMarginReceipt(*f.ctx.vDb, f.prompter, line), std::optional<QString>(QStringLiteral("2.68")));
    // C001 has a single S2 row, so the scalar reads exactly one of the two rows the edit has
    // changed.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT ExRcpt FROM MrgnReg WHERE ScpCode = 'S2' AND PtyCode = 'C001'"))
                 .toDouble(),
             2.68);

    // A total or blank line matches no row.
    const QStringList total = {"", "CLIENT TOTAL", "", "", "", "", "", "153.18", "300.13", "146.95", "", ""};
    f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("10"));
    // The amount 10 is acceptable in itself; the result is empty because the blank code, exchange,
    // settlement and date cells match no row.
    QCOMPARE(editMarginReceipt(*f.ctx.vDb, f.prompter, total), std::optional<QString>());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestMarginRegister::filterBoxChecks() {
    Fixture f;
    // The flag chooses the direction: true puts the highest settlement code first, false the
    // lowest.
    QCOMPARE(tradeSettlements(*f.ctx.vDb, QStringLiteral("NSE-FO"), true), (QStringList{"0013", "0012"}));
    QCOMPARE(tradeSettlements(*f.ctx.vDb, QStringLiteral("NSE-FO"), false), (QStringList{"0012", "0013"}));
    // Trades without a settlement code offer nothing.
    QCOMPARE(tradeSettlements(*f.ctx.vDb, QStringLiteral("NSE-EQ"), true), QStringList());
    // Spaces around the code and its letter case do not matter.
    QVERIFY(partyExists(*f.ctx.vDb, QStringLiteral(" c001 ")));
    QVERIFY(!partyExists(*f.ctx.vDb, QStringLiteral("C999")));
    QCOMPARE(seriesName(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("S2")),
             std::optional<QString>(QStringLiteral("XYZ FUT")));
    // A series is looked up within its exchange, so S2 of NSE-FO is unknown under NSE-EQ.
    QCOMPARE(seriesName(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("S2")), std::optional<QString>());
}

void TestMarginRegister::amountsRoundHalvesAwayFromZero() {
    struct Case {
        double value;
        const char* shown;
    };
    // As doubles, 2.675 and 1.005 lie just below the half, so rounding their exact binary values
    // would give 2.67 and 1.00. 0.125 is exact and would become 0.12 under half-to-even rounding.
    // -0.001 must not show as -0.00.
    for (const Case& c : {Case{2.675, "2.68"}, Case{0.125, "0.13"}, Case{1.005, "1.01"}, Case{-2.675, "-2.68"},
                          Case{0, "0.00"}, Case{-0.001, "0.00"}, Case{1234567.5, "1234567.50"}})
        QCOMPARE(amountText(c.value), QLatin1String(c.shown));
    // Paise are whole hundredths held in an integer, which keeps sums exact. For -5 the whole part
    // is zero, so the sign has to be written separately from it.
    QCOMPARE(paiseOf(QStringLiteral("-150.50")), qint64(-15050));
    QCOMPARE(paiseText(-5), QStringLiteral("-0.05"));
    QCOMPARE(paiseText(123456), QStringLiteral("1234.56"));
}

// The guiless main needs no display. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestMarginRegister)
#include "tst_marginregister.moc"
