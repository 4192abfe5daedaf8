#pragma once
// The three display panels of the finance window without widgets: the party
// and general trial balances, the ledger of one account with its opening,
// running and closing balances, and the voucher register. Each fill reads
// the Ledger with one query; the form shows the rows it returns.
//
// Posting sides: DAmt and CAmt of a Ledger row are the debit and credit of
// PtyCode; the book BookCode takes the opposite side. Balances are credits
// minus debits (credit-positive).

#include "Database.h"
#include "FinanceTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::finance {

// One column of a display list: caption, width in twips, alignment, sort tag
// ("Date", "Number" or empty for text).
struct DisplayColumn {
    QString key;
    QString caption;
    int width;
    Qt::Alignment alignment;
    QString sortAs;
};

// --- trial balances ------------------------------------------------------------

enum class BalanceType { All, NonZero, OnlyZero };
// cmbBalanceType's entries in order; "Account (Non-Zero)" is selected at load.
QStringList balanceTypeEntries();
std::optional<BalanceType> balanceTypeOf(const QString& entry);

struct TrialBalanceCriteria {
    bool general = false;    // "Disp_GnrLdgrSumm"; else the party trial balance
    QString accountFrom;     // mskLdgr_PtyFr
    QString accountTo;       // mskLdgr_PtyTo
    QString asOn;            // mskLdgr_DtTo; rows on or before it when it is a date
    BalanceType balanceType = BalanceType::NonZero;
};

struct TrialBalanceLine {
    QString code;
    QString name;        // trimmed, capitals
    double balance = 0;  // rounded to two decimals, credit-positive
    QString group;       // the party's group (party trial balance)
    QString debitText() const;   // the balance as a positive amount when a debit, else "0.00"
    QString creditText() const;  // the balance when a credit, else "0.00"
    QStringList cells() const { return {code, name, debitText(), creditText()}; }
};

struct TrialBalance {
    QList<TrialBalanceLine> lines;
    double totalDebit = 0;   // lblLdgr_TDebit: sum of the debit balances, positive
    double totalCredit = 0;  // lblLdgr_TCredit
    QString totalDebitText() const { return amountText(totalDebit); }
    QString totalCreditText() const { return amountText(totalCredit); }
};

const QList<DisplayColumn>& trialBalanceColumns();
inline const QString kPartyControlCode = QStringLiteral("ZPCTRL");
inline const QString kPartyControlName = QStringLiteral("PARTY CONTROL A/C.");

// Throws DbError on a database failure.
TrialBalance loadTrialBalance(Database& db, const TrialBalanceCriteria& criteria);

// --- account ledger -----------------------------------------------------------

// cmbDispFilter's entries: "All", "Bill", "Jrnl", "Pymt", "Rcpt", "Pymt/Rcpt".
QStringList ledgerFilterEntries();

struct LedgerCriteria {
    bool general = false;    // "Disp_GnrLdgr"; else the party ledger
    QString account;         // mskDisp_PtyCode
    QString dateFrom;        // mskDisp_DtFr
    QString dateTo;          // mskDisp_DtTo
    QString filter = QStringLiteral("All");
    bool runningBalance = false;  // chkDisp_RunBal (the column's width)
    QString yearStart;       // the financial year's first day
};

struct LedgerLine {
    qint64 rowId = 0;        // the stored row: the voucher behind the line
    QString date;
    QString type;            // "Jrnl", "Rcpt", ..., "Vjv"
    Tone typeTone = Tone::Default;
    QString book;            // the Book column's text
    QString bookCode;        // kept with the Book cell
    QString settCode, serial, chequeNo;
    double debit = 0, credit = 0;
    double running = 0;      // after this line, rounded to two decimals
    QString runningText;     // "700.00 Dr"
    Tone runningTone = Tone::Black;
    QString narration;
    QStringList cells() const;  // the ten cells
};

struct Ledger {
    bool found = false;      // the account code was not empty
    QList<LedgerLine> lines;
    bool hasOpeningRows = false;
    double opening = 0;
    QString openingDebit;    // lblDisp_OpDr
    QString openingCredit;   // lblDisp_OpCr
    QString openingText;     // lblOpBal, "(-700)"
    double totalDebit = 0, totalCredit = 0;   // lblDebit, lblCredit
    double closing = 0;
    QString closingText;     // lblNetBal
    Tone closingTone = Tone::Black;
    QString title, caption;  // "PARTY LEDGER" / "Finance - Party Ledger", or the general ones
};

QList<DisplayColumn> ledgerColumns(bool runningBalance);

// The colour of a balance: for an account of Type "CASH" or "BANK" blue
// below zero and red above; for every other account blue above and red
// below; black at zero.
Tone balanceTone(double balance, bool cashOrBank);
// "700.00 Cr" above zero, else "... Dr".
QString balanceText(double balance);
// The text colour of a Type cell.
Tone typeTone(const QString& type);

// The ledger's account check: the account (code trimmed) must be of Type
// "CUSTOMER" (party ledger) or neither "CUSTOMER" nor "GROUP" (general).
// The name label's text (a blank and the name in capitals); nothing when
// there is no such account.
std::optional<QString> ledgerAccountName(Database& db, bool general, const QString& code);

// Throws DbError on a database failure.
Ledger loadLedger(Database& db, const LedgerCriteria& criteria);

// --- voucher register ----------------------------------------------------------

// cmbVReg_Type's entries.
QStringList voucherRegisterTypes();
inline const QString kInvalidVoucherType = QStringLiteral("Invalid Voucher Type.");

struct RegisterCriteria {
    QString voucherType = QStringLiteral("All");  // "All", "Journal", "Receipt", "Payment"
    QString dateFrom, dateTo;
    QString accountFrom, accountTo;
};

struct RegisterLine {
    qint64 rowId = 0;
    QString date, type;
    Tone typeTone = Tone::Default;
    QString book;      // AcShort trimmed, or the book code trimmed
    QString bookCode;  // kept with the Book cell
    QString serial, party, partyName, narration;
    double debit = 0, credit = 0;
    QStringList cells() const;
};

const QList<DisplayColumn>& registerColumns();
// Throws DbError on a database failure; std::invalid_argument for a voucher
// type that is none of the list's.
QList<RegisterLine> loadVoucherRegister(Database& db, const RegisterCriteria& criteria);

} // namespace quillon::finance
