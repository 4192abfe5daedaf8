#pragma once
// A small year file for the finance text reports: a cash book, a bank book,
// a journal book and the opening book; three customers (two clients, one
// broker), an expense, an income and a capital account; opening entries in
// the opening book (one of them dated inside April), receipts, payments,
// journal vouchers of two lines, a bill posting whose book is not in Party,
// dates across April 2008 and one posting in May.

#include "Database.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace financefixture {

// Ledger columns: Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName,
// Bank, Branch, ChqNo, DAmt, CAmt, Desc.
inline const QString kLedgerInsert = QStringLiteral(
    "INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, DAmt, CAmt, "
    "\"Desc\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

inline void addPostings(quillon::Database& db, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(kLedgerInsert);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

inline void makeFinanceFixture(const QString& path) {
    quillon::Database db;
    db.open(path, quillon::Database::Mode::Create);
    quillon::createBaseTables(db);
    QSqlQuery party = db.prepare(QStringLiteral(
        "INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\", City) VALUES (?, ?, ?, ?, ?, ?)"));
    const QList<QVariantList> parties = {
        {"CASH", "Cash In Hand", "CASH", "Csh", "OTHER", QVariant()},
        {"HDFC", "HDFC Bank Current A/c", "BANK", "Hdfc01", "OTHER", QVariant()},
        {"JRNL", "Journal Book", "BOOK", "Jrnl", "OTHER", QVariant()},
        {"OPBK", "Opening Balances", "BOOK", "OPNG", "OTHER", QVariant()},
        {"A01", "Asha Traders", "CUSTOMER", QVariant(), "CLIENT", "Pune"},
        {"B02", "Bharat Kumar", "CUSTOMER", QVariant(), "CLIENT", "Mumbai"},
        {"C03", "Chetan Shah", "CUSTOMER", QVariant(), "BROKER", "Nashik"},
        {"RENT", "Office Rent", "EXPENSE", QVariant(), "OTHER", QVariant()},
        {"BRKG", "Brokerage Income", "INCOME", QVariant(), "OTHER", QVariant()},
        {"CAP", "Capital Account", "LIABILITY", QVariant(), "OTHER", QVariant()},
    };
    for (const QVariantList& r : parties) quillon::Database::execPrepared(party, r);

    const QVariant none;
    addPostings(db, {
        // Opening entries, brought forward into the opening book.
        {"Jrnl", "OPBK", none, "01/04/2008", "OP01", "A01", "Asha Traders", none, none, none, 1500.0, 0.0, "Opening"},
        {"Jrnl", "OPBK", none, "01/04/2008", "OP02", "CASH", "Cash In Hand", none, none, none, 5000.0, 0.0, none},
        {"Jrnl", "OPBK", none, "01/04/2008", "OP03", "CAP", "Capital Account", none, none, none, 0.0, 12000000.55,
         none},
        {"Jrnl", "OPBK", none, "01/04/2008", "OP04", "HDFC", "HDFC Bank Current A/c", none, none, none, 20000.0,
         0.0, none},
        // Before the period of the report cases (05/04 to 30/04).
        {"Rcpt", "CASH", none, "02/04/2008", "0402010", "A01", "Asha Traders", none, none, none, 0.0, 500.0,
         "Cash received"},
        {"Rcpt", "CASH", none, "07/04/2008", "0407010", "A01", "Asha Traders", none, none, none, 0.0, 700.0,
         "Part payment against bill"},
        {"Pymt", "CASH", none, "07/04/2008", "0407011", "RENT", "Office Rent", none, none, none, 1200.0, 0.0,
         "Rent for April 2008 paid to the landlord of the office premises"},
        {"Rcpt", "HDFC", none, "10/04/2008", "0410010", "B02", "Bharat Kumar", "HDFC", "Fort", "123456", 0.0,
         2500.0, "Cheque deposit"},
        // An opening entry dated inside the period.
        {"Jrnl", "OPBK", none, "12/04/2008", "OP05", "B02", "Bharat Kumar", none, none, none, 0.0, 800.0, none},
        {"Jrnl", "JRNL", none, "15/04/2008", "0415010", "A01", "Asha Traders", none, none, none, 300.0, 0.0,
         "Transfer to Bharat Kumar"},
        {"Jrnl", "JRNL", none, "15/04/2008", "0415010", "B02", "Bharat Kumar", none, none, none, 0.0, 300.0,
         "Transfer from Asha Traders"},
        {"Bill", "NSE-FO", "2008001", "20/04/2008", "B1", "A01", "Asha Traders", none, none, none, 250.75, 0.0,
         "Bill No 1"},
        {"Pymt", "HDFC", none, "25/04/2008", "0425010", "C03", "Chetan Shah", "HDFC", none, "654321", 1000.0, 0.0,
         "Payment"},
        {"Rcpt", "CASH", none, "25/04/2008", "0425011", "C03", "Chetan Shah", none, none, none, 0.0, 150.5, none},
        // After the period.
        {"Rcpt", "CASH", none, "02/05/2008", "0502010", "A01", "Asha Traders", none, none, none, 0.0, 99.0, "May"},
    });
}

} // namespace financefixture

namespace financefixture {

// A second customer named as A01 ("Asha Traders", code A02) whose postings
// fall between A01's by date, one of them under another spelling of the
// name, and a journal voucher of A02 whose serial 0430010 has two lines with
// the serial 0430011 stored between them.
inline void addNamesakeAccount(const QString& path) {
    quillon::Database db;
    db.open(path);
    db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\", City) "
                           "VALUES ('A02', 'Asha Traders', 'CUSTOMER', NULL, 'CLIENT', 'Thane')"));
    const QVariant none;
    addPostings(db, {
        {"Rcpt", "CASH", none, "08/04/2008", "0408010", "A02", "Asha Traders", none, none, none, 0.0, 40.0, none},
        {"Rcpt", "CASH", none, "16/04/2008", "0416010", "A02", "Asha Trdrs", none, none, none, 0.0, 60.0, none},
        {"Jrnl", "JRNL", none, "30/04/2008", "0430010", "A02", "Asha Traders", none, none, none, 100.0, 0.0, "One"},
        {"Jrnl", "JRNL", none, "30/04/2008", "0430011", "A02", "Asha Traders", none, none, none, 50.0, 0.0, "Two"},
        {"Jrnl", "JRNL", none, "30/04/2008", "0430010", "A02", "Asha Traders", none, none, none, 25.0, 0.0, "Three"},
    });
}

} // namespace financefixture
