/*
 * Supplies three independent sets of rows on top of the base fixture, which is not upgraded here.
 * The trades of splitData() name series that series() inserts, and those in turn name products
 * from products(), so a test that follows these links calls all three. splitData() brings its own
 * settlements and parties; calling settlements() or parties() as well would insert codes such as
 * S001 and C001 a second time.
 */
#pragma once
// Products, series, settlements, parties and trades of one small year for
// the series list, entry and split.

#include "MastersFixture.h"

namespace seriesfixture {

using mastersfixture::insertRows;

struct Fixture : mastersfixture::Fixture {
    // XYZ has the symbol XYZSYM, so code and symbol cannot be swapped unnoticed. GOLD has 10 and
    // 100 as its two multipliers, which shows up a mix-up that the 1 and 1 of the others would
    // hide.
    void products() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                  "QuotMultiplier, NseSymbol) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "ABC", "Abc Industries", 50, 1, 1, "ABC"},
                       {"NSE-FO", "XYZ", "Xyz Ltd", 100, 1, 1, "XYZSYM"},
                       {"MCX", "GOLD", "Gold", 1, 10, 100, "GOLD"},
                   });
    }

    // Codes carry the expiry as year, month and day: XYZF080424 expires on 24/04/2008. The option
    // adds strike and type, 300.0000 CE, to its code. Both ABC series expire before the year
    // starts on 01/04/2008. O'B%_F has a quote and both LIKE wildcards, and its product OB is not
    // among those of products().
    void series() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                                  "Multiplier, QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "ABCF080327", "ABC MAR FUT", 0, "27/03/2008", 50, 1, 1, "FUTSTK", "", "ABC", "ABC"},
                       {"NSE-FO", "ABCP080327 300.0000 CE", "ABC 27MAR 300.0000 CE", 300, "27/03/2008", 50, 1, 1,
                        "OPTSTK", "CE", "ABC", "ABC"},
                       {"NSE-FO", "XYZF080424", "xyz apr fut", 0, "24/04/2008", 100, 1, 1, "FUTSTK", "", "XYZSYM",
                        "XYZ"},
                       {"NSE-FO", "O'B%_F", "O'B%_ NAME", 0, "24/04/2008", 1, 1, 1, "FUTSTK", "", "OB", "OB"},
                       {"MCX", "GOLDF080405", "GOLD APR FUT", 0, "05/04/2008", 1, 10, 100, "FUTCOM", "", "GOLD",
                        "GOLD"},
                   });
    }

    // S001 open, S002 billed.
    void splitData() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "S001", "01/04/2008", "30/04/2008", 0},
                    {"NSE-FO", "S002", "01/05/2008", "31/05/2008", -1},
                    {"MCX", "M001", "01/04/2008", "30/04/2008", 0}});
        // The name of C001 has a space at each end, so a comparison with the plain name fails
        // unless it is trimmed.
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES (?, ?, ?, ?)"),
                   {{"C001", " Abbott Ltd ", "CUSTOMER", "CLIENT"},
                    {"C002", "O'Brien & Sons", "CUSTOMER", "CLIENT"},
                    {"BRK1", "Big Broker", "CUSTOMER", "BROKER"},
                    {"CF", "Carry Forward", "CUSTOMER", "OTHER"}});
        // For a split dated between 05/04 and 20/04, C001 holds 100 of XYZF080424 and C002 holds
        // 10 - 10 = 0, with a gain of (35 - 30) * 10 = 50. BRK1 stands at -100 - 10 + 10 = -100.
        // Counting the trade of 20/04 as well would raise C001 to 150. BillFlag is fixed at 0 in
        // the statement, so each row has thirteen values for fourteen columns.
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, ScpCode, ScpName, Qty, "
                                  "Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                   {
                       // C001 buys 100 at 50; the broker sells them at 49.5 after brokerage.
                       {"NSE-FO", "S001", "02/04/2008", "T", "XYZF080424", "XYZ APR FUT", 100, 50, 1, "C001", 50,
                        "BRK1", 49.5},
                       // C002 buys and sells 10: nothing open.
                       {"NSE-FO", "S001", "04/04/2008", "B", "XYZF080424", "XYZ APR FUT", 10, 30, 1, "C002", 30,
                        "BRK1", 30},
                       {"NSE-FO", "S001", "05/04/2008", "S", "XYZF080424", "XYZ APR FUT", 10, 35, 1, "BRK1", 35,
                        "C002", 35},
                       // After the date of the split.
                       {"NSE-FO", "S001", "20/04/2008", "T", "XYZF080424", "XYZ APR FUT", 50, 60, 1, "C001", 60,
                        "BRK1", 60},
                       // Another series and another settlement.
                       {"NSE-FO", "S001", "03/04/2008", "T", "ABCF080327", "ABC MAR FUT", 7, 10, 1, "C001", 10,
                        "BRK1", 10},
                       {"NSE-FO", "S002", "03/05/2008", "T", "XYZF080424", "XYZ APR FUT", 9, 10, 1, "C001", 10,
                        "BRK1", 10},
                   });
        // Names the party CF inserted above; without that row the code would point to nobody.
        ctx.vCfCode = QStringLiteral("CF");
    }
};

} // namespace seriesfixture
