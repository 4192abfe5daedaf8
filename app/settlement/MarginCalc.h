#pragma once
// The margin register (MrgnReg) of one trade date: the margin each party's
// open derivative positions need, series by series, by the exchange's margin
// method (Config.ini MrgnMethod: "NetOS", "M2MValue" or "Exch").

#include "SettlementRun.h"

#include <QDate>

namespace quillon::settlement {

// Rebuilds the day's debits (DrAmt) and, before the settlement's last day,
// the next calendar day's credits (CrAmt). Writes inside the caller's
// transaction (as a savepoint); throws DbError or std::runtime_error to stop
// the run. Under "M2MValue" a position without any closing price stops only
// that day's margin: the day keeps no debit (nor the next day a credit), and
// each series and day is noted once in ctx.marginIncomplete for the run to
// name when it ends.
void CalcMargin(RunContext& ctx, const QDate& day);

// The note of a series without a closing price on a day.
QString closingRateNotFound(const QString& seriesName, const QString& dayText);
// What the run shows when some days got no margin: "Margin process
// incomplete." and one note a line.
inline const QString kMarginIncomplete = QStringLiteral("Margin process incomplete.");

} // namespace quillon::settlement
