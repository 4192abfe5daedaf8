/*
 * Supplies the step that runBrokerage calls for one party, tariff group and product of a day in
 * the cash segment. The step puts delivery marks on the party's trades, splitting a trade of which
 * only part is delivery, then prices the two daily sides and last the delivery. The marks come
 * first because priceDelivery picks its trades by them. Delivery is priced last because
 * TradeBook::price starts again from the trade price and so replaces the daily rate. Results stay
 * in the TradeBook until its flush, except the row a split inserts at once.
 */
#include "BrokerageEQ.h"

#include "BrokerageSlabs.h"

#include <algorithm>
#include <cmath>

namespace quillon::settlement {

namespace {

bool onSide(const TradeRec& t, int party, bool buyerSide) { return buyerSide ? t.buyer == party : t.seller == party; }

// The party's trades of the product that day with the group's flag (in a
// list reused from call to call).
const std::vector<int>& flagTrades(TradeBook& book, const PartyGroup& row, const DaySummary& s) {
    // The returned reference is to this one list, so the next call overwrites it. It is a copy of
    // the book's day list, which a split lengthens.
    static thread_local std::vector<int> out;
    const QChar flag = row.group->trnType.isEmpty() ? QChar() : row.group->trnType[0];
    out.clear();
    for (int i : book.dayTrades(s))
        if (book.trade(i).flag == flag) out.push_back(i);
    return out;
}

// Every trade delivered in full on the party's sides.
void markAll(TradeBook& book, const PartyGroup& row, const DaySummary& s) {
    for (int i : flagTrades(book, row, s)) {
        const TradeRec& t = book.trade(i);
        const double qty = t.qty;
        if (t.seller == row.party) book.setMark(i, false, qty);
        if (t.buyer == row.party) book.setMark(i, true, qty);
    }
}

// Every trade of one side delivered in full.
void markSide(TradeBook& book, const PartyGroup& row, const DaySummary& s, bool buyerSide) {
    for (int i : flagTrades(book, row, s))
        if (onSide(book.trade(i), row.party, buyerSide)) book.setMark(i, buyerSide, book.trade(i).qty);
}

// The earliest trades of the open side are delivery, up to the day's net
// quantity; the trade that crosses it is split.
void markEarliest(TradeBook& book, const PartyGroup& row, const DaySummary& s, bool buyerOpen) {
    std::vector<int> open;
    for (int i : flagTrades(book, row, s))
        if (onSide(book.trade(i), row.party, buyerOpen)) open.push_back(i);
    std::stable_sort(open.begin(), open.end(), [&](int a, int b) {
        const TradeRec& x = book.trade(a);
        const TradeRec& y = book.trade(b);
        const int c = book.trdNo(a).compare(book.trdNo(b), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x.id < y.id;
    });
    // With 100 bought and 60 sold the net quantity is -40, so 40 of the buys are delivery. Buys of
    // 30 and 70 in that order give a mark of 30 on the first; the second is split into 10, marked,
    // and 60, unmarked.
    double left = std::fabs(s.quantity);
    for (int i : open) {
        if (!(left > 0)) break;
        const TradeRec t = book.trade(i);
        const double qty = t.qty;
        // The other party of the trade may have been handled earlier that day and marked its own
        // side. Its mark is then carried to both pieces of a split, so a mark here is either 0 or
        // the trade's whole quantity.
        const bool otherMarked = (buyerOpen ? t.sOpen : t.bOpen) != 0;
        if (qty <= left) {
            book.setMark(i, buyerOpen, qty);
            if (otherMarked) book.setMark(i, !buyerOpen, qty);
            left -= qty;
        } else {
            const double excess = qty - left;
            book.split(i, excess, t.bOpen != 0 ? excess : 0, t.sOpen != 0 ? excess : 0);
            book.setMark(i, buyerOpen, left);
            if (otherMarked) book.setMark(i, !buyerOpen, left);
            left = 0;
        }
    }
}

void priceDaily(TradeBook& book, const PartyGroup& row, const DaySummary& s, int type, bool buyerSide) {
    // A group without a row of this type leaves the client prices as they were.
    const SlabRow* slab = row.group->row(type);
    if (!slab) return;
    for (int i : book.dayTrades(s)) {
        const TradeRec& t = book.trade(i);
        if (onSide(t, row.party, buyerSide) && book.inGroup(t, *row.group))
            book.price(i, buyerSide, *slab, *row.group, row.party, false);
    }
}

void priceDelivery(TradeBook& book, const PartyGroup& row, const DaySummary& s) {
    const SlabRow* slab = row.group->row(4);
    if (!slab) return;
    const SlabGroup& g = *row.group;
    if (book.series(s.series).tradeToTrade) {
        for (int i : book.dayTrades(s)) {
            const TradeRec& t = book.trade(i);
            if (!book.inGroup(t, g)) continue;
            const bool buyerMarked = t.buyer == row.party && t.bOpen != 0;
            const bool sellerMarked = t.seller == row.party && t.sOpen != 0;
            if (buyerMarked) book.price(i, true, *slab, g, row.party, false);
            if (sellerMarked) book.price(i, false, *slab, g, row.party, false);
        }
        return;
    }
    // The party's delivery position over the whole settlement, as the marks stand.
    double position = 0;
    // Sales count positive and buys negative. The sum takes every flag in the group's price band,
    // while the pricing below is limited to the group's own flag. Marks of 50 sold and 20 bought
    // give 30, so the day's marked sales take the delivery rate and its marked buys keep the daily
    // one.
    book.settlementTrades(row.party, s.series).forEach([&](int i) {
        const TradeRec& t = book.trade(i);
        if (!book.inBand(t, g)) return;
        if (t.seller == row.party) position += t.sOpen;
        if (t.buyer == row.party) position -= t.bOpen;
    });
    if (position == 0) return;
    const bool buyerSide = position < 0;
    for (int i : book.dayTrades(s)) {
        const TradeRec& t = book.trade(i);
        if (!onSide(t, row.party, buyerSide) || !book.inGroup(t, g)) continue;
        if ((buyerSide ? t.bOpen : t.sOpen) != 0) book.price(i, buyerSide, *slab, g, row.party, false);
    }
}

} // namespace

StepOutcome CalcBrokerage_EQ(RunContext& ctx, const DailyRegisters& registers) {
    return runBrokerage(ctx, registers, Segment::Cash,
                        [](TradeBook& book, const PartyGroup& row, const DaySummary& s) {
                            // Equal values make the buys the first side. This choice by value
                            // holds only when the quantities balance; otherwise the side with the
                            // larger quantity is first.
                            bool buyerFirst = !(s.buyValue < s.saleValue);
                            const bool tradeToTrade = book.series(s.series).tradeToTrade;
                            if (s.quantity == 0) {
                                if (tradeToTrade) markAll(book, row, s);
                            } else {
                                buyerFirst = s.buyQty > s.saleQty;
                                if (tradeToTrade)
                                    markAll(book, row, s);
                                else if (s.buyQty == 0)
                                    markSide(book, row, s, false);
                                else if (s.saleQty == 0)
                                    markSide(book, row, s, true);
                                else
                                    markEarliest(book, row, s, buyerFirst);
                            }
                            priceDaily(book, row, s, 1, buyerFirst);
                            priceDaily(book, row, s, 2, !buyerFirst);
                            priceDelivery(book, row, s);
                        });
}

} // namespace quillon::settlement
