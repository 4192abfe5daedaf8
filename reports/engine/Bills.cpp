/*
 * Prints the bills of one exchange settlement, either party by party with trades, charges and net
 * amount, or as one summary line per party and bill. The public functions create a ReportRun and
 * pass their arguments to Bill or BillSummary, whose write() checks that the settlement is billed,
 * walks rows sorted by party and hands the result to outputReport. Page breaks in both depend on
 * run.LineNo, so a printing step of Bill must add exactly the lines it prints. Trade amounts are
 * negative for buys and positive for sales, so a positive sum is a credit.
 */
#include "engine/Bills.h"

#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/TradeText.h"

#include <QDate>
#include <QHash>
#include <QMap>

#include <cmath>

namespace quillon::reports::trades {

namespace {

const QString kNoRecords = QStringLiteral("No records found.");
const QString kNotBilled = QStringLiteral("Bill Process Incomplete.");
const QString kNoBillDate = QStringLiteral("Bill Date Not Set In Settlement Master.");

// Decides the sign of charges: they are added for a broker party and subtracted for the others.
// The comparison ignores case.
bool isBroker(const QString& group) {
    return group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
}

// A missing argument reads as an empty string, so a shorter list does not run past its end.
QString argText(const QVariantList& arguments, int i) {
    return i < arguments.size() ? variantText(arguments.at(i)) : QString();
}

// A "dd/mm/yyyy" text as ISO "yyyy-mm-dd" for CDate comparisons; empty
// when it is no date.
QString isoDate(const QString& text) {
    return vb::toIsoDate(text.trimmed());
}

// Without a prompter on the host the text is dropped. Nothing is thrown here, so the caller has to
// return by itself after the message.
void showCritical(Print& engine, const QString& text) {
    if (Prompter* prompter = engine.host().prompter) prompter->message(text, Icon::Critical);
}

// --- detailed bill ----------------------------------------------------------------

struct BillRow {
    // Texts stay as the query returns them, apart from the address, which load() joins from five
    // columns. In the cash segment expiry holds the s.NseShort value and not a date.
    QString tradeDate, type, flag, group, party, name, address, scpCode, scpName, expiry, billDt, billNo;
    QString ordNo, trdNo, trdTime;
    // The sign carries the side: a buy has bQty, netPrice and amount below zero, a sale has sQty,
    // netPrice and amount above it. delQty runs the other way, t.BOpenPs for a buy and minus
    // t.SOpenPs for a sale.
    double mult = 1, bQty = 0, sQty = 0, price = 0, netPrice = 0, brok = 0, amount = 0, delQty = 0;
    double value = 0;  // format 4: the group's value
};

// Writes the detailed bills of a settlement. runBill() sets format, exchange, settlement,
// openPosition and cash before write(). The party fields change during the walk and are read by
// header(), charges(), clientFooter() and GetFinBal(), so takeParty() must run before them for a
// new party. It holds references, so engine and run have to outlive it.
struct Bill {
    Bill(Print& e, ReportRun& r) : engine(e), run(r) {}
    Print& engine;
    ReportRun& run;
    // Selects the query, the line layout and the footer shape. Format 4 reads grouped sums, the
    // others single trade sides.
    int format = 1;
    QString exchange;
    QString settlement;
    bool openPosition = false;
    bool cash = false;

    // Module state: the party's heading and the bill of the row printed.
    QString party, partyName, address, group, billNo, billDt;
    // Taken from the Settlement row at the start of write() and the same for the whole run.
    QString periodFrom, periodTo;

    Database& db() { return engine.database(); }
    QString productTable() const { return cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script"); }
    // In cash this slot is printed under the heading SCP GRP, so code that treats row.expiry as a
    // date must allow for other text.
    QString expiryColumn() const { return cash ? QStringLiteral("s.NseShort") : QStringLiteral("s.ExpiryDate"); }
    // Lines left on the page: with PageLines 60 and LineNo 57 it gives 3, just enough for a
    // product total.
    double room() const { return run.PageLines - run.LineNo; }

    // Both sides of the settlement's trades, one row per party side.
    QString sides(const SqlCondition& partyCondition) const {
        // load() reads these columns by position, so their order is fixed: 17 is the quantity, 19
        // the client price, 22 the delivery quantity. The placeholders %1 to %6 take the parts
        // that differ between buyer and seller. FlagRank sorts B, T and E in that order within a
        // day and trade type.
        const QString cols = QStringLiteral(
            "t.TradeId, t.TrdDate, t.TrdType, t.TrdFlag, p.\"Group\" AS PGroup, p.PtyCode AS Pty, p.PtyName, p.Add1, "
            "p.Add2, p.Add3, p.City, p.PinCd, t.ScpCode, t.ScpName, t.Multiplier, %1 AS Expiry, %2 AS IsBuyer, t.Qty, "
            "t.Price, %3 AS ClientPrice, t.BillDt, %4 AS BillNo, %5 AS DelQty, t.OrdNo, t.TrdNo, t.TrdTime, "
            "CASE t.TrdFlag WHEN 'B' THEN 1 WHEN 'T' THEN 2 WHEN 'E' THEN 3 ELSE 4 END AS FlagRank, %6 AS DateKey");
        const QString from =
            QStringLiteral(" FROM Trade t JOIN %1 s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode").arg(productTable());
        // The clause goes into both halves of the union, so its placeholders occur twice and
        // write() has to bind exchange, settlement and party values twice, in this order. Parties
        // of group OTHER and option trades flagged B are left out.
        const QString where = QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND p.\"Group\" <> 'OTHER' "
                                             "AND NOT (t.TrdType LIKE 'OPT%' AND t.TrdFlag = 'B')")
                              + partyCondition.andClause();
        const QString key = sqlDateKey(QStringLiteral("t.TrdDate"));
        // A trade yields one row for its buyer and one for its seller, each with that side's price
        // and bill number. The seller's open quantity is negated, so summing DelQty over a product
        // nets the two sides.
        return QStringLiteral("SELECT ")
               + cols.arg(expiryColumn(), QStringLiteral("1"), QStringLiteral("t.BuyerPrice"), QStringLiteral("t.BBillNo"),
                          QStringLiteral("t.BOpenPs"), key)
               + from + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Buyer") + where
               + QStringLiteral(" UNION ALL SELECT ")
               + cols.arg(expiryColumn(), QStringLiteral("0"), QStringLiteral("t.SellerPrice"),
                          QStringLiteral("t.SBillNo"), QStringLiteral("-t.SOpenPs"), key)
               + from + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Seller") + where;
    }

    // write() finds a new party or product by comparing a row with the previous one. The ORDER BY
    // must therefore keep a party's rows together, and a product's rows inside them, or sections
    // and totals would be printed in pieces.
    QString selection(const SqlCondition& partyCondition) const {
        if (format != 4)
            return QStringLiteral("SELECT * FROM (") + sides(partyCondition)
                   + QStringLiteral(") ORDER BY PGroup, Pty, ScpName, CAST(Expiry AS TEXT), DateKey, TrdType, FlagRank, "
                                    "TradeId");
        // The leading 0 fills the position of TradeId, so that columns 1 to 16 and 20 to 22 mean
        // the same as in the other formats. Columns 17 to 19 become bought quantity, sold quantity
        // and signed value. IsBuyer is a grouping column, so buys and sales of a party stay in
        // separate rows.
        return QStringLiteral(
                   "SELECT 0, TrdDate, TrdType, TrdFlag, PGroup, Pty, PtyName, Add1, Add2, Add3, City, PinCd, ScpCode, "
                   "ScpName, Multiplier, Expiry, IsBuyer, SUM(CASE WHEN IsBuyer = 1 THEN -Qty ELSE 0 END) AS BQty, "
                   "SUM(CASE WHEN IsBuyer = 1 THEN 0 ELSE Qty END) AS SQty, "
                   "ROUND(SUM(CASE WHEN IsBuyer = 1 THEN -ClientPrice ELSE ClientPrice END * Qty * Multiplier), 4), "
                   "BillDt, BillNo, SUM(DelQty), FlagRank, DateKey FROM (")
               + sides(partyCondition)
               + QStringLiteral(") GROUP BY DateKey, TrdDate, TrdType, TrdFlag, FlagRank, PGroup, Pty, PtyName, Add1, "
                                "Add2, Add3, City, PinCd, ScpCode, ScpName, Multiplier, IsBuyer, Expiry, BillDt, BillNo "
                                "ORDER BY PGroup, Pty, ScpName, CAST(Expiry AS TEXT), DateKey, TrdType, FlagRank, IsBuyer DESC");
    }

    BillRow load(const RowCursor& r) const {
        BillRow row;
        row.tradeDate = r.text(1);
        row.type = r.text(2);
        row.flag = r.text(3);
        row.group = r.text(4);
        row.party = r.text(5);
        row.name = r.text(6);
        // Empty parts are joined too, so an empty Add2 leaves two spaces in a row; header() trims
        // just the ends.
        QStringList parts;
        for (int c = 7; c <= 11; ++c) parts << r.text(c);
        row.address = parts.join(u' ');
        row.scpCode = r.text(12);
        row.scpName = r.text(13);
        row.mult = r.number(14);
        row.expiry = r.text(15);
        const bool buyer = r.number(16) != 0;
        row.billDt = r.text(20);
        row.billNo = r.text(21);
        row.delQty = r.number(22);
        // The grouped columns already hold signed sums and are taken as they are. Prices,
        // brokerage and the order and trade fields keep their defaults, which the format 4 line
        // does not read.
        if (format == 4) {
            row.bQty = r.number(17);
            row.sQty = r.number(18);
            row.value = r.number(19);
            row.amount = row.value;
            return row;
        }
        const double qty = r.number(17);
        // A buy of 100 at client price 50.25 with multiplier 1 gives bQty -100, netPrice -50.25
        // and amount -5025; a sale of 40 at 51.5 gives sQty 40 and amount 2060. The amount is
        // built from the unsigned qty, because netPrice already has the sign. With bQty in its
        // place the debit would turn into a credit.
        row.bQty = buyer ? -qty : 0;
        row.sQty = buyer ? 0 : qty;
        row.price = r.number(18);
        row.netPrice = buyer ? -to4(r.number(19)) : to4(r.number(19));
        // A market price of 50 and a client price of 50.25 give -0.25. The detail lines print the
        // absolute value, and priceText() compares it with the market price.
        row.brok = row.price - std::fabs(row.netPrice);
        row.amount = row.netPrice * qty * row.mult;
        row.ordNo = r.text(23);
        row.trdNo = r.text(24);
        row.trdTime = r.text(25);
        return row;
    }

    // --- page header and footer ---------------------------------------------------
    void header() {
        // The result goes into LineNo at the end, since the lines below come on top of this block.
        int lines = run.ownerBlock();
        ReportWriter& out = run.out();
        out.endLine();
        // The bill number field counts its two emphasis codes (4 bytes).
        const QString tail = QStringLiteral("/") + billNo;
        // With a 3-byte exchange and a 7-byte tail the width is 4 + 3 + 7 = 14, so 11 blanks
        // precede them and 11 + 3 + 7 = 21 visible characters follow the 57 fixed ones. The line
        // ends at column 78, as the BILL DATE line does with 35 + 4 + 14 + 25. When the field is
        // too wide, the end of the tail is cut.
        const qsizetype width = 4 + byteWidth(exchange) + byteWidth(tail);
        out.print(QStringLiteral("TO,") + blanks(36) + QStringLiteral("BILL NO.    :     ") + blanks(25 - width))
            .code(PrinterCode::BoldOn).print(exchange).code(PrinterCode::BoldOff)
            .print(width > 25 ? tail.left(std::max<qsizetype>(0, 25 - 4 - byteWidth(exchange))) : tail)
            .endLine();
        out.code(PrinterCode::BoldOn)
            .print(fieldLeft((party + QStringLiteral(" - ") + partyName).trimmed().toUpper(), 35))
            .code(PrinterCode::BoldOff)
            .print(blanks(4) + QStringLiteral("BILL DATE   : ") + fieldRight(billDt, 25))
            .endLine();
        // Condensed characters are narrower, so 19 blanks stand here where the line above has 4:
        // 19 + 14 + 25 = 58 leaves 20 normal columns for the 35 condensed ones within the same 78.
        out.code(PrinterCode::CondensedOn).print(fieldLeft(address.trimmed().toUpper(), 35))
            .code(PrinterCode::CondensedOff)
            .print(blanks(19) + QStringLiteral("BILL PERIOD : ") + fieldRight(periodFrom + QStringLiteral(" - ") + periodTo, 25))
            .endLine();
        out.line(ruleLine());
        const QStringList headings = headingLines();
        for (const QString& h : headings) {
            // The headings of formats 2 and 3 are longer than a normal line and have to be
            // condensed just like their detail lines, or the columns would not meet.
            if (format == 2 || format == 3)
                out.code(PrinterCode::CondensedOn).print(h).code(PrinterCode::CondensedOff).endLine();
            else
                out.line(h);
        }
        out.line(ruleLine());
        // Eight lines follow the owner block: a blank, three with party and bill data, a rule, two
        // headings and a rule. The count is assigned and not added, which starts the new page. A
        // line added to this header must raise the 8.
        run.LineNo = lines + 8;
    }

    // Each branch returns exactly two strings, and header() counts on that. The widths follow the
    // fields of detail(), so the two have to be changed together.
    QStringList headingLines() const {
        if (format == 2) {
            const QString n1 = cash ? fieldLeft(QStringLiteral("SCRIPT"), 14) : fieldLeft(QStringLiteral("SERIES NAME"), 14);
            const QString n2 = cash ? fieldLeft(QStringLiteral("NAME"), 14) : blanks(14);
            return {QStringLiteral("TRADE  TY  ") + n1 + blanks(25) + (cash ? QStringLiteral("SCP") : QStringLiteral("EXP"))
                        + blanks(4) + QStringLiteral("   BUY   ") + QStringLiteral("  SALE   ")
                        + QStringLiteral("    MARKET   ") + QStringLiteral(" BROKARAGE   ")
                        + QStringLiteral("       NET   ") + QStringLiteral("   MULTI ") + QStringLiteral("     CREDIT(+)"),
                    QStringLiteral("DATE   PE  ") + n2 + blanks(25) + (cash ? QStringLiteral("GRP") : QStringLiteral("DT."))
                        + blanks(4) + QStringLiteral("   QTY   ") + QStringLiteral("   QTY   ")
                        + QStringLiteral("      RATE") + blanks(16) + QStringLiteral("     PRICE   ")
                        + QStringLiteral("   PLIER ") + QStringLiteral("      DEBIT(-)")};
        }
        if (format == 3) {
            // Puts one space before each item, matching the single space that detail() writes
            // between the fields of format 3.
            auto items = [](std::initializer_list<const char*> list) {
                QString text;
                for (const char* item : list) text += u' ' + QString::fromLatin1(item);
                return text;
            };
            return {QStringLiteral("TRADE TY ") + fieldLeft(QStringLiteral("SERIES NAME"), 14) + blanks(15)
                        + QStringLiteral("EXP") + blanks(3) + fieldLeft(QStringLiteral("ORD."), 17) + u' '
                        + fieldLeft(QStringLiteral("TRD."), 8) + u' ' + fieldLeft(QStringLiteral("TRD."), 8)
                        + items({"   BUY", "  SALE", "    MARKET", "   BROK.", "       NET", "   CREDIT(+)"}),
                    QStringLiteral("DATE  PE") + blanks(30) + QStringLiteral("DT.") + blanks(3)
                        + fieldLeft(QStringLiteral("NO."), 17) + u' ' + fieldLeft(QStringLiteral("NO."), 8) + u' '
                        + fieldLeft(QStringLiteral("TIME"), 8) + items({"   QTY", "   QTY", "      RATE"}) + blanks(10)
                        + QStringLiteral("     PRICE") + items({"    DEBIT(-)"})};
        }
        // Both cash headings come to 9 + 28 + 43 = 80 columns, the width of the cash detail line,
        // so the amounts end under their title.
        if (cash)
            return {QStringLiteral("TRADE TY ") + fieldLeft(QStringLiteral("SCRIPT"), 28)
                        + QStringLiteral("SCP    BUY   SALE      TRADE      CREDIT(+)"),
                    QStringLiteral("DATE  PE ") + fieldLeft(QStringLiteral("NAME"), 28)
                        + QStringLiteral("GRP    QTY    QTY      PRICE       DEBIT(-)")};
        return {QStringLiteral("TRADE TY ") + fieldLeft(QStringLiteral("SERIES"), 16)
                    + QStringLiteral("EXP    BUY   SALE      TRADE    MULTI      CREDIT(+)"),
                QStringLiteral("DATE  PE ") + fieldLeft(QStringLiteral("NAME"), 16)
                    + QStringLiteral("DT.    QTY    QTY      PRICE    PLIER       DEBIT(-)")};
    }

    void footer() { run.pageFooter(true); }

    // A page break inside a party's section: the page filled, its footer, and
    // the header of the next page.
    void newPage() {
        // takeParty() is not called here, so the next header repeats the party and bill number
        // taken last.
        run.Page_Spool();
        footer();
        header();
    }

    void takeParty(const BillRow& row) {
        // write() calls this before the first header of a party, and again when a page fills up
        // inside a party, so that the header shows the bill of the row printed next.
        party = row.party;
        partyName = row.name;
        address = row.address;
        group = row.group;
        billNo = row.billNo;
        billDt = row.billDt;
    }

    // --- detail line ----------------------------------------------------------------
    QString priceText(const BillRow& row) const {
        if (format == 4) {
            // A buy group has its quantity in bQty, a sale group in sQty. Buys of 100 at 50.25 and
            // 100 at 50.75 give -10100 / -200 = 50.5, the average price.
            const double divisor = row.bQty != 0 ? row.bQty : row.sQty;
            // A group whose bought and sold quantities are both 0 has no
            // average price.
            return fmt4(divisor == 0 ? 0.0 : std::fabs(row.value / divisor));
        }
        // The net price normally loses its sign. It is kept when the brokerage is larger than the
        // market price: a market price of 1 and a buy at 2.5 give brok -1.5, and -2.5 is printed.
        return fmt4(std::fabs(row.brok) > row.price ? row.netPrice : std::fabs(row.netPrice));
    }

    void detail(const BillRow& row) {
        ReportWriter& out = run.out();
        // The first five characters of a dd/mm/yyyy text keep day and month.
        const QString date = fieldRight(row.tradeDate.left(5), 5);
        const QString bought = quantityText(row.bQty);
        const QString sold = quantityText(row.sQty);
        if (format == 1 || format == 4) {
            if (cash) {
                // These fields add up to 80 columns, so the amount ends in the same column as the
                // dashes and the amount of productTotal().
                out.line(date + u' ' + fieldRight(row.flag, 2) + u' ' + fieldLeft(row.scpName, 23) + blanks(3)
                         + fieldRight(row.expiry, 5) + u' ' + fieldRight(bought, 6) + u' ' + fieldRight(sold, 6) + u' '
                         + fieldRight(priceText(row), 10) + u' ' + numberRight(fmt2(row.amount), 14));
            } else {
                // Name and expiry are condensed to leave space for the multiplier column.
                // Condensed print must end before the quantities, or the rest of the line would
                // shrink and leave its columns.
                out.print(date + u' ' + fieldRight(row.flag, 2) + u' ')
                    .code(PrinterCode::CondensedOn)
                    .print(fieldLeft(row.scpName, 23) + blanks(4) + fieldRight(row.expiry.left(5), 5))
                    .code(PrinterCode::CondensedOff)
                    .print(QStringLiteral(" ") + fieldRight(bought, 6) + u' ' + fieldRight(sold, 6) + u' '
                           + fieldRight(priceText(row), 10) + u' ' + numberRight(fmt4(row.mult), 8) + u' '
                           + numberRight(fmt2(row.amount), 14))
                    .endLine();
            }
        } else if (format == 2) {
            out.code(PrinterCode::CondensedOn)
                .print(date + blanks(2) + fieldRight(row.flag, 2) + blanks(2) + fieldLeft(row.scpName, 38) + u' '
                       + fieldLeft(row.expiry.left(5), 5) + blanks(2) + fieldRight(bought, 6) + blanks(3)
                       + fieldRight(sold, 6) + blanks(3) + numberRight(fmt4(row.price), 10) + blanks(3)
                       + numberRight(fmt4(std::fabs(row.brok)), 10) + blanks(3) + fieldRight(priceText(row), 10)
                       + blanks(3) + numberRight(fmt4(row.mult), 8) + u' ' + numberRight(fmt2(row.amount), 14))
                .code(PrinterCode::CondensedOff)
                .endLine();
        } else {
            out.code(PrinterCode::CondensedOn)
                .print(date + u' ' + fieldRight(row.flag, 2) + u' ' + fieldLeft(row.scpName, 28) + u' '
                       + fieldLeft(row.expiry.left(5), 5) + u' ' + fieldLeft(row.ordNo, 17) + u' '
                       + fieldLeft(row.trdNo, 8) + u' ' + fieldRight(timeText(row.trdTime), 8) + u' '
                       + fieldRight(bought, 6) + u' ' + fieldRight(sold, 6) + u' ' + numberRight(fmt4(row.price), 10)
                       + u' ' + numberRight(fmt4(std::fabs(row.brok)), 8) + u' ' + fieldRight(priceText(row), 10)
                       + u' ' + numberRight(fmt2(row.amount), 12))
                .code(PrinterCode::CondensedOff)
                .endLine();
        }
        ++run.LineNo;
    }

    // --- product total ------------------------------------------------------------------
    void productTotal(double amount, double delivery) {
        while (room() < 3) newPage();
        // The check above reserves the three lines written here, dashes, total and a blank, so
        // that a total is not split over two pages.
        ReportWriter& out = run.out();
        out.line(blanks(format == 3 ? 70 : 66) + QString(format == 3 ? 10 : 14, u'-'));
        if (format == 2 || format == 3) {
            out.spc(63).code(PrinterCode::CondensedOn).print(QStringLiteral("SERIES TOTAL ->"))
                .code(PrinterCode::BoldOn).print(numberRight(fmt2(amount), 14)).code(PrinterCode::BoldOff)
                .code(PrinterCode::CondensedOff).endLine();
        } else if (cash) {
            // A delivery of zero leaves the field blank. A positive one is printed under the BUY
            // column, a negative one under SALE.
            const QString quantity = delivery == 0 ? QString() : fmt0(std::fabs(delivery));
            const bool underBought = delivery > 0;
            out.spc(9).code(PrinterCode::BoldOn).print(QStringLiteral("SCRIPT TOTAL ->")).code(PrinterCode::BoldOff)
                .spc(13);
            // Both ways reach column 66 before the amount: 37 + 10 + 19 for a positive delivery
            // and 37 + 7 + 10 + 12 otherwise. A change to one of these widths needs its
            // counterpart changed too.
            if (!underBought) out.spc(7);
            out.code(PrinterCode::BoldOn).print(fieldRight(quantity, 10)).code(PrinterCode::BoldOff)
                .spc(underBought ? 19 : 12)
                .code(PrinterCode::BoldOn).print(numberRight(fmt2(amount), 14)).code(PrinterCode::BoldOff).endLine();
        } else {
            out.spc(9).print(QStringLiteral("SERIES TOTAL ->")).spc(42)
                .code(PrinterCode::BoldOn).print(numberRight(fmt2(amount), 14)).code(PrinterCode::BoldOff).endLine();
        }
        out.endLine();
        run.LineNo += 3;
    }

    // --- charges ------------------------------------------------------------------------
    void charges() {
        struct Charge {
            QString group, name;
            double amount;
        };
        QList<Charge> rows;
        // The rows are collected before printing. When the query fails the method returns here, so
        // no partial list is printed and LineNo is unchanged.
        if (!skipFailure([&] {
                QSqlQuery q = db().exec(
                    QStringLiteral("SELECT p.\"Group\", c.GlName, SUM(c.ChrgAmt) FROM ChrgReg c JOIN Party p ON "
                                   "p.PtyCode = c.PtyCode WHERE c.ExCode = ? AND c.SettCode = ? AND c.PtyCode = ? "
                                   "GROUP BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName "
                                   "ORDER BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName"),
                    {exchange, settlement, party});
                while (q.next()) rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
            }))
            return;
        if (rows.isEmpty()) return;
        // The check is made once for the whole list, before its first line, so the charges move to
        // the next page together when they do not fit.
        if (rows.size() > room()) newPage();
        ReportWriter& out = run.out();
        for (const Charge& c : rows) {
            // A charge of 25.5 is a debit of -25.5 for an ordinary party and a credit of 25.5 for
            // a broker.
            const QString amount = numberRight(fmt2(isBroker(c.group) ? c.amount : -c.amount), 12);
            if ((format == 1 || format == 4) && cash) {
                out.line(blanks(9) + fieldLeft(c.name, 29) + blanks(30) + amount);
            } else {
                const int gap = format == 2 ? 31 : format == 3 ? 40 : 37;
                out.spc(9).code(PrinterCode::CondensedOn).print(fieldLeft(c.name, 29)).code(PrinterCode::CondensedOff)
                    .spc(gap).print(amount).endLine();
            }
            ++run.LineNo;
        }
    }

    // --- client footer ------------------------------------------------------------------
    void clientFooter() {
        // The three reads below have separate skipFailure() calls. When one fails, the figures it
        // has not set yet keep these starting values and the footer is still printed.
        double squareUp = 0, net = 0, bf = 0, cf = 0;
        bool haveMargin = false;
        double previous = 0, current = 0;
        // Format 1 shows the gross sums, the others the net: a buy worth 1000 and a sale worth
        // 400, both flagged B, give 1400 gross and 600 net.
        const bool netBfCf = format != 1;
        skipFailure([&] {
            struct Product {
                double qty = 0, open = 0, amount = 0;
            };
            QMap<QString, Product> products;
            QSqlQuery q = db().exec(
                partyTradesSql(QStringLiteral("t.ScpCode, t.TrdFlag, t.Qty, t.Multiplier, t.Buyer, t.BuyerPrice, "
                                              "t.Seller, t.SellerPrice, t.BOpenPs, t.SOpenPs, t.BBillOpn, t.SBillOpn"),
                               QStringLiteral(" FROM Trade t"),
                               QStringLiteral("+t.ExCode = ? AND +t.SettCode = ? AND NOT (t.TrdType LIKE 'OPT%' AND "
                                              "t.TrdFlag = 'B')")),
                partyTradesValues(party, {exchange, settlement}));
            double bfGross = 0, bfNet = 0, cfGross = 0, cfNet = 0;
            while (q.next()) {
                Product& p = products[q.value(0).toString()];
                const QString flag = q.value(1).toString().toUpper();
                const double qty = q.value(2).toDouble();
                const double mult = q.value(3).toDouble();
                // Adds one side of the trade to its product. A trade with the party on both sides
                // passes through twice, and its quantities cancel out.
                auto sides = [&](bool sale) {
                    const double price = to4(q.value(sale ? 7 : 5).toDouble());
                    // The open quantity comes from BOpenPs and SOpenPs in cash, and from BBillOpn
                    // and SBillOpn otherwise.
                    const double open = cash ? q.value(sale ? 9 : 8).toDouble() : q.value(sale ? 11 : 10).toDouble();
                    const double value = qty * price * mult;
                    const double sign = sale ? 1 : -1;
                    p.qty += sign * qty;
                    // The absolute value drops a sign the stored quantity may have, so the side
                    // alone decides whether it is added or subtracted.
                    p.open += sign * std::fabs(open * price * mult);
                    p.amount += sign * value;
                    // These sums are kept beside the product totals: trades flagged B or C also
                    // stay part of the net amount.
                    if (flag == QLatin1String("B")) {
                        bfGross += value;
                        bfNet += sign * value;
                    } else if (flag == QLatin1String("C")) {
                        cfGross += value;
                        cfNet += sign * value;
                    }
                };
                if (q.value(6).toString().compare(party, Qt::CaseInsensitive) == 0) sides(true);
                if (q.value(4).toString().compare(party, Qt::CaseInsensitive) == 0) sides(false);
            }
            for (const Product& p : products) {
                // The open part is taken out as long as a quantity is left over. Buying 100 at 50
                // with 40 still open and selling 60 at 55 gives an amount of -1700 and an open
                // value of -2000, so the result is 300, which is 60 times 5. With a net quantity
                // of zero the whole amount counts.
                squareUp += p.amount - (p.qty != 0 ? p.open : 0);
                net += p.amount;
            }
            bf = to2(std::fabs(netBfCf ? bfNet : bfGross));
            cf = to2(std::fabs(netBfCf ? cfNet : cfGross));
        });
        skipFailure([&] {
            // Rounding the sum of each account before adding it keeps the net amount in step with
            // the charge lines, which are printed per account as well.
            QSqlQuery q = db().exec(QStringLiteral("SELECT SUM(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND SettCode = ? "
                                                   "AND PtyCode = ? GROUP BY GlCode, GlName"),
                                    {exchange, settlement, party});
            while (q.next()) net += (isBroker(group) ? 1 : -1) * to2(q.value(0).toDouble());
        });
        skipFailure([&] {
            const double r = marginPercent(exchange);
            QSqlQuery q = db().exec(QStringLiteral("SELECT COUNT(*), SUM(m.CrAmt), SUM(m.DrAmt) FROM MrgnReg m JOIN "
                                                   "Settlement s ON s.ExCode = m.ExCode AND s.SettCode = m.SettCode "
                                                   "AND s.SettDtTo = m.TrdDate WHERE m.ExCode = ? AND m.SettCode = ? "
                                                   "AND m.PtyCode = ?"),
                                    {exchange, settlement, party});
            // An aggregate without GROUP BY returns a row even when nothing matches, so the count
            // tells whether there is a margin. The sums are then scaled by the percentage: 2000 at
            // 50 percent gives 1000.
            if (q.next() && q.value(0).toInt() > 0) {
                haveMargin = true;
                previous = q.value(1).toDouble() * r / 100;
                current = q.value(2).toDouble() * r / 100;
            }
        });
        // The test is strict, so a result of exactly zero is marked L, and a net amount of zero on
        // the next line is marked DR.
        const QString sq = numberRight(fmt2(squareUp) + (squareUp > 0 ? QStringLiteral(" P") : QStringLiteral(" L")), 12);
        const QString netText = numberRight(fmt2(net) + (net > 0 ? QStringLiteral(" CR") : QStringLiteral(" DR")), 16);
        // Without a margin row a bare 0 is printed, while a margin that was found goes through
        // fmt2() even if it is zero.
        auto margin = [&](double v) { return fieldRight(haveMargin ? fmt2(v) : QStringLiteral("0"), 9); };
        ReportWriter& out = run.out();
        out.endLine();
        // Cash bills in formats 1 and 4 leave out the B/F, C/F and margin fields. Either shape
        // prints a blank and two lines, which is why LineNo grows by 3 in both cases.
        const bool twoLine = !cash || format == 2 || format == 3;
        if (!twoLine) {
            out.line(QStringLiteral("  SQR.UP P/L") + blanks(52) + QStringLiteral("   NET AMT CR/DR"));
            out.print(sq + blanks(52)).code(PrinterCode::BoldOn).print(netText).code(PrinterCode::BoldOff).endLine();
        } else {
            const int width = format == 1 ? 10 : 9;
            // Width and gap balance each other in formats 1 and 4, 10 + 14 and 9 + 15, so the net
            // amount stays in one column. In formats 2 and 3 it stands three columns further
            // right, 9 + 18.
            const int gap = format == 1 ? 14 : format == 4 ? 15 : 18;
            out.line(QStringLiteral("  SQR.UP P/L  B/F ") + numberRight(fmt0(bf), width) + QStringLiteral("  DR MRGN ")
                     + margin(current) + blanks(gap) + QStringLiteral("   NET AMT CR/DR"));
            out.print(sq + QStringLiteral("  C/F ") + numberRight(fmt0(cf), width) + QStringLiteral("  CR MRGN ")
                      + margin(previous) + blanks(gap))
                .code(PrinterCode::BoldOn).print(netText).code(PrinterCode::BoldOff).endLine();
        }
        run.LineNo += 3;
        if (openPosition) writeOpenPosition();
    }

    // --- open position ------------------------------------------------------------------
    void writeOpenPosition() {
        struct Position {
            QString type, name, expiry;
            double net, lot;
        };
        QList<Position> rows;
        if (!skipFailure([&] {
                // A constant takes the lot column in cash, where the quantity is printed without a
                // lot count.
                const QString lot = cash ? QStringLiteral("1") : QStringLiteral("s.MktLot");
                const QString sides = partyTradesSql(
                    QStringLiteral("t.ExCode, t.SettCode, t.TrdType, t.ScpCode, t.ScpName, t.Multiplier, t.Qty, "
                                   "t.Buyer, t.Seller"),
                    QStringLiteral(" FROM Trade t"),
                    QStringLiteral("+t.ExCode = ? AND +t.SettCode = ? AND t.TrdFlag <> 'C'"));
                // The two party values come first because their placeholders stand in the outer
                // SELECT, ahead of the subquery put in at %3. In another order the party would be
                // compared with the exchange.
                QVariantList values = {party, party};
                values += partyTradesValues(party, {exchange, settlement});
                // The net quantity is sold minus bought, so 150 bought and none sold gives -150.
                // HAVING drops the products that come out even.
                QSqlQuery q = db().exec(
                    QStringLiteral("SELECT x.TrdType, x.ScpName, %1 AS Expiry, %2, "
                                   "SUM(CASE WHEN x.Seller = ? THEN x.Qty ELSE 0 END) - "
                                   "SUM(CASE WHEN x.Buyer = ? THEN x.Qty ELSE 0 END) AS NetQty "
                                   "FROM (%3) x JOIN %4 s ON s.ExCode = x.ExCode AND s.ScpCode = x.ScpCode "
                                   "GROUP BY x.SettCode, x.TrdType, x.ScpCode, x.ScpName, Expiry, x.Multiplier, %2 "
                                   "HAVING NetQty <> 0 ORDER BY x.SettCode, x.TrdType, x.ScpName, CAST(Expiry AS TEXT)")
                        .arg(expiryColumn(), lot, sides, productTable()),
                    values);
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(4).toDouble(), q.value(3).toDouble()});
            }))
            return;
        if (rows.isEmpty()) return;
        const QString title = format == 3 ? (cash ? QStringLiteral("*DELIVERY POSITION*") : QStringLiteral(" *OPEN POSITION* "))
                                          : (cash ? QStringLiteral("* DELIVERY POSITION *")
                                                  : QStringLiteral(" * OPEN POSITION * "));
        const QString columnTitle = cash ? QStringLiteral("GROUP ") : QStringLiteral("EXP.DT");
        // Writes the five heading lines and counts them. The argument picks the column titles used
        // after a page break.
        auto block = [&](bool second) {
            ReportWriter& out = run.out();
            out.endLine();
            out.spc(30).code(PrinterCode::BoldOn).print(title).code(PrinterCode::BoldOff).endLine();
            out.endLine();
            if (!second)
                out.line(QStringLiteral("SCRIPT NAME") + blanks(19) + columnTitle + blanks(9) + QStringLiteral("BUY QTY")
                         + blanks(8) + QStringLiteral("SALE QTY "));
            else
                out.line(QStringLiteral("SCRIPT NAME") + blanks(19) + columnTitle + blanks(1)
                         + QStringLiteral("BUY QTY.  ") + blanks(6) + QStringLiteral("SALE QTY."));
            out.line(QString(29, u'-') + u' ' + QString(6, u'-') + u' ' + QString(15, u'-') + u' ' + QString(15, u'-'));
            run.LineNo += 5;
        };
        // Eight lines cover the five of the heading and three more, so the heading does not end a
        // page on its own.
        if (room() >= 8) {
            block(false);
        } else {
            newPage();
            block(true);
        }
        const QString billIso = isoDate(billDt);
        bool first = true;
        for (const Position& p : rows) {
            if (p.type.left(3).compare(QLatin1String("OPT"), Qt::CaseInsensitive) == 0) {
                // Options that expired on or before the bill date are skipped. ISO texts compare
                // in calendar order, so a text comparison is enough. If either date is empty, the
                // position is kept.
                const QString expiryIso = isoDate(p.expiry);
                if (!expiryIso.isEmpty() && !billIso.isEmpty() && expiryIso <= billIso) continue;
            }
            // The first printed line needs no check, because the heading was just placed with room
            // below it. Skipped options leave the flag set.
            if (!first && room() < 3) {
                newPage();
                block(true);
            }
            first = false;
            QString quantity = fmt0(std::fabs(p.net));
            if (!cash) {
                // A net of -150 with a lot of 50 prints as 150 (  3). A lot of 0 shows 0 lots and
                // avoids a division by zero.
                const QString lots = p.lot != 0 ? fmt0(std::fabs(p.net) / p.lot) : QStringLiteral("0");
                quantity += QStringLiteral(" (") + fieldRight(lots, 3) + u')';
            }
            // Net is sold minus bought, so a negative value belongs in the buy column and is shown
            // there without its sign.
            const QString bought = p.net < 0 ? quantity : QString();
            const QString sold = p.net > 0 ? quantity : QString();
            run.out().line(fieldLeft(p.name, 29) + u' ' + fieldLeft(p.expiry.left(5), 5) + u' ' + fieldRight(bought, 15)
                           + blanks(2) + fieldRight(sold, 15));
            ++run.LineNo;
        }
    }

    // --- financial balance --------------------------------------------------------------
    QString GetFinBal(const QString& asOf) {
        QString text;
        skipFailure([&] {
            const QString book = engine.OpeningBook();
            QString sql = QStringLiteral("SELECT COUNT(*), SUM(l.CAmt), SUM(l.DAmt) FROM Ledger l JOIN Party p ON "
                                         "p.PtyCode = l.PtyCode WHERE l.PtyCode = ? AND p.Type = 'CUSTOMER' AND "
                                         "(CDate(l.Dt) <= ?");
            QVariantList values = {party, isoDate(asOf)};
            if (!book.isEmpty()) {
                sql += QStringLiteral(" OR l.BookCode = ?");
                values << book;
            }
            // The bracket opened before CDate closes here, which keeps the OR inside the party and
            // customer conditions. Without it, opening book rows of other parties would be added
            // to the balance.
            sql += u')';
            QSqlQuery q = db().exec(sql, values);
            // With no ledger rows the text stays empty, and the balance line ends after its label.
            if (!q.next() || q.value(0).toInt() == 0) return;
            // Credits of 500 against debits of 820.5 give -320.5, printed as 320.50 DR. A balance
            // of zero is marked CR.
            const double balance = to2(q.value(1).toDouble() - q.value(2).toDouble());
            text = fmt2(std::fabs(balance)) + (balance < 0 ? QStringLiteral(" DR") : QStringLiteral(" CR"));
        });
        return text;
    }

    void finBalLine(const QString& asOf) {
        ReportWriter& out = run.out();
        out.endLine();
        out.spc(43).print(QStringLiteral("Your Fin. Balance is ")).code(PrinterCode::BoldOn).print(GetFinBal(asOf))
            .code(PrinterCode::BoldOff).endLine();
        run.LineNo += 2;
    }

    // --- the walk -----------------------------------------------------------------------
    void write() {
        // A settlement without a nonzero BillPrc returns no row here and ends with a message
        // before a report is started.
        QSqlQuery billed = db().exec(
            QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ? AND BillPrc <> 0"),
            {exchange, settlement});
        if (!billed.next()) {
            showCritical(engine, kNotBilled);
            return;
        }
        periodFrom = billed.value(0).toString();
        periodTo = billed.value(1).toString();
        const SqlCondition partyCondition = partyCriterion(QStringLiteral("p.PtyCode"), engine.request().RptPtyFilt);
        const QString trimmedSettlement = settlement.trimmed();
        QVariantList values = {exchange, trimmedSettlement};
        values += partyCondition.values;
        values += QVariantList{exchange, trimmedSettlement};
        values += partyCondition.values;
        RowCursor rows(db(), selection(partyCondition), values);
        // The first row is read before run.start(), so an empty selection ends with a message and
        // no report. load() below depends on the cursor standing on a row.
        if (!rows.next()) {
            showCritical(engine, kNoRecords);
            return;
        }
        // A setting other than Half, including an empty one, counts as Full.
        const QString pageSize =
            run.settings().C_PrnPageSize == QLatin1String("Half") ? QStringLiteral("Half") : QStringLiteral("Full");
        run.start(run.userFileName(QStringLiteral("Bill")), pageSize, run.settings().C_DefRptLength);
        const bool finBal = printFinancialBalance();
        BillRow row = load(rows);
        // The bill date of the first row serves the balance line of the whole run, also for
        // parties whose rows carry another date.
        const QString finBalDate = row.billDt;
        qint64 copy = 1;

        // One pass prints one copy of one party's section. row mirrors the record under the
        // cursor, so whoever moves the cursor must load the row again.
        while (rows.onRow()) {
            const qint64 partyStart = rows.index();
            takeParty(row);
            QString product = row.scpCode;
            double amountTotal = 0, deliveryTotal = 0;
            header();
            // Each turn does one step and then tests again: leave the party, break the page, print
            // a total or print a row. After a page break or a total the row is still unprinted,
            // and continue brings it back with a fresh line count or cleared totals.
            for (;;) {
                if (!rows.onRow() || row.party.compare(party, Qt::CaseInsensitive) != 0) break;
                if (row.scpCode != product) {
                    if (room() <= 3) {
                        // row already belongs to the next product. The header is therefore written
                        // without takeParty() and keeps the bill of the rows whose total follows
                        // on the new page.
                        run.Page_Spool();
                        footer();
                        header();
                        continue;
                    }
                    productTotal(amountTotal, deliveryTotal);
                    amountTotal = deliveryTotal = 0;
                    product = row.scpCode;
                    continue;
                }
                if (run.LineNo >= run.PageLines) {
                    // The page is already full, so the footer follows without Page_Spool().
                    // takeParty() makes the next header show the bill number and date of the row
                    // still to be printed.
                    footer();
                    takeParty(row);
                    header();
                    continue;
                }
                detail(row);
                // Amounts are rounded before they are added, so the total equals the sum of the
                // rounded lines: twice 10.004 gives 20.00 and not 20.01.
                amountTotal += to2(row.amount);
                if (cash) deliveryTotal += row.delQty;
                // After the last row next() fails and row keeps its old content. The onRow() test
                // at the top of the loop must come before the party comparison, or that row would
                // be printed again.
                if (rows.next()) row = load(rows);
            }
            // The end of the party's section.
            if (rows.onRow() && room() <= 3) {
                // While further rows follow, the page is changed with 3 lines left; for the last
                // section the check inside productTotal() decides, which accepts exactly 3.
                run.Page_Spool();
                footer();
                header();
            }
            productTotal(amountTotal, deliveryTotal);
            charges();
            // The client footer needs 3 lines and the balance below it 2, so each is checked just
            // before printing. The position list inside clientFooter() makes its own page breaks.
            if (room() < 3) newPage();
            clientFooter();
            if (finBal) {
                if (room() < 2) newPage();
                finBalLine(finBalDate);
            }
            run.Page_Spool();
            footer();
            if (copy < run.Copies) {
                ++copy;
                // Going back to the party's first row keeps the copies of a party together: two
                // copies for parties A and B come out as A, A, B, B. The row must be loaded again,
                // because the cursor has moved past the section.
                rows.rewind(partyStart);
                row = load(rows);
                continue;
            }
            copy = 1;
        }
        outputReport(run, format == 4 ? QStringLiteral("Summarized Bill") : QStringLiteral("Detailed Bill"),
                     Announce::BeforeOutput);
    }
};

// Shared body of the four detailed formats. The fields are set before write(), since cash chooses
// the product table and format the query.
void runBill(Print& engine, const QVariantList& arguments, int format) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        Bill bill{engine, run};
        bill.format = format;
        bill.exchange = argText(arguments, 0);
        bill.settlement = argText(arguments, 1);
        // The fourth argument turns the position list on, and a shorter list leaves it off. The
        // third one is not read.
        bill.openPosition = arguments.size() > 3 && arguments.at(3).toBool();
        bill.cash = isCashSegment(bill.exchange);
        bill.write();
    });
}

// --- bill summary -------------------------------------------------------------------

struct BillSummary {
    BillSummary(Print& e, ReportRun& r) : engine(e), run(r) {}
    Print& engine;
    ReportRun& run;
    // billDate is the end date of the request and limits the ledger rows. It is not the
    // settlement's own BillDt, which write() just tests for being filled.
    QString exchange, settlement, billDate;

    Database& db() { return engine.database(); }

    void header() {
        const QStringList headings = {
            QStringLiteral("BIL PARTY  PARTY                DEBIT       CREDIT      A/C.     DEBIT       NET"),
            QStringLiteral("NO. CODE   NAME                AMOUNT       AMOUNT   BALANCE    MARGIN    AMOUNT")};
        run.pageHeader(QStringLiteral("BILLWISE SUMMARY"), headings);
    }

    void write() {
        QSqlQuery billed = db().exec(QStringLiteral("SELECT BillDt, SettDtTo FROM Settlement WHERE ExCode = ? AND "
                                                    "SettCode = ? AND BillPrc <> 0"),
                                     {exchange, settlement});
        if (!billed.next()) {
            showCritical(engine, kNotBilled);
            return;
        }
        if (billed.value(0).toString().trimmed().isEmpty()) {
            showCritical(engine, kNoBillDate);
            return;
        }
        const SqlCondition partyCondition = partyCriterion(QStringLiteral("p.PtyCode"), engine.request().RptPtyFilt);
        // %2 is the sign, -1 for the buyer and 1 for the seller. The price is rounded to 4
        // decimals before it is multiplied, at the point where the detailed bill applies to4().
        const QString side = QStringLiteral(
            "SELECT t.SettCode, p.\"Group\" AS PGroup, p.PtyCode AS Pty, p.PtyName, %1 AS BillNo, t.BillDt, "
            "%2 * t.Qty * ROUND(%3, 4) * t.Multiplier AS Amount FROM Trade t JOIN Party p ON p.PtyCode = %4 "
            "WHERE t.ExCode = ? AND t.SettCode = ? AND p.\"Group\" <> 'OTHER' "
            "AND NOT (t.TrdType LIKE 'OPT%' AND t.TrdFlag = 'B')");
        const QString sql =
            QStringLiteral("SELECT SettCode, PGroup, Pty, PtyName, BillNo, SUM(Amount) FROM (")
            + side.arg(QStringLiteral("t.BBillNo"), QStringLiteral("-1"), QStringLiteral("t.BuyerPrice"),
                       QStringLiteral("t.Buyer"))
            + partyCondition.andClause() + QStringLiteral(" UNION ALL ")
            + side.arg(QStringLiteral("t.SBillNo"), QStringLiteral("1"), QStringLiteral("t.SellerPrice"),
                       QStringLiteral("t.Seller"))
            + partyCondition.andClause()
            + QStringLiteral(") GROUP BY SettCode, PGroup, Pty, PtyName, BillNo, BillDt "
                             "ORDER BY SettCode, PGroup, Pty, BillNo");
        // The values follow the text of the union: exchange, settlement and party filter for the
        // buyer half, then the same again for the seller half.
        QVariantList values = {exchange, settlement.trimmed()};
        values += partyCondition.values;
        values += QVariantList{exchange, settlement.trimmed()};
        values += partyCondition.values;

        // Ledger balances as of the bill date, opening book rows whatever
        // their date, read once.
        QHash<QString, double> balances;
        {
            QString ledgerSql = QStringLiteral("SELECT l.PtyCode, SUM(l.CAmt) - SUM(l.DAmt) FROM Ledger l JOIN Party p "
                                               "ON p.PtyCode = l.PtyCode WHERE p.Type = 'CUSTOMER' AND "
                                               "(CDate(l.Dt) <= ?");
            QVariantList ledgerValues = {isoDate(billDate)};
            if (!engine.OpeningBook().isEmpty()) {
                ledgerSql += QStringLiteral(" OR l.BookCode = ?");
                ledgerValues << engine.OpeningBook();
            }
            // The closing bracket keeps the opening book condition inside the customer and party
            // filters. The values keep the same order: date, opening book if there is one, then
            // the filter.
            ledgerSql += u')' + partyCondition.andClause() + QStringLiteral(" GROUP BY p.\"Group\", l.PtyCode, p.PtyName");
            ledgerValues += partyCondition.values;
            // Party codes are stored in upper case and looked up in upper case below, so a
            // difference in case does not lose a balance.
            QSqlQuery q = db().exec(ledgerSql, ledgerValues);
            while (q.next()) balances.insert(q.value(0).toString().toUpper(), to2(q.value(1).toDouble()));
        }
        QSqlQuery chargeQuery = db().prepare(
            QStringLiteral("SELECT SUM(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND SettCode = ? AND PtyCode = ?"));
        // The margin of the settlement's last day, of this exchange only.
        QSqlQuery marginQuery = db().prepare(
            QStringLiteral("SELECT SUM(m.DrAmt) FROM MrgnReg m JOIN Settlement s ON s.ExCode = m.ExCode AND "
                           "s.SettCode = m.SettCode AND s.SettDtTo = m.TrdDate WHERE m.ExCode = ? AND "
                           "m.SettCode = ? AND m.PtyCode = ?"));

        run.start(QStringLiteral("BillSumm.txt"));
        RowCursor rows(db(), sql, values);
        const double L = run.PageLines;
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64 copyNo) {
                // Every copy reads the rows again from before the first one.
                if (copyNo > 1) rows.rewind(-1);
                double debitTotal = 0, creditTotal = 0, balanceTotal = 0, marginTotal = 0, netTotal = 0;
                header();
                while (rows.next()) {
                    // The test comes before a row is printed, so a page filled exactly by the last
                    // row is left for the totals to deal with.
                    if (run.LineNo >= L) {
                        run.pageFooter();
                        header();
                    }
                    const QString sett = rows.text(0);
                    const QString group = rows.text(1);
                    const QString pty = rows.text(2);
                    const double amount = rows.number(5);
                    Database::execPrepared(chargeQuery, {exchange, sett, pty});
                    // The value has to be read before finish(), which ends the result so that the
                    // prepared query can run for the next row. Without charges the sum is null and
                    // reads as 0.
                    const double charges = chargeQuery.next() ? to2(chargeQuery.value(0).toDouble()) : 0;
                    chargeQuery.finish();
                    // An amount of -5025 with charges of 25.5 becomes -5050.5 and is printed as a
                    // debit. For a broker it becomes -4999.5.
                    const double net = isBroker(group) ? amount + charges : amount - charges;
                    // A party that is not a customer, or has no ledger rows, has no entry and
                    // counts as 0.
                    const double balance = vb::Round(balances.value(pty.toUpper(), 0));
                    Database::execPrepared(marginQuery, {exchange, sett, pty});
                    double margin = marginQuery.next() ? vb::Round(marginQuery.value(0).toDouble()) : 0;
                    marginQuery.finish();
                    // A balance of 1200 and a margin of 300 leave 900. For a broker the margin
                    // becomes -300 and the last column shows 1500.
                    if (isBroker(group)) margin = -margin;
                    const double afterMargin = balance - margin;

                    const QString billNo = rows.text(4);
                    const qsizetype slash = billNo.indexOf(u'/');
                    const QString debit = net < 0 ? fmt2(std::fabs(net)) : QString();
                    const QString credit = net >= 0 ? fmt2(net) : QString();
                    // Prints three characters of the bill number, starting two after the slash:
                    // X/AB123 gives 123. Without a slash indexOf() returns -1, and the text is
                    // taken from its third character.
                    run.line(fieldLeft(billNo.mid(slash + 1 + 2), 3) + u' ' + fieldLeft(pty, 6) + u' '
                             + fieldLeft(rows.text(3), 13) + u' ' + fieldRight(debit, 12) + u' ' + fieldRight(credit, 12)
                             + u' ' + numberRight(fmt0(balance), 9) + u' ' + numberRight(fmt0(margin), 9) + u' '
                             + numberRight(fmt0(afterMargin), 9));
                    // Totals are added up from the printed texts, so they agree with the columns
                    // above even where printing dropped decimals. An empty debit or credit counts
                    // as 0.
                    auto value = [](const QString& text) { return text.isEmpty() ? 0.0 : vb::Val(text); };
                    debitTotal += value(debit);
                    creditTotal += value(credit);
                    balanceTotal += value(fmt0(balance));
                    marginTotal += value(fmt0(margin));
                    netTotal += value(fmt0(afterMargin));
                }
                if (L - run.LineNo < 3) {
                    // The blank, the dashes and the total need three lines. With fewer left, the
                    // block moves to the next page as a whole.
                    run.Page_Spool();
                    run.pageFooter();
                    header();
                }
                run.line();
                // The 25 blanks span the bill number, code and name columns with their spaces: 3 +
                // 1 + 6 + 1 + 13 + 1.
                run.line(blanks(25) + QString(12, u'-') + u' ' + QString(12, u'-') + u' ' + QString(9, u'-') + u' '
                         + QString(9, u'-') + u' ' + QString(9, u'-'));
                // Debit, credit and margin totals are printed without a sign, while the balance
                // and net totals keep theirs.
                run.line(blanks(9) + QStringLiteral("TOTAL AMOUNT") + blanks(4) + numberRight(fmt2(std::fabs(debitTotal)), 12)
                         + u' ' + numberRight(fmt2(std::fabs(creditTotal)), 12) + u' ' + numberRight(fmt0(balanceTotal), 9)
                         + u' ' + numberRight(fmt0(std::fabs(marginTotal)), 9) + u' ' + numberRight(fmt0(netTotal), 9));
            },
            [&] { run.pageFooter(); });
        outputReport(run, QStringLiteral("Billwise Summary"), Announce::BeforeOutput);
    }
};

} // namespace

// Prints one line per trade side, and outside the cash segment its footer shows the gross B/F and
// C/F sums.
void DetailBill_DetailF1(Print& engine, const QVariantList& arguments) {
    runBill(engine, arguments, 1);
}
// Prints condensed lines that show the market rate and the brokerage beside the net price.
void DetailBill_DetailF2(Print& engine, const QVariantList& arguments) {
    runBill(engine, arguments, 2);
}
// Adds order number, trade number and time to the condensed line and has no multiplier column.
void DetailBill_DetailF3(Print& engine, const QVariantList& arguments) {
    runBill(engine, arguments, 3);
}
// Prints sums per day, type, flag, product and side with an average price, under the title
// Summarized Bill.
void DetailBill_DetailF4(Print& engine, const QVariantList& arguments) {
    runBill(engine, arguments, 4);
}

// Exchange and settlement come from the arguments, the ledger date and the party filter from the
// engine's request. The run is created first because the summary keeps a reference to it.
void BillSumm_Detail(Print& engine, const QVariantList& arguments) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        BillSummary summary{engine, run};
        summary.exchange = argText(arguments, 0);
        summary.settlement = argText(arguments, 1);
        summary.billDate = engine.request().RptToDate;
        summary.write();
    });
}

} // namespace quillon::reports::trades
