// Year-end carry-forward of balances into a later year of the company.

#include "NewYear.h"
#include "SetupData.h"
#include "YearEndCarry.h"
#include "YearsFixture.h"

#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

// Each test builds its own fixture, so the slots share no state and can run alone or in any order.
// The runs take their balance sheet from a fixed list instead of computing one, which lets a test
// choose exactly which balances are carried. Results are then read back from the year files and
// the setup database, not just from the returned CarryResult.
class TestYearEndCarry : public QObject {
    Q_OBJECT
private slots:
    void panelOffersTheLaterYears();
    void carriesBalancesProfitAndMissingParties();
    void aSecondRunReplacesTheCarriedRows();
    // Qt Test pairs this slot with the next one by its _data suffix: it fills the table, and the
    // test body then runs once per row.
    void aFailureLeavesTargetAndSetupAsTheyWere_data();
    void aFailureLeavesTargetAndSetupAsTheyWere();
    void profitWithoutAPreviousYearsAccountIsRefused();
    void nothingToCarryIsNoCarryForward();
    void unequalBalancesAreCarriedOnlyWhenConfirmed();
    void ledgerBalancesAreCreditPositive();
};

// The open year 2008-2009 with its masters and the next year made from it.
struct CarryFixture : Fixture {
    YearRow source, target;
    QString targetPath;
    // The order matters: the masters must exist before createNewYear, and the party and journal
    // changes come after it so that the two year files differ by the time a test starts.
    CarryFixture() {
        masters();
        const NewYearResult r = createNewYear(ctx, {QStringLiteral("2009-2010"), QStringLiteral("01/04/2009"),
                                                    QStringLiteral("31/03/2010"), QStringLiteral("F0109-10.db")});
        // qFatal aborts the whole program. A QVERIFY here would only return from the constructor,
        // and the test would go on with a half-built fixture.
        if (!r.ok) qFatal("%s", qPrintable(r.message));
        const CarrySetup s = carrySetup(ctx);
        source = s.source;
        // value(0) gives a default YearRow when the list is empty, where targets[0] would assert
        // or read out of bounds.
        target = s.targets.value(0);
        targetPath = yearDatabasePath(ctx, target);
        // Parties added to the open year after the new year was made; one the
        // target renamed meanwhile.
        yearsfixture::insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES (?, ?, ?)"),
                                 {{"C002", "O'Brien & Sons", "CUSTOMER"}});
        // This connection is local to the constructor; the tests reopen the target through
        // targetPath when they need to look inside it.
        Database t;
        t.open(targetPath);
        t.exec(QStringLiteral("UPDATE Party SET PtyName = 'Abbott Limited' WHERE PtyCode = 'C001'"));
        // The target's own journal on the opening book is no carried row.
        t.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt) "
                              "VALUES ('Jrnl', 'OPN', '02/04/2009', 'J9', 'BANK', 10, 0)"));
    }
};

// A sheet that balances once carried. The GROUP line and the zero balance of C002 produce no
// ledger row, a positive balance is a credit and a negative one a debit. The PLCY profit is added
// to PLPY: 1000 + 500 = 1500. Credits are then 1500.5 + 1500 = 3000.5, equal to the BANK debit, so
// no confirmation is asked. The tag " plcy " is lower case and padded on purpose: it must still be
// recognised. Tests pick lines by index, so keep the order.
static QList<BalanceLine> yearEndLines() {
    return {{QStringLiteral("G1"), QStringLiteral("Sundry Debtors"), QStringLiteral("GROUP"), QString(), 1300.5},
            {QStringLiteral("C001"), QStringLiteral("Abbott Ltd"), QStringLiteral("CUSTOMER"), QString(), 1500.50},
            {QStringLiteral("BANK"), QStringLiteral("City Bank"), QStringLiteral("BOOK"), QString(), -3000.5},
            {QStringLiteral("C002"), QStringLiteral("O'Brien & Sons"), QStringLiteral("CUSTOMER"), QString(), 0},
            {QStringLiteral("PLCY"), QStringLiteral("Profit (Current)"), QStringLiteral("GENERAL"), QStringLiteral(" plcy "), 1000},
            {QStringLiteral("PLPY"), QStringLiteral("Profit And Loss (Prev.)"), QStringLiteral("GENERAL"), QStringLiteral("PLPY"), 500}};
}

// Wraps a list as a balance sheet source. It throws for any period but the source year's, so a
// carry-forward that asks for the target's end date or year code gets no lines. The list is
// captured by value because the lambda outlives this call.
static BalanceSheetSource fixed(QList<BalanceLine> lines) {
    return [lines](WorkingContext&, const QString& end, const QString& year) {
        if (end != QLatin1String("31/03/2009") || year != QLatin1String("2008-2009")) throw DbError(QStringLiteral("wrong year"));
        return lines;
    };
}

// Flattens each ledger row of a year file to one string with | between the fields. Ordering by
// rowid shows the rows as they were inserted, so the target's own journal J9, written by the
// fixture, comes before the carried ones. A NULL column becomes an empty field, as the party name
// does in "BANK||10|0".
static QStringList carried(const QString& path) {
    Database db;
    db.open(path, Database::Mode::ReadOnly);
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt FROM Ledger "
                                         "ORDER BY rowid"));
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 8; ++i) f << q.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// A NULL CFYear comes back as an empty string, and QCOMPARE treats that as equal to QString().
// That is how the tests check that no target was recorded.
static QString cfYear(Database& setupDb) {
    return setupDb.scalar(QStringLiteral("SELECT CFYear FROM YearManager WHERE CompanyCode = 'ABC' AND YearCode = '2008-2009'"))
        .toString();
}

void TestYearEndCarry::panelOffersTheLaterYears() {
    CarryFixture f;
    // A second later year, so that the list has an order to check and the fixed target below can
    // differ from the first entry.
    yearsfixture::insertRows(*f.ctx.vSetupDb,
                             QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, "
                                            "YearDatabase) VALUES (?, ?, ?, ?, ?)"),
                             {{"ABC", "2010-2011", "01/04/2010", "31/03/2011", "F0110-11.db"}});
    CarrySetup s = carrySetup(f.ctx);
    QCOMPARE(s.source.yearCode, QStringLiteral("2008-2009"));
    QCOMPARE(yearPeriodLabel(s.source), QStringLiteral("Date From : 01/04/2008 To 31/03/2009"));
    QCOMPARE(s.targets.size(), 2);
    QCOMPARE(s.targets[0].yearCode, QStringLiteral("2009-2010"));
    QCOMPARE(s.targets[1].yearCode, QStringLiteral("2010-2011"));
    QVERIFY(!s.fixedTarget);
    // CFYear names the second of the two later years. A fixedTarget that simply took the first
    // later year would give 2009-2010 and fail here.
    f.ctx.vSetupDb->exec(QStringLiteral("UPDATE YearManager SET CFYear = '2010-2011' WHERE YearCode = '2008-2009'"));
    s = carrySetup(f.ctx);
    QVERIFY(s.fixedTarget);
    QCOMPARE(s.fixedTarget->yearCode, QStringLiteral("2010-2011"));
    QCOMPARE(yearDatabasePath(f.ctx, *s.fixedTarget), f.yearPath(QStringLiteral("F0110-11.db")));
}

void TestYearEndCarry::carriesBalancesProfitAndMissingParties() {
    CarryFixture f;
    // The prompter has no scripted answer, as these balances agree and the run should not need
    // one.
    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(yearEndLines()), f.prompter);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, QStringLiteral("C/f Process Completed."));
    // The carried rows are dated on the first day of the target year and numbered from CFC/000001
    // in sheet order. They take the party name from the balance sheet, so C001 reads Abbott Ltd
    // here although the target's Party table says Abbott Limited.
    QCOMPARE(carried(f.targetPath),
             (QStringList{QStringLiteral("Jrnl|OPN|02/04/2009|J9|BANK||10|0"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000001|C001|Abbott Ltd|0|1500.5"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000002|BANK|City Bank|3000.5|0"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000003|PLPY|Profit And Loss (Prev.)|0|1500")}));
    QCOMPARE(cfYear(*f.ctx.vSetupDb), QStringLiteral("2009-2010"));
    Database t;
    t.open(f.targetPath, Database::Mode::ReadOnly);
    // C002 is copied even though its balance is zero: being absent from the target is enough. The
    // apostrophe in its name also checks that the copy handles quotes.
    QCOMPARE(t.scalar(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = 'C002'")).toString(),
             QStringLiteral("O'Brien & Sons"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT Type FROM Party WHERE PtyCode = 'C002'")).toString(), QStringLiteral("CUSTOMER"));
    // A party that the target already has keeps the target's name.
    QCOMPARE(t.scalar(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = 'C001'")).toString(),
             QStringLiteral("Abbott Limited"));
    QCOMPARE(r.partiesCopied, 1);
    // No database may remain attached to the source connection after the run; main and temp are
    // SQLite's own entries.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')")).toInt(), 0);
}

void TestYearEndCarry::aSecondRunReplacesTheCarriedRows() {
    CarryFixture f;
    QVERIFY(runCarryForward(f.ctx, f.source, f.target, fixed(yearEndLines()), f.prompter).ok);
    // The source now names its target; the balances changed meanwhile.
    f.source = carrySetup(f.ctx).source;
    QCOMPARE(f.source.cfYear, QStringLiteral("2009-2010"));
    QList<BalanceLine> lines = yearEndLines();
    // The new figures still agree: 900 + 1500 credit against 2400 debit. Changing only one of them
    // would bring up the confirmation question.
    lines[1].balance = 900;
    lines[2].balance = -2400;
    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(lines), f.prompter);
    QVERIFY2(r.ok, qPrintable(r.message));
    // The numbering starts again at CFC/000001 and no old carried row is left, while J9 survives
    // although it has the same type and book.
    QCOMPARE(carried(f.targetPath),
             (QStringList{QStringLiteral("Jrnl|OPN|02/04/2009|J9|BANK||10|0"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000001|C001|Abbott Ltd|0|900"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000002|BANK|City Bank|2400|0"),
                          QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000003|PLPY|Profit And Loss (Prev.)|0|1500")}));
    QCOMPARE(cfYear(*f.ctx.vSetupDb), QStringLiteral("2009-2010"));
}

// Each row makes one step of the run fail through a trigger. The code is the number that the error
// message shows in brackets: 1 for removing the earlier rows, 2 for the later steps.
void TestYearEndCarry::aFailureLeavesTargetAndSetupAsTheyWere_data() {
    QTest::addColumn<QString>("where");  // "target", "setup" or "source"
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("code");
    QTest::newRow("removing earlier rows") << "target" << "BEFORE DELETE ON Ledger" << "1";
    // PLPY is the last balance written, so the C001 and BANK rows are already in when this fails.
    // It therefore tests the undoing of a partly written set.
    QTest::newRow("writing a balance") << "target" << "BEFORE INSERT ON Ledger WHEN NEW.PtyCode = 'PLPY'" << "2";
    QTest::newRow("copying parties") << "target" << "BEFORE INSERT ON Party" << "2";
    QTest::newRow("recording the target") << "setup" << "BEFORE UPDATE ON YearManager" << "2";
}

void TestYearEndCarry::aFailureLeavesTargetAndSetupAsTheyWere() {
    QFETCH(QString, where);
    QFETCH(QString, trigger);
    QFETCH(QString, code);
    CarryFixture f;
    // An earlier run's rows are in the target: a failed run must keep them.
    QVERIFY(runCarryForward(f.ctx, f.source, f.target, fixed(yearEndLines()), f.prompter).ok);
    // Clearing CFYear makes a leaked update visible: otherwise the failed run would write the
    // value already there and the dumps would match anyway. This must come before the setup
    // trigger is installed, which fires on updates of this very table.
    f.ctx.vSetupDb->exec(QStringLiteral("UPDATE YearManager SET CFYear = NULL"));
    f.source = carrySetup(f.ctx).source;
    if (where == QLatin1String("setup")) {
        Fixture::failOn(*f.ctx.vSetupDb, trigger);
    } else {
        Database t;
        t.open(f.targetPath);
        Fixture::failOn(t, trigger);
    }
    // The first run has already copied C002, so a new missing party is needed; without C003
    // nothing would be inserted into Party and that trigger would never fire.
    yearsfixture::insertRows(*f.ctx.vDb, QStringLiteral("INSERT INTO Party (PtyCode, PtyName) VALUES (?, ?)"),
                             {{"C003", "Late Client"}});
    // The dumps are taken after the triggers and the extra party are in place, so any difference
    // later comes from the failed run alone.
    const QStringList targetBefore = yearsfixture::dump(f.targetPath);
    const QStringList setupBefore = yearsfixture::dump(f.setupPath);
    const QStringList sourceBefore = yearsfixture::dump(f.ctx.vDatabaseName);

    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(yearEndLines()), f.prompter);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("C/f Process is incomplete, pl. run again. (%1)\rError : ").arg(code)),
             qPrintable(r.message));
    QVERIFY2(r.message.contains(QLatin1String("forced failure")), qPrintable(r.message));
    QCOMPARE(yearsfixture::dump(f.targetPath), targetBefore);
    QCOMPARE(yearsfixture::dump(f.setupPath), setupBefore);
    QCOMPARE(yearsfixture::dump(f.ctx.vDatabaseName), sourceBefore);
    // A transaction left open on the source connection would affect whatever uses it next, so the
    // depth must be back to zero.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')")).toInt(), 0);
}

void TestYearEndCarry::profitWithoutAPreviousYearsAccountIsRefused() {
    CarryFixture f;
    QList<BalanceLine> lines = yearEndLines();
    // Drops the PLPY line and leaves the 1000 profit on PLCY with no account to go to. The run
    // must refuse instead of carrying the other balances without it.
    lines.removeLast();
    const QStringList targetBefore = yearsfixture::dump(f.targetPath);
    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(lines), f.prompter);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("C/f Process is incomplete, pl. run again. (2)\rError : "
                                       "No previous years profit and loss account (PLPY) to carry 1000.00 to."));
    QCOMPARE(yearsfixture::dump(f.targetPath), targetBefore);
    QCOMPARE(cfYear(*f.ctx.vSetupDb), QString());
    // Without a target nothing runs.
    QCOMPARE(runCarryForward(f.ctx, f.source, YearRow{}, fixed(lines), f.prompter).message,
             QStringLiteral("Source Year And Target Year can not be empty."));
}

// The year file's ledger (masters): C001 1500.50 Cr, BANK 200.00 Dr, and
// the opening book OPN 1300.50 Dr as the book of both postings.
void TestYearEndCarry::nothingToCarryIsNoCarryForward() {
    CarryFixture f;
    // An earlier run's rows stay, and the source names no target.
    QVERIFY(runCarryForward(f.ctx, f.source, f.target, fixed(yearEndLines()), f.prompter).ok);
    f.ctx.vSetupDb->exec(QStringLiteral("UPDATE YearManager SET CFYear = NULL"));
    f.source = carrySetup(f.ctx).source;
    const QStringList targetBefore = yearsfixture::dump(f.targetPath);
    // A balance sheet without asset or liability groups: a group line and a
    // customer without a balance.
    const QList<BalanceLine> lines = yearEndLines().mid(0, 1) + yearEndLines().mid(3, 1);
    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(lines), f.prompter);
    QVERIFY(!r.ok);
    // Separates this outcome from a user's No: the run ends by itself, without asking.
    QVERIFY(!r.declined);
    // The OPN figure is the other side of the two postings: 1500.50 credit less 200.00 debit
    // leaves 1300.50 debit on the book.
    QCOMPARE(r.message, QStringLiteral("Nothing to carry forward: the balance sheet as on 31/03/2009 holds no "
                                       "balance.\rAccounts with a balance that the balance sheet does not show: "
                                       "BANK City Bank 200.00 Dr, C001 Abbott Ltd 1500.50 Cr, OPN Opening Book "
                                       "1300.50 Dr."));
    QCOMPARE(r.rowsWritten, 0);
    QCOMPARE(yearsfixture::dump(f.targetPath), targetBefore);
    QCOMPARE(cfYear(*f.ctx.vSetupDb), QString());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestYearEndCarry::unequalBalancesAreCarriedOnlyWhenConfirmed() {
    // Only the customer is on the balance sheet; the two books are not.
    const QList<BalanceLine> lines = yearEndLines().mid(1, 1);
    // C001 is the only line carried, so the debit side is 0.00 and the difference is its whole
    // 1500.50. It is missing from the list of accounts because the sheet does show it.
    const QString question = QStringLiteral(
        "The balances to carry forward do not agree: debit 0.00, credit 1500.50, difference 1500.50.\r"
        "Accounts with a balance that the balance sheet does not show: BANK City Bank 200.00 Dr, OPN Opening Book "
        "1300.50 Dr.\r\rAre You Sure ?");
    {
        // The refusal has a fixture of its own, so the confirmed run below starts from an
        // untouched target and a fresh prompter.
        CarryFixture f;
        const QStringList targetBefore = yearsfixture::dump(f.targetPath);
        f.prompter.expectYesNo(question, Answer::No);
        const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(lines), f.prompter);
        QVERIFY(!r.ok);
        QVERIFY(r.declined);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(yearsfixture::dump(f.targetPath), targetBefore);
        QCOMPARE(cfYear(*f.ctx.vSetupDb), QString());
    }
    CarryFixture f;
    f.prompter.expectYesNo(question, Answer::Yes);
    const CarryResult r = runCarryForward(f.ctx, f.source, f.target, fixed(lines), f.prompter);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // mid(1) skips the target's own journal J9.
    QCOMPARE(carried(f.targetPath).mid(1), QStringList{QStringLiteral("Jrnl|OPN|01/04/2009|CFC/000001|C001|Abbott Ltd|0|1500.5")});
    QCOMPARE(cfYear(*f.ctx.vSetupDb), QStringLiteral("2009-2010"));
}

void TestYearEndCarry::ledgerBalancesAreCreditPositive() {
    Fixture f;
    f.masters();
    // J2 lowers C001 from 1500.50 to 1500.00. J3 is dated after the year's end; if it were
    // counted, the balance would be 501.
    yearsfixture::insertRows(*f.ctx.vDb, QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt) "
                                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {{"Jrnl", "OPN", "10/04/2008", "J2", "C001", 0.5, 0},
                              {"Jrnl", "OPN", "10/04/2009", "J3", "C001", 999, 0}});  // after the year's end
    const QList<BalanceLine> lines = ledgerBalances(f.ctx, f.ctx.vYearEnd, f.ctx.vYearCode);
    // Only the accounts posted to as PtyCode come back. OPN, which appears just as the book of the
    // postings, gets no line.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].ptyCode, QStringLiteral("BANK"));
    QCOMPARE(lines[0].balance, -200.0);
    QCOMPARE(lines[1].ptyCode, QStringLiteral("C001"));
    QCOMPARE(lines[1].balance, 1500.0);
    QCOMPARE(lines[1].type, QStringLiteral("CUSTOMER"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestYearEndCarry)
#include "tst_yearendcarry.moc"
