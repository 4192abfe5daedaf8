#pragma once
// The equity product entry's rules, without widgets: which exchanges are
// cash segments, the checks of the entry's boxes, reading a product for
// editing and saving one (adding refuses a code or exchange symbol the
// exchange already has; editing gives the product's code to its series).
//
// A save runs inside a Transaction guard, so when a caller has a transaction
// open on the connection (a price or trade import) it is a savepoint of it.

#include "FieldCheck.h"
#include "Database.h"
#include "Seams.h"

#include <QString>
#include <optional>

namespace quillon::masters {

// An exchange code matching "*-EQ": a cash segment.
bool isCashExchange(const QString& exCode);
// The multiplier boxes are open for "*-FO", "MCX", "NCDEX", "NSE-CD" and
// "BSE-CD".
bool multipliersEnabled(const QString& exCode);

// What a box check gives: the message to show (empty: the value passes), its
// icon, and what the box is reset to (nothing: left as typed).
FieldCheck checkProductExchange(const QString& exCode);
// Not blank; no blank in the text as typed; new for the exchange (trimmed).
// A failing query throws DbError.
FieldCheck checkProductCode(Database& db, const QString& exCode, const QString& code);
FieldCheck checkProductName(const QString& name);
FieldCheck checkMarketLot(const QString& text);
FieldCheck checkMultiplier(const QString& text);
FieldCheck checkQuotMultiplier(const QString& text);
FieldCheck checkSymbol(const QString& symbol);
FieldCheck checkShort(const QString& shortName);
// Only a cash exchange needs an ISIN here; its length is checked at save.
FieldCheck checkIsin(const QString& exCode, const QString& isin);

// The boxes of the entry, as typed.
struct ProductEntry {
    QString exCode;
    QString scpCode;
    QString scpName;
    QString mktLot;
    QString multiplier;
    QString quotMultiplier;
    QString nseSymbol;
    QString nseShort;
    QString isin;
};

// The product (exchange, code); nothing when there is no such row. Numbers
// come as the database holds them (VB's CStr), NULL as empty text.
std::optional<ProductEntry> loadProduct(Database& db, const QString& exCode, const QString& scpCode);

inline const QString kIncompleteProduct = QStringLiteral("Incomplete information.");
inline const QString kIsinLength = QStringLiteral("ISIN can not be empty and ISIN must be 12 char.");
inline const QString kDuplicateProduct = QStringLiteral("Duplicate product found.");
inline const QString kProductAdded = QStringLiteral("Product added sucessfully.");
inline const QString kProductUpdated = QStringLiteral("Product updated sucessfully.");

// The checks of a save before anything is written: which message, and which
// box takes the focus. An incomplete entry puts it on the first box, in the
// screen's order, that is empty or not a number.
enum class ProductFocus { None, Exchange, Code, Name, MarketLot, Multiplier, QuotMultiplier, Symbol, Short, Isin };
struct SaveCheck {
    QString message;
    ProductFocus focus = ProductFocus::None;
    bool passed() const { return message.isEmpty(); }
};
SaveCheck checkProductSave(const ProductEntry& entry);

enum class ProductSave { Added, Updated, Duplicate };
// Adds the product in one transaction (a savepoint inside an open one):
// refused when the exchange already has its code or its exchange symbol.
// Throws DbError; nothing stays written then.
ProductSave addProduct(Database& db, const ProductEntry& entry);
// Writes the product's boxes and gives its code to the exchange's series of
// the same symbol that name no product, in one transaction. Throws DbError.
void editProduct(Database& db, const ProductEntry& entry);

} // namespace quillon::masters
