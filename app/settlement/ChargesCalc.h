#pragma once
// The charges register (ChrgReg) of one trade date: each party that traded
// that day, under each charge row of its charge code (ChrgMast) valid on the
// date, on the row's base (ChargeOn).

#include "SettlementRun.h"

#include <QDate>

namespace quillon::settlement {

// Replaces the ChrgReg rows of the run's exchange and settlement dated day
// ("RND" round-off rows of that day included). Writes inside the caller's
// transaction (as a savepoint); throws DbError or std::runtime_error, naming
// the party, the charge row and the date, to stop the run.
// A charge row with Amount Per 0 (or none) is left out and reported once
// per run; the day goes on.
void CalcCharges(RunContext& ctx, const QDate& day);

} // namespace quillon::settlement
