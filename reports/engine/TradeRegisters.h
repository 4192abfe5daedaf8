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

// The net amount of an account footer: the receivable sum less the payable
// sum, under the receivable column when it is above 0 and under the payable
// column (as its absolute value) otherwise. Returns the two 12-wide fields.
struct NetFields {
    QString receivable;
    QString payable;
};
NetFields netAmountFields(double receivable, double payable);

} // namespace quillon::reports::trades
