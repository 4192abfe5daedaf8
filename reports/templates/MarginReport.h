#pragma once
// The clientwise IM/MTM status register: the margin report class and its
// text and template routines.

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

void CLMTMSTATUS_OLD(Print& engine, const QVariantList& arguments);
void CLMTMSTATUS_NEW(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> marginTemplateDefs();

} // namespace quillon::reports::templates
