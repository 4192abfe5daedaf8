// The Valan utility dialog offscreen: what it shows when it opens, Enter
// through its checks, the step boxes, Process running the ticked steps in
// order (Alt+P) with the refusals and messages, the next settlement of this
// and of the next year's file, and the two Utility items that open it.

#include "../ValanFixture.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "SettlementScreens.h"
#include "frmBrokCalc.h"

#include "../../../common/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;

// Drives the dialog with key presses and mouse clicks and compares what it shows with literal
// values that rest on the fixture's data. Most tests build a Dialog, which holds the fixture and
// the form; a prompt is queued on the prompter before the action that raises it, and check() at
// the end reports what did not match. The fixture's recording steps note each run and its context
// in ran, so order and input can be read back. The last two tests do without Dialog, because they
// need an MDI frame or area around the form.
class TestFrmBrokCalc : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheCurrentSettlement();
    void enterRunsTheChecks();
    void stepBoxes();
    void processRunsTheTickedStepsInOrder();
    void processRefusals();
    void nextSettlementOfAnotherYear();
    void menuItemsOpenOneDialog();
    void closedWhileAStepWaits();
};

namespace {

// The entries are read in list order, so a comparison pins the order as well as the content. An
// empty box gives an empty list.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A click on a step box's own indicator (the box is wider than its caption).
void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The destructor body deletes the form before the members go, so the form does not outlive the
// fixture whose context and services it was built with.
struct Dialog {
    valanfixture::Fixture f;
    // Turns null when the form deletes itself, as after Alt+R; the delete in the destructor then
    // does nothing.
    QPointer<frmBrokCalc> form;
    Dialog() {
        // Created without a parent, so the form is a window of its own and this struct has to
        // delete it.
        form = createBrokCalc(f.ctx, f.services, f.steps(), nullptr);
        form->show();
        form->activateWindow();
        // The tests read QApplication::focusWidget(), which is only set while a window of the
        // program is active, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    ~Dialog() { delete form.data(); }
    // The key goes to w itself, whichever widget has the focus. For a box with typed text the
    // callers pass its lineEdit().
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    void process() { QTest::keyClick(form, Qt::Key_P, Qt::AltModifier); }
    // A failure is recorded with the prompter's own list of problems. Call it after the last
    // prompt a test expects.
    void check() { QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems())); }
};

} // namespace

// No key or click comes before these checks: they pin the state straight after loading. The codes
// are listed newest first, yet 0012 is shown and not the first entry, 0013. The bill date
// 15/04/2008 is the day after the settlement's last day, 14/04/2008.
void TestFrmBrokCalc::opensAtTheCurrentSettlement() {
    Dialog d;
    frmBrokCalc* form = d.form;
    QCOMPARE(form->objectName(), QStringLiteral("frmBrokCalc"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Valan Utility"));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lblHead"))->text(), QStringLiteral("VALAN UTILITY"));
    QCOMPARE(items(form->cmbExchange), (QStringList{"NSE-FO", "NCDEX", "NSE-EQ"}));
    QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(items(form->cmbSettCode), (QStringList{"0013", "0012", "0011", "0010"}));
    QCOMPARE(form->cmbSettCode->currentText(), QStringLiteral("0012"));
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("08/04/2008"));
    QCOMPARE(form->mskDtTo->text(), QStringLiteral("14/04/2008"));
    QCOMPARE(form->lblBillDt->text(), QStringLiteral("15/04/2008"));
    // The step boxes start unticked but usable when the form is created directly; the Year Sauda
    // C/f menu item opens it with three of them disabled.
    for (QCheckBox* box : {form->chkCf, form->chkBrok, form->chkBill, form->chkBillDelete})
        QVERIFY(!box->isChecked() && box->isEnabled());
    QCOMPARE(form->chkCf->text(), QStringLiteral("C/f Process"));
    QCOMPARE(form->chkBrok->text(), QStringLiteral("Brokerage Calculation"));
    QCOMPARE(form->chkBill->text(), QStringLiteral("Generate Bill"));
    QCOMPARE(form->chkBillDelete->text(), QStringLiteral("Delete Bill"));
    // The year shown is the second entry, so the box must be set by its text and not left on the
    // first one.
    QCOMPARE(items(form->cmbYear), (QStringList{"2009-2010", "2008-2009", "2010-2011"}));
    QCOMPARE(form->cmbYear->currentText(), QStringLiteral("2008-2009"));
    // Year and next settlement serve the carry forward only, so they stay locked until chkCf is
    // ticked.
    QVERIFY(!form->cmbYear->isEnabled());
    QVERIFY(!form->cmbNextSett->isEnabled());
    QVERIFY(form->findChild<QToolBar*>(QStringLiteral("tlbBrokCalc")));
    QCOMPARE(form->actions.value(QStringLiteral("Process"))->toolTip(), QStringLiteral("Process (Alt+P)"));
    QCOMPARE(form->actions.value(QStringLiteral("Return"))->toolTip(), QStringLiteral("Return (Alt+R)"));
    d.check();
}

// Walks the boxes in focus order: settlement, first date, last date, step boxes. A refused value
// gives a message and keeps the focus, an accepted one moves it on. Each part starts from the
// state the one before it left.
void TestFrmBrokCalc::enterRunsTheChecks() {
    Dialog d;
    frmBrokCalc* form = d.form;
    form->cmbSettCode->setFocus();
    form->cmbSettCode->setEditText(QStringLiteral("0099"));
    // Queued before the key press, because the check runs inside the key event: the dates are
    // already compared on the next lines.
    d.f.prompter.expectMessage(kInvalidValanNo, Icon::Critical);
    d.enter(form->cmbSettCode->lineEdit());
    // An unlisted code empties the dates, so those of 0012 do not stay on screen beside 0099.
    QCOMPARE(form->mskDtFrom->text(), QString());
    QCOMPARE(form->lblBillDt->text(), QString());
    // Polled through the event loop, so that a focus change that comes after the key event still
    // counts.
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);

    // Leaving by Tab runs the check too; a refused field takes the focus back.
    form->cmbSettCode->setEditText(QStringLiteral("0098"));
    d.f.prompter.expectMessage(kInvalidValanNo, Icon::Critical);
    QTest::keyClick(form->cmbSettCode, Qt::Key_Tab);
    // The prompt is waited for as well, since leaving the box may be handled after keyClick has
    // returned; the focus is looked at after that.
    QTRY_VERIFY(d.f.prompter.ok());
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);

    form->cmbSettCode->setEditText(QStringLiteral("0011"));
    // A listed code brings its own dates: 0011 runs from 01/04 to 07/04 and is billed on 08/04.
    // The focus then moves on to the first date.
    d.enter(form->cmbSettCode->lineEdit());
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("01/04/2008"));
    QCOMPARE(form->mskDtTo->text(), QStringLiteral("07/04/2008"));
    QCOMPARE(form->lblBillDt->text(), QStringLiteral("08/04/2008"));
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDtFrom);

    // No month has 32 days, so this is refused although the shape of the text is right.
    form->mskDtFrom->setText(QStringLiteral("32/04/2008"));
    d.f.prompter.expectMessage(kInvalidDate, Icon::Critical);
    d.enter(form->mskDtFrom);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDtFrom);
    // F12 opens the calendar.
    form->setPickDate([](QLineEdit* box) { box->setText(QStringLiteral("02/04/2008")); });
    // The lambda stands in for the calendar and writes the date at once, so no modal window waits
    // for a user.
    QTest::keyClick(form->mskDtFrom, Qt::Key_F12);
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("02/04/2008"));
    d.enter(form->mskDtFrom);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDtTo);
    d.enter(form->mskDtTo);
    QTRY_COMPARE(QApplication::focusWidget(), form->chkBrok);

    // Another exchange: its settlements.
    form->cmbExchange->setCurrentText(QStringLiteral("NSE-EQ"));
    // Enter on the exchange refills the settlement box. E001 alone must be left, so the NSE-FO
    // codes are replaced and not added to.
    d.enter(form->cmbExchange);
    QCOMPARE(items(form->cmbSettCode), QStringList{"E001"});
    // Esc does not close the dialog.
    QTest::keyClick(form->cmbExchange, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    d.check();
}

// Covers two rules: C/f Process unlocks and fills the next settlement, and Generate Bill and
// Delete Bill exclude each other, the last one ticked winning.
void TestFrmBrokCalc::stepBoxes() {
    Dialog d;
    frmBrokCalc* form = d.form;
    tick(form->chkCf);
    QVERIFY(form->chkCf->isChecked());
    QVERIFY(form->cmbYear->isEnabled() && form->cmbNextSett->isEnabled());
    // The proposal is the settlement after the current one: 0012 ends on 14/04, and 0013 starts on
    // 15/04.
    QCOMPARE(form->cmbNextSett->currentText(), QStringLiteral("0013"));
    QCOMPARE(form->lblNextDtFrom->text(), QStringLiteral("15/04/2008"));
    QCOMPARE(form->lblNextDtTo->text(), QStringLiteral("21/04/2008"));
    // The colour is compared as the exact style sheet text: red while a box is ticked, black once
    // it has been unticked.
    QCOMPARE(form->chkCf->styleSheet(), QStringLiteral("color: red;"));
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbNextSett);

    // Delete Bill is ticked first so that Generate Bill has something to untick; the third click
    // proves the same the other way round.
    tick(form->chkBillDelete);
    tick(form->chkBill);
    QVERIFY(form->chkBill->isChecked() && !form->chkBillDelete->isChecked());
    QCOMPARE(form->chkBillDelete->styleSheet(), QStringLiteral("color: black;"));
    tick(form->chkBillDelete);
    QVERIFY(!form->chkBill->isChecked() && form->chkBillDelete->isChecked());

    // A second click unticks the box, which locks both combo boxes again and empties the dates.
    tick(form->chkCf);
    QVERIFY(!form->cmbYear->isEnabled() && !form->cmbNextSett->isEnabled());
    QCOMPARE(form->lblNextDtFrom->text(), QString());
    d.check();
}

void TestFrmBrokCalc::processRunsTheTickedStepsInOrder() {
    Dialog d;
    frmBrokCalc* form = d.form;
    // Typed dates give way to the settlement's own.
    form->mskDtFrom->setText(QStringLiteral("10/04/2008"));
    // Ticked in the reverse of the running order, so the order found below must come from the
    // dialog and not from the clicks.
    for (QCheckBox* box : {form->chkBill, form->chkBrok, form->chkCf})
        tick(box);
    // One question covers the whole run, however many steps are ticked.
    d.f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    d.process();
    QCOMPARE(d.f.order(), (QStringList{"CarryForward", "CalcBrokerage_FO", "GenerateSettlementBills"}));
    // The typed 10/04/2008 is replaced by the settlement's first day both in the box and in the
    // context the steps receive.
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("08/04/2008"));
    // Taken from the last step, so the values are shown to reach the end of the run. The reference
    // points into ran and must not be read after ran.clear() below.
    const RunContext& c = d.f.ran.last().context;
    QCOMPARE(c.dateFrom, QDate(2008, 4, 8));
    QCOMPARE(c.nextSettlement, QStringLiteral("0013"));
    QCOMPARE(c.billDate, QDate(2008, 4, 15));
    QVERIFY(form->isVisible());
    d.check();

    // No to the question: nothing runs.
    d.f.ran.clear();
    d.f.prompter.expectYesNo(kAreYouSure, Answer::No);
    d.process();
    QVERIFY(d.f.ran.isEmpty());
    d.check();

    // Alt+R returns.
    QPointer<frmBrokCalc> gone = form;
    QTest::keyClick(form, Qt::Key_R, Qt::AltModifier);
    // The pointer turning null proves that the form was deleted and not just hidden. The one in
    // Dialog turns null with it.
    QTRY_VERIFY(gone.isNull());
}

// Brokerage stays ticked through both parts; only the settlement code changes. Neither run may
// reach a step, so ran stays empty throughout.
void TestFrmBrokCalc::processRefusals() {
    Dialog d;
    frmBrokCalc* form = d.form;
    tick(form->chkBrok);
    // Typed but not listed: refused at Process too.
    form->cmbSettCode->setEditText(QStringLiteral("0099"));
    // A single Process raises three prompts: the question, the refused code, then the notice that
    // the entry is incomplete. The question comes before the checks, so it needs its Yes here too.
    d.f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    d.f.prompter.expectMessage(kInvalidValanNo, Icon::Critical);
    d.f.prompter.expectMessage(kIncomplete, Icon::Critical);
    d.process();
    QVERIFY(d.f.ran.isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);
    d.check();

    // The billed settlement with Brokerage and without Generate Bill.
    form->cmbSettCode->setEditText(QStringLiteral("0010"));
    // The code was typed without Enter, so Process itself has to look it up and find that 0010 is
    // billed.
    d.f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    d.f.prompter.expectMessage(billedSettlementMessage(QStringLiteral("0010")), Icon::Critical);
    d.process();
    QVERIFY(d.f.ran.isEmpty());
    d.check();
}

// With another year chosen, the next settlement comes from that year's file, and the step must be
// told which file to write to.
void TestFrmBrokCalc::nextSettlementOfAnotherYear() {
    Dialog d;
    frmBrokCalc* form = d.form;
    tick(form->chkCf);
    form->cmbYear->setCurrentText(QStringLiteral("2009-2010"));
    // Enter on the year refills the next settlement box. Its codes are 14 and 13, and 13 is
    // proposed because it is the earlier one, starting on 01/04/2009.
    d.enter(form->cmbYear);
    QCOMPARE(items(form->cmbNextSett), (QStringList{"14", "13"}));
    QCOMPARE(form->cmbNextSett->currentText(), QStringLiteral("13"));
    QCOMPARE(form->lblNextDtFrom->text(), QStringLiteral("01/04/2009"));
    QCOMPARE(form->lblNextDtTo->text(), QStringLiteral("07/04/2009"));
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbNextSett);
    // Another next settlement typed: its dates.
    form->cmbNextSett->setEditText(QStringLiteral("14"));
    // Typing alone does not fetch the dates; Enter does. 13 ends on 07/04/2009, so 14 starts on
    // 08/04/2009.
    d.enter(form->cmbNextSett->lineEdit());
    QCOMPARE(form->lblNextDtFrom->text(), QStringLiteral("08/04/2009"));

    d.f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    d.process();
    QCOMPARE(d.f.order(), QStringList{"CarryForward"});
    // The context carries the path of the next year's file along with the settlement typed last,
    // 14, and not the proposed 13.
    QCOMPARE(d.f.ran[0].context.targetYearDatabase, d.f.nextYearPath());
    QCOMPARE(d.f.ran[0].context.nextSettlement, QStringLiteral("14"));
    QCOMPARE(d.f.ran[0].context.nextFirstDay, QDate(2009, 4, 8));
    d.check();
}

// Works through the main window and the real registration, so the steps run here are the program's
// own and not the fixture's recorders.
void TestFrmBrokCalc::menuItemsOpenOneDialog() {
    valanfixture::Fixture f;
    // Declared after the fixture and so destroyed before it, while the context and services it
    // refers to still exist.
    MDIMain frame(f.ctx, f.services);
    frame.setEntryVisible(QStringLiteral("Year Sauda C/f"), true);
    QAction* valan = frame.action(MenuAction::ValanUtility);
    QAction* yearCf = frame.action(MenuAction::YearSaudaCf);
    // Both items stay disabled until registerSettlementScreens gives them something to open.
    QVERIFY(!valan->isEnabled() && !yearCf->isEnabled());
    registerSettlementScreens(frame, f.ctx, f.services);
    QVERIFY(valan->isEnabled() && yearCf->isEnabled());
    QCOMPARE(valan->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    frame.show();

    // Gives null unless exactly one subwindow is open and it holds this form, so each
    // QVERIFY(dialog()) also proves that no second one was opened.
    const auto dialog = [&]() -> frmBrokCalc* {
        const auto subs = frame.mdiArea()->subWindowList();
        return subs.size() == 1 ? qobject_cast<frmBrokCalc*>(subs[0]->widget()) : nullptr;
    };
    yearCf->trigger();
    QVERIFY(dialog());
    QVERIFY(dialog()->chkCf->isEnabled());
    // Opened for the year's carry forward, the dialog offers that step alone.
    QVERIFY(!dialog()->chkBrok->isEnabled() && !dialog()->chkBill->isEnabled() && !dialog()->chkBillDelete->isEnabled());

    // The same single dialog; here every box can be ticked.
    valan->trigger();
    QVERIFY(dialog());
    QVERIFY(dialog()->chkBrok->isEnabled() && dialog()->chkBill->isEnabled());

    // The menu item runs the real steps, in their order: the brokerage of this
    // settlement (it has no trades), then the bill deletion (it has no bill posting).
    tick(dialog()->chkBrok);
    tick(dialog()->chkBillDelete);
    // One Yes starts both ticked steps; each then reports its own result, and the critical message
    // of the second is an expected outcome here.
    f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    f.prompter.expectMessage(QStringLiteral("Brokerage Calculated Sucessfully."), Icon::Information);
    f.prompter.expectMessage(QStringLiteral("Bill Posting Not Found."), Icon::Critical);
    dialog()->RunProcess();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestFrmBrokCalc::closedWhileAStepWaits() {
    // A step that waits in a dialog of its own while the utility's window is
    // closed: the utility was deleted under the run, which then showed its
    // result on it.
    valanfixture::Fixture f;
    // A set of recording steps of which only the brokerage is replaced below.
    SettlementSteps steps = f.steps();
    QPointer<frmBrokCalc> form;
    bool aliveAfterTheStep = false;
    // The lambda holds form by reference and reads it when the step runs, so it may be written
    // before the form is created.
    steps.brokerageFO = [&](RunContext&) {
        closeInsideANestedLoop([&] { form->Return(); });
        // Noted while RunProcess is still on the stack: the form must exist here, because the run
        // goes on to use it after the step returns.
        aliveAfterTheStep = !form.isNull();
        return StepOutcome::Done;
    };
    QMdiArea area;
    form = createBrokCalc(f.ctx, f.services, std::move(steps), nullptr);
    QPointer<QMdiSubWindow> sub = area.addSubWindow(form);
    // Closing the subwindow deletes it together with the form inside, which is the situation the
    // test needs.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    form->chkBrok->setChecked(true);
    // The question is the only prompt expected.
    f.prompter.expectYesNo(kAreYouSure, Answer::Yes);
    form->RunProcess();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(aliveAfterTheStep);
    // The close is put off and not dropped: once the run is over and events are handled, both
    // subwindow and form are gone.
    QTRY_VERIFY(sub.isNull());
    QVERIFY(form.isNull());
}

// The class is defined in this source file, so its moc output is included below; without it the
// Q_OBJECT parts would not link.
QTEST_MAIN(TestFrmBrokCalc)
#include "tst_frmbrokcalc.moc"
