#pragma once
// The rules of the Valan utility (frmBrokCalc) without its widgets: the
// settlement lists of the current and of another year's database, the field
// checks, the suggested next settlement, the target year's database, and
// Process, which fills one RunContext and runs the ticked steps in their
// fixed order: carry forward, brokerage, generate bill, delete bill. A step
// that fails ends the Process.
//
// The screen copies what the user typed into `fields` before each call and
// shows `fields` again after it; each check returns the field to focus.

#include "Context.h"
#include "SettlementRun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::settlement {

// One row of the settlement query: the exchange's settlements, highest code
// (as text) first.
struct SettlementRow {
    QString code;
    QString dateFrom;  // SettDtFrom as stored
    QString dateTo;    // SettDtTo
    QString billDate;  // BillDt
};

std::vector<SettlementRow> settlementList(Database& db, const QString& exchange);
// The row of a code (trimmed, letter case ignored, as the database compares).
std::optional<SettlementRow> findSettlement(const std::vector<SettlementRow>& list, const QString& code);
// The settlement after `code` in the codes' text order: the row just before
// it in the descending list. Empty when `code` is the highest or not listed.
QString nextInList(const std::vector<SettlementRow>& list, const QString& code);
// The code taken as a number plus one, written back as a number ("0012" -> "13").
QString nextByNumber(const QString& code);
// The year codes of a company in the setup database, in their stored order.
QStringList yearCodes(Database& setupDb, const QString& companyCode);
// The full path of a year's database in the data folder.
QString targetYearPath(const QString& dataFolder, const QString& yearDatabase);

// Messages of the utility.
inline const QString kInvalidExchange = QStringLiteral("Invalid exchange.");
inline const QString kInvalidValanNo = QStringLiteral("Invalid Valan No.");
inline const QString kInvalidDate = QStringLiteral("Invalid Date.");
inline const QString kIncomplete = QStringLiteral("Incomplete Information.");
inline const QString kAreYouSure = QStringLiteral("Are You Sure ?");
// Brokerage calculated again on a billed settlement without its bills made
// again in the same run would leave posted bills that no longer match the trades.
QString billedSettlementMessage(const QString& settlement);
// Carry forward, brokerage or bills asked for a settlement without trades.
QString noTradesMessage(const QString& settlement);
// What an empty step says.
QString stepNotBuiltMessage(const QString& step);

// The captions of the step boxes, which also name the steps.
inline const QString kStepCf = QStringLiteral("C/f Process");
inline const QString kStepBrok = QStringLiteral("Brokerage Calculation");
inline const QString kStepBill = QStringLiteral("Generate Bill");
inline const QString kStepBillDelete = QStringLiteral("Delete Bill");

class ValanUtility {
public:
    enum class Field { Exchange, Settlement, DateFrom, DateTo, Brokerage, NextSettlement, Year, Stay };

    // What the dialog shows.
    struct Fields {
        QString exchange;
        QString settlement;
        QString dateFrom;
        QString dateTo;
        QString billDate;
        bool cf = false;
        bool brok = false;
        bool bill = false;
        bool billDelete = false;
        QString yearCode;
        QString nextSettlement;
        QString nextDateFrom;
        QString nextDateTo;
    };
    Fields fields;

    ValanUtility(WorkingContext& ctx, Prompter& prompter, Progress& progress, const Clock& clock,
                 SettlementSteps steps);
    ~ValanUtility();

    // Opening: the current exchange, its settlements, the current settlement
    // with its dates, the year list at the current year; nothing ticked.
    void init();

    QStringList exchanges() const;
    const QStringList& years() const { return m_years; }
    const std::vector<SettlementRow>& settlements() const { return m_settlements; }
    const std::vector<SettlementRow>& nextSettlements() const { return m_next; }
    // The settlement's first day as last validated (null until then).
    QDate settlementFirstDay() const { return m_firstDay; }
    // The other year's database the next settlements come from; empty while
    // they come from the current year.
    const QString& targetYearDatabase() const { return m_targetPath; }

    Field validateExchange();
    Field validateSettlement();
    Field validateDateFrom();
    Field validateDateTo();
    void validateNextSettlement();
    Field toggleCf(bool ticked);
    void toggleBrok(bool ticked);
    void toggleBill(bool ticked);
    void toggleBillDelete(bool ticked);
    Field chooseYear();

    // Process: asks, checks again, refuses what must not run, then runs the
    // ticked steps in order. Returns the field to focus.
    Field process();
    // The run context of the last Process that ran steps.
    const RunContext& lastRun() const { return m_run; }

private:
    bool lookUpSettlement(bool report);
    void bindNextToCurrentYear();
    void writeDefaultKeys();
    // The answer of an EXISTS query on the exchange and settlement shown;
    // nothing without a database or on an error (shown).
    std::optional<bool> settlementHas(const QString& existsQuery);
    // Runs one step; false when it failed and the Process must end.
    bool runStep(const QString& name, const std::function<StepOutcome(RunContext&)>& step);
    void error(const QString& text);

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    Progress& m_progress;
    const Clock& m_clock;
    SettlementSteps m_steps;
    std::vector<SettlementRow> m_settlements;
    std::vector<SettlementRow> m_next;
    QStringList m_years;
    QDate m_firstDay;
    QString m_settlementLastDay;
    QString m_targetPath;
    RunContext m_run;
};

} // namespace quillon::settlement
