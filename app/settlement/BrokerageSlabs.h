#pragma once
// Brokerage slabs: which slab rows price a party's trades on a date, how a
// slab row turns into a brokerage a unit, how that amount is rounded
// (RoundAmount, also used by the charges register) and how the client price
// is written. Also the in-memory book both brokerage runs work on: the
// settlement's trades, parties, series and slab rows read once, the day's
// slab groups, and the writes back to Trade through reused statements.

#include "SettlementRun.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillon {
class SqliteStatement;
}

namespace quillon::settlement {

// RoundAmount(value, RndAmt, RndTo). "Next" with 2 decimals rounds a value
// that has more than two decimals up to the next cent (1.231 -> 1.24); any
// other RndTo, any other count of decimals, or a value without decimals is
// rounded half to even (0.125 -> 0.12). The decimals are those of the value
// written as text with 15 significant digits, so 0.00001 (exponent form) has
// none and gives 0. A negative value under "Next" is rounded away from zero
// by the same rule (-1.231 -> -1.24). Throws std::runtime_error when RndAmt
// is negative.
double RoundAmount(double value, double rndAmt, const QString& rndTo);

// The whole count of decimals RndAmt asks for (half to even); throws
// std::runtime_error when it is negative or too large to mean anything.
int roundDecimals(double rndAmt);

// One row of Brokerage.
struct SlabRow {
    qint64 brkId = 0;
    QString brkCode, trnType, scpType, rpFlag, scpCode, scpName;
    double rateFrom = 0, rateTo = 0;
    QString startDt, endDt;   // as stored
    int brkType = 0;          // 1 .. 5
    double dCount = 0;        // the repeat interval of type 5
    QString slabType;
    double fixRate = 0, minRate = 0, prcnt = 0, rndAmt = 0;
    QString rndTo;
};

// What a rate needs of a trade.
struct RateBasis {
    double basePrice = 0;
    double multiplier = 1;    // the trade's
    double mktLot = 1;        // the series' or product's
    bool optionPerLot = false;  // an option under a group whose RPFlag is not "Yes": the minimum is per lot
};

// The brokerage a unit of a slab row, rounded by RoundAmount and without the
// sign a "BROKER" party takes. Nothing when the row's SlabType is not exactly
// "Prcnt". Throws std::runtime_error when it cannot be computed (a fixed rate
// or a per-lot minimum over a market lot or multiplier of 0).
std::optional<double> brokeragePerUnit(const SlabRow& row, const RateBasis& basis);

// The base price of a derivative trade under a group: Price + StrikePrice
// when the group's RPFlag is "Yes" (StrikePrice - Price for an exercised put:
// flag "E", option type "P?"), else Price.
double derivativeBasePrice(bool rpYes, QChar trdFlag, bool put, double price, double strike);

// The client price of a side: Price + b for the buyer, Price - b for the
// seller, with `decimals` decimals (halves away from zero); without its sign
// when |b| < |Price|.
double clientPrice(double price, double b, bool buyerSide, int decimals);

enum class Segment { Derivative, Cash };

// A slab group: the rows of one brokerage code sharing exchange, flag,
// product type, RP flag (derivatives only), product, price band and dates,
// with the first row (by BrkId) of each brokerage type.
struct SlabGroup {
    QString brkCode, trnType, scpType, rpFlag, scpCode;
    double rateFrom = 0, rateTo = 0;
    QString startDt, endDt;
    int startDay = -1, endDay = -1;   // Julian days; -1 when the text is no date
    bool rpYes = false;
    QChar flag;                       // the one-letter TrnType; null for any other
    int rank = 0;                     // place in the run's order of groups; equal for groups that tie
    int id = 0;                       // its index among the book's groups
    std::array<const SlabRow*, 6> byType{};  // index 1 .. 5
    const SlabRow* row(int type) const { return type >= 1 && type <= 5 ? byType[type] : nullptr; }
};

// The slab rows of one exchange, read once, grouped by code and group key.
class SlabBook {
public:
    SlabBook(Database& db, const QString& exchange, Segment segment);
    // The groups of a code (case ignored) for a trade flag that hold on a day.
    std::vector<const SlabGroup*> groupsFor(const QString& brkCode, QChar flag, int day) const;
    size_t groupCount() const { return m_groups.size(); }
    // Every group of a code (case ignored); nothing when it has none.
    const std::vector<const SlabGroup*>* groupsOf(const QString& brkCode) const;
    // Whether a group holds for a trade flag on a day.
    static bool holds(const SlabGroup& g, QChar flag, int day) {
        return !g.flag.isNull() && g.flag == flag && g.startDay >= 0 && g.endDay >= 0 && g.startDay <= day &&
               day <= g.endDay;
    }

private:
    Segment m_segment;
    std::vector<std::unique_ptr<SlabRow>> m_rows;
    std::vector<std::unique_ptr<SlabGroup>> m_groups;
    QHash<QString, std::vector<const SlabGroup*>> m_byCode;  // upper-case code
};

// ---------------------------------------------------------------------------
// The run's book of trades.

struct PartyInfo {
    QString code;
    QString group;
    bool broker = false;
    bool noCode = false;      // BrkCode is Null
    QString brkCode;
};

struct SeriesInfo {
    QString code;
    QString name;             // the first trade's ScpName
    bool known = false;       // a row of Script (derivatives) or ScriptEquity (cash)
    double strike = 0, mktLot = 0;
    bool put = false;         // OpType "P?"
    QString productCode;      // derivatives: Script.ProductCode; cash: the product's own code
    QString scpType;          // derivatives: Script.ScpType
    bool tradeToTrade = false;
};

// A trade of the book. Packed, as the book holds every trade of the
// settlement for the whole run: what is stored of the values the run
// changes is kept only for the day being priced (TradeBook::beginDay).
struct TradeRec {
    qint64 id = 0;
    int day = -1;             // Julian day of TrdDate; -1 when no date
    int series = -1;
    int buyer = -1, seller = -1;   // party index; -1 when not a party
    int stored = -1;          // its stored values among the day's; -1 when not a trade of the day
    QChar flag;               // upper case
    bool exactDay : 1 = false;        // TrdDate is written as the stored "dd/mm/yyyy" text of that day
    bool option : 1 = false;          // TrdType like "OPT*"
    bool buyerPriceNull : 1 = false;
    bool sellerPriceNull : 1 = false;
    bool dirty : 1 = false;
    bool marksNull : 1 = false;       // an open mark is stored as Null
    double qty = 0, price = 0, multiplier = 0;
    double buyerPrice = 0, sellerPrice = 0;
    double bOpen = 0, sOpen = 0;
    double dCount = 0;
};

// What is stored of the values a run changes, to write only what changed.
struct StoredValues {
    double qty = 0, buyerPrice = 0, sellerPrice = 0, bOpen = 0, sOpen = 0;
    bool buyerNull = false, sellerNull = false;
    explicit StoredValues(const TradeRec& t)
        : qty(t.qty), buyerPrice(t.buyerPrice), sellerPrice(t.sellerPrice), bOpen(t.bOpen), sOpen(t.sOpen),
          buyerNull(t.buyerPriceNull), sellerNull(t.sellerPriceNull) {}
    bool differs(const TradeRec& t) const {
        return t.marksNull || t.qty != qty || t.buyerPriceNull != buyerNull || t.sellerPriceNull != sellerNull ||
               (!t.buyerPriceNull && t.buyerPrice != buyerPrice) ||
               (!t.sellerPriceNull && t.sellerPrice != sellerPrice) || t.bOpen != bOpen || t.sOpen != sOpen;
    }
};

// A party's trades in a series: those read with the book (in TradeId
// order), then those split off since (in the order they were made).
struct TradeList {
    std::span<const int> read, added;
    size_t size() const { return read.size() + added.size(); }
    template <class F>
    void forEach(F&& f) const {
        for (int i : read) f(i);
        for (int i : added) f(i);
    }
};

// A party's slab group on a day.
struct PartyGroup {
    int party = -1;
    const SlabGroup* group = nullptr;
};

// The day summary of a group row and series.
struct DaySummary {
    int series = -1;
    int trades = -1;          // the day's list of the party's trades in the series

    double quantity = 0;      // sold - bought
    double buyQty = 0, saleQty = 0;
    double buyValue = 0, saleValue = 0;
};

class TradeBook {
public:
    TradeBook(RunContext& ctx, Segment segment);
    ~TradeBook();

    Segment segment() const { return m_segment; }
    const SlabBook& slabs() const { return *m_slabs; }

    // Parties with trades of the run's flags between Date from and Date to
    // whose BrkCode is Null, ordered by Group, PtyCode.
    QStringList partiesWithoutCode() const;

    // The day's group rows in the run's order.
    std::vector<PartyGroup> groupRows(int day) const;
    // Opens the day: its trade lists; the open marks of its trades of the
    // run's flags are set to 0 (written with the day's other changes).
    void beginDay(int day);
    // The day summaries of a group row, ordered by series name, into `out`.
    void summaries(const PartyGroup& row, std::vector<DaySummary>& out) const;

    // Whether a trade passes the group's filter (flag, price band, product,
    // product type) and the band alone.
    bool inGroup(const TradeRec& t, const SlabGroup& g) const;
    bool inBand(const TradeRec& t, const SlabGroup& g) const;
    double bandPrice(const TradeRec& t, const SlabGroup& g) const;

    // The day's trades of a party in a series (indexes into trades()).
    const std::vector<int>& dayTrades(int party, int series) const;
    const std::vector<int>& dayTrades(const DaySummary& s) const {
        return s.trades >= 0 ? m_dayLists[static_cast<size_t>(s.trades)] : m_noTrades;
    }
    // All the settlement's trades of a party in a series.
    TradeList settlementTrades(int party, int series) const;

    TradeRec& trade(int i) { return m_trades[static_cast<size_t>(i)]; }
    // A cash trade's TrdNo (empty for derivatives).
    const QString& trdNo(int i) const {
        static const QString none;
        return static_cast<size_t>(i) < m_trdNo.size() ? m_trdNo[static_cast<size_t>(i)] : none;
    }
    const TradeRec& trade(int i) const { return m_trades[static_cast<size_t>(i)]; }
    const PartyInfo& party(int i) const { return m_parties[static_cast<size_t>(i)]; }
    const SeriesInfo& series(int i) const { return m_series[static_cast<size_t>(i)]; }

    // The party's net position in the series before a day (sold - bought)
    // over its trades in the group's price band: on the settlement's first
    // day its "B" rows, on a later day its rows dated before the day. Carried
    // from day to day as the run moves on; walked in full on the first day
    // and whenever the quantities are not whole numbers (whose sum could then
    // depend on the order of the additions).
    double priorPosition(const PartyGroup& row, int series, int firstDay, int day);
    // The same, walked over every trade of the party in the series.
    double priorPositionByWalk(const PartyGroup& row, int series, int firstDay, int day) const;
    // A party's trades in a series up to this many are walked each time:
    // below it the walk costs less than what carrying needs.
    size_t carryFrom = 16;

    // Prices a side of a trade with a slab row; decimals: the client price's.
    void price(int trade, bool buyerSide, const SlabRow& row, const SlabGroup& g, int party, bool atLeastTwo);
    void setMark(int trade, bool buyerSide, double value);
    // Splits a trade: a new row of `excess` (with these marks) is inserted as
    // a copy of the trade as it stands; the trade keeps qty - excess.
    int split(int trade, double excess, double newBOpen, double newSOpen);

    // Writes the day's changed trades.
    void flush();

    // What the run is at, for an error's text.
    struct Position {
        int day = -1, party = -1, series = -1;
        const char* stage = "brokerage";
    } at;
    QString describePosition() const;

private:
    void load();
    int internParty(const QString& code);
    int internSeries(const QString& code, const QString& name);
    static quint64 key(int party, int series) {
        return (static_cast<quint64>(static_cast<quint32>(party)) << 32) | static_cast<quint32>(series);
    }
    // Lists each trade under its parties; idOrder: the trades were read in TradeId order.
    void indexSettlement(bool idOrder);
    void indexDay(int trade);
    void rankPartiesAndSeries();
    double walkPosition(const TradeList& trades, const PartyGroup& row, int firstDay, int day) const;

    RunContext& m_ctx;
    Segment m_segment;
    std::unique_ptr<SlabBook> m_slabs;
    std::vector<PartyInfo> m_parties;
    QHash<QString, int> m_partyIndex;
    std::vector<SeriesInfo> m_series;
    QHash<QString, int> m_seriesIndex;
    std::vector<TradeRec> m_trades;
    std::vector<QString> m_trdNo;                          // cash: by trade
    QHash<int, std::vector<int>> m_byDay;                  // exact day -> trades
    // The trades of each (party, series) as read, in one array: the keys in
    // order (by party, then series), where each key's trades start in
    // m_settlementTrades (one more, for the end), and where each party's
    // keys start (one more, for the end). The rows split off later are
    // listed apart.
    std::vector<quint64> m_settlementKeys;
    std::vector<int> m_settlementStart;
    std::vector<int> m_settlementTrades;
    std::vector<int> m_partyKeys;
    QHash<quint64, std::vector<int>> m_settlementAdded;
    std::vector<StoredValues> m_stored;                    // today's trades' stored values
    // Today's (party, series) -> its list in m_dayLists; the lists and
    // their storage are reused from day to day.
    QHash<quint64, int> m_daySlot;
    std::vector<std::vector<int>> m_dayLists;
    size_t m_dayListsUsed = 0;
    std::vector<std::vector<int>> m_dayParty;              // today's trades of each party
    std::vector<int> m_dayPartiesTouched;
    const std::vector<int> m_noTrades;
    // Ranks in the run's orders, worked out once: parties by Group and
    // PtyCode, series by name and code (case ignored; equal for ties).
    std::vector<int> m_partyRank, m_seriesRank;
    std::vector<const std::vector<const SlabGroup*>*> m_partyGroups;  // each party's slab groups
    // Whether a series passes a group's product and product type, per group
    // and series as first asked (-1 not yet); empty for a group without either.
    mutable std::vector<std::vector<signed char>> m_groupSeries;
    mutable std::vector<int> m_seriesSlot;                 // scratch of summaries(): series -> place
    mutable std::vector<unsigned char> m_partyFlags;       // scratch of groupRows(): flags a party trades
    std::vector<int> m_dirty;
    int m_today = -1;
    std::unique_ptr<SqliteStatement> m_update;
    std::unique_ptr<SqliteStatement> m_splitInsert, m_splitResult;
    // The carried positions: per party and series its trades by day, and per
    // slab group how far they have been added up.
    struct GroupPosition {
        const SlabGroup* group = nullptr;
        size_t next = 0;          // trades of byDay added so far
        int day = 0;              // the day the position is before
        double position = 0;
        bool whole = true;        // every quantity added was a whole number
    };
    struct CarriedPosition {
        std::vector<int> byDay;   // dated trades, by day then TradeId
        std::vector<GroupPosition> groups;
    };
    QHash<quint64, CarriedPosition> m_carried;
    std::vector<int> m_splitBound;   // which of the book's values each bound column takes
};

// The frame both runs share: the guard, the days from Date from to Date to,
// the day's groups and summaries handed to `perSummary`, the writes, the
// registers of every day, one transaction, the closing message. On any
// error everything is rolled back and the error is shown with where the run
// was.
using SummaryStep = std::function<void(TradeBook&, const PartyGroup&, const DaySummary&)>;
StepOutcome runBrokerage(RunContext& ctx, const DailyRegisters& registers, Segment segment,
                         const SummaryStep& perSummary);

inline const QString kNoSlabClients = QStringLiteral("First of all set brok. slab in clients below :");
inline const QString kNoTradesOn = QStringLiteral("There are no trades in following date : ");
inline const QString kBrokerageDone = QStringLiteral("Brokerage Calculated Sucessfully.");

} // namespace quillon::settlement
