/*
 * Restates the open positions of one series in one settlement by a split factor and books the
 * trades that carry the change. splitPositions reads and computes the rows, a SplitRun carries
 * them, and processSplit writes them as given without computing them again. The sign of netQty
 * sets the direction throughout: positive is net sold, negative is net bought.
 */
#include "SeriesSplit.h"

#include "MasterList.h"
#include "VB.h"

#include <cmath>

namespace quillon::masters {

// DISTINCT merges identical rows only; a number stored with two different date ranges comes back
// twice.
QList<SplitSettlement> splitSettlements(Database& db, const QString& exCode) {
    QList<SplitSettlement> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode, SettDtFrom, SettDtTo FROM Settlement "
                                         "WHERE ExCode = ? AND SettCode IS NOT NULL ORDER BY SettCode"),
                          {exCode});
    while (q.next())
        out << SplitSettlement{plainCell(q.value(0)), plainCell(q.value(1)), plainCell(q.value(2))};
    return out;
}

// A blank code gives nullopt without a query. A null Multiplier is read as 0.
std::optional<SplitSeries> splitSeries(Database& db, const QString& exCode, const QString& scpCode) {
    if (scpCode.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ScpCode, ScpName, ScpType, OpType, Multiplier FROM Script "
                                         "WHERE ExCode = ? AND ScpCode = ?"),
                          {exCode, scpCode.trimmed()});
    if (!q.next())
        return std::nullopt;
    return SplitSeries{plainCell(q.value(0)), plainCell(q.value(1)), plainCell(q.value(2)), plainCell(q.value(3)),
                       q.value(4).toDouble()};
}

// The order must follow the values of SplitMethod, because a text's index stands for its method.
const QStringList& splitMethodNames() {
    static const QStringList names = {QStringLiteral("Increase Quantity And Decrease Rate By"),
                                      QStringLiteral("Decrease Quantity And Increase Rate By")};
    return names;
}

QStringList SplitRow::texts() const {
    return {ptyCode,
            ptyName,
            seller() ? QStringLiteral("Sell") : QStringLiteral("Buy"),
            vb::CStr(netQty),
            vb::CStr(avgRate),
            vb::Format(newQty, QStringLiteral("0")),
            vb::Format(newRate, QStringLiteral("0.0000"))};
}

// times must not be zero: either method divides by it, one the quantity and the other the rate.
QList<SplitRow> splitPositions(Database& db, const QString& exCode, const QString& settCode, const QDate& date,
                               const QString& scpCode, SplitMethod method, double times) {
    // One line per trade and side: the account's signed quantity and amount.
    const QString sql = QStringLiteral(
        "SELECT Party.\"Group\", Party.PtyCode, Party.PtyName, "
        "SUM(CASE WHEN Trade.Seller = Party.PtyCode THEN Trade.Qty ELSE 0 END) - "
        "SUM(CASE WHEN Trade.Buyer = Party.PtyCode THEN Trade.Qty ELSE 0 END) AS NetQty, "
        "SUM(CASE WHEN Trade.Seller = Party.PtyCode THEN VBRound(Trade.Qty * Trade.SellerPrice, 4) ELSE 0 END) - "
        "SUM(CASE WHEN Trade.Buyer = Party.PtyCode THEN VBRound(Trade.Qty * Trade.BuyerPrice, 4) ELSE 0 END) "
        "AS NetAmt "
        "FROM Trade INNER JOIN Party ON (Trade.Buyer = Party.PtyCode OR Trade.Seller = Party.PtyCode) "
        "WHERE Trade.ExCode = ? AND Trade.SettCode = ? AND CDate(Trade.TrdDate) <= ? AND Trade.ScpCode = ? "
        "GROUP BY Party.\"Group\", Party.PtyCode, Party.PtyName ORDER BY Party.\"Group\", Party.PtyCode");
    // The date is bound in ISO form because day-first text does not sort by date: "02/01/2025"
    // would come before "31/12/2024".
    QSqlQuery q = db.exec(sql, {exCode, settCode.trimmed(), date.toString(Qt::ISODate), scpCode.trimmed()});
    QList<SplitRow> rows;
    while (q.next()) {
        if (q.value(3).isNull())
            continue;
        const double netQty = q.value(3).toDouble();
        // A flat account has nothing to restate, and skipping it keeps the division for avgRate
        // from dividing by zero.
        if (netQty == 0)
            continue;
        SplitRow r;
        r.ptyCode = plainCell(q.value(1));
        r.ptyName = plainCell(q.value(2)).toUpper().trimmed();
        r.netQty = netQty;
        // Net amount over net quantity: 300 sold at 10 and 100 bought at 12 give (3000 - 1200) /
        // 200 = 9. For a net buyer both parts are normally negative, so the rate comes out
        // positive.
        r.avgRate = q.value(4).toDouble() / netQty;
        // Quantity and rate move in opposite directions, so the amount is kept apart from
        // rounding: 200 at 9, increased by 2, becomes 400 at 4.5.
        const double qty = method == SplitMethod::IncreaseQuantity ? netQty * times : netQty / times;
        const double rate = method == SplitMethod::IncreaseQuantity ? r.avgRate / times : r.avgRate * times;
        // Rounding through the display format makes the stored figure equal the one texts() shows;
        // 5 decreased by 2 is 2.5 and becomes 3.
        r.newQty = vb::Val(vb::Format(qty, QStringLiteral("0")));
        r.newRate = vb::Val(vb::Format(rate, QStringLiteral("0.0000")));
        rows << r;
    }
    return rows;
}

SplitProcess processSplit(Database& db, const SplitRun& run, const QString& cfCode) {
    if (run.rows.isEmpty())
        return SplitProcess::Nothing;
    Transaction t(db);
    // The row's existence is the answer, so isValid() is tested and not the value. A null BillPrc
    // counts as not billed.
    if (db.scalar(QStringLiteral("SELECT 1 FROM Settlement WHERE ExCode = ? AND SettCode = ? AND "
                                 "COALESCE(BillPrc, 0) <> 0 LIMIT 1"),
                  {run.exCode, run.settCode.trimmed()})
            .isValid())
        return SplitProcess::Billed;
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
        "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) "
        "VALUES (?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    const QString cf = cfCode.trimmed();
    // The sign is dropped here because the buyer and seller arguments already give the direction.
    // One price fills Price, BuyerPrice and SellerPrice; scpType goes to TrdType and opType to
    // InsType.
    auto write = [&](double qty, double rate, const QString& buyer, const QString& seller) {
        const double price = vb::Val(vb::Format(std::fabs(rate), QStringLiteral("0.0000")));
        Database::execPrepared(insert, {run.exCode, run.settCode.trimmed(), run.trdDate.trimmed(),
                                        run.series.scpType, run.series.opType, run.scpCode.trimmed(),
                                        run.series.scpName, std::fabs(qty), price, run.series.multiplier, buyer,
                                        price, seller, price});
    };
    for (const SplitRow& r : run.rows) {
        if (r.seller()) {
            // A net seller buys back its old position and sells the new one.
            write(r.netQty, r.avgRate, r.ptyCode, cf);
            write(r.newQty, r.newRate, cf, r.ptyCode);
        } else {
            // A net buyer at -200 sells 200 to the carry-forward account, which brings it to zero,
            // then buys the new quantity back from it.
            write(r.netQty, r.avgRate, cf, r.ptyCode);
            write(r.newQty, r.newRate, r.ptyCode, cf);
        }
    }
    t.commit();
    return SplitProcess::Done;
}

} // namespace quillon::masters
