#pragma once
// Bill generation, the "Generate Bill" step of the Valan utility: one bill
// number per party of the settlement, the open quantities at billing on
// derivative and commodity exchanges, the settlement marked billed, and the
// bills posted: a round-off charge per bill, a 'Bill' row per bill and the
// journal ('VJV') rows of the brokerage income, the charges per income
// account, the commission accounts and the remisier sharing.
//
// The whole step is one transaction: on any error, or a refusal, the trades,
// registers, ledger and settlement are left as they were, and the user is
// told why and what the step was doing.

#include "SettlementRun.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::settlement {

inline const QString kRegenerateBill = QStringLiteral("Regenerate Bill ?");
inline const QString kBillGenerated = QStringLiteral("Bill Generated Sucessfully.");
inline const QString kLedgerEffectFailed =
    QStringLiteral("Ledger Effect Not Given Properly. So Please Run Bill Process Again.");
inline const QString kOptionMarkingFailed = QStringLiteral("Open position marking failed.");
inline const QString kDefaultBrokerageAccount = QStringLiteral("ZBRKG");

// The option open-position marking of the settlement's option rows (the one
// the carry forward runs); true when it was done. Bill generation calls it,
// when given, inside its transaction before anything else, so that the
// brought-forward option rows, which only this marking marks, carry marks
// that fit the settlement's trades.
using OptionMarking = std::function<bool(RunContext&)>;

// Reads the exchange, settlement and bill date of the run, asks, generates
// and posts. Needs run.db and run.prompter; run.progress when given.
StepOutcome GenerateSettlementBills(RunContext& run, const OptionMarking& markOptions = {});

// "S/00003": the settlement code, "/" and the counter in five digits.
QString billNumber(const QString& settlement, int counter);

// Round-off of a bill amount (already rounded to two decimals): nothing when
// the amount is 0 or its paise are 00; else the rounded amount (paise up to
// 50 dropped toward zero, above 50 carried away from zero to the next
// rupee) and the charge (amount - rounded, or rounded - amount for a
// 'BROKER' party).
struct RoundOff {
    double rounded = 0;
    double charge = 0;
};
std::optional<RoundOff> billRoundOff(double billAmount, bool broker);

// A client or market price as the bills use it: rounded to four decimals,
// halves to even.
double billPrice(double price);

// Open quantities at billing of one party's rows of one series. Each leg is
// one row of the party's side: its trade date (any order-preserving number),
// an identity that breaks ties, and its quantity. Returns, per leg of the
// side that stays open, the quantity open (legs closed are not listed), and
// whether that side is the buys.
struct OpenLeg {
    int date = 0;
    qint64 id = 0;
    double qty = 0;
};
struct OpenMark {
    qint64 id = 0;
    double open = 0;
};
struct OpenMarks {
    bool buys = false;
    std::vector<OpenMark> marks;
};
OpenMarks openQuantities(std::vector<OpenLeg> buys, std::vector<OpenLeg> sells);

} // namespace quillon::settlement
