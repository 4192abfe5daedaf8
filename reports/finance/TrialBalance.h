#pragma once
// The ledger trial balance as a text report: every account with a balance
// as on a date, in a debit or a credit column, and the totals of both.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::finance {

// The question that chooses the balances counted.
inline const QString kTrialBalanceTypePrompt = QStringLiteral(
    "Report Type :\n1 - With Opening Balance\n2 - Without Opening Balance\n3 - Only Opening Balance");

// The report of the member TrailBalance (RptPtyFilt, RptToDate, RptState
// "Disp_PtyLdgrSumm" for the customers, anything else for the general
// accounts). Report/Ledger.txt.
void TrialBal_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::finance
