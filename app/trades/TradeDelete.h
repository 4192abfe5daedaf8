#pragma once
// Deleting trades from the sauda register (one row, or the ticked rows of
// multiple selection) and changing a trade's client code ("Change UCC").
// Each run is one transaction: everything is written or nothing.
//
// The billed lock is checked again inside the deletion's transaction, on the
// settlement each trade belongs to, so a settlement billed after the register
// was shown (or a trade of another settlement) is never touched.

#include "Database.h"
#include "Seams.h"

#include <QString>
#include <QVector>
#include <optional>

namespace quillon::trades {

// A trade to delete and the row of the list showing it (from 0).
struct TradeToDelete {
    qint64 tradeId = 0;
    int row = 0;
};

enum class DeleteOutcome {
    Declined,  // "Are You Sure ?" not answered Yes
    Deleted,   // every trade deleted, committed
    Locked,    // a trade lies in a billed settlement: nothing deleted
    Failed,    // an error, shown: nothing deleted
};

// Asks "Are You Sure ?", then deletes the trades in one transaction. With
// progress (multiple selection) the bar runs from 0 to listRows, advancing
// to each ticked row's place, and ends full. Shows its own messages.
DeleteOutcome deleteTrades(Database& db, Prompter& prompter, Progress* progress, const QVector<TradeToDelete>& trades,
                           int listRows);

inline const QString kTradeDeleted = QStringLiteral("Trade Deleted Sucessfully.");
inline const QString kTradeGone =
    QStringLiteral("Trade %1 is no longer in the database: display the register again. No trade has been deleted.");

// Asks "Enter Unique Client Code" (default shownUcc) and stores the answer,
// trimmed and in upper case, as the trade's Ucc in one transaction. Returns
// the stored code; nothing when the answer was empty or cancelled, or the
// update failed (its text shown).
std::optional<QString> changeUcc(Database& db, Prompter& prompter, qint64 tradeId, const QString& shownUcc);

inline const QString kUccUpdated = QStringLiteral("UCC Updated Sucessfully.");
// Change UCC refused before anything is asked or written.
inline const QString kNoUccColumn =
    QStringLiteral("This list has no client code: Change UCC changes a trade of the sauda register.");
inline const QString kNoTradeSelected = QStringLiteral("No trade is selected: select the trade to change first.");

} // namespace quillon::trades
