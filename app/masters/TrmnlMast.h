#pragma once
// The terminal master's rules, without widgets: the list of terminal ids of
// each exchange mapped to a client account (and optionally a broker), the
// checks of the entry row's fields, saving and deleting a mapping.

#include "Database.h"
#include "MasterList.h"
#include "SqlText.h"

#include <QString>

namespace quillon::masters {

// The list lvwTrmnl: exchange, terminal id, account code and name, broker;
// each row's tag is its TrmnlMastID.
const MasterListDef& trmnlListDef();
// Every mapping (filter: a Like pattern on the terminal id), by exchange,
// then terminal id.
MasterQuery trmnlListQuery(const QString& filterText = {});

inline const QString kTerminalCheckTitle = QStringLiteral("Terminal ID Checker");

// The field checks; each gives the message to show, empty when the value
// passes. A failing count query throws DbError.
QString checkTrmnlExchange(const QString& exchange);
QString checkTrmnlIdBlank(const QString& terminalId);
// In adding: the trimmed id must be new for the exchange.
bool terminalIdExists(Database& db, const QString& exchange, const QString& terminalId);
inline const QString kDuplicateTerminal = QStringLiteral("Duplicate terminal id found.");
inline const QString kInvalidCode = QStringLiteral("Invalid Code.");

// The name (as stored) of the party with this trimmed code, any type;
// nullopt when the code is blank or no party has it.
std::optional<QString> accountName(Database& db, const QString& code);
// A blank broker, or the code of a party whose group is BROKER.
bool brokerAccepted(Database& db, const QString& code);

// The pickers' lists: parties that are customers, and customers of the
// broker group.
SqlCondition accountPickFilter();
SqlCondition brokerPickFilter();

struct TrmnlEntry {
    QString exCode;
    QString terminalId;  // stored trimmed
    QString acCode;      // stored trimmed
    QString acName;      // as shown (upper case)
    QString brokerCode;  // as typed
    qint64 id = 0;       // the row edited
};

enum class TrmnlSave { Saved, Duplicate };
// Adds a mapping (refused when the exchange already has the trimmed id) in
// one transaction. Throws DbError.
TrmnlSave addTerminal(Database& db, const TrmnlEntry& entry);
// Writes the account, name and broker of the row entry.id. Throws DbError.
void editTerminal(Database& db, const TrmnlEntry& entry);
// Deletes the row of this id; a mapping is never referred to by other rows
// (imported trades keep the codes they were given). Throws DbError.
void deleteTerminal(Database& db, qint64 id);

} // namespace quillon::masters
