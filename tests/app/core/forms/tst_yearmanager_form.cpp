// The year manager's screen: adding a year, correcting one, the
// carry-forward panel, and its menu item.

#include "../YearsFixture.h"
#include "CoreScreens.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "frmYearManager.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

class TestYearManagerForm : public QObject {
    Q_OBJECT
private slots:
    void enterThroughTheBoxesAddsTheYear();
    void duplicateAndMalformedCodesAreRefused();
    void aFailedNewYearIsReportedAndLeavesNoFile();
    void editingAYearReportsItsOutcome();
    void carryForwardFromThePanel();
    void theMenuItemOpensTheScreen();
};

// Gives the same three lines for whatever year is asked, since the arguments are unused. They add
// up to zero (1500.5 - 200 - 1300.5), and three is also the number of ledger rows the
// carry-forward test counts at the end.
static QList<BalanceLine> balances(WorkingContext&, const QString&, const QString&) {
    return {{QStringLiteral("C001"), QStringLiteral("Abbott Ltd"), QStringLiteral("CUSTOMER"), QString(), 1500.5},
            {QStringLiteral("BANK"), QStringLiteral("City Bank"), QStringLiteral("BOOK"), QString(), -200},
            {QStringLiteral("OPN"), QStringLiteral("Opening Book"), QStringLiteral("BOOK"), QString(), -1300.5}};
}

static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

void TestYearManagerForm::enterThroughTheBoxesAddsTheYear() {
    Fixture f;
    f.masters();
    frmYearManager form(f.ctx, f.services, balances);
    QCOMPARE(form.lvwYear->topLevelItemCount(), 1);
    // Of the list's columns the tests read 0 for the year code, 2 for the end date, 3 for the year
    // carried into and 4 for the database file.
    QCOMPARE(form.lvwYear->topLevelItem(0)->text(4), QStringLiteral("F0108-09.DB"));
    QVERIFY(!form.actSave->isEnabled());

    QTest::keyClick(&form, Qt::Key_F9);
    QCOMPARE(form.mode(), QStringLiteral("New"));
    QCOMPARE(form.mskYearCode->text(), QStringLiteral("2009-2010"));  // the clock's year and the next
    QVERIFY(form.actSave->isEnabled());
    // While a year is being entered the other actions and the list are off, so the record under
    // the entry cannot change.
    QVERIFY(!form.actAdd->isEnabled() && !form.actReturn->isEnabled() && !form.actCf->isEnabled());
    QVERIFY(!form.lvwYear->isEnabled());

    // Enter on the code checks it, works out the dates and locks the box: 2010-2011 gives
    // 01/04/2010 to 31/03/2011. Enter then walks through the date boxes, and in the last one it
    // saves.
    form.mskYearCode->setText(QStringLiteral("2010-2011"));
    enter(form.mskYearCode);
    QCOMPARE(form.mskStartDt->text(), QStringLiteral("01/04/2010"));
    QCOMPARE(form.mskEndDt->text(), QStringLiteral("31/03/2011"));
    QVERIFY(form.mskYearCode->isReadOnly());
    enter(form.mskStartDt);
    // Answers are queued before the key press, because the question and the message come up while
    // keyClick() is still running.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Year Added Sucessfully."), Icon::Information);
    enter(form.mskEndDt);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(QFileInfo::exists(f.yearPath(QStringLiteral("F0110-11.db"))));
    QCOMPARE(form.mode(), QString());
    QCOMPARE(form.lvwYear->topLevelItemCount(), 2);
    QCOMPARE(form.lvwYear->topLevelItem(1)->text(0), QStringLiteral("2010-2011"));
    QVERIFY(form.lvwYear->isEnabled());
    QVERIFY(!form.actSave->isEnabled());
}

void TestYearManagerForm::duplicateAndMalformedCodesAreRefused() {
    Fixture f;
    frmYearManager form(f.ctx, f.services, balances);
    form.addClick();
    f.prompter.expectMessage(QStringLiteral("Duplicate YearCode Found !"), Icon::Exclamation)
        .expectMessage(QStringLiteral("Invalid YearCode."), Icon::Critical)
        .expectMessage(QStringLiteral("YearCode can not be blank."), Icon::Critical);
    // The codes go with the three messages in this order: one that exists, one of the wrong shape,
    // one of blanks. After each refusal the box stays open for another try, unlike an accepted
    // code, which locks it.
    for (const char* code : {"2008-2009", "../2008", "  "}) {
        form.mskYearCode->setText(QString::fromLatin1(code));
        enter(form.mskYearCode);
        QVERIFY(!form.mskYearCode->isReadOnly());
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // No answer: the frame closes and nothing is written.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::No);
    form.saveClick();
    QCOMPARE(form.mode(), QString());
    QCOMPARE(QDir(f.ctx.vDataFolder).entryList(QDir::Files).size(), 2);
}

void TestYearManagerForm::aFailedNewYearIsReportedAndLeavesNoFile() {
    Fixture f;
    f.masters();
    // Plants a trigger that refuses the new row in YearManager with the text "forced failure". The
    // database file of the year must not remain when the row that would list it is missing.
    Fixture::failOn(*f.ctx.vSetupDb, QStringLiteral("BEFORE INSERT ON YearManager"));
    frmYearManager form(f.ctx, f.services, balances);
    form.addClick();
    // The proposed code 2009-2010 is accepted as it stands, hence F0109-10.db below.
    enter(form.mskYearCode);
    enter(form.mskStartDt);
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Unable to Create Database, Pl. try again.\r\nforced failure"), Icon::Critical);
    enter(form.mskEndDt);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(!QFileInfo::exists(f.yearPath(QStringLiteral("F0109-10.db"))));
    QCOMPARE(form.mode(), QStringLiteral("New"));  // the frame stays open
    QCOMPARE(form.lvwYear->topLevelItemCount(), 1);
}

void TestYearManagerForm::editingAYearReportsItsOutcome() {
    Fixture f;
    f.masters();
    frmYearManager form(f.ctx, f.services, balances);
    QTest::keyClick(&form, Qt::Key_F5);
    QCOMPARE(form.mode(), QStringLiteral("Edit"));
    QVERIFY(form.mskYearCode->isReadOnly());
    QCOMPARE(form.mskStartDt->text(), QStringLiteral("01/04/2008"));
    form.mskEndDt->setText(QStringLiteral("30/04/2009"));
    // Cancel goes back to the entry with the typed date kept, where No would close it.
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Cancel);
    QTest::keyClick(&form, Qt::Key_F3);
    QCOMPARE(form.mode(), QStringLiteral("Edit"));
    // A step that fails is reported, and nothing is changed.
    Fixture::failOn(*f.ctx.vDb, QStringLiteral("BEFORE UPDATE ON CmsnMast"));
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Yes)
        .expectMessage(QStringLiteral("forced failure"), Icon::Critical);
    form.saveClick();
    QCOMPARE(form.lvwYear->topLevelItem(0)->text(2), QStringLiteral("31/03/2009"));
    // With the trigger gone the same entry is saved again without retyping: the failed attempt
    // left the form in Edit with 30/04/2009 in the box.
    f.ctx.vDb->exec(QStringLiteral("DROP TRIGGER forced_failure"));
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Year Updated Sucessfully."), Icon::Information);
    form.saveClick();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(form.lvwYear->topLevelItem(0)->text(2), QStringLiteral("30/04/2009"));
    // The new end date has to reach the Brokerage row as well as the year list.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT EndDt FROM Brokerage WHERE BrkCode = 'B1'")).toString(),
             QStringLiteral("30/04/2009"));
    QCOMPARE(form.mode(), QString());
}

void TestYearManagerForm::carryForwardFromThePanel() {
    Fixture f;
    f.masters();
    frmYearManager form(f.ctx, f.services, balances);
    form.addClick();
    f.prompter.expectYesNoCancel(QStringLiteral("Save Year ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Year Added Sucessfully."), Icon::Information);
    // Saves the proposed year straight away, without stepping through the boxes, so that a target
    // exists for the carry-forward.
    form.saveClick();

    QTest::keyClick(&form, Qt::Key_F8);
    // The form is never shown, so isVisible() would be false for all its children. isHidden()
    // tells whether a widget was hidden on its own account.
    QVERIFY(!form.picCf->isHidden());
    QVERIFY(form.picYearEntry->isHidden());
    QVERIFY(!form.actAdd->isEnabled() && !form.actReturn->isEnabled());
    QCOMPARE(form.cmbSYear->currentText(), QStringLiteral("2008-2009"));
    QVERIFY(!form.cmbSYear->isEnabled());
    QCOMPARE(form.lblSPath->text(), QStringLiteral("Date From : 01/04/2008 To 31/03/2009"));
    f.prompter.expectMessage(QStringLiteral("Source Year And Target Year can not be empty."), Icon::Critical);
    form.cmdProcess->click();

    // Index 0 is already the year after the source. No target was chosen before this, which is why
    // the first click was refused.
    form.cmbTYear->setCurrentIndex(0);
    QCOMPARE(form.lblTPath->text(), QStringLiteral("Date From : 01/04/2009 To 31/03/2010"));
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    form.cmdProcess->click();
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("C/f Process Completed."), Icon::Information);
    form.cmdProcess->click();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(form.picCf->isHidden());
    QCOMPARE(form.lvwYear->topLevelItem(0)->text(3), QStringLiteral("2009-2010"));

    // Again: the target is fixed and the second question is asked.
    form.cfClick();
    QVERIFY(!form.cmbTYear->isEnabled());
    QCOMPARE(form.cmbTYear->currentText(), QStringLiteral("2009-2010"));
    // A second carry for the same pair asks twice. No to the second question leaves the ledger as
    // it is.
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes).expectYesNo(kCarryAlreadyDone, Answer::No);
    form.cmdProcess->click();
    form.cmdCancel->click();
    QVERIFY(form.picCf->isHidden());
    QVERIFY(form.actAdd->isEnabled() && !form.actSave->isEnabled());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    Database target;
    target.open(f.yearPath(QStringLiteral("F0109-10.db")), Database::Mode::ReadOnly);
    // One row per balance line. Had the refused second run added its rows again, there would be
    // more than three.
    QCOMPARE(target.scalar(QStringLiteral("SELECT count(*) FROM Ledger WHERE SrNo LIKE 'CFC/%'")).toInt(), 3);
}

void TestYearManagerForm::theMenuItemOpensTheScreen() {
    Fixture f;
    MDIMain frame(f.ctx, f.services);
    // The menu item is off until registerCoreScreens() gives it a screen to open.
    QVERIFY(!frame.action(MenuAction::YearManager)->isEnabled());
    registerCoreScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::YearManager)->isEnabled());
    bool seen = false;
    // trigger() opens a modal screen and returns when that closes, so the check has to be queued
    // first; the zero timer fires inside the screen's own event loop. Whatever modal widget is up
    // is closed even when it is the wrong one, otherwise the test would hang. The references stay
    // valid because this function is waiting in trigger().
    QTimer::singleShot(0, &frame, [&] {
        auto* form = qobject_cast<frmYearManager*>(QApplication::activeModalWidget());
        seen = form && form->objectName() == QLatin1String("frmYearManager") && form->lvwYear->topLevelItemCount() == 1;
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    frame.action(MenuAction::YearManager)->trigger();
    QVERIFY(seen);
}

QTEST_MAIN(TestYearManagerForm)
#include "tst_yearmanager_form.moc"
