/*
 * Closes a settlement's open derivative positions at the rate date and re-opens the continuing
 * ones in the next settlement, in this year's file or in another year's file attached for the run.
 * CarryForward checks the dates, files and settings, asks before a repeat, then runs CarryRun
 * inside one transaction that is committed when the run did not stop early. CarryRun nets the
 * trades into positions per party and series, looks up the closing prices, and writes "C", "E" and
 * "B" trades against the carry-forward account. It then marks options and moves the margin. The
 * tranche functions split a position by age, for parties whose brokerage code has a slab of type
 * 5.
 */
#include "CarryForward.h"

#include "IniFile.h"
#include "OptionMarking.h"
#include "VB.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace quillon::settlement {

namespace {

// Schema name of the other year's file while it is attached.
const QString kTargetSchema = QStringLiteral("cfyear");

// Prices are taken and written with four decimals, halves away from zero.
double price4(double value) { return vb::Format(value, QStringLiteral("0.0000")).toDouble(); }

// Written year first, so that comparing two dates as text gives their order in time; both the SQL
// conditions on CDate and the sort of the positions rely on this.
QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A DbError carries its own message in text(), so it is asked for first; any other exception gives
// what it has in what().
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->text();
    return QString::fromStdString(e.what());
}

// Without a prompter the message is dropped and the run goes on, so callers must not depend on the
// user having seen it.
void tell(RunContext& ctx, const QString& text, Icon icon) {
    if (ctx.prompter) ctx.prompter->message(text, icon, ctx.applicationTitle);
}

// The other year's file, attached to the connection for one run (outside
// any transaction) and detached when the run is over.
class Attachment {
public:
    explicit Attachment(Database& db) : m_db(db) {}
    // SQLite refuses to detach while a transaction is open, so this object has to outlive the
    // Transaction. A failed detach is swallowed because an exception leaving a destructor ends the
    // program; attach() clears such a leftover at the next run.
    ~Attachment() {
        if (!m_attached) return;
        try {
            m_db.exec(QStringLiteral("DETACH DATABASE ") + kTargetSchema);
        } catch (const DbError&) {
        }
    }
    void attach(const QString& path) {
        // A file left attached under the name by a run whose detach failed
        // goes first, so it cannot take this run's rows.
        if (m_db.scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {kTargetSchema}).isValid())
            m_db.exec(QStringLiteral("DETACH DATABASE ") + kTargetSchema);
        // The path is bound as a value, so quotes or spaces in it need no escaping. The schema
        // name is a fixed constant and can be joined into the text.
        m_db.exec(QStringLiteral("ATTACH DATABASE ? AS ") + kTargetSchema, {path});
        // Set after the ATTACH has succeeded: if it throws, the destructor has nothing to detach.
        m_attached = true;
    }

private:
    Database& m_db;
    bool m_attached = false;
};

struct PartyRow {
    QString code;
    QString brkCode;
};

// A party's position in a series (under one client code when positions are
// kept apart by it).
struct Position {
    int party = 0;  // index into the party list
    QString ucc;
    QString series;  // Script.ScpCode
    QString name;
    QString type;
    double strike = 0;
    QString insType;
    QString expiryText;
    // Empty when the stored text is no date. Such a position is passed over both in the check for
    // missing prices and when rows are written.
    std::optional<QDate> expiry;
    double multiplier = 0;
    QString nseSymbol;
    double quantity = 0;  // + net sold, - net bought
    // Carries the same signs as quantity (sales add, purchases subtract), so netAmt / quantity is
    // the average price of the open position.
    double netAmt = 0;
};

// What the tranche rule reads of a party's rows in a series.
struct TrancheRows {
    // Bought is positive here, the opposite of Position::quantity. It sums the "T", "S" and "E"
    // rows, while "B" rows are kept singly because each has its own age.
    double netBought = 0;
    struct Row {
        QString isoDate;
        int age = 0;
        qint64 id = 0;
        double quantity = 0;
    };
    std::vector<Row> broughtForward;
};

// Puts the brought-forward rows in a fixed order before they are aged: earliest date first, then
// the higher age, then the lower trade id. The order matters because positionTranches uses up
// opposite trades from the front of the list, so the oldest quantity is closed first. It sorts a
// copy and leaves the caller's rows as they were.
QList<Tranche> tranchesOf(const TrancheRows& rows) {
    std::vector<TrancheRows::Row> bf = rows.broughtForward;
    std::stable_sort(bf.begin(), bf.end(), [](const TrancheRows::Row& a, const TrancheRows::Row& b) {
        if (a.isoDate != b.isoDate) return a.isoDate < b.isoDate;
        if (a.age != b.age) return a.age > b.age;
        return a.id < b.id;
    });
    QList<BroughtForward> list;
    for (const auto& r : bf) list.append({r.quantity, r.age});
    return positionTranches(rows.netBought, list);
}

// Why a run ended early. Any value but None makes CarryForward leave the transaction uncommitted,
// so the masters copied and the rows removed up to then are not kept.
enum class Stop { None, NoRecords, MissingPrices };

struct RunResult {
    Stop stop = Stop::None;
    QStringList missing;  // continuing futures without a closing price
};

// One carry forward, used for a single run() because its lists and price tables are filled once
// and not cleared. The caller must have attached the target schema and opened the transaction
// first; this class does neither.
class CarryRun {
public:
    CarryRun(RunContext& ctx, QString target, QString cfAccount, bool byClientCode)
        : m_ctx(ctx), m_db(*ctx.db), m_target(std::move(target)), m_cf(std::move(cfAccount)),
          m_byUcc(byClientCode), m_rateDate(vb::dateText(ctx.dateTo)), m_nextDate(vb::dateText(ctx.nextFirstDay)) {}

    // What the run is busy with, kept public so that CarryForward can name the step or the party
    // and series in the error text after an exception has left run().
    QString doing;

    // The order of steps matters. An earlier run's "E" rows must go before the positions are read,
    // since they would count as trades and net the expired positions to zero. Prices must be known
    // before anything is written, and the settlement is marked as carried last, in the same
    // transaction as the rows.
    RunResult run() {
        RunResult result;
        const QString sett = m_ctx.settlement;
        if (m_target != QLatin1String("main")) copyMasters();
        if (m_rerun) removeEarlierRun();

        step(QStringLiteral("listing the parties"));
        readParties();
        if (m_parties.empty()) {
            result.stop = Stop::NoRecords;
            return result;
        }
        readPositions();
        readPrices();

        // A continuing future is closed and re-opened at its closing price:
        // without one nothing is carried.
        for (const Position& p : m_positions) {
            // Options are not asked for a closing price here because they continue at their own
            // average price. Positions expiring on the rate date are priced later, one by one, in
            // writeRows.
            if (p.quantity == 0 || !p.expiry || *p.expiry <= m_ctx.dateTo || !isFuture(p)) continue;
            if (!m_rates.contains(p.series.toUpper())) {
                const QString line = p.name + QStringLiteral(" (") + p.series + QStringLiteral(")");
                // Several parties can hold the same future, so the line is added once per series
                // and not once per position.
                if (!result.missing.contains(line)) result.missing << line;
            }
        }
        if (!result.missing.isEmpty()) {
            result.stop = Stop::MissingPrices;
            return result;
        }

        if (m_ctx.progress) {
            const QString status = QStringLiteral("Processing For ") + sett;
            // The range is the number of parties, not of positions; writeRows moves the bar on
            // when the party changes.
            m_ctx.progress->start(status, 0, qint64(m_parties.size()));
            m_ctx.progress->setStatus(status);
        }
        writeRows();

        step(QStringLiteral("marking the open option positions"));
        // A false result is reported but does not stop the run: the margin is still carried and
        // the settlement still marked. An exception from it would abandon the whole run.
        if (!MarkOptionOpenPosition(m_ctx)) tell(m_ctx, QStringLiteral("Open position marking failed."), Icon::Critical);

        carryMargin();

        step(QStringLiteral("marking the settlement carried forward"));
        // CarryForward reads this value back at the next attempt: any number other than 0 makes it
        // ask for confirmation and remove the earlier rows first.
        m_db.exec(QStringLiteral("UPDATE main.Settlement SET CfPrc = -1 WHERE ExCode = ? AND SettCode = ?"),
                  {m_ctx.exchange, sett});
        return result;
    }

    void setRerun(bool rerun) { m_rerun = rerun; }

private:
    void step(const QString& what) { doing = what; }

    // The type is matched by its first three letters, case ignored. A type that is neither "FUT"
    // nor "OPT" takes the branches of the non-futures in writeRows, but without the intrinsic
    // value worked out for options.
    static bool isFuture(const Position& p) { return p.type.startsWith(QLatin1String("FUT"), Qt::CaseInsensitive); }
    static bool isOption(const Position& p) { return p.type.startsWith(QLatin1String("OPT"), Qt::CaseInsensitive); }

    // Puts the target schema before a table name. A statement that writes to the next settlement
    // must go through this, since a bare name would be looked up in this year's file first.
    QString t(const QString& table) const { return m_target + QLatin1Char('.') + table; }

    // The two files may differ in their columns, so the copy is limited to the names both have.
    // One list serves the INSERT and the SELECT alike, which keeps values and columns in step even
    // if the tables order them differently. Names are quoted because a column may be called by an
    // SQL keyword.
    QStringList sharedColumns(const QString& table) {
        auto columns = [&](const QString& schema) {
            QStringList names;
            QSqlQuery q = m_db.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table));
            while (q.next()) names << q.value(1).toString();
            return names;
        };
        const QStringList target = columns(m_target);
        QStringList shared;
        for (const QString& c : columns(QStringLiteral("main")))
            if (target.contains(c, Qt::CaseInsensitive)) shared << QLatin1Char('"') + c + QLatin1Char('"');
        return shared;
    }

    // The next year's file gets the exchange's series that outlive the rate
    // date and every product it does not have yet.
    void copyMasters() {
        step(QStringLiteral("copying the series and products into ") + m_ctx.targetYearDatabase);
        const QString scriptColumns = sharedColumns(QStringLiteral("Script")).join(QStringLiteral(", "));
        // The expiry must be later than the rate date: a series expiring on that day is closed in
        // this year's file and has nothing to carry. NOT EXISTS leaves rows the target already has
        // untouched, so the copy can be repeated.
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM main.Script s WHERE s.ExCode = ? "
                                 "AND CDate(s.ExpiryDate) > ? AND NOT EXISTS (SELECT 1 FROM %1 x "
                                 "WHERE x.ExCode = s.ExCode AND x.ScpCode = s.ScpCode)")
                      .arg(t(QStringLiteral("Script")), scriptColumns),
                  {m_ctx.exchange, iso(m_ctx.dateTo)});
        const QString productColumns = sharedColumns(QStringLiteral("ScriptEquity")).join(QStringLiteral(", "));
        // Unlike the series, the products are taken for all exchanges, as the statement has no
        // condition on ExCode besides the match against existing rows.
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM main.ScriptEquity s WHERE NOT EXISTS "
                                 "(SELECT 1 FROM %1 x WHERE x.ExCode = s.ExCode AND x.ScpCode = s.ScpCode)")
                      .arg(t(QStringLiteral("ScriptEquity")), productColumns));
    }

    // What an earlier run wrote: this settlement's "C" rows, the next
    // settlement's "B" rows and, on the exchanges whose expiries the run
    // closes by date, the "E" rows dated an expiry of the rate date's month.
    void removeEarlierRun() {
        step(QStringLiteral("removing the earlier carry forward"));
        m_db.exec(QStringLiteral("DELETE FROM main.Trade WHERE ExCode = ? AND SettCode = ? AND TrdFlag = 'C'"),
                  {m_ctx.exchange, m_ctx.settlement});
        // These rows live where the next settlement is kept, so the delete goes to the target
        // schema, while the "C" and "E" rows are removed from this year's file.
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE ExCode = ? AND SettCode = ? AND TrdFlag = 'B'")
                      .arg(t(QStringLiteral("Trade"))),
                  {m_ctx.exchange, m_ctx.nextSettlement});
        static const QStringList byExpiry = {QStringLiteral("NSE-FO"), QStringLiteral("BSE-FO"),
                                             QStringLiteral("MCX-FO")};
        if (byExpiry.contains(m_ctx.exchange, Qt::CaseInsensitive))
            m_db.exec(QStringLiteral("DELETE FROM main.Trade WHERE ExCode = ? AND SettCode = ? AND TrdFlag = 'E' "
                                     "AND CDate(TrdDate) IN (SELECT CDate(ExpiryDate) FROM main.Script "
                                     "WHERE ExCode = ? AND substr(CDate(ExpiryDate), 1, 7) = ?)"),
                      {m_ctx.exchange, m_ctx.settlement, m_ctx.exchange, iso(m_ctx.dateTo).left(7)});
    }

    // Parties of the settlement's "B", "T", "S" and "E" rows, in order of
    // group and code. The carry-forward account is the counter side of every
    // row the run writes: carrying its own position would write rows with the
    // account on both sides.
    void readParties() {
        // "C" rows are left out here and in readPositions, so a closing row written by a carry
        // forward does not count as a trade of the settlement.
        const QString flags = QStringLiteral("TrdFlag IN ('B', 'T', 'S', 'E')");
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT PtyCode, BrkCode FROM main.Party WHERE PtyCode IN "
                           "(SELECT Buyer FROM main.Trade WHERE ExCode = ? AND SettCode = ? AND %1 "
                           "UNION SELECT Seller FROM main.Trade WHERE ExCode = ? AND SettCode = ? AND %1) "
                           "ORDER BY \"Group\", PtyCode")
                .arg(flags),
            {m_ctx.exchange, m_ctx.settlement, m_ctx.exchange, m_ctx.settlement});
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (code.compare(m_cf, Qt::CaseInsensitive) == 0) continue;
            // The number stored is the party's place in the ordered list, so sorting positions by
            // it later reproduces the order of group and code. Keys are upper case because
            // readPositions looks up buyers and sellers in upper case.
            m_partyIndex.insert(code.toUpper(), int(m_parties.size()));
            m_parties.push_back({code, q.value(1).toString()});
        }
    }

    // One ordered pass over the settlement's rows of derivative series.
    void readPositions() {
        // Adds each trade to the position of its buyer and of its seller. The join leaves out
        // trades whose series has no row in Script, and a side that is not in the party list, such
        // as the carry-forward account, is passed over.
        step(QStringLiteral("reading the positions"));
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT t.TradeId, t.Buyer, t.Seller, t.Qty, t.BuyerPrice, t.SellerPrice, t.Ucc, "
                           "t.InsType, t.Multiplier, t.TrdFlag, t.TrdDate, t.DCount, s.ScpCode, s.ScpName, "
                           "s.ScpType, s.StrikePrice, s.ExpiryDate, s.NseSymbol "
                           "FROM main.Trade t JOIN main.Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                           "WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdFlag IN ('B', 'T', 'S', 'E') "
                           "ORDER BY t.TradeId"),
            {m_ctx.exchange, m_ctx.settlement});
        using Key = std::tuple<int, QString, QString, QString, double>;
        std::map<Key, int> index;
        while (q.next()) {
            const QString buyer = q.value(1).toString().toUpper();
            const QString seller = q.value(2).toString().toUpper();
            const double qty = q.value(3).toDouble();
            // When positions are not kept apart by client code the code is blank for all trades,
            // so they fall under one key and the rows written carry an empty Ucc.
            const QString ucc = m_byUcc ? q.value(6).toString() : QString();
            const QString insType = q.value(7).toString();
            const double multiplier = q.value(8).toDouble();
            const QString flag = q.value(9).toString().toUpper();
            const QString series = q.value(12).toString();

            // The key includes the option type and the multiplier, so trades in one series with
            // multipliers 1 and 50 stay two positions. The first trade by TradeId to reach a key
            // supplies the name, type, strike, expiry and symbol of its position; later ones add
            // quantity and amount.
            auto add = [&](const QString& partyKey, bool buys) {
                const auto found = m_partyIndex.constFind(partyKey);
                if (found == m_partyIndex.constEnd()) return;
                const Key key{*found, ucc.toUpper(), series.toUpper(), insType.toUpper(), multiplier};
                auto it = index.find(key);
                if (it == index.end()) {
                    Position p;
                    p.party = *found;
                    p.ucc = ucc;
                    p.series = series;
                    p.name = q.value(13).toString();
                    p.type = q.value(14).toString();
                    p.strike = q.value(15).toDouble();
                    p.insType = insType;
                    p.expiryText = q.value(16).toString();
                    p.expiry = vb::parseDate(p.expiryText);
                    p.multiplier = multiplier;
                    p.nseSymbol = q.value(17).toString();
                    it = index.emplace(key, int(m_positions.size())).first;
                    m_positions.push_back(p);
                }
                // Taken after the push_back above, which may move the vector's storage. For the
                // same reason the index keeps places in the vector and not pointers.
                Position& p = m_positions[size_t(it->second)];
                if (buys) {
                    p.quantity -= qty;
                    // The price is cut to four decimals before it is multiplied, so the amount
                    // agrees with the prices as this run writes them.
                    p.netAmt -= qty * price4(q.value(4).toDouble());
                } else {
                    p.quantity += qty;
                    p.netAmt += qty * price4(q.value(5).toDouble());
                }
                TrancheRows& tr = m_tranches[{*found, ucc.toUpper(), series.toUpper()}];
                const double bought = buys ? qty : -qty;
                if (flag == QLatin1String("B"))
                    tr.broughtForward.push_back({vb::toIsoDate(q.value(10).toString()), q.value(11).toInt(),
                                                 q.value(0).toLongLong(), bought});
                else
                    tr.netBought += bought;
            };
            add(buyer, true);
            if (seller != buyer) add(seller, false);
        }
        // The party comes first because writeRows counts progress by watching it change. A missing
        // expiry gives an empty text and sorts before any date. The order also settles in which
        // order the new trades are inserted.
        std::stable_sort(m_positions.begin(), m_positions.end(), [](const Position& a, const Position& b) {
            auto cmp = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive); };
            if (a.party != b.party) return a.party < b.party;
            if (int c = cmp(a.ucc, b.ucc)) return c < 0;
            if (int c = cmp(a.name, b.name)) return c < 0;
            if (int c = cmp(a.type, b.type)) return c < 0;
            if (a.strike != b.strike) return a.strike < b.strike;
            if (int c = cmp(a.insType, b.insType)) return c < 0;
            const QString ea = a.expiry ? iso(*a.expiry) : QString(), eb = b.expiry ? iso(*b.expiry) : QString();
            if (ea != eb) return ea < eb;
            return cmp(a.nseSymbol, b.nseSymbol) < 0;
        });
    }

    // The exchange's closing prices of the rate date by series, and the
    // underlyings' prices of the day by code and name (any exchange).
    void readPrices() {
        step(QStringLiteral("reading the closing rates"));
        {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT ScpCode, ScpRate FROM main.ScriptRate "
                                                   "WHERE ExCode = ? AND ScpDate = ? ORDER BY rowid"),
                                    {m_ctx.exchange, m_rateDate});
            while (q.next()) {
                const QString code = q.value(0).toString().toUpper();
                // With two rates for one series on the day, the row with the lower rowid is kept.
                // The underlyings below follow the same rule.
                if (!m_rates.contains(code)) m_rates.insert(code, q.value(1).toDouble());
            }
        }
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ScpCode, ScpName, ScpRate FROM main.ScriptRate "
                                               "WHERE ScpDate = ? ORDER BY rowid"),
                                {m_rateDate});
        while (q.next()) {
            // The control character between code and name keeps pairs apart that would otherwise
            // read the same, such as "AB" with "C" and "A" with "BC". underlying() must build its
            // key in the same way.
            const QString key = q.value(0).toString().toUpper() + QLatin1Char('\x1f') + q.value(1).toString().toUpper();
            if (!m_underlyings.contains(key)) m_underlyings.insert(key, q.value(2).toDouble());
        }
    }

    // Looks for the symbol first under the code "OPTSTK", then under the position's own type, and
    // takes the first hit. No result means no price at all, which is different from a stored price
    // of 0.
    std::optional<double> underlying(const Position& p) const {
        const QString name = p.nseSymbol.toUpper();
        for (const QString& code : {QStringLiteral("OPTSTK"), p.type.toUpper()}) {
            const auto it = m_underlyings.constFind(code + QLatin1Char('\x1f') + name);
            if (it != m_underlyings.constEnd()) return *it;
        }
        return std::nullopt;
    }

    void writeRows() {
        // One prepared statement for this settlement and one for the next. When no other year's
        // file is used both point at the same table, and the settlement code alone tells the rows
        // apart.
        QSqlQuery here = m_db.prepare(insertSql(QStringLiteral("main.Trade")));
        QSqlQuery there = m_db.prepare(insertSql(t(QStringLiteral("Trade"))));
        QSet<QString> repeatCodes = repeatBrokerageCodes();

        int lastParty = -1;
        qint64 done = 0;
        for (const Position& p : m_positions) {
            if (p.party != lastParty) {
                // Parties without positions do not appear in this loop, so the count can end short
                // of the maximum; the call after the loop fills the bar.
                if (lastParty >= 0 && m_ctx.progress) m_ctx.progress->setValue(++done);
                lastParty = p.party;
            }
            // Positions that are flat, have no readable expiry or expired before the rate date get
            // no row. What remains either continues after the rate date or expires on it.
            if (p.quantity == 0 || !p.expiry || *p.expiry < m_ctx.dateTo) continue;
            const PartyRow& party = m_parties[size_t(p.party)];
            step(QStringLiteral("party ") + party.code + QStringLiteral(", series ") + p.name);
            const bool netSold = p.quantity > 0;
            const double qty = std::abs(p.quantity);

            if (*p.expiry > m_ctx.dateTo) {
                double price = 0;
                if (isFuture(p)) {
                    // value() would give 0 for an unknown series, but run() has already stopped if
                    // a continuing future lacks its price.
                    price = price4(m_rates.value(p.series.toUpper()));
                    // Closed here: the party takes the opposite side.
                    insert(here, m_ctx.settlement, m_rateDate, QStringLiteral("C"), p, qty, price,
                           netSold ? party.code : m_cf, netSold ? m_cf : party.code, 0);
                } else {
                    // An option gets no closing row and is re-opened at its average. For example,
                    // 100 bought at 10 and 40 sold at 12 give quantity -60 and netAmt -1000 + 480
                    // = -520, so the price is 8.6667: the result of the part already sold is
                    // folded into it.
                    price = price4(p.netAmt / p.quantity);
                }
                // Re-opened in the next settlement on the party's own side.
                const QString buyer = netSold ? m_cf : party.code;
                const QString seller = netSold ? party.code : m_cf;
                // For a type 5 slab the age of the holding has to survive, so the position is
                // re-opened as one row per tranche with its age in DCount. Other parties get a
                // single row with DCount 0.
                if (repeatCodes.contains(party.brkCode.toUpper()) && !party.brkCode.isEmpty()) {
                    const auto found = m_tranches.find({p.party, p.ucc.toUpper(), p.series.toUpper()});
                    const QList<Tranche> tranches =
                        found == m_tranches.end() ? QList<Tranche>{} : tranchesOf(found->second);
                    for (const Tranche& tr : tranches) {
                        // A tranche is zero when trades closed it exactly, as with 50 brought
                        // forward and 50 sold since; it would otherwise become a trade without
                        // quantity.
                        if (tr.quantity == 0) continue;
                        insert(there, m_ctx.nextSettlement, m_nextDate, QStringLiteral("B"), p,
                               std::abs(tr.quantity), price, buyer, seller, tr.age);
                    }
                } else {
                    insert(there, m_ctx.nextSettlement, m_nextDate, QStringLiteral("B"), p, qty, price, buyer,
                           seller, 0);
                }
                continue;
            }

            // Expiring on the rate date: closed at the final price, an
            // option at its intrinsic value.
            std::optional<double> price;
            // The future is closed at the rate of its own series on this exchange, anything else
            // at the price of its underlying, which may come from another exchange's rows.
            if (isFuture(p)) {
                const auto it = m_rates.constFind(p.series.toUpper());
                if (it != m_rates.constEnd()) price = *it;
            } else {
                price = underlying(p);
            }
            // Unlike a continuing future without a price, this leaves out just the one position:
            // the user is told, no closing row is written for it, and the run can still be
            // committed.
            if (!price) {
                tell(m_ctx,
                     QStringLiteral("Excercise rate not found, pl. import settlement price again.\n") + p.name,
                     Icon::Critical);
                continue;
            }
            // The option type must have two letters, beginning with C for a call or P for a put.
            // With a strike of 100 and a price of 112.5 a call is worth 12.5 and a put 0; a type
            // of another form also stays at 0.
            if (isOption(p)) {
                const QString kind = p.insType.toUpper();
                double value = 0;
                if (kind.size() == 2 && kind.startsWith(QLatin1Char('C')) && *price > p.strike)
                    value = *price - p.strike;
                else if (kind.size() == 2 && kind.startsWith(QLatin1Char('P')) && *price < p.strike)
                    value = p.strike - *price;
                price = value;
            }
            const double value = price4(*price);
            // An option that expires worthless gets no row. The test comes after rounding, so a
            // value below half of the fourth decimal counts as 0 too.
            if (value > 0)
                insert(here, m_ctx.settlement, m_rateDate, QStringLiteral("E"), p, qty, value,
                       netSold ? party.code : m_cf, netSold ? m_cf : party.code, 0);
        }
        if (m_ctx.progress) m_ctx.progress->setValue(qint64(m_parties.size()));
    }

    // The placeholders must stay in the order of the values bound in insert(): 17 of them for 18
    // columns, as BillFlag is written as a literal 0 between Ucc and DCount.
    static QString insertSql(const QString& table) {
        return QStringLiteral("INSERT INTO %1 (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                              "ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, Ucc, "
                              "BillFlag, DCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
            .arg(table);
    }

    // The same price goes into Price, BuyerPrice and SellerPrice, so the row itself adds no
    // brokerage to either side. The caller picks the statement, and with it the file, to match the
    // settlement it passes.
    void insert(QSqlQuery& q, const QString& settlement, const QString& date, const QString& flag, const Position& p,
                double qty, double price, const QString& buyer, const QString& seller, int dayCount) {
        // Option type and client code are empty text, never Null.
        auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
        Database::execPrepared(q, {m_ctx.exchange, settlement, date, flag, p.type, text(p.insType), p.series, p.name,
                                   qty, price, p.multiplier, buyer, price, seller, price, text(p.ucc), dayCount});
    }

    // Reads the codes once for the whole run, in upper case, so that writeRows need not query per
    // party; BFTrade_Repeat answers the same question for a single party.
    QSet<QString> repeatBrokerageCodes() {
        QSet<QString> codes;
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT DISTINCT BrkCode FROM main.Brokerage WHERE ExCode = ? AND BrkType = 5"),
            {m_ctx.exchange});
        while (q.next()) codes.insert(q.value(0).toString().toUpper());
        return codes;
    }

    // The margin of the rate date becomes the next settlement's opening
    // credit, in the file that holds the next settlement.
    void carryMargin() {
        step(QStringLiteral("carrying the margin of ") + m_rateDate + QStringLiteral(" into ") +
             m_ctx.nextSettlement);
        const QString reg = t(QStringLiteral("MrgnReg"));
        // Clears the day's credits first, so a party or series that has no margin any more does
        // not keep the amount of an earlier run. The rows themselves stay and are filled again
        // below.
        m_db.exec(QStringLiteral("UPDATE %1 SET CrAmt = 0 WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?").arg(reg),
                  {m_ctx.exchange, m_ctx.nextSettlement, m_nextDate});
        struct Margin {
            QVariant party, series, name, rate, debit;
        };
        // All margins are read before the first write because source and target can be the same
        // table, and rows added during the read could otherwise turn up in it.
        std::vector<Margin> margins;
        {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt FROM main.MrgnReg "
                                                   "WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? ORDER BY rowid"),
                                    {m_ctx.exchange, m_ctx.settlement, m_rateDate});
            while (q.next()) margins.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        }
        QSqlQuery update = m_db.prepare(QStringLiteral("UPDATE %1 SET ScpMrgn = ?, CrAmt = ? WHERE ExCode = ? "
                                                       "AND SettCode = ? AND TrdDate = ? AND PtyCode = ? AND ScpCode = ?")
                                            .arg(reg));
        QSqlQuery add = m_db.prepare(QStringLiteral("INSERT INTO %1 (ExCode, SettCode, TrdDate, PtyCode, ScpCode, "
                                                    "ScpName, ScpMrgn, CrAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                         .arg(reg));
        for (const Margin& m : margins) {
            Database::execPrepared(update, {m.rate, m.debit, m_ctx.exchange, m_ctx.nextSettlement, m_nextDate,
                                            m.party, m.series});
            // An existing row for the party and series has taken the values, so nothing is
            // inserted; no row touched means there was none yet.
            if (update.numRowsAffected() > 0) continue;
            const QVariant credit = m.debit.isNull() ? QVariant() : QVariant(std::abs(m.debit.toDouble()));
            Database::execPrepared(add, {m_ctx.exchange, m_ctx.nextSettlement, m_nextDate, m.party, m.series, m.name,
                                         m.rate, credit});
        }
    }

    RunContext& m_ctx;
    Database& m_db;
    // "main" when the next settlement is in this year's file, else the name the other year's file
    // is attached under. It also decides whether masters are copied.
    QString m_target;
    QString m_cf;
    bool m_byUcc;
    bool m_rerun = false;
    // Both dates are kept as the text stored in the tables, because rates, margins and trades are
    // matched on and written with that text.
    QString m_rateDate;
    QString m_nextDate;
    std::vector<PartyRow> m_parties;
    QHash<QString, int> m_partyIndex;
    std::vector<Position> m_positions;
    // By party, client code and series, the latter two in upper case; writeRows has to look up
    // with the same casing.
    std::map<std::tuple<int, QString, QString>, TrancheRows> m_tranches;
    QHash<QString, double> m_rates;
    QHash<QString, double> m_underlyings;
};

// The canonical path resolves links and relative parts, so two spellings of one file compare
// equal. Qt returns it empty for a file that does not exist, and then the absolute paths are
// compared instead.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// Read from the exchange's own section under a prefixed key. Any answer but "Yes", a missing one
// included, puts all client codes of a party together.
bool positionsByClientCode(const RunContext& ctx) {
    return ReadINI(ctx.exchange, ctx.iniPrefix + QStringLiteral("MrgnUcc"), ctx.configPath)
               .compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

// Trimmed so that a value of blanks counts as not set; CarryForward refuses to run on an empty
// result, as each row written needs this account on one side.
QString carryForwardAccount(const RunContext& ctx) {
    return ReadINI(QStringLiteral("Setup"), QStringLiteral("CfCode"), ctx.configPath).trimmed();
}

// A database error is answered with false, so a caller cannot tell it from a party without such a
// slab.
bool BFTrade_Repeat(Database& db, const QString& exchange, const QString& party) {
    try {
        const QVariant found = db.scalar(
            QStringLiteral("SELECT 1 FROM Brokerage b JOIN Party p ON p.BrkCode = b.BrkCode "
                           "WHERE b.ExCode = ? AND b.BrkType = 5 AND p.PtyCode = ? LIMIT 1"),
            {exchange, party});
        return found.isValid();
    } catch (const DbError&) {
        return false;
    }
}

// Ages each brought-forward quantity by one and lets the net of the new trades (bought positive)
// close the oldest first. With 100 of age 2 and 50 of age 0, net -30 gives 70 of age 3 and 50 of
// age 1; net -120 uses up the 100 and leaves 30 of age 1. The quantities returned add up to the
// net plus all that was brought forward.
QList<Tranche> positionTranches(double netBought, const QList<BroughtForward>& broughtForward) {
    QList<Tranche> tranches;
    double n = netBought;
    auto sign = [](double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    for (const BroughtForward& b : broughtForward) {
        if (sign(b.quantity) != sign(n) || n == 0) {
            // The row is smaller than what is left to close, so it disappears and the remainder
            // goes on to the next row. Otherwise the row absorbs the remainder, and once n is 0
            // later rows pass through whole with their age raised.
            if (std::abs(b.quantity) < std::abs(n)) {
                n += b.quantity;
            } else {
                tranches.append({b.quantity + n, b.age + 1});
                n = 0;
            }
        } else if (b.age == 0) {
            // New trades in the same direction join a row of age 0, since both would come out with
            // age 1. Older rows are not mixed with them: 100 of age 2 with net +20 stays 100 of
            // age 3.
            tranches.append({b.quantity + n, 1});
            n = 0;
        } else {
            tranches.append({b.quantity, b.age + 1});
        }
    }
    // What no row took up is a holding opened by the new trades, perhaps in the opposite direction
    // after all brought-forward rows were closed. It starts at age 1.
    if (n != 0) tranches.append({n, 1});
    return tranches;
}

// Gives one party's tranches in a series as text, each as quantity, comma, age and a bar: 70 of
// age 3 and 50 of age 1 read "70,3|50,1|". Quantities are written without sign. The query needs no
// ORDER BY because tranchesOf sorts the rows.
QString BFTrade_DayCount(Database& db, const QString& exchange, const QString& settlement, const QString& party,
                         const QString& series, const QString& clientCode, bool byClientCode) {
    TrancheRows rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TradeId, Buyer, Qty, TrdFlag, TrdDate, DCount, Ucc FROM Trade "
                                         "WHERE ExCode = ? AND SettCode = ? AND ScpCode = ? AND (Buyer = ? OR Seller = ?) "
                                         "AND TrdFlag IN ('B', 'T', 'S', 'E')"),
                          {exchange, settlement, series, party, party});
    while (q.next()) {
        if (byClientCode && q.value(6).toString().compare(clientCode, Qt::CaseInsensitive) != 0) continue;
        const bool buys = q.value(1).toString().compare(party, Qt::CaseInsensitive) == 0;
        const double qty = q.value(2).toDouble();
        const double bought = buys ? qty : -qty;
        if (q.value(3).toString().compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            rows.broughtForward.push_back(
                {vb::toIsoDate(q.value(4).toString()), q.value(5).toInt(), q.value(0).toLongLong(), bought});
        else
            rows.netBought += bought;
    }
    QString text;
    for (const Tranche& tr : tranchesOf(rows))
        text += vb::CStr(std::abs(tr.quantity)) + QLatin1Char(',') + QString::number(tr.age) + QLatin1Char('|');
    return text;
}

// Returns Failed for a refused check, an early stop or an error, Declined when the user does not
// want to repeat, and Done after the commit. The cheap checks come first and write nothing, so the
// confirmation is asked when the run can really start.
StepOutcome CarryForward(RunContext& ctx) {
    Database& db = *ctx.db;
    const QString next = ctx.nextSettlement.trimmed();

    // Checks that stop before anything is written.
    if (!ctx.dateTo.isValid()) {
        tell(ctx, QStringLiteral("Invalid Date."), Icon::Critical);
        return StepOutcome::Failed;
    }
    if (next.isEmpty() || !ctx.nextFirstDay.isValid()) {
        tell(ctx, QStringLiteral("Next settlement not found: choose the settlement that receives the positions."),
             Icon::Critical);
        return StepOutcome::Failed;
    }
    if (next.compare(ctx.settlement.trimmed(), Qt::CaseInsensitive) == 0) {
        tell(ctx, QStringLiteral("Sauda can not c/f in same settlement."), Icon::Critical);
        return StepOutcome::Failed;
    }
    // The re-opened trades are dated the first day of the next settlement, which therefore has to
    // lie after the rate date; the same day is refused too.
    if (ctx.dateTo >= ctx.nextFirstDay) {
        tell(ctx, QStringLiteral("You can not c/f sauda in previous date."), Icon::Critical);
        return StepOutcome::Failed;
    }
    const QString otherYear = ctx.targetYearDatabase;
    if (!otherYear.isEmpty()) {
        const QFileInfo file(otherYear);
        if (!file.exists() || !file.isFile()) {
            tell(ctx,
                 QStringLiteral("The year file of %1 was not found: %2\nNothing was carried forward.")
                     .arg(ctx.yearCode, otherYear),
                 Icon::Critical);
            return StepOutcome::Failed;
        }
        if (sameFile(otherYear, db.path())) {
            tell(ctx,
                 QStringLiteral("The year %1 names this year's own file %2: choose the next year's file.\n"
                                "Nothing was carried forward.")
                     .arg(ctx.yearCode, otherYear),
                 Icon::Critical);
            return StepOutcome::Failed;
        }
    }
    const QString cfAccount = carryForwardAccount(ctx);
    if (cfAccount.isEmpty()) {
        tell(ctx,
             QStringLiteral("The carry-forward account is not set: set CfCode in the [Setup] section of Config.ini.\n"
                            "Nothing was carried forward."),
             Icon::Critical);
        return StepOutcome::Failed;
    }

    bool rerun = false;
    try {
        const QString rateDate = vb::dateText(ctx.dateTo);
        // One price of the exchange on that day is enough to pass here. Gaps for single series are
        // found later, by run() for continuing futures and by writeRows for expiring positions.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM ScriptRate WHERE ExCode = ? AND ScpDate = ? LIMIT 1"),
                       {ctx.exchange, rateDate})
                 .isValid()) {
            tell(ctx, QStringLiteral("Closing Rate For ") + rateDate + QStringLiteral(" Not Found."), Icon::Critical);
            return StepOutcome::Failed;
        }
        const QVariant done = db.scalar(QStringLiteral("SELECT CfPrc FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
                                        {ctx.exchange, ctx.settlement});
        // A settlement without a row, or with CfPrc Null or 0, counts as not yet carried.
        rerun = done.isValid() && done.toInt() != 0;
    } catch (const std::exception& e) {
        tell(ctx, errorText(e), Icon::Critical);
        return StepOutcome::Failed;
    }
    // Without a prompter nobody can be asked, and the repeat goes ahead.
    if (rerun && ctx.prompter && ctx.prompter->yesNo(QStringLiteral("C/f again ?"), Icon::Question,
                                                     ctx.applicationTitle) != Answer::Yes)
        return StepOutcome::Declined;

    CarryRun run(ctx, otherYear.isEmpty() ? QStringLiteral("main") : kTargetSchema, cfAccount,
                 positionsByClientCode(ctx));
    run.setRerun(rerun);
    RunResult result;
    QString failure;
    if (ctx.prompter) ctx.prompter->setBusy(true);
    {
        // Declared outside the try block so that it is destroyed after the Transaction, also when
        // an exception unwinds: the transaction must be over before the file can be detached. For
        // the same reason the file is attached before the transaction begins.
        Attachment attachment(db);
        try {
            if (!otherYear.isEmpty()) attachment.attach(otherYear);
            Transaction tx(db);
            result = run.run();
            if (result.stop == Stop::None) tx.commit();
        } catch (const std::exception& e) {
            // The message is only put together here and shown further down, when the transaction
            // has ended, the file is detached and the busy state is off.
            failure = errorText(e) + QStringLiteral("\n\nC/f Process of settlement ") + ctx.settlement +
                      QStringLiteral(": ") + run.doing + QLatin1Char('.');
        }
    }
    if (ctx.prompter) ctx.prompter->setBusy(false);

    if (!failure.isEmpty()) {
        if (ctx.progress) ctx.progress->finish();
        tell(ctx, failure, Icon::Critical);
        return StepOutcome::Failed;
    }
    // Both early stops happen before run() starts the progress display, so unlike the error path
    // above they have none to finish.
    switch (result.stop) {
    case Stop::NoRecords:
        tell(ctx, QStringLiteral("No Records Found !"), Icon::Exclamation);
        return StepOutcome::Failed;
    case Stop::MissingPrices:
        tell(ctx,
             QStringLiteral("Closing rate not found on %1 for the continuing futures below; nothing was carried "
                            "forward.\n")
                     .arg(vb::dateText(ctx.dateTo)) +
                 result.missing.join(QLatin1Char('\n')),
             Icon::Critical);
        return StepOutcome::Failed;
    case Stop::None:
        break;
    }
    tell(ctx, QStringLiteral("C/f Process Completed Sucessfully."), Icon::Information);
    if (ctx.progress) ctx.progress->finish();
    return StepOutcome::Done;
}

} // namespace quillon::settlement
