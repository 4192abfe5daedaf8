#pragma once
// Bill deletion, the "Delete Bill" step of the Valan utility: removes what
// bill generation wrote for the exchange and settlement (the trades' bill
// fields, the 'Bill' and 'VJV' ledger rows), with the settlement's whole
// charges and commission registers, and marks the settlement not billed.
// One transaction: on any error nothing is deleted and the user is told why.

#include "SettlementRun.h"

#include <QString>

namespace quillon::settlement {

inline const QString kBillPostingNotFound = QStringLiteral("Bill Posting Not Found.");
inline const QString kDeleteBill = QStringLiteral("Delete Bill ?");
inline const QString kBillPostingDeleted = QStringLiteral("Bill Posting Deleted Sucessfully.");

// Reads the exchange and settlement of the run; asks before deleting.
StepOutcome DeleteSettlementBills(RunContext& run);

} // namespace quillon::settlement
