/*
 * Gathers helpers that screens share: period and label texts, the list of enabled exchanges,
 * sorting and searching of text tables, and party lookups in the ledger database. Sorting runs in
 * steps: a column tag gives a SortKind, sortKey turns a cell into a string whose order is the
 * wanted order, and compareKeys compares two such strings. The helpers keep no state between
 * calls.
 */
#include "SharedProcs.h"

#include "VB.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace quillon {

namespace {

// Blank input gives an empty text, and a text that does not parse as a date is returned unchanged.
QString periodDate(const QString& stored) {
    if (stored.trimmed().isEmpty()) return {};
    const auto date = vb::parseDate(stored);
    return date ? vb::FormatDate(*date, QStringLiteral("dd-mm-yyyy")) : stored;
}

// A double's bits turned so that their unsigned order is the order of the
// values: negative numbers have every bit flipped, others only the sign.
QString numberKey(double value) {
    if (value == 0.0) value = 0.0;  // -0 sorts as 0
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr quint64 sign = quint64(1) << 63;
    // As hex, 1.0 turns from 3ff0000000000000 into bff0000000000000, -1.0 into 400fffffffffffff
    // and -2.0 into 3fffffffffffffff, so -2 sorts before -1 and -1 before 1. The fixed width of 16
    // digits lets a plain string comparison give the same order.
    bits = (bits & sign) ? ~bits : (bits | sign);
    return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0'));
}

// The position is the mapping: type n is entry n - 1, so the order must not change.
const QStringList kBrokerageTypes = {
    QStringLiteral("1 - Daily 1st Side"), QStringLiteral("2 - Daily 2nd Side"), QStringLiteral("3 - Settl. Sqr. Up"),
    QStringLiteral("4 - Delivery"), QStringLiteral("5 - Repeat Brokerage")};

} // namespace

QString GetYearPeriodText(const WorkingContext& ctx) {
    return periodDate(ctx.vYearStart) + QStringLiteral("  To  ") + periodDate(ctx.vYearEnd);
}

QStringList exchangeList(const ExchangeFlags& flags) {
    QStringList codes;
    for (int i = 0; i < 11; ++i) {
        const ExchangeFlag& f = flags[static_cast<std::size_t>(i)];
        // An entry counts only if its number is its own position written as text, so one whose
        // number was left blank is skipped even with the flag T.
        if (f.number == QString::number(i + 1) && f.flag == QLatin1String("T")) codes << kExchangeCodes.at(i);
    }
    return codes;
}

SortKind sortKindOfTag(const QString& tag) {
    if (tag == QLatin1String("Date")) return SortKind::Date;
    if (tag == QLatin1String("Number")) return SortKind::Number;
    return SortKind::Text;
}

// Cells that do not parse get an empty key, which puts them before real dates or numbers in
// ascending order and after them in descending order. 5 April 2026 becomes 20260405.
QString sortKey(SortKind kind, const QString& text) {
    switch (kind) {
    case SortKind::Date: {
        const auto date = vb::parseDate(text);
        return date ? vb::FormatDate(*date, QStringLiteral("yyyymmdd")) : QString();
    }
    case SortKind::Number: {
        const auto value = vb::numericValue(text);
        return value ? numberKey(*value) : QString();
    }
    case SortKind::Text:
        break;
    }
    return text;
}

namespace {

int compareKeys(SortKind kind, const QString& a, const QString& b) {
    return kind == SortKind::Text ? QString::compare(a, b, Qt::CaseInsensitive) : QString::compare(a, b);
}

} // namespace

int compareCells(SortKind kind, const QString& a, const QString& b) {
    return compareKeys(kind, sortKey(kind, a), sortKey(kind, b));
}

Qt::SortOrder nextSortOrder(std::optional<Qt::SortOrder> current) {
    // An empty optional differs from DescendingOrder, so a column not sorted yet starts
    // descending.
    return current == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
}

// Keys are computed once per row, since parsing inside the comparison would repeat for each pair.
// Indexes are sorted instead of rows: the keys b, a, c give the index 1, 0, 2. A row too short for
// the column counts as an empty cell.
void sortTable(TextTable& rows, int column, SortKind kind, Qt::SortOrder order) {
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const QStringList& row : rows) keys.push_back(sortKey(kind, column < row.size() ? row.at(column) : QString()));
    std::vector<qsizetype> index(keys.size());
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](qsizetype x, qsizetype y) {
        const int c = compareKeys(kind, keys[static_cast<std::size_t>(x)], keys[static_cast<std::size_t>(y)]);
        // Descending order uses its own strict comparison rather than a reversed result, so rows
        // with equal keys keep their previous order both ways.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    TextTable sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : index) sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

bool cellMatches(const QString& cell, const QString& text, bool exact, bool ignoreCase) {
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With exact off, an empty search text is contained in any cell and so matches the first one
    // looked at.
    return exact ? QString::compare(cell, text, cs) == 0 : cell.contains(text, cs);
}

// Returns the row number counted from 1, leaving 0 to mean not found.
int findInTable(const TextTable& rows, const QString& text, bool exact, bool ignoreCase) {
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const QString& cell : rows.at(r))
            if (cellMatches(cell, text, exact, ignoreCase)) return static_cast<int>(r + 1);
    return 0;
}

QString openingBookCode(Database& db) {
    const QVariant code = db.scalar(QStringLiteral("SELECT PtyCode FROM Party WHERE AcShort = 'OPNG' "
                                                   "AND Type <> 'CUSTOMER' ORDER BY rowid LIMIT 1"));
    return code.isNull() ? QString() : code.toString();
}

// Gives the balance as an amount with DR or CR. An empty text means an unusable date, no matching
// rows or a database error, while rows that cancel out give 0.00 CR.
QString GetPartyBalanceText(Database& db, const QString& mode, const QString& account, const QString& asOfDate) {
    const QString asOf = vb::toIsoDate(asOfDate);
    if (asOf.isEmpty()) return {};
    try {
        const QString book = openingBookCode(db);
        // The opening book's rows count whatever their date; with no opening
        // book no row counts by that rule.
        const QString dated = QStringLiteral("(CDate(l.Dt) <= :asof OR (:book <> '' AND l.BookCode = :book))");
        QString sql;
        if (mode == QLatin1String("PARTY")) {
            sql = QStringLiteral("SELECT COUNT(*), TOTAL(l.CAmt) - TOTAL(l.DAmt) "
                                 "FROM Ledger l JOIN Party p ON p.PtyCode = l.PtyCode "
                                 "WHERE p.PtyCode = :acc AND p.Type = 'CUSTOMER' AND ") + dated;
        } else {
            // Where the account is the book of a row, debit and credit swap sides. A debit of 500
            // in a row booked under it and a debit of 200 in a row posted to it net to 300.00 CR.
            // A row naming it in both places is counted once, as a book row.
            sql = QStringLiteral("SELECT COUNT(*), "
                                 "TOTAL(CASE WHEN l.BookCode = :acc THEN l.DAmt ELSE l.CAmt END) - "
                                 "TOTAL(CASE WHEN l.BookCode = :acc THEN l.CAmt ELSE l.DAmt END) "
                                 "FROM Ledger l JOIN Party p ON p.PtyCode = :acc "
                                 "WHERE (l.BookCode = :acc OR l.PtyCode = :acc) "
                                 "AND p.Type NOT IN ('CUSTOMER', 'BOOK') AND ") + dated;
        }
        QSqlQuery q = db.prepare(sql);
        q.bindValue(QStringLiteral(":acc"), account);
        q.bindValue(QStringLiteral(":asof"), asOf);
        q.bindValue(QStringLiteral(":book"), book);
        if (!q.exec()) throw DbError(q.lastError().text());
        // An aggregate without GROUP BY returns a row even when nothing matched, so the count is
        // what tells no entries from a zero balance.
        if (!q.next() || q.value(0).toLongLong() == 0) return {};
        // Credit minus debit: -1250.5 becomes 1250.50 DR.
        const double net = q.value(1).toDouble();
        const QString amount = vb::Format(std::abs(net), QStringLiteral("0.00"));
        // A net that prints as 0.00 is a zero balance, whatever sum noise is left.
        const bool debit = net < 0 && amount != QLatin1String("0.00");
        return amount + (debit ? QStringLiteral(" DR") : QStringLiteral(" CR"));
    } catch (const DbError&) {
        return {};
    }
}

QStringList brokerageTypeEntries() { return kBrokerageTypes; }

QString brokerageTypeEntry(int type) {
    return type >= 1 && type <= kBrokerageTypes.size() ? kBrokerageTypes.at(type - 1) : QString();
}

QString GetSubGroupPartyCodes(Database& db, Prompter& prompter, const QString& subGroup) {
    if (subGroup.trimmed().isEmpty()) return {};
    QStringList codes;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode FROM Party WHERE SubGroup = ? AND PtyCode IS NOT NULL "
                                             "ORDER BY PtyCode"),
                              {subGroup});
        while (q.next()) codes << q.value(0).toString();
        // next() returns false at the end of the rows and on an error alike; this check tells them
        // apart. After a failure the message is shown and the codes read so far are still
        // returned.
        if (q.lastError().isValid()) throw DbError(q.lastError().text());
    } catch (const DbError& e) {
        prompter.message(e.text(), Icon::Critical);
    }
    return codes.join(QStringLiteral(", ")).trimmed();
}

void RefreshMainLabels(const WorkingContext& ctx, MainLabels& labels) {
    labels.setOwnName(ctx.vOwnerInfo[0]);
    labels.setOwnInfo(GetYearPeriodText(ctx).toUpper());
}

} // namespace quillon
