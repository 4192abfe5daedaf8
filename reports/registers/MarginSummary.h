#pragma once
// The clientwise margin summary ("CLIENTWISE MARGIN SUMMARY", MarginSummary):
// the margin register MrgnReg summed per account, exchange, settlement and
// trade date, with the net taken at the exchange's cash and share margin
// percentages, and totals per account.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::registers {

// MrgnSumm_Detail: the summary of RptExCode, RptSettCode, the period
// RptFromDate - RptToDate (when both are dates) and the party filter
// RptPtyFilt, accounts group by group and by name, into
// Report/MrgnSumm-<user>.txt, written once, printed or previewed
// ("Clientwise Margin Summary") without an end message. CashR and ShareR
// come from the exchange's section of Config.ini (missing: blank in the
// captions, 0 in the amounts). No rows: "No records found." (critical) and
// no file. Errors are shown in a critical message box.
void MrgnSumm_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::registers
