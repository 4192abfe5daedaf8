#include "MarginCalc.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "SqliteStatement.h"
#include "VB.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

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

// Appends a code in upper case (QString::toUpper) as UTF-8: ASCII byte by
// byte, any other text through QString.
void appendUpper(QByteArray& to, QByteArrayView utf8) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
        for (const char c : utf8) to.append(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    } else {
        to.append(QString::fromUtf8(utf8).toUpper().toUtf8());
    }
}
void appendUpper(QByteArray& to, const QString& text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : text) {
            const char a = char(c.unicode());
            to.append(a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a);
        }
    } else {
        to.append(text.toUpper().toUtf8());
    }
}

struct Entry {
    QString party, scpCode, scpName;
    double margin = 0, percent = 0;
};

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
    const bool carried = cache.inRun && carry.carriedTo.isValid() && day > carry.carriedTo &&
                         carry.carriedAs == carriedAs;
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS MrgnPos (Grp TEXT COLLATE NOCASE, PtyCode TEXT COLLATE "
                           "NOCASE, TType TEXT, ScpName TEXT COLLATE NOCASE, ScpCode TEXT COLLATE NOCASE, "
                           "UccKey TEXT, SellQty, BuyQty, SellAmt, BuyAmt, Rated, PRIMARY KEY (Grp, PtyCode, TType, "
                           "ScpName, ScpCode, UccKey)) WITHOUT ROWID"));
    if (!carried) {
        db.exec(QStringLiteral("DELETE FROM temp.MrgnPos"));
        carry.carriedTo = QDate();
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
    QStringList dayTexts;  // the days read by their text
    QString dated;
    if (carried && !lastDay && carry.exactDates) {
        for (QDate d = carry.carriedTo.addDays(1); d <= day; d = d.addDays(1)) dayTexts << vb::dateText(d);
        QStringList marks(dayTexts.size(), QStringLiteral("?"));
        dated = QStringLiteral(" AND t.TrdDate IN (%1)").arg(marks.join(QStringLiteral(", ")));
    } else if (carried && lastDay) {
        dated = QStringLiteral(" AND (CDate(t.TrdDate) > ? OR CDate(t.TrdDate) IS NULL)");
    } else if (carried) {
        dated = QStringLiteral(" AND CDate(t.TrdDate) > ? AND CDate(t.TrdDate) <= ?");
    } else if (!lastDay) {
        dated = QStringLiteral(" AND CDate(t.TrdDate) <= ?");
    }
    // The closing rate of a leg is its series' first stored rate of the
    // trade's date; each series and date of the trades read is looked up
    // once, into a TEMP table the legs then read (keyed, and so compared, as
    // the lookup compares them).
    const QString rate = QStringLiteral("(SELECT r.ScpRate FROM temp.MrgnRate r WHERE r.ScpCode = t.ScpCode AND "
                                        "r.ScpDate = t.TrdDate)");
    const auto bindDays = [&](SqliteStatement& st, int& at) {
        st.bindText(at++, ctx.exchange);
        st.bindText(at++, ctx.settlement);
        if (!dayTexts.isEmpty()) {
            for (const QString& d : dayTexts) st.bindText(at++, d);
            return;
        }
        if (carried) st.bindText(at++, carry.carriedTo.toString(Qt::ISODate));
        if (!lastDay) st.bindText(at++, day.toString(Qt::ISODate));
    };
    if (m2m) {
        db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS MrgnRate (ScpCode TEXT COLLATE NOCASE, ScpDate TEXT "
                               "COLLATE NOCASE, ScpRate, PRIMARY KEY (ScpCode, ScpDate)) WITHOUT ROWID"));
        db.exec(QStringLiteral("DELETE FROM temp.MrgnRate"));
        SqliteStatement fill(
            db, QStringLiteral("INSERT INTO temp.MrgnRate SELECT t.ScpCode, t.TrdDate, (SELECT r.ScpRate FROM "
                               "ScriptRate r WHERE r.ExCode = t.ExCode AND r.ScpCode = t.ScpCode AND r.ScpDate = "
                               "t.TrdDate ORDER BY r.rowid LIMIT 1) FROM Trade t WHERE t.ExCode = ? AND t.SettCode = ? "
                               "AND t.TrdFlag IN ('B', 'T', 'E', 'S') AND t.ScpCode IS NOT NULL AND t.TrdDate IS NOT "
                               "NULL%1 GROUP BY t.ScpCode, t.TrdDate")
                    .arg(dated));
        int at = 1;
        bindDays(fill, at);
        fill.exec();
    }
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
    // A sum adds as SUM does: Null only when both are.
    const auto plus = [](const char* c) {
        return QStringLiteral("%1 = COALESCE(%1 + excluded.%1, %1, excluded.%1)").arg(QLatin1String(c));
    };
    // A party is grouped by its row: PtyCode is unique (without regard to
    // case), so the row stands for its group and code at a cheaper sort.
    // The legs of a position reach its sums in the order the join feeds
    // them, whatever the keys (the sort keeps rows of equal keys in order).
    const QString addSql =
        QStringLiteral(
            "INSERT INTO temp.MrgnPos SELECT * FROM (SELECT p.\"Group\", p.PtyCode, substr(t.TrdType, 1, 3) AS TType, "
            "t.ScpName, t.ScpCode, %1 AS UccKey, "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty ELSE 0 END), SUM(CASE WHEN t.Buyer = l.P THEN t.Qty ELSE 0 END), "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty * (l.SellPr + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END), "
            "SUM(CASE WHEN t.Buyer = l.P THEN t.Qty * (%2 + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END), "
            "COUNT(%3) "
            "FROM (%4) l JOIN Trade t ON t.TradeId = l.Id "
            "JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
            "JOIN Party p ON p.PtyCode = l.P "
            "GROUP BY p.rowid, TType, t.ScpName, t.ScpCode, UccKey) WHERE true "
            "ON CONFLICT DO UPDATE SET %5")
            .arg(ucc, buyPrice, m2m ? QStringLiteral("l.SellPr") : QStringLiteral("1"), legs,
                 QStringList{plus("SellQty"), plus("BuyQty"), plus("SellAmt"), plus("BuyAmt"),
                             QStringLiteral("Rated = Rated + excluded.Rated")}
                     .join(QStringLiteral(", ")));
    {
        SqliteStatement a(db, addSql);
        int at = 1;
        for (int leg = 0; leg < 2; ++leg) bindDays(a, at);
        a.exec();
    }
    // The positions up to the day, in the order the entries are formed in.
    SqliteStatement q(db, QStringLiteral("SELECT PtyCode, Grp, ScpCode, ScpName, TType, UccKey, SellQty - BuyQty, "
                                         "SellAmt - BuyAmt, Rated FROM temp.MrgnPos "
                                         "ORDER BY Grp, PtyCode, TType, ScpName, ScpCode, UccKey"));

    // The day's rate of each series (the first stored when there are several).
    QHash<QString, double> rates;
    {
        QSqlQuery r = db.exec(QStringLiteral("SELECT ScpCode, ScpMrgn FROM ScpMrgn WHERE ExCode = ? AND SettCode = ? "
                                             "AND TrdDate = ? ORDER BY ScpMrgnId"),
                              {ctx.exchange, ctx.settlement, dayText});
        while (r.next()) {
            const QString code = r.value(0).toString().toUpper();
            if (!rates.contains(code)) rates.insert(code, r.value(1).toDouble());
        }
    }

    QList<Entry> entries;
    // A position without any closing price under "M2MValue": the date gets
    // no margin at all, and the run names the series and date when it ends.
    bool noRate = false;
    // Most positions need no text of their own: the group, type and codes
    // are first compared as the UTF-8 bytes SQLite holds them (ASCII letters
    // folded), and made into text only for a new entry, or where a byte
    // outside ASCII leaves the comparison to the text's own rules.
    const auto ascii = [](QByteArrayView b) {
        return std::all_of(b.begin(), b.end(), [](char c) { return uchar(c) < 0x80; });
    };
    const auto sameBytes = [](QByteArrayView a, QByteArrayView b) {
        return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
    };
    QByteArray entryParty, entryCode;      // the bytes of the last entry's first row
    QHash<QByteArray, double> percentOf;   // a series' rate by its code's bytes
    while (q.next()) {
        const auto textOf = [&q](int column) { return q.isNull(column) ? QString() : q.text(column); };
        const double netQty = q.number(6);
        if (netQty == 0) continue;
        const QByteArrayView group = q.bytes(1), type = q.bytes(4);
        const bool broker = ascii(group) ? qstrnicmp(group.data(), group.size(), "BROKER", 6) == 0
                                         : sameText(textOf(1), QStringLiteral("BROKER"));
        const bool option = ascii(type.first(std::min<qsizetype>(type.size(), 3)))
                                ? type.size() >= 3 && qstrnicmp(type.data(), 3, "OPT", 3) == 0
                                : beginsWith(textOf(4), QStringLiteral("OPT"));
        if (option && ((!broker && netQty < 0) || (broker && netQty > 0))) continue;
        const QByteArrayView party = q.bytes(0), scpCode = q.bytes(2);
        if (entries.isEmpty() ||
            !((sameBytes(party, entryParty) || sameText(entries.last().party, textOf(0))) &&
              (sameBytes(scpCode, entryCode) || sameText(entries.last().scpCode, textOf(2))))) {
            entries.append({textOf(0), textOf(2), textOf(3)});
            entryParty = party.toByteArray();
            entryCode = scpCode.toByteArray();
        }
        Entry& e = entries.last();
        auto known = percentOf.constFind(QByteArray::fromRawData(scpCode.data(), scpCode.size()));
        if (known == percentOf.cend())
            known = percentOf.insert(scpCode.toByteArray(), rates.value(textOf(2).toUpper(), 0.0));
        double percent = *known;
        if (percent == 0) percent = fallback;
        if (percent == 0) continue;
        if (m2m && q.number(8) == 0) {
            const QString note = closingRateNotFound(textOf(3), dayText);
            if (!ctx.marginIncomplete.contains(note)) ctx.marginIncomplete << note;
            noRate = true;
            continue;
        }
        e.margin = money2(e.margin + money2(std::abs(q.number(7) * percent / 100)));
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
        QVariant percent, amount;       // as stored
        const Entry* matched = nullptr;  // the position whose figures it takes
    };
    struct Rows {
        QList<Stored> stored;
        // First row of each party and series, upper case: its place in
        // `stored`, or -1 and its place in `added` for a row this
        // calculation adds.
        QHash<QByteArray, std::pair<qsizetype, qsizetype>> ids;
    };
    QByteArray key;  // of a party and series: both codes in upper case, as UTF-8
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
            stored.percent = r.value(3);
            stored.amount = r.value(4);
            key.resize(0);
            appendUpper(key, r.bytes(1));
            key.append('\x1f');
            appendUpper(key, r.bytes(2));
            if (!rows.ids.contains(key)) rows.ids.insert(key, {rows.stored.size(), 0});
            rows.stored.append(stored);
        }
        return rows;
    };
    Rows today = rowsOf(dayText, QStringLiteral("DrAmt"));
    Rows next = credits ? rowsOf(nextText, QStringLiteral("CrAmt")) : Rows();
    SqliteStatement setDr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, DrAmt = ? WHERE rowid = ?"));
    SqliteStatement setCr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, CrAmt = ? WHERE rowid = ?"));
    SqliteStatement zeroDr(db, QStringLiteral("UPDATE MrgnReg SET DrAmt = 0 WHERE rowid = ?"));
    SqliteStatement zeroCr(db, QStringLiteral("UPDATE MrgnReg SET CrAmt = 0 WHERE rowid = ?"));
    const auto set = [](SqliteStatement& st, double percent, double amount, qint64 rowid) {
        st.bindDouble(1, percent);
        st.bindDouble(2, amount);
        st.bind(3, QVariant(rowid));
        st.exec();
    };
    // The rows this calculation adds, in the order they are first needed; a
    // later position of the same party and series gives its figures to the
    // row before it is written. They are inserted together once every
    // position has been given, in that order (and so with the rowids one by
    // one inserts would take).
    struct Added {
        bool credit = false;     // a row of the next date
        const Entry* first = nullptr;  // names the row
        double percent = 0, amount = 0;
    };
    QList<Added> added;
    // Gives a position's figures to its row of the date: noted for a stored
    // row or a row to be added. False when the date has no row for it.
    const auto give = [&](Rows& rows, const Entry& e) {
        const auto it = rows.ids.constFind(key);
        if (it == rows.ids.cend()) return false;
        if (it->first >= 0) {
            rows.stored[it->first].matched = &e;
        } else {
            Added& a = added[it->second];
            a.percent = e.percent;
            a.amount = e.margin;
        }
        return true;
    };
    const auto add = [&](Rows& rows, const Entry& e, bool credit) {
        rows.ids.insert(key, {-1, added.size()});
        added.append({credit, &e, e.percent, e.margin});
    };
    for (const Entry& e : entries) {
        key.resize(0);
        appendUpper(key, e.party);
        key.append('\x1f');
        appendUpper(key, e.scpCode);
        if (!give(today, e) && e.margin != 0) add(today, e, false);
        if (!credits) continue;
        if (!give(next, e) && e.margin != 0) add(next, e, true);
    }
    {
        // Up to `batch` rows a statement.
        constexpr qsizetype batch = 50;
        const auto insertSql = [](qsizetype rows) {
            QString sql = QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, "
                                         "ScpMrgn, DrAmt, CrAmt) VALUES ");
            for (qsizetype k = 0; k < rows; ++k)
                sql += k ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
            return sql;
        };
        const QByteArray exchange = ctx.exchange.toUtf8(), settlement = ctx.settlement.toUtf8();
        const QByteArray dayBytes = dayText.toUtf8(), nextBytes = nextText.toUtf8();
        std::unique_ptr<SqliteStatement> full, rest, one;
        const auto insertRows = [&](std::unique_ptr<SqliteStatement>& st, qsizetype from, qsizetype n) {
            if (!st) st = std::make_unique<SqliteStatement>(db, insertSql(n));
            int p = 1;
            for (qsizetype k = from; k < from + n; ++k) {
                const Added& a = added[k];
                st->bindBytes(p++, exchange);
                st->bindBytes(p++, settlement);
                st->bindBytes(p++, a.credit ? nextBytes : dayBytes);
                st->bindText(p++, a.first->party);
                st->bindText(p++, a.first->scpCode);
                st->bindText(p++, a.first->scpName);
                st->bindDouble(p++, a.percent);
                st->bindDouble(p++, a.credit ? 0.0 : a.amount);
                st->bindDouble(p++, a.credit ? a.amount : 0.0);
            }
            st->exec();
        };
        for (qsizetype from = 0; from < added.size(); from += batch) {
            const qsizetype n = std::min(batch, added.size() - from);
            try {
                insertRows(n == batch ? full : rest, from, n);
            } catch (const DbError&) {
                // The statement's rows are undone: they go again one by one,
                // so the error names the row that fails.
                for (qsizetype k = from; k < from + n; ++k) {
                    const Entry& e = *added[k].first;
                    doing = QStringLiteral(", party %1, series %2").arg(e.party, e.scpCode);
                    insertRows(one, k, 1);
                }
                doing.clear();
                throw;
            }
        }
    }
    // A stored figure is left alone when it already holds the number to be
    // written (a text or Null is always written).
    const auto holds = [](const QVariant& stored, double value) {
        const int type = stored.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong) return false;
        const double v = stored.toDouble();
        return v == value && std::signbit(v) == std::signbit(value);
    };
    const auto write = [&](const Rows& rows, SqliteStatement& st, SqliteStatement& zero) {
        for (const Stored& s : rows.stored) {
            if (const Entry* e = s.matched) {
                if (holds(s.percent, e->percent) && holds(s.amount, e->margin)) continue;
                doing = QStringLiteral(", party %1, series %2").arg(e->party, e->scpCode);
                set(st, e->percent, e->margin, s.rowid);
            } else if (!holds(s.amount, 0.0)) {
                doing.clear();
                zero.bind(1, QVariant(s.rowid));
                zero.exec();
            }
        }
    };
    write(today, setDr, zeroDr);
    if (credits) write(next, setCr, zeroCr);
    if (!cache.inRun) db.exec(QStringLiteral("DELETE FROM temp.MrgnPos"));
    tx.commit();
    if (cache.inRun) {
        carry.carriedTo = day;
        carry.carriedAs = carriedAs;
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
