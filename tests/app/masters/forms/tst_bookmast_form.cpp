// Books, groups and ledger accounts on screen: each mode's rows and choices
// (two windows in different modes kept apart), the keys (F9, F5, F3, Alt+D,
// Alt+R; Esc without action), Enter through the entry row with its checks,
// the group list's sub-group choices, "[NEW GROUP]", saving (a rename seen in
// the list), No and Cancel, and deletes refused while the account is used.

#include "AccountScreens.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "frmBookMast.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Puts a form on top of the accounts fixture, which supplies the context, services and scripted
// prompter. The form is a member of the derived struct, so it is destroyed before the fixture it
// was built with. Tests queue the prompts they expect before the key that raises them, then check
// prompter.ok().
struct Screen : mastersfixture::AccountScreens {
    std::unique_ptr<frmBookMast> form;

    // The mode is set after the form is shown. The wait matters because the key helpers and focus
    // checks need an active window; it gives false on a timeout, so callers wrap it in QVERIFY.
    bool open(const QString& state) {
        form = std::make_unique<frmBookMast>(ctx, services);
        form->show();
        form->setVState(state);
        return QTest::qWaitForWindowActive(form.get());
    }
    // Reads column 0 of the top-level rows from top to bottom, so a comparison checks the order as
    // well as the rows. Without an argument it reads this Screen's own form; twoWindowsKeptApart
    // passes its second window.
    QStringList codes(const frmBookMast* f = nullptr) const {
        const frmBookMast* w = f ? f : form.get();
        QStringList out;
        for (int i = 0; i < w->lvwBookView->topLevelItemCount(); ++i)
            out << w->lvwBookView->topLevelItem(i)->text(0);
        return out;
    }
    // Picks a row by its code, so the tests do not depend on where sorting puts it.
    void select(const QString& code) { form->lvwBookView->selectRow(form->lvwBookView->rowByKey(code)); }
    // Sends the key where a user's typing would go. If nothing has the focus, or the focus is in
    // another window or on the form itself, the list gets the key, so it cannot end up in a second
    // open window.
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QWidget* target = QApplication::focusWidget();
        if (!target || !form->isAncestorOf(target))
            target = form->lvwBookView;
        QTest::keyClick(target, Qt::Key(k), mods);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
};

// Blank entries are kept, so an empty first choice shows up as "" in the comparison.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// The tests each build their own Screen, so no open entry or queued prompt carries over from one
// to the next. QtTest runs modesListTheirOwnRows once for each row of its _data function.
class TestBookMastForm : public QObject {
    Q_OBJECT
private slots:
    void modesListTheirOwnRows_data();
    void modesListTheirOwnRows();
    void twoWindowsKeptApart();
    void keysFollowTheEntryRow();
    void addLedgerThroughEnter();
    void codeAndShortChecks();
    void renameSeenInTheList();
    void usedBookOpensLockedAndIsNotDeleted();
    void deletesAndRefusals();
    void saveNoAndCancel();
    void newGroupOpensAGroupWindowAdding();
};

// The expected codes are in display order, and that order fits the names, not the codes: GEMPTY
// comes after GINDIR because it is called UNUSED GROUP.
void TestBookMastForm::modesListTheirOwnRows_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("subGroups");
    QTest::newRow("Book") << "Book" << "Book Master" << QStringList{"CASHBK", "JRNLBK"} << QStringList{"BOOK"}
                          << QStringList{"JOURNAL"};
    QTest::newRow("Group") << "Group" << "Group Master"
                           << QStringList{"GBANK0", "GCASH0", "GEXPNS", "GINDIR", "GEMPTY"} << QStringList{"GROUP"}
                           << QStringList{};
    // "[NEW GROUP]" must stay the first choice here, since newGroupOpensAGroupWindowAdding picks
    // it by index 0. Sub-groups start empty because they depend on the group chosen during entry.
    QTest::newRow("Ldgr") << "Ldgr" << "General Ledger Master" << QStringList{"LSBI01", "LPOST0", "LRENT0", "ZLSSCR"}
                          << QStringList{"[NEW GROUP]", "BANK", "CASH", "EXPENSE", "INDIRECT EXP", "UNUSED GROUP"}
                          << QStringList{};
}

void TestBookMastForm::modesListTheirOwnRows() {
    QFETCH(QString, state);
    QFETCH(QString, caption);
    QFETCH(QStringList, codes);
    Screen s;
    QVERIFY(s.open(state));
    QCOMPARE(s.form->vState(), state);
    QCOMPARE(s.form->windowTitle(), caption);
    QCOMPARE(s.form->lblHead->text(), caption.toUpper());
    QCOMPARE(s.codes(), codes);
    // QTEST compares with the named column of the current data row, which is why groups and
    // subGroups are not fetched above.
    QTEST(items(s.form->cmbType), "groups");
    QTEST(items(s.form->cmbSubType), "subGroups");
    // The hidden column still counts as part of a row: addLedgerThroughEnter reads six texts,
    // indexes 0 to 5, the last of them from this column.
    QVERIFY(s.form->lvwBookView->isColumnHidden(5));
    // The list draws again after the load.
    QVERIFY(s.form->lvwBookView->updatesEnabled());
    QVERIFY(s.form->lvwBookView->viewport()->updatesEnabled());
    QVERIFY(s.form->frBookEntry->isHidden());
    QVERIFY(!s.form->actions.value("Save")->isEnabled());
    // Whatever a caller passes, the mode decides.
    s.form->SetDataSource(QStringLiteral("Type = 'CUSTOMER'"));
    // A filter for customers leaves the mode's own rows in place, so a caller cannot make the
    // window list accounts of another kind.
    QCOMPARE(s.codes(), codes);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestBookMastForm::twoWindowsKeptApart() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Book")));
    // Both windows share one context and one database, so the mode has to be kept in each window.
    // This one is declared after the Screen and is therefore destroyed before the fixture it uses.
    frmBookMast groups(s.ctx, s.services);
    groups.setVState(QStringLiteral("Group"));
    QCOMPARE(s.codes(&groups).size(), 5);
    // A book added in the book window is no group.
    s.key(Qt::Key_F9);
    s.form->mskBookCode->setText(QStringLiteral("BANKBK"));
    s.form->mskBookName->setText(QStringLiteral("Bank Book"));
    s.form->mskBookShort->setText(QStringLiteral("BANK"));
    // Both prompts are queued in the order they appear, before F3: the key click returns only
    // after the question and the message have been answered.
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    s.key(Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The new book takes its sorted place at the top; it is not added at the end.
    QCOMPARE(s.codes(), QStringList({"BANKBK", "CASHBK", "JRNLBK"}));
    // Makes the group window fetch its rows again, so that the 5 below is not merely the list read
    // before the book was saved.
    groups.SetDataSource(QString());
    QCOMPARE(s.codes(&groups).size(), 5);
    // The type comes from the window's mode, as the test chose no group; the sub-group is stored
    // as an empty text.
    QCOMPARE(s.rows("SELECT Type, SubType, AcShort FROM Party WHERE PtyCode = 'BANKBK'"),
             (QList<QVariantList>{{"BOOK", "", "BANK"}}));
}

// Goes through the keys in three states: browsing, with the entry row open, and closing while an
// entry is still open. No prompt is queued anywhere, so the prompter checks cover the keys that
// should stay silent.
void TestBookMastForm::keysFollowTheEntryRow() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Ldgr")));
    // F3 does nothing while browsing; Esc has no action.
    s.key(Qt::Key_F3);
    s.key(Qt::Key_Escape);
    QVERIFY(s.form->isVisible());
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->vRecState(), QStringLiteral("Add"));
    QVERIFY(s.form->frBookEntry->isVisible());
    QCOMPARE(s.form->mskBookCode->text(), QString());
    QCOMPARE(s.form->cmbType->currentIndex(), -1);
    // The focus is polled instead of read once, as it may arrive only after further events have
    // run.
    QTRY_COMPARE(s.focus(), s.form->mskBookCode);
    // Add, Edit and Delete are off while the row is open; Esc leaves it open.
    for (const char* name : {"Add", "Edit", "Delete"})
        QVERIFY(!s.form->actions.value(name)->isEnabled());
    QVERIFY(s.form->actions.value("Save")->isEnabled());
    // These keys are pressed with a new entry open. If one of them got through, the state would no
    // longer be "Add" or a prompt would turn up that nobody queued.
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F5);
    s.key(Qt::Key_D, Qt::AltModifier);
    s.key(Qt::Key_Escape);
    QCOMPARE(s.form->vRecState(), QStringLiteral("Add"));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Alt+R closes at any time without saving.
    s.key(Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// Walks the whole entry row with Enter alone: code, name, short, group, sub-group, then the save
// question. Each field must hand the focus on only when its own check passes.
void TestBookMastForm::addLedgerThroughEnter() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Ldgr")));
    s.key(Qt::Key_F9);
    QTRY_COMPARE(s.focus(), s.form->mskBookCode);
    QTest::keyClicks(s.form->mskBookCode, QStringLiteral("LTEL01"));
    QTest::keyClick(s.form->mskBookCode, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->mskBookName);
    QTest::keyClicks(s.form->mskBookName, QStringLiteral("Telephone"));
    QTest::keyClick(s.form->mskBookName, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->mskBookShort);
    // An empty short passes here because no group has been chosen yet. With the group CASH the
    // same key is refused, as codeAndShortChecks shows.
    QTest::keyClick(s.form->mskBookShort, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->cmbType);
    // A new entry starts with no group chosen (index -1), so Enter is refused and the focus must
    // stay in the list.
    s.prompter.expectMessage(QStringLiteral("Group can not be blank."), Icon::Critical);
    QTest::keyClick(s.form->cmbType, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->cmbType);
    // Leaving the group list: the accounts filed under the group.
    s.form->cmbType->setCurrentText(QStringLiteral("EXPENSE"));
    QTest::keyClick(s.form->cmbType, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->cmbSubType);
    // The choices are filled from the chosen group, after a blank one that allows no sub-group.
    // That puts INDIRECT EXP at index 1, which the next line picks.
    QCOMPARE(items(s.form->cmbSubType), QStringList({"", "INDIRECT EXP"}));
    s.form->cmbSubType->setCurrentIndex(1);
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    // Enter in the last field starts the same save question that F3 does.
    QTest::keyClick(s.form->cmbSubType, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // An empty record state means browsing. The hidden entry row and the enabled Add action must
    // change together with it.
    QCOMPARE(s.form->vRecState(), QString());
    QVERIFY(s.form->frBookEntry->isHidden());
    QVERIFY(s.form->actions.value("Add")->isEnabled());
    QCOMPARE(s.rows("SELECT PtyName, Type, SubType, AcShort FROM Party WHERE PtyCode = 'LTEL01'"),
             (QList<QVariantList>{{"Telephone", "EXPENSE", "INDIRECT EXP", ""}}));
    // The saved account is the current row afterwards, so the user sees the entry just made
    // without searching for it.
    QCOMPARE(MasterListView::textsOf(s.form->lvwBookView->currentItem()),
             QStringList({"LTEL01", "Telephone", "", "EXPENSE", "INDIRECT EXP", ""}));
}

void TestBookMastForm::codeAndShortChecks() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Ldgr")));
    s.key(Qt::Key_F9);
    // The last member is the text the field must hold after the refusal. A duplicate is cleared,
    // while a blank or short code is left to be corrected. "lrent0" matches LRENT0 whatever its
    // case, and "LAB12" fails with 5 characters out of 6.
    const struct {
        QString typed;
        QString message;
        Icon icon;
        QString left;
    } codes[] = {
        {"   ", "Invalid Code.", Icon::Critical, "   "},
        {"lrent0", "Duplicate Code Found !", Icon::Exclamation, ""},
        {"LAB12", "Code must be 6 characters long.", Icon::Critical, "LAB12"},
    };
    for (const auto& c : codes) {
        s.form->mskBookCode->setText(c.typed);
        s.prompter.expectMessage(c.message, c.icon);
        QTest::keyClick(s.form->mskBookCode, Qt::Key_Return);
        QVERIFY2(s.prompter.ok(), qPrintable(c.typed + ": " + s.prompter.problems()));
        QCOMPARE(s.form->mskBookCode->text(), c.left);
        QCOMPARE(s.focus(), s.form->mskBookCode);
    }
    // Six characters and not yet in use, so this code passes with no message and the test can go
    // on to the name.
    s.form->mskBookCode->setText(QStringLiteral("LCASH2"));
    QTest::keyClick(s.form->mskBookCode, Qt::Key_Return);
    s.prompter.expectMessage(QStringLiteral("Name must can be blank."), Icon::Critical);
    QTest::keyClick(s.form->mskBookName, Qt::Key_Return);
    s.form->mskBookName->setText(QStringLiteral("Petty Cash"));
    QTest::keyClick(s.form->mskBookName, Qt::Key_Return);
    // Three characters where four are needed; the length is checked even though no group has been
    // chosen yet.
    s.form->mskBookShort->setText(QStringLiteral("PC1"));
    s.prompter.expectMessage(QStringLiteral("Short must be 4 characters long."), Icon::Critical);
    QTest::keyClick(s.form->mskBookShort, Qt::Key_Return);
    // A ledger account of the cash group needs its short.
    s.form->cmbType->setCurrentText(QStringLiteral("CASH"));
    // The group is already CASH at this point, and that is what turns the blank short from allowed
    // into refused.
    s.form->mskBookShort->clear();
    s.prompter.expectMessage(QStringLiteral("Book Short can not be blank."), Icon::Critical);
    QTest::keyClick(s.form->mskBookShort, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->mskBookShort);
    // F3 without the short: refused, the focus goes to the short.
    s.prompter.expectMessage(QStringLiteral("Book Short must be entered in 'CASH Or BANK' Group."), Icon::Critical);
    // Moves the focus away from the short first, so that finding it there afterwards proves the
    // refused save put it back.
    s.form->mskBookCode->setFocus();
    QTest::keyClick(s.form->mskBookCode, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.focus(), s.form->mskBookShort);
    // A save refused by a check must write no part of the account.
    QCOMPARE(s.count("SELECT count(*) FROM Party WHERE PtyCode = 'LCASH2'"), 0);
}

// Edits an account from F5 to the saved row, then opens a new entry to show that nothing of the
// edit is left behind.
void TestBookMastForm::renameSeenInTheList() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Ldgr")));
    s.select(QStringLiteral("LPOST0"));
    s.key(Qt::Key_F5);
    QCOMPARE(s.form->vRecState(), QStringLiteral("Edit"));
    // The code identifies the account, so an edit locks it. The group stays open here, unlike for
    // the book in usedBookOpensLockedAndIsNotDeleted.
    QVERIFY(!s.form->mskBookCode->isEnabled());
    QVERIFY(s.form->cmbType->isEnabled());
    QCOMPARE(s.form->mskBookCode->text(), QStringLiteral("LPOST0"));
    QCOMPARE(s.form->cmbType->currentText(), QStringLiteral("EXPENSE"));
    QCOMPARE(s.form->cmbSubType->currentText(), QStringLiteral("INDIRECT EXP"));
    QTRY_COMPARE(s.focus(), s.form->mskBookName);
    s.form->mskBookName->setText(QStringLiteral("Postage & Courier"));
    QTest::keyClick(s.form->mskBookName, Qt::Key_Return);
    QTest::keyClick(s.form->mskBookShort, Qt::Key_Return);
    // Leaving the group list keeps the sub-group chosen.
    QTest::keyClick(s.form->cmbType, Qt::Key_Return);
    QCOMPARE(s.form->cmbSubType->currentText(), QStringLiteral("INDIRECT EXP"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry Updated Sucessfully."), Icon::Information);
    s.key(Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The row is looked up again by its code, which the rename does not change, and the current
    // row must still be the edited account.
    QCOMPARE(s.form->lvwBookView->rowByKey("LPOST0")->text(1), QStringLiteral("Postage & Courier"));
    QCOMPARE(s.form->lvwBookView->currentKey(), QStringLiteral("LPOST0"));
    QCOMPARE(s.rows("SELECT Type, SubType FROM Party WHERE PtyCode = 'LPOST0'"),
             (QList<QVariantList>{{"EXPENSE", "INDIRECT EXP"}}));
    // Renaming one account must leave another account's postings alone: the one Ledger row for
    // Rent is still there.
    QCOMPARE(s.count("SELECT count(*) FROM Ledger WHERE PtyName = 'Rent'"), 1);
    // An add after the edit starts without the edited row's choices.
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->cmbType->currentIndex(), -1);
    QCOMPARE(s.form->cmbSubType->count(), 0);
}

void TestBookMastForm::usedBookOpensLockedAndIsNotDeleted() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Book")));
    s.select(QStringLiteral("CASHBK"));
    // The question comes before the check for use: the user answers Yes and only then learns that
    // the book has ledger entries.
    s.prompter.expectYesNo(QStringLiteral("Delete Entry ?\nBook : Cash Book"), Answer::Yes)
        .expectMessage(QStringLiteral("Book Contains Entries In Ledger.\n You Can Not Delete This Entry."),
                       Icon::Critical);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QVERIFY(s.form->lvwBookView->rowByKey("CASHBK"));
    QCOMPARE(s.count("SELECT count(*) FROM Party WHERE PtyCode = 'CASHBK'"), 1);
    // No new selection is made after the refused delete, so F5 edits the row that was chosen for
    // it.
    s.key(Qt::Key_F5);
    // With postings in the ledger, the group and sub-group are locked as well as the code.
    QVERIFY(!s.form->mskBookCode->isEnabled());
    QVERIFY(!s.form->cmbType->isEnabled());
    QVERIFY(!s.form->cmbSubType->isEnabled());
    // Enter in the short stays there while the group list is locked.
    s.form->mskBookShort->setFocus();
    // Enter would normally move on to the group list. A disabled widget cannot take the focus, so
    // it has to remain in the short.
    QTest::keyClick(s.form->mskBookShort, Qt::Key_Return);
    QCOMPARE(s.focus(), s.form->mskBookShort);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestBookMastForm::deletesAndRefusals() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Group")));
    s.select(QStringLiteral("GEXPNS"));
    // A group is refused for a different reason than a book or ledger account: what counts is the
    // accounts filed under it.
    s.prompter.expectYesNo(QStringLiteral("Delete Entry ?\nGroup : EXPENSE"), Answer::Yes)
        .expectMessage(QStringLiteral("Ledger/Group Has Accounts Filed Under It.\n You Can Not Delete This Entry."),
                       Icon::Critical);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY(s.form->lvwBookView->rowByKey("GEXPNS"));
    s.select(QStringLiteral("GEMPTY"));
    // Answering No keeps all five groups and the selection, so the next Alt+D asks about the same
    // group again.
    s.prompter.expectYesNo(QStringLiteral("Delete Entry ?\nGroup : UNUSED GROUP"), Answer::No);
    s.key(Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.codes().size(), 5);
    s.prompter.expectYesNo(QStringLiteral("Delete Entry ?\nGroup : UNUSED GROUP"), Answer::Yes)
        .expectMessage(QStringLiteral("Ledger/Group Deleted Sucessfully."), Icon::Information);
    s.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.codes(), QStringList({"GBANK0", "GCASH0", "GEXPNS", "GINDIR"}));

    // Reserved accounts are neither edited nor deleted.
    Screen l;
    // This second Screen has its own fixture and prompter. Expectations for the ledger window must
    // therefore be queued on l and not on s.
    QVERIFY(l.open(QStringLiteral("Ldgr")));
    l.select(QStringLiteral("ZLSSCR"));
    // The two refusals are queued in the order of the keys below. No "Delete Entry ?" is expected,
    // as a reserved account is turned away before the question.
    l.prompter.expectMessage(QStringLiteral("You Can Not Edit This Entry.\nRecord Is Reserved By Software."),
                             Icon::Critical)
        .expectMessage(QStringLiteral("You Can Not Delete This Entry.\nRecord Is Reserved By Software."),
                       Icon::Critical);
    l.key(Qt::Key_F5);
    QCOMPARE(l.form->vRecState(), QString());
    l.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(l.prompter.ok(), qPrintable(l.prompter.problems()));
    // A ledger account with postings is not deleted.
    l.select(QStringLiteral("LRENT0"));
    l.prompter.expectYesNo(QStringLiteral("Delete Entry ?\nLdgr : Rent"), Answer::Yes)
        .expectMessage(QStringLiteral("Ledger/Group Contains Entries In Ledger.\n You Can Not Delete This Entry."),
                       Icon::Critical);
    l.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(l.prompter.ok(), qPrintable(l.prompter.problems()));
    QVERIFY(l.form->lvwBookView->rowByKey("LRENT0"));
    // An empty list: Edit and Delete do nothing.
    l.form->lvwBookView->setRows({});
    l.key(Qt::Key_F5);
    l.key(Qt::Key_D, Qt::AltModifier);
    QVERIFY2(l.prompter.ok(), qPrintable(l.prompter.problems()));
}

// Takes one unsaved group through a refused save, then Cancel, then No. The order matters, because
// each step uses the state the one before it left.
void TestBookMastForm::saveNoAndCancel() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Group")));
    s.key(Qt::Key_F9);
    // With nothing typed the save stops before the question, and the focus goes to the code as the
    // first field to fill.
    s.prompter.expectMessage(QStringLiteral("Incomplete Information."), Icon::Critical);
    s.key(Qt::Key_F3);
    QCOMPARE(s.focus(), s.form->mskBookCode);
    s.form->mskBookCode->setText(QStringLiteral("GNEW01"));
    s.form->mskBookName->setText(QStringLiteral("NEW GROUP ONE"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::Cancel);
    s.key(Qt::Key_F3);
    QCOMPARE(s.form->vRecState(), QStringLiteral("Add"));
    QCOMPARE(s.focus(), s.form->mskBookCode);
    // Nothing is typed again after Cancel. That F3 reaches the question a second time shows the
    // entry was kept; an empty one would give "Incomplete Information." instead.
    s.prompter.expectYesNoCancel(QStringLiteral("Save Entry ?"), Answer::No);
    s.key(Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->vRecState(), QString());
    QVERIFY(s.form->frBookEntry->isHidden());
    // No also clears the fields, so the dropped name cannot turn up in a later entry.
    QCOMPARE(s.form->mskBookName->text(), QString());
    QCOMPARE(s.count("SELECT count(*) FROM Party WHERE PtyCode = 'GNEW01'"), 0);
}

void TestBookMastForm::newGroupOpensAGroupWindowAdding() {
    Screen s;
    QVERIFY(s.open(QStringLiteral("Ldgr")));
    s.key(Qt::Key_F9);
    s.form->mskBookCode->setText(QStringLiteral("LNEW01"));
    s.form->cmbType->setCurrentIndex(0);
    QCOMPARE(s.form->cmbType->currentText(), QStringLiteral("[NEW GROUP]"));
    s.form->cmbType->setFocus();
    QTest::keyClick(s.form->cmbType, Qt::Key_Return);
    frmBookMast* opened = nullptr;
    // The ledger window does not hand out the window it opens, so the test looks for it among the
    // application's top-level widgets, leaving out the ledger window itself and hidden ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<frmBookMast*>(w); b && b != s.form.get() && b->isVisible())
            opened = b;
    QVERIFY(opened);
    QCOMPARE(opened->vState(), QStringLiteral("Group"));
    QCOMPARE(opened->vRecState(), QStringLiteral("Add"));
    QCOMPARE(opened->windowTitle(), QStringLiteral("Group Master"));
    QVERIFY(opened->frBookEntry->isVisible());
    // Nothing else happened in the ledger window.
    QCOMPARE(s.form->vRecState(), QStringLiteral("Add"));
    QCOMPARE(s.form->mskBookCode->text(), QStringLiteral("LNEW01"));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The Screen does not own this window, so the test has to close it itself.
    opened->close();
}

QTEST_MAIN(TestBookMastForm)
#include "tst_bookmast_form.moc"
