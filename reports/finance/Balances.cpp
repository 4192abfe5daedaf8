/*
 * Ledger balances and the small filter and column helpers that finance listings build on. A Ledger
 * row names a party and a book, and an amount that is a debit for one is a credit for the other;
 * both accountView and PartyLedger_OpngBal apply that swap and count a row only once when the two
 * codes are equal. The filter helpers return a condition with its bound values, which allOf joins
 * into one, and an empty condition means no restriction.
 */
#include "finance/Balances.h"

#include "Database.h"
#include "ReportWriter.h"
#include "VB.h"

#include <QSqlQuery>

namespace quillon::reports::finance {

// A row with party A, book B and debit 100 comes out twice: A with debit 100 and B with credit
// 100, both under the same LedgerId. COALESCE in the last test keeps the book side of rows without
// a party, since a comparison with null would drop them. The text ends in a blank so that a SELECT
// can follow directly.
const QString kAccountViewWith = QStringLiteral(
    "WITH accountView AS ("
    "SELECT rowid AS LedgerId, Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, "
    "\"Desc\", PtyCode AS AcCode, COALESCE(DAmt, 0) AS Debit, COALESCE(CAmt, 0) AS Credit FROM Ledger "
    "UNION ALL "
    "SELECT rowid, Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, "
    "\"Desc\", BookCode, COALESCE(CAmt, 0), COALESCE(DAmt, 0) FROM Ledger "
    "WHERE BookCode <> COALESCE(PtyCode, '')) ");

// Credits minus debits, so a positive result is a credit balance: 500 credited and 200 debited to
// the party give 300. Rows of the opening book count whatever their date. Without a valid fromDate
// a null is bound, the date test matches nothing and only the opening book is left. found tells a
// zero balance from an account with no rows or no Party entry.
double PartyLedger_OpngBal(Database& db, const QString& openingBook, const QString& account,
                           const QString& fromDate, bool* found) {
    const QString code = account.trimmed().toUpper();
    const QString from = vb::toIsoDate(fromDate.trimmed());
    // A row is the account's own (party side) or its book's; one whose book
    // is the account too counts once, on the party side.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT count(*), total(CASE WHEN PtyCode = ? THEN COALESCE(CAmt, 0) - COALESCE(DAmt, 0) "
                       "ELSE COALESCE(DAmt, 0) - COALESCE(CAmt, 0) END) FROM Ledger "
                       "WHERE (PtyCode = ? OR BookCode = ?) AND (CDate(Dt) < ? OR BookCode = ?) "
                       "AND EXISTS (SELECT 1 FROM Party WHERE PtyCode = ?)"),
        {code, code, code, from.isEmpty() ? QVariant() : QVariant(from), openingBook, code});
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    if (found) *found = any;
    return any ? q.value(1).toDouble() : 0.0;
}

// n counts each word with its trailing blank, hence the limit of width + 1. At width 10, "ABCDE
// FGHI" reaches 11 and stays on one line, while a following "KL" makes 14 and starts the next. A
// word longer than width is not split.
QString WordWrap(const QString& text, int width) {
    QString out;
    qint64 n = 0;
    for (const QString& word : text.split(u' ')) {
        n += word.size() + 1;
        if (n > width + 1) {
            out += QStringLiteral("\r\n") + word + u' ';
            n = word.size() + 1;
        } else {
            out += word + u' ';
        }
    }
    return out;
}

// Each line keeps the trailing blank WordWrap adds, and an empty text still gives one line.
QStringList wrappedLines(const QString& text, int width) {
    return WordWrap(text, width).split(QStringLiteral("\r\n"));
}

// An empty opening book must not match, or rows with a blank book code would be left out.
bool leftOutOfListing(const QString& accountShort, const QString& bookCode, const QString& openingBook) {
    if (accountShort.toUpper() == QLatin1String("OPNG")) return true;
    return !openingBook.isEmpty() && bookCode.toUpper() == openingBook.toUpper();
}

// Bills and VJV entries show the book code even when a short name exists; other types fall back to
// it when the short name is null or blank.
QString bookColumn(const QString& type, const QString& bookCode, const QVariant& bookShort) {
    const QString kind = type.trimmed().toUpper();
    const QString shortCode = text(bookShort).trimmed();
    if (kind == QLatin1String("BILL") || kind == QLatin1String("VJV") || bookShort.isNull() || shortCode.isEmpty())
        return bookCode.trimmed().toUpper();
    return shortCode.toUpper();
}

// The dash is looked for first, so a filter with both a dash and a comma is a range, and only the
// first dash divides it: "A-B-C" runs from "A" to "B-C". The column goes into the SQL text and
// must be a plain identifier; the codes are bound.
SqlCondition accountFilter(const QString& column, const QString& filter, SingleCode single) {
    Q_ASSERT(isSafeIdentifier(column));
    const qsizetype dash = filter.indexOf(u'-');
    if (dash >= 0)
        return {QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(column), {filter.left(dash), filter.mid(dash + 1)}};
    if (filter.contains(u',')) {
        SqlCondition c;
        QStringList marks;
        for (const QString& code : filter.split(u',')) {
            marks << QStringLiteral("?");
            c.values << code.trimmed();
        }
        c.sql = QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
        return c;
    }
    if (filter.trimmed().isEmpty()) return {};
    if (single == SingleCode::Like) return likeCondition(column, filter);
    return {QStringLiteral("%1 = ?").arg(column), {filter}};
}

// Both ends are included. If either date is missing or invalid there is no condition at all, not a
// range open at one end.
SqlCondition periodCondition(const QString& column, const QString& fromDate, const QString& toDate) {
    Q_ASSERT(isSafeIdentifier(column));
    const QString from = vb::toIsoDate(fromDate.trimmed());
    const QString to = vb::toIsoDate(toDate.trimmed());
    if (from.isEmpty() || to.isEmpty()) return {};
    return {QStringLiteral("CDate(%1) BETWEEN ? AND ?").arg(column), {from, to}};
}

// The brackets keep an OR inside one condition from mixing with the ANDs between them. Values are
// appended in the order of their conditions, as binding by position needs.
SqlCondition allOf(const QList<SqlCondition>& conditions) {
    SqlCondition all;
    for (const SqlCondition& c : conditions) {
        if (c.isEmpty()) continue;
        all.sql += (all.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + u'(' + c.sql + u')';
        all.values += c.values;
    }
    return all;
}

QString amountText(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

// The unrounded value is tested, so 0.001 prints as 0.00 even with blankWhenZero.
QString amountField(double value, int width, bool blankWhenZero) {
    if (blankWhenZero && value == 0) return blanks(width);
    return numberRight(amountText(value), width);
}

QString textField(const QVariant& value, int width) {
    return fieldLeft(text(value).trimmed().toUpper(), width);
}

// An unreadable date gives an empty text, not a blank field of full width, so a fixed column needs
// padding by the caller.
QString dateField(const QString& stored, bool withYear) {
    const std::optional<QDate> date = vb::parseDate(stored.trimmed());
    if (!date) return {};
    return date->toString(withYear ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM"));
}

// Goes through the printed text so that the number equals what amountText shows: 10.126 becomes
// 10.13.
double paise(double value) {
    return vb::Val(amountText(value));
}

} // namespace quillon::reports::finance
