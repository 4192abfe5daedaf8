#pragma once
// The cash-market pre-printed contract note (PreContract_KDW).

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

void Contract_Detail_BSE_KDW(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::preprinted
