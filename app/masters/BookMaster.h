#pragma once
// The books, ledger groups and general ledger accounts (frmBookMast) without
// widgets: each mode's rows, columns and choices, the entry row's checks, the
// save (one transaction) and the delete with its reference checks.

#include "PartyMaster.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// The form's vState: "Book", "Group" or "Ldgr".
enum class BookMode { Book, Group, Ldgr };

// The mode of a vState text; nothing for any other text.
std::optional<BookMode> bookModeFromState(const QString& vState);
QString bookModeState(BookMode mode);    // "Book", "Group", "Ldgr"
QString bookModeCaption(BookMode mode);  // "Book Master", "Group Master", "General Ledger Master"

inline const QString kBookMasterLegend =
    QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | F3 - SAVE | ALT+R - RETURN");
inline const QString kNewGroupChoice = QStringLiteral("[NEW GROUP]");
inline constexpr int kBookCodeLength = 6;   // the width of the code box
inline constexpr int kBookShortLength = 4;  // the width of the short box
inline constexpr int kBookNameLength = 64;

// The list's columns in order (the last, "Status", is hidden: width 0).
const QList<ListColumnDef>& bookListColumns();

// The mode's statement: accounts that are not clients, of the mode's kind,
// ordered by group, then name (then code). Whatever condition a caller passes
// to SetDataSource is replaced by the mode's, so there is no filter here.
MasterQuery bookListQuery(BookMode mode);

struct BookRow {
    QString code;      // in capitals
    QString name;      // trimmed
    QString acShort;   // in capitals
    QString group;     // Type, in capitals
    QString subGroup;  // SubType, in capitals
    QString status;    // "True", "False", or empty when the flag is null
    bool reserved() const { return status == QLatin1String("True"); }
    QStringList cells() const { return {code, name, acShort, group, subGroup, status}; }
};

// Loads the mode's rows; on a failure the rows read so far, and error (when
// given) takes the database's text.
QList<BookRow> loadBookList(Database& db, BookMode mode, QString* error = nullptr);

// The group choices (cmbType): "BOOK"; "GROUP"; "[NEW GROUP]" then the names
// of the group rows.
QStringList bookGroupChoices(Database& db, BookMode mode, QString* error = nullptr);
// The sub-group choices the list starts with: "JOURNAL" for books, else none.
QStringList bookInitialSubGroups(BookMode mode);
// The sub-group choices after a group was chosen: nothing when the list stays
// as it is ("CASH", "BANK", "BOOK"); else an empty item, then the names of
// the accounts filed under that group (for "GROUP": every group's name).
std::optional<QStringList> bookSubGroupChoices(Database& db, const QString& group);

// Leaving the group list while the entry row is open.
struct GroupLeave {
    bool openNewGroup = false;               // "[NEW GROUP]": open a group form already adding; nothing else
    std::optional<QStringList> subGroups;    // the new sub-group choices; nothing: the list stays as it is
    QString subGroup;                        // the sub-group to choose (editing: the one remembered)
};
// editing: the chosen sub-group is remembered and chosen again when the new
// choices hold it (ignoring case); adding, or when they do not, none is chosen.
GroupLeave leaveGroupList(Database& db, const QString& group, bool editing, const QString& chosenSubGroup);

// Whether any ledger row has the account as its book; such an account opens
// for edit with its group locked.
bool bookUsedInLedger(Database& db, const QString& code);

// The entry row of one form.
class BookEntry {
public:
    BookEntry(Database& db, Prompter& prompter, BookMode mode);

    BookMode mode() const { return m_mode; }
    bool adding() const { return m_state == QLatin1String("Add"); }
    bool editing() const { return m_state == QLatin1String("Edit"); }
    QString vRecState() const { return m_state; }

    // Add: opens the entry row empty.
    void beginAdd();
    // Edit on a row (nullptr: nothing happens). A reserved row is refused with
    // its message (critical). The code never changes on edit (its box stays
    // locked); groupLocked is set when ledger rows use the account as a book.
    bool beginEdit(const BookRow* row, bool* groupLocked = nullptr);
    // Closes the entry row (after a save, No, or leaving the form).
    void close() { m_state.clear(); m_editCode.clear(); }

    // Field checks with their messages; false keeps the focus in the field.
    // listedCodes: the codes of the rows in the list. A duplicate empties code.
    bool validateCode(QString& code, const QStringList& listedCodes);
    bool validateName(const QString& name);
    bool validateShort(const QString& acShort, const QString& group);
    bool validateGroup(const QString& group);

    enum class SaveResult {
        Saved,      // written: close the entry row, reload the list
        Abandoned,  // No: close the entry row without saving
        Stay,       // Cancel, a refused check or an error: the entry row stays open
    };
    SaveResult save(const QString& code, const QString& name, const QString& acShort, const QString& group,
                    const QString& subGroup);

    enum class DeleteResult { NothingSelected, Reserved, Declined, InUse, Failed, Deleted };
    // Delete on a row: reserved, question, then in one transaction the checks
    // (ledger rows; accounts filed under it; trades, registers and masters
    // that name it) and the delete of the row of this mode's kind.
    DeleteResult remove(const BookRow* row);

private:
    // "Book" or "Ledger/Group", the word of the delete messages.
    QString kindWord() const;
    bool groupFitsMode(const QString& group) const;

    Database& m_db;
    Prompter& m_prompter;
    BookMode m_mode;
    QString m_state;     // vRecState
    QString m_editCode;  // the code of the row under edit
};

} // namespace quillon
