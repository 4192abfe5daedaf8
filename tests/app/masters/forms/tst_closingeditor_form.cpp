// The closing price editor on screen: Display, the keys (F9, F5, F3, Alt+D,
// Alt+I, Alt+R), Enter through the entry row, saving with its checks and
// errors, deleting, and the Import menu by exchange.

#include "../MastersFixture.h"
#include "EntryRow.h"
#include "MasterListView.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterScreens.h"
#include "frmClosingEditor.h"

#include "../../../common/WhenModal.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Puts the editor on top of the masters fixture and replaces what would wait for a user: the menu
// popup and the pick list. The callbacks hold this Screen's address, so it must not be copied or
// moved while the form exists.
struct Screen : mastersfixture::Fixture {
    std::unique_ptr<frmClosingEditor> form;
    RecordingProgress progress;
    QStringList popups;
    QString pickCode, pickName;

    bool open() {
        // The clock is set before the form is built because the date box starts with today's date.
        // All the expected dates follow from 6 April 2009.
        clock.set(QDateTime(QDate(2009, 4, 6), QTime(10, 0)));
        ctx.vYearStart = QStringLiteral("01/04/2009");
        ctx.vYearEnd = QStringLiteral("31/03/2010");
        // Two prices are of 06/04/2009 and one is of 03/04/2009. Display must therefore show two
        // rows while the table holds three, which is why later tests count 3.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"),
            {{"NSE-FO", "AAAF090430", "AAA APR FUT", 100, "06/04/2009"},
             {"NSE-FO", "BBBF090430", "BBB APR FUT", 12.5, "06/04/2009"},
             {"NSE-FO", "CCCF090430", "CCC APR FUT", 7, "03/04/2009"}});
        form = std::make_unique<frmClosingEditor>(ctx, services);
        form->setProgress(&progress);
        // Notes the menu's object name and opens nothing, since an open menu would wait for a
        // choice.
        form->setMenuPopup([this](QMenu* menu) { popups << menu->objectName(); });
        // The values are read when the picker is called, so a test sets pickCode and pickName just
        // before it presses F12.
        form->setPickList([this](const QString&, const SqlCondition&, QLineEdit* code, QLabel* name) {
            code->setText(pickCode);
            name->setText(pickName);
        });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Joins the columns of a row with "|", so one string checks code, name and price together.
    // Prices show four decimals: the stored 12.5 reads 12.5000.
    QStringList rowsShown() const {
        QStringList out;
        for (int i = 0; i < form->lvwCPEditor->topLevelItemCount(); ++i)
            out << MasterListView::textsOf(form->lvwCPEditor->topLevelItem(i)).join(u'|');
        return out;
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
    // Needs the exact code, case included, and gives nullptr when it is not listed. The list is
    // empty until it is loaded, so Display has to run first.
    QTreeWidgetItem* row(const QString& code) {
        for (int i = 0; i < form->lvwCPEditor->topLevelItemCount(); ++i)
            if (form->lvwCPEditor->topLevelItem(i)->text(0) == code)
                return form->lvwCPEditor->topLevelItem(i);
        return nullptr;
    }
};

// A macro and not a function, because QVERIFY2 leaves the function it stands in: this way a
// failure ends the test itself and is reported at the calling line. The argument is evaluated
// twice, so pass a plain variable.
#define PROMPTS_OK(s) QVERIFY2((s).prompter.ok(), qPrintable((s).prompter.problems()))

} // namespace

// The tests build a fresh Screen with the same three prices, apart from
// menuItemOpensOneOwnedWindow, which needs the main window and uses the bare fixture.
class TestClosingEditorForm : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyAndDisplays();
    void addByKeysAndEnter();
    void addRefusesASecondPrice();
    void f3ChecksThePrice();
    void saveErrorKeepsTheEntryOpen();
    void editChangesTheSelectedRowOnly();
    void noClosesWithoutSaving();
    void deleteByAltD();
    void importMenuByExchange();
    void importFromTheMenuReloads();
    void importShowsTheFilesOwnDay();
    void closedWhileTheProductEntryWaits();
    void returnCloses();
    void menuItemOpensOneOwnedWindow();
};

void TestClosingEditorForm::opensEmptyAndDisplays() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Closing Price Editor"));
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("06/04/2009"));
    // Opening loads nothing, even though there are prices for the date and exchange shown; the
    // rows wait for Display.
    QCOMPARE(s.form->lvwCPEditor->topLevelItemCount(), 0);
    QCOMPARE(s.form->legend(), frmClosingEditor::kLegend);
    QVERIFY(s.form->frClosingEntry->isHidden());
    QVERIFY(!s.form->actions.value("Save")->isEnabled());
    QVERIFY(s.form->mnuImpBhav_CN01->isVisible() == false);
    QTest::mouseClick(s.form->cmdDisplay, Qt::LeftButton);
    QCOMPARE(s.rowsShown(), (QStringList{"AAAF090430|AAA APR FUT|100.0000", "BBBF090430|BBB APR FUT|12.5000"}));
    // The title takes on the exchange and date of the rows loaded, where before Display it was the
    // plain caption.
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Closing Price Editor Of NSE-FO - 06/04/2009"));
    // A bad date is refused and today's date put back.
    s.form->mskDate->setFocus();
    // Has the right shape but is no real day, so only a calendar check can catch it.
    s.form->mskDate->setText(QStringLiteral("31/02/2009"));
    s.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    s.key(s.form->mskDate, Qt::Key_Return);
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("06/04/2009"));
    // The search selects the first row containing the text.
    s.form->mskSearch->setText(QStringLiteral("bbb"));
    QCOMPARE(s.form->lvwCPEditor->currentItem()->text(0), QStringLiteral("BBBF090430"));
    PROMPTS_OK(s);
}

// Adds a price with the keyboard alone: F9 opens the row, F12 picks the series, Enter moves to the
// price and a second Enter saves.
void TestClosingEditorForm::addByKeysAndEnter() {
    Screen s;
    QVERIFY(s.open());
    s.form->Display();
    s.key(s.form->lvwCPEditor, Qt::Key_F9);
    QCOMPARE(s.form->mode(), QStringLiteral("Add"));
    QVERIFY(s.form->frClosingEntry->isVisible());
    // The legend shows only the keys that work now: F3 while the entry is open, and the full text
    // again once it is closed.
    QCOMPARE(s.form->legend(), QStringLiteral("F3 - SAVE"));
    QCOMPARE(s.form->mskPrice->text(), QStringLiteral("0"));
    QVERIFY(!s.form->actions.value("Add")->isEnabled());
    // A blank code is refused.
    s.prompter.expectMessage(QStringLiteral("Invalid Serias."), Icon::Critical);
    s.key(s.form->mskScpCode, Qt::Key_Return);
    // F12 fills code and name from the picker.
    s.pickCode = QStringLiteral("DDDF090430");
    s.pickName = QStringLiteral("DDD APR FUT");
    s.key(s.form->mskScpCode, Qt::Key_F12);
    QCOMPARE(s.form->lblScpName->text(), QStringLiteral("DDD APR FUT"));
    s.key(s.form->mskScpCode, Qt::Key_Return);
    QVERIFY(s.form->mskPrice->hasFocus());
    s.form->mskPrice->setText(QStringLiteral("55.5"));
    // Enter in the price asks the same question as F3. A successful save shows no message after
    // it, so nothing more is queued.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    s.key(s.form->mskPrice, Qt::Key_Return);
    PROMPTS_OK(s);
    QCOMPARE(s.form->mode(), QString());
    QVERIFY(s.form->frClosingEntry->isHidden());
    QCOMPARE(s.form->legend(), frmClosingEditor::kLegend);
    // The new price appears without another Display, so the save has reloaded the list.
    QCOMPARE(s.rowsShown(), (QStringList{"AAAF090430|AAA APR FUT|100.0000", "BBBF090430|BBB APR FUT|12.5000",
                                         "DDDF090430|DDD APR FUT|55.5000"}));
}

void TestClosingEditorForm::addRefusesASecondPrice() {
    Screen s;
    QVERIFY(s.open());
    s.form->Display();
    s.form->Add();
    // The code is in small letters, yet it counts as the AAAF090430 already stored. The message
    // quotes it as typed.
    s.form->mskScpCode->setText(QStringLiteral("aaaf090430"));
    s.form->mskPrice->setText(QStringLiteral("1"));
    // The question comes first and the check for an existing price only after Yes. The refusal
    // then leaves the entry open.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("'aaaf090430' already has a price on 06/04/2009: edit that price instead."),
                       Icon::Critical);
    s.key(s.form->mskScpCode, Qt::Key_F3);
    PROMPTS_OK(s);
    QCOMPARE(s.form->mode(), QStringLiteral("Add"));
    // Still the three rows from open(), so the refused add has written nothing.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")).at(0).at(0).toInt(), 3);
}

void TestClosingEditorForm::f3ChecksThePrice() {
    // F3 used to save without the price check, and the failing insert was
    // swallowed.
    Screen s;
    QVERIFY(s.open());
    // An entry can be started without Display; the list on screen plays no part in the price
    // check.
    s.form->Add();
    s.form->mskScpCode->setText(QStringLiteral("EEE"));
    s.form->mskPrice->setText(QStringLiteral("12x"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Price must be numeric."), Icon::Critical);
    s.key(s.form->mskScpCode, Qt::Key_F3);
    PROMPTS_OK(s);
    QCOMPARE(s.form->mode(), QStringLiteral("Add"));
    // The text that is no number is replaced by the starting "0", and the focus goes to the price
    // although F3 was pressed in the code.
    QCOMPARE(s.form->mskPrice->text(), QStringLiteral("0"));
    QVERIFY(s.form->mskPrice->hasFocus());
}

void TestClosingEditorForm::saveErrorKeepsTheEntryOpen() {
    // A refused insert used to close the entry as if it had been saved.
    Screen s;
    QVERIFY(s.open());
    // Makes SQLite refuse any insert with a text of the test's choosing. A temporary trigger
    // exists only on the connection that made it, so it has to be created through the context's
    // own database. The user must see exactly this text.
    s.ctx.vDb->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ScriptRate "
                                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    s.form->Add();
    s.form->mskScpCode->setText(QStringLiteral("EEE"));
    s.form->mskPrice->setText(QStringLiteral("3"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("disk is full"), Icon::Critical);
    s.form->Save();
    PROMPTS_OK(s);
    QCOMPARE(s.form->mode(), QStringLiteral("Add"));
    QVERIFY(s.form->frClosingEntry->isVisible());
    // The entry is complete and only the database refused it, so code and price stay as typed for
    // another try.
    QCOMPARE(s.form->mskScpCode->text(), QStringLiteral("EEE"));
    QCOMPARE(s.form->mskPrice->text(), QStringLiteral("3"));
}

void TestClosingEditorForm::editChangesTheSelectedRowOnly() {
    Screen s;
    QVERIFY(s.open());
    s.form->Display();
    s.form->lvwCPEditor->selectRow(s.row(QStringLiteral("BBBF090430")));
    s.key(s.form->lvwCPEditor, Qt::Key_F5);
    QCOMPARE(s.form->mode(), QStringLiteral("Edit"));
    QCOMPARE(s.form->mskScpCode->text(), QStringLiteral("BBBF090430"));
    // The price is loaded with the list's four decimals, so the stored 12.5 comes up as 12.5000.
    QCOMPARE(s.form->mskPrice->text(), QStringLiteral("12.5000"));
    // Typing another series' code is refused: that series keeps its price.
    s.form->mskScpCode->setText(QStringLiteral("AAAF090430"));
    s.form->mskPrice->setText(QStringLiteral("1"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("'AAAF090430' already has a price on 06/04/2009: edit that price instead."),
                       Icon::Critical);
    s.form->Save();
    // The refused save has left the entry in Edit. The test puts the row's own code back and saves
    // again without a new F5; that code is not taken for a duplicate of itself.
    s.form->mskScpCode->setText(QStringLiteral("BBBF090430"));
    s.form->mskPrice->setText(QStringLiteral("13"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    s.key(s.form->mskPrice, Qt::Key_Return);
    PROMPTS_OK(s);
    // The price of 1 typed against AAAF090430 was not stored: that series still shows 100.0000,
    // and only BBBF090430 has changed.
    QCOMPARE(s.rowsShown(), (QStringList{"AAAF090430|AAA APR FUT|100.0000", "BBBF090430|BBB APR FUT|13.0000"}));
}

void TestClosingEditorForm::noClosesWithoutSaving() {
    Screen s;
    QVERIFY(s.open());
    s.form->Add();
    s.form->mskScpCode->setText(QStringLiteral("EEE"));
    // No drops the entry and closes it, so the price check is never reached and nothing is
    // written.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    s.key(s.form->mskPrice, Qt::Key_F3);
    PROMPTS_OK(s);
    QCOMPARE(s.form->mode(), QString());
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")).at(0).at(0).toInt(), 3);
}

void TestClosingEditorForm::deleteByAltD() {
    Screen s;
    QVERIFY(s.open());
    s.form->Display();
    s.form->lvwCPEditor->selectRow(s.row(QStringLiteral("AAAF090430")));
    // After No the row is still there and still selected, so the second Alt+D below needs no new
    // selection.
    s.prompter.expectYesNo(QStringLiteral("Delete current record ?"), Answer::No);
    s.key(s.form->lvwCPEditor, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.form->lvwCPEditor->topLevelItemCount(), 2);
    s.prompter.expectYesNo(QStringLiteral("Delete current record ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Record deleted sucessfully."), Icon::Information);
    s.key(s.form->lvwCPEditor, Qt::Key_D, Qt::AltModifier);
    PROMPTS_OK(s);
    QCOMPARE(s.rowsShown(), QStringList{"BBBF090430|BBB APR FUT|12.5000"});
    // Three prices less the deleted one: BBBF090430, and CCCF090430 of the other day, which the
    // list does not show.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")).at(0).at(0).toInt(), 2);
}

void TestClosingEditorForm::importMenuByExchange() {
    Screen s;
    QVERIFY(s.open());
    // Pressed in the search field to show that the shortcut works away from the list as well.
    s.key(s.form->mskSearch, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(s.popups, QStringList{"mnuImport"});
    QVERIFY(!s.form->mnuImpBhav_CN01->isVisible());
    QStringList captions;
    // actions() returns hidden items too, so the CN01 caption is in this list although the item
    // has just been found invisible.
    for (QAction* a : s.form->mnuImport->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(captions, (QStringList{"Import Bhavcopy From Web Site", "Import Settl. Price From Web Site",
                                    "Import Bhavcopy From Trading Software", "-", "Import Bhavcopy From CN01 File",
                                    "Import Bhavcopy From Position File"}));
    // NCDEX shows the CN01 item, and it stays for the other exchanges.
    s.form->cmbExchange->addItem(QStringLiteral("NCDEX"));
    s.form->cmbExchange->setCurrentText(QStringLiteral("NCDEX"));
    s.form->Import();
    QVERIFY(s.form->mnuImpBhav_CN01->isVisible());
    // Messages after the file dialog.
    s.prompter.expectOpenFile(QStringLiteral("Open"), QString())
        .expectMessage(QStringLiteral("This option is not available in 'NCDEX' exchange."), Icon::Information);
    s.form->mnuImportFoSettPrc->trigger();
    s.form->cmbExchange->setCurrentText(QStringLiteral("MCX"));
    s.prompter.expectOpenFile(QStringLiteral("Open"), QString())
        .expectMessage(QStringLiteral("This option is not available in 'MCX' exchange."), Icon::Information);
    s.form->mnuImpBhav_CN01->trigger();
    s.form->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    s.prompter.expectOpenFile(QStringLiteral("Open"), QString())
        .expectMessage(QStringLiteral("This option is not available in 'NSE-FO' exchange."), Icon::Information);
    s.form->mnuImportBhav_PS03->trigger();
    // An import with no file chosen.
    s.prompter.expectOpenFile(QStringLiteral("Open"), QString())
        .expectMessage(QStringLiteral("File Not Found."), Icon::Critical);
    s.form->mnuImportFOBhavcopy->trigger();
    PROMPTS_OK(s);
}

void TestClosingEditorForm::importFromTheMenuReloads() {
    Screen s;
    QVERIFY(s.open());
    // The import looks up a symbol among the equity scrips. Without this row NIFTY would be
    // unknown to it.
    mastersfixture::insertRows(
        *s.ctx.vDb, QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) VALUES (?, ?, ?, ?)"),
        {{"NSE-FO", "NIFTY", "Nifty", "NIFTY"}});
    const QString path = s.dir.filePath(QStringLiteral("sett.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n06-Apr-2009,FUTIDX,NIFTY,30-Apr-2009,3050\r\n");
    // Closing writes the buffered text to disk before the import opens the file by its path.
    f.close();
    s.prompter.expectOpenFile(QStringLiteral("Open"), path)
        .expectMessage(QStringLiteral("Nse Settl. Price Imported Sucessfully."), Icon::Information);
    s.form->mnuImportFoSettPrc->trigger();
    PROMPTS_OK(s);
    QCOMPARE(s.progress.caption, QStringLiteral("Importing Bhavcopy ..."));
    // The rows appear without Display being pressed. The future's code is the scrip's code, an F
    // and the expiry as year, month and day: NIFTY and 30-Apr-2009 give NIFTYF090430.
    QCOMPARE(s.rowsShown(), (QStringList{"OPTSTK|NIFTY|3050.0000", "NIFTYF090430|NIFTY APR FUT|3050.0000"}));
}

// The editor stands on 6 April while the file is of 3 April. After Yes the prices go in under the
// file's day, and the editor moves there to show them.
void TestClosingEditorForm::importShowsTheFilesOwnDay() {
    Screen s;
    QVERIFY(s.open());
    const QString path = s.dir.filePath(QStringLiteral("cm03APR2009bhav.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The prices other than CLOSE are 1, so a value read from the wrong column would show up. Both
    // lines end in a comma, which leaves an empty last field the import has to accept.
    f.write("SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\r\n"
            "INFY,EQ,1,1,1,1300.5,1,1,1,1,3-APR-2009,1,X,\r\n");
    f.close();
    s.form->cmbExchange->setCurrentText(QStringLiteral("NSE-EQ"));
    s.prompter.expectOpenFile(QStringLiteral("Open"), path)
        .expectYesNo(priceDateQuestion(path, QDate(2009, 4, 3), QDate(2009, 4, 6)), Answer::Yes)
        .expectMessage(QStringLiteral("Nse Rate Imported Sucessfully."), Icon::Information);
    s.form->mnuImportFOBhavcopy->trigger();
    PROMPTS_OK(s);
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("03/04/2009"));
    QCOMPARE(s.rowsShown(), QStringList{"INFY||1300.5000"});
}

void TestClosingEditorForm::closedWhileTheProductEntryWaits() {
    // Closing every window while the product entry was open deleted the
    // editor under the import, which then reloaded its list on it.
    Screen s;
    QVERIFY(s.open());
    // The Screen gives up the form because it will delete itself on closing; a second owner would
    // delete it twice. The QPointer turns null at that moment, which is how the test sees when it
    // happens.
    QPointer<frmClosingEditor> form = s.form.release();
    form->setAttribute(Qt::WA_DeleteOnClose);
    const QString path = s.dir.filePath(QStringLiteral("fo.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only SETTLE_PR differs from the other prices, and ZZZ is in no scrip row, so the import must
    // stop and ask for the product.
    f.write("INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL,OI,CHG,"
            "TIMESTAMP\r\nFUTSTK,ZZZ,30-Apr-2009,0,XX,1,1,1,1,77,1,1,1,1,06-APR-2009\r\n");
    f.close();
    bool aliveAfterTheEntry = false;
    // Stands in for the product entry. It stores the missing scrip under the code ZCODE, so that
    // the import can find the symbol ZZZ when it goes on.
    form->setAddProduct([&](const QString& ex, const QString& symbol) {
        s.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) "
                                       "VALUES (?, 'ZCODE', 'Zed', ?)"),
                        {ex, symbol});
        // The window closed by an event that the entry's own loop delivers.
        closeInsideANestedLoop([&] { form->close(); });
        // Kept in a flag and checked at the end, because a failing QVERIFY in here would leave
        // only the lambda and not the test.
        aliveAfterTheEntry = !form.isNull();
    });
    // Yes leads to the product entry above. The success message must still come, although the
    // window was closed in between.
    s.prompter.expectOpenFile(QStringLiteral("Open"), path)
        .expectYesNoCancel(QStringLiteral("'ZZZ' Nse Symbol Not Found In Equity Scrip Master.\n\nPress 'Yes' To Add "
                                          "New Equity Scrip.\nPress 'No' To Exit Importing Bhavcopy.\nPress "
                                          "'Cancel' To Skip Scrip Rate Import."),
                           Answer::Yes)
        .expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."), Icon::Information);
    form->mnuImportFOBhavcopy->trigger();
    PROMPTS_OK(s);
    QVERIFY(aliveAfterTheEntry);
    // Deleted once the import has returned: no window is left behind.
    QTRY_VERIFY(form.isNull());
    // The code is built from the stored scrip code and not from the symbol: ZCODE, F and 090430.
    // One row shows that the import ran to its end after the close.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM ScriptRate WHERE ScpCode = 'ZCODEF090430'")).at(0).at(0).toInt(),
             1);
}

void TestClosingEditorForm::returnCloses() {
    Screen s;
    QVERIFY(s.open());
    // With deletion on closing switched off, the form can still be asked whether it is visible,
    // and the Screen's pointer remains its only owner.
    s.form->setAttribute(Qt::WA_DeleteOnClose, false);
    s.key(s.form->mskSearch, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
}

// Covers the way from the main menu to the editor: the item is off until the master screens are
// registered, and choosing it again must not open a second editor.
void TestClosingEditorForm::menuItemOpensOneOwnedWindow() {
    mastersfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    QVERIFY(!frame.action(MenuAction::ClosingPriceEditor)->isEnabled());
    registerMasterScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::ClosingPriceEditor)->isEnabled());
    QCOMPARE(frame.action(MenuAction::ClosingPriceEditor)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    frame.show();
    // Triggered twice on purpose, so that the count below shows the open window is used again.
    frame.action(MenuAction::ClosingPriceEditor)->trigger();
    frame.action(MenuAction::ClosingPriceEditor)->trigger();
    const auto editors = frame.findChildren<frmClosingEditor*>();
    QCOMPARE(editors.size(), 1);
    // The editor is a window of its own outside the MDI area, yet it is a child of the main
    // window, which deletes it along with itself.
    QVERIFY(editors[0]->isWindow());
    QCOMPARE(editors[0]->parentWidget(), &frame);
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
}

QTEST_MAIN(TestClosingEditorForm)
#include "tst_closingeditor_form.moc"
