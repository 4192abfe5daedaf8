#include "CommissionCalc.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "SqliteStatement.h"
#include "VB.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillon::settlement {

using namespace registers;

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool isCash(const QString& exchange) { return exchange.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive); }

// A column as QVariant::toDouble reads it (Null and text that is no number: 0).
double numberAt(const SqliteStatement& q, int column) { return q.isNull(column) ? 0.0 : q.value(column).toDouble(); }

} // namespace

namespace registers {

// What a brokerage run's commission calls carry from day to day: the
// parties with a commission code, and each such party's trades of the
// settlement before a day (the square-up position of the slab re-pricing).
struct CommissionCarry {
    struct Client {
        QString code, cmsnCode, key;  // key: nocaseKey(code)
    };
    // A trade of the party before the day, for its square-up position.
    struct Prior {
        QString scpCode;
        double qty = 0;
        double band = 0;  // the value the slab's rate band is checked against (derivatives: price + strike)
        bool sells = false, buys = false;
    };
    using Priors = QHash<QString, QList<Prior>>;  // by nocaseKey of the party

    std::optional<QList<Client>> parties;  // PtyCode order
    // The settlement's trades dated before `before` (CDate), by party: only
    // the parties with a commission code, the only ones asked for, each
    // with a list however few its trades. The days of the run are added as
    // they are read while `carried`.
    QDate before;
    Priors priors;
    bool carried = false;
    std::optional<bool> exactDates;  // every trade dated by the text of its day
    // The CmsnReg columns: whether a stored row can be compared with the one
    // the day would write, and what an insert leaves in PostFlag.
    std::optional<bool> comparable;
    bool postFlagZero = false;

    // The texts of the trades read (flags, series, parties), each made once
    // from its UTF-8 and shared by every row that holds it; a party code
    // with its nocaseKey and its upper case.
    struct Party {
        QString text, key, upper;
    };
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> texts;
    std::unordered_map<std::string, Party, BytesHash, std::equal_to<>> partyTexts;
};

} // namespace registers

namespace {

using Client = CommissionCarry::Client;
using Prior = CommissionCarry::Prior;

// One trade of the day joined with its series (a trade once per series row).
struct DayTrade {
    qint64 id = 0;
    QString flag, scpCode, scpName, trdType;
    QString buyer, seller;  // upper case (QString::toUpper), the brokerage's keys
    QString buyerKey, sellerKey;
    bool buyerNull = true, sellerNull = true;
    double qty = 0, price = 0, multiplier = 0, bOpen = 0, sOpen = 0, buyerPrice = 0, sellerPrice = 0;
    bool inMaster = false;
    double strike = 0, mktLot = 0;
    QString opType, productCode, seriesType, nseShort;

    bool boughtBy(const QString& key) const { return !buyerNull && buyerKey == key; }
    bool soldBy(const QString& key) const { return !sellerNull && sellerKey == key; }
};

QString masterJoin(bool cash) {
    return cash ? QStringLiteral("LEFT JOIN ScriptEquity s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
                : QStringLiteral("LEFT JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
}

// A text column of the current row, made once per distinct text.
const QString& sharedText(CommissionCarry& carry, const SqliteStatement& q, int column) {
    static const QString null;
    if (q.isNull(column)) return null;
    const QByteArrayView bytes = q.bytes(column);
    const std::string_view key(bytes.data(), size_t(bytes.size()));
    auto it = carry.texts.find(key);
    if (it == carry.texts.end()) it = carry.texts.emplace(std::string(key), QString::fromUtf8(bytes)).first;
    return it->second;
}

// A party column of the current row (not Null), made once per distinct code.
const CommissionCarry::Party& sharedParty(CommissionCarry& carry, const SqliteStatement& q, int column) {
    const QByteArrayView bytes = q.bytes(column);
    const std::string_view key(bytes.data(), size_t(bytes.size()));
    auto it = carry.partyTexts.find(key);
    if (it == carry.partyTexts.end()) {
        const QString text = QString::fromUtf8(bytes);
        it = carry.partyTexts.emplace(std::string(key), CommissionCarry::Party{text, nocaseKey(text), text.toUpper()})
                 .first;
    }
    return it->second;
}

// Every trade of the day (all flags) with its series, in TradeId order.
QList<DayTrade> readDay(RunContext& ctx, CommissionCarry& carry, const QString& dayText) {
    const bool cash = isCash(ctx.exchange);
    SqliteStatement q(*ctx.db,
                      QStringLiteral("SELECT t.TradeId, t.TrdFlag, t.ScpCode, t.ScpName, t.TrdType, t.Qty, t.Price, "
                                     "t.Multiplier, t.BOpenPs, t.SOpenPs, t.Buyer, t.Seller, t.BuyerPrice, "
                                     "t.SellerPrice, s.ScpCode IS NOT NULL, ") +
                          (cash ? QStringLiteral("0, s.MktLot, NULL, NULL, NULL, s.NseShort")
                                : QStringLiteral("s.StrikePrice, s.MktLot, s.OpType, s.ProductCode, s.ScpType, NULL")) +
                          QStringLiteral(" FROM Trade t ") + masterJoin(cash) +
                          QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdDate = ? ORDER BY t.TradeId"));
    q.bindText(1, ctx.exchange);
    q.bindText(2, ctx.settlement);
    q.bindText(3, dayText);
    QList<DayTrade> rows;
    while (q.next()) {
        DayTrade t;
        t.id = q.value(0).toLongLong();
        t.flag = sharedText(carry, q, 1);
        t.scpCode = sharedText(carry, q, 2);
        t.scpName = sharedText(carry, q, 3);
        t.trdType = sharedText(carry, q, 4);
        t.qty = numberAt(q, 5);
        t.price = numberAt(q, 6);
        t.multiplier = numberAt(q, 7);
        t.bOpen = numberAt(q, 8);
        t.sOpen = numberAt(q, 9);
        t.buyerNull = q.isNull(10);
        t.sellerNull = q.isNull(11);
        if (!t.buyerNull) {
            const CommissionCarry::Party& p = sharedParty(carry, q, 10);
            t.buyer = p.upper;
            t.buyerKey = p.key;
        }
        if (!t.sellerNull) {
            const CommissionCarry::Party& p = sharedParty(carry, q, 11);
            t.seller = p.upper;
            t.sellerKey = p.key;
        }
        t.buyerPrice = numberAt(q, 12);
        t.sellerPrice = numberAt(q, 13);
        t.inMaster = numberAt(q, 14) != 0;
        t.strike = numberAt(q, 15);
        t.mktLot = numberAt(q, 16);
        t.opType = sharedText(carry, q, 17);
        t.productCode = sharedText(carry, q, 18);
        t.seriesType = sharedText(carry, q, 19);
        t.nseShort = sharedText(carry, q, 20);
        rows.append(std::move(t));
    }
    return rows;
}

const QList<Client>& partiesOf(RunContext& ctx, CommissionCarry& carry);

// The lists a derivative trade joins among the prior positions: its
// buyer's and its seller's, when they are kept (null otherwise).
std::array<QList<Prior>*, 2> priorLists(CommissionCarry::Priors& priors, bool buyerNull, const QString& buyerKey,
                                        bool sellerNull, const QString& sellerKey) {
    std::array<QList<Prior>*, 2> lists{};
    if (!buyerNull)
        if (const auto it = priors.find(buyerKey); it != priors.end()) lists[0] = &*it;
    if (!sellerNull && (buyerNull || sellerKey != buyerKey))
        if (const auto it = priors.find(sellerKey); it != priors.end()) lists[1] = &*it;
    return lists;
}

// A derivative trade's entries in the prior positions of its buyer and its seller.
void addPrior(const std::array<QList<Prior>*, 2>& lists, const QString& scpCode, double qty, double price,
              double strike, bool sellerNull, const QString& buyerKey, const QString& sellerKey) {
    const double band = price + strike;
    if (lists[0]) lists[0]->append({scpCode, qty, band, !sellerNull && sellerKey == buyerKey, true});
    if (lists[1]) lists[1]->append({scpCode, qty, band, true, false});
}

// The derivative settlement's trades before a day, by party: on the
// settlement's first day its brought-forward rows, later its rows of
// earlier days.
void readPriors(RunContext& ctx, CommissionCarry& carry, bool firstDay, const QDate& day) {
    CommissionCarry::Priors& priors = carry.priors;
    priors.clear();
    for (const Client& c : partiesOf(ctx, carry)) priors.insert(c.key, {});
    SqliteStatement q(*ctx.db,
                      QStringLiteral("SELECT t.ScpCode, t.Qty, t.Price, COALESCE(s.StrikePrice, 0), t.Buyer, t.Seller "
                                     "FROM Trade t ") +
                          masterJoin(false) + QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND ") +
                          (firstDay ? QStringLiteral("t.TrdFlag = 'B'") : QStringLiteral("CDate(t.TrdDate) < ?")) +
                          QStringLiteral(" ORDER BY t.TradeId"));
    q.bindText(1, ctx.exchange);
    q.bindText(2, ctx.settlement);
    if (!firstDay) q.bindText(3, day.toString(Qt::ISODate));
    while (q.next()) {
        const bool buyerNull = q.isNull(4), sellerNull = q.isNull(5);
        const QString buyerKey = buyerNull ? QString() : nocaseKey(q.text(4));
        const QString sellerKey = sellerNull ? QString() : nocaseKey(q.text(5));
        const auto lists = priorLists(priors, buyerNull, buyerKey, sellerNull, sellerKey);
        if (lists[0] || lists[1])
            addPrior(lists, sharedText(carry, q, 0), numberAt(q, 1), numberAt(q, 2), numberAt(q, 3), sellerNull,
                     buyerKey, sellerKey);
    }
    for (QList<Prior>& list : priors) list.squeeze();
}

void readCommissionRows(RunContext& ctx, RegisterCache::Commission& cache) {
    cache.rowsByCode.clear();
    cache.slabs.reset();
    cache.reported.clear();
    cache.carry = std::make_shared<CommissionCarry>();
    QSqlQuery q = ctx.db->exec(QStringLiteral("SELECT CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt FROM CmsnMast "
                                              "WHERE ExCode = ? ORDER BY CmsnID"),
                               {ctx.exchange});
    while (q.next())
        cache.rowsByCode[textOf(q.value(0)).trimmed().toUpper()].append(
            {textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)), textOf(q.value(4))});
    cache.t2tGroups = ReadINI(ctx.exchange, QStringLiteral("T2TGrp"), ctx.configPath);
}

const QList<SlabRow>& slabRows(RunContext& ctx, RegisterCache::Commission& cache) {
    if (!cache.slabs) {
        QList<SlabRow> rows;
        QSqlQuery q = ctx.db->exec(
            QStringLiteral("SELECT BrkId, BrkCode, TrnType, ScpType, RPFlag, ScpCode, ScpName, SlabType, RndTo, "
                           "StartDt, EndDt, BrkType, RndAmt, RateFrom, RateTo, FixRate, MinRate, Prcnt "
                           "FROM Brokerage WHERE ExCode = ? ORDER BY BrkId"),
            {ctx.exchange});
        while (q.next()) {
            SlabRow r;
            r.id = q.value(0).toLongLong();
            r.brkCode = textOf(q.value(1));
            r.trnType = textOf(q.value(2));
            r.scpType = textOf(q.value(3));
            r.rpFlag = textOf(q.value(4));
            r.scpCode = textOf(q.value(5));
            r.scpName = textOf(q.value(6));
            r.slabType = textOf(q.value(7));
            r.rndTo = textOf(q.value(8));
            r.startText = textOf(q.value(9));
            r.endText = textOf(q.value(10));
            r.brkType = q.value(11).toString().trimmed().toInt();
            r.rndAmt = digitsOf(q.value(12));
            r.rateFrom = q.value(13).toDouble();
            r.rateTo = q.value(14).toDouble();
            r.fixRate = q.value(15).toDouble();
            r.minRate = q.value(16).toDouble();
            r.prcnt = q.value(17).toDouble();
            r.start = storedDate(r.startText);
            r.end = storedDate(r.endText);
            rows.append(r);
        }
        cache.slabs = rows;
    }
    return *cache.slabs;
}

// One trade of the party's copy, re-priced in memory.
struct CopyTrade {
    qint64 id = 0;
    QString flag, scpCode, scpName, trdType;
    double qty = 0, price = 0, multiplier = 0, buyerPrice = 0, sellerPrice = 0, bOpen = 0, sOpen = 0;
    bool buys = false;  // the party's side: the buyer side when it is the buyer
    bool inMaster = false;
    double strike = 0, mktLot = 0;
    QString opType, productCode, seriesType, nseShort;

    double own() const { return buys ? buyerPrice : sellerPrice; }
    double open() const { return buys ? bOpen : sOpen; }
};

// What a day's re-pricings read, kept for the day: a client with both
// "Slab" and "SlabR" rows has its trades read once, and the two reads go
// through statements prepared once per day.
struct DayReads {
    std::optional<QSqlQuery> copyQuery, priorQuery;
    QHash<QString, QList<CopyTrade>> copies;  // by party as given
    QHash<QString, QList<Prior>> priors;
    // Inside CalcCommission: the day's trades read once, each party's taken
    // from them (by nocaseKey), and the prior positions of all parties.
    const QList<DayTrade>* day = nullptr;
    std::optional<QHash<QString, QList<int>>> dayByParty;
    std::function<const CommissionCarry::Priors*()> allPriors;
    // The slab groups of a code on the day and the rows of each type.
    struct Priced {
        QList<SlabRow> groups;
        QList<std::array<const SlabRow*, 5>> types;  // by group, types 1 to 4
    };
    QHash<QString, Priced> slabs;  // by slab code as given
};

class SlabRepricing {
public:
    SlabRepricing(RunContext& ctx, RegisterCache::Commission& cache, const QDate& day, const QString& party,
                  const QString& slabCode, DayReads* reads = nullptr)
        : m_ctx(ctx), m_cache(cache), m_day(day), m_dayText(vb::dateText(day)), m_party(party), m_slab(slabCode),
          m_cash(isCash(ctx.exchange)), m_reads(reads ? reads : &m_ownReads) {}

    double run() {
        const DayReads::Priced& priced = pricedOf();
        if (priced.groups.isEmpty()) return 0;
        readCopy();
        for (qsizetype i = 0; i < priced.groups.size(); ++i) priceGroup(Group{priced.groups[i]}, priced.types[i]);
        double sum = 0;
        for (const CopyTrade& t : m_copy)
            sum += std::abs(round4(t.price) - round4(t.own())) * t.qty * t.multiplier;
        return money2(std::abs(sum));
    }

private:
    struct Group {
        SlabRow key;  // the first row of the group
    };

    // The groups of the slab code on the day and their rows of each type,
    // worked out once per day and code.
    const DayReads::Priced& pricedOf() {
        if (const auto it = m_reads->slabs.constFind(m_slab); it != m_reads->slabs.cend()) return *it;
        DayReads::Priced priced;
        for (const Group& g : groupsOf()) {
            priced.groups.append(g.key);
            priced.types.append({nullptr, rowOfType(g, 1), rowOfType(g, 2), rowOfType(g, 3),
                                 m_cash ? rowOfType(g, 4) : nullptr});
        }
        return *m_reads->slabs.insert(m_slab, priced);
    }

    QList<Group> groupsOf() {
        QList<Group> groups;
        for (const SlabRow& r : slabRows(m_ctx, m_cache)) {
            if (!sameText(r.brkCode, m_slab) || !r.start || !r.end || *r.start > m_day || m_day > *r.end) continue;
            bool known = false;
            for (const Group& g : groups) {
                const SlabRow& k = g.key;
                if (sameText(k.trnType, r.trnType) && sameText(k.scpType, r.scpType) && sameText(k.rpFlag, r.rpFlag) &&
                    sameText(k.scpCode, r.scpCode) && sameText(k.scpName, r.scpName) && k.rateFrom == r.rateFrom &&
                    k.rateTo == r.rateTo && k.startText == r.startText && k.endText == r.endText) {
                    known = true;
                    break;
                }
            }
            if (!known) groups.append({r});
        }
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            for (auto [x, y] : {std::pair{&a.key.trnType, &b.key.trnType}, std::pair{&a.key.scpType, &b.key.scpType},
                                std::pair{&a.key.rpFlag, &b.key.rpFlag}, std::pair{&a.key.scpCode, &b.key.scpCode}}) {
                const int c = x->compare(*y, Qt::CaseInsensitive);
                if (c != 0) return c < 0;
            }
            return false;
        });
        return groups;
    }

    // The slab row of a type for a group: the group's own row when there is
    // one, else the first row of the type the looser keys match.
    const SlabRow* rowOfType(const Group& g, int type) {
        const SlabRow& k = g.key;
        const SlabRow* first = nullptr;
        for (const SlabRow& r : slabRows(m_ctx, m_cache)) {
            if (r.brkType != type || !sameText(r.brkCode, k.brkCode) || !sameText(r.trnType, k.trnType) ||
                r.startText != k.startText || r.endText != k.endText || r.rateFrom != k.rateFrom ||
                r.rateTo != k.rateTo)
                continue;
            if (k.scpCode.trimmed().isEmpty() ? !r.scpCode.trimmed().isEmpty() : !sameText(r.scpCode, k.scpCode))
                continue;
            if (!m_cash && !k.scpType.trimmed().isEmpty() && !beginsWith(r.scpType, k.scpType.trimmed())) continue;
            if (sameText(r.scpType, k.scpType) && sameText(r.rpFlag, k.rpFlag)) return &r;
            if (!first) first = &r;
        }
        return first;
    }

    void readCopy() {
        if (const auto it = m_reads->copies.constFind(m_party); it != m_reads->copies.cend()) {
            m_copy = *it;
            return;
        }
        if (m_reads->day) {
            copyFromDay();
            m_reads->copies.insert(m_party, m_copy);
            return;
        }
        const QString master = m_cash
            ? QStringLiteral("LEFT JOIN ScriptEquity s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
            : QStringLiteral("LEFT JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
        const QString seriesColumns = m_cash ? QStringLiteral("0, s.MktLot, NULL, NULL, NULL, s.NseShort")
                                             : QStringLiteral("s.StrikePrice, s.MktLot, s.OpType, s.ProductCode, "
                                                              "s.ScpType, NULL");
        if (!m_reads->copyQuery)
            m_reads->copyQuery = m_ctx.db->prepare(QStringLiteral("SELECT t.TradeId, t.TrdFlag, t.ScpCode, t.ScpName, t.TrdType, t.Qty, t.Price, "
                           "t.Multiplier, t.BOpenPs, t.SOpenPs, t.Buyer = ?, s.ScpCode IS NOT NULL, ") +
                seriesColumns + QStringLiteral(" FROM Trade t ") + master +
                QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdDate = ? AND "
                               "(t.Buyer = ? OR t.Seller = ?) ORDER BY t.TradeId"));
        QSqlQuery& q = *m_reads->copyQuery;
        Database::execPrepared(q, {m_party, m_ctx.exchange, m_ctx.settlement, m_dayText, m_party, m_party});
        while (q.next()) {
            CopyTrade t;
            t.id = q.value(0).toLongLong();
            t.flag = textOf(q.value(1));
            t.scpCode = textOf(q.value(2));
            t.scpName = textOf(q.value(3));
            t.trdType = textOf(q.value(4));
            t.qty = q.value(5).toDouble();
            t.price = q.value(6).toDouble();
            t.multiplier = q.value(7).toDouble();
            t.buyerPrice = t.sellerPrice = t.price;
            t.bOpen = q.value(8).toDouble();
            t.sOpen = q.value(9).toDouble();
            t.buys = q.value(10).toInt() != 0;
            t.inMaster = q.value(11).toInt() != 0;
            t.strike = q.value(12).toDouble();
            t.mktLot = q.value(13).toDouble();
            t.opType = textOf(q.value(14));
            t.productCode = textOf(q.value(15));
            t.seriesType = textOf(q.value(16));
            t.nseShort = textOf(q.value(17));
            m_copy.append(t);
        }
        q.finish();
        m_reads->copies.insert(m_party, m_copy);
    }

    // The party's trades among the day's, as the copy query would read them.
    void copyFromDay() {
        const QList<DayTrade>& day = *m_reads->day;
        if (!m_reads->dayByParty) {
            QHash<QString, QList<int>>& byParty = m_reads->dayByParty.emplace();
            for (int i = 0; i < day.size(); ++i) {
                const DayTrade& t = day[i];
                if (!t.buyerNull) byParty[t.buyerKey].append(i);
                if (!t.sellerNull && (t.buyerNull || t.sellerKey != t.buyerKey)) byParty[t.sellerKey].append(i);
            }
        }
        const QString key = nocaseKey(m_party);
        const auto rows = m_reads->dayByParty->constFind(key);
        if (rows == m_reads->dayByParty->cend()) return;
        m_copy.reserve(rows->size());
        for (const int i : *rows) {
            const DayTrade& d = day[i];
            CopyTrade t;
            t.id = d.id;
            t.flag = d.flag;
            t.scpCode = d.scpCode;
            t.scpName = d.scpName;
            t.trdType = d.trdType;
            t.qty = d.qty;
            t.price = d.price;
            t.multiplier = d.multiplier;
            t.buyerPrice = t.sellerPrice = t.price;
            t.bOpen = d.bOpen;
            t.sOpen = d.sOpen;
            t.buys = d.boughtBy(key);
            t.inMaster = d.inMaster;
            t.strike = d.strike;
            t.mktLot = d.mktLot;
            t.opType = d.opType;
            t.productCode = d.productCode;
            t.seriesType = d.seriesType;
            t.nseShort = d.nseShort;
            m_copy.append(std::move(t));
        }
    }

    double rangeValue(double price, double strike) const { return m_cash ? price : price + strike; }

    bool inGroup(const Group& g, const CopyTrade& t) const {
        const SlabRow& k = g.key;
        if (!t.inMaster || !sameText(t.flag, k.trnType)) return false;
        const double v = rangeValue(t.price, t.strike);
        if (v < k.rateFrom || v > k.rateTo) return false;
        const QString code = k.scpCode.trimmed();
        if (!code.isEmpty() && !beginsWith(m_cash ? t.scpCode : t.productCode, code)) return false;
        if (!m_cash && !k.scpType.trimmed().isEmpty() && !beginsWith(t.seriesType, k.scpType.trimmed())) return false;
        return true;
    }

    // The brokerage per unit of a slab row on a trade (no sign change for
    // the firm's own accounts); nothing when the row does not price.
    std::optional<double> rate(const Group& g, const SlabRow& r, const CopyTrade& t) const {
        if (r.slabType != QLatin1String("Prcnt")) return std::nullopt;
        double base = t.price;
        if (!m_cash && g.key.rpFlag == QLatin1String("Yes")) {
            const bool put = t.opType.size() == 2 && t.opType.startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
            base = sameText(t.flag, QStringLiteral("E")) && put ? t.strike - t.price : t.price + t.strike;
        }
        auto perLot = [&](double amount) {
            const double lots = t.multiplier * t.mktLot;
            if (lots == 0)
                fail(QStringLiteral("Commission of %1 on %2: the slab '%3' prices %4 per lot, but its multiplier "
                                    "times market lot is 0.")
                         .arg(m_party, m_dayText, r.brkCode, t.scpCode));
            return amount / lots;
        };
        double b = 0;
        if (r.fixRate == 0) {
            b = r.prcnt * base / 100;
            const bool option = !m_cash && beginsWith(t.trdType, QStringLiteral("OPT"));
            if (option && g.key.rpFlag == QLatin1String("No")) {
                if (!(t.mktLot * std::abs(b) > std::abs(r.minRate))) b = perLot(r.minRate);
            } else if (!(std::abs(b) > std::abs(r.minRate))) {
                b = r.minRate;
            }
        } else {
            b = perLot(r.fixRate);
        }
        return RoundAmount(b, r.rndAmt, r.rndTo);
    }

    void price(CopyTrade& t, const Group& g, const SlabRow& r) {
        const std::optional<double> b = rate(g, r, t);
        if (!b) return;
        const int n = std::max(r.rndAmt, 2);
        const double value =
            vb::Format(t.buys ? t.price + *b : t.price - *b, QStringLiteral("0.") + QString(n, QLatin1Char('0')))
                .toDouble();
        (t.buys ? t.buyerPrice : t.sellerPrice) = value;
    }

    bool tradeToTrade(const QString& nseShort) const {
        if (m_ctx.exchange == QLatin1String("NSEL-EQ")) return nseShort == QLatin1String("Y");
        if (m_ctx.exchange == QLatin1String("NSE-EQ") || m_ctx.exchange == QLatin1String("BSE-EQ"))
            return !nseShort.isEmpty() && m_cache.t2tGroups.contains(nseShort + QLatin1Char(','));
        return false;
    }

    void loadPrior() {
        const QDate first = m_ctx.settlementFirstDay.isValid() ? m_ctx.settlementFirstDay : m_ctx.dateFrom;
        const QString master = m_cash
            ? QStringLiteral("LEFT JOIN ScriptEquity s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
            : QStringLiteral("LEFT JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
        const QString when = m_day == first ? QStringLiteral("t.TrdFlag = 'B'")
                                            : QStringLiteral("CDate(t.TrdDate) < ?");
        QVariantList values = {m_party, m_party, m_ctx.exchange, m_ctx.settlement, m_party, m_party};
        if (m_day != first) values << m_day.toString(Qt::ISODate);
        if (!m_reads->priorQuery)
            m_reads->priorQuery = m_ctx.db->prepare(
            QStringLiteral("SELECT t.ScpCode, t.Qty, t.Price, COALESCE(s.StrikePrice, 0), t.Seller = ?, "
                           "t.Buyer = ? FROM Trade t ") +
                master +
                QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND (t.Buyer = ? OR t.Seller = ?) AND ") +
                when);
        QSqlQuery& q = *m_reads->priorQuery;
        Database::execPrepared(q, values);
        while (q.next())
            m_prior.append({q.value(0).toString(), q.value(1).toDouble(),
                            rangeValue(q.value(2).toDouble(), q.value(3).toDouble()), q.value(4).toInt() != 0,
                            q.value(5).toInt() != 0});
        q.finish();
        m_reads->priors.insert(m_party, m_prior);
    }

    // The party's position in a series before the day: on the settlement's
    // first day its brought-forward rows, later its rows of earlier days.
    double priorPosition(const Group& g, const QString& scpCode) {
        if (!m_priorLoaded) {
            m_priorLoaded = true;
            if (const auto it = m_reads->priors.constFind(m_party); it != m_reads->priors.cend()) m_prior = *it;
            else if (m_reads->allPriors) m_prior = m_reads->allPriors()->value(nocaseKey(m_party));
            else loadPrior();
        }
        double net = 0;
        for (const Prior& p : m_prior) {
            if (!sameText(p.scpCode, scpCode)) continue;
            if (p.band < g.key.rateFrom || p.band > g.key.rateTo) continue;
            if (p.sells) net += p.qty;
            if (p.buys) net -= p.qty;
        }
        return net;
    }

    void priceGroup(const Group& g, const std::array<const SlabRow*, 5>& types) {
        const SlabRow* type1 = types[1];
        const SlabRow* type2 = types[2];
        const SlabRow* type3 = types[3];
        const SlabRow* type4 = types[4];
        // Scrips of the group, by name, each with its trades of the group (by
        // their place in the copy, in its order). What makes a trade one of
        // the group's does not change while the group is priced, and the
        // trades a square-up splits off come after the scrip's own turn.
        struct Scrip {
            QString code, name, nseShort;
            double boughtQty = 0, soldQty = 0, boughtValue = 0, soldValue = 0;
            QList<qsizetype> trades;
        };
        QList<Scrip> scrips;
        for (qsizetype i = 0; i < m_copy.size(); ++i) {
            const CopyTrade& t = std::as_const(m_copy)[i];
            if (!inGroup(g, t)) continue;
            auto it = std::find_if(scrips.begin(), scrips.end(), [&](const Scrip& s) { return sameText(s.code, t.scpCode); });
            if (it == scrips.end()) {
                scrips.append({t.scpCode, t.scpName, t.nseShort, 0, 0, 0, 0, {}});
                it = scrips.end() - 1;
            }
            it->trades.append(i);
            const double value = t.qty * rangeValue(t.price, t.strike) * t.multiplier;
            if (t.buys) {
                it->boughtQty += t.qty;
                it->boughtValue += value;
            } else {
                it->soldQty += t.qty;
                it->soldValue += value;
            }
        }
        std::stable_sort(scrips.begin(), scrips.end(),
                         [](const Scrip& a, const Scrip& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
        for (const Scrip& s : scrips) {
            const bool firstBuys = s.boughtValue >= s.soldValue;
            for (int side = 0; side < 2; ++side) {
                const SlabRow* row = side == 0 ? type1 : type2;
                if (!row) continue;
                const bool buys = side == 0 ? firstBuys : !firstBuys;
                for (const qsizetype i : s.trades) {
                    CopyTrade& t = m_copy[i];
                    if (t.buys == buys && (!m_cash || t.open() == 0)) price(t, g, *row);
                }
            }
            if (type4) {
                if (tradeToTrade(s.nseShort)) {
                    for (const qsizetype i : s.trades) {
                        CopyTrade& t = m_copy[i];
                        if (t.open() != 0) price(t, g, *type4);
                    }
                } else {
                    double net = 0;
                    for (const CopyTrade& t : m_copy) {
                        if (!sameText(t.scpCode, s.code)) continue;
                        const double v = rangeValue(t.price, t.strike);
                        if (v < g.key.rateFrom || v > g.key.rateTo) continue;
                        net += t.buys ? -t.bOpen : t.sOpen;
                    }
                    if (net == 0) continue;  // no delivery: nor square-up
                    const bool sells = net > 0;
                    for (const qsizetype i : s.trades) {
                        CopyTrade& t = m_copy[i];
                        if (t.buys != sells && t.open() != 0) price(t, g, *type4);
                    }
                }
            }
            if (type3) squareUp(g, *type3, s.code, s.boughtQty, s.soldQty, s.trades);
        }
    }

    void squareUp(const Group& g, const SlabRow& row, const QString& scpCode, double boughtQty, double soldQty,
                  const QList<qsizetype>& trades) {
        const double net = priorPosition(g, scpCode);
        bool sellSide = false;
        if (soldQty > 0 && net < 0)
            sellSide = true;
        else if (boughtQty > 0 && net > 0)
            sellSide = false;
        else
            return;
        double remaining = std::abs(net);
        QList<CopyTrade> splits;
        for (const qsizetype i : trades) {
            if (remaining <= 0) break;
            CopyTrade& t = m_copy[i];
            if (t.buys == sellSide) continue;
            if (t.qty <= remaining) {
                price(t, g, row);
                remaining -= t.qty;
            } else {
                CopyTrade rest = t;
                rest.qty = t.qty - remaining;
                splits.append(rest);
                t.qty = remaining;
                price(t, g, row);
                remaining = 0;
            }
        }
        m_copy.append(splits);
    }

    RunContext& m_ctx;
    RegisterCache::Commission& m_cache;
    QDate m_day;
    QString m_dayText;
    QString m_party, m_slab;
    bool m_cash;
    QList<CopyTrade> m_copy;
    QList<Prior> m_prior;
    bool m_priorLoaded = false;
    DayReads m_ownReads;
    DayReads* m_reads;
};

struct Brokerage {
    double own = 0, counter = 0;
};

// The parties with a commission code, in PtyCode order; inside a run read
// once.
const QList<Client>& partiesOf(RunContext& ctx, CommissionCarry& carry) {
    if (!carry.parties) {
        QList<Client> list;
        SqliteStatement q(*ctx.db, QStringLiteral("SELECT PtyCode, CmsnCode FROM Party WHERE PtyCode IS NOT NULL AND "
                                                  "CmsnCode IS NOT NULL ORDER BY PtyCode"));
        while (q.next()) {
            const QString code = q.text(0);
            list.append({code, q.text(1), nocaseKey(code)});
        }
        carry.parties = std::move(list);
    }
    return *carry.parties;
}

// The derivative parties' positions before the day. Inside a run whose
// trades are all dated by the text of their day, the positions read for one
// day are carried to the next with the trades of the day added, so the
// settlement is read once.
const CommissionCarry::Priors& priorsOf(RunContext& ctx, RegisterCache::Commission& cache, const QDate& day,
                                        bool inRun) {
    CommissionCarry& carry = *cache.carry;
    const QDate first = ctx.settlementFirstDay.isValid() ? ctx.settlementFirstDay : ctx.dateFrom;
    if (day == first) {
        carry.carried = false;
        readPriors(ctx, carry, true, day);
        return carry.priors;
    }
    if (carry.carried && carry.before == day) return carry.priors;
    readPriors(ctx, carry, false, day);
    carry.before = day;
    if (inRun && !carry.exactDates)
        carry.exactDates = !ctx.db->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Trade WHERE ExCode = ? AND "
                                                          "SettCode = ? AND NOT COALESCE(TrdDate = "
                                                          "strftime('%d/%m/%Y', CDate(TrdDate)), 0))"),
                                           {ctx.exchange, ctx.settlement})
                                .toBool();
    carry.carried = inRun && carry.exactDates.value_or(false);
    return carry.priors;
}

// The day's trades join the carried positions of the days after it.
void carryDay(RegisterCache::Commission& cache, bool inRun, const QDate& day, const QList<DayTrade>& rows) {
    CommissionCarry& carry = *cache.carry;
    if (!inRun || !carry.carried || carry.before != day) return;
    // Each list grows once, to what the day adds.
    std::vector<std::array<QList<Prior>*, 2>> lists;
    lists.reserve(static_cast<size_t>(rows.size()));
    std::unordered_map<QList<Prior>*, qsizetype> adds;
    for (const DayTrade& t : rows) {
        lists.push_back(priorLists(carry.priors, t.buyerNull, t.buyerKey, t.sellerNull, t.sellerKey));
        for (QList<Prior>* list : lists.back())
            if (list) ++adds[list];
    }
    for (const auto& [list, n] : adds) list->reserve(list->size() + n);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DayTrade& t = rows[i];
        const auto& to = lists[static_cast<size_t>(i)];
        if (to[0] || to[1]) addPrior(to, t.scpCode, t.qty, t.price, t.strike, t.sellerNull, t.buyerKey, t.sellerKey);
    }
    carry.before = day.addDays(1);
}

// Whether the CmsnReg rows stored for a day can be compared with those the
// day would write: the table has exactly the columns written and PostFlag,
// whose default (none or 0) is known.
bool comparable(Database& db, CommissionCarry& carry) {
    if (!carry.comparable) {
        QStringList names;
        bool known = true;
        SqliteStatement q(db, QStringLiteral("PRAGMA table_info(CmsnReg)"));
        while (q.next()) {
            const QString name = q.text(1).toLower();
            names << name;
            if (name == QLatin1String("postflag")) {
                carry.postFlagZero = !q.isNull(4);
                if (carry.postFlagZero &&
                    (q.text(4).trimmed() != QLatin1String("0") || !q.text(2).contains(QLatin1String("INT"), Qt::CaseInsensitive)))
                    known = false;
            }
        }
        names.sort();
        carry.comparable = known && names == QStringList{QStringLiteral("amount"), QStringLiteral("brkgamt"),
                                                         QStringLiteral("cmsncode"), QStringLiteral("dt"),
                                                         QStringLiteral("excode"), QStringLiteral("postflag"),
                                                         QStringLiteral("ptycode"), QStringLiteral("ptyname"),
                                                         QStringLiteral("refcode"), QStringLiteral("settcode")};
    }
    return *carry.comparable;
}

// A CmsnReg row of the day, stored or to be written.
struct RegRow {
    qint64 rowid = 0;
    QString acCode, acName, refCode, cmsnCode;
    double base = 0, amount = 0;
};

// The day's stored rows that are as an insert would leave them (in rowid
// order), for the writes to skip; a row that is not ends the list.
QList<RegRow> storedRows(Database& db, const CommissionCarry& carry, const QString& exchange, const QString& sett,
                         const QString& dayText, QList<qint64>& others) {
    SqliteStatement q(db, QStringLiteral("SELECT rowid, ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, "
                                         "Amount, CmsnCode, PostFlag FROM CmsnReg WHERE ExCode = ? AND SettCode = ? "
                                         "AND Dt = ? ORDER BY rowid"));
    q.bindText(1, exchange);
    q.bindText(2, sett);
    q.bindText(3, dayText);
    const auto textIs = [&q](int column, const QString& expected) {
        const QVariant v = q.value(column);
        return expected.isNull() ? v.isNull() : v.typeId() == QMetaType::QString && v.toString() == expected;
    };
    const auto text = [&q](int column, bool& plain) {
        const QVariant v = q.value(column);
        if (v.isNull()) return QString();
        if (v.typeId() != QMetaType::QString) plain = false;
        const QString t = v.toString();
        return t.isNull() ? QStringLiteral("") : t;
    };
    QList<RegRow> rows;
    bool plain = true;
    while (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        if (plain) {
            const QVariant brkg = q.value(7), amount = q.value(8), post = q.value(10);
            plain = textIs(1, exchange) && textIs(2, sett) && textIs(3, dayText) &&
                    brkg.typeId() == QMetaType::Double && amount.typeId() == QMetaType::Double &&
                    (carry.postFlagZero ? post.typeId() == QMetaType::LongLong && post.toLongLong() == 0 : post.isNull());
            RegRow r;
            r.rowid = rowid;
            r.acCode = text(4, plain);
            r.acName = text(5, plain);
            r.refCode = text(6, plain);
            r.cmsnCode = text(9, plain);
            r.base = brkg.toDouble();
            r.amount = amount.toDouble();
            if (plain) {
                rows.append(r);
                continue;
            }
        }
        others.append(rowid);
    }
    return rows;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameStoredText(const QString& stored, const QString& written) {
    return stored.isNull() == written.isNull() && stored == written;
}

bool sameRow(const RegRow& stored, const RegRow& written) {
    return sameStoredText(stored.acCode, written.acCode) && sameStoredText(stored.acName, written.acName) &&
           sameStoredText(stored.refCode, written.refCode) && sameStoredText(stored.cmsnCode, written.cmsnCode) &&
           sameBits(stored.base, written.base) && sameBits(stored.amount, written.amount);
}

// The day's rows are written in the order they are worked out. Outside a
// run the day's rows are deleted first and all are inserted. Inside a run
// the stored rows that are already what the day writes, from the first on,
// stay; from the first that differs on, the stored rows are deleted and the
// rest inserted, so the day's rows end in the same order either way.
class DayWriter {
public:
    DayWriter(Database& db, RegisterCache::Commission& cache, bool inRun, const QString& exchange,
              const QString& sett, const QString& dayText)
        : m_db(db), m_exchange(exchange), m_sett(sett), m_dayText(dayText) {
        if (inRun && comparable(db, *cache.carry)) {
            m_stored = storedRows(db, *cache.carry, exchange, sett, dayText, m_others);
        } else {
            deleteDay();
        }
    }

    void add(const RegRow& row) {
        if (!m_replacing) {
            if (m_next < m_stored.size() && sameRow(m_stored[m_next], row)) {
                ++m_next;
                return;
            }
            dropRest();
        }
        if (!m_insert) {
            m_insert.emplace(m_db, QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, "
                                                  "RefCode, BrkgAmt, Amount, CmsnCode) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                                  "?, ?)"));
        }
        SqliteStatement& q = *m_insert;
        q.bindText(1, m_exchange);
        q.bindText(2, m_sett);
        q.bindText(3, m_dayText);
        q.bindText(4, row.acCode);
        q.bindText(5, row.acName);
        q.bindText(6, row.refCode);
        q.bindDouble(7, row.base);
        q.bindDouble(8, row.amount);
        q.bindText(9, row.cmsnCode);
        q.exec();
    }

    // The stored rows the day no longer writes go.
    void finish() {
        if (!m_replacing) dropRest();
    }

private:
    void deleteDay() {
        m_replacing = true;
        m_db.exec(QStringLiteral("DELETE FROM CmsnReg WHERE ExCode = ? AND SettCode = ? AND Dt = ?"),
                  {m_exchange, m_sett, m_dayText});
    }

    void dropRest() {
        m_replacing = true;
        if (m_next == 0) {
            if (!m_stored.isEmpty() || !m_others.isEmpty()) deleteDay();
            return;
        }
        QList<qint64> rowids = m_others;
        for (qsizetype i = m_next; i < m_stored.size(); ++i) rowids.append(m_stored[i].rowid);
        if (rowids.isEmpty()) return;
        SqliteStatement del(m_db, QStringLiteral("DELETE FROM CmsnReg WHERE rowid = ?"));
        for (const qint64 id : rowids) {
            del.bind(1, QVariant(qlonglong(id)));
            del.exec();
        }
    }

    Database& m_db;
    const QString& m_exchange;
    const QString& m_sett;
    const QString& m_dayText;
    QList<RegRow> m_stored;
    QList<qint64> m_others;  // stored rows of the day that are not as an insert leaves them
    qsizetype m_next = 0;
    bool m_replacing = false;
    std::optional<SqliteStatement> m_insert;
};

void calculate(RunContext& ctx, RegisterCache::Commission& cache, const QDate& day, QString& doing) {
    Database& db = *ctx.db;
    const QString dayText = vb::dateText(day);
    const QString sett = ctx.settlement.trimmed();
    const bool inRun = cacheOf(ctx).inRun;
    Transaction tx(db);
    DayWriter writer(db, cache, inRun, ctx.exchange, sett, dayText);

    // Each trade "T" or "E" of the day counts for its buyer and its seller
    // (once, however many series rows it joins).
    const QList<DayTrade> dayTrades = readDay(ctx, *cache.carry, dayText);
    QHash<QString, Brokerage> brokerage;
    QSet<QString> traded;  // nocaseKey of the buyers and sellers
    qint64 lastId = 0;
    for (qsizetype i = 0; i < dayTrades.size(); ++i) {
        const DayTrade& t = dayTrades[i];
        if (i > 0 && t.id == lastId) continue;
        lastId = t.id;
        if (t.flag.size() != 1) continue;
        const char16_t f = t.flag.at(0).unicode();
        if (f != u'T' && f != u't' && f != u'E' && f != u'e') continue;
        const double buyer = round4(t.buyerPrice), seller = round4(t.sellerPrice);
        const double price = round4(t.price);
        const double size = t.multiplier * t.qty;
        const double onBuyer = std::abs(buyer - price) * size, onSeller = std::abs(seller - price) * size;
        Brokerage& b = brokerage[t.buyer];
        b.own += onBuyer;
        b.counter += onSeller;
        Brokerage& s = brokerage[t.seller];
        s.own += onSeller;
        s.counter += onBuyer;
        if (!t.buyerNull) traded.insert(t.buyerKey);
        if (!t.sellerNull) traded.insert(t.sellerKey);
    }
    if (brokerage.isEmpty()) {
        writer.finish();
        tx.commit();
        carryDay(cache, inRun, day, dayTrades);
        return;
    }

    QList<Client> clients;
    for (const Client& c : partiesOf(ctx, *cache.carry))
        if (traded.contains(c.key)) clients.append(c);

    DayReads reads;
    reads.day = &dayTrades;
    const CommissionCarry::Priors* priors = nullptr;  // read when a square-up first asks
    if (!isCash(ctx.exchange)) {
        reads.allPriors = [&]() {
            if (!priors) priors = &priorsOf(ctx, cache, day, inRun);
            return priors;
        };
    }
    for (const Client& c : clients) {
        const Brokerage b = brokerage.value(c.code.toUpper());
        if (b.own == 0 || !std::isfinite(b.own)) continue;
        const QString code = c.cmsnCode.trimmed();
        if (code.isEmpty()) continue;
        doing = QStringLiteral(", client %1, commission code '%2'").arg(c.code, code);
        const auto rows = cache.rowsByCode.constFind(code.toUpper());
        if (rows == cache.rowsByCode.cend()) {
            const QString text = QStringLiteral("'%1' slab not found for exchange '%2' in Commission Slab.")
                                     .arg(c.cmsnCode, ctx.exchange);
            if (!cache.reported.contains(text)) {
                cache.reported.insert(text);
                if (ctx.prompter) ctx.prompter->message(text, Icon::Critical, ctx.applicationTitle);
            }
            continue;
        }
        for (const CommissionRow& row : *rows) {
            const QString& type = row.type;
            const bool remisier = type == QLatin1String("NetR") || type == QLatin1String("GrossR") ||
                                  type == QLatin1String("SlabR");
            if (remisier && !ctx.remisierSharing) continue;
            auto percent = [&]() {
                const std::optional<double> p = vb::numericValue(row.percent);
                if (!p)
                    fail(QStringLiteral("Commission of %1 on %2: the percent \"%3\" of account %4 in commission "
                                        "code '%5' is not a number.")
                             .arg(c.code, dayText, row.percent, row.acCode, code));
                return *p;
            };
            double base = 0, amount = 0;
            if (type == QLatin1String("Net") || type == QLatin1String("NetR")) {
                base = money2(std::abs(b.own - b.counter));
                amount = money2(percent() * base / 100);
            } else if (type == QLatin1String("Gross") || type == QLatin1String("GrossR")) {
                base = money2(std::abs(b.own));
                amount = money2(percent() * base / 100);
            } else if (type == QLatin1String("Slab") || type == QLatin1String("SlabR")) {
                base = money2(std::abs(b.own));
                const double slab = SlabRepricing(ctx, cache, day, c.code, row.percent.trimmed(), &reads).run();
                amount = type == QLatin1String("Slab") ? money2(base - slab) : slab;
            } else {
                continue;
            }
            if (amount == 0) continue;
            RegRow r;
            r.acCode = row.acCode;
            r.acName = row.acName;
            r.refCode = c.code;
            r.cmsnCode = c.cmsnCode;
            r.base = base;
            r.amount = amount;
            writer.add(r);
        }
    }
    doing.clear();
    writer.finish();
    tx.commit();
    carryDay(cache, inRun, day, dayTrades);
}

RegisterCache::Commission& commissionPart(RunContext& ctx, const QDate& day) {
    if (!ctx.db) fail(QStringLiteral("Commission: no database is open."));
    RegisterCache& cache = cacheOf(ctx);
    if (renewPart(cache.commission.lastDay, day)) readCommissionRows(ctx, cache.commission);
    // Outside a brokerage run nothing is carried from one call to the next.
    else if (!cache.inRun) cache.commission.carry = std::make_shared<CommissionCarry>();
    return cache.commission;
}

} // namespace

void CalcCommission(RunContext& ctx, const QDate& day) {
    RegisterCache::Commission& cache = commissionPart(ctx, day);
    QString doing;
    try {
        calculate(ctx, cache, day, doing);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Commission Process Error : %1 (%2, settlement %3, date %4%5)")
                          .arg(e.text(), ctx.exchange, ctx.settlement, vb::dateText(day), doing));
    }
}

double SlabBrokerage_Party(RunContext& ctx, const QDate& day, const QString& party, const QString& slabCode) {
    if (!ctx.db) fail(QStringLiteral("Commission: no database is open."));
    RegisterCache& cache = cacheOf(ctx);
    if (!cache.commission.lastDay.isValid()) readCommissionRows(ctx, cache.commission);
    return SlabRepricing(ctx, cache.commission, day, party, slabCode).run();
}

} // namespace quillon::settlement
