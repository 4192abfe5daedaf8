#pragma once
// Two registers of one settlement's brokerage and charges, text reports on
// the engine's page frame:
// - the brokerage register ("BROKERAGE REGISTER"): one line per trade date
//   with the brokerage of all unbilled trades of the date, and a total, into
//   Report/BrokReg.txt ("Brokerage Register");
// - the clientwise charges register ("CLIENTWISE CHARGES REGISTER"): the
//   ChrgReg rows account by account, parties with their receivable or
//   payable charges, account totals and the net amount, into
//   Report/ChrgReg-<user>.txt ("Charges Register").

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::trades {

void BrokReg_Detail(Print& engine, const QVariantList& arguments);
void Charges_Register(Print& engine, const QVariantList& arguments);

// The subtitle of the charges register: "EX. : " + exchange (or "ALL") +
// ", SETTL : " + settlement (or "ALL"), ", PERIOD : from - to" when both
// dates are dates, and the party filter as the subtitles show it.
QString chargesSubtitle(const QString& exchange, const QString& settlement, const QString& from, const QString& to,
                        const QString& partyFilter);

// The net amount of an account footer: the absolute difference of the two
// sums, written on the smaller side as the balancing figure (as a ledger
// carries its balance down): under the receivable column when the payable
// sum is the larger, under the payable column otherwise, equal sums too.
struct NetAmount {
    double amount;
    bool underReceivable;
};
NetAmount netAmount(double receivable, double payable);

// The same net as the footer's two 12-wide fields, the other one blank.
struct NetFields {
    QString receivable;
    QString payable;
};
NetFields netAmountFields(double receivable, double payable);

} // namespace quillon::reports::trades
