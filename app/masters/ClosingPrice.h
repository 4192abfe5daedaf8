#pragma once
// The closing price editor's rules, without widgets: the prices of one
// exchange and day, the series picker's filter, and adding, editing and
// deleting a single price of ScriptRate.

#include "Database.h"
#include "SqlText.h"

#include <QList>
#include <QString>

namespace quillon::masters {

// A row of the list: the stored row (SQLite's rowid), its code, its name as
// shown (trimmed, upper case) and its price formatted "0.0000".
struct ClosingPriceRow {
    qint64 rowId = 0;
    QString code;
    QString name;
    QString price;
};

// The prices of the exchange on the date (the date text as typed, trimmed),
// by name. Throws DbError.
QList<ClosingPriceRow> closingPrices(Database& db, const QString& exCode, const QString& date);

// F12 in the code box: products of a cash exchange ("*-EQ"), else series of
// the exchange that expire in the date's month or later.
struct ClosingPricePick {
    QString caption;
    SqlCondition filter;
};
ClosingPricePick closingPricePick(const QString& exCode, const QString& date);

inline const QString kInvalidSeries = QStringLiteral("Invalid Serias.");
inline const QString kPriceNotNumeric = QStringLiteral("Price must be numeric.");
inline const QString kClosingInvalidExchange = QStringLiteral("Invalid exchange.");
inline const QString kClosingInvalidDate = QStringLiteral("Invalid Date.");

// The entry's check at save: the message to show, empty when it passes.
QString checkClosingCode(const QString& code);
QString checkClosingPrice(const QString& price);

struct ClosingPriceEntry {
    QString exCode;
    QString date;    // "dd/mm/yyyy", as in the date box
    QString code;
    QString name;
    QString price;   // the price box's text, numeric
    qint64 rowId = 0;  // the row edited
};

enum class ClosingSave { Saved, Duplicate, Missing };
// A price already there for the exchange, code and date ("OPTSTK" rows: and
// name), other than the row exceptRowId.
bool closingPriceExists(Database& db, const ClosingPriceEntry& entry, qint64 exceptRowId = 0);
// Adds the price; refused (Duplicate) when the day already has one of the
// same key. One transaction. Throws DbError.
ClosingSave addClosingPrice(Database& db, const ClosingPriceEntry& entry);
// Writes code, name and price into the row entry.rowId (the selected row);
// refused when the typed code already has another price that day, Missing
// when the row is gone. One transaction. Throws DbError.
ClosingSave editClosingPrice(Database& db, const ClosingPriceEntry& entry);
// The duplicate message.
QString closingDuplicateText(const ClosingPriceEntry& entry);
// Deletes the row. Throws DbError.
void deleteClosingPrice(Database& db, qint64 rowId);

} // namespace quillon::masters
