#pragma once
// The client list and the client entry without widgets: the list's query and
// columns, the filter it takes, which rows may be edited or deleted, the
// delete with its reference checks, the print request's presets, the choice
// lists of the entry, its field checks and its save (one transaction).
//
// Also the pieces the account masters share: a list column's layout, the
// reserved flag and the test for rows that other records still name.

#include "Context.h"
#include "Database.h"
#include "ReportBridge.h"
#include "Seams.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quillon {

// ---------------------------------------------------------------------------
// Shared by the account masters.

enum class ColumnAlign { Left, Centre, Right };

// One column of a master list: the key of the column header, its text, its
// width in twips and its alignment.
struct ListColumnDef {
    QString key;
    QString header;
    int widthTwips;
    ColumnAlign align;
};

// A statement with its bound values.
struct MasterQuery {
    QString sql;
    QVariantList values;
};

// Trims as the forms always did: blanks only (not tabs or line ends). Never
// a null text: an empty box gives empty text.
QString trimBlanks(const QString& s);

// Whether an UpdateFlag value marks an account reserved by the system: a
// true Yes/No (-1, 1, "True", "Yes" in any case). Null, empty and every other
// text are not reserved.
bool isReservedFlag(const QVariant& updateFlag);

// The column of another table that holds an account code.
struct CodeReference {
    QString table;
    QString column;
};
// The first reference, in the order given, whose column holds code (compared
// as the database compares text, ignoring case). A table or column that the
// file does not have (a year that never ran the upgrade) holds no reference
// and is passed over; any other failure throws DbError.
std::optional<CodeReference> findReference(Database& db, const QString& code, const QList<CodeReference>& refs);

// The columns outside Party that hold a client's or an account's code: trades
// (buyer, seller), the ledger (account, book), the registers and the masters
// that name an account (terminals, charges, commission, remisier sharing).
const QList<CodeReference>& accountReferences();

// ---------------------------------------------------------------------------
// Client list (frmPtyMast).

inline const QString kClientListCaption = QStringLiteral("Party Master");
inline const QString kClientListHeading = QStringLiteral("PARTY MASTER");
inline const QString kClientListLegend =
    QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+P - PRINT | ALT+R - RETURN");

// The list's columns in order; "RPLCode" only while remisier sharing is in use.
QList<ListColumnDef> clientListColumns(bool rplEnabled);

// The column keys a filter may name (every column of the list).
const QStringList& clientListFilterColumns();

// The list's statement: every client that is not a depository account, then
// the caller's condition, ordered by name (then code, so ties are stable).
MasterQuery clientListQuery(const SqlCondition& filter);

// A condition on one column of the list from the user's text: the code column
// takes the party filter (range "A-B", list "A,B", Like pattern), every other
// column a Like pattern; both through the shared translator, values bound.
// Blank text is no condition. A key outside clientListFilterColumns() throws
// std::invalid_argument.
SqlCondition clientListFilter(const QString& columnKey, const QString& text);

struct ClientRow {
    QString key;        // "A" + PtyCode
    QString code;       // the row's text
    QString name;
    QString tag;        // "True" for a reserved account, else "False"
    QStringList cells;  // one text per column of clientListColumns(), null as empty
    bool reserved() const { return tag == QLatin1String("True"); }
};

// Loads the list. On a failure the rows read so far are returned and error
// (when given) takes the database's text; the form shows it (critical).
QList<ClientRow> loadClientList(Database& db, bool rplEnabled, const SqlCondition& filter,
                                QString* error = nullptr);

// The reserved message of Edit and Delete (two lines joined by a line feed).
inline const QString kReservedEditMessage =
    QStringLiteral("You Can Not Edit This Entry.\nRecord Is Reserved By Software.");

// Edit on the selected row (nullptr: nothing selected, nothing happens). A
// reserved row is refused with its message (critical); otherwise true, and the
// form opens the entry with "Edit" and the row's code.
bool clientEditAllowed(Prompter& prompter, const ClientRow* row);

enum class DeleteOutcome {
    NothingSelected,  // no row: nothing happens
    Reserved,         // refused: reserved by the system
    Declined,         // the user answered No
    InUse,            // refused: other records name the account
    Failed,           // an error: nothing deleted, the error shown
    Deleted           // deleted: the form removes the row from its list
};

inline const QString kClientInUseMessage =
    QStringLiteral("Refrence Record Exist.\rParty can not be deleted, first remove all entry for this party.");

// Delete on the selected row. The reference checks and the delete run in one
// transaction, so no trade or posting can come in between; a check that
// fails aborts the delete and is reported as the delete's error.
DeleteOutcome deleteClient(Database& db, Prompter& prompter, const ClientRow* row);

// What the form sets on the print options dialog before it is shown, and the
// report the request goes to.
struct PrintPreset {
    QString caption;
    QStringList disabledControls;  // objectNames of the dialog's boxes
    QString reportKey;
};
const PrintPreset& clientListPrintPreset();

// After the dialog: runs the report unless the request was cancelled.
// Returns whether a report was requested.
bool runClientListReport(const WorkingContext& ctx, const Services& services,
                         const PrintEngineFactory& factory = {});

// ---------------------------------------------------------------------------
// Client entry (frmParty).

// The controls' values, as the form shows them.
struct PartyRecord {
    QString PtyCode, PtyName, Group, SubGroup, BrkCode, ChrgCode, CmsnCode, RPLCode;
    QString Add1, Add2, Add3, City, PinCd, Phone, Notes;
};

inline constexpr int kPartyFieldLength = 64;  // each masked box

// The choice lists of the entry.
struct PartyCombos {
    QStringList group;       // "BROKER", "CLIENT", "OTHER"
    QStringList familyCode;  // distinct non-empty Party.SubGroup
    QStringList brkSlab;     // distinct non-empty Brokerage.BrkCode; no empty entry
    QStringList chrgSlab;    // "", then ChrgMast.ChrgCd
    QStringList cmsnSlab;    // "", then CmsnMast.CmsnCode
    QStringList rplSlab;     // "", then RPLMast.RPLCode; only with remisier sharing
};

// Fills every list in order; a list whose query fails stays as far as it was
// filled, the next ones are still filled, and errors (when given) collects
// the database's texts.
PartyCombos FillPartyCombos(Database& db, bool rplEnabled, QStringList* errors = nullptr);

class PartyEntry {
public:
    enum class Mode { Add, Edit };
    // vPtyState: "Add", "AddNew" (as "Add") or "Edit"; vPtyFilt: the code to edit.
    PartyEntry(WorkingContext& ctx, Prompter& prompter, const QString& vPtyState, const QString& vPtyFilt = {});

    Mode mode() const { return m_mode; }
    bool adding() const { return m_mode == Mode::Add; }
    QString heading() const;  // "PARTY (ADD)" / "PARTY (EDIT)"
    static QString caption(const QString& code, const QString& name) { return code + QStringLiteral(" - ") + name; }

    const PartyCombos& combos() const { return m_combos; }
    const QStringList& comboErrors() const { return m_comboErrors; }
    void refillCombos();

    // What the form shows on load: empty when adding; the stored row when
    // editing (null as empty; a group or slab code that its list does not
    // hold is left blank). Nothing when the client to edit is not there (or
    // is no client). A database failure throws DbError.
    std::optional<PartyRecord> load();

    // Field checks with their messages (critical). A refused code or name is
    // emptied; a refused group becomes "CLIENT". True: the focus moves on.
    bool validateCode(QString& code);
    bool validateName(QString& name);
    bool validateGroup(QString& group);

    enum class SaveResult {
        Saved,    // written and committed: reload the client list, close
        Closed,   // No: close without saving
        Stay,     // Cancel: stay, focus to the visible frame's first field
        Refused,  // a check refused it: nothing written, the form stays
        Failed    // a database error: nothing written, the form stays
    };
    // The save: question, checks, the Party row and the name copied into the
    // ledger and the registers, all in one transaction. rec takes the values
    // that were saved (defaulted group and slab).
    SaveResult save(PartyRecord& rec);

private:
    bool inList(const QStringList& list, const QString& value, QString* spelled = nullptr) const;

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    Mode m_mode;
    QString m_filt;
    PartyCombos m_combos;
    QStringList m_comboErrors;
};

// The tables whose PtyName copies a client's name (rows of its code).
const QStringList& partyNameCopies();

} // namespace quillon
