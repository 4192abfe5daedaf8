#pragma once
// The template sauda summary, cumulative profit and loss summary and open
// position statement (scratch table zOP).

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

void SaudaSummary_F1_NEW(Print& engine, const QVariantList& arguments);
void CLSCPLSM_NEW(Print& engine, const QVariantList& arguments);
void OpenPsSumm_New(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> positionTemplateDefs();

} // namespace quillon::reports::templates
