#pragma once
// The main program's "Old" profit and loss account and balance sheet: the
// statement classes of the finance reports (quillon_statements) behind the
// FinanceStatement seam of the print items, on the open year file, the
// working context's year, company, data folder and page sizes.

#include "PrintItems.h"
#include "Startup.h"

namespace quillon {

struct WorkingContext;

// The factory the main window runs its "Profit/ Loss Statement" and
// "Balance Sheet" items with. It reads the context when a statement is made.
FinanceStatementFactory financeStatementFactory(WorkingContext& ctx, const Services& services);

} // namespace quillon
