#include "BrokerageFO.h"

#include "BrokerageSlabs.h"

#include <algorithm>
#include <cmath>

namespace quillon::settlement {

namespace {

bool onSide(const TradeRec& t, int party, bool buyerSide) { return buyerSide ? t.buyer == party : t.seller == party; }

// Types 1 and 2: every trade of the party on that side under the group.
void priceDaily(TradeBook& book, const PartyGroup& row, const DaySummary& s, int type, bool buyerSide) {
    const SlabRow* slab = row.group->row(type);
    if (!slab) return;
    for (int i : book.dayTrades(s)) {
        const TradeRec& t = book.trade(i);
        if (onSide(t, row.party, buyerSide) && book.inGroup(t, *row.group))
            book.price(i, buyerSide, *slab, *row.group, row.party, true);
    }
}

// Type 3: the day's trades that square up the position held before the day
// take the square-up rate, up to the size of that position; the trade that
// crosses it is split.
void priceSquareUp(TradeBook& book, const PartyGroup& row, const DaySummary& s, int firstDay, int day) {
    const SlabRow* slab = row.group->row(3);
    if (!slab) return;
    // Without a side that trades more than the other nothing squares up.
    if (!(s.saleQty > 0 && s.saleQty > s.buyQty) && !(s.buyQty > 0 && s.buyQty > s.saleQty)) return;
    const double prior = book.priorPosition(row, s.series, firstDay, day);
    bool buyerSide;
    if (prior < 0 && s.saleQty > 0 && s.saleQty > s.buyQty)
        buyerSide = false;
    else if (prior > 0 && s.buyQty > 0 && s.buyQty > s.saleQty)
        buyerSide = true;
    else
        return;
    double limit = std::fabs(prior);
    static thread_local std::vector<int> taken;  // reused from summary to summary
    taken.clear();
    for (int i : book.dayTrades(s)) {
        const TradeRec& t = book.trade(i);
        if (onSide(t, row.party, buyerSide) && book.inGroup(t, *row.group)) taken.push_back(i);
    }
    std::sort(taken.begin(), taken.end(), [&](int a, int b) { return book.trade(a).id < book.trade(b).id; });
    for (int i : taken) {
        if (!(limit > 0)) break;
        const double qty = book.trade(i).qty;
        if (qty <= limit) {
            book.price(i, buyerSide, *slab, *row.group, row.party, false);
            limit -= qty;
        } else {
            const TradeRec& t = book.trade(i);
            book.split(i, qty - limit, t.bOpen, t.sOpen);
            book.price(i, buyerSide, *slab, *row.group, row.party, false);
            limit = 0;
        }
    }
}

// Type 5: a carried tranche is charged again at every DCount-th carry
// forward. A type-5 row without a positive day count repeats nothing.
void priceRepeat(TradeBook& book, const PartyGroup& row, const DaySummary& s) {
    const SlabRow* slab = row.group->row(5);
    if (!slab || !(slab->dCount > 0)) return;
    for (int i : book.dayTrades(s)) {
        const TradeRec& t = book.trade(i);
        if (!book.inGroup(t, *row.group)) continue;
        const double quotient = t.dCount / slab->dCount;
        if (!(quotient >= 1) || quotient != std::floor(quotient)) continue;
        book.price(i, t.buyer == row.party, *slab, *row.group, row.party, true);
    }
}

// The quantity each trade leaves open for the party after the day.
void markOpen(TradeBook& book, const PartyGroup& row, const DaySummary& s) {
    if (s.quantity == 0) return;
    const QChar flag = row.group->trnType.isEmpty() ? QChar() : row.group->trnType[0];
    static thread_local std::vector<int> trades, open;  // reused from summary to summary
    trades.clear();
    open.clear();
    for (int i : book.dayTrades(s))
        if (book.trade(i).flag == flag) trades.push_back(i);
    if (s.buyQty == 0) {
        for (int i : trades)
            if (book.trade(i).seller == row.party) book.setMark(i, false, book.trade(i).qty);
        return;
    }
    if (s.saleQty == 0) {
        for (int i : trades)
            if (book.trade(i).buyer == row.party) book.setMark(i, true, book.trade(i).qty);
        return;
    }
    const bool buyerOpen = s.buyQty > s.saleQty;
    for (int i : trades)
        if (onSide(book.trade(i), row.party, buyerOpen)) open.push_back(i);
    std::stable_sort(open.begin(), open.end(), [&](int a, int b) {
        const TradeRec& x = book.trade(a);
        const TradeRec& y = book.trade(b);
        return x.qty != y.qty ? x.qty > y.qty : x.id < y.id;
    });
    double closing = buyerOpen ? s.saleQty : s.buyQty;
    for (int i : open) {
        const double qty = book.trade(i).qty;
        if (closing >= qty) {
            closing -= qty;
        } else if (closing > 0) {
            book.setMark(i, buyerOpen, qty - closing);
            closing = 0;
        } else {
            book.setMark(i, buyerOpen, qty);
        }
    }
}

} // namespace

void priceDerivativeSummary(TradeBook& book, const PartyGroup& row, const DaySummary& s, int firstDay) {
    const bool buyerFirst = !(s.buyValue < s.saleValue);
    priceDaily(book, row, s, 1, buyerFirst);
    priceDaily(book, row, s, 2, !buyerFirst);
    priceSquareUp(book, row, s, firstDay, book.at.day);
    priceRepeat(book, row, s);
    markOpen(book, row, s);
}

int derivativeFirstDay(const RunContext& ctx) {
    const QDate first = ctx.settlementFirstDay.isValid() ? ctx.settlementFirstDay : ctx.dateFrom;
    return static_cast<int>(first.toJulianDay());
}

StepOutcome CalcBrokerage_FO(RunContext& ctx, const DailyRegisters& registers) {
    const int firstDay = derivativeFirstDay(ctx);
    return runBrokerage(ctx, registers, Segment::Derivative,
                        [firstDay](TradeBook& book, const PartyGroup& row, const DaySummary& s) {
                            priceDerivativeSummary(book, row, s, firstDay);
                        });
}

} // namespace quillon::settlement
