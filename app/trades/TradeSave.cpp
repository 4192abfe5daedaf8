/*
 * Turns one workstation's staged rows into Trade rows. SaveImportedTrades asks, checks the staged
 * rows, then opens a transaction in which it clears or keeps the day's trades and copies row after
 * row through one prepared insert. For each row Saver finds the product and, off the cash
 * exchanges, the series, creating a missing series on the way. Refusals and database errors leave
 * by exception before the commit and meet in the handlers at the end, which turn them into an
 * outcome and a message. Saver's caches hold pointers into its own hashes, so the order of reloads
 * and lookups matters.
 */
#include "TradeSave.h"

#include "SqliteStatement.h"
#include "VB.h"

#include <cmath>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace quillon::trades {

namespace {

// Folds only a to z, as SQLite's NOCASE does, so keys match regardless of ASCII letter case while
// accented letters stay distinct.
QString foldKey(const QString& text) {
    QString k = text;
    for (QChar& c : k)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
    return k;
}

bool isCash(const QString& exCode) { return exCode.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive); }

struct Product {
    QString scpCode;
    QString scpName;
    QByteArray upperCode;  // cash exchanges: the trade's product code and name
    QByteArray upperName;
    QVariant mktLot;
    QVariant multiplier;
    QVariant quotMultiplier;
};

// The UTF-8 copies are filled by Saver::make for the entries of m_contracts; entries of m_series
// leave them empty.
struct Series {
    QString code;
    QString name;
    QVariant multiplier;
    QByteArray codeUtf8;
    QByteArray nameUtf8;
};

// A row the save refuses before anything is written.
class Refusal : public std::runtime_error {
public:
    // The text is kept as a QString beside what(), so the handler shows it without converting it
    // back.
    explicit Refusal(const QString& t) : std::runtime_error(t.toStdString()), text(t) {}
    QString text;
};

// The lookups of one save. Products must be loaded before product() is called, and series before
// series() is called, or series already in Script would be taken as missing. References handed out
// stay usable only until the next reload or series() call.
class Saver {
public:
    explicit Saver(SaveContext& ctx) : m_ctx(ctx), m_db(*ctx.db), m_cash(isCash(ctx.exchange)) {}

    // The exchange's products by the key a row finds them with: the product
    // code on a cash exchange, the exchange symbol on the others (the first
    // by code when several share it).
    void loadProducts() {
        // Both pointers refer to entries of the hash being cleared. Without the reset,
        // m_lastProduct would dangle, and a new product placed at the old address could be taken
        // for the one m_productUtf8 was made from.
        m_products.clear();
        m_lastProduct = nullptr;
        m_keyProduct = nullptr;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, %1 "
                                               "FROM ScriptEquity WHERE ExCode = ? ORDER BY ScpCode")
                                    .arg(m_cash ? QStringLiteral("ScpCode") : QStringLiteral("NseSymbol")),
                                {m_ctx.exchange});
        while (q.next()) {
            // A product without the key column cannot be found by a row, so it is left out.
            if (q.value(5).isNull()) continue;
            const QString k = foldKey(q.value(5).toString());
            if (!m_products.contains(k))
                m_products.insert(k, {q.value(0).toString(), q.value(1).toString(),
                                      q.value(0).toString().toUpper().toUtf8(), q.value(1).toString().toUpper().toUtf8(),
                                      q.value(2), q.value(3), q.value(4)});
        }
    }

    void loadSeries() {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT ScpCode, ScpName, Multiplier FROM Script WHERE ExCode = ? AND ScpCode IS NOT NULL"),
            {m_ctx.exchange});
        while (q.next()) {
            const QString k = foldKey(q.value(0).toString());
            if (!m_series.contains(k)) m_series.insert(k, {q.value(0).toString(), q.value(1).toString(), q.value(2), {}, {}});
        }
    }

    // Counts the products of all exchanges; the save compares the figure before and after the
    // product entry to learn whether one was added.
    qint64 productCount() { return m_db.scalar(QStringLiteral("SELECT count(*) FROM ScriptEquity")).toLongLong(); }

    // The product of the current row. The rows come in symbol order: the
    // last product serves most rows.
    const Product* product(const SqliteStatement& row) {
        const QByteArrayView symbol = row.bytes(1);
        // Compares exact bytes, so a symbol that differs only in letter case misses here and is
        // still found through the folded key.
        if (m_lastProduct && symbol == QByteArrayView(m_lastSymbol)) return m_lastProduct;
        const auto it = m_products.constFind(foldKey(row.text(1)));
        if (it == m_products.cend()) return nullptr;
        // Copied because the row's own bytes last only until the statement moves to its next row.
        m_lastSymbol = symbol.toByteArray();
        m_lastProduct = &*it;
        return m_lastProduct;
    }

    // The series of the current row's contract, built by the series code
    // rule once per contract and created when the exchange does not have it.
    // The contract is told by the row's own bytes, so a row of the same
    // contract as the one before costs no text conversion.
    const Series& series(const Product& p, const SqliteStatement& row) {
        // The key's buffer is kept from row to row; a product's code is
        // written into it as UTF-8 once per product.
        m_key.resize(0);
        // The pointer is only compared, not followed, to tell whether the UTF-8 code must be made
        // again.
        if (m_keyProduct != &p) {
            m_keyProduct = &p;
            m_productUtf8 = p.scpCode.toUtf8();
        }
        // The 0x1f after each text keeps neighbouring fields apart: "AB" and "C" would otherwise
        // give the same key as "A" and "BC".
        m_key.append(m_productUtf8).append('\x1f');
        for (int column : {1, 2, 3, 5}) m_key.append(row.bytes(column)).append('\x1f');
        // The strike goes in as the raw bytes of the double, so no number is turned into text.
        // Strikes that differ in their last bits therefore get separate keys; make() brings them
        // back to one series through the formatted text.
        const double strike = row.number(4);
        m_key.append(reinterpret_cast<const char*>(&strike), sizeof strike);
        if (m_last && m_key == m_lastKey) return *m_last;
        auto known = m_contracts.find(m_key);
        if (known == m_contracts.end()) known = m_contracts.insert(m_key, make(p, row));
        m_lastKey = m_key;
        // An insert may move the hash's entries, so the pointer is taken again after each lookup
        // that could have inserted.
        m_last = &*known;
        return *m_last;
    }

    qint64 created() const { return m_created; }

private:
    // Finds or creates the series of a contract not met before in this save. A series already in
    // Script keeps its stored name and multiplier; a new one takes the product's multiplier and
    // lots. The insert runs inside the caller's transaction, so a rollback removes the series
    // along with the trades.
    Series make(const Product& p, const SqliteStatement& row) {
        const QString symbol = row.text(1);
        const QString instType = row.text(2);
        const QString expText = row.text(3);
        const double strike = row.number(4);
        const QString optType = row.text(5);
        // A bad date stops the whole save: the error carries the trade number from column 12 and
        // ends as the Failed outcome.
        const std::optional<QDate> expiry = vb::parseDate(expText);
        if (!expiry)
            throw DbError(QStringLiteral("Trade %1: the expiry date (ExpDt) \"%2\" is not a date.")
                              .arg(row.text(12), expText));
        // The same four-decimal text serves the series code and, read back as a number, the
        // StrikePrice column, so the two agree.
        const QString strikeText = vb::Format(strike, QStringLiteral("0.0000"));
        const QString codeName = masters::seriesCodeText(p.scpCode, symbol, instType, *expiry, strikeText, optType);
        // The rule returns code and name in one text split at the first bar; the name takes all
        // that follows, further bars included.
        const QString code = codeName.section(u'|', 0, 0);
        Series s;
        const auto found = m_series.constFind(foldKey(code));
        if (found != m_series.cend()) {
            s = *found;
        } else {
            s = {code, codeName.section(u'|', 1), p.multiplier, {}, {}};
            // Prepared at the first missing series and reused, so a save that creates none does
            // not prepare it.
            if (!m_insertSeries)
                m_insertSeries = std::make_unique<SqliteStatement>(m_db, QStringLiteral(
                    "INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                    "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const QVariantList values = {m_ctx.exchange, s.code, s.name, strikeText.toDouble(), vb::dateText(*expiry),
                                         p.mktLot, p.multiplier, p.quotMultiplier, instType, optType, symbol, p.scpCode};
            // Parameters count from 1 and the list from 0; the order of values must follow the
            // column list of the INSERT.
            for (int i = 0; i < values.size(); ++i) m_insertSeries->bind(i + 1, values.at(i));
            m_insertSeries->exec();
            // Recorded at once so that another contract key with the same code finds it. Strikes
            // 100.00001 and 100.00002, for example, have different keys but both format as
            // 100.0000, and the second must not insert again.
            m_series.insert(foldKey(code), s);
            ++m_created;
        }
        s.codeUtf8 = s.code.toUtf8();
        s.nameUtf8 = s.name.toUtf8();
        return s;
    }

public:

private:
    SaveContext& m_ctx;
    Database& m_db;
    bool m_cash;
    QHash<QString, Product> m_products;
    QByteArray m_lastSymbol;
    const Product* m_lastProduct = nullptr;
    QHash<QString, Series> m_series;
    // Keyed by the row's contract bytes, unlike m_series, which is keyed by the folded series
    // code. Several contracts may lead to one series.
    QHash<QByteArray, Series> m_contracts;
    QByteArray m_key;
    QByteArray m_lastKey;
    const Product* m_keyProduct = nullptr;
    QByteArray m_productUtf8;
    const Series* m_last = nullptr;
    std::unique_ptr<SqliteStatement> m_insertSeries;
    qint64 m_created = 0;
};

// Price formatted "0.0000": a price that has at most four decimals already
// is kept as it is; any other goes through Format's rounding.
double fourDecimals(double v) {
    // For 101.25 the scaled value is 1012500, a whole number, so 101.25 comes back without a text
    // round trip. For 10.00005 it is about 100000.5, so Format decides the rounding. Values of ten
    // million or more also go to Format.
    const double scaled = v * 10000.0;
    if (std::fabs(scaled) < 1e11 && std::fabs(scaled - std::nearbyint(scaled)) < 1e-6)
        return std::nearbyint(scaled) / 10000.0;
    return vb::Format(v, QStringLiteral("0.0000")).toDouble();
}

} // namespace

QString existingTradesQuestion(const QString& saudaDate) {
    return QStringLiteral("There are trades in following date '") + saudaDate +
           QStringLiteral("'\n\n Press 'D' to delete trades and import fresh trades again.\n"
                          " Press 'A' to append to exiting trades.");
}

QString missingProductMessage(const QString& symbol) {
    return QStringLiteral("Entry Not Found In Product Master For '") + symbol + u'\'';
}

QString productNotAddedMessage(const QString& symbol) {
    return QStringLiteral("No product was added for '") + symbol +
           QStringLiteral("': the save is cancelled and no trade has been saved.");
}

ProductEntryHook productEntryFrom(const masters::AddProductHook& hook) {
    // The hook is captured by value, so it outlives the argument. An empty hook still gives a
    // callable entry that does nothing; the product count then stays the same and the save is
    // cancelled.
    return [hook](const ProductPreset& p) {
        if (hook) hook(p.exCode, p.nseSymbol);
    };
}

// ctx.prompter and ctx.db must be set, since both are dereferenced at once; progress and
// addProduct may be empty. The checks come before the transaction, so a row they refuse costs no
// write.
SaveResult SaveImportedTrades(SaveContext& ctx) {
    Prompter& prompter = *ctx.prompter;
    Database& db = *ctx.db;
    SaveResult result;
    const QString uid = ctx.computerName;
    const QString date = ctx.saudaDate.trimmed();
    const bool cash = isCash(ctx.exchange);

    if (prompter.yesNo(kSaveQuestion, Icon::Question) != Answer::Yes) return result;
    prompter.setBusy(true);
    // Clears the busy state on every way out, early returns and exceptions included.
    struct Busy {
        Prompter& p;
        ~Busy() { p.setBusy(false); }
    } busy{prompter};
    auto finishProgress = [&] {
        if (ctx.progress) ctx.progress->finish();
    };

    try {
        // The checks below read the staged rows once: their count, whether
        // one has no party, and the first (by id) with a side that is
        // neither a buy nor a sell and the first without a broker of its own.
        SqliteStatement checks(db, QStringLiteral(
            "SELECT count(*), max(ClientName IS NULL OR ClientName = ''), "
            "min(CASE WHEN BuySell IS NULL OR BuySell COLLATE BINARY NOT IN ('B', 'S') THEN TradeId END), "
            "min(CASE WHEN BrokerCode IS NULL OR trim(BrokerCode) = '' THEN TradeId END) "
            "FROM vTrdImp WHERE UID = ?1"));
        checks.bindText(1, uid);
        // An aggregate without GROUP BY gives exactly one row even when nothing is staged, so the
        // result needs no test. Each min is null when no row has that fault.
        checks.next();
        const qint64 count = qint64(checks.number(0));
        const bool partyMissing = checks.number(1) != 0;
        const QVariant badSideId = checks.value(2);
        const QVariant noBrokerId = checks.value(3);
        checks.reset();
        // Every row needs a party.
        if (partyMissing) {
            result.outcome = SaveOutcome::PartyMissing;
            result.message = kInvalidParty;
            prompter.message(kInvalidParty, Icon::Information);
            return result;
        }
        // A side that is neither a buy nor a sell, or no counter side, would
        // give a trade with one party on both sides or none on one.
        if (!badSideId.isNull()) {
            // One query fetches trade number and side joined by char 31, which is then split
            // again: number "1042" and side "X" arrive as one text and fill the two places of the
            // message.
            const QVariant badSide = db.scalar(
                QStringLiteral("SELECT coalesce(TradeNo, '') || char(31) || coalesce(BuySell, '') FROM vTrdImp "
                               "WHERE TradeId = ?"),
                {badSideId});
            throw Refusal(QStringLiteral("Trade %1 is marked \"%2\" for buy/sell: it must be B or S. No trade has been "
                                         "saved.")
                              .arg(badSide.toString().section(QChar(31), 0, 0),
                                   badSide.toString().section(QChar(31), 1)));
        }
        // A row without its own broker matters only when the screen's code is empty too, because
        // that code otherwise fills the counter side.
        if (ctx.brokerCode.trimmed().isEmpty() && !noBrokerId.isNull()) {
            const QVariant noBroker =
                db.scalar(QStringLiteral("SELECT coalesce(TradeNo, '') FROM vTrdImp WHERE TradeId = ?"), {noBrokerId});
            throw Refusal(QStringLiteral("Trade %1 has no counter side: its terminal names no broker and the "
                                         "Broker Code is empty. No trade has been saved.")
                              .arg(noBroker.toString()));
        }

        if (ctx.progress) {
            ctx.progress->start(QString(), 0, count);
            ctx.progress->setStatus(kSavingStatus);
        }
        // Declared before the transaction, so it is destroyed after it.
        CacheSize cache(db, kRunCacheKiB);
        Transaction tx(db);

        // Trades of the day already there: delete and replace, or append.
        if (db.scalar(QStringLiteral("SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                                     "TrdFlag = 'T' LIMIT 1"),
                      {ctx.exchange, ctx.settlement, date})
                .isValid()) {
            QString answer;
            // A cancelled prompt counts as empty, so the question returns until something is
            // typed. Trimming and upper-casing make " d " a D; whatever else is typed leaves the
            // day's trades in place and adds to them.
            while (answer.isEmpty())
                answer = prompter.input(existingTradesQuestion(date), QStringLiteral("A"))
                             .value_or(QString())
                             .trimmed()
                             .toUpper();
            if (answer == QLatin1String("D")) {
                // Asked before the delete, so a billed settlement is refused while its trades are
                // untouched.
                const QVariant billed = db.scalar(
                    QStringLiteral("SELECT 1 FROM Settlement WHERE ExCode = ? AND SettCode = ? AND BillPrc <> 0"),
                    {ctx.exchange, ctx.settlement});
                if (billed.isValid()) throw Refusal(kBilledSettlement);
                // Only rows flagged T for this exchange, settlement and date go; rows with other
                // flags stay.
                db.exec(QStringLiteral("DELETE FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                                       "TrdFlag = 'T'"),
                        {ctx.exchange, ctx.settlement, date});
            }
        }

        // The day's trades go in without their indexes when they outnumber
        // the trades already there; the indexes are made again below.
        SetAsideIndexes indexes(db, QStringLiteral("Trade"), count);

        Saver saver(ctx);
        saver.loadProducts();
        // Cash trades take code and name from the product itself, so they need no series.
        if (!cash) saver.loadSeries();

        // TrdFlag and BillFlag are literals and take no parameter number, so the parameters run
        // from 1 to 21: Qty is 8, Price 9, Multiplier 10 and TrdNo 15. A column added in the
        // middle shifts the bind numbers below.
        SqliteStatement insert(db, QStringLiteral(
            "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
            "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, TrdNo, TrdTime, OrdNo, Ucc, TExCode, "
            "TScpCD, ISIN) VALUES (?, ?, ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"));
        // The values the trade takes as they are come ready from the query:
        // the option type (empty for a future), buyer and seller (the
        // client, and the terminal's broker or else the screen's as the
        // counter side) and the trimmed texts.
        SqliteStatement rows(db, QStringLiteral(
            "SELECT TradeId, Symbol, coalesce(InstType, ''), ExpDt, StrikePrice, coalesce(OptType, ''), SecName, "
            "CASE WHEN InstType LIKE 'FUT%' THEN '' ELSE coalesce(OptType, '') END, TrdQty, Price, "
            "CASE WHEN BuySell = 'B' COLLATE BINARY THEN ClientCode ELSE %1 END, "
            "CASE WHEN BuySell = 'B' COLLATE BINARY THEN %1 ELSE ClientCode END, "
            "trim(coalesce(TradeNo, '')), trim(coalesce(ActivityTime, '')), trim(coalesce(OrdNo, '')), Ucc, "
            "trim(coalesce(TExCode, '')), trim(coalesce(TScpCD, '')), coalesce(ISIN, '') "
            "FROM vTrdImp WHERE UID = ?1 ORDER BY Symbol, ActivityTime, TradeNo")
            .arg(QStringLiteral("CASE WHEN trim(coalesce(BrokerCode, '')) <> '' THEN trim(BrokerCode) ELSE ?2 END")));
        rows.bindText(1, uid);
        // The numbered ?2 stands in both the buyer and the seller expression, so one bind serves
        // both.
        rows.bindText(2, ctx.brokerCode.trimmed());
        const QString eq = QStringLiteral("EQ");
        // These three are the same for the whole save and are bound once, outside the loop; the
        // row values are bound again for each trade.
        insert.bindText(1, ctx.exchange);
        insert.bindText(2, ctx.settlement);
        insert.bindText(3, date);
        qint64 position = 0;
        while (rows.next()) {
            const Product* p = saver.product(rows);
            // Repeats until the row's symbol is found. A product added under another symbol or
            // exchange changes the count but not the lookup, so the message and the entry come
            // again.
            while (!p) {
                // The product entry, inside this transaction.
                const QString symbol = rows.text(1);
                prompter.message(missingProductMessage(symbol), Icon::Critical);
                ProductPreset preset;
                preset.exCode = ctx.exchange;
                preset.cash = cash;
                preset.scpCode = symbol;
                preset.nseSymbol = symbol;
                if (cash) {
                    preset.scpName = rows.text(6);
                    preset.nseShort = rows.text(3);
                    preset.mktLot = QStringLiteral("1");
                    preset.isin = rows.text(18);
                    preset.lockExchange = true;
                } else {
                    preset.nseShort = eq;
                    preset.enableMultipliers = true;
                }
                const qint64 before = saver.productCount();
                if (ctx.addProduct) ctx.addProduct(preset);
                // An unchanged count is the only sign that nothing was added, and it also covers a
                // save without an entry hook.
                if (saver.productCount() == before) {
                    // Closed without a product: the whole save goes back.
                    result.outcome = SaveOutcome::Cancelled;
                    result.message = productNotAddedMessage(symbol);
                    // The read of the staged rows ends before the rollback, so no statement is
                    // left open across it.
                    rows.reset();
                    tx.rollback();
                    finishProgress();
                    prompter.message(result.message, Icon::Information);
                    return result;
                }
                // Reloads the whole list, which also drops the remembered pointers; p must then be
                // looked up anew.
                saver.loadProducts();
                p = saver.product(rows);
            }

            if (cash) {
                insert.bindText(4, eq);
                insert.bindBytesInPlace(6, p->upperCode);
                insert.bindBytesInPlace(7, p->upperName);
                insert.bind(10, p->multiplier);
            } else {
                // May insert into Script before the trade itself is written, so the series exists
                // by the time the trade names it.
                const Series& s = saver.series(*p, rows);
                insert.bindColumnInPlace(4, rows, 2);
                insert.bindBytesInPlace(6, s.codeUtf8);
                insert.bindBytesInPlace(7, s.nameUtf8);
                insert.bind(10, s.multiplier);
            }
            const double price = fourDecimals(rows.number(9));
            // Parameter 5, InsType, takes the option type of column 7, which is empty for futures;
            // the instrument type of column 2 went to TrdType.
            insert.bindColumnInPlace(5, rows, 7);
            insert.bindColumnInPlace(8, rows, 8);
            // Both client prices equal the market price, so the brokerage read back from a fresh
            // import is zero.
            insert.bindDouble(9, price);
            insert.bindColumnInPlace(11, rows, 10);
            insert.bindDouble(12, price);
            insert.bindColumnInPlace(13, rows, 11);
            insert.bindDouble(14, price);
            // Parameters 15 to 21 match query columns 12 to 18 in order, from TradeNo to ISIN; a
            // column moved in either statement breaks this offset of 3.
            for (int i = 15; i <= 21; ++i) insert.bindColumnInPlace(i, rows, i - 3);
            try {
                insert.exec();
            } catch (const DbError& e) {
                // Thrown again with the trade number in front, so the final message names the row
                // that failed.
                throw DbError(QStringLiteral("Trade %1: %2").arg(rows.text(12), e.text()));
            }
            ++position;
            if (ctx.progress) {
                ctx.progress->setValue(position);
                // The text changes every 1024 trades and at the last one, while the bar moves with
                // each trade.
                if (position % 1024 == 0 || position == count)
                    ctx.progress->setStatus(QStringLiteral("Saving Trades %1 of %2").arg(position).arg(count));
            }
        }
        // Ends the read before the indexes are made again and the transaction commits.
        rows.reset();
        indexes.restore();
        result.seriesCreated = saver.created();
        tx.commit();
        // Set only after the commit, so a commit that throws leaves no saved count.
        result.saved = position;
    } catch (const Refusal& e) {
        result.outcome = SaveOutcome::Refused;
        result.message = e.text;
    } catch (const DbError& e) {
        result.outcome = SaveOutcome::Failed;
        result.message = e.text();
    }
    finishProgress();
    // PartyMissing and Cancelled have returned already, and success still carries the initial
    // Declined here, so what passes this test was committed.
    if (result.outcome == SaveOutcome::Refused || result.outcome == SaveOutcome::Failed) {
        result.saved = 0;
        // The series count was set before the commit and must be cleared when the commit fails.
        result.seriesCreated = 0;
        prompter.message(result.message, Icon::Critical);
        return result;
    }
    result.outcome = SaveOutcome::Saved;
    prompter.message(kTradeSaved, Icon::Information);
    return result;
}

} // namespace quillon::trades
