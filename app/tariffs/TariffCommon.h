#pragma once
// What the tariff screens share, without widgets: the list of a tariff table
// (columns, the fixed filter fields, the query with bound values), the field
// checks every entry makes (exchange, dates in the financial year, numbers),
// the in-use test of a tariff code on the party master, and the save walk of
// a group of rows (one transaction; a row that vanished is an error).
//
// A tariff screen describes its list as a TariffListDef; its entry as plain
// functions returning FieldCheck; a group entry as GroupRow values walked by
// saveGroupRows.

#include "Context.h"
#include "Database.h"
#include "Seams.h"
#include "MasterList.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillon::tariffs {

// The outcome of checking one field: the message (empty: it passes), its
// icon, the text the field is reset to after the message, and whether the
// entry then goes on to the next field as if the value had passed.
struct FieldCheck {
    QString message;
    std::optional<QString> reset;
    Icon icon = Icon::Critical;
    bool goesOn = false;
    bool passed() const { return message.isEmpty(); }
};

// One entry of a list's field box: its caption and the column it filters (a
// plain identifier of the table, from this fixed list). A field may build its
// own condition from the Like pattern instead (custom).
struct FilterField {
    QString caption;
    QString column;
    std::function<SqlCondition(const QString& pattern)> custom;
};

struct TariffListDef {
    masters::MasterListDef list;  // columns; key = the row id; tag = a hidden code
    QString table;                 // the table read (fixed)
    QString order;                 // " ORDER BY ..." (fixed), may be empty
    QList<FilterField> filterFields;
};

// The filter bar: ExCode = the exchange unless "ALL" (or none); when the
// trimmed text is not empty and a field is chosen, the field's column begins
// with the text (text + "*" as a Like pattern: the user's *, ?, #, [..] stay
// wildcards; quotes, % and _ are plain characters). Text without a field
// chosen is ignored. Joined by AND.
SqlCondition tariffFilter(const TariffListDef& def, const QString& exchange, const QString& field,
                          const QString& text);
// Every column of the table under the condition, in the definition's order.
masters::MasterQuery tariffListQuery(const TariffListDef& def, const SqlCondition& condition);

// Cell formats of the tariff lists.
masters::CellFormat upperCell();
// A number in a VB Format pattern ("0.00"); NULL empty; a text that is no
// number: empty, or "0" when zeroIfText.
masters::CellFormat numberCell(const QString& pattern, bool zeroIfText = false);

// Common checks of the entry dialogs.
FieldCheck checkExchange(const QString& exCode);
// A date, else "Invalid date."; within the financial year, else "Date is out
// of range.".
FieldCheck checkStartDate(const WorkingContext& ctx, const QString& text);
// A date, else "Invalid date" (no full stop); within the year and not before
// the start date, else "Date is out of range.".
FieldCheck checkEndDate(const WorkingContext& ctx, const QString& start, const QString& end);
// The stored form of a typed date ("dd/mm/yyyy"); empty when no date.
QString storedDate(const QString& text);
// Text to bind: a null QString binds as NULL, so empty text is made
// explicit (the screens write empty text, never NULL).
inline QVariant textValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }
// A typed number, VB's IsNumeric; nullopt for text that is none.
std::optional<double> numberOf(const QString& text);
// Rnd Amt: a whole number of decimals from 0 to 4.
bool isRoundDigits(const QString& text);

inline const QString kInvalidExchange = QStringLiteral("Invalid exchange.");
inline const QString kInvalidDate = QStringLiteral("Invalid date.");
inline const QString kInvalidEndDate = QStringLiteral("Invalid date");
inline const QString kDateOutOfRange = QStringLiteral("Date is out of range.");
inline const QString kInvalidRoundType = QStringLiteral("Invalid round type.");
inline const QString kUnderConstruction = QStringLiteral("This option is under construction.");
inline const QString kEntryUpdated = QStringLiteral("Entry updated sucessfully.");
// Rnd Amt that is not a whole number from 0 to 4.
inline const QString kRoundDigits = QStringLiteral("Rnd Amt must be a whole number from 0 to 4.");

// Whether a party carries the code in a tariff column of Party (BrkCode,
// ChrgCode, CmsnCode, RPLCode: a fixed list; anything else throws
// std::invalid_argument). Codes compare ignoring case. Throws DbError.
bool partyUsesCode(Database& db, const QString& partyColumn, const QString& code);

// A row of a group entry's rows list: its stored id (empty for a row added
// since the dialog opened), whether it is marked for deletion, and its cells
// (the list's columns after the ID column).
struct GroupRow {
    QString id;
    bool added = false;    // "Add": not stored yet
    bool deleted = false;  // "Del": marked for deletion
    QStringList cells;
};

// What the walk writes for one row; each throws DbError on failure. update
// returns the number of rows it changed.
struct GroupWrites {
    std::function<void(const GroupRow&)> insert;
    std::function<int(const GroupRow&)> update;
    std::function<int(const QString& id)> remove;
};

// Walks the rows in list order inside one transaction: a marked row deletes
// its stored record (a marked row never stored is dropped), an added row is
// inserted, any other row updates its stored record. A stored row that is no
// longer there (its update changes nothing) throws DbError with
// rowVanishedMessage(id); nothing stays written then. A marked row already
// gone is taken as deleted.
void saveGroupRows(Database& db, const QList<GroupRow>& rows, const GroupWrites& writes);
QString rowVanishedMessage(const QString& id);

} // namespace quillon::tariffs
