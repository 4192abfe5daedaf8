#include "NewYear.h"

#include "YearManager.h"

#include <QFile>
#include <QFileInfo>

namespace quillon {

const QStringList& tablesEmptiedForNewYear() {
    static const QStringList t = {
        QStringLiteral("ChrgReg"),    QStringLiteral("CmsnReg"),  QStringLiteral("Ledger"),   QStringLiteral("MrgnReg"),
        QStringLiteral("ScpMrgn"),    QStringLiteral("ScriptRate"), QStringLiteral("Settlement"),
        QStringLiteral("Trade"),      QStringLiteral("vBillBack"), QStringLiteral("vLdgr"),   QStringLiteral("vTrdImp")};
    return t;
}

static const QString kUnable = QStringLiteral("Unable to Create Database, Pl. try again.");

static NewYearResult failed(const QString& why) { return {false, kUnable + QStringLiteral("\r\n") + why}; }

static bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Whether a table is a real table of the file (views such as vLdgr are
// emptied through their base table).
static bool isTable(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {table})
        .isValid();
}

NewYearResult createNewYear(WorkingContext& ctx, const NewYearRequest& r) {
    if (!ctx.vDb || !ctx.vSetupDb) return failed(QStringLiteral("No database is open."));
    if (!isPlainFileName(r.fileName)) return failed(QStringLiteral("Invalid database name."));
    const QString target = ctx.vDataFolder + QLatin1Char('/') + r.fileName;
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) return {false, QStringLiteral("Database already exist.")};
    if (ctx.vDb->transactionDepth() > 0) return failed(QStringLiteral("The open year is in the middle of a change."));

    const QString oldEndIso = isoDate(ctx.vYearEnd);
    try {
        // A consistent compacted copy, read under the open connection's own lock.
        ctx.vDb->exec(QStringLiteral("VACUUM INTO ?"), {target});
    } catch (const DbError& e) {
        if (QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) QFile::remove(target);
        return failed(e.text());
    }

    QString error;
    {
        Database copy;
        try {
            copy.open(target, Database::Mode::ReadWrite);
            Attachment setup(copy, ctx.vSetupDb->path(), QStringLiteral("setupdb"));
            {
                Transaction t(copy);
                for (const QString& table : tablesEmptiedForNewYear())
                    if (isTable(copy, table)) copy.exec(QStringLiteral("DELETE FROM main.%1").arg(table));
                // What ended in the old year.
                copy.exec(QStringLiteral("DELETE FROM main.Script WHERE CDate(ExpiryDate) <= ?"), {oldEndIso});
                for (const QString& table : {QStringLiteral("Brokerage"), QStringLiteral("ChrgMast")})
                    copy.exec(QStringLiteral("DELETE FROM main.%1 WHERE CDate(EndDt) < ?").arg(table), {oldEndIso});
                // Slabs that ran to the old year's end run through the new year.
                for (const QString& table : slabTables()) {
                    if (!isTable(copy, table)) continue;
                    copy.exec(QStringLiteral("UPDATE main.%1 SET StartDt = ?, EndDt = ? WHERE EndDt = ?").arg(table),
                              {r.startDate, r.endDate, ctx.vYearEnd});
                }
                copy.exec(QStringLiteral("INSERT INTO setupdb.YearManager (YearCode, StartDate, EndDate, CFYear, "
                                         "YearDatabase, CompanyCode) VALUES (?, ?, ?, NULL, ?, ?)"),
                          {r.yearCode, r.startDate, r.endDate, r.fileName, ctx.vCompanyCode});
                t.commit();
            }
        } catch (const DbError& e) {
            error = e.text();
        }
        copy.close();
    }
    if (!error.isEmpty()) {
        if (!QFileInfo(target).isSymLink()) {
            QFile::remove(target);
            QFile::remove(target + QStringLiteral("-journal"));
        }
        return failed(error);
    }
    return {true, QStringLiteral("Year Added Sucessfully.")};
}

} // namespace quillon
