#pragma once
// The series split's rules, without widgets: the settlements of an exchange,
// the net position of every account in one series of one settlement up to a
// date, restated by a factor, and the split trades that close each old
// position and reopen it at the new quantity and rate.

#include "Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quillon::masters {

struct SplitSettlement {
    QString code;
    QString dtFrom;
    QString dtTo;
};
// The settlements of the exchange with a number, by number.
QList<SplitSettlement> splitSettlements(Database& db, const QString& exCode);

struct SplitSeries {
    QString scpCode;  // as stored
    QString scpName;
    QString scpType;
    QString opType;
    double multiplier = 0;
};
std::optional<SplitSeries> splitSeries(Database& db, const QString& exCode, const QString& scpCode);

// "Increase Quantity And Decrease Rate By" (index 0) or "Decrease Quantity
// And Increase Rate By" (index 1).
enum class SplitMethod { IncreaseQuantity = 0, DecreaseQuantity = 1 };
const QStringList& splitMethodNames();

struct SplitRow {
    QString ptyCode;
    QString ptyName;   // upper-cased, trimmed
    double netQty = 0;   // positive: a net seller
    double avgRate = 0;
    double newQty = 0;   // whole number, halves away from zero
    double newRate = 0;  // 4 decimals
    bool seller() const { return netQty > 0; }
    // The list's texts: code, name, B/S, Bfr.Qty, Bfr.Price, Aft.Qty, Aft.Price.
    QStringList texts() const;
};

// What a Display showed, and what Process writes: nothing is read again
// from the boxes in between.
struct SplitRun {
    QString exCode;
    QString settCode;
    QString trdDate;  // "dd/mm/yyyy"
    QString scpCode;
    SplitSeries series;
    QList<SplitRow> rows;
};

// The net position of every account (a trade counts for its buyer and for
// its seller) in the series and settlement on or before date, every flag
// included; accounts whose position is zero are left out. Ordered by group,
// then code. Throws DbError.
QList<SplitRow> splitPositions(Database& db, const QString& exCode, const QString& settCode, const QDate& date,
                               const QString& scpCode, SplitMethod method, double times);

enum class SplitProcess { Done, Nothing, Billed };
// Writes two "S" trades per row against the carry-forward account cfCode,
// all in one transaction; refused (Billed) while the settlement is billed.
// Throws DbError (nothing written).
SplitProcess processSplit(Database& db, const SplitRun& run, const QString& cfCode);

inline const QString kSplitBilledMessage =
    QStringLiteral("Settlement is billed, series can not be split.\rFirst delete the bills of this settlement.");

} // namespace quillon::masters
