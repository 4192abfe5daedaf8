// The derivative series list on screen: empty until Filter, the exchange and
// field filter, Enter through the filter controls, its keys (F9, F5, Alt+D,
// Alt+P, Alt+R), deleting only what nothing refers to, errors shown with the
// database's text, the entry refreshing the list after a save, and the
// Master menu's "Series Master" item opening it with the Filter pop-up and
// its key legend.

#include "../SeriesFixture.h"
#include "../../../common/WhenModal.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "MasterScreens.h"
#include "ScpMast.h"
#include "frmScpMast.h"
#include "frmScript.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Runs the series list form on a fixture database with a scripted prompter: a test queues the
// question or message it expects, fires the key or method, then asks prompter.ok() whether the two
// agreed. Screen holds the form and, unless told otherwise, puts a recorder in the place of the
// entry. open() must come first, since it loads the series and creates the form that the other
// helpers use. The last two tests work on the bare fixture, because there the form belongs to an
// MDI window.
struct Screen : seriesfixture::Fixture {
    std::unique_ptr<frmScpMast> form;
    QStringList entries;

    // Passing false leaves the form's own entry in place, so Add and Edit open a real frmScript.
    // The wait for activation matters because hasFocus() is true only in an active window; on a
    // timeout the false result fails the caller's QVERIFY.
    bool open(bool fakeEntry = true) {
        series();
        form = std::make_unique<frmScpMast>(ctx, services);
        // Status and record are joined with a slash: an edit leaves "Edit/NSE-FO|ABCF080327",
        // while an add has no record and leaves "Add/".
        if (fakeEntry)
            form->setOpenEntry([this](const QString& status, const QString& rec) { entries << status + '/' + rec; });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Keys come back in display order, so comparing with a list checks the sorting as well as the
    // content.
    QStringList keys() const {
        QStringList out;
        for (int i = 0; i < form->lvwDeriScpMast->topLevelItemCount(); ++i)
            out << MasterListView::keyOf(form->lvwDeriScpMast->topLevelItem(i));
        return out;
    }
    void select(const QString& key) { form->lvwDeriScpMast->selectRow(form->lvwDeriScpMast->rowByKey(key)); }
};

} // namespace

class TestScpMastForm : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyAndFilters();
    void keys();
    void deleteRefusedWhileInUse();
    void loadErrorShown();
    void entryRefreshesTheList();
    void menuItemOpensTheList();
    void closedWhileTheEntryWaits();
};

void TestScpMastForm::opensEmptyAndFilters() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmScpMast"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Series Master"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("SERIES MASTER"));
    QCOMPARE(s.form->lvwDeriScpMast->topLevelItemCount(), 0);
    QCOMPARE(s.form->lvwDeriScpMast->headerItem()->text(9), QStringLiteral("Ex Symbol"));
    QStringList exchanges;
    for (int i = 0; i < s.form->cmbExchange->count(); ++i)
        exchanges << s.form->cmbExchange->itemText(i);
    QCOMPARE(exchanges, (QStringList{"NSE-FO", "MCX", "NSE-EQ", "ALL"}));
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("ALL"));
    QCOMPARE(s.form->cmbFields->count(), 7);
    QCOMPARE(s.form->cmbFields->currentIndex(), -1);
    QVERIFY(s.form->cmbExchange->hasFocus());

    // Enter hands the focus from box to box without loading anything; the button at the end of the
    // chain is pressed with Space. With ALL, no field and no text, the five fixture series appear.
    QTest::keyClick(s.form->cmbExchange, Qt::Key_Return);
    QVERIFY(s.form->cmbFields->hasFocus());
    QTest::keyClick(s.form->cmbFields, Qt::Key_Return);
    QVERIFY(s.form->mskFilter->hasFocus());
    QTest::keyClick(s.form->mskFilter, Qt::Key_Return);
    QVERIFY(s.form->cmdFilter->hasFocus());
    QTest::keyClick(s.form->cmdFilter, Qt::Key_Space);
    QCOMPARE(s.keys().size(), 5);

    s.form->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    s.form->cmbFields->setCurrentText(QStringLiteral("Name"));
    // Lower-case "ab" has to find names such as "ABC MAR FUT", so the match ignores case.
    s.form->mskFilter->setText(QStringLiteral("ab"));
    s.form->cmdFilter_Click();
    QCOMPARE(s.keys(), (QStringList{"NSE-FO|ABCP080327 300.0000 CE", "NSE-FO|ABCF080327"}));
    s.form->cmbFields->setCurrentText(QStringLiteral("Code"));
    // The quote, the percent sign and the underscore must be matched as plain characters. A quote
    // that ended the SQL string would break the query, and % or _ read as LIKE wildcards could let
    // other codes in.
    s.form->mskFilter->setText(QStringLiteral("O'B%_"));
    s.form->cmdFilter_Click();
    QCOMPARE(s.keys(), QStringList{"NSE-FO|O'B%_F"});
    // "Clear Filter": every series again.
    s.form->SetDataSource(QString());
    // The boxes still hold NSE-FO and the code text here; the empty condition goes past them and
    // brings back all five rows.
    QCOMPARE(s.keys().size(), 5);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// Keys go now to the exchange box and now to the list, because the toolbar keys must work
// whichever of them has the focus. The order counts: the confirmed delete removes the selected
// row, and Alt+R hides the form, so it comes last.
void TestScpMastForm::keys() {
    Screen s;
    QVERIFY(s.open());
    // Edit and Delete with no row do nothing.
    QTest::keyClick(s.form->cmbExchange, Qt::Key_F5);
    QTest::keyClick(s.form->cmbExchange, Qt::Key_D, Qt::AltModifier);
    QVERIFY(s.entries.isEmpty());
    // F9 is pressed while the list is still empty: adding needs no row, unlike Edit and Delete.
    QTest::keyClick(s.form->cmbExchange, Qt::Key_F9);
    s.form->cmdFilter_Click();
    s.select(QStringLiteral("NSE-FO|ABCF080327"));
    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_F5);
    // Exactly two records: the F5 pressed before a row was selected must not have left one.
    QCOMPARE(s.entries, (QStringList{"Add/", "Edit/NSE-FO|ABCF080327"}));

    // One message is queued for two key presses. If Alt+Shift+P also reached Print, the second
    // message would have no expectation and ok() would report it.
    s.prompter.expectMessage(QStringLiteral("This option is under construction."), Icon::Information);
    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_P, Qt::AltModifier);
    // Alt with Shift is no key of the toolbar.
    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));

    // With No the row stays and also stays selected, which is why the next Alt+D asks about the
    // same series without a new select().
    s.prompter.expectYesNo(QStringLiteral("Delete Series (NSE-FO - ABCF080327) ?"), Answer::No);
    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.keys().size(), 5);

    // Chained expectations are met in order: first the question with its answer, then the message
    // that follows it.
    s.prompter.expectYesNo(QStringLiteral("Delete Series (NSE-FO - ABCF080327) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Series Deleted Sucessfully."), Icon::Information);
    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.keys().size(), 4);
    QVERIFY(!s.keys().contains(QStringLiteral("NSE-FO|ABCF080327")));
    // The list could lose the row while the table kept it, so the table is counted as well: 5 - 1
    // = 4.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{4}}));

    QTest::keyClick(s.form->lvwDeriScpMast, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
}

// Two kinds of reference block a delete: ABCF080327 is in use through the rows splitData() loads,
// GOLDF080405 through the ScriptRate row inserted here.
void TestScpMastForm::deleteRefusedWhileInUse() {
    Screen s;
    QVERIFY(s.open());
    s.splitData();
    s.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES "
                                   "('MCX', 'GOLDF080405', 1, '01/04/2008')"));
    s.form->cmdFilter_Click();
    for (const QString& key : {QStringLiteral("NSE-FO|ABCF080327"), QStringLiteral("MCX|GOLDF080405")}) {
        s.select(key);
        // section() cuts the key at the bar: "NSE-FO|ABCF080327" gives "NSE-FO" and "ABCF080327".
        // The second call has no end, so it takes the whole rest of the key.
        s.prompter.expectYesNo(seriesDeleteQuestion(key.section('|', 0, 0), key.section('|', 1)), Answer::Yes)
            .expectMessage(seriesInUseMessage(), Icon::Critical);
        s.form->Delete();
        QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    }
    QCOMPARE(s.keys().size(), 5);
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{5}}));
}

void TestScpMastForm::loadErrorShown() {
    Screen s;
    QVERIFY(s.open());
    // The table goes only after the form is open; the form starts without loading rows, so the
    // failure falls on the filter click.
    s.ctx.vDb->exec(QStringLiteral("DROP TABLE Script"));
    s.form->cmdFilter_Click();
    // No expectation is queued, since the text comes from the database; the test reads the log of
    // shown messages instead of calling ok().
    QCOMPARE(s.prompter.shown().size(), 1);
    QVERIFY2(s.prompter.shown().at(0).text.contains(QStringLiteral("no such table"), Qt::CaseInsensitive),
             qPrintable(s.prompter.shown().at(0).text));
    QCOMPARE(s.prompter.shown().at(0).icon, Icon::Critical);
}

void TestScpMastForm::entryRefreshesTheList() {
    Screen s;
    QVERIFY(s.open(false));
    s.form->cmbExchange->setCurrentText(QStringLiteral("MCX"));
    s.form->cmdFilter_Click();
    s.select(QStringLiteral("MCX|GOLDF080405"));
    bool seen = false;
    // Edit() blocks in the entry's own event loop, so the steps inside the entry must be queued
    // beforehand. The zero timer fires once that loop runs, when the entry is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* entry = qobject_cast<frmScript*>(QApplication::activeModalWidget());
        // Both values matter: the status selects edit mode, and the parent form name decides
        // whether a save reports back to the list.
        seen = entry && entry->vStatus == QLatin1String("Edit") && entry->vParentForm == QLatin1String("frmScpMast");
        // Without an entry there is nothing to fill in; seen stays false and fails the check after
        // Edit() returns.
        if (!entry)
            return;
        entry->mskScpName->setText(QStringLiteral("Gold April Future"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Series Updated Sucessfully."), Icon::Information);
        // A successful save closes the entry, which ends the modal loop and lets Edit() return to
        // the test.
        entry->Save();
    });
    s.form->Edit();
    QVERIFY(seen);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The refresh keeps the MCX filter; a reload without it would show five rows.
    QCOMPARE(s.keys(), QStringList{"MCX|GOLDF080405"});
    // The name was typed in mixed case and comes back in capitals.
    QCOMPARE(s.form->lvwDeriScpMast->topLevelItem(0)->text(2), QStringLiteral("GOLD APRIL FUTURE"));
}

void TestScpMastForm::menuItemOpensTheList() {
    seriesfixture::Fixture f;
    f.series();
    MDIMain frame(f.ctx, f.services);
    // The menu item is disabled until registerMasterScreens() gives it something to open.
    QVERIFY(!frame.action(MenuAction::SeriesMaster)->isEnabled());
    QStringList added;
    registerMasterScreens(frame, f.ctx, f.services,
                          [&](const QString& ex, const QString& symbol) { added << ex + '/' + symbol; });
    QVERIFY(frame.action(MenuAction::SeriesMaster)->isEnabled());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.action(MenuAction::SeriesMaster)->trigger();
    // The second trigger must bring back the open list instead of adding another window, hence one
    // sub-window below.
    frame.action(MenuAction::SeriesMaster)->trigger();
    const auto subs = frame.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    auto* form = qobject_cast<frmScpMast*>(subs[0]->widget());
    QVERIFY(form);
    QVERIFY(subs[0]->isMaximized());
    // The legend follows the activation of the sub-window, which may need a turn of the event
    // loop, so it is polled.
    QTRY_COMPARE(frame.keyLegend(), frmScpMast::kLegend);
    // "Clear Filter" fills the list.
    frame.clearFilter();
    QCOMPARE(form->lvwDeriScpMast->topLevelItemCount(), 5);
    // A right click over a row stores the point and pops up the Filter menu.
    QTest::qWait(50);
    // visualItemRect() gives viewport coordinates, so the release must be sent to the viewport and
    // not to the list itself.
    const QRect cell = form->lvwDeriScpMast->visualItemRect(form->lvwDeriScpMast->topLevelItem(0));
    QTest::mouseRelease(form->lvwDeriScpMast->viewport(), Qt::RightButton, {}, cell.center());
    QVERIFY(f.ctx.vFilterX > 0);
    QMenu* menu = frame.popupMenu(MDIMain::Popup::Filter);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

// QTEST_MAIN supplies main() and runs the private slots in the order the class declares them. The
// body below may follow it because its slot is already declared there.
QTEST_MAIN(TestScpMastForm)
// The series entry is a child of the list: closing the list while the
// entry waits deletes it only once Add or Edit has returned.
void TestScpMastForm::closedWhileTheEntryWaits() {
    seriesfixture::Fixture f;
    f.series();
    QMdiArea area;
    // A QPointer turns null when its object is deleted, which is how the test sees the moment of
    // deletion. The MDI window takes the form over, so no unique_ptr may hold it.
    QPointer<frmScpMast> form = new frmScpMast(f.ctx, f.services);
    bool aliveAfterTheEntry = false;
    // This callback runs where the entry would be waiting, with Add() still on the stack. Exit()
    // is called from a nested loop inside it, and the form must survive until the callback is
    // done, or Add() would return into a deleted object.
    form->setOpenEntry([&](const QString&, const QString&) {
        closeInsideANestedLoop([&] { form->Exit(); });
        aliveAfterTheEntry = !form.isNull();
    });
    QPointer<QMdiSubWindow> sub = showInAnMdiWindow(area, form);
    QVERIFY(sub);
    form->Add();
    QVERIFY(aliveAfterTheEntry);
    // The deletion is carried out later by the event loop, so it is polled; the form goes together
    // with its window.
    QTRY_VERIFY(sub.isNull());
    QVERIFY(form.isNull());
}

#include "tst_scpmast_form.moc"
