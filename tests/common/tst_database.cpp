/*
 * Tests the SQLite layer: opening files in each mode, the SQL functions CDate and VBRound, error
 * texts, nested transactions, indexes set aside for big batches and the wait on a locked file.
 * Each test function, and each of its data rows, starts with a new folder and an empty t.db made
 * by init(), and cleanup() removes both, so no test sees another's tables. Tests that need a
 * second connection open another Database, often on the same file, to see what is committed or to
 * hold a lock. Failures are expected as DbError, and several tests also check that a failed open
 * leaves no file and no registered connection behind.
 */
#include "Database.h"
#include "SqliteStatement.h"
#include "TestDoubles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;

namespace {

// Gives the SHA-256 of the whole file, or an empty array when it cannot be opened. Taken before
// and after a step, it shows whether the content changed.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The table name is joined into the SQL, since a name cannot be bound as a value; it must
// therefore be a name that needs no quotes.
int count(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each slot the rows of
// its _data partner.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cdate_data();
    void cdate();
    void cdateOrdersDayFirst();
    void vbround_data();
    void vbround();
    void vbroundRejectsBadArguments();

    void nocaseColumnComparesWithoutCase();
    void errorsCarryTheDatabaseText();
    void scalarWithoutRowIsInvalid();
    void preparedStatementReused();
    void boolBindsAsJetTrue();
    void indexesSetAsideOnlyForABigBatch_data();
    void indexesSetAsideOnlyForABigBatch();

    void transactionCommit();
    void innerRollbackKeepsOuterWork();
    void outerRollbackDropsAll();
    void destructorRollsBack();
    void commitWithInnerOpenThrows();

    void openMissingFileCreatesNothing_data();
    void openMissingFileCreatesNothing();
    void openCreateMakesTheFile();
    void openGarbageFileThrows();
    void openPathWithUriCharacters();
    void openSetsJournalAndTimeout();
    void readOnlyRefusesWrites();
    void twoDatabasesAtOnce();

    void tableAndColumnExist();
    void tableExistsInFile();
    void lockWaitShowsItselfAndEndsOnCancel_data();
    void lockWaitShowsItselfAndEndsOnCancel();

private:
    // Owned by the object but made anew for each test; null between tests, so that cleanup() can
    // run even when init() stopped early.
    QTemporaryDir* m_dir = nullptr;
    Database* m_db = nullptr;
    // Gives a path inside the test's own folder; it does not create the file.
    QString file(const QString& name) const { return m_dir->filePath(name); }
};

void TestDatabase::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_db = new Database;
    m_db->open(file(QStringLiteral("t.db")), Database::Mode::Create);
}

void TestDatabase::cleanup() {
    // The database goes before the folder, so that its connection is closed when the folder's
    // destructor deletes the files.
    delete m_db;
    m_db = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// ---------------------------------------------------------------------------

void TestDatabase::cdate_data() {
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    // A default QVariant is null. It serves both as a NULL argument and as the expected result for
    // input that is no date.
    const QVariant null;
    // The day comes first: 05/04/2009 is 5 April, and the result is ISO text, which sorts in date
    // order.
    QTest::newRow("padded") << QVariant("05/04/2009") << QVariant("2009-04-05");
    QTest::newRow("unpadded") << QVariant("5/4/2009") << QVariant("2009-04-05");
    // 5/12 would be a valid date either way round, so this row fails if day and month are ever
    // swapped.
    QTest::newRow("unpadded day") << QVariant("5/12/2009") << QVariant("2009-12-05");
    QTest::newRow("end of year") << QVariant("31/12/2010") << QVariant("2010-12-31");
    QTest::newRow("leap day") << QVariant("29/02/2008") << QVariant("2008-02-29");
    // A time after the date is accepted and dropped.
    QTest::newRow("with time") << QVariant("05/04/2009 10:30:00") << QVariant("2009-04-05");
    // Dates that do not exist give NULL; they are not carried over into the next month or year.
    QTest::newRow("not leap") << QVariant("29/02/2009") << null;
    QTest::newRow("day 32") << QVariant("32/01/2009") << null;
    QTest::newRow("month 13") << QVariant("01/13/2009") << null;
    QTest::newRow("day zero") << QVariant("00/01/2009") << null;
    QTest::newRow("empty") << QVariant("") << null;
    QTest::newRow("blank") << QVariant("  ") << null;
    QTest::newRow("word") << QVariant("abc") << null;
    QTest::newRow("null") << null << null;
    // A number is not taken for a date, even when its digits read like one.
    QTest::newRow("number") << QVariant(20090405) << null;
}

void TestDatabase::cdate() {
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    const QVariant got = m_db->scalar(QStringLiteral("SELECT CDate(?)"), {input});
    // NULL is checked on its own, because toString() would turn it into an empty string and hide
    // the difference.
    if (expected.isNull())
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
    else
        QCOMPARE(got.toString(), expected.toString());
}

void TestDatabase::cdateOrdersDayFirst() {
    m_db->exec(QStringLiteral("CREATE TABLE Trade (Id INTEGER PRIMARY KEY, TrdDate TEXT COLLATE NOCASE)"));
    // As plain text, 01/05/2009 would sort before 05/04/2009. The dates just outside April test
    // both ends of the range, and the empty one becomes NULL, which BETWEEN never matches.
    const QStringList dates = {"31/03/2009", "01/04/2009", "05/04/2009", "30/04/2009", "04/05/2009", "01/05/2009", ""};
    for (const QString& d : dates)
        m_db->exec(QStringLiteral("INSERT INTO Trade (TrdDate) VALUES (?)"), {d});
    // Both bounds are included, so 1 April and 30 April are in the result.
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT TrdDate FROM Trade WHERE CDate(TrdDate) BETWEEN ? AND ? "
                                            "ORDER BY CDate(TrdDate)"),
                             {QStringLiteral("2009-04-01"), QStringLiteral("2009-04-30")});
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, (QStringList{"01/04/2009", "05/04/2009", "30/04/2009"}));
}

void TestDatabase::vbround_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    // A half goes to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2, 3.5 to 4. Negative
    // values mirror this.
    QTest::newRow("0.5") << 0.5 << 0 << 0.0;
    QTest::newRow("1.5") << 1.5 << 0 << 2.0;
    QTest::newRow("2.5") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
    QTest::newRow("-0.4") << -0.4 << 0 << 0.0;
    // Just above the half there is no tie, so the value goes to the nearer 3.
    QTest::newRow("2.51") << 2.51 << 0 << 3.0;
    QTest::newRow("0.125,2") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135,2") << 0.135 << 2 << 0.14;
    // The double nearest to 2.675 lies slightly below it, and plain binary rounding would give
    // 2.67. The decimal value counts instead: it is a tie, and 7 is odd, so it goes up to 2.68.
    QTest::newRow("2.675,2 decimal value") << 2.675 << 2 << 2.68;
    // The same rule the other way: 1.005 is a tie after an even 0 and stays at 1.00, while 1.0051
    // in the next row is past the tie.
    QTest::newRow("1.005,2 decimal value") << 1.005 << 2 << 1.0;
    QTest::newRow("1.0051,2") << 1.0051 << 2 << 1.01;
    QTest::newRow("12345.6785,3") << 12345.6785 << 3 << 12345.678;
    // The tie after the odd 9 goes up and carries through every digit, to 100.00.
    QTest::newRow("99.995,2 carries") << 99.995 << 2 << 100.0;
    QTest::newRow("0.004,2 to zero") << 0.004 << 2 << 0.0;
    QTest::newRow("0.005,2 half to zero") << 0.005 << 2 << 0.0;
    QTest::newRow("0.0051,2") << 0.0051 << 2 << 0.01;
    QTest::newRow("0.0000005,2") << 0.0000005 << 2 << 0.0;
    QTest::newRow("1.23,4 unchanged") << 1.23 << 4 << 1.23;
    // Far beyond the range of a 64-bit integer, so the rounding must not pass through one.
    QTest::newRow("1e20") << 1e20 << 0 << 1e20;
}

void TestDatabase::vbround() {
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    // With 0 digits the one-argument form is used, so both forms are covered by the same table.
    const QVariant got = digits == 0 ? m_db->scalar(QStringLiteral("SELECT VBRound(?)"), {value})
                                     : m_db->scalar(QStringLiteral("SELECT VBRound(?, ?)"), {value, digits});
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0 has to be exactly 0.
    QCOMPARE(got.toDouble(), expected);
    if (digits == 0) {
        // The two-argument form with 0 digits is the same.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT VBRound(?, 0)"), {value}).toDouble(), expected);
    }
}

void TestDatabase::vbroundRejectsBadArguments() {
    // NULL in either argument gives NULL, not an error.
    QVERIFY(m_db->scalar(QStringLiteral("SELECT VBRound(NULL)")).isNull());
    QVERIFY(m_db->scalar(QStringLiteral("SELECT VBRound(NULL, 2)")).isNull());
    QVERIFY(m_db->scalar(QStringLiteral("SELECT VBRound(2.5, NULL)")).isNull());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT VBRound(7)")).toLongLong(), 7);
    // Text that reads as a number is rounded like one, so '2.5' gives 2; text that does not is an
    // error, as is a negative number of digits.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT VBRound('2.5')")).toDouble(), 2.0);
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->scalar(QStringLiteral("SELECT VBRound(2.5, -1)")));
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->scalar(QStringLiteral("SELECT VBRound('abc')")));
}

// ---------------------------------------------------------------------------

void TestDatabase::nocaseColumnComparesWithoutCase() {
    // The collation belongs to the column, so =, IN, ORDER BY and the primary key all follow it
    // without any change to the queries.
    m_db->exec(QStringLiteral("CREATE TABLE Party (PtyCode TEXT COLLATE NOCASE PRIMARY KEY, PtyName TEXT)"));
    m_db->exec(QStringLiteral("INSERT INTO Party VALUES (?, ?)"), {QStringLiteral("abc01"), QStringLiteral("One")});
    m_db->exec(QStringLiteral("INSERT INTO Party VALUES (?, ?)"), {QStringLiteral("XYZ02"), QStringLiteral("Two")});
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {QStringLiteral("ABC01")})
                 .toString(),
             QStringLiteral("One"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Party WHERE PtyCode IN (?, ?)"),
                          {QStringLiteral("Abc01"), QStringLiteral("xyz02")})
                 .toInt(),
             2);
    // The key ignores case too: a second "ABC01" is a duplicate.
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->exec(QStringLiteral("INSERT INTO Party VALUES (?, ?)"),
                                                 {QStringLiteral("ABC01"), QStringLiteral("Dup")}));
    // Sorting ignores case.
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT PtyCode FROM Party ORDER BY PtyCode DESC"));
    // In byte order lower case sorts after upper case, so a descending sort would put abc01 first.
    // XYZ02 in front shows that case is ignored.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("XYZ02"));
}

void TestDatabase::errorsCarryTheDatabaseText() {
    try {
        m_db->exec(QStringLiteral("SELECT * FROM Nope"));
        // QFAIL records the failure and returns; it throws nothing, so the catch below cannot
        // swallow it.
        QFAIL("no error");
    } catch (const DbError& e) {
        // The text is the message of SQLite alone, with no prefix from Qt or from the wrapper.
        QCOMPARE(e.text(), QStringLiteral("no such table: Nope"));
    }
    m_db->exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT NOT NULL)"));
    try {
        // An empty QVariant is bound as NULL, which the column refuses.
        m_db->exec(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QVariant()});
        QFAIL("no error");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), QStringLiteral("NOT NULL constraint failed: T.V"));
    }
    // A syntax error already shows at prepare, before anything is run.
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->prepare(QStringLiteral("SELEC 1")));
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->scalar(QStringLiteral("SELECT 1 FROM")));
}

void TestDatabase::scalarWithoutRowIsInvalid() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V TEXT)"));
    // Without a row the result is an invalid QVariant, so a caller can test for "nothing found"
    // without a separate count.
    QVERIFY(!m_db->scalar(QStringLiteral("SELECT V FROM T")).isValid());
    m_db->exec(QStringLiteral("INSERT INTO T VALUES (NULL)"));
    const QVariant v = m_db->scalar(QStringLiteral("SELECT V FROM T"));
    QVERIFY(v.isNull());
    // Quotes in bound values are data and need no escaping.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ? || ?"), {QStringLiteral("a'b"), QStringLiteral("\"c")}).toString(),
             QStringLiteral("a'b\"c"));
}

void TestDatabase::preparedStatementReused() {
    m_db->exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT)"));
    // Prepared once and then run with new values each time, as a bulk insert would do it.
    QSqlQuery ins = m_db->prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)"));
    for (int i = 1; i <= 50; ++i)
        Database::execPrepared(ins, {i, QStringLiteral("v%1").arg(i)});
    QCOMPARE(count(*m_db, QStringLiteral("T")), 50);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT V FROM T WHERE K = 37")).toString(), QStringLiteral("v37"));
    try {
        // Key 1 is taken since the loop above, so this run fails and leaves the statement to be
        // used again.
        Database::execPrepared(ins, {1, QStringLiteral("again")});
        QFAIL("no error");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), QStringLiteral("UNIQUE constraint failed: T.K"));
    }
    // Still usable after a failure.
    Database::execPrepared(ins, {51, QStringLiteral("v51")});
    QCOMPARE(count(*m_db, QStringLiteral("T")), 51);
}

void TestDatabase::boolBindsAsJetTrue() {
    // True becomes -1, as Jet stores it, and not SQLite's 1; a query that compares a flag with 1
    // would miss it.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ?"), {true}).toInt(), -1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ?"), {false}).toInt(), 0);
}

void TestDatabase::indexesSetAsideOnlyForABigBatch_data() {
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("batch");
    QTest::addColumn<bool>("setAside");
    // Two conditions must hold: a batch of at least 1000 rows, and a table no larger than the
    // batch. 999 fails the first; 1501 rows against a batch of 1500 fail the second, while 1500
    // against 1500 still pass.
    QTest::newRow("small batch") << 0 << 999 << false;
    QTest::newRow("big batch, empty table") << 0 << 1000 << true;
    QTest::newRow("big batch, table as large") << 1500 << 1500 << true;
    QTest::newRow("big batch, larger table") << 1501 << 1500 << false;
}

// Only the plain indexes go, and restore() makes each again from its own
// definition; a rollback brings them back as well.
void TestDatabase::indexesSetAsideOnlyForABigBatch() {
    QFETCH(int, tableRows);
    QFETCH(int, batch);
    QFETCH(bool, setAside);
    // The space in the table name and the quotes in the index name below make the test fail if
    // either is put into SQL without proper quoting.
    m_db->exec(QStringLiteral("CREATE TABLE \"My T\" (K INTEGER PRIMARY KEY, A TEXT COLLATE NOCASE, B TEXT)"));
    m_db->exec(QStringLiteral("CREATE INDEX \"ix \"\"A\"\"\" ON \"My T\" (A, B)"));
    // A unique index enforces a rule as well as speeding up lookups, so it must stay in force
    // during the batch.
    m_db->exec(QStringLiteral("CREATE UNIQUE INDEX ixB ON \"My T\" (B)"));
    // Counts i from 1 up to the bound value and makes a row such as a7, b7 for each; the values in
    // B differ, as the unique index demands.
    m_db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO \"My T\" (A, B) SELECT 'a' || i, 'b' || i FROM n"),
               {tableRows});
    const QString listSql = QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' "
                                           "ORDER BY name");
    // Reads name and definition afresh on each call, so an index restored with a different
    // definition would show up as well as a missing one.
    auto indexes = [&] {
        QStringList out;
        QSqlQuery q = m_db->exec(listSql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList all = indexes();
    // INTEGER PRIMARY KEY is the rowid itself and adds no index, so just the two created above are
    // listed. The space sorts before B, which puts the plain index at 0 and the unique one at 1.
    QCOMPARE(all.size(), 2);
    for (const bool commit : {true, false}) {
        {
            // Created before the index guard and so destroyed after it: the transaction is still
            // open when the guard goes.
            Transaction tx(*m_db);
            SetAsideIndexes set(*m_db, QStringLiteral("My T"), batch);
            QCOMPARE(set.setAside(), setAside);
            QCOMPARE(indexes(), setAside ? QStringList{all.at(1)} : all);
            // The second pass neither restores nor commits. Leaving the block rolls back, and
            // since SQLite undoes dropped indexes too, the same list must return.
            if (commit) {
                set.restore();
                QVERIFY(!set.setAside());
                tx.commit();
            }
        }
        QCOMPARE(indexes(), all);
    }
    // This check also compares the indexes with the table's rows, so a restored index that lacks
    // entries would be found.
    QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// ---------------------------------------------------------------------------

void TestDatabase::transactionCommit() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    {
        Transaction t(*m_db);
        QCOMPARE(m_db->transactionDepth(), 1);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        t.commit();
        // The depth falls at commit() already, not when the guard is destroyed.
        QCOMPARE(m_db->transactionDepth(), 0);
    }
    QCOMPARE(count(*m_db, QStringLiteral("T")), 1);
    // Another connection sees the committed row.
    Database other;
    // A connection can see its own uncommitted rows, so only a second one proves that the row
    // reached the file.
    other.open(file(QStringLiteral("t.db")));
    QCOMPARE(count(other, QStringLiteral("T")), 1);
}

void TestDatabase::innerRollbackKeepsOuterWork() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    {
        Transaction outer(*m_db);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        {
            Transaction inner(*m_db);
            QCOMPARE(m_db->transactionDepth(), 2);
            m_db->exec(QStringLiteral("INSERT INTO T VALUES (2)"));
            {
                Transaction innermost(*m_db);
                m_db->exec(QStringLiteral("INSERT INTO T VALUES (3)"));
                // This commit only hands row 3 to the level around it; it is not final yet.
                innermost.commit();
            }
            QCOMPARE(count(*m_db, QStringLiteral("T")), 3);
            // Drops row 2 and also row 3, though the innermost level had committed it. Three rows
            // become one, and the depth goes from 2 to 1.
            inner.rollback();
            QCOMPARE(m_db->transactionDepth(), 1);
        }
        QCOMPARE(count(*m_db, QStringLiteral("T")), 1);
        {
            // A new inner level can be opened after an earlier one was rolled back, and its row 4
            // is kept with row 1 by the outer commit.
            Transaction inner(*m_db);
            m_db->exec(QStringLiteral("INSERT INTO T VALUES (4)"));
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(m_db->transactionDepth(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(V) FROM (SELECT V FROM T ORDER BY V)")).toString(),
             QStringLiteral("1,4"));
}

void TestDatabase::outerRollbackDropsAll() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    {
        Transaction outer(*m_db);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        {
            Transaction inner(*m_db);
            m_db->exec(QStringLiteral("INSERT INTO T VALUES (2)"));
            inner.commit();
        }
        // The inner commit does not protect row 2: the outer rollback takes both rows.
        outer.rollback();
    }
    QCOMPARE(count(*m_db, QStringLiteral("T")), 0);
    QCOMPARE(m_db->transactionDepth(), 0);
    // The connection is out of any transaction: a new one begins cleanly.
    Transaction again(*m_db);
    m_db->exec(QStringLiteral("INSERT INTO T VALUES (9)"));
    again.commit();
    QCOMPARE(count(*m_db, QStringLiteral("T")), 1);
}

void TestDatabase::destructorRollsBack() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    try {
        Transaction outer(*m_db);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        // Declared last, so it is destroyed first when the exception passes: the inner level is
        // rolled back before the outer one.
        Transaction inner(*m_db);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (2)"));
        m_db->exec(QStringLiteral("INSERT INTO Missing VALUES (3)"));  // throws: both guards unwind
        QFAIL("no error");
    } catch (const DbError&) {
    }
    QCOMPARE(m_db->transactionDepth(), 0);
    QCOMPARE(count(*m_db, QStringLiteral("T")), 0);

    // An outer rollback ends the inner level too; its guard must not throw
    // nor disturb the depth.
    {
        Transaction outer(*m_db);
        m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        Transaction inner(*m_db);
        // Takes the depth from 2 to 0 in one step while the inner guard still exists; its
        // destructor runs at the end of the block and must not count down again.
        outer.rollback();
        QCOMPARE(m_db->transactionDepth(), 0);
    }
    QCOMPARE(m_db->transactionDepth(), 0);
    QCOMPARE(count(*m_db, QStringLiteral("T")), 0);
}

void TestDatabase::commitWithInnerOpenThrows() {
    Transaction outer(*m_db);
    Transaction inner(*m_db);
    // The refused commit must leave both levels open, as the two commits that follow still have to
    // succeed in the right order.
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    inner.commit();
    outer.commit();
    // The transaction is already finished, and committing it again is an error, not a silent
    // no-op.
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
}

// ---------------------------------------------------------------------------

void TestDatabase::openMissingFileCreatesNothing_data() {
    QTest::addColumn<int>("mode");
    // Create is not among the rows, since making the file is its purpose.
    QTest::newRow("read-write") << int(Database::Mode::ReadWrite);
    QTest::newRow("read-only") << int(Database::Mode::ReadOnly);
}

void TestDatabase::openMissingFileCreatesNothing() {
    QFETCH(int, mode);
    const QString path = file(QStringLiteral("missing.db"));
    // Qt keeps connections in a global list by name; a failed open has to take its own entry out
    // again.
    const QStringList before = QSqlDatabase::connectionNames();
    Database db;
    try {
        db.open(path, Database::Mode(mode));
        QFAIL("no error");
    } catch (const DbError& e) {
        // The message names the file, so that the user can tell which one is missing.
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
    }
    QVERIFY(!db.isOpen());
    QVERIFY(!QFile::exists(path));
    // The listing also catches side files, such as a journal, that a check of the path alone would
    // miss.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("t.db")});
    QCOMPARE(QSqlDatabase::connectionNames(), before);
}

void TestDatabase::openCreateMakesTheFile() {
    const QString path = file(QStringLiteral("new.db"));
    {
        Database db;
        db.open(path, Database::Mode::Create);
        // The block ends the connection before the checks below, so they look at what is on disk
        // and not at an open handle.
        QVERIFY(db.isOpen());
        QCOMPARE(db.path(), path);
        db.exec(QStringLiteral("CREATE TABLE T (V)"));
    }
    QVERIFY(QFile::exists(path));
    // The free function takes a path and looks into the file by itself, without the Database used
    // above.
    QVERIFY(TableExists(path, QStringLiteral("T")));
}

void TestDatabase::openGarbageFileThrows() {
    const QString path = file(QStringLiteral("garbage.db"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        // Repeats the alphabet over 4096 bytes, so the file does not begin with the header that
        // SQLite requires.
        for (int i = 0; i < 4096; ++i)
            junk += char('A' + i % 26);
        f.write(junk);
    }
    const QByteArray before = fileHash(path);
    const QStringList names = QSqlDatabase::connectionNames();
    // SQLite reads the file only when first needed, so open() itself has to force that read to
    // report the problem here. Create is included because it must not replace an existing file.
    for (Database::Mode mode : {Database::Mode::ReadWrite, Database::Mode::ReadOnly, Database::Mode::Create}) {
        Database db;
        try {
            db.open(path, mode);
            QFAIL("no error");
        } catch (const DbError& e) {
            // Here the path is put in front of SQLite's text.
            QCOMPARE(e.text(), path + QStringLiteral(": file is not a database"));
        }
        QVERIFY(!db.isOpen());
    }
    QCOMPARE(fileHash(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    QCOMPARE(QSqlDatabase::connectionNames(), names);
    QVERIFY_THROWS_EXCEPTION(DbError, TableExists(path, QStringLiteral("T")));
}

void TestDatabase::openPathWithUriCharacters() {
    // Characters that mean something in a URI must reach the file name as they are.
    const QString dir = file(QStringLiteral("a b%20?#&=c"));
    // The folder name has special characters too. If %20 were decoded, it would turn into a space
    // and point to another folder.
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Year ü#1?.db");
    {
        Database db;
        db.open(path, Database::Mode::Create);
        db.exec(QStringLiteral("CREATE TABLE T (V)"));
    }
    QVERIFY(QFile::exists(path));
    // Checks the exact name on disk: a path cut off at # or ? would have made a file with a
    // shorter name.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("Year ü#1?.db")});
    Database db;
    // Opening again without Create shows that both modes turn the path into the same file.
    db.open(path);
    QVERIFY(db.tableExists(QStringLiteral("T")));
}

void TestDatabase::openSetsJournalAndTimeout() {
    QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    // In milliseconds: a statement waits up to 30 seconds for a lock before it fails.
    QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 30000);
    // A file left in WAL mode by another client is brought back.
    const QString path = file(QStringLiteral("wal.db"));
    {
        Database db;
        db.open(path, Database::Mode::Create);
        // WAL mode is stored in the file and outlives the connection. The block closes this
        // connection, because the mode can only be changed back by a connection that has the file
        // to itself.
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        db.exec(QStringLiteral("CREATE TABLE T (V)"));
    }
    Database db;
    db.open(path);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

void TestDatabase::readOnlyRefusesWrites() {
    m_db->exec(QStringLiteral("CREATE TABLE T (V)"));
    m_db->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    Database ro;
    // Opened while m_db still holds the same file, so reading next to an open writer connection is
    // covered too.
    ro.open(file(QStringLiteral("t.db")), Database::Mode::ReadOnly);
    QCOMPARE(count(ro, QStringLiteral("T")), 1);
    // SQL functions belong to a connection and not to the file, so they must be registered in
    // read-only mode as well.
    QCOMPARE(ro.scalar(QStringLiteral("SELECT CDate('01/02/2003')")).toString(), QStringLiteral("2003-02-01"));
    try {
        ro.exec(QStringLiteral("INSERT INTO T VALUES (2)"));
        QFAIL("no error");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), QStringLiteral("attempt to write a readonly database"));
    }
}

void TestDatabase::twoDatabasesAtOnce() {
    Database a;
    Database b;
    a.open(file(QStringLiteral("a.db")), Database::Mode::Create);
    b.open(file(QStringLiteral("b.db")), Database::Mode::Create);
    // Qt replaces a connection when another is added under the same name, so equal names would
    // break the first database.
    QVERIFY(a.handle().connectionName() != b.handle().connectionName());
    a.exec(QStringLiteral("CREATE TABLE OnlyA (V)"));
    QVERIFY(a.tableExists(QStringLiteral("OnlyA")));
    QVERIFY(!b.tableExists(QStringLiteral("OnlyA")));
    // Kept before the close, to look afterwards for an entry that should be gone.
    const QString nameA = a.handle().connectionName();
    a.close();
    QVERIFY(!a.isOpen());
    QVERIFY(!QSqlDatabase::contains(nameA));
    QVERIFY(b.isOpen());
    // Reopening the same object works.
    a.open(file(QStringLiteral("a.db")));
    QVERIFY(a.tableExists(QStringLiteral("OnlyA")));
}

void TestDatabase::tableAndColumnExist() {
    // The apostrophe in the column name tests that names are not pasted into a quoted SQL string.
    m_db->exec(QStringLiteral("CREATE TABLE Party (PtyCode TEXT COLLATE NOCASE, \"Odd'Name\" TEXT)"));
    m_db->exec(QStringLiteral("CREATE VIEW vParty AS SELECT PtyCode FROM Party"));
    m_db->exec(QStringLiteral("CREATE TEMP TABLE zScratch (Id INTEGER)"));
    m_db->exec(QStringLiteral("CREATE INDEX ixParty ON Party (PtyCode)"));
    QVERIFY(m_db->tableExists(QStringLiteral("Party")));
    QVERIFY(m_db->tableExists(QStringLiteral("PARTY")));
    // Views and temporary tables count as tables here, although SQLite lists temporary ones in a
    // separate schema table; an index does not count.
    QVERIFY(m_db->tableExists(QStringLiteral("vParty")));
    QVERIFY(m_db->tableExists(QStringLiteral("zScratch")));
    QVERIFY(!m_db->tableExists(QStringLiteral("ixParty")));
    // The whole text is looked up as one name, quotes included, and matches nothing.
    QVERIFY(!m_db->tableExists(QStringLiteral("Party' OR '1'='1")));
    QVERIFY(!m_db->tableExists(QString()));

    QVERIFY(m_db->columnExists(QStringLiteral("Party"), QStringLiteral("PtyCode")));
    QVERIFY(m_db->columnExists(QStringLiteral("party"), QStringLiteral("ptycode")));
    QVERIFY(m_db->columnExists(QStringLiteral("Party"), QStringLiteral("Odd'Name")));
    QVERIFY(m_db->columnExists(QStringLiteral("zScratch"), QStringLiteral("Id")));
    QVERIFY(!m_db->columnExists(QStringLiteral("Party"), QStringLiteral("PtyName")));
    // A missing table gives false for its columns, not an error.
    QVERIFY(!m_db->columnExists(QStringLiteral("Nope"), QStringLiteral("PtyCode")));
}

void TestDatabase::tableExistsInFile() {
    m_db->exec(QStringLiteral("CREATE TABLE YearManager (CompanyCode TEXT)"));
    const QString path = file(QStringLiteral("t.db"));
    const QStringList names = QSqlDatabase::connectionNames();
    QVERIFY(TableExists(path, QStringLiteral("YearManager")));
    QVERIFY(TableExists(path, QStringLiteral("yearmanager")));
    QVERIFY(!TableExists(path, QStringLiteral("Trade")));
    // Each call opens the file for itself and must leave no connection behind.
    QCOMPARE(QSqlDatabase::connectionNames(), names);
    // Works while this connection holds a write transaction on the file.
    {
        // In rollback-journal mode others can still read while a writer has not yet committed.
        // They see the old state, so the new table Pending does not exist for them.
        Transaction t(*m_db);
        m_db->exec(QStringLiteral("CREATE TABLE Pending (V)"));
        QVERIFY(TableExists(path, QStringLiteral("YearManager")));
        QVERIFY(!TableExists(path, QStringLiteral("Pending")));
    }
    const QString missing = file(QStringLiteral("none.db"));
    // A missing file is an error and not a plain "no", which would look like a file without the
    // table; the attempt must not create the file either.
    QVERIFY_THROWS_EXCEPTION(DbError, TableExists(missing, QStringLiteral("T")));
    QVERIFY(!QFile::exists(missing));
}

void TestDatabase::lockWaitShowsItselfAndEndsOnCancel_data() {
    QTest::addColumn<int>("showAfterMs");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("freedAfter");  // progress updates before the other program lets go; -1: never
    QTest::addColumn<QString>("error");    // %1: the file; empty: the statement runs
    // The wait is shown after 50 ms and could last 30 s, so the quick end can only come from
    // Cancel. The error then names the file and the cause.
    QTest::newRow("cancelled") << 50 << 30000 << true << -1
                               << "Waiting for %1 was cancelled: another program is using it.";
    // The other connection lets go at the third progress update, after which the waiting statement
    // succeeds without an error.
    QTest::newRow("freed while shown") << 50 << 30000 << false << 3 << QString();
    // The limit of 200 ms is over long before the 10 s delay, so nothing is shown and SQLite's own
    // text comes through.
    QTest::newRow("short wait shows nothing") << 10000 << 200 << false << -1 << "database is locked";
}

// Another program (here another connection) holds the file: past the delay
// the wait is shown with its cause, and Cancel ends it at once (not after
// the 30 s limit).
void TestDatabase::lockWaitShowsItselfAndEndsOnCancel() {
    QFETCH(int, showAfterMs);
    QFETCH(int, limitMs);
    QFETCH(bool, cancel);
    QFETCH(int, freedAfter);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F0108-09.db"));
    Database db;
    db.open(path, Database::Mode::Create);
    db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    RecordingProgress progress;
    progress.cancel = cancel;
    // Set after the table is made and before the lock is taken, so that only the insert below can
    // run into the wait.
    db.setLockWait(progress, std::chrono::milliseconds(showAfterMs), std::chrono::milliseconds(limitMs));
    Database other;
    other.open(path, Database::Mode::ReadWrite);
    // An exclusive lock keeps out readers as well as writers in this journal mode, so the insert
    // has to wait.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // The test is itself blocked in the insert, so the lock can only be released from inside the
    // wait, through this callback. With freedAfter at -1 the count never matches and the lock
    // stays.
    progress.onValue = [&](RecordingProgress& p) {
        if (p.valueCalls == freedAfter) other.exec(QStringLiteral("ROLLBACK"));
    };

    QElapsedTimer clock;
    clock.start();
    QString failure;
    try {
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    } catch (const DbError& e) {
        failure = e.text();
    }
    // Five seconds is well under the 30 s limit, so a Cancel that is noticed only at the end of
    // the wait fails here.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failure, error.isEmpty() ? QString() : error.arg(path));
    // The wait is shown only if its delay ends before its limit: 50 < 30000 is shown, 10000 < 200
    // is not.
    const bool shown = showAfterMs < limitMs;
    QCOMPARE(progress.caption, shown ? Database::lockWaitText(path) : QString());
    // Once shown, the progress must be finished exactly once, whether the wait ended by Cancel or
    // by success.
    QCOMPARE(progress.finished, shown ? 1 : 0);
    QVERIFY(!progress.running);
    // The insert was held up, not lost or repeated: one row is there.
    if (error.isEmpty()) QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

// Runs with a core application and no display; Qt SQL needs an application object to load its
// driver. The moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
