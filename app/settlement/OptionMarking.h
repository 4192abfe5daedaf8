#pragma once
// Open quantities of a settlement's option rows (BBillOpn = SBillOpn): what
// each party's option trades leave open once its opposite trades have closed
// the oldest first. The carry forward runs it after writing its rows; bill
// generation may run it through its hook.

#include "SettlementRun.h"

namespace quillon::settlement {

// Marks the option rows (TrdType beginning "OPT") of the run's exchange and
// settlement. All of it is one transaction (a savepoint inside a run's own
// transaction). True when the marks were written; false after a failure,
// which has been shown (critical, with what was being marked) and rolled
// back, leaving every row as it was.
bool MarkOptionOpenPosition(RunContext& ctx);

} // namespace quillon::settlement
