/*
 * Lists the debit postings of two groups of accounts with their depreciation and a total for each
 * group. Dep_calc first settles the half-year month from the ini file or the user, then starts the
 * run and hands it to DepreciationReport, which writes both sections and tells whether there is
 * something to deliver. Each group is found through a marker row in Party, whose Type selects the
 * accounts. The writer's lines are not counted by themselves, so methods that print through out()
 * adjust LineNo by hand.
 */
#include "finance/Depreciation.h"

#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace quillon::reports::finance {

namespace {

QString money(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

QString fieldText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Accepts whole numbers from 1 to 12: "6" gives 6, while "6.5", "0" and "13" give nothing. The
// range is checked before the conversion to int, so a huge value never reaches it.
std::optional<int> monthOf(const QString& text) {
    const std::optional<double> value = vb::numericValue(text);
    if (!value || *value != std::floor(*value) || *value < 1 || *value > 12) return std::nullopt;
    return int(*value);
}

class DepreciationReport {
public:
    // A to-date that cannot be parsed leaves m_toYear at 0, the year of an invalid QDate. No
    // posting date has that year, so then only the month can halve the depreciation.
    DepreciationReport(ReportRun& run, Database& db, int halfYear)
        : m_run(run), m_db(db), m_halfYear(halfYear),
          m_toYear(vb::parseDate(run.request().RptToDate).value_or(QDate()).year()) {}

    // The report up to its last footer; false when a marker row is missing
    // (the message is shown, nothing is to be delivered).
    bool write() {
        const std::optional<QString> fixed = markerType(QStringLiteral("FXAS"));
        if (!fixed) return false;
        header();
        sectionTitle(*fixed);
        section(*fixed);
        const std::optional<QString> current = markerType(QStringLiteral("CRAS"));
        if (!current) return false;
        // Leaves room for the blank line, the title with its blank line, and a first row, so a
        // title is not stranded at the foot of a page.
        if (m_run.LineNo + 4 >= m_run.PageLines) newPage();
        m_run.line();
        sectionTitle(*current);
        section(*current);
        m_run.Page_Spool();
        footer();
        return true;
    }

private:
    // Returns the Type of the marker row, which section then uses to pick the accounts. A row
    // whose Type is null still counts as found and gives an empty text; nullopt means that there
    // is no such row.
    std::optional<QString> markerType(const QString& shortCode) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Type FROM Party WHERE AcShort = ? LIMIT 1"), {shortCode});
        if (q.next()) return fieldText(q.value(0));
        if (Prompter* prompter = m_run.context().host.prompter)
            prompter->message(QStringLiteral("Short Code ") + shortCode + QStringLiteral(" not found."),
                              Icon::Critical);
        return std::nullopt;
    }

    void header() {
        int lines = m_run.ownerBlock();
        ReportWriter& out = m_run.out();
        out.line();
        out.spc(30).code(PrinterCode::BoldOn).print(QStringLiteral("DEPRECIATION REPORT")).code(PrinterCode::BoldOff)
            .endLine();
        out.spc(24).print(QStringLiteral("PERIOD ") + m_run.request().RptFromDate + QStringLiteral(" TO ")
                          + m_run.request().RptToDate).endLine();
        out.line(ruleLine());
        out.line(QStringLiteral("CODE") + blanks(5) + QStringLiteral("NAME") + blanks(18) + QStringLiteral("DATE")
                 + blanks(7) + QStringLiteral("      AMOUNT") + blanks(1) + QStringLiteral("DEPRECIATION") + blanks(1)
                 + QStringLiteral("DEPRECIATION"));
        out.line(blanks(55) + QStringLiteral("  PERCENTAGE") + blanks(1) + QStringLiteral("      AMOUNT"));
        out.line(ruleLine());
        out.line();
        // Set outright rather than added to, because a new page starts counting here: the owner
        // block's lines plus the eight written above. Adding or removing a heading line means
        // changing the 8.
        m_run.LineNo = lines + 8;
    }

    void footer() { m_run.pageFooter(); }

    void newPage() {
        m_run.Page_Spool();
        footer();
        header();
    }

    void sectionTitle(const QString& type) {
        ReportWriter& out = m_run.out();
        out.code(PrinterCode::BoldOn).print(type).code(PrinterCode::BoldOff).endLine();
        out.line();
        m_run.LineNo += 2;
    }

    // Prints one line for each posting with a debit amount and adds up the depreciation unrounded.
    // Two postings of 10.004 each print as 10.00, while their total prints as 20.01.
    void section(const QString& type) {
        QSqlQuery rows = m_db.prepare(QStringLiteral(
            "SELECT p.PtyCode, p.PtyName, p.CmsnCode, l.Dt, l.DAmt FROM Party p JOIN Ledger l ON p.PtyCode = "
            "l.PtyCode WHERE p.Type = ? ORDER BY p.PtyCode, l.Dt, l.DAmt DESC"));
        rows.setForwardOnly(true);
        Database::execPrepared(rows, {type});
        double total = 0;
        while (rows.next()) {
            const double amount = rows.value(4).toDouble();
            // Postings without a debit are passed over before the rate is looked at, so an
            // unreadable rate stops the report only when there is something to depreciate.
            if (amount != 0) {
                const QString code = fieldText(rows.value(0));
                const QString rateText = fieldText(rows.value(2));
                const std::optional<double> rate = vb::numericValue(rateText);
                if (!rate)
                    throw std::runtime_error(QStringLiteral("The depreciation rate of account %1 is not a number: "
                                                            "\"%2\".")
                                                 .arg(code, rateText)
                                                 .toStdString());
                const QString dt = fieldText(rows.value(3));
                const double depreciation = additionDepreciation(amount, *rate, dt, m_halfYear, m_toYear);
                m_run.line(fieldLeft(code, 8) + blanks(1) + fieldLeft(fieldText(rows.value(1)), 21) + blanks(1)
                           + fieldLeft(dt, 10) + blanks(1) + numberRight(money(amount), 12) + blanks(1)
                           + numberRight(money(*rate), 12) + blanks(1) + numberRight(money(depreciation), 12));
                total += depreciation;
            }
            // Tested after the row, when the page is already full, so no Page_Spool is needed
            // before the footer.
            if (m_run.LineNo >= m_run.PageLines) {
                footer();
                header();
            }
        }
        if (m_run.LineNo + 2 >= m_run.PageLines) newPage();
        ReportWriter& out = m_run.out();
        // The fields before the depreciation column take 8 + 1 + 21 + 1 + 10 + 1 + 12 + 1 + 12 + 1
        // = 68 characters, so the rule and total stand right under it.
        out.spc(68).print(QString(12, u'-')).endLine();
        out.spc(68).code(PrinterCode::BoldOn).number(money(total), 12).code(PrinterCode::BoldOff).endLine();
        m_run.LineNo += 2;
    }

    ReportRun& m_run;
    Database& m_db;
    int m_halfYear;
    int m_toYear;
};

} // namespace

double additionDepreciation(double amount, double rate, const QString& postingDate, int halfYearMonth, int toYear) {
    const double full = amount * rate / 100;
    const std::optional<QDate> date = vb::parseDate(postingDate);
    if (!date) throw std::runtime_error(QStringLiteral("Type mismatch: \"%1\" is not a date.").arg(postingDate).toStdString());
    // With amount 10000, rate 15, half-year month 9 and to-year 2024, the full figure is 1500. A
    // posting in May 2023 keeps 1500, one in November 2023 gets 750 by its month, and one in
    // February 2024 gets 750 by its year. Meeting both conditions still halves once, and a posting
    // in the half-year month itself is not late.
    return date->month() > halfYearMonth || date->year() == toYear ? full / 2 : full;
}

void Dep_calc(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    const QString config = configIniPath(installationFolder());
    const QString section = QStringLiteral("Depreciation");
    const QString key = QStringLiteral("Half Year");
    // Settled before the run is started, so cancelling the question, or having no prompter to ask,
    // ends without a report.
    std::optional<int> halfYear = monthOf(ReadINI(section, key, config));
    if (!halfYear) {
        Prompter* prompter = engine.host().prompter;
        if (!prompter) return;
        while (!halfYear) {
            const std::optional<QString> answer = prompter->input(kHalfYearPrompt);
            if (!answer) return;
            halfYear = monthOf(*answer);
        }
        // Reached only after a valid answer, so a cancelled question leaves the ini file as it
        // was.
        WriteINI(section, key, QString::number(*halfYear), config);
    }
    runReport(run, OnError::ShowPlain, [&] {
        // Anything other than exactly "Half" counts as "Full".
        const QString pageSize =
            engine.settings().C_PrnPageSize == QLatin1String("Half") ? QStringLiteral("Half") : QStringLiteral("Full");
        run.start(run.userFileName(QStringLiteral("Depre")), pageSize, engine.settings().C_DefRptLength);
        DepreciationReport report(run, engine.database(), *halfYear);
        if (!report.write()) {
            // The run was started before the marker rows were looked up, so it has to be closed
            // here when one is missing; returning skips the delivery.
            run.close();
            return;
        }
        outputReport(run, QStringLiteral("Depreciation"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
