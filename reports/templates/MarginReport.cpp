/*
 * Works out, for each customer party of a filter, the margin, unbilled amount and ledger balance
 * of one settlement on a date, and shows them as paged text or through a template viewer. Both
 * routines first ask sort order and break-up, then let clsMrgnRpt fill TEMP tables under the run's
 * key. The text path reads the rows back with selectRows and passes them to MarginWriter; the
 * template path hands the same select to ShowTemplateReport. Sides of the balance come from
 * marginSides in both, so the two outputs agree. The tables must be filled before the select runs.
 */
#include "templates/MarginReport.h"

#include "registers/BrokerageRegister.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "templates/TemplateShow.h"

#include <QDateTime>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace quillon::reports::templates {

namespace {

// Shown by both routines when the fill leaves no row, in place of an empty report.
const QString kNoRecords = QStringLiteral("No records found.");
const QString kTitle = QStringLiteral("CLIENTWISE IM/MTM STATUS REGISTER");
const QString kTemplateFile = QStringLiteral("zclmtmrpt.rpt");
const QString kReportFile = QStringLiteral("Mrgn.txt");
const QString kPreviewTitle = QStringLiteral("Cli. IM/MTM Status Register");

// The work tables of a run, TEMP tables of the connection.
const QString kRegisterDdl = QStringLiteral(
    "PtyCode TEXT COLLATE NOCASE, PtyName TEXT COLLATE NOCASE, PtyGroup TEXT COLLATE NOCASE, "
    "FamilyCode TEXT COLLATE NOCASE, ColletMrgn REAL DEFAULT 0, IMBal REAL DEFAULT 0, ExIM REAL DEFAULT 0, "
    "UBMrgn REAL DEFAULT 0, MTMMrgn REAL DEFAULT 0, Balance REAL DEFAULT 0, UID TEXT COLLATE NOCASE");
// One row per party and series. The code columns ignore case, so the later joins to rates and
// parties match codes that differ only in capitals.
const QString kPositionDdl = QStringLiteral(
    "PtyCode TEXT COLLATE NOCASE, ExCode TEXT COLLATE NOCASE, ScpCode TEXT COLLATE NOCASE, NetQty REAL DEFAULT 0, "
    "NetAmt REAL DEFAULT 0, IMMargin REAL DEFAULT 0, UID TEXT COLLATE NOCASE");

// The party filter of the register: a range is its first two pieces split
// at "-"; a list and a pattern as every party filter reads them (the rule of
// the registers).
SqlCondition marginPartyCriterion(const QString& column, const QString& filter) {
    // The caller appends the condition's SQL last in its WHERE clause and its values last in the
    // bind list, so that placeholders and values stay in step.
    return registers::registerPartyCondition(column, filter);
}

// An amount of a detail line: whole units, "-" when negative, 0 blank.
QString amountText(double value) {
    // Zero becomes an empty text so that the column stays blank; an infinite or undefined value is
    // blanked too.
    if (value == 0 || !std::isfinite(value)) return {};
    return vb::Format(value, QStringLiteral("0"));
}

// The register's text layout on a report run.
class MarginWriter {
public:
    // Keeps references to the run and the report, so both must outlive the writer. The body length
    // is read once here: page size, page lengths and the owner heading have to be set on the
    // report before the writer is made.
    MarginWriter(ReportRun& run, const clsMrgnRpt& report, const QString& subtitle)
        : m_run(run), m_out(run.out()), m_report(report), m_subtitle(subtitle), m_body(report.BodyLines()) {}

    // Writes 7 lines, or 9 with the owner's name and address. BodyLines subtracts these same
    // numbers, so a line added here must be added there or the pages drift.
    void header() {
        const QStringList owner = m_report.OwnerInfo();
        if (m_report.PrintHeader()) {
            const QString name = owner.at(0);
            // Double-width letters take two columns each, so a name of 10 gets 40 - 10 = 30 blanks
            // and then fills the middle 20 of the 80 columns.
            m_out.spc(40 - byteWidth(name)).code(PrinterCode::DoubleOn).print(name).code(PrinterCode::DoubleOff)
                .endLine();
            const QString address = owner.at(1) + QStringLiteral(", ") + owner.at(2) + QStringLiteral(", ") + owner.at(3);
            // The blanks are written at normal width before condensed print starts, with 1.7
            // condensed letters reckoned to a column. An address of 102 counts as 60 columns and
            // gets (80 - 60) / 2 = 10 blanks.
            m_out.spc(blankCount((80 - double(byteWidth(address)) / 1.7) / 2)).code(PrinterCode::CondensedOn)
                .print(address).code(PrinterCode::CondensedOff).endLine();
        }
        m_out.endLine();
        m_out.spc(23).code(PrinterCode::BoldOn).print(kTitle).code(PrinterCode::BoldOff).endLine();
        QString s = m_subtitle;
        if (byteWidth(s) <= 80) {
            m_out.spc(blankCount((80 - double(byteWidth(s))) / 2)).print(s).endLine();
        } else {
            // At 1.6 condensed letters to a column, 128 are what 80 columns hold; a longer
            // subtitle is cut there. One of 112 counts as 70 columns and gets 5 blanks.
            if (double(byteWidth(s)) / 1.6 > 80) s = s.left(128);
            m_out.spc(blankCount((80 - double(byteWidth(s)) / 1.6) / 2)).code(PrinterCode::CondensedOn).print(s)
                .code(PrinterCode::CondensedOff).endLine();
        }
        m_out.line(ruleLine());
        m_out.line(QStringLiteral("CODE   NAME                      INITIAL  UNBILLED    LEDGER -----NET AMOUNT----"));
        m_out.line(QStringLiteral("                                  MARGIN    AMOUNT       BAL RECEIVBLE   PAYABLE"));
        m_out.line(ruleLine());
    }

    // Empty lines to the end of the body, an empty line, the marker line
    // and the date line.
    void footer() {
        // Short pages are padded to the full body, since the next page's start depends on the
        // number of lines written.
        while (m_count < m_body) {
            m_out.endLine();
            ++m_count;
        }
        m_out.endLine();
        m_out.line(QStringLiteral("-----MORVALE") + QString(68, u'-'));
        // Both branches write exactly one line, so the footer stays at the three lines BodyLines
        // reserves whether or not the date is printed. Without a clock the stamp is empty.
        if (m_report.PrintDateTime) {
            const Clock* clock = m_run.context().host.clock;
            const QString stamp = clock ? reportDateTimeText(clock->now()) : QString();
            const qint64 inner = blankCount(80 - double(byteWidth(stamp)) / 1.6);
            const qint64 width = inner + 2 + byteWidth(stamp);
            m_out.spc(80 - width).code(PrinterCode::CondensedOn).spc(inner).code(PrinterCode::CondensedOn)
                .print(stamp).code(PrinterCode::CondensedOff).code(PrinterCode::CondensedOff).endLine();
        } else {
            m_out.spc(80).code(PrinterCode::CondensedOn).code(PrinterCode::CondensedOff).endLine();
        }
        // The next page's body starts from nothing; familyHeading and totals also read 0 as "page
        // still empty".
        m_count = 0;
    }

    // The footer must come first, because it pads with the old page's count and then clears it.
    // The last family is kept, so a group running over the page end gets no second heading.
    void newPage() {
        footer();
        header();
    }

    // A "GROUP : " heading when the family changes. A heading is kept with
    // the first line of its group: when both do not fit in what is left of
    // the body, the page ends first.
    void familyHeading(const QString& familyCode) {
        const QString family = familyCode.trimmed().toUpper();
        if (!m_report.GroupBreakup || family.isEmpty() || family == m_lastFamily) return;
        // The 4 is the three heading lines plus the first detail line. With a body of 60, a
        // heading still fits after 56 lines but not after 57. The test for a count above 0 avoids
        // ending a page that has no body line yet, which matters when the body is shorter than 4.
        if (m_count > 0 && m_count + 4 > m_body) newPage();
        m_out.endLine();
        m_out.code(PrinterCode::BoldOn).print(QStringLiteral("GROUP : ") + family).code(PrinterCode::BoldOff).endLine();
        m_out.endLine();
        m_count += 3;
        m_lastFamily = family;
    }

    void detail(const QSqlQuery& row) {
        // Comes before the page test because a heading adds three lines to the count or starts a
        // new page itself.
        familyHeading(row.value(QStringLiteral("FamilyCode")).toString());
        if (m_count >= m_body) newPage();
        const MarginSides sides = marginSides(row.value(QStringLiteral("PtyGroup")).toString(),
                                              row.value(QStringLiteral("Balance")).toDouble());
        m_out.left(row.value(QStringLiteral("PtyCode")).toString(), 7)
            .left(row.value(QStringLiteral("PtyName")).toString(), 23)
            .number(amountText(row.value(QStringLiteral("ExIM")).toDouble()), 10)
            .number(amountText(row.value(QStringLiteral("UBMrgn")).toDouble()), 10)
            .number(amountText(row.value(QStringLiteral("MTMMrgn")).toDouble()), 10)
            .number(amountText(sides.receivable), 10)
            .number(amountText(sides.payable), 10)
            .endLine();
        // The totals add whole units, the same figures the line prints, so the printed column adds
        // up to its total.
        m_totalReceivable += qint64(vb::Round(sides.receivable));
        m_totalPayable += qint64(vb::Round(sides.payable));
        ++m_count;
    }

    void totals() {
        // The total block takes four lines: an empty one, a rule, the amounts and a rule. With a
        // body of 60 it fits after 56 lines and moves to a new page after 57.
        if (m_count > 0 && m_body - m_count < 4) newPage();
        const QString rule = blanks(60) + QString(20, u'-');
        m_out.endLine();
        m_out.line(rule);
        m_out.print(QStringLiteral("TOTAL : ")).tab(61).code(PrinterCode::BoldOn)
            .right(QString::number(m_totalReceivable), 10).right(QString::number(m_totalPayable), 10)
            .code(PrinterCode::BoldOff).endLine();
        m_out.line(rule);
        m_count += 4;
    }

private:
    ReportRun& m_run;
    ReportWriter& m_out;
    // Held by reference: the report object must stay alive while lines are written.
    const clsMrgnRpt& m_report;
    QString m_subtitle;
    int m_body;
    // Body lines written on the current page, headings and totals included. Whatever writes a body
    // line must raise it, or the footer pads by the wrong number.
    int m_count = 0;
    // Trimmed and in capitals, as familyHeading compares it; empty until the first heading is
    // printed.
    QString m_lastFamily;
    qint64 m_totalReceivable = 0;
    qint64 m_totalPayable = 0;
};

// The answers to the register's two questions.
struct MarginChoices {
    // Takes the values of clsMrgnRpt::SortOrder, not those of the question: 1 sorts by code, 2 by
    // name.
    int sortOrder = 2;
    bool groupBreakup = false;
};

// "Pl. select Sort Order." (asked again while the answer is 0, so also when
// it is empty) and "Group break-up ?" (asked again while it is empty).
// Cancel on either ends the report: nullopt. Without a prompter the
// defaults stand (by name, no break-up).
std::optional<MarginChoices> askMarginChoices(Prompter* prompter) {
    MarginChoices choices;
    if (!prompter) return choices;
    for (;;) {
        const std::optional<QString> answer =
            prompter->input(QStringLiteral("Pl. select Sort Order.\n(1 - Namewise, 2 - Codewise)"), QStringLiteral("1"));
        if (!answer) return std::nullopt;
        // Text that does not begin with a number also reads as 0 and brings the question back.
        const double value = vb::Val(*answer);
        if (value == 0) continue;
        // The question's numbers are the reverse of the stored ones: answer 1 (by name) becomes 2,
        // and every other non-zero answer, such as 2 or 7, becomes 1 (by code).
        choices.sortOrder = value == 1 ? 2 : 1;
        break;
    }
    for (;;) {
        const std::optional<QString> answer =
            prompter->input(QStringLiteral("Group break-up ?\n(Y/N)"), QStringLiteral("N"));
        if (!answer) return std::nullopt;
        const QString text = answer->trimmed().toUpper();
        if (text.isEmpty()) continue;
        // Only a single Y in either case turns the break-up on; "YES" counts as no.
        choices.groupBreakup = text == QLatin1String("Y");
        break;
    }
    return choices;
}

// The key of a run: the computer name's last 5 characters and the last 5
// digits of the clock's milliseconds.
QString makeReportUID(const Print& engine) {
    // Without a host the key is made of the clock's digits alone.
    const Host* host = engine.host().host;
    const QString computer = host ? host->computerName() : QString();
    return computer.right(5) + QString::number(QDateTime::currentMSecsSinceEpoch()).right(5);
}

// A date that cannot be read gives an invalid QDate, which FillMarginTables rejects as out of
// range.
QDate reportDate(const Print& engine) {
    return vb::parseDate(engine.request().RptDtTo.trimmed()).value_or(QDate());
}

} // namespace

// The sign of a balance means opposite things for the two kinds of party. A balance of -250 is 250
// receivable from a customer but 250 payable for a BROKER party; +250 is the other way round. At
// most one side is filled, and a zero balance fills neither.
MarginSides marginSides(const QString& ptyGroup, double balance) {
    MarginSides sides;
    const bool broker = ptyGroup.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
    if ((broker && balance > 0) || (!broker && balance < 0))
        sides.receivable = std::fabs(balance);
    else if (balance != 0)
        sides.payable = std::fabs(balance);
    return sides;
}

// --- clsMrgnRpt ---------------------------------------------------------------

clsMrgnRpt::clsMrgnRpt(Database& db, const QString& uid) : m_db(db), m_uid(uid) {
    // Both tables exist from construction on, so the destructor's DELETE has a table to work on
    // even when no fill was made.
    resetScratchTable(m_db, QStringLiteral("vMrgnRpt"), kRegisterDdl);
    resetScratchTable(m_db, QStringLiteral("vMTMMrgnRpt"), kPositionDdl);
}

// Empties only the positions; the register rows stay. Exceptions are swallowed because the
// destructor can run while a MarginReportError is passing through, and a second throw would end
// the program.
clsMrgnRpt::~clsMrgnRpt() {
    try {
        m_db.exec(QStringLiteral("DELETE FROM temp.vMTMMrgnRpt"));
    } catch (...) {
    }
}

void clsMrgnRpt::setPageLengths(double half, double full) {
    m_halfPageLines = half;
    m_fullPageLines = full;
    // The page length is derived from the size and the two lengths, so it is worked out again
    // here; the two setters can therefore be called in either order.
    setPageSize(m_pageSize);
}

// 1 is a full page, 2 a half and 3 a third: a full length of 72 gives 24 lines for size 3. Any
// other size is stored but leaves the page length as it was.
void clsMrgnRpt::setPageSize(int size) {
    m_pageSize = size;
    if (size == 1) m_pageLength = int(m_fullPageLines);
    else if (size == 2) m_pageLength = int(m_halfPageLines);
    else if (size == 3) m_pageLength = int(vb::Round(m_fullPageLines / 3.0));
}

void clsMrgnRpt::setOwnerInfo(const QStringList& info) {
    // The heading reads the list by position, so a short list is refused here rather than failing
    // halfway through a page.
    if (info.size() < 5) throw MarginReportError(kErrInvalidOwner, QStringLiteral("Invalid owner information"));
    m_owner = info.mid(0, 5);
}

int clsMrgnRpt::BodyLines() const {
    // What remains after the heading (9 or 7 lines) and the three footer lines: a page of 72 with
    // the owner's heading leaves 72 - 9 - 3 = 60. At least 1, so that a very short page still
    // takes a line.
    return std::max(1, m_pageLength - (m_printHeader ? 9 : 7) - 3);
}

// The steps of the register, all on the run's TEMP tables:
//  1. one row per CUSTOMER party of the filter, amounts 0;
//  2. the settlement: the first of the exchange that the settlement text
//     matches (12006 when none); the report date must lie in its dates
//     (12005);
//  3. only while it is not billed: the net positions of its trades dated
//     from its first day to the report date, per party and series (sold
//     less bought; sales at the seller's price positive, purchases at the
//     buyer's price negative, prices to 4 decimals), marked to the closing
//     rate of the report date; a squared-off position keeps its net amount;
//  4. ExIM less the margin debits of the report date (every exchange);
//  5. UBMrgn: the positions' mark-to-market and, while not billed, the
//     settlement's charges (added for a BROKER party, else subtracted);
//  6. MTMMrgn: the ledger balance (the party's credits less debits, and the
//     rows booked to it the other way round), all dates;
//  7. Balance, then every figure to whole units; rows all 0 are dropped.
int clsMrgnRpt::FillMarginTables(const QString& exchange, const QString& settlement, const QDate& reportDate,
                                 const QString& partyFilter) {
    // The tables are renewed on every fill, because the steps below insert rows and add to
    // amounts; a second fill on the same object would otherwise count everything twice.
    resetScratchTable(m_db, QStringLiteral("vMrgnRpt"), kRegisterDdl);
    resetScratchTable(m_db, QStringLiteral("vMTMMrgnRpt"), kPositionDdl);

    const SqlCondition party = marginPartyCriterion(QStringLiteral("PtyCode"), partyFilter);
    QVariantList values{m_uid};
    values << party.values;
    // These rows decide who appears: the later steps only update them, so a party outside the
    // filter or of another type gets no line even if it has trades or ledger rows. Group is quoted
    // because it is an SQL keyword.
    m_db.exec(QStringLiteral("INSERT INTO vMrgnRpt (PtyCode, PtyName, PtyGroup, FamilyCode, ColletMrgn, IMBal, ExIM, "
                             "UBMrgn, MTMMrgn, Balance, UID) SELECT PtyCode, PtyName, \"Group\", SubGroup, 0, 0, 0, "
                             "0, 0, 0, ? FROM Party WHERE Type = 'CUSTOMER'")
                  + party.andClause(),
              values);

    const QString ex = exchange.trimmed();
    const SqlCondition sett = likeCondition(QStringLiteral("SettCode"), settlement.trimmed());
    QVariantList settValues{ex};
    settValues << sett.values;
    QSqlQuery s = m_db.exec(QStringLiteral("SELECT SettCode, SettDtFrom, SettDtTo, BillPrc FROM Settlement "
                                           "WHERE ExCode = ? AND ")
                                + sett.sql + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                            settValues);
    // Throwing here, or at the date test below, leaves the register half filled; the callers show
    // no report then.
    if (!s.next())
        throw MarginReportError(kErrInvalidSettlement, QStringLiteral("Invalid settlement code specified."));
    const QString settCode = s.value(0).toString();
    const std::optional<QDate> from = vb::parseDate(s.value(1).toString());
    const std::optional<QDate> to = vb::parseDate(s.value(2).toString());
    // A missing or zero BillPrc means not billed. It decides both whether positions are built and
    // whether charges enter UBMrgn.
    const bool billed = !s.value(3).isNull() && s.value(3).toDouble() != 0;
    // Both end dates belong to the settlement. A date that cannot be read, whether the report's or
    // the settlement's, ends in the same error.
    if (!reportDate.isValid() || !from || !to || reportDate < *from || reportDate > *to)
        throw MarginReportError(kErrDateOutOfRange, QStringLiteral("Report date out of range."));
    // Used where a stored date is compared for equality as text. The trade range below takes ISO
    // dates instead, since only those sort in date order.
    const QString dateText = vb::dateText(reportDate);

    // For a billed settlement the position table stays empty, so the sum in step 5 finds no rows
    // and UBMrgn stays 0.
    if (!billed) {
        // Products of a cash segment live in ScriptEquity, series in Script.
        const QString products = ex.toUpper().endsWith(QLatin1String("-EQ")) ? QStringLiteral("ScriptEquity")
                                                                               : QStringLiteral("Script");
        const SqlCondition tradeParty = marginPartyCriterion(QStringLiteral("P.PtyCode"), partyFilter);
        // The key comes first because its placeholder stands in the SELECT list, ahead of those of
        // the WHERE clause.
        QVariantList tradeValues{m_uid, ex, settCode, vb::toIsoDate(s.value(1).toString()),
                                 reportDate.toString(Qt::ISODate)};
        tradeValues << tradeParty.values;
        // The OR in the join gives a trade one row for its buyer and one for its seller. COALESCE
        // covers a party that only bought or only sold, whose other sum is NULL. Bought 10 at 100
        // and sold 4 at 110 with multiplier 1 gives NetQty -6 and NetAmt 440 - 1000 = -560; at a
        // closing rate of 105 the mark is -560 + 630 = 70, a gain. An open position without a rate
        // for the date keeps 0, while a squared-off one needs no rate.
        m_db.exec(
            QStringLiteral(
                "INSERT INTO vMTMMrgnRpt (PtyCode, ExCode, ScpCode, NetQty, NetAmt, IMMargin, UID) "
                "SELECT P.PtyCode, T.ExCode, T.ScpCode, "
                "COALESCE(SUM(CASE WHEN T.Seller = P.PtyCode THEN T.Qty END), 0) "
                "- COALESCE(SUM(CASE WHEN T.Buyer = P.PtyCode THEN T.Qty END), 0), "
                "COALESCE(SUM(CASE WHEN T.Seller = P.PtyCode THEN T.Qty * VBRound(T.SellerPrice, 4) * T.Multiplier "
                "END), 0) "
                "- COALESCE(SUM(CASE WHEN T.Buyer = P.PtyCode THEN T.Qty * VBRound(T.BuyerPrice, 4) * T.Multiplier "
                "END), 0), 0, ? "
                "FROM Trade T JOIN %1 S ON S.ExCode = T.ExCode AND S.ScpCode = T.ScpCode "
                "JOIN Party P ON (P.PtyCode = T.Buyer OR P.PtyCode = T.Seller) "
                "WHERE T.ExCode = ? AND T.SettCode = ? AND CDate(T.TrdDate) BETWEEN ? AND ?")
                    .arg(products)
                + tradeParty.andClause() + QStringLiteral(" GROUP BY T.ExCode, P.PtyCode, T.ScpCode"),
            tradeValues);
        // Marked to the closing rate of the report date.
        m_db.exec(QStringLiteral(
                      "UPDATE vMTMMrgnRpt SET IMMargin = VBRound(NetAmt, 2) - VBRound(VBRound(R.ScpRate, 4) * NetQty "
                      "* S.Multiplier, 2) "
                      "FROM (SELECT ExCode, ScpCode, MAX(ScpRate) AS ScpRate FROM ScriptRate WHERE ExCode = ? AND "
                      "ScpDate = ? GROUP BY ExCode, ScpCode) R, %1 S "
                      "WHERE vMTMMrgnRpt.ExCode = R.ExCode AND vMTMMrgnRpt.ScpCode = R.ScpCode "
                      "AND S.ExCode = R.ExCode AND S.ScpCode = R.ScpCode AND vMTMMrgnRpt.UID = ?")
                      .arg(products),
                  {ex, dateText, m_uid});
        // A squared-off position: its profit or loss.
        m_db.exec(QStringLiteral("UPDATE vMTMMrgnRpt SET IMMargin = VBRound(NetAmt, 2) "
                                 "WHERE ExCode = ? AND NetQty = 0 AND UID = ?"),
                  {ex, m_uid});
    }

    // Debits lower the figure: a debit of 5000 gives ExIM -5000. The NULL test matters because the
    // sum of only NULL debits is NULL and would wipe out the amount.
    m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET ExIM = ExIM - M.DrAmt FROM (SELECT PtyCode, SUM(DrAmt) AS DrAmt "
                             "FROM MrgnReg WHERE TrdDate = ? GROUP BY PtyCode) M "
                             "WHERE vMrgnRpt.PtyCode = M.PtyCode AND vMrgnRpt.UID = ? AND M.DrAmt IS NOT NULL"),
              {dateText, m_uid});
    // The series of a party are summed first, so that each register row is updated once with its
    // whole mark-to-market.
    m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET UBMrgn = UBMrgn + P.IMMargin FROM (SELECT PtyCode, SUM(IMMargin) "
                             "AS IMMargin FROM vMTMMrgnRpt WHERE UID = ? GROUP BY PtyCode) P "
                             "WHERE vMrgnRpt.PtyCode = P.PtyCode AND vMrgnRpt.UID = ? AND P.IMMargin IS NOT NULL"),
              {m_uid, m_uid});
    // Charges are taken for the whole settlement, with no test of the date. The comparison with
    // 'BROKER' ignores case through the column's collation, which keeps it in line with
    // marginSides.
    if (!billed)
        m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET UBMrgn = UBMrgn + CASE WHEN PtyGroup = 'BROKER' THEN C.Amt "
                                 "ELSE -C.Amt END FROM (SELECT PtyCode, SUM(ChrgAmt) AS Amt FROM ChrgReg "
                                 "WHERE ExCode = ? AND SettCode = ? GROUP BY PtyCode) C "
                                 "WHERE vMrgnRpt.PtyCode = C.PtyCode AND vMrgnRpt.UID = ? AND C.Amt IS NOT NULL"),
                  {ex, settCode, m_uid});
    // Credits count as positive: 300 credited and 1000 debited gives -700, and a row booked to the
    // party's own code with a debit of 200 adds 200. UNION ALL is needed, as a plain UNION would
    // merge equal postings into one.
    m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET MTMMrgn = MTMMrgn + L.Amt FROM (SELECT Code, SUM(Amt) AS Amt FROM "
                             "(SELECT PtyCode AS Code, COALESCE(CAmt, 0) - COALESCE(DAmt, 0) AS Amt FROM Ledger "
                             "UNION ALL SELECT BookCode, COALESCE(DAmt, 0) - COALESCE(CAmt, 0) FROM Ledger) "
                             "GROUP BY Code) L WHERE vMrgnRpt.PtyCode = L.Code AND vMrgnRpt.UID = ?"),
              {m_uid});
    // The signs of UBMrgn and MTMMrgn turn for a BROKER party. A customer with ExIM -5000, UBMrgn
    // 70 and MTMMrgn 700 comes to -4230, which marginSides shows as 4230 receivable.
    m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET Balance = VBRound(CASE WHEN PtyGroup = 'BROKER' "
                             "THEN ExIM - UBMrgn - MTMMrgn ELSE ExIM + UBMrgn + MTMMrgn END, 2) WHERE UID = ?"),
              {m_uid});
    // Must follow the balance, which is summed from the unrounded figures. Three amounts of 0.4
    // give a customer a balance of 1.2, kept as 1, though each column becomes 0; a line can so
    // differ by a unit from its own columns.
    m_db.exec(QStringLiteral("UPDATE vMrgnRpt SET ExIM = VBRound(ExIM), UBMrgn = VBRound(UBMrgn), "
                             "MTMMrgn = VBRound(MTMMrgn), Balance = VBRound(Balance) WHERE UID = ?"),
              {m_uid});
    // Runs after the rounding, so parties with only fractions that round to 0 disappear as well.
    // The balance is tested too, which keeps a row like the one of three times 0.4.
    m_db.exec(QStringLiteral("DELETE FROM vMrgnRpt WHERE UID = ? AND ExIM = 0 AND UBMrgn = 0 AND MTMMrgn = 0 "
                             "AND Balance = 0"),
              {m_uid});
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM vMrgnRpt WHERE UID = ?"), {m_uid}).toInt();
}

MarginSelect clsMrgnRpt::selectRows() const {
    // The order is part of the layout: the heading logic of both outputs only notices a change
    // from one row to the next, so a family's rows must lie together within their party group. The
    // code comes last to settle equal names.
    QString order = QStringLiteral("PtyGroup");
    if (GroupBreakup) order += QStringLiteral(", FamilyCode");
    order += SortOrder == 1 ? QStringLiteral(", PtyCode") : QStringLiteral(", PtyName, PtyCode");
    MarginSelect select;
    select.sql = QStringLiteral("SELECT PtyCode, PtyName, PtyGroup, FamilyCode, ColletMrgn, IMBal, ExIM, UBMrgn, "
                                "MTMMrgn, Balance FROM vMrgnRpt WHERE UID = ? ORDER BY ")
                 + order;
    select.values = {m_uid};
    return select;
}

// The select is returned unread. It must run on the same connection, where the TEMP table lives,
// and before another fill renews that table. The row count lets the caller recognise an empty
// register without running it.
MarginSelect clsMrgnRpt::objGetMarginReport_ADO(const QString& exchange, const QString& settlement,
                                                const QDate& reportDate, const QString& partyFilter) {
    const int rows = FillMarginTables(exchange, settlement, reportDate, partyFilter);
    MarginSelect select = selectRows();
    select.rows = rows;
    return select;
}

bool clsMrgnRpt::intGetMarginReport(const QString& exchange, const QString& settlement, const QDate& reportDate,
                                    ReportRun& run, const QString& fileName, const QString& subtitle,
                                    const QString& partyFilter) {
    // An empty register returns before the run is started, so no report file is begun for it.
    if (FillMarginTables(exchange, settlement, reportDate, partyFilter) == 0) return false;
    const MarginSelect select = selectRows();
    QSqlQuery rows = m_db.exec(select.sql, select.values);
    run.start(fileName);
    // The page without its three footer lines: 69 for a page of 72, that is 9 heading and 60 body
    // lines when the owner is printed.
    run.PageLines = m_pageLength - 3;
    MarginWriter writer(run, *this, subtitle);
    writer.header();
    while (rows.next()) writer.detail(rows);
    writer.totals();
    // Pads and closes the last page; newPage closed the earlier ones.
    writer.footer();
    return true;
}

// --- the routines -----------------------------------------------------------------

QString marginSubtitle(const Print& engine) {
    // Works on a copy, so the engine's request keeps its own values. The title gets the settlement
    // filter as its settlement code, and an end date without a start date.
    ReportRequest r = engine.request();
    r.RptSettCode = r.RptSettFilt;
    r.RptFromDate.clear();
    r.RptToDate = r.RptDtTo;
    return GenerateTitle(r);
}

namespace {

void configure(clsMrgnRpt& report, const MarginChoices& choices) {
    report.SortOrder = choices.sortOrder;
    report.GroupBreakup = choices.groupBreakup;
}

} // namespace

void CLMTMSTATUS_OLD(Print& engine, const QVariantList&) {
    // Asked before the run is created, so Cancel leaves nothing to undo.
    const std::optional<MarginChoices> choices = askMarginChoices(engine.host().prompter);
    if (!choices) return;
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const EngineSettings& settings = engine.settings();
        clsMrgnRpt report(engine.database(), makeReportUID(engine));
        report.setPrintHeader(settings.C_DefPrnHeader != 0);
        const OwnerInfo& owner = engine.owner();
        report.setOwnerInfo(QStringList(owner.begin(), owner.end()));
        const PageLengths lengths = parsePageLengths(settings.C_DefRptLength);
        report.setPageLengths(lengths.half, lengths.full);
        // Any setting other than these two texts means a half page.
        if (settings.C_PrnPageSize == QLatin1String("Full")) report.setPageSize(1);
        else if (settings.C_PrnPageSize == QLatin1String("1/3 Page")) report.setPageSize(3);
        else report.setPageSize(2);
        configure(report, *choices);
        const ReportRequest& rq = engine.request();
        // False means no rows: the message is shown and the output step is skipped.
        if (!report.intGetMarginReport(rq.RptExCode, rq.RptSettFilt, reportDate(engine), run, kReportFile,
                                       marginSubtitle(engine), rq.RptPtyFilt)) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        outputReport(run, kPreviewTitle, Announce::BeforeOutput);
    });
}

void CLMTMSTATUS_NEW(Print& engine, const QVariantList&) {
    const std::optional<MarginChoices> choices = askMarginChoices(engine.host().prompter);
    if (!choices) return;
    // Set inside the routine but acted on after it, so the message appears only when the routine
    // ended without an error.
    bool empty = false;
    const bool ran = runTemplateRoutine(engine, [&] {
        // Needs no page or owner settings, since only the text layout reads them. The object lives
        // until ShowTemplateReport returns, so its clean-up comes after the viewer has been handed
        // the select.
        clsMrgnRpt report(engine.database(), makeReportUID(engine));
        configure(report, *choices);
        const ReportRequest& rq = engine.request();
        const MarginSelect select =
            report.objGetMarginReport_ADO(rq.RptExCode, rq.RptSettFilt, reportDate(engine), rq.RptPtyFilt);
        if (select.rows == 0) {
            empty = true;
            return;
        }
        Formulas formulas;
        formulas.insert(QStringLiteral("subtitle"), FormulaValue::ofText(marginSubtitle(engine)));
        // The template's group functions read this number back from each row to decide whether to
        // group, so the name must match the one in marginTemplateDefs.
        formulas.insert(QStringLiteral("grpbreakup"), FormulaValue::ofNumber(choices->groupBreakup ? 1 : 0));
        ShowTemplateReport(engine, kTemplateFile, select.sql, select.values, formulas);
    });
    if (ran && empty)
        if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
}

// --- the template ---------------------------------------------------------------

QList<TemplateDef> marginTemplateDefs() {
    // A missing formula, or one that is not a number, counts as no break-up.
    auto breakup = [](const TemplateRow& row) {
        const FormulaValue* f = row.formula(QStringLiteral("grpbreakup"));
        return f && f->kind == FormulaValue::Kind::Number && f->number != 0;
    };
    // The two sides are not columns of the select; they are derived from each row's group and
    // balance by the rule the text layout uses.
    auto sides = [](const TemplateRow& row) {
        return marginSides(row.text(QStringLiteral("PtyGroup")), row.number(QStringLiteral("Balance")));
    };
    auto amount = [](const QString& field, const QString& caption) {
        TemplateColumn c = column(field, caption, 10, Align::Right, QStringLiteral("0"));
        c.blankZero = true;
        return c;
    };
    TemplateColumn receivable = computed(QStringLiteral("RECEIVABLE"), 10, Align::Right, QStringLiteral("0"),
                                         [sides](const TemplateRow& row) { return QVariant(sides(row).receivable); },
                                         true);
    receivable.blankZero = true;
    TemplateColumn payable = computed(QStringLiteral("PAYABLE"), 10, Align::Right, QStringLiteral("0"),
                                      [sides](const TemplateRow& row) { return QVariant(sides(row).payable); }, true);
    payable.blankZero = true;

    TemplateDef def;
    def.file = kTemplateFile;
    def.title = kTitle;
    def.columns = {column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 7),
                   column(QStringLiteral("PtyName"), QStringLiteral("NAME"), 23),
                   amount(QStringLiteral("ExIM"), QStringLiteral("IN.MARGIN")),
                   amount(QStringLiteral("UBMrgn"), QStringLiteral("UNBILLED")),
                   amount(QStringLiteral("MTMMrgn"), QStringLiteral("LEDGER BAL")),
                   receivable,
                   payable};
    // With the break-up, a group per party group and family code, headed by
    // its family code; without it, one group with no heading.
    TemplateGroup family;
    // Capitals keep codes differing only in case in one group, as the select's order does. The
    // separator character keeps pairs such as "AB" with "C" and "A" with "BC" apart. Without the
    // break-up every row has the same empty key.
    family.key = [breakup](const TemplateRow& row) {
        if (!breakup(row)) return QString();
        return row.text(QStringLiteral("PtyGroup")).toUpper() + QChar(0x1f)
               + row.text(QStringLiteral("FamilyCode")).trimmed().toUpper();
    };
    // A blank family code still forms its own group but gets no heading, as in the text layout.
    family.heading = [breakup](const TemplateRow& row) {
        const QString code = row.text(QStringLiteral("FamilyCode")).trimmed().toUpper();
        if (!breakup(row) || code.isEmpty()) return QString();
        return QStringLiteral("GROUP : ") + code;
    };
    def.groups = {family};
    def.grandCaption = QStringLiteral("TOTAL");
    return {def};
}

} // namespace quillon::reports::templates
