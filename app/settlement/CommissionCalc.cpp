#include "CommissionCalc.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "VB.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace quillon::settlement {

using namespace registers;

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool isCash(const QString& exchange) { return exchange.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive); }

void readCommissionRows(RunContext& ctx, RegisterCache::Commission& cache) {
    cache.rowsByCode.clear();
    cache.slabs.reset();
    cache.reported.clear();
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

// A trade of the party before the day, for its square-up position.
struct Prior {
    QString scpCode;
    double qty = 0, price = 0, strike = 0;
    bool sells = false, buys = false;
};

// What a day's re-pricings read, kept for the day: a client with both
// "Slab" and "SlabR" rows has its trades read once, and the two reads go
// through statements prepared once per day.
struct DayReads {
    std::optional<QSqlQuery> copyQuery, priorQuery;
    QHash<QString, QList<CopyTrade>> copies;  // by party as given
    QHash<QString, QList<Prior>> priors;
};

class SlabRepricing {
public:
    SlabRepricing(RunContext& ctx, RegisterCache::Commission& cache, const QDate& day, const QString& party,
                  const QString& slabCode, DayReads* reads = nullptr)
        : m_ctx(ctx), m_cache(cache), m_day(day), m_dayText(vb::dateText(day)), m_party(party), m_slab(slabCode),
          m_cash(isCash(ctx.exchange)), m_reads(reads ? reads : &m_ownReads) {}

    double run() {
        const QList<Group> groups = groupsOf();
        if (groups.isEmpty()) return 0;
        readCopy();
        for (const Group& g : groups) priceGroup(g);
        double sum = 0;
        for (const CopyTrade& t : m_copy)
            sum += std::abs(round4(t.price) - round4(t.own())) * t.qty * t.multiplier;
        return money2(std::abs(sum));
    }

private:
    struct Group {
        SlabRow key;  // the first row of the group
    };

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
            m_prior.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4).toInt() != 0, q.value(5).toInt() != 0});
        q.finish();
        m_reads->priors.insert(m_party, m_prior);
    }

    // The party's position in a series before the day: on the settlement's
    // first day its brought-forward rows, later its rows of earlier days.
    double priorPosition(const Group& g, const QString& scpCode) {
        if (!m_priorLoaded) {
            m_priorLoaded = true;
            if (const auto it = m_reads->priors.constFind(m_party); it != m_reads->priors.cend()) m_prior = *it;
            else loadPrior();
        }
        double net = 0;
        for (const Prior& p : m_prior) {
            if (!sameText(p.scpCode, scpCode)) continue;
            const double v = rangeValue(p.price, p.strike);
            if (v < g.key.rateFrom || v > g.key.rateTo) continue;
            if (p.sells) net += p.qty;
            if (p.buys) net -= p.qty;
        }
        return net;
    }

    void priceGroup(const Group& g) {
        const SlabRow* type1 = rowOfType(g, 1);
        const SlabRow* type2 = rowOfType(g, 2);
        const SlabRow* type3 = rowOfType(g, 3);
        const SlabRow* type4 = m_cash ? rowOfType(g, 4) : nullptr;
        // Scrips of the group, by name.
        struct Scrip {
            QString code, name, nseShort;
            double boughtQty = 0, soldQty = 0, boughtValue = 0, soldValue = 0;
        };
        QList<Scrip> scrips;
        for (const CopyTrade& t : m_copy) {
            if (!inGroup(g, t)) continue;
            auto it = std::find_if(scrips.begin(), scrips.end(), [&](const Scrip& s) { return sameText(s.code, t.scpCode); });
            if (it == scrips.end()) {
                scrips.append({t.scpCode, t.scpName, t.nseShort});
                it = scrips.end() - 1;
            }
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
                for (CopyTrade& t : m_copy)
                    if (inGroup(g, t) && sameText(t.scpCode, s.code) && t.buys == buys && (!m_cash || t.open() == 0))
                        price(t, g, *row);
            }
            if (type4) {
                if (tradeToTrade(s.nseShort)) {
                    for (CopyTrade& t : m_copy)
                        if (inGroup(g, t) && sameText(t.scpCode, s.code) && t.open() != 0) price(t, g, *type4);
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
                    for (CopyTrade& t : m_copy)
                        if (inGroup(g, t) && sameText(t.scpCode, s.code) && t.buys != sells && t.open() != 0)
                            price(t, g, *type4);
                }
            }
            if (type3) squareUp(g, *type3, s.code, s.boughtQty, s.soldQty);
        }
    }

    void squareUp(const Group& g, const SlabRow& row, const QString& scpCode, double boughtQty, double soldQty) {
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
        for (CopyTrade& t : m_copy) {
            if (remaining <= 0) break;
            if (!inGroup(g, t) || !sameText(t.scpCode, scpCode) || t.buys == sellSide) continue;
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

void calculate(RunContext& ctx, RegisterCache::Commission& cache, const QDate& day, QString& doing) {
    Database& db = *ctx.db;
    const QString dayText = vb::dateText(day);
    const QString sett = ctx.settlement.trimmed();
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM CmsnReg WHERE ExCode = ? AND SettCode = ? AND Dt = ?"),
            {ctx.exchange, sett, dayText});

    // Each trade "T" or "E" of the day counts for its buyer and its seller.
    QHash<QString, Brokerage> brokerage;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Buyer, Seller, BuyerPrice, SellerPrice, Price, Multiplier, Qty "
                                             "FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                                             "TrdFlag IN ('T', 'E')"),
                              {ctx.exchange, ctx.settlement, dayText});
        while (q.next()) {
            const double buyer = round4(q.value(2).toDouble()), seller = round4(q.value(3).toDouble());
            const double price = round4(q.value(4).toDouble());
            const double size = q.value(5).toDouble() * q.value(6).toDouble();
            const double onBuyer = std::abs(buyer - price) * size, onSeller = std::abs(seller - price) * size;
            Brokerage& b = brokerage[q.value(0).toString().toUpper()];
            b.own += onBuyer;
            b.counter += onSeller;
            Brokerage& s = brokerage[q.value(1).toString().toUpper()];
            s.own += onSeller;
            s.counter += onBuyer;
        }
    }
    if (brokerage.isEmpty()) {
        tx.commit();
        return;
    }

    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount, CmsnCode) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery parties = db.exec(
        QStringLiteral("SELECT PtyCode, CmsnCode FROM Party WHERE CmsnCode IS NOT NULL AND PtyCode IN ("
                       "SELECT Buyer FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                       "TrdFlag IN ('T', 'E') UNION SELECT Seller FROM Trade WHERE ExCode = ? AND SettCode = ? AND "
                       "TrdDate = ? AND TrdFlag IN ('T', 'E')) ORDER BY PtyCode"),
        {ctx.exchange, ctx.settlement, dayText, ctx.exchange, ctx.settlement, dayText});
    struct Client {
        QString code, cmsnCode;
    };
    QList<Client> clients;
    while (parties.next()) clients.append({parties.value(0).toString(), parties.value(1).toString()});

    DayReads reads;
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
            Database::execPrepared(insert, {ctx.exchange, sett, dayText, row.acCode, row.acName, c.code, base, amount,
                                            c.cmsnCode});
        }
    }
    tx.commit();
}

RegisterCache::Commission& commissionPart(RunContext& ctx, const QDate& day) {
    if (!ctx.db) fail(QStringLiteral("Commission: no database is open."));
    RegisterCache& cache = cacheOf(ctx);
    if (renewPart(cache.commission.lastDay, day)) readCommissionRows(ctx, cache.commission);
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
