#pragma once
// The no-delivery periods' rules, without widgets: the list, the checks of
// the entry row's fields, adding (an exact repeat is refused), editing and
// deleting a period. Each save or delete is one transaction; errors come
// back as DbError with the database's text.

#include "Context.h"
#include "Database.h"
#include "MasterList.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::masters {

// The list lvwNDScp: exchange, code, name, the two dates; each row's tag is
// its NDKey.
const MasterListDef& ndListDef();
// Every period, by exchange, name, then the two dates as text.
MasterQuery ndListQuery();

// The enabled exchanges that are cash segments ("*-EQ"), in the fixed order.
QStringList ndExchanges(const WorkingContext& ctx);

inline const QString kNDInvalidExchange = QStringLiteral("Invalid exchange.");
inline const QString kNDInvalidCode = QStringLiteral("Invalid Script Code.");
inline const QString kNDInvalidDate = QStringLiteral("Invalid Date.");
inline const QString kNDDuplicate = QStringLiteral("Duplicate entry found.");

// The name (as stored) of the exchange's product with this trimmed code;
// nothing when the code is blank or the exchange has no such product.
// Throws DbError.
std::optional<QString> ndProductName(Database& db, const QString& exCode, const QString& code);

// The stored form of a date box: "dd/mm/yyyy", or empty when it holds no date.
QString ndStoredDate(const QString& text);

struct NDEntry {
    QString exCode;
    QString scpCode;  // stored trimmed
    QString scpName;  // stored trimmed
    QString sDate;
    QString eDate;
    qint64 key = 0;  // the row edited
};

enum class NDSave { Saved, Duplicate };
// Adds a period unless one of the same exchange, code and dates exists.
NDSave addNDPeriod(Database& db, const NDEntry& entry);
// Rewrites the period entry.key (no duplicate test).
void editNDPeriod(Database& db, const NDEntry& entry);
void deleteNDPeriod(Database& db, qint64 key);

} // namespace quillon::masters
