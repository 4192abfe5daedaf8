// The share-accounting workspace offscreen, in a main window: the presets of
// the four Share items, Display, the lock, the keys, the Delete and Filter
// pop-up items.

#include "MDIMain.h"
#include "frmPrintOptions.h"
#include "../ShareFixture.h"
#include "../../../common/WhenModal.h"
#include "TradeDelete.h"
#include "TradeEntryHook.h"
#include "frmPopupMenu.h"
#include "frmTradeSumm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

using namespace quillon;
using namespace quillon::trades;

namespace {

// Most tests below build one Window each and drive the form through the main window's menu
// actions, reading the results from the form, the database and the lists kept here. The base
// Fixture supplies ctx, prompter, progress and the database helpers. Members are destroyed in
// reverse order, so frame goes before host, clock and commands.
struct Window : sharefixture::Fixture {
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    std::unique_ptr<MDIMain> frame;
    QList<TradeEntryRequest> entries;
    QStringList dialogs;
    // Each pair holds the menu asked for and the cash flag passed with it. The fake popup records
    // the request and shows nothing.
    QList<QPair<frmTradeSumm::Menu, bool>> popups;

    // The context gets its exchange and settlement before the main window is built from it, and
    // the screens are registered before any menu action is triggered. S001 is a settlement not yet
    // billed, so the form starts unlocked unless a test changes ctx before opening it.
    Window() {
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vSettCode = QStringLiteral("S001");
        frame = std::make_unique<MDIMain>(ctx, Services{prompter, host, clock, commands});
        frame->load();
        registerTradeSummScreens(*frame, ctx, Services{prompter, host, clock, commands});
        frame->show();
        // The opener is one shared hook, not a member of this window. If two Windows are alive,
        // the one built last receives the entries.
        tradeEntryOpener() = [this](QWidget*, const TradeEntryRequest& r) { entries << r; };
    }
    // The hook captured this, so it has to be emptied before the object goes. Otherwise a later
    // trade entry would call into a destroyed Window.
    ~Window() { tradeEntryOpener() = {}; }

    // Triggers the menu item as a user would, then looks the form up by its screen name; the
    // result is null if no such screen opened. Calling it again with another Share item can return
    // the same form in a new state. Pass fakes = false to keep the form's own dialogs, menus and
    // progress.
    frmTradeSumm* open(MenuAction item, bool fakes = true) {
        frame->action(item)->trigger();
        auto* ws = qobject_cast<frmTradeSumm*>(frame->findScreen(QStringLiteral("frmTradeSumm")));
        if (ws && fakes) {
            // The runner takes over the dialog. It notes the object name and deletes the dialog
            // without running it, so no key press in a test waits for a user.
            ws->setDialogRunner([this](QDialog* d) {
                dialogs << d->objectName();
                delete d;
            });
            auto popup = [this](frmTradeSumm::Menu m, bool cash, const QPoint&) { popups << qMakePair(m, cash); };
            ws->setMenuPopup(popup);
            // The form receives a progress object that it owns and destroys. A forwarder is handed
            // out each time, so the fixture's recorder outlives it and its values can be read
            // after the work is done.
            ws->setProgressFactory([this] { return std::unique_ptr<Progress>(new ForwardProgress(progress)); });
        }
        return ws;
    }

    // The fixture's recording progress, handed out as the form's own.
    struct ForwardProgress : Progress {
        explicit ForwardProgress(RecordingProgress& p) : to(p) {}
        void start(const QString& c, qint64 a, qint64 b) override { to.start(c, a, b); }
        void setStatus(const QString& t) override { to.setStatus(t); }
        void setValue(qint64 v) override { to.setValue(v); }
        void finish() override { to.finish(); }
        RecordingProgress& to;
    };

    // QVERIFY2 returns only from this helper. A failure marks the test as failed, but the calling
    // test goes on with its next line.
    void check() { QVERIFY2(prompter.ok(), qPrintable(prompter.problems())); }
};

// Sends press and release together. A behaviour that lasts only while the key is held needs
// separate keyPress and keyRelease calls.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }

// Reads the rows fetched so far, as rowCount() leaves out those still to be loaded. Use total()
// where the full number matters.
QStringList column(frmTradeSumm* ws, int c) {
    QStringList out;
    for (int r = 0; r < ws->model()->rowCount(); ++r) out << ws->model()->cellText(r, c);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. The slot ending in _data is
// not a test itself; it supplies the rows for the test of the same name.
class TestFrmTradeSumm : public QObject {
    Q_OBJECT
private slots:
    void modelFetchesInBlocks();
    void presetsFromEachShareItem_data();
    void presetsFromEachShareItem();
    void displayFillsTheRegister();
    void lockFollowsTheSettlementShown();
    void lockWhenOpenedByAPrintItem();
    void boxChecks();
    void summaryKeys();
    void deleteEntryOneRow();
    void deleteTickedRowsAndMultipleSelection();
    void deleteRefusedWhenBilledAfterShowing();
    void changeUccFromTheFilterPopup();
    void changeUccRefusedWithoutATrade();
    void clearFilterReloadsAndPrintMenu();
    void closedWhileADialogWaits();
};

void TestFrmTradeSumm::modelFetchesInBlocks() {
    SaudaListModel model;
    model.setColumns({{"TradeId", "Check", 0, Qt::AlignLeft, {}}, {"X", "X", 100, Qt::AlignLeft, {}}});
    QVector<qint64> ids;
    // 600 ids are more than two blocks of 256, so one fetch leaves plenty unfetched for the later
    // steps.
    for (qint64 i = 1; i <= 600; ++i) ids << i;
    QList<int> asked;
    bool failing = false;
    // The model gets all the keys at once and calls the lambda for the rows of one block at a
    // time. The lambda may return fewer rows than keys, or throw. It refers to the locals asked
    // and failing, which lets the test switch it to failure between two fetches.
    model.setKeyed(
        ids,
        [&](const QVector<qint64>& block) {
            if (failing) throw DbError(QStringLiteral("disk I/O error"));
            asked << int(block.size());
            QList<RegisterRow> rows;
            for (qint64 id : block)
                if (id % 100 != 0)  // every hundredth trade was deleted meanwhile
                    rows << RegisterRow{id, {RegisterCell{QString::number(id)}, RegisterCell{QStringLiteral("x")}}};
            return rows;
        },
        {});
    // Setting the keys loads nothing: no row is there yet, while total() already counts every key.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.total(), 600);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    // The first block holds ids 1 to 256. Ids 100 and 200 are missing from the answer, so 254 rows
    // arrive and the total drops from 600 to 598. The last fetched row, 253, is therefore id 256.
    QCOMPARE(asked, QList<int>({256}));
    QCOMPARE(model.rowCount(), 254);
    QCOMPARE(model.total(), 598);
    QCOMPARE(model.rowId(253), 256);
    // Row 254 is id 257, the first one not yet fetched, so row 300 is id 257 + 46 = 303. The tick
    // is reported as the pair of id and row, which shows that a row can be ticked by its key
    // before its cells are loaded.
    model.setTicked(300, true);  // not fetched yet
    QCOMPARE(model.tickedRows(), (QVector<QPair<qint64, int>>{{303, 300}}));
    QSignalSpy failed(&model, &SaudaListModel::fetchFailed);
    // An exception from the loader must not leave fetchMore(), which a view calls by itself while
    // scrolling. The model reports the text by signal, offers no further fetch and keeps the 254
    // rows it has.
    failing = true;
    model.fetchMore({});
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("disk I/O error"));
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.rowCount(), 254);
}

void TestFrmTradeSumm::presetsFromEachShareItem_data() {
    // The type streamed into a data row must match its column, so the menu item travels as an int
    // and is cast back to MenuAction in the test. The literals are turned into QString by Qt Test.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("state");
    // Tells whether the "Change UCC" entry is visible for this item. It is visible for both
    // registers and hidden for both summaries.
    QTest::addColumn<bool>("ucc");
    QTest::newRow("Sauda Register") << int(MenuAction::SaudaRegister) << "Share - Sauda Register"
                                    << "SAUDA REGISTER" << "SaudaReg" << true;
    QTest::newRow("Clientwise") << int(MenuAction::SaudaSummClientwise) << "Share - Clientwise Sauda Summary"
                                << "CLIENTWISE SAUDA SUMMARY" << "SaudaSumm" << false;
    QTest::newRow("Scripwise") << int(MenuAction::SaudaSummScripwise) << "Share - Serieswise Sauda Summary"
                               << "SERIESWISE SAUDA SUMMARY" << "SaudaSumm" << false;
    QTest::newRow("Charges Register") << int(MenuAction::ChargesRegister) << "Share - Charges Register"
                                      << "CHARGES REGISTER" << "ChargesReg" << true;
}

void TestFrmTradeSumm::presetsFromEachShareItem() {
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, state);
    QFETCH(bool, ucc);
    Window w;
    QVERIFY(w.frame->action(MenuAction(item))->isEnabled());
    frmTradeSumm* ws = w.open(MenuAction(item));
    QVERIFY(ws);
    QCOMPARE(ws->windowTitle(), caption);
    QCOMPARE(ws->lblTitle->text(), title);
    QCOMPARE(ws->vDispState, state);
    // Exchange and settlement come from the context, and the two dates from the settlement's own
    // range, the whole of March 2008.
    QCOMPARE(ws->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(ws->settlement(), QStringLiteral("S001"));
    QCOMPARE(ws->dateFrom(), QStringLiteral("01/03/2008"));
    QCOMPARE(ws->dateTo(), QStringLiteral("31/03/2008"));
    QCOMPARE(ws->vSettDtFrom, QStringLiteral("01/03/2008"));
    QVERIFY(!ws->vSettBillYN);
    // Edit and Delete stay disabled because opening the form loads no rows; Display has to be used
    // first.
    QVERIFY(!ws->button(QStringLiteral("Edit"))->isEnabled());
    QVERIFY(!ws->button(QStringLiteral("Delete"))->isEnabled());
    QCOMPARE(ws->model()->rowCount(), 0);
    QCOMPARE(w.frame->entryVisible(QStringLiteral("Change UCC")).value(), ucc);
    QCOMPARE(w.frame->keyLegend(), frmTradeSumm::kLegend);
    auto* sub = qobject_cast<QMdiSubWindow*>(ws->parentWidget());
    QVERIFY(sub && sub->isMaximized());

    // The print items read the workspace.
    auto* state_ = dynamic_cast<WorkspaceState*>(ws);
    QCOMPARE(state_->settlement(), QStringLiteral("S001"));

    // Closing hides "Change UCC" again.
    QPointer<frmTradeSumm> gone(ws);
    sub->close();
    // The form is not gone as soon as close() returns. The macro keeps the event loop running
    // until the deferred deletion has cleared the QPointer.
    QTRY_VERIFY(!gone);
    QCOMPARE(w.frame->entryVisible(QStringLiteral("Change UCC")).value(), false);
    w.check();
}

void TestFrmTradeSumm::displayFillsTheRegister() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    // Goes through the button's own key handling. The later steps call SetDataSource directly to
    // load the list.
    key(ws->cmdDisplay, Qt::Key_Return);
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 6)"));
    // The title is navy while the dates cover the whole settlement, and turns red further down
    // once the end date is moved back.
    QVERIFY(ws->lblTitle->styleSheet().contains(QStringLiteral("#000080")));
    // The default order is not by trade id. Trade 1 stands in row 2, which is why several tests
    // below select index(2, 0).
    QCOMPARE(column(ws, 0), QStringList({"2", "3", "1", "4", "6", "5"}));
    QVERIFY(ws->button(QStringLiteral("Edit"))->isEnabled());
    QVERIFY(ws->button(QStringLiteral("Delete"))->isEnabled());
    // Multiple selection is left off: check column hidden, Select All disabled.
    QVERIFY(!w.frame->action(MenuAction::MultipleSelection)->isChecked());
    QVERIFY(!w.frame->action(MenuAction::SelectAll)->isEnabled());
    QVERIFY(ws->lvwDisp->isColumnHidden(0));
    QVERIFY(ws->lvwDisp->isColumnHidden(11));  // Amount
    // The widths made for a narrower font never cut a heading or a shown cell short.
    const QAbstractItemView* cells = ws->lvwDisp;
    for (int c = 0; c < ws->model()->columnCount(); ++c) {
        if (ws->lvwDisp->isColumnHidden(c)) continue;
        // Asked through the QAbstractItemView pointer because QTreeView makes sizeHintForColumn
        // protected, while the base class has it public. The hint covers the cells; the next check
        // covers the heading.
        QVERIFY2(ws->lvwDisp->columnWidth(c) >= cells->sizeHintForColumn(c), qPrintable(QString::number(c)));
        QVERIFY2(ws->lvwDisp->columnWidth(c) >= ws->lvwDisp->header()->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
    }

    // One day less: a red title and the date criterion.
    ws->mskDtTo->setText(QStringLiteral("03/03/2008"));
    ws->SetDataSource(QString());
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 4)"));
    QVERIFY(ws->lblTitle->styleSheet().contains(QStringLiteral("#ff0000")));

    // A header click sorts by the query: Quantity, descending first.
    ws->mskDtTo->setText(QStringLiteral("31/03/2008"));
    ws->SetDataSource(QString());
    // The signal is emitted directly in place of a mouse click. The full date range was restored
    // first, so all six trades take part, and a second click on the same heading gives exactly the
    // reverse order.
    ws->lvwDisp->header()->sectionClicked(8);
    QCOMPARE(column(ws, 0), QStringList({"5", "3", "6", "1", "4", "2"}));
    ws->lvwDisp->header()->sectionClicked(8);
    QCOMPARE(column(ws, 0), QStringList({"2", "4", "1", "6", "3", "5"}));

    // Space shows the seller and buyer of the row; releasing hides the bar.
    ws->lvwDisp->setCurrentIndex(ws->model()->index(2, 0));
    // Press and release are sent apart because the bar is up only while Space is held. After the
    // ascending sort row 2 is again trade 1, sold by BRK1 and bought by C001.
    QTest::keyPress(ws->lvwDisp, Qt::Key_Space);
    QVERIFY(!ws->picHelp->isHidden());
    QCOMPARE(ws->lblHelp->text(), QStringLiteral("BRK1 - Big Broker PH : 999 | C001 - Abbott Ltd PH : 111"));
    QTest::keyRelease(ws->lvwDisp, Qt::Key_Space);
    QVERIFY(ws->picHelp->isHidden());
    QCOMPARE(ws->lblHelp->text(), QString());
    w.check();
}

void TestFrmTradeSumm::lockFollowsTheSettlementShown() {
    Window w;
    // Changed after the main window is built but before the form opens, as the form takes its
    // settlement from the context when it opens.
    w.ctx.vSettCode = QStringLiteral("S002");  // billed
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    QCOMPARE(ws->settlement(), QStringLiteral("S002"));
    QVERIFY(ws->vSettBillYN);
    ws->SetDataSource(QString());
    ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 0));
    // The expected messages stand in the order of the keys below: F9 for Add, F5 for Edit, Alt+D
    // for Delete.
    w.prompter.expectMessage(kAddLocked, Icon::Information)
        .expectMessage(kEditLocked, Icon::Information)
        .expectMessage(kDeleteLocked, Icon::Information);
    key(ws->lvwDisp, Qt::Key_F9);
    key(ws->lvwDisp, Qt::Key_F5);
    key(ws->lvwDisp, Qt::Key_D, Qt::AltModifier);
    w.check();
    // The lock is tested before anything opens, so neither the trade entry nor the Delete menu was
    // asked for.
    QVERIFY(w.entries.isEmpty());
    QVERIFY(w.popups.isEmpty());
    // Split and no-delivery marking are not locked.
    key(ws->lvwDisp, Qt::Key_F8);
    key(ws->lvwDisp, Qt::Key_F6);
    QCOMPARE(w.dialogs, QStringList({"frmSeriesSplit", "frmNDScrip"}));

    // Taking the open settlement releases the lock.
    ws->cmbSettCode->setEditText(QStringLiteral("s001"));
    // The code is typed in lower case and still matches; the entry request further down carries
    // S001. Return in the box is what reads the settlement again, and with it the dates and the
    // billed flag.
    key(ws->cmbSettCode->lineEdit(), Qt::Key_Return);
    QVERIFY(!ws->vSettBillYN);
    QCOMPARE(ws->dateFrom(), QStringLiteral("01/03/2008"));
    ws->SetDataSource(QString());
    key(ws->lvwDisp, Qt::Key_F9);
    ws->lvwDisp->setCurrentIndex(ws->model()->index(2, 0));
    key(ws->lvwDisp, Qt::Key_F5);
    key(ws->lvwDisp, Qt::Key_D, Qt::AltModifier);
    // F9 and F5 each make one entry request, while Alt+D only asks for a menu. The Add request
    // carries the form's exchange and settlement and the first day of its range; the Edit request
    // carries the id of the current row.
    QCOMPARE(w.entries.size(), 2);
    QCOMPARE(w.entries[0].status, QStringLiteral("Add"));
    QCOMPARE(w.entries[0].exchange, QStringLiteral("NSE-FO"));
    QCOMPARE(w.entries[0].settlement, QStringLiteral("S001"));
    QCOMPARE(w.entries[0].firstDate, QDate(2008, 3, 1));
    QCOMPARE(w.entries[1].status, QStringLiteral("Edit"));
    QCOMPARE(w.entries[1].tradeId, 1);
    QCOMPARE(w.popups.size(), 1);
    QCOMPARE(w.popups[0].first, frmTradeSumm::Menu::Delete);
    // The entry's reload runs the register again.
    w.db().exec(QStringLiteral("DELETE FROM Trade WHERE TradeId = 2"));
    w.entries[1].reload();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 5)"));

    // Billed meanwhile by another workstation: the next Add is refused.
    w.db().exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE SettCode = 'S001'"));
    // The update went straight to the database and the form was not reloaded, so its own flag
    // still says open. The refusal shows that Add reads the settlement's state again before it
    // opens the entry.
    w.prompter.expectMessage(kAddLocked, Icon::Information);
    key(ws->lvwDisp, Qt::Key_F9);
    QCOMPARE(w.entries.size(), 2);
    w.check();
}

void TestFrmTradeSumm::lockWhenOpenedByAPrintItem() {
    Window w;
    w.ctx.vSettCode = QStringLiteral("S002");  // billed
    QStringList reports;
    // The print dialog is replaced by a function that returns at once, and the report runner only
    // collects keys, so the print action finishes without a user.
    w.frame->setPrintDialogRunner([](frmPrintOptions&) {});
    w.frame->setReportRunner([&reports](const QString& key) { reports << key; });
    // The print item reads the workspace, which opens with its own defaults.
    w.frame->action(MenuAction::Print, 1)->trigger();
    // The form is looked up here and not through open(), because the print action must have opened
    // it by itself. The lock has to be right on this path too.
    auto* ws = qobject_cast<frmTradeSumm*>(w.frame->findScreen(QStringLiteral("frmTradeSumm")));
    QVERIFY(ws);
    QCOMPARE(ws->settlement(), QStringLiteral("S002"));
    QVERIFY(ws->vSettBillYN);
    QVERIFY(ws->locked());
    w.prompter.expectMessage(kAddLocked, Icon::Information);
    key(ws->lvwDisp, Qt::Key_F9);
    QVERIFY(w.entries.isEmpty());
    w.check();
}

void TestFrmTradeSumm::boxChecks() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    // Six wrong inputs give these six messages in turn: settlement S999, an end date one day past
    // the range, an end date before the start date, the impossible day 33, party ZZZ and series
    // NOPE. The start date 05/03/2008 lies within the range and is taken without a message.
    w.prompter.expectMessage(QStringLiteral("Invalid Settlement No."), Icon::Critical)
        .expectMessage(QStringLiteral("Date is out of Settlement Range."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid Date."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid Date."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid Party Code."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid Series Code."), Icon::Critical);
    ws->cmbSettCode->setEditText(QStringLiteral("S999"));
    key(ws->cmbSettCode->lineEdit(), Qt::Key_Return);
    ws->mskDtTo->setText(QStringLiteral("01/04/2008"));
    key(ws->mskDtTo, Qt::Key_Return);
    ws->mskDtFrom->setText(QStringLiteral("05/03/2008"));
    key(ws->mskDtFrom, Qt::Key_Return);
    ws->mskDtTo->setText(QStringLiteral("04/03/2008"));
    key(ws->mskDtTo, Qt::Key_Return);
    ws->mskDtTo->setText(QStringLiteral("33/03/2008"));
    key(ws->mskDtTo, Qt::Key_Return);

    // A valid settlement is entered again so that the filter steps work on S001.
    ws->cmbSettCode->setEditText(QStringLiteral("S001"));
    key(ws->cmbSettCode->lineEdit(), Qt::Key_Return);
    ws->chkDispFilt->setChecked(true);
    QCOMPARE(ws->chkDispFilt->text(), QStringLiteral("Filter On"));
    QVERIFY(!ws->frDispFilt->isHidden());
    QCOMPARE(ws->cmbExpiryDate->count(), 3);  // blank and the two expiries traded
    ws->mskFilt->setText(QStringLiteral("ZZZ"));
    // An unknown party is refused and its box emptied. A known one stays, and its name appears
    // beside it.
    key(ws->mskFilt, Qt::Key_Return);
    QCOMPARE(ws->mskFilt->text(), QString());
    ws->mskFilt->setText(QStringLiteral("C002"));
    key(ws->mskFilt, Qt::Key_Return);
    QCOMPARE(ws->lblFiltName->text(), QStringLiteral("Brown & Co"));
    ws->mskScpFilt->setText(QStringLiteral("NOPE"));
    key(ws->mskScpFilt, Qt::Key_Return);
    ws->mskScpFilt->setText(QStringLiteral("NIFTYC"));
    key(ws->mskScpFilt, Qt::Key_Return);
    QCOMPARE(ws->lblScpFiltName->text(), QStringLiteral("NIFTY MAR 5000 CE"));
    // The date checks above left 05/03 and 33/03 in the boxes at some point, so both dates are set
    // again. The result then depends on the party and the series alone, and only trade 4 meets
    // both.
    ws->mskDtFrom->setText(QStringLiteral("01/03/2008"));
    ws->mskDtTo->setText(QStringLiteral("31/03/2008"));
    ws->SetDataSource(QString());
    QCOMPARE(column(ws, 0), QStringList({"4"}));
    // Off: the filter boxes are emptied and the party counts no more.
    ws->chkDispFilt->setChecked(false);
    QCOMPARE(ws->mskFilt->text(), QString());
    QCOMPARE(ws->mskScpFilt->text(), QString());
    QVERIFY(ws->frDispFilt->isHidden());
    ws->SetDataSource(QString());
    QCOMPARE(ws->model()->total(), 6);

    // Another exchange takes its highest settlement, with its dates and lock.
    ws->cmbExchange->setCurrentIndex(ws->cmbExchange->findText(QStringLiteral("NSE-EQ")));
    // Picking the exchange in the combo box is not enough in these tests; Return on the box
    // follows it, and the settlement, dates and lock are checked after that.
    key(ws->cmbExchange, Qt::Key_Return);
    QCOMPARE(ws->settlement(), QStringLiteral("E001"));
    QCOMPARE(ws->vSettDtTo, QStringLiteral("31/03/2008"));
    w.check();
}

void TestFrmTradeSumm::summaryKeys() {
    Window w;
    // Has to be stored before the summary is loaded. It adds a sale of 5 ABCF from C001 to BRK1,
    // and the F11 step below counts on its effect.
    w.db().exec(QStringLiteral("INSERT INTO Trade (TradeId, ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, Qty, "
                               "Price, Multiplier, Buyer, Seller, BuyerPrice, SellerPrice) VALUES (8, 'NSE-FO', "
                               "'S001', '04/03/2008', 'T', 'FUTSTK', 'ABCF', 5, 101, 100, 'BRK1', 'C001', 101, 101)"));
    frmTradeSumm* ws = w.open(MenuAction::SaudaSummClientwise);
    ws->SetDataSource(QString());
    // Taken before F11, as the reference for both presses: the first hides exactly two rows, the
    // second brings them back.
    const int all = ws->model()->rowCount();
    QCOMPARE(column(ws, 1).first(), QStringLiteral("BRK1"));
    key(ws->lvwDisp, Qt::Key_F11);
    QVERIFY(ws->nonZeroOnly());
    QCOMPARE(ws->model()->rowCount(), all - 2);
    key(ws->lvwDisp, Qt::Key_F11);
    QCOMPARE(ws->model()->rowCount(), all);
    // Edit does nothing in the summary.
    ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 0));
    // A row is current, so F5 does nothing because of the summary itself and not for want of a
    // row.
    key(ws->lvwDisp, Qt::Key_F5);
    QVERIFY(w.entries.isEmpty());
    // The serieswise item keeps the same window.
    frmTradeSumm* again = w.open(MenuAction::SaudaSummScripwise);
    QCOMPARE(again, ws);
    ws->SetDataSource(QString());
    QCOMPARE(column(ws, 3).first(), QStringLiteral("NIFTY MAR FUT"));
    // F11 outside the summary does nothing.
    w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    // The flag is compared as well, since a change made here would not show in the register but
    // would surface in the next summary.
    const bool before = ws->nonZeroOnly();
    key(ws->lvwDisp, Qt::Key_F11);
    QCOMPARE(ws->nonZeroOnly(), before);
    w.check();
}

void TestFrmTradeSumm::deleteEntryOneRow() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    ws->lvwDisp->setCurrentIndex(ws->model()->index(2, 0));  // trade 1
    // The question comes first and the message only after the deletion, so the expectations are
    // queued in that order.
    w.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kTradeDeleted, Icon::Information);
    w.frame->action(MenuAction::DeleteEntry)->trigger();
    w.check();
    // The remaining trades keep their order, and the count in the title follows the list.
    QCOMPARE(column(ws, 0), QStringList({"2", "3", "4", "6", "5"}));
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 5)"));
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TradeId = 1")), 0);

    // Delete Entry does nothing while the charges register is shown.
    w.open(MenuAction::ChargesRegister);
    ws->SetDataSource(QString());
    ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 0));
    // A row is current here too, so it is the kind of list that stops the deletion. No prompt is
    // queued, and the four charge rows must remain.
    w.frame->action(MenuAction::DeleteEntry)->trigger();
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM ChrgReg")), 4);
    w.check();
}

void TestFrmTradeSumm::deleteTickedRowsAndMultipleSelection() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    QAction* multi = w.frame->action(MenuAction::MultipleSelection);
    multi->trigger();
    QVERIFY(multi->isChecked());
    QVERIFY(ws->multipleSelection());
    QVERIFY(!ws->lvwDisp->isColumnHidden(0));
    QVERIFY(w.frame->action(MenuAction::SelectAll)->isEnabled());

    // Only the last row ticked: exactly its trade goes.
    const QModelIndex last = ws->model()->index(5, 0);
    // Sets the check state through the model, the same call a view makes for a click on a check
    // box. Row 5 is trade 5. Ticking also selects the row in the view and turns its text red.
    QVERIFY(ws->model()->setData(last, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(ws->lvwDisp->selectionModel()->isRowSelected(5, {}));
    QCOMPARE(ws->model()->data(ws->model()->index(5, kTickColumn), Qt::ForegroundRole).value<QColor>(),
             QColor(255, 0, 0));
    w.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kTradeDeleted, Icon::Information);
    w.frame->action(MenuAction::DeleteEntry)->trigger();
    w.check();
    QCOMPARE(column(ws, 0), QStringList({"2", "3", "1", "4", "6"}));
    // The progress runs over all six rows shown, not over the one ticked, and ends at its maximum.
    QCOMPARE(w.progress.maximum, 6);
    QCOMPARE(w.progress.value, 6);

    // Toggling twice keeps the ticks.
    ws->model()->setData(ws->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    multi->trigger();
    multi->trigger();
    QVERIFY(ws->model()->ticked(0));

    // Select All, then everything goes; the list ends empty.
    w.frame->action(MenuAction::SelectAll)->trigger();
    // Row 0 was ticked already and stays so: Select All sets every tick and does not reverse them.
    // Five rows are left after the first deletion.
    QCOMPARE(ws->model()->tickedRows().size(), 5);
    w.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kTradeDeleted, Icon::Information);
    w.frame->action(MenuAction::DeleteEntry)->trigger();
    w.check();
    QCOMPARE(ws->model()->total(), 0);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE SettCode = 'S001'")), 0);
    QVERIFY(!ws->button(QStringLiteral("Delete"))->isEnabled());

    // A reload leaves multiple selection off.
    ws->SetDataSource(QString());
    QVERIFY(!multi->isChecked());
    QVERIFY(!ws->multipleSelection());
    QVERIFY(!w.frame->action(MenuAction::SelectAll)->isEnabled());
    QVERIFY(ws->lvwDisp->isColumnHidden(0));
}

void TestFrmTradeSumm::deleteRefusedWhenBilledAfterShowing() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 0));
    w.db().exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE SettCode = 'S001'"));
    // The form still believes the settlement open, so the question is asked. The lock is read
    // again after the Yes, and the message replaces the deletion. The list and the table both keep
    // their six trades.
    w.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kDeleteLocked, Icon::Information);
    w.frame->action(MenuAction::DeleteEntry)->trigger();
    w.check();
    QCOMPARE(ws->model()->total(), 6);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE SettCode = 'S001'")), 6);
}

void TestFrmTradeSumm::changeUccFromTheFilterPopup() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    // The menu action belongs to the main window, so the test first makes sure that this form is
    // the active screen.
    QCOMPARE(w.frame->activeScreen(), ws);
    ws->lvwDisp->setCurrentIndex(ws->model()->index(2, 0));  // trade 1, Ucc "U1"
    // The input has small letters and an apostrophe. The code must be stored in capitals, and the
    // quote must reach the database as part of the value without ending an SQL string.
    w.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), QStringLiteral("new'1"))
        .expectMessage(kUccUpdated, Icon::Information);
    w.frame->action(MenuAction::ChangeUCC)->trigger();
    w.check();
    QCOMPARE(ws->model()->cellText(2, 17), QStringLiteral("NEW'1"));
    // The cell shown and the stored value are checked apart, as either could be updated without
    // the other.
    QCOMPARE(w.rows(QStringLiteral("SELECT Ucc FROM Trade WHERE TradeId = 1")), QStringList{"NEW'1"});

    // The cash register keeps Ucc in another column.
    ws->cmbExchange->setCurrentIndex(ws->cmbExchange->findText(QStringLiteral("NSE-EQ")));
    key(ws->cmbExchange, Qt::Key_Return);
    ws->SetDataSource(QString());
    ws->lvwDisp->setCurrentIndex(ws->model()->index(1, 0));  // trade 12
    w.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), QStringLiteral("c9"))
        .expectMessage(kUccUpdated, Icon::Information);
    w.frame->action(MenuAction::ChangeUCC)->trigger();
    w.check();
    QCOMPARE(ws->model()->cellText(1, 15), QStringLiteral("C9"));
}

void TestFrmTradeSumm::changeUccRefusedWithoutATrade() {
    Window w;
    // A query that lists every trade with its code, run before and after. COALESCE is needed
    // because joining NULL to a text gives NULL in SQL, which would lose the trade id as well.
    const QString before = QStringLiteral("SELECT TradeId || ':' || COALESCE(Ucc, '') FROM Trade ORDER BY TradeId");
    const QStringList stored = w.rows(before);
    struct Case {
        MenuAction item;
        bool selectRow;
        QString message;
    };
    // The first three lists have no Ucc column, so a selected row does not help. The charges
    // register is refused although its menu entry is visible. The last case has the column but no
    // row.
    const QList<Case> cases = {
        {MenuAction::ChargesRegister, true, kNoUccColumn},
        {MenuAction::SaudaSummClientwise, true, kNoUccColumn},
        {MenuAction::SaudaSummScripwise, true, kNoUccColumn},
        {MenuAction::SaudaRegister, false, kNoTradeSelected},
    };
    for (const Case& c : cases) {
        frmTradeSumm* ws = w.open(c.item);
        ws->SetDataSource(QString());
        QVERIFY(ws->model()->rowCount() > 0);
        // The row is set or cleared explicitly after each load, so the message does not depend on
        // what the view made current by itself.
        if (c.selectRow) ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 0));
        else ws->lvwDisp->setCurrentIndex(QModelIndex());
        QCOMPARE(w.frame->activeScreen(), ws);
        w.prompter.expectMessage(c.message, Icon::Critical);
        w.frame->action(MenuAction::ChangeUCC)->trigger();
        w.check();
    }
    QCOMPARE(w.rows(before), stored);
}

void TestFrmTradeSumm::clearFilterReloadsAndPrintMenu() {
    Window w;
    frmTradeSumm* ws = w.open(MenuAction::SaudaRegister);
    ws->SetDataSource(QString());
    // The column filter takes rows off the list only; Clear Filter brings them back.
    QVERIFY(filterListRows(ws->lvwDisp, 2, columnFilterRule(QStringLiteral("T"))));
    QCOMPARE(column(ws, 0), QStringList({"2", "1", "6", "5"}));
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE SettCode = 'S001'")), 6);
    w.frame->clearFilter();
    QCOMPARE(ws->model()->total(), 6);

    // Print: the main window's own Print menu, Delivery Statement only for cash.
    Window real;
    // Opened without the fakes, so that Alt+P shows the main window's real menu and not a record
    // of the request.
    frmTradeSumm* own = real.open(MenuAction::SaudaRegister, false);
    QAction* delivery = real.frame->action(QStringLiteral("mnuPrnDelivery"));
    QMenu* openPs = real.frame->menu(QStringLiteral("mnuPrnOpenPs"));
    key(own->lvwDisp, Qt::Key_P, Qt::AltModifier);
    QMenu* print = real.frame->popupMenu(MDIMain::Popup::SharePrint);
    QVERIFY(print->isVisible());
    // The two entries are opposites: NSE-FO has the open position menu and no delivery statement,
    // NSE-EQ the other way round. They are set again each time the menu is shown, so the second
    // Alt+P reflects the new exchange.
    QVERIFY(!delivery->isEnabled());
    QVERIFY(openPs->menuAction()->isEnabled());
    print->close();
    own->cmbExchange->setCurrentIndex(own->cmbExchange->findText(QStringLiteral("NSE-EQ")));
    key(own->cmbExchange, Qt::Key_Return);
    key(own->lvwDisp, Qt::Key_P, Qt::AltModifier);
    QVERIFY(delivery->isEnabled());
    QVERIFY(!openPs->menuAction()->isEnabled());
    print->close();
    real.check();
    w.check();
}

// Defines main() for the test class. The slot defined after it still runs, because the list of
// tests comes from the class declaration.
QTEST_MAIN(TestFrmTradeSumm)
// The split, no-delivery and trade entry dialogs are children of the
// register: closing it while one waits deletes it only once the call that
// opened the dialog has returned.
void TestFrmTradeSumm::closedWhileADialogWaits() {
    // Each key gets a new Window, since the form of the previous round is destroyed.
    for (const Qt::Key k : {Qt::Key_F8, Qt::Key_F6, Qt::Key_F9}) {
        Window w;
        QPointer<frmTradeSumm> ws = w.open(MenuAction::SaudaRegister);
        QVERIFY(ws);
        ws->SetDataSource(QString());
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(ws->parentWidget());
        QVERIFY(sub);
        bool ran = false, aliveAfterTheDialog = false;
        const auto closeWhileWaiting = [&] {
            ran = true;
            // The windows are unloaded from inside a nested event loop, as happens when a user
            // closes the program while a dialog is open. The form is checked right afterwards,
            // while the call that opened the dialog is still on the stack; were it deleted by
            // then, that call would return into a destroyed object.
            closeInsideANestedLoop([&] { w.frame->unloadForms(); });
            aliveAfterTheDialog = !ws.isNull();
        };
        // The dialog is a child of the form and may go with it while it waits. The QPointer is
        // null in that case, and deleting null does nothing.
        ws->setDialogRunner([&](QDialog* d) {
            QPointer<QDialog> dialog(d);
            closeWhileWaiting();
            delete dialog.data();
        });
        // F9 reaches its dialog through this hook and not through the dialog runner, so both have
        // to close the form.
        tradeEntryOpener() = [&](QWidget*, const TradeEntryRequest&) { closeWhileWaiting(); };
        QTest::keyClick(ws->lvwDisp, k);
        // Tells a key that opened nothing apart from a form that was deleted too early.
        QVERIFY2(ran, qPrintable(QString::number(k)));
        QVERIFY2(aliveAfterTheDialog, qPrintable(QString::number(k)));
        // Once the key handling has returned, the form and its sub-window must really go. The
        // waiting macro lets the event loop carry out the deferred deletion.
        QTRY_VERIFY(ws.isNull());
        QTRY_VERIFY(sub.isNull());
        w.check();
    }
}

#include "tst_frmtradesumm.moc"
