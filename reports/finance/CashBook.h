#pragma once
// The cash book (a book of type "CASH") or bank book (any other book) as a
// text report: the postings of one book over a period, day by day with the
// day's receipts, payments and running balance, or, in the older layout, as
// one list with the period's totals.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::finance {

inline const QString kMasterNotFound = QStringLiteral("Master Not Found !");

// The day-by-day layout (the member CashBook with any mode but 1):
// RptPtyFilt the book's code, RptDtFrom, RptDtTo. Report/Ledger.txt.
void CashBook_Detail2(Print& engine, const QVariantList& arguments);
// The older layout (mode 1).
void CashBook_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::finance
