// The settlement master on screen: its keys (F9, F5, F3, Alt+D, Alt+R, Esc
// doing nothing, F12 in a date box), Enter through the entry row with each
// check's message, saving, refusing duplicates and settlements in use, and
// database errors shown with the database's text.

#include "../MastersFixture.h"
#include "EntryRow.h"
#include "MasterListView.h"
#include "frmSettMast.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Shown whenever no entry is open: checked after opening and again after a save. The form is
// compared with it word for word, so a change to the legend in the form has to be made here too.
const QString kBrowse = QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN");

// Joins the fixture's context, services and prompter to one form. The form is a member of the
// derived struct, so it is destroyed before the fixture parts it was built with.
struct Screen : mastersfixture::Fixture {
    std::unique_ptr<frmSettMast> form;
    // Boxes that asked for the calendar, in order. A test can tell from it both which box asked
    // and how often.
    QList<QLineEdit*> picks;

    // The settlements are seeded before the form is built, so its first load finds them. The
    // calendar is replaced before the form is shown, so F12 records the box instead of opening a
    // window that would wait for a user. The result is false when the window does not become
    // active in time; the focus checks in the tests depend on an active window, so each test stops
    // there.
    bool open() {
        settlements();
        form = std::make_unique<frmSettMast>(ctx, services);
        form->setPickDate([this](QLineEdit* e) { picks << e; });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    QStringList texts(int row) const { return MasterListView::textsOf(form->lvwSettMast->topLevelItem(row)); }
    // Keys have the form exchange|number, for example NSE-FO|S002. Selecting by key keeps the
    // tests independent of the list's sort order.
    void select(const QString& key) { form->lvwSettMast->selectRow(form->lvwSettMast->rowByKey(key)); }
};

} // namespace

// Qt Test runs each private slot as a test of its own. Each builds a new Screen, so rows, context
// and queued prompts do not carry over from one to the next.
class TestSettMastForm : public QObject {
    Q_OBJECT
private slots:
    void opensWithList();
    void addKeysAndLegend();
    void addThroughEnter();
    void duplicateAndOutOfRangeKeepEntryOpen();
    void saveCancelAndNo();
    void editChangesDates();
    void editRowOfDisabledExchange();
    void deleteKeys();
    void saveErrorShowsDatabaseText();
    void deleteErrorShowsDatabaseText();
    void returnCloses();
};

void TestSettMastForm::opensWithList() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmSettMast"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Settlement Master"));
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 4);
    // Rows count from zero, so this is the third of the four. The dates are pay-in, pay-out and
    // bill date, the order of the entry boxes.
    QCOMPARE(s.texts(2), (QStringList{"NSE-FO", "S002", "01/05/2008", "31/05/2008", "31/05/2008", "Yes", "Yes"}));
    QCOMPARE(s.form->legend(), kBrowse);
    QVERIFY(!s.form->actions.value("Save")->isEnabled());
    QVERIFY(s.form->frSettEntry->isHidden());
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("SETTLEMENT MASTER"));
    QCOMPARE(s.form->cmbExchange->count(), 3);
    // The main window's "Clear Filter" reloads everything; a pattern narrows.
    s.form->SetDataSource(QStringLiteral("m'*"));
    // The apostrophe has to be taken as plain text in the pattern. The count falls from four to
    // one, so the filter neither fails on it nor ignores it.
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 1);
    s.form->SetDataSource(QString());
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 4);
    // No prompt was queued in this test: opening and filtering are expected to run without asking
    // or reporting anything.
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestSettMastForm::addKeysAndLegend() {
    Screen s;
    QVERIFY(s.open());
    // Set before F9, because opening the entry row is what copies the context's exchange into the
    // combo box.
    s.ctx.vExCode = QStringLiteral("MCX");
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->legend(), QStringLiteral("F3 - SAVE"));
    QVERIFY(s.form->actions.value("Save")->isEnabled());
    QVERIFY(!s.form->actions.value("Add")->isEnabled());
    // With the list disabled, the current row cannot be changed by the user while the entry is
    // open.
    QVERIFY(!s.form->lvwSettMast->isEnabled());
    QVERIFY(s.form->frSettEntry->isVisible());
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("MCX"));
    QVERIFY(s.form->mskSettlNo->isEnabled());
    // Focus may arrive only after events have been processed, so this check is retried rather than
    // made once.
    QTRY_VERIFY(s.form->cmbExchange->hasFocus());
    QCOMPARE(s.form->lvwSettMast->currentItem(), s.form->lvwSettMast->lastRow());
    // Esc has no action; F9, F5 and Alt+D do nothing while the row is open.
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_Escape);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_F9);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_F5);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_D, Qt::AltModifier);
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    // Called directly they are refused by name.
    s.prompter.expectMessage(QStringLiteral("You are already in 'Add' mode."), Icon::Critical);
    // A direct call bypasses the disabled action, so the method needs its own guard. The message
    // names the mode already open, Add, and not the Edit that was asked for.
    s.form->Edit();
    // F12 in a date box opens the calendar.
    QTest::keyClick(s.form->mskPayOutDt, Qt::Key_F12);
    // One element means that F12 was passed on once, and for the box that received the key.
    QCOMPARE(s.picks, QList<QLineEdit*>{s.form->mskPayOutDt});
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// Walks exchange, number, pay-in, pay-out and bill date with Enter, making a box fail before it
// passes where a check is being tested. A failed check must leave focus where it is.
void TestSettMastForm::addThroughEnter() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    QTest::keyClick(s.form->cmbExchange, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskSettlNo->hasFocus());
    // Expectations are queued before the key, since the prompt is raised while keyClick is still
    // running.
    s.prompter.expectMessage(QStringLiteral("Invalid Settlement."), Icon::Critical);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_Return);
    QVERIFY(s.form->mskSettlNo->hasFocus());
    // The blanks around the number are dropped but its case is kept: " s010 " is saved as s010,
    // while the list shows S010.
    QTest::keyClicks(s.form->mskSettlNo, QStringLiteral(" s010 "));
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskPayInDt->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Invalid Date !!"), Icon::Critical);
    QTest::keyClick(s.form->mskPayInDt, Qt::Key_Return);
    QVERIFY(s.form->mskPayInDt->hasFocus());
    // Only digits are typed; the box supplies the slashes, and the list later shows 01/06/2008.
    QTest::keyClicks(s.form->mskPayInDt, QStringLiteral("01062008"));
    QTest::keyClick(s.form->mskPayInDt, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskPayOutDt->hasFocus());
    s.form->mskPayOutDt->setText(QStringLiteral("30/06/2008"));
    QTest::keyClick(s.form->mskPayOutDt, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskBillDt->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Date is out of range."), Icon::Critical);
    s.form->mskBillDt->setText(QStringLiteral("30/06/2009"));
    QTest::keyClick(s.form->mskBillDt, Qt::Key_Return);
    // Checked before the date is corrected, so the range message is known to belong to 30/06/2009
    // and no save question came with it.
    QVERIFY(s.prompter.ok());
    // A valid bill date saves at once.
    s.form->mskBillDt->setText(QStringLiteral("30/06/2008"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes);
    QTest::keyClick(s.form->mskBillDt, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QCOMPARE(s.form->legend(), kBrowse);
    QVERIFY(s.form->frSettEntry->isHidden());
    QVERIFY(s.form->lvwSettMast->isEnabled());
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 5);
    // The list is on the new row after saving. The key holds the number as typed, in lower case,
    // unlike the text in the columns.
    QCOMPARE(s.form->lvwSettMast->currentKey(), QStringLiteral("NSE-FO|s010"));
    QCOMPARE(MasterListView::textsOf(s.form->lvwSettMast->currentItem()),
             (QStringList{"NSE-FO", "S010", "01/06/2008", "30/06/2008", "30/06/2008", "No", "No"}));
    // A newly added settlement becomes the current one, both in the context and in the
    // configuration. An edit does not do this, as editChangesDates checks.
    QCOMPARE(s.ctx.vSettCode, QStringLiteral("s010"));
    QVERIFY(s.config().contains(QStringLiteral("SettCode=s010")));
    // The entry row is emptied on closing, so the next Add does not start with the old number.
    QCOMPARE(s.form->cmbExchange->currentIndex(), 0);
    QVERIFY(s.form->mskSettlNo->text().isEmpty());
}

// Three saves are refused in turn, each with just one thing wrong, so that the expected message
// can only come from the check meant. Pay-in and pay-out stay blank throughout: F3 does not insist
// on them, although Enter refuses a blank pay-in date.
void TestSettMastForm::duplicateAndOutOfRangeKeepEntryOpen() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    // Lower case on purpose: s002 has to count as a duplicate of the stored S002.
    s.form->mskSettlNo->setText(QStringLiteral("s002"));
    s.form->mskBillDt->setText(QStringLiteral("31/05/2008"));
    // The question comes first and the checks run after Yes, so both prompts are queued in that
    // order.
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Duplicate settlement found."), Icon::Critical);
    QTest::keyClick(s.form->mskBillDt, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QTRY_VERIFY(s.form->mskSettlNo->hasFocus());
    // F3 with a bill date outside the year.
    s.form->mskSettlNo->setText(QStringLiteral("S099"));
    s.form->mskBillDt->setText(QStringLiteral("01/04/2009"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Date is out of range."), Icon::Critical);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // F3 was pressed in the number box, yet focus must go to the box at fault.
    QTRY_VERIFY(s.form->mskBillDt->hasFocus());
    // A blank number is never written, even when its box was never left.
    s.form->mskSettlNo->clear();
    s.form->mskBillDt->setText(QStringLiteral("01/04/2008"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Invalid Settlement."), Icon::Critical);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Settlement")).size(), 4);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
}

// Cancel and No both write nothing, but they differ in what happens to the entry. Cancel keeps it
// open and returns to the number box; No closes it. The current settlement stays S001 either way.
void TestSettMastForm::saveCancelAndNo() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    s.form->mskSettlNo->setText(QStringLiteral("S050"));
    s.form->mskBillDt->setText(QStringLiteral("30/06/2008"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Cancel);
    QTest::keyClick(s.form->mskBillDt, Qt::Key_F3);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QTRY_VERIFY(s.form->mskSettlNo->hasFocus());
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::No);
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QVERIFY(s.form->frSettEntry->isHidden());
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Settlement")).size(), 4);
    QCOMPARE(s.ctx.vSettCode, QStringLiteral("S001"));
}

void TestSettMastForm::editChangesDates() {
    Screen s;
    QVERIFY(s.open());
    s.select(QStringLiteral("NSE-FO|S002"));
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F5);
    QCOMPARE(s.form->state(), QStringLiteral("Edit"));
    // Exchange and number together identify the row, so both are locked in an edit and focus
    // starts at the pay-in date.
    QVERIFY(!s.form->cmbExchange->isEnabled());
    QVERIFY(!s.form->mskSettlNo->isEnabled());
    QCOMPARE(s.form->mskSettlNo->text(), QStringLiteral("S002"));
    QCOMPARE(s.form->mskBillDt->text(), QStringLiteral("31/05/2008"));
    QTRY_VERIFY(s.form->mskPayInDt->hasFocus());
    // The item's rectangle is relative to the list's viewport, so it is mapped to the form before
    // comparing. A row at 40 in a viewport that starts at 100 gives 140, and the entry row has to
    // lie exactly over it.
    const int top = s.form->lvwSettMast->viewport()
                        ->mapTo(s.form.get(), s.form->lvwSettMast->visualItemRect(s.form->lvwSettMast->currentItem())
                                                  .topLeft())
                        .y();
    QCOMPARE(s.form->frSettEntry->y(), top);
    s.form->mskPayOutDt->clear();
    s.form->mskBillDt->setText(QStringLiteral("02/06/2008"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes);
    QTest::keyClick(s.form->mskPayInDt, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Pay-in is stored as SettDtFrom and pay-out as SettDtTo. The cleared pay-out becomes an empty
    // text, and BillPrc has to be -1 after the dates are changed.
    QCOMPARE(s.rows(QStringLiteral("SELECT SettDtFrom, SettDtTo, BillDt, BillPrc FROM Settlement "
                                   "WHERE SettCode = 'S002'")),
             (QList<QVariantList>{{"01/05/2008", "", "02/06/2008", -1}}));
    QCOMPARE(s.form->lvwSettMast->currentKey(), QStringLiteral("NSE-FO|S002"));
    QCOMPARE(s.ctx.vSettCode, QStringLiteral("S001"));
}

void TestSettMastForm::editRowOfDisabledExchange() {
    Screen s;
    // Inserted before open(), so that the form's first load includes it. Its exchange is not among
    // the three that the combo box offers.
    s.ctx.vDb->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, BillDt) VALUES ('BSE-FO', 'B1', '')"));
    QVERIFY(s.open());
    s.select(QStringLiteral("BSE-FO|B1"));
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F5);
    // The edit must show the row's own exchange even though it is not on offer; otherwise the
    // entry would stand under the wrong one.
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("BSE-FO"));
    s.form->mskBillDt->setText(QStringLiteral("01/05/2008"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes);
    QTest::keyClick(s.form->mskBillDt, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.rows(QStringLiteral("SELECT BillDt FROM Settlement WHERE ExCode = 'BSE-FO'")),
             (QList<QVariantList>{{"01/05/2008"}}));
    // Adding offers the enabled exchanges only.
    QCOMPARE(s.form->cmbExchange->count(), 3);
    QCOMPARE(s.form->cmbExchange->findText(QStringLiteral("BSE-FO")), -1);
}

void TestSettMastForm::deleteKeys() {
    Screen s;
    QVERIFY(s.open());
    // In use by a trade: refused.
    s.select(QStringLiteral("NSE-FO|S001"));
    // The trade check comes after Yes, not before the question. The texts are compared exactly,
    // including \r\n in the question and a lone \r in the refusal.
    s.prompter.expectYesNo(QStringLiteral("Delete Settlement ?\r\nExchange : NSE-FO, Sett. No. : S001"), Answer::Yes)
        .expectMessage(QStringLiteral("You cann't delete settlement now.\rFirst delete all trade from this settlement."),
                       Icon::Critical);
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 4);
    // Alt with Shift or Ctrl is not the key.
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier | Qt::ControlModifier);
    // No keeps it; Yes deletes a billed settlement without trades.
    s.select(QStringLiteral("NSE-FO|S002"));
    s.prompter.expectYesNo(QStringLiteral("Delete Settlement ?\r\nExchange : NSE-FO, Sett. No. : S002"), Answer::No);
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier);
    // The same key is pressed again without selecting anew: after No the row is still there and
    // still current.
    s.prompter.expectYesNo(QStringLiteral("Delete Settlement ?\r\nExchange : NSE-FO, Sett. No. : S002"), Answer::Yes)
        .expectMessage(QStringLiteral("Settlement deleted sucessfully."), Icon::Information);
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 3);
    QVERIFY(!s.form->lvwSettMast->rowByKey(QStringLiteral("NSE-FO|S002")));
    QVERIFY(s.rows(QStringLiteral("SELECT * FROM Settlement WHERE SettCode = 'S002'")).isEmpty());
}

void TestSettMastForm::saveErrorShowsDatabaseText() {
    Screen s;
    QVERIFY(s.open());
    // Made read-only after open(), since seeding the settlements has to write.
    s.readOnly();
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    s.form->mskSettlNo->setText(QStringLiteral("S077"));
    s.form->mskBillDt->setText(QStringLiteral("30/06/2008"));
    // Number and date are both acceptable, so the save gets past its checks and fails at the write
    // itself.
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("attempt to write a readonly database"), Icon::Critical);
    QTest::keyClick(s.form->mskBillDt, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The entry stays open with what was typed; nothing became current.
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->mskSettlNo->text(), QStringLiteral("S077"));
    // Context and configuration may change only once the write has succeeded.
    QCOMPARE(s.ctx.vSettCode, QStringLiteral("S001"));
    QVERIFY(s.config().isEmpty());
}

void TestSettMastForm::deleteErrorShowsDatabaseText() {
    Screen s;
    QVERIFY(s.open());
    s.readOnly();
    // S002 has no trades. S001 would be refused before the delete reached the database.
    s.select(QStringLiteral("NSE-FO|S002"));
    s.prompter.expectYesNo(QStringLiteral("Delete Settlement ?\r\nExchange : NSE-FO, Sett. No. : S002"), Answer::Yes)
        .expectMessage(QStringLiteral("attempt to write a readonly database"), Icon::Critical);
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The row may leave the list only when the database has deleted it.
    QCOMPARE(s.form->lvwSettMast->topLevelItemCount(), 4);
}

void TestSettMastForm::returnCloses() {
    Screen s;
    QVERIFY(s.open());
    // A QDialog closes on Esc by default, so the form has to suppress that.
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_Escape);
    QVERIFY(s.form->isVisible());
    QTest::keyClick(s.form->lvwSettMast, Qt::Key_F9);
    // Alt+R works even with an entry open: the form closes without a save question and the entry
    // is dropped.
    QTest::keyClick(s.form->mskSettlNo, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Settlement")).size(), 4);
    // The factory's form deletes itself when closed.
    QPointer<QDialog> made = createSettMast(s.ctx, s.services, nullptr);
    // Only a form from the factory may carry this flag. The one in Screen belongs to a unique_ptr
    // and would be deleted twice if closing it deleted it as well.
    QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
    made->show();
    QTest::keyClick(made, Qt::Key_R, Qt::AltModifier);
    // QPointer turns null when the form is destroyed. That happens after the close, once events
    // are processed, hence the retry.
    QTRY_VERIFY(made.isNull());
}

// The test class is declared in a .cpp file, so its moc output has to be included here for the
// program to link.
QTEST_MAIN(TestSettMastForm)
#include "tst_settmast_form.moc"
