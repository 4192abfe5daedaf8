// Voucher detail, edit and delete: the whole voucher behind a line, the
// locks, and deleting exactly the voucher meant.

#include "FinanceFixture.h"
#include "VoucherEntry.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::finance;
using financefixture::Fixture;

// Follows a single ledger line to its whole voucher and checks how VoucherEntry shows, locks and
// deletes it. Each test builds its own Fixture, seeds it with eight rows and passes the rowid of
// one line to showDetail, editVoucher or deleteVoucher. Answers and messages are queued in the
// fixture's prompter before the call, because the call itself asks the questions. The outcome is
// then read from the entry's state and from the Ledger table, and the prompter is checked last.
class TestVoucherDetail : public QObject {
    Q_OBJECT
private slots:
    void detailShowsWholeVoucher();
    void billAndVjvLines();
    void carryForwardVoucherIsLocked();
    void deleteFromLineRemovesAllItsRows();
    void deleteInDetailRemovesTheVoucherShown();
    void deleteOfChangedVoucherIsRefused();
    void failedDeleteRollsBack();
};

namespace {

// The JRNL voucher has three rows that balance, 100 debit against 60 and 40 credit, and the tests
// count on eight rows in all. Five rows carry serial 041501, so a voucher is known only by type,
// book and serial together. The lower-case name and padded narration of the first row come out in
// the detail as ABBOTT LTD and FEES.
void seed(Fixture& f) {
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "abbott ltd", 100, 0, QVariant(), " fees "});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 60});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C003", "ZED BROKER", 0, 40});
    // Same serial, another book and another type: other vouchers.
    f.post({"Jrnl", "OPNG", "15/04/2008", "041501", "C001", "ABBOTT LTD", 0, 5});
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C001", "ABBOTT LTD", 0, 7});
    f.post({"Bill", "NSE-FO", "30/04/2008", "12", "C001", "ABBOTT LTD", 900, 0, "S001"});
    f.post({"VJV", "NSE-FO", "30/04/2008", "13", "C001", "ABBOTT LTD", 0, 9, "S001"});
    f.post({"Jrnl", "OPNG", "01/04/2008", "CFC/000001", "C002", "BROWN & CO", 0, 500});
}

// The condition must pick out one row, since a single value is read. C001 stands in five seeded
// rows and C002 in two, so they need a book or type beside the party code; C003 alone is enough.
qint64 rowOf(Fixture& f, const QString& where) {
    return f.value("SELECT rowid FROM Ledger WHERE " + where).toLongLong();
}

} // namespace

void TestVoucherDetail::detailShowsWholeVoucher() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    // Enter on the party's journal line of a party ledger.
    QCOMPARE(e.showDetail(kStatePartyLedger, rowOf(f, "PtyCode = 'C002' AND BookCode = 'JRNL'"), "Jrnl"),
             VoucherEntry::DetailResult::Shown);
    QCOMPARE(e.state(), kStateVoucherDetail);
    QCOMPARE(e.title(), QStringLiteral("VOUCHER DETAIL"));
    QVERIFY(!e.editable());
    QCOMPARE(e.fields.type, QStringLiteral("Jrnl"));
    QCOMPARE(e.fields.book, QStringLiteral("JRNL"));
    QCOMPARE(e.fields.bookName, QStringLiteral("JOURNAL BOOK"));
    QCOMPARE(e.fields.date, QStringLiteral("15/04/2008"));
    QCOMPARE(e.fields.weekday, QStringLiteral("TUESDAY"));
    QCOMPARE(e.fields.serial, QStringLiteral("041501"));
    // The rowid passed in was that of the C002 line, yet all three lines come back, beginning with
    // C001.
    QCOMPARE(e.lines().size(), 3);
    QCOMPARE(e.lines().at(0).cells(), QStringList({"1", "C001", "ABBOTT LTD", "100.00", "0.00", "FEES", "", "", ""}));
    QCOMPARE(e.debitTotal(), QStringLiteral("100.00"));
    QCOMPARE(e.creditTotal(), QStringLiteral("100.00"));
    QCOMPARE(e.netTotal(), QStringLiteral("0.00"));
    // Esc goes back to the ledger.
    QCOMPARE(e.leaveDetail(), kStatePartyLedger);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::billAndVjvLines() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    const qint64 bill = rowOf(f, "Type = 'Bill'"), vjv = rowOf(f, "Type = 'VJV'");
    QCOMPARE(e.showDetail(kStatePartyLedger, bill, "Bill"), VoucherEntry::DetailResult::BillPrint);
    QCOMPARE(e.showDetail(kStatePartyLedger, vjv, "Vjv"), VoucherEntry::DetailResult::Nothing);
    QCOMPARE(e.state(), QString());
    // No prompt is queued for these calls: edit and delete of a bill or VJV line give up without a
    // question or a message.
    QVERIFY(!e.editVoucher(kStatePartyLedger, bill, "Bill"));
    QVERIFY(!e.editVoucher(kStatePartyLedger, vjv, "Vjv"));
    QCOMPARE(e.deleteVoucher(bill, "Bill"), VoucherEntry::DeleteResult::Nothing);
    QCOMPARE(e.deleteVoucher(vjv, "Vjv"), VoucherEntry::DeleteResult::Nothing);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 8);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::carryForwardVoucherIsLocked() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    const qint64 cfc = rowOf(f, "SrNo = 'CFC/000001'");
    f.prompter.expectMessage("You can not edit this voucher.\n\nVoucher is locked by software.", Icon::Critical);
    // editVoucher loads the detail before it refuses. That is why deleteShownVoucher below has a
    // voucher to work on without a showDetail call.
    QVERIFY(!e.editVoucher(kStateGeneralLedger, cfc, "Jrnl"));
    QCOMPARE(e.state(), kStateVoucherDetail);  // the detail stays on screen
    f.prompter.expectMessage("You can not delete this voucher.\n\nVoucher is locked by software.", Icon::Critical);
    // Only the lock message is queued and no yes/no question, so the lock has to be tested before
    // the user is asked.
    QCOMPARE(e.deleteVoucher(cfc, "Jrnl"), VoucherEntry::DeleteResult::Locked);
    f.prompter.expectMessage("You can not delete this voucher.\n\nVoucher is locked by software.", Icon::Critical);
    QCOMPARE(e.deleteShownVoucher(), VoucherEntry::DeleteResult::Locked);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger WHERE SrNo = 'CFC/000001'"), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::deleteFromLineRemovesAllItsRows() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    const qint64 line = rowOf(f, "PtyCode = 'C003'");
    f.prompter.expectYesNo("Delete Voucher ?\rType : Jrnl, Serial No. : 041501", Answer::No);
    QCOMPARE(e.deleteVoucher(line, "Jrnl"), VoucherEntry::DeleteResult::Declined);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 8);
    f.prompter.expectYesNo("Delete Voucher ?\rType : Jrnl, Serial No. : 041501", Answer::Yes);
    f.prompter.expectMessage("Voucher Deleted Sucessfully.", Icon::Information);
    QCOMPARE(e.deleteVoucher(line, "Jrnl"), VoucherEntry::DeleteResult::Deleted);
    // All three rows of the journal; the same serial in other books and
    // types stays.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger WHERE BookCode = 'JRNL'"), 0);
    // Five rows had this serial; without the three journal rows, the OPNG and CASH ones are left.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger WHERE SrNo = '041501'"), 2);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::deleteInDetailRemovesTheVoucherShown() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    // The detail of the opening-book voucher 041501 (one row), opened from a
    // ledger while the register's selection may be any other voucher.
    QCOMPARE(e.showDetail(kStatePartyLedger, rowOf(f, "BookCode = 'OPNG' AND SrNo = '041501'"), "Jrnl"),
             VoucherEntry::DetailResult::Shown);
    f.prompter.expectYesNo("Delete Voucher ?\rType : Jrnl, Serial No. : 041501", Answer::Yes);
    f.prompter.expectMessage("Voucher Deleted Sucessfully.", Icon::Information);
    // No rowid is passed: the voucher is the one in the detail, and the state then goes back to
    // the ledger it was opened from.
    QCOMPARE(e.deleteShownVoucher(), VoucherEntry::DeleteResult::Deleted);
    QCOMPARE(e.state(), kStatePartyLedger);
    QCOMPARE(f.rows("SELECT BookCode, Type, COUNT(*) FROM Ledger WHERE SrNo = '041501' GROUP BY BookCode, Type "
                    "ORDER BY BookCode"),
             QList<QStringList>({{"CASH", "Rcpt", "1"}, {"JRNL", "Jrnl", "3"}}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::deleteOfChangedVoucherIsRefused() {
    Fixture f;
    seed(f);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QCOMPARE(e.showDetail(kStateVoucherRegister, rowOf(f, "PtyCode = 'C001' AND BookCode = 'JRNL'"), "Jrnl"),
             VoucherEntry::DetailResult::Shown);
    // Another workstation adds a line to the voucher after it was shown.
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C004", "IDLE CLIENT", 0, 1});
    f.prompter.expectYesNo("Delete Voucher ?\rType : Jrnl, Serial No. : 041501", Answer::Yes);
    f.prompter.expectMessage("Unable To Delete Voucher.\rError : The voucher has been changed since it was shown.",
                             Icon::Critical);
    // The change is noticed after the Yes, at the delete itself. Nothing is removed, so the three
    // seeded rows and the added one make four, and the detail stays open.
    QCOMPARE(e.deleteShownVoucher(), VoucherEntry::DeleteResult::Failed);
    QCOMPARE(e.state(), kStateVoucherDetail);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger WHERE BookCode = 'JRNL'"), 4);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherDetail::failedDeleteRollsBack() {
    Fixture f;
    seed(f);
    // C003 is the last row of the journal, so other rows may already be deleted when the trigger
    // fires. ABORT undoes only the statement that failed, so getting all three rows back takes a
    // rollback of the whole delete. The trigger's text is what the user sees as the error.
    f.exec("CREATE TEMP TRIGGER keepC003 BEFORE DELETE ON main.Ledger WHEN OLD.PtyCode = 'C003' "
           "BEGIN SELECT RAISE(ABORT, 'row is held'); END");
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    f.prompter.expectYesNo("Delete Voucher ?\rType : Jrnl, Serial No. : 041501", Answer::Yes);
    f.prompter.expectMessage("Unable To Delete Voucher.\rError : row is held", Icon::Critical);
    QCOMPARE(e.deleteVoucher(rowOf(f, "PtyCode = 'C001' AND BookCode = 'JRNL'"), "Jrnl"),
             VoucherEntry::DeleteResult::Failed);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger WHERE BookCode = 'JRNL'"), 3);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestVoucherDetail)
#include "tst_voucherdetail.moc"
