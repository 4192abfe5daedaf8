// The trial balances, the account ledger and the voucher register against
// figures worked out by hand on a small year file.

#include "FinanceDisplay.h"
#include "FinanceFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::finance;
using financefixture::Fixture;

// Loads each finance display from a small set of postings and compares its rows, totals, balance
// texts and colours with fixed figures. Qt Test runs the private slots as separate cases, and each
// builds its own Fixture before loading anything. All but the account check call seed first,
// because their expected numbers are sums over those postings. Small helpers build party criteria
// and flatten loaded lines into string lists, so a whole grid is compared at once, row order
// included.
class TestFinanceDisplay : public QObject {
    Q_OBJECT
private slots:
    void partyLedgerFromYearStart();
    void partyLedgerFromLaterDate();
    void ledgerFilterAndColours();
    void openingBookLedgerListsNothing();
    void accountCheck();
    void partyTrialBalance();
    void generalTrialBalance();
    void voucherRegister();
};

namespace {

// The postings all the cases read.
void seed(Fixture& f) {
    // The two numbers after the name are debit and credit. C001 nets to zero by the end of April
    // (500 + 700 credit against 1200 debit), and the zero-balance checks depend on that.
    f.post({"Jrnl", "OPNG", "01/04/2008", "CFC/000001", "C001", "ABBOTT LTD", 0, 500});
    f.post({"Bill", "NSE-FO", "10/04/2008", "B1", "C001", "ABBOTT LTD", 1200, 0, "S001"});
    f.post({"Rcpt", "CASH", "12/04/2008", "041201", "C001", "ABBOTT LTD", 0, 700, QVariant(), "by cash"});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 300});
    // Shares voucher 041501 with the row above, so one journal yields two register lines whose 300
    // debit and 300 credit cancel.
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C003", "ZED BROKER", 300, 0});
    f.post({"Pymt", "CASH", "20/04/2008", "042001", "RENT", "RENT", 100, 0});
    // Book and account are both BANK1 here, the input for the check that such a row is listed
    // once.
    f.post({"Jrnl", "BANK1", "25/04/2008", "042501", "BANK1", "STATE BANK", 40, 0});
    // Falls after 30/04/2008, so it separates the April figures from the full-year ones: C002
    // stands at 300 credit in April and 350 for the year.
    f.post({"Rcpt", "CASH", "01/05/2008", "050101", "C002", "BROWN & CO", 0, 50});
    // An opening row dated later still counts as opening.
    f.post({"Jrnl", "OPNG", "10/06/2008", "CFC/000002", "C003", "ZED BROKER", 0, 10});
}

// The leading false selects the party ledger rather than the general one. The end date and the
// year start are fixed, so cases vary only account, start date and type filter.
LedgerCriteria party(const QString& account, const QString& from, const QString& filter = QStringLiteral("All")) {
    return {false, account, from, QStringLiteral("31/03/2009"), filter, true, QStringLiteral("01/04/2008")};
}

QList<QStringList> cells(const QList<LedgerLine>& lines) {
    QList<QStringList> out;
    for (const LedgerLine& l : lines) out << l.cells();
    return out;
}

QList<QStringList> cells(const TrialBalance& tb) {
    QList<QStringList> out;
    for (const TrialBalanceLine& l : tb.lines) out << l.cells();
    return out;
}

} // namespace

void TestFinanceDisplay::partyLedgerFromYearStart() {
    Fixture f;
    seed(f);
    // The lower-case code must still find the postings stored under C001.
    const Ledger l = loadLedger(f.db(), party("c001", "01/04/2008"));
    QVERIFY(l.found);
    QCOMPARE(l.title, QStringLiteral("PARTY LEDGER"));
    QCOMPARE(l.caption, QStringLiteral("Finance - Party Ledger"));
    // The OPNG posting is dated on the start date itself, yet it feeds the opening balance and
    // gets no line of its own.
    QCOMPARE(l.openingCredit, QStringLiteral("500.00"));
    QCOMPARE(l.openingDebit, QString());
    // This text is signed as credit minus debit: 500 credit reads (500), while a debit opening of
    // 700 reads (-700).
    QCOMPARE(l.openingText, QStringLiteral("(500)"));
    // The running balance starts from the opening: 1200 - 500 = 700.00 Dr, then 700 - 700 = 0.00,
    // which is written with Dr. The narration "by cash" is expected in capitals.
    QCOMPARE(cells(l.lines), QList<QStringList>({
                                 {"10/04/2008", "Bill", "NSE-FO", "S001", "B1", "", "1200.00", "0.00", "700.00 Dr", ""},
                                 {"12/04/2008", "Rcpt", "Cash", "", "041201", "", "0.00", "700.00", "0.00 Dr", "BY CASH"},
                             }));
    QCOMPARE(l.lines.at(0).bookCode, QStringLiteral("NSE-FO"));
    QCOMPARE(l.lines.at(1).bookCode, QStringLiteral("CASH"));
    // In a party ledger a debit balance is red, a credit balance blue and zero black.
    QCOMPARE(l.lines.at(0).runningTone, Tone::Red);
    QCOMPARE(l.lines.at(1).runningTone, Tone::Black);
    QCOMPARE(l.lines.at(0).typeTone, Tone::Black);
    QCOMPARE(l.lines.at(1).typeTone, Tone::Green);
    QCOMPARE(amountText(l.totalDebit), QStringLiteral("1200.00"));
    QCOMPARE(amountText(l.totalCredit), QStringLiteral("700.00"));
    QCOMPARE(l.closingText, QStringLiteral("0.00 Dr"));
    QCOMPARE(l.closingTone, Tone::Black);
}

void TestFinanceDisplay::partyLedgerFromLaterDate() {
    Fixture f;
    seed(f);
    const Ledger l = loadLedger(f.db(), party("C001", "11/04/2008"));
    // Everything before 11/04/2008 rolls into the opening: 1200 debit less 500 credit leaves 700
    // debit, and only the receipt of the 12th remains as a line.
    QCOMPARE(l.openingDebit, QStringLiteral("700.00"));
    QCOMPARE(l.openingCredit, QString());
    QCOMPARE(l.openingText, QStringLiteral("(-700)"));
    QCOMPARE(l.lines.size(), 1);
    QCOMPARE(l.lines.at(0).runningText, QStringLiteral("0.00 Dr"));
    QCOMPARE(l.closingText, QStringLiteral("0.00 Dr"));
    // A party with no rows at all.
    const Ledger idle = loadLedger(f.db(), party("C004", "11/04/2008"));
    // A zero opening is written on the credit side as 0.00 instead of being left blank. Only a
    // blank account code makes the ledger count as not found.
    QCOMPARE(idle.openingCredit, QStringLiteral("0.00"));
    QVERIFY(idle.lines.isEmpty());
    QVERIFY(!loadLedger(f.db(), party("  ", "11/04/2008")).found);
}

void TestFinanceDisplay::ledgerFilterAndColours() {
    Fixture f;
    seed(f);
    // The filter drops the bill from both the lines and the balance but keeps the opening, hence
    // 500 + 700 = 1200.00 Cr.
    const Ledger rcpt = loadLedger(f.db(), party("C001", "01/04/2008", "Rcpt"));
    QCOMPARE(rcpt.lines.size(), 1);
    QCOMPARE(rcpt.lines.at(0).type, QStringLiteral("Rcpt"));
    QCOMPARE(rcpt.closingText, QStringLiteral("1200.00 Cr"));  // opening plus the receipt
    QCOMPARE(rcpt.closingTone, Tone::Blue);
    // The combined filter accepts payments and receipts, so C002 keeps its receipt of 50 and loses
    // its journal.
    QCOMPARE(loadLedger(f.db(), party("C002", "01/04/2008", "Pymt/Rcpt")).lines.size(), 1);
    QCOMPARE(loadLedger(f.db(), party("C001", "01/04/2008", "Bill")).lines.size(), 1);

    // The cash book: a debit balance is blue; its lines show the party side.
    LedgerCriteria cash{true, "CASH", "01/04/2008", "30/04/2008", "All", true, "01/04/2008"};
    // Seen from the book, the sides swap: the party's credit of 700 is a debit to cash, and the
    // rent debit of 100 is a credit, leaving 600.00 Dr. The receipt of 1 May is past the end date.
    const Ledger c = loadLedger(f.db(), cash);
    QCOMPARE(c.title, QStringLiteral("GENERAL LEDGER"));
    QCOMPARE(c.lines.size(), 2);
    QCOMPARE(c.lines.at(0).cells().mid(6, 3), QStringList({"700.00", "0.00", "700.00 Dr"}));
    QCOMPARE(c.lines.at(0).runningTone, Tone::Blue);
    QCOMPARE(c.lines.at(1).cells().mid(6, 3), QStringList({"0.00", "100.00", "600.00 Dr"}));
    QCOMPARE(c.closingText, QStringLiteral("600.00 Dr"));
    QCOMPARE(c.closingTone, Tone::Blue);
    // A row whose book and account are the same account counts once, as
    // the account's side.
    LedgerCriteria bank{true, "BANK1", "01/04/2008", "31/03/2009", "All", false, "01/04/2008"};
    const Ledger b = loadLedger(f.db(), bank);
    QCOMPARE(b.lines.size(), 1);
    QCOMPARE(b.closingText, QStringLiteral("40.00 Dr"));
    QCOMPARE(b.lines.at(0).book, QStringLiteral("Sbi"));
    // Index 8 is where cells() puts the running balance, so the flag decides the width of that
    // column.
    QCOMPARE(ledgerColumns(false).at(8).width, 100);
    QCOMPARE(ledgerColumns(true).at(8).width, 1500);
}

void TestFinanceDisplay::openingBookLedgerListsNothing() {
    Fixture f;
    seed(f);
    LedgerCriteria opng{true, "OPNG", "01/04/2008", "31/03/2009", "All", true, "01/04/2008"};
    const Ledger l = loadLedger(f.db(), opng);
    QVERIFY(l.lines.isEmpty());
    // Both opening postings count, 500 + 10 = 510, although one is dated 10/06/2008. Taken from
    // the book's side, their credits become a debit.
    QCOMPARE(l.openingDebit, QStringLiteral("510.00"));
    QCOMPARE(l.closingText, QStringLiteral("510.00 Dr"));
}

void TestFinanceDisplay::accountCheck() {
    Fixture f;
    // No postings are seeded, so these names come from what the Fixture sets up itself. The code
    // is matched without regard to case or surrounding spaces, and the returned name carries a
    // leading space.
    QCOMPARE(ledgerAccountName(f.db(), false, " c001 "), std::optional<QString>(" ABBOTT LTD"));
    QCOMPARE(ledgerAccountName(f.db(), false, "C002"), std::optional<QString>(" BROWN & CO"));
    // Each ledger kind accepts only its own accounts: a book is refused as a party, and a party or
    // GRP1 is refused as a general account.
    QVERIFY(!ledgerAccountName(f.db(), false, "CASH"));
    QVERIFY(!ledgerAccountName(f.db(), true, "C001"));
    QVERIFY(!ledgerAccountName(f.db(), true, "GRP1"));
    QCOMPARE(ledgerAccountName(f.db(), true, "rent"), std::optional<QString>(" RENT"));
}

void TestFinanceDisplay::partyTrialBalance() {
    Fixture f;
    seed(f);
    TrialBalanceCriteria c{false, "", "", "30/04/2008", BalanceType::All};
    TrialBalance tb = loadTrialBalance(f.db(), c);
    // Rows run from the debit balance through zero to the credit balance, not by code. C003 shows
    // 300 - 10 = 290 because its opening row counts despite its June date.
    QCOMPARE(cells(tb), QList<QStringList>({
                            {"C003", "ZED BROKER", "290.00", "0.00"},
                            {"C001", "ABBOTT LTD", "0.00", "0.00"},
                            {"C002", "BROWN & CO", "0.00", "300.00"},
                        }));
    QCOMPARE(tb.totalDebitText(), QStringLiteral("290.00"));
    QCOMPARE(tb.totalCreditText(), QStringLiteral("300.00"));
    c.balanceType = BalanceType::NonZero;
    QCOMPARE(loadTrialBalance(f.db(), c).lines.size(), 2);
    c.balanceType = BalanceType::OnlyZero;
    tb = loadTrialBalance(f.db(), c);
    QCOMPARE(tb.lines.size(), 1);
    QCOMPARE(tb.lines.at(0).code, QStringLiteral("C001"));
    // The whole year, and a range of accounts.
    c = {false, "C002", "C003", "31/03/2009", BalanceType::All};
    // The range includes both ends.
    QCOMPARE(cells(loadTrialBalance(f.db(), c)), QList<QStringList>({
                                                     {"C003", "ZED BROKER", "290.00", "0.00"},
                                                     {"C002", "BROWN & CO", "0.00", "350.00"},
                                                 }));
    // Only one end of the range: every account.
    c.accountTo.clear();
    QCOMPARE(loadTrialBalance(f.db(), c).lines.size(), 3);
    QCOMPARE(balanceTypeOf("Account (Only-Zero)"), std::optional<BalanceType>(BalanceType::OnlyZero));
}

void TestFinanceDisplay::generalTrialBalance() {
    Fixture f;
    seed(f);
    TrialBalanceCriteria c{true, "", "", "30/04/2008", BalanceType::All};
    const TrialBalance tb = loadTrialBalance(f.db(), c);
    // These rows run in code order, and all the parties are folded into one ZPCTRL line: 290 debit
    // less 300 credit gives 10 credit. The books OPNG, JRNL and NSE-FO get no line, and the two
    // totals are not expected to agree.
    QCOMPARE(cells(tb), QList<QStringList>({
                            {"BANK1", "STATE BANK", "0.00", "40.00"},
                            {"CASH", "CASH BOOK", "600.00", "0.00"},
                            {"RENT", "RENT", "100.00", "0.00"},
                            {"ZPCTRL", "PARTY CONTROL A/C.", "0.00", "10.00"},
                        }));
    QCOMPARE(tb.totalDebitText(), QStringLiteral("700.00"));
    QCOMPARE(tb.totalCreditText(), QStringLiteral("50.00"));
    // The party control line is the sum of the party trial balance.
    double parties = 0;
    // Looping over a member of the returned temporary is sound because the range reference keeps
    // the whole object alive until the loop ends.
    for (const TrialBalanceLine& l : loadTrialBalance(f.db(), {false, "", "", "30/04/2008", BalanceType::All}).lines)
        parties += l.balance;
    // Balances are signed with debit positive, so both sides are 290 + 0 - 300 = -10. The check
    // relies on the control line coming last.
    QCOMPARE(tb.lines.last().balance, parties);
    // No party rows at all: the control line is zero.
    f.exec("DELETE FROM Ledger WHERE PtyCode LIKE 'C%'");
    c.balanceType = BalanceType::OnlyZero;
    // CASH, RENT and BANK1 still have non-zero balances from the rent payment and the bank
    // journal, so the control line alone passes the zero filter.
    const TrialBalance zero = loadTrialBalance(f.db(), c);
    QCOMPARE(zero.lines.size(), 1);
    QCOMPARE(zero.lines.at(0).code, kPartyControlCode);
}

void TestFinanceDisplay::voucherRegister() {
    Fixture f;
    seed(f);
    RegisterCriteria c{"All", "01/04/2008", "31/03/2009", "", ""};
    QList<RegisterLine> all = loadVoucherRegister(f.db(), c);
    // Nine postings are seeded and one of them is a bill, which leaves eight.
    QCOMPARE(all.size(), 8);  // never the bill
    for (const RegisterLine& l : all) QVERIFY(l.type != QLatin1String("Bill"));
    // The register takes type words such as "receipt" and "Journal", while the loaded lines carry
    // the short forms Rcpt and Jrnl.
    c = {"receipt", "01/04/2008", "31/03/2009", "", ""};
    QList<RegisterLine> r = loadVoucherRegister(f.db(), c);
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(0).cells(), QStringList({"12/04/2008", "Rcpt", "CASH", "041201", "C001", "ABBOTT LTD", "BY CASH",
                                           "0.00", "700.00"}));
    QCOMPARE(r.at(0).typeTone, Tone::Green);
    c = {"All", "13/04/2008", "30/04/2008", "", ""};
    QStringList order;
    for (const RegisterLine& l : loadVoucherRegister(f.db(), c)) order << l.type + "/" + l.party;
    // Lines come in date order, and the two rows of voucher 041501 stay together with C002 before
    // C003.
    QCOMPARE(order, QStringList({"Jrnl/C002", "Jrnl/C003", "Pymt/RENT", "Jrnl/BANK1"}));
    // Empty dates leave the period open, so C002's April journal and May receipt are both found.
    c = {"All", "", "", "C002", "C002"};
    QCOMPARE(loadVoucherRegister(f.db(), c).size(), 2);
    c = {"Journal", "", "", "", ""};
    // The two opening rows are journals as well, so they join the three posted under JRNL and
    // BANK1.
    QCOMPARE(loadVoucherRegister(f.db(), c).size(), 5);
    // The book column: the book's short name, else its code.
    QCOMPARE(loadVoucherRegister(f.db(), c).first().book, QStringLiteral("OPNG"));
    // An empty type is not read as "All": the load must throw.
    c.voucherType = "";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, loadVoucherRegister(f.db(), c));
}

// Runs the cases under QCoreApplication, so nothing here may create a widget. The moc include that
// follows is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFinanceDisplay)
#include "tst_financedisplay.moc"
