#pragma once
// Save of the imported trades: this workstation's staged rows of vTrdImp
// become Trade rows (both client prices at the market price), derivative
// series are made where missing, all in one transaction. A missing product
// opens the product entry inside that open transaction, on the same
// connection, so the product it adds is seen at once and goes again with a
// rollback.

#include "Database.h"
#include "SeriesCode.h"
#include "Seams.h"

#include <QString>
#include <functional>

namespace quillon::trades {

// What the product entry is opened with for a product the save misses.
struct ProductPreset {
    QString exCode;          // the exchange
    bool cash = false;       // a "*-EQ" exchange: name, code, lot, exchange and ISIN preset too
    QString scpCode;         // the row's Symbol (locked on a cash exchange)
    QString scpName;         // cash: the row's SecName
    QString nseSymbol;       // the row's Symbol
    QString nseShort;        // cash: the row's ExpDt (the series); derivatives: "EQ"
    QString mktLot;          // cash: "1"
    QString isin;            // cash: the row's ISIN or empty
    bool lockExchange = false;       // cash: the exchange box is fixed
    bool enableMultipliers = false;  // derivatives: the multiplier boxes open
};

// Opens the product entry modally in add mode (vParentForm "frmTradeImport")
// and returns when it closes, saved or not.
using ProductEntryHook = std::function<void(const ProductPreset&)>;
// The masters' hook (exchange and symbol only) as the save's.
ProductEntryHook productEntryFrom(const masters::AddProductHook& hook);

struct SaveContext {
    QString exchange;      // cmbExchange text
    QString settlement;    // cmbSettCode
    QString saudaDate;     // mskSaudaDt
    QString brokerCode;    // mskBrkCode: the counter side of rows without a terminal broker
    QString computerName;  // this workstation's UID
    Prompter* prompter = nullptr;
    Progress* progress = nullptr;
    Database* db = nullptr;
    ProductEntryHook addProduct;
};

enum class SaveOutcome {
    Declined,      // No to "Save Imported Trades ?"
    PartyMissing,  // a staged row has no party name: the screen refills its grid
    Refused,       // a row that cannot be saved, or "D" on a billed settlement: nothing written
    Cancelled,     // the product entry closed without a product: rolled back
    Failed,        // an error: rolled back
    Saved,         // committed; the screen closes
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Declined;
    qint64 saved = 0;
    qint64 seriesCreated = 0;
    QString message;
};

SaveResult SaveImportedTrades(SaveContext& ctx);

inline const QString kSaveQuestion = QStringLiteral("Save Imported Trades ?");
inline const QString kInvalidParty =
    QStringLiteral("Invalid Party Code Found In Trades, Pl. varify it again and then save trades.");
inline const QString kSavingStatus = QStringLiteral("Saving Trades ...");
inline const QString kTradeSaved = QStringLiteral("Trade Saved Sucessfully.");
// "There are trades in following date '<date>'" ... the D/A question.
QString existingTradesQuestion(const QString& saudaDate);
inline const QString kBilledSettlement =
    QStringLiteral("You can not delete trades, it is locked. To delete trades first delete bill process.");
QString missingProductMessage(const QString& symbol);
QString productNotAddedMessage(const QString& symbol);

} // namespace quillon::trades
