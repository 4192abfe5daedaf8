#pragma once
// The pre-printed bills of a billed settlement, one routine per stationery.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

// GenerateBill: the reference stationery (48 lines, 16-line header).
void GenerateBill_Tandrel(Print& engine, const QVariantList& arguments);
// PreBill_Ostrela: 19-line header, four-decimal client prices.
void GenerateBill_Velmora(Print& engine, const QVariantList& arguments);
// GenerateBillHalvet: condensed, sales left and purchases right.
void GenerateBill_Halvet(Print& engine, const QVariantList& arguments);
// PreBill_Corvast: 13-line header with the PAN, instrument and strike.
void PreBill_Corvast_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::preprinted
