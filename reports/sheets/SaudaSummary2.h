#pragma once
// The sauda summary in its second format: party by party, the open positions
// and the squared-up positions split into profit and loss, with bought, sold
// and net quantity, amount and average rate per product, written into a
// spreadsheet (Report/SaudaSumm2-<user>.xlsx) and opened.

#include "Sheet.h"

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::sheetreports {

// The report's sheet from the engine's request (two title rows when no party
// traded). Throws on a database error or a product with a multiplier of 0.
sheets::Sheet saudaSummary2Sheet(Print& engine);

// The routine of SaudaSummary "Format 2". Errors go to the member's caller.
void SaudaSummary2(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::sheetreports
