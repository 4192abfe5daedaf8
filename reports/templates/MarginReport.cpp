#include "templates/MarginReport.h"

#include "engine/Print.h"

namespace quillon::reports::templates {

void CLMTMSTATUS_OLD(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void CLMTMSTATUS_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}

QList<TemplateDef> marginTemplateDefs() { return {}; }

} // namespace quillon::reports::templates
