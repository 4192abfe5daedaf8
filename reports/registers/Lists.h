#pragma once
// The two master lists: the client list ("PARTY MASTER", ClientRegister) and
// the product list ("PRODUCT MASTER", ScripReport), plain text reports in the
// engine's page frame.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::registers {

// Client list: the Party rows of Type 'CUSTOMER' (code, name, city, phone)
// that the party filter RptPtyFilt selects, by group and name, into
// Report/ClientReg-<user>.txt, then printed or previewed ("Party Master").
// Product list: the ScriptEquity rows (exchange, name, market lot) of
// RptExCode, or of every exchange when it is blank, by exchange and name,
// into Report/ScripReg-<user>.txt ("Product Master").
// Both show "No records found." (critical) and write no file when nothing is
// selected, show any error's description in a critical message box, write
// the list once whatever the copies, and announce nothing at their end.
// They take no arguments.
void Client_Report(Print& engine, const QVariantList& arguments);
void Scrip_Report(Print& engine, const QVariantList& arguments);

// Page header and footer: the kind "Page" writes them, any other kind nothing.
void ClientReg_Header(ReportRun& run, const QString& kind);
void ClientReg_Footer(ReportRun& run, const QString& kind);
void ScripRpt_Header(ReportRun& run, const QString& kind);
void ScripRpt_Footer(ReportRun& run, const QString& kind);

// The client list's title: "PARTY MASTER", and for a party filter that is
// not blank " FOR A/C : " and the filter (a range as its first two pieces
// joined by " - ", a list as its trimmed codes joined by ", ", else as typed).
QString clientListTitle(const QString& partyFilter);
// The product list's title: "PRODUCT MASTER FOR EX. : " and the exchange, or
// "ALL" when it is blank.
QString productListTitle(const QString& exchange);

} // namespace quillon::reports::registers
