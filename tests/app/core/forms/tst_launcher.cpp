// The launcher panel and the version window: the panel inside the main
// window, its labels (also after a company switch), its menu buttons, "Cmpny",
// "New", "&Quit" and the web link.

#include "MainWindowFixture.h"

#include "SharedProcs.h"
#include "frmMain.h"
#include "frmVersion.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;

// Each test builds its own main window fixture, so no test depends on the labels, menus or
// recorded calls of another.
class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void panelInsideTheMainWindow();
    void labelsFollowACompanySwitch();
    void menuButtonsOpenTheMainMenus();
    void companyAndVersion();
    void quitAsksFirst();
    void webLink();
};

void TestLauncher::panelInsideTheMainWindow() {
    MainWindowFixture f;
    // The year is set before the window is shown, so the panel must pick it up without a refresh.
    // The context holds it with slashes and the label shows it with dashes.
    f.ctx.vYearStart = QStringLiteral("01/04/2008");
    f.ctx.vYearEnd = QStringLiteral("31/03/2009");
    f.frame->showMain();
    frmMain* panel = f.frame->launcher();
    QVERIFY(panel);
    // The MDI area wraps the panel in a sub-window, so the title, the window flags and the size
    // limits are read from the parent and not from the panel.
    auto* sub = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Main Menu"));
    // No minimise, maximise or close box; a fixed size.
    QVERIFY(!(sub->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint)));
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QCOMPARE(panel->lblOwnName->text(), QStringLiteral("ACME SHARES"));
    QCOMPARE(panel->lblOwnInfo->text(), QStringLiteral("01-04-2008  TO  31-03-2009"));
    QCOMPARE(f.frame->findChild<QLabel*>(QStringLiteral("StatusBar_Mdi_Panel3"))->text(), QStringLiteral("ACME SHARES"));
    QStringList captions;
    // findChildren returns the buttons in child order, so the comparison checks their sequence as
    // well as their captions.
    for (QPushButton* b : panel->picMenu->findChildren<QPushButton*>()) captions << b->text();
    QCOMPARE(captions, QStringList({"Share", "Finance", "Master", "Utility", "Cmpny", "New", "Tools", "&Quit"}));
    // focusWidget() names the child that holds the focus within the panel, even when the window
    // itself is not the active one.
    QCOMPARE(panel->focusWidget(), static_cast<QWidget*>(panel->cmdShare));
    // Shown again, the one panel comes to the front.
    f.frame->showLauncher();
    QCOMPARE(f.frame->mdiArea()->subWindowList().size(), 1);
}

void TestLauncher::labelsFollowACompanySwitch() {
    MainWindowFixture f;
    f.frame->showMain();
    // Changing the context alone does not announce anything to the window. RefreshMainLabels
    // carries the new name and year to the panel, and the name to the frame.
    f.ctx.vOwnerInfo[0] = QStringLiteral("BETA COMMODITIES");
    f.ctx.vYearStart = QStringLiteral("01/04/2025");
    f.ctx.vYearEnd = QStringLiteral("31/03/2026");
    RefreshMainLabels(f.ctx, *f.frame);
    QCOMPARE(f.frame->launcher()->lblOwnName->text(), QStringLiteral("BETA COMMODITIES"));
    QCOMPARE(f.frame->launcher()->lblOwnInfo->text(), QStringLiteral("01-04-2025  TO  31-03-2026"));
    QCOMPARE(f.frame->ownName(), QStringLiteral("BETA COMMODITIES"));
}

void TestLauncher::menuButtonsOpenTheMainMenus() {
    MainWindowFixture f;
    f.frame->showMain();
    frmMain* panel = f.frame->launcher();
    f.frame->setEntryVisible(QStringLiteral("Send Database"), true);
    const QList<QPair<QPushButton*, QString>> buttons = {{panel->cmdShare, kMenuShare},
                                                         {panel->cmdFinance, kMenuFinance},
                                                         {panel->cmdMaster, kMenuMaster},
                                                         {panel->cmdUtility, kMenuUtility},
                                                         {panel->cmdTools, kMenuTools}};
    for (const auto& [button, name] : buttons) {
        QMenu* m = f.frame->menu(name);
        button->click();
        // The check is repeated until the menu shows or the wait runs out, so a menu that opens a
        // moment after the click still passes. It is hidden again so that the next button starts
        // with no menu open.
        QTRY_VERIFY(m->isVisible());
        m->hide();
    }
}

void TestLauncher::companyAndVersion() {
    MainWindowFixture f;
    f.frame->showMain();
    int opened = 0;
    // The test puts its own counter in place of the company selection, so the click can be checked
    // without opening a screen.
    f.frame->setCompanySelection([&] { ++opened; });
    f.frame->launcher()->cmdCompany->click();
    QCOMPARE(opened, 1);

    QStringList lines;
    QString title;
    // The timer must be set before the click. The version window is modal and holds the click
    // until it closes, so this code runs inside that wait, copies the title and lines while the
    // window exists, and then accepts it to let the click return.
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<frmVersion*>(QApplication::activeModalWidget());
        if (!v) return;
        title = v->windowTitle();
        for (int i = 0; i < v->lvVersion->count(); ++i) lines << v->lvVersion->item(i)->text();
        v->accept();
    });
    // In spite of its name, cmdBackup is the button that opens the version window.
    f.frame->launcher()->cmdBackup->click();
    QCOMPARE(title, QStringLiteral("New Updates"));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.first(), QStringLiteral("Version 6.50"));
    QCOMPARE(lines[1], QStringLiteral("     Exchange Interportability -> Merge Trades in single Settlement"));
    QCOMPARE(lines.last(),
             QStringLiteral("     View -> General/Party Ledger view with zero balance / non zero balance"));
}

void TestLauncher::quitAsksFirst() {
    MainWindowFixture f;
    f.frame->showMain();
    // The signal is counted, so a refused quit can be told from an accepted one: the count stays 0
    // after No and becomes 1 after Yes.
    QSignalSpy closing(f.frame.get(), &MDIMain::closing);
    // The answer is laid down before the click, because the question is asked while the click is
    // being handled.
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    f.frame->launcher()->cmdQuit->click();
    QCOMPARE(closing.count(), 0);
    QVERIFY(f.frame->isVisible());
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    f.frame->launcher()->cmdQuit->click();
    QCOMPARE(closing.count(), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestLauncher::webLink() {
    MainWindowFixture f;
    f.frame->showMain();
    // The click handler is called directly, and the command it issues is read from the fixture's
    // recorded calls.
    f.frame->launcher()->lblWebSite_Click();
    QCOMPARE(f.commands.calls.size(), 1);
    QCOMPARE(f.commands.calls[0].program, QStringLiteral("xdg-open"));
    QCOMPARE(f.commands.calls[0].arguments, QStringList({frmMain::kWebSite}));
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
