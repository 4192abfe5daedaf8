/*
 * Reads cash, currency and spot trade lines into staged rows, and holds helpers for cutting client
 * codes, keeping blanks, rounding prices and checking field counts. The currency layouts hand most
 * of their line to the shared futures readers and then set the fields that differ; the cash and
 * spot layouts map every column themselves. Those two read their AcFilter setting once, when they
 * are built, and apply it first on each line, so a bad setting throws before the row is touched.
 */
#include "NseReaders.h"

#include "IniFile.h"
#include "NseFoReaders.h"
#include "VB.h"

#include <cmath>

namespace quillon::trades {

namespace {

const QString kCli = QStringLiteral("CLI");

// A date with no separator between its parts ("26JUN2009"), which the
// layouts rewrite with blanks.
bool runTogether(const QString& text) {
    // One separator is enough to answer no, as in "26-JUN-2009". An empty text answers yes, which
    // sends it to onlineExpiry and its date check.
    for (const QChar c : text)
        if (!c.isLetterOrNumber()) return false;
    return true;
}

} // namespace

// Does not throw on a bad setting: m_n stays unset and cut raises the error, where a line number
// is at hand. 0 means no cut.
AcFilterCut::AcFilterCut(const QString& section, const ImportContext& ctx)
    : m_section(section), m_key(ctx.iniPrefix + QStringLiteral("AcFilter")) {
    m_text = ReadINI(section, m_key, ctx.configPath).trimmed();
    if (m_text.isEmpty()) {
        m_n = 0;
        return;
    }
    const std::optional<double> v = fileNumber(m_text);
    // Accepts whole numbers from 0 to 1000000; -1 and 2.5 leave m_n unset. The range is tested
    // before the conversion, so the int cannot overflow.
    if (v && *v >= 0 && *v <= 1e6 && std::floor(*v) == *v) m_n = int(*v);
}

// With a count of 2, "ABX123" becomes "X123" and "AB" becomes empty text.
QString AcFilterCut::cut(const Line& line, const QString& code) const {
    if (!m_n)
        throw LineError(QStringLiteral("Line %1: Config.ini [%2] %3 \"%4\" is not a number of characters to cut "
                                       "from the client code.")
                            .arg(line.number)
                            .arg(m_section, m_key, m_text));
    if (*m_n == 0) return code;
    return code.size() <= *m_n ? QStringLiteral("") : code.mid(*m_n);  // empty text, never Null
}

// Finds the field by counting delimiters in the line's full text. In "a, b ,c" field 1 runs from
// position 2 to 5 and comes back as " b ". A delimiter inside quotes would count like the others.
QString rawField(const Line& line, int field, QChar delimiter) {
    if (line.text.isEmpty()) return line.at(field);
    qsizetype start = 0;
    for (int i = 0; i < field; ++i) {
        start = line.text.indexOf(delimiter, start);
        // With too few delimiters, or no full text at all, the split field is used instead.
        if (start < 0) return line.at(field);
        ++start;
    }
    qsizetype end = line.text.indexOf(delimiter, start);
    if (end < 0) end = line.text.size();
    return line.text.mid(start, end - start);
}

double fourDecimals(double value) {
    // Most prices have four decimals or fewer already.
    const double scaled = value * 10000.0;
    // Returns an exact value without a trip through text: 101.25 scales to 1012500, which is
    // whole. 1.23456 scales to 12345.6 and goes on to become 1.2346. The limit stays below 2^53,
    // beyond which every double is whole and the test would prove nothing.
    if (std::fabs(scaled) < 1e15 && std::floor(scaled) == scaled) return value;
    return vb::Format(value, QStringLiteral("0.0000")).toDouble();
}

// Sets a minimum only; a line with more fields passes.
void requireFields(const Line& line, int count, const QString& what) {
    if (line.fields.size() < count)
        throw LineError(QStringLiteral("Line %1: %2 fields; %3 of the file's layout has %4.")
                            .arg(line.number)
                            .arg(line.fields.size())
                            .arg(what)
                            .arg(count));
}

NseEqLayout::NseEqLayout(const ImportContext& ctx) : m_cut(ctx.formatExchange, ctx) {}

void NseEqLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    const QString client = m_cut.cut(line, line.at(14));
    QString series = line.at(3);
    // Has to come before the join below, or an IV trade would get "IV" added to its symbol.
    if (series == QLatin1String("IV")) series = QStringLiteral("EQ");
    QString symbol = line.at(2);
    // Symbol ABC in series BL is staged as "ABCBL"; in EQ or BE it stays "ABC".
    if (series != QLatin1String("EQ") && series != QLatin1String("BE")) symbol += series;

    row[cTradeNo] = tradeNoField(line, 0);
    row[cSymbol] = symbol;
    row[cTScpCD] = symbol;
    // Cash trades have no expiry, so the column carries the series, with IV already turned into
    // EQ.
    row[cExpDt] = series;
    row[cSecName] = QString(line.at(4)).replace(u'\'', u' ');
    // Taken from the unsplit text, so blanks around the user id reach the staged row.
    row[cUserId] = rawField(line, 8, u',');
    row[cBuySell] = buySellFromCode(line, 10, SideCodes::OneOrTwo);
    row[cTrdQty] = quantityField(line, 11);
    row[cPrice] = fourDecimals(priceField(line, 12));
    row[cProCli] = kCli;
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cActivityTime] = line.at(19);
    row[cLModiTime] = line.at(20);
    row[cOrdNo] = line.at(21);
    row[cTExCode] = ctx.formatExchange;
}

void NseCdFtpLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    // An expiry that reads as a date is kept as written; one written run
    // together ("26JUN2009") gets blanks between its parts.
    const QString& expiry = line.at(4);
    QString expDt;
    if (runTogether(expiry)) {
        expDt = onlineExpiry(line, 4);
    } else {
        expDt = expiryAsWritten(line, 4);
    }
    readNseFtpTrade(line, expDt, row, SideCodes::AnyNumber);
    // Field 11 is the terminal the filter compares; the terminal mapping
    // reads the same field.
    row[cUserId] = line.at(11);
    row[cMktType] = line.at(11);
    row[cBranchNo] = line.at(15);
    row[cClientCode] = line.at(16);
    row[cUcc] = line.at(16);
    row[cParticipant] = line.at(17);
    row[cOppBrkId] = line.at(23);
    row[cProCli] = kCli;
    // Fixed texts, where the online layout copies these two flags from fields 19 and 20.
    row[cOpnCloseFlg] = QStringLiteral("OPEN");
    row[cCUFlag] = QStringLiteral("COVER");
    row[cTExCode] = ctx.formatExchange;
}

// Branch and market type come from fields 11 and 12 here, and a blank branch or participant is not
// turned into "0" as it is for NSE-FO.
void NseCdOnlineLayout::read(const Line& line, const ImportContext& ctx, StagedRow& row) const {
    readOnlineTrade(line, onlineExpiry(line, 4), row, SideCodes::AnyNumber);
    readOnlineTail(line, row);
    row[cTScpCD] = line.at(3);
    row[cUserId] = line.at(11);
    row[cBranchNo] = line.at(11);
    row[cMktType] = line.at(12);
    row[cClientCode] = line.at(17);
    row[cUcc] = line.at(17);
    row[cParticipant] = line.at(18);
    row[cProCli] = kCli;
    row[cTExCode] = ctx.formatExchange;
}

NselEqLayout::NselEqLayout(const ImportContext& ctx) : m_cut(ctx.exchange, ctx) {}

void NselEqLayout::read(const Line& line, const ImportContext& /*ctx*/, StagedRow& row) const {
    const QString client = m_cut.cut(line, line.at(19));
    row[cTradeNo] = tradeNoField(line, 0);
    row[cSymbol] = line.at(4);
    // A single blank, not empty text, is staged as the expiry of a spot trade.
    row[cExpDt] = QStringLiteral(" ");
    row[cSecName] = line.at(9);
    row[cUserId] = line.at(13);
    row[cBuySell] = buySellFromCode(line, 15, SideCodes::AnyNumber);
    row[cTrdQty] = quantityField(line, 16);
    row[cPrice] = fourDecimals(priceField(line, 17));
    row[cProCli] = line.at(18);
    row[cClientCode] = client;
    row[cUcc] = client;
    row[cActivityTime] = line.at(24);
    row[cLModiTime] = line.at(25);
    row[cOrdNo] = line.at(26);
}

} // namespace quillon::trades
