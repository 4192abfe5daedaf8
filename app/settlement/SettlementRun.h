#pragma once
// What every settlement step reads while it runs: the exchange, settlement,
// dates, bill date and next settlement the Valan utility shows, with the
// database, the settings and the seams. The utility fills one RunContext
// before its first step and keeps it unchanged for the whole run; the steps
// take it, never the dialog.

#include "Database.h"
#include "Seams.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quillon::settlement {

namespace registers {
struct RegisterCache;
}

struct RunContext {
    Database* db = nullptr;      // the current year's database
    QString exchange;            // cmbExchange
    QString settlement;          // cmbSettCode
    QDate dateFrom;              // mskDtFrom: the run's first trade date
    QDate dateTo;                // mskDtTo: the run's last trade date
    QDate settlementFirstDay;    // the settlement's first day as last validated
    QDate settlementLastDay;     // SettDtTo of the settlement's row
    QDate billDate;              // lblBillDt: the settlement's BillDt (null when none)
    QString nextSettlement;      // cmbNextSett (carry forward only)
    QDate nextFirstDay;          // lblNextDtFrom
    QDate nextLastDay;           // lblNextDtTo
    QString yearCode;            // cmbYear: the year carried into
    QString targetYearDatabase;  // full path of that year's database; empty for the current year

    QString configPath;          // Config.ini
    QString iniPrefix;           // the company prefix of the keys that carry one
    QString companyCode;
    QString applicationTitle;    // title of the steps' error boxes
    bool remisierSharing = false;        // the company's remisier sharing setting (bills post the shares)
    bool wholeBillCrossPosting = false;  // the company's whole-bill cross posting of remisier sharing

    Prompter* prompter = nullptr;
    Progress* progress = nullptr;
    const Clock* clock = nullptr;

    // The series and dates the margin register found without a closing
    // price (one note each), named by the brokerage run when it ends.
    QStringList marginIncomplete;

    // What the daily registers read once per run (tariff rows, settings);
    // made by their first call, renewed when a new run starts over.
    std::shared_ptr<registers::RegisterCache> registerCache;
};

// How a step ended; each step has already told the user.
enum class StepOutcome { Done, Declined, Failed };

// The steps the utility runs, in its fixed order, and the per-day registers
// the brokerage runs call. The registration fills them with the real steps;
// tests give fakes.
struct SettlementSteps {
    std::function<StepOutcome(RunContext&)> carryForward;       // CarryForward
    std::function<StepOutcome(RunContext&)> brokerageFO;        // CalcBrokerage_FO
    std::function<StepOutcome(RunContext&)> brokerageEQ;        // CalcBrokerage_EQ
    std::function<StepOutcome(RunContext&)> generateBills;      // GenerateSettlementBills
    std::function<StepOutcome(RunContext&)> deleteBills;        // DeleteSettlementBills
};

// The registers a brokerage run fills for each day of the settlement (also
// days without trades), inside the run's transaction. Each throws DbError
// (or std::runtime_error with a useful text) to stop the run.
struct DailyRegisters {
    std::function<void(RunContext&, const QDate& day)> charges;     // CalcCharges
    std::function<void(RunContext&, const QDate& day)> commission;  // CalcCommission
    std::function<void(RunContext&, const QDate& day)> margin;      // CalcMargin
};

// The exchanges whose brokerage is the derivative and commodity run
// (CalcBrokerage_FO) and those whose brokerage is the cash run
// (CalcBrokerage_EQ); any other exchange gets no brokerage.
bool isDerivativeExchange(const QString& exchange);
bool isCashExchange(const QString& exchange);

} // namespace quillon::settlement
