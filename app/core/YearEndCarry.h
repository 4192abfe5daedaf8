#pragma once
// Year-end carry-forward of balances: the open year's closing balances
// become the opening journal of a later year of the company, with the
// accumulated profit and loss on the previous-years account, and the parties
// the later year lacks are copied into it.

#include "Context.h"
#include "Seams.h"
#include "YearManager.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quillon {

// One line of the balance sheet as of the year's end; balances are
// credit-positive.
struct BalanceLine {
    QString ptyCode;
    QString ptyName;
    QString type;     // "GROUP" for a group line
    QString acShort;  // "PLCY" current-year and "PLPY" previous-years profit and loss
    double balance = 0;
};

// Where the balances come from: the balance-sheet engine of the finance
// reports. Throws DbError (or std::exception) on failure.
using BalanceSheetSource =
    std::function<QList<BalanceLine>(WorkingContext& ctx, const QString& yearEnd, const QString& yearCode)>;

// Plain ledger balances (the run's tests use them; the program gives the
// balance sheet's lines, FinanceStatements.h): every account's
// ledger balance (credit minus debit) up to the year's end, in code order,
// without group or profit and loss lines.
QList<BalanceLine> ledgerBalances(WorkingContext& ctx, const QString& yearEnd, const QString& yearCode);

// The carry-forward panel's state.
struct CarrySetup {
    YearRow source;           // the open year's row
    QList<YearRow> targets;   // the company's years after the open year, table order
    std::optional<YearRow> fixedTarget;  // the year already carried into (CFYear), when set
};

// Throws DbError; an open year without a row gives an empty source.
CarrySetup carrySetup(WorkingContext& ctx);

// "Date From : " + start + " To " + end.
QString yearPeriodLabel(const YearRow& row);
// Data folder, "/" and the year's file name.
QString yearDatabasePath(const WorkingContext& ctx, const YearRow& row);

struct CarryResult {
    bool ok = false;
    bool declined = false;  // the user chose not to carry balances that do not agree
    QString message;  // what to show: the completion, the error or why nothing was carried
    int rowsWritten = 0;
    int partiesCopied = 0;
};

// Runs the carry-forward from the open year into target. One transaction
// covers the removal of earlier carried rows, the new rows, the copied
// parties and the source's CFYear: on failure the target year and the setup
// database are as they were. When no balance is there to carry nothing is
// done (the message says so and names the accounts with a balance that the
// balance sheet does not show); when the carried debits and credits differ
// the prompter asks, naming the difference and those accounts, before
// anything is written.
CarryResult runCarryForward(WorkingContext& ctx, const YearRow& source, const YearRow& target,
                            const BalanceSheetSource& balances, Prompter& prompter);

inline const QString kCarryAlreadyDone =
    QStringLiteral("You have already C/f  this year.\rIf you process it again it will overwrite balance.\r\rAre You Sure ?");

} // namespace quillon
