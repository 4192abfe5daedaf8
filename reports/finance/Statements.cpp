/*
 * Writes a balance sheet or a profit and loss account as text pages from a tree of accounts in a
 * work table. StatementObject::writeText builds the tree, selects the rows in key order and hands
 * them to TextReport::write, which prints them with headers, group totals and footers and then, if
 * set, the schedules. A top-level row opens a group, and its total is held back until the next
 * top-level row or the end. Page breaks rest on two counters, u for the statement and sLines for
 * the schedules, which must match the lines written.
 */
#include "finance/Statements.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "VB.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

namespace quillon::statements {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Adding 0.0 turns the negative zero that 0 x -1 gives into a plain zero. The 15 columns are the
// width that previousText and the rules of totalLines count on.
QString amount(double value) {
    return numberRight(vb::Format(value + 0.0, QStringLiteral("0.00")), 15);
}

// Used to place centred text on a whole column: 13.5 gives 14, but 12.5 gives 12.
qint64 clng(double v) {
    return qint64(std::nearbyint(v));  // halves to even (the default rounding mode)
}

QString dashes(int n, char c = '-') {
    return QString(n, QLatin1Char(c));
}

// One text report of a statement object.
class TextReport {
public:
    // Keeps references to the object, its settings and the writer, so these must outlive the
    // report.
    TextReport(StatementObject& object, const QDate& date, ReportWriter& out)
        : o(object), s(object.settings()), kind(object.kind()), out(out), date(date) {
        bs = kind == Statement::BalanceSheet;
        PL = object.pageLength();
        FL = object.footerLines();
        BL = object.bodyLines();
    }

    void write(const QList<TextRow>& rows);

private:
    double sign(const QString& pType) const { return amountSign(kind, pType); }
    // A missing previous figure is not the same as zero: it prints as blanks of the same width, or
    // as 0.00 where the caller asks for that.
    QString previousText(const std::optional<double>& py, double sg, bool zeroWhenNone) const {
        if (py) return amount(*py * sg);
        return zeroWhenNone ? amount(0) : blanks(15);
    }

    void pageHeader();
    void pageFooter();
    // The footer fills the old page and sets u back to 0, so it has to come before the header.
    void bodyBreak() {
        pageFooter();
        pageHeader();
    }
    void rowLine(const TextRow& r);
    void totalLines(const QString& caption, const QString& a, const QString& p);
    void groupTotal();
    void resultLine(const QList<TextRow>& rows);
    void schedules();
    void scheduleTitle();
    void scheduleFooter();
    void scheduleHeading(const QString& label, const QString& name);
    // Counts nothing; a caller whose line belongs to the counted part of a page raises u or sLines
    // itself.
    void line() {
        out.endLine();
    }
    void dateTimeLine(const QString& d) {
        // Sets the text flush right in 80 columns, reckoning 1.6 condensed characters to a column:
        // 40 characters need 25, so 55 blanks go first. An empty text still takes its line, which
        // keeps the footer's height the same.
        out.spc(clng(80 - d.size() / 1.6)).code(PrinterCode::CondensedOn).print(d).code(PrinterCode::CondensedOff);
        out.endLine();
    }

    StatementObject& o;
    const StatementSettings& s;
    Statement kind;
    ReportWriter& out;
    QDate date;
    bool bs = true;
    int PL = 0, FL = 0, BL = 0;
    int u = 0;     // body lines of the current page
    int sLines = 0;  // lines of the current schedule page

    // The pending top group.
    bool pending = false;
    // Copied from the latest top-level row, because its total is printed only after the rows below
    // it.
    QString groupName, groupPType;
    double groupBalance = 0, groupPrevious = 0;
};

void TextReport::pageHeader() {
    if (s.printHeader) {
        const QString& name = s.ownerInformation[0];
        // A double-width letter takes two columns, hence twice the length: a name of 10 letters
        // starts after 30 blanks.
        out.spc(clng((80 - 2.0 * name.size()) / 2)).code(PrinterCode::DoubleOn).print(name).code(PrinterCode::DoubleOff);
        out.endLine();
        const QString address =
            s.ownerInformation[1] + QStringLiteral(", ") + s.ownerInformation[2] + QStringLiteral(", ") + s.ownerInformation[3];
        out.spc(clng((80 - address.size() / 1.7) / 2))
            .code(PrinterCode::CondensedOn)
            .print(address)
            .code(PrinterCode::CondensedOff);
        out.endLine();
    }
    line();
    QString title = bs ? QStringLiteral("BALANCE SHEET") : QStringLiteral("PROFIT AND LOSS ACCOUNT");
    if (s.comparative) title += QStringLiteral(" (COMPARATIVE)");
    // Double width is already on when the blanks are printed, so the line has 40 wide columns.
    // BALANCE SHEET with its 13 characters gives 13.5, rounded to 14 wide blanks.
    out.code(PrinterCode::BoldOn).code(PrinterCode::DoubleOn).spc(clng((40.0 - title.size()) / 2)).print(title);
    out.code(PrinterCode::BoldOff).code(PrinterCode::DoubleOff).endLine();
    const QString subtitle = (QStringLiteral("For the year ending on ") + vb::dateText(date)).toUpper();
    out.spc(clng((80.0 - subtitle.size()) / 2)).print(subtitle).endLine();
    out.line(dashes(80));
    out.tab(bs ? 4 : 3).print(QStringLiteral("PARTICULARS")).tab(44).print(QStringLiteral("SCH."));
    if (s.comparative)
        out.tab(56).print(o.host().yearCode).tab(72).print(o.yearRow().yearCode);
    else
        out.tab(59).print(QStringLiteral("AMOUNT")).tab(74).print(QStringLiteral("AMOUNT"));
    out.endLine();
    out.line(dashes(80));
}

void TextReport::pageFooter() {
    // Fills the body up to BL lines, so the footer stands at the same height on a short last page
    // as on a full one.
    for (; u < BL; ++u) line();
    line();
    out.line(QStringLiteral("---MORVALE") + dashes(70));
    const QString d = s.printDateTime && o.host().clock
                          ? QStringLiteral("Report Date & Time : ")
                                    .append(vb::FormatDate(o.host().clock->now(), QStringLiteral("dd/mm/yyyy")))
                                    .append(u' ')
                                    .append(o.host().clock->now().toString(QStringLiteral("hh:mm AP")))
                                    .toUpper()
                          : QString();
    dateTimeLine(d);
    if (!bs) {
        line();
        line();
    }
    u = 0;
}

// Raises u only when a line is really written. Format 2 gives each row one line, while format 1
// can drop a row of the profit and loss account altogether.
void TextReport::rowLine(const TextRow& r) {
    const double sg = sign(r.pType);
    const QString a = amount(r.balance * sg);
    if (s.reportFormat == 2) {
        if (r.level == 0) {
            out.spc(2).code(PrinterCode::BoldOn).print(r.ptyName).code(PrinterCode::BoldOff);
        } else if (!r.pType.endsWith(u'G')) {
            out.spc(4).print(r.ptyName).tab(50).print(a).tab(66).print(previousText(r.pyBalance, sg, false));
        }
        // A group below the top takes its line of the page, empty.
        out.endLine();
        ++u;
        return;
    }
    // Asks for 0.00 instead of blanks, so a row without a previous figure equals zero in the test
    // below.
    const QString p = previousText(r.pyBalance, sg, true);
    const QString label = r.schedule.isEmpty() ? QString() : u'[' + r.schedule + u']';
    const QString zero = amount(0);
    if (!bs) {
        // A top row of the profit and loss account is a bold heading only while its figure is not
        // zero. With a zero figure it goes on to the next test and, in a comparative report with a
        // previous figure, prints as an ordinary row with both amounts.
        if (r.level == 0 && a != zero) {
            out.spc(2).code(PrinterCode::BoldOn).print(r.ptyName).tab(43).print(label).code(PrinterCode::BoldOff);
            out.endLine();
            ++u;
            return;
        }
        // Compares the printed texts, so a balance of 0.004 counts as zero.
        if (a == zero && (!s.comparative || p == zero)) return;
    } else if (r.level == 0) {
        out.spc(2).code(PrinterCode::BoldOn).print(r.ptyName).tab(43).print(label).code(PrinterCode::BoldOff);
        out.endLine();
        ++u;
        return;
    }
    out.spc(4).print(r.ptyName.trimmed()).tab(43).print(label.trimmed()).tab(50).print(a);
    if (s.comparative) out.tab(66).print(p);
    out.endLine();
    ++u;
}

// Takes exactly three lines, which the page tests of groupTotal and resultLine rely on. The
// comparative rule is 30 wide because two amounts of 15 stand side by side.
void TextReport::totalLines(const QString& caption, const QString& a, const QString& p) {
    if (s.comparative) {
        out.tab(50).print(dashes(30)).endLine();
        out.spc(2).print(caption).tab(50).code(PrinterCode::BoldOn).print(a).print(p).code(PrinterCode::BoldOff);
        out.endLine();
        out.tab(50).print(dashes(30, '=')).endLine();
    } else {
        out.tab(65).print(dashes(15)).endLine();
        out.spc(2).print(caption).tab(65).code(PrinterCode::BoldOn).print(a).code(PrinterCode::BoldOff).endLine();
        out.tab(65).print(dashes(15, '=')).endLine();
    }
    u += 3;
}

void TextReport::groupTotal() {
    // Keeps the three lines together: with BL at 50, a total at u = 47 still fits, while 48 starts
    // a new page.
    if (u > BL - 3) bodyBreak();
    const double sg = sign(groupPType);
    totalLines(QStringLiteral("TOTAL OF ") + groupName, amount(groupBalance * sg), amount(groupPrevious * sg));
}

// Picks its figures from the rows with the codes 0002 and 0003; a code that the query filtered out
// counts as 0. The caption is chosen from the current figures alone.
void TextReport::resultLine(const QList<TextRow>& rows) {
    double I = 0, E = 0, PI = 0, PE = 0;
    for (const TextRow& r : rows) {
        if (r.pCode == QLatin1String("0002")) {
            I = r.balance;
            PI = r.pyBalance.value_or(0);
        } else if (r.pCode == QLatin1String("0003")) {
            E = r.balance;
            PE = r.pyBalance.value_or(0);
        }
    }
    const QString caption = std::abs(I) > std::abs(E) ? QStringLiteral("EXCESS OF INCOME OVER EXPENSES : ")
                                                      : QStringLiteral("EXCESS OF EXPENSES OVER INCOME : ");
    // Four lines are needed, one blank and the three of totalLines.
    if (BL - u < 4) bodyBreak();
    line();
    ++u;
    // The balances are added because the two sides carry opposite signs: 1000 and -700 give 300
    // under the income caption.
    totalLines(caption, amount(std::abs(I + E)), amount(PI + PE));
}

// Sets sLines instead of adding to it, since a title always begins a schedule page. The count, 3
// or 4, has to match the lines printed here.
void TextReport::scheduleTitle() {
    line();
    if (bs) {
        const QString t = (QStringLiteral("Schedule forming part of balance sheet for the year ending on ")
                           + vb::dateText(date))
                              .toUpper();
        out.spc(clng((80.0 - t.size()) / 2)).print(t).endLine();
        out.line(dashes(80));
        sLines = 3;
    } else {
        out.line(QStringLiteral("Schedule forming part of Profit & Loss account for the year ending on ")
                 + vb::dateText(date));
        out.line(dashes(80));
        line();
        sLines = 4;
    }
}

void TextReport::scheduleFooter() {
    for (; sLines < PL - FL; ++sLines) line();
    line();
    out.line(QStringLiteral("---MORVALE") + dashes(70));
    if (bs) {
        const QString d = s.printDateTime && o.host().clock
                              ? (QStringLiteral("Report Date & Time : ")
                                 + vb::FormatDate(o.host().clock->now(), QStringLiteral("dd/mm/yyyy")) + u' '
                                 + o.host().clock->now().toString(QStringLiteral("hh:mm AP")))
                                    .toUpper()
                              : QString();
        dateTimeLine(d);
    } else {
        // Profit and loss schedules print the date whatever printDateTime says, from the host's
        // clock or else from the system.
        const QDate today = o.host().clock ? o.host().clock->today() : QDate::currentDate();
        dateTimeLine(QLocale::c().toString(today, QStringLiteral("dd MMMM, yyyy")));
        line();
        line();
    }
    sLines = 0;
}

// Profit and loss has a second blank line on top, which is why sLines rises by 6 there and by 5
// for the balance sheet.
void TextReport::scheduleHeading(const QString& label, const QString& name) {
    if (bs) {
        line();
    } else {
        line();
        line();
    }
    out.code(PrinterCode::BoldOn).print(QStringLiteral("SCHEDULE - [") + label + QStringLiteral("] : ") + name);
    out.code(PrinterCode::BoldOff).endLine();
    out.line(dashes(80));
    out.tab(3).print(QStringLiteral("PARTICULARS")).tab(41).print(QStringLiteral("SCHEDULE"));
    if (s.comparative)
        out.tab(bs ? 60 : 59).print(QStringLiteral("AMOUNT")).tab(bs ? 75 : 74).print(QStringLiteral("AMOUNT"));
    else
        out.tab(bs ? 75 : 74).print(QStringLiteral("AMOUNT"));
    out.endLine();
    out.line(dashes(80));
    sLines += bs ? 5 : 6;
}

// Prints one table for each labelled group, with its direct children as rows and the group's own
// figures as total. Only the balance sheet drops children with zero figures and sorts them by
// name.
void TextReport::schedules() {
    Database& db = o.database();
    const QString table = workTable(kind);
    const QString uid = o.host().uid;
    struct Group {
        QString label, name, key, pType;
        int level = 0;
        double balance = 0;
        std::optional<double> py;
    };
    QList<Group> groups;
    QSqlQuery g = db.exec(QStringLiteral("SELECT Schedule, PtyName, \"Key\", PType, \"Level\", Balance, PYBalance "
                                         "FROM \"%1\" WHERE UID = ? AND Schedule IS NOT NULL AND Schedule <> '' "
                                         "ORDER BY Schedule")
                              .arg(table),
                          {uid});
    while (g.next())
        groups << Group{text(g.value(0)), text(g.value(1)), text(g.value(2)), text(g.value(3)), g.value(4).toInt(),
                        g.value(5).toDouble(),
                        g.value(6).isNull() ? std::nullopt : std::optional<double>(g.value(6).toDouble())};
    if (groups.isEmpty()) return;
    scheduleTitle();
    const QString order = bs ? QStringLiteral(" ORDER BY PtyName") : QStringLiteral(" ORDER BY rowid");
    QString nonZero;
    if (bs)
        nonZero = s.comparative ? QStringLiteral(" AND (Balance <> 0 OR PYBalance <> 0)")
                                : QStringLiteral(" AND Balance <> 0");
    for (const Group& grp : groups) {
        // A group below the chosen level gets no table, though its label can still show in the
        // table of its parent.
        if (grp.level > s.prnScheduleLevel) continue;
        // Prefix and level together pick the direct children: the prefix alone would also bring
        // the group itself and deeper rows, the level alone the children of other groups.
        QSqlQuery c = db.exec(QStringLiteral("SELECT PtyName, Schedule, PType, Balance, PYBalance FROM \"%1\" "
                                             "WHERE UID = ? AND \"Level\" = ? AND substr(\"Key\", 1, ?) = ?")
                                      .arg(table)
                                  + nonZero + order,
                              {uid, grp.level + 1, grp.key.size(), grp.key});
        // Steps to the first child, which is why the loop below moves on at its end. A group
        // without rows to show gets no heading.
        if (!c.next()) continue;
        // The first amount taken off is the height of the schedule footer, the second the room
        // wanted for the start of a table. With PL at 66, a balance sheet begins no table once
        // sLines has reached 57.
        if (sLines >= PL - (bs ? 3 : 5) - (bs ? 6 : 5)) {
            scheduleFooter();
            scheduleTitle();
        }
        scheduleHeading(grp.label, grp.name);
        do {
            const double sg = sign(text(c.value(2)));
            QString label = c.value(1).isNull() || text(c.value(1)).isEmpty() ? QString()
                                                                               : u'[' + text(c.value(1)) + u']';
            if (sLines >= PL - FL) {
                scheduleFooter();
                scheduleTitle();
                scheduleHeading(grp.label, grp.name);
                label.clear();
            }
            const QString a = amount(c.value(3).toDouble() * sg);
            const QString p = amount(c.value(4).toDouble() * sg);
            out.spc(2).print(text(c.value(0))).tab(43).print(label);
            if (s.comparative) out.tab(bs ? 51 : 50).print(a).print(p);
            else out.tab(65).print(a);
            out.endLine();
            ++sLines;
        } while (c.next());
        // The total is read from the group's own row, not added up from the children printed
        // above, and takes the sign of the group's type, as each child took that of its own.
        const double sg = sign(grp.pType);
        if (sLines >= PL - FL - 3) {
            scheduleFooter();
            scheduleTitle();
        }
        out.line(dashes(80));
        out.tab(3).print(QStringLiteral("TOTAL :"));
        if (s.comparative)
            out.tab(bs ? 51 : 50)
                .code(PrinterCode::BoldOn)
                .print(amount(grp.balance * sg))
                .print(previousText(grp.py, sg, false))
                .code(PrinterCode::BoldOff);
        else
            out.tab(65).code(PrinterCode::BoldOn).print(amount(grp.balance * sg)).code(PrinterCode::BoldOff);
        out.endLine();
        out.line(dashes(80));
        sLines += 3;
    }
    scheduleFooter();
}

void TextReport::write(const QList<TextRow>& rows) {
    pageHeader();
    for (const TextRow& r : rows) {
        if (u >= BL) bodyBreak();
        if (r.level == 0) {
            // A new top row first closes the group before it. A group with a balance of zero gets
            // no total here.
            if (pending && groupBalance != 0) groupTotal();
            pending = true;
            groupName = r.ptyName;
            groupPType = r.pType;
            groupBalance = r.balance;
            groupPrevious = r.pyBalance.value_or(0);
        }
        rowLine(r);
    }
    if (!pending) {
        groupName.clear();
        groupPType.clear();
        groupBalance = groupPrevious = 0;
    }
    // No top row follows the last group, so its total is written here, and even when it is zero.
    // It has to come before pageFooter, which closes the body.
    groupTotal();
    if (!bs) resultLine(rows);
    pageFooter();
    // Runs after the last statement page is closed, because the schedules print pages of their
    // own, counted by sLines.
    if (s.reportFormat == 1 && s.printSchedules) schedules();
}

} // namespace

// Turns the side stored as negative into positive figures: in the balance sheet, -500 of a type
// beginning with A prints as 500.00. Other types, and an empty one, keep their sign.
double amountSign(Statement kind, const QString& pType) {
    const QChar negative = kind == Statement::BalanceSheet ? u'A' : u'E';
    return pType.startsWith(negative) ? -1 : 1;
}

int StatementObject::writeText(const QDate& date, const QString& filePath) {
    m_reportDate = vb::dateText(date);
    // A statement is written only from a tree that was built.
    if (!build(m_reportDate, m_host.yearCode)) throw std::runtime_error("The year's database file was not found.");
    // Has to come before the query below, which reads PYBalance.
    if (m_settings.comparative) addComparativeFigures();

    ReportWriter out;
    out.open(filePath);
    // Another format still opens and closes the file, but writes nothing into it and returns 0
    // like a finished report.
    if (m_settings.reportFormat != 1 && m_settings.reportFormat != 2) {
        out.close();
        return 0;
    }
    // Only the rows of the two trees: an account outside them (an income
    // account in the balance sheet's table, one that reaches no top group)
    // belongs to no side of the statement.
    QString sql = QStringLiteral("SELECT PCode, PtyName, \"Key\", PType, \"Level\", Balance, PYBalance, Schedule "
                                 "FROM \"%1\" WHERE UID = ? AND PType IS NOT NULL")
                      .arg(workTable(m_kind));
    // Format 1 shows the top rows and their direct children; deeper rows appear only through the
    // schedules.
    if (m_settings.reportFormat == 1) sql += QStringLiteral(" AND \"Level\" < 2");
    // A comparative report keeps a row with a figure in either year. Where PYBalance is NULL its
    // test is not true, so Balance alone decides.
    if (m_settings.excludeZeroBalances)
        sql += m_settings.comparative ? QStringLiteral(" AND (Balance <> 0 OR PYBalance <> 0)")
                                      : QStringLiteral(" AND Balance <> 0");
    // A key begins with the key of its parent, so this order puts a group ahead of its members, as
    // TextReport::write needs for its totals.
    sql += QStringLiteral(" ORDER BY \"Key\"");
    QList<TextRow> rows;
    QSqlQuery q = m_db->exec(sql, {m_host.uid});
    while (q.next())
        rows << TextRow{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), q.value(4).toInt(),
                        q.value(5).toDouble(),
                        q.value(6).isNull() ? std::nullopt : std::optional<double>(q.value(6).toDouble()),
                        text(q.value(7))};
    TextReport report(*this, date, out);
    report.write(rows);
    out.close();
    return 0;
}

} // namespace quillon::statements
