/*
 * Holds the shared rules for trade rows: which columns a split copies, how brokerage goes into
 * client prices and is read back, and how flags are ordered. The price helpers and brokerageAmount
 * undo each other, so a sign changed in one must change in the other. Only insertSplitRow writes
 * to the database, and it opens no transaction of its own.
 */
#include "TradeRow.h"

#include "VB.h"

#include <QSqlQuery>

#include <cmath>

namespace quillon::trades {

const QStringList& splitCopyColumns() {
    static const QStringList columns = {
        QStringLiteral("ExCode"),   QStringLiteral("SettCode"),   QStringLiteral("TrdDate"),
        QStringLiteral("TrdFlag"),  QStringLiteral("TrdType"),    QStringLiteral("InsType"),
        QStringLiteral("ScpCode"),  QStringLiteral("ScpName"),    QStringLiteral("Multiplier"),
        QStringLiteral("Price"),    QStringLiteral("Buyer"),      QStringLiteral("BuyerPrice"),
        QStringLiteral("Seller"),   QStringLiteral("SellerPrice"), QStringLiteral("TrdNo"),
        QStringLiteral("TrdTime"),  QStringLiteral("OrdNo"),      QStringLiteral("BOpenPs"),
        QStringLiteral("SOpenPs"),  QStringLiteral("BillFlag"),   QStringLiteral("BBillNo"),
        QStringLiteral("SBillNo"),  QStringLiteral("BillDt"),     QStringLiteral("BBillOpn"),
        QStringLiteral("SBillOpn"), QStringLiteral("Ucc")};
    return columns;
}

qint64 insertSplitRow(Database& db, qint64 tradeId, double newQty) {
    const QString columns = splitCopyColumns().join(QStringLiteral(", "));
    // The same list fills both %1 places, so the copied values line up by position; newQty belongs
    // to the first ? and tradeId to the second.
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Trade (%1, Qty) SELECT %1, ? FROM Trade WHERE TradeId = ?")
                              .arg(columns),
                          {newQty, tradeId});
    if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("There is no trade %1 to split.").arg(tradeId));
    return q.lastInsertId().toLongLong();
}

int brokerageSign(const QString& partyGroup) {
    return partyGroup.trimmed().compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0 ? -1 : 1;
}

double buyerPrice(double price, double brokeragePerUnit) { return price + brokeragePerUnit; }
double sellerPrice(double price, double brokeragePerUnit) { return price - brokeragePerUnit; }

double brokerageAmount(Side side, double price, double clientPrice, double qty, double multiplier, bool asSize) {
    // A buyer's price of 100 with a client price of 100.5, quantity 50 and multiplier 1 gives 25;
    // a broker's client price of 99.5 gives -25, or 25 as a size.
    if (asSize) {
        const QString four = QStringLiteral("0.0000");
        price = vb::Format(price, four).toDouble();
        clientPrice = vb::Format(clientPrice, four).toDouble();
    }
    const double perUnit = side == Side::Buyer ? clientPrice - price : price - clientPrice;
    const double amount = perUnit * qty * multiplier;
    return asSize ? std::fabs(amount) : amount;
}

int tradeFlagOrder(const QString& flag) {
    if (flag == QLatin1String("B")) return 0;
    if (flag == QLatin1String("T")) return 1;
    if (flag == QLatin1String("E")) return 2;
    return 3;
}

QString GetExpiryDate(int month, int year) {
    if (month < 1 || month > 12 || !QDate(year, month, 1).isValid()) return {};
    // Starts on the first of the next month and steps back before testing, so that day is not the
    // answer: for July 2024 it passes over Thursday 1 August and stops at 25/07/2024.
    QDate d = month == 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
    do {
        d = d.addDays(-1);
    } while (d.dayOfWeek() != Qt::Thursday);
    return vb::dateText(d);
}

std::optional<QString> partyName(Database& db, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {c});
    // A party whose name is null still counts as found and gives an empty text.
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

} // namespace quillon::trades
