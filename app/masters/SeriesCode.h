#pragma once
// The series code rule: the code and description the system gives a
// derivative or commodity series, built on the underlying product's code.
//
// It reads only; when the underlying product is missing it asks whether to
// add it, and the product entry it opens saves through a Transaction guard,
// so inside a caller's open transaction (a price or trade import) that save is
// a savepoint of the same connection and sees, and is seen by, the run.

#include "Database.h"
#include "Seams.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

namespace quillon::masters {

// Opens the equity product entry modally in add mode for the exchange, with
// the symbol that was not found; returns when the entry closes (saved or not).
using AddProductHook = std::function<void(const QString& exCode, const QString& symbol)>;

// The code and description of a series, without asking or reading anything:
// futures (an instrument type beginning "FUT") and options.
QString seriesCodeText(const QString& productCode, const QString& symbol, const QString& instrumentType,
                       const QDate& expiry, const QString& strikePrice, const QString& optionType);

// The same code and description apart, upper case, in UTF-8, each appended
// to its own array (for imports that write many series without a string each).
void appendSeriesCode(QByteArray& code, QByteArray& name, const QString& productCode, const QString& symbol,
                      const QString& instrumentType, const QDate& expiry, const QString& strikePrice,
                      const QString& optionType);

// "code|description", "Quit" (stop the whole import) or "Skip" (pass over
// this line). Database errors go to the caller as DbError.
QString MakeSeriesCode(Database& db, Prompter& prompter, const AddProductHook& addProduct, const QString& exCode,
                       const QString& symbol, const QString& instrumentType, const QDate& expiry,
                       const QString& strikePrice, const QString& optionType);

} // namespace quillon::masters
