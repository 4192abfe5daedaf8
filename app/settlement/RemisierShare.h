#pragma once
// Remisier sharing of a bill: journal rows that move the beneficiaries'
// share of a party's bill between the party and the beneficiaries, through
// the cross-posting and reverse-posting accounts where the code names them,
// and the beneficiary's share of the commission charged back. Called by the
// bill posting, inside its transaction, once per posted bill.
//
// Also the two pieces the bill posting shares with it: the journal serials
// of a posting run and the writer of Ledger rows.

#include "Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace quillon {
class SqliteStatement;
}

namespace quillon::settlement {

// Journal serials of one posting run: the first is what the finance rules'
// GetSerialNo gives for the type, the book the rows are written under and
// the date; each serial used moves the counter on, so that every journal of
// the run gets its own number, as if GetSerialNo were asked again after each.
// The first serial is read when it is first needed (after the run deleted
// the rows it replaces).
class JournalSerials {
public:
    JournalSerials(Database& db, QString type, QString book, QString date);
    // The serial the next journal gets; asking twice gives the same serial
    // until it is used.
    QString current();
    // The current serial is taken by a journal.
    void use();
    // current() then use().
    QString take();

private:
    Database& m_db;
    QString m_type, m_book, m_date;
    QString m_prefix;
    qint64 m_next = 0;  // 0: not read yet
};

// One Ledger row as the bill posting writes it.
struct LedgerRow {
    QString type;
    QString serial;
    QString party;
    QString partyName;
    double debit = 0;
    double credit = 0;
    QString narration;  // null: none
};

// Inserts Ledger rows of one book, settlement and date through one
// statement prepared once. Bank, branch and cheque number stay Null.
class LedgerWriter {
public:
    LedgerWriter(Database& db, QString book, QString settlement, QString date);
    ~LedgerWriter();
    void write(const LedgerRow& row);

private:
    QString m_book, m_settlement, m_date;
    std::unique_ptr<SqliteStatement> m_insert;
};

// A posting refused before its rows are written (an account that is not in
// the party master); the whole bill run is rolled back.
class PostingRefused : public std::runtime_error {
public:
    explicit PostingRefused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The remisier sharing state of one bill run: the codes' beneficiary rows,
// account names and commission totals, each read once, and the two run
// lists (whole bills already sent to a cross-posting account, commissions
// already shared back). A new bill run starts with a new RemisierRun.
class RemisierRun {
public:
    struct Beneficiary {
        QString type;
        QString glCode, glName;
        double rate = 0;
        QString crossPosting;
        QString revPosting;
        QString revBrkg;
    };
    struct CommissionTotal {
        QString account, accountName;
        double total = 0;
    };

    // settlement and billDate: the run's; wholeBillCrossPosting: the
    // company's setting. serials and ledger: the bill run's own.
    RemisierRun(Database& db, QString settlement, JournalSerials& serials, LedgerWriter& ledger,
                bool wholeBillCrossPosting);

    const QList<Beneficiary>& beneficiaries(const QString& exchange, const QString& rplCode);
    // The name of an account in the party master; PostingRefused when the
    // account is not there. what: the account's role, for the message.
    QString accountName(const QString& code, const QString& what, const QString& rplCode);
    const QList<CommissionTotal>& commissionTotals(const QString& exchange, const QString& rplCode);

    // The run lists.
    QSet<QString> crossList;
    QSet<QString> reverseList;

    Database& db;
    QString settlement;
    JournalSerials& serials;
    LedgerWriter& ledger;
    bool wholeBillCrossPosting;

private:
    QString m_loadedExchange;
    bool m_loaded = false;
    QHash<QString, QList<Beneficiary>> m_codes;          // by upper-case code
    QHash<QString, QString> m_names;                     // by upper-case account
    QHash<QString, QList<CommissionTotal>> m_commission;  // by upper-case code
};

// Posts the remisier sharing of one bill. billAmount: after round-off,
// positive when the party receives; mrAmount: the party's amount at market
// rate. Every row of the call carries one journal serial. Throws DbError on
// a database failure and PostingRefused for a cross-posting or
// reverse-posting account that is not in the party master, so that the
// bill run is rolled back.
void PostRemisierShare(RemisierRun& run, const QString& exchange, const QString& rplCode, const QString& partyCode,
                       const QString& partyName, double billAmount, double mrAmount);

// "RPL:..." narration number: plain decimal form, no thousands separators.
QString remisierNumber(double value);

} // namespace quillon::settlement
