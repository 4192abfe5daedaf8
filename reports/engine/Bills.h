#pragma once
// The settlement bills as text reports.
//
// Detailed bill, formats 1 to 4 (Report/Bill-<user>.txt): for one exchange
// and one billed settlement, party by party (each party on new pages, its
// copies one after the other), every trade at the party's net price, a total
// per product, the party's charges and the client footer: square-up P/L,
// brought-forward and carried-forward values, margins, net amount, on request
// the open (delivery) position, and the ledger balance when Config.ini
// [Setup] PrnFinBal is 1. Format 2 adds the market rate and brokerage per
// unit, format 3 also the order and trade numbers and time, format 4 sums a
// day's trades of one product, side, type and flag into one line
// ("Summarized Bill"). Arguments: exchange, settlement, party filter, the
// open-position answer (bool).
//
// Bill summary (Report/BillSumm.txt, "BILLWISE SUMMARY"): one line per party
// and bill with the net amount, the ledger balance as of the bill date, the
// margin of the settlement's last day and the balance net of it, and a
// totals block. Arguments: exchange, settlement, flag (unused); the bill date
// is RptToDate, the party filter RptPtyFilt.
//
// A settlement not billed says "Bill Process Incomplete." and writes nothing;
// a detailed bill over no trade says "No records found." and writes no file.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::trades {

void DetailBill_DetailF1(Print& engine, const QVariantList& arguments);
void DetailBill_DetailF2(Print& engine, const QVariantList& arguments);
void DetailBill_DetailF3(Print& engine, const QVariantList& arguments);
void DetailBill_DetailF4(Print& engine, const QVariantList& arguments);

void BillSumm_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::trades
