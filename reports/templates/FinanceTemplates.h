#pragma once
// The template statement of accounts, trial balance, interest report,
// profit and loss account and balance sheet.
//
// Each routine asks its questions (Cancel at any of them ends the report),
// gathers its rows with bound values and hands them to the template viewer
// through ShowTemplateReport; an error ends it with the error's description
// in a critical message box and nothing is shown (runTemplateRoutine). The
// templates' own work (sorting, running balances, debit and credit columns,
// the interest of every line, the statements' levels) is done by their
// definitions' prepare, on the rows handed.

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

// The questions of the statements.
inline const QString kStatementFormatPrompt =
    QStringLiteral("Enter Report Format\r\n'C' - Concise, 'D' - Detailed");
inline const QString kStatementSchedulesPrompt = QStringLiteral("Print Schedules ? (Y/N)");
inline const QString kComparativePnlPrompt = QStringLiteral("Comparative PNL ? (Y/N)");
inline const QString kComparativeBsPrompt = QStringLiteral("Comparative B/S ? (Y/N)");

// "zptyldgr.rpt": the opening rows (TID 1) and postings (TID 2) of every
// account of the party filter RptPtyFilt for RptDtFrom - RptDtTo; customers
// for RptState "Disp_PtyLdgr", every other account otherwise. A posting is
// seen from its account and from its book, as the text ledger sees it.
void PartyLedger_NEW(Print& engine, const QVariantList& arguments);
// "ztrailbal.rpt": asks the report type (1 with, 2 without, 3 only opening
// balances); one row per account with its net amount as on RptToDate;
// customers for RptState "Disp_PtyLdgrSumm", else every account that is
// neither customer nor book and one "PARTY CONTROL A/C." row.
void TrailBal_NEW(Print& engine, const QVariantList& arguments);
// "zintcalc.rpt": asks the yearly rate (a number not above 100) and the
// option D, C or B; opening rows, postings and closing marks of the
// accounts of RptPtyFilt for RptDtFrom - RptDtTo. The template works out the
// interest as the text interest report does.
void Interest_Calc_Report_NEW(Print& engine, const QVariantList& arguments);
// "zpnl.rpt" and "zbs.rpt": ask format, schedules and comparative, build the
// statement's tree as on RptDtTo for the year RptPNLYr and hand its rows.
void PNL_NEW(Print& engine, const QVariantList& arguments);
void BalanceSheet_NEW(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> financeTemplateDefs();

} // namespace quillon::reports::templates
