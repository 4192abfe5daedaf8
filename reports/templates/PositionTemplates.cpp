#include "templates/PositionTemplates.h"

#include "engine/Print.h"

namespace quillon::reports::templates {

void SaudaSummary_F1_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void CLSCPLSM_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void OpenPsSumm_New(Print& /*engine*/, const QVariantList& /*arguments*/) {}

QList<TemplateDef> positionTemplateDefs() { return {}; }

} // namespace quillon::reports::templates
