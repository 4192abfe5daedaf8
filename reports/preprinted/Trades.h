#pragma once
// The trade rows the pre-printed bills and contract notes read: each trade
// once for its buyer and once for its seller, with the party's side, its
// client price (rounded to the decimals of the stationery) and its amount.

#include "Database.h"
#include "SqlText.h"
#include "engine/Frame.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace quillon::reports::preprinted {

struct TradeLine {
    QSqlRecord record;   // every selected column, by name
    QString party;       // PtyCode
    QString group;       // Party.Group
    QString scpCode;
    bool buy = false;    // the party is the buyer (BQty)
    bool sale = false;   // the party is the seller (SQty)
    double qty = 0;      // Qty
    double price = 0;    // Price
    double multiplier = 0;
    double netPrice = 0; // client price with its sign: negative on a purchase
    double brok = 0;     // Price - |NetPrice|
    double amount = 0;   // NetPrice x Qty x Multiplier
    // A party's line is a sale when it is the seller, else a purchase.
    bool purchase() const { return !sale; }
    QVariant operator[](const char* column) const { return record.value(QLatin1String(column)); }
};

// The rows of a party, in the order of the selection.
struct PartyRows {
    qsizetype first = 0;
    qsizetype end = 0;
};
QList<PartyRows> byParty(const QList<TradeLine>& lines);

// What the selection asks for. Every value is bound.
struct TradeQuery {
    QString exchange;
    QString settlement;
    QString tradeDate;          // empty: every date of the settlement
    bool tradedOnly = false;    // TrdFlag "T" and "E" only (contract notes)
    bool billed = false;        // no "OTHER" parties, no brought-forward options (bills)
    bool cash = false;          // products of ScriptEquity (cash market) instead of Script series
    QString partyFilter;
    QString priceMask = QStringLiteral("0.00");
    QString orderBy;            // ORDER BY text of the routine (fixed in the code)
};
QList<TradeLine> selectTrades(Database& db, const TradeQuery& query);

// The flag rank of the registers: B 1, T 2, E 3, any other 4.
inline const char* kFlagRank = "CASE t.TrdFlag WHEN 'B' THEN 1 WHEN 'T' THEN 2 WHEN 'E' THEN 3 ELSE 4 END";

// The trades of a contract note: the request's exchange and settlement
// (trimmed), its trade date (RptFromDate) and party filter, trades and
// exercises only, ordered by date, group, party, type, series and trade.
inline TradeQuery contractNoteQuery(const ReportRequest& request) {
    TradeQuery query;
    query.exchange = request.RptExCode.trimmed();
    query.settlement = request.RptSettCode.trimmed();
    query.tradeDate = request.RptFromDate;
    query.tradedOnly = true;
    query.partyFilter = request.RptPtyFilt;
    query.orderBy = QStringLiteral("t.TrdDate, p.\"Group\", p.PtyCode, t.TrdType, t.ScpName, t.TradeId");
    return query;
}

// The trades of a bill: the request's exchange and settlement (trimmed) and
// party filter, billed parties only, ordered by group, party, series, date,
// type, flag rank and trade.
inline TradeQuery billQuery(const ReportRequest& request) {
    TradeQuery query;
    query.exchange = request.RptExCode.trimmed();
    query.settlement = request.RptSettCode.trimmed();
    query.billed = true;
    query.partyFilter = request.RptPtyFilt;
    query.orderBy = QStringLiteral("p.\"Group\", p.PtyCode, t.ScpName, CDate(t.TrdDate), t.TrdType, ")
                    + QLatin1String(kFlagRank) + QStringLiteral(", t.TradeId");
    return query;
}

} // namespace quillon::reports::preprinted
