// The pre-printed contract notes, byte for byte on the fixture settlement:
// the five stationeries, continuation pages, charges carried to a new page,
// the contract-number counter of the year database and of the company's
// Config.ini key (a preview and a failed run take no number; a new year and
// a second company never print a number twice), the tax rate setting and an
// empty selection.

#include "Context.h"
#include "IniFile.h"
#include "Installation.h"
#include "Objects.h"
#include "PreprintedTest.h"
#include "Upgrade.h"

#include <QTemporaryDir>

using namespace preprinted_test;

namespace {

const QString kDate = QStringLiteral("01/04/2009");

// The contract numbers of a reference note file, one per page (line 11,
// columns 102 to 126).
QStringList contractNumbers(const QByteArray& file) {
    const QList<QByteArray> lines = fileLines(file);
    QStringList numbers;
    for (qsizetype page = 0; page + 10 < lines.size(); page += 48)
        numbers << QString::fromLatin1(lines[page + 10].mid(101, 25)).trimmed();
    return numbers;
}

} // namespace

class TestPreprintedContracts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void notes_data();
    void notes();
    void previewGetsTitleAndFormLength_data();
    void previewGetsTitleAndFormLength();
    void counterSequence();
    void counterGoesOnAcrossYearsAndCompanies();
    void counterKeyThatCannotBeWrittenIsSaid();
    void counterTableComesWithTheUpgrade();
    void taxRateIsASetting();
    void emptySelectionSaysNoRecords();
    void cleanup();

private:
    QString freshYear(const QString& name);
    QString config() const { return m_dir.filePath(QStringLiteral("Config.ini")); }
    // The numbers of the notes of C01, C02 and C03 on the first day, from one
    // run on a year file as a company (its key prefix) prints or previews them.
    QStringList numberNotes(const QString& yearFile, const QString& keyPrefix, const QString& printTo);

    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

QString TestPreprintedContracts::freshYear(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QFile::copy(m_db, path);
    return path;
}

// Every test finds the installation's counter keys as the fixture left them.
void TestPreprintedContracts::cleanup() {
    qputenv("QUILLON_HOME", m_dir.path().toLocal8Bit());
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("CntrctNo"), QStringLiteral("57"), config());
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("02CntrctNo"), QString(), config());
}

QStringList TestPreprintedContracts::numberNotes(const QString& yearFile, const QString& keyPrefix,
                                                 const QString& printTo) {
    RunSettings s;
    s.dbPath = yearFile;
    s.keyPrefix = keyPrefix;
    s.printTo = printTo;
    s.mode = QStringLiteral("Notepad");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    r.run(QStringLiteral("GenerateContract"),
          {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), kDate, QStringLiteral("C01,C02,C03")});
    if (!r.prompter.ok()) qWarning() << r.prompter.problems();
    return contractNumbers(readFile(QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt"))));
}

void TestPreprintedContracts::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("QUILLON_HOME", m_dir.path().toLocal8Bit());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    preprinted_fixture::addPreprintedRows(m_db);
    settlement_fixture::writeSettlementConfig(m_dir.path(), QStringLiteral("10"), QStringLiteral("1"));
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("CntrctNo"), QStringLiteral("57"),
             m_dir.filePath(QStringLiteral("Config.ini")));
}

void TestPreprintedContracts::notes_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("pageLength");
    QTest::addColumn<QString>("testCase");
    // The fixture's clients on each day: buy and sell lines, charges of the day.
    QTest::newRow("reference, day 1") << "GenerateContract" << "BRK1-C03" << kDate << 48 << "note-reference";
    QTest::newRow("reference, day 2") << "GenerateContract" << "" << "02/04/2009" << 48
                                      << "note-reference-day2";
    QTest::newRow("Qel") << "GenerateContract_Qel" << "BRK1-C03" << kDate << 48 << "note-qel";
    QTest::newRow("Dorrane") << "PreCntrct_Dorrane" << "BRK1-C03" << kDate << 48 << "note-dorrane";
    QTest::newRow("Fennick") << "PreCntrct_Fennick" << "BRK1-C03" << kDate << 48 << "note-fennick";
    QTest::newRow("Corvast") << "PreCntrct_Corvast" << "BRK1-C03" << kDate << 72 << "note-corvast";
    // 21 trades: the page fills and the note goes on with the same number.
    QTest::newRow("reference, pages fill") << "GenerateContract" << "C09" << kDate << 48
                                           << "note-reference-pages";
    QTest::newRow("Qel, pages fill") << "GenerateContract_Qel" << "C09" << kDate << 48 << "note-qel-pages";
    // 21 trades and both series on one 72-line page (32 trade lines).
    QTest::newRow("Corvast, long page") << "PreCntrct_Corvast" << "C09" << kDate << 72
                                        << "note-corvast-c09";
    // 25 charges of the day: they run over to the next pages.
    QTest::newRow("reference, charges carried") << "GenerateContract" << "C10" << kDate << 48
                                                << "note-reference-charges";
    QTest::newRow("Fennick, charges carried") << "PreCntrct_Fennick" << "C10" << kDate << 48
                                              << "note-fennick-charges";
    QTest::newRow("Dorrane, charges carried") << "PreCntrct_Dorrane" << "C10" << kDate << 48
                                              << "note-dorrane-charges";
}

// Previews, so that the numbers shown are the next ones and none is taken.
void TestPreprintedContracts::notes() {
    QFETCH(QString, member);
    QFETCH(QString, filter);
    QFETCH(QString, date);
    QFETCH(int, pageLength);
    QFETCH(QString, testCase);
    RunSettings s;
    s.dbPath = m_db;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("Notepad");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(r.run(member, {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), date, filter}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt"));
    const QByteArray actual = readFile(file);
    QCOMPARE(fileLines(actual).size() % pageLength, 0);
    QString why;
    QVERIFY2(sameAsExpected(actual, testCase, QStringLiteral("Cntrct-tester.txt"), &why), qPrintable(why));
    QCOMPARE(r.commands.opened, QStringList{file});
}

// The previewer pages a note by its stationery's length: 48 for the Qel
// note too (its text used to end each page at 43 lines), 72 for the
// 72-line stationery.
void TestPreprintedContracts::previewGetsTitleAndFormLength_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("length");
    const QString note = QStringLiteral("Detail Bill (Preprinted)");
    QTest::newRow("reference") << "GenerateContract" << "NSE-FO" << "FO0904" << note << "48";
    QTest::newRow("Qel") << "GenerateContract_Qel" << "NSE-FO" << "FO0904" << note << "48";
    QTest::newRow("Corvast") << "PreCntrct_Corvast" << "NSE-FO" << "FO0904" << "Contract1" << "72";
    QTest::newRow("cash market") << "PreContract_KDW" << "NSE-EQ" << "2009065" << note << "48";
    QTest::newRow("NCDEX") << "GenerateContractHalvet" << "NCDEX" << "N0904" << note << "48";
}

void TestPreprintedContracts::previewGetsTitleAndFormLength() {
    QFETCH(QString, member);
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, title);
    QFETCH(QString, length);
    ScriptedPrompter registration;
    QVERIFY(RegUnReg(QStringLiteral(QUILLON_BIN_DIR "/") + kPreviewLibrary, QString(), registration));
    RunSettings s;
    s.dbPath = m_db;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("InBuilt");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(r.run(member, {exchange, settlement, kDate, QStringLiteral("C01")}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    auto preview = createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
    QVERIFY(preview);
    QCOMPARE(preview->Source(), QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt")));
    QCOMPARE(preview->ReportTitle(), title);
    QCOMPARE(preview->PageLength(), length);
}

// The numbers go on from the company's key (57) in the year database and in
// the key, which follows every printed run; a preview shows the next ones and
// keeps none; a run whose print fails keeps none.
void TestPreprintedContracts::counterSequence() {
    RunSettings s;
    s.dbPath = freshYear(QStringLiteral("counter.db"));
    const QString file = QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt"));
    const QVariantList request = {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), kDate,
                                  QStringLiteral("C01,C02,C03")};
    auto run = [&](const QString& printTo, int exitCode, const QString& failure) {
        RunSettings settings = s;
        settings.printTo = printTo;
        settings.mode = QStringLiteral("Notepad");
        Request r(m_reports, settings);
        r.commands.exitCode = exitCode;
        r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
        if (!failure.isEmpty()) r.prompter.expectMessage(failure, Icon::Critical);
        r.run(QStringLiteral("GenerateContract"), request);
        if (!r.prompter.ok()) qWarning() << r.prompter.problems();
        return contractNumbers(readFile(file));
    };
    auto stored = [&] {
        Database db;
        db.open(s.dbPath, Database::Mode::ReadWrite);
        if (!db.tableExists(QStringLiteral("ContractCounter"))) return QVariant();
        return db.scalar(QStringLiteral("SELECT LastNo FROM ContractCounter WHERE ExCode = 'NSE-FO'"));
    };
    auto key = [&] { return ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("CntrctNo"), config()); };

    const QStringList first = {"58", "59", "60"};
    QCOMPARE(run(QStringLiteral("Preview"), 0, {}), first);
    QCOMPARE(run(QStringLiteral("Preview"), 0, {}), first);
    QVERIFY(!stored().isValid());
    QCOMPARE(key(), QStringLiteral("57"));
    const QString failed =
        QStringLiteral("The print command \"lp\" failed (exit status 1): the report was not printed.");
    QCOMPARE(run(QStringLiteral("Printer"), 1, failed), first);
    QVERIFY(!stored().isValid() || stored().isNull());
    QCOMPARE(key(), QStringLiteral("57"));
    QCOMPARE(run(QStringLiteral("Printer"), 0, {}), first);
    QCOMPARE(stored().toInt(), 60);
    QCOMPARE(key(), QStringLiteral("60"));
    QCOMPARE(run(QStringLiteral("Preview"), 0, {}), (QStringList{"61", "62", "63"}));
    QCOMPARE(run(QStringLiteral("Printer"), 0, {}), (QStringList{"61", "62", "63"}));
    QCOMPARE(stored().toInt(), 63);
    QCOMPARE(key(), QStringLiteral("63"));
}

// A number once printed is never printed again for the company: a new year
// file (no counter table) or a year whose table fell behind goes on from the
// company's key; the second company ("02") counts on its own key and leaves
// the first company's alone.
void TestPreprintedContracts::counterGoesOnAcrossYearsAndCompanies() {
    const QString printer = QStringLiteral("Printer");
    auto key = [&](const QString& name) { return ReadINI(QStringLiteral("NSE-FO"), name, config()); };

    const QString year1 = freshYear(QStringLiteral("counter-0809.db"));
    QCOMPARE(numberNotes(year1, QString(), printer), (QStringList{"58", "59", "60"}));
    // The next year's file, made without the counter table.
    const QString year2 = freshYear(QStringLiteral("counter-0910.db"));
    QCOMPARE(numberNotes(year2, QString(), printer), (QStringList{"61", "62", "63"}));
    QCOMPARE(key(QStringLiteral("CntrctNo")), QStringLiteral("63"));
    // Back in the old year, its table behind the company's key.
    QCOMPARE(numberNotes(year1, QString(), printer), (QStringList{"64", "65", "66"}));

    // The second company: its own key, missing at first, then its own sequence.
    const QString other = freshYear(QStringLiteral("company2-0809.db"));
    QCOMPARE(numberNotes(other, QStringLiteral("02"), QStringLiteral("Preview")), (QStringList{"1", "2", "3"}));
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("02CntrctNo"), QStringLiteral("7"), config());
    QCOMPARE(numberNotes(other, QStringLiteral("02"), printer), (QStringList{"8", "9", "10"}));
    QCOMPARE(key(QStringLiteral("02CntrctNo")), QStringLiteral("10"));
    const QString otherNext = freshYear(QStringLiteral("company2-0910.db"));
    QCOMPARE(numberNotes(otherNext, QStringLiteral("02"), printer), (QStringList{"11", "12", "13"}));
    QCOMPARE(key(QStringLiteral("02CntrctNo")), QStringLiteral("13"));
    QCOMPARE(key(QStringLiteral("CntrctNo")), QStringLiteral("66"));
    QCOMPARE(numberNotes(year2, QString(), printer), (QStringList{"67", "68", "69"}));
}

// A Config.ini that cannot be written (here: the installation folder is
// missing) does not take back notes already printed: their numbers stay in
// the year database and the failure is said after the end message.
void TestPreprintedContracts::counterKeyThatCannotBeWrittenIsSaid() {
    const QString year = freshYear(QStringLiteral("unwritable.db"));
    qputenv("QUILLON_HOME", m_dir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
    RunSettings s;
    s.dbPath = year;
    s.mode = QStringLiteral("Notepad");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    r.prompter.expectMessage(QStringLiteral("Config.ini could not be written: CntrctNo in [NSE-FO]."),
                             Icon::Critical);
    r.run(QStringLiteral("GenerateContract"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), kDate,
                                               QStringLiteral("C01,C02,C03")});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.commands.calls.size(), 1);
    Database db;
    db.open(year, Database::Mode::ReadWrite);
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastNo FROM ContractCounter WHERE ExCode = 'NSE-FO'")).toInt(), 3);
}

// The schema upgrade makes the counter table, and running it again keeps
// the numbers already taken.
void TestPreprintedContracts::counterTableComesWithTheUpgrade() {
    WorkingContext ctx;
    ctx.installFolder = m_dir.path();
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(freshYear(QStringLiteral("upgrade.db")), Database::Mode::ReadWrite);
    QVERIFY(!ctx.vDb->tableExists(QStringLiteral("ContractCounter")));
    QVERIFY(UpgradeYearDatabase(ctx, false).ok);
    QVERIFY(ctx.vDb->tableExists(QStringLiteral("ContractCounter")));
    ctx.vDb->exec(QStringLiteral("INSERT INTO ContractCounter (ExCode, LastNo) VALUES ('NSE-FO', 75)"));
    QVERIFY(UpgradeYearDatabase(ctx, false).ok);
    QCOMPARE(ctx.vDb->scalar(QStringLiteral("SELECT LastNo FROM ContractCounter WHERE ExCode = 'nse-fo'")).toInt(),
             75);
}

// The tax on brokerage of the 72-line note is [Setup] CntrctTaxRate, 12.36
// by default: C02's purchase of 50 NIFTY with 1.00 brokerage a unit has a
// brokerage amount of 50.00, so 6.18 by default and 5.00 at 10 per cent.
void TestPreprintedContracts::taxRateIsASetting() {
    const QString config = m_dir.filePath(QStringLiteral("Config.ini"));
    auto taxOfFirstLine = [&] {
        RunSettings s;
        s.dbPath = m_db;
        s.printTo = QStringLiteral("Preview");
        s.mode = QStringLiteral("Notepad");
        Request r(m_reports, s);
        r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
        r.run(QStringLiteral("PreCntrct_Corvast"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), kDate,
                                                   QStringLiteral("C02")});
        const QList<QByteArray> lines = fileLines(readFile(QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt"))));
        return QString::fromLatin1(lines.value(15).mid(158, 9)).trimmed();
    };
    QCOMPARE(taxOfFirstLine(), QStringLiteral("6.18"));
    WriteINI(QStringLiteral("Setup"), QStringLiteral("CntrctTaxRate"), QStringLiteral("10"), config);
    QCOMPARE(taxOfFirstLine(), QStringLiteral("5.00"));
    WriteINI(QStringLiteral("Setup"), QStringLiteral("CntrctTaxRate"), QStringLiteral("none"), config);
    QCOMPARE(taxOfFirstLine(), QStringLiteral("6.18"));
    WriteINI(QStringLiteral("Setup"), QStringLiteral("CntrctTaxRate"), QString(), config);
}

void TestPreprintedContracts::emptySelectionSaysNoRecords() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = freshYear(QStringLiteral("empty.db"));
    for (const QString member :
         {"GenerateContract", "GenerateContract_Qel", "PreCntrct_Dorrane", "PreCntrct_Fennick", "PreCntrct_Corvast"}) {
        for (const auto& [date, filter] : {std::pair{kDate, QStringLiteral("ZZ*")},
                                           std::pair{QStringLiteral("03/04/2009"), QString()},
                                           std::pair{kDate, QStringLiteral("') OR 1=1 --")}}) {
            Request r(reports.filePath(QStringLiteral("Report")), s);
            r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Exclamation);
            QVERIFY(r.run(member, {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), date, filter}));
            QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
            QVERIFY(r.commands.calls.isEmpty());
            QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report/Cntrct-tester.txt"))));
        }
    }
    Database db;
    db.open(s.dbPath, Database::Mode::ReadWrite);
    QVERIFY(!db.tableExists(QStringLiteral("ContractCounter")));
}

QTEST_GUILESS_MAIN(TestPreprintedContracts)
#include "tst_preprinted_contracts.moc"
