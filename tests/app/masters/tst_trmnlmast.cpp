// The terminal master's rules: checks of the entry fields, adding (the id
// new for its exchange, stored trimmed; the broker as typed), editing the
// account and broker only, deleting, and database errors reported.

#include "MastersFixture.h"
#include "TrmnlMast.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Runs the terminal rules against a database and compares the stored rows and return values with
// literal expectations. Each test builds its own Fixture, so the writes of one test can't reach
// another and the order of the slots doesn't matter. Lookups and writes go through the same open
// database, and the writing tests read the table back with plain SQL, not through the functions
// under test.
class TestTrmnlMast : public QObject {
    Q_OBJECT
private slots:
    void fieldChecks();
    void accountsAndBrokers_data();
    void accountsAndBrokers();
    void addAndDuplicates();
    void editKeepsExchangeAndId();
    void deleteRemovesOneRow();
    void writesOnReadOnlyDatabaseThrowDatabaseText();
};

void TestTrmnlMast::fieldChecks() {
    QCOMPARE(checkTrmnlExchange(""), QStringLiteral("Invalid exchange."));
    QCOMPARE(checkTrmnlExchange("MCX"), QString());
    QCOMPARE(checkTrmnlIdBlank("  "), QStringLiteral("Invalid terminal id."));
    QCOMPARE(checkTrmnlIdBlank(" 7 "), QString());
    mastersfixture::Fixture f;
    f.terminals();
    QVERIFY(terminalIdExists(*f.ctx.vDb, "NSE-FO", " t100 "));
    QVERIFY(terminalIdExists(*f.ctx.vDb, "NSE-FO", "T%1"));
    // The percent sign must match literally: as a LIKE pattern, "T%" would find T100 and this
    // check would fail.
    QVERIFY(!terminalIdExists(*f.ctx.vDb, "NSE-FO", "T%"));
    QVERIFY(!terminalIdExists(*f.ctx.vDb, "NSE-EQ", "T100"));
}

void TestTrmnlMast::accountsAndBrokers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");  // "-" for no party
    QTest::addColumn<bool>("broker");
    // A blank broker is accepted although a blank account finds no party, so the broker is
    // optional.
    QTest::newRow("blank") << "  " << "-" << true;
    QTest::newRow("client") << " c001 " << "Abbott Ltd" << false;
    QTest::newRow("quote") << "C002" << "O'Brien & Sons" << false;
    QTest::newRow("broker") << "BRK1" << "Big Broker" << true;
    QTest::newRow("broker of any type") << "BRK2" << "Book Broker" << true;
    QTest::newRow("group") << "G001" << "Sundry" << false;
    // The quotes must stay part of the value; spliced into the SQL text, the condition would be
    // true for every party.
    QTest::newRow("unknown") << "X' OR '1'='1" << "-" << false;
}

void TestTrmnlMast::accountsAndBrokers() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    mastersfixture::Fixture f;
    f.parties();
    const std::optional<QString> got = accountName(*f.ctx.vDb, code);
    QCOMPARE(got.value_or(QStringLiteral("-")), name);
    QFETCH(bool, broker);
    QCOMPARE(brokerAccepted(*f.ctx.vDb, code), broker);
}

void TestTrmnlMast::addAndDuplicates() {
    mastersfixture::Fixture f;
    f.terminals();
    // Trimmed and compared without case, " t100 " is the T100 already on NSE-FO; the same id is
    // free on NSE-EQ below.
    QCOMPARE(addTerminal(*f.ctx.vDb, {"NSE-FO", " t100 ", "C009", "X", "", 0}), TrmnlSave::Duplicate);
    QCOMPARE(addTerminal(*f.ctx.vDb, {"NSE-EQ", "  T100 ", " C001 ", "ABBOTT LTD", " BRK1 ", 0}), TrmnlSave::Saved);
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, TrmnlID, AcCode, AcName, BrokerCode FROM TrmnlMast "
                                   "WHERE ExCode = 'NSE-EQ'")),
             (QList<QVariantList>{{"NSE-EQ", "T100", "C001", "ABBOTT LTD", " BRK1 "}}));
    // Three seeded rows and one added: the refused duplicate stored nothing.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM TrmnlMast")).size(), 4);
}

void TestTrmnlMast::editKeepsExchangeAndId() {
    mastersfixture::Fixture f;
    f.terminals();
    // The last value, 1, picks the row; MCX and NEW are passed to show that they are ignored.
    editTerminal(*f.ctx.vDb, {"MCX", "NEW", " C002 ", "O'BRIEN & SONS", "", 1});
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, TrmnlID, AcCode, AcName, BrokerCode FROM TrmnlMast "
                                   "WHERE TrmnlMastID = 1")),
             (QList<QVariantList>{{"NSE-FO", "T100", "C002", "O'BRIEN & SONS", ""}}));
}

void TestTrmnlMast::deleteRemovesOneRow() {
    mastersfixture::Fixture f;
    f.terminals();
    deleteTerminal(*f.ctx.vDb, 2);
    QCOMPARE(f.rows(QStringLiteral("SELECT TrmnlMastID FROM TrmnlMast ORDER BY 1")),
             (QList<QVariantList>{{1}, {3}}));
}

void TestTrmnlMast::writesOnReadOnlyDatabaseThrowDatabaseText() {
    mastersfixture::Fixture f;
    f.terminals();
    f.readOnly();
    // T9 is not yet on NSE-EQ, so the add gets past the duplicate check and reaches the failing
    // write.
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { addTerminal(*f.ctx.vDb, {"NSE-EQ", "T9", "C001", "A", "", 0}); },
             [&] { editTerminal(*f.ctx.vDb, {"NSE-FO", "T100", "C002", "B", "", 1}); },
             [&] { deleteTerminal(*f.ctx.vDb, 1); }}) {
        try {
            write();
            // QFAIL returns from the test, so the writes after the first that succeeds are not
            // tried.
            QFAIL("the write did not fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
    }
}

// The class is declared in a .cpp, so its moc output must be included below or linking fails.
QTEST_GUILESS_MAIN(TestTrmnlMast)
#include "tst_trmnlmast.moc"
