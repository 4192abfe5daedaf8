#pragma once
// The margin register (MrgnReg) of one trade date: the margin each party's
// open derivative positions need, series by series, by the exchange's margin
// method (Config.ini MrgnMethod: "NetOS", "M2MValue" or "Exch").

#include "SettlementRun.h"

#include <QDate>

namespace quillon::settlement {

// Rebuilds the day's debits (DrAmt) and, before the settlement's last day,
// the next calendar day's credits (CrAmt). Writes inside the caller's
// transaction (as a savepoint); throws DbError or std::runtime_error (a
// missing closing price under "M2MValue") to stop the run.
void CalcMargin(RunContext& ctx, const QDate& day);

} // namespace quillon::settlement
