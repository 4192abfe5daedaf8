// The client list on screen: its list and columns, the keys (F9, F5, Alt+D,
// Alt+P, Alt+R; Esc without action), adding and editing through the client
// entry (a rename seen in the list), the reserved and in-use refusals, the
// delete, and the print request reaching the report engine.

#include "AccountScreens.h"

#include "MasterListView.h"
#include "frmParty.h"
#include "frmPrintOptions.h"
#include "frmPtyMast.h"
#include "../../../common/WhenModal.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Adds the list form to the account fixture and takes over the running of the client entry. When
// the list opens an entry, the runner notes it in entries and, if drive is set, shows it and lets
// the test operate it. All this happens inside the key press that asked for the entry, so its
// outcome can be checked as soon as key() returns.
struct Screen : mastersfixture::AccountScreens {
    std::unique_ptr<frmPtyMast> form;
    QStringList entries;  // "state|code" of each entry opened
    // When left empty, entries are only recorded and never shown, which is enough for tests that
    // ask whether an entry was opened and for which client.
    std::function<void(frmParty&)> drive;

    bool open() {
        form = std::make_unique<frmPtyMast>(ctx, services);
        // The runner stands in for the form's own way of running the entry, so no test waits for a
        // user. It captures this, so a Screen must stay where it was built.
        form->setEntryRunner([this](frmParty& entry) {
            // An edit of C003 gives "Edit|C003". An add has no code and gives "Add|".
            entries << entry.vPtyState + QLatin1Char('|') + entry.vPtyFilt;
            if (drive) {
                // Shown before drive runs, because the simulated keys need a visible window.
                entry.show();
                drive(entry);
            }
        });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Returns the codes from top to bottom, so comparisons check the sorting as well as which
    // clients are listed.
    QStringList codes() const {
        QStringList out;
        for (int i = 0; i < form->lvwPtyMast->topLevelItemCount(); ++i)
            out << form->lvwPtyMast->topLevelItem(i)->text(0);
        return out;
    }
    // The list keys its rows by "A" plus the code: C001 is found as "AC001".
    void select(const QString& code) { form->lvwPtyMast->selectRow(form->lvwPtyMast->rowByKey("A" + code)); }
    // Keys are sent to the list and not to the form, as when a user works in the list, so the form
    // must pick up its shortcuts from there.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(form->lvwPtyMast, Qt::Key(k), mods); }
};

QStringList headers(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->columnCount(); ++i)
        out << list->headerItem()->text(i);
    return out;
}

} // namespace

class TestPtyMastForm : public QObject {
    Q_OBJECT
private slots:
    void listsClientsByName();
    void remisierColumnOnlyWithSharing();
    void filterNarrowsByCodeWithBoundValues();
    void keysAndReturn();
    void addThroughTheEntry();
    void renameSeenInTheList();
    void reservedRowRefusesEditAndDelete();
    void deleteKeys();
    void deleteRefusedWhileInUse();
    void printRequestReachesTheEngine();
    void cancelledPrintRunsNothing();
    void closedWhileTheEntryWaits();
};

// Rows are ordered by name and not by code: C004 "100% Pure" comes first, C001 "Abbott Ltd"
// further down and C005 "Zeta_Corp" last.
void TestPtyMastForm::listsClientsByName() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmPtyMast"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Party Master"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("PARTY MASTER"));
    QCOMPARE(s.form->lvwPtyMast->objectName(), QStringLiteral("lvwPtyMast"));
    // No depository account, no client without a group, no book.
    QCOMPARE(s.codes(), QStringList({"C004", "C002", "C001", "C003", "R001", "C005"}));
    QCOMPARE(headers(s.form->lvwPtyMast), QStringList({"Code", "Name", "Group", "Family Code", "Brkg Slab",
                                                       "Chrg Slab", "Cmsn Slab", "Phone No."}));
    QTreeWidgetItem* abbott = s.form->lvwPtyMast->rowByKey("AC001");
    QCOMPARE(MasterListView::textsOf(abbott),
             QStringList({"C001", "Abbott Ltd", "CLIENT", "FAM1", "S1", "CH1", "CM1", "555-1"}));
    // The tag is the text "True" or "False". It is "True" for R001, the row whose edit and delete
    // are refused as reserved in a later test.
    QCOMPARE(MasterListView::tagOf(abbott), QStringLiteral("False"));
    QCOMPARE(MasterListView::tagOf(s.form->lvwPtyMast->rowByKey("AR001")), QStringLiteral("True"));
    QCOMPARE(s.form->lvwPtyMast->columnWidth(1), twipsToPixels(4000));
    QCOMPARE(s.form->tlbParty->objectName(), QStringLiteral("tlbParty"));
    QStringList tips;
    // Each button is written as object name, text and tooltip, and each separator as a bar, so one
    // comparison covers the order, the captions and the grouping.
    for (QAction* a : s.form->tlbParty->actions())
        tips << (a->isSeparator() ? QStringLiteral("|") : a->objectName() + ':' + a->text() + ':' + a->toolTip());
    QCOMPARE(tips, QStringList({"Add:Add:Add (F9)", "Edit:Edit:Edit (F5)", "Delete:Del:Delete (Alt+D)", "|",
                                "Print:Prnt:Print (Alt+P)", "|", "Exit:Rtrn:Return (Alt+R)"}));
}

void TestPtyMastForm::remisierColumnOnlyWithSharing() {
    Screen s;
    s.ctx.vRPLEnabled = true;
    QVERIFY(s.open());
    // Skips the first six columns. The extra column goes in before the phone number, so index 7 is
    // the RPL slab here but the phone number without sharing.
    QCOMPARE(headers(s.form->lvwPtyMast).mid(6), QStringList({"Cmsn Slab", "RPL Slab", "Phone No."}));
    QCOMPARE(s.form->lvwPtyMast->rowByKey("AC001")->text(7), QStringLiteral("R1"));
}

void TestPtyMastForm::filterNarrowsByCodeWithBoundValues() {
    Screen s;
    QVERIFY(s.open());
    // Covers a range, a list, a wildcard, text with quotes, and an empty filter. "r001" matches
    // R001 in spite of its case and the blank before it, and the result stays in name order, not
    // filter order. The quoted text is only a value that no code equals, so it gives an empty list
    // and no error message. The empty filter lists everybody again.
    const QList<std::pair<QString, QStringList>> cases = {
        {"C001-C003", {"C002", "C001", "C003"}},
        {"C005, r001", {"R001", "C005"}},
        {"C00*", {"C004", "C002", "C001", "C003", "C005"}},
        {"x' OR '1'='1", {}},
        {"", {"C004", "C002", "C001", "C003", "R001", "C005"}},
    };
    // One form runs through all cases, so each filter must replace the one before: R001 appears in
    // the second case although the first had left it out.
    for (const auto& [filter, expected] : cases) {
        s.form->SetDataSource(filter);
        QCOMPARE(s.codes(), expected);
    }
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestPtyMastForm::keysAndReturn() {
    Screen s;
    QVERIFY(s.open());
    // Esc and Shift+Alt+R do nothing; Alt+D with Ctrl neither.
    s.key(Qt::Key_Escape);
    s.key(Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier);
    // A row is selected first, so that Alt+D with Ctrl is ignored because of the extra key and not
    // for want of a client.
    s.select("C005");
    s.key(Qt::Key_D, Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(s.form->isVisible());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // F5 on a row opens the entry for that client; F9 an empty one.
    s.select("C003");
    s.key(Qt::Key_F5);
    s.key(Qt::Key_F9);
    QCOMPARE(s.entries, QStringList({"Edit|C003", "Add|"}));
    // A disabled button's key does nothing.
    s.form->actions.value("Add")->setEnabled(false);
    s.key(Qt::Key_F9);
    // Still the two entries from F5 and F9 above, so the last F9 opened nothing.
    QCOMPARE(s.entries.size(), 2);
    // Comes last because it closes the form.
    s.key(Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
}

void TestPtyMastForm::addThroughTheEntry() {
    Screen s;
    QVERIFY(s.open());
    // Runs inside the F9 press below. A failing QCOMPARE returns only from this lambda, not from
    // the test, and for that the lambda must return nothing.
    s.drive = [&](frmParty& e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Party"));
        QTest::keyClicks(e.mskCode, QStringLiteral("N100"));
        QTest::keyClick(e.mskCode, Qt::Key_Return);
        QTest::keyClicks(e.mskName, QStringLiteral("Nova Traders"));
        // Queued here, just before F3, since the save asks its question while that key is being
        // handled.
        s.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
        QTest::keyClick(e.mskName, Qt::Key_F3);
        QCOMPARE(e.result(), int(QDialog::Accepted));
    };
    // When this returns, the entry has been saved. "Nova Traders" then belongs between "Abbott
    // Ltd" (C001) and "O'Brien & Sons" (C003).
    s.key(Qt::Key_F9);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The list was reloaded by the entry: the new client is listed by name.
    QCOMPARE(s.codes(), QStringList({"C004", "C002", "C001", "N100", "C003", "R001", "C005"}));
    // The group and the brokerage slab were never touched in the entry, so CLIENT and C are
    // defaults filled in by the save.
    QCOMPARE(s.rows("SELECT Type, \"Group\", BrkCode FROM Party WHERE PtyCode = 'N100'"),
             (QList<QVariantList>{{"CUSTOMER", "CLIENT", "C"}}));
}

void TestPtyMastForm::renameSeenInTheList() {
    Screen s;
    QVERIFY(s.open());
    s.drive = [&](frmParty& e) {
        QVERIFY(!e.mskCode->isEnabled());
        QCOMPARE(e.mskName->text(), QStringLiteral("Abbott Ltd"));
        // setText() replaces the whole name, whereas simulated typing would depend on the
        // selection.
        e.mskName->setText(QStringLiteral("Abbott Holdings"));
        s.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
        QTest::keyClick(e.mskName, Qt::Key_F3);
    };
    s.select("C001");
    s.key(Qt::Key_F5);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->lvwPtyMast->rowByKey("AC001")->text(1), QStringLiteral("Abbott Holdings"));
    // The edited client must still be the current row afterwards, so the user does not lose the
    // place in the list.
    QCOMPARE(s.form->lvwPtyMast->currentKey(), QStringLiteral("AC001"));
}

void TestPtyMastForm::reservedRowRefusesEditAndDelete() {
    Screen s;
    QVERIFY(s.open());
    s.select("R001");
    // The same message is queued twice, once for F5 and once for Alt+D. No delete question is
    // queued, because the refusal comes in its place.
    s.prompter.expectMessage(kReservedEditMessage, Icon::Critical).expectMessage(kReservedEditMessage, Icon::Critical);
    s.key(Qt::Key_F5);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QVERIFY(s.entries.isEmpty());
    QCOMPARE(s.codes().size(), 6);
    // After the messages the focus must be back on the list, or the next shortcut would not reach
    // it.
    QVERIFY(s.form->lvwPtyMast->hasFocus());
}

void TestPtyMastForm::deleteKeys() {
    Screen s;
    QVERIFY(s.open());
    s.select("C005");
    // The question names both code and name. With No the row stays and remains selected, so the
    // second Alt+D needs no new selection.
    s.prompter.expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::No);
    s.key(Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.codes().size(), 6);
    s.prompter.expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Deleted Sucessfully."), Icon::Information);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // One row less, the others in their order, without a reload.
    QCOMPARE(s.codes(), QStringList({"C004", "C002", "C001", "C003", "R001"}));
    QCOMPARE(s.count("SELECT count(*) FROM Party WHERE PtyCode = 'C005'"), 0);
    // An empty list: Edit and Delete do nothing.
    s.form->lvwPtyMast->setRows({});
    s.key(Qt::Key_F5);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY(s.entries.isEmpty());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestPtyMastForm::deleteRefusedWhileInUse() {
    Screen s;
    // The seller is written "c003" in lower case, so the delete of C003 is refused only if the
    // in-use check ignores case.
    s.exec("INSERT INTO Trade (ExCode, SettCode, TrdDate, Buyer, Seller) VALUES ('NSE-FO', 'S1', '02/04/2008', "
           "'C002', 'c003')");
    QVERIFY(s.open());
    s.select("C003");
    // The question comes first, and the refusal follows only after Yes.
    s.prompter.expectYesNo(QStringLiteral("Delete Party (C003 - O'Brien & Sons) ?"), Answer::Yes)
        .expectMessage(kClientInUseMessage, Icon::Critical);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The row must still be in the list as well as in the table, so the list may drop a row only
    // after the delete has succeeded.
    QVERIFY(s.form->lvwPtyMast->rowByKey("AC003"));
    QCOMPARE(s.count("SELECT count(*) FROM Party WHERE PtyCode = 'C003'"), 1);
}

void TestPtyMastForm::printRequestReachesTheEngine() {
    Screen s;
    QVERIFY(s.open());
    QStringList log, disabled;
    QString caption;
    // The engine is handed over to the form, so the test follows its calls through log, which
    // stays behind in the test.
    s.form->setEngineFactory([&] { return std::make_unique<mastersfixture::RecordingEngine>(log); });
    // Takes the place of showing the dialog: it receives the prepared dialog, reads its state,
    // fills in the filter and presses OK.
    s.form->setPrintDialogRunner([&](frmPrintOptions& d) {
        caption = d.windowTitle();
        // The casts give all six controls one common type, which the list in braces needs because
        // their own classes may differ.
        for (QWidget* w : {static_cast<QWidget*>(d.cmbExchange), static_cast<QWidget*>(d.cmbSettCode),
                           static_cast<QWidget*>(d.mskDtFrom), static_cast<QWidget*>(d.mskDtTo),
                           static_cast<QWidget*>(d.mskPtyFilt), static_cast<QWidget*>(d.mskISINFilt)})
            if (!w->isEnabled())
                disabled << w->objectName();
        d.mskPtyFilt->setText(QStringLiteral("C001-C003"));
        d.cmdOk_Click();
    });
    QTest::keyClick(s.form->lvwPtyMast, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(caption, QStringLiteral("Print Option -> Party Master"));
    // Only mskPtyFilt of the six is missing here: for this report the client filter is the one
    // choice left open.
    QCOMPARE(disabled, QStringList({"cmbExchange", "cmbSettCode", "mskDtFrom", "mskDtTo", "mskISINFilt"}));
    // The owner settings and the properties must be set before the report is run, and the filter
    // text arrives exactly as typed.
    QCOMPARE(log, QStringList({"OwnerSetting", "SetProperties", "ClientRegister(C001-C003)"}));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestPtyMastForm::cancelledPrintRunsNothing() {
    Screen s;
    QVERIFY(s.open());
    QStringList log;
    int dialogs = 0;
    s.form->setEngineFactory([&] { return std::make_unique<mastersfixture::RecordingEngine>(log); });
    s.form->setPrintDialogRunner([&](frmPrintOptions& d) {
        // Counting the dialogs shows that printing did start, so an empty log means it was
        // cancelled and not that the command was ignored.
        ++dialogs;
        d.cmdCancel_Click();
    });
    s.form->actions.value("Print")->trigger();
    QCOMPARE(dialogs, 1);
    QVERIFY(log.isEmpty());
    // The close box cancels too.
    s.form->setPrintDialogRunner([&](frmPrintOptions& d) {
        ++dialogs;
        // Closing a QDialog with its close box ends in reject(), so calling it here stands for
        // that.
        d.reject();
    });
    QTest::keyClick(s.form->lvwPtyMast, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(dialogs, 2);
    QVERIFY(log.isEmpty());
}

// The screen's window closed (Alt+R, or the main window unloading its forms)
// while the client entry waits: the entry is a child of the screen, which was
// deleted under the call, entry and all.
void TestPtyMastForm::closedWhileTheEntryWaits() {
    // The plain fixture is used instead of Screen, whose unique_ptr would own the form. Here the
    // form belongs to the MDI window, which deletes it.
    mastersfixture::AccountScreens s;
    QMdiArea area;
    // A QPointer turns null when its object is deleted, so the test can tell whether the form
    // still exists without touching freed memory.
    QPointer<frmPtyMast> form = new frmPtyMast(s.ctx, s.services);
    bool aliveAfterTheEntry = false;
    form->setEntryRunner([&](frmParty&) {
        // The close happens in a nested event loop, while Add() is still waiting for this runner
        // to return.
        closeInsideANestedLoop([&] { form->Exit(); });
        aliveAfterTheEntry = !form.isNull();
    });
    QPointer<QMdiSubWindow> sub = showInAnMdiWindow(area, form);
    QVERIFY(sub);
    // Add() goes on using the form after the runner returns, so the form must outlive the entry
    // even though its window has been closed.
    form->Add();
    QVERIFY(aliveAfterTheEntry);
    // The deletion is only put off: once Add() has returned and events are processed again, the
    // window and the form both go.
    QTRY_VERIFY(sub.isNull());
    QVERIFY(form.isNull());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

QTEST_MAIN(TestPtyMastForm)
#include "tst_ptymast_form.moc"
