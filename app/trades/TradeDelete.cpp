/*
 * Deletes trades or changes one trade's client code, each behind a question to the user and inside
 * a single transaction. A deletion reads the billed state of a trade just before removing it, so
 * the check and the delete see the same database state. The first billed or vanished trade ends
 * the run before the commit, even when earlier rows have already been deleted in it.
 */
#include "TradeDelete.h"

#include "ShareAccounts.h"
#include "SqliteStatement.h"

namespace quillon::trades {

namespace {

// Resets the busy pointer and closes the progress window on every path.
struct BusyRun {
    Prompter& prompter;
    Progress* progress;
    ~BusyRun() {
        if (progress) progress->finish();
        prompter.setBusy(false);
    }
};

// Gone means the trade row itself was not found; a trade without a matching settlement counts as
// Open.
enum class Check { Open, Billed, Gone };

} // namespace

DeleteOutcome deleteTrades(Database& db, Prompter& prompter, Progress* progress, const QVector<TradeToDelete>& trades,
                           int listRows) {
    if (prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return DeleteOutcome::Declined;
    prompter.setBusy(true);
    // Lives outside the try block, so the transaction has ended by the time the destructor clears
    // the busy state.
    BusyRun busy{prompter, progress};
    if (progress) {
        progress->start(QStringLiteral("Deleting Trades ..."), 0, listRows);
        progress->setStatus(QStringLiteral("Deleting Trades ..."));
    }
    try {
        Transaction tx(db);
        // The LEFT JOIN keeps a trade whose settlement is absent, and COALESCE turns its NULL into
        // 0. No row can therefore only mean that the trade is gone.
        SqliteStatement lock(db, QStringLiteral(
            "SELECT COALESCE(S.BillPrc, 0) FROM Trade T LEFT JOIN Settlement S ON S.ExCode = T.ExCode AND "
            "S.SettCode = T.SettCode WHERE T.TradeId = ?"));
        SqliteStatement del(db, QStringLiteral("DELETE FROM Trade WHERE TradeId = ?"));
        for (const TradeToDelete& t : trades) {
            lock.bindDouble(1, double(t.tradeId));
            Check check = Check::Gone;
            if (lock.next()) check = lock.number(0) != 0 ? Check::Billed : Check::Open;
            // SQLite needs the statement reset before the next trade's id can be bound to it.
            lock.reset();
            if (check == Check::Billed) {
                tx.rollback();
                prompter.message(kDeleteLocked, Icon::Information, kAppTitle);
                return DeleteOutcome::Locked;
            }
            // Leaves through the catch below, so the commit is skipped and the message names the
            // id.
            if (check == Check::Gone) throw DbError(kTradeGone.arg(t.tradeId));
            del.bindDouble(1, double(t.tradeId));
            del.exec();
            // Rows count from 0 and the bar from 1: row 4 moves it to 5.
            if (progress) progress->setValue(t.row + 1);
        }
        tx.commit();
    } catch (const DbError& e) {
        prompter.message(e.text(), Icon::Critical, kAppTitle);
        return DeleteOutcome::Failed;
    }
    if (progress) progress->setValue(listRows);
    prompter.message(kTradeDeleted, Icon::Information, kAppTitle);
    return DeleteOutcome::Deleted;
}

std::optional<QString> changeUcc(Database& db, Prompter& prompter, qint64 tradeId, const QString& shownUcc) {
    const std::optional<QString> answer =
        prompter.input(QStringLiteral("Enter Unique Client Code"), shownUcc, false, kAppTitle);
    if (!answer) return std::nullopt;
    const QString code = answer->trimmed().toUpper();
    if (code.isEmpty()) return std::nullopt;
    try {
        Transaction tx(db);
        QSqlQuery q = db.exec(QStringLiteral("UPDATE Trade SET Ucc = ? WHERE TradeId = ?"), {code, tradeId});
        // An UPDATE that matches no row is not an SQL error, so the count is what reveals a
        // deleted trade.
        if (q.numRowsAffected() < 1)
            throw DbError(QStringLiteral("Trade %1 is no longer in the database: display the register again.")
                              .arg(tradeId));
        tx.commit();
    } catch (const DbError& e) {
        prompter.message(e.text(), Icon::Critical, kAppTitle);
        return std::nullopt;
    }
    prompter.message(kUccUpdated, Icon::Information, kAppTitle);
    return code;
}

} // namespace quillon::trades
