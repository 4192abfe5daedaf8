/*
 * Lists, adds, edits and deletes margin percentages kept per exchange, settlement, trade date and
 * series, and tells the screen which field takes the focus next. An editing session starts in
 * openAdd or openEdit, which fill the shared editor and leave Browse mode, and ends in close,
 * either directly or through save. The field checks rewrite editor as well as test it, so save
 * runs them again before it reads the values to store. m_mode chooses between insert and update,
 * and m_id names the row being edited. The search bar is separate state that feeds the list query
 * and gives openAdd its defaults.
 */
#include "ScpMrgn.h"

#include "CmsnMast.h"
#include "VB.h"

namespace quillon::tariffs {

using masters::MasterListDef;
using masters::MasterQuery;

namespace {

MasterListDef makeDef() {
    const auto centre = Qt::AlignHCenter;
    MasterListDef s;
    // The field names must match the columns selected in scpMrgnListQuery. ScpMrgnId is selected
    // there too but has no column here, as it serves only as key and tag.
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchng"), 1000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("SettCode"), QStringLiteral("SettNo"), 1200, centre, {}, {}},
        {QStringLiteral("TrdDate"), QStringLiteral("Date"), 1000, centre, {}, {}},
        {QStringLiteral("ScpCode"), QStringLiteral("Series Code"), 1080, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ScpName"), QStringLiteral("Series Name"), 1967, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ScpMrgn"), QStringLiteral("Margin (%)"), 1019, Qt::AlignRight, {}, {}},
    };
    s.keyPrefix = QStringLiteral("M");
    s.keyFields = {QStringLiteral("ScpMrgnId")};
    s.tagField = QStringLiteral("ScpMrgnId");
    return s;
}

std::optional<QDate> dateOf(const QString& text) { return vb::parseDate(text.trimmed()); }

} // namespace

const MasterListDef& scpMrgnListDef() {
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const MasterListDef def = makeDef();
    return def;
}

// Each non-blank search field adds one condition and one bound value, in the same order, so the
// placeholders and values stay paired. With an exchange and a series but no settlement the text
// becomes "ExCode = ? AND ScpCode = ?" with two values; with all three blank it is empty. The
// column names come from the fixed table below, and typed text travels only as bound values.
MasterQuery scpMrgnListQuery(const MarginSearch& search) {
    QStringList parts;
    QVariantList values;
    const std::pair<QString, QString> fields[] = {{QStringLiteral("ExCode"), search.exchange},
                                                  {QStringLiteral("SettCode"), search.settlement},
                                                  {QStringLiteral("ScpCode"), search.series}};
    for (const auto& [column, value] : fields) {
        if (!value.trimmed().isEmpty()) {
            parts << column + QStringLiteral(" = ?");
            values << value.trimmed();
        }
    }
    // ScpMrgnId comes last in the sort so that rows equal in the other columns keep the same order
    // on each reload.
    return masters::composeQuery(QStringLiteral("SELECT ScpMrgnId, ExCode, SettCode, TrdDate, ScpCode, ScpName, "
                                                "ScpMrgn FROM ScpMrgn"),
                                 {}, {}, SqlCondition{parts.join(QStringLiteral(" AND ")), values},
                                 QStringLiteral(" ORDER BY ExCode, SettCode, TrdDate, ScpName, ScpMrgnId"));
}

// The descending order matters beyond display: openAdd takes the first element as the default
// settlement.
QStringList settlementsOf(Database& db, const QString& exchange) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode FROM Settlement WHERE ExCode = ? "
                                         "ORDER BY SettCode DESC"),
                          {exchange.trimmed()});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A blank code gives nothing without a query. An empty string in the result means that the series
// exists but has no name, so callers must test the optional and not the text.
std::optional<QString> seriesName(Database& db, const QString& exchange, const QString& code) {
    if (code.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ScpName FROM Script WHERE ExCode = ? AND ScpCode = ? LIMIT 1"),
                          {exchange.trimmed(), code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Only the search exchange is preset; searchSettlements stays empty until checkSearchExchange
// runs. The context, prompter and clock are held by reference and must outlive this object.
ScpMrgnEntry::ScpMrgnEntry(WorkingContext& ctx, Prompter& prompter, Clock& clock)
    : m_ctx(ctx), m_prompter(prompter), m_clock(clock) {
    search.exchange = ctx.vExCode;
}

// Hands back the focus it was given, so a check can report and return in one statement. The loop
// in save recognises a failed check by getting that check's own field back.
MarginField ScpMrgnEntry::fail(const QString& message, MarginField focus) {
    m_prompter.message(message, Icon::Critical);
    return focus;
}

QString ScpMrgnEntry::today() const { return vb::dateText(m_clock.today()); }

// The flags in vExchangeFlags are matched to kExchangeCodes by position, so both must keep the
// same order. Callers take value(0) as the default, which is an empty string when no exchange is
// enabled.
QStringList ScpMrgnEntry::exchanges() const {
    QStringList out;
    for (int i = 0; i < kExchangeCodes.size(); ++i)
        if (m_ctx.vExchangeFlags[size_t(i)].enabled())
            out << kExchangeCodes.at(i);
    return out;
}

MarginField ScpMrgnEntry::checkSearchExchange() {
    searchSettlements =
        search.exchange.trimmed().isEmpty() ? QStringList() : settlementsOf(*m_ctx.vDb, search.exchange);
    return MarginField::SearchSettlement;
}

MarginField ScpMrgnEntry::checkSearchSeries() {
    // Blank means no filter here and has to be handled before the lookup, because seriesName gives
    // nothing for a blank code and that would be reported as invalid. checkSeries has no such
    // exit, so the editor insists on a series.
    if (search.series.trimmed().isEmpty()) {
        search.seriesName.clear();
        return MarginField::Display;
    }
    const std::optional<QString> name = seriesName(*m_ctx.vDb, search.exchange, search.series);
    if (!name) {
        search.series.clear();
        search.seriesName.clear();
        return fail(kInvalidSeries, MarginField::SearchSeries);
    }
    search.seriesName = *name;
    return MarginField::Display;
}

SqlCondition ScpMrgnEntry::searchSeriesPickFilter() const {
    return {QStringLiteral("ExCode = ?"), {search.exchange.trimmed()}};
}

MarginField ScpMrgnEntry::openAdd() {
    m_mode = MarginMode::Add;
    m_id = 0;
    // Starts from an empty editor so that nothing from an earlier session, such as a series and
    // its name, carries over into the new row.
    editor = MarginEditor{};
    editor.exchange = search.exchange.trimmed().isEmpty() ? exchanges().value(0) : search.exchange.trimmed();
    editorSettlements = settlementsOf(*m_ctx.vDb, editor.exchange);
    // A settlement from the search bar wins over the list and is not looked up in it. With a blank
    // search and settlements "103" and "102", the editor starts with "103".
    editor.settlement =
        search.settlement.trimmed().isEmpty() ? editorSettlements.value(0) : search.settlement.trimmed();
    editor.trdDate = today();
    editor.margin = QStringLiteral("0");
    return MarginField::Exchange;
}

MarginField ScpMrgnEntry::openEdit(qint64 scpMrgnId) {
    if (scpMrgnId <= 0)
        return MarginField::List;
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn "
                                                 "FROM ScpMrgn WHERE ScpMrgnId = ?"),
                                  {scpMrgnId});
    // The mode is changed only after the row has been read, so a row deleted meanwhile leaves the
    // editor as it was.
    if (!q.next()) {
        m_prompter.message(kRowGone, Icon::Exclamation);
        return MarginField::List;
    }
    m_mode = MarginMode::Edit;
    m_id = scpMrgnId;
    // The values fill MarginEditor by position. All six members are strings, so reordering the
    // struct or the SELECT alone would still compile and put values in the wrong fields.
    editor = MarginEditor{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), masters::plainCell(q.value(5))};
    // Kept apart from editor because checkExchange puts this stored settlement back after the user
    // may have typed another.
    m_rowSettlement = editor.settlement;
    editorSettlements = settlementsOf(*m_ctx.vDb, editor.exchange);
    return MarginField::Exchange;
}

void ScpMrgnEntry::close() {
    m_mode = MarginMode::Browse;
    m_id = 0;
    editor = MarginEditor{};
    editorSettlements.clear();
}

// Passing the exchange reloads its settlements and replaces whatever settlement is in the editor:
// with the search bar's in Add, with the row's stored one in Edit. Because of this, save tests the
// exchange itself instead of calling this method, which would discard the settlement just typed.
MarginField ScpMrgnEntry::checkExchange() {
    if (browsing())
        return MarginField::List;
    if (editor.exchange.trimmed().isEmpty()) {
        editor.exchange = exchanges().value(0);
        return fail(QStringLiteral("Invalid exchange."), MarginField::Exchange);
    }
    editorSettlements = settlementsOf(*m_ctx.vDb, editor.exchange);
    editor.settlement = m_mode == MarginMode::Add ? search.settlement.trimmed() : m_rowSettlement;
    return MarginField::Settlement;
}

MarginField ScpMrgnEntry::checkSettlement() {
    if (browsing())
        return MarginField::List;
    return editor.settlement.trimmed().isEmpty() ? fail(kInvalidSettNo, MarginField::Settlement)
                                                 : MarginField::TrdDate;
}

MarginField ScpMrgnEntry::checkTrdDate() {
    if (browsing())
        return MarginField::List;
    if (!dateOf(editor.trdDate)) {
        // The bad text is replaced by today's date before the message, so the field holds a usable
        // date when the focus returns to it.
        editor.trdDate = today();
        return fail(kInvalidTrdDate, MarginField::TrdDate);
    }
    return MarginField::Series;
}

MarginField ScpMrgnEntry::checkSeries() {
    if (browsing())
        return MarginField::List;
    // The name is taken from Script each time, and save writes it into the margin row beside the
    // code. An edited row therefore picks up the series' current name.
    const std::optional<QString> name = seriesName(*m_ctx.vDb, editor.exchange, editor.series);
    if (!name) {
        editor.series.clear();
        editor.seriesName.clear();
        return fail(kInvalidSeries, MarginField::Series);
    }
    editor.series = editor.series.trimmed();
    editor.seriesName = *name;
    return MarginField::Margin;
}

MarginField ScpMrgnEntry::checkMargin() {
    if (browsing())
        return MarginField::List;
    const std::optional<double> n = vb::numericValue(editor.margin.trimmed());
    // Both ends are accepted, so 0 and 100 pass. Text such as "abc" gives the not-numeric message,
    // while -1 or 100.5 gives the range message; either way the box goes back to "0".
    if (!n || *n < 0 || *n > 100) {
        editor.margin = QStringLiteral("0");
        return fail(n ? kMarginRange : kMarginNotNumeric, MarginField::Margin);
    }
    return MarginField::Save;
}

SqlCondition ScpMrgnEntry::seriesPickFilter() const {
    // While the trade date can't be read, today's month is used instead. A trade date of 15 March
    // 2024 gives "202403", which admits a series expiring on 28 March and leaves out one from
    // February. Year before month at fixed width makes the text comparison follow the calendar.
    const QDate d = dateOf(editor.trdDate).value_or(m_clock.today());
    return {QStringLiteral("ExCode = ? AND strftime('%Y%m', CDate(ExpiryDate)) >= ?"),
            {editor.exchange.trimmed(), d.toString(QStringLiteral("yyyyMM"))}};
}

// The question comes before the checks, so No closes the editor even when its fields are invalid.
// On a refusal, a database error or Cancel the editor stays open with its mode and row id, and the
// user can correct the entry and save again.
MarginSave ScpMrgnEntry::save(MarginField* focus) {
    MarginField dummy;
    if (!focus)
        focus = &dummy;
    if (browsing()) {
        *focus = MarginField::List;
        return MarginSave::Refused;
    }
    switch (m_prompter.yesNoCancel(kMarginSaveQuestion, Icon::Question)) {
    case Answer::Yes:
        break;
    case Answer::No:
        close();
        *focus = MarginField::List;
        return MarginSave::Closed;
    default:
        *focus = m_mode == MarginMode::Add ? MarginField::Settlement : MarginField::Series;
        return MarginSave::Stay;
    }

    // The checks again (Save can be pressed in any field), without the
    // exchange's refill of the settlement list.
    if (editor.exchange.trimmed().isEmpty()) {
        editor.exchange = exchanges().value(0);
        *focus = fail(QStringLiteral("Invalid exchange."), MarginField::Exchange);
        return MarginSave::Refused;
    }
    // The checks run in field order and stop at the first failure, which has already shown its
    // message and reset its field where it does so. A new check also needs its own branch in the
    // mapping below, since anything not named there is compared with Margin.
    for (MarginField (ScpMrgnEntry::*check)() :
         {&ScpMrgnEntry::checkSettlement, &ScpMrgnEntry::checkTrdDate, &ScpMrgnEntry::checkSeries,
          &ScpMrgnEntry::checkMargin}) {
        const MarginField before = check == &ScpMrgnEntry::checkSettlement ? MarginField::Settlement
                                   : check == &ScpMrgnEntry::checkTrdDate  ? MarginField::TrdDate
                                   : check == &ScpMrgnEntry::checkSeries   ? MarginField::Series
                                                                           : MarginField::Margin;
        const MarginField f = (this->*check)();
        if (f == before) {
            *focus = f;
            return MarginSave::Refused;
        }
    }

    enum class Outcome { Done, Duplicate, Gone } outcome = Outcome::Done;
    Database& db = *m_ctx.vDb;
    const QString exchange = editor.exchange.trimmed();
    const QString settlement = editor.settlement.trimmed();
    // Stores the date in the form dateText gives and not as typed, because the duplicate test
    // compares TrdDate as text. The optionals opened here and for the margin hold values, as
    // checkTrdDate and checkMargin have just accepted the same text.
    const QString date = vb::dateText(*dateOf(editor.trdDate));
    const QString series = editor.series.trimmed();
    const double margin = *vb::numericValue(editor.margin.trimmed());
    try {
        Transaction t(db);
        // In Edit, m_id keeps the row from counting as its own duplicate, so changing only the
        // margin is allowed. In Add it is 0, an id openEdit never accepts, so existing rows all
        // take part in the test.
        if (db.scalar(QStringLiteral("SELECT 1 FROM ScpMrgn WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? "
                                     "AND ScpCode = ? AND ScpMrgnId <> ? LIMIT 1"),
                      {exchange, settlement, date, series, m_id})
                .isValid()) {
            outcome = Outcome::Duplicate;
        } else if (m_mode == MarginMode::Add) {
            db.exec(QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {exchange, settlement, date, series, editor.seriesName.trimmed(), margin});
        } else {
            QSqlQuery q = db.exec(QStringLiteral("UPDATE ScpMrgn SET ExCode = ?, SettCode = ?, TrdDate = ?, "
                                                 "ScpCode = ?, ScpName = ?, ScpMrgn = ? WHERE ScpMrgnId = ?"),
                                  {exchange, settlement, date, series, editor.seriesName.trimmed(), margin, m_id});
            // No row updated means that it was deleted after openEdit read it.
            if (q.numRowsAffected() != 1)
                outcome = Outcome::Gone;
        }
        // Duplicate and Gone leave the block without a commit. Their messages wait until the
        // transaction object is destroyed, so it isn't held open while the user reads them; on a
        // DbError, unwinding destroys it before the handler runs.
        if (outcome == Outcome::Done)
            t.commit();
    } catch (const DbError& e) {
        *focus = fail(e.text(), MarginField::Exchange);
        return MarginSave::Failed;
    }
    if (outcome == Outcome::Duplicate) {
        *focus = fail(kMarginDuplicate, MarginField::Exchange);
        return MarginSave::Refused;
    }
    if (outcome == Outcome::Gone) {
        *focus = fail(kRowGone, MarginField::Exchange);
        return MarginSave::Refused;
    }
    close();
    *focus = MarginField::List;
    return MarginSave::Saved;
}

MarginDelete ScpMrgnEntry::deleteRow(qint64 scpMrgnId) {
    if (scpMrgnId <= 0)
        return MarginDelete::NothingSelected;
    if (m_prompter.yesNo(kMarginDeleteQuestion, Icon::Question) != Answer::Yes)
        return MarginDelete::Declined;
    MarginDelete outcome = MarginDelete::Deleted;
    Database& db = *m_ctx.vDb;
    try {
        Transaction t(db);
        QSqlQuery q = db.exec(QStringLiteral("SELECT ExCode, SettCode, TrdDate, ScpCode FROM ScpMrgn "
                                             "WHERE ScpMrgnId = ?"),
                              {scpMrgnId});
        if (!q.next()) {
            outcome = MarginDelete::Gone;
        } else {
            // The values are copied before finish, which releases the result they are read from.
            // They come from the stored row, so the register is searched with the date text
            // exactly as saved.
            const QVariantList key = {q.value(0), q.value(1), q.value(2), q.value(3)};
            q.finish();
            // The register test shares a transaction with the delete, so both belong to one unit
            // of work. Only the branch that deletes commits.
            if (db.scalar(QStringLiteral("SELECT 1 FROM MrgnReg WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? "
                                         "AND ScpCode = ? LIMIT 1"),
                          key)
                    .isValid()) {
                outcome = MarginDelete::InUse;
            } else {
                db.exec(QStringLiteral("DELETE FROM ScpMrgn WHERE ScpMrgnId = ?"), {scpMrgnId});
                t.commit();
            }
        }
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return MarginDelete::Failed;
    }
    if (outcome == MarginDelete::Gone)
        m_prompter.message(kRowGone, Icon::Exclamation);
    else if (outcome == MarginDelete::InUse)
        m_prompter.message(kMarginInUse, Icon::Critical);
    else
        m_prompter.message(kMarginDeleted, Icon::Information);
    return outcome;
}

} // namespace quillon::tariffs
