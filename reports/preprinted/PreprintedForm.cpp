/*
 * Keeps printed text in step with pre-printed stationery by counting every line that is ended, and
 * supplies the notes with field texts, charges and contract numbers. A form is written line by
 * line, filled up to its footer and closed with endPage, which starts the count again. A contract
 * counter is built once for a run, asked for a number per note, stored in the database and then
 * copied to Config.ini. The counter writes nothing when it was built without keep, as for a
 * preview.
 */
#include "preprinted/PreprintedForm.h"

#include "IniFile.h"
#include "Installation.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillon::reports::preprinted {

// --- the form ---------------------------------------------------------------------

PreprintedForm::PreprintedForm(ReportRun& run, int formLength) : m_run(run), m_formLength(formLength) {}

void PreprintedForm::endLine() {
    // Checked before anything is written. One line too many would push this form and all that
    // follow it off their printed boxes, so the run stops instead.
    if (m_lines >= m_formLength)
        throw std::logic_error("pre-printed layout: a line past the length of the form");
    m_run.out().endLine();
    ++m_lines;
}

void PreprintedForm::blank(int n) {
    for (int i = 0; i < n; ++i) endLine();
}

// Does nothing when the page is already at or past the given line.
void PreprintedForm::fillTo(int lines) {
    while (m_lines < lines) endLine();
}

void PreprintedForm::endPage() {
    // The page is advanced by line ends alone, so the next form starts right only if all output
    // went through endLine.
    fillTo(m_formLength);
    m_lines = 0;
    ++m_pages;
}

// --- fields -----------------------------------------------------------------------

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

QString num(double value, const QString& mask) {
    return vb::Format(value, mask);
}

double number(const QVariant& value) {
    return value.isNull() ? 0.0 : value.toDouble();
}

QString numOrBlank(const QVariant& value, const QString& mask) {
    // Unlike number(), this tells null from zero: null gives blank, a stored zero is formatted.
    return value.isNull() ? QString() : num(value.toDouble(), mask);
}

QString dayMonth(const QVariant& date) {
    if (date.isNull()) return {};
    const QString stored = date.toString();
    // 28 March gives 28/03. Text that is no date is not rejected; its first five characters are
    // printed.
    if (const auto day = vb::parseDate(stored)) return day->toString(QStringLiteral("dd/MM"));
    return stored.left(5);
}

QString lastChars(const QVariant& value, int n) {
    // Text shorter than n comes back whole. With n = 8, a time stored as 28/03/2024 10:15:30 gives
    // 10:15:30.
    return value.isNull() ? QString() : value.toString().right(n);
}

QString upperTrim(const QVariant& value) {
    return text(value).trimmed().toUpper();
}

// --- selections -------------------------------------------------------------------

QList<QSqlRecord> readAll(QSqlQuery& query) {
    QList<QSqlRecord> rows;
    while (query.next()) rows.append(query.record());
    return rows;
}

SqlCondition partyFilter(const QString& column, const QString& filter) {
    // A range is its first two pieces ("A-B-C" is A to B), as every report
    // reads the filter.
    QString effective = filter;
    if (filter.contains(u'-')) {
        const QStringList pieces = filter.split(u'-');
        // A filter that contains a hyphen splits into at least two pieces, so at(1) exists; it is
        // empty when the hyphen comes last.
        effective = pieces.at(0) + u'-' + pieces.at(1);
    }
    return partyFilterCondition(column, effective);
}

std::optional<BilledSettlement> billedSettlement(Database& db, const QString& exchange, const QString& settlement) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement "
                                         "WHERE ExCode = ? AND SettCode = ? AND BillPrc <> 0"),
                          {exchange.trimmed(), settlement.trimmed()});
    // No row means that the settlement is unknown or that its BillPrc is zero or null. Callers get
    // nullopt for either.
    if (!q.next()) return std::nullopt;
    return BilledSettlement{text(q.value(0)), text(q.value(1))};
}

QList<Charge> chargesOf(Database& db, const QString& exchange, const QString& settlement, const QString& party,
                        const std::optional<QString>& chargeDate) {
    QString sql = QStringLiteral("SELECT p.\"Group\", c.GlName, SUM(c.ChrgAmt) FROM ChrgReg c "
                                 "JOIN Party p ON c.PtyCode = p.PtyCode "
                                 "WHERE c.ExCode = ? AND c.SettCode = ? AND c.PtyCode = ?");
    QVariantList values = {exchange.trimmed(), settlement.trimmed(), party};
    // Without a date the charges of the whole settlement are summed.
    if (chargeDate) {
        sql += QStringLiteral(" AND c.ChrgDate = ?");
        values << chargeDate->trimmed();
    }
    // Entries with the same account code and name become one line with their sum, which is null
    // when none of them has an amount. The inner join drops charges whose party is not in Party.
    sql += QStringLiteral(" GROUP BY p.\"Group\", c.PtyCode, c.GlCode, c.GlName ORDER BY c.GlCode, c.GlName");
    QSqlQuery q = db.exec(sql, values);
    QList<Charge> charges;
    while (q.next()) charges.append({text(q.value(0)), text(q.value(1)), q.value(2)});
    return charges;
}

// --- contract numbers -------------------------------------------------------------

void ensureContractCounterTable(Database& db) {
    // The key ignores case, so an exchange written as AB or ab shares one counter.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ContractCounter ("
                           "ExCode TEXT COLLATE NOCASE PRIMARY KEY, LastNo INTEGER NOT NULL)"));
}

// The number a company's Config.ini key holds (a hand-edited value kept
// within what a counter can hold); none when missing or not a number.
static std::optional<qint64> configNumber(const QString& section, const QString& key) {
    const auto value = vb::numericValue(ReadINI(section, key, configIniPath(installationFolder())).trimmed());
    // NaN must go before the clamp, which would let it through to a conversion with no defined
    // result.
    if (!value || std::isnan(*value)) return std::nullopt;
    // Negative values become 0 and fractions are cut off, so 120.9 counts as 120.
    return qint64(std::clamp(*value, 0.0, 1e15));
}

ContractCounter::ContractCounter(Database& db, const QString& exchange, const QString& keyPrefix, bool keep)
    : m_db(db), m_exchange(exchange.trimmed()), m_key(keyPrefix + QStringLiteral("CntrctNo")), m_keep(keep) {
    // Only a run that keeps its numbers creates the table. A preview leaves the database as it is,
    // which is why the table is looked for before it is read.
    if (m_keep) ensureContractCounterTable(m_db);
    if (m_db.tableExists(QStringLiteral("ContractCounter"))) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT LastNo FROM ContractCounter WHERE ExCode = ?"), {m_exchange});
        if (q.next()) m_last = q.value(0).toLongLong();
    }
    // The company's key holds the last number of every year file it printed
    // from: a year whose table is missing or behind goes on from there, so
    // that no number is printed twice.
    if (const auto kept = configNumber(m_exchange, m_key)) m_last = std::max(m_last, *kept);
}

qint64 ContractCounter::next() {
    // After a last number of 120 the first note gets 121. The count moves in memory until store().
    return ++m_last;
}

void ContractCounter::store() {
    if (!m_keep) return;
    // Inserts the exchange's row or overwrites its last number, so one call after the last note is
    // enough.
    m_db.exec(QStringLiteral("INSERT INTO ContractCounter (ExCode, LastNo) VALUES (?, ?) "
                             "ON CONFLICT(ExCode) DO UPDATE SET LastNo = excluded.LastNo"),
              {m_exchange, m_last});
}

QString ContractCounter::storeInConfig() {
    if (!m_keep) return {};
    // A key that already holds this number or a higher one is left alone, so it does not go back.
    if (const auto kept = configNumber(m_exchange, m_key); kept && *kept >= m_last) return {};
    if (WriteINI(m_exchange, m_key, QString::number(m_last), configIniPath(installationFolder()))) return {};
    return QStringLiteral("Config.ini could not be written: %1 in [%2].").arg(m_key, m_exchange);
}

// --- delivery ---------------------------------------------------------------------

void deliver(ReportRun& run, const QString& title, int pageLength) {
    // The previewer pages the file by the form's length.
    run.PageLines = pageLength - 3;
    outputReport(run, title, Announce::BeforeOutput);
}

void sayNoRecords(Print& engine, const QString& message, Icon icon) {
    // Without a prompter the run ends with no message.
    if (Prompter* prompter = engine.host().prompter) prompter->message(message, icon);
}

} // namespace quillon::reports::preprinted
