// The trade import screen offscreen: its load, Enter through the header
// checks, Import filling the grid and locking the header, Save with the
// existing-trades question (delete or append), a second import of a saved
// file staging nothing, the inline correction, Split and Replace through the
// screen, and the Utility item that opens it.

#include "../../../common/WhenModal.h"
#include "../TradesFixture.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "StagedTrades.h"
#include "TradeScreens.h"
#include "TradeSplit.h"
#include "frmTradeImport.h"
#include "frmTradeSplit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace quillon;
using namespace quillon::trades;
using tradesfixture::fixture;

// Drives the real form through key clicks and widget calls while a scripted prompter stands in for
// the message boxes. A test queues the expected prompts first, acts, and then compares problems()
// with an empty string. The tests build their own fixture, so the database, settings and form of
// one never reach another. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestTradeImportForm : public QObject {
    Q_OBJECT
private slots:
    void loadsAtTheCurrentExchange();
    void enterRunsTheHeaderChecks();
    void importFillsTheGridAndLocksTheHeader();
    void refusedImportLeavesTheHeaderOpen();
    void gridColumnsShowTheirTextWhole();
    void baseExchangeQuestionChoosesTheReader();
    void saveClosesAndASecondImportStagesNothing();
    void existingTradesDeleteOrAppend_data();
    void existingTradesDeleteOrAppend();
    void inlineCorrection();
    void splitThroughTheScreen();
    void failedReplaceThroughTheScreen();
    void menuItemOpensTheScreen();
    void everyWindowClosedWhileADialogWaits_data();
    void everyWindowClosedWhileADialogWaits();
};

namespace {

// One fixture with one live form. Services is built from the prompter, host, clock and commands,
// and members are initialised in the order declared, so those have to stay above it. The
// destructor deletes the form in its body, before the members the form was created with are
// destroyed.
struct Screen {
    tradesfixture::Fixture f;
    FixedClock clock;
    FakeHost host;
    RecordingCommands commands;
    Services services{f.prompter, host, clock, commands};
    // Turns null when the form deletes itself after a save, which is what the tests wait for.
    // Deleting a null pointer does nothing, so open() and the destructor work whether or not the
    // form is still there.
    QPointer<frmTradeImport> form;
    QStringList products;  // what the product entry was opened with

    // The exchange, settlement and settings go in before open(), because the form already shows
    // NSE-FO, S001 and BRK1 once it is loaded.
    Screen() {
        f.ctx.vExCode = QStringLiteral("NSE-FO");
        f.ctx.vSettCode = QStringLiteral("S001");
        f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("BrkCd"), QStringLiteral("BRK1"));
        f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("TrdImp"), QStringLiteral("Online"));
        open();
    }
    // Replaces the form but keeps the database and settings, so a test can save on one form and
    // meet the saved trades on the next.
    void open() {
        delete form.data();
        form = createTradeImport(f.ctx, services, nullptr);
        // Stands in for the product entry and records what it was asked for as exchange, bar,
        // symbol; a preset with both empty gives "|".
        form->setProductEntry([this](const ProductPreset& p) { products << p.exCode + u'|' + p.nseSymbol; });
        form->show();
        form->activateWindow();
        // The focus checks read QApplication::focusWidget(), which needs an active window. QVERIFY
        // leaves the enclosing function with a bare return, so this helper has to stay void.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    ~Screen() { delete form.data(); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // The header as the user fills it, then Import.
    void importFile(const QString& file, const QString& source = QStringLiteral("Online")) {
        // Setting the texts from code sends no Enter, so the header checks tested elsewhere are
        // not run here and Import gets the values as they stand. A source that is not in the list
        // makes findText give -1, which clears the selection.
        form->mskSaudaDt->setText(QStringLiteral("03/03/2008"));
        form->cmbTrdType->setCurrentIndex(form->cmbTrdType->findText(source));
        form->txtPath->setText(file);
        form->cmdImport->click();
    }
    // Reads the model in its present row order, so a sort or a split shows up in the result. A
    // column past the end gives empty strings, not a failure.
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < form->model()->rowCount(); ++r) out << form->model()->cellsAt(r).value(c);
        return out;
    }
    // Makes the row current, counted from zero in the order shown, so that the next key acts on
    // it: after the online file is imported, row 2 is trade 1003.
    void select(int row) {
        form->lvwTrdImp->setCurrentIndex(form->model()->index(row, 0));
        form->lvwTrdImp->setFocus();
    }
};

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

// Types nothing: whatever the header shows here comes from the context and the settings that
// Screen put in place.
void TestTradeImportForm::loadsAtTheCurrentExchange() {
    Screen s;
    frmTradeImport* form = s.form;
    QCOMPARE(form->objectName(), QStringLiteral("frmTradeImport"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Trade Import"));
    QStringList buttons;
    // Flattens the toolbar into one string per action, ending in 1 when it is enabled and 0 when
    // not, so one comparison covers order, texts and state. Split and Replace end in 0 because
    // there are no rows yet.
    for (QAction* a : form->tlbTradeImport->actions())
        buttons << (a->isSeparator() ? QStringLiteral("-")
                                     : a->objectName() + u'|' + a->text() + u'|' + a->toolTip() + u'|' +
                                           (a->isEnabled() ? u'1' : u'0'));
    QCOMPARE(buttons, (QStringList{"Save|Save|Save (F3)|1", "-", "Split|Split|Split Trades (F11)|0",
                                   "Replace|Rplc|Party Code Find && Replace (F10)|0", "-", "Return|Rtrn|Return (Alt+R)|1"}));
    QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(items(form->cmbTrdType), (QStringList{"Ftp", "Online"}));
    // No source is chosen at load although the TrdImp setting already names Online; the setting is
    // applied when Enter is pressed on the exchange, as the next test shows.
    QCOMPARE(form->cmbTrdType->currentIndex(), -1);
    QCOMPARE(form->cmbSettCode->currentText(), QStringLiteral("S001"));
    // The settlement's period, 1 to 31 March 2008, is the range that the trade date is checked
    // against later.
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("01/03/2008"));
    QCOMPARE(form->mskDtTo->text(), QStringLiteral("31/03/2008"));
    QCOMPARE(form->mskBrkCode->text(), QStringLiteral("BRK1"));
    QCOMPARE(form->model()->rowCount(), 0);
    // Not the same as an empty grid: a finished import that stages nothing leaves zero rows but
    // sets gridLoaded().
    QVERIFY(!form->gridLoaded());
    QVERIFY(!form->frEntry->isVisible());
    QCOMPARE(form->mnuReplace->actions().size(), 3);
}

// Walks the header in its Enter order: exchange, settlement, date, broker, source, user id, party
// filter, path, Import button. A refused value brings one critical message; an accepted one moves
// the focus on.
void TestTradeImportForm::enterRunsTheHeaderChecks() {
    Screen s;
    frmTradeImport* form = s.form;
    form->cmbExchange->setFocus();
    s.enter(form->cmbExchange);
    // Enter on the exchange refills the settlement list, S002 first, yet keeps S001 selected, and
    // picks the source from the TrdImp setting.
    QCOMPARE(items(form->cmbSettCode), (QStringList{"S002", "S001"}));
    QCOMPARE(form->cmbSettCode->currentText(), QStringLiteral("S001"));
    QCOMPARE(form->cmbTrdType->currentText(), QStringLiteral("Online"));
    // Polls instead of comparing once, since the focus may arrive in a later turn of the event
    // loop.
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);

    // A blank settlement is refused and S002 accepted. The message is queued before the key
    // because it comes up while the key is being handled. The key goes to the combo's line edit,
    // where the user's typing lands.
    form->cmbSettCode->setEditText(QString());
    s.f.prompter.expectMessage(kInvalidValan, Icon::Critical);
    s.enter(form->cmbSettCode->lineEdit());
    form->cmbSettCode->setEditText(QStringLiteral("S002"));
    s.enter(form->cmbSettCode->lineEdit());
    QTRY_COMPARE(QApplication::focusWidget(), form->mskSaudaDt);

    // Two different refusals: 31/02/2008 is not a calendar date, while 01/04/2008 is a real one
    // that falls a day after the settlement ends on 31/03/2008. Both leave the focus in the date
    // box.
    for (const auto& [text, message] : {std::pair{"31/02/2008", kInvalidDate}, std::pair{"01/04/2008", kDateOutOfRange}}) {
        form->mskSaudaDt->setText(QLatin1String(text));
        s.f.prompter.expectMessage(message, Icon::Critical);
        s.enter(form->mskSaudaDt);
        QCOMPARE(QApplication::focusWidget(), form->mskSaudaDt);
    }
    form->mskSaudaDt->setText(QStringLiteral("03/03/2008"));
    s.enter(form->mskSaudaDt);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskBrkCode);

    // An unknown broker is refused; "brk2" in lower case still finds its broker and fills in the
    // name.
    form->mskBrkCode->setText(QStringLiteral("NOBODY"));
    s.f.prompter.expectMessage(kInvalidBroker, Icon::Critical);
    s.enter(form->mskBrkCode);
    form->mskBrkCode->setText(QStringLiteral("brk2"));
    s.enter(form->mskBrkCode);
    QCOMPARE(form->lblBrkName->text(), QStringLiteral("Floor Broker"));
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbTrdType);

    // With no source selected, Enter gives the message but also puts the box on its first entry,
    // Ftp. That is why the second Enter passes with nothing further chosen.
    form->cmbTrdType->setCurrentIndex(-1);
    s.f.prompter.expectMessage(kInvalidSource, Icon::Critical);
    s.enter(form->cmbTrdType);
    QCOMPARE(form->cmbTrdType->currentText(), QStringLiteral("Ftp"));
    s.enter(form->cmbTrdType);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskUserId);
    // These three boxes are left as they loaded and let Enter through without a message; the focus
    // is compared once, at the end of the chain.
    s.enter(form->mskUserId);
    s.enter(form->mskPCodeFilt);
    s.enter(form->txtPath);
    QTRY_COMPARE(QApplication::focusWidget(), form->cmdImport);
    QCOMPARE(s.f.prompter.problems(), QString());
}

// Follows one screen from a failed import to a full grid, then through the question about a
// further import and the sorting. The order matters, as later steps rely on the rows staged
// earlier.
void TestTradeImportForm::importFillsTheGridAndLocksTheHeader() {
    Screen s;
    frmTradeImport* form = s.form;
    // A file that is not there: the reader says so; the header stays open.
    s.f.prompter.expectMessage(kFileNotFound, Icon::Critical);
    s.importFile(s.f.dir.filePath(QStringLiteral("missing.txt")));
    QVERIFY(form->cmbExchange->isEnabled());
    QVERIFY(form->cmbSettCode->isEnabled());
    QVERIFY(form->mskSaudaDt->isEnabled());
    QVERIFY(!form->gridLoaded());

    const QString file = fixture(QStringLiteral("nsefo_online.txt"));
    // No question is queued here: the failed attempt above does not count as an import, so the
    // second one goes straight to the file.
    s.importFile(file);
    QCOMPARE(s.f.prompter.problems(), QString());
    QVERIFY(form->gridLoaded());
    QVERIFY(!form->cmbExchange->isEnabled());
    QVERIFY(!form->cmbSettCode->isEnabled());
    QVERIFY(!form->mskSaudaDt->isEnabled());
    QCOMPARE(s.column(0), (QStringList{"1001", "1002", "1003"}));
    // The second row pins the display formats: expiry as day and month, quantity with two
    // decimals, price with four, and the time with its month written out.
    QCOMPARE(form->model()->cellsAt(1),
             (QStringList{"1002", "NIFTY", "27/03", "S", "100.00", "12.5000", "C002", "Brown & Co",
                          "03 Mar 2008 09:56:00", "T200", "5002"}));
    QCOMPARE(form->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Series"));
    // Trade 1002 is a sale, "S" in column 3, and its text is drawn in red.
    QCOMPARE(form->model()->data(form->model()->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The title's date is the file's modification date, not the trade date 03/03/2008 in the
    // header. It differs between working copies, so the expected text is worked out from the file
    // itself.
    QCOMPARE(form->lblTitle->text(), QStringLiteral("TRADE DATE : %1, TRADE COUNT : 3")
                                         .arg(QFileInfo(file).lastModified().date().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(form->actions.value(QStringLiteral("Split"))->isEnabled());
    QVERIFY(form->actions.value(QStringLiteral("Replace"))->isEnabled());

    // Another file on the same screen asks first; No keeps the rows.
    s.f.prompter.expectYesNo(kAlreadyImported, Answer::No);
    form->cmdImport->click();
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->model()->rowCount(), 3);

    // A header click sorts; "Clear Filter" brings the grid's order back.
    form->lvwTrdImp->header()->sectionClicked(4);
    // The signal is emitted directly, with no mouse event. Column 4 is the quantity, and the order
    // expected below is the one after this second click.
    form->lvwTrdImp->header()->sectionClicked(4);
    QCOMPARE(s.column(0), (QStringList{"1002", "1001", "1003"}));
    form->SetDataSource(QString());
    QCOMPARE(s.column(0), (QStringList{"1001", "1002", "1003"}));
}

// A file of another date is refused: the header stays open for the date to be
// put right, also when an earlier import's rows were on the screen (the stop
// clears them); the import of the right date then locks it.
void TestTradeImportForm::refusedImportLeavesTheHeaderOpen() {
    // Three imports on one screen: one that fits, one refused for its date, and one that fits
    // again.
    Screen s;
    frmTradeImport* form = s.form;
    const QString file = fixture(QStringLiteral("nsefo_online.txt"));
    s.importFile(file);
    QCOMPARE(form->model()->rowCount(), 3);
    QVERIFY(!form->mskSaudaDt->isEnabled());

    // The prompts are queued in the order they come: the question about the earlier import first,
    // then the reader's stop on the first line. 04/03/2008 lies within the settlement, so it is
    // the file's own date that refuses it.
    s.f.prompter.expectYesNo(kAlreadyImported, Answer::Yes)
        .expectMessage(kDateMismatch
                       + QStringLiteral("\nLine 1, field 21 (trade date): \"03 Mar 2008 09:55:01\" is not the sauda "
                                        "date 04/03/2008."));
    // The box is still disabled from the first import. A user could not type here, but setText
    // works on a disabled widget.
    form->mskSaudaDt->setText(QStringLiteral("04/03/2008"));
    form->cmdImport->click();
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->model()->rowCount(), 0);
    // The casts give the list one element type, and QVERIFY2 names the box that stayed locked.
    for (QWidget* box : {static_cast<QWidget*>(form->cmbExchange), static_cast<QWidget*>(form->cmbSettCode),
                         static_cast<QWidget*>(form->mskSaudaDt)})
        QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));

    // The question comes again although the grid is now empty, so it follows from the earlier
    // import and not from rows being on the screen.
    s.f.prompter.expectYesNo(kAlreadyImported, Answer::Yes);
    s.importFile(file);  // with the file's date again
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->model()->rowCount(), 3);
    QVERIFY(!form->cmbExchange->isEnabled());
    QVERIFY(!form->cmbSettCode->isEnabled());
    QVERIFY(!form->mskSaudaDt->isEnabled());
}

// The twips widths were made for a narrower font: no heading or shown cell
// is cut short, and no column is made narrower than its own width.
void TestTradeImportForm::gridColumnsShowTheirTextWhole() {
    Screen s;
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(s.f.prompter.problems(), QString());
    QTreeView* grid = s.form->lvwTrdImp;
    // QTreeView overrides sizeHintForColumn as protected; the function is public in
    // QAbstractItemView, so the call has to go through the base class pointer.
    const QAbstractItemView* cells = grid;
    for (int c = 0; c < s.form->model()->columnCount(); ++c) {
        const QString at = s.form->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QVERIFY2(grid->columnWidth(c) >= cells->sizeHintForColumn(c), qPrintable(at));
        QVERIFY2(grid->columnWidth(c) >= grid->header()->sectionSizeHint(c), qPrintable(at));
        // Fifteen twips make one pixel at 96 pixels to the inch (1440 / 96), so a column of 1500
        // twips must be at least 100 pixels wide.
        QVERIFY2(grid->columnWidth(c) >= s.form->model()->columns().at(c).twips / 15, qPrintable(at));
    }
    // Measures the expiry text with the grid's own font, as a check that does not lean on the size
    // hints used above.
    QVERIFY(grid->columnWidth(2) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("27/03")));
}

void TestTradeImportForm::baseExchangeQuestionChoosesTheReader() {
    Screen s;
    frmTradeImport* form = s.form;
    // Set after the form has opened and still obeyed by the import below, so the setting is read
    // at import time and not at load.
    s.f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("BaseEx"), QStringLiteral("Yes"));
    const QString question = QStringLiteral("Enter Exchange for File Format ?\n\n 1 - NSE-FO\n 2 - BSE-FO)");
    // Cancelled on a new screen: no format, no reader; the header stays open.
    s.f.prompter.expectInput(question, std::nullopt);
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->formatExchange(), QString());
    QVERIFY(!form->gridLoaded());
    QVERIFY(form->cmbExchange->isEnabled());
    // "1": the NSE-FO layout, booked under the chosen exchange.
    s.f.prompter.expectInput(question, QStringLiteral("1"));
    // The click alone is enough: the cancelled import left the date, source and path in the boxes.
    // The question about an earlier import is not expected, because nothing has been imported yet.
    form->cmdImport->click();
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->formatExchange(), QStringLiteral("NSE-FO"));
    QCOMPARE(form->model()->rowCount(), 3);
    // Another answer keeps the format of the last import.
    s.f.prompter.expectInput(question, QStringLiteral("9")).expectYesNo(kAlreadyImported, Answer::No);
    // "9" is neither choice, so NSE-FO stays. The format is asked for before the question about
    // the earlier import, and No to that one ends the run.
    form->cmdImport->click();
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(form->formatExchange(), QStringLiteral("NSE-FO"));
}

// Saves three trades and then imports the same file again on a second form over the same database.
void TestTradeImportForm::saveClosesAndASecondImportStagesNothing() {
    Screen s;
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    s.f.prompter.expectYesNo(kSaveQuestion, Answer::Yes).expectMessage(kTradeSaved, Icon::Information);
    QTest::keyClick(s.form->lvwTrdImp, Qt::Key_F3);
    QCOMPARE(s.f.prompter.problems(), QString());
    // The form closes itself after the save and is gone a little later, so the check polls until
    // the QPointer is null.
    QTRY_VERIFY(s.form.isNull());
    QCOMPARE(s.f.count(QStringLiteral("SELECT count(*) FROM Trade WHERE TrdFlag = 'T'")), qint64(3));

    // The same file on a new screen: every line is a saved trade.
    s.open();
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(s.f.prompter.problems(), QString());
    // The import counts as done, with no message, though nothing was staged. Split and Replace
    // follow the rows and not this flag, so they stay disabled.
    QVERIFY(s.form->gridLoaded());
    QCOMPARE(s.form->model()->rowCount(), 0);
    QVERIFY(!s.form->actions.value(QStringLiteral("Split"))->isEnabled());
    QVERIFY(!s.form->actions.value(QStringLiteral("Replace"))->isEnabled());
    QVERIFY(s.form->lblTitle->text().endsWith(QLatin1String("TRADE COUNT : 0")));
}

// The saved trades are 1001 to 1003 and the new file brings 2001 and 2002. A lower case "d" leaves
// just the new two; "A" and an unrelated letter, "X", both keep all five.
void TestTradeImportForm::existingTradesDeleteOrAppend_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("trades");
    QTest::newRow("d deletes") << "d" << QStringList{"2001", "2002"};
    QTest::newRow("A appends") << "A" << QStringList{"1001", "1002", "1003", "2001", "2002"};
    QTest::newRow("X appends") << "X" << QStringList{"1001", "1002", "1003", "2001", "2002"};
}

void TestTradeImportForm::existingTradesDeleteOrAppend() {
    QFETCH(QString, answer);
    QFETCH(QStringList, trades);
    Screen s;
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    s.f.prompter.expectYesNo(kSaveQuestion, Answer::Yes).expectMessage(kTradeSaved, Icon::Information);
    s.form->Save();
    QTRY_VERIFY(s.form.isNull());

    // The day's ftp file on a new screen meets the saved trades.
    s.open();
    s.importFile(fixture(QStringLiteral("nsefo_ftp.txt")), QStringLiteral("Ftp"));
    QCOMPARE(s.form->model()->rowCount(), 2);
    // An empty answer does not choose a side: the same question is asked again, and the answer
    // under test goes to the second asking.
    s.f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), QString())
        .expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), answer)
        .expectMessage(kTradeSaved, Icon::Information);
    QTest::keyClick(s.form->lvwTrdImp, Qt::Key_F3);
    QCOMPARE(s.f.prompter.problems(), QString());
    QTRY_VERIFY(s.form.isNull());
    // Reads the table after the save and sorts by trade number, so the order in which rows were
    // written does not matter.
    QCOMPARE(s.f.rows(QStringLiteral("SELECT TrdNo FROM Trade WHERE TrdFlag = 'T' ORDER BY TrdNo")), trades);
}

void TestTradeImportForm::inlineCorrection() {
    Screen s;
    frmTradeImport* form = s.form;
    form->resize(1400, 600);  // wider than the grid's columns, as maximised
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    // Row 2 is trade 1003, whose client code the file writes in lower case; the strip shows it as
    // staged, "c003".
    s.select(2);
    QTest::keyClick(form->lvwTrdImp, Qt::Key_Return);
    QVERIFY(form->frEntry->isVisible());
    QVERIFY(!form->lvwTrdImp->isEnabled());
    QCOMPARE(form->mskPtyCode->text(), QStringLiteral("c003"));
    QCOMPARE(form->lblTrdNo->text(), QStringLiteral("1003"));
    // Each part of the strip lies over its own column of the row.
    form->frEntry->layout()->activate();
    // Listed in the grid's column order, so index c stands for the same column in the loop below.
    const QList<QWidget*> parts = {form->lblTrdNo, form->lblSecNm, form->lblExpDt, form->lblBuySell, form->lblQty,
                                   form->lblPrice, form->mskPtyCode, form->lblPtyName};
    for (int c = 0; c < parts.size(); ++c) {
        // Both positions are mapped to the form's coordinates before they are compared, since the
        // strip and the grid's viewport have different origins. Two pixels are allowed: 101
        // against 100 passes, 103 against 100 fails.
        const int column = form->lvwTrdImp->viewport()->mapTo(form, QPoint(form->lvwTrdImp->columnViewportPosition(c), 0)).x();
        const int part = parts[c]->mapTo(form, QPoint(0, 0)).x();
        QVERIFY2(qAbs(part - column) <= 2, qPrintable(QStringLiteral("%1: %2 / %3").arg(c).arg(part).arg(column)));
    }
    // Esc changes nothing.
    QTest::keyClick(form->mskPtyCode, Qt::Key_Escape);
    QVERIFY(!form->frEntry->isVisible());
    QVERIFY(form->lvwTrdImp->isEnabled());

    // An unknown code brings the message, empties the box and keeps the strip open for another
    // try.
    QTest::keyClick(form->lvwTrdImp, Qt::Key_Return);
    form->mskPtyCode->setText(QStringLiteral("NOBODY"));
    s.f.prompter.expectMessage(kInvalidPartyCode, Icon::Critical);
    QTest::keyClick(form->mskPtyCode, Qt::Key_Return);
    QVERIFY(form->frEntry->isVisible());
    QCOMPARE(form->mskPtyCode->text(), QString());
    // The trailing blank is dropped but the lower case is kept. The name is filled in as "BROWN &
    // CO", where the import had staged "Brown & Co" for this client.
    form->mskPtyCode->setText(QStringLiteral("c002 "));
    QTest::keyClick(form->mskPtyCode, Qt::Key_Return);
    QCOMPARE(s.f.prompter.problems(), QString());
    QVERIFY(!form->frEntry->isVisible());
    QCOMPARE(form->model()->cellsAt(2).mid(6, 2), (QStringList{"c002", "BROWN & CO"}));
    // Looks in the staged table as well, so a correction that changed just the model would fail
    // here.
    QCOMPARE(s.f.rows(QStringLiteral("SELECT ClientCode || '|' || ClientName FROM vTrdImp WHERE TradeNo = '1003'")),
             QStringList{"c002|BROWN & CO"});

    // F9 in the grid opens the product entry in add mode.
    QTest::keyClick(form->lvwTrdImp, Qt::Key_F9);
    QCOMPARE(s.products, QStringList{"|"});
}

void TestTradeImportForm::splitThroughTheScreen() {
    Screen s;
    frmTradeImport* form = s.form;
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    QStringList seen;
    // Takes the place of running the dialog modally: the lambda works the split dialog while the
    // F11 key click below is still being handled, so it has to be set before that key. A failed
    // QVERIFY in here leaves the lambda alone, not the test.
    form->setSplitRunner([&](frmTradeSplit& split) {
        split.show();
        // Kept for a comparison after the key returns. If the runner were not called, the list
        // would stay empty and that comparison would fail.
        seen << split.lblTrdNo->text() << split.lblSeries->text() << split.lblBuySell->text() << split.lblQty->text()
             << split.lblPrice->text() << split.lblClCode->text();
        // Three parts of 100: 33, 33, 34; the last changed to 0 and the
        // second to 67, each given a client.
        split.mskSplitQty->setText(QStringLiteral("1"));
        // A split into one part is refused and the box goes to 2.
        s.f.prompter.expectMessage(kSplitCountMessage, Icon::Critical);
        QTest::keyClick(split.mskSplitQty, Qt::Key_Return);
        QCOMPARE(split.mskSplitQty->text(), QStringLiteral("2"));
        split.mskSplitQty->setText(QStringLiteral("3"));
        split.Display();
        QCOMPARE(split.runningTotal(), qint64(100));
        // The new quantities still add up to the trade's 100: 33 + 67 + 0. The part of 0 leaves no
        // staged row, which is why two rows are expected at the end and not three.
        const QStringList quantities = {"33", "67", "0"};
        const QStringList codes = {"C001", "c003", "C002"};
        for (int i = 0; i < 3; ++i) {
            split.lvwTrdSplit->setCurrentItem(split.lvwTrdSplit->topLevelItem(i));
            split.openEditor();
            QVERIFY(split.frEntry->isVisible());
            split.mskClCode->setText(codes[i]);
            if (i == 0) {
                // Tried on the first part alone: a fraction is refused, enterQty() returns false,
                // and the same editor then takes the whole number.
                split.mskQty->setText(QStringLiteral("1.5"));
                s.f.prompter.expectMessage(kInvalidSplitQty, Icon::Critical);
                QVERIFY(!split.enterQty());
            }
            split.mskQty->setText(quantities[i]);
            QVERIFY(split.enterQty());
        }
        QCOMPARE(split.runningTotal(), qint64(100));
        QCOMPARE(split.stbPanel2->text(), QStringLiteral("Total : 100"));
        s.f.prompter.expectYesNoCancel(kSaveSplitQuestion, Answer::Yes);
        split.Save();
    });
    s.select(1);
    QTest::keyClick(form->lvwTrdImp, Qt::Key_F11);
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(seen, (QStringList{"1002", "NIFTY", "S", "100.00", "12.5000", "C002"}));
    // The grid shows the parts in place of the row split.
    QCOMPARE(s.column(0), (QStringList{"1001", "1002", "1002", "1003"}));
    // Typed as "c003", the second part is stored as C003, unlike the inline correction, which
    // keeps the case. The cast makes the quantity compare as 33, however the column stores its
    // number.
    QCOMPARE(s.f.rows(QStringLiteral("SELECT ClientCode || ':' || CAST(TrdQty AS INTEGER) || ':' || ClientName FROM vTrdImp "
                                     "WHERE TradeNo = '1002' ORDER BY TradeId")),
             (QStringList{"C001:33:Abbott Ltd", "C003:67:Cee Three"}));
}

void TestTradeImportForm::failedReplaceThroughTheScreen() {
    Screen s;
    frmTradeImport* form = s.form;
    s.importFile(fixture(QStringLiteral("nsefo_online.txt")));
    // Makes the database refuse an update of a staged row, with a text the screen is expected to
    // pass on. The trigger fires for a row being updated, so the code looked for must be one that
    // is staged, here C002.
    s.f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON vTrdImp "
                                 "BEGIN SELECT RAISE(ABORT, 'the staged rows are locked'); END"));
    QStringList popped;
    // Replaces the popup: the lambda records which menu was asked for and triggers the single
    // replace at once, so the test does not wait for a click.
    form->setMenuPopup([&](QMenu* menu, const QPoint&) {
        popped << menu->objectName();
        form->mnuReplace_Single->trigger();
    });
    s.f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C002"))
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("C001"))
        .expectMessage(QStringLiteral("the staged rows are locked"), Icon::Critical);
    QTest::keyClick(form->lvwTrdImp, Qt::Key_F10);
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(popped, QStringList{"mnuReplace"});
    // After the refusal the grid still shows C002 for trade 1002.
    QCOMPARE(s.column(6), (QStringList{"T1AC", "C002", "c003"}));

    // Without the trigger the same command completes.
    s.f.db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // The popup replacement is still in force, so F10 takes the same path; the last prompt is now
    // the completion message.
    s.f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C002"))
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("C001"))
        .expectMessage(kReplaceComplete, Icon::Information);
    QTest::keyClick(form->lvwTrdImp, Qt::Key_F10);
    QCOMPARE(s.f.prompter.problems(), QString());
    QCOMPARE(s.column(6), (QStringList{"T1AC", "C001", "c003"}));
}

// Opens the screen through the main window instead of createTradeImport, so registration, window
// handling and key legend are covered too.
void TestTradeImportForm::menuItemOpensTheScreen() {
    tradesfixture::Fixture f;
    FixedClock clock;
    FakeHost host;
    RecordingCommands commands;
    Services services{f.prompter, host, clock, commands};
    f.ctx.vExCode = QStringLiteral("NSE-FO");
    MDIMain frame(f.ctx, services);
    frame.setEntryVisible(QStringLiteral("Import Trades"), true);
    QAction* item = frame.action(MenuAction::ImportTrades);
    // Making the entry visible does not enable it; registerTradeScreens does.
    QVERIFY(!item->isEnabled());
    registerTradeScreens(frame, f.ctx, services);
    QVERIFY(item->isEnabled());
    frame.show();
    item->trigger();
    const auto subs = frame.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    auto* form = qobject_cast<frmTradeImport*>(subs[0]->widget());
    QVERIFY(form);
    QVERIFY(subs[0]->isMaximized());
    QCOMPARE(frame.keyLegend(), kTradeImportLegend);
    // A second trigger while the screen is open adds no second window.
    item->trigger();
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
    // The list holds plain pointers. Alt+R closes and deletes the window, so a QPointer is taken
    // first to watch it go.
    QPointer<QMdiSubWindow> sub = subs[0];
    QTest::keyClick(form->cmbExchange, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(sub.isNull());
    QCOMPARE(frame.keyLegend(), QString());
}

void TestTradeImportForm::everyWindowClosedWhileADialogWaits_data() {
    QTest::addColumn<bool>("split");
    QTest::newRow("split") << true;
    QTest::newRow("product entry at save") << false;
}

void TestTradeImportForm::everyWindowClosedWhileADialogWaits() {
    // The main window unloading every form while the screen waited in its
    // split dialog or in the product entry deleted the screen, and that
    // dialog with it, under the call that was still running.
    QFETCH(bool, split);
    tradesfixture::Fixture f;
    FixedClock clock;
    FakeHost host;
    RecordingCommands commands;
    Services services{f.prompter, host, clock, commands};
    f.ctx.vExCode = QStringLiteral("NSE-FO");
    f.ctx.vSettCode = QStringLiteral("S001");
    // Takes product ABC out of the master so that saving has to stop for it and open the product
    // entry. The import itself still stages three rows without it.
    f.db().exec(QStringLiteral("DELETE FROM ScriptEquity WHERE ExCode = 'NSE-FO' AND NseSymbol = 'ABC'"));
    MDIMain frame(f.ctx, services);
    frame.setEntryVisible(QStringLiteral("Import Trades"), true);
    registerTradeScreens(frame, f.ctx, services);
    frame.show();
    frame.action(MenuAction::ImportTrades)->trigger();
    QPointer<QMdiSubWindow> sub = frame.mdiArea()->subWindowList().value(0);
    QVERIFY(sub);
    QPointer<frmTradeImport> form = qobject_cast<frmTradeImport*>(sub->widget());
    QVERIFY(form);
    // The broker is typed in because this test does not use Screen and so never sets the BrkCd
    // default.
    form->mskBrkCode->setText(QStringLiteral("BRK1"));
    form->mskSaudaDt->setText(QStringLiteral("03/03/2008"));
    form->cmbTrdType->setCurrentIndex(form->cmbTrdType->findText(QStringLiteral("Online")));
    form->txtPath->setText(fixture(QStringLiteral("nsefo_online.txt")));
    form->cmdImport->click();
    QCOMPARE(form->model()->rowCount(), 3);

    QString waitedIn;
    // Registered before the key that opens the dialog, since that key click does not return until
    // the dialog has ended. The callback closes all forms from inside the wait, and the screen has
    // to outlive that until its own call returns.
    whenModal([&](QWidget* dialog) {
        waitedIn = dialog->objectName();
        frame.unloadForms();
        // The dialog ends a turn later, as the session's end leaves it.
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
    });
    if (split) {
        form->lvwTrdImp->setCurrentIndex(form->model()->index(1, 0));
        form->lvwTrdImp->setFocus();
        QTest::keyClick(form->lvwTrdImp, Qt::Key_F11);
    } else {
        // The entry is rejected by the callback above, so the product stays missing, the user is
        // told so, and the save ends without writing.
        f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
            .expectMessage(missingProductMessage(QStringLiteral("ABC")), Icon::Critical)
            .expectMessage(productNotAddedMessage(QStringLiteral("ABC")), Icon::Information);
        QTest::keyClick(form->lvwTrdImp, Qt::Key_F3);
    }
    QCOMPARE(f.prompter.problems(), QString());
    // Shows that the callback ran and in which dialog; waitedIn would still be empty otherwise.
    QCOMPARE(waitedIn, split ? QStringLiteral("frmTradeSplit") : QStringLiteral("frmScriptEq"));
    // Deleted once the screen's call has returned; nothing was saved.
    QTRY_VERIFY(sub.isNull());
    // Deleting the window has to take the form with it.
    QVERIFY(form.isNull());
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));
}

// Creates a full QApplication, which widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTradeImportForm)
#include "tst_tradeimport_form.moc"
