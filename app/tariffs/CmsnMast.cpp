/*
 * Runs the entry, saving and deletion of grouped master rows, with commissions in CmsnMast as the
 * concrete case. GroupEntry holds the rows in memory and one row editor; its checks return the
 * field that gets the focus next, which also tells whether they passed. CmsnEntry adds the header,
 * the SQL and the rules for a row's value, and hands them to saveGroup in a SaveDef. Edits and
 * marks change memory only, until saveGroup writes the whole group in one transaction. load has to
 * run first, since it fills the header and the rows. deleteGroup works straight on the database
 * without an entry.
 */
#include "CmsnMast.h"

#include "VB.h"

#include <stdexcept>

namespace quillon::tariffs {

namespace {

std::optional<QDate> dateOf(const QString& text) { return vb::parseDate(text.trimmed()); }

// Both ends of the year count as inside. If either year date can't be read, the result is false,
// so every date is then out of range.
bool inYear(const WorkingContext& ctx, const QDate& d) {
    const std::optional<QDate> start = dateOf(ctx.vYearStart);
    const std::optional<QDate> end = dateOf(ctx.vYearEnd);
    return start && end && d >= *start && d <= *end;
}

// VB's Format(value, "0.00"): a numeric text formatted, any other text as it is.
QString twoDecimals(const QVariant& value) {
    // NULL stays empty instead of becoming "0.00". Numbers are padded, "2.5" to "2.50", and text
    // that is no number comes back unchanged, since the same column also holds slab codes.
    if (value.isNull())
        return {};
    const QString text = value.toString();
    const std::optional<double> n = vb::numericValue(text);
    return n ? vb::Format(*n, QStringLiteral("0.00")) : text;
}

QString upperCell(const QVariant& v) { return masters::plainCell(v).toUpper(); }
QString percentCell(const QVariant& v) { return v.isNull() ? QStringLiteral("0") : masters::plainCell(v); }
// Only a stored -1 means posting; NULL, 0 and anything else read as "No". CmsnEntry::save writes
// -1 and 0 to match, and load uses this function for the header as well.
QString postingCell(const QVariant& v) {
    return !v.isNull() && v.toString().trimmed() == QLatin1String("-1") ? QStringLiteral("Yes")
                                                                          : QStringLiteral("No");
}

// Each field named here, and the CmsnID used as key and tag, also stands in the SELECT of
// cmsnListQuery. Keep the two in step when a column is added.
MasterListDef makeCmsnDef() {
    const auto centre = Qt::AlignHCenter;
    MasterListDef s;
    s.columns = {
        {QStringLiteral("CmsnCode"), QStringLiteral("Cmsn Cd"), 1200, Qt::AlignLeft, upperCell, {}},
        {QStringLiteral("ExCode"), QStringLiteral("Exchng"), 900, centre, {}, {}},
        {QStringLiteral("CmsnType"), QStringLiteral("Type"), 1000, centre, {}, {}},
        {QStringLiteral("CmsnPrcnt"), QStringLiteral("Prcnt/Slab"), 1200, Qt::AlignRight, percentCell, {}},
        {QStringLiteral("AcCode"), QStringLiteral("A/c Cd"), 1200, Qt::AlignLeft, {}, {}},
        {QStringLiteral("AcName"), QStringLiteral("A/c Name"), 2484, Qt::AlignLeft, {}, {}},
        {QStringLiteral("LdgrPosting"), QStringLiteral("A/c Posting"), 1000, centre, postingCell, {}},
        {QStringLiteral("StartDt"), QStringLiteral("Start Date"), 1000, centre, masters::dateCell, {}},
        {QStringLiteral("EndDt"), QStringLiteral("End Date"), 1000, centre, masters::dateCell, {}},
    };
    s.keyPrefix = QStringLiteral("C");
    s.keyFields = {QStringLiteral("CmsnID")};
    s.tagField = QStringLiteral("CmsnID");
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared.

SqlCondition tariffFilter(const QStringList& fields, const QString& exchange, const QString& field,
                          const QString& text) {
    // Conditions and bound values are collected side by side, so the values stay in the order of
    // the placeholders. With exchange "EX1", field "AcCode" and text "ab" the result is ExCode = ?
    // joined by AND to a pattern condition for "ab*". With neither given, the SQL is empty.
    QStringList parts;
    QVariantList values;
    const QString ex = exchange.trimmed();
    // A blank exchange and "ALL" in any letter case both mean no limit on the exchange.
    if (!ex.isEmpty() && ex.compare(QLatin1String("ALL"), Qt::CaseInsensitive) != 0) {
        parts << QStringLiteral("ExCode = ?");
        values << ex;
    }
    const QString t = text.trimmed();
    if (!t.isEmpty() && !field.isEmpty()) {
        // The field name becomes part of the SQL text and can't be bound like a value, so it must
        // be in the caller's list and be a plain identifier. Anything else is a programming error
        // and throws std::invalid_argument, not DbError.
        if (!fields.contains(field) || !isSafeIdentifier(field))
            throw std::invalid_argument("not a filter field of this list: " + field.toStdString());
        const SqlCondition like = likeCondition(field, t + QLatin1Char('*'));
        parts << like.sql;
        values << like.values;
    }
    return {parts.join(QStringLiteral(" AND ")), values};
}

// An empty result means the date passes; checkGroupStart and checkGroupEnd rely on that.
QString startDateMessage(const WorkingContext& ctx, const QString& text) {
    const std::optional<QDate> d = dateOf(text);
    if (!d)
        return QStringLiteral("Invalid date.");
    return inYear(ctx, *d) ? QString() : QStringLiteral("Date is out of range.");
}

QString endDateMessage(const WorkingContext& ctx, const QString& start, const QString& end) {
    const std::optional<QDate> d = dateOf(end);
    if (!d)
        return QStringLiteral("Invalid date");
    // An unreadable start date is ignored here, because startDateMessage reports it. When it can
    // be read, an end on the same day passes and an end one day earlier is out of range.
    const std::optional<QDate> s = dateOf(start);
    if (!inYear(ctx, *d) || (s && *d < *s))
        return QStringLiteral("Date is out of range.");
    return {};
}

// Text that is no date is kept, trimmed, so load can show a damaged stored value for correction
// instead of a blank. During a save the date checks have already refused such text.
QString storedDateOrText(const QString& text) {
    const std::optional<QDate> d = dateOf(text);
    return d ? vb::dateText(*d) : text.trimmed();
}

// nullopt means no such customer. A customer whose name is NULL or blank gives an empty string
// instead, so callers must test the optional and not the text.
std::optional<QString> customerName(Database& db, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND Type = ?"),
                          {c, QStringLiteral("CUSTOMER")});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString().trimmed().toUpper();
}

// The same condition on Type as in customerName, so that a party picked from the list is of the
// type the check accepts.
SqlCondition customerPickFilter() { return {QStringLiteral("Type = ?"), {QStringLiteral("CUSTOMER")}}; }

// ---------------------------------------------------------------------------
// GroupEntry.

GroupEntry::GroupEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus)
    : m_ctx(ctx), m_prompter(prompter), m_adding(vStatus.compare(QLatin1String("Edit"), Qt::CaseInsensitive) != 0) {}

// Shows the message and hands back the field to focus, so a check can report and return in one
// statement.
GroupField GroupEntry::fail(const QString& message, GroupField focus) {
    m_prompter.message(message, Icon::Critical);
    return focus;
}

// Trims the caller's text in place, so the later lookups see the trimmed code. The returned
// Exchange is what save lists as the passing answer for this check.
GroupField GroupEntry::checkGroupCode(QString& code) {
    code = code.trimmed();
    return code.isEmpty() ? fail(kInvalidCode, GroupField::Code) : GroupField::Exchange;
}

GroupField GroupEntry::checkGroupStart(const QString& start) {
    const QString m = startDateMessage(m_ctx, start);
    return m.isEmpty() ? GroupField::EndDate : fail(m, GroupField::StartDate);
}

GroupField GroupEntry::checkGroupEnd(const QString& start, const QString& end, GroupField afterEnd) {
    const QString m = endDateMessage(m_ctx, start, end);
    return m.isEmpty() ? afterEnd : fail(m, GroupField::EndDate);
}

// Row -1 means there is no line behind the editor yet; the list grows only when commitRow runs.
GroupField GroupEntry::openAddRow() {
    editor = RowEditor{RowMode::Add, -1, QStringLiteral("Add"), {}, {}, newRowValue()};
    return GroupField::RowCode;
}

GroupField GroupEntry::openEditRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return fail(kNoRecordSelected, GroupField::Rows);
    const GroupLine& r = m_rows.at(row);
    // The editor works on a copy of the line, so closing it without commitRow leaves the line as
    // it was.
    editor = RowEditor{RowMode::Edit, row, r.id, r.code, r.name, r.value};
    return GroupField::RowCode;
}

void GroupEntry::markRow(int row) {
    // The line stays in the list with its storedId, which saveGroup needs for the DELETE. Nothing
    // leaves the database before the save.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].id = QStringLiteral("Del");
}

GroupField GroupEntry::closeRow() {
    editor = RowEditor{};
    return GroupField::Rows;
}

GroupField GroupEntry::checkRowCode() {
    if (!editor.open())
        return GroupField::Rows;
    const QString code = editor.code.trimmed();
    // An empty code in a new row just keeps the focus without a message, while in an existing row
    // it is an error, as that line already had an account.
    if (code.isEmpty())
        return editor.mode == RowMode::Add ? GroupField::RowCode : fail(kInvalidAccount, GroupField::RowCode);
    const std::optional<QString> name = customerName(*m_ctx.vDb, code);
    if (!name) {
        // Code and name are cleared together, so the name of the previous account can't stand
        // beside a refused code.
        editor.code.clear();
        editor.name.clear();
        return fail(kInvalidAccount, GroupField::RowCode);
    }
    editor.code = code;
    editor.name = *name;
    return GroupField::RowValue;
}

GroupField GroupEntry::commitRow() {
    // A new line gets storedId 0, which makes saveGroup insert it. An edited line keeps its id and
    // storedId and is updated. Either way the editor is closed afterwards.
    if (editor.mode == RowMode::Add) {
        m_rows.append(GroupLine{QStringLiteral("Add"), 0, editor.code.trimmed(), editor.name.trimmed(),
                               editor.value.trimmed()});
    } else if (editor.mode == RowMode::Edit && editor.row >= 0 && editor.row < m_rows.size()) {
        GroupLine& r = m_rows[editor.row];
        r.code = editor.code.trimmed();
        r.name = editor.name.trimmed();
        r.value = editor.value.trimmed();
    }
    return closeRow();
}

// Works in a fixed order: the question, the header checks, the row messages, then the database
// walk. A refusal at any stage leaves the rows in memory, so the user can correct them and save
// again.
GroupSave GroupEntry::saveGroup(const SaveDef& def, GroupField* focus) {
    GroupField dummy;
    if (!focus)
        focus = &dummy;
    if (const auto answer = askSave(focus))
        return *answer;

    // The checks again: Save can be pressed in any field.
    for (const auto& [check, passes] : def.checks) {
        const GroupField f = check();
        // Each check comes with the fields that count as success. Any other answer stops the save;
        // no message is added here, as the checks show their own through fail.
        if (!passes.contains(f)) {
            *focus = f;
            return GroupSave::Refused;
        }
    }
    for (const GroupLine& r : m_rows) {
        // Rows marked for deletion are not judged, so a line with a bad value can still be
        // removed.
        if (r.marked())
            continue;
        const QString m = def.rowMessage(r);
        if (!m.isEmpty()) {
            *focus = fail(m, GroupField::Rows);
            return GroupSave::Refused;
        }
    }

    // The walk only notes its outcome. The messages are shown after the try block, when the
    // transaction has ended, so no database lock waits for the user to close a box.
    enum class Walk { Done, Duplicate, RowRefused, Gone, InUse } walk = Walk::Done;
    QString refusal;
    Database& db = *m_ctx.vDb;
    const QString code = def.code->trimmed();
    const QString exchange = def.exchange->trimmed();
    const QString type = *def.type;
    try {
        Transaction t(db);
        // Inside the lambda a return leaves the walk from any depth. Only the path that reaches
        // the end gets to t.commit(), so every refusal drops the writes already made.
        [&] {
            // The duplicate test is repeated inside the transaction, because another user may have
            // added the group since the header was checked. Editing skips it, as the group is
            // expected to exist.
            if (adding() && db.scalar(def.existsSql, {exchange, code}).isValid()) {
                walk = Walk::Duplicate;
                return;
            }
            QSqlQuery ins = db.prepare(def.insertSql);
            QSqlQuery upd = db.prepare(def.updateSql);
            QSqlQuery del = db.prepare(def.deleteSql);
            for (const GroupLine& r : m_rows) {
                if (r.marked()) {
                    // A line that was added and then marked has storedId 0: it has no row to
                    // delete and isn't inserted either.
                    if (r.storedId > 0)
                        Database::execPrepared(del, {r.storedId, code});
                    continue;
                }
                if (def.rowRefusal) {
                    refusal = def.rowRefusal(db, r);
                    if (!refusal.isEmpty()) {
                        walk = Walk::RowRefused;
                        return;
                    }
                }
                const QVariantList values = def.rowValues(r);
                if (r.added() || r.storedId <= 0) {
                    // rowValues gives only the values that belong after these leading ones. The
                    // INSERT must therefore begin with exchange, type and code, and the UPDATE
                    // with exchange and type, ending in id and code for its WHERE.
                    Database::execPrepared(ins, QVariantList{exchange, type, code} + values);
                } else {
                    Database::execPrepared(upd, QVariantList{exchange, type} + values + QVariantList{r.storedId, code});
                    // The UPDATE looks for the id together with the code, so exactly one row must
                    // change. None means the row was deleted or recoded meanwhile, and the whole
                    // save is given up.
                    if (upd.numRowsAffected() != 1) {
                        walk = Walk::Gone;
                        return;
                    }
                }
            }
            // Runs after the walk because it judges the result. If both rows of a two-row group
            // were marked, none is left under this exchange and code; when a party still carries
            // the code, the deletes are dropped with the transaction.
            if (!db.scalar(def.existsSql, {exchange, code}).isValid() && db.scalar(def.inUseSql, {code}).isValid()) {
                walk = Walk::InUse;
                return;
            }
            t.commit();
        }();
    } catch (const DbError& e) {
        *focus = fail(e.text(), GroupField::Rows);
        return GroupSave::Failed;
    }
    switch (walk) {
    case Walk::Done:
        m_prompter.message(kEntryUpdated, Icon::Information);
        return GroupSave::Saved;
    case Walk::Duplicate:
        // def.code points to the entry's own header, so this empties the code the user sees before
        // the focus returns to it.
        def.code->clear();
        *focus = fail(kDuplicateCode, GroupField::Code);
        return GroupSave::Refused;
    case Walk::RowRefused:
        *focus = fail(refusal, GroupField::Rows);
        return GroupSave::Refused;
    case Walk::Gone:
        *focus = fail(kRowGone, GroupField::Rows);
        return GroupSave::Refused;
    case Walk::InUse:
        *focus = fail(def.inUse, GroupField::Rows);
        return GroupSave::Refused;
    }
    return GroupSave::Refused;
}

// nullopt means carry on with the save. No gives Closed without touching focus; any other answer
// gives Stay and sends the focus to the code when adding, or to the rows when editing.
std::optional<GroupSave> GroupEntry::askSave(GroupField* focus) {
    switch (m_prompter.yesNoCancel(kSaveQuestion, Icon::Question)) {
    case Answer::Yes:
        return std::nullopt;
    case Answer::No:
        return GroupSave::Closed;
    default:
        if (focus)
            *focus = m_adding ? GroupField::Code : GroupField::Rows;
        return GroupSave::Stay;
    }
}

GroupDelete deleteGroup(Database& db, Prompter& prompter, qint64 id, const GroupDeleteDef& def) {
    if (id <= 0)
        return GroupDelete::NothingSelected;
    // The question comes before the transaction opens, so nothing is held while the user decides.
    // The first two exits show no message of their own.
    if (prompter.yesNo(def.question, def.questionIcon) != Answer::Yes)
        return GroupDelete::Declined;
    GroupDelete outcome = GroupDelete::Deleted;
    try {
        Transaction t(db);
        // The id is turned into its group inside the transaction, so a row deleted while the
        // question was open ends as Gone. group->second is the code that the use test binds.
        const auto group = def.groupOf(db, id);
        if (!group) {
            outcome = GroupDelete::Gone;
        } else if (db.scalar(def.inUseSql, {group->second}).isValid()) {
            outcome = GroupDelete::InUse;
        } else {
            def.remove(db, *group);
            t.commit();
        }
    } catch (const DbError& e) {
        prompter.message(e.text(), Icon::Critical);
        return GroupDelete::Failed;
    }
    if (outcome == GroupDelete::Gone)
        prompter.message(kRowGone, Icon::Exclamation);
    else if (outcome == GroupDelete::InUse)
        prompter.message(def.inUse, Icon::Critical);
    else
        prompter.message(def.deleted, Icon::Information);
    return outcome;
}

// ---------------------------------------------------------------------------
// Commission list.

const MasterListDef& cmsnListDef() {
    static const MasterListDef def = makeCmsnDef();
    return def;
}

// ExCode is left out because tariffFilter takes the exchange as an argument of its own.
const QStringList& cmsnFilterFields() {
    static const QStringList fields = {QStringLiteral("CmsnCode"), QStringLiteral("CmsnType"),
                                       QStringLiteral("CmsnPrcnt"), QStringLiteral("AcCode"),
                                       QStringLiteral("AcName"), QStringLiteral("LdgrPosting")};
    return fields;
}

MasterQuery cmsnListQuery(const SqlCondition& filter) {
    return masters::composeQuery(QStringLiteral("SELECT CmsnID, CmsnCode, ExCode, CmsnType, CmsnPrcnt, AcCode, "
                                                "AcName, LdgrPosting, StartDt, EndDt FROM CmsnMast"),
                                 {}, {}, filter, QStringLiteral(" ORDER BY CmsnID"));
}

// The pair is exchange first, code second, the order deleteGroup and its remove step depend on.
// The values aren't trimmed, so the DELETE compares them exactly as stored.
std::optional<std::pair<QString, QString>> cmsnGroupOf(Database& db, qint64 cmsnId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ExCode, CmsnCode FROM CmsnMast WHERE CmsnID = ?"), {cmsnId});
    if (!q.next())
        return std::nullopt;
    return std::make_pair(q.value(0).toString(), q.value(1).toString());
}

GroupDelete deleteCmsnGroup(Database& db, Prompter& prompter, qint64 cmsnId) {
    GroupDeleteDef def;
    def.question = kCmsnDeleteQuestion;
    def.questionIcon = Icon::Question;
    def.groupOf = cmsnGroupOf;
    def.inUseSql = QStringLiteral("SELECT 1 FROM Party WHERE CmsnCode = ? LIMIT 1");
    // Removes every row of the exchange and code, not just the row whose id was selected.
    def.remove = [](Database& d, const std::pair<QString, QString>& group) {
        d.exec(QStringLiteral("DELETE FROM CmsnMast WHERE ExCode = ? AND CmsnCode = ?"), {group.first, group.second});
    };
    def.inUse = kCmsnInUse;
    def.deleted = kCmsnDeleted;
    return deleteGroup(db, prompter, cmsnId, def);
}

// ---------------------------------------------------------------------------
// Commission entry.

QString unknownSlabMessage(const QString& slab) {
    return QStringLiteral("Brokerage slab '%1' not found for this exchange.").arg(slab.trimmed());
}

CmsnEntry::CmsnEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus, const QString& vExFilter,
                     const QString& vFilter)
    : GroupEntry(ctx, prompter, vStatus), m_exFilter(vExFilter), m_filter(vFilter) {}

QStringList CmsnEntry::typeList() const {
    QStringList types = {QStringLiteral("Net"), QStringLiteral("Gross"), QStringLiteral("Slab")};
    // SlabR is offered only with vRPLEnabled, but slabType treats it just like Slab whenever a
    // header holds it.
    if (m_ctx.vRPLEnabled)
        types << QStringLiteral("SlabR");
    return types;
}

// Fills the header and rows for a new group, or reads the stored one by the exchange and code
// given to the constructor. False means no row was found and the user has been told.
bool CmsnEntry::load() {
    m_rows.clear();
    editor = RowEditor{};
    if (adding()) {
        header = CmsnHeader{{}, m_ctx.vExCode, QStringLiteral("Net"), m_ctx.vYearStart, m_ctx.vYearEnd,
                            QStringLiteral("Yes")};
        return true;
    }
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT CmsnID, CmsnCode, ExCode, CmsnType, AcCode, AcName, "
                                                 "CmsnPrcnt, StartDt, EndDt, LdgrPosting FROM CmsnMast "
                                                 "WHERE ExCode = ? AND CmsnCode = ? ORDER BY CmsnID"),
                                  {m_exFilter, m_filter});
    QList<GroupLine> rows;
    while (q.next()) {
        // The header comes from the row with the lowest CmsnID; the shared values of the other
        // rows aren't read. A save then writes this header to each row it inserts or updates,
        // which makes the group uniform.
        if (rows.isEmpty()) {
            header.code = q.value(1).toString();
            header.exchange = q.value(2).toString();
            header.type = q.value(3).toString();
            header.startDt = storedDateOrText(q.value(7).toString());
            header.endDt = storedDateOrText(q.value(8).toString());
            header.ldgrPosting = postingCell(q.value(9));
        }
        const qint64 id = q.value(0).toLongLong();
        rows.append(GroupLine{QString::number(id), id, q.value(4).toString(), q.value(5).toString(),
                             twoDecimals(q.value(6))});
    }
    if (rows.isEmpty()) {
        m_prompter.message(kRowGone, Icon::Exclamation);
        return false;
    }
    setRows(rows);
    return true;
}

GroupField CmsnEntry::checkCode() { return checkGroupCode(header.code); }

GroupField CmsnEntry::checkExchange() {
    if (header.exchange.trimmed().isEmpty())
        return fail(kInvalidExchange, GroupField::Exchange);
    // Looks for a duplicate as soon as code and exchange are both known, so the user learns of it
    // before typing the rows. The focus goes back to the emptied code.
    if (adding() && m_ctx.vDb
                        ->scalar(QStringLiteral("SELECT 1 FROM CmsnMast WHERE ExCode = ? AND CmsnCode = ? LIMIT 1"),
                                 {header.exchange.trimmed(), header.code.trimmed()})
                        .isValid()) {
        header.code.clear();
        return fail(kDuplicateCode, GroupField::Code);
    }
    return GroupField::Type;
}

GroupField CmsnEntry::checkStartDate() { return checkGroupStart(header.startDt); }

GroupField CmsnEntry::checkEndDate() {
    return checkGroupEnd(header.startDt, header.endDt, GroupField::LdgrPosting);
}

bool CmsnEntry::slabType() const {
    return header.type == QLatin1String("Slab") || header.type == QLatin1String("SlabR");
}

// reset is written at once, so it must not be null; true asks the caller to put "0" in the field.
// For slab types only an empty value is refused here. Otherwise "100" passes, while "100.5" and
// "abc" are refused with reset true.
QString CmsnEntry::rowValueMessage(const QString& value, bool* reset) const {
    *reset = false;
    const QString v = value.trimmed();
    if (slabType()) {
        if (v.isEmpty())
            return kSlabEmpty;
        return QString();
    }
    const std::optional<double> n = vb::numericValue(v);
    *reset = true;
    if (!n)
        return kPercentNotNumeric;
    if (*n > 100)
        return kPercentOver100;
    *reset = false;
    return QString();
}

GroupField CmsnEntry::checkRowValue() {
    if (!editor.open())
        return GroupField::Rows;
    bool reset = false;
    QString m = rowValueMessage(editor.value, &reset);
    // The lookup of the slab is kept out of rowValueMessage and runs only once that check has
    // passed, so an empty slab gets its own message.
    if (m.isEmpty() && slabType()
        && !m_ctx.vDb
                ->scalar(QStringLiteral("SELECT 1 FROM Brokerage WHERE ExCode = ? AND BrkCode = ? LIMIT 1"),
                         {header.exchange.trimmed(), editor.value.trimmed()})
                .isValid())
        m = unknownSlabMessage(editor.value);
    if (!m.isEmpty()) {
        if (reset)
            editor.value = QStringLiteral("0");
        return fail(m, GroupField::RowValue);
    }
    // The value is the last field of the editor, so passing this check puts the row in the list.
    return commitRow();
}

SqlCondition CmsnEntry::slabPickFilter() const {
    return {QStringLiteral("ExCode = ?"), {header.exchange.trimmed()}};
}

// Describes the commission group for saveGroup. The pointers lead to the live header, so the
// trimmed code of checkCode is the one written, and a duplicate can be cleared on screen.
GroupSave CmsnEntry::save(GroupField* focus) {
    SaveDef def;
    def.checks = {
        {[this] { return checkCode(); }, {GroupField::Exchange}},
        {[this] { return checkExchange(); }, {GroupField::Type}},
        {[this] { return checkStartDate(); }, {GroupField::EndDate}},
        {[this] { return checkEndDate(); }, {GroupField::LdgrPosting}},
    };
    // Rows are judged again because the type may have changed since they were typed: "5.00"
    // entered under Net is a percentage, but under Slab it has to name a slab. The reset flag is
    // dropped, as no editor field is involved.
    def.rowMessage = [this](const GroupLine& r) {
        bool reset = false;
        return rowValueMessage(r.value, &reset);
    };
    def.code = &header.code;
    def.exchange = &header.exchange;
    def.type = &header.type;
    // saveGroup binds exchange, then code here, and only the code in inUseSql. Keep the
    // placeholders in that order.
    def.existsSql = QStringLiteral("SELECT 1 FROM CmsnMast WHERE ExCode = ? AND CmsnCode = ? LIMIT 1");
    def.inUseSql = QStringLiteral("SELECT 1 FROM Party WHERE CmsnCode = ? LIMIT 1");
    def.insertSql = QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnType, CmsnCode, AcCode, AcName, CmsnPrcnt, "
                                    "StartDt, EndDt, LdgrPosting) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    def.updateSql = QStringLiteral("UPDATE CmsnMast SET ExCode = ?, CmsnType = ?, AcCode = ?, AcName = ?, "
                                    "CmsnPrcnt = ?, StartDt = ?, EndDt = ?, LdgrPosting = ? "
                                    "WHERE CmsnID = ? AND CmsnCode = ?");
    def.deleteSql = QStringLiteral("DELETE FROM CmsnMast WHERE CmsnID = ? AND CmsnCode = ?");
    def.rowValues = [this](const GroupLine& r) {
        // The values follow the columns AcCode to LdgrPosting, which stand in the same order in
        // the INSERT and the UPDATE. Only an exact "Yes" is stored as -1, the value postingCell
        // reads back as "Yes".
        const QVariant posting = header.ldgrPosting == QLatin1String("Yes") ? -1 : 0;
        return QVariantList{r.code.trimmed(), r.name.trimmed(), r.value.trimmed(),
                            storedDateOrText(header.startDt), storedDateOrText(header.endDt), posting};
    };
    // A slab row names a brokerage slab of the exchange.
    def.rowRefusal = [this](Database& db, const GroupLine& r) {
        // Asked within the save's transaction for each unmarked row, so a slab removed since the
        // row was typed, or one that belongs to a different exchange after the header changed,
        // stops the save.
        if (slabType()
            && !db.scalar(QStringLiteral("SELECT 1 FROM Brokerage WHERE ExCode = ? AND BrkCode = ? LIMIT 1"),
                          {header.exchange.trimmed(), r.value.trimmed()})
                    .isValid())
            return unknownSlabMessage(r.value);
        return QString();
    };
    def.inUse = kCmsnInUse;
    return saveGroup(def, focus);
}

} // namespace quillon::tariffs
