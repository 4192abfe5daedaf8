// The tariff screens on screen (offscreen): the lists empty until filtered,
// activation, the filter bar, the keys (F9, F5, Alt+D, Alt+P, Alt+R, Esc),
// the brokerage group entry with its row editor (F9, Enter, Del, the chain,
// the Rnd Amt check, F3), a save that fails writing nothing, the charges
// entry from Code to Round To, a vanished record, the deletes, and the
// Master menu items opening their screens.

#include "../TariffsFixture.h"
#include "../../../common/WhenModal.h"
#include "BrokMast.h"
#include "ChgsMast.h"
#include "EntryRow.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "TariffScreens.h"
#include "frmBrokEntry.h"
#include "frmBrokMast.h"
#include "frmChgsEntry.h"
#include "frmChgsMast.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::tariffs;

class TestTariffScreens : public QObject {
    Q_OBJECT
private slots:
    void brokerageListKeysAndFilter();
    void brokerageEntryAddsAGroup();
    void brokerageEntryFailedSaveWritesNothing();
    void brokerageEntryEditOfAGoneRow();
    void brokerageDelete();
    void chargesEntryFromCodeToRoundTo();
    void chargesEditOfAVanishedRecord();
    void chargesDelete();
    void menuItemsOpenTheScreens();
    void listClosedWhileTheEntryWaits();
};

namespace {

// The event goes straight to the widget named, whatever has the focus, so the tests name the
// control for each key and do not depend on where the previous Enter moved the focus.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, k, mods); }

// Reads the top-level rows in display order, so one comparison checks the row count, the order and
// the texts together. An empty list gives an empty result.
QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace

// Here the entry is never shown: the runner only notes how it was opened, and the slot stays with
// the list's own keys, actions and filter bar.
void TestTariffScreens::brokerageListKeysAndFilter() {
    tariffsfixture::Fixture f;
    f.slabs();
    frmBrokMast form(f.ctx, f.services);
    QStringList entries;
    // Each opening is noted as status, bar, code. An Add has no record key, so it gives "Add|"; an
    // Edit of a B1 row gives "Edit|B1". The cast is unchecked and relies on this list opening
    // nothing but frmBrokEntry.
    form.setEntryRunner([&](QDialog& d) {
        auto& e = static_cast<frmBrokEntry&>(d);
        entries << e.vStatus + '|' + (e.vRecKey ? e.vRecKey->brkCode : QString());
    });
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Brokerage Master"));
    QCOMPARE(form.lvwBrokMast->objectName(), QStringLiteral("lvwBrokMast"));
    QCOMPARE(form.lvwBrokMast->topLevelItemCount(), 0);  // empty until filtered
    QCOMPARE(form.cmbExchange->currentText(), QStringLiteral("ALL"));
    QCOMPARE(form.cmbExchange->count(), 4);
    QCOMPARE(form.cmbFields->count(), 7);
    // Index -1 is Qt's "no current item": no filter field is chosen until the user picks one.
    QCOMPARE(form.cmbFields->currentIndex(), -1);
    for (const char* name : {"Add", "Edit", "Delete", "Print", "Return"})
        QVERIFY(form.actions.value(name));
    QCOMPARE(form.actions.value("Delete")->text(), QStringLiteral("Del"));
    QCOMPARE(form.actions.value("Return")->toolTip(), QStringLiteral("Return (Alt+R)"));

    // Enter moves through the filter bar; Enter on Filter filters.
    form.cmbExchange->setCurrentText("NSE-FO");
    form.cmbFields->setCurrentText("Side");
    // The text is a lower-case part of the value, so the one "Second" row expected below also
    // shows that matching ignores case and does not need the whole word.
    form.mskFilter->setText("sec");
    key(form.cmbExchange, Qt::Key_Return);
    key(form.cmdFilter, Qt::Key_Return);
    QCOMPARE(column(form.lvwBrokMast, 5), QStringList({"Second"}));
    // An empty argument loads the list without a filter, so the one filtered row becomes all four.
    form.SetDataSource(QString());  // "Clear Filter"
    QCOMPARE(form.lvwBrokMast->topLevelItemCount(), 4);

    // Print is not built; Esc does nothing.
    f.prompter.expectMessage("This option is under construction.", Icon::Information);
    key(form.lvwBrokMast, Qt::Key_P, Qt::AltModifier);
    key(form.lvwBrokMast, Qt::Key_Escape);
    QVERIFY(form.isVisible());

    key(form.lvwBrokMast, Qt::Key_F9);
    // The unfiltered order is O'B, B2, B1, B1 (brokerageDelete relies on it too), so index 2 is
    // the first B1 row and F5 must open the entry on code B1.
    form.lvwBrokMast->selectRow(form.lvwBrokMast->topLevelItem(2));
    key(form.lvwBrokMast, Qt::Key_F5);
    QCOMPARE(entries, QStringList({"Add|", "Edit|B1"}));
    // Edit is disabled: F5 does nothing.
    form.actions.value("Edit")->setEnabled(false);
    // The key follows the state of the Edit action: with it disabled the runner is not called, and
    // the count stays at the two openings noted above.
    key(form.lvwBrokMast, Qt::Key_F5);
    QCOMPARE(entries.size(), 2);

    key(form.lvwBrokMast, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!form.isVisible());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Follows one Add from end to end: F9 in the list opens the entry, the runner fills it in and
// saves with F3, and the table and the refreshed list are checked once the key call has returned.
void TestTariffScreens::brokerageEntryAddsAGroup() {
    // slabs() is not called, so the two rows the list shows at the end are the new group and
    // nothing else.
    tariffsfixture::Fixture f;
    frmBrokMast list(f.ctx, f.services);
    list.show();
    // A failing QCOMPARE inside the lambda leaves only the lambda, and a lambda that is never
    // called checks nothing. The flag makes an entry that did not open show up as its own failure.
    bool ran = false;
    list.setEntryRunner([&](QDialog& d) {
        ran = true;
        auto& e = static_cast<frmBrokEntry&>(d);
        e.show();
        QCOMPARE(e.windowTitle(), QStringLiteral("Brokerage Slab"));
        QCOMPARE(e.legend(), QStringLiteral("F1 - HELP | F3 - SAVE | ESC - EXIT"));
        // Column 0 is the row status, column 1 the type. A new group starts with one row for each
        // side, both still to be inserted.
        QCOMPARE(column(e.lvBrokEntry, 0), QStringList({"Add", "Add"}));
        QCOMPARE(column(e.lvBrokEntry, 1), QStringList({"1 - Daily 1st Side", "2 - Daily 2nd Side"}));
        QCOMPARE(e.cmbExchange->currentText(), QStringLiteral("NSE-FO"));
        QCOMPARE(e.mskRateTo->text(), QStringLiteral("999999"));

        f.prompter.expectMessage("Brokerage Code is blank.", Icon::Critical);
        key(e.mskCode, Qt::Key_Return);
        e.mskCode->setText("NEW");
        key(e.mskCode, Qt::Key_Return);
        f.prompter.expectMessage("Rate From can not be negative.", Icon::Critical);
        // A refused value is put back to "0" after the message, which the next check confirms.
        e.mskRateFrom->setText("-3");
        key(e.mskRateFrom, Qt::Key_Return);
        QCOMPARE(e.mskRateFrom->text(), QStringLiteral("0"));

        // F9 in the rows list: a type 5 row needs 1 or more days; Rnd Amt
        // takes 0 to 4 only; Rnd To commits the row.
        e.lvBrokEntry->selectRow(e.lvBrokEntry->topLevelItem(1));
        // While the row editor is open the list behind it is disabled, so the selection cannot
        // change under the edit. vRecStatus belongs to the row being edited, not to the dialog.
        // The selected row is left alone: the new one is appended as the third.
        key(e.lvBrokEntry, Qt::Key_F9);
        QVERIFY(e.frBrok->isOpen());
        QVERIFY(!e.lvBrokEntry->isEnabled());
        QCOMPARE(e.vRecStatus, QStringLiteral("Add"));
        QCOMPARE(e.E_BrkgID->text(), QStringLiteral("Add"));
        // Type 5 is what makes Days matter: the field is enabled, 0 is refused with the message,
        // and 3 lets the chain go on.
        e.cmbType->setCurrentText("5 - Repeat Brokerage");
        key(e.cmbType, Qt::Key_Return);
        QVERIFY(e.mskDays->isEnabled());
        f.prompter.expectMessage("Days must be a whole number of 1 or more.", Icon::Critical);
        e.mskDays->setText("0");
        key(e.mskDays, Qt::Key_Return);
        e.mskDays->setText("3");
        key(e.mskDays, Qt::Key_Return);
        key(e.cmbSlabType, Qt::Key_Return);
        // A fixed rate of 5 shuts out Min. Rate and Percent. Both are disabled, the chain goes on
        // at Rnd Amt, and their cells in the finished row stay "0".
        e.mskFixRate->setText("5");
        key(e.mskFixRate, Qt::Key_Return);
        QVERIFY(!e.mskMinRate->isEnabled());
        QVERIFY(!e.mskPercnt->isEnabled());
        f.prompter.expectMessage("Rnd Amt must be a whole number from 0 to 4.", Icon::Critical);
        // "x" is no number, so the message comes and the field falls back to "0". The second Enter
        // then accepts that 0, which is inside the range.
        e.mskRndAmt->setText("x");
        key(e.mskRndAmt, Qt::Key_Return);
        QCOMPARE(e.mskRndAmt->text(), QStringLiteral("0"));
        key(e.mskRndAmt, Qt::Key_Return);
        e.cmbRndTo->setCurrentText("Actual");
        key(e.cmbRndTo, Qt::Key_Return);
        QVERIFY(!e.frBrok->isOpen());
        QVERIFY(e.lvBrokEntry->isEnabled());
        QCOMPARE(column(e.lvBrokEntry, 0), QStringList({"Add", "Add", "Add"}));
        // rowCells leaves out the status column, so its first cell is list column 1. That puts
        // Percent in list column 6, the one read after the edit below.
        QCOMPARE(rowCells(e.lvBrokEntry->topLevelItem(2)),
                 QStringList({"5 - Repeat Brokerage", "3", "Prcnt", "5", "0", "0", "0", "Actual"}));

        // Enter edits a row; Del marks one (twice changes nothing).
        e.lvBrokEntry->selectRow(e.lvBrokEntry->topLevelItem(0));
        key(e.lvBrokEntry, Qt::Key_Return);
        // The editor is in Edit mode, yet the row keeps the status "Add" (see the statuses checked
        // after Del), because it has not been saved and must still be inserted.
        QCOMPARE(e.vRecStatus, QStringLiteral("Edit"));
        e.mskPercnt->setText("0.25");
        key(e.mskPercnt, Qt::Key_Return);
        key(e.mskRndAmt, Qt::Key_Return);
        key(e.cmbRndTo, Qt::Key_Return);
        QCOMPARE(e.lvBrokEntry->topLevelItem(0)->text(6), QStringLiteral("0.25"));
        e.lvBrokEntry->selectRow(e.lvBrokEntry->topLevelItem(1));
        key(e.lvBrokEntry, Qt::Key_Delete);
        // The second Del must neither take the mark off nor remove the row, so the status stays
        // "Del" and the list keeps three rows.
        key(e.lvBrokEntry, Qt::Key_Delete);
        QCOMPARE(column(e.lvBrokEntry, 0), QStringList({"Add", "Del", "Add"}));

        // F3 asks first, then saves and reports, and the dialog closes itself. Both expectations
        // have to be queued before the key, in that order.
        f.prompter.expectYesNo("Are You Sure ?", Answer::Yes);
        f.prompter.expectMessage("Slab Updated Sucessfully.", Icon::Information);
        key(e.lvBrokEntry, Qt::Key_F3);
        QVERIFY(!e.isVisible());
    });
    key(list.lvwBrokMast, Qt::Key_F9);
    QVERIFY(ran);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Three rows were in the list, but the one marked Del had never been saved, so nothing is
    // written for it. Types 1 and 5 remain.
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'NEW'"), 2);
    // count() serves here to read one integer: the 3 typed into Days is stored in DCount.
    QCOMPARE(f.count("SELECT DCount FROM Brokerage WHERE BrkCode = 'NEW' AND BrkType = 5"), 3);
    QCOMPARE(f.ctx.vDb->scalar("SELECT Prcnt FROM Brokerage WHERE BrkCode = 'NEW' AND BrkType = 1").toDouble(), 0.25);
    // The list was refreshed under its filter ("ALL", no text).
    QCOMPARE(list.lvwBrokMast->topLevelItemCount(), 2);
}

// The save combines a row delete with a new end date, so a failure in one part must also undo the
// other.
void TestTariffScreens::brokerageEntryFailedSaveWritesNothing() {
    tariffsfixture::Fixture f;
    f.slabs();
    // From here an UPDATE of Brokerage fails with "forced failure", the text the entry is expected
    // to pass on to the user.
    f.failWrites("Brokerage", "UPDATE");
    // The id of a single row is enough: the entry loads the whole group with that code, hence the
    // two rows below. The code identifies the group and is locked in Edit.
    const QString id = f.idOf("SELECT min(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    frmBrokEntry e(f.ctx, f.services, "Edit", id);
    e.show();
    QVERIFY(!e.mskCode->isEnabled());
    QCOMPARE(e.mskCode->text(), QStringLiteral("B1"));
    QCOMPARE(column(e.lvBrokEntry, 0).size(), 2);
    e.lvBrokEntry->selectRow(e.lvBrokEntry->topLevelItem(0));
    key(e.lvBrokEntry, Qt::Key_Delete);
    e.mskEndDt->setText("30/09/2008");
    f.prompter.expectYesNo("Are You Sure ?", Answer::Yes);
    f.prompter.expectMessage("forced failure", Icon::Critical);
    key(e.mskEndDt, Qt::Key_F3);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // One count covers both changes. It would drop to 1 if the row marked Del were gone, and to 0
    // if the new end date had reached the rows.
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1' AND EndDt = '31/03/2009'"), 2);
}

void TestTariffScreens::brokerageEntryEditOfAGoneRow() {
    tariffsfixture::Fixture f;
    // The message is raised by the constructor, so it must be queued before the dialog is built.
    f.prompter.expectMessage("No Records Found.");
    frmBrokEntry e(f.ctx, f.services, "Edit", "77");
    QCOMPARE(e.lvBrokEntry->topLevelItemCount(), 0);
    // Esc leaves without saving, the row editor open or not.
    e.show();
    // The empty entry still accepts a new row. Esc from a field of the open editor closes the
    // whole dialog, not just the editor, and no question is scripted for it.
    key(e.lvBrokEntry, Qt::Key_F9);
    QVERIFY(e.frBrok->isOpen());
    key(e.cmbType, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestTariffScreens::brokerageDelete() {
    tariffsfixture::Fixture f;
    f.slabs();
    frmBrokMast form(f.ctx, f.services);
    form.show();
    form.SetDataSource(QString());
    // B1 (two rows, in use): asked twice, one row goes.
    form.lvwBrokMast->selectRow(form.lvwBrokMast->topLevelItem(2));
    // The expectations are used in the order queued: the general question, then the one for a slab
    // in use, then the result. Only the selected row is deleted, so four rows become three and B1
    // keeps one.
    f.prompter.expectYesNo("Delete entry ?", Answer::Yes)
        .expectYesNo("Refrence record exist in party master.\n\nDelete entry ?", Answer::Yes)
        .expectMessage("Deleted Sucessfully.", Icon::Information);
    key(form.lvwBrokMast, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(column(form.lvwBrokMast, 1), QStringList({"O'B", "B2", "B1"}));
    // The last row of B1 stays.
    form.lvwBrokMast->selectRow(form.lvwBrokMast->topLevelItem(2));
    // For the last row of a group in use there is no second question: Yes leads straight to the
    // refusal and the list keeps its three rows.
    f.prompter.expectYesNo("Delete entry ?", Answer::Yes)
        .expectMessage(lastSlabInUseMessage("B1"), Icon::Critical);
    key(form.lvwBrokMast, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.lvwBrokMast->topLevelItemCount(), 3);
    // No keeps the row.
    f.prompter.expectYesNo("Delete entry ?", Answer::No);
    // No new selectRow is needed, as the refused delete left the row selected.
    key(form.lvwBrokMast, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage"), 3);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Walks the fields in entry order, giving a bad value first where a check is to be seen, and saves
// once at the end.
void TestTariffScreens::chargesEntryFromCodeToRoundTo() {
    tariffsfixture::Fixture f;
    frmChgsMast list(f.ctx, f.services);
    list.show();
    QCOMPARE(list.windowTitle(), QStringLiteral("Charges Master"));
    QCOMPARE(list.cmbFields->count(), 6);
    list.setEntryRunner([&](QDialog& d) {
        auto& e = static_cast<frmChgsEntry&>(d);
        e.show();
        QCOMPARE(e.windowTitle(), QStringLiteral("Charges Entry"));
        QCOMPARE(e.cmbChargeOn->currentText(), QStringLiteral("TTN - T/O Net Rate"));
        QCOMPARE(e.mskRndAmt->text(), QStringLiteral("2"));
        e.mskCode->setText("CX");
        key(e.mskCode, Qt::Key_Return);
        // The list type is spelled out because the controls have different classes, and a braced
        // list of mixed pointers has no type the compiler could deduce.
        for (QWidget* w : std::initializer_list<QWidget*>{e.cmbExchange, e.cmbTrdType, e.cmbScpType, e.cmbRPFlag})
            key(w, Qt::Key_Return);
        f.prompter.expectMessage("Invalid a/c code.", Icon::Critical);
        // An unaccepted account is cleared, not kept, so the field ends up empty. An accepted one
        // also fills the name label, and that name is stored with the charge.
        e.mskAcCode->setText("C001");
        key(e.mskAcCode, Qt::Key_Return);
        QCOMPARE(e.mskAcCode->text(), QString());
        e.mskAcCode->setText("STAX");
        key(e.mskAcCode, Qt::Key_Return);
        QCOMPARE(e.lblAcName->text(), QStringLiteral("SERVICE TAX"));
        f.prompter.expectMessage("Date is out of range.", Icon::Critical);
        e.mskStartDt->setText("01/01/2008");
        key(e.mskStartDt, Qt::Key_Return);
        e.mskStartDt->setText("01/05/2008");
        for (QWidget* w : std::initializer_list<QWidget*>{e.mskStartDt, e.mskEndDt, e.cmbChargeOn, e.cmbExemption,
                                                          e.mskScpCode})
            key(w, Qt::Key_Return);
        f.prompter.expectMessage("Charge amount can not be negative.", Icon::Critical);
        // Text that is no number is refused with the message for negative amounts, and the field
        // is reset to "0".
        e.mskChrgAmt->setText("a");
        key(e.mskChrgAmt, Qt::Key_Return);
        QCOMPARE(e.mskChrgAmt->text(), QStringLiteral("0"));
        f.prompter.expectMessage("Amount Per must be more than 0.", Icon::Critical);
        // Enter is pressed on the field as it stands, before any amount is typed, so the check for
        // more than 0 stops it. With 100 the chain goes on.
        key(e.mskAmtPer, Qt::Key_Return);
        e.mskAmtPer->setText("100");
        key(e.mskAmtPer, Qt::Key_Return);
        key(e.mskRndAmt, Qt::Key_Return);
        // A Min. Rate that is no number stops the save before its question.
        e.mskMinRate->setText("x");
        f.prompter.expectMessage("Min./Charge Amount both can not be zero", Icon::Critical);
        // F3 saves from whichever field has the key. No "Save Entry ?" is queued, so the values
        // must be checked before the question is asked.
        key(e.cmbRndTo, Qt::Key_F3);
        e.mskMinRate->setText("0");
        // Cancel stays; Yes saves.
        f.prompter.expectYesNoCancel("Save Entry ?", Answer::Cancel)
            .expectYesNoCancel("Save Entry ?", Answer::Yes)
            .expectMessage("Entry updated sucessfully.", Icon::Information);
        // Enter on the last field asks to save, like F3. The first press uses up the Cancel and
        // leaves the dialog open, the second uses up the Yes, saves and closes it.
        key(e.cmbRndTo, Qt::Key_Return);
        QVERIFY(e.isVisible());
        key(e.cmbRndTo, Qt::Key_Return);
        QVERIFY(!e.isVisible());
    });
    key(list.lvwChgs, Qt::Key_F9);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Joining the columns in SQL checks five stored values in one comparison. AmtPer holds a
    // floating-point number, so the 100 typed comes back as "100.0".
    QCOMPARE(f.ctx.vDb->scalar("SELECT ChrgCd || '|' || GLCode || '|' || GLName || '|' || StartDt || '|' || AmtPer "
                               "FROM ChrgMast")
                 .toString(),
             QStringLiteral("CX|STAX|SERVICE TAX|01/05/2008|100.0"));
    QCOMPARE(column(list.lvwChgs, 1), QStringList({"CX"}));
}

void TestTariffScreens::chargesEditOfAVanishedRecord() {
    tariffsfixture::Fixture f;
    f.charges();
    const QString id = f.idOf("SELECT ChrgID FROM ChrgMast WHERE ChrgCd = 'CH1'");
    frmChgsEntry e(f.ctx, f.services, "Edit", id);
    e.show();
    QCOMPARE(e.mskCode->text(), QStringLiteral("CH1"));
    QVERIFY(!e.mskCode->isEnabled());
    // Removes the record behind the open dialog, as another user could, so that the save finds no
    // row to update.
    f.ctx.vDb->exec("DELETE FROM ChrgMast WHERE ChrgID = ?", {id});
    f.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage(chargeGoneMessage(id), Icon::Critical);
    key(e.mskAmtPer, Qt::Key_F3);
    QVERIFY(e.isVisible());  // stays open with what was typed
    // The one row left is the other charge. The failed save must not insert the missing record
    // again.
    QCOMPARE(f.count("SELECT count(*) FROM ChrgMast"), 1);
    // Opened on a record that is gone: said at once; nothing to save.
    f.prompter.expectMessage(chargeGoneMessage(id), Icon::Critical);
    // The constructor itself looks for the record and reports it missing, so the message is queued
    // first. loaded() then stays false and the Save action is disabled.
    frmChgsEntry gone(f.ctx, f.services, "Edit", id);
    QVERIFY(!gone.loaded());
    QVERIFY(!gone.actions.value("Save")->isEnabled());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestTariffScreens::chargesDelete() {
    tariffsfixture::Fixture f;
    f.charges();
    frmChgsMast form(f.ctx, f.services);
    form.show();
    // No prompt is queued here: without a selected row Alt+D must not even ask.
    key(form.lvwChgs, Qt::Key_D, Qt::AltModifier);  // empty list: nothing
    form.cmbExchange->setCurrentText("NSE-EQ");
    // The exchange alone is enough to filter: no field or text is set, and only CH2 is left.
    form.cmdFilter_Click();
    QCOMPARE(column(form.lvwChgs, 1), QStringList({"CH2"}));
    form.lvwChgs->selectRow(form.lvwChgs->topLevelItem(0));
    f.prompter.expectYesNo("Delete entry ?", Answer::Yes).expectMessage("Entry deleted sucessfully.", Icon::Information);
    key(form.lvwChgs, Qt::Key_D, Qt::AltModifier);
    // Reloaded without the filter.
    QCOMPARE(column(form.lvwChgs, 1), QStringList({"CH1"}));
    form.lvwChgs->selectRow(form.lvwChgs->topLevelItem(0));
    // CH1 is now the last charge and in use, so Yes ends in the refusal and the table keeps its
    // one row.
    f.prompter.expectYesNo("Delete entry ?", Answer::Yes).expectMessage(lastChargeInUseMessage("CH1"), Icon::Critical);
    key(form.lvwChgs, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(f.count("SELECT count(*) FROM ChrgMast"), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestTariffScreens::menuItemsOpenTheScreens() {
    tariffsfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    // The items are disabled until registerTariffScreens connects them to their screens, so this
    // has to be checked before that call.
    QVERIFY(!frame.action(MenuAction::BrokerageSlab)->isEnabled());
    QVERIFY(!frame.action(MenuAction::ChargesMaster)->isEnabled());
    registerTariffScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::BrokerageSlab)->isEnabled());
    QVERIFY(frame.action(MenuAction::ChargesMaster)->isEnabled());
    frame.show();
    frame.action(MenuAction::BrokerageSlab)->trigger();
    // Triggering the item again must not open a second window: the names collected below hold
    // frmBrokMast once.
    frame.action(MenuAction::BrokerageSlab)->trigger();
    auto* brok = frame.findChild<frmBrokMast*>("frmBrokMast");
    QVERIFY(brok);
    QVERIFY(qobject_cast<QMdiSubWindow*>(brok->parentWidget())->isMaximized());
    frame.action(MenuAction::ChargesMaster)->trigger();
    QStringList names;
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
        names << sub->widget()->objectName();
    // Sorted so that the comparison does not depend on the order in which the area lists its
    // windows.
    names.sort();
    QCOMPARE(names, QStringList({"frmBrokMast", "frmChgsMast"}));
    // "Clear Filter" reloads the active list.
    frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(brok->parentWidget()));
    // The rows are added while the list is already open. It stays empty until it is reloaded,
    // which shows that the four rows below come from "Clear Filter".
    f.slabs();
    QCOMPARE(brok->lvwBrokMast->topLevelItemCount(), 0);
    frame.action(MenuAction::ClearFilter)->trigger();
    QCOMPARE(brok->lvwBrokMast->topLevelItemCount(), 4);
    // The brokerage list's legend stands in the main status bar while it is
    // active.
    QCOMPARE(frame.keyLegend(), frmBrokMast::kLegend);
    // The legend must go with its list: it is empty after the close although the charges list is
    // still open.
    qobject_cast<QMdiSubWindow*>(brok->parentWidget())->close();
    QCOMPARE(frame.keyLegend(), QString());
}

// Supplies main() with a QApplication, which widgets need. The slot defined below it still runs,
// since Qt finds slots through the class declaration.
QTEST_MAIN(TestTariffScreens)
// An entry is a child of its list: closing the list while the entry waits
// deletes it only once the call that opened the entry has returned, and
// that call touches nothing of it afterwards.
void TestTariffScreens::listClosedWhileTheEntryWaits() {
    tariffsfixture::Fixture f;
    // Both lists run through the same steps by way of their common base, each in a fresh MDI area.
    for (const bool charges : {false, true}) {
        QMdiArea area;
        // A QPointer becomes null when its object is deleted, so isNull() tells safely whether the
        // list still exists where a plain pointer would dangle.
        QPointer<TariffListScreen> list;
        if (charges)
            list = new frmChgsMast(f.ctx, f.services);
        else
            list = new frmBrokMast(f.ctx, f.services);
        bool aliveAfterTheEntry = false;
        list->setEntryRunner([&](QDialog&) {
            // Closes the list while Add() below is still on the call stack. The flag is read when
            // the nested loop has ended but Add() has not yet returned, the moment when the list
            // must still exist.
            closeInsideANestedLoop([&] { list->Exit(); });
            aliveAfterTheEntry = !list.isNull();
        });
        QPointer<QMdiSubWindow> sub = showInAnMdiWindow(area, list);
        QVERIFY(sub);
        list->Add();
        QVERIFY(aliveAfterTheEntry);
        // The deletion is deferred, so the event loop has to run until the sub-window is gone. The
        // list is its child and goes with it, so the next check needs no waiting.
        QTRY_VERIFY(sub.isNull());
        QVERIFY(list.isNull());
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

#include "tst_tariffscreens.moc"
