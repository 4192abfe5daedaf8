// Books, ledger groups and general ledger accounts: each mode's rows and
// choices, the entry row's checks, the save in one transaction and the delete
// rules, on a small upgraded year file.

#include "BookMaster.h"
#include "AccountsFixture.h"
#include "TestDoubles.h"

#include <QtTest>

using namespace quillon;
using mastersfixture::YearFile;

// Runs BookEntry and the list functions against a small YearFile database, with a ScriptedPrompter
// giving the user's answers. A typical case starts with beginAdd, or takes a BookRow from rowOf
// and opens it with beginEdit, then calls save or remove. It then checks the returned result, the
// rows in Party and Ledger and often vRecState, which is "Add" or "Edit" while an entry is open
// and empty once it is saved or abandoned. Expected questions and messages are queued before the
// call that raises them, and p.ok() afterwards tells whether the exchange went as scripted.
Q_DECLARE_METATYPE(quillon::BookMode)

namespace {

// Joins the cells of a row with '|', so one string compare covers the values and their order, and
// a failure prints the whole row. An empty cell leaves two bars side by side, as in "CASHBK|Cash
// Book|CASH|BOOK||".
QStringList shown(const QList<BookRow>& rows) {
    QStringList out;
    for (const BookRow& r : rows)
        out << r.cells().join(QLatin1Char('|'));
    return out;
}

// Keeps list order. The result serves as the list of codes already taken for validateCode and for
// membership checks after a save.
QStringList codesOf(const QList<BookRow>& rows) {
    QStringList out;
    for (const BookRow& r : rows)
        out << r.code;
    return out;
}

// Fetches the row through the mode's own list, so a test edits or deletes the same data a user
// would have selected. The code must be spelled as listed, because QString comparison is
// case-sensitive. The row is returned by value, and callers pass its address on while their
// optional is still in scope.
std::optional<BookRow> rowOf(Database& db, BookMode mode, const QString& code) {
    for (const BookRow& r : loadBookList(db, mode))
        if (r.code == code)
            return r;
    return std::nullopt;
}

// Begins with a line break and a space, so it can be appended to the reason for a refusal to give
// the full two-line message. The text for reserved records is worded differently and does not use
// it.
const QString kNoDelete = QStringLiteral("\n You Can Not Delete This Entry.");

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to supply the rows of the test it is named after. Tests that need data build their own
// YearFile, so one test's changes do not reach the next.
class TestBookMaster : public QObject {
    Q_OBJECT
private slots:
    void modes();
    void columns();
    void rowsOfEachMode_data();
    void rowsOfEachMode();
    void choices();
    void leavingTheGroupList();
    void openForEdit();
    void fieldChecks_data();
    void fieldChecks();
    void addAccount_data();
    void addAccount();
    void saveRefusals_data();
    void saveRefusals();
    void saveAnswers();
    void codeOfAnotherKindIsRefusedByTheKey();
    void renameCopiesIntoTheLedger();
    void saveIsAllOrNothing();
    void accountUsedAsBookKeepsItsGroup();
    void editStaysInItsMode();
    void remove_data();
    void remove();
    void removeReservedOrDeclined();
    void failingDeleteIsReported();
};

void TestBookMaster::modes() {
    QCOMPARE(bookModeFromState(QStringLiteral("Book")), BookMode::Book);
    QCOMPARE(bookModeFromState(QStringLiteral("Group")), BookMode::Group);
    QCOMPARE(bookModeFromState(QStringLiteral("Ldgr")), BookMode::Ldgr);
    // State names are matched with their exact case, and an unknown or null string gives no mode
    // at all rather than a default one.
    QVERIFY(!bookModeFromState(QStringLiteral("book")).has_value());
    QVERIFY(!bookModeFromState(QString()).has_value());
    QCOMPARE(bookModeCaption(BookMode::Book), QStringLiteral("Book Master"));
    QCOMPARE(bookModeCaption(BookMode::Group), QStringLiteral("Group Master"));
    QCOMPARE(bookModeCaption(BookMode::Ldgr), QStringLiteral("General Ledger Master"));
    // Book mode starts with JOURNAL as its only sub-group choice, while Ldgr mode starts with none
    // until a group is picked.
    QCOMPARE(bookInitialSubGroups(BookMode::Book), QStringList{"JOURNAL"});
    QVERIFY(bookInitialSubGroups(BookMode::Ldgr).isEmpty());
}

void TestBookMaster::columns() {
    QStringList got;
    // Each column becomes key|header|width|alignment. The first arg call takes both strings at
    // once, so a '%' sequence inside the key could not be mistaken for a later placeholder.
    for (const ListColumnDef& c : bookListColumns())
        got << QStringLiteral("%1|%2|%3|%4").arg(c.key, c.header).arg(c.widthTwips).arg(int(c.align));
    const int l = int(ColumnAlign::Left), c = int(ColumnAlign::Centre);
    // The column order here must agree with the order of BookRow::cells(), which the row tests
    // compare as code, name, short, group, sub-group and status. The status column has a width of
    // 0.
    QCOMPARE(got, (QStringList{QStringLiteral("PtyCode|Code|800|%1").arg(l), QStringLiteral("PtyName|Name|2891|%1").arg(l),
                               QStringLiteral("AcShort|Short|700|%1").arg(l), QStringLiteral("Type|Group|1600|%1").arg(l),
                               QStringLiteral("SubType|Sub Group|1600|%1").arg(l),
                               QStringLiteral("UpdateFlag|Status|0|%1").arg(c)}));
}

void TestBookMaster::rowsOfEachMode_data() {
    // A QTest column of this enum type needs the metatype declaration at the top, and QFETCH must
    // name the same type or the fetch fails.
    QTest::addColumn<BookMode>("mode");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Book") << BookMode::Book
                          << QStringList{"CASHBK|Cash Book|CASH|BOOK||", "JRNLBK|Journal Book|JRNL|BOOK|JOURNAL|"};
    // The groups come in name order, not code order: GEMPTY is last because its name is UNUSED
    // GROUP, although its code sorts before GEXPNS.
    QTest::newRow("Group") << BookMode::Group
                           << QStringList{"GBANK0|BANK||GROUP||", "GCASH0|CASH||GROUP||", "GEXPNS|EXPENSE||GROUP||",
                                          "GINDIR|INDIRECT EXP||GROUP|EXPENSE|", "GEMPTY|UNUSED GROUP||GROUP||"};
    // Accounts are ordered by group first: State Bank (BANK) precedes Postage and Rent (EXPENSE),
    // and Loss Carried (LIABILITY) ends the list. Sorting by name alone would put Loss Carried at
    // the top.
    QTest::newRow("Ldgr") << BookMode::Ldgr
                          << QStringList{"LSBI01|State Bank|SBI1|BANK||", "LPOST0|Postage||EXPENSE|INDIRECT EXP|",
                                         "LRENT0|Rent||EXPENSE||", "ZLSSCR|Loss Carried||LIABILITY||True"};
}

void TestBookMaster::rowsOfEachMode() {
    QFETCH(BookMode, mode);
    QFETCH(QStringList, expected);
    YearFile y;
    // Lower-case kinds, a padded name and a "False" flag show as the list shows them.
    y.exec(QStringLiteral("UPDATE Party SET Type = 'book', PtyName = 'Cash Book  ' WHERE PtyCode = 'CASHBK'"));
    QString error;
    // For Book mode the altered row must still read "CASHBK|Cash Book|CASH|BOOK||": the kind is
    // matched whatever its case and shown in capitals, and the trailing spaces are gone.
    QCOMPARE(shown(loadBookList(y.db(), mode, &error)), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each of these three codes is the first row of one mode's list, so the same update and
    // first() serve all three data rows. The stored "False" must come through as text, not turn
    // into a blank.
    y.exec(QStringLiteral("UPDATE Party SET UpdateFlag = 'False' WHERE PtyCode IN ('CASHBK', 'GBANK0', 'LSBI01')"));
    QCOMPARE(loadBookList(y.db(), mode).first().status, QStringLiteral("False"));
}

void TestBookMaster::choices() {
    YearFile y;
    QCOMPARE(bookGroupChoices(y.db(), BookMode::Book), QStringList{"BOOK"});
    QCOMPARE(bookGroupChoices(y.db(), BookMode::Group), QStringList{"GROUP"});
    // Ldgr mode offers the names of the groups, not their codes, with the entry for making a new
    // group placed first.
    QCOMPARE(bookGroupChoices(y.db(), BookMode::Ldgr),
             (QStringList{"[NEW GROUP]", "BANK", "CASH", "EXPENSE", "INDIRECT EXP", "UNUSED GROUP"}));
    // No value means that the group brings no sub-group list of its own, which differs from a list
    // holding just the blank choice. CASH, BANK and BOOK behave this way in either letter case.
    QVERIFY(!bookSubGroupChoices(y.db(), QStringLiteral("CASH")).has_value());
    QVERIFY(!bookSubGroupChoices(y.db(), QStringLiteral("bank")).has_value());
    QVERIFY(!bookSubGroupChoices(y.db(), QStringLiteral("BOOK")).has_value());
    // Choices are the names of rows filed under the group by SubType. Rent has EXPENSE as its Type
    // but no sub-group, so it is absent, while the group INDIRECT EXP has SubType EXPENSE and
    // appears. The leading blank lets the user leave the sub-group empty.
    QCOMPARE(*bookSubGroupChoices(y.db(), QStringLiteral("EXPENSE")), (QStringList{"", "INDIRECT EXP"}));
    QCOMPARE(*bookSubGroupChoices(y.db(), QStringLiteral("INDIRECT EXP")), (QStringList{"", "Postage"}));
    // For the kind GROUP the choices are all the groups, since a group may be filed under another
    // one. Lower case is accepted here too.
    QCOMPARE(*bookSubGroupChoices(y.db(), QStringLiteral("group")),
             (QStringList{"", "BANK", "CASH", "EXPENSE", "INDIRECT EXP", "UNUSED GROUP"}));
    // An apostrophe in a group name must not break the query; a name nobody uses simply yields the
    // blank choice.
    QCOMPARE(*bookSubGroupChoices(y.db(), QStringLiteral("O'Brien")), QStringList{""});
}

void TestBookMaster::leavingTheGroupList() {
    YearFile y;
    // The third argument tells whether an entry is being edited and the fourth is the sub-group
    // now in the box. Choosing the new-group entry only asks for the group form to be opened and
    // leaves the sub-group choices alone.
    const GroupLeave fresh = leaveGroupList(y.db(), QStringLiteral("[NEW GROUP]"), true, QStringLiteral("X"));
    QVERIFY(fresh.openNewGroup);
    QVERIFY(!fresh.subGroups.has_value());

    // Editing keeps the sub-group when the group's choices hold it.
    const GroupLeave kept = leaveGroupList(y.db(), QStringLiteral("EXPENSE"), true, QStringLiteral("indirect exp"));
    QVERIFY(!kept.openNewGroup);
    QCOMPARE(*kept.subGroups, (QStringList{"", "INDIRECT EXP"}));
    // The match ignores case, and the result takes the spelling from the list: "indirect exp"
    // comes back as "INDIRECT EXP".
    QCOMPARE(kept.subGroup, QStringLiteral("INDIRECT EXP"));
    const GroupLeave other = leaveGroupList(y.db(), QStringLiteral("BANK"), true, QStringLiteral("JOURNAL"));
    QVERIFY(!other.subGroups.has_value());  // the list stays as it is
    QCOMPARE(other.subGroup, QStringLiteral("JOURNAL"));
    // The choices under INDIRECT EXP are a blank and Postage, so the old sub-group is not among
    // them and is cleared.
    QCOMPARE(leaveGroupList(y.db(), QStringLiteral("INDIRECT EXP"), true, QStringLiteral("INDIRECT EXP")).subGroup,
             QString());
    // The same sub-group that was kept under EXPENSE while editing is cleared here, because the
    // flag says a new entry is being made.
    QCOMPARE(leaveGroupList(y.db(), QStringLiteral("EXPENSE"), false, QStringLiteral("INDIRECT EXP")).subGroup,
             QString());
}

void TestBookMaster::openForEdit() {
    YearFile y;
    ScriptedPrompter p;
    BookEntry books(y.db(), p, BookMode::Book);
    bool locked = false;
    // With no row selected, beginEdit refuses and raises no message that this test expects.
    QVERIFY(!books.beginEdit(nullptr, &locked));
    const auto cash = rowOf(y.db(), BookMode::Book, "CASHBK");
    QVERIFY(books.beginEdit(&*cash, &locked));
    QVERIFY(locked);  // the ledger uses it as a book
    QCOMPARE(books.vRecState(), QStringLiteral("Edit"));
    const auto journal = rowOf(y.db(), BookMode::Book, "JRNLBK");
    // The flag still holds true from the cash book, so this also proves that beginEdit writes
    // false for an unused book instead of leaving the old value.
    QVERIFY(books.beginEdit(&*journal, &locked));
    QVERIFY(!locked);

    BookEntry ledgers(y.db(), p, BookMode::Ldgr);
    p.expectMessage(QStringLiteral("You Can Not Edit This Entry.\nRecord Is Reserved By Software."), Icon::Critical);
    const auto reserved = rowOf(y.db(), BookMode::Ldgr, "ZLSSCR");
    // ZLSSCR carries the status "True", which marks it as reserved. The refusal must come before
    // the state changes, so vRecState stays empty and no edit is left open.
    QVERIFY(!ledgers.beginEdit(&*reserved, &locked));
    QCOMPARE(ledgers.vRecState(), QString());
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

void TestBookMaster::fieldChecks_data() {
    QTest::addColumn<BookMode>("mode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");  // empty: accepted
    // Icons travel as int so that no second metatype is needed. Accepted rows put 0 here, and the
    // value is not used because no message is then expected.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("after");    // the code box afterwards
    const int crit = int(Icon::Critical), warn = int(Icon::Exclamation);
    QTest::newRow("blank code") << BookMode::Book << "code" << "  " << "" << "Invalid Code." << crit << "  ";
    // Only the duplicate check empties the box. "cashbk" matches the listed CASHBK despite its
    // case, while blank or short codes stay as typed.
    QTest::newRow("listed code") << BookMode::Book << "code" << "cashbk" << "" << "Duplicate Code Found !" << warn << "";
    QTest::newRow("short code") << BookMode::Book << "code" << "BANK1" << "" << "Code must be 6 characters long."
                                << crit << "BANK1";
    QTest::newRow("code") << BookMode::Book << "code" << "BANKBK" << "" << "" << 0 << "BANKBK";
    // Only the listed rows are looked at: a group's code passes in Book mode.
    QTest::newRow("code of another list") << BookMode::Book << "code" << "GCASH0" << "" << "" << 0 << "GCASH0";
    QTest::newRow("blank name") << BookMode::Ldgr << "name" << " " << "" << "Name must can be blank." << crit << "";
    QTest::newRow("name") << BookMode::Ldgr << "name" << "Rent" << "" << "" << 0 << "";
    // A short that is not empty must have exactly the required length, whatever the group. Whether
    // an empty one is allowed depends on the group, as the rows below show.
    QTest::newRow("short of 3") << BookMode::Ldgr << "short" << "ABC" << "" << "Short must be 4 characters long."
                                << crit << "";
    QTest::newRow("book without short") << BookMode::Book << "short" << "" << "BOOK" << "Book Short can not be blank."
                                        << crit << "";
    // The lower-case "bank" shows that the group which makes the short compulsory is recognised
    // without regard to case.
    QTest::newRow("bank without short") << BookMode::Ldgr << "short" << "" << "bank"
                                        << "Book Short can not be blank." << crit << "";
    QTest::newRow("cash without short") << BookMode::Ldgr << "short" << "" << "CASH"
                                        << "Book Short can not be blank." << crit << "";
    QTest::newRow("expense without short") << BookMode::Ldgr << "short" << "" << "EXPENSE" << "" << 0 << "";
    QTest::newRow("group without short") << BookMode::Group << "short" << "" << "GROUP" << "" << 0 << "";
    QTest::newRow("blank group") << BookMode::Ldgr << "group" << "" << "" << "Group can not be blank." << crit << "";
    QTest::newRow("group") << BookMode::Ldgr << "group" << "EXPENSE" << "" << "" << 0 << "";
}

void TestBookMaster::fieldChecks() {
    QFETCH(BookMode, mode);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, group);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, after);
    YearFile y;
    ScriptedPrompter p;
    // Without a queued message, any prompt from the validator is meant to count as a problem in
    // p.ok(), so accepted rows also test for silence.
    if (!message.isEmpty())
        p.expectMessage(message, Icon(icon));
    BookEntry e(y.db(), p, mode);
    e.beginAdd();
    bool ok = false;
    if (field == "code") {
        QString code = value;
        // validateCode takes the code by reference because it may clear it, hence the local copy.
        // The second argument is what limits the duplicate check to this mode's list.
        ok = e.validateCode(code, codesOf(loadBookList(y.db(), mode)));
        QCOMPARE(code, after);
    } else if (field == "name") {
        ok = e.validateName(value);
    } else if (field == "short") {
        ok = e.validateShort(value, group);
    } else {
        ok = e.validateGroup(value);
    }
    // An empty expected message stands for acceptance, so the returned flag and the presence of a
    // message must always agree.
    QCOMPARE(ok, message.isEmpty());
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

void TestBookMaster::addAccount_data() {
    QTest::addColumn<BookMode>("mode");
    QTest::addColumn<QStringList>("entry");  // code, name, short, group, sub-group
    QTest::addColumn<QString>("stored");
    // The blanks around the code and name are not stored: " BANKBK" has seven characters as typed
    // and passes the length rule of six only once trimmed.
    QTest::newRow("book") << BookMode::Book << QStringList{" BANKBK", " Bank Book ", "BNK1", "BOOK", ""}
                          << "BANKBK|Bank Book|BNK1|BOOK|";
    QTest::newRow("journal") << BookMode::Book << QStringList{"JV0002", "Journal 2", "JRN2", "BOOK", "JOURNAL"}
                             << "JV0002|Journal 2|JRN2|BOOK|JOURNAL";
    QTest::newRow("group") << BookMode::Group << QStringList{"GINCOM", "INCOME", "", "GROUP", "INDIRECT EXP"}
                           << "GINCOM|INCOME||GROUP|INDIRECT EXP";
    QTest::newRow("ledger") << BookMode::Ldgr << QStringList{"LTEL00", "Telephone", "", "EXPENSE", "INDIRECT EXP"}
                            << "LTEL00|Telephone||EXPENSE|INDIRECT EXP";
    QTest::newRow("bank") << BookMode::Ldgr << QStringList{"LHDFC0", "HDFC Bank", "HDF1", "BANK", ""}
                          << "LHDFC0|HDFC Bank|HDF1|BANK|";
}

void TestBookMaster::addAccount() {
    QFETCH(BookMode, mode);
    QFETCH(QStringList, entry);
    QFETCH(QString, stored);
    YearFile y;
    ScriptedPrompter p;
    // A successful save holds two exchanges: the question, then the confirmation after the answer
    // Yes.
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    BookEntry e(y.db(), p, mode);
    e.beginAdd();
    QCOMPARE(e.save(entry[0], entry[1], entry[2], entry[3], entry[4]), BookEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(e.vRecState(), QString());
    const QString code = entry[0].trimmed();
    // In SQLite, joining NULL with || makes the whole result NULL. The comparison therefore also
    // proves that an empty short or sub-group is stored as an empty string and not as NULL.
    QCOMPARE(y.value(QStringLiteral("SELECT PtyCode || '|' || PtyName || '|' || AcShort || '|' || Type || '|' || "
                                    "SubType FROM Party WHERE PtyCode = ?"),
                     {code})
                 .toString(),
             stored);
    // It is listed in its own mode only.
    for (BookMode m : {BookMode::Book, BookMode::Group, BookMode::Ldgr})
        QCOMPARE(codesOf(loadBookList(y.db(), m)).contains(code), m == mode);
}

void TestBookMaster::saveRefusals_data() {
    QTest::addColumn<BookMode>("mode");
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank code") << BookMode::Book << QStringList{" ", "Bank", "BNK1", "BOOK", ""}
                                << "Incomplete Information.";
    QTest::newRow("blank name") << BookMode::Ldgr << QStringList{"LTEL00", "  ", "", "EXPENSE", ""}
                                << "Incomplete Information.";
    QTest::newRow("blank group") << BookMode::Ldgr << QStringList{"LTEL00", "Tel", "", " ", ""}
                                 << "Incomplete Information.";
    // "[NEW GROUP]" is an entry of the choice list and not a group, so it counts as no group at
    // all.
    QTest::newRow("new group chosen") << BookMode::Ldgr << QStringList{"LTEL00", "Tel", "", "[NEW GROUP]", ""}
                                      << "Incomplete Information.";
    // The group decides which list an account belongs to. Saving BOOK from the group form, or
    // "group" from the ledger form, would create a row that its own form does not list, so both
    // are refused.
    QTest::newRow("book in the group list") << BookMode::Group << QStringList{"GBOOK0", "Books", "", "BOOK", ""}
                                            << "Incomplete Information.";
    QTest::newRow("group in the ledger list") << BookMode::Ldgr << QStringList{"GX0000", "X", "", "group", ""}
                                              << "Incomplete Information.";
    QTest::newRow("book without short") << BookMode::Book << QStringList{"BANKBK", "Bank", " ", "BOOK", ""}
                                        << "Book Short must be entered.";
    // A cash or bank account outside Book mode needs a short as well, but save words the refusal
    // differently from validateShort.
    QTest::newRow("cash without short") << BookMode::Ldgr << QStringList{"LPETTY", "Petty", "", "CASH", ""}
                                        << "Book Short must be entered in 'CASH Or BANK' Group.";
    QTest::newRow("code of 5") << BookMode::Book << QStringList{"BANK1", "Bank", "BNK1", "BOOK", ""}
                               << "Code must be 6 characters long.";
    QTest::newRow("short of 3") << BookMode::Ldgr << QStringList{"LTEL00", "Tel", "TEL", "EXPENSE", ""}
                                << "Short must be 4 characters long.";
}

void TestBookMaster::saveRefusals() {
    QFETCH(BookMode, mode);
    QFETCH(QStringList, entry);
    QFETCH(QString, message);
    YearFile y;
    ScriptedPrompter p;
    // No "Save Entry ?" is queued: the checks in save run before the question, so an entry that
    // cannot be stored is never put to the user.
    p.expectMessage(message, Icon::Critical);
    BookEntry e(y.db(), p, mode);
    e.beginAdd();
    QCOMPARE(e.save(entry[0], entry[1], entry[2], entry[3], entry[4]), BookEntry::SaveResult::Stay);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(e.vRecState(), QStringLiteral("Add"));
    // The fixture starts with 19 rows in Party, so an unchanged count shows that nothing was
    // inserted.
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestBookMaster::saveAnswers() {
    YearFile y;
    ScriptedPrompter p;
    // Cancel goes back to the open entry, while No drops it. The same BookEntry takes both answers
    // in turn, which works only because the first one leaves the state at "Add".
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Cancel)
        .expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::No);
    BookEntry e(y.db(), p, BookMode::Book);
    e.beginAdd();
    QCOMPARE(e.save("BANKBK", "Bank", "BNK1", "BOOK", ""), BookEntry::SaveResult::Stay);
    QCOMPARE(e.vRecState(), QStringLiteral("Add"));
    QCOMPARE(e.save("BANKBK", "Bank", "BNK1", "BOOK", ""), BookEntry::SaveResult::Abandoned);
    QCOMPARE(e.vRecState(), QString());
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestBookMaster::codeOfAnotherKindIsRefusedByTheKey() {
    // The list check passed (a book's code is not in the ledger list); the
    // key of Party refuses it and the entry row stays open.
    YearFile y;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("UNIQUE constraint failed: Party.PtyCode"), Icon::Critical);
    BookEntry e(y.db(), p, BookMode::Ldgr);
    e.beginAdd();
    // The clash is found although the case differs: "cashbk" is refused because of the stored
    // CASHBK. The database's own text reaches the user as the message.
    QCOMPARE(e.save("cashbk", "Another", "", "EXPENSE", ""), BookEntry::SaveResult::Stay);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(e.vRecState(), QStringLiteral("Add"));
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = 'CASHBK'")).toString(),
             QStringLiteral("Cash Book"));
    // A depth of 0 after the failure shows that the transaction was closed; one left open would
    // catch whatever is written next.
    QCOMPARE(y.db().transactionDepth(), 0);
}

void TestBookMaster::renameCopiesIntoTheLedger() {
    YearFile y;
    // The first row holds the account code in lower case and must still receive the new name. The
    // second has the account only as its BookCode and belongs to Rent, so its name must not
    // change.
    y.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, PtyCode, PtyName, DAmt) VALUES "
                          "('Jrnl', 'JRNLBK', 'lpost0', 'Postage', 7), ('Jrnl', 'LPOST0', 'LRENT0', 'Rent', 8)"));
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    BookEntry e(y.db(), p, BookMode::Ldgr);
    const auto row = rowOf(y.db(), BookMode::Ldgr, "LPOST0");
    QVERIFY(e.beginEdit(&*row));
    // The code box is locked on edit: what it holds does not matter.
    QCOMPARE(e.save("XXXXXX", " Courier & Post ", "", row->group, row->subGroup), BookEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName || '|' || Type || '|' || SubType FROM Party WHERE PtyCode = 'LPOST0'"))
                 .toString(),
             QStringLiteral("Courier & Post|EXPENSE|INDIRECT EXP"));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'XXXXXX'")), 0);
    // The first entry is the fixture's own posting to Rent and the other two are those inserted
    // above. Only the posting whose PtyCode is the renamed account has changed, and the stored
    // name is trimmed.
    QCOMPARE(y.value(QStringLiteral("SELECT group_concat(PtyCode || ':' || PtyName, ',') FROM Ledger")).toString(),
             QStringLiteral("LRENT0:Rent,lpost0:Courier & Post,LRENT0:Rent"));
}

void TestBookMaster::saveIsAllOrNothing() {
    YearFile y;
    // SQLite fires this trigger once for each row being updated, so the account under test must
    // have a posting. LRENT0 has one in the fixture; for an account without postings the save
    // would go through.
    y.exec(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON Ledger BEGIN SELECT RAISE(ABORT, 'ledger is locked'); END"));
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("ledger is locked"), Icon::Critical);
    BookEntry e(y.db(), p, BookMode::Ldgr);
    const auto row = rowOf(y.db(), BookMode::Ldgr, "LRENT0");
    QVERIFY(e.beginEdit(&*row));
    QCOMPARE(e.save(row->code, "Office Rent", "RENT", row->group, row->subGroup), BookEntry::SaveResult::Stay);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(e.vRecState(), QStringLiteral("Edit"));
    QCOMPARE(y.db().transactionDepth(), 0);
    // Both the name and the short must be back at their old values. COALESCE is needed because a
    // NULL short would turn the joined text into NULL.
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName || '|' || COALESCE(AcShort, '') FROM Party WHERE PtyCode = 'LRENT0'"))
                 .toString(),
             QStringLiteral("Rent|"));
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName FROM Ledger WHERE PtyCode = 'LRENT0'")).toString(),
             QStringLiteral("Rent"));
}

void TestBookMaster::accountUsedAsBookKeepsItsGroup() {
    // Receipts are entered in the bank account: its group is locked.
    YearFile y;
    y.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, PtyCode) VALUES ('Rcpt', 'LSBI01', 'C001')"));
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    BookEntry e(y.db(), p, BookMode::Ldgr);
    const auto row = rowOf(y.db(), BookMode::Ldgr, "LSBI01");
    bool locked = false;
    QVERIFY(e.beginEdit(&*row, &locked));
    QVERIFY(locked);
    // The entry asks for CASH, yet the save succeeds and just keeps BANK. The lock is thus
    // enforced in save itself and does not rely on the form disabling the group box.
    QCOMPARE(e.save(row->code, "SBI Main", "SBI1", "CASH", ""), BookEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName || '|' || Type FROM Party WHERE PtyCode = 'LSBI01'")).toString(),
             QStringLiteral("SBI Main|BANK"));
}

void TestBookMaster::editStaysInItsMode() {
    // A book form never updates a group's row, nor a client's.
    YearFile y;
    for (const QString& code : {QStringLiteral("GEMPTY"), QStringLiteral("C001")}) {
        ScriptedPrompter p;
        p.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Account ") + code + QStringLiteral(" is not in this list any more."),
                           Icon::Critical);
        BookEntry e(y.db(), p, BookMode::Book);
        // The row is built by hand with nothing but a code, since the Book list would never supply
        // these accounts. beginEdit accepts it, so the check that matters is the one save makes
        // against the table.
        BookRow row;
        row.code = code;
        QVERIFY(e.beginEdit(&row));
        // Name, short and group are all valid for a book, so the entry passes the field checks and
        // the refusal can only come from the account's kind.
        QCOMPARE(e.save(code, "Renamed", "RNMD", "BOOK", ""), BookEntry::SaveResult::Stay);
        QVERIFY2(p.ok(), qPrintable(p.problems()));
    }
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyName = 'Renamed'")), 0);
}

void TestBookMaster::remove_data() {
    QTest::addColumn<BookMode>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("setup");    // SQL run first, or empty
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("book with postings")
        << BookMode::Book << "CASHBK" << "" << "Book : Cash Book"
        << QStringLiteral("Book Contains Entries In Ledger.") + kNoDelete << false;
    // JRNLBK has no postings in the fixture, which makes it the book that can be deleted.
    QTest::newRow("unused book") << BookMode::Book << "JRNLBK" << "" << "Book : Journal Book"
                                 << "Book Deleted Sucessfully." << true;
    QTest::newRow("account with postings")
        << BookMode::Ldgr << "LRENT0" << "" << "Ldgr : Rent"
        << QStringLiteral("Ledger/Group Contains Entries In Ledger.") + kNoDelete << false;
    // An account is in use when it appears as a BookCode too, not just as a PtyCode. The
    // lower-case 'lsbi01' must still be found.
    QTest::newRow("account used as a book")
        << BookMode::Ldgr << "LSBI01" << "INSERT INTO Ledger (Type, BookCode, PtyCode) VALUES ('Rcpt', 'lsbi01', 'C001')"
        << "Ldgr : State Bank" << QStringLiteral("Ledger/Group Contains Entries In Ledger.") + kNoDelete << false;
    QTest::newRow("unused account") << BookMode::Ldgr << "LPOST0" << "" << "Ldgr : Postage"
                                    << "Ledger/Group Deleted Sucessfully." << true;
    QTest::newRow("group of accounts")
        << BookMode::Group << "GEXPNS" << "" << "Group : EXPENSE"
        << QStringLiteral("Ledger/Group Has Accounts Filed Under It.") + kNoDelete << false;
    // Accounts refer to groups by name, not code. INDIRECT EXP is nobody's Type here, but Postage
    // has it as SubType, and that alone blocks the delete.
    QTest::newRow("group named as a sub-group")
        << BookMode::Group << "GINDIR" << "" << "Group : INDIRECT EXP"
        << QStringLiteral("Ledger/Group Has Accounts Filed Under It.") + kNoDelete << false;
    QTest::newRow("group named in another case")
        << BookMode::Group << "GEMPTY" << "UPDATE Party SET Type = 'unused group' WHERE PtyCode = 'LPOST0'"
        << "Group : UNUSED GROUP" << QStringLiteral("Ledger/Group Has Accounts Filed Under It.") + kNoDelete << false;
    // The lookup by name covers ordinary accounts as well: once a row has 'Postage' as its
    // SubType, the account of that name cannot go.
    QTest::newRow("account named as a sub-group")
        << BookMode::Ldgr << "LPOST0" << "UPDATE Party SET SubType = 'Postage' WHERE PtyCode = 'GBANK0'"
        << "Ldgr : Postage" << QStringLiteral("Ledger/Group Has Accounts Filed Under It.") + kNoDelete << false;
    QTest::newRow("unused group") << BookMode::Group << "GEMPTY" << "" << "Group : UNUSED GROUP"
                                  << "Ledger/Group Deleted Sucessfully." << true;
    // From here on the ledger is not involved. Each setup puts the code in one column of another
    // table, here Trade.Seller, and the delete must be refused so that no record is left pointing
    // at a missing account.
    QTest::newRow("account of a trade")
        << BookMode::Ldgr << "LSBI01" << "INSERT INTO Trade (ExCode, Buyer, Seller) VALUES ('NSE-FO', 'C001', 'LSBI01')"
        << "Ldgr : State Bank" << QStringLiteral("Ledger/Group Is Used In Other Records.") + kNoDelete << false;
    QTest::newRow("account of the charges master")
        << BookMode::Ldgr << "LPOST0" << "INSERT INTO ChrgMast (ExCode, ChrgCd, GLCode) VALUES ('NSE-FO', 'CH3', 'LPOST0')"
        << "Ldgr : Postage" << QStringLiteral("Ledger/Group Is Used In Other Records.") + kNoDelete << false;
    QTest::newRow("account of a terminal")
        << BookMode::Ldgr << "LPOST0"
        << "INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, BrokerCode) VALUES ('NSE-FO', '9', 'C001', 'LPOST0')"
        << "Ldgr : Postage" << QStringLiteral("Ledger/Group Is Used In Other Records.") + kNoDelete << false;
    QTest::newRow("book of the commission register")
        << BookMode::Book << "JRNLBK" << "INSERT INTO CmsnReg (ExCode, PtyCode) VALUES ('NSE-FO', 'JRNLBK')"
        << "Book : Journal Book" << QStringLiteral("Book Is Used In Other Records.") + kNoDelete << false;
}

void TestBookMaster::remove() {
    QFETCH(BookMode, mode);
    QFETCH(QString, code);
    QFETCH(QString, setup);
    QFETCH(QString, question);
    QFETCH(QString, message);
    QFETCH(bool, deleted);
    YearFile y;
    if (!setup.isEmpty())
        y.exec(setup);
    // Read after the setup has run, so the row passed to remove reflects any change the setup
    // made.
    const auto row = rowOf(y.db(), mode, code);
    QVERIFY(row.has_value());
    ScriptedPrompter p;
    // The question is expected in refused cases too, because the user confirms first and then
    // learns that the account is in use.
    p.expectYesNo(QStringLiteral("Delete Entry ?\n") + question, Answer::Yes)
        .expectMessage(message, deleted ? Icon::Information : Icon::Critical);
    BookEntry e(y.db(), p, mode);
    QCOMPARE(e.remove(&*row), deleted ? BookEntry::DeleteResult::Deleted : BookEntry::DeleteResult::InUse);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = ?"), {code}), deleted ? 0 : 1);
    // The total guards against deleting too much: a successful delete takes exactly one row, from
    // 19 to 18.
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), deleted ? 18 : 19);
    QCOMPARE(y.db().transactionDepth(), 0);
}

void TestBookMaster::removeReservedOrDeclined() {
    YearFile y;
    ScriptedPrompter p;
    BookEntry e(y.db(), p, BookMode::Ldgr);
    // With nothing selected, remove returns before it asks anything, so the call comes ahead of
    // the queued prompts.
    QCOMPARE(e.remove(nullptr), BookEntry::DeleteResult::NothingSelected);
    p.expectMessage(QStringLiteral("You Can Not Delete This Entry.\nRecord Is Reserved By Software."), Icon::Critical)
        .expectYesNo(QStringLiteral("Delete Entry ?\nLdgr : Postage"), Answer::No);
    const auto reserved = rowOf(y.db(), BookMode::Ldgr, "ZLSSCR");
    // A reserved record is refused outright, with no delete question. The declined case below is
    // the reverse: a question, but no message after it.
    QCOMPARE(e.remove(&*reserved), BookEntry::DeleteResult::Reserved);
    const auto postage = rowOf(y.db(), BookMode::Ldgr, "LPOST0");
    QCOMPARE(e.remove(&*postage), BookEntry::DeleteResult::Declined);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestBookMaster::failingDeleteIsReported() {
    YearFile y;
    // Makes the DELETE statement itself fail. The test uses GEMPTY because nothing refers to it,
    // so the in-use checks pass and the statement is reached.
    y.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Party BEGIN SELECT RAISE(ABORT, 'accounts are kept'); END"));
    ScriptedPrompter p;
    p.expectYesNo(QStringLiteral("Delete Entry ?\nGroup : UNUSED GROUP"), Answer::Yes)
        .expectMessage(QStringLiteral("accounts are kept"), Icon::Critical);
    BookEntry e(y.db(), p, BookMode::Group);
    const auto row = rowOf(y.db(), BookMode::Group, "GEMPTY");
    // Failed is kept apart from InUse: the rules allowed the delete, but the database did not. The
    // database's text is shown, the row remains and the transaction is closed.
    QCOMPARE(e.remove(&*row), BookEntry::DeleteResult::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'GEMPTY'")), 1);
    QCOMPARE(y.db().transactionDepth(), 0);
}

// Builds a main with a QCoreApplication, so no display is needed; the prompts go to
// ScriptedPrompter instead of dialogs. The moc file is included after it because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBookMaster)
#include "tst_bookmaster.moc"
