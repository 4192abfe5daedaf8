// The account masters behind the main window's Master menu: the items are
// enabled once registered; "Party Master" is one window, opened maximised,
// with its legend in the main status bar; each book item opens a new window
// in its own mode; "[NEW GROUP]" opens a group window there; a right click
// on either list pops up the Filter menu, and "Clear Filter" reloads a list
// that the column filter narrowed.

#include "AccountScreens.h"

#include "ColumnFilter.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "MasterScreens.h"
#include "frmBookMast.h"
#include "frmPopupMenu.h"
#include "frmPtyMast.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

struct Frame : mastersfixture::AccountScreens {
    // Belongs to the derived struct, so the main window is destroyed before the context and
    // services it was given.
    std::unique_ptr<MDIMain> frame;

    // Registers the screens before the window is shown and waits until it is on screen. A false
    // result means the wait timed out, so tests check it before they trigger anything.
    bool open() {
        frame = std::make_unique<MDIMain>(ctx, services);
        registerMasterScreens(*frame, ctx, services);
        frame->show();
        return QTest::qWaitForWindowExposed(frame.get());
    }
    // Finds open windows by object name. subWindowList() gives them in creation order by default,
    // which lets tests take the newest from the end; sub-windows without a widget are skipped.
    QList<QWidget*> screens(const QString& name) const {
        QList<QWidget*> out;
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name)
                out << sub->widget();
        return out;
    }
};

} // namespace

class TestAccountScreens : public QObject {
    Q_OBJECT
private slots:
    void itemsEnabledOnceRegistered();
    void partyMasterIsOneMaximisedWindow();
    void bookItemsOpenANewWindowEachInItsMode();
    void newGroupOpensAGroupWindow();
    void rightClickPopsUpTheFilterMenu();
    void clearFilterReloadsTheList();
    void clientListReloadsWhenItBecomesActive();
};

// Builds its own main window instead of using Frame, because Frame::open() registers the screens
// at once and the disabled state could not be seen.
void TestAccountScreens::itemsEnabledOnceRegistered() {
    mastersfixture::AccountScreens f;
    MDIMain frame(f.ctx, f.services);
    const QList<MenuAction> items = {MenuAction::PartyMaster, MenuAction::GeneralLedgerMaster,
                                     MenuAction::LedgerGroupMaster, MenuAction::BookMaster};
    for (MenuAction a : items)
        QVERIFY(!frame.action(a)->isEnabled());
    registerMasterScreens(frame, f.ctx, f.services);
    for (MenuAction a : items)
        QVERIFY(frame.action(a)->isEnabled());
}

void TestAccountScreens::partyMasterIsOneMaximisedWindow() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::PartyMaster)->trigger();
    f.frame->action(MenuAction::PartyMaster)->trigger();
    const QList<QWidget*> open = f.screens(QStringLiteral("frmPtyMast"));
    // The second trigger must reuse the first window.
    QCOMPARE(open.size(), 1);
    auto* list = qobject_cast<frmPtyMast*>(open[0]);
    QVERIFY(list);
    // The MDI area wraps each screen in a sub-window, which is the widget's parent and carries the
    // maximised state.
    QVERIFY(qobject_cast<QMdiSubWindow*>(list->parentWidget())->isMaximized());
    // Six of the eight seeded clients: D001 is left out for its DEPOSITORY group and N001 for its
    // null one.
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 6);
    QTRY_COMPARE(f.frame->keyLegend(), kClientListLegend);
    // Closing may finish in the event loop, so the checks below retry; list must not be used from
    // here on.
    list->actions.value("Exit")->trigger();
    QTRY_VERIFY(f.screens(QStringLiteral("frmPtyMast")).isEmpty());
    QTRY_COMPARE(f.frame->keyLegend(), QString());
}

void TestAccountScreens::bookItemsOpenANewWindowEachInItsMode() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::LedgerGroupMaster)->trigger();
    f.frame->action(MenuAction::LedgerGroupMaster)->trigger();
    f.frame->action(MenuAction::BookMaster)->trigger();
    f.frame->action(MenuAction::GeneralLedgerMaster)->trigger();
    QStringList modes;
    for (QWidget* w : f.screens(QStringLiteral("frmBookMast"))) {
        auto* form = qobject_cast<frmBookMast*>(w);
        QVERIFY(form);
        modes << form->vState() + ':' + QString::number(form->lvwBookView->topLevelItemCount());
    }
    // The order is that of creation, and Group appears twice because each trigger opens a window.
    // The counts come from seed(): five groups, two books and four ledger accounts.
    QCOMPARE(modes, QStringList({"Group:5", "Group:5", "Book:2", "Ldgr:4"}));
    QTRY_COMPARE(f.frame->keyLegend(), kBookMasterLegend);
    QCOMPARE(f.frame->activeScreen()->windowTitle(), QStringLiteral("General Ledger Master"));
}

void TestAccountScreens::newGroupOpensAGroupWindow() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::GeneralLedgerMaster)->trigger();
    auto* ledger = qobject_cast<frmBookMast*>(f.screens(QStringLiteral("frmBookMast")).value(0));
    QVERIFY(ledger);
    ledger->actions.value("Add")->trigger();
    // The first entry of the type list is the one that asks for a new group; Return on the focused
    // box then acts on it.
    ledger->cmbType->setCurrentIndex(0);
    ledger->cmbType->setFocus();
    QTest::keyClick(ledger->cmbType, Qt::Key_Return);
    const QList<QWidget*> open = f.screens(QStringLiteral("frmBookMast"));
    QCOMPARE(open.size(), 2);
    // Creation order puts the ledger window first and the new group window second. It must already
    // be in Add state, ready for input.
    auto* group = qobject_cast<frmBookMast*>(open[1]);
    QCOMPARE(group->vState(), QStringLiteral("Group"));
    QCOMPARE(group->vRecState(), QStringLiteral("Add"));
    QCOMPARE(f.frame->activeScreen(), group);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestAccountScreens::rightClickPopsUpTheFilterMenu() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::BookMaster)->trigger();
    auto* books = qobject_cast<frmBookMast*>(f.screens(QStringLiteral("frmBookMast")).value(0));
    QVERIFY(books);
    QVERIFY(QTest::qWaitForWindowExposed(books));
    // The item's rectangle is in viewport coordinates and needs a laid-out list, hence the wait
    // for exposure above.
    const QRect cell = books->lvwBookView->visualItemRect(books->lvwBookView->topLevelItem(1));
    QTest::mouseRelease(books->lvwBookView->viewport(), Qt::RightButton, {}, cell.center());
    // The click was sent to the viewport, but the position is stored relative to the list, whose
    // frame and header shift it. The context holds pixels times 15: x = 40 is kept as 600.
    const QPoint inList = books->lvwBookView->viewport()->mapTo(books->lvwBookView, cell.center());
    QCOMPARE(f.ctx.vFilterX, inList.x() * 15.0);
    QCOMPARE(f.ctx.vFilterY, inList.y() * 15.0);
    QMenu* menu = f.frame->popupMenu(MDIMain::Popup::Filter);
    QTRY_VERIFY(menu->isVisible());
    // Closed by hand so that the popup is not still open when the main window is destroyed.
    menu->close();
}

void TestAccountScreens::clearFilterReloadsTheList() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::PartyMaster)->trigger();
    auto* list = qobject_cast<frmPtyMast*>(f.screens(QStringLiteral("frmPtyMast")).value(0));
    QVERIFY(list);
    // The column filter keeps the clients of the group CLIENT.
    QVERIFY(filterListRows(list->lvwPtyMast, 2, columnFilterRule(QStringLiteral("client"))));
    // C001, C002, C005 and R001 are in CLIENT, and the lower-case rule matches them. The count
    // drops because filtered rows leave the list, so clearing the filter has to read them from the
    // database again.
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 4);
    f.frame->action(MenuAction::ClearFilter)->trigger();
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 6);

    // The book window reloads its own rows the same way.
    f.frame->action(MenuAction::BookMaster)->trigger();
    auto* books = qobject_cast<frmBookMast*>(f.screens(QStringLiteral("frmBookMast")).value(0));
    // The asterisk stands for any ending, so the cash book stays and the journal book goes.
    QVERIFY(filterListRows(books->lvwBookView, 0, columnFilterRule(QStringLiteral("CASH*"))));
    QCOMPARE(books->lvwBookView->topLevelItemCount(), 1);
    // The filter is cleared for the active window, so this must hold before the direct call below,
    // which takes the place of the menu item.
    QCOMPARE(f.frame->activeScreen(), books);
    f.frame->clearFilter();
    QCOMPARE(books->lvwBookView->topLevelItemCount(), 2);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestAccountScreens::clientListReloadsWhenItBecomesActive() {
    Frame f;
    QVERIFY(f.open());
    f.frame->action(MenuAction::PartyMaster)->trigger();
    auto* list = qobject_cast<frmPtyMast*>(f.screens(QStringLiteral("frmPtyMast")).value(0));
    QVERIFY(filterListRows(list->lvwPtyMast, 2, columnFilterRule(QStringLiteral("BROKER"))));
    // C003 is the one client in the BROKER group.
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 1);
    // Another client added meanwhile shows when the list is active again.
    f.exec("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES ('C009', 'Nine', 'CUSTOMER', 'CLIENT')");
    // Opening the book window takes the focus away from the client list. The list still shows its
    // one filtered row, so neither the insert nor losing the focus reloads it.
    f.frame->action(MenuAction::BookMaster)->trigger();
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 1);
    // Activates the existing window instead of opening another, and that triggers the reload: the
    // six seeded clients plus C009 make 7, and the BROKER filter is gone.
    f.frame->action(MenuAction::PartyMaster)->trigger();
    QCOMPARE(f.frame->activeScreen(), list);
    QCOMPARE(list->lvwPtyMast->topLevelItemCount(), 7);
}

QTEST_MAIN(TestAccountScreens)
#include "tst_accountscreens.moc"
