/*
 * Turns the stored trades of a date range into text lines in one of five fixed layouts and merges
 * them into one file per trade date. exportTrades drives the run: it checks the dates, queries the
 * database, has the party filter pick a side for each trade, builds the lines in memory and only
 * then touches the disk. The layout value passed along selects the file name, the separator, the
 * query's join and the field list. lineOf and exportLineKey form a pair: the key finds its fields
 * by their position in the finished line, so a change to one layout's fields must be made in both.
 */
#include "registers/TradeExport.h"

#include "Database.h"
#include "ReportWriter.h"
#include "SafeFile.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Print.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QTime>

namespace quillon::reports::registers {

namespace {

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A stored number as the file carries it ("25", "2.5").
QString number(const QVariant& value) {
    if (value.isNull()) return {};
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok ? vb::CStr(n) : value.toString();
}

// The stored time of a trade ("9:05:07", or a date and a time) on its trade
// date; an invalid time when the text holds none.
QTime storedTime(const QString& stored) {
    // Only the piece after the last space is parsed, so "15/01/2009 9:05:07" is read as "9:05:07".
    const QString last = stored.trimmed().section(u' ', -1);
    // QTime::fromString must match the whole text, so "9:05" fails the first form and is taken by
    // the second, and a fraction of a second needs the third.
    for (const char* form : {"h:m:s", "h:m", "h:m:s.z"}) {
        const QTime t = QTime::fromString(last, QLatin1String(form));
        if (t.isValid()) return t;
    }
    return {};
}

struct LayoutInfo {
    QString prefix;
    bool upperName = false;
    // The trade query also joins Script, for the symbol, expiry, strike, option type and market
    // lot.
    bool seriesJoin = false;
    QChar separator = u',';
};

LayoutInfo layoutInfo(TradeLayout layout) {
    switch (layout) {
    case TradeLayout::NseCash: return {QStringLiteral("NseEqTR"), false, false, u','};
    case TradeLayout::BseCash: return {QStringLiteral("BseEqTR"), false, false, u'|'};
    case TradeLayout::NseFo: return {QStringLiteral("NSE-FO-TRD"), true, true, u','};
    case TradeLayout::Mcx: return {QStringLiteral("MCXTR"), false, true, u','};
    case TradeLayout::Ncdex: return {QStringLiteral("NCDEXTR"), false, true, u','};
    }
    return {};
}

} // namespace

// --- party filter -------------------------------------------------------------

ExportPartyFilter::ExportPartyFilter(const QString& filter) {
    // The first dash decides, before commas are looked at: "A-B-C" is the range from "A" to "B-C".
    // Nothing before the dash leaves the start open, so "-003" takes every code up to 003.
    const qsizetype dash = filter.indexOf(u'-');
    if (dash >= 0) {
        m_range = true;
        m_from = filter.left(dash);
        m_to = filter.mid(dash + 1);
        return;
    }
    // Splitting an empty text would give one empty piece, and that would list trades whose party
    // code is empty.
    if (!filter.isEmpty()) m_codes = filter.split(u',');
}

// The ranks are strings made to be compared with each other within one filter; exportSide relies
// on their order. They mean nothing between two filters.
std::optional<QString> ExportPartyFilter::rank(const QString& code) const {
    if (m_range) {
        // Codes compare as text, not as numbers, so "1-9" also takes 10. The upper-case result
        // makes two spellings of one code rank equal.
        if (code.compare(m_from, Qt::CaseInsensitive) >= 0 && code.compare(m_to, Qt::CaseInsensitive) <= 0)
            return code.toUpper();
        return std::nullopt;
    }
    // The match is case-sensitive, unlike in a range, and a code typed twice ranks at its first
    // place.
    const qsizetype i = m_codes.indexOf(code);
    if (i < 0) return std::nullopt;
    // Ten digits make text order agree with list order: place 2 gives 0000000002, which sorts
    // before 0000000010, whereas a bare "10" would sort before "2".
    return QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
}

char exportSide(const ExportPartyFilter& filter, const QString& buyer, const QString& seller) {
    const std::optional<QString> b = filter.rank(buyer);
    const std::optional<QString> s = filter.rank(seller);
    // With the filter "C2,BRK", buyer BRK has rank 1 and seller C2 rank 0, so the trade goes out
    // as C2's sale. The <= gives a tie to the buyer.
    if (b && (!s || *b <= *s)) return 'B';
    if (s) return 'S';
    return 0;
}

QString generatedTradeNumber(qint64 tradeId, const QDate& tradeDate) {
    // The date part is four digits long, so what stands before it is the id itself, even when that
    // is longer: trade 12345 of 15/01/2009 gives 123450115.
    return QStringLiteral("%1").arg(tradeId, 4, 10, QLatin1Char('0')) + vb::FormatDate(tradeDate, QStringLiteral("mmdd"));
}

QString tradeExportFileName(TradeLayout layout, const QDate& tradeDate) {
    const LayoutInfo info = layoutInfo(layout);
    const QString name = info.prefix + vb::FormatDate(tradeDate, QStringLiteral("ddmmyy")) + QStringLiteral(".txt");
    // The extension is raised too: 15/01/2009 gives NSE-FO-TRD150109.TXT, against
    // NseEqTR150109.txt for NSE cash.
    return info.upperName ? name.toUpper() : name;
}

// --- the export -------------------------------------------------------------------

namespace {

// One exported line's values, read from the trade (and its series).
struct ExportRow {
    qint64 tradeId = 0;
    QDate tradeDate;
    // These stay QVariant because lineOf must tell a null trade number from an empty one.
    QVariant trdNo, ordNo, trdTime;
    QString scpCode, scpName, trdType;
    QVariant qty, price;
    QString party;
    bool buy = true;
    QString symbol, expiry, strike, opType;
    // Quantity divided by the market lot; filled and written for MCX only.
    double lots = 0;
};

QString lineOf(TradeLayout layout, const ExportRow& r) {
    const LayoutInfo info = layoutInfo(layout);
    // Data never carries a line break or the layout's separator into a line.
    auto f = [&](const QString& value) {
        QString v = withoutControls(value);
        // An extra separator would shift the later fields, and exportLineKey would no longer
        // recognise the line. Only the layout's own separator is replaced, so a comma survives in
        // a BSE line.
        v.replace(info.separator, u' ');
        return v;
    };
    // A null trade number alone decides for three values: trade and order number both become the
    // generated one and the time becomes midnight, whatever the order number and time columns
    // hold.
    const bool generated = r.trdNo.isNull();
    const QString trdNo = generated ? generatedTradeNumber(r.tradeId, r.tradeDate) : f(text(r.trdNo));
    const QString ordNo = generated ? generatedTradeNumber(r.tradeId, r.tradeDate) : f(text(r.ordNo));
    QString time;
    const QString timeForm = layout == TradeLayout::BseCash ? QStringLiteral("hh:mm:ss")
                                                             : QStringLiteral("dd mmm yyyy hh:mm:ss");
    if (generated) {
        time = vb::FormatDate(QDateTime(r.tradeDate, QTime(0, 0)), timeForm);
    } else {
        const QString stored = text(r.trdTime);
        const QTime t = storedTime(stored);
        // The time is put on the trade date, so a date stored beside it is dropped. Text that
        // holds no readable time is written as it stands.
        time = t.isValid() ? vb::FormatDate(QDateTime(r.tradeDate, t), timeForm) : f(stored);
    }
    const QString price = r.price.isNull() ? QString() : vb::Format(r.price.toDouble(), QStringLiteral("0.00"));
    const QString side = r.buy ? QStringLiteral("1") : QStringLiteral("2");
    QStringList fields;
    switch (layout) {
    case TradeLayout::NseCash:
        fields = {trdNo, QStringLiteral("11"), f(r.scpCode), QStringLiteral("EQ"), f(r.scpName), QStringLiteral("0"),
                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), side,
                  number(r.qty), price, QStringLiteral("1"), f(r.party), QStringLiteral("0"), QStringLiteral("N"),
                  QStringLiteral("0"), QStringLiteral("7"), time, time, ordNo, QStringLiteral("NIL"),
                  QStringLiteral("Margin")};
        return fields.join(u',');
    case TradeLayout::BseCash:
        // The price goes out multiplied by 100 without decimals, so 25.5 becomes 2550, and it
        // stands before the quantity.
        fields = {f(r.scpCode), f(r.scpName), trdNo,
                  r.price.isNull() ? QString() : vb::Format(r.price.toDouble() * 100, QStringLiteral("0")),
                  number(r.qty), QStringLiteral("0"), QStringLiteral("0"), time,
                  vb::FormatDate(r.tradeDate, QStringLiteral("yyyy/mm/dd")), f(r.party),
                  r.buy ? QStringLiteral("B") : QStringLiteral("S"), QStringLiteral("L"), ordNo, QStringLiteral("CLI"),
                  QStringLiteral("Margin")};
        // The closing bar makes a split of the line yield 16 pieces from 15 fields, the count
        // exportLineKey expects.
        return fields.join(u'|') + u'|';
    case TradeLayout::NseFo:
    case TradeLayout::Ncdex:
        fields = {trdNo, QStringLiteral("11"), f(r.trdType), f(r.symbol), r.expiry, f(r.strike), f(r.opType),
                  f(r.scpName), QStringLiteral("1"), QStringLiteral("RL"), QStringLiteral("1"), QStringLiteral("0"),
                  QStringLiteral("0"), side, number(r.qty), price, QStringLiteral("1"), f(r.party),
                  QStringLiteral("0"), QStringLiteral("OPEN"), QStringLiteral("COVER"), time, time, ordNo,
                  QStringLiteral("NIL")};
        return fields.join(u',');
    case TradeLayout::Mcx:
        fields = {f(r.symbol), r.expiry, f(r.strike), f(r.opType), QStringLiteral("0"), f(r.scpName),
                  QStringLiteral("1"), QStringLiteral("RL"), QStringLiteral("1"), QStringLiteral("0"),
                  QStringLiteral("0"), side, vb::CStr(r.lots), price, QStringLiteral("1"), f(r.party),
                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), time, time,
                  ordNo, QStringLiteral("NIL"), QStringLiteral("0"), time};
        // These four leading values are put before the 26 in fields, so positions in the finished
        // line are four higher than in the list: the side is 11 there and 15 in the line. The
        // spaces after the commas stay in the line but touch no field used in the key.
        return trdNo + QStringLiteral(", 11, 4, ") + f(r.trdType) + u',' + fields.join(u',');
    }
    return {};
}

} // namespace

// Starts from an empty buffer, so earlier content of the file is replaced; appendExportLines is
// the one that keeps it.
void writeExportFile(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += encodeWindows1252(line) + "\r\n";
    writeFileWhole(path, bytes);
}

// Quantity and price are not part of the key, so a trade whose price has changed since the last
// run still counts as already written.
QString exportLineKey(TradeLayout layout, const QString& line) {
    const QStringList f = line.split(layout == TradeLayout::BseCash ? u'|' : u',');
    // Field positions (from 0) of the trade number, order number, side and
    // party in each layout's line.
    struct At {
        qsizetype fields, trdNo, ordNo, side, party;
    };
    At at{};
    switch (layout) {
    case TradeLayout::NseCash: at = {24, 0, 21, 10, 14}; break;
    case TradeLayout::BseCash: at = {16, 2, 12, 10, 9}; break;
    case TradeLayout::NseFo:
    case TradeLayout::Ncdex: at = {25, 0, 23, 13, 17}; break;
    case TradeLayout::Mcx: at = {30, 0, 26, 15, 19}; break;
    }
    // The exact count also guards the indexing below, and it turns away the empty piece after a
    // file's last line break.
    if (f.size() != at.fields) return {};
    // The null character keeps neighbouring fields apart, so "12" and "3" do not give the same key
    // as "1" and "23".
    return QStringList{f[at.trdNo], f[at.ordNo], f[at.side], f[at.party]}.join(QChar(0));
}

int appendExportLines(const QString& path, TradeLayout layout, const QStringList& lines) {
    // A link at the name holds nothing of ours: the file replaces it.
    QByteArray bytes = readOwnFile(path);
    // How many stored lines carry each key and have not yet been matched by a new line.
    QHash<QString, int> held;
    for (const QByteArray& stored : bytes.split('\n')) {
        const QString key = exportLineKey(layout, decodeWindows1252(stored.endsWith('\r') ? stored.chopped(1) : stored));
        if (!key.isEmpty()) ++held[key];
    }
    // Without this the first new line would run on from an unfinished last line.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
    int skipped = 0;
    for (const QString& line : lines) {
        // An unknown key starts at 0 and is written. With a key held twice, three new lines of
        // that key give two skipped and one written. Written lines are not added to held, so equal
        // keys within one run all go in when the file had none.
        int& count = held[exportLineKey(layout, line)];
        if (count > 0) {
            --count;
            ++skipped;
            continue;
        }
        bytes += encodeWindows1252(line) + "\r\n";
    }
    // Runs even when nothing was added, so a missing file is still made.
    writeFileWhole(path, bytes);
    return skipped;
}

QString ensureFolder(const QString& folder) {
    // mkpath makes missing parents too and succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw ReportFileError(QStringLiteral("Cannot make the folder %1.").arg(folder));
    return folder;
}

void exportTrades(Print& engine, TradeLayout layout) {
    const ReportRequest& rq = engine.request();
    Prompter* prompter = engine.host().prompter;
    const std::optional<QDate> from = vb::parseDate(rq.RptDtFrom.trimmed());
    const std::optional<QDate> to = vb::parseDate(rq.RptDtTo.trimmed());
    if (!from || !to) {
        if (prompter) prompter->message(QStringLiteral("Give a valid from date and to date."), Icon::Critical);
        return;
    }
    const LayoutInfo info = layoutInfo(layout);
    QString sql = QStringLiteral("SELECT t.TradeId, t.TrdDate, t.TrdNo, t.OrdNo, t.TrdTime, t.ScpCode, t.ScpName, "
                                 "t.TrdType, t.Qty, t.Price, t.Buyer, t.Seller");
    // This is an inner join: a trade without a matching Script row is neither exported nor
    // counted.
    if (info.seriesJoin)
        sql += QStringLiteral(", s.NseSymbol, s.ExpiryDate, s.StrikePrice, s.OpType, s.MktLot FROM Trade t "
                              "JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
    else
        sql += QStringLiteral(" FROM Trade t");
    sql += QStringLiteral(" WHERE t.TrdFlag = 'T' AND CDate(t.TrdDate) >= ? AND CDate(t.TrdDate) <= ?");
    // The values must keep the order of the question marks in the text: from, to, then exchange
    // and settlement when given. An empty exchange or settlement adds no condition.
    QVariantList values{from->toString(Qt::ISODate), to->toString(Qt::ISODate)};
    if (!rq.RptExCode.isEmpty()) {
        sql += QStringLiteral(" AND t.ExCode = ?");
        values << rq.RptExCode;
    }
    if (!rq.RptSettCode.isEmpty()) {
        sql += QStringLiteral(" AND t.SettCode = ?");
        values << rq.RptSettCode;
    }
    sql += QStringLiteral(" ORDER BY t.OrdNo, t.TradeId");

    const ExportPartyFilter filter(rq.RptPtyFilt);
    // The lines of each file, by file name, and the files by date.
    QMap<QDate, QString> fileOrder;
    // This map sorts by name, which would put 010209 before 150109; fileOrder brings the files
    // back into date order.
    QMap<QString, QStringList> files;
    QStringList zeroLots;
    int buys = 0, sells = 0;
    QSqlQuery q = engine.database().exec(sql, values);
    while (q.next()) {
        ExportRow r;
        r.tradeId = q.value(0).toLongLong();
        r.tradeDate = vb::parseDate(text(q.value(1))).value_or(QDate());
        const QString name = tradeExportFileName(layout, r.tradeDate);
        // Done before the side is known, so a date whose trades involve no listed party still gets
        // its file and its line in the message.
        if (!files.contains(name)) {
            fileOrder.insert(r.tradeDate, name);
            files.insert(name, {});
        }
        const QString buyer = text(q.value(10));
        const QString seller = text(q.value(11));
        const char side = exportSide(filter, buyer, seller);
        if (!side) continue;
        r.trdNo = q.value(2);
        r.ordNo = q.value(3);
        r.trdTime = q.value(4);
        r.scpCode = text(q.value(5));
        r.scpName = text(q.value(6));
        r.trdType = text(q.value(7));
        r.qty = q.value(8);
        r.price = q.value(9);
        r.buy = side == 'B';
        r.party = r.buy ? buyer : seller;
        if (info.seriesJoin) {
            r.symbol = text(q.value(12));
            const std::optional<QDate> expiry = vb::parseDate(text(q.value(13)));
            r.expiry = expiry ? vb::FormatDate(*expiry, QStringLiteral("ddmmmyyyy")) : text(q.value(13));
            r.strike = number(q.value(14));
            r.opType = text(q.value(15));
            if (layout == TradeLayout::Mcx) {
                const double lot = q.value(16).toDouble();
                // A null lot reads as 0 as well. The loop goes on so that the message can name
                // every such code once.
                if (lot == 0) {
                    if (!zeroLots.contains(r.scpCode)) zeroLots << r.scpCode;
                    continue;
                }
                // A quantity of 500 with a market lot of 100 is written as 5.
                r.lots = q.value(8).toDouble() / lot;
            }
        }
        files[name] << lineOf(layout, r);
        (r.buy ? buys : sells) += 1;
    }
    if (!zeroLots.isEmpty()) {
        if (prompter)
            prompter->message(QStringLiteral("The market lot of %1 is 0, so its quantity cannot be written in lots. "
                                             "Nothing was exported.")
                                  .arg(zeroLots.join(QStringLiteral(", "))),
                              Icon::Critical);
        return;
    }
    // Made only after the query and the lot check have passed, so a refused run leaves no folder
    // behind.
    const QString folder = ensureFolder(defaultExportFolder());
    QString message;
    int skipped = 0;
    for (const QString& name : fileOrder) {
        const QString path = QDir(folder).filePath(name);
        // Files are written one after another. When a later one throws, those before it stay
        // written, and the next run skips the lines they hold.
        skipped += appendExportLines(path, layout, files.value(name));
        message += QDir::toNativeSeparators(path) + QStringLiteral("\r\n");
    }
    message += QStringLiteral("File Exported Sucessfully.\r\nTotal Buy Entry: %1\r\nTotal Sell Entry: %2").arg(buys).arg(sells);
    if (skipped > 0)
        message += QStringLiteral("\r\nAlready in the files, not written again: %1").arg(skipped);
    if (prompter) prompter->message(message, Icon::Information);
}

// The five entry points differ only in layout. Their argument list is ignored, as the selection
// comes from the engine's request.
void ExportTrade_NSE(Print& engine, const QVariantList&) {
    exportTrades(engine, TradeLayout::NseCash);
}
void ExportTrade_BSE(Print& engine, const QVariantList&) {
    exportTrades(engine, TradeLayout::BseCash);
}
void ExportTrade_NSEFO(Print& engine, const QVariantList&) {
    exportTrades(engine, TradeLayout::NseFo);
}
void ExportTrade_MCX(Print& engine, const QVariantList&) {
    exportTrades(engine, TradeLayout::Mcx);
}
void ExportTrade_NCDEX(Print& engine, const QVariantList&) {
    exportTrades(engine, TradeLayout::Ncdex);
}

} // namespace quillon::reports::registers
