#pragma once
// Rows for the export files, added to a copy of the settlement fixture
// (makeSettlementFixture first, then addExportRows on the same file):
//
//   NSE-FO  FO0904  a second trade entered by hand on 02/04/2009 (C03 buys 100
//                   TATASTEEL from BRK1), so two trades of one date have no
//                   trade number.
//   BSE-EQ  "0905"  02/04/2009 and 03/04/2009: RELIANCE (code 500325, the
//                   ISIN of NSE's RELIANCE) among the zero-padded parties
//                   001, 002, 010 and BRK1; a name with a comma.
//   MCX     "MCX01" 06/04/2009: GOLD (lot 100, 250 = 2.5 lots) and SILVER.
//   MCX     "MCX02" 07/04/2009: CRUDEOIL, a series whose lot is 0.
//   NCDEX   "NCD01" 06/04/2009: SOYBEAN.
//   NSE-EQ  2009065 ISIN of RELIANCE (BSE code 500325) and of INFY (no BSE
//                   product); series "BE" of INFY as built.
//   NSE-CD / MCX-CD margin register rows with initial and exposure margins
//                   on 03/04/2009, "MARGIN" postings of the ledger.

#include "SettlementFixture.h"

namespace exports_fixture {

inline void addExportRows(const QString& path) {
    using quillon::Database;
    Database db;
    db.open(path);
    // Columns of the current file format that the base tables lack.
    db.exec(QStringLiteral("ALTER TABLE ScriptEquity ADD COLUMN ISIN TEXT COLLATE NOCASE"));
    for (const char* column : {"IntialMrgn", "ExposureMrgn", "ExRcpt"})
        db.exec(QStringLiteral("ALTER TABLE MrgnReg ADD COLUMN %1 REAL").arg(QLatin1String(column)));
    quillon::Transaction tx(db);

    const QVariantList parties[] = {
        {"001", "First Zero Client", "CUSTOMER", "", "CLIENT"},
        {"002", "Second Zero Client", "CUSTOMER", "", "CLIENT"},
        {"010", "Tenth Zero Client", "CUSTOMER", "", "CLIENT"},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\") VALUES (?, ?, ?, ?, ?)"),
                p);

    db.exec(QStringLiteral("UPDATE ScriptEquity SET ISIN = 'INE002A01018' WHERE ExCode = 'NSE-EQ' AND ScpCode = "
                           "'RELIANCE'"));
    db.exec(QStringLiteral("UPDATE ScriptEquity SET ISIN = 'INE009A01021' WHERE ExCode = 'NSE-EQ' AND ScpCode = "
                           "'INFY'"));
    const QVariantList equities[] = {
        // ExCode, ScpCode, ScpName, MktLot, Multiplier, NseShort, ISIN
        {"BSE-EQ", "500325", "RELIANCE INDS., LTD", 1, 1, "A", "INE002A01018"},
    };
    for (const QVariantList& e : equities)
        db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, NseShort, ISIN) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                e);
    const QVariantList series[] = {
        // ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, ScpType, OpType, NseSymbol
        {"MCX", "GOLD09JUN", "GOLD 05JUN2009", 0, "05/06/2009", 100, 1, "FUTCOM", "", "GOLD"},
        {"MCX", "SILVER09JUL", "SILVER 05JUL2009", 0, "05/07/2009", 30, 1, "FUTCOM", "", "SILVER"},
        {"MCX", "CRUDE09APR", "CRUDEOIL 20APR2009", 0, "20/04/2009", 0, 1, "FUTCOM", "", "CRUDEOIL"},
        {"NCDEX", "SYBEAN09MAY", "SYBEANIDR 20MAY2009", 0, "20/05/2009", 10, 1, "FUTCOM", "", "SYBEANIDR"},
    };
    for (const QVariantList& s : series)
        db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                               "Multiplier, ScpType, OpType, NseSymbol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                s);

    settlement_fixture::insertFixtureTrades(
        db,
        {
            {"NSE-FO", "FO0904", "02/04/2009", "T", "FUTSTK", "TATASTEEL09APR", "FUTSTK TATASTEEL 30APR2009", 100,
             256, 2, "C03", 256, "BRK1", 256, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"BSE-EQ", "0905", "02/04/2009", "T", "EQ", "500325", "RELIANCE INDS., LTD", 5, 1505.25, 1, "001",
             1505.25, "BRK1", 1505.25, "300002", "9002", "10:05:00", 0, 0, 0, 0},
            {"BSE-EQ", "0905", "02/04/2009", "T", "EQ", "500325", "RELIANCE INDS., LTD", 3, 1506, 1, "010", 1506,
             "002", 1506, "300001", "9001", "10:01:30", 0, 0, 0, 0},
            {"BSE-EQ", "0905", "03/04/2009", "T", "EQ", "500325", "RELIANCE INDS., LTD", 7, 1490.5, 1, "BRK1",
             1490.5, "002", 1490.5, "300003", "9003", "11:00:00", 0, 0, 0, 0},
            {"BSE-EQ", "0905", "03/04/2009", "C", "EQ", "500325", "RELIANCE INDS., LTD", 7, 1490.5, 1, "002",
             1490.5, "BRK1", 1490.5, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            {"MCX", "MCX01", "06/04/2009", "T", "FUTCOM", "GOLD09JUN", "GOLD 05JUN2009", 250, 14250, 1, "C01",
             14250, "BRK1", 14250, "400001", "5501", "10:30:00", 0, 0, 0, 0},
            {"MCX", "MCX01", "06/04/2009", "T", "FUTCOM", "SILVER09JUL", "SILVER 05JUL2009", 60, 21000, 1, "BRK1",
             21000, "C02", 21000, "400002", "5502", "10:45:00", 0, 0, 0, 0},
            {"MCX", "MCX02", "07/04/2009", "T", "FUTCOM", "CRUDE09APR", "CRUDEOIL 20APR2009", 10, 2450, 1, "C01",
             2450, "BRK1", 2450, "400003", "5503", "11:00:00", 0, 0, 0, 0},
            {"NCDEX", "NCD01", "06/04/2009", "T", "FUTCOM", "SYBEAN09MAY", "SYBEANIDR 20MAY2009", 20, 2105.5, 1,
             "BRK1", 2105.5, "C03", 2105.5, "500001", "6601", "14:20:05", 0, 0, 0, 0},
        });

    const QVariantList margins[] = {
        // ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt, ExRcpt
        {"NSE-CD", "FO0904", "03/04/2009", "C02", 1500.5, 300, 1800.5, QVariant()},
        {"NSE-CD", "FO0904", "03/04/2009", "C03", 0, 0, 0, QVariant()},
        {"NSE-CD", "FO0904", "03/04/2009", "C01", 2000, 400.25, 2400.25, 150},
        {"NSE-CD", "FO0904", "02/04/2009", "C01", 1000, 100, 1100, QVariant()},
        {"MCX-CD", "CD0904", "03/04/2009", "C01", 800, 80, 880, QVariant()},
    };
    for (const QVariantList& m : margins)
        db.exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, "
                               "DrAmt, ExRcpt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                m);
    const QVariantList ledger[] = {
        // Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt, Desc
        {"Rcpt", "BILL", "01/04/2009", "M1", "C01", 0, 5000, "MARGIN"},
        {"Pymt", "BILL", "02/04/2009", "M2", "C01", 1250.5, 0, " margin "},
        {"Rcpt", "BILL", "04/04/2009", "M3", "C01", 0, 9999, "MARGIN"},
        {"Rcpt", "BILL", "02/04/2009", "M4", "C02", 0, 700, "Margin money"},
    };
    for (const QVariantList& l : ledger)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt, Desc) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                l);
    tx.commit();
}

} // namespace exports_fixture
