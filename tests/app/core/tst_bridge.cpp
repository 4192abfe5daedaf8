// The report bridge against a recording engine: the set-up calls, the member
// and arguments of every key, the bridge's own questions, pre-printed
// stationery, cancelled requests and engine failures.

#include "Database.h"
#include "ReportBridge.h"
#include "TestDoubles.h"

#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace quillon;

namespace {

// "type:value", so that a text "2" and a 16-bit 2 differ.
QString describe(const QVariant& v) {
    return QString::fromLatin1(v.typeName()) + u':' + v.toString();
}
// Writes a call the engine received as "member(type:value, ...)", with the type taken from the
// QVariant itself. call() below builds the same form from arguments that already carry their type,
// so received and expected calls compare as plain text.
QString describeCall(const QString& member, const QVariantList& args) {
    QStringList parts;
    for (const QVariant& v : args) parts << describe(v);
    return member + u'(' + parts.join(QStringLiteral(", ")) + u')';
}
// S, B and I16 spell an expected argument with the type name that QVariant reports: a text 2 is
// "QString:2", a 16-bit 2 is "short:2".
QString S(const QString& s) { return QStringLiteral("QString:") + s; }
QString B(bool b) { return QStringLiteral("bool:") + (b ? QStringLiteral("true") : QStringLiteral("false")); }
QString I16(int i) { return QStringLiteral("short:") + QString::number(i); }
QString call(const QString& member, const QStringList& args) {
    return member + u'(' + args.join(QStringLiteral(", ")) + u')';
}

// What the engines of one test saw.
struct EngineLog {
    // The engines write here by reference, the last time from their destructors, so the log has to
    // live longer than the engines.
    QStringList calls;     // every call, in order, over all engines
    int created = 0;
    int destroyed = 0;
    QList<ComponentHost> hosts;
    // Behaviour of the next engines.
    QString throwOn;           // member whose invoke throws
    bool throwDbError = false;
    QStringList missing;       // members the engine lacks
};

class RecordingEngine : public IPrintEngine {
public:
    // The count is raised before it is taken as the number, so the first engine is 1 and the next
    // 2.
    RecordingEngine(EngineLog& log) : m_log(log), m_id(++log.created) {}
    ~RecordingEngine() override {
        // The release is logged as a call like the others. That lets a test see that it comes
        // last, and that it comes at all after a failure.
        ++m_log.destroyed;
        m_log.calls << QStringLiteral("~engine %1").arg(m_id);
    }
    void setHost(const ComponentHost& host) override {
        m_log.hosts << host;
        m_log.calls << QStringLiteral("setHost");
    }
    void OwnerSetting(const QString& a, const QString& b, const QString& c, const QString& d,
                      const QString& e) override {
        m_log.calls << call(QStringLiteral("OwnerSetting"), {S(a), S(b), S(c), S(d), S(e)});
    }
    QString ownerInfo(int) const override { return {}; }
    void SetProperties(const QVariant& a1, const QVariant& a2, const QVariant& a3, const QVariant& a4,
                       const QVariant& a5, const QVariant& a6, const QVariant& a7, const QVariant& a8,
                       const QVariant& a9, const QVariant& a10, const QVariant& a11, const QVariant& a12,
                       const QVariant& a13) override {
        m_log.calls << describeCall(QStringLiteral("SetProperties"),
                                    {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13});
    }
    bool invoke(const QString& member, QVariantList& arguments) override {
        // A missing member returns false before anything is logged, whereas a member that throws
        // is in the log already. This is how the two failures differ in what a test sees.
        if (m_log.missing.contains(member)) return false;
        m_log.calls << describeCall(member, arguments);
        if (member == m_log.throwOn) {
            // Two exception types, since the bridge has to show the text of a DbError as well as
            // that of an ordinary std::runtime_error.
            if (m_log.throwDbError) throw DbError(QStringLiteral("no such table: Trade"));
            throw std::runtime_error("Report failed");
        }
        return true;
    }
    QStringList members() const override { return {}; }

private:
    EngineLog& m_log;
    int m_id;
};

// The factory keeps a reference to the log and makes a new engine at each call, so several runs
// share one log.
PrintEngineFactory factoryFor(EngineLog& log) {
    return [&log] { return std::unique_ptr<IPrintEngine>(new RecordingEngine(log)); };
}

// A scripted prompter that also keeps the default answers of input boxes.
class DefaultsPrompter : public ScriptedPrompter {
public:
    // The default is noted before the reply is looked up, one entry per question, also when the
    // question is repeated or cancelled.
    std::optional<QString> input(const QString& prompt, const QString& defaultValue, bool masked,
                                 const QString& title) override {
        defaults << defaultValue;
        return ScriptedPrompter::input(prompt, defaultValue, masked, title);
    }
    QStringList defaults;
};

const QString kPrePrinted = QStringLiteral("Priprinted Stationary ?\r\n(Y - Yes / N - No)");
const QString kTurnover = QStringLiteral("Press 'C' - Clientwise Turnover Report\r\n"
                                         "      'S' - Scripwise Turnover Report\r\n"
                                         "      'D' - Datewise Turnover Report\r\n");
const QString kSegment =
    QStringLiteral("Select segment for arbitrage report : \r\n (1 - Cash-2-Cash, 2 - Cash-2-Future)");
const QString kPosition = QStringLiteral("Export Gross/Net Position ?\r\n (G - Gross, N - Net Position)");

// One complete request with its surroundings. The values differ from each other nearly throughout,
// so an argument in the wrong place changes the logged text.
struct Fixture {
    WorkingContext ctx;
    DefaultsPrompter prompter;
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    EngineLog log;

    Fixture() {
        ctx.vOwnerInfo = {QStringLiteral("ACME SHARES"), QStringLiteral("1 MAIN ROAD"), QStringLiteral("FORT"),
                          QString(), QStringLiteral("MUMBAI")};
        // Company 2 is the current one and has no pre-printed formats; company 1 has both. If the
        // first profile were used by mistake, Bill and Contract would ask a question that everyKey
        // does not expect.
        ctx.vCompanyNo = 2;
        CompanyProfile one;
        one.number = 1;
        one.prePrintedBill = QStringLiteral("GenerateBill");
        one.prePrintedContract = QStringLiteral("GenerateContract");
        CompanyProfile two;
        two.number = 2;
        ctx.profiles = {one, two};
        ctx.vPageSize = QStringLiteral("36/72");
        ctx.vDatabaseName = QStringLiteral("/data/Database/F0208-09.db");
        ctx.vPrnHeader = QStringLiteral("Y");
        ctx.vPrnFooter = QStringLiteral("N");
        ctx.vPrnDevice = QStringLiteral("lp0");
        ctx.vRptMode = QStringLiteral("InBuilt");
        ctx.vPrnDtTime = QStringLiteral("T");
        ctx.vReportFormat = QStringLiteral("New");
        ctx.vYearCode = QStringLiteral("2008-2009");
        ctx.vDataFolder = QStringLiteral("/data/Database");
        ctx.vCompanyCode = QStringLiteral("C02");
        ctx.vYearDatabase = QStringLiteral("F0208-09.db");
        ReportRequest& r = ctx.request;
        r.ExCode = QStringLiteral("NSE-FO");
        r.SettCode = QStringLiteral("S0812");
        r.DtFrom = QStringLiteral("01/12/2008");
        r.DtTo = QStringLiteral("31/12/2008");
        r.PtyFilt = QStringLiteral("A001-A099");
        r.ScpFilt = QStringLiteral("NIFTY*");
        r.PrnPageCopies = QStringLiteral("2");
        r.PrnPageSize = QStringLiteral("Full");
        r.PrnTo = QStringLiteral("Printer");
        r.PrnNewPage = 1;
        r.RptFormat = QStringLiteral("Format 3");
        r.RptState = QStringLiteral("WPL");
        r.FilePath = QStringLiteral("/data/Export/M.mrg");
        host.platformValue = 2;
    }
    Services services() { return Services{prompter, host, clock, commands}; }
    void run(const QString& key) { RunReport(key, ctx, services(), factoryFor(log)); }
    void setBill(const QString& member) { ctx.profiles[1].prePrintedBill = member; }
    void setContract(const QString& member) { ctx.profiles[1].prePrintedContract = member; }

    static QStringList setUp() {
        // The calls made before a report's member: host, owner lines, settings. The empty fourth
        // owner line is passed on as empty text, and of the thirteen settings the new-page flag
        // and the platform value go as 16-bit numbers.
        return {QStringLiteral("setHost"),
                call(QStringLiteral("OwnerSetting"), {S("ACME SHARES"), S("1 MAIN ROAD"), S("FORT"), S(""),
                                                      S("MUMBAI")}),
                call(QStringLiteral("SetProperties"),
                     {S("Full"), S("36/72"), S("2"), S("/data/Database/F0208-09.db"), S("Y"), S("N"), S("lp0"),
                      I16(1), S("Printer"), S("InBuilt"), I16(2), S("T"), S("New")})};
    }
    // The set-up calls, then the member (when given), then the release.
    static QStringList expected(const QString& member = {}) {
        QStringList calls = setUp();
        // Without a member the engine is set up and released with nothing between, as for an
        // unknown key or an abandoned question. The release names engine 1, so this fits the first
        // engine of a log and no later one.
        if (!member.isEmpty()) calls << member;
        calls << QStringLiteral("~engine 1");
        return calls;
    }
};

const QStringList kRequestDates = {S("01/12/2008"), S("31/12/2008")};

} // namespace

class TestBridge : public QObject {
    Q_OBJECT
private slots:
    void everyKey_data();
    void everyKey();
    void hostAndSettingsReachTheEngine();
    void unknownKeyOnlySetsUp();
    void cancelledRequestRunsNothing();
    void preprintedStationery_data();
    void preprintedStationery();
    void unknownPreprintedMemberIsRefused();
    void questionsTheirDefaultsAndTitles();
    void cancellingAQuestionAbandonsTheReport();
    void engineFailuresAreShown_data();
    void engineFailuresAreShown();
    void eachRequestHasItsOwnEngine();
    void defaultEngineThatIsNotRegistered();
};

void TestBridge::everyKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("member");

    const QString ex = S("NSE-FO"), sett = S("S0812"), from = S("01/12/2008"), to = S("31/12/2008"),
                  pty = S("A001-A099"), scp = S("NIFTY*"), fmt = S("Format 3"), state = S("WPL"), none = S("");
    auto row = [](const char* key, const QString& member, const QStringList& replies = {}) {
        QTest::newRow(key) << QString::fromLatin1(key) << replies << member;
    };
    // The order of arguments belongs to the member and follows no common rule: Detail_Bill takes
    // the party filter first, ChargesRegister last, and BillSummary gets the end date without the
    // start date.
    row("Bill", call("Detail_Bill", {pty, ex, sett, fmt}));
    row("Contract", call("Contract", {pty, ex, sett, from, fmt}));
    row("BillSumm", call("BillSummary", {ex, sett, to, B(false), pty}));
    row("SaudaSummary", call("SaudaSummary", {ex, from, to, pty, sett, B(true), fmt}));
    row("OpenPs", call("OpenPs", {ex, sett, from, to, pty, state}));
    row("BrkgReg", call("BrkgReg", {ex, sett, from, to}));
    row("ChrgReg", call("ChargesRegister", {ex, sett, from, to, pty}));
    row("BrkgRpt", call("BrokerateRegister", {ex, sett, from, to, pty}));
    row("CmsnReg", call("CmsnRegister", {ex, sett, from, to, pty}));
    row("MrgnSumm", call("MarginSummary", {ex, sett, from, to, pty, scp}));
    // Keys that look alike lead to different members: SaudaSumm calls SaudaSumm_Cummulative,
    // SaudaSummary above calls the member of its own name, and Sauda Register has a blank in its
    // key.
    row("SaudaSumm", call("SaudaSumm_Cummulative", {ex, from, to, pty}));
    row("Sauda Register", call("cumu_SaudaRegister", {ex, from, to, pty, scp}));
    // The reply C reaches the member as BYCLIENT; likewise 1 becomes Cash and N becomes NET
    // further down.
    row("TOReport", call("TurnoverReport", {ex, sett, from, to, pty, scp, S("BYCLIENT")}), {"C"});
    row("BrkgTO", call("Brok_Turn", {ex, from, to, pty}));
    row("ClMTMStatus", call("ClMTMStatus", {ex, sett, to, pty}));
    row("Funding", call("RptMarginFunding", {pty, none, none, from, to}));
    row("Arbitrage", call("RptARB", {pty, none, none, from, to, S("Cash")}), {"1"});
    row("PtyList", call("ClientRegister", {pty}));
    row("ScpList", call("ScripReport", {ex}));
    row("Trade Export", call("TradeExport", {ex, sett, from, to, pty}));
    row("OpenPS_Export", call("Exp_OpenPosition", {ex, sett, S("NET")}), {"N"});
    row("Margin_Export", call("Margin_Export", {ex, sett, from, to, S("/data/Export/M.mrg")}));
    // Both finance reports take the end date from the request and the rest from the context: year
    // code, data folder, company code and year database.
    const QStringList finance = {to, S("2008-2009"), S("/data/Database"), S("C02"), S("F0208-09.db")};
    row("PNL", call("Finance_PNL", finance));
    row("BS", call("Finance_BS", finance));
    row("PtyLdgr", call("PartyLedger", {pty, from, to, state}));
    row("TrailBal", call("TrailBalance", {pty, from, to, state}));
    row("IntCalc", call("IntrestCalc", {from, to, pty}));
    row("DeprCalc", call("Depreciation_Calc", {from, to}));
    row("CashBook2", call("CashBook", {pty, from, to, I16(2)}));
    row("VchrPrn", call("VchrPrn", {pty, scp, sett, state}));
    row("VchrReg", call("VchrReg", {pty, sett, from, to, state}));
}

void TestBridge::everyKey() {
    QFETCH(QString, key);
    QFETCH(QStringList, replies);
    QFETCH(QString, member);
    Fixture f;
    const QString prompt = key == QLatin1String("TOReport")    ? kTurnover
                           : key == QLatin1String("Arbitrage") ? kSegment
                                                               : kPosition;
    for (const QString& reply : replies) f.prompter.expectInput(prompt, reply);
    f.run(key);
    // The whole log is compared, so an extra call, a missing one or a wrong order fails just as a
    // wrong argument does.
    QCOMPARE(f.log.calls, Fixture::expected(member));
    QCOMPARE(f.log.created, 1);
    QCOMPARE(f.log.destroyed, 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestBridge::hostAndSettingsReachTheEngine() {
    Fixture f;
    // Platform and new-page flag get values other than the fixture's 2 and 1, so a constant in the
    // bridge could not pass both this test and the others.
    f.host.platformValue = 1;
    f.ctx.request.PrnNewPage = 0;
    f.ctx.vIniPrefix = QStringLiteral("02");
    f.run(QStringLiteral("BrkgReg"));
    QCOMPARE(f.log.hosts.size(), 1);
    // Addresses are compared: the engine must get the very objects of this request. The casts
    // bring both sides to the interface type that QCOMPARE needs.
    QCOMPARE(f.log.hosts[0].prompter, static_cast<Prompter*>(&f.prompter));
    QCOMPARE(f.log.hosts[0].commands, static_cast<Commands*>(&f.commands));
    QCOMPARE(f.log.hosts[0].clock, static_cast<Clock*>(&f.clock));
    QCOMPARE(f.log.hosts[0].host, static_cast<Host*>(&f.host));
    // The company's own Config.ini keys (the contract-note counter) carry its prefix.
    QCOMPARE(f.log.hosts[0].configKeyPrefix, QStringLiteral("02"));
    QCOMPARE(f.log.calls.at(0), QStringLiteral("setHost"));
    QCOMPARE(f.log.calls.at(2), call(QStringLiteral("SetProperties"),
                                     {S("Full"), S("36/72"), S("2"), S("/data/Database/F0208-09.db"), S("Y"),
                                      S("N"), S("lp0"), I16(0), S("Printer"), S("InBuilt"), I16(1), S("T"),
                                      S("New")}));
}

void TestBridge::unknownKeyOnlySetsUp() {
    // Keys are case-sensitive, so "bill" is as unknown as "Nothing". No message is shown. Each key
    // has a new fixture because expected() counts on engine 1.
    for (const char* key : {"Nothing", "bill", "TOREPORT", ""}) {
        Fixture f;
        f.run(QString::fromLatin1(key));
        QCOMPARE(f.log.calls, Fixture::expected());
        QVERIFY(f.prompter.shown().isEmpty());
    }
}

void TestBridge::cancelledRequestRunsNothing() {
    Fixture f;
    // The cancel mark is put in all three filters so that each key meets it in whichever one it
    // looks at. Even the unknown key creates no engine, so the check comes before the engine is
    // made.
    f.ctx.request.PtyFilt = QStringLiteral("zCancel");
    f.ctx.request.ScpFilt = QStringLiteral("zCancel");
    f.ctx.request.SettCode = QStringLiteral("zCancel");
    for (const char* key : {"Bill", "TOReport", "PNL", "ScpList", "Nothing"}) f.run(QString::fromLatin1(key));
    QCOMPARE(f.log.created, 0);
    QVERIFY(f.log.calls.isEmpty());
    QVERIFY(f.prompter.shown().isEmpty());

    // The margin export screen fills the request itself: a party filter left
    // over from a cancelled dialog does not stop it.
    f.ctx.request.SettCode = QStringLiteral("S0812");
    f.run(QStringLiteral("Margin_Export"));
    // The five cancelled runs made no engine, so this one is still number 1. The scrip filter
    // holds the mark as well and does not stop it either.
    QCOMPARE(f.log.calls, Fixture::expected(call(QStringLiteral("Margin_Export"),
                                                 {S("NSE-FO"), S("S0812"), S("01/12/2008"), S("31/12/2008"),
                                                  S("/data/Export/M.mrg")})));
}

void TestBridge::preprintedStationery_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("member");

    const QString ex = S("NSE-FO"), sett = S("S0812"), from = S("01/12/2008"), pty = S("A001-A099"),
                  fmt = S("Format 3");
    const QString detail = call("Detail_Bill", {pty, ex, sett, fmt});
    const QString contract = call("Contract", {pty, ex, sett, from, fmt});
    auto row = [](const QString& name, const char* key, const QString& setting, const QStringList& replies,
                  const QString& member) {
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(key) << setting << replies << member;
    };
    row("bill, no stationery: no question", "Bill", "", {}, detail);
    row("bill, yes", "Bill", "PreBill_Ostrela", {"Y"}, call("PreBill_Ostrela", {ex, sett, pty}));
    row("bill, lower case and blanks", "Bill", "GenerateBillTWB", {" y "}, call("GenerateBillTWB", {ex, sett, pty}));
    // Blanks are trimmed and case is ignored, but the reply has to be one letter: "", "x" and
    // "yes" are each asked again, and the fourth reply, n, gives the standard bill.
    row("bill, asked again until Y or N", "Bill", "PreBill_Corvast", {"", "x", "yes", "n"}, detail);
    // Rows come from the bridge's own list of members, so a new format is covered without a change
    // here. Pre-printed bills take the party last and no format text, unlike Detail_Bill.
    for (const QString& m : prePrintedBillMembers())
        row("bill member " + m, "Bill", m, {"Y"}, call(m, {ex, sett, pty}));
    row("contract, no stationery", "Contract", "", {}, contract);
    row("contract, no", "Contract", "PreCntrct_Dorrane", {"N"}, contract);
    // Contract notes have one argument more, the start date before the party.
    for (const QString& m : prePrintedContractMembers())
        row("contract member " + m, "Contract", m, {"y"}, call(m, {ex, sett, from, pty}));
}

void TestBridge::preprintedStationery() {
    QFETCH(QString, key);
    QFETCH(QString, setting);
    QFETCH(QStringList, replies);
    QFETCH(QString, member);
    Fixture f;
    if (key == QLatin1String("Bill")) f.setBill(setting);
    else f.setContract(setting);
    for (const QString& reply : replies) f.prompter.expectInput(kPrePrinted, reply);
    f.run(key);
    QCOMPARE(f.log.calls, Fixture::expected(member));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestBridge::unknownPreprintedMemberIsRefused() {
    {
        Fixture f;
        // ClientRegister is a member the bridge does call, for the key PtyList. It is no bill
        // format, so it must be refused before it is called, whatever the profile says.
        f.setBill(QStringLiteral("ClientRegister"));
        f.prompter.expectInput(kPrePrinted, QStringLiteral("Y"))
            .expectMessage(QStringLiteral("The pre-printed bill format \"ClientRegister\" of this company is not known."),
                           Icon::Critical);
        f.run(QStringLiteral("Bill"));
        QCOMPARE(f.log.calls, Fixture::expected());
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    }
    {
        // The standard bill stays available.
        Fixture f;
        f.setBill(QStringLiteral("ClientRegister"));
        f.prompter.expectInput(kPrePrinted, QStringLiteral("N"));
        f.run(QStringLiteral("Bill"));
        QCOMPARE(f.log.calls.size(), 5);
        QVERIFY(f.log.calls.at(3).startsWith(QStringLiteral("Detail_Bill(")));
    }
    {
        // A bill member is no contract member.
        Fixture f;
        f.setContract(QStringLiteral("GenerateBill"));
        f.prompter.expectInput(kPrePrinted, QStringLiteral("Y"))
            .expectMessage(
                QStringLiteral("The pre-printed contract note format \"GenerateBill\" of this company is not known."),
                Icon::Critical);
        f.run(QStringLiteral("Contract"));
        QCOMPARE(f.log.calls, Fixture::expected());
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    }
}

void TestBridge::questionsTheirDefaultsAndTitles() {
    struct Case {
        const char* key;
        QString prompt;
        QStringList replies;
        QString lastArgument;
        QString defaultValue;
    };
    // The questions differ in strictness. Turnover asks again after an empty reply, but an unknown
    // letter or plain blanks go through and give an empty argument. Arbitrage does not trim: " 2"
    // is refused, "2" gives an empty text and "1" gives Cash. Position trims and ignores case, so
    // " g" is GROSS, and it asks again after q.
    const QList<Case> cases = {
        {"TOReport", kTurnover, {"", " s "}, S("BYSCRIP"), "C"},
        {"TOReport", kTurnover, {"d"}, S("BYDATE"), "C"},
        {"TOReport", kTurnover, {"X"}, S(""), "C"},
        {"TOReport", kTurnover, {"  "}, S(""), "C"},
        {"Arbitrage", kSegment, {"3", " 2", "2"}, S(""), "1"},
        {"Arbitrage", kSegment, {"1"}, S("Cash"), "1"},
        {"OpenPS_Export", kPosition, {"q", " g"}, S("GROSS"), "N"},
        {"OpenPS_Export", kPosition, {"n"}, S("NET"), "N"},
    };
    for (const Case& c : cases) {
        Fixture f;
        for (const QString& reply : c.replies) f.prompter.expectInput(c.prompt, reply);
        f.run(QString::fromLatin1(c.key));
        const QString context = QString::fromLatin1(c.key) + u' ' + c.replies.join(u'|');
        QVERIFY2(f.prompter.ok(), qPrintable(context + ": " + f.prompter.problems()));
        QCOMPARE(f.log.calls.size(), 5);  // set-up, one member, release
        // The character before the argument is part of the match: a blank after a comma, or the
        // opening bracket when there is one argument. Without it a longer argument with the same
        // ending would pass.
        QVERIFY2(f.log.calls.at(3).endsWith(u' ' + c.lastArgument + u')') ||
                     f.log.calls.at(3).endsWith(u'(' + c.lastArgument + u')'),
                 qPrintable(context + ": " + f.log.calls.at(3)));
        // As many defaults as replies: the default is offered again each time the question is
        // repeated.
        QCOMPARE(f.prompter.defaults, QStringList(QList<QString>(c.replies.size(), c.defaultValue)));
        for (const auto& shown : f.prompter.shown()) QCOMPARE(shown.title, kAppTitle);
    }
    // The pre-printed question's default.
    Fixture f;
    f.setBill(QStringLiteral("GenerateBill"));
    f.prompter.expectInput(kPrePrinted, QStringLiteral("N"));
    f.run(QStringLiteral("Bill"));
    QCOMPARE(f.prompter.defaults, QStringList{QStringLiteral("N")});
}

void TestBridge::cancellingAQuestionAbandonsTheReport() {
    struct Case {
        const char* key;
        QString prompt;
    };
    for (const Case& c : {Case{"Arbitrage", kSegment}, Case{"OpenPS_Export", kPosition}, Case{"Bill", kPrePrinted},
                          Case{"Contract", kPrePrinted}}) {
        Fixture f;
        // Both formats are set in each case, though they matter just to Bill and Contract, which
        // would otherwise ask nothing.
        f.setBill(QStringLiteral("GenerateBill"));
        f.setContract(QStringLiteral("GenerateContract"));
        // The first reply is refused and the second is a cancel, so leaving has to work from a
        // repeated question too.
        f.prompter.expectInput(c.prompt, QStringLiteral("x")).expectInput(c.prompt, std::nullopt);
        f.run(QString::fromLatin1(c.key));
        QVERIFY2(f.prompter.ok(), qPrintable(QString::fromLatin1(c.key) + ": " + f.prompter.problems()));
        QCOMPARE(f.log.calls, Fixture::expected());
    }
    Fixture f;
    // Turnover stands apart because it would accept x as an answer and ask no second time.
    f.prompter.expectInput(kTurnover, std::nullopt);
    f.run(QStringLiteral("TOReport"));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.log.calls, Fixture::expected());
}

void TestBridge::engineFailuresAreShown_data() {
    // The number picks the failure set up in the test: with 0 the factory throws, with 1 it gives
    // a null pointer, with 2 the member is missing, with 3 and 4 the member throws. The last
    // column is how many engines come into being, none in the first two cases.
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("created");
    QTest::newRow("cannot create") << 0 << "ActiveX component can't create object" << 0;
    QTest::newRow("no object") << 1 << "ActiveX component can't create object" << 0;
    QTest::newRow("member missing") << 2 << "Object doesn't support this property or method" << 1;
    QTest::newRow("member fails") << 3 << "Report failed" << 1;
    QTest::newRow("database error") << 4 << "no such table: Trade" << 1;
}

void TestBridge::engineFailuresAreShown() {
    QFETCH(int, failure);
    QFETCH(QString, text);
    QFETCH(int, created);
    Fixture f;
    PrintEngineFactory factory = factoryFor(f.log);
    // The return type is written out because a body that only throws would be taken as void and
    // would not fit the factory type.
    if (failure == 0) factory = []() -> std::unique_ptr<IPrintEngine> { throw std::runtime_error("ActiveX component can't create object"); };
    if (failure == 1) factory = [] { return std::unique_ptr<IPrintEngine>(); };
    if (failure == 2) f.log.missing << QStringLiteral("BrkgReg");
    if (failure >= 3) f.log.throwOn = QStringLiteral("BrkgReg");
    f.log.throwDbError = failure == 4;
    f.prompter.expectMessage(text, Icon::Critical);
    RunReport(QStringLiteral("BrkgReg"), f.ctx, f.services(), factory);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prompter.shown().at(0).title, kAppTitle);
    QCOMPARE(f.log.created, created);
    QCOMPARE(f.log.destroyed, created);
    // The engine is released before the message is shown.
    if (created) QCOMPARE(f.log.calls.last(), QStringLiteral("~engine 1"));
}

void TestBridge::eachRequestHasItsOwnEngine() {
    Fixture f;
    f.run(QStringLiteral("PtyList"));
    // The filter changes between the runs, so the second call shows that the request is read
    // afresh.
    f.ctx.request.PtyFilt = QStringLiteral("B*");
    f.run(QStringLiteral("PtyList"));
    QCOMPARE(f.log.created, 2);
    QCOMPARE(f.log.destroyed, 2);
    // Each run logs five calls: three of set-up, the member and the release. The second run
    // therefore starts at index 5 and its member is at 8.
    QCOMPARE(f.log.calls.mid(3, 2),
             (QStringList{call(QStringLiteral("ClientRegister"), {S("A001-A099")}), QStringLiteral("~engine 1")}));
    QCOMPARE(f.log.calls.mid(5, 3), Fixture::setUp());
    QCOMPARE(f.log.calls.mid(8),
             (QStringList{call(QStringLiteral("ClientRegister"), {S("B*")}), QStringLiteral("~engine 2")}));
}

void TestBridge::defaultEngineThatIsNotRegistered() {
    // The test's own installation has no registered components.
    Fixture f;
    f.prompter.expectMessage(QStringLiteral("ActiveX component can't create object"), Icon::Critical);
    // Without a factory argument the bridge uses its own. An unregistered component must end in
    // the same message as a factory that fails.
    RunReport(QStringLiteral("PtyList"), f.ctx, f.services());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// The bridge puts its questions and messages through the prompter, so a QCoreApplication without a
// display is enough.
QTEST_GUILESS_MAIN(TestBridge)
#include "tst_bridge.moc"
