#include "ChargesCalc.h"

#include "IniFile.h"
#include "SqliteStatement.h"
#include "RegisterCalc.h"
#include "VB.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <memory>
#include <vector>

namespace quillon::settlement {

namespace registers {

// What a brokerage run's charges carry from one day to the next: the
// parties, read once, and where each day's rows of the register are, so
// that a day is read back and written only when its rows change.
struct ChargesCarry {
    struct Party {
        QString code, name, chargeCode;
        QString key;  // the code with ASCII letters in upper case, as NOCASE compares
    };
    std::optional<std::vector<Party>> parties;  // every party, in PtyCode order
    // The ChrgRegId of the settlement's rows, by ChrgDate (its key), in id order.
    std::optional<QHash<QString, std::vector<qint64>>> stored;
    // The fresh-open-position base's positions before the day earlierFor,
    // carried to the next day by adding the day's trades. Only while every
    // "T", "S" and "E" trade of a series in the master is dated by the text
    // of its day, and every quantity added is a whole number small enough
    // for the sums to be exact in any order (carryEarlier turns false for
    // the rest of the run otherwise).
    bool carryEarlier = true;
    QDate earlierFor;
    // The exchange's products or series (ScriptEquity or Script) by the
    // NOCASE key of ScpCode, read once instead of joined to every day's
    // trades; not used when a key is there twice (the join would then give
    // a trade more than once).
    struct Master {
        double strike = 0, mktLot = 0;
        QString productCode, seriesType, nseShort;
    };
    std::optional<QHash<QString, Master>> masters;
    bool mastersUnique = false;
    QHash<QString, double> earlier;
};

} // namespace registers

using namespace registers;

namespace {

const QString kFopDefaultNcdex = QStringLiteral(
    "BARLEYJPR,CASTOR1MT,CASTOR2MT,CASTORSEED,CHANA1MT,CHANA2MT,CHARJDDEL,CHILLI,COCUDAKL,COTTONSEED,DHANIYA,"
    "GUARGUM,GUAR2MT,GUARSEED10,GURCHMUZR,JEERAUNJHA,KAPASSRNR,MAIZEKHRF,MAIZERABI,RMSEED,SBMEALIDR,SHANKRKPAS,"
    "SUGARM,SYBEANIDR,SYOREFIDR,TMCFGRNZM,WHEAT");

// One trade of the day with its product or series.
struct DayTrade {
    QString flag, scpCode, scpName, buyer, seller, trdNo;
    double qty = 0, price = 0, multiplier = 0, buyerPrice = 0, sellerPrice = 0, bOpen = 0, sOpen = 0;
    bool inMaster = false;
    bool buyerNull = false, sellerNull = false;
    int flagId = 0;  // the flag's place among the day's distinct flag texts
    double strike = 0, mktLot = 0;
    QString productCode, seriesType, nseShort;
};

using PartyInfo = ChargesCarry::Party;

// One row of the register as it is to be stored.
struct OutRow {
    const PartyInfo* party;
    const ChargeRow* row;
    double charge, refAmt;
};

bool inList(const QStringList& list, const QString& value) {
    for (const QString& item : list)
        if (sameText(item, value)) return true;
    return false;
}

// One party's side of a trade and the values the bases read.
struct Side {
    const DayTrade* t = nullptr;
    bool seller = false;  // the party's side (seller side when it is both)
    bool isBuyer = false;
    bool isSeller = false;
    double clientPrice() const { return round4(seller ? t->sellerPrice : t->buyerPrice); }
    double open() const { return seller ? t->sOpen : t->bOpen; }
};

class DayCharges {
public:
    DayCharges(RunContext& ctx, RegisterCache::Charges& cache, const QDate& day)
        : m_ctx(ctx), m_cache(cache), m_carry(cache.carry.get()), m_day(day), m_dayText(vb::dateText(day)),
          m_cash(ctx.exchange.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive)) {}

    void run() {
        try {
            calculate();
        } catch (const DbError& e) {
            forgetStored();
            throw DbError(QStringLiteral("Charges Calc. Error : %1 (%2, settlement %3, date %4%5)")
                              .arg(e.text(), m_ctx.exchange, m_ctx.settlement, m_dayText, doing()));
        }
    }

private:
    // The day's rows are worked out in memory, then compared with the rows
    // stored for the day: only a day whose rows differ is deleted and
    // written again (its rows in the order worked out).
    void calculate() {
        Database& db = *m_ctx.db;
        Transaction tx(db);
        try {
            readTrades();
            readParties();
            if (m_ctx.progress) m_ctx.progress->setStatus(QStringLiteral("Calc. Charges ..."));
            computeRows();
            writeDay();
            carryEarlierPositions();
            if (m_ctx.progress) m_ctx.progress->setStatus(QStringLiteral("Charges Calc. Completed."));
            tx.commit();
        } catch (...) {
            forgetStored();
            throw;
        }
    }

    // After a failure the stored rows are read again (the day's writes were
    // rolled back).
    void forgetStored() {
        if (!m_carry) return;
        m_carry->stored.reset();
        m_carry->earlierFor = QDate();
    }

    void computeRows() {
        for (const PartyInfo* pp : m_parties) {
            const PartyInfo& p = *pp;
            const QString code = p.chargeCode.trimmed().toUpper();
            if (code.isEmpty()) continue;
            const auto rows = m_cache.rowsByCode.constFind(code);
            if (rows == m_cache.rowsByCode.cend()) continue;
            const QSet<QString>& flags = m_flagsOf[p.code.toUpper()];
            partySides(p);
            for (const ChargeRow& row : *rows) {
                if (!flags.contains(row.tradeType.toUpper())) continue;
                if (sameText(row.chargeOn.trimmed(), QStringLiteral("RND"))) continue;
                if (!validOn(row)) continue;
                if (!row.amtPer || *row.amtPer == 0) {
                    reportAmountPer(row);
                    continue;
                }
                m_party = &p;
                m_row = &row;
                chargePair(p, row);
            }
        }
        m_party = nullptr;
        m_row = nullptr;
    }

    // The ids of the rows stored for the day, in id order.
    std::vector<qint64> storedIds() {
        if (m_carry) {
            if (!m_carry->stored) {
                QHash<QString, std::vector<qint64>> stored;
                SqliteStatement q(*m_ctx.db, QStringLiteral("SELECT ChrgRegId, ChrgDate FROM ChrgReg WHERE "
                                                            "ExCode = ? AND SettCode = ? ORDER BY ChrgRegId"));
                q.bindText(1, m_ctx.exchange);
                q.bindText(2, m_ctx.settlement);
                while (q.next())
                    if (!q.isNull(1)) stored[nocaseKey(q.text(1))].push_back(qint64(q.value(0).toLongLong()));
                m_carry->stored = std::move(stored);
            }
            return m_carry->stored->value(nocaseKey(m_dayText));
        }
        std::vector<qint64> ids;
        SqliteStatement q(*m_ctx.db, QStringLiteral("SELECT ChrgRegId FROM ChrgReg WHERE ExCode = ? AND SettCode = ? "
                                                    "AND ChrgDate = ? ORDER BY ChrgRegId"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        q.bindText(3, m_dayText);
        while (q.next()) ids.push_back(qint64(q.value(0).toLongLong()));
        return ids;
    }

    // Whether the stored text is the text, byte for byte (Null for a null text).
    static bool storedAs(const SqliteStatement& q, int column, const QString& text) {
        if (text.isNull()) return q.isNull(column);
        if (q.isNull(column)) return false;
        const QByteArrayView b = q.bytes(column);
        if (b.size() == text.size()) {
            bool ascii = true;
            for (qsizetype i = 0; i < b.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                if (c >= 0x80 || uchar(b[i]) >= 0x80) {
                    ascii = false;
                    break;
                }
                if (char16_t(uchar(b[i])) != c) return false;
            }
            if (ascii) return true;
        }
        return QString::fromUtf8(b) == text;
    }

    static bool storedAs(const SqliteStatement& q, int column, int typeColumn, double value) {
        const QByteArrayView type = q.bytes(typeColumn);
        if (type != QByteArrayView("real") && type != QByteArrayView("integer")) return false;
        const double stored = q.number(column);
        return std::memcmp(&stored, &value, sizeof value) == 0;
    }

    // Whether the stored rows are the day's rows, one for one in order. The
    // ids of a day written in a run follow one another, so they are read in
    // one pass over their range (passing over any other rows in it) unless
    // the range holds many more rows than the day's; else one by one.
    bool unchanged(const std::vector<qint64>& ids) {
        if (ids.size() != m_out.size()) return false;
        if (ids.empty()) return true;
        static const QString columns = QStringLiteral(
            "SELECT ChrgRegId, ExCode, ChrgDate, SettCode, PtyCode, PtyName, TrnType, ScpType, RPFlag, ChargeOn, "
            "ChrgAmt, RefAmt, GlCode, GlName, ScpCode, typeof(ChrgAmt), typeof(RefAmt) FROM ChrgReg ");
        const bool inRange = ids.back() >= ids.front() && ids.back() - ids.front() < qint64(2 * ids.size() + 64);
        if (inRange) {
            SqliteStatement q(*m_ctx.db, columns + QStringLiteral("WHERE ChrgRegId BETWEEN ? AND ? ORDER BY ChrgRegId"));
            q.bindDouble(1, double(ids.front()));
            q.bindDouble(2, double(ids.back()));
            size_t i = 0;
            while (i < ids.size() && q.next()) {
                const qint64 id = qint64(q.number(0));
                if (id < ids[i]) continue;
                if (id != ids[i] || !storedRow(q, m_out[i])) return false;
                ++i;
            }
            return i == ids.size();
        }
        SqliteStatement q(*m_ctx.db, columns + QStringLiteral("WHERE ChrgRegId = ?"));
        for (size_t i = 0; i < ids.size(); ++i) {
            q.reset();
            q.bindDouble(1, double(ids[i]));
            if (!q.next() || !storedRow(q, m_out[i])) return false;
        }
        q.reset();
        return true;
    }

    // Whether the row at q (its id first) is the row o, byte for byte.
    bool storedRow(const SqliteStatement& q, const OutRow& o) const {
        const QString* texts[] = {&m_ctx.exchange, &m_dayText,       &m_ctx.settlement, &o.party->code,
                                  &o.party->name,  &o.row->tradeType, &o.row->scpType,  &o.row->rpFlag,
                                  &o.row->chargeOn};
        for (int c = 0; c < 9; ++c)
            if (!storedAs(q, c + 1, *texts[c])) return false;
        return storedAs(q, 10, 15, o.charge) && storedAs(q, 11, 16, o.refAmt) && storedAs(q, 12, o.row->glCode) &&
               storedAs(q, 13, o.row->glName) && storedAs(q, 14, o.row->scpCode);
    }

    void writeDay() {
        Database& db = *m_ctx.db;
        const std::vector<qint64> ids = storedIds();
        if (unchanged(ids)) return;
        SqliteStatement del(db, QStringLiteral("DELETE FROM ChrgReg WHERE ChrgRegId = ?"));
        for (qint64 id : ids) {
            del.bindDouble(1, double(id));
            del.exec();
        }
        // The new rows get ids above every id there is (the key is
        // AUTOINCREMENT): those are read back for the next day's comparison.
        const qint64 above = m_carry ? qint64(db.scalar(QStringLiteral("SELECT max(ChrgRegId) FROM ChrgReg"))
                                                  .toLongLong())
                                     : 0;
        insertRows();
        if (!m_carry || !m_carry->stored) return;
        std::vector<qint64> fresh;
        fresh.reserve(m_out.size());
        SqliteStatement q(db, QStringLiteral("SELECT ChrgRegId FROM ChrgReg WHERE ChrgRegId > ? ORDER BY ChrgRegId"));
        q.bindDouble(1, double(above));
        while (q.next()) fresh.push_back(qint64(q.value(0).toLongLong()));
        if (fresh.size() == m_out.size())
            (*m_carry->stored)[nocaseKey(m_dayText)] = std::move(fresh);
        else
            m_carry->stored.reset();
    }

    static QString insertSql(size_t rows) {
        QStringList values(qsizetype(rows), QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        return QStringLiteral("INSERT INTO ChrgReg (ExCode, ChrgDate, SettCode, PtyCode, PtyName, TrnType, ScpType, "
                              "RPFlag, ChargeOn, ChrgAmt, RefAmt, GlCode, GlName, ScpCode) VALUES ") +
               values.join(QStringLiteral(", "));
    }

    void bindRow(SqliteStatement& st, int at, const OutRow& o) const {
        const ChargeRow& row = *o.row;
        const QString* texts[] = {&m_ctx.exchange, &m_dayText,    &m_ctx.settlement, &o.party->code, &o.party->name,
                                  &row.tradeType,  &row.scpType,  &row.rpFlag,       &row.chargeOn};
        for (int i = 0; i < 9; ++i) st.bindText(at + i + 1, *texts[i]);
        st.bindDouble(at + 10, o.charge);
        st.bindDouble(at + 11, o.refAmt);
        st.bindText(at + 12, row.glCode);
        st.bindText(at + 13, row.glName);
        st.bindText(at + 14, row.scpCode);
    }

    // The day's rows in their order, many to a statement. A statement that
    // fails is undone and its rows are inserted one by one, so that the
    // error names the row that fails.
    void insertRows() {
        constexpr size_t kBatch = 50;  // 700 parameters
        Database& db = *m_ctx.db;
        std::unique_ptr<SqliteStatement> batch, rest, single;
        for (size_t from = 0; from < m_out.size(); from += kBatch) {
            const size_t n = std::min(kBatch, m_out.size() - from);
            std::unique_ptr<SqliteStatement>& st = n == kBatch ? batch : rest;
            if (!st) st = std::make_unique<SqliteStatement>(db, insertSql(n));
            for (size_t k = 0; k < n; ++k) bindRow(*st, int(k * 14), m_out[from + k]);
            try {
                st->exec();
            } catch (const DbError&) {
                if (!single) single = std::make_unique<SqliteStatement>(db, insertSql(1));
                for (size_t k = 0; k < n; ++k) {
                    m_party = m_out[from + k].party;
                    m_row = m_out[from + k].row;
                    bindRow(*single, 0, m_out[from + k]);
                    single->exec();
                }
                m_party = nullptr;
                m_row = nullptr;
                throw;
            }
        }
    }

    // The exchange's master rows for the run, or null when the day's trades
    // are to be joined to them in SQL.
    const QHash<QString, ChargesCarry::Master>* runMasters() {
        if (!m_carry) return nullptr;
        if (!m_carry->masters) {
            QHash<QString, ChargesCarry::Master> masters;
            SqliteStatement q(*m_ctx.db,
                              m_cash ? QStringLiteral("SELECT ScpCode, 0, MktLot, NULL, NULL, NseShort FROM ScriptEquity "
                                                      "WHERE ExCode = ? AND ScpCode IS NOT NULL")
                                     : QStringLiteral("SELECT ScpCode, StrikePrice, MktLot, ProductCode, ScpType, NULL "
                                                      "FROM Script WHERE ExCode = ? AND ScpCode IS NOT NULL"));
            q.bindText(1, m_ctx.exchange);
            bool unique = true;
            while (q.next() && unique) {
                const QString key = nocaseKey(q.text(0));
                unique = !masters.contains(key);
                masters.insert(key, {q.number(1), q.number(2), q.text(3), q.text(4), q.text(5)});
            }
            if (!unique) masters.clear();
            m_carry->masters = std::move(masters);
            m_carry->mastersUnique = unique;
        }
        return m_carry->mastersUnique ? &*m_carry->masters : nullptr;
    }

    void readTrades() {
        if (const auto* masters = runMasters()) return readTradesWith(*masters);
        const QString master = m_cash
            ? QStringLiteral("LEFT JOIN ScriptEquity s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
            : QStringLiteral("LEFT JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
        const QString seriesColumns = m_cash ? QStringLiteral("0, s.MktLot, NULL, NULL, s.NseShort")
                                             : QStringLiteral("s.StrikePrice, s.MktLot, s.ProductCode, s.ScpType, NULL");
        SqliteStatement q(*m_ctx.db,
                          QStringLiteral("SELECT t.TrdFlag, t.ScpCode, t.ScpName, t.Buyer, t.Seller, t.TrdNo, t.Qty, "
                                         "t.Price, t.Multiplier, t.BuyerPrice, t.SellerPrice, t.BOpenPs, t.SOpenPs, "
                                         "s.ScpCode IS NOT NULL, ") +
                              seriesColumns + QStringLiteral(" FROM Trade t ") + master +
                              QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdDate = ? "
                                             "ORDER BY t.TradeId"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        q.bindText(3, m_dayText);
        while (q.next()) {
            DayTrade t = tradeColumns(q);
            t.inMaster = q.number(13) != 0;
            t.strike = q.number(14);
            t.mktLot = q.number(15);
            t.productCode = q.text(16);
            t.seriesType = q.text(17);
            t.nseShort = q.text(18);
            addTrade(std::move(t), q.isNull(3), q.isNull(4));
        }
        indexTrades();
    }

    // The trade's own columns, the first thirteen of both day reads.
    static DayTrade tradeColumns(const SqliteStatement& q) {
        DayTrade t;
        t.flag = q.text(0);
        t.scpCode = q.text(1);
        t.scpName = q.text(2);
        t.buyer = q.text(3);
        t.seller = q.text(4);
        t.trdNo = q.text(5);
        t.qty = q.number(6);
        t.price = q.number(7);
        t.multiplier = q.number(8);
        t.buyerPrice = q.number(9);
        t.sellerPrice = q.number(10);
        t.bOpen = q.number(11);
        t.sOpen = q.number(12);
        return t;
    }

    void addTrade(DayTrade&& t, bool buyerNull, bool sellerNull) {
        qsizetype flagId = m_flagTexts.indexOf(t.flag);
        if (flagId < 0) {
            flagId = m_flagTexts.size();
            m_flagTexts.append(t.flag);
        }
        t.flagId = int(flagId);
        t.buyerNull = buyerNull;
        t.sellerNull = sellerNull;
        if (m_carry) {
            if (!buyerNull) m_dayParties.insert(nocaseKey(t.buyer));
            if (!sellerNull) m_dayParties.insert(nocaseKey(t.seller));
        }
        m_trades.append(std::move(t));
    }

    // Each party's trades and flags of the day.
    void indexTrades() {
        for (qsizetype i = 0; i < m_trades.size(); ++i) {
            const DayTrade& t = m_trades[i];
            const QString buyer = t.buyer.toUpper(), seller = t.seller.toUpper();
            m_flagsOf[buyer].insert(t.flag.toUpper());
            m_flagsOf[seller].insert(t.flag.toUpper());
            m_tradesOf[buyer].append(i);
            if (seller != buyer) m_tradesOf[seller].append(i);
        }
    }

    // The day's trades as readTrades reads them, the master's columns taken
    // from the run's master rows.
    void readTradesWith(const QHash<QString, ChargesCarry::Master>& masters) {
        SqliteStatement q(*m_ctx.db, QStringLiteral(
            "SELECT TrdFlag, ScpCode, ScpName, Buyer, Seller, TrdNo, Qty, Price, Multiplier, BuyerPrice, SellerPrice, "
            "BOpenPs, SOpenPs FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? ORDER BY TradeId"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        q.bindText(3, m_dayText);
        const ChargesCarry::Master none{0, 0, QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
        while (q.next()) {
            DayTrade t = tradeColumns(q);
            const auto found = q.isNull(1) ? masters.cend() : masters.constFind(nocaseKey(t.scpCode));
            const ChargesCarry::Master& m = found == masters.cend() ? none : *found;
            t.inMaster = found != masters.cend();
            t.strike = m.strike;
            t.mktLot = m.mktLot;
            t.productCode = m.productCode;
            t.seriesType = m.seriesType;
            t.nseShort = m.nseShort;
            addTrade(std::move(t), q.isNull(3), q.isNull(4));
        }
        indexTrades();
    }

    // The parties that trade on the day, in PtyCode order. Within a run the
    // parties are read once and the day's are picked out of them.
    void readParties() {
        if (m_carry) {
            if (!m_carry->parties) {
                std::vector<PartyInfo> parties;
                SqliteStatement q(*m_ctx.db, QStringLiteral("SELECT PtyCode, PtyName, ChrgCode FROM Party "
                                                            "WHERE PtyCode IS NOT NULL ORDER BY PtyCode"));
                const auto textOf = [&q](int c) { return q.isNull(c) ? QString() : q.text(c); };
                while (q.next()) {
                    PartyInfo p{textOf(0), textOf(1), textOf(2), QString()};
                    p.key = nocaseKey(p.code);
                    parties.push_back(std::move(p));
                }
                m_carry->parties = std::move(parties);
            }
            for (const PartyInfo& p : *m_carry->parties)
                if (m_dayParties.contains(p.key)) m_parties.push_back(&p);
            return;
        }
        QSqlQuery q = m_ctx.db->exec(
            QStringLiteral("SELECT PtyCode, PtyName, ChrgCode FROM Party WHERE PtyCode IN ("
                           "SELECT Buyer FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? UNION "
                           "SELECT Seller FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?) "
                           "ORDER BY PtyCode"),
            {m_ctx.exchange, m_ctx.settlement, m_dayText, m_ctx.exchange, m_ctx.settlement, m_dayText});
        while (q.next())
            m_ownParties.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), QString()});
        for (const PartyInfo& p : m_ownParties) m_parties.push_back(&p);
    }

    bool validOn(const ChargeRow& row) const {
        return row.start && row.end && *row.start <= m_day && m_day <= *row.end;
    }

    void reportAmountPer(const ChargeRow& row) {
        if (m_cache.reportedRows.contains(row.id)) return;
        m_cache.reportedRows.insert(row.id);
        if (!m_ctx.prompter) return;
        m_ctx.prompter->message(
            QStringLiteral("The charge %1 of code '%2' (exchange %3, trade type %4, on %5) has Amount Per 0: it "
                           "can not be calculated and was left out of the charges.")
                .arg(QString::number(row.id), row.code, m_ctx.exchange, row.tradeType, row.chargeOn.trimmed()),
            Icon::Exclamation, m_ctx.applicationTitle);
    }

    // The party's sides of the day's trades in the master with the row's flag.
    QList<Side> sidesOf(const PartyInfo& p, const ChargeRow& row) const {
        Q_ASSERT(m_sidesOf == &p);
        std::vector<char> flagMatches(size_t(m_flagTexts.size()));
        for (qsizetype f = 0; f < m_flagTexts.size(); ++f) flagMatches[size_t(f)] = sameText(m_flagTexts[f], row.tradeType);
        QList<Side> sides;
        sides.reserve(m_partySides.size());
        for (const Side& side : m_partySides)
            if (flagMatches[size_t(side.t->flagId)]) sides.append(side);
        return sides;
    }

    // The party's sides of the day's trades in the master, whatever their
    // flag, in trade order (sidesOf picks a charge row's flag out of them).
    void partySides(const PartyInfo& p) {
        m_partySides.clear();
        m_sidesOf = &p;
        for (qsizetype i : m_tradesOf.value(p.code.toUpper())) {
            const DayTrade& t = m_trades[i];
            if (!t.inMaster) continue;
            const bool b = sameText(t.buyer, p.code);
            const bool s = sameText(t.seller, p.code);
            if (!b && !s) continue;
            m_partySides.append({&t, s, b, s});
        }
    }

    bool passesProduct(const ChargeRow& row, const DayTrade& t) const {
        const QString code = row.scpCode.trimmed();
        if (code.isEmpty()) return true;
        if (m_cash) {
            if (code.startsWith(QLatin1String("G:"), Qt::CaseInsensitive)) {
                QStringList groups = code.mid(2).split(QLatin1Char(','));
                for (QString& g : groups) g = g.trimmed();
                return inList(groups, t.nseShort);
            }
            return beginsWith(t.scpCode, code);
        }
        return beginsWith(t.productCode, code);
    }

    bool passesType(const ChargeRow& row, const DayTrade& t) const {
        const QString type = row.scpType.trimmed();
        return m_cash || type.isEmpty() || beginsWith(t.seriesType, type);
    }

    bool passesExemption(const ChargeRow& row, const DayTrade& t) const {
        if (!sameText(row.exmpFlag, QStringLiteral("Yes")) || m_cache.exempt.isEmpty()) return true;
        const QString key = m_cash ? t.scpCode : t.productCode;
        return key.isEmpty() || !inList(m_cache.exempt, key);
    }

    double strikeAddOn(const ChargeRow& row, const DayTrade& t) const {
        return !m_cash && row.rpFlag == QLatin1String("Yes") ? t.strike : 0.0;
    }

    double mult(const DayTrade& t) const { return m_cash ? 1.0 : t.multiplier; }

    // Mean of the values and sum of quantities of each product's sides.
    struct ProductSums {
        double qty = 0, qtyPrice = 0, valueSum = 0, count = 0, selectedQty = 0, amount = 0;
    };

    double base(const PartyInfo& p, const ChargeRow& row, const QList<Side>& all) {
        const QString on = row.chargeOn.trimmed().toUpper();
        auto filtered = [&](bool s, bool t, bool x) {
            QList<Side> out;
            for (const Side& side : all)
                if ((!s || passesProduct(row, *side.t)) && (!t || passesType(row, *side.t)) &&
                    (!x || passesExemption(row, *side.t)))
                    out.append(side);
            return out;
        };
        const QList<Side> sx = filtered(true, true, true);
        double sum = 0;
        if (on == QLatin1String("TTN")) {
            for (const Side& s : sx)
                sum += std::abs(s.clientPrice() + strikeAddOn(row, *s.t)) * s.t->qty * mult(*s.t);
            return std::abs(sum);
        }
        if (on == QLatin1String("BTN") || on == QLatin1String("STN")) {
            const bool buy = on == QLatin1String("BTN");
            for (const Side& s : sx) {
                if (buy ? !s.isBuyer : !s.isSeller) continue;
                const double price = round4(buy ? s.t->buyerPrice : s.t->sellerPrice);
                sum += (price + strikeAddOn(row, *s.t)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        }
        if (on == QLatin1String("TTA")) return averageRateBase(p, row, sx, all);
        if (on == QLatin1String("BTA") || on == QLatin1String("STA")) {
            const bool buy = on == QLatin1String("BTA");
            QMap<QString, ProductSums> products;
            for (const Side& s : filtered(false, true, true)) {
                if (buy ? !s.isBuyer : !s.isSeller) continue;
                ProductSums& ps = products[s.t->scpCode.toUpper()];
                ps.qty += s.t->qty;
                ps.valueSum += s.t->price;
                ps.count += 1;
                ps.amount += (s.t->price + strikeAddOn(row, *s.t)) * mult(*s.t) * s.t->qty;
            }
            for (const ProductSums& ps : products)
                sum += std::abs(m_cash ? ps.valueSum / ps.count * ps.qty : ps.amount);
            return sum;
        }
        if (on == QLatin1String("TTQ")) {
            for (const Side& s : sx) {
                if (s.t->mktLot == 0)
                    fail(QStringLiteral("Charges of %1 on %2: the market lot of %3 is 0, so its quantity in lots "
                                        "can not be worked out.")
                             .arg(p.code, m_dayText, s.t->scpCode));
                sum += s.t->qty / s.t->mktLot;
            }
            return std::abs(sum);
        }
        if (on == QLatin1String("TDN") || on == QLatin1String("BDN") || on == QLatin1String("SDN")) {
            for (const Side& s : sx) {
                if (s.open() == 0) continue;
                if (on == QLatin1String("TDN"))
                    sum += std::abs(s.clientPrice()) * s.t->qty * mult(*s.t);
                else if (on == QLatin1String("BDN") && !s.seller)
                    sum += std::abs(round4(s.t->buyerPrice)) * s.t->qty * mult(*s.t);
                else if (on == QLatin1String("SDN") && s.seller)
                    sum += std::abs(round4(s.t->sellerPrice)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        }
        if (on == QLatin1String("TDA") || on == QLatin1String("TSA")) {
            const bool delivery = on == QLatin1String("TDA");
            QMap<QString, ProductSums> products;
            for (const Side& s : sx) {
                const bool selected = delivery ? s.open() != 0 : s.open() == 0;
                ProductSums& ps = products[s.t->scpCode.toUpper()];
                if (m_cash) {
                    ps.qty += s.t->qty;
                    ps.qtyPrice += s.t->qty * s.t->price;
                    if (selected) ps.selectedQty += s.t->qty;
                } else if (selected) {
                    ps.valueSum += (s.t->price + strikeAddOn(row, *s.t)) * mult(*s.t);
                    ps.count += 1;
                    ps.selectedQty += s.t->qty;
                }
            }
            for (const ProductSums& ps : products) {
                double amount = 0;
                if (m_cash)
                    amount = ps.qty == 0 ? 0 : ps.qtyPrice / ps.qty * ps.selectedQty / (delivery ? 1 : 2);
                else if (ps.count > 0)
                    amount = ps.valueSum / ps.count * ps.selectedQty;
                sum += std::abs(amount);
            }
            return sum;
        }
        if (on == QLatin1String("TSQ")) {
            for (const Side& s : sx)
                if (s.open() == 0) sum += std::abs(s.clientPrice() + strikeAddOn(row, *s.t)) * s.t->qty * mult(*s.t);
            return std::abs(sum);
        }
        if (on == QLatin1String("BR")) {
            for (const Side& s : sx) {
                const double client = round4(s.isBuyer ? s.t->buyerPrice : s.t->sellerPrice);
                sum += std::abs(client - round4(s.t->price)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        }
        if (on == QLatin1String("TOC")) {
            QSet<QString> numbers;
            for (const Side& s : sx) numbers.insert(s.t->trdNo.toUpper());
            return double(numbers.size());
        }
        if (on == QLatin1String("DSC")) {
            QSet<QString> codes;
            for (const Side& s : sx)
                if (s.open() != 0) codes.insert(s.t->scpCode.toUpper());
            return double(codes.size());
        }
        if (on == QLatin1String("FOP")) return freshPositionBase(p);
        return 0;  // a base of another name charges only its minimum
    }

    // The party's average trade price of each product that day (trades "T"
    // and "E" whose code contains the product's): the value rounded to two
    // decimals over the quantity, four decimals; times the quantity of each
    // of the party's sides whose code contains the product's. A product is
    // each series of the filtered sides (first seen, letter case ignored).
    //
    // One pass over the party's trades and one over its sides: each trade
    // adds to every product its code contains, in trade order, so each
    // product's sums are added up in the same order as a pass per product.
    double averageRateBase(const PartyInfo& p, const ChargeRow& row, const QList<Side>& sx,
                           const QList<Side>& all) const {
        (void)row;
        QStringList products;                // as first seen
        QHash<QString, int> productOf;       // case-folded code -> index
        QList<qsizetype> lengths;            // the products' distinct lengths
        for (const Side& s : sx) {
            const QString folded = s.t->scpCode.toCaseFolded();
            if (productOf.contains(folded)) continue;
            productOf.insert(folded, int(products.size()));
            products.append(s.t->scpCode);
            if (!lengths.contains(folded.size())) lengths.append(folded.size());
        }
        if (products.isEmpty()) return 0;

        // The products a code contains, letter case ignored, once each.
        QHash<QString, QList<int>> containedIn;  // by the code as stored
        auto productsIn = [&](const QString& code) -> const QList<int>& {
            auto it = containedIn.find(code);
            if (it != containedIn.end()) return *it;
            QList<int> found;
            const QString folded = code.toCaseFolded();
            for (qsizetype len : lengths) {
                if (len > folded.size()) continue;
                for (qsizetype at = 0; at + len <= folded.size(); ++at) {
                    const auto hit = productOf.constFind(folded.mid(at, len));
                    if (hit != productOf.cend() && !found.contains(*hit)) found.append(*hit);
                    if (len == 0) break;
                }
            }
            return *containedIn.insert(code, found);
        };

        std::vector<double> value(size_t(products.size()), 0.0), qty(size_t(products.size()), 0.0);
        for (qsizetype i : m_tradesOf.value(p.code.toUpper())) {
            const DayTrade& t = m_trades[i];
            if (!t.inMaster) continue;
            if (!sameText(t.flag, QStringLiteral("T")) && !sameText(t.flag, QStringLiteral("E"))) continue;
            if (!sameText(t.buyer, p.code) && !sameText(t.seller, p.code)) continue;
            for (int k : productsIn(t.scpCode)) {
                value[size_t(k)] += ((m_cash ? 0.0 : t.strike) + t.price) * t.qty;
                qty[size_t(k)] += t.qty;
            }
        }
        std::vector<double> average(size_t(products.size()), 0.0), sum(size_t(products.size()), 0.0);
        for (size_t k = 0; k < average.size(); ++k)
            average[k] = qty[k] == 0 ? 0 : round4(money2(value[k]) / qty[k]);
        for (const Side& s : all)
            for (int k : productsIn(s.t->scpCode)) sum[size_t(k)] += average[size_t(k)] * s.t->qty * mult(*s.t);
        double base = 0;
        for (double x : sum) base += std::abs(x);
        return base;
    }

    // Fresh open position: what the day adds to the party's position in each
    // series, at the day's closing price.
    double freshPositionBase(const PartyInfo& p) {
        if (m_cash) return 0;
        const QStringList& products = fopProducts();
        loadEarlierPositions();
        loadClosingPrices();
        struct Series {
            double q1 = 0, multiplier = 0;
        };
        QMap<QString, Series> series;
        for (qsizetype i : m_tradesOf.value(p.code.toUpper())) {
            const DayTrade& t = m_trades[i];
            if (!t.inMaster) continue;
            const QString f = t.flag.toUpper();
            if (f != QLatin1String("T") && f != QLatin1String("S") && f != QLatin1String("E")) continue;
            if (!products.isEmpty() && !inList(products, t.productCode)) continue;
            const bool s = sameText(t.seller, p.code);
            if (!s && !sameText(t.buyer, p.code)) continue;
            Series& x = series[t.scpCode.toUpper()];
            x.q1 += s ? t.qty : -t.qty;
            x.multiplier = t.multiplier;
        }
        double base = 0;
        for (auto it = series.cbegin(); it != series.cend(); ++it) {
            const double q1 = it->q1;
            if (q1 == 0) continue;
            const double q0 = m_earlier->value(p.code.toUpper() + QLatin1Char('\x1f') + it.key(), 0.0);
            double fresh = std::abs(q1);
            if (q0 != 0 && (q0 > 0) != (q1 > 0))
                fresh = std::abs(q1) >= std::abs(q0) ? std::abs(q1) - std::abs(q0) : 0;
            if (fresh == 0) continue;
            const auto rate = m_rates.constFind(it.key());
            if (rate != m_rates.cend()) base += std::abs(*rate * it->multiplier * fresh);
        }
        return base;
    }

    const QStringList& fopProducts() {
        if (!m_cache.fopProducts) {
            QString list = ReadINI(m_ctx.exchange, QStringLiteral("FOP_Incl"), m_ctx.configPath);
            if (list.trimmed().isEmpty() && m_ctx.exchange == QLatin1String("NCDEX")) {
                list = kFopDefaultNcdex;
                WriteINI(m_ctx.exchange, QStringLiteral("FOP_Incl"), list, m_ctx.configPath);
            }
            m_cache.fopProducts = list.trimmed().isEmpty() ? QStringList() : list.split(QLatin1Char(','));
        }
        return *m_cache.fopProducts;
    }

    // Each party's position in each series before the day: every carried-
    // forward ("B") trade and every "T", "S" or "E" trade of an earlier date,
    // the seller's side adding the quantity and the buyer's taking it away.
    // One pass over the trades; the sellers' sides are added first and the
    // buyers' after, each in the order read, as the sums have always been
    // made.
    void loadEarlierPositions() {
        if (m_earlier) return;
        if (m_carry && m_carry->earlierFor.isValid() && m_carry->earlierFor == m_day) {
            m_earlier = &m_carry->earlier;
            return;
        }
        if (m_carry) {
            m_carry->earlierFor = QDate();
            m_carry->earlier.clear();
            if (m_carry->carryEarlier && loadCarriedPositions()) {
                m_earlier = &m_carry->earlier;
                m_carry->earlierFor = m_day;
                return;
            }
            m_carry->carryEarlier = false;
            m_carry->earlier.clear();
        }
        m_earlier = &m_ownEarlier;
        QHash<QString, double>& earlier = *m_earlier;
        const QStringList& products = fopProducts();
        SqliteStatement q(*m_ctx.db, QStringLiteral(
            "SELECT t.Seller, t.Buyer, t.ScpCode, t.Qty, -t.Qty, t.Buyer <> t.Seller, s.ProductCode "
            "FROM Trade t JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
            "WHERE t.ExCode = ? AND t.SettCode = ? AND (t.TrdFlag = 'B' OR "
            "(t.TrdFlag IN ('T', 'S', 'E') AND CDate(t.TrdDate) < ?))"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        q.bindText(3, m_day.toString(Qt::ISODate));
        struct Row {
            QString series, buyer;
            double buyerQty;
        };
        std::vector<Row> buyers;
        while (q.next()) {
            if (!products.isEmpty() && !inList(products, q.text(6))) continue;
            const QString series = QLatin1Char('\x1f') + q.text(2).toUpper();
            earlier[q.text(0).toUpper() + series] += q.number(3);
            if (q.number(5) != 0) buyers.push_back({series, q.text(1).toUpper(), q.number(4)});
        }
        for (const Row& r : buyers) earlier[r.buyer + r.series] += r.buyerQty;
    }

    // The positions before the day as loadEarlierPositions adds them up, for
    // a run to carry: false (nothing to carry) when a "T", "S" or "E" trade
    // is not dated by the text of its day or a quantity is not exact.
    bool loadCarriedPositions() {
        QHash<QString, double>& earlier = m_carry->earlier;
        const QStringList& products = fopProducts();
        SqliteStatement q(*m_ctx.db, QStringLiteral(
            "SELECT t.Seller, t.Buyer, t.ScpCode, t.Qty, -t.Qty, t.Buyer <> t.Seller, s.ProductCode, "
            "t.TrdFlag = 'B', t.TrdDate, CDate(t.TrdDate) "
            "FROM Trade t JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
            "WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdFlag IN ('B', 'T', 'S', 'E')"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        const QByteArray dayIso = m_day.toString(Qt::ISODate).toLatin1();
        while (q.next()) {
            if (q.number(7) == 0) {
                if (q.isNull(9)) return false;
                const QByteArrayView text = q.bytes(8), iso = q.bytes(9);
                if (text.size() != 10 || iso.size() != 10 || text[0] != iso[8] || text[1] != iso[9] ||
                    text[2] != '/' || text[3] != iso[5] || text[4] != iso[6] || text[5] != '/' ||
                    text.sliced(6) != iso.first(4))
                    return false;
                if (!(std::string_view(iso.data(), 10) < std::string_view(dayIso.constData(), 10))) continue;
            }
            if (!products.isEmpty() && !inList(products, q.text(6))) continue;
            if (!exactQuantity(q.number(3))) return false;
            const QString series = QLatin1Char('\x1f') + q.text(2).toUpper();
            earlier[q.text(0).toUpper() + series] += q.number(3);
            if (q.number(5) != 0) earlier[q.text(1).toUpper() + series] += q.number(4);
        }
        return true;
    }

    // A whole number well inside a double's exact integers.
    static bool exactQuantity(double q) { return std::trunc(q) == q && std::abs(q) < 1073741824.0; }

    // The positions before the day, carried to the next day: the day's "T",
    // "S" and "E" trades in a series of the product list are added as the
    // query of loadEarlierPositions adds them.
    void carryEarlierPositions() {
        if (!m_carry || !m_carry->earlierFor.isValid() || m_carry->earlierFor != m_day) return;
        const QStringList& products = fopProducts();
        QHash<QString, double>& earlier = m_carry->earlier;
        bool exact = true;
        for (const DayTrade& t : m_trades) {
            if (!t.inMaster) continue;
            const QString f = nocaseKey(t.flag);
            if (f != QLatin1String("T") && f != QLatin1String("S") && f != QLatin1String("E")) continue;
            if (!products.isEmpty() && !inList(products, t.productCode)) continue;
            exact = exact && exactQuantity(t.qty);
            const QString series = QLatin1Char('\x1f') + t.scpCode.toUpper();
            earlier[t.seller.toUpper() + series] += t.qty;
            if (!t.buyerNull && !t.sellerNull && nocaseKey(t.buyer) != nocaseKey(t.seller))
                earlier[t.buyer.toUpper() + series] += -t.qty;
        }
        m_carry->earlierFor = exact ? m_day.addDays(1) : QDate();
        if (!exact) m_carry->carryEarlier = false;
    }

    void loadClosingPrices() {
        if (m_ratesLoaded) return;
        m_ratesLoaded = true;
        QSqlQuery q = m_ctx.db->exec(
            QStringLiteral("SELECT ScpCode, ScpRate FROM ScriptRate WHERE ExCode = ? AND ScpDate = ? ORDER BY rowid"),
            {m_ctx.exchange, m_dayText});
        while (q.next()) {
            const QString code = q.value(0).toString().toUpper();
            if (!m_rates.contains(code)) m_rates.insert(code, q.value(1).toDouble());
        }
    }

    void chargePair(const PartyInfo& p, const ChargeRow& row) {
        const QList<Side> all = sidesOf(p, row);
        // A row that matches none of the party's trades of the day levies no
        // minimum: only a computed charge is written.
        bool matches = false;
        if (sameText(row.chargeOn.trimmed(), QStringLiteral("FOP")))
            matches = !all.isEmpty();
        else
            for (const Side& s : all)
                if (passesProduct(row, *s.t) && passesType(row, *s.t) && passesExemption(row, *s.t)) matches = true;
        const double refAmt = RoundAmount(base(p, row, all), row.rndAmt, row.rndTo);
        double charge = RoundAmount(row.chrgAmt * refAmt / *row.amtPer, row.rndAmt, row.rndTo);
        if (matches && charge < row.minRate) charge = row.minRate;
        if (!std::isfinite(charge) || !std::isfinite(refAmt))
            fail(QStringLiteral("Charges of %1 on %2: the charge %3 of code '%4' can not be calculated.")
                     .arg(p.code, m_dayText, QString::number(row.id), row.code));
        if (charge <= 0) return;
        m_out.push_back({&p, &row, charge, refAmt});
    }

    RunContext& m_ctx;
    RegisterCache::Charges& m_cache;
    ChargesCarry* m_carry;  // null outside a run
    QDate m_day;
    QString m_dayText;
    bool m_cash;
    QList<DayTrade> m_trades;
    std::vector<PartyInfo> m_ownParties;     // read for the day, outside a run
    std::vector<const PartyInfo*> m_parties;  // the day's parties
    QSet<QString> m_dayParties;               // within a run: the day's buyers and sellers (NOCASE key)
    std::vector<OutRow> m_out;                // the day's rows, in the order worked out
    QHash<QString, QSet<QString>> m_flagsOf;
    QStringList m_flagTexts;  // the day's distinct flag texts
    QList<Side> m_partySides;
    const PartyInfo* m_sidesOf = nullptr;
    QHash<QString, QList<qsizetype>> m_tradesOf;  // each party's trades of the day (upper-case code)
    QHash<QString, double>* m_earlier = nullptr;  // the positions before the day, once loaded
    QHash<QString, double> m_ownEarlier;
    QHash<QString, double> m_rates;
    bool m_ratesLoaded = false;
    // The party and charge row at work, for an error's text.
    const PartyInfo* m_party = nullptr;
    const ChargeRow* m_row = nullptr;
    QString doing() const {
        if (!m_party || !m_row) return QString();
        return QStringLiteral(", party %1, charge %2").arg(m_party->code, QString::number(m_row->id));
    }
};

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void readChargeRows(RunContext& ctx, RegisterCache::Charges& cache) {
    cache.rowsByCode.clear();
    QSqlQuery q = ctx.db->exec(
        QStringLiteral("SELECT ChrgID, ChrgCd, TradeType, ScpType, RPFlag, GLCode, GLName, ChargeOn, ScpCode, "
                       "ExmpFlag, RndTo, MinRate, ChrgAmt, AmtPer, RndAmt, StartDt, EndDt FROM ChrgMast "
                       "WHERE ExCode = ? ORDER BY ChrgID"),
        {ctx.exchange});
    while (q.next()) {
        ChargeRow r;
        r.id = q.value(0).toLongLong();
        r.code = textOf(q.value(1));
        r.tradeType = textOf(q.value(2));
        r.scpType = textOf(q.value(3));
        r.rpFlag = textOf(q.value(4));
        r.glCode = textOf(q.value(5));
        r.glName = textOf(q.value(6));
        r.chargeOn = textOf(q.value(7));
        r.scpCode = textOf(q.value(8));
        r.exmpFlag = textOf(q.value(9));
        r.rndTo = textOf(q.value(10));
        r.minRate = q.value(11).toDouble();
        r.chrgAmt = q.value(12).toDouble();
        bool ok = false;
        const double per = q.value(13).toString().toDouble(&ok);
        if (ok) r.amtPer = per;
        r.rndAmt = digitsOf(q.value(14));
        r.start = storedDate(textOf(q.value(15)));
        r.end = storedDate(textOf(q.value(16)));
        cache.rowsByCode[r.code.trimmed().toUpper()].append(r);
    }
    const QString exempt = ReadINI(ctx.exchange, QStringLiteral("ExmpScp"), ctx.configPath);
    cache.exempt = exempt.isEmpty() ? QStringList() : exempt.split(QLatin1Char(','));
    cache.fopProducts.reset();
    cache.reportedRows.clear();
}

} // namespace

void CalcCharges(RunContext& ctx, const QDate& day) {
    if (!ctx.db) fail(QStringLiteral("Charges: no database is open."));
    RegisterCache& cache = cacheOf(ctx);
    if (renewPart(cache.charges.lastDay, day)) {
        readChargeRows(ctx, cache.charges);
        cache.charges.carry.reset();
    }
    if (!cache.inRun)
        cache.charges.carry.reset();
    else if (!cache.charges.carry)
        cache.charges.carry = std::make_shared<ChargesCarry>();
    DayCharges(ctx, cache.charges, day).run();
}

} // namespace quillon::settlement
