// The equity product list on screen: empty until filtered, activation, Enter
// through the filter boxes, the keys (F9, F5, Alt+D, Alt+P, Alt+R), the entry
// opened for add and edit with the list refreshed after a save, deleting
// (refused while trades use a cash product), errors shown with the
// database's text, and Print through the print options dialog.

#include "../ProductsFixture.h"
#include "MasterListView.h"
#include "ScpMastEq.h"
#include "frmPrintOptions.h"
#include "frmScpMastEq.h"
#include "frmScriptEq.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Checks the product list form by replacing what it would open: the entry, the print options
// dialog and the report each get a runner in Screen that notes what it was handed. A test opens
// the Screen, loads rows through filter(), presses a key or calls a method, and then compares the
// notes, the list's keys and the prompter's expectations. An EntryCall keeps the entry's mode,
// parent form and record as strings, so they can be compared after the runner has returned.
struct EntryCall {
    QString status;
    QString parent;
    QString rec;
};

// The defaults are the opposite of what printThroughTheDialog() expects, so a value that was not
// read from the dialog would fail the test.
struct DialogSeen {
    QString caption;
    QString exchange;
    bool exchangeOn = false;
    bool settOn = true;
    bool datesOn = true;
    bool partyOn = true;
    bool seriesOn = true;
};

// onEntry and cancelDialog are read when a runner fires, not when it is installed, so a test can
// change them between two key presses.
struct Screen : productsfixture::Fixture {
    std::unique_ptr<frmScpMastEq> form;
    QList<EntryCall> entries;
    // Left empty, the entry is noted and returns at once, as if it had been left without saving.
    std::function<void(frmScriptEq&)> onEntry;
    QList<DialogSeen> dialogs;
    bool cancelDialog = false;
    QStringList reports;

    // The products must be loaded before a test filters, and the runners are set before the form
    // is shown, so no action can reach the real entry, dialog or report.
    bool open() {
        products();
        form = std::make_unique<frmScpMastEq>(ctx, services);
        // The call is noted before onEntry runs, so the record holds the values the form passed
        // in, whatever the test then changes in the entry.
        form->setEntryRunner([this](frmScriptEq& e) {
            entries << EntryCall{e.vStatus, e.vParentForm, e.vRecFilter};
            if (onEntry) onEntry(e);
        });
        form->setPrintDialogRunner([this](frmPrintOptions& d) {
            // The two date boxes are joined with "or": one enabled box is enough for true, so a
            // false value proves that both are off.
            dialogs << DialogSeen{d.windowTitle(), d.cmbExchange->currentText(), d.cmbExchange->isEnabled(),
                                  d.cmbSettCode->isEnabled(), d.mskDtFrom->isEnabled() || d.mskDtTo->isEnabled(),
                                  d.mskPtyFilt->isEnabled(), d.mskISINFilt->isEnabled()};
            // The dialog's own button handlers are called, so its OK and Cancel paths run as they
            // would for a user.
            if (cancelDialog) d.cmdCancel_Click();
            else d.cmdOk_Click();
        });
        form->setReportRunner([this](const QString& key) { reports << key; });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    MasterListView* list() const { return form->lvwEqScpMast; }
    QStringList keys() const {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << MasterListView::keyOf(list()->topLevelItem(i));
        return out;
    }
    // The key must be in the list as it is now filtered, since the row found goes straight to
    // selectRow().
    void select(const QString& key) { list()->selectRow(list()->rowByKey(key)); }
    // A text that no item carries makes findText() return -1, and setCurrentIndex(-1) leaves the
    // box without a choice. That is how an empty field name means "no field", but a misspelt
    // exchange or field would clear its box just as quietly.
    void filter(const QString& exchange, const QString& field, const QString& text) {
        form->cmbExchange->setCurrentIndex(form->cmbExchange->findText(exchange));
        form->cmbFields->setCurrentIndex(form->cmbFields->findText(field));
        form->mskFilter->setText(text);
        form->cmdFilter->click();
    }
};

// The order is part of the comparison. It is not the order of the codes: within NSE-EQ, FREE
// stands after OBR.
const QStringList kAll = {"MCX|GOLD", "NSE-EQ|ACC", "NSE-EQ|INFY", "NSE-EQ|OBR", "NSE-EQ|FREE", "NSE-FO|NIFTY",
                          "NSE-FO|RELI"};

} // namespace

class TestScpMastEqForm : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyAndActivates();
    void enterThroughFilterBoxesFilters();
    void filtersAndClearFilter();
    void addAndEditOpenTheEntry();
    void deleteKeys();
    void deleteErrorIsReported();
    void printThroughTheDialog();
    void returnCloses();
};

void TestScpMastEqForm::opensEmptyAndActivates() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmScpMastEq"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Product Master"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("PRODUCT MASTER"));
    QCOMPARE(s.list()->topLevelItemCount(), 0);
    QCOMPARE(s.list()->columnCount(), 9);
    QStringList exchanges;
    for (int i = 0; i < s.form->cmbExchange->count(); ++i)
        exchanges << s.form->cmbExchange->itemText(i);
    QCOMPARE(exchanges, (QStringList{"NSE-FO", "MCX", "NSE-EQ", "ALL"}));
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("ALL"));
    QCOMPARE(s.form->cmbFields->count(), 4);
    QCOMPARE(s.form->cmbFields->currentIndex(), -1);
    // The focus is set on activation and may arrive an event later, so it is polled.
    QTRY_VERIFY(s.form->cmbExchange->hasFocus());
    // Activation again resets the boxes without reloading.
    s.filter(QStringLiteral("MCX"), QStringLiteral("Code"), QStringLiteral("g"));
    // A lower-case "g" finds GOLD, so the code filter ignores case too.
    QCOMPARE(s.keys(), QStringList{"MCX|GOLD"});
    s.form->Form_Activate();
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("ALL"));
    QCOMPARE(s.keys(), QStringList{"MCX|GOLD"});
    QCOMPARE(s.form->actions.value("Exit")->text(), QStringLiteral("Rtrn"));
    QCOMPARE(s.form->actions.value("Print")->toolTip(), QStringLiteral("Print (Alt+P)"));
}

void TestScpMastEqForm::enterThroughFilterBoxesFilters() {
    Screen s;
    QVERIFY(s.open());
    QTRY_VERIFY(s.form->cmbExchange->hasFocus());
    QTest::keyClick(s.form->cmbExchange, Qt::Key_Return);
    QTRY_VERIFY(s.form->cmbFields->hasFocus());
    // Only ISIN is chosen by index; the text and the moves between boxes go through real key
    // presses.
    s.form->cmbFields->setCurrentIndex(s.form->cmbFields->findText(QStringLiteral("ISIN")));
    QTest::keyClick(s.form->cmbFields, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskFilter->hasFocus());
    QTest::keyClicks(s.form->mskFilter, QStringLiteral("INE"));
    QTest::keyClick(s.form->mskFilter, Qt::Key_Return);
    QTRY_VERIFY(s.form->cmdFilter->hasFocus());
    // Enter in the text box only moves on to the button. The list must still be empty here, or the
    // filter would have run one step too early.
    QCOMPARE(s.list()->topLevelItemCount(), 0);
    QTest::keyClick(s.form->cmdFilter, Qt::Key_Return);
    // "INE" is found in the ISIN of three cash products; OBR is in the same exchange but is not
    // among them.
    QCOMPARE(s.keys(), (QStringList{"NSE-EQ|ACC", "NSE-EQ|INFY", "NSE-EQ|FREE"}));
    // After filtering the focus lands in the list, ready for F5 or Alt+D on a row.
    QTRY_VERIFY(s.list()->hasFocus());
}

void TestScpMastEqForm::filtersAndClearFilter() {
    Screen s;
    QVERIFY(s.open());
    // An empty field and an empty text set no condition, so every product is listed.
    s.filter(QStringLiteral("ALL"), QString(), QString());
    QCOMPARE(s.keys(), kAll);
    // The product's name in blue; the numbers formatted.
    QTreeWidgetItem* gold = s.list()->rowByKey(QStringLiteral("MCX|GOLD"));
    QCOMPARE(gold->foreground(2).color(), QColor(Qt::blue));
    // A stored 100 is shown with four decimals.
    QCOMPARE(gold->text(4), QStringLiteral("100.0000"));
    // The quote and the percent sign belong to the name here and must be matched literally.
    s.filter(QStringLiteral("NSE-EQ"), QStringLiteral("Name"), QStringLiteral("O'Brien 100%"));
    QCOMPARE(s.keys(), QStringList{"NSE-EQ|OBR"});
    // If the quotes in this text closed the SQL string, the OR would hold for every row and the
    // whole list would appear. An empty result shows that the text is treated as a value.
    s.filter(QStringLiteral("ALL"), QStringLiteral("Name"), QStringLiteral("*' OR ''='"));
    QCOMPARE(s.keys(), QStringList{});
    // In the filter text "?" stands for one character, so "?CC" finds ACC.
    s.filter(QStringLiteral("ALL"), QStringLiteral("Code"), QStringLiteral("?CC"));
    QCOMPARE(s.keys(), QStringList{"NSE-EQ|ACC"});
    // "Clear Filter": every product again.
    s.form->SetDataSource(QString());
    QCOMPARE(s.keys(), kAll);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestScpMastEqForm::addAndEditOpenTheEntry() {
    Screen s;
    QVERIFY(s.open());
    s.filter(QStringLiteral("NSE-FO"), QString(), QString());
    // F9: the entry in add mode; its save refreshes the list through the filter.
    s.onEntry = [&](frmScriptEq& e) {
        e.mskScpCode->setText(QStringLiteral("SBI"));
        e.mskScpName->setText(QStringLiteral("State Bank"));
        e.mskMktLot->setText(QStringLiteral("1"));
        e.mskNseSymbol->setText(QStringLiteral("SBIN"));
        e.mskNseShort->setText(QStringLiteral("STK"));
        e.Save();
    };
    // Both prompts must be queued before F9, because the entry's Save() runs inside that key
    // press.
    s.prompter.expectYesNo(QStringLiteral("Are you sure ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Product added sucessfully."), Icon::Information);
    QTest::keyClick(s.list(), Qt::Key_F9);
    QCOMPARE(s.entries.size(), 1);
    QCOMPARE(s.entries.at(0).status, QStringLiteral("Add"));
    QCOMPARE(s.entries.at(0).parent, QStringLiteral("frmScpMastEq"));
    // SBI was saved under NSE-FO and passes the filter still in force; the MCX and NSE-EQ products
    // stay out after the refresh.
    QCOMPARE(s.keys(), (QStringList{"NSE-FO|NIFTY", "NSE-FO|RELI", "NSE-FO|SBI"}));

    // F5 on the selected row: the entry in edit mode for its exchange and code.
    s.onEntry = {};
    // The last onEntry is cleared first, so this F5 is noted without a second save.
    s.select(QStringLiteral("NSE-FO|RELI"));
    QTest::keyClick(s.list(), Qt::Key_F5);
    QCOMPARE(s.entries.size(), 2);
    QCOMPARE(s.entries.at(1).status, QStringLiteral("Edit"));
    QCOMPARE(s.entries.at(1).rec, QStringLiteral("NSE-FO|RELI"));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));

    // Edit with no row selected does nothing.
    s.filter(QStringLiteral("MCX"), QStringLiteral("Code"), QStringLiteral("zzz"));
    QCOMPARE(s.list()->topLevelItemCount(), 0);
    s.form->Edit();
    // The count stays at two: one add and one edit, nothing from the call without a row.
    QCOMPARE(s.entries.size(), 2);
}

void TestScpMastEqForm::deleteKeys() {
    Screen s;
    QVERIFY(s.open());
    // This trade is the reference that makes ACC undeletable; FREE has none and can go later in
    // the test.
    s.ctx.vDb->exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, ScpCode) VALUES ('NSE-EQ', 'E1', "
                                   "'02/04/2008', 'ACC')"));
    s.filter(QStringLiteral("ALL"), QString(), QString());
    // A cash product that trades use is kept.
    s.select(QStringLiteral("NSE-EQ|ACC"));
    s.prompter.expectYesNo(QStringLiteral("Delete Scrip (NSE-EQ - ACC) ?"), Answer::Yes);
    // The user has already said Yes when the refusal comes, so the check for trades runs after the
    // question. The text is compared whole, including the carriage return.
    s.prompter.expectMessage(QStringLiteral("Refrence Record Exist.\rProduct can not be deleted, first remove all "
                                            "entry for this product."),
                             Icon::Critical);
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.keys(), kAll);
    // No keeps it too.
    s.select(QStringLiteral("NSE-EQ|FREE"));
    s.prompter.expectYesNo(QStringLiteral("Delete Scrip (NSE-EQ - FREE) ?"), Answer::No);
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.keys(), kAll);
    // Alt+Shift+D is no delete key.
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    // This is queued after the Alt+Shift+D press, so a question raised by that press would find no
    // expectation and show up in ok(). The row is still selected from the earlier No.
    s.prompter.expectYesNo(QStringLiteral("Delete Scrip (NSE-EQ - FREE) ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Product Deleted Sucessfully."), Icon::Information);
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QVERIFY(!s.keys().contains(QStringLiteral("NSE-EQ|FREE")));
    // Checks that the row left the table and not just the screen.
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'FREE'")), 0);
    // An empty list: nothing is asked.
    s.filter(QStringLiteral("MCX"), QStringLiteral("Code"), QStringLiteral("zzz"));
    QCOMPARE(s.list()->topLevelItemCount(), 0);
    // No question is queued, so one asked with no row selected would be reported below.
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestScpMastEqForm::deleteErrorIsReported() {
    Screen s;
    QVERIFY(s.open());
    s.filter(QStringLiteral("ALL"), QString(), QString());
    // The list is loaded first; from here on writes fail while the rows on screen remain.
    s.readOnly();
    // The database's own text of the failing delete.
    QString text;
    // The same delete is run directly to catch the driver's wording, so the expected message need
    // not be hard-coded. It fails, so FREE is still there for the form's own attempt.
    try {
        deleteProduct(*s.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("FREE"));
    } catch (const DbError& e) {
        text = e.text();
    }
    // An empty text would mean the delete did not fail, and the message check below would prove
    // nothing.
    QVERIFY(!text.isEmpty());
    s.select(QStringLiteral("NSE-EQ|FREE"));
    s.prompter.expectYesNo(QStringLiteral("Delete Scrip (NSE-EQ - FREE) ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Unable To Delete Product\nError : ") + text, Icon::Critical);
    s.form->Delete();
    // After a failed delete the list must still show every product.
    QCOMPARE(s.keys(), kAll);
    // A failing load shows the database's text.
    s.ctx.vDb->exec(QStringLiteral("SELECT 1"));
    // Dropping the connection makes the next load fail with a text of its own. It has to come
    // last, since the context has no database after it.
    s.ctx.vDb.reset();
    s.prompter.expectMessage(QStringLiteral("No database is open."), Icon::Critical);
    s.form->cmdFilter_Click();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestScpMastEqForm::printThroughTheDialog() {
    Screen s;
    QVERIFY(s.open());
    // The dialog takes its exchange from the context when Print is pressed, so this can be set
    // after the form is open.
    s.ctx.vExCode = QStringLiteral("NSE-EQ");
    s.cancelDialog = true;
    QTest::keyClick(s.form->cmbExchange, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(s.dialogs.size(), 1);
    QCOMPARE(s.dialogs.at(0).caption, QStringLiteral("Print Option -> Product Master"));
    QCOMPARE(s.dialogs.at(0).exchange, QStringLiteral("NSE-EQ"));
    QVERIFY(s.dialogs.at(0).exchangeOn);
    QVERIFY(!s.dialogs.at(0).settOn);
    QVERIFY(!s.dialogs.at(0).datesOn);
    QVERIFY(!s.dialogs.at(0).partyOn);
    QVERIFY(!s.dialogs.at(0).seriesOn);
    // Cancel must end the action before any report is asked for.
    QVERIFY(s.reports.isEmpty());
    s.cancelDialog = false;
    // The toolbar action takes the same path as Alt+P; this time OK is pressed, and the report key
    // and the chosen exchange are passed on.
    s.form->actions.value("Print")->trigger();
    QCOMPARE(s.reports, QStringList{"ScpList"});
    QCOMPARE(s.ctx.request.ExCode, QStringLiteral("NSE-EQ"));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestScpMastEqForm::returnCloses() {
    Screen s;
    QVERIFY(s.open());
    // The key is sent to the exchange box to show that Alt+R works outside the list as well.
    QTest::keyClick(s.form->cmbExchange, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
}

QTEST_MAIN(TestScpMastEqForm)
#include "tst_scpmasteq_form.moc"
