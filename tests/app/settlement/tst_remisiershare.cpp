// Remisier share posting: the rows of each form, worked out by hand, one
// serial per call, the run lists, and the refusal of an account that is not
// in the party master.

#include "BillGeneration.h"
#include "BillsFixture.h"
#include "RemisierShare.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using billsfixture::Fixture;
using billsfixture::insertRows;

namespace {

// Remisier codes beside the fixture's R1 (REM1 20 % of the bill):
//   R2  REM1 20 % of the bill, REM2 10 % of the market-rate amount; dates long past
//   RX  REM1 20 % through the cross account XP01, commission back to itself
//       ("Beneficiary"); REM2 10 % through XP01 with the reverse account RV01,
//       commission of every account back to REM2 ("All")
//   RB  REM1 10 % through XB99, which is not in the party master
// Commission of code RX in S01: CMS1 30, REM1 50.
struct RemisierFixture : Fixture {
    RemisierFixture() {
        insertRows(db(), "INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES (?, ?, 'CUSTOMER', 'CLIENT')",
                   {{"REM2", "Remisier Two"}, {"XP01", "Cross Account"}, {"RV01", "Reverse Account"}});
        insertRows(db(),
                   "INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate, StartDt, EndDt, "
                   "CrossPosting, RevPosting, RevBrkg) VALUES ('NSE-FO', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {{"R2", "BillAmt", "REM1", "Remisier One", 20, "01/04/2006", "31/03/2007", QVariant(), QVariant(),
                     "Beneficiary"},
                    {"R2", "MRAmt", "REM2", "Remisier Two", 10, "01/04/2006", "31/03/2007", "", "", "Beneficiary"},
                    {"RX", "BillAmt", "REM1", "Remisier One", 20, "01/04/2008", "31/03/2009", "XP01", "",
                     "Beneficiary"},
                    {"RX", "BillAmt", "REM2", "Remisier Two", 10, "01/04/2008", "31/03/2009", "XP01", "RV01", "All"},
                    {"RB", "BillAmt", "REM1", "Remisier One", 10, "01/04/2008", "31/03/2009", "XB99", "",
                     "Beneficiary"}});
        insertRows(db(),
                   "INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt, LdgrPosting) "
                   "VALUES ('NSE-FO', 'RX', 'Net', ?, ?, '5', -1)",
                   {{"CMS1", "Commission Agent"}, {"REM1", "Remisier One"}});
        insertRows(db(),
                   "INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount, PostFlag, "
                   "CmsnCode) VALUES ('NSE-FO', 'S01', '01/04/2008', ?, ?, 'C001', 0, ?, 0, 'RX')",
                   {{"CMS1", "Commission Agent", 30}, {"REM1", "Remisier One", 50}});
        m_mark = db().scalar("SELECT max(rowid) FROM Ledger").toLongLong();
    }

    // Ledger rows written since the fixture was made.
    QStringList posted() {
        return rows("SELECT SrNo, PtyCode, PtyName, DAmt, CAmt, \"Desc\" FROM Ledger WHERE rowid > ? ORDER BY rowid",
                    {m_mark});
    }

    qint64 m_mark = 0;
};

// One bill run's pieces, as bill generation makes them.
struct Posting {
    Posting(Database& db, bool wholeBill)
        : tx(db), serials(db, "VJV", "NSE-FO", "30/04/2008"), ledger(db, "NSE-FO", "S01", "30/04/2008"),
          run(db, "S01", serials, ledger, wholeBill) {}
    Transaction tx;
    JournalSerials serials;
    LedgerWriter ledger;
    RemisierRun run;
};

} // namespace

class TestRemisierShare : public QObject {
    Q_OBJECT

private slots:
    void sharesWithoutCrossPosting();
    void crossPostingOncePerPartyAndCommissionBackOncePerRun();
    void wholeBillCrossPosting();
    void zeroShareStillPosts();
    void codeWithoutRowsPostsNothingAndKeepsTheSerial();
    void unknownCrossAccountIsRefused();
    void unknownAccountRollsTheWholeBillRunBack();
    void sharingOffPostsNoShares();
    void billRunPostsTheCompanysCrossPostingForm();
};

void TestRemisierShare::sharesWithoutCrossPosting() {
    RemisierFixture f;
    Posting p(f.db(), false);
    PostRemisierShare(p.run, "NSE-FO", "R2", "C002", "Client Two", 10000, 9000);
    PostRemisierShare(p.run, "NSE-FO", "R1", "C001", "Client One", -5000, -4990.5);
    p.tx.commit();
    QCOMPARE(f.posted(), QStringList({
                             // 20 % of the bill 10000 to REM1, 10 % of the market amount 9000 to REM2
                             "043002|REM1|Remisier One|0|2000|RPL:C002,BILL:10000,%:20",
                             "043002|C002|Client Two|2000|0|RPL:REM1,BILL:10000,%:20",
                             "043002|REM2|Remisier Two|0|900|RPL:C002,BILL:9000,%:10",
                             "043002|C002|Client Two|900|0|RPL:REM2,BILL:9000,%:10",
                             // a bill the party pays: the beneficiary bears its share
                             "043003|REM1|Remisier One|1000|0|RPL:C001,BILL:-5000,%:20",
                             "043003|C001|Client One|0|1000|RPL:REM1,BILL:-5000,%:20",
                         }));
}

void TestRemisierShare::crossPostingOncePerPartyAndCommissionBackOncePerRun() {
    RemisierFixture f;
    Posting p(f.db(), false);
    PostRemisierShare(p.run, "NSE-FO", "RX", "C001", "Client One", 1000, 990);
    PostRemisierShare(p.run, "NSE-FO", "RX", "C002", "Client Two", -500, -510);
    p.tx.commit();
    QCOMPARE(f.posted(), QStringList({
                             // C001, REM1 20 % of 1000 = 200; the whole bill to XP01 once
                             "043002|REM1|Remisier One|200|0|RPL:C001,BILL:1000,%:20",
                             "043002|XP01|Cross Account|0|1000|RPL:C001,BILL:1000,%:100",
                             "043002|C001|Client One|200|0|RPL:C001,BILL:1000,%:20",
                             // REM1's own commission 50 charged back at 20 %
                             "043002|REM1|Remisier One|10|0|REMISER SHARING (REVERSE):50,%:20",
                             // REM2 10 % = 100; whole bill already at XP01; the reverse account
                             "043002|REM2|Remisier Two|100|0|RPL:C001,BILL:1000,%:10",
                             "043002|RV01|Reverse Account|100|0|RPL:C001,BILL:1000,%:10",
                             // every account's commission back to REM2 at 10 %
                             "043002|REM2|Remisier Two|3|0|REMISER SHARING (REVERSE):30,%:10",
                             "043002|REM2|Remisier Two|5|0|REMISER SHARING (REVERSE):50,%:10",
                             // C002 pays 500: REM1 -100, REM2 -50; the whole bill once for this party;
                             // no commission back a second time
                             "043003|REM1|Remisier One|0|100|RPL:C002,BILL:-500,%:20",
                             "043003|XP01|Cross Account|500|0|RPL:C002,BILL:-500,%:100",
                             "043003|C002|Client Two|0|100|RPL:C002,BILL:-500,%:20",
                             "043003|REM2|Remisier Two|0|50|RPL:C002,BILL:-500,%:10",
                             "043003|RV01|Reverse Account|0|50|RPL:C002,BILL:-500,%:10",
                         }));
    QCOMPARE(p.run.crossList, QSet<QString>({"NSE-FO-XP01-RX-C001", "NSE-FO-XP01-RX-C002"}));
    QCOMPARE(p.run.reverseList, QSet<QString>({"NSE-FO-REM1-RX", "NSE-FO-REM2-RX"}));
}

void TestRemisierShare::wholeBillCrossPosting() {
    RemisierFixture f;
    Posting p(f.db(), true);
    PostRemisierShare(p.run, "NSE-FO", "RX", "C001", "Client One", 1000, 990);
    p.tx.commit();
    const QStringList rows = f.posted();
    QCOMPARE(rows, QStringList({
                       "043002|REM1|Remisier One|200|0|RPL:C001,BILL:1000,%:20",
                       "043002|REM1|Remisier One|0|1000|RPL:C001,%:100",
                       "043002|C001|Client One|1000|0|RPL:C001,%:100",
                       "043002|XP01|Cross Account|0|200|RPL:C001,BILL:1000,%:20",
                       "043002|REM1|Remisier One|10|0|REMISER SHARING (REVERSE):50,%:20",
                       "043002|REM2|Remisier Two|100|0|RPL:C001,BILL:1000,%:10",
                       "043002|REM2|Remisier Two|0|1000|RPL:C001,%:100",
                       "043002|C001|Client One|1000|0|RPL:C001,%:100",
                       "043002|XP01|Cross Account|0|100|RPL:C001,BILL:1000,%:10",
                       "043002|REM2|Remisier Two|3|0|REMISER SHARING (REVERSE):30,%:10",
                       "043002|REM2|Remisier Two|5|0|REMISER SHARING (REVERSE):50,%:10",
                   }));
}

void TestRemisierShare::zeroShareStillPosts() {
    RemisierFixture f;
    Posting p(f.db(), false);
    PostRemisierShare(p.run, "NSE-FO", "R1", "C001", "Client One", 0, 12.5);
    p.tx.commit();
    QCOMPARE(f.posted(), QStringList({"043002|REM1|Remisier One|0|0|RPL:C001,BILL:0,%:20",
                                      "043002|C001|Client One|0|0|RPL:REM1,BILL:0,%:20"}));
}

void TestRemisierShare::codeWithoutRowsPostsNothingAndKeepsTheSerial() {
    RemisierFixture f;
    Posting p(f.db(), false);
    PostRemisierShare(p.run, "NSE-FO", "NONE", "C001", "Client One", 100, 100);
    PostRemisierShare(p.run, "NSE-EQ", "R1", "C001", "Client One", 100, 100);
    QCOMPARE(p.serials.current(), QString("043002"));
    p.tx.commit();
    QCOMPARE(f.posted(), QStringList());
}

void TestRemisierShare::unknownCrossAccountIsRefused() {
    RemisierFixture f;
    Posting p(f.db(), false);
    try {
        PostRemisierShare(p.run, "NSE-FO", "RB", "C001", "Client One", 1000, 1000);
        QFAIL("no refusal");
    } catch (const PostingRefused& e) {
        QCOMPARE(e.text(), QString("The cross posting account \"XB99\" of the remisier code \"RB\" is not in the party "
                                   "master."));
    }
    QCOMPARE(f.posted(), QStringList());
}

void TestRemisierShare::unknownAccountRollsTheWholeBillRunBack() {
    RemisierFixture f;
    f.db().exec("UPDATE Party SET RPLCode = 'RB' WHERE PtyCode = 'C001'");
    const QStringList before = f.state();
    f.prompter.expectMessage("The cross posting account \"XB99\" of the remisier code \"RB\" is not in the party "
                             "master.\nWhile posting the remisier sharing of the bill of C001 (NSE-FO settlement "
                             "S01): nothing has been changed.",
                             Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
}

void TestRemisierShare::sharingOffPostsNoShares() {
    RemisierFixture f;
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    run.remisierSharing = false;
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    QCOMPARE(f.rows("SELECT count(*) FROM Ledger WHERE \"Desc\" LIKE 'RPL:%'"), QStringList({"0"}));
    // The income and the journals after it take the serials from 043002 on:
    // income, three charges accounts, the commission of CMS1 and of REM1.
    QCOMPARE(f.rows("SELECT DISTINCT SrNo FROM Ledger WHERE Type = 'VJV' AND SettCode = 'S01' AND "
                    "BookCode = 'NSE-FO' ORDER BY SrNo"),
             QStringList({"043002", "043003", "043004", "043005", "043006", "043007"}));
}

// A bill run posts the form of the company's setting: with whole-bill cross
// posting each beneficiary takes the whole bill from the party; without it
// the whole bill goes once to the cross-posting account.
void TestRemisierShare::billRunPostsTheCompanysCrossPostingForm() {
    for (const bool whole : {false, true}) {
        RemisierFixture f;
        f.db().exec("UPDATE Party SET RPLCode = 'RX' WHERE PtyCode = 'C001'");
        f.prompter.expectMessage(kBillGenerated, Icon::Information);
        RunContext run = f.run();
        run.wholeBillCrossPosting = whole;
        QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(f.rows("SELECT PtyCode FROM Ledger WHERE \"Desc\" = 'RPL:C001,%:100' ORDER BY rowid"),
                 whole ? QStringList({"REM1", "C001", "REM2", "C001"}) : QStringList());
        QCOMPARE(f.rows("SELECT count(*) FROM Ledger WHERE PtyCode = 'XP01' AND \"Desc\" GLOB 'RPL:C001,BILL:*,%:100'"),
                 QStringList{whole ? "0" : "1"});
    }
}

QTEST_GUILESS_MAIN(TestRemisierShare)
#include "tst_remisiershare.moc"
