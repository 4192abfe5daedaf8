#pragma once
// The shared settlement year with what the spreadsheet reports need beside
// it: a cash trade the broker's own account buys above the market price, so
// that its brokerage shows with the sign reversed.

#include "SettlementFixture.h"

inline void makeSheetsFixture(const QString& path) {
    settlement_fixture::makeSettlementFixture(path);
    quillon::Database db;
    db.open(path, quillon::Database::Mode::ReadWrite);
    settlement_fixture::insertFixtureTrades(db, {
        {"NSE-EQ", "2009065", "02/04/2009", "T", "EQ", "INFY", "INFOSYS TECHNOLOGIES LIMITED ORDINARY", 10, 100, 1,
         "BRK1", 101, "OTH1", 100, "2100000000000009", "7009", "15:00:00", 0, 0, 0, 0},
    });
}
