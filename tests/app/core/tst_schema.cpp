// The setup tables and the base tables of a company-year database.

#include "Database.h"
#include "Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;

namespace {

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    // cid is the position of a column in its table, so this order is the declared one. The tests
    // compare whole lists, and INSERT ... SELECT * between a table and its copy depends on that
    // order too.
    QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Returns the type as it was written in the CREATE statement, such as REAL or DATETIME, not the
// storage class of stored values.
QString declaredType(Database& db, const QString& table, const QString& column) {
    return db.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column}).toString();
}

// dflt_value holds the SQL text of the default, so DEFAULT 0 reads back as the text 0. A column
// without a default gives NULL.
QVariant defaultOf(Database& db, const QString& table, const QString& column) {
    return db.scalar(QStringLiteral("SELECT dflt_value FROM pragma_table_info(?) WHERE name = ?"), {table, column});
}

// Skipping empty parts makes doubled or trailing spaces harmless. The long lists below are joined
// from several literals, and each piece that is continued must end in a space: without it PinCd
// and Phone would fuse into one name.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// True when the statement raises DbError, whatever the cause, so callers pass SQL that differs
// from an accepted statement only in the value under test. Other exceptions pass through and fail
// the test. A statement that succeeds keeps its effect on the database.
bool fails(Database& db, const QString& sql, const QVariantList& values = {}) {
    try {
        db.exec(sql, values);
    } catch (const DbError&) {
        return true;
    }
    return false;
}

// The base tables and their columns in order, as the year file holds them
// before the upgrade.
const QList<QPair<const char*, const char*>> kBaseColumns = {
    {"Party", "PtyCode PtyName Type SubType AcShort Group SubGroup BrkCode CmsnCode Add1 Add2 Add3 City PinCd "
              "Phone Notes UpdateFlag"},
    {"ScriptEquity", "ExCode ScpCode ScpName MktLot Multiplier QuotMultiplier NseSymbol NseShort"},
    {"Script", "ExCode ScpCode ScpName StrikePrice ExpiryDate MktLot Multiplier QuotMultiplier ScpType OpType "
               "NseSymbol ProductCode"},
    {"ScriptRate", "ExCode ScpCode ScpName ScpRate ScpDate"},
    {"Settlement", "ExCode SettCode SettDtFrom SettDtTo BillDt BillPrc CfPrc"},
    {"TrmnlMast", "TrmnlMastID ExCode TrmnlID AcCode AcName"},
    {"Brokerage", "BrkId BrkCode ExCode TrnType BrkType ScpCode ScpName RateFrom RateTo SlabType MinRate Prcnt "
                  "RndAmt RndTo StartDt EndDt AcCode"},
    {"ChrgMast", "ChrgID ChrgCd ExCode TradeType GLCode GLName ChargeOn ScpCode ScpName MinRate ChrgAmt AmtPer "
                 "StartDt EndDt RndAmt RndTo"},
    {"CmsnMast", "CmsnID ExCode CmsnCode CmsnType AcCode AcName CmsnPrcnt"},
    {"ScpMrgn", "ScpMrgnId ExCode SettCode TrdDate ScpCode ScpName ScpMrgn"},
    {"Trade", "TradeId ExCode SettCode TrdDate TrdFlag TrdType InsType ScpCode ScpName Qty Price Multiplier Buyer "
              "Seller BuyerPrice SellerPrice TrdNo TrdTime OrdNo Ucc BOpenPs SOpenPs BillFlag BBillNo SBillNo BillDt "
              "BBillOpn SBillOpn"},
    {"Ledger", "Type BookCode SettCode Dt SrNo PtyCode PtyName Bank Branch ChqNo DAmt CAmt Desc"},
    {"MrgnReg", "ExCode SettCode TrdDate PtyCode ScpCode ScpName ScpMrgn DrAmt CrAmt"},
    {"ChrgReg", "ChrgRegId ExCode SettCode ChrgDate PtyCode PtyName TrnType ChargeOn ChrgAmt RefAmt GlCode GlName "
                "ScpCode"},
    {"CmsnReg", "ExCode SettCode Dt PtyCode PtyName RefCode BrkgAmt Amount"},
    {"vTrdImp", "TradeId TradeNo TradeStatus InstType Symbol ExpDt StrikePrice OptType SecName BookType BookTypeName "
                "MktType UserId BranchNo BuySell TrdQty Price ProCli ClientCode ClientName Ucc Participant "
                "OpnCloseFlg CUFlag ActivityTime LModiTime OrdNo OppBrkId"},
    {"vBillBack", "PtyCode BillNo"},
    {"vBS", "PtyCode PCode Parent PtyName Key Type SubType PType Level Balance Schedule UID AcShort"},
    {"vMrgnRpt", "PtyCode PtyName PtyGroup ColletMrgn IMBal ExIM UBMrgn MTMMrgn Balance UID"},
    {"vMTMMrgnRpt", "PtyCode ExCode ScpCode NetQty NetAmt IMMargin UID"},
    {"zBWS", "SettCode PGroup PtyCode PtyName BillNo BillDt BillAmt LAmt DMargin"},
    {"zDB", "TradeID ExCode SettCode TradeDt TrdType TrdFlag OrdNo TrdNo TrdTime PGroup PtyCode PtyName Add1 Add2 "
            "Add3 City PinCd TrnType ScpCode ScpName TMulti NSEShort Qty Price Brok NetPrice Amount BillDt BillNo "
            "DelQty BQty SQty"},
    {"zOP", "ExCode SettCode PGroup PtyCode PtyName TrdType ScpCode ScpName TMulti NSEShort MktLot NetQty NetAmt "
            "ScpRate BFQty BFAmt STQty STAmt"},
};

// Scratch copies that hold exactly the columns of another table.
const QList<QPair<const char*, const char*>> kCopies = {
    {"vTrade", "Trade"}, {"vScript", "Script"}, {"vScriptEquity", "ScriptEquity"}, {"vLdgr", "Ledger"},
    {"vPNL", "vBS"},     {"vBS_PY", "vBS"},     {"vPNL_PY", "vBS"},
};

} // namespace

// Qt Test runs the private slots as test functions, and the slot ending in _data supplies the rows
// for the one it is named after. The slots share only the directory and the file counter; the
// databases are their own, so they do not depend on the order they run in.
class TestSchema : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object. The databases made in it are local to the slots and are
    // gone before the directory is removed.
    QTemporaryDir m_dir;
    // Raised before use, so the files are F1.db, F2.db and so on. A data-driven slot runs once per
    // row and gets a new file on every run.
    int m_files = 0;

    // Gives an open database without any of the program's tables, for tests that create the tables
    // themselves or put an obstacle in the way first.
    std::unique_ptr<Database> newFile() {
        auto db = std::make_unique<Database>();
        db->open(m_dir.filePath(QStringLiteral("F%1.db").arg(++m_files)), Database::Mode::Create);
        return db;
    }
    // The usual starting point: a new file on which createBaseTables has run and nothing else, so
    // no upgrade step has touched it.
    std::unique_ptr<Database> newYearFile() {
        auto db = newFile();
        createBaseTables(*db);
        return db;
    }

private slots:
    // Checks the exact shape in three steps: the listed columns, then the copies against their
    // sources, then the full set of table names. The sources of the copies are in the first list,
    // so an absent source is caught there and two empty lists cannot pass as equal.
    void baseTablesHaveTheirColumnsInOrder() {
        auto db = newYearFile();
        for (const auto& [table, columns] : kBaseColumns)
            QCOMPARE(columnsOf(*db, QLatin1String(table)), words(columns));
        for (const auto& [copy, source] : kCopies)
            QCOMPARE(columnsOf(*db, QLatin1String(copy)), columnsOf(*db, QLatin1String(source)));

        // Nothing else: no link table, nothing of the upgrade.
        QStringList expected;
        for (const auto& t : kBaseColumns) expected << QLatin1String(t.first);
        for (const auto& t : kCopies) expected << QLatin1String(t.first);
        // SQLite creates this table itself as soon as a table with AUTOINCREMENT exists, so it
        // shows up in sqlite_master although it is not in the lists above.
        expected << QStringLiteral("sqlite_sequence");
        // sqlite_master returns tables in its own order, so both lists are sorted the same way.
        // Table names in SQLite are unique regardless of case, which makes the case-blind order
        // unambiguous.
        expected.sort(Qt::CaseInsensitive);
        QStringList actual;
        QSqlQuery q = db->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next()) actual << q.value(0).toString();
        actual.sort(Qt::CaseInsensitive);
        QCOMPARE(actual, expected);
    }

    // Names single tables and columns that must not be there yet, so that a failure points at the
    // very item, for example Trade.ISIN, that has slipped into the base schema.
    void baseTablesLackWhatTheUpgradeAdds() {
        auto db = newYearFile();
        for (const char* t : {"RPLMast", "NDScript", "TrdBank", "T_Party"}) QVERIFY2(!db->tableExists(QLatin1String(t)), t);
        const QList<QPair<const char*, const char*>> added = {
            {"Brokerage", "ScpType"}, {"Brokerage", "RPFlag"},   {"Brokerage", "DCount"}, {"Brokerage", "FixRate"},
            {"ChrgMast", "ExmpFlag"}, {"Party", "ChrgCode"},     {"Party", "RPLCode"},    {"CmsnMast", "StartDt"},
            {"CmsnMast", "LdgrPosting"}, {"Trade", "OrdTime"},   {"Trade", "ISIN"},       {"vTrdImp", "UID"},
            {"vMrgnRpt", "FamilyCode"}, {"vPNL", "PYBalance"},   {"zDB", "FinBal"},       {"TrmnlMast", "BrokerCode"},
        };
        for (const auto& [t, c] : added)
            QVERIFY2(!db->columnExists(QLatin1String(t), QLatin1String(c)), qPrintable(QStringLiteral("%1.%2").arg(t, c)));
    }

    void columnKinds() {
        auto db = newYearFile();
        // Every text column compares without regard to case.
        QSqlQuery tables = db->exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"));
        // Counted so that the loop cannot pass by finding nothing. If the columns were declared
        // with another type name, the query for TEXT would return no rows and no check would run.
        int textColumns = 0;
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            const QString sql = tables.value(1).toString();
            QSqlQuery cols = db->exec(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE type = 'TEXT'"), {table});
            while (cols.next()) {
                ++textColumns;
                const QString decl = QStringLiteral("\"%1\" TEXT COLLATE NOCASE").arg(cols.value(0).toString());
                QVERIFY2(sql.contains(decl), qPrintable(table + QLatin1Char('.') + cols.value(0).toString()));
            }
        }
        QVERIFY(textColumns > 200);

        // An empty dflt stands for a column that has no default.
        struct Kind { const char* table; const char* column; const char* type; QVariant dflt; };
        // The same column name can have different types in different tables: BillDt is DATETIME in
        // zDB but TEXT in zBWS. That is why the entries are looked up by table and column
        // together.
        const QList<Kind> kinds = {
            {"Trade", "Qty", "REAL", {}},           {"Trade", "BillFlag", "REAL", {}},
            {"Brokerage", "BrkType", "INTEGER", {}}, {"vBS", "Level", "INTEGER", {}},
            {"Settlement", "BillPrc", "INTEGER", QStringLiteral("0")},
            {"Settlement", "CfPrc", "INTEGER", QStringLiteral("0")},
            {"zDB", "TradeDt", "DATETIME", {}},     {"zDB", "BillDt", "DATETIME", {}},
            {"zDB", "TMulti", "REAL", QStringLiteral("1")}, {"zOP", "TMulti", "REAL", QStringLiteral("1")},
            {"zDB", "SQty", "REAL", QStringLiteral("0")},   {"zBWS", "DMargin", "REAL", QStringLiteral("0")},
            {"zBWS", "BillDt", "TEXT", {}},         {"Trade", "TrdDate", "TEXT", {}},
        };
        for (const Kind& k : kinds) {
            const QString where = QStringLiteral("%1.%2").arg(k.table, k.column);
            QCOMPARE(declaredType(*db, QLatin1String(k.table), QLatin1String(k.column)), QLatin1String(k.type));
            // Compared as text: a NULL default and an empty QVariant both turn into an empty
            // string and match, while a default of 0 must read exactly 0. A default written as 0.0
            // would not match.
            QVERIFY2(defaultOf(*db, QLatin1String(k.table), QLatin1String(k.column)).toString() == k.dflt.toString(),
                     qPrintable(where));
        }
    }

    // Inserts a row and then the same key again, mostly in other letters, to show that the keys
    // are unique and follow the NOCASE collation of their columns.
    void textIgnoresCaseAndFlagsDefaultToNo() {
        auto db = newYearFile();
        db->exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName) VALUES ('abc01', 'Abc')"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {QStringLiteral("ABC01")}).toString(),
                 QStringLiteral("Abc"));
        // The key of Party: a code in other letters is the same code.
        QVERIFY(fails(*db, QStringLiteral("INSERT INTO Party (PtyCode) VALUES ('ABC01')")));
        // The other keys.
        db->exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode) VALUES ('NSE-FO', 'NIFTY')"));
        QVERIFY(fails(*db, QStringLiteral("INSERT INTO Script (ExCode, ScpCode) VALUES ('nse-fo', 'nifty')")));
        // The same ScpCode under another exchange is accepted, because the key is the pair of
        // ExCode and ScpCode.
        db->exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode) VALUES ('BSE-FO', 'NIFTY')"));
        db->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode) VALUES ('NSE-EQ', 'ACC')"));
        QVERIFY(fails(*db, QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode) VALUES ('NSE-EQ', 'acc')")));
        db->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES ('NSE-FO', '2008001')"));
        QVERIFY(fails(*db, QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES ('NSE-FO', '2008001')")));
        // Closing prices have no unique key (underlying rows share a code).
        for (int i = 0; i < 2; ++i)
            db->exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpDate) VALUES ('NSE-FO', 'OPTSTK', '01/04/2008')"));

        // Settlement holds exactly one row here, as the second insert was refused. That row named
        // neither BillPrc nor CfPrc, so the values read are the column defaults.
        QCOMPARE(db->scalar(QStringLiteral("SELECT BillPrc FROM Settlement")).toInt(), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT CfPrc FROM Settlement")).toInt(), 0);
    }

    // Covers the id rule of Trade and the way rows are moved to the scratch tables, which keep the
    // ids but must not enforce them as unique.
    void autonumbersAndScratchCopies() {
        auto db = newYearFile();
        for (int i = 0; i < 3; ++i) db->exec(QStringLiteral("INSERT INTO Trade (ExCode, Qty) VALUES ('NSE-FO', 1)"));
        // Removes the highest of the ids 1, 2 and 3. A plain rowid key would hand out 3 again for
        // the next row; AUTOINCREMENT remembers the highest id used and gives 4.
        db->exec(QStringLiteral("DELETE FROM Trade WHERE TradeId = 3"));
        db->exec(QStringLiteral("INSERT INTO Trade (ExCode, Qty) VALUES ('NSE-FO', 2)"));
        // An autonumber is never reused.
        QCOMPARE(db->scalar(QStringLiteral("SELECT max(TradeId) FROM Trade")).toInt(), 4);
        // A scratch copy takes whole rows, ids included, as often as asked.
        db->exec(QStringLiteral("INSERT INTO vTrade SELECT * FROM Trade"));
        // The second copy repeats the ids 1, 2 and 4. It works only because TradeId is an ordinary
        // column in vTrade; a unique key there would refuse the rows.
        db->exec(QStringLiteral("INSERT INTO vTrade SELECT * FROM Trade"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM vTrade WHERE TradeId = 4")).toInt(), 2);
        db->exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, SrNo) VALUES ('Jrnl', 'JV', '1')"));
        // SELECT * matches columns by position, not by name, so a column added to Ledger must be
        // added to vLdgr at the same place.
        db->exec(QStringLiteral("INSERT INTO vLdgr SELECT * FROM Ledger"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM vLdgr")).toInt(), 1);
    }

    // One row per search that must not read the whole table. Dropping an index, or changing its
    // leading columns, shows up here under the name of the search.
    void searchesUseIndexes_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("trades of a settlement and date")
            << "SELECT * FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?";
        QTest::newRow("trades of a buyer") << "SELECT * FROM Trade WHERE Buyer = ?";
        QTest::newRow("trades of a seller") << "SELECT * FROM Trade WHERE Seller = ?";
        QTest::newRow("ledger of a party") << "SELECT * FROM Ledger WHERE PtyCode = ?";
        QTest::newRow("ledger of a book") << "SELECT * FROM Ledger WHERE BookCode = ?";
        QTest::newRow("party") << "SELECT * FROM Party WHERE PtyCode = ?";
        QTest::newRow("product") << "SELECT * FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?";
        QTest::newRow("series") << "SELECT * FROM Script WHERE ExCode = ? AND ScpCode = ?";
        QTest::newRow("price") << "SELECT * FROM ScriptRate WHERE ExCode = ? AND ScpCode = ? AND ScpDate = ?";
        QTest::newRow("settlement") << "SELECT * FROM Settlement WHERE ExCode = ? AND SettCode = ?";
        QTest::newRow("charges register") << "SELECT * FROM ChrgReg WHERE ExCode = ? AND SettCode = ?";
        QTest::newRow("commission register") << "SELECT * FROM CmsnReg WHERE ExCode = ? AND SettCode = ?";
        QTest::newRow("margin register") << "SELECT * FROM MrgnReg WHERE ExCode = ? AND SettCode = ?";
    }
    // Asks SQLite for its plan instead of measuring time. The query itself is not run, so the
    // empty tables do not matter.
    void searchesUseIndexes() {
        QFETCH(QString, query);
        auto db = newYearFile();
        // One dummy value is bound for every question mark in the query; the first search has
        // three and gets a list of three.
        QSqlQuery plan = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + query,
                                  QVariantList(query.count(QLatin1Char('?')), QStringLiteral("x")));
        QString text;
        while (plan.next()) text += plan.value(3).toString() + QLatin1Char('\n');
        // Column 3 of the plan is its readable detail. A search through an index reads like SEARCH
        // Trade USING INDEX followed by the index name, while a full read of the table is a SCAN
        // without those words.
        QVERIFY2(text.contains(QLatin1String("USING INDEX")), qPrintable(text));
    }

    // A year file stays writable by a client that has none of the program's
    // SQL functions: no index, check or default uses one.
    void writableWithoutRegisteredFunctions() {
        // The path is fixed because the same file is opened twice, first through Database and then
        // through a bare Qt connection. The inner block destroys the Database object and its
        // queries before the second connection opens.
        const QString path = m_dir.filePath(QStringLiteral("plain.db"));
        {
            Database db;
            db.open(path, Database::Mode::Create);
            createBaseTables(db);
            // Indexes that SQLite makes for PRIMARY KEY and UNIQUE constraints have no SQL text
            // and are left out; they cannot contain expressions.
            QSqlQuery idx = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
            int indexes = 0;
            while (idx.next()) {
                ++indexes;
                QSqlQuery info = db.exec(QStringLiteral("SELECT count(*) FROM pragma_index_xinfo(?) WHERE cid = -2"),
                                         {idx.value(0).toString()});
                QVERIFY(info.next());
                QCOMPARE(info.value(0).toInt(), 0);  // no expression
            }
            // Keeps the loop above from passing on a file without indexes.
            QVERIFY(indexes >= 16);
        }
        {
            // Goes around Database on purpose: a connection opened this way has only the functions
            // built into SQLite. It gets its own name so that it does not replace the default
            // connection.
            QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
            plain.setDatabaseName(path);
            QVERIFY(plain.open());
            QSqlQuery q(plain);
            QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'")));
            // The names are collected before any write, so the inserts and updates do not run
            // while sqlite_master is still being read.
            QStringList tables;
            while (q.next()) tables << q.value(0).toString();
            QVERIFY(tables.size() > 20);
            for (const QString& t : tables) {
                QSqlQuery w(plain);
                // DEFAULT VALUES makes SQLite evaluate the defaults, checks and indexes of the
                // table, and an unknown function in one of them would make the insert fail. It
                // also requires that a row can be stored without naming any column.
                QVERIFY2(w.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t)), qPrintable(t + w.lastError().text()));
                // Rewrites the row without changing it, to take the update path as well. It needs
                // a table with a rowid, so a base table declared WITHOUT ROWID would fail here.
                QVERIFY2(w.exec(QStringLiteral("UPDATE \"%1\" SET rowid = rowid").arg(t)), qPrintable(t + w.lastError().text()));
            }
            plain.close();
        }
        // Must come after the block: Qt expects that no QSqlDatabase or QSqlQuery object still
        // uses a connection when it is removed, and plain, q and w have gone out of scope by now.
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }

    // Makes createBaseTables fail partway and checks that it leaves no half-built file behind.
    void creationIsAllOrNothing() {
        auto db = newFile();
        // A table with this name already exists, so creating Trade must fail. This also rules out
        // silently keeping an existing table that has the wrong columns.
        db->exec(QStringLiteral("CREATE TABLE Trade (x)"));
        QVERIFY_THROWS_EXCEPTION(DbError, createBaseTables(*db));
        QVERIFY(!db->tableExists(QStringLiteral("Party")));
        // A depth of 0 shows that the failed call has also ended its transaction, so later work
        // does not run inside one left open.
        QCOMPARE(db->transactionDepth(), 0);
    }

    // The setup tables are made by a call of their own, so this test starts from an empty file and
    // not from a year file.
    void setupTables() {
        auto db = newFile();
        createSetupTables(*db);
        QCOMPARE(columnsOf(*db, QStringLiteral("YearManager")),
                 words("CompanyCode YearCode StartDate EndDate CFYear YearDatabase"));
        QCOMPARE(columnsOf(*db, QStringLiteral("CompanyProfile")),
                 words("Number Name Add1 Add2 Add3 Add4 CompanyCode Exchanges PrePrintedBill PrePrintedContract"));
        QCOMPARE(columnsOf(*db, QStringLiteral("InstallSetting")), words("Name Value"));

        // One row per company and year, codes compared without case.
        const QString year = QStringLiteral(
            "INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, YearDatabase) VALUES (?, ?, '01/04/2008', '31/03/2009', 'F.db')");
        // The key is company and year together: F01 and F02 may share 2008-2009, but f01 with that
        // year is F01 again and is refused.
        db->exec(year, {QStringLiteral("F01"), QStringLiteral("2008-2009")});
        db->exec(year, {QStringLiteral("F02"), QStringLiteral("2008-2009")});
        QVERIFY(fails(*db, year, {QStringLiteral("f01"), QStringLiteral("2008-2009")}));
        QCOMPARE(db->scalar(QStringLiteral("SELECT YearDatabase FROM YearManager WHERE CompanyCode = 'f02' AND YearCode = '2008-2009'"))
                     .toString(),
                 QStringLiteral("F.db"));

        // Profiles 1 to 9, with one T/F letter per exchange.
        const QString profile = QStringLiteral("INSERT INTO CompanyProfile (Number, Name, Exchanges) VALUES (?, 'X', ?)");
        db->exec(profile, {1, QStringLiteral("TTTTTTTTFFF")});
        db->exec(profile, {9, QStringLiteral("FFFFFFFFFFT")});
        // 0 and 10 lie just outside the range, and the rows for 1 and 9 above lie on its ends. The
        // flag text is a valid one, so only the number can cause the refusal.
        QVERIFY(fails(*db, profile, {0, QStringLiteral("TTTTTTTTFFF")}));
        QVERIFY(fails(*db, profile, {10, QStringLiteral("TTTTTTTTFFF")}));
        QVERIFY(fails(*db, profile, {1, QStringLiteral("TTTTTTTTFFF")}));
        // Number 2 is still free, so the flag text alone is to blame in this and the next line:
        // here it has ten letters instead of eleven, then eleven with an X at the end.
        QVERIFY(fails(*db, profile, {2, QStringLiteral("TTTTTTTTFF")}));
        QVERIFY(fails(*db, profile, {2, QStringLiteral("TTTTTTTTFFX")}));

        // There is no column list, so this relies on InstallSetting having exactly the columns
        // Name and Value in that order.
        db->exec(QStringLiteral("INSERT INTO InstallSetting VALUES ('RemisierSharing', '1')"));
        QVERIFY(fails(*db, QStringLiteral("INSERT INTO InstallSetting VALUES ('remisiersharing', '0')")));
        // Still 1: the refused insert neither added a row nor replaced the value. The lookup in
        // capitals finds the row because Name compares without case.
        QCOMPARE(db->scalar(QStringLiteral("SELECT Value FROM InstallSetting WHERE Name = 'REMISIERSHARING'")).toString(),
                 QStringLiteral("1"));
    }
};

// Defines main with a QCoreApplication and no GUI, so the test runs without a display. The moc
// file is included after it because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
