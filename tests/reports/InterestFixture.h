#pragma once
// The interest report's own year, shared by the text report's tests and the
// template's:
//   C01  opening 10000.00 CR (opening book), a payment of 4000 and a receipt
//        of 1000 on 10/04, a bill of 2000 on 30/04: closing 5000.00 CR.
//   C02  no opening; a journal debit of 3000 on 15/05.
//   C03  a receipt of 500 on 15/03, before the period; no movement.
//   C04  only an opening-book debit of 700 dated 01/07, after the period.
//   C05  a receipt of 250 on 01/06.  C06  two equal receipts of 100 on 01/06.
//   K01  opening 12,000,000.55 CR, paid out through the bank HDFC on 10/04.
//   K02  a receipt of 12,000,000.55 through HDFC on 10/04.
// And the interest report's two questions.

#include "Database.h"
#include "Schema.h"

#include <QString>
#include <QVariantList>

namespace interest_fixture {

inline const QString kRate = QStringLiteral("Enter Percentage per Annum (365 Days)");
inline const QString kOption =
    QStringLiteral("Enter Option for Interest Calcultion\r\nFor Debit -D\r\nFor Credit -C\r\nFor Both -B");

inline void makeInterestYear(const QString& path) {
    using namespace quillon;
    Database db;
    db.open(path, Database::Mode::Create);
    createBaseTables(db);
    Transaction tx(db);
    const QVariantList parties[] = {
        {"OPB", "Opening Balance", "BOOK", "OPNG"},
        {"CASH", "Cash Book", "CASH", "CSH"},
        {"BILL", "Bill Book", "BOOK", "BIL"},
        {"C01", "Asha Traders", "CUSTOMER", ""},
        {"C02", "Bharat Kumar & Sons Investment Consultants", "CUSTOMER", ""},
        {"C03", "Chetan Shah", "CUSTOMER", ""},
        {"C04", "Deepa Mehta", "CUSTOMER", ""},
        {"C05", "Esha Rao", "CUSTOMER", ""},
        {"C06", "Farah Khan", "CUSTOMER", ""},
        {"HDFC", "HDFC Bank", "BANK", "HDF"},
        {"K01", "Kiran Holdings", "CUSTOMER", ""},
        {"K02", "Kamal Estates", "CUSTOMER", ""},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort) VALUES (?, ?, ?, ?)"), p);
    const QVariantList ledger[] = {
        // Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt
        {"Jrnl", "OPB", "01/04/2008", "1", "C01", 0, 10000},
        {"Pymt", "CASH", "10/04/2008", "1", "C01", 4000, 0},
        {"Rcpt", "CASH", "10/04/2008", "2", "C01", 0, 1000},
        {"Bill", "BILL", "30/04/2008", "F1/1", "C01", 2000, 0},
        {"Jrnl", "CASH", "15/05/2008", "3", "C02", 3000, 0},
        {"Rcpt", "CASH", "15/03/2008", "4", "C03", 0, 500},
        {"Jrnl", "OPB", "01/07/2008", "5", "C04", 700, 0},
        {"Rcpt", "CASH", "01/06/2008", "6", "C05", 0, 250},
        {"Rcpt", "CASH", "01/06/2008", "7", "C06", 0, 100},
        {"Rcpt", "CASH", "01/06/2008", "7", "C06", 0, 100},
        {"Jrnl", "OPB", "01/04/2008", "8", "K01", 0, 12000000.55},
        {"Pymt", "HDFC", "10/04/2008", "9", "K01", 12000000.55, 0},
        {"Rcpt", "HDFC", "10/04/2008", "10", "K02", 0, 12000000.55},
    };
    for (const QVariantList& l : ledger)
        db.exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, DAmt, CAmt) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                l);
    tx.commit();
}

} // namespace interest_fixture
