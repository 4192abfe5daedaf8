/*
 * Prints, account by account, the interest that each ledger balance earns until the next posting
 * changes it. Interest_Calculation2 asks for rate and option, readListing turns one sorted query
 * into accounts with their rows, and InterestReport walks that list and writes the pages. Amounts
 * are signed, credit above zero and debit below, so balance, interest and the CR or DR mark follow
 * from the sign. The sums cover one account at a time: openingLine resets them and so has to run
 * before movementLine and totals.
 */
#include "finance/Interest.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace quillon::reports::finance {

namespace {

QString money(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

double printed(double value) {
    return vb::Val(money(value));
}

QString fieldText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A count right-aligned in width, never cut (a count of more digits than the
// column holds is printed whole rather than shown wrong).
QString countField(qint64 count, int width) {
    const QString text = QString::number(count);
    return text.size() > width ? text : fieldRight(text, width);
}

// The numbers are those the three SELECTs of readListing return and sort by as TrnSync. Changing
// one here means changing the SQL as well.
enum Sync { Opening = 1, Movement = 2, Closing = 3 };

// The amount is credit minus debit, so -250 is a debit of 250. A date that does not parse as ISO
// stays invalid and later counts no days.
struct ListingRow {
    int sync = Movement;
    QDate date;
    QString type;
    QString book;
    QString code;
    QString name;
    double amount = 0;
};

struct Account {
    QString code;
    QString name;
    QList<ListingRow> rows;
};

// The rate: a number not above 100; nullopt when the user cancels.
std::optional<double> askRate(Prompter& prompter) {
    for (;;) {
        const std::optional<QString> answer = prompter.input(kInterestRatePrompt);
        if (!answer) return std::nullopt;
        const std::optional<double> rate = vb::numericValue(*answer);
        if (rate && *rate <= 100) return rate;
    }
}

// The option letter D, C or B; nullopt when the user cancels.
std::optional<QChar> askOption(Prompter& prompter) {
    for (;;) {
        const std::optional<QString> answer = prompter.input(kInterestOptionPrompt);
        if (!answer) return std::nullopt;
        // The answer must be the bare letter: "b" passes, while "B" with a blank after it asks
        // again. This match is what lets at(0) be taken without a length check.
        const QString option = answer->toUpper();
        if (option == QLatin1String("B") || option == QLatin1String("C") || option == QLatin1String("D"))
            return option.at(0);
    }
}

// Holds the run by reference and the book names by pointer, so both must outlive the call of
// write.
class InterestReport {
public:
    InterestReport(ReportRun& run, double rate, QChar option) : m_run(run), m_rate(rate), m_option(option) {}

    void write(const QList<Account>& accounts, const QHash<QString, QString>& bookShort,
               const QHash<QString, QString>& accountShort) {
        m_bookShort = &bookShort;
        pageHeader();
        for (qsizetype a = 0; a < accounts.size(); ++a) {
            const Account& account = accounts.at(a);
            m_code = account.code.trimmed().toUpper();
            m_name = account.name.trimmed().toUpper();
            // Looks the code up as it was read, not in the upper-case form of m_code, because
            // accountShort is filled with unchanged codes.
            m_opningBook = accountShort.value(account.code).toUpper() == QLatin1String("OPNG");
            writeAccount(account);
            if (a + 1 == accounts.size()) break;
            // Five lines are the least an account starts with: heading takes three and openingLine
            // two.
            if (m_run.settings().newPagePerParty() || m_run.PageLines - m_run.LineNo < 5) newPage(false);
        }
        // The last page is filled and closed by the frame (writeCopies).
    }

private:
    void pageHeader() {
        HeaderOptions options;
        options.subtitle = QStringLiteral("PERIOD FROM ") + m_run.request().RptDtFrom + QStringLiteral(" TO ")
                           + m_run.request().RptDtTo;
        options.pageNumber = true;
        const QString captions = QStringLiteral("DATE      ") + blanks(1) + QStringLiteral("TYPE") + blanks(1)
                                 + QStringLiteral("BOOK") + blanks(1) + QStringLiteral("     DEBIT") + blanks(1)
                                 + QStringLiteral("    CREDIT") + blanks(5) + QStringLiteral("  BALANCE") + blanks(1)
                                 + QStringLiteral("DAY") + blanks(1) + QStringLiteral("  INTEREST");
        m_run.pageHeader(QStringLiteral("INTEREST CALCULATION"), {captions}, options);
    }

    // These three lines go straight to the writer, so LineNo is raised by hand. A line added here
    // without counting it would make the page tests run late.
    void heading() {
        ReportWriter& out = m_run.out();
        out.line();
        out.code(PrinterCode::BoldOn).left(m_code, 6).spc(1).left(m_name, 30).code(PrinterCode::BoldOff).endLine();
        out.line();
        m_run.LineNo += 3;
    }

    // Pads the page, closes it and starts the next (with the heading of the
    // account when it goes on).
    void newPage(bool withHeading) {
        m_run.Page_Spool();
        m_run.pageFooter(true);
        pageHeader();
        if (withHeading) heading();
    }

    // The second day is not counted: 1 April to 11 April gives 10, and the same date twice gives
    // 0. An invalid date also gives 0, so its line bears no interest.
    static qint64 daysBetween(const QDate& from, const QDate& to) {
        return from.isValid() && to.isValid() ? from.daysTo(to) : 0;
    }

    void writeAccount(const Account& account) {
        const QList<ListingRow>& rows = account.rows;
        const QDate from = vb::parseDate(m_run.request().RptDtFrom).value_or(QDate());
        const QDate to = vb::parseDate(m_run.request().RptDtTo).value_or(QDate());
        heading();
        bool opened = false;
        std::optional<double> closing;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ListingRow& row = rows.at(i);
            // The first row always brings an opening line. If it is a movement, openingLine prints
            // a zero balance and the same row is then printed as a movement; an opening row is
            // used up here and skipped.
            if (!opened || row.sync == Opening) {
                openingLine(rows, i, from, to);
                opened = true;
                if (row.sync == Opening) continue;
            }
            // The closing row prints no line of its own. Its amount, summed by the database, goes
            // to totals in place of the running balance.
            if (row.sync == Closing) {
                closing = row.amount;
                break;
            }
            if (m_run.LineNo >= m_run.PageLines) newPage(true);
            movementLine(rows, i, to);
        }
        // An account without a closing row (opening-book postings dated
        // after the period) ends where its rows end, at its running balance.
        if (m_run.PageLines - m_run.LineNo < 6) newPage(true);
        totals(closing.value_or(m_balance));
    }

    // The date the balance of row i stands to: the next row of the account,
    // or the end of the period when the account has no further row.
    static QDate nextDate(const QList<ListingRow>& rows, qsizetype i, const QDate& to) {
        // The closing row is dated with the end of the period, so the last movement runs to that
        // day with or without a closing row.
        return i + 1 < rows.size() ? rows.at(i + 1).date : to;
    }

    // Starts the sums with the opening amount, so TOTAL includes the opening balance. Row i is the
    // opening row or, when the account has none, its first movement; the balance is then 0 and the
    // line counts from the period start.
    void openingLine(const QList<ListingRow>& rows, qsizetype i, const QDate& from, const QDate& to) {
        const ListingRow& row = rows.at(i);
        const bool isOpening = row.sync == Opening;
        const double x = isOpening ? row.amount : 0.0;
        m_debit = m_credit = m_interest = 0;
        m_balance = x;
        if (x > 0) m_credit += x;
        else m_debit += std::fabs(x);
        const QDate openingDate = isOpening ? row.date : from;
        qint64 days = 0;
        const bool movementFollows = isOpening ? i + 1 < rows.size() && rows.at(i + 1).sync == Movement
                                               : row.sync == Movement;
        // For an account with the short name OPNG and a movement next, both dates are the period
        // start, which gives 0 days. Otherwise a balance runs to the next row: opened on 1 April
        // with a posting on 11 April, 10 days. Without an opening row the days up to the first
        // movement are printed, but on a balance of 0 they earn nothing.
        if (m_opningBook && movementFollows) days = daysBetween(from, openingDate);
        else if (x != 0) days = daysBetween(openingDate, nextDate(rows, i, to));
        else if (!isOpening) days = daysBetween(openingDate, row.date);
        const double interest = lineInterest(m_balance, days, m_rate, m_option);

        ReportWriter& out = m_run.out();
        out.code(PrinterCode::BoldOn).print(QStringLiteral("OPENING BALANCE")).spc(1)
            .number(money(std::fabs(x)), x > 0 ? 22 : 12).code(PrinterCode::BoldOff);
        if (!(x > 0)) out.spc(11);
        out.spc(2).number(money(m_balance), 12).spc(1).print(countField(days, 3)).spc(1).number(money(interest), 10);
        out.endLine();
        out.line();
        m_run.LineNo += 2;
        m_interest += interest;
    }

    // Posts the amount first and then takes interest on the new balance up to the next row. Of two
    // postings on one day, the first gets 0 days and the second carries the balance on.
    void movementLine(const QList<ListingRow>& rows, qsizetype i, const QDate& to) {
        const ListingRow& row = rows.at(i);
        double debit = 0;
        double credit = 0;
        if (row.amount < 0) debit = std::fabs(row.amount);
        else if (row.amount > 0) credit = row.amount;
        m_debit += debit;
        m_credit += credit;
        m_balance += row.amount;
        const qint64 days = daysBetween(row.date, nextDate(rows, i, to));
        const double interest = lineInterest(m_balance, days, m_rate, m_option);
        m_interest += interest;

        const QString type = row.type.toUpper();
        QString book = row.book;
        // BILL and VJV rows show the book code as posted. Other types show the short name and fall
        // back to the code when the hash has no entry.
        if (type != QLatin1String("BILL") && type != QLatin1String("VJV"))
            book = m_bookShort->value(row.book.toUpper(), row.book);
        m_run.line(fieldRight(row.date.isValid() ? vb::dateText(row.date) : QString(), 10) + blanks(1)
                   + fieldLeft(type, 4) + blanks(1) + fieldLeft(book.toUpper(), 4) + blanks(1)
                   + numberRight(money(debit), 10) + blanks(1) + numberRight(money(credit), 10) + blanks(2)
                   + numberRight(money(m_balance), 12) + blanks(1) + countField(days, 3) + blanks(1)
                   + numberRight(money(interest), 10));
    }

    // Writes six lines, the room writeAccount makes sure of beforehand. A closing balance of
    // exactly 0 is printed as DR. The interest total is net: 98.63 on credit and -20.00 on debit
    // balances give 78.63.
    void totals(double closing) {
        ReportWriter& out = m_run.out();
        out.spc(22).print(QString(10, u'-')).spc(1).print(QString(10, u'-')).spc(19).print(QString(10, u'-'))
            .endLine();
        out.print(QStringLiteral("TOTAL")).spc(16).number(money(m_debit), 10).spc(1).number(money(m_credit), 10)
            .spc(19).number(money(m_interest), 10).endLine();
        out.line();
        const bool credit = closing > 0;
        const int indent = credit ? 31 : 20;
        out.spc(indent).print(QString(15, u'-')).endLine();
        out.code(PrinterCode::BoldOn).print(QStringLiteral("CLOSING BALANCE")).spc(credit ? 13 : 3)
            .number(money(std::fabs(closing)), 10).print(credit ? QStringLiteral(" CR") : QStringLiteral(" DR"))
            .code(PrinterCode::BoldOff).endLine();
        out.spc(indent).print(QString(15, u'=')).endLine();
        m_run.LineNo += 6;
    }

    ReportRun& m_run;
    double m_rate;
    QChar m_option;
    const QHash<QString, QString>* m_bookShort = nullptr;
    QString m_code;
    QString m_name;
    bool m_opningBook = false;
    // Signed, credit above zero, whereas m_debit and m_credit collect the two sides as positive
    // sums.
    double m_balance = 0;
    double m_debit = 0;
    double m_credit = 0;
    double m_interest = 0;
};

// The listing: per account its opening row (opening-book postings and
// postings before the period), its movements of the period (each posting
// seen from its book and from its party, as credit minus debit of that
// account) and its closing row (every posting up to the end of the period).
QList<Account> readListing(Database& db, const QString& openingBook, const ReportRequest& rq) {
    const QString fromIso = vb::toIsoDate(rq.RptDtFrom);
    const QString toIso = vb::toIsoDate(rq.RptDtTo);
    const SqlCondition party = partyFilterCondition(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
    const QString join = QStringLiteral(" FROM Ledger l JOIN Party p ON (l.BookCode = p.PtyCode OR "
                                        "l.PtyCode = p.PtyCode) WHERE ");
    // Each posting as its account sees it, as the ledger and the cash book
    // take it.
    const QString amount = kAccountCreditSql + QStringLiteral(" - ") + kAccountDebitSql;
    // Values are bound by position, so each append has to follow the question marks of the
    // opening, movement and closing texts in turn. A condition added to the SQL needs its value
    // added at the same point.
    QVariantList values;

    QString opening = QStringLiteral("SELECT 1 AS TrnSync, ? AS TrnIso, '' AS Type, '' AS BookCode, "
                                     "p.PtyCode AS PtyCode, p.PtyName AS PtyName, SUM(")
                      + amount + QStringLiteral(") AS Amount, '' AS SrNo") + join + QStringLiteral("(");
    values << fromIso;
    // The opening-book test and the date test share one bracket, so the party filter after it
    // applies to both; without the bracket AND would bind to the date test alone.
    if (!openingBook.isEmpty()) {
        opening += QStringLiteral("l.BookCode = ? OR ");
        values << openingBook;
    }
    opening += QStringLiteral("CDate(l.Dt) < ?)") + party.andClause()
               + QStringLiteral(" GROUP BY p.PtyCode, p.PtyName");
    values << fromIso << party.values;

    QString movement = QStringLiteral("SELECT 2, CDate(l.Dt), l.Type, l.BookCode, p.PtyCode, p.PtyName, ") + amount
                       + QStringLiteral(", l.SrNo") + join + QStringLiteral("CDate(l.Dt) BETWEEN ? AND ?");
    values << fromIso << toIso;
    if (!openingBook.isEmpty()) {
        // The opening row already contains the postings of this book. COALESCE keeps postings
        // without a book code, since NULL <> ? is not true in SQL and would drop them.
        movement += QStringLiteral(" AND COALESCE(l.BookCode, '') <> ?");
        values << openingBook;
    }
    movement += party.andClause();
    values << party.values;

    const QString closing = QStringLiteral("SELECT 3, ?, '', '', p.PtyCode, p.PtyName, SUM(") + amount
                            + QStringLiteral("), ''") + join + QStringLiteral("CDate(l.Dt) <= ?") + party.andClause()
                            + QStringLiteral(" GROUP BY p.PtyCode, p.PtyName");
    values << toIso << toIso << party.values;

    // UNION ALL: two equal postings are two movements, never one.
    QSqlQuery q = db.prepare(opening + QStringLiteral(" UNION ALL ") + movement + QStringLiteral(" UNION ALL ")
                             + closing + QStringLiteral(" ORDER BY PtyCode, TrnSync, TrnIso, SrNo"));
    q.setForwardOnly(true);
    Database::execPrepared(q, values);

    QList<Account> accounts;
    while (q.next()) {
        ListingRow row;
        row.sync = q.value(0).toInt();
        row.date = QDate::fromString(fieldText(q.value(1)), Qt::ISODate);
        row.type = fieldText(q.value(2));
        row.book = fieldText(q.value(3));
        row.code = fieldText(q.value(4));
        row.name = fieldText(q.value(5));
        row.amount = q.value(6).toDouble();
        // Sorting by PtyCode brings an account's rows together, so comparing with the last account
        // is enough to see where a new one begins.
        if (accounts.isEmpty() || accounts.last().code != row.code) accounts.append({row.code, row.name, {}});
        accounts.last().rows.append(row);
    }
    return accounts;
}

} // namespace

// The result keeps the sign of the balance: 10000.00 for 30 days at 12 percent gives 10000 x (30 x
// 12 / 365) / 100 = 98.63, and -10000.00 gives -98.63. Leap years count 365 days too.
double lineInterest(double balance, qint64 days, double rate, QChar option) {
    const bool takes = option == u'B' || (option == u'C' && balance > 0) || (option == u'D' && balance < 0);
    if (!takes) return 0;
    return printed(balance * (double(days) * rate / 365) / 100);
}

// Both questions come before the run is set up, and the rows are read before run.start, so Cancel
// or an empty listing ends with no report begun.
void Interest_Calculation2(Print& engine, const QVariantList&) {
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return;
    const std::optional<double> rate = askRate(*prompter);
    if (!rate) return;
    const std::optional<QChar> option = askOption(*prompter);
    if (!option) return;

    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        Database& db = engine.database();
        const QList<Account> accounts = readListing(db, engine.OpeningBook(), engine.request());
        if (accounts.isEmpty()) {
            prompter->message(QStringLiteral("No Records Found."), Icon::None);
            return;
        }
        // BOOK column: the short name of a book (an account that is not a
        // customer), else the book code; and each account's own short name.
        QHash<QString, QString> bookShort;
        QHash<QString, QString> accountShort;
        QSqlQuery parties = db.exec(QStringLiteral("SELECT PtyCode, AcShort, Type FROM Party"));
        while (parties.next()) {
            const QString code = fieldText(parties.value(0));
            accountShort.insert(code, fieldText(parties.value(1)));
            const QString key = code.toUpper();
            // Book names are keyed in upper case, as movementLine looks them up, and the first
            // party read for a key keeps it.
            if (fieldText(parties.value(2)).toUpper() != QLatin1String("CUSTOMER") && !bookShort.contains(key))
                bookShort.insert(key, fieldText(parties.value(1)));
        }
        run.start(ReportRun::userFileName(QStringLiteral("Ledger"), run.context().userName.toUpper()));
        InterestReport report(run, *rate, *option);
        run.writeCopies(
            CopyRule::Once, [&](qint64) { report.write(accounts, bookShort, accountShort); },
            [&] { run.pageFooter(true); });
        outputReport(run, QStringLiteral("Interest Calculation"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
