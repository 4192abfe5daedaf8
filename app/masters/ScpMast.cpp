/*
 * Supplies the series list over the Script table: how its columns look, how its rows are filtered
 * and fetched, and how one series is deleted. The chosen exchange, field and text pass through
 * scpFilterCondition into a condition with bound values, which scpListQuery joins to the select.
 * Deletion stands apart from the list and looks for rows that still use the series before it
 * touches Script. The column definition and the filter choices are built on first use and then
 * shared as constants.
 */
#include "ScpMast.h"

#include "VB.h"

namespace quillon::masters {

namespace {

QString upperCell(const QVariant& v) { return plainCell(v).toUpper(); }
// The pattern is captured by value because the returned formatter outlives this call. A null cell
// gives empty text, so a missing number stays distinct from a zero, which "0.00" shows as 0.00.
CellFormat numberCell(const QString& pattern) {
    return [pattern](const QVariant& v) {
        if (v.isNull() || !v.isValid())
            return QString();
        return vb::Format(v.toDouble(), pattern);
    };
}

MasterListDef makeDef() {
    MasterListDef s;
    const QString number = QStringLiteral("Number");
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 900, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ScpCode"), QStringLiteral("Series Code"), 1667, Qt::AlignLeft, upperCell, {}},
        {QStringLiteral("ScpName"), QStringLiteral("Series Name"), 2220, Qt::AlignLeft, upperCell, {}},
        {QStringLiteral("ScpType"), QStringLiteral("Type"), 875, Qt::AlignLeft, upperCell, {}},
        {QStringLiteral("StrikePrice"), QStringLiteral("Strike Price"), 1068, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), number},
        {QStringLiteral("ExpiryDate"), QStringLiteral("Exp.Date"), 1000, Qt::AlignRight, {}, QStringLiteral("Date")},
        {QStringLiteral("MktLot"), QStringLiteral("Mkt.Lot"), 768, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         number},
        {QStringLiteral("Multiplier"), QStringLiteral("Multiplier"), 768, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), number},
        {QStringLiteral("QuotMultiplier"), QStringLiteral("Quot.Mult."), 768, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), number},
        {QStringLiteral("NseSymbol"), QStringLiteral("Ex Symbol"), 1260, Qt::AlignLeft, upperCell, {}},
        {QStringLiteral("ProductCode"), QStringLiteral("Product"), 1260, Qt::AlignLeft, upperCell, {}},
    };
    // A series code identifies a row only together with its exchange; deleteSeries matches on the
    // same pair.
    s.keyFields = {QStringLiteral("ExCode"), QStringLiteral("ScpCode")};
    s.filterColumn = QStringLiteral("ScpCode");
    return s;
}

} // namespace

const MasterListDef& scpListDef() {
    static const MasterListDef def = makeDef();
    return def;
}

// Each pair holds the choice's name, then its Script column. scpFilterCondition compares the first
// exactly, so a renamed choice must also change wherever a caller passes it.
const QList<QPair<QString, QString>>& scpFilterFields() {
    static const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("Code"), QStringLiteral("ScpCode")},
        {QStringLiteral("Name"), QStringLiteral("ScpName")},
        {QStringLiteral("Type"), QStringLiteral("ScpType")},
        {QStringLiteral("StrikePrice"), QStringLiteral("StrikePrice")},
        {QStringLiteral("ExpiryDate"), QStringLiteral("ExpiryDate")},
        {QStringLiteral("Symbol"), QStringLiteral("NseSymbol")},
        {QStringLiteral("Product"), QStringLiteral("ProductCode")},
    };
    return fields;
}

// An empty exchange or "ALL", blank text, or a field not in the list each adds no part, so the
// condition can come back empty. With exchange "X", field "Name" and text "ab", the parts are
// ExCode = ? with "X", then the condition likeCondition builds for ScpName from "ab*".
SqlCondition scpFilterCondition(const QString& exchange, const QString& field, const QString& text) {
    QStringList parts;
    QVariantList values;
    if (!exchange.isEmpty() && exchange != QLatin1String("ALL")) {
        parts << QStringLiteral("ExCode = ?");
        values << exchange;
    }
    if (!text.trimmed().isEmpty()) {
        for (const auto& f : scpFilterFields()) {
            if (f.first != field)
                continue;
            const SqlCondition like = likeCondition(f.second, text + QLatin1Char('*'));
            parts << like.sql;
            // Values must be appended in the same order as the parts, since the placeholders are
            // bound by position.
            values += like.values;
        }
    }
    return SqlCondition{parts.join(QStringLiteral(" AND ")), values};
}

MasterQuery scpListQuery(const SqlCondition& condition) {
    return composeQuery(QStringLiteral("SELECT * FROM Script"), {}, {}, condition,
                        QStringLiteral(" ORDER BY ExCode, ScpName"));
}

SeriesDelete deleteSeries(Database& db, const QString& exCode, const QString& scpCode) {
    // The tables whose rows name a series by exchange and code.
    static const QStringList referring = {QStringLiteral("Trade"),   QStringLiteral("ScriptRate"),
                                          QStringLiteral("ScpMrgn"), QStringLiteral("MrgnReg"),
                                          QStringLiteral("Brokerage"), QStringLiteral("ChrgMast")};
    // The checks and the delete share one transaction. The InUse return leaves before anything is
    // written and without a commit.
    Transaction t(db);
    for (const QString& table : referring) {
        // A table absent from this database is skipped, as selecting from it would be an error.
        if (!db.tableExists(table))
            continue;
        const QVariant used = db.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE ExCode = ? AND ScpCode = ? LIMIT 1").arg(table), {exCode, scpCode});
        // Only whether a row came back matters, not its value, so one hit in one table is enough
        // to refuse.
        if (used.isValid())
            return SeriesDelete::InUse;
    }
    db.exec(QStringLiteral("DELETE FROM Script WHERE ExCode = ? AND ScpCode = ?"), {exCode, scpCode});
    t.commit();
    return SeriesDelete::Deleted;
}

QString seriesDeleteQuestion(const QString& exCode, const QString& scpCode) {
    return QStringLiteral("Delete Series (") + exCode + QStringLiteral(" - ") + scpCode + QStringLiteral(") ?");
}

QString seriesInUseMessage() {
    return QStringLiteral("Refrence Record Exist.\rSeries can not be deleted, first remove all entry for this series.");
}

} // namespace quillon::masters
