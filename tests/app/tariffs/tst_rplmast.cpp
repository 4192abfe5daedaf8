// The remisier sharing codes' rules: the list, delete, the entry's defaults
// (the broker from Config.ini), field checks and the save of a group in one
// transaction.

#include "IniFile.h"
#include "RPLMast.h"
#include "RatesFixture.h"

#include <QtTest>
#include <functional>

using namespace quillon;
using namespace quillon::tariffs;
using ratesfixture::YearFile;

// Runs the sharing-code list, its delete and the RplEntry form against a real database, with
// scripted answers in place of dialogs. Each test builds its own YearFile, whose four starting
// RPLMast rows (R1 and R9, on NSE-FO and MCX) the expected ids and counts rely on, so changing
// that data shifts results here. The usual path is to load an entry, set header fields directly or
// add rows through the row editor, queue the expected prompts, save, and then compare the table. A
// prompt has to be queued before the call that raises it, and ok() afterwards tells whether the
// script and the calls agreed.
class TestRplMast : public QObject {
    Q_OBJECT
private slots:
    void listCellsOrderAndFilter();
    void deleteRemovesEveryExchangeUnlessInUse();
    void addProposesTheBrokerAndWritesTheHeader();
    void editRewritesTheGroup();
    void fieldChecks();
    void saveIsAllOrNothing();
    void duplicatesRefused();
    void vanishedRowIsReported();
    void emptyingAGroupInUseIsRefused();
};

namespace {

// Drives the row editor in the order a user would: open, code, code check, rate, rate check. The
// last check is what puts the row in the list, so skipping it would leave the editor open. The
// returned focus is dropped, so a caller passing a bad rate must queue the message first.
void addRow(RplEntry& e, const QString& code, const QString& rate) {
    e.openAddRow();
    e.editor.code = code;
    e.checkRowCode();
    e.editor.value = rate;
    e.checkRowValue();
}

} // namespace

void TestRplMast::listCellsOrderAndFilter() {
    YearFile y;
    const MasterListDef& def = rplListDef();
    QStringList headers;
    // Joins a column's sort tag to its header with a slash, so "Start Date" tagged "Date" becomes
    // "Start Date/Date". One comparison then covers both the titles and which columns sort as
    // something other than plain text.
    for (const auto& c : def.columns)
        headers << c.header + (c.sortTag.isEmpty() ? QString() : "/" + c.sortTag);
    QCOMPARE(headers, (QStringList{"Exchange", "Code", "Type", "A/c Code", "A/c Name", "Percent (%)/Number",
                                   "CrossPosting", "Start Date/Date", "End Date/Date"}));
    // Each row has ten cells against nine headers because the row id comes first. The ids arrive
    // as 2, 4, 1, 3, which shows the order is by exchange and then code rather than by insertion.
    QCOMPARE(ratesfixture::listCells(y.db(), def, rplListQuery({})),
             (QList<QStringList>{
                 {"2", "MCX", "R1", "BillAmt", "C003", "ZETA CORP", "10.00", "C002", "01/04/2008", "31/03/2009"},
                 {"4", "MCX", "R9", "MRAmt", "C003", "ZETA CORP", "1.00", "", "01/04/2008", "31/03/2009"},
                 {"1", "NSE-FO", "R1", "MRAmt", "C002", "O'BRIEN & SONS", "2.50", "", "01/04/2008", "31/03/2009"},
                 {"3", "NSE-FO", "R9", "MRAmt", "C003", "ZETA CORP", "1.00", "", "01/04/2008", "31/03/2009"},
             }));
    // Reduces a filtered list to its ids in list order, so "2,4" checks both which rows matched
    // and how they are sorted.
    auto ids = [&](const SqlCondition& c) {
        QStringList out;
        for (const QStringList& r : ratesfixture::listCells(y.db(), def, rplListQuery(c)))
            out << r.first();
        return out.join(',');
    };
    // The apostrophe in the search text has to reach the query as data, or the statement would
    // break. The lower-case "o'b" also has to find "O'BRIEN & SONS", which is on row 1 alone.
    QCOMPARE(ids(tariffFilter(rplFilterFields(), "ALL", "GLName", "o'b")), QStringLiteral("1"));
    // Rows 1 and 3 also have codes starting with R, so the exchange has to narrow the result to 2
    // and 4.
    QCOMPARE(ids(tariffFilter(rplFilterFields(), "MCX", "RPLCode", "R")), QStringLiteral("2,4"));
    QCOMPARE(ids(tariffFilter(rplFilterFields(), "ALL", "CrossPosting", "C0")), QStringLiteral("2"));
    // RevPosting is a column of the table but not one of the filter fields, and an unknown field
    // is rejected with an exception instead of being put into the SQL.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, tariffFilter(rplFilterFields(), "ALL", "RevPosting", "x"));
}

void TestRplMast::deleteRemovesEveryExchangeUnlessInUse() {
    YearFile y;
    ScriptedPrompter& p = y.prompter;
    // Id 0 means no row is selected. It returns before the question is asked, so no answer is
    // queued for it.
    QCOMPARE(deleteRplCode(y.db(), p, 0), GroupDelete::NothingSelected);
    p.expectYesNo("Delete Slab ?", Answer::No);
    QCOMPARE(deleteRplCode(y.db(), p, 3), GroupDelete::Declined);
    // The reference check runs after the user says Yes, so both prompts are queued. Row 2 is the
    // MCX row of R1, and the count of 2 that follows shows the NSE-FO row was kept as well.
    p.expectYesNo("Delete Slab ?", Answer::Yes)
        .expectMessage("RPL Slab can not be deleted.\nRefrence record exist.", Icon::Critical);
    QCOMPARE(deleteRplCode(y.db(), p, 2), GroupDelete::InUse);
    QCOMPARE(y.count("SELECT count(*) FROM RPLMast WHERE RPLCode = 'R1'"), 2);
    p.expectYesNo("Delete Slab ?", Answer::Yes).expectMessage("Entry deleted sucessfully.", Icon::Information);
    // Row 3 is the NSE-FO row of R9, yet the whole code goes: row 4, its MCX row, is removed too.
    // That is why the later delete of row 4 reports Gone.
    QCOMPARE(deleteRplCode(y.db(), p, 3), GroupDelete::Deleted);
    QCOMPARE(y.count("SELECT count(*) FROM RPLMast WHERE RPLCode = 'R9'"), 0);
    p.expectYesNo("Delete Slab ?", Answer::Yes).expectMessage(kRowGone, Icon::Exclamation);
    QCOMPARE(deleteRplCode(y.db(), p, 4), GroupDelete::Gone);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(p.shown().first().icon, Icon::Critical);
}

void TestRplMast::addProposesTheBrokerAndWritesTheHeader() {
    YearFile y;
    {
        // No broker key: Cross Posting starts empty and nothing is written back.
        RplEntry e(y.ctx, y.prompter, "Add");
        QVERIFY(e.load());
        QCOMPARE(e.header.crossPosting, QString());
        QVERIFY(!QFile::exists(y.ctx.configPath()));
    }
    // With the prefix "02" the key looked up is "02BrkCd". The plain "BrkCd" holds a different
    // code, C009, so a lookup that dropped the prefix would show up as the wrong Cross Posting.
    y.ctx.vIniPrefix = "02";
    QVERIFY(WriteINI("NSE-FO", "BrkCd", "C009", y.ctx.configPath()));
    QVERIFY(WriteINI("NSE-FO", "02BrkCd", "C003", y.ctx.configPath()));
    RplEntry e(y.ctx, y.prompter, "Add");
    QVERIFY(e.load());
    QCOMPARE(e.header.crossPosting, QStringLiteral("C003"));
    QCOMPARE(e.header.type, QStringLiteral("MRAmt"));
    QCOMPARE(e.header.revBrkg, QStringLiteral("Beneficiary"));
    QCOMPARE(e.header.startDt, QStringLiteral("01/04/2008"));
    QCOMPARE(e.header.endDt, QStringLiteral("31/03/2009"));
    QCOMPARE(e.header.revPosting, QString());

    // These fields are set without calling their checks, so save() itself has to resolve the
    // account names. The padded, lower-case " c002 " still finds O'BRIEN & SONS and is stored as
    // "c002": trimmed, with its case kept.
    e.header.code = "R5";
    e.header.type = "BillAmt";
    e.header.revPosting = " c002 ";
    // Queued ahead of the rows because the message comes from the rate check inside addRow, not
    // from the save. The rate -5 is replaced by zero and the row still joins the list.
    y.prompter.expectMessage("Rate can not be negative.", Icon::Critical);
    addRow(e, "C001", "-5");
    addRow(e, "C002", "2.5");
    QCOMPARE(e.rows().at(0).value, QStringLiteral("0.00"));
    QCOMPARE(e.rows().at(1).value, QStringLiteral("2.50"));
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    QCOMPARE(e.header.crossName, QStringLiteral("ZETA CORP"));
    QCOMPARE(e.header.revName, QStringLiteral("O'BRIEN & SONS"));
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
    // The list shows rates with two decimals while the table holds the number, so "0.00" and
    // "2.50" read back as "0" and "2.5". The header values are repeated on both rows, as the group
    // has no header record of its own.
    QCOMPARE(y.rows("SELECT ExCode, RPLCode, Type, GLCode, GLName, RPLRate, StartDt, EndDt, CrossPosting, "
                    "RevPosting, RevBrkg FROM RPLMast WHERE RPLCode = 'R5' ORDER BY RPLId"),
             (QList<QStringList>{
                 {"NSE-FO", "R5", "BillAmt", "C001", "ABBOTT LTD", "0", "01/04/2008", "31/03/2009", "C003", "c002",
                  "Beneficiary"},
                 {"NSE-FO", "R5", "BillAmt", "C002", "O'BRIEN & SONS", "2.5", "01/04/2008", "31/03/2009", "C003",
                  "c002", "Beneficiary"},
             }));
}

void TestRplMast::editRewritesTheGroup() {
    YearFile y;
    RplEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "R1");
    QVERIFY(e.load());
    // Editing starts at Type, past the code and exchange that identify the group. The loaded "All"
    // also replaces the "Beneficiary" that a new entry proposes.
    QCOMPARE(e.firstField(), GroupField::Type);
    QCOMPARE(e.header.revBrkg, QStringLiteral("All"));
    // R1 exists on MCX as well, but an entry covers one exchange and code, so a single row is
    // loaded.
    QCOMPARE(e.rows().size(), 1);
    QCOMPARE(e.rows().at(0).value, QStringLiteral("2.50"));
    // Opens the existing row and confirms it unchanged. It must pass its own checks and return to
    // the list without becoming a second row.
    e.openEditRow(0);
    e.checkRowCode();
    QCOMPARE(e.checkRowValue(), GroupField::Rows);
    addRow(e, "C003", "1.25");
    e.header.type = "BillAmt";
    // Typed without leading zeros on purpose: the save writes it as "01/05/2008", the form the
    // other stored dates have.
    e.header.startDt = "1/5/2008";
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
    // Row 1 keeps its id, so it is updated in place, and the added account gets the new id 5. Row
    // 2 has the same code on MCX and keeps its own start date and brokerage choice, which shows
    // that an edit stays within its exchange, unlike a delete.
    QCOMPARE(y.rows("SELECT RPLId, ExCode, Type, GLCode, RPLRate, StartDt, RevBrkg FROM RPLMast "
                    "WHERE RPLCode = 'R1' ORDER BY RPLId"),
             (QList<QStringList>{
                 {"1", "NSE-FO", "BillAmt", "C002", "2.5", "01/05/2008", "All"},
                 {"2", "MCX", "BillAmt", "C003", "10", "01/04/2008", "Beneficiary"},
                 {"5", "NSE-FO", "BillAmt", "C003", "1.25", "01/05/2008", "All"},
             }));
}

void TestRplMast::fieldChecks() {
    // One scenario: run changes the entry and returns the focus of the check it calls, message is
    // the expected error, and after looks at the state left behind. An empty message means no
    // prompt may appear.
    struct Case {
        const char* name;
        std::function<GroupField(RplEntry&)> run;
        QString message;
        GroupField focus;
        std::function<bool(const RplEntry&)> after;
    };
    auto any = [](const RplEntry&) { return true; };
    // Fills a row with a valid account first, so that the outcome depends on the rate alone, and
    // returns where the rate check sends the focus.
    auto rate = [](RplEntry& e, const QString& v) {
        e.openAddRow();
        e.editor.code = "C002";
        e.checkRowCode();
        e.editor.value = v;
        return e.checkRowValue();
    };
    // The three rate cases end differently. "abc" resets the value to 0 and keeps the row editor
    // open, "-5" gives the same message but stores the row as 0.00, and "150" is accepted
    // silently, so there is no limit at 100. The code "r9" counts as a duplicate of R9, so that
    // comparison ignores case.
    const QList<Case> cases = {
        {"blank code", [](RplEntry& e) { return e.checkCode(); }, "Invalid Code.", GroupField::Code, any},
        {"blank exchange", [](RplEntry& e) { e.header.exchange = " "; return e.checkExchange(); },
         "Invalid exchange.", GroupField::Exchange, any},
        {"duplicate code", [](RplEntry& e) { e.header.code = "r9"; return e.checkExchange(); },
         "Duplicate Code Found.", GroupField::Code, [](const RplEntry& e) { return e.header.code.isEmpty(); }},
        {"new code", [](RplEntry& e) { e.header.code = "R2"; return e.checkExchange(); }, "", GroupField::Type, any},
        {"blank rev brokerage", [](RplEntry& e) { e.header.revBrkg = ""; return e.checkRevBrkg(); },
         "Invalid selection.", GroupField::RevBrkg, any},
        {"start out of the year", [](RplEntry& e) { e.header.startDt = "01/04/2009"; return e.checkStartDate(); },
         "Date is out of range.", GroupField::StartDate, any},
        {"end no date", [](RplEntry& e) { e.header.endDt = "x"; return e.checkEndDate(); }, "Invalid date",
         GroupField::EndDate, any},
        {"end valid", [](RplEntry& e) { return e.checkEndDate(); }, "", GroupField::CrossPosting, any},
        {"empty cross posting skips rev posting", [](RplEntry& e) { return e.checkCrossPosting(); }, "",
         GroupField::Rows, any},
        {"cross posting not a customer", [](RplEntry& e) { e.header.crossPosting = "BK01"; return e.checkCrossPosting(); },
         "Invalid a/c code.", GroupField::CrossPosting,
         [](const RplEntry& e) { return e.header.crossPosting.isEmpty(); }},
        {"cross posting valid", [](RplEntry& e) { e.header.crossPosting = "c001"; return e.checkCrossPosting(); }, "",
         GroupField::RevPosting, [](const RplEntry& e) { return e.header.crossName == QLatin1String("ABBOTT LTD"); }},
        {"rev posting empty", [](RplEntry& e) { return e.checkRevPosting(); }, "", GroupField::Rows, any},
        {"rev posting unknown", [](RplEntry& e) { e.header.revPosting = "NONE"; return e.checkRevPosting(); },
         "Invalid a/c code.", GroupField::RevPosting, [](const RplEntry& e) { return e.header.revPosting.isEmpty(); }},
        {"enter on an empty list", [](RplEntry& e) { return e.openEditRow(0); }, "No Record selected.",
         GroupField::Rows, any},
        {"beneficiary not a customer", [](RplEntry& e) { e.openAddRow(); e.editor.code = "BK01"; return e.checkRowCode(); },
         "Invalid a/c code.", GroupField::RowCode, [](const RplEntry& e) { return e.editor.code.isEmpty(); }},
        {"rate no number", [&](RplEntry& e) { return rate(e, "abc"); }, "Rate can not be negative.",
         GroupField::RowValue,
         [](const RplEntry& e) { return e.editor.open() && e.editor.value == QLatin1String("0"); }},
        {"rate negative", [&](RplEntry& e) { return rate(e, "-5"); }, "Rate can not be negative.", GroupField::Rows,
         [](const RplEntry& e) { return !e.editor.open() && e.rows().value(0).value == QLatin1String("0.00"); }},
        {"rate above 100", [&](RplEntry& e) { return rate(e, "150"); }, "", GroupField::Rows,
         [](const RplEntry& e) { return e.rows().value(0).value == QLatin1String("150.00"); }},
    };
    YearFile y;
    // A new entry per case keeps a changed header or open row from leaking into the next one. The
    // database can be shared because none of the cases saves.
    for (const Case& c : cases) {
        RplEntry e(y.ctx, y.prompter, "Add");
        e.load();
        if (!c.message.isEmpty())
            y.prompter.expectMessage(c.message, Icon::Critical);
        const GroupField f = c.run(e);
        // The prompter outlives the cases, so it is checked inside the loop, where the case name
        // can still be added to its report.
        QVERIFY2(y.prompter.ok(), qPrintable(QString(c.name) + ": " + y.prompter.problems()));
        QVERIFY2(f == c.focus, c.name);
        QVERIFY2(c.after(e), c.name);
    }
}

void TestRplMast::saveIsAllOrNothing() {
    YearFile y;
    const auto before = y.table("RPLMast");
    RplEntry e(y.ctx, y.prompter, "Edit", "MCX", "R9");
    e.load();
    e.header.type = "BillAmt";
    addRow(e, "C001", "3");
    addRow(e, "C002", "4");
    // The failing account is the last of the two added rows. A save that committed row by row
    // could leave the changed Type or the C001 row behind, which the comparison with the full
    // snapshot would catch.
    y.failInsert("RPLMast", "GLCode", "C002");
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage("forced failure", Icon::Critical);
    QCOMPARE(e.save(), GroupSave::Failed);
    QCOMPARE(y.table("RPLMast"), before);
    // A depth of 0 shows that the failed save closed its transaction. One left open would swallow
    // the next save.
    QCOMPARE(y.db().transactionDepth(), 0);
    // Removes the trigger that made the insert fail, then saves the same entry again. The pending
    // rows must have survived the failure: the original plus C001 and C002 give 3.
    y.exec("DROP TRIGGER forced");
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    QCOMPARE(y.count("SELECT count(*) FROM RPLMast WHERE ExCode = 'MCX' AND RPLCode = 'R9'"), 3);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestRplMast::duplicatesRefused() {
    YearFile y;
    RplEntry e(y.ctx, y.prompter, "Add");
    e.load();
    e.header.code = "R7";
    addRow(e, "C001", "1");
    // Puts the code into the table after the form was filled, as another user might, so only a
    // check at save time can find it. The account differs (C1, not C001), which shows that
    // exchange and code alone make the duplicate.
    y.exec("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName) VALUES ('NSE-FO', 'R7', 'MRAmt', 'C1', 'X')");
    const auto before = y.table("RPLMast");
    // Starts at a value other than the expected one, so Code can come only from save() writing
    // through the pointer.
    GroupField focus = GroupField::Rows;
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Duplicate Code Found.", Icon::Critical);
    QCOMPARE(e.save(&focus), GroupSave::Refused);
    QCOMPARE(focus, GroupField::Code);
    QCOMPARE(y.table("RPLMast"), before);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestRplMast::vanishedRowIsReported() {
    YearFile y;
    RplEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "R1");
    e.load();
    // Removes the loaded row behind the entry's back. The count of 3 afterwards, from four rows,
    // shows that the save did not insert it again.
    y.exec("DELETE FROM RPLMast WHERE RPLId = 1");
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage(kRowGone, Icon::Critical);
    QCOMPARE(e.save(), GroupSave::Refused);
    QCOMPARE(y.count("SELECT count(*) FROM RPLMast"), 3);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestRplMast::emptyingAGroupInUseIsRefused() {
    YearFile y;
    const auto before = y.table("RPLMast");
    RplEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "R1");
    e.load();
    // Marks the group's one row for removal, which would make saving equal to deleting the group.
    // R1 is in use, so the save gives the same refusal as the list's delete and leaves the table
    // as it was.
    e.markRow(0);
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("RPL Slab can not be deleted.\nRefrence record exist.", Icon::Critical);
    QCOMPARE(e.save(), GroupSave::Refused);
    QCOMPARE(y.table("RPLMast"), before);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

// No GUI application is needed because the dialogs are scripted. The moc include below is required
// since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRplMast)
#include "tst_rplmast.moc"
