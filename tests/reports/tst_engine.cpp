// The engine class: its members, the request fields each stores, the settings
// the stationery members force, the dispatch on the report style, and a fresh
// request for every call.

#include "Database.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "engine/Dispatch.h"
#include "engine/Print.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

// What the recording routines saw: "Routine(arg, arg)" in call order, and the
// request and settings of each call.
struct Recorder {
    // The three lists grow together, one entry for each routine that runs, so the same index in
    // each belongs to the same call. A call that runs two routines adds two entries.
    QStringList calls;
    // Held by value, so an entry still shows the request as the routine saw it after the engine
    // has started another or is gone.
    QList<ReportRequest> requests;
    // The settings in force while the routine ran, which can differ from the stored ones when the
    // member forces some of them.
    QList<EngineSettings> settings;
};

// Gives the text between the brackets of a recorded call. The arguments NSE-FO, 901 and false
// become "NSE-FO, 901, False", and an empty list gives an empty text, so the call reads "Name()".
QString argumentText(const QVariantList& arguments) {
    QStringList parts;
    for (const QVariant& a : arguments) parts << variantText(a);
    return parts.join(QStringLiteral(", "));
}

// The engine's own table with every routine replaced by a recorder; rows
// without a routine name stay without code.
RoutineTable recordingTable(Recorder& recorder) {
    // Starts from the real table, so the slots, the rules on style and the routine names under
    // test are the engine's own and only the code behind them is exchanged.
    RoutineTable table = builtInRoutines();
    auto recorderFor = [&recorder](const QString& name) -> Routine {
        // The recorder is captured by reference and must outlive every engine that uses the table,
        // which is why the tests declare it first. The name is captured by value because the
        // function object is kept after recorderFor() has returned.
        return [&recorder, name](Print& engine, const QVariantList& arguments) {
            recorder.calls << name + u'(' + argumentText(arguments) + u')';
            recorder.requests << engine.request();
            recorder.settings << engine.settings();
        };
    };
    for (RoutineRow& row : table) {
        // An empty name gets an empty Routine instead of a recorder. A style that picks this side
        // then records nothing, as the Finance_PNL row with style Old expects.
        row.text = row.textName.isEmpty() ? Routine() : recorderFor(row.textName);
        row.templateRoutine = row.templateName.isEmpty() ? Routine() : recorderFor(row.templateName);
    }
    return table;
}

// Fills all thirteen settings, but only the style matters to the callers. The database path is
// empty, so these engines work without a year file. The style is a QVariant so that a test can
// also pass one that was not given.
void setStyle(Print& engine, const QVariant& style) {
    engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 2, QString(), 1, 1, QStringLiteral("LPT1"), 0,
                         QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1, style);
}

// The non-empty request fields as "Field=value" in declaration order.
QString fields(const ReportRequest& r) {
    // The order of this list is the order in the expected texts of the tests, so moving a row here
    // changes them all. A new request field has to be added here as well, or a wrong value in it
    // goes unnoticed.
    const QList<QPair<const char*, QString>> all = {
        {"RptExCode", r.RptExCode},   {"RptSettCode", r.RptSettCode}, {"RptFromDate", r.RptFromDate},
        {"RptToDate", r.RptToDate},   {"RptDtFrom", r.RptDtFrom},     {"RptDtTo", r.RptDtTo},
        {"RptPtyFilt", r.RptPtyFilt}, {"RptScpFilt", r.RptScpFilt},   {"RptSettFilt", r.RptSettFilt},
        {"RptState", r.RptState},     {"RptMode", r.RptMode},         {"RptPNLYr", r.RptPNLYr},
        {"RptProgDir", r.RptProgDir}, {"RptCmpCode", r.RptCmpCode},   {"RptYearDB", r.RptYearDB},
    };
    QStringList set;
    for (const auto& [name, value] : all)
        if (!value.isEmpty()) set << QLatin1String(name) + u'=' + value;
    return set.join(u';');
}

} // namespace

// Each test makes its own recorder and engine, and nothing is kept in the class. What the engines
// share between objects is cleared in init().
class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt calls this before every test function and every data row. Two request fields outlive the
    // Print object that set them, so without the reset a row could see the year or state of the
    // row before it.
    void init() { Print::forgetEarlierRequests(); }
    void membersInInterfaceOrder();
    void memberTableNamesResolve();
    void unknownMemberIsRefused();
    void dispatchByStyle_data();
    void dispatchByStyle();
    void requestFieldsOfMembers_data();
    void requestFieldsOfMembers();
    void freshRequestForEveryCall();
    void twoFieldsAsAnEarlierRequestLeftThem();
    void stationeryMembersForceSettingsForTheirCallOnly();
    void detailBillAsksAboutOpenPosition();
    void openPsAsksClientwiseOrSerieswise();
    void questionsWithoutPrompter();
    void setPropertiesStoresSettingsAndOpensTheYear();
    void setPropertiesWithoutUsableDatabase();
    void ownerSettingByName();
};

// The comparison covers order as well as names. A new member has to be entered at its place in
// this list, and the count below raised with it.
void TestEngine::membersInInterfaceOrder() {
    const QStringList expected = {
        "VchrPrn",         "VchrReg",           "Finance_PNL",       "Finance_BS",
        "PartyLedger",     "TrailBalance",      "CashBook",          "cumu_SaudaRegister",
        "SaudaSummary",    "ClMTMStatus",       "Depreciation_Calc", "Contract",
        "Detail_Bill",     "BillSummary",       "OpenPs",            "BrkgReg",
        "PreContract_KDW", "IntrestCalc",       "Exp_OpenPosition",  "Brok_Turn",
        "TradeExport",     "MarginSummary",     "CmsnRegister",      "BrokerateRegister",
        "ChargesRegister", "TurnoverReport",    "SaudaSumm_Cummulative", "Margin_Export",
        "GenerateContract", "GenerateContract_Qel", "PreCntrct_Dorrane", "PreCntrct_Fennick",
        "GenerateContractHalvet", "GenerateContractBrennic", "GenerateBill", "PreBill_Ostrela",
        "PreBill_Corvast", "PreCntrct_Corvast", "GenerateBillHalvet", "GenerateBillTWB",
        "RptARB",          "RptMarginFunding",  "ScripReport",       "ClientRegister",
        "OwnerSetting",    "SetProperties",
    };
    Print engine;
    QCOMPARE(engine.members().size(), 46);
    QCOMPARE(engine.members(), expected);
}

// Every name in the tables is one the engine knows: a misspelt field,
// parameter or setting would silently store nothing.
void TestEngine::memberTableNamesResolve() {
    // Scratch objects for the lookups below: a name counts as known when requestField() or
    // forceSetting() accepts it. The values written to them are not looked at.
    ReportRequest request;
    EngineSettings settings;
    for (const MemberDef& m : memberTable()) {
        QVERIFY2(m.run, qPrintable(m.name));
        // Each pair names a request field and the parameter that fills it. The parameter may be
        // empty, for a field that is set without an argument; one that is named has to be among
        // the member's own parameters.
        for (const auto& [field, parameter] : m.writes) {
            QVERIFY2(requestField(request, field), qPrintable(m.name + u' ' + field));
            QVERIFY2(parameter.isEmpty() || m.parameters.contains(parameter), qPrintable(m.name + u' ' + parameter));
        }
        for (const auto& [setting, value] : m.forces)
            QVERIFY2(forceSetting(settings, setting, value), qPrintable(m.name + u' ' + setting));
    }
    for (const RoutineRow& row : builtInRoutines()) {
        // A slot begins with the name of its member, and a colon may follow with the case within
        // it. Only the part before the first colon has to be a member.
        QVERIFY2(findMember(row.slot.section(u':', 0, 0)), qPrintable(row.slot));
        // A template is chosen by the style alone, so a row that runs by another rule must not
        // name one; it would never be reached.
        QVERIFY2(row.runs == Runs::ByStyle || row.templateName.isEmpty(), qPrintable(row.slot));
    }
}

// The names tried are one that does not exist, a real member in the wrong case, an empty one, and
// Client_Report, which is a routine and not a member. The style is Both, so whatever did run would
// be recorded.
void TestEngine::unknownMemberIsRefused() {
    Recorder recorder;
    Print engine(recordingTable(recorder));
    setStyle(engine, QStringLiteral("Both"));
    for (const QString& name : {QStringLiteral("NoSuchReport"), QStringLiteral("clientregister"), QString(),
                               QStringLiteral("Client_Report")}) {
        QVariantList args = {QStringLiteral("A01")};
        QVERIFY2(!engine.invoke(name, args), qPrintable(name));
        // invoke() works on the caller's own list, so a refused call also has to leave that list
        // as it was.
        QCOMPARE(args, QVariantList{QStringLiteral("A01")});
    }
    QVERIFY(recorder.calls.isEmpty());
}

// An empty expected list does not mean a refused call: the member is known and invoke() succeeds,
// but no routine fits the style or the argument.
void TestEngine::dispatchByStyle_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("style");
    QTest::addColumn<QStringList>("expected");

    const QVariantList brkg = {QStringLiteral("NSE-FO"), QStringLiteral("901"), QStringLiteral("01/04/2009"),
                               QStringLiteral("30/04/2009")};
    QTest::newRow("BrkgReg Old") << "BrkgReg" << brkg << QVariant("Old") << QStringList{"BrokReg_Detail()"};
    QTest::newRow("BrkgReg New") << "BrkgReg" << brkg << QVariant("New") << QStringList{"BrokReg_NEW()"};
    QTest::newRow("BrkgReg Both") << "BrkgReg" << brkg << QVariant("Both")
                                  << QStringList{"BrokReg_Detail()", "BrokReg_NEW()"};
    QTest::newRow("BrkgReg empty style is Old") << "BrkgReg" << brkg << QVariant(QString())
                                                << QStringList{"BrokReg_Detail()"};
    // An invalid QVariant, where the row before has an empty string. Both count as Old, so a
    // program that never sets a style gets the text report.
    QTest::newRow("BrkgReg style not given is Old") << "BrkgReg" << brkg << QVariant() << QStringList{"BrokReg_Detail()"};
    // The style is compared with case, so "old" is neither Old nor the default and nothing runs.
    QTest::newRow("BrkgReg other style") << "BrkgReg" << brkg << QVariant("old") << QStringList{};
    // Finance_PNL has no text form, so Old runs nothing. Finance_BS in the next row lacks one too,
    // so Both runs its template alone instead of failing.
    QTest::newRow("Finance_PNL Old") << "Finance_PNL" << QVariantList{"31/03/2009"} << QVariant("Old") << QStringList{};
    QTest::newRow("Finance_BS Both") << "Finance_BS" << QVariantList{"31/03/2009"} << QVariant("Both")
                                     << QStringList{"BalanceSheet_NEW()"};

    // The format is left off here, and each row appends its own to a copy. Contract takes it in
    // any case, unlike SaudaSummary below. Format 1 follows the style, format 2 has one routine
    // for all styles, and format 3 has none.
    const QVariantList contract = {"A01", "NSE-FO", "901", "02/04/2009"};
    QTest::newRow("Contract format 1 any case, Both")
        << "Contract" << (QVariantList(contract) << "format 1") << QVariant("Both")
        << QStringList{"Contract_DetailF1()", "ContractNoteF1_New()"};
    QTest::newRow("Contract format 2 whatever the style")
        << "Contract" << (QVariantList(contract) << "Format 2") << QVariant("New") << QStringList{"Contract_DetailF2()"};
    QTest::newRow("Contract format 3") << "Contract" << (QVariantList(contract) << "Format 3") << QVariant("Both")
                                       << QStringList{};

    // The last value is the flag that the text routine of Format 1 receives as "True". The
    // template for the same format takes no arguments, which the New row shows.
    const QVariantList sauda = {"NSE-FO", "01/04/2009", "30/04/2009", "A01", "901", true};
    QTest::newRow("SaudaSummary Format 1 Old") << "SaudaSummary" << (QVariantList(sauda) << "Format 1")
                                               << QVariant("Old") << QStringList{"SaudaSummary_New(True)"};
    QTest::newRow("SaudaSummary Format 1 New") << "SaudaSummary" << (QVariantList(sauda) << "Format 1")
                                               << QVariant("New") << QStringList{"SaudaSummary_F1_NEW()"};
    QTest::newRow("SaudaSummary wrong case") << "SaudaSummary" << (QVariantList(sauda) << "FORMAT 1")
                                             << QVariant("Both") << QStringList{};
    QTest::newRow("SaudaSummary Format 2 whatever the style")
        << "SaudaSummary" << (QVariantList(sauda) << "Format 2") << QVariant("New") << QStringList{"SaudaSummary2()"};

    // The mode selects the routine here and the style has no part in it. It may come as a number
    // or as text, so 1 and "1" must lead to the same routine.
    QTest::newRow("CashBook mode 1") << "CashBook" << QVariantList{"CASH", "", "", 1} << QVariant("New")
                                     << QStringList{"CashBook_Detail()"};
    QTest::newRow("CashBook mode text 1") << "CashBook" << QVariantList{"CASH", "", "", "1"} << QVariant("Old")
                                          << QStringList{"CashBook_Detail()"};
    QTest::newRow("CashBook mode 2") << "CashBook" << QVariantList{"CASH", "", "", 2} << QVariant("Old")
                                     << QStringList{"CashBook_Detail2()"};

    QTest::newRow("TradeExport NSE-FO") << "TradeExport" << QVariantList{"NSE-FO", "901"} << QVariant("Both")
                                        << QStringList{"ExportTrade_NSEFO()"};
    QTest::newRow("TradeExport other exchange") << "TradeExport" << QVariantList{"NSE-CD", "901"} << QVariant("Old")
                                                << QStringList{};
    // The exchange picks the routine and the fifth argument, the file to write, is handed on to
    // it. The other values are not passed as arguments.
    QTest::newRow("Margin_Export NSE-CD") << "Margin_Export" << QVariantList{"NSE-CD", "7", "", "", "/x/M.txt"}
                                          << QVariant("Old") << QStringList{"NSECD_Margin_Export(/x/M.txt)"};
    QTest::newRow("Margin_Export BSE-CD") << "Margin_Export" << QVariantList{"BSE-CD", "7", "", "", "/x/M.txt"}
                                          << QVariant("Old") << QStringList{};
    QTest::newRow("GenerateContractHalvet MCX") << "GenerateContractHalvet" << QVariantList{"MCX", "1", "", "A"}
                                                << QVariant("Old") << QStringList{"PreCntrct_MCX_Gallint()"};
    QTest::newRow("GenerateContractBrennic NCDEX") << "GenerateContractBrennic" << QVariantList{"NCDEX", "1", "", "A"}
                                                   << QVariant("Old") << QStringList{};
    // The last argument chooses between the two ARB reports: "Cash" leads to one and an empty text
    // to the other. Both routines receive the party filter.
    QTest::newRow("RptARB Cash") << "RptARB" << QVariantList{"A01", "", "", "", "", "Cash"} << QVariant("Old")
                                 << QStringList{"Report_ARBCash(A01)"};
    QTest::newRow("RptARB empty") << "RptARB" << QVariantList{"A01", "", "", "", "", ""} << QVariant("New")
                                  << QStringList{"Report_ARB(A01)"};
    // With Both the text routine runs first and the template second, each with the same arguments.
    // The bill date and the party filter are not among them; they travel in the request.
    QTest::newRow("BillSummary Both") << "BillSummary" << QVariantList{"NSE-FO", "901", "30/04/2009", false, "A01"}
                                      << QVariant("Both")
                                      << QStringList{"BillSumm_Detail(NSE-FO, 901, False)",
                                                     "BillSummary_New(NSE-FO, 901, False)"};
    QTest::newRow("Depreciation_Calc") << "Depreciation_Calc" << QVariantList{"01/04/2008", "31/03/2009"}
                                       << QVariant("New") << QStringList{"Dep_calc(01/04/2008, 31/03/2009)"};
    QTest::newRow("Exp_OpenPosition") << "Exp_OpenPosition" << QVariantList{"NSE-FO", "901", "NET"}
                                      << QVariant("Old") << QStringList{"Export_OPosition(NSE-FO, 901, NET)"};
    QTest::newRow("TurnoverReport") << "TurnoverReport" << QVariantList{"", "", "", "", "", "", "BYSCRIP"}
                                    << QVariant("Old") << QStringList{"Turnover_Report(BYSCRIP)"};
    // The part after the "~" becomes the argument, so "VchrPrn_Clws~Receipt" passes "Receipt".
    // Without a "~", as in the next row, the routine is called with no argument at all.
    QTest::newRow("VchrPrn kind after ~") << "VchrPrn" << QVariantList{"", "BANK", "12", "VchrPrn_Clws~Receipt"}
                                          << QVariant("New") << QStringList{"VchrPrn_Detail(Receipt)"};
    QTest::newRow("VchrReg without ~") << "VchrReg" << QVariantList{"", "", "", "", "VchrReg_All"}
                                       << QVariant("Old") << QStringList{"VchrReg_Detail()"};

    // The two lists have their text form only, which runs whatever the style.
    for (const char* style : {"Old", "New", "Both", "Other"}) {
        // addRow() formats the name, so each style gets a row of its own in the test output.
        // "Other" is no known style and still has to run the list.
        QTest::addRow("ClientRegister %s", style) << "ClientRegister" << QVariantList{"A01"} << QVariant(style)
                                                  << QStringList{"Client_Report()"};
        QTest::addRow("ScripReport %s", style) << "ScripReport" << QVariantList{"NSE-EQ"} << QVariant(style)
                                               << QStringList{"Scrip_Report()"};
    }
}

void TestEngine::dispatchByStyle() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, style);
    QFETCH(QStringList, expected);

    Recorder recorder;
    Print engine(recordingTable(recorder));
    setStyle(engine, style);
    // Must succeed for the rows that expect no calls too, since only an unknown member is refused.
    QVERIFY(engine.invoke(member, arguments));
    QCOMPARE(recorder.calls, expected);
}

// The expected text is written as fields() gives it, so a field missing from it is expected to be
// empty. The members differ in which of the similar date and filter fields they fill, and that is
// what the rows pin down.
void TestEngine::requestFieldsOfMembers_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    // The format is an argument for the dispatch only and shows up in no request field.
    QTest::newRow("Detail_Bill clears the date")
        << "Detail_Bill" << QVariantList{"A01", "NSE-FO", "901", "Format 3"}
        << "RptExCode=NSE-FO;RptSettCode=901;RptPtyFilt=A01";
    QTest::newRow("ClMTMStatus settlement into RptSettFilt")
        << "ClMTMStatus" << QVariantList{"NSE-FO", "901", "30/04/2009", "A01"}
        << "RptExCode=NSE-FO;RptDtTo=30/04/2009;RptPtyFilt=A01;RptSettFilt=901";
    QTest::newRow("BillSummary bill date into RptToDate")
        << "BillSummary" << QVariantList{"NSE-FO", "901", "30/04/2009", false, "A01"}
        << "RptExCode=NSE-FO;RptSettCode=901;RptToDate=30/04/2009;RptPtyFilt=A01";
    // The state ends at the first "~": from "VchrPrn_Clws~Receipt~x" only "VchrPrn_Clws" is
    // stored, and the second "~" makes no difference.
    QTest::newRow("VchrPrn ISIN filter into RptScpFilt, state split")
        << "VchrPrn" << QVariantList{"A01", "BANK", "12", "VchrPrn_Clws~Receipt~x"}
        << "RptPtyFilt=A01;RptScpFilt=BANK;RptSettFilt=12;RptState=VchrPrn_Clws";
    QTest::newRow("VchrReg state without ~ whole")
        << "VchrReg" << QVariantList{"A01", "5", "01/04/2009", "30/04/2009", "VchrReg_All"}
        << "RptFromDate=01/04/2009;RptToDate=30/04/2009;RptPtyFilt=A01;RptSettFilt=5;RptState=VchrReg_All";
    // Here the state keeps its "~x", because only the voucher members split it. The dates go to
    // RptDtFrom and RptDtTo, while TrailBalance in the next row puts the same two into RptFromDate
    // and RptToDate.
    QTest::newRow("PartyLedger ledger dates")
        << "PartyLedger" << QVariantList{"A01", "01/04/2009", "30/04/2009", "Disp_PtyLdgr~x"}
        << "RptDtFrom=01/04/2009;RptDtTo=30/04/2009;RptPtyFilt=A01;RptState=Disp_PtyLdgr~x";
    QTest::newRow("TrailBalance report dates")
        << "TrailBalance" << QVariantList{"A01", "01/04/2009", "30/04/2009", "Disp_PtyLdgr"}
        << "RptFromDate=01/04/2009;RptToDate=30/04/2009;RptPtyFilt=A01;RptState=Disp_PtyLdgr";
    QTest::newRow("CashBook mode") << "CashBook" << QVariantList{"CASH", "01/04/2009", "30/04/2009", 2}
                                   << "RptDtFrom=01/04/2009;RptDtTo=30/04/2009;RptPtyFilt=CASH;RptMode=2";
    QTest::newRow("Finance_PNL") << "Finance_PNL"
                                 << QVariantList{"31/03/2009", "0809", "/data", "C01", "F0108-09.db"}
                                 << "RptDtTo=31/03/2009;RptPNLYr=0809;RptProgDir=/data;RptCmpCode=C01;"
                                    "RptYearDB=F0108-09.db";
    QTest::newRow("Brok_Turn ledger dates") << "Brok_Turn" << QVariantList{"NSE-FO", "01/04/2009", "30/04/2009", "A"}
                                            << "RptExCode=NSE-FO;RptDtFrom=01/04/2009;RptDtTo=30/04/2009;RptPtyFilt=A";
    QTest::newRow("MarginSummary") << "MarginSummary"
                                   << QVariantList{"NSE-FO", "901", "01/04/2009", "30/04/2009", "A", "NIFTY*"}
                                   << "RptExCode=NSE-FO;RptSettCode=901;RptFromDate=01/04/2009;RptToDate=30/04/2009;"
                                      "RptPtyFilt=A;RptScpFilt=NIFTY*";
    QTest::newRow("PreContract_KDW date") << "PreContract_KDW" << QVariantList{"BSE-EQ", "7", "02/04/2009", "A"}
                                          << "RptExCode=BSE-EQ;RptSettCode=7;RptFromDate=02/04/2009;RptPtyFilt=A";
    QTest::newRow("ClientRegister") << "ClientRegister" << QVariantList{"A01-B02"} << "RptPtyFilt=A01-B02";
    QTest::newRow("ScripReport") << "ScripReport" << QVariantList{"NSE-EQ"} << "RptExCode=NSE-EQ";
    QTest::newRow("missing arguments are empty") << "BrkgReg" << QVariantList{"NSE-FO"} << "RptExCode=NSE-FO";
    // The settlement comes as a number and the date as a QDate, and both have to be stored as
    // text. The routines then see one form of date, however the caller passed it.
    QTest::newRow("a date argument as dd/mm/yyyy") << "BrkgReg" << QVariantList{"NSE-FO", 901, QDate(2009, 4, 1)}
                                                   << "RptExCode=NSE-FO;RptSettCode=901;RptFromDate=01/04/2009";
}

void TestEngine::requestFieldsOfMembers() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);

    Recorder recorder;
    Print engine(recordingTable(recorder));
    setStyle(engine, QStringLiteral("Old"));
    QVERIFY(engine.invoke(member, arguments));
    // The engine keeps the request of its last call until the next one, so it can be read here
    // after invoke() has returned.
    QCOMPARE(fields(engine.request()), expected);
}

void TestEngine::freshRequestForEveryCall() {
    Recorder recorder;
    {
        // The block ends this engine before the second is made, so a filter that reached the
        // second could only have come through state shared between objects.
        Print first(recordingTable(recorder));
        setStyle(first, QStringLiteral("Old"));
        QVariantList args = {QStringLiteral("A01-B02")};
        QVERIFY(first.invoke(QStringLiteral("ClientRegister"), args));
    }
    Print second(recordingTable(recorder));
    setStyle(second, QStringLiteral("Old"));
    // The two dates are empty on purpose. A value left over from another request would show in the
    // comparison of the second request below.
    QVariantList brkg = {QStringLiteral("NSE-FO"), QStringLiteral("901"), QString(), QString()};
    QVERIFY(second.invoke(QStringLiteral("BrkgReg"), brkg));
    // The same object's next call starts afresh as well.
    QVariantList dep = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
    QVERIFY(second.invoke(QStringLiteral("Depreciation_Calc"), dep));

    QCOMPARE(recorder.calls, (QStringList{"Client_Report()", "BrokReg_Detail()", "Dep_calc(01/04/2008, 31/03/2009)"}));
    QCOMPARE(fields(recorder.requests.at(0)), QStringLiteral("RptPtyFilt=A01-B02"));
    // The "A01-B02" of the first engine must not appear here, and the exchange and settlement of
    // this request must be gone from the next.
    QCOMPARE(fields(recorder.requests.at(1)), QStringLiteral("RptExCode=NSE-FO;RptSettCode=901"));
    QCOMPARE(fields(recorder.requests.at(2)), QStringLiteral("RptFromDate=01/04/2008;RptToDate=31/03/2009"));
}

// The template trial balance reads the year of the last profit and loss
// request, the older cash book the finance window's state of the last
// request that gave one; each on an object of its own, as the program makes
// them. No other member sees them.
void TestEngine::twoFieldsAsAnEarlierRequestLeftThem() {
    Recorder recorder;
    // Every call makes a new engine on the same recorder, so a value that reaches a later call has
    // outlived the object that stored it. The arguments are taken by value because invoke() needs
    // a list it may change.
    auto call = [&](const QString& style, const QString& member, QVariantList arguments) {
        Print engine(recordingTable(recorder));
        setStyle(engine, style);
        QVERIFY(engine.invoke(member, arguments));
    };
    // Gives the year "2008-2009". The trial balance after it has no year among its arguments, yet
    // its request below has to show one in RptPNLYr.
    call(QStringLiteral("New"), QStringLiteral("Finance_PNL"), {"31/03/2009", "2008-2009", "/data", "C01", "F.db"});
    call(QStringLiteral("New"), QStringLiteral("TrailBalance"), {"", "", "31/03/2009", "Disp_GnrLdgrSumm"});
    // Replaces the state left by the trial balance, so the cash book after it finds "Disp_PtyLdgr"
    // and not "Disp_GnrLdgrSumm".
    call(QStringLiteral("Old"), QStringLiteral("PartyLedger"), {"A01", "01/04/2008", "31/03/2009", "Disp_PtyLdgr"});
    call(QStringLiteral("Old"), QStringLiteral("CashBook"), {"A01", "01/04/2008", "31/03/2009", 1});
    call(QStringLiteral("Old"), QStringLiteral("ClientRegister"), {"A01"});
    // A voucher request gives the state too: the part before its "~".
    call(QStringLiteral("Old"), QStringLiteral("VchrReg"), {"", "", "", "", "VchrPrn_Clws~All"});
    call(QStringLiteral("Old"), QStringLiteral("CashBook"), {"A01", "", "", 1});

    QCOMPARE(recorder.calls, (QStringList{"PNL_NEW()", "TrailBal_NEW()", "PartyLedger_Detail()", "CashBook_Detail()",
                                          "Client_Report()", "VchrReg_Detail(All)", "CashBook_Detail()"}));
    QCOMPARE(fields(recorder.requests.at(1)), QStringLiteral("RptToDate=31/03/2009;RptState=Disp_GnrLdgrSumm;"
                                                             "RptPNLYr=2008-2009"));
    QCOMPARE(fields(recorder.requests.at(3)), QStringLiteral("RptDtFrom=01/04/2008;RptDtTo=31/03/2009;RptPtyFilt=A01;"
                                                             "RptState=Disp_PtyLdgr;RptMode=1"));
    // The year and the state are both still kept at this point, but ClientRegister reads neither,
    // so its request holds its own filter alone.
    QCOMPARE(fields(recorder.requests.at(4)), QStringLiteral("RptPtyFilt=A01"));
    // The last cash book takes the state of the voucher request before it. "Disp_PtyLdgr" is no
    // longer there, since only the latest state is kept.
    QCOMPARE(recorder.requests.at(6).RptState, QStringLiteral("VchrPrn_Clws"));
}

void TestEngine::stationeryMembersForceSettingsForTheirCallOnly() {
    // What a routine must find in force during the call. Page size and copies are the same for
    // every member in the table, so they are checked as constants in the loop.
    struct Case {
        const char* member;
        const char* length;
        double newPage;
        const char* mode;
    };
    const Case cases[] = {
        {"GenerateContract", "48/72", 0, "InBuilt"},  {"PreCntrct_Fennick", "48/72", 1, "InBuilt"},
        {"PreBill_Ostrela", "48/72", 1, "InBuilt"},   {"PreCntrct_Corvast", "72/72", 1, "InBuilt"},
        {"GenerateBillHalvet", "48/72", 0, "InBuilt"}, {"GenerateBillTWB", "36/72", 0, "Notepad"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        Print engine(recordingTable(recorder));
        // The stored values are chosen to differ from the forced ones where they can: Full against
        // Half and 3 copies against 1. A setting that was not forced would then show up.
        engine.SetProperties(QStringLiteral("Full"), QStringLiteral("36/72"), 3, QString(), 1, 1, QString(), 0,
                             QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 0, QStringLiteral("Old"));
        QVariantList args = {QStringLiteral("MCX"), QStringLiteral("1"), QStringLiteral("A01")};
        QVERIFY(engine.invoke(QLatin1String(c.member), args));
        QCOMPARE(recorder.settings.size(), 1);
        // This refers to an entry inside the recorder's list. The second call appends to that list
        // and may move its entries, so the reference is used only before it.
        const EngineSettings& during = recorder.settings.first();
        QCOMPARE(during.C_PrnPageSize, QStringLiteral("Half"));
        QCOMPARE(during.C_DefRptLength, QLatin1String(c.length));
        QCOMPARE(during.C_PrnPageCopies, 1.0);
        QCOMPARE(during.C_PrnNewPage, c.newPage);
        QCOMPARE(during.C_DefRptMode, QLatin1String(c.mode));
        // What SetProperties stored is untouched for the next call.
        QCOMPARE(engine.storedSettings().C_PrnPageSize, QStringLiteral("Full"));
        QCOMPARE(engine.storedSettings().C_PrnPageCopies, 3.0);
        QVariantList brkg = {QStringLiteral("NSE-FO")};
        QVERIFY(engine.invoke(QStringLiteral("BrkgReg"), brkg));
        // Entry 1 belongs to BrkgReg, which forces nothing, so its routine has to see the stored
        // Full and 36/72 again.
        QCOMPARE(recorder.settings.at(1).C_PrnPageSize, QStringLiteral("Full"));
        QCOMPARE(recorder.settings.at(1).C_DefRptLength, QStringLiteral("36/72"));
    }
}

void TestEngine::detailBillAsksAboutOpenPosition() {
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        Recorder recorder;
        ScriptedPrompter prompter;
        // Asked for every format, also one that runs nothing.
        prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), answer);
        // Two questions are scripted because the member is called twice below. ok() would fail if
        // either call did not ask.
        prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), answer);
        Print engine(recordingTable(recorder));
        // Only the prompter is given; the other parts of the host stay null, as the recorded
        // routines do not need them.
        engine.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
        setStyle(engine, QStringLiteral("Both"));
        QVariantList args = {QStringLiteral("A01"), QStringLiteral("NSE-FO"), QStringLiteral("901"),
                             QStringLiteral("format 2")};
        QVERIFY(engine.invoke(QStringLiteral("Detail_Bill"), args));
        // Only the format is changed for the second call. It asks its question and then runs
        // nothing, so both entries expected below come from the first call.
        args[3] = QStringLiteral("Format 5");
        QVERIFY(engine.invoke(QStringLiteral("Detail_Bill"), args));
        QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
        QCOMPARE(prompter.shown().first().icon, Icon::Question);
        const QString yes = answer == Answer::Yes ? QStringLiteral("True") : QStringLiteral("False");
        // The answer reaches both routines as their fourth argument. The template serves several
        // formats and so gets the number as well, the 2 taken from "format 2".
        QCOMPARE(recorder.calls, (QStringList{"DetailBill_DetailF2(NSE-FO, 901, A01, " + yes + ")",
                                              "DetailBill_New(NSE-FO, 901, A01, " + yes + ", 2)"}));
    }
}

void TestEngine::openPsAsksClientwiseOrSerieswise() {
    const QString prompt = QStringLiteral("Press 'C' - Clientwise Openposition\n          'S' - Serieswise Openposition");
    // Replies are given in the order the questions come, and a missing value stands for Cancel.
    // The expected calls are empty where the answer ends the report.
    struct Case {
        const char* name;
        QList<std::optional<QString>> replies;
        const char* style;
        QStringList expected;
    };
    // An empty reply is asked again, while any other wrong one ends the report at once. A small
    // "s" is accepted and passed on as "S". Clientwise and serieswise have different text
    // routines, OpenPsSumm_Detail and OpenPs_ScpWs_Detail.
    const QList<Case> cases = {
        {"empty asks again, s is serieswise", {QString(), QStringLiteral("s")}, "Both",
         {"OpenPs_ScpWs_Detail(S)", "OpenPsSumm_New(S)"}},
        {"C clientwise text", {QStringLiteral("C")}, "Old", {"OpenPsSumm_Detail(C)"}},
        {"other answer ends", {QStringLiteral("X")}, "Both", {}},
        {"cancel ends", {std::nullopt}, "Both", {}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        ScriptedPrompter prompter;
        for (const auto& reply : c.replies) prompter.expectInput(prompt, reply);
        Print engine(recordingTable(recorder));
        engine.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
        setStyle(engine, QLatin1String(c.style));
        QVariantList args = {QStringLiteral("NSE-FO"), QStringLiteral("901"), QString(), QString(), QString(),
                             QStringLiteral("WPL")};
        // Succeeds for a cancelled question too. The return value tells only that the member
        // exists, so the recorder has to show whether a report ran.
        QVERIFY(engine.invoke(QStringLiteral("OpenPs"), args));
        QVERIFY2(prompter.ok(), qPrintable(QLatin1String(c.name) + u' ' + prompter.problems()));
        QCOMPARE(recorder.calls, c.expected);
        // The sixth argument ends up in RptMode. When nothing ran there is no recorded request to
        // read, so an empty text stands in for it on both sides.
        QCOMPARE(recorder.requests.isEmpty() ? QString() : recorder.requests.first().RptMode,
                 c.expected.isEmpty() ? QString() : QStringLiteral("WPL"));
    }
}

// Without a prompter the two questions end differently. Detail_Bill goes on as if the answer were
// No and passes False, while OpenPs has no default answer and runs nothing, so a single call is
// recorded.
void TestEngine::questionsWithoutPrompter() {
    Recorder recorder;
    Print engine(recordingTable(recorder));
    engine.setHost(ComponentHost{});
    setStyle(engine, QStringLiteral("Old"));
    QVariantList bill = {QStringLiteral("A01"), QStringLiteral("NSE-FO"), QStringLiteral("901"),
                         QStringLiteral("Format 1")};
    QVERIFY(engine.invoke(QStringLiteral("Detail_Bill"), bill));
    QVariantList open = {QStringLiteral("NSE-FO"), QStringLiteral("901")};
    QVERIFY(engine.invoke(QStringLiteral("OpenPs"), open));
    QCOMPARE(recorder.calls, QStringList{"DetailBill_DetailF1(NSE-FO, 901, A01, False)"});
}

void TestEngine::setPropertiesStoresSettingsAndOpensTheYear() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F0108-09.db"));
    {
        // The block closes this connection before the engine opens the same file.
        Database db;
        db.open(path, Database::Mode::Create);
        createBaseTables(db);
        // The opening book is the first row whose type is book and whose short code is OPNG, both
        // in any case. OB1 and OB0 fail on the type, OB2 fits in spite of "Book" and "opng", and
        // OB3 fits too but comes later.
        const QVariantList rows[] = {
            {"OB1", "Opening Book", "CUSTOMER", "OPNG"},  // a client named so is not the book
            {"OB0", "No type", QVariant(), "OPNG"},       // nor is a row without a type
            {"OB2", "Opening Balances", "Book", "opng"},
            {"OB3", "Second book", "BOOK", "OPNG"},
        };
        for (const QVariantList& r : rows)
            db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort) VALUES (?, ?, ?, ?)"), r);
    }

    Print engine;
    // The values come in the mixed types a late-bound caller may send: the copies as text, the new
    // page flag as a bool and the style as an empty string. The checks below show what each is
    // turned into.
    engine.SetProperties(QStringLiteral("1/3 Page"), QStringLiteral("36/72"), QStringLiteral("2"), path, 1, 0,
                         QStringLiteral("LPT1"), true, QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1,
                         QString());
    const EngineSettings& s = engine.storedSettings();
    QCOMPARE(s.C_PrnPageSize, QStringLiteral("1/3 Page"));
    QCOMPARE(s.C_DefRptLength, QStringLiteral("36/72"));
    QCOMPARE(s.C_PrnPageCopies, 2.0);
    QCOMPARE(s.C_DBPath, path);
    QCOMPARE(s.C_DefPrnHeader, 1.0);
    QCOMPARE(s.C_DefPrnFooter, 0.0);
    QCOMPARE(s.C_PrnDevice, QStringLiteral("LPT1"));
    // The bool true is stored as -1, the number that VB gives for True, and not as 1.
    QCOMPARE(s.C_PrnNewPage, -1.0);
    QCOMPARE(s.C_PrnTo, QStringLiteral("Printer"));
    QCOMPARE(s.C_DefRptMode, QStringLiteral("InBuilt"));
    QCOMPARE(s.C_OSPlatform, 2.0);
    QCOMPARE(s.C_DefRptDtTime, 1.0);
    // The empty style is replaced when it is stored, so later code finds "Old" and never an empty
    // text.
    QCOMPARE(s.C_DefRptFormat, QStringLiteral("Old"));
    QVERIFY(engine.hasDatabase());
    QCOMPARE(engine.OpeningBook(), QStringLiteral("OB2"));

    // The engine's connection may write: the year file is opened read-write.
    engine.database().exec(QStringLiteral("INSERT INTO Party (PtyCode, Type) VALUES ('Z1', 'CUSTOMER')"));

    // The same settings through the late-bound call, by name.
    Print byName;
    // The same thirteen values in the order of the direct call. The first engine is still open on
    // this year, so two engines must be able to use one file at the same time.
    QVariantList args = {QStringLiteral("Full"), QStringLiteral("36/72"), 1, path, 0, 0, QString(), 0,
                         QStringLiteral("Preview"), QStringLiteral("Notepad"), 2, 0, QStringLiteral("Both")};
    QVERIFY(byName.invoke(QStringLiteral("SetProperties"), args));
    QCOMPARE(byName.storedSettings().C_PrnPageSize, QStringLiteral("Full"));
    QCOMPARE(byName.storedSettings().C_DefRptFormat, QStringLiteral("Both"));
    QCOMPARE(byName.OpeningBook(), QStringLiteral("OB2"));
}

// A year that cannot be opened must not make SetProperties() fail. The settings are stored all the
// same and the opening book is empty; the error comes only when the database is asked for.
void TestEngine::setPropertiesWithoutUsableDatabase() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.db"));
    Print engine;
    engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, missing, 1, 1, QString(), 0,
                         QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("New"));
    QVERIFY(!engine.hasDatabase());
    QCOMPARE(engine.storedSettings().C_DefRptFormat, QStringLiteral("New"));
    QCOMPARE(engine.OpeningBook(), QString());
    // Caught by hand because the text is checked as well as the type: it has to name the path that
    // was given. QFAIL ends the test if nothing is thrown.
    try {
        engine.database();
        QFAIL("no database");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), QStringLiteral("Could not find file '%1'.").arg(missing));
    }
    // Opening must not create the file. An empty database left under a mistyped path would be
    // taken for a real year the next time.
    QVERIFY(!QFileInfo::exists(missing));

    // An engine that was never given a database says so as VB did.
    Print fresh;
    QVERIFY_THROWS_EXCEPTION(DbError, fresh.database());
}

// The owner lines are stored in capitals, "abc" as "ABC". Only three are given here, and asking
// for the fourth and fifth has to give an empty text, not an error.
void TestEngine::ownerSettingByName() {
    Print engine;
    QVariantList args = {QStringLiteral("abc"), QStringLiteral("1, Main Road"), QStringLiteral("Fort")};
    QVERIFY(engine.invoke(QStringLiteral("OwnerSetting"), args));
    QCOMPARE(engine.ownerInfo(0), QStringLiteral("ABC"));
    QCOMPARE(engine.ownerInfo(1), QStringLiteral("1, MAIN ROAD"));
    QCOMPARE(engine.ownerInfo(2), QStringLiteral("FORT"));
    QCOMPARE(engine.ownerInfo(3), QString());
    QCOMPARE(engine.ownerInfo(4), QString());
    // owner() gives the same lines as ownerInfo(), so the capitals have to be there by either way.
    QCOMPARE(engine.owner()[0], QStringLiteral("ABC"));
}

// Runs on QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
