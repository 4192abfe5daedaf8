// The client list (rows, columns, filters, edit and delete rules, the print
// request) and the client entry (choice lists, field checks, save and rename
// in one transaction), on a small upgraded year file.

#include "AccountsFixture.h"
#include "PartyMaster.h"
#include "TestDoubles.h"

#include <QtTest>

using namespace quillon;
using mastersfixture::YearFile;

namespace {

// Tests the client list and the client entry on a seeded year file; each slot that needs one makes
// its own, so changes do not carry over. List tests load ClientRow records with loadClientList()
// and hand one of them to the edit and delete functions. Entry tests build a PartyEntry for a
// state and a code, take or make a PartyRecord and call save(). Expected questions and messages
// are queued in a ScriptedPrompter, with their answers, before the call and checked with ok()
// after it. The database is then read directly to see what was written.
QStringList codesOf(const QList<ClientRow>& rows) {
    QStringList out;
    for (const ClientRow& r : rows)
        out << r.code;
    return out;
}

// The pointer leads into the given list, so the list must outlive it and stay unchanged. An
// unknown code gives nullptr; callers that read through the result at once must use a code known
// to be listed.
const ClientRow* rowOf(const QList<ClientRow>& rows, const QString& code) {
    for (const ClientRow& r : rows)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Right leaves the switch and returns below, so the function has a value on every path. Without a
// default label the compiler can warn when an alignment is added.
QString alignName(ColumnAlign a) {
    switch (a) {
    case ColumnAlign::Left:
        return QStringLiteral("left");
    case ColumnAlign::Centre:
        return QStringLiteral("centre");
    case ColumnAlign::Right:
        break;
    }
    return QStringLiteral("right");
}

// An engine that records the members called on it.
class MemberLog : public IPrintEngine {
public:
    // Keeps a reference to the caller's list, not a copy, so the list must outlive the engine and
    // can still be read after the engine is gone.
    explicit MemberLog(QStringList& log) : m_log(log) {}
    void setHost(const ComponentHost&) override {}
    void OwnerSetting(const QString&, const QString&, const QString&, const QString&, const QString&) override {}
    QString ownerInfo(int) const override { return {}; }
    void SetProperties(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant&) override {}
    // Writes the call as member(argument,argument) and returns true, so the caller goes on as if
    // the report had been made.
    bool invoke(const QString& member, QVariantList& arguments) override {
        QStringList args;
        for (const QVariant& a : arguments)
            args << a.toString();
        m_log << member + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        return true;
    }
    QStringList members() const override { return {}; }

private:
    QStringList& m_log;
};

// The texts carry blanks so that trimming in save() can be seen, and the notes are in small
// letters because they are stored in capitals. Group and BrkCode stay empty so that the defaults
// have to step in. C100 must not be a code of the seeded file.
PartyRecord newClient() {
    PartyRecord r;
    r.PtyCode = QStringLiteral("  C100 ");
    r.PtyName = QStringLiteral(" New Client ");
    r.SubGroup = QStringLiteral(" FAM9 ");
    r.ChrgCode = QStringLiteral("CH2");
    r.CmsnCode = QStringLiteral("CM1");
    r.RPLCode = QStringLiteral("R1");
    r.Add1 = QStringLiteral(" 1 Main Road ");
    r.City = QStringLiteral("Pune ");
    r.PinCd = QStringLiteral("411001");
    r.Phone = QStringLiteral(" 555-100");
    r.Notes = QStringLiteral(" pays late ");
    return r;
}

} // namespace

// A slot with a _data partner runs once for each row that partner adds.
class TestPartyMaster : public QObject {
    Q_OBJECT
private slots:
    // Client list.
    void columns_data();
    void columns();
    void rowsOfTheList();
    void filters_data();
    void filters();
    void filterValuesAreBound();
    void filterNamesOnlyListColumns();
    void editRules();
    void deleteUnusedClient();
    void deleteRefusedWhileInUse_data();
    void deleteRefusedWhileInUse();
    void deleteReservedOrDeclined();
    void deleteOnlyFromTheList();
    void failingCheckAbortsTheDelete();
    void failingDeleteIsReported();
    void printRequest();

    // Client entry.
    void choiceLists();
    void choiceListFailureKeepsTheRest();
    void loadForEdit();
    void fieldChecks_data();
    void fieldChecks();
    void addClient();
    void addNewWorksAsAdd();
    void defaultSlab_data();
    void defaultSlab();
    void noBrokerageSlab();
    void blankKeyFields();
    void saveAnswers();
    void duplicateAtSave();
    void renameCopiesTheName();
    void editNeverTouchesOtherAccounts();
    void renameIsAllOrNothing_data();
    void renameIsAllOrNothing();
};

// Each expected text is key|header|width|alignment. The RPL column goes in before the phone
// column, so the phone stays last in both cases.
void TestPartyMaster::columns_data() {
    QTest::addColumn<bool>("rpl");
    QTest::addColumn<QStringList>("expected");
    const QStringList common = {"PtyCode|Code|1000|left",        "PtyName|Name|4000|left",
                                "Group|Group|1000|centre",       "SubGroup|Family Code|1000|centre",
                                "BrkCode|Brkg Slab|1000|centre", "ChrgCode|Chrg Slab|1000|centre",
                                "CmsnCode|Cmsn Slab|1000|centre"};
    QTest::newRow("without remisier sharing") << false << (common + QStringList{"Phone|Phone No.|3000|left"});
    QTest::newRow("with remisier sharing")
        << true << (common + QStringList{"RPLCode|RPL Slab|1000|centre", "Phone|Phone No.|3000|left"});
}

void TestPartyMaster::columns() {
    QFETCH(bool, rpl);
    QFETCH(QStringList, expected);
    QStringList got;
    // The first arg() fills %1 and %2 together; each later one takes the lowest number left, the
    // width %3 and the alignment %4.
    for (const ListColumnDef& c : clientListColumns(rpl))
        got << QStringLiteral("%1|%2|%3|%4").arg(c.key, c.header).arg(c.widthTwips).arg(alignName(c.align));
    QCOMPARE(got, expected);
}

void TestPartyMaster::rowsOfTheList() {
    YearFile y;
    QString error;
    // With true the rows get a cell for the RPL slab. The expected order tells a comparison
    // without case from a plain one: "abacus traders" stands before "Abbott Ltd", while by
    // character codes every capital would come before the small a.
    const QList<ClientRow> rows = loadClientList(y.db(), true, {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // By name, letter case ignored; no depository, no null group, no books.
    QCOMPARE(codesOf(rows), (QStringList{"C004", "C002", "C001", "C003", "R001", "C005"}));
    const ClientRow* abbott = rowOf(rows, "C001");
    // The key is the code with an A in front.
    QCOMPARE(abbott->key, QStringLiteral("AC001"));
    // The tag is text, not a flag, and "False" marks a client that is not reserved.
    QCOMPARE(abbott->tag, QStringLiteral("False"));
    QCOMPARE(abbott->cells,
             (QStringList{"C001", "Abbott Ltd", "CLIENT", "FAM1", "S1", "CH1", "CM1", "R1", "555-1"}));
    QCOMPARE(rowOf(rows, "C002")->cells,
             (QStringList{"C002", "abacus traders", "CLIENT", "FAM1", "S2", "", "", "", ""}));
    QVERIFY(rowOf(rows, "R001")->reserved());
    QCOMPARE(rowOf(rows, "C003")->tag, QStringLiteral("False"));

    const QList<ClientRow> plain = loadClientList(y.db(), false, {});
    // Eight cells instead of nine: the RPL cell is left out altogether, not left empty, so the
    // cells keep matching the columns of clientListColumns(false).
    QCOMPARE(plain.first().cells.size(), 8);
    QCOMPARE(rowOf(plain, "C001")->cells.last(), QStringLiteral("555-1"));
}

// The expected codes are in list order, by name, and not in the order in which the filter names
// them.
void TestPartyMaster::filters_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("blank is everything") << "PtyName" << "  " << QStringList{"C004", "C002", "C001", "C003", "R001", "C005"};
    // A range includes both ends: C001, C002 and C003 are found, shown by name as C002, C001,
    // C003.
    QTest::newRow("code range") << "PtyCode" << "C001-C003" << QStringList{"C002", "C001", "C003"};
    QTest::newRow("code list") << "PtyCode" << "c005, C001" << QStringList{"C001", "C005"};
    QTest::newRow("code pattern") << "PtyCode" << "C00?" << QStringList{"C004", "C002", "C001", "C003", "C005"};
    QTest::newRow("quote in pattern") << "PtyName" << "O'Brien*" << QStringList{"C003"};
    QTest::newRow("quote anywhere") << "PtyName" << "*'*" << QStringList{"C003"};
    QTest::newRow("percent is a character") << "PtyName" << "*%*" << QStringList{"C004"};
    QTest::newRow("underscore is a character") << "PtyName" << "*_*" << QStringList{"C005"};
    QTest::newRow("digit wildcard") << "PtyName" << "#*" << QStringList{"C004"};
    // Takes names whose first character is not a letter from a to o, in either case. "100% Pure"
    // and "Zeta_Corp" stay; "abacus traders", "Abbott Ltd" and "O'Brien & Sons" drop out.
    QTest::newRow("character list") << "PtyName" << "[!a-o]*" << QStringList{"C004", "R001", "C005"};
    QTest::newRow("case ignored") << "Group" << "broker" << QStringList{"C003"};
    // The dash does not make this a range: on the phone column the text works as a pattern and
    // finds 555-1.
    QTest::newRow("one character") << "Phone" << "555-?" << QStringList{"C001", "C003"};
    QTest::newRow("injection is text") << "PtyName" << "x' OR '1'='1" << QStringList{};
    QTest::newRow("family code") << "SubGroup" << "fam*" << QStringList{"C002", "C001", "C003", "C005"};
}

void TestPartyMaster::filters() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    YearFile y;
    QString error;
    const QList<ClientRow> rows = loadClientList(y.db(), true, clientListFilter(column, text), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(codesOf(rows), expected);
}

void TestPartyMaster::filterValuesAreBound() {
    // Holds both kinds of quote and a semicolon, and ends in a star so that it is handled as a
    // pattern.
    const QString text = QStringLiteral("O'Brien\"; DROP TABLE Party; --*");
    const MasterQuery q = clientListQuery(clientListFilter(QStringLiteral("PtyName"), text));
    QVERIFY(!q.sql.contains(QStringLiteral("Brien")));
    QVERIFY(!q.sql.contains(QStringLiteral("DROP")));
    // The whole typed text travels as one bound value, which is why no part of it may turn up in
    // the SQL above.
    QCOMPARE(q.values.size(), 1);
    YearFile y;
    QVERIFY(loadClientList(y.db(), false, clientListFilter(QStringLiteral("PtyName"), text)).isEmpty());
    // The 19 rows are accounts of all kinds; the list shows six of them. The full count proves
    // that the table is still there and complete.
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestPartyMaster::filterNamesOnlyListColumns() {
    // A column name cannot be bound like a value and has to go into the SQL text, so it is checked
    // against the columns of the list. Notes is a real column of Party but not of the list, and it
    // is refused just like a name that carries SQL.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, clientListFilter(QStringLiteral("Notes"), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             clientListFilter(QStringLiteral("PtyName) OR (1=1"), QStringLiteral("x")));
}

void TestPartyMaster::editRules() {
    YearFile y;
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    // No message is queued for a missing row or for C001: the first is turned down silently and
    // the second allowed silently.
    QVERIFY(!clientEditAllowed(p, nullptr));
    QVERIFY(clientEditAllowed(p, rowOf(rows, "C001")));
    p.expectMessage(QStringLiteral("You Can Not Edit This Entry.\nRecord Is Reserved By Software."), Icon::Critical);
    QVERIFY(!clientEditAllowed(p, rowOf(rows, "R001")));
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

void TestPartyMaster::deleteUnusedClient() {
    YearFile y;
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    // The question comes before any change, and the closing message only after the delete has
    // worked.
    p.expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Deleted Sucessfully."), Icon::Information);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "C005")), DeleteOutcome::Deleted);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'C005'")), 0);
    // One row less than the 19 seeded ones, so no other account went with it.
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 18);
    QCOMPARE(y.db().transactionDepth(), 0);
}

// Each row adds one reference to C002 in a different table or column that can name an account. A
// new place that stores account codes needs a row here, or a client in use there could be deleted
// unnoticed by this test.
void TestPartyMaster::deleteRefusedWhileInUse_data() {
    QTest::addColumn<QString>("reference");
    QTest::newRow("trade buyer") << "INSERT INTO Trade (ExCode, Buyer, Seller) VALUES ('NSE-FO', 'C002', 'C001')";
    // The seller is written as c002: the search for references must ignore case, as stored codes
    // may differ in it.
    QTest::newRow("trade seller") << "INSERT INTO Trade (ExCode, Buyer, Seller) VALUES ('NSE-FO', 'C001', 'c002')";
    QTest::newRow("ledger account") << "INSERT INTO Ledger (Type, BookCode, PtyCode) VALUES ('Jrnl', 'JRNLBK', 'C002')";
    QTest::newRow("ledger book") << "INSERT INTO Ledger (Type, BookCode, PtyCode) VALUES ('Jrnl', 'C002', 'LRENT0')";
    QTest::newRow("charges register") << "INSERT INTO ChrgReg (ExCode, PtyCode) VALUES ('NSE-FO', 'C002')";
    QTest::newRow("commission account") << "INSERT INTO CmsnReg (ExCode, PtyCode) VALUES ('NSE-FO', 'C002')";
    // PtyCode names another account here, so the reference is found only when RefCode is searched
    // too.
    QTest::newRow("commission client") << "INSERT INTO CmsnReg (ExCode, PtyCode, RefCode) VALUES ('NSE-FO', 'X', 'C002')";
    QTest::newRow("margin register") << "INSERT INTO MrgnReg (ExCode, PtyCode) VALUES ('NSE-FO', 'C002')";
    QTest::newRow("terminal account") << "INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode) VALUES ('NSE-FO', '1', 'C002')";
    QTest::newRow("terminal broker")
        << "INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, BrokerCode) VALUES ('NSE-FO', '1', 'C001', 'C002')";
    QTest::newRow("commission master") << "INSERT INTO CmsnMast (ExCode, CmsnCode, AcCode) VALUES ('NSE-FO', 'X', 'C002')";
    QTest::newRow("charges master") << "INSERT INTO ChrgMast (ExCode, ChrgCd, GLCode) VALUES ('NSE-FO', 'X', 'C002')";
    QTest::newRow("remisier master")
        << "INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName) VALUES ('NSE-FO', 'X', 'T', 'C002', 'n')";
}

void TestPartyMaster::deleteRefusedWhileInUse() {
    QFETCH(QString, reference);
    YearFile y;
    y.exec(reference);
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    // The question is asked first and the references are searched only after a Yes, so the user
    // sees both the question and the refusal.
    p.expectYesNo(QStringLiteral("Delete Party (C002 - abacus traders) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Refrence Record Exist.\r"
                                      "Party can not be deleted, first remove all entry for this party."),
                       Icon::Critical);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "C002")), DeleteOutcome::InUse);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'C002'")), 1);
    QCOMPARE(y.db().transactionDepth(), 0);
}

void TestPartyMaster::deleteReservedOrDeclined() {
    YearFile y;
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    // Nothing is queued in the prompter yet: without a row there is neither a question nor a
    // message.
    QCOMPARE(deleteClient(y.db(), p, nullptr), DeleteOutcome::NothingSelected);
    // The two calls below use these in turn. A reserved client is refused before the question is
    // asked, and a No ends the delete without a further message.
    p.expectMessage(QStringLiteral("You Can Not Edit This Entry.\nRecord Is Reserved By Software."), Icon::Critical)
        .expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::No);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "R001")), DeleteOutcome::Reserved);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "C005")), DeleteOutcome::Declined);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestPartyMaster::deleteOnlyFromTheList() {
    // A row that names an account outside the list (a depository, a book)
    // deletes nothing and says so.
    YearFile y;
    // Made by hand because the list would not return such an account. The tag "False" gets the row
    // past the test for reserved clients, so the refusal has to come from the delete itself.
    ClientRow fake;
    fake.code = QStringLiteral("D001");
    fake.name = QStringLiteral("Depository One");
    fake.tag = QStringLiteral("False");
    ScriptedPrompter p;
    p.expectYesNo(QStringLiteral("Delete Party (D001 - Depository One) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Unable To Delete Party.\nError : Party D001 is not in the client list."),
                       Icon::Critical);
    // The delete does not rely on the row alone: it must find the code among the clients of the
    // list, otherwise it fails and leaves the account.
    QCOMPARE(deleteClient(y.db(), p, &fake), DeleteOutcome::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'D001'")), 1);
}

void TestPartyMaster::failingCheckAbortsTheDelete() {
    // The trades cannot be read: the delete must not go ahead.
    YearFile y;
    // The real table gives up its name so that a view can take it. The view reads a table that is
    // then dropped, so Trade still exists but every read of it fails.
    y.exec(QStringLiteral("ALTER TABLE Trade RENAME TO TradeKept"));
    y.exec(QStringLiteral("CREATE TABLE Gone (Buyer TEXT, Seller TEXT)"));
    y.exec(QStringLiteral("CREATE VIEW Trade AS SELECT Buyer, Seller FROM Gone"));
    y.exec(QStringLiteral("DROP TABLE Gone"));
    // Holds the database's own words for this failure, taken from the search that the delete runs
    // too, so the expected message does not depend on fixed wording.
    QString why;
    try {
        findReference(y.db(), QStringLiteral("C005"), accountReferences());
    } catch (const DbError& e) {
        why = e.text();
    }
    // Without an error from the search the rest of the test would prove nothing.
    QVERIFY(!why.isEmpty());
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    p.expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Unable To Delete Party.\nError : ") + why, Icon::Critical);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "C005")), DeleteOutcome::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'C005'")), 1);
    QCOMPARE(y.db().transactionDepth(), 0);
}

void TestPartyMaster::failingDeleteIsReported() {
    YearFile y;
    // This time the search for references succeeds and the DELETE statement itself is refused. The
    // text given to RAISE must come out in the message unchanged.
    y.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Party BEGIN SELECT RAISE(ABORT, 'clients are kept'); END"));
    const QList<ClientRow> rows = loadClientList(y.db(), false, {});
    ScriptedPrompter p;
    p.expectYesNo(QStringLiteral("Delete Party (C005 - Zeta_Corp) ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Unable To Delete Party.\nError : clients are kept"), Icon::Critical);
    QCOMPARE(deleteClient(y.db(), p, rowOf(rows, "C005")), DeleteOutcome::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'C005'")), 1);
}

void TestPartyMaster::printRequest() {
    const PrintPreset& preset = clientListPrintPreset();
    QCOMPARE(preset.caption, QStringLiteral("Print Option -> Party Master"));
    QCOMPARE(preset.disabledControls,
             (QStringList{"cmbExchange", "cmbSettCode", "mskDtFrom", "mskDtTo", "mskISINFilt"}));
    QCOMPARE(preset.reportKey, QStringLiteral("PtyList"));

    WorkingContext ctx;
    ScriptedPrompter p;
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    Services services{p, host, clock, commands};
    QStringList log;
    int made = 0;
    // Counts the engines made and gives each one the same log. The log belongs to the test, so it
    // can be read after the engine has been destroyed.
    const PrintEngineFactory factory = [&] {
        ++made;
        return std::unique_ptr<IPrintEngine>(new MemberLog(log));
    };
    // A cancelled selection ends the report before an engine is made, so the count stays at 0.
    ctx.request.PtyFilt = ReportRequest::kCancel;
    QVERIFY(!runClientListReport(ctx, services, factory));
    QCOMPARE(made, 0);
    ctx.request.PtyFilt = QStringLiteral("C001-C003");
    QVERIFY(runClientListReport(ctx, services, factory));
    QCOMPARE(made, 1);
    // The selection reaches the engine as typed, as a single argument; the range is not split up
    // on the way.
    QCOMPARE(log, QStringList{QStringLiteral("ClientRegister(C001-C003)")});
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

// ---------------------------------------------------------------------------

void TestPartyMaster::choiceLists() {
    YearFile y;
    QStringList errors;
    // Errors are collected in the list passed last; the call further down leaves it out.
    const PartyCombos c = FillPartyCombos(y.db(), true, &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(c.group, (QStringList{"BROKER", "CLIENT", "OTHER"}));
    // Sorted without regard to case, as "fam0" comes before "FAM1", and each code once although
    // several clients share FAM1.
    QCOMPARE(c.familyCode, (QStringList{"fam0", "FAM1", "FAM2"}));
    QCOMPARE(c.brkSlab, (QStringList{"C", "S1", "S2"}));
    // The charges, commission and RPL lists start with an empty choice because a client may have
    // no such slab. The brokerage list has none: a blank brokerage slab is replaced by a default
    // when saving.
    QCOMPARE(c.chrgSlab, (QStringList{"", "CH1", "CH2"}));
    QCOMPARE(c.cmsnSlab, (QStringList{"", "CM1"}));
    QCOMPARE(c.rplSlab, (QStringList{"", "R1"}));
    // Without remisier sharing the list is empty, without even the blank choice.
    QVERIFY(FillPartyCombos(y.db(), false).rplSlab.isEmpty());
}

void TestPartyMaster::choiceListFailureKeepsTheRest() {
    YearFile y;
    y.exec(QStringLiteral("DROP TABLE ChrgMast"));
    QStringList errors;
    const PartyCombos c = FillPartyCombos(y.db(), true, &errors);
    // One list fails and gives one error; the lists filled after it must still be complete.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral("ChrgMast")));
    // The failed list keeps its blank choice, so the field can still be left empty.
    QCOMPARE(c.chrgSlab, QStringList{""});
    QCOMPARE(c.cmsnSlab, (QStringList{"", "CM1"}));
    QCOMPARE(c.rplSlab, (QStringList{"", "R1"}));
}

void TestPartyMaster::loadForEdit() {
    YearFile y;
    y.ctx.vRPLEnabled = true;
    ScriptedPrompter p;
    PartyEntry add(y.ctx, p, QStringLiteral("Add"));
    QCOMPARE(add.heading(), QStringLiteral("PARTY (ADD)"));
    // Adding starts from an empty record, so load() has a value here; a missing value is kept for
    // accounts that cannot be edited.
    QVERIFY(add.load().has_value());
    QCOMPARE(add.load()->PtyCode, QString());

    PartyEntry edit(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("C004"));
    QCOMPARE(edit.heading(), QStringLiteral("PARTY (EDIT)"));
    const auto r = edit.load();
    QVERIFY(r.has_value());
    QCOMPARE(r->PtyName, QStringLiteral("100% Pure"));
    QCOMPARE(r->Group, QStringLiteral("OTHER"));
    QCOMPARE(r->BrkCode, QString());  // "GONE" is no slab any more
    QCOMPARE(r->ChrgCode, QStringLiteral("CH1"));
    QCOMPARE(r->RPLCode, QStringLiteral("R1"));
    QCOMPARE(r->SubGroup, QString());

    // NOPE does not exist. CASHBK does, but it is a book and not a client, so it cannot be opened
    // either. No message is queued: load() reports both by its result alone.
    QVERIFY(!PartyEntry(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("NOPE")).load().has_value());
    QVERIFY(!PartyEntry(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("CASHBK")).load().has_value());
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

// The last column is the field's text after the check. A refused code or name is cleared, and a
// refused group falls back to CLIENT. An accepted text stays as typed, blanks included: " C100 "
// is trimmed only when it is saved.
void TestPartyMaster::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addColumn<QString>("after");
    QTest::newRow("blank code") << "code" << "   " << "Invalid Code." << "";
    // Found after trimming and without regard to case, so it clashes with the stored C001.
    QTest::newRow("duplicate code") << "code" << " c001 " << "Duplicate Code Found." << "";
    // Codes must be unique among all accounts, not just among the clients of the list.
    QTest::newRow("duplicate of a book") << "code" << "CASHBK" << "Duplicate Code Found." << "";
    QTest::newRow("new code") << "code" << " C100 " << "" << " C100 ";
    QTest::newRow("quote in code") << "code" << "O'1" << "" << "O'1";
    QTest::newRow("blank name") << "name" << "  " << "Invalid Name." << "";
    QTest::newRow("name") << "name" << "Some Name" << "" << "Some Name";
    QTest::newRow("blank group") << "group" << "" << "Invalid Group." << "CLIENT";
    QTest::newRow("group") << "group" << "OTHER" << "" << "OTHER";
}

void TestPartyMaster::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    YearFile y;
    ScriptedPrompter p;
    // A message is queued only for the refused cases; an accepted field must pass silently.
    if (!message.isEmpty())
        p.expectMessage(message, Icon::Critical);
    PartyEntry e(y.ctx, p, QStringLiteral("Add"));
    QString value = typed;
    // The check may change the text it is given, so it works on value and the typed text stays as
    // it was.
    const bool ok = field == "code" ? e.validateCode(value) : field == "name" ? e.validateName(value)
                                                                              : e.validateGroup(value);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(value, after);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
}

void TestPartyMaster::addClient() {
    YearFile y;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    PartyEntry e(y.ctx, p, QStringLiteral("Add"));
    PartyRecord r = newClient();
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    // Group is a word of the SQL language and has to be quoted when it is used as a column name.
    QSqlQuery q = y.db().exec(QStringLiteral(
        "SELECT PtyName, Type, \"Group\", SubGroup, BrkCode, ChrgCode, CmsnCode, RPLCode, Add1, Add2, City, PinCd, "
        "Phone, Notes, AcShort, SubType, UpdateFlag FROM Party WHERE PtyCode = 'C100'"));
    QVERIFY(q.next());
    QStringList got;
    // One step for each of the 17 selected columns. NULL is written out as <null> because
    // toString() would make it look like the empty text, and the test tells the two apart.
    for (int i = 0; i < 17; ++i)
        got << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    // A blank group is a client; a blank slab the default "C"; without
    // remisier sharing no RPL code; notes in capitals.
    QCOMPARE(got, (QStringList{"New Client", "CUSTOMER", "CLIENT", "FAM9", "C", "CH2", "CM1", "", "1 Main Road", "",
                               "Pune", "411001", "555-100", "PAYS LATE", "<null>", "<null>", "<null>"}));
    QCOMPARE(y.db().transactionDepth(), 0);
}

void TestPartyMaster::addNewWorksAsAdd() {
    YearFile y;
    y.ctx.vRPLEnabled = true;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    PartyEntry e(y.ctx, p, QStringLiteral("AddNew"));
    QVERIFY(e.adding());
    PartyRecord r = newClient();
    // A group and a slab that are given must be kept, not replaced by the defaults. With sharing
    // switched on the RPL code is stored as well, where addClient() expects it to be empty.
    r.Group = QStringLiteral("BROKER");
    r.BrkCode = QStringLiteral("S2");
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.value(QStringLiteral("SELECT \"Group\" || '/' || BrkCode || '/' || RPLCode FROM Party "
                                    "WHERE PtyCode = 'C100'"))
                 .toString(),
             QStringLiteral("BROKER/S2/R1"));
}

void TestPartyMaster::defaultSlab_data() {
    QTest::addColumn<QString>("brokSlab");
    QTest::addColumn<QString>("stored");   // empty: refused
    QTest::newRow("no setting") << "" << "C";
    QTest::newRow("setting") << "S2" << "S2";
    // The setting is matched without regard to case, and what is stored is the slab's own
    // spelling, S1 for s1.
    QTest::newRow("setting in another case") << "s1" << "S1";
    QTest::newRow("setting that is no slab") << "ZZ" << "";
}

void TestPartyMaster::defaultSlab() {
    QFETCH(QString, brokSlab);
    QFETCH(QString, stored);
    YearFile y;
    y.ctx.vBrokSlab = brokSlab;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes);
    // Only the row with ZZ is refused, so the message can name that slab directly.
    if (stored.isEmpty())
        p.expectMessage(QStringLiteral("The default brokerage slab \"ZZ\" is not in the brokerage slab list.\r\n"
                                       "Make it in Master > Brokerage Master > Brokerage Slab, or choose the "
                                       "client's slab under Admin Options (Alt+F7)."),
                        Icon::Critical);
    else
        p.expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    // Editing a client whose slab no longer exists stores the default.
    PartyEntry e(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("C004"));
    // The stored slab GONE is no longer in the list, so load() gives a blank one, and that blank
    // makes save() turn to the default.
    PartyRecord r = *e.load();
    QCOMPARE(e.save(r), stored.isEmpty() ? PartyEntry::SaveResult::Refused : PartyEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    // A refused save leaves the old GONE in place; otherwise the default has replaced it.
    QCOMPARE(y.value(QStringLiteral("SELECT BrkCode FROM Party WHERE PtyCode = 'C004'")).toString(),
             stored.isEmpty() ? QStringLiteral("GONE") : stored);
}

// A new installation has no slab: the message names the default slab and
// the screen that makes it.
void TestPartyMaster::noBrokerageSlab() {
    YearFile y;
    // Removes every slab that has a code. A row with a blank code may stay and must not count as a
    // slab.
    y.exec(QStringLiteral("DELETE FROM Brokerage WHERE BrkCode <> ''"));
    for (const QString& state : {QStringLiteral("Add"), QStringLiteral("Edit")}) {
        ScriptedPrompter p;
        p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
            .expectMessage(QStringLiteral("You cann't save record.\r\nNo brokerage slab created.\r\nMake the default "
                                          "brokerage slab \"C\" in Master > Brokerage Master > Brokerage Slab."),
                           Icon::Critical);
        // The code C001 matters only for Edit. For Add the code comes from the record, C100.
        PartyEntry e(y.ctx, p, state, QStringLiteral("C001"));
        PartyRecord r = state == "Add" ? newClient() : *e.load();
        // Both states get the same new name, so the single count at the end finds a write made by
        // either of them.
        r.PtyName = QStringLiteral("Changed");
        QCOMPARE(e.save(r), PartyEntry::SaveResult::Refused);
        QVERIFY2(p.ok(), qPrintable(p.problems()));
    }
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode = 'C100' OR PtyName = 'Changed'")), 0);
}

void TestPartyMaster::blankKeyFields() {
    YearFile y;
    // Round 0 blanks the code and round 1 the name, each with spaces, which must count as empty. A
    // blank group is not tried because save() turns it into CLIENT.
    for (int blank = 0; blank < 2; ++blank) {
        ScriptedPrompter p;
        p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
            .expectMessage(QStringLiteral("Code, Name & Group Can Not Be Blank."), Icon::Critical);
        PartyEntry e(y.ctx, p, QStringLiteral("Add"));
        PartyRecord r = newClient();
        (blank == 0 ? r.PtyCode : r.PtyName) = QStringLiteral("   ");
        QCOMPARE(e.save(r), PartyEntry::SaveResult::Refused);
        QVERIFY2(p.ok(), qPrintable(p.problems()));
    }
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestPartyMaster::saveAnswers() {
    YearFile y;
    ScriptedPrompter p;
    // The same entry is saved twice. No means leave without saving and gives Closed; Cancel means
    // go on editing and gives Stay. Neither may write the record.
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::No)
        .expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Cancel);
    PartyEntry e(y.ctx, p, QStringLiteral("Add"));
    PartyRecord r = newClient();
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Closed);
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Stay);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM Party")), 19);
}

void TestPartyMaster::duplicateAtSave() {
    // Another workstation took the code after it was checked.
    YearFile y;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Duplicate Code Found."), Icon::Critical);
    PartyEntry e(y.ctx, p, QStringLiteral("Add"));
    PartyRecord r = newClient();
    // Differs from the stored C003 only in case. validateCode() is not called in this test, so
    // save() has to find the clash by itself.
    r.PtyCode = QStringLiteral("c003");
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Refused);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    // The client that had the code first must keep its own name.
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = 'C003'")).toString(),
             QStringLiteral("O'Brien & Sons"));
}

void TestPartyMaster::renameCopiesTheName() {
    YearFile y;
    // Each of the three tables gets a row of C001 and a row of another account, to see that the
    // new name reaches the first and leaves the second alone.
    y.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, PtyCode, PtyName, DAmt) VALUES "
                          "('Bill', 'JRNLBK', 'C001', 'Abbott Ltd', 10), ('Bill', 'JRNLBK', 'C003', 'O''Brien', 5)"));
    // The code is stored as c001 here: the row must get the new name too, yet keep its own
    // spelling of the code.
    y.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, PtyCode, PtyName, ChrgAmt) VALUES "
                          "('NSE-FO', 'c001', 'Abbott', 2), ('NSE-FO', 'C005', 'Zeta', 3)"));
    // The second row names C001 only as RefCode. Its PtyName belongs to LRENT0, so it must stay
    // "Rent".
    y.exec(QStringLiteral("INSERT INTO CmsnReg (ExCode, PtyCode, PtyName, RefCode, Amount) VALUES "
                          "('NSE-FO', 'C001', 'Abbott', 'C003', 4), ('NSE-FO', 'LRENT0', 'Rent', 'C001', 6)"));
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party Updated Sucessfully."), Icon::Information);
    PartyEntry e(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("C001"));
    PartyRecord r = *e.load();
    r.PtyName = QStringLiteral("  Abbott & Co  ");
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Saved);
    QVERIFY2(p.ok(), qPrintable(p.problems()));

    // Returns the first column of every row; the queries that read several fields join them into
    // one text.
    auto names = [&](const QString& sql) {
        QStringList out;
        QSqlQuery q = y.db().exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    QCOMPARE(names("SELECT PtyName FROM Party WHERE PtyCode = 'C001'"), QStringList{"Abbott & Co"});
    // The first row comes from the seeded file, the other two from the insert above.
    QCOMPARE(names("SELECT PtyCode || ':' || PtyName || ':' || DAmt FROM Ledger ORDER BY rowid"),
             (QStringList{"LRENT0:Rent:100.0", "C001:Abbott & Co:10.0", "C003:O'Brien:5.0"}));
    QCOMPARE(names("SELECT PtyCode || ':' || PtyName FROM ChrgReg ORDER BY rowid"),
             (QStringList{"c001:Abbott & Co", "C005:Zeta"}));
    QCOMPARE(names("SELECT PtyCode || ':' || PtyName || ':' || RefCode FROM CmsnReg ORDER BY rowid"),
             (QStringList{"C001:Abbott & Co:C003", "LRENT0:Rent:C001"}));
    // The edit kept what it did not show.
    QCOMPARE(y.value(QStringLiteral("SELECT Type FROM Party WHERE PtyCode = 'C001'")).toString(),
             QStringLiteral("CUSTOMER"));
}

void TestPartyMaster::editNeverTouchesOtherAccounts() {
    YearFile y;
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(QStringLiteral("Party CASHBK is not in the client list."), Icon::Critical);
    // load() gives nothing for CASHBK, so the record is made by hand to reach save() with an
    // account that is not a client.
    PartyEntry e(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("CASHBK"));
    PartyRecord r = newClient();
    r.PtyCode = QStringLiteral("CASHBK");
    // Failed, not Refused: the fields themselves are in order, and it is the stored account that
    // may not be changed.
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    // COALESCE is needed because in SQL a text joined with NULL is NULL, and the name could then
    // not be compared.
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName || '|' || COALESCE(\"Group\", '') FROM Party "
                                    "WHERE PtyCode = 'CASHBK'"))
                 .toString(),
             QStringLiteral("Cash Book|"));
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName FROM Ledger WHERE BookCode = 'CASHBK'")).toString(),
             QStringLiteral("Rent"));
}

void TestPartyMaster::renameIsAllOrNothing_data() {
    QTest::addColumn<QString>("table");
    // One run for each table that keeps a copy of the client's name, so a table added to
    // partyNameCopies() is tried without a change here.
    for (const QString& t : partyNameCopies())
        QTest::newRow(qPrintable(t)) << t;
}

void TestPartyMaster::renameIsAllOrNothing() {
    QFETCH(QString, table);
    YearFile y;
    // Each table needs a row of C001, because the trigger below fires only when a row is updated.
    // A table added to partyNameCopies() needs such a row too.
    y.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, PtyCode, PtyName) VALUES ('Bill', 'JRNLBK', 'C001', 'Abbott Ltd')"));
    y.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, PtyCode, PtyName) VALUES ('NSE-FO', 'C001', 'Abbott Ltd')"));
    y.exec(QStringLiteral("INSERT INTO CmsnReg (ExCode, PtyCode, PtyName) VALUES ('NSE-FO', 'C001', 'Abbott Ltd')"));
    // Makes the update of just one table fail, with a text that names the table, so the message
    // shows which write was stopped.
    y.exec(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, '%1 is locked'); END")
               .arg(table));
    ScriptedPrompter p;
    p.expectYesNoCancel(QStringLiteral("Save Party ?"), Answer::Yes)
        .expectMessage(table + QStringLiteral(" is locked"), Icon::Critical);
    PartyEntry e(y.ctx, p, QStringLiteral("Edit"), QStringLiteral("C001"));
    PartyRecord r = *e.load();
    r.PtyName = QStringLiteral("Abbott & Co");
    // A second change, in Party alone, shows whether the client's own row is taken back together
    // with the copied names.
    r.Phone = QStringLiteral("999");
    QCOMPARE(e.save(r), PartyEntry::SaveResult::Failed);
    QVERIFY2(p.ok(), qPrintable(p.problems()));
    // The failed save must also end its transaction, or the reads below would see the half-done
    // changes.
    QCOMPARE(y.db().transactionDepth(), 0);
    QCOMPARE(y.value(QStringLiteral("SELECT PtyName || '/' || Phone FROM Party WHERE PtyCode = 'C001'")).toString(),
             QStringLiteral("Abbott Ltd/555-1"));
    // All copies are checked, not just the locked one: a table updated before the failing one must
    // have its old name back.
    for (const QString& t : partyNameCopies())
        QCOMPARE(y.count(QStringLiteral("SELECT count(*) FROM %1 WHERE PtyCode = 'C001' AND PtyName <> 'Abbott Ltd'").arg(t)), 0);
}

QTEST_GUILESS_MAIN(TestPartyMaster)
#include "tst_partymaster.moc"
