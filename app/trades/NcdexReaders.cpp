/*
 * Turns the lines of the NCDEX online and ftp trade files into staged rows. The online layout
 * leaves the common fields to shared helpers and fills in the rest. The ftp layout has two forms,
 * chosen once from the file name: a plain one, and TR01, where many values lie in one of two
 * alternative fields. Its filters pick their fields by the same choice as its reading, so that
 * both work on the same terminal and client code.
 */
#include "NcdexReaders.h"

#include "IniFile.h"
#include "NseFoReaders.h"
#include "VB.h"

#include <cmath>

namespace quillon::trades {

namespace {

QString setting(const ImportContext& ctx, const char* key) {
    return ReadINI(ctx.exchange, ctx.iniPrefix + QLatin1String(key), ctx.configPath);
}

// The text is taken by value, so the line's own field keeps its apostrophes.
QString withoutApostrophes(QString text) { return text.remove(u'\''); }

// The first field wins when both are filled; when both are blank the result is blank.
const QString& pairField(const Line& line, int first, int second) {
    return line.at(first).isEmpty() ? line.at(second) : line.at(first);
}

// The last seven characters of the trade number, read as a number.
QString tr01TradeNo(const Line& line) {
    // "200900001234" gives "0001234" and so "1234". Numbers that differ only before their last
    // seven characters become the same.
    const std::optional<double> v = fileNumber(line.at(0).right(7));
    if (!v)
        throw LineError(fieldError(line, 0, QStringLiteral("trade number"),
                                   QStringLiteral("does not end in a number (its last seven characters).")));
    // Whole numbers are written without decimals or exponent; others keep up to 15 significant
    // digits, so "12.5" stays "12.5".
    const double whole = std::trunc(*v);
    return whole == *v ? QString::number(qint64(whole)) : QString::number(*v, 'g', 15);
}

} // namespace

NcdexOnlineLayout::NcdexOnlineLayout(const ImportContext& ctx)
    : m_prefix(setting(ctx, "ClientCodeAddition")) {}

void NcdexOnlineLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    // The two helpers run first, so the assignments after them have the last word on their
    // columns.
    readOnlineTrade(line, onlineExpiry(line, 4), row, SideCodes::AnyNumber);
    readOnlineTail(line, row);
    row[cSecName] = withoutApostrophes(line.at(7));
    row[cMktType] = line.at(10);
    row[cUserId] = line.at(11);
    row[cBranchNo] = line.at(12);
    row[cProCli] = line.at(16);
    // Unlike the MCX client code, this one is not trimmed after the prefix is added.
    const QString client = m_prefix + line.at(17);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cParticipant] = line.at(18);
}

NcdexFtpLayout::NcdexFtpLayout(const ImportContext& ctx)
    : m_tr01(ctx.file.contains(QLatin1String("TR01"), Qt::CaseSensitive)),
      m_userRemarks(setting(ctx, "UserRemarks") == QLatin1String("Yes")),
      m_prefix(setting(ctx, "ClientCodeAddition")) {}

QString NcdexFtpLayout::clientCode(const Line& line) const {
    // The plain form ignores UserRemarks.
    if (!m_tr01) return m_prefix + line.at(16);
    const QString& remarks = pairField(line, 36, 37);
    // Remarks replace the whole code, so the prefix is left out.
    if (m_userRemarks && !remarks.isEmpty()) return remarks;
    return m_prefix + pairField(line, 34, 35);
}

std::optional<QString> NcdexFtpLayout::terminalFilterText(const Line& line) const {
    // These are the fields that read stages as the user id, so a change here belongs there too.
    return m_tr01 ? pairField(line, 30, 31) : line.at(10);
}

QString NcdexFtpLayout::partyFilterText(const Line& line) const { return clientCode(line); }

void NcdexFtpLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    if (m_tr01) readTr01(line, row);
    else readPlain(line, row);
    // Set after either form, since clientCode makes the choice between them itself.
    const QString client = clientCode(line);
    row[cClientCode] = client;
    row[cUcc] = client;
}

void NcdexFtpLayout::readPlain(const Line& line, StagedRow& row) const {
    const QString empty = QStringLiteral("");
    row[cTradeNo] = tradeNoField(line, 0);
    row[cTradeStatus] = line.at(1);
    row[cSymbol] = line.at(2);
    row[cInstType] = line.at(3);
    row[cExpDt] = expiryAsWritten(line, 4);
    row[cStrikePrice] = strikeOrZero(line.at(5));
    row[cOptType] = line.at(6);
    row[cSecName] = withoutApostrophes(line.at(7));
    row[cBookType] = line.at(8);
    row[cBookTypeName] = empty;
    row[cMktType] = line.at(9);
    row[cUserId] = line.at(10);
    row[cCUFlag] = line.at(11);
    row[cBranchNo] = empty;
    row[cBuySell] = buySellFromCode(line, 12, SideCodes::AnyNumber);
    row[cTrdQty] = quantityField(line, 13);
    row[cPrice] = priceField(line, 14);
    row[cProCli] = line.at(15);
    row[cParticipant] = line.at(17);
    row[cOpnCloseFlg] = empty;
    row[cActivityTime] = line.at(19);
    row[cOrdNo] = line.at(21);
}

// The side rests on field 10 alone: filled means "B", and a blank one means "S" without a look at
// any other field.
void NcdexFtpLayout::readTr01(const Line& line, StagedRow& row) const {
    const QString empty = QStringLiteral("");
    row[cTradeNo] = tr01TradeNo(line);
    row[cTradeStatus] = line.at(2);
    row[cMktType] = line.at(3);
    row[cInstType] = line.at(4);
    row[cSymbol] = line.at(5);
    row[cSecName] = withoutApostrophes(line.at(5));
    row[cExpDt] = expiryAsWritten(line, 6);
    row[cStrikePrice] = strikeOrZero(line.at(7));
    row[cOptType] = line.at(8);
    // The buy side's field alone says the side.
    row[cBuySell] = line.at(10).isEmpty() ? QStringLiteral("S") : QStringLiteral("B");
    row[cPrice] = priceField(line, 12);
    row[cActivityTime] = line.at(13);
    row[cTrdQty] = quantityField(line, 14);
    // The pairs here are nested, not side by side: branch in 16 or 19, participant in 17 or 18.
    row[cBranchNo] = pairField(line, 16, 19);
    row[cParticipant] = pairField(line, 17, 18);
    row[cUserId] = pairField(line, 30, 31);
    row[cOrdNo] = pairField(line, 32, 33);
    row[cProCli] = pairField(line, 40, 41);
    row[cBookType] = empty;
    row[cBookTypeName] = empty;
    row[cOpnCloseFlg] = empty;
    row[cCUFlag] = empty;
}

} // namespace quillon::trades
