#pragma once
// The brokerage and turnover report: one row per party of an exchange and
// period with its bought, sold and total quantities and amounts, its turnover
// and its brokerage split into squared-up and delivery parts, written into a
// spreadsheet (Report/BrokTurn-<user>.xlsx) and opened.

#include "Sheet.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::sheetreports {

// The report's sheet from the engine's request; nullopt when no trade
// matches. Throws on a database error.
std::optional<sheets::Sheet> brokTurnSheet(Print& engine);

// The routine of Brok_Turn. Errors go to the member's caller.
void Brok_Turn_Rpt(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::sheetreports
