// The product list behind the Master menu's "Scrip Master" > "Product
// Master": the item is enabled, opens one maximised child window (a second
// click brings it to the front), its key legend shows in the main window's
// status bar, a right click on its list pops up the Filter menu, and "Clear
// Filter" reloads every product.

#include "../ProductsFixture.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "MasterScreens.h"
#include "frmScpMastEq.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

class TestProductScreens : public QObject {
    Q_OBJECT
private slots:
    void productMasterOpensOnce();
};

void TestProductScreens::productMasterOpensOnce() {
    productsfixture::Fixture f;
    f.products();
    MDIMain frame(f.ctx, f.services);
    QVERIFY(!frame.action(MenuAction::ProductMaster)->isEnabled());
    registerMasterScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::ProductMaster)->isEnabled());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    frame.action(MenuAction::ProductMaster)->trigger();
    frame.action(MenuAction::ProductMaster)->trigger();
    const auto subs = frame.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    auto* form = qobject_cast<frmScpMastEq*>(subs[0]->widget());
    QVERIFY(form);
    QVERIFY(subs[0]->isMaximized());
    QCOMPARE(frame.keyLegend(), frmScpMastEq::kLegend);
    QCOMPARE(form->lvwEqScpMast->topLevelItemCount(), 0);

    // "Clear Filter" on the active screen: every product.
    frame.clearFilter();
    QCOMPARE(form->lvwEqScpMast->topLevelItemCount(), 7);

    // A right click on a row stores the point and pops up the Filter menu.
    QTest::qWait(50);
    QTreeWidgetItem* row = form->lvwEqScpMast->topLevelItem(1);
    const QRect cell = form->lvwEqScpMast->visualItemRect(row);
    QVERIFY(cell.isValid());
    QTest::mouseRelease(form->lvwEqScpMast->viewport(), Qt::RightButton, {}, cell.center());
    QVERIFY(f.ctx.vFilterX > 0);
    QVERIFY(f.ctx.vFilterY > 0);
    QMenu* menu = frame.popupMenu(MDIMain::Popup::Filter);
    QTRY_VERIFY(menu->isVisible());
    menu->close();

    // Closing the screen clears the legend.
    form->Exit();
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), 0);
    QCOMPARE(frame.keyLegend(), QString());
}

QTEST_MAIN(TestProductScreens)
#include "tst_productscreens.moc"
