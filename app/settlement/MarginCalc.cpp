#include "MarginCalc.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "SqliteStatement.h"
#include "VB.h"

#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace quillon::settlement {

using namespace registers;

namespace {

RegisterCache::Margin& marginSettings(RunContext& ctx, const QDate& day) {
    RegisterCache& cache = cacheOf(ctx);
    RegisterCache::Margin& m = cache.margin;
    if (renewPart(m.lastDay, day)) {
        const QString prefix = ctx.iniPrefix;
        m.method = ReadINI(ctx.exchange, prefix + QStringLiteral("MrgnMethod"), ctx.configPath);
        if (m.method.isEmpty()) m.method = QStringLiteral("NetOS");
        m.ucc = ReadINI(ctx.exchange, prefix + QStringLiteral("MrgnUcc"), ctx.configPath);
        if (m.ucc.isEmpty()) m.ucc = QStringLiteral("No");
        // Written back once per run: the same values every day.
        for (const auto& [key, value] : {std::pair{QStringLiteral("MrgnMethod"), m.method},
                                         std::pair{QStringLiteral("MrgnUcc"), m.ucc}})
            if (!WriteINI(ctx.exchange, prefix + key, value, ctx.configPath))
                fail(QStringLiteral("Margin: Config.ini [%1] %2 could not be written to %3.")
                         .arg(ctx.exchange, prefix + key, ctx.configPath));
        m.percentText = ReadINI(ctx.exchange, prefix + QStringLiteral("MrgnPrcnt"), ctx.configPath);
    }
    return m;
}

QDate lastDayOf(RunContext& ctx) {
    if (ctx.settlementLastDay.isValid()) return ctx.settlementLastDay;
    const QVariant to = ctx.db->scalar(QStringLiteral("SELECT SettDtTo FROM Settlement WHERE ExCode = ? AND "
                                                      "SettCode = ?"),
                                       {ctx.exchange, ctx.settlement});
    return storedDate(to.toString()).value_or(QDate());
}

// A value as SQLite holds it (Null, an integer or a real), with SQLite's
// arithmetic: integers add as integers unless that overflows, anything
// with a real adds as reals, and Null, or a result that is not a number,
// makes Null.
struct Num {
    enum Kind : unsigned char { Null, Int, Real, Other } kind = Null;
    qint64 i = 0;
    double r = 0;

    static Num of(const SqliteStatement& q, int column) {
        const QVariant v = q.value(column);
        switch (v.typeId()) {
        case QMetaType::UnknownType: return {};
        case QMetaType::LongLong: return {Int, v.toLongLong(), 0};
        case QMetaType::Double: return {Real, 0, v.toDouble()};
        default: return {Other, 0, q.number(column)};
        }
    }
    // The value as a column read as a double gives it (0 for Null).
    double real() const { return kind == Int ? double(i) : r; }
    bool isNull() const { return kind == Null; }
};

Num realResult(double v) { return std::isnan(v) ? Num{} : Num{Num::Real, 0, v}; }

Num plus(const Num& a, const Num& b) {
    if (a.isNull() || b.isNull()) return {};
    qint64 sum = 0;
    if (a.kind == Num::Int && b.kind == Num::Int && !__builtin_add_overflow(a.i, b.i, &sum)) return {Num::Int, sum, 0};
    return realResult(a.real() + b.real());
}

Num minus(const Num& a, const Num& b) {
    if (a.isNull() || b.isNull()) return {};
    qint64 diff = 0;
    if (a.kind == Num::Int && b.kind == Num::Int && !__builtin_sub_overflow(a.i, b.i, &diff))
        return {Num::Int, diff, 0};
    return realResult(a.real() - b.real());
}

// COALESCE(a + b, a, b), the carried sum and the day's: Null only when both are.
Num added(const Num& a, const Num& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    return plus(a, b);
}

// SQLite's NOCASE: only the ASCII letters fold, byte by byte.
int compareNoCase(const QByteArray& a, const QByteArray& b) {
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    const qsizetype n = std::min(a.size(), b.size());
    const auto* x = reinterpret_cast<const unsigned char*>(a.constData());
    const auto* y = reinterpret_cast<const unsigned char*>(b.constData());
    qsizetype k = 0;
    while (k < n && x[k] != 0 && fold(x[k]) == fold(y[k])) ++k;
    if (k < n) return fold(x[k]) - fold(y[k]);
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// SQLite's BINARY: the bytes, then the length.
int compareBinary(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    if (const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0; c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool isAscii(const QByteArray& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The text upper case as QString::toUpper makes it, in UTF-8 (ASCII
// directly).
QByteArray upperKey(const QByteArray& text) {
    if (!isAscii(text)) return QString::fromUtf8(text).toUpper().toUtf8();
    QByteArray up = text;
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return up;
}

// sameText of two UTF-8 texts (ASCII directly).
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (isAscii(a) && isAscii(b)) return qstrnicmp(a.constData(), a.size(), b.constData(), b.size()) == 0;
    return sameText(QString::fromUtf8(a), QString::fromUtf8(b));
}

// A position's key, compared as its columns group: the group, party, series
// name and code ignoring ASCII case, the trade type and client code byte by
// byte.
struct PositionKey {
    QByteArray group, party, type, scpName, scpCode, ucc;
};

struct PositionOrder {
    bool operator()(const PositionKey& a, const PositionKey& b) const {
        if (const int c = compareNoCase(a.group, b.group)) return c < 0;
        if (const int c = compareNoCase(a.party, b.party)) return c < 0;
        if (const int c = compareBinary(a.type, b.type)) return c < 0;
        if (const int c = compareNoCase(a.scpName, b.scpName)) return c < 0;
        if (const int c = compareNoCase(a.scpCode, b.scpCode)) return c < 0;
        return compareBinary(a.ucc, b.ucc) < 0;
    }
};

struct PositionSums {
    Num sellQty, buyQty, sellAmt, buyAmt, rated;
    QByteArray scpKey;  // the series code, upper case
    QByteArray rowKey;  // party and series code, upper case, as the register rows are matched
};

struct Entry {
    const PositionKey* position = nullptr;  // the entry's first position
    const QByteArray* rowKey = nullptr;
    double margin = 0, percent = 0;
};

// The party and series being written, for the message of an error.
struct Doing {
    const QByteArray* party = nullptr;
    const QByteArray* scpCode = nullptr;
    QString text() const {
        if (!party) return {};
        return QStringLiteral(", party %1, series %2").arg(QString::fromUtf8(*party), QString::fromUtf8(*scpCode));
    }
};

} // namespace

// The positions carried within a run, in the order the entries are formed in.
struct RegisterCache::Margin::Positions {
    std::map<PositionKey, PositionSums, PositionOrder> rows;
};

namespace {


void calculate(RunContext& ctx, const QDate& day, QString& doing) {
    Database& db = *ctx.db;
    const QString dayText = vb::dateText(day);
    if (ctx.progress) ctx.progress->setStatus(QStringLiteral("Calc. Margin For '%1' ...").arg(dayText));
    const RegisterCache::Margin& settings = marginSettings(ctx, day);
    if (settings.method == QLatin1String("Exch")) {
        if (ctx.progress) ctx.progress->setStatus(QStringLiteral("Calc. Margin For '%1' Completed.").arg(dayText));
        return;
    }
    double fallback = 0;
    if (!settings.percentText.trimmed().isEmpty()) {
        const std::optional<double> p = vb::numericValue(settings.percentText);
        if (!p)
            fail(QStringLiteral("Margin: Config.ini [%1] %2MrgnPrcnt is not a number: \"%3\".")
                     .arg(ctx.exchange, ctx.iniPrefix, settings.percentText));
        fallback = *p;
    }
    const bool m2m = settings.method == QLatin1String("M2MValue");
    const bool byUcc = settings.ucc == QLatin1String("Yes");
    const bool lastDay = day == lastDayOf(ctx);
    const bool credits = !lastDay;
    const QString nextText = vb::dateText(day.addDays(1));

    Transaction tx(db);
    // The day's debits are worked out again: a row of the day without a
    // credit goes; the rows left and the next date's credits are compared
    // below with what they hold, and written only where that changes.
    db.exec(QStringLiteral("DELETE FROM MrgnReg WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                           "COALESCE(CrAmt, 0) = 0"),
            {ctx.exchange, ctx.settlement, dayText});

    // Position rows: each trade once for its buyer and, when another party,
    // once for its seller; a party on both sides of a row nets it out. Each
    // leg carries its price (the closing rate is looked up once per leg, not
    // once per use). The sums are added to a TEMP table keyed (and so
    // ordered) as the positions are grouped, which inside a brokerage run
    // carries them from one day to the next, so each trade is read once a
    // run: a day adds the trades dated after the day carried up to it, and
    // the settlement's last day those without a date too. Outside a run
    // every day is read from the start.
    RegisterCache& cache = cacheOf(ctx);
    RegisterCache::Margin& carry = cache.margin;
    const QString carriedAs = settings.method + QLatin1Char('/') + settings.ucc;
    const bool carried = cache.inRun && carry.carriedTo.isValid() && carry.positions && day > carry.carriedTo &&
                         carry.carriedAs == carriedAs;
    const QDate from = carried ? carry.carriedTo : QDate();
    if (!carried) {
        // When every trade's date is the stored "dd/mm/yyyy" text of its
        // day, the days after the first are read by that text (indexed);
        // otherwise each day compares every trade's date.
        carry.exactDates =
            cache.inRun && !db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Trade WHERE ExCode = ? AND "
                                                     "SettCode = ? AND TrdFlag IN ('B', 'T', 'E', 'S') AND NOT "
                                                     "COALESCE(TrdDate = strftime('%d/%m/%Y', CDate(TrdDate)), 0))"),
                                      {ctx.exchange, ctx.settlement})
                                  .toBool();
    }
    // The positions carried from the day before (or none). They go back to
    // the cache only once the day is committed, so a day that fails leaves
    // nothing carried and the next call reads from the start.
    std::shared_ptr<RegisterCache::Margin::Positions> held =
        carried ? std::exchange(carry.positions, nullptr) : std::make_shared<RegisterCache::Margin::Positions>();
    carry.positions.reset();
    carry.carriedTo = QDate();
    auto& positions = held->rows;
    // The party and series being written, named by an error (while the
    // positions it points into still stand).
    Doing at;
    struct Note {
        const Doing& at;
        QString& text;
        int unwinding = std::uncaught_exceptions();
        ~Note() {
            if (std::uncaught_exceptions() > unwinding) text = at.text();
        }
    } note{at, doing};

    QStringList dayTexts;  // the days read by their text
    QString dated;
    if (carried && !lastDay && carry.exactDates) {
        for (QDate d = from.addDays(1); d <= day; d = d.addDays(1)) dayTexts << vb::dateText(d);
        QStringList marks(dayTexts.size(), QStringLiteral("?"));
        dated = QStringLiteral(" AND t.TrdDate IN (%1)").arg(marks.join(QStringLiteral(", ")));
    } else if (carried && lastDay) {
        dated = QStringLiteral(" AND (CDate(t.TrdDate) > ? OR CDate(t.TrdDate) IS NULL)");
    } else if (carried) {
        dated = QStringLiteral(" AND CDate(t.TrdDate) > ? AND CDate(t.TrdDate) <= ?");
    } else if (!lastDay) {
        dated = QStringLiteral(" AND CDate(t.TrdDate) <= ?");
    }
    // Position rows: each trade once for its buyer and, when another party,
    // once for its seller; a party on both sides of a row nets it out. Each
    // leg carries its price (the closing rate is looked up once per leg, not
    // once per use). The day's sums are added to the positions carried,
    // keyed (and so ordered) as the positions are grouped: a day adds the
    // trades dated after the day carried up to it, and the settlement's last
    // day those without a date too. Outside a run every day is read from the
    // start.
    const QString rate = QStringLiteral("(SELECT r.ScpRate FROM ScriptRate r WHERE r.ExCode = t.ExCode AND "
                                        "r.ScpCode = t.ScpCode AND r.ScpDate = t.TrdDate ORDER BY r.rowid LIMIT 1)");
    const QString ucc = byUcc ? QStringLiteral("COALESCE(t.Ucc, '')") : QStringLiteral("''");
    const QString legs = QStringLiteral(
        "SELECT t.Buyer AS P, t.TradeId AS Id, %2 AS SellPr, %3 AS BuyPr FROM Trade t WHERE t.ExCode = ? AND "
        "t.SettCode = ? AND t.TrdFlag IN ('B', 'T', 'E', 'S')%1 "
        "UNION ALL SELECT t.Seller, t.TradeId, %2, %3 FROM Trade t WHERE t.ExCode = ? AND t.SettCode = ? AND "
        "t.TrdFlag IN ('B', 'T', 'E', 'S') AND t.Seller <> t.Buyer%1")
                             .arg(dated, m2m ? rate : QStringLiteral("t.SellerPrice"),
                                  m2m ? QStringLiteral("NULL") : QStringLiteral("t.BuyerPrice"));
    // On M2M both sides use the one rate: the buyer's price is the seller's.
    const QString buyPrice = m2m ? QStringLiteral("l.SellPr") : QStringLiteral("l.BuyPr");
    const QString daySql =
        QStringLiteral(
            "SELECT p.\"Group\", p.PtyCode, substr(t.TrdType, 1, 3) AS TType, "
            "t.ScpName, t.ScpCode, %1 AS UccKey, "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty ELSE 0 END), SUM(CASE WHEN t.Buyer = l.P THEN t.Qty ELSE 0 END), "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty * (l.SellPr + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END), "
            "SUM(CASE WHEN t.Buyer = l.P THEN t.Qty * (%2 + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END), "
            "COUNT(%3) "
            "FROM (%4) l JOIN Trade t ON t.TradeId = l.Id "
            "JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
            "JOIN Party p ON p.PtyCode = l.P "
            "GROUP BY p.\"Group\", p.PtyCode, TType, t.ScpName, t.ScpCode, UccKey")
            .arg(ucc, buyPrice, m2m ? QStringLiteral("l.SellPr") : QStringLiteral("1"), legs);
    {
        SqliteStatement a(db, daySql);
        int at = 1;
        for (int leg = 0; leg < 2; ++leg) {
            a.bindText(at++, ctx.exchange);
            a.bindText(at++, ctx.settlement);
            if (!dayTexts.isEmpty()) {
                for (const QString& d : dayTexts) a.bindText(at++, d);
                continue;
            }
            if (carried) a.bindText(at++, from.toString(Qt::ISODate));
            if (!lastDay) a.bindText(at++, day.toString(Qt::ISODate));
        }
        static const char* const keyColumns[] = {"Grp", "PtyCode", "TType", "ScpName", "ScpCode", "UccKey"};
        while (a.next()) {
            // The key's columns must all hold a value.
            for (int c = 0; c < 6; ++c)
                if (a.isNull(c))
                    throw DbError(QStringLiteral("NOT NULL constraint failed: MrgnPos.%1")
                                      .arg(QLatin1String(keyColumns[c])));
            PositionKey key{a.bytes(0).toByteArray(), a.bytes(1).toByteArray(), a.bytes(2).toByteArray(),
                            a.bytes(3).toByteArray(), a.bytes(4).toByteArray(), a.bytes(5).toByteArray()};
            const Num sellQty = Num::of(a, 6), buyQty = Num::of(a, 7), sellAmt = Num::of(a, 8),
                      buyAmt = Num::of(a, 9), rated = Num::of(a, 10);
            const auto [it, isNew] = positions.try_emplace(std::move(key));
            PositionSums& sums = it->second;
            if (isNew) {
                sums = {sellQty, buyQty, sellAmt, buyAmt, rated, upperKey(it->first.scpCode), {}};
                sums.rowKey = upperKey(it->first.party) + '\x1f' + sums.scpKey;
            } else {
                sums.sellQty = added(sums.sellQty, sellQty);
                sums.buyQty = added(sums.buyQty, buyQty);
                sums.sellAmt = added(sums.sellAmt, sellAmt);
                sums.buyAmt = added(sums.buyAmt, buyAmt);
                sums.rated = plus(sums.rated, rated);
            }
        }
    }

    // The day's rate of each series (the first stored when there are several).
    QHash<QByteArray, double> rates;
    {
        SqliteStatement r(db, QStringLiteral("SELECT ScpCode, ScpMrgn FROM ScpMrgn WHERE ExCode = ? AND SettCode = ? "
                                             "AND TrdDate = ? ORDER BY ScpMrgnId"));
        r.bindText(1, ctx.exchange);
        r.bindText(2, ctx.settlement);
        r.bindText(3, dayText);
        while (r.next()) {
            const QByteArray code = upperKey(r.bytes(0).toByteArray());
            if (!rates.contains(code)) rates.insert(code, r.value(1).toDouble());
        }
    }

    // The positions up to the day, in the order the entries are formed in.
    std::vector<Entry> entries;
    // A position without any closing price under "M2MValue": the date gets
    // no margin at all, and the run names the series and date when it ends.
    bool noRate = false;
    static const QByteArray broker = QByteArrayLiteral("BROKER");
    for (const auto& [key, sums] : positions) {
        const double netQty = minus(sums.sellQty, sums.buyQty).real();
        if (netQty == 0) continue;
        const bool isBroker = sameBytes(key.group, broker);
        const bool option = isAscii(key.type)
                                ? key.type.size() >= 3 && qstrnicmp(key.type.constData(), 3, "OPT", 3) == 0
                                : beginsWith(QString::fromUtf8(key.type), QStringLiteral("OPT"));
        if (option && ((!isBroker && netQty < 0) || (isBroker && netQty > 0))) continue;
        if (entries.empty() || !sameBytes(entries.back().position->party, key.party) ||
            !sameBytes(entries.back().position->scpCode, key.scpCode))
            entries.push_back({&key, &sums.rowKey});
        Entry& e = entries.back();
        double percent = rates.value(sums.scpKey, 0.0);
        if (percent == 0) percent = fallback;
        if (percent == 0) continue;
        if (m2m && sums.rated.real() == 0) {
            const QString note = closingRateNotFound(QString::fromUtf8(key.scpName), dayText);
            if (!ctx.marginIncomplete.contains(note)) ctx.marginIncomplete << note;
            noRate = true;
            continue;
        }
        e.margin = money2(e.margin + money2(std::abs(minus(sums.sellAmt, sums.buyAmt).real() * percent / 100)));
        e.percent = percent;
    }

    // Without a closing price the date's debits and the next date's credits
    // are cleared below, and nothing is written in their place.
    if (noRate) entries.clear();

    // The date's rows left (those with a credit) and the next date's rows,
    // with the figures they hold. The first row of a party and series takes
    // its figures; any other row of the date keeps no debit (no credit on
    // the next date).
    struct Stored {
        qint64 rowid = 0;
        Num percent, amount;  // as stored
        const Entry* matched = nullptr;  // the position that matched it
    };
    struct Rows {
        std::vector<Stored> stored;
        // First row of each party and series, upper case: its place in
        // `stored`, or -1 with the rowid of a row inserted by this calculation.
        QHash<QByteArray, std::pair<qsizetype, qint64>> ids;
    };
    const auto rowsOf = [&](const QString& date, const QString& amountColumn) {
        Rows rows;
        SqliteStatement r(db, QStringLiteral("SELECT rowid, PtyCode, ScpCode, ScpMrgn, %1 FROM MrgnReg WHERE "
                                             "ExCode = ? AND SettCode = ? AND TrdDate = ? ORDER BY rowid")
                                  .arg(amountColumn));
        r.bindText(1, ctx.exchange);
        r.bindText(2, ctx.settlement);
        r.bindText(3, date);
        while (r.next()) {
            Stored stored;
            stored.rowid = r.value(0).toLongLong();
            stored.percent = Num::of(r, 3);
            stored.amount = Num::of(r, 4);
            const QByteArray key = upperKey(r.bytes(1).toByteArray()) + '\x1f' + upperKey(r.bytes(2).toByteArray());
            if (!rows.ids.contains(key)) rows.ids.insert(key, {qsizetype(rows.stored.size()), stored.rowid});
            rows.stored.push_back(stored);
        }
        return rows;
    };
    Rows today = rowsOf(dayText, QStringLiteral("DrAmt"));
    Rows next = credits ? rowsOf(nextText, QStringLiteral("CrAmt")) : Rows();
    SqliteStatement setDr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, DrAmt = ? WHERE rowid = ?"));
    SqliteStatement setCr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, CrAmt = ? WHERE rowid = ?"));
    SqliteStatement zeroDr(db, QStringLiteral("UPDATE MrgnReg SET DrAmt = 0 WHERE rowid = ?"));
    SqliteStatement zeroCr(db, QStringLiteral("UPDATE MrgnReg SET CrAmt = 0 WHERE rowid = ?"));
    SqliteStatement insert(db, QStringLiteral(
        "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.bindText(1, ctx.exchange);
    insert.bindText(2, ctx.settlement);
    const QByteArray dayBytes = dayText.toUtf8(), nextBytes = nextText.toUtf8();
    const auto set = [](SqliteStatement& st, double percent, double amount, qint64 rowid) {
        st.bindDouble(1, percent);
        st.bindDouble(2, amount);
        st.bind(3, QVariant(rowid));
        st.exec();
    };
    SqliteStatement lastRow(db, QStringLiteral("SELECT last_insert_rowid()"));
    const auto add = [&](const QByteArray& date, const Entry& e, double dr, double cr) {
        // Bound values stay bound between rows: the exchange and settlement once.
        insert.bindBytes(3, date);
        insert.bindBytes(4, e.position->party);
        insert.bindBytes(5, e.position->scpCode);
        insert.bindBytes(6, e.position->scpName);
        insert.bindDouble(7, e.percent);
        insert.bindDouble(8, dr);
        insert.bindDouble(9, cr);
        insert.exec();
        if (!lastRow.next()) throw DbError(QStringLiteral("no row was inserted"));
        const qint64 id = lastRow.value(0).toLongLong();
        lastRow.reset();
        return id;
    };
    // Gives a position's figures to its row of the date: noted for a stored
    // row, written at once to a row inserted by this calculation. False when
    // the date has no row for it.
    const auto give = [&](Rows& rows, SqliteStatement& st, const Entry& e) {
        const auto it = rows.ids.constFind(*e.rowKey);
        if (it == rows.ids.cend()) return false;
        if (it->first >= 0) rows.stored[size_t(it->first)].matched = &e;
        else set(st, e.percent, e.margin, it->second);
        return true;
    };
    for (const Entry& e : entries) {
        at = {&e.position->party, &e.position->scpCode};
        if (!give(today, setDr, e) && e.margin != 0)
            today.ids.insert(*e.rowKey, {-1, add(dayBytes, e, e.margin, 0.0)});
        if (!credits) continue;
        if (!give(next, setCr, e) && e.margin != 0)
            next.ids.insert(*e.rowKey, {-1, add(nextBytes, e, 0.0, e.margin)});
    }
    // A stored figure is left alone when it already holds the number to be
    // written (a text or Null is always written).
    const auto holds = [](const Num& stored, double value) {
        if (stored.kind != Num::Int && stored.kind != Num::Real) return false;
        const double v = stored.real();
        return v == value && std::signbit(v) == std::signbit(value);
    };
    const auto write = [&](const Rows& rows, SqliteStatement& st, SqliteStatement& zero) {
        for (const Stored& s : rows.stored) {
            if (s.matched) {
                if (holds(s.percent, s.matched->percent) && holds(s.amount, s.matched->margin)) continue;
                at = {&s.matched->position->party, &s.matched->position->scpCode};
                set(st, s.matched->percent, s.matched->margin, s.rowid);
            } else if (!holds(s.amount, 0.0)) {
                at = {};
                zero.bind(1, QVariant(s.rowid));
                zero.exec();
            }
        }
    };
    write(today, setDr, zeroDr);
    if (credits) write(next, setCr, zeroCr);
    tx.commit();
    if (cache.inRun) {
        carry.carriedTo = day;
        carry.carriedAs = carriedAs;
        carry.positions = std::move(held);
    }
    if (ctx.progress) ctx.progress->setStatus(QStringLiteral("Calc. Margin For '%1' Completed.").arg(dayText));
}

} // namespace

QString closingRateNotFound(const QString& seriesName, const QString& dayText) {
    return QStringLiteral("Closing rate not found for series : '%1', date : '%2'").arg(seriesName, dayText);
}

void CalcMargin(RunContext& ctx, const QDate& day) {
    if (!ctx.db) fail(QStringLiteral("Margin: no database is open."));
    QString doing;
    try {
        calculate(ctx, day, doing);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Margin Process Error : %1 (%2, settlement %3, date %4%5)")
                          .arg(e.text(), ctx.exchange, ctx.settlement, vb::dateText(day), doing));
    }
}

} // namespace quillon::settlement
