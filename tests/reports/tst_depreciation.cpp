// The depreciation report, byte for byte on a small year of its own
// (fixtures/reports/depreciation/<case>/expected.txt), its half-year
// question, its missing marker rows and a rate that is not a number.
//
// The year 01/04/2008 - 31/03/2009, half-year month 9, figures by hand:
//   FIXED ASSETS (marker FXAS)
//     COMP 60 %: 02/01/2009 30000 (the to-date's year: half, 9000.00),
//                15/04/2008 1000 (full, 600.00)
//     FURN 10 %: 15/04/2008 50000 (5000.00), 20/09/2008 10000 (month 9:
//                full, 1000.00), 01/10/2008 20000 (month 10: half,
//                1000.00), a sale of 3000 on 05/12/2008 (not listed)
//     LAND  0 %: 10/05/2008 100000 (0.00)            section 16600.00
//   CURRENT ASSETS (marker CRAS)
//     VEH  15 %: 10/08/2008 40000 (6000.00)          section  6000.00

#include "ReportCase.h"

#include "Schema.h"
#include "finance/Depreciation.h"

#include <QTemporaryDir>

using namespace quillon;

namespace {

// Builds a complete year file from nothing: base tables, parties, ledger rows and then an optional
// SQL statement, all in one transaction. The tests for broken data pass an UPDATE as the change,
// so their year differs from the normal one in a single column.
void makeDepreciationYear(const QString& path, const QString& change = {}) {
    Database db;
    db.open(path, Database::Mode::Create);
    createBaseTables(db);
    Transaction tx(db);
    // Values follow the column list of the INSERT below. The first two rows carry a marker in
    // AcShort and no rate; the asset accounts carry a rate in CmsnCode, held as text, and share
    // their Type with one of the marker rows.
    const QVariantList parties[] = {
        {"FA", "Fixed Assets", "FIXED ASSETS", "FXAS", ""},
        {"CA", "Current Assets", "CURRENT ASSETS", "CRAS", ""},
        {"FURN", "Furniture and Fixtures at Head Office", "FIXED ASSETS", "", "10"},
        {"COMP", "Computers", "FIXED ASSETS", "", "60"},
        {"LAND", "Land", "FIXED ASSETS", "", "0"},
        {"VEH", "Vehicles", "CURRENT ASSETS", "", "15"},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, CmsnCode) VALUES (?, ?, ?, ?, ?)"),
                p);
    // An amount in DAmt is an addition to the account. The FURN row with 0 there and 3000 in CAmt
    // is the sale, so it must not add to the 16600.00 of the first section.
    const QVariantList ledger[] = {
        // Dt, PtyCode, DAmt, CAmt
        {"15/04/2008", "FURN", 50000, 0}, {"20/09/2008", "FURN", 10000, 0}, {"01/10/2008", "FURN", 20000, 0},
        {"05/12/2008", "FURN", 0, 3000},  {"02/01/2009", "COMP", 30000, 0}, {"15/04/2008", "COMP", 1000, 0},
        {"10/05/2008", "LAND", 100000, 0}, {"10/08/2008", "VEH", 40000, 0},
    };
    for (const QVariantList& l : ledger)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt) "
                               "VALUES ('Jrnl', 'JV', ?, '1', ?, ?, ?)"),
                l);
    // Runs after the inserts so that an UPDATE finds its rows, and before the commit so that the
    // file never holds the unchanged state.
    if (!change.isEmpty()) db.exec(change);
    tx.commit();
}

QString configFile() {
    return configIniPath(installationFolder());
}

// Deletes the whole settings file first, so a month left by an earlier test cannot answer for this
// one. An empty value leaves no file at all, which is the state in which the report has to ask.
void setHalfYear(const QString& value) {
    QFile::remove(configFile());
    if (!value.isEmpty()) WriteINI(QStringLiteral("Depreciation"), QStringLiteral("Half Year"), value, configFile());
}

} // namespace

// The tests share one normal year, one report folder and one settings file. Tests that need other
// data build a database of their own in m_dir, so m_db stays as initTestCase() made it whatever
// order the tests run in.
class TestDepreciation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reports_data();
    void reports();
    void halfYearAskedUntilAMonth();
    void missingMarker_data();
    void missingMarker();
    void rateNotANumber();
    void halfRate_data();
    void halfRate();

private:
    // The name is the same for every request, so a test that looks at the file removes it before
    // the call. Otherwise a report from an earlier test could pass for the new one.
    QString file() const { return QDir(m_reports).filePath(QStringLiteral("Depre-tester.txt")); }
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestDepreciation::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    makeDepreciationYear(m_db);
    // setHalfYear() writes its file under the installation folder, so the folder is made before
    // the first test runs. Nothing happens when it exists already.
    QDir().mkpath(installationFolder());
}

void TestDepreciation::reports_data() {
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("year") << "year" << QByteArray();
    // Short pages without the owner block: the first section's total moves
    // to a new page.
    QTest::newRow("short-pages") << "short-pages" << QByteArray("Lengths=20/72\r\nHeader=0\r\n");
}

// With month 9 stored the report asks nothing, and the only message expected is the one for
// success. The settings of the row are written to a request file, which the engine reads like one
// from the program.
void TestDepreciation::reports() {
    QFETCH(QString, caseName);
    QFETCH(QByteArray, settings);
    setHalfYear(QStringLiteral("9"));
    QTemporaryDir iniDir;
    const QString iniPath = iniDir.filePath(QStringLiteral("request.ini"));
    {
        // The inner block ends the life of this QFile, which flushes and closes it before IniFile
        // reads the same path.
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Request]\r\n" + settings);
    }
    report_case::Request r(m_reports, m_db, IniFile(iniPath));
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QFile::remove(file());
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
    QVERIFY(r.engine.invoke(QStringLiteral("Depreciation_Calc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.commands.calls.size(), 1);

    const QByteArray actual = report_case::readAll(file());
    const QString expectedPath =
        QStringLiteral(QUILLON_FIXTURES "/reports/depreciation/") + caseName + QStringLiteral("/expected.txt");
    // With the variable set, the new report replaces the expected file and is then compared with
    // itself, so any report that is not empty passes. The changed fixture has to be read by a
    // person before it is kept.
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = report_case::readAll(expectedPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    QVERIFY2(actual == expected, qPrintable(report_case::firstDifference(actual, expected)));
}

// No month in Config.ini: asked until 1 to 12 (0 and 13 asked again), then
// written back; Cancel ends the report with nothing written.
void TestDepreciation::halfYearAskedUntilAMonth() {
    setHalfYear(QString());
    {
        report_case::Request r(m_reports, m_db, IniFile(QString{}));
        // The refused 0 brings the question back, and the missing value in the second reply stands
        // for Cancel. The check of the settings file below proves that the 0 was not saved on the
        // way.
        r.prompter.expectInput(reports::finance::kHalfYearPrompt, QStringLiteral("0"));
        r.prompter.expectInput(reports::finance::kHalfYearPrompt, std::nullopt);
        QFile::remove(file());
        QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
        QVERIFY(r.engine.invoke(QStringLiteral("Depreciation_Calc"), args));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QVERIFY(!QFile::exists(file()));
        QVERIFY(ReadINI(QStringLiteral("Depreciation"), QStringLiteral("Half Year"), configFile()).isEmpty());
    }
    // A new request with its own prompter, so the replies of the cancelled one do not count here.
    // 0 and 13 are the nearest values outside the range on either side.
    report_case::Request r(m_reports, m_db, IniFile(QString{}));
    r.prompter.expectInput(reports::finance::kHalfYearPrompt, QStringLiteral("0"));
    r.prompter.expectInput(reports::finance::kHalfYearPrompt, QStringLiteral("13"));
    r.prompter.expectInput(reports::finance::kHalfYearPrompt, QStringLiteral("9"));
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QFile::remove(file());
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
    QVERIFY(r.engine.invoke(QStringLiteral("Depreciation_Calc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(ReadINI(QStringLiteral("Depreciation"), QStringLiteral("Half Year"), configFile()), QStringLiteral("9"));
    // A month typed in must give the same bytes as the same month read from the settings file, so
    // the fixture of the year case serves here too.
    QCOMPARE(report_case::readAll(file()),
             report_case::readAll(QStringLiteral(QUILLON_FIXTURES "/reports/depreciation/year/expected.txt")));
}

// The second column says whether the first section is already in the file when the marker is
// missed. FXAS is needed before anything is written; CRAS is needed only after the fixed assets
// are done.
void TestDepreciation::missingMarker_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("firstSection");
    QTest::newRow("FXAS") << "FXAS" << false;
    QTest::newRow("CRAS") << "CRAS" << true;
}

void TestDepreciation::missingMarker() {
    QFETCH(QString, marker);
    QFETCH(bool, firstSection);
    setHalfYear(QStringLiteral("9"));
    const QString db = m_dir.filePath(QStringLiteral("no-") + marker + QStringLiteral(".db"));
    // Only the marker text is blanked and the party row stays, so the search for the short code is
    // the one thing that fails.
    makeDepreciationYear(db, QStringLiteral("UPDATE Party SET AcShort = '' WHERE AcShort = '%1'").arg(marker));
    report_case::Request r(m_reports, db, IniFile(QString{}));
    r.prompter.expectMessage(QStringLiteral("Short Code ") + marker + QStringLiteral(" not found."), Icon::Critical);
    QFile::remove(file());
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
    QVERIFY(r.engine.invoke(QStringLiteral("Depreciation_Calc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    const QByteArray written = report_case::readAll(file());
    // The section total is 9000 + 600 + 5000 + 1000 + 1000 = 16600.00. Finding it shows that the
    // fixed assets were written before the missing CRAS ended the report.
    QCOMPARE(written.contains("16600.00"), firstSection);
    if (!firstSection) QVERIFY(written.isEmpty());
}

// The rate column is text, so a word can stand in it. The message has to name the account and
// quote the value as stored, and no command may follow.
void TestDepreciation::rateNotANumber() {
    setHalfYear(QStringLiteral("9"));
    const QString db = m_dir.filePath(QStringLiteral("bad-rate.db"));
    makeDepreciationYear(db, QStringLiteral("UPDATE Party SET CmsnCode = 'ten' WHERE PtyCode = 'FURN'"));
    report_case::Request r(m_reports, db, IniFile(QString{}));
    r.prompter.expectMessage(QStringLiteral("The depreciation rate of account FURN is not a number: \"ten\"."),
                             Icon::None);
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009")};
    QVERIFY(r.engine.invoke(QStringLiteral("Depreciation_Calc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
}

// 10000 at 10 % gives 1000 for a full year and 500 for half. Month 9 is still full and month 10 is
// half; 15/01/2009 is half although month 1 is below 9, because its year is the to-date's year.
void TestDepreciation::halfRate_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("depreciation");
    QTest::newRow("month H") << "30/09/2008" << 1000.0;
    QTest::newRow("month H + 1") << "01/10/2008" << 500.0;
    QTest::newRow("to-date's year, early month") << "15/01/2009" << 500.0;
    QTest::newRow("first month") << "01/04/2008" << 1000.0;
}

void TestDepreciation::halfRate() {
    QFETCH(QString, date);
    QFETCH(double, depreciation);
    // Arguments are amount, rate in percent, date, half-year month and the year of the to-date.
    // QCOMPARE allows for rounding in doubles, so the result need not match to the last bit.
    QCOMPARE(reports::finance::additionDepreciation(10000, 10, date, 9, 2009), depreciation);
}

QTEST_MAIN(TestDepreciation)
#include "tst_depreciation.moc"
