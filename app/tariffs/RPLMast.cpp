/*
 * Lists, deletes and edits remisier sharing codes, held in RPLMast as one row per account with the
 * header values repeated on each row. The list functions supply columns, filter fields, query and
 * delete rules to the shared list code. RplEntry loads a group into header and m_rows, and its
 * checks work on those fields and on the open row editor, each giving the field that takes the
 * focus. save hands the same checks, the SQL and the row values to saveGroup, which does the
 * writing. In edit mode load must succeed first, since the save works from what it filled.
 */
#include "RPLMast.h"

#include "IniFile.h"
#include "VB.h"

namespace quillon::tariffs {

namespace {

// Used by both the list and the entry's rows, so a rate reads the same in each: 2.5 shows as
// "2.50". A null gives an empty cell, and text that is not a number passes through unchanged.
QString rateCell(const QVariant& v) {
    if (v.isNull())
        return {};
    const std::optional<double> n = vb::numericValue(v.toString());
    return n ? vb::Format(*n, QStringLiteral("0.00")) : v.toString();
}

MasterListDef makeRplDef() {
    const auto centre = Qt::AlignHCenter;
    MasterListDef s;
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 929, Qt::AlignLeft, {}, {}},
        {QStringLiteral("RPLCode"), QStringLiteral("Code"), 1200, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Type"), QStringLiteral("Type"), 1200, centre, {}, {}},
        {QStringLiteral("GLCode"), QStringLiteral("A/c Code"), 1200, centre, {}, {}},
        {QStringLiteral("GLName"), QStringLiteral("A/c Name"), 4000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("RPLRate"), QStringLiteral("Percent (%)"), 1000, Qt::AlignRight, rateCell,
         QStringLiteral("Number")},
        {QStringLiteral("CrossPosting"), QStringLiteral("CrossPosting"), 1200, Qt::AlignLeft, {}, {}},
        {QStringLiteral("StartDt"), QStringLiteral("Start Date"), 1000, centre, masters::dateCell,
         QStringLiteral("Date")},
        {QStringLiteral("EndDt"), QStringLiteral("End Date"), 1000, centre, masters::dateCell,
         QStringLiteral("Date")},
    };
    // A row with RPLId 12 gets the key "R12" and the tag 12. RPLId has no column of its own, so
    // rplListQuery has to select it beside the displayed fields.
    s.keyPrefix = QStringLiteral("R");
    s.keyFields = {QStringLiteral("RPLId")};
    s.tagField = QStringLiteral("RPLId");
    return s;
}

// Text never bound as NULL (the account columns are required).
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Only the presence of a row matters: scalar gives an invalid value when nothing matches. Both
// arguments are compared as given, so the caller trims them.
bool groupExists(Database& db, const QString& exchange, const QString& code) {
    return db.scalar(QStringLiteral("SELECT 1 FROM RPLMast WHERE ExCode = ? AND RPLCode = ? LIMIT 1"),
                     {exchange, code})
        .isValid();
}

} // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const MasterListDef& rplListDef() {
    static const MasterListDef def = makeRplDef();
    return def;
}

// Column names of RPLMast, since the chosen one ends up in the list's condition. ExCode is absent
// because tariffFilter takes the exchange as a separate argument.
const QStringList& rplFilterFields() {
    static const QStringList fields = {QStringLiteral("RPLCode"), QStringLiteral("Type"),
                                       QStringLiteral("GLCode"), QStringLiteral("GLName"),
                                       QStringLiteral("RPLRate"), QStringLiteral("CrossPosting")};
    return fields;
}

MasterQuery rplListQuery(const SqlCondition& filter) {
    // RPLId comes last in the ordering so that rows equal in the other four columns keep a fixed
    // order between reloads.
    return masters::composeQuery(QStringLiteral("SELECT RPLId, ExCode, RPLCode, Type, GLCode, GLName, RPLRate, "
                                                "CrossPosting, StartDt, EndDt FROM RPLMast"),
                                 {}, {}, filter, QStringLiteral(" ORDER BY ExCode, RPLCode, Type, GLCode, RPLId"));
}

std::optional<std::pair<QString, QString>> rplGroupOf(Database& db, qint64 rplId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ExCode, RPLCode FROM RPLMast WHERE RPLId = ?"), {rplId});
    // No row means it was deleted since the list was read; the empty result lets deleteGroup
    // report that instead of deleting.
    if (!q.next())
        return std::nullopt;
    return std::make_pair(q.value(0).toString(), q.value(1).toString());
}

GroupDelete deleteRplCode(Database& db, Prompter& prompter, qint64 rplId) {
    GroupDeleteDef def;
    def.question = kRplDeleteQuestion;
    def.questionIcon = Icon::Critical;
    def.groupOf = rplGroupOf;
    def.inUseSql = QStringLiteral("SELECT 1 FROM Party WHERE RPLCode = ? LIMIT 1");
    // Only the code is bound, not the group's exchange, so the rows of that code go on every
    // exchange. The in-use test likewise looks at the code alone.
    def.remove = [](Database& d, const std::pair<QString, QString>& group) {
        d.exec(QStringLiteral("DELETE FROM RPLMast WHERE RPLCode = ?"), {group.second});
    };
    def.inUse = kRplInUse;
    def.deleted = kRplDeleted;
    return deleteGroup(db, prompter, rplId, def);
}

RplEntry::RplEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus, const QString& vExFilter,
                   const QString& vFilter)
    : GroupEntry(ctx, prompter, vStatus), m_exFilter(vExFilter), m_filter(vFilter) {}

bool RplEntry::load() {
    // Everything is reset before the query, so a group that is gone leaves no rows or header from
    // an earlier load.
    m_rows.clear();
    editor = RowEditor{};
    header = RplHeader{};
    if (adding()) {
        header.exchange = m_ctx.vExCode;
        header.type = QStringLiteral("MRAmt");
        header.revBrkg = QStringLiteral("Beneficiary");
        header.startDt = m_ctx.vYearStart;
        header.endDt = m_ctx.vYearEnd;
        // The default account comes from the configuration file, in the section of the current
        // exchange. Its name is not looked up here; checkPosting does that.
        header.crossPosting = ReadINI(m_ctx.vExCode, m_ctx.prefixed(QStringLiteral("BrkCd")), m_ctx.configPath());
        return true;
    }
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT RPLId, RPLCode, ExCode, Type, RevBrkg, StartDt, EndDt, "
                                                 "CrossPosting, RevPosting, GLCode, GLName, RPLRate FROM RPLMast "
                                                 "WHERE ExCode = ? AND RPLCode = ? ORDER BY RPLId"),
                                  {m_exFilter, m_filter});
    QList<GroupLine> rows;
    while (q.next()) {
        // The header values are taken from the first row, the one with the lowest RPLId. Later
        // rows add only their account and rate, and a save writes this header to the rows it
        // updates.
        if (rows.isEmpty()) {
            header.code = q.value(1).toString();
            header.exchange = q.value(2).toString();
            header.type = q.value(3).toString();
            header.revBrkg = q.value(4).toString();
            header.startDt = storedDateOrText(q.value(5).toString());
            header.endDt = storedDateOrText(q.value(6).toString());
            header.crossPosting = q.value(7).toString();
            header.revPosting = q.value(8).toString();
        }
        const qint64 id = q.value(0).toLongLong();
        rows.append(GroupLine{QString::number(id), id, q.value(9).toString(), q.value(10).toString(),
                             rateCell(q.value(11))});
    }
    if (rows.isEmpty()) {
        m_prompter.message(kRowGone, Icon::Exclamation);
        return false;
    }
    setRows(rows);
    return true;
}

GroupField RplEntry::checkCode() { return checkGroupCode(header.code); }

GroupField RplEntry::checkExchange() {
    if (header.exchange.trimmed().isEmpty())
        return fail(kInvalidExchange, GroupField::Exchange);
    // The duplicate test applies only when adding, because an existing group would find its own
    // rows. saveGroup tests again inside its transaction, which covers a group added elsewhere in
    // the meantime.
    if (adding() && groupExists(*m_ctx.vDb, header.exchange.trimmed(), header.code.trimmed())) {
        header.code.clear();
        return fail(kDuplicateCode, GroupField::Code);
    }
    return GroupField::Type;
}

GroupField RplEntry::checkRevBrkg() {
    return header.revBrkg.trimmed().isEmpty() ? fail(kInvalidSelection, GroupField::RevBrkg) : GroupField::StartDate;
}

GroupField RplEntry::checkStartDate() { return checkGroupStart(header.startDt); }

GroupField RplEntry::checkEndDate() {
    return checkGroupEnd(header.startDt, header.endDt, GroupField::CrossPosting);
}

// Shared by both posting accounts. An empty code is allowed and goes straight to the rows list, so
// leaving the cross posting empty passes over the reverse posting. An unknown account clears code
// and name together, so no name stays beside a code it does not belong to.
GroupField RplEntry::checkPosting(QString& code, QString& name, GroupField self, GroupField next) {
    if (code.trimmed().isEmpty()) {
        name.clear();
        return GroupField::Rows;
    }
    const std::optional<QString> n = customerName(*m_ctx.vDb, code);
    if (!n) {
        code.clear();
        name.clear();
        return fail(kInvalidAccount, self);
    }
    name = *n;
    return next;
}

GroupField RplEntry::checkCrossPosting() {
    return checkPosting(header.crossPosting, header.crossName, GroupField::CrossPosting, GroupField::RevPosting);
}

GroupField RplEntry::checkRevPosting() {
    return checkPosting(header.revPosting, header.revName, GroupField::RevPosting, GroupField::Rows);
}

GroupField RplEntry::checkRowValue() {
    if (!editor.open())
        return GroupField::Rows;
    const std::optional<double> n = vb::numericValue(editor.value.trimmed());
    if (!n) {
        editor.value = QStringLiteral("0");
        return fail(kRateNegative, GroupField::RowValue);
    }
    double rate = *n;
    // A negative rate shows the message but does not hold the focus: -5 is reported, then the row
    // is committed as "0.00". Text that is not a number keeps the editor open with "0" instead.
    if (rate < 0) {
        editor.value = QStringLiteral("0");
        fail(kRateNegative, GroupField::RowValue);
        rate = 0;
    }
    editor.value = vb::Format(rate, QStringLiteral("0.00"));
    return commitRow();
}

GroupSave RplEntry::save(GroupField* focus) {
    SaveDef def;
    // A check passes when it returns one of the fields listed beside it; another field means
    // refusal and takes the focus. Changing where a check moves on to therefore means changing its
    // list here. The cross posting has two entries because an empty account goes to the rows list.
    def.checks = {
        {[this] { return checkCode(); }, {GroupField::Exchange}},
        {[this] { return checkExchange(); }, {GroupField::Type}},
        {[this] { return checkRevBrkg(); }, {GroupField::StartDate}},
        {[this] { return checkStartDate(); }, {GroupField::EndDate}},
        {[this] { return checkEndDate(); }, {GroupField::CrossPosting}},
        {[this] { return checkCrossPosting(); }, {GroupField::RevPosting, GroupField::Rows}},
        {[this] { return checkRevPosting(); }, {GroupField::Rows}},
    };
    def.rowMessage = [](const GroupLine& r) {
        const std::optional<double> n = vb::numericValue(r.value.trimmed());
        return !n || *n < 0 ? kRateNegative : QString();
    };
    // These point into the header, so saveGroup sees the values as the checks leave them and can
    // clear the code on a duplicate.
    def.code = &header.code;
    def.exchange = &header.exchange;
    def.type = &header.type;
    def.existsSql = QStringLiteral("SELECT 1 FROM RPLMast WHERE ExCode = ? AND RPLCode = ? LIMIT 1");
    def.inUseSql = QStringLiteral("SELECT 1 FROM Party WHERE RPLCode = ? LIMIT 1");
    def.insertSql = QStringLiteral("INSERT INTO RPLMast (ExCode, Type, RPLCode, GLCode, GLName, RPLRate, StartDt, "
                                    "EndDt, CrossPosting, RevPosting, RevBrkg) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    def.updateSql = QStringLiteral("UPDATE RPLMast SET ExCode = ?, Type = ?, GLCode = ?, GLName = ?, RPLRate = ?, "
                                    "StartDt = ?, EndDt = ?, CrossPosting = ?, RevPosting = ?, RevBrkg = ? "
                                    "WHERE RPLId = ? AND RPLCode = ?");
    def.deleteSql = QStringLiteral("DELETE FROM RPLMast WHERE RPLId = ? AND RPLCode = ?");
    // The order must match the placeholders in both statements: these eight values follow
    // exchange, type and code in the insert, and sit between type and RPLId in the update. The
    // rate is parsed back from the row's text, so a row showing "2.50" stores 2.5.
    def.rowValues = [this](const GroupLine& r) {
        const double rate = vb::numericValue(r.value.trimmed()).value_or(0);
        return QVariantList{text(r.code.trimmed()), text(r.name.trimmed()), rate,
                            storedDateOrText(header.startDt), storedDateOrText(header.endDt),
                            header.crossPosting.trimmed(), header.revPosting.trimmed(), header.revBrkg};
    };
    def.inUse = kRplInUse;
    return saveGroup(def, focus);
}

} // namespace quillon::tariffs
