#pragma once
// The trade import screen's rules over this workstation's staged rows
// (vTrdImp): the header checks, the grid's columns, order and cells, the
// inline client-code correction, the three find-and-replace commands and the
// expiry-date function. No widgets: frmTradeImport shows and passes values.

#include "Database.h"
#include "TradeRow.h"
#include "Seams.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quillon::trades {


// The header fields' checks: "" when the value passes, else the message.
QString checkSaudaDate(const QString& text, const QString& settFrom, const QString& settTo);

// The grid (lvwTrdImp): its columns for a cash exchange ("*-EQ") or any other.
struct GridColumn {
    QString key;
    QString header;
    int twips = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString tag;  // "Number", "Date" or empty: how a header click sorts it
};
QList<GridColumn> gridColumns(bool cash);

// The fields of a staged row the grid reads, in this order.
enum GridField {
    gTradeId, gTradeNo, gSymbol, gSecName, gExpDt, gBuySell, gTrdQty, gPrice, gClientCode, gClientName,
    gActivityTime, gUserId, gOrdNo, gGridFields
};
// SELECT of those fields by TradeId (bound as ?1).
QString gridRowSql();
// The TradeIds of the workstation's rows (UID bound as ?1), in the grid's
// order: ActivityTime, TradeNo; or by a grid column (a "Number" column by
// value, a "Date" column by date) then that order.
QString gridOrderSql(const QString& columnKey = {}, const QString& tag = {}, bool descending = false);
// The texts of the grid's columns for one row's fields (Null as empty).
QStringList gridCells(const QList<QVariant>& fields, bool cash);

// The inline correction: the party's name (trimmed, upper case) written
// with the trimmed code into the staged row; nothing (and nothing written)
// when the code names no party. Throws DbError.
std::optional<QString> correctClientCode(Database& db, const QString& uid, qint64 tradeId, const QString& code);

// The Replace menu's three commands.
enum class ReplaceKind { Single, Order, Series };
struct ReplaceContext {
    ReplaceKind kind = ReplaceKind::Single;
    bool hasSelection = false;  // a selected grid row (the order and series commands need one)
    QString orderNo;            // its Order No
    QString series;             // its column-2 text (the symbol on a cash exchange, else the series name)
    bool cash = false;
    QString computerName;
    Prompter* prompter = nullptr;
    Database* db = nullptr;
};
enum class ReplaceOutcome {
    NotRun,    // no value entered, or no selected row for a command that needs one
    Replaced,  // committed, "A/c Code Find & Replace Complete." shown
    Failed,    // a database error: rolled back, its text shown
};
struct ReplaceResult {
    ReplaceOutcome outcome = ReplaceOutcome::NotRun;
    qint64 changed = 0;
    QString message;
};
ReplaceResult replaceClientCode(ReplaceContext& ctx);

inline const QString kTradeImportLegend =
    QStringLiteral("F1 - HELP | F3 - SAVE TRADES | F9 - ADD SCRIPT | F10 - REPLACE | F11 - SPLIT TRADES | ALT+R - RETURN");
inline const QString kInvalidExchange = QStringLiteral("Invalid exchange.");
inline const QString kInvalidValan = QStringLiteral("Invalid Valan No.");
inline const QString kInvalidBroker = QStringLiteral("Invalid Broker Code.");
inline const QString kInvalidSource = QStringLiteral("Invalid trade source.");
inline const QString kInvalidPartyCode = QStringLiteral("Invalid Party Code.");
inline const QString kNoValueEntered = QStringLiteral("No value entered.");
inline const QString kInvalidReplaceCode = QStringLiteral("Invalid Replace A/c Code.");
inline const QString kReplaceComplete = QStringLiteral("A/c Code Find & Replace Complete.");

} // namespace quillon::trades
