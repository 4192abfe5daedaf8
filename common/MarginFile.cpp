/*
 * Writes the comma-separated margin file of one exchange, settlement and date into the Export
 * folder and keeps a running export number in Config.ini. writeMarginExport drives the work: it
 * gets the lines from marginExportLines, has marginExportTarget check the destination, asks for
 * member numbers where the layout needs them, writes the file and only then stores the number. The
 * two helpers show no messages: a refusal reason or a DbError goes back to the driver, which turns
 * it into a prompt and a result.
 */
#include "MarginFile.h"

#include "IniFile.h"
#include "ReportWriter.h"
#include "SafeFile.h"
#include "VB.h"

#include <QDir>
#include <QFileInfo>
#include <QDate>
#include <QSqlQuery>

namespace quillon {

// Folders are compared as path text, so this works before the folder exists. A bare name lands in
// the folder; text with a slash is made absolute from the working directory. With /q/Export,
// "m.txt" gives /q/Export/m.txt, but "/q/Export/../m.txt" cleans to /q/m.txt and is refused. `why`
// may be null and is set only on a refusal.
std::optional<QString> marginExportTarget(const QString& exportFolder, const QString& path, QString* why) {
    const QString text = path.trimmed();
    const QString folder = QDir::cleanPath(QDir(exportFolder).absolutePath());
    const auto refuse = [&](const QString& reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (text.isEmpty())
        return refuse(QStringLiteral("Invalid filename."));
    QString target = text.contains(QLatin1Char('/')) ? QDir::cleanPath(QFileInfo(text).absoluteFilePath())
                                                      : folder + QLatin1Char('/') + text;
    const QFileInfo info(target);
    // A bare ".." or "." holds no slash and skips the cleaning above, so the name is tested as
    // well as the parent.
    if (QDir::cleanPath(info.absolutePath()) != folder || info.fileName().isEmpty() ||
        info.fileName() == QLatin1String("..") || info.fileName() == QLatin1String("."))
        return refuse(QStringLiteral("The margin file is written only into the Export folder %1; "
                                     "%2 is not there.")
                          .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(text)));
    // Must come before the exists() test, which follows links: a dangling link reads as missing
    // there and would pass for a new file.
    if (QFileInfo(folder).isSymLink() || info.isSymLink())
        return refuse(QStringLiteral("%1 is a symbolic link; the margin file is not written through one.")
                          .arg(QDir::toNativeSeparators(info.isSymLink() ? target : folder)));
    if (info.exists() && !info.isFile())
        return refuse(QStringLiteral("%1 is not a file.").arg(QDir::toNativeSeparators(target)));
    return target;
}

QStringList marginExportLines(Database& db, MarginExportLayout layout, const QString& exCode,
                              const QString& settCode, const QString& date, const QString& clearingNo,
                              const QString& tradingNo) {
    // One line per margin row, in table order; a row whose initial margin is 0 or null is left
    // out. The bound values follow the order of the question marks: the ISO date limits the ledger
    // postings, while the date as given must match TrdDate exactly. Credits of 500, debits of 200
    // and a receipt of 100 give a collateral of 400.
    QStringList out;
    if (layout == MarginExportLayout::None)
        return out;
    // Collateral: the party's "MARGIN" postings up to the date, plus its
    // exchange margin receipt; a blank amount counts as 0.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT m.PtyCode, m.IntialMrgn, m.ExposureMrgn, m.DrAmt, "
            "COALESCE((SELECT SUM(COALESCE(l.CAmt, 0) - COALESCE(l.DAmt, 0)) FROM Ledger l "
            "WHERE l.PtyCode = m.PtyCode AND TRIM(l.\"Desc\") = 'MARGIN' COLLATE NOCASE AND CDate(l.Dt) <= ?), 0) "
            "+ COALESCE(m.ExRcpt, 0) "
            "FROM MrgnReg m WHERE m.ExCode = ? AND m.SettCode = ? AND m.TrdDate = ? AND m.IntialMrgn <> 0 "
            "ORDER BY m.rowid"),
        {vb::toIsoDate(date), exCode, settCode, date});
    const std::optional<QDate> d = vb::parseDate(date.trimmed());
    const auto amount = [](const QVariant& v) {
        // A null amount leaves its field empty instead of "0.00", but the separators stay, so
        // later columns do not shift.
        return v.isNull() ? QString() : vb::Format(v.toDouble(), QStringLiteral("0.00"));
    };
    // No control character, and no separator, reaches a line from the data.
    const auto text = [](QString s) {
        for (QChar& ch : s)
            if (ch.unicode() < 0x20 || ch == QLatin1Char(',') || ch.unicode() == 0x7f)
                ch = QLatin1Char(' ');
        return s;
    };
    while (q.next()) {
        QStringList f;
        if (layout == MarginExportLayout::NseCd) {
            // Eight fields, the date like 05-MAR-2024; a date that cannot be parsed goes out as
            // given, in capitals.
            f << (d ? vb::FormatDate(*d, QStringLiteral("dd-mmm-yyyy")).toUpper() : date.toUpper())
              << text(q.value(0).toString()) << amount(q.value(1)) << amount(q.value(2)) << amount(q.value(3))
              << QStringLiteral("0.00") << QStringLiteral("C") << amount(q.value(4));
        } else {
            // Twelve fields, the date without dashes, like 05MAR2024.
            f << (d ? vb::FormatDate(*d, QStringLiteral("ddmmmyyyy")).toUpper() : date.toUpper()) << text(clearingNo)
              << text(tradingNo) << QStringLiteral("C") << text(q.value(0).toString()) << amount(q.value(1))
              << amount(q.value(2)) << QStringLiteral("0.00") << QStringLiteral("0.00") << QStringLiteral("0.00")
              << amount(q.value(3)) << amount(q.value(4));
        }
        out << f.join(QLatin1Char(','));
    }
    return out;
}

MarginExportResult writeMarginExport(MarginExportJob& c) {
    const MarginExportLayout layout = c.layout;
    if (layout == MarginExportLayout::None)
        return MarginExportResult::Nothing;
    const QString sett = c.settCode.trimmed();
    QStringList lines;
    try {
        // For the Clearing layout this first pass only shows whether there are rows, so that
        // nobody is asked for numbers, and no folder is made, for an empty export.
        lines = marginExportLines(c.db, layout, c.exCode, sett, c.date);
    } catch (const DbError& e) {
        c.prompter.message(e.text(), Icon::Critical);
        return MarginExportResult::Failed;
    }
    if (lines.isEmpty()) {
        c.prompter.message(QStringLiteral("No Records Found."), Icon::Critical);
        return MarginExportResult::Refused;
    }
    QString why;
    const std::optional<QString> target = marginExportTarget(c.exportFolder, c.path, &why);
    if (!target) {
        c.prompter.message(why, Icon::Critical);
        return MarginExportResult::Refused;
    }
    if (!QDir().mkpath(c.exportFolder)) {
        c.prompter.message(QStringLiteral("Could not make the folder %1.").arg(QDir::toNativeSeparators(c.exportFolder)),
                           Icon::Critical);
        return MarginExportResult::Failed;
    }

    // The export's number on its date: "01", "02", ... kept in Config.ini only.
    const QString section = c.exCode;
    // Worked out here but stored only after the file is written, so a failed export uses up no
    // number. With "01" stored for the same date text this gives "02"; a different or missing date
    // starts again at "01".
    const QString counter =
        ReadINI(section, QStringLiteral("MrgnExpDate"), c.configPath) == c.date
            ? vb::Format(vb::Val(ReadINI(section, QStringLiteral("MrgnExpCtr"), c.configPath)) + 1, QStringLiteral("00"))
            : QStringLiteral("01");

    QStringList failedWrites;
    // Collects a failure instead of reporting it at once, so several failed writes end in one
    // message.
    const auto writeIni = [&](const QString& key, const QString& value) {
        if (!WriteINI(section, key, value, c.configPath) && !failedWrites.contains(c.configPath))
            failedWrites << c.configPath;
    };
    QString clearingNo, tradingNo;
    if (layout == MarginExportLayout::Clearing) {
        clearingNo = ReadINI(section, QStringLiteral("ClearingNo"), c.configPath);
        if (clearingNo.isEmpty()) {
            // A cancelled prompt counts as an empty number: the export goes on with a blank field,
            // and the blank entry stored makes the next export ask again.
            clearingNo = c.prompter.input(QStringLiteral("Enter Clearing No."), {}, false, c.title).value_or(QString());
            writeIni(QStringLiteral("ClearingNo"), clearingNo);
        }
        tradingNo = ReadINI(section, QStringLiteral("TradingNo"), c.configPath);
        if (tradingNo.isEmpty()) {
            tradingNo = c.prompter.input(QStringLiteral("Enter Trading Member No.")).value_or(QString());
            writeIni(QStringLiteral("TradingNo"), tradingNo);
        }
        try {
            // Built again because each line carries both member numbers.
            lines = marginExportLines(c.db, layout, c.exCode, sett, c.date, clearingNo, tradingNo);
        } catch (const DbError& e) {
            c.prompter.message(e.text(), Icon::Critical);
            return MarginExportResult::Failed;
        }
    }

    // Written whole: a temporary file beside it, renamed over it.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    try {
        writeFileWhole(*target, bytes);
    } catch (const ReportFileError& e) {
        c.prompter.message(e.description(), Icon::Critical);
        return MarginExportResult::Failed;
    }

    writeIni(QStringLiteral("MrgnExpDate"), c.date);
    writeIni(QStringLiteral("MrgnExpCtr"), counter);
    // The margin file is already in place, so a failed Config.ini write is reported but the result
    // stays Done.
    if (!failedWrites.isEmpty())
        c.prompter.message(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(failedWrites.first())),
                           Icon::Critical);
    c.prompter.message(QDir::toNativeSeparators(*target) + QStringLiteral("\r\nMRG file exported sucessfully."),
                       Icon::None);
    return MarginExportResult::Done;
}

} // namespace quillon
