#pragma once
// The party ledger and the general ledger as a text report: for a period,
// the postings of every account that passes the account filter, one account
// after another, with its opening balance, totals and closing balance.

#include <QVariantList>

namespace quillon::reports {
class Print;
class ReportRun;
}

namespace quillon::reports::finance {

// The report of the member PartyLedger (RptPtyFilt, RptDtFrom, RptDtTo,
// RptState "Disp_PtyLdgr" for customers, anything else for the other
// accounts). Report/Ledger.txt, previewed as "Ledger".
void PartyLedger_Detail(Print& engine, const QVariantList& arguments);

// The page header ("Page") or the account heading ("Client", text =
// code "|" name) of the ledger.
void PartyLedger_Header(ReportRun& run, const QString& kind, const QString& text = {});

// An account's totals (6 lines): the debit and credit totals, and the
// closing balance with " CR" under CREDIT or " DR" under DEBIT.
void writeAccountTotals(ReportRun& run, double debit, double credit, double closing);

} // namespace quillon::reports::finance
