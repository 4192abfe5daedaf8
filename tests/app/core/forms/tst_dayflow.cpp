// A trading day through the real main window, every subsystem's screens
// registered as the program registers them, on an installation made by the
// installer: the contract master, the day's trade file staged, corrected,
// split and saved, the register, a trade added, edited and deleted, a client
// code changed, the billed lock, and the contract note and detailed bill
// printed through the report engine.

#include "../StartupFixture.h"

#include "FinanceScreens.h"
#include "IniFile.h"
#include "Installation.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterScreens.h"
#include "SettlementScreens.h"
#include "TariffScreens.h"
#include "TradeScreens.h"
#include "frmImportMaster.h"
#include "frmPrintOptions.h"
#include "frmTradeEntry.h"
#include "frmTradeImport.h"
#include "frmTradeSplit.h"
#include "frmTradeSumm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;
using namespace quillon::trades;

namespace {

// The program as app/main.cpp puts it together, on a fresh installation.
struct Day {
    // The context and the four test doubles are handed to the frame and the module, and the module
    // also gets the frame. This order of declaration builds them first and destroys them last;
    // moving them below the frame would leave it with objects already gone.
    WorkingContext ctx;
    ScriptedPrompter prompter;
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    std::unique_ptr<MDIMain> frame;
    std::unique_ptr<ProgramModule> module;
    QString home;

    // Builds the day in an order that matters: files and settings, then the context, the main
    // window, its screens, and last the module that starts the program. Master data follows once
    // the database is open. The exchange passed in is used for the settings section, the terminal
    // and the settlement alike.
    explicit Day(const QString& exCode) {
        home = installationFolder();
        // The folder is wiped first, so trades saved by an earlier Day cannot show up in this
        // one's counts or be taken for duplicates on import.
        QDir(home).removeRecursively();
        InstallOptions o;
        o.folder = home;
        o.companyName = QStringLiteral("Alpha Broking");
        o.address = {QStringLiteral("1 Market St"), QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString()};
        o.yearCode = QStringLiteral("2026-2027");
        o.exCode = exCode;
        if (!createInstallation(o, QDate(2026, 12, 17)).ok) qFatal("installation");
        const QString ini = configIniPath(home);
        // These settings are in Config.ini before the window is built and Main runs, so whatever
        // start-up reads from there is already in place.
        for (auto [key, value] : {std::pair{"RptMode", "InBuilt"}, std::pair{"PrnDevice", "LP1"},
                                  std::pair{"PageSize", "36/72"}, std::pair{"PrnHeader", "1"},
                                  std::pair{"PrnFooter", "1"}, std::pair{"ReportFormat", "Old"}})
            WriteINI(QStringLiteral("Setup"), QLatin1String(key), QLatin1String(value), ini);
        // The broker who stands on the other side of the clients' trades: a trade bought by T1AC
        // is saved with BRK1 as seller, one sold by C002 with BRK1 as buyer.
        WriteINI(exCode, QStringLiteral("BrkCd"), QStringLiteral("BRK1"), ini);
        WriteINI(exCode, QStringLiteral("TrdImp"), QStringLiteral("Online"), ini);

        ctx.installFolder = home;
        ctx.programFolder = QStringLiteral(QUILLON_BIN_DIR);
        frame = std::make_unique<MDIMain>(ctx, services());
        // Screens are registered before Main, so the menu actions that the tests trigger have
        // something to open once the program runs.
        registerMasterScreens(*frame, ctx, services());
        registerTariffScreens(*frame, ctx, services());
        registerTradeScreens(*frame, ctx, services());
        registerSettlementScreens(*frame, ctx, services());
        registerFinanceScreens(*frame, ctx, services());
        module = std::make_unique<ProgramModule>(ctx, services(), *frame);
        if (module->Main() != ProgramModule::Outcome::Running) qFatal("start-up: %s", qPrintable(prompter.problems()));

        // Comes after Main because db() dereferences ctx.vDb. Group is an SQL keyword and so has
        // to be quoted as a column name.
        db().exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES "
                                 "('C001', 'Abbott Ltd', 'CUSTOMER', 'CLIENT'), "
                                 "('C002', 'Brown & Co', 'CUSTOMER', 'CLIENT'), "
                                 "('C003', 'Cee Three', 'CUSTOMER', 'CLIENT'), "
                                 "('T1AC', 'Terminal One', 'CUSTOMER', 'CLIENT'), "
                                 "('BRK1', 'Big Broker', 'CUSTOMER', 'BROKER')"));
        // Only terminal T100 is mapped. Its trades go to T1AC whatever client the file names,
        // while those of T200 and T500 keep the client code from the file.
        db().exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                                 "VALUES (?, 'T100', 'T1AC', 'TERMINAL ONE', 'BRK1')"),
                  {exCode});
        // BillPrc 0 leaves the settlement open for changes; derivativesDay later sets it to -1 to
        // lock it. The period covers 15/12/2026, the date of the trades in both tests.
        db().exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc) "
                                 "VALUES (?, 'S001', '01/12/2026', '31/12/2026', 0)"),
                  {exCode});
        // The import form and the register take their exchange and settlement from here when they
        // open, so the tests need not choose them.
        ctx.vExCode = exCode;
        ctx.vSettCode = QStringLiteral("S001");
    }
    // The window is closed and the program ended while every member is still alive; only then are
    // the module and the frame destroyed, in that order.
    ~Day() {
        frame->close();
        module->ExitApplication();
    }
    // Each call wraps the same four doubles, which is why an expectation set on prompter is met by
    // a message from any screen.
    Services services() { return Services{prompter, host, clock, commands}; }
    Database& db() { return *ctx.vDb; }
    // Called after a scripted step, so that a prompt that went against the script is reported
    // close to the step that caused it.
    void check() { QVERIFY2(prompter.ok(), qPrintable(prompter.problems())); }

    // Turns a result set into one string a row, fields joined by '|', so a whole table can be
    // compared in one QCOMPARE. A NULL comes out as an empty field. The order is the query's own,
    // so a query that can return several rows needs ORDER BY.
    QStringList rows(const QString& sql) {
        QStringList out;
        QSqlQuery q = db().exec(sql);
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < n; ++i) r << q.value(i).toString();
            out << r.join(u'|');
        }
        return out;
    }
    // Writes the lines in Latin-1 with CR LF ends. The QFile closes as the function returns, so
    // the contents are written out before the caller can hand the path to an import.
    QString file(const QString& name, const QStringList& lines) {
        const QString path = QDir(home).filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            for (const QString& l : lines) f.write(l.toLatin1() + "\r\n");
        return path;
    }

    frmTradeImport* openImport() {
        frame->action(MenuAction::ImportTrades)->trigger();
        auto* form = qobject_cast<frmTradeImport*>(frame->findScreen(QStringLiteral("frmTradeImport")));
        // Replaces the product entry that a save asks for when a product is missing. The request
        // is noted as "exchange|symbol" and no dialog waits for input. It has to be set on each
        // form opened, as it belongs to the form.
        if (form) form->setProductEntry([this](const ProductPreset& p) { products << p.exCode + u'|' + p.nseSymbol; });
        return form;
    }
    // Fills the form and starts the import the way a user would, leaving exchange and settlement
    // as the form chose them.
    static void importFile(frmTradeImport* form, const QString& path) {
        form->mskSaudaDt->setText(QStringLiteral("15/12/2026"));
        form->cmbTrdType->setCurrentIndex(form->cmbTrdType->findText(QStringLiteral("Online")));
        form->txtPath->setText(path);
        form->cmdImport->click();
    }
    frmTradeSumm* openRegister() {
        frame->action(MenuAction::SaudaRegister)->trigger();
        return qobject_cast<frmTradeSumm*>(frame->findScreen(QStringLiteral("frmTradeSumm")));
    }
    QStringList products;  // product entries the save asked for
};

// One column of the staged trades from top to bottom. The tests use column 0, the trade number,
// and column 6, the client code. A cell missing from a row gives an empty string, since value()
// does not fail on an index out of range.
QStringList gridColumn(frmTradeImport* form, int c) {
    QStringList out;
    for (int r = 0; r < form->model()->rowCount(); ++r) out << form->model()->cellsAt(r).value(c);
    return out;
}

// The register's rows, the visible cells of each joined by '|'.
QStringList registerRows(frmTradeSumm* ws) {
    // Leaving out hidden columns makes the result depend on the exchange: a futures row has 17
    // cells, with type, option and multiplier, while a cash row has 15, with the script code
    // added.
    QStringList out;
    for (int r = 0; r < ws->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ws->model()->columnCount(); ++c)
            if (!ws->lvwDisp->isColumnHidden(c)) cells << ws->model()->cellText(r, c);
        out << cells.join(u'|');
    }
    return out;
}

// Runs `steps` on the modal entry dialog the workspace opens next; `shown`
// tells whether it opened.
void onEntry(const std::function<void(frmTradeEntry&)>& steps, bool& shown) {
    // Reset on every call, so one flag can serve several dialogs without an earlier success hiding
    // a later failure.
    shown = false;
    // Must be set up before the key that opens the dialog. That key press does not return until
    // the dialog closes, and the timer fires inside the dialog's own event loop. The steps are
    // copied because this function has long returned by then; the flag is held by reference and
    // must outlive the timer.
    QTimer::singleShot(0, [&shown, steps] {
        auto* form = qobject_cast<frmTradeEntry*>(QApplication::activeModalWidget());
        if (!form) return;
        shown = true;
        steps(*form);
        // Closes a dialog that the steps left open, for instance after a failed check inside them.
        // Otherwise the key press that opened it would never return and the test would hang.
        if (form->isVisible()) form->done(QDialog::Rejected);
    });
}

// Ends the field with Return as a user does, so the form's own handling of that key runs; setting
// the text alone would skip it.
void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The print options as the user fills them: the day, one client, to the
// printer.
void printTo(MDIMain& frame, const QString& party, const QString& format) {
    // The runner stays with the frame and serves every later print, so one call covers both the
    // contract note and the bill. Party and format are captured by value because it runs after
    // this function has returned.
    frame.setPrintDialogRunner([party, format](frmPrintOptions& d) {
        // A report may switch a date box off; such a box is left as the dialog filled it.
        if (d.mskDtFrom->isEnabled()) d.mskDtFrom->setText(QStringLiteral("15/12/2026"));
        if (d.mskDtTo->isEnabled()) d.mskDtTo->setText(QStringLiteral("15/12/2026"));
        d.mskPtyFilt->setText(party);
        d.cmbType->setCurrentText(QStringLiteral("Printer"));
        if (!format.isEmpty()) d.cmbRptFormat->setCurrentText(format);
        d.cmdOk_Click();
    });
}

} // namespace

// The same flow on two exchanges, because file layout, product codes and visible columns differ
// between futures and cash. Each test starts from its own Day.
class TestDayFlow : public QObject {
    Q_OBJECT
private slots:
    void derivativesDay();
    void cashDay();
};

// One long chain in which every step works on the rows left by the one before. The number of saved
// trades is a good guide: three in the file, four after the split, five after Add, four after
// Delete, and still four once the bill lock refuses changes.
void TestDayFlow::derivativesDay() {
    Day day(QStringLiteral("NSE-FO"));
    MDIMain& frame = *day.frame;
    for (MenuAction a : {MenuAction::ImportTrades, MenuAction::ImportContractMaster, MenuAction::SaudaRegister,
                         MenuAction::SaudaSummClientwise})
        QVERIFY(frame.action(a)->isEnabled());

    // The contract master: the market lots make the two products.
    frame.action(MenuAction::ImportContractMaster)->trigger();
    // A QPointer turns null when the form is deleted, which is how the test later sees that the
    // form has really gone and not just been hidden.
    QPointer<frmImportMaster> master =
        qobject_cast<frmImportMaster*>(frame.findScreen(QStringLiteral("frmImportMaster")));
    QVERIFY(master);
    master->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    master->txtPath->setText(day.file(QStringLiteral("fo_lots.csv"), {"UNDERLYING,SYMBOL,DEC-26,JAN-27,FEB-27",
                                                  "Nifty 50,NIFTY,50,50,50", "Abc Ltd,ABC,100,100,100"}));
    day.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    master->cmbProcess->click();
    day.check();
    QCOMPARE(day.rows(QStringLiteral("SELECT ScpCode, MktLot, NseSymbol FROM ScriptEquity WHERE ExCode = 'NSE-FO' "
                                     "ORDER BY ScpCode")),
             (QStringList{"ABC|100|ABC", "NIFTY|50|NIFTY"}));
    master->cmbExit->click();
    // QTRY_VERIFY keeps the event loop running while it waits, which a deferred deletion needs.
    QTRY_VERIFY(master.isNull());

    // The day's online file: T100 is mapped to T1AC.
    const QString trades = day.file(
        QStringLiteral("fo_trades.txt"),
        {"1001,11,FUTIDX,NIFTY,31DEC2026,0,XX,NIFTY,1,RL,1,T100,,1,50,24000.25,2,C001,,OPEN,UNCOVER,"
         "15 Dec 2026 09:55:01,15 Dec 2026 09:55:01,5001,0",
         "1002,11,FUTSTK,ABC,31DEC2026,0,XX,ABC LTD,1,RL,1,T200,,2,200,310.5,2,C002,,OPEN,UNCOVER,"
         "15 Dec 2026 09:56:00,15 Dec 2026 09:56:00,5002,0",
         "1003,11,FUTIDX,NIFTY,31DEC2026,0,XX,NIFTY,1,RL,1,T200,,2,100,24010,2,c003,,OPEN,UNCOVER,"
         "15 Dec 2026 10:00:00,15 Dec 2026 10:00:00,5003,0"});
    QPointer<frmTradeImport> import = day.openImport();
    QVERIFY(import);
    QCOMPARE(import->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(import->cmbSettCode->currentText(), QStringLiteral("S001"));
    Day::importFile(import, trades);
    day.check();
    QCOMPARE(gridColumn(import, 0), (QStringList{"1001", "1002", "1003"}));
    // Trade 1001 names C001 in the file, but its terminal T100 is mapped, so T1AC is staged. The
    // other two come from T200 and keep their codes, c003 still in lower case.
    QCOMPARE(gridColumn(import, 6), (QStringList{"T1AC", "C002", "c003"}));

    // The third trade's client corrected in the strip.
    import->lvwTrdImp->setCurrentIndex(import->model()->index(2, 0));
    import->lvwTrdImp->setFocus();
    QTest::keyClick(import->lvwTrdImp, Qt::Key_Return);
    QVERIFY(import->frEntry->isVisible());
    type(import->mskPtyCode, QStringLiteral("C001"));
    day.check();
    QCOMPARE(gridColumn(import, 6), (QStringList{"T1AC", "C002", "C001"}));

    // The second trade split in two: 150 to C002, 50 to C003.
    import->setSplitRunner([&](frmTradeSplit& split) {
        // Runs in place of the modal split dialog, from within the F11 key press below. Asking for
        // 2 parts and calling Display makes the two rows that the loop then fills.
        split.show();
        split.mskSplitQty->setText(QStringLiteral("2"));
        split.Display();
        // The parts must add up to the trade being split: 150 + 50 = 200.
        const QStringList quantities = {"150", "50"}, codes = {"C002", "C003"};
        for (int i = 0; i < 2; ++i) {
            split.lvwTrdSplit->setCurrentItem(split.lvwTrdSplit->topLevelItem(i));
            split.openEditor();
            split.mskClCode->setText(codes[i]);
            split.mskQty->setText(quantities[i]);
            QVERIFY(split.enterQty());
        }
        day.prompter.expectYesNoCancel(QStringLiteral("Save Splited Trades ?"), Answer::Yes);
        split.Save();
    });
    import->lvwTrdImp->setCurrentIndex(import->model()->index(1, 0));
    import->lvwTrdImp->setFocus();
    QTest::keyClick(import->lvwTrdImp, Qt::Key_F11);
    day.check();
    // The second part sits right after the first and keeps trade number 1002.
    QCOMPARE(gridColumn(import, 0), (QStringList{"1001", "1002", "1002", "1003"}));

    // Prompts are scripted in the order they appear: the question, then the message that follows a
    // Yes.
    day.prompter.expectYesNo(QStringLiteral("Save Imported Trades ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information);
    QTest::keyClick(import->lvwTrdImp, Qt::Key_F3);
    day.check();
    QTRY_VERIFY(import.isNull());
    // The contract master has already made both products, so the save had none to ask for.
    QVERIFY(day.products.isEmpty());
    // The contract code is built from symbol, kind and expiry: NIFTY, F and 31DEC2026 give
    // NIFTYF261231. A 1 in the file's side field makes the client the buyer, a 2 the seller, with
    // BRK1 opposite. Ordering by quantity as well fixes the order of the two parts of 1002.
    QCOMPARE(day.rows(QStringLiteral("SELECT TrdNo, ScpCode, CAST(Qty AS INTEGER), Buyer, Seller, SettCode, TrdDate "
                                     "FROM Trade ORDER BY TrdNo, Qty")),
             (QStringList{"1001|NIFTYF261231|50|T1AC|BRK1|S001|15/12/2026",
                          "1002|ABCF261231|50|BRK1|C003|S001|15/12/2026",
                          "1002|ABCF261231|150|BRK1|C002|S001|15/12/2026",
                          "1003|NIFTYF261231|100|BRK1|C001|S001|15/12/2026"}));

    // The same file again stages nothing.
    import = day.openImport();
    Day::importFile(import, trades);
    day.check();
    // All three are known again, even 1002, which was saved in two parts, and 1003, whose client
    // was changed before saving.
    QCOMPARE(import->model()->rowCount(), 0);
    QTest::keyClick(import->cmbExchange, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(import.isNull());

    // The register of the settlement.
    QPointer<frmTradeSumm> ws = day.openRegister();
    QVERIFY(ws);
    QCOMPARE(ws->settlement(), QStringLiteral("S001"));
    QTest::keyClick(ws->cmdDisplay, Qt::Key_Return);
    day.check();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 4)"));
    // Date, kind, type, option, seller, his price, series, quantity, price,
    // multiplier, buyer, his price, trade and order, client code of the file.
    QCOMPARE(registerRows(ws),
             (QStringList{"15/12/2026|T|FUTIDX||BRK1|24000.2500|NIFTY DEC FUT|50|24000.2500|1.00|T1AC|24000.2500|1001|"
                          "09:55:01|5001|C001|0.00",
                          "15/12/2026|T|FUTIDX||C001|24010.0000|NIFTY DEC FUT|100|24010.0000|1.00|BRK1|24010.0000|1003|"
                          "10:00:00|5003|C003|0.00",
                          "15/12/2026|T|FUTSTK||C002|310.5000|ABC DEC FUT|150|310.5000|1.00|BRK1|310.5000|1002|"
                          "09:56:00|5002|C002|0.00",
                          "15/12/2026|T|FUTSTK||C003|310.5000|ABC DEC FUT|50|310.5000|1.00|BRK1|310.5000|1002|"
                          "09:56:00|5002|C002|0.00"}));

    // A trade by hand through Add, then edited.
    bool shown = false;
    onEntry(
        [&](frmTradeEntry& f) {
            QCOMPARE(f.cmbSettCode->currentText(), QStringLiteral("S001"));
            f.cmbSettCode->setFocus();
            QTest::keyClick(f.cmbSettCode, Qt::Key_Return);
            type(f.mskTradeDate, QStringLiteral("15/12/2026"));
            QTest::keyClick(f.cmbTrdFlag, Qt::Key_Return);
            f.cmbTrdType->setFocus();
            f.cmbTrdType->setCurrentIndex(f.cmbTrdType->findText(QStringLiteral("FUTIDX")));
            QTest::keyClick(f.cmbTrdType, Qt::Key_Return);
            type(f.mskScpCode, QStringLiteral("NIFTYF261231"));
            // The lot comes from the contract master imported at the start of the day.
            QCOMPARE(f.lblMktLot->text(), QStringLiteral("50"));
            type(f.mskQty, QStringLiteral("50"));
            type(f.mskPrice, QStringLiteral("24005"));
            type(f.mskSeller, QStringLiteral("C003"));
            // Filled in by the form once the seller is a client; Return merely accepts it.
            QCOMPARE(f.mskBuyer->text(), QStringLiteral("BRK1"));
            QTest::keyClick(f.mskBuyer, Qt::Key_Return);
            // The third prompt belongs to the Esc below. After an added trade the form stays open
            // for the next one and has to be left by hand, whereas the edit further down scripts
            // no such question.
            day.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
                .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information)
                .expectYesNo(QStringLiteral("Exit Trade Entry ?"), Answer::Yes);
            QTest::keyClick(f.cmdSave, Qt::Key_F3);
            QTest::keyClick(f.cmbSettCode, Qt::Key_Escape);
        },
        shown);
    ws->lvwDisp->setFocus();
    QTest::keyClick(ws->lvwDisp, Qt::Key_F9);
    QVERIFY(shown);
    day.check();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 5)"));
    // The newest trade has the highest id. The id is kept because the register sorts its rows, so
    // the new one need not be last.
    const qint64 added = day.db().scalar(QStringLiteral("SELECT max(TradeId) FROM Trade")).toLongLong();
    QCOMPARE(day.rows(QStringLiteral("SELECT TrdFlag, ScpCode, CAST(Qty AS INTEGER), Price, Buyer, Seller FROM Trade "
                                     "WHERE TradeId = %1").arg(added)),
             QStringList{"T|NIFTYF261231|50|24005|BRK1|C003"});

    int row = -1;
    for (int r = 0; r < ws->model()->rowCount(); ++r)
        if (ws->model()->rowId(r) == added) row = r;
    QVERIFY(row >= 0);
    ws->lvwDisp->setCurrentIndex(ws->model()->index(row, 1));
    // Only the quantity is changed, from one lot of 50 to two. The row made current above decides
    // which trade the form loads.
    onEntry(
        [&](frmTradeEntry& f) {
            QCOMPARE(f.mskScpCode->text(), QStringLiteral("NIFTYF261231"));
            type(f.mskQty, QStringLiteral("100"));
            day.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
                .expectMessage(QStringLiteral("Trade Updated Sucessfully."), Icon::Information);
            f.cmdSave->click();
        },
        shown);
    QTest::keyClick(ws->lvwDisp, Qt::Key_F5);
    QVERIFY(shown);
    day.check();
    QCOMPARE(day.rows(QStringLiteral("SELECT CAST(Qty AS INTEGER) FROM Trade WHERE TradeId = %1").arg(added)),
             QStringList{"100"});

    // The first trade deleted from the Delete pop-up's item.
    const qint64 first = day.db().scalar(QStringLiteral("SELECT TradeId FROM Trade WHERE TrdNo = '1001'")).toLongLong();
    for (int r = 0; r < ws->model()->rowCount(); ++r)
        if (ws->model()->rowId(r) == first) ws->lvwDisp->setCurrentIndex(ws->model()->index(r, 1));
    day.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Trade Deleted Sucessfully."), Icon::Information);
    frame.action(MenuAction::DeleteEntry)->trigger();
    day.check();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 4)"));
    QCOMPARE(day.db().scalar(QStringLiteral("SELECT count(*) FROM Trade WHERE TrdNo = '1001'")).toInt(), 0);

    // A client code changed from the Filter pop-up's item.
    ws->lvwDisp->setCurrentIndex(ws->model()->index(0, 1));
    // The id is taken before the change, so the check finds the same trade even if the register
    // loads its rows again.
    const qint64 changed = ws->model()->rowId(0);
    // Typed in lower case with a trailing space, to show that the code is trimmed and put in
    // capitals before it is saved.
    day.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), QStringLiteral("ucc9 "))
        .expectMessage(QStringLiteral("UCC Updated Sucessfully."), Icon::Information);
    frame.action(MenuAction::ChangeUCC)->trigger();
    day.check();
    QCOMPARE(day.rows(QStringLiteral("SELECT Ucc FROM Trade WHERE TradeId = %1").arg(changed)), QStringList{"UCC9"});

    // The clientwise summary of the same settlement, with its totals.
    frame.action(MenuAction::SaudaSummClientwise)->trigger();
    // The summary opens in the register's own window, so ws stays valid and only its contents
    // change.
    QCOMPARE(frame.findScreen(QStringLiteral("frmTradeSumm")), ws.data());
    QTest::keyClick(ws->cmdDisplay, Qt::Key_Return);
    day.check();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("CLIENTWISE SAUDA SUMMARY"));
    // The first quantity and value are what a party sold, the next two what it bought, then sold
    // less bought and the average price. BRK1 bought 100 at 24010 and 100 at 24005: 2401000 +
    // 2400500 = 4801500, and divided by 200 that is 24007.50. T1AC is missing because its only
    // trade was deleted above.
    QCOMPARE(registerRows(ws),
             (QStringList{"BRK1|FUTIDX|NIFTY DEC FUT|31/12/2026|0|0.00|200|4801500.00|-200|-4801500.00|24007.50",
                          "BRK1|FUTSTK|ABC DEC FUT|31/12/2026|0|0.00|200|62100.00|-200|-62100.00|310.50",
                          "||||||||||", "||TOTAL : ||0|0.00|400|4863600.00|-400|-4863600.00|", "||||||||||",
                          "C001|FUTIDX|NIFTY DEC FUT|31/12/2026|100|2401000.00|0|0.00|100|2401000.00|24010.00",
                          "||||||||||", "||TOTAL : ||100|2401000.00|0|0.00|100|2401000.00|", "||||||||||",
                          "C002|FUTSTK|ABC DEC FUT|31/12/2026|150|46575.00|0|0.00|150|46575.00|310.50",
                          "||||||||||", "||TOTAL : ||150|46575.00|0|0.00|150|46575.00|", "||||||||||",
                          "C003|FUTIDX|NIFTY DEC FUT|31/12/2026|100|2400500.00|0|0.00|100|2400500.00|24005.00",
                          "C003|FUTSTK|ABC DEC FUT|31/12/2026|50|15525.00|0|0.00|50|15525.00|310.50",
                          "||||||||||", "||TOTAL : ||150|2416025.00|0|0.00|150|2416025.00|"}));
    frame.action(MenuAction::SaudaRegister)->trigger();
    QTest::keyClick(ws->cmdDisplay, Qt::Key_Return);

    // Billed: Add, Edit and Delete are refused.
    day.db().exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE ExCode = 'NSE-FO' AND SettCode = 'S001'"));
    // Three refusals in the order of the keys F9, F5 and Alt+D. No entry dialog is prepared with
    // onEntry, as none may open.
    day.prompter
        .expectMessage(QStringLiteral("You can not add trade, it is locked. To add trade first delete bill process."),
                       Icon::Information)
        .expectMessage(QStringLiteral("You can not edit trade, it is locked. To edit trade first delete bill process."),
                       Icon::Information)
        .expectMessage(
            QStringLiteral("You can not delete trade, it is locked. To delete trade first delete bill process."),
            Icon::Information);
    ws->lvwDisp->setFocus();
    QTest::keyClick(ws->lvwDisp, Qt::Key_F9);
    QTest::keyClick(ws->lvwDisp, Qt::Key_F5);
    QTest::keyClick(ws->lvwDisp, Qt::Key_D, Qt::AltModifier);
    day.check();
    QCOMPARE(day.db().scalar(QStringLiteral("SELECT count(*) FROM Trade")).toInt(), 4);

    // The contract note and the detailed bill of C001.
    printTo(frame, QStringLiteral("C001"), QStringLiteral("Format 1"));
    day.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    frame.action(MenuAction::Print, 1)->trigger();
    day.check();
    // Compared as raw bytes, because the report holds control bytes and its columns depend on
    // exact spacing.
    const QByteArray note = readBytes(reportFolder(day.home) + QStringLiteral("/Cntrct-tester.txt"));
    QVERIFY(note.contains("EX. : NSE-FO, SETTL : S001, DATE : 15/12/2026\r\n"));
    QVERIFY(note.contains("C001   - ABBOTT LTD"));
    // This is trade 1003, 100 at 24010, which reached C001 only through the correction made before
    // saving.
    QVERIFY(note.contains("\x0f" "NIFTY DEC FUT          31/12\x12   \x0f" "T\x12           100  24010.0000"));
    QVERIFY(!note.contains("C003"));
    QVERIFY(!note.contains("ABC DEC FUT"));

    // The bill asks one question more than the contract note, and asks it before the report is
    // made.
    day.prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), Answer::No)
        .expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    frame.action(MenuAction::Print, 6)->trigger();
    day.check();
    const QByteArray bill = readBytes(reportFolder(day.home) + QStringLiteral("/Bill-tester.txt"));
    QVERIFY(bill.contains("C001 - ABBOTT LTD"));
    QVERIFY(bill.contains("BILL PERIOD :   01/12/2026 - 31/12/2026"));
    QVERIFY(bill.contains("15/12  T \x0f" "NIFTY DEC FUT              31/12\x12           100 24010.0000"));
    QVERIFY(!bill.contains("ABC DEC FUT"));
    // One print command for each of the two reports.
    QCOMPARE(day.commands.calls.size(), 2);
}

// The shorter counterpart for shares. The product is put straight into the table instead of coming
// from a contract master, and its code is the plain symbol with no kind or expiry added.
void TestDayFlow::cashDay() {
    Day day(QStringLiteral("NSE-EQ"));
    day.db().exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                 "QuotMultiplier, NseSymbol, NseShort) "
                                 "VALUES ('NSE-EQ', 'RELIANCE', 'Reliance Ind', 1, 1, 1, 'RELIANCE', 'EQ')"));
    // The cash file has its own field order, with x in fields whose content plays no part in the
    // checks. Trade 4001 is a purchase from the mapped terminal T100, 4002 a sale from T500, which
    // has no mapping.
    const QString file = day.file(
        QStringLiteral("eq_trades.txt"),
        {"4001,11,RELIANCE,EQ,RELIANCE IND,x,x,x,T100,x,1,10,2500.5,x,C001,x,x,x,x,15 Dec 2026 10:00:00,"
         "15 Dec 2026 10:00:01,9001,x,x",
         "4002,11,RELIANCE,EQ,RELIANCE IND,x,x,x,T500,x,2,4,2510,x,C002,x,x,x,x,15 Dec 2026 10:05:00,"
         "15 Dec 2026 10:05:01,9002,x,x"});
    QPointer<frmTradeImport> import = day.openImport();
    QVERIFY(import);
    Day::importFile(import, file);
    day.check();
    QCOMPARE(gridColumn(import, 0), (QStringList{"4001", "4002"}));
    day.prompter.expectYesNo(QStringLiteral("Save Imported Trades ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Trade Saved Sucessfully."), Icon::Information);
    QTest::keyClick(import->lvwTrdImp, Qt::Key_F3);
    day.check();
    QTRY_VERIFY(import.isNull());
    // As on the futures side, 4001 goes to T1AC although the file says C001, and 4002 stays with
    // C002. BRK1 takes the other side of both.
    QCOMPARE(day.rows(QStringLiteral("SELECT TrdNo, ScpCode, CAST(Qty AS INTEGER), Buyer, Seller FROM Trade "
                                     "ORDER BY TrdNo")),
             (QStringList{"4001|RELIANCE|10|T1AC|BRK1", "4002|RELIANCE|4|BRK1|C002"}));

    QPointer<frmTradeSumm> ws = day.openRegister();
    QVERIFY(ws);
    QTest::keyClick(ws->cmdDisplay, Qt::Key_Return);
    day.check();
    QCOMPARE(ws->lblTitle->text(), QStringLiteral("SAUDA REGISTER (COUNT : 2)"));
    // The time shown is the first of the two in the file: 10:00:00 for trade 4001, not 10:00:01.
    QCOMPARE(registerRows(ws),
             (QStringList{"15/12/2026|T|BRK1|2500.5000|RELIANCE|RELIANCE IND|10|2500.5000|T1AC|2500.5000|4001|"
                          "10:00:00|9001|C001|0.00",
                          "15/12/2026|T|C002|2510.0000|RELIANCE|RELIANCE IND|4|2510.0000|BRK1|2510.0000|4002|"
                          "10:05:00|9002|C002|0.00"}));

    printTo(*day.frame, QStringLiteral("C002"), QStringLiteral("Format 1"));
    day.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    day.frame->action(MenuAction::Print, 1)->trigger();
    day.check();
    const QByteArray note = readBytes(reportFolder(day.home) + QStringLiteral("/Cntrct-tester.txt"));
    QVERIFY(note.contains("EX. : NSE-EQ, SETTL : S001, DATE : 15/12/2026\r\n"));
    QVERIFY(note.contains("C002   - BROWN & CO"));
    QVERIFY(note.contains("\x0f" "RELIANCE IND                \x12   \x0f" "T\x12             4   2510.0000"));
    // T1AC took part only in the other trade, so finding it here would mean that the note was not
    // limited to the client asked for.
    QVERIFY(!note.contains("T1AC"));
}

QTEST_MAIN(TestDayFlow)
#include "tst_dayflow.moc"
