#pragma once
// The pre-printed contract notes of one trade date, one routine per
// stationery.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::preprinted {

// GenerateContract: the reference stationery (48 lines, numbered notes).
void Contract_Detail(Print& engine, const QVariantList& arguments);
// GenerateContract_Qel: 21-line header, no expiry or multiplier.
void Contract_Detail_Qel(Print& engine, const QVariantList& arguments);
// PreCntrct_Dorrane: market and brokerage amounts, 12-line footer.
void PreCntrct_Dorrane_Detail(Print& engine, const QVariantList& arguments);
// PreCntrct_Fennick: the net amount under the totals.
void PreCntrct_Fennick_Detail(Print& engine, const QVariantList& arguments);
// PreCntrct_Corvast: 72 lines, brokerage with its tax, no number.
void PreCntrct_Corvast_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::preprinted
