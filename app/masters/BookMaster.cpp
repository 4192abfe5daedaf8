/*
 * Lists, checks, saves and deletes the Party rows that are not customers, split by Type into
 * books, groups and all other ledger accounts. The same mode condition filters the list and guards
 * the UPDATE and DELETE, so a form can change just rows of its own kind. An entry runs from
 * beginAdd or beginEdit through the field checks to save, which repeats the essential checks
 * because it does not rely on them having run. The list and choice loaders can hand a database
 * error back as text, BookEntry shows it to the user, and the remaining lookups let it pass to
 * their caller.
 */
#include "BookMaster.h"

#include <QSqlError>
#include <QSqlRecord>

namespace quillon {

namespace {

// Null and empty texts count as equal here, which lets an empty remembered sub-group match the
// empty first choice in leaveGroupList.
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The mode's own rows (Type compares without regard to case, as the column
// is declared).
QString modeCriterion(BookMode mode) {
    // The result is appended after an AND in three statements, so it must not contain a bare OR. A
    // row whose Type is null satisfies none of the three conditions and so belongs to no mode.
    switch (mode) {
    case BookMode::Book:
        return QStringLiteral("Type = 'Book'");
    case BookMode::Group:
        return QStringLiteral("Type = 'Group'");
    case BookMode::Ldgr:
        break;
    }
    return QStringLiteral("Type <> 'Book' AND Type <> 'Group'");
}

// Starts with a line break because it is appended to the sentence that gives the reason for a
// refusal.
const QString kCannotDelete = QStringLiteral("\n You Can Not Delete This Entry.");

} // namespace

// The match is exact, including case: "Book" gives a mode, "book" gives nothing. bookModeState is
// the inverse and has to change along with it.
std::optional<BookMode> bookModeFromState(const QString& vState) {
    if (vState == QLatin1String("Book"))
        return BookMode::Book;
    if (vState == QLatin1String("Group"))
        return BookMode::Group;
    if (vState == QLatin1String("Ldgr"))
        return BookMode::Ldgr;
    return std::nullopt;
}

QString bookModeState(BookMode mode) {
    switch (mode) {
    case BookMode::Book:
        return QStringLiteral("Book");
    case BookMode::Group:
        return QStringLiteral("Group");
    case BookMode::Ldgr:
        break;
    }
    return QStringLiteral("Ldgr");
}

QString bookModeCaption(BookMode mode) {
    switch (mode) {
    case BookMode::Book:
        return QStringLiteral("Book Master");
    case BookMode::Group:
        return QStringLiteral("Group Master");
    case BookMode::Ldgr:
        break;
    }
    return QStringLiteral("General Ledger Master");
}

const QList<ListColumnDef>& bookListColumns() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // order is the one in which BookRow::cells() gives its texts; a column moved here has to move
    // there too.
    static const QList<ListColumnDef> columns = {
        {QStringLiteral("PtyCode"), QStringLiteral("Code"), 800, ColumnAlign::Left},
        {QStringLiteral("PtyName"), QStringLiteral("Name"), 2891, ColumnAlign::Left},
        {QStringLiteral("AcShort"), QStringLiteral("Short"), 700, ColumnAlign::Left},
        {QStringLiteral("Type"), QStringLiteral("Group"), 1600, ColumnAlign::Left},
        {QStringLiteral("SubType"), QStringLiteral("Sub Group"), 1600, ColumnAlign::Left},
        {QStringLiteral("UpdateFlag"), QStringLiteral("Status"), 0, ColumnAlign::Centre},
    };
    return columns;
}

MasterQuery bookListQuery(BookMode mode) {
    // The customer condition matters for the Ldgr mode, whose own criterion shuts out just books
    // and groups. Without it every customer would appear among the general ledger accounts.
    return {QStringLiteral("SELECT * FROM Party WHERE Type <> 'Customer' AND ") + modeCriterion(mode) +
                QStringLiteral(" ORDER BY Type, PtyName, PtyCode"),
            {}};
}

QList<BookRow> loadBookList(Database& db, BookMode mode, QString* error) {
    QList<BookRow> rows;
    if (error)
        error->clear();
    try {
        const MasterQuery mq = bookListQuery(mode);
        QSqlQuery q = db.exec(mq.sql, mq.values);
        // The statement selects *, so positions are looked up by name instead of being assumed. A
        // column that is absent gives -1, which the text helper below turns into an empty text.
        const QSqlRecord rec = q.record();
        auto at = [&](const char* name) { return rec.indexOf(QLatin1String(name)); };
        const int code = at("PtyCode"), name = at("PtyName"), sh = at("AcShort"), type = at("Type"),
                  sub = at("SubType"), flag = at("UpdateFlag");
        auto text = [&](int i) { return (i < 0 || q.value(i).isNull()) ? QString() : q.value(i).toString(); };
        while (q.next()) {
            BookRow r;
            r.code = text(code).toUpper();
            r.name = trimBlanks(text(name));
            r.acShort = text(sh).toUpper();
            r.group = text(type).toUpper();
            r.subGroup = text(sub).toUpper();
            // A null flag leaves the status empty, and reserved() then answers false, so such a
            // row can be edited and deleted like an ordinary one.
            if (flag >= 0 && !q.value(flag).isNull())
                r.status = isReservedFlag(q.value(flag)) ? QStringLiteral("True") : QStringLiteral("False");
            rows << r;
        }
        // next() returns false both at the end of the rows and on a read error, so the error has
        // to be asked for. The throw lands in the catch below, and the rows already read are still
        // returned.
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
    }
    return rows;
}

QStringList bookGroupChoices(Database& db, BookMode mode, QString* error) {
    if (error)
        error->clear();
    switch (mode) {
    case BookMode::Book:
        return {QStringLiteral("BOOK")};
    case BookMode::Group:
        return {QStringLiteral("GROUP")};
    case BookMode::Ldgr:
        break;
    }
    // The new-group choice goes in before the query, so it is offered even when reading the names
    // fails.
    QStringList out = {kNewGroupChoice};
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT PtyName FROM Party WHERE Type = 'GROUP' "
                                             "AND PtyName IS NOT NULL ORDER BY PtyName"));
        while (q.next())
            out << q.value(0).toString();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
    }
    return out;
}

QStringList bookInitialSubGroups(BookMode mode) {
    if (mode == BookMode::Book)
        return {QStringLiteral("JOURNAL")};
    return {};
}

// Group "bank" gives nothing, so the present choices stay. Group "Assets" gives an empty item
// followed by the names of the accounts whose SubType is Assets. A returned list therefore holds
// at least the empty item, and "no change" cannot be confused with "no choices". Database errors
// go to the caller.
std::optional<QStringList> bookSubGroupChoices(Database& db, const QString& group) {
    const QString g = trimBlanks(group);
    if (sameText(g, QStringLiteral("CASH")) || sameText(g, QStringLiteral("BANK")) ||
        sameText(g, QStringLiteral("BOOK")))
        return std::nullopt;
    QStringList out = {QString()};
    QSqlQuery q = sameText(g, QStringLiteral("GROUP"))
                      ? db.exec(QStringLiteral("SELECT DISTINCT PtyName FROM Party WHERE Type = 'Group' "
                                               "AND PtyName IS NOT NULL ORDER BY PtyName"))
                      : db.exec(QStringLiteral("SELECT DISTINCT PtyName FROM Party WHERE SubType = ? "
                                               "AND PtyName IS NOT NULL ORDER BY PtyName"),
                                {g});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

GroupLeave leaveGroupList(Database& db, const QString& group, bool editing, const QString& chosenSubGroup) {
    GroupLeave out;
    // Compared exactly and before any trimming, and it returns before the database is asked,
    // because the marker is not the name of a real group.
    if (group == kNewGroupChoice) {
        out.openNewGroup = true;
        return out;
    }
    const QString remembered = editing ? chosenSubGroup : QString();
    out.subGroups = bookSubGroupChoices(db, group);
    // With the choices unchanged there is nothing to match against, so the remembered sub-group is
    // handed back as it is.
    if (!out.subGroups) {
        out.subGroup = remembered;
        return out;
    }
    // The choice is returned in the list's spelling: remembered "cash" against "", "Cash", "Rent"
    // gives "Cash". Without a match the sub-group stays empty.
    for (const QString& choice : *out.subGroups) {
        if (sameText(choice, remembered)) {
            out.subGroup = choice;
            break;
        }
    }
    return out;
}

// Looks just at BookCode. An account that appears in the ledger solely as PtyCode does not count
// here, whereas remove() refuses to delete on either column.
bool bookUsedInLedger(Database& db, const QString& code) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Ledger WHERE BookCode = ? LIMIT 1"), {code}).isValid();
}

// ---------------------------------------------------------------------------

BookEntry::BookEntry(Database& db, Prompter& prompter, BookMode mode) : m_db(db), m_prompter(prompter), m_mode(mode) {}

// Clearing the edit code keeps the code of an earlier edit from lingering in a new entry.
void BookEntry::beginAdd() {
    m_state = QStringLiteral("Add");
    m_editCode.clear();
}

// State and code are set last, so a refusal or a failed lookup leaves the entry as it was, and
// groupLocked is written just when the lookup succeeds. Without groupLocked the ledger is not
// queried at all.
bool BookEntry::beginEdit(const BookRow* row, bool* groupLocked) {
    if (!row)
        return false;
    if (row->reserved()) {
        m_prompter.message(kReservedEditMessage, Icon::Critical);
        return false;
    }
    if (groupLocked) {
        try {
            *groupLocked = bookUsedInLedger(m_db, row->code);
        } catch (const DbError& e) {
            m_prompter.message(e.text(), Icon::Critical);
            return false;
        }
    }
    m_state = QStringLiteral("Edit");
    m_editCode = row->code;
    return true;
}

QString BookEntry::kindWord() const {
    return m_mode == BookMode::Book ? QStringLiteral("Book") : QStringLiteral("Ledger/Group");
}

// Expects a trimmed group. A type outside the mode would fail modeCriterion, and the saved row
// would vanish from the list it was entered in. In Ldgr mode any other name is accepted without
// looking it up.
bool BookEntry::groupFitsMode(const QString& group) const {
    switch (m_mode) {
    case BookMode::Book:
        return sameText(group, QStringLiteral("BOOK"));
    case BookMode::Group:
        return sameText(group, QStringLiteral("GROUP"));
    case BookMode::Ldgr:
        break;
    }
    return !sameText(group, QStringLiteral("BOOK")) && !sameText(group, QStringLiteral("GROUP")) &&
           !sameText(group, QStringLiteral("CUSTOMER")) && group != kNewGroupChoice;
}

// Compares with the codes passed in, not with the table. The length is that of the trimmed text,
// so " AB1234 " passes with 6 characters; the caller's text keeps its blanks, and save() trims it
// again.
bool BookEntry::validateCode(QString& code, const QStringList& listedCodes) {
    const QString c = trimBlanks(code);
    if (c.isEmpty()) {
        m_prompter.message(QStringLiteral("Invalid Code."), Icon::Critical);
        return false;
    }
    for (const QString& listed : listedCodes) {
        if (sameText(listed, c)) {
            m_prompter.message(QStringLiteral("Duplicate Code Found !"), Icon::Exclamation);
            code.clear();
            return false;
        }
    }
    if (c.size() != kBookCodeLength) {
        m_prompter.message(QStringLiteral("Code must be %1 characters long.").arg(kBookCodeLength), Icon::Critical);
        return false;
    }
    return true;
}

bool BookEntry::validateName(const QString& name) {
    if (trimBlanks(name).isEmpty()) {
        m_prompter.message(QStringLiteral("Name must can be blank."), Icon::Critical);
        return false;
    }
    return true;
}

// A short that is given must have the full length in every mode, so "AB" fails against 4. An empty
// one is refused for books and, in Ldgr mode, for the groups CASH and BANK; under a ledger group
// such as "RENT" it passes.
bool BookEntry::validateShort(const QString& acShort, const QString& group) {
    const QString s = trimBlanks(acShort);
    if (!s.isEmpty() && s.size() != kBookShortLength) {
        m_prompter.message(QStringLiteral("Short must be %1 characters long.").arg(kBookShortLength),
                           Icon::Critical);
        return false;
    }
    const QString g = trimBlanks(group);
    const bool cashOrBank = sameText(g, QStringLiteral("CASH")) || sameText(g, QStringLiteral("BANK"));
    if (s.isEmpty() && (m_mode == BookMode::Book || (m_mode == BookMode::Ldgr && cashOrBank))) {
        m_prompter.message(QStringLiteral("Book Short can not be blank."), Icon::Critical);
        return false;
    }
    return true;
}

// Tests just for blanks; whether the group suits the mode is decided in save() by groupFitsMode.
bool BookEntry::validateGroup(const QString& group) {
    if (trimBlanks(group).isEmpty()) {
        m_prompter.message(QStringLiteral("Group can not be blank."), Icon::Critical);
        return false;
    }
    return true;
}

BookEntry::SaveResult BookEntry::save(const QString& codeText, const QString& nameText, const QString& shortText,
                                      const QString& groupText, const QString& subGroup) {
    // On an edit the code comes from beginEdit and the text of the code box is ignored, so the row
    // written is the one that was opened.
    const QString code = editing() ? m_editCode : trimBlanks(codeText);
    const QString name = trimBlanks(nameText);
    const QString acShort = trimBlanks(shortText);
    QString group = trimBlanks(groupText);
    // Qt binds a null QString as SQL NULL; the empty literal stores an empty text instead.
    const QString sub = subGroup.isNull() ? QStringLiteral("") : subGroup;
    // An empty state means that neither beginAdd nor beginEdit opened an entry, or that it has
    // been closed since, so there is nothing to save.
    if (m_state.isEmpty() || code.isEmpty() || name.isEmpty() || group.isEmpty() || !groupFitsMode(group)) {
        m_prompter.message(QStringLiteral("Incomplete Information."), Icon::Critical);
        return SaveResult::Stay;
    }
    if (m_mode == BookMode::Book && acShort.isEmpty()) {
        m_prompter.message(QStringLiteral("Book Short must be entered."), Icon::Critical);
        return SaveResult::Stay;
    }
    const bool cashOrBank = sameText(group, QStringLiteral("CASH")) || sameText(group, QStringLiteral("BANK"));
    if (m_mode == BookMode::Ldgr && cashOrBank && acShort.isEmpty()) {
        m_prompter.message(QStringLiteral("Book Short must be entered in 'CASH Or BANK' Group."), Icon::Critical);
        return SaveResult::Stay;
    }
    // The widths of the boxes, in case a save comes before the field checks.
    if (adding() && code.size() != kBookCodeLength) {
        m_prompter.message(QStringLiteral("Code must be %1 characters long.").arg(kBookCodeLength), Icon::Critical);
        return SaveResult::Stay;
    }
    if (!acShort.isEmpty() && acShort.size() != kBookShortLength) {
        m_prompter.message(QStringLiteral("Short must be %1 characters long.").arg(kBookShortLength),
                           Icon::Critical);
        return SaveResult::Stay;
    }

    // Asked before the transaction begins, so none is held open while the user decides. No closes
    // the entry; Cancel or any other answer leaves it open.
    switch (m_prompter.yesNoCancel(QStringLiteral("Save Entry ?"), Icon::Question)) {
    case Answer::Yes:
        break;
    case Answer::No:
        close();
        return SaveResult::Abandoned;
    default:
        return SaveResult::Stay;
    }

    try {
        Transaction tx(m_db);
        if (adding()) {
            m_db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, AcShort, Type, SubType) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {code, name, acShort, group, sub});
        } else {
            // A book that the ledger uses keeps its group.
            if (bookUsedInLedger(m_db, code)) {
                // Checked again at the moment of writing, as a ledger row may have been added
                // since beginEdit set the lock. If the stored Type is CASH and the user picked
                // BANK in the meantime, CASH is written back.
                const QVariant stored = m_db.scalar(QStringLiteral("SELECT Type FROM Party WHERE PtyCode = ?"), {code});
                if (stored.isValid() && !stored.isNull())
                    group = stored.toString();
            }
            QSqlQuery q = m_db.exec(QStringLiteral("UPDATE Party SET PtyName = ?, AcShort = ?, Type = ?, SubType = ? "
                                                   "WHERE PtyCode = ? AND Type <> 'Customer' AND ") +
                                        modeCriterion(m_mode),
                                    {name, acShort, group, sub, code});
            // No row is hit when the account was deleted or changed its kind after the list was
            // loaded. The throw skips the ledger update and the commit.
            if (q.numRowsAffected() < 1)
                throw DbError(QStringLiteral("Account ") + code + QStringLiteral(" is not in this list any more."));
            // Ledger rows carry their own copy of the account name, so a rename has to reach them
            // in the same transaction.
            m_db.exec(QStringLiteral("UPDATE Ledger SET PtyName = ? WHERE PtyCode = ?"), {name, code});
        }
        tx.commit();
    } catch (const DbError& e) {
        // The entry is not closed here, so its state and code remain and the user can try the save
        // again.
        m_prompter.message(e.text(), Icon::Critical);
        return SaveResult::Stay;
    }
    m_prompter.message(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    close();
    return SaveResult::Saved;
}

// The reserved test relies on the status held in the list row, and the question comes before any
// database work. A null row returns without a message.
BookEntry::DeleteResult BookEntry::remove(const BookRow* row) {
    if (!row)
        return DeleteResult::NothingSelected;
    if (row->reserved()) {
        m_prompter.message(QStringLiteral("You Can Not Delete This Entry.\nRecord Is Reserved By Software."),
                           Icon::Critical);
        return DeleteResult::Reserved;
    }
    if (m_prompter.yesNo(QStringLiteral("Delete Entry ?\n") + bookModeState(m_mode) + QStringLiteral(" : ") +
                             row->name,
                         Icon::Question) != Answer::Yes)
        return DeleteResult::Declined;

    m_prompter.setBusy(true);
    // A destructor resets the busy state, so each return below and an exception alike end it
    // without a call of their own.
    struct Unbusy {
        Prompter& p;
        ~Unbusy() { p.setBusy(false); }
    } unbusy{m_prompter};
    const QString kind = kindWord();
    try {
        Transaction tx(m_db);
        // The first reason found wins, and a text in here is also the sign that the delete must
        // not run. The ledger is tested first, so an account with postings gets that reason even
        // if other records name it too.
        QString refused;
        if (findReference(m_db, row->code,
                          {{QStringLiteral("Ledger"), QStringLiteral("BookCode")},
                           {QStringLiteral("Ledger"), QStringLiteral("PtyCode")}})) {
            refused = kind + QStringLiteral(" Contains Entries In Ledger.") + kCannotDelete;
        } else if (m_mode != BookMode::Book &&
                   m_db.scalar(QStringLiteral("SELECT 1 FROM Party AS p WHERE p.PtyCode <> ? AND EXISTS "
                                              "(SELECT 1 FROM Party AS g WHERE g.PtyCode = ? AND g.PtyName IS NOT NULL "
                                              "AND (p.Type = g.PtyName OR p.SubType = g.PtyName)) LIMIT 1"),
                               {row->code, row->code})
                       .isValid()) {
            // Accounts refer to a group by its name, in Type or SubType, so the query first finds
            // this row's stored name by its code. A group named Assets is kept while another row
            // has Assets in either column. The row itself is left out, since a group named "Group"
            // would otherwise block its own deletion. Books skip this test.
            refused = kind + QStringLiteral(" Has Accounts Filed Under It.") + kCannotDelete;
        } else if (findReference(m_db, row->code, accountReferences())) {
            refused = kind + QStringLiteral(" Is Used In Other Records.") + kCannotDelete;
        }
        if (!refused.isEmpty()) {
            // Rolled back before the message, so no transaction stays open while the user reads
            // it.
            tx.rollback();
            m_prompter.message(refused, Icon::Critical);
            return DeleteResult::InUse;
        }
        QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM Party WHERE PtyCode = ? AND upper(Type) <> 'CUSTOMER' "
                                               "AND ") +
                                    modeCriterion(m_mode),
                                {row->code});
        // Exactly one row must go. Zero means that it was already gone or is no longer of this
        // mode's kind; the throw then prevents the commit and ends in Failed.
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("Account ") + row->code + QStringLiteral(" is not in this list any more."));
        tx.commit();
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return DeleteResult::Failed;
    }
    m_prompter.message(kind + QStringLiteral(" Deleted Sucessfully."), Icon::Information);
    return DeleteResult::Deleted;
}

} // namespace quillon
