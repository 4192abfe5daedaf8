// The commodity contract notes of one trade date on wide 48-line stationery:
// purchases on the left and sales on the right of the series name, the
// party's charges of the day and a totals line. Three layouts share the
// flow: the MCX note and the NCDEX note (GenerateContractHalvet) and the
// second MCX layout (GenerateContractBrennic).
//
// Every page has the form's 48 lines: the totals line stands on the same
// line of every party's last page (the first line of the footer, which ends
// the form), and a party whose trades or charges leave no room above it goes
// on to a page of its own with its client block.

#include "preprinted/Commodity.h"

#include "Seams.h"
#include "engine/Print.h"
#include "preprinted/PreprintedForm.h"
#include "preprinted/Trades.h"

#include <functional>

namespace quillon::reports::preprinted {

namespace {

struct CommodityLayout {
    int margin = 13;           // L = form length - margin
    int blockTop = 10;         // empty lines above the client block's text
    int blockBottom = 5;       // empty lines below it
    int footerLines = 14;      // the totals line (or a blank one) and the blank lines after it
    bool fixedPage = false;    // the NCDEX stationery: L = 48 - 15 whatever the settings
    std::function<void(ReportWriter&, const TradeLine&, const QStringList& fields)> purchase;
    std::function<void(ReportWriter&, const TradeLine&, const QStringList& fields)> sale;
    std::function<void(ReportWriter&, const Charge&, const QString& amount)> charge;
    std::function<void(ReportWriter&, const QString& purchases, const QString& sales)> totals;
};

ReportWriter& on(ReportWriter& w) {
    return w.code(PrinterCode::CondensedOn);
}

// The fields of a trade line: order, trade, time, quantity, rate, value,
// brokerage, net, series, expiry (the order number and the brokerage in
// their layout's widths).
QStringList tradeFields(const TradeLine& t, int orderWidth, int brokerageWidth) {
    const bool purchase = t.buy && t.qty != 0;
    const double quantity = qAbs(t.qty);
    const double value = qAbs(quantity * t.price);
    const double brokerage = qAbs(quantity * t.brok);
    const double net = purchase ? value + brokerage : qAbs(value - brokerage);
    return {fieldLeft(text(t["OrdNo"]), orderWidth),
            fieldLeft(text(t["TrdNo"]), 8),
            fieldLeft(lastChars(t["TrdTime"], 8), 8),
            fieldRight(quantity == 0 ? QString() : num(quantity, QStringLiteral("0")), 7),
            numberRight(num(qAbs(t.price)), 10),
            numberRight(num(value), 14),
            numberRight(num(brokerage), brokerageWidth),
            numberRight(num(net), 14),
            fieldLeft(text(t["ScpName"]), 21),
            fieldRight(text(t["ExpiryDate"]), 5)};
}

enum Field { Order, TradeNo, Time, Quantity, Rate, Value, Brokerage, Net, Series, Expiry };

CommodityLayout mcxLayout() {
    CommodityLayout l;
    l.purchase = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).print(f[TradeNo]).print(f[Time]).spc(2).print(f[Quantity]).spc(2).print(f[Rate])
            .print(f[Value]).print(f[Brokerage]).print(f[Net]).spc(1).print(f[Series]).spc(1).print(f[Expiry]);
    };
    l.sale = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).print(f[TradeNo]).print(f[Time]).spc(61).print(f[Series]).spc(1).print(f[Expiry]).spc(3)
            .print(f[Quantity]).print(f[Rate]).print(f[Value]).print(f[Brokerage]).print(f[Net]);
    };
    l.charge = [](ReportWriter& w, const Charge& c, const QString& amount) {
        if (c.broker())
            w.spc(93).left(c.glName, 21).spc(50).print(amount);
        else
            w.spc(77).print(amount).spc(1).left(c.glName, 21);
    };
    l.totals = [](ReportWriter& w, const QString& purchases, const QString& sales) {
        w.spc(77).print(purchases).spc(72).print(sales);
    };
    return l;
}

CommodityLayout ncdexLayout() {
    CommodityLayout l;
    l.fixedPage = true;
    l.margin = 15;
    l.blockTop = 6;
    l.blockBottom = 6;
    l.footerLines = 15;
    l.purchase = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).spc(1).print(f[TradeNo]).spc(1).print(f[Time]).spc(1).print(f[Quantity]).spc(1)
            .print(f[Rate]).tab(51).print(f[Value]).print(f[Brokerage]).spc(1).print(f[Net]).tab(90)
            .print(f[Series]).spc(1).print(f[Expiry]);
    };
    l.sale = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).spc(1).print(f[TradeNo]).spc(1).print(f[Time]).tab(90).print(f[Series]).spc(1)
            .print(f[Expiry]).tab(124).print(f[Quantity]).print(f[Rate]).spc(9).print(f[Value]).print(f[Brokerage])
            .print(f[Net]);
    };
    l.charge = [](ReportWriter& w, const Charge& c, const QString& amount) {
        if (c.broker())
            w.spc(90).left(c.glName, 21).tab(150).print(amount);
        else
            w.tab(73).print(amount).tab(90).left(c.glName, 21);
    };
    l.totals = [](ReportWriter& w, const QString& purchases, const QString& sales) {
        w.tab(73).print(purchases).tab(171).print(sales);
    };
    return l;
}

CommodityLayout brennicLayout() {
    CommodityLayout l = mcxLayout();
    l.blockBottom = 6;
    l.footerLines = 15;
    l.purchase = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).print(f[TradeNo]).print(f[Time]).spc(1).print(f[Quantity]).spc(2).print(f[Rate])
            .print(f[Value]).print(f[Brokerage]).print(f[Net]).spc(1).print(f[Series]).spc(1).print(f[Expiry]);
    };
    l.sale = [](ReportWriter& w, const TradeLine&, const QStringList& f) {
        w.print(f[Order]).print(f[TradeNo]).print(f[Time]).spc(60).print(f[Series]).spc(1).print(f[Expiry]).spc(2)
            .print(f[Quantity]).print(f[Rate]).print(f[Value]).print(f[Brokerage]).print(f[Net]);
    };
    l.charge = [](ReportWriter& w, const Charge& c, const QString& amount) {
        if (c.broker())
            w.spc(92).left(c.glName, 21).spc(49).print(amount);
        else
            w.spc(76).print(amount).spc(1).left(c.glName, 21);
    };
    l.totals = [](ReportWriter& w, const QString& purchases, const QString& sales) {
        w.spc(76).print(purchases).spc(71).print(sales);
    };
    return l;
}

void runCommodity(Print& engine, const CommodityLayout& layout, bool orderWidth8, OnError policy) {
    ReportRun run(engine.frameContext());
    runReport(run, policy, [&] {
        Database& db = engine.database();
        const ReportRequest& request = engine.request();
        const QString exchange = request.RptExCode.trimmed();
        const QString settlement = request.RptSettCode.trimmed();
        const QString date = request.RptFromDate;

        const TradeQuery query = contractNoteQuery(request);
        const QList<TradeLine> lines = selectTrades(db, query);
        if (lines.isEmpty()) {
            sayNoRecords(engine);
            return;
        }

        const int formLength =
            layout.fixedPage ? 48 : int(parsePageLengths(engine.settings().C_DefRptLength).half);
        const int L = formLength - layout.margin;
        // The totals line is the footer's first line, the footer ends the form.
        const int aboveFooter = formLength - layout.footerLines;

        run.start(run.userFileName(QStringLiteral("Cntrct")), QStringLiteral("Half"), QStringLiteral("48/72"));
        PreprintedForm form(run, formLength);

        for (const PartyRows& rows : byParty(lines)) {
            const TradeLine& first = lines[rows.first];
            int n = 0;
            double purchases = 0;
            double sales = 0;
            auto block = [&] {
                auto& w = form.out();
                auto up = [&](const char* column) { return text(first[column]).toUpper(); };
                auto off = [&] {
                    w.code(PrinterCode::CondensedOff);
                    form.endLine();
                };
                form.blank(layout.blockTop);
                on(w).spc(10).left(up("PtyName"), 35).spc(5).print(QStringLiteral("Code : ")).print(first.party);
                off();
                on(w).spc(10).left(up("Add1"), 25).spc(134).print(date);
                off();
                on(w).spc(10).print(up("Add2").trimmed()).spc(2).print(up("Add3").trimmed()).spc(1)
                    .left(up("City"), 25);
                off();
                on(w).spc(10).left(up("Phone"), 25).spc(22);
                off();
                form.blank(layout.blockBottom);
                n = layout.blockTop + 4 + layout.blockBottom;
            };
            // A page that goes on: its footer holds no totals (blank lines).
            auto nextPage = [&] {
                form.endPage();
                block();
            };

            block();
            for (qsizetype i = rows.first; i < rows.end; ++i) {
                const TradeLine& t = lines[i];
                if (n >= L) nextPage();
                const QStringList fields = tradeFields(t, orderWidth8 ? 8 : 16, orderWidth8 ? 8 : 11);
                auto& w = form.out();
                on(w);
                const bool purchase = t.buy && t.qty != 0;
                (purchase ? layout.purchase : layout.sale)(w, t, fields);
                w.code(PrinterCode::CondensedOff);
                form.endLine();
                (purchase ? purchases : sales) += qAbs(t.amount);
                ++n;
            }

            // The day's charges: two empty lines and one line an account, on
            // the trades' page when they fit there, else together on the next
            // page when they fit on one; a longer list goes on over the pages
            // it needs.
            const QList<Charge> charges = chargesOf(db, exchange, settlement, first.party, date);
            if (!charges.isEmpty()) {
                const qsizetype needed = charges.size() + 2;
                const int blockLines = layout.blockTop + 4 + layout.blockBottom;
                if (L - n < needed && needed <= L - blockLines) nextPage();
                form.blank(2);
                n += 2;
                for (const Charge& c : charges) {
                    if (n >= L) nextPage();
                    auto& w = form.out();
                    on(w);
                    layout.charge(w, c, fieldRight(c.amount.isNull() ? QString() : num(number(c.amount)), 15));
                    w.code(PrinterCode::CondensedOff);
                    form.endLine();
                    (c.broker() ? sales : purchases) += number(c.amount);
                    ++n;
                }
            }

            // The party's last footer, on the form's totals line.
            if (form.lines() > aboveFooter) nextPage();
            form.fillTo(aboveFooter);
            auto& w = form.out();
            on(w);
            layout.totals(w, numberRight(num(purchases), 15), numberRight(num(sales), 15));
            w.code(PrinterCode::CondensedOff);
            form.endLine();
            form.endPage();
        }

        deliver(run, kPreprintedTitle, formLength);
    });
}

} // namespace

void PreCntrct_MCX_Gallint(Print& engine, const QVariantList&) {
    runCommodity(engine, mcxLayout(), false, OnError::ShowCritical);
}

void PreCntrct_NCDEX_Gallint(Print& engine, const QVariantList&) {
    runCommodity(engine, ncdexLayout(), true, OnError::ShowCritical);
}

void Contract_DetailBrennicMCX(Print& engine, const QVariantList&) {
    runCommodity(engine, brennicLayout(), false, OnError::PassToCaller);
}

} // namespace quillon::reports::preprinted
