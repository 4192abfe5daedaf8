// The finance window behind the main window's Finance items: every item sets
// the mode of the one window, and the main window's finance print items read
// the window's state.

#include "../../core/forms/MainWindowFixture.h"
#include "FinanceListModel.h"
#include "FinanceScreens.h"
#include "MainMenu.h"
#include "SharedForms.h"
#include "frmFinance.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace quillon;
using namespace quillon::finance;
using quillon::testing::MainWindowFixture;

namespace {

// The finance window in the voucher register, with one receipt stored.
frmFinance* registerWithOneReceipt(MainWindowFixture& f) {
    // Has to come before the menu item is triggered, since registration is what ties the Finance
    // items to their window.
    registerFinanceScreens(*f.frame, f.ctx, Services{f.prompter, f.host, f.clock, f.commands});
    f.addParty(QStringLiteral("P001"), QStringLiteral("CUSTOMER"));
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                                   "VALUES ('Rcpt', 'CSH1', '10/06/2008', '061001', 'P001', 'P001 NAME', 0, 5)"));
    // Opens the window through the menu, so it gets its mode the same way as in use.
    f.frame->action(MenuAction::VoucherRegister)->trigger();
    // Null when some other screen is active; callers check this before they use the result.
    return qobject_cast<frmFinance*>(f.frame->activeScreen());
}

} // namespace

// Drives the finance window from the main window's menu actions instead of calling it directly.
// Each slot builds a new main window, so no open screen or recorded dialog carries over.
class TestFinanceScreens : public QObject {
    Q_OBJECT
private slots:
    void everyItemSetsTheModeOfTheOneWindow();
    void printItemsReadTheWindow();
    void screenExportCopiesTheFocusedList();
};

void TestFinanceScreens::everyItemSetsTheModeOfTheOneWindow() {
    MainWindowFixture f;
    registerFinanceScreens(*f.frame, f.ctx, Services{f.prompter, f.host, f.clock, f.commands});
    // What one menu item must lead to. The panel and the focus are object names, compared with
    // those of the live widgets.
    struct Case {
        MenuAction action;
        QString state, caption, panel, focus;
    };
    // The order matters. Neighbouring items switch between panels as well as between modes of one
    // panel, and the list ends on a trial balance because the steps after the loop press F7 in its
    // first field.
    const QList<Case> cases = {
        {MenuAction::PartyLedger, "Disp_PtyLdgr", "Finance - Party Ledger", "picDisp", "mskDisp_PtyCode"},
        {MenuAction::GeneralLedger, "Disp_GnrLdgr", "Finance - General Ledger", "picDisp", "mskDisp_PtyCode"},
        {MenuAction::VoucherRegister, "VchrReg", "Finance - Voucher Register", "picVchrReg", "cmbVReg_Type"},
        {MenuAction::PartyTrialBalance, "Disp_PtyLdgrSumm", "Finance - Party Ledger Trial Balance", "picLdgr",
         "mskLdgr_PtyFr"},
        {MenuAction::GeneralTrialBalance, "Disp_GnrLdgrSumm", "Finance - General Ledger Trial Balance", "picLdgr",
         "mskLdgr_PtyFr"},
    };
    frmFinance* window = nullptr;
    for (const Case& c : cases) {
        QAction* item = f.frame->action(c.action);
        QVERIFY2(item && item->isEnabled(), qPrintable(c.state));
        item->trigger();
        auto* form = qobject_cast<frmFinance*>(f.frame->activeScreen());
        QVERIFY2(form, qPrintable(c.state));
        // The first item creates the window; each later one must return the same pointer.
        if (!window) window = form;
        QCOMPARE(form, window);
        QCOMPARE(form->vState(), c.state);
        QCOMPARE(form->windowTitle(), c.caption);
        // Exactly the expected panel may be visible. isVisibleTo asks about the panel relative to
        // the form, so the result does not depend on the main window being shown.
        for (QWidget* p : {form->picLdgr, form->picDisp, form->picVchrReg, form->picEntry})
            QCOMPARE(p->isVisibleTo(form), p->objectName() == c.panel);
        // The form's own focusWidget is used because it is known even when the window is not the
        // active one.
        QCOMPARE(form->focusWidget() ? form->focusWidget()->objectName() : QString(), c.focus);
    }
    QCOMPARE(f.frame->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(window->cmbVReg_Type->count(), 4);
    QCOMPARE(window->mskLdgr_DtTo->text(), QStringLiteral("31/03/2009"));

    // Party Ledger over a trial balance, from the Display pop-up: the same
    // window, the ledger panel with a cleared account and the year's dates.
    window->mskDisp_PtyCode->setText(QStringLiteral("P001"));
    window->mskDisp_DtFr->setText(QStringLiteral("01/05/2008"));
    QMenu* finance = f.frame->menu(kMenuFinance);
    int shown = 0;
    // Counts how often the Finance menu opens, which shows that F7 pops up that very menu.
    connect(finance, &QMenu::aboutToShow, finance, [&shown] { ++shown; });
    QTest::keyClick(window->mskLdgr_PtyFr, Qt::Key_F7);
    QCOMPARE(shown, 1);
    f.frame->action(MenuAction::PartyLedger)->trigger();
    // Triggering the action from code does not close the pop-up, so it is closed here.
    finance->close();
    QCOMPARE(f.frame->activeScreen(), window);
    QCOMPARE(f.frame->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(window->vState(), QStringLiteral("Disp_PtyLdgr"));
    QVERIFY(!window->picLdgr->isVisibleTo(window));
    QVERIFY(window->picDisp->isVisibleTo(window));
    QCOMPARE(window->mskDisp_PtyCode->text() + u'|' + window->mskDisp_DtFr->text() + u'|' +
                 window->mskDisp_DtTo->text(),
             QStringLiteral("|01/04/2008|31/03/2009"));

    // A voucher being added keeps the window until Save's question ends it.
    QTest::keyClick(window->mskDisp_PtyCode, Qt::Key_F9);
    QCOMPARE(window->vState(), QStringLiteral("Add"));
    // Scripted before the trigger, because the message is answered while the trigger is still
    // running.
    f.prompter.expectMessage(QStringLiteral("You are already in 'Add' mode."), Icon::Information);
    f.frame->action(MenuAction::VoucherRegister)->trigger();
    QCOMPARE(window->vState(), QStringLiteral("Add"));
    QVERIFY(window->picEntry->isVisibleTo(window));
    // No drops the voucher and goes back to the mode that was on screen before F9, the party
    // ledger.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Voucher ?"), Answer::No);
    QTest::keyClick(window->mskPtyCode, Qt::Key_F3);
    QCOMPARE(window->vState(), QStringLiteral("Disp_PtyLdgr"));

    // Return closes the window; the next item makes it again.
    QTest::keyClick(window->mskDisp_PtyCode, Qt::Key_R, Qt::AltModifier);
    // The closed window leaves the MDI area only once events are processed, hence the waiting
    // compare. From here on the pointer in window must not be used.
    QTRY_COMPARE(f.frame->mdiArea()->subWindowList().size(), 0);
    f.frame->action(MenuAction::VoucherRegister)->trigger();
    QCOMPARE(f.frame->mdiArea()->subWindowList().size(), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestFinanceScreens::printItemsReadTheWindow() {
    MainWindowFixture f;
    frmFinance* form = registerWithOneReceipt(f);
    QVERIFY(form);
    // The box shows "Receipt" while the Ledger row holds the type "Rcpt"; the fill has to map one
    // to the other to find the row.
    form->cmbVReg_Type->setCurrentText(QStringLiteral("Receipt"));
    // A June range that holds the receipt of 10/06/2008 and differs from the year's dates, so
    // defaults in the print dialog would show up.
    form->mskVReg_DtFrom->setText(QStringLiteral("01/06/2008"));
    form->mskVReg_DtTo->setText(QStringLiteral("30/06/2008"));
    form->fillDisplay();
    QCOMPARE(form->vregModel()->allRows().size(), 1);
    // Voucher Register: the window's type and dates.
    f.frame->action(MenuAction::Print, 21)->trigger();
    // value(0) gives an empty entry if no dialog came up, so the compare fails instead of
    // crashing.
    QCOMPARE(f.dialogs.value(0).from + u'|' + f.dialogs.value(0).to, QStringLiteral("01/06/2008|30/06/2008"));
    QCOMPARE(f.reports.size(), 1);
    QVERIFY2(f.reports.at(0).startsWith(QStringLiteral("VchrReg|")), qPrintable(f.reports.at(0)));
    // Voucher Slip (Numberwise): the selected register row.
    f.reports.clear();
    f.frame->action(MenuAction::Print, 23)->trigger();
    // Index 1, because only the reports were cleared and the first dialog is still in the list. No
    // row was selected by hand, so the fill itself must leave the receipt selected.
    const quillon::testing::DialogSeen& d = f.dialogs.value(1);
    QCOMPARE(d.party + u'|' + d.book + u'|' + d.tag, QStringLiteral("P001|CSH1|RECEIPT"));
    QCOMPARE(f.reports, QStringList({"VchrPrn|VchrPrn_Nmws~Rcpt|061001"}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestFinanceScreens::screenExportCopiesTheFocusedList() {
    MainWindowFixture f;
    frmFinance* form = registerWithOneReceipt(f);
    QVERIFY(form);
    form->fillDisplay();
    QCOMPARE(form->vregModel()->allRows().size(), 1);
    // The voucher register, a view over a model: its rows and columns.
    form->lvwVReg_Display->setFocus();
    f.frame->action(MenuAction::ScreenExport)->trigger();
    // The export writes into the install folder and then asks for the file to be opened. The
    // command double only records that request.
    QCOMPARE(f.commands.opened, QStringList{f.ctx.installFolder + QStringLiteral("/Export/Book1.xlsx")});
    QVERIFY(QFileInfo(f.commands.opened.first()).size() > 0);
    // A date box is no list: the user is told.
    form->mskVReg_DtFrom->setFocus();
    f.prompter.expectMessage(kNoListToExport, Icon::Information);
    f.frame->action(MenuAction::ScreenExport)->trigger();
    // Still the one file from before: the refused export opened nothing.
    QCOMPARE(f.commands.opened.size(), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestFinanceScreens)
#include "tst_financescreens.moc"
