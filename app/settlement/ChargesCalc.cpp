#include "ChargesCalc.h"

#include "IniFile.h"
#include "SqliteStatement.h"
#include "RegisterCalc.h"
#include "VB.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillon::settlement {

namespace registers {

// Each party's position in each series, by upper-case party and series
// codes interned to numbers.
struct Positions {
    QHash<QString, int> parties, series;
    QHash<quint64, double> qty;
    static int idOf(QHash<QString, int>& ids, const QString& key) {
        const auto it = ids.constFind(key);
        if (it != ids.cend()) return *it;
        const int id = int(ids.size());
        ids.insert(key, id);
        return id;
    }
    static quint64 key(int party, int series) { return (quint64(quint32(party)) << 32) | quint32(series); }
    double& at(int party, int series) { return qty[key(party, series)]; }
    double value(int party, int series) const { return qty.value(key(party, series), 0.0); }
    void clear() {
        parties.clear();
        series.clear();
        qty.clear();
    }
};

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
    Positions earlier;
};

} // namespace registers

using namespace registers;

namespace {

const QString kFopDefaultNcdex = QStringLiteral(
    "BARLEYJPR,CASTOR1MT,CASTOR2MT,CASTORSEED,CHANA1MT,CHANA2MT,CHARJDDEL,CHILLI,COCUDAKL,COTTONSEED,DHANIYA,"
    "GUARGUM,GUAR2MT,GUARSEED10,GURCHMUZR,JEERAUNJHA,KAPASSRNR,MAIZEKHRF,MAIZERABI,RMSEED,SBMEALIDR,SHANKRKPAS,"
    "SUGARM,SYBEANIDR,SYOREFIDR,TMCFGRNZM,WHEAT");

// One distinct ScpCode of the day's trades with its master row (within a
// run the code alone names it; outside, the code with the joined columns).
struct DaySeries {
    QString code;    // as stored
    QString upper;   // code.toUpper()
    int upperRank = 0;  // place of `upper` among the day's distinct upper-case codes, in QString order
    bool inMaster = false;
    double strike = 0, mktLot = 0;
    QString productCode, seriesType, nseShort;
    // Worked out when first needed.
    int fop = -1;          // productCode in the FOP product list
    double rate = 0;       // the day's closing price (hasRate)
    int rateKnown = -1;
    int positionId = -1;   // id of `upper` among the positions' series
    QString folded;        // code.toCaseFolded(), for the average price
};

// One distinct Buyer or Seller text of the day's trades.
struct DayPartyText {
    QString text;
    int upperId = 0;       // the text's upper case among the day's
    bool named = false;    // seen as a non-null buyer or seller
    int positionId = -1;   // id of the upper-case text among the positions' parties
};

// One trade of the day.
struct DayTrade {
    const DaySeries* series = nullptr;  // set once the day's trades are read
    int seriesId = 0;
    int buyer = 0, seller = 0;  // DayPartyText indexes
    QString trdNo;
    double qty = 0, price = 0, multiplier = 0, buyerPrice = 0, sellerPrice = 0, bOpen = 0, sOpen = 0;
    bool buyerNull = false, sellerNull = false;
    int flagId = 0;  // the flag's place among the day's distinct flag texts
    bool inMaster() const { return series->inMaster; }
    double strike() const { return series->strike; }
    double mktLot() const { return series->mktLot; }
};

// What each of the day's distinct flag texts is to the bases.
struct DayFlag {
    QString text, upper;
    bool tOrE = false;       // "T" or "E", letter case ignored (the average price)
    bool upperTSE = false;   // upper case "T", "S" or "E" (the fresh open position)
    bool nocaseTSE = false;  // as NOCASE compares, "T", "S" or "E" (the carried positions)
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
            std::vector<Plan>* plans = plansOf(code);
            if (!plans) continue;
            const int upperId = m_upperIds.value(p.code.toUpper(), -1);
            if (upperId < 0) continue;  // no flag of the day is the party's
            const std::vector<char>& flags = m_flagsOf[size_t(upperId)];
            partySides(p, upperId);
            for (Plan& plan : *plans) {
                bool traded = false;
                for (size_t f = 0; f < flags.size() && !traded; ++f) traded = flags[f] && plan.flagUpper[f];
                if (!traded) continue;
                if (plan.rnd) continue;
                if (!plan.valid) continue;
                const ChargeRow& row = *plan.row;
                if (!row.amtPer || *row.amtPer == 0) {
                    reportAmountPer(row);
                    continue;
                }
                m_party = &p;
                m_row = &row;
                chargePair(p, plan);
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
        if (!ids.empty() && ids.back() - ids.front() + 1 == qint64(ids.size())) {
            // Distinct ids in order that fill their range: the range is the day's.
            SqliteStatement del(db, QStringLiteral("DELETE FROM ChrgReg WHERE ChrgRegId BETWEEN ? AND ?"));
            del.bindDouble(1, double(ids.front()));
            del.bindDouble(2, double(ids.back()));
            del.exec();
        } else {
            SqliteStatement del(db, QStringLiteral("DELETE FROM ChrgReg WHERE ChrgRegId = ?"));
            for (qint64 id : ids) {
                del.bindDouble(1, double(id));
                del.exec();
            }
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

    // A text as the inserts bind it: its UTF-8 bytes, or Null.
    struct Utf8 {
        QByteArray bytes;
        bool null = true;
        Utf8() = default;
        explicit Utf8(const QString& text) : bytes(text.toUtf8()), null(text.isNull()) {}
        void bind(SqliteStatement& st, int i) const {
            if (null)
                st.bindNull(i);
            else
                st.bindBytesInPlace(i, bytes);
        }
    };

    // The texts of the rows' parties and charge rows, each encoded once.
    struct Encoded {
        Utf8 exchange, day, settlement;
        std::unordered_map<const PartyInfo*, std::array<Utf8, 2>> parties;
        std::unordered_map<const ChargeRow*, std::array<Utf8, 7>> rows;
    };

    void bindRow(SqliteStatement& st, int at, const OutRow& o, Encoded& e) const {
        auto party = e.parties.find(o.party);
        if (party == e.parties.end())
            party = e.parties.emplace(o.party, std::array<Utf8, 2>{Utf8(o.party->code), Utf8(o.party->name)}).first;
        auto row = e.rows.find(o.row);
        if (row == e.rows.end()) {
            const ChargeRow& r = *o.row;
            row = e.rows
                      .emplace(o.row, std::array<Utf8, 7>{Utf8(r.tradeType), Utf8(r.scpType), Utf8(r.rpFlag),
                                                          Utf8(r.chargeOn), Utf8(r.glCode), Utf8(r.glName),
                                                          Utf8(r.scpCode)})
                      .first;
        }
        const std::array<Utf8, 7>& texts = row->second;
        e.exchange.bind(st, at + 1);
        e.day.bind(st, at + 2);
        e.settlement.bind(st, at + 3);
        party->second[0].bind(st, at + 4);
        party->second[1].bind(st, at + 5);
        for (int i = 0; i < 4; ++i) texts[size_t(i)].bind(st, at + 6 + i);
        st.bindDouble(at + 10, o.charge);
        st.bindDouble(at + 11, o.refAmt);
        for (int i = 4; i < 7; ++i) texts[size_t(i)].bind(st, at + 8 + i);
    }

    // The day's rows in their order, many to a statement. A statement that
    // fails is undone and its rows are inserted one by one, so that the
    // error names the row that fails.
    void insertRows() {
        constexpr size_t kBatch = 50;  // 700 parameters
        Database& db = *m_ctx.db;
        Encoded encoded;
        encoded.exchange = Utf8(m_ctx.exchange);
        encoded.day = Utf8(m_dayText);
        encoded.settlement = Utf8(m_ctx.settlement);
        std::unique_ptr<SqliteStatement> batch, rest, single;
        for (size_t from = 0; from < m_out.size(); from += kBatch) {
            const size_t n = std::min(kBatch, m_out.size() - from);
            std::unique_ptr<SqliteStatement>& st = n == kBatch ? batch : rest;
            if (!st) st = std::make_unique<SqliteStatement>(db, insertSql(n));
            for (size_t k = 0; k < n; ++k) bindRow(*st, int(k * 14), m_out[from + k], encoded);
            try {
                st->exec();
            } catch (const DbError&) {
                if (!single) single = std::make_unique<SqliteStatement>(db, insertSql(1));
                for (size_t k = 0; k < n; ++k) {
                    m_party = m_out[from + k].party;
                    m_row = m_out[from + k].row;
                    bindRow(*single, 0, m_out[from + k], encoded);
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
            // A series here is the code with the master's columns joined to
            // it (a code may meet several master rows).
            std::string key;
            const auto part = [&key](QByteArrayView b) {
                key += std::to_string(b.size());
                key += ':';
                key.append(b.data(), size_t(b.size()));
            };
            const double numbers[] = {q.number(13), q.number(14), q.number(15)};
            key.append(q.isNull(1) ? "N" : "V");
            part(q.bytes(1));
            key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
            for (int c = 16; c <= 18; ++c) part(q.bytes(c));
            const int series = internSeries(key, [&](DaySeries& s) {
                s.code = q.text(1);
                s.inMaster = numbers[0] != 0;
                s.strike = numbers[1];
                s.mktLot = numbers[2];
                s.productCode = q.text(16);
                s.seriesType = q.text(17);
                s.nseShort = q.text(18);
            });
            addTrade(q, series);
        }
        indexTrades();
    }

    // The series of a key, made by `fill` when the key is new.
    template <class Fill>
    int internSeries(std::string_view key, Fill&& fill) {
        const auto it = m_seriesIds.find(key);
        if (it != m_seriesIds.end()) return it->second;
        const int id = int(m_series.size());
        DaySeries& s = m_series.emplace_back();
        fill(s);
        m_seriesIds.emplace(std::string(key), id);
        return id;
    }

    int internParty(const SqliteStatement& q, int column) {
        const QByteArrayView b = q.bytes(column);
        const std::string_view key(b.data(), size_t(b.size()));
        const auto it = m_partyTextIds.find(key);
        if (it != m_partyTextIds.end()) return it->second;
        const int id = int(m_partyTexts.size());
        DayPartyText& p = m_partyTexts.emplace_back();
        p.text = q.text(column);
        m_partyTextIds.emplace(std::string(key), id);
        return id;
    }

    int internFlag(const SqliteStatement& q) {
        const QByteArrayView b = q.bytes(0);
        for (size_t f = 0; f < m_flagBytes.size(); ++f)
            if (QByteArrayView(m_flagBytes[f]) == b) return int(f);
        m_flagBytes.emplace_back(b.toByteArray());
        DayFlag flag;
        flag.text = q.text(0);
        flag.upper = flag.text.toUpper();
        flag.tOrE = sameText(flag.text, QStringLiteral("T")) || sameText(flag.text, QStringLiteral("E"));
        flag.upperTSE = flag.upper == QLatin1String("T") || flag.upper == QLatin1String("S") ||
                        flag.upper == QLatin1String("E");
        const QString nocase = nocaseKey(flag.text);
        flag.nocaseTSE = nocase == QLatin1String("T") || nocase == QLatin1String("S") || nocase == QLatin1String("E");
        m_flags.push_back(std::move(flag));
        return int(m_flags.size() - 1);
    }

    // The trade's own columns, the first thirteen of both day reads.
    void addTrade(const SqliteStatement& q, int series) {
        DayTrade& t = m_trades.emplace_back();
        t.seriesId = series;
        t.flagId = internFlag(q);
        t.buyer = internParty(q, 3);
        t.seller = internParty(q, 4);
        t.trdNo = q.text(5);
        t.qty = q.number(6);
        t.price = q.number(7);
        t.multiplier = q.number(8);
        t.buyerPrice = q.number(9);
        t.sellerPrice = q.number(10);
        t.bOpen = q.number(11);
        t.sOpen = q.number(12);
        t.buyerNull = q.isNull(3);
        t.sellerNull = q.isNull(4);
        if (!t.buyerNull) m_partyTexts[size_t(t.buyer)].named = true;
        if (!t.sellerNull) m_partyTexts[size_t(t.seller)].named = true;
    }

    // Each party's trades and flags of the day, by the party's code in upper
    // case; the series' upper-case codes in order.
    void indexTrades() {
        for (DayTrade& t : m_trades) t.series = &m_series[size_t(t.seriesId)];
        QStringList uppers;
        for (DaySeries& s : m_series) {
            s.upper = s.code.toUpper();
            s.folded = s.code.toCaseFolded();
            uppers.append(s.upper);
        }
        std::sort(uppers.begin(), uppers.end());
        uppers.erase(std::unique(uppers.begin(), uppers.end()), uppers.end());
        for (DaySeries& s : m_series)
            s.upperRank = int(std::lower_bound(uppers.cbegin(), uppers.cend(), s.upper) - uppers.cbegin());
        for (DayPartyText& p : m_partyTexts) {
            const QString upper = p.text.toUpper();
            auto it = m_upperIds.constFind(upper);
            if (it == m_upperIds.cend()) it = m_upperIds.insert(upper, int(m_upperIds.size()));
            p.upperId = *it;
            if (m_carry && p.named) m_dayParties.insert(nocaseKey(p.text));
        }
        m_tradesOf.assign(size_t(m_upperIds.size()), {});
        m_flagsOf.assign(size_t(m_upperIds.size()), std::vector<char>(m_flags.size(), 0));
        for (size_t i = 0; i < m_trades.size(); ++i) {
            const DayTrade& t = m_trades[i];
            const int buyer = m_partyTexts[size_t(t.buyer)].upperId, seller = m_partyTexts[size_t(t.seller)].upperId;
            m_flagsOf[size_t(buyer)][size_t(t.flagId)] = 1;
            m_flagsOf[size_t(seller)][size_t(t.flagId)] = 1;
            m_tradesOf[size_t(buyer)].push_back(int(i));
            if (seller != buyer) m_tradesOf[size_t(seller)].push_back(int(i));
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
            // A null code has no master row; any other code names its own.
            const QByteArrayView code = q.bytes(1);
            std::string_view key(code.data(), size_t(code.size()));
            int series;
            if (q.isNull(1)) {
                if (m_nullSeries < 0) {
                    m_nullSeries = int(m_series.size());
                    DaySeries& s = m_series.emplace_back();
                    s.code = q.text(1);
                    s.productCode = s.seriesType = s.nseShort = QStringLiteral("");
                }
                series = m_nullSeries;
            } else {
                series = internSeries(key, [&](DaySeries& s) {
                    s.code = q.text(1);
                    const auto found = masters.constFind(nocaseKey(s.code));
                    const ChargesCarry::Master& m = found == masters.cend() ? none : *found;
                    s.inMaster = found != masters.cend();
                    s.strike = m.strike;
                    s.mktLot = m.mktLot;
                    s.productCode = m.productCode;
                    s.seriesType = m.seriesType;
                    s.nseShort = m.nseShort;
                });
            }
            addTrade(q, series);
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

    enum class On { TTN, BTN, STN, TTA, BTA, STA, TTQ, TDN, BDN, SDN, TDA, TSA, TSQ, BR, TOC, DSC, FOP, Other };

    static On baseOf(const QString& upper) {
        static const std::pair<const char*, On> names[] = {
            {"TTN", On::TTN}, {"BTN", On::BTN}, {"STN", On::STN}, {"TTA", On::TTA}, {"BTA", On::BTA},
            {"STA", On::STA}, {"TTQ", On::TTQ}, {"TDN", On::TDN}, {"BDN", On::BDN}, {"SDN", On::SDN},
            {"TDA", On::TDA}, {"TSA", On::TSA}, {"TSQ", On::TSQ}, {"BR", On::BR},   {"TOC", On::TOC},
            {"DSC", On::DSC}, {"FOP", On::FOP}};
        for (const auto& [name, on] : names)
            if (upper == QLatin1String(name)) return on;
        return On::Other;
    }

    // A charge row as the day's parties meet it: its texts read once, and
    // whether each of the day's flags and series passes its filters.
    struct Plan {
        const ChargeRow* row = nullptr;
        On on = On::Other;
        bool rnd = false, valid = false, fop = false, rpYes = false;
        std::vector<char> flagUpper;  // the flag's upper case is the row's TradeType's
        std::vector<char> flagSame;   // the flag is the row's TradeType, letter case ignored
        QString scpCode, scpType;     // trimmed
        bool groups = false;          // a cash "G:" list of groups
        QStringList groupList;
        bool exempting = false;
        // Per series: bit 0 the product filter, bit 1 the series type, bit 2
        // the exemption; -1 until worked out.
        std::vector<signed char> filters;
    };

    std::vector<Plan>* plansOf(const QString& code) {
        auto it = m_plans.find(code);
        if (it != m_plans.end()) return it->second ? &*it->second : nullptr;
        const auto rows = m_cache.rowsByCode.constFind(code);
        if (rows == m_cache.rowsByCode.cend()) {
            m_plans.emplace(code, std::nullopt);
            return nullptr;
        }
        std::vector<Plan> plans;
        for (const ChargeRow& row : *rows) {
            Plan plan;
            plan.row = &row;
            const QString on = row.chargeOn.trimmed();
            plan.on = baseOf(on.toUpper());
            plan.rnd = sameText(on, QStringLiteral("RND"));
            plan.fop = sameText(on, QStringLiteral("FOP"));
            plan.valid = validOn(row);
            plan.rpYes = row.rpFlag == QLatin1String("Yes");
            const QString type = row.tradeType.toUpper();
            for (const DayFlag& f : m_flags) {
                plan.flagUpper.push_back(f.upper == type);
                plan.flagSame.push_back(sameText(f.text, row.tradeType));
            }
            plan.scpCode = row.scpCode.trimmed();
            plan.scpType = row.scpType.trimmed();
            if (m_cash && plan.scpCode.startsWith(QLatin1String("G:"), Qt::CaseInsensitive)) {
                plan.groups = true;
                plan.groupList = plan.scpCode.mid(2).split(QLatin1Char(','));
                for (QString& g : plan.groupList) g = g.trimmed();
            }
            plan.exempting = sameText(row.exmpFlag, QStringLiteral("Yes")) && !m_cache.exempt.isEmpty();
            plan.filters.assign(m_series.size(), -1);
            plans.push_back(std::move(plan));
        }
        return &*m_plans.emplace(code, std::move(plans)).first->second;
    }

    // The party's sides of the day's trades in the master with the row's flag.
    void sidesOf(const Plan& plan) {
        m_all.clear();
        for (const Side& side : m_partySides)
            if (plan.flagSame[size_t(side.t->flagId)]) m_all.push_back(side);
    }

    // Whether a Buyer or Seller text is the party's code, letter case ignored.
    bool isParty(int text) {
        if (m_matchOf[size_t(text)] != m_matchParty) {
            const QString& a = m_partyTexts[size_t(text)].text;
            m_matchOf[size_t(text)] = m_matchParty;
            m_match[size_t(text)] = a == m_sidesOf->code || sameText(a, m_sidesOf->code);
        }
        return m_match[size_t(text)];
    }

    // The party's trades of the day (its code in upper case), whatever their
    // flag or series.
    const std::vector<int>& tradesOf(const PartyInfo& p) const {
        static const std::vector<int> none;
        Q_ASSERT(m_sidesOf == &p);
        (void)p;
        return m_sidesUpperId < 0 ? none : m_tradesOf[size_t(m_sidesUpperId)];
    }

    // The party's sides of the day's trades in the master, whatever their
    // flag, in trade order (sidesOf picks a charge row's flag out of them).
    void partySides(const PartyInfo& p, int upperId) {
        m_partySides.clear();
        if (m_matchOf.size() != m_partyTexts.size()) {
            m_matchOf.assign(m_partyTexts.size(), 0);
            m_match.assign(m_partyTexts.size(), 0);
        }
        ++m_matchParty;
        m_sidesOf = &p;
        m_sidesUpperId = upperId;
        for (int i : tradesOf(p)) {
            const DayTrade& t = m_trades[size_t(i)];
            if (!t.inMaster()) continue;
            const bool b = isParty(t.buyer);
            const bool s = isParty(t.seller);
            if (!b && !s) continue;
            m_partySides.push_back({&t, s, b, s});
        }
    }

    enum Filter : int { kProduct = 1, kType = 2, kExempt = 4 };

    // Which of the row's filters the series passes (Filter bits).
    int filtersOf(Plan& plan, const DaySeries& s) const {
        signed char& known = plan.filters[size_t(&s - m_series.data())];
        if (known >= 0) return known;
        int bits = 0;
        if (passesProduct(plan, s)) bits |= kProduct;
        if (m_cash || plan.scpType.isEmpty() || beginsWith(s.seriesType, plan.scpType)) bits |= kType;
        if (passesExemption(plan, s)) bits |= kExempt;
        known = static_cast<signed char>(bits);
        return bits;
    }

    bool passesProduct(const Plan& plan, const DaySeries& s) const {
        if (plan.scpCode.isEmpty()) return true;
        if (m_cash) {
            if (plan.groups) return inList(plan.groupList, s.nseShort);
            return beginsWith(s.code, plan.scpCode);
        }
        return beginsWith(s.productCode, plan.scpCode);
    }

    bool passesExemption(const Plan& plan, const DaySeries& s) const {
        if (!plan.exempting) return true;
        const QString& key = m_cash ? s.code : s.productCode;
        return key.isEmpty() || !inList(m_cache.exempt, key);
    }

    double strikeAddOn(const Plan& plan, const DayTrade& t) const {
        return !m_cash && plan.rpYes ? t.strike() : 0.0;
    }

    double mult(const DayTrade& t) const { return m_cash ? 1.0 : t.multiplier; }

    // Mean of the values and sum of quantities of each product's sides.
    struct ProductSums {
        double qty = 0, qtyPrice = 0, valueSum = 0, count = 0, selectedQty = 0, amount = 0;
    };

    // The sides that pass the filters given (Filter bits), into out.
    void filtered(Plan& plan, int need, std::vector<Side>& out) const {
        out.clear();
        for (const Side& side : m_all)
            if ((filtersOf(plan, *side.t->series) & need) == need) out.push_back(side);
    }

    double base(const PartyInfo& p, Plan& plan) {
        const On on = plan.on;
        std::vector<Side>& sx = m_sx;
        filtered(plan, kProduct | kType | kExempt, sx);
        double sum = 0;
        switch (on) {
        case On::TTN:
            for (const Side& s : sx)
                sum += std::abs(s.clientPrice() + strikeAddOn(plan, *s.t)) * s.t->qty * mult(*s.t);
            return std::abs(sum);
        case On::BTN:
        case On::STN: {
            const bool buy = on == On::BTN;
            for (const Side& s : sx) {
                if (buy ? !s.isBuyer : !s.isSeller) continue;
                const double price = round4(buy ? s.t->buyerPrice : s.t->sellerPrice);
                sum += (price + strikeAddOn(plan, *s.t)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        }
        case On::TTA:
            return averageRateBase(p, sx);
        case On::BTA:
        case On::STA: {
            const bool buy = on == On::BTA;
            std::map<int, ProductSums> products;  // by the code's upper-case rank
            filtered(plan, kType | kExempt, m_sx2);
            for (const Side& s : m_sx2) {
                if (buy ? !s.isBuyer : !s.isSeller) continue;
                ProductSums& ps = products[s.t->series->upperRank];
                ps.qty += s.t->qty;
                ps.valueSum += s.t->price;
                ps.count += 1;
                ps.amount += (s.t->price + strikeAddOn(plan, *s.t)) * mult(*s.t) * s.t->qty;
            }
            for (const auto& [rank, ps] : products)
                sum += std::abs(m_cash ? ps.valueSum / ps.count * ps.qty : ps.amount);
            return sum;
        }
        case On::TTQ:
            for (const Side& s : sx) {
                if (s.t->mktLot() == 0)
                    fail(QStringLiteral("Charges of %1 on %2: the market lot of %3 is 0, so its quantity in lots "
                                        "can not be worked out.")
                             .arg(p.code, m_dayText, s.t->series->code));
                sum += s.t->qty / s.t->mktLot();
            }
            return std::abs(sum);
        case On::TDN:
        case On::BDN:
        case On::SDN:
            for (const Side& s : sx) {
                if (s.open() == 0) continue;
                if (on == On::TDN)
                    sum += std::abs(s.clientPrice()) * s.t->qty * mult(*s.t);
                else if (on == On::BDN && !s.seller)
                    sum += std::abs(round4(s.t->buyerPrice)) * s.t->qty * mult(*s.t);
                else if (on == On::SDN && s.seller)
                    sum += std::abs(round4(s.t->sellerPrice)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        case On::TDA:
        case On::TSA: {
            const bool delivery = on == On::TDA;
            std::map<int, ProductSums> products;  // by the code's upper-case rank
            for (const Side& s : sx) {
                const bool selected = delivery ? s.open() != 0 : s.open() == 0;
                ProductSums& ps = products[s.t->series->upperRank];
                if (m_cash) {
                    ps.qty += s.t->qty;
                    ps.qtyPrice += s.t->qty * s.t->price;
                    if (selected) ps.selectedQty += s.t->qty;
                } else if (selected) {
                    ps.valueSum += (s.t->price + strikeAddOn(plan, *s.t)) * mult(*s.t);
                    ps.count += 1;
                    ps.selectedQty += s.t->qty;
                }
            }
            for (const auto& [rank, ps] : products) {
                double amount = 0;
                if (m_cash)
                    amount = ps.qty == 0 ? 0 : ps.qtyPrice / ps.qty * ps.selectedQty / (delivery ? 1 : 2);
                else if (ps.count > 0)
                    amount = ps.valueSum / ps.count * ps.selectedQty;
                sum += std::abs(amount);
            }
            return sum;
        }
        case On::TSQ:
            for (const Side& s : sx)
                if (s.open() == 0) sum += std::abs(s.clientPrice() + strikeAddOn(plan, *s.t)) * s.t->qty * mult(*s.t);
            return std::abs(sum);
        case On::BR:
            for (const Side& s : sx) {
                const double client = round4(s.isBuyer ? s.t->buyerPrice : s.t->sellerPrice);
                sum += std::abs(client - round4(s.t->price)) * s.t->qty * mult(*s.t);
            }
            return std::abs(sum);
        case On::TOC: {
            QSet<QString> numbers;
            for (const Side& s : sx) numbers.insert(s.t->trdNo.toUpper());
            return double(numbers.size());
        }
        case On::DSC: {
            std::vector<int> codes;
            for (const Side& s : sx)
                if (s.open() != 0) codes.push_back(s.t->series->upperRank);
            std::sort(codes.begin(), codes.end());
            return double(std::unique(codes.begin(), codes.end()) - codes.begin());
        }
        case On::FOP:
            return freshPositionBase(p);
        case On::Other:
            break;
        }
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
    double averageRateBase(const PartyInfo& p, const std::vector<Side>& sx) {
        QHash<QString, int> productOf;       // case-folded code -> index
        QList<qsizetype> lengths;            // the products' distinct lengths
        for (const Side& s : sx) {
            const QString& folded = s.t->series->folded;
            if (productOf.contains(folded)) continue;
            productOf.insert(folded, int(productOf.size()));
            if (!lengths.contains(folded.size())) lengths.append(folded.size());
        }
        const size_t count = size_t(productOf.size());
        if (count == 0) return 0;

        // The products a code contains, letter case ignored, once each.
        QHash<const DaySeries*, QList<int>> containedIn;
        auto productsIn = [&](const DaySeries* series) -> const QList<int>& {
            auto it = containedIn.find(series);
            if (it != containedIn.end()) return *it;
            QList<int> found;
            const QString& folded = series->folded;
            for (qsizetype len : lengths) {
                if (len > folded.size()) continue;
                for (qsizetype at = 0; at + len <= folded.size(); ++at) {
                    const auto hit = productOf.constFind(folded.mid(at, len));
                    if (hit != productOf.cend() && !found.contains(*hit)) found.append(*hit);
                    if (len == 0) break;
                }
            }
            return *containedIn.insert(series, found);
        };

        std::vector<double> value(count, 0.0), qty(count, 0.0);
        for (int i : tradesOf(p)) {
            const DayTrade& t = m_trades[size_t(i)];
            if (!t.inMaster()) continue;
            if (!m_flags[size_t(t.flagId)].tOrE) continue;
            if (!isParty(t.buyer) && !isParty(t.seller)) continue;
            for (int k : productsIn(t.series)) {
                value[size_t(k)] += ((m_cash ? 0.0 : t.strike()) + t.price) * t.qty;
                qty[size_t(k)] += t.qty;
            }
        }
        std::vector<double> average(count, 0.0), sum(count, 0.0);
        for (size_t k = 0; k < average.size(); ++k)
            average[k] = qty[k] == 0 ? 0 : round4(money2(value[k]) / qty[k]);
        for (const Side& s : m_all)
            for (int k : productsIn(s.t->series)) sum[size_t(k)] += average[size_t(k)] * s.t->qty * mult(*s.t);
        double base = 0;
        for (double x : sum) base += std::abs(x);
        return base;
    }

    // Whether the series' product is in the FOP product list (an empty list
    // takes every product).
    bool inFopProducts(DaySeries& s) {
        if (s.fop < 0) {
            const QStringList& products = fopProducts();
            s.fop = products.isEmpty() || inList(products, s.productCode) ? 1 : 0;
        }
        return s.fop == 1;
    }

    // Fresh open position: what the day adds to the party's position in each
    // series, at the day's closing price.
    double freshPositionBase(const PartyInfo& p) {
        if (m_cash) return 0;
        loadEarlierPositions();
        loadClosingPrices();
        // The party's trades in the product list by series (its upper-case
        // code), in trade order within a series.
        std::vector<std::pair<int, int>> picked;  // (series rank, trade)
        for (int i : tradesOf(p)) {
            const DayTrade& t = m_trades[size_t(i)];
            if (!t.inMaster()) continue;
            if (!m_flags[size_t(t.flagId)].upperTSE) continue;
            if (!inFopProducts(const_cast<DaySeries&>(*t.series))) continue;
            const bool s = isParty(t.seller);
            if (!s && !isParty(t.buyer)) continue;
            picked.emplace_back(t.series->upperRank, i);
        }
        std::stable_sort(picked.begin(), picked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const int party = m_earlier->parties.value(p.code.toUpper(), -1);
        double base = 0;
        for (size_t from = 0; from < picked.size();) {
            double q1 = 0, multiplier = 0;
            size_t to = from;
            for (; to < picked.size() && picked[to].first == picked[from].first; ++to) {
                const DayTrade& t = m_trades[size_t(picked[to].second)];
                q1 += isParty(t.seller) ? t.qty : -t.qty;
                multiplier = t.multiplier;
            }
            DaySeries& series = const_cast<DaySeries&>(*m_trades[size_t(picked[from].second)].series);
            from = to;
            if (q1 == 0) continue;
            if (series.positionId == -1) series.positionId = m_earlier->series.value(series.upper, -2);
            const double q0 = party < 0 || series.positionId < 0 ? 0.0 : m_earlier->value(party, series.positionId);
            double fresh = std::abs(q1);
            if (q0 != 0 && (q0 > 0) != (q1 > 0))
                fresh = std::abs(q1) >= std::abs(q0) ? std::abs(q1) - std::abs(q0) : 0;
            if (fresh == 0) continue;
            if (series.rateKnown < 0) {
                const auto rate = m_rates.constFind(series.upper);
                series.rateKnown = rate != m_rates.cend() ? 1 : 0;
                if (series.rateKnown) series.rate = *rate;
            }
            if (series.rateKnown) base += std::abs(series.rate * multiplier * fresh);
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
        Positions& earlier = *m_earlier;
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
            int series, buyer;
            double buyerQty;
        };
        std::vector<Row> buyers;
        while (q.next()) {
            if (!products.isEmpty() && !inList(products, q.text(6))) continue;
            const int series = Positions::idOf(earlier.series, q.text(2).toUpper());
            earlier.at(Positions::idOf(earlier.parties, q.text(0).toUpper()), series) += q.number(3);
            if (q.number(5) != 0)
                buyers.push_back({series, Positions::idOf(earlier.parties, q.text(1).toUpper()), q.number(4)});
        }
        for (const Row& r : buyers) earlier.at(r.buyer, r.series) += r.buyerQty;
    }

    // The positions before the day as loadEarlierPositions adds them up, for
    // a run to carry: false (nothing to carry) when a "T", "S" or "E" trade
    // is not dated by the text of its day or a quantity is not exact.
    bool loadCarriedPositions() {
        if (const auto* masters = runMasters()) return loadCarriedPositions(*masters);
        Positions& earlier = m_carry->earlier;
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
                const Dated dated = datedBefore(q, 8, dayIso);
                if (dated == Dated::NotByItsText) return false;
                if (dated == Dated::NotBefore) continue;
            }
            if (!products.isEmpty() && !inList(products, q.text(6))) continue;
            if (!exactQuantity(q.number(3))) return false;
            const int series = Positions::idOf(earlier.series, q.text(2).toUpper());
            earlier.at(Positions::idOf(earlier.parties, q.text(0).toUpper()), series) += q.number(3);
            if (q.number(5) != 0) earlier.at(Positions::idOf(earlier.parties, q.text(1).toUpper()), series) += q.number(4);
        }
        return true;
    }

    // loadCarriedPositions with the run's master rows in place of the join:
    // each code and party is looked up once.
    bool loadCarriedPositions(const QHash<QString, ChargesCarry::Master>& masters) {
        Positions& earlier = m_carry->earlier;
        const QStringList& products = fopProducts();
        SqliteStatement q(*m_ctx.db, QStringLiteral(
            "SELECT Seller, Buyer, ScpCode, Qty, -Qty, Buyer <> Seller, TrdFlag = 'B', TrdDate, CDate(TrdDate) "
            "FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdFlag IN ('B', 'T', 'S', 'E')"));
        q.bindText(1, m_ctx.exchange);
        q.bindText(2, m_ctx.settlement);
        const QByteArray dayIso = m_day.toString(Qt::ISODate).toLatin1();
        constexpr int kNoMaster = -1, kNotListed = -2;
        BytesIds seriesOf, partyOf;
        const auto idOf = [&q](BytesIds& ids, int column, auto&& make) {
            const QByteArrayView b = q.bytes(column);
            const std::string_view key(b.data(), size_t(b.size()));
            const auto it = ids.find(key);
            if (it != ids.end()) return it->second;
            const int id = make();
            ids.emplace(std::string(key), id);
            return id;
        };
        const auto partyId = [&](int column) {
            return idOf(partyOf, column, [&] { return Positions::idOf(earlier.parties, q.text(column).toUpper()); });
        };
        while (q.next()) {
            if (q.isNull(2)) continue;  // no master row joins a null code
            const int series = idOf(seriesOf, 2, [&] {
                const QString code = q.text(2);
                const auto m = masters.constFind(nocaseKey(code));
                if (m == masters.cend()) return kNoMaster;
                if (!products.isEmpty() && !inList(products, m->productCode)) return kNotListed;
                return Positions::idOf(earlier.series, code.toUpper());
            });
            if (series == kNoMaster) continue;
            if (q.number(6) == 0) {
                const Dated dated = datedBefore(q, 7, dayIso);
                if (dated == Dated::NotByItsText) return false;
                if (dated == Dated::NotBefore) continue;
            }
            if (series == kNotListed) continue;
            if (!exactQuantity(q.number(3))) return false;
            earlier.at(partyId(0), series) += q.number(3);
            if (q.number(5) != 0) earlier.at(partyId(1), series) += q.number(4);
        }
        return true;
    }

    // A trade's date (column `textAt`, its CDate in the next column) against
    // the day (ISO): whether it is written as the "dd/mm/yyyy" text of its
    // day, and if so whether that day is before the day.
    enum class Dated { NotByItsText, Before, NotBefore };
    static Dated datedBefore(const SqliteStatement& q, int textAt, const QByteArray& dayIso) {
        if (q.isNull(textAt + 1)) return Dated::NotByItsText;
        const QByteArrayView text = q.bytes(textAt), iso = q.bytes(textAt + 1);
        if (text.size() != 10 || iso.size() != 10 || text[0] != iso[8] || text[1] != iso[9] || text[2] != '/' ||
            text[3] != iso[5] || text[4] != iso[6] || text[5] != '/' || text.sliced(6) != iso.first(4))
            return Dated::NotByItsText;
        return std::string_view(iso.data(), 10) < std::string_view(dayIso.constData(), 10) ? Dated::Before
                                                                                            : Dated::NotBefore;
    }

    // A whole number well inside a double's exact integers.
    static bool exactQuantity(double q) { return std::trunc(q) == q && std::abs(q) < 1073741824.0; }

    // The positions before the day, carried to the next day: the day's "T",
    // "S" and "E" trades in a series of the product list are added as the
    // query of loadEarlierPositions adds them.
    void carryEarlierPositions() {
        if (!m_carry || !m_carry->earlierFor.isValid() || m_carry->earlierFor != m_day) return;
        Positions& earlier = m_carry->earlier;
        std::vector<int> seriesIds(m_series.size(), -1);
        std::vector<int> partyIds(m_partyTexts.size(), -1);
        std::vector<QString> nocase(m_partyTexts.size());
        const auto partyId = [&](int text) {
            int& id = partyIds[size_t(text)];
            if (id < 0) id = Positions::idOf(earlier.parties, m_partyTexts[size_t(text)].text.toUpper());
            return id;
        };
        const auto nocaseOf = [&](int text) -> const QString& {
            QString& key = nocase[size_t(text)];
            if (key.isNull()) key = nocaseKey(m_partyTexts[size_t(text)].text);
            return key;
        };
        bool exact = true;
        for (const DayTrade& t : m_trades) {
            if (!t.inMaster()) continue;
            if (!m_flags[size_t(t.flagId)].nocaseTSE) continue;
            DaySeries& s = const_cast<DaySeries&>(*t.series);
            if (!inFopProducts(s)) continue;
            exact = exact && exactQuantity(t.qty);
            int& series = seriesIds[size_t(&s - m_series.data())];
            if (series < 0) series = Positions::idOf(earlier.series, s.upper);
            earlier.at(partyId(t.seller), series) += t.qty;
            if (!t.buyerNull && !t.sellerNull && nocaseOf(t.buyer) != nocaseOf(t.seller))
                earlier.at(partyId(t.buyer), series) += -t.qty;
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

    void chargePair(const PartyInfo& p, Plan& plan) {
        const ChargeRow& row = *plan.row;
        sidesOf(plan);
        // A row that matches none of the party's trades of the day levies no
        // minimum: only a computed charge is written.
        bool matches = false;
        if (plan.fop)
            matches = !m_all.empty();
        else
            for (const Side& s : m_all)
                if (filtersOf(plan, *s.t->series) == (kProduct | kType | kExempt)) {
                    matches = true;
                    break;
                }
        const double refAmt = RoundAmount(base(p, plan), row.rndAmt, row.rndTo);
        double charge = RoundAmount(row.chrgAmt * refAmt / *row.amtPer, row.rndAmt, row.rndTo);
        if (matches && charge < row.minRate) charge = row.minRate;
        if (!std::isfinite(charge) || !std::isfinite(refAmt))
            fail(QStringLiteral("Charges of %1 on %2: the charge %3 of code '%4' can not be calculated.")
                     .arg(p.code, m_dayText, QString::number(row.id), row.code));
        if (charge <= 0) return;
        m_out.push_back({&p, &row, charge, refAmt});
    }

    // Byte strings, found by their view.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    using BytesIds = std::unordered_map<std::string, int, BytesHash, std::equal_to<>>;

    RunContext& m_ctx;
    RegisterCache::Charges& m_cache;
    ChargesCarry* m_carry;  // null outside a run
    QDate m_day;
    QString m_dayText;
    bool m_cash;
    std::vector<DayTrade> m_trades;
    std::vector<DaySeries> m_series;
    BytesIds m_seriesIds;
    int m_nullSeries = -1;
    std::vector<DayPartyText> m_partyTexts;
    BytesIds m_partyTextIds;
    std::vector<QByteArray> m_flagBytes;      // the day's distinct flag texts, as stored
    std::vector<DayFlag> m_flags;
    QHash<QString, int> m_upperIds;           // the day's Buyer and Seller texts in upper case
    std::vector<PartyInfo> m_ownParties;     // read for the day, outside a run
    std::vector<const PartyInfo*> m_parties;  // the day's parties
    QSet<QString> m_dayParties;               // within a run: the day's buyers and sellers (NOCASE key)
    std::vector<OutRow> m_out;                // the day's rows, in the order worked out
    std::vector<std::vector<char>> m_flagsOf;  // by upper-case party: the flags it traded
    std::vector<std::vector<int>> m_tradesOf;  // by upper-case party: its trades of the day
    std::map<QString, std::optional<std::vector<Plan>>> m_plans;  // by upper-case charge code
    std::vector<Side> m_partySides, m_all, m_sx, m_sx2;
    // Whether each party text is m_sidesOf's code, worked out for the party
    // numbered m_matchParty.
    std::vector<int> m_matchOf;
    std::vector<char> m_match;
    int m_matchParty = 0;
    const PartyInfo* m_sidesOf = nullptr;
    int m_sidesUpperId = -1;
    Positions* m_earlier = nullptr;  // the positions before the day, once loaded
    Positions m_ownEarlier;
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
