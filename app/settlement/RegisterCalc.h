#pragma once
// What the three daily registers (charges, commission, margin) share: the
// tariff rounding, money rounding, the per-run cache of tariff rows and
// settings, and the registration of the three for the brokerage runs.

#include "SettlementRun.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::settlement {

// CalcCharges, CalcCommission and CalcMargin, for the brokerage runs.
DailyRegisters settlementRegisters();

namespace registers {

// A tariff row's rounding of a rate or an amount: the brokerage slabs'
// RoundAmount (BrokerageSlabs.h) with a whole count of decimals.
double RoundAmount(double value, int rndAmt, const QString& rndTo);

// Two decimals, halves away from zero (the "0.00" of the registers).
double money2(double value);
// Four decimals, halves away from zero (client prices read as a size).
double round4(double value);
// A rounding digit count from a tariff column (0 to 10; nothing is 0).
int digitsOf(const QVariant& value);

// A stored "dd/mm/yyyy" date, or nothing.
std::optional<QDate> storedDate(const QString& text);

// Whether a text begins with a prefix, ignoring case (a Like "prefix*").
bool beginsWith(const QString& text, const QString& prefix);
inline bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// A code as a NOCASE text column compares it (only the ASCII letters fold):
// two codes are equal in SQL exactly when their keys are equal.
QString nocaseKey(const QString& text);

// One ChrgMast row, as the charges register reads it.
struct ChargeRow {
    qint64 id = 0;
    QString code, tradeType, scpType, rpFlag, glCode, glName, chargeOn, scpCode, exmpFlag, rndTo;
    double minRate = 0, chrgAmt = 0;
    std::optional<double> amtPer;  // nothing when the column holds no number
    int rndAmt = 0;
    std::optional<QDate> start, end;
};

// One CmsnMast row.
struct CommissionRow {
    QString type, acCode, acName, percent;
};

// One Brokerage row (the slab brokerage of the commission types "Slab" and "SlabR").
struct SlabRow {
    qint64 id = 0;
    QString brkCode, trnType, scpType, rpFlag, scpCode, scpName, slabType, rndTo, startText, endText;
    int brkType = 0, rndAmt = 0;
    double rateFrom = 0, rateTo = 0, fixRate = 0, minRate = 0, prcnt = 0;
    std::optional<QDate> start, end;
};

// What the charges register carries from day to day within a brokerage run
// (ChargesCalc.cpp).
struct ChargesCarry;

// What the commission register carries from one day of a run to the next
// (CommissionCalc.cpp).
struct CommissionCarry;

// Each part is read by its register's first call of a run. A call for a day
// not after the part's last day means a new run: the part is read again.
struct RegisterCache {
    Database* db = nullptr;
    QString exchange, settlement;

    struct Charges {
        QDate lastDay;
        QHash<QString, QList<ChargeRow>> rowsByCode;  // upper-case code
        QStringList exempt;                           // ExmpScp
        std::optional<QStringList> fopProducts;       // FOP_Incl, read when first needed
        QSet<qint64> reportedRows;                    // rows already reported as left out
        std::shared_ptr<ChargesCarry> carry;          // only while inRun
    } charges;

    struct Commission {
        QDate lastDay;
        QHash<QString, QList<CommissionRow>> rowsByCode;  // upper-case code
        std::optional<QList<SlabRow>> slabs;              // the exchange's Brokerage rows
        QString t2tGroups;                                // T2TGrp
        QSet<QString> reported;                           // messages already shown
        std::shared_ptr<CommissionCarry> carry;           // made afresh with the rows above
    } commission;

    struct Margin {
        QDate lastDay;
        QString method, ucc, percentText;
        // Inside a brokerage run the positions are carried from one day to
        // the next in a TEMP table of the connection: `carriedTo` is the last
        // day whose trades it holds, under the method and client-code
        // setting it was read with; `exactDates` when every trade's date is
        // stored as the text of its day.
        QDate carriedTo;
        QString carriedAs;
        bool exactDates = false;
    } margin;

    // Set by a brokerage run: its days come in order and a day's trades no
    // longer change once the day's registers have run.
    bool inRun = false;
};

// A brokerage run starts: what the registers read is read afresh, and the
// margin may carry its positions from day to day.
void beginRun(RunContext& ctx);

// The run's cache, made or renewed for the run in ctx.
RegisterCache& cacheOf(RunContext& ctx);
// Whether a part must be read again for this day (and notes the day).
bool renewPart(QDate& lastDay, const QDate& day);

// The error a register throws to stop the run: the register's name, the
// day and what it was doing.
[[noreturn]] void fail(const QString& text);

} // namespace registers
} // namespace quillon::settlement
