/*
 * Builds the SQL text, bound values and messages behind a product list, and guards the removal of
 * a row from ScriptEquity. The filter controls go through productFilter, which resolves the field
 * to a column and yields a condition that productListQuery puts into its select; the list
 * definition tells how the resulting rows are shown. Deletion runs apart from this: deleteProduct
 * opens a transaction, asks productInUse and writes only when the answer is no. Apart from lists
 * built once and then left unchanged, nothing is kept between calls.
 */
#include "ScpMastEq.h"

#include "VB.h"

namespace quillon::masters {

namespace {

CellFormat upper() {
    return [](const QVariant& v) { return plainCell(v).toUpper(); };
}

// The pattern is captured by value because the returned function outlives this call. NULL, or text
// that is no number, gives an empty cell, so a missing lot cannot be mistaken for 0.00.
CellFormat number(const QString& pattern) {
    return [pattern](const QVariant& v) {
        if (v.isNull() || !v.isValid())
            return QString();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? vb::Format(d, pattern) : QString();
    };
}

MasterListDef makeDef() {
    MasterListDef s;
    const QString num = QStringLiteral("Number");
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 1000, Qt::AlignLeft, upper(), {}},
        {QStringLiteral("ScpCode"), QStringLiteral("Code"), 803, Qt::AlignLeft, upper(), {}},
        {QStringLiteral("ScpName"), QStringLiteral("Name"), 2675, Qt::AlignLeft, upper(), {}},
        {QStringLiteral("MktLot"), QStringLiteral("Mkt.Lot"), 1000, Qt::AlignRight, number(QStringLiteral("0.00")), num},
        {QStringLiteral("Multiplier"), QStringLiteral("Multiplier"), 1000, Qt::AlignRight,
         number(QStringLiteral("0.0000")), num},
        {QStringLiteral("QuotMultiplier"), QStringLiteral("Quot.Mult."), 1000, Qt::AlignRight,
         number(QStringLiteral("0.0000")), num},
        {QStringLiteral("NseSymbol"), QStringLiteral("Ex. Symbol"), 1632, Qt::AlignLeft, upper(), {}},
        {QStringLiteral("NseShort"), QStringLiteral("Ex. Short"), 1000, Qt::AlignLeft, upper(), {}},
        {QStringLiteral("ISIN"), QStringLiteral("ISIN"), 2000, Qt::AlignLeft, upper(), {}},
    };
    s.keyFields = {QStringLiteral("ExCode"), QStringLiteral("ScpCode")};
    s.filterColumn = QStringLiteral("ScpCode");
    return s;
}

} // namespace

const MasterListDef& productListDef() {
    static const MasterListDef def = makeDef();
    return def;
}

const QStringList& productFilterFields() {
    static const QStringList fields = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Symbol"),
                                       QStringLiteral("ISIN")};
    return fields;
}

QString productFilterColumn(const QString& field) {
    // Runs parallel to productFilterFields: the position found there is the index here, so
    // "Symbol" at position 2 gives NseSymbol. Both lists must change together.
    static const QStringList columns = {QStringLiteral("ScpCode"), QStringLiteral("ScpName"),
                                        QStringLiteral("NseSymbol"), QStringLiteral("ISIN")};
    const qsizetype i = productFilterFields().indexOf(field);
    return i < 0 ? QString() : columns.at(i);
}

SqlCondition productFilter(const QString& exchange, const QString& field, const QString& text) {
    SqlCondition c;
    if (!exchange.isEmpty() && exchange != QLatin1String("ALL")) {
        c.sql = QStringLiteral("ExCode = ?");
        c.values << exchange;
    }
    const QString column = productFilterColumn(field);
    // Trimming only tests for blank text; the pattern keeps the blanks as typed.
    if (!text.trimmed().isEmpty() && !column.isEmpty()) {
        const SqlCondition like = likeCondition(column, text + QLatin1Char('*'));
        c.sql = c.sql.isEmpty() ? like.sql : c.sql + QStringLiteral(" AND ") + like.sql;
        // Values must follow the order of the placeholders: exchange NSE-EQ with field Name and
        // text TATA binds NSE-EQ first, then what likeCondition made of "TATA*".
        c.values += like.values;
    }
    return c;
}

MasterQuery productListQuery(const SqlCondition& condition) {
    return composeQuery(QStringLiteral("SELECT * FROM ScriptEquity"), {}, {}, condition,
                        QStringLiteral(" ORDER BY ExCode, ScpName, ScpCode"));
}

QString productDeleteQuestion(const QString& exCode, const QString& scpCode) {
    return QStringLiteral("Delete Scrip (") + exCode + QStringLiteral(" - ") + scpCode + QStringLiteral(") ?");
}

QString productInUseMessage() {
    return QStringLiteral("Refrence Record Exist.\rProduct can not be deleted, first remove all entry for this "
                          "product.");
}

QString productDeleteFailed(const QString& error) {
    return QStringLiteral("Unable To Delete Product\nError : ") + error;
}

bool productInUse(Database& db, const QString& exCode, const QString& scpCode) {
    // Tables naming the product by exchange and code; a fixed list.
    static const char* const kByCode[] = {"Trade", "ScriptRate", "ScpMrgn", "NDScript"};
    for (const char* table : kByCode) {
        const QString name = QString::fromLatin1(table);
        // A table name cannot be bound as a value, so it is written into the SQL from the list
        // above. A table the database lacks is passed over, since selecting from it would fail.
        if (!db.tableExists(name))
            continue;
        const QVariant used = db.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE ExCode = ? AND ScpCode = ? LIMIT 1").arg(name), {exCode, scpCode});
        if (used.isValid())
            return true;
    }
    const QVariant symbol =
        db.scalar(QStringLiteral("SELECT NseSymbol FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"),
                  {exCode, scpCode});
    const QString sym = symbol.isValid() && !symbol.isNull() ? symbol.toString().trimmed() : QString();
    // The symbol is bound twice, once to test that it is filled and once to compare. Without the
    // test, a product with no symbol would match every series of the exchange whose symbol is
    // empty.
    const QVariant series = db.scalar(QStringLiteral("SELECT 1 FROM Script WHERE ExCode = ? AND "
                                                     "((? <> '' AND NseSymbol = ?) OR ProductCode = ?) LIMIT 1"),
                                      {exCode, sym, sym, scpCode});
    return series.isValid();
}

ProductDelete deleteProduct(Database& db, const QString& exCode, const QString& scpCode) {
    Transaction t(db);
    // On InUse the function leaves before anything is written or committed.
    if (productInUse(db, exCode, scpCode))
        return ProductDelete::InUse;
    db.exec(QStringLiteral("DELETE FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"), {exCode, scpCode});
    t.commit();
    return ProductDelete::Deleted;
}

} // namespace quillon::masters
