/*
 * Turns one staged trade row into several, one per client. The count text goes through splitCount,
 * and proposedParts spreads the quantity over that many parts; partQuantity and customerName read
 * what is entered for a part. saveTradeSplit trusts none of those earlier steps: it checks the
 * parts again in memory, then compares their total with the stored row inside the transaction, and
 * only then writes. Quantities from text go through wholeNumber, so typed, shown and stored values
 * are read by the same rule.
 */
#include "TradeSplit.h"

#include "VB.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace quillon::trades {

namespace {

// A whole number written as text: "3", " 3 ", "3.00"; nothing for "2.5",
// "abc" or an empty text.
std::optional<qint64> wholeNumber(const QString& text) {
    const std::optional<double> v = vb::numericValue(text.trimmed());
    // The limit of 9e15 lies below 2^53, where a double still holds each whole number exactly, so
    // the cast can neither overflow nor round. 2.5 fails because nearbyint gives 2.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 9e15 || std::nearbyint(*v) != *v) return std::nullopt;
    return qint64(*v);
}

// The columns of the staged row a part copies as they are: every column of
// vTrdImp but its id and the ones a part changes. Read from the table
// itself, so a column the upgrade adds is copied too.
QStringList copiedColumns(Database& db) {
    // saveTradeSplit's insert names these columns itself, except TradeId, which it leaves out so
    // that no part takes over the old id. A column newly set by that insert must be listed here
    // too, or it would be named twice.
    static const QStringList changed = {QStringLiteral("TradeId"), QStringLiteral("ClientCode"),
                                        QStringLiteral("ClientName"), QStringLiteral("TrdQty"),
                                        QStringLiteral("MktType"), QStringLiteral("BranchNo")};
    QStringList columns;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(vTrdImp)"));
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (!changed.contains(name, Qt::CaseInsensitive)) columns << u'"' + name + u'"';
    }
    return columns;
}

} // namespace

std::optional<QString> checkSplitCount(const QString& text) {
    if (splitCount(text) < 2) return kSplitCountMessage;
    return std::nullopt;
}

int splitCount(const QString& text) {
    const double v = vb::Val(text);
    // Written as a negated test so that NaN also lands here and gives 0.
    if (!(v >= 2)) return v >= 1 ? 1 : 0;
    // Capped before the cast, since a double too large for an int has no defined result. 2.9 gives
    // 2.
    return v > 1e6 ? 1000000 : int(v);
}

QList<qint64> proposedParts(qint64 quantity, int parts) {
    QList<qint64> out;
    // Also keeps the division and out.last() below from meeting zero parts.
    if (parts < 1) return out;
    const double exact = double(quantity) / parts;
    // Rounds the size and puts the sign back. 10 in 4 parts: 2.5 becomes 3, the remainder is 10 -
    // 12 = -2, and the parts are 3, 3, 3, 1. 5 in 10 parts ends in 1 - 5 = -4.
    const qint64 part = qint64(std::floor(std::fabs(exact) + 0.5)) * (exact < 0 ? -1 : 1);
    const qint64 remainder = quantity - part * parts;
    out.reserve(parts);
    for (int i = 0; i < parts; ++i) out << part;
    out.last() += remainder;
    return out;
}

std::optional<qint64> partQuantity(const QString& text) {
    const std::optional<qint64> v = wholeNumber(text);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

// Lets a negative number through, unlike partQuantity.
std::optional<qint64> tradeQuantity(const QString& text) { return wholeNumber(text); }

std::optional<QString> customerName(Database& db, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND upper(Type) = 'CUSTOMER'"),
                          {c});
    // No row means no such customer; a customer whose name is blank still gives a value, an empty
    // text.
    if (!q.next()) return std::nullopt;
    return q.value(0).toString().trimmed();
}

QString partWithoutClientMessage(int part) {
    return QStringLiteral("Part %1 has no client code: give every part a client.").arg(part);
}

QString badPartQuantityMessage(int part, qint64 quantity) {
    return QStringLiteral("Part %1: the quantity %2 is below 0: every part must be a whole number of 0 or more.")
        .arg(part)
        .arg(quantity);
}

SplitResult saveTradeSplit(SplitContext& ctx) {
    Prompter& prompter = *ctx.prompter;
    Database& db = *ctx.db;
    SplitResult result;
    const Answer answer = prompter.yesNoCancel(kSaveSplitQuestion, Icon::Question);
    if (answer == Answer::Cancel) return result;
    if (answer != Answer::Yes) {
        result.outcome = SplitOutcome::Closed;
        return result;
    }
    // Sets the outcome, shows the message and hands back the result, so each failed check leaves
    // in one statement.
    auto refuse = [&](const QString& message) {
        result.outcome = SplitOutcome::Refused;
        result.message = message;
        prompter.message(message, Icon::Critical);
        return result;
    };

    // The parts must add up to the trade; each a whole number of 0 or more
    // (the proposal's last part can be negative, which would make more
    // quantity than the trade has), each part that is written with a client.
    qint64 total = 0;
    for (const SplitPart& p : ctx.parts) total += p.quantity;
    const std::optional<qint64> quantity = tradeQuantity(ctx.tradeQuantity);
    if (!quantity || *quantity != total) return refuse(kSplitTotalMessage);
    for (int i = 0; i < ctx.parts.size(); ++i) {
        const SplitPart& p = ctx.parts.at(i);
        // Parts of 60 and -10 match a trade of 50, but the loop below skips the -10 and would
        // stage 60.
        if (p.quantity < 0) return refuse(badPartQuantityMessage(i + 1, p.quantity));
        if (p.quantity > 0 && p.clientCode.trimmed().isEmpty()) return refuse(partWithoutClientMessage(i + 1));
    }

    prompter.setBusy(true);
    // Ends the busy state on each way out, including a refusal or an error inside the try block.
    struct Busy {
        Prompter& p;
        ~Busy() { p.setBusy(false); }
    } busy{prompter};
    try {
        Transaction tx(db);
        const QVariant staged = db.scalar(QStringLiteral("SELECT TrdQty FROM vTrdImp WHERE TradeId = ? AND UID = ?"),
                                          {ctx.tradeId, ctx.computerName});
        if (!staged.isValid()) return refuse(kSplitRowGone);
        // The row changed since the grid showed it.
        const std::optional<qint64> stagedQty = tradeQuantity(staged.toString());
        if (!stagedQty || *stagedQty != total) return refuse(kSplitTotalMessage);

        const QString columns = copiedColumns(db).join(QStringLiteral(", "));
        // Prepared once and run for each part; both %1 markers take the same column list, so names
        // and copied values stay in step.
        QSqlQuery insert = db.prepare(
            QStringLiteral("INSERT INTO vTrdImp (%1, ClientCode, ClientName, TrdQty, MktType, BranchNo) "
                           "SELECT %1, ?, ?, ?, coalesce(MktType, '0'), coalesce(BranchNo, '0') FROM vTrdImp "
                           "WHERE TradeId = ?")
                .arg(columns));
        for (const SplitPart& p : ctx.parts) {
            if (p.quantity <= 0) continue;
            Database::execPrepared(insert, {p.clientCode.trimmed(), p.clientName, double(p.quantity), ctx.tradeId});
            ++result.written;
        }
        // Must follow the inserts, which read their copied columns from this row.
        db.exec(QStringLiteral("DELETE FROM vTrdImp WHERE TradeId = ? AND UID = ?"), {ctx.tradeId, ctx.computerName});
        tx.commit();
    } catch (const DbError& e) {
        result.outcome = SplitOutcome::Failed;
        // Rows counted before the error are not kept, so none are reported.
        result.written = 0;
        result.message = e.text();
        prompter.message(e.text(), Icon::Critical);
        return result;
    }
    result.outcome = SplitOutcome::Saved;
    return result;
}

} // namespace quillon::trades
