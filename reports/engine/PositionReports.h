#pragma once
// The open position reports of one settlement of one exchange, text reports
// on the engine's page frame, both into Report/COpnPs.txt:
// - clientwise ("STATEMENT OF CLIENTWISE OPEN POSITION", on a cash exchange
//   the delivery position), party by party, with a profit-and-loss footer
//   per party on a derivative exchange;
// - serieswise ("STATEMENT OF SERIESWISE OPEN POSITION"), series by series.
// RptMode "WPL" values every position at the closing price of the request's
// to date and shows the estimated profit or loss; "WOPL" does not.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::trades {

// The question a derivative exchange asks before its positions are read.
inline const QString kCarryForwardQuestion = QStringLiteral("Open Position With C/f Position");

// The message when no closing price of the to date is there ("WPL").
QString missingRateMessage(const QString& toDate);

// Clientwise open positions ("Clientwise Open Position"). The argument (the
// member's choice) is not read.
void OpenPsSumm_Detail(Print& engine, const QVariantList& arguments);
// Serieswise open positions ("Serieswise Open Position").
void OpenPs_ScpWs_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::trades
