// The commission, remisier sharing and scrip margin screens on screen
// (offscreen): the lists and their keys, the group entries' field chain,
// pickers and row editor (F9, Enter, Del, Esc), F3 with its question, a
// save that fails writing nothing, the scrip margin search bar, its row
// editor and deletes, and the menu items opening the screens.

#include "../RatesFixture.h"
#include "CmsnMast.h"
#include "EntryRow.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "RPLMast.h"
#include "ScpMrgn.h"
#include "TariffScreens.h"
#include "frmCmsnEntry.h"
#include "frmCmsnMast.h"
#include "frmRPLEntry.h"
#include "frmRPLMast.h"
#include "frmMarginImport.h"
#include "frmScpMrgnEntry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::tariffs;

namespace {

// A year file with the services that the screens take. The services member comes last because it
// is built from the prompter and clock of the base and from the two members above it.
struct Fixture : ratesfixture::YearFile {
    FakeHost host;
    RecordingCommands commands;
    Services services{prompter, host, clock, commands};
};

// Sends the key straight to the given widget, whether or not that one has the focus. Tests that
// care where the focus went check it apart.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, k, mods); }

// Shown and active, so that the focus can be followed.
bool shown(QWidget* w) {
    // Gives false when the window does not become active. Callers wrap it in QVERIFY, since later
    // focus checks would mean nothing without an active window.
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    // A dialog shown over an active window of the test: make it the active one.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w);
    QT_WARNING_POP
    return QApplication::activeWindow() == w;
}

// Puts in the whole text at once instead of key by key, then presses Return, which runs the
// field's check and moves on. The old text needs no clearing first.
void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
    key(box, Qt::Key_Return);
}

// One column's texts from top to bottom, so a comparison checks the order of the rows as well as
// their values.
QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace

// Each test makes its own Fixture and so its own database copy, which leaves the tests independent
// of their order. Questions and messages are queued on the prompter before the key that causes
// them, in the order they should come, and a test ends by asking the prompter whether they went as
// queued.
class TestRateForms : public QObject {
    Q_OBJECT
private slots:
    void commissionListKeysAndFilter();
    void commissionEntryAddsAGroup();
    void commissionEntryEditsAndDeletesRows();
    void commissionFailedSaveWritesNothing();
    void rplListAndEntry();
    void rplFailedSaveWritesNothing();
    void scripMarginSearchAndRows();
    void scripMarginFailedSaveWritesNothing();
    void menuItemsOpenTheScreens();
};

void TestRateForms::commissionListKeysAndFilter() {
    Fixture f;
    frmCmsnMast form(f.ctx, f.services);
    QStringList entries;
    // Takes the place of showing the entry dialog: it notes the mode, exchange and code the dialog
    // was made with and returns. The cast holds because this list opens frmCmsnEntry.
    form.setEntryRunner([&](QDialog& d) {
        auto& e = static_cast<frmCmsnEntry&>(d);
        entries << e.vStatus + '|' + e.entry.header.exchange + '|' + e.entry.header.code;
    });
    QVERIFY(shown(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Commission Slab"));
    QCOMPARE(form.lvwCmsnMast->objectName(), QStringLiteral("lvwCmsnMast"));
    QCOMPARE(form.lvwCmsnMast->topLevelItemCount(), 0);  // empty until filtered
    QVERIFY(!form.actions.contains("Print"));
    QVERIFY(!form.actions.value("Save")->isEnabled());
    QCOMPARE(form.actions.value("Save")->toolTip(), QStringLiteral("Save (F3)"));
    QCOMPARE(form.cmbFields->count(), 6);

    // The filter bar: exchange, field, text; Enter on Filter filters.
    form.cmbExchange->setCurrentText("NSE-FO");
    form.cmbFields->setCurrentText("AcName");
    // Small letters and part of the name are enough: zeta finds both ZETA CORP rows on NSE-FO, ids
    // 2 and 4.
    form.mskFilter->setText("zeta");
    key(form.cmdFilter, Qt::Key_Return);
    QCOMPARE(column(form.lvwCmsnMast, 0), QStringList({"CM1", "CM9"}));
    QCOMPARE(column(form.lvwCmsnMast, 3), QStringList({"5", "0"}));  // a NULL percent shows 0
    form.SetDataSource(QString());  // "Clear Filter"
    QCOMPARE(form.lvwCmsnMast->topLevelItemCount(), 4);
    // The posting flag is stored as a number and shown as a word: -1 gives Yes and 0 gives No.
    QCOMPARE(column(form.lvwCmsnMast, 6), QStringList({"Yes", "Yes", "No", "No"}));

    // F3 does nothing (its button is disabled); F9 and F5 open the entry.
    key(form.lvwCmsnMast, Qt::Key_F3);
    key(form.lvwCmsnMast, Qt::Key_F9);
    // The third row is the MCX one, so the edit must open with MCX although the exchange box
    // stands on NSE-FO.
    form.lvwCmsnMast->selectRow(form.lvwCmsnMast->topLevelItem(2));
    key(form.lvwCmsnMast, Qt::Key_F5);
    QCOMPARE(entries, QStringList({"Add|NSE-FO|", "Edit|MCX|CM1"}));

    // Alt+D: a code a party carries stays; another goes from its exchange.
    f.prompter.expectYesNo(kCmsnDeleteQuestion, Answer::Yes).expectMessage(kCmsnInUse, Icon::Critical);
    key(form.lvwCmsnMast, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.lvwCmsnMast->topLevelItemCount(), 4);
    form.mskFilter->setText("CM9");
    form.cmbFields->setCurrentText("CmsnCode");
    // Reads the exchange, field and text boxes together, so the order in which they were set does
    // not matter. CM9 has one row, which becomes row 0.
    form.cmdFilter_Click();
    form.lvwCmsnMast->selectRow(form.lvwCmsnMast->topLevelItem(0));
    f.prompter.expectYesNo(kCmsnDeleteQuestion, Answer::Yes).expectMessage(kCmsnDeleted, Icon::Information);
    key(form.lvwCmsnMast, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(column(form.lvwCmsnMast, 0), QStringList({"CM1", "CM1", "CM1"}));  // reloaded without filter
    QCOMPARE(f.count("SELECT COUNT(*) FROM CmsnMast WHERE CmsnCode = 'CM9'"), 0);

    // Alt+R closes the screen.
    key(form.lvwCmsnMast, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!form.isVisible());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::commissionEntryAddsAGroup() {
    Fixture f;
    frmCmsnMast list(f.ctx, f.services);
    QVERIFY(shown(&list));
    // Narrowed to one row first, so that the five rows at the end can come just from a reload
    // without the filter: four seeded and one new.
    list.cmbFields->setCurrentText("CmsnCode");
    list.mskFilter->setText("CM9");
    list.cmdFilter_Click();
    QCOMPARE(list.lvwCmsnMast->topLevelItemCount(), 1);
    // The checks sit in the runner, so without this flag the test would pass if the entry never
    // opened.
    bool ran = false;
    // Runs inside list.Add(), while the dialog exists. A failing QVERIFY or QCOMPARE leaves this
    // lambda alone, not the whole test.
    list.setEntryRunner([&](QDialog& d) {
        ran = true;
        auto& e = static_cast<frmCmsnEntry&>(d);
        QVERIFY(shown(&e));
        QCOMPARE(e.legend(), kGroupEntryLegend);
        QCOMPARE(e.cmbExchange->currentText(), QStringLiteral("NSE-FO"));
        QCOMPARE(e.cmbTrdType->currentText(), QStringLiteral("Net"));
        QCOMPARE(e.cmbTrdType->count(), 4);  // SlabR with remisier sharing
        QCOMPARE(e.mskStartDt->text(), QStringLiteral("01/04/2008"));
        QCOMPARE(e.cmbLdgrPosting->currentText(), QStringLiteral("Yes"));
        QCOMPARE(QApplication::focusWidget(), e.mskCode);

        // The chain: code, exchange (a duplicate clears the code), type,
        // dates, posting, rows list.
        f.prompter.expectMessage(kInvalidCode, Icon::Critical);
        // A code of blanks counts as empty: it is refused and the focus stays.
        type(e.mskCode, "  ");
        QCOMPARE(QApplication::focusWidget(), e.mskCode);
        // The code alone is accepted, because a code may exist on several exchanges, as CM1 does
        // on NSE-FO and MCX. The duplicate shows when the exchange is confirmed, and the focus
        // goes back to the code.
        type(e.mskCode, "CM1");
        QCOMPARE(QApplication::focusWidget(), e.cmbExchange);
        f.prompter.expectMessage(kDuplicateCode, Icon::Critical);
        key(e.cmbExchange, Qt::Key_Return);
        QCOMPARE(e.mskCode->text(), QString());
        QCOMPARE(QApplication::focusWidget(), e.mskCode);
        type(e.mskCode, "NEW");
        key(e.cmbExchange, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.cmbTrdType);
        key(e.cmbTrdType, Qt::Key_Return);
        f.prompter.expectMessage("Date is out of range.", Icon::Critical);
        // One month before the year starts on 01/04/2008, so it is refused and the focus does not
        // move. 01/05/2008 lies inside the year and passes.
        type(e.mskStartDt, "01/03/2008");
        QCOMPARE(QApplication::focusWidget(), e.mskStartDt);
        type(e.mskStartDt, "01/05/2008");
        type(e.mskEndDt, "30/06/2008");
        QCOMPARE(QApplication::focusWidget(), e.cmbLdgrPosting);
        key(e.cmbLdgrPosting, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.lvRPL);

        // Rows list: Enter on no row; F9 opens the editor.
        f.prompter.expectMessage(kNoRecordSelected, Icon::Critical);
        key(e.lvRPL, Qt::Key_Return);
        key(e.lvRPL, Qt::Key_F9);
        QVERIFY(e.frExEntry->isOpen());
        // The list is locked while a row is being edited, so the row under the editor cannot
        // change.
        QVERIFY(!e.lvRPL->isEnabled());
        QCOMPARE(e.E_ID->text(), QStringLiteral("Add"));
        QCOMPARE(e.E_RPLRate->text(), QStringLiteral("0"));
        f.prompter.expectMessage(kInvalidAccount, Icon::Critical);
        // BK01 exists but is a BOOK party, so existing is not enough; the refused code is cleared.
        type(e.E_GLCode, "BK01");  // no CUSTOMER
        QCOMPARE(e.E_GLCode->text(), QString());
        // F12: the ledger accounts.
        QStringList picks;
        // Stands in for the pick list dialog. A pick has two results: the code goes into the box
        // and the name into ctx.vListName, from which the form takes it in capitals. The slab pick
        // sets the same name, which does no harm as the test then looks at the code alone.
        e.pickList = [&](const QString& caption, const SqlCondition&, QLineEdit* box) {
            picks << caption;
            box->setText(caption == "Ledger A/c List" ? "C003" : "S1");
            f.ctx.vListName = "Zeta Corp";
        };
        key(e.E_GLCode, Qt::Key_F12);
        QCOMPARE(e.E_GLName->text(), QStringLiteral("ZETA CORP"));
        key(e.E_GLCode, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.E_RPLRate);
        // The slab list opens even though the type is Net. The picked S1 is then checked like
        // typed text and fails as a percent.
        key(e.E_RPLRate, Qt::Key_F12);
        QCOMPARE(picks, QStringList({"Ledger A/c List", "Brokerage Slab List"}));
        f.prompter.expectMessage(kPercentNotNumeric, Icon::Critical);
        key(e.E_RPLRate, Qt::Key_Return);  // "S1" is no percent for "Net"
        QCOMPARE(e.E_RPLRate->text(), QStringLiteral("0"));
        f.prompter.expectMessage(kPercentOver100, Icon::Critical);
        // Just above the limit of 100: refused, the box goes back to 0 and the editor stays open.
        type(e.E_RPLRate, "100.5");
        QCOMPARE(e.E_RPLRate->text(), QStringLiteral("0"));
        // The blanks are cut off but the two decimals stay as typed. Rate is the last field, so
        // accepting it takes the row into the list and closes the editor.
        type(e.E_RPLRate, " 12.50 ");
        QVERIFY(!e.frExEntry->isOpen());
        QCOMPARE(column(e.lvRPL, 3), QStringList({"12.50"}));
        QCOMPARE(QApplication::focusWidget(), e.lvRPL);

        // A second row: Esc closes the editor without taking its values.
        key(e.lvRPL, Qt::Key_F9);
        e.E_GLCode->setText("C002");
        key(e.E_GLCode, Qt::Key_Escape);
        QVERIFY(!e.frExEntry->isOpen());
        QVERIFY(e.isVisible());
        QCOMPARE(e.lvRPL->topLevelItemCount(), 1);

        // F3: Cancel stays, Yes writes and closes.
        f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Cancel);
        // F3 is pressed in the list here and in the code box below, so it must work from either.
        // Cancel puts the focus on the code box.
        key(e.lvRPL, Qt::Key_F3);
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), e.mskCode);
        f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Yes).expectMessage(kEntryUpdated, Icon::Information);
        key(e.mskCode, Qt::Key_F3);
        QVERIFY(!e.isVisible());
        QCOMPARE(e.result(), int(QDialog::Accepted));
    });
    list.Add();
    QVERIFY(ran);
    // Nothing has been rewritten on the way: the percent is the text 12.50, the dates are the
    // typed ones, and the posting Yes is stored as -1.
    QCOMPARE(f.rows("SELECT ExCode, CmsnType, AcCode, AcName, CmsnPrcnt, StartDt, EndDt, LdgrPosting FROM CmsnMast "
                    "WHERE CmsnCode = 'NEW'"),
             QList<QStringList>({{"NSE-FO", "Net", "C003", "ZETA CORP", "12.50", "01/05/2008", "30/06/2008", "-1"}}));
    // The list shows every row after the save, whatever the filter was.
    QCOMPARE(list.lvwCmsnMast->topLevelItemCount(), 5);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::commissionEntryEditsAndDeletesRows() {
    Fixture f;
    // Opens the group straight from its exchange and code, without the list. These two identify
    // the rows to edit, so their boxes are locked and the focus starts on the type.
    frmCmsnEntry e(f.ctx, f.services, "Edit", "NSE-FO", "CM1");
    QVERIFY(e.loaded());
    QVERIFY(shown(&e));
    QVERIFY(!e.mskCode->isEnabled());
    QVERIFY(!e.cmbExchange->isEnabled());
    QCOMPARE(QApplication::focusWidget(), e.cmbTrdType);
    // A loaded row shows its id in the first column. Percents are brought to two decimals: the
    // stored 12.5 shows as 12.50 and 5 as 5.00.
    QCOMPARE(column(e.lvRPL, 0), QStringList({"1", "2"}));
    QCOMPARE(column(e.lvRPL, 3), QStringList({"12.50", "5.00"}));
    // Enter on a row and its values confirmed unchanged keep 12.50.
    e.lvRPL->setFocus();
    // The editor takes the values of the selected row, so the row must be selected before Enter.
    e.lvRPL->selectRow(e.lvRPL->topLevelItem(0));
    key(e.lvRPL, Qt::Key_Return);
    QVERIFY(e.frExEntry->isOpen());
    QCOMPARE(e.E_GLCode->text(), QStringLiteral("C002"));
    key(e.E_GLCode, Qt::Key_Return);
    key(e.E_RPLRate, Qt::Key_Return);
    QVERIFY(!e.frExEntry->isOpen());
    // A value left for the account by Shift+Tab is checked and committed
    // too, and the editor closes with it.
    e.lvRPL->selectRow(e.lvRPL->topLevelItem(1));
    key(e.lvRPL, Qt::Key_Return);
    e.E_RPLRate->setFocus();
    e.E_RPLRate->setText("6");
    key(e.E_RPLRate, Qt::Key_Backtab, Qt::ShiftModifier);
    // Polled, as the editor may close after the key press has returned.
    QTRY_VERIFY(!e.frExEntry->isOpen());
    // A newly entered percent keeps its typed form, so 6 does not become 6.00 as a loaded one
    // would.
    QCOMPARE(column(e.lvRPL, 3), QStringList({"12.50", "6"}));
    QVERIFY(e.lvRPL->isEnabled());
    // Del marks the second row; F3 Yes deletes it and keeps the first.
    e.lvRPL->selectRow(e.lvRPL->topLevelItem(1));
    // Puts Del in place of the id and leaves the row in the list; the table is not touched until
    // the save.
    key(e.lvRPL, Qt::Key_Delete);
    QCOMPARE(column(e.lvRPL, 0), QStringList({"1", "Del"}));
    f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Yes).expectMessage(kEntryUpdated, Icon::Information);
    key(e.lvRPL, Qt::Key_F3);
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // The seed wrote 12.5 for row 1 and the table now holds 12.50, the text the list showed: the
    // kept row is written back too.
    QCOMPARE(f.rows("SELECT CmsnID, CmsnPrcnt FROM CmsnMast WHERE ExCode = 'NSE-FO' AND CmsnCode = 'CM1'"),
             QList<QStringList>({{"1", "12.50"}}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::commissionFailedSaveWritesNothing() {
    Fixture f;
    // Taken before the trigger and the form, so any trace of the failed save shows as a
    // difference.
    const auto before = f.table("CmsnMast");
    // Lets the save begin and fail partway: the new row for C003 cannot be inserted, while deletes
    // and updates still work.
    f.failInsert("CmsnMast", "AcCode", "C003");
    // This group has one row, id 3, of type Slab, so the rate box takes the slab code S2 where a
    // Net group would want a percent.
    frmCmsnEntry e(f.ctx, f.services, "Edit", "MCX", "CM1");
    QVERIFY(shown(&e));
    e.lvRPL->setFocus();
    key(e.lvRPL, Qt::Key_F9);
    type(e.E_GLCode, "C003");
    type(e.E_RPLRate, "S2");
    QCOMPARE(e.lvRPL->topLevelItemCount(), 2);
    e.lvRPL->selectRow(e.lvRPL->topLevelItem(0));
    // Gives the save a delete besides the insert that fails. Whichever runs first, the old row
    // must still be there afterwards.
    key(e.lvRPL, Qt::Key_Delete);
    f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Yes).expectMessage("forced failure", Icon::Critical);
    key(e.lvRPL, Qt::Key_F3);
    // The entry stays open with its marks, so the user can correct the rows and save again.
    QVERIFY(e.isVisible());
    QCOMPARE(column(e.lvRPL, 0), QStringList({"Del", "Add"}));  // the rows as they were
    QCOMPARE(f.table("CmsnMast"), before);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::rplListAndEntry() {
    Fixture f;
    // Set before the screens are made. The entry starts on this exchange and not on the list's
    // filter: the new group lands on MCX although nothing in the entry picks it and the list
    // stands on NSE-FO.
    f.ctx.vExCode = "MCX";
    frmRPLMast list(f.ctx, f.services);
    QVERIFY(shown(&list));
    QCOMPARE(list.windowTitle(), QStringLiteral("RPL Master"));
    QVERIFY(list.actions.value("Print"));
    // Filled when opened, by exchange, code, type, account.
    QCOMPARE(column(list.lvwChgs, 1), QStringList({"R1", "R9", "R1", "R9"}));
    QCOMPARE(column(list.lvwChgs, 5), QStringList({"10.00", "1.00", "2.50", "1.00"}));

    list.cmbExchange->setCurrentText("NSE-FO");
    list.cmdFilter_Click();
    QCOMPARE(list.lvwChgs->topLevelItemCount(), 2);
    bool ran = false;
    list.setEntryRunner([&](QDialog& d) {
        ran = true;
        auto& e = static_cast<frmRPLEntry&>(d);
        QVERIFY(shown(&e));
        QCOMPARE(e.legend(), kGroupEntryLegend);
        QCOMPARE(e.mskCrossPosting->text(), QString());  // no broker key in Config.ini
        // A code not yet used on any exchange, so confirming the exchange brings no duplicate
        // message.
        type(e.mskCode, "R5");
        key(e.cmbExchange, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.cmbTrdType);
        // Return on an untouched field accepts what it proposes, so the group is saved with the
        // type MRAmt and the beneficiary setting found in the table below.
        key(e.cmbTrdType, Qt::Key_Return);
        key(e.cmbRevBrkg, Qt::Key_Return);
        key(e.mskStartDt, Qt::Key_Return);
        key(e.mskEndDt, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.mskCrossPosting);
        f.prompter.expectMessage(kInvalidAccount, Icon::Critical);
        // The cross posting account must be a customer as well, so the book is refused and the box
        // emptied.
        type(e.mskCrossPosting, "BK01");
        QCOMPARE(e.mskCrossPosting->text(), QString());
        // An empty Cross Posting goes straight to the rows list.
        key(e.mskCrossPosting, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.lvRPL);
        f.prompter.expectMessage(kNoRecordSelected, Icon::Critical);
        key(e.lvRPL, Qt::Key_Return);
        key(e.lvRPL, Qt::Key_F9);
        // The stored name is in small letters; the form shows it in capitals.
        type(e.E_GLCode, "C002");
        QCOMPARE(e.E_GLName->text(), QStringLiteral("O'BRIEN & SONS"));
        f.prompter.expectMessage(kRateNegative, Icon::Critical);
        type(e.E_RPLRate, "abc");  // no number: stays
        QVERIFY(e.frExEntry->isOpen());
        QCOMPARE(e.E_RPLRate->text(), QStringLiteral("0"));
        f.prompter.expectMessage(kRateNegative, Icon::Critical);
        type(e.E_RPLRate, "-5");  // negative: committed as 0
        QVERIFY(!e.frExEntry->isOpen());
        QCOMPARE(column(e.lvRPL, 3), QStringList({"0.00"}));
        f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Yes).expectMessage(kEntryUpdated, Icon::Information);
        key(e.lvRPL, Qt::Key_F3);
        QCOMPARE(e.result(), int(QDialog::Accepted));
    });
    list.Add();
    QVERIFY(ran);
    QCOMPARE(f.rows("SELECT ExCode, Type, GLCode, RPLRate, RevBrkg FROM RPLMast WHERE RPLCode = 'R5'"),
             QList<QStringList>({{"MCX", "MRAmt", "C002", "0", "Beneficiary"}}));
    // The list keeps the user's filter after the save.
    QCOMPARE(column(list.lvwChgs, 0), QStringList({"NSE-FO", "NSE-FO"}));

    // Delete: a code a party carries stays; R9 goes on every exchange.
    list.SetDataSource(SqlCondition{});
    list.lvwChgs->selectRow(list.lvwChgs->topLevelItem(0));
    f.prompter.expectYesNo(kRplDeleteQuestion, Answer::Yes).expectMessage(kRplInUse, Icon::Critical);
    key(list.lvwChgs, Qt::Key_D, Qt::AltModifier);
    list.lvwChgs->selectRow(list.lvwChgs->topLevelItem(2));
    QCOMPARE(list.lvwChgs->currentItem()->text(1), QStringLiteral("R9"));
    f.prompter.expectYesNo(kRplDeleteQuestion, Answer::Yes).expectMessage(kRplDeleted, Icon::Information);
    key(list.lvwChgs, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RPLMast WHERE RPLCode = 'R9'"), 0);
    // One deletion took both R9 rows, the selected one on MCX and the one on NSE-FO, which leaves
    // three.
    QCOMPARE(column(list.lvwChgs, 1), QStringList({"R1", "R5", "R1"}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::rplFailedSaveWritesNothing() {
    Fixture f;
    const auto before = f.table("RPLMast");
    // C001 is used for the new row alone, so the edited row gets through and the save fails at the
    // insert.
    f.failInsert("RPLMast", "GLCode", "C001");
    frmRPLEntry e(f.ctx, f.services, "Edit", "NSE-FO", "R1");
    QVERIFY(shown(&e));
    QCOMPARE(column(e.lvRPL, 3), QStringList({"2.50"}));
    e.lvRPL->setFocus();
    e.lvRPL->selectRow(e.lvRPL->topLevelItem(0));
    key(e.lvRPL, Qt::Key_Return);
    // Changes the existing row to C003 and rate 4, which the save must write as an update.
    type(e.E_GLCode, "C003");
    type(e.E_RPLRate, "4");
    // Adds a second row, so the save has an update that works and an insert that fails. The
    // trigger's ABORT undoes just the insert; an unchanged table therefore needs a rollback of the
    // whole save.
    key(e.lvRPL, Qt::Key_F9);
    type(e.E_GLCode, "C001");
    type(e.E_RPLRate, "3");
    f.prompter.expectYesNoCancel(kSaveQuestion, Answer::Yes).expectMessage("forced failure", Icon::Critical);
    key(e.lvRPL, Qt::Key_F3);
    QVERIFY(e.isVisible());
    QCOMPARE(f.table("RPLMast"), before);  // the update of row 1 rolled back too
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::scripMarginSearchAndRows() {
    Fixture f;
    frmScpMrgnEntry form(f.ctx, f.services);
    QStringList imports;
    // Notes which window asks for the import instead of opening the import screen.
    form.openImport = [&](QWidget* owner) { imports << owner->objectName(); };
    QVERIFY(shown(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Scripwise Margin Entry"));
    QVERIFY(!form.isModal());
    QCOMPARE(form.cmbS_Exchange->currentText(), QStringLiteral("NSE-FO"));
    // The settlements are filled when the exchange is confirmed, so the box is empty at first.
    QCOMPARE(form.cmbS_SettNo->count(), 0);
    QCOMPARE(form.lvwScpMrgn->topLevelItemCount(), 0);
    QVERIFY(!form.actions.value("Save")->isEnabled());

    // F12 in the search series and in the editor's series: the scrip list.
    QStringList picks;
    // Besides the caption it notes the first bound value of the condition, the exchange, to show
    // that the pick list is limited to it. The name goes through ctx.vListName as in the
    // commission entry.
    form.pickList = [&](const QString& caption, const SqlCondition& c, QLineEdit* box) {
        picks << caption + '|' + c.values.value(0).toString();
        box->setText("NIFTYMAY");
        f.ctx.vListName = "NIFTY 29MAY2008";
    };
    key(form.mskS_ScpCode, Qt::Key_F12);
    QCOMPARE(form.lblS_ScpName->text(), QStringLiteral("NIFTY 29MAY2008"));
    // Cleared so that the search below starts empty and not with the picked series.
    form.mskS_ScpCode->clear();
    form.lblS_ScpName->clear();
    // The search bar: exchange -> its settlements, latest first; series.
    form.cmbS_Exchange->setFocus();
    key(form.cmbS_Exchange, Qt::Key_Return);
    QCOMPARE(form.cmbS_SettNo->count(), 2);
    QCOMPARE(form.cmbS_SettNo->itemText(0), QStringLiteral("S002"));
    QCOMPARE(QApplication::focusWidget()->objectName(), form.cmbS_SettNo->objectName());
    form.cmbS_SettNo->setCurrentText("S002");
    f.prompter.expectMessage(kInvalidSeries, Icon::Critical);
    // GOLDJUN exists, but on MCX. The series is looked up within the chosen exchange, so it is
    // refused and the box cleared.
    type(form.mskS_ScpCode, "GOLDJUN");  // another exchange's series
    QCOMPARE(form.mskS_ScpCode->text(), QString());
    type(form.mskS_ScpCode, "NIFTYMAY");
    QCOMPARE(form.lblS_ScpName->text(), QStringLiteral("NIFTY 29MAY2008"));
    QCOMPARE(QApplication::focusWidget(), form.cmdDisplay);
    key(form.cmdDisplay, Qt::Key_Return);
    // By trade date as its text: 02/05 before 15/04.
    QCOMPARE(column(form.lvwScpMrgn, 2), QStringList({"02/05/2008", "15/04/2008"}));

    // F9: the editor below the last row with the search's values.
    key(form.lvwScpMrgn, Qt::Key_F9);
    QVERIFY(form.frScpMrgn->isOpen());
    QVERIFY(!form.lvwScpMrgn->isEnabled());
    // Save and Add change places: Save works while the editor is open, Add while it is closed.
    QVERIFY(form.actions.value("Save")->isEnabled());
    QVERIFY(!form.actions.value("Add")->isEnabled());
    QCOMPARE(form.legend(), kScpMrgnEditLegend);
    QCOMPARE(form.cmbE_Exchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(form.cmbE_SettNo->currentText(), QStringLiteral("S002"));
    // The date comes from the fixture's fixed clock, so the value does not depend on the day the
    // test runs.
    QCOMPARE(form.mskE_TrdDate->text(), QStringLiteral("07/05/2008"));
    QCOMPARE(QApplication::focusWidget()->objectName(), form.cmbE_Exchange->objectName());
    key(form.cmbE_Exchange, Qt::Key_Return);
    key(form.cmbE_SettNo, Qt::Key_Return);
    f.prompter.expectMessage(kInvalidTrdDate, Icon::Critical);
    // February has no 31st. A refused date goes back to the proposed one, whereas a refused series
    // is cleared.
    type(form.mskE_TrdDate, "31/02/2008");
    QCOMPARE(form.mskE_TrdDate->text(), QStringLiteral("07/05/2008"));
    // Together with S002 and NIFTYMAY this is margin row 1. The margins differ, 20 against 12.5,
    // yet it counts as a duplicate, so the margin is no part of the key.
    type(form.mskE_TrdDate, "15/04/2008");
    form.mskE_ScpCode->setFocus();
    key(form.mskE_ScpCode, Qt::Key_F12);
    QCOMPARE(picks, QStringList({"Scrip List|NSE-FO", "Scrip List|NSE-FO"}));
    key(form.mskE_ScpCode, Qt::Key_Return);
    QCOMPARE(form.lblE_ScpName->text(), QStringLiteral("NIFTY 29MAY2008"));
    f.prompter.expectMessage(kMarginRange, Icon::Critical);
    type(form.mskE_ScpMrgn, "100.5");
    QCOMPARE(form.mskE_ScpMrgn->text(), QStringLiteral("0"));
    // An accepted margin saves: a duplicate stays open.
    f.prompter.expectYesNoCancel(kMarginSaveQuestion, Answer::Yes).expectMessage(kMarginDuplicate, Icon::Critical);
    // Return on the margin, the last field, asks the save question by itself, with no F3.
    type(form.mskE_ScpMrgn, "20");
    QVERIFY(form.frScpMrgn->isOpen());
    // One day later the key is free. The other boxes kept their values after the refused save, so
    // changing the date is enough.
    type(form.mskE_TrdDate, "16/04/2008");
    // Just the question is queued: a saved margin brings no message, unlike a saved group.
    f.prompter.expectYesNoCancel(kMarginSaveQuestion, Answer::Yes);
    form.mskE_ScpMrgn->setFocus();
    key(form.mskE_ScpMrgn, Qt::Key_F3);
    QVERIFY(!form.frScpMrgn->isOpen());
    QVERIFY(form.lvwScpMrgn->isEnabled());
    QCOMPARE(form.legend(), kScpMrgnBrowseLegend);
    // The new row takes its place in the text order of the dates, after 15/04.
    QCOMPARE(column(form.lvwScpMrgn, 2), QStringList({"02/05/2008", "15/04/2008", "16/04/2008"}));
    QCOMPARE(column(form.lvwScpMrgn, 5), QStringList({"15", "12.5", "20"}));

    // F5 on a row: the editor over it; No closes without writing.
    form.lvwScpMrgn->selectRow(form.lvwScpMrgn->topLevelItem(0));
    key(form.lvwScpMrgn, Qt::Key_F5);
    QCOMPARE(form.mskE_ScpMrgn->text(), QStringLiteral("15"));
    form.mskE_ScpMrgn->setText("0");
    f.prompter.expectYesNoCancel(kMarginSaveQuestion, Answer::No);
    key(form.mskE_ScpMrgn, Qt::Key_F3);
    QVERIFY(!form.frScpMrgn->isOpen());
    QCOMPARE(f.count("SELECT ScpMrgn FROM ScpMrgn WHERE ScpMrgnId = 2"), 15);
    // Esc has no effect; F5 again, and Yes writes.
    key(form.lvwScpMrgn, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    key(form.lvwScpMrgn, Qt::Key_F5);
    f.prompter.expectYesNoCancel(kMarginSaveQuestion, Answer::Yes);
    // The limit itself is allowed: 100 passes where 100.5 was refused.
    type(form.mskE_ScpMrgn, "100");
    QCOMPARE(f.count("SELECT ScpMrgn FROM ScpMrgn WHERE ScpMrgnId = 2"), 100);

    // Delete: a row the margin register uses stays; another goes.
    form.cmbS_SettNo->setCurrentText("");
    form.mskS_ScpCode->clear();
    form.LoadScripMargins();
    QCOMPARE(column(form.lvwScpMrgn, 1), QStringList({"S001", "S002", "S002", "S002"}));
    // The S001 row for NIFTYAPR is the one the register row points to.
    form.lvwScpMrgn->selectRow(form.lvwScpMrgn->topLevelItem(0));
    f.prompter.expectYesNo(kMarginDeleteQuestion, Answer::Yes).expectMessage(kMarginInUse, Icon::Critical);
    key(form.lvwScpMrgn, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.lvwScpMrgn->topLevelItemCount(), 4);
    form.lvwScpMrgn->selectRow(form.lvwScpMrgn->topLevelItem(1));
    f.prompter.expectYesNo(kMarginDeleteQuestion, Answer::Yes).expectMessage(kMarginDeleted, Icon::Information);
    key(form.lvwScpMrgn, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.lvwScpMrgn->topLevelItemCount(), 3);
    // Four seeded, one added and one deleted make four again; the list shows three of them, since
    // the fourth is on MCX.
    QCOMPARE(f.count("SELECT COUNT(*) FROM ScpMrgn"), 4);

    form.actions.value("Import")->trigger();
    QCOMPARE(imports, QStringList({"frmScpMrgnEntry"}));
    key(form.lvwScpMrgn, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!form.isVisible());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::scripMarginFailedSaveWritesNothing() {
    Fixture f;
    const auto before = f.table("ScpMrgn");
    f.failInsert("ScpMrgn", "ScpCode", "NIFTYAPR");
    frmScpMrgnEntry form(f.ctx, f.services);
    QVERIFY(shown(&form));
    // The settlement box takes the text although its list has not been filled. Add then copies it
    // into the editor.
    form.cmbS_SettNo->setCurrentText("S001");
    form.Add();
    QCOMPARE(form.cmbE_SettNo->currentText(), QStringLiteral("S001"));
    // Set directly, so no field check runs before Save. The seed has this series on 02/04/2008, so
    // the next day is no duplicate and the save gets as far as the insert.
    form.mskE_TrdDate->setText("03/04/2008");
    form.mskE_ScpCode->setText("NIFTYAPR");
    form.lblE_ScpName->setText("NIFTY 24APR2008");
    form.mskE_ScpMrgn->setText("7");
    f.prompter.expectYesNoCancel(kMarginSaveQuestion, Answer::Yes).expectMessage("forced failure", Icon::Critical);
    form.Save();
    // The editor keeps its values after the failure, so nothing has to be typed again.
    QVERIFY(form.frScpMrgn->isOpen());
    QCOMPARE(form.mskE_ScpCode->text(), QStringLiteral("NIFTYAPR"));
    QCOMPARE(f.table("ScpMrgn"), before);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestRateForms::menuItemsOpenTheScreens() {
    Fixture f;
    MDIMain frame(f.ctx, f.services);
    // The items exist in the frame from the start but stay disabled until registerTariffScreens
    // connects their screens.
    for (MenuAction a : {MenuAction::CommissionSlab, MenuAction::RPLMaster, MenuAction::ScripMarginEntry})
        QVERIFY(!frame.action(a)->isEnabled());
    registerTariffScreens(frame, f.ctx, f.services);
    for (MenuAction a : {MenuAction::CommissionSlab, MenuAction::RPLMaster, MenuAction::ScripMarginEntry})
        QVERIFY(frame.action(a)->isEnabled());
    frame.show();
    frame.action(MenuAction::CommissionSlab)->trigger();
    // The screen is a child of the frame, so it can be found by its object name, and yet a window
    // of its own. The trigger returns while the screen is open; it does not wait for it to close.
    auto* cmsn = frame.findChild<frmCmsnMast*>("frmCmsnMast");
    QVERIFY(cmsn);
    QVERIFY(cmsn->isWindow());
    // The two group lists and the margin entry differ here: the commission list blocks the other
    // windows, the margin entry below does not.
    QCOMPARE(cmsn->windowModality(), Qt::ApplicationModal);
    // Its legend stands in the main status bar while it is active.
    QVERIFY(shown(cmsn));
    // Polled, because the legend follows the change of the active window, which is handled as an
    // event.
    QTRY_COMPARE(frame.keyLegend(), kCmsnListLegend);
    cmsn->close();

    frame.action(MenuAction::RPLMaster)->trigger();
    // Choosing the item a second time must use the open screen again and not make another.
    frame.action(MenuAction::RPLMaster)->trigger();
    const auto rpls = frame.findChildren<frmRPLMast*>("frmRPLMast");
    QCOMPARE(rpls.size(), 1);
    QVERIFY(rpls.first()->isWindow());
    QCOMPARE(rpls.first()->lvwChgs->topLevelItemCount(), 4);

    frame.action(MenuAction::ScripMarginEntry)->trigger();
    auto* margin = frame.findChild<frmScpMrgnEntry*>("frmScpMrgnEntry");
    QVERIFY(margin);
    QVERIFY(margin->isWindow());
    QVERIFY(margin->isVisible());
    QVERIFY(!margin->isModal());
    // Import: the margin file screen in its import mode, owned by the entry.
    margin->actions.value("Import")->trigger();
    auto* import = margin->findChild<trades::frmMarginImport*>();
    QVERIFY(import);
    QVERIFY(import->isWindow());
    QCOMPARE(import->formMode(), QStringLiteral("Import"));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Makes the main function with a QApplication, which widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestRateForms)
#include "tst_rateforms.moc"
