/*
 * Decides from the Settlement table whether a report may run on billed data. Both public checks
 * run a query for the same three columns and hand it to checkFirstRow, which judges only the first
 * row. A failed check returns false after asking for its message to be shown.
 */
#include "templates/TemplateChecks.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Print.h"

#include <QSqlQuery>

namespace quillon::reports::templates {

namespace {

const QString kNotBilled = QStringLiteral("Bill Process Incomplete.");
const QString kNoBillDate = QStringLiteral("Bill Date Not Set In Settlement Master.");

// Without a prompter nothing is shown, yet the check still fails.
void showCritical(Print& engine, const QString& text) {
    if (Prompter* prompter = engine.host().prompter) prompter->message(text, Icon::Critical);
}

// Reads by position, so a query handed in must select BillDt, SettDtFrom and SettDtTo in that
// order. *state is written only on success.
bool checkFirstRow(Print& engine, QSqlQuery& q, BillState* state) {
    if (!q.next()) {
        showCritical(engine, kNotBilled);
        return false;
    }
    if (q.value(0).toString().trimmed().isEmpty()) {
        showCritical(engine, kNoBillDate);
        return false;
    }
    if (state) *state = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return true;
}

} // namespace

bool CheckBillState(Print& engine, const QString& exchange, const QString& settlement, BillState* state) {
    // A null BillPrc counts as 0, so as not billed.
    QSqlQuery q = engine.database().exec(
        QStringLiteral("SELECT BillDt, SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ? "
                       "AND COALESCE(BillPrc, 0) <> 0 ORDER BY rowid"),
        {exchange, settlement});
    return checkFirstRow(engine, q, state);
}

bool CheckBillStateInPeriod(Print& engine, const QString& exchange, const QString& from, const QString& to,
                            BillState* state) {
    QSqlQuery q = engine.database().exec(
        QStringLiteral("SELECT BillDt, SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? "
                       "AND COALESCE(BillPrc, 0) <> 0 AND CDate(BillDt) BETWEEN ? AND ? ORDER BY rowid"),
        {exchange, vb::toIsoDate(from.trimmed()), vb::toIsoDate(to.trimmed())});
    return checkFirstRow(engine, q, state);
}

} // namespace quillon::reports::templates
