/*
 * Turns one split line of a futures and options trade file into a staged row, by copying fixed
 * field positions into named columns. The online and ftp layouts first call a shared reader for
 * the trade, contract, side, quantity and price, passing the expiry in their own wording, and then
 * add the fields whose places differ. The NSE-CD layouts use the same shared readers. The third
 * layout takes its contract apart itself. A field that cannot be read raises LineError, so a row
 * may be half filled when one is thrown.
 */
#include "NseFoReaders.h"

#include "VB.h"

namespace quillon::trades {

namespace {

// Turns "" into "0"; a text of blanks is not empty and passes through unchanged.
QString zeroWhenBlank(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

} // namespace

QString onlineExpiry(const Line& line, int field) {
    return dayMonthYear(fieldDate(line, field, QStringLiteral("expiry date"))).toUpper();
}

// The code is compared as a number, not as text. 1 is tested first, so with AnyNumber a 0 or a 3
// falls through to "S", while with OneOrTwo the same 3 throws.
QString buySellFromCode(const Line& line, int field, SideCodes codes) {
    const double code = numberField(line, field, QStringLiteral("buy/sell"));
    if (code == 1) return QStringLiteral("B");
    if (code == 2 || codes == SideCodes::AnyNumber) return QStringLiteral("S");
    throw LineError(fieldError(line, field, QStringLiteral("buy/sell"), QStringLiteral("is neither 1 nor 2.")));
}

// Fields 10 to 12 and 16 to 18 are left to the caller because the layouts disagree on them: NSE-FO
// takes the market type from field 10 and the branch from 12, NSE-CD takes them from 12 and 11.
void readOnlineTrade(const Line& line, const QString& expiry, StagedRow& row, SideCodes codes) {
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cInstType] = line.at(2);
    row[cSymbol] = line.at(3);
    row[cExpDt] = expiry;
    row[cStrikePrice] = strikeOrZero(line.at(5));
    row[cOptType] = line.at(6);
    row[cSecName] = line.at(7);
    row[cBookType] = line.at(8);
    row[cBookTypeName] = line.at(9);
    row[cBuySell] = buySellFromCode(line, 13, codes);
    row[cTrdQty] = quantityField(line, 14);
    row[cPrice] = priceField(line, 15);
}

void readOnlineTail(const Line& line, StagedRow& row) {
    row[cOpnCloseFlg] = line.at(19);
    row[cCUFlag] = line.at(20);
    row[cActivityTime] = line.at(21);
    row[cLModiTime] = line.at(22);
    row[cOrdNo] = line.at(23);
    row[cOppBrkId] = line.at(24);
}

// Rewrites each distinct expiry text once and keeps it in m_expiries under the text as the file
// gives it. The cache changes inside a const method, so two threads must not read through one
// layout object.
void NseFoOnlineLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    auto known = m_expiries.constFind(line.at(4));
    if (known == m_expiries.cend()) {
        // Bounds the cache when a file brings very many expiry texts. Clearing here is harmless
        // because known is set again by the insert that follows.
        if (m_expiries.size() > 4096) m_expiries.clear();
        // onlineExpiry runs before the insert, so a text that is no date throws without being
        // cached and is refused again on the next line that has it.
        known = m_expiries.insert(line.at(4), onlineExpiry(line, 4));
    }
    readOnlineTrade(line, *known, row, SideCodes::OneOrTwo);
    readOnlineTail(line, row);
    row[cTScpCD] = line.at(3);
    row[cMktType] = line.at(10);
    row[cUserId] = line.at(11);
    row[cBranchNo] = zeroWhenBlank(line.at(12));
    row[cProCli] = line.at(16);
    row[cClientCode] = line.at(17);
    row[cUcc] = line.at(17);
    row[cParticipant] = zeroWhenBlank(line.at(18));
    row[cTExCode] = ctx.formatExchange;
}

// Compared with the online order, symbol and instrument type change places (fields 2 and 3), and
// side, quantity and price sit one field earlier, at 12 to 14.
void readNseFtpTrade(const Line& line, const QString& expiry, StagedRow& row, SideCodes codes) {
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cSymbol] = line.at(2);
    row[cTScpCD] = line.at(2);
    row[cInstType] = line.at(3);
    row[cExpDt] = expiry;
    row[cStrikePrice] = strikeOrZero(line.at(5));
    row[cOptType] = line.at(6);
    row[cSecName] = line.at(7);
    row[cBookType] = line.at(8);
    row[cBookTypeName] = line.at(9);
    row[cBuySell] = buySellFromCode(line, 12, codes);
    row[cTrdQty] = quantityField(line, 13);
    row[cPrice] = priceField(line, 14);
    row[cActivityTime] = line.at(19);
    row[cLModiTime] = line.at(20);
    row[cOrdNo] = line.at(21);
}

void NseFoFtpLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    readNseFtpTrade(line, expiryAsWritten(line, 4), row, SideCodes::OneOrTwo);
    row[cMktType] = line.at(10);
    row[cBranchNo] = line.at(11);
    row[cClientCode] = line.at(16);
    row[cUcc] = line.at(16);
    row[cUserId] = line.at(17);
    row[cProCli] = line.at(17);
    row[cOppBrkId] = line.at(22);
    row[cTExCode] = ctx.formatExchange;
}

// Takes "NIFTY~F:27-Mar-2008" apart at the colon (7) and the tilde (5) into symbol NIFTY, kind F
// and the expiry. Contract and side are checked before the row is touched; trade number, quantity
// and price are read while it is being filled.
void NseFoOrionWebLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    // The contract: "SYMBOL~K:expiry".
    const QString contract = line.at(2);
    const int colon = contract.indexOf(u':');
    const QString head = colon < 0 ? QString() : contract.left(colon);
    // The tilde is looked for in front of the colon, so one that stands after it does not make a
    // contract.
    const int tilde = head.indexOf(u'~');
    if (colon < 0 || tilde < 0)
        throw LineError(fieldError(line, 2, QStringLiteral("contract"),
                                   QStringLiteral("is not a contract of the form SYMBOL~F:expiry.")));
    const QString symbol = head.left(tilde).trimmed();
    // Stops at a second tilde: "NIFTY~F~1" still gives the kind F.
    const QString kind = head.mid(tilde + 1).section(u'~', 0, 0);
    const std::optional<QDate> expiry = vb::parseDate(contract.mid(colon + 1).trimmed());
    if (!expiry)
        throw LineError(fieldError(line, 2, QStringLiteral("contract"), QStringLiteral("has no expiry date.")));
    static const QStringList indices = {QStringLiteral("NIFTY"), QStringLiteral("CNXIT"), QStringLiteral("BANKNIFTY")};
    // The index names must match exactly, capitals included. NIFTY with kind F gives FUTIDX, a
    // symbol outside the list gives FUTSTK.
    const QString instType = (kind == QLatin1String("F") ? QStringLiteral("FUT") : QStringLiteral("OPT")) +
                             (indices.contains(symbol) ? QStringLiteral("IDX") : QStringLiteral("STK"));
    // The month cut below counts on a two-digit day: from "3 Mar 2008" it would take "ar ".
    const QString expDt = dayMonthYear(*expiry);
    const QString month = expDt.mid(3, 3);  // "Mar" of "03 Mar 2008"

    const QString buySell = line.at(3);
    if (buySell != QLatin1String("B") && buySell != QLatin1String("S"))
        throw LineError(fieldError(line, 3, QStringLiteral("buy/sell"), QStringLiteral("is neither B nor S.")));

    row[cTradeNo] = tradeNoField(line, 12);
    // Columns this export has no field for are staged as empty text instead of being left unset.
    row[cTradeStatus] = QStringLiteral("");
    row[cInstType] = instType;
    row[cSymbol] = symbol;
    row[cTScpCD] = symbol;
    row[cExpDt] = expDt;
    row[cStrikePrice] = 0.0;
    row[cOptType] = QStringLiteral("");
    row[cSecName] = symbol.toUpper() + u' ' + month + QStringLiteral(" FUT");
    row[cBookType] = QStringLiteral("");
    row[cBookTypeName] = QStringLiteral("");
    row[cMktType] = QStringLiteral("");
    row[cUserId] = line.at(14);
    row[cBranchNo] = line.at(14);
    row[cBuySell] = buySell;
    row[cTrdQty] = quantityField(line, 4);
    row[cPrice] = priceField(line, 5);
    row[cProCli] = QStringLiteral("1");
    row[cClientCode] = line.at(9);
    row[cUcc] = line.at(9);
    row[cParticipant] = QStringLiteral("0");
    row[cOpnCloseFlg] = QStringLiteral("");
    row[cCUFlag] = QStringLiteral("");
    // The line has one time field, so it serves as activity time and as last modified time.
    row[cActivityTime] = line.at(7);
    row[cLModiTime] = line.at(7);
    row[cOrdNo] = line.at(13);
    row[cOppBrkId] = QStringLiteral("");
}

} // namespace quillon::trades
