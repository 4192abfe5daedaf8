#pragma once
// The template brokerage register, charges register, clientwise brokerage
// report and bill summary.

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

void BrokReg_NEW(Print& engine, const QVariantList& arguments);
void ChargesRegister_NEW(Print& engine, const QVariantList& arguments);
void CLBRKGRPT(Print& engine, const QVariantList& arguments);
void BillSummary_New(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> registerTemplateDefs();

} // namespace quillon::reports::templates
