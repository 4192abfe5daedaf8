// The finance window on a small year file: the keys of the entry panel, the
// ledger, the trial balance with its drill-down, the voucher register with
// the detail, edit and delete, and its own print commands.

#include "../../../common/WhenModal.h"
#include "../FinanceFixture.h"
#include "FinanceListModel.h"
#include "PrintItems.h"
#include "frmFinance.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

using namespace quillon;
using namespace quillon::finance;
using financefixture::Fixture;

namespace {

// Puts a finance window on a Fixture's context and records what it would print. Reports and print
// options go to lambdas in place of the real runners, so no modal dialog stops a test. Several can
// be made on one Fixture in turn to check that data written through one is read by the next.
struct Window {
    Fixture& f;
    std::unique_ptr<frmFinance> form;
    QStringList reports;  // key | RptState | PtyFilt | from | to
    QStringList dialogs;  // caption
    // Read each time print options come up, so a test can switch between OK and Cancel from one
    // print to the next.
    bool cancel = false;

    explicit Window(Fixture& fixture, std::optional<MenuAction> mode = std::nullopt) : f(fixture) {
        // Made in the body because host and commands are declared after form and are not yet
        // constructed while form is being initialised.
        form = std::make_unique<frmFinance>(f.ctx, Services{f.prompter, host, f.clock, commands});
        // The unique_ptr owns the form; a form that also deleted itself on closing would be freed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        // QApplication::focusWidget() is null unless the form is in the active window, and nearly
        // all focus checks rely on it.
        QApplication::setActiveWindow(form.get());
        form->setReportRunner([this](const QString& key) {
            // The request lives in the shared context, so its values are copied out at the moment
            // the report is asked for.
            const ReportRequest& r = f.ctx.request;
            reports << QStringList{key, r.RptState, r.PtyFilt, r.DtFrom, r.DtTo}.join(u'|');
        });
        form->setPrintDialogRunner([this](frmPrintOptions& d) {
            dialogs << d.windowTitle();
            // Calls the dialog's own button handlers, so its checks and its filling of the request
            // still run.
            if (cancel) d.cmdCancel_Click();
            else d.cmdOk_Click();
        });
        // The mode must be one that financePreset has an entry for, since the result is
        // dereferenced. It is applied last, once the window is active and can take the focus.
        if (mode) form->applyPreset(*financePreset(*mode, f.ctx));
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }
    void enter(QWidget* w) { key(w, Qt::Key_Return); }
    // Types text into w (replacing what it holds) and presses Enter.
    void type(QLineEdit* w, const QString& text) {
        // The focus moves first, so the field left behind runs its check before the new text is in
        // place, as it would for a user.
        w->setFocus();
        w->setText(text);
        enter(w);
    }
    bool enabled(Button b) const { return form->button(b)->isEnabled(); }
    // Follows the order of toolbarButtons(), and the expected lists must do the same.
    QStringList enabledButtons() const {
        QStringList out;
        for (const ButtonDef& s : toolbarButtons())
            if (form->button(s.button)->isEnabled()) out << s.key;
        return out;
    }
    // Reads one column from all rows of the model, including those the view has not fetched yet. A
    // missing column gives an empty string.
    QStringList cells(FinanceListModel* m, int column) const {
        QStringList out;
        for (const auto& r : m->allRows()) out << r.cells.value(column);
        return out;
    }
    FakeHost host;
    RecordingCommands commands;
};

} // namespace

// Drives the window almost wholly by keys, then checks fields, focus and the Ledger table. Prompts
// are scripted just before the key that raises them, in the order in which they appear.
class TestFrmFinance : public QObject {
    Q_OBJECT
private slots:
    void entryKeysSaveAReceipt();
    void entryListKeysAndCancel();
    void enteredVoucherShowsInLedgerAndTrialBalance();
    void registerDetailEditDelete();
    void ledgerDetailAndDelete();
    void editMovesTheVoucherToAnotherDate();
    void refusedEditLeavesTheDetail();
    void printCommandsByState();
    void lookupsAndCalendar();
    void leavingAFieldRunsItsCheck();
    void listFetchesAsItScrolls();
    void closedWhileThePrintOptionsWait();
};

// Walks one receipt through the whole entry panel. At each stop a wrong value is tried before a
// right one where the field has a check, and the focus must stay or move on accordingly.
void TestFrmFinance::entryKeysSaveAReceipt() {
    Fixture f;
    Window w(f);
    QCOMPARE(w.form->windowTitle(), kFinanceCaption);
    QCOMPARE(w.form->vState(), QString());
    // F3 outside an entry does nothing; Ctrl+F9 adds.
    w.key(w.form->tlbFinance, Qt::Key_F3);
    w.key(w.form->tlbFinance, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(w.form->vState(), kStateAdd);
    QVERIFY(w.form->picEntry->isVisible());
    // Only Save is open during an entry, so no other command can replace the voucher halfway.
    QCOMPARE(w.enabledButtons(), QStringList({"Save"}));
    QCOMPARE(w.form->lblEntry_Title->text(), QStringLiteral("VOUCHER ENTRY (ADD)"));
    QCOMPARE(w.focus(), w.form->cmbType);
    // The proposed date comes from the fixture's clock.
    QCOMPARE(w.form->mskDate->text(), QStringLiteral("15/04/2008"));

    w.form->cmbType->setCurrentText(QStringLiteral("Rcpt"));
    QCOMPARE(w.form->lblTypeName->text(), QStringLiteral("RECEIPT"));
    QVERIFY(!w.form->mskDebit->isEnabled());
    w.enter(w.form->cmbType);
    QCOMPARE(w.focus(), w.form->mskHeadAc);
    // A journal book is no receipt's book.
    f.prompter.expectMessage(QStringLiteral("Invalid Book Code."), Icon::Critical);
    w.type(w.form->mskHeadAc, QStringLiteral("JRNL"));
    // A refused book code is cleared as well as reported, and the focus stays for another try.
    QCOMPARE(w.form->mskHeadAc->text(), QString());
    QCOMPARE(w.focus(), w.form->mskHeadAc);
    w.type(w.form->mskHeadAc, QStringLiteral("CASH"));
    QCOMPARE(w.form->lblHeadAcName->text(), QStringLiteral("CASH BOOK"));
    QCOMPARE(w.focus(), w.form->mskDate);
    f.prompter.expectMessage(QStringLiteral("Date must be in between 01/04/2008 and 31/03/2009"), Icon::Information);
    // The right day and month but one year too early, so only the working year's range can refuse
    // it.
    w.type(w.form->mskDate, QStringLiteral("15/04/2007"));
    QCOMPARE(w.focus(), w.form->mskDate);
    w.type(w.form->mskDate, QStringLiteral("13/04/2008"));
    QCOMPARE(w.form->lblDay->text(), QStringLiteral("SUNDAY"));
    // The proposed serial is month, day and a running number: 13 April and the first voucher of
    // that day give 04, 13 and 01.
    QCOMPARE(w.form->mskSrNo->text(), QStringLiteral("041301"));
    QCOMPARE(w.focus(), w.form->mskSrNo);
    w.enter(w.form->mskSrNo);
    QCOMPARE(w.focus(), w.form->mskPtyCode);
    f.prompter.expectMessage(QStringLiteral("Invalid A/c. Code."), Icon::Critical);
    w.type(w.form->mskPtyCode, QStringLiteral("NOPE"));
    QCOMPARE(w.focus(), w.form->mskPtyCode);
    w.type(w.form->mskPtyCode, QStringLiteral("C001"));
    QCOMPARE(w.form->lblPtyName->text(), QStringLiteral("ABBOTT LTD"));
    // Enter skips closed fields, so a receipt goes from the account straight to the credit.
    QCOMPARE(w.focus(), w.form->mskCredit);  // a receipt's debit is closed
    f.prompter.expectMessage(QStringLiteral("Amount must be numeric."), Icon::Critical);
    w.type(w.form->mskCredit, QStringLiteral("abc"));
    // A refused amount falls back to 0 and does not leave the bad text standing.
    QCOMPARE(w.form->mskCredit->text(), QStringLiteral("0"));
    w.type(w.form->mskCredit, QStringLiteral("250.5"));
    QCOMPARE(w.focus(), w.form->mskChqNo);
    w.type(w.form->mskChqNo, QStringLiteral("123"));
    QCOMPARE(w.focus(), w.form->cmbBankName);
    w.form->cmbBankName->setCurrentText(QStringLiteral("HDFC"));
    w.enter(w.form->cmbBankName);
    QCOMPARE(w.focus(), w.form->cmbBranch);
    w.enter(w.form->cmbBranch);
    QCOMPARE(w.focus(), w.form->txtNarrarion);
    QCOMPARE(w.form->currentLegend(), kNarrationLegend);
    // Enter on the narration completes the line and moves it into the list. The text is trimmed
    // and put in upper case on the way.
    w.type(w.form->txtNarrarion, QStringLiteral(" by cheque "));
    QCOMPARE(w.form->entryModel()->allRows().size(), 1);
    // The cells are line number, account, name, debit, credit, narration, cheque number, bank and
    // branch. Amounts show two decimals here only; the table keeps 250.5.
    QCOMPARE(w.form->entryModel()->allRows().at(0).cells,
             QStringList({"1", "C001", "ABBOTT LTD", "0.00", "250.50", "BY CHEQUE", "123", "HDFC", ""}));
    QCOMPARE(w.form->lblEntry_Credit->text(), QStringLiteral("250.50"));
    QCOMPARE(w.focus(), w.form->mskPtyCode);
    // The fields are reset for the next line, with 0 standing for no cheque number.
    QCOMPARE(w.form->mskChqNo->text(), QStringLiteral("0"));

    // F9 while entering does nothing; Enter on the empty account asks to save.
    w.key(w.form->mskPtyCode, Qt::Key_F9);
    QCOMPARE(w.form->entryModel()->allRows().size(), 1);
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Voucher Saved Sucessfully."), Icon::Information);
    w.type(w.form->mskPtyCode, QString());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The window was opened without a mode, so after saving it returns to the empty state and not
    // to a list.
    QCOMPARE(w.form->vState(), QString());
    QVERIFY(!w.form->picEntry->isVisible());
    QCOMPARE(w.enabledButtons(), QStringList({"Add", "Edit", "Delete", "Display", "Print", "Exit"}));
    QCOMPARE(f.rows("SELECT Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt, ChqNo, Bank, \"Desc\" FROM Ledger "
                    "WHERE BookCode = 'CASH'"),
             QList<QStringList>({{"Rcpt", "CASH", "13/04/2008", "041301", "C001", "0", "250.5", "123", "HDFC",
                                  "BY CHEQUE"}}));
}

void TestFrmFinance::entryListKeysAndCancel() {
    Fixture f;
    // Starts from the register so that dropping the entry has a screen to go back to.
    Window w(f, MenuAction::VoucherRegister);
    w.key(w.form->cmbVReg_Type, Qt::Key_F9);
    w.enter(w.form->cmbType);  // a journal takes the journal book
    QCOMPARE(w.form->mskHeadAc->text(), QStringLiteral("JRNL"));
    w.type(w.form->mskHeadAc, QStringLiteral("JRNL"));
    w.type(w.form->mskDate, QStringLiteral("15/04/2008"));
    w.enter(w.form->mskSrNo);
    // One debit of 100 and one credit of 60, so the journal is deliberately out of balance.
    for (const auto& [acct, debit, credit] : {std::tuple{"C001", "100", "0"}, std::tuple{"C002", "0", "60"}}) {
        w.type(w.form->mskPtyCode, QString::fromLatin1(acct));
        w.type(w.form->mskDebit, QString::fromLatin1(debit));
        // A debit other than zero makes Enter pass over the credit, so C001 goes straight to the
        // narration. C002 enters 0 as its debit and does stop at the credit.
        if (w.focus() == w.form->mskCredit) w.type(w.form->mskCredit, QString::fromLatin1(credit));
        QCOMPARE(w.focus(), w.form->txtNarrarion);
        w.type(w.form->txtNarrarion, QStringLiteral("fees"));
    }
    // Net is credit less debit: 60 - 100 = -40.
    QCOMPARE(w.form->lblEntry_Net->text(), QStringLiteral("-40.00"));
    // An unbalanced journal is not saved; Cancel keeps the lines.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Net Amount must be zero in 'Journal' Voucher."), Icon::Critical);
    w.key(w.form->mskPtyCode, Qt::Key_F3);
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Cancel);
    w.key(w.form->mskPtyCode, Qt::Key_F3);
    QCOMPARE(w.focus(), w.form->lvwEntry);
    QCOMPARE(w.form->currentLegend(), kEntryListLegend);
    // Enter on the second line puts it back into the fields.
    w.form->lvwEntry->setCurrentIndex(w.form->entryModel()->index(1, 0));
    // The question counts lines from 1 while the model counts from 0, so index 1 is entry 2.
    f.prompter.expectYesNo(QStringLiteral("Edit Entry (2) ?"), Answer::Yes);
    w.enter(w.form->lvwEntry);
    QCOMPARE(w.focus(), w.form->mskPtyCode);
    QCOMPARE(w.form->mskPtyCode->text(), QStringLiteral("C002"));
    // Enter on the unchanged account and on the zero debit leads on to the credit, where 100
    // replaces 60 and brings the net to 0.
    w.enter(w.form->mskPtyCode);
    w.enter(w.form->mskDebit);
    w.type(w.form->mskCredit, QStringLiteral("100"));
    w.type(w.form->txtNarrarion, QStringLiteral("fees"));
    QCOMPARE(w.form->lblEntry_Net->text(), QStringLiteral("0.00"));
    // The edited line replaces the old one; adding it as a third would also have changed the net.
    QCOMPARE(w.form->entryModel()->allRows().size(), 2);
    // Delete on a line asks first.
    w.form->lvwEntry->setFocus();
    w.form->lvwEntry->setCurrentIndex(w.form->entryModel()->index(0, 0));
    // Only the refusal is tried here, so both lines must still be there afterwards.
    f.prompter.expectYesNo(QStringLiteral("Delete Entry ?"), Answer::No);
    w.key(w.form->lvwEntry, Qt::Key_Delete);
    QCOMPARE(w.form->entryModel()->allRows().size(), 2);
    // No: nothing written, back to the register.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::No);
    w.key(w.form->lvwEntry, Qt::Key_F3);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(w.form->vState(), kStateVoucherRegister);
    QVERIFY(w.form->picVchrReg->isVisible());
    // The seeded ledger is empty, so any row found here would have come from the dropped entry.
    QCOMPARE(f.count("SELECT count(*) FROM Ledger"), 0);
}

void TestFrmFinance::enteredVoucherShowsInLedgerAndTrialBalance() {
    Fixture f;
    {
        // This window is gone before the ledger opens, so what the next ones show must come from
        // the database.
        Window w(f);
        w.key(w.form.get(), Qt::Key_F9);
        w.enter(w.form->cmbType);
        w.type(w.form->mskHeadAc, QStringLiteral("JRNL"));
        w.type(w.form->mskDate, QStringLiteral("20/04/2008"));
        w.enter(w.form->mskSrNo);
        w.type(w.form->mskPtyCode, QStringLiteral("C001"));
        w.type(w.form->mskDebit, QStringLiteral("700"));
        w.type(w.form->txtNarrarion, QStringLiteral("charges"));
        // The date and the serial belong to the voucher and stay; only the line's fields are
        // entered again for the second account.
        w.type(w.form->mskPtyCode, QStringLiteral("C002"));
        w.type(w.form->mskDebit, QStringLiteral("0"));
        w.type(w.form->mskCredit, QStringLiteral("700"));
        w.type(w.form->txtNarrarion, QStringLiteral("charges"));
        f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Yes);
        f.prompter.expectMessage(QStringLiteral("Voucher Saved Sucessfully."), Icon::Information);
        w.type(w.form->mskPtyCode, QString());
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    }
    // The party ledger of C001.
    Window ledger(f, MenuAction::PartyLedger);
    QCOMPARE(ledger.form->vState(), kStatePartyLedger);
    QCOMPARE(ledger.focus(), ledger.form->mskDisp_PtyCode);
    // The balance frame stays hidden until the list has been filled.
    QVERIFY(!ledger.form->frDisp_Balance->isVisible());
    ledger.type(ledger.form->mskDisp_PtyCode, QStringLiteral("C001"));
    // A typed code puts a space before the name. A code picked from the F12 list does not, as
    // lookupsAndCalendar expects.
    QCOMPARE(ledger.form->lblDisp_PtyName->text(), QStringLiteral(" ABBOTT LTD"));
    QCOMPARE(ledger.focus(), ledger.form->cmbDispFilter);
    ledger.enter(ledger.form->cmbDispFilter);
    ledger.enter(ledger.form->mskDisp_DtFr);
    // Enter on the last date fills the list; no button is needed.
    ledger.enter(ledger.form->mskDisp_DtTo);
    QCOMPARE(ledger.form->dispModel()->allRows().size(), 1);
    // Only the first eight cells are compared: the serial 042001 is the fifth, and debit and
    // credit are the last two.
    QCOMPARE(ledger.form->dispModel()->allRows().at(0).cells.mid(0, 8),
             QStringList({"20/04/2008", "Jrnl", "Jrnl", "", "042001", "", "700.00", "0.00"}));
    QCOMPARE(ledger.form->lblDebit->text(), QStringLiteral("700.00"));
    // 700.00 debit less no credit leaves a debit balance, marked Dr.
    QCOMPARE(ledger.form->lblNetBal->text(), QStringLiteral("700.00 Dr"));
    QVERIFY(ledger.form->frDisp_Balance->isVisible());
    QCOMPARE(ledger.focus(), ledger.form->lvwDisp);
    // An account that is no client: code and name cleared, no message.
    ledger.type(ledger.form->mskDisp_PtyCode, QStringLiteral("CASH"));
    QCOMPARE(ledger.form->mskDisp_PtyCode->text(), QString());
    QCOMPARE(ledger.focus(), ledger.form->mskDisp_PtyCode);

    // The party trial balance, its drill-down and Esc back.
    Window tb(f, MenuAction::PartyTrialBalance);
    QCOMPARE(tb.focus(), tb.form->mskLdgr_PtyFr);
    // Both ends of the account range stay blank, which takes in every account.
    tb.enter(tb.form->mskLdgr_PtyFr);
    tb.enter(tb.form->mskLdgr_PtyTo);
    tb.enter(tb.form->mskLdgr_DtTo);
    QCOMPARE(tb.focus(), tb.form->cmdLdgr_Disp);
    tb.enter(tb.form->cmdLdgr_Disp);
    // Just the two accounts with postings appear; clients without any, such as C004, are left out.
    QCOMPARE(tb.cells(tb.form->ldgrModel(), 0), QStringList({"C001", "C002"}));
    QCOMPARE(tb.form->ldgrModel()->allRows().at(0).cells, QStringList({"C001", "ABBOTT LTD", "700.00", "0.00"}));
    QCOMPARE(tb.form->lblLdgr_TDebit->text(), QStringLiteral("700.00"));
    QCOMPARE(tb.form->lblLdgr_TCredit->text(), QStringLiteral("700.00"));
    // The second row is C002, so the drill-down must take the current row and not the first.
    tb.form->lvwLdgr->setCurrentIndex(tb.form->ldgrModel()->index(1, 0));
    tb.enter(tb.form->lvwLdgr);
    QCOMPARE(tb.form->vState(), kStatePartyLedger);
    QCOMPARE(tb.form->windowTitle(), QStringLiteral("Finance - Party Ledger"));
    QCOMPARE(tb.form->mskDisp_PtyCode->text(), QStringLiteral("C002"));
    // In the drill-down the account is fixed by the row it came from. The end date is carried over
    // too.
    QVERIFY(tb.form->mskDisp_PtyCode->isReadOnly());
    QCOMPARE(tb.form->mskDisp_DtTo->text(), QStringLiteral("31/03/2009"));
    // Column 7 is the credit, the side on which C002 was posted.
    QCOMPARE(tb.cells(tb.form->dispModel(), 7), QStringList({"700.00"}));
    tb.key(tb.form->lvwDisp, Qt::Key_Escape);
    QCOMPARE(tb.form->vState(), kStatePartyTrialBalance);
    QVERIFY(tb.form->picLdgr->isVisible());
    // The trial balance still holds its rows after Esc and need not be displayed again.
    QCOMPARE(tb.form->ldgrModel()->allRows().size(), 2);
}

void TestFrmFinance::registerDetailEditDelete() {
    Fixture f;
    // The first two rows share type, book, date and serial and so form one voucher. The third is
    // another, which must survive the edit and the delete below.
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0, QVariant(), "FEES"});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100, QVariant(), "FEES"});
    f.post({"Rcpt", "CASH", "16/04/2008", "041601", "C003", "ZED BROKER", 0, 50});
    Window w(f, MenuAction::VoucherRegister);
    QCOMPARE(w.focus(), w.form->cmbVReg_Type);
    QCOMPARE(w.form->cmbVReg_Type->currentText(), QStringLiteral("All"));
    w.enter(w.form->cmbVReg_Type);
    w.enter(w.form->mskVReg_DtFrom);
    w.enter(w.form->mskVReg_DtTo);
    w.enter(w.form->mskVReg_PtyFrom);
    w.enter(w.form->mskVReg_PtyTo);
    QCOMPARE(w.focus(), w.form->cmdVReg_Disp);
    w.enter(w.form->cmdVReg_Disp);
    QCOMPARE(w.cells(w.form->vregModel(), 4), QStringList({"C001", "C002", "C003"}));
    QVERIFY(w.enabled(Button::Edit) && w.enabled(Button::Delete));
    // Filling the list selects its first row, so the commands have a voucher to act on without a
    // click.
    QCOMPARE(w.form->selectedVoucher()->bookCode, QStringLiteral("JRNL"));
    QCOMPARE(w.form->selectedVoucherType(false), std::optional<QString>(QStringLiteral("Jrnl")));

    // Enter: the detail, read only; Esc back without a refill.
    w.form->lvwVReg_Display->setCurrentIndex(w.form->vregModel()->index(1, 0));
    w.enter(w.form->lvwVReg_Display);
    QCOMPARE(w.form->vState(), kStateVoucherDetail);
    QCOMPARE(w.form->lblEntry_Title->text(), QStringLiteral("VOUCHER DETAIL"));
    QVERIFY(!w.form->frNarration->isEnabled());
    QCOMPARE(w.form->entryModel()->allRows().size(), 2);
    QCOMPARE(w.form->mskSrNo->text(), QStringLiteral("041501"));
    // Print does nothing in the detail.
    w.key(w.form->lvwEntry, Qt::Key_P, Qt::AltModifier);
    QVERIFY(w.dialogs.isEmpty());
    w.key(w.form->lvwEntry, Qt::Key_Escape);
    QCOMPARE(w.form->vState(), kStateVoucherRegister);
    QVERIFY(w.form->picVchrReg->isVisible());
    QCOMPARE(w.focus(), w.form->lvwVReg_Display);

    // F5 on a line: the voucher opens for edit, only Save enabled.
    w.key(w.form->lvwVReg_Display, Qt::Key_F5);
    QCOMPARE(w.form->vState(), kStateEdit);
    QCOMPARE(w.enabledButtons(), QStringList({"Save"}));
    QCOMPARE(w.focus(), w.form->lvwEntry);
    w.form->lvwEntry->setCurrentIndex(w.form->entryModel()->index(0, 0));
    f.prompter.expectYesNo(QStringLiteral("Edit Entry (1) ?"), Answer::Yes);
    w.enter(w.form->lvwEntry);
    w.enter(w.form->mskPtyCode);
    // The same amount is typed again, so the journal stays in balance and only the narration
    // differs.
    w.type(w.form->mskDebit, QStringLiteral("100"));
    w.type(w.form->txtNarrarion, QStringLiteral("changed"));
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Voucher Saved Sucessfully."), Icon::Information);
    w.key(w.form->mskPtyCode, Qt::Key_F3);
    QCOMPARE(w.form->vState(), kStateVoucherRegister);
    // One of the journal's two rows has the new text: saving an edit must not spread one line's
    // narration to the others.
    QCOMPARE(f.count("SELECT count(*) FROM Ledger WHERE SrNo = '041501' AND \"Desc\" = 'CHANGED'"), 1);
    // Three rows again after the refill, so the edited voucher replaced its old rows and was not
    // added beside them.
    QCOMPARE(w.form->vregModel()->allRows().size(), 3);

    // Alt+D on a register line deletes the whole voucher; Alt+Shift+D does not.
    w.form->lvwVReg_Display->setCurrentIndex(w.form->vregModel()->index(0, 0));
    // No answer is scripted for this key, since it must not raise the question.
    w.key(w.form->lvwVReg_Display, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    f.prompter.expectYesNo(QStringLiteral("Delete Voucher ?\rType : Jrnl, Serial No. : 041501"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Voucher Deleted Sucessfully."), Icon::Information);
    w.key(w.form->lvwVReg_Display, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // One line was selected, yet both rows of the journal are gone and only the receipt is left.
    QCOMPARE(w.cells(w.form->vregModel(), 4), QStringList({"C003"}));
    QCOMPARE(f.count("SELECT count(*) FROM Ledger"), 1);
}

void TestFrmFinance::ledgerDetailAndDelete() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    // The bill carries a settlement code, and the Settlement row added next has the same exchange
    // and code.
    f.post({"Bill", "NSE-FO", "30/04/2008", "12", "C001", "ABBOTT LTD", 900, 0, "S001"});
    f.exec("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) VALUES ('NSE-FO', 'S001', '28/04/2008', "
           "'30/04/2008')");
    Window w(f, MenuAction::PartyLedger);
    w.type(w.form->mskDisp_PtyCode, QStringLiteral("C001"));
    // Enter on the end date alone is enough to fill the list, as the preset has set both dates.
    w.enter(w.form->mskDisp_DtTo);
    QCOMPARE(w.cells(w.form->dispModel(), 1), QStringList({"Jrnl", "Bill"}));
    // A bill line offers its detailed bill.
    w.form->lvwDisp->setCurrentIndex(w.form->dispModel()->index(1, 0));
    w.enter(w.form->lvwDisp);
    QCOMPARE(w.dialogs, QStringList({"Print Option -> Detail Bill"}));
    // The first part of a recorded report is its key, so this checks which report ran and not its
    // other values.
    QCOMPARE(w.reports.value(0).section(u'|', 0, 0), QStringLiteral("Bill"));
    // A bill line prints instead of opening a detail, so the window stays in the ledger.
    QCOMPARE(w.form->vState(), kStatePartyLedger);
    // The journal line's detail; Alt+D in it deletes exactly that voucher.
    w.form->lvwDisp->setCurrentIndex(w.form->dispModel()->index(0, 0));
    w.enter(w.form->lvwDisp);
    QCOMPARE(w.form->vState(), kStateVoucherDetail);
    f.prompter.expectYesNo(QStringLiteral("Delete Voucher ?\rType : Jrnl, Serial No. : 041501"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Voucher Deleted Sucessfully."), Icon::Information);
    w.key(w.form->lvwEntry, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(w.form->vState(), kStatePartyLedger);
    QVERIFY(w.form->picDisp->isVisible());
    QCOMPARE(w.cells(w.form->dispModel(), 1), QStringList({"Bill"}));
    // The journal's other row, on C002, never appeared in the ledger of C001 but must be deleted
    // with it.
    QCOMPARE(f.count("SELECT count(*) FROM Ledger WHERE Type = 'Jrnl'"), 0);
}

void TestFrmFinance::editMovesTheVoucherToAnotherDate() {
    Fixture f;
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C001", "ABBOTT LTD", 0, 100});
    Window w(f, MenuAction::VoucherRegister);
    // The preset's values are used as they stand, so Enter on the button is enough to fill the
    // register.
    w.enter(w.form->cmdVReg_Disp);
    w.key(w.form->lvwVReg_Display, Qt::Key_F5);
    QCOMPARE(w.form->vState(), kStateEdit);
    // Type and book stay closed; the date and the serial are open.
    QVERIFY(!w.form->cmbType->isEnabled());
    QVERIFY(!w.form->mskHeadAc->isEnabled());
    QVERIFY(w.form->mskDate->isEnabled());
    QVERIFY(w.form->mskSrNo->isEnabled());
    w.type(w.form->mskDate, QStringLiteral("18/04/2008"));
    // A changed date brings a new serial: 18 April and the first voucher of that day give 041801.
    // Keeping 041501 would tie the voucher to its old day.
    QCOMPARE(w.form->mskSrNo->text(), QStringLiteral("041801"));
    QCOMPARE(w.focus(), w.form->mskSrNo);
    w.enter(w.form->mskSrNo);
    QCOMPARE(w.focus(), w.form->mskPtyCode);
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Voucher Saved Sucessfully."), Icon::Information);
    w.key(w.form->mskPtyCode, Qt::Key_F3);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The query has no filter, so a row left behind under the old date would be found too.
    QCOMPARE(f.rows("SELECT Type, BookCode, Dt, SrNo, PtyCode, CAmt FROM Ledger"),
             QList<QStringList>({{"Rcpt", "CASH", "18/04/2008", "041801", "C001", "100"}}));
    QCOMPARE(w.form->vState(), kStateVoucherRegister);
    QCOMPARE(w.cells(w.form->vregModel(), 3), QStringList({"041801"}));
}

void TestFrmFinance::refusedEditLeavesTheDetail() {
    Fixture f;
    // An opening-book voucher that the finance rules hold locked, used to see what a refused edit
    // leaves on screen.
    f.post({"Jrnl", "OPNG", "01/04/2008", "CFC/000001", "C002", "BROWN & CO", 0, 500});
    Window w(f, MenuAction::VoucherRegister);
    w.enter(w.form->cmdVReg_Disp);
    QCOMPARE(w.form->vregModel()->allRows().size(), 1);
    f.prompter.expectMessage("You can not edit this voucher.\n\nVoucher is locked by software.", Icon::Critical);
    w.key(w.form->lvwVReg_Display, Qt::Key_F5);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The refused voucher's detail is on screen, read only.
    QCOMPARE(w.form->vState(), kStateVoucherDetail);
    QVERIFY(w.form->picEntry->isVisible());
    QVERIFY(!w.form->picVchrReg->isVisible());
    QCOMPARE(w.form->lblEntry_Title->text(), QStringLiteral("VOUCHER DETAIL"));
    QCOMPARE(w.form->mskSrNo->text(), QStringLiteral("CFC/000001"));
    QCOMPARE(w.focus(), w.form->lvwEntry);
    // Esc leads back to the register.
    w.key(w.form->lvwEntry, Qt::Key_Escape);
    QCOMPARE(w.form->vState(), kStateVoucherRegister);
    QVERIFY(w.form->picVchrReg->isVisible());
    QCOMPARE(w.focus(), w.form->lvwVReg_Display);
}

void TestFrmFinance::printCommandsByState() {
    Fixture f;
    Window w(f, MenuAction::PartyLedger);
    // Set without Enter, so no check has run on it. The spaces must be gone when the account
    // reaches the report request.
    w.form->mskDisp_PtyCode->setText(QStringLiteral(" C001 "));
    w.key(w.form->mskDisp_PtyCode, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(w.dialogs, QStringList({"Print Option -> Ledger"}));
    QCOMPARE(w.reports, QStringList({"PtyLdgr|Disp_PtyLdgr|C001|01/04/2008|31/03/2009"}));
    // Cancelled: no report.
    w.cancel = true;
    w.key(w.form->mskDisp_PtyCode, Qt::Key_P, Qt::AltModifier);
    // The count is still that of the first print.
    QCOMPARE(w.reports.size(), 1);
    w.cancel = false;
    // Trial balance with only "A/c. From": all accounts.
    w.form->applyPreset(*financePreset(MenuAction::GeneralTrialBalance, f.ctx));
    w.form->mskLdgr_PtyFr->setText(QStringLiteral("C001"));
    w.form->button(Button::Print)->trigger();
    QCOMPARE(w.dialogs.last(), QStringLiteral("Print Option -> General Ledger Trial Balance"));
    // The third part, the account filter, is empty although one account was typed. The start date
    // is that of the year, as the trial balance asks only for an end date.
    QCOMPARE(w.reports.last(), QStringLiteral("TrailBal|Disp_GnrLdgrSumm||01/04/2008|31/03/2009"));
    // The register pops up the main window's finance Print menu.
    int popups = 0;
    // Only the second pop-up is given, the one that Print uses in the register; it is counted and
    // not shown.
    w.form->setMenuPopups({}, [&popups](const QPoint&) { ++popups; });
    w.form->applyPreset(*financePreset(MenuAction::VoucherRegister, f.ctx));
    w.key(w.form->cmbVReg_Type, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(popups, 1);
    // Still two reports: in the register the key opens a menu and runs nothing by itself.
    QCOMPARE(w.reports.size(), 2);
}

void TestFrmFinance::lookupsAndCalendar() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    Window w(f, MenuAction::PartyLedger);
    QString caption;
    // Has to be set up before F12, because the key press does not return until the dialog is
    // closed. For the same reason the lambda can write to the local caption.
    whenModal([&caption](QWidget* d) {
        caption = d->windowTitle();
        auto* search = d->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        // Lower case finds the party, which is stored as "brown & co" and shown in capitals
        // afterwards.
        QTest::keyClicks(search, QStringLiteral("brown"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    w.key(w.form->mskDisp_PtyCode, Qt::Key_F12);
    QCOMPARE(caption, QStringLiteral("Ledger Party List"));
    QCOMPARE(w.form->mskDisp_PtyCode->text(), QStringLiteral("C002"));
    QCOMPARE(w.form->lblDisp_PtyName->text(), QStringLiteral("BROWN & CO"));
    // Asks the form and not the application, so the check holds even if the window has not become
    // active again after the dialog.
    QCOMPARE(w.form->focusWidget(), w.form->mskDisp_PtyCode);
    // F12 in a date field: the calendar; Enter takes its day.
    whenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); });
    w.key(w.form->mskDisp_DtFr, Qt::Key_F12);
    QVERIFY(!w.form->mskDisp_DtFr->text().isEmpty());
    QCOMPARE(w.form->focusWidget(), w.form->mskDisp_DtFr);
}

void TestFrmFinance::leavingAFieldRunsItsCheck() {
    Fixture f;
    Window w(f, MenuAction::VoucherRegister);
    // Unchanged since the preset: leaving checks it once (a valid date, no message).
    w.form->mskVReg_DtFrom->setFocus();
    w.key(w.form->mskVReg_DtFrom, Qt::Key_Tab);
    QCOMPARE(w.focus(), w.form->mskVReg_DtTo);
    w.form->mskVReg_DtFrom->setFocus();
    w.form->mskVReg_DtFrom->setText(QStringLiteral("31/02/2008"));
    f.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    w.key(w.form->mskVReg_DtFrom, Qt::Key_Tab);
    // The focus returns through the event loop after the Tab has been handled, so the check has to
    // wait for it.
    QTRY_COMPARE(w.focus(), w.form->mskVReg_DtFrom);
    // A refused text is not asked about again until it changes.
    w.key(w.form->mskVReg_DtFrom, Qt::Key_Tab);
    // The wrong date does not trap the user: the second Tab goes through without a message.
    QCOMPARE(w.focus(), w.form->mskVReg_DtTo);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // The entry's book: refused on leaving, the focus back on it.
    w.key(w.form.get(), Qt::Key_F9);
    w.form->mskHeadAc->setFocus();
    w.form->mskHeadAc->setText(QStringLiteral("NOPE"));
    f.prompter.expectMessage(QStringLiteral("Invalid Book Code."), Icon::Critical);
    w.key(w.form->mskHeadAc, Qt::Key_Tab);
    QTRY_COMPARE(w.focus(), w.form->mskHeadAc);
    // The refused book is cleared on leaving just as it is on Enter, so both ways out of the field
    // act alike.
    QCOMPARE(w.form->mskHeadAc->text(), QString());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestFrmFinance::listFetchesAsItScrolls() {
    Fixture f;
    // One transaction for all the inserts; a thousand separate commits would make the test slow.
    f.db().exec(QStringLiteral("BEGIN"));
    // The serials run from 41600 to 41600 + 999 = 42599, padded to six digits. The sort checks
    // below look for these two ends.
    for (int i = 0; i < 1000; ++i)
        f.post({"Rcpt", "CASH", "16/04/2008", QStringLiteral("%1").arg(41600 + i, 6, 10, QLatin1Char('0')), "C001",
                "ABBOTT LTD", 0, 1});
    f.db().exec(QStringLiteral("COMMIT"));
    Window w(f, MenuAction::VoucherRegister);
    w.enter(w.form->cmdVReg_Disp);
    FinanceListModel* m = w.form->vregModel();
    // allRows holds the whole result at once, while rowCount tells only how much the view has been
    // given so far.
    QCOMPARE(m->allRows().size(), 1000);
    QVERIFY(m->rowCount() < 1000);
    while (m->canFetchMore({})) m->fetchMore({});
    QCOMPARE(m->rowCount(), 1000);
    // Column sort: numbers as numbers, both ways.
    w.form->lvwVReg_Display->header()->setSortIndicator(3, Qt::DescendingOrder);
    // Sorting works on all rows and not only on those fetched, so the highest serial comes first.
    QCOMPARE(m->allRows().first().cells.value(3), QStringLiteral("042599"));
    w.form->lvwVReg_Display->header()->setSortIndicator(3, Qt::AscendingOrder);
    QCOMPARE(m->allRows().first().cells.value(3), QStringLiteral("041600"));
}

void TestFrmFinance::closedWhileThePrintOptionsWait() {
    // The finance window closed while its print options were open was
    // deleted with the dialog under the print command, which then ran the
    // report from it.
    Fixture f;
    // The Window helper is not used here, because it keeps the form from deleting itself, and that
    // deletion is what is being tested.
    FakeHost host;
    RecordingCommands commands;
    // A QPointer turns null when the form is deleted, which lets the test see the moment without
    // touching freed memory.
    QPointer<frmFinance> form = new frmFinance(f.ctx, Services{f.prompter, host, f.clock, commands});
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    QApplication::setActiveWindow(form);
    form->applyPreset(*financePreset(MenuAction::PartyLedger, f.ctx));
    QStringList reports;
    form->setReportRunner([&reports](const QString& key) { reports << key; });
    bool aliveAfterTheDialog = false;
    form->setPrintDialogRunner([&](frmPrintOptions& d) {
        // Closes the form while its print command is still waiting for the options, with an event
        // loop running inside.
        closeInsideANestedLoop([&] { form->close(); });
        // Noted here and checked after the key press, because a failing QVERIFY in a lambda would
        // leave only the lambda.
        aliveAfterTheDialog = !form.isNull();
        // OK is pressed although the window is already closed, so the print command must notice
        // this itself and run no report.
        d.cmdOk_Click();
    });
    form->mskDisp_PtyCode->setText(QStringLiteral("C001"));
    QTest::keyClick(form->mskDisp_PtyCode, Qt::Key_P, Qt::AltModifier);
    QVERIFY(aliveAfterTheDialog);
    QCOMPARE(reports, QStringList());
    // The deletion is put off and not lost: once the print command has returned, the form must
    // still go.
    QTRY_VERIFY(form.isNull());
}

QTEST_MAIN(TestFrmFinance)
#include "tst_frmfinance.moc"
