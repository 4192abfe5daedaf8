#pragma once
// One small company-year database holding one billed settlement of each
// kind, as the settlement run leaves it: trades with brokerage inside the
// client prices, open quantities, bill numbers and bill dates, the charges
// register, the margin register and the bill postings of the ledger.
//
//   NSE-FO  "FO0904"   01/04/2009 - 03/04/2009, billed 03/04/2009
//           futures (NIFTY09APR, TATASTEEL09APR with multiplier 2),
//           options (a 3000 call bought at 0.05 with 0.10 brokerage, a 2800
//           put expiring 02/04/2009 and expired), brought-forward ("B"),
//           carried-forward ("C") and expiry ("E") rows.
//   NSE-EQ  "2009065"  01/04/2009 - 02/04/2009, billed 06/04/2009
//           RELIANCE and INFY (a name longer than every name field).
//   NSE-FO  "FO0905"   the next settlement, not billed.
//   NSE-EQ  "2009066"  billed, but without a bill date.
//   NSE-CD  "FO0904"   another exchange's settlement of the same code and
//           last day, with a margin row of C01 that no NSE-FO report counts.
//
// Parties: BRK1 (group "BROKER", the firm's own side of most trades), C01,
// C02, C03 (group "CLIENT"), OTH1 (group "OTHER", never billed), the books
// OPB (opening balances, AcShort "OPNG") and BILL, and the charge accounts.
//
// Bill numbers are the settlement code, "/" and a five-digit serial per
// party in the order BRK1, C01, C02, C03.
//
// What makeSettlementFixture builds is shared by several report tests and
// their expected files: never change it. Add rows for a further case in a
// function of its own, called after it.

#include "Database.h"
#include "IniFile.h"
#include "Schema.h"

#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace settlement_fixture {

inline const QString kFoExchange = QStringLiteral("NSE-FO");
inline const QString kFoSettlement = QStringLiteral("FO0904");
inline const QString kFoBillDate = QStringLiteral("03/04/2009");
inline const QString kCashExchange = QStringLiteral("NSE-EQ");
inline const QString kCashSettlement = QStringLiteral("2009065");
inline const QString kCashBillDate = QStringLiteral("06/04/2009");
inline const QString kUnbilledSettlement = QStringLiteral("FO0905");
inline const QString kNoBillDateSettlement = QStringLiteral("2009066");

// One trade row: both sides, prices with brokerage inside, open quantities
// and bill fields as bill generation leaves them.
struct FixtureTrade {
    const char* exCode;
    const char* settCode;
    const char* trdDate;
    const char* trdFlag;
    const char* trdType;
    const char* scpCode;
    const char* scpName;
    double qty;
    double price;
    double multiplier;
    const char* buyer;
    double buyerPrice;
    const char* seller;
    double sellerPrice;
    const char* ordNo;    // nullptr: none (a trade entered by hand)
    const char* trdNo;
    const char* trdTime;
    double bOpenPs;
    double sOpenPs;
    double bBillOpn;
    double sBillOpn;
};

inline void insertFixtureTrades(quillon::Database& db, const QList<FixtureTrade>& trades) {
    QSqlQuery q = db.prepare(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, ScpName, Qty, Price, Multiplier, "
        "Buyer, BuyerPrice, Seller, SellerPrice, OrdNo, TrdNo, TrdTime, BOpenPs, SOpenPs, BBillOpn, SBillOpn, "
        "BillFlag, BBillNo, SBillNo, BillDt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)"));
    auto text = [](const char* s) { return s ? QVariant(QString::fromLatin1(s)) : QVariant(); };
    for (const FixtureTrade& t : trades) {
        const QString exchange = QString::fromLatin1(t.exCode);
        const QString settlement = QString::fromLatin1(t.settCode);
        // Bills are numbered per party in the order BRK1, C01, C02, C03;
        // OTH1 (group OTHER) gets none.
        auto billNo = [&](const char* party) -> QVariant {
            const QString p = QString::fromLatin1(party);
            static const QStringList order = {QStringLiteral("BRK1"), QStringLiteral("C01"), QStringLiteral("C02"),
                                              QStringLiteral("C03")};
            const qsizetype i = order.indexOf(p);
            if (i < 0) return QVariant();
            return settlement + QStringLiteral("/") + QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        };
        QVariant billDate;
        if (exchange == QLatin1String("NSE-FO") && settlement == QLatin1String("FO0904")) billDate = kFoBillDate;
        if (exchange == QLatin1String("NSE-EQ") && settlement == QLatin1String("2009065")) billDate = kCashBillDate;
        const bool billed = billDate.isValid();
        quillon::Database::execPrepared(
            q, {exchange, settlement, text(t.trdDate), text(t.trdFlag), text(t.trdType), text(t.scpCode),
                text(t.scpName), t.qty, t.price, t.multiplier, text(t.buyer), t.buyerPrice, text(t.seller),
                t.sellerPrice, text(t.ordNo), text(t.trdNo), text(t.trdTime), t.bOpenPs, t.sOpenPs, t.bBillOpn,
                t.sBillOpn, billed ? -1 : 0, billed ? billNo(t.buyer) : QVariant(),
                billed ? billNo(t.seller) : QVariant(), billDate});
    }
}

inline void makeSettlementFixture(const QString& path) {
    using quillon::Database;
    Database db;
    db.open(path, Database::Mode::Create);
    quillon::createBaseTables(db);
    quillon::Transaction tx(db);

    // --- parties --------------------------------------------------------------
    const QVariantList parties[] = {
        // PtyCode, PtyName, Type, AcShort, Group, Add1, Add2, Add3, City, PinCd, Phone
        {"BRK1", "Quillon Own Account", "CUSTOMER", "", "BROKER", "12 Market Road", "Fort", "", "Mumbai", "400001",
         "022-2200110"},
        {"C01", "Asha Traders", "CUSTOMER", "", "CLIENT", "4 Laxmi Road", "Sadashiv Peth", "", "Pune", "411030",
         "020-2445678"},
        {"C02", "Bharat Kumar & Sons Investment Consultants", "CUSTOMER", "", "CLIENT", "Flat 7, Sea View",
         "Carter Road", "Bandra West", "Mumbai", "400050", "98200 12345"},
        {"C03", "Chetan Shah", "CUSTOMER", "", "CLIENT", "", "", "", "Surat", "", ""},
        {"OTH1", "Other Desk", "CUSTOMER", "", "OTHER", "", "", "", "Mumbai", "", ""},
        {"OPB", "Opening Balance", "BOOK", "OPNG", "OPENING", "", "", "", "", "", ""},
        {"BILL", "Bill Book", "BOOK", "BILL", "BILL", "", "", "", "", "", ""},
        {"STT", "Securities Transaction Tax", "GENERAL", "", "EXPENSES", "", "", "", "", "", ""},
        {"STAMP", "Stamp Duty", "GENERAL", "", "EXPENSES", "", "", "", "", "", ""},
        {"RNDOFF", "Round Off", "GENERAL", "", "EXPENSES", "", "", "", "", "", ""},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\", Add1, Add2, Add3, City, "
                               "PinCd, Phone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                p);

    // --- products and series --------------------------------------------------
    const QVariantList equities[] = {
        // ExCode, ScpCode, ScpName, MktLot, Multiplier, NseSymbol, NseShort
        {"NSE-EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 1, 1, "RELIANCE", "EQ"},
        {"NSE-EQ", "INFY", "INFOSYS TECHNOLOGIES LIMITED ORDINARY", 1, 1, "INFY", "BE"},
    };
    for (const QVariantList& e : equities)
        db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, NseSymbol, "
                               "NseShort) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                e);
    const QVariantList series[] = {
        // ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, ScpType, OpType, NseSymbol
        {"NSE-FO", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 0, "30/04/2009", 50, 1, "FUTIDX", "", "NIFTY"},
        {"NSE-FO", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 0, "30/04/2009", 100, 2, "FUTSTK", "",
         "TATASTEEL"},
        {"NSE-FO", "NIFTY09APR3000CE", "OPTIDX NIFTY 30APR2009 3000 CE", 3000, "30/04/2009", 50, 1, "OPTIDX", "CE",
         "NIFTY"},
        {"NSE-FO", "NIFTY0402P2800", "OPTIDX NIFTY 02APR2009 2800 PE", 2800, "02/04/2009", 50, 1, "OPTIDX", "PE",
         "NIFTY"},
    };
    for (const QVariantList& s : series)
        db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                               "Multiplier, ScpType, OpType, NseSymbol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                s);

    // --- settlements ------------------------------------------------------------
    const QVariantList settlements[] = {
        // ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc
        {"NSE-FO", "FO0904", "01/04/2009", "03/04/2009", "03/04/2009", -1, -1},
        {"NSE-FO", "FO0905", "04/04/2009", "30/04/2009", QVariant(), 0, 0},
        {"NSE-EQ", "2009065", "01/04/2009", "02/04/2009", "06/04/2009", -1, 0},
        {"NSE-EQ", "2009066", "03/04/2009", "03/04/2009", QVariant(), -1, 0},
        {"NSE-CD", "FO0904", "01/04/2009", "03/04/2009", "03/04/2009", -1, 0},
    };
    for (const QVariantList& s : settlements)
        db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                s);

    // --- trades -------------------------------------------------------------------
    // Futures and options of FO0904. Positions at the end: C01 long 40
    // NIFTY (100 bought and 60 sold brought forward) and 200 TATASTEEL, C02 short 50 NIFTY and long 100 TATASTEEL,
    // C03 long 100 of the call; they are carried out ("C") at the closing
    // prices of 03/04/2009 against BRK1.
    insertFixtureTrades(
        db,
        {
            // Brought forward from the last settlement at its closing prices.
            {"NSE-FO", "FO0904", "01/04/2009", "B", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 100, 2900, 1,
             "C01", 2900, "BRK1", 2900, nullptr, nullptr, nullptr, 40, 0, 40, 0},
            {"NSE-FO", "FO0904", "01/04/2009", "B", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 60, 2900, 1,
             "BRK1", 2900, "C01", 2900, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "01/04/2009", "B", "OPTIDX", "NIFTY09APR3000CE", "OPTIDX NIFTY 30APR2009 3000 CE",
             50, 45, 1, "C02", 45, "BRK1", 45, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            // Day 1.
            {"NSE-FO", "FO0904", "01/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 50, 2950, 1,
             "C01", 2951, "BRK1", 2950, "1100000000012345", "5001", "9:05:07", 50, 0, 50, 0},
            {"NSE-FO", "FO0904", "01/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 50, 2960, 1,
             "C02", 2961, "C01", 2959, "110000000001234599", "5002", "10:15:00", 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "01/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 100, 2945.5, 1,
             "BRK1", 2945.5, "C02", 2944.5, "1100000000012347", "5003", "11:30:45", 0, 50, 0, 50},
            {"NSE-FO", "FO0904", "01/04/2009", "T", "OPTIDX", "NIFTY09APR3000CE", "OPTIDX NIFTY 30APR2009 3000 CE",
             100, 0.05, 1, "C03", 0.15, "BRK1", 0.05, "1100000000012348", "5004", "14:00:01", 100, 0, 100, 0},
            // Day 2.
            {"NSE-FO", "FO0904", "02/04/2009", "T", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 300,
             250, 2, "C02", 250.25, "BRK1", 250, "1100000000022001", "6001", "09:30:00", 100, 0, 100, 0},
            {"NSE-FO", "FO0904", "02/04/2009", "T", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 200,
             255.5, 2, "C01", 255.75, "C02", 255.25, nullptr, nullptr, nullptr, 200, 0, 200, 0},
            {"NSE-FO", "FO0904", "02/04/2009", "T", "OPTIDX", "NIFTY0402P2800", "OPTIDX NIFTY 02APR2009 2800 PE", 50,
             12, 1, "C03", 12.5, "OTH1", 11.5, "1100000000022003", "6003", "12:00:00", 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "02/04/2009", "E", "OPTIDX", "NIFTY0402P2800", "OPTIDX NIFTY 02APR2009 2800 PE", 50,
             0, 1, "OTH1", 0, "C03", 0, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            // Carried forward into FO0905 at the closing prices.
            {"NSE-FO", "FO0904", "03/04/2009", "C", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 40, 2980, 1,
             "BRK1", 2980, "C01", 2980, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "03/04/2009", "C", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 50, 2980, 1,
             "C02", 2980, "BRK1", 2980, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "03/04/2009", "C", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 200, 260,
             2, "BRK1", 260, "C01", 260, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "03/04/2009", "C", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 100, 260,
             2, "BRK1", 260, "C02", 260, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"NSE-FO", "FO0904", "03/04/2009", "C", "OPTIDX", "NIFTY09APR3000CE", "OPTIDX NIFTY 30APR2009 3000 CE",
             100, 0.1, 1, "BRK1", 0.1, "C03", 0.1, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            // Cash segment, settlement 2009065: C01 takes delivery of 6
            // RELIANCE, C02 of 4, C03 delivers 25 INFY.
            {"NSE-EQ", "2009065", "01/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 10, 1500, 1, "C01",
             1501.5, "BRK1", 1500, "2100000000000001", "7001", "09:15:00", 6, 10, 0, 0},
            {"NSE-EQ", "2009065", "01/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 2, 250, 1, "C01",
             250.25, "OTH1", 249.75, "2100000000000002", "7002", "09:16:00", 2, 2, 0, 0},
            {"NSE-EQ", "2009065", "02/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 4, 1510, 1, "C02",
             1511.5, "C01", 1508.5, "2100000000000003", "7003", "10:00:00", 4, 0, 0, 0},
            {"NSE-EQ", "2009065", "02/04/2009", "T", "EQ", "INFY", "INFOSYS TECHNOLOGIES LIMITED ORDINARY", 25, 1200,
             1, "BRK1", 1200, "C03", 1198.8, "2100000000000004", "7004", "13:45:10", 25, 25, 0, 0},
            // Trades of the next settlement, not billed.
            {"NSE-FO", "FO0905", "06/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 50, 3010, 1,
             "C01", 3011, "BRK1", 3010, "1100000000032001", "8001", "09:20:00", 0, 0, 0, 0},
        });

    // --- charges register -------------------------------------------------------------
    const QVariantList charges[] = {
        // ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, GlName, ChrgAmt
        {"NSE-FO", "FO0904", "01/04/2009", "C01", "Asha Traders", "STT", "Securities Transaction Tax", 12.5},
        {"NSE-FO", "FO0904", "01/04/2009", "C01", "Asha Traders", "STAMP", "Stamp Duty", 3},
        {"NSE-FO", "FO0904", "02/04/2009", "C01", "Asha Traders", "STT", "Securities Transaction Tax", 5.254},
        {"NSE-FO", "FO0904", "03/04/2009", "C01", "Asha Traders", "RNDOFF", "Round Off", 0.25},
        {"NSE-FO", "FO0904", "01/04/2009", "C02", "Bharat Kumar & Sons Investment Consultants", "STT",
         "Securities Transaction Tax", 4.1},
        {"NSE-FO", "FO0904", "02/04/2009", "C02", "Bharat Kumar & Sons Investment Consultants", "STT",
         "Securities Transaction Tax", 6.2},
        {"NSE-FO", "FO0904", "01/04/2009", "C03", "Chetan Shah", "STT", "Securities Transaction Tax", 0.5},
        {"NSE-FO", "FO0904", "01/04/2009", "BRK1", "Quillon Own Account", "STT", "Securities Transaction Tax", 10},
        {"NSE-EQ", "2009065", "01/04/2009", "C01", "Asha Traders", "STT", "Securities Transaction Tax", 15},
        {"NSE-EQ", "2009065", "02/04/2009", "C01", "Asha Traders", "STAMP", "Stamp Duty", 1.5},
        {"NSE-EQ", "2009065", "02/04/2009", "C02", "Bharat Kumar & Sons Investment Consultants", "STT",
         "Securities Transaction Tax", 6.04},
        {"NSE-EQ", "2009065", "02/04/2009", "C03", "Chetan Shah", "STT", "Securities Transaction Tax", 30},
        {"NSE-EQ", "2009065", "01/04/2009", "BRK1", "Quillon Own Account", "STT", "Securities Transaction Tax", 15},
    };
    for (const QVariantList& c : charges)
        db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, GlName, "
                               "ChrgAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                c);

    // --- margin register ------------------------------------------------------------------
    const QVariantList margins[] = {
        // ExCode, SettCode, TrdDate, PtyCode, DrAmt, CrAmt
        {"NSE-FO", "FO0904", "01/04/2009", "C01", 45000, 0},
        {"NSE-FO", "FO0904", "02/04/2009", "C01", 30000, 45000},
        {"NSE-FO", "FO0904", "03/04/2009", "C01", 29800, 30000},
        {"NSE-FO", "FO0904", "01/04/2009", "C02", 12000, 0},
        {"NSE-FO", "FO0904", "03/04/2009", "C02", 15000, 12000},
        {"NSE-FO", "FO0904", "03/04/2009", "BRK1", 1000, 500},
        {"NSE-CD", "FO0904", "03/04/2009", "C01", 99999, 88888},
        {"NSE-EQ", "2009065", "02/04/2009", "C01", 1800, 0},
    };
    for (const QVariantList& m : margins)
        db.exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, DrAmt, CrAmt) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                m);

    // --- ledger: opening balances, bill postings, a later receipt --------------------------
    const QVariantList ledger[] = {
        // Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt
        {"Jrnl", "OPB", "", "01/04/2009", "1", "C01", "Asha Traders", 0, 5000},
        {"Jrnl", "OPB", "", "01/04/2009", "2", "C02", "Bharat Kumar & Sons Investment Consultants", 2500, 0},
        {"Bill", "BILL", "FO0904", "03/04/2009", "FO0904/00001", "BRK1", "Quillon Own Account", 0, 10},
        {"Bill", "BILL", "FO0904", "03/04/2009", "FO0904/00002", "C01", "Asha Traders", 8871, 0},
        {"Bill", "BILL", "FO0904", "03/04/2009", "FO0904/00003", "C02", "Bharat Kumar & Sons Investment Consultants",
         0, 11990},
        {"Bill", "BILL", "FO0904", "03/04/2009", "FO0904/00004", "C03", "Chetan Shah", 640, 0},
        {"Bill", "BILL", "2009065", "06/04/2009", "2009065/00002", "C01", "Asha Traders", 9534, 0},
        {"Rcpt", "BILL", "", "10/04/2009", "3", "C01", "Asha Traders", 0, 9534},
    };
    for (const QVariantList& l : ledger)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                l);

    tx.commit();
}

// Config.ini of an installation folder with the margin percentage of the
// exchanges ("CashR", empty leaves the key out) and "PrnFinBal".
inline void writeSettlementConfig(const QString& installation, const QString& cashR, const QString& prnFinBal) {
    const QString file = installation + QStringLiteral("/Config.ini");
    QFile::remove(file);
    if (!prnFinBal.isEmpty()) quillon::WriteINI(QStringLiteral("Setup"), QStringLiteral("PrnFinBal"), prnFinBal, file);
    if (!cashR.isEmpty())
        for (const QString& exchange : {QStringLiteral("NSE-FO"), QStringLiteral("NSE-EQ")})
            quillon::WriteINI(exchange, QStringLiteral("CashR"), cashR, file);
}

} // namespace settlement_fixture
