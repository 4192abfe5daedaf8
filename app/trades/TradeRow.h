#pragma once
// The trade row: what the columns of Trade mean for every writer and reader.
// Both sides of a trade sit in one row; brokerage lives inside the client
// prices (BuyerPrice = Price + brokerage a unit, SellerPrice = Price -
// brokerage a unit); a party of group "BROKER" bears brokerage with the sign
// reversed.

#include "Database.h"

#include <QString>
#include <QStringList>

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

// Messages the trade screens share.
inline const QString kInvalidDate = QStringLiteral("Invalid Date.");
inline const QString kDateOutOfRange = QStringLiteral("Date Out Of Settlement Range.");

} // namespace quillon::trades
