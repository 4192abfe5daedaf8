/*
 * Creates a database at the given path and fills it table by table, from parties and series to
 * settlements, trades, charges and closing prices. Rows of different tables belong together
 * through exchange, settlement, series and party codes, which are repeated as plain text along
 * with the names, so a value changed in one table has to be changed in the others too. Dates are
 * text in day/month/year order. makeSettlementFixture21 does the whole job, while addTrades can
 * also put further trades into a database that already has the tables.
 */
#pragma once
// A small year file for the sauda, open position, brokerage and charges
// reports: clients, a BROKER and an OTHER party, NSE-FO series (futures of
// two months and an option), a GOLD series under the same code on MCX and
// NCDEX, NSE-EQ products, settlements, trades with every flag (brought and
// carried forward, exercise), charges and closing prices.

#include "Database.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace reportsfixture {

// Prepares the statement once and runs it again for each row. Values go in by position, so a row
// needs as many values as the SQL has question marks, in the order of its column list. An empty
// list inserts nothing.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

// Trade columns: ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode,
// ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice.
inline const QString kTradeInsert = QStringLiteral(
    "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, ScpName, Qty, Price, Multiplier, "
    "Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");

// A row here holds 14 values for 15 columns, because the statement itself sets BillFlag to 0.
inline void addTrades(quillon::Database& db, const QList<QVariantList>& rows) {
    insertRows(db, kTradeInsert, rows);
}

inline void makeSettlementFixture21(const QString& path) {
    quillon::Database db;
    db.open(path, quillon::Database::Mode::Create);
    // The statements below name these tables, so they have to exist before the first insert is
    // prepared.
    quillon::createBaseTables(db);

    // B02 has a long name with an ampersand and a null phone, while OTH has an empty phone, so the
    // two kinds of missing text both occur. BRK is the counterparty in most trades below.
    insertRows(db,
               QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", City, Phone) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {{"A01", "Asha Traders", "CUSTOMER", "CLIENT", "Pune", "020-245678"},
                {"B02", "Bharat Kumar & Sons Investment Consultants", "CUSTOMER", "CLIENT", "Mumbai", QVariant()},
                {"C03", "Chetan Shah", "CUSTOMER", "CLIENT", "Nashik", "0253-11"},
                {"BRK", "Bolt Brokers", "CUSTOMER", "BROKER", "Mumbai", "022-5550"},
                {"OTH", "Other House", "CUSTOMER", "OTHER", "Goa", ""}});

    // GOLD is told apart only by its exchange, so a lookup by ScpCode alone finds two rows with
    // different expiry dates. Its multiplier of 100 matters for amounts: the 2 lots traded below
    // at 14000 are worth 2 * 100 * 14000 = 2800000. Trade rows carry their own copy of the
    // multiplier.
    insertRows(db,
               QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate, MktLot, Multiplier, "
                              "NseSymbol, ProductCode, StrikePrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {{"NSE-FO", "NIFTYF1", "NIFTY 26MAR2009 FUT", "26/03/2009", 50, 1, "NIFTY", "NIFTYF1", 0},
                {"NSE-FO", "NIFTYF2", "NIFTY 30APR2009 FUT", "30/04/2009", 50, 1, "NIFTY", "NIFTYF2", 0},
                {"NSE-FO", "NIFTYC1", "NIFTY 26MAR2009 CE 3000", "26/03/2009", 50, 1, "NIFTY", "NIFTYC1", 3000},
                {"NSE-FO", "BANKNIFTYLONGSERIES", "BANKNIFTY 26MAR2009 FUT LONG NAME SERIES", "26/03/2009", 25, 1,
                 "BANKNIFTY", "BANKNIFTYLONGSERIES", 0},
                {"MCX", "GOLD", "GOLD 05APR2009", "05/04/2009", 1, 100, "GOLD", "GOLD", 0},
                {"NCDEX", "GOLD", "GOLD 20APR2009", "20/04/2009", 1, 100, "GOLD", "GOLD", 0}});
    // Equity products live in a table of their own, without multiplier or expiry; their trades
    // below give the multiplier as 1.
    insertRows(db,
               QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, NseSymbol, NseShort) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {{"NSE-EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 1, "RELIANCE", "EQ"},
                {"NSE-EQ", "INFY", "INFOSYS TECHNOLOGIES", 1, "INFY", "BE"}});
    // Each trade below is dated within its settlement's range, with the brought forward row on the
    // first day and the carried forward row on the last. The NCDEX settlement has neither trades
    // nor charges.
    insertRows(db,
               QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {{"NSE-FO", "2009001", "01/03/2009", "31/03/2009", "31/03/2009", -1},
                {"NSE-EQ", "2009045", "02/03/2009", "03/03/2009", "05/03/2009", 0},
                {"MCX", "2009M1", "01/03/2009", "31/03/2009", "31/03/2009", -1},
                {"NCDEX", "2009N1", "01/03/2009", "31/03/2009", "31/03/2009", 0}});

    // Brokerage is the gap between Price and a side's own price: the buyer pays the same or more,
    // the seller gets the same or less, and BRK and OTH deal at Price itself. A01 on NIFTYF1 gives
    // 0.5 * 100 on each side, 100 in all, and nets (2849.5 - 2800.5) * 100 = 4900. B02 buys 200
    // options and the exercise sells 100, leaving 100 long. The 150 of C03 in NIFTYF2 net to nil
    // only if both the B and the C row are counted.
    addTrades(db, {
        // NSE-FO: A01 squares NIFTYF1 and stays long NIFTYF2; B02 short
        // NIFTYF2 and long the option (partly exercised); C03 brought
        // forward NIFTYF2 and carried it forward, short NIFTYF1 against OTH.
        {"NSE-FO", "2009001", "02/03/2009", "T", "FUTIDX", "NIFTYF1", "NIFTY 26MAR2009 FUT", 100, 2800, 1, "A01",
         2800.5, "BRK", 2800},
        {"NSE-FO", "2009001", "03/03/2009", "T", "FUTIDX", "NIFTYF1", "NIFTY 26MAR2009 FUT", 100, 2850, 1, "BRK",
         2850, "A01", 2849.5},
        {"NSE-FO", "2009001", "03/03/2009", "T", "FUTIDX", "NIFTYF2", "NIFTY 30APR2009 FUT", 50, 2900, 1, "A01",
         2900.5, "B02", 2899.5},
        {"NSE-FO", "2009001", "04/03/2009", "T", "OPTIDX", "NIFTYC1", "NIFTY 26MAR2009 CE 3000", 200, 45, 1, "B02",
         45.25, "BRK", 45},
        {"NSE-FO", "2009001", "01/03/2009", "B", "FUTIDX", "NIFTYF2", "NIFTY 30APR2009 FUT", 150, 2700, 1, "C03",
         2700, "BRK", 2700},
        {"NSE-FO", "2009001", "31/03/2009", "C", "FUTIDX", "NIFTYF2", "NIFTY 30APR2009 FUT", 150, 2950, 1, "BRK",
         2950, "C03", 2950},
        {"NSE-FO", "2009001", "05/03/2009", "T", "FUTIDX", "NIFTYF1", "NIFTY 26MAR2009 FUT", 50, 2810, 1, "OTH",
         2810, "C03", 2809.9},
        {"NSE-FO", "2009001", "26/03/2009", "E", "OPTIDX", "NIFTYC1", "NIFTY 26MAR2009 CE 3000", 100, 60, 1, "BRK",
         60, "B02", 59.8},
        {"NSE-FO", "2009001", "06/03/2009", "T", "FUTIDX", "BANKNIFTYLONGSERIES",
         "BANKNIFTY 26MAR2009 FUT LONG NAME SERIES", 25, 4100, 1, "A01", 4101, "BRK", 4100},
        // NSE-EQ
        {"NSE-EQ", "2009045", "02/03/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 10, 1500, 1, "A01",
         1501.5, "BRK", 1500},
        {"NSE-EQ", "2009045", "03/03/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 4, 1520, 1, "BRK", 1520,
         "A01", 1518.48},
        {"NSE-EQ", "2009045", "03/03/2009", "T", "EQ", "INFY", "INFOSYS TECHNOLOGIES", 25, 1234.5, 1, "C03", 1235.73,
         "B02", 1233.27},
        // MCX: GOLD, whose code NCDEX has too.
        {"MCX", "2009M1", "10/03/2009", "T", "FUTCOM", "GOLD", "GOLD 05APR2009", 2, 14000, 100, "A01", 14001, "BRK",
         14000},
    });

    // ZZ9 has no Party row, so its name can come only from the charge row. For NSE-FO the STT rows
    // add up to 15.75 and the TOC rows to 2.25, 18 together.
    insertRows(db,
               QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, TrnType, GlCode, "
                              "GlName, ChrgAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {{"NSE-FO", "2009001", "03/03/2009", "A01", "Asha Traders", "T", "STT", "SECURITIES TRANSACTION TAX",
                 12.5},
                {"NSE-FO", "2009001", "04/03/2009", "B02", "Bharat Kumar & Sons Investment Consultants", "T", "STT",
                 "SECURITIES TRANSACTION TAX", 3.25},
                {"NSE-FO", "2009001", "03/03/2009", "A01", "Asha Traders", "T", "TOC", "TURNOVER CHARGES", 1.1},
                {"NSE-FO", "2009001", "04/03/2009", "BRK", "Bolt Brokers", "T", "TOC", "TURNOVER CHARGES", 0.75},
                {"NSE-FO", "2009001", "05/03/2009", "ZZ9", "Walk-in Account", "T", "TOC", "TURNOVER CHARGES", 0.4},
                {"NSE-EQ", "2009045", "02/03/2009", "A01", "Asha Traders", "T", "STT", "SECURITIES TRANSACTION TAX",
                 15},
                {"MCX", "2009M1", "10/03/2009", "A01", "Asha Traders", "T", "CTT", "COMMODITY TAX", 5.6}});

    // Open positions are valued at these rates: A01 is long 50 NIFTYF2 from 2900.5, a gain of
    // (2950.5 - 2900.5) * 50 = 2500, and B02, short from 2899.5, loses 2550. BANKNIFTYLONGSERIES,
    // INFY and GOLD are traded above but have no rate here.
    insertRows(db,
               QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {{"NSE-FO", "NIFTYF1", "NIFTY 26MAR2009 FUT", 2900, "31/03/2009"},
                {"NSE-FO", "NIFTYF2", "NIFTY 30APR2009 FUT", 2950.5, "31/03/2009"},
                {"NSE-FO", "NIFTYC1", "NIFTY 26MAR2009 CE 3000", 52.35, "31/03/2009"},
                {"NSE-EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 1490, "03/03/2009"}});
}

} // namespace reportsfixture
