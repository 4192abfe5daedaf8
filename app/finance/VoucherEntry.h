#pragma once
// The entry panel of the finance window without widgets: adding a voucher
// line by line with its checks, totals and serial, saving it (also the save
// of a voucher under edit), the read-only voucher detail, edit and delete.
//
// The form keeps its fields in step with `fields` (it writes what the user
// typed before each check and shows what the check leaves), calls one
// operation per key, moves the focus to the Field returned, and shows the
// panel, toolbar and lists as the state says.

#include "Context.h"
#include "FinanceTypes.h"
#include "Seams.h"
#include "Voucher.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillon::finance {

// Where the focus goes after a step; Save: run save() now (Enter on an
// empty account field); List: the entry list; Stay: the field keeps it.
enum class Field { Stay, Type, Book, Date, Serial, Account, Debit, Credit, ChequeNo, Bank, Branch, Narration, List, Save };

// The texts of the entry panel's fields.
struct EntryFields {
    QString type = QStringLiteral("Jrnl");  // cmbType
    QString book;                           // mskHeadAc
    QString bookName;                       // lblHeadAcName
    QString bookTip;                        // lblHeadAcName's tooltip
    QString date;                           // mskDate, "dd/mm/yyyy"
    QString weekday;                        // lblDay
    Tone weekdayBack = Tone::LightBlue;     // lblDay's back colour
    QString serial;                         // mskSrNo
    QString account;                        // mskPtyCode
    QString accountName;                    // lblPtyName
    QString accountTip;                     // lblPtyName's tooltip
    QString debit = QStringLiteral("0");    // mskDebit
    QString credit = QStringLiteral("0");   // mskCredit
    QString chequeNo;                       // mskChqNo
    QString bank;                           // cmbBankName
    QString branch;                         // cmbBranch
    QString narration;                      // txtNarrarion (at most 255 characters)
};

// One line of lvwEntry.
struct EntryLine {
    int number = 0;       // SrNo column
    QString account;      // A/c
    QString name;         // A/c Name
    qint64 debit = 0;     // paise
    qint64 credit = 0;    // paise
    QString narration;    // trimmed, capitals
    QString chequeNo, bank, branch;
    // The nine cells of the line, as the list shows them.
    QStringList cells() const;
};

inline constexpr int kNarrationLength = 255;

class VoucherEntry {
public:
    VoucherEntry(WorkingContext& ctx, Prompter& prompter, Clock& clock);

    // --- state --------------------------------------------------------------
    QString state() const { return m_state; }            // "Add", "Edit", "Voucher_Detail" or empty
    QString previousState() const { return m_previous; } // where a closed entry returns
    QString title() const;                              // lblEntry_Title
    bool editable() const { return m_state == kStateAdd || m_state == kStateEdit; }
    bool headerOpen() const { return m_headerOpen; }     // cmbType and mskHeadAc enabled
    const VoucherType* currentType() const { return voucherType(fields.type); }

    EntryFields fields;
    const QList<EntryLine>& lines() const { return m_lines; }
    // lblEntry_Debit, lblEntry_Credit, lblEntry_Net (credit minus debit).
    QString debitTotal() const;
    QString creditTotal() const;
    QString netTotal() const;
    int lineUnderEdit() const { return m_lineUnderEdit; }  // index into lines(), -1 for none

    // The bank and branch lists (cmbBankName, cmbBranch): each distinct
    // (bank, branch) pair of Ledger rows with either filled.
    static QList<QPair<QString, QString>> bankBranchPairs(Database& db);

    // --- adding ---------------------------------------------------------------
    // AddVoucher. currentState: the window's vState.
    Field addVoucher(const QString& currentState);

    // --- header fields (Enter, or leaving the field) ------------------------
    Field leaveType();   // applies the type table; Enter moves to the book
    Field checkBook();
    Field checkDate();
    Field checkSerial();

    // --- line fields ----------------------------------------------------------
    Field checkAccount();  // Field::Save on an empty account
    Field checkDebit();
    Field checkCredit();
    Field nextFromCheque() { return Field::Bank; }
    Field nextFromBank() { return Field::Branch; }
    Field nextFromBranch() { return Field::Narration; }
    Field addEntryLine();  // Enter in the narration

    // Double-click or Enter on a line (index into lines()): the question,
    // then the line's values into the fields.
    Field editEntryLine(int index);
    // Delete on a line: the question, then the line removed.
    Field deleteEntryLine(int index);

    // --- saving -----------------------------------------------------------------
    enum class SaveResult {
        Saved,      // written: the entry closes; the display is filled again
        Discarded,  // No: the entry closes without writing
        Stay,       // Cancel, a refused check or a failure: the entry stays open
    };
    // SaveVoucher. After Saved or Discarded the state is previousState() when
    // that is a display state, else empty (closeState()).
    SaveResult save(Field* focus = nullptr);
    // The state a closed entry returns to.
    QString closeState() const;

    // --- detail, edit, delete ----------------------------------------------------
    enum class DetailResult { Shown, Nothing, BillPrint };
    // ShowVoucherDetail of a list line: the row's own stored identity
    // (rowId), its type as the line shows it. Bill lines ask for their print
    // (BillPrint), VJV lines and vouchers with no stored rows do nothing.
    DetailResult showDetail(const QString& currentState, qint64 rowId, const QString& lineType);
    // The voucher the detail shows.
    std::optional<VoucherKey> shownVoucher() const { return m_shown; }
    // Esc in the detail: the state goes back to the previous one.
    QString leaveDetail();
    // A display command of the main window on the window: it leaves the
    // detail; a voucher being added or edited is kept, with the message
    // "You are already in '<state>' mode." (false).
    bool leaveForDisplay();

    // EditVoucher: in the detail, opens the shown voucher; otherwise loads
    // the line's voucher first (showDetail) and opens it.
    bool editVoucher(const QString& currentState, std::optional<qint64> rowId = std::nullopt,
                     const QString& lineType = {});

    enum class DeleteResult { Nothing, Locked, Declined, Deleted, Failed };
    // DeleteVoucher of a list line: the voucher the row belongs to, all its rows.
    DeleteResult deleteVoucher(qint64 rowId, const QString& lineType);
    // DeleteVoucher in the detail: exactly the voucher shown, the rows shown.
    DeleteResult deleteShownVoucher();

private:
    bool bookFits(const QString& code, QString* name);
    QString accountName(const QString& code, bool* found);
    void recomputeTotals();
    void fillHeaderFromRow(const StoredRow& row);
    DeleteResult deleteKey(const VoucherKey& key, const std::optional<QList<qint64>>& rowIds);

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    Clock& m_clock;
    QString m_state;
    QString m_previous;
    bool m_headerOpen = true;
    bool m_zeroTotals = true;   // totals shown as "0" until the first line
    QList<EntryLine> m_lines;
    qint64 m_debitTotal = 0;
    qint64 m_creditTotal = 0;
    int m_lineUnderEdit = -1;
    std::optional<VoucherKey> m_shown;     // the voucher of the detail
    QList<qint64> m_shownRows;              // its rows' ids
    std::optional<VoucherKey> m_editing;   // the voucher under edit (kept serial)
};

} // namespace quillon::finance
