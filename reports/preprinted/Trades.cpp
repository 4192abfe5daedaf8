/*
 * Reads the trades of one settlement with the parties on either side of them, and cuts the result
 * into runs of lines per party. selectTrades assembles one SELECT from the switches in TradeQuery,
 * binds its values by position and turns each row into a TradeLine with its signed price,
 * brokerage and amount. byParty works on that list by index, so its ranges hold only while the
 * list is not reordered, and it counts on the ORDER BY having put a party's rows next to each
 * other.
 */
#include "preprinted/Trades.h"

#include "VB.h"
#include "preprinted/PreprintedForm.h"

#include <QSqlQuery>

namespace quillon::reports::preprinted {

// Compares each line with the first line of the last range, so only neighbours are joined: parties
// A, A, B give {0, 2} and {2, 3}, while A, B, A would give three ranges. An empty list gives none.
QList<PartyRows> byParty(const QList<TradeLine>& lines) {
    QList<PartyRows> parties;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (parties.isEmpty() || lines[i].party != lines[parties.last().first].party)
            parties.append({i, i + 1});
        else
            parties.last().end = i + 1;
    }
    return parties;
}

QList<TradeLine> selectTrades(Database& db, const TradeQuery& q) {
    // The product's table: derivative series live in Script, cash-market
    // products in ScriptEquity. Both are joined on exchange and code, so a
    // code that two exchanges use never doubles a trade.
    const QString product = q.cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
    QString sql = QStringLiteral(
        "SELECT t.TradeId, t.ExCode, t.SettCode, t.TrdDate, t.TrdType, t.TrdFlag, t.InsType, t.OrdNo, t.TrdNo, "
        "t.TrdTime, t.ScpCode, t.ScpName, t.Multiplier, t.Qty, t.Price, t.Buyer, t.Seller, t.BuyerPrice, "
        "t.SellerPrice, t.BillDt, "
        "CASE WHEN p.PtyCode = t.Buyer THEN t.BBillNo ELSE t.SBillNo END AS BillNo, "
        "CASE WHEN p.PtyCode = t.Buyer THEN 1 ELSE 0 END AS IsBuyer, "
        "CASE WHEN p.PtyCode = t.Seller THEN 1 ELSE 0 END AS IsSeller, "
        "p.PtyCode, p.PtyName, p.\"Group\" AS PtyGroup, p.Add1, p.Add2, p.Add3, p.City, p.PinCd, p.Phone, p.Notes, ");
    sql += q.cash ? QStringLiteral("NULL AS StrikePrice, NULL AS ExpiryDate ")
                  : QStringLiteral("s.StrikePrice, s.ExpiryDate ");
    sql += QStringLiteral("FROM Trade t JOIN %1 s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                          "JOIN Party p ON (p.PtyCode = t.Buyer OR p.PtyCode = t.Seller) "
                          "WHERE t.ExCode = ? AND t.SettCode = ?")
               .arg(product);
    QVariantList values = {q.exchange.trimmed(), q.settlement.trimmed()};
    // With tradedOnly the date is bound even when it is blank, so a contract note is never widened
    // to the whole settlement.
    if (!q.tradeDate.trimmed().isEmpty() || q.tradedOnly) {
        sql += QStringLiteral(" AND t.TrdDate = ?");
        values << q.tradeDate.trimmed();
    }
    if (q.tradedOnly) sql += QStringLiteral(" AND t.TrdFlag IN ('T', 'E')");
    // A null type or flag is compared as empty text; otherwise the NOT could come out null and
    // drop the trade.
    if (q.billed)
        sql += QStringLiteral(" AND p.\"Group\" <> 'OTHER' AND NOT (COALESCE(t.TrdType, '') LIKE 'OPT%' "
                              "AND COALESCE(t.TrdFlag, '') = 'B')");
    const SqlCondition filter = partyFilter(QStringLiteral("p.PtyCode"), q.partyFilter);
    sql += filter.andClause();
    values += filter.values;
    sql += QStringLiteral(" ORDER BY ") + q.orderBy;

    QSqlQuery rows = db.exec(sql, values);
    QList<TradeLine> lines;
    while (rows.next()) {
        TradeLine line;
        line.record = rows.record();
        line.party = text(line["PtyCode"]);
        line.group = text(line["PtyGroup"]);
        line.scpCode = text(line["ScpCode"]);
        line.buy = line["IsBuyer"].toInt() == 1;
        line.sale = line["IsSeller"].toInt() == 1;
        line.qty = number(line["Qty"]);
        line.price = number(line["Price"]);
        line.multiplier = number(line["Multiplier"]);
        // The client price as the stationery shows it (its decimals), and
        // every amount computed from that shown price.
        const double client = line.buy ? -number(line["BuyerPrice"]) : number(line["SellerPrice"]);
        // With mask "0.00" a BuyerPrice of 101.256 becomes -101.26; 50 units at multiplier 1 then
        // amount to -5063.00.
        line.netPrice = vb::Val(num(client, q.priceMask));
        line.brok = line.price - qAbs(line.netPrice);
        line.amount = line.netPrice * line.qty * line.multiplier;
        lines.append(line);
    }
    return lines;
}

} // namespace quillon::reports::preprinted
