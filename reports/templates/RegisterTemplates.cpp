#include "templates/RegisterTemplates.h"

#include "engine/Print.h"

namespace quillon::reports::templates {

void BrokReg_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void ChargesRegister_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void CLBRKGRPT(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void BillSummary_New(Print& /*engine*/, const QVariantList& /*arguments*/) {}

QList<TemplateDef> registerTemplateDefs() { return {}; }

} // namespace quillon::reports::templates
