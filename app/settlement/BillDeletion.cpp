/*
 * Takes a settlement back to the unbilled state. The function looks for a bill number on the
 * settlement's trades, asks the user, and then clears and deletes inside one transaction, so the
 * question is not put when there is nothing to delete. Declined stands for no bills or no consent,
 * Failed for a missing database or prompter or for a database error. The text in doing moves along
 * with the steps, so that an error message can name the step that stopped.
 */
#include "BillDeletion.h"

namespace quillon::settlement {

StepOutcome DeleteSettlementBills(RunContext& run) {
    if (!run.db || !run.prompter) return StepOutcome::Failed;
    Database& db = *run.db;
    Prompter& prompter = *run.prompter;
    const QString exchange = run.exchange.trimmed();
    const QString settlement = run.settlement.trimmed();
    auto say = [&](const QString& text, Icon icon) { prompter.message(text, icon, run.applicationTitle); };

    QString doing = QStringLiteral("looking for the bills");
    try {
        // Only the presence of a row matters, so LIMIT 1 stops at the first trade with a number on
        // either side.
        const bool billed = db.scalar(QStringLiteral("SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ? AND "
                                                     "(BBillNo IS NOT NULL OR SBillNo IS NOT NULL) LIMIT 1"),
                                      {exchange, settlement})
                                .isValid();
        if (!billed) {
            say(kBillPostingNotFound, Icon::Critical);
            return StepOutcome::Declined;
        }
        if (prompter.yesNo(kDeleteBill, Icon::Question, run.applicationTitle) != Answer::Yes)
            return StepOutcome::Declined;

        prompter.setBusy(true);
        // Declared inside the try block, so the busy state has ended before the failure or the
        // success message is shown.
        struct Unbusy {
            Prompter& p;
            ~Unbusy() { p.setBusy(false); }
        } unbusy{prompter};
        {
            Transaction tx(db);
            // The open quantities of brought-forward option rows are the
            // option marking's, not the bills', and stay.
            doing = QStringLiteral("clearing the bill numbers of the trades");
            // A null TrdType or TrdFlag makes the CASE condition not true, so the open quantities
            // of such a row go to 0 as well.
            db.exec(QStringLiteral("UPDATE Trade SET BBillNo = NULL, SBillNo = NULL, BillDt = NULL, "
                                   "BBillOpn = CASE WHEN TrdType LIKE 'OPT%' AND TrdFlag = 'B' THEN BBillOpn ELSE 0 END, "
                                   "SBillOpn = CASE WHEN TrdType LIKE 'OPT%' AND TrdFlag = 'B' THEN SBillOpn ELSE 0 END "
                                   "WHERE ExCode = ? AND SettCode = ?"),
                    {exchange, settlement});
            doing = QStringLiteral("deleting the bill postings of the ledger");
            // The ledger keeps the exchange in BookCode, where the registers below use ExCode.
            db.exec(QStringLiteral("DELETE FROM Ledger WHERE Type IN ('Bill', 'VJV') AND BookCode = ? AND SettCode = ?"),
                    {exchange, settlement});
            doing = QStringLiteral("deleting the commission register");
            db.exec(QStringLiteral("DELETE FROM CmsnReg WHERE ExCode = ? AND SettCode = ?"), {exchange, settlement});
            doing = QStringLiteral("deleting the charges register");
            db.exec(QStringLiteral("DELETE FROM ChrgReg WHERE ExCode = ? AND SettCode = ?"), {exchange, settlement});
            doing = QStringLiteral("marking the settlement not billed");
            db.exec(QStringLiteral("UPDATE Settlement SET BillPrc = 0 WHERE ExCode = ? AND SettCode = ?"),
                    {exchange, settlement});
            tx.commit();
        }
    } catch (const DbError& e) {
        say(QStringLiteral("%1\nWhile %2 (%3 settlement %4): nothing has been changed.")
                .arg(e.text(), doing, exchange, settlement),
            Icon::Critical);
        return StepOutcome::Failed;
    }
    say(kBillPostingDeleted, Icon::Information);
    return StepOutcome::Done;
}

} // namespace quillon::settlement
