// The series split on screen: Enter through its fields with each check,
// Display listing the positions of the worked example, Process writing the
// split trades of what is displayed (not what the boxes hold afterwards),
// refused while the settlement is billed, the keys Alt+P, Alt+R and F12,
// and database errors shown with the database's text.

#include "../SeriesFixture.h"
#include "MasterListView.h"
#include "frmSeriesSplit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// Joins the fixture to one split form and replaces its two pickers with functions that answer at
// once, so F12 can be tested without a dialog waiting for input.
struct Screen : seriesfixture::Fixture {
    std::unique_ptr<frmSeriesSplit> form;
    // One entry for each picker opened, in order: the caption and filter values for the series
    // list, or "date".
    QStringList picks;

    // The series and split data must be in place before the form is built. The result tells
    // whether the window became active, which the focus checks depend on.
    bool open() {
        series();
        splitData();
        form = std::make_unique<frmSeriesSplit>(ctx, services, QStringLiteral("NSE-FO"));
        form->setPickList([this](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
            QStringList values;
            // The filter values are recorded with the caption, so a test can tell what the list
            // was narrowed to and not only that it was opened.
            for (const QVariant& v : filter.values)
                values << v.toString();
            picks << caption + '|' + values.join(',');
            // Acts as a user's choice would: the name goes to the context and the code to the box
            // before control returns to the form, which then shows both.
            ctx.vListName = QStringLiteral("xyz apr fut");
            code->setText(QStringLiteral("XYZF080424"));
        });
        form->setPickDate([this](QLineEdit* box) {
            picks << QStringLiteral("date");
            box->setText(QStringLiteral("16/04/2008"));
        });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Sets the text in one step and presses Enter, so it is the Enter check that is tested, not
    // each key. On a combo box that can't be edited setEditText has no effect, so an empty text
    // there simply presses Enter on the current choice.
    void type(QWidget* w, const QString& text) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(text);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Fills the fields without pressing Enter, so their Enter checks do not run and Display has to
    // judge the values itself. A method of -1 means that none is chosen.
    void fill(const QString& sett, const QString& date, const QString& series, int method, const QString& times) {
        form->cmbSettNo->setEditText(sett);
        form->mskDate->setText(date);
        form->mskSeries->setText(series);
        form->cmbMethod->setCurrentIndex(method);
        form->mskTimes->setText(times);
    }
    QList<QStringList> listed() const {
        QList<QStringList> out;
        for (int i = 0; i < form->lvwDisp->topLevelItemCount(); ++i)
            out << MasterListView::textsOf(form->lvwDisp->topLevelItem(i));
        return out;
    }
    // Split trades are recognised by CF on one side. Sorting by TradeId makes the comparison cover
    // the order in which they were written as well as their contents.
    QList<QVariantList> splitTrades() {
        return rows(QStringLiteral("SELECT SettCode, TrdDate, ScpCode, ScpName, Qty, Price, Buyer, Seller FROM Trade "
                                   "WHERE Buyer = 'CF' OR Seller = 'CF' ORDER BY TradeId"));
    }
};

} // namespace

// Each slot opens its own Screen, so trades written and prompts shown in one test do not reach
// another.
class TestSeriesSplitForm : public QObject {
    Q_OBJECT
private slots:
    void enterThroughDisplayAndProcess();
    void fieldChecks();
    void incompleteDisplay();
    void processWritesWhatIsDisplayed();
    void processRefusedWhileBilled();
    void keys();
    void processErrorKeepsTheForm();
};

// Follows the whole path by keyboard: each Enter accepts a field and moves on, Space on the button
// lists the positions, and Alt+P writes the trades. Each list row is closed at its old price and
// opened again at the new one, with CF on the other side.
void TestSeriesSplitForm::enterThroughDisplayAndProcess() {
    Screen s;
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmSeriesSplit"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Series Split Process"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("SERIES SPLIT PROCESS"));
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    QCOMPARE(s.form->cmbSettNo->count(), 2);
    QCOMPARE(s.form->cmbMethod->count(), 2);

    s.type(s.form->cmbExchange, {});
    QVERIFY(s.form->cmbSettNo->hasFocus());
    s.type(s.form->cmbSettNo, QStringLiteral("S001"));
    // Accepting the settlement fills in its end date, 30/04/2008, as a proposal, which the next
    // step replaces with the 15th.
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("30/04/2008"));
    QCOMPARE(s.form->cmbSettNo->toolTip(), QStringLiteral("Start Date : 01/04/2008, End Date : 30/04/2008"));
    QVERIFY(s.form->mskDate->hasFocus());
    s.type(s.form->mskDate, QStringLiteral("15/04/2008"));
    QVERIFY(s.form->mskSeries->hasFocus());
    // The surrounding blanks and lower case do not stop the series from being found, and its name
    // appears beside it.
    s.type(s.form->mskSeries, QStringLiteral(" xyzf080424 "));
    QCOMPARE(s.form->lblSeriesName->text(), QStringLiteral("xyz apr fut"));
    QVERIFY(s.form->cmbMethod->hasFocus());
    s.form->cmbMethod->setCurrentIndex(0);
    QTest::keyClick(s.form->cmbMethod, Qt::Key_Return);
    QVERIFY(s.form->mskTimes->hasFocus());
    s.type(s.form->mskTimes, QStringLiteral("2"));
    QVERIFY(s.form->cmdDisplay->hasFocus());
    QTest::keyClick(s.form->cmdDisplay, Qt::Key_Space);
    // With a factor of 2 the quantity doubles and the price halves: 100 at 49 becomes 200 at 24.5,
    // worth 4900 both times. Sold positions are listed as positive quantities and bought ones as
    // negative.
    QCOMPARE(s.listed(), (QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "100", "49", "200", "24.5000"},
                                             {"C001", "ABBOTT LTD", "Buy", "-100", "50", "-200", "25.0000"}}));
    QVERIFY(s.form->lvwDisp->hasFocus());

    // No must leave the trades untouched and the list in place, since the same key is pressed
    // again straight after.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    QTest::keyClick(s.form->lvwDisp, Qt::Key_P, Qt::AltModifier);
    QVERIFY(s.splitTrades().isEmpty());
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Process Completed Sucessfully."), Icon::Critical);
    QTest::keyClick(s.form->lvwDisp, Qt::Key_P, Qt::AltModifier);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QVERIFY(!s.form->isVisible());
    // BRK1 had sold, so it buys 100 back from CF at 49 and sells 200 at 24.5. C001 had bought, so
    // its pair runs the other way: it sells 100 at 50 and buys 200 at 25.
    QCOMPARE(s.splitTrades(),
             (QList<QVariantList>{{"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 100.0, 49.0, "BRK1", "CF"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 200.0, 24.5, "CF", "BRK1"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 100.0, 50.0, "CF", "C001"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 200.0, 25.0, "C001", "CF"}}));
}

// Gives each field a bad value and checks what remains in it. The exchange and the date return to
// a usable value, while the settlement and the series are emptied.
void TestSeriesSplitForm::fieldChecks() {
    Screen s;
    QVERIFY(s.open());
    s.prompter.expectMessage(QStringLiteral("Invalid exchange."), Icon::Critical);
    // An index of -1 leaves no exchange chosen; after the message the form goes back to NSE-FO.
    s.form->cmbExchange->setCurrentIndex(-1);
    s.type(s.form->cmbExchange, {});
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    s.prompter.expectMessage(QStringLiteral("Invalid Settlement No."), Icon::Critical);
    s.type(s.form->cmbSettNo, QStringLiteral("S009"));
    QVERIFY(s.form->cmbSettNo->currentText().isEmpty());
    s.type(s.form->cmbSettNo, QStringLiteral("S002"));
    s.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    // There is no 32nd of May. The box goes back to 31/05/2008 instead of being emptied, and keeps
    // the focus.
    s.type(s.form->mskDate, QStringLiteral("32/05/2008"));
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("31/05/2008"));
    QVERIFY(s.form->mskDate->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Invalid Series Code."), Icon::Critical);
    s.type(s.form->mskSeries, QStringLiteral("GOLDF080405"));  // a series of another exchange
    QVERIFY(s.form->mskSeries->text().isEmpty());
    s.prompter.expectMessage(QStringLiteral("Method can not be blank."), Icon::Critical);
    s.type(s.form->cmbMethod, {});
    // Zero and a word that is no number share one message, so it is queued twice for the two
    // entries that follow.
    s.prompter.expectMessage(QStringLiteral("Invalid Value."), Icon::Critical)
        .expectMessage(QStringLiteral("Invalid Value."), Icon::Critical);
    s.type(s.form->mskTimes, QStringLiteral("0"));
    s.type(s.form->mskTimes, QStringLiteral("two"));
    QVERIFY(s.form->mskTimes->hasFocus());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Another exchange brings its own settlements.
    s.form->cmbExchange->setCurrentText(QStringLiteral("MCX"));
    s.type(s.form->cmbExchange, {});
    QCOMPARE(s.form->cmbSettNo->count(), 1);
    QCOMPARE(s.form->cmbSettNo->itemText(0), QStringLiteral("M001"));
}

// Display repeats the checks on all fields at once, but answers any failure with one general
// message and sends the cursor to the settlement, whichever field was wrong.
void TestSeriesSplitForm::incompleteDisplay() {
    Screen s;
    QVERIFY(s.open());
    struct Case {
        const char* sett;
        const char* date;
        const char* series;
        int method;
        const char* times;
    };
    // Each row spoils a single field and leaves the others good: an unknown settlement, no date,
    // no series, an unknown series, no method, then a factor of zero and one that is no number.
    const Case cases[] = {{"S009", "15/04/2008", "XYZF080424", 0, "2"}, {"S001", "", "XYZF080424", 0, "2"},
                          {"S001", "15/04/2008", "", 0, "2"},           {"S001", "15/04/2008", "NOPE", 0, "2"},
                          {"S001", "15/04/2008", "XYZF080424", -1, "2"}, {"S001", "15/04/2008", "XYZF080424", 1, "0"},
                          {"S001", "15/04/2008", "XYZF080424", 1, "x"}};
    for (const Case& c : cases) {
        s.fill(QString::fromLatin1(c.sett), QString::fromLatin1(c.date), QString::fromLatin1(c.series), c.method,
               QString::fromLatin1(c.times));
        s.prompter.expectMessage(QStringLiteral("Incomplete Information."), Icon::Critical);
        s.form->cmdDisplay_Click();
        // Checked in each pass, so the case that went wrong is the one that stops the test.
        QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
        QVERIFY(s.form->cmbSettNo->hasFocus());
    }
    // None of the refused cases may leave rows behind, because Process works from what is
    // displayed.
    QCOMPARE(s.form->lvwDisp->topLevelItemCount(), 0);
    // Process with nothing displayed does nothing.
    s.form->Process();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// Also covers the second method, which turns the factor round: the quantity is divided and the
// price multiplied. With a factor of 3, 100 at 49 becomes 33 at 147, the quantity being kept
// whole, and 100 at 50 becomes 33 at 150.
void TestSeriesSplitForm::processWritesWhatIsDisplayed() {
    Screen s;
    QVERIFY(s.open());
    s.fill(QStringLiteral("S001"), QStringLiteral("15/04/2008"), QStringLiteral("XYZF080424"), 1, QStringLiteral("3"));
    s.form->cmdDisplay_Click();
    QCOMPARE(s.listed().size(), 2);
    // The boxes change after Display: Process still writes the displayed
    // positions under the displayed settlement, date and series.
    s.fill(QStringLiteral("S002"), QStringLiteral("31/05/2008"), QStringLiteral("ABCF080327"), 0, QStringLiteral("9"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Process Completed Sucessfully."), Icon::Critical);
    s.form->Process();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QCOMPARE(s.splitTrades(),
             (QList<QVariantList>{{"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 100.0, 49.0, "BRK1", "CF"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 33.0, 147.0, "CF", "BRK1"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 100.0, 50.0, "CF", "C001"},
                                  {"S001", "15/04/2008", "XYZF080424", "xyz apr fut", 33.0, 150.0, "C001", "CF"}}));
}

// Billing blocks only the writing. Display still lists both positions for S002, and the refusal
// comes from Process after the question has been answered with Yes.
void TestSeriesSplitForm::processRefusedWhileBilled() {
    Screen s;
    QVERIFY(s.open());
    s.fill(QStringLiteral("S002"), QStringLiteral("31/05/2008"), QStringLiteral("XYZF080424"), 0, QStringLiteral("2"));
    s.form->cmdDisplay_Click();
    QCOMPARE(s.listed().size(), 2);
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kSplitBilledMessage, Icon::Critical);
    s.form->Process();
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // Unlike a finished process, the refusal leaves the form open.
    QVERIFY(s.form->isVisible());
    QVERIFY(s.splitTrades().isEmpty());
}

void TestSeriesSplitForm::keys() {
    Screen s;
    QVERIFY(s.open());
    // The date decides which series the list offers: 15/04/2008 reaches the filter as 200804, its
    // year and month, next to the exchange.
    s.form->mskDate->setText(QStringLiteral("15/04/2008"));
    QTest::keyClick(s.form->mskSeries, Qt::Key_F12);
    // value(0) gives an empty string if no picker was opened, so the test fails on the comparison
    // instead of stopping on a bad index.
    QCOMPARE(s.picks.value(0), QStringLiteral("Scrip List|NSE-FO,200804"));
    QCOMPARE(s.form->mskSeries->text(), QStringLiteral("XYZF080424"));
    QCOMPARE(s.form->lblSeriesName->text(), QStringLiteral("xyz apr fut"));
    QTest::keyClick(s.form->mskDate, Qt::Key_F12);
    QCOMPARE(s.picks.value(1), QStringLiteral("date"));
    QCOMPARE(s.form->mskDate->text(), QStringLiteral("16/04/2008"));
    QVERIFY(s.form->mskDate->hasFocus());
    // Esc does nothing; Alt+R leaves without writing.
    QTest::keyClick(s.form->mskDate, Qt::Key_Escape);
    QVERIFY(s.form->isVisible());
    QTest::keyClick(s.form->mskDate, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!s.form->isVisible());
    QVERIFY(s.splitTrades().isEmpty());
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

// A failed write must show the database's text and keep the displayed positions, so that Process
// can be tried again.
void TestSeriesSplitForm::processErrorKeepsTheForm() {
    Screen s;
    QVERIFY(s.open());
    s.fill(QStringLiteral("S001"), QStringLiteral("15/04/2008"), QStringLiteral("XYZF080424"), 0, QStringLiteral("2"));
    s.form->cmdDisplay_Click();
    // Writing is blocked only now, after the data has been filled in and the positions displayed.
    s.readOnly();
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    s.form->Process();
    // The error's full wording belongs to the database, so it is not queued. The test looks at
    // what was shown instead: the question and then the error, two prompts in all.
    QCOMPARE(s.prompter.shown().size(), 2);
    QVERIFY2(s.prompter.shown().last().text.contains(QStringLiteral("readonly"), Qt::CaseInsensitive),
             qPrintable(s.prompter.shown().last().text));
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.listed().size(), 2);
}

// Supplies main with the QApplication that the widgets need; the generated meta-object code
// follows because the Q_OBJECT class is declared in this source.
QTEST_MAIN(TestSeriesSplitForm)
#include "tst_seriessplit_form.moc"
