#pragma once
// The commission register on screen (frmCmsnReg) without its widgets: the
// CmsnReg rows of the filter boxes per commission account, with a "TOTAL"
// after each account. It only shows; nothing is changed.

#include "MarginRegister.h"

namespace quillon::settlement {

std::vector<RegisterColumn> commissionColumns();

enum CommissionColumn { CrCode = 0, CrName, CrExchange, CrSettlement, CrDate, CrRef, CrBrokerage, CrCommission,
                        CrPosting };

// The rows of the filter (the series is not used), by account, exchange,
// settlement, date and client. A brokerage or commission that is not a
// number shows 0.00 and adds nothing. Throws DbError.
std::vector<RegisterLine> loadCommissionRegister(Database& db, const RegisterFilter& filter);

} // namespace quillon::settlement
