#pragma once
// Rows the register tests add to the shared settlement year
// (settlement_fixture::makeSettlementFixture), in settlements and tables it
// leaves alone, so that its own cases keep their figures:
//
//   NSE-FO "FO0906"  brokerage of the firm's own account (BRK1, group
//                    BROKER, 10 @ 100 bought at 100.50: 5.00 payable), of
//                    C01 (sold at 99.75: 2.50) and a small one of C03
//                    (4 @ 10 at 10.10: 0.40); brought-forward, carried-forward
//                    and split rows with brokerage that the register skips;
//                    OTH1 with client prices equal to the price (no
//                    brokerage, not listed).
//   CmsnReg          two commission accounts SUB1 and SUB2: SUB1 with three
//                    rows over two exchanges (one brokerage amount that is
//                    not a number), SUB2 with one row whose date is no date.
//   MrgnReg          FO0906 rows of C03 stored as "c03" (two dates) and of
//                    C01: an account code in another case than its Party row.

#include "SettlementFixture.h"

namespace registers_fixture {

inline void addRegisterRows(const QString& path) {
    quillon::Database db;
    db.open(path);
    quillon::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES "
                           "('SUB1', 'Sub Broker One', 'CUSTOMER', 'OTHER'), "
                           "('SUB2', 'Sub Broker Two', 'CUSTOMER', 'OTHER')"));
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) "
                           "VALUES ('NSE-FO', 'FO0906', '01/05/2009', '29/05/2009')"));
    settlement_fixture::insertFixtureTrades(
        db, {
                {"NSE-FO", "FO0906", "04/05/2009", "T", "FUTIDX", "NIFTY09MAY", "FUTIDX NIFTY 28MAY2009", 10, 100, 1,
                 "BRK1", 100.5, "C01", 99.75, "1", "1", "09:00:00", 0, 0, 0, 0},
                {"NSE-FO", "FO0906", "04/05/2009", "T", "FUTIDX", "NIFTY09MAY", "FUTIDX NIFTY 28MAY2009", 4, 10, 1,
                 "C03", 10.1, "OTH1", 10, "2", "2", "09:01:00", 0, 0, 0, 0},
                {"NSE-FO", "FO0906", "01/05/2009", "B", "FUTIDX", "NIFTY09MAY", "FUTIDX NIFTY 28MAY2009", 10, 100, 1,
                 "C02", 101, "BRK1", 100, nullptr, nullptr, nullptr, 0, 0, 0, 0},
                {"NSE-FO", "FO0906", "29/05/2009", "C", "FUTIDX", "NIFTY09MAY", "FUTIDX NIFTY 28MAY2009", 10, 100, 1,
                 "BRK1", 100, "C02", 99, nullptr, nullptr, nullptr, 0, 0, 0, 0},
                {"NSE-FO", "FO0906", "05/05/2009", "S", "FUTIDX", "NIFTY09MAY", "FUTIDX NIFTY 28MAY2009", 10, 100, 1,
                 "C02", 102, "BRK1", 100, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            });
    const QVariantList commissions[] = {
        // ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount
        {"NSE-FO", "FO0904", "02/04/2009", "SUB1", "Sub Broker One", "c02", 150, 37.5},
        {"NSE-FO", "FO0904", "01/04/2009", "SUB1", "Sub Broker One", "C01", 100, 25},
        {"nse-eq", "2009065", "01/04/2009", "SUB1", "Sub Broker One", "C01", "abc", 10},
        {"NSE-FO", "FO0904", "NA", "SUB2", "Sub Broker Two", "C03", 35, 7},
    };
    for (const QVariantList& c : commissions)
        db.exec(QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                c);
    const QVariantList margins[] = {
        // ExCode, SettCode, TrdDate, PtyCode, DrAmt, CrAmt
        {"NSE-FO", "FO0906", "04/05/2009", "c03", 500, 0},
        {"NSE-FO", "FO0906", "05/05/2009", "c03", 250, 500},
        {"NSE-FO", "FO0906", "04/05/2009", "C01", 100, 0},
    };
    for (const QVariantList& m : margins)
        db.exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, DrAmt, CrAmt) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                m);
    tx.commit();
}

} // namespace registers_fixture
