#pragma once
// The contract-cum-bill of a billed settlement (GenerateBillTWB).

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

void GenerateBillTWB(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::preprinted
