#pragma once
// A year file brought up to date with one NSE-FO settlement ready for its
// bills, as the brokerage run leaves it: client prices holding brokerage,
// the charges and commission registers filled. Clients C001 and C002, the
// exchange's broker BRK1 (group BROKER), an OTHER party OTH1; futures and
// options with a brought-forward option row; charges with round-off codes;
// a commission account; a remisier code on C001. A small NSE-EQ settlement
// beside it, and rows of another settlement and other books that the bills
// must leave alone.
//
// Trades of NSE-FO S01 (TradeId: what, brokerage per unit):
//   1  01/04 NIFTYFUT  C001 buys 100 @ 3000    from BRK1  C001 0.05, BRK1 -0.01
//   2  02/04 NIFTYFUT  C001 buys  50 @ 3010    from BRK1
//   3  03/04 NIFTYFUT  C001 sells 120 @ 3020   to BRK1
//   4  05/04 NIFTYCE   C002 buys 200 @ 45.50   from BRK1  C002 0.10005 (45.60005: a half
//                      at the fifth decimal), BRK1 -0.01
//   5  01/04 NIFTYCE B C002 buys 100 @ 40      from OTH1  brought forward; open marks 100
//                      set by the option marking
//   6  04/04 NIFTYFUT  OTH1 buys 10 @ 3015     from C002  C002 0.10, OTH1 none

#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "SettlementRun.h"
#include "TestDoubles.h"
#include "Upgrade.h"
#include "YearFile.h"
#include "Context.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace billsfixture {

inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vDb = yearfile::makeYearFile(ctx.vDatabaseName, ctx.vYearStart, ctx.vYearEnd);
        setIni(QStringLiteral("NSE-FO"), QStringLiteral("BrkgAc"), QStringLiteral("BRKG"));
        setIni(QStringLiteral("NSE-EQ"), QStringLiteral("BrkgAc"), QStringLiteral("BRKG"));
        seed();
    }

    quillon::Database& db() { return *ctx.vDb; }

    void seed() {
        auto& d = db();
        insertRows(d,
                   QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", ChrgCode, RPLCode) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {{"C001", "Client One", "CUSTOMER", "CLIENT", "CH1", "R1"},
                    {"C002", "Client Two", "CUSTOMER", "CLIENT", "CH1", ""},
                    {"BRK1", "Exchange Broker", "CUSTOMER", "BROKER", "CH2", QVariant()},
                    {"OTH1", "Other House", "CUSTOMER", "OTHER", "CH1", QVariant()},
                    {"BRKG", "Brokerage Income", "INCOME", QVariant(), QVariant(), QVariant()},
                    {"STAX", "Service Tax", "INCOME", QVariant(), QVariant(), QVariant()},
                    {"STT", "Securities Tax", "INCOME", QVariant(), QVariant(), QVariant()},
                    {"RNDOFF", "Round Off A/c", "INCOME", QVariant(), QVariant(), QVariant()},
                    {"CMS1", "Commission Agent", "CUSTOMER", "CLIENT", QVariant(), QVariant()},
                    {"CMS2", "Unposted Agent", "CUSTOMER", "CLIENT", QVariant(), QVariant()},
                    {"REM1", "Remisier One", "CUSTOMER", "CLIENT", QVariant(), QVariant()}});
        insertRows(d,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                  "CfPrc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "S00", "01/03/2008", "31/03/2008", "30/04/2008", -1, -1},
                    {"NSE-FO", "S01", "01/04/2008", "30/04/2008", "30/04/2008", 0, -1},
                    {"NSE-EQ", "E01", "01/04/2008", "30/04/2008", "30/04/2008", 0, 0}});
        const QString trade = QStringLiteral(
            "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
            "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, BBillNo, SBillNo, BillDt, BBillOpn, "
            "SBillOpn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)");
        const QVariant null;
        insertRows(d, trade,
                   {{"NSE-FO", "S01", "01/04/2008", "T", "FUTIDX", "", "NIFTYFUT", "Nifty Apr Fut", 100, 3000, 1,
                     "C001", 3000.05, "BRK1", 3000.01, null, null, null, null, null},
                    {"NSE-FO", "S01", "02/04/2008", "T", "FUTIDX", "", "NIFTYFUT", "Nifty Apr Fut", 50, 3010, 1,
                     "C001", 3010.05, "BRK1", 3010.01, null, null, null, null, null},
                    {"NSE-FO", "S01", "03/04/2008", "T", "FUTIDX", "", "NIFTYFUT", "Nifty Apr Fut", 120, 3020, 1,
                     "BRK1", 3019.99, "C001", 3019.95, null, null, null, null, null},
                    {"NSE-FO", "S01", "05/04/2008", "T", "OPTIDX", "CE", "NIFTYCE", "Nifty Apr 3000 CE", 200, 45.5,
                     1, "C002", 45.60005, "BRK1", 45.51, null, null, null, null, null},
                    {"NSE-FO", "S01", "01/04/2008", "B", "OPTIDX", "CE", "NIFTYCE", "Nifty Apr 3000 CE", 100, 40, 1,
                     "C002", 40, "OTH1", 40, null, null, null, 100, 100},
                    {"NSE-FO", "S01", "04/04/2008", "T", "FUTIDX", "", "NIFTYFUT", "Nifty Apr Fut", 10, 3015, 1,
                     "OTH1", 3015, "C002", 3014.9, null, null, null, null, null},
                    // Another settlement, billed: never touched.
                    {"NSE-FO", "S00", "03/03/2008", "T", "FUTIDX", "", "NIFTYFUT", "Nifty Mar Fut", 1, 2900, 1,
                     "C001", 2900.05, "BRK1", 2900.01, "S00/00002", "S00/00001", "30/04/2008", 1, 1},
                    // The cash settlement.
                    {"NSE-EQ", "E01", "02/04/2008", "T", "EQ", "", "ABC", "Abc Ltd", 10, 100, 1, "C001", 100.25,
                     "BRK1", 100.01, null, null, null, null, null},
                    {"NSE-EQ", "E01", "03/04/2008", "T", "EQ", "", "ABC", "Abc Ltd", 4, 101, 1, "BRK1", 100.99,
                     "C001", 100.75, null, null, null, null, null}});
        // Charges as the brokerage run leaves them.
        insertRows(d,
                   QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, TrnType, "
                                  "ChargeOn, ChrgAmt, RefAmt, GlCode, GlName, ScpCode) "
                                  "VALUES (?, ?, ?, ?, ?, 'ALL', ?, ?, 0, ?, ?, '')"),
                   {{"NSE-FO", "S01", "01/04/2008", "C001", "Client One", "TO", 1.40, "STAX", "Service Tax"},
                    {"NSE-FO", "S01", "05/04/2008", "C002", "Client Two", "TO", 2.10, "STAX", "Service Tax"},
                    {"NSE-FO", "S01", "05/04/2008", "C002", "Client Two", "TO", 0.035, "STT", "Securities Tax"},
                    {"NSE-FO", "S01", "01/04/2008", "BRK1", "Exchange Broker", "TO", 0.80, "STAX", "Service Tax"},
                    {"NSE-FO", "S01", "04/04/2008", "OTH1", "Other House", "TO", 0.19, "STT", "Securities Tax"},
                    {"NSE-FO", "S00", "03/03/2008", "C001", "Client One", "TO", 9.99, "STAX", "Service Tax"}});
        // Round-off definitions: CH1 valid up to the bill date, CH2 for the
        // broker; an expired CH1 row before them that must not be taken.
        insertRows(d,
                   QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, GLCode, GLName, ChargeOn, "
                                  "StartDt, EndDt, AmtPer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                   {{"CH1", "NSE-FO", "OLD", "STAX", "Service Tax", "RND", "01/04/2007", "29/04/2008"},
                    {"CH1", "NSE-FO", "ALL", "RNDOFF", "Round Off A/c", "RND", "01/04/2008", "30/04/2008"},
                    {"CH2", "NSE-FO", "BRK", "RNDOFF", "Round Off A/c", "RND", "30/04/2008", "31/03/2009"},
                    {"CH1", "NSE-FO", "ALL", "STAX", "Service Tax", "TO", "01/04/2008", "31/03/2009"}});
        // Commission: CMS1 posts to the ledger (two master rows of one code,
        // which must not count it twice); CMS2 does not.
        insertRows(d,
                   QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt, "
                                  "StartDt, EndDt, LdgrPosting) VALUES (?, ?, 'Net', ?, ?, '10', ?, ?, ?)"),
                   {{"NSE-FO", "CM1", "CMS1", "Commission Agent", "01/04/2008", "15/04/2008", -1},
                    {"NSE-FO", "CM1", "CMS1", "Commission Agent", "16/04/2008", "31/03/2009", -1},
                    {"NSE-FO", "CM2", "CMS2", "Unposted Agent", "01/04/2008", "31/03/2009", 0}});
        insertRows(d,
                   QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, "
                                  "Amount, PostFlag, CmsnCode) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                   {{"NSE-FO", "S01", "01/04/2008", "CMS1", "Commission Agent", "C001", 10.0, 0, "CM1"},
                    {"NSE-FO", "S01", "03/04/2008", "CMS1", "Commission Agent", "C001", 2.5, -1, "CM1"},
                    {"NSE-FO", "S01", "05/04/2008", "CMS2", "Unposted Agent", "C002", 7.0, 0, "CM2"},
                    {"NSE-FO", "S00", "03/03/2008", "CMS1", "Commission Agent", "C001", 1.0, -1, "CM1"}});
        // Remisier sharing of C001: 20 % of the bill to REM1.
        insertRows(d,
                   QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate, StartDt, "
                                  "EndDt, CrossPosting, RevPosting, RevBrkg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "R1", "BillAmt", "REM1", "Remisier One", 20, "01/04/2008", "31/03/2009", "", "",
                     "Beneficiary"}});
        // The ledger before the bills: another settlement's bill journal on
        // the same book and date, a journal under the settlement code as its
        // book, vouchers of other kinds, a bill of another exchange with the
        // same settlement code.
        insertRows(d,
                   QStringLiteral("INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, "
                                  "CAmt, \"Desc\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{"Bill", "NSE-FO", "S00", "30/04/2008", "S00/00002", "C001", "Client One", 2900.05, 0, null},
                    {"VJV", "NSE-FO", "S00", "30/04/2008", "043001", "BRKG", "Brokerage Income", 0, 0.05, null},
                    {"VJV", "S01", "S01", "30/04/2008", "043007", "C002", "Client Two", 5, 0, "typed by hand"},
                    {"Jrnl", "JRNL", null, "15/04/2008", "041501", "C001", "Client One", 100, 0, "adjustment"},
                    {"Jrnl", "JRNL", null, "15/04/2008", "041501", "C002", "Client Two", 0, 100, "adjustment"},
                    {"Rcpt", "BANK1", null, "20/04/2008", "042001", "C002", "Client Two", 0, 500, null},
                    {"Bill", "NSE-EQ", "S01", "30/04/2008", "S01/00001", "C001", "Client One", 10, 0, null}});
    }

    quillon::settlement::RunContext run(const QString& exchange = QStringLiteral("NSE-FO"),
                                        const QString& settlement = QStringLiteral("S01")) {
        quillon::settlement::RunContext r;
        r.db = ctx.vDb.get();
        r.exchange = exchange;
        r.settlement = settlement;
        r.dateFrom = QDate(2008, 4, 1);
        r.dateTo = QDate(2008, 4, 30);
        r.settlementFirstDay = r.dateFrom;
        r.settlementLastDay = r.dateTo;
        r.billDate = QDate(2008, 4, 30);
        r.configPath = ctx.configPath();
        r.remisierSharing = true;
        r.prompter = &prompter;
        r.progress = &progress;
        return r;
    }

    void setIni(const QString& section, const QString& key, const QString& value) {
        quillon::IniFile ini(ctx.configPath());
        ini.setValue(section, key, value);
    }

    // Rows of a query, each value as text ("NULL" for Null; numbers to 15
    // significant digits).
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        QSqlQuery q = db().exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    r << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double)
                    r << QString::number(v.toDouble(), 'g', 15);
                else
                    r << v.toString();
            }
            out << r.join(u'|');
        }
        return out;
    }

    QStringList ledger() {
        return rows(QStringLiteral("SELECT Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, "
                                   "DAmt, CAmt, \"Desc\" FROM Ledger ORDER BY rowid"));
    }
    QStringList trades() {
        return rows(QStringLiteral("SELECT TradeId, BBillNo, SBillNo, BillDt, BBillOpn, SBillOpn FROM Trade "
                                   "ORDER BY TradeId"));
    }
    QStringList charges() {
        return rows(QStringLiteral("SELECT ExCode, SettCode, ChrgDate, PtyCode, PtyName, TrnType, ChargeOn, ChrgAmt, "
                                   "RefAmt, GlCode, GlName, ScpCode FROM ChrgReg ORDER BY ChrgRegId"));
    }
    QStringList commission() {
        return rows(QStringLiteral("SELECT ExCode, SettCode, PtyCode, Amount, PostFlag FROM CmsnReg ORDER BY rowid"));
    }
    QStringList settlements() {
        return rows(QStringLiteral("SELECT ExCode, SettCode, BillPrc FROM Settlement ORDER BY ExCode, SettCode"));
    }
    // Everything a bill step may change.
    QStringList state() {
        return QStringList() << ledger() << trades() << charges() << commission() << settlements()
                             << rows(QStringLiteral("SELECT PtyCode, BillNo FROM vBillBack ORDER BY rowid"));
    }
};

} // namespace billsfixture
