// The funding report's questions and rows on a small year file, cell by
// cell: holdings valued at the to-date's prices, the TOTAL, LEDGER,
// HAIRCUT and NET lines, the sort orders, and Cancel on either question.

#include "ArbitrageFixture.h"
#include "SettlementFixture.h"
#include "SheetGridText.h"
#include "TestDoubles.h"
#include "VB.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "sheets/MarginFunding.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::reports::sheets;

namespace {
// The haircut question, which also tells the script helper in questions() which validity rule to
// apply, so the two question texts must stay different.
const QString kHaircut = QStringLiteral("Enter percentage (%) of Haircut.");
const QString kSort = QStringLiteral("Sort Order ? (1-Codewise, 2-Namewise)");
const QString kBadHaircut = QStringLiteral("Enter proper Haircut.");
const QString kBadSort = QStringLiteral("enter proper value.");
}

// Qt Test runs the private slots in declaration order, with initTestCase before all of them, and
// feeds each test from the slot of the same name ending in _data. The row tests read the database
// opened once at the start, while the engine test hands its path to a print engine.
class TestMarginFunding : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void questions_data();
    void questions();
    void questionsShowTitlesAndDefaults();
    void rowsByCode();
    void rowsByName();
    void noHolding();
    void requestLine();
    void reportThroughTheEngine_data();
    void reportThroughTheEngine();

private:
    // The widest request: exchange code, settlement and party filter are all empty, leaving just
    // the two dates. Tests that need less take a copy and set a single field.
    ArbitrageCriteria window() const {
        return {QString(), QString(), arbitrage_fixture::kFrom, arbitrage_fixture::kFundingTo, QString()};
    }
    // Declared before m_db so that it is destroyed after it: the database object is gone before
    // the folder and its file are removed.
    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
};

// Both fixtures write into the same file, the arbitrage rows on top of the settlement ones, and
// both finish before m_db opens it. m_path is set last, for the test that goes through the engine.
void TestMarginFunding::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("F0109-10.db"));
    settlement_fixture::makeSettlementFixture(path);
    arbitrage_fixture::addArbitrageRows(path);
    m_db.open(path);
    m_path = path;
}

// Answers given in turn (null: Cancel); the haircut and order they give,
// or a cancelled report.
void TestMarginFunding::questions_data() {
    QTest::addColumn<QStringList>("haircuts");
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<double>("haircut");
    QTest::addColumn<int>("sort");
    QTest::newRow("plain") << QStringList{"10"} << QStringList{"2"} << false << 10.0 << 2;
    // An empty text is an answer, not Cancel, so it is refused like "ten" and the question comes
    // again until 12.5. For the order, 3 and x are refused and " 1 " passes because blanks around
    // the digit are ignored.
    QTest::newRow("asked again") << QStringList{"", "ten", "12.5"} << QStringList{"3", "x", " 1 "} << false << 12.5
                                 << 1;
    // The text passes the numeric check, yet the percentage expected from it is 1, neither 15 nor
    // 1.5.
    QTest::newRow("thousands separator") << QStringList{"1,5"} << QStringList{"1"} << false << 1.0 << 1;
    // No order answers are scripted: Cancel on the haircut ends the dialogue before the second
    // question. The last two values are fillers, since a cancelled row has no answers to compare.
    QTest::newRow("cancel haircut") << QStringList{"abc", QString()} << QStringList{} << true << 0.0 << 0;
    QTest::newRow("cancel sort") << QStringList{"5"} << QStringList{"9", QString()} << true << 0.0 << 0;
}

// Builds the whole expected dialogue first, then runs the questions once against it. An empty
// problems() text means that the dialogue went as scripted.
void TestMarginFunding::questions() {
    QFETCH(QStringList, haircuts);
    QFETCH(QStringList, sorts);
    QFETCH(bool, cancelled);
    QFETCH(double, haircut);
    QFETCH(int, sort);
    ScriptedPrompter prompter;
    // Queues one question per answer and, after each refused answer, the complaint that must
    // follow it. For "3", "x", " 1 " that gives question, complaint, question, complaint,
    // question.
    auto script = [&](const QString& prompt, const QStringList& answers, const QString& complaint) {
        for (const QString& a : answers) {
            // A null string becomes nullopt, which the prompter hands back as Cancel. An empty but
            // non-null string stays an answer.
            prompter.expectInput(prompt, a.isNull() ? std::nullopt : std::optional<QString>(a));
            const bool good = prompt == kHaircut ? vb::IsNumeric(a)
                                                 : (a.trimmed() == QLatin1String("1") || a.trimmed() == QLatin1String("2"));
            // The null check is needed because Cancel also fails the validity rule, but must not
            // bring up a complaint.
            if (!a.isNull() && !good) prompter.expectMessage(complaint, Icon::Critical);
        }
    };
    script(kHaircut, haircuts, kBadHaircut);
    script(kSort, sorts, kBadSort);
    const std::optional<FundingAnswers> answers = askFundingAnswers(prompter);
    QCOMPARE(prompter.problems(), QString());
    QCOMPARE(!answers.has_value(), cancelled);
    if (answers) {
        QCOMPARE(answers->haircutPercent, haircut);
        QCOMPARE(int(answers->sort), sort);
    }
}

void TestMarginFunding::questionsShowTitlesAndDefaults() {
    ScriptedPrompter prompter;
    prompter.expectInput(kHaircut, QStringLiteral("0")).expectInput(kSort, QStringLiteral("1"));
    QVERIFY(askFundingAnswers(prompter));
    // The list holds messages as well as questions, so a size of 2 also shows that a haircut of 0
    // is accepted without complaint. The haircut question comes first.
    QCOMPARE(prompter.shown().size(), 2);
    QCOMPARE(prompter.shown().at(0).title, QStringLiteral("Enter Haircut"));
    QCOMPARE(prompter.shown().at(1).title, QStringLiteral("Sort Order ?"));
}

// Haircut 10, by code. BRK1's SBIN has no NSE-EQ price: the BSE-EQ price of
// its ISIN and the BSE-EQ code; ALPHA is priced on MCX-EQ; ACC has no price
// ("N/A"); C02's and C03's SBIN net to zero and are left out. C01's ledger
// counts its opening-book posting after the to-date but not its journal;
// C02's counts the posting under another spelling of its name; C04 is no
// "CUSTOMER": no LEDGER line.
void TestMarginFunding::rowsByCode() {
    // Each group is its holdings, an empty row, then four summary rows, where NET is TOTAL +
    // LEDGER - HAIRCUT. For C01 that is 101000 - 3771 - 10100 = 87129; the unpriced ACC adds
    // nothing to the total. A short holding gives a negative haircut, which raises NET: for BRK1
    // -111100 + 10 + 11110 = -99980. Without a LEDGER line its row stays empty, as row 42 does for
    // C04.
    const QStringList expected = {
        "5: A=BRK1:b B=Quillon Own Account:b",
        "6: B=500112 C=STATE BANK OF INDIA D=-110 E=1010 F=-111100",
        "8: B=TOTAL:b F=-111100:b",
        "9: B=LEDGER:b F=10:b",
        "10: B=HAIRCUT:b F=-11110:b",
        "11: B=NET:b F=-99980:b",
        "13: A=C01:b B=Asha Traders:b",
        "14: B=ACC C=ACC LTD D=-10 E=N/A F=N/A",
        "15: B=500112 C=STATE BANK OF INDIA D=100 E=1010 F=101000",
        "17: B=TOTAL:b F=101000:b",
        "18: B=LEDGER:b F=-3771:b",
        "19: B=HAIRCUT:b F=10100:b",
        "20: B=NET:b F=87129:b",
        "22: A=C02:b B=Bharat Kumar & Sons Investment Consultants:b",
        "23: B=NOISIN1 C=ALPHA LTD D=8 E=12 F=96",
        "25: B=TOTAL:b F=96:b",
        "26: B=LEDGER:b F=9500:b",
        "27: B=HAIRCUT:b F=9.6:b",
        "28: B=NET:b F=9586.4:b",
        "30: A=C03:b B=Chetan Shah:b",
        "31: B=NOISIN1 C=ALPHA LTD D=-8 E=12 F=-96",
        "33: B=TOTAL:b F=-96:b",
        "34: B=LEDGER:b F=-640:b",
        "35: B=HAIRCUT:b F=-9.6:b",
        "36: B=NET:b F=-726.4:b",
        "38: A=C04:b B=Aarav Mehta:b",
        "39: B=500112 C=STATE BANK OF INDIA D=10 E=1010 F=10100",
        "41: B=TOTAL:b F=10100:b",
        "43: B=HAIRCUT:b F=1010:b",
        "44: B=NET:b F=9090:b",
    };
    const FundingRows rows =
        marginFundingRows(m_db, window(), QStringLiteral("OPB"), {10, FundingSort::ByCode});
    COMPARE_LINES(gridLines(rows.grid), expected);
    // Two rows past the last NET line in row 44, which is where a further group would have
    // started.
    QCOMPARE(rows.gridEnd, 46);
}

// By name, within each group: C04 (Aarav) comes before C01 (Asha).
// Haircut 0: NET is TOTAL + LEDGER.
void TestMarginFunding::rowsByName() {
    ArbitrageCriteria c = window();
    // A comma-separated list picks single accounts, so BRK1, C02 and C03 drop out and the first
    // group still starts in row 5.
    c.partyFilter = QStringLiteral("C01,C04");
    const FundingRows rows = marginFundingRows(m_db, c, QStringLiteral("OPB"), {0, FundingSort::ByName});
    // The haircut line is printed even when it is zero. C01's NET is 101000 - 3771 = 97229.
    const QStringList expected = {
        "5: A=C04:b B=Aarav Mehta:b",
        "6: B=500112 C=STATE BANK OF INDIA D=10 E=1010 F=10100",
        "8: B=TOTAL:b F=10100:b",
        "10: B=HAIRCUT:b F=0:b",
        "11: B=NET:b F=10100:b",
        "13: A=C01:b B=Asha Traders:b",
        "14: B=ACC C=ACC LTD D=-10 E=N/A F=N/A",
        "15: B=500112 C=STATE BANK OF INDIA D=100 E=1010 F=101000",
        "17: B=TOTAL:b F=101000:b",
        "18: B=LEDGER:b F=-3771:b",
        "19: B=HAIRCUT:b F=0:b",
        "20: B=NET:b F=97229:b",
    };
    COMPARE_LINES(gridLines(rows.grid), expected);
    QCOMPARE(rows.gridEnd, 22);
}

void TestMarginFunding::noHolding() {
    ArbitrageCriteria c = window();
    c.exCode = QStringLiteral("NSE-FO");   // never a cash segment
    const FundingRows rows = marginFundingRows(m_db, c, QString(), {10, FundingSort::ByCode});
    // With no holdings the grid stays completely empty, and gridEnd keeps the row where the first
    // group would have begun.
    QCOMPARE(rows.grid.lastRow(), 0);
    QCOMPARE(rows.gridEnd, 5);
}

void TestMarginFunding::requestLine() {
    // Empty filters lose their labels too, but the date part keeps its leading blank. The
    // from-date never appears in the line, as the second case shows with 15/04/2009.
    QCOMPARE(fundingRequestLine(window()), QStringLiteral(" AS ON DATE : 17/04/2009"));
    QCOMPARE(fundingRequestLine({"NSE-EQ", "ARB01", "15/04/2009", "17/04/2009", "C0*"}),
             QStringLiteral("SETTELEMENT : ARB01 EXCODE : NSE-EQ A/C CODE : C0* AS ON DATE : 17/04/2009"));
}

// Answered, the member writes Report/Funding-<user>.xlsx, opens it and says
// so; cancelled, it writes, opens and says nothing.
void TestMarginFunding::reportThroughTheEngine_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("answered") << false;
    QTest::newRow("cancelled") << true;
}

// Runs the report by its member name, as a caller of the engine would, with every outside contact
// replaced: prompter, started programs, clock and host.
void TestMarginFunding::reportThroughTheEngine() {
    QFETCH(bool, cancel);
    QTemporaryDir home;
    // The report folder is looked for under this home, so the variable has to be set before the
    // member is invoked.
    qputenv("QUILLON_HOME", home.path().toLocal8Bit());
    ScriptedPrompter prompter;
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    // Becomes the last part of the file name, Funding-tester.xlsx.
    host.user = QStringLiteral("tester");
    quillon::reports::Print engine;
    engine.setHost(ComponentHost{&prompter, &commands, &clock, &host});
    engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, m_path, 1, 1, QStringLiteral("LPT1"), 0,
                         QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 0, QStringLiteral("Old"));
    prompter.expectInput(kHaircut, QStringLiteral("10"));
    // Cancel comes on the second question, after a valid haircut, and no closing message is
    // scripted for it.
    if (cancel) {
        prompter.expectInput(kSort, std::nullopt);
    } else {
        prompter.expectInput(kSort, QStringLiteral("1"));
        prompter.expectMessage(quillon::reports::kReportDone, Icon::Information);
    }
    // The order differs from the criteria in window(): here three empty texts come first, then the
    // two dates.
    QVariantList args = {QString(), QString(), QString(), arbitrage_fixture::kFrom, arbitrage_fixture::kFundingTo};
    // Cancelling is not a failure: the call must return true in both rows.
    QVERIFY(engine.invoke(QStringLiteral("RptMarginFunding"), args));
    QCOMPARE(prompter.problems(), QString());
    const QString path = home.path() + QStringLiteral("/Report/Funding-tester.xlsx");
    QCOMPARE(QFileInfo::exists(path), !cancel);
    QCOMPARE(commands.opened, cancel ? QStringList() : QStringList{path});
    // The setting belongs to the process and would otherwise outlast the temporary home, which is
    // removed on return.
    qunsetenv("QUILLON_HOME");
}

// A main function without a GUI application, so the tests run where there is no display. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMarginFunding)
#include "tst_marginfunding.moc"
