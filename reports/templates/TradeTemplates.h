#pragma once
// The template contract note, detailed bill and cumulative sauda register
// (scratch table zDB).

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

void ContractNoteF1_New(Print& engine, const QVariantList& arguments);
void DetailBill_New(Print& engine, const QVariantList& arguments);
void SaudaRegister_Cumm_NEW(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> tradeTemplateDefs();

} // namespace quillon::reports::templates
