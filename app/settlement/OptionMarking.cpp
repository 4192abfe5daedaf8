/*
 * Works out what each party's option trades in one settlement leave open and writes that quantity
 * to both BBillOpn and SBillOpn. The rows are read once, sorted by date and filed under their
 * buyer and their seller. Each listed party's rows are then split into positions, and the larger
 * side of a position is walked oldest first. The filed entries are pointers into the sorted
 * vector, so that vector must not grow or be sorted again afterwards. Clearing, reading and
 * marking share one transaction, and an exception in any of these steps ends in the handler that
 * reports it and returns false.
 */
#include "OptionMarking.h"

#include "CarryForward.h"
#include "VB.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace quillon::settlement {

namespace {

// One trade as the netting needs it. The series is held twice: the upper-case form groups rows,
// the stored spelling goes into the failure message.
struct OptionRow {
    qint64 id = 0;
    QString isoDate;
    QString buyer;   // upper case, as NOCASE compares
    QString seller;
    double qty = 0;
    QString ucc;     // upper case
    QString series;  // upper case
    QString seriesText;
};

struct MarkParty {
    QString code;  // as stored
    QString key;   // upper case
};

// The open quantity each row of one side keeps once `closing` has closed
// the side's oldest rows (rows already in date order).
std::vector<std::pair<qint64, double>> openQuantities(const std::vector<const OptionRow*>& openSide, double closing) {
    std::vector<std::pair<qint64, double>> marks;
    double remaining = closing;
    for (const OptionRow* r : openSide) {
        // With rows of 100, 50 and 70 and a closing quantity of 120, the first row is used up and
        // leaves 20, the second keeps 50 - 20 = 30 and the third keeps its full 70. A row closed
        // completely gets no entry at all.
        if (r->qty <= remaining) {
            remaining -= r->qty;
            continue;
        }
        marks.emplace_back(r->id, r->qty - remaining);
        remaining = 0;
    }
    return marks;
}

QString errorText(const std::exception& e) {
    // A database error is recognised first so that its own text() is shown instead of what().
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->text();
    return QString::fromStdString(e.what());
}

} // namespace

bool MarkOptionOpenPosition(RunContext& ctx) {
    Database& db = *ctx.db;
    const QString status = QStringLiteral("Marking open position for sett. no. - ") + ctx.settlement;
    // Names the step in hand for the failure message; the marking loop narrows it to a party and
    // series.
    QString doing = status;
    bool progressShown = false;
    try {
        const bool byClientCode = positionsByClientCode(ctx);
        const QString cfAccount = carryForwardAccount(ctx).toUpper();
        Transaction tx(db);

        // The loop below writes only rows that keep something open. Rows closed completely and
        // rows of balanced positions depend on this reset for their zero.
        db.exec(QStringLiteral("UPDATE main.Trade SET BBillOpn = 0, SBillOpn = 0 "
                               "WHERE ExCode = ? AND SettCode = ? AND TrdType LIKE 'OPT%'"),
                {ctx.exchange, ctx.settlement});

        // Every option row of the settlement, read once, in trade date order.
        std::vector<OptionRow> rows;
        {
            QSqlQuery q = db.exec(QStringLiteral("SELECT TradeId, TrdDate, Buyer, Seller, Qty, Ucc, ScpCode "
                                                 "FROM main.Trade WHERE ExCode = ? AND SettCode = ? "
                                                 "AND TrdType LIKE 'OPT%'"),
                                  {ctx.exchange, ctx.settlement});
            while (q.next()) {
                OptionRow r;
                r.id = q.value(0).toLongLong();
                r.isoDate = vb::toIsoDate(q.value(1).toString());
                r.buyer = q.value(2).toString().toUpper();
                r.seller = q.value(3).toString().toUpper();
                r.qty = q.value(4).toDouble();
                r.ucc = q.value(5).toString().toUpper();
                r.seriesText = q.value(6).toString();
                r.series = r.seriesText.toUpper();
                rows.push_back(std::move(r));
            }
        }
        // Rows of one day are ordered by TradeId, so which of them is closed first does not depend
        // on the order the query returned them in.
        std::stable_sort(rows.begin(), rows.end(), [](const OptionRow& a, const OptionRow& b) {
            return a.isoDate != b.isoDate ? a.isoDate < b.isoDate : a.id < b.id;
        });

        // The parties of those rows, the firm's own ("BROKER") and the
        // carry-forward account left out: both are counter sides whose rows
        // get their marks from the parties they trade with.
        std::vector<MarkParty> parties;
        {
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT PtyCode FROM main.Party WHERE COALESCE(\"Group\", '') <> 'BROKER' AND PtyCode IN "
                               "(SELECT Buyer FROM main.Trade WHERE ExCode = ? AND SettCode = ? "
                               "AND TrdType LIKE 'OPT%' UNION SELECT Seller FROM main.Trade WHERE ExCode = ? "
                               "AND SettCode = ? AND TrdType LIKE 'OPT%') ORDER BY \"Group\", PtyCode, PtyName"),
                {ctx.exchange, ctx.settlement, ctx.exchange, ctx.settlement});
            while (q.next()) {
                const QString code = q.value(0).toString();
                // Both codes are in upper case here, so a difference in case cannot let the
                // carry-forward account through.
                if (code.toUpper() == cfAccount) continue;
                parties.push_back({code, code.toUpper()});
            }
        }

        // Without parties the progress display is never started; progressShown keeps the later
        // setValue and finish calls from running without a start.
        if (!parties.empty() && ctx.progress) {
            ctx.progress->start(status, 0, qint64(parties.size()));
            ctx.progress->setStatus(status);
            progressShown = true;
        }

        // Each party's rows (a row whose buyer is also its seller is the
        // buyer's), in date order.
        QHash<QString, std::vector<std::pair<const OptionRow*, bool>>> rowsOf;
        // The flag tells whether the key is the buyer of the row. A row with the same code on both
        // sides is filed once, and so counts only towards that party's buys.
        for (const OptionRow& r : rows) {
            rowsOf[r.buyer].emplace_back(&r, true);
            if (r.seller != r.buyer) rowsOf[r.seller].emplace_back(&r, false);
        }

        // A mark replaces what the row held. When buyer and seller are both listed parties and
        // both leave the row open, the one later in the party list sets the final figure.
        QSqlQuery mark = db.prepare(QStringLiteral("UPDATE main.Trade SET BBillOpn = ?, SBillOpn = ? WHERE TradeId = ?"));
        qint64 done = 0;
        for (const MarkParty& party : parties) {
            // Positions by client code (when positions are kept apart by it)
            // and series; each side's rows in date order.
            struct Sides {
                std::vector<const OptionRow*> buys, sells;
                double buy = 0, sale = 0;
                QString seriesText;
            };
            std::map<std::pair<QString, QString>, Sides> positions;
            for (const auto& [r, buys] : rowsOf.value(party.key)) {
                // When client codes are not kept apart the first half of the key is the same null
                // string for every row, so the series alone separates positions.
                Sides& s = positions[{byClientCode ? r->ucc : QString(), r->series}];
                s.seriesText = r->seriesText;
                if (buys) {
                    s.buys.push_back(r);
                    s.buy += r->qty;
                } else {
                    s.sells.push_back(r);
                    s.sale += r->qty;
                }
            }
            for (const auto& [key, s] : positions) {
                // Equal sides leave nothing open, and the zeros from the reset stand.
                if (s.sale - s.buy == 0) continue;
                doing = status + QStringLiteral(", party ") + party.code + QStringLiteral(", series ") + s.seriesText;
                std::vector<std::pair<qint64, double>> marks;
                // With no opposite quantity nothing can be closed, so each row stays open in full.
                if (s.buy == 0 || s.sale == 0) {
                    for (const OptionRow* r : s.buy == 0 ? s.sells : s.buys) marks.emplace_back(r->id, r->qty);
                } else if (s.buy > s.sale) {
                    // Buys of 100 and 50 against sales of 120 leave only the second buy marked,
                    // with 30. This party's sell rows get no mark from it.
                    marks = openQuantities(s.buys, s.sale);
                } else {
                    // Equal totals were skipped above, so the sales are the larger side here.
                    marks = openQuantities(s.sells, s.buy);
                }
                for (const auto& [id, open] : marks) Database::execPrepared(mark, {open, open, id});
            }
            if (progressShown) ctx.progress->setValue(++done);
        }
        // A commit that fails concerns the whole settlement, so the message must not name the last
        // series marked.
        doing = status;
        tx.commit();
        if (progressShown) {
            ctx.progress->setValue(qint64(parties.size()));
            ctx.progress->finish();
        }
        return true;
    } catch (const std::exception& e) {
        // The transaction object belongs to the try block and is already gone here, so the
        // rollback comes before the message waits for the user.
        if (progressShown) ctx.progress->finish();
        if (ctx.prompter)
            ctx.prompter->message(errorText(e) + QStringLiteral("\n\n") + doing + QLatin1Char('.'), Icon::Critical,
                                  ctx.applicationTitle);
        return false;
    }
}

} // namespace quillon::settlement
