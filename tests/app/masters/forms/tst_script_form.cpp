// The series entry on screen: adding through Enter from the exchange to the
// symbol (code and name generated, the save asked at once), the checks of
// each field with their messages and resets, options with their type and
// strike, editing (identity boxes disabled, refused while trades are billed),
// the incomplete save, the keys F1, F3, Esc, F9 and F12, and database errors
// shown with the database's text.

#include "../SeriesFixture.h"
#include "SeriesEntry.h"
#include "frmScript.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

struct Screen : seriesfixture::Fixture {
    std::unique_ptr<frmScript> form;
    int saved = 0;
    QStringList picks;
    QStringList added;

    // The parent form name decides whether a save calls onSaved: the list's name does, the trade
    // entry's does not.
    bool open(const QString& status = QStringLiteral("Add"), const QString& rec = {},
              const QString& parentForm = QStringLiteral("frmScpMast")) {
        // The last argument is what F9 in the product box calls. It writes the product straight to
        // the table, so the next Enter in that box can find it.
        form = std::make_unique<frmScript>(ctx, services, status, rec, parentForm,
                                           [this](const QString& ex, const QString& symbol) {
                                               added << ex + QLatin1Char('/') + symbol;
                                               ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, "
                                                                            "ScpName, MktLot, NseSymbol) VALUES "
                                                                            "(?, ?, 'New One', 5, 'NEW1')"),
                                                             {ex, symbol});
                                           });
        form->onSaved = [this] { ++saved; };
        // The choice travels through the context: code, name, and the extras in the order lot,
        // symbol, multiplier, quotation multiplier. The form reads them by position, so this order
        // must match.
        form->setPickList([this](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
            // Caption, condition and first bound value are noted in one string; value(0) gives an
            // empty value when the condition binds nothing, so the note cannot run past the end.
            picks << caption + QLatin1Char('|') + filter.sql + QLatin1Char('|') + filter.values.value(0).toString();
            ctx.vListCode = QStringLiteral("XYZ");
            ctx.vListName = QStringLiteral("Xyz Ltd");
            ctx.vListExtra = {QStringLiteral("100"), QStringLiteral("XYZSYM"), QStringLiteral("2"),
                              QStringLiteral("3")};
            code->setText(ctx.vListCode);
        });
        form->setPickDate([this](QLineEdit* box) {
            picks << QStringLiteral("date");
            box->setText(QStringLiteral("24/04/2008"));
        });
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // The box gets the focus before the key, so the check that runs is that of this box and the
    // focus afterwards can be compared.
    void enter(QWidget* w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    // setText() replaces the whole content at once; the field's check comes with the Enter that
    // follows.
    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // A text missing from the box selects nothing, so the Enter would then run the check for an
    // empty choice.
    void choose(QComboBox* box, const QString& text) {
        box->setFocus();
        box->setCurrentIndex(box->findText(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
};

} // namespace

class TestScriptForm : public QObject {
    Q_OBJECT
private slots:
    void addFutureThroughEnter();
    void fieldChecksKeepTheFocus();
    void optionWithTypedMultipliers();
    void editChangesNameAndTrades();
    void editRefusedWhileTradesBilled();
    void incompleteSaveWritesNothing();
    void keys();
    void saveErrorKeepsTheForm();
};

void TestScriptForm::addFutureThroughEnter() {
    Screen s;
    s.products();
    QVERIFY(s.open());
    QCOMPARE(s.form->objectName(), QStringLiteral("frmScript"));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Series Entry"));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("SERIES (ADD)"));
    QCOMPARE(s.form->stScriptPanel1->text(), QStringLiteral("F1 - HELP | F3 - SAVE | ESC - RETURN"));
    QCOMPARE(s.form->cmbExchange->currentText(), QStringLiteral("NSE-FO"));
    // The types depend on the exchange and are filled when Enter confirms it: none here, five for
    // NSE-FO a few lines on, three for MCX in the option test.
    QCOMPARE(s.form->cmbType->count(), 0);
    // On NSE-FO the multipliers cannot be typed; on MCX both boxes are open.
    QVERIFY(!s.form->mskMultiplier->isEnabled());
    QVERIFY(!s.form->mskQuotMultiplier->isEnabled());

    s.enter(s.form->cmbExchange);
    QVERIFY(s.form->mskEqScpCode->hasFocus());
    QCOMPARE(s.form->cmbType->count(), 5);
    // Blanks around the code are cut off and the case does not matter: " abc " finds the product
    // and brings its name, lot and symbol.
    s.type(s.form->mskEqScpCode, QStringLiteral(" abc "));
    QCOMPARE(s.form->lblEqScpName->text(), QStringLiteral("Abc Industries"));
    QCOMPARE(s.form->mskMktLot->text(), QStringLiteral("50"));
    QCOMPARE(s.form->mskNseSymbol->text(), QStringLiteral("ABC"));
    QVERIFY(s.form->cmbType->hasFocus());
    // A future has neither option type nor strike, so choosing one turns both boxes off and sets
    // the strike to 0.
    s.choose(s.form->cmbType, QStringLiteral("FUTSTK"));
    QVERIFY(!s.form->cmbOpType->isEnabled());
    QVERIFY(!s.form->mskStrikePrice->isEnabled());
    QCOMPARE(s.form->mskStrikePrice->text(), QStringLiteral("0"));
    QVERIFY(s.form->mskMktLot->hasFocus());
    QTest::keyClick(s.form->mskMktLot, Qt::Key_Return);
    // Neither multiplier nor strike is open: on to the expiry.
    QVERIFY(s.form->mskExpiryDate->hasFocus());
    s.type(s.form->mskExpiryDate, QStringLiteral("27/03/2008"));
    QVERIFY(s.form->mskNseSymbol->hasFocus());
    // Queued before the last Enter, because Enter in the symbol box generates code and name and
    // asks to save in the same step.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Series Added Sucessfully."), Icon::Information);
    QTest::keyClick(s.form->mskNseSymbol, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The code is the symbol, an F and the expiry as year, month, day: ABC + F + 080327 for
    // 27/03/2008. The name takes just the month of the date.
    QCOMPARE(s.form->mskScpCode->text(), QStringLiteral("ABCF080327"));
    QCOMPARE(s.form->mskScpName->text(), QStringLiteral("ABC MAR FUT"));
    // Accepted tells the caller that something was saved; Esc ends with Rejected.
    QCOMPARE(s.form->result(), int(QDialog::Accepted));
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.saved, 1);
    // Option type and strike are stored as an empty text and 0 for a future, and the product code
    // goes in without the blanks typed around it.
    QCOMPARE(s.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, ScpType, OpType, "
                                   "NseSymbol, ProductCode FROM Script")),
             (QList<QVariantList>{{"NSE-FO", "ABCF080327", "ABC MAR FUT", 0.0, "27/03/2008", 50.0, "FUTSTK", "", "ABC",
                                   "abc"}}));
}

void TestScriptForm::fieldChecksKeepTheFocus() {
    Screen s;
    s.products();
    s.series();
    QVERIFY(s.open());
    s.enter(s.form->cmbExchange);
    // An empty code and an unknown one are told apart: a plain error for the blank, an exclamation
    // for a code the exchange does not have.
    s.prompter.expectMessage(QStringLiteral("Invalid Scrip Code."), Icon::Critical);
    s.type(s.form->mskEqScpCode, QStringLiteral("  "));
    s.prompter.expectMessage(QStringLiteral("Invalid Scrip Code !"), Icon::Exclamation);
    s.type(s.form->mskEqScpCode, QStringLiteral("GOLD"));  // a product of another exchange
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // A refused product code is cleared and the focus stays, so the user cannot go on with a
    // product from another exchange.
    QVERIFY(s.form->mskEqScpCode->text().isEmpty());
    QVERIFY(s.form->mskEqScpCode->hasFocus());

    // Enter with no type chosen gives the message and then puts the box on FUTIDX, with the focus
    // kept there.
    s.prompter.expectMessage(QStringLiteral("Invalid Type."), Icon::Critical);
    s.enter(s.form->cmbType);
    QCOMPARE(s.form->cmbType->currentText(), QStringLiteral("FUTIDX"));
    QVERIFY(s.form->cmbType->hasFocus());

    // Two entries, two messages: "ab" is not a number, -1 is one but not above zero. Both put the
    // box back to 0.
    s.prompter.expectMessage(QStringLiteral("Market Lot must be numeric."), Icon::Critical)
        .expectMessage(QStringLiteral("Market lot must be grater than zero."), Icon::Critical);
    s.type(s.form->mskMktLot, QStringLiteral("ab"));
    QCOMPARE(s.form->mskMktLot->text(), QStringLiteral("0"));
    s.type(s.form->mskMktLot, QStringLiteral("-1"));
    QCOMPARE(s.form->mskMktLot->text(), QStringLiteral("0"));
    QVERIFY(s.form->mskMktLot->hasFocus());

    s.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    // The date has the right form but February has no 31st day, so it is refused and the box
    // emptied.
    s.type(s.form->mskExpiryDate, QStringLiteral("31/02/2008"));
    QVERIFY(s.form->mskExpiryDate->text().isEmpty());

    s.prompter.expectMessage(QStringLiteral("Invalid exchange symbol."), Icon::Critical);
    s.type(s.form->mskNseSymbol, QStringLiteral(" "));

    // A code that any exchange has is refused; the name must not be blank.
    s.prompter.expectMessage(QStringLiteral("Duplicate Scrip Code Found !"), Icon::Exclamation)
        .expectMessage(QStringLiteral("Invalid Series Name."), Icon::Critical);
    // The form stands on NSE-FO and the code belongs to an MCX series in capitals, so the search
    // for duplicates covers every exchange and ignores case.
    s.type(s.form->mskScpCode, QStringLiteral("goldf080405"));
    QVERIFY(s.form->mskScpCode->text().isEmpty());
    s.type(s.form->mskScpName, QStringLiteral("  "));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // A code that no series has passes, and the focus goes on to the name.
    s.type(s.form->mskScpCode, QStringLiteral("NEWCODE"));
    QVERIFY(s.form->mskScpName->hasFocus());

    // Leaving a field by Tab runs its check too.
    s.form->mskMktLot->setFocus();
    s.form->mskMktLot->setText(QStringLiteral("x"));
    // Queued before Tab, since the check runs as the focus leaves the box.
    s.prompter.expectMessage(QStringLiteral("Market Lot must be numeric."), Icon::Critical);
    QTest::keyClick(s.form->mskMktLot, Qt::Key_Tab);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // By the time of the message the focus is already on its way to the next box; it is brought
    // back afterwards, hence the polling.
    QTRY_VERIFY(s.form->mskMktLot->hasFocus());
    // The five series of the fixture and no more: the field checks never write.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{5}}));
}

void TestScriptForm::optionWithTypedMultipliers() {
    Screen s;
    s.products();
    // Must be set before open(), which puts the exchange box on the context's exchange.
    s.ctx.vExCode = QStringLiteral("MCX");
    QVERIFY(s.open());
    QVERIFY(s.form->mskMultiplier->isEnabled());
    QVERIFY(s.form->mskQuotMultiplier->isEnabled());
    s.enter(s.form->cmbExchange);
    QCOMPARE(s.form->cmbType->count(), 3);
    s.type(s.form->mskEqScpCode, QStringLiteral("GOLD"));
    // The multiplier comes from the product and is only a proposal here; the test types 20 over it
    // later.
    QCOMPARE(s.form->mskMultiplier->text(), QStringLiteral("10"));
    s.choose(s.form->cmbType, QStringLiteral("OPTFUT"));
    QVERIFY(s.form->cmbOpType->isEnabled());
    QVERIFY(s.form->mskStrikePrice->isEnabled());
    QCOMPARE(s.form->cmbOpType->count(), 2);
    QVERIFY(s.form->cmbOpType->hasFocus());
    // Enter on an empty option type is refused, so the focus does not reach the lot until CE or PE
    // is chosen.
    s.prompter.expectMessage(QStringLiteral("Invalid Opt. Type."), Icon::Critical);
    s.enter(s.form->cmbOpType);
    s.choose(s.form->cmbOpType, QStringLiteral("PE"));
    // The order is option type, lot, multiplier, quotation multiplier, strike, expiry. The strike
    // comes late, after the boxes that a future on this exchange also has.
    QVERIFY(s.form->mskMktLot->hasFocus());
    QTest::keyClick(s.form->mskMktLot, Qt::Key_Return);
    QVERIFY(s.form->mskMultiplier->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Invalid multiplier."), Icon::Critical);
    s.type(s.form->mskMultiplier, QStringLiteral("x"));
    // Unlike the lot, a wrong multiplier is left in the box for the user to correct.
    QCOMPARE(s.form->mskMultiplier->text(), QStringLiteral("x"));
    s.type(s.form->mskMultiplier, QStringLiteral("20"));
    QVERIFY(s.form->mskQuotMultiplier->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Invalid quot. multiplier."), Icon::Critical);
    s.type(s.form->mskQuotMultiplier, QStringLiteral("q"));
    // The quotation multiplier does go back to a value, 1, and that value passes the check on the
    // next Enter.
    QCOMPARE(s.form->mskQuotMultiplier->text(), QStringLiteral("1"));
    QTest::keyClick(s.form->mskQuotMultiplier, Qt::Key_Return);
    QVERIFY(s.form->mskStrikePrice->hasFocus());
    s.prompter.expectMessage(QStringLiteral("Strike price can not be less than zero."), Icon::Critical);
    // A negative strike is put back to 0 after the message.
    s.type(s.form->mskStrikePrice, QStringLiteral("-5"));
    QCOMPARE(s.form->mskStrikePrice->text(), QStringLiteral("0"));
    s.type(s.form->mskStrikePrice, QStringLiteral("1250.5"));
    s.type(s.form->mskExpiryDate, QStringLiteral("05/04/2008"));
    // No at the question: nothing is written and the entry stays open.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    QTest::keyClick(s.form->mskNseSymbol, Qt::Key_Return);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // For an option the letter is P whether it is a call or a put, and the strike with four
    // decimals and the type follow: GOLD + P + 080405, then 1250.5000 and PE.
    QCOMPARE(s.form->mskScpCode->text(), QStringLiteral("GOLDP080405 1250.5000 PE"));
    // This name carries the day as well, 05APR, where the NSE-FO future had just MAR.
    QCOMPARE(s.form->mskScpName->text(), QStringLiteral("GOLD 05APR 1250.5000 PE"));
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{0}}));
    // After the No the boxes keep their contents, so F3 can ask again and save without any field
    // being typed anew.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Series Added Sucessfully."), Icon::Information);
    QTest::keyClick(s.form->mskScpName, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The typed 20 is stored in place of the product's 10, and the quotation multiplier holds the
    // 1 set after the wrong entry.
    QCOMPARE(s.rows(QStringLiteral("SELECT ScpCode, StrikePrice, Multiplier, QuotMultiplier, OpType FROM Script")),
             (QList<QVariantList>{{"GOLDP080405 1250.5000 PE", 1250.5, 20.0, 1.0, "PE"}}));
}

void TestScriptForm::editChangesNameAndTrades() {
    Screen s;
    s.series();
    s.splitData();
    QVERIFY(s.open(QStringLiteral("Edit"), QStringLiteral("NSE-FO|ABCF080327"), QStringLiteral("frmTradeEntry")));
    QCOMPARE(s.form->findChild<QLabel*>("lblHead")->text(), QStringLiteral("SERIES (EDIT)"));
    QCOMPARE(s.form->mskScpName->text(), QStringLiteral("ABC MAR FUT"));
    QCOMPARE(s.form->cmbType->currentText(), QStringLiteral("FUTSTK"));
    QCOMPARE(s.form->mskExpiryDate->text(), QStringLiteral("27/03/2008"));
    // These boxes identify the series or go into its code, so an edit must not change them. The
    // casts are needed because the list mixes combo boxes and line edits.
    for (QWidget* w : {static_cast<QWidget*>(s.form->cmbExchange), static_cast<QWidget*>(s.form->mskScpCode),
                       static_cast<QWidget*>(s.form->mskEqScpCode), static_cast<QWidget*>(s.form->cmbType),
                       static_cast<QWidget*>(s.form->cmbOpType), static_cast<QWidget*>(s.form->mskStrikePrice),
                       static_cast<QWidget*>(s.form->mskNseSymbol), static_cast<QWidget*>(s.form->mskMultiplier)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(s.form->mskScpName->isEnabled());
    s.form->mskScpName->setText(QStringLiteral("ABC MARCH FUT"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Series Updated Sucessfully."), Icon::Information);
    // F3 saves from whichever box has the focus; here the name is the field that was changed.
    QTest::keyClick(s.form->mskScpName, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    QVERIFY(!s.form->isVisible());
    // Opened from the trade entry: no list to refresh.
    QCOMPARE(s.saved, 0);
    // Trades keep a copy of the series name, so a rename must reach them too or old entries would
    // go on showing the former one.
    QCOMPARE(s.rows(QStringLiteral("SELECT ScpName FROM Trade WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{"ABC MARCH FUT"}}));
}

void TestScriptForm::editRefusedWhileTradesBilled() {
    Screen s;
    s.series();
    s.splitData();
    // XYZF080424 is the series whose trades splitData() loads as billed, whereas ABCF080327 in the
    // test above can still be changed.
    QVERIFY(s.open(QStringLiteral("Edit"), QStringLiteral("NSE-FO|XYZF080424")));
    s.form->mskScpName->setText(QStringLiteral("RENAMED"));
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kSeriesBilledMessage, Icon::Critical);
    QTest::keyClick(s.form->mskScpName, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The form stays open after the refusal and onSaved is not called, so the list is not
    // refreshed for a change that was not made.
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.saved, 0);
    QCOMPARE(s.rows(QStringLiteral("SELECT ScpName FROM Script WHERE ScpCode = 'XYZF080424'")),
             (QList<QVariantList>{{"xyz apr fut"}}));
}

void TestScriptForm::incompleteSaveWritesNothing() {
    Screen s;
    s.series();
    QVERIFY(s.open());
    // The question comes before the check for completeness, so an unfinished form gets both
    // prompts.
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Incomplete information."), Icon::Critical);
    QTest::keyClick(s.form->cmbExchange, Qt::Key_F3);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
    // The refusal also moves the focus from the exchange, where F3 was pressed, to the lot.
    QVERIFY(s.form->mskMktLot->hasFocus());
    // An edit of a series that is not there opens empty and cannot be saved.
    Screen e;
    QVERIFY(e.open(QStringLiteral("Edit"), QStringLiteral("NSE-FO|NOSUCH")));
    QVERIFY(e.form->mskScpCode->text().isEmpty());
    // The message is expected even though the answer is No, so an incomplete form is reported
    // whatever the user answers.
    e.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No)
        .expectMessage(QStringLiteral("Incomplete information."), Icon::Critical);
    e.form->Save();
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    // The five series loaded at the start are still the only ones after the refused save.
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{5}}));
}

void TestScriptForm::keys() {
    Screen s;
    s.products();
    QVERIFY(s.open());
    s.prompter.expectMessage(seriesHelpText(), Icon::Information);
    QTest::keyClick(s.form->cmbExchange, Qt::Key_F1);
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));

    // F12 depends on the box it is pressed in: the product list here, the date picker in the
    // expiry box below.
    QTest::keyClick(s.form->mskEqScpCode, Qt::Key_F12);
    // The list offers the products of the form's exchange, with the exchange bound as a value and
    // not written into the SQL.
    QCOMPARE(s.picks.value(0), QStringLiteral("Product List|ExCode = ?|NSE-FO"));
    QCOMPARE(s.form->mskEqScpCode->text(), QStringLiteral("XYZ"));
    QCOMPARE(s.form->lblEqScpName->text(), QStringLiteral("Xyz Ltd"));
    // The picked product fills these boxes from vListExtra without an Enter in the code box.
    QCOMPARE((QStringList{s.form->mskMktLot->text(), s.form->mskNseSymbol->text(), s.form->mskMultiplier->text(),
                          s.form->mskQuotMultiplier->text()}),
             (QStringList{"100", "XYZSYM", "2", "3"}));
    QTest::keyClick(s.form->mskExpiryDate, Qt::Key_F12);
    QCOMPARE(s.picks.value(1), QStringLiteral("date"));
    QCOMPARE(s.form->mskExpiryDate->text(), QStringLiteral("24/04/2008"));
    // The focus stays on the date after the pick, so Enter can still run its check.
    QVERIFY(s.form->mskExpiryDate->hasFocus());

    // F9 in the product box adds the product, which then passes.
    s.form->mskEqScpCode->setText(QStringLiteral("NEW1"));
    QTest::keyClick(s.form->mskEqScpCode, Qt::Key_F9);
    // The callback gets the form's exchange and the code already typed, so the user need not enter
    // it twice.
    QCOMPARE(s.added, QStringList{"NSE-FO/NEW1"});
    QTest::keyClick(s.form->mskEqScpCode, Qt::Key_Return);
    QCOMPARE(s.form->lblEqScpName->text(), QStringLiteral("New One"));
    QVERIFY(s.form->cmbType->hasFocus());

    // Esc leaves without asking or writing.
    QTest::keyClick(s.form->cmbType, Qt::Key_Escape);
    QVERIFY(!s.form->isVisible());
    // Rejected lets the caller tell Esc from a save, although both hide the form.
    QCOMPARE(s.form->result(), int(QDialog::Rejected));
    QVERIFY2(s.prompter.ok(), qPrintable(s.prompter.problems()));
}

void TestScriptForm::saveErrorKeepsTheForm() {
    Screen s;
    s.products();
    QVERIFY(s.open());
    s.enter(s.form->cmbExchange);
    s.type(s.form->mskEqScpCode, QStringLiteral("ABC"));
    s.choose(s.form->cmbType, QStringLiteral("FUTIDX"));
    // Date, code and name are set directly, without Enter, so the save is not asked before the
    // database has been made read-only.
    s.form->mskExpiryDate->setText(QStringLiteral("27/03/2008"));
    s.form->mskScpCode->setText(QStringLiteral("ABCF080327"));
    s.form->mskScpName->setText(QStringLiteral("ABC MAR FUT"));
    s.readOnly();
    // The question alone is queued, as the error text belongs to the database. The test therefore
    // reads the log and does not call ok().
    s.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes);
    s.form->Save();
    // Two prompts in all: the question, then the error.
    QCOMPARE(s.prompter.shown().size(), 2);
    // SQLite's own wording must reach the user; the comparison looks for one word of it and
    // ignores case.
    QVERIFY2(s.prompter.shown().last().text.contains(QStringLiteral("readonly"), Qt::CaseInsensitive),
             qPrintable(s.prompter.shown().last().text));
    QCOMPARE(s.prompter.shown().last().icon, Icon::Critical);
    // The entry stays open with its contents, so nothing typed is lost when the write fails.
    QVERIFY(s.form->isVisible());
}

QTEST_MAIN(TestScriptForm)
#include "tst_script_form.moc"
