/*
 * Reads a company's years from the setup database, checks and proposes the code and dates of a new
 * year, and changes the dates of an existing one. Dates are handled as dd/MM/yyyy text, which
 * isoDate converts for comparison in queries. Attachment lets one connection, and so one
 * transaction, reach a second database file; updateYearDates uses it to change the year's row and
 * the slab tables together.
 */
#include "YearManager.h"

#include <QRegularExpression>

namespace quillon {

QList<YearRow> loadYears(Database& setupDb, const QString& companyCode) {
    QList<YearRow> rows;
    // The order matters to carrySetup, which takes the rows after the open year as its possible
    // targets.
    QSqlQuery q = setupDb.exec(QStringLiteral("SELECT CompanyCode, YearCode, StartDate, EndDate, CFYear, YearDatabase "
                                              "FROM YearManager WHERE CompanyCode = ? ORDER BY rowid"),
                               {companyCode});
    while (q.next()) {
        YearRow r;
        r.companyCode = q.value(0).toString();
        r.yearCode = q.value(1).toString();
        r.startDate = q.value(2).toString();
        r.endDate = q.value(3).toString();
        r.cfYear = q.value(4).toString();
        r.yearDatabase = q.value(5).toString();
        rows << r;
    }
    return rows;
}

static bool isConsecutiveYearCode(const QString& code) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{4})$"));
    const auto m = re.match(code);
    // "2023-2024" passes because 2024 = 2023 + 1; "2023-2025" matches the pattern but fails here.
    return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1;
}

YearCodeCheck checkNewYearCode(Database& setupDb, const QString& companyCode, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return {QStringLiteral("YearCode can not be blank."), false};
    // The code becomes part of a file name: only two consecutive years.
    if (!isConsecutiveYearCode(c)) return {QStringLiteral("Invalid YearCode."), false};
    const QVariant found = setupDb.scalar(
        QStringLiteral("SELECT 1 FROM YearManager WHERE CompanyCode = ? AND YearCode = ?"), {companyCode, c});
    if (found.isValid()) return {QStringLiteral("Duplicate YearCode Found !"), true};
    return {};
}

QString proposedYearCode(const QDate& today) {
    return QStringLiteral("%1-%2").arg(today.year()).arg(today.year() + 1);
}

// Both proposals cut the code by position and need the yyyy-yyyy shape: "2023-2024" gives
// 01/04/2023 and 31/03/2024.
QString proposedStartDate(const QString& yearCode) { return QStringLiteral("01/04/") + yearCode.mid(0, 4); }
QString proposedEndDate(const QString& yearCode) { return QStringLiteral("31/03/") + yearCode.mid(5, 4); }

bool isDateText(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")).isValid();
}

QString isoDate(const QString& text) {
    // "05/04/2023" becomes "2023-04-05", which sorts as text in date order; "31/02/2023" is no
    // date and gives an empty string.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

const QStringList& slabTables() {
    static const QStringList t = {QStringLiteral("Brokerage"), QStringLiteral("ChrgMast"), QStringLiteral("CmsnMast"),
                                  QStringLiteral("RPLMast")};
    return t;
}

Attachment::Attachment(Database& db, const QString& path, const QString& schema) : m_db(db), m_schema(schema) {
    // An exception from the constructor means the destructor never runs, so nothing is detached
    // that was not attached.
    if (db.transactionDepth() > 0) throw DbError(QStringLiteral("A database cannot be attached inside a transaction."));
    // The schema name is one of the callers' fixed names; the path is bound.
    db.exec(QStringLiteral("ATTACH DATABASE ? AS ") + schema, {path});
}

Attachment::~Attachment() {
    // An exception leaving a destructor would end the program, so a failed detach is dropped.
    try {
        m_db.exec(QStringLiteral("DETACH DATABASE ") + m_schema);
    } catch (const DbError&) {
    }
}

void updateYearDates(WorkingContext& ctx, const QString& yearCode, const QString& startDate,
                     const QString& endDate) {
    if (!ctx.vDb || !ctx.vSetupDb) throw DbError(QStringLiteral("No database is open."));
    // The attachment has to come before the transaction, since its constructor refuses an open
    // one.
    Attachment setup(*ctx.vDb, ctx.vSetupDb->path(), QStringLiteral("setupdb"));
    Transaction t(*ctx.vDb);
    ctx.vDb->exec(QStringLiteral("UPDATE setupdb.YearManager SET StartDate = ?, EndDate = ? "
                                 "WHERE YearCode = ? AND CompanyCode = ?"),
                  {startDate, endDate, yearCode, ctx.vCompanyCode});
    // Only the open year's slabs end on its end date; another year's dates
    // say nothing about them.
    if (yearCode.compare(ctx.vYearCode, Qt::CaseInsensitive) == 0) {
        for (const QString& table : slabTables()) {
            if (!ctx.vDb->tableExists(table)) continue;
            // ctx.vYearEnd must still hold the old end date here, as it selects the slabs to move.
            // Slabs ending on another day keep their date.
            ctx.vDb->exec(QStringLiteral("UPDATE main.%1 SET EndDt = ? WHERE EndDt = ?").arg(table),
                          {endDate, ctx.vYearEnd});
        }
    }
    t.commit();
}

} // namespace quillon
