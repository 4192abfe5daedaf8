/*
 * Turns the name of a report member and its positional arguments into calls of report routines,
 * driven by two tables. The member table says how arguments are named, which request fields they
 * fill, which settings are forced and which step runs. That step builds a slot name and argument
 * lists, and runSlot looks the slot up in the routine table and starts the text routine, the
 * template routine or both, by the report style. The engine's request and settings are the shared
 * state, so storeRequestFields has to fill them before a step starts a routine that reads them.
 */
#include "engine/Dispatch.h"

#include "Seams.h"
#include "engine/Bills.h"
#include "engine/ContractNotes.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "engine/PositionReports.h"
#include "engine/SaudaReports.h"
#include "engine/TradeRegisters.h"
#include "finance/CashBook.h"
#include "finance/Ledgers.h"
#include "finance/TrialBalance.h"
#include "finance/VoucherPrint.h"
#include "finance/Depreciation.h"
#include "finance/Interest.h"
#include "finance/VoucherRegister.h"
#include "preprinted/Bills.h"
#include "preprinted/CashNote.h"
#include "preprinted/Commodity.h"
#include "preprinted/ContractCumBill.h"
#include "preprinted/Contracts.h"
#include "registers/BrokerageRegister.h"
#include "registers/CommissionRegister.h"
#include "registers/Lists.h"
#include "registers/MarginExport.h"
#include "registers/OpenPositionExport.h"
#include "registers/TradeExport.h"
#include "registers/MarginSummary.h"
#include "sheets/BrokTurn.h"
#include "sheets/SaudaSummary2.h"
#include "sheets/Turnover.h"
#include "sheets/Arbitrage.h"
#include "sheets/MarginFunding.h"
#include "templates/FinanceTemplates.h"
#include "templates/MarginReport.h"
#include "templates/PositionTemplates.h"
#include "templates/RegisterTemplates.h"
#include "templates/TradeTemplates.h"

#include <QHash>

namespace quillon::reports {

namespace {

// --- the routine table -------------------------------------------------------

RoutineRow byStyle(const char* slot, const char* text, const char* templ, Routine textRoutine = {},
                   Routine templateRoutine = {}) {
    // Either routine may stay at its default, which runSlot tests for before calling. A row with
    // only a template routine therefore does nothing under "Old" and prints once under "Both".
    return {QLatin1String(slot), Runs::ByStyle, QLatin1String(text), std::move(textRoutine), QLatin1String(templ),
            std::move(templateRoutine)};
}

// Makes a row that ignores the report style. The routine takes the text position even when it
// writes a sheet or an export file, because runSlot looks only there for such a row.
RoutineRow always(const char* slot, const char* routine, Routine run = {}) {
    // The empty template name and routine fill the remaining positions; runSlot returns before it
    // would reach them.
    return {QLatin1String(slot), Runs::Always, QLatin1String(routine), std::move(run), QString(), Routine()};
}

// Finance_PNL and Finance_BS have no text routine here: in
// the "Old" style the main program writes those statements itself. The
// members of pre-printed stationery run the routines of reports/preprinted.
//
// What each routine is handed (its arguments), where it is handed anything:
//   VchrPrn_Detail, VchrReg_Detail      the voucher kind (vc_State after "~")
//   SaudaSummary_New                    vc_Flag
//   Dep_calc                            from date, to date
//   DetailBill_* (text)                 exchange, settlement, party filter, open-position answer (bool)
//   DetailBill_New                      the same and the format number (1 or 2)
//   BillSumm_Detail                     exchange, settlement, vc_Flag
//   BillSummary_New                     exchange, settlement, false
//   OpenPsSumm_* / OpenPs_ScpWs_Detail  the choice "C" (clientwise) or "S" (serieswise)
//   Export_OPosition                    exchange, settlement, position type
//   Turnover_Report                     vC_RptFlag
//   NSECD/MCXCD_Margin_Export           the export file's path (text)
//   Report_ARB*, Report_MarginFunding   the party filter
RoutineTable makeBuiltInRoutines() {
    // Slot names are plain keys: "CashBook:*" matches only a request for that literal text, so the
    // fallback to "*" is made by the steps below and not by the lookup. The first row with a name
    // wins, so a second row with the same slot would never run. Names that a step converts to
    // upper case, such as "Contract:FORMAT 1", must be written in upper case here, while
    // "SaudaSummary:Format 1" must keep its mixed case.
    return {
        always("VchrPrn", "VchrPrn_Detail", finance::VchrPrn_Detail),
        always("VchrReg", "VchrReg_Detail", finance::VchrReg_Detail),
        byStyle("Finance_PNL", "", "PNL_NEW", {}, templates::PNL_NEW),
        byStyle("Finance_BS", "", "BalanceSheet_NEW", {}, templates::BalanceSheet_NEW),
        byStyle("PartyLedger", "PartyLedger_Detail", "PartyLedger_NEW", finance::PartyLedger_Detail,
                templates::PartyLedger_NEW),
        byStyle("TrailBalance", "TrialBal_Detail", "TrailBal_NEW", finance::TrialBal_Detail, templates::TrailBal_NEW),
        always("CashBook:1", "CashBook_Detail", finance::CashBook_Detail),
        always("CashBook:*", "CashBook_Detail2", finance::CashBook_Detail2),
        byStyle("cumu_SaudaRegister", "Cumulative_SaudaRegister", "SaudaRegister_Cumm_NEW",
                trades::Cumulative_SaudaRegister, templates::SaudaRegister_Cumm_NEW),
        byStyle("SaudaSummary:Format 1", "SaudaSummary_New", "SaudaSummary_F1_NEW", trades::SaudaSummary_New,
                templates::SaudaSummary_F1_NEW),
        always("SaudaSummary:Format 2", "SaudaSummary2", sheetreports::SaudaSummary2),
        byStyle("ClMTMStatus", "CLMTMSTATUS_OLD", "CLMTMSTATUS_NEW", templates::CLMTMSTATUS_OLD,
                templates::CLMTMSTATUS_NEW),
        always("Depreciation_Calc", "Dep_calc", finance::Dep_calc),
        byStyle("Contract:FORMAT 1", "Contract_DetailF1", "ContractNoteF1_New", trades::Contract_DetailF1,
                templates::ContractNoteF1_New),
        always("Contract:FORMAT 2", "Contract_DetailF2", trades::Contract_DetailF2),
        byStyle("Detail_Bill:FORMAT 1", "DetailBill_DetailF1", "DetailBill_New", trades::DetailBill_DetailF1,
                templates::DetailBill_New),
        byStyle("Detail_Bill:FORMAT 2", "DetailBill_DetailF2", "DetailBill_New", trades::DetailBill_DetailF2,
                templates::DetailBill_New),
        always("Detail_Bill:FORMAT 3", "DetailBill_DetailF3", trades::DetailBill_DetailF3),
        always("Detail_Bill:FORMAT 4", "DetailBill_DetailF4", trades::DetailBill_DetailF4),
        byStyle("BillSummary", "BillSumm_Detail", "BillSummary_New", trades::BillSumm_Detail, templates::BillSummary_New),
        byStyle("OpenPs:C", "OpenPsSumm_Detail", "OpenPsSumm_New", trades::OpenPsSumm_Detail, templates::OpenPsSumm_New),
        byStyle("OpenPs:S", "OpenPs_ScpWs_Detail", "OpenPsSumm_New", trades::OpenPs_ScpWs_Detail,
                templates::OpenPsSumm_New),
        byStyle("BrkgReg", "BrokReg_Detail", "BrokReg_NEW", trades::BrokReg_Detail, templates::BrokReg_NEW),
        always("PreContract_KDW", "Contract_Detail_BSE_KDW", preprinted::Contract_Detail_BSE_KDW),
        byStyle("IntrestCalc", "Interest_Calculation2", "Interest_Calc_Report_NEW", finance::Interest_Calculation2,
                templates::Interest_Calc_Report_NEW),
        always("Exp_OpenPosition", "Export_OPosition", registers::Export_OPosition),
        always("Brok_Turn", "Brok_Turn_Rpt", sheetreports::Brok_Turn_Rpt),
        always("TradeExport:NSE-EQ", "ExportTrade_NSE", registers::ExportTrade_NSE),
        always("TradeExport:BSE-EQ", "ExportTrade_BSE", registers::ExportTrade_BSE),
        always("TradeExport:NSE-FO", "ExportTrade_NSEFO", registers::ExportTrade_NSEFO),
        always("TradeExport:MCX", "ExportTrade_MCX", registers::ExportTrade_MCX),
        always("TradeExport:NCDEX", "ExportTrade_NCDEX", registers::ExportTrade_NCDEX),
        always("MarginSummary", "MrgnSumm_Detail", registers::MrgnSumm_Detail),
        always("CmsnRegister", "CmsnReg_Detail", registers::CmsnReg_Detail),
        byStyle("BrokerateRegister", "Brokreg_Register", "CLBRKGRPT", registers::Brokreg_Register, templates::CLBRKGRPT),
        byStyle("ChargesRegister", "Charges_Register", "ChargesRegister_NEW", trades::Charges_Register,
                templates::ChargesRegister_NEW),
        always("TurnoverReport", "Turnover_Report", sheetreports::Turnover_Report),
        byStyle("SaudaSumm_Cummulative", "SaudaSumm_Detail", "CLSCPLSM_NEW", trades::SaudaSumm_Detail, templates::CLSCPLSM_NEW),
        always("Margin_Export:NSE-CD", "NSECD_Margin_Export", registers::NSECD_Margin_Export),
        always("Margin_Export:MCX-CD", "MCXCD_Margin_Export", registers::MCXCD_Margin_Export),
        always("GenerateContract", "Contract_Detail", preprinted::Contract_Detail),
        always("GenerateContract_Qel", "Contract_Detail_Qel", preprinted::Contract_Detail_Qel),
        always("PreCntrct_Dorrane", "PreCntrct_Dorrane_Detail", preprinted::PreCntrct_Dorrane_Detail),
        always("PreCntrct_Fennick", "PreCntrct_Fennick_Detail", preprinted::PreCntrct_Fennick_Detail),
        always("GenerateContractHalvet:NCDEX", "PreCntrct_NCDEX_Gallint", preprinted::PreCntrct_NCDEX_Gallint),
        always("GenerateContractHalvet:MCX", "PreCntrct_MCX_Gallint", preprinted::PreCntrct_MCX_Gallint),
        always("GenerateContractBrennic:MCX", "Contract_DetailBrennicMCX", preprinted::Contract_DetailBrennicMCX),
        always("GenerateBill", "GenerateBill_Tandrel", preprinted::GenerateBill_Tandrel),
        always("PreBill_Ostrela", "GenerateBill_Velmora", preprinted::GenerateBill_Velmora),
        always("PreBill_Corvast", "PreBill_Corvast_Detail", preprinted::PreBill_Corvast_Detail),
        always("PreCntrct_Corvast", "PreCntrct_Corvast_Detail", preprinted::PreCntrct_Corvast_Detail),
        always("GenerateBillHalvet", "GenerateBill_Halvet", preprinted::GenerateBill_Halvet),
        always("GenerateBillTWB", "GenerateBillTWB", preprinted::GenerateBillTWB),
        always("RptARB:Cash", "Report_ARBCash", sheets::Report_ARBCash),
        always("RptARB:FO", "Report_ARBFO", sheets::Report_ARBFO),
        always("RptARB:*", "Report_ARB", sheets::Report_ARB),
        always("RptMarginFunding", "Report_MarginFunding", sheets::Report_MarginFunding),
        // The two lists have a text form only; it runs whatever the style.
        always("ScripReport", "Scrip_Report", registers::Scrip_Report),
        always("ClientRegister", "Client_Report", registers::Client_Report),
    };
}

// Linear search with an exact, case-sensitive comparison. The result points into the table it was
// given, so it is good only while that table lives unchanged; null means there is no such slot.
const RoutineRow* findSlot(const RoutineTable& table, const QString& slot) {
    // The loop variable must stay a reference: a copy of the row would be gone by the time the
    // caller used its address.
    for (const RoutineRow& row : table)
        if (row.slot == slot) return &row;
    return nullptr;
}

// --- member steps --------------------------------------------------------------

void runNamed(MemberCall& c) {
    // The slot has the member's own name and no arguments are handed over, so the routine depends
    // on what storeRequestFields put into the request.
    c.run(c.member.name);
}

// The slot "<member>:<value>", else "<member>:*" (any other value), else nothing.
void runSelected(MemberCall& c, const QString& value, const QVariantList& arguments = {}) {
    // An empty value gives a name ending in a colon, such as "RptARB:", which has no row and so
    // takes the "*" slot.
    const QString exact = c.member.name + u':' + value;
    if (findSlot(c.routines, exact)) {
        c.run(exact, arguments);
        return;
    }
    // When the table has no "*" row either, runSlot finds nothing and the call ends without a
    // report.
    c.run(c.member.name + QStringLiteral(":*"), arguments);
}

// vc_State is the mode, "~" and the voucher kind: the mode becomes RptState,
// the kind goes to the routine (empty without a "~").
void runVoucher(MemberCall& c) {
    // With "P~JV" RptState becomes "P" and the routine is handed "JV". Only the first "~" divides,
    // so "P~J~V" gives the kind "J~V".
    const QString state = c.text(QStringLiteral("vc_State"));
    const qsizetype tilde = state.indexOf(u'~');
    // RptState is set here and not through the member table, since a write there could store only
    // the whole parameter, "~" and kind included. It has to happen before the run, as the routine
    // is given the same engine.
    c.engine.request().RptState = tilde < 0 ? state : state.left(tilde);
    c.run(c.member.name, {tilde < 0 ? QString() : state.mid(tilde + 1)});
}

// The mode is compared as a number, so the slot is chosen here and not by the text match of
// runSelected. Each mode other than 1 takes the "CashBook:*" row.
void runCashBook(MemberCall& c) {
    const bool first = variantNumber(c.value(QStringLiteral("vc_RptMode"))) == 1;
    c.run(first ? QStringLiteral("CashBook:1") : QStringLiteral("CashBook:*"));
}

// vFormat compared exactly; the text form of format 1 is handed vc_Flag.
void runSaudaSummary(MemberCall& c) {
    // There is no change of case here, unlike in runContract: "FORMAT 1" would look for
    // "SaudaSummary:FORMAT 1", find no row and print nothing.
    const QString format = c.text(QStringLiteral("vFormat"));
    const QVariantList text =
        format == QLatin1String("Format 1") ? QVariantList{c.value(QStringLiteral("vc_Flag"))} : QVariantList{};
    // The explicit empty third list keeps vc_Flag from the template routine; the shorter form of
    // run would hand the same list to both.
    c.run(QStringLiteral("SaudaSummary:") + format, text, {});
}

// The two dates travel twice, as request fields through the member table and as arguments in the
// order from, to. Swapping them here would not be caught by any type check, as both are text.
void runDepreciation(MemberCall& c) {
    c.run(c.member.name, {c.text(QStringLiteral("vc_Fromdate")), c.text(QStringLiteral("vc_ToDate"))});
}

// Case does not matter in the format: "Format 2" and "format 2" both reach "Contract:FORMAT 2". A
// format without a row ends the call quietly. The routine gets no arguments and works from the
// request fields.
void runContract(MemberCall& c) {
    c.run(QStringLiteral("Contract:") + c.text(QStringLiteral("vFormat")).toUpper());
}

void runDetailBill(MemberCall& c) {
    // Asked before the format is looked at, whatever it is.
    bool openPosition = false;
    // Without a prompter the question is skipped and the answer stays false, as it does for any
    // reply but Yes, so an unattended run still gets its bill.
    if (Prompter* prompter = c.engine.host().prompter)
        openPosition = prompter->yesNo(QStringLiteral("Do you want to print Open Position?"), Icon::Question)
                       == Answer::Yes;
    const QString format = c.text(QStringLiteral("vFormat")).toUpper();
    // The order of this list is what the bill routines read by position; the answer must stay
    // fourth and the format number, for the template only, fifth.
    const QVariantList text = {c.text(QStringLiteral("vc_ExCode")), c.text(QStringLiteral("vc_SettCode")),
                               c.text(QStringLiteral("vc_PtyFilt")), openPosition};
    QVariantList templ = text;
    // Formats 1 and 2 share one template routine, and this number tells them apart: "Format 2"
    // appends 2, everything else 1. Formats 3 and 4 also get a 1, but their rows always run the
    // text routine, so the longer list goes unused.
    templ << (format == QLatin1String("FORMAT 2") ? 2 : 1);
    c.run(QStringLiteral("Detail_Bill:") + format, text, templ);
}

// The two forms differ in the third argument: the text routine receives vc_Flag as the variant the
// caller passed, the template routine a fixed false. Both lists are needed, so the longer form of
// run is used.
void runBillSummary(MemberCall& c) {
    const QString exchange = c.text(QStringLiteral("vc_ExCode"));
    const QString settlement = c.text(QStringLiteral("vc_SettCode"));
    c.run(c.member.name, {exchange, settlement, c.value(QStringLiteral("vc_Flag"))}, {exchange, settlement, false});
}

// Clientwise or serieswise: asked until the answer is not empty. Cancel ends
// the member without a report (the user can always get out); so does any
// answer but C and S, and an engine lent no prompter.
void runOpenPs(MemberCall& c) {
    Prompter* prompter = c.engine.host().prompter;
    if (!prompter) return;
    const QString prompt = QStringLiteral("Press 'C' - Clientwise Openposition\n"
                                          "          'S' - Serieswise Openposition");
    // Leaving happens in three ways: cancel, a C or S that runs a report, or any other text. Only
    // an empty answer asks again; a single blank is not empty and so ends the member.
    for (;;) {
        const std::optional<QString> answer = prompter->input(prompt, QStringLiteral("C"));
        if (!answer) return;
        const QString choice = answer->toUpper();
        if (choice.isEmpty()) continue;
        // The choice picks the slot and is also the argument. Both slots name the same template
        // routine, so there the argument alone tells clientwise from serieswise. Lower case "s"
        // has already become "S" and reaches "OpenPs:S".
        if (choice == QLatin1String("C") || choice == QLatin1String("S"))
            c.run(QStringLiteral("OpenPs:") + choice, {choice});
        return;
    }
}

// The position type is not written to any request field, so the third argument is its only way to
// the routine. The odd spelling of Vc_postiontype has to match the member table letter for letter,
// or the lookup yields an empty variant.
void runExportOpenPosition(MemberCall& c) {
    c.run(c.member.name, {c.text(QStringLiteral("vc_ExCode")), c.text(QStringLiteral("vc_SettCode")),
                          c.text(QStringLiteral("Vc_postiontype"))});
}

// There is no "*" fallback here, unlike in runSelected. For TradeExport, "NSE-FO" gives
// "TradeExport:NSE-FO" and runs; an exchange without a row, or one written in another case, ends
// the call with nothing done.
void runByExchange(MemberCall& c) {
    const QString exchange = c.text(QStringLiteral("vc_ExCode"));
    const QString slot = c.member.name + u':' + exchange;
    if (findSlot(c.routines, slot)) c.run(slot);
}

// The flag reaches the routine only as this argument, since the member table writes no field for
// it. The capital C in vC_RptFlag matters, because parameter names are matched with case.
void runTurnover(MemberCall& c) {
    c.run(c.member.name, {c.text(QStringLiteral("vC_RptFlag"))});
}

// Works like runByExchange but adds the path of the export file, which no request field carries.
// The routine table has slots for "NSE-CD" and "MCX-CD"; other exchanges write nothing.
void runMarginExport(MemberCall& c) {
    const QString slot = c.member.name + u':' + c.text(QStringLiteral("vc_ExCode"));
    if (findSlot(c.routines, slot)) c.run(slot, {c.text(QStringLiteral("vFileName"))});
}

// "Cash" and "FO" have slots of their own and any other format, "cash" included, falls to
// "RptARB:*". The party filter is passed on whichever slot is taken.
void runArbitrage(MemberCall& c) {
    runSelected(c, c.text(QStringLiteral("vc_format")), {c.text(QStringLiteral("vc_PtyFilt"))});
}

// The filter is handed over as an argument in addition to its place in the request, because the
// routine table promises it to this routine.
void runWithPartyFilter(MemberCall& c) {
    c.run(c.member.name, {c.text(QStringLiteral("vc_PtyFilt"))});
}

// Runs no slot and so prints nothing; it passes the five texts to the engine. The names OwnInfo0
// to OwnInfo4 are built from the index and must agree with the member table.
void runOwnerSetting(MemberCall& c) {
    auto slot = [&](int i) { return c.text(QStringLiteral("OwnInfo%1").arg(i)); };
    c.engine.OwnerSetting(slot(0), slot(1), slot(2), slot(3), slot(4));
}

// Hands the engine thirteen values by position, so the order of the names in the member table must
// follow the order SetProperties expects. They go over as variants and not as text, so an argument
// the caller left out arrives as an invalid variant.
void runSetProperties(MemberCall& c) {
    const QStringList& p = c.member.parameters;
    // at() requires an index within the list, so the member must keep at least thirteen parameter
    // names.
    auto v = [&](int i) { return c.value(p.at(i)); };
    c.engine.SetProperties(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12));
}

// Splits a table string into pairs and keeps their order. "RptExCode=vc_ExCode RptSettCode=" gives
// the pairs (RptExCode, vc_ExCode) and (RptSettCode, empty). A blank always ends a word, so no
// value written in the table can contain one.
QList<QPair<QString, QString>> pairs(const char* words) {
    QList<QPair<QString, QString>> result;
    for (const QString& word : QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = word.indexOf(u'=');
        // Only the first "=" divides, and a word without one becomes a name with an empty second
        // part: left(-1) returns the whole word.
        result.append({word.left(eq), eq < 0 ? QString() : word.mid(eq + 1)});
    }
    return result;
}

// Keeps the table below readable by taking its lists as blank-separated words. The order of the
// parameter words is significant, since MemberCall::value turns a name into a position by it;
// double blanks do no harm because empty parts are dropped.
MemberDef member(const char* name, const char* parameters, const char* writes, const char* forces,
                 void (*run)(MemberCall&)) {
    return {QLatin1String(name), QString::fromLatin1(parameters).split(u' ', Qt::SkipEmptyParts), pairs(writes),
            pairs(forces), run};
}

// The settings the members of pre-printed stationery force for their call.
#define STATIONERY "C_PrnPageSize=Half C_DefRptLength=48/72 C_PrnPageCopies=1"
// These are macros and not constants so that the compiler can join them with neighbouring string
// literals. Parameter and write strings belong together: a name after "=" has to appear in the
// parameter string, with the same case, as vC_TrdDate does here.
#define CONTRACT_PARAMS "vc_ExCode vc_SettCode vC_TrdDate vc_PtyFilt"
#define CONTRACT_WRITES "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vC_TrdDate RptPtyFilt=vc_PtyFilt"
// Bills have no date parameter and no write for one, so RptFromDate keeps whatever it held before
// the call.
#define BILL_PARAMS "vc_ExCode vc_SettCode vc_PtyFilt"
#define BILL_WRITES "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptPtyFilt=vc_PtyFilt"
#define REGISTER_PARAMS "vc_ExCode vc_SettCode vc_Fromdate vc_ToDate vc_PtyFilt"
// Text joined on behind this must begin with a blank. Without it, "RptPtyFilt=vc_PtyFilt" and
// "RptScpFilt=vc_ScpFilt" would merge into one word, whose parameter name matches nothing, and
// both filters would be lost.
#define REGISTER_WRITES \
    "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_Fromdate RptToDate=vc_ToDate RptPtyFilt=vc_PtyFilt"
#define FINANCE_PARAMS "vc_ToDate vc_PNLYr vc_ProgDir vc_CmpCode vc_YearDB"
// The end date goes to RptDtTo here, whereas the register members use RptToDate. The two are
// separate request fields, so a routine must read the one its member writes.
#define FINANCE_WRITES \
    "RptDtTo=vc_ToDate RptPNLYr=vc_PNLYr RptProgDir=vc_ProgDir RptCmpCode=vc_CmpCode RptYearDB=vc_YearDB"

// Writes: "field=parameter" stores the parameter's text, "field=" clears it.
QList<MemberDef> makeMemberTable() {
    // The parameter words repeat the order in which callers pass their arguments, so inserting or
    // moving one shifts the meaning of existing calls. A field that is not listed is left as it
    // was, which differs from "field=", which clears it. Parameters without a write, such as
    // vFormat, are seen only by the member's step. TradeExport shares REGISTER_PARAMS but has its
    // own writes, because its dates go to RptDtFrom and RptDtTo.
    return {
        member("VchrPrn", "vc_PtyFilt vc_ISINFilt vc_SettFilt vc_State",
               "RptPtyFilt=vc_PtyFilt RptScpFilt=vc_ISINFilt RptSettFilt=vc_SettFilt", "", runVoucher),
        member("VchrReg", "vc_PtyFilt vc_SettFilt vc_Fromdate vc_ToDate vc_State",
               "RptPtyFilt=vc_PtyFilt RptSettFilt=vc_SettFilt RptFromDate=vc_Fromdate RptToDate=vc_ToDate", "",
               runVoucher),
        member("Finance_PNL", FINANCE_PARAMS, FINANCE_WRITES, "", runNamed),
        member("Finance_BS", FINANCE_PARAMS, FINANCE_WRITES, "", runNamed),
        member("PartyLedger", "vc_PtyFilt vc_Fromdate vc_ToDate vc_State",
               "RptPtyFilt=vc_PtyFilt RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate RptState=vc_State", "", runNamed),
        member("TrailBalance", "vc_PtyFilt vc_Fromdate vc_ToDate vc_State",
               "RptPtyFilt=vc_PtyFilt RptFromDate=vc_Fromdate RptToDate=vc_ToDate RptState=vc_State", "", runNamed),
        member("CashBook", "vc_PtyFilt vc_Fromdate vc_ToDate vc_RptMode",
               "RptPtyFilt=vc_PtyFilt RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate RptMode=vc_RptMode", "", runCashBook),
        member("cumu_SaudaRegister", "vc_ExCode vc_Fromdate vc_ToDate vc_PtyFilt vc_ScpFilt",
               "RptExCode=vc_ExCode RptSettCode= RptFromDate=vc_Fromdate RptToDate=vc_ToDate RptPtyFilt=vc_PtyFilt "
               "RptScpFilt=vc_ScpFilt",
               "", runNamed),
        member("SaudaSummary", "vc_ExCode vc_Fromdate vc_ToDate vc_PtyFilt vc_SettCode vc_Flag vFormat",
               "RptExCode=vc_ExCode RptFromDate=vc_Fromdate RptToDate=vc_ToDate RptPtyFilt=vc_PtyFilt "
               "RptSettCode=vc_SettCode RptScpFilt=",
               "", runSaudaSummary),
        member("ClMTMStatus", "vc_ExCode vc_SettCode vc_ToDate vc_PtyFilt",
               "RptExCode=vc_ExCode RptSettFilt=vc_SettCode RptDtTo=vc_ToDate RptPtyFilt=vc_PtyFilt", "", runNamed),
        member("Depreciation_Calc", "vc_Fromdate vc_ToDate",
               "RptExCode= RptSettCode= RptPtyFilt= RptScpFilt= RptFromDate=vc_Fromdate RptToDate=vc_ToDate", "",
               runDepreciation),
        member("Contract", "vc_PtyFilt vc_ExCode vc_SettCode vc_Fromdate vFormat",
               "RptPtyFilt=vc_PtyFilt RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_Fromdate", "",
               runContract),
        member("Detail_Bill", "vc_PtyFilt vc_ExCode vc_SettCode vFormat",
               "RptPtyFilt=vc_PtyFilt RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=", "", runDetailBill),
        member("BillSummary", "vc_ExCode vc_SettCode vc_BillDt vc_Flag vc_PtyFilt",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptToDate=vc_BillDt RptPtyFilt=vc_PtyFilt", "",
               runBillSummary),
        member("OpenPs", "vc_ExCode vc_SettCode vc_FrDate vc_ToDate vc_PtyFilt vc_RptMode",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_FrDate RptToDate=vc_ToDate "
               "RptPtyFilt=vc_PtyFilt RptMode=vc_RptMode",
               "", runOpenPs),
        member("BrkgReg", "vc_ExCode vc_SettCode vc_FrDate vc_ToDate",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_FrDate RptToDate=vc_ToDate", "", runNamed),
        member("PreContract_KDW", "vc_ExCode vc_SettCode vc_DtFr vc_PtyFilt",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_DtFr RptPtyFilt=vc_PtyFilt", "", runNamed),
        member("IntrestCalc", "vc_Fromdate vc_ToDate vc_PtyFilt",
               "RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate RptPtyFilt=vc_PtyFilt RptScpFilt=", "", runNamed),
        member("Exp_OpenPosition", "vc_ExCode vc_SettCode Vc_postiontype",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode", "", runExportOpenPosition),
        member("Brok_Turn", "vc_ExCode vc_Fromdate vc_ToDate vc_PtyFilt",
               "RptExCode=vc_ExCode RptSettCode= RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate RptPtyFilt=vc_PtyFilt "
               "RptScpFilt=",
               "", runNamed),
        member("TradeExport", REGISTER_PARAMS,
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate "
               "RptPtyFilt=vc_PtyFilt RptScpFilt=",
               "", runByExchange),
        member("MarginSummary", "vc_ExCode vc_SettCode vc_Fromdate vc_ToDate vc_PtyFilt vc_ScpFilt",
               REGISTER_WRITES " RptScpFilt=vc_ScpFilt", "", runNamed),
        member("CmsnRegister", REGISTER_PARAMS, REGISTER_WRITES, "", runNamed),
        member("BrokerateRegister", REGISTER_PARAMS, REGISTER_WRITES, "", runNamed),
        member("ChargesRegister", REGISTER_PARAMS, REGISTER_WRITES, "", runNamed),
        member("TurnoverReport", "vc_ExCode vc_SettCode vc_Fromdate vc_ToDate vc_PtyFilt vc_ScpFilt vC_RptFlag",
               REGISTER_WRITES " RptScpFilt=vc_ScpFilt", "", runTurnover),
        member("SaudaSumm_Cummulative", "vc_ExCode vc_Fromdate vc_ToDate vc_PtyFilt",
               "RptExCode=vc_ExCode RptFromDate=vc_Fromdate RptToDate=vc_ToDate RptPtyFilt=vc_PtyFilt", "", runNamed),
        member("Margin_Export", "vc_ExCode vc_SettCode vc_Fromdate vc_ToDate vFileName",
               "RptExCode=vc_ExCode RptSettCode=vc_SettCode RptDtFrom=vc_Fromdate RptDtTo=vc_ToDate", "",
               runMarginExport),
        member("GenerateContract", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY, runNamed),
        member("GenerateContract_Qel", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY, runNamed),
        member("PreCntrct_Dorrane", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY, runNamed),
        member("PreCntrct_Fennick", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY " C_PrnNewPage=1", runNamed),
        member("GenerateContractHalvet", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY, runByExchange),
        member("GenerateContractBrennic", CONTRACT_PARAMS, CONTRACT_WRITES, STATIONERY, runByExchange),
        member("GenerateBill", BILL_PARAMS, BILL_WRITES, STATIONERY, runNamed),
        member("PreBill_Ostrela", BILL_PARAMS, BILL_WRITES, STATIONERY " C_PrnNewPage=1", runNamed),
        member("PreBill_Corvast", BILL_PARAMS, BILL_WRITES, STATIONERY " C_PrnNewPage=1", runNamed),
        member("PreCntrct_Corvast", CONTRACT_PARAMS, CONTRACT_WRITES,
               "C_PrnPageSize=Half C_DefRptLength=72/72 C_PrnPageCopies=1 C_PrnNewPage=1", runNamed),
        member("GenerateBillHalvet", BILL_PARAMS, BILL_WRITES, STATIONERY, runNamed),
        member("GenerateBillTWB", BILL_PARAMS, BILL_WRITES,
               "C_PrnPageSize=Half C_PrnPageCopies=1 C_DefRptMode=Notepad", runNamed),
        member("RptARB", "vc_PtyFilt vc_ExCode vc_SettCode vc_Fromdate vc_ToDate vc_format",
               "RptPtyFilt=vc_PtyFilt RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_Fromdate "
               "RptToDate=vc_ToDate",
               "", runArbitrage),
        member("RptMarginFunding", "vc_PtyFilt vc_ExCode vc_SettCode vc_Fromdate vc_ToDate",
               "RptPtyFilt=vc_PtyFilt RptExCode=vc_ExCode RptSettCode=vc_SettCode RptFromDate=vc_Fromdate "
               "RptToDate=vc_ToDate",
               "", runWithPartyFilter),
        member("ScripReport", "vc_ExCode", "RptExCode=vc_ExCode", "", runNamed),
        member("ClientRegister", "vc_PtyFilt", "RptPtyFilt=vc_PtyFilt", "", runNamed),
        member("OwnerSetting", "OwnInfo0 OwnInfo1 OwnInfo2 OwnInfo3 OwnInfo4", "", "", runOwnerSetting),
        member("SetProperties",
               "C_PrnPageSize C_DefRptLength C_PrnPageCopies C_DBPath C_DefPrnHeader C_DefPrnFooter C_PrnDevice "
               "C_PrnNewPage C_PrnTo C_DefRptMode C_OSPlatform C_DefRptDtTime C_DefRptFormat",
               "", "", runSetProperties),
    };
}

#undef STATIONERY
#undef CONTRACT_PARAMS
#undef CONTRACT_WRITES
#undef BILL_PARAMS
#undef BILL_WRITES
#undef REGISTER_PARAMS
#undef REGISTER_WRITES
#undef FINANCE_PARAMS
#undef FINANCE_WRITES

} // namespace

// The table is built on the first call and then kept until the program ends, so references to it
// and row pointers found in it stay valid between calls.
const RoutineTable& builtInRoutines() {
    static const RoutineTable table = makeBuiltInRoutines();
    return table;
}

// The one place where a slot becomes a call. An unknown slot returns without a word, which is how
// unsupported formats end; nothing tells the caller that no routine ran.
void runSlot(Print& engine, const RoutineTable& table, const QString& slot, const QVariantList& textArguments,
             const QVariantList& templateArguments) {
    const RoutineRow* row = findSlot(table, slot);
    if (!row) return;
    // Tested before the style is read, so these rows run even when the style is none of the known
    // words. The template arguments are dropped.
    if (row->runs == Runs::Always) {
        if (row->text) row->text(engine, textArguments);
        return;
    }
    const QString& style = engine.settings().C_DefRptFormat;
    // Both answers are worked out before any routine runs, so a routine that changed the setting
    // could not alter which forms are printed for this call. The words are compared with case; a
    // style other than "Old", "New" and "Both" runs neither form.
    const bool text = style == QLatin1String("Old") || style == QLatin1String("Both");
    const bool templ = style == QLatin1String("New") || style == QLatin1String("Both");
    // Under "Both" the text form comes first and the template form starts after it has returned,
    // each with its own argument list.
    if (text && row->text) row->text(engine, textArguments);
    if (templ && row->templateRoutine) row->templateRoutine(engine, templateArguments);
}

// Built once on first use, like the routine table; findMember hands out pointers into it, which
// therefore stay valid.
const QList<MemberDef>& memberTable() {
    static const QList<MemberDef> table = makeMemberTable();
    return table;
}

// The name has to match with case. Null means there is no such member, and the caller must test
// for it before using the result.
const MemberDef* findMember(const QString& name) {
    for (const MemberDef& m : memberTable())
        if (m.name == name) return &m;
    return nullptr;
}

// Arguments are found by the position of their name in the member's parameter list. For Contract,
// vFormat is at index 4, so a call with only four arguments gives an invalid variant and not an
// access past the end. A misspelt name gives the same result, without any message.
QVariant MemberCall::value(const QString& parameter) const {
    const qsizetype i = member.parameters.indexOf(parameter);
    return i >= 0 && i < arguments.size() ? arguments.at(i) : QVariant();
}

// Takes the same lookup and leaves the conversion to variantText, so steps and request fields turn
// an argument into text in the same way.
QString MemberCall::text(const QString& parameter) const {
    return variantText(value(parameter));
}

// Hands one list to both forms. Use the form with two lists when the routines of a slot expect
// different arguments, as the detail bill and the sauda summary do.
void MemberCall::run(const QString& slot, const QVariantList& textArguments) {
    runSlot(engine, routines, slot, textArguments, textArguments);
}

void MemberCall::run(const QString& slot, const QVariantList& textArguments, const QVariantList& templateArguments) {
    runSlot(engine, routines, slot, textArguments, templateArguments);
}

// Maps a field name from the member table to the string inside the given request. The pointer
// refers into that request and must not outlive it. A new request field needs an entry here before
// a write in the member table can reach it.
QString* requestField(ReportRequest& r, const QString& field) {
    // The map holds pointers to members and not addresses, so the one static copy serves whichever
    // request is passed in.
    static const QHash<QString, QString ReportRequest::*> fields = {
        {QStringLiteral("RptExCode"), &ReportRequest::RptExCode},
        {QStringLiteral("RptSettCode"), &ReportRequest::RptSettCode},
        {QStringLiteral("RptFromDate"), &ReportRequest::RptFromDate},
        {QStringLiteral("RptToDate"), &ReportRequest::RptToDate},
        {QStringLiteral("RptDtFrom"), &ReportRequest::RptDtFrom},
        {QStringLiteral("RptDtTo"), &ReportRequest::RptDtTo},
        {QStringLiteral("RptPtyFilt"), &ReportRequest::RptPtyFilt},
        {QStringLiteral("RptScpFilt"), &ReportRequest::RptScpFilt},
        {QStringLiteral("RptSettFilt"), &ReportRequest::RptSettFilt},
        {QStringLiteral("RptState"), &ReportRequest::RptState},
        {QStringLiteral("RptMode"), &ReportRequest::RptMode},
        {QStringLiteral("RptPNLYr"), &ReportRequest::RptPNLYr},
        {QStringLiteral("RptProgDir"), &ReportRequest::RptProgDir},
        {QStringLiteral("RptCmpCode"), &ReportRequest::RptCmpCode},
        {QStringLiteral("RptYearDB"), &ReportRequest::RptYearDB},
    };
    const auto it = fields.constFind(field);
    // Null stands for an unknown name; otherwise the member pointer is applied to this request and
    // the address of the string is returned.
    return it == fields.constEnd() ? nullptr : &(r.*(it.value()));
}

// Knows only the settings that the member table forces; another name changes nothing and returns
// false. The copies and new-page settings are numbers, so their text is converted: "1" becomes
// 1.0, and text that is no number becomes 0. A length such as "48/72" is stored as it stands.
bool forceSetting(EngineSettings& s, const QString& setting, const QString& value) {
    if (setting == QLatin1String("C_PrnPageSize")) s.C_PrnPageSize = value;
    else if (setting == QLatin1String("C_DefRptLength")) s.C_DefRptLength = value;
    else if (setting == QLatin1String("C_PrnPageCopies")) s.C_PrnPageCopies = value.toDouble();
    else if (setting == QLatin1String("C_PrnNewPage")) s.C_PrnNewPage = value.toDouble();
    else if (setting == QLatin1String("C_DefRptMode")) s.C_DefRptMode = value;
    else return false;
    return true;
}

// Prepares the engine for one call and has to run before the member's step, which may still refine
// the request, as runVoucher does with RptState. The earlier values of forced settings are not
// kept here.
void storeRequestFields(MemberCall& call) {
    ReportRequest& request = call.engine.request();
    // Writes are applied in table order, so the last one wins if a field is named twice. A field
    // name unknown to requestField is skipped and the remaining writes still take place.
    for (const auto& [field, parameter] : call.member.writes)
        if (QString* target = requestField(request, field))
            *target = parameter.isEmpty() ? QString() : call.text(parameter);
    for (const auto& [setting, value] : call.member.forces) forceSetting(call.engine.settings(), setting, value);
}

} // namespace quillon::reports
