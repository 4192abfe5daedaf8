// The options dialog: the row editor's checks, "Update" and "Return", a
// change of year, and its menu item.

#include "../YearsFixture.h"
#include "CoreScreens.h"
#include "IniFile.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "frmSetting.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

// Drives the options dialog by key presses and direct calls, and checks what reaches its exchange
// list, the context and the configuration file. Return on a list row opens the row editor, whose
// fields are checked one by one and written back to the row after the last. Saving is a separate
// step behind a yes/no question. Messages are answered by a scripted prompter, so an expectation
// has to be queued before the key or call that raises it.
class TestSettingForm : public QObject {
    Q_OBJECT
private slots:
    void rowEditorChecksAndCommits();
    void returnWritesNothing();
    void updateSavesAndSwitchesYearOnlyWhenChanged();
    void blankPageLengthKeepsTheForm();
    void theMenuItemOpensTheScreen();
};

// The two T letters in the flag text give the two rows of the exchange list. The YearManager row
// adds 2009-2010 as a second year, which the test of a change of year selects.
struct SettingFixture : Fixture {
    SettingFixture() {
        masters();
        ctx.vIniPrefix = QStringLiteral("03");
        ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("TFFTFFFFFFF"));  // NSE-FO and MCX
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vSettCode = QStringLiteral("S1");
        ctx.vBrokSlab = QStringLiteral("B3");
        ctx.vPageSize = QStringLiteral("36/72");
        yearsfixture::insertRows(*ctx.vSetupDb,
                                 QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, YearDatabase) VALUES (?, ?, ?)"),
                                 {{"ABC", "2009-2010", "F0109-10.db"}});
    }
    QString config() const {
        QFile f(ctx.configPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

void TestSettingForm::rowEditorChecksAndCommits() {
    SettingFixture f;
    frmSetting form(f.ctx, f.services);
    QCOMPARE(form.cmbSettCode->currentText(), QStringLiteral("S1"));
    QCOMPARE(form.cmbDefBrokSlab->currentText(), QStringLiteral("B3"));
    QCOMPARE(form.lvwExSetup->topLevelItemCount(), 2);
    QCOMPARE(form.lvwExSetup->topLevelItem(1)->text(9), QStringLiteral("No"));

    form.lvwExSetup->setCurrentItem(form.lvwExSetup->topLevelItem(1));
    enter(form.lvwExSetup);
    QVERIFY(form.rowEditorOpen());
    QVERIFY(!form.lvwExSetup->isEnabled());
    f.prompter.expectMessage(QStringLiteral("Brokerage Code can not be blank."), Icon::Critical);
    enter(form.mskBrkgCode);
    form.mskBrkgCode->setText(QStringLiteral("ZBRKG"));
    form.mskDefBroker->setText(QStringLiteral("BR1"));
    QVERIFY(form.checkRowField(form.mskBrkgCode));
    QVERIFY(form.checkRowField(form.mskDefBroker));
    // An empty list is refused and takes its first entry.
    f.prompter.expectMessage(QStringLiteral("Invalid trade import method."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid margin calculation method."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid margin ucc option."), Icon::Critical);
    // The boxes start with no entry chosen. A failed check selects entry 0, so the second check of
    // the same box passes without a message. The loop follows the order in which the messages were
    // queued.
    for (QComboBox* box : {form.cmbTrdImp, form.cmbMrgnMethod, form.cmbMrgnUcc}) {
        QVERIFY(!form.checkRowField(box));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(form.checkRowField(box));
    }
    form.mskMrgnPrcntg->setText(QStringLiteral("150"));
    f.prompter.expectMessage(QStringLiteral("Margin (%) can not be greater than 100 %"), Icon::Critical);
    enter(form.mskMrgnPrcntg);
    // A refused number is replaced by 0, so the next Return goes through without a message.
    QCOMPARE(form.mskMrgnPrcntg->text(), QStringLiteral("0"));
    enter(form.mskMrgnPrcntg);
    form.mskCashRatio->setText(QStringLiteral("101"));
    f.prompter.expectMessage(QStringLiteral("Cash Margin Ratio must not be greater than 100 %"), Icon::Critical);
    enter(form.mskCashRatio);
    QCOMPARE(form.mskCashRatio->text(), QStringLiteral("0"));
    // The two ratios make up 100: leaving 30 in the cash field sets the share field to 100 - 30 =
    // 70.
    form.mskCashRatio->setText(QStringLiteral("30"));
    enter(form.mskCashRatio);
    QCOMPARE(form.mskShareRatio->text(), QStringLiteral("70"));
    // Return on this last field commits the row, closes the editor and enables the list again.
    enter(form.cmbBaseExchange);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(!form.rowEditorOpen());
    QVERIFY(form.lvwExSetup->isEnabled());
    const QTreeWidgetItem* row = form.lvwExSetup->topLevelItem(1);
    QCOMPARE((QStringList{row->text(0), row->text(1), row->text(2), row->text(3), row->text(6), row->text(7),
                          row->text(8), row->text(9)}),
             (QStringList{"MCX", "ZBRKG", "BR1", "Ftp", "0", "30", "70", "No"}));
}

// No configuration file exists beforehand, so its absence afterwards shows that nothing was saved,
// even with an edited row in the list. Alt+R leaves without a question, while F3 asks first.
void TestSettingForm::returnWritesNothing() {
    SettingFixture f;
    frmSetting form(f.ctx, f.services);
    form.lvwExSetup->topLevelItem(0)->setText(1, QStringLiteral("EDITED"));
    QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(f.ctx.configPath()));
    // "No" to the question closes without saving too.
    frmSetting again(f.ctx, f.services);
    f.prompter.expectYesNo(QStringLiteral("Save Setting ?"), Answer::No);
    QTest::keyClick(&again, Qt::Key_F3);
    QVERIFY(!QFile::exists(f.ctx.configPath()));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestSettingForm::updateSavesAndSwitchesYearOnlyWhenChanged() {
    SettingFixture f;
    int opened = 0;
    {
        // The callback runs when the year changes, and the test only counts its calls. Here just
        // the brokerage slab is changed, so the count has to stay 0.
        frmSetting form(f.ctx, f.services, [&] { ++opened; return true; });
        form.cmbDefBrokSlab->setCurrentIndex(form.cmbDefBrokSlab->findText(QStringLiteral("B1")));
        f.prompter.expectYesNo(QStringLiteral("Save Setting ?"), Answer::Yes);
        form.updateClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(opened, 0);
    QCOMPARE(f.ctx.vBrokSlab, QStringLiteral("B1"));
    const IniFile ini(f.ctx.configPath());
    // The slab, year and base exchange keys carry the context's prefix, here 03, while PageSize is
    // stored without one.
    QCOMPARE(ini.value(QStringLiteral("Setup"), QStringLiteral("03BrokSlab")), QStringLiteral("B1"));
    QCOMPARE(ini.value(QStringLiteral("Setup"), QStringLiteral("03Year")), QStringLiteral("2008-2009"));
    QCOMPARE(ini.value(QStringLiteral("Setup"), QStringLiteral("PageSize")), QStringLiteral("36/72"));
    QCOMPARE(ini.value(QStringLiteral("MCX"), QStringLiteral("03BaseEx")), QStringLiteral("No"));
    QVERIFY(!ini.contains(QStringLiteral("Setup"), QStringLiteral("Year")));
    {
        frmSetting form(f.ctx, f.services, [&] { ++opened; return true; });
        form.cmbYearCd->setCurrentIndex(form.cmbYearCd->findText(QStringLiteral("2009-2010")));
        f.prompter.expectYesNo(QStringLiteral("Save Setting ?"), Answer::Yes);
        form.updateClick();
    }
    QCOMPARE(opened, 1);
    QCOMPARE(f.ctx.vYearCode, QStringLiteral("2009-2010"));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// The page length is checked only after the question is answered Yes, hence the order of the two
// expectations. A blank one stops the save before the file is written, and result() keeps the 0 a
// dialog starts with; accept() would make it 1.
void TestSettingForm::blankPageLengthKeepsTheForm() {
    SettingFixture f;
    frmSetting form(f.ctx, f.services);
    form.mskPageSize->clear();
    f.prompter.expectYesNo(QStringLiteral("Save Setting ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Page Length can not be blank."), Icon::Critical);
    form.updateClick();
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(!QFile::exists(f.ctx.configPath()));
    QCOMPARE(form.result(), 0);
}

void TestSettingForm::theMenuItemOpensTheScreen() {
    SettingFixture f;
    MDIMain frame(f.ctx, f.services);
    // The menu item stays disabled until registerCoreScreens gives it a screen to open.
    QVERIFY(!frame.action(MenuAction::MasterOption)->isEnabled());
    registerCoreScreens(frame, f.ctx, f.services);
    QVERIFY(frame.action(MenuAction::MasterOption)->isEnabled());
    bool seen = false;
    // trigger() does not return while the modal dialog is open, so this has to be queued first.
    // The timer fires inside the dialog's event loop, notes which form is in front and rejects it,
    // which lets trigger() return.
    QTimer::singleShot(0, &frame, [&] {
        auto* form = qobject_cast<frmSetting*>(QApplication::activeModalWidget());
        seen = form && form->windowTitle() == QLatin1String("Master Option");
        if (form) form->reject();
    });
    frame.action(MenuAction::MasterOption)->trigger();
    QVERIFY(seen);
}

QTEST_MAIN(TestSettingForm)
#include "tst_setting_form.moc"
