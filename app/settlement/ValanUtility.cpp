/*
 * Keeps the state behind the settlement dialog and turns it into one run of the ticked steps. Two
 * lists drive the lookups: m_settlements for the exchange shown and m_next for the settlement
 * carried into, the latter paired with m_targetPath, which is empty while the current year
 * supplies it. The field checks resolve typed codes against these lists and copy the row's dates
 * into the shown fields. When the user confirms, process resolves them again, applies its
 * refusals, fills m_run and passes that same context to each step until one fails.
 */
#include "ValanUtility.h"

#include "IniFile.h"
#include "VB.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

namespace quillon::settlement {

namespace {

// The NCDEX products the "FOP" charge base covers when Config.ini names none.
const QString kNcdexFopIncl = QStringLiteral(
    "BARLEYJPR,CASTOR1MT,CASTOR2MT,CASTORSEED,CHANA1MT,CHANA2MT,CHARJDDEL,CHILLI,COCUDAKL,COTTONSEED,DHANIYA,"
    "GUARGUM,GUAR2MT,GUARSEED10,GURCHMUZR,JEERAUNJHA,KAPASSRNR,MAIZEKHRF,MAIZERABI,RMSEED,SBMEALIDR,SHANKRKPAS,"
    "SUGARM,SYBEANIDR,SYOREFIDR,TMCFGRNZM,WHEAT");

// Text that is blank or no date gives a null QDate, so callers test isValid() instead of handling
// an error.
QDate dateOf(const QString& text) {
    const QString t = text.trimmed();
    if (!vb::IsDate(t))
        return {};
    return vb::parseDate(t).value_or(QDate());
}

// A year's database is a plain file name in the data folder.
bool plainFileName(const QString& name) {
    // The name is appended to the data folder as it stands, so a separator or a dot name could
    // lead out of that folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

// The descending order is a contract: nextInList takes the row before a code as its successor. A
// database error passes to the caller as DbError, and an exchange without settlements gives an
// empty list.
std::vector<SettlementRow> settlementList(Database& db, const QString& exchange) {
    std::vector<SettlementRow> out;
    // Codes in text order, as the database compares them (ignoring case).
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode, SettDtFrom, SettDtTo, BillDt FROM Settlement "
                                         "WHERE ExCode = ? ORDER BY SettCode DESC"),
                          {exchange});
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::optional<SettlementRow> findSettlement(const std::vector<SettlementRow>& list, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    for (const SettlementRow& r : list)
        if (r.code.compare(c, Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

QString nextInList(const std::vector<SettlementRow>& list, const QString& code) {
    const QString c = code.trimmed();
    // With the rows 103, 102, 101, the code 102 at index 1 gives 103 from index 0, while 103
    // itself has nothing before it and gives an empty string.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code.compare(c, Qt::CaseInsensitive) == 0)
            return i == 0 ? QString() : list[i - 1].code;
    return {};
}

QString nextByNumber(const QString& code) {
    const double n = vb::Val(code.trimmed()) + 1;
    return vb::Format(n, QStringLiteral("0"));
}

QStringList yearCodes(Database& setupDb, const QString& companyCode) {
    QStringList out;
    QSqlQuery q = setupDb.exec(QStringLiteral("SELECT YearCode FROM YearManager WHERE CompanyCode = ? ORDER BY rowid"),
                               {companyCode});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString targetYearPath(const QString& dataFolder, const QString& yearDatabase) {
    QString folder = dataFolder;
    // Both "data" and "data/" with the file "y.db" give "data/y.db".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + yearDatabase;
}

QString billedSettlementMessage(const QString& settlement) {
    return QStringLiteral("Valan %1 is billed. Calculating its brokerage again would leave bills that no longer "
                          "match the trades: tick \"Generate Bill\" too, or delete the bills first.")
        .arg(settlement.trimmed());
}

QString noTradesMessage(const QString& settlement) {
    return QStringLiteral("No trades found in settlement %1.").arg(settlement.trimmed());
}

QString stepNotBuiltMessage(const QString& step) { return step + QStringLiteral(" is not built yet."); }

// The context, prompter, progress and clock are kept by reference, and process puts pointers to
// the last three into the run context, so they must outlive this object. The steps are moved in
// and owned here.
ValanUtility::ValanUtility(WorkingContext& ctx, Prompter& prompter, Progress& progress, const Clock& clock,
                           SettlementSteps steps)
    : m_ctx(ctx), m_prompter(prompter), m_progress(progress), m_clock(clock), m_steps(std::move(steps)) {}

ValanUtility::~ValanUtility() = default;

void ValanUtility::error(const QString& text) { m_prompter.message(text, Icon::Critical, kAppTitle); }

QStringList ValanUtility::exchanges() const {
    QStringList out;
    // A flag's position is also the index of its code in kExchangeCodes, so the two must stay in
    // the same order.
    for (size_t i = 0; i < m_ctx.vExchangeFlags.size(); ++i)
        if (m_ctx.vExchangeFlags[i].enabled())
            out << kExchangeCodes[int(i)];
    return out;
}

void ValanUtility::init() {
    fields = Fields{};
    const QStringList enabled = exchanges();
    // A current exchange that is not enabled gives way to the first enabled one; with none
    // enabled, value(0) yields an empty string and no settlements are read below.
    fields.exchange = enabled.contains(m_ctx.vExCode) ? m_ctx.vExCode : enabled.value(0);
    m_settlements.clear();
    m_next.clear();
    m_targetPath.clear();
    // The first day stays null even when the row is found below; lookUpSettlement is what sets it.
    m_firstDay = QDate();
    try {
        if (m_ctx.vDb && !fields.exchange.isEmpty())
            m_settlements = settlementList(*m_ctx.vDb, fields.exchange);
        m_years = m_ctx.vSetupDb ? yearCodes(*m_ctx.vSetupDb, m_ctx.vCompanyCode) : QStringList();
    } catch (const DbError& e) {
        error(e.text());
    }
    fields.yearCode = m_ctx.vYearCode;
    fields.settlement = m_ctx.vSettCode;
    if (const auto row = findSettlement(m_settlements, fields.settlement)) {
        fields.dateFrom = row->dateFrom;
        fields.dateTo = row->dateTo;
        fields.billDate = row->billDate;
        m_settlementLastDay = row->dateTo;
    }
}

// An empty exchange is refilled with the first enabled one, but the focus stays here so that the
// user sees the replacement. Otherwise the settlement list is reloaded, because later lookups
// search only that list.
ValanUtility::Field ValanUtility::validateExchange() {
    if (fields.exchange.trimmed().isEmpty()) {
        fields.exchange = exchanges().value(0);
        error(kInvalidExchange);
        return Field::Exchange;
    }
    try {
        // The assignment happens after the query has succeeded, so a DbError leaves the previous
        // list in place.
        m_settlements = m_ctx.vDb ? settlementList(*m_ctx.vDb, fields.exchange) : std::vector<SettlementRow>{};
    } catch (const DbError& e) {
        error(e.text());
        return Field::Exchange;
    }
    if (fields.settlement.trimmed().isEmpty())
        fields.settlement = m_ctx.vSettCode;
    return Field::Settlement;
}

// The settlement's row: its dates, first day and bill date. A code that is
// not among the exchange's settlements is refused as an empty one is, and
// the dates of an earlier settlement are not kept.
bool ValanUtility::lookUpSettlement(bool report) {
    const auto row = findSettlement(m_settlements, fields.settlement);
    if (!row) {
        fields.dateFrom.clear();
        fields.dateTo.clear();
        fields.billDate.clear();
        m_firstDay = QDate();
        m_settlementLastDay.clear();
        if (report)
            error(kInvalidValanNo);
        return false;
    }
    // The stored spelling replaces what was typed, so the later queries and the steps get the code
    // exactly as the row holds it.
    fields.settlement = row->code;
    fields.dateFrom = row->dateFrom;
    fields.dateTo = row->dateTo;
    fields.billDate = row->billDate;
    m_firstDay = dateOf(row->dateFrom);
    m_settlementLastDay = row->dateTo;
    return true;
}

ValanUtility::Field ValanUtility::validateSettlement() {
    if (!lookUpSettlement(true))
        return Field::Settlement;
    return Field::DateFrom;
}

// Checks only that the text reads as a date. An edited date does not reach the steps, since
// process reloads both dates from the settlement's row.
ValanUtility::Field ValanUtility::validateDateFrom() {
    if (!dateOf(fields.dateFrom).isValid()) {
        error(kInvalidDate);
        return Field::DateFrom;
    }
    return Field::DateTo;
}

ValanUtility::Field ValanUtility::validateDateTo() {
    if (!dateOf(fields.dateTo).isValid()) {
        error(kInvalidDate);
        return Field::DateTo;
    }
    return Field::Brokerage;
}

// Looks in m_next, which may belong to another year, so the list must be bound before this call.
// An unlisted code stays as typed with its dates emptied, and no message is shown.
void ValanUtility::validateNextSettlement() {
    if (const auto row = findSettlement(m_next, fields.nextSettlement)) {
        fields.nextSettlement = row->code;
        fields.nextDateFrom = row->dateFrom;
        fields.nextDateTo = row->dateTo;
    } else {
        fields.nextDateFrom.clear();
        fields.nextDateTo.clear();
    }
}

void ValanUtility::bindNextToCurrentYear() {
    m_targetPath.clear();
    // The list already loaded serves as the fallback: if the fresh read below throws, m_next still
    // holds current-year rows that agree with the cleared path.
    m_next = m_settlements;
    try {
        if (m_ctx.vDb)
            m_next = settlementList(*m_ctx.vDb, fields.exchange);
    } catch (const DbError& e) {
        error(e.text());
    }
}

// Ticking starts again from the current year, whatever year was chosen before, and then suggests
// the next settlement. The list must be bound before nextInList and validateNextSettlement read
// it. Unticking clears just the two dates; process ignores the other carry-forward fields while
// the box is off.
ValanUtility::Field ValanUtility::toggleCf(bool ticked) {
    fields.cf = ticked;
    if (!ticked) {
        fields.nextDateFrom.clear();
        fields.nextDateTo.clear();
        return Field::Stay;
    }
    fields.yearCode = m_ctx.vYearCode;
    bindNextToCurrentYear();
    fields.nextSettlement = nextInList(m_next, fields.settlement);
    validateNextSettlement();
    return Field::NextSettlement;
}

void ValanUtility::toggleBrok(bool ticked) { fields.brok = ticked; }

// Generating and deleting bills exclude each other: ticking one clears the other, while unticking
// leaves the other alone, so both may be off.
void ValanUtility::toggleBill(bool ticked) {
    fields.bill = ticked;
    if (ticked)
        fields.billDelete = false;
}

void ValanUtility::toggleBillDelete(bool ticked) {
    fields.billDelete = ticked;
    if (ticked)
        fields.bill = false;
}

// Points the next settlement at the chosen year. For another year, its file name comes from the
// setup database, the file is opened read-only to list its settlements, and the path is kept for
// the carry forward. Without a setup database or a stored file name, the list and path stay as
// they were.
ValanUtility::Field ValanUtility::chooseYear() {
    const QString year = fields.yearCode.trimmed();
    if (year.compare(m_ctx.vYearCode, Qt::CaseInsensitive) == 0) {
        // Back to the current year: the next settlement comes from it again
        // (the list used to stay on the other year's file, and the carry
        // forward went there while the box showed the current year).
        if (!m_targetPath.isEmpty()) {
            // A filled path means that m_next came from another year's file, so list, path and
            // suggestion are all renewed together.
            bindNextToCurrentYear();
            fields.nextSettlement = nextInList(m_next, fields.settlement);
            validateNextSettlement();
            return Field::NextSettlement;
        }
        return Field::Stay;
    }
    if (!m_ctx.vSetupDb)
        return Field::NextSettlement;
    try {
        const QVariant name = m_ctx.vSetupDb->scalar(
            QStringLiteral("SELECT YearDatabase FROM YearManager WHERE CompanyCode = ? AND YearCode = ?"),
            {m_ctx.vCompanyCode, year});
        if (!name.isValid() || name.isNull())
            return Field::NextSettlement;
        const QString file = name.toString().trimmed();
        if (!plainFileName(file)) {
            error(QStringLiteral("The year database '%1' is not a file name of the data folder.").arg(file));
            return Field::Year;
        }
        const QString path = targetYearPath(m_ctx.vDataFolder, file);
        // The connection is needed only for this listing: the rows are copied out as strings, and
        // the run context later receives the path, not this object.
        Database other;
        other.open(path, Database::Mode::ReadOnly);
        m_next = settlementList(other, fields.exchange);
        // Set last, so that a failed open or read leaves the earlier list and path still matching
        // each other.
        m_targetPath = path;
    } catch (const DbError& e) {
        error(e.text());
        return Field::Year;
    }
    // The current code need not be listed in the other year's database, where nextInList would
    // then suggest nothing, so the suggestion is counted up from the number instead.
    fields.nextSettlement = nextByNumber(fields.settlement);
    validateNextSettlement();
    return Field::NextSettlement;
}

// Fills in settings the ticked steps may find blank, in the section named after the exchange. A
// value already present is kept, and a failed write is reported without stopping the run.
void ValanUtility::writeDefaultKeys() {
    const QString ini = m_ctx.configPath();
    const QString section = fields.exchange;
    const auto fill = [&](const QString& sec, const QString& key, const QString& value) {
        if (ReadINI(sec, key, ini).trimmed().isEmpty() && !WriteINI(sec, key, value, ini))
            error(QStringLiteral("Config.ini could not be written: %1 in [%2].").arg(key, sec));
    };
    if (fields.brok) {
        fill(section, m_ctx.prefixed(QStringLiteral("MrgnMethod")), QStringLiteral("NetOS"));
        fill(section, m_ctx.prefixed(QStringLiteral("MrgnUcc")), QStringLiteral("No"));
        if (section == QLatin1String("NCDEX"))
            fill(section, QStringLiteral("FOP_Incl"), kNcdexFopIncl);
    }
    if (fields.bill)
        fill(section, m_ctx.prefixed(QStringLiteral("BrkgAc")), QStringLiteral("ZBRKG"));
}

// Three answers matter here: true, false, and nothing when the question could not be asked.
// Callers must test for nothing first, so that a database error is not taken for "no trades" or
// "not billed". The query needs two placeholders, exchange first and settlement second.
std::optional<bool> ValanUtility::settlementHas(const QString& existsQuery) {
    if (!m_ctx.vDb)
        return std::nullopt;
    try {
        return m_ctx.vDb->scalar(existsQuery, {fields.exchange, fields.settlement}).toBool();
    } catch (const DbError& e) {
        error(e.text());
    }
    return std::nullopt;
}

// Only a failure stops the chain: a declined step or an empty one returns true, and the next
// ticked step still runs. Errors thrown as DbError or std::exception are shown and turned into
// false here, which lets process go on to clear the busy state.
bool ValanUtility::runStep(const QString& name, const std::function<StepOutcome(RunContext&)>& step) {
    if (!step) {
        m_prompter.message(stepNotBuiltMessage(name), Icon::Information, kAppTitle);
        return true;
    }
    // A step reports its own outcome. One that fails ends the Process: a
    // later step would work on what the failed one left (bills on the old
    // brokerage, brokerage on positions not carried forward).
    try {
        return step(m_run) != StepOutcome::Failed;
    } catch (const DbError& e) {
        error(e.text());
    } catch (const std::exception& e) {
        error(QString::fromStdString(e.what()));
    }
    return false;
}

// The order matters: fields are resolved first, then the refusals are checked, and only then are
// settings written and the context replaced. A refused Process therefore leaves Config.ini and the
// last run context untouched.
ValanUtility::Field ValanUtility::process() {
    if (m_prompter.yesNo(kAreYouSure, Icon::Question, kAppTitle) != Answer::Yes)
        return Field::Stay;

    // The run always covers the whole settlement: its dates come from its row.
    const bool found = lookUpSettlement(true);
    if (fields.cf)
        validateNextSettlement();
    if (!found || !dateOf(fields.dateFrom).isValid() || !dateOf(fields.dateTo).isValid()) {
        error(kIncomplete);
        return Field::Settlement;
    }

    // A settlement without trades (an import not saved) has nothing to carry,
    // price or bill: nothing runs, and it is not marked billed.
    if (fields.cf || fields.brok || fields.bill) {
        const std::optional<bool> trades =
            settlementHas(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ?)"));
        if (!trades)
            return Field::Settlement;
        if (!*trades) {
            error(noTradesMessage(fields.settlement));
            return Field::Settlement;
        }
    }

    // Ticking Delete Bill does not lift this refusal, because deletion comes after brokerage in
    // the fixed order. A null BillPrc counts as zero, which means not billed.
    if (fields.brok && !fields.bill) {
        const std::optional<bool> billed = settlementHas(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM Settlement WHERE ExCode = ? AND SettCode = ? AND COALESCE(BillPrc, 0) <> 0)"));
        if (!billed)
            return Field::Settlement;
        if (*billed) {
            error(billedSettlementMessage(fields.settlement));
            return Field::Brokerage;
        }
    }

    if (!fields.cf && !fields.brok && !fields.bill && !fields.billDelete)
        return Field::Stay;

    writeDefaultKeys();

    // Starting from an empty context drops the margin notes and the register cache of the previous
    // run, which would otherwise carry over into this one.
    m_run = RunContext{};
    // A plain pointer: the working context keeps ownership of the database.
    m_run.db = m_ctx.vDb.get();
    m_run.exchange = fields.exchange;
    m_run.settlement = fields.settlement;
    m_run.dateFrom = dateOf(fields.dateFrom);
    m_run.dateTo = dateOf(fields.dateTo);
    m_run.settlementFirstDay = m_firstDay;
    m_run.settlementLastDay = dateOf(m_settlementLastDay);
    m_run.billDate = dateOf(fields.billDate);
    // Without carry forward these stay empty or null, even if the dialog still shows a next
    // settlement from an earlier tick.
    if (fields.cf) {
        m_run.nextSettlement = fields.nextSettlement.trimmed();
        m_run.nextFirstDay = dateOf(fields.nextDateFrom);
        m_run.nextLastDay = dateOf(fields.nextDateTo);
        m_run.yearCode = fields.yearCode;
        m_run.targetYearDatabase = m_targetPath;
    }
    m_run.configPath = m_ctx.configPath();
    m_run.iniPrefix = m_ctx.vIniPrefix;
    m_run.companyCode = m_ctx.vCompanyCode;
    m_run.applicationTitle = kAppTitle;
    m_run.remisierSharing = m_ctx.vRPLEnabled;
    m_run.wholeBillCrossPosting = m_ctx.vWholeBillCrossPosting;
    m_run.prompter = &m_prompter;
    m_run.progress = &m_progress;
    m_run.clock = &m_clock;

    m_prompter.setBusy(true);
    bool going = true;
    if (fields.cf)
        going = runStep(kStepCf, m_steps.carryForward);
    // An exchange in neither group runs no brokerage and leaves going true, so the bill steps
    // still follow.
    if (going && fields.brok) {
        if (isDerivativeExchange(fields.exchange))
            going = runStep(kStepBrok, m_steps.brokerageFO);
        else if (isCashExchange(fields.exchange))
            going = runStep(kStepBrok, m_steps.brokerageEQ);
    }
    if (going && fields.bill)
        going = runStep(kStepBill, m_steps.generateBills);
    // The result is not needed, as no step comes after this one.
    if (going && fields.billDelete)
        runStep(kStepBillDelete, m_steps.deleteBills);
    m_prompter.setBusy(false);
    return Field::Stay;
}

} // namespace quillon::settlement
