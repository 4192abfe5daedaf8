#pragma once
// The manual trade entry's rules, without widgets: the lists of each
// exchange, the checks of each box, the series, product and party look-ups,
// and the save of one Trade row (an insert, or the update of the row under
// edit) in one transaction, with every check made again inside it.

#include "Context.h"
#include "Database.h"
#include "TradeRow.h"
#include "FieldCheck.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::trades {

inline const QString kTradeEntryLegend = QStringLiteral("F1 - HELP | F3 - SAVE | ESC - EXIT");

// Messages of the entry.
inline const QString kInvalidSettlement = QStringLiteral("Invalid Settlement Code.");
inline const QString kFlagEmpty = QStringLiteral("Flag can not be empty.");
inline const QString kInvalidTradeType = QStringLiteral("Invalid Trade Type.");
inline const QString kInvalidOptType = QStringLiteral("Invalid Opt. Type.");
inline const QString kInvalidCode = QStringLiteral("Invalid Code.");
inline const QString kSelectTradeType = QStringLiteral("Select Trade Type First.");
inline const QString kQtyNotPositive = QStringLiteral("Quantity must be greater then zero.");
inline const QString kQtyLotQuestion = QStringLiteral("Quantity must be in multiple of Market Lot.\rAre You Sure ?");
inline const QString kPriceNotPositive = QStringLiteral("Price must be greater than zero.");
inline const QString kEntrySaveQuestion = QStringLiteral("Are You Sure ?");
inline const QString kEntryExitQuestion = QStringLiteral("Exit Trade Entry ?");
inline const QString kTradeUpdated = QStringLiteral("Trade Updated Sucessfully.");
inline const QString kTradeGone = QStringLiteral("Refrence Record Not Found.");
QString bfFlagMessage(const QString& settFrom);
QString cfFlagMessage(const QString& settTo);

// An exchange code matching "*-EQ" (any letter case).
bool isCashSegment(const QString& exchange);
// "B", "C", "E", "S", "T" (the flag box is sorted).
QStringList entryFlags();
// The trade types of the exchange, in the list's order.
QStringList entryTradeTypes(const QString& exchange);
// "CE" and "PE"; nothing on a cash segment.
QStringList entryCallPut(const QString& exchange);
// A trade type matching "OPT*" / "FUT*" (any letter case).
bool isOptionTradeType(const QString& type);
bool isFutureTradeType(const QString& type);
// What InsType holds for a trade of this type: the option type of an option,
// empty text for anything else.
QString storedOptionType(const QString& tradeType, const QString& callPut);

// A settlement of the exchange as the settlement box lists it.
struct EntrySettlement {
    QString code;
    QString from;  // SettDtFrom as stored
    QString to;    // SettDtTo as stored
    bool billed = false;
};
// Distinct settlements of the exchange, highest code first. Throws DbError.
QList<EntrySettlement> entrySettlements(Database& db, const QString& exchange);
// The entry whose code is the typed text (trimmed, any letter case).
std::optional<EntrySettlement> matchSettlement(const QList<EntrySettlement>& list, const QString& typed);
// "Date From <from> To <to>": the settlement box's tooltip.
QString settlementTip(const EntrySettlement& s);

// The date box: empty when it passes, else its message.
QString checkTradeDate(const QString& text, const QString& settFrom, const QString& settTo);
// The flag on that date: empty when it passes. A failed check sets the flag back to "T".
QString checkTradeFlag(const QString& flag, const QString& date, const QString& settFrom, const QString& settTo);

// A series (Script) or product (ScriptEquity) as the labels show it.
struct SeriesInfo {
    QString code;        // as stored
    QString name;
    QString expiry;      // empty for a product
    QString mktLot;
    QString multiplier;
};
// The series box's look-up: on a cash segment the product of the exchange
// and code; otherwise the series of the exchange, code and type, and the
// option type too unless the type matches "FUT*". The code is trimmed.
// Throws DbError.
std::optional<SeriesInfo> lookupSeries(Database& db, const QString& exchange, const QString& code,
                                       const QString& tradeType, const QString& callPut);
// The look-up of a stored row: by code alone (product on a cash segment).
std::optional<SeriesInfo> lookupSeriesByCode(Database& db, const QString& exchange, const QString& code);

// What F12 opens in the series and party boxes: the picker's caption and criteria.
struct EntryPick {
    QString caption;
    SqlCondition filter;
};
// Series box: "Product List" of the exchange on a cash segment; otherwise
// "Scrip List" of the exchange, type, option type (not for "FUT*" types) and
// expiries from the trade date's month on (every expiry while the date box
// holds no date). nullopt on a derivative exchange with no trade type chosen.
std::optional<EntryPick> seriesPick(const QString& exchange, const QString& tradeType, const QString& callPut,
                                    const QString& tradeDate);
// Seller and buyer boxes: "Party List" of the customers.
EntryPick partyPick();

struct PartyInfo {
    QString code;
    QString name;
    QString group;
};
// The Party row of the trimmed code; nullopt for an empty or unknown code.
std::optional<PartyInfo> lookupParty(Database& db, const QString& code);
// The exchange's default broker: Config.ini [exchange] prefix + "BrkCd".
QString defaultBroker(const WorkingContext& ctx, const QString& exchange);
// What the seller's check does to the buyer box in "Add": the default broker
// for a seller of group "CLIENT", else an empty box.
QString buyerForSeller(const WorkingContext& ctx, const QString& exchange, const PartyInfo& seller);

// Quantity and price boxes: the message and reset text when refused.
masters::FieldCheck checkQuantity(const QString& text);
masters::FieldCheck checkPrice(const QString& text);
// Whether the quantity, as a whole number, is a multiple of the market lot;
// true when the lot is empty, 0 or not a number (no test).
bool quantityFitsLot(const QString& qty, const QString& mktLot);

// The boxes of the entry as they stand.
struct TradeEntryValues {
    QString settlement;
    QString tradeDate;
    QString flag;
    QString tradeType;
    QString callPut;
    QString scpCode;
    QString scpName;
    QString mktLot;
    QString multiplier;
    QString qty;
    QString price;
    QString seller;
    QString sellerPrice;  // the hidden client prices
    QString buyer;
    QString buyerPrice;
};

// A stored row loaded for "Edit".
struct StoredTrade {
    qint64 tradeId = 0;
    QString exCode;
    TradeEntryValues values;  // texts as the boxes show them (price "0.0000", multiplier "0.0000")
    QString expiry;           // of the series, empty for a product
    QString sellerName;
    QString buyerName;
    double price = 0;         // as stored
};
// The row of tradeId; nullopt when there is none. Throws DbError.
std::optional<StoredTrade> loadTrade(Database& db, const QString& exchange, qint64 tradeId);

// Which box a refusal of the save belongs to.
enum class EntryField { None, Settlement, TradeDate, Flag, TradeType, CallPut, Series, Qty, Price, Seller, Buyer };

struct EntrySaveResult {
    bool saved = false;
    qint64 tradeId = 0;      // the row written
    QString message;         // the refusal or the database's text
    EntryField field = EntryField::None;
    bool error = false;      // a database error (rolled back)
};

// Saves the entry: in "Add" (original empty) a new row of the exchange; in
// "Edit" the update of original's row. Every check of the boxes runs again
// first, inside the transaction: the settlement of the exchange, not billed
// (and in "Edit" the row's stored settlement not billed either), the date in
// it, the flag on that date, the trade and option types, the series found,
// quantity and price above 0, both parties known. In "Edit" a settlement,
// date and flag, or a series, type and option type, left as stored stand as
// stored. Add writes both client prices at the market price; an edit keeps
// the hidden client prices only while the price box is as loaded. Never
// throws: a database error comes back with its text, nothing written.
EntrySaveResult saveTradeEntry(Database& db, const QString& exchange, const TradeEntryValues& values,
                               const std::optional<StoredTrade>& original = std::nullopt);

} // namespace quillon::trades
