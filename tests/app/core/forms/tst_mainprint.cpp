// The main window's print and export items: each item's presets of the
// print-options dialog, its report key and mode; Cancel running nothing; the
// bank-book and cash-book checks; voucher slips; the old-style profit and
// loss account and balance sheet.

#include "MainWindowFixture.h"
#include "../../../common/WhenModal.h"

#include "Components.h"
#include "PrintItems.h"

#include <QAction>
#include <QFile>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The workspace open, then a finance window as the active screen.
void openScreens(MainWindowFixture& f) {
    // Items stay disabled until their screen is registered, and triggering a disabled action does
    // nothing, so both registrations come before the trigger. The finance window is opened last so
    // that it ends up as the active screen.
    f.frame->showMain();
    f.registerWorkspace();
    f.registerFinance();
    f.frame->action(MenuAction::SaudaRegister)->trigger();
    f.openFinance();
}

// Writes a small real file and logs one line holding the settings it was given, so a test can
// compare a whole run with one string.
class FakeStatement : public FinanceStatement {
public:
    explicit FakeStatement(QStringList& log, StatementKind kind) : m_log(log), m_kind(kind) {}
    void write(Database&, const StatementSettings& s, const QDate& asOf, const QString& file) override {
        // Thrown before the file is opened, so a failing run leaves neither a file nor a log line
        // behind.
        if (fail) throw DbError(QStringLiteral("no such table: vBS"));
        QFile out(file);
        // The file has to exist on disk, because statementsOldStyle checks for it after the run.
        // It is closed when out goes out of scope.
        if (out.open(QIODevice::WriteOnly)) out.write("STATEMENT\r\n");
        // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in
        // marker order. A half-page balance sheet gives "BS fmt=1 size=2 sched=0 comp=1 level=5
        // ...", with flags shown as 1 or 0.
        m_log << QStringLiteral("%1 fmt=%2 size=%3 sched=%4 comp=%5 level=%6 zero=%7 dt=%8 hdr=%9 time=%10 own=%11 %12")
                     .arg(m_kind == StatementKind::ProfitAndLoss ? "PNL" : "BS")
                     .arg(s.reportFormat)
                     .arg(s.reportSize)
                     .arg(s.printSchedules)
                     .arg(s.comparative)
                     .arg(s.prnScheduleLevel)
                     .arg(s.excludeZeroBalances)
                     .arg(asOf.toString(QStringLiteral("yyyy-MM-dd")))
                     .arg(s.printHeader)
                     .arg(s.printDateTime)
                     .arg(s.ownerInformation[0])
                     .arg(QFileInfo(file).fileName());
    }
    // Set on the object before it is handed to the frame, which is why it is public.
    bool fail = false;

private:
    // A reference to the test's own list: the frame receives ownership of this object, yet the
    // test must still read the log after the run.
    QStringList& m_log;
    StatementKind m_kind;
};

// Logs the setter calls in the order they arrive, so a test checks the sequence as well as the
// values. The getters return empty strings and play no part in the checks.
class FakePreview : public IPreviewSetup {
public:
    explicit FakePreview(QStringList& log) : m_log(log) {}
    void setHost(const ComponentHost&) override {}
    void PrinterDevice(const QString& d) override { m_log << QStringLiteral("device ") + d; }
    QString PrinterDevice() const override { return {}; }
    // Only the file name is logged, which keeps the fixture's install folder out of the expected
    // rows.
    void Source(const QString& s) override { m_log << QStringLiteral("source ") + QFileInfo(s).fileName(); }
    QString Source() const override { return {}; }
    void ReportTitle(const QString& t) override { m_log << QStringLiteral("title ") + t; }
    QString ReportTitle() const override { return {}; }
    void PageLength(const QString& l) override { m_log << QStringLiteral("length ") + l; }
    QString PageLength() const override { return {}; }
    // Colours are dropped without a log entry, so calls to this do not disturb the expected
    // sequence.
    void SetColor(const QString&, const QString&, const QString&) override {}
    void Preview(const QString&) override { m_log << QStringLiteral("preview"); }

private:
    QStringList& m_log;
};

// An engine that records the member calls it gets.
class RecordingEngine : public IPrintEngine {
public:
    explicit RecordingEngine(QStringList& log) : m_log(log) {}
    void setHost(const ComponentHost&) override {}
    // Only the first of the five owner values is logged; the other four are not checked.
    void OwnerSetting(const QString& a, const QString&, const QString&, const QString&, const QString&) override {
        m_log << QStringLiteral("OwnerSetting ") + a;
    }
    QString ownerInfo(int) const override { return {}; }
    // Of the thirteen arguments, the first, ninth and thirteenth are logged, which gives for
    // example "SetProperties Half Preview New".
    void SetProperties(const QVariant& size, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant&, const QVariant& to, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant& style) override {
        m_log << QStringLiteral("SetProperties %1 %2 %3").arg(size.toString(), to.toString(), style.toString());
    }
    // Flattens a late-bound call to one line such as "Detail_Bill(A001,NSE-FO,S0812,Format 1)". It
    // returns true for any member name, so a wrong name shows up in the log and not as a failed
    // call.
    bool invoke(const QString& member, QVariantList& arguments) override {
        QStringList args;
        for (const QVariant& v : arguments) args << v.toString();
        m_log << member + u'(' + args.join(u',') + u')';
        return true;
    }
    QStringList members() const override { return {}; }

private:
    QStringList& m_log;
};

// The exact question text, CRLF included, shared by the two tests that script an answer to it.
const QString kFormatQ = QStringLiteral("Enter Report Format\r\n'C' - Concise, 'D' - Detailed");

} // namespace

// The test slots share no state: each builds its own fixture, and cancelRunsNothing builds one per
// item. A slot ending in _data fills the table for the slot of the same name.
class TestMainPrint : public QObject {
    Q_OBJECT
private slots:
    void everyItem_data();
    void everyItem();
    void throughTheReportBridge();
    void cancelRunsNothing();
    void tradesExportUsesTheCurrentSettlement();
    void bankAndCashBookChecks();
    void voucherSlipFromTheVoucherRegister();
    void workspaceOpenedWhenClosed();
    void statementsNewStyle();
    void statementsOldStyle_data();
    void statementsOldStyle();
    void statementsOldStyleWithoutClasses();
    void statementFailureIsNotReportedAsDone();
    void financeWindowClosedWhileTheDialogWaits();
};

// One row per print item. Items 22, 23 and 28 are absent because voucherSlipFromTheVoucherRegister
// and tradesExportUsesTheCurrentSettlement cover them with other set-ups.
void TestMainPrint::everyItem_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("dialog");   // caption|exchange|settlement|from|to|tag|series
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("report");   // key|RptState|SettCode

    const QStringList f12 = {"Format 1", "Format 2"}, f14 = {"Format 1", "Format 2", "Format 3", "Format 4"};
    // Each preset string holds exchange, settlement, from and to. The year and voucher-register
    // ranges have no settlement, hence the two bars in a row.
    const QString ws = QStringLiteral("NSE-FO|S0812|05/12/2008|20/12/2008"),
                  year = QStringLiteral("NSE-FO||01/04/2008|31/03/2009"),
                  vreg = QStringLiteral("NSE-FO||01/06/2008|30/06/2008");
    const QString series = QStringLiteral("|Series");
    // The disabled list is taken by value because the lambda may add to it. For item 3 the dialog
    // column becomes "Print Option -> Delivery
    // Statement|NSE-FO|S0812|05/12/2008|20/12/2008||Series", the empty field being the tag.
    auto row = [&](int n, const QString& caption, const QString& presets, const QString& tag, QStringList disabled,
                   QStringList formats, const QString& report) {
        // An item without report formats must have its format box disabled. The name goes at the
        // end because the lists are later compared in order.
        if (formats.isEmpty()) disabled << "cmbRptFormat";
        // The item number is also the row name, so a single item can be run as everyItem:18.
        QTest::addRow("%d", n) << n << caption + u'|' + presets + u'|' + tag + series << disabled << formats
                               << report;
    };
    const QStringList so = {"mskISINFilt"};
    row(1, "Print Option -> Daily Sauda Register", ws, "", so, f12, "Contract|prev|S0812");
    row(2, "Print Option -> Sauda Summary", ws, "", so, f12, "SaudaSummary|prev|S0812");
    // Items 3 and 5 expect the same report and mode and differ only in caption; item 4 uses the
    // same key with mode WPL.
    row(3, "Print Option -> Delivery Statement", ws, "", so, {}, "OpenPs|WOPL|S0812");
    row(4, "Print Option -> OpenPs With M2M P/L", ws, "", so, {}, "OpenPs|WPL|S0812");
    row(5, "Print Option -> OpenPs Without M2M P/L", ws, "", so, {}, "OpenPs|WOPL|S0812");
    // Items 6 and 7 expect the whole of December, not the workspace's 5 to 20 December, and both
    // date boxes are locked on that range.
    row(6, "Print Option -> Detail Bill", "NSE-FO|S0812|01/12/2008|31/12/2008", "",
        {"mskDtFrom", "mskDtTo", "mskISINFilt"}, f14, "Bill|prev|S0812");
    row(7, "Print Option -> Billws Summary", "NSE-FO|S0812|01/12/2008|31/12/2008", "",
        {"mskDtFrom", "mskDtTo", "mskISINFilt"}, {}, "BillSumm|prev|S0812");
    row(8, "Print Option -> Brokerage Register", ws, "", {"mskPtyFilt", "mskISINFilt"}, {}, "BrkgReg|prev|S0812");
    row(9, "Print Option -> Charges Register", year, "", so, {}, "ChrgReg|prev|");
    // The empty list still ends up as cmbRptFormat alone, since row() adds it when there are no
    // formats.
    row(10, "Print Option -> Turnover Report", year, "", {}, {}, "TOReport|prev|");
    row(11, "Print Option -> Sauda Register (Cumulative)", year, "", {"cmbSettCode"}, {}, "Sauda Register|prev|");
    row(12, "Print Option -> Sauda Summary (Cumulative)", year, "", {"cmbSettCode", "mskISINFilt"}, {},
        "SaudaSumm|prev|");
    row(13, "Print Option -> Clientws Brokerage Summary (Cumulative)", year, "", so, {}, "BrkgRpt|prev|");
    row(14, "Print Option -> Cli. Brokerage/Turnover Report", year, "", {"cmbSettCode", "mskISINFilt"}, {},
        "BrkgTO|prev|");
    row(15, "Print Option -> Cli. IM/MTM Status Register", ws, "", so, {}, "ClMTMStatus|prev|S0812");
    row(16, "Print Option -> Arbitrage Report", year, "", {"cmbExchange", "cmbSettCode", "mskISINFilt"}, {},
        "Arbitrage|prev|");
    row(17, "Print Option -> Clientwise Funding Report", year, "", {"cmbExchange", "cmbSettCode", "mskISINFilt"}, {},
        "Funding|prev|");
    // Shared by items 18, 19, 21 and 24. Item 20 spells out its list because mskPtyFilt has to
    // stand before mskISINFilt.
    const QStringList fin = {"cmbExchange", "cmbSettCode", "mskISINFilt"};
    // The bank book and the cash book run the same report key and mode; the dialog's tag is what
    // tells them apart.
    row(18, "Print Option -> Bank Book", vreg, "BankBook", fin, {}, "CashBook2|prev|");
    row(19, "Print Option -> Cash Book", vreg, "CashBook", fin, {}, "CashBook2|prev|");
    row(20, "Print Option -> Ledger", vreg, "", {"cmbExchange", "cmbSettCode", "mskPtyFilt", "mskISINFilt"}, {},
        "PtyLdgr|Disp_PtyLdgr|");
    row(21, "Print Option -> Voucher Register", vreg, "", fin, {}, "VchrReg|VchrPrn_Clws~Journal|");
    row(24, "Print Option -> Interest Calculation", vreg, "", fin, {}, "IntCalc|prev|");
    // The From box is preset but disabled for both statements, so only the end date can be
    // changed.
    row(25, "Print Option -> Profit & Loss Statement", year, "",
        {"cmbExchange", "cmbSettCode", "mskDtFrom", "mskPtyFilt", "mskISINFilt"}, {}, "PNL|prev|");
    row(26, "Print Option -> Balance Sheet", year, "",
        {"cmbExchange", "cmbSettCode", "mskDtFrom", "mskPtyFilt", "mskISINFilt"}, {}, "BS|prev|");
    row(27, "Export -> Delivery Position", ws, "", so, {}, "OpenPS_Export|prev|S0812");
    row(29, "Print Option -> Depritiation Report", year, "", {"cmbExchange", "cmbSettCode", "mskPtyFilt",
                                                             "mskISINFilt"},
        {}, "DeprCalc|prev|");
}

void TestMainPrint::everyItem() {
    QFETCH(int, item);
    QFETCH(QString, dialog);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, formats);
    QFETCH(QString, report);
    MainWindowFixture f;
    // Items 18 and 19 look for a bank and a cash party and refuse to run without one, so both are
    // present for every row.
    f.addParty(QStringLiteral("HDFC"), QStringLiteral("Bank"));
    f.addParty(QStringLiteral("CASH"), QStringLiteral("CASH"));
    openScreens(f);
    // The edit hook acts on the dialog as a user would. Item 18 needs a typed bank code, because
    // an empty one is refused.
    if (item == 18) f.edit = [](frmPrintOptions& d) { d.mskPtyFilt->setText(QStringLiteral("HDFC")); };

    QAction* a = f.frame->action(MenuAction::Print, item);
    // Without this check a disabled item would show up only later, as a missing dialog.
    QVERIFY(a && a->isEnabled());
    a->trigger();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // QCOMPARE leaves the slot on a mismatch, so dialogs[0] is never read from an empty list.
    QCOMPARE(f.dialogs.size(), 1);
    const DialogSeen& d = f.dialogs[0];
    // Joining the seven presets into one string makes a failure show all of them together.
    QCOMPARE(QStringList({d.caption, d.exchange, d.settlement, d.from, d.to, d.tag, d.series}).join(u'|'), dialog);
    QCOMPARE(d.disabled, disabled);
    QCOMPARE(d.formats, formats);
    QCOMPARE(f.reports, QStringList({report}));
}

void TestMainPrint::throughTheReportBridge() {
    MainWindowFixture f;
    openScreens(f);
    QStringList log;
    // An empty runner takes the fixture's recorder out of the path, so the print item goes on to
    // an engine from the factory below.
    f.frame->setReportRunner({});
    f.frame->setEngineFactory([&] { return std::make_unique<RecordingEngine>(log); });
    f.edit = [](frmPrintOptions& d) { d.mskPtyFilt->setText(QStringLiteral("A001")); };
    f.frame->action(MenuAction::Print, 4)->trigger();
    // The order is part of the check: owner details first, then the page properties, then the
    // report member with its arguments.
    QCOMPARE(log, QStringList({"OwnerSetting ACME SHARES", "SetProperties Half Preview New",
                               "OpenPs(NSE-FO,S0812,05/12/2008,20/12/2008,A001,WPL)"}));
    log.clear();
    f.frame->action(MenuAction::Print, 6)->trigger();
    // The third entry is the member call, after OwnerSetting and SetProperties. value() yields an
    // empty string when entries are missing, so a short log fails the comparison instead of
    // asserting. The typed A001 still applies, as the edit hook was not cleared.
    QCOMPARE(log.value(2), QStringLiteral("Detail_Bill(A001,NSE-FO,S0812,Format 1)"));
}

void TestMainPrint::cancelRunsNothing() {
    for (int item = 1; item <= 29; ++item) {
        // A new fixture for each item, so the counts below belong to that item alone.
        MainWindowFixture f;
        openScreens(f);
        // Makes the fixture answer the dialog with Cancel.
        f.generate = false;
        f.ctx.vReportFormat = QStringLiteral("Old");  // the statements would ask questions
        f.frame->action(MenuAction::Print, item)->trigger();
        QCOMPARE(f.dialogs.size(), 1);
        QVERIFY2(f.reports.isEmpty(), qPrintable(QString::number(item)));
        // No prompt is scripted, so this also shows that items 18 and 19 do not check their codes
        // after a cancel, though no bank or cash party exists here.
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    }
}

void TestMainPrint::tradesExportUsesTheCurrentSettlement() {
    MainWindowFixture f;
    openScreens(f);
    f.frame->action(MenuAction::Print, 28)->trigger();
    // value(0) returns a copy whose life the reference extends; with no dialog seen it is a
    // default one, and the comparison fails. The expected MCX and M0805 differ from the S0812 of
    // the workspace that openScreens left open.
    const DialogSeen& d = f.dialogs.value(0);
    QCOMPARE(QStringList({d.caption, d.exchange, d.settlement, d.from, d.to}).join(u'|'),
             QStringLiteral("Export -> Trades|MCX|M0805|02/05/2008|30/05/2008"));
    QCOMPARE(d.disabled, QStringList({"mskISINFilt", "cmbRptFormat"}));
    QCOMPARE(f.reports, QStringList({"Trade Export|prev|M0805"}));
}

void TestMainPrint::bankAndCashBookChecks() {
    MainWindowFixture f;
    openScreens(f);
    FakeFinance* fin = f.financeWindows.value(0);
    f.addParty(QStringLiteral("HDFC"), QStringLiteral("BANK"));
    f.addParty(QStringLiteral("P001"), QStringLiteral("CUSTOMER"));
    // A code that is no bank, or one that tries to widen the query, is refused.
    for (const QString& typed : {QStringLiteral("P001"), QStringLiteral("X' OR '1'='1"), QString()}) {
        // Captured by value because the hook stays in f.edit after the loop, when the list of
        // codes is gone.
        f.edit = [typed](frmPrintOptions& d) { d.mskPtyFilt->setText(typed); };
        // Scripted before the trigger, since the message appears while trigger() is still running.
        f.prompter.expectMessage(QStringLiteral("Invalid bank book code."), Icon::Critical);
        f.frame->action(MenuAction::Print, 18)->trigger();
    }
    // One focus request for each of the three refused codes.
    QCOMPARE(fin->focusTaken, 3);
    QVERIFY(f.reports.isEmpty());
    // Accepted despite the blanks and the lower case, so the code is trimmed and compared without
    // regard to case.
    f.edit = [](frmPrintOptions& d) { d.mskPtyFilt->setText(QStringLiteral(" hdfc ")); };
    f.frame->action(MenuAction::Print, 18)->trigger();
    QCOMPARE(f.reports, QStringList({"CashBook2|prev|"}));

    // No cash book at all.
    f.reports.clear();
    // Drops the bank code hook: the cash book needs nothing typed and depends only on whether a
    // cash party exists.
    f.edit = nullptr;
    f.prompter.expectMessage(QStringLiteral("Invalid cash book code."), Icon::Critical);
    f.frame->action(MenuAction::Print, 19)->trigger();
    QVERIFY(f.reports.isEmpty());
    f.addParty(QStringLiteral("CSH1"), QStringLiteral("Cash"));
    // The same item now runs without reopening anything, so the parties are looked up at each
    // print.
    f.frame->action(MenuAction::Print, 19)->trigger();
    QCOMPARE(f.reports, QStringList({"CashBook2|prev|"}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestMainPrint::voucherSlipFromTheVoucherRegister() {
    MainWindowFixture f;
    openScreens(f);
    FakeFinance* fin = f.financeWindows.value(0);
    // From a ledger: the ledger list's type.
    f.frame->action(MenuAction::Print, 22)->trigger();
    const DialogSeen& d = f.dialogs.value(0);
    // The from and to presets are empty here, which gives the three bars after the caption.
    QCOMPARE(QStringList({d.caption, d.from, d.to, d.tag, d.series, d.party, d.book}).join(u'|'),
             QStringLiteral("Print Option -> Voucher Slip (Clientws)|||JOURNAL|Book|P001|JRNL"));
    QCOMPARE(d.disabled, QStringList({"cmbExchange", "cmbSettCode", "cmbRptFormat"}));
    QCOMPARE(f.reports, QStringList({"VchrPrn|VchrPrn_Clws~Rcpt|J/12"}));
    // The dialog's book and party must reach the request, the book as ScpFilt and the party as
    // PtyFilt.
    QCOMPARE(f.ctx.request.ScpFilt, QStringLiteral("JRNL"));
    QCOMPARE(f.ctx.request.PtyFilt, QStringLiteral("P001"));

    // From the voucher register: its own list's type.
    f.reports.clear();
    // The window's state decides which list supplies the voucher type: Rcpt came from the ledger
    // above, Jrnl comes from the register. Item 23 also changes the mode from Clws to Nmws.
    fin->state = QStringLiteral("VchrReg");
    f.frame->action(MenuAction::Print, 23)->trigger();
    QCOMPARE(f.reports, QStringList({"VchrPrn|VchrPrn_Nmws~Jrnl|J/12"}));

    // An empty list stops without a report.
    f.reports.clear();
    // The state is still VchrReg, so item 23 reads the register's type and finds none.
    fin->registerType.reset();
    f.frame->action(MenuAction::Print, 23)->trigger();
    QVERIFY(f.reports.isEmpty());
}

void TestMainPrint::workspaceOpenedWhenClosed() {
    MainWindowFixture f;
    f.frame->showMain();
    f.registerWorkspace();
    f.frame->action(MenuAction::Print, 8)->trigger();
    // No menu item opened the workspace beforehand; the print item did it itself. The second
    // trigger below must reuse that window.
    QCOMPARE(f.workspaces.size(), 1);
    QVERIFY(f.workspaces[0]->presets.isEmpty());  // with its own defaults
    QCOMPARE(f.reports, QStringList({"BrkgReg|prev|S0812"}));
    f.frame->action(MenuAction::Print, 8)->trigger();
    QCOMPARE(f.workspaces.size(), 1);
}

void TestMainPrint::statementsNewStyle() {
    MainWindowFixture f;
    f.frame->showMain();
    QStringList log;
    f.frame->setFinanceStatements([&](StatementKind k) { return std::make_unique<FakeStatement>(log, k); });
    // The report format is left at the fixture's default, so the statement goes to the report
    // runner even though a statement factory is set.
    f.frame->action(MenuAction::Print, 26)->trigger();
    QCOMPARE(f.reports, QStringList({"BS|prev|"}));
    QVERIFY(log.isEmpty());
}

void TestMainPrint::statementsOldStyle_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("answers");  // format, schedules, comparative
    QTest::addColumn<QString>("made");
    QTest::addColumn<QStringList>("shown");
    const QString comparePnl = QStringLiteral("Comparative PNL ? (Y/N)");
    // The answer " d " is trimmed and read without regard to case, giving fmt=2. "1/3 Page" has
    // the same size=2 as a half page but a preview length of 72 where the half page has 36.
    QTest::newRow("PNL 1/3 page previews full length")
        << 25 << "1/3 Page" << "Preview" << QStringList{" d ", "y", "N"}
        << "PNL fmt=2 size=2 sched=1 comp=0 level=0 zero=1 dt=2009-03-31 hdr=1 time=0 own=ACME SHARES PNL.txt"
        << QStringList{"device lp0", "source PNL.txt", "title Profit & Loss Statement", "length 72", "preview"};
    // "x" gives comp=1, because only N turns the comparison off. The date 2009-03-31 is the
    // dialog's preset end date.
    QTest::newRow("BS half page, comparative on any answer but N")
        << 26 << "Half" << "Preview" << QStringList{"C", "N", "x"}
        << "BS fmt=1 size=2 sched=0 comp=1 level=5 zero=1 dt=2009-03-31 hdr=1 time=0 own=ACME SHARES BS.txt"
        << QStringList{"device lp0", "source BS.txt", "title Balance Sheet", "length 36", "preview"};
    // A full page gives size=1, and the lower-case "n" counts as N. Printing must not touch the
    // preview, so the expected list is empty.
    QTest::newRow("BS full page to the printer")
        << 26 << "Full" << "Printer" << QStringList{"C", "Y", "n"}
        << "BS fmt=1 size=1 sched=1 comp=0 level=5 zero=1 dt=2009-03-31 hdr=1 time=0 own=ACME SHARES BS.txt"
        << QStringList{};
}

void TestMainPrint::statementsOldStyle() {
    QFETCH(int, item);
    QFETCH(QString, pageSize);
    QFETCH(QString, output);
    QFETCH(QStringList, answers);
    QFETCH(QString, made);
    QFETCH(QStringList, shown);
    MainWindowFixture f;
    f.frame->showMain();
    f.ctx.vReportFormat = QStringLiteral("Old");
    QStringList log, previews;
    f.frame->setFinanceStatements([&](StatementKind k) { return std::make_unique<FakeStatement>(log, k); });
    f.frame->setPreviewFactory([&] { return std::make_unique<FakePreview>(previews); });
    f.edit = [&](frmPrintOptions& d) {
        d.cmbPageSize->setCurrentText(pageSize);
        d.cmbType->setCurrentText(output);
    };
    const bool pnl = item == 25;
    // The prompts are listed in the order they must come: format, schedules, comparison, then the
    // closing message. All are set before the trigger because they are answered inside it.
    f.prompter.expectInput(kFormatQ, answers[0])
        .expectInput(QStringLiteral("Print Schedules ? (Y/N)"), answers[1])
        .expectInput(pnl ? QStringLiteral("Comparative PNL ? (Y/N)") : QStringLiteral("Comparative B/S ? (Y/N)"),
                     answers[2])
        .expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    f.frame->action(MenuAction::Print, item)->trigger();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(f.reports.isEmpty());
    QCOMPARE(log, QStringList({made}));
    QCOMPARE(previews, shown);
    const QString file = f.ctx.installFolder + (pnl ? QStringLiteral("/Report/PNL.txt") : QStringLiteral("/Report/BS.txt"));
    QVERIFY(QFile::exists(file));
    // The path is also left in the request, not only used for the writing.
    QCOMPARE(f.ctx.request.FilePath, file);
    if (output == QLatin1String("Printer")) {
        QCOMPARE(f.commands.calls.size(), 1);
        QCOMPARE(f.commands.calls[0].program, QStringLiteral("lp"));
        // The printer receives the file with the raw option, so it is passed on unformatted; lp0
        // is the same device the preview rows name.
        QCOMPARE(f.commands.calls[0].arguments, QStringList({"-d", "lp0", "-o", "raw", file}));
    } else {
        QVERIFY(f.commands.calls.isEmpty());
    }
}

void TestMainPrint::statementsOldStyleWithoutClasses() {
    MainWindowFixture f;
    f.frame->showMain();
    f.ctx.vReportFormat = QStringLiteral("Old");
    // No statement factory is set in this test. The only prompt expected is this message, so the
    // format questions must not be asked first.
    f.prompter.expectMessage(
        QStringLiteral("The \"Old\" style Balance Sheet is not available yet; choose the report style \"New\"."),
        Icon::Information);
    f.frame->action(MenuAction::Print, 26)->trigger();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(f.reports.isEmpty());
}

void TestMainPrint::statementFailureIsNotReportedAsDone() {
    MainWindowFixture f;
    f.frame->showMain();
    f.ctx.vReportFormat = QStringLiteral("Old");
    QStringList log;
    // The flag is set inside the factory because the frame asks for a fresh statement object on
    // each run.
    f.frame->setFinanceStatements([&](StatementKind k) {
        auto s = std::make_unique<FakeStatement>(log, k);
        s->fail = true;
        return s;
    });
    // The questions come before the writing, so all three are answered before the error appears.
    // The exception text then takes the place of the success message.
    f.prompter.expectInput(kFormatQ, QStringLiteral("C"))
        .expectInput(QStringLiteral("Print Schedules ? (Y/N)"), QStringLiteral("Y"))
        .expectInput(QStringLiteral("Comparative PNL ? (Y/N)"), QStringLiteral("N"))
        .expectMessage(QStringLiteral("no such table: vBS"), Icon::Critical);
    f.frame->action(MenuAction::Print, 25)->trigger();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(f.commands.calls.isEmpty());
}

// The slot defined below is declared in the class, so the test runner still finds it although
// main() is generated here.
QTEST_MAIN(TestMainPrint)
// The finance window is read after the print dialog: closed while the dialog
// waits, it is deleted only once the print item has returned, and no report
// runs for it.
void TestMainPrint::financeWindowClosedWhileTheDialogWaits() {
    MainWindowFixture f;
    openScreens(f);
    // A QPointer turns null when the window is deleted, which lets the test see the moment of
    // deletion without touching freed memory.
    QPointer<FakeFinance> fin = f.financeWindows.value(0);
    QVERIFY(fin);
    bool aliveAfterTheDialog = false;
    f.edit = [&](frmPrintOptions&) {
        closeInsideANestedLoop([&] { f.frame->unloadForms(); });
        // Sampled while trigger() is still on the stack, when the print item has yet to read the
        // window.
        aliveAfterTheDialog = !fin.isNull();
    };
    f.frame->action(MenuAction::Print, 22)->trigger();
    QVERIFY(aliveAfterTheDialog);
    QVERIFY(f.reports.isEmpty());
    // QTRY_VERIFY keeps the event loop running, which the postponed deletion needs in order to
    // happen.
    QTRY_VERIFY(fin.isNull());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

#include "tst_mainprint.moc"
