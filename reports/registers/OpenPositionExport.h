#pragma once
// The delivery position export of a cash settlement: per party and product
// the net quantity to deliver (positive) or receive (negative), comma
// separated, into Export/<first letter of the exchange><settlement>.txt. The
// gross form (clients only) also writes the bought and sold totals towards
// each opposite party. NSE cash products are written under the BSE cash code
// of the same ISIN when there is one. A data file: no page frame.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::registers {

// True for the series text of a trade-for-trade series ("Z", "T", "BE").
bool tradeForTradeSeries(const QString& nseShort);

// The export's file name: first letter of exCode, settCode and ".txt"; a
// character that a file name cannot hold (a path separator, a control
// character) becomes "_".
QString openPositionFileName(const QString& exCode, const QString& settCode);

// Export_OPosition(exchange, settlement, position type): "GROSS" (any case)
// the gross form, anything else the net form. "Record not found" when the
// settlement has no position; else the file is written whole and its path is
// shown with "File Exported Sucessfully.". An error is shown in a plain
// message box and leaves the file as it was.
void Export_OPosition(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::registers
