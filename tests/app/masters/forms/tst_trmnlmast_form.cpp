// The terminal id master on screen: its keys (F9, F5, F3, Alt+D, Alt+R, F12
// in the account and broker boxes), Enter through the entry row with each
// check, saving (straight from the broker box), No discarding the entry,
// deleting, and database errors shown with the database's text.

#include "../MastersFixture.h"
#include "EntryRow.h"
#include "MasterListView.h"
#include "TrmnlMast.h"
#include "frmTrmnlMast.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Legend while no entry is open; F3 - SAVE replaces it during an entry. The wording is the
// terminal form's own: DEL, and no F1.
const QString kBrowse = QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DEL | ALT+R - RETURN");

// One call of the party picker, copied so that its caption and filter can be checked after the key
// has been handled.
struct Pick {
    QString caption;
    QString filter;
    // Values bound to the question marks in filter, in the order in which they appear there.
    QVariantList values;
};

struct Screen : mastersfixture::Fixture {
    std::unique_ptr<frmTrmnlMast> form;
    QList<Pick> picks;
    // The code and name that the replaced picker hands back. They have to be set before F12 is
    // pressed, because it answers at once.
    QString pickCode;
    QString pickName;

    // Parties and terminals are seeded first, so that the list and the account checks have rows to
    // find. The replaced picker records the request, then answers as a user's choice would: code
    // and name go into the context and the code into the box. The context is filled before the
    // box, so anything that reacts to the new text already finds the choice there.
    bool open() {
        parties();
        terminals();
        form = std::make_unique<frmTrmnlMast>(ctx, services);
        form->setPickList([this](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
            picks << Pick{caption, filter.sql, filter.values};
            ctx.vListCode = pickCode;
            ctx.vListName = pickName;
            code->setText(pickCode);
        });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // The key is T followed by the TrmnlMastID, not the terminal id. T2 is record 2, whose
    // terminal id is T%1.
    void select(const QString& key) { form->lvwTrmnl->selectRow(form->lvwTrmnl->rowByKey(key)); }
};

} // namespace

// Each slot works on a new Screen with three seeded terminals, which is why the row counts below
// start from three.
class TestTrmnlMastForm : public QObject {
    Q_OBJECT
private slots:
    void opensWithList();
    void addThroughEnterSavesFromBroker();
    void duplicateIdRefusedWithCheckerTitle();
    void invalidAccountAndBroker();
    void f12Pickers();
    void noDiscardsEntry();
    void editKeepsExchangeAndId();
    void deleteKeys();
    void saveErrorKeepsEntryOpen();
    void returnCloses();
};

void TestTrmnlMastForm::opensWithList() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmTrmnlMast"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Terminal ID Master"));
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 3);
    QCOMPARE(s.form->legend(), kBrowse);
    QVERIFY(s.form->frEntry->isHidden());
    QVERIFY(!s.form->actions.value("Save")->isEnabled());
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("TERMINAL ID MASTER"));
    // Only * is a wildcard here and % is an ordinary character, so the pattern finds T%1 alone. If
    // % matched anything, the id that t100 duplicates in a later test would come through as well.
    s.form->SetDataSource(QStringLiteral("T%*"));
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 1);
    s.form->SetDataSource(QString());
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 3);
}

void TestTrmnlMastForm::addThroughEnterSavesFromBroker() {
    Screen s;
    QVERIFY(s.open());
    // The entry row takes its exchange from the context when F9 opens it, so this has to come
    // first. No seeded terminal belongs to NSE-EQ, which leaves the query at the end with just the
    // new row.
    s.ctx.vExCode = QStringLiteral("NSE-EQ");
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->legend(), QStringLiteral("F3 - SAVE"));
    QCOMPARE(s.form->cmbE_ExCode->currentText(), QStringLiteral("NSE-EQ"));
    QTRY_VERIFY(s.form->cmbE_ExCode->hasFocus());
    QTest::keyClick(s.form->cmbE_ExCode, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskE_TrmnlId->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Invalid terminal id."), Icon::Critical);
    // Three blanks count as no id. The box is emptied as well, so the next id is typed into a
    // clean box.
    QTest::keyClicks(s.form->mskE_TrmnlId, QStringLiteral("   "));
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_Return);
    QVERIFY(s.form->mskE_TrmnlId->text().isEmpty());
    // The blanks around the id are dropped, and T100 is what gets stored.
    QTest::keyClicks(s.form->mskE_TrmnlId, QStringLiteral(" T100 "));
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskE_AcCd->hasFocus());
    // The account is found whatever its case. The code is stored as typed, c002, while the name
    // comes from the party record.
    QTest::keyClicks(s.form->mskE_AcCd, QStringLiteral("c002"));
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_Return);
    QCOMPARE(s.form->lblE_AcName->text(), QStringLiteral("O'BRIEN & SONS"));
    QTRY_VERIFY(s.form->mskE_Broker->hasFocus());
    // A blank broker saves at once.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    QTest::keyClick(s.form->mskE_Broker, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QCOMPARE(s.form->legend(), kBrowse);
    QVERIFY(s.form->frEntry->isHidden());
    QCOMPARE(s.rows(QStringLiteral("SELECT ExCode, TrmnlID, AcCode, AcName, BrokerCode FROM TrmnlMast "
                                   "WHERE ExCode = 'NSE-EQ'")),
             (QList<QVariantList>{{"NSE-EQ", "T100", "c002", "O'BRIEN & SONS", ""}}));
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 4);
}

// An id has to be unique within its exchange, without regard to case. The rule is tested on
// leaving the box and again on saving, and then the same id is tried under a second exchange.
void TestTrmnlMastForm::duplicateIdRefusedWithCheckerTitle() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    s.form->cmbE_ExCode->setCurrentText(QStringLiteral("NSE-FO"));
    // Enter is checked by where focus stays, so the box must have it before the key is sent.
    s.form->mskE_TrmnlId->setFocus();
    QTest::keyClicks(s.form->mskE_TrmnlId, QStringLiteral("t100"));
    s.prompter.expectMessage(QStringLiteral("Duplicate terminal id found."), Icon::Critical);
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The duplicate message carries the checker's own title, so the title is compared as well as
    // the text.
    QCOMPARE(s.prompter.shown().last().title, kTerminalCheckTitle);
    QVERIFY(s.form->mskE_TrmnlId->hasFocus());
    // F3 without leaving the box is refused the same way; nothing is written.
    s.form->mskE_AcCd->setText(QStringLiteral("C001"));
    // The question is asked before the id is checked, so the refusal follows a Yes.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Duplicate terminal id found."), Icon::Critical);
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM TrmnlMast")).size(), 3);
    // The same id under another exchange is accepted.
    s.form->cmbE_ExCode->setCurrentText(QStringLiteral("NSE-EQ"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The account code was set by setText and its box never left with Enter, so saving has to look
    // up the name itself.
    QCOMPARE(s.rows(QStringLiteral("SELECT AcName FROM TrmnlMast WHERE ExCode = 'NSE-EQ'")),
             (QList<QVariantList>{{"ABBOTT LTD"}}));
}

void TestTrmnlMastForm::invalidAccountAndBroker() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    s.form->mskE_TrmnlId->setText(QStringLiteral("T7"));
    s.form->mskE_AcCd->setFocus();
    QTest::keyClicks(s.form->mskE_AcCd, QStringLiteral("ZZZ"));
    // Put there so that the clearing can be seen; the label would otherwise be empty both before
    // and after.
    s.form->lblE_AcName->setText(QStringLiteral("OLD"));
    s.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_Return);
    QVERIFY(s.form->mskE_AcCd->text().isEmpty());
    QVERIFY(s.form->lblE_AcName->text().isEmpty());
    // A refused code is removed, but focus stays so that another can be typed at once.
    QVERIFY(s.form->mskE_AcCd->hasFocus());
    s.form->mskE_AcCd->setText(QStringLiteral("C001"));
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskE_Broker->hasFocus());
    // A client who is no broker is refused; a broker saves, as typed.
    QTest::keyClicks(s.form->mskE_Broker, QStringLiteral("C002"));
    s.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
    QTest::keyClick(s.form->mskE_Broker, Qt::Key_Return);
    QVERIFY(s.form->mskE_Broker->text().isEmpty());
    // Matched despite the lower case and the trailing blank, and stored with both. The terminal
    // id, by contrast, is trimmed.
    QTest::keyClicks(s.form->mskE_Broker, QStringLiteral("brk1 "));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    QTest::keyClick(s.form->mskE_Broker, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.rows(QStringLiteral("SELECT AcCode, AcName, BrokerCode FROM TrmnlMast WHERE TrmnlID = 'T7'")),
             (QList<QVariantList>{{"C001", "ABBOTT LTD", "brk1 "}}));
}

void TestTrmnlMastForm::f12Pickers() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    // The name is given in mixed case, while the label has to show it in capitals.
    s.pickCode = QStringLiteral("C002");
    s.pickName = QStringLiteral("O'Brien & Sons");
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_F12);
    QCOMPARE(s.form->mskE_AcCd->text(), QStringLiteral("C002"));
    QCOMPARE(s.form->lblE_AcName->text(), QStringLiteral("O'BRIEN & SONS"));
    // Only the code changes for the second pick, since the broker box is checked by its code
    // alone.
    s.pickCode = QStringLiteral("BRK1");
    QTest::keyClick(s.form->mskE_Broker, Qt::Key_F12);
    QCOMPARE(s.form->mskE_Broker->text(), QStringLiteral("BRK1"));
    QCOMPARE(s.picks.size(), 2);
    QCOMPARE(s.picks.at(0).caption, QStringLiteral("Party List"));
    QCOMPARE(s.picks.at(0).values, (QVariantList{"Customer"}));
    // The broker list narrows the account list: the same first value, plus a second one for the
    // group.
    QCOMPARE(s.picks.at(1).values, (QVariantList{"Customer", "BROKER"}));
    // GROUP is a reserved word in SQL, so the column name has to stay in double quotes.
    QVERIFY(s.picks.at(1).filter.contains(QStringLiteral("\"Group\" = ?")));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// The question has no Cancel, so No is not a way back to the entry: it closes the row and clears
// what was typed.
void TestTrmnlMastForm::noDiscardsEntry() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    s.form->mskE_TrmnlId->setText(QStringLiteral("T55"));
    s.form->mskE_AcCd->setText(QStringLiteral("C001"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QVERIFY(s.form->mskE_TrmnlId->text().isEmpty());
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM TrmnlMast")).size(), 3);
}

void TestTrmnlMastForm::editKeepsExchangeAndId() {
    Screen s;
    QVERIFY(s.open());
    s.select(QStringLiteral("T2"));
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F5);
    QCOMPARE(s.form->state(), QStringLiteral("Edit"));
    // An edit may change the account and the broker, but not the exchange or the id, so focus
    // starts at the account.
    QVERIFY(!s.form->cmbE_ExCode->isEnabled());
    QVERIFY(!s.form->mskE_TrmnlId->isEnabled());
    // The combo box carries the record's TrmnlMastID as text, the same 2 that is used in the query
    // below.
    QCOMPARE(s.form->cmbE_ExCode->property("Tag").toString(), QStringLiteral("2"));
    QCOMPARE(s.form->mskE_TrmnlId->text(), QStringLiteral("T%1"));
    QCOMPARE(s.form->mskE_Broker->text(), QStringLiteral("BRK1"));
    QTRY_VERIFY(s.form->mskE_AcCd->hasFocus());
    s.form->mskE_AcCd->setText(QStringLiteral("C001"));
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_Return);
    // Clearing the box must remove the stored BRK1; a blank broker is written, not skipped.
    s.form->mskE_Broker->clear();
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    QTest::keyClick(s.form->mskE_Broker, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.rows(QStringLiteral("SELECT ExCode, TrmnlID, AcCode, AcName, BrokerCode FROM TrmnlMast "
                                   "WHERE TrmnlMastID = 2")),
             (QList<QVariantList>{{"NSE-FO", "T%1", "C001", "ABBOTT LTD", ""}}));
    // The key comes from the record number, so the same row can be found again after the save.
    QCOMPARE(s.form->lvwTrmnl->currentKey(), QStringLiteral("T2"));
}

void TestTrmnlMastForm::deleteKeys() {
    Screen s;
    QVERIFY(s.open());
    s.select(QStringLiteral("T1"));
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::No);
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_D, Qt::AltModifier);
    // Nothing is queued for Alt+Shift+D, so it must not ask. T1 stays current after the No, and
    // the next Alt+D applies to it again.
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Entry deleted sucessfully."), Icon::Information);
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 2);
    QVERIFY(s.rows(QStringLiteral("SELECT * FROM TrmnlMast WHERE TrmnlMastID = 1")).isEmpty());
    // Read-only: the database's text.
    s.readOnly();
    // No row is selected by hand here: after the delete the list must have a current row for the
    // key to act on.
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::Yes)
        .expectMessage(QStringLiteral("attempt to write a readonly database"), Icon::Critical);
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Still two, because a failed delete leaves the list as it was.
    QCOMPARE(s.form->lvwTrmnl->topLevelItemCount(), 2);
}

void TestTrmnlMastForm::saveErrorKeepsEntryOpen() {
    Screen s;
    QVERIFY(s.open());
    // Comes after open(), which has to write the seeded rows.
    s.readOnly();
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    s.form->mskE_TrmnlId->setText(QStringLiteral("T88"));
    s.form->mskE_AcCd->setText(QStringLiteral("C001"));
    // T88 is unused and C001 exists, so the checks pass and the write is the step that fails.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("attempt to write a readonly database"), Icon::Critical);
    QTest::keyClick(s.form->mskE_AcCd, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->mskE_TrmnlId->text(), QStringLiteral("T88"));
    // What was typed is still on screen, so the user can try again without entering it twice.
    QVERIFY(s.form->frEntry->isVisible());
}

void TestTrmnlMastForm::returnCloses() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.form->lvwTrmnl, Qt::Key_F9);
    // Ctrl together with Alt+R is a different key and must leave the form open.
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_R, Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(s.form->isVisible());
    // Closing with an entry open asks nothing and writes nothing; the three seeded rows remain.
    QTest::keyClick(s.form->mskE_TrmnlId, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM TrmnlMast")).size(), 3);
    QPointer<QWidget> made = createTrmnlMast(s.ctx, s.services, nullptr);
    made->show();
    QTest::keyClick(made, Qt::Key_R, Qt::AltModifier);
    // A form from the factory deletes itself on closing. The deletion is completed by the event
    // loop, so the pointer is polled until it is null.
    QTRY_VERIFY(made.isNull());
}

// Q_OBJECT is used in this .cpp file, so the moc output is included below to supply the class's
// meta-object code.
QTEST_MAIN(TestTrmnlMastForm)
#include "tst_trmnlmast_form.moc"
