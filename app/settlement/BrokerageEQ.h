#pragma once
// The cash-segment brokerage run (BSE-EQ, NSE-EQ, MCX-EQ, NSEL-EQ): day by
// day over the settlement, the delivery quantities (split where a trade is
// delivered only in part; every trade of a trade-to-trade product is
// delivery), the daily first and second side, the delivery brokerage, then
// the day's charges, commission and margin registers. One transaction for
// the whole run.

#include "SettlementRun.h"

namespace quillon::settlement {

StepOutcome CalcBrokerage_EQ(RunContext& ctx, const DailyRegisters& registers);

} // namespace quillon::settlement
