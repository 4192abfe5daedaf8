// The scripwise margin entry's rules: search bar and list, the row editor's
// defaults and checks, saving one row (duplicates refused on add and edit,
// errors reported) and deleting a row the margin register does not use.

#include "CmsnMast.h"
#include "RatesFixture.h"
#include "ScpMrgn.h"

#include <QtTest>
#include <functional>

using namespace quillon;
using namespace quillon::tariffs;
using ratesfixture::YearFile;

// Exercises the margin screen's logic class, ScpMrgnEntry, without a window, on a fresh YearFile
// per test. The object moves between browsing, where the search fields shape the list query, and
// an Add or Edit mode, where the editor fields are checked and saved. Opening the editor fills it
// from the search bar or from a stored row, so tests set editor fields after opening it, and a
// save that is refused or fails leaves it open. Expected prompts are queued before the call that
// raises them, and the checks return the field that should receive the focus next.
class TestScpMrgn : public QObject {
    Q_OBJECT
private slots:
    void searchBarAndList();
    void editorDefaults();
    void fieldChecks();
    void seriesPickerOffersUnexpiredSeries();
    void addSavesOneRowAndRefusesDuplicates();
    void editSavesAndRefusesDuplicatesAndVanishedRows();
    void writeErrorsAreReported();
    void deleteRefusesRowsInTheMarginRegister();
};

// Reads the whole table in id order, so last() is the newest row and first() is row 1 in the tests
// that use it.
static const QString kAll = QStringLiteral("SELECT ScpMrgnId, ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn "
                                           "FROM ScpMrgn ORDER BY ScpMrgnId");

void TestScpMrgn::searchBarAndList() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    QCOMPARE(s.search.exchange, QStringLiteral("NSE-FO"));
    // Checking the exchange also fills the settlement choices for it, so the list is examined only
    // after this call.
    QCOMPARE(s.checkSearchExchange(), MarginField::SearchSettlement);
    QCOMPARE(s.searchSettlements, (QStringList{"S002", "S001"}));
    s.search.settlement = "S002";
    // An empty series is accepted in the search bar, where it means no restriction. The editor's
    // own series check refuses it.
    QCOMPARE(s.checkSearchSeries(), MarginField::Display);
    QStringList headers;
    for (const auto& c : scpMrgnListDef().columns)
        headers << c.header;
    QCOMPARE(headers, (QStringList{"Exchng", "SettNo", "Date", "Series Code", "Series Name", "Margin (%)"}));
    // Within a settlement the dates order as their text: 02/05 before 15/04.
    QCOMPARE(ratesfixture::listCells(y.db(), scpMrgnListDef(), s.listQuery()),
             (QList<QStringList>{{"2", "NSE-FO", "S002", "02/05/2008", "NIFTYMAY", "NIFTY 29MAY2008", "15"},
                                 {"1", "NSE-FO", "S002", "15/04/2008", "NIFTYMAY", "NIFTY 29MAY2008", "12.5"}}));
    // The lower-case code still resolves to its name, and the empty settlement drops that
    // condition, so the query now filters by exchange and series.
    s.search.series = "niftyapr";
    s.search.settlement = "";
    QCOMPARE(s.checkSearchSeries(), MarginField::Display);
    QCOMPARE(s.search.seriesName, QStringLiteral("NIFTY 24APR2008"));
    QCOMPARE(ratesfixture::listCells(y.db(), scpMrgnListDef(), s.listQuery()).size(), 1);
    // GOLDJUN exists, but on MCX, so it is invalid while the search is on NSE-FO. The refusal
    // clears both code and name, so the list is not filtered by a rejected series.
    s.search.series = "GOLDJUN";
    y.prompter.expectMessage("Invalid Series.", Icon::Critical);
    QCOMPARE(s.checkSearchSeries(), MarginField::SearchSeries);
    QVERIFY(s.search.series.isEmpty() && s.search.seriesName.isEmpty());
    // With the exchange blank as well, the check passes without a message, there are no
    // settlements to offer, and the list shows the four rows of all exchanges.
    s.search = {};
    QCOMPARE(s.checkSearchExchange(), MarginField::SearchSettlement);
    QVERIFY(s.searchSettlements.isEmpty());
    QStringList ids;
    for (const QStringList& r : ratesfixture::listCells(y.db(), scpMrgnListDef(), s.listQuery()))
        ids << r.first();
    QCOMPARE(ids, (QStringList{"4", "3", "2", "1"}));
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestScpMrgn::editorDefaults() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    QVERIFY(s.browsing());
    QCOMPARE(s.legend(), QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN"));
    QCOMPARE(s.openAdd(), MarginField::Exchange);
    QCOMPARE(s.mode(), MarginMode::Add);
    QCOMPARE(s.legend(), QStringLiteral("F3 - SAVE"));
    QCOMPARE(s.editor.exchange, QStringLiteral("NSE-FO"));
    QCOMPARE(s.editorSettlements, (QStringList{"S002", "S001"}));
    // The search bar has no settlement at this point, so the editor takes S002, the first of the
    // choices offered.
    QCOMPARE(s.editor.settlement, QStringLiteral("S002"));
    QCOMPARE(s.editor.trdDate, QStringLiteral("07/05/2008"));
    QCOMPARE(s.editor.margin, QStringLiteral("0"));
    QVERIFY(s.editor.series.isEmpty());
    s.close();
    s.search.exchange = "";
    s.openAdd();
    QCOMPARE(s.editor.exchange, QStringLiteral("NSE-FO"));  // the first enabled exchange
    // Here the search bar does name a settlement, and the editor takes it over. Opening Add again
    // while the editor is already open fills the defaults anew.
    s.search = {"MCX", "M001", {}, {}};
    s.openAdd();
    QCOMPARE(s.editor.settlement, QStringLiteral("M001"));
    s.close();
    // Id 0 means nothing is selected: the focus returns to the list, the editor stays closed and
    // no message is given.
    QCOMPARE(s.openEdit(0), MarginField::List);
    QVERIFY(s.browsing());
    QCOMPARE(s.openEdit(1), MarginField::Exchange);
    QCOMPARE(s.mode(), MarginMode::Edit);
    // These values belong to row 1 and replace the Add defaults. The date is 15/04/2008 instead of
    // 07/05/2008, and the margin is 12.5 instead of 0.
    QCOMPARE(s.editor.settlement, QStringLiteral("S002"));
    QCOMPARE(s.editor.trdDate, QStringLiteral("15/04/2008"));
    QCOMPARE(s.editor.margin, QStringLiteral("12.5"));
    // Confirming the exchange in Edit keeps the row's settlement.
    QCOMPARE(s.checkExchange(), MarginField::Settlement);
    QCOMPARE(s.editor.settlement, QStringLiteral("S002"));
    s.close();
    y.prompter.expectMessage(kRowGone, Icon::Exclamation);
    // Unlike id 0, an id without a stored row counts as a row that has gone, so the user is told,
    // and the editor stays closed.
    QCOMPARE(s.openEdit(99), MarginField::List);
    QVERIFY(s.browsing());
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestScpMrgn::fieldChecks() {
    // The check is held as a member function pointer, so one loop can call different checks on its
    // own entry object. The after predicate sees just the editor, which is the state these checks
    // may correct.
    struct Case {
        const char* name;
        std::function<void(MarginEditor&)> set;
        MarginField (ScpMrgnEntry::*check)();
        QString message;
        MarginField focus;
        std::function<bool(const MarginEditor&)> after;
    };
    auto any = [](const MarginEditor&) { return true; };
    // Builds a setter for one margin text. The lambda keeps a plain pointer, which stays valid
    // because the arguments are string literals.
    auto margin = [](const char* v) { return [v](MarginEditor& e) { e.margin = v; }; };
    auto reset = [](const MarginEditor& e) { return e.margin == QLatin1String("0"); };
    // The margin cases sit on both sides of the limits: 0 and 100 pass, while -0.5 and 100.5 are
    // refused and reset to 0. A valid margin returns Save as the next focus, which leaves the
    // saving to the caller. A bad date or blank exchange falls back to its default instead of
    // staying wrong.
    const QList<Case> cases = {
        {"blank exchange", [](MarginEditor& e) { e.exchange = ""; }, &ScpMrgnEntry::checkExchange,
         "Invalid exchange.", MarginField::Exchange, [](const MarginEditor& e) { return e.exchange == "NSE-FO"; }},
        {"exchange sets the search settlement", [](MarginEditor& e) { e.exchange = "MCX"; },
         &ScpMrgnEntry::checkExchange, "", MarginField::Settlement,
         [](const MarginEditor& e) { return e.settlement.isEmpty(); }},
        {"blank settlement", [](MarginEditor& e) { e.settlement = " "; }, &ScpMrgnEntry::checkSettlement,
         "Invalid sett. no.", MarginField::Settlement, any},
        {"trade date no date", [](MarginEditor& e) { e.trdDate = "32/05/2008"; }, &ScpMrgnEntry::checkTrdDate,
         "Invalid Date.", MarginField::TrdDate, [](const MarginEditor& e) { return e.trdDate == "07/05/2008"; }},
        {"trade date out of the year is accepted", [](MarginEditor& e) { e.trdDate = "01/01/2001"; },
         &ScpMrgnEntry::checkTrdDate, "", MarginField::Series, any},
        {"empty series", [](MarginEditor&) {}, &ScpMrgnEntry::checkSeries, "Invalid Series.", MarginField::Series,
         any},
        {"series of another exchange", [](MarginEditor& e) { e.series = "GOLDJUN"; e.seriesName = "x"; },
         &ScpMrgnEntry::checkSeries, "Invalid Series.", MarginField::Series,
         [](const MarginEditor& e) { return e.series.isEmpty() && e.seriesName.isEmpty(); }},
        {"series", [](MarginEditor& e) { e.series = " niftymay "; }, &ScpMrgnEntry::checkSeries, "",
         MarginField::Margin, [](const MarginEditor& e) { return e.seriesName == "NIFTY 29MAY2008"; }},
        {"margin not numeric", margin("abc"), &ScpMrgnEntry::checkMargin, "Margin (%) must be numeric.",
         MarginField::Margin, reset},
        {"margin 100.5", margin("100.5"), &ScpMrgnEntry::checkMargin, "Margin (%) must be in between 0 to 100.",
         MarginField::Margin, reset},
        {"margin -0.5", margin("-0.5"), &ScpMrgnEntry::checkMargin, "Margin (%) must be in between 0 to 100.",
         MarginField::Margin, reset},
        {"margin -1", margin("-1"), &ScpMrgnEntry::checkMargin, "Margin (%) must be in between 0 to 100.",
         MarginField::Margin, reset},
        {"margin 0 starts the save", margin("0"), &ScpMrgnEntry::checkMargin, "", MarginField::Save, any},
        {"margin 100 starts the save", margin("100"), &ScpMrgnEntry::checkMargin, "", MarginField::Save, any},
    };
    YearFile y;
    for (const Case& c : cases) {
        ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
        // Must come before the setter: opening fills the editor with defaults that would overwrite
        // the case's value, and without an open editor the checks do nothing.
        s.openAdd();
        c.set(s.editor);
        if (!c.message.isEmpty())
            y.prompter.expectMessage(c.message, Icon::Critical);
        // The parentheses are needed, since a call binds tighter than the member pointer operator.
        const MarginField f = (s.*c.check)();
        QVERIFY2(y.prompter.ok(), qPrintable(QString(c.name) + ": " + y.prompter.problems()));
        QVERIFY2(f == c.focus, c.name);
        QVERIFY2(c.after(s.editor), c.name);
    }
    // While browsing the checks do nothing.
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    // The prompter already holds the messages of the cases above, so silence is measured against
    // this count and not against zero.
    const auto shown = y.prompter.shown().size();
    s.editor.margin = "abc";
    QCOMPARE(s.checkMargin(), MarginField::List);
    QCOMPARE(y.prompter.shown().size(), shown);
}

void TestScpMrgn::seriesPickerOffersUnexpiredSeries() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    s.openAdd();
    // Asks for the filter anew on each call, so a change to the editor between calls is seen. The
    // condition's text goes into the statement while its values are bound separately, and the two
    // must come from the same object.
    auto codes = [&] {
        const SqlCondition c = s.seriesPickFilter();
        QStringList out;
        QSqlQuery q = y.db().exec("SELECT ScpCode FROM Script" + c.where() + " ORDER BY ScpCode", c.values);
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    QCOMPARE(codes(), (QStringList{"NIFTYMAY"}));
    // Moving the trade date back from 07/05/2008 brings NIFTYAPR into the choices, so expiry is
    // judged against the date in the editor.
    s.editor.trdDate = "30/04/2008";
    QCOMPARE(codes(), (QStringList{"NIFTYAPR", "NIFTYMAY"}));
    s.editor.exchange = "MCX";
    QCOMPARE(codes(), (QStringList{"GOLDJUN"}));
    // The editor is on MCX by now, yet the search bar's picker still binds NSE-FO. That is its
    // single value, so it does not filter by date and offers expired series too.
    QCOMPARE(s.searchSeriesPickFilter().values, (QVariantList{"NSE-FO"}));
}

void TestScpMrgn::addSavesOneRowAndRefusesDuplicates() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    s.openAdd();
    s.editor.series = "NIFTYMAY";
    // The leading space must not reach the table: the stored date below is "07/05/2008". An
    // untrimmed date would also slip past the duplicate check further down.
    s.editor.trdDate = " 07/05/2008";
    // Run for its side effect: it fills in the series name that is saved with the row.
    s.checkSeries();
    s.editor.margin = "20";
    const auto before = y.table("ScpMrgn");
    MarginField focus = MarginField::List;
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Cancel);
    // Cancel keeps the editor open in Add and sends the focus to the settlement. The same answer
    // in Edit goes to the series instead.
    QCOMPARE(s.save(&focus), MarginSave::Stay);
    QCOMPARE(focus, MarginField::Settlement);
    QCOMPARE(s.mode(), MarginMode::Add);
    // No message follows the Yes, because a successful save is silent here. Success shows in the
    // result and in the return to browsing.
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes);
    QCOMPARE(s.save(&focus), MarginSave::Saved);
    QVERIFY(s.browsing());
    QCOMPARE(y.rows(kAll).last(), (QStringList{"5", "NSE-FO", "S002", "07/05/2008", "NIFTYMAY", "NIFTY 29MAY2008", "20"}));

    // The same exchange, settlement, date and series again.
    s.openAdd();
    // The defaults bring back S002 and 07/05/2008, so the key equals that of the row just saved.
    // The lower-case series has to count as the same one.
    s.editor.series = "niftymay";
    s.checkSeries();
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes).expectMessage("Duplicate entry found.", Icon::Critical);
    QCOMPARE(s.save(&focus), MarginSave::Refused);
    QCOMPARE(focus, MarginField::Exchange);
    QCOMPARE(s.mode(), MarginMode::Add);
    QCOMPARE(s.editor.series, QStringLiteral("niftymay"));
    // No closes the editor without writing; F3 pressed with a bad margin is checked.
    s.editor.margin = "x";
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes)
        .expectMessage("Margin (%) must be numeric.", Icon::Critical);
    QCOMPARE(s.save(&focus), MarginSave::Refused);
    QCOMPARE(focus, MarginField::Margin);
    y.prompter.expectYesNoCancel("Save entry ?", Answer::No);
    QCOMPARE(s.save(&focus), MarginSave::Closed);
    QVERIFY(s.browsing());
    // Of the four further attempts on top of the cancelled one, none may add a row: the count is
    // the starting size plus the one saved.
    QCOMPARE(y.count("SELECT count(*) FROM ScpMrgn"), before.size() + 1);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestScpMrgn::editSavesAndRefusesDuplicatesAndVanishedRows() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    s.openEdit(1);
    s.editor.margin = "30";
    s.editor.trdDate = "16/04/2008";
    MarginField focus = MarginField::List;
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Cancel);
    QCOMPARE(s.save(&focus), MarginSave::Stay);
    QCOMPARE(focus, MarginField::Series);
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes);
    // The focus argument is optional, and is left out where the test does not look at it.
    QCOMPARE(s.save(), MarginSave::Saved);
    QCOMPARE(y.rows(kAll).first(), (QStringList{"1", "NSE-FO", "S002", "16/04/2008", "NIFTYMAY", "NIFTY 29MAY2008", "30"}));

    // Editing row 1 into row 2's key is refused.
    const auto before = y.table("ScpMrgn");
    // Row 2 is NSE-FO, S002, 02/05/2008, NIFTYMAY. Row 1 differs from it by date alone, so
    // changing the date to 02/05/2008 makes the keys collide.
    s.openEdit(1);
    s.editor.trdDate = "02/05/2008";
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes).expectMessage("Duplicate entry found.", Icon::Critical);
    QCOMPARE(s.save(), MarginSave::Refused);
    QCOMPARE(s.mode(), MarginMode::Edit);
    QCOMPARE(y.table("ScpMrgn"), before);

    // A row deleted elsewhere meanwhile is reported, not announced as saved.
    s.editor.trdDate = "03/05/2008";
    y.exec("DELETE FROM ScpMrgn WHERE ScpMrgnId = 1");
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes).expectMessage(kRowGone, Icon::Critical);
    QCOMPARE(s.save(), MarginSave::Refused);
    // Finding nothing at the new date shows that the save did not turn the lost update into an
    // insert.
    QCOMPARE(y.count("SELECT count(*) FROM ScpMrgn WHERE TrdDate = '03/05/2008'"), 0);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestScpMrgn::writeErrorsAreReported() {
    YearFile y;
    // Blocks inserts of one series, while the trigger below blocks every update, so the Add and
    // Edit paths fail with different texts. The database's own message has to reach the user in
    // both.
    y.failInsert("ScpMrgn", "ScpCode", "NIFTYAPR");
    y.exec("CREATE TRIGGER noedit BEFORE UPDATE ON ScpMrgn BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const auto before = y.table("ScpMrgn");
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    s.openAdd();
    s.editor.trdDate = "08/04/2008";
    s.editor.series = "NIFTYAPR";
    s.checkSeries();
    MarginField focus = MarginField::List;
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes).expectMessage("forced failure", Icon::Critical);
    QCOMPARE(s.save(&focus), MarginSave::Failed);
    QCOMPARE(focus, MarginField::Exchange);
    QCOMPARE(s.mode(), MarginMode::Add);
    // The failed Add leaves its editor open, so it is closed before an edit begins.
    s.close();
    s.openEdit(2);
    // Nothing was changed in the editor, yet the trigger's "locked" appears, so confirming an
    // unchanged row still writes it.
    y.prompter.expectYesNoCancel("Save entry ?", Answer::Yes).expectMessage("locked", Icon::Critical);
    QCOMPARE(s.save(), MarginSave::Failed);
    QCOMPARE(s.mode(), MarginMode::Edit);
    QCOMPARE(y.table("ScpMrgn"), before);
    QCOMPARE(y.db().transactionDepth(), 0);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestScpMrgn::deleteRefusesRowsInTheMarginRegister() {
    YearFile y;
    ScpMrgnEntry s(y.ctx, y.prompter, y.clock);
    ScriptedPrompter& p = y.prompter;
    // Without a selected row the method returns before asking, so no answer is queued.
    QCOMPARE(s.deleteRow(0), MarginDelete::NothingSelected);
    p.expectYesNo("Delete entry ?", Answer::No);
    QCOMPARE(s.deleteRow(3), MarginDelete::Declined);
    p.expectYesNo("Delete entry ?", Answer::Yes)
        .expectMessage("You cann't delete scrip now.\nFirst delete all trade from this scrip.", Icon::Critical);
    // Row 3 is used by the margin register. The check comes after the Yes, and the row must still
    // be there afterwards.
    QCOMPARE(s.deleteRow(3), MarginDelete::InUse);
    QCOMPARE(y.count("SELECT count(*) FROM ScpMrgn WHERE ScpMrgnId = 3"), 1);
    // Emptying the register removes the one obstacle, so the same call on the same row now
    // succeeds.
    y.exec("DELETE FROM MrgnReg");
    p.expectYesNo("Delete entry ?", Answer::Yes).expectMessage("Entry deleted sucessfully.", Icon::Information);
    QCOMPARE(s.deleteRow(3), MarginDelete::Deleted);
    QCOMPARE(y.count("SELECT count(*) FROM ScpMrgn WHERE ScpMrgnId = 3"), 0);
    p.expectYesNo("Delete entry ?", Answer::Yes).expectMessage(kRowGone, Icon::Exclamation);
    // The question is asked even though the row has gone. Its absence is noticed during the delete
    // and reported, not counted as a success.
    QCOMPARE(s.deleteRow(3), MarginDelete::Gone);
    // Makes the database itself refuse the delete, to separate Failed from InUse. The error text
    // is shown, and the depth of 0 proves the transaction was closed.
    y.exec("CREATE TRIGGER keep BEFORE DELETE ON ScpMrgn BEGIN SELECT RAISE(ABORT, 'kept'); END");
    p.expectYesNo("Delete entry ?", Answer::Yes).expectMessage("kept", Icon::Critical);
    QCOMPARE(s.deleteRow(4), MarginDelete::Failed);
    QCOMPARE(y.db().transactionDepth(), 0);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

// Starts the tests without a GUI application, which suits a class whose prompts and clock are
// passed in. The moc include has to follow because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestScpMrgn)
#include "tst_scpmrgn.moc"
