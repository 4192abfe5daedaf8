#pragma once
// The template sauda summary, cumulative profit and loss summary and open
// position statement. Each fills the scratch table zOP (a TEMP table of the
// engine's connection) inside one transaction and hands its rows to the
// template viewer: "zsaudasummary.rpt" for both summaries, "zopenps.rpt"
// for the open position (clientwise or serieswise).

#include "templates/TemplateDef.h"

#include <QVariantList>

namespace quillon::reports { class Print; }

namespace quillon::reports::templates {

// The columns of zOP, as its TEMP table is made.
extern const QString kPositionScratchColumns;

// Sauda summary of one settlement (format 1). No arguments.
void SaudaSummary_F1_NEW(Print& engine, const QVariantList& arguments);
// Clientwise and scripwise profit and loss over a period, charges included
// (title "CLIENTWS/SCRIPTWS PROFIT/LOSS SUMMARY (CUMULATIVE)"). No arguments.
void CLSCPLSM_NEW(Print& engine, const QVariantList& arguments);
// Open positions of one settlement; the argument is the choice "C"
// (clientwise) or "S" (serieswise: the template regroups by series).
// A derivative exchange asks kCarryForwardQuestion first.
void OpenPsSumm_New(Print& engine, const QVariantList& arguments);

// The definitions of this module's templates.
QList<TemplateDef> positionTemplateDefs();

} // namespace quillon::reports::templates
