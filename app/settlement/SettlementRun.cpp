/*
 * Two exact, case-sensitive lookups in fixed code lists decide which brokerage run, if any, an
 * exchange gets.
 */
#include "SettlementRun.h"

namespace quillon::settlement {

bool isDerivativeExchange(const QString& exchange) {
    static const QStringList derivative = {QStringLiteral("NSE-FO"), QStringLiteral("BSE-FO"),
                                           QStringLiteral("MCX-FO"), QStringLiteral("MCX"),
                                           QStringLiteral("NCDEX"),  QStringLiteral("NSE-CD"),
                                           QStringLiteral("BSE-CD")};
    return derivative.contains(exchange);
}

// The two lists share no code: MCX and MCX-FO are derivative while MCX-EQ is cash, so at most one
// test is true.
bool isCashExchange(const QString& exchange) {
    static const QStringList cash = {QStringLiteral("BSE-EQ"), QStringLiteral("NSE-EQ"), QStringLiteral("MCX-EQ"),
                                     QStringLiteral("NSEL-EQ")};
    return cash.contains(exchange);
}

} // namespace quillon::settlement
