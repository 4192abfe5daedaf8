// The upgrade of a company-year database and Config.ini to version 7.00.

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;

namespace {

// Returns an empty array when the file can't be opened, so a missing file and an empty one compare
// equal. upToDateRule depends on that when it takes its "before" copy of a Config.ini that does
// not exist.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The file is opened without the Text flag, so the "\r\n" endings given by the tests reach the
// disk byte for byte. QVERIFY returns from the function it stands in, so this helper must stay
// void, and a failed open marks the test failed without making the calling test return.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// QUILLON_FIXTURES has to be a string literal, because it is joined to "/upgrade/" by the
// preprocessor and compiler, not at run time.
QString fixture(const QString& name) { return QStringLiteral(QUILLON_FIXTURES "/upgrade/") + name; }

// Empty parts are skipped, so doubled spaces do no harm and an empty text gives an empty list.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// A year file of the 2008-2009 year holding the base tables and a few rows,
// open in a working context whose installation folder is a temporary one.
struct YearFile {
    // Declared before ctx on purpose of order: members are destroyed in reverse, so the context
    // and its open database go first and the folder is deleted after them.
    QTemporaryDir dir;
    WorkingContext ctx;

    // The order matters: the database path is built from the folder and file name, the file must
    // be open before the base tables are made, and seed() needs those tables. The upgrade itself
    // is not run here, so a test can still alter the old-style file first.
    YearFile() {
        ctx.installFolder = dir.path();
        ctx.vCompanyNo = 1;
        // The year's dates are kept as dd/MM/yyyy text. commissionDatesAndCodes expects exactly
        // these two strings in commission rows that had no dates.
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vYearDatabase = QStringLiteral("F0108-09.db");
        ctx.vDatabaseName = dir.filePath(ctx.vYearDatabase);
        ctx.vDb = std::make_unique<Database>();
        ctx.vDb->open(ctx.vDatabaseName, Database::Mode::Create);
        createBaseTables(db());
        seed();
    }

    Database& db() { return *ctx.vDb; }
    QString config() const { return ctx.configPath(); }
    void exec(const QString& sql, const QVariantList& values = {}) { db().exec(sql, values); }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values); }

    // The rows are picked to hit both sides of each lookup the upgrade makes. Brokerage, ChrgMast,
    // ChrgReg, CmsnMast and Trade get a single row each, which lets tests read a column without a
    // WHERE clause.
    void seed() {
        // P1's brokerage code "chg1" differs only in case from charges code CHG1 below, P2's B9
        // matches no charges code, and R1 has no brokerage code. P1 has commission code CM1, P2
        // has none, and R1 has CM9.
        exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, BrkCode, CmsnCode) VALUES "
                            "('P1', 'Client One', 'CUSTOMER', 'chg1', 'CM1'), "
                            "('P2', 'Client Two', 'CUSTOMER', 'B9', NULL), "
                            "('R1', 'Remisier', 'EXPENSE', NULL, 'CM9')"));
        exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode, BrkType, Prcnt) VALUES ('CHG1', 'NSE-FO', 1, 0.05)"));
        exec(QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, ChrgAmt) VALUES ('CHG1', 'NSE-FO', 0.01)"));
        exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, PtyCode, ChrgAmt) VALUES ('NSE-FO', '2008001', 'P1', 12.5)"));
        exec(QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, CmsnPrcnt) VALUES ('NSE-FO', 'CM1', 'NetR', '10')"));
        // The three RefCode values cover a match that differs in case (p1), a party without a
        // commission code (P2) and an unknown party (ZZ). PtyCode is R1 throughout, whose own code
        // is CM9, so a lookup by the wrong column would show up as CM9.
        exec(QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, PtyCode, RefCode, Amount) VALUES "
                            "('NSE-FO', '2008001', 'R1', 'p1', 5), "
                            "('NSE-FO', '2008001', 'R1', 'P2', 6), "
                            "('NSE-FO', '2008001', 'R1', 'ZZ', 7)"));
        exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, ScpCode, Qty, Price, Buyer, Seller) "
                            "VALUES ('NSE-FO', '2008001', '05/04/2008', 'T', 'NIFTY', 50, 4000, 'P1', 'P2')"));
        exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode) VALUES ('NSE-FO', '1001', 'P1')"));
        // This row is a marker: the database steps empty zBWS, so its count afterwards tells
        // whether they ran.
        exec(QStringLiteral("INSERT INTO zBWS (SettCode, PtyCode) VALUES ('2008001', 'P1')"));
    }

    // Calls the upgrade steps directly, without the check of the Version key and the file's mark
    // that bringYearDatabaseUpToDate makes first. That is why a second call runs the steps again
    // on a file already upgraded.
    UpgradeResult upgrade(bool writeConfig = true) { return UpgradeYearDatabase(ctx, writeConfig); }
    // user_version is an integer SQLite keeps in the database file itself. It is 0 in a new file,
    // and the upgrade sets it to kUpgradedUserVersion as its mark.
    int userVersion() { return value(QStringLiteral("PRAGMA user_version")).toInt(); }
};

// Every row of every table and the whole schema, to tell whether a run
// changed anything. The report template tables are left out when asked.
QStringList dump(Database& db, bool withReportTables) {
    QStringList out;
    // Each object's CREATE text goes into the result, so an added column or index shows up even
    // when no row changed.
    QSqlQuery tables = db.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    QStringList names;
    while (tables.next()) {
        out << tables.value(0).toString() + QLatin1Char(' ') + tables.value(2).toString();
        // Only tables have their rows read below; views and indexes are covered by their SQL text
        // alone.
        if (tables.value(0).toString() == QLatin1String("table")) names << tables.value(1).toString();
    }
    for (const QString& t : names) {
        // Only the rows of tables whose name starts with a small "z" are left out. Their CREATE
        // text is already in the list, so a change to their columns is still noticed.
        if (!withReportTables && t.startsWith(QLatin1Char('z'))) continue;
        QSqlQuery rows = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.record().count(); ++i)
                fields << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
            out << t + QLatin1String(": ") + fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next()) names << q.value(0).toString();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// it. Each run builds its own YearFile, so no state passes between tests. Most slots call
// upgrade(), often twice with edits in between to see what a repeat keeps; those about when the
// upgrade runs, or how it fails, go through bringYearDatabaseUpToDate.
class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void addsEveryColumnAndTable() {
        YearFile y;
        const UpgradeResult r = y.upgrade();
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(y.userVersion(), kUpgradedUserVersion);
        QVERIFY(isYearDatabaseUpgraded(y.ctx));

        // Pairs of a table and the columns it must have afterwards. For NDScript, RPLMast and
        // TrdBank the check covers the whole table, which the upgrade creates when it is missing.
        const QList<QPair<const char*, const char*>> added = {
            {"Brokerage", "ScpType RPFlag DCount FixRate"},
            {"ChrgMast", "ScpType RPFlag ExmpFlag"},
            {"ChrgReg", "ScpType RPFlag"},
            {"ScriptEquity", "ISIN"},
            {"MrgnReg", "IntialMrgn ExposureMrgn ExRcpt"},
            {"CmsnMast", "LdgrPosting StartDt EndDt"},
            {"CmsnReg", "PostFlag CmsnCode"},
            {"Trade", "OrdTime DCount TExCode TScpCD ISIN"},
            {"vTrade", "TExCode TScpCD ISIN"},
            {"vMrgnRpt", "FamilyCode"},
            {"vTrdImp", "UID TExCode TScpCD ISIN BrokerCode"},
            {"Party", "ChrgCode RPLCode"},
            {"vPNL", "PYBalance"},
            {"vBS", "PYBalance"},
            {"TrmnlMast", "BrokerCode"},
            {"NDScript", "NDKey ExCode ScpCode ScpName NDSDt NDEDt"},
            {"RPLMast", "RPLId ExCode RPLCode Type GLCode GLName RPLRate StartDt EndDt CrossPosting RevPosting RevBrkg"},
            {"TrdBank", "ExCode SettCode TrdDate TrdNo OrdNo"},
        };
        for (const auto& [table, columns] : added)
            for (const QString& c : words(columns))
                QVERIFY2(y.db().columnExists(QLatin1String(table), c), qPrintable(QStringLiteral("%1.%2").arg(table, c)));

        // The scratch copy of trades keeps exactly the columns of Trade.
        QCOMPARE(columnsOf(y.db(), QStringLiteral("vTrade")), columnsOf(y.db(), QStringLiteral("Trade")));
        QCOMPARE(columnsOf(y.db(), QStringLiteral("zDB")).size(), 35);
        // mid(32) takes everything from the 33rd column on, so with 35 columns this also proves
        // that the three new ones are last and in this order.
        QCOMPARE(columnsOf(y.db(), QStringLiteral("zDB")).mid(32), words("FinBal MrgnDr MrgnCr"));
        QCOMPARE(columnsOf(y.db(), QStringLiteral("zBWS")).size(), 9);
        QCOMPARE(columnsOf(y.db(), QStringLiteral("zOP")).size(), 18);
        // The row that seed() put in zBWS is gone: the upgrade leaves the scratch table empty.
        QCOMPARE(y.value(QStringLiteral("SELECT count(*) FROM zBWS")).toInt(), 0);

        // Kinds and defaults that later code relies on.
        y.exec(QStringLiteral("INSERT INTO Brokerage (BrkCode) VALUES ('N1')"));
        QCOMPARE(y.value(QStringLiteral("SELECT FixRate FROM Brokerage WHERE BrkCode = 'N1'")).toDouble(), 0.0);
        QCOMPARE(y.value(QStringLiteral("SELECT DCount FROM Brokerage WHERE BrkCode = 'N1'")).toInt(), 0);
        QCOMPARE(y.value(QStringLiteral("SELECT LdgrPosting FROM CmsnMast")).toInt(), 0);
        QCOMPARE(y.value(QStringLiteral("SELECT PostFlag FROM CmsnReg WHERE RefCode = 'P2'")).toInt(), 0);
        QCOMPARE(y.value(QStringLiteral("SELECT DCount FROM Trade")).toInt(), 0);
        QCOMPARE(y.value(QStringLiteral("SELECT ExmpFlag FROM ChrgMast")).toString(), QStringLiteral("No"));
        // In SQL, joining NULL with || makes the whole result NULL. Getting exactly "||" therefore
        // proves that all three columns hold empty strings in the row that existed before the
        // upgrade; a single NULL would read back as an empty text.
        QCOMPARE(y.value(QStringLiteral("SELECT ScpType || '|' || AcCode || '|' || ScpCode FROM Brokerage WHERE BrkCode = 'CHG1'"))
                     .toString(),
                 QStringLiteral("||"));
        y.exec(QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName) VALUES ('NSE-FO', 'R', 'T', 'G', 'N')"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPLId FROM RPLMast")).toInt(), 1);
        QCOMPARE(y.value(QStringLiteral("SELECT RPLRate FROM RPLMast")).toDouble(), 0.0);
        // RPLCode, Type, GLCode and GLName are left out here, and the insert must be refused, so a
        // rate row can't be stored with its code and ledger account missing.
        QVERIFY_THROWS_EXCEPTION(DbError, y.exec(QStringLiteral("INSERT INTO RPLMast (ExCode) VALUES ('NSE-FO')")));

        // The workstation key of the staging rows is searched by index.
        QSqlQuery plan = y.db().exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM vTrdImp WHERE UID = ?"), {QStringLiteral("WS1")});
        QVERIFY(plan.next());
        QVERIFY2(plan.value(3).toString().contains(QLatin1String("USING INDEX")), qPrintable(plan.value(3).toString()));
    }

    void writesConfigIniKeys() {
        YearFile y;
        QFile::copy(fixture(QStringLiteral("Config-before.ini")), y.config());
        // QFile::copy carries over the permissions of the source, so a fixture checked out
        // read-only would give a Config.ini the upgrade can't write.
        QFile::setPermissions(y.config(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(y.upgrade().ok);
        // Comparing bytes, not keys, also holds the upgrade to keeping the other sections, the
        // order of lines and the line endings.
        QCOMPARE(readBytes(y.config()), readBytes(fixture(QStringLiteral("Config-after.ini"))));
    }

    void writesConfigIniWhereThereWasNone() {
        YearFile y;
        QVERIFY(y.upgrade().ok);
        const QList<std::array<const char*, 3>> keys = {
            {"NSE-FO", "Symbol", "1"},       {"NSE-FO", "Type", "2"},         {"NSE-FO", "Percent", "13"},
            {"BSE-EQ", "T2TGrp", "T, Z, XT,"}, {"NSE-EQ", "T2TGrp", "BE,BZ,"}, {"NSE-FO", "TradeCombo", "N"},
            {"Setup", "Version", "7.00"},
        };
        for (const auto& [section, key, v] : keys)
            QCOMPARE(ReadINI(QLatin1String(section), QLatin1String(key), y.config()), QLatin1String(v));
        // split() keeps empty parts, so 22 parts means 21 commas, and a comma at the end of the
        // list would count as one more part.
        QCOMPARE(ReadINI(QStringLiteral("MCX"), QStringLiteral("ExmpScp"), y.config()).split(QLatin1Char(',')).size(), 22);
        QCOMPARE(ReadINI(QStringLiteral("NCDEX"), QStringLiteral("ExmpScp"), y.config()).split(QLatin1Char(',')).size(), 19);
    }

    void secondRunChangesNothingButScratchAndConfig() {
        YearFile y;
        QVERIFY(y.upgrade().ok);
        // Work done after the first run, including rows in the new tables.
        y.exec(QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode, NDSDt, NDEDt) VALUES ('NSE-EQ', 'ACC', '01/05/2008', '07/05/2008')"));
        y.exec(QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate, RevBrkg) "
                              "VALUES ('NSE-FO', 'RM1', 'Brkg', 'R1', 'Remisier', 40, 'Owner')"));
        y.exec(QStringLiteral("INSERT INTO TrdBank (ExCode, TrdNo) VALUES ('NSE-FO', '77')"));
        y.exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID, BrokerCode) VALUES ('77', 'WS1', 'BRK')"));
        y.exec(QStringLiteral("UPDATE Trade SET OrdTime = '09:15:00', ISIN = 'INE001A01036'"));
        y.exec(QStringLiteral("UPDATE Brokerage SET FixRate = 2.5, ScpType = 'FUTIDX', RPFlag = 'No'"));
        // Rows are put into zDB and zOP so that the zero counts after the second run show them
        // being cleared again, not merely still empty from the first.
        y.exec(QStringLiteral("INSERT INTO zDB (TradeID, FinBal) VALUES ('1', 10)"));
        y.exec(QStringLiteral("INSERT INTO zOP (PtyCode) VALUES ('P1')"));
        WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("Symbol"), QStringLiteral("4"), y.config());
        WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("TradeCombo"), QStringLiteral("Y"), y.config());

        // Taken after the edits above, so the comparison covers the user's rows in new tables and
        // the values typed into new columns as well as the old data.
        const QStringList before = dump(y.db(), false);
        const UpgradeResult r = y.upgrade();
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(dump(y.db(), false), before);
        for (const char* z : {"zBWS", "zDB", "zOP"})
            QCOMPARE(y.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(z))).toInt(), 0);
        // Unlike the database values, the Config.ini keys are written afresh on each run: Symbol
        // goes from 4 back to 1 and TradeCombo from Y back to N.
        QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("Symbol"), y.config()), QStringLiteral("1"));
        QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("TradeCombo"), y.config()), QStringLiteral("N"));
    }

    // RPFlag of existing rows comes from OpBrkg in the Setup section, and falls back to "Yes" when
    // the file, the key or its value is missing.
    void rpFlagOfExistingRows_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Config.ini") << QString() << QByteArray() << "Yes";
        QTest::newRow("key missing") << QString() << QByteArray("[Setup]\r\nCmp=1\r\n") << "Yes";
        QTest::newRow("key blank") << QString() << QByteArray("[Setup]\r\nOpBrkg=\r\n") << "Yes";
        QTest::newRow("No") << QString() << QByteArray("[Setup]\r\nOpBrkg=No\r\n") << "No";
        // The quote has to arrive in the tables unchanged, which fails if the value is pasted
        // unescaped into the SQL text.
        QTest::newRow("value with a quote") << QString() << QByteArray("[Setup]\r\nOpBrkg=N'o\r\n") << "N'o";
        QTest::newRow("company 2 reads its own key")
            << "02" << QByteArray("[Setup]\r\nOpBrkg=Yes\r\n02OpBrkg=No\r\n") << "No";
        // There is no 02OpBrkg here, so company 2 gets the default "Yes"; the "No" stored under
        // the plain key must not be used in its place.
        QTest::newRow("company 2 ignores company 1's key")
            << "02" << QByteArray("[Setup]\r\nOpBrkg=No\r\n") << "Yes";
    }
    void rpFlagOfExistingRows() {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        YearFile y;
        y.ctx.vIniPrefix = prefix;
        // "02" becomes company number 2, which keeps the number and the key prefix in step. Both
        // must be set before the upgrade reads Config.ini.
        y.ctx.vCompanyNo = prefix.isEmpty() ? 1 : prefix.toInt();
        if (!ini.isEmpty()) writeBytes(y.config(), ini);
        const UpgradeResult r = y.upgrade();
        QVERIFY2(r.ok, qPrintable(r.error));
        for (const char* t : {"Brokerage", "ChrgMast", "ChrgReg"})
            QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM %1").arg(QLatin1String(t))).toString(), expected);
    }

    // A rerun fills RPFlag only where it is NULL, using the OpBrkg in force at that time. The key
    // is changed to "No" between the runs, so "Yes" marks a row filled by the first run and "No"
    // one filled by the second.
    void rpFlagKeepsValues() {
        YearFile y;
        QVERIFY(y.upgrade().ok);  // OpBrkg missing: the seeded rows get "Yes"
        y.exec(QStringLiteral("INSERT INTO Brokerage (BrkCode) VALUES ('NEW')"));
        // An empty string counts as a value already set, so the second run must leave it blank.
        y.exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, RPFlag) VALUES ('SET', '')"));
        y.exec(QStringLiteral("INSERT INTO ChrgMast (ChrgCd) VALUES ('NEW')"));
        y.exec(QStringLiteral("INSERT INTO ChrgReg (PtyCode) VALUES ('NEW')"));
        WriteINI(QStringLiteral("Setup"), QStringLiteral("OpBrkg"), QStringLiteral("No"), y.config());
        QVERIFY(y.upgrade().ok);
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM Brokerage WHERE BrkCode = 'CHG1'")).toString(), QStringLiteral("Yes"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM Brokerage WHERE BrkCode = 'NEW'")).toString(), QStringLiteral("No"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM Brokerage WHERE BrkCode = 'SET'")).toString(), QString());
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM ChrgMast WHERE ChrgCd = 'CHG1'")).toString(), QStringLiteral("Yes"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM ChrgMast WHERE ChrgCd = 'NEW'")).toString(), QStringLiteral("No"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM ChrgReg WHERE PtyCode = 'P1'")).toString(), QStringLiteral("Yes"));
        QCOMPARE(y.value(QStringLiteral("SELECT RPFlag FROM ChrgReg WHERE PtyCode = 'NEW'")).toString(), QStringLiteral("No"));
    }

    void commissionDatesAndCodes() {
        YearFile y;
        QVERIFY(y.upgrade().ok);
        // Rows from before the upgrade get the year's dates.
        QCOMPARE(y.value(QStringLiteral("SELECT StartDt || '-' || EndDt FROM CmsnMast WHERE CmsnCode = 'CM1'")).toString(),
                 QStringLiteral("01/04/2008-31/03/2009"));
        // The client's commission code, found without regard to case.
        const QString code = QStringLiteral("SELECT CmsnCode FROM CmsnReg WHERE RefCode = ?");
        // RefCode "p1" finds party P1 despite the case and takes its CM1, not the CM9 of R1 in the
        // same row's PtyCode.
        QCOMPARE(y.value(code, {QStringLiteral("p1")}).toString(), QStringLiteral("CM1"));
        QVERIFY(y.value(code, {QStringLiteral("P2")}).isNull());  // the party has none
        QVERIFY(y.value(code, {QStringLiteral("ZZ")}).isNull());  // no such party

        y.exec(QStringLiteral("INSERT INTO CmsnMast (CmsnCode, StartDt, EndDt) VALUES ('DATED', '01/01/2009', '15/01/2009')"));
        y.exec(QStringLiteral("INSERT INTO CmsnMast (CmsnCode, StartDt, EndDt) VALUES ('OPEN', NULL, '20/02/2009')"));
        QVERIFY(y.upgrade().ok);
        const QString dates = QStringLiteral("SELECT StartDt || '-' || EndDt FROM CmsnMast WHERE CmsnCode = ?");
        QCOMPARE(y.value(dates, {QStringLiteral("DATED")}).toString(), QStringLiteral("01/01/2009-15/01/2009"));
        // One missing date is enough for both to be replaced: the NULL start becomes 01/04/2008
        // and the end moves from 20/02/2009 to 31/03/2009. DATED has both dates and keeps them.
        QCOMPARE(y.value(dates, {QStringLiteral("OPEN")}).toString(), QStringLiteral("01/04/2008-31/03/2009"));
        QCOMPARE(y.value(dates, {QStringLiteral("CM1")}).toString(), QStringLiteral("01/04/2008-31/03/2009"));
    }

    // A party's BrkCode is copied to ChrgCode when it matches a code in ChrgMast, ignoring case.
    // The copy keeps the party's own spelling, and without a match ChrgCode stays NULL.
    void chargesCodeFromBrokerageCode() {
        YearFile y;
        QVERIFY(y.upgrade().ok);
        const QString code = QStringLiteral("SELECT ChrgCode FROM Party WHERE PtyCode = ?");
        QCOMPARE(y.value(code, {QStringLiteral("P1")}).toString(), QStringLiteral("chg1"));  // "chg1" is charges code CHG1
        QVERIFY(y.value(code, {QStringLiteral("P2")}).isNull());                             // B9 is no charges code
        QVERIFY(y.value(code, {QStringLiteral("R1")}).isNull());

        y.exec(QStringLiteral("INSERT INTO Party (PtyCode, BrkCode, ChrgCode) VALUES ('P3', 'CHG1', 'OWN')"));
        y.exec(QStringLiteral("INSERT INTO Party (PtyCode, BrkCode) VALUES ('P4', 'CHG1')"));
        QVERIFY(y.upgrade().ok);
        // P3's brokerage code CHG1 would qualify, but a ChrgCode already present is not
        // overwritten. P4 was added without one and is filled by the second run.
        QCOMPARE(y.value(code, {QStringLiteral("P3")}).toString(), QStringLiteral("OWN"));
        QCOMPARE(y.value(code, {QStringLiteral("P4")}).toString(), QStringLiteral("CHG1"));
    }

    // A file that had been through part of the upgrade before: what is there
    // stays, with its rows; what is missing is added.
    void partlyUpgradedFile() {
        YearFile y;
        // An RPLMast without CrossPosting, RevPosting and RevBrkg, so the upgrade can't simply
        // skip a table that exists but has to look at its columns too.
        y.exec(QStringLiteral("CREATE TABLE RPLMast (RPLId INTEGER PRIMARY KEY AUTOINCREMENT, ExCode TEXT NOT NULL, "
                              "RPLCode TEXT NOT NULL, Type TEXT NOT NULL, GLCode TEXT NOT NULL, GLName TEXT NOT NULL, "
                              "RPLRate REAL DEFAULT 0, StartDt TEXT, EndDt TEXT)"));
        y.exec(QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate) "
                              "VALUES ('NSE-FO', 'RM1', 'Brkg', 'R1', 'Remisier', 40)"));
        y.exec(QStringLiteral("CREATE TABLE NDScript (NDKey INTEGER PRIMARY KEY AUTOINCREMENT, ExCode TEXT, ScpCode TEXT, "
                              "ScpName TEXT, NDSDt TEXT, NDEDt TEXT)"));
        y.exec(QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode) VALUES ('NSE-EQ', 'ACC')"));
        // Only the second of the five new vTrdImp columns is added beforehand, which shows in the
        // final column order checked below.
        y.exec(QStringLiteral("ALTER TABLE vTrdImp ADD COLUMN TExCode TEXT"));
        y.exec(QStringLiteral("ALTER TABLE Brokerage ADD COLUMN ScpType TEXT"));
        y.exec(QStringLiteral("UPDATE Brokerage SET ScpType = 'FUTSTK'"));

        const UpgradeResult r = y.upgrade();
        QVERIFY2(r.ok, qPrintable(r.error));
        // The old row survives and receives "Beneficiary" in the added RevBrkg. The rate reads
        // 40.0 because SQLite turns a REAL into text with its decimal part.
        QCOMPARE(y.value(QStringLiteral("SELECT RPLCode || '|' || RPLRate || '|' || RevBrkg FROM RPLMast")).toString(),
                 QStringLiteral("RM1|40.0|Beneficiary"));
        QVERIFY(y.db().columnExists(QStringLiteral("RPLMast"), QStringLiteral("CrossPosting")));
        QVERIFY(y.db().columnExists(QStringLiteral("RPLMast"), QStringLiteral("RevPosting")));
        QCOMPARE(y.value(QStringLiteral("SELECT count(*) FROM NDScript WHERE ScpCode = 'ACC'")).toInt(), 1);
        // New columns go at the end, so TExCode, already there, comes straight after the 28 base
        // columns, and UID follows it. In a file upgraded from the start UID comes first, so code
        // should address these columns by name.
        QCOMPARE(columnsOf(y.db(), QStringLiteral("vTrdImp")).mid(28), words("TExCode UID TScpCD ISIN BrokerCode"));
        QCOMPARE(y.value(QStringLiteral("SELECT ScpType FROM Brokerage")).toString(), QStringLiteral("FUTSTK"));
    }

    // Each row breaks the file in one way and gives the exact message expected, which is SQLite's
    // own text passed on unchanged.
    void failingStepChangesNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("error");
        QTest::newRow("table missing") << "DROP TABLE Trade" << false << "no such table: Trade";
        QTest::newRow("table replaced by a view")
            << "DROP TABLE Brokerage; CREATE VIEW Brokerage AS SELECT 1 AS BrkId" << false << "Cannot add a column to a view";
        // The message comes from a DROP TABLE on what is now a view, so this row fails where the
        // scratch tables are dropped to be made again.
        QTest::newRow("scratch table replaced by a view")
            << "DROP TABLE zOP; CREATE VIEW zOP AS SELECT 1 AS ExCode" << false << "use DROP VIEW to delete view zOP";
        QTest::newRow("read-only file") << QString() << true << "attempt to write a readonly database";
    }
    void failingStepChangesNothing() {
        QFETCH(QString, damage);
        QFETCH(bool, readOnly);
        QFETCH(QString, error);
        YearFile y;
        // The statements are run one at a time because the SQLite driver takes a single statement
        // per call. The read-only row has no damage text, so nothing runs for it.
        for (const QString& sql : damage.split(QStringLiteral("; "), Qt::SkipEmptyParts)) y.exec(sql);
        if (readOnly) {
            y.ctx.vDb->close();
            // The same file is reopened, so the tables and rows are in place and only the writing
            // fails.
            y.ctx.vDb->open(y.ctx.vDatabaseName, Database::Mode::ReadOnly);
        }
        // An older Version makes bringYearDatabaseUpToDate start the upgrade, and gives the test a
        // file whose bytes would change if Version were written after a failure.
        writeBytes(y.config(), "[Setup]\r\nVersion=6.50\r\n");
        const QByteArray configBefore = readBytes(y.config());
        const QByteArray fileBefore = readBytes(y.ctx.vDatabaseName);
        // The snapshots are taken after the damage, so they describe the state the failed upgrade
        // has to return to.
        const QStringList dumpBefore = dump(y.db(), true);

        const UpgradeResult r = bringYearDatabaseUpToDate(y.ctx);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        QCOMPARE(readBytes(y.config()), configBefore);
        QCOMPARE(dump(y.db(), true), dumpBefore);
        QCOMPARE(readBytes(y.ctx.vDatabaseName), fileBefore);
        QVERIFY(!isYearDatabaseUpgraded(y.ctx));
        // A depth of 0 means the failed run closed its transaction; left open, it would swallow
        // later work on the same connection.
        QCOMPARE(y.db().transactionDepth(), 0);
        // ScriptEquity is intact in every row of the data, so an ISIN column here would be the
        // remains of a step that was not undone.
        QVERIFY(!y.db().columnExists(QStringLiteral("ScriptEquity"), QStringLiteral("ISIN")));
    }

    // The database steps are skipped only when Version is 7.00 and the file carries the mark.
    // Config.ini is written only when Version is not 7.00, whatever the mark says.
    void upToDateRule_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("databaseRuns");
        QTest::addColumn<bool>("configWritten");
        QTest::newRow("no Config.ini") << QByteArray() << false << true << true;
        QTest::newRow("older version") << QByteArray("[Setup]\r\nVersion=6.50\r\n") << false << true << true;
        QTest::newRow("older version, file marked") << QByteArray("[Setup]\r\nVersion=6.50\r\n") << true << true << true;
        // The mark is missing, so the tables are upgraded, but Config.ini already says 7.00 and
        // the user's TradeCombo=Y must stay.
        QTest::newRow("7.00, file not marked")
            << QByteArray("[Setup]\r\nVersion=7.00\r\n[NSE-FO]\r\nTradeCombo=Y\r\n") << false << true << false;
        QTest::newRow("7.00, file marked")
            << QByteArray("[Setup]\r\nVersion=7.00\r\n[NSE-FO]\r\nTradeCombo=Y\r\n") << true << false << false;
    }
    void upToDateRule() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, marked);
        QFETCH(bool, databaseRuns);
        QFETCH(bool, configWritten);
        YearFile y;
        if (!ini.isEmpty()) writeBytes(y.config(), ini);
        if (marked) y.exec(QStringLiteral("PRAGMA user_version = %1").arg(kUpgradedUserVersion));
        const QByteArray configBefore = readBytes(y.config());

        const UpgradeResult r = bringYearDatabaseUpToDate(y.ctx);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(isYearDatabaseUpgraded(y.ctx));
        // The scratch row survives only when the database steps did not run.
        QCOMPARE(y.value(QStringLiteral("SELECT count(*) FROM zBWS")).toInt(), databaseRuns ? 0 : 1);
        QCOMPARE(y.db().columnExists(QStringLiteral("Trade"), QStringLiteral("ISIN")), databaseRuns);
        if (configWritten) {
            QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), y.config()), kSchemaVersion);
            QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("Symbol"), y.config()), QStringLiteral("1"));
        } else {
            QCOMPARE(readBytes(y.config()), configBefore);
        }
    }

    // Scratch tables hold only a run's workings, and the program makes them
    // when they are missing: a year file without them is upgraded all the
    // same, the tables made with the columns the upgrade gives them.
    void missingScratchTablesAreMade() {
        YearFile y;
        const QStringList scratch = words("vMrgnRpt vTrdImp vTrade vBS vPNL");
        for (const QString& t : scratch) y.exec(QStringLiteral("DROP TABLE %1").arg(t));
        const UpgradeResult r = y.upgrade();
        QVERIFY2(r.ok, qPrintable(r.error));
        for (const QString& t : scratch) QVERIFY2(y.db().tableExists(t), qPrintable(t));
        // The fourth column is taken with mid(3, 1), not by index, so a table with too few columns
        // fails the comparison where an index would run past the end of the list.
        QCOMPARE(columnsOf(y.db(), QStringLiteral("vMrgnRpt")).mid(3, 1), QStringList{"ColletMrgn"});
        QVERIFY(y.db().columnExists(QStringLiteral("vMrgnRpt"), QStringLiteral("FamilyCode")));
        // The table was made anew, so the five columns stand in the upgrade's own order, with UID
        // first, unlike in partlyUpgradedFile.
        QCOMPARE(columnsOf(y.db(), QStringLiteral("vTrdImp")).mid(28), words("UID TExCode TScpCD ISIN BrokerCode"));
        QVERIFY(y.db().columnExists(QStringLiteral("vBS"), QStringLiteral("PYBalance")));
        QVERIFY(y.db().columnExists(QStringLiteral("vPNL"), QStringLiteral("PYBalance")));
        QCOMPARE(columnsOf(y.db(), QStringLiteral("vTrade")), columnsOf(y.db(), QStringLiteral("Trade")));
        QVERIFY(isYearDatabaseUpgraded(y.ctx));
        QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), y.config()), kSchemaVersion);
    }

    // The Config.ini keys cannot be written: the upgrade says so, and
    // Version is not written, so the next start runs it again.
    void unwritableConfigIniIsReported() {
        YearFile y;
        // A folder at that path can't be opened as a file for writing, even by a user whose rights
        // override file permissions.
        QVERIFY(QDir().mkpath(y.config()));  // a folder where the file should be
        const UpgradeResult r = bringYearDatabaseUpToDate(y.ctx);
        QVERIFY(!r.ok);
        // Only the start of the message is compared, because the reason after the colon is worded
        // differently from system to system.
        QVERIFY2(r.error.startsWith(QStringLiteral("Cannot write %1: ").arg(y.config())), qPrintable(r.error));
        QVERIFY(QFileInfo(y.config()).isDir());
        // The database part is finished and marked before Config.ini is written, so a failed
        // result does not mean the year file was left as it was.
        QVERIFY(isYearDatabaseUpgraded(y.ctx));
        QVERIFY(QDir(y.config()).removeRecursively());
        // With the folder gone there is still no Version key, so the upgrade runs again over the
        // marked file and this time writes the keys.
        QVERIFY(bringYearDatabaseUpToDate(y.ctx).ok);
        QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), y.config()), kSchemaVersion);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// the class because Q_OBJECT stands in a .cpp file and the generated code needs the full class
// definition.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
