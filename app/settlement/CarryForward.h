#pragma once
// Carry forward of open derivative positions ("C/f Process" of the Valan
// utility): continuing futures are closed at the closing price ("C") and
// re-opened in the next settlement ("B"), continuing options re-opened at
// their average net price, expiring series closed at their final price or
// intrinsic value ("E"); the margin of the rate date is credited to the next
// settlement's first day and the settlement is marked carried forward.
//
// The whole run is one transaction. When the next settlement lies in another
// year's file, that file is attached to the connection before the
// transaction begins and detached after it, so one commit (or one rollback)
// covers both files.

#include "SettlementRun.h"

#include <QList>
#include <QString>

namespace quillon::settlement {

StepOutcome CarryForward(RunContext& ctx);

// The Config.ini setting that keeps positions apart by client code
// ([<exchange>] <prefix>MrgnUcc = "Yes"; anything else is "No").
bool positionsByClientCode(const RunContext& ctx);
// The carry-forward account ([Setup] CfCode).
QString carryForwardAccount(const RunContext& ctx);

// Whether the party's brokerage code has a repeat-brokerage slab (type 5)
// on the exchange.
bool BFTrade_Repeat(Database& db, const QString& exchange, const QString& party);

// One brought-forward row of a position, as the tranche rule reads it:
// quantity signed + bought / - sold, its carry-forward count.
struct BroughtForward {
    double quantity = 0;
    int age = 0;
};
struct Tranche {
    double quantity = 0;  // signed: + bought, - sold
    int age = 0;          // carry-forwards the tranche has been through
};
// The age tranches of a position: netBought is the settlement's own net
// bought quantity (its "T", "E" and "S" rows); broughtForward the "B" rows
// ordered by trade date, then age descending. The oldest tranches are used up
// first by opposite trades; each surviving tranche ages by one and the
// settlement's own net becomes a tranche of age 1.
QList<Tranche> positionTranches(double netBought, const QList<BroughtForward>& broughtForward);

// The tranches of a party's position in a series of a settlement, as text:
// "quantity,age|" per tranche (quantity without sign). With a client code,
// only the rows of that code count.
QString BFTrade_DayCount(Database& db, const QString& exchange, const QString& settlement, const QString& party,
                         const QString& series, const QString& clientCode = QString(), bool byClientCode = false);

} // namespace quillon::settlement
