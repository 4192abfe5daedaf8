// The margin register screen offscreen: the two views its menu items open,
// Enter through the filter boxes with their refusals, the list built in
// date order, the "Ex.Margin" receipt (F5), Display and Print.

#include "../RegisterFixture.h"

#include "IniFile.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "ReportRequest.h"
#include "SqlText.h"
#include "SettlementScreens.h"
#include "frmMrgnReg.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;

// Exercises one form that has two views, summary and detail, which differ in their columns, their
// last filter box and what Edit and Print do. Screen starts in the summary and setView switches to
// the detail; the menu test does the same through the main window. Values typed into the boxes
// become the filter of the list, whose rows are compared as joined text. Print dialog, report,
// picker and display menu are replaced by recorders, and prompts are queued beforehand on the
// fixture's prompter.
class TestFrmMrgnReg : public QObject {
    Q_OBJECT
private slots:
    void menuItemsChooseTheView();
    void boxesInTheSummary();
    void seriesBoxInTheDetail();
    void receiptEditOnTheList();
    void printAndDisplay();
};

namespace {

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Joins all the columns of a row with a bar, so one comparison covers the values, their format and
// the column order. A list without rows gives an empty result.
QStringList rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Deletes the form before the fixture goes. The recorders capture this, so the struct must not be
// moved.
struct Screen {
    registerfixture::Fixture f;
    QPointer<frmMrgnReg> form;
    QStringList reports;
    QStringList dialogs;
    bool cancel = false;
    Screen() {
        form = createMrgnReg(f.ctx, f.services, nullptr);
        // Notes title, exchange, settlement and both dates, with "series off" added when the
        // dialog's series filter is disabled. An empty settlement shows as two bars side by side.
        form->setPrintDialogRunner([this](frmPrintOptions& d) {
            dialogs << d.windowTitle() + QLatin1Char('|') + d.cmbExchange->currentText() + QLatin1Char('|') +
                           d.cmbSettCode->currentText() + QLatin1Char('|') + d.mskDtFrom->text() + QLatin1Char('|') +
                           d.mskDtTo->text() + (d.mskISINFilt->isEnabled() ? QString() : QStringLiteral("|series off"));
            // The form learns the outcome from the shared request: kCancel stops the report, an
            // empty text lets it run.
            f.ctx.request.PtyFilt = cancel ? ReportRequest::kCancel : QString();
        });
        form->setReportRunner([this](const QString& key) { reports << key; });
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    ~Screen() { delete form.data(); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    void check() { QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems())); }
};

} // namespace

// Both items lead to the same form, so the test opens the detail, fills it, and then watches what
// the switch to the summary keeps and what it drops.
void TestFrmMrgnReg::menuItemsChooseTheView() {
    registerfixture::Fixture f;
    MDIMain frame(f.ctx, f.services);
    QAction* summary = frame.action(MenuAction::MarginClientSummary);
    QAction* detail = frame.action(MenuAction::MarginClientScrip);
    QVERIFY(!summary->isEnabled());
    registerSettlementScreens(frame, f.ctx, f.services);
    QVERIFY(summary->isEnabled() && detail->isEnabled());
    frame.show();
    frame.activateWindow();
    // The focus check at the end needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Null unless there is exactly one subwindow holding this form, which makes every use a check
    // against a second screen as well.
    const auto screen = [&]() -> frmMrgnReg* {
        const auto subs = frame.mdiArea()->subWindowList();
        return subs.size() == 1 ? qobject_cast<frmMrgnReg*>(subs[0]->widget()) : nullptr;
    };
    detail->trigger();
    QVERIFY(screen());
    QCOMPARE(screen()->objectName(), QStringLiteral("frmMrgnReg"));
    QCOMPARE(screen()->windowTitle(), QStringLiteral("Margin Register"));
    QCOMPARE(screen()->view(), kMarginDetail);
    QCOMPARE(screen()->lblTitle->text(), QStringLiteral("CLIENT/SERIESWISE DETAIL MARGIN SUMMARY"));
    QVERIFY(screen()->mskScpCode->isEnabled());
    QCOMPARE(frame.keyLegend(),
             QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | F7 - DISPLAY | ALT+P - PRINT | ALT+R - RETURN"));
    screen()->mskAcFrom->setText(QStringLiteral("C001"));
    // An empty condition builds the list from the boxes. It must hold rows here, or the emptying
    // below would prove nothing.
    screen()->SetDataSource(QString());
    QVERIFY(screen()->lvwMrgnReg->topLevelItemCount() > 0);

    // One screen: the other item switches the view, empties the list, keeps the boxes.
    summary->trigger();
    QVERIFY(screen());
    QCOMPARE(screen()->view(), kMarginSummary);
    QCOMPARE(screen()->lblTitle->text(), QStringLiteral("CLIENTWISE MARGIN SUMMARY"));
    QVERIFY(!screen()->mskScpCode->isEnabled());
    QCOMPARE(screen()->lvwMrgnReg->topLevelItemCount(), 0);
    // The columns go too, because the views do not share them: a summary row has 12 cells, a
    // detail row 11.
    QCOMPARE(screen()->lvwMrgnReg->columnCount(), 0);
    QCOMPARE(screen()->mskAcFrom->text(), QStringLiteral("C001"));
    QTRY_COMPARE(QApplication::focusWidget(), screen()->cmbExchange);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Passes Enter through the boxes from the exchange to the second account. Every refusal is
// followed by a valid value, since the list at the end is built from what the boxes then hold.
void TestFrmMrgnReg::boxesInTheSummary() {
    Screen s;
    frmMrgnReg* form = s.form;
    QCOMPARE(items(form->cmbExchange), (QStringList{"NSE-FO", "NSE-EQ"}));
    QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(form->mskDtFrom->text(), QStringLiteral("01/04/2008"));
    QCOMPARE(form->mskDtTo->text(), QStringLiteral("31/03/2009"));

    // No exchange is refused, and the box is put back on NSE-FO, so the second Enter passes
    // without a new choice.
    form->cmbExchange->setCurrentIndex(-1);
    s.f.prompter.expectMessage(QStringLiteral("Invalid exchange."), Icon::Critical);
    s.enter(form->cmbExchange);
    QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    s.enter(form->cmbExchange);
    QCOMPARE(items(form->cmbSettCode), (QStringList{"0013", "0012"}));
    QTRY_COMPARE(QApplication::focusWidget(), form->cmbSettCode);
    form->cmbSettCode->setEditText(QStringLiteral("0012"));
    s.enter(form->cmbSettCode->lineEdit());
    QTRY_COMPARE(QApplication::focusWidget(), form->mskDtFrom);

    // February 2009 has 28 days, so the 31st is refused.
    form->mskDtTo->setText(QStringLiteral("31/02/2009"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    s.enter(form->mskDtTo);
    form->mskDtTo->setText(QStringLiteral("31/03/2009"));
    s.enter(form->mskDtTo);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskAcFrom);

    form->mskAcFrom->setText(QStringLiteral("NOPE"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid A/c Code."), Icon::Critical);
    s.enter(form->mskAcFrom);
    QCOMPARE(form->mskAcFrom->text(), QString());
    // The refusal emptied the box, and an empty account is accepted: Enter moves on.
    s.enter(form->mskAcFrom);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskAcTo);
    form->mskAcTo->setText(QStringLiteral("C001"));
    // Passed in the summary: the list at once (one account box: no account criterion).
    s.enter(form->mskAcTo);
    const QStringList listed = rows(form->lvwMrgnReg);
    QCOMPARE(listed.size(), 13);
    // The tenth cell is the ninth less the eighth: 0.00 - 150.50 = -150.50, and in the next row
    // 0.13 - 2.68 = -2.55. The two rows also show that dates are ordered as dates, since as text
    // 02/05/2008 would come before 10/04/2008.
    QCOMPARE(listed[4], QStringLiteral("C001|ALPHA|NSE-FO|0012|10/04/2008|30.00|10.00|150.50|0.00|-150.50|500.00|1000.00"));
    QCOMPARE(listed[5], QStringLiteral("C001|ALPHA|NSE-FO|0012|02/05/2008|0.00|0.00|2.68|0.13|-2.55|600.00|0.00"));
    QCOMPARE(form->lvwMrgnReg->topLevelItem(7)->foreground(1).color(), QColor(Qt::red));
    QTRY_COMPARE(QApplication::focusWidget(), form->lvwMrgnReg);
    s.check();
}

// In the detail the series box takes part: Enter on the second account stops there, and the list
// is built only when the series is passed.
void TestFrmMrgnReg::seriesBoxInTheDetail() {
    Screen s;
    frmMrgnReg* form = s.form;
    form->setView(kMarginDetail);
    // The cash percentage comes from the settings file and must be written before the list is
    // built, because both the heading and the amounts use it.
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("02CashR"), QStringLiteral("12.5"), s.f.ctx.configPath());
    form->mskAcFrom->setText(QStringLiteral("C001"));
    form->mskAcTo->setText(QStringLiteral("C001"));
    s.enter(form->mskAcTo);
    QTRY_COMPARE(QApplication::focusWidget(), form->mskScpCode);
    QCOMPARE(form->lvwMrgnReg->topLevelItemCount(), 0);

    form->mskScpCode->setText(QStringLiteral("S9"));
    s.f.prompter.expectMessage(QStringLiteral("Invalid Series Code."), Icon::Critical);
    s.enter(form->mskScpCode);
    QCOMPARE(form->mskScpCode->text(), QString());
    // A refused series is emptied and the list is still built, here with 9 rows for C001.
    QCOMPARE(form->lvwMrgnReg->topLevelItemCount(), 9);  // rebuilt without the series
    QTRY_COMPARE(QApplication::focusWidget(), form->mskScpCode);

    form->mskScpCode->setText(QStringLiteral("S2"));
    s.enter(form->mskScpCode);
    QCOMPARE(form->lblScpName->text(), QStringLiteral("XYZ FUT"));
    QCOMPARE(form->lvwMrgnReg->headerItem()->text(9), QStringLiteral("Cash (12.5%)"));
    QCOMPARE(form->lvwMrgnReg->headerItem()->text(10), QStringLiteral("Share (%)"));
    // The cash cell is 12.5% of the shortfall: -50.50 * 0.125 = -6.3125, shown as -6.31. The test
    // writes no share rate, and that heading shows no number.
    QCOMPARE(rows(form->lvwMrgnReg)[2], QStringLiteral("S2|XYZ FUT|15%|NSE-FO|0012|10/04/2008|50.50|0.00|-50.50|-6.31|0.00"));
    // F12: the pickers, customers for the accounts, the exchange's series
    // expiring in the month of "Date To" or later.
    QStringList picks;
    // Notes the caption, the condition and its bound values, then writes S1 into whichever box
    // asked, so the account box receives it too.
    form->setPickList([&picks](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
        QStringList values;
        for (const QVariant& v : filter.values)
            values << v.toString();
        picks << caption + QLatin1Char('|') + filter.sql + QLatin1Char('|') + values.join(QLatin1Char(','));
        code->setText(QStringLiteral("S1"));
    });
    // The condition compares year and month only: 15/04/2008 becomes 200804, and a series expiring
    // on any day of April 2008 still qualifies.
    form->mskDtTo->setText(QStringLiteral("15/04/2008"));
    QTest::keyClick(form->mskScpCode, Qt::Key_F12);
    QTest::keyClick(form->mskAcFrom, Qt::Key_F12);
    QCOMPARE(picks, (QStringList{
                        "Scrip List|ExCode = ? AND substr(CDate(ExpiryDate), 1, 4) || substr(CDate(ExpiryDate), 6, "
                        "2) >= ?|NSE-FO,200804",
                        "Party List|Type = ?|Customer"}));
    QCOMPARE(form->mskScpCode->text(), QStringLiteral("S1"));
    // Edit does nothing in the detail.
    form->lvwMrgnReg->setCurrentItem(form->lvwMrgnReg->topLevelItem(2));
    // No input prompt is queued for this key, unlike in receiptEditOnTheList.
    QTest::keyClick(form->lvwMrgnReg, Qt::Key_F5);
    s.check();
}

// Edits the receipt of row 4, the line of C001 for 10/04/2008, first cancelled and then with a new
// amount.
void TestFrmMrgnReg::receiptEditOnTheList() {
    Screen s;
    frmMrgnReg* form = s.form;
    form->SetDataSource(QString());
    form->lvwMrgnReg->setCurrentItem(form->lvwMrgnReg->topLevelItem(4));
    // No value stands for a cancelled input, which must leave the 1000.00 as it was.
    s.f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), std::nullopt);
    QTest::keyClick(form->lvwMrgnReg, Qt::Key_F5);
    QCOMPARE(form->lvwMrgnReg->topLevelItem(4)->text(MsReceipt), QStringLiteral("1000.00"));
    s.f.prompter.expectInput(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("2500"));
    QTest::keyClick(form->lvwMrgnReg, Qt::Key_F5);
    QCOMPARE(form->lvwMrgnReg->topLevelItem(4)->text(MsReceipt), QStringLiteral("2500.00"));
    // Two MrgnReg records of that client and day exist, and the new receipt is written to both.
    // The database is read directly, because the list alone would not show that the change was
    // stored.
    QCOMPARE(s.f.column(QStringLiteral("SELECT ExRcpt FROM MrgnReg WHERE PtyCode = 'C001' AND TrdDate = '10/04/2008'")),
             (QStringList{"2500", "2500"}));
    s.check();
}

// In the summary, Print goes through the dialog to the report; in the detail it ends with a
// message before any dialog.
void TestFrmMrgnReg::printAndDisplay() {
    Screen s;
    frmMrgnReg* form = s.form;
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(s.dialogs, QStringList{"Print Option -> Clientwise Margin Summary|NSE-FO||01/04/2008|31/03/2009|series off"});
    QCOMPARE(s.reports, QStringList{"MrgnSumm"});
    s.cancel = true;
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    // Still the one entry from the first print: the cancelled dialog added no report.
    QCOMPARE(s.reports, QStringList{"MrgnSumm"});

    form->setView(kMarginDetail);
    s.f.prompter.expectMessage(QStringLiteral("This report is under developement.\nIt will be available soon."),
                               Icon::Information);
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    // Two dialogs were noted for the summary, and the detail must not add a third.
    QCOMPARE(s.dialogs.size(), 2);

    QPoint at;
    // The replacement only notes where the menu would open. The point starts at 0,0, which
    // isNull() reports as null, so any other value proves that F7 reached it.
    form->setDisplayMenu([&at](const QPoint& p) { at = p; });
    QTest::keyClick(form, Qt::Key_F7);
    QVERIFY(!at.isNull());
    s.check();

    QPointer<frmMrgnReg> gone = form;
    QTest::keyClick(form, Qt::Key_R, Qt::AltModifier);
    // Deletion may wait for the event loop, so the pointer is polled.
    QTRY_VERIFY(gone.isNull());
}

// The moc output is included below because the test class is defined in this source file.
QTEST_MAIN(TestFrmMrgnReg)
#include "tst_frmmrgnreg.moc"
