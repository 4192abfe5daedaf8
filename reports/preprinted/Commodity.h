#pragma once
// The pre-printed commodity contract notes.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

// GenerateContractHalvet for "MCX".
void PreCntrct_MCX_Gallint(Print& engine, const QVariantList& arguments);
// GenerateContractHalvet for "NCDEX".
void PreCntrct_NCDEX_Gallint(Print& engine, const QVariantList& arguments);
// GenerateContractBrennic for "MCX": its errors go to the member's caller.
void Contract_DetailBrennicMCX(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::preprinted
