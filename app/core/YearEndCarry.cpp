#include "YearEndCarry.h"

#include "SharedProcs.h"

#include <QFileInfo>
#include <cmath>

namespace quillon {

QList<BalanceLine> ledgerBalances(WorkingContext& ctx, const QString& yearEnd, const QString&) {
    QList<BalanceLine> lines;
    QSqlQuery q = ctx.vDb->exec(
        QStringLiteral("SELECT l.PtyCode, COALESCE(MAX(p.PtyName), MAX(l.PtyName)), MAX(p.Type), MAX(p.AcShort), "
                       "SUM(COALESCE(l.CAmt, 0) - COALESCE(l.DAmt, 0)) "
                       "FROM Ledger l LEFT JOIN Party p ON p.PtyCode = l.PtyCode "
                       "WHERE CDate(l.Dt) IS NULL OR CDate(l.Dt) <= ? "
                       "GROUP BY l.PtyCode ORDER BY l.PtyCode"),
        {isoDate(yearEnd)});
    while (q.next()) {
        BalanceLine b;
        b.ptyCode = q.value(0).toString();
        b.ptyName = q.value(1).toString();
        b.type = q.value(2).toString();
        b.acShort = q.value(3).toString();
        b.balance = std::round(q.value(4).toDouble() * 100.0) / 100.0;
        lines << b;
    }
    return lines;
}

CarrySetup carrySetup(WorkingContext& ctx) {
    CarrySetup s;
    const QList<YearRow> years = loadYears(*ctx.vSetupDb, ctx.vCompanyCode);
    int at = -1;
    for (int i = 0; i < years.size(); ++i)
        if (years[i].yearCode.compare(ctx.vYearCode, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at < 0) return s;
    s.source = years[at];
    s.targets = years.mid(at + 1);
    if (!s.source.cfYear.isEmpty()) {
        for (const YearRow& y : years)
            if (y.yearCode.compare(s.source.cfYear, Qt::CaseInsensitive) == 0) s.fixedTarget = y;
    }
    return s;
}

QString yearPeriodLabel(const YearRow& row) {
    return QStringLiteral("Date From : ") + row.startDate + QStringLiteral(" To ") + row.endDate;
}

QString yearDatabasePath(const WorkingContext& ctx, const YearRow& row) {
    if (row.yearDatabase.isEmpty()) return {};
    QString folder = ctx.vDataFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + row.yearDatabase;
}

static QString incomplete(const QString& code, const QString& error) {
    return QStringLiteral("C/f Process is incomplete, pl. run again. (%1)\rError : %2").arg(code, error);
}

// The columns both Party tables have, in the target's order (names come from
// the files' own schemas).
static QStringList sharedPartyColumns(Database& db) {
    QStringList source, shared;
    QSqlQuery s = db.exec(QStringLiteral("PRAGMA main.table_info(Party)"));
    while (s.next()) source << s.value(1).toString().toLower();
    QSqlQuery t = db.exec(QStringLiteral("PRAGMA cfyear.table_info(Party)"));
    while (t.next()) {
        const QString name = t.value(1).toString();
        if (source.contains(name.toLower())) shared << QLatin1Char('"') + name + QLatin1Char('"');
    }
    return shared;
}

CarryResult runCarryForward(WorkingContext& ctx, const YearRow& source, const YearRow& target,
                            const BalanceSheetSource& balances) {
    CarryResult result;
    const QString targetPath = yearDatabasePath(ctx, target);
    if (source.yearCode.isEmpty() || target.yearCode.isEmpty() || targetPath.isEmpty()) {
        result.message = QStringLiteral("Source Year And Target Year can not be empty.");
        return result;
    }
    QString stage = QStringLiteral("E");
    try {
        if (!QFileInfo(targetPath).isFile())
            throw DbError(QStringLiteral("Could not find file '%1'.").arg(targetPath));
        const QString book = openingBookCode(*ctx.vDb);
        const QList<BalanceLine> lines = balances(ctx, ctx.vYearEnd, ctx.vYearCode);

        // Both files are attached before the transaction, so that one
        // transaction covers the target year and the setup database.
        Attachment targetDb(*ctx.vDb, targetPath, QStringLiteral("cfyear"));
        Attachment setupDb(*ctx.vDb, ctx.vSetupDb->path(), QStringLiteral("setupdb"));
        Transaction t(*ctx.vDb);

        stage = QStringLiteral("1");
        ctx.vDb->exec(QStringLiteral("DELETE FROM cfyear.Ledger WHERE Type = 'JRNL' AND BookCode = ? "
                                     "AND SrNo LIKE 'CF%'"),
                      {book});

        stage = QStringLiteral("2");
        QSqlQuery insert = ctx.vDb->prepare(
            QStringLiteral("INSERT INTO cfyear.Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                           "VALUES ('Jrnl', ?, ?, ?, ?, ?, ?, ?)"));
        int serial = 0;
        auto write = [&](const QString& code, const QString& name, double balance) {
            ++serial;
            const QString srNo = QStringLiteral("CFC/") + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
            Database::execPrepared(insert, {book, target.startDate, srNo, code, name, balance < 0 ? -balance : 0.0,
                                            balance > 0 ? balance : 0.0});
        };
        double profit = 0;
        std::optional<BalanceLine> plpy;
        for (const BalanceLine& line : lines) {
            const QString acShort = line.acShort.trimmed().toUpper();
            if (acShort == QLatin1String("PLCY")) {
                profit += line.balance;
                continue;
            }
            if (acShort == QLatin1String("PLPY")) {
                profit += line.balance;
                plpy = line;
                continue;
            }
            if (line.type.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0 || line.balance == 0) continue;
            write(line.ptyCode, line.ptyName, line.balance);
        }
        if (std::round(profit * 100.0) != 0) {
            // Without a previous-years account the profit would be lost.
            if (!plpy)
                throw DbError(QStringLiteral("No previous years profit and loss account (PLPY) to carry %1 to.")
                                  .arg(QString::number(profit, 'f', 2)));
            write(plpy->ptyCode, plpy->ptyName, profit);
        }
        result.rowsWritten = serial;

        const QString cols = sharedPartyColumns(*ctx.vDb).join(QStringLiteral(", "));
        QSqlQuery copied = ctx.vDb->exec(
            QStringLiteral("INSERT INTO cfyear.Party (%1) SELECT %1 FROM main.Party p "
                           "WHERE NOT EXISTS (SELECT 1 FROM cfyear.Party t WHERE t.PtyCode = p.PtyCode)")
                .arg(cols));
        result.partiesCopied = copied.numRowsAffected();

        if (source.cfYear.isEmpty())
            ctx.vDb->exec(QStringLiteral("UPDATE setupdb.YearManager SET CfYear = ? WHERE YearCode = ? AND CompanyCode = ?"),
                          {target.yearCode, source.yearCode, ctx.vCompanyCode});
        t.commit();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        result.message = incomplete(stage, db ? db->text() : QString::fromUtf8(e.what()));
        return result;
    }
    result.ok = true;
    result.message = QStringLiteral("C/f Process Completed.");
    return result;
}

} // namespace quillon
