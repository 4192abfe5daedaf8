/*
 * Checks and lays out the staged trade rows of one workstation and rewrites their client codes. A
 * grid is filled in two steps: one statement yields the ordered TradeIds for a UID, another
 * fetches a single row by TradeId, and the fetched fields are then turned into cell texts. Column
 * list, field enum, SELECT list and cell texts are tied together by position alone, so a change to
 * one has to be made in the others. Both ways of changing a code look the party up first and store
 * its name in upper case beside the code.
 */
#include "StagedTrades.h"

#include "VB.h"

#include <QSqlQuery>

namespace quillon::trades {

// Both limits are inclusive, and a limit that does not parse is skipped, so an empty settFrom
// leaves the range open at that end. The text itself must parse, otherwise the range is not looked
// at.
QString checkSaudaDate(const QString& text, const QString& settFrom, const QString& settTo) {
    const std::optional<QDate> date = vb::parseDate(text.trimmed());
    if (!date) return kInvalidDate;
    const std::optional<QDate> from = vb::parseDate(settFrom);
    const std::optional<QDate> to = vb::parseDate(settTo);
    if ((from && *date < *from) || (to && *date > *to)) return kDateOutOfRange;
    return {};
}

// The order here must match the order in which gridCells appends its texts. Each key is also the
// name gridOrderSql sorts by, and the tag picks how it sorts.
QList<GridColumn> gridColumns(bool cash) {
    const auto c = Qt::AlignHCenter;
    const auto r = Qt::AlignRight;
    const auto l = Qt::AlignLeft;
    QList<GridColumn> cols = {{QStringLiteral("TradeNo"), QStringLiteral("TradeNo"), 731, l, QStringLiteral("Number")}};
    if (cash)
        cols << GridColumn{QStringLiteral("SecCode"), QStringLiteral("SecCode"), 1000, l, {}}
             << GridColumn{QStringLiteral("SecName"), QStringLiteral("SecName"), 1914, l, {}};
    else
        cols << GridColumn{QStringLiteral("SecName"), QStringLiteral("Series"), 2315, l, {}}
             << GridColumn{QStringLiteral("ExpDt"), QStringLiteral("ExpDt"), 599, c, QStringLiteral("Date")};
    cols << GridColumn{QStringLiteral("BuySell"), QStringLiteral("B/S"), 468, c, {}}
         << GridColumn{QStringLiteral("TrdQty"), QStringLiteral("Qty"), 800, r, QStringLiteral("Number")}
         << GridColumn{QStringLiteral("Price"), QStringLiteral("Price"), 1040, r, QStringLiteral("Number")}
         << GridColumn{QStringLiteral("ClientCode"), QStringLiteral("PtyCode"), 768, c, {}}
         << GridColumn{QStringLiteral("ClientName"), QStringLiteral("PtyName"), 1980, l, {}}
         << GridColumn{QStringLiteral("ActivityTime"), QStringLiteral("Trade Time"), 1814, l, QStringLiteral("Date")}
         << GridColumn{QStringLiteral("UserId"), QStringLiteral("User ID"), 780, c, {}}
         << GridColumn{QStringLiteral("OrdNo"), QStringLiteral("Order No"), 1500, c, {}};
    return cols;
}

// The SELECT list follows the GridField enum, because gridCells reads the values by those indexes.
QString gridRowSql() {
    return QStringLiteral("SELECT TradeId, TradeNo, Symbol, SecName, ExpDt, BuySell, TrdQty, Price, ClientCode, "
                          "ClientName, ActivityTime, UserId, OrdNo FROM vTrdImp WHERE TradeId = ?1");
}

// An unknown or empty key falls back to the default order. The key is concatenated into the SQL,
// since a column name cannot be bound, so only names in the known list get through.
QString gridOrderSql(const QString& columnKey, const QString& tag, bool descending) {
    // The column comes from the grid's fixed list, never from outside.
    static const QStringList known = {QStringLiteral("TradeNo"),    QStringLiteral("SecCode"),
                                      QStringLiteral("SecName"),    QStringLiteral("ExpDt"),
                                      QStringLiteral("BuySell"),    QStringLiteral("TrdQty"),
                                      QStringLiteral("Price"),      QStringLiteral("ClientCode"),
                                      QStringLiteral("ClientName"), QStringLiteral("ActivityTime"),
                                      QStringLiteral("UserId"),     QStringLiteral("OrdNo")};
    QString order = QStringLiteral("ActivityTime, TradeNo, TradeId");
    if (known.contains(columnKey)) {
        // SecCode is a grid key only; the view's column is Symbol.
        const QString column = columnKey == QLatin1String("SecCode") ? QStringLiteral("Symbol") : columnKey;
        QString key;
        // The cast compares by value, so a text 10 sorts after 9. CDate is not built into SQLite,
        // so the connection has to provide it.
        if (tag == QLatin1String("Number")) key = QStringLiteral("CAST(%1 AS REAL)").arg(column);
        else if (tag == QLatin1String("Date")) key = QStringLiteral("CDate(%1)").arg(column);
        else key = column;
        const QString dir = descending ? QStringLiteral(" DESC") : QString();
        // The plain column follows the converted key to separate values that convert alike, then
        // the default order breaks ties, always ascending. TrdQty descending gives "CAST(TrdQty AS
        // REAL) DESC, TrdQty DESC, ActivityTime, TradeNo, TradeId".
        order = key + dir + QStringLiteral(", ") + column + dir + QStringLiteral(", ") + order;
    }
    return QStringLiteral("SELECT TradeId FROM vTrdImp WHERE UID = ?1 ORDER BY ") + order;
}

// A list shorter than the enum is tolerated: value() returns a null variant past the end, which
// becomes an empty cell. TradeId gets no cell.
QStringList gridCells(const QList<QVariant>& f, bool cash) {
    auto text = [&](int i) { return f.value(i).isNull() ? QString() : f.value(i).toString(); };
    QStringList cells;
    cells << text(gTradeNo);
    if (cash) {
        cells << text(gSymbol).trimmed().toUpper() << text(gSecName).trimmed().toUpper();
    } else {
        cells << text(gSecName).trimmed().toUpper();
        // An expiry that is Null or does not parse shows as empty; the year is dropped from the
        // others.
        const std::optional<QDate> expiry = f.value(gExpDt).isNull() ? std::nullopt : vb::parseDate(text(gExpDt));
        cells << (expiry ? expiry->toString(QStringLiteral("dd/MM")) : QString());
    }
    cells << text(gBuySell);
    cells << (f.value(gTrdQty).isNull() ? QString() : vb::Format(f.value(gTrdQty).toDouble(), QStringLiteral("0.00")));
    cells << (f.value(gPrice).isNull() ? QString() : vb::Format(f.value(gPrice).toDouble(), QStringLiteral("0.0000")));
    cells << text(gClientCode) << text(gClientName) << text(gActivityTime) << text(gUserId) << text(gOrdNo);
    return cells;
}

std::optional<QString> correctClientCode(Database& db, const QString& uid, qint64 tradeId, const QString& code) {
    const std::optional<QString> name = partyName(db, code);
    if (!name) return std::nullopt;
    const QString upper = name->trimmed().toUpper();
    // Matching UID as well as TradeId keeps the update within this workstation's rows.
    db.exec(QStringLiteral("UPDATE vTrdImp SET ClientCode = ?, ClientName = ? WHERE TradeId = ? AND UID = ?"),
            {code.trimmed(), upper, tradeId, uid});
    return upper;
}

// Needs prompter and db set. Every early return before the update leaves the outcome at NotRun.
ReplaceResult replaceClientCode(ReplaceContext& ctx) {
    Prompter& prompter = *ctx.prompter;
    Database& db = *ctx.db;
    ReplaceResult result;
    QString suffix;
    if (ctx.kind != ReplaceKind::Single) {
        // The order-number and series commands act on the selected row.
        if (!ctx.hasSelection) return result;
        suffix = ctx.kind == ReplaceKind::Order ? QStringLiteral(" For Order No : ") + ctx.orderNo
                                                : QStringLiteral(" For Series : ") + ctx.series;
    }
    // A cancelled prompt and a blank entry both end up as an empty string and are treated alike.
    const QString find =
        prompter.input(QStringLiteral("Find A/c Code") + suffix).value_or(QString()).trimmed().toUpper();
    if (find.isEmpty()) {
        prompter.message(kNoValueEntered, Icon::Critical);
        return result;
    }
    QString replacement;
    std::optional<QString> name;
    // The party lookup is inside the try too, so a database error there is also reported as
    // Failed.
    try {
        // Asks again until the code belongs to a customer; an empty entry is the way out.
        for (;;) {
            replacement =
                prompter.input(QStringLiteral("Replace A/c Code") + suffix).value_or(QString()).trimmed().toUpper();
            if (replacement.isEmpty()) {
                prompter.message(kNoValueEntered, Icon::Critical);
                return result;
            }
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND upper(Type) = 'CUSTOMER'"), {replacement});
            if (q.next()) {
                name = q.value(0).toString().trimmed().toUpper();
                break;
            }
            prompter.message(kInvalidReplaceCode, Icon::Critical);
        }
        // Placeholders are positional: values must be appended in the same order as the conditions
        // added below.
        QString sql = QStringLiteral("UPDATE vTrdImp SET ClientCode = ?, ClientName = ? WHERE UID = ? AND ClientCode = ?");
        QVariantList values = {replacement, *name, ctx.computerName, find};
        if (ctx.kind == ReplaceKind::Order) {
            sql += QStringLiteral(" AND OrdNo = ?");
            values << ctx.orderNo;
        } else if (ctx.kind == ReplaceKind::Series) {
            // ctx.series holds the symbol on a cash exchange and the series name elsewhere, so the
            // compared column has to switch with it.
            sql += ctx.cash ? QStringLiteral(" AND Symbol = ?") : QStringLiteral(" AND SecName = ?");
            values << ctx.series;
        }
        // Opened only after the last question is answered, so no transaction stays open while a
        // prompt waits.
        Transaction tx(db);
        result.changed = db.exec(sql, values).numRowsAffected();
        tx.commit();
    } catch (const DbError& e) {
        // A failed replace is shown as the failure it is, never as done.
        result.outcome = ReplaceOutcome::Failed;
        // The count may already be set if the commit is what threw, so it is cleared.
        result.changed = 0;
        result.message = e.text();
        prompter.message(e.text(), Icon::Critical);
        return result;
    }
    // Reached even when no row matched; changed is then 0.
    result.outcome = ReplaceOutcome::Replaced;
    result.message = kReplaceComplete;
    prompter.message(kReplaceComplete, Icon::Information);
    return result;
}

} // namespace quillon::trades
