#include "MarginCalc.h"

#include "IniFile.h"
#include "RegisterCalc.h"
#include "SqliteStatement.h"
#include "VB.h"

#include <QSqlQuery>
#include <cmath>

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
    db.exec(QStringLiteral("UPDATE MrgnReg SET DrAmt = 0 WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?"),
            {ctx.exchange, ctx.settlement, dayText});
    if (credits)
        db.exec(QStringLiteral("UPDATE MrgnReg SET CrAmt = 0 WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?"),
                {ctx.exchange, ctx.settlement, nextText});
    db.exec(QStringLiteral("DELETE FROM MrgnReg WHERE ExCode = ? AND SettCode = ? AND TrdDate = ? AND "
                           "COALESCE(DrAmt, 0) = 0 AND COALESCE(CrAmt, 0) = 0"),
            {ctx.exchange, ctx.settlement, dayText});

    // Position rows: each trade once for its buyer and, when another party,
    // once for its seller; a party on both sides of a row nets it out.
    const QString price = m2m ? QStringLiteral("(SELECT r.ScpRate FROM ScriptRate r WHERE r.ExCode = t.ExCode AND "
                                               "r.ScpCode = t.ScpCode AND r.ScpDate = t.TrdDate ORDER BY r.rowid "
                                               "LIMIT 1)")
                              : QString();
    const QString sellPrice = m2m ? price : QStringLiteral("t.SellerPrice");
    const QString buyPrice = m2m ? price : QStringLiteral("t.BuyerPrice");
    const QString ucc = byUcc ? QStringLiteral("COALESCE(t.Ucc, '')") : QStringLiteral("''");
    const QString legs = QStringLiteral(
        "SELECT t.Buyer AS P, t.TradeId AS Id FROM Trade t WHERE t.ExCode = ? AND t.SettCode = ? AND "
        "t.TrdFlag IN ('B', 'T', 'E', 'S')%1 "
        "UNION ALL SELECT t.Seller, t.TradeId FROM Trade t WHERE t.ExCode = ? AND t.SettCode = ? AND "
        "t.TrdFlag IN ('B', 'T', 'E', 'S') AND t.Seller <> t.Buyer%1")
                             .arg(lastDay ? QString() : QStringLiteral(" AND CDate(t.TrdDate) <= ?"));
    const QString sql =
        QStringLiteral(
            "SELECT p.PtyCode, p.\"Group\", t.ScpCode, t.ScpName, substr(t.TrdType, 1, 3) AS TType, %1 AS UccKey, "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty ELSE 0 END) - SUM(CASE WHEN t.Buyer = l.P THEN t.Qty ELSE 0 END), "
            "SUM(CASE WHEN t.Seller = l.P THEN t.Qty * (%2 + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END) - "
            "SUM(CASE WHEN t.Buyer = l.P THEN t.Qty * (%3 + COALESCE(s.StrikePrice, 0)) * t.Multiplier ELSE 0 END), "
            "COUNT(%4) "
            "FROM (%5) l JOIN Trade t ON t.TradeId = l.Id "
            "JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
            "JOIN Party p ON p.PtyCode = l.P "
            "GROUP BY p.PtyCode, p.\"Group\", t.ScpCode, t.ScpName, TType, UccKey "
            "ORDER BY p.\"Group\", p.PtyCode, TType, t.ScpName, t.ScpCode, UccKey")
            .arg(ucc, sellPrice, buyPrice, m2m ? price : QStringLiteral("1"), legs);
    // Read through SQLite's own interface: a settlement holds many
    // positions, and QtSql's conversions cost more than the rows.
    SqliteStatement q(db, sql);
    {
        int at = 1;
        for (int leg = 0; leg < 2; ++leg) {
            q.bindText(at++, ctx.exchange);
            q.bindText(at++, ctx.settlement);
            if (!lastDay) q.bindText(at++, day.toString(Qt::ISODate));
        }
    }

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
    while (q.next()) {
        const auto textOf = [&q](int column) { return q.isNull(column) ? QString() : q.text(column); };
        const QString party = textOf(0);
        const bool broker = sameText(textOf(1), QStringLiteral("BROKER"));
        const QString scpCode = textOf(2);
        const QString scpName = textOf(3);
        const QString type = textOf(4);
        const double netQty = q.number(6);
        if (netQty == 0) continue;
        if (beginsWith(type, QStringLiteral("OPT")) && ((!broker && netQty < 0) || (broker && netQty > 0))) continue;
        if (entries.isEmpty() || !sameText(entries.last().party, party) || !sameText(entries.last().scpCode, scpCode))
            entries.append({party, scpCode, scpName});
        Entry& e = entries.last();
        double percent = rates.value(scpCode.toUpper(), 0.0);
        if (percent == 0) percent = fallback;
        if (percent == 0) continue;
        if (m2m && q.number(8) == 0)
            fail(QStringLiteral("Margin process incomplete.\nClosing rate not found for series : '%1', date : '%2'")
                     .arg(scpName, dayText));
        e.margin = money2(e.margin + money2(std::abs(q.number(7) * percent / 100)));
        e.percent = percent;
    }

    // The date's rows left (those with a credit) and the next date's rows.
    auto rowsOf = [&](const QString& date) {
        QHash<QString, qint64> ids;
        SqliteStatement r(db, QStringLiteral("SELECT rowid, PtyCode, ScpCode FROM MrgnReg WHERE ExCode = ? AND "
                                             "SettCode = ? AND TrdDate = ? ORDER BY rowid"));
        r.bindText(1, ctx.exchange);
        r.bindText(2, ctx.settlement);
        r.bindText(3, date);
        while (r.next()) {
            const QString key = r.text(1).toUpper() + QLatin1Char('\x1f') + r.text(2).toUpper();
            if (!ids.contains(key)) ids.insert(key, qint64(r.value(0).toLongLong()));
        }
        return ids;
    };
    QHash<QString, qint64> today = rowsOf(dayText);
    QHash<QString, qint64> next = credits ? rowsOf(nextText) : QHash<QString, qint64>();
    SqliteStatement setDr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, DrAmt = ? WHERE rowid = ?"));
    SqliteStatement setCr(db, QStringLiteral("UPDATE MrgnReg SET ScpMrgn = ?, CrAmt = ? WHERE rowid = ?"));
    SqliteStatement insert(db, QStringLiteral(
        "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const auto set = [](SqliteStatement& st, double percent, double amount, qint64 rowid) {
        st.bindDouble(1, percent);
        st.bindDouble(2, amount);
        st.bind(3, QVariant(rowid));
        st.exec();
    };
    SqliteStatement lastRow(db, QStringLiteral("SELECT last_insert_rowid()"));
    const auto add = [&](const QString& date, const Entry& e, double dr, double cr) {
        const QVariantList values = {ctx.exchange, ctx.settlement, date, e.party, e.scpCode, e.scpName,
                                     e.percent, dr, cr};
        for (int i = 0; i < values.size(); ++i) insert.bind(i + 1, values[i]);
        insert.exec();
        if (!lastRow.next()) throw DbError(QStringLiteral("no row was inserted"));
        const qint64 id = lastRow.value(0).toLongLong();
        lastRow.reset();
        return id;
    };
    for (const Entry& e : entries) {
        doing = QStringLiteral(", party %1, series %2").arg(e.party, e.scpCode);
        const QString key = e.party.toUpper() + QLatin1Char('\x1f') + e.scpCode.toUpper();
        if (const auto it = today.constFind(key); it != today.cend()) {
            set(setDr, e.percent, e.margin, *it);
        } else if (e.margin != 0) {
            today.insert(key, add(dayText, e, e.margin, 0.0));
        }
        if (!credits) continue;
        if (const auto it = next.constFind(key); it != next.cend()) {
            set(setCr, e.percent, e.margin, *it);
        } else if (e.margin != 0) {
            next.insert(key, add(nextText, e, 0.0, e.margin));
        }
    }
    tx.commit();
    if (ctx.progress) ctx.progress->setStatus(QStringLiteral("Calc. Margin For '%1' Completed.").arg(dayText));
}

} // namespace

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
