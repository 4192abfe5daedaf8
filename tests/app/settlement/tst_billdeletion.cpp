// Bill deletion: the settlement goes back to not billed, the ledger exactly
// to what it was before the bills, the registers of the settlement are
// emptied; one transaction.

#include "BillDeletion.h"
#include "BillGeneration.h"
#include "BillsFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using billsfixture::Fixture;

// Runs DeleteSettlementBills on a new fixture in each test and compares text dumps of its tables
// taken before and after. Three tests bill NSE-FO S01 through generate() first, because deletion
// needs bills to work on; the fourth sets the billed mark by hand. Questions and messages are
// queued on the prompter before the run that shows them, and prompter.ok() then tells whether the
// dialogue went as queued. The dumps have to follow the setup SQL, or the setup would count as a
// change.
class TestBillDeletion : public QObject {
    Q_OBJECT

private slots:
    void bringsTheLedgerBackToItsStateBeforeTheBills();
    void unbilledSettlementIsNotFound();
    void declinedChangesNothing();
    void forcedFailureKeepsTheSettlementBilled();
};

namespace {

void generate(Fixture& f) {
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
}

} // namespace

void TestBillDeletion::bringsTheLedgerBackToItsStateBeforeTheBills() {
    Fixture f;
    // C001's bill gets the number S01/00002, so S01/00009 can come only from this insert. Finding
    // it at the end shows that neither the first generation nor the deletion rewrote vBillBack.
    f.db().exec("INSERT INTO vBillBack (PtyCode, BillNo) VALUES ('C001', 'S01/00009')");
    const QStringList ledgerBefore = f.ledger();
    generate(f);
    // Without this check, a generation that posted nothing would let the final ledger comparison
    // pass.
    QVERIFY(f.ledger() != ledgerBefore);

    f.prompter.expectYesNo(kDeleteBill, Answer::Yes);
    f.prompter.expectMessage(kBillPostingDeleted, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(DeleteSettlementBills(run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    QCOMPARE(f.ledger(), ledgerBefore);
    // Bill fields emptied; the brought-forward option row keeps the marks the
    // option marking gave it; other settlements and exchanges untouched.
    QCOMPARE(f.trades(), QStringList({"1|NULL|NULL|NULL|0|0", "2|NULL|NULL|NULL|0|0", "3|NULL|NULL|NULL|0|0",
                                      "4|NULL|NULL|NULL|0|0", "5|NULL|NULL|NULL|100|100", "6|NULL|NULL|NULL|0|0",
                                      "7|S00/00002|S00/00001|30/04/2008|1|1", "8|NULL|NULL|NULL|NULL|NULL",
                                      "9|NULL|NULL|NULL|NULL|NULL"}));
    // The settlement's whole charges and commission registers go.
    QCOMPARE(f.charges(), QStringList({"NSE-FO|S00|03/03/2008|C001|Client One|ALL|TO|9.99|0|STAX|Service Tax|"}));
    QCOMPARE(f.commission(), QStringList({"NSE-FO|S00|CMS1|1|-1"}));
    QCOMPARE(f.settlements(), QStringList({"NSE-EQ|E01|0", "NSE-FO|S00|-1", "NSE-FO|S01|0"}));
    QCOMPARE(f.rows("SELECT PtyCode, BillNo FROM vBillBack"), QStringList({"C001|S01/00009"}));
}

void TestBillDeletion::unbilledSettlementIsNotFound() {
    Fixture f;
    // The mark says S01 is billed while the ledger has no bill for it under NSE-FO, so the
    // deletion has to decline on the missing bills. No question is queued.
    f.db().exec("UPDATE Settlement SET BillPrc = -1 WHERE SettCode = 'S01'");
    const QStringList before = f.state();
    f.prompter.expectMessage(kBillPostingNotFound, Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(DeleteSettlementBills(run), StepOutcome::Declined);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
}

void TestBillDeletion::declinedChangesNothing() {
    Fixture f;
    generate(f);
    const QStringList billed = f.state();
    f.prompter.expectYesNo(kDeleteBill, Answer::No);
    RunContext run = f.run();
    QCOMPARE(DeleteSettlementBills(run), StepOutcome::Declined);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), billed);
}

void TestBillDeletion::forcedFailureKeepsTheSettlementBilled() {
    Fixture f;
    generate(f);
    // Rows with ChargeOn RND come from the generation's round-offs. ABORT undoes just the failing
    // statement and leaves the transaction open, so the step has to roll back the rest itself.
    f.db().exec("CREATE TRIGGER forced BEFORE DELETE ON ChrgReg WHEN OLD.ChargeOn = 'RND' BEGIN "
                "SELECT RAISE(ABORT, 'forced'); END");
    const QStringList billed = f.state();
    f.prompter.expectYesNo(kDeleteBill, Answer::Yes);
    f.prompter.expectMessage("forced\nWhile deleting the charges register (NSE-FO settlement S01): nothing has been "
                             "changed.",
                             Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(DeleteSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), billed);
    // Equal tables alone would not show a transaction left open on this connection.
    QCOMPARE(f.db().transactionDepth(), 0);
}

QTEST_GUILESS_MAIN(TestBillDeletion)
#include "tst_billdeletion.moc"
