#pragma once
// The main program's "Old" profit and loss account and balance sheet: the
// statement classes of the finance reports (quillon_statements) behind the
// FinanceStatement seam of the print items, on the open year file, the
// working context's year, company, data folder and page sizes.

#include "PrintItems.h"
#include "YearEndCarry.h"
#include "Startup.h"

namespace quillon {

struct WorkingContext;

// The factory the main window runs its "Profit/ Loss Statement" and
// "Balance Sheet" items with. It reads the context when a statement is made.
FinanceStatementFactory financeStatementFactory(WorkingContext& ctx, const Services& services);

// The year-end carry forward's balances: the balance sheet's lines (groups,
// accounts and the two profit and loss lines) as of the year's end.
BalanceSheetSource balanceSheetSource(const Services& services);

} // namespace quillon
