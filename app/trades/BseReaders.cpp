/*
 * Turns lines of BSE trade files into staged rows for derivatives, cash and currency trades. For a
 * line, a layout's read picks fields by fixed position, counted from 0, converts and checks some
 * of them, and fills the columns of a StagedRow. The filter methods look at the same field that
 * read stages as client or terminal, so filter and row agree. In the two-sided layouts one field
 * decides between buy and sell, and the other column positions follow from that. Some read
 * methods, though const, keep converted dates between lines in mutable members, so one layout
 * object must not serve two threads at once.
 */
#include "BseReaders.h"

#include "NseFoReaders.h"
#include "VB.h"

namespace quillon::trades {

namespace {

const QString kZero = QStringLiteral("0");
const QString kCli = QStringLiteral("CLI");

} // namespace

// The returned reference points at the member, so its text holds only until a call with another
// date. The callers here append to it at once, which makes a new string.
const QString& TradeDateText::written(const Line& line, int field) {
    // The field's text is the cache key. Before the first call both members are empty, so a blank
    // field would equal m_field; the test of m_written sends it through the conversion all the
    // same.
    if (line.at(field) != m_field || m_written.isEmpty()) {
        // The key is stored after the text, so a conversion that throws leaves the old key and
        // text as a matching pair.
        m_written = dayMonthYear(fieldDate(line, field, QStringLiteral("trade date")));
        m_field = line.at(field);
    }
    return m_written;
}

namespace {

// A price the file gives in paise, in rupees to four decimals.
double paise(const Line& line, int field) {
    // The division comes before the price check and the rounding, so both work on rupees: 123456
    // in the file becomes 1234.56.
    const QString name = QStringLiteral("price in paise");
    return fourDecimals(checkedPrice(line, field, name, numberField(line, field, name) / 100.0));
}

// The instrument type of a BSE instrument code; nothing for a code outside
// the four.
std::optional<QString> instrumentOf(const QString& code, const char* const (&codes)[4]) {
    // Position pairs this array with the caller's: codes[2] is "EF" for the ftp file and "SF" for
    // the online file, and both give FUTSTK. A caller must list its codes in this order; the array
    // reference in the signature rejects another length at compile time.
    static const char* const types[] = {"FUTIDX", "OPTIDX", "FUTSTK", "OPTSTK"};
    for (int i = 0; i < 4; ++i)
        if (code == QLatin1String(codes[i])) return QString(QLatin1String(types[i]));
    return std::nullopt;
}

// The field of the line's own side of a two-sided layout: `buy` on a buy,
// the field after it on a sale.
int sideField(bool buy, int buyField) { return buy ? buyField : buyField + 1; }

// A two-sided line has every field of its own side.
void requireSide(const Line& line, bool buy, int lastBuyField) {
    // The highest index plus one is the number of fields asked for: with lastBuyField 41, a buy
    // needs 42 fields and a sale 43. The fieldCount of the two-sided layouts is far lower (16 and
    // 15), so this check has to come before the far columns are read.
    requireFields(line, sideField(buy, lastBuyField) + 1,
                  buy ? QStringLiteral("a buy line") : QStringLiteral("a sell line"));
}

bool bseFoOnlineBuy(const Line& line) { return !line.at(12).isEmpty(); }
// The tested field is also the buyer's participant, which read stages; on a sale the participant
// comes from field 11.
bool bseCdFtpBuy(const Line& line) { return !line.at(10).isEmpty(); }

// The party filter and read both decide by this test, so they agree on which lines belong to the
// client "PRO".
bool ownAccount(const Line& line) { return rawField(line, 13, u'|') == QLatin1String("OWN"); }

} // namespace

// The expiry is worked out before the row is touched, so a contract name without a usable month
// stops the line with no column set.
void BseFoFtpLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    // The contract name ends in the expiry's month and year ("JAN2008");
    // a file has few of them.
    const QString& name = line.at(3);
    // For a name shorter than seven characters right(7) gives the whole name, which the length
    // test below refuses.
    const QString monthYear = name.right(7);
    auto known = m_expiries.constFind(monthYear);
    if (known == m_expiries.cend()) {
        const QString month = monthYear.left(3);
        const QString year = monthYear.mid(3);
        const auto allOf = [](const QString& text, bool (QChar::*test)() const) {
            for (const QChar c : text)
                if (!(c.*test)()) return false;
            return true;
        };
        // "JAN2008" is split into "JAN" and "2008" and parsed as "01 JAN 2008"; only the month and
        // year of that date go on to GetExpiryDate. The tests of length, letters and digits come
        // first, so a tail of another shape does not reach the date parser.
        const std::optional<QDate> first =
            monthYear.size() == 7 && allOf(month, &QChar::isLetter) && allOf(year, &QChar::isDigit)
                ? vb::parseDate(QStringLiteral("01 ") + month + u' ' + year)
                : std::nullopt;
        if (!first)
            throw LineError(fieldError(line, 3, QStringLiteral("contract name"),
                                       QStringLiteral("does not end in a month and year such as JAN2008.")));
        // This bounds the cache at 4097 entries. clear() invalidates iterators into the hash, so
        // known must be set again from insert() before it is used.
        if (m_expiries.size() > 4096) m_expiries.clear();
        known = m_expiries.insert(monthYear, GetExpiryDate(first->month(), first->year()));
    }
    static const char* const codes[] = {"IF", "IO", "EF", "EO"};
    const QString symbol = line.at(0).left(3);

    row[cSymbol] = symbol;
    row[cTScpCD] = symbol;
    // The code as the file writes it decides; an unknown one is staged as it is.
    row[cInstType] = instrumentOf(rawField(line, 1, u'|'), codes).value_or(line.at(1));
    row[cSecName] = name;
    row[cExpDt] = *known;
    row[cBuySell] = line.at(4);
    row[cTrdQty] = quantityField(line, 5);
    row[cPrice] = priceField(line, 6);
    row[cClientCode] = line.at(7);
    row[cUcc] = line.at(7);
    row[cMktType] = line.at(8);
    row[cTradeNo] = tradeNoField(line, 10);
    row[cActivityTime] = line.at(11) + u' ' + line.at(12);
    row[cLModiTime] = line.at(13) + u' ' + line.at(14);
    row[cOrdNo] = line.at(15);
    row[cTradeStatus] = kZero;
    row[cStrikePrice] = 0.0;
    row[cOptType] = kZero;
    row[cBookType] = kZero;
    row[cBookTypeName] = kZero;
    row[cUserId] = QStringLiteral("");
    row[cBranchNo] = kZero;
    row[cProCli] = kCli;
    row[cParticipant] = kZero;
    row[cOpnCloseFlg] = kZero;
    row[cCUFlag] = kZero;
    row[cOppBrkId] = kZero;
    row[cTExCode] = ctx.formatExchange;
}

QString BseFoOnlineLayout::partyFilterText(const Line& line) const {
    const bool buy = bseFoOnlineBuy(line);
    // The filter makes its own length check, so it does not depend on read having run first.
    requireSide(line, buy, 41);
    return line.at(sideField(buy, 35));
}

void BseFoOnlineLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    const bool buy = bseFoOnlineBuy(line);
    requireSide(line, buy, 41);
    static const char* const codes[] = {"IF", "IO", "SF", "SO"};
    auto known = m_expiries.constFind(line.at(8));
    if (known == m_expiries.cend()) {
        if (m_expiries.size() > 4096) m_expiries.clear();
        // The key is the date as the file writes it, so a repeated expiry is converted once; two
        // spellings of one date take two entries.
        known = m_expiries.insert(line.at(8), vb::dateText(fieldDate(line, 8, QStringLiteral("expiry date"))));
    }
    // This refers to the text inside the cache. It stays valid because nothing more is inserted
    // during this call.
    const QString& expiry = *known;
    // A blank strike (a future's) is 0; any other text must be a number.
    const QString& strike = line.at(9);
    double strikePrice = 0.0;
    if (!strike.isEmpty()) strikePrice = numberField(line, 9, QStringLiteral("strike price"));
    QString proCli = line.at(sideField(buy, 41));
    if (proCli == QLatin1String("C")) proCli = kCli;
    else if (proCli == QLatin1String("P")) proCli = QStringLiteral("PRO");
    else if (proCli == QLatin1String("I")) proCli = QStringLiteral("INS");

    row[cTradeNo] = tradeNoField(line, 0);
    row[cActivityTime] = line.at(1);
    row[cLModiTime] = line.at(1);
    row[cTradeStatus] = line.at(2);
    // Each line stages its own instrument: a code outside the four as written.
    row[cInstType] = instrumentOf(line.at(5), codes).value_or(line.at(5));
    row[cSymbol] = line.at(7);
    row[cTScpCD] = line.at(7);
    row[cExpDt] = expiry;
    row[cStrikePrice] = strikePrice;
    row[cOptType] = line.at(10);
    // The name takes the strike as the file writes it, not the parsed number. A blank strike
    // therefore leaves two spaces in a row between the expiry and the option type.
    row[cSecName] = line.at(7) + u' ' + expiry + u' ' + strike + u' ' + line.at(10);
    row[cBuySell] = buy ? QStringLiteral("B") : QStringLiteral("S");
    row[cPrice] = priceField(line, 14);
    row[cTrdQty] = quantityField(line, 15);
    row[cUserId] = line.at(sideField(buy, 31));
    row[cBranchNo] = line.at(sideField(buy, 31));
    row[cOrdNo] = line.at(sideField(buy, 33));
    row[cClientCode] = line.at(sideField(buy, 35));
    row[cUcc] = line.at(sideField(buy, 35));
    row[cProCli] = proCli;
    row[cBookType] = kZero;
    row[cBookTypeName] = kZero;
    row[cMktType] = kZero;
    row[cParticipant] = kZero;
    row[cOpnCloseFlg] = QStringLiteral("O");
    row[cCUFlag] = QStringLiteral("C");
    row[cOppBrkId] = kZero;
    row[cTExCode] = ctx.formatExchange;
}

BseEqFtpLayout::BseEqFtpLayout(const ImportContext& ctx) : m_cut(ctx.formatExchange, ctx) {}

void BseEqFtpLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    // What the cut returns, not field 10 itself, goes into both client columns.
    const QString client = m_cut.cut(line, line.at(10));
    row[cUserId] = rawField(line, 1, u'|');
    row[cSymbol] = line.at(2);
    row[cTScpCD] = line.at(2);
    row[cSecName] = line.at(3);
    row[cPrice] = paise(line, 4);
    row[cTrdQty] = quantityField(line, 5);
    // The date stands after the time in the file (fields 9 and 8) but comes first in the staged
    // text, as in "03 Mar 2008 10:15:00".
    row[cActivityTime] = m_date.written(line, 9) + u' ' + line.at(8);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cOrdNo] = line.at(11);
    row[cBuySell] = line.at(13);
    row[cTradeNo] = tradeNoField(line, 14);
    row[cProCli] = line.at(15);
    row[cExpDt] = line.at(17);
    row[cTExCode] = ctx.formatExchange;
}

BseEqOnlineLayout::BseEqOnlineLayout(const ImportContext& ctx) : m_cut(ctx.formatExchange, ctx) {}

QString BseEqOnlineLayout::partyFilterText(const Line& line) const {
    return ownAccount(line) ? QStringLiteral("PRO") : line.at(9);
}

void BseEqOnlineLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    const bool own = ownAccount(line);
    // "PRO" replaces field 9 before the cut, so an own-account line goes through the same cut as a
    // client's line.
    const QString client = m_cut.cut(line, own ? QStringLiteral("PRO") : line.at(9));
    // The tail: ISIN (field 14 when it has 12 characters, else 15), the
    // scrip group after it, the user id four fields after it (a line of 20
    // fields or more). A line of 16 fields is group "X" without a user id.
    const qsizetype n = line.fields.size();
    QString group;
    QString userId = QStringLiteral("");
    // The tail rule would look for the group in field 15 or 16, and a line of 16 fields ends at
    // field 15, so this length is settled separately.
    if (n == 16) {
        group = QStringLiteral("X");
    } else {
        // With the ISIN in field 14 the group is field 15 and the user id field 18; with it in
        // field 15 they are fields 16 and 19.
        const int isin = line.at(14).size() == 12 ? 14 : 15;
        group = line.at(isin + 1);
        // Field 19 is the furthest the user id can stand, hence the 20 fields; on a shorter line
        // it stays empty.
        if (n >= 20) userId = rawField(line, isin + 4, u'|');
    }
    if (group.isEmpty()) group = QStringLiteral("B");

    row[cSymbol] = line.at(0);
    row[cTScpCD] = line.at(0);
    row[cSecName] = line.at(1);
    row[cTradeNo] = tradeNoField(line, 2);
    row[cPrice] = paise(line, 3);
    row[cTrdQty] = quantityField(line, 4);
    row[cActivityTime] = m_date.written(line, 8) + u' ' + line.at(7);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cBuySell] = line.at(10);
    row[cOrdNo] = line.at(12);
    row[cProCli] = own ? QStringLiteral("PRO") : line.at(13);
    // The expiry column carries the scrip group here, as a cash trade has no expiry.
    row[cExpDt] = group;
    row[cUserId] = userId;
    row[cTExCode] = ctx.formatExchange;
}

std::optional<QString> BseCdFtpLayout::terminalFilterText(const Line& line) const {
    const bool buy = bseCdFtpBuy(line);
    // The check reaches to the client column, beyond the terminal column read here, so a short
    // line is judged alike in both filters and in read.
    requireSide(line, buy, 34);
    return line.at(sideField(buy, 30));
}

QString BseCdFtpLayout::partyFilterText(const Line& line) const {
    const bool buy = bseCdFtpBuy(line);
    requireSide(line, buy, 34);
    return line.at(sideField(buy, 34));
}

void BseCdFtpLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    const bool buy = bseCdFtpBuy(line);
    requireSide(line, buy, 34);
    // "26-JUN-2009" is staged "26 JUN 2009"; it must still read as a date.
    const QString expiry = QString(line.at(6)).replace(u'-', u' ');
    // The parsed date is not kept: the test only guards the text, which is staged with its spaces.
    if (!vb::parseDate(expiry))
        throw LineError(fieldError(line, 6, QStringLiteral("expiry date"), QStringLiteral("is not a date.")));

    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(2);
    row[cMktType] = line.at(3);
    row[cInstType] = line.at(4);
    row[cSymbol] = line.at(5);
    row[cSecName] = line.at(5);
    row[cTScpCD] = line.at(5);
    row[cExpDt] = expiry;
    row[cStrikePrice] = strikeOrZero(line.at(7));
    row[cOptType] = line.at(8);
    row[cParticipant] = line.at(sideField(buy, 10));
    row[cBuySell] = buy ? QStringLiteral("B") : QStringLiteral("S");
    row[cPrice] = priceField(line, 12);
    row[cActivityTime] = line.at(13);
    row[cLModiTime] = line.at(13);
    row[cTrdQty] = quantityField(line, 14);
    row[cUserId] = line.at(sideField(buy, 30));
    row[cBranchNo] = line.at(sideField(buy, 30));
    row[cOrdNo] = line.at(sideField(buy, 32));
    row[cClientCode] = line.at(sideField(buy, 34));
    row[cUcc] = line.at(sideField(buy, 34));
    row[cBookType] = QStringLiteral("C");
    row[cBookTypeName] = QStringLiteral("C");
    row[cProCli] = kCli;
    row[cOpnCloseFlg] = QStringLiteral("OPEN");
    row[cCUFlag] = QStringLiteral("COVER");
    row[cOppBrkId] = QStringLiteral("");
    row[cTExCode] = ctx.formatExchange;
}

void BseCdOnlineLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    // This call comes first, so the assignments below have the last word on any column that both
    // set.
    readOnlineTrade(line, onlineExpiry(line, 4), row, SideCodes::AnyNumber);
    row[cTScpCD] = line.at(3);
    row[cClientCode] = line.at(11);
    row[cUcc] = line.at(11);
    row[cMktType] = line.at(12);
    row[cUserId] = line.at(17);
    row[cBranchNo] = line.at(17);
    row[cParticipant] = line.at(18);
    row[cLModiTime] = line.at(21);
    row[cActivityTime] = line.at(22);
    row[cOrdNo] = line.at(23);
    row[cProCli] = kCli;
    row[cOpnCloseFlg] = QStringLiteral("OPEN");
    row[cCUFlag] = QStringLiteral("COVER");
    row[cOppBrkId] = QStringLiteral("");
    row[cTExCode] = ctx.formatExchange;
}

} // namespace quillon::trades
