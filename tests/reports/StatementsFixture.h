#pragma once
// A small company with two year files for the finance statements and the
// voucher register, every figure small enough to check by hand.
//
// Data folder: Setup.db (YearManager: 2007-2008 carried forward into
// 2008-2009), F0107-08.db (the previous year) and F0108-09.db (this year).
//
// The account tree of 2008-2009 (Type, SubType):
//   ASSET, LIABILITY, INCOME, EXPENSE    the four top groups (GROUP)
//   CURAS  CURRENT ASSETS   GROUP under ASSET
//   BANKS  BANK ACCOUNTS    GROUP under CURRENT ASSETS (level 2)
//   CAPG   CAPITAL ACCOUNT  GROUP under LIABILITY
//   DINC   DIRECT INCOME    GROUP under INCOME
//   OFEX   OFFICE EXPENSES  GROUP under EXPENSE
//   CASH   Cash in Hand     CASH under CURRENT ASSETS (book "CSH")
//   HDFC   HDFC Bank        BANK under BANK ACCOUNTS (book "HDB", level 3)
//   STK    Closing Stock    STOCK under CURRENT ASSETS
//   FURN   Furniture        ASSET, directly under ASSET
//   CAP    Proprietor Capital  CAPITAL under CAPITAL ACCOUNT
//   ZPNLPY PREVIOUS YEAR PROFIT & LOSS  LIABILITY (system row "PLPY")
//   A01, A02, A03  customers (A01 ends in credit, A02 in debit, A03 at nil)
//   BROK   Brokerage Received  REVENUE under DIRECT INCOME
//   INTI   Interest Received   INCOME, directly under INCOME
//   RENT   Office Rent         OVERHEAD under OFFICE EXPENSES
//   SAL    Salaries            EXPENSE, directly under EXPENSE
//   JRNL, OPNG  the journal and the opening book (BOOK)
//
// Balances of 2008-2009 on 31/03/2009 (debit shown as "Dr"):
//   CASH 4100 Dr (3000 + 1200 + 300 + 1000 - 400 - 1000), HDFC 1350 Dr
//   (2000 - 800 + 150), STK 1500 Dr, FURN 400 Dr, A02 1500 Dr, A03 nil,
//   CAP 6000 Cr, ZPNLPY 500 Cr, A01 500 Cr.
//   Income BROK 3500, INTI 150; expenses RENT 800, SAL 1000: profit 1850.
//   Assets 8850 = liabilities 6000 + 500 + 1850 + 500.
//
// 2007-2008 (no system rows; A03 and INTI not yet opened; OLDD "Old
// Deposit", an asset of that year only): CAP 6000 Cr, CASH 2600 Dr, HDFC
// 2000 Dr, OLDD 1000 Dr, A01 900 Dr; BROK 900, RENT 400: profit 500.

#include "Database.h"
#include "Schema.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace statements_fixture {

inline const QString kCompany = QStringLiteral("QSL");
inline const QString kCurrentYear = QStringLiteral("2008-2009");
inline const QString kPreviousYear = QStringLiteral("2007-2008");
inline const QString kCurrentFile = QStringLiteral("F0108-09.db");
inline const QString kPreviousFile = QStringLiteral("F0107-08.db");

inline void addParties(quillon::Database& db, const QList<QVariantList>& rows) {
    for (const QVariantList& p : rows)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, AcShort, \"Group\") "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                p);
}

// Type, BookCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, DAmt, CAmt, Desc
inline void addPostings(quillon::Database& db, const QList<QVariantList>& rows) {
    for (const QVariantList& l : rows)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, "
                               "DAmt, CAmt, \"Desc\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                l);
}

inline const QList<QVariantList>& commonParties() {
    static const QList<QVariantList> rows = {
        {"ASSET", "ASSET", "GROUP", "", "", "OTHER"},
        {"LIAB", "LIABILITY", "GROUP", "", "", "OTHER"},
        {"INCOME", "INCOME", "GROUP", "", "", "OTHER"},
        {"EXPNS", "EXPENSE", "GROUP", "", "", "OTHER"},
        {"CURAS", "CURRENT ASSETS", "GROUP", "ASSET", "", "OTHER"},
        {"BANKS", "BANK ACCOUNTS", "GROUP", "CURRENT ASSETS", "", "OTHER"},
        {"CAPG", "CAPITAL ACCOUNT", "GROUP", "LIABILITY", "", "OTHER"},
        {"DINC", "DIRECT INCOME", "GROUP", "INCOME", "", "OTHER"},
        {"OFEX", "OFFICE EXPENSES", "GROUP", "EXPENSE", "", "OTHER"},
        {"CASH", "Cash in Hand", "CASH", "CURRENT ASSETS", "CSH", "OTHER"},
        {"HDFC", "HDFC Bank", "BANK", "BANK ACCOUNTS", "HDB", "OTHER"},
        {"STK", "Closing Stock", "STOCK", "CURRENT ASSETS", "", "OTHER"},
        {"FURN", "Furniture", "ASSET", "", "", "OTHER"},
        {"CAP", "Proprietor Capital", "CAPITAL", "CAPITAL ACCOUNT", "", "OTHER"},
        {"A01", "Asha Traders", "CUSTOMER", "", "", "CLIENT"},
        {"A02", "Bharat Kumar", "CUSTOMER", "", "", "CLIENT"},
        {"BROK", "Brokerage Received", "REVENUE", "DIRECT INCOME", "", "OTHER"},
        {"RENT", "Office Rent", "OVERHEAD", "OFFICE EXPENSES", "", "OTHER"},
        {"SAL", "Salaries", "EXPENSE", "", "", "OTHER"},
        {"JRNL", "Journal Book", "BOOK", "", "JRNL", "OTHER"},
        {"OPNG", "Opening Book", "BOOK", "", "OPNG", "OTHER"},
    };
    return rows;
}

// This year's file.
inline void makeCurrentYear(const QString& path) {
    quillon::Database db;
    db.open(path, quillon::Database::Mode::Create);
    quillon::createBaseTables(db);
    addParties(db, commonParties());
    addParties(db, {
                       {"A03", "Chetan Shah", "CUSTOMER", "", "", "CLIENT"},
                       {"INTI", "Interest Received", "INCOME", "", "", "OTHER"},
                       {"ZPNLPY", "PREVIOUS YEAR PROFIT & LOSS", "LIABILITY", QVariant(), "PLPY", "OTHER"},
                   });
    const QVariant none;
    addPostings(db, {
        // opening balances
        {"Jrnl", "OPNG", "01/04/2008", "0", "CAP", "Proprietor Capital", none, none, none, 0, 6000, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2008", "0", "ZPNLPY", "Previous Year Profit & Loss", none, none, none, 0, 500, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2008", "0", "CASH", "Cash in Hand", none, none, none, 3000, 0, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2008", "0", "HDFC", "HDFC Bank", none, none, none, 2000, 0, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2008", "0", "STK", "Closing Stock", none, none, none, 1500, 0, "Opening balance"},
        // receipts, payments, bills and journals
        {"Rcpt", "CASH", "05/04/2008", "1", "A01", "Asha Traders", none, none, none, 0, 1200, "Cash received against bill 12"},
        {"Pymt", "HDFC", "05/04/2008", "1", "RENT", "Office Rent", "HDFC BANK", "FORT", "100234", 800, 0, "Rent for April 2008 paid by cheque"},
        {"Bill", "JRNL", "10/04/2008", "12", "A01", "Asha Traders", none, none, none, 700, 0, "Brokerage bill 12"},
        {"Bill", "JRNL", "10/04/2008", "12", "BROK", "Brokerage Received", none, none, none, 0, 700, "Brokerage bill 12"},
        {"Bill", "JRNL", "10/04/2008", "13", "A02", "Bharat Kumar", none, none, none, 2500, 0, "Brokerage bill 13"},
        {"Bill", "JRNL", "10/04/2008", "13", "BROK", "Brokerage Received", none, none, none, 0, 2500, "Brokerage bill 13"},
        {"Bill", "JRNL", "10/04/2008", "14", "A03", "Chetan Shah", none, none, none, 300, 0, "Brokerage bill 14"},
        {"Bill", "JRNL", "10/04/2008", "14", "BROK", "Brokerage Received", none, none, none, 0, 300, "Brokerage bill 14"},
        {"Rcpt", "CASH", "12/04/2008", "2", "A03", "Chetan Shah", "SBI", none, "55501", 0, 300, "Cheque for bill 14"},
        {"Jrnl", "JRNL", "15/04/2008", "1", "SAL", "Salaries", none, none, none, 1000, 0, "Salaries for April 2008 paid in cash to staff"},
        {"Jrnl", "JRNL", "15/04/2008", "1", "CASH", "Cash in Hand", none, none, none, 0, 1000, "Salaries for April 2008 paid in cash to staff"},
        {"Rcpt", "HDFC", "20/04/2008", "2", "INTI", "Interest Received", none, none, none, 0, 150, "Interest on deposit"},
        {"Pymt", "CASH", "20/04/2008", "1", "FURN", "Furniture", none, none, none, 400, 0, "Office chairs"},
        {"Rcpt", "CASH", "15/03/2009", "3", "A02", "Bharat Kumar", none, none, none, 0, 1000, "Part payment"},
    });
}

// The previous year's file (the second year file of the comparative reports).
inline void makePreviousYear(const QString& path) {
    quillon::Database db;
    db.open(path, quillon::Database::Mode::Create);
    quillon::createBaseTables(db);
    addParties(db, commonParties());
    addParties(db, {{"OLDD", "Old Deposit", "ASSET", "", "", "OTHER"}});
    const QVariant none;
    addPostings(db, {
        {"Jrnl", "OPNG", "01/04/2007", "0", "CAP", "Proprietor Capital", none, none, none, 0, 6000, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2007", "0", "CASH", "Cash in Hand", none, none, none, 3000, 0, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2007", "0", "HDFC", "HDFC Bank", none, none, none, 2000, 0, "Opening balance"},
        {"Jrnl", "OPNG", "01/04/2007", "0", "OLDD", "Old Deposit", none, none, none, 1000, 0, "Opening balance"},
        {"Bill", "JRNL", "10/04/2007", "5", "A01", "Asha Traders", none, none, none, 900, 0, "Brokerage bill 5"},
        {"Bill", "JRNL", "10/04/2007", "5", "BROK", "Brokerage Received", none, none, none, 0, 900, "Brokerage bill 5"},
        {"Pymt", "CASH", "11/04/2007", "1", "RENT", "Office Rent", none, none, none, 400, 0, "Rent"},
    });
}

inline void makeSetup(const QString& path, bool carriedForward = true) {
    quillon::Database db;
    db.open(path, quillon::Database::Mode::Create);
    quillon::createSetupTables(db);
    const QString insert = QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                                          "YearDatabase) VALUES (?, ?, ?, ?, ?, ?)");
    db.exec(insert, {kCompany, kPreviousYear, "01/04/2007", "31/03/2008", carriedForward ? kCurrentYear : QString(),
                     kPreviousFile});
    db.exec(insert, {kCompany, kCurrentYear, "01/04/2008", "31/03/2009", QString(), kCurrentFile});
}

// The whole data folder.
inline void makeDataFolder(const QString& folder, bool carriedForward = true) {
    makeSetup(folder + QStringLiteral("/Setup.db"), carriedForward);
    makePreviousYear(folder + u'/' + kPreviousFile);
    makeCurrentYear(folder + u'/' + kCurrentFile);
}

} // namespace statements_fixture
