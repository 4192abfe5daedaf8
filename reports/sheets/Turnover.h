#pragma once
// The turnover report: bought, sold and total turnover of a period, by client
// ("BYCLIENT"), by product ("BYSCRIP") or by trade date ("BYDATE"), written
// into a spreadsheet (Report/Turnover-<user>.xlsx) and opened.

#include "Sheet.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::sheetreports {

// The report's sheet for a flag, from the engine's request; nullopt when no
// trade matches. Throws on a flag that is not one of the three and on a
// database error.
std::optional<sheets::Sheet> turnoverSheet(Print& engine, const QString& flag);

// The routine of the member TurnoverReport; arguments: the report flag.
void Turnover_Report(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::sheetreports
