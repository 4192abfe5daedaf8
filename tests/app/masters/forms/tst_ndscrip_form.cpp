// No-delivery marking on screen: the cash exchanges only, Add through Enter
// with each check (saving from the end date), the exact repeat refused, F12
// in the code and date boxes, Save's Yes/No/Cancel, editing, deleting, the
// keys, and save and delete errors shown with the database's text.

#include "../ProductsFixture.h"
#include "EntryRow.h"
#include "MasterListView.h"
#include "NDScrip.h"
#include "frmNDScrip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// The legend while no entry is open. It has to come back once an entry is saved.
const QString kBrowse = QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN");
const QString kToday = QStringLiteral("05/04/2009");  // the fixed clock's day

// Deriving from the fixture puts the context, prompter and query helpers at hand in each test. The
// form, as a member here, is destroyed before the base whose ctx and services it was given.
struct Screen : productsfixture::Fixture {
    std::unique_ptr<frmNDScrip> form;
    QStringList pickCaptions;
    QList<QVariantList> pickValues;
    QString pickCode;
    QString pickName;

    // The products, the exchange flags and the stored periods are in place before the form is
    // built, so that it opens with them. Passing false leaves the period table empty.
    bool open(bool withPeriods = true) {
        products();
        // NSE-FO is switched on so that the tests can show the form leaving it out of its exchange
        // box.
        ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("TFFFTTFFFFF"));  // NSE-FO, BSE-EQ, NSE-EQ
        if (withPeriods)
            mastersfixture::insertRows(*ctx.vDb,
                                       QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode, ScpName, NDSDt, NDEDt) "
                                                      "VALUES (?, ?, ?, ?, ?)"),
                                       {{"NSE-EQ", "INFY", "Infosys", "01/04/2008", "03/04/2008"},
                                        {"NSE-EQ", "ACC", "Acc Ltd", "01/04/2008", "03/04/2008"}});
        form = std::make_unique<frmNDScrip>(ctx, services);
        // Stands in for the pick list window: caption and condition are logged as one string
        // joined by a bar, and the choice goes back through ctx as well as into the box.
        form->setPickList([this](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
            pickCaptions << caption + u'|' + filter.sql;
            pickValues << filter.values;
            ctx.vListCode = pickCode;
            ctx.vListName = pickName;
            code->setText(pickCode);
        });
        // Answers with a fixed day at once, so no calendar window has to be worked.
        form->setPickDate([](QLineEdit* box) { box->setText(QStringLiteral("15/04/2008")); });
        form->show();
        // The tests look at keyboard focus, which needs an active window.
        return QTest::qWaitForWindowActive(form.get());
    }
    MasterListView* list() const { return form->lvwNDScp; }
};

} // namespace

class TestNDScripForm : public QObject {
    Q_OBJECT
private slots:
    void opensWithList();
    void addThroughEnterSavesFromEndDate();
    void exactRepeatRefusedOverlapKept();
    void pickers();
    void saveQuestionAnswers();
    void editRewritesTheRow();
    void deleteKeys();
    void saveAndDeleteErrorsReported();
    void keysWhileEntryIsOpen();
};

void TestNDScripForm::opensWithList() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmNDScrip"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("No-Delivery Marking"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("NO-DELIVERY MARKING"));
    QCOMPARE(s.form->legend(), kBrowse);
    QCOMPARE(s.list()->topLevelItemCount(), 2);
    // ACC was inserted second but sorts above INFY. The name is stored as Acc Ltd and shown in
    // capitals.
    QCOMPARE(MasterListView::textsOf(s.list()->topLevelItem(0)),
             (QStringList{"NSE-EQ", "ACC", "ACC LTD", "01/04/2008", "03/04/2008"}));
    QStringList exchanges;
    for (int i = 0; i < s.form->cmbE_Exchange->count(); ++i)
        exchanges << s.form->cmbE_Exchange->itemText(i);
    // Three exchanges are switched on, but only the two cash ones are offered.
    QCOMPARE(exchanges, (QStringList{"BSE-EQ", "NSE-EQ"}));
    // Save has nothing to act on until Add or Edit opens the entry.
    QVERIFY(!s.form->actions.value("Save")->isEnabled());
    QVERIFY(s.form->frEntry->isHidden());
}

void TestNDScripForm::addThroughEnterSavesFromEndDate() {
    Screen s;
    QVERIFY(s.open());
    // Add preselects the exchange held in the context, which is why the box shows NSE-EQ and not
    // the first item.
    s.ctx.vExCode = QStringLiteral("NSE-EQ");
    QTest::keyClick(s.list(), Qt::Key_F9);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->legend(), QStringLiteral("F3 - SAVE"));
    // With the list disabled, the selected row cannot change under an open entry.
    QVERIFY(!s.list()->isEnabled());
    QCOMPARE(s.form->cmbE_Exchange->currentText(), QStringLiteral("NSE-EQ"));
    QCOMPARE(s.form->mskE_SDate->text(), kToday);
    QCOMPARE(s.form->mskE_EDate->text(), kToday);
    QTRY_VERIFY(s.form->cmbE_Exchange->hasFocus());
    QTest::keyClick(s.form->cmbE_Exchange, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskE_ScpCode->hasFocus());
    // A product of another exchange (or of none) is refused and cleared.
    QTest::keyClicks(s.form->mskE_ScpCode, QStringLiteral("GOLD"));
    // An expected prompt has to be queued before the key that raises it, because the form asks
    // while the key is being handled.
    s.prompter.expectMessage(QStringLiteral("Invalid Script Code."), Icon::Critical);
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_Return);
    QCOMPARE(s.form->mskE_ScpCode->text(), QString());
    QVERIFY(s.form->mskE_ScpCode->hasFocus());
    // The blanks around the code are dropped and its case is kept: the row below is stored as obr.
    // The product's name holds a quote, a percent sign and an underscore, so it also shows that
    // such characters reach the table unchanged.
    QTest::keyClicks(s.form->mskE_ScpCode, QStringLiteral(" obr "));
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_Return);
    QCOMPARE(s.form->lblE_ScpName->text(), QStringLiteral("O'Brien 100% _Ltd"));
    QTRY_VERIFY(s.form->mskE_SDate->hasFocus());
    // A date that is no date goes back to today.
    s.form->mskE_SDate->setText(QStringLiteral("31/02/2009"));
    // February has no 31st, so the text fits the date pattern but fails as a date.
    s.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    QTest::keyClick(s.form->mskE_SDate, Qt::Key_Return);
    QCOMPARE(s.form->mskE_SDate->text(), kToday);
    s.form->mskE_SDate->setText(QStringLiteral("10/04/2009"));
    QTest::keyClick(s.form->mskE_SDate, Qt::Key_Return);
    QTRY_VERIFY(s.form->mskE_EDate->hasFocus());
    // An end before the start is accepted; Enter in the end date saves.
    s.form->mskE_EDate->setText(QStringLiteral("01/04/2009"));
    // The end, 01/04, lies nine days before the start, 10/04, and no message comes before the
    // question.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    QTest::keyClick(s.form->mskE_EDate, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QCOMPARE(s.form->legend(), kBrowse);
    QVERIFY(s.list()->isEnabled());
    // The two seeded periods hold keys 1 and 2, so the new one is 3.
    QCOMPARE(s.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, NDSDt, NDEDt FROM NDScript WHERE NDKey = 3")),
             (QList<QVariantList>{{"NSE-EQ", "obr", "O'Brien 100% _Ltd", "10/04/2009", "01/04/2009"}}));
    QCOMPARE(s.list()->topLevelItemCount(), 3);
}

void TestNDScripForm::exactRepeatRefusedOverlapKept() {
    Screen s;
    QVERIFY(s.open());
    s.ctx.vExCode = QStringLiteral("NSE-FO");  // not listed: the first exchange
    s.form->Add();
    // NSE-FO is not in the box, so the preselection falls back to the first item.
    QCOMPARE(s.form->cmbE_Exchange->currentText(), QStringLiteral("BSE-EQ"));
    // Index 1 is NSE-EQ. With the code and both dates below, the entry now repeats the seeded INFY
    // period in full.
    s.form->cmbE_Exchange->setCurrentIndex(1);
    s.form->mskE_ScpCode->setText(QStringLiteral("INFY"));
    s.form->mskE_SDate->setText(QStringLiteral("01/04/2008"));
    s.form->mskE_EDate->setText(QStringLiteral("03/04/2008"));
    // The question comes first and the duplicate test only after Yes, so two prompts are queued in
    // that order.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Duplicate entry found."), Icon::Critical);
    // F3 saves from whichever field has the focus; it is not tied to the last one.
    QTest::keyClick(s.form->mskE_EDate, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // A refused save keeps the entry open, so the user can correct it and save again.
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QVERIFY(s.form->cmbE_Exchange->hasFocus());
    s.form->mskE_EDate->setText(QStringLiteral("04/04/2008"));
    // With the end moved from 03/04 to 04/04 the period still covers the seeded one, but it is no
    // longer identical, so it is saved.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM NDScript WHERE ScpCode = 'INFY'")), 2);
}

void TestNDScripForm::pickers() {
    Screen s;
    QVERIFY(s.open());
    s.form->Add();
    // The exchange has to be chosen before F12, because the pick list is filtered by it.
    s.form->cmbE_Exchange->setCurrentIndex(s.form->cmbE_Exchange->findText(QStringLiteral("NSE-EQ")));
    s.pickCode = QStringLiteral("ACC");
    s.pickName = QStringLiteral("Acc Ltd");
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_F12);
    // The condition carries a placeholder and the exchange travels separately as a bound value,
    // checked on the next line.
    QCOMPARE(s.pickCaptions, QStringList{"Product List|ExCode = ?"});
    QCOMPARE(s.pickValues.at(0), (QVariantList{"NSE-EQ"}));
    QCOMPARE(s.form->mskE_ScpCode->text(), QStringLiteral("ACC"));
    // The picked name fills the label right away, without Enter in the code box.
    QCOMPARE(s.form->lblE_ScpName->text(), QStringLiteral("Acc Ltd"));
    // In a date box the same key goes to the date picker instead.
    QTest::keyClick(s.form->mskE_SDate, Qt::Key_F12);
    QCOMPARE(s.form->mskE_SDate->text(), QStringLiteral("15/04/2008"));
}

void TestNDScripForm::saveQuestionAnswers() {
    Screen s;
    QVERIFY(s.open());
    s.form->Add();
    // setText puts the code in without Enter, so its check has not run yet.
    s.form->mskE_ScpCode->setText(QStringLiteral("ACC"));
    // Cancel: the entry stays, the focus on the exchange.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Cancel);
    // Cancel while adding sends the focus to the exchange; while editing it goes to the code box
    // instead.
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_F3);
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QTRY_VERIFY(s.form->cmbE_Exchange->hasFocus());
    // Add and Edit while the entry is open are refused.
    s.prompter.expectMessage(QStringLiteral("You are already in 'Add' mode."), Icon::Critical);
    // Called directly, since the F5 key does nothing while an entry is open. The message names the
    // mode the form is in, not the one asked for.
    s.form->Edit();
    // No: closed, nothing written.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::No);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QString());
    QVERIFY(s.form->frEntry->isHidden());
    // Only the two seeded periods are there.
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM NDScript")), 2);
    // Yes with a code never checked: the check runs before the write.
    s.form->Add();
    s.form->mskE_ScpCode->setText(QStringLiteral("NOPE"));
    // After Yes the code is checked like on Enter. NOPE is no product, so the save stops there and
    // the entry stays open.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Invalid Script Code."), Icon::Critical);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM NDScript")), 2);
}

void TestNDScripForm::editRewritesTheRow() {
    Screen s;
    QVERIFY(s.open());
    // List keys are the letter N before the NDKey, so N1 is the first row inserted, INFY, although
    // it is listed second.
    s.list()->selectRow(s.list()->rowByKey(QStringLiteral("N1")));
    QTest::keyClick(s.list(), Qt::Key_F5);
    QCOMPARE(s.form->state(), QStringLiteral("Edit"));
    QCOMPARE(s.form->mskE_ScpCode->text(), QStringLiteral("INFY"));
    QCOMPARE(s.form->mskE_SDate->text(), QStringLiteral("01/04/2008"));
    // The code can be changed while editing, and the change further down relies on it.
    QVERIFY(s.form->mskE_ScpCode->isEnabled());
    QTRY_VERIFY(s.form->cmbE_Exchange->hasFocus());
    // Cancel in editing puts the focus on the code.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Cancel);
    s.form->Save();
    QTRY_VERIFY(s.form->mskE_ScpCode->hasFocus());
    // Made the same as the other row: no duplicate test in editing.
    s.form->mskE_ScpCode->setText(QStringLiteral("ACC"));
    // The label no longer belongs to the code. Saving has to look the name up again, or this text
    // would end up in the table.
    s.form->lblE_ScpName->setText(QStringLiteral("stale"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Both periods now have the same exchange, code and dates, a repeat that Add would refuse.
    QCOMPARE(s.rows(QStringLiteral("SELECT ScpCode, ScpName FROM NDScript ORDER BY NDKey")),
             (QList<QVariantList>{{"ACC", "Acc Ltd"}, {"ACC", "Acc Ltd"}}));
}

void TestNDScripForm::deleteKeys() {
    Screen s;
    QVERIFY(s.open());
    s.list()->selectRow(s.list()->rowByKey(QStringLiteral("N2")));
    // No leaves the row alone, and the same key asks again the next time.
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::No);
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(s.list()->topLevelItemCount(), 2);
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::Yes);
    s.prompter.expectMessage(QStringLiteral("Entry deleted sucessfully."), Icon::Information);
    QTest::keyClick(s.list(), Qt::Key_D, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // N2 was selected, so key 1 is the one left.
    QCOMPARE(s.rows(QStringLiteral("SELECT NDKey FROM NDScript")), (QList<QVariantList>{{1}}));
    QCOMPARE(s.list()->topLevelItemCount(), 1);

    // With an empty list Delete does nothing.
    Screen empty;
    // This screen has its own fixture with no periods. No prompt is queued, so Delete has to
    // return before its question.
    QVERIFY(empty.open(false));
    QTest::keyClick(empty.list(), Qt::Key_D, Qt::AltModifier);
    QVERIFY2(empty.prompter.ok(), qPrintable(empty.prompter.problems()));
}

void TestNDScripForm::saveAndDeleteErrorsReported() {
    Screen s;
    QVERIFY(s.open());
    // Writes are blocked only after open(), which itself has to insert the seeded rows. Reading
    // still works.
    s.readOnly();
    QString addError, deleteError;
    try {
        // The same kind of write is tried directly to learn the database's text, so the expected
        // message is not spelled out here. It fails, so it leaves no row behind.
        addNDPeriod(*s.ctx.vDb, {"NSE-EQ", "ACC", "Acc Ltd", "05/04/2009", "06/04/2009"});
    } catch (const DbError& e) {
        addError = e.text();
    }
    try {
        // Key 1 is the row the form will be asked to delete as N1 further down.
        deleteNDPeriod(*s.ctx.vDb, 1);
    } catch (const DbError& e) {
        deleteError = e.text();
    }
    // An empty text would mean the write went through, and the comparison with the form's message
    // would then prove nothing.
    QVERIFY(!addError.isEmpty());
    QVERIFY(!deleteError.isEmpty());
    s.form->Add();
    s.form->cmbE_Exchange->setCurrentIndex(s.form->cmbE_Exchange->findText(QStringLiteral("NSE-EQ")));
    s.form->mskE_ScpCode->setText(QStringLiteral("ACC"));
    s.form->mskE_SDate->setText(QStringLiteral("05/04/2009"));
    s.form->mskE_EDate->setText(QStringLiteral("06/04/2009"));
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::Yes);
    // The user has to see the database's own text, unchanged.
    s.prompter.expectMessage(addError, Icon::Critical);
    s.form->Save();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The entry stays open with what was typed.
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    QCOMPARE(s.form->mskE_ScpCode->text(), QStringLiteral("ACC"));
    // No closes the entry, which frees the list for the delete that follows.
    s.prompter.expectYesNoCancel(QStringLiteral("Save entry ?"), Answer::No);
    s.form->Save();
    s.list()->selectRow(s.list()->rowByKey(QStringLiteral("N1")));
    s.prompter.expectYesNo(QStringLiteral("Delete entry ?"), Answer::Yes);
    s.prompter.expectMessage(deleteError, Icon::Critical);
    s.form->Delete();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // A row may leave the list only when the database has deleted it, so both are still shown.
    QCOMPARE(s.list()->topLevelItemCount(), 2);
}

void TestNDScripForm::keysWhileEntryIsOpen() {
    Screen s;
    QVERIFY(s.open());
    QTest::keyClick(s.list(), Qt::Key_F9);
    // Opening the entry swaps the actions: Add goes off and Save comes on, the reverse of the
    // state the form opens in.
    QVERIFY(!s.form->actions.value("Add")->isEnabled());
    QVERIFY(s.form->actions.value("Save")->isEnabled());
    // F9, F5 and Alt+D do nothing while the entry is open; Esc does nothing.
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_F9);
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_F5);
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_Escape);
    // Esc neither closes the form nor drops the entry.
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->state(), QStringLiteral("Add"));
    // Alt+R leaves without saving.
    QTest::keyClick(s.form->mskE_ScpCode, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
    // No prompt was queued in this test, so leaving has to happen without a save question.
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM NDScript")), 2);
}

QTEST_MAIN(TestNDScripForm)
#include "tst_ndscrip_form.moc"
