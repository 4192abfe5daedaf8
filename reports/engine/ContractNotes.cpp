/*
 * Prints the daily trade register for one exchange, settlement and trade date, party by party: the
 * trades, then the charges, then a footer with square-up P/L, open position, margins and net
 * amount. An entry function fills a Note from the engine's request, and write() walks one sorted
 * selection, calling the header, detail, charges and footer steps as the party or page changes.
 * Those steps share the run's LineNo, so a step that writes lines must also count them or later
 * page breaks fall in the wrong place. The footer figures come from fresh queries, not from the
 * printed lines.
 */
#include "engine/ContractNotes.h"

#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/TradeText.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace quillon::reports::trades {

namespace {

const QString kTitle = QStringLiteral("DAILY SAUDA REGISTER");
const QString kPreviewTitle = QStringLiteral("Daily Sauda Register");
const QString kNoRecords = QStringLiteral("No records found.");

// Columns of the selection.
enum Col {
    // The values are positions in the select list built by selection(), so the two must change
    // together. The list ends with three more columns, TrdType, FlagRank and TradeId, which serve
    // only the sort and have no name here.
    cFlag, cGroup, cParty, cName, cExpiry, cMult, cQty, cPrice, cIsBuyer, cBuyerPrice, cIsSeller, cSellerPrice,
    cOrdNo, cTrdNo, cTrdTime
};

// State of one register. The references must outlive it, and runNote() sets the plain fields
// before write() builds its SQL and headings from them.
struct Note {
    Note(Print& e, ReportRun& r) : engine(e), run(r) {}
    Print& engine;
    ReportRun& run;
    int format = 1;
    QString exchange;
    QString settlement;
    QString tradeDate;
    bool cash = false;

    // selection() and clientFooter() both inner join this table, so a trade without a matching
    // product row is left out of the lines and of the footer totals alike.
    QString productTable() const { return cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script"); }
    // A cash segment has no expiry to show: format 2 puts NseShort in that slot, under the heading
    // GRP, and format 1 selects NULL but keeps the column so that the Col positions hold.
    QString expiryColumn() const {
        if (!cash) return QStringLiteral("s.ExpiryDate");
        return format == 2 ? QStringLiteral("s.NseShort") : QStringLiteral("NULL");
    }
    Database& db() { return engine.database(); }

    // --- selection ----------------------------------------------------------
    // One row per trade and party side; a trade whose buyer and seller are the
    // same party gives one row carrying both quantities.
    QString selection(const SqlCondition& party) const {
        // Only %1 is filled here. The side flags stay open as %2 and %3, and each half of the
        // UNION fills them with its own values.
        const QString columns =
            QStringLiteral("t.TrdFlag, p.\"Group\" AS PGroup, p.PtyCode AS Pty, t.ScpName, %1 AS Expiry, "
                           "t.Multiplier, t.Qty, t.Price, %2, t.BuyerPrice, %3, t.SellerPrice, t.OrdNo, t.TrdNo, "
                           "t.TrdTime, t.TrdType, CASE t.TrdFlag WHEN 'T' THEN 0 ELSE 1 END AS FlagRank, t.TradeId")
                .arg(expiryColumn());
        const QString from = QStringLiteral(" FROM Trade t JOIN %1 s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
                                 .arg(productTable());
        const QString where = QStringLiteral(" WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdDate = ? "
                                             "AND t.TrdFlag IN ('T', 'E')")
                              + party.andClause();
        // The first half joins the buyer and sets the seller flag too when both sides are the same
        // party; the second joins the seller and drops those trades so they do not appear twice.
        // The IS NULL test is needed because a comparison with a NULL buyer is not true and would
        // lose the seller's row. The WHERE text occurs in both halves, so its values must be bound
        // twice. Sorting by group and party keeps a party's rows together, as write() requires,
        // and FlagRank puts T before E.
        return QStringLiteral("SELECT * FROM (SELECT ")
               + columns.arg(QStringLiteral("1"), QStringLiteral("CASE WHEN t.Seller = t.Buyer THEN 1 ELSE 0 END"))
               + from + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Buyer") + where + QStringLiteral(" UNION ALL SELECT ")
               + columns.arg(QStringLiteral("0"), QStringLiteral("1")) + from
               + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Seller") + where
               + QStringLiteral(" AND (t.Buyer IS NULL OR t.Buyer <> t.Seller))")
               + QStringLiteral(" ORDER BY PGroup, Pty, TrdType, ScpName, FlagRank, TradeId");
    }

    // --- page header ------------------------------------------------------------
    void header() {
        QStringList headings;
        // Both variants are seven characters wide, so the numeric headings stay in place when a
        // cash segment leaves the expiry out.
        const QString exp1 = cash ? blanks(7) : QStringLiteral("   EXP ");
        const QString exp2 = cash ? blanks(7) : QStringLiteral("   DT. ");
        // The numeric columns, each item after a single space.
        const QString nums1 = QStringLiteral("    BUY   SALE      MARKET    BROK.       TRADE    CREDIT(+)");
        const QString nums2 = QStringLiteral("    QTY    QTY       PRICE") + blanks(1 + 8) + QStringLiteral("       PRICE     DEBIT(-)");
        if (format == 1) {
            headings << QStringLiteral("SERIES NAME") + exp1 + QStringLiteral("TY") + nums1;
            headings << blanks(11) + exp2 + QStringLiteral("PE") + nums2;
        }
        HeaderOptions options;
        options.subtitle = QStringLiteral("EX. : ") + exchange + QStringLiteral(", SETTL : ") + settlement
                           + QStringLiteral(", DATE : ") + tradeDate;
        if (format == 1) {
            run.pageHeader(kTitle, headings, options);
            return;
        }
        // Format 2: the two heading lines are condensed, 137 characters each.
        const QString g1 = cash ? QStringLiteral("GRP   ") : QStringLiteral("EXP   ");
        const QString g2 = cash ? blanks(6) : QStringLiteral("DT.   ");
        const QString line1 = QStringLiteral("SERIES NAME") + blanks(21) + g1 + QStringLiteral(" TY ")
                              + fieldLeft(QStringLiteral("ORD."), 17) + u' ' + fieldLeft(QStringLiteral("TRD."), 8)
                              + u' ' + fieldLeft(QStringLiteral("TRD."), 8) + nums1;
        const QString line2 = blanks(11) + blanks(21) + g2 + QStringLiteral(" PE ") + fieldLeft(QStringLiteral("NO."), 17)
                              + u' ' + fieldLeft(QStringLiteral("NO."), 8) + u' ' + fieldLeft(QStringLiteral("TIME"), 8) + nums2;
        // Format 2 writes its own header because only the two heading lines are condensed.
        int lines = run.ownerBlock();
        ReportWriter& out = run.out();
        out.line();
        // Centres on 80 columns: the title has 20 characters, so (80 - 20) / 2 gives 30 blanks.
        // The blanks go out before bold is switched on.
        out.spc(blankCount((80 - double(byteWidth(kTitle))) / 2)).code(PrinterCode::BoldOn).print(kTitle)
            .code(PrinterCode::BoldOff).endLine();
        const QString subtitle = *options.subtitle;
        out.line(blanks(blankCount((80 - double(byteWidth(subtitle))) / 2)) + subtitle);
        out.line(ruleLine());
        for (const QString& h : {line1, line2})
            out.code(PrinterCode::CondensedOn).print(h).code(PrinterCode::CondensedOff).endLine();
        out.line(ruleLine());
        // Seven lines follow the owner block: a blank, the title, the subtitle, a rule, two
        // headings and a rule. Adding a line above means raising this number.
        run.LineNo = lines + 7;
    }

    // Callers run Page_Spool() first when the page may still have room; the full-page branch in
    // write() calls this directly.
    void footer() { run.pageFooter(true); }

    // --- party heading ----------------------------------------------------------------
    void clientHeader(const QString& party) {
        // Name and phone start empty, so a party for which no row is read still gets its heading
        // with the code alone.
        QString name, phone;
        skipFailure([&] {
            QSqlQuery q = db().exec(QStringLiteral("SELECT PtyName, Phone FROM Party WHERE PtyCode = ?"), {party});
            if (q.next()) {
                name = q.value(0).toString();
                phone = q.value(1).toString();
            }
        });
        ReportWriter& out = run.out();
        out.endLine();
        out.code(PrinterCode::BoldOn)
            .print(fieldLeft(party.toUpper(), 6) + QStringLiteral(" - ") + fieldLeft(name.toUpper(), 35) + blanks(2)
                   + fieldLeft(phone.toUpper(), 25))
            .code(PrinterCode::BoldOff)
            .endLine();
        out.endLine();
        run.LineNo += 3;
    }

    // --- detail line --------------------------------------------------------------------
    void detail(const RowCursor& row) {
        // Signs follow the CREDIT(+) DEBIT(-) heading: a buyer's quantity and net price turn
        // negative, a seller's stay positive. Buying 10 at market 100 and net 100.05 with
        // multiplier 50 gives a netPrice of -100.05, brokerage shown as 0.0500 and an amount of
        // -50025.00.
        const double qty = row.number(cQty);
        const bool buyer = row.number(cIsBuyer) != 0;
        const bool seller = row.number(cIsSeller) != 0;
        const double bQty = buyer ? -qty : 0;
        const double sQty = seller ? qty : 0;
        const double price = row.number(cPrice);
        const double netPrice = buyer ? -to4(row.number(cBuyerPrice)) : to4(row.number(cSellerPrice));
        // The difference may have either sign, since a buyer's net price can lie above the market
        // price; the line prints its size, or blanks when it is zero.
        const double brok = to4(price) - std::fabs(netPrice);
        double amount = netPrice * qty;
        if (!cash) amount *= row.number(cMult);
        // The net price normally prints without its sign. It keeps the sign when the brokerage
        // exceeds the price: a buyer at market 1 and net 2.5 has a difference of 1.5, so -2.5 is
        // shown.
        const QString tradePrice = fmt4(std::fabs(brok) > price ? netPrice : std::fabs(netPrice));
        const QString numbers = numberRight(quantityText(bQty), 6) + u' ' + numberRight(quantityText(sQty), 6) + u' '
                                + numberRight(fmt4(std::fabs(price)), 11) + u' '
                                + fieldRight(brok == 0 ? QString() : fmt4(std::fabs(brok)), 8) + u' '
                                + fieldRight(tradePrice, 11) + u' ' + numberRight(fmt2(amount), 12);
        ReportWriter& out = run.out();
        if (format == 1) {
            // Name, expiry and flag are condensed so that 29 characters fit beside the 63 normal
            // ones on an 80-column line. A cash segment has no expiry, so its name takes those
            // five characters as well, 28 instead of 23.
            out.code(PrinterCode::CondensedOn).print(fieldLeft(row.text(cName), cash ? 28 : 23));
            if (!cash) out.print(fieldRight(row.text(cExpiry).left(5), 5));
            out.code(PrinterCode::CondensedOff).spc(3).code(PrinterCode::CondensedOn).print(fieldLeft(row.text(cFlag), 1))
                .code(PrinterCode::CondensedOff).print(QStringLiteral(" ") + numbers).endLine();
        } else {
            out.code(PrinterCode::CondensedOn)
                .print(fieldLeft(row.text(cName), 32) + fieldLeft(row.text(cExpiry).left(5), 5) + blanks(2)
                       + fieldLeft(row.text(cFlag), 1) + blanks(2) + fieldLeft(row.text(cOrdNo), 17) + u' '
                       + fieldLeft(row.text(cTrdNo), 8) + u' ' + fieldRight(timeText(row.text(cTrdTime)), 8) + u' '
                       + numbers)
                .code(PrinterCode::CondensedOff)
                .endLine();
        }
        ++run.LineNo;
    }

    // --- charges ------------------------------------------------------------------------
    void charges(const QString& party) {
        struct Charge {
            QString group, name;
            double amount;
        };
        // The rows are collected before printing because the page check needs their number. If the
        // query fails nothing is printed, not even the rows already read.
        QList<Charge> rows;
        if (!skipFailure([&] {
                QSqlQuery q = db().exec(
                    QStringLiteral("SELECT p.\"Group\", c.PtyCode, c.GlCode, c.GlName, SUM(c.ChrgAmt) FROM ChrgReg c "
                                   "JOIN Party p ON p.PtyCode = c.PtyCode WHERE c.ExCode = ? AND c.SettCode = ? "
                                   "AND c.ChrgDate = ? AND c.PtyCode = ? "
                                   "GROUP BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName "
                                   "ORDER BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName"),
                    {exchange, settlement, tradeDate, party});
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(3).toString(), q.value(4).toDouble()});
            }))
            return;
        if (rows.isEmpty()) return;
        // Keeps the charges together: with 60 lines per page and LineNo at 57, four charges do not
        // fit in the remaining three lines and the block starts on a new page.
        if (rows.size() > run.PageLines - run.LineNo) {
            run.Page_Spool();
            footer();
            header();
        }
        ReportWriter& out = run.out();
        for (const Charge& c : rows) {
            const bool broker = c.group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
            // A charge is a debit to an ordinary party and a credit to one in group BROKER: 25.50
            // prints as -25.50 for the first and 25.50 for the second. clientFooter() applies the
            // same signs to the net amount.
            const QString amount = numberRight(fmt2(broker ? c.amount : -c.amount), 12);
            if (format == 1) {
                // The gaps mix condensed and normal blanks so that the amount ends in the same
                // column as the trade amounts; format 2 reaches its 137 characters with 28 + 97 +
                // 12.
                out.code(PrinterCode::CondensedOn).print(fieldLeft(c.name, 28)).code(PrinterCode::CondensedOff).spc(1)
                    .code(PrinterCode::CondensedOn).spc(13).code(PrinterCode::CondensedOff).spc(43).print(amount)
                    .endLine();
            } else {
                out.code(PrinterCode::CondensedOn).print(fieldLeft(c.name, 28) + blanks(97) + amount)
                    .code(PrinterCode::CondensedOff).endLine();
            }
            ++run.LineNo;
        }
    }

    // --- client footer ------------------------------------------------------------------
    void clientFooter(const QString& party) {
        // Each figure starts at zero and is filled by its own guarded step, so the footer still
        // prints when one of the queries yields nothing.
        double squareUp = 0, openPosition = 0, net = 0, dr = 0, cr = 0;
        QString group;
        skipFailure([&] {
            group = db().scalar(QStringLiteral("SELECT \"Group\" FROM Party WHERE PtyCode = ?"), {party}).toString();
        });
        const bool broker = group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
        skipFailure([&] {
            struct Product {
                double qty = 0, open = 0, amount = 0;
            };
            QMap<QString, Product> products;
            // The values must follow the order of the question marks: exchange, settlement, date.
            // A unary plus before a column is the SQLite idiom for keeping that term from
            // selecting an index.
            QSqlQuery q = db().exec(
                partyTradesSql(QStringLiteral("t.ScpCode, t.Qty, t.Multiplier, t.Buyer, t.BuyerPrice, t.Seller, "
                                              "t.SellerPrice, t.BOpenPs, t.SOpenPs"),
                               QStringLiteral(" FROM Trade t JOIN %1 s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode")
                                   .arg(productTable()),
                               QStringLiteral("+t.ExCode = ? AND +t.SettCode = ? AND t.TrdFlag IN ('T', 'E') AND "
                                              "+t.TrdDate = ?")),
                partyTradesValues(party, {exchange, settlement, tradeDate}));
            while (q.next()) {
                Product& p = products[q.value(0).toString()];
                const double qty = q.value(1).toDouble();
                const double mult = cash ? 1.0 : q.value(2).toDouble();
                // The two side tests are independent, not alternatives, so a trade of a party with
                // itself counts as a sale and as a purchase.
                if (q.value(5).toString().compare(party, Qt::CaseInsensitive) == 0) {
                    const double sp = to4(q.value(6).toDouble());
                    p.qty += std::fabs(qty);
                    p.open += std::fabs(q.value(8).toDouble() * sp) * mult;
                    p.amount += qty * sp * mult;
                }
                if (q.value(3).toString().compare(party, Qt::CaseInsensitive) == 0) {
                    const double bp = to4(q.value(4).toDouble());
                    p.qty -= std::fabs(qty);
                    p.open -= std::fabs(q.value(7).toDouble() * bp) * mult;
                    p.amount -= qty * bp * mult;
                }
            }
            for (const Product& p : products) {
                // The open part is taken out of the amount to leave the squared-up result. Buying
                // 10 at 100 with 6 still open and selling 4 at 105 gives amount -580 and open
                // -600, so the profit is 20 and the open position 600. When the quantities net to
                // zero, the whole amount counts as squared up.
                squareUp += p.amount - (p.qty != 0 ? p.open : 0);
                openPosition += std::fabs(p.open);
                net += p.amount;
            }
        });
        skipFailure([&] {
            // Grouped and rounded per charge account, as charges() prints them, so rounding is
            // done per line and not on the total.
            QSqlQuery q = db().exec(QStringLiteral("SELECT SUM(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND SettCode = ? "
                                                   "AND ChrgDate = ? AND PtyCode = ? GROUP BY PtyCode, GlCode, GlName"),
                                    {exchange, settlement, tradeDate, party});
            while (q.next()) net += (broker ? 1 : -1) * to2(q.value(0).toDouble());
        });
        skipFailure([&] {
            const double r = marginPercent(exchange);
            QSqlQuery q = db().exec(QStringLiteral("SELECT SUM(DrAmt), SUM(CrAmt) FROM MrgnReg WHERE ExCode = ? AND "
                                                   "SettCode = ? AND TrdDate = ? AND PtyCode = ?"),
                                    {exchange, settlement, tradeDate, party});
            // A SUM without GROUP BY returns one row even when nothing matches; its NULLs read as
            // 0, so a party without margin shows zeros. The margins are shown only and do not
            // enter the net amount.
            if (q.next()) {
                dr = q.value(0).toDouble() * r / 100;
                cr = q.value(1).toDouble() * r / 100;
            }
        });
        // A result of exactly zero is marked L, and a zero net amount below is marked DR.
        const QString pl = numberRight(fmt2(squareUp) + (squareUp > 0 ? QStringLiteral(" P") : QStringLiteral(" L")), 12);
        const QString netText = numberRight(fmt2(net) + (net > 0 ? QStringLiteral(" CR") : QStringLiteral(" DR")), 19);
        ReportWriter& out = run.out();
        out.endLine();
        out.line(QStringLiteral("  SQR.UP P/L  OPEN POSITION  DR MRGN ") + numberRight(fmt2(dr), 10) + blanks(14)
                 + QStringLiteral("      NET AMT CR/DR"));
        out.print(pl + blanks(2) + numberRight(fmt2(openPosition), 13) + blanks(2) + QStringLiteral("CR MRGN ")
                  + numberRight(fmt2(cr), 10) + blanks(14))
            .code(PrinterCode::BoldOn).print(netText).code(PrinterCode::BoldOff).endLine();
        run.LineNo += 3;
    }

    // --- the walk -----------------------------------------------------------------------
    void write() {
        const SqlCondition party = partyCriterion(QStringLiteral("p.PtyCode"), engine.request().RptPtyFilt);
        // The exchange, settlement, date and party values appear twice, once for each half of the
        // UNION in selection().
        QVariantList values = {exchange, settlement, tradeDate};
        values += party.values;
        values += QVariantList{exchange, settlement, tradeDate};
        values += party.values;
        RowCursor rows(db(), selection(party), values);
        // Tested before run.start(), so an empty selection ends with the message and no report is
        // begun. The host may have no prompter, and then nothing is shown.
        if (!rows.next()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        run.start(run.userFileName(QStringLiteral("Cntrct")));
        const double L = run.PageLines;
        const bool newPage = run.settings().newPagePerParty();
        qint64 copy = 1;
        // Row to which the next copy rewinds. With a new page per party it moves to each party's
        // first row, so two copies of A and B come out as A A B B; otherwise it stays at the first
        // row of the report and they come out as A B A B.
        qint64 blockStart = 0;
        QString current;

        // Starts a page for the party at the cursor. Pass false when the block is only being
        // continued or repeated, otherwise a later copy would start in the middle of the party.
        auto beginBlock = [&](bool markStart) {
            current = rows.text(cParty);
            if (markStart) blockStart = rows.index();
            header();
            clientHeader(current);
        };
        beginBlock(true);
        for (;;) {
            // The end of the rows is handled as one more party change, so the last party gets its
            // charges and footer here too. The cursor already stands on the next party's first
            // row, and the branch must not advance it or that trade would be lost.
            const bool atEnd = !rows.onRow();
            if (atEnd || rows.text(cParty).compare(current, Qt::CaseInsensitive) != 0) {
                charges(current);
                // clientFooter() writes three lines and is not split across pages. The test comes
                // after charges(), which moves LineNo and may itself have changed the page.
                if (L - run.LineNo < 3) {
                    run.Page_Spool();
                    footer();
                    header();
                    if (atEnd) clientHeader(current);
                }
                clientFooter(current);
                if (newPage || atEnd) {
                    run.Page_Spool();
                    footer();
                    // Reached with the page closed, so each copy begins on a page of its own. The
                    // counter returns to 1 once a block has all its copies.
                    if (copy < run.Copies) {
                        ++copy;
                        rows.rewind(blockStart);
                        beginBlock(false);
                        continue;
                    }
                    copy = 1;
                    if (atEnd) break;
                    beginBlock(newPage);
                    continue;
                }
                current = rows.text(cParty);
                // The party heading takes three lines, and one more must remain for a trade: with
                // 60 lines per page, LineNo 56 stays on the page and 57 moves to the next.
                if (L - run.LineNo > 3) {
                    clientHeader(current);
                } else {
                    run.Page_Spool();
                    footer();
                    header();
                    clientHeader(current);
                }
                continue;
            }
            // The page is full in the middle of a party. The row at the cursor is not printed yet;
            // the loop comes back to it after the new header and party heading.
            if (run.LineNo >= L) {
                footer();
                beginBlock(false);
                continue;
            }
            detail(rows);
            rows.next();
        }
        outputReport(run, kPreviewTitle, Announce::BeforeOutput);
    }
};

// Both formats take their exchange, settlement and date from the engine's request. The date comes
// from RptFromDate alone, so the register covers a single day.
void runNote(Print& engine, int format) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        Note note{engine, run};
        note.format = format;
        note.exchange = engine.request().RptExCode;
        note.settlement = engine.request().RptSettCode;
        note.tradeDate = engine.request().RptFromDate;
        note.cash = isCashSegment(note.exchange);
        // Format 2 compares a cash segment's trade date trimmed.
        if (format == 2 && note.cash) note.tradeDate = note.tradeDate.trimmed();
        note.write();
    });
}

} // namespace

// The narrow layout on 80 columns, without order and trade numbers. The argument list is ignored.
void Contract_DetailF1(Print& engine, const QVariantList&) {
    runNote(engine, 1);
}

// The condensed layout, which adds order number, trade number and trade time to each line. It
// ignores its argument list as well.
void Contract_DetailF2(Print& engine, const QVariantList&) {
    runNote(engine, 2);
}

} // namespace quillon::reports::trades
