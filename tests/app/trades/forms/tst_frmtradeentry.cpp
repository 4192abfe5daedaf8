// The manual trade entry on screen, opened as the workspace opens it: through
// the opener the trade screens' registration sets. Adding through Enter from
// the settlement to the buyer (the option type, the market lot question, the
// default broker), the checks of each box with their messages, the save's
// own checks, billed settlements, an edit that keeps stored values the lists
// lack, the keys F3, Esc, F9 and F12, placement over the workspace and a
// database error.

#include "../TradesFixture.h"
#include "MDIMain.h"
#include "TradeEntryHook.h"
#include "TradeScreens.h"
#include "frmParty.h"
#include "frmScript.h"
#include "frmTradeEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace quillon;
using namespace quillon::trades;

namespace {

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The base fixture brings the database and the prompter; this adds the main window, a workspace
// and counters for what the entry calls back. Tests go through run(), which opens the entry
// modally and acts on it from inside its event loop.
struct Screen : tradesfixture::Fixture {
    FixedClock clock;
    FakeHost host;
    RecordingCommands commands;
    // The prompter comes from the base, the other three from the members above, which therefore
    // have to be declared first.
    Services services{prompter, host, clock, commands};
    std::unique_ptr<MDIMain> frame;
    QWidget workspace;
    // Counts the calls of the request's reload, which the entry makes after a successful save.
    int reloads = 0;
    // One line per F12 press: caption and filter for a list, "date" for the calendar.
    QStringList picks;
    QStringList newSeries;
    int newParties = 0;
    // True when run() had to close the entry itself, so a test can tell that from an entry that
    // closed on its own.
    bool leftOpen = false;
    bool masterScreens = false;  // F9 opens the masters' own screens

    Screen() {
        // Of the 5000 strike there is a call and no put, which the check with "PE" relies on. The
        // lot of 50 decides which quantities raise a question.
        tradesfixture::insertRows(
            db(),
            QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                           "Multiplier, QuotMultiplier, ScpType, OpType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {{"NSE-FO", "NIFTYF080327", "NIFTY MAR FUT", 0, "27/03/2008", 50, 1, 1, "FUTIDX", ""},
             {"NSE-FO", "NIFTYP080327 5000 CE", "NIFTY 27MAR 5000 CE", 5000, "27/03/2008", 50, 1, 1, "OPTIDX", "CE"}});
        // BRK2 becomes the default broker of NSE-FO. NSE-EQ gets none, and cashSegment counts on
        // that.
        setIni(QStringLiteral("NSE-FO"), QStringLiteral("BrkCd"), QStringLiteral("BRK2"));
        frame = std::make_unique<MDIMain>(ctx, services);
        // Sets the opener that run() calls, so the entry opens the way the application opens it.
        registerTradeScreens(*frame, ctx, services);
        workspace.setObjectName(QStringLiteral("frmTradeSumm"));
        // A fixed place and size, against which the test measures where the entry appears.
        workspace.setGeometry(40, 30, 1000, 700);
        workspace.show();
    }

    TradeEntryRequest request(const QString& status, qint64 id = 0, const QString& exchange = QStringLiteral("NSE-FO"),
                              const QString& settlement = QStringLiteral("S001")) {
        TradeEntryRequest r;
        r.status = status;
        r.tradeId = id;
        r.exchange = exchange;
        r.settlement = settlement;
        // 3 March 2008 lies inside the fixture's settlements and is the date a new entry starts
        // with.
        r.firstDate = QDate(2008, 3, 3);
        // Captures this Screen, so the request must not be used after it is gone.
        r.reload = [this] { ++reloads; };
        return r;
    }

    // Opens the entry through the opener and runs steps on it while it is
    // shown modally; a form the steps leave open is closed afterwards.
    // False when no entry was shown.
    bool run(const TradeEntryRequest& r, const std::function<void(frmTradeEntry&)>& steps) {
        bool shown = false;
        QObject guard;
        // Queued before the opener is called, because that call does not return while the entry is
        // shown; the timer fires inside the entry's event loop. If no entry appears, guard is
        // destroyed on leaving run() and takes the timer with it, so the lambda never runs on dead
        // variables.
        QTimer::singleShot(0, &guard, [&] {
            // Null when the modal window is something other than a trade entry, or when there is
            // none; run() then reports false.
            auto* form = qobject_cast<frmTradeEntry*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            // Replaces the pick list: it answers at once with a fixed choice and leaves code, name
            // and extra values in the context, where the entry reads them.
            form->setPickList([this](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
                // Notes the filter's text without its bound values, so the tests compare which
                // conditions are asked for.
                picks << caption + u'|' + filter.sql;
                if (caption == QLatin1String("Party List")) {
                    ctx.vListCode = QStringLiteral("C002");
                    ctx.vListName = QStringLiteral("Brown & Co");
                } else if (caption == QLatin1String("Product List")) {
                    ctx.vListCode = QStringLiteral("ABC");
                    ctx.vListName = QStringLiteral("Abc Ltd");
                    ctx.vListExtra = {QStringLiteral("1"), QStringLiteral("ABC"), QStringLiteral("1"), QString()};
                } else {
                    ctx.vListCode = QStringLiteral("NIFTYF080327");
                    ctx.vListName = QStringLiteral("NIFTY MAR FUT");
                    // For a series the order is expiry date, market lot, multiplier. The entry
                    // copies them to its labels by position.
                    ctx.vListExtra = {QStringLiteral("27/03/2008"), QStringLiteral("50"), QStringLiteral("1"),
                                      QString()};
                }
                code->setText(ctx.vListCode);
            });
            form->setPickDate([this](QLineEdit* box) {
                picks << QStringLiteral("date");
                box->setText(QStringLiteral("31/03/2008"));
            });
            // Without these replacements F9 opens the real master screens, which
            // f9OpensTheMastersScreens wants. The flag is read here, so it must be set before
            // run().
            if (!masterScreens) {
                form->setNewSeries([this](const QString& ex, const QString& typed) { newSeries << ex + u'|' + typed; });
                form->setNewParty([this] { ++newParties; });
            }
            QVERIFY(QTest::qWaitForWindowActive(form));
            steps(*form);
            // A failed check returns from the steps early and leaves the entry open. Unless it is
            // closed, the opener never returns and the test hangs. done() is used because close()
            // would raise the exit question.
            if (form->isVisible()) {
                leftOpen = true;
                form->done(QDialog::Rejected);
            }
        });
        // Blocks until the entry has closed; the steps have run by the time it returns.
        tradeEntryOpener()(&workspace, r);
        return shown;
    }

    // Enter is what makes the entry check a box and move on. Setting the text alone does neither,
    // which saveChecksTheBoxesAgain makes use of.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void choose(QComboBox* box, const QString& text) {
        box->setFocus();
        // findText gives -1 for a text the list lacks, which clears the choice.
        box->setCurrentIndex(box->findText(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Passes a box with the value it already has, so its check runs on unchanged content.
    static void enter(QWidget* w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    void exitEntry(frmTradeEntry& form) {
        // Leaving always asks, so the answer has to be scripted before the key is sent.
        prompter.expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::Yes);
        QTest::keyClick(&form, Qt::Key_Escape);
    }

    // Stores a trade behind the entry's back, with values the form would not offer. The row holds
    // fifteen values in the order of the columns; buyer and seller are each followed by their
    // price, and BillFlag is fixed at 0.
    qint64 storedTrade(const QVariantList& row) {
        db().exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                                 "ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                  row);
        // Ids grow, so the highest one is the row just stored.
        return db().scalar(QStringLiteral("SELECT max(TradeId) FROM Trade")).toLongLong();
    }

    // Ordered by id, so trades appear in the order they were saved.
    QStringList trades() {
        return rows(QStringLiteral("SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, "
                                   "Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag "
                                   "FROM Trade ORDER BY TradeId"));
    }
};

// A good trade typed into the boxes without Enter: NIFTY March futures,
// 50 at 10, C001 selling to BRK1.
void typeGoodTrade(frmTradeEntry& f) {
    // Settlement, date and flag keep the defaults of the request. As no box is passed with Enter,
    // the labels stay empty and the save has to look up and check everything itself.
    f.cmbTrdType->setCurrentIndex(f.cmbTrdType->findText(QStringLiteral("FUTIDX")));
    f.mskScpCode->setText(QStringLiteral("NIFTYF080327"));
    f.mskQty->setText(QStringLiteral("50"));
    f.mskPrice->setText(QStringLiteral("10"));
    f.mskSeller->setText(QStringLiteral("C001"));
    f.mskBuyer->setText(QStringLiteral("BRK1"));
}

// A macro and not a function, so that a failure reports the caller's line and returns from the
// caller.
#define PROMPTS_OK(s) QVERIFY2((s).prompter.ok(), qPrintable((s).prompter.problems()))

} // namespace

class TestFrmTradeEntry : public QObject {
    Q_OBJECT
private slots:
    void addsTradesThroughEnter();
    void boxChecksKeepTheFocus();
    void saveChecksTheBoxesAgain();
    void billedSettlementIsRefusedAtSave();
    void editKeepsUnlistedValuesAndClosesAfterSave();
    void keys();
    void cashSegment();
    void f9OpensTheMastersScreens();
    void databaseErrorKeepsTheEntry();
};

void TestFrmTradeEntry::addsTradesThroughEnter() {
    Screen s;
    // An empty opener would throw when called, so this names the cause first.
    QVERIFY(tradeEntryOpener());
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        QCOMPARE(f.objectName(), QStringLiteral("frmTradeEntry"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Trade Entry (NSE-FO)"));
        QVERIFY(f.isModal());
        QCOMPARE(f.stTradeEntryPanel1->text(), QStringLiteral("F1 - HELP | F3 - SAVE | ESC - EXIT"));
        QVERIFY(f.findChild<QStatusBar*>(QStringLiteral("stTradeEntry")));
        QCOMPARE(f.mskScpCode->toolTip(), QStringLiteral("Press F9 for new script"));
        QCOMPARE(f.mskSeller->toolTip(), QStringLiteral("Press F9 for new party"));
        QCOMPARE(f.mskBuyer->toolTip(), QStringLiteral("Press F9 for new party"));
        QCOMPARE(f.cmdSave->text(), QStringLiteral("&Save"));
        QCOMPARE(f.cmdCancel->text(), QStringLiteral("Cancel"));
        // The client prices are kept in labels the user does not see; their text is still filled
        // and tested below.
        QVERIFY(!f.lblSellerPrice->isVisible());
        QVERIFY(!f.lblBuyerPrice->isVisible());
        // Over the workspace: its left edge, the dialog's foot at the workspace's foot.
        const QPoint ws = s.workspace.mapToGlobal(QPoint(0, 0));
        QCOMPARE(f.frameGeometry().left(), ws.x());
        // Top plus height, not bottom(): for a QRect, bottom() is one less, so 700 high from 30
        // gives 729 and not 730.
        QCOMPARE(f.frameGeometry().top() + f.frameGeometry().height(), ws.y() + s.workspace.height());

        // The defaults of a new trade.
        QCOMPARE(items(f.cmbSettCode), (QStringList{"S002", "S001"}));
        // S002 heads the list, so the choice comes from the request and not from the first entry.
        QCOMPARE(f.cmbSettCode->currentText(), QStringLiteral("S001"));
        QCOMPARE(f.mskTradeDate->text(), QStringLiteral("03/03/2008"));
        QCOMPARE(items(f.cmbTrdFlag), (QStringList{"B", "C", "E", "S", "T"}));
        QCOMPARE(f.cmbTrdFlag->currentText(), QStringLiteral("T"));
        QCOMPARE(items(f.cmbTrdType), (QStringList{"FUTSTK", "FUTIDX", "FUTIVX", "OPTSTK", "OPTIDX"}));
        // No type is chosen at first, so the user has to pick one; the check of this box refuses
        // an empty choice.
        QCOMPARE(f.cmbTrdType->currentIndex(), -1);
        QCOMPARE(items(f.cmbCallPut), (QStringList{"CE", "PE"}));
        QCOMPARE(f.mskQty->text(), QStringLiteral("0"));
        QCOMPARE(f.mskPrice->text(), QStringLiteral("0"));
        QVERIFY(f.cmbSettCode->hasFocus());

        Screen::enter(f.cmbSettCode);
        // Accepting the settlement loads its date range, shown in the tooltip and used to check
        // the trade date next.
        QCOMPARE(f.cmbSettCode->toolTip(), QStringLiteral("Date From 01/03/2008 To 31/03/2008"));
        QVERIFY(f.mskTradeDate->hasFocus());
        QTest::keyClick(f.mskTradeDate, Qt::Key_Return);
        QVERIFY(f.cmbTrdFlag->hasFocus());
        QTest::keyClick(f.cmbTrdFlag, Qt::Key_Return);
        QVERIFY(f.cmbTrdType->hasFocus());
        Screen::choose(f.cmbTrdType, QStringLiteral("OPTIDX"));
        // An option type makes the call or put box usable and sends the focus there; a future
        // skips it, as the second trade shows.
        QVERIFY(f.cmbCallPut->isEnabled());
        QVERIFY(f.cmbCallPut->hasFocus());
        QCOMPARE(f.cmbCallPut->currentIndex(), -1);
        Screen::choose(f.cmbCallPut, QStringLiteral("CE"));
        QVERIFY(f.mskScpCode->hasFocus());
        // The code is looked up with the chosen type and option type, and the labels take name,
        // expiry, lot and multiplier from the series found.
        Screen::type(f.mskScpCode, QStringLiteral("NIFTYP080327 5000 CE"));
        QCOMPARE(f.lblScpName->text(), QStringLiteral("NIFTY 27MAR 5000 CE"));
        QCOMPARE(f.lblExpiryDate->text(), QStringLiteral("27/03/2008"));
        QCOMPARE(f.lblMktLot->text(), QStringLiteral("50"));
        QCOMPARE(f.lblMultiplier->text(), QStringLiteral("1"));
        QVERIFY(f.mskQty->hasFocus());

        // 25 of a lot of 50: asked; No resets the box and keeps the focus.
        s.prompter.expectYesNo(QStringLiteral("Quantity must be in multiple of Market Lot.\rAre You Sure ?"),
                               Answer::No);
        // 25 divided by 50 leaves 25, so the question comes up.
        Screen::type(f.mskQty, QStringLiteral("25"));
        PROMPTS_OK(s);
        QCOMPARE(f.mskQty->text(), QStringLiteral("0"));
        QVERIFY(f.mskQty->hasFocus());
        // Two whole lots, so no question comes; an unexpected one would be reported by the next
        // prompt check.
        Screen::type(f.mskQty, QStringLiteral("100"));
        QVERIFY(f.mskPrice->hasFocus());
        Screen::type(f.mskPrice, QStringLiteral("12.5"));
        // A price that passes its check is copied to both client prices, so they start out without
        // brokerage.
        QCOMPARE(f.lblSellerPrice->text(), QStringLiteral("12.5"));
        QCOMPARE(f.lblBuyerPrice->text(), QStringLiteral("12.5"));
        QVERIFY(f.mskSeller->hasFocus());
        // A client seller: the buyer becomes the exchange's default broker.
        Screen::type(f.mskSeller, QStringLiteral("c001"));
        // Typed as c001 and found without regard to case; the stored row below has C001.
        QCOMPARE(f.lblSellerName->text(), QStringLiteral("Abbott Ltd"));
        QCOMPARE(f.mskBuyer->text(), QStringLiteral("BRK2"));
        QCOMPARE(f.lblBuyerName->text(), QStringLiteral("Floor Broker"));
        QVERIFY(f.mskBuyer->hasFocus());
        QTest::keyClick(f.mskBuyer, Qt::Key_Return);
        QVERIFY(f.cmdSave->hasFocus());

        // Two prompts in the order they must appear: the question before anything is checked or
        // written, the message after the trade is stored.
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information);
        QTest::keyClick(f.cmdSave, Qt::Key_F3);
        PROMPTS_OK(s);
        // The workspace is told once per saved trade, so its list can show the new row while the
        // entry stays open.
        QCOMPARE(s.reloads, 1);
        // Ready for the next trade: the type and option type stay.
        QVERIFY(f.isVisible());
        QVERIFY(f.cmbSettCode->hasFocus());
        QCOMPARE(f.mskScpCode->text(), QString());
        QCOMPARE(f.lblScpName->text(), QString());
        QCOMPARE(f.lblMktLot->text(), QString());
        QCOMPARE(f.lblMultiplier->text(), QStringLiteral("1"));
        QCOMPARE(f.mskQty->text(), QStringLiteral("0"));
        // The three texts joined are empty only if each of them is, so one comparison covers all.
        QCOMPARE(f.mskSeller->text() + f.mskBuyer->text() + f.lblBuyerPrice->text(), QString());
        QCOMPARE(f.cmbTrdType->currentText(), QStringLiteral("OPTIDX"));
        QCOMPARE(f.cmbCallPut->currentText(), QStringLiteral("CE"));

        // A second trade, a future saved with the button; then No and Yes to leaving.
        Screen::choose(f.cmbTrdType, QStringLiteral("FUTIDX"));
        // Going back to a future disables the option box although it still showed CE; the stored
        // row has an empty InsType.
        QVERIFY(!f.cmbCallPut->isEnabled());
        QVERIFY(f.mskScpCode->hasFocus());
        Screen::type(f.mskScpCode, QStringLiteral("niftyf080327"));
        Screen::type(f.mskQty, QStringLiteral("50"));
        Screen::type(f.mskPrice, QStringLiteral("5010"));
        Screen::type(f.mskSeller, QStringLiteral("BRK1"));
        // Contrast with the first trade: C001 as seller brought in BRK2, while a broker as seller
        // leaves the other side for the user to name.
        QCOMPARE(f.mskBuyer->text(), QString());  // a broker seller empties the buyer
        Screen::type(f.mskBuyer, QStringLiteral("C003"));
        // The third prompt belongs to Escape, not to the save. No keeps the entry open, so leaving
        // takes a second Escape.
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information)
            .expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::No);
        f.cmdSave->click();
        QTest::keyClick(f.mskSeller, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        s.exitEntry(f);
        PROMPTS_OK(s);
        QVERIFY(!f.isVisible());
    }));
    // Shows that Escape and Yes closed the entry, not the clean-up in run().
    QVERIFY(!s.leftOpen);
    QCOMPARE(s.reloads, 2);
    // The option names BRK2, the default from the settings, as buyer. The future has C003 and an
    // empty option type. Client prices equal the trade price in both.
    QCOMPARE(s.trades(), (QStringList{"NSE-FO|S001|03/03/2008|T|OPTIDX|CE|NIFTYP080327 5000 CE|NIFTY 27MAR 5000 CE|"
                                      "100|12.5|1|BRK2|12.5|C001|12.5|0",
                                      "NSE-FO|S001|03/03/2008|T|FUTIDX||NIFTYF080327|NIFTY MAR FUT|50|5010|1|C003|"
                                      "5010|BRK1|5010|0"}));
}

void TestFrmTradeEntry::boxChecksKeepTheFocus() {
    Screen s;
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        s.prompter.expectMessage(QStringLiteral("Invalid Settlement Code."), Icon::Critical);
        f.cmbSettCode->setFocus();
        // The box can be typed into, so it may hold a code its list lacks, and the check has to
        // catch that.
        f.cmbSettCode->setEditText(QStringLiteral("S999"));
        QTest::keyClick(f.cmbSettCode, Qt::Key_Return);
        PROMPTS_OK(s);
        QVERIFY(f.cmbSettCode->hasFocus());

        // The billed settlement is taken by its box (the save refuses it);
        // the dates checked are those of the settlement last accepted.
        f.cmbSettCode->setEditText(QStringLiteral("s001"));
        QTest::keyClick(f.cmbSettCode, Qt::Key_Return);
        // The typed s001 is replaced by the code as it is stored.
        QCOMPARE(f.cmbSettCode->currentText(), QStringLiteral("S001"));
        // One day before the settlement, one day after it, and a date that does not exist. 2008 is
        // a leap year, so 29 February is a real date and fails on the range, not on the calendar.
        for (const auto& [date, message] : QList<QPair<QString, QString>>{
                 {QStringLiteral("29/02/2008"), QStringLiteral("Date Out Of Settlement Range.")},
                 {QStringLiteral("01/04/2008"), QStringLiteral("Date Out Of Settlement Range.")},
                 {QStringLiteral("31/02/2008"), QStringLiteral("Invalid Date.")}}) {
            s.prompter.expectMessage(message, Icon::Critical);
            Screen::type(f.mskTradeDate, date);
            QVERIFY(f.mskTradeDate->hasFocus());
        }
        // The last day of the settlement still counts as inside.
        Screen::type(f.mskTradeDate, QStringLiteral("31/03/2008"));
        QVERIFY(f.cmbTrdFlag->hasFocus());
        s.prompter.expectMessage(QStringLiteral("B/f sauda can be entered only in 01/03/2008 date."), Icon::Critical);
        // The date is now 31/03/2008, and a brought-forward trade is accepted on the settlement's
        // first day alone. The refused flag falls back to T.
        Screen::choose(f.cmbTrdFlag, QStringLiteral("B"));
        QCOMPARE(f.cmbTrdFlag->currentText(), QStringLiteral("T"));
        QVERIFY(f.cmbTrdFlag->hasFocus());
        Screen::choose(f.cmbTrdFlag, QStringLiteral("C"));
        QVERIFY(f.cmbTrdType->hasFocus());
        s.prompter.expectMessage(QStringLiteral("Invalid Trade Type."), Icon::Critical);
        // Nothing is chosen in the box yet, and Enter must not let that pass.
        QTest::keyClick(f.cmbTrdType, Qt::Key_Return);
        PROMPTS_OK(s);

        // The series: no type yet sends the user to the type box (information).
        s.prompter.expectMessage(QStringLiteral("Select Trade Type First."), Icon::Information);
        Screen::type(f.mskScpCode, QStringLiteral("NIFTYF080327"));
        // The series cannot be looked up without a type, so the focus goes to the type box instead
        // of staying here.
        QVERIFY(f.cmbTrdType->hasFocus());
        Screen::choose(f.cmbTrdType, QStringLiteral("OPTIDX"));
        s.prompter.expectMessage(QStringLiteral("Invalid Opt. Type."), Icon::Critical);
        // Choosing OPTIDX moved the focus here with no option type chosen, so Enter is refused
        // until there is one.
        QTest::keyClick(f.cmbCallPut, Qt::Key_Return);
        Screen::choose(f.cmbCallPut, QStringLiteral("PE"));
        // Only the call exists: not found with "PE".
        s.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical)
            .expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
        // Takes the first of the two messages scripted above; the blank code further down takes
        // the second.
        Screen::type(f.mskScpCode, QStringLiteral("NIFTYP080327 5000 CE"));
        QCOMPARE(f.mskScpCode->text(), QString());
        // A failed search empties the code and sets the lot to 0, so no lot of an earlier series
        // is left behind.
        QCOMPARE(f.lblMktLot->text(), QStringLiteral("0"));
        // Blanks count as a code that was not found, not as a box left empty on purpose.
        Screen::type(f.mskScpCode, QStringLiteral("   "));
        QVERIFY(f.mskScpCode->hasFocus());
        PROMPTS_OK(s);

        // Four prompts for the four entries that follow: quantity, price, seller, buyer.
        s.prompter.expectMessage(QStringLiteral("Quantity must be greater then zero."), Icon::Critical)
            .expectMessage(QStringLiteral("Price must be greater than zero."), Icon::Critical)
            .expectMessage(QStringLiteral("Invalid Code."), Icon::Critical)
            .expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
        // Text that is not a number is treated like zero and gets the same message.
        Screen::type(f.mskQty, QStringLiteral("ten"));
        QCOMPARE(f.mskQty->text(), QStringLiteral("0"));
        QVERIFY(f.mskQty->hasFocus());
        Screen::type(f.mskPrice, QStringLiteral("-1"));
        QCOMPARE(f.mskPrice->text(), QStringLiteral("0"));
        // A refused price is not copied, so the client prices stay empty.
        QCOMPARE(f.lblBuyerPrice->text(), QString());
        Screen::type(f.mskSeller, QStringLiteral("NOPE"));
        QCOMPARE(f.mskSeller->text(), QString());
        QVERIFY(f.mskSeller->hasFocus());
        Screen::type(f.mskBuyer, QStringLiteral("NOPE"));
        QCOMPARE(f.mskBuyer->text(), QString());
        PROMPTS_OK(s);

        // Leaving a box by Tab checks it as Enter does.
        s.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
        f.mskSeller->setFocus();
        f.mskSeller->setText(QStringLiteral("ZZZ"));
        QTest::keyClick(f.mskSeller, Qt::Key_Tab);
        // The focus comes back after Tab has already moved it on, so the test waits for it.
        QTRY_VERIFY(f.mskSeller->hasFocus());
        PROMPTS_OK(s);
        s.exitEntry(f);
    }));
    QCOMPARE(s.trades(), QStringList());
    QCOMPARE(s.reloads, 0);
}

void TestFrmTradeEntry::saveChecksTheBoxesAgain() {
    Screen s;
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        // Typed without Enter: nothing checked yet.
        f.cmbTrdType->setCurrentIndex(f.cmbTrdType->findText(QStringLiteral("FUTIDX")));
        // Set directly and never passed with Enter, with the series still empty, so the save is
        // the first to notice.
        f.mskQty->setText(QStringLiteral("50"));
        f.mskPrice->setText(QStringLiteral("10"));
        f.mskSeller->setText(QStringLiteral("C001"));
        f.mskBuyer->setText(QStringLiteral("BRK1"));
        f.mskTradeDate->setFocus();
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
        // F3 is pressed in the date box, away from the faulty one, so the focus check after it
        // proves that the save moves to the box at fault.
        QTest::keyClick(f.mskTradeDate, Qt::Key_F3);
        PROMPTS_OK(s);
        QVERIFY(f.mskScpCode->hasFocus());

        f.mskScpCode->setText(QStringLiteral("NIFTYF080327"));
        // The series is good now and the buyer wrong: the save gets past the first check and stops
        // at this one.
        f.mskBuyer->setText(QStringLiteral("NOPE"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
        QTest::keyClick(f.mskScpCode, Qt::Key_F3);
        PROMPTS_OK(s);
        QVERIFY(f.mskBuyer->hasFocus());

        // A quantity never checked meets the market lot question at save.
        f.mskBuyer->setText(QStringLiteral("BRK1"));
        f.mskQty->setText(QStringLiteral("30"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectYesNo(QStringLiteral("Quantity must be in multiple of Market Lot.\rAre You Sure ?"), Answer::No);
        // 30 is not a multiple of 50. The user has said Yes to saving, but No to the lot still
        // stops it and resets the quantity.
        f.cmdSave->click();
        PROMPTS_OK(s);
        QCOMPARE(f.mskQty->text(), QStringLiteral("0"));
        QVERIFY(f.mskQty->hasFocus());

        // A date outside the settlement, typed and saved at once.
        f.mskQty->setText(QStringLiteral("50"));
        // Every other box is good again, so the message can come only from the date, read as typed
        // at the moment of saving.
        f.mskTradeDate->setText(QStringLiteral("02/04/2008"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Date Out Of Settlement Range."), Icon::Critical);
        f.cmdSave->click();
        PROMPTS_OK(s);
        QVERIFY(f.mskTradeDate->hasFocus());

        // No to the question writes nothing either; then the save goes through.
        f.mskTradeDate->setText(QStringLiteral("04/03/2008"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
        f.cmdSave->click();
        // None of the refused attempts so far, nor the No just given, has left a row.
        QCOMPARE(s.trades(), QStringList());
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information);
        f.cmdSave->click();
        PROMPTS_OK(s);
        s.exitEntry(f);
    }));
    // Several attempts and one success: the refused ones do not make the workspace reload.
    QCOMPARE(s.reloads, 1);
    QCOMPARE(s.trades(), QStringList{"NSE-FO|S001|04/03/2008|T|FUTIDX||NIFTYF080327|NIFTY MAR FUT|50|10|1|BRK1|10|"
                                     "C001|10|0"});
}

void TestFrmTradeEntry::billedSettlementIsRefusedAtSave() {
    Screen s;
    QVERIFY(s.run(s.request(QStringLiteral("Add"), 0, QStringLiteral("NSE-FO"), QStringLiteral("S002")),
                  [&](frmTradeEntry& f) {
                      QCOMPARE(f.cmbSettCode->currentText(), QStringLiteral("S002"));
                      typeGoodTrade(f);
                      // The question comes first and the lock is looked at after Yes, so both
                      // prompts are needed even for a billed settlement.
                      s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
                          .expectMessage(QStringLiteral("You can not add trade, it is locked. To add trade first "
                                                        "delete bill process."),
                                         Icon::Critical);
                      f.cmdSave->click();
                      PROMPTS_OK(s);
                      QVERIFY(f.isVisible());
                      // The settlement is what has to change, so its box gets the focus.
                      QVERIFY(f.cmbSettCode->hasFocus());
                      s.exitEntry(f);
                  }));
    QCOMPARE(s.trades(), QStringList());
    QCOMPARE(s.reloads, 0);

    // Edit of a row of the billed settlement.
    const qint64 id = s.storedTrade({"NSE-FO", "S002", "05/03/2008", "T", "FUTIDX", "", "NIFTYF080327",
                                     "NIFTY MAR FUT", 50, 10, 1, "BRK1", 10, "C001", 10});
    QVERIFY(s.run(s.request(QStringLiteral("Edit"), id), [&](frmTradeEntry& f) {
        // The box now names the open S001, yet the save is refused: the stored trade belongs to
        // S002, and moving it would alter a billed settlement.
        f.cmbSettCode->setEditText(QStringLiteral("S001"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("You can not edit trade, it is locked. To edit trade first delete bill "
                                          "process."),
                           Icon::Critical);
        f.cmdSave->click();
        PROMPTS_OK(s);
        QVERIFY(f.isVisible());
        s.exitEntry(f);
    }));
    // Settlement and values are the stored ones; the refused edit changed nothing.
    QCOMPARE(s.trades(), QStringList{"NSE-FO|S002|05/03/2008|T|FUTIDX||NIFTYF080327|NIFTY MAR FUT|50|10|1|BRK1|10|"
                                     "C001|10|0"});
}

void TestFrmTradeEntry::editKeepsUnlistedValuesAndClosesAfterSave() {
    Screen s;
    // A row with a flag, a type and an option type no list holds, priced
    // with brokerage.
    const qint64 id = s.storedTrade({"NSE-FO", "S001", "05/03/2008", "X", "OPTSTKX", "CA", "NIFTYF080327",
                                     "NIFTY MAR FUT", 50, 10, 1, "BRK1", 10.5, "C001", 9.75});
    QVERIFY(s.run(s.request(QStringLiteral("Edit"), id), [&](frmTradeEntry& f) {
        QCOMPARE(f.cmbSettCode->currentText(), QStringLiteral("S001"));
        QCOMPARE(f.mskTradeDate->text(), QStringLiteral("05/03/2008"));
        // The list offers B, C, E, S and T, yet the stored X is shown. Falling back to a listed
        // value would change the trade on saving.
        QCOMPARE(f.cmbTrdFlag->currentText(), QStringLiteral("X"));
        QCOMPARE(f.cmbTrdType->currentText(), QStringLiteral("OPTSTKX"));
        QCOMPARE(f.cmbCallPut->currentText(), QStringLiteral("CA"));
        QCOMPARE(f.mskScpCode->text(), QStringLiteral("NIFTYF080327"));
        QCOMPARE(f.lblScpName->text(), QStringLiteral("NIFTY MAR FUT"));
        QCOMPARE(f.lblExpiryDate->text(), QStringLiteral("27/03/2008"));
        QCOMPARE(f.lblMktLot->text(), QStringLiteral("50"));
        QCOMPARE(f.lblMultiplier->text(), QStringLiteral("1.0000"));
        QCOMPARE(f.mskQty->text(), QStringLiteral("50"));
        QCOMPARE(f.mskPrice->text(), QStringLiteral("10.0000"));
        // The stored price is 10, while the seller has 9.75 and the buyer 10.5. They are read from
        // the row, not worked out from the price.
        QCOMPARE(f.mskSeller->text() + u'|' + f.lblSellerName->text() + u'|' + f.lblSellerPrice->text(),
                 QStringLiteral("C001|Abbott Ltd|9.75"));
        QCOMPARE(f.mskBuyer->text() + u'|' + f.lblBuyerName->text() + u'|' + f.lblBuyerPrice->text(),
                 QStringLiteral("BRK1|Big Broker|10.5"));

        // The type's check keeps the option type shown.
        Screen::enter(f.cmbTrdType);
        QCOMPARE(f.cmbCallPut->currentText(), QStringLiteral("CA"));
        // Enter on the type moves to the option box as for any option, but unlike a new trade it
        // does not clear the choice.
        QVERIFY(f.cmbCallPut->hasFocus());
        // In "Edit" the seller leaves the buyer alone.
        Screen::type(f.mskSeller, QStringLiteral("C002"));
        // In a new trade C002 as seller would have brought in the default broker BRK2; here the
        // stored buyer stays.
        QCOMPARE(f.mskBuyer->text(), QStringLiteral("BRK1"));
        Screen::type(f.mskQty, QStringLiteral("100"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Trade Updated Sucessfully."), Icon::Information);
        QTest::keyClick(f.mskQty, Qt::Key_F3);
        PROMPTS_OK(s);
        // An edit is finished after one save, so the entry closes with Accepted, where a new trade
        // clears the boxes and waits for the next.
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }));
    QVERIFY(!s.leftOpen);
    QCOMPARE(s.reloads, 1);
    // Price untouched: the client prices keep their brokerage.
    QCOMPARE(s.trades(), QStringList{"NSE-FO|S001|05/03/2008|X|OPTSTKX|CA|NIFTYF080327|NIFTY MAR FUT|100|10|1|BRK1|"
                                     "10.5|C002|9.75|0"});

    // Passing the price box again puts both client prices back at the price.
    QVERIFY(s.run(s.request(QStringLiteral("Edit"), id), [&](frmTradeEntry& f) {
        // The same price as stored, but passing the box is enough: the buyer's 10.5 and the
        // seller's 9.75 both become 10.
        Screen::type(f.mskPrice, QStringLiteral("10"));
        QCOMPARE(f.lblBuyerPrice->text(), QStringLiteral("10"));
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Trade Updated Sucessfully."), Icon::Information);
        f.cmdSave->click();
        PROMPTS_OK(s);
    }));
    QCOMPARE(s.trades(), QStringList{"NSE-FO|S001|05/03/2008|X|OPTSTKX|CA|NIFTYF080327|NIFTY MAR FUT|100|10|1|BRK1|"
                                     "10|C002|10|0"});

    // A row that is gone: told, and nothing is shown.
    s.prompter.expectMessage(QStringLiteral("Refrence Record Not Found."), Icon::Critical);
    // The table holds one trade, so this id matches none. The opener returns without showing the
    // entry, the queued steps are dropped, and run() gives false.
    QVERIFY(!s.run(s.request(QStringLiteral("Edit"), id + 7), [](frmTradeEntry&) {}));
    PROMPTS_OK(s);
}

void TestFrmTradeEntry::keys() {
    Screen s;
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        f.mskTradeDate->setFocus();
        QTest::keyClick(f.mskTradeDate, Qt::Key_F12);
        QCOMPARE(f.mskTradeDate->text(), QStringLiteral("31/03/2008"));
        // A date picked with F12 fills the box but does not move on; Enter is still needed to
        // check it.
        QVERIFY(f.mskTradeDate->hasFocus());

        // F12 in the series box wants a trade type first.
        s.prompter.expectMessage(QStringLiteral("Select Trade Type First."), Icon::Information);
        f.mskScpCode->setFocus();
        QTest::keyClick(f.mskScpCode, Qt::Key_F12);
        PROMPTS_OK(s);
        QVERIFY(f.cmbTrdType->hasFocus());
        Screen::choose(f.cmbTrdType, QStringLiteral("FUTIDX"));
        QTest::keyClick(f.mskScpCode, Qt::Key_F12);
        QCOMPARE(f.mskScpCode->text(), QStringLiteral("NIFTYF080327"));
        // Name, expiry, lot and multiplier come straight from what the pick list left in the
        // context, without Enter.
        QCOMPARE(f.lblScpName->text(), QStringLiteral("NIFTY MAR FUT"));
        QCOMPARE(f.lblExpiryDate->text(), QStringLiteral("27/03/2008"));
        QCOMPARE(f.lblMktLot->text(), QStringLiteral("50"));
        QCOMPARE(f.lblMultiplier->text(), QStringLiteral("1"));

        f.mskSeller->setFocus();
        QTest::keyClick(f.mskSeller, Qt::Key_F12);
        QCOMPARE(f.mskSeller->text() + u'|' + f.lblSellerName->text(), QStringLiteral("C002|Brown & Co"));
        f.mskBuyer->setFocus();
        QTest::keyClick(f.mskBuyer, Qt::Key_F12);
        QCOMPARE(f.mskBuyer->text() + u'|' + f.lblBuyerName->text(), QStringLiteral("C002|Brown & Co"));
        // The series list is narrowed by exchange, type and expiry month. An expiry of 27/03/2008
        // becomes 200803, so months are compared and not days. Both party boxes ask for the same
        // list.
        QCOMPARE(s.picks, (QStringList{"date",
                                       "Scrip List|ExCode = ? AND ScpType = ? AND strftime('%Y%m', CDate(ExpiryDate)) "
                                       ">= ?",
                                       "Party List|Type = ?", "Party List|Type = ?"}));

        // F9: a new series of the exchange, a new client.
        f.mskScpCode->setText(QStringLiteral("NEWF"));
        QTest::keyClick(f.mskScpCode, Qt::Key_F9);
        QTest::keyClick(f.mskSeller, Qt::Key_F9);
        QTest::keyClick(f.mskBuyer, Qt::Key_F9);
        // The text typed so far goes along to the new series screen, and the box keeps it.
        QCOMPARE(s.newSeries, QStringList{"NSE-FO|NEWF"});
        QCOMPARE(s.newParties, 2);
        QCOMPARE(f.mskScpCode->text(), QStringLiteral("NEWF"));

        // F3 with No; Esc with No keeps the entry, the close box asks too.
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No)
            .expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::No)
            .expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::No);
        QTest::keyClick(f.mskBuyer, Qt::Key_F3);
        QTest::keyClick(f.mskBuyer, Qt::Key_Escape);
        // Closing the window asks like Escape does. These three actions use up the three scripted
        // answers in order, each a No, so the entry is still open.
        f.close();
        PROMPTS_OK(s);
        QVERIFY(f.isVisible());
        s.prompter.expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::Yes);
        // Cancel asks as well and closes on Yes.
        f.cmdCancel->click();
        PROMPTS_OK(s);
        QVERIFY(!f.isVisible());
    }));
    QVERIFY(!s.leftOpen);
    QCOMPARE(s.trades(), QStringList());
}

void TestFrmTradeEntry::cashSegment() {
    Screen s;
    QVERIFY(s.run(s.request(QStringLiteral("Add"), 0, QStringLiteral("NSE-EQ"), QStringLiteral("E001")),
                  [&](frmTradeEntry& f) {
                      QCOMPARE(f.windowTitle(), QStringLiteral("Trade Entry (NSE-EQ)"));
                      QCOMPARE(items(f.cmbTrdType), QStringList{"EQ"});
                      // There is a single type, so it is chosen from the start; the derivatives
                      // exchange starts with none.
                      QCOMPARE(f.cmbTrdType->currentText(), QStringLiteral("EQ"));
                      QCOMPARE(f.cmbCallPut->count(), 0);
                      QVERIFY(!f.cmbCallPut->isEnabled());
                      f.mskScpCode->setFocus();
                      QTest::keyClick(f.mskScpCode, Qt::Key_F12);
                      // Cash products come from another list than series, narrowed by the exchange
                      // alone, and no trade type is asked for first.
                      QCOMPARE(s.picks, QStringList{"Product List|ExCode = ?"});
                      QCOMPARE(f.lblScpName->text(), QStringLiteral("Abc Ltd"));
                      // Shares do not expire, so the label stays empty where a series shows its
                      // date.
                      QCOMPARE(f.lblExpiryDate->text(), QString());
                      QCOMPARE(f.lblMktLot->text(), QStringLiteral("1"));
                      Screen::enter(f.cmbTrdType);
                      // With no option type to choose, Enter on the type goes straight to the
                      // product.
                      QVERIFY(f.mskScpCode->hasFocus());
                      Screen::type(f.mskScpCode, QStringLiteral("abc"));
                      QVERIFY(f.mskQty->hasFocus());
                      QTest::keyClick(f.mskScpCode, Qt::Key_F9);
                      // The box still holds the code as typed, in small letters, although the
                      // product was found; the stored trade has ABC.
                      QCOMPARE(s.newSeries, QStringList{"NSE-EQ|abc"});
                      // The lot is 1, so any whole number passes without the question.
                      Screen::type(f.mskQty, QStringLiteral("7"));
                      Screen::type(f.mskPrice, QStringLiteral("250.5"));
                      Screen::type(f.mskSeller, QStringLiteral("C001"));
                      // No default broker for NSE-EQ in Config.ini.
                      QCOMPARE(f.mskBuyer->text(), QString());
                      Screen::type(f.mskBuyer, QStringLiteral("BRK1"));
                      s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
                          .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information);
                      f.cmdSave->click();
                      PROMPTS_OK(s);
                      QCOMPARE(f.cmbTrdType->currentText(), QStringLiteral("EQ"));
                      s.exitEntry(f);
                  }));
    QCOMPARE(s.trades(), QStringList{"NSE-EQ|E001|03/03/2008|T|EQ||ABC|Abc Ltd|7|250.5|1|BRK1|250.5|C001|250.5|0"});
}

void TestFrmTradeEntry::f9OpensTheMastersScreens() {
    Screen s;
    s.masterScreens = true;
    QStringList opened;
    // Notes the modal screen F9 opened over the entry, and closes it.
    const auto noteAndClose = [&opened] {
        // Queued before F9 is pressed, because the key press does not return while the master
        // screen is open. When the timer fires, the topmost modal window is that screen and no
        // longer the entry.
        QTimer::singleShot(0, [&opened] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* series = qobject_cast<masters::frmScript*>(w))
                opened << series->objectName() + u'|' + series->vStatus + u'|' + series->vParentForm;
            else if (auto* party = qobject_cast<masters::frmParty*>(w))
                opened << party->objectName() + u'|' + party->vPtyState;
            else if (w)
                opened << w->objectName();
            // Closing the master screen lets the pending key press return, so the test can go on.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
    };
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        f.mskScpCode->setFocus();
        noteAndClose();
        QTest::keyClick(f.mskScpCode, Qt::Key_F9);
        f.mskBuyer->setFocus();
        noteAndClose();
        QTest::keyClick(f.mskBuyer, Qt::Key_F9);
        // The focus returns once the party screen is gone, which may take a turn of the event
        // loop.
        QTRY_VERIFY(f.mskBuyer->hasFocus());
        s.exitEntry(f);
    }));
    // The series screen opens for adding and knows which form called it; the party screen has its
    // own word for the same state.
    QCOMPARE(opened, (QStringList{"frmScript|Add|frmTradeEntry", "frmParty|AddNew"}));
    PROMPTS_OK(s);
}

void TestFrmTradeEntry::databaseErrorKeepsTheEntry() {
    Screen s;
    // The trigger makes SQLite refuse each new trade with a known text, so the failure comes from
    // the insert itself after every check has passed.
    s.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Trade BEGIN "
                               "SELECT RAISE(ABORT, 'trade refused by the test'); END"));
    QVERIFY(s.run(s.request(QStringLiteral("Add")), [&](frmTradeEntry& f) {
        typeGoodTrade(f);
        s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
            .expectMessage(QStringLiteral("trade refused by the test"), Icon::Critical);
        f.cmdSave->click();
        PROMPTS_OK(s);
        QVERIFY(f.isVisible());
        // What was typed is still there, so the user can try again without entering the trade
        // anew.
        QCOMPARE(f.mskScpCode->text(), QStringLiteral("NIFTYF080327"));
        QCOMPARE(f.mskQty->text(), QStringLiteral("50"));
        s.exitEntry(f);
    }));
    QCOMPARE(s.reloads, 0);
    // The failed save has ended its transaction. One left open would hold back later writes.
    QCOMPARE(s.db().transactionDepth(), 0);
}

// Creates the QApplication the widgets need and runs the slots of the class one after another.
QTEST_MAIN(TestFrmTradeEntry)
#include "tst_frmtradeentry.moc"
