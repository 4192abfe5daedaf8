/*
 * Turns a list definition and a query into rows of display text. filterCondition makes the
 * screen's filter a condition, composeQuery joins it to the fixed statement, and loadMasterRows
 * runs the result and formats each record by the definition. A DbError raised while loading comes
 * back as the result's error text instead of as an exception.
 */
#include "MasterList.h"

#include "VB.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlRecord>

namespace quillon::masters {

QString plainCell(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::CStr(value.toDouble());
    default:
        return value.toString();
    }
}

QString dateCell(const QVariant& value) {
    const QString text = plainCell(value).trimmed();
    return vb::IsDate(text) ? text : QString();
}

QString yesNoCell(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString().isEmpty() ? QString() : QStringLiteral("Yes");
    return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

MasterQuery composeQuery(const QString& select, const QString& fixedWhere, const QVariantList& fixedValues,
                         const SqlCondition& condition, const QString& order) {
    MasterQuery q;
    q.sql = select;
    QStringList parts;
    // Each part gets its own brackets, so an OR inside one cannot reach across the AND: A = ? and
    // B LIKE ? become WHERE (A = ?) AND (B LIKE ?).
    if (!fixedWhere.isEmpty())
        parts << QLatin1Char('(') + fixedWhere + QLatin1Char(')');
    if (!condition.isEmpty())
        parts << QLatin1Char('(') + condition.sql + QLatin1Char(')');
    if (!parts.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    q.sql += order;
    // Values are bound by position, so the fixed ones go first, as their clause does.
    q.values = fixedValues;
    q.values += condition.values;
    return q;
}

SqlCondition filterCondition(const MasterListDef& def, const QString& filterText) {
    if (def.filterColumn.isEmpty() || filterText.trimmed().isEmpty())
        return {};
    return likeCondition(def.filterColumn, filterText.trimmed());
}

MasterRows loadMasterRows(Database* db, const MasterListDef& def, const MasterQuery& query) {
    MasterRows out;
    if (!db || !db->isOpen()) {
        out.error = QStringLiteral("No database is open.");
        return out;
    }
    try {
        QSqlQuery q = db->exec(query.sql, query.values);
        const QSqlRecord rec = q.record();
        // Field positions are looked up once, in step with def.columns; a field the query lacks
        // gets -1 and reaches the formatter as an invalid value instead of failing.
        QList<int> fields;
        for (const MasterColumn& c : def.columns)
            fields << rec.indexOf(c.key);
        QList<int> keyIndexes;
        for (const QString& k : def.keyFields)
            keyIndexes << rec.indexOf(k);
        const int tagIndex = def.tagField.isEmpty() ? -1 : rec.indexOf(def.tagField);
        while (q.next()) {
            MasterRow row;
            for (int i = 0; i < def.columns.size(); ++i) {
                const MasterColumn& c = def.columns.at(i);
                const QVariant v = fields.at(i) >= 0 ? q.value(fields.at(i)) : QVariant();
                row.cells << (c.format ? c.format(v) : plainCell(v));
            }
            QStringList keyParts;
            for (int k : keyIndexes)
                keyParts << (k >= 0 ? plainCell(q.value(k)) : QString());
            // A missing key field still takes its place, so the parts keep their positions: prefix
            // K with 7, a missing field and 9 gives K7||9.
            row.key = def.keyPrefix + keyParts.join(QLatin1Char('|'));
            if (tagIndex >= 0) {
                const QVariant t = q.value(tagIndex);
                row.tag = t.isNull() ? def.tagIfNull : plainCell(t);
            }
            out.rows << row;
        }
        // next() returns false both at the end and on an error; only lastError tells them apart.
        if (q.lastError().isValid())
            out.error = q.lastError().text();
    } catch (const DbError& e) {
        out.error = e.text();
    }
    return out;
}

} // namespace quillon::masters
