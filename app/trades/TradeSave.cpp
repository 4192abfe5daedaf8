#include "TradeSave.h"

#include "TradeImportSql.h"
#include "VB.h"

#include <cmath>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace quillon::trades {

namespace {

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
    QVariant mktLot;
    QVariant multiplier;
    QVariant quotMultiplier;
};

// A contract as the staged rows give it.
struct Contract {
    QString productCode, symbol, instType, expDt, optType;
    double strike = 0;
    bool operator==(const Contract&) const = default;
};
size_t qHash(const Contract& c, size_t seed = 0) {
    return qHashMulti(seed, c.productCode, c.symbol, c.instType, c.expDt, c.optType, c.strike);
}

struct Series {
    QString code;
    QString name;
    QVariant multiplier;
};

// A row the save refuses before anything is written.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& t) : std::runtime_error(t.toStdString()), text(t) {}
    QString text;
};

class Saver {
public:
    explicit Saver(SaveContext& ctx) : m_ctx(ctx), m_db(*ctx.db), m_cash(isCash(ctx.exchange)) {}

    // The exchange's products by the key a row finds them with: the product
    // code on a cash exchange, the exchange symbol on the others (the first
    // by code when several share it).
    void loadProducts() {
        m_products.clear();
        m_lastProduct = nullptr;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, %1 "
                                               "FROM ScriptEquity WHERE ExCode = ? ORDER BY ScpCode")
                                    .arg(m_cash ? QStringLiteral("ScpCode") : QStringLiteral("NseSymbol")),
                                {m_ctx.exchange});
        while (q.next()) {
            if (q.value(5).isNull()) continue;
            const QString k = foldKey(q.value(5).toString());
            if (!m_products.contains(k))
                m_products.insert(k, {q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3),
                                      q.value(4)});
        }
    }

    void loadSeries() {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT ScpCode, ScpName, Multiplier FROM Script WHERE ExCode = ? AND ScpCode IS NOT NULL"),
            {m_ctx.exchange});
        while (q.next()) {
            const QString k = foldKey(q.value(0).toString());
            if (!m_series.contains(k)) m_series.insert(k, {q.value(0).toString(), q.value(1).toString(), q.value(2)});
        }
    }

    qint64 productCount() { return m_db.scalar(QStringLiteral("SELECT count(*) FROM ScriptEquity")).toLongLong(); }

    const Product* product(const QString& symbol) {
        // The rows come in symbol order: the last product serves most rows.
        if (m_lastProduct && symbol == m_lastSymbol) return m_lastProduct;
        const auto it = m_products.constFind(foldKey(symbol));
        if (it == m_products.cend()) return nullptr;
        m_lastSymbol = symbol;
        m_lastProduct = &*it;
        return m_lastProduct;
    }

    // The series of a contract, built by the series code rule once per
    // contract and created when the exchange does not have it.
    const Series& series(const Product& p, const QString& symbol, const QString& instType, const QString& expText,
                         double strike, const QString& optType, const QString& tradeNo) {
        const Contract key{p.scpCode, symbol, instType, expText, optType, strike};
        if (m_last && m_lastKey == key) return *m_last;
        const auto known = m_contracts.constFind(key);
        if (known != m_contracts.cend()) {
            m_lastKey = key;
            m_last = &*known;
            return *known;
        }

        const std::optional<QDate> expiry = vb::parseDate(expText);
        if (!expiry)
            throw DbError(QStringLiteral("Trade %1: the expiry date (ExpDt) \"%2\" is not a date.").arg(tradeNo, expText));
        const QString strikeText = vb::Format(strike, QStringLiteral("0.0000"));
        const QString codeName = masters::seriesCodeText(p.scpCode, symbol, instType, *expiry, strikeText, optType);
        const QString code = codeName.section(u'|', 0, 0);
        Series s;
        const auto found = m_series.constFind(foldKey(code));
        if (found != m_series.cend()) {
            s = *found;
        } else {
            s = {code, codeName.section(u'|', 1), p.multiplier};
            if (!m_insertSeries)
                m_insertSeries = std::make_unique<SqliteStatement>(m_db, QStringLiteral(
                    "INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                    "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const QVariantList values = {m_ctx.exchange, s.code, s.name, strikeText.toDouble(), vb::dateText(*expiry),
                                         p.mktLot, p.multiplier, p.quotMultiplier, instType, optType, symbol, p.scpCode};
            for (int i = 0; i < values.size(); ++i) m_insertSeries->bind(i + 1, values.at(i));
            m_insertSeries->exec();
            m_series.insert(foldKey(code), s);
            ++m_created;
        }
        // QHash keeps its values in place until the hash changes; the last
        // contract is looked up again after every insertion.
        m_contracts.insert(key, s);
        m_lastKey = key;
        m_last = &*m_contracts.constFind(key);
        return *m_last;
    }

    qint64 created() const { return m_created; }

private:
    SaveContext& m_ctx;
    Database& m_db;
    bool m_cash;
    QHash<QString, Product> m_products;
    QString m_lastSymbol;
    const Product* m_lastProduct = nullptr;
    QHash<QString, Series> m_series;
    QHash<Contract, Series> m_contracts;
    Contract m_lastKey;
    const Series* m_last = nullptr;
    std::unique_ptr<SqliteStatement> m_insertSeries;
    qint64 m_created = 0;
};

// Price formatted "0.0000": a price that has at most four decimals already
// is kept as it is; any other goes through Format's rounding.
double fourDecimals(double v) {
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
    return [hook](const ProductPreset& p) {
        if (hook) hook(p.exCode, p.nseSymbol);
    };
}

SaveResult SaveImportedTrades(SaveContext& ctx) {
    Prompter& prompter = *ctx.prompter;
    Database& db = *ctx.db;
    SaveResult result;
    const QString uid = ctx.computerName;
    const QString date = ctx.saudaDate.trimmed();
    const bool cash = isCash(ctx.exchange);

    if (prompter.yesNo(kSaveQuestion, Icon::Question) != Answer::Yes) return result;
    prompter.setBusy(true);
    struct Busy {
        Prompter& p;
        ~Busy() { p.setBusy(false); }
    } busy{prompter};
    auto finishProgress = [&] {
        if (ctx.progress) ctx.progress->finish();
    };

    try {
        // Every row needs a party.
        if (db.scalar(QStringLiteral("SELECT 1 FROM vTrdImp WHERE UID = ? AND (ClientName IS NULL OR ClientName = '') "
                                     "LIMIT 1"),
                      {uid})
                .isValid()) {
            result.outcome = SaveOutcome::PartyMissing;
            result.message = kInvalidParty;
            prompter.message(kInvalidParty, Icon::Information);
            return result;
        }
        // A side that is neither a buy nor a sell, or no counter side, would
        // give a trade with one party on both sides or none on one.
        const QVariant badSide = db.scalar(
            QStringLiteral("SELECT coalesce(TradeNo, '') || char(31) || coalesce(BuySell, '') FROM vTrdImp "
                           "WHERE UID = ? AND (BuySell IS NULL OR BuySell COLLATE BINARY NOT IN ('B', 'S')) "
                           "ORDER BY TradeId LIMIT 1"),
            {uid});
        if (badSide.isValid())
            throw Refusal(QStringLiteral("Trade %1 is marked \"%2\" for buy/sell: it must be B or S. No trade has been "
                                         "saved.")
                              .arg(badSide.toString().section(QChar(31), 0, 0),
                                   badSide.toString().section(QChar(31), 1)));
        if (ctx.brokerCode.trimmed().isEmpty()) {
            const QVariant noBroker = db.scalar(
                QStringLiteral("SELECT coalesce(TradeNo, '') FROM vTrdImp WHERE UID = ? AND "
                               "(BrokerCode IS NULL OR trim(BrokerCode) = '') ORDER BY TradeId LIMIT 1"),
                {uid});
            if (noBroker.isValid())
                throw Refusal(QStringLiteral("Trade %1 has no counter side: its terminal names no broker and the "
                                             "Broker Code is empty. No trade has been saved.")
                                  .arg(noBroker.toString()));
        }

        const qint64 count =
            db.scalar(QStringLiteral("SELECT count(*) FROM vTrdImp WHERE UID = ?"), {uid}).toLongLong();
        if (ctx.progress) {
            ctx.progress->start(QString(), 0, count);
            ctx.progress->setStatus(kSavingStatus);
        }
        CacheSize cache(db, kRunCacheKiB);
        Transaction tx(db);

        // Trades of the day already there: delete and replace, or append.
        if (db.scalar(QStringLiteral("SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                                     "TrdFlag = 'T' LIMIT 1"),
                      {ctx.exchange, ctx.settlement, date})
                .isValid()) {
            QString answer;
            while (answer.isEmpty())
                answer = prompter.input(existingTradesQuestion(date), QStringLiteral("A"))
                             .value_or(QString())
                             .trimmed()
                             .toUpper();
            if (answer == QLatin1String("D")) {
                const QVariant billed = db.scalar(
                    QStringLiteral("SELECT 1 FROM Settlement WHERE ExCode = ? AND SettCode = ? AND BillPrc <> 0"),
                    {ctx.exchange, ctx.settlement});
                if (billed.isValid()) throw Refusal(kBilledSettlement);
                db.exec(QStringLiteral("DELETE FROM Trade WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                                       "TrdFlag = 'T'"),
                        {ctx.exchange, ctx.settlement, date});
            }
        }

        Saver saver(ctx);
        saver.loadProducts();
        if (!cash) saver.loadSeries();

        SqliteStatement insert(db, QStringLiteral(
            "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
            "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, TrdNo, TrdTime, OrdNo, Ucc, TExCode, "
            "TScpCD, ISIN) VALUES (?, ?, ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"));
        SqliteStatement rows(db, QStringLiteral(
            "SELECT TradeId, Symbol, InstType, ExpDt, StrikePrice, OptType, SecName, BuySell, TrdQty, "
            "Price, ClientCode, BrokerCode, TradeNo, ActivityTime, OrdNo, Ucc, TExCode, TScpCD, ISIN "
            "FROM vTrdImp WHERE UID = ? ORDER BY Symbol, ActivityTime, TradeNo"));
        rows.bindText(1, uid);
        const QString broker = ctx.brokerCode.trimmed();
        const QString eq = QStringLiteral("EQ");
        const QString empty = QStringLiteral("");
        insert.bindText(1, ctx.exchange);
        insert.bindText(2, ctx.settlement);
        insert.bindText(3, date);
        qint64 position = 0;
        while (rows.next()) {
            const QString symbol = rows.text(1);
            const QString tradeNo = rows.text(12).trimmed();
            const Product* p = saver.product(symbol);
            while (!p) {
                // The product entry, inside this transaction.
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
                if (saver.productCount() == before) {
                    // Closed without a product: the whole save goes back.
                    result.outcome = SaveOutcome::Cancelled;
                    result.message = productNotAddedMessage(symbol);
                    rows.reset();
                    tx.rollback();
                    finishProgress();
                    prompter.message(result.message, Icon::Information);
                    return result;
                }
                saver.loadProducts();
                p = saver.product(symbol);
            }

            const QString instType = rows.text(2);
            if (cash) {
                insert.bindText(6, p->scpCode.toUpper());
                insert.bindText(7, p->scpName.toUpper());
                insert.bind(10, p->multiplier);
            } else {
                const Series& s =
                    saver.series(*p, symbol, instType, rows.text(3), rows.number(4), rows.text(5), tradeNo);
                insert.bindText(6, s.code);
                insert.bindText(7, s.name);
                insert.bind(10, s.multiplier);
            }
            const QString brokerOfRow = rows.text(11).trimmed();
            const QString& counter = brokerOfRow.isEmpty() ? broker : brokerOfRow;
            const QString client = rows.isNull(10) ? QString() : rows.text(10);
            const bool buy = rows.text(7) == QLatin1String("B");
            const double price = fourDecimals(rows.number(9));

            insert.bindText(4, cash ? eq : rows.text(2));
            insert.bindText(5, instType.startsWith(QLatin1String("FUT"), Qt::CaseInsensitive) ? empty : rows.text(5));
            insert.bind(8, rows.value(8));
            insert.bindDouble(9, price);
            insert.bindText(11, buy ? client : counter);
            insert.bindDouble(12, price);
            insert.bindText(13, buy ? counter : client);
            insert.bindDouble(14, price);
            insert.bindText(15, tradeNo);
            insert.bindText(16, rows.text(13).trimmed());
            insert.bindText(17, rows.text(14).trimmed());
            insert.bind(18, rows.value(15));
            insert.bindText(19, rows.text(16).trimmed());
            insert.bindText(20, rows.text(17).trimmed());
            insert.bindText(21, rows.text(18));
            try {
                insert.exec();
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("Trade %1: %2").arg(tradeNo, e.text()));
            }
            ++position;
            if (ctx.progress) {
                ctx.progress->setValue(position);
                if (position % 1024 == 0 || position == count)
                    ctx.progress->setStatus(QStringLiteral("Saving Trades %1 of %2").arg(position).arg(count));
            }
        }
        rows.reset();
        result.seriesCreated = saver.created();
        tx.commit();
        result.saved = position;
    } catch (const Refusal& e) {
        result.outcome = SaveOutcome::Refused;
        result.message = e.text;
    } catch (const DbError& e) {
        result.outcome = SaveOutcome::Failed;
        result.message = e.text();
    }
    finishProgress();
    if (result.outcome == SaveOutcome::Refused || result.outcome == SaveOutcome::Failed) {
        result.saved = 0;
        result.seriesCreated = 0;
        prompter.message(result.message, Icon::Critical);
        return result;
    }
    result.outcome = SaveOutcome::Saved;
    prompter.message(kTradeSaved, Icon::Information);
    return result;
}

} // namespace quillon::trades
