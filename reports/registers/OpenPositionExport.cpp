/*
 * Turns the trades of one settlement into a comma-separated file of quantities to deliver or
 * receive. Export_OPosition builds one SQL statement, extended in several places for the gross
 * form, reads all its rows, and then turns them into lines in memory; the file is written only at
 * the end. In the gross form a running group also sums what consecutive client rows show against
 * the same opposite party and product, and flush writes those sums whenever that pair changes.
 * Throughout, a positive quantity means deliver and a negative one receive.
 */
#include "registers/OpenPositionExport.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "registers/TradeExport.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace quillon::reports::registers {

namespace {

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A quantity as the file carries it; never "-0".
QString qty(double value) {
    // Negative zero also compares equal to 0, so it is replaced by plain 0.0 here.
    return vb::CStr(value == 0 ? 0.0 : value);
}

// netQty is sold minus bought. oppPty, bQty and sQty are filled only in the gross form, where
// purchases are held as a negative bQty and sales as a positive sQty.
struct PositionRow {
    QString scpCode, scpName, nseShort, isin, ptyCode, oppPty;
    double netQty = 0, bQty = 0, sQty = 0;
};

} // namespace

bool tradeForTradeSeries(const QString& nseShort) {
    const QString s = nseShort.trimmed().toUpper();
    return s == QLatin1String("Z") || s == QLatin1String("T") || s == QLatin1String("BE");
}

QString openPositionFileName(const QString& exCode, const QString& settCode) {
    QString name = exCode.left(1) + settCode;
    // Exchange "NSE-EQ" with settlement "12/05" gives "N12_05.txt"; left as it is, the slash would
    // be taken as a folder.
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
    if (name.startsWith(u'.')) name.replace(0, 1, u'_');
    return name + QStringLiteral(".txt");
}

void Export_OPosition(Print& engine, const QVariantList& arguments) {
    const QString exCode = arguments.value(0).toString();
    const QString settCode = arguments.value(1).toString();
    const bool gross = arguments.value(2).toString().toUpper() == QLatin1String("GROSS");
    Prompter* prompter = engine.host().prompter;
    try {
        Database& db = engine.database();
        // Party is joined on buyer or seller, so a trade counts once for each side, and this
        // condition tells which side the row is on. If A sells 100 to B, A gets +100 and B gets
        // -100.
        const QString sell = QStringLiteral("t.Seller = p.PtyCode");
        QString sql = QStringLiteral(
                          "SELECT t.ScpCode, t.ScpName, e.NseShort, e.ISIN, p.PtyCode, "
                          "SUM(CASE WHEN %1 THEN t.Qty ELSE -t.Qty END) AS NetQty")
                          .arg(sell);
        // These columns are read by position as 6 to 8 below, so they must stay behind the six
        // common ones. OppPty is the other side of the trade and also has to join the grouping and
        // the sort order.
        if (gross)
            sql += QStringLiteral(", CASE WHEN %1 THEN t.Buyer ELSE t.Seller END AS OppPty, "
                                  "-SUM(CASE WHEN %1 THEN 0 ELSE t.Qty END) AS BQty, "
                                  "SUM(CASE WHEN %1 THEN t.Qty ELSE 0 END) AS SQty")
                       .arg(sell);
        sql += QStringLiteral(
            " FROM Trade t JOIN ScriptEquity e ON e.ExCode = t.ExCode AND e.ScpCode = t.ScpCode "
            "JOIN Party p ON (p.PtyCode = t.Buyer OR p.PtyCode = t.Seller) "
            "WHERE t.ExCode = ? AND t.SettCode = ? AND t.TrdFlag <> 'C'");
        if (gross) sql += QStringLiteral(" AND p.\"Group\" = 'CLIENT'");
        sql += QStringLiteral(" GROUP BY t.SettCode, t.TrdType, t.ScpCode, t.ScpName, e.NseShort, p.\"Group\", "
                              "p.PtyCode, p.PtyName, t.Multiplier, e.ISIN");
        if (gross) sql += QStringLiteral(", OppPty");
        sql += QStringLiteral(" ORDER BY t.SettCode, t.TrdType, t.ScpName, e.NseShort, p.\"Group\", p.PtyName, "
                              "p.PtyCode, t.ScpCode");
        if (gross) sql += QStringLiteral(", OppPty");

        QList<PositionRow> rows;
        QSqlQuery q = db.exec(sql, {exCode, settCode});
        while (q.next()) {
            PositionRow r;
            r.scpCode = text(q.value(0));
            r.scpName = text(q.value(1));
            r.nseShort = text(q.value(2));
            r.isin = text(q.value(3)).trimmed();
            r.ptyCode = text(q.value(4));
            r.netQty = q.value(5).toDouble();
            if (gross) {
                r.oppPty = text(q.value(6));
                r.bQty = q.value(7).toDouble();
                r.sQty = q.value(8).toDouble();
            }
            rows << r;
        }
        if (rows.isEmpty()) {
            if (prompter) prompter->message(QStringLiteral("Record not found"), Icon::Information);
            return;
        }

        // NSE cash products under the BSE cash code of their ISIN.
        const bool nseCash = exCode == QLatin1String("NSE-EQ");
        // Remembers the lookup for each ISIN. An empty entry means that no BSE product was found,
        // which saves asking again for the next row; such products keep their own code.
        QHash<QString, QString> bseCodes;
        QSqlQuery bse = db.prepare(QStringLiteral(
            "SELECT ScpCode FROM ScriptEquity WHERE ExCode = 'BSE-EQ' AND ISIN = ? ORDER BY rowid LIMIT 1"));
        auto productCode = [&](const PositionRow& r) {
            if (!nseCash || r.isin.isEmpty()) return r.scpCode;
            if (!bseCodes.contains(r.isin)) {
                Database::execPrepared(bse, {r.isin});
                bseCodes.insert(r.isin, bse.next() ? text(bse.value(0)) : QString());
            }
            const QString code = bseCodes.value(r.isin);
            return code.isEmpty() ? r.scpCode : code;
        };

        const QString prefix = exCode.left(1) + settCode;
        // A comma inside a name would add a column to the line, so it becomes a blank. Quantities
        // skip this step because they are formatted from numbers.
        auto field = [](const QString& value) {
            QString v = withoutControls(value);
            return v.replace(u',', u' ');
        };
        QStringList lines;
        auto line = [&](const QString& party, const QString& code, const QString& name, const QString& quantity) {
            lines << QStringList{field(prefix), field(party), field(code), field(name), quantity}.join(u',');
        };

        struct Group {
            QString oppPty, scpCode, code, name;
            double bought = 0, sold = 0;
        };
        std::optional<Group> group;
        auto flush = [&] {
            if (!group) return;
            // The signs are turned round for the opposite party. If clients sell 100 to X and buy
            // 60 from X, X gets a line of 60 to deliver and one of -100 to receive. A side with no
            // quantity gets no line.
            if (group->bought != 0) line(group->oppPty, group->code, group->name, vb::Format(group->bought, QStringLiteral("0")));
            if (group->sold != 0) line(group->oppPty, group->code, group->name, qty(-group->sold));
        };
        for (const PositionRow& r : rows) {
            const bool t4t = tradeForTradeSeries(r.nseShort);
            // A net of zero normally means nothing to deliver. Trade-for-trade rows are kept
            // because the gross form does not net them: 50 bought and 50 sold are still written as
            // -50 and 50.
            if (r.netQty == 0 && !t4t) continue;
            const QString code = productCode(r);
            if (!gross) {
                line(r.ptyCode, code, r.scpName, qty(r.netQty));
                continue;
            }
            // Compares the product's own code, not the BSE code that may replace it in the file.
            if (!group || group->oppPty != r.oppPty || group->scpCode != r.scpCode) {
                flush();
                group = Group{r.oppPty, r.scpCode, code, r.scpName};
            }
            if (t4t) {
                group->bought += std::fabs(r.bQty);
                group->sold += std::fabs(r.sQty);
                line(r.ptyCode, code, r.scpName, qty(r.bQty));
                line(r.ptyCode, code, r.scpName, qty(r.sQty));
            } else {
                if (r.netQty < 0) group->bought += std::fabs(r.netQty);
                if (r.netQty > 0) group->sold += r.netQty;
                line(r.ptyCode, code, r.scpName, qty(r.netQty));
            }
        }
        // The loop flushes only when a new pair begins, so the last group is written here. In the
        // net form no group exists and this does nothing.
        flush();

        const QString path =
            QDir(ensureFolder(defaultExportFolder())).filePath(openPositionFileName(exCode, settCode));
        // All queries and lines are finished by now, so an error in any of them cannot leave a
        // half-written file.
        writeExportFile(path, lines);
        if (prompter)
            prompter->message(QDir::toNativeSeparators(path) + QStringLiteral("\r\nFile Exported Sucessfully."),
                              Icon::Information);
    } catch (const std::exception& e) {
        if (prompter) prompter->message(errorDescription(e), Icon::None);
    }
}

} // namespace quillon::reports::registers
