#pragma once
// What the finance text reports share: the account view of a posting, the
// opening balance of an account, the postings a listing leaves out, the book
// column, the account filter and the period as bound conditions, amount and
// text fields, and the wrapping of long narrations.
//
// A posting (one Ledger row) lies between its book (BookCode) and its account
// (PtyCode). Seen from the account it is debited with DAmt and credited with
// CAmt; seen from the book the other way round. A balance is credits less
// debits: above 0 a credit balance ("CR"), otherwise a debit one ("DR").

#include "SqlText.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace quillon {
class Database;
}

namespace quillon::reports::finance {

inline const QString kNoRecords = QStringLiteral("No records found.");

// Rows of Ledger seen from each of their two accounts: the columns of Ledger
// (rowid as LedgerId) and AcCode, the account the row is seen from, with
// Debit and Credit as that account sees them. A row whose book and account
// are the same account is seen once, from its account side. Use it as
// "WITH accountView AS (...)" (the text below is that WITH clause).
extern const QString kAccountViewWith;

// Opening balance of account before fromDate ("dd/mm/yyyy"): the balance of
// its postings dated before that day and of every posting in the opening
// book whatever its date. An account that is not in Party, or has no such
// posting, opens at 0 (found false). A from-date that is not a date leaves
// only the opening-book postings.
double PartyLedger_OpngBal(Database& db, const QString& openingBook, const QString& account,
                           const QString& fromDate, bool* found = nullptr);

// The text broken into lines of at most width characters of words, each
// line ending in one blank, joined by CR LF; a word longer than the width
// stands alone (a first such word leaves the first line empty).
QString WordWrap(const QString& text, int width);
// WordWrap split into its lines.
QStringList wrappedLines(const QString& text, int width);

// A listing leaves out a row seen from the opening book itself (the
// account's short code "OPNG") and every row posted in the opening book (it
// belongs to the opening balance).
bool leftOutOfListing(const QString& accountShort, const QString& bookCode, const QString& openingBook);

// The book column: the book's short code, for a posting whose type is
// neither "BILL" nor "VJV" and whose book is a non-customer account with a
// short code; otherwise the book code. Trimmed and upper-cased. bookShort is
// the short code found for the book (null when none was found).
QString bookColumn(const QString& type, const QString& bookCode, const QVariant& bookShort);

// How an account filter of one code matches.
enum class SingleCode { Like, Equal };

// The account filter as one bound condition on column (a fixed column name):
// "low-high" the codes from the part before the first "-" to everything after
// it, both as typed and included; "a, b" the trimmed codes of the list; blank
// every account; one code by Like pattern or equality.
SqlCondition accountFilter(const QString& column, const QString& filter, SingleCode single);

// The period on a date column: CDate(column) between the two dates, when
// both are dates; else no condition.
SqlCondition periodCondition(const QString& column, const QString& fromDate, const QString& toDate);

// Conditions joined with AND.
SqlCondition allOf(const QList<SqlCondition>& conditions);

// "0.00" (two decimals, halves away from zero, a "-" for negative values).
QString amountText(double value);
// An amount right-aligned in width (a longer text keeps its first
// characters); blank when zero and blankWhenZero.
QString amountField(double value, int width, bool blankWhenZero = false);
// A text trimmed, upper-cased and left-aligned in width (cut to it).
QString textField(const QVariant& value, int width);
// A stored "dd/mm/yyyy" date as "DD/MM/YYYY" or "DD/MM" (blank for no date).
QString dateField(const QString& stored, bool withYear = true);
// An amount rounded to whole paise (two decimals, half away from zero), as
// the reports add their totals and balances.
double paise(double value);

// The text of a value (empty for null).
inline QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace quillon::reports::finance
