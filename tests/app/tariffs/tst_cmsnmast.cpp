// The commission codes' rules: the list and its filter, delete, the entry's
// defaults, field checks, and the save of a group in one transaction.

#include "CmsnMast.h"
#include "RatesFixture.h"

#include <QtTest>
#include <functional>

using namespace quillon;
using namespace quillon::tariffs;
using ratesfixture::YearFile;

// Plays the part of the form: it fills the header and row editor of a CmsnEntry, calls the check
// of a field and compares the field returned, which is where the input goes next. Rows are
// collected in memory through openAddRow or openEditRow, checkRowCode and checkRowValue, and reach
// CmsnMast only in save. Questions and messages go to a scripted prompter, so the expected ones
// must be queued before the call that raises them, and ok() confirms the script afterwards. Tests
// of refused or failed saves compare the whole table before and after.
class TestCmsnMast : public QObject {
    Q_OBJECT
private slots:
    void listCellsAndFilter();
    void deleteRefusesCodesInUse();
    void addWritesTheHeaderIntoEveryRow();
    void editRewritesUpdatesDeletesAndAdds();
    void fieldChecks();
    void saveQuestionAnswers();
    void saveIsAllOrNothing();
    void duplicatesRefused();
    void unknownSlabRefusedAtSave();
    void vanishedRowIsReported();
    void emptyingAGroupInUseIsRefused();
};

// There is no condition on the group, so a comparison with this query also shows that the rows of
// other groups were left alone.
static const QString kAllCmsn = QStringLiteral("SELECT CmsnID, ExCode, CmsnCode, CmsnType, AcCode, AcName, "
                                               "CmsnPrcnt, StartDt, EndDt, LdgrPosting FROM CmsnMast ORDER BY CmsnID");

void TestCmsnMast::listCellsAndFilter() {
    YearFile y;
    const MasterListDef& def = cmsnListDef();
    QStringList headers;
    for (const auto& c : def.columns)
        headers << c.header;
    QCOMPARE(headers, (QStringList{"Cmsn Cd", "Exchng", "Type", "Prcnt/Slab", "A/c Cd", "A/c Name", "A/c Posting",
                                   "Start Date", "End Date"}));
    // Stores the code in lower case so that the list has something to change: it must show CM9.
    y.exec(QStringLiteral("UPDATE CmsnMast SET CmsnCode = 'cm9' WHERE CmsnID = 4"));
    // An empty condition lists the whole table, with the id in front of the nine columns. Row 4
    // holds NULL as percent, "bad" as start date and NULL as end date, and the list has to show
    // these as 0 and two blanks.
    QCOMPARE(ratesfixture::listCells(y.db(), def, cmsnListQuery({})),
             (QList<QStringList>{
                 {"1", "CM1", "NSE-FO", "Net", "12.5", "C002", "O'BRIEN & SONS", "Yes", "01/04/2008", "31/03/2009"},
                 {"2", "CM1", "NSE-FO", "Net", "5", "C003", "ZETA CORP", "Yes", "01/04/2008", "31/03/2009"},
                 {"3", "CM1", "MCX", "Slab", "S2", "C002", "O'BRIEN & SONS", "No", "01/04/2008", "31/03/2009"},
                 {"4", "CM9", "NSE-FO", "Gross", "0", "C003", "ZETA CORP", "No", "", ""},
             }));

    // Reduces a filtered list to its row ids in list order, so a filter can be checked with one
    // short string.
    auto ids = [&](const SqlCondition& c) {
        QStringList out;
        for (const QStringList& r : ratesfixture::listCells(y.db(), def, cmsnListQuery(c)))
            out << r.first();
        return out.join(',');
    };
    const QStringList& fields = cmsnFilterFields();
    // ALL stands for no restriction on the exchange, not for an exchange of that name.
    QCOMPARE(ids(tariffFilter(fields, "ALL", {}, {})), QStringLiteral("1,2,3,4"));
    // The text is trimmed, case is ignored and part of the code is enough. Row 3 also has CM1 but
    // belongs to MCX, so the exchange condition drops it.
    QCOMPARE(ids(tariffFilter(fields, "NSE-FO", "CmsnCode", " cm ")), QStringLiteral("1,2,4"));
    // The apostrophe in the name would end a quoted SQL string early if the text were pasted into
    // the statement as it is.
    QCOMPARE(ids(tariffFilter(fields, "ALL", "AcName", "O'BRIEN")), QStringLiteral("1,3"));
    // The percent sign has to be matched as a character. As a wildcard, O'B% would find row 3,
    // which is on MCX and belongs to O'BRIEN.
    QCOMPARE(ids(tariffFilter(fields, "MCX", "AcName", "O'B%")), QString());
    // This field is filtered by its stored value: -1 is what the list shows as Yes.
    QCOMPARE(ids(tariffFilter(fields, "ALL", "LdgrPosting", "-1")), QStringLiteral("1,2"));
    // Text without a chosen field is no condition; a field outside the list is refused.
    QCOMPARE(ids(tariffFilter(fields, "MCX", {}, "x")), QStringLiteral("3"));
    // A column name can't be bound as a parameter the way a value can, so it is accepted only if
    // it is in the list of fields.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, tariffFilter(fields, "ALL", "StartDt); DROP TABLE x; --", "a"));
}

void TestCmsnMast::deleteRefusesCodesInUse() {
    YearFile y;
    ScriptedPrompter& p = y.prompter;
    // Id 0 means that no row is selected. Nothing is queued on the prompter, so this must return
    // before the question.
    QCOMPARE(deleteCmsnGroup(y.db(), p, 0), GroupDelete::NothingSelected);

    p.expectYesNo(kCmsnDeleteQuestion, Answer::No);
    QCOMPARE(deleteCmsnGroup(y.db(), p, 4), GroupDelete::Declined);

    // CM1 is carried by a party: refused on either exchange.
    p.expectYesNo(kCmsnDeleteQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("Commission Slab can not be deleted.\nRefrence record exist."), Icon::Critical);
    // Id 3 is the MCX row of CM1, the other two being on NSE-FO. The count of 3 shows that the
    // refusal removed no row of the code on either exchange.
    QCOMPARE(deleteCmsnGroup(y.db(), p, 3), GroupDelete::InUse);
    QCOMPARE(y.count("SELECT count(*) FROM CmsnMast WHERE CmsnCode = 'CM1'"), 3);

    // CM9: its exchange's rows go; the same code on another exchange stays.
    y.exec("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType) VALUES ('MCX', 'CM9', 'Net')");
    p.expectYesNo(kCmsnDeleteQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("Commission Slab Deleted Sucessfully."), Icon::Information);
    QCOMPARE(deleteCmsnGroup(y.db(), p, 4), GroupDelete::Deleted);
    QCOMPARE(y.rows("SELECT ExCode FROM CmsnMast WHERE CmsnCode = 'CM9'"), (QList<QStringList>{{"MCX"}}));

    // A row deleted meanwhile is reported, not announced as deleted.
    p.expectYesNo(kCmsnDeleteQuestion, Answer::Yes).expectMessage(kRowGone, Icon::Exclamation);
    // Row 4 was deleted by the call before. The question still comes first and the missing row is
    // found only after the answer, so both have to be scripted.
    QCOMPARE(deleteCmsnGroup(y.db(), p, 4), GroupDelete::Gone);

    // The trigger makes SQLite abort the delete with the text 'kept'. That text must reach the
    // user as a critical message, and the call returns Failed instead of throwing.
    y.exec("CREATE TRIGGER keep BEFORE DELETE ON CmsnMast BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // The id has to be read again: row 4 is gone, and the one CM9 row left is the MCX row inserted
    // above.
    const qint64 mcx = y.db().scalar("SELECT CmsnID FROM CmsnMast WHERE CmsnCode = 'CM9'").toLongLong();
    p.expectYesNo(kCmsnDeleteQuestion, Answer::Yes).expectMessage("kept", Icon::Critical);
    QCOMPARE(deleteCmsnGroup(y.db(), p, mcx), GroupDelete::Failed);
    QCOMPARE(y.db().transactionDepth(), 0);
    // Checked at the end, because a question that was never asked would not show in the return
    // values.
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

void TestCmsnMast::addWritesTheHeaderIntoEveryRow() {
    YearFile y;
    // Without an exchange and a code the entry starts empty and takes its defaults from the
    // context, such as the year's first and last day.
    CmsnEntry e(y.ctx, y.prompter, "Add");
    QVERIFY(e.load());
    QCOMPARE(e.header.exchange, QStringLiteral("NSE-FO"));
    QCOMPARE(e.header.type, QStringLiteral("Net"));
    QCOMPARE(e.header.startDt, QStringLiteral("01/04/2008"));
    QCOMPARE(e.header.endDt, QStringLiteral("31/03/2009"));
    QCOMPARE(e.header.ldgrPosting, QStringLiteral("Yes"));
    // A new group starts at the code. An existing one starts at the type, as
    // editRewritesUpdatesDeletesAndAdds shows.
    QCOMPARE(e.firstField(), GroupField::Code);
    QCOMPARE(e.typeList(), (QStringList{"Net", "Gross", "Slab", "SlabR"}));
    // The list is worked out at the call and not kept from load: with the flag off, SlabR is no
    // longer offered.
    y.ctx.vRPLEnabled = false;
    QCOMPARE(e.typeList(), (QStringList{"Net", "Gross", "Slab"}));

    e.header.code = "  new1 ";
    // The check also changes the header: the spaces are cut, but the lower case stays and is
    // stored that way. The returned field is the next one to fill.
    QCOMPARE(e.checkCode(), GroupField::Exchange);
    QCOMPARE(e.header.code, QStringLiteral("new1"));
    QCOMPARE(e.checkExchange(), GroupField::Type);
    e.header.type = "Gross";
    // Two rows pass through the same editor. The first has an account code in lower case and a
    // value with spaces, the second a negative percentage; all of this is accepted.
    for (const auto& [code, value] : {std::pair{"c002", " 7.25 "}, {"C003", "-3"}}) {
        QCOMPARE(e.openAddRow(), GroupField::RowCode);
        QCOMPARE(e.editor.idLabel, QStringLiteral("Add"));
        QCOMPARE(e.editor.value, QStringLiteral("0"));
        e.editor.code = code;
        QCOMPARE(e.checkRowCode(), GroupField::RowValue);
        e.editor.value = value;
        QCOMPARE(e.checkRowValue(), GroupField::Rows);
    }
    // The name was never typed. checkRowCode took it from the account, and matched c002 to C002 to
    // do so.
    QCOMPARE(e.rows().at(0).name, QStringLiteral("O'BRIEN & SONS"));
    QCOMPARE(e.rows().at(1).value, QStringLiteral("-3"));
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
    // The header is repeated in both rows. Yes becomes -1, 7.25 has lost its spaces, and the
    // account code stays c002 as it was typed.
    QCOMPARE(y.rows("SELECT ExCode, CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt, StartDt, EndDt, LdgrPosting "
                    "FROM CmsnMast WHERE CmsnCode = 'new1' ORDER BY CmsnID"),
             (QList<QStringList>{
                 {"NSE-FO", "new1", "Gross", "c002", "O'BRIEN & SONS", "7.25", "01/04/2008", "31/03/2009", "-1"},
                 {"NSE-FO", "new1", "Gross", "C003", "ZETA CORP", "-3", "01/04/2008", "31/03/2009", "-1"},
             }));
}

void TestCmsnMast::editRewritesUpdatesDeletesAndAdds() {
    YearFile y;
    // The group is found whatever the case of exchange and code, and the header then shows the
    // stored spelling, CM1.
    CmsnEntry e(y.ctx, y.prompter, "Edit", "nse-fo", "cm1");
    QVERIFY(e.load());
    QCOMPARE(e.firstField(), GroupField::Type);
    QCOMPARE(e.header.code, QStringLiteral("CM1"));
    QCOMPARE(e.header.ldgrPosting, QStringLiteral("Yes"));
    QCOMPARE(e.rows().size(), 2);
    QCOMPARE(e.rows().at(0).id, QStringLiteral("1"));
    // The editor shows percentages with two decimals, so the stored 12.5 appears as 12.50. This
    // text is written back on save even though the user changed nothing in the row.
    QCOMPARE(e.rows().at(0).value, QStringLiteral("12.50"));
    QCOMPARE(e.rows().at(1).value, QStringLiteral("5.00"));

    // Row 1 confirmed unchanged keeps 12.50; row 2 marked twice; one added.
    QCOMPARE(e.openEditRow(0), GroupField::RowCode);
    QCOMPARE(e.checkRowCode(), GroupField::RowValue);
    QCOMPARE(e.checkRowValue(), GroupField::Rows);
    e.markRow(1);
    // The second call must not take the mark off again, as a toggle would; the row still shows Del
    // afterwards.
    e.markRow(1);
    QCOMPARE(e.rows().at(1).id, QStringLiteral("Del"));
    e.openAddRow();
    e.editor.code = "C001";
    QCOMPARE(e.checkRowCode(), GroupField::RowValue);
    QCOMPARE(e.editor.name, QStringLiteral("ABBOTT LTD"));
    e.editor.value = "100";
    QCOMPARE(e.checkRowValue(), GroupField::Rows);
    // A row added and then marked is never written.
    e.openAddRow();
    e.editor.code = "C003";
    e.checkRowCode();
    e.checkRowValue();
    // Index 3 is the row just added, after the two loaded ones and the C001 row. It has no record
    // to delete, so the save has to skip it.
    e.markRow(3);
    e.header.ldgrPosting = "No";
    e.header.endDt = "30/06/2008";

    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
    // Row 2 is gone and the new row has id 5. Rows 1 and 5 carry the new end date and posting 0,
    // which stands for No, while rows 3 and 4 are untouched: one is CM1 on another exchange, the
    // other is another code.
    QCOMPARE(y.rows(kAllCmsn),
             (QList<QStringList>{
                 {"1", "NSE-FO", "CM1", "Net", "C002", "O'BRIEN & SONS", "12.50", "01/04/2008", "30/06/2008", "0"},
                 {"3", "MCX", "CM1", "Slab", "C002", "O'BRIEN & SONS", "S2", "01/04/2008", "31/03/2009", "0"},
                 {"4", "NSE-FO", "CM9", "Gross", "C003", "ZETA CORP", "<null>", "bad", "<null>", "0"},
                 {"5", "NSE-FO", "CM1", "Net", "C001", "ABBOTT LTD", "100", "01/04/2008", "30/06/2008", "0"},
             }));

    // A group that is gone cannot be opened.
    CmsnEntry gone(y.ctx, y.prompter, "Edit", "BSE-FO", "CM1");
    // The script is queued between construction and load because the message comes from load,
    // which then returns false.
    y.prompter.expectMessage(kRowGone, Icon::Exclamation);
    QVERIFY(!gone.load());
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::fieldChecks() {
    // One step of the form with its expected result: run does the input and returns the field that
    // gets the focus, after looks at what is left in the entry.
    struct Case {
        const char* name;
        std::function<GroupField(CmsnEntry&)> run;
        QString message;  // empty: no message
        GroupField focus;
        std::function<bool(const CmsnEntry&)> after;
    };
    auto any = [](const CmsnEntry&) { return true; };
    // The returned function holds a copy of the pointer, which stays valid because it is called
    // with string literals only.
    auto value = [](const char* v) { return [v](const CmsnEntry& e) { return e.editor.value == QLatin1String(v); }; };
    // Takes one row through the whole editor with a known customer, so that the value is the only
    // thing that can fail. The type has to be set first, because it decides whether the value is
    // read as a percentage or as a slab code.
    auto row = [](CmsnEntry& e, const QString& type, const QString& v) {
        e.header.type = type;
        e.openAddRow();
        e.editor.code = "C002";
        e.checkRowCode();
        e.editor.value = v;
        return e.checkRowValue();
    };
    const QList<Case> cases = {
        {"blank code", [](CmsnEntry& e) { e.header.code = "  "; return e.checkCode(); }, "Invalid Code.",
         GroupField::Code, any},
        {"blank exchange", [](CmsnEntry& e) { e.header.code = "X"; e.header.exchange = ""; return e.checkExchange(); },
         "Invalid exchange.", GroupField::Exchange, any},
        {"duplicate code", [](CmsnEntry& e) { e.header.code = "cm1"; return e.checkExchange(); },
         "Duplicate Code Found.", GroupField::Code, [](const CmsnEntry& e) { return e.header.code.isEmpty(); }},
        {"same code, other exchange",
         [](CmsnEntry& e) { e.header.code = "CM9"; e.header.exchange = "MCX"; return e.checkExchange(); }, "",
         GroupField::Type, any},
        {"start not a date", [](CmsnEntry& e) { e.header.startDt = "31/02/2008"; return e.checkStartDate(); },
         "Invalid date.", GroupField::StartDate, any},
        {"start before the year", [](CmsnEntry& e) { e.header.startDt = "31/03/2008"; return e.checkStartDate(); },
         "Date is out of range.", GroupField::StartDate, any},
        {"end not a date", [](CmsnEntry& e) { e.header.endDt = "  /  /    "; return e.checkEndDate(); },
         "Invalid date", GroupField::EndDate, any},
        {"end before start",
         [](CmsnEntry& e) { e.header.startDt = "10/05/2008"; e.header.endDt = "09/05/2008"; return e.checkEndDate(); },
         "Date is out of range.", GroupField::EndDate, any},
        {"end after the year", [](CmsnEntry& e) { e.header.endDt = "01/04/2009"; return e.checkEndDate(); },
         "Date is out of range.", GroupField::EndDate, any},
        {"end on the year's last day", [](CmsnEntry& e) { e.header.endDt = "31/03/2009"; return e.checkEndDate(); },
         "", GroupField::LdgrPosting, any},
        {"enter on an empty list", [](CmsnEntry& e) { return e.openEditRow(0); }, "No Record selected.",
         GroupField::Rows, any},
        {"new row, empty account", [](CmsnEntry& e) { e.openAddRow(); return e.checkRowCode(); }, "",
         GroupField::RowCode, any},
        {"account not a customer",
         [](CmsnEntry& e) { e.openAddRow(); e.editor.code = "BK01"; e.editor.name = "X"; return e.checkRowCode(); },
         "Invalid a/c code.", GroupField::RowCode,
         [](const CmsnEntry& e) { return e.editor.code.isEmpty() && e.editor.name.isEmpty(); }},
        {"percent not numeric", [&](CmsnEntry& e) { return row(e, "Net", "abc"); }, "Percentage (%) must be numeric.",
         GroupField::RowValue, value("0")},
        {"percent 100.5", [&](CmsnEntry& e) { return row(e, "Net", "100.5"); },
         "Percentage (%) can not be greater than 100 %", GroupField::RowValue, value("0")},
        {"percent 101", [&](CmsnEntry& e) { return row(e, "Gross", "101"); },
         "Percentage (%) can not be greater than 100 %", GroupField::RowValue, value("0")},
        {"percent 100", [&](CmsnEntry& e) { return row(e, "Net", "100"); }, "", GroupField::Rows,
         [](const CmsnEntry& e) { return e.rows().size() == 1 && !e.editor.open(); }},
        {"empty slab", [&](CmsnEntry& e) { return row(e, "Slab", " "); }, "Brokerage slab can not be empty.",
         GroupField::RowValue, any},
        {"slab of another exchange", [&](CmsnEntry& e) { return row(e, "SlabR", "S2"); },
         "Brokerage slab 'S2' not found for this exchange.", GroupField::RowValue, value("S2")},
        {"slab \"0\" that no slab has", [&](CmsnEntry& e) { return row(e, "Slab", "0"); },
         "Brokerage slab '0' not found for this exchange.", GroupField::RowValue, any},
        {"slab of the exchange", [&](CmsnEntry& e) { return row(e, "Slab", "s1"); }, "", GroupField::Rows,
         [](const CmsnEntry& e) { return e.rows().value(0).value == QLatin1String("s1"); }},
    };
    // One database serves the whole table of cases. That works because the cases stop at the
    // checks and never save, while the entry itself is created anew for each of them.
    YearFile y;
    for (const Case& c : cases) {
        CmsnEntry e(y.ctx, y.prompter, "Add");
        e.load();
        // With nothing queued, a message that a case did not expect shows up in ok() below, so an
        // empty message is a real test as well.
        if (!c.message.isEmpty())
            y.prompter.expectMessage(c.message, Icon::Critical);
        const GroupField f = c.run(e);
        QVERIFY2(y.prompter.ok(), qPrintable(QString(c.name) + ": " + y.prompter.problems()));
        QVERIFY2(f == c.focus, c.name);
        QVERIFY2(c.after(e), c.name);
    }
    // An existing row's account cannot be emptied.
    CmsnEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "CM1");
    e.load();
    // A new row with an empty account just stays at the field without a message, as one of the
    // cases shows. Here the row is a stored one, and emptying its account is reported as an error.
    e.openEditRow(0);
    e.editor.code = "";
    y.prompter.expectMessage("Invalid a/c code.", Icon::Critical);
    QCOMPARE(e.checkRowCode(), GroupField::RowCode);
    // Esc closes the editor without taking its values.
    QCOMPARE(e.closeRow(), GroupField::Rows);
    // The emptied code was only in the editor. The row itself changes once checkRowValue accepts
    // it, so closing leaves C002 in place.
    QCOMPARE(e.rows().at(0).code, QStringLiteral("C002"));
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::saveQuestionAnswers() {
    YearFile y;
    // Four saves follow and none may write, so one copy of the table taken here serves for all of
    // them.
    const auto before = y.table("CmsnMast");
    CmsnEntry e(y.ctx, y.prompter, "Add");
    e.load();
    e.header.code = "N1";
    e.openAddRow();
    e.editor.code = "C002";
    e.checkRowCode();
    e.checkRowValue();
    // Starts at a field that the first answer does not return, so the change to Code proves that
    // save has set it.
    GroupField focus = GroupField::Rows;
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Cancel);
    // Cancel keeps the form open with the focus on its first field, whereas No closes it. Neither
    // runs a check, so no message is queued.
    QCOMPARE(e.save(&focus), GroupSave::Stay);
    QCOMPARE(focus, GroupField::Code);
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::No);
    QCOMPARE(e.save(&focus), GroupSave::Closed);
    // Save pressed with a blank code: the code's check, nothing written.
    e.header.code = "";
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage("Invalid Code.", Icon::Critical);
    QCOMPARE(e.save(&focus), GroupSave::Refused);
    QCOMPARE(focus, GroupField::Code);
    // A row left numeric under "Net" and then the type changed to "Slab".
    e.header.code = "N1";
    // The 0 was a valid percentage when the row was entered. Save tests the rows again under the
    // type now in the header, where 0 has to be the code of a slab.
    e.header.type = "Slab";
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Brokerage slab '0' not found for this exchange.", Icon::Critical);
    QCOMPARE(e.save(&focus), GroupSave::Refused);
    QCOMPARE(focus, GroupField::Rows);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
    QCOMPARE(y.table("CmsnMast"), before);
}

void TestCmsnMast::saveIsAllOrNothing() {
    YearFile y;
    const auto before = y.table("CmsnMast");
    CmsnEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "CM1");
    e.load();
    // The edit touches the header of the kept row, deletes the second row and adds a third, so the
    // forced error has several kinds of change to undo.
    e.header.type = "Gross";
    e.markRow(1);
    e.openAddRow();
    e.editor.code = "C001";
    e.checkRowCode();
    e.editor.value = "3";
    e.checkRowValue();
    // The failure is tied to the account C001, so it hits the new row and none of the others.
    y.failInsert("CmsnMast", "AcCode", "C001");
    GroupField focus = GroupField::Code;
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage("forced failure", Icon::Critical);
    QCOMPARE(e.save(&focus), GroupSave::Failed);
    QCOMPARE(focus, GroupField::Rows);
    QCOMPARE(y.table("CmsnMast"), before);
    QCOMPARE(y.db().transactionDepth(), 0);
    // The entry keeps its three rows, with mark and addition, after the failure. The user can
    // therefore save again without typing anything twice.
    QCOMPARE(e.rows().size(), 3);

    // Saved again once the fault is gone: the new row is written once.
    y.exec("DROP TRIGGER forced");
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(e.save(), GroupSave::Saved);
    // The second attempt stores the whole edit. The new row has id 5, the next one after the
    // fixture's 4, so the first attempt left no row behind.
    QCOMPARE(y.rows("SELECT CmsnID, CmsnType, AcCode FROM CmsnMast WHERE ExCode = 'NSE-FO' AND CmsnCode = 'CM1' "
                    "ORDER BY CmsnID"),
             (QList<QStringList>{{"1", "Gross", "C002"}, {"5", "Gross", "C001"}}));
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::duplicatesRefused() {
    YearFile y;
    CmsnEntry e(y.ctx, y.prompter, "Add");
    e.load();
    e.header.code = "CM5";
    // At this moment the code is free, so the early check passes. It can't be relied on later,
    // which is why the save has to look again.
    QCOMPARE(e.checkExchange(), GroupField::Type);
    e.openAddRow();
    e.editor.code = "C002";
    e.checkRowCode();
    e.checkRowValue();
    // Another workstation stores the same code before the save.
    y.exec("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType) VALUES ('NSE-FO', 'cm5', 'Net')");
    // Taken after the other workstation's insert; otherwise that row would count as a difference
    // made by the save.
    const auto before = y.table("CmsnMast");
    GroupField focus = GroupField::Rows;
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Duplicate Code Found.", Icon::Critical);
    QCOMPARE(e.save(&focus), GroupSave::Refused);
    QCOMPARE(focus, GroupField::Code);
    // The refused code is emptied, as in the check made while typing, and the focus goes back to
    // it.
    QVERIFY(e.header.code.isEmpty());
    QCOMPARE(y.table("CmsnMast"), before);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::unknownSlabRefusedAtSave() {
    YearFile y;
    CmsnEntry e(y.ctx, y.prompter, "Edit", "MCX", "CM1");
    e.load();
    // The slab exists on MCX when the group is opened, and the row is not edited afterwards. A
    // check made only in the row editor would therefore miss that it disappears.
    QCOMPARE(e.rows().at(0).value, QStringLiteral("S2"));
    // The slab is removed after the row was entered.
    y.exec("DELETE FROM Brokerage WHERE BrkCode = 'S2'");
    const auto before = y.table("CmsnMast");
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Brokerage slab 'S2' not found for this exchange.", Icon::Critical);
    QCOMPARE(e.save(), GroupSave::Refused);
    QCOMPARE(y.table("CmsnMast"), before);
    // The slab picker is limited to the exchange in the header, the same limit that the check on
    // the slab applies.
    QCOMPARE(e.slabPickFilter().values, (QVariantList{"MCX"}));
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::vanishedRowIsReported() {
    YearFile y;
    CmsnEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "CM1");
    e.load();
    e.openAddRow();
    e.editor.code = "C001";
    e.checkRowCode();
    e.checkRowValue();
    y.exec("DELETE FROM CmsnMast WHERE CmsnID = 2");
    const auto before = y.table("CmsnMast");
    // The same text is an exclamation when a group is opened or deleted, but critical here, where
    // the user stands to lose the edit.
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes).expectMessage(kRowGone, Icon::Critical);
    // A row that has vanished counts as Refused, not Failed. The unchanged table shows that the
    // new C001 row was not stored either.
    QCOMPARE(e.save(), GroupSave::Refused);
    QCOMPARE(y.table("CmsnMast"), before);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

void TestCmsnMast::emptyingAGroupInUseIsRefused() {
    YearFile y;
    const auto before = y.table("CmsnMast");
    CmsnEntry e(y.ctx, y.prompter, "Edit", "NSE-FO", "CM1");
    e.load();
    // With both rows marked, the save would leave nothing of the group, so it has to follow the
    // rule for deleting a group. It is refused with that same message, although CM1 would still
    // have its row on MCX.
    e.markRow(0);
    e.markRow(1);
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Commission Slab can not be deleted.\nRefrence record exist.", Icon::Critical);
    QCOMPARE(e.save(), GroupSave::Refused);
    QCOMPARE(y.table("CmsnMast"), before);

    // A code no party carries may be emptied.
    CmsnEntry free(y.ctx, y.prompter, "Edit", "NSE-FO", "CM9");
    free.load();
    // Loading passes the stored text on as it is, while the list shows a blank for it. The test
    // then sets both dates so that the header holds a valid period when it is saved.
    QCOMPARE(free.header.startDt, QStringLiteral("bad"));
    free.header.startDt = "01/04/2008";
    free.header.endDt = "31/03/2009";
    free.markRow(0);
    y.prompter.expectYesNoCancel("Save Entry ?", Answer::Yes)
        .expectMessage("Entry updated sucessfully.", Icon::Information);
    QCOMPARE(free.save(), GroupSave::Saved);
    QCOMPARE(y.count("SELECT count(*) FROM CmsnMast WHERE CmsnCode = 'CM9'"), 0);
    QVERIFY2(y.prompter.ok(), qPrintable(y.prompter.problems()));
}

// Needs no display, since the prompter answers in place of dialogs. The moc include has to stay
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCmsnMast)
#include "tst_cmsnmast.moc"
