/*
 * Drives the pick lists from a table of modes, each with its captions, query parts, grid columns,
 * search field and extra fields. A caption selects a mode, listQuery joins its parts with the
 * filter, and loadListRows runs the result and keeps the cells as text. findListRow then moves the
 * selection as the user types, and takeListRow copies the chosen row into the working context.
 * Fields are looked up by name, so a mode's field names must match the columns its query returns.
 */
#include "ListPicker.h"

#include "VB.h"

#include <QMetaType>
#include <QSqlRecord>

namespace quillon {

namespace {

// Ties in the order field are broken by the code, so that the list (and with
// it the row the search finds first) is the same on every opening.
const QList<ListMode> kModes = {
    {{QStringLiteral("Scrip List")},
     QStringLiteral("SELECT DISTINCT ScpCode, ScpName, MktLot, Multiplier, ExpiryDate FROM Script"),
     QStringLiteral(" ORDER BY ScpName, ScpCode"),
     true,
     {{QStringLiteral("ScpCode"), QStringLiteral("Symbol"), 1140},
      {QStringLiteral("ScpName"), QStringLiteral("Series Name"), 2880}},
     QStringLiteral("ScpName"),
     {QStringLiteral("ExpiryDate"), QStringLiteral("MktLot"), QStringLiteral("Multiplier")}},
    {{QStringLiteral("Product List")},
     QStringLiteral("SELECT DISTINCT ScpCode, ScpName, MktLot, NseSymbol, Multiplier, QuotMultiplier "
                    "FROM ScriptEquity"),
     QStringLiteral(" ORDER BY ScpName, ScpCode"),
     true,
     {{QStringLiteral("ScpCode"), QStringLiteral("Scrip Code"), 1140},
      {QStringLiteral("ScpName"), QStringLiteral("Scrip Name"), 2880}},
     QStringLiteral("ScpName"),
     {QStringLiteral("MktLot"), QStringLiteral("NseSymbol"), QStringLiteral("Multiplier"),
      QStringLiteral("QuotMultiplier")}},
    {{QStringLiteral("Ledger A/c List"), QStringLiteral("Book List")},
     QStringLiteral("SELECT PtyCode, PtyName FROM Party"),
     QStringLiteral(" ORDER BY PtyName, PtyCode"),
     true,
     {{QStringLiteral("PtyCode"), QStringLiteral("Code"), 1140},
      {QStringLiteral("PtyName"), QStringLiteral("Name"), 2880}},
     QStringLiteral("PtyName"),
     {}},
    // Every field of the party is fetched; the grid shows the first two.
    {{QStringLiteral("Party List")},
     QStringLiteral("SELECT * FROM Party"),
     QStringLiteral(" ORDER BY PtyName, PtyCode"),
     true,
     {{QStringLiteral("PtyCode"), QStringLiteral("Party Code"), 1140},
      {QStringLiteral("PtyName"), QStringLiteral("Party Name"), 2880}},
     QStringLiteral("PtyName"),
     {QStringLiteral("Group")}},
    {{QStringLiteral("Ledger Party List")},
     QStringLiteral("SELECT DISTINCT Ledger.PtyCode AS PtyCode, Ledger.PtyName AS PtyName "
                    "FROM Ledger INNER JOIN Party ON Ledger.PtyCode = Party.PtyCode"),
     QStringLiteral(" ORDER BY Ledger.PtyName, Ledger.PtyCode"),
     true,
     {{QStringLiteral("PtyCode"), QStringLiteral("Party Code"), 1140},
      {QStringLiteral("PtyName"), QStringLiteral("Party Name"), 2880}},
     QStringLiteral("PtyName"),
     {}},
    // The sub-groups that are set: a blank one is no sub-group.
    {{QStringLiteral("Group")},
     QStringLiteral("SELECT DISTINCT SubGroup FROM Party WHERE SubGroup IS NOT NULL AND trim(SubGroup) <> ''"),
     QStringLiteral(" ORDER BY SubGroup"),
     false,
     {{QStringLiteral("SubGroup"), QStringLiteral("Group"), 1140}},
     QStringLiteral("SubGroup"),
     {}},
    {{QStringLiteral("Brokerage Slab List")},
     QStringLiteral("SELECT DISTINCT BrkCode FROM Brokerage"),
     QStringLiteral(" ORDER BY BrkCode"),
     true,
     {{QStringLiteral("BrkCode"), QStringLiteral("Slab"), 1140}},
     QStringLiteral("BrkCode"),
     {}},
};

// A null becomes an empty text. Floating-point numbers go through vb::CStr instead of Qt's own
// conversion, and other types use toString.
QString cellText(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::CStr(v.toDouble());
    default:
        return v.toString();
    }
}

} // namespace

const QList<ListMode>& listModes() { return kModes; }

// Captions must match exactly, letter case included. The pointer leads into the constant table, so
// it stays valid while the program runs and must not be deleted.
const ListMode* listModeForCaption(const QString& caption) {
    for (const ListMode& mode : kModes) {
        if (mode.captions.contains(caption, Qt::CaseSensitive))
            return &mode;
    }
    return nullptr;
}

ListQuery listQuery(const ListMode& mode, const SqlCondition& filter) {
    ListQuery q;
    q.sql = mode.selectSql;
    // The Group mode takes no filter: its query already has a WHERE clause, and a second one would
    // be invalid SQL.
    if (mode.usesFilter && !filter.isEmpty()) {
        q.sql += filter.where();
        // The values go along with the condition's text; one without the other would leave the
        // placeholders and the bound values out of step.
        q.values = filter.values;
    }
    // The order comes last, as SQL needs it after the condition. Its text begins with a blank,
    // because nothing else separates it from what stands before.
    q.sql += mode.orderSql;
    return q;
}

int ListRows::column(const QString& field) const {
    // Letter case is ignored, as it is for column names in SQL. If two fields share a name, the
    // first one counts.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ListRows::value(int row, const QString& field) const {
    const int c = column(field);
    // An unknown field and a row out of range both give an empty text, so callers can ask without
    // checking first.
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    const QStringList& r = rows.at(row);
    return c < r.size() ? r.at(c) : QString();
}

ListRows loadListRows(Database* db, const ListMode& mode, const SqlCondition& filter, QString* error) {
    ListRows out;
    if (error)
        error->clear();
    // Tells a missing database apart from a list without rows: both return no rows, but only this
    // case sets the error text.
    if (!db || !db->isOpen()) {
        if (error)
            *error = QStringLiteral("no year database is open");
        return out;
    }
    const ListQuery lq = listQuery(mode, filter);
    try {
        QSqlQuery q = db->exec(lq.sql, lq.values);
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        // The names are taken from the query's record before the first row is read, so an empty
        // result still has its fields.
        for (int i = 0; i < n; ++i)
            out.fields << rec.fieldName(i);
        while (q.next()) {
            QStringList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << cellText(q.value(i));
            out.rows << row;
        }
    } catch (const DbError& e) {
        // Drops fields and rows read before the failure, so the caller gets a whole list or none.
        out = ListRows();
        if (error)
            *error = e.text();
    }
    return out;
}

// Gives -1 only for an empty list. With rows present, a blank text, an unknown search field or a
// text that matches nothing selects row 0: among "Alpha" and "Beta", typing "be" gives 1 and "x"
// gives 0.
int findListRow(const ListRows& rows, const ListMode& mode, const QString& typed) {
    if (rows.rows.isEmpty())
        return -1;
    const int c = rows.column(mode.searchField);
    const QString text = typed.trimmed();
    if (c < 0 || text.isEmpty())
        return 0;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QStringList& r = rows.rows.at(i);
        if (c < r.size() && r.at(c).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return 0;
}

void takeListRow(WorkingContext& ctx, const ListMode& mode, const ListRows& rows, int row) {
    // Cleared before the row is checked, so a row out of range, such as the -1 from findListRow,
    // leaves code and name empty.
    ctx.vListCode.clear();
    ctx.vListName.clear();
    if (row < 0 || row >= rows.size())
        return;
    if (!mode.columns.isEmpty())
        ctx.vListCode = rows.value(row, mode.columns.at(0).field);
    // Modes with a single column, such as Group, leave the name empty.
    if (mode.columns.size() > 1)
        ctx.vListName = rows.value(row, mode.columns.at(1).field);
    // The extras follow the mode's own order, so for Scrip List entry 0 is ExpiryDate. Entries
    // past the mode's fields keep what they held, so read no more of them than the mode names. The
    // second bound guards the array of four, which Product List fills completely.
    for (int i = 0; i < mode.extraFields.size() && i < int(ctx.vListExtra.size()); ++i)
        ctx.vListExtra[size_t(i)] = rows.value(row, mode.extraFields.at(i));
}

} // namespace quillon
