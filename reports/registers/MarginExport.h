#pragma once
// The margin (MRG) export of the currency segments, run by the engine's
// Margin_Export member: NSE-CD in the eight-field layout, MCX-CD in the
// clearing member layout (with the clearing and trading member numbers of
// Config.ini's [MCX-CD] section). The file goes only into the installation's
// Export folder, written whole; the date's export counter is kept in
// Config.ini. The layouts and the writer are those of the margin file screen
// (common/MarginFile.h).

#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::registers {

// Each takes the export file's path (a name in the Export folder) and reads
// the exchange, the settlement and the date (RptDtTo) from the request.
void NSECD_Margin_Export(Print& engine, const QVariantList& arguments);
void MCXCD_Margin_Export(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::registers
