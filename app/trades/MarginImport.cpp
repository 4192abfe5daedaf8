#include "MarginImport.h"

#include "IniFile.h"
#include "TextLines.h"
#include "VB.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

namespace quillon::trades {

namespace {

const QString kStatus = QStringLiteral("Updating Serieswise Margin ...");

// A line of a margin file that stops the import: the text names the file,
// the line, the field and the value.
struct LineError {
    QString text;
};

// The lines of a file (see readFileLines); a file that cannot be read stops the import.
QList<FileLine> readLines(const QString& path, qint64* size) {
    QString error;
    auto lines = readFileLines(path, size, &error);
    if (!lines)
        throw LineError{error};
    return *std::move(lines);
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

[[noreturn]] void missingField(const QString& path, const FileLine& line, qsizetype fields, int index,
                               const QString& name) {
    throw LineError{QStringLiteral("%1, line %2: the line has %3 fields; field %4 (%5) is missing.")
                        .arg(fileName(path))
                        .arg(line.number)
                        .arg(fields)
                        .arg(index + 1)
                        .arg(name)};
}

// A field that must hold a number; fields are counted from 1 in messages.
double numberField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                   const QString& name, bool emptyIsZero = false) {
    if (index >= fields.size())
        missingField(path, line, fields.size(), index, name);
    const QString value = fields[index].trimmed();
    if (value.isEmpty() && emptyIsZero)
        return 0.0;
    if (const std::optional<double> v = vb::numericValue(value))
        return *v;
    throw LineError{QStringLiteral("%1, line %2, field %3 (%4): \"%5\" is not a number.")
                        .arg(fileName(path))
                        .arg(line.number)
                        .arg(index + 1)
                        .arg(name, value)};
}

QDate dateField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                const QString& name) {
    if (index >= fields.size())
        missingField(path, line, fields.size(), index, name);
    const QString value = fields[index].trimmed();
    if (const std::optional<QDate> d = vb::parseDate(value))
        return *d;
    throw LineError{QStringLiteral("%1, line %2, field %3 (%4): \"%5\" is not a date.")
                        .arg(fileName(path))
                        .arg(line.number)
                        .arg(index + 1)
                        .arg(name, value)};
}

// "ddmmmyyyy" upper case of a stored date; a text that is no date stays as it is.
QString dayMonthYear(const QString& text) {
    if (const std::optional<QDate> d = vb::parseDate(text.trimmed()))
        return vb::FormatDate(*d, QStringLiteral("ddmmmyyyy")).toUpper();
    return text.trimmed().toUpper();
}

// The steps every importer shares around its own work: the field and file
// checks, the pointer and progress, one transaction (the body opens it),
// the closing message, and any error shown once after a full rollback.
template <class Body>
MarginOutcome importer(MarginImportContext& c, Body body) {
    if (c.exCode.trimmed().isEmpty() || c.settCode.trimmed().isEmpty() || !vb::IsDate(c.date)) {
        c.prompter.message(QStringLiteral("You must enter exchange, settlement no. and trade date."), Icon::Critical);
        return MarginOutcome::Refused;
    }
    const QString path = c.path.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        c.prompter.message(QStringLiteral("Invalid filename."), Icon::Critical);
        return MarginOutcome::Refused;
    }
    c.prompter.setBusy(true);
    c.progress.start(kStatus, 0, 0);
    QString error;
    MarginOutcome outcome = MarginOutcome::Failed;
    try {
        outcome = body(path);
    } catch (const DbError& e) {
        error = e.text();
    } catch (const LineError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    c.progress.finish();
    c.prompter.setBusy(false);
    if (!error.isEmpty()) {
        c.prompter.message(error, Icon::Critical);
        return MarginOutcome::Failed;
    }
    if (outcome == MarginOutcome::Done)
        c.prompter.message(QStringLiteral("Margin imported sucessfully."), Icon::Information);
    return outcome;
}

struct TradedSeries {
    QString scpCode;
    QString scpName;
    QString nseSymbol;
    QString expiryDate;
};

// The series traded on the exchange and settlement up to the margin date,
// each series once (the first of its rows).
QList<TradedSeries> tradedSeries(MarginImportContext& c, bool bySymbol) {
    // Each series with the name of its first trade.
    QSqlQuery q = c.db.exec(
        QStringLiteral("SELECT t.ScpCode, t.ScpName, s.NseSymbol, s.ExpiryDate FROM Trade t "
                       "JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                       "WHERE t.TradeId IN (SELECT MIN(TradeId) FROM Trade "
                       "WHERE ExCode = ? AND SettCode = ? AND CDate(TrdDate) <= ? GROUP BY ScpCode)") +
            (bySymbol ? QStringLiteral(" ORDER BY s.NseSymbol, t.ScpCode") : QStringLiteral(" ORDER BY t.TradeId")),
        {c.exCode, c.settCode.trimmed(), vb::toIsoDate(c.date)});
    QList<TradedSeries> out;
    QSet<QString> seen;
    while (q.next()) {
        TradedSeries s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        if (seen.contains(s.scpCode.toUpper()))
            continue;
        seen.insert(s.scpCode.toUpper());
        out.append(s);
    }
    return out;
}

MarginOutcome noTrades(MarginImportContext& c) {
    c.prompter.message(QStringLiteral("No trades found for particular exchange & settlement."), Icon::Critical);
    return MarginOutcome::Refused;
}

void deleteDateRows(MarginImportContext& c, const QString& table) {
    // table comes from the fixed list of the two margin tables.
    c.db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?"),
              {c.exCode, c.settCode.trimmed(), c.date});
}

QSqlQuery scpMrgnInsert(MarginImportContext& c) {
    return c.db.prepare(QStringLiteral(
        "INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) VALUES (?, ?, ?, ?, ?, ?)"));
}

// A field position of the NSE-FO margin file, from the exchange's section of Config.ini.
int fieldPosition(MarginImportContext& c, const QString& key) {
    const QString text = ReadINI(c.exCode, key, c.configPath);
    bool ok = false;
    const int position = text.toInt(&ok);
    if (!ok || position < 0)
        throw LineError{QStringLiteral("Config.ini [%1] %2 is not a field position: \"%3\".")
                            .arg(c.exCode, key, text)};
    return position;
}

// The client-wise layouts.
struct ClientLayout {
    int fields;
    int party;
    int initial;
    QList<int> exposurePlus;
    int exposureMinus;  // -1: none
    int debit;
};

MarginOutcome clientMarginFile(MarginImportContext& c, const ClientLayout& layout) {
    return importer(c, [&](const QString& path) {
        qint64 size = 0;
        const QList<FileLine> lines = readLines(path, &size);
        c.progress.start(kStatus, 0, size);
        Transaction t(c.db);
        deleteDateRows(c, QStringLiteral("MrgnReg"));
        QSqlQuery insert = c.db.prepare(QStringLiteral(
            "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const QString sett = c.settCode.trimmed();
        for (const FileLine& line : lines) {
            c.progress.setValue(line.endOffset);
            if (blank(line.text))
                continue;
            const QStringList f = line.text.split(QLatin1Char(','));
            if (f.size() != layout.fields)
                continue;
            const double initial = numberField(path, line, f, layout.initial, QStringLiteral("IntialMrgn"));
            double exposure = 0.0;
            for (int i : layout.exposurePlus)
                exposure += numberField(path, line, f, i, QStringLiteral("ExposureMrgn"));
            if (layout.exposureMinus >= 0)
                exposure -= numberField(path, line, f, layout.exposureMinus, QStringLiteral("ExposureMrgn"));
            const double debit = numberField(path, line, f, layout.debit, QStringLiteral("DrAmt"));
            Database::execPrepared(insert, {c.exCode, sett, c.date, f[layout.party].trimmed(), initial, exposure,
                                            debit});
        }
        t.commit();
        return MarginOutcome::Done;
    });
}

} // namespace

QString marginFormMode(const QString& vFormMode) {
    return vFormMode.isEmpty() ? kMarginImportMode : vFormMode;
}

QStringList marginFileTypes(const QString& vFormMode) {
    if (marginFormMode(vFormMode) == kMarginExportMode)
        return {kMrgFileType};
    return {kContractMasterType, kMarginFileType};
}

QStringList marginSettlements(Database& db, const QString& exCode) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT DISTINCT SettCode FROM Settlement WHERE ExCode = ? ORDER BY SettCode DESC"), {exCode});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<SettlementPeriod> marginSettlement(Database& db, const QString& exCode, const QString& settCode) {
    const QString number = settCode.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
        {exCode, number});
    if (!q.next())
        return std::nullopt;
    return SettlementPeriod{q.value(0).toString(), q.value(1).toString()};
}

QString checkMarginDate(const QString& text, const SettlementPeriod& period) {
    const std::optional<QDate> d = vb::parseDate(text.trimmed());
    if (!d)
        return QStringLiteral("Invalid date.");
    const std::optional<QDate> from = vb::parseDate(period.from.trimmed());
    const std::optional<QDate> to = vb::parseDate(period.to.trimmed());
    if ((from && *d < *from) || (to && *d > *to))
        return QStringLiteral("Date is out of settlement period.");
    return {};
}

QString proposedMarginPath(const QString& exportFolder, const QString& exCode, const QString& fileType,
                           const QString& date) {
    if (fileType != kMrgFileType)
        return {};
    const std::optional<QDate> d = vb::parseDate(date.trimmed());
    const QString day = d ? vb::FormatDate(*d, QStringLiteral("ddmmyyyy")) : QString();
    if (exCode == QLatin1String("NSE-CD"))
        return exportFolder + QStringLiteral("/X_MRG_TM_") + day + QStringLiteral("_01.CSV");
    if (exCode == QLatin1String("BSE-CD"))
        return exportFolder + QStringLiteral("/MARGIN_") + day + QStringLiteral("_01.CSV");
    return {};
}

MarginImporter marginImporterFor(const QString& exCode, const QString& fileType) {
    if (exCode == QLatin1String("NSE-FO"))
        return MarginImporter::NseFoContract;
    if (exCode == QLatin1String("MCX"))
        return fileType == kContractMasterType ? MarginImporter::McxContract : MarginImporter::McxMarginFile;
    if (exCode == QLatin1String("NSE-CD"))
        return MarginImporter::NseCdMarginFile;
    if (exCode == QLatin1String("BSE-CD"))
        return MarginImporter::BseCdMarginFile;
    return MarginImporter::None;
}

MarginOutcome runMarginImport(MarginImportContext& c) {
    switch (marginImporterFor(c.exCode, c.fileType)) {
    case MarginImporter::NseFoContract:
        return Import_NseFo_ContractMargin(c);
    case MarginImporter::McxContract:
        return Import_Mcx_ContractMargin(c);
    case MarginImporter::McxMarginFile:
        return Import_Mcx_MarginFile(c);
    case MarginImporter::NseCdMarginFile:
        return Import_NseCd_MarginFile(c);
    case MarginImporter::BseCdMarginFile:
        return Import_BseCd_MarginFile(c);
    case MarginImporter::None:
        break;
    }
    return MarginOutcome::Nothing;
}

MarginOutcome Import_NseFo_ContractMargin(MarginImportContext& c) {
    return importer(c, [&](const QString& path) {
        const int symbolAt = fieldPosition(c, QStringLiteral("Symbol"));
        const int typeAt = fieldPosition(c, QStringLiteral("Type"));
        const int percentAt = fieldPosition(c, QStringLiteral("Percent"));
        const int needed = std::max({symbolAt, typeAt, percentAt});

        // The file's rows after its heading, the first row of each symbol
        // kept. Blank lines are passed over.
        struct Row {
            FileLine line;
            QStringList fields;
        };
        QHash<QString, Row> firstBySymbol;
        const QList<FileLine> lines = readLines(path, nullptr);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const FileLine& line = lines[i];
            if (blank(line.text))
                continue;
            const QStringList f = line.text.split(QLatin1Char(','));
            if (f.size() <= needed) {
                const int missing = f.size() <= symbolAt ? symbolAt : f.size() <= typeAt ? typeAt : percentAt;
                missingField(path, line, f.size(), missing,
                             missing == symbolAt ? QStringLiteral("Symbol")
                             : missing == typeAt ? QStringLiteral("Type")
                                                 : QStringLiteral("Percent"));
            }
            const QString symbol = f[symbolAt].trimmed();
            if (!firstBySymbol.contains(symbol))
                firstBySymbol.insert(symbol, Row{line, f});
        }

        const QList<TradedSeries> series = tradedSeries(c, true);
        if (series.isEmpty())
            return noTrades(c);
        c.progress.start(kStatus, 0, series.size());
        Transaction t(c.db);
        deleteDateRows(c, QStringLiteral("ScpMrgn"));
        QSqlQuery insert = scpMrgnInsert(c);
        const QString sett = c.settCode.trimmed();
        qint64 done = 0;
        for (const TradedSeries& s : series) {
            const auto row = firstBySymbol.constFind(s.nseSymbol);
            if (row != firstBySymbol.constEnd()) {
                const double percent =
                    numberField(path, row->line, row->fields, percentAt, QStringLiteral("Percent"), true);
                Database::execPrepared(insert, {c.exCode, sett, c.date, s.scpCode, s.scpName.trimmed(), percent});
            }
            c.progress.setValue(++done);
        }
        t.commit();
        return MarginOutcome::Done;
    });
}

MarginOutcome Import_Mcx_ContractMargin(MarginImportContext& c) {
    return importer(c, [&](const QString& path) {
        const QList<TradedSeries> series = tradedSeries(c, false);
        if (series.isEmpty())
            return noTrades(c);
        // Symbol|expiry ("ddmmmyyyy"), upper case: the series.
        QHash<QString, TradedSeries> byKey;
        for (const TradedSeries& s : series) {
            const QString key = (s.nseSymbol + QLatin1Char('|') + dayMonthYear(s.expiryDate)).toUpper();
            if (!byKey.contains(key))
                byKey.insert(key, s);
        }
        qint64 size = 0;
        const QList<FileLine> lines = readLines(path, &size);
        c.progress.start(kStatus, 0, size);
        Transaction t(c.db);
        deleteDateRows(c, QStringLiteral("ScpMrgn"));
        QSqlQuery insert = scpMrgnInsert(c);
        const QString sett = c.settCode.trimmed();
        QSet<QString> written;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const FileLine& line = lines[i];
            c.progress.setValue(line.endOffset);
            if (blank(line.text))
                continue;
            const QStringList f = line.text.split(QLatin1Char(','));
            if (f.size() < 3)
                missingField(path, line, f.size(), 2, QStringLiteral("instrument type"));
            if (f[2].trimmed() != QLatin1String("FUTCOM"))
                continue;
            if (f.size() < 8)
                missingField(path, line, f.size(), 7, QStringLiteral("margin percent"));
            const QDate expiry = dateField(path, line, f, 4, QStringLiteral("expiry date"));
            const QString key = (f[3].trimmed() + QLatin1Char('|') +
                                 vb::FormatDate(expiry, QStringLiteral("ddmmmyyyy")))
                                    .toUpper();
            const auto s = byKey.constFind(key);
            if (s == byKey.constEnd() || written.contains(key))
                continue;
            const double percent = numberField(path, line, f, 7, QStringLiteral("margin percent"));
            Database::execPrepared(insert, {c.exCode, sett, c.date, s->scpCode, s->scpName.trimmed(), percent});
            written.insert(key);
        }
        t.commit();
        return MarginOutcome::Done;
    });
}

MarginOutcome Import_NseCd_MarginFile(MarginImportContext& c) {
    return clientMarginFile(c, {7, 1, 2, {3}, -1, 4});
}

MarginOutcome Import_BseCd_MarginFile(MarginImportContext& c) {
    return clientMarginFile(c, {11, 4, 5, {6}, -1, 10});
}

MarginOutcome Import_Mcx_MarginFile(MarginImportContext& c) {
    return clientMarginFile(c, {11, 4, 5, {6, 7, 8}, 9, 10});
}

// --- export -------------------------------------------------------------------

MarginExportLayout marginExportLayoutFor(const QString& exCode) {
    if (exCode == QLatin1String("NSE-CD"))
        return MarginExportLayout::NseCd;
    if (exCode == QLatin1String("BSE-CD"))
        return MarginExportLayout::Clearing;
    return MarginExportLayout::None;
}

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
    if (QDir::cleanPath(info.absolutePath()) != folder || info.fileName().isEmpty() ||
        info.fileName() == QLatin1String("..") || info.fileName() == QLatin1String("."))
        return refuse(QStringLiteral("The margin file is written only into the Export folder %1; "
                                     "%2 is not there.")
                          .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(text)));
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
            f << (d ? vb::FormatDate(*d, QStringLiteral("dd-mmm-yyyy")).toUpper() : date.toUpper())
              << text(q.value(0).toString()) << amount(q.value(1)) << amount(q.value(2)) << amount(q.value(3))
              << QStringLiteral("0.00") << QStringLiteral("C") << amount(q.value(4));
        } else {
            f << (d ? vb::FormatDate(*d, QStringLiteral("ddmmmyyyy")).toUpper() : date.toUpper()) << text(clearingNo)
              << text(tradingNo) << QStringLiteral("C") << text(q.value(0).toString()) << amount(q.value(1))
              << amount(q.value(2)) << QStringLiteral("0.00") << QStringLiteral("0.00") << QStringLiteral("0.00")
              << amount(q.value(3)) << amount(q.value(4));
        }
        out << f.join(QLatin1Char(','));
    }
    return out;
}

MarginOutcome runMarginExport(MarginExportContext& c) {
    const MarginExportLayout layout = marginExportLayoutFor(c.exCode);
    if (layout == MarginExportLayout::None)
        return MarginOutcome::Nothing;
    const QString sett = c.settCode.trimmed();
    QStringList lines;
    try {
        lines = marginExportLines(c.db, layout, c.exCode, sett, c.date);
    } catch (const DbError& e) {
        c.prompter.message(e.text(), Icon::Critical);
        return MarginOutcome::Failed;
    }
    if (lines.isEmpty()) {
        c.prompter.message(QStringLiteral("No Records Found."), Icon::Critical);
        return MarginOutcome::Refused;
    }
    QString why;
    const std::optional<QString> target = marginExportTarget(c.exportFolder, c.path, &why);
    if (!target) {
        c.prompter.message(why, Icon::Critical);
        return MarginOutcome::Refused;
    }
    if (!QDir().mkpath(c.exportFolder)) {
        c.prompter.message(QStringLiteral("Could not make the folder %1.").arg(QDir::toNativeSeparators(c.exportFolder)),
                           Icon::Critical);
        return MarginOutcome::Failed;
    }

    // The export's number on its date: "01", "02", ... kept in Config.ini only.
    const QString section = c.exCode;
    const QString counter =
        ReadINI(section, QStringLiteral("MrgnExpDate"), c.configPath) == c.date
            ? vb::Format(vb::Val(ReadINI(section, QStringLiteral("MrgnExpCtr"), c.configPath)) + 1, QStringLiteral("00"))
            : QStringLiteral("01");

    QStringList failedWrites;
    const auto writeIni = [&](const QString& key, const QString& value) {
        if (!WriteINI(section, key, value, c.configPath) && !failedWrites.contains(c.configPath))
            failedWrites << c.configPath;
    };
    QString clearingNo, tradingNo;
    if (layout == MarginExportLayout::Clearing) {
        clearingNo = ReadINI(section, QStringLiteral("ClearingNo"), c.configPath);
        if (clearingNo.isEmpty()) {
            clearingNo = c.prompter.input(QStringLiteral("Enter Clearing No."), {}, false, kAppTitle).value_or(QString());
            writeIni(QStringLiteral("ClearingNo"), clearingNo);
        }
        tradingNo = ReadINI(section, QStringLiteral("TradingNo"), c.configPath);
        if (tradingNo.isEmpty()) {
            tradingNo = c.prompter.input(QStringLiteral("Enter Trading Member No.")).value_or(QString());
            writeIni(QStringLiteral("TradingNo"), tradingNo);
        }
        try {
            lines = marginExportLines(c.db, layout, c.exCode, sett, c.date, clearingNo, tradingNo);
        } catch (const DbError& e) {
            c.prompter.message(e.text(), Icon::Critical);
            return MarginOutcome::Failed;
        }
    }

    // Written whole: a temporary file beside it, renamed over it.
    QSaveFile file(*target);
    file.setDirectWriteFallback(false);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        c.prompter.message(QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(*target), reason),
                           Icon::Critical);
        return MarginOutcome::Failed;
    }

    writeIni(QStringLiteral("MrgnExpDate"), c.date);
    writeIni(QStringLiteral("MrgnExpCtr"), counter);
    if (!failedWrites.isEmpty())
        c.prompter.message(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(failedWrites.first())),
                           Icon::Critical);
    c.prompter.message(QDir::toNativeSeparators(*target) + QStringLiteral("\r\nMRG file exported sucessfully."),
                       Icon::None);
    return MarginOutcome::Done;
}

} // namespace quillon::trades
