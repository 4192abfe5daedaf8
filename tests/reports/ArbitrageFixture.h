#pragma once
// Rows the arbitrage and funding reports read, added after the settlement
// fixture in a window of their own (15/04/2009 - 17/04/2009), so that a
// report over that window sees only these trades:
//
//   15/04  C01 buys 100 SBIN on NSE-EQ at 100 from BRK1, sells 100 of the
//          NSE-FO April future at 101 and 50 of the BSE-FO future at 102 to
//          BRK1: one cash row with two derivative products on its ISIN.
//          C02 buys 5 ALPHA and 3 BETA (no ISIN) from C03.
//          C03 buys 10 of a future whose product has no product row (ZZZ)
//          from BRK1 and 20 ACC futures from C02 (C02 has no ACC shares).
//          C01 buys 10 ACC from itself (501 bought, 499 sold).
//          C02 buys 40 SBIN on NSE-EQ at 100 from C03 and sells them back
//          on BSE-EQ at 102: one ISIN, one row, net quantity 0.
//   17/04  C04 (not a "CUSTOMER") buys 10 SBIN from BRK1.
//   Prices of 16/04 and 17/04: the BSE-EQ SBIN code 500112 at 1010, ALPHA
//   at 12 on MCX-EQ; on 16/04 an SBIN option at 35 (listed first), the May
//   future at 1025 and the April future at 1020.
//   NSE-FO products SBIN (ISIN null) and ACC (ISIN empty) lack their ISIN;
//   ACCX (symbol ACC) has one of its own.
//   Charges of 15/04: C01 7.50, BRK1 2.25. Ledger: an opening-book posting
//   of C01 dated after the to-date (counts), a journal of C01 after it (does
//   not), a posting of C02 under another spelling of its name, one of C04.

#include "Database.h"
#include "SettlementFixture.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace arbitrage_fixture {

inline const QString kFrom = QStringLiteral("15/04/2009");
inline const QString kTo = QStringLiteral("16/04/2009");
inline const QString kFundingTo = QStringLiteral("17/04/2009");

inline void addArbitrageRows(const QString& path) {
    using quillon::Database;
    Database db;
    db.open(path, Database::Mode::ReadWrite);
    bool hasIsin = false;
    {
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(ScriptEquity)"));
        while (q.next()) hasIsin = hasIsin || q.value(1).toString() == QLatin1String("ISIN");
    }
    if (!hasIsin) db.exec(QStringLiteral("ALTER TABLE ScriptEquity ADD COLUMN ISIN TEXT COLLATE NOCASE"));
    quillon::Transaction tx(db);

    db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\") "
                           "VALUES ('C04', 'Aarav Mehta', 'EMPLOYEE', '', 'CLIENT')"));

    const QVariantList products[] = {
        // ExCode, ScpCode, ScpName, NseSymbol, ISIN
        {"NSE-EQ", "SBIN", "STATE BANK OF INDIA", "SBIN", "INE062A01020"},
        {"BSE-EQ", "500112", "STATE BANK OF INDIA", QVariant(), "INE062A01020"},
        {"NSE-EQ", "ACC", "ACC LTD", "ACC", "INE012A01025"},
        {"NSE-EQ", "NOISIN1", "ALPHA LTD", "ALPHA", QVariant()},
        {"NSE-EQ", "NOISIN2", "BETA LTD", "BETA", ""},
        {"NSE-FO", "SBIN", "SBIN FUTURES & OPTIONS", "SBIN", QVariant()},
        {"NSE-FO", "ACC", "ACC FUTURES & OPTIONS", "ACC", ""},
        {"NSE-FO", "ACCX", "ACC OLD PRODUCT", "ACC", "INE999X00001"},
        {"BSE-FO", "SBIN", "SBIN BSE DERIVATIVES", "SBIN", "INE062A01020"},
    };
    for (const QVariantList& p : products)
        db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, NseSymbol, "
                               "ISIN) VALUES (?, ?, ?, 1, 1, ?, ?)"),
                p);

    const QVariantList series[] = {
        // ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, ScpType, OpType, NseSymbol, ProductCode
        {"NSE-FO", "SBIN09APR1000CE", "OPTSTK SBIN 30APR2009 1000 CE", 1000, "30/04/2009", "OPTSTK", "CE", "SBIN",
         "SBIN"},
        {"NSE-FO", "SBIN09MAYFUT", "FUTSTK SBIN 28MAY2009", 0, "28/05/2009", "FUTSTK", "", "SBIN", "SBIN"},
        {"NSE-FO", "SBIN09APRFUT", "FUTSTK SBIN 30APR2009", 0, "30/04/2009", "FUTSTK", "", "SBIN", "SBIN"},
        {"BSE-FO", "SBINBFUT", "FUTSTK SBIN BSE 30APR2009", 0, "30/04/2009", "FUTSTK", "", "SBIN", "SBIN"},
        {"NSE-FO", "ZZZ09APRFUT", "FUTSTK ZZZ 30APR2009", 0, "30/04/2009", "FUTSTK", "", "ZZZ", "ZZZ"},
        {"NSE-FO", "ACC09APRFUT", "FUTSTK ACC 30APR2009", 0, "30/04/2009", "FUTSTK", "", "ACC", "ACC"},
    };
    for (const QVariantList& s : series)
        db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                               "Multiplier, ScpType, OpType, NseSymbol, ProductCode) "
                               "VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?)"),
                s);

    const QVariantList rates[] = {
        // ExCode, ScpCode, ScpDate, ScpRate
        {"NSE-FO", "SBIN09APR1000CE", "16/04/2009", 35},
        {"NSE-FO", "SBIN09MAYFUT", "16/04/2009", 1025},
        {"NSE-FO", "SBIN09APRFUT", "16/04/2009", 1020},
        {"BSE-EQ", "500112", "16/04/2009", 1010},
        {"BSE-EQ", "500112", "17/04/2009", 1010},
        {"MCX-EQ", "NOISIN1", "17/04/2009", 12},
    };
    for (const QVariantList& r : rates)
        db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpDate, ScpRate) VALUES (?, ?, ?, ?)"), r);

    using settlement_fixture::FixtureTrade;
    auto trade = [](const char* ex, const char* date, const char* type, const char* code, const char* name,
                    double qty, const char* buyer, double buyerPrice, const char* seller, double sellerPrice) {
        return FixtureTrade{ex,     "ARB01", date,  "T",         type,    code,    name,    qty, buyerPrice, 1,
                            buyer,  buyerPrice, seller, sellerPrice, nullptr, nullptr, nullptr, 0, 0, 0, 0};
    };
    settlement_fixture::insertFixtureTrades(
        db, {
                trade("NSE-EQ", "15/04/2009", "EQ", "SBIN", "STATE BANK OF INDIA", 100, "C01", 100, "BRK1", 100),
                trade("NSE-FO", "15/04/2009", "FUTSTK", "SBIN09APRFUT", "FUTSTK SBIN 30APR2009", 100, "BRK1", 101,
                      "C01", 101),
                trade("BSE-FO", "15/04/2009", "FUTSTK", "SBINBFUT", "FUTSTK SBIN BSE 30APR2009", 50, "BRK1", 102,
                      "C01", 102),
                trade("NSE-EQ", "15/04/2009", "EQ", "NOISIN1", "ALPHA LTD", 5, "C02", 10, "C03", 10),
                trade("NSE-EQ", "15/04/2009", "EQ", "NOISIN2", "BETA LTD", 3, "C02", 20, "C03", 20),
                trade("NSE-FO", "15/04/2009", "FUTSTK", "ZZZ09APRFUT", "FUTSTK ZZZ 30APR2009", 10, "C03", 50, "BRK1",
                      50),
                trade("NSE-FO", "15/04/2009", "FUTSTK", "ACC09APRFUT", "FUTSTK ACC 30APR2009", 20, "C03", 300, "C02",
                      300),
                trade("NSE-EQ", "15/04/2009", "EQ", "ACC", "ACC LTD", 10, "C01", 501, "C01", 499),
                trade("NSE-EQ", "15/04/2009", "EQ", "SBIN", "STATE BANK OF INDIA", 40, "C02", 100, "C03", 100),
                trade("BSE-EQ", "16/04/2009", "EQ", "500112", "STATE BANK OF INDIA", 40, "C03", 102, "C02", 102),
                trade("NSE-EQ", "17/04/2009", "EQ", "SBIN", "STATE BANK OF INDIA", 10, "C04", 100, "BRK1", 100),
            });

    db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, GlName, "
                           "ChrgAmt) VALUES ('NSE-EQ', 'ARB01', '15/04/2009', 'C01', 'Asha Traders', 'STT', "
                           "'Securities Transaction Tax', 7.5), ('NSE-EQ', 'ARB01', '15/04/2009', 'BRK1', "
                           "'Quillon Own Account', 'STT', 'Securities Transaction Tax', 2.25)"));

    const QVariantList ledger[] = {
        // Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt
        {"Jrnl", "OPB", "20/04/2009", "91", "C01", "Asha Traders", 0, 100},
        {"Jrnl", "BILL", "20/04/2009", "92", "C01", "Asha Traders", 999, 0},
        {"Jrnl", "BILL", "12/04/2009", "93", "C02", "Bharat Kumar and Sons", 0, 10},
        {"Jrnl", "BILL", "12/04/2009", "94", "C04", "Aarav Mehta", 0, 50},
    };
    for (const QVariantList& l : ledger)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                               "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?)"),
                l);
    tx.commit();
}

} // namespace arbitrage_fixture
