#pragma once
// The clientwise brokerage register ("CLIENTWISE BROKERAGE REGISTER",
// BrokerateRegister): per account the brokerage inside the client prices of
// the trades of an exchange, settlement and period, receivable or payable,
// with totals and the net brokerage. Also the pieces the commission register
// and the margin summary share with it: their caption and the party
// criterion of the register filters.

#include "SqlText.h"

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
class ReportRun;
struct ReportRequest;
} // namespace quillon::reports

namespace quillon::reports::registers {

// Brokreg_Register: the register of RptExCode, RptSettCode, the period
// RptFromDate - RptToDate (when both are dates) and the party filter
// RptPtyFilt, into Report/BrokReg-<user>.txt, once per copy; "Report
// Generated Sucessfully." and then printed or previewed ("Clientwise
// Brokerage Summary (Cumulative)"). No rows still give the header and the
// totals block. Errors are shown in a critical message box.
void Brokreg_Register(Print& engine, const QVariantList& arguments);

// Page header and footer: the kind "Page" writes them, any other kind nothing.
void BrokReg_Header(ReportRun& run, const QString& kind);
void BrokReg_Footer(ReportRun& run, const QString& kind);

// The caption of the registers:
//   "EX. : " + exchange (or "ALL") + ", SETTL : " + settlement (or "ALL")
//   + both dates valid: ", PERIOD : " + trimmed from + " - " + trimmed to
//   + party filter not blank: ", A/C : " + a range's first two pieces split
//     at "-" joined by " - ", a list's trimmed codes joined by ", ", else the
//     filter as typed.
QString registerCaption(const ReportRequest& request);

// The party filter of the registers on column: a filter with "-" is the
// range of its first two pieces ("A-B-C" is A to B), one with "," the list
// of trimmed codes, a blank one nothing, any other a Like pattern. Values
// are bound.
SqlCondition registerPartyCondition(const QString& column, const QString& filter);

// The net brokerage text: "NET BROKERAGE Receivable : " + net above 0,
// else "NET BROKERAGE Payable : " + net (a net payable with its minus).
QString netBrokerageText(double net);

} // namespace quillon::reports::registers
