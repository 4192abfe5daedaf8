#pragma once
// The commission codes' rules, without widgets: the list of CmsnMast rows
// (columns, filter, query), deleting a code of one exchange that no party
// carries, and the group entry: a code of one exchange with its commission
// accounts, the checks of its fields and of the row editor, and the save of
// the whole group in one transaction.
//
// Also the pieces the remisier sharing entry (RPLMast.h) shares with it: the
// rows list of a group entry, the date checks and the filter bar's condition.

#include "Context.h"
#include "Database.h"
#include "MasterList.h"
#include "Seams.h"
#include "SqlText.h"
#include "TariffCommon.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillon::tariffs {

using masters::MasterListDef;
using masters::MasterQuery;

// ---------------------------------------------------------------------------
// Shared by the group entries.

// The filter bar: the exchange ("ALL", or nothing chosen, means every one)
// and, when the trimmed text is not empty and a field is chosen, the field
// beginning with the text (a Like pattern: the text, then "*"). The field
// must be one of `fields` (the screen's fixed list), else
// std::invalid_argument; text without a chosen field is ignored.
SqlCondition tariffFilter(const QStringList& fields, const QString& exchange, const QString& field,
                          const QString& text);

// The common date checks; each gives the message, empty when the text passes.
// Start: a date ("Invalid date.") within the financial year ("Date is out of
// range."). End: a date ("Invalid date") within the year and not before a
// valid start ("Date is out of range.").
QString startDateMessage(const WorkingContext& ctx, const QString& text);
QString endDateMessage(const WorkingContext& ctx, const QString& start, const QString& end);
// The stored form of a date box: "dd/mm/yyyy" of a valid date, else the
// trimmed text.
QString storedDateOrText(const QString& text);

// The name of the party with this trimmed code whose Type is CUSTOMER,
// trimmed and in upper case; nothing when there is none. Throws DbError.
std::optional<QString> customerName(Database& db, const QString& code);
// The pickers' criterion for those accounts ("Ledger A/c List").
SqlCondition customerPickFilter();

// One line of a group entry's rows list. id is the ID cell: the stored id,
// "Add" for a row added since the dialog opened, "Del" for a marked row.
struct GroupLine {
    QString id;
    qint64 storedId = 0;  // the stored row behind it; 0 for a row added here
    QString code;         // the account
    QString name;         // its name
    QString value;        // percent, slab code or rate, as the list shows it
    bool added() const { return id == QLatin1String("Add"); }
    bool marked() const { return id == QLatin1String("Del"); }
};

// The fields of both group entries, for focus and chain: the header, the
// rows list, then the row editor's code and value.
enum class GroupField {
    Code, Exchange, Type, RevBrkg, StartDate, EndDate, LdgrPosting, CrossPosting, RevPosting,
    Rows, RowCode, RowValue
};

enum class RowMode { Closed, Add, Edit };
struct RowEditor {
    RowMode mode = RowMode::Closed;
    int row = -1;   // the row edited
    QString idLabel;
    QString code;
    QString name;
    QString value;
    bool open() const { return mode != RowMode::Closed; }
};

enum class GroupSave {
    Saved,    // written and committed: refresh the list, close the dialog
    Closed,   // No: close without saving
    Stay,     // Cancel: back to the dialog (focus given by the save)
    Refused,  // a check refused it: nothing written, the dialog stays
    Failed    // a database error: nothing written, the dialog stays
};

enum class GroupDelete { NothingSelected, Declined, Gone, InUse, Failed, Deleted };

// What tells the two lists' deletes apart: the question and its icon, the
// group of a listed row, the in-use test (bound to the code), the delete of
// the group and the two closing messages.
struct GroupDeleteDef {
    QString question;
    Icon questionIcon = Icon::Question;
    std::function<std::optional<std::pair<QString, QString>>(Database&, qint64)> groupOf;
    QString inUseSql;
    std::function<void(Database&, const std::pair<QString, QString>&)> remove;
    QString inUse;
    QString deleted;
};

inline const QString kRowGone =
    QStringLiteral("The entry no longer exists; another workstation may have changed or deleted it.");
inline const QString kInvalidCode = QStringLiteral("Invalid Code.");
inline const QString kDuplicateCode = QStringLiteral("Duplicate Code Found.");
inline const QString kInvalidAccount = QStringLiteral("Invalid a/c code.");
inline const QString kNoRecordSelected = QStringLiteral("No Record selected.");
inline const QString kSaveQuestion = QStringLiteral("Save Entry ?");
inline const QString kGroupEntryLegend =
    QStringLiteral("F1 - HELP | F9 - ADD ROW | DEL - DEL ROW | ENTER - EDIT ROW | F3 - SAVE SLAB | ESC - EXIT");

// Delete on the listed row id (0: no row, nothing happens): the question,
// then in one transaction the in-use test and the delete. Gone, in use,
// deleted or a database error: each is reported.
GroupDelete deleteGroup(Database& db, Prompter& prompter, qint64 id, const GroupDeleteDef& def);

// What the two group entries share: the mode, the rows list and its row
// editor. Every check shows its own message (critical) through the prompter
// and gives the field that takes the focus next (the same field: it stays).
class GroupEntry {
public:
    GroupEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus);
    virtual ~GroupEntry() = default;

    bool adding() const { return m_adding; }
    const QList<GroupLine>& rows() const { return m_rows; }
    RowEditor editor;
    GroupField firstField() const { return adding() ? GroupField::Code : GroupField::Type; }

    // Add: the defaults. Edit: the stored group; false (kRowGone shown) when
    // it has no rows any more. Throws DbError.
    virtual bool load() = 0;
    // The header's exchange, as the dialog shows it.
    virtual QString groupExchange() const = 0;
    // Enter in the row value: accepted, the row is committed.
    virtual GroupField checkRowValue() = 0;
    // Save (button, F3): "Save Entry ?"; then every check again (the first
    // failing field gets the focus) and the walk of the rows in one
    // transaction. focus receives where the dialog goes on.
    virtual GroupSave save(GroupField* focus = nullptr) = 0;

    // F9 in the rows list: the editor opens on a new line (ID "Add", empty
    // account, the screen's default value).
    GroupField openAddRow();
    // Enter in the rows list on a row: the editor takes its cells. No row
    // (an empty list): "No Record selected." and the list keeps the focus.
    GroupField openEditRow(int row);
    // Del in the rows list: the row is marked "Del" (a marked row stays so).
    void markRow(int row);
    // Esc while the editor is open: closed without taking its values.
    GroupField closeRow();
    // Enter in the editor's account: an empty code is refused with "Invalid
    // a/c code." on an existing row and passed over silently (the focus
    // stays) on a new one; a code that is no CUSTOMER party is refused and
    // clears code and name; a valid one shows the name and moves on.
    GroupField checkRowCode();

protected:
    virtual QString newRowValue() const = 0;
    // What tells the two entries' saves apart.
    struct SaveDef {
        // The header checks again, in order, each with the fields it passes to.
        QList<std::pair<std::function<GroupField()>, QList<GroupField>>> checks;
        // A row's value refused before anything is written: the message.
        std::function<QString(const GroupLine&)> rowMessage;
        // The header's code (cleared on a duplicate), exchange and type.
        QString* code;
        const QString* exchange;
        const QString* type;
        QString existsSql;  // (exchange, code)
        QString inUseSql;   // (code)
        QString insertSql;  // (exchange, type, code, the row's values)
        QString updateSql;  // (exchange, type, the row's values, id, code)
        QString deleteSql;  // (id, code)
        std::function<QVariantList(const GroupLine&)> rowValues;
        // A row refused inside the walk (nothing written): the message.
        std::function<QString(Database&, const GroupLine&)> rowRefusal;
        QString inUse;  // the group emptied while a party carries the code
    };
    // The save: "Save Entry ?"; the checks again; then in one transaction a
    // duplicate group refused when adding, every row deleted (marked),
    // inserted (new) or updated (a stored row gone refuses), and a group left
    // empty that a party carries refused. Committed: "Entry updated".
    GroupSave saveGroup(const SaveDef& def, GroupField* focus);
    // The header's code: trimmed; empty is refused ("Invalid Code.").
    GroupField checkGroupCode(QString& code);
    // The header's dates (startDateMessage, endDateMessage); a valid end date
    // passes to afterEnd.
    GroupField checkGroupStart(const QString& start);
    GroupField checkGroupEnd(const QString& start, const QString& end, GroupField afterEnd);
    // Writes the editor into the rows list (appends on Add) and closes it.
    GroupField commitRow();
    void setRows(const QList<GroupLine>& rows) { m_rows = rows; }
    GroupField fail(const QString& message, GroupField focus);
    // The dialog's save question; Yes gives nothing, else the outcome.
    std::optional<GroupSave> askSave(GroupField* focus);

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    bool m_adding;
    QList<GroupLine> m_rows;
};

// ---------------------------------------------------------------------------
// Commission list (frmCmsnMast).

inline const QString kCmsnListCaption = QStringLiteral("Commission Slab");
inline const QString kCmsnListHeading = QStringLiteral("COMMISSION SLAB");
inline const QString kCmsnListLegend =
    QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | F3 - SAVE | ALT+R - RETURN");
inline const QString kCmsnEntryHeading = QStringLiteral("CMSN ENTRY");

// The list lvwCmsnMast; each row's tag (and key after "C") is its CmsnId.
const MasterListDef& cmsnListDef();
// The filter bar's fields, in order.
const QStringList& cmsnFilterFields();
// Every row under the condition, in the order stored.
MasterQuery cmsnListQuery(const SqlCondition& filter);

// The group (exchange, code as stored) of a listed row; nothing when the row
// is gone. Throws DbError.
std::optional<std::pair<QString, QString>> cmsnGroupOf(Database& db, qint64 cmsnId);

inline const QString kCmsnDeleteQuestion = QStringLiteral("Delete Commission Slab ?");
inline const QString kCmsnInUse = QStringLiteral("Commission Slab can not be deleted.\nRefrence record exist.");
inline const QString kCmsnDeleted = QStringLiteral("Commission Slab Deleted Sucessfully.");
// Delete on the listed row cmsnId (0: no row, nothing happens): the question,
// then in one transaction the in-use test (any party carrying the code) and
// the delete of every row of the code on that exchange. Deleted: the screen
// removes the row and reloads the list without filter.
GroupDelete deleteCmsnGroup(Database& db, Prompter& prompter, qint64 cmsnId);

// ---------------------------------------------------------------------------
// Commission entry (frmCmsnEntry).

struct CmsnHeader {
    QString code;
    QString exchange;
    QString type;         // "Net", "Gross", "Slab", "SlabR"
    QString startDt;
    QString endDt;
    QString ldgrPosting;  // "Yes" or "No"
};

inline const QString kSlabEmpty = QStringLiteral("Brokerage slab can not be empty.");
inline const QString kPercentNotNumeric = QStringLiteral("Percentage (%) must be numeric.");
inline const QString kPercentOver100 = QStringLiteral("Percentage (%) can not be greater than 100 %");
// A slab code that the exchange's brokerage slabs do not hold.
QString unknownSlabMessage(const QString& slab);

class CmsnEntry : public GroupEntry {
public:
    // vStatus "Add" or "Edit"; for Edit the group's exchange and code.
    CmsnEntry(WorkingContext& ctx, Prompter& prompter, const QString& vStatus, const QString& vExFilter = {},
              const QString& vFilter = {});

    CmsnHeader header;
    // "Net", "Gross", "Slab", and "SlabR" with remisier sharing.
    QStringList typeList() const;
    static QStringList ledgerPostingList() { return {QStringLiteral("Yes"), QStringLiteral("No")}; }

    bool load() override;
    QString groupExchange() const override { return header.exchange; }

    GroupField checkCode();
    // Empty: "Invalid exchange."; adding: an exchange that has the code
    // already gives "Duplicate Code Found.", clears the code and focuses it.
    GroupField checkExchange();
    GroupField checkStartDate();
    GroupField checkEndDate();  // passes to Ledger Posting

    // The row value: "Slab"/"SlabR" a brokerage slab of the header's exchange,
    // else a number not above 100; accepted, the row is committed.
    GroupField checkRowValue() override;
    // F12 on the row value: "Brokerage Slab List" of the header's exchange.
    SqlCondition slabPickFilter() const;

    GroupSave save(GroupField* focus = nullptr) override;

protected:
    QString newRowValue() const override { return QStringLiteral("0"); }

private:
    bool slabType() const;
    QString rowValueMessage(const QString& value, bool* reset) const;
    QString m_exFilter;
    QString m_filter;
};

} // namespace quillon::tariffs
