#pragma once
// How the share-accounting workspace opens the manual trade entry without
// linking against its form: the trade screens' registration sets the opener,
// the workspace calls it when set.

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace quillon::trades {

struct TradeEntryRequest {
    QString status;          // vStatus: "Add" or "Edit"
    qint64 tradeId = 0;      // vRecFilt: the Trade row to correct ("Edit")
    QString exchange;        // the workspace's exchange: every trade entered is booked under it
    QString settlement;      // the workspace's settlement: default of each new trade
    QDate firstDate;         // the workspace's first date: default trade date
    std::function<void()> reload;  // the workspace's SetDataSource, run after each save
};

// Opens the entry modally over parent and returns when it is closed.
using TradeEntryOpener = std::function<void(QWidget* parent, const TradeEntryRequest& request)>;

// The opener set by the trade screens' registration; empty until then.
inline TradeEntryOpener& tradeEntryOpener()
{
    static TradeEntryOpener opener;
    return opener;
}

} // namespace quillon::trades
