// The master screens behind the main window's Master menu: the items are
// enabled, a single screen comes to the front on a second click, "Clear
// Filter" reloads the active list, and a list given the Filter pop-up stores
// the right-click point for "Apply Filter".

#include "../MastersFixture.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterScreens.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;

class TestMasterScreens : public QObject {
    Q_OBJECT
private slots:
    void itemsOpenTheirScreens();
    void rightClickStoresThePointAndPopsUpTheFilter();
    void returnLeavesNoWindow_data();
    void returnLeavesNoWindow();
};

void TestMasterScreens::itemsOpenTheirScreens() {
    mastersfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    QVERIFY(!frame.action(MenuAction::TerminalIdMaster)->isEnabled());
    QVERIFY(!frame.action(MenuAction::SettlementMaster)->isEnabled());
    registerMasterScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::TerminalIdMaster)->isEnabled());
    QVERIFY(frame.action(MenuAction::SettlementMaster)->isEnabled());
    frame.show();

    frame.action(MenuAction::TerminalIdMaster)->trigger();
    frame.action(MenuAction::TerminalIdMaster)->trigger();
    const auto subs = frame.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    QCOMPARE(subs[0]->widget()->objectName(), QStringLiteral("frmTrmnlMast"));

    // The settlement master is modal: it is open while the item's handler
    // runs, and gone afterwards.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        seen = w && w->objectName() == QLatin1String("frmSettMast");
        if (w) w->close();
    });
    frame.action(MenuAction::SettlementMaster)->trigger();
    QVERIFY(seen);
    QVERIFY(!frame.findChild<QWidget*>(QStringLiteral("frmSettMast")));
}

void TestMasterScreens::returnLeavesNoWindow_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("form");
    // Party Master and Book Master used to hide their form and leave an empty
    // window behind, one more at each opening.
    QTest::newRow("Party Master") << int(MenuAction::PartyMaster) << "frmPtyMast";
    QTest::newRow("Book Master") << int(MenuAction::BookMaster) << "frmBookMast";
    QTest::newRow("Ledger Group Master") << int(MenuAction::LedgerGroupMaster) << "frmBookMast";
    QTest::newRow("Terminal Id Master") << int(MenuAction::TerminalIdMaster) << "frmTrmnlMast";
    QTest::newRow("Product Master") << int(MenuAction::ProductMaster) << "frmScpMastEq";
    QTest::newRow("Series Master") << int(MenuAction::SeriesMaster) << "frmScpMast";
}

void TestMasterScreens::returnLeavesNoWindow() {
    QFETCH(int, item);
    QFETCH(QString, form);
    mastersfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    registerMasterScreens(frame, f.ctx, f.services);
    frame.show();
    for (int round = 0; round < 2; ++round) {
        frame.action(MenuAction(item))->trigger();
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        QWidget* screen = frame.mdiArea()->subWindowList().at(0)->widget();
        QCOMPARE(screen->objectName(), form);
        QTest::keyClick(screen, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(frame.mdiArea()->subWindowList().isEmpty());
    }
}

void TestMasterScreens::rightClickStoresThePointAndPopsUpTheFilter() {
    mastersfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    frame.show();
    auto* list = new QTreeWidget(&frame);
    list->setHeaderLabels({QStringLiteral("Code")});
    new QTreeWidgetItem(list, QStringList({QStringLiteral("A001")}));
    list->setGeometry(10, 40, 200, 120);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.attachFilterMenu(list);

    const QRect cell = list->visualRect(list->model()->index(0, 0));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, cell.center());
    const QPoint inList = list->viewport()->mapTo(list, cell.center());
    QCOMPARE(f.ctx.vFilterX, inList.x() * 15.0);
    QCOMPARE(f.ctx.vFilterY, inList.y() * 15.0);
    QMenu* menu = frame.popupMenu(MDIMain::Popup::Filter);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

QTEST_MAIN(TestMasterScreens)
#include "tst_masterscreens.moc"
