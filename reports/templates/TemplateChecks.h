#pragma once
// Checks that template routines make before they gather any row.

#include <QString>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::templates {

// The billed settlement a check found: its bill date and its period, as the
// Settlement row holds them ("dd/mm/yyyy" texts).
struct BillState {
    QString billDt;
    QString settDtFrom;
    QString settDtTo;
};

// The bill-state check: the first Settlement row of exchange and settlement
// (values bound, as given) whose BillPrc is set. None: "Bill Process
// Incomplete."; one without a BillDt: "Bill Date Not Set In Settlement
// Master."; each shown with the critical icon, and false returned so that
// the report ends without a viewer. True when the settlement is billed with
// a bill date; the row's dates then go to *state when it is given.
bool CheckBillState(Print& engine, const QString& exchange, const QString& settlement, BillState* state = nullptr);

// The same over a period ("dd/mm/yyyy" from and to): the first billed
// Settlement row of exchange whose bill date lies in the period, both ends
// included. A period that is not two dates finds no row.
bool CheckBillStateInPeriod(Print& engine, const QString& exchange, const QString& from, const QString& to,
                            BillState* state = nullptr);

} // namespace quillon::reports::templates
