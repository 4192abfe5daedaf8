// The margin (MRG) export files: both layouts byte for byte, the counter of
// a date's exports, the clearing and trading member numbers, and the file
// written only into the installation's Export folder, whole or not at all.

#include "MarginFixture.h"

#include "Installation.h"
#include "MarginImport.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::trades;

// Each test builds its own fixture, seeds the register and ledger, queues the prompts and messages
// it expects, and then runs the export through the Export helper. The results are checked in three
// places: the returned outcome, the bytes and entries in the Export folder, and the date and
// counter kept in the configuration file. Prompts have to be queued before the run that asks for
// them, and prompter.ok() is checked after the last run to confirm the script was followed. Slots
// ending in _data supply rows to the slot of the same name, which runs once per row with a fresh
// fixture.
class TestMarginExport : public QObject {
    Q_OBJECT
private slots:
    void layoutOfExchange();
    void layouts_data();
    void layouts();
    void counterOfTheDatesExports();
    void clearingNumbersAskedUntilGiven();
    void noRecords();
    void otherExchangesWriteNothing();
    void onlyIntoTheExportFolder_data();
    void onlyIntoTheExportFolder();
    void failedWriteIsReportedAndCountsNoExport();
};

namespace {

// Dates are matched in the register as this exact text, so the two-digit month matters: the seeded
// 15/4/2008 row belongs to no export of this date.
const QString kDate = QStringLiteral("15/04/2008");

// The near-miss rows each differ from a wanted row in one respect, so a loosened filter changes
// the exported bytes. Changing a figure here also means changing the expected files.
void seed(marginfixture::Fixture& f) {
    marginfixture::insertRows(
        *f.ctx.vDb,
        QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt, "
                       "ExRcpt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {
            {"NSE-CD", "C002", "15/04/2008", "C001", 100.5, 20, 120.5, QVariant()},
            {"NSE-CD", "C002", "15/04/2008", "C002", 0, 5, 5, QVariant()},        // no initial margin
            {"NSE-CD", "C002", "15/04/2008", "C003", 1000, 200.125, 1200.125, 50},
            {"NSE-CD", "C002", "16/04/2008", "C001", 1, 1, 1, QVariant()},        // another date
            {"NSE-CD", "C001", "15/04/2008", "C001", 1, 1, 1, QVariant()},        // another settlement
            {"NSE-CD", "C002", "15/4/2008", "C001", 1, 1, 1, QVariant()},         // not the date's text
            {"BSE-CD", "B001", "15/04/2008", "C001", 100, 10, 110, 5},
            {"BSE-CD", "B001", "15/04/2008", "C004", 7.5, 2.5, 10, QVariant()},
        });
    // The balance is credits minus debits up to and including the export date, with the
    // description compared without regard to case or outer blanks. For C001 that gives 500 - 100 =
    // 400 on 15/04/2008, and 1400 a day later when the 1000 credit counts too.
    marginfixture::insertRows(
        *f.ctx.vDb,
        QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, PtyCode, CAmt, DAmt, \"Desc\") "
                       "VALUES ('Jrnl', 'JRNL', ?, ?, ?, ?, ?)"),
        {
            {"01/04/2008", "C001", 500, 0, "MARGIN"},
            {"15/04/2008", "C001", 0, 100, " margin "},
            {"16/04/2008", "C001", 1000, 0, "MARGIN"},        // after the date
            {"01/04/2008", "C001", 1000, 0, "MARGIN MONEY"},  // another description
            {"10/04/2008", "C003", 250, QVariant(), "MARGIN"}, // a blank debit counts as 0
            {"bad", "C003", 1, 0, "MARGIN"},                   // no date
        });
}

// Holds the fixture by reference, so successive exports in one test share its database, prompter
// and configuration file.
struct Export {
    marginfixture::Fixture& f;
    QString exchange, settlement, date, path;

    // The context is rebuilt on every call, so whatever carries over between exports, such as the
    // counter, has to come from the configuration file or the database.
    MarginOutcome operator()() {
        MarginExportContext c{*f.ctx.vDb, f.prompter, f.ctx.configPath(), exportFolder(f.ctx.installFolder),
                              exchange, settlement, date, path};
        return runMarginExport(c);
    }
};

// The success text begins with the full path, even when the export was given a bare file name.
QString exported(const QString& path) { return path + QStringLiteral("\r\nMRG file exported sucessfully."); }

} // namespace

void TestMarginExport::layoutOfExchange() {
    QCOMPARE(marginExportLayoutFor(QStringLiteral("NSE-CD")), MarginExportLayout::NseCd);
    QCOMPARE(marginExportLayoutFor(QStringLiteral("BSE-CD")), MarginExportLayout::Clearing);
    // Walks the whole code list, so a newly added exchange fails here if it gains a layout without
    // this test being updated.
    for (const QString& ex : kExchangeCodes)
        if (ex != QLatin1String("NSE-CD") && ex != QLatin1String("BSE-CD"))
            QCOMPARE(marginExportLayoutFor(ex), MarginExportLayout::None);
}

void TestMarginExport::layouts_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("file");
    // The file name serves twice: as the name the screen must propose for a first export, and as
    // the name of the expected file under the fixture's export directory.
    QTest::newRow("NSE-CD, eight fields") << "NSE-CD" << "C002" << "X_MRG_TM_15042008_01.CSV";
    QTest::newRow("BSE-CD, twelve fields") << "BSE-CD" << "B001" << "MARGIN_15042008_01.CSV";
}

void TestMarginExport::layouts() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, file);
    marginfixture::Fixture f;
    seed(f);
    const QString target = exportFolder(f.ctx.installFolder) + u'/' + file;
    // Only the BSE-CD layout carries the member numbers, so a prompt during the NSE-CD row would
    // be unexpected.
    if (exchange == QLatin1String("BSE-CD"))
        f.prompter.expectInput(QStringLiteral("Enter Clearing No."), QStringLiteral("CL01"))
            .expectInput(QStringLiteral("Enter Trading Member No."), QStringLiteral("TM9"));
    f.prompter.expectMessage(exported(target), Icon::None);
    // The path the screen proposes, in the Export folder made on the way.
    QVERIFY(!QFileInfo::exists(exportFolder(f.ctx.installFolder)));
    // Nothing has been exported yet, so the proposed name ends in 01 and its date part is
    // 15/04/2008 without the slashes.
    const QString proposed =
        proposedMarginPath(exportFolder(f.ctx.installFolder), exchange, QStringLiteral("MRG File"), kDate);
    QCOMPARE(proposed, target);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE((Export{f, exchange, settlement, kDate, proposed}()), MarginOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(marginfixture::readAll(target), marginfixture::readAll(marginfixture::fixture("export/" + file)));
    QCOMPARE(ReadINI(exchange, QStringLiteral("MrgnExpDate"), f.ctx.configPath()), kDate);
    QCOMPARE(ReadINI(exchange, QStringLiteral("MrgnExpCtr"), f.ctx.configPath()), QStringLiteral("01"));
    // Only the file itself is left in the folder.
    QCOMPARE(QDir(exportFolder(f.ctx.installFolder)).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

void TestMarginExport::counterOfTheDatesExports() {
    marginfixture::Fixture f;
    seed(f);
    // Exposure and debit are left null here, to show that they export as blank fields while a null
    // receipt becomes 0.00.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn) "
                                   "VALUES ('NSE-CD', 'C002', '16/04/2008', 'C009', 1)"));
    // A bare name without a folder is accepted and lands in the Export folder.
    const QString name = QStringLiteral("M.CSV");
    const QString target = exportFolder(f.ctx.installFolder) + u'/' + name;
    const auto counter = [&] { return ReadINI(QStringLiteral("NSE-CD"), QStringLiteral("MrgnExpCtr"), f.ctx.configPath()); };
    for (const QString& expected : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}) {
        f.prompter.expectMessage(exported(target));
        QCOMPARE((Export{f, "NSE-CD", "C002", kDate, name}()), MarginOutcome::Done);
        QCOMPARE(counter(), expected);
    }
    // A different date starts the count again, so the counter goes from 03 back to 01 instead of
    // on to 04.
    f.prompter.expectMessage(exported(target));
    QCOMPARE((Export{f, "NSE-CD", "C002", "16/04/2008", name}()), MarginOutcome::Done);
    QCOMPARE(counter(), QStringLiteral("01"));
    QCOMPARE(ReadINI(QStringLiteral("NSE-CD"), QStringLiteral("MrgnExpDate"), f.ctx.configPath()),
             QStringLiteral("16/04/2008"));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The file of the last export replaced the earlier one.
    QCOMPARE(marginfixture::readAll(target), QByteArray("16-APR-2008,C001,1.00,1.00,1.00,0.00,C,1400.00\r\n"
                                                    "16-APR-2008,C009,1.00,,,0.00,C,0.00\r\n"));
}

void TestMarginExport::clearingNumbersAskedUntilGiven() {
    marginfixture::Fixture f;
    seed(f);
    const QString target = exportFolder(f.ctx.installFolder) + QStringLiteral("/B.CSV");
    // A cancelled clearing number is stored empty and asked again next time.
    f.prompter.expectInput(QStringLiteral("Enter Clearing No."), std::nullopt)
        .expectInput(QStringLiteral("Enter Trading Member No."), QStringLiteral("TM9"))
        .expectMessage(exported(target));
    QCOMPARE((Export{f, "BSE-CD", "B001", kDate, target}()), MarginOutcome::Done);
    QVERIFY(marginfixture::readAll(target).startsWith("15APR2008,,TM9,C,C001,"));
    // Reading the key would give an empty string whether it is missing or stored empty, so its
    // presence is checked instead.
    QVERIFY(IniFile(f.ctx.configPath()).contains(QStringLiteral("BSE-CD"), QStringLiteral("ClearingNo")));
    // Only the clearing number is queued, because TM9 was kept from the first run.
    f.prompter.expectInput(QStringLiteral("Enter Clearing No."), QStringLiteral("CL01")).expectMessage(exported(target));
    QCOMPARE((Export{f, "BSE-CD", "B001", kDate, target}()), MarginOutcome::Done);
    // Both given: not asked again.
    f.prompter.expectMessage(exported(target));
    QCOMPARE((Export{f, "BSE-CD", "B001", kDate, target}()), MarginOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // This is the third export under another name, yet it equals the first-export file, so neither
    // counter nor file name affects the content.
    QCOMPARE(marginfixture::readAll(target),
             marginfixture::readAll(marginfixture::fixture("export/MARGIN_15042008_01.CSV")));
    // The export made with an empty clearing number counts too.
    QCOMPARE(ReadINI(QStringLiteral("BSE-CD"), QStringLiteral("MrgnExpCtr"), f.ctx.configPath()), QStringLiteral("03"));
}

void TestMarginExport::noRecords() {
    marginfixture::Fixture f;
    seed(f);
    f.prompter.expectMessage(QStringLiteral("No Records Found."), Icon::Critical);
    // The refusal comes before the folder is created and before the date is stored, as the checks
    // below require.
    QCOMPARE((Export{f, "NSE-CD", "C002", "17/04/2008", "X.CSV"}()), MarginOutcome::Refused);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(!QFileInfo::exists(exportFolder(f.ctx.installFolder)));
    QCOMPARE(ReadINI(QStringLiteral("NSE-CD"), QStringLiteral("MrgnExpDate"), f.ctx.configPath()), QString());
}

void TestMarginExport::otherExchangesWriteNothing() {
    marginfixture::Fixture f;
    seed(f);
    // No rows are seeded for these exchanges, yet no "No Records Found." message appears: the
    // missing layout settles the outcome first, silently.
    for (const QString& ex : {QStringLiteral("NSE-FO"), QStringLiteral("NCDEX"), QStringLiteral("MCX"),
                             QStringLiteral("NSE-EQ")})
        QCOMPARE((Export{f, ex, "C002", kDate, "X.CSV"}()), MarginOutcome::Nothing);
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(!QFileInfo::exists(exportFolder(f.ctx.installFolder)));
}

// The paths use placeholders because the temporary folder is known only once the test body has
// built its fixture.
void TestMarginExport::onlyIntoTheExportFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("another folder") << "<home>/X.CSV"
                                    << "The margin file is written only into the Export folder <export>; "
                                       "<home>/X.CSV is not there.";
    // This path begins with the Export folder's own text, so a plain prefix comparison would let
    // it through.
    QTest::newRow("up and out") << "<export>/../X.CSV"
                                << "The margin file is written only into the Export folder <export>; "
                                   "<export>/../X.CSV is not there.";
    // Only files directly in the Export folder are accepted, not ones deeper down.
    QTest::newRow("a sub-folder") << "<export>/sub/X.CSV"
                                  << "The margin file is written only into the Export folder <export>; "
                                     "<export>/sub/X.CSV is not there.";
    QTest::newRow("no name") << "  " << "Invalid filename.";
    QTest::newRow("a link") << "<export>/LINK.CSV"
                            << "<export>/LINK.CSV is a symbolic link; the margin file is not written through one.";
    QTest::newRow("a folder") << "<export>/DIR" << "<export>/DIR is not a file.";
}

void TestMarginExport::onlyIntoTheExportFolder() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    marginfixture::Fixture f;
    seed(f);
    const QString folder = exportFolder(f.ctx.installFolder);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/DIR")));
    const QString outside = f.dir.filePath(QStringLiteral("outside.csv"));
    // The link's target does not exist, so a write through the link would create it, and the check
    // below would find it.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/LINK.CSV")));
    const auto expand = [&](QString s) {
        return s.replace(QStringLiteral("<home>"), f.dir.path()).replace(QStringLiteral("<export>"), folder);
    };
    f.prompter.expectMessage(expand(message), Icon::Critical);
    // The seeded records would export normally, so the path alone causes the refusal.
    QCOMPARE((Export{f, "NSE-CD", "C002", kDate, expand(path)}()), MarginOutcome::Refused);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QVERIFY(!QFileInfo::exists(outside));
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("X.CSV"))));
    QCOMPARE(ReadINI(QStringLiteral("NSE-CD"), QStringLiteral("MrgnExpDate"), f.ctx.configPath()), QString());
}

void TestMarginExport::failedWriteIsReportedAndCountsNoExport() {
    marginfixture::Fixture f;
    seed(f);
    // A name the file system refuses: the write fails whoever runs it.
    const QString target = exportFolder(f.ctx.installFolder) + u'/' + QString(300, u'M') + QStringLiteral(".CSV");
    // The name has 304 characters, beyond the usual limit of 255, so even an administrator's run
    // fails. The outcome is Failed, not Refused, because the path itself passed the folder rules.
    QCOMPARE((Export{f, "NSE-CD", "C002", kDate, target}()), MarginOutcome::Failed);
    QCOMPARE(f.prompter.shown().size(), 1);
    // Only the start is compared, since the reason after the colon comes from the system and
    // varies.
    QVERIFY2(f.prompter.shown()[0].text.startsWith(target + QStringLiteral(" could not be written: ")),
             qPrintable(f.prompter.shown()[0].text));
    QCOMPARE(f.prompter.shown()[0].icon, Icon::Critical);
    // An empty list also results if the folder was never made, so this proves only that no partial
    // or temporary file remains.
    QCOMPARE(QDir(exportFolder(f.ctx.installFolder)).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(ReadINI(QStringLiteral("NSE-CD"), QStringLiteral("MrgnExpDate"), f.ctx.configPath()), QString());
}

// Runs without a GUI application, so no display is needed; the prompter stands in for the dialogs.
QTEST_GUILESS_MAIN(TestMarginExport)
#include "tst_marginexport.moc"
