// The equity product entry on screen: Enter through every box with each
// check and its message, the save's checks (incomplete, the ISIN of a cash
// product, a duplicate), adding and editing with the list refreshed, the
// keys (F1, F3, Esc), the save started by leaving the ISIN box, database
// errors shown with the database's text, and the series code rule's hook
// adding a product inside a caller's open transaction.

#include "../ProductsFixture.h"
#include "SeriesCode.h"
#include "frmScriptEq.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// The question that a save asks before it runs its own checks. Tests queue it ahead of the message
// they expect, so this text has to match the form's wording exactly.
const QString kSure = QStringLiteral("Are you sure ?");

// Joins the fixture to one product entry form. The form is built on the fixture's ctx and
// services, and as a member of the derived struct it is destroyed before them, so it does not
// outlive what it refers to.
struct Entry : productsfixture::Fixture {
    std::unique_ptr<frmScriptEq> form;
    // Counts the calls of the form's refreshParentList callback. Tests expect 1 after a save
    // opened from frmScpMastEq and 0 when the parent is "Module" or the save is refused.
    int refreshed = 0;

    // Fills the products first, because the form is built against that data, then shows the form
    // and waits for its window to become active. Without an active window the hasFocus checks
    // can't hold, so callers wrap the result in QVERIFY. For Edit, rec names the row as exchange
    // and code joined by a bar, such as "NSE-FO|RELI"; for Add it stays empty.
    bool open(const QString& status, const QString& parent = QStringLiteral("frmScpMastEq"),
              const QString& rec = {}) {
        products();
        form = std::make_unique<frmScriptEq>(ctx, services, status, parent, rec);
        // Set before the form is shown and before any save can run, so that each refresh is
        // counted.
        form->refreshParentList = [this] { ++refreshed; };
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Types into a box (replacing its text) and presses Enter.
    void type(QLineEdit* box, const QString& text) {
        // The keys are handled before this method returns, so a prompt that the Enter will raise
        // has to be queued before type is called.
        box->setFocus();
        // Selecting everything lets the typed keys replace what a check left behind: after "abc"
        // the lot box holds "0", and "500" has to replace it, not join it.
        box->selectAll();
        // An empty text sends no keys at all, which would leave the selected text in place, so
        // Delete clears it instead.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString problems() const { return prompter.problems(); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. Each slot builds its own
// fixture, so rows, queued prompts and refresh counts do not carry over from one test to the next.
class TestScriptEqForm : public QObject {
    Q_OBJECT
private slots:
    void opensForAdd();
    void enterThroughEveryBoxAddsTheProduct();
    void cashProductNeedsTwelveCharacterIsin();
    void duplicateSymbolRefusedAtSave();
    void incompleteEntryRefused();
    void editFillsBoxesAndUpdates();
    void editOfMissingRowIsRefusedAsIncomplete();
    void keys();
    void leavingIsinStartsTheSave();
    void databaseErrorKeepsTheFormOpen();
    void hookAddsProductInsideOpenTransaction();
};

void TestScriptEqForm::opensForAdd() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    QCOMPARE(e.form->objectName(), QStringLiteral("frmScriptEq"));
    QCOMPARE(e.form->windowTitle(), QStringLiteral("Product Entry"));
    QCOMPARE(e.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("PRODUCT ENTRY (ADD)"));
    QCOMPARE(e.form->legend(), QStringLiteral("F1 - HELP | F3 - SAVE | ESC - RETURN"));
    QCOMPARE(e.form->actions.value("Exit")->toolTip(), QStringLiteral("Return (Esc)"));
    // The current exchange; NSE-FO opens the multiplier boxes, which start at 1.
    QCOMPARE(e.form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(e.form->mskMultiplier->text(), QStringLiteral("1"));
    QCOMPARE(e.form->mskQuotMultiplier->text(), QStringLiteral("1"));
    QVERIFY(e.form->mskMultiplier->isEnabled());
    QVERIFY(e.form->cmbExchange->isEnabled());
    QVERIFY(e.form->mskScpCode->isEnabled());
    // Polled, because focus may settle only after further events are processed once the window is
    // active.
    QTRY_VERIFY(e.form->cmbExchange->hasFocus());
}

// Walks the boxes in their Enter order on a derivative exchange. At each box the bad values come
// first, each with its message queued beforehand, and then a good value that moves the focus on.
// The prompter is asked for its verdict once, after the save.
void TestScriptEqForm::enterThroughEveryBoxAddsTheProduct() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    frmScriptEq& f = *e.form;
    f.cmbExchange->setFocus();
    QTest::keyClick(f.cmbExchange, Qt::Key_Return);
    QTRY_VERIFY(f.mskScpCode->hasFocus());

    // A code of blanks alone counts as no code: it gets the "invalid" message and not the one
    // about blank spaces, and the box is emptied.
    e.prompter.expectMessage(QStringLiteral("Invalid product code."), Icon::Critical);
    e.type(f.mskScpCode, QStringLiteral("   "));
    QVERIFY(f.mskScpCode->hasFocus());
    QCOMPARE(f.mskScpCode->text(), QString());
    // A space between letters has its own message, and here the text stays in the box to be
    // corrected.
    e.prompter.expectMessage(QStringLiteral("Code can not contain blank spaces."), Icon::Critical);
    e.type(f.mskScpCode, QStringLiteral("TA TA"));
    QCOMPARE(f.mskScpCode->text(), QStringLiteral("TA TA"));
    // The code typed in lower case is still found as a duplicate. Unlike the code with a space, it
    // is cleared from the box.
    e.prompter.expectMessage(QStringLiteral("Duplicate product code found !"), Icon::Exclamation);
    e.type(f.mskScpCode, QStringLiteral("nifty"));
    QCOMPARE(f.mskScpCode->text(), QString());
    e.type(f.mskScpCode, QStringLiteral("TATA"));
    QTRY_VERIFY(f.mskScpName->hasFocus());

    e.prompter.expectMessage(QStringLiteral("Invalid product name."), Icon::Critical);
    e.type(f.mskScpName, QString());
    e.type(f.mskScpName, QStringLiteral("Tata Steel"));
    QTRY_VERIFY(f.mskMktLot->hasFocus());

    // Text that is no number puts "0" in the box. That value is itself not acceptable, so the user
    // can't pass by pressing Enter again: the next step enters 0 and gets the other message.
    e.prompter.expectMessage(QStringLiteral("Market lot must be numeric."), Icon::Critical);
    e.type(f.mskMktLot, QStringLiteral("abc"));
    QCOMPARE(f.mskMktLot->text(), QStringLiteral("0"));
    e.prompter.expectMessage(QStringLiteral("Market Lot must be grater than zero."), Icon::Critical);
    e.type(f.mskMktLot, QStringLiteral("0"));
    e.type(f.mskMktLot, QStringLiteral("500"));
    QTRY_VERIFY(f.mskMultiplier->hasFocus());

    // A negative number gets the message for zero, and the box falls back to "0", not to its
    // starting value of 1. The test therefore has to type 1 again before Enter moves on.
    e.prompter.expectMessage(QStringLiteral("Multiplier must be grater than zero."), Icon::Critical);
    e.type(f.mskMultiplier, QStringLiteral("-2"));
    QCOMPARE(f.mskMultiplier->text(), QStringLiteral("0"));
    e.type(f.mskMultiplier, QStringLiteral("1"));
    QTRY_VERIFY(f.mskQuotMultiplier->hasFocus());
    e.prompter.expectMessage(QStringLiteral("Quot. Multiplier must be numeric."), Icon::Critical);
    e.type(f.mskQuotMultiplier, QStringLiteral("x"));
    e.type(f.mskQuotMultiplier, QStringLiteral("1"));
    QTRY_VERIFY(f.mskNseSymbol->hasFocus());

    // An empty symbol and a symbol with a space inside are refused by separate messages. Both
    // times the focus must stay, since the next text is typed into the same box.
    e.prompter.expectMessage(QStringLiteral("Nse symbol must be entered."), Icon::Critical);
    e.type(f.mskNseSymbol, QString());
    e.prompter.expectMessage(QStringLiteral("Symbol can not contain blank spaces."), Icon::Critical);
    e.type(f.mskNseSymbol, QStringLiteral("TATA STEEL"));
    e.type(f.mskNseSymbol, QStringLiteral("TATASTEEL"));
    QTRY_VERIFY(f.mskNseShort->hasFocus());
    e.prompter.expectMessage(QStringLiteral("Nse short must be entered."), Icon::Critical);
    e.type(f.mskNseShort, QString());
    e.type(f.mskNseShort, QStringLiteral("STK"));
    QTRY_VERIFY(f.mskISIN->hasFocus());

    // A derivative product needs no ISIN: Enter in the empty box saves.
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
    QTest::keyClick(f.mskISIN, Qt::Key_Return);
    // The prompter is checked before the results, so that a wrong or missing prompt is reported by
    // its own text and not by a later mismatch.
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QVERIFY(f.saved());
    // A completed save ends the dialog as Accepted, while Esc ends it as Rejected, which is how a
    // caller can tell the two apart.
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(!f.isVisible());
    QCOMPARE(e.refreshed, 1);
    // Reads the row back from the table. The lot and multipliers typed as text come back as the
    // numbers 500, 1 and 1, the exchange is the one the form opened with, and the ISIN is empty.
    QCOMPARE(e.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, "
                                   "NseShort, ISIN FROM ScriptEquity WHERE ScpCode = 'TATA'")),
             (QList<QVariantList>{{"NSE-FO", "TATA", "Tata Steel", 500.0, 1.0, 1.0, "TATASTEEL", "STK", ""}}));
}

// The ISIN is checked in two places. Enter refuses an empty box at once, without asking anything;
// a text of the wrong length passes that check and is refused only by the save, after its question
// has been answered with Yes.
void TestScriptEqForm::cashProductNeedsTwelveCharacterIsin() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add"), QStringLiteral("Module")));
    frmScriptEq& f = *e.form;
    // A cash exchange closes the multiplier boxes, which keep 1; Enter in
    // the market lot goes to the symbol.
    f.cmbExchange->setCurrentIndex(f.cmbExchange->findText(QStringLiteral("NSE-EQ")));
    f.cmbExchange->setFocus();
    QTest::keyClick(f.cmbExchange, Qt::Key_Return);
    QVERIFY(!f.mskMultiplier->isEnabled());
    QVERIFY(!f.mskQuotMultiplier->isEnabled());
    e.type(f.mskScpCode, QStringLiteral("TCS"));
    e.type(f.mskScpName, QStringLiteral("Tata Consultancy"));
    e.type(f.mskMktLot, QStringLiteral("1"));
    QTRY_VERIFY(f.mskNseSymbol->hasFocus());
    e.type(f.mskNseSymbol, QStringLiteral("TCS"));
    e.type(f.mskNseShort, QStringLiteral("EQ"));
    // Only one prompt is queued here: the empty ISIN is stopped at the box, so the save's question
    // must not appear.
    e.prompter.expectMessage(QStringLiteral("ISIN must be entered."), Icon::Critical);
    e.type(f.mskISIN, QString());
    QVERIFY(f.mskISIN->hasFocus());
    // "INE467B0102" has 11 characters, one short of 12. The box lets it through, so the question
    // comes first and the length message second.
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("ISIN can not be empty and ISIN must be 12 char."), Icon::Critical);
    e.type(f.mskISIN, QStringLiteral("INE467B0102"));
    QVERIFY(f.mskISIN->hasFocus());
    QVERIFY(f.isVisible());
    // With all 12 characters the save is ready to go, but No leaves the form open and the ISIN in
    // its box. The next Enter needs no typing and asks the question again.
    e.prompter.expectYesNo(kSure, Answer::No);
    e.type(f.mskISIN, QStringLiteral("INE467B01029"));
    QVERIFY(f.isVisible());
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
    QTest::keyClick(f.mskISIN, Qt::Key_Return);
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    // Only the product list is refreshed after a save.
    QCOMPARE(e.refreshed, 0);
    QCOMPARE(e.rows(QStringLiteral("SELECT Multiplier, QuotMultiplier, ISIN FROM ScriptEquity WHERE ScpCode = 'TCS'")),
             (QList<QVariantList>{{1.0, 1.0, "INE467B01029"}}));
}

// The boxes are filled with setText and no Enter, so the checks made at each box do not run and
// the save has to find the duplicate itself. The code REL2 is new; the symbol RELIANCE is the one
// that RELI already holds on NSE-FO.
void TestScriptEqForm::duplicateSymbolRefusedAtSave() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    frmScriptEq& f = *e.form;
    f.mskScpCode->setText(QStringLiteral("REL2"));
    f.mskScpName->setText(QStringLiteral("Reliance again"));
    f.mskMktLot->setText(QStringLiteral("1"));
    f.mskNseSymbol->setText(QStringLiteral("RELIANCE"));
    f.mskNseShort->setText(QStringLiteral("STK"));
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Duplicate product found."), Icon::Critical);
    QTest::keyClick(f.mskNseShort, Qt::Key_F3);
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QVERIFY(f.isVisible());
    QVERIFY(!f.saved());
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'REL2'")), 0);
    // The refusal must leave no transaction open, or later work on this connection would land
    // inside it.
    QCOMPARE(e.ctx.vDb->transactionDepth(), 0);
}

// Three saves on one form, each refused for a different box. Between them the faulty box is
// corrected and another one spoiled, which also shows that a refusal leaves the form usable and
// that each save looks at the boxes afresh.
void TestScriptEqForm::incompleteEntryRefused() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    frmScriptEq& f = *e.form;
    f.mskScpCode->setText(QStringLiteral("NEW"));
    f.mskScpName->setText(QStringLiteral("New"));
    f.mskNseSymbol->setText(QStringLiteral("NEW"));
    f.mskNseShort->setText(QStringLiteral("S"));
    // The cursor goes to the box that is missing (the lot), not to a filled one.
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Incomplete information."), Icon::Critical);
    f.actions.value("Save")->trigger();
    QVERIFY(f.mskMktLot->hasFocus());
    f.mskMktLot->setText(QStringLiteral("1"));
    // The lot is now filled and the short name empty, so the same message has to put the cursor in
    // a different box.
    f.mskNseShort->clear();
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Incomplete information."), Icon::Critical);
    f.actions.value("Save")->trigger();
    QVERIFY(f.mskNseShort->hasFocus());
    f.mskNseShort->setText(QStringLiteral("S"));
    // A lot of zero left without its check is refused with the box's message.
    f.mskMktLot->setText(QStringLiteral("0"));
    // Zero is a filled box, so it does not count as incomplete: the save gives the lot's own
    // message and moves the cursor there from the short name.
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Market Lot must be grater than zero."), Icon::Critical);
    f.actions.value("Save")->trigger();
    QVERIFY(f.mskMktLot->hasFocus());
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'NEW'")), 0);
}

// Opens a stored derivative product, renames it and saves. The exchange and code that pick the row
// are shown in closed boxes, so an edit can't turn it into another product; the remaining boxes
// can be changed.
void TestScriptEqForm::editFillsBoxesAndUpdates() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Edit"), QStringLiteral("frmScpMastEq"), QStringLiteral("NSE-FO|RELI")));
    frmScriptEq& f = *e.form;
    QCOMPARE(f.findChild<QLabel*>("lblHead")->text(), QStringLiteral("PRODUCT ENTRY (EDIT)"));
    QCOMPARE(f.cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(f.mskScpCode->text(), QStringLiteral("RELI"));
    QCOMPARE(f.mskScpName->text(), QStringLiteral("Reliance"));
    QCOMPARE(f.mskMktLot->text(), QStringLiteral("150"));
    QCOMPARE(f.mskNseSymbol->text(), QStringLiteral("RELIANCE"));
    QVERIFY(!f.cmbExchange->isEnabled());
    QVERIFY(!f.mskScpCode->isEnabled());
    QVERIFY(f.mskMultiplier->isEnabled());
    f.mskScpName->setText(QStringLiteral("Reliance Industries"));
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Product updated sucessfully."), Icon::Information);
    f.Save();
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QCOMPARE(e.refreshed, 1);
    // Exactly two Script rows must carry the product code after the save. Another number would
    // mean that changing the name had lost or added rows tied to the product.
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM Script WHERE ProductCode = 'RELI'")), 2);
    QCOMPARE(e.ctx.vDb->scalar(QStringLiteral("SELECT ScpName FROM ScriptEquity WHERE ScpCode = 'RELI'")).toString(),
             QStringLiteral("Reliance Industries"));

    // A cash product keeps its stored multipliers in closed boxes.
    Entry cash;
    QVERIFY(cash.open(QStringLiteral("Edit"), QStringLiteral("Module"), QStringLiteral("NSE-EQ|FREE")));
    QVERIFY(!cash.form->mskMultiplier->isEnabled());
    // A fractional lot keeps its decimals, as 2.5 does here, while the whole lot of 150 above is
    // shown without any.
    QCOMPARE(cash.form->mskMktLot->text(), QStringLiteral("2.5"));
    QCOMPARE(cash.form->mskISIN->text(), QStringLiteral("INE000000009"));
}

// A key that matches no row does not stop the form from opening: the code stays empty and no
// exchange is selected. The save then meets these empty boxes and refuses them as it would any
// unfinished entry, so nothing is written and the list is not refreshed.
void TestScriptEqForm::editOfMissingRowIsRefusedAsIncomplete() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Edit"), QStringLiteral("frmScpMastEq"), QStringLiteral("NSE-EQ|NONE")));
    QCOMPARE(e.form->mskScpCode->text(), QString());
    QCOMPARE(e.form->cmbExchange->currentText(), QString());
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Incomplete information."), Icon::Critical);
    e.form->Save();
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QCOMPARE(e.refreshed, 0);
}

void TestScriptEqForm::keys() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    frmScriptEq& f = *e.form;
    f.mskScpName->setFocus();
    // F1 shows the (empty) help text; F3 saves; Esc leaves without saving
    // or asking.
    e.prompter.expectMessage(QString(), Icon::Information);
    QTest::keyClick(f.mskScpName, Qt::Key_F1);
    // Most boxes are empty here, yet no "Incomplete information." is queued: the question comes
    // before the checks, and No ends the save there.
    e.prompter.expectYesNo(kSure, Answer::No);
    QTest::keyClick(f.mskScpName, Qt::Key_F3);
    QVERIFY(f.isVisible());
    // Gives the form something to lose, so that Esc is seen to drop an entry already begun. No
    // prompt is queued for it.
    f.mskScpCode->setText(QStringLiteral("ESC"));
    QTest::keyClick(f.mskScpName, Qt::Key_Escape);
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'ESC'")), 0);
}

// Tab out of the ISIN box has to start the same save as Enter does, with the same question and
// message. The second half covers the opposite case, a box whose check fails when it is left.
void TestScriptEqForm::leavingIsinStartsTheSave() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    frmScriptEq& f = *e.form;
    f.mskScpCode->setText(QStringLiteral("TAB"));
    f.mskScpName->setText(QStringLiteral("Tab Ltd"));
    f.mskMktLot->setText(QStringLiteral("1"));
    f.mskNseSymbol->setText(QStringLiteral("TAB"));
    f.mskNseShort->setText(QStringLiteral("S"));
    f.mskISIN->setFocus();
    // The ISIN box must really hold the focus before Tab is sent, since it is losing the focus
    // that starts the save.
    QTRY_VERIFY(f.mskISIN->hasFocus());
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
    QTest::keyClick(f.mskISIN, Qt::Key_Tab);
    // Polled, because the save may run only when further events are processed, after keyClick has
    // returned.
    QTRY_VERIFY(f.saved());
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));

    // Leaving a box that fails its check (a click elsewhere) keeps the focus there.
    Entry again;
    QVERIFY(again.open(QStringLiteral("Add")));
    again.form->mskMktLot->setFocus();
    QTRY_VERIFY(again.form->mskMktLot->hasFocus());
    again.prompter.expectMessage(QStringLiteral("Market lot must be numeric."), Icon::Critical);
    // The click asks for the focus in another box while the lot is still invalid. The message
    // comes up and the focus goes back, possibly a little later, so both checks that follow are
    // polled.
    QTest::mouseClick(again.form->mskNseShort, Qt::LeftButton);
    QTRY_VERIFY(again.form->mskMktLot->hasFocus());
    QTRY_VERIFY2(again.prompter.ok(), qPrintable(again.problems()));
}

// Shows that a failed insert reaches the user as the database's own text and leaves the entry as
// typed, so that the save can be tried again.
void TestScriptEqForm::databaseErrorKeepsTheFormOpen() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    // Writing is blocked only after open, which still has to fill in the products.
    e.readOnly();
    frmScriptEq& f = *e.form;
    f.mskScpCode->setText(QStringLiteral("RO"));
    f.mskScpName->setText(QStringLiteral("Read only"));
    f.mskMktLot->setText(QStringLiteral("1"));
    f.mskNseSymbol->setText(QStringLiteral("RO"));
    f.mskNseShort->setText(QStringLiteral("S"));
    // The database's own text of the failing insert.
    QString text;
    // Runs the same insert directly, with the values the form will send, to learn the text it
    // fails with. This keeps the database's wording out of the test. The multipliers are "1"
    // because the form starts them so.
    try {
        addProduct(*e.ctx.vDb, {"NSE-FO", "RO", "Read only", "1", "1", "1", "RO", "S", ""});
    } catch (const DbError& err) {
        text = err.text();
    }
    // If the insert had gone through, the text would be empty and the comparison below would prove
    // nothing.
    QVERIFY(!text.isEmpty());
    e.prompter.expectYesNo(kSure, Answer::Yes);
    e.prompter.expectMessage(text, Icon::Critical);
    f.Save();
    QVERIFY2(e.prompter.ok(), qPrintable(e.problems()));
    QVERIFY(f.isVisible());
    QVERIFY(!f.saved());
    QCOMPARE(f.mskScpName->text(), QStringLiteral("Read only"));
}

// Drives the path in which MakeSeriesCode finds no product for a symbol, asks the user, and has
// the hook open the entry. The call blocks while that dialog is open, so the boxes are filled from
// a timer that fires in the dialog's event loop. The first run is committed and the second rolled
// back, to show that the product belongs to the caller's transaction.
void TestScriptEqForm::hookAddsProductInsideOpenTransaction() {
    productsfixture::Fixture f;
    f.products();
    Database& db = *f.ctx.vDb;
    const AddProductHook hook = productEntryHook(f.ctx, f.services, nullptr);
    const QString question = QStringLiteral("'SBIN' Nse Symbol Not Found In Equity Scrip Master.\n\nPress 'Yes' To "
                                            "Add New Equity Scrip.\nPress 'No' To Exit Importing Bhavcopy.\nPress "
                                            "'Cancel' To Skip Scrip Rate Import.");
    int opened = 0;
    // Fills the entry the hook opens and saves it (the second time only:
    // the first time it is left with Esc, and the question comes again).
    std::function<void()> drive = [&] {
        // The timer may fire before the dialog is up. In that case there is no active modal entry
        // yet, and the step tries again after 10 ms.
        auto* form = qobject_cast<frmScriptEq*>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(10, drive);
            return;
        }
        ++opened;
        QCOMPARE(form->vStatus, QStringLiteral("Add"));
        QCOMPARE(form->vParentForm, QStringLiteral("Module"));
        QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
        QVERIFY(!form->cmbExchange->isEnabled());
        // The missing symbol is already filled in and the exchange is fixed, so the new product
        // answers the very lookup that failed. The cursor starts in the code box, the first one
        // left to fill.
        QCOMPARE(form->mskNseSymbol->text(), QStringLiteral("SBIN"));
        // focusWidget names the form's chosen box even when the window itself is not active, which
        // hasFocus would require.
        QCOMPARE(form->focusWidget(), form->mskScpCode);
        if (opened == 1) {
            form->Exit();
            // Has to be scheduled before this step ends: MakeSeriesCode does not return in
            // between, it asks again and opens a second entry, which only this timer can fill.
            QTimer::singleShot(10, drive);
            return;
        }
        form->mskScpCode->setText(QStringLiteral("SBI"));
        form->mskScpName->setText(QStringLiteral("State Bank"));
        form->mskMktLot->setText(QStringLiteral("250"));
        form->mskNseShort->setText(QStringLiteral("STK"));
        form->Save();
    };
    {
        Transaction run(db);
        // A row written earlier in the same run. It must survive the product entry and be
        // committed along with it.
        db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES ('NSE-FO', "
                               "'NIFTYF090430', 3000, '02/04/2009')"));
        // Two questions but one save: the first Yes leads to the entry left with Esc, the second
        // to the entry that is saved.
        f.prompter.expectYesNoCancel(question, Answer::Yes);
        f.prompter.expectYesNoCancel(question, Answer::Yes);
        f.prompter.expectYesNo(kSure, Answer::Yes);
        f.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
        // Armed before the call, since MakeSeriesCode returns only after the entry has been
        // closed.
        QTimer::singleShot(0, drive);
        const QString code = MakeSeriesCode(db, f.prompter, hook, QStringLiteral("NSE-FO"), QStringLiteral("SBIN"),
                                            QStringLiteral("FUTSTK"), QDate(2009, 4, 30), QStringLiteral("0"),
                                            QString());
        // The product code typed in the entry, SBI, starts the series code: SBI, F, then 30 April
        // 2009 as 090430. The name part after the bar uses the symbol, SBIN. The differing texts
        // show that the new row was read back.
        QCOMPARE(code, QStringLiteral("SBIF090430|SBIN APR FUT"));
        QCOMPARE(opened, 2);
        // The entry's save must neither commit nor roll back the caller's transaction, so the
        // depth is still 1 and the run can decide.
        QCOMPARE(db.transactionDepth(), 1);
        run.commit();
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpCode, MktLot, NseSymbol FROM ScriptEquity WHERE ExCode = 'NSE-FO' AND "
                                   "NseSymbol = 'SBIN'")),
             (QList<QVariantList>{{"SBI", 250.0, "SBIN"}}));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")), 1);

    // Rolled back with the run when the run fails.
    {
        // This run is never committed, so it is undone when the block ends. The product can still
        // be used inside it: MakeSeriesCode returns the full code and name for TISCO before the
        // rollback.
        Transaction run(db);
        f.prompter.expectYesNoCancel(QString(question).replace(QStringLiteral("SBIN"), QStringLiteral("TISCO")),
                                     Answer::Yes);
        f.prompter.expectYesNo(kSure, Answer::Yes);
        f.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<frmScriptEq*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->mskScpCode->setText(QStringLiteral("TISCO"));
            form->mskScpName->setText(QStringLiteral("Tisco"));
            form->mskMktLot->setText(QStringLiteral("1"));
            form->mskNseShort->setText(QStringLiteral("STK"));
            form->Save();
        });
        QCOMPARE(MakeSeriesCode(db, f.prompter, hook, QStringLiteral("NSE-FO"), QStringLiteral("TISCO"),
                                QStringLiteral("FUTSTK"), QDate(2009, 4, 30), QStringLiteral("0"), QString()),
                 QStringLiteral("TISCOF090430|TISCO APR FUT"));
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The entry reported success, yet the row is gone, because it was only as lasting as the run
    // around it.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'TISCO'")), 0);
}

// Supplies main with a QApplication, which the widgets need. The class is declared in a source
// file with Q_OBJECT, so its generated meta-object code is included after it.
QTEST_MAIN(TestScriptEqForm)
#include "tst_scripteq_form.moc"
