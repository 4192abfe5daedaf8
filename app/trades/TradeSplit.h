#pragma once
// The trade split: one staged row of vTrdImp divided among several clients
// before the trades are saved. The window (frmTradeSplit) proposes equal
// parts, the user gives each part a client and, where wanted, another
// quantity; the save replaces the staged row by one staged row per part.

#include "Database.h"
#include "Seams.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillon::trades {

// "No. Of Split Trades": at least 2. Nothing when the text passes, else the
// message (the box is then set to "2").
std::optional<QString> checkSplitCount(const QString& text);
// The number of parts the box holds (Val of its text).
int splitCount(const QString& text);

// Display: quantity / parts rounded half away from zero for every part, the
// last part taking the remainder too (which may be negative).
QList<qint64> proposedParts(qint64 quantity, int parts);

// A quantity typed into a part: a whole number of 0 or more; nothing for
// anything else.
std::optional<qint64> partQuantity(const QString& text);
// The header quantity as the grid shows it ("50.00"): a whole number, or
// nothing.
std::optional<qint64> tradeQuantity(const QString& text);

struct SplitPart {
    QString clientCode;
    QString clientName;
    qint64 quantity = 0;
};

// The client code of a part: the name of a customer (Type 'CUSTOMER', any
// letter case), or nothing. Throws DbError.
std::optional<QString> customerName(Database& db, const QString& code);

struct SplitContext {
    qint64 tradeId = 0;       // vTradeId: the staged row split
    QString tradeQuantity;    // lblQty, as shown
    QList<SplitPart> parts;   // lvwTrdSplit, in list order
    QString computerName;     // this workstation's UID
    Prompter* prompter = nullptr;
    Database* db = nullptr;
};

enum class SplitOutcome {
    Cancelled,  // Cancel to the question: back to the list
    Closed,     // No: the window closes, nothing saved
    Refused,    // a total, part or row that cannot be saved: message shown, window stays
    Failed,     // a database error: rolled back, message shown, window stays
    Saved,      // committed: the grid is refilled and the window closes
};

struct SplitResult {
    SplitOutcome outcome = SplitOutcome::Cancelled;
    qint64 written = 0;  // staged rows written
    QString message;
};

// The save of the window: the question, the checks, then in one transaction
// a copy of the staged row per part above 0 and the delete of the row.
SplitResult saveTradeSplit(SplitContext& ctx);

inline const QString kSplitCountMessage = QStringLiteral("Split Quantity must be greater than 1.");
inline const QString kInvalidSplitCode = QStringLiteral("Invalid Code.");
inline const QString kInvalidSplitQty = QStringLiteral("Invalid Qty.");
inline const QString kSaveSplitQuestion = QStringLiteral("Save Splited Trades ?");
inline const QString kSplitTotalMessage = QStringLiteral("Actual Qty And Total Split Qty must be equal.");
inline const QString kSplitRowGone = QStringLiteral("Refrence Record Not Found.");
// A part above 0 without a client; a part that is no whole number of 0 or more.
QString partWithoutClientMessage(int part);
QString badPartQuantityMessage(int part, qint64 quantity);

} // namespace quillon::trades
