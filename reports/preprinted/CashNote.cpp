// The cash-market contract note (PreContract_KDW): one note per party of a
// trade date on 48-line stationery, with the gross, brokerage and net value
// of every trade, the party's charges of the day and the net amount due.

#include "preprinted/CashNote.h"

#include "Seams.h"
#include "VB.h"
#include "engine/Print.h"
#include "preprinted/PreprintedForm.h"
#include "preprinted/Trades.h"

namespace quillon::reports::preprinted {

namespace {

constexpr int kFormLength = 48;
constexpr int kLines = 33;        // header and body lines of a page
constexpr int kHeaderLines = 15;

ReportWriter& on(ReportWriter& w) {
    return w.code(PrinterCode::CondensedOn);
}
void off(PreprintedForm& f) {
    f.out().code(PrinterCode::CondensedOff);
    f.endLine();
}

void header(PreprintedForm& f, const TradeLine& p, const QString& date, const QString& settlement) {
    auto& w = f.out();
    auto up = [&](const char* column) { return text(p[column]).toUpper(); };
    f.blank(6);
    on(w).print(QStringLiteral("CODE : ")).print(p.party);
    off(f);
    on(w).left(up("PtyName"), 35);
    off(f);
    on(w).left(up("Add1"), 50).tab(150).print(date);
    off(f);
    on(w).print(up("Add2").trimmed()).spc(2).print(up("Add3").trimmed()).spc(1).left(up("City"), 50).tab(150)
        .print(settlement);
    off(f);
    on(w).left(up("Phone"), 50).tab(150).print(date);
    off(f);
    on(w).left(up("Notes"), 75);
    off(f);
    f.blank(3);
}

void detail(PreprintedForm& f, const TradeLine& t) {
    auto& w = f.out();
    const double gross = qAbs(t.qty * t.price);
    const double brokerage = qAbs(t.qty * t.brok);
    const double net = t.sale ? qAbs(gross - brokerage) : gross + brokerage;
    on(w).spc(3).left(text(t["OrdNo"]), 27).spc(1).left(text(t["TrdNo"]), 15).spc(1);
    w.left(lastChars(t["TrdTime"], 8), 8).spc(1).left(text(t["ScpName"]), 23).spc(1);
    w.left(t.sale ? QStringLiteral("SALE") : QStringLiteral("BUY"), 4).spc(1);
    w.number(num(qAbs(t.qty), QStringLiteral("0")), 7).spc(2).number(num(qAbs(t.price)), 10).spc(1);
    w.right(qAbs(t.brok) < 0.00005 ? QString() : num(qAbs(t.brok)), 11).spc(1);
    w.number(num(qAbs(t.netPrice)), 14).spc(1).number(num(gross), 14).spc(1).number(num(brokerage), 11).spc(1);
    w.number(num(net), 14);
    off(f);
}

} // namespace

void Contract_Detail_BSE_KDW(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        Database& db = engine.database();
        const ReportRequest& request = engine.request();
        const QString exchange = request.RptExCode.trimmed();
        const QString settlement = request.RptSettCode.trimmed();
        const QString date = request.RptFromDate;

        TradeQuery query = contractNoteQuery(request);
        query.cash = true;
        const QList<TradeLine> lines = selectTrades(db, query);
        // A note of no trade is no note: nothing is written or printed.
        if (lines.isEmpty()) {
            sayNoRecords(engine);
            return;
        }

        run.start(run.userFileName(QStringLiteral("Cntrct")), QStringLiteral("Half"), QStringLiteral("48/72"));
        PreprintedForm form(run, kFormLength);

        for (const PartyRows& rows : byParty(lines)) {
            const TradeLine& first = lines[rows.first];
            int n = 0;
            double net = 0;
            auto clientHeader = [&] {
                header(form, first, date, settlement);
                n = kHeaderLines;
            };
            auto nextPage = [&] {
                form.endPage();
                clientHeader();
            };

            clientHeader();
            for (qsizetype i = rows.first; i < rows.end; ++i) {
                if (n >= kLines) nextPage();
                detail(form, lines[i]);
                net += lines[i].amount;
                ++n;
            }

            // The day's charges: two empty lines and one line an account, on
            // the trades' page when they fit there, else together on the next
            // page when they fit on one; a longer list goes on over the pages
            // it needs.
            const QList<Charge> charges = chargesOf(db, exchange, settlement, first.party, date);
            if (!charges.isEmpty()) {
                const qsizetype needed = charges.size() + 2;
                if (kLines - n < needed && needed <= kLines - kHeaderLines) nextPage();
                form.blank(2);
                n += 2;
                for (const Charge& c : charges) {
                    if (n >= kLines) nextPage();
                    auto& w = form.out();
                    on(w).tab(56).left(c.glName, 21).tab(160).print(
                        fieldRight(c.amount.isNull() ? QString() : num(number(c.amount)), 15));
                    off(form);
                    net += c.broker() ? number(c.amount) : -number(c.amount);
                    ++n;
                }
            }

            // The net amount, with or without charges.
            auto& w = form.out();
            on(w).tab(159).print(QString(15, u'='));
            off(form);
            on(w).tab(57).print(vb::Round(net, 2) > 0 ? QStringLiteral("NET AMOUNT DUE TO YOU")
                                                      : QStringLiteral("NET AMOUNT DUE TO US"));
            w.tab(159).number(num(net), 15);
            off(form);
            form.endPage();
        }

        deliver(run, kPreprintedTitle, kFormLength);
    });
}

} // namespace quillon::reports::preprinted
