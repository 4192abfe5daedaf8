// The margin file screen: its load in both modes, Enter through its checks,
// "&Process" importing or exporting and closing the screen, and the two
// Utility menu items that open it.

#include "../MarginFixture.h"

#include "Installation.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "TradeScreens.h"
#include "frmMarginImport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace quillon;
using namespace quillon::trades;

// Qt Test runs each private slot as a separate test. A slot builds its own fixture, so rows,
// request values and queued prompts do not carry over from one test to the next.
class TestMarginImportForm : public QObject {
    Q_OBJECT
private slots:
    void loadsInImportModeAtTheCurrentExchange();
    void enterRunsTheChecks();
    void processImportsAndCloses();
    void processExportsAndCloses();
    void processWithoutLayoutOnlyCloses();
    void browseFillsThePath();
    void menuItemsOpenTheScreenInTheirMode();
};

namespace {

// Keeps the box's order, so comparing the result with a list checks the sequence and the absence
// of extra entries as well as the texts.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// One open screen over its own fixture. The form is created from the fixture's context and
// services, so it has to go first: the destructor body deletes it before the member f is
// destroyed. Process closes and destroys the form itself, which sets the QPointer to null, and
// deleting null then does nothing.
struct Screen {
    marginfixture::Fixture f;
    QPointer<frmMarginImport> form;
    Screen() {
        form = createMarginImport(f.ctx, f.services, nullptr);
        form->show();
        // The focus checks need an active window, because QApplication::focusWidget() is null
        // while none of the application's windows has focus.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    ~Screen() { delete form.data(); }
    // The key goes straight to the given widget, whatever has focus. For the editable settlement
    // box, callers pass its line edit, where a user's typing would arrive.
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
};

} // namespace

void TestMarginImportForm::loadsInImportModeAtTheCurrentExchange() {
    Screen s;
    QCOMPARE(s.form->objectName(), QStringLiteral("frmMarginImport"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Import Margin"));
    QCOMPARE(items(s.form->cmbExchange), (QStringList{"NSE-FO", "NCDEX", "MCX", "NSE-CD", "BSE-CD"}));
    // NSE-CD is fourth in the list, so this shows a deliberate selection and not merely the first
    // row.
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("NSE-CD"));
    QCOMPARE(items(s.form->cmbSettCode), (QStringList{"C002", "C001"}));
    QCOMPARE(s.form->cmbSettCode->currentText(), QStringLiteral("C002"));
    QCOMPARE(s.form->formMode(), QStringLiteral("Import"));
    QCOMPARE(items(s.form->cmbFileType), (QStringList{"Contract Master", "Margin File"}));
    QCOMPARE(s.form->cmbFileType->currentIndex(), 0);
    // A change of mode swaps the file types but leaves the window title alone. An empty mode
    // counts as Import.
    s.form->setFormMode(QStringLiteral("Export"));
    QCOMPARE(items(s.form->cmbFileType), QStringList{"MRG File"});
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Import Margin"));
    s.form->setFormMode(QString());
    QCOMPARE(s.form->formMode(), QStringLiteral("Import"));
}

void TestMarginImportForm::enterRunsTheChecks() {
    Screen s;
    frmMarginImport* form = s.form;
    form->setFormMode(QStringLiteral("Export"));

    form->cmbSettCode->setFocus();
    // B001 is a settlement of BSE-CD, as the end of this test shows, so it is refused while NSE-CD
    // is current. The refusal empties the box and returns focus to it.
    form->cmbSettCode->setEditText(QStringLiteral("B001"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid settlement no."), Icon::Critical);
    s.enter(form->cmbSettCode->lineEdit());
    QCOMPARE(form->cmbSettCode->currentText(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);

    // The surrounding spaces are ignored. An accepted settlement fills both period labels and sets
    // the date to the first day of the period.
    form->cmbSettCode->setEditText(QStringLiteral(" C002 "));
    s.enter(form->cmbSettCode->lineEdit());
    QCOMPARE(form->lblDtFrom->text(), QStringLiteral("01/04/2008"));
    QCOMPARE(form->lblDtTo->text(), QStringLiteral("30/04/2008"));
    QCOMPARE(form->mskDate->text(), QStringLiteral("01/04/2008"));
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDate);

    struct Case {
        const char* typed;
        const char* message;
    };
    // The first date does not exist, as April has 30 days. The other two lie one day outside the
    // period 01/04/2008 to 30/04/2008, one on each side. After each refusal the box shows
    // 01/04/2008 again.
    for (const Case& c : {Case{"31/04/2008", "Invalid date."}, Case{"01/05/2008", "Date is out of settlement period."},
                          Case{"31/03/2008", "Date is out of settlement period."}}) {
        form->mskDate->setText(QLatin1String(c.typed));
        s.f.prompter.expectMessage(QLatin1String(c.message), Icon::Critical);
        s.enter(form->mskDate);
        QCOMPARE(form->mskDate->text(), QStringLiteral("01/04/2008"));
    }
    // F12 opens the calendar.
    form->setPickDate([](QLineEdit* box) { box->setText(QStringLiteral("15/04/2008")); });
    // The picker set above replaces the calendar with a function that writes the date at once, so
    // nothing waits for a user. Enter then checks the picked date as it would a typed one.
    QTest::keyClick(form->mskDate, Qt::Key_F12);
    s.enter(form->mskDate);
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbFileType);

    // The MRG file of NSE-CD is proposed in the installation's Export folder.
    s.enter(form->cmbFileType);
    // The date enters the file name without its slashes: 15/04/2008 becomes 15042008.
    QCOMPARE(form->txtPath->text(),
             exportFolder(s.f.ctx.installFolder) + QStringLiteral("/X_MRG_TM_15042008_01.CSV"));
    QTRY_COMPARE(QApplication::focusWidget(), form->txtPath);

    // The exchange refills the settlements.
    form->cmbExchange->setCurrentText(QStringLiteral("BSE-CD"));
    s.enter(form->cmbExchange);
    QCOMPARE(items(form->cmbSettCode), QStringList{"B001"});
    form->cmbSettCode->setEditText(QStringLiteral("B001"));
    s.enter(form->cmbSettCode->lineEdit());
    s.enter(form->mskDate);
    s.enter(form->cmbFileType);
    // The name holds 01042008, so the 15/04/2008 picked under NSE-CD has not survived the move to
    // the new exchange and settlement.
    QCOMPARE(form->txtPath->text(), exportFolder(s.f.ctx.installFolder) + QStringLiteral("/MARGIN_01042008_01.CSV"));
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
}

void TestMarginImportForm::processImportsAndCloses() {
    Screen s;
    // No Enter is sent here: Process works from the values in the boxes, with the exchange and
    // settlement still as loaded.
    s.form->cmbFileType->setCurrentText(QStringLiteral("Margin File"));
    s.form->mskDate->setText(QStringLiteral("15/04/2008"));
    s.form->txtPath->setText(marginfixture::fixture(QStringLiteral("nsecd_margin.csv")));
    s.f.prompter.expectMessage(QStringLiteral("Margin imported sucessfully."), Icon::Information);
    QTest::mouseClick(s.form->cmdProcess, Qt::LeftButton);
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    // The third amount is the sum of the two before it: 100.5 + 20 = 120.5 and 1000 + 200 = 1200.
    QCOMPARE(s.f.texts(QStringLiteral("MrgnReg")),
             (QStringList{"NSE-CD|C002|15/04/2008|C001|100.5|20|120.5|-|-",
                          "NSE-CD|C002|15/04/2008|C003|1000|200|1200|-|-"}));
    // The form disappears only once the event loop runs, so the check polls instead of testing
    // once.
    QTRY_VERIFY(s.form.isNull());
}

void TestMarginImportForm::processExportsAndCloses() {
    Screen s;
    s.f.ctx.vDb->exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, "
                                     "ExposureMrgn, DrAmt) VALUES ('NSE-CD', 'C002', '15/04/2008', 'C001', 1, 2, 3)"));
    s.form->setFormMode(QStringLiteral("Export"));
    s.form->mskDate->setText(QStringLiteral("15/04/2008"));
    // Enter fills the path box with the proposed name. The test never types a path, so the export
    // must land exactly there.
    s.enter(s.form->cmbFileType);
    const QString target = exportFolder(s.f.ctx.installFolder) + QStringLiteral("/X_MRG_TM_15042008_01.CSV");
    s.f.prompter.expectMessage(target + QStringLiteral("\r\nMRG file exported sucessfully."));
    s.form->cmdProcess->click();
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    // Comparing bytes also fixes the CRLF ending, the two decimals and the date form, 15/04/2008
    // becoming 15-APR-2008.
    QCOMPARE(marginfixture::readAll(target), QByteArray("15-APR-2008,C001,1.00,2.00,3.00,0.00,C,0.00\r\n"));
    QCOMPARE(s.f.ctx.request.ExCode, QStringLiteral("NSE-CD"));
    QCOMPARE(s.f.ctx.request.SettCode, QStringLiteral("C002"));
    // Both ends of the range hold the single chosen date, not the settlement's period.
    QCOMPARE(s.f.ctx.request.DtFrom, QStringLiteral("15/04/2008"));
    QCOMPARE(s.f.ctx.request.DtTo, QStringLiteral("15/04/2008"));
    QCOMPARE(s.f.ctx.request.FilePath, target);
    QTRY_VERIFY(s.form.isNull());
}

void TestMarginImportForm::processWithoutLayoutOnlyCloses() {
    for (const QString& mode : {QStringLiteral("Import"), QStringLiteral("Export")}) {
        // Process destroys the form, so each mode needs a new screen.
        Screen s;
        s.form->setFormMode(mode);
        s.form->cmbExchange->setCurrentText(QLatin1String(mode == QLatin1String("Import") ? "NCDEX" : "MCX"));
        s.enter(s.form->cmbExchange);
        s.form->cmbSettCode->setEditText(QLatin1String(mode == QLatin1String("Import") ? "N001" : "M001"));
        s.enter(s.form->cmbSettCode->lineEdit());
        // A path is filled in, so an empty box cannot be the reason that nothing is imported or
        // exported.
        s.form->txtPath->setText(marginfixture::fixture(QStringLiteral("mcx_margin.csv")));
        s.form->cmdProcess->click();
        QVERIFY(s.f.prompter.shown().isEmpty());
        QCOMPARE(s.f.texts(QStringLiteral("MrgnReg")), QStringList());
        QTRY_VERIFY(s.form.isNull());
    }
}

void TestMarginImportForm::browseFillsThePath() {
    Screen s;
    // The answers are used in order, one per click. The empty path stands for a cancelled dialog.
    s.f.prompter.expectOpenFile(QStringLiteral("Browse"), QStringLiteral("/data/margin.csv"))
        .expectOpenFile(QStringLiteral("Browse"), QString());
    s.form->cmbPath->click();
    QCOMPARE(s.form->txtPath->text(), QStringLiteral("/data/margin.csv"));
    // Cancelled: the path stays.
    s.form->cmbPath->click();
    QCOMPARE(s.form->txtPath->text(), QStringLiteral("/data/margin.csv"));
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
}

void TestMarginImportForm::menuItemsOpenTheScreenInTheirMode() {
    marginfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    frame.setEntryVisible(QStringLiteral("Import Margin"), true);
    QAction* import = frame.action(MenuAction::ImportMargin);
    QAction* exportItem = frame.action(MenuAction::ExportMargin);
    // Both items stay disabled until registerTradeScreens connects them to the screen.
    QVERIFY(!import->isEnabled());
    QVERIFY(!exportItem->isEnabled());
    registerTradeScreens(frame, f.ctx, f.services);
    QVERIFY(import->isEnabled());
    QVERIFY(exportItem->isEnabled());
    frame.show();

    // Looks the screen up afresh on each call and gives null unless exactly one subwindow is open,
    // so every QVERIFY on it also proves that no second screen appeared.
    const auto screen = [&]() -> frmMarginImport* {
        const auto subs = frame.mdiArea()->subWindowList();
        return subs.size() == 1 ? qobject_cast<frmMarginImport*>(subs[0]->widget()) : nullptr;
    };
    import->trigger();
    QVERIFY(screen());
    QCOMPARE(screen()->formMode(), QStringLiteral("Import"));
    QCOMPARE(items(screen()->cmbFileType), (QStringList{"Contract Master", "Margin File"}));

    // The same item again keeps what was entered.
    screen()->txtPath->setText(QStringLiteral("typed.csv"));
    import->trigger();
    QCOMPARE(screen()->txtPath->text(), QStringLiteral("typed.csv"));

    // One screen: the other item brings it forward in its own mode.
    exportItem->trigger();
    QVERIFY(screen());
    QCOMPARE(screen()->formMode(), QStringLiteral("Export"));
    QCOMPARE(items(screen()->cmbFileType), QStringList{"MRG File"});
    // Switching mode empties the path, whereas triggering the same item again kept it.
    QCOMPARE(screen()->txtPath->text(), QString());

    // Watching the subwindow proves that it is really gone, so the next trigger has to build a new
    // screen.
    QPointer<QMdiSubWindow> sub = frame.mdiArea()->subWindowList().value(0);
    screen()->cmdExit->click();
    QTRY_VERIFY(sub.isNull());
    exportItem->trigger();
    QVERIFY(screen());
    QCOMPARE(screen()->formMode(), QStringLiteral("Export"));
}

QTEST_MAIN(TestMarginImportForm)
#include "tst_marginimport_form.moc"
