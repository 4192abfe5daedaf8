#pragma once
// The trade row: what the columns of Trade mean for every writer and reader.
// Both sides of a trade sit in one row; brokerage lives inside the client
// prices (BuyerPrice = Price + brokerage a unit, SellerPrice = Price -
// brokerage a unit); a party of group "BROKER" bears brokerage with the sign
// reversed.

#include "Database.h"
#include "ScriptEq.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::trades {

// The columns a split row copies from the row it comes from; DCount takes
// its default and OrdTime, TExCode, TScpCD and ISIN stay empty on it.
const QStringList& splitCopyColumns();

// Adds the part of a row that a split takes away: a new row with the copied
// columns and quantity newQty. Returns its TradeId. Throws DbError (also
// when there is no such row). The caller lowers the row's own quantity.
qint64 insertSplitRow(Database& db, qint64 tradeId, double newQty);

// +1, or -1 for a party of group "BROKER" (any letter case): the sign of the
// brokerage a unit that the party's side bears.
int brokerageSign(const QString& partyGroup);

// Client prices of a side from the market price and the brokerage a unit the
// side's party bears (already signed for a broker).
double buyerPrice(double price, double brokeragePerUnit);
double sellerPrice(double price, double brokeragePerUnit);

enum class Side { Buyer, Seller };
// A side's brokerage amount, read back from the row: (BuyerPrice - Price) or
// (Price - SellerPrice), times Qty and Multiplier. As a size (asSize) both
// prices are first formatted with four decimals and the result is taken
// without its sign.
double brokerageAmount(Side side, double price, double clientPrice, double qty, double multiplier,
                       bool asSize = false);

// The order registers list trade flags in: "B", "T", "E", then the rest.
int tradeFlagOrder(const QString& flag);

// The last Thursday of a month (1 to 12) as "dd/mm/yyyy"; empty for no month.
QString GetExpiryDate(int month, int year);

// A cash segment: an exchange code matching "*-EQ".
using masters::isCashExchange;

// The name of any party of that code (trimmed), or nothing. Throws DbError.
std::optional<QString> partyName(Database& db, const QString& code);

// Messages the trade screens share.
inline const QString kInvalidDate = QStringLiteral("Invalid Date.");
inline const QString kDateOutOfRange = QStringLiteral("Date Out Of Settlement Range.");
// The billed lock (information icon).
inline const QString kAddLocked =
    QStringLiteral("You can not add trade, it is locked. To add trade first delete bill process.");
inline const QString kEditLocked =
    QStringLiteral("You can not edit trade, it is locked. To edit trade first delete bill process.");
inline const QString kDeleteLocked =
    QStringLiteral("You can not delete trade, it is locked. To delete trade first delete bill process.");

} // namespace quillon::trades
