// Carry forward of a settlement's open positions: the rows, prices and
// margin it writes into the same year's file or the next year's, a re-run,
// the refusals, and one transaction over both files.

#include "CarryFixture.h"

using namespace quillon;
using namespace quillon::settlement;
using carryfixture::Fixture;
using carryfixture::rowTexts;

namespace {

// One carried row as Fixture::written gives it: flag, settlement, date,
// series, name, type, option type, quantity, price, multiplier, buyer, price,
// seller, price, client code, bill flag, day count.
QString row(const QString& flag, const QString& series, const QString& qty, const QString& price,
            const QString& buyer, const QString& seller, const QString& ucc, int dayCount = 0) {
    struct S {
        const char *name, *type, *ins;
    };
    // A series used in an expectation needs an entry here; for an unlisted one the name and both
    // types come out empty.
    static const QHash<QString, S> names = {
        {"NIFTYAPR", {"NIFTY APR FUT", "FUTIDX", ""}},      {"NIFTYMAR", {"NIFTY MAR FUT", "FUTIDX", ""}},
        {"ABCAPR300CE", {"ABC APR 300 CE", "OPTSTK", "CE"}}, {"ABCMAR100PE", {"ABC MAR 100 PE", "OPTSTK", "PE"}},
        {"ABCMAR90CE", {"ABC MAR 90 CE", "OPTSTK", "CE"}},   {"NIFTYMAR2700CE", {"NIFTY MAR 2700 CE", "OPTIDX", "CE"}}};
    const S s = names.value(series);
    // The opening rows belong to the receiving settlement on its first day, the closing and expiry
    // rows to the one being carried, on the rate date.
    const bool next = flag == QLatin1String("B");
    // The one price stands three times, as the rate and as the buyer's and the seller's price, so
    // a carried row with brokerage in either side's price would not match.
    return QStringList{flag,
                       next ? "S011" : "S010",
                       next ? "27/03/2009" : "26/03/2009",
                       series,
                       QString::fromLatin1(s.name),
                       QString::fromLatin1(s.type),
                       QString::fromLatin1(s.ins),
                       qty,
                       price,
                       "1",
                       buyer,
                       price,
                       seller,
                       price,
                       ucc,
                       "0",
                       QString::number(dayCount)}
        .join(QLatin1Char('|'));
}

// The lists are compared in order with what Fixture::written() gives; sorting lets the rows below
// be written party by party.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The hand-worked carry of the fixture with client codes kept apart, at the
// April future's closing rate `apr` and the March future's final rate `mar`.
QStringList expectedClosing(const QString& apr) {
    // A continuing future is closed against CF: a party that is long stands as seller, a short one
    // as buyer. C001 holds 100 long under U1, so CF buys them. The April call has no row here; it
    // shows up only among the opening rows.
    return sorted({
        row("C", "NIFTYAPR", "100", apr, "BRK1", "CF", "U1"), row("C", "NIFTYAPR", "20", apr, "BRK1", "CF", "U2"),
        row("C", "NIFTYAPR", "120", apr, "CF", "BRK1", "V1"), row("C", "NIFTYAPR", "10", apr, "BRK1", "CF", "V2"),
        row("C", "NIFTYAPR", "100", apr, "CF", "C001", "U1"), row("C", "NIFTYAPR", "20", apr, "CF", "C001", "U2"),
        row("C", "NIFTYAPR", "30", apr, "CF", "C002", "V1"),  row("C", "NIFTYAPR", "10", apr, "CF", "C002", "V2"),
    });
}

QStringList expectedOpening(const QString& apr) {
    // The futures mirror the closing rows with buyer and seller exchanged, at the same rate, so
    // closing and reopening cancel out. The calls come in at their average cost, kept to four
    // decimals. Day counts stay 0 except for C002, the party that repeats brokerage.
    return sorted({
        row("B", "NIFTYAPR", "100", apr, "CF", "BRK1", "U1"),
        row("B", "NIFTYAPR", "20", apr, "CF", "BRK1", "U2"),
        row("B", "NIFTYAPR", "120", apr, "BRK1", "CF", "V1"),
        row("B", "NIFTYAPR", "10", apr, "CF", "BRK1", "V2"),
        // BRK1: sold 200 at 5.45, bought 50 at 6: 790 / 150.
        row("B", "ABCAPR300CE", "150", "5.2667", "CF", "BRK1", "U1"),
        row("B", "NIFTYAPR", "100", apr, "C001", "CF", "U1"),
        row("B", "NIFTYAPR", "20", apr, "C001", "CF", "U2"),
        // C001: bought 200 at 5.5001, sold 50 at 6: (1100.02 - 300) / 150.
        row("B", "ABCAPR300CE", "150", "5.3335", "C001", "CF", "U1"),
        // C002 repeats brokerage: 30 of the tranche two carries old, and the
        // 10 bought under V2 as a tranche of its own.
        row("B", "NIFTYAPR", "30", apr, "C002", "CF", "V1", 2),
        row("B", "NIFTYAPR", "10", apr, "C002", "CF", "V2", 1),
    });
}

QStringList expectedExpiry(const QString& mar) {
    // These positions end with the settlement, so they have no partner in expectedOpening(). The
    // holder of a long option sells it to CF at its worth, as C001 does with the 90 call at 2.
    // Only the March future depends on `mar`.
    return sorted({
        // The 100 put at an underlying of 92 is worth 8, the 90 call 2; the
        // 95 call is worth nothing and closes without a row.
        row("E", "ABCMAR100PE", "50", "8", "CF", "BRK1", "V1"),
        row("E", "ABCMAR90CE", "10", "2", "BRK1", "CF", "U1"),
        row("E", "NIFTYMAR", "75", mar, "BRK1", "CF", "V1"),
        row("E", "ABCMAR90CE", "10", "2", "CF", "C001", "U1"),
        row("E", "ABCMAR100PE", "50", "8", "C002", "CF", "V1"),
        row("E", "NIFTYMAR", "75", mar, "CF", "C002", "V1"),
    });
}

// MrgnReg: settlement, date, party, series, percent, debit, credit.
const QString kMarginQuery = QStringLiteral(
    "SELECT SettCode, TrdDate, PtyCode, ScpCode, ScpMrgn, DrAmt, CrAmt FROM MrgnReg ORDER BY SettCode, TrdDate, PtyCode");
const QStringList kMarginBefore = {
    "S010|25/03/2009|C001|NIFTYAPR|10|777|0",       "S010|26/03/2009|C001|NIFTYAPR|10|40500|0",
    "S010|26/03/2009|C002|NIFTYAPR|10|8266.05|0",   "S011|27/03/2009|BRK1|NIFTYAPR|10|0|55",
    "S011|27/03/2009|C001|NIFTYAPR|9|123|999",      "S011|28/03/2009|C001|NIFTYAPR|10|0|11"};
// The debit of 26/03/2009 returns as the credit of 27/03/2009: 40500 for C001 and 8266.05 for
// C002. The older debit of 777 is not carried. BRK1 has no debit to carry and ends with a credit
// of 0. C002's NULL debit is that of a row the carry adds, which sets the credit alone. The row of
// 28/03/2009 stays out of it.
const QStringList kNextMarginAfter = {
    "S011|27/03/2009|BRK1|NIFTYAPR|10|0|0",          "S011|27/03/2009|C001|NIFTYAPR|10|123|40500",
    "S011|27/03/2009|C002|NIFTYAPR|10|NULL|8266.05", "S011|28/03/2009|C001|NIFTYAPR|10|0|11"};

const QString kDone = QStringLiteral("C/f Process Completed Sucessfully.");

// CfPrc comes back as text: "-1" for a settlement carried forward, "0" for one that is not. Only
// NSE-FO is looked up, so the cash test runs its own query.
QString cfDone(Database& db, const QString& sett) {
    return db.scalar(QStringLiteral("SELECT CfPrc FROM Settlement WHERE ExCode = 'NSE-FO' AND SettCode = ?"), {sett})
        .toString();
}

} // namespace

// The tests of the run share one order: build a Fixture, fill its prices and trades, queue the
// prompts the run is expected to show, call CarryForward(), then compare the outcome, the prompts
// and the rows written. Prompts are queued before the call because the run meets them while it
// works. Where nothing may change, a snapshot of the file is taken before the run and compared
// after it.
class TstCarryForward : public QObject {
    Q_OBJECT

private slots:
    void carriesIntoTheSameYear();
    void carriesIntoTheNextYearsFile();
    void forcedFailureLeavesBothFilesAsTheyWere_data();
    void forcedFailureLeavesBothFilesAsTheyWere();
    void rerunReplacesItsEarlierRows();
    void rerunDeclinedChangesNothing();
    void continuingFutureWithoutClosingRateStopsTheRun();
    void refusals_data();
    void refusals();
    void expiringSeriesWithoutFinalRateIsSkipped();
    void positionsTogetherWithoutClientCodes();
    void cashExchangeCarriesOnlyTheMargin();
    void tranches_data();
    void tranches();
    void repeatBrokerageAndDayCount();
};

void TstCarryForward::carriesIntoTheSameYear() {
    Fixture f;
    f.prices();
    f.trades();
    f.prompter.expectMessage(kDone, Icon::Information);

    QCOMPARE(CarryForward(f.run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    QCOMPARE(Fixture::written(*f.db, "C"), expectedClosing("2755.35"));
    QCOMPARE(Fixture::written(*f.db, "B"), expectedOpening("2755.35"));
    QCOMPARE(Fixture::written(*f.db, "E"), expectedExpiry("2760.1"));

    QCOMPARE(rowTexts(*f.db, kMarginQuery),
             (QStringList{"S010|25/03/2009|C001|NIFTYAPR|10|777|0", "S010|26/03/2009|C001|NIFTYAPR|10|40500|0",
                          "S010|26/03/2009|C002|NIFTYAPR|10|8266.05|0"}
              + kNextMarginAfter));
    QCOMPARE(cfDone(*f.db, "S010"), QStringLiteral("-1"));
    QCOMPARE(cfDone(*f.db, "S011"), QStringLiteral("0"));

    // Open option quantities: C001's call bought 200 keeps 150 after the 50
    // sold; C002's worthless call keeps its 20; flat and counter-side
    // positions none.
    QCOMPARE(sorted(rowTexts(*f.db, QStringLiteral("SELECT TrdFlag, ScpCode, Buyer, Seller, Qty, BBillOpn, SBillOpn "
                                                   "FROM Trade WHERE SettCode = 'S010' AND TrdType LIKE 'OPT%'"))),
             sorted({"T|ABCAPR300CE|C001|BRK1|200|150|150", "T|ABCAPR300CE|BRK1|C001|50|0|0",
                     "T|ABCMAR100PE|BRK1|C002|50|0|0", "T|ABCMAR90CE|C001|BRK1|10|0|0",
                     "T|ABCMAR95CE|C002|BRK1|20|20|20", "E|ABCMAR100PE|CF|BRK1|50|0|0",
                     "E|ABCMAR90CE|BRK1|CF|10|0|0", "E|ABCMAR90CE|CF|C001|10|0|0",
                     "E|ABCMAR100PE|C002|CF|50|0|0"}));

    QVERIFY(f.progress.statuses.contains(QStringLiteral("Processing For S010")));
    QVERIFY(f.progress.statuses.contains(QStringLiteral("Marking open position for sett. no. - S010")));
    QVERIFY(!f.progress.running);
}

// The closing and expiry rows remain in the old year's file, while the opening rows, the credits
// and the master rows they need go to the new one.
void TstCarryForward::carriesIntoTheNextYearsFile() {
    Fixture f;
    f.prices();
    f.trades();
    f.nextYearFile();
    // A file left attached under the run's name is not written to.
    const QString stray = f.dir.filePath(QStringLiteral("stray.db"));
    // A decoy year file is attached as cfyear, the name the run gives its own target. Its snapshot
    // must be the same at the end, so a run that wrote to whatever bore that name would be caught.
    carryfixture::makeYearFile(stray, QStringLiteral("01/04/2009"), QStringLiteral("31/03/2010"));
    f.db->exec(QStringLiteral("ATTACH DATABASE ? AS cfyear"), {stray});
    const QStringList strayBefore = carryfixture::snapshot(stray);
    const QStringList currentMargin = rowTexts(*f.db, kMarginQuery);
    f.prompter.expectMessage(kDone, Icon::Information);

    QCOMPARE(CarryForward(f.run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // This year: the closing and expiry rows, and the settlement marked;
    // its margin rows (S011's included) untouched, no row brought forward.
    QCOMPARE(Fixture::written(*f.db, "C"), expectedClosing("2755.35"));
    QCOMPARE(Fixture::written(*f.db, "E"), expectedExpiry("2760.1"));
    QCOMPARE(Fixture::written(*f.db, "B"), QStringList());
    QCOMPARE(rowTexts(*f.db, kMarginQuery), currentMargin);
    QCOMPARE(cfDone(*f.db, "S010"), QStringLiteral("-1"));
    // The other year's file is detached again.
    QCOMPARE(rowTexts(*f.db, QStringLiteral("SELECT name FROM pragma_database_list WHERE name <> 'temp'")),
             QStringList{"main"});

    // A connection of its own sees committed data only, so the rows read here prove that the run's
    // transaction was finished.
    Database next;
    next.open(f.nextYearPath());
    QCOMPARE(Fixture::written(next, "B"), expectedOpening("2755.35"));
    QCOMPARE(Fixture::written(next, "C"), QStringList());
    QCOMPARE(rowTexts(next, kMarginQuery), kNextMarginAfter);
    // Series that outlive the rate date and every product come along; rows
    // already there stay as they are.
    QCOMPARE(rowTexts(next, QStringLiteral("SELECT ScpCode, ScpName, ExpiryDate, ScpType, OpType, StrikePrice, "
                                           "NseSymbol FROM Script ORDER BY ScpCode")),
             (QStringList{"ABCAPR300CE|ABC APR 300 CE|30/04/2009|OPTSTK|CE|300|ABC",
                          "NIFTYAPR|NIFTY APR FUT (KEPT)|30/04/2009|FUTIDX|NULL|0|NULL"}));
    QCOMPARE(rowTexts(next, QStringLiteral("SELECT ExCode, ScpCode, ScpName FROM ScriptEquity ORDER BY ExCode, ScpCode")),
             (QStringList{"NSE-EQ|XYZ|Xyz Ltd", "NSE-FO|ABC|Abc (kept)", "NSE-FO|NIFTY|Nifty"}));
    QCOMPARE(rowTexts(next, QStringLiteral("SELECT CfPrc FROM Settlement")), QStringList{"0"});
    QCOMPARE(carryfixture::snapshot(stray), strayBefore);
}

void TstCarryForward::forcedFailureLeavesBothFilesAsTheyWere_data() {
    QTest::addColumn<bool>("nextYear");
    QTest::addColumn<bool>("rerun");
    QTest::addColumn<bool>("triggerInNextYear");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("doing");

    // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open, so the rows
    // written before it disappear only if the run itself rolls back.
    const QString onMargin = QStringLiteral(
        "CREATE TRIGGER boom BEFORE INSERT ON MrgnReg WHEN NEW.PtyCode = 'C002' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const QString onSettlement = QStringLiteral(
        "CREATE TRIGGER boom BEFORE UPDATE ON Settlement BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    // The trigger waits for the first opening row with C001 as buyer. The message expected for it
    // names the April call, so that row comes before C001's futures.
    const QString onOpening = QStringLiteral(
        "CREATE TRIGGER boom BEFORE INSERT ON Trade WHEN NEW.TrdFlag = 'B' AND NEW.Buyer = 'C001' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    // The three flags are: target in the next year's file, a completed run beforehand, and trigger
    // placed in the next year's file. The last text is the step the error message must name.
    QTest::newRow("next year's margin row") << true << false << true << onMargin
                                            << "carrying the margin of 26/03/2009 into S011";
    QTest::newRow("next year's opening row") << true << false << true << onOpening
                                             << "party C001, series ABC APR 300 CE";
    QTest::newRow("this year's last step") << true << false << false << onSettlement
                                           << "marking the settlement carried forward";
    QTest::newRow("re-run, last step") << false << true << false << onSettlement
                                       << "marking the settlement carried forward";
}

void TstCarryForward::forcedFailureLeavesBothFilesAsTheyWere() {
    QFETCH(bool, nextYear);
    QFETCH(bool, rerun);
    QFETCH(bool, triggerInNextYear);
    QFETCH(QString, trigger);
    QFETCH(QString, doing);

    Fixture f;
    f.prices();
    f.trades();
    if (nextYear) f.nextYearFile();
    // The first run has to succeed, so the trigger comes later. With the rate moved to 2800 the
    // second run would write other prices, and rows still at 2755.35 show that the first run's
    // rows came back.
    if (rerun) {
        f.prompter.expectMessage(kDone);
        QCOMPARE(CarryForward(f.run), StepOutcome::Done);
        f.db->exec(QStringLiteral("UPDATE ScriptRate SET ScpRate = 2800 WHERE ScpCode = 'NIFTYAPR'"));
        f.prompter.expectYesNo(QStringLiteral("C/f again ?"), Answer::Yes);
    }
    Fixture::onFile(triggerInNextYear ? f.nextYearPath() : f.path(), trigger);
    const QStringList current = carryfixture::snapshot(f.path());
    const QStringList other = nextYear ? carryfixture::snapshot(f.nextYearPath()) : QStringList();

    f.prompter.expectMessage(QStringLiteral("forced failure\n\nC/f Process of settlement S010: ") + doing +
                                 QLatin1Char('.'),
                             Icon::Critical);
    QCOMPARE(CarryForward(f.run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    QCOMPARE(carryfixture::snapshot(f.path()), current);
    if (nextYear) QCOMPARE(carryfixture::snapshot(f.nextYearPath()), other);
    if (rerun) QCOMPARE(Fixture::written(*f.db, "C"), expectedClosing("2755.35"));
    QVERIFY(!f.progress.running);
    // SQLite lists temp as well once it has been used, so it is left out; main alone shows that
    // the other file is detached after a failure too.
    QCOMPARE(rowTexts(*f.db, QStringLiteral("SELECT name FROM pragma_database_list WHERE name <> 'temp'")),
             QStringList{"main"});
}

void TstCarryForward::rerunReplacesItsEarlierRows() {
    for (bool nextYear : {false, true}) {
        Fixture f;
        f.prices();
        f.trades();
        if (nextYear) f.nextYearFile();
        f.prompter.expectMessage(kDone);
        QCOMPARE(CarryForward(f.run), StepOutcome::Done);

        // Corrected rates; the second run replaces every row of the first.
        f.db->exec(QStringLiteral("UPDATE ScriptRate SET ScpRate = 2800.5 WHERE ScpCode = 'NIFTYAPR'"));
        f.db->exec(QStringLiteral("UPDATE ScriptRate SET ScpRate = 2770 WHERE ScpCode = 'NIFTYMAR'"));
        // The question comes first because S010 is already marked; with Yes the run goes through
        // to its usual closing message.
        f.prompter.expectYesNo(QStringLiteral("C/f again ?"), Answer::Yes).expectMessage(kDone);
        QCOMPARE(CarryForward(f.run), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

        QCOMPARE(Fixture::written(*f.db, "C"), expectedClosing("2800.5"));
        QCOMPARE(Fixture::written(*f.db, "E"), expectedExpiry("2770"));
        Database other;
        // The comma expression opens the second file only when there is one and then yields
        // `other`, which is declared outside so that the reference stays valid.
        Database& next = nextYear ? (other.open(f.nextYearPath()), other) : *f.db;
        QCOMPARE(Fixture::written(next, "B"), expectedOpening("2800.5"));
        // In SQLite LIMIT -1 means no limit, and OFFSET cannot stand without a LIMIT. The offset
        // of 3 passes over S010's debits, which only the shared file holds. The credits are again
        // 40500 and 8266.05, so a re-run sets them and does not add to them.
        QCOMPARE(rowTexts(next, kMarginQuery + QStringLiteral(" LIMIT -1 OFFSET ?"), {nextYear ? 0 : 3}),
                 kNextMarginAfter);
    }
}

void TstCarryForward::rerunDeclinedChangesNothing() {
    Fixture f;
    f.prices();
    f.trades();
    f.prompter.expectMessage(kDone);
    QCOMPARE(CarryForward(f.run), StepOutcome::Done);
    const QStringList before = carryfixture::snapshot(f.path());

    f.prompter.expectYesNo(QStringLiteral("C/f again ?"), Answer::No);
    QCOMPARE(CarryForward(f.run), StepOutcome::Declined);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(carryfixture::snapshot(f.path()), before);
}

void TstCarryForward::continuingFutureWithoutClosingRateStopsTheRun() {
    Fixture f;
    f.prices();
    f.trades();
    // Only the April future loses its rate. The message expected for it differs from the refusal
    // for a day without any rates, and lists the series by name and code.
    f.db->exec(QStringLiteral("DELETE FROM ScriptRate WHERE ScpCode = 'NIFTYAPR' AND ScpDate = '26/03/2009'"));
    const QStringList before = carryfixture::snapshot(f.path());

    // Used to be closed and re-opened at 0: now named, and nothing written.
    f.prompter.expectMessage(QStringLiteral("Closing rate not found on 26/03/2009 for the continuing futures below; "
                                            "nothing was carried forward.\nNIFTY APR FUT (NIFTYAPR)"),
                             Icon::Critical);
    QCOMPARE(CarryForward(f.run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(carryfixture::snapshot(f.path()), before);
}

void TstCarryForward::refusals_data() {
    // `kind` picks the one change refusals() makes to a run that would otherwise succeed; the icon
    // travels as an int and is turned back there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");

    const int critical = int(Icon::Critical);
    QTest::newRow("same settlement") << "same" << "Sauda can not c/f in same settlement." << critical;
    QTest::newRow("next settlement not after the rate date")
        << "early" << "You can not c/f sauda in previous date." << critical;
    QTest::newRow("no next settlement")
        << "nonext" << "Next settlement not found: choose the settlement that receives the positions." << critical;
    QTest::newRow("no closing rates of the day") << "norates" << "Closing Rate For 20/03/2009 Not Found." << critical;
    QTest::newRow("no carry-forward account")
        << "nocf"
        << "The carry-forward account is not set: set CfCode in the [Setup] section of Config.ini.\n"
           "Nothing was carried forward."
        << critical;
    QTest::newRow("next year's file missing")
        << "missing" << "The year file of 2009-2010 was not found: %1\nNothing was carried forward." << critical;
    QTest::newRow("next year's file is this year's")
        << "self"
        << "The year 2009-2010 names this year's own file %1: choose the next year's file.\n"
           "Nothing was carried forward."
        << critical;
    QTest::newRow("no trades") << "notrades" << "No Records Found !" << int(Icon::Exclamation);
}

void TstCarryForward::refusals() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, icon);

    Fixture f;
    f.prices();
    f.trades();
    QString file;
    // Written in lower case, s010 still counts as the same settlement as S010.
    if (kind == "same") f.run.nextSettlement = QStringLiteral("s010");
    // The first day equals the rate date of 26/03/2009; it has to be later, so equality is refused
    // as well.
    if (kind == "early") f.run.nextFirstDay = QDate(2009, 3, 26);
    if (kind == "nonext") f.run.nextSettlement.clear();
    if (kind == "norates") f.run.dateTo = QDate(2009, 3, 20);
    if (kind == "nocf") f.config(QStringLiteral("Setup"), QStringLiteral("CfCode"), QString());
    if (kind == "missing") file = f.nextYearPath();
    // The "./" makes the path differ as text from this year's own file, which must be recognised
    // all the same; the message repeats the path as it was given.
    if (kind == "self") file = f.dir.filePath(QStringLiteral("./F0108-09.db"));
    if (kind == "notrades") f.run.settlement = QStringLiteral("S099");
    if (!file.isEmpty()) {
        f.run.targetYearDatabase = file;
        f.run.yearCode = QStringLiteral("2009-2010");
        message = message.arg(file);
    }
    const QStringList before = carryfixture::snapshot(f.path());

    f.prompter.expectMessage(message, Icon(icon));
    QCOMPARE(CarryForward(f.run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(carryfixture::snapshot(f.path()), before);
}

void TstCarryForward::expiringSeriesWithoutFinalRateIsSkipped() {
    Fixture f;
    f.prices();
    f.trades();
    // An index option valued by the underlying row kept under its type, and
    // a stock option whose underlying has no rate of the day.
    carryfixture::insertRows(
        *f.db,
        QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, ScpType, OpType, "
                       "NseSymbol) VALUES ('NSE-FO', ?, ?, ?, '26/03/2009', ?, ?, ?)"),
        {{"NIFTYMAR2700CE", "NIFTY MAR 2700 CE", 2700, "OPTIDX", "CE", "NIFTY"},
         {"XYZMAR50PE", "XYZ MAR 50 PE", 50, "OPTSTK", "PE", "XYZ"}});
    // The index rate is found under the option type as code and NIFTY as name: 2762.5 less the
    // strike of 2700 makes the call worth 62.5. XYZ has a rate only for the day before, and an
    // older rate is not used in its place.
    carryfixture::insertRows(*f.db,
                             QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {{"NSE-FO", "OPTIDX", "NIFTY", 2762.5, "26/03/2009"},
                              {"NSE-FO", "OPTSTK", "XYZ", 40, "25/03/2009"}});
    carryfixture::insertRows(*f.db, carryfixture::kTradeColumns,
                             {{"NSE-FO", "S010", "16/03/2009", "T", "OPTIDX", "CE", "NIFTYMAR2700CE",
                               "NIFTY MAR 2700 CE", 2, 40, 1, "C003", 40, "BRK1", 40, "W1", 0},
                              {"NSE-FO", "S010", "16/03/2009", "T", "OPTSTK", "PE", "XYZMAR50PE", "XYZ MAR 50 PE", 5,
                               2, 1, "BRK1", 2, "C001", 2, "U1", 0}});

    const QString missing =
        QStringLiteral("Excercise rate not found, pl. import settlement price again.\nXYZ MAR 50 PE");
    // XYZ MAR 50 PE is open for BRK1 and for C001, and the message is expected twice; the run then
    // goes on to its normal end.
    f.prompter.expectMessage(missing, Icon::Critical).expectMessage(missing, Icon::Critical).expectMessage(kDone);
    QCOMPARE(CarryForward(f.run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    QStringList expiry = expectedExpiry("2760.1");
    expiry << row("E", "NIFTYMAR2700CE", "2", "62.5", "BRK1", "CF", "W1")
           << row("E", "NIFTYMAR2700CE", "2", "62.5", "CF", "C003", "W1");
    QCOMPARE(Fixture::written(*f.db, "E"), sorted(expiry));
    QCOMPARE(Fixture::written(*f.db, "C"), expectedClosing("2755.35"));
}

void TstCarryForward::positionsTogetherWithoutClientCodes() {
    Fixture f;
    f.prices();
    f.trades();
    // With MrgnUcc at "No" a party's client codes are netted into one position: BRK1's 100, 20 and
    // 10 sold against 120 bought leave 10 sold.
    f.config(QStringLiteral("NSE-FO"), QStringLiteral("MrgnUcc"), QStringLiteral("No"));
    f.prompter.expectMessage(kDone);
    QCOMPARE(CarryForward(f.run), StepOutcome::Done);

    // C001 holds 120 in all; C002 40 (30 + 10 against the older tranches:
    // all of it two carries old); BRK1 nets to 10 sold.
    const QString q = QStringLiteral("SELECT TrdFlag, Buyer, Seller, Qty, Ucc, DCount FROM Trade "
                                     "WHERE ScpCode = 'NIFTYAPR' AND TrdFlag IN ('B', 'C') AND SettCode <> 'S009' "
                                     "AND (TrdFlag = 'C' OR SettCode = 'S011') ORDER BY TrdFlag, Buyer, Seller");
    // The query leaves out S009 and takes B rows from S011 only, so what the fixture held before
    // the run does not mix in. The client code is empty in each expected row.
    QCOMPARE(rowTexts(*f.db, q), (QStringList{"B|C001|CF|120||0", "B|C002|CF|40||2", "B|CF|BRK1|10||0",
                                              "C|BRK1|CF|10||0", "C|CF|C001|120||0", "C|CF|C002|40||0"}));
}

void TstCarryForward::cashExchangeCarriesOnlyTheMargin() {
    Fixture f;
    f.prices();
    // A purchase of 100 shares in E010 that is not sold again. If the cash exchange carried
    // positions it would gain rows, yet the count of trades must stay at 1.
    carryfixture::insertRows(*f.db, carryfixture::kTradeColumns,
                             {{"NSE-EQ", "E010", "10/03/2009", "T", "EQ", "", "XYZ", "Xyz Ltd", 100, 40, 1, "C001", 40,
                               "BRK1", 40, "", 0}});
    carryfixture::insertRows(*f.db,
                             QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, "
                                            "ScpMrgn, DrAmt) VALUES ('NSE-EQ', 'E010', '26/03/2009', 'C001', 'XYZ', "
                                            "'Xyz Ltd', 20, 800)"),
                             {{}});
    f.run.exchange = QStringLiteral("NSE-EQ");
    f.run.settlement = QStringLiteral("E010");
    f.run.nextSettlement = QStringLiteral("E011");
    f.prompter.expectMessage(kDone);
    QCOMPARE(CarryForward(f.run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    QCOMPARE(rowTexts(*f.db, QStringLiteral("SELECT count(*) FROM Trade WHERE ExCode = 'NSE-EQ'")), QStringList{"1"});
    // The debit of 800 stays in E010 and comes back as a credit of 800 on the first day of E011,
    // in a new row whose debit is NULL.
    QCOMPARE(rowTexts(*f.db, QStringLiteral("SELECT SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt "
                                            "FROM MrgnReg WHERE ExCode = 'NSE-EQ' ORDER BY SettCode")),
             (QStringList{"E010|26/03/2009|C001|XYZ|Xyz Ltd|20|800|NULL",
                          "E011|27/03/2009|C001|XYZ|Xyz Ltd|20|NULL|800"}));
    QCOMPARE(rowTexts(*f.db, QStringLiteral("SELECT CfPrc FROM Settlement WHERE SettCode = 'E010'")),
             QStringList{"-1"});
}

void TstCarryForward::tranches_data() {
    QTest::addColumn<double>("netBought");
    QTest::addColumn<QString>("broughtForward");  // "quantity,age;..."
    QTest::addColumn<QString>("expected");        // "quantity,age;..."

    // Bought is positive, sold negative. The 120 sold take all of the 100 and 20 of the 50; the 30
    // left move from age 1 to 2.
    QTest::newRow("older tranches used up first") << -120.0 << "100,2;50,1" << "30,2";
    QTest::newRow("nothing brought forward") << 75.0 << "" << "75,1";
    QTest::newRow("added to, the tranches age") << 20.0 << "100,2;50,1" << "100,3;50,2;20,1";
    // A tranche of age 0 is not kept apart: 100 + 20 become one tranche of 120, with age 1.
    QTest::newRow("a tranche of age 0 takes the net") << 20.0 << "100,0" << "120,1";
    // 150 of the 200 sold use up both tranches; the other 50 open the opposite side at age 1.
    QTest::newRow("sold past every tranche") << -200.0 << "100,2;50,1" << "-50,1";
    // For short tranches the signs turn round: 30 bought reduce the 40 to 10, and ages 3 and 1
    // become 4 and 2.
    QTest::newRow("short tranches bought back") << 30.0 << "-40,3;-10,1" << "-10,4;-10,2";
    // A flat position still yields an entry: the last tranche stays with quantity 0, its age
    // raised from 1 to 2.
    QTest::newRow("flat") << -150.0 << "100,2;50,1" << "0,2";
}

void TstCarryForward::tranches() {
    QFETCH(double, netBought);
    QFETCH(QString, broughtForward);
    QFETCH(QString, expected);
    QList<BroughtForward> bf;
    // Skipping empty parts turns the empty text into an empty list rather than a tranche of 0.
    for (const QString& part : broughtForward.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        bf.append({part.section(QLatin1Char(','), 0, 0).toDouble(), part.section(QLatin1Char(','), 1).toInt()});
    QStringList got;
    for (const Tranche& t : positionTranches(netBought, bf))
        got << QString::number(t.quantity) + QLatin1Char(',') + QString::number(t.age);
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

void TstCarryForward::repeatBrokerageAndDayCount() {
    Fixture f;
    f.trades();
    QVERIFY(BFTrade_Repeat(*f.db, "NSE-FO", "C002"));
    QVERIFY(!BFTrade_Repeat(*f.db, "NSE-FO", "C001"));  // B1 repeats only on MCX
    QVERIFY(BFTrade_Repeat(*f.db, "MCX", "C001"));
    QVERIFY(!BFTrade_Repeat(*f.db, "NSE-FO", "NOBODY"));

    // The whole position, and per client code.
    QCOMPARE(BFTrade_DayCount(*f.db, "NSE-FO", "S010", "C002", "NIFTYAPR"), QStringLiteral("40,2|"));
    // Each entry is quantity, comma, age, closed by a bar. Under V1 the 30 are two carries old,
    // while the 10 under V2 are a tranche of their own at age 1. Taken together, as above, all 40
    // come out at age 2, so the carried day counts depend on whether client codes are kept apart.
    QCOMPARE(BFTrade_DayCount(*f.db, "NSE-FO", "S010", "C002", "NIFTYAPR", "V1", true), QStringLiteral("30,2|"));
    QCOMPARE(BFTrade_DayCount(*f.db, "NSE-FO", "S010", "C002", "NIFTYAPR", "V2", true), QStringLiteral("10,1|"));
    // C001 gets an age of 1 here although its opening rows carry a day count of 0: the age reaches
    // the row only for a party that repeats brokerage.
    QCOMPARE(BFTrade_DayCount(*f.db, "NSE-FO", "S010", "C001", "NIFTYAPR"), QStringLiteral("120,1|"));
}

QTEST_GUILESS_MAIN(TstCarryForward)
#include "tst_carryforward.moc"
