#pragma once
// The remisier sharing codes' rules, without widgets: the list of RPLMast
// rows, deleting a code (on every exchange) that no party carries, and the
// group entry: a code of one exchange with its beneficiaries, the checks of
// its fields and of the row editor, and the save of the whole group in one
// transaction. Built on the commission entry's shared pieces (CmsnMast.h).

#include "CmsnMast.h"

namespace quillon::tariffs {

// ---------------------------------------------------------------------------
// Remisier sharing list (frmRPLMast).

inline const QString kRplListCaption = QStringLiteral("RPL Master");
inline const QString kRplListHeading = QStringLiteral("RPL MASTER");
inline const QString kRplEntryHeading = QStringLiteral("RPL ENTRY");

// The list lvwChgs; each row's tag (and key after "R") is its RPLId.
const MasterListDef& rplListDef();
const QStringList& rplFilterFields();
// Every row under the condition, by exchange, code, type, account.
MasterQuery rplListQuery(const SqlCondition& filter);

// The group (exchange, code as stored) of a listed row; nothing when the row
// is gone. Throws DbError.
std::optional<std::pair<QString, QString>> rplGroupOf(Database& db, qint64 rplId);

inline const QString kRplDeleteQuestion = QStringLiteral("Delete Slab ?");
inline const QString kRplInUse = QStringLiteral("RPL Slab can not be deleted.\nRefrence record exist.");
inline const QString kRplDeleted = QStringLiteral("Entry deleted sucessfully.");
// Delete on the listed row rplId (0: no row, nothing happens): "Delete Slab ?"
// (critical icon), then in one transaction the in-use test (any party
// carrying the code) and the delete of the code's rows on every exchange.
// Deleted: the screen reloads the list without filter.
GroupDelete deleteRplCode(Database& db, Prompter& prompter, qint64 rplId);

// ---------------------------------------------------------------------------
// Remisier sharing entry (frmRPLEntry).

struct RplHeader {
    QString code;
    QString exchange;
    QString type;      // "MRAmt", "BillAmt"
    QString revBrkg;   // "Beneficiary", "All"
    QString startDt;
    QString endDt;
    QString crossPosting;
    QString revPosting;
    QString crossName;  // the tooltips of the two posting boxes
    QString revName;
};

inline const QString kInvalidSelection = QStringLiteral("Invalid selection.");
inline const QString kRateNegative = QStringLiteral("Rate can not be negative.");

class RplEntry : public GroupEntry {
public:
    RplEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus, const QString& vExFilter = {},
             const QString& vFilter = {});

    RplHeader header;
    static QStringList typeList() { return {QStringLiteral("MRAmt"), QStringLiteral("BillAmt")}; }
    static QStringList revBrkgList() { return {QStringLiteral("Beneficiary"), QStringLiteral("All")}; }

    // Add: the defaults, Cross Posting from Config.ini [<exchange>]
    // <prefix>BrkCd (empty when missing; nothing written back). Edit: the
    // stored group; false (kRowGone shown) when it has no rows. Throws DbError.
    bool load() override;
    QString groupExchange() const override { return header.exchange; }

    GroupField checkCode();
    GroupField checkExchange();  // as the commission entry's
    GroupField checkRevBrkg();
    GroupField checkStartDate();
    GroupField checkEndDate();  // passes to Cross Posting
    // Empty: straight to the rows list. Otherwise a CUSTOMER party, whose
    // name goes into the tooltip, else "Invalid a/c code." clears the box.
    GroupField checkCrossPosting();
    GroupField checkRevPosting();
    // The rate: no number gives "Rate can not be negative." (reset to "0",
    // stays); a negative number the same message, then the row is committed
    // with 0; any other number commits the row, formatted "0.00".
    GroupField checkRowValue() override;

    // "Save Entry ?", every check again, the walk in one transaction.
    GroupSave save(GroupField* focus = nullptr) override;

protected:
    QString newRowValue() const override { return QStringLiteral("0"); }

private:
    GroupField checkPosting(QString& code, QString& name, GroupField self, GroupField next);
    QString m_exFilter;
    QString m_filter;
};

} // namespace quillon::tariffs
