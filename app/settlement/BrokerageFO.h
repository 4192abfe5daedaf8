#pragma once
// The derivative and commodity brokerage run (NSE-FO, BSE-FO, MCX-FO, MCX,
// NCDEX, NSE-CD, BSE-CD): day by day over the settlement, the daily first
// and second side, the square-up of the position held before the day (split
// where a trade squares up only part of it), the repeat brokerage of carried
// positions, the open quantities each trade leaves, then the day's charges,
// commission and margin registers. One transaction for the whole run.

#include "SettlementRun.h"

namespace quillon::settlement {

StepOutcome CalcBrokerage_FO(RunContext& ctx, const DailyRegisters& registers);

class TradeBook;
struct PartyGroup;
struct DaySummary;

// The run's work on one day summary of a group row: the daily sides, the
// square-up, the repeat brokerage and the open marks, in that order.
void priceDerivativeSummary(TradeBook& book, const PartyGroup& row, const DaySummary& s, int firstDay);
// The settlement's first day as the run takes it (Date from when unknown), as a Julian day.
int derivativeFirstDay(const RunContext& ctx);

} // namespace quillon::settlement
