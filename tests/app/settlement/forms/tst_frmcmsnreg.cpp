// The commission register screen offscreen: its load, the exchange and
// account boxes, Display (button, F7) building the list, Print and the
// menu item that opens it.

#include "../RegisterFixture.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "ReportRequest.h"
#include "SettlementScreens.h"
#include "CommissionRegister.h"
#include "frmCmsnReg.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;

// Checks the screen from its load to its printed report by typing into the boxes, pressing keys
// and counting or reading the rows of the list. Screen holds the fixture and the form and replaces
// the print dialog and the report by recorders, so that nothing modal waits. Prompts are queued
// before the key that raises them and settled by check(). The menu test uses a real main window
// instead.
class TestFrmCmsnReg : public QObject {
    Q_OBJECT
private slots:
    void loadsEmpty();
    void boxesAndDisplay();
    void print();
    void menuItemOpensTheScreen();
};

namespace {

// Keeps the list order, so the comparisons also pin how the settlements are sorted.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The form is deleted in the destructor body, before the fixture it works on. The recorders
// capture this, so the struct has to stay where it was built.
struct Screen {
    registerfixture::Fixture f;
    QPointer<frmCmsnReg> form;
    QStringList reports;
    QStringList dialogs;
    bool cancel = false;
    Screen() {
        form = createCmsnReg(f.ctx, f.services, nullptr);
        // Notes "title|exchange" for each dialog and answers through PtyFilt in the shared
        // request: kCancel stands for a cancelled dialog, an empty text for an accepted one.
        form->setPrintDialogRunner([this](frmPrintOptions& d) {
            dialogs << d.windowTitle() + QLatin1Char('|') + d.cmbExchange->currentText();
            f.ctx.request.PtyFilt = cancel ? ReportRequest::kCancel : QString();
        });
        // Only the report's key is noted; no report is produced.
        form->setReportRunner([this](const QString& key) { reports << key; });
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    ~Screen() { delete form.data(); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    void check() { QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems())); }
};

} // namespace

void TestFrmCmsnReg::loadsEmpty() {
    Screen s;
    QCOMPARE(s.form->objectName(), QStringLiteral("frmCmsnReg"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Commission Register"));
    QCOMPARE(s.form->lblTitle->text(), QStringLiteral("CLIENTWISE COMMISSION SUMMARY"));
    QCOMPARE(s.form->findChild<QLabel*>(QStringLiteral("lblHead"))->text(), QStringLiteral("COMMISSION REGISTER"));
    QCOMPARE(items(s.form->cmbExchange), (QStringList{"NSE-FO", "NSE-EQ"}));
    // No exchange is chosen at the start, which the first step of boxesAndDisplay depends on. The
    // dates cover the whole year.
    QCOMPARE(s.form->cmbExchange->currentIndex(), -1);
    QCOMPARE(s.form->mskDtFrom->text(), QStringLiteral("01/04/2008"));
    QCOMPARE(s.form->mskDtTo->text(), QStringLiteral("31/03/2009"));
    QCOMPARE(s.form->lvwCmsnReg->topLevelItemCount(), 0);
    s.check();
}

// One long pass through the boxes; the exchange, dates and accounts left by one part are the
// filter of the next, so the parts cannot be reordered freely.
void TestFrmCmsnReg::boxesAndDisplay() {
    Screen s;
    frmCmsnReg* form = s.form;
    // No exchange: the settlements are emptied without a message.
    form->cmbSettCode->addItem(QStringLiteral("stale"));
    // The stale entry was planted so that the emptying can be seen.
    s.enter(form->cmbExchange);
    QCOMPARE(form->cmbSettCode->count(), 0);
    form->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    s.enter(form->cmbExchange);
    QCOMPARE(items(form->cmbSettCode), (QStringList{"0012", "0013"}));
    form->cmbExchange->setCurrentText(QStringLiteral("NSE-EQ"));
    s.enter(form->cmbExchange);
    // NSE-EQ has no settlements here, so the two of NSE-FO must vanish.
    QCOMPARE(items(form->cmbSettCode), QStringList());
    form->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    s.enter(form->cmbExchange);

    form->mskDtFrom->setText(QStringLiteral("xx/04/2008"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    s.enter(form->mskDtFrom);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDtFrom);
    // The valid date is put back because Display reads this box later.
    form->mskDtFrom->setText(QStringLiteral("01/04/2008"));
    form->mskAcFrom->setText(QStringLiteral("ZZZ"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid A/c Code."), Icon::Critical);
    s.enter(form->mskAcFrom);
    // A refused account code is emptied, so it cannot slip into the filter.
    QCOMPARE(form->mskAcFrom->text(), QString());
    // Leaving by Tab: the same check, the focus back on the refused box.
    form->mskAcFrom->setFocus();
    form->mskAcFrom->setText(QStringLiteral("ZZ2"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid A/c Code."), Icon::Critical);
    QTest::keyClick(form->mskAcFrom, Qt::Key_Tab);
    QTRY_VERIFY(s.f.prompter.ok());
    QCOMPARE(form->mskAcFrom->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), form->mskAcFrom);
    form->mskAcFrom->setText(QStringLiteral("CM01"));
    s.enter(form->mskAcFrom);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskAcTo);
    // The second account may stay empty: Enter passes it and goes on to the Display button.
    s.enter(form->mskAcTo);
    QTRY_COMPARE(QApplication::focusWidget(), form->cmdDisplay);

    // One account box: not narrowed by account.
    QTest::mouseClick(form->cmdDisplay, Qt::LeftButton);
    // Only the first account is filled, so all accounts are listed. Rows 0 to 3 are followed by a
    // red TOTAL line in row 4.
    QCOMPARE(form->lvwCmsnReg->topLevelItemCount(), 10);
    QCOMPARE(form->lvwCmsnReg->topLevelItem(0)->text(CrCommission), QStringLiteral("10.01"));
    QCOMPARE(form->lvwCmsnReg->topLevelItem(4)->text(CrName), QStringLiteral("TOTAL"));
    QCOMPARE(form->lvwCmsnReg->topLevelItem(4)->foreground(CrBrokerage).color(), QColor(Qt::red));
    QTRY_COMPARE(QApplication::focusWidget(), form->lvwCmsnReg);

    // F7 runs the display too.
    form->mskAcTo->setText(QStringLiteral("CM01"));
    // With CM01 in both boxes the account filter applies, and the list shrinks from 10 rows to 6.
    QTest::keyClick(form->lvwCmsnReg, Qt::Key_F7);
    QCOMPARE(form->lvwCmsnReg->topLevelItemCount(), 6);
    // "Clear Filter" builds the list from the boxes again.
    form->lvwCmsnReg->clear();
    // An empty condition means the boxes decide. The list was cleared by hand, so the 6 rows can
    // only come from a new build.
    form->SetDataSource(QString());
    QCOMPARE(form->lvwCmsnReg->topLevelItemCount(), 6);
    s.check();
}

// Alt+P is pressed twice, first cancelled and then accepted; the report may run only the second
// time.
void TestFrmCmsnReg::print() {
    Screen s;
    s.form->cmbExchange->setCurrentText(QStringLiteral("NSE-EQ"));
    s.cancel = true;
    QTest::keyClick(s.form, Qt::Key_P, Qt::AltModifier);
    // The dialog takes over the exchange chosen on the screen.
    QCOMPARE(s.dialogs, QStringList{"Print Option -> Clientwise Commission Summary|NSE-EQ"});
    QVERIFY(s.reports.isEmpty());
    s.cancel = false;
    QTest::keyClick(s.form, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(s.reports, QStringList{"CmsnReg"});
    QPointer<frmCmsnReg> gone = s.form;
    QTest::keyClick(s.form, Qt::Key_R, Qt::AltModifier);
    // Alt+R must delete the form, not just hide it.
    QTRY_VERIFY(gone.isNull());
    s.check();
}

// Starts disabled, is enabled by the registration, and opens one screen only.
void TestFrmCmsnReg::menuItemOpensTheScreen() {
    registerfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    QAction* item = frame.action(MenuAction::CommissionRegister);
    QVERIFY(!item->isEnabled());
    registerSettlementScreens(frame, f.ctx, f.services);
    QVERIFY(item->isEnabled());
    frame.show();
    item->trigger();
    const auto subs = frame.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    QVERIFY(qobject_cast<frmCmsnReg*>(subs[0]->widget()));
    QCOMPARE(frame.keyLegend(), QStringLiteral("F7 - DISPLAY | ALT+P - PRINT | ALT+R - RETURN"));
    // A second trigger must reuse the open screen, so the count of subwindows stays at one.
    item->trigger();
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
}

// Supplies main() with a QApplication, which the widgets need before they can be created.
QTEST_MAIN(TestFrmCmsnReg)
#include "tst_frmcmsnreg.moc"
