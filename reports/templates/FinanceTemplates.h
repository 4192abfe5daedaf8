#pragma once
// The template statement of accounts, trial balance, interest report,
// profit and loss account and balance sheet.

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

void PartyLedger_NEW(Print& engine, const QVariantList& arguments);
void TrailBal_NEW(Print& engine, const QVariantList& arguments);
void Interest_Calc_Report_NEW(Print& engine, const QVariantList& arguments);
void PNL_NEW(Print& engine, const QVariantList& arguments);
void BalanceSheet_NEW(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> financeTemplateDefs();

} // namespace quillon::reports::templates
