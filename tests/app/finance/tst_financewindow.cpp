// The finance window's frame: states, toolbar keys, lookups and print commands.

#include "FinanceWindow.h"
#include "TestDoubles.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::finance;

// Checks the rules behind the finance window through free functions, without opening a window. A
// state constant is the common input: it selects the panel and captions, the lookup behind a
// field, the print command, and the ledger that a trial balance line opens. Results that may not
// exist come back empty, so the cases test both the value and its absence. Dates and the financial
// year come from a WorkingContext that each case fills in as needed.
class TestFinanceWindow : public QObject {
    Q_OBJECT
private slots:
    void states();
    void keys();
    void lookups();
    void printCommands();
    void dateChecks();
    void drillDownFromTrialBalance();
};

void TestFinanceWindow::states() {
    QCOMPARE(stateView(kStatePartyTrialBalance)->panel, QStringLiteral("picLdgr"));
    QCOMPARE(stateView(kStateGeneralTrialBalance)->caption, QStringLiteral("Finance - General Ledger Trial Balance"));
    QCOMPARE(stateView(kStateGeneralLedger)->title, QStringLiteral("GENERAL LEDGER"));
    QCOMPARE(stateView(kStateVoucherRegister)->panel, QStringLiteral("picVchrReg"));
    // Entry is open while adding but closed in voucher detail, which also supplies no caption of
    // its own.
    QVERIFY(stateView(kStateAdd)->entryEnabled);
    QVERIFY(!stateView(kStateVoucherDetail)->entryEnabled);
    QVERIFY(stateView(kStateVoucherDetail)->caption.isEmpty());
    // The empty state is a known one with no panel, whereas an unknown name gives no view at all.
    QVERIFY(stateView(QString())->panel.isEmpty());
    QVERIFY(!stateView("Other"));
    // The flag swaps the toolbar: when true, Save is on and Add is off; when false, Save is off
    // and Exit is on.
    QVERIFY(buttonEnabled(Button::Save, true) && !buttonEnabled(Button::Add, true));
    QVERIFY(!buttonEnabled(Button::Save, false) && buttonEnabled(Button::Exit, false));
}

void TestFinanceWindow::keys() {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<Button> button;
    };
    // Letter keys need Alt and nothing else: adding Shift or Ctrl gives no button, and neither
    // does the bare letter. The keypad flag is the exception and is ignored, so Alt+P from the
    // keypad still prints.
    const QList<Case> cases = {
        {Qt::Key_F3, Qt::NoModifier, Button::Save},
        {Qt::Key_F9, Qt::ControlModifier, Button::Add},  // function keys ignore modifiers
        {Qt::Key_F5, Qt::ShiftModifier, Button::Edit},
        {Qt::Key_F7, Qt::NoModifier, Button::Display},
        {Qt::Key_D, Qt::AltModifier, Button::Delete},
        {Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_D, Qt::NoModifier, std::nullopt},
        {Qt::Key_P, Qt::AltModifier | Qt::KeypadModifier, Button::Print},
        {Qt::Key_R, Qt::AltModifier, Button::Exit},
        {Qt::Key_R, Qt::AltModifier | Qt::ControlModifier, std::nullopt},
        {Qt::Key_F12, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) QCOMPARE(buttonForKey(c.key, c.mods), c.button);
}

void TestFinanceWindow::lookups() {
    QCOMPARE(lookupFor("mskLdgr_PtyFr", kStatePartyTrialBalance, "")->caption, QStringLiteral("Party List"));
    // The lookups differ in more than their caption: the trial balance range fields are cleared
    // when nothing is chosen, while the register's range field is left alone.
    QVERIFY(lookupFor("mskLdgr_PtyTo", kStatePartyTrialBalance, "")->clearWhenNone);
    QCOMPARE(lookupFor("mskVReg_PtyFrom", kStateVoucherRegister, "")->caption, QStringLiteral("Ledger Party List"));
    QVERIFY(!lookupFor("mskVReg_PtyTo", kStateVoucherRegister, "")->clearWhenNone);
    // One field serves both ledgers, so the state decides whether it offers parties or books.
    QCOMPARE(lookupFor("mskDisp_PtyCode", kStatePartyLedger, "")->caption, QStringLiteral("Ledger Party List"));
    QCOMPARE(lookupFor("mskDisp_PtyCode", kStateGeneralLedger, "")->caption, QStringLiteral("Book List"));
    // For the head account the voucher type decides the list: the filter for a journal mentions
    // JOURNAL, and the one for a receipt mentions BANK OVERDRAFT.
    QVERIFY(lookupFor("mskHeadAc", kStateAdd, "Jrnl")->filter.sql.contains("JOURNAL"));
    QVERIFY(lookupFor("mskHeadAc", kStateAdd, "Rcpt")->filter.sql.contains("BANK OVERDRAFT"));
    QCOMPARE(lookupFor("mskPtyCode", kStateAdd, "Jrnl")->caption, QStringLiteral("Party List"));
    // A field without a lookup yields an empty result, so callers must test it before reading the
    // caption.
    QVERIFY(!lookupFor("mskDate", kStateAdd, "Jrnl"));
}

void TestFinanceWindow::printCommands() {
    WorkingContext ctx;
    ctx.vYearStart = "01/04/2008";
    // The first three values belong to the ledger (account, from, to) and the last three to the
    // trial balance (from, to, date). The two end dates differ so that a mix-up would show.
    PrintFields fields{"C001", "01/04/2008", "30/09/2008", "C001", "", "31/03/2009"};
    PrintCommand c = printCommand(kStatePartyLedger, fields, ctx);
    QCOMPARE(c.kind, PrintCommand::Kind::Dialog);
    QCOMPARE(c.caption, QStringLiteral("Print Option -> Ledger"));
    QCOMPARE(c.partyFilter, QStringLiteral("C001"));
    QCOMPARE(c.dateTo, QStringLiteral("30/09/2008"));
    QCOMPARE(c.requestKey, QStringLiteral("PtyLdgr"));
    // Only "A/c. From" filled: every account.
    c = printCommand(kStateGeneralTrialBalance, fields, ctx);
    // With tbTo empty the account filter is dropped entirely, even though tbFrom holds C001.
    // Filling in C009 below turns it into C001-C009.
    QCOMPARE(c.caption, QStringLiteral("Print Option -> General Ledger Trial Balance"));
    QCOMPARE(c.partyFilter, QString());
    QCOMPARE(c.dateFrom, QStringLiteral("01/04/2008"));
    QCOMPARE(c.dateTo, QStringLiteral("31/03/2009"));
    QCOMPARE(c.requestKey, QStringLiteral("TrailBal"));
    fields.tbTo = "C009";
    c = printCommand(kStatePartyTrialBalance, fields, ctx);
    QCOMPARE(c.caption, QStringLiteral("Print Option -> Party Ledger Trial Balance"));
    QCOMPARE(c.partyFilter, QStringLiteral("C001-C009"));
    // The register opens a menu of its own instead of the print dialog, and voucher detail prints
    // nothing.
    QCOMPARE(printCommand(kStateVoucherRegister, fields, ctx).kind, PrintCommand::Kind::FinancePrintMenu);
    QCOMPARE(printCommand(kStateVoucherDetail, fields, ctx).kind, PrintCommand::Kind::None);
    // The trailing space in the party code must be trimmed before it becomes the filter.
    const BillPrint b = billPrint("NSE-FO", "S001", "C001 ");
    QCOMPARE(b.caption, QStringLiteral("Print Option -> Detail Bill"));
    QCOMPARE(b.partyFilter, QStringLiteral("C001"));
    QCOMPARE(b.formats.size(), 4);
}

void TestFinanceWindow::dateChecks() {
    WorkingContext ctx;
    ctx.vYearStart = "01/04/2008";
    ctx.vYearEnd = "31/03/2009";
    ScriptedPrompter prompter;
    QString text = "  /  /    ";
    // The expected message is set before each call that should fail. An empty date mask counts as
    // an invalid date, not as a skipped field.
    prompter.expectMessage("Invalid Date.", Icon::Critical);
    QVERIFY(!checkYearDate(ctx, prompter, text));
    // One day before the year starts, so the date is valid but outside the range and gets the
    // milder icon.
    text = "31/03/2008";
    prompter.expectMessage("Date must be in between 01/04/2008 and 31/03/2009", Icon::Information);
    QVERIFY(!checkYearDate(ctx, prompter, text));
    text = "1/4/2008";
    // The year's first day is accepted, and the text is rewritten in place with padded day and
    // month.
    QVERIFY(checkYearDate(ctx, prompter, text));
    QCOMPARE(text, QStringLiteral("01/04/2008"));
    // The script is settled only here, and problems() supplies the failure text.
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

void TestFinanceWindow::drillDownFromTrialBalance() {
    WorkingContext ctx;
    ctx.vYearStart = "01/04/2008";
    TrialBalanceLine line;
    line.code = "RENT";
    line.name = "RENT";
    // The call passes only an end date, so the ledger's start comes from the context's year start.
    // The return state remembers which trial balance to go back to.
    const auto d = drillDown(kStateGeneralTrialBalance, line, "30/09/2008", "All", false, ctx);
    QVERIFY(d);
    QCOMPARE(d->state, kStateGeneralLedger);
    QCOMPARE(d->returnState, kStateGeneralTrialBalance);
    QVERIFY(d->criteria.general);
    QCOMPARE(d->criteria.dateFrom, QStringLiteral("01/04/2008"));
    QCOMPARE(d->criteria.dateTo, QStringLiteral("30/09/2008"));
    // The state alone picks the kind of ledger: the same RENT line opens a party ledger from the
    // party trial balance. From the register there is nothing to drill into.
    QCOMPARE(drillDown(kStatePartyTrialBalance, line, "", "All", false, ctx)->state, kStatePartyLedger);
    QVERIFY(!drillDown(kStateVoucherRegister, line, "", "All", false, ctx));
}

// Only a core application is started, so these cases must stay with functions that need no
// widgets.
QTEST_GUILESS_MAIN(TestFinanceWindow)
#include "tst_financewindow.moc"
