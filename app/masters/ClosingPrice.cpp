/*
 * Lists one exchange's stored prices for a day and adds, changes or removes them one at a time in
 * ScriptRate. The two check functions return a message or empty text and touch no database; the
 * save functions do not call them, so a caller has to run them first. Adding and editing share
 * closingPriceExists, run inside the same transaction as the write, and report the outcome as a
 * ClosingSave.
 */
#include "ClosingPrice.h"

#include "VB.h"

namespace quillon::masters {

QList<ClosingPriceRow> closingPrices(Database& db, const QString& exCode, const QString& date) {
    QList<ClosingPriceRow> rows;
    // The date is matched as text, so only rows stored in the same written form are found; rowid
    // settles the order of equal names.
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, ScpCode, ScpName, ScpRate FROM ScriptRate "
                                         "WHERE ExCode = ? AND ScpDate = ? ORDER BY ScpName, rowid"),
                          {exCode, date.trimmed()});
    while (q.next()) {
        ClosingPriceRow r;
        r.rowId = q.value(0).toLongLong();
        r.code = q.value(1).toString();
        r.name = q.value(2).toString().trimmed().toUpper();
        r.price = vb::Format(q.value(3).toDouble(), QStringLiteral("0.0000"));
        rows.append(r);
    }
    return rows;
}

ClosingPricePick closingPricePick(const QString& exCode, const QString& date) {
    if (exCode.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive))
        return {QStringLiteral("Product List"), {QStringLiteral("ExCode = ?"), {exCode}}};
    // Both sides are fixed-width year and month, so comparing them as text follows time: for
    // 15/03/2024 the bound value is 202403, which admits an expiry on 28/03/2024 and drops one on
    // 29/02/2024.
    const std::optional<QDate> d = vb::parseDate(date.trimmed());
    const QString month = d ? d->toString(QStringLiteral("yyyyMM")) : QString();
    // The expiry's "yyyymm" from its stored "dd/mm/yyyy" text.
    return {QStringLiteral("Scrip List"),
            {QStringLiteral("ExCode = ? AND substr(CDate(ExpiryDate), 1, 4) || substr(CDate(ExpiryDate), 6, 2) >= ?"),
             {exCode, month}}};
}

QString checkClosingCode(const QString& code) { return code.trimmed().isEmpty() ? kInvalidSeries : QString(); }

QString checkClosingPrice(const QString& price) { return vb::IsNumeric(price) ? QString() : kPriceNotNumeric; }

bool closingPriceExists(Database& db, const ClosingPriceEntry& e, qint64 exceptRowId) {
    // OPTSTK rows are told apart by name as well, so two of them with different names can share a
    // day.
    const bool underlying = e.code.trimmed().compare(QLatin1String("OPTSTK"), Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ScriptRate WHERE ExCode = ? AND ScpDate = ? "
                                 "AND ScpCode = ? AND rowid <> ?");
    QVariantList values{e.exCode, e.date.trimmed(), e.code.trimmed(), exceptRowId};
    if (underlying) {
        sql += QStringLiteral(" AND upper(trim(COALESCE(ScpName, ''))) = ?");
        values.append(e.name.trimmed().toUpper());
    }
    return db.scalar(sql, values).toLongLong() > 0;
}

QString closingDuplicateText(const ClosingPriceEntry& e) {
    return QStringLiteral("'%1' already has a price on %2: edit that price instead.").arg(e.code.trimmed(),
                                                                                         e.date.trimmed());
}

ClosingSave addClosingPrice(Database& db, const ClosingPriceEntry& e) {
    Transaction tx(db);
    if (closingPriceExists(db, e))
        return ClosingSave::Duplicate;
    // The price is dereferenced without a test, so it must already be known to be numeric.
    db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"),
            {e.exCode, e.code, e.name, *vb::numericValue(e.price), e.date});
    tx.commit();
    return ClosingSave::Saved;
}

ClosingSave editClosingPrice(Database& db, const ClosingPriceEntry& e) {
    Transaction tx(db);
    if (closingPriceExists(db, e, e.rowId))
        return ClosingSave::Duplicate;
    QSqlQuery q = db.exec(QStringLiteral("UPDATE ScriptRate SET ScpCode = ?, ScpName = ?, ScpRate = ? WHERE rowid = ?"),
                          {e.code.trimmed(), e.name, *vb::numericValue(e.price), e.rowId});
    // No row touched means that no row has this rowid any more; returning here skips the commit.
    if (q.numRowsAffected() != 1)
        return ClosingSave::Missing;
    tx.commit();
    return ClosingSave::Saved;
}

void deleteClosingPrice(Database& db, qint64 rowId) {
    db.exec(QStringLiteral("DELETE FROM ScriptRate WHERE rowid = ?"), {rowId});
}

} // namespace quillon::masters
