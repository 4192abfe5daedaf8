/*
 * Loads a settlement's trades, parties, products and tariff rows into memory, prices the trades
 * and writes back what changed. SlabBook gathers tariff rows into groups; TradeBook indexes the
 * trades by day, by party and series within the day, and by party and series over the settlement.
 * For each day runBrokerage takes the party and group pairs from groupRows, calls beginDay, hands
 * each pair's summaries to the segment's step, then calls flush and the registers. beginDay must
 * precede the step, since it zeroes the marks and fills the day lists. flush must precede the
 * registers, which are given the context and not the book.
 */
#include "BrokerageSlabs.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "MarginCalc.h"
#include "SqliteStatement.h"
#include "TradeRow.h"
#include "VB.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillon::settlement {

namespace {

int compareText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

bool sameText(const QString& a, const QString& b) { return compareText(a, b) == 0; }

std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

// Gives -1 for an empty or unreadable date. Code that compares days has to test for it, because -1
// would otherwise count as earlier than any real day.
int julian(const QString& text) {
    const std::optional<QDate> d = vb::parseDate(text.trimmed());
    return d && d->isValid() ? static_cast<int>(d->toJulianDay()) : -1;
}

QString dayText(int day) { return vb::dateText(QDate::fromJulianDay(day)); }

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Rounding to n decimals decided on the double itself when the value is
// clearly away from a half: the result is then the one the decimal value
// gives. Near a half (and for very large values) nothing: the caller goes
// through common/VB, which decides on the 15-digit decimal value.
std::optional<double> roundedClearOfHalf(double value, int n) {
    // The range check also protects the index into kPow10, which ends at 15 decimals.
    if (n < 0 || n > 15 || !std::isfinite(value)) return std::nullopt;
    const double a = std::fabs(value) * kPow10[n];
    if (!(a < 1e13)) return std::nullopt;
    const double whole = std::floor(a);
    const double fraction = a - whole;
    // The margin grows with the value because the error of the multiplication does. 2.346 to two
    // decimals becomes 234.6, clearly past the half, and gives 2.35; 2.345 becomes about 234.5 and
    // is left to the caller's decimal route.
    if (std::fabs(fraction - 0.5) <= a * 1e-12 + 1e-9) return std::nullopt;
    const double k = fraction > 0.5 ? whole + 1 : whole;
    // Returns a plain zero, so that a small negative value such as -0.001 does not come back as
    // minus zero.
    if (k == 0) return 0.0;
    const double r = k / kPow10[n];
    return value < 0 ? -r : r;
}

double roundHalfEven(double value, int n) {
    if (const std::optional<double> r = roundedClearOfHalf(value, n)) return *r;
    return vb::Round(value, n);
}

// As Format with n decimals (halves away from zero), read back as a number.
double formatted(double value, int n) {
    if (const std::optional<double> r = roundedClearOfHalf(value, n)) return *r;
    // Two decimals give the pattern 0.00, none gives 0.
    const QString pattern = n > 0 ? QStringLiteral("0.") + QString(n, u'0') : QStringLiteral("0");
    return vb::Format(value, pattern).toDouble();
}

// "Next" with two decimals on a magnitude, by the value's decimal text: a
// value with digits past the second decimal goes up to the next cent, one
// with at most two decimals stays; nothing when the text has no decimals.
std::optional<double> nextCentByText(double magnitude) {
    // The text of 1.231 has the decimals 231; the digit past the second is not zero, so 1.23 is
    // cut out and 0.01 added, giving 1.24. The text of 1.23 has nothing beyond and the value is
    // returned unchanged.
    const QString text = vb::CStr(magnitude);
    const qsizetype point = text.indexOf(u'.');
    // Nothing is also returned for text in exponent form, where the digits after the point are not
    // the value's decimals. RoundAmount then falls back to rounding to the nearest.
    if (point < 0 || text.contains(u'E', Qt::CaseInsensitive)) return std::nullopt;  // no decimals
    const QString decimals = text.mid(point + 1);
    bool anyDecimal = false;
    for (QChar c : decimals)
        if (c != u'0') anyDecimal = true;
    if (!anyDecimal) return std::nullopt;
    const QString beyond = decimals.mid(2);
    bool beyondNonZero = false;
    for (QChar c : beyond)
        if (c != u'0') beyondNonZero = true;
    if (!beyondNonZero) return magnitude;
    return text.left(point + 3).toDouble() + 0.01;
}

// The same, decided on the double when it is clearly not a whole number of
// cents (the common case); otherwise by the text.
std::optional<double> nextCent(double magnitude) {
    // 12.341 is 1234.1 cents, clearly between two cents, and goes up to 12.35. 12.34 may land a
    // hair above or below 1234, and going up on that noise would charge a cent too much, so such
    // values are settled by their text.
    if (magnitude >= 0.0001 && magnitude < 1e11) {
        const double cents = magnitude * 100;
        const double whole = std::floor(cents);
        const double fraction = cents - whole;
        const double tolerance = cents * 1e-12 + 1e-9;
        if (fraction > tolerance && 1 - fraction > tolerance) return (whole + 1) / 100;
    }
    return nextCentByText(magnitude);
}

} // namespace

// Whole numbers from 0 to 15 pass straight through. A fractional setting is rounded, so 2.4 asks
// for 2 decimals, and a value that is not finite or is out of range stops the run with an
// exception.
int roundDecimals(double rndAmt) {
    if (rndAmt >= 0 && rndAmt <= 15 && rndAmt == std::floor(rndAmt)) return static_cast<int>(rndAmt);
    if (!std::isfinite(rndAmt) || rndAmt < -0.5 || rndAmt > 15.5)
        throw failure(QStringLiteral("The rounding of a tariff row asks for %1 decimals; it must be from 0 to 15.")
                          .arg(vb::CStr(rndAmt)));
    return static_cast<int>(vb::Round(rndAmt, 0));
}

double RoundAmount(double value, double rndAmt, const QString& rndTo) {
    const int decimals = roundDecimals(rndAmt);
    // Going up to the next step is done with two decimals only; with another count "Next" ends in
    // the same half-even rounding as the other settings. The comparison is exact, including case.
    if (rndTo != QLatin1String("Next")) return roundHalfEven(value, decimals);
    double result;
    std::optional<double> up;
    // The magnitude is raised and the sign put back, so negative amounts move away from zero:
    // -1.231 becomes -1.24.
    if (decimals == 2 && (up = nextCent(std::fabs(value))))
        result = value < 0 ? -*up : *up;
    else
        result = roundHalfEven(value, decimals);
    // Written with exactly that many decimals and read back: no noise of the addition stays.
    return formatted(result, decimals);
}

// Works out the brokerage of one unit before any sign for brokers. A row of another slab type
// yields nothing, and TradeBook::price then leaves the client price alone. A fixed rate other than
// 0 takes precedence over the percentage and its minimum.
std::optional<double> brokeragePerUnit(const SlabRow& row, const RateBasis& basis) {
    if (row.slabType != QLatin1String("Prcnt")) return std::nullopt;
    const double perLot = basis.multiplier * basis.mktLot;
    double b;
    if (row.fixRate == 0) {
        b = row.prcnt * basis.basePrice / 100.0;
        if (basis.optionPerLot) {
            // The minimum is per lot here, so the percentage result is scaled to a lot before the
            // comparison. With a lot of 50, a multiplier of 1 and a minimum of 20, a rate of 0.30
            // makes 15 a lot, which is too little, and 20 / 50 = 0.40 a unit is used.
            if (!(basis.mktLot * std::fabs(b) > std::fabs(row.minRate))) {
                if (perLot == 0)
                    throw failure(QStringLiteral("The minimum brokerage per lot can not be worked out: the market lot "
                                                 "times the multiplier is 0."));
                b = row.minRate / perLot;
            }
        } else if (!(std::fabs(b) > std::fabs(row.minRate))) {
            b = row.minRate;
        }
    } else {
        if (perLot == 0)
            throw failure(QStringLiteral("The fixed brokerage per lot can not be worked out: the market lot times "
                                         "the multiplier is 0."));
        // A fixed rate of 30 for a lot of 50 with multiplier 1 is 0.60 a unit.
        b = row.fixRate / perLot;
    }
    // Minimum and fixed rates pass through the row's rounding too, not just percentages.
    return RoundAmount(b, row.rndAmt, row.rndTo);
}

// With a strike of 100 and a price of 3, the base is 3 when the group's RP flag is not Yes. When
// it is, a put flagged E gives 97 and the other trades give 103.
double derivativeBasePrice(bool rpYes, QChar trdFlag, bool put, double price, double strike) {
    if (!rpYes) return price;
    if (trdFlag == u'E' && put) return strike - price;
    return price + strike;
}

// Brokerage worsens the price for the party: a buyer pays more, a seller gets less. A negative b,
// which price() passes for brokers, turns that round.
double clientPrice(double price, double b, bool buyerSide, int decimals) {
    const double raw = buyerSide ? price + b : price - b;
    const double written = formatted(raw, decimals);
    // While the brokerage is smaller than the price the result is forced positive. When it is as
    // large or larger the sign is kept: a sale at 0.05 with brokerage of 0.10 gives -0.05.
    return std::fabs(b) < std::fabs(price) ? std::fabs(written) : written;
}

// ---------------------------------------------------------------------------

SlabBook::SlabBook(Database& db, const QString& exchange, Segment segment) : m_segment(segment) {
    SqliteStatement q(db, QStringLiteral(
                              "SELECT BrkId, BrkCode, TrnType, ScpType, RPFlag, ScpCode, ScpName, RateFrom, RateTo, "
                              "StartDt, EndDt, BrkType, DCount, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo "
                              "FROM Brokerage WHERE ExCode = ? ORDER BY BrkId"));
    q.bindText(1, exchange);
    QHash<QString, SlabGroup*> byKey;
    // A NULL band limit becomes NaN, not 0. Comparisons with NaN are false, so inBand rejects
    // every trade for such a group instead of treating the limit as zero.
    const auto number = [&](int c) { return q.isNull(c) ? std::nan("") : q.number(c); };
    while (q.next()) {
        auto row = std::make_unique<SlabRow>();
        row->brkId = static_cast<qint64>(q.number(0));
        row->brkCode = q.text(1).trimmed();
        row->trnType = q.text(2).trimmed().toUpper();
        row->scpType = q.text(3).trimmed();
        row->rpFlag = q.text(4).trimmed();
        row->scpCode = q.text(5).trimmed();
        row->scpName = q.text(6);
        row->rateFrom = number(7);
        row->rateTo = number(8);
        row->startDt = q.text(9);
        row->endDt = q.text(10);
        row->brkType = static_cast<int>(q.number(11));
        row->dCount = q.number(12);
        row->slabType = q.text(13);
        row->fixRate = q.number(14);
        row->minRate = q.number(15);
        row->prcnt = q.number(16);
        row->rndAmt = q.number(17);
        row->rndTo = q.text(18);
        if (row->brkCode.isEmpty()) continue;

        // Seventeen digits tell any two different doubles apart, so bands that differ only
        // slightly do not fall into one group. The dates enter as text, so two spellings of the
        // same day make two groups.
        QStringList parts = {row->brkCode.toUpper(), row->trnType, row->scpType.toUpper(), row->scpCode.toUpper(),
                             QString::number(row->rateFrom, 'g', 17), QString::number(row->rateTo, 'g', 17),
                             row->startDt.toUpper(), row->endDt.toUpper()};
        if (m_segment == Segment::Derivative) parts << row->rpFlag.toUpper();
        // The separator is a control character, which keeps neighbouring fields from running
        // together into an equal key.
        const QString key = parts.join(QChar(0x1f));
        SlabGroup*& g = byKey[key];
        if (!g) {
            auto group = std::make_unique<SlabGroup>();
            group->brkCode = row->brkCode;
            group->trnType = row->trnType;
            group->scpType = row->scpType;
            group->rpFlag = m_segment == Segment::Derivative ? row->rpFlag : QString();
            group->scpCode = row->scpCode;
            group->rateFrom = row->rateFrom;
            group->rateTo = row->rateTo;
            group->startDt = row->startDt;
            group->endDt = row->endDt;
            group->startDay = julian(row->startDt);
            group->endDay = julian(row->endDt);
            group->rpYes = sameText(row->rpFlag, QStringLiteral("Yes")) && m_segment == Segment::Derivative;
            if (group->trnType.size() == 1) group->flag = group->trnType[0];
            g = group.get();
            m_byCode[row->brkCode.toUpper()].push_back(g);
            // The id is the group's position in m_groups. inGroup uses it as the index of the
            // group's remembered product matches, so ids have to stay dense.
            group->id = static_cast<int>(m_groups.size());
            m_groups.push_back(std::move(group));
        }
        // The lowest BrkId of a type wins and later duplicates are ignored. Types outside 1 to 5
        // are kept in m_rows but can not be reached through byType.
        if (row->brkType >= 1 && row->brkType <= 5 && !g->byType[static_cast<size_t>(row->brkType)])
            g->byType[static_cast<size_t>(row->brkType)] = row.get();
        // m_rows owns the rows behind the plain pointers in byType. Moving the unique_ptr does not
        // move the row, so the pointers stay good as the list grows.
        m_rows.push_back(std::move(row));
    }
    // The run's order of groups (after the party): code, flag, product type,
    // product, RP flag (derivatives), then band and dates so that groups
    // differing only there still have a fixed order. A band that is no
    // number selects no trade; it is put first.
    const bool derivative = m_segment == Segment::Derivative;
    // NaN needs a fixed place, here before all numbers and equal to itself; with plain comparisons
    // the sort would have no consistent order.
    const auto compareNumber = [](double a, double b) {
        const bool x = std::isnan(a), y = std::isnan(b);
        if (x || y) return x == y ? 0 : x ? -1 : 1;
        return a < b ? -1 : b < a ? 1 : 0;
    };
    const auto compareGroups = [&](const SlabGroup& g, const SlabGroup& h) {
        int c = compareText(g.brkCode, h.brkCode);
        if (!c) c = compareText(g.trnType, h.trnType);
        if (!c) c = compareText(g.scpType, h.scpType);
        if (!c) c = compareText(g.scpCode, h.scpCode);
        if (!c && derivative) c = compareText(g.rpFlag, h.rpFlag);
        if (!c) c = compareNumber(g.rateFrom, h.rateFrom);
        if (!c) c = compareNumber(g.rateTo, h.rateTo);
        if (!c) c = g.startDay < h.startDay ? -1 : h.startDay < g.startDay ? 1 : 0;
        if (!c) c = g.endDay < h.endDay ? -1 : h.endDay < g.endDay ? 1 : 0;
        return c;
    };
    std::vector<SlabGroup*> order;
    order.reserve(m_groups.size());
    for (const auto& g : m_groups) order.push_back(g.get());
    std::sort(order.begin(), order.end(),
              [&](const SlabGroup* a, const SlabGroup* b) { return compareGroups(*a, *b) < 0; });
    // Groups that compare equal share a rank: if the groups at positions 3 and 4 are equal, both
    // get 3. This happens for dates that are spelled differently but name the same day.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->rank = i > 0 && compareGroups(*order[i - 1], *order[i]) == 0 ? order[i - 1]->rank
                                                                               : static_cast<int>(i);
}

// The pointer leads into m_byCode, and TradeBook keeps it for each party during the run. Changing
// the map afterwards would leave those pointers dangling.
const std::vector<const SlabGroup*>* SlabBook::groupsOf(const QString& brkCode) const {
    const auto it = m_byCode.constFind(brkCode.trimmed().toUpper());
    return it == m_byCode.cend() ? nullptr : &*it;
}

std::vector<const SlabGroup*> SlabBook::groupsFor(const QString& brkCode, QChar flag, int day) const {
    std::vector<const SlabGroup*> out;
    const auto it = m_byCode.constFind(brkCode.trimmed().toUpper());
    if (it == m_byCode.cend()) return out;
    for (const SlabGroup* g : *it)
        if (holds(*g, flag, day)) out.push_back(g);
    return out;
}

// ---------------------------------------------------------------------------

namespace {

QString runFlags(Segment s) { return s == Segment::Derivative ? QStringLiteral("TEBC") : QStringLiteral("TE"); }

// Gives dayTrades something lasting to refer to when a party has no trades in a series.
const std::vector<int> kNoTrades;

} // namespace

TradeBook::TradeBook(RunContext& ctx, Segment segment) : m_ctx(ctx), m_segment(segment) {
    // The tariff must be loaded before the trades, because the end of load() looks up each party's
    // groups and sizes a table by the number of groups.
    m_slabs = std::make_unique<SlabBook>(*ctx.db, ctx.exchange, segment);
    load();
}

TradeBook::~TradeBook() = default;

// Looks up only and never adds. An empty code, or one that is not in the Party table, gives -1,
// and that side of a trade is then left out of the party lists.
int TradeBook::internParty(const QString& code) {
    const QString key = code.trimmed().toUpper();
    if (key.isEmpty()) return -1;
    const auto it = m_partyIndex.constFind(key);
    return it == m_partyIndex.cend() ? -1 : *it;
}

// Adds a code it has not met, so a trade always gets a series index. A series that only trades
// mention keeps known at its default, and inBand turns its trades away.
int TradeBook::internSeries(const QString& code, const QString& name) {
    const QString key = code.trimmed().toUpper();
    const auto it = m_seriesIndex.constFind(key);
    if (it != m_seriesIndex.cend()) return *it;
    SeriesInfo s;
    s.code = code.trimmed();
    s.name = name;
    m_series.push_back(s);
    const int index = static_cast<int>(m_series.size()) - 1;
    m_seriesIndex.insert(key, index);
    return index;
}

void TradeBook::load() {
    Database& db = *m_ctx.db;
    {
        SqliteStatement q(db, QStringLiteral("SELECT PtyCode, \"Group\", BrkCode FROM Party"));
        while (q.next()) {
            PartyInfo p;
            p.code = q.text(0).trimmed();
            if (p.code.isEmpty() || m_partyIndex.contains(p.code.toUpper())) continue;
            p.group = q.text(1);
            // A negative brokerage sign for the party's group marks it as a broker, and price()
            // then reverses its brokerage.
            p.broker = trades::brokerageSign(p.group) < 0;
            // Only NULL counts as having no code, which makes the run refuse to start. A code that
            // is present but empty passes that check and simply gets no tariff groups.
            p.noCode = q.isNull(2);
            p.brkCode = q.text(2).trimmed();
            m_parties.push_back(p);
            m_partyIndex.insert(p.code.toUpper(), static_cast<int>(m_parties.size()) - 1);
        }
    }
    // Series (derivatives) or products (cash) of the exchange.
    QString t2t;
    if (m_segment == Segment::Cash) t2t = ReadINI(m_ctx.exchange, QStringLiteral("T2TGrp"), m_ctx.configPath);
    const bool nsel = sameText(m_ctx.exchange, QStringLiteral("NSEL-EQ"));
    const bool t2tByGroup = sameText(m_ctx.exchange, QStringLiteral("NSE-EQ")) ||
                            sameText(m_ctx.exchange, QStringLiteral("BSE-EQ"));
    {
        const QString sql = m_segment == Segment::Derivative
                                ? QStringLiteral("SELECT ScpCode, ScpName, StrikePrice, MktLot, OpType, ProductCode, "
                                                 "ScpType FROM Script WHERE ExCode = ?")
                                : QStringLiteral("SELECT ScpCode, ScpName, MktLot, NseShort FROM ScriptEquity "
                                                 "WHERE ExCode = ?");
        SqliteStatement q(db, sql);
        q.bindText(1, m_ctx.exchange);
        while (q.next()) {
            const int i = internSeries(q.text(0), q.text(1));
            // The reference holds only until the next internSeries call, which may enlarge
            // m_series and move its elements.
            SeriesInfo& s = m_series[static_cast<size_t>(i)];
            if (s.known) continue;  // the first row of a code
            s.known = true;
            if (m_segment == Segment::Derivative) {
                s.strike = q.number(2);
                s.mktLot = q.number(3);
                const QString op = q.text(4).trimmed();
                s.put = op.size() == 2 && op[0].toUpper() == u'P';
                s.productCode = q.text(5).trimmed();
                s.scpType = q.text(6).trimmed();
            } else {
                s.mktLot = q.number(2);
                const QString shortCode = q.text(3).trimmed();
                s.productCode = s.code;
                // A product without a short code is never trade-to-trade: an
                // empty code would be found in any list.
                if (nsel)
                    s.tradeToTrade = sameText(shortCode, QStringLiteral("Y"));
                else if (t2tByGroup && !shortCode.isEmpty())
                    s.tradeToTrade = t2t.contains(shortCode + QLatin1Char(','));
            }
        }
    }
    // The settlement's trades, every flag, in one pass. Texts repeat from row to
    // row (dates, series, parties): each is turned into its index only when
    // it differs from the row before.
    {
        SqliteStatement count(db, QStringLiteral("SELECT count(*) FROM Trade WHERE ExCode = ? AND SettCode = ?"));
        count.bindText(1, m_ctx.exchange);
        count.bindText(2, m_ctx.settlement);
        // Room for as many rows again split off: a block this large is
        // mapped, so what no row fills takes no memory, and the book is
        // never copied to grow while it holds every trade.
        if (count.next()) m_trades.reserve(2 * static_cast<size_t>(count.number(0)) + 1024);
    }
    SqliteStatement q(db, QStringLiteral(
                              "SELECT TradeId, TrdDate, TrdFlag, TrdType, ScpCode, ScpName, Qty, Price, Multiplier, "
                              "Buyer, Seller, BuyerPrice, SellerPrice, BOpenPs, SOpenPs, DCount, TrdNo "
                              "FROM Trade WHERE ExCode = ? AND SettCode = ?"));
    q.bindText(1, m_ctx.exchange);
    q.bindText(2, m_ctx.settlement);
    // Holds the raw bytes of a column from the row before and the index they were turned into.
    // NULL and empty text count as different.
    struct Last {
        QByteArray bytes;
        bool null = true;
        int value = -1;
        bool set = false;
    };
    Last date, series, buyer, seller;
    bool lastExact = false;
    const auto changed = [&q](Last& last, int column) {
        const QByteArrayView now = q.bytes(column);
        const bool null = q.isNull(column);
        if (last.set && null == last.null && now == QByteArrayView(last.bytes)) return false;
        last.bytes = now.toByteArray();
        last.null = null;
        last.set = true;
        return true;
    };
    // Catches codes that come back after other parties, which the comparison with the row before
    // misses. Failed lookups are remembered as -1 as well.
    QHash<QByteArray, int> partyByBytes;
    const auto partyOf = [&](const QByteArray& code) {
        const auto found = partyByBytes.constFind(code);
        if (found != partyByBytes.cend()) return *found;
        const int p = internParty(QString::fromUtf8(code));
        partyByBytes.insert(code, p);
        return p;
    };
    while (q.next()) {
        TradeRec t;
        t.id = static_cast<qint64>(q.number(0));
        if (changed(date, 1)) {
            const QString text = QString::fromUtf8(date.bytes);
            date.value = julian(text);
            // A date is exact when writing the day out again gives the stored text. Only exact
            // trades enter m_byDay and are priced; the others keep their day and still count in
            // positions held before a later day.
            lastExact = date.value >= 0 && dayText(date.value) == text;
        }
        t.day = date.value;
        t.exactDay = lastExact;
        const QByteArrayView flag = q.bytes(2).trimmed();
        // A flag that is not one single character becomes '?', which is in no run's list of flags,
        // so the trade is neither priced nor has its marks reset.
        t.flag = flag.size() == 1 ? QChar(QLatin1Char(flag[0])).toUpper() : QChar(u'?');
        const QByteArrayView type = q.bytes(3).trimmed();
        t.option = type.size() >= 3 && QByteArrayView(type.data(), 3).compare("OPT", Qt::CaseInsensitive) == 0;
        if (changed(series, 4)) series.value = internSeries(QString::fromUtf8(series.bytes), q.text(5));
        t.series = series.value;
        t.qty = q.number(6);
        t.price = q.number(7);
        t.multiplier = q.number(8);
        if (changed(buyer, 9)) buyer.value = partyOf(buyer.bytes);
        if (changed(seller, 10)) seller.value = partyOf(seller.bytes);
        t.buyer = buyer.value;
        t.seller = seller.value;
        // NULL prices are remembered apart from the number so that flush() and split() can write
        // NULL back for a side that was never priced.
        t.buyerPriceNull = q.isNull(11);
        t.buyerPrice = q.number(11);
        t.sellerPriceNull = q.isNull(12);
        t.sellerPrice = q.number(12);
        t.marksNull = q.isNull(13) || q.isNull(14);
        t.bOpen = q.number(13);
        t.sOpen = q.number(14);
        t.dCount = q.number(15);
        // m_trdNo runs parallel to m_trades in the cash segment and is indexed by the same number,
        // so whatever appends a trade must append here too.
        if (m_segment == Segment::Cash) m_trdNo.push_back(q.text(16));
        m_trades.push_back(t);
        if (t.exactDay) m_byDay[t.day].push_back(static_cast<int>(m_trades.size()) - 1);
    }
    // TradeId order in every list (the splits come later, with higher ids).
    const bool sorted = std::is_sorted(m_trades.begin(), m_trades.end(),
                                       [](const TradeRec& a, const TradeRec& b) { return a.id < b.id; });
    // The query asks for no order. If the rows did not come by TradeId, only the index lists are
    // sorted; m_trades stays as read, because the lists refer to positions in it.
    if (!sorted) {
        const auto byId = [this](int a, int b) {
            return m_trades[static_cast<size_t>(a)].id < m_trades[static_cast<size_t>(b)].id;
        };
        for (auto& list : m_byDay) std::sort(list.begin(), list.end(), byId);
    }
    indexSettlement(sorted);
    rankPartiesAndSeries();
}

void TradeBook::indexSettlement(bool idOrder) {
    // Each trade under its buyer's and its seller's key, grouped by key in
    // the order read, then each key's trades in TradeId order.
    std::vector<std::pair<quint64, int>> entries;
    size_t n = 0;
    // A trade of a party with itself is entered once. Listed twice, both its sides would be added
    // again on the second visit.
    for (const TradeRec& t : m_trades) n += (t.buyer >= 0) + (t.seller >= 0 && t.seller != t.buyer);
    entries.reserve(n);
    for (size_t i = 0; i < m_trades.size(); ++i) {
        const TradeRec& t = m_trades[i];
        if (t.buyer >= 0) entries.emplace_back(key(t.buyer, t.series), static_cast<int>(i));
        if (t.seller >= 0 && t.seller != t.buyer) entries.emplace_back(key(t.seller, t.series), static_cast<int>(i));
    }
    if (idOrder) {
        // When positions already follow TradeId, the plain order of the pairs, key and then
        // position, is the wanted one and no trade has to be looked at.
        std::sort(entries.begin(), entries.end());
    } else {
        std::sort(entries.begin(), entries.end(), [this](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return m_trades[static_cast<size_t>(a.second)].id < m_trades[static_cast<size_t>(b.second)].id;
        });
    }
    m_settlementKeys.clear();
    m_settlementStart.clear();
    m_settlementTrades.clear();
    m_settlementTrades.reserve(entries.size());
    // The trades of key number n lie in m_settlementTrades from m_settlementStart[n] up to, but
    // not including, m_settlementStart[n + 1]. The extra start pushed after the loop closes the
    // last key.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].first != entries[i - 1].first) {
            m_settlementKeys.push_back(entries[i].first);
            m_settlementStart.push_back(static_cast<int>(i));
        }
        m_settlementTrades.push_back(entries[i].second);
    }
    m_settlementStart.push_back(static_cast<int>(entries.size()));
    m_settlementKeys.shrink_to_fit();
    m_settlementStart.shrink_to_fit();
    // The upper 32 bits of a key are the party. The keys of party p lie between m_partyKeys[p] and
    // m_partyKeys[p + 1]: with two keys for party 0, none for 1 and one for 2 the table is 0, 2,
    // 2, 3. An empty range means the party has no trades.
    m_partyKeys.assign(m_parties.size() + 1, 0);
    for (size_t p = 0, k = 0; p <= m_parties.size(); ++p) {
        while (k < m_settlementKeys.size() && (m_settlementKeys[k] >> 32) < p) ++k;
        m_partyKeys[p] = static_cast<int>(k);
    }
}

void TradeBook::rankPartiesAndSeries() {
    // Turns a text order into numbers once, so that later sorts compare integers. Elements that
    // compare equal share the rank of the first of them.
    const auto rank = [](size_t n, const auto& compare) {
        std::vector<int> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
        std::vector<int> ranks(n);
        for (size_t i = 0; i < n; ++i)
            ranks[static_cast<size_t>(order[i])] =
                i > 0 && compare(order[i - 1], order[i]) == 0 ? ranks[static_cast<size_t>(order[i - 1])]
                                                              : static_cast<int>(i);
        return ranks;
    };
    m_partyRank = rank(m_parties.size(), [this](int a, int b) {
        const PartyInfo& x = m_parties[static_cast<size_t>(a)];
        const PartyInfo& y = m_parties[static_cast<size_t>(b)];
        const int c = compareText(x.group, y.group);
        return c != 0 ? c : compareText(x.code, y.code);
    });
    m_seriesRank = rank(m_series.size(), [this](int a, int b) {
        const SeriesInfo& x = m_series[static_cast<size_t>(a)];
        const SeriesInfo& y = m_series[static_cast<size_t>(b)];
        const int c = compareText(x.name, y.name);
        return c != 0 ? c : compareText(x.code, y.code);
    });
    m_partyGroups.assign(m_parties.size(), nullptr);
    for (size_t p = 0; p < m_parties.size(); ++p) {
        const PartyInfo& party = m_parties[p];
        // Parties without a usable code keep a null pointer here, and groupRows skips them.
        if (!party.noCode && !party.brkCode.isEmpty()) m_partyGroups[p] = m_slabs->groupsOf(party.brkCode);
    }
    m_dayParty.assign(m_parties.size(), {});
    m_partyFlags.assign(m_parties.size(), 0);
    // Work space for summaries(); -1 means that the series has no summary yet. It has one place
    // for each series, so it is made only after every series is known.
    m_seriesSlot.assign(m_series.size(), -1);
    m_groupSeries.assign(m_slabs->groupCount(), {});
}

// Looks at both parties of every trade with one of the run's flags between Date from and Date to.
// runBrokerage stops before pricing anything when this list is not empty.
QStringList TradeBook::partiesWithoutCode() const {
    const QString flags = runFlags(m_segment);
    const int from = static_cast<int>(m_ctx.dateFrom.toJulianDay());
    const int to = static_cast<int>(m_ctx.dateTo.toJulianDay());
    std::vector<char> seen(m_parties.size(), 0);
    for (const TradeRec& t : m_trades) {
        if (!flags.contains(t.flag) || t.day < from || t.day > to) continue;
        for (int p : {t.buyer, t.seller})
            if (p >= 0 && m_parties[static_cast<size_t>(p)].noCode) seen[static_cast<size_t>(p)] = 1;
    }
    std::vector<int> list;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i]) list.push_back(static_cast<int>(i));
    std::sort(list.begin(), list.end(), [&](int a, int b) {
        const PartyInfo& x = m_parties[static_cast<size_t>(a)];
        const PartyInfo& y = m_parties[static_cast<size_t>(b)];
        const int c = compareText(x.group, y.group);
        return c != 0 ? c < 0 : compareText(x.code, y.code) < 0;
    });
    QStringList codes;
    for (int p : list) codes << m_parties[static_cast<size_t>(p)].code;
    return codes;
}

// Pairs each party that trades on the day with the tariff groups of its code that hold for the
// flag and the day. A pair is made from the flag alone; band and product are tested later, by
// inGroup.
std::vector<PartyGroup> TradeBook::groupRows(int day) const {
    std::vector<PartyGroup> rows;
    const auto it = m_byDay.constFind(day);
    if (it == m_byDay.cend()) return rows;
    // The flags each party trades in that day (a bit each of T, E, B, C).
    static constexpr char16_t kFlags[] = u"TEBC";
    const int flagCount = m_segment == Segment::Derivative ? 4 : 2;
    std::vector<int> parties;
    for (int i : *it) {
        const TradeRec& t = m_trades[static_cast<size_t>(i)];
        int bit = -1;
        for (int f = 0; f < flagCount; ++f)
            if (t.flag == QChar(kFlags[f])) bit = f;
        if (bit < 0) continue;
        for (int p : {t.buyer, t.seller}) {
            if (p < 0) continue;
            // Each flag has one bit: a party with trades flagged T and B has 1 + 4 = 5. The first
            // bit set also puts the party on the list, so it is there once however many trades it
            // has.
            unsigned char& seen = m_partyFlags[static_cast<size_t>(p)];
            if (!seen) parties.push_back(p);
            seen |= static_cast<unsigned char>(1u << bit);
        }
    }
    for (int p : parties) {
        unsigned char& seen = m_partyFlags[static_cast<size_t>(p)];
        const std::vector<const SlabGroup*>* groups = m_partyGroups[static_cast<size_t>(p)];
        if (groups)
            for (int f = 0; f < flagCount; ++f)
                if (seen & (1u << f))
                    for (const SlabGroup* g : *groups)
                        if (SlabBook::holds(*g, QChar(kFlags[f]), day)) rows.push_back({p, g});
        // The flags are kept between calls to save an allocation, so they must be back at 0 before
        // the next day is asked for.
        seen = 0;
    }
    // By Group and PtyCode of the party, then the group's own order.
    std::sort(rows.begin(), rows.end(), [&](const PartyGroup& a, const PartyGroup& b) {
        const int x = m_partyRank[static_cast<size_t>(a.party)];
        const int y = m_partyRank[static_cast<size_t>(b.party)];
        if (x != y) return x < y;
        if (a.group->rank != b.group->rank) return a.group->rank < b.group->rank;
        return a.party < b.party;
    });
    return rows;
}

// Enters a trade in the day lists of both its parties, under party and series and under party
// alone. beginDay uses it for loaded trades and split() for new pieces, which makes a piece
// visible to the later steps of the same day.
void TradeBook::indexDay(int trade) {
    const TradeRec& t = m_trades[static_cast<size_t>(trade)];
    const auto add = [&](int p) {
        int& slot = m_daySlot[key(p, t.series)];
        if (slot == 0) {
            // Lists are taken again from earlier days and only emptied, so their memory is kept.
            if (m_dayListsUsed == m_dayLists.size()) m_dayLists.emplace_back();
            m_dayLists[m_dayListsUsed].clear();
            slot = static_cast<int>(++m_dayListsUsed);  // stored one up: 0 is "none yet"
        }
        m_dayLists[static_cast<size_t>(slot - 1)].push_back(trade);
        std::vector<int>& mine = m_dayParty[static_cast<size_t>(p)];
        if (mine.empty()) m_dayPartiesTouched.push_back(p);
        mine.push_back(trade);
    };
    if (t.buyer >= 0) add(t.buyer);
    if (t.seller >= 0 && t.seller != t.buyer) add(t.seller);
}

void TradeBook::beginDay(int day) {
    // This must run before m_today changes. The stored numbers point into m_stored, which is
    // cleared below, and a number left from the day before would compare a trade with another
    // trade's values.
    if (const auto before = m_byDay.constFind(m_today); before != m_byDay.cend())
        for (int i : *before) m_trades[static_cast<size_t>(i)].stored = -1;
    m_today = day;
    m_daySlot.clear();
    m_dayListsUsed = 0;
    for (int p : m_dayPartiesTouched) m_dayParty[static_cast<size_t>(p)].clear();
    m_dayPartiesTouched.clear();
    const QString flags = runFlags(m_segment);
    m_stored.clear();
    const auto it = m_byDay.constFind(day);
    if (it != m_byDay.cend()) {
        m_stored.reserve(it->size());
        for (int i : *it) {
            TradeRec& t = m_trades[static_cast<size_t>(i)];
            t.stored = static_cast<int>(m_stored.size());
            // The values are noted before the marks are set to 0. flush() can then see that a mark
            // of 50 which the day does not set again has to be written as 0.
            m_stored.emplace_back(t);
            if (flags.contains(t.flag)) {
                t.bOpen = 0;
                t.sOpen = 0;
            }
            indexDay(i);
        }
    }
}

double TradeBook::bandPrice(const TradeRec& t, const SlabGroup& g) const {
    // For a group with RP flag Yes the band applies to price plus strike: a price of 5 on a strike
    // of 120 is looked up as 125.
    if (m_segment == Segment::Derivative && g.rpYes) return t.price + m_series[static_cast<size_t>(t.series)].strike;
    return t.price;
}

bool TradeBook::inBand(const TradeRec& t, const SlabGroup& g) const {
    if (t.series < 0 || !m_series[static_cast<size_t>(t.series)].known) return false;
    const double v = bandPrice(t, g);
    // Both limits belong to the band, so a price equal to the upper limit of one band and the
    // lower limit of the next is in both.
    return g.rateFrom <= v && v <= g.rateTo;
}

bool TradeBook::inGroup(const TradeRec& t, const SlabGroup& g) const {
    if (g.trnType.size() != 1 || t.flag != g.trnType[0]) return false;
    if (!inBand(t, g)) return false;
    const bool byType = m_segment == Segment::Derivative && !g.scpType.isEmpty();
    if (g.scpCode.isEmpty() && !byType) return true;
    // Whether a series fits a group's product and type does not depend on the trade, so it is
    // worked out once: -1 is not yet known, 0 no, 1 yes. Flag and band do depend on the trade and
    // are tested each time.
    std::vector<signed char>& known = m_groupSeries[static_cast<size_t>(g.id)];
    if (known.empty()) known.assign(m_series.size(), -1);
    signed char& match = known[static_cast<size_t>(t.series)];
    if (match < 0) {
        const SeriesInfo& s = m_series[static_cast<size_t>(t.series)];
        // Product and type match by their beginning, regardless of case: a group for AB also takes
        // ABC. An empty product code takes every product.
        match = (g.scpCode.isEmpty() || s.productCode.startsWith(g.scpCode, Qt::CaseInsensitive)) &&
                (!byType || s.scpType.startsWith(g.scpType, Qt::CaseInsensitive));
    }
    return match;
}

// Adds up the party's trades of the day that fall under the group, one summary for each series.
// Because the trades are read at the moment of the call, quantities changed by splits for earlier
// rows are included.
void TradeBook::summaries(const PartyGroup& row, std::vector<DaySummary>& out) const {
    out.clear();
    const std::vector<int>& mine = m_dayParty[static_cast<size_t>(row.party)];
    const bool derivative = m_segment == Segment::Derivative;
    for (int i : mine) {
        const TradeRec& t = m_trades[static_cast<size_t>(i)];
        if (!inGroup(t, *row.group)) continue;
        int& at = m_seriesSlot[static_cast<size_t>(t.series)];
        if (at < 0) {
            at = static_cast<int>(out.size());
            out.push_back({});
            out.back().series = t.series;
            const auto slot = m_daySlot.constFind(key(row.party, t.series));
            // The slot is stored one up, so 1 is taken off to get the list's place in m_dayLists.
            // That place stays right through the day, since a split adds to the same list.
            out.back().trades = slot == m_daySlot.cend() ? -1 : *slot - 1;
        }
        DaySummary& s = out[static_cast<size_t>(at)];
        // In the derivative segment the strike is added to the price whatever the group's RP flag
        // says.
        const double unitPrice = derivative ? t.price + m_series[static_cast<size_t>(t.series)].strike : t.price;
        const double value = t.qty * unitPrice * t.multiplier;
        // Net quantity is sales minus buys. Buying 100 at 10 and selling 60 at 12 with multiplier
        // 1 gives -40, a buy value of 1000 and a sale value of 720. A trade of the party with
        // itself adds to both sides and leaves the net alone.
        if (t.buyer == row.party) {
            s.buyQty += t.qty;
            s.buyValue += value;
            s.quantity -= t.qty;
        }
        if (t.seller == row.party) {
            s.saleQty += t.qty;
            s.saleValue += value;
            s.quantity += t.qty;
        }
    }
    // Only the places used are set back to -1, which costs less than clearing the table for every
    // row.
    for (const DaySummary& s : out) m_seriesSlot[static_cast<size_t>(s.series)] = -1;
    std::sort(out.begin(), out.end(), [&](const DaySummary& a, const DaySummary& b) {
        return m_seriesRank[static_cast<size_t>(a.series)] < m_seriesRank[static_cast<size_t>(b.series)];
    });
}

// The reference is to the live list, and split() appends to it. A caller that splits therefore
// collects its trades first, as the cash marking and the derivative square-up do.
const std::vector<int>& TradeBook::dayTrades(int party, int series) const {
    const auto it = m_daySlot.constFind(key(party, series));
    return it == m_daySlot.cend() ? kNoTrades : m_dayLists[static_cast<size_t>(*it - 1)];
}

TradeList TradeBook::settlementTrades(int party, int series) const {
    TradeList list;
    if (party < 0 || static_cast<size_t>(party) + 1 >= m_partyKeys.size()) return list;
    const quint64 k = key(party, series);
    const auto first = m_settlementKeys.begin() + m_partyKeys[static_cast<size_t>(party)];
    const auto last = m_settlementKeys.begin() + m_partyKeys[static_cast<size_t>(party) + 1];
    // The search is limited to the party's own keys, which are in ascending order.
    const auto at = std::lower_bound(first, last, k);
    if (at != last && *at == k) {
        const size_t slot = static_cast<size_t>(at - m_settlementKeys.begin());
        list.read = std::span<const int>(m_settlementTrades.data() + m_settlementStart[slot],
                                         static_cast<size_t>(m_settlementStart[slot + 1] - m_settlementStart[slot]));
    }
    // Pieces split off during the run are kept apart, so the compact index built at load never has
    // to be rebuilt. The result therefore has two parts, the trades as read and the added ones.
    if (!m_settlementAdded.isEmpty()) {
        const auto added = m_settlementAdded.constFind(k);
        if (added != m_settlementAdded.cend()) list.added = *added;
    }
    return list;
}

double TradeBook::priorPositionByWalk(const PartyGroup& row, int series, int firstDay, int day) const {
    return walkPosition(settlementTrades(row.party, series), row, firstDay, day);
}

double TradeBook::walkPosition(const TradeList& trades, const PartyGroup& row, int firstDay, int day) const {
    double prior = 0;
    trades.forEach([&](int i) {
        const TradeRec& t = m_trades[static_cast<size_t>(i)];
        // On the first day the position is made of the trades flagged B, whatever their date. On
        // later days it is every trade dated earlier, of any flag; trades without a readable date
        // are left out.
        const bool before = day == firstDay ? t.flag == u'B' : (t.day >= 0 && t.day < day);
        if (!before || !inBand(t, *row.group)) return;
        // Sold is positive and bought negative: 50 bought and 20 sold before the day give -30.
        if (t.seller == row.party) prior += t.qty;
        if (t.buyer == row.party) prior -= t.qty;
    });
    return prior;
}

// Gives what walkPosition gives, but for long lists carries the sum on from day to day instead of
// adding up the settlement again for every summary. Short lists and the first day, which goes by
// flag, are walked directly.
double TradeBook::priorPosition(const PartyGroup& row, int series, int firstDay, int day) {
    const TradeList all = settlementTrades(row.party, series);
    if (day == firstDay || all.size() < carryFrom) return walkPosition(all, row, firstDay, day);
    const auto found = m_carried.find(key(row.party, series));
    CarriedPosition& carried = found != m_carried.end() ? *found : m_carried[key(row.party, series)];
    if (found == m_carried.end()) {
        // Trades without a readable day are dropped here, just as the walk leaves them out.
        all.forEach([&](int i) {
            if (m_trades[static_cast<size_t>(i)].day >= 0) carried.byDay.push_back(i);
        });
        std::stable_sort(carried.byDay.begin(), carried.byDay.end(), [this](int a, int b) {
            return m_trades[static_cast<size_t>(a)].day < m_trades[static_cast<size_t>(b)].day;
        });
    }
    GroupPosition* at = nullptr;
    // The sum is kept for each group because the band decides which trades count, so two groups of
    // one party can have different positions in the same series.
    for (GroupPosition& g : carried.groups)
        if (g.group == row.group) at = &g;
    if (!at) {
        carried.groups.push_back({});
        at = &carried.groups.back();
        at->group = row.group;
    }
    // The sum can only go forward. A question about an earlier day starts it again from nothing.
    if (day < at->day) *at = GroupPosition{row.group};
    // Whole numbers below 2^52 add up exactly in any order.
    constexpr double kExact = 4503599627370496.0;
    while (at->next < carried.byDay.size()) {
        const TradeRec& t = m_trades[static_cast<size_t>(carried.byDay[at->next])];
        if (t.day >= day) break;
        // The trade is passed before the band is tested, so one outside the band is not met again
        // on the next day.
        ++at->next;
        if (!inBand(t, *row.group)) continue;
        // Sums of fractions can depend on the order of adding, and day order differs from the
        // walk's. Once a fractional or very large quantity has been seen, this group always gets
        // its answer from the walk.
        if (t.qty != std::floor(t.qty) || !(std::fabs(t.qty) < kExact)) at->whole = false;
        if (t.seller == row.party) at->position += t.qty;
        if (t.buyer == row.party) at->position -= t.qty;
    }
    at->day = day;
    if (!at->whole || !(std::fabs(at->position) < kExact)) return priorPositionByWalk(row, series, firstDay, day);
    return at->position;
}

// Works from the traded price, never from an earlier client price, so the last tariff row applied
// to a side decides its price. The steps of a segment depend on this when square-up or delivery
// rates follow the daily ones.
void TradeBook::price(int trade, bool buyerSide, const SlabRow& row, const SlabGroup& g, int party, bool atLeastTwo) {
    TradeRec& t = m_trades[static_cast<size_t>(trade)];
    const SeriesInfo& s = m_series[static_cast<size_t>(t.series)];
    RateBasis basis;
    basis.multiplier = t.multiplier;
    basis.mktLot = s.mktLot;
    if (m_segment == Segment::Derivative) {
        basis.basePrice = derivativeBasePrice(g.rpYes, t.flag, s.put, t.price, s.strike);
        // The minimum counts per lot only for options under a group whose RP flag is not Yes.
        basis.optionPerLot = t.option && !g.rpYes;
    } else {
        basis.basePrice = t.price;
    }
    std::optional<double> b = brokeragePerUnit(row, basis);
    if (!b) return;
    if (m_parties[static_cast<size_t>(party)].broker) *b = -*b;
    int decimals = roundDecimals(row.rndAmt);
    // With atLeastTwo, a tariff row that rounds to whole numbers still leaves two decimals in the
    // client price. The brokerage itself has already been rounded by the row's own setting.
    if (atLeastTwo) decimals = std::max(decimals, 2);
    const double value = clientPrice(t.price, *b, buyerSide, decimals);
    if (buyerSide) {
        t.buyerPrice = value;
        t.buyerPriceNull = false;
    } else {
        t.sellerPrice = value;
        t.sellerPriceNull = false;
    }
    // The flag keeps a trade from being queued twice when it is both priced and marked.
    if (!t.dirty) {
        t.dirty = true;
        m_dirty.push_back(trade);
    }
}

void TradeBook::setMark(int trade, bool buyerSide, double value) {
    TradeRec& t = m_trades[static_cast<size_t>(trade)];
    (buyerSide ? t.bOpen : t.sOpen) = value;
    if (!t.dirty) {
        t.dirty = true;
        m_dirty.push_back(trade);
    }
}

// Moves the excess of a trade into a new row and leaves the rest in the source: a trade of 70 with
// an excess of 60 keeps 10. The new row gets the given marks; the source keeps its own, and the
// caller sets them to fit the smaller quantity. Returns the position of the new trade.
int TradeBook::split(int trade, double excess, double newBOpen, double newSOpen) {
    // Every column the split copies is read from the stored row, except
    // those the run changes, which come from the book. Prepared once a run.
    if (!m_splitInsert) {
        // The order of these names fixes the numbers 0 to 3 in the switch that binds the values.
        // Prices and marks come from the book because flush() has not yet written the day's
        // changes to the stored row.
        static const QStringList fromBook = {QStringLiteral("BuyerPrice"), QStringLiteral("SellerPrice"),
                                             QStringLiteral("BOpenPs"), QStringLiteral("SOpenPs")};
        QStringList select;
        m_splitBound.clear();
        for (const QString& c : trades::splitCopyColumns()) {
            if (!fromBook.contains(c)) {
                select << c;
                continue;
            }
            select << QStringLiteral("?");
            m_splitBound.push_back(static_cast<int>(fromBook.indexOf(c)));
        }
        const QString sql = QStringLiteral("INSERT INTO Trade (%1, Qty) SELECT %2, ? FROM Trade WHERE TradeId = ?")
                                .arg(trades::splitCopyColumns().join(QStringLiteral(", ")),
                                     select.join(QStringLiteral(", ")));
        m_splitInsert = std::make_unique<SqliteStatement>(*m_ctx.db, sql);
        m_splitResult =
            std::make_unique<SqliteStatement>(*m_ctx.db, QStringLiteral("SELECT changes(), last_insert_rowid()"));
    }
    // This is a copy, because adding the new trade to m_trades can move the elements.
    const TradeRec source = m_trades[static_cast<size_t>(trade)];
    SqliteStatement& insert = *m_splitInsert;
    int at = 1;
    for (int column : m_splitBound) {
        switch (column) {
        case 0:
            if (source.buyerPriceNull) insert.bindNull(at); else insert.bindDouble(at, source.buyerPrice);
            break;
        case 1:
            if (source.sellerPriceNull) insert.bindNull(at); else insert.bindDouble(at, source.sellerPrice);
            break;
        case 2: insert.bindDouble(at, newBOpen); break;
        default: insert.bindDouble(at, newSOpen); break;
        }
        ++at;
    }
    insert.bindDouble(at++, excess);
    insert.bindDouble(at, static_cast<double>(source.id));
    insert.exec();
    SqliteStatement& result = *m_splitResult;
    // The insert selects from the source row, so a missing source inserts nothing and raises no
    // error of its own. The count of changed rows reveals it.
    if (!result.next() || result.number(0) != 1) {
        result.reset();
        throw DbError(QStringLiteral("There is no trade %1 to split.").arg(source.id));
    }
    const qint64 newId = static_cast<qint64>(result.number(1));
    result.reset();
    TradeRec added = source;
    added.id = newId;
    added.qty = excess;
    added.bOpen = newBOpen;
    added.sOpen = newSOpen;
    // In the book the new piece has no carry count, so the repeat brokerage of type 5, which needs
    // a quotient of at least 1, passes over it.
    added.dCount = 0;
    added.dirty = false;
    added.marksNull = false;
    // The piece was inserted with these values, so they are noted as stored and flush() writes the
    // row again only if the day changes it further.
    added.stored = static_cast<int>(m_stored.size());
    m_stored.emplace_back(added);
    m_trades.push_back(added);
    if (m_segment == Segment::Cash) m_trdNo.push_back(m_trdNo[static_cast<size_t>(trade)]);
    const int index = static_cast<int>(m_trades.size()) - 1;
    m_byDay[added.day].push_back(index);
    // The piece goes into the settlement lists of both parties as well, so that the positions of
    // later days count the whole quantity.
    if (added.buyer >= 0) m_settlementAdded[key(added.buyer, added.series)].push_back(index);
    if (added.seller >= 0 && added.seller != added.buyer) m_settlementAdded[key(added.seller, added.series)].push_back(index);
    indexDay(index);
    // The new row follows its source in the carried day order, where the
    // positions before its day have not reached it yet.
    for (int side = 0; side < 2; ++side) {
        const int p = side == 0 ? added.buyer : added.seller;
        // A trade of a party with itself has one carried list, and the piece must enter it once.
        if (p < 0 || (side == 1 && p == added.buyer)) continue;
        const auto c = m_carried.find(key(p, added.series));
        if (c == m_carried.end()) continue;
        std::vector<int>& byDay = c->byDay;
        const auto source = std::find(byDay.begin(), byDay.end(), trade);
        if (source != byDay.end()) byDay.insert(source + 1, index);
    }

    // The trade is looked up again because m_trades may have moved when the piece was added.
    TradeRec& t = m_trades[static_cast<size_t>(trade)];
    t.qty -= excess;
    if (!t.dirty) {
        t.dirty = true;
        m_dirty.push_back(trade);
    }
    return index;
}

void TradeBook::flush() {
    // The day's trades of the run's flags had their marks reset to 0; every
    // trade the day changed is written, and only those whose values differ
    // from what is stored.
    const QString flags = runFlags(m_segment);
    const auto it = m_byDay.constFind(m_today);
    if (it != m_byDay.cend())
        for (int i : *it) {
            TradeRec& t = m_trades[static_cast<size_t>(i)];
            // beginDay zeroes marks without queueing the trade, so trades that nothing has touched
            // since are queued here. Otherwise an old mark would stay in the database.
            if (!t.dirty && flags.contains(t.flag)) {
                t.dirty = true;
                m_dirty.push_back(i);
            }
        }
    if (m_dirty.empty()) return;
    if (!m_update)
        m_update = std::make_unique<SqliteStatement>(
            *m_ctx.db, QStringLiteral("UPDATE Trade SET Qty = ?, BuyerPrice = ?, SellerPrice = ?, BOpenPs = ?, "
                                      "SOpenPs = ? WHERE TradeId = ?"));
    SqliteStatement& u = *m_update;
    // In TradeId order, so the rows are visited page after page.
    std::sort(m_dirty.begin(), m_dirty.end());
    for (int i : m_dirty) {
        TradeRec& t = m_trades[static_cast<size_t>(i)];
        t.dirty = false;
        // A trade changed outside its day (never, in a run) is written whatever it held.
        StoredValues* stored = t.stored >= 0 ? &m_stored[static_cast<size_t>(t.stored)] : nullptr;
        if (stored && !stored->differs(t)) continue;
        u.bindDouble(1, t.qty);
        if (t.buyerPriceNull) u.bindNull(2); else u.bindDouble(2, t.buyerPrice);
        if (t.sellerPriceNull) u.bindNull(3); else u.bindDouble(3, t.sellerPrice);
        u.bindDouble(4, t.bOpen);
        u.bindDouble(5, t.sOpen);
        u.bindDouble(6, static_cast<double>(t.id));
        u.exec();
        // The note is brought up to date, so a second flush on the same day would not write the
        // row again.
        if (stored) *stored = StoredValues(t);
        t.marksNull = false;
    }
    m_dirty.clear();
}

// Builds the user's error text from the position that runBrokerage records as it goes. Parts still
// at -1 are left out, so a failure in the registers names the day but no party or series.
QString TradeBook::describePosition() const {
    QStringList parts;
    if (at.party >= 0) parts << QStringLiteral("party %1").arg(m_parties[static_cast<size_t>(at.party)].code);
    if (at.series >= 0) parts << QStringLiteral("series %1").arg(m_series[static_cast<size_t>(at.series)].code);
    if (at.day >= 0) parts << QStringLiteral("date %1").arg(dayText(at.day));
    const QString place = parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts.join(QStringLiteral(", ")));
    return QStringLiteral("Stopped in the %1 calculation%2. Nothing of this run has been saved.")
        .arg(QLatin1String(at.stage), place);
}

// ---------------------------------------------------------------------------

StepOutcome runBrokerage(RunContext& ctx, const DailyRegisters& registers, Segment segment,
                         const SummaryStep& perSummary) {
    Prompter* prompter = ctx.prompter;
    Progress* progress = ctx.progress;
    const QString title = ctx.applicationTitle;
    const auto tell = [&](const QString& text, Icon icon) {
        if (prompter) prompter->message(text, icon, title);
    };
    if (prompter) prompter->setBusy(true);
    struct Unbusy {
        Prompter* p;
        ~Unbusy() {
            if (p) p->setBusy(false);
        }
    };
    // Declared outside the try block so that the handler can still ask the book where the run
    // stopped.
    std::unique_ptr<TradeBook> book;
    // The registers carry what they read from day to day only while the run lasts.
    struct RunEnds {
        RunContext& ctx;
        ~RunEnds() {
            if (ctx.registerCache) ctx.registerCache->inRun = false;
        }
    } runEnds{ctx};
    QStringList noTrades;
    // The list belongs to the context and may hold entries of an earlier run.
    ctx.marginIncomplete.clear();
    try {
        // Inside the try block, so the busy state has ended before the handler shows its message.
        Unbusy unbusy{prompter};
        if (!ctx.db) throw failure(QStringLiteral("No database is open."));
        if (!ctx.dateFrom.isValid() || !ctx.dateTo.isValid())
            throw failure(QStringLiteral("The run has no valid Date from and Date to."));
        Database& db = *ctx.db;
        Transaction tx(db);
        CacheSize cache(db, kRunCacheKiB);
        book = std::make_unique<TradeBook>(ctx, segment);
        registers::beginRun(ctx);
        // The check comes before the first day is priced. Returning here leaves the transaction
        // without a commit.
        const QStringList missing = book->partiesWithoutCode();
        if (!missing.isEmpty()) {
            if (prompter) prompter->setBusy(false);
            // The guard is disarmed because the busy state was ended by hand, before the message
            // that waits for the user.
            unbusy.p = nullptr;
            tell(kNoSlabClients + QStringLiteral("\n\n") + missing.join(QStringLiteral(", ")), Icon::Critical);
            return StepOutcome::Failed;
        }

        const int from = static_cast<int>(ctx.dateFrom.toJulianDay());
        const int to = static_cast<int>(ctx.dateTo.toJulianDay());
        for (int day = from; day <= to; ++day) {
            book->at = {};
            book->at.day = day;
            const std::vector<PartyGroup> rows = book->groupRows(day);
            // No row can also mean that no tariff group holds for the day's trades. Such a day is
            // neither begun nor flushed, so its stored prices and marks stay, but the registers
            // below still run for it.
            if (rows.empty()) {
                noTrades << dayText(day);
            } else {
                book->beginDay(day);
                if (progress) {
                    progress->start(QString(), 0, static_cast<qint64>(rows.size()));
                    progress->setStatus(QStringLiteral("Calc. Brkg. For '%1' ...").arg(dayText(day)));
                }
                qint64 done = 0;
                std::vector<DaySummary> summaries;
                for (const PartyGroup& row : rows) {
                    book->at.party = row.party;
                    // Asked for row by row and not for the whole day ahead, because the step of an
                    // earlier row may have split trades of this party.
                    book->summaries(row, summaries);
                    for (const DaySummary& s : summaries) {
                        book->at.series = s.series;
                        perSummary(*book, row, s);
                    }
                    book->at.series = -1;
                    if (progress) progress->setValue(++done);
                }
                if (progress) progress->setValue(static_cast<qint64>(rows.size()));
                book->at.party = -1;
                // The registers receive only the context and the date, so the day's prices and
                // marks must be in the database before they run.
                book->flush();
            }
            book->at.party = -1;
            const QDate date = QDate::fromJulianDay(day);
            book->at.stage = "charges";
            if (registers.charges) registers.charges(ctx, date);
            book->at.stage = "commission";
            if (registers.commission) registers.commission(ctx, date);
            book->at.stage = "margin";
            if (registers.margin) registers.margin(ctx, date);
        }
        // The one commit comes after the last day, so an error on any day also gives up the days
        // already done.
        tx.commit();
    } catch (const std::exception& e) {
        if (progress) progress->finish();
        // Database errors carry their own text, which is shown in place of the general one.
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        QString text = dbError ? dbError->text() : QString::fromStdString(e.what());
        if (book) text += QStringLiteral("\n\n") + book->describePosition();
        tell(text, Icon::Critical);
        return StepOutcome::Failed;
    }
    if (progress) progress->finish();
    // Days that got no margin, each series and day named once; the
    // brokerage, charges and commission of every day stand.
    if (!ctx.marginIncomplete.isEmpty())
        tell(kMarginIncomplete + QLatin1Char('\n') + ctx.marginIncomplete.join(QLatin1Char('\n')), Icon::Critical);
    // Only a run of a single day reports that there were no trades. A longer run with some empty
    // days, or even with none but empty days, ends with the normal message.
    if (ctx.dateFrom == ctx.dateTo && noTrades.contains(vb::dateText(ctx.dateFrom)))
        tell(kNoTradesOn + QStringLiteral("\n\n(") + noTrades.join(QStringLiteral(", ")) + QStringLiteral(")"),
             Icon::Information);
    else
        tell(kBrokerageDone, Icon::Information);
    return StepOutcome::Done;
}

} // namespace quillon::settlement
