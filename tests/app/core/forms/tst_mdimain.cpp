// The main window: its menu tree against the rules, visibility, the screen
// registry (single against new windows, modal and owned screens), the
// workspace and finance presets, the pop-up menus, the filter items, the key
// legend and the image list.

#include "MainWindowFixture.h"

#include "MainMenu.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

// One row per menu entry: path, shortcut, enabled, visible; "-" for separators.
void walk(const QList<QAction*>& actions, const QString& path, QStringList& rows) {
    // Depth first, with a parent's row before those of its children, so the rows follow the order
    // seen on screen. A typical row is "&Master > Settlement Master|Ctrl+S|D|V".
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            rows << path + QStringLiteral(" > -");
            continue;
        }
        const QString here = path.isEmpty() ? a->text() : path + QStringLiteral(" > ") + a->text();
        // PortableText keeps shortcuts as "Ctrl+S" on every platform and in every language.
        // isVisible() gives the action's own flag, so entries under a hidden pop-up parent can
        // still read V.
        rows << here + u'|' + a->shortcut().toString(QKeySequence::PortableText) + u'|' +
                    (a->isEnabled() ? u'E' : u'D') + u'|' + (a->isVisible() ? u'V' : u'H');
        // menu() is null for an entry without a submenu, which ends the recursion.
        if (a->menu()) walk(a->menu()->actions(), here, rows);
    }
}

QStringList menuTree(MDIMain& frame) {
    QStringList rows;
    walk(frame.menuBar()->actions(), QString(), rows);
    return rows;
}

// The start-up steps that touch the menus.
void startUpMenus(MDIMain& frame, bool rpl) {
    // The RPL entry is hidden after the loop, so the loop cannot show it again.
    for (const QString& entry : startupVisibleEntries()) frame.setEntryVisible(entry, true);
    if (!rpl) frame.setEntryVisible(QStringLiteral("RPL Master"), false);
}

} // namespace

// Each slot builds its own fixture, so screens and handlers registered in one test are unknown to
// the next.
class TestMDIMain : public QObject {
    Q_OBJECT
private slots:
    void loadShowAndClose();
    void menuTreeAfterStartUp();
    void designVisibilityAndStartUpEntries();
    void registeringEnablesItems();
    void singleAgainstNewWindows();
    void applyFilterOpensThePopup();
    void modalAndOwnedScreens();
    void workspacePresets();
    void financePresets();
    void popupMenus();
    void multipleSelection();
    void filterItems();
    void shortcuts();
    void keyLegend();
    void imageList();
    void windowMenuListsChildren();
};

void TestMDIMain::loadShowAndClose() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    QCOMPARE(frame.windowTitle(), QStringLiteral("Quillon"));
    // Building the frame must not show it; that is left to showMain().
    QVERIFY(!frame.isVisible());
    QCOMPARE(frame.StatusBar_Mdi()->objectName(), QStringLiteral("StatusBar_Mdi"));

    frame.showMain();
    QVERIFY(frame.isVisible());
    QVERIFY(frame.windowState() & Qt::WindowMaximized);
    QVERIFY(frame.launcher());

    // The MDI area takes ownership of the widget. Together with the launcher, which showMain()
    // opened, that makes two subwindows.
    auto* child = frame.mdiArea()->addSubWindow(new QWidget);
    child->show();
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    frame.unloadForms();
    // Subwindows may go only when the event loop runs, so the count is polled. The launcher is
    // expected to be unloaded too, hence 0.
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), 0);

    // The spy must be attached before close(), or the signal would be missed.
    QSignalSpy closing(&frame, &MDIMain::closing);
    frame.close();
    QCOMPARE(closing.count(), 1);
}

// A hidden entry reads as disabled (an action that is not visible cannot be
// triggered); it is enabled again when it is shown.
void TestMDIMain::menuTreeAfterStartUp() {
    MainWindowFixture f;
    startUpMenus(*f.frame, false);
    // Nothing is registered in this test, so a leaf marked E works without registration, such as
    // the Calculator or the Balance Sheet, and one marked D still waits for its screen or handler.
    // The parents of the pop-up menus read H while their children read V.
    const QStringList expected = {
        "&Share||E|V",
        "&Share > Sauda Register||D|V",
        "&Share > Sauda Summary||E|V",
        "&Share > Sauda Summary > Clientwise||D|V",
        "&Share > Sauda Summary > Scripwise||D|V",
        "&Share > Charges Register||D|V",
        "&Share > Margin Register||E|V",
        "&Share > Margin Register > Clientwise Margin Summary||D|V",
        "&Share > Margin Register > Client / Scripwise Margin Register||D|V",
        "&Share > Margin Register > Scripwise Margin Entry||D|V",
        "&Share > Commission Register||D|V",
        "&Share > Print||D|H",
        "&Share > Print > Daily Sauda Register / Contract Note||D|V",
        "&Share > Print > Sauda Summary||D|V",
        "&Share > Print > Delivery Statement||D|V",
        "&Share > Print > Open Position||E|V",
        "&Share > Print > Open Position > With Estimated Profit/Loss||D|V",
        "&Share > Print > Open Position > With Out Estimated Profit/Loss||D|V",
        "&Share > Print > Detailed Bill||D|V",
        "&Share > Print > Billwise Summary||D|V",
        "&Share > Print > Brokerage Register||D|V",
        "&Share > Print > -",
        "&Share > Print > Charges Register||D|V",
        "&Share > Print > Turnover Report||D|V",
        "&Share > Print > -",
        "&Share > Print > Clientwise/Scriptwise Sauda Register (Cumulative)||D|V",
        "&Share > Print > Clientwise/Scriptwise P/L Summary (Cumulative)||D|V",
        "&Share > Print > Clientwise Brokerage Summary (Cumulative)||D|V",
        "&Share > Print > Clientwise Brokerage/TO Report||D|V",
        "&Share > Print > -",
        "&Share > Print > Clientwise IM/MTM Status Register||D|V",
        "&Share > Print > Clientwise/Scriptwise Arbitrage Report||D|V",
        "&Share > Print > Clientwise Funding Report||D|V",
        "&Share > Delete||D|H",
        "&Share > Delete > Delete Entry||D|V",
        "&Share > Delete > Multiple Selection||E|V",
        "&Share > Delete > Select All||D|V",
        "&Share > Delete > Unselect All||D|V",
        "&Finance||E|V",
        "&Finance > Party Ledger||D|V",
        "&Finance > General Ledger||D|V",
        "&Finance > Voucher Register||D|V",
        "&Finance > Party Ledger Trial Balance||D|V",
        "&Finance > General Ledger Trial Balance||D|V",
        "&Finance > Print||D|H",
        "&Finance > Print > Ledger||E|V",
        "&Finance > Print > Ledger > Bank Book||D|V",
        "&Finance > Print > Ledger > Cash Book||D|V",
        "&Finance > Print > Ledger > Ledger||D|V",
        "&Finance > Print > Voucher||E|V",
        "&Finance > Print > Voucher > Voucher Register||D|V",
        "&Finance > Print > Voucher > Voucher Slip (Clientwise)||D|V",
        "&Finance > Print > Voucher > Voucher Slip (Numberwise)||D|V",
        "&Finance > Print > Interest Calculation||D|V",
        "&Finance > Print > Depritiation Report||E|V",
        "&Finance > Print > Profit/ Loss Statement||E|V",
        "&Finance > Print > Balance Sheet||E|V",
        "&Master||E|V",
        "&Master > Party Master||D|V",
        "&Master > General Ledger Master||D|V",
        "&Master > Ledger Group Master||D|V",
        "&Master > Book Master||D|V",
        "&Master > Scrip Master||E|V",
        "&Master > Scrip Master > Product Master||D|V",
        "&Master > Scrip Master > Series Master||D|V",
        "&Master > Closing Price Editor|Ctrl+E|D|V",
        "&Master > Settlement Master|Ctrl+S|D|V",
        "&Master > Brokerage Master||E|V",
        "&Master > Brokerage Master > Brokerage Slab||D|V",
        "&Master > Brokerage Master > Commission Slab||D|V",
        "&Master > RPL Master||D|H",
        "&Master > Charges Master||D|V",
        "&Master > Terminal Id Master||D|V",
        "&Master > Year Manager||D|V",
        "&Master > Master Option|Ctrl+O|D|V",
        "&Utility||E|V",
        "&Utility > Import Trades|Ctrl+I|D|V",
        "&Utility > Import Contract Master||D|V",
        "&Utility > Import Margin||D|V",
        "&Utility > -",
        "&Utility > Export Margin||D|V",
        "&Utility > -",
        "&Utility > Valan Utility|Ctrl+V|D|V",
        "&Utility > Year Sauda C/f||D|H",
        "&Tools||E|V",
        "&Tools > Screen Export (Excel)||E|V",
        "&Tools > Delivery Position Export||D|V",
        "&Tools > Trades Export||E|V",
        "&Tools > -",
        "&Tools > Send Database||E|V",
        "&Tools > Calculator|Ctrl+L|E|V",
        "Filter||D|H",
        "Filter > Apply Filter||E|V",
        "Filter > Clear Filter||E|V",
        "Filter > Change UCC||D|H",
        "&Window||E|V",
    };
    const QStringList actual = menuTree(*f.frame);
    // Comparing row by row up to the shorter length makes a failure name the first row that
    // differs. The size check afterwards catches rows missing or added at the end.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void TestMDIMain::designVisibilityAndStartUpEntries() {
    // Built with false, unlike the other tests, so that the entries still have the visibility they
    // were designed with. Of the start-up entries only Charges Register is visible then.
    MainWindowFixture f(false);
    MDIMain& frame = *f.frame;
    // Hidden until start-up shows them.
    for (const QString& entry : startupVisibleEntries())
        QCOMPARE(frame.entryVisible(entry), std::optional<bool>(entry == QLatin1String("Charges Register")));
    startUpMenus(frame, true);
    for (const QString& entry : startupVisibleEntries()) QCOMPARE(frame.entryVisible(entry), std::optional<bool>(true));
    QCOMPARE(frame.entryVisible(QStringLiteral("RPL Master")), std::optional<bool>(true));
    // Hidden through its caption and read back through its action, which shows that both ways
    // reach the same entry.
    frame.setEntryVisible(QStringLiteral("RPL Master"), false);
    QVERIFY(!frame.action(MenuAction::RPLMaster)->isVisible());
    // An unknown caption gives nullopt, which keeps "no such entry" apart from "hidden".
    QCOMPARE(frame.entryVisible(QStringLiteral("No Such Entry")), std::nullopt);
    // The pop-up parents stay hidden in the menu bar.
    for (MDIMain::Popup p : {MDIMain::Popup::SharePrint, MDIMain::Popup::FinancePrint, MDIMain::Popup::Delete,
                             MDIMain::Popup::Filter})
        QVERIFY(!frame.popupMenu(p)->menuAction()->isVisible());
    // The pop-up keeps its object name as well as its hidden parent entry.
    QCOMPARE(frame.popupMenu(MDIMain::Popup::Filter)->objectName(), QStringLiteral("mnuFilter"));
}

void TestMDIMain::registeringEnablesItems() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    QVERIFY(!frame.action(MenuAction::PartyMaster)->isEnabled());
    // Items 1 and 27 wait for the workspace and item 18 for the finance window, so each group is
    // checked before and after its registration.
    QVERIFY(!frame.action(MenuAction::Print, 1)->isEnabled());
    QVERIFY(!frame.action(MenuAction::Print, 27)->isEnabled());
    QVERIFY(!frame.action(MenuAction::Print, 18)->isEnabled());
    // The column filter popup is part of the main window from the start.
    QVERIFY(frame.action(MenuAction::ApplyFilter)->isEnabled());

    // Counts runs of the factory. Registering only stores the factory and enables the item; no
    // window is made until the item is triggered.
    int opened = 0;
    frame.registerScreen(MenuAction::PartyMaster, [&] {
        ++opened;
        return new QWidget;
    });
    QVERIFY(frame.action(MenuAction::PartyMaster)->isEnabled());
    // A disabled item does nothing, even through its shortcut.
    frame.action(MenuAction::SettlementMaster)->trigger();
    // Neither the registration nor the trigger of another, disabled item has run the Party Master
    // factory.
    QCOMPARE(opened, 0);

    f.registerWorkspace();
    // A sample of the items that need the workspace. Item 18 must stay disabled, which shows that
    // the two registrations do not leak into each other.
    for (int n : {1, 8, 11, 15, 17, 27}) QVERIFY2(frame.action(MenuAction::Print, n)->isEnabled(), qPrintable(QString::number(n)));
    QVERIFY(!frame.action(MenuAction::Print, 18)->isEnabled());
    f.registerFinance();
    for (int n = 18; n <= 24; ++n) QVERIFY(frame.action(MenuAction::Print, n)->isEnabled());

    // An item can also be backed by a plain callback instead of a screen, and that enables it in
    // the same way.
    frame.registerAction(MenuAction::DeleteEntry, [] {});
    QVERIFY(frame.action(MenuAction::DeleteEntry)->isEnabled());
    frame.setColumnFilterHandler([](double, double, QWidget*) {});
    QVERIFY(frame.action(MenuAction::ApplyFilter)->isEnabled());
}

void TestMDIMain::singleAgainstNewWindows() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    // The launcher already occupies the MDI area, so later counts are measured from here.
    const int launcherWindows = frame.mdiArea()->subWindowList().size();
    int parties = 0, groups = 0;
    frame.registerScreen(MenuAction::PartyMaster, [&] {
        ++parties;
        return new QWidget;
    });
    QStringList prepared;
    // The third argument is a preparation step that receives the window on each trigger, after the
    // factory has made it.
    frame.registerScreen(
        MenuAction::LedgerGroupMaster,
        [&] {
            ++groups;
            return new QWidget;
        },
        [&](QWidget* w) { prepared << w->objectName(); });

    frame.action(MenuAction::PartyMaster)->trigger();
    // The factory returns an unnamed widget; the frame gives it its object name, which
    // findScreen() then looks up.
    QWidget* party = frame.findScreen(QStringLiteral("frmPtyMast"));
    QVERIFY(party);
    // Equal cache keys mean that the screen carries the frame's own icon and not merely a similar
    // one.
    QCOMPARE(party->windowIcon().cacheKey(), frame.windowIcon().cacheKey());
    frame.action(MenuAction::LedgerGroupMaster)->trigger();
    QCOMPARE(frame.activeScreen()->objectName(), QStringLiteral("frmBookMast"));
    // Party Master again: the one window comes to the front.
    frame.action(MenuAction::PartyMaster)->trigger();
    QCOMPARE(parties, 1);
    QCOMPARE(frame.activeScreen(), party);
    // Ledger Group Master again: a second window, each preset.
    frame.action(MenuAction::LedgerGroupMaster)->trigger();
    QCOMPARE(groups, 2);
    // Both windows carry the same name, and the name is already set when the preparation step
    // runs.
    QCOMPARE(prepared, QStringList({"frmBookMast", "frmBookMast"}));
    // One Party Master and two Ledger Group Master windows.
    QCOMPARE(frame.mdiArea()->subWindowList().size(), launcherWindows + 3);

    // Closed, the single window is made again.
    frame.findScreen(QStringLiteral("frmPtyMast"))->parentWidget()->close();
    // The widget sits inside a subwindow, so its parent is what gets closed. The deletion may wait
    // for the event loop, and the next trigger must not find the old window.
    QTRY_VERIFY(!frame.findScreen(QStringLiteral("frmPtyMast")));
    frame.action(MenuAction::PartyMaster)->trigger();
    QCOMPARE(parties, 2);
}

void TestMDIMain::modalAndOwnedScreens() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    int made = 0;
    bool wasModal = false;
    QPointer<QDialog> last;
    // The factory returns a QDialog here, and the item runs it modally; last then tracks whether
    // the dialog is still alive.
    frame.registerScreen(MenuAction::SettlementMaster, [&] {
        ++made;
        auto* d = new QDialog;
        last = d;
        return d;
    });
    // trigger() blocks until the dialog closes, so the check and the reject() are queued
    // beforehand. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == last.data();
        if (last) last->reject();
    });
    frame.action(MenuAction::SettlementMaster)->trigger();
    QCOMPARE(made, 1);
    QVERIFY(wasModal);
    QVERIFY(!last);  // deleted after it closed

    int owned = 0;
    frame.registerScreen(MenuAction::RPLMaster, [&] {
        ++owned;
        return new QWidget;
    });
    // The second trigger must reuse the first window, so the factory runs once.
    frame.action(MenuAction::RPLMaster)->trigger();
    frame.action(MenuAction::RPLMaster)->trigger();
    QCOMPARE(owned, 1);
    QWidget* rpl = frame.findScreen(QStringLiteral("frmRPLMast"));
    // A separate window whose parent is the frame itself, not an MDI subwindow.
    QVERIFY(rpl && rpl->isWindow());
    QCOMPARE(rpl->parentWidget(), &frame);
}

void TestMDIMain::workspacePresets() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    f.registerWorkspace();
    // Change UCC starts hidden and stays so after the clientwise summary; it has to be visible
    // once Charges Register has been triggered.
    QVERIFY(!frame.action(MenuAction::ChangeUCC)->isVisible());
    frame.action(MenuAction::SaudaSummClientwise)->trigger();
    QVERIFY(!frame.action(MenuAction::ChangeUCC)->isVisible());
    frame.action(MenuAction::SaudaSummScripwise)->trigger();
    frame.action(MenuAction::ChargesRegister)->trigger();
    QVERIFY(frame.action(MenuAction::ChangeUCC)->isVisible());
    frame.action(MenuAction::SaudaRegister)->trigger();
    QCOMPARE(f.workspaces.size(), 1);  // one workspace for the four items
    // One entry per trigger, in the order triggered. The two summary items share the key SaudaSumm
    // and differ only in their texts, and the Scripwise item carries "Serieswise" in caption and
    // title.
    QCOMPARE(f.workspaces[0]->presets,
             QStringList({"SaudaSumm|Share - Clientwise Sauda Summary|CLIENTWISE SAUDA SUMMARY|summ|cmbSettCode|M0805",
                          "SaudaSumm|Share - Serieswise Sauda Summary|SERIESWISE SAUDA SUMMARY|summ|cmbSettCode|M0805",
                          "ChargesReg|Share - Charges Register|CHARGES REGISTER|reg|cmbExchange|M0805",
                          "SaudaReg|Share - Sauda Register|SAUDA REGISTER|reg|cmbExchange|M0805"}));
}

void TestMDIMain::financePresets() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    f.registerFinance();
    // All five items are triggered in turn on the same window, so the presets pile up in this
    // order.
    for (MenuAction a : {MenuAction::PartyLedger, MenuAction::GeneralLedger, MenuAction::VoucherRegister,
                         MenuAction::PartyTrialBalance, MenuAction::GeneralTrialBalance})
        frame.action(a)->trigger();
    QCOMPARE(f.financeWindows.size(), 1);  // one window takes every mode
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
    // Flattens a preset to nine fields between bars. A flag shows as a word or as nothing, and
    // "mskDisp_PtyCode=" means that the box is set to empty, which differs from a box not listed.
    auto describe = [](const FinancePreset& p) {
        QStringList boxes;
        for (const auto& [name, text] : p.boxes) boxes << name + u'=' + text;
        return QStringList{p.state, p.caption, p.titleLabel, p.title, p.panel,
                           p.hideBalance ? QStringLiteral("hide") : QString(),
                           p.fillVoucherTypes ? QStringLiteral("types") : QString(), boxes.join(u','), p.focus}
            .join(u'|');
    };
    QStringList seen;
    for (const FinancePreset& p : f.financeWindows.first()->presets) seen << describe(p);
    // Adjacent literals join into one string, so a row runs over several lines and the comma ends
    // it; there are five rows. The ledgers and the voucher register get the full year, 01/04/2008
    // to 31/03/2009, while the trial balances get only its end date.
    QCOMPARE(seen,
             QStringList({
                 "Disp_PtyLdgr|Finance - Party Ledger|lblDisp_Title|PARTY LEDGER|picDisp|hide||mskDisp_PtyCode=,"
                 "lblDisp_PtyName=,mskDisp_DtFr=01/04/2008,mskDisp_DtTo=31/03/2009|mskDisp_PtyCode",
                 "Disp_GnrLdgr|Finance - General Ledger|lblDisp_Title|GENERAL LEDGER|picDisp|hide||mskDisp_PtyCode=,"
                 "lblDisp_PtyName=,mskDisp_DtFr=01/04/2008,mskDisp_DtTo=31/03/2009|mskDisp_PtyCode",
                 "VchrReg|Finance - Voucher Register|||picVchrReg||types|mskVReg_DtFrom=01/04/2008,"
                 "mskVReg_DtTo=31/03/2009|cmbVReg_Type",
                 "Disp_PtyLdgrSumm|Finance - Party Ledger Trial Balance|lblLdgr_Title|PARTY LEDGER TRIAL BALANCE|"
                 "picLdgr|||mskLdgr_PtyFr=,mskLdgr_PtyTo=,mskLdgr_DtTo=31/03/2009|mskLdgr_PtyFr",
                 "Disp_GnrLdgrSumm|Finance - General Ledger Trial Balance|lblLdgr_Title|GENERAL LEDGER TRIAL BALANCE|"
                 "picLdgr|||mskLdgr_PtyFr=,mskLdgr_PtyTo=,mskLdgr_DtTo=31/03/2009|mskLdgr_PtyFr",
             }));
}

void TestMDIMain::popupMenus() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    for (MDIMain::Popup p : {MDIMain::Popup::SharePrint, MDIMain::Popup::FinancePrint, MDIMain::Popup::Delete,
                             MDIMain::Popup::Filter}) {
        QMenu* m = frame.popupMenu(p);
        // The call comes back while the menu is still opening, so visibility is polled below. Each
        // menu is hidden again before the next one is opened.
        frame.popup(p, frame.mapToGlobal(QPoint(40, 40)));
        QTRY_VERIFY(m->isVisible());
        m->hide();
    }
    // The Share pop-up holds print items 1 to 17.
    QStringList captions;
    // Separators are left out of the count. The 15 items outside "Open Position" and the entry for
    // that submenu make 16.
    for (QAction* a : frame.popupMenu(MDIMain::Popup::SharePrint)->actions())
        if (!a->isSeparator()) captions << a->text();
    QCOMPARE(captions.size(), 16);  // 17 items, two of them in "Open Position"
}

void TestMDIMain::multipleSelection() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    int calls = 0;
    // Having a handler is not enough for these two: they stay disabled until Multiple Selection is
    // ticked.
    for (MenuAction a : {MenuAction::SelectAll, MenuAction::UnselectAll}) frame.registerAction(a, [] {});
    frame.registerAction(MenuAction::MultipleSelection, [&] { ++calls; });
    QAction* multi = frame.action(MenuAction::MultipleSelection);
    QAction* all = frame.action(MenuAction::SelectAll);
    QAction* none = frame.action(MenuAction::UnselectAll);
    QVERIFY(!all->isEnabled() && !none->isEnabled());
    multi->trigger();
    QVERIFY(multi->isChecked());
    QVERIFY(all->isEnabled() && none->isEnabled());
    // The workspace's call reverses the tick the same way.
    frame.multipleSelectionClick();
    QVERIFY(!multi->isChecked());
    QVERIFY(!all->isEnabled() && !none->isEnabled());
    // The handler runs on both changes of the tick, once through the menu and once through
    // multipleSelectionClick().
    QCOMPARE(calls, 2);
}

void TestMDIMain::filterItems() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    // Clear Filter on a screen without SetDataSource does nothing.
    frame.registerScreen(MenuAction::PartyMaster, [] { return new QWidget; });
    frame.action(MenuAction::PartyMaster)->trigger();
    // A plain QWidget is the active screen here, so the item finds nothing to reload and must
    // leave it alone.
    frame.action(MenuAction::ClearFilter)->trigger();

    f.registerWorkspace();
    frame.action(MenuAction::SaudaRegister)->trigger();
    FakeWorkspace* ws = f.workspaces.value(0);
    QVERIFY(ws);
    // The list is a child of the workspace and has the focus, which makes it the active list that
    // the filter items and Screen Export work on.
    auto* list = new QTreeWidget(ws);
    list->setObjectName(QStringLiteral("lvwDisp"));
    list->show();
    list->setFocus();
    frame.action(MenuAction::ClearFilter)->trigger();
    // One reload with an empty string, meaning no filter.
    QCOMPARE(ws->reloads, QStringList({QString()}));

    QList<std::tuple<double, double, QWidget*>> filters;
    frame.setColumnFilterHandler([&](double x, double y, QWidget* w) { filters.append({x, y, w}); });
    // The position of the last right-click. The handler must receive both numbers unchanged, 1500
    // and 345, along with the active list.
    f.ctx.vFilterX = 1500;
    f.ctx.vFilterY = 345;
    frame.action(MenuAction::ApplyFilter)->trigger();
    QCOMPARE(filters.size(), 1);
    QCOMPARE(std::get<0>(filters[0]), 1500.0);
    QCOMPARE(std::get<1>(filters[0]), 345.0);
    QCOMPARE(std::get<2>(filters[0]), static_cast<QWidget*>(list));

    // Screen Export copies the active list to a spreadsheet and opens it.
    auto* row = new QTreeWidgetItem(list, QStringList({QStringLiteral("A001")}));
    // The item adds itself to the list, which owns it, so the pointer is not needed again.
    Q_UNUSED(row);
    frame.action(MenuAction::ScreenExport)->trigger();
    // The command recorder notes the file that would be opened, so no spreadsheet program starts
    // during the test.
    QCOMPARE(f.commands.opened.size(), 1);
    QVERIFY(f.commands.opened[0].endsWith(QLatin1String(".xlsx")));
}

// Without a handler of its own, "Apply Filter" opens the column filter popup
// over the active list, at the last right-click position.
void TestMDIMain::applyFilterOpensThePopup() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    f.registerWorkspace();
    frame.action(MenuAction::SaudaRegister)->trigger();
    FakeWorkspace* ws = f.workspaces.value(0);
    QVERIFY(ws);
    // Two rows with different codes, so that the text in the popup shows which row the position
    // was resolved to.
    auto* list = new QTreeWidget(ws);
    list->setObjectName(QStringLiteral("lvwDisp"));
    list->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
    new QTreeWidgetItem(list, QStringList({QStringLiteral("A001"), QStringLiteral("ALPHA")}));
    new QTreeWidgetItem(list, QStringList({QStringLiteral("B002"), QStringLiteral("BETA")}));
    list->resize(300, 200);
    list->show();
    list->setFocus();
    // The cell position is measured next, so the list must be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QRect cell = list->visualRect(list->model()->index(1, 0));
    // visualRect() works in viewport coordinates. Mapping the point to the list itself adds the
    // offset of the header above the rows.
    const QPoint at = list->viewport()->mapTo(list, cell.center());
    // The position is held at 15 units to a pixel, so a point 20 pixels across is stored as 300.0.
    f.ctx.vFilterX = at.x() * 15.0;
    f.ctx.vFilterY = at.y() * 15.0;
    frame.action(MenuAction::ApplyFilter)->trigger();
    QWidget* popup = nullptr;
    // The popup is a top-level window and is found by name. Hidden windows of the same name are
    // passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPopupMenu") && w->isVisible()) popup = w;
    QVERIFY(popup);
    auto* text = popup->findChild<QLineEdit*>(QStringLiteral("T"));
    QVERIFY(text);
    // The position lay in the second row, first column, so the popup must start with that cell's
    // text and not with A001.
    QCOMPARE(text->text(), QStringLiteral("B002"));
    // Closed by hand so that it does not stay open over the tests that follow.
    popup->close();
}

void TestMDIMain::shortcuts() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    frame.activateWindow();
    // Shortcuts are delivered only to an active window, so the test waits until the platform has
    // activated the frame.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    int opened = 0;
    frame.registerScreen(MenuAction::ClosingPriceEditor, [&] {
        ++opened;
        return new QWidget;
    });
    QTest::keyClick(&frame, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(opened, 1);
    QWidget* editor = frame.findScreen(QStringLiteral("frmClosingEditor"));
    // This screen opens as a window of its own and not inside the MDI area.
    QVERIFY(editor && editor->isWindow());
    // A disabled item's shortcut does nothing.
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S belongs to Settlement Master, which is not registered here; pressing it must not even
    // raise a message.
    QCOMPARE(f.prompter.shown().size(), 0);
}

void TestMDIMain::keyLegend() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    frame.registerScreen(MenuAction::PartyMaster, [] { return new QWidget; });
    frame.registerScreen(MenuAction::ProductMaster, [] { return new QWidget; });
    frame.action(MenuAction::PartyMaster)->trigger();
    QWidget* party = frame.findScreen(QStringLiteral("frmPtyMast"));
    // The legend is tied to the screen, and the frame shows the one belonging to the active
    // screen.
    frame.bindKeyLegend(party, QStringLiteral("F9 Add  F5 Edit"));
    QCOMPARE(frame.keyLegend(), QStringLiteral("F9 Add  F5 Edit"));
    frame.action(MenuAction::ProductMaster)->trigger();
    QWidget* product = frame.findScreen(QStringLiteral("frmScpMastEq"));
    frame.bindKeyLegend(product, QStringLiteral("F3 Save"));
    QCOMPARE(frame.keyLegend(), QStringLiteral("F3 Save"));
    frame.action(MenuAction::PartyMaster)->trigger();
    // Party Master is a single window, so this brings the first one back, and its legend returns
    // without being bound again.
    QCOMPARE(frame.keyLegend(), QStringLiteral("F9 Add  F5 Edit"));
    // Closing it clears its legend.
    party->parentWidget()->close();
    QTRY_VERIFY(!frame.findScreen(QStringLiteral("frmPtyMast")));
    // Only the absence of the old text is checked, because Product Master may now be active and
    // show its own legend.
    QVERIFY(frame.keyLegend() != QLatin1String("F9 Add  F5 Edit"));
}

void TestMDIMain::imageList() {
    MainWindowFixture f;
    // The order and the spelling are both fixed by this list; the keys are used as they stand to
    // look up the images below.
    QCOMPARE(MDIMain::imageKeys(), QStringList({"Process", "Return", "Add", "Edit", "Delete", "Print", "Save", "Import",
                                                "Help", "Display", "Split", "Calender", "Find", "lt"}));
    for (const QString& key : MDIMain::imageKeys()) QVERIFY2(!f.frame->image(key).isNull(), qPrintable(key));
    // An unknown key gives a null image, which the caller can test for.
    QVERIFY(f.frame->image(QStringLiteral("Nothing")).isNull());
}

void TestMDIMain::windowMenuListsChildren() {
    MainWindowFixture f;
    MDIMain& frame = *f.frame;
    frame.showMain();
    frame.registerScreen(MenuAction::PartyMaster, [] {
        auto* w = new QWidget;
        // The window title is what the Window menu shows for the screen.
        w->setWindowTitle(QStringLiteral("Party Master"));
        return w;
    });
    frame.action(MenuAction::PartyMaster)->trigger();
    QMenu* windows = frame.menu(kMenuWindow);
    // Emitted by hand so that the menu fills its list of windows without being opened on screen.
    emit windows->aboutToShow();
    QStringList titles;
    for (QAction* a : windows->actions()) titles << a->text();
    // The launcher comes first, under the title "Main Menu", and then the screens that were
    // opened.
    QCOMPARE(titles, QStringList({"Main Menu", "Party Master"}));
    // Triggering an entry must activate its window; the launcher is chosen because Party Master is
    // in front at this point.
    windows->actions().first()->trigger();
    QCOMPARE(frame.activeScreen(), static_cast<QWidget*>(frame.launcher()));
}

// QTEST_MAIN supplies main(), so this test is a program of its own. The class with Q_OBJECT is
// defined in a .cpp, which is why the generated moc file is included after it.
QTEST_MAIN(TestMDIMain)
#include "tst_mdimain.moc"
