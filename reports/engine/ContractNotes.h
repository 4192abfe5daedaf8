#pragma once
// The contract notes ("DAILY SAUDA REGISTER"): for one exchange, settlement
// and trade date, party by party, the day's normal and exercise trades at
// market price, brokerage per unit and net price, the day's charges and a
// client footer (square-up P/L, open position, margins, net amount).
//
// Format 1 prints an 80-column detail line; format 2 a condensed 137-column
// line with the order number, trade number and trade time. Both write
// Report/Cntrct-<user>.txt, announce their end and print or preview it as
// "Daily Sauda Register". Request fields: RptExCode, RptSettCode,
// RptFromDate (the trade date), RptPtyFilt.
//
// A date with no trade says "No records found." and writes no file.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::trades {

void Contract_DetailF1(Print& engine, const QVariantList& arguments);
void Contract_DetailF2(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::trades
