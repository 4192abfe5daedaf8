/*
 * Creates the base tables in a database the caller has opened and fills them with fixed rows full
 * of edge cases: mixed letter case, wildcard and quote characters, repeated keys, and missing,
 * empty or blank text. Each batch goes through one prepared statement that is run again for every
 * row. The tables have to be new, since the rows are simply added.
 */
#pragma once
// A small year database for the list picker: parties of every type, series,
// products, ledger rows and brokerage slabs.

#include "Database.h"
#include "Schema.h"

#include <QString>
#include <QVariantList>

namespace pickerfixture {

// Values are bound by position, so each inner list must follow the column order in sql.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows)
        quillon::Database::execPrepared(q, r);
}

// Parties by name: "100% Pure", "abacus traders", "Abbott Ltd", "Brokerage
// Income", "Cash Book", "O'Brien & Sons", "Sundry Debtors", "Zeta_Corp".
inline void fill(quillon::Database& db) {
    quillon::createBaseTables(db);
    // A default QVariant binds as SQL NULL. SubGroup thus occurs as NULL (C004), as empty text
    // (B001) and as two blanks (L001), which SQL keeps apart.
    const QVariant null;
    // % and _ are LIKE wildcards and an apostrophe ends an SQL literal, so a search for these
    // names must escape or bind them. Type is spelt in three letter cases for customers.
    insertRows(db,
               QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", SubGroup) VALUES (?, ?, ?, ?, ?)"),
               {
                   {"C001", "Abbott Ltd", "CUSTOMER", "BROKER", "FAM1"},
                   {"C002", "abacus traders", "Customer", "RETAIL", "FAM1"},
                   {"C003", "O'Brien & Sons", "CUSTOMER", "RETAIL", "FAM2"},
                   {"C004", "100% Pure", "CUSTOMER", "RETAIL", null},
                   {"C005", "Zeta_Corp", "customer", "RETAIL", "fam0"},
                   {"B001", "Cash Book", "BOOK", null, ""},
                   {"G001", "Sundry Debtors", "GROUP", null, null},
                   {"L001", "Brokerage Income", "INCOME", null, "  "},
               });
    insertRows(db,
               QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate, MktLot, Multiplier) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {
                   {"NSE-FO", "RELIANCE", "RELIANCE 26/03/2009", "26/03/2009", 150, 1},
                   {"NSE-FO", "NIFTY", "NIFTY 26/03/2009", "26/03/2009", 50, 1},
                   {"BSE-FO", "SENSEX", "SENSEX 26/03/2009", "26/03/2009", 15, 1.5},
               });
    insertRows(db,
               QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, NseSymbol, Multiplier, "
                              "QuotMultiplier) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {
                   {"BSE-EQ", "500325", "Reliance Inds", 1, "RELIANCE", 1, 100},
                   {"BSE-EQ", "500209", "Infosys", 1, "INFY", 1, 100},
                   {"NSE-EQ", "TCS", "Tata Consultancy", 5, "TCS", 2.5, 1},
               });
    // Five rows hold four different party codes: C001 comes twice, and X999 has no Party row, so
    // an inner join to Party drops it.
    insertRows(db, QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, PtyCode, PtyName, DAmt, CAmt) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {
                   {"JV", "B001", "01/04/2008", "C001", "Abbott Ltd", 100, 0},
                   {"JV", "B001", "02/04/2008", "C001", "Abbott Ltd", 0, 50},
                   {"JV", "B001", "02/04/2008", "C003", "O'Brien & Sons", 10, 0},
                   {"JV", "B001", "02/04/2008", "L001", "Brokerage Income", 0, 10},
                   {"JV", "B001", "03/04/2008", "X999", "Not A Party", 5, 0},
               });
    // S1 is stored twice and ahead of A0: the raw NSE-FO rows read S1, S1, A0, a distinct sorted
    // list A0, S1.
    insertRows(db, QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode) VALUES (?, ?)"),
               {
                   {"S1", "NSE-FO"},
                   {"S1", "NSE-FO"},
                   {"A0", "NSE-FO"},
                   {"S2", "BSE-FO"},
               });
}

} // namespace pickerfixture
