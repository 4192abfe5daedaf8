#pragma once
// Small procedures every screen calls, without widgets: the year period
// text, the exchange list, the sort keys and search rules of list views,
// a party's ledger balance, the brokerage types and the party codes of a
// family. The widget forms of these live in forms/SharedForms.h.

#include "Context.h"
#include "Database.h"
#include "Seams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// vYearStart "  To  " vYearEnd, each written "dd-mm-yyyy":
// "01-04-2008  To  31-03-2009". A date that cannot be read stays as it is.
QString GetYearPeriodText(const WorkingContext& ctx);

// The codes of the enabled exchanges in the fixed order: an exchange whose
// row holds its own number and "T".
QStringList exchangeList(const ExchangeFlags& flags);

// Sorting list views. A column header's tag "Date" or "Number" sorts the
// column by value; any other tag sorts it as text, ignoring case.
enum class SortKind { Text, Date, Number };
SortKind sortKindOfTag(const QString& tag);

// The text a cell sorts by. Date: "yyyymmdd" (empty when the text is no
// date). Number: a key whose text order is the order of the values, negative
// numbers included (empty when the text is not numeric). Text: the text.
// Empty keys sort before all others.
QString sortKey(SortKind kind, const QString& text);
// Compares two cells of a column of this kind: < 0, 0 or > 0.
int compareCells(SortKind kind, const QString& a, const QString& b);

// The order a click on a column header gives: ascending when the list is
// sorted descending, otherwise (unsorted or ascending) descending.
Qt::SortOrder nextSortOrder(std::optional<Qt::SortOrder> current);

// A list view's rows as texts: cell 0 is the row's text, the others its
// sub-items. A row shorter than the column sorts as empty there.
using TextTable = QList<QStringList>;

// Sorts the rows on a column, stable (equal keys keep their order).
void sortTable(TextTable& rows, int column, SortKind kind, Qt::SortOrder order);

// The first row (counted from 1) with a cell equal to the search text (exact)
// or containing it; comparing upper-cased texts when ignoreCase. 0 when no
// row matches or there are no rows.
int findInTable(const TextTable& rows, const QString& text, bool exact, bool ignoreCase);
// The same rule for one cell.
bool cellMatches(const QString& cell, const QString& text, bool exact, bool ignoreCase);

// A ledger account's balance as of a date (a "dd/mm/yyyy" text): the net
// formatted "0.00" and " DR" (net debit) or " CR" (net credit or zero).
// mode "PARTY": a client's ledger; any other mode: a book or ledger account,
// counted from the account's side (its book rows' debits against its credits).
// Rows of the opening book count whatever their date. Empty text when no
// ledger row matches, the date cannot be read or the database fails.
QString GetPartyBalanceText(Database& db, const QString& mode, const QString& account, const QString& asOfDate);

// The opening book: the first party with AcShort "OPNG" that is no customer;
// empty when there is none.
QString openingBookCode(Database& db);

// The brokerage types as the brokerage slab screens list them.
QStringList brokerageTypeEntries();
// The entry of type 1 to 5; empty for any other number.
QString brokerageTypeEntry(int type);

// The codes of the parties of a family (SubGroup), in code order, joined by
// ", ". Empty when no party carries the code, and for an empty code. A
// database error is shown (critical icon) and what was gathered is returned.
QString GetSubGroupPartyCodes(Database& db, Prompter& prompter, const QString& subGroup);

// The launcher panel's two labels, set by RefreshMainLabels.
class MainLabels {
public:
    virtual ~MainLabels() = default;
    virtual void setOwnName(const QString& text) = 0;
    virtual void setOwnInfo(const QString& text) = 0;
};

// The company's name and the year period (upper case) on the launcher panel.
void RefreshMainLabels(const WorkingContext& ctx, MainLabels& labels);

} // namespace quillon
