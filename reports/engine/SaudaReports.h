#pragma once
// The sauda reports of the trade book: the sauda summary of one settlement
// (format 1, "SAUDA SUMMARY REPORT"), the cumulative sauda summary over a
// date range ("CLIENT-SCRIPTWISE SAUDA SUMMARY (CUMULATIVE)") and the
// cumulative sauda register ("SAUDA REGISTER (CUMULATIVE)"), text reports
// on the engine's page frame.
//
// Also the small layout and selection helpers the trade reports share
// (position reports, brokerage and charges registers): printer-coded lines,
// numbers as the reports print them, the party filter as a bound condition,
// and the two sides of every trade as rows of their own.

#include "SqlText.h"
#include "ReportWriter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <variant>

namespace quillon {
class Database;
}

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::trades {

// --- shared helpers -----------------------------------------------------

// "No records found.": what a report over no rows shows (critical icon)
// before it ends without writing a file.
inline const QString kNoRecordsFound = QStringLiteral("No records found.");

// A cash segment: an exchange code that matches "*-EQ" (any letter case).
bool isCashSegment(const QString& exchange);

// Numbers as the reports print them. wholeNumber rounds half to even (the
// quantities and counts); fixed2/fixed4/fixed0 are the formats "0.00",
// "0.0000" and "0", which round half away from zero.
QString wholeNumber(double value);
QString fixed0(double value);
QString fixed2(double value);
QString fixed4(double value);
// A value of a query: null is 0.
double number(const QVariant& value);
QString text(const QVariant& value);

// The party filter on a column, values bound: a filter holding "-" is the
// range from its first piece to its second (both included, as typed), one
// holding "," the list of its trimmed codes, other text a Like pattern,
// blank no condition.
SqlCondition partyFilter(const QString& column, const QString& filter);
// The party filter as a subtitle shows it: ", A/C : " and the range's two
// ends joined by " - ", the list's trimmed codes joined by ", ", or the
// filter itself; empty for a blank filter.
QString partyFilterTitle(const QString& filter);

// "dd/mm/yyyy" dates of a request as ISO texts for CDate comparisons; ok
// when both are dates.
struct DateRange {
    bool ok = false;
    QString from;  // ISO
    QString to;    // ISO
};
DateRange dateRange(const QString& from, const QString& to);

// A line of a report: texts and printer codes in order.
using Piece = std::variant<QString, PrinterCode>;
using Pieces = QList<Piece>;
Pieces bold(const QString& text);
Pieces condensed(const Pieces& inner);
// Writes the pieces and a line end; LineNo + 1.
void put(ReportRun& run, const Pieces& pieces);
void put(ReportRun& run, const QString& text);

// The owner block when C_DefPrnHeader is 1 (the address centred with the
// given factor); returns the lines written (0 or 2).
int ownerLines(ReportRun& run, double addressFactor = 1.7);
// A title centred in bold.
void titleLine(ReportRun& run, const QString& title);
// A subtitle centred; longer than 80 characters, condensed and centred at
// 1.6 characters a column.
void subtitleLine(ReportRun& run, const QString& subtitle);
// Blank lines until LineNo reaches PageLines (Page_Spool).
void pad(ReportRun& run);

// The two sides of every trade that cond admits, one row each:
//   WITH side AS (SELECT <trade columns>, Buyer AS Pty, 1 AS IsBuy, BuyerPrice AS CP ...
//                 UNION ALL SELECT ..., Seller, 0, SellerPrice ...)
// cond is written against the table alias "t"; its values are bound once
// for each half (sideValues).
QString sideCte(const SqlCondition& cond);
QVariantList sideValues(const SqlCondition& cond);
// The same for the sides of one party only: the buyer half keeps the trades
// the party buys, the seller half those it sells (the indexes on Buyer and
// Seller serve them).
QString partySideCte(const SqlCondition& cond);
QVariantList partySideValues(const SqlCondition& cond, const QVariant& party);

// --- the reports ----------------------------------------------------------

// Sauda summary, format 1: one settlement of one exchange, party by party,
// into Report/SaudSumm-<user>.txt ("Sauda Summary Report"). The argument
// (the member's flag) is not read.
void SaudaSummary_New(Print& engine, const QVariantList& arguments);
// Cumulative sauda summary over a date range, of one exchange or of all,
// into Report/SaudSumm-<user>.txt ("Clientwise Sauda Summary (Cumulative)").
void SaudaSumm_Detail(Print& engine, const QVariantList& arguments);
// Cumulative sauda register of one exchange over a date range, into
// Report/Bill-<user>.txt ("Sauda Register (Cumulative)").
void Cumulative_SaudaRegister(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::trades
