// The pre-printed contract notes of one exchange, settlement and trade date:
// one note per party, a client header on every page, one line per trade,
// the party's charges of the day and a client footer with the totals. Five
// stationeries (GenerateContract, GenerateContract_Qel, PreCntrct_Dorrane,
// PreCntrct_Fennick, PreCntrct_Corvast) share the flow.

#include "preprinted/Contracts.h"

#include "IniFile.h"
#include "Installation.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Print.h"
#include "preprinted/PreprintedForm.h"
#include "preprinted/Trades.h"

#include <functional>

namespace quillon::reports::preprinted {

namespace {

// The party block of one note, taken from the first of the party's trade rows. The fields other
// than the code stay QVariant, so a null column reaches text() or upper() unchanged and prints as
// blank.
struct NoteParty {
    QString code;
    QVariant name, add1, add2, add3, city, phone, notes;
};

// Running sums of a note's page: buy and sell totals (most stationeries),
// or the brokerage amount, tax and net totals (Corvast).
struct NoteTotals {
    // Trades add their absolute amount here or to sell through addToSide, charges add theirs in
    // the layout's charge routine. runContract clears the sums once a footer has printed them.
    double buy = 0;
    double sell = 0;
    // The Corvast layout works with this and the next two sums and leaves buy and sell at zero.
    double brokerage = 0;
    double tax = 0;
    // Signed: trade amounts as printed, plus broker charges, minus the other charges.
    double net = 0;
};

// What sets one stationery apart; runContract calls the four functions and decides where pages
// break. The header must end exactly headerLines lines, and the footer at most margin lines,
// because it starts after line L. With 48 lines and a margin of 10, L is 38 and ten lines remain;
// an eleventh footer line would make PreprintedForm::endLine throw.
struct ContractLayout {
    int margin = 10;          // L = page length - margin
    // runContract starts its own line count from this figure and does not ask the form. Too low a
    // figure lets trades run past L into the footer's lines, too high a one breaks pages early.
    int headerLines = 19;
    bool numbered = true;     // draws a contract number per note
    // Whether a page that takes carried charges opens with the client header. Without it the
    // charges start on the first line of that page and have all L lines.
    bool headerOnCarriedCharges = false;
    QString priceMask = QStringLiteral("0.00");
    // Must keep the rows of one party together, because byParty hands out ranges of consecutive
    // rows and each range becomes a note.
    QString orderBy;
    QString previewTitle = kPreprintedTitle;
    std::function<void(PreprintedForm&, const NoteParty&, const QString& number, const QString& date)> header;
    std::function<void(PreprintedForm&, const TradeLine&, NoteTotals&)> detail;
    // Prints one charge on one line and adds its amount to the totals. runContract counts exactly
    // one line for each call, as it does for detail.
    std::function<void(PreprintedForm&, const Charge&, NoteTotals&)> charge;
    // The flag is false on a page whose charges go on overleaf. The footer must end the same
    // number of lines in both cases, so that the form stays in step.
    std::function<void(PreprintedForm&, const NoteParty&, const QString& date, const NoteTotals&, bool totals)> footer;
};

// Within a party the trades stand by type, then scrip name, then trade id. The date comes first,
// which keeps a party together because a run covers one trade date.
const QString kOrderByDate = QStringLiteral("t.TrdDate, p.\"Group\", p.PtyCode, t.TrdType, t.ScpName, t.TradeId");

// Returns the writer so that the fields can be chained after the code. The print mode lasts until
// unbold sends its counterpart, across line ends too.
ReportWriter& bold(ReportWriter& w) {
    return w.code(PrinterCode::BoldOn);
}
ReportWriter& unbold(ReportWriter& w) {
    return w.code(PrinterCode::BoldOff);
}
// Condensed print also lasts until it is switched off. Spaces sent before this code are wider than
// those sent after it, so moving the call within a line shifts the fields that follow.
ReportWriter& condensedOn(ReportWriter& w) {
    return w.code(PrinterCode::CondensedOn);
}
ReportWriter& condensedOff(ReportWriter& w) {
    return w.code(PrinterCode::CondensedOff);
}

QString upper(const QVariant& value) {
    return text(value).toUpper();
}

bool isZero(double value) {
    return qAbs(value) < 0.00005;
}

// A buy line when the buy quantity is not blank.
bool buyLine(const TradeLine& t) {
    return t.buy && t.qty != 0;
}

// The sign is dropped, since the column the quantity stands in tells a buy from a sell.
QString quantity(const TradeLine& t) {
    return num(qAbs(t.qty), QStringLiteral("0"));
}

// The amount of a charge, blank when none was stored; what it adds.
QString chargeText(const Charge& c, int width, const QString& mask = QStringLiteral("0.00")) {
    // A stored zero prints as 0.00 and a null sum prints as blanks of the same width. The callers
    // add number(c.amount), which is 0 for null, so a blank charge leaves the totals unchanged.
    return fieldRight(c.amount.isNull() ? QString() : num(number(c.amount), mask), width);
}

// --- GenerateContract: the reference stationery ----------------------------------

void referenceDetailStart(ReportWriter& w, const TradeLine& t) {
    // These fields take 68 columns (18 + 8 + 8 + 1 + 26 + 2 + 5), and the offsets of the buy and
    // sell halves in the reference detail count on from there. The time is cut from the right, so
    // a date stored in front of it drops out.
    condensedOn(w).left(text(t["OrdNo"]), 18).left(text(t["TrdNo"]), 8).left(lastChars(t["TrdTime"], 8), 8);
    w.spc(1).left(text(t["ScpName"]), 26).spc(2).right(dayMonth(t["ExpiryDate"]), 5);
}

void addToSide(const TradeLine& t, NoteTotals& totals) {
    // Uses the same test as the detail lines, so an amount is added to the side in whose columns
    // it was printed. Absolute amounts are summed, whatever sign the line shows.
    if (buyLine(t))
        totals.buy += qAbs(t.amount);
    else
        totals.sell += qAbs(t.amount);
}

// Shared by the reference and Qel stationeries. Text and name take 64 columns, so a broker charge
// starts after column 161 and another after column 145, which are the places of the sell and buy
// totals in the reference footer.
void referenceCharge(PreprintedForm& f, const Charge& c, NoteTotals& totals) {
    auto& w = f.out();
    condensedOn(w).spc(35).left(c.glName, 29);
    if (c.broker()) {
        w.spc(97).print(chargeText(c, 15));
        totals.sell += number(c.amount);
    } else {
        w.spc(81).print(chargeText(c, 15));
        totals.buy += number(c.amount);
    }
    condensedOff(w);
    f.endLine();
}

ContractLayout referenceLayout() {
    ContractLayout l;
    l.margin = 10;
    l.headerLines = 19;
    l.orderBy = kOrderByDate;
    l.header = [](PreprintedForm& f, const NoteParty& p, const QString& number, const QString& date) {
        auto& w = f.out();
        // 9 blank lines, 6 lines of text and 4 blank lines make the 19 of headerLines. The text
        // lines end even when their field is empty, so a missing address line does not move the
        // rest up.
        f.blank(9);
        bold(w).left(upper(p.name), 35);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add1), 25).spc(74).left(number, 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add2), 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add3), 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.city), 25).spc(70).print(date);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.phone), 25).spc(30).left(p.code.toUpper(), 6);
        unbold(w);
        f.endLine();
        f.blank(4);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t, NoteTotals& totals) {
        auto& w = f.out();
        referenceDetailStart(w, t);
        const QString price = numberRight(num(qAbs(t.price)), 14);
        // Zero brokerage is left blank here, while the price, net price and amount print their
        // zeros.
        const QString brok = fieldRight(isZero(t.brok) ? QString() : num(qAbs(t.brok)), 11);
        const QString net = numberRight(num(qAbs(t.netPrice)), 14);
        const QString mult = numberRight(num(t.multiplier), 8);
        const QString amount = numberRight(num(t.amount), 15);
        // Both branches fill 117 columns and share the places of price, brokerage, net price and
        // multiplier. They differ in the quantity, 8 columns further right for a sell, and in the
        // amount, 15 columns further right. A change to one gap needs the opposite change further
        // along the same branch.
        if (buyLine(t))
            w.spc(1).right(quantity(t), 7).spc(16).print(price).spc(1).print(brok).spc(1).print(net).spc(4)
                .print(mult).spc(1).print(amount).spc(24);
        else
            w.spc(9).right(quantity(t), 7).spc(8).print(price).spc(1).print(brok).spc(1).print(net).spc(4)
                .print(mult).spc(16).print(amount).spc(9);
        condensedOff(w);
        f.endLine();
        addToSide(t, totals);
    };
    l.charge = referenceCharge;
    l.footer = [](PreprintedForm& f, const NoteParty&, const QString&, const NoteTotals& totals, bool withTotals) {
        // Ends 2 + 1 + 7 = 10 lines, the whole margin. The line of the totals is ended outside the
        // condition, so a footer without totals has the same height.
        f.blank(2);
        if (withTotals) {
            auto& w = f.out();
            condensedOn(w).spc(145).number(num(totals.buy), 15).spc(1).number(num(totals.sell), 15);
            condensedOff(w);
        }
        f.endLine();
        f.blank(7);
    };
    return l;
}

// --- GenerateContract_Qel -----------------------------------------------------------

ContractLayout qelLayout() {
    // Starts from the reference layout and keeps its charge routine, sort order, price mask and
    // title. A change to those there changes this stationery as well.
    ContractLayout l = referenceLayout();
    // 21 header lines and 12 trade lines; the 10-line footer ends its text
    // on line 43 of the 48-line form, which the form fills.
    l.margin = 15;
    l.headerLines = 21;
    l.header = [](PreprintedForm& f, const NoteParty& p, const QString& number, const QString& date) {
        auto& w = f.out();
        f.blank(9);
        bold(w).spc(10).left(p.code.toUpper(), 6);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.name), 35);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add1), 25).spc(60).left(number, 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add2), 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.add3), 25).spc(73).print(date);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.city), 25);
        unbold(w);
        f.endLine();
        bold(w).left(upper(p.phone), 25);
        unbold(w);
        f.endLine();
        f.blank(5);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t, NoteTotals& totals) {
        auto& w = f.out();
        condensedOn(w).left(text(t["OrdNo"]), 18).left(text(t["TrdNo"]), 8).spc(3).left(lastChars(t["TrdTime"], 8), 8);
        const QString series = fieldLeft(text(t["ScpName"]), 26);
        const QString price = numberRight(num(qAbs(t.price)), 14);
        const QString brok = fieldRight(isZero(t.brok) ? QString() : num(qAbs(t.brok)), 11);
        const QString net = numberRight(num(qAbs(t.netPrice)), 14);
        const QString amount = numberRight(num(t.amount), 15);
        // A sell starts its scrip name 49 columns further right than a buy, so the two sides stand
        // in separate blocks. The name is padded to its width beforehand, as both branches print
        // it.
        if (buyLine(t))
            w.spc(1).print(series).spc(1).right(quantity(t), 7).spc(1).print(price).spc(1).print(brok).spc(1)
                .print(net).spc(1).print(amount).spc(16);
        else
            w.spc(50).print(series).spc(9).right(quantity(t), 7).spc(8).print(price).spc(1).print(brok).spc(1)
                .print(net).spc(1).print(amount).spc(1);
        condensedOff(w);
        f.endLine();
        addToSide(t, totals);
    };
    l.footer = [](PreprintedForm& f, const NoteParty&, const QString&, const NoteTotals& totals, bool withTotals) {
        f.blank(2);
        if (withTotals) {
            auto& w = f.out();
            condensedOn(w).spc(70).number(num(totals.buy), 15).spc(90).number(num(totals.sell), 15);
            condensedOff(w);
        }
        f.endLine();
        f.blank(7);
    };
    return l;
}

// --- PreCntrct_Dorrane and PreCntrct_Fennick: market and brokerage amounts --------------

QString marketAmount(const TradeLine& t) {
    // Keeps the sign of the quantity. For example, 50 at 120.50 with a multiplier of 2 gives
    // 12050.00.
    return numberRight(num(t.qty * t.price * t.multiplier), 12);
}

QString brokerageAmount(const TradeLine& t) {
    // The product is tested for zero, not the rate, so a tiny rate on a large quantity still
    // shows: 0.00004 on 1000 prints 0.04.
    const double amount = t.brok * t.qty;
    return fieldRight(isZero(amount) ? QString() : num(qAbs(amount)), 8);
}

ContractLayout dorraneLayout() {
    // Replaces all four functions and the line counts. The sort order, price mask and title still
    // come from the reference layout.
    ContractLayout l = referenceLayout();
    l.margin = 12;
    l.headerLines = 19;
    l.header = [](PreprintedForm& f, const NoteParty& p, const QString& number, const QString& date) {
        auto& w = f.out();
        f.blank(9);
        bold(w);
        condensedOn(w).left(upper(p.name), 35);
        condensedOff(w);
        unbold(w);
        f.endLine();
        for (const QVariant* line : {&p.add1, &p.add2, &p.add3}) {
            condensedOn(w).left(upper(*line), 25);
            condensedOff(w);
            f.endLine();
        }
        condensedOn(w).left(upper(p.city), 25).spc(70).left(p.code.toUpper(), 6).spc(74).left(number, 25);
        condensedOff(w);
        f.endLine();
        condensedOn(w).left(upper(p.phone), 25).spc(150).print(date);
        condensedOff(w);
        f.endLine();
        f.blank(4);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t, NoteTotals& totals) {
        auto& w = f.out();
        condensedOn(w).left(text(t["OrdNo"]), 18).left(text(t["TrdNo"]), 8).left(lastChars(t["TrdTime"], 8), 8);
        const QString series = fieldLeft(text(t["ScpName"]), 18);
        const QString price = numberRight(num(qAbs(t.price)), 8);
        const QString amount = numberRight(num(t.amount), 12);
        // The fields before this take 34 columns. A buy amount then ends in column 109 and a sell
        // amount in column 184, exactly where the footer ends its two totals, so a changed width
        // here must be matched in the footer.
        if (buyLine(t))
            w.spc(1).print(series).spc(3).right(quantity(t), 7).spc(2).print(price).spc(2).print(marketAmount(t))
                .spc(1).print(brokerageAmount(t)).spc(1).print(amount);
        else
            w.spc(77).print(series).spc(1).right(quantity(t), 7).spc(2).print(price).spc(1).print(marketAmount(t))
                .spc(2).print(brokerageAmount(t)).spc(2).print(amount);
        condensedOff(w);
        f.endLine();
        addToSide(t, totals);
    };
    l.charge = [](PreprintedForm& f, const Charge& c, NoteTotals& totals) {
        auto& w = f.out();
        condensedOn(w).spc(35).left(c.glName, 18);
        if (c.broker()) {
            w.spc(44).print(chargeText(c, 12));
            totals.sell += number(c.amount);
        } else {
            w.spc(119).print(chargeText(c, 12));
            totals.buy += number(c.amount);
        }
        condensedOff(w);
        f.endLine();
    };
    l.footer = [](PreprintedForm& f, const NoteParty&, const QString&, const NoteTotals& totals, bool withTotals) {
        // 1 + 1 + 10 lines, equal to the margin of 12, so L is 36 on a 48-line form and a page
        // holds 17 trades below its 19 header lines.
        f.blank(1);
        if (withTotals) {
            auto& w = f.out();
            condensedOn(w).spc(94).number(num(totals.buy), 15).spc(60).number(num(totals.sell), 15);
            condensedOff(w);
        }
        f.endLine();
        f.blank(10);
    };
    return l;
}

ContractLayout fennickLayout() {
    ContractLayout l = referenceLayout();
    l.margin = 10;
    l.headerLines = 18;
    // The header's 18 lines are repeated above carried charges, which leaves them 20 of the 38
    // lines before the footer.
    l.headerOnCarriedCharges = true;
    l.header = [](PreprintedForm& f, const NoteParty& p, const QString& number, const QString& date) {
        auto& w = f.out();
        f.blank(8);
        condensedOn(w);
        bold(w).left(upper(p.name), 35);
        unbold(w).tab(150).left(number, 25);
        condensedOff(w);
        f.endLine();
        for (const QVariant* line : {&p.add1, &p.add2}) {
            condensedOn(w).left(upper(*line), 25);
            condensedOff(w);
            f.endLine();
        }
        condensedOn(w).left(upper(p.add3), 25).spc(150).print(date);
        condensedOff(w);
        f.endLine();
        // The stationery's line of the party code leaves condensed print on.
        condensedOn(w).left(upper(p.city), 25).spc(70).left(p.code.toUpper(), 6);
        f.endLine();
        condensedOn(w).left(upper(p.phone), 25);
        condensedOff(w);
        f.endLine();
        f.blank(4);
    };
    l.detail = [](PreprintedForm& f, const TradeLine& t, NoteTotals& totals) {
        auto& w = f.out();
        // Only the last 13 characters of the order number fit this stationery, so the leading ones
        // are dropped, unlike on the other forms, which keep the start.
        condensedOn(w).left(lastChars(t["OrdNo"], 13), 13).spc(1).left(text(t["TrdNo"]), 8);
        w.left(lastChars(t["TrdTime"], 8), 8);
        const QString series = fieldLeft(text(t["ScpName"]), 18);
        const QString price = numberRight(num(qAbs(t.price)), 8);
        const QString amount = numberRight(num(t.amount), 12);
        // The fields before this take 30 columns. Buy amounts end in column 105 and sell amounts
        // in column 185, in line with the two totals of the footer.
        if (buyLine(t))
            w.spc(1).print(series).spc(6).right(quantity(t), 7).spc(2).print(price).print(marketAmount(t))
                .print(brokerageAmount(t)).spc(1).print(amount);
        else
            w.spc(79).print(series).spc(5).right(quantity(t), 7).spc(3).print(price).spc(1).print(marketAmount(t))
                .spc(1).print(brokerageAmount(t)).spc(1).print(amount);
        condensedOff(w);
        f.endLine();
        addToSide(t, totals);
    };
    l.charge = [](PreprintedForm& f, const Charge& c, NoteTotals& totals) {
        auto& w = f.out();
        condensedOn(w);
        if (c.broker()) {
            w.spc(31).left(c.glName, 18).spc(44).print(chargeText(c, 12));
            totals.sell += number(c.amount);
        } else {
            w.tab(110).left(c.glName, 18).spc(46).print(chargeText(c, 12));
            totals.buy += number(c.amount);
        }
        condensedOff(w);
        f.endLine();
    };
    l.footer = [](PreprintedForm& f, const NoteParty&, const QString&, const NoteTotals& totals, bool withTotals) {
        auto& w = f.out();
        f.blank(1);
        if (withTotals) {
            condensedOn(w).spc(90).number(num(totals.buy), 15).spc(65).number(num(totals.sell), 15);
            condensedOff(w);
        }
        f.endLine();
        f.blank(1);
        if (withTotals) {
            // Rounding comes before the test of the sign, so a residue of binary fractions counts
            // as zero. Buys of 1200 and sells of 1000 give 200.00 on the right half; the reverse
            // gives -200.00 on the left half, where a zero net goes too.
            const double net = vb::Round(totals.buy - totals.sell, 2);
            condensedOn(w).tab(net > 0 ? 110 : 32).print(QStringLiteral("NET AMOUNT : "));
            w.tab(net > 0 ? 171 : 91).number(num(net), 15);
            condensedOff(w);
        }
        f.endLine();
        f.blank(6);
    };
    return l;
}

// --- PreCntrct_Corvast: 72-line stationery, brokerage with its tax ---------------------

// The tax on brokerage, in per cent: [Setup] CntrctTaxRate of Config.ini,
// 12.36 when the key is missing or holds no number.
double brokerageTaxRate() {
    const QString value =
        ReadINI(QStringLiteral("Setup"), QStringLiteral("CntrctTaxRate"), configIniPath(installationFolder()));
    if (const auto rate = vb::numericValue(value.trimmed())) return *rate;
    return 12.36;
}

// The detail function keeps its own copy of the rate, as it is called long after this function has
// returned.
ContractLayout corvastLayout(double taxRate) {
    ContractLayout l;
    l.margin = 25;
    l.headerLines = 15;
    l.numbered = false;
    l.priceMask = QStringLiteral("0.0000");
    l.previewTitle = QStringLiteral("Contract1");
    // Within a scrip the rows flagged T come before all others, then the trade id decides. The
    // date is left out of the order.
    l.orderBy = QStringLiteral("p.\"Group\", p.PtyCode, t.TrdType, t.ScpName, "
                               "CASE t.TrdFlag WHEN 'T' THEN 1 ELSE 2 END, t.TradeId");
    l.header = [](PreprintedForm& f, const NoteParty& p, const QString&, const QString& date) {
        auto& w = f.out();
        f.blank(3);
        // The three spaces go out before condensed print is on and so have normal width. Sent
        // after the code they would be narrower and the name would start further left.
        w.spc(3);
        condensedOn(w);
        bold(w).left(upper(p.name), 35);
        unbold(w);
        condensedOff(w);
        f.endLine();
        for (const QVariant* line : {&p.add1, &p.add2, &p.add3, &p.city, &p.phone}) {
            w.spc(3);
            condensedOn(w).left(upper(*line), 25);
            condensedOff(w);
            f.endLine();
        }
        f.blank();
        condensedOn(w).spc(20).left(p.code.toUpper(), 6).spc(40).left(upper(p.notes).left(20), 20);
        condensedOff(w);
        f.endLine();
        condensedOn(w).spc(140).print(date);
        condensedOff(w);
        f.endLine();
        f.blank(3);
    };
    l.detail = [taxRate](PreprintedForm& f, const TradeLine& t, NoteTotals& totals) {
        auto& w = f.out();
        const bool noBrokerage = isZero(t.brok);
        // Per-unit brokerage times quantity times multiplier, without sign. The tax is taken from
        // this unrounded figure: 100 units at 0.05 and a multiplier of 1 give 5.00, and at 12.36
        // per cent a tax of 0.618, printed as 0.62.
        const double brokerage = qAbs(t.multiplier * t.qty * t.brok);
        const QString brokAmount = noBrokerage ? QStringLiteral("0") : num(brokerage);
        const QString tax = noBrokerage ? QStringLiteral("0") : num(taxRate * brokerage / 100);
        const QString amount = num(t.amount);
        condensedOn(w).right(text(t["OrdNo"]), 16).spc(9).right(text(t["TrdNo"]), 8).spc(1);
        w.left(lastChars(t["TrdTime"], 8), 8).spc(2).left(text(t["ScpName"]), 30).spc(3);
        w.right(dayMonth(t["ExpiryDate"]), 5);
        // Both branches take 20 columns, so the price and all later fields stand in the same place
        // for a buy and a sell.
        if (buyLine(t))
            w.spc(2).right(quantity(t), 7).spc(11);
        else
            w.spc(11).right(quantity(t), 7).spc(2);
        w.number(num(t.price, QStringLiteral("0.0000")), 10).spc(1).number(num(t.price * t.qty), 12).spc(2);
        w.right(noBrokerage ? QString() : num(qAbs(t.brok), QStringLiteral("0.0000")), 7).spc(1);
        w.right(brokAmount, 10).spc(1).number(num(qAbs(t.netPrice), QStringLiteral("0.0000")), 10).spc(1);
        w.right(tax, 9).spc(1).right(amount, 16);
        condensedOff(w);
        f.endLine();
        // The sums take the figures as printed.
        totals.brokerage += vb::Val(brokAmount);
        // Three lines with a tax of 0.618 print 0.62 each and add up to 1.86, as a reader of the
        // column would get. Unrounded sums would print 1.85.
        totals.tax += vb::Val(tax);
        totals.net += vb::Val(amount);
    };
    l.charge = [](PreprintedForm& f, const Charge& c, NoteTotals& totals) {
        auto& w = f.out();
        condensedOn(w).spc(44).left(c.glName, 29).spc(c.broker() ? 111 : 95).print(chargeText(c, 15));
        condensedOff(w);
        f.endLine();
        // The charge is printed with its stored sign on either side, and the sign it has in the
        // net is applied only here. The side shows on paper through the place, 16 columns further
        // right for a broker charge.
        totals.net += c.broker() ? number(c.amount) : -number(c.amount);
    };
    l.footer = [](PreprintedForm& f, const NoteParty& p, const QString& date, const NoteTotals& totals,
                  bool withTotals) {
        auto& w = f.out();
        f.blank();
        if (withTotals) {
            // The three totals end in columns 145, 166 and 183, under the brokerage, tax and
            // amount of the trade lines.
            condensedOn(w).spc(135).number(num(totals.brokerage), 10).spc(12).number(num(totals.tax), 9).spc(1);
            w.number(num(totals.net), 16);
            condensedOff(w);
        }
        f.endLine();
        f.blank(13);
        w.spc(80);
        condensedOn(w).print(date);
        condensedOff(w);
        f.endLine();
        // The party's address is printed a second time at the foot, here as stored and uncut. With
        // the blank lines, the date and the code the footer ends 25 lines, the whole margin.
        for (const QVariant* line : {&p.name, &p.add1, &p.add2, &p.add3, &p.city}) {
            w.spc(5);
            condensedOn(w).print(text(*line));
            condensedOff(w);
            f.endLine();
        }
        w.spc(15);
        condensedOn(w).print(p.code);
        condensedOff(w);
        f.endLine();
        f.blank(3);
    };
    return l;
}

// --- the flow every stationery shares -------------------------------------------------

void runContract(Print& engine, const ContractLayout& layout) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        Database& db = engine.database();
        const ReportRequest& request = engine.request();
        const QString exchange = request.RptExCode.trimmed();
        const QString settlement = request.RptSettCode.trimmed();
        const QString date = request.RptFromDate;

        TradeQuery query = contractNoteQuery(request);
        query.priceMask = layout.priceMask;
        query.orderBy = layout.orderBy;
        const QList<TradeLine> lines = selectTrades(db, query);
        // Leaves before the transaction, the counter and the output file are started, so an empty
        // selection takes no contract number.
        if (lines.isEmpty()) {
            sayNoRecords(engine);
            return;
        }

        const EngineSettings& settings = engine.settings();
        const PageLengths lengths = parsePageLengths(settings.C_DefRptLength);
        // The stationery's page: the forced half length (72 for Corvast).
        const int formLength = int(lengths.half);
        // The last line that trades and charges may use; the footer begins below it. For Corvast
        // it is 72 - 25 = 47.
        const int L = formLength - layout.margin;

        // A printed run takes its contract numbers in its own transaction,
        // which commits only once the notes were printed; a preview or a
        // failed run keeps none.
        const bool printed = settings.toPrinter();
        std::optional<Transaction> numbers;
        // Opened before the counter, which may create its table and reads the last number, so that
        // both happen inside the transaction.
        if (layout.numbered && printed) numbers.emplace(db);
        std::optional<ContractCounter> counter;
        // A preview has a counter too and shows numbers counted on from the last one, but the
        // counter is told not to keep them.
        if (layout.numbered) counter.emplace(db, exchange, engine.host().configKeyPrefix, printed);

        run.start(run.userFileName(QStringLiteral("Cntrct")), QStringLiteral("Half"), settings.C_DefRptLength);
        PreprintedForm form(run, formLength);

        for (const PartyRows& rows : byParty(lines)) {
            const TradeLine& first = lines[rows.first];
            const NoteParty party{first.party,  first["PtyName"], first["Add1"], first["Add2"],
                                  first["Add3"], first["City"],    first["Phone"], first["Notes"]};
            // Taken once for each party, so all pages of a note carry the same number. It is an
            // empty string on stationery without numbers.
            const QString number = counter ? QString::number(counter->next()) : QString();
            NoteTotals totals;
            int n = 0;
            auto header = [&] {
                layout.header(form, party, number, date);
                n = layout.headerLines;
            };
            auto footer = [&](bool withTotals) {
                // Short pages are filled up first, so the footer meets its printed boxes whatever
                // the number of trades.
                form.fillTo(L);
                layout.footer(form, party, date, totals, withTotals);
                form.endPage();
                // Totals are those of one page. They are cleared only when printed, so a page that
                // closes without them passes its sums on to the next.
                if (withTotals) totals = NoteTotals{};
                n = 0;
            };

            header();
            for (qsizetype i = rows.first; i < rows.end; ++i) {
                // Tested before a trade is printed, so a party whose trades just fill the page
                // gets no empty one after it. On the reference form 19 trades follow the 19 header
                // lines, and the 20th opens a new page.
                if (n >= L) {
                    footer(true);
                    header();
                }
                layout.detail(form, lines[i], totals);
                ++n;
            }

            // The day's charges: on the trades' page when they fit there, else
            // together from the top of the next when they fit on one page;
            // a longer list goes on over as many pages as it needs.
            const QList<Charge> charges = chargesOf(db, exchange, settlement, party.code, date);
            // Closes the page without totals, so the trades already summed are still in the totals
            // printed below the last charge.
            auto carry = [&] {
                footer(false);
                if (layout.headerOnCarriedCharges) header();
            };
            const int carriedRoom = layout.headerOnCarriedCharges ? L - layout.headerLines : L;
            // With L = 38 and n = 30, eight lines are free. Ten charges move together to the next
            // page; 40 would not fit there either, so eight stay here and 32 follow.
            if (charges.size() > L - n && charges.size() <= carriedRoom) carry();
            for (const Charge& c : charges) {
                if (n >= L) carry();
                layout.charge(form, c, totals);
                ++n;
            }
            // Closes the last page of the note and clears the totals. It runs for a party without
            // charges as well.
            footer(true);
        }

        // Writes the last number inside the open transaction; for a preview it does nothing.
        if (counter) counter->store();
        deliver(run, layout.previewTitle, formLength);
        // The notes are out: their numbers stay taken whatever follows, and
        // a Config.ini that cannot be written is said once they are kept.
        const QString notKept = counter ? counter->storeInConfig() : QString();
        // The Config.ini key is already written at this point. Should the commit fail, the key is
        // ahead of the table and the next run counts on from the higher one, which leaves a gap
        // but repeats no number.
        if (numbers) numbers->commit();
        if (!notKept.isEmpty()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(notKept, Icon::Critical);
        }
    });
}

} // namespace

// The arguments are not used; exchange, settlement and date come from the engine's request. The
// same holds for the other four routines.
void Contract_Detail(Print& engine, const QVariantList&) {
    runContract(engine, referenceLayout());
}

void Contract_Detail_Qel(Print& engine, const QVariantList&) {
    runContract(engine, qelLayout());
}

void PreCntrct_Dorrane_Detail(Print& engine, const QVariantList&) {
    runContract(engine, dorraneLayout());
}

void PreCntrct_Fennick_Detail(Print& engine, const QVariantList&) {
    runContract(engine, fennickLayout());
}

void PreCntrct_Corvast_Detail(Print& engine, const QVariantList&) {
    // The rate is read once before the run, so all notes of a run are taxed alike and a changed
    // Config.ini counts from the next run.
    runContract(engine, corvastLayout(brokerageTaxRate()));
}

} // namespace quillon::reports::preprinted
