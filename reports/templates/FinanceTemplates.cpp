#include "templates/FinanceTemplates.h"

#include "engine/Print.h"

namespace quillon::reports::templates {

void PartyLedger_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void TrailBal_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void Interest_Calc_Report_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void PNL_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}
void BalanceSheet_NEW(Print& /*engine*/, const QVariantList& /*arguments*/) {}

QList<TemplateDef> financeTemplateDefs() { return {}; }

} // namespace quillon::reports::templates
