/*
 * Validates the texts of a product entry and moves them between that entry and ScriptEquity. The
 * single-box checks return a message and a possible reset value, while checkProductSave goes over
 * the whole entry and stops at the first failure. loadProduct turns a row into texts; addProduct
 * and editProduct trim the texts and turn the numeric ones back into numbers before writing.
 * Neither writer calls the checks, so checkProductSave has to be run before them.
 */
#include "ScriptEq.h"

#include "VB.h"

#include <QSqlRecord>
#include <utility>

namespace quillon::masters {

namespace {

// The two kinds of reset differ: nullopt leaves the typed text in the box, while an empty QString
// clears it.
FieldCheck fail(const QString& message, std::optional<QString> reset = std::nullopt, Icon icon = Icon::Critical) {
    return FieldCheck{message, std::move(reset), icon};
}

// Numeric and greater than zero; the box goes back to "0" on either failure.
FieldCheck positiveNumber(const QString& text, const QString& notNumeric, const QString& notPositive) {
    const std::optional<double> v = vb::numericValue(text.trimmed());
    if (!v)
        return fail(notNumeric, QStringLiteral("0"));
    // The negated form also refuses a NaN, for which every comparison is false. "0" and "-5" end
    // here; "abc" has already failed above.
    if (!(*v > 0))
        return fail(notPositive, QStringLiteral("0"));
    return {};
}

QString cell(const QSqlQuery& q, const QSqlRecord& rec, const char* field) {
    const int i = rec.indexOf(QString::fromLatin1(field));
    // A column the result lacks has index -1 and is read as empty text, the same as NULL.
    if (i < 0)
        return {};
    const QVariant v = q.value(i);
    if (v.isNull())
        return {};
    // Floating-point values take the VB text form, not the one QVariant would give; other types
    // are turned into text by QVariant.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return vb::CStr(v.toDouble());
    return v.toString();
}

} // namespace

bool isCashExchange(const QString& exCode) {
    return exCode.trimmed().endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive);
}

bool multipliersEnabled(const QString& exCode) {
    // Upper-casing first lets the plain comparisons ignore case: " nse-cd " opens the boxes by its
    // exact name, "mcx-fo" by its ending.
    const QString ex = exCode.trimmed().toUpper();
    return ex.endsWith(QLatin1String("-FO")) || ex == QLatin1String("MCX") || ex == QLatin1String("NCDEX") ||
           ex == QLatin1String("NSE-CD") || ex == QLatin1String("BSE-CD");
}

FieldCheck checkProductExchange(const QString& exCode) {
    return exCode.trimmed().isEmpty() ? fail(QStringLiteral("Invalid Exchange.")) : FieldCheck{};
}

FieldCheck checkProductCode(Database& db, const QString& exCode, const QString& code) {
    if (code.trimmed().isEmpty())
        return fail(QStringLiteral("Invalid product code."), QString());
    // Looks at the text as typed, so " AB1" fails although trimming would cure it, and the box
    // keeps its text for correction. Blanks alone were caught above, where the box is cleared.
    if (code.contains(QLatin1Char(' ')))
        return fail(QStringLiteral("Code can not contain blank spaces."));
    // Runs last, so the database is asked only about a code that passed the checks on its form.
    const QVariant found = db.scalar(
        QStringLiteral("SELECT 1 FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ? LIMIT 1"), {exCode, code.trimmed()});
    if (found.isValid())
        return fail(QStringLiteral("Duplicate product code found !"), QString(), Icon::Exclamation);
    return {};
}

FieldCheck checkProductName(const QString& name) {
    return name.trimmed().isEmpty() ? fail(QStringLiteral("Invalid product name."), QString()) : FieldCheck{};
}

FieldCheck checkMarketLot(const QString& text) {
    return positiveNumber(text, QStringLiteral("Market lot must be numeric."),
                          QStringLiteral("Market Lot must be grater than zero."));
}

FieldCheck checkMultiplier(const QString& text) {
    return positiveNumber(text, QStringLiteral("Multiplier must be numeric."),
                          QStringLiteral("Multiplier must be grater than zero."));
}

FieldCheck checkQuotMultiplier(const QString& text) {
    return positiveNumber(text, QStringLiteral("Quot. Multiplier must be numeric."),
                          QStringLiteral("Quot. Multiplier must be grater than zero."));
}

FieldCheck checkSymbol(const QString& symbol) {
    // Blanks alone must be caught first, or they would get the message about blank spaces inside a
    // symbol.
    if (symbol.trimmed().isEmpty())
        return fail(QStringLiteral("Nse symbol must be entered."));
    if (symbol.contains(QLatin1Char(' ')))
        return fail(QStringLiteral("Symbol can not contain blank spaces."));
    return {};
}

FieldCheck checkShort(const QString& shortName) {
    return shortName.trimmed().isEmpty() ? fail(QStringLiteral("Nse short must be entered.")) : FieldCheck{};
}

FieldCheck checkIsin(const QString& exCode, const QString& isin) {
    if (isCashExchange(exCode) && isin.trimmed().isEmpty())
        return fail(QStringLiteral("ISIN must be entered."));
    return {};
}

std::optional<ProductEntry> loadProduct(Database& db, const QString& exCode, const QString& scpCode) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"),
                          {exCode, scpCode});
    if (!q.next())
        return std::nullopt;
    // Values are looked up by column name, so the column order behind the SELECT * does not
    // matter.
    const QSqlRecord rec = q.record();
    ProductEntry e;
    e.exCode = cell(q, rec, "ExCode");
    e.scpCode = cell(q, rec, "ScpCode");
    e.scpName = cell(q, rec, "ScpName");
    e.mktLot = cell(q, rec, "MktLot");
    e.multiplier = cell(q, rec, "Multiplier");
    e.quotMultiplier = cell(q, rec, "QuotMultiplier");
    e.nseSymbol = cell(q, rec, "NseSymbol");
    e.nseShort = cell(q, rec, "NseShort");
    e.isin = cell(q, rec, "ISIN");
    return e;
}

SaveCheck checkProductSave(const ProductEntry& e) {
    const auto filled = [](const QString& text) { return !text.trimmed().isEmpty(); };
    const auto numeric = [](const QString& text) { return vb::IsNumeric(text.trimmed()); };
    // All tests are evaluated while this table is built; the loop then takes the first false one,
    // so the order of the rows decides the focus. Numbers need only be numeric here; the
    // greater-than-zero rule belongs to the single-box checks.
    const std::pair<bool, ProductFocus> boxes[] = {
        {filled(e.exCode), ProductFocus::Exchange},
        {filled(e.scpCode), ProductFocus::Code},
        {filled(e.scpName), ProductFocus::Name},
        {numeric(e.mktLot), ProductFocus::MarketLot},
        {numeric(e.multiplier), ProductFocus::Multiplier},
        {numeric(e.quotMultiplier), ProductFocus::QuotMultiplier},
        {filled(e.nseSymbol), ProductFocus::Symbol},
        {filled(e.nseShort), ProductFocus::Short},
    };
    for (const auto& [complete, focus] : boxes)
        if (!complete)
            return {kIncompleteProduct, focus};
    // Counts characters after trimming: 12 with a trailing blank pass, 11 are refused, and an
    // empty ISIN has size 0 and is refused too. Other exchanges skip this test.
    if (isCashExchange(e.exCode) && e.isin.trimmed().size() != 12)
        return {kIsinLength, ProductFocus::Isin};
    return {};
}

namespace {
// Text that is not a number becomes 0 without a message, which is why the save check has to come
// first.
double number(const QString& text) { return vb::numericValue(text.trimmed()).value_or(0); }
} // namespace

ProductSave addProduct(Database& db, const ProductEntry& e) {
    Transaction t(db);
    // One query covers both rules. A new code whose symbol another product of the exchange already
    // has counts as a duplicate; the same symbol on a different exchange does not.
    const QVariant dup = db.scalar(QStringLiteral("SELECT 1 FROM ScriptEquity WHERE ExCode = ? AND "
                                                  "(ScpCode = ? OR NseSymbol = ?) LIMIT 1"),
                                   {e.exCode, e.scpCode.trimmed(), e.nseSymbol.trimmed()});
    if (dup.isValid())
        return ProductSave::Duplicate;
    db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, "
                           "NseSymbol, NseShort, ISIN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {e.exCode, e.scpCode.trimmed(), e.scpName.trimmed(), number(e.mktLot), number(e.multiplier),
             number(e.quotMultiplier), e.nseSymbol.trimmed(), e.nseShort.trimmed(), e.isin.trimmed()});
    t.commit();
    return ProductSave::Added;
}

void editProduct(Database& db, const ProductEntry& e) {
    Transaction t(db);
    // Exchange and code only pick the row and are not rewritten, so a product keeps its code
    // through an edit.
    db.exec(QStringLiteral("UPDATE ScriptEquity SET ScpName = ?, MktLot = ?, Multiplier = ?, QuotMultiplier = ?, "
                           "NseSymbol = ?, NseShort = ?, ISIN = ? WHERE ExCode = ? AND ScpCode = ?"),
            {e.scpName.trimmed(), number(e.mktLot), number(e.multiplier), number(e.quotMultiplier),
             e.nseSymbol.trimmed(), e.nseShort.trimmed(), e.isin.trimmed(), e.exCode, e.scpCode.trimmed()});
    // Matches on the symbol just saved. With code 325 and symbol ABC, the exchange's ABC series
    // whose ProductCode is NULL or empty get 325, while one that already names 400 keeps it.
    db.exec(QStringLiteral("UPDATE Script SET ProductCode = ? WHERE ExCode = ? AND NseSymbol = ? AND "
                           "(ProductCode IS NULL OR ProductCode = '')"),
            {e.scpCode.trimmed(), e.exCode, e.nseSymbol.trimmed()});
    t.commit();
}

} // namespace quillon::masters
