#pragma once
// The layout engine of every pre-printed bill and contract note.
//
// Pre-printed stationery carries its own headings, captions and rules; the
// reports write only values, at fixed columns and on fixed lines, and blank
// lines where the form has print. A PreprintedForm writes the lines of one
// report onto such a form: it counts the lines of the page in hand and ends
// every page at the form's own length, whatever a layout wrote on it, so a
// page can never shift the pages after it. A line past the form's length is
// a layout error (std::logic_error), never a longer page.
//
// What the routines share besides the page: the selection helpers (the party
// filter as bound conditions, the billed check, the charges of a party), the
// number and date fields, the contract-note counter kept in the year
// database, and the delivery of the finished file (printer or previewer, with
// the form's length).

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SqlText.h"
#include "engine/Frame.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

inline const QString kNoRecords = QStringLiteral("No records found.");
inline const QString kBillIncomplete = QStringLiteral("Bill Process Incomplete.");
inline const QString kPreprintedTitle = QStringLiteral("Detail Bill (Preprinted)");

class PreprintedForm {
public:
    PreprintedForm(ReportRun& run, int formLength);

    // The line in hand: its items are written through out() (print, code,
    // spc, tab, left, right); endLine() ends it.
    ReportWriter& out() { return m_run.out(); }
    void endLine();
    // n empty lines.
    void blank(int n = 1);
    // Empty lines until the page holds `lines` lines (nothing when it holds
    // as many or more).
    void fillTo(int lines);
    // Fills the page to the form's length; the next line begins a new page.
    void endPage();

    // Lines written on the page in hand.
    int lines() const { return m_lines; }
    int formLength() const { return m_formLength; }
    // Pages ended so far.
    int pagesEnded() const { return m_pages; }

private:
    ReportRun& m_run;
    int m_formLength;
    int m_lines = 0;
    int m_pages = 0;
};

// --- fields ---------------------------------------------------------------------

// A value as text: a null value is empty.
QString text(const QVariant& value);
// A number with a format mask ("0.00", "0.0000", "0"): half away from zero.
QString num(double value, const QString& mask = QStringLiteral("0.00"));
// The value of a number column (null is 0).
double number(const QVariant& value);
// A number column with a mask, empty for a null value.
QString numOrBlank(const QVariant& value, const QString& mask = QStringLiteral("0.00"));
// "dd/mm" of a stored date; a text that is no date keeps its first five
// characters; a null value is empty.
QString dayMonth(const QVariant& date);
// The last n characters of a text (a trade time "09:05:07").
QString lastChars(const QVariant& value, int n);
// A Party text as the headers print it: trimmed, in capitals.
QString upperTrim(const QVariant& value);

// --- selections -----------------------------------------------------------------

// The rows of a query, read whole (the routines look ahead at the next party).
QList<QSqlRecord> readAll(QSqlQuery& query);

// The party filter on a party-code column, values bound.
SqlCondition partyFilter(const QString& column, const QString& filter);

// The request's settlement when it is billed, BillPrc <> 0 ("Bill Process Incomplete."
// otherwise): its first and last day.
struct BilledSettlement {
    QString from;
    QString to;
    QString period() const { return from + QStringLiteral(" - ") + to; }
};
std::optional<BilledSettlement> billedSettlement(Database& db, const QString& exchange, const QString& settlement);

// One charge account of a party: its group's sign decides the column.
struct Charge {
    QString group;
    QString glName;
    QVariant amount;  // Sum(ChrgAmt); null when none was stored
    bool broker() const { return group.compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0; }
};
// The party's charges of the settlement, or of one charge date when given,
// one row per account (by account code and name).
QList<Charge> chargesOf(Database& db, const QString& exchange, const QString& settlement, const QString& party,
                        const std::optional<QString>& chargeDate = std::nullopt);

// --- contract numbers ------------------------------------------------------------

// The last contract-note number issued for an exchange, kept in two places
// that move together: the year database (table ContractCounter), so that
// every workstation of the company counts on from the same number, and the
// company's own Config.ini key ([exchange] prefix + "CntrctNo"), so that a
// year file without the counter (a new year, a table lost) goes on from the
// company's last number instead of starting again. The next number follows
// the higher of the two; another company (another prefix) has its own
// sequence. A printed run takes its numbers inside its own transaction,
// which commits only when the note was printed; a preview shows the numbers
// the next printed run will take and keeps none, and so does a run whose
// print failed.
class ContractCounter {
public:
    // For a printed run, the counter's write lock is taken here (the caller's
    // transaction must be open already). keyPrefix: the company's prefix of
    // its Config.ini keys.
    ContractCounter(Database& db, const QString& exchange, const QString& keyPrefix, bool keep);
    // The next number.
    qint64 next();
    // Stores the last number taken in the year database (a printed run,
    // inside its transaction).
    void store();
    // Then, once the notes went out and while the transaction still holds the
    // counter, the company's Config.ini key: raised to the last number taken
    // (never lowered), the file written whole. The empty text when written
    // (or nothing to write), else why not.
    QString storeInConfig();

private:
    Database& m_db;
    QString m_exchange;
    QString m_key;
    bool m_keep;
    qint64 m_last = 0;
};
// Makes the counter table when a year file has none yet.
void ensureContractCounterTable(Database& db);

// --- delivery ----------------------------------------------------------------------

// The end of a pre-printed report: closes the file, shows "Report Generated
// Sucessfully." (information), then prints the file raw (C_PrnTo "Printer")
// or shows it with the title and the form's length.
void deliver(ReportRun& run, const QString& title, int pageLength);

// Shows "No records found." when the host lends a prompter.
void sayNoRecords(Print& engine, const QString& text = kNoRecords, Icon icon = Icon::Exclamation);

} // namespace quillon::reports::preprinted
