/*
 * Fills a fresh test database with a known set of trades and charges, and builds the criteria to
 * list them with. The base fixture's constructor has already opened the database and stored
 * parties and settlements; the constructor here adds series, phones, trades and charges that refer
 * to those codes. criteria() then names the same exchange, settlement and dates, so a test can run
 * a list at once and compare it with the stored rows. Rows and criteria have to be kept in step.
 */
#pragma once
// A small settlement for the share-accounting lists: NSE-FO S001 (open) with
// futures and options trades over three days (brought forward, trades,
// expiry), a trade of the billed S002, an NSE-EQ settlement with cash trades,
// and charges of S001.

#include "ShareAccounts.h"
#include "TradesFixture.h"

namespace sharefixture {

using tradesfixture::insertRows;

struct Fixture : tradesfixture::Fixture {
    // The base constructor has run by now, so db() is open and C001, C002 and BRK1 exist. Trade
    // ids do not follow the dates: trade 1 is of 03/03/2008 and trade 2 of 01/03/2008, so sorting
    // by date and by id give different lists. Ucc varies in letter case as well, as in u1 and U1.
    Fixture() {
        auto& d = db();
        insertRows(d,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                                  "Multiplier) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "NIFTYF", "NIFTY MAR FUT", 0, "27/03/2008", 50, 50},
                    {"NSE-FO", "NIFTYC", "NIFTY MAR 5000 CE", 5000, "27/03/2008", 50, 50},
                    {"NSE-FO", "ABCF", "ABC APR FUT", 0, "24/04/2008", 100, 100}});
        // insertRows runs whatever statement it gets once per row, so it serves for an update too.
        // Values follow the question marks: phone first, then party code.
        insertRows(d, QStringLiteral("UPDATE Party SET Phone = ? WHERE PtyCode = ?"),
                   {{"111", "C001"}, {"222", "C002"}, {"999", "BRK1"}});
        // TradeId, date, flag, type, ins, series, qty, price, mult, buyer, seller, buyer price, seller price,
        // trade no, time, order no, ucc, settlement.
        insertRows(d,
                   QStringLiteral("INSERT INTO Trade (TradeId, ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, "
                                  "ScpCode, ScpName, Qty, Price, Multiplier, Buyer, Seller, BuyerPrice, SellerPrice, "
                                  "TrdNo, TrdTime, OrdNo, Ucc) VALUES (?, 'NSE-FO', ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?)"),
                   {{1, "S001", "03/03/2008", "T", "FUTIDX", "xx", "NIFTYF", 2, 5000, 50, "C001", "BRK1", 5000.5, 5000,
                     "101", "09:15:01", "9001", "u1"},
                    {2, "S001", "01/03/2008", "T", "FUTIDX", "XX", "NIFTYF", 1, 4900, 50, "BRK1", "C001", 4900, 4899.75,
                     "100", "10:00:00", "9000", "U2"},
                    {3, "S001", "03/03/2008", "B", "FUTIDX", "XX", "NIFTYF", 3, 4950, 50, "C002", "BRK1", 4950, 4950,
                     "", "", "", ""},
                    {4, "S001", "03/03/2008", "E", "OPTIDX", "CE", "NIFTYC", 1, 20, 50, "BRK1", "C002", 20, 20, "", "",
                     "", ""},
                    {5, "S001", "04/03/2008", "T", "FUTSTK", "XX", "ABCF", 5, 101.25, 100, "C001", "BRK1", 101.5,
                     101.25, "102", "11:30:00", "9002", "U1"},
                    {6, "S001", "04/03/2008", "T", "FUTIDX", "XX", "NIFTYF", 2, 5010, 50, "BRK1", "C001", 5010, 5009.5,
                     "103", "12:00:00", "9003", "U1"},
                    {7, "S002", "04/03/2008", "T", "FUTIDX", "XX", "NIFTYF", 1, 5000, 50, "C001", "BRK1", 5000, 5000,
                     "200", "12:00:00", "9100", "U1"}});
        // TrdType and InsType are left to the column defaults. In trade 11 the price 123.456, the
        // buyer's 123.5 and the seller's 123.4 all differ, so a list that takes the wrong one
        // shows it.
        insertRows(d,
                   QStringLiteral("INSERT INTO Trade (TradeId, ExCode, SettCode, TrdDate, TrdFlag, ScpCode, ScpName, Qty, "
                                  "Price, Multiplier, Buyer, Seller, BuyerPrice, SellerPrice, TrdNo, TrdTime, OrdNo, "
                                  "Ucc) VALUES (?, 'NSE-EQ', 'E001', ?, 'T', 'ABC', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{11, "05/03/2008", 10, 123.456, 1, "C001", "BRK1", 123.5, 123.4, "501", "09:30:00", "7001", "c1"},
                    {12, "05/03/2008", 4, 124, 1, "BRK1", "C002", 124, 123.875, "502", "09:31:00", "7002", "C2"}});
        // C001 has 12.345 and 1.5 in S001, together 13.845; counting the 9 of S002 as well would
        // give 22.845. ChargeOn appears both as TURNOVER and as Turnover.
        insertRows(d,
                   QStringLiteral("INSERT INTO ChrgReg (ChrgRegId, ExCode, SettCode, ChrgDate, PtyCode, PtyName, "
                                  "TrnType, ChargeOn, ChrgAmt, GlCode, GlName, ScpCode) VALUES (?, 'NSE-FO', ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?)"),
                   {{1, "S001", "04/03/2008", "C001", "Abbott Ltd", "T", "TURNOVER", 12.345, "STAX", "Service tax", "NIFTYF"},
                    {2, "S001", "03/03/2008", "C002", "Brown & Co", "T", "Turnover", 5, "STT", "Sec. tax", "NIFTYF"},
                    {3, "S001", "03/03/2008", "C001", "Abbott Ltd", "E", "QTY", 1.5, "STT", "Sec. tax", "NIFTYC"},
                    {4, "S002", "04/03/2008", "C001", "Abbott Ltd", "T", "QTY", 9, "STT", "Sec. tax", "NIFTYF"}});
    }

    // Fields not set here keep the defaults of the type. The caller gets its own object and can
    // narrow it for one test.
    quillon::trades::RegisterCriteria criteria(const QString& exchange = QStringLiteral("NSE-FO"),
                                               const QString& settlement = QStringLiteral("S001")) {
        quillon::trades::RegisterCriteria c;
        c.exchange = exchange;
        c.settlement = settlement;
        // Both date pairs span March 2008. The rows above lie between 01/03 and 05/03, so the
        // dates alone leave none of them out.
        c.dateFrom = c.settDateFrom = QStringLiteral("01/03/2008");
        c.dateTo = c.settDateTo = QStringLiteral("31/03/2008");
        c.tradeKind = QStringLiteral("All");
        return c;
    }
};

} // namespace sharefixture
