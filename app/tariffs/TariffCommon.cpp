/*
 * Turns a tariff list's filter bar into SQL, formats its cells, checks typed fields and saves a
 * group of rows. A list passes its exchange, field and text to tariffFilter and the resulting
 * condition to tariffListQuery, which adds the definition's table and order. The checks keep no
 * state: each returns a FieldCheck whose empty message means the value passed. saveGroupRows does
 * no SQL of its own but calls the entry's callbacks inside one transaction.
 */
#include "TariffCommon.h"

#include "VB.h"

#include <QSqlQuery>
#include <stdexcept>

namespace quillon::tariffs {

using masters::CellFormat;
using masters::MasterQuery;
using masters::plainCell;

SqlCondition tariffFilter(const TariffListDef& def, const QString& exchange, const QString& field,
                          const QString& text) {
    SqlCondition c;
    if (!exchange.isEmpty() && exchange != QLatin1String("ALL")) {
        c.sql = QStringLiteral("ExCode = ?");
        c.values << exchange;
    }
    if (text.trimmed().isEmpty() || field.isEmpty())
        return c;
    for (const FilterField& f : def.filterFields) {
        if (f.caption != field)
            continue;
        const QString pattern = text.trimmed() + QLatin1Char('*');
        const SqlCondition like = f.custom ? f.custom(pattern) : likeCondition(f.column, pattern);
        // The parentheses keep an OR inside a field's own condition from widening the exchange
        // test. With an exchange and a field the text becomes "ExCode = ? AND (...)", so the
        // exchange must stay first in values: the question marks are filled by position.
        c.sql = c.sql.isEmpty() ? like.sql : c.sql + QStringLiteral(" AND (") + like.sql + QLatin1Char(')');
        c.values += like.values;
        break;
    }
    return c;
}

MasterQuery tariffListQuery(const TariffListDef& def, const SqlCondition& condition) {
    return masters::composeQuery(QStringLiteral("SELECT * FROM ") + def.table, {}, {}, condition, def.order);
}

CellFormat upperCell() {
    return [](const QVariant& v) { return plainCell(v).toUpper(); };
}

CellFormat numberCell(const QString& pattern, bool zeroIfText) {
    return [pattern, zeroIfText](const QVariant& v) {
        // NULL is handled like text that is no number: "0" with zeroIfText, otherwise an empty
        // cell. With pattern "0.00" a stored 2.5 shows as 2.50; an empty pattern leaves the number
        // to CStr.
        if (v.isNull() || !v.isValid())
            return zeroIfText ? QStringLiteral("0") : QString();
        const std::optional<double> d = numberOf(plainCell(v));
        if (!d)
            return zeroIfText ? QStringLiteral("0") : QString();
        return pattern.isEmpty() ? vb::CStr(*d) : vb::Format(*d, pattern);
    };
}

FieldCheck checkExchange(const QString& exCode) {
    if (exCode.trimmed().isEmpty())
        return {kInvalidExchange, std::nullopt, Icon::Critical};
    return {};
}

namespace {

std::optional<QDate> yearDate(const QString& text) { return vb::parseDate(text.trimmed()); }

// The first and last day both count as inside the year. A year end whose text does not parse sets
// no limit on its side.
bool inYear(const WorkingContext& ctx, const QDate& d) {
    const std::optional<QDate> start = yearDate(ctx.vYearStart);
    const std::optional<QDate> end = yearDate(ctx.vYearEnd);
    return !((start && d < *start) || (end && d > *end));
}

} // namespace

FieldCheck checkStartDate(const WorkingContext& ctx, const QString& text) {
    const std::optional<QDate> d = vb::IsDate(text.trimmed()) ? vb::parseDate(text.trimmed()) : std::nullopt;
    if (!d)
        return {kInvalidDate, std::nullopt, Icon::Critical};
    if (!inYear(ctx, *d))
        return {kDateOutOfRange, std::nullopt, Icon::Critical};
    return {};
}

FieldCheck checkEndDate(const WorkingContext& ctx, const QString& start, const QString& end) {
    const std::optional<QDate> d = vb::IsDate(end.trimmed()) ? vb::parseDate(end.trimmed()) : std::nullopt;
    if (!d)
        return {kInvalidEndDate, std::nullopt, Icon::Critical};
    // A start that does not parse is left out of the comparison, so the end date is then held to
    // the year alone. An end equal to the start passes.
    const std::optional<QDate> s = vb::parseDate(start.trimmed());
    if (!inYear(ctx, *d) || (s && *d < *s))
        return {kDateOutOfRange, std::nullopt, Icon::Critical};
    return {};
}

QString storedDate(const QString& text) {
    const std::optional<QDate> d = vb::IsDate(text.trimmed()) ? vb::parseDate(text.trimmed()) : std::nullopt;
    return d ? vb::dateText(*d) : QString();
}

std::optional<double> numberOf(const QString& text) { return vb::numericValue(text); }

// Exactly one character may remain after trimming: " 3 " passes, while "5", "12" and "02" fail.
bool isRoundDigits(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 1)
        return false;
    return t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('4');
}

bool partyUsesCode(Database& db, const QString& partyColumn, const QString& code) {
    static const QStringList kColumns = {QStringLiteral("BrkCode"), QStringLiteral("ChrgCode"),
                                         QStringLiteral("CmsnCode"), QStringLiteral("RPLCode")};
    // A column name cannot be bound as a value and is put into the SQL text below, so only names
    // from the fixed list may get that far.
    if (!kColumns.contains(partyColumn))
        throw std::invalid_argument("not a tariff column of Party: " + partyColumn.toStdString());
    if (!db.columnExists(QStringLiteral("Party"), partyColumn))
        return false;
    // The query selects the constant 1, so a valid result means that a row matched. Both sides are
    // trimmed, so padding around a code does not hide its use.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM Party WHERE trim(%1) = trim(?) COLLATE NOCASE LIMIT 1").arg(partyColumn),
                {code})
        .isValid();
}

QString rowVanishedMessage(const QString& id) {
    return QStringLiteral("The entry %1 is no longer in the table; another user may have deleted it.")
        .arg(id);
}

void saveGroupRows(Database& db, const QList<GroupRow>& rows, const GroupWrites& writes) {
    // Opened before the first callback and committed after the last, so the callbacks must write
    // through this same db for their work to stand or fall together.
    Transaction t(db);
    for (const GroupRow& r : rows) {
        if (r.deleted) {
            if (r.added || r.id.isEmpty())
                continue;
            // A row already gone is what the delete asks for.
            writes.remove(r.id);
        } else if (r.added) {
            writes.insert(r);
        } else if (writes.update(r) == 0) {
            throw DbError(rowVanishedMessage(r.id));
        }
    }
    t.commit();
}

} // namespace quillon::tariffs
