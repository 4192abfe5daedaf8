/*
 * Turns a report key and the working context into one call, by member name, on a print engine.
 * RunReport makes the engine; runOnEngine hands it the host, the owner lines and the print
 * properties, then lets reportCall choose the member and fill its arguments from the request. A
 * few keys ask the user something more on the way, and an empty Choice then ends the run quietly.
 * Failures travel as exceptions up to RunReport, which shows them as one critical message.
 */
#include "ReportBridge.h"

#include "Objects.h"

#include <QVariant>
#include <optional>
#include <stdexcept>

namespace quillon {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The member to call and its arguments, in the member's parameter order.
struct EngineCall {
    // Left empty in the pre-printed variants until preprintedOrStandard fills in the company's own
    // member name.
    QString member;
    QVariantList arguments;
};

// What the key comes to: a call, or nothing more to do.
using Choice = std::optional<EngineCall>;

QVariant text(const QString& value) { return QVariant(value); }
// The variant carries a 16-bit type, not int. A value outside -32768 to 32767 does not survive the
// narrowing: 70000 would arrive as 4464.
QVariant integer16(int value) { return QVariant::fromValue<qint16>(qint16(value)); }

// The first profile with the current company number, or null when none matches. The pointer leads
// into ctx.profiles, so it holds only while that list is left unchanged.
const CompanyProfile* currentProfile(const WorkingContext& ctx) {
    for (const CompanyProfile& profile : ctx.profiles)
        if (profile.number == ctx.vCompanyNo) return &profile;
    return nullptr;
}

// Asks until accept() takes the normalised answer. Empty when the user
// cancels the input box: the report is then abandoned.
template <class Normalise, class Accept>
std::optional<QString> askUntil(Prompter& prompter, const QString& prompt, const QString& defaultValue,
                                Normalise normalise, Accept accept) {
    // There is no limit on attempts: a refused answer brings the same prompt and default again,
    // and cancelling is the only other way out.
    for (;;) {
        const std::optional<QString> reply = prompter.input(prompt, defaultValue, false, kAppTitle);
        if (!reply) return std::nullopt;
        // The normalised form is both tested and returned, so callers that pass trimUpper can
        // compare with plain capitals: " y " comes back as "Y".
        const QString answer = normalise(*reply);
        if (accept(answer)) return answer;
    }
}

QString trimUpper(const QString& s) { return s.trimmed().toUpper(); }

// "Bill" and "Contract": the company's pre-printed member when it has one
// and the user wants the stationery, else the standard member.
Choice preprintedOrStandard(const QString& setting, const QStringList& known, const QString& what,
                            Prompter& prompter, EngineCall standard, EngineCall preprinted) {
    // A company without a pre-printed member is not asked at all.
    if (setting.isEmpty()) return standard;
    const auto answer = askUntil(
        prompter, QStringLiteral("Priprinted Stationary ?") + kCrLf + QStringLiteral("(Y - Yes / N - No)"),
        QStringLiteral("N"), trimUpper,
        [](const QString& a) { return a == QLatin1String("Y") || a == QLatin1String("N"); });
    if (!answer) return std::nullopt;
    // Decided before the member name is checked, so a company with an unknown setting can still
    // print on plain paper by answering N.
    if (*answer == QLatin1String("N")) return standard;
    // The setting becomes the name of the member invoked, so only names on the fixed list are let
    // through. The comparison is exact, including case.
    if (!known.contains(setting)) {
        prompter.message(QStringLiteral("The pre-printed ") + what + QStringLiteral(" format \"") + setting +
                             QStringLiteral("\" of this company is not known."),
                         Icon::Critical, kAppTitle);
        return std::nullopt;
    }
    // The arguments were laid out by the caller in the pre-printed members' order; just the name
    // was missing.
    preprinted.member = setting;
    return preprinted;
}

Choice turnoverCall(const ReportRequest& r, Prompter& prompter) {
    const QString prompt = QStringLiteral("Press 'C' - Clientwise Turnover Report") + kCrLf +
                           QStringLiteral("      'S' - Scripwise Turnover Report") + kCrLf +
                           QStringLiteral("      'D' - Datewise Turnover Report") + kCrLf;
    const auto answer = askUntil(
        prompter, prompt, QStringLiteral("C"), [](const QString& a) { return a; },
        [](const QString& a) { return !a.isEmpty(); });
    if (!answer) return std::nullopt;
    const QString letter = trimUpper(*answer);
    QString flag;
    if (letter == QLatin1String("C")) flag = QStringLiteral("BYCLIENT");
    else if (letter == QLatin1String("S")) flag = QStringLiteral("BYSCRIP");
    else if (letter == QLatin1String("D")) flag = QStringLiteral("BYDATE");
    return EngineCall{QStringLiteral("TurnoverReport"),
                      {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt),
                       text(r.ScpFilt), text(flag)}};
}

// The answer is compared as typed, so " 1" with a blank is asked again. "1" passes the segment
// "Cash" and "2" passes an empty string. The two empty texts after the party hold their places in
// the member's parameter list.
Choice arbitrageCall(const ReportRequest& r, Prompter& prompter) {
    const auto answer = askUntil(
        prompter,
        QStringLiteral("Select segment for arbitrage report : ") + kCrLf +
            QStringLiteral(" (1 - Cash-2-Cash, 2 - Cash-2-Future)"),
        QStringLiteral("1"), [](const QString& a) { return a; },
        [](const QString& a) { return a == QLatin1String("1") || a == QLatin1String("2"); });
    if (!answer) return std::nullopt;
    const QString segment = *answer == QLatin1String("1") ? QStringLiteral("Cash") : QString();
    return EngineCall{QStringLiteral("RptARB"),
                      {text(r.PtyFilt), text(QString()), text(QString()), text(r.DtFrom), text(r.DtTo),
                       text(segment)}};
}

// Unlike the arbitrage question, this one trims and upper-cases before testing, so "g" is accepted
// and exports GROSS.
Choice openPositionExportCall(const ReportRequest& r, Prompter& prompter) {
    const auto answer = askUntil(
        prompter,
        QStringLiteral("Export Gross/Net Position ?") + kCrLf + QStringLiteral(" (G - Gross, N - Net Position)"),
        QStringLiteral("N"), trimUpper,
        [](const QString& a) { return a == QLatin1String("G") || a == QLatin1String("N"); });
    if (!answer) return std::nullopt;
    const QString type = *answer == QLatin1String("G") ? QStringLiteral("GROSS") : QStringLiteral("NET");
    return EngineCall{QStringLiteral("Exp_OpenPosition"), {text(r.ExCode), text(r.SettCode), text(type)}};
}

// The member of a key with its arguments; asks the bridge's own questions.
Choice reportCall(const QString& key, const WorkingContext& ctx, Prompter& prompter) {
    const ReportRequest& r = ctx.request;
    auto call = [](const char* member, QVariantList arguments) {
        return Choice(EngineCall{QString::fromLatin1(member), std::move(arguments)});
    };
    // May be null; the bill and contract branches then use an empty setting, which leads to the
    // standard member without a question.
    const CompanyProfile* profile = currentProfile(ctx);

    // Both calls are built before the user is asked. Their orders differ: the standard bill starts
    // with the party and ends with the format, the pre-printed one ends with the party and takes
    // no format.
    if (key == QLatin1String("Bill"))
        return preprintedOrStandard(
            profile ? profile->prePrintedBill : QString(), prePrintedBillMembers(), QStringLiteral("bill"), prompter,
            EngineCall{QStringLiteral("Detail_Bill"),
                       {text(r.PtyFilt), text(r.ExCode), text(r.SettCode), text(r.RptFormat)}},
            EngineCall{QString(), {text(r.ExCode), text(r.SettCode), text(r.PtyFilt)}});
    // As for the bill, but the start date goes along in both variants.
    if (key == QLatin1String("Contract"))
        return preprintedOrStandard(
            profile ? profile->prePrintedContract : QString(), prePrintedContractMembers(),
            QStringLiteral("contract note"), prompter,
            EngineCall{QStringLiteral("Contract"),
                       {text(r.PtyFilt), text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.RptFormat)}},
            EngineCall{QString(), {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.PtyFilt)}});
    // Of the two dates only the end date is passed on.
    if (key == QLatin1String("BillSumm"))
        return call("BillSummary", {text(r.ExCode), text(r.SettCode), text(r.DtTo), QVariant(false), text(r.PtyFilt)});
    if (key == QLatin1String("SaudaSummary"))
        return call("SaudaSummary", {text(r.ExCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt), text(r.SettCode),
                                     QVariant(true), text(r.RptFormat)});
    if (key == QLatin1String("OpenPs"))
        return call("OpenPs", {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt),
                               text(r.RptState)});
    if (key == QLatin1String("BrkgReg"))
        return call("BrkgReg", {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo)});
    if (key == QLatin1String("ChrgReg"))
        return call("ChargesRegister",
                    {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("BrkgRpt"))
        return call("BrokerateRegister",
                    {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("CmsnReg"))
        return call("CmsnRegister", {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("MrgnSumm"))
        return call("MarginSummary", {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo),
                                      text(r.PtyFilt), text(r.ScpFilt)});
    if (key == QLatin1String("SaudaSumm"))
        return call("SaudaSumm_Cummulative", {text(r.ExCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("Sauda Register"))
        return call("cumu_SaudaRegister",
                    {text(r.ExCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt), text(r.ScpFilt)});
    if (key == QLatin1String("TOReport")) return turnoverCall(r, prompter);
    if (key == QLatin1String("BrkgTO"))
        return call("Brok_Turn", {text(r.ExCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("ClMTMStatus"))
        return call("ClMTMStatus", {text(r.ExCode), text(r.SettCode), text(r.DtTo), text(r.PtyFilt)});
    // The two empty texts keep the dates in fourth and fifth place, the same layout as the
    // arbitrage report.
    if (key == QLatin1String("Funding"))
        return call("RptMarginFunding",
                    {text(r.PtyFilt), text(QString()), text(QString()), text(r.DtFrom), text(r.DtTo)});
    if (key == QLatin1String("Arbitrage")) return arbitrageCall(r, prompter);
    if (key == QLatin1String("PtyList")) return call("ClientRegister", {text(r.PtyFilt)});
    if (key == QLatin1String("ScpList")) return call("ScripReport", {text(r.ExCode)});
    if (key == QLatin1String("Trade Export"))
        return call("TradeExport", {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("OpenPS_Export")) return openPositionExportCall(r, prompter);
    if (key == QLatin1String("Margin_Export"))
        return call("Margin_Export",
                    {text(r.ExCode), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.FilePath)});
    // Both statements share one argument list. Only the end date comes from the request; year,
    // folder, company and database come from the context.
    if (key == QLatin1String("PNL") || key == QLatin1String("BS"))
        return call(key == QLatin1String("PNL") ? "Finance_PNL" : "Finance_BS",
                    {text(r.DtTo), text(ctx.vYearCode), text(ctx.vDataFolder), text(ctx.vCompanyCode),
                     text(ctx.vYearDatabase)});
    if (key == QLatin1String("PtyLdgr"))
        return call("PartyLedger", {text(r.PtyFilt), text(r.DtFrom), text(r.DtTo), text(r.RptState)});
    if (key == QLatin1String("TrailBal"))
        return call("TrailBalance", {text(r.PtyFilt), text(r.DtFrom), text(r.DtTo), text(r.RptState)});
    if (key == QLatin1String("IntCalc")) return call("IntrestCalc", {text(r.DtFrom), text(r.DtTo), text(r.PtyFilt)});
    if (key == QLatin1String("DeprCalc")) return call("Depreciation_Calc", {text(r.DtFrom), text(r.DtTo)});
    // The last argument is a 16-bit number, not text like the others.
    if (key == QLatin1String("CashBook2"))
        return call("CashBook", {text(r.PtyFilt), text(r.DtFrom), text(r.DtTo), integer16(2)});
    if (key == QLatin1String("VchrPrn"))
        return call("VchrPrn", {text(r.PtyFilt), text(r.ScpFilt), text(r.SettCode), text(r.RptState)});
    if (key == QLatin1String("VchrReg"))
        return call("VchrReg", {text(r.PtyFilt), text(r.SettCode), text(r.DtFrom), text(r.DtTo), text(r.RptState)});
    // An unknown key is not an error: the caller sees the same empty result as after a cancelled
    // question, and no message appears.
    return std::nullopt;
}

void runOnEngine(IPrintEngine& engine, const QString& key, const WorkingContext& ctx, const Services& services) {
    // The host carries addresses of the services, not copies, so the services must outlive the
    // engine. RunReport ensures this by destroying the engine before it returns.
    ComponentHost host;
    host.prompter = &services.prompter;
    host.commands = &services.commands;
    host.clock = &services.clock;
    host.host = &services.host;
    host.configKeyPrefix = ctx.vIniPrefix;
    // Given first, so that the calls that follow already find the prompter, clock and platform in
    // place.
    engine.setHost(host);

    engine.OwnerSetting(ctx.vOwnerInfo[0], ctx.vOwnerInfo[1], ctx.vOwnerInfo[2], ctx.vOwnerInfo[3],
                        ctx.vOwnerInfo[4]);
    const ReportRequest& r = ctx.request;
    // The values come from two sources, the request (r) and the context (ctx), and they alternate.
    // The page size appears twice, once from each, so the order must be kept with care.
    engine.SetProperties(text(r.PrnPageSize), text(ctx.vPageSize), text(r.PrnPageCopies), text(ctx.vDatabaseName),
                         text(ctx.vPrnHeader), text(ctx.vPrnFooter), text(ctx.vPrnDevice), integer16(r.PrnNewPage),
                         text(r.PrnTo), text(ctx.vRptMode), integer16(services.host.platform()),
                         text(ctx.vPrnDtTime), text(ctx.vReportFormat));

    // The bridge's questions come after the engine is set up. A cancel here therefore drops a
    // prepared engine without invoking anything.
    Choice choice = reportCall(key, ctx, services.prompter);
    if (!choice) return;
    // The arguments are the engine's copies: what a member writes back into
    // them does not reach the request.
    if (!engine.invoke(choice->member, choice->arguments))
        throw std::runtime_error("Object doesn't support this property or method");
}

} // namespace

std::unique_ptr<IPrintEngine> createPrintEngine() {
    auto engine = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    // A null object becomes an exception here, so callers of this function need no null test of
    // their own.
    if (!engine) throw std::runtime_error("ActiveX component can't create object");
    return engine;
}

// The names a company's pre-printed bill setting may hold. A new bill layout must be added here as
// well as to the engine, or reportCall refuses it with the "not known" message.
const QStringList& prePrintedBillMembers() {
    static const QStringList members = {QStringLiteral("GenerateBill"), QStringLiteral("PreBill_Ostrela"),
                                        QStringLiteral("GenerateBillTWB"), QStringLiteral("GenerateBillHalvet"),
                                        QStringLiteral("PreBill_Corvast")};
    return members;
}

// The same for contract notes. The lists are separate, so a bill member named in the contract
// setting is refused.
const QStringList& prePrintedContractMembers() {
    static const QStringList members = {QStringLiteral("GenerateContract"),  QStringLiteral("PreCntrct_Dorrane"),
                                        QStringLiteral("PreCntrct_Corvast"), QStringLiteral("PreContract_KDW"),
                                        QStringLiteral("PreCntrct_Fennick"), QStringLiteral("GenerateContractHalvet")};
    return members;
}

void RunReport(const QString& key, const WorkingContext& ctx, const Services& services,
               const PrintEngineFactory& factory) {
    // A cancelled dialog ends here, before an engine is made. Margin_Export goes ahead regardless
    // of that flag.
    if (ctx.request.cancelled() && key != QLatin1String("Margin_Export")) return;
    // The failure is only noted inside the handlers and shown after them, so the message box does
    // not open while the engine still exists.
    bool failed = false;
    QString failure;
    try {
        // The engine belongs to the try block, so leaving the block, normally or by an exception,
        // destroys it.
        std::unique_ptr<IPrintEngine> engine = factory ? factory() : createPrintEngine();
        // A caller's factory may return null, which createPrintEngine does not; both cases end
        // with the same text.
        if (!engine) throw std::runtime_error("ActiveX component can't create object");
        runOnEngine(*engine, key, ctx, services);
    } catch (const DbError& e) {
        failed = true;
        // DbError has its own handler because its message is read from text(), already a QString,
        // instead of what().
        failure = e.text();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        // Something thrown that is not a std::exception carries no readable text, so a fixed one
        // stands in and nothing escapes to the caller from the run.
        failure = QStringLiteral("Automation error");
    }
    // The engine object is gone by now, whatever happened.
    if (failed) services.prompter.message(failure, Icon::Critical, kAppTitle);
}

} // namespace quillon
