/*
 * Prints trades from the year database, party by party, as three text reports: a summary of one
 * settlement, a cumulative summary over a period, and a register with one line per trade side. A
 * common table expression splits a trade into a buyer row and a seller row, and the queries join
 * these to the series and the party. Rows are collected before output starts, so an empty result
 * ends in a message. Both summaries hand callbacks to one page walker, the register runs its own
 * loop, and both count LineNo against PageLines to break pages.
 */
#include "engine/SaudaReports.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <vector>

namespace quillon::reports::trades {

// --- shared helpers -----------------------------------------------------

bool isCashSegment(const QString& exchange) {
    // The segment is read from the end of the exchange code, ignoring case and outer blanks, so
    // "abc-eq " counts as cash and "ABC-EQ1" does not. The answer decides which master table the
    // summary and the register join.
    return exchange.trimmed().toUpper().endsWith(QLatin1String("-EQ"));
}

// Rounds before the cast to an integer, so 1234.6 gives "1235" rather than a cut-off "1234".
// Infinity and NaN have no integer value, so they are answered with "0" before the cast is
// reached.
QString wholeNumber(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    return QString::number(qint64(vb::Round(value)));
}

// Amount text without decimals, used by the detail lines of the cumulative summary; the other
// amounts here go through fixed2.
QString fixed0(double value) {
    return vb::Format(value, QStringLiteral("0"));
}

// Gives two decimals without digit grouping. The register depends on this when it turns the text
// back into a number for its series total.
QString fixed2(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

// Four decimals match the precision to which the settlement summary and the register round a
// party's price in SQL.
QString fixed4(double value) {
    return vb::Format(value, QStringLiteral("0.0000"));
}

// A SUM over no rows is NULL in SQL, so the totals read through this helper become 0 when a party
// has no matching trade or charge.
double number(const QVariant& value) {
    return value.isNull() ? 0.0 : value.toDouble();
}

// NULL becomes an empty string, which lets the row readers fill their fields without testing the
// columns one by one.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A typed range keeps its first two pieces only, so "A1-A5-A9" is filtered as "A1-A5". Text
// without a hyphen goes on unchanged, and the condition itself is built by partyFilterCondition.
SqlCondition partyFilter(const QString& column, const QString& filter) {
    QString typed = filter;
    // Finding a hyphen first guarantees that split gives at least two pieces, so at(0) and at(1)
    // are in range even for "-" alone, where both are empty.
    if (typed.contains(u'-')) {
        const QStringList pieces = typed.split(u'-');
        typed = pieces.at(0) + u'-' + pieces.at(1);
    }
    return partyFilterCondition(column, typed);
}

// Builds the filter's part of a subtitle, with its own leading comma so that it can be appended
// directly; a blank filter adds nothing. "A1-A5" gives ", A/C : A1 - A5" and "A1,B2" gives ", A/C
// : A1, B2". The hyphen is tested first, so text holding both signs is shown as a range.
QString partyFilterTitle(const QString& filter) {
    if (filter.trimmed().isEmpty()) return {};
    const QString head = QStringLiteral(", A/C : ");
    if (filter.contains(u'-')) {
        const QStringList pieces = filter.split(u'-');
        return head + pieces.at(0) + QStringLiteral(" - ") + pieces.at(1);
    }
    if (filter.contains(u',')) {
        QStringList codes = filter.split(u',');
        for (QString& code : codes) code = code.trimmed();
        return head + codes.join(QStringLiteral(", "));
    }
    return head + filter;
}

// Turns both dates into ISO text, leaving an unreadable one empty. ok needs both ends, so a caller
// that tests it applies either the whole period or no period at all.
DateRange dateRange(const QString& from, const QString& to) {
    DateRange range;
    range.from = vb::IsDate(from) ? vb::toIsoDate(from) : QString();
    range.to = vb::IsDate(to) ? vb::toIsoDate(to) : QString();
    range.ok = !range.from.isEmpty() && !range.to.isEmpty();
    return range;
}

// The printer codes are separate pieces rather than characters of the text, so they don't disturb
// width calculations made on the text.
Pieces bold(const QString& value) {
    return {PrinterCode::BoldOn, value, PrinterCode::BoldOff};
}

// Wraps pieces that may already hold codes, so bold text can sit inside a condensed stretch. The
// closing code goes last, which keeps the following text at normal width.
Pieces condensed(const Pieces& inner) {
    Pieces pieces{PrinterCode::CondensedOn};
    pieces += inner;
    pieces += PrinterCode::CondensedOff;
    return pieces;
}

// Writes the pieces in order as one printed line. LineNo grows by one however many codes or texts
// the line holds, and the page breaks depend on that count.
void put(ReportRun& run, const Pieces& pieces) {
    ReportWriter& out = run.out();
    for (const Piece& piece : pieces) {
        if (const auto* value = std::get_if<QString>(&piece)) out.print(*value);
        else out.code(std::get<PrinterCode>(piece));
    }
    out.endLine();
    ++run.LineNo;
}

// Plain text goes through the run's own line method, so callers can use put for both kinds of
// line.
void put(ReportRun& run, const QString& value) {
    run.line(value);
}

// Prints the owner's name and address centred on 80 columns and returns how many lines that took,
// 0 when headers are switched off. LineNo is put back, because page headers set it to 0 afterwards
// and add the returned count at their end.
int ownerLines(ReportRun& run, double addressFactor) {
    if (!run.settings().printHeader()) return 0;
    const QString& name = run.owner()[0];
    const int before = run.LineNo;
    // Double-width characters take two columns, hence the factor 2: a name of 20 characters fills
    // 40 columns and gets (80 - 40) / 2 = 20 blanks in front. The blanks stand before the code, so
    // they keep normal width.
    put(run, Pieces{blanks(blankCount((80 - 2.0 * byteWidth(name)) / 2)), PrinterCode::DoubleOn, name,
                    PrinterCode::DoubleOff});
    const QString address =
        run.owner()[1] + QStringLiteral(", ") + run.owner()[2] + QStringLiteral(", ") + run.owner()[3];
    // A condensed address takes less room than its character count, so its width is divided by
    // addressFactor. With 1.6, an address of 64 characters counts as 40 columns and is moved in by
    // 20.
    put(run, Pieces{blanks(blankCount((80 - byteWidth(address) / addressFactor) / 2)), PrinterCode::CondensedOn,
                    address, PrinterCode::CondensedOff});
    run.LineNo = before;
    return 2;
}

// Centres on the text alone and adds the bold codes afterwards. A title of 20 characters is moved
// in by 30 columns.
void titleLine(ReportRun& run, const QString& title) {
    put(run, Pieces{blanks(blankCount((80 - double(byteWidth(title))) / 2))} + bold(title));
}

void subtitleLine(ReportRun& run, const QString& subtitle) {
    const qsizetype length = byteWidth(subtitle);
    if (length <= 80) {
        put(run, blanks(blankCount((80 - double(length)) / 2)) + subtitle);
        return;
    }
    put(run, Pieces{blanks(blankCount((80 - length / 1.6) / 2))} + condensed({subtitle}));
}

// Called before a page footer unless the register has already found LineNo at or beyond PageLines.
// Keep the order of pad, footer, header when adding a page break.
void pad(ReportRun& run) {
    run.Page_Spool();
}

namespace {

// Both halves of the UNION ALL take this one list, so their columns can't drift apart in number or
// order. A column that a report needs from Trade has to be added here before it can be read as
// s.column.
const QString kSideColumns = QStringLiteral(
    "t.TradeId, t.ExCode, t.SettCode, t.TrdDate, t.TrdFlag, t.TrdType, t.ScpCode, t.ScpName, t.Qty, t.Price, "
    "t.Multiplier, t.BillFlag");

} // namespace

// A trade between buyer A and seller B gives one row with Pty A, IsBuy 1 and the buyer's price,
// and one with Pty B, IsBuy 0 and the seller's price. UNION ALL keeps both rows even when one
// party stands on both sides. The condition must use the alias t and is written twice, so its
// values must be bound twice.
QString sideCte(const SqlCondition& cond) {
    const QString where = cond.where();
    return QStringLiteral("WITH side AS (SELECT ") + kSideColumns
           + QStringLiteral(", t.Buyer AS Pty, 1 AS IsBuy, t.BuyerPrice AS CP FROM Trade t") + where
           + QStringLiteral(" UNION ALL SELECT ") + kSideColumns
           + QStringLiteral(", t.Seller AS Pty, 0 AS IsBuy, t.SellerPrice AS CP FROM Trade t") + where
           + QStringLiteral(") ");
}

// Repeats the values in the order in which sideCte repeats the placeholders. Values for the rest
// of the statement must follow them.
QVariantList sideValues(const SqlCondition& cond) {
    return cond.values + cond.values;
}

// As sideCte, but limited to one party inside each half, as the party footers need. An empty
// condition has to supply the WHERE itself, because the party test is appended in both cases.
QString partySideCte(const SqlCondition& cond) {
    const QString where = cond.isEmpty() ? QStringLiteral(" WHERE ") : cond.where() + QStringLiteral(" AND ");
    return QStringLiteral("WITH side AS (SELECT ") + kSideColumns
           + QStringLiteral(", t.Buyer AS Pty, 1 AS IsBuy, t.BuyerPrice AS CP FROM Trade t") + where
           + QStringLiteral("t.Buyer = ? UNION ALL SELECT ") + kSideColumns
           + QStringLiteral(", t.Seller AS Pty, 0 AS IsBuy, t.SellerPrice AS CP FROM Trade t") + where
           + QStringLiteral("t.Seller = ?) ");
}

// The party's placeholder follows the condition in both halves, so the order is condition, party,
// condition, party. Any other order would still bind without complaint if the count agreed, but to
// the wrong columns.
QVariantList partySideValues(const SqlCondition& cond, const QVariant& party) {
    return cond.values + QVariantList{party} + cond.values + QVariantList{party};
}

namespace {

const QString kPage = QStringLiteral("Page");

// The reports call this before run.start, so a request without rows leaves no started output
// behind. With no prompter in the host the report ends without a message.
void showNoRecords(Print& engine, const QString& message = kNoRecordsFound) {
    if (Prompter* prompter = engine.host().prompter) prompter->message(message, Icon::Critical);
}

// Lines still free on the current page. Callers compare it with the height of the block they are
// about to print, and it reaches 0 when LineNo equals PageLines.
double room(const ReportRun& run) {
    return run.PageLines - run.LineNo;
}

// phone is declared outside the guarded step, so a failed query or an unknown code leaves it empty
// and the party header is still printed. The query runs again each time a party header is printed.
QString phoneOf(Database& db, const QString& code) {
    QString phone;
    skipFailure([&] {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Phone FROM Party WHERE PtyCode = ?"), {code});
        if (q.next()) phone = text(q.value(0));
    });
    return phone;
}

// The party header of the summaries: an empty line; bold code - name and
// phone; an empty line.
void summaryPartyHeader(ReportRun& run, Database& db, const QString& code, const QString& name) {
    // The header takes three lines, and the walker's test for more than 3 free lines counts on
    // that: change the height here and that test must change with it.
    run.line();
    put(run, bold(fieldLeft(code.toUpper(), 6) + QStringLiteral(" - ") + fieldLeft(name.toUpper(), 35) + blanks(2)
                  + fieldLeft(phoneOf(db, code), 25)));
    run.line();
}

// Party blocks of the sauda summaries: a page begins with the page header
// and the party header; a party ends with its footer (moved to a new page
// when fewer than 3 lines remain). With a new page per party each party's
// section is written Copies times before the next; otherwise the whole
// report Copies times, each copy from a new page.
struct PartyBlocks {
    // Must be at least 1, since the walker prints the header of row 0 before it tests the count.
    // Rows of one party must also stand together, because a change of code is what ends a party's
    // block.
    int rows = 0;
    std::function<QString(int)> party;
    std::function<void()> pageHeader;
    std::function<void(int)> partyHeader;
    std::function<void(int)> detail;
    std::function<void(int)> partyFooter;
    std::function<void()> pageFooter;
};

// Here i is the next row to print, current is a row of the party now being printed, and blockStart
// is where a further copy begins. With parties A and B, two copies and a new page per party the
// order is A, A, B, B; without new pages blockStart stays 0 and the order is A, B, A, B.
void walkPartyBlocks(ReportRun& run, const PartyBlocks& b) {
    const bool newPage = run.settings().newPagePerParty();
    qint64 copy = 1;
    int blockStart = 0;
    int current = 0;
    int i = 0;
    // current is set before the headers are written, so that a later page break within the block
    // repeats the header of the right party.
    auto beginBlock = [&](int row) {
        current = row;
        b.pageHeader();
        b.partyHeader(row);
    };
    // The tallest party footer is three lines, so it needs three free ones to stay in one piece.
    // When it moves, the new page gets the headers of current, the party being closed, and not
    // those of the row that ended it.
    auto placeFooter = [&] {
        if (room(run) < 3) {
            pad(run);
            b.pageFooter();
            b.pageHeader();
            b.partyHeader(current);
        }
        b.partyFooter(current);
    };
    beginBlock(0);
    for (;;) {
        // The end of the rows closes the last party as a change of party would. The last copy
        // leaves the loop after padding, and its page footer is written once, behind the loop.
        if (i == b.rows) {
            placeFooter();
            pad(run);
            if (copy >= run.Copies) break;
            b.pageFooter();
            ++copy;
            i = blockStart;
            beginBlock(i);
            continue;
        }
        // Tested before the page-end check, so the old party's footer is placed before any header
        // of the new party appears.
        if (b.party(i) != b.party(current)) {
            placeFooter();
            if (newPage) {
                pad(run);
                b.pageFooter();
                // With all copies of this party written, the counter starts again and blockStart
                // moves to the next party's first row. Otherwise i goes back to blockStart, and
                // the same section is printed once more.
                if (copy >= run.Copies) {
                    copy = 1;
                    blockStart = i;
                } else {
                    ++copy;
                    i = blockStart;
                }
                beginBlock(i);
                continue;
            }
            // Must change before a header is written, as the page-end check further down takes the
            // party to repeat from current.
            current = i;
            // More than 3 free lines means the three-line header plus at least one detail line, so
            // a header isn't left alone at the foot of a page.
            if (room(run) > 3) {
                b.partyHeader(i);
            } else {
                pad(run);
                b.pageFooter();
                b.pageHeader();
                b.partyHeader(i);
            }
            continue;
        }
        // Checked before the row is printed and without moving i, so the row that didn't fit
        // becomes the first one on the new page.
        if (run.LineNo >= run.PageLines) {
            pad(run);
            b.pageFooter();
            b.pageHeader();
            b.partyHeader(current);
            continue;
        }
        b.detail(i);
        ++i;
    }
    b.pageFooter();
}

// The profit-and-loss sums of a party.
struct PnlSums {
    // Amounts are sales minus purchases, so a positive sum is in the party's favour. Futures and
    // options are kept apart, and so are closed positions (net quantity zero) and open ones.
    double futSqr = 0;
    double futOpen = 0;
    double optSqr = 0;
    double optOpen = 0;
    double net = 0;
    QString group;
    bool first = true;

    // Sorts one series' net figures into the sums. FUT with quantity 0 and amount 500 adds 500 to
    // futSqr; FUT with an open quantity and amount -12000 adds 12000 to futOpen, without its sign,
    // while net falls to -11500. Quantity is only compared with zero, so the callers may count
    // either side as positive.
    void add(const QString& group_, const QString& type, double netQty, double netAmt, bool allInFutures) {
        // The group is taken from the first row, as the rows passed in belong to one party. With
        // no rows it stays empty, and pnlBlock then treats the party as not being a broker.
        if (first) {
            group = group_;
            first = false;
        }
        const bool fut = allInFutures || type.compare(QLatin1String("FUT"), Qt::CaseInsensitive) == 0;
        const bool opt = !allInFutures && type.compare(QLatin1String("OPT"), Qt::CaseInsensitive) == 0;
        // A type that is neither FUT nor OPT enters no column but still counts in net, so the
        // columns need not add up to the net amount.
        if (fut) {
            if (netQty == 0) futSqr += netAmt;
            else futOpen += std::fabs(netAmt);
        } else if (opt) {
            if (netQty == 0) optSqr += netAmt;
            else optOpen += netAmt;
        }
        net += vb::Round(netAmt, 2);
    }
};

// Zero is marked " L", since only a value above zero counts as profit. The figure keeps its own
// sign beside the letter.
QString pOrL(double value) {
    return fixed2(value) + (value > 0 ? QStringLiteral(" P") : QStringLiteral(" L"));
}

// The figure and the letters come from two values, so a caller can print one amount and mark it by
// another. pnlBlock prints the total after charges but marks it by the net before charges. Zero is
// marked " DR".
QString crOrDr(double value, double signOf) {
    return fixed2(value) + (signOf > 0 ? QStringLiteral(" CR") : QStringLiteral(" DR"));
}

// The three lines of the profit-and-loss block.
void pnlBlock(ReportRun& run, const PnlSums& sums, double charges, const QString& lastLabel, int lastWidth) {
    // Charges raise the total of a party in the BROKER group and lower that of others: a net of
    // 500 with charges of 20 gives 520 for a broker and 480 otherwise.
    const bool broker = sums.group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
    const double total = broker ? sums.net + charges : sums.net - charges;
    run.line();
    // The first five labels have the widths 13, 11, 13, 14 and 8, the same as the figures in the
    // line below. A width changed in one line must be changed in the other.
    run.line(QStringLiteral("  FUT SQR P/L") + blanks(1) + QStringLiteral("    FUT OPN") + blanks(1)
             + QStringLiteral("  OPT SQR P/L") + blanks(1) + QStringLiteral("   OPT OPN NET") + blanks(1)
             + QStringLiteral("    EXP.") + blanks(1) + lastLabel);
    run.line(fieldRight(pOrL(sums.futSqr), 13) + blanks(1) + numberRight(fixed2(sums.futOpen), 11) + blanks(1)
             + fieldRight(pOrL(sums.optSqr), 13) + blanks(1) + fieldRight(crOrDr(sums.optOpen, sums.optOpen), 14)
             + blanks(1) + numberRight(fixed2(charges), 8) + blanks(1)
             + fieldRight(crOrDr(total, sums.net), lastWidth));
}

// --- sauda summary, format 1 -------------------------------------------------

struct SummaryRow {
    // second holds NseShort on a cash exchange and the expiry date otherwise. The bf figures are
    // what the party sold and the st figures what it bought, because the headings "BOUGHT FROM"
    // and "SOLD TO" look at the trade from the other side.
    QString group, code, name, type, series, second;
    double multiplier = 0, bfQty = 0, bfAmt = 0, stQty = 0, stAmt = 0;
    // Positive when the party sold more than it bought. Sales of 100 for 5000 against purchases of
    // 150 for 7200 give a net quantity of -50 and a net amount of -2200.
    double netQty() const { return bfQty - stQty; }
    double netAmt() const { return vb::Round(bfAmt - stAmt, 2); }
};

const QString kSummaryTitle = QStringLiteral("SAUDA SUMMARY REPORT");

// The cash flag switches the caption of the second column in step with the column the query
// selects. The first two captions take 16 columns, the three pairs 18 each, the price 6 and the
// separators 4, which makes 80.
void summaryHeadings(ReportRun& run, bool cash) {
    const QString tail = blanks(1) + QStringLiteral("--- BOUGHT FROM --") + blanks(1)
                         + QStringLiteral("----- SOLD TO ----") + blanks(1) + QStringLiteral("-- NET POSITION --")
                         + blanks(1) + QStringLiteral(" AVRG.");
    const QString qtyAmount = QStringLiteral("   QTY") + blanks(6) + QStringLiteral("AMOUNT");
    const QString tail2 = blanks(1) + qtyAmount + blanks(1) + qtyAmount + blanks(1) + qtyAmount + blanks(1)
                          + QStringLiteral(" PRICE");
    if (cash) {
        run.line(QStringLiteral("SCRIPT") + blanks(5) + QStringLiteral("GROUP") + tail);
        run.line(QStringLiteral("NAME  ") + blanks(5) + QStringLiteral("     ") + tail2);
    } else {
        run.line(QStringLiteral("SERIES") + blanks(5) + QStringLiteral("EXPRY") + tail);
        run.line(QStringLiteral("NAME  ") + blanks(5) + QStringLiteral(" DATE") + tail2);
    }
}

// Shared by the detail and the total line so that their columns agree: three pairs of quantity (6)
// and amount (11), each field with a blank in front, 57 columns together.
QString summaryFigures(double bfQty, double bfAmt, double stQty, double stAmt, double netQty, double netAmt) {
    return blanks(1) + numberRight(wholeNumber(bfQty), 6) + blanks(1) + numberRight(fixed2(bfAmt), 11) + blanks(1)
           + numberRight(wholeNumber(stQty), 6) + blanks(1) + numberRight(fixed2(stAmt), 11) + blanks(1)
           + numberRight(wholeNumber(netQty), 6) + blanks(1) + numberRight(fixed2(netAmt), 11);
}

} // namespace

// Prints the bought, sold and net figures per series for one settlement. One query supplies the
// detail rows; the footers query the trades and charges again for their party, so a change to the
// trade conditions must be made in the footer queries too.
void SaudaSummary_New(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const bool cash = isCashSegment(rq.RptExCode);

        // True when the request's dates equal the settlement's own first and last day. They are
        // compared as text, so the same day written differently doesn't match, and a settlement
        // that isn't found also gives false.
        bool fullSettlement = false;
        {
            QSqlQuery st = db.exec(
                QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
                {rq.RptExCode, rq.RptSettCode});
            fullSettlement =
                st.next() && text(st.value(0)) == rq.RptFromDate && text(st.value(1)) == rq.RptToDate;
        }
        SqlCondition main;
        main.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ?");
        main.values = {rq.RptExCode, rq.RptSettCode};
        // A request for part of the settlement is limited to the dates and to trades flagged T or
        // E. For the whole settlement neither limit applies, so trades with other flags are
        // counted as well.
        if (!fullSettlement) {
            main.sql += QStringLiteral(" AND t.TrdFlag IN ('T', 'E') AND CDate(t.TrdDate) BETWEEN ? AND ?");
            main.values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
        }
        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        // Both names are chosen here from fixed text and spliced into the statement, where a
        // placeholder can't stand; values from the request are bound instead.
        const QString master = cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
        const QString second = cash ? QStringLiteral("m.NseShort") : QStringLiteral("m.ExpiryDate");

        std::vector<SummaryRow> rows;
        {
            // The price is rounded to 4 decimals before it is multiplied, so the amounts rest on
            // the rounded price. The joins are inner ones, so a trade whose series or party has no
            // master row is left out. Values are bound in the order of the text: the two trade
            // sides first, the party filter after them.
            QSqlQuery q = db.exec(
                sideCte(main)
                    + QStringLiteral("SELECT p.\"Group\", p.PtyCode, p.PtyName, substr(s.TrdType, 1, 3), s.ScpName, ")
                    + second
                    + QStringLiteral(", s.Multiplier, "
                                     "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE 0 END), "
                                     "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier ELSE 0 END), "
                                     "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE 0 END), "
                                     "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier ELSE 0 END) "
                                     "FROM side s JOIN ")
                    + master
                    + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                     "JOIN Party p ON p.PtyCode = s.Pty")
                    + party.where()
                    + QStringLiteral(" GROUP BY s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, s.ScpCode, "
                                     "s.ScpName, ")
                    + second + QStringLiteral(", s.Multiplier ORDER BY s.SettCode, p.\"Group\", p.PtyCode, s.TrdType, "
                                              "s.ScpName, ")
                    + second,
                sideValues(main) + party.values);
            while (q.next()) {
                // Columns are read by position, so a column added to the SELECT must go at its
                // end, or the numbers below must be moved.
                SummaryRow r;
                r.group = text(q.value(0));
                r.code = text(q.value(1));
                r.name = text(q.value(2));
                r.type = text(q.value(3));
                r.series = text(q.value(4));
                r.second = text(q.value(5));
                r.multiplier = number(q.value(6));
                r.bfQty = number(q.value(7));
                r.bfAmt = number(q.value(8));
                r.stQty = number(q.value(9));
                r.stAmt = number(q.value(10));
                rows.push_back(r);
            }
        }
        if (rows.empty()) {
            showNoRecords(engine);
            return;
        }

        run.start(run.userFileName(QStringLiteral("SaudSumm")));
        const QString subtitle = run.GenerateTitle();

        // The callbacks hold references to rows, subtitle and other locals of this block, so the
        // walk has to finish before the block is left, as it does here.
        PartyBlocks b;
        b.rows = int(rows.size());
        b.party = [&](int i) { return rows[i].code; };
        b.pageHeader = [&] {
            skipFailure([&] {
                // The owner lines are printed first but counted last, because LineNo is set to 0
                // after them. The header itself has eight lines, so a page begins its party header
                // at LineNo 8, or at 10 with the owner lines.
                const int owner = ownerLines(run);
                run.LineNo = 0;
                run.line();
                titleLine(run, kSummaryTitle);
                subtitleLine(run, subtitle);
                run.line(ruleLine());
                put(run, bold(QStringLiteral("PARTY CODE - PARTY NAME")));
                summaryHeadings(run, cash);
                run.line(ruleLine());
                run.LineNo += owner;
            });
        };
        b.partyHeader = [&](int i) { summaryPartyHeader(run, db, rows[i].code, rows[i].name); };
        b.detail = [&](int i) {
            const SummaryRow& r = rows[i];
            const double netQty = r.netQty();
            const double netAmt = r.netAmt();
            // The amounts already contain the multiplier, so the average divides by quantity times
            // multiplier: 5000 for a net quantity of 2 with multiplier 25 gives 5000 / 50 = 100.
            // Where either factor is zero there is no average, and "0" is printed in its place.
            const double per = netQty * r.multiplier;
            const QString average = netQty != 0 && per != 0 ? fixed4(netAmt / per) : QStringLiteral("0");
            put(run, condensed({fieldLeft(r.series.trimmed(), 23) + fieldRight(r.second, 5)})
                         + Pieces{summaryFigures(r.bfQty, r.bfAmt, r.stQty, r.stAmt, netQty, netAmt) + blanks(1)
                                  + fieldRight(average, 6)});
        };
        b.partyFooter = [&](int i) {
            const QString code = rows[i].code;
            // A cash exchange gets a total of quantities and amounts, which needs no distinction
            // between futures and options, and leaves the footer here. The profit-and-loss block
            // below is for the other exchanges.
            if (cash) {
                // The totals start at zero outside the guarded step, so a failed query prints a
                // line of zeros instead of ending the report.
                double bfQty = 0, bfAmt = 0, stQty = 0, stAmt = 0;
                skipFailure([&] {
                    SqlCondition cond;
                    // These totals keep the date limits for a whole settlement too, where the
                    // detail query drops them; just the flag test is left out then.
                    cond.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ? AND CDate(t.TrdDate) BETWEEN ? AND ?");
                    cond.values = {rq.RptExCode, rq.RptSettCode, vb::toIsoDate(rq.RptFromDate),
                                   vb::toIsoDate(rq.RptToDate)};
                    // Appending this after the values are set is fine because it holds no
                    // placeholder; the order of the bound values stays as it was.
                    if (!fullSettlement) cond.sql += QStringLiteral(" AND t.TrdFlag IN ('T', 'E')");
                    QSqlQuery q = db.exec(
                        partySideCte(cond)
                            + QStringLiteral(
                                "SELECT SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE 0 END), "
                                "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier ELSE 0 END), "
                                "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE 0 END), "
                                "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier ELSE 0 END) "
                                "FROM side s JOIN ScriptEquity m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                "JOIN Party p ON p.PtyCode = s.Pty WHERE p.PtyCode = ?"),
                        partySideValues(cond, code) + QVariantList{code});
                    // A sum without GROUP BY returns one row even when no trade matches. Its
                    // columns are then NULL, which number turns into 0.
                    if (q.next()) {
                        bfQty = number(q.value(0));
                        bfAmt = number(q.value(1));
                        stQty = number(q.value(2));
                        stAmt = number(q.value(3));
                    }
                });
                // The 28 condensed blanks take the place of the series name and second column, so
                // that the dashes fall under the figures.
                put(run, condensed({blanks(28)})
                             + Pieces{blanks(1) + QString(6, u'-') + blanks(1) + QString(11, u'-') + blanks(1)
                                      + QString(6, u'-') + blanks(1) + QString(11, u'-') + blanks(1)
                                      + QString(6, u'-') + blanks(1) + QString(11, u'-')});
                // The 23 + 5 condensed characters repeat the detail line's layout. The 7 blanks at
                // the end stand for the separator and the average price, which a total over
                // several series doesn't have.
                put(run, condensed({fieldLeft(QStringLiteral("TOTAL"), 23) + blanks(5)})
                             + Pieces{summaryFigures(bfQty, bfAmt, stQty, stAmt, bfQty - stQty,
                                                     vb::Round(bfAmt - stAmt, 2))
                                      + blanks(7)});
                return;
            }
            PnlSums sums;
            double charges = 0;
            // Groups by series so that a position is judged open or closed for one series at a
            // time. Netting a whole type together could hide two open positions that cancel out.
            // Purchases count as positive quantity here, amounts from sales as positive money.
            skipFailure([&] {
                QSqlQuery q = db.exec(
                    partySideCte(main)
                        + QStringLiteral(
                            "SELECT p.\"Group\", substr(s.TrdType, 1, 3), "
                            "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE -s.Qty END), "
                            "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier "
                            "ELSE -s.Qty * VBRound(s.CP, 4) * s.Multiplier END) "
                            "FROM side s JOIN Script m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                            "JOIN Party p ON p.PtyCode = s.Pty WHERE p.PtyCode = ? "
                            "GROUP BY s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, s.ScpCode "
                            "ORDER BY s.SettCode, p.\"Group\", p.PtyCode, s.TrdType, s.ScpCode"),
                    partySideValues(main, code) + QVariantList{code});
                while (q.next())
                    sums.add(text(q.value(0)), text(q.value(1)), number(q.value(2)), number(q.value(3)), false);
            });
            // Charges follow the same rule as the trades: the whole settlement without limits, or
            // the given dates with types T and E. The two date values are added together with
            // their placeholders, so both lists stay in step.
            skipFailure([&] {
                QString sql = QStringLiteral(
                    "SELECT SUM(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND SettCode = ? AND PtyCode = ?");
                QVariantList values = {rq.RptExCode, rq.RptSettCode, code};
                if (!fullSettlement) {
                    sql += QStringLiteral(" AND TrnType IN ('T', 'E') AND CDate(ChrgDate) BETWEEN ? AND ?");
                    values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
                }
                QSqlQuery q = db.exec(sql, values);
                if (q.next()) charges = number(q.value(0));
            });
            pnlBlock(run, sums, charges, QStringLiteral("     TOTAL NET"), 17);
        };
        b.pageFooter = [&] { skipFailure([&] { run.pageFooter(); }); };

        // Output is asked for after the walk, when the last page has its footer.
        walkPartyBlocks(run, b);
        outputReport(run, QStringLiteral("Sauda Summary Report"), Announce::BeforeOutput);
    });
}

// --- cumulative sauda summary --------------------------------------------------

namespace {

const QString kCumulativeTitle = QStringLiteral("CLIENT-SCRIPTWISE SAUDA SUMMARY (CUMULATIVE)");

struct CumulativeRow {
    // type is cut to three characters for printing, although the query groups by the full trade
    // type; two types with the same beginning therefore give two lines that look alike in that
    // column. series is a name with code on cash exchanges and a symbol on the others.
    QString group, code, name, type, series;
    double bfQty = 0, bfAmt = 0, stQty = 0, stAmt = 0;
};

// Conditions of the cumulative reports on the trade alias "t".
SqlCondition cumulativeCondition(const ReportRequest& rq) {
    // The first condition is present in any case, so the later ones can simply begin with AND. It
    // drops option trades flagged B, while other trades with that flag remain.
    SqlCondition cond;
    cond.sql = QStringLiteral("NOT (t.TrdType LIKE 'OPT%' AND t.TrdFlag = 'B')");
    // If either date can't be read, the period is left out altogether and trades of any date are
    // counted.
    const DateRange dates = dateRange(rq.RptFromDate, rq.RptToDate);
    if (dates.ok) {
        cond.sql += QStringLiteral(" AND CDate(t.TrdDate) BETWEEN ? AND ?");
        cond.values << dates.from << dates.to;
    }
    // A blank exchange sets no limit, so the report then covers cash and derivative exchanges
    // together.
    if (!rq.RptExCode.trimmed().isEmpty()) {
        cond.sql += QStringLiteral(" AND t.ExCode = ?");
        cond.values << rq.RptExCode;
    }
    return cond;
}

} // namespace

// Prints one line per trade type and series over the period, across settlements. Prices are
// rounded to 2 decimals here, against 4 in the settlement summary, so amounts of the two reports
// can differ slightly for the same trades.
void SaudaSumm_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const SqlCondition cond = cumulativeCondition(rq);
        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);

        // Cash trades by product (joined on exchange and code with the
        // products), every other trade by the series' symbol (joined on
        // exchange and code with the series); a blank exchange takes both.
        const QString sums = QStringLiteral(
            "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE 0 END) AS BFQty, "
            "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 2) * s.Multiplier ELSE 0 END) AS BFAmt, "
            "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE 0 END) AS STQty, "
            "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty * VBRound(s.CP, 2) * s.Multiplier ELSE 0 END) AS STAmt ");
        // Cuts the name to 11 characters and adds the code: "EXAMPLE LIMITED" with code 501
        // becomes "EXAMPLE LIM(501)". With the two brackets, a code of up to 6 characters fits the
        // 19-character column. The same expression is used in SELECT and GROUP BY and must stay
        // identical in both.
        const QString cashName = QStringLiteral("substr(s.ScpName, 1, 11) || '(' || s.ScpCode || ')'");
        // The exchange test sends a trade to one half or the other, so none is counted twice. The
        // column names for the final ORDER BY come from the first SELECT, and the second must give
        // its columns in the same order. The multiplier is grouped but not shown, so a symbol with
        // two multipliers gives two lines.
        const QString sql =
            sideCte(cond) + QStringLiteral("SELECT * FROM (SELECT p.\"Group\" AS PGroup, p.PtyCode AS Code, "
                                           "p.PtyName AS Name, s.TrdType AS TrdType, ")
            + cashName + QStringLiteral(" AS Series, ") + sums
            + QStringLiteral("FROM side s JOIN ScriptEquity m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                             "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode LIKE '%-EQ'")
            + party.andClause()
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, ") + cashName
            + QStringLiteral(", s.Multiplier UNION ALL SELECT p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, "
                             "m.NseSymbol, ")
            + sums
            + QStringLiteral("FROM side s JOIN Script m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                             "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode NOT LIKE '%-EQ'")
            + party.andClause()
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, m.NseSymbol, s.Multiplier) "
                             "ORDER BY PGroup, Code, TrdType, Series");
        std::vector<CumulativeRow> rows;
        {
            // The side expression appears once in the text though both halves read it, so its
            // values are bound once. The party filter is written in both halves and is bound
            // twice.
            QSqlQuery q = db.exec(sql, sideValues(cond) + party.values + party.values);
            while (q.next()) {
                CumulativeRow r;
                r.group = text(q.value(0));
                r.code = text(q.value(1));
                r.name = text(q.value(2));
                r.type = text(q.value(3)).left(3);
                r.series = text(q.value(4));
                r.bfQty = number(q.value(5));
                r.bfAmt = number(q.value(6));
                r.stQty = number(q.value(7));
                r.stAmt = number(q.value(8));
                rows.push_back(r);
            }
        }
        if (rows.empty()) {
            showNoRecords(engine);
            return;
        }

        run.start(run.userFileName(QStringLiteral("SaudSumm")));
        const DateRange dates = dateRange(rq.RptFromDate, rq.RptToDate);
        QString subtitle = QStringLiteral("EX. : ")
                           + (rq.RptExCode.isEmpty() ? QStringLiteral("ALL") : rq.RptExCode);
        // The period is shown under the same test that applies it to the trades, so the subtitle
        // doesn't name dates that weren't used.
        if (dates.ok)
            subtitle += QStringLiteral(", PERIOD : ") + rq.RptFromDate.trimmed() + QStringLiteral(" - ")
                        + rq.RptToDate.trimmed();
        subtitle += partyFilterTitle(rq.RptPtyFilt);

        PartyBlocks b;
        b.rows = int(rows.size());
        b.party = [&](int i) { return rows[i].code; };
        b.pageHeader = [&] {
            skipFailure([&] {
                // The factor 1.6 counts the condensed address at 1.6 characters per column when
                // centring it.
                const int owner = ownerLines(run, 1.6);
                run.LineNo = 0;
                run.line();
                titleLine(run, kCumulativeTitle);
                subtitleLine(run, subtitle);
                run.line(ruleLine());
                put(run, bold(QStringLiteral("PARTY CODE - PARTY NAME")));
                const QString qtyAmount = QStringLiteral("   QTY") + blanks(6) + QStringLiteral("AMOUNT");
                // Type and series take 24 columns, matching 3 + 1 + 19 + 1 in the detail line.
                // Three pairs of 18 and two separators bring the line to 80.
                run.line(QStringLiteral("TY ") + blanks(1) + QStringLiteral("SERIES") + blanks(14)
                         + QStringLiteral("--- BOUGHT FROM --") + blanks(1) + QStringLiteral("----- SOLD TO ----")
                         + blanks(1) + QStringLiteral("-- NET POSITION --"));
                run.line(QStringLiteral("PE ") + blanks(1) + QStringLiteral("NAME  ") + blanks(14) + qtyAmount
                         + blanks(1) + qtyAmount + blanks(1) + qtyAmount);
                run.line(ruleLine());
                run.LineNo += owner;
            });
        };
        b.partyHeader = [&](int i) { summaryPartyHeader(run, db, rows[i].code, rows[i].name); };
        b.detail = [&](int i) {
            const CumulativeRow& r = rows[i];
            // Sales minus purchases, so a negative net means that the party bought more than it
            // sold.
            const double netQty = r.bfQty - r.stQty;
            const double netAmt = vb::Round(r.bfAmt - r.stAmt, 2);
            run.line(fieldLeft(r.type.trimmed(), 3) + blanks(1) + fieldLeft(r.series.trimmed().toUpper(), 19)
                     + blanks(1) + numberRight(wholeNumber(r.bfQty), 6) + blanks(1) + numberRight(fixed0(r.bfAmt), 11)
                     + blanks(1) + numberRight(wholeNumber(r.stQty), 6) + blanks(1) + numberRight(fixed0(r.stAmt), 11)
                     + blanks(1) + numberRight(wholeNumber(netQty), 6) + blanks(1) + numberRight(fixed0(netAmt), 11));
        };
        b.partyFooter = [&](int i) {
            const QString code = rows[i].code;
            PnlSums sums;
            double charges = 0;
            // Both sums and charges are declared outside the guarded steps. If one query fails,
            // the block is still printed with what was gathered until then.
            skipFailure([&] {
                // Cash rows without the multiplier, all in the futures
                // columns; derivative rows with it, by trade type.
                const QString netQty = QStringLiteral("SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE -s.Qty END)");
                // The values follow the text: condition and party for both sides of the trade,
                // then the party once more for each half of the union.
                QSqlQuery q = db.exec(
                    partySideCte(cond)
                        + QStringLiteral(
                            "SELECT * FROM (SELECT p.\"Group\" AS PGroup, s.TrdType AS TrdType, m.NseSymbol AS Sym, ")
                        + netQty
                        + QStringLiteral(
                            " AS NetQty, SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 2) "
                            "ELSE -s.Qty * VBRound(s.CP, 2) END) AS NetAmt, 1 AS Cash "
                            "FROM side s JOIN ScriptEquity m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                            "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode LIKE '%-EQ' AND p.PtyCode = ? "
                            "GROUP BY p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, m.NseSymbol, s.Multiplier "
                            "UNION ALL SELECT p.\"Group\", s.TrdType, m.NseSymbol, ")
                        + netQty
                        + QStringLiteral(
                            ", SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 2) * s.Multiplier "
                            "ELSE -s.Qty * VBRound(s.CP, 2) * s.Multiplier END), 0 "
                            "FROM side s JOIN Script m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                            "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode NOT LIKE '%-EQ' AND p.PtyCode = ? "
                            "GROUP BY p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, m.NseSymbol, s.Multiplier) "
                            "ORDER BY PGroup, TrdType, Sym"),
                    partySideValues(cond, code) + QVariantList{code, code});
                // Column 2 serves the sorting and is passed over. Column 5 tells cash rows from
                // the others, and for those add puts the amount into the futures sums whatever
                // their trade type is.
                while (q.next())
                    sums.add(text(q.value(0)), text(q.value(1)).left(3), number(q.value(3)),
                             vb::Round(number(q.value(4)), 2), q.value(5).toInt() == 1);
            });
            skipFailure([&] {
                QString sql = QStringLiteral("SELECT SUM(ChrgAmt) FROM ChrgReg WHERE PtyCode = ?");
                QVariantList values = {code};
                // Charges are limited by the same period and exchange as the trades, so the footer
                // sets like against like. Each added condition brings its values in the same step,
                // which keeps placeholders and values in one order.
                const DateRange dates = dateRange(rq.RptFromDate, rq.RptToDate);
                if (dates.ok) {
                    sql += QStringLiteral(" AND CDate(ChrgDate) BETWEEN ? AND ?");
                    values << dates.from << dates.to;
                }
                if (!rq.RptExCode.trimmed().isEmpty()) {
                    sql += QStringLiteral(" AND ExCode = ?");
                    values << rq.RptExCode;
                }
                QSqlQuery q = db.exec(sql, values);
                if (q.next()) charges = number(q.value(0));
            });
            pnlBlock(run, sums, charges, QStringLiteral("      NET AMOUNT"), 16);
        };
        b.pageFooter = [&] { skipFailure([&] { run.pageFooter(); }); };

        walkPartyBlocks(run, b);
        outputReport(run, QStringLiteral("Clientwise Sauda Summary (Cumulative)"), Announce::None);
    });
}

// --- cumulative sauda register ----------------------------------------------------

namespace {

// Signs carry the side: purchases have a negative bQty, netPrice and amount, sales a positive
// sQty, netPrice and amount. Buying 10 at a price of 100 with a party price of 100.50 and
// multiplier 1 gives bQty -10, netPrice -100.50, brok -0.50 and amount -1005.
struct RegisterRow {
    QString date, flag, type, group, code, name, city, series, seriesName, expiry;
    double bQty = 0, sQty = 0, price = 0, netPrice = 0, brok = 0, amount = 0;
};

// Sets a full register line in condensed type; lines with bold parts are put together with
// condensed directly.
Pieces wide(const QString& value) {
    return condensed({value});
}

// Closes a register page with a dashed line of 10 + 90 = 100 characters and a date and time stamp.
// The stamp stays empty when it is switched off or when the host lends no clock.
void registerFooter(ReportRun& run) {
    skipFailure([&] {
        run.line();
        put(run, wide(QStringLiteral("---MORVALE") + QString(90, u'-')));
        QString stamp;
        if (run.settings().printDateTime() && run.context().host.clock)
            stamp = reportDateTimeText(run.context().host.clock->now());
        put(run, Pieces{blanks(50) + blanks(blankCount(50 - byteWidth(stamp) / 1.6))} + wide(stamp));
    });
    // Stands outside the guarded step, so the page number and line count move on even if printing
    // the footer failed.
    ++run.PageNo;
    run.LineNo = 0;
}

} // namespace

// Lists trade sides by party and series, with a total per series and the charges and net amount
// per party. It doesn't use walkPartyBlocks, because its blocks also break on a change of series
// and a new party can begin on the same page with a short heading.
void Cumulative_SaudaRegister(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const QString exchange = rq.RptExCode.trimmed();
        const bool cash = isCashSegment(exchange);
        const QString fromIso = vb::toIsoDate(rq.RptFromDate);
        const QString toIso = vb::toIsoDate(rq.RptToDate);

        // A derivative exchange needs at least one settlement billed within the period with a
        // price other than zero. One is enough, so other settlements of the period may still be
        // without one. A cash exchange skips the test.
        if (!cash) {
            QSqlQuery billed = db.exec(QStringLiteral("SELECT 1 FROM Settlement WHERE ExCode = ? AND BillPrc <> 0 "
                                                      "AND CDate(BillDt) BETWEEN ? AND ? LIMIT 1"),
                                       {exchange, fromIso, toIso});
            if (!billed.next()) {
                showNoRecords(engine, QStringLiteral("Bill Process Incomplete."));
                return;
            }
        }

        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        SqlCondition series;
        // The typed series means a script code on a cash exchange but a product code on the
        // others, where one product can cover several series. An empty filter leaves the condition
        // empty.
        if (!rq.RptScpFilt.isEmpty()) {
            series.sql = cash ? QStringLiteral("m.ScpCode = ?") : QStringLiteral("m.ProductCode = ?");
            series.values = {rq.RptScpFilt};
        }
        SqlCondition main;
        main.sql = QStringLiteral("t.ExCode = ? AND CDate(t.TrdDate) BETWEEN ? AND ? AND t.TrdFlag IN ('T', 'E', 'S')");
        main.values = {exchange, fromIso, toIso};
        const QString master = cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
        const QString second = cash ? QStringLiteral("m.NseShort") : QStringLiteral("m.ExpiryDate");
        // A purchase gets a negative price, so multiplying by quantity gives a debit without a
        // further test of the side.
        const QString netPrice =
            QStringLiteral("(CASE WHEN s.IsBuy = 1 THEN -VBRound(s.CP, 4) ELSE VBRound(s.CP, 4) END)");
        // COALESCE is needed because NULL <> 'OTHER' is not true in SQL, and parties without a
        // group would be dropped. The sort must keep party first and series next, as the loop
        // below closes a block at any change between neighbouring rows. On equal trades the
        // buyer's row comes before the seller's.
        QString sql = sideCte(main)
                      + QStringLiteral("SELECT s.TrdDate, s.TrdFlag, s.TrdType, p.\"Group\", p.PtyCode, p.PtyName, "
                                       "p.City, s.ScpCode, s.ScpName, ")
                      + second
                      + QStringLiteral(", CASE WHEN s.IsBuy = 1 THEN -s.Qty ELSE 0 END, "
                                       "CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE 0 END, s.Price, ")
                      + netPrice + QStringLiteral(", s.Qty * s.Multiplier FROM side s JOIN ") + master
                      + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                       "JOIN Party p ON p.PtyCode = s.Pty WHERE COALESCE(p.\"Group\", '') <> 'OTHER'")
                      + party.andClause() + series.andClause()
                      + QStringLiteral(" ORDER BY p.\"Group\", p.PtyCode, s.ScpName, ")
                      + (cash ? QString() : QStringLiteral("m.ExpiryDate, "))
                      + QStringLiteral("CDate(s.TrdDate), s.TrdType, CASE s.TrdFlag WHEN 'B' THEN 1 WHEN 'T' THEN 2 "
                                       "WHEN 'E' THEN 3 ELSE 4 END, s.TradeId, s.IsBuy DESC");
        std::vector<RegisterRow> rows;
        {
            // The side values come first, then those of the party and the series filter, in the
            // order in which their clauses are appended to the statement.
            QSqlQuery q = db.exec(sql, sideValues(main) + party.values + series.values);
            while (q.next()) {
                RegisterRow r;
                r.date = text(q.value(0));
                r.flag = text(q.value(1));
                r.type = text(q.value(2));
                r.group = text(q.value(3));
                r.code = text(q.value(4));
                r.name = text(q.value(5));
                r.city = text(q.value(6));
                r.series = text(q.value(7));
                r.seriesName = text(q.value(8));
                r.expiry = text(q.value(9));
                r.bQty = number(q.value(10));
                r.sQty = number(q.value(11));
                r.price = number(q.value(12));
                r.netPrice = number(q.value(13));
                // The difference between the trade price and the party's price without its sign:
                // 100 against 99.50 gives 0.50, against 100.50 gives -0.50. The detail line prints
                // it without the sign.
                r.brok = r.price - std::fabs(r.netPrice);
                r.amount = r.netPrice * number(q.value(14));
                rows.push_back(r);
            }
        }
        if (rows.empty()) {
            showNoRecords(engine, QStringLiteral("Record not found."));
            return;
        }

        // "Half" pages take the first length; every other size the second.
        const bool half = engine.settings().C_PrnPageSize == QLatin1String("Half");
        run.start(run.userFileName(QStringLiteral("Bill")), half ? QStringLiteral("Half") : QStringLiteral("Full"),
                  engine.settings().C_DefRptLength);
        const bool newPage = engine.settings().C_PrnNewPage != 0;

        // The party now being printed, read by the header, the charges and the net amount below.
        // It may change only after closeParty has run, or the old party's closing lines would show
        // the new party's figures.
        QString code, name;
        auto partyLabel = [&] { return code.trimmed().toUpper() + QStringLiteral(" - ") + name.trimmed().toUpper(); };
        const QString periodText = QStringLiteral("EXCH. : ") + exchange + QStringLiteral(", PERIOD : ")
                                   + fieldRight(rq.RptFromDate + QStringLiteral(" - ") + rq.RptToDate, 23);

        auto pageHeader = [&] {
            skipFailure([&] {
                // This header has ten lines of its own, including the party's name, so code and
                // name must be set before it is called. With the owner lines a page starts its
                // rows at LineNo 12.
                const int owner = ownerLines(run);
                run.LineNo = 0;
                run.line();
                put(run, condensed(Pieces{blanks(36)} + bold(QStringLiteral("SAUDA REGISTER (CUMULATIVE)"))));
                put(run, wide(blanks(blankCount((100 - double(byteWidth(periodText))) / 2)) + periodText));
                put(run, wide(QString(100, u'-')));
                const QString exp1 = cash ? QStringLiteral("  GRP") : QStringLiteral("  EXP");
                const QString exp2 = cash ? QStringLiteral("     ") : QStringLiteral("  DT.");
                // The ten captions have the widths 5, 2, 23, 5, 6, 6, 10, 8, 10 and 14; with nine
                // blanks between them that makes 98 characters. The detail line uses the same
                // widths, and totals, charges and net amount end at position 98 too.
                put(run, wide(QStringList{QStringLiteral("TRADE"), QStringLiteral("TY"),
                                          QStringLiteral("SERIES NAME            "), exp1, QStringLiteral("   BUY"),
                                          QStringLiteral("  SALE"), QStringLiteral("     TRADE"),
                                          QStringLiteral("   BROKE"), QStringLiteral("       NET"),
                                          QStringLiteral("     CREDIT(+)")}
                                  .join(u' ')));
                put(run, wide(QStringList{QStringLiteral("DATE "), QStringLiteral("PE"), blanks(23), exp2,
                                          QStringLiteral("   QTY"), QStringLiteral("   QTY"),
                                          QStringLiteral("     PRICE"), QStringLiteral("    RAGE"),
                                          QStringLiteral("     PRICE"), QStringLiteral("      DEBIT(-)")}
                                  .join(u' ')));
                put(run, wide(QString(100, u'-')));
                run.line();
                put(run, condensed(bold(fieldLeft(partyLabel(), 40))));
                run.line();
                run.LineNo += owner;
            });
        };
        // The short heading for a party that begins in the middle of a page. It takes one line and
        // leaves out the column captions already printed above.
        auto partyLine = [&] {
            put(run, condensed(bold(fieldLeft(partyLabel(), 35)) + Pieces{blanks(2) + blanks(43)}));
        };
        // The footer sets LineNo to 0, so the padding has to come before it; afterwards the free
        // lines of the old page can no longer be worked out.
        auto pageBreak = [&] {
            pad(run);
            registerFooter(run);
            pageHeader();
        };
        auto seriesTotal = [&](double total) {
            while (room(run) < 3) pageBreak();
            // Dashes, total and an empty line are the three lines the room test asks for. 84
            // blanks and 14 dashes end at 98, as do 69 blanks, the 15-character caption and the
            // 14-character amount.
            put(run, wide(blanks(84) + QString(14, u'-')));
            put(run, condensed(Pieces{blanks(69) + QStringLiteral("SERIES TOTAL ->")}
                               + bold(numberRight(fixed2(total), 14))));
            run.line();
        };
        // Reads the party's charges by account and prints them against its trades: added for a
        // BROKER party, deducted for the others, as in pnlBlock.
        auto partyCharges = [&] {
            struct Charge {
                QString group, name;
                double amount;
            };
            QList<Charge> charges;
            skipFailure([&] {
                QSqlQuery q = db.exec(
                    QStringLiteral("SELECT p.\"Group\", c.GlName, SUM(c.ChrgAmt) FROM ChrgReg c JOIN Party p "
                                   "ON p.PtyCode = c.PtyCode WHERE c.ExCode = ? AND CDate(c.ChrgDate) BETWEEN ? "
                                   "AND ? AND c.PtyCode = ? GROUP BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName "
                                   "ORDER BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName"),
                    {exchange, fromIso, toIso, code});
                while (q.next()) charges.append({text(q.value(0)), text(q.value(1)), number(q.value(2))});
            });
            // Returning before the room test avoids starting a new page for a party that has no
            // charges to print.
            if (charges.isEmpty()) return;
            if (room(run) < charges.size()) pageBreak();
            for (const Charge& c : charges) {
                const bool broker = c.group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
                put(run, wide(blanks(9) + fieldLeft(c.name, 29) + blanks(46)
                              + numberRight(fixed2(broker ? c.amount : -c.amount), 14)));
            }
        };
        auto partyNet = [&] {
            // The empty line, the caption and the amount need three lines, so they are moved to a
            // new page together.
            if (room(run) < 3) pageBreak();
            double net = 0;
            skipFailure([&] {
                SqlCondition cond;
                // The net amount comes from a query of its own, with wider conditions than the
                // lines above it: just option trades flagged B are left out, while the lines show
                // the flags T, E and S. It also ignores the series filter, so it can differ from
                // the sum of the series totals.
                cond.sql = QStringLiteral("t.ExCode = ? AND CDate(t.TrdDate) BETWEEN ? AND ? "
                                          "AND NOT (t.TrdType LIKE 'OPT%' AND t.TrdFlag = 'B')");
                cond.values = {exchange, fromIso, toIso};
                QSqlQuery q = db.exec(
                    partySideCte(cond)
                        + QStringLiteral("SELECT p.\"Group\", SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) "
                                         "* s.Multiplier ELSE -s.Qty * VBRound(s.CP, 4) * s.Multiplier END) FROM side s "
                                         "JOIN ")
                        + master
                        + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode JOIN Party p "
                                         "ON p.PtyCode = s.Pty WHERE p.PtyCode = ? "
                                         "GROUP BY p.\"Group\", p.PtyCode, s.ScpCode, s.ScpName"),
                    partySideValues(cond, code) + QVariantList{code});
                QString group;
                bool first = true;
                // Rows are per series and are added up here. The group comes from the first of
                // them and has to be known before the charges are read, as it decides their sign.
                while (q.next()) {
                    if (first) group = text(q.value(0));
                    first = false;
                    net += number(q.value(1));
                }
                const bool broker = group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
                QSqlQuery c = db.exec(QStringLiteral("SELECT SUM(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND "
                                                     "CDate(ChrgDate) BETWEEN ? AND ? AND PtyCode = ? "
                                                     "GROUP BY PtyCode, GlCode, GlName"),
                                      {exchange, fromIso, toIso, code});
                // Charges are rounded to 2 decimals per account before they are added, as the
                // printed charge lines show them. A net of 500 with charges of 20 and 5 ends at
                // 475, or at 525 for a broker.
                while (c.next()) {
                    const double amount = vb::Round(number(c.value(0)), 2);
                    net += broker ? amount : -amount;
                }
            });
            run.line();
            put(run, wide(blanks(81) + QStringLiteral("    NET AMT CR/DR")));
            put(run, condensed(Pieces{blanks(81)} + bold(fieldRight(crOrDr(net, net), 17))));
        };
        auto detail = [&](const RegisterRow& r) {
            // A date that can't be read leaves the column blank instead of stopping the line.
            const QDate date = vb::parseDate(r.date).value_or(QDate());
            const QString dayMonth = date.isValid() ? date.toString(QStringLiteral("dd/MM")) : QString();
            const double absNet = std::fabs(r.netPrice);
            // The net price is normally printed without its sign. When the trade price is smaller
            // than the difference, the signed value is shown: a purchase with price 0 and party
            // price 5 has brok -5, and 0 < 5 prints -5.0000.
            const QString net = r.price < std::fabs(r.brok) ? fixed4(r.netPrice) : fixed4(absNet);
            // A zero quantity is left blank, so a line shows its figure under BUY or under SALE
            // according to the side.
            put(run, wide(QStringList{fieldRight(dayMonth, 5), fieldRight(r.flag, 2), fieldLeft(r.seriesName, 23),
                                      fieldRight(r.expiry, 5),
                                      fieldRight(r.bQty == 0 ? QString() : wholeNumber(std::fabs(r.bQty)), 6),
                                      fieldRight(r.sQty == 0 ? QString() : wholeNumber(std::fabs(r.sQty)), 6),
                                      numberRight(fixed4(std::fabs(r.price)), 10),
                                      numberRight(fixed4(std::fabs(r.brok)), 8), fieldRight(net, 10),
                                      numberRight(fixed2(r.amount), 14)}
                              .join(u' ')));
        };

        const int n = int(rows.size());
        // copy counts the copies of the current stretch and copyStart is the row where that
        // stretch begins: the party's first row with a new page per party, otherwise row 0.
        qint64 copy = 1;
        int copyStart = 0;
        int i = 0;
        QString currentSeries;
        double total = 0;
        // Tells the next block whether it starts on a fresh page with the full header or goes on
        // below the previous party with one line.
        bool fullHeader = true;
        bool haveParty = false;
        // Closing a party: its last series total, its charges and its net
        // amount. The balance section is not printed: it carries no figures.
        auto closeParty = [&] {
            // The order matters for the reader and for the sums: total belongs to the last series
            // and is cleared once printed, so the next party starts from zero.
            seriesTotal(total);
            total = 0;
            partyCharges();
            partyNet();
        };
        for (;;) {
            // a. taking the party of row i
            if (i < n) {
                const RegisterRow& r = rows[i];
                // haveParty is false at the start and after going back for another copy, so the
                // row's party is then taken whatever code is held. Without it, a first row with an
                // empty code would match the empty start value and its name would be missed.
                if (!haveParty || r.code != code) {
                    // Moves the copy's start only when parties have their own pages. Without that
                    // setting it stays at 0, and a further copy repeats the whole report.
                    if (newPage) copyStart = i;
                    code = r.code;
                    name = r.name;
                    haveParty = true;
                }
                currentSeries = r.series;
            }
            // b. the block's header
            if (fullHeader) pageHeader();
            else partyLine();
            // The full header is the normal case; the one branch that lets a party follow on the
            // same page clears this again for the next block.
            fullHeader = true;
            // c. rows
            bool again = false;
            while (!again) {
                // The end of the rows closes the last party. On the last copy, break leaves again
                // false, which ends the outer loop too, and the page just padded gets its footer
                // behind it. Otherwise i goes back to copyStart and the outer loop begins a new
                // page.
                if (i == n) {
                    closeParty();
                    pad(run);
                    if (copy >= run.Copies) break;
                    registerFooter(run);
                    ++copy;
                    total = 0;
                    i = copyStart;
                    haveParty = false;
                    again = true;
                    continue;
                }
                const RegisterRow& r = rows[i];
                if (r.code != code) {
                    // With three lines or fewer left, the old party is closed on a new page. That
                    // branch prints its header and tests the same row again, so closeParty still
                    // runs once.
                    if (room(run) > 3) {
                        closeParty();
                        if (newPage) {
                            pad(run);
                            registerFooter(run);
                            // After the last copy of a party the counter returns to 1 and i stays
                            // on the new party, whose first row becomes copyStart at the top of
                            // the loop. With rows 0 and 1 for A and row 2 for B, two copies print
                            // 0, 1, 0, 1 and then go on to 2.
                            if (copy >= run.Copies) {
                                copy = 1;
                            } else {
                                ++copy;
                                i = copyStart;
                                haveParty = false;
                            }
                        } else if (run.LineNo >= run.PageLines) {
                            registerFooter(run);
                        } else {
                            fullHeader = false;
                        }
                    } else {
                        pad(run);
                        registerFooter(run);
                        pageHeader();
                        continue;
                    }
                    again = true;
                    continue;
                }
                // Reached only for rows of the same party, as the change of party is tested first.
                // The total is printed before it is cleared, and continue sends the same row
                // through the page test again before it is printed.
                if (r.series != currentSeries) {
                    if (room(run) <= 3) {
                        pad(run);
                        registerFooter(run);
                        pageHeader();
                        continue;
                    }
                    seriesTotal(total);
                    currentSeries = r.series;
                    total = 0;
                    continue;
                }
                // No padding is needed here, because the page has already reached its last line.
                // The row itself is printed on the next pass.
                if (run.LineNo >= run.PageLines) {
                    registerFooter(run);
                    pageHeader();
                    continue;
                }
                detail(r);
                // Adds the amount as printed, not as calculated, so the total agrees with the
                // lines above it: two amounts of 10.004 print as 10.00 and add up to 20.00, where
                // the unrounded sum would show 20.01.
                total += fixed2(r.amount).toDouble();
                ++i;
            }
            if (!again) break;
        }
        // The last page was padded in the loop and gets its footer here, once, before the report
        // is handed over for output.
        registerFooter(run);
        outputReport(run, QStringLiteral("Sauda Register (Cumulative)"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::trades
