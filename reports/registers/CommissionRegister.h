#pragma once
// The clientwise commission register ("CLIENTWISE COMMISION REGISTER",
// CmsnRegister): the rows of CmsnReg account by account, with the brokerage
// each commission was worked out on and the account's totals.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::registers {

// CmsnReg_Detail: the CmsnReg rows of RptExCode, RptSettCode, the period
// RptFromDate - RptToDate (when both are dates) and the party filter
// RptPtyFilt on the commission account, by account, exchange, settlement,
// date and client, into Report/CmsnReg-<user>.txt, written once, printed or
// previewed ("Commission Register") without an end message. No rows:
// "No records found." (critical) and no file. Errors are shown in a
// critical message box.
void CmsnReg_Detail(Print& engine, const QVariantList& arguments);

// Kind "Page": the page header or footer; kind "Client": the account heading
// (code, name) or the account totals (brokerage total "|" commission total).
void CmsnReg_Header(ReportRun& run, const QString& kind, const QString& code = {}, const QString& name = {});
void CmsnReg_Footer(ReportRun& run, const QString& kind, const QString& value = {});

} // namespace quillon::reports::registers
