#pragma once
// Rows added after the shared settlement fixture for the pre-printed forms:
//   C09  21 trades of settlement FO0904 on 01/04/2009 against OTH1 (11 of
//        NIFTY09APR, 10 of TATASTEEL09APR): pages fill, series totals move.
//   C10  one TATASTEEL09APR trade (the series C09 ends with) and 25 charge
//        accounts: charges run over a page.
//   C11  a purchase and a sale of NIFTY09APR at one price: a net of 0.00.
//   RELIANCE trades of C09 in the cash settlement 2009065 on 01/04/2009:
//        a cash-market note over two pages, and a charge of the day.
//   GOLD (MCX) and SOYBEAN (NCDEX) trades of C01, BRK1, C09 and C10 on
//        01/04/2009, and their charges: the commodity notes.
//   C12  one NCDEX and one cash trade on 01/04/2009 with 25 charge accounts
//        of the day on each: charges over pages.
// Call addPreprintedRows after makeSettlementFixture.

#include "SettlementFixture.h"

namespace preprinted_fixture {

inline void addPreprintedRows(const QString& path) {
    using quillon::Database;
    using settlement_fixture::FixtureTrade;
    Database db;
    db.open(path, Database::Mode::ReadWrite);
    quillon::Transaction tx(db);

    const QVariantList parties[] = {
        {"C09", "Deepak Mehta", "CUSTOMER", "", "CLIENT", "21 Station Road", "", "", "Nagpur", "440001", "0712-55"},
        {"C10", "Esha Rao", "CUSTOMER", "", "CLIENT", "3 Hill View", "", "", "Nashik", "", ""},
        {"C11", "Farid Khan", "CUSTOMER", "", "CLIENT", "", "", "", "Indore", "", ""},
        {"C12", "Gita Nair", "CUSTOMER", "", "CLIENT", "9 Lake Road", "", "", "Kochi", "", ""},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\", Add1, Add2, Add3, City, "
                               "PinCd, Phone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                p);

    static QList<QByteArray> keep;  // the texts the rows point at
    auto c = [](const QString& s) {
        keep.append(s.toLatin1());
        return keep.last().constData();
    };
    QList<FixtureTrade> trades;
    for (int i = 0; i < 21; ++i) {
        const bool nifty = i < 11;
        const bool buy = i % 3 != 2;
        const double price = nifty ? 2950 + i : 251 + i * 0.25;
        const double brok = nifty ? 1 : 0.05;
        trades.append({"NSE-FO", "FO0904", "01/04/2009", "T", nifty ? "FUTIDX" : "FUTSTK",
                       nifty ? "NIFTY09APR" : "TATASTEEL09APR",
                       nifty ? "FUTIDX NIFTY 30APR2009" : "FUTSTK TATASTEEL 30APR2009", double(10 + i), price,
                       nifty ? 1.0 : 2.0, buy ? "C09" : "OTH1", buy ? price + brok : price, buy ? "OTH1" : "C09",
                       buy ? price : price - brok, c(QStringLiteral("12000000000%1").arg(i, 5, 10, QLatin1Char('0'))),
                       c(QString::number(9000 + i)), c(QStringLiteral("10:%1:00").arg(i, 2, 10, QLatin1Char('0'))),
                       0, 0, 0, 0});
    }
    trades.append({"NSE-FO", "FO0904", "01/04/2009", "T", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 5,
                   252, 2, "C10", 252.5, "OTH1", 252, "1200000000100001", "9100", "11:00:00", 0, 0, 0, 0});
    trades.append({"NSE-FO", "FO0904", "02/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 10, 2975,
                   1, "C11", 2975, "OTH1", 2975, "1200000000110001", "9200", "12:00:00", 0, 0, 0, 0});
    trades.append({"NSE-FO", "FO0904", "02/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 10, 2975,
                   1, "OTH1", 2975, "C11", 2975, "1200000000110002", "9201", "12:05:00", 0, 0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        const bool buy = i % 2 == 0;
        const double price = 1500 + i;
        trades.append({"NSE-EQ", "2009065", "01/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD",
                       double(1 + i), price, 1, buy ? "C09" : "OTH1", buy ? price + 0.75 : price,
                       buy ? "OTH1" : "C09", buy ? price : price - 0.75,
                       c(QStringLiteral("22000000000%1").arg(i, 5, 10, QLatin1Char('0'))), c(QString::number(9300 + i)),
                       c(QStringLiteral("13:%1:30").arg(i, 2, 10, QLatin1Char('0'))), 0, 0, 0, 0});
    }
    // Commodities on 01/04/2009: C01 and BRK1 trade GOLD on MCX and SOYBEAN on
    // NCDEX; C09 has 18 trades on each exchange (pages fill), C10 exactly 16
    // on MCX (the trades fill the MCX page to its last trade line).
    const QVariantList series[] = {
        {"MCX", "GOLD09JUN", "GOLD 05JUN2009", 0, "05/06/2009", 1, 10},
        {"NCDEX", "SYBEAN09APR", "SOYBEAN 20APR2009", 0, "20/04/2009", 1, 10},
    };
    for (const QVariantList& v : series)
        db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                               "Multiplier) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                v);
    auto commodity = [&](const char* exchange, const char* buyer, const char* seller, double qty, double price,
                         double brok, int serial) {
        const bool mcx = QByteArray(exchange) == "MCX";
        trades.append({exchange, mcx ? "M0904" : "N0904", "01/04/2009", "T", "FUTCOM",
                       mcx ? "GOLD09JUN" : "SYBEAN09APR", mcx ? "GOLD 05JUN2009" : "SOYBEAN 20APR2009", qty, price,
                       10, buyer, price + brok, seller, price - brok,
                       c(QStringLiteral("3300000000%1").arg(serial, 6, 10, QLatin1Char('0'))),
                       c(QString::number(70000 + serial)), c(QStringLiteral("11:%1:15").arg(serial % 60, 2, 10,
                                                                                             QLatin1Char('0'))),
                       0, 0, 0, 0});
    };
    for (const char* exchange : {"MCX", "NCDEX"}) {
        const double base = QByteArray(exchange) == "MCX" ? 14500 : 2210;
        commodity(exchange, "C01", "BRK1", 2, base, 5, 1);
        commodity(exchange, "BRK1", "C01", 1, base + 20, 5, 2);
        for (int i = 0; i < 18; ++i)
            commodity(exchange, i % 2 ? "OTH1" : "C09", i % 2 ? "C09" : "OTH1", 1 + i % 4, base + i, 2, 10 + i);
    }
    for (int i = 0; i < 16; ++i) commodity("MCX", "C10", "OTH1", 1, 14600 + i, 3, 40 + i);
    commodity("NCDEX", "C12", "OTH1", 3, 2250, 2, 60);
    trades.append({"NSE-EQ", "2009065", "01/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 7, 1490, 1,
                   "C12", 1490.5, "OTH1", 1490, "2200000000120001", "9400", "14:00:00", 0, 0, 0, 0});
    settlement_fixture::insertFixtureTrades(db, trades);
    const QVariantList commodityCharges[] = {
        {"MCX", "M0904", "01/04/2009", "C01", "Asha Traders", "STAMP", "Stamp Duty", 12.5},
        {"MCX", "M0904", "01/04/2009", "BRK1", "Quillon Own Account", "STAMP", "Stamp Duty", 4},
        {"NCDEX", "N0904", "01/04/2009", "C01", "Asha Traders", "STAMP", "Stamp Duty", 2.25},
        {"NSE-EQ", "2009065", "01/04/2009", "C09", "Deepak Mehta", "STT", "Securities Transaction Tax", 9.5},
    };
    // C12: 25 charge accounts of the day on NCDEX and on the cash market.
    for (const auto& [exchange, settlement] : {std::pair{"NCDEX", "N0904"}, std::pair{"NSE-EQ", "2009065"}})
        for (int i = 0; i < 25; ++i)
            db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, "
                                   "GlName, ChrgAmt) VALUES (?, ?, '01/04/2009', 'C12', 'Gita Nair', ?, ?, ?)"),
                    {QLatin1String(exchange), QLatin1String(settlement), QStringLiteral("CH%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Charge account %1").arg(i + 1), 0.5 + i});
    for (const QVariantList& v : commodityCharges)
        db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, GlName, "
                               "ChrgAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                v);

    for (int i = 0; i < 25; ++i)
        db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, GlName, "
                               "ChrgAmt) VALUES ('NSE-FO', 'FO0904', '01/04/2009', 'C10', 'Esha Rao', ?, ?, ?)"),
                {QStringLiteral("CH%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Charge account %1").arg(i + 1),
                 1.25 + i});
    tx.commit();
}

} // namespace preprinted_fixture
