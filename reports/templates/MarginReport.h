#pragma once
// The clientwise IM/MTM status register: the margin report class and its
// text and template routines.
//
// clsMrgnRpt computes, for every client of a party filter on a date inside a
// settlement, the initial margin debited that day, the unbilled amount (the
// mark-to-market of the client's positions in a settlement not yet billed,
// less its charges), the ledger balance and the net amount receivable or
// payable. Its work rows live in two TEMP tables of the connection it is
// given (vMrgnRpt, vMTMMrgnRpt): they shadow the year file's tables of the
// same names, go with the connection and never meet another run's rows.
//
//   clsMrgnRpt report(engine.database());
//   report.SortOrder = 1;                        // by code
//   report.FillMarginTables("NSE-FO", "FO0905", QDate(2009, 4, 7), "");
//   MarginSelect rows = report.objGetMarginReport_ADO(...);   // or
//   report.intGetMarginReport(..., run, ...);    // the text register

#include "templates/TemplateDef.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace quillon {
class Database;
}

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::templates {

// An error of the margin report, as the class raises it: its number, the
// source "Margin Report" and the description a message box shows (what()).
class MarginReportError : public std::runtime_error {
public:
    MarginReportError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number) {}
    int number() const { return m_number; }
    static QString source() { return QStringLiteral("Margin Report"); }

private:
    int m_number;
};

inline constexpr int kErrInvalidOwner = 12009;       // "Invalid owner information"
inline constexpr int kErrDateOutOfRange = 12005;     // "Report date out of range."
inline constexpr int kErrInvalidSettlement = 12006;  // "Invalid settlement code specified."

// The net amount of a register row split into its two columns: for a party
// of group "BROKER" a positive balance is receivable and a negative one
// payable; for every other party the other way round. Both are absolute
// values; one of them is 0.
struct MarginSides {
    double receivable = 0;
    double payable = 0;
};
MarginSides marginSides(const QString& ptyGroup, double balance);

// The SELECT of a run's register rows with its bound values.
struct MarginSelect {
    QString sql;
    QVariantList values;
    int rows = 0;  // clients listed
};

class clsMrgnRpt {
public:
    // Works on db's connection: creates (when missing) and empties the
    // connection's TEMP tables vMrgnRpt and vMTMMrgnRpt. uid is the run's
    // key written into the UID column.
    explicit clsMrgnRpt(Database& db, const QString& uid = {});
    ~clsMrgnRpt();  // deletes the run's vMTMMrgnRpt rows; vMrgnRpt stays
    clsMrgnRpt(const clsMrgnRpt&) = delete;
    clsMrgnRpt& operator=(const clsMrgnRpt&) = delete;

    // --- properties ------------------------------------------------------
    bool PrintDateTime = false;  // report date and time in the footer
    int SortOrder = 2;           // 1 by party code, otherwise by name
    bool GroupBreakup = false;   // a "GROUP : " heading per family code
    QString ReportUID() const { return m_uid; }

    // The page length pair of the engine (parsePageLengths) and the size in
    // use: 1 the full page, 2 the half page, 3 a third of the full page
    // (rounded to whole lines, as the engine's page frame does); any other
    // value leaves the length. The length starts as the full page of 36/72.
    void setPageLengths(double half, double full);
    int PageSize() const { return m_pageSize; }
    void setPageSize(int size);
    int PageLength() const { return m_pageLength; }

    bool PrintHeader() const { return m_printHeader; }
    void setPrintHeader(bool on) { m_printHeader = on; }

    // Owner name, address lines 1 to 3 and a fourth line. Fewer than five
    // texts raise 12009 "Invalid owner information".
    QStringList OwnerInfo() const { return m_owner; }
    void setOwnerInfo(const QStringList& info);

    // Detail lines a page holds: the page length less the header (9 lines
    // with the owner block, else 7) and the 3 footer lines; at least 1.
    int BodyLines() const;

    // --- the register ----------------------------------------------------
    // Fills vMrgnRpt with the run's rows (see MarginReport.cpp for the
    // steps). settlement may be a Like pattern; the first settlement of the
    // exchange that it matches is the one reported. Raises 12006 "Invalid
    // settlement code specified." when none matches and 12005 "Report date
    // out of range." when reportDate is not a date inside it. Returns the
    // number of clients listed.
    int FillMarginTables(const QString& exchange, const QString& settlement, const QDate& reportDate,
                         const QString& partyFilter);

    // Computes the register and writes it into run's report file fileName
    // (run.start; the run's PageLines become this page length less the
    // footer): page header, detail lines with group headings, totals, page
    // footer. With no client listed no file is opened and false is returned.
    // subtitle is the header's subtitle line.
    bool intGetMarginReport(const QString& exchange, const QString& settlement, const QDate& reportDate,
                            ReportRun& run, const QString& fileName, const QString& subtitle,
                            const QString& partyFilter = {});

    // Computes the register and returns the SELECT of the run's rows in the
    // register's order.
    MarginSelect objGetMarginReport_ADO(const QString& exchange, const QString& settlement, const QDate& reportDate,
                                        const QString& partyFilter = {});
    // The SELECT of the rows of the last computation.
    MarginSelect selectRows() const;

private:
    Database& m_db;
    QString m_uid;
    bool m_printHeader = true;
    int m_pageSize = 0;
    double m_halfPageLines = 36;
    double m_fullPageLines = 72;
    int m_pageLength = 72;
    QStringList m_owner = {QString(), QString(), QString(), QString(), QString()};
};

// The subtitle of the register: the member's exchange, settlement
// (RptSettFilt) and date (RptDtTo) and its party filter.
QString marginSubtitle(const Print& engine);

void CLMTMSTATUS_OLD(Print& engine, const QVariantList& arguments);
void CLMTMSTATUS_NEW(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> marginTemplateDefs();

} // namespace quillon::reports::templates
