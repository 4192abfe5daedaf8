#include "templates/TradeTemplates.h"

#include "engine/Print.h"

namespace quillon::reports::templates {

void ContractNoteF1_New(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void DetailBill_New(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void SaudaRegister_Cumm_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}

QList<TemplateDef> tradeTemplateDefs() { return {}; }

} // namespace quillon::reports::templates
