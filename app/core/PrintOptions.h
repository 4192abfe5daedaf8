#pragma once
// What the print-options dialog reads from the year database and which list
// its F12 opens, without widgets.

#include "Database.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// The settlement codes of an exchange, upper-cased, newest (highest) first.
// An error or no database gives what was read so far.
QStringList settlementCodes(Database* db, const QString& exCode);

struct SettlementPeriod {
    QString from;  // SettDtFrom, "dd/mm/yyyy"
    QString to;    // SettDtTo
};
// The dates of one settlement; nothing when the exchange has no such
// settlement (or the database cannot say).
std::optional<SettlementPeriod> settlementPeriod(Database* db, const QString& exCode, const QString& settCode);

// The list picker a code box opens: its caption and its condition.
struct PickerChoice {
    QString caption;
    SqlCondition filter;
};
// F12 in the party box: by the "A/c. Filter" choice ("Party" or "Group") and
// the dialog's Tag ("CashBook", "BankBook", a voucher type upper-cased).
PickerChoice partyPicker(const QString& partyOrGroup, const QString& tag);
// F12 in the series box: by its label ("Series" or what a caller put there),
// the Tag and the exchange.
PickerChoice seriesPicker(const QString& seriesLabel, const QString& tag, const QString& exCode);

} // namespace quillon
