#pragma once
// The settlement master's rules, without widgets: the list, the checks of
// the entry row's fields, adding (which makes the settlement current),
// editing the dates and deleting a settlement that no trade uses.

#include "Context.h"
#include "MasterList.h"

#include <QString>

namespace quillon::masters {

// The list lvwSettMast: exchange, number, the three dates and the two flags.
const MasterListDef& settListDef();
// Every settlement (filter: a Like pattern on the settlement number), by
// exchange, then number descending.
MasterQuery settListQuery(const QString& filterText = {});

// The field checks; each gives the message to show, empty when the value passes.
QString checkSettExchange(const QString& exchange);
QString checkSettNumber(const QString& number);
QString checkSettDate(const QString& text);
// A valid date within the financial year (vYearStart..vYearEnd).
QString checkSettBillDate(const WorkingContext& ctx, const QString& text);

// What the entry row holds.
struct SettEntry {
    QString exCode;
    QString settCode;
    QString dtFrom;
    QString dtTo;
    QString billDt;
};

// The stored form of a date box: its date as "dd/mm/yyyy", or empty text
// when the box holds no valid date.
QString storedSettDate(const QString& text);

enum class SettSave { Saved, OutOfRange, Duplicate };

// Adds a settlement in one transaction: a bill date outside the year and an
// exchange and number that exist already are refused; otherwise the row is
// written and becomes the current exchange and settlement (vExCode,
// vSettCode and Config.ini [Setup] ExCode/SettCode with the company prefix).
// A database error throws DbError with the database's text; a failed
// Config.ini write throws std::runtime_error naming the file.
SettSave addSettlement(WorkingContext& ctx, const SettEntry& entry);
// Writes the three dates of the settlement (exchange, trimmed number) in one
// transaction. Throws DbError.
void editSettlement(Database& db, const SettEntry& entry);

enum class SettDelete { Deleted, InUse };
// Deletes the settlement unless a trade uses it; the check and the delete run
// in one transaction. Throws DbError.
SettDelete deleteSettlement(Database& db, const QString& exCode, const QString& settCode);

// The texts of the screen.
QString settDeleteQuestion(const QString& exCode, const QString& settCode);
QString settInUseMessage();

} // namespace quillon::masters
