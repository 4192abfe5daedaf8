// The pre-printed bills: one bill per party of a billed settlement, with its
// trades by series, a total per series, its charges, an optional margin line
// and the three total lines that end with the net amount. Four stationeries
// (GenerateBill, PreBill_Ostrela, GenerateBillHalvet, PreBill_Corvast) share
// the flow; each gives its page geometry and its line layouts.

#include "preprinted/Bills.h"

#include "IniFile.h"
#include "Installation.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Print.h"
#include "preprinted/PreprintedForm.h"
#include "preprinted/Trades.h"

#include <QSqlQuery>
#include <functional>

namespace quillon::reports::preprinted {

namespace {

// Rule of eleven dashes drawn above each figure in the total lines; the gaps in the layouts count
// on its width.
const QString kDash11 = QString(11, u'-');
// With its brackets the label is 20 characters wide. The reference margin line relies on that: 1 +
// 20 + 39 = 60, the column where the reference totals also start their 16-wide sales figure.
const QString kMarginLabel = QStringLiteral("[Margin            ]").toUpper();

// The party whose bill is in hand, as its page header prints it.
struct BillParty {
    QString code;
    QString name;
    QString add1, add2, add3, city, phone, notes;
    QString billNo;
    QString billDate;
    QString period;
};

// One stationery.
struct BillLayout {
    // Used twice: runBill hands it to the trade query, and rounds the client prices with it again
    // when it adds up sales and purchases. A layout that changes its price decimals must therefore
    // set it here as well as in its detail line.
    QString priceMask;       // decimals of the client price
    int bottomMargin = 12;   // L = form length - bottomMargin
    // Starting value of the counter that runBill compares with L, so it fixes how many body lines
    // a page holds: L - counterAfterHeader.
    int counterAfterHeader;  // the body counter after a page header
    // Must equal the lines the header function really ends, blanks included. Its difference from
    // counterAfterHeader is taken off when the page is filled down to the totals, so a wrong value
    // shifts the total lines on the form.
    int headerLines;         // lines the page header writes
    // Must match what seriesTotal writes: runBill reserves this many lines before the call and
    // adds the same number to its counter afterwards.
    int seriesLines = 2;     // lines of a series total
    bool totalsInBody = false;  // the total lines end at L (else they follow it)
    // All six functions must be set, because runBill calls them without a test and an empty
    // std::function throws. The detail, charge and margin functions must each end exactly one
    // line, since the counter goes up by one for each; totals must end three.
    std::function<void(PreprintedForm&, const BillParty&, int page)> header;
    std::function<void(PreprintedForm&, const TradeLine&)> detail;
    std::function<void(PreprintedForm&, double total)> seriesTotal;
    std::function<void(PreprintedForm&, const Charge&)> charge;
    std::function<void(PreprintedForm&, const QString& previous, const QString& current)> margin;
    std::function<void(PreprintedForm&, double sales, double purchases, double net)> totals;
};

// Trims before the width is applied, so outer blanks in the stored value take none of the 40
// places.
QString trimmedUpper40(const QString& value) {
    return fieldLeft(value.trimmed().toUpper(), 40);
}

QString cityAndPhone(const BillParty& p) {
    return p.city + QStringLiteral(", ") + p.phone;
}

// The page number as VB prints a number: a blank, the digits, a blank.
QString pageText(int page) {
    return QStringLiteral(" %1 ").arg(page);
}

// A charge as the reference prints it: a client's with a minus sign.
double signedCharge(const Charge& c) {
    return number(c.amount) * (c.broker() ? 1 : -1);
}

// Decides only which caption the net line gets; the amount printed is the net itself. A net of
// 0.004 rounds to 0, fails the "> 0" test and prints as DUE TO US, as does a net of exactly zero.
double roundedNet(double net) {
    return vb::Round(net, 2);
}

// Returns the writer so that a chain of prints can start from the switch. Each bold needs its
// unbold before the line is ended, as the layouts here do.
ReportWriter& bold(ReportWriter& w) {
    return w.code(PrinterCode::BoldOn);
}
ReportWriter& unbold(ReportWriter& w) {
    return w.code(PrinterCode::BoldOff);
}

// --- the reference stationery (GenerateBill) and its near copy (PreBill_Ostrela) ----------

void referenceSeriesTotal(PreprintedForm& f, double total) {
    auto& w = f.out();
    if (total > 0) {
        w.spc(65).print(kDash11);
        f.endLine();
        w.spc(62);
        bold(w).number(num(total), 14);
        unbold(w);
        f.endLine();
    } else {
        w.spc(96).print(kDash11);
        f.endLine();
        w.spc(99);
        bold(w).print(num(qAbs(total)));
        unbold(w);
        f.endLine();
    }
}

// Both kinds of charge end in column 76 (1 + 29 + 34 + 12), under the sales figures; only the
// minus sign tells a client's charge from a broker's.
void referenceCharge(PreprintedForm& f, const Charge& c) {
    f.out().spc(1).left(c.glName, 29).spc(34).number(num(signedCharge(c)), 12);
    f.endLine();
}

// Expects both texts already padded to 16 characters, as marginFigure returns them. They then end
// in columns 76 and 107, in line with the two figures of referenceTotals.
void referenceMargin(PreprintedForm& f, const QString& previous, const QString& current) {
    f.out().spc(1).print(kMarginLabel).spc(39).print(previous).spc(15).print(current);
    f.endLine();
}

// Writes exactly three lines, the number runBill leaves room for. The sides are told by column and
// not by sign, hence qAbs. "DUE TO US " carries a trailing blank to be as wide as "DUE TO YOU", so
// the gap after either caption is the same.
void referenceTotals(PreprintedForm& f, double sales, double purchases, double net) {
    auto& w = f.out();
    w.spc(65);
    bold(w).print(kDash11).spc(20).print(kDash11);
    unbold(w);
    f.endLine();
    w.spc(60);
    bold(w).number(num(qAbs(sales)), 16).spc(15).number(num(qAbs(purchases)), 16);
    unbold(w);
    f.endLine();
    if (roundedNet(net) > 0) {
        w.spc(53);
        bold(w).print(QStringLiteral("DUE TO YOU")).spc(1).number(num(net), 12);
    } else {
        w.spc(88);
        bold(w).print(QStringLiteral("DUE TO US ")).spc(1).print(num(qAbs(net)));
    }
    unbold(w);
    f.endLine();
}

// The page header of stationery that prints "TO," above the party's name
// and address, with the bill number, bill date, period and page at the
// right; the gaps are the stationery's own.
struct AddressHeaderGaps {
    int blankBefore;  // empty lines above "TO,"
    int billNoGap;    // after "TO," to the bill number
    int codeGap;      // after the party code to the bill date
    int periodGap;    // after address line 1 to the period
    int pageGap;      // after address line 3 to the page number
    int blankAfter;   // empty lines below the address
};

// The returned function keeps its own copy of the gaps, because g is gone once this call returns.
// The header ends blankBefore + 6 + blankAfter lines, and the layout's headerLines must say the
// same: 8 + 6 + 2 = 16 for the reference, 9 + 6 + 4 = 19 for Velmora.
std::function<void(PreprintedForm&, const BillParty&, int)> toAddressHeader(AddressHeaderGaps g) {
    return [g](PreprintedForm& f, const BillParty& p, int page) {
        auto& w = f.out();
        f.blank(g.blankBefore);
        w.spc(17).print(QStringLiteral("TO,")).spc(g.billNoGap).right(p.billNo, 23);
        f.endLine();
        w.spc(17);
        bold(w).print(trimmedUpper40(p.name));
        unbold(w).print(QStringLiteral("CODE : ")).right(p.code.trimmed(), 6).spc(g.codeGap).right(p.billDate, 23);
        f.endLine();
        w.spc(17).print(trimmedUpper40(p.add1)).spc(g.periodGap).right(p.period, 23);
        f.endLine();
        w.spc(17).print(trimmedUpper40(p.add2));
        f.endLine();
        w.spc(17).print(trimmedUpper40(p.add3)).spc(g.pageGap).print(pageText(page));
        f.endLine();
        w.spc(17).print(trimmedUpper40(cityAndPhone(p)));
        f.endLine();
        f.blank(g.blankAfter);
    };
}

// Also the starting point of velmoraLayout and corvastLayout, so a change here reaches whatever
// those two do not set themselves.
BillLayout referenceLayout() {
    BillLayout l;
    l.priceMask = QStringLiteral("0.00");
    l.bottomMargin = 12;
    l.counterAfterHeader = 16;
    l.headerLines = 16;
    l.header = toAddressHeader({.blankBefore = 8, .billNoGap = 54, .codeGap = 0, .periodGap = 26, .pageGap = 25,
                                .blankAfter = 2});
    l.detail = [](PreprintedForm& f, const TradeLine& t) {
        auto& w = f.out();
        w.spc(1).left(text(t["ScpName"]), 21).spc(2).right(dayMonth(t["ExpiryDate"]), 5).spc(1);
        w.number(num(t.multiplier), 6).spc(1).number(num(qAbs(t.qty), QStringLiteral("0")), 7);
        // A purchase starts 31 columns further right than a sale (33 against 2), the same distance
        // as between the two total columns, 76 and 107. Quantity, price and amount can then be
        // printed without a sign.
        w.spc(t.purchase() ? 33 : 2).print(text(t["TrdFlag"])).spc(1).right(dayMonth(t["TrdDate"]), 5).spc(1);
        w.number(num(qAbs(t.netPrice)), 10).spc(1).number(num(qAbs(t.amount)), 10);
        f.endLine();
    };
    l.seriesTotal = referenceSeriesTotal;
    l.charge = referenceCharge;
    l.margin = referenceMargin;
    l.totals = referenceTotals;
    return l;
}

BillLayout velmoraLayout() {
    // Keeps the reference's bottom margin, series total, charge, margin and total lines; only the
    // price decimals, the header and the detail line differ.
    BillLayout l = referenceLayout();
    l.priceMask = QStringLiteral("0.0000");
    // The page header writes 19 lines and leaves the counter at 21: the body
    // holds 15 lines and the total lines stand on lines 35 to 37.
    l.counterAfterHeader = 21;
    l.headerLines = 19;
    l.header = toAddressHeader({.blankBefore = 9, .billNoGap = 53, .codeGap = 4, .periodGap = 30, .pageGap = 29,
                                .blankAfter = 4});
    l.detail = [](PreprintedForm& f, const TradeLine& t) {
        auto& w = f.out();
        w.spc(1).left(text(t["ScpName"]), 21).spc(4).right(dayMonth(t["ExpiryDate"]), 5).spc(2);
        w.number(num(t.multiplier, QStringLiteral("0.0000")), 6).spc(1);
        w.number(num(qAbs(t.qty), QStringLiteral("0")), 7).spc(t.purchase() ? 31 : 1);
        w.print(text(t["TrdFlag"])).spc(1).right(dayMonth(t["TrdDate"]), 5).spc(1);
        w.number(num(qAbs(t.netPrice), QStringLiteral("0.0000")), 10).spc(1).number(num(qAbs(t.amount)), 10);
        f.endLine();
    };
    return l;
}

// --- GenerateBillHalvet: every line condensed ------------------------------------

// A condensed line: Chr(15), the items, Chr(18).
void condensed(PreprintedForm& f, const std::function<void(ReportWriter&)>& items) {
    auto& w = f.out();
    w.code(PrinterCode::CondensedOn);
    items(w);
    w.code(PrinterCode::CondensedOff);
    f.endLine();
}

BillLayout halvetLayout() {
    BillLayout l;
    l.priceMask = QStringLiteral("0.00");
    l.bottomMargin = 8;
    l.counterAfterHeader = 17;
    l.headerLines = 17;
    l.seriesLines = 3;
    l.totalsInBody = true;
    // The page number is left unnamed because this stationery prints none. Lines: 7 + 4 + 6 = 17,
    // as headerLines states.
    l.header = [](PreprintedForm& f, const BillParty& p, int) {
        f.blank(7);
        condensed(f, [&](ReportWriter& w) { w.spc(12).right(p.code.trimmed(), 5).spc(128).right(p.billNo, 23); });
        condensed(f, [&](ReportWriter& w) { w.spc(145).right(p.billDate, 23); });
        condensed(f, [&](ReportWriter& w) {
            w.spc(12);
            bold(w).left(p.name.trimmed().toUpper(), 40);
            unbold(w).spc(93);
        });
        condensed(f, [&](ReportWriter& w) {
            w.spc(12).left(p.city.trimmed().toUpper(), 35).spc(98).right(p.period, 23);
        });
        f.blank(6);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t) {
        const QString amount = numberRight(num(qAbs(t.amount)), 10);
        const QString quantity = numberRight(num(qAbs(t.qty), QStringLiteral("0")), 7);
        const QString rate = numberRight(num(qAbs(t.netPrice)), 10);
        const QString date = fieldRight(dayMonth(t["TrdDate"]), 5);
        const QString series = fieldLeft(text(t["ScpName"]), 21);
        const QString expiry = fieldRight(text(t["ExpiryDate"]), 5);
        const QString flag = text(t["TrdFlag"]);
        condensed(f, [&](ReportWriter& w) {
            // Sales are laid out to the left of the series name and purchases to its right. The
            // name starts in column 61 in both cases; for a sale the widths before it add up as 5
            // + 10 + 8 + 7 + 4 + 10 + 5 + 5 + 7.
            if (!t.purchase())
                w.spc(5).print(amount).spc(8).print(quantity).spc(4).print(rate).spc(5).print(date).spc(7)
                    .print(series).spc(12).print(flag).spc(1).print(expiry);
            else
                w.spc(61).print(series).spc(12).print(flag).spc(1).print(expiry).spc(23).print(quantity).spc(4)
                    .print(rate).spc(5).print(date).spc(14).print(amount);
        });
    };
    l.seriesTotal = [](PreprintedForm& f, double total) {
        if (total > 0) {
            condensed(f, [&](ReportWriter& w) { w.spc(168).print(kDash11); });
            condensed(f, [&](ReportWriter& w) {
                w.spc(172);
                bold(w).print(num(qAbs(total)));
                unbold(w);
            });
        } else {
            condensed(f, [&](ReportWriter& w) { w.spc(5).print(kDash11); });
            condensed(f, [&](ReportWriter& w) {
                w.spc(1);
                bold(w).number(num(total), 14);
                unbold(w);
            });
        }
        // The empty line after the total is the third of this layout's seriesLines.
        f.blank();
    };
    l.charge = [](PreprintedForm& f, const Charge& c) {
        const double amount = signedCharge(c);
        const QString value = numberRight(num(amount), 12);
        condensed(f, [&](ReportWriter& w) {
            // A broker's charge ends in column 15 (3 + 12), like the sale amounts (5 + 10). A
            // client's charge, or a zero one, goes to the far right and keeps its minus sign.
            if (amount > 0)
                w.spc(3).print(value).spc(51).left(c.glName, 29);
            else
                w.spc(61).left(c.glName, 29).spc(77).print(value);
        });
    };
    l.margin = [](PreprintedForm& f, const QString& previous, const QString& current) {
        condensed(f, [&](ReportWriter& w) {
            w.spc(1).print(kMarginLabel).spc(39).print(previous).spc(15).print(current);
        });
    };
    l.totals = [](PreprintedForm& f, double sales, double purchases, double net) {
        condensed(f, [&](ReportWriter& w) {
            w.spc(5);
            bold(w).print(kDash11).spc(152).print(kDash11);
            unbold(w);
        });
        condensed(f, [&](ReportWriter& w) {
            bold(w).number(num(qAbs(sales)), 16).spc(146).number(num(qAbs(purchases)), 16);
            unbold(w);
        });
        condensed(f, [&](ReportWriter& w) {
            // The caption starts in column 61 on both sides, under the series names: 3 + 12 + 46 =
            // 61.
            if (roundedNet(net) > 0) {
                w.spc(3);
                bold(w).number(num(net), 12).spc(46).print(QStringLiteral("DUE TO YOU"));
            } else {
                w.spc(61);
                bold(w).print(QStringLiteral("DUE TO US ")).spc(100).print(num(qAbs(net)));
            }
            unbold(w);
        });
    };
    return l;
}

// --- PreBill_Corvast ------------------------------------------------------------------

BillLayout corvastLayout() {
    // Of the reference's line functions only the margin line is kept; the others are replaced
    // below. The two-line series total and the totals below L also stay as they were.
    BillLayout l = referenceLayout();
    l.priceMask = QStringLiteral("0.0000");
    l.bottomMargin = 7;
    l.counterAfterHeader = 13;
    l.headerLines = 13;
    l.header = [](PreprintedForm& f, const BillParty& p, int page) {
        auto& w = f.out();
        f.blank(5);
        w.spc(5);
        bold(w).print(trimmedUpper40(p.name));
        unbold(w).spc(40).right(p.billNo, 23);
        f.endLine();
        w.spc(5).print(trimmedUpper40(p.add1));
        f.endLine();
        w.spc(5).print(trimmedUpper40(p.add2)).spc(40).right(p.billDate, 23);
        f.endLine();
        w.spc(5).print(trimmedUpper40(p.add3)).spc(10).left(p.notes.trimmed().toUpper(), 20).spc(10)
            .right(p.period, 23);
        f.endLine();
        w.spc(5).print(trimmedUpper40(cityAndPhone(p))).spc(10).print(QStringLiteral("CODE : "))
            .right(p.code.trimmed(), 6).spc(17).print(pageText(page));
        f.endLine();
        f.blank(3);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t) {
        auto& w = f.out();
        const double strike = number(t["StrikePrice"]);
        w.spc(1).left(text(t["ScpName"]), 21).spc(1).left(text(t["InsType"]), 2).spc(1);
        // A strike of zero prints as an empty field of the same width, so the columns after it do
        // not move.
        w.right(strike == 0 ? QString() : num(strike, QStringLiteral("0.0000")), 6).spc(2);
        w.right(dayMonth(t["ExpiryDate"]), 5).number(num(qAbs(t.qty), QStringLiteral("0")), 6);
        // The purchase side is 30 columns further right here and gains one more before the amount
        // (2 against 1), which gives the 31 columns between the two total columns.
        w.spc(t.purchase() ? 32 : 2).print(text(t["TrdFlag"])).spc(1).right(dayMonth(t["TrdDate"]), 5).spc(1);
        w.number(num(qAbs(t.netPrice), QStringLiteral("0.0000")), 10).spc(t.purchase() ? 2 : 1);
        w.number(num(qAbs(t.amount)), 10);
        f.endLine();
    };
    l.seriesTotal = [](PreprintedForm& f, double total) {
        auto& w = f.out();
        const bool sale = total > 0;
        w.spc(sale ? 65 : 96).print(kDash11);
        f.endLine();
        w.spc(sale ? 62 : 93);
        bold(w).number(num(qAbs(total)), 14);
        unbold(w);
        f.endLine();
    };
    l.charge = [](PreprintedForm& f, const Charge& c) {
        // Here the column and not a sign tells the kind: the amount is printed as stored,
        // right-aligned in a field 30 wider for a client's charge, which ends it in column 107
        // under the purchases.
        f.out().spc(1).left(c.glName, 29).spc(1).number(num(number(c.amount)), c.broker() ? 46 : 76);
        f.endLine();
    };
    l.totals = [](PreprintedForm& f, double sales, double purchases, double net) {
        auto& w = f.out();
        w.spc(65);
        bold(w).print(kDash11).spc(20).print(kDash11);
        unbold(w);
        f.endLine();
        w.spc(60);
        bold(w).number(num(qAbs(sales)), 16).spc(15).number(num(qAbs(purchases)), 16);
        unbold(w);
        f.endLine();
        const bool due = roundedNet(net) > 0;
        w.spc(due ? 53 : 88);
        bold(w).print(due ? QStringLiteral("DUE TO YOU") : QStringLiteral("DUE TO US ")).spc(1)
            .number(num(qAbs(net)), 12);
        unbold(w);
        f.endLine();
    };
    return l;
}

// --- the flow every stationery shares ---------------------------------------------------

// Margin of the bill: value x CashR / 100, or "0" when the party has no row.
struct MarginFigure {
    double value = 0;
    QString text;
};

// The column name is pasted into the SQL text because a name cannot be bound as a value; pass only
// fixed names, as runBill does. Example: a sum of 50000 with cashR 40 gives 20000.
MarginFigure marginFigure(Database& db, const QString& column, const QString& exchange, const QString& settlement,
                          const QString& party, const QString& date, qint64 cashR) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*), SUM(%1) FROM MrgnReg "
                                         "WHERE ExCode = ? AND SettCode = ? AND PtyCode = ? AND TrdDate = ?")
                              .arg(column),
                          {exchange, settlement, party, date});
    MarginFigure figure;
    // An aggregate query without GROUP BY returns a row even when nothing matches, so the count is
    // what shows that the party has no margin rows.
    if (!q.next() || q.value(0).toInt() == 0) {
        figure.text = fieldRight(QStringLiteral("0"), 16);
        return figure;
    }
    figure.value = number(q.value(1)) * double(cashR) / 100.0;
    figure.text = numberRight(num(figure.value), 16);
    return figure;
}

// The percentage stands in Config.ini under the section named after the exchange. If converting it
// throws, 0 is used; both margin figures are then zero and runBill leaves the margin line out.
qint64 cashPercent(const QString& exchange) {
    const QString value = ReadINI(exchange, QStringLiteral("CashR"), configIniPath(installationFolder()));
    try {
        return qint64(vb::Round(vb::Val(value)));
    } catch (const std::exception&) {
        return 0;
    }
}

// Both early exits, an unbilled settlement and no trades, come before run.start. After that all
// parties share one run and one form, and the result is delivered once at the end.
void runBill(Print& engine, const BillLayout& layout) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        Database& db = engine.database();
        const ReportRequest& request = engine.request();
        const QString exchange = request.RptExCode.trimmed();
        const QString settlement = request.RptSettCode.trimmed();

        const auto billed = billedSettlement(db, exchange, settlement);
        if (!billed) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kBillIncomplete, Icon::Critical);
            return;
        }

        TradeQuery query = billQuery(request);
        query.priceMask = layout.priceMask;
        const QList<TradeLine> lines = selectTrades(db, query);
        if (lines.isEmpty()) {
            sayNoRecords(engine);
            return;
        }

        // The stationery's length: the half-page length the member forces.
        const int formLength = int(parsePageLengths(engine.settings().C_DefRptLength).half);
        // A body line may be written only while the counter is below L. With a form length of 48
        // the reference has L = 36 and, starting at 16, 20 body lines.
        const int L = formLength - layout.bottomMargin;
        // The body counter runs ahead of the lines written by this much.
        const int lead = layout.counterAfterHeader - layout.headerLines;
        const qint64 cashR = cashPercent(exchange);

        run.start(run.userFileName(QStringLiteral("Bill")), QStringLiteral("Half"), engine.settings().C_DefRptLength);
        PreprintedForm form(run, formLength);

        for (const PartyRows& rows : byParty(lines)) {
            const TradeLine& first = lines[rows.first];
            // Filled by position: the values must stay in the order in which BillParty declares
            // its members. Nearly all are QString, so a swap would compile and print in the wrong
            // place.
            BillParty party{first.party,
                            text(first["PtyName"]),
                            text(first["Add1"]),
                            text(first["Add2"]),
                            text(first["Add3"]),
                            text(first["City"]),
                            text(first["Phone"]),
                            text(first["Notes"]),
                            text(first["BillNo"]),
                            text(first["BillDt"]),
                            billed->period()};

            int page = 1;
            int n = 0;
            auto header = [&] {
                layout.header(form, party, page);
                n = layout.counterAfterHeader;
            };
            // The page number must go up before header() runs, because header reads it by
            // reference; header also resets the counter.
            auto nextPage = [&] {
                form.endPage();
                ++page;
                header();
            };

            header();
            QString series = first.scpCode;
            double seriesTotal = 0;
            double sales = 0;
            // Purchases are subtracted, so with positive quantities this runs below zero and the
            // net is a plain sum: 1000 + (-600) = 400. The total lines print it through qAbs.
            double purchases = 0;
            // Keeps the rule and its total together: with L = 36 and the counter at 35 only one
            // line is left, so a two-line total moves to a new page. It clears the sum but leaves
            // it to the caller to set the next series code.
            auto closeSeries = [&] {
                if (L - n < layout.seriesLines) nextPage();
                layout.seriesTotal(form, seriesTotal);
                n += layout.seriesLines;
                seriesTotal = 0;
            };

            for (qsizetype i = rows.first; i < rows.end; ++i) {
                const TradeLine& t = lines[i];
                // The total is written when the code changes, before the first line of the new
                // series, so the rows of a series must lie next to each other.
                if (t.scpCode != series) {
                    closeSeries();
                    series = t.scpCode;
                }
                if (n >= L) nextPage();
                layout.detail(form, t);
                seriesTotal += t.amount;
                ++n;
                // The bill's totals, from the client prices as shown.
                if (t.sale)
                    sales += t.qty * vb::Val(num(number(t["SellerPrice"]), layout.priceMask)) * t.multiplier;
                else
                    purchases -= t.qty * vb::Val(num(number(t["BuyerPrice"]), layout.priceMask)) * t.multiplier;
            }
            // No further row follows to trigger the total of the last series, so it is closed
            // here.
            closeSeries();

            // Charges: kept on one page when they fit on one; more than a
            // page body holds go on over as many pages as they need.
            double net = sales + purchases;
            const QList<Charge> charges = chargesOf(db, exchange, settlement, party.code);
            if (!charges.isEmpty()) {
                const int body = L - layout.counterAfterHeader;
                // Example with L = 36 and a body of 20: at counter 30 six lines are left, so 10
                // charges move together to a new page, while 25 start here and run on over the
                // next ones.
                if (charges.size() > L - n && charges.size() <= body) nextPage();
                for (const Charge& c : charges) {
                    if (n >= L) nextPage();
                    layout.charge(form, c);
                    ++n;
                }
                // Adds each charge as num formats it and not as stored, so the net agrees with the
                // amounts printed above it.
                for (const Charge& c : charges) {
                    const double amount = vb::Val(num(number(c.amount)));
                    net += c.broker() ? amount : -amount;
                }
            }

            // The total block: the margin line and the three total lines.
            if (L - n < 4) nextPage();
            const MarginFigure previous =
                marginFigure(db, QStringLiteral("CrAmt"), exchange, settlement, party.code, billed->to, cashR);
            const MarginFigure current =
                marginFigure(db, QStringLiteral("DrAmt"), exchange, settlement, party.code, billed->from, cashR);
            // One nonzero figure is enough to print the line; the other then shows its zero.
            if (!(previous.value == 0 && current.value == 0)) {
                layout.margin(form, previous.text, current.text);
                ++n;
            }
            // The target is a real line of the form, so the counter's lead is taken off. Velmora
            // at length 48: 36 - 2 = 34. Halvet: 40 - 3 = 37.
            form.fillTo((layout.totalsInBody ? L - 3 : L) - lead);
            layout.totals(form, sales, purchases, net);
            form.endPage();
        }

        deliver(run, kPreprintedTitle, formLength);
    });
}

} // namespace

// The argument list is ignored; exchange and settlement come from the engine's request. The entry
// points differ only in the layout they pass, which lives until runBill returns.
void GenerateBill_Tandrel(Print& engine, const QVariantList&) {
    runBill(engine, referenceLayout());
}

void GenerateBill_Velmora(Print& engine, const QVariantList&) {
    runBill(engine, velmoraLayout());
}

void GenerateBill_Halvet(Print& engine, const QVariantList&) {
    runBill(engine, halvetLayout());
}

void PreBill_Corvast_Detail(Print& engine, const QVariantList&) {
    runBill(engine, corvastLayout());
}

} // namespace quillon::reports::preprinted
