/*
 * Supplies the choices, checks and database work for entering one series, whose values travel as
 * text in SeriesValues. readSeries fills such a set from a Script row, generateSeriesCode derives
 * code and name from it, seriesComplete tells whether its required boxes are filled, and addSeries
 * or editSeries stores it. The two writers do not run the box checks or seriesComplete themselves,
 * so these belong before them. Editing also carries the name and multiplier into Trade, and is
 * refused once a trade of the series lies in a billed settlement.
 */
#include "SeriesEntry.h"

#include "MasterList.h"
#include "SeriesCode.h"
#include "VB.h"

#include <QPair>

namespace quillon::masters {

namespace {

QString text(const QVariant& v) { return plainCell(v); }

// Gives the writes a numeric value to bind where the entry holds text.
QVariant number(const QString& t) { return vb::Val(t.trimmed()); }

} // namespace

QStringList seriesTypes(const QString& exchange) {
    // Exchange names are compared exactly. Anything outside the two named groups, an empty
    // exchange included, gets the last list: FUTCOM, FUTIDX and OPTFUT.
    QStringList types;
    if (exchange == QLatin1String("NSE-FO") || exchange == QLatin1String("BSE-FO") ||
        exchange == QLatin1String("MCX-FO"))
        types = {QStringLiteral("FUTSTK"), QStringLiteral("FUTIDX"), QStringLiteral("FUTIVX"), QStringLiteral("OPTSTK"),
                 QStringLiteral("OPTIDX")};
    else if (exchange == QLatin1String("NSE-CD") || exchange == QLatin1String("BSE-CD"))
        types = {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR")};
    else
        types = {QStringLiteral("FUTCOM"), QStringLiteral("FUTIDX"), QStringLiteral("OPTFUT")};
    // The order shown is alphabetical whatever the order above: NSE-FO starts with FUTIDX, FUTIVX,
    // FUTSTK.
    types.sort();
    return types;
}

// The first three letters decide, so OPTFUT counts as an option although it also contains FUT.
bool isOptionType(const QString& type) { return type.trimmed().left(3).compare(QLatin1String("OPT"), Qt::CaseInsensitive) == 0; }

// Narrower than multipliersEnabled: an exchange ending in "-FO" is not editable here, and the name
// must match exactly, without trimming or a change of case.
bool seriesMultipliersEditable(const QString& exchange) {
    return exchange == QLatin1String("MCX") || exchange == QLatin1String("NCDEX") ||
           exchange == QLatin1String("NSE-CD") || exchange == QLatin1String("BSE-CD");
}

QString seriesHelpText() {
    return QStringList{QStringLiteral("SERIES CODE FORMAT :"),
                       QString(),
                       QStringLiteral("Bse Code"),
                       QStringLiteral("+ Series Type"),
                       QStringLiteral("   ('F' - Future, 'P' - Option)"),
                       QStringLiteral("+ Year ('03')"),
                       QStringLiteral("+ Month ('03' - March)"),
                       QStringLiteral("+ ' ' + Strike Price + ' '"),
                       QStringLiteral("+ Call/Put ('CA' - Call, 'PA' - Put)"),
                       QString(),
                       QStringLiteral("Example:"),
                       QStringLiteral("  FUTSTK -> '325F0303',"),
                       QStringLiteral("  OPTSTK -> '325P0303 300 CA'"),
                       QString(),
                       QStringLiteral("SERIES NAME FORMAT :"),
                       QString(),
                       QStringLiteral("Scrip Name"),
                       QStringLiteral("+ Series Type ('FUT' - FUTSTK)"),
                       QStringLiteral("+ Month ('MAR' - March)"),
                       QStringLiteral("+ Strike Price"),
                       QStringLiteral("+ Call/Put ('CA' - Call, 'PA' - Put)"),
                       QString(),
                       QStringLiteral("Example :"),
                       QStringLiteral("  FUTSTK -> 'RELIANCE FUT MAR',"),
                       QStringLiteral("  OPTSTK -> 'RELIANCE MAR 300 CA'")}
        .join(QStringLiteral("\r\n"));
}

std::optional<ProductInfo> seriesProduct(Database& db, const QString& exCode, const QString& productCode) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ScpName, MktLot, NseSymbol, Multiplier, QuotMultiplier FROM "
                                         "ScriptEquity WHERE ExCode = ? AND ScpCode = ? ORDER BY ScpCode"),
                          {exCode, productCode.trimmed()});
    if (!q.next())
        return std::nullopt;
    // Filled by position, so the columns of the SELECT must stay in the order of ProductInfo's
    // fields.
    return ProductInfo{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4))};
}

// Looks across all exchanges, whereas addSeries looks for a duplicate within one exchange.
bool seriesCodeExists(Database& db, const QString& scpCode) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Script WHERE ScpCode = ? LIMIT 1"), {scpCode.trimmed()}).isValid();
}

std::optional<SeriesValues> readSeries(Database& db, const QString& exCode, const QString& scpCode) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ExCode, ProductCode, ScpType, OpType, MktLot, Multiplier, "
                                         "QuotMultiplier, StrikePrice, ExpiryDate, NseSymbol, ScpCode, ScpName "
                                         "FROM Script WHERE ExCode = ? AND ScpCode = ?"),
                          {exCode, scpCode});
    if (!q.next())
        return std::nullopt;
    SeriesValues v;
    // The pointers stand in the order of the SELECT, so column 7, StrikePrice, lands in
    // strikePrice. A new column needs the same place in both lists and a higher loop bound.
    QString* fields[] = {&v.exCode,         &v.productCode, &v.scpType,    &v.opType,    &v.mktLot,  &v.multiplier,
                         &v.quotMultiplier, &v.strikePrice, &v.expiryDate, &v.nseSymbol, &v.scpCode, &v.scpName};
    for (int i = 0; i < 12; ++i)
        *fields[i] = text(q.value(i));
    return v;
}

FieldCheck checkSeriesMktLot(const QString& t) {
    // Must come before the comparison: Val reports no failure of its own, so text that is no
    // number would otherwise be judged by whatever value Val gives it.
    if (!vb::IsNumeric(t.trimmed()))
        return {QStringLiteral("Market Lot must be numeric."), QStringLiteral("0")};
    if (vb::Val(t.trimmed()) <= 0)
        return {QStringLiteral("Market lot must be grater than zero."), QStringLiteral("0")};
    return {};
}

FieldCheck checkSeriesMultiplier(const QString& t) {
    // Only the form is tested, so zero passes. The typed text stays in the box on failure, unlike
    // the quotation multiplier, which goes back to 1.
    if (!vb::IsNumeric(t.trimmed()))
        return {QStringLiteral("Invalid multiplier."), std::nullopt};
    return {};
}

FieldCheck checkSeriesQuotMultiplier(const QString& t) {
    if (!vb::IsNumeric(t.trimmed()))
        return {QStringLiteral("Invalid quot. multiplier."), QStringLiteral("1")};
    return {};
}

FieldCheck checkSeriesStrikePrice(const QString& t) {
    if (!vb::IsNumeric(t.trimmed()))
        return {QStringLiteral("Strike price must be numeric."), QStringLiteral("0")};
    // Zero is allowed here, unlike for the market lot; -1 is refused and the box goes back to 0.
    if (vb::Val(t.trimmed()) < 0)
        return {QStringLiteral("Strike price can not be less than zero."), QStringLiteral("0")};
    return {};
}

std::optional<QPair<QString, QString>> generateSeriesCode(const SeriesValues& v) {
    // The expiry goes into both code and name, so without a readable date the caller gets nothing
    // instead of a code with zeros in the date's place.
    const std::optional<QDate> expiry = vb::parseDate(v.expiryDate.trimmed());
    if (!expiry)
        return std::nullopt;
    // The parts are trimmed because they are copied as they stand: a blank after the product code
    // would end up in the middle of the series code.
    const QString both = seriesCodeText(v.productCode.trimmed(), v.nseSymbol.trimmed(), v.scpType.trimmed(), *expiry,
                                        v.strikePrice.trimmed(), v.opType.trimmed());
    // Splits at the first bar, so the product code must not contain one. "325F030327|ABC MAR FUT"
    // gives "325F030327" as the code and "ABC MAR FUT" as the name.
    const qsizetype bar = both.indexOf(QLatin1Char('|'));
    return QPair<QString, QString>(both.left(bar), both.mid(bar + 1));
}

bool seriesComplete(const SeriesValues& v) {
    // Strike, expiry and option type are not looked at here; an unreadable expiry shows up in
    // generateSeriesCode.
    for (const QString* t : {&v.exCode, &v.scpType, &v.productCode, &v.scpCode, &v.scpName, &v.nseSymbol})
        if (t->trimmed().isEmpty())
            return false;
    for (const QString* t : {&v.mktLot, &v.multiplier, &v.quotMultiplier})
        if (!vb::IsNumeric(t->trimmed()))
            return false;
    return true;
}

SeriesSave addSeries(Database& db, const SeriesValues& v) {
    Transaction t(db);
    // The same code on another exchange is no duplicate. Returning here leaves the transaction
    // uncommitted, with nothing written.
    if (db.scalar(QStringLiteral("SELECT 1 FROM Script WHERE ExCode = ? AND ScpCode = ? LIMIT 1"),
                  {v.exCode, v.scpCode.trimmed()})
            .isValid())
        return SeriesSave::Duplicate;
    // Values are bound by position, so the column list and the value list must keep the same
    // order. The expiry goes in as trimmed text, while strike, lot and multipliers go in as
    // numbers.
    db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                           "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {v.exCode, v.scpCode.trimmed(), v.scpName.trimmed(), number(v.strikePrice), v.expiryDate.trimmed(),
             number(v.mktLot), number(v.multiplier), number(v.quotMultiplier), v.scpType, v.opType,
             v.nseSymbol.trimmed(), v.productCode.trimmed()});
    t.commit();
    return SeriesSave::Saved;
}

SeriesSave editSeries(Database& db, const SeriesValues& v) {
    Transaction t(db);
    const QString code = v.scpCode.trimmed();
    // One trade of the series in a settlement whose BillPrc is not 0 blocks the edit before
    // anything is written. COALESCE makes a NULL count as 0, that is, not billed, and the inner
    // join leaves out trades without a matching settlement.
    if (db.scalar(QStringLiteral("SELECT 1 FROM Trade INNER JOIN Settlement ON Settlement.ExCode = Trade.ExCode "
                                 "AND Settlement.SettCode = Trade.SettCode WHERE Trade.ExCode = ? AND "
                                 "Trade.ScpCode = ? AND COALESCE(Settlement.BillPrc, 0) <> 0 LIMIT 1"),
                  {v.exCode, code})
            .isValid())
        return SeriesSave::Billed;
    // Exchange and code only find the row and are not changed, so the trades that refer to the
    // series by them still match.
    db.exec(QStringLiteral("UPDATE Script SET ScpName = ?, StrikePrice = ?, ExpiryDate = ?, MktLot = ?, Multiplier = ?, "
                           "QuotMultiplier = ?, ScpType = ?, OpType = ?, NseSymbol = ?, ProductCode = ? "
                           "WHERE ExCode = ? AND ScpCode = ?"),
            {v.scpName.trimmed(), number(v.strikePrice), v.expiryDate.trimmed(), number(v.mktLot),
             number(v.multiplier), number(v.quotMultiplier), v.scpType, v.opType, v.nseSymbol.trimmed(),
             v.productCode.trimmed(), v.exCode, code});
    // Trade rows hold their own name and multiplier, so existing trades are given the new values.
    // Running this before the commit makes series and trades change together or not at all.
    db.exec(QStringLiteral("UPDATE Trade SET ScpName = ?, Multiplier = ? WHERE ExCode = ? AND ScpCode = ?"),
            {v.scpName.trimmed(), number(v.multiplier), v.exCode, code});
    t.commit();
    return SeriesSave::Saved;
}

} // namespace quillon::masters
