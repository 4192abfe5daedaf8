#include "NewYear.h"

#include "YearManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

QString newYearWorkingName(const QString& target) { return target + QStringLiteral(".tmp"); }

// Removes a working file and its journal (never through a link).
static void removeWorkingFile(const QString& work) {
    for (const QString& f : {work, work + QStringLiteral("-journal")})
        if (QFileInfo(f).isSymLink() || QFileInfo::exists(f)) QFile::remove(f);
    // A super-journal of an interrupted commit of the copy and the setup
    // database is named after the copy; the setup database has been read
    // (and rolled back) before this is called.
    const QFileInfo info(work);
    for (const QString& f : QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::System))
        QFile::remove(info.absolutePath() + QLatin1Char('/') + f);
}

// Gives the whole working file its final name; an existing file of that name
// is never replaced. Returns the error's text, empty on success.
static QString giveFinalName(const QString& work, const QString& target) {
    const QByteArray from = QFile::encodeName(work), to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return QString::fromLocal8Bit(std::strerror(errno));
    // A file system without the no-replace rename: a second link, then the
    // working name goes.
    if (::link(from.constData(), to.constData()) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(from.constData());
    return {};
}

// Whether the setup database lists a year file for the company.
static bool isRegistered(WorkingContext& ctx, const QString& fileName) {
    return ctx.vSetupDb
        ->scalar(QStringLiteral("SELECT 1 FROM YearManager WHERE CompanyCode = ? AND YearDatabase = ?"),
                 {ctx.vCompanyCode, fileName})
        .isValid();
}

// Finishes or removes the working file of one year file name.
static QString finishInterrupted(WorkingContext& ctx, const QString& fileName) {
    const QString target = ctx.vDataFolder + QLatin1Char('/') + fileName;
    const QString work = newYearWorkingName(target);
    const QFileInfo workInfo(work);
    if (!workInfo.exists() && !workInfo.isSymLink() && !QFileInfo::exists(work + QStringLiteral("-journal"))) return {};
    try {
        // Reading the setup database rolls back its part of an interrupted
        // commit; the year's row then says whether the copy was committed.
        const bool registered = isRegistered(ctx, fileName);
        if (registered && workInfo.isFile() && !workInfo.isSymLink() && !QFileInfo::exists(target)) {
            {
                Database copy;  // a stale journal of the copy is dealt with on opening
                copy.open(work, Database::Mode::ReadWrite);
                copy.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                copy.close();
            }
            const QString error = giveFinalName(work, target);
            if (!error.isEmpty()) return error;
        }
        removeWorkingFile(work);
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

QString finishInterruptedNewYears(WorkingContext& ctx) {
    if (!ctx.vSetupDb) return {};
    try {
        for (const YearRow& y : loadYears(*ctx.vSetupDb, ctx.vCompanyCode)) {
            if (!isPlainFileName(y.yearDatabase)) continue;
            const QString error = finishInterrupted(ctx, y.yearDatabase);
            if (!error.isEmpty()) return error;
        }
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

NewYearResult createNewYear(WorkingContext& ctx, const NewYearRequest& r,
                            const std::function<void(NewYearStep)>& reached) {
    const auto step = [&](NewYearStep s) {
        if (reached) reached(s);
    };
    if (!ctx.vDb || !ctx.vSetupDb) return failed(QStringLiteral("No database is open."));
    if (!isPlainFileName(r.fileName)) return failed(QStringLiteral("Invalid database name."));
    const QString target = ctx.vDataFolder + QLatin1Char('/') + r.fileName;
    const QString work = newYearWorkingName(target);
    if (ctx.vDb->transactionDepth() > 0) return failed(QStringLiteral("The open year is in the middle of a change."));
    if (const QString error = finishInterrupted(ctx, r.fileName); !error.isEmpty()) return failed(error);
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) return {false, QStringLiteral("Database already exist.")};

    const QString oldEndIso = isoDate(ctx.vYearEnd);
    try {
        // A consistent compacted copy, read under the open connection's own lock.
        ctx.vDb->exec(QStringLiteral("VACUUM INTO ?"), {work});
    } catch (const DbError& e) {
        removeWorkingFile(work);
        return failed(e.text());
    }
    step(NewYearStep::Copied);

    QString error;
    {
        Database copy;
        try {
            copy.open(work, Database::Mode::ReadWrite);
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
                step(NewYearStep::Changed);
                t.commit();
            }
        } catch (const DbError& e) {
            error = e.text();
        }
        copy.close();
    }
    if (!error.isEmpty()) {
        removeWorkingFile(work);
        return failed(error);
    }
    step(NewYearStep::Registered);
    // The year is registered: should the name not be given now, the next
    // attempt or the year manager's list finishes it.
    if (const QString e = giveFinalName(work, target); !e.isEmpty())
        return failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), e));
    return {true, QStringLiteral("Year Added Sucessfully.")};
}

} // namespace quillon
