/*
 * Turns the lines of the MCX, MCX-EQ and MCX-FO trade files into staged rows. Each layout copies
 * fields into the row by position; the constructors of the two MCX layouts first read the settings
 * that decide those positions and the client code. In those two, the party filter and the staged
 * row take the client code from the same method, so they agree. After the last line, quantities
 * that are lots are turned into units by one SQL update over this workstation's rows in vTrdImp.
 */
#include "McxReaders.h"

#include "IniFile.h"
#include "NseFoReaders.h"
#include "VB.h"

#include <QSqlQuery>

namespace quillon::trades {

namespace {

// The company prefix goes in front of the key, not the section.
QString setting(const ImportContext& ctx, const QString& section, const char* key) {
    return ReadINI(section, ctx.iniPrefix + QLatin1String(key), ctx.configPath);
}

// The fields of the ftp layout, before and from 19/02/2005.
struct FtpFields {
    // Positions count from 0, and -1 marks a field the layout lacks. The two tables below fill the
    // members by order alone, so a member added or moved here must be added or moved in both.
    int instType, symbol, expiry, strike, optType, name, bookType, bookTypeName, mktType, userId, branchNo, buySell,
        quantity, price, proCli, client, participant, activityTime, ordNo, remarks, openClose, cuFlag;
};
// userId, client and activityTime must agree with userIdField, clientField and dateField in the
// header: 12, 18 and 22 here, 13, 19 and 24 in the wide table.
constexpr FtpFields kFtpNarrow{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 24, -1, 26, 27};
constexpr FtpFields kFtpWide{3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 26, 28, 29, 30};

const FtpFields& ftpFields(bool wide) { return wide ? kFtpWide : kFtpNarrow; }

// The client-code rule of MCX: non-blank remarks when UserRemarks is "Yes",
// else the prefix and the client field, the whole trimmed.
QString mcxClientCode(bool userRemarks, const QString& remarks, const QString& prefix, const QString& client) {
    // Remarks are taken without the prefix. Otherwise prefix "AB" and client "101" give "AB101",
    // and a blank client still gives "AB".
    if (userRemarks && !remarks.isEmpty()) return remarks;
    return (prefix + client).trimmed();
}

// A cash segment's "expiry" field: a date is written "27 MAR 2008" as the
// derivative layouts write it; other text is cut as the layout always cut
// it (two characters, three, the last four, blanks between), blank stays
// blank.
QString cashExpiry(const Line& line, int field) {
    const QString& text = line.at(field);
    if (text.isEmpty()) return text;
    // The test comes first so that only text that is a date reaches onlineExpiry.
    if (vb::parseDate(text)) return onlineExpiry(line, field);
    // The three cuts overlap in text shorter than nine characters: "ABCD" becomes "AB CD ABCD".
    return (text.left(2) + u' ' + text.mid(2, 3) + u' ' + text.right(4)).trimmed();
}

} // namespace

// Both keys come from section MCX, whatever the exchange of the import. The versions are compared
// as exact text, so "3.7" means units, and so does "3.6" with LotMulti "N".
bool mcxQuantitiesAreLots(const ImportContext& ctx) {
    const QString mcx = QStringLiteral("MCX");
    const QString version = setting(ctx, mcx, "Version");
    return setting(ctx, mcx, "LotMulti") != QLatin1String("N") &&
           (version == QLatin1String("3.5") || version == QLatin1String("3.6"));
}

// Works on the staged rows in place, so a second call would multiply them again; the layouts call
// it from afterLastLine, not per line.
void multiplyByMarketLot(Database& db, const ImportContext& ctx) {
    // The product of each symbol: the first by code when several share it
    // (each would otherwise multiply the quantity again).
    const QString lots = QStringLiteral(
        "WITH lot AS (SELECT ScpCode, NseSymbol AS symbol, MktLot AS lot FROM ("
        "SELECT ScpCode, NseSymbol, MktLot, row_number() OVER (PARTITION BY NseSymbol ORDER BY ScpCode) AS n "
        "FROM ScriptEquity WHERE ExCode = ? AND NseSymbol IS NOT NULL) WHERE n = 1) ");
    // Both statements start with the same lot query, so the same values fit both in this order:
    // the exchange, then the UID of the staged rows.
    const QVariantList values{ctx.exchange, ctx.computerName};
    // Times no lot would leave no quantity at all.
    QSqlQuery missing = db.exec(lots + QStringLiteral("SELECT lot.ScpCode, vTrdImp.Symbol FROM vTrdImp "
                                                      "JOIN lot ON vTrdImp.Symbol = lot.symbol "
                                                      "WHERE vTrdImp.UID = ? AND coalesce(lot.lot, 0) = 0 LIMIT 1"),
                                values);
    // Checked before the update, so no quantity has been multiplied when this throws. Only the
    // first product by code counts: if it has no lot, the import stops even when another product
    // with the symbol has one. The message names one product, though several may lack a lot.
    if (missing.next())
        throw LineError(QStringLiteral("The %1 product %2 (symbol %3) has no market lot, so the quantities of its "
                                       "trades cannot be turned into units. Nothing was imported.")
                            .arg(ctx.exchange, missing.value(0).toString(), missing.value(1).toString()));
    // A staged quantity of 2 with a market lot of 100 becomes 200.
    db.exec(lots + QStringLiteral("UPDATE vTrdImp SET TrdQty = TrdQty * lot.lot FROM lot "
                                  "WHERE vTrdImp.UID = ? AND vTrdImp.Symbol = lot.symbol"),
            values);
}

McxFtpLayout::McxFtpLayout(const ImportContext& ctx)
    : m_userRemarks(setting(ctx, ctx.exchange, "UserRemarks") == QLatin1String("Yes")),
      m_prefix(setting(ctx, ctx.exchange, "ClientCodeAddition")) {
    // A sauda date that is no date fails every line's date check anyway.
    const std::optional<QDate> sauda = vb::parseDate(ctx.saudaDate);
    // The sauda date alone picks the layout, not the look of the file: 18/02/2005 expects 28
    // fields, 19/02/2005 expects 31. It is settled here because the field positions the header
    // returns depend on it.
    m_wide = !sauda || *sauda >= kMcxWideFrom;
}

QString McxFtpLayout::clientCode(const Line& line) const {
    const FtpFields& f = ftpFields(m_wide);
    // The narrow layout has no remarks field, so its -1 must not reach line.at; with the empty
    // text UserRemarks has no effect there.
    return mcxClientCode(m_userRemarks, f.remarks < 0 ? QString() : line.at(f.remarks), m_prefix, line.at(f.client));
}

QString McxFtpLayout::partyFilterText(const Line& line) const { return clientCode(line); }

void McxFtpLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    const FtpFields& f = ftpFields(m_wide);
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cInstType] = line.at(f.instType);
    row[cSymbol] = line.at(f.symbol);
    row[cExpDt] = onlineExpiry(line, f.expiry);
    row[cStrikePrice] = strikeOrZero(line.at(f.strike));
    row[cOptType] = line.at(f.optType);
    // Symbol "ABC" and name "XYZ" give "ABC-XYZ"; a blank name leaves the hyphen at the end.
    row[cSecName] = line.at(f.symbol) + u'-' + line.at(f.name);
    row[cBookType] = line.at(f.bookType);
    row[cBookTypeName] = line.at(f.bookTypeName);
    row[cMktType] = line.at(f.mktType);
    row[cUserId] = line.at(f.userId);
    row[cBranchNo] = line.at(f.branchNo);
    row[cBuySell] = buySellFromCode(line, f.buySell, SideCodes::AnyNumber);
    // Still as the file gives it, possibly in lots; afterLastLine does the multiplying.
    row[cTrdQty] = quantityField(line, f.quantity);
    row[cPrice] = priceField(line, f.price);
    row[cProCli] = line.at(f.proCli);
    const QString client = clientCode(line);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cParticipant] = line.at(f.participant);
    row[cActivityTime] = line.at(f.activityTime);
    row[cOrdNo] = line.at(f.ordNo);
    row[cOpnCloseFlg] = line.at(f.openClose);
    row[cCUFlag] = line.at(f.cuFlag);
}

void McxFtpLayout::afterLastLine(Database& db, const ImportContext& ctx) const {
    if (mcxQuantitiesAreLots(ctx)) multiplyByMarketLot(db, ctx);
}

McxOnlineLayout::McxOnlineLayout(const ImportContext& ctx)
    : m_shift(setting(ctx, QStringLiteral("MCX"), "Version") == QLatin1String("3.6") ? 1 : 0),
      m_userRemarks(setting(ctx, ctx.exchange, "UserRemarks") == QLatin1String("Yes")),
      m_prefix(setting(ctx, ctx.exchange, "ClientCodeAddition")) {
    const bool odinNo = setting(ctx, ctx.exchange, "ODINFormat") == QLatin1String("No");
    // fieldCount is derived from this position. With Version "3.6" and ODINFormat other than "No"
    // the remarks lie in field 31 and a line has 32 fields.
    m_remarks = (odinNo ? 27 : 30) + m_shift;
}

QString McxOnlineLayout::clientCode(const Line& line) const {
    // The remarks field is read even when UserRemarks is off.
    return mcxClientCode(m_userRemarks, line.at(m_remarks), m_prefix, line.at(18 + m_shift));
}

QString McxOnlineLayout::partyFilterText(const Line& line) const { return clientCode(line); }

void McxOnlineLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    // Fields up to the expiry in field 5 lie before the extra field and take no shift; every later
    // one must add s. With "3.6" the strike moves from field 6 to 7 and the order number from 25
    // to 26.
    const int s = m_shift;
    const QString empty = QStringLiteral("");
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cInstType] = line.at(3);
    row[cSymbol] = line.at(4);
    row[cExpDt] = onlineExpiry(line, 5);
    row[cStrikePrice] = strikeOrZero(line.at(6 + s));
    row[cOptType] = line.at(7 + s);
    // The strike as the file writes it, not the 0 of a strike that is no number.
    row[cSecName] = line.at(8 + s) + line.at(6 + s) + line.at(7 + s);
    row[cBookType] = line.at(9 + s);
    row[cBookTypeName] = empty;
    row[cMktType] = line.at(11 + s);
    row[cUserId] = line.at(12 + s);
    row[cBranchNo] = line.at(13 + s);
    row[cBuySell] = buySellFromCode(line, 14 + s, SideCodes::AnyNumber);
    row[cTrdQty] = quantityField(line, 15 + s);
    row[cPrice] = priceField(line, 16 + s);
    row[cProCli] = line.at(17 + s);
    const QString client = clientCode(line);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cParticipant] = line.at(19 + s);
    row[cOpnCloseFlg] = empty;
    row[cCUFlag] = empty;
    row[cActivityTime] = line.at(23 + s);
    row[cOrdNo] = line.at(25 + s);
}

void McxOnlineLayout::afterLastLine(Database& db, const ImportContext& ctx) const {
    if (mcxQuantitiesAreLots(ctx)) multiplyByMarketLot(db, ctx);
}

// The positions are those of the MCX online layout with a shift of 1, but fixed. Between MCX-EQ
// and MCX-FO only the expiry and the lot step differ.
void McxEqFoLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    const QString empty = QStringLiteral("");
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cInstType] = line.at(3);
    row[cSymbol] = line.at(4);
    row[cExpDt] = m_fo ? onlineExpiry(line, 5) : cashExpiry(line, 5);
    row[cStrikePrice] = strikeOrZero(line.at(7));
    row[cOptType] = line.at(8);
    row[cSecName] = line.at(9);
    row[cBookType] = line.at(10);
    row[cBookTypeName] = empty;
    row[cMktType] = line.at(12);
    row[cUserId] = line.at(13);
    row[cBranchNo] = line.at(14);
    row[cBuySell] = buySellFromCode(line, 15, SideCodes::AnyNumber);
    row[cTrdQty] = quantityField(line, 16);
    row[cPrice] = priceField(line, 17);
    row[cProCli] = line.at(18);
    row[cClientCode] = line.at(19);
    row[cUcc] = line.at(19);
    row[cParticipant] = line.at(20);
    row[cOpnCloseFlg] = empty;
    row[cCUFlag] = empty;
    row[cActivityTime] = line.at(24);
    row[cOrdNo] = line.at(26);
}

void McxEqFoLayout::afterLastLine(Database& db, const ImportContext& ctx) const {
    // The Version and LotMulti keys of section MCX are not asked here, so they cannot switch this
    // off.
    if (m_fo) multiplyByMarketLot(db, ctx);
}

} // namespace quillon::trades
