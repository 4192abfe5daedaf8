// The client entry on screen: Enter through the three frames with the
// field checks and their messages, the administrative options locked until
// Alt+F7, the caption following the typing, the save (defaults, Yes, No,
// Cancel), Esc, and a client loaded for edit.

#include "AccountScreens.h"

#include "frmParty.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Adds the form under test to the account fixture. The form is built on the fixture's ctx and
// services, and as a member of the derived struct it is destroyed before them.
struct Entry : mastersfixture::AccountScreens {
    std::unique_ptr<frmParty> form;

    // Builds a new form and waits until its window is active, because QApplication reports a focus
    // widget only for an active window. It returns false when the wait times out. Tests that need
    // other context settings, such as vBrokSlab or vRPLEnabled, set them before this call.
    bool open(const QString& state, const QString& code = {}) {
        form = std::make_unique<frmParty>(ctx, services, state, code);
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    bool ok() const { return prompter.ok(); }
};

// Reads the texts in index order, so a comparison checks the sort order and a blank first entry as
// well as the contents.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestPartyForm : public QObject {
    Q_OBJECT
private slots:
    void opensAdding();
    void enterThroughGeneralWithChecks();
    void leavingACheckedFieldByTab();
    void enterThroughAddressAndAdmin();
    void adminLockedUntilAltF7();
    void saveAddsWithDefaults();
    void saveNoCancelAndEsc();
    void editLoadsTheClient();
    void missingClientIsNotShown();
};

void TestPartyForm::opensAdding() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("AddNew")));
    QCOMPARE(e.form->objectName(), QStringLiteral("frmParty"));
    QCOMPARE(e.form->lblHead->text(), QStringLiteral("PARTY (ADD)"));
    QCOMPARE(e.form->legend(), QStringLiteral("F3 - SAVE | ESC - RETURN"));
    QCOMPARE(e.form->findChild<QStatusBar*>()->objectName(), QStringLiteral("stbParty"));
    QCOMPARE(e.form->actions.value("Return")->toolTip(), QStringLiteral("Return (Esc)"));
    QCOMPARE(e.form->frames->currentWidget(), e.form->frGeneral);
    // The focus is polled, since it can arrive a little after the window becomes active.
    QTRY_COMPARE(e.focus(), e.form->mskCode);
    QCOMPARE(items(e.form->cmbGroup), QStringList({"BROKER", "CLIENT", "OTHER"}));
    // The expected order ignores case: by plain character codes "fam0" would come after "FAM2".
    QCOMPARE(items(e.form->cmbFamilyCd), QStringList({"fam0", "FAM1", "FAM2"}));
    QCOMPARE(items(e.form->cmbBrkSlab), QStringList({"C", "S1", "S2"}));
    // The charge and commission lists start with a blank entry, so "none" can be picked there. The
    // brokerage list above has no such entry.
    QCOMPARE(items(e.form->cmbChrgSlab), QStringList({"", "CH1", "CH2"}));
    QCOMPARE(items(e.form->cmbCommision), QStringList({"", "CM1"}));
    // Without remisier sharing the RPL slab is hidden.
    QVERIFY(e.form->cmbRPLSlab->isHidden());
    QVERIFY(e.form->lblRPLSlab->isHidden());
    // Index -1 means nothing is chosen yet, which differs from index 0, the first entry of the
    // list.
    QCOMPARE(e.form->cmbGroup->currentIndex(), -1);
    QCOMPARE(e.form->cmbBrkSlab->currentIndex(), -1);
    QCOMPARE(e.form->mskCode->maxLength(), 64);
}

void TestPartyForm::enterThroughGeneralWithChecks() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    QTRY_COMPARE(e.focus(), e.form->mskCode);
    // Each expected message is queued before the key that causes it, because the form raises it
    // while the key is still being handled.
    e.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
    // Two blanks count as an empty code, and the refusal clears the box.
    QTest::keyClicks(e.form->mskCode, QStringLiteral("  "));
    QTest::keyClick(e.form->mskCode, Qt::Key_Return);
    QCOMPARE(e.form->mskCode->text(), QString());
    e.prompter.expectMessage(QStringLiteral("Duplicate Code Found."), Icon::Critical);
    // Typed in lower case, the code still collides with client C001, so a change of case does not
    // get past the duplicate check.
    QTest::keyClicks(e.form->mskCode, QStringLiteral("c001"));
    QTest::keyClick(e.form->mskCode, Qt::Key_Return);
    QCOMPARE(e.form->mskCode->text(), QString());
    QCOMPARE(e.focus(), e.form->mskCode);
    // This can be typed straight away because the refusal left the box empty; otherwise the text
    // would be added to the old code.
    QTest::keyClicks(e.form->mskCode, QStringLiteral("N200"));
    QTest::keyClick(e.form->mskCode, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->mskName);
    e.prompter.expectMessage(QStringLiteral("Invalid Name."), Icon::Critical);
    QTest::keyClick(e.form->mskName, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->mskName);
    QTest::keyClicks(e.form->mskName, QStringLiteral("New Co"));
    // Checked before Enter is pressed, so the caption must come from the typing itself and not
    // from leaving the field.
    QCOMPARE(e.form->windowTitle(), QStringLiteral("N200 - New Co"));
    QTest::keyClick(e.form->mskName, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->txtNotes);
    // Enter in the notes stays there and presses no button.
    QTest::keyClick(e.form->txtNotes, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->txtNotes);
    QVERIFY(e.form->isVisible());
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
    QVERIFY(e.prompter.shown().value(0).title.isEmpty() || e.prompter.shown().value(0).title == kAppTitle);
}

void TestPartyForm::leavingACheckedFieldByTab() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    QTRY_COMPARE(e.focus(), e.form->mskCode);
    e.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
    // Tab takes another way out of the box than Enter, and the same check must run. The message is
    // compared at once, but the focus is polled because it may return to the box only after the
    // key event.
    QTest::keyClick(e.form->mskCode, Qt::Key_Tab);
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
    QTRY_COMPARE(e.focus(), e.form->mskCode);
}

void TestPartyForm::enterThroughAddressAndAdmin() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    QTRY_COMPARE(e.focus(), e.form->mskCode);
    // The code box is checked before the frame changes.
    e.prompter.expectMessage(QStringLiteral("Invalid Code."), Icon::Critical);
    // click() does not give the button the focus by itself, so the refusal has to come from what
    // the click starts, not from a plain loss of focus.
    e.form->cmdAddress->click();
    QCOMPARE(e.form->frames->currentWidget(), e.form->frGeneral);
    QCOMPARE(e.focus(), e.form->mskCode);
    e.form->mskCode->setText(QStringLiteral("N700"));
    e.form->cmdAddress->click();
    QCOMPARE(e.form->frames->currentWidget(), e.form->frAddress);
    QTRY_COMPARE(e.focus(), e.form->mskAdd1);
    // The boxes in Enter order. The loop tests the five steps between neighbours, from mskAdd1 to
    // mskPhone; the last box is tested separately below because Enter does not leave it.
    const QList<QLineEdit*> chain = {e.form->mskAdd1, e.form->mskAdd2, e.form->mskAdd3,
                                     e.form->mskCity, e.form->mskPinCd, e.form->mskPhone};
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QTest::keyClick(chain[i], Qt::Key_Return);
        QCOMPARE(e.focus(), chain[i + 1]);
    }
    QTest::keyClick(e.form->mskPhone, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->mskPhone);

    e.form->cmdAdmin->click();
    // The administrative boxes are disabled until this key, and a disabled box cannot take the
    // focus, so the Enter chain can start only after it.
    QTest::keyClick(e.form->cmdAdmin, Qt::Key_F7, Qt::AltModifier);
    QTRY_COMPARE(e.focus(), e.form->cmbGroup);
    e.prompter.expectMessage(QStringLiteral("Invalid Group."), Icon::Critical);
    // The first Enter without a group gives the message, fills in CLIENT and stays. The second
    // Enter finds a group and moves on.
    QTest::keyClick(e.form->cmbGroup, Qt::Key_Return);
    QCOMPARE(e.form->cmbGroup->currentText(), QStringLiteral("CLIENT"));
    QCOMPARE(e.focus(), e.form->cmbGroup);
    QTest::keyClick(e.form->cmbGroup, Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->cmbFamilyCd);
    // Nothing is chosen in the family, brokerage and charge boxes, and Enter still moves on with
    // no message expected. The keys go to whichever box has the focus, so each comparison also
    // guards the next step.
    QTest::keyClick(e.focus(), Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->cmbBrkSlab);
    QTest::keyClick(e.focus(), Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->cmbChrgSlab);
    QTest::keyClick(e.focus(), Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->cmbCommision);
    // Without remisier sharing Enter in the commission slab stays there.
    QTest::keyClick(e.focus(), Qt::Key_Return);
    QCOMPARE(e.focus(), e.form->cmbCommision);
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));

    // A second form with remisier sharing, opened while the first still exists. focus() asks the
    // whole application, so open() must have made this window the active one before the focus is
    // compared.
    Entry r;
    r.ctx.vRPLEnabled = true;
    QVERIFY(r.open(QStringLiteral("Add")));
    QVERIFY(!r.form->cmbRPLSlab->isHidden());
    // A code is needed here, since an empty one would stop the change to the administrative frame.
    r.form->mskCode->setText(QStringLiteral("N701"));
    QCOMPARE(items(r.form->cmbRPLSlab), QStringList({"", "R1"}));
    r.form->cmdAdmin->click();
    QTest::keyClick(r.form->cmdAdmin, Qt::Key_F7, Qt::AltModifier);
    // This works only after Alt+F7: setFocus() on a box in a disabled frame would not give it the
    // focus.
    r.form->cmbCommision->setFocus();
    QTest::keyClick(r.form->cmbCommision, Qt::Key_Return);
    QCOMPARE(r.focus(), r.form->cmbRPLSlab);
}

void TestPartyForm::adminLockedUntilAltF7() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Add")));
    QVERIFY(!e.form->frAdmin->isEnabled());
    e.form->mskCode->setText(QStringLiteral("N702"));
    // Alt+F7 acts only while the administrative frame is visible.
    QTest::keyClick(e.form->mskCode, Qt::Key_F7, Qt::AltModifier);
    QVERIFY(!e.form->frAdmin->isEnabled());
    e.form->cmdAdmin->click();
    // Showing the frame does not unlock it; the key must follow.
    QVERIFY(!e.form->frAdmin->isEnabled());
    QTest::keyClick(e.form->cmdAdmin, Qt::Key_F7, Qt::AltModifier);
    QVERIFY(e.form->frAdmin->isEnabled());
    // Index 1 is CLIENT in the list BROKER, CLIENT, OTHER, so a group is set before the frame is
    // left.
    e.form->cmbGroup->setCurrentIndex(1);
    e.form->cmdGeneral->click();
    e.form->cmdAdmin->click();
    // The unlocking lasts as long as the form: going to another frame and back does not lock the
    // options again.
    QVERIFY(e.form->frAdmin->isEnabled());
    QCOMPARE(e.form->findChild<QLabel*>("lblAdminNote")->text(),
             QStringLiteral("Notes : Press Alt + F7 To Change Administrative Options."));
}

void TestPartyForm::saveAddsWithDefaults() {
    Entry e;
    // No brokerage slab is picked below, so this context value is what must be stored in BrkCode.
    e.ctx.vBrokSlab = QStringLiteral("S2");
    QVERIFY(e.open(QStringLiteral("Add")));
    // The blanks around code and name are trimmed on saving: the row is found under N300 and holds
    // "Third Co".
    e.form->mskCode->setText(QStringLiteral(" N300 "));
    e.form->mskName->setText(QStringLiteral(" Third Co "));
    // Notes are stored in capitals, while the city keeps its case as "Pune".
    e.form->txtNotes->setText(QStringLiteral("pays late"));
    e.form->mskCity->setText(QStringLiteral("Pune"));
    // The family box accepts text that is not in its list, and NEWFAM is stored as the SubGroup.
    e.form->cmbFamilyCd->setEditText(QStringLiteral("NEWFAM"));
    // Index 1 is CM1, after the blank entry. The group is left alone and is saved as CLIENT.
    e.form->cmbCommision->setCurrentIndex(1);
    e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    QTest::keyClick(e.form->mskCity, Qt::Key_F3);
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
    QCOMPARE(e.form->result(), int(QDialog::Accepted));
    QCOMPARE(e.rows("SELECT PtyName, Type, \"Group\", SubGroup, BrkCode, ChrgCode, CmsnCode, RPLCode, City, Notes "
                    "FROM Party WHERE PtyCode = 'N300'"),
             (QList<QVariantList>{{"Third Co", "CUSTOMER", "CLIENT", "NEWFAM", "S2", "", "CM1", "", "Pune",
                                   "PAYS LATE"}}));
}

// Each block has its own fixture and form, so no answer or typed text carries over from one case
// to the next.
void TestPartyForm::saveNoCancelAndEsc() {
    {
        Entry e;
        QVERIFY(e.open(QStringLiteral("Add")));
        e.form->mskCode->setText(QStringLiteral("N400"));
        e.form->cmdAddress->click();
        e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Cancel);
        e.form->actions.value("Save")->trigger();
        QVERIFY(e.form->isVisible());
        // After Cancel the focus goes to a field of the frame on screen, here the first address
        // line.
        QCOMPARE(e.focus(), e.form->mskAdd1);
        e.form->cmdGeneral->click();
        e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Cancel);
        QTest::keyClick(e.form->mskCode, Qt::Key_F3);
        // On the general frame Cancel leads to the name, although F3 was pressed in the code box.
        QCOMPARE(e.focus(), e.form->mskName);
        // No closes the form as Rejected and writes nothing, whereas Cancel above kept it open.
        e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::No);
        QTest::keyClick(e.form->mskName, Qt::Key_F3);
        QVERIFY(!e.form->isVisible());
        QCOMPARE(e.form->result(), int(QDialog::Rejected));
        QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
        QCOMPARE(e.count("SELECT count(*) FROM Party WHERE PtyCode = 'N400'"), 0);
    }
    {
        // Esc closes without the question.
        Entry e;
        QVERIFY(e.open(QStringLiteral("Add")));
        QTest::keyClicks(e.form->mskCode, QStringLiteral("N500"));
        QTest::keyClick(e.form->mskCode, Qt::Key_Escape);
        QVERIFY(!e.form->isVisible());
        QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
        QCOMPARE(e.count("SELECT count(*) FROM Party WHERE PtyCode = 'N500'"), 0);
    }
    {
        // A refused save keeps the form open with what was typed.
        Entry e;
        QVERIFY(e.open(QStringLiteral("Add")));
        e.form->mskCode->setText(QStringLiteral("N600"));
        // Only the code is filled in, so the save is refused after the question has been answered
        // with Yes.
        e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Code, Name & Group Can Not Be Blank."), Icon::Critical);
        QTest::keyClick(e.form->mskCode, Qt::Key_F3);
        QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
        QVERIFY(e.form->isVisible());
        QCOMPARE(e.form->mskCode->text(), QStringLiteral("N600"));
    }
}

void TestPartyForm::editLoadsTheClient() {
    Entry e;
    QVERIFY(e.open(QStringLiteral("Edit"), QStringLiteral("C004")));
    QCOMPARE(e.form->lblHead->text(), QStringLiteral("PARTY (EDIT)"));
    // The percent sign in the name must reach the caption unchanged.
    QCOMPARE(e.form->windowTitle(), QStringLiteral("C004 - 100% Pure"));
    // The code identifies the row being edited, so it is locked and the focus starts on the name.
    QVERIFY(!e.form->mskCode->isEnabled());
    QTRY_COMPARE(e.focus(), e.form->mskName);
    // A text box selects its whole text when it gets the focus.
    QTRY_COMPARE(e.form->mskName->selectedText(), QStringLiteral("100% Pure"));
    QCOMPARE(e.form->cmbGroup->currentText(), QStringLiteral("OTHER"));
    // A slab that no longer exists shows blank; saving stores the default.
    QCOMPARE(e.form->cmbBrkSlab->currentIndex(), -1);
    QCOMPARE(e.form->cmbChrgSlab->currentText(), QStringLiteral("CH1"));
    e.prompter.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    QTest::keyClick(e.form->mskName, Qt::Key_F3);
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
    // The blank brokerage slab is saved as C, the default in this fixture. Group and charge slab
    // keep their loaded values although the administrative frame was never unlocked.
    QCOMPARE(e.rows("SELECT BrkCode, \"Group\", ChrgCode FROM Party WHERE PtyCode = 'C004'"),
             (QList<QVariantList>{{"C", "OTHER", "CH1"}}));
}

void TestPartyForm::missingClientIsNotShown() {
    Entry e;
    e.prompter.expectMessage(QStringLiteral("Party ZZ01 is not in the client list."), Icon::Critical);
    // Built directly and not through open(), since this form is never shown. The message comes
    // from the constructor, so it is queued before this line, and the caller must ask loaded()
    // before showing the form.
    frmParty form(e.ctx, e.services, QStringLiteral("Edit"), QStringLiteral("ZZ01"));
    QVERIFY(!form.loaded());
    QVERIFY2(e.ok(), qPrintable(e.prompter.problems()));
}

// Supplies a main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPartyForm)
#include "tst_party_form.moc"
