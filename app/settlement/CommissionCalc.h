#pragma once
// The commission register (CmsnReg) of one trade date: what each commission
// account of a client's commission code (CmsnMast) earns on the client's
// brokerage of the day.

#include "SettlementRun.h"

#include <QDate>
#include <QString>

namespace quillon::settlement {

// Replaces the CmsnReg rows of the run's exchange and settlement dated day.
// Writes inside the caller's transaction (as a savepoint); throws DbError or
// std::runtime_error naming the party, the code and the date to stop the run.
// A client whose commission code has no rows on the exchange is reported
// (once per run and code) and left out.
void CalcCommission(RunContext& ctx, const QDate& day);

// The brokerage that party's trades of the day would bear under the
// brokerage slab code slabCode, re-priced on a copy in memory (Trade is not
// touched): non-negative, two decimals; 0 when no slab group of the code is
// valid on the day.
double SlabBrokerage_Party(RunContext& ctx, const QDate& day, const QString& party, const QString& slabCode);

} // namespace quillon::settlement
