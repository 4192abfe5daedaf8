#pragma once
// The brokerage slab master's rules, without widgets: the list of Brokerage
// (frmBrokMast), the group entry's header and row checks, reading a group
// by one of its rows, saving a group in one transaction and deleting a slab
// row (the last row of a code a party carries is kept).

#include "TariffCommon.h"

namespace quillon::tariffs {

const TariffListDef& brokerageListDef();

// The five type captions ("1 - Daily 1st Side" ...) and the Side texts
// ("First" ...); sideText of another value is empty.
const QStringList& brokerageTypeCaptions();
QString sideText(const QString& brkType);
// The Side filter: the type digit, or the Side text, beginning with the
// pattern.
SqlCondition sideCondition(const QString& pattern);

// The group key and shared values: the dialog's header.
struct SlabHeader {
    QString brkCode;
    QString exCode;
    QString trnType = QStringLiteral("T");
    QString scpType;
    QString rpFlag = QStringLiteral("Yes");
    QString scpCode;
    QString scpName;
    QString rateFrom = QStringLiteral("0");
    QString rateTo = QStringLiteral("999999");
    QString startDt;
    QString endDt;
};

// Cells of a slab row, in the rows list's order after the ID column.
enum SlabCell { Type, Days, SlabType, FixRate, MinRate, Percnt, RndAmt, RndTo, SlabCellCount };

// A new group: the defaults of the header (the current exchange, the year's
// dates) and rows of types 1 and 2, and 4 when the current exchange is a cash
// exchange.
SlabHeader newSlabHeader(const WorkingContext& ctx);
QList<GroupRow> newSlabRows(const WorkingContext& ctx);
// The editor's cells of a row it adds.
QStringList newEditorRow();

// Header checks (messages as the screen shows them; reset: the text the box
// gets after the message).
FieldCheck checkBrkCode(const QString& code);
FieldCheck checkTrnType(const QString& trnType);
// Blank passes (all products); else a product of the exchange; name receives
// its ScpName. Throws DbError.
FieldCheck checkSlabProduct(Database& db, const QString& exCode, const QString& scpCode, QString* name);
FieldCheck checkRateFrom(const QString& text);
FieldCheck checkRateTo(const QString& text);
// Row checks.
FieldCheck checkSlabType(const QString& caption);
// Type 5 only: a whole number of 1 or more.
FieldCheck checkDays(const QString& typeCaption, const QString& days);
FieldCheck checkSlabKind(const QString& slabType);
FieldCheck checkFixRate(const QString& text);
FieldCheck checkMinRate(const QString& text);
FieldCheck checkPercent(const QString& text);
FieldCheck checkRndAmt(const QString& text);
FieldCheck checkRndTo(const QString& text);
// Every check of a row, in chain order; the first failing one, with the
// cell it concerns.
struct RowCheck {
    FieldCheck check;
    int cell = -1;
};
RowCheck checkSlabRow(const QStringList& cells);

// The group of the row with this BrkId; nothing when the row is gone.
std::optional<SlabHeader> slabGroupOf(Database& db, const QString& brkId);
// The rows of a group (equal key values as stored), stored id first.
QList<GroupRow> loadSlabGroup(Database& db, const SlabHeader& key);

inline const QString kSlabSaved = QStringLiteral("Slab Updated Sucessfully.");
inline const QString kDuplicateSlab = QStringLiteral("Duplicate Code Found.");
inline const QString kNoRecords = QStringLiteral("No Records Found.");

enum class SlabSave { Saved, Duplicate };
// Adding checks the group key (code, product, rates and dates trimmed) is
// new; then the rows are walked (saveGroupRows) in the same transaction.
// Throws DbError: nothing is written then.
SlabSave saveSlabGroup(Database& db, bool adding, const SlabHeader& header, const QList<GroupRow>& rows);

inline const QString kDeleteQuestion = QStringLiteral("Delete entry ?");
inline const QString kSlabInUseQuestion =
    QStringLiteral("Refrence record exist in party master.\n\nDelete entry ?");
inline const QString kSlabDeleted = QStringLiteral("Deleted Sucessfully.");
QString lastSlabInUseMessage(const QString& brkCode);

struct SlabRowUse {
    bool exists = false;
    QString brkCode;
    bool usedByParty = false;
    bool lastOfCode = false;  // no other row carries the code
};
SlabRowUse slabRowUse(Database& db, const QString& brkId);
enum class SlabDelete { Deleted, LastInUse, Gone };
// Deletes the one row, unless it is the last row of a code a party carries;
// the check and the delete are one transaction. Throws DbError.
SlabDelete deleteSlabRow(Database& db, const QString& brkId);

} // namespace quillon::tariffs
