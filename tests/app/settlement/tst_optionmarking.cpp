// Open quantities of a settlement's option rows: which rows keep what is
// still open, by client code or by series, the firm's and the carry-forward
// account's rows, and a failure that leaves every row as it was.

#include "CarryFixture.h"

using namespace quillon;
using namespace quillon::settlement;
using carryfixture::Fixture;
using carryfixture::rowTexts;

namespace {

// Rows of a case: "flag date type buyer seller qty ucc series", one per
// line; every row of the settlement starts with BBillOpn = SBillOpn = 7.
void addRows(Database& db, const QString& rows, const QString& settlement = QStringLiteral("S010")) {
    // Nine placeholders take the settlement and then the eight fields of a line, in column order.
    // The starting mark of 7 lets a case tell a row that was never touched (7/7) from one that was
    // reset and found closed (0/0).
    QSqlQuery q = db.prepare(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdFlag, TrdDate, TrdType, Buyer, Seller, Qty, Ucc, ScpCode, Price, "
        "BuyerPrice, SellerPrice, Multiplier, BillFlag, BBillOpn, SBillOpn) "
        "VALUES ('NSE-FO', ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 1, 0, 7, 7)"));
    for (const QString& line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Fields are split at single spaces after simplified() has collapsed longer runs, so no
        // value may contain a space and no field may be left out.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        QVariantList values{settlement};
        for (const QString& v : f) values << v;
        Database::execPrepared(q, values);
    }
}

// "BBillOpn/SBillOpn" of each row in the order added.
QString openMarks(Database& db) {
    // TradeId order is the order of insertion, so a case can list its marks row by row even when
    // its dates run differently.
    QStringList out;
    for (const QString& r : rowTexts(db, QStringLiteral("SELECT BBillOpn, SBillOpn FROM Trade ORDER BY TradeId")))
        out << QString(r).replace(QLatin1Char('|'), QLatin1Char('/'));
    return out.join(QLatin1Char(' '));
}

} // namespace

// Runs the option marking on small hand-made settlements and compares the marks of every Trade row
// afterwards. The data-driven test covers how quantities are matched, and the other two cover the
// progress display and the rollback. Each builds its own Fixture, adds rows in a fixed order and
// then calls MarkOptionOpenPosition with the fixture's run, which works on settlement S010.
class TstOptionMarking : public QObject {
    Q_OBJECT

private slots:
    void marks_data();
    void marks();
    void progressNamesTheSettlement();
    void failureLeavesEveryRowAsItWas();
};

// Qt calls this before marks() because of the _data suffix and then runs marks() once per row. In
// the case with the firm and carry-forward accounts, C001 buys 10 from CF and sells 4 to CF, so 6
// stay open on its buy row. The BRK1 to BRK2 and CF to BRK1 rows have no client on either side and
// end at 0/0.
void TstOptionMarking::marks_data() {
    // The column names and types must match the QFETCH lines in marks().
    QTest::addColumn<QString>("mrgnUcc");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expected");

    // With nothing bought against them, all sells stay open at their full quantity.
    QTest::newRow("only sells") << "No"
                                << "T 02/03/2009 OPTSTK BRK1 C001 5 U1 ABC\n"
                                   "T 03/03/2009 OPTSTK BRK1 C001 7 U1 ABC\n"
                                   "T 04/03/2009 OPTSTK BRK1 C001 9 U1 ABC"
                                << "5/5 7/7 9/9";
    // The row flagged B, bought from CF, counts as a buy like the traded one, so both keep their
    // full quantity.
    QTest::newRow("only buys, brought forward too") << "No"
                                                    << "B 01/03/2009 OPTIDX C001 CF 4 U1 ABC\n"
                                                       "T 03/03/2009 OPTIDX C001 BRK1 6 U1 ABC"
                                                    << "4/4 6/6";
    // The sell of 120 takes all 100 of the first buy and 20 of the second, which leaves 30 there.
    // The sell row itself ends at 0, since the net position is a buy.
    QTest::newRow("sell closes the oldest buys") << "No"
                                                 << "T 02/03/2009 OPTSTK C001 BRK1 100 U1 ABC\n"
                                                    "T 03/03/2009 OPTSTK C001 BRK1 50 U1 ABC\n"
                                                    "T 04/03/2009 OPTSTK BRK1 C001 120 U1 ABC"
                                                 << "0/0 30/30 0/0";
    // The net is 190 - 120 = 70 and sits on the newest buys: 40 on the last and the remaining 30
    // on the one before.
    QTest::newRow("later buys stay open whole") << "No"
                                                << "T 02/03/2009 OPTSTK C001 BRK1 100 U1 ABC\n"
                                                   "T 03/03/2009 OPTSTK C001 BRK1 50 U1 ABC\n"
                                                   "T 04/03/2009 OPTSTK C001 BRK1 40 U1 ABC\n"
                                                   "T 05/03/2009 OPTSTK BRK1 C001 120 U1 ABC"
                                                << "0/0 30/30 40/40 0/0";
    // The first row added carries the later date, so it keeps the 30 while the row dated 02/03 is
    // used up first.
    QTest::newRow("walked in date order, not row order") << "No"
                                                         << "T 03/03/2009 OPTSTK C001 BRK1 50 U1 ABC\n"
                                                            "T 02/03/2009 OPTSTK C001 BRK1 100 U1 ABC\n"
                                                            "T 04/03/2009 OPTSTK BRK1 C001 120 U1 ABC"
                                                         << "30/30 0/0 0/0";
    // The mirror case: 45 bought closes the first 30 sold and 15 of the second, leaving 15 open on
    // the later sell.
    QTest::newRow("buys close the oldest sells") << "No"
                                                 << "T 02/03/2009 OPTSTK BRK1 C001 30 U1 ABC\n"
                                                    "T 03/03/2009 OPTSTK BRK1 C001 30 U1 ABC\n"
                                                    "T 04/03/2009 OPTSTK C001 BRK1 45 U1 ABC"
                                                 << "0/0 15/15 0/0";
    // Both rows must read 0/0 and not the initial 7/7, so rows of a closed position are written as
    // well.
    QTest::newRow("flat position, reset") << "No"
                                          << "T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\n"
                                             "T 03/03/2009 OPTSTK BRK1 C001 10 U1 ABC"
                                          << "0/0 0/0";
    // Equal quantities on opposite sides do not net when the series differ.
    QTest::newRow("series apart") << "No"
                                  << "T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\n"
                                     "T 03/03/2009 OPTSTK BRK1 C001 10 U1 XYZ"
                                  << "10/10 10/10";
    // The firm's account and the carry-forward account are counter sides:
    // their rows are marked only through the parties they trade with.
    QTest::newRow("firm and carry-forward accounts") << "No"
                                                     << "T 02/03/2009 OPTSTK BRK1 BRK2 10 U1 ABC\n"
                                                        "B 01/03/2009 OPTSTK C001 CF 10 U1 ABC\n"
                                                        "T 05/03/2009 OPTSTK CF C001 4 U1 ABC\n"
                                                        "T 06/03/2009 OPTSTK CF BRK1 3 U1 ABC"
                                                     << "0/0 6/6 0/0 0/0";
    // With MrgnUcc at Yes, U1 and U2 are separate positions of the same party, so the buy and the
    // sell both stay open.
    QTest::newRow("kept apart by client code") << "Yes"
                                               << "T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\n"
                                                  "T 03/03/2009 OPTSTK BRK1 C001 10 U2 ABC"
                                               << "10/10 10/10";
    // These are the same rows as in the case before. With the setting at No the client code is
    // ignored, and 10 bought against 10 sold leaves nothing.
    QTest::newRow("netted across client codes") << "No"
                                                << "T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\n"
                                                   "T 03/03/2009 OPTSTK BRK1 C001 10 U2 ABC"
                                                << "0/0 0/0";
    // The futures row keeps its 7/7, so the reset to zero must be limited to option rows as well
    // as the matching.
    QTest::newRow("futures are not marked") << "No"
                                            << "T 02/03/2009 FUTSTK C001 BRK1 10 U1 ABC\n"
                                               "T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC"
                                            << "7/7 10/10";
}

void TstOptionMarking::marks() {
    QFETCH(QString, mrgnUcc);
    QFETCH(QString, rows);
    QFETCH(QString, expected);

    Fixture f;
    // BRK2 has to be a party of the broker group before the trades are marked, or the BRK1 to BRK2
    // row would not have the firm on both sides. Group is quoted because it is an SQL keyword.
    f.db->exec(QStringLiteral("INSERT INTO Party (PtyCode, \"Group\") VALUES ('BRK2', 'BROKER')"));
    f.config(QStringLiteral("NSE-FO"), QStringLiteral("MrgnUcc"), mrgnUcc);
    // The S010 rows go in before the S009 row, which therefore comes last in TradeId order and
    // accounts for the 7/7 appended to the expected text.
    addRows(*f.db, rows);
    // Another settlement's option row keeps its marks.
    addRows(*f.db, QStringLiteral("T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC"), QStringLiteral("S009"));

    QVERIFY(MarkOptionOpenPosition(f.run));
    // Checked before the marks, so that an unexpected message is reported with its text rather
    // than as a puzzling difference in quantities.
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(openMarks(*f.db), expected + QStringLiteral(" 7/7"));
}

void TstOptionMarking::progressNamesTheSettlement() {
    Fixture f;
    addRows(*f.db, QStringLiteral("T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\nT 02/03/2009 OPTSTK C002 BRK1 10 U1 ABC"));
    QVERIFY(MarkOptionOpenPosition(f.run));
    // The caption names the settlement, and after a successful run the value must have reached the
    // maximum and the display must have stopped.
    QCOMPARE(f.progress.caption, QStringLiteral("Marking open position for sett. no. - S010"));
    QCOMPARE(f.progress.maximum, qint64(2));
    QCOMPARE(f.progress.value, qint64(2));
    QVERIFY(!f.progress.running);
}

void TstOptionMarking::failureLeavesEveryRowAsItWas() {
    Fixture f;
    addRows(*f.db, QStringLiteral("T 02/03/2009 OPTSTK C001 BRK1 10 U1 ABC\n"
                                  "T 03/03/2009 OPTSTK BRK1 C002 4 V1 XYZ"));
    // The trigger fires just when a mark of 4 is written. The reset to 0 and C001's 10 pass, and
    // C002's sell of 4 then aborts, so the failure comes after earlier updates have succeeded.
    f.db->exec(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE OF BBillOpn ON Trade "
                              "WHEN NEW.BBillOpn = 4 BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));
    // The message has to be queued before the call. It holds the database's own text and then the
    // settlement, party and series being marked, which tells the user where the run stopped.
    f.prompter.expectMessage(
        QStringLiteral("forced failure\n\nMarking open position for sett. no. - S010, party C002, series XYZ."),
        Icon::Critical);

    QVERIFY(!MarkOptionOpenPosition(f.run));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // The reset and C001's marks went back with the failure.
    QCOMPARE(openMarks(*f.db), QStringLiteral("7/7 7/7"));
    // A failed run must also stop the progress display and close its transaction; a depth above 0
    // would leave later work inside the failed one.
    QVERIFY(!f.progress.running);
    QCOMPARE(f.db->transactionDepth(), 0);
}

// The marking is tested without a window, so the main without a GUI is enough.
QTEST_GUILESS_MAIN(TstOptionMarking)
#include "tst_optionmarking.moc"
