/*
 * Serves the client list and the client entry screen over the Party table. For the list,
 * clientListFilter makes a condition, clientListQuery adds it to the fixed selection and
 * loadClientList reads the rows; clientEditAllowed and deleteClient refuse a reserved one. For the
 * entry, PartyEntry fills its pick lists on construction, load fits a stored client to them, and
 * save applies defaults, checks and writes. Deleting and saving each work in one transaction and
 * turn a DbError into a message and a result code.
 */
#include "PartyMaster.h"

#include <QSqlError>
#include <QSqlRecord>
#include <stdexcept>

namespace quillon {

namespace {

// The quotes make Group usable as a column name although it is an SQL keyword. The name is not
// escaped, so callers pass constants or names that isSafeIdentifier has accepted.
QString quotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

const QString kReservedDeleteNote = QStringLiteral("Record Is Reserved By Software.");

} // namespace

// ---------------------------------------------------------------------------
// Shared

QString trimBlanks(const QString& s) {
    // Strips spaces only, not tabs or line ends. For two spaces, AB and one space, b stops at 2
    // and e at 4, so mid(2, 2) gives AB.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    // Never a null text: an empty box is stored as empty text, not NULL.
    return b == e ? QStringLiteral("") : s.mid(b, e - b);
}

// The flag may be a number or a text, so it is compared as text: -1, 1, True and Yes mean
// reserved, while NULL, 0 or anything else does not.
bool isReservedFlag(const QVariant& updateFlag) {
    if (updateFlag.isNull())
        return false;
    const QString t = updateFlag.toString().trimmed();
    return t == QLatin1String("-1") || t == QLatin1String("1") ||
           t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

// Tests the columns in list order and stops at the first one holding the code, so the result names
// one use, not all. The code is matched without regard to case.
std::optional<CodeReference> findReference(Database& db, const QString& code, const QList<CodeReference>& refs) {
    for (const CodeReference& r : refs) {
        // Table and column names cannot be bound as values and go into the statement as text, so
        // each must be a plain name; a bad one throws before it reaches a query.
        if (!isSafeIdentifier(r.table) || !isSafeIdentifier(r.column))
            throw std::invalid_argument("not a plain name: " + r.table.toStdString() + "." + r.column.toStdString());
        if (!db.tableExists(r.table) || !db.columnExists(r.table, r.column))
            continue;
        const QVariant hit = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE LIMIT 1")
                                           .arg(quotedName(r.table), quotedName(r.column)),
                                       {code});
        if (hit.isValid())
            return r;
    }
    return std::nullopt;
}

// A column that stores account codes has to be in this list, or deleteClient will not see its rows
// and can remove a party still in use there.
const QList<CodeReference>& accountReferences() {
    static const QList<CodeReference> refs = {
        {QStringLiteral("Trade"), QStringLiteral("Buyer")},
        {QStringLiteral("Trade"), QStringLiteral("Seller")},
        {QStringLiteral("Ledger"), QStringLiteral("PtyCode")},
        {QStringLiteral("Ledger"), QStringLiteral("BookCode")},
        {QStringLiteral("ChrgReg"), QStringLiteral("PtyCode")},
        {QStringLiteral("ChrgReg"), QStringLiteral("GlCode")},
        {QStringLiteral("CmsnReg"), QStringLiteral("PtyCode")},
        {QStringLiteral("CmsnReg"), QStringLiteral("RefCode")},
        {QStringLiteral("MrgnReg"), QStringLiteral("PtyCode")},
        {QStringLiteral("TrmnlMast"), QStringLiteral("AcCode")},
        {QStringLiteral("TrmnlMast"), QStringLiteral("BrokerCode")},
        {QStringLiteral("ChrgMast"), QStringLiteral("GLCode")},
        {QStringLiteral("CmsnMast"), QStringLiteral("AcCode")},
        {QStringLiteral("RPLMast"), QStringLiteral("GLCode")},
    };
    return refs;
}

// ---------------------------------------------------------------------------
// Client list

QList<ListColumnDef> clientListColumns(bool rplEnabled) {
    // Code and name must stay the first two: loadClientList takes a row's code and name from cells
    // 0 and 1.
    QList<ListColumnDef> c = {
        {QStringLiteral("PtyCode"), QStringLiteral("Code"), 1000, ColumnAlign::Left},
        {QStringLiteral("PtyName"), QStringLiteral("Name"), 4000, ColumnAlign::Left},
        {QStringLiteral("Group"), QStringLiteral("Group"), 1000, ColumnAlign::Centre},
        {QStringLiteral("SubGroup"), QStringLiteral("Family Code"), 1000, ColumnAlign::Centre},
        {QStringLiteral("BrkCode"), QStringLiteral("Brkg Slab"), 1000, ColumnAlign::Centre},
        {QStringLiteral("ChrgCode"), QStringLiteral("Chrg Slab"), 1000, ColumnAlign::Centre},
        {QStringLiteral("CmsnCode"), QStringLiteral("Cmsn Slab"), 1000, ColumnAlign::Centre},
    };
    if (rplEnabled)
        c << ListColumnDef{QStringLiteral("RPLCode"), QStringLiteral("RPL Slab"), 1000, ColumnAlign::Centre};
    c << ListColumnDef{QStringLiteral("Phone"), QStringLiteral("Phone No."), 3000, ColumnAlign::Left};
    return c;
}

const QStringList& clientListFilterColumns() {
    // PtyCode must stay first, since clientListFilter recognises it by index 0. RPLCode is
    // accepted even when the list does not show that column.
    static const QStringList keys = {QStringLiteral("PtyCode"),  QStringLiteral("PtyName"),  QStringLiteral("Group"),
                                     QStringLiteral("SubGroup"), QStringLiteral("BrkCode"),  QStringLiteral("ChrgCode"),
                                     QStringLiteral("CmsnCode"), QStringLiteral("RPLCode"),  QStringLiteral("Phone")};
    return keys;
}

MasterQuery clientListQuery(const SqlCondition& filter) {
    MasterQuery q;
    // The Group test also leaves out a null group, as Jet's <> did.
    q.sql = QStringLiteral("SELECT * FROM Party WHERE Type = 'CUSTOMER' AND \"Group\" <> 'DEPOSITORY'");
    if (!filter.isEmpty()) {
        // The brackets keep an OR inside the filter from widening the fixed selection to other
        // account types.
        q.sql += QStringLiteral(" AND (") + filter.sql + QLatin1Char(')');
        q.values = filter.values;
    }
    q.sql += QStringLiteral(" ORDER BY PtyName, PtyCode");
    return q;
}

SqlCondition clientListFilter(const QString& columnKey, const QString& text) {
    const QStringList& keys = clientListFilterColumns();
    // The column name becomes part of the statement, so it is taken from the fixed list and an
    // unknown key throws.
    const qsizetype i = keys.indexOf(columnKey);
    if (i < 0)
        throw std::invalid_argument("not a column of the client list: " + columnKey.toStdString());
    const QString column = QStringLiteral("Party.") + keys.at(i);
    if (trimBlanks(text).isEmpty())
        return {};
    if (i == 0)
        return partyFilterCondition(column, text);
    return likeCondition(column, text);
}

// An error does not discard what was read: the rows so far are returned and the text goes to
// error, which is cleared first so that an old message cannot pass for a new one. error may be
// null.
QList<ClientRow> loadClientList(Database& db, bool rplEnabled, const SqlCondition& filter, QString* error) {
    QList<ClientRow> rows;
    if (error)
        error->clear();
    const QList<ListColumnDef> columns = clientListColumns(rplEnabled);
    try {
        const MasterQuery mq = clientListQuery(filter);
        QSqlQuery q = db.exec(mq.sql, mq.values);
        const QSqlRecord rec = q.record();
        QList<int> at;
        for (const ListColumnDef& c : columns)
            at << rec.indexOf(c.key);
        const int flag = rec.indexOf(QStringLiteral("UpdateFlag"));
        while (q.next()) {
            ClientRow r;
            for (int i : at)
                r.cells << (i < 0 ? QString() : textOf(q.value(i)));
            r.code = r.cells.value(0);
            r.name = r.cells.value(1);
            r.key = QStringLiteral("A") + r.code;
            r.tag = (flag >= 0 && isReservedFlag(q.value(flag))) ? QStringLiteral("True") : QStringLiteral("False");
            rows << r;
        }
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
    }
    return rows;
}

bool clientEditAllowed(Prompter& prompter, const ClientRow* row) {
    if (!row)
        return false;
    if (row->reserved()) {
        prompter.message(kReservedEditMessage, Icon::Critical);
        return false;
    }
    return true;
}

// The tests run in order: no row, reserved, the user's answer, then the references and the delete
// in one transaction. Every outcome except nothing selected and declined shows a message.
DeleteOutcome deleteClient(Database& db, Prompter& prompter, const ClientRow* row) {
    if (!row)
        return DeleteOutcome::NothingSelected;
    if (row->reserved()) {
        prompter.message(kReservedEditMessage, Icon::Critical);
        return DeleteOutcome::Reserved;
    }
    if (prompter.yesNo(QStringLiteral("Delete Party (") + row->code + QStringLiteral(" - ") + row->name +
                           QStringLiteral(") ?"),
                       Icon::Question) != Answer::Yes)
        return DeleteOutcome::Declined;

    prompter.setBusy(true);
    // The destructor clears the busy state on each way out, including the early returns and an
    // exception that is not a DbError.
    struct Unbusy {
        Prompter& p;
        ~Unbusy() { p.setBusy(false); }
    } unbusy{prompter};
    try {
        Transaction tx(db);
        // The search shares the transaction with the delete, so nothing can start using the code
        // between them unnoticed. The rollback comes before the message so that no transaction
        // stays open while the user reads it.
        if (findReference(db, row->code, accountReferences())) {
            tx.rollback();
            prompter.message(kClientInUseMessage, Icon::Critical);
            return DeleteOutcome::InUse;
        }
        // Only a row of the list: a client that is not a depository account.
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM Party WHERE upper(Type) = 'CUSTOMER' "
                                             "AND \"Group\" <> 'DEPOSITORY' AND PtyCode = ?"),
                              {row->code});
        // Zero rows means the party is gone or does not qualify as a client; throwing skips the
        // commit and ends in the failure message below.
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("Party ") + row->code + QStringLiteral(" is not in the client list."));
        tx.commit();
    } catch (const DbError& e) {
        prompter.message(QStringLiteral("Unable To Delete Party.\nError : ") + e.text(), Icon::Critical);
        return DeleteOutcome::Failed;
    }
    prompter.message(QStringLiteral("Party Deleted Sucessfully."), Icon::Information);
    return DeleteOutcome::Deleted;
}

const PrintPreset& clientListPrintPreset() {
    static const PrintPreset preset = {
        QStringLiteral("Print Option -> Party Master"),
        {QStringLiteral("cmbExchange"), QStringLiteral("cmbSettCode"), QStringLiteral("mskDtFrom"),
         QStringLiteral("mskDtTo"), QStringLiteral("mskISINFilt")},
        QStringLiteral("PtyList")};
    return preset;
}

bool runClientListReport(const WorkingContext& ctx, const Services& services, const PrintEngineFactory& factory) {
    if (ctx.request.cancelled())
        return false;
    RunReport(clientListPrintPreset().reportKey, ctx, services, factory);
    return true;
}

// ---------------------------------------------------------------------------
// Client entry

const QStringList& partyNameCopies() {
    // These tables hold their own copy of the party name. save rewrites it in each, so a further
    // table with a copied name belongs here or it would keep the old one.
    static const QStringList tables = {QStringLiteral("Ledger"), QStringLiteral("ChrgReg"), QStringLiteral("CmsnReg")};
    return tables;
}

namespace {

// Distinct non-empty codes of one column, sorted; appended to out as read.
void fillCodes(Database& db, const char* table, const char* column, QStringList& out, QStringList* errors) {
    const QString col = quotedName(QLatin1String(column));
    // A failed read is noted and swallowed, so one missing slab table leaves its own list short
    // and the others still fill.
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND trim(%1) <> '' "
                                             "ORDER BY %1")
                                  .arg(col, quotedName(QLatin1String(table))));
        while (q.next())
            out << q.value(0).toString();
    } catch (const DbError& e) {
        if (errors)
            *errors << e.text();
    }
}

} // namespace

PartyCombos FillPartyCombos(Database& db, bool rplEnabled, QStringList* errors) {
    PartyCombos c;
    c.group = {QStringLiteral("BROKER"), QStringLiteral("CLIENT"), QStringLiteral("OTHER")};
    fillCodes(db, "Party", "SubGroup", c.familyCode, errors);
    fillCodes(db, "Brokerage", "BrkCode", c.brkSlab, errors);
    // The blank entry lets the user pick no slab. The brokerage list gets none, because save
    // requires a slab there and takes an empty list to mean that none has been created.
    c.chrgSlab << QString();
    fillCodes(db, "ChrgMast", "ChrgCd", c.chrgSlab, errors);
    c.cmsnSlab << QString();
    fillCodes(db, "CmsnMast", "CmsnCode", c.cmsnSlab, errors);
    if (rplEnabled) {
        c.rplSlab << QString();
        fillCodes(db, "RPLMast", "RPLCode", c.rplSlab, errors);
    }
    return c;
}

// Only the exact text Edit selects editing, and anything else means adding. vPtyFilt is the code
// that load looks up. The lists are filled here because load matches stored codes against them.
PartyEntry::PartyEntry(WorkingContext& ctx, Prompter& prompter, const QString& vPtyState, const QString& vPtyFilt)
    : m_ctx(ctx), m_prompter(prompter),
      m_mode(vPtyState == QLatin1String("Edit") ? Mode::Edit : Mode::Add), m_filt(vPtyFilt) {
    refillCombos();
}

QString PartyEntry::heading() const {
    return adding() ? QStringLiteral("PARTY (ADD)") : QStringLiteral("PARTY (EDIT)");
}

void PartyEntry::refillCombos() {
    m_comboErrors.clear();
    if (!m_ctx.vDb || !m_ctx.vDb->isOpen()) {
        m_combos = {};
        m_combos.group = {QStringLiteral("BROKER"), QStringLiteral("CLIENT"), QStringLiteral("OTHER")};
        m_comboErrors << QStringLiteral("The database is not open.");
        return;
    }
    m_combos = FillPartyCombos(*m_ctx.vDb, m_ctx.vRPLEnabled, &m_comboErrors);
}

// Matches without regard to case and hands back the list's own spelling, so a stored c1 becomes
// the list's C1. spelled stays untouched when nothing matches.
bool PartyEntry::inList(const QStringList& list, const QString& value, QString* spelled) const {
    for (const QString& item : list) {
        if (item.compare(value, Qt::CaseInsensitive) == 0) {
            if (spelled)
                *spelled = item;
            return true;
        }
    }
    return false;
}

// Adding gives a blank record without a query. Editing needs an open database; nullopt means no
// client has the code, and a DbError goes on to the caller. The lists must be current, or valid
// slabs come back blank.
std::optional<PartyRecord> PartyEntry::load() {
    PartyRecord r;
    if (adding())
        return r;
    // Only a client: the entry never opens a book or a ledger account.
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT * FROM Party WHERE PtyCode = ? AND Type = 'CUSTOMER'"),
                                  {m_filt});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord rec = q.record();
    auto field = [&](const char* name) {
        const int i = rec.indexOf(QLatin1String(name));
        return i < 0 ? QString() : textOf(q.value(i));
    };
    r.PtyCode = field("PtyCode");
    r.PtyName = field("PtyName");
    r.SubGroup = field("SubGroup");
    r.Add1 = field("Add1");
    r.Add2 = field("Add2");
    r.Add3 = field("Add3");
    r.City = field("City");
    r.PinCd = field("PinCd");
    r.Phone = field("Phone");
    r.Notes = field("Notes");
    // A pick-only list shows blank for a code it does not hold.
    auto pick = [&](const QStringList& list, const QString& stored) {
        QString spelled;
        return inList(list, stored, &spelled) ? spelled : QString();
    };
    r.Group = pick(m_combos.group, field("Group"));
    r.BrkCode = pick(m_combos.brkSlab, field("BrkCode"));
    r.ChrgCode = pick(m_combos.chrgSlab, field("ChrgCode"));
    r.CmsnCode = pick(m_combos.cmsnSlab, field("CmsnCode"));
    r.RPLCode = m_ctx.vRPLEnabled ? pick(m_combos.rplSlab, field("RPLCode")) : QString();
    return r;
}

// For a new party only, as an existing one would find its own code as a duplicate. The search
// covers the whole Party table, so a code used by another account type counts too. A blank or used
// code is cleared, while a database failure keeps what was typed.
bool PartyEntry::validateCode(QString& code) {
    const QString c = trimBlanks(code);
    if (c.isEmpty()) {
        m_prompter.message(QStringLiteral("Invalid Code."), Icon::Critical);
        code.clear();
        return false;
    }
    try {
        if (m_ctx.vDb->scalar(QStringLiteral("SELECT 1 FROM Party WHERE PtyCode = ?"), {c}).isValid()) {
            m_prompter.message(QStringLiteral("Duplicate Code Found."), Icon::Critical);
            code.clear();
            return false;
        }
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return false;
    }
    return true;
}

bool PartyEntry::validateName(QString& name) {
    if (trimBlanks(name).isEmpty()) {
        m_prompter.message(QStringLiteral("Invalid Name."), Icon::Critical);
        name.clear();
        return false;
    }
    return true;
}

bool PartyEntry::validateGroup(QString& group) {
    if (trimBlanks(group).isEmpty()) {
        m_prompter.message(QStringLiteral("Invalid Group."), Icon::Critical);
        group = QStringLiteral("CLIENT");
        return false;
    }
    return true;
}

// No closes the entry without saving and Cancel stays in it. Refused means a rule stopped the
// save, Failed a DbError. rec may change even on a refusal, since the default group and slab are
// put in before the later checks.
PartyEntry::SaveResult PartyEntry::save(PartyRecord& rec) {
    switch (m_prompter.yesNoCancel(QStringLiteral("Save Party ?"), Icon::Question)) {
    case Answer::Yes:
        break;
    case Answer::No:
        return SaveResult::Closed;
    default:
        return SaveResult::Stay;
    }

    if (trimBlanks(rec.Group).isEmpty())
        rec.Group = QStringLiteral("CLIENT");
    // A missing slab is named, with the screen that makes it (a new
    // installation has none).
    const QString slab = m_ctx.vBrokSlab.isEmpty() ? QStringLiteral("C") : m_ctx.vBrokSlab;
    const QString makeSlab = QStringLiteral("Master > Brokerage Master > Brokerage Slab");
    if (m_combos.brkSlab.isEmpty()) {
        m_prompter.message(QStringLiteral("You cann't save record.\r\nNo brokerage slab created.\r\n"
                                          "Make the default brokerage slab \"%1\" in %2.")
                               .arg(slab, makeSlab),
                           Icon::Critical);
        return SaveResult::Refused;
    }
    // An empty slab takes the working default, or C when none is set, in the list's spelling. The
    // default must be in the list, or the client would point at a slab that is not there.
    if (trimBlanks(rec.BrkCode).isEmpty()) {
        QString spelled;
        if (!inList(m_combos.brkSlab, slab, &spelled)) {
            m_prompter.message(QStringLiteral("The default brokerage slab \"%1\" is not in the brokerage slab list.\r\n"
                                              "Make it in %2, or choose the client's slab under Admin Options "
                                              "(Alt+F7).")
                                   .arg(slab, makeSlab),
                               Icon::Critical);
            return SaveResult::Refused;
        }
        rec.BrkCode = spelled;
    }
    const QString code = trimBlanks(rec.PtyCode);
    const QString name = trimBlanks(rec.PtyName);
    const QString group = trimBlanks(rec.Group);
    if (code.isEmpty() || name.isEmpty() || group.isEmpty()) {
        m_prompter.message(QStringLiteral("Code, Name & Group Can Not Be Blank."), Icon::Critical);
        return SaveResult::Refused;
    }

    // The order follows the SET list of the UPDATE, and the INSERT adds its two extra values by
    // position. A change of columns means changing this list and both statements.
    const QVariantList values = {
        name,
        group,
        trimBlanks(rec.SubGroup),
        trimBlanks(rec.BrkCode),
        rec.ChrgCode.isNull() ? QStringLiteral("") : rec.ChrgCode,
        trimBlanks(rec.CmsnCode),
        m_ctx.vRPLEnabled ? trimBlanks(rec.RPLCode) : QStringLiteral(""),
        trimBlanks(rec.Add1),
        trimBlanks(rec.Add2),
        trimBlanks(rec.Add3),
        trimBlanks(rec.City),
        trimBlanks(rec.PinCd),
        trimBlanks(rec.Phone),
        trimBlanks(rec.Notes.toUpper()),
    };
    Database& db = *m_ctx.vDb;
    try {
        Transaction tx(db);
        if (adding()) {
            // The code may have been taken since validateCode looked, so it is looked up again in
            // the transaction that inserts it.
            if (db.scalar(QStringLiteral("SELECT 1 FROM Party WHERE PtyCode = ?"), {code}).isValid()) {
                tx.rollback();
                m_prompter.message(QStringLiteral("Duplicate Code Found."), Icon::Critical);
                return SaveResult::Refused;
            }
            // prepend gives code, name, group and so on; the insert at 2 then puts the type
            // between name and group, giving code, name, CUSTOMER, group as the column list asks.
            QVariantList v = values;
            v.prepend(code);
            v.insert(2, QStringLiteral("CUSTOMER"));
            db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", SubGroup, BrkCode, ChrgCode, "
                                   "CmsnCode, RPLCode, Add1, Add2, Add3, City, PinCd, Phone, Notes) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    v);
        } else {
            QVariantList v = values;
            // The code goes last, for the WHERE clause, and is not itself written, so an edit
            // cannot rename a party.
            v << code;
            QSqlQuery q = db.exec(QStringLiteral("UPDATE Party SET PtyName = ?, \"Group\" = ?, SubGroup = ?, "
                                                 "BrkCode = ?, ChrgCode = ?, CmsnCode = ?, RPLCode = ?, Add1 = ?, "
                                                 "Add2 = ?, Add3 = ?, City = ?, PinCd = ?, Phone = ?, Notes = ? "
                                                 "WHERE PtyCode = ? AND Type = 'CUSTOMER'"),
                                  v);
            if (q.numRowsAffected() < 1)
                throw DbError(QStringLiteral("Party ") + code + QStringLiteral(" is not in the client list."));
        }
        // Runs for an added party too, and in the same transaction, so Party and the copies change
        // together or not at all.
        for (const QString& table : partyNameCopies())
            db.exec(QStringLiteral("UPDATE %1 SET PtyName = ? WHERE PtyCode = ?").arg(quotedName(table)),
                    {name, code});
        tx.commit();
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return SaveResult::Failed;
    }
    // The record takes the trimmed texts only after the commit, so a failed save leaves the code
    // and name as typed.
    rec.PtyCode = code;
    rec.PtyName = name;
    rec.Group = group;
    m_prompter.message(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    return SaveResult::Saved;
}

} // namespace quillon
