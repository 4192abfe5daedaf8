/*
 * Imports margin files into the database, and holds the rules the margin form needs for
 * settlements, dates, file types and export paths. runMarginImport picks an importer by exchange
 * and file type. The contract importers match file rows to traded series and write ScpMrgn; the
 * client importers share one routine, driven by a table of field positions, and write MrgnReg.
 * They run inside importer(), which checks the input, catches errors and shows the closing
 * message. An import replaces the rows of its exchange, settlement and date in one transaction,
 * opened only after the file has shown a margin line. Export is handed to writeMarginExport and
 * its result translated.
 */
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
    // A failed read comes back as an empty optional with its reason in error. Throwing that reason
    // lets importer() show it the same way as a bad field.
    QString error;
    auto lines = readFileLines(path, size, &error);
    if (!lines)
        throw LineError{error};
    // Moves the list out of the optional, so a large file's lines are not copied.
    return *std::move(lines);
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

[[noreturn]] void missingField(const QString& path, const FileLine& line, qsizetype fields, int index,
                               const QString& name) {
    // index counts from 0 and the message from 1: index 7 on a line of 5 fields reads "the line
    // has 5 fields; field 8". The function does not return, so callers can use the field right
    // after their check.
    throw LineError{QStringLiteral("%1, line %2: the line has %3 fields; field %4 (%5) is missing.")
                        .arg(fileName(path))
                        .arg(line.number)
                        .arg(fields)
                        .arg(index + 1)
                        .arg(name)};
}

[[noreturn]] void badField(const QString& path, const FileLine& line, int index, const QString& name,
                           const QString& value, const QString& what) {
    // The name, the value and the reason go in through a single arg() call, so a "%6" inside the
    // file's value stays plain text and is not taken for the next placeholder.
    throw LineError{QStringLiteral("%1, line %2, field %3 (%4): \"%5\" %6")
                        .arg(fileName(path))
                        .arg(line.number)
                        .arg(index + 1)
                        .arg(name, shownValue(value), what)};
}

// A field that must hold a number of a size a margin can have; fields are
// counted from 1 in messages.
double numberField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                   const QString& name, bool emptyIsZero = false) {
    // The order of the checks matters: a field missing from the line is an error even with
    // emptyIsZero, which excuses only a field that is present and blank.
    if (index >= fields.size())
        missingField(path, line, fields.size(), index, name);
    const QString value = fields[index].trimmed();
    if (value.isEmpty() && emptyIsZero)
        return 0.0;
    const std::optional<double> v = vb::numericValue(value);
    if (!v)
        badField(path, line, index, name, value, QStringLiteral("is not a number."));
    // A value can be a number and still be refused for its size; the refusal text then becomes the
    // end of the message.
    const QString refusal = amountRefusal(*v, true);
    if (!refusal.isEmpty())
        badField(path, line, index, name, value, refusal);
    return *v;
}

// A margin percent: 0 to 100.
double percentField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                    const QString& name, bool emptyIsZero = false) {
    const double v = numberField(path, line, fields, index, name, emptyIsZero);
    const QString refusal = percentRefusal(v);
    // fields[index] exists here, because numberField has already thrown if the line was too short.
    if (!refusal.isEmpty())
        badField(path, line, index, name, fields[index].trimmed(), refusal);
    return v;
}

// A code field (a party, a symbol): trimmed, without a control character.
QString codeField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                  const QString& name) {
    // An empty code passes: only a missing field or a control character stops the import.
    if (index >= fields.size())
        missingField(path, line, fields.size(), index, name);
    const QString value = fields[index].trimmed();
    if (hasControlCharacter(value))
        badField(path, line, index, name, value, kControlCharacter);
    return value;
}

// A file without a single margin line changes nothing.
MarginOutcome noMargins(MarginImportContext& c, const QString& path) {
    // Callers must return through here before they open the transaction and delete the old rows;
    // the promise in the message rests on that order.
    c.prompter.message(QStringLiteral("The file %1 holds no margin to import: the margins were left as they were.")
                           .arg(fileName(path)),
                       Icon::Information);
    return MarginOutcome::Empty;
}

QDate dateField(const QString& path, const FileLine& line, const QStringList& fields, int index,
                const QString& name) {
    if (index >= fields.size())
        missingField(path, line, fields.size(), index, name);
    const QString value = fields[index].trimmed();
    if (const std::optional<QDate> d = vb::parseDate(value))
        return *d;
    badField(path, line, index, name, value, QStringLiteral("is not a date."));
}

// "ddmmmyyyy" upper case of a stored date; a text that is no date stays as it is.
QString dayMonthYear(const QString& text) {
    // Brings dates of different spelling to one form, so that they can be compared as text: "30
    // Apr 2009" becomes "30APR2009". It makes the expiry half of the key in the MCX contract
    // import.
    if (const std::optional<QDate> d = vb::parseDate(text.trimmed()))
        return vb::FormatDate(*d, QStringLiteral("ddmmmyyyy")).toUpper();
    return text.trimmed().toUpper();
}

// The steps every importer shares around its own work: the field and file
// checks, the pointer and progress, one transaction (the body opens it),
// the closing message, and any error shown once after a full rollback.
template <class Body>
MarginOutcome importer(MarginImportContext& c, Body body) {
    // These refusals come before the busy pointer and the progress start, so nothing has to be
    // undone on the way out.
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
    // The end is not known yet, so the range starts as 0 to 0; the body starts the progress again
    // once it knows the file size or the number of series.
    c.progress.start(kStatus, 0, 0);
    QString error;
    // Starting as Failed means that an exception whose text is empty still returns Failed, though
    // no message is shown for it.
    MarginOutcome outcome = MarginOutcome::Failed;
    try {
        // When the body throws, its local Transaction is destroyed before a handler below runs, so
        // the message box does not hold the transaction open.
        outcome = body(path);
    } catch (const DbError& e) {
        error = e.text();
    } catch (const LineError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // Reached after success and after a caught error alike, so the pointer is normal again before
    // a message waits for the user.
    c.progress.finish();
    c.prompter.setBusy(false);
    if (!error.isEmpty()) {
        c.prompter.message(error, Icon::Critical);
        return MarginOutcome::Failed;
    }
    // Only Done is announced here. For Empty and Refused the body has already shown its own
    // message, and a second one would contradict it.
    if (outcome == MarginOutcome::Done)
        c.prompter.message(QStringLiteral("Margin imported sucessfully."), Icon::Information);
    return outcome;
}

// The code and name are what gets written to ScpMrgn; the symbol and expiry serve to find the
// series in the margin file.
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
    // The inner join leaves out a series without a matching Script row. Without bySymbol the rows
    // come in order of first trade, which decides which series the MCX import keeps when two share
    // a symbol and expiry.
    QList<TradedSeries> out;
    QSet<QString> seen;
    while (q.next()) {
        TradedSeries s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        // The comparison ignores case, so two codes that differ only in case count as one series,
        // and the row read first is kept.
        if (seen.contains(s.scpCode.toUpper()))
            continue;
        seen.insert(s.scpCode.toUpper());
        out.append(s);
    }
    return out;
}

MarginOutcome noTrades(MarginImportContext& c) {
    // Callers get here before they delete anything, so the margins already stored for the date
    // stay.
    c.prompter.message(QStringLiteral("No trades found for particular exchange & settlement."), Icon::Critical);
    return MarginOutcome::Refused;
}

// Must run inside the caller's transaction, so that a later bad line brings the deleted rows back.
// It is what makes a second import of a date replace the first instead of adding to it. TrdDate is
// compared with c.date in the form the inserts write it, so the two must stay the same.
void deleteDateRows(MarginImportContext& c, const QString& table) {
    // table comes from the fixed list of the two margin tables.
    c.db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ExCode = ? AND SettCode = ? AND TrdDate = ?"),
              {c.exCode, c.settCode.trimmed(), c.date});
}

// The two contract importers bind their values by position, so a change to this column order must
// be made in both of their value lists.
QSqlQuery scpMrgnInsert(MarginImportContext& c) {
    return c.db.prepare(QStringLiteral(
        "INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) VALUES (?, ?, ?, ?, ?, ?)"));
}

// A field position of the NSE-FO margin file, from the exchange's section of Config.ini.
int fieldPosition(MarginImportContext& c, const QString& key) {
    // Positions count from 0, so a setting of 2 means the third field. Text that is not a whole
    // number, or is negative, stops the import before the margin file is read.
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
    // The layouts are written as bare value lists, so the order of these members matters. fields
    // is the exact number of fields in a margin line; the others are positions counted from 0.
    int fields;
    int party;
    int initial;
    // These fields are added up and exposureMinus, if there is one, is taken off, which gives the
    // single exposure figure stored for the party.
    QList<int> exposurePlus;
    int exposureMinus;  // -1: none
    int debit;
};

MarginOutcome clientMarginFile(MarginImportContext& c, const ClientLayout& layout) {
    return importer(c, [&](const QString& path) {
        qint64 size = 0;
        const QList<FileLine> lines = readLines(path, &size);
        // Only lines of the layout's field count are margins.
        if (std::none_of(lines.cbegin(), lines.cend(), [&](const FileLine& line) {
                // Counting commas gives the same number as the split in the loop below: 6 commas
                // make 7 fields. The two tests must agree, or the old rows could be deleted with
                // no line left to insert.
                return !blank(line.text) && line.text.count(QLatin1Char(',')) + 1 == layout.fields;
            }))
            return noMargins(c, path);
        // The range is the file size, because the loop reports the end offset of each line,
        // including those it skips.
        c.progress.start(kStatus, 0, size);
        // Opened only once the file is known to hold a margin line. If an exception leaves the
        // loop before commit, the delete and the inserts are undone together.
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
            // Lines of another length, such as a heading, are passed over without a message; a
            // line of the right length must be correct in the fields used, or the whole import
            // stops.
            if (f.size() != layout.fields)
                continue;
            const double initial = numberField(path, line, f, layout.initial, QStringLiteral("IntialMrgn"));
            // With plus fields of 100, 50 and 25 and a minus field of 30 the exposure is 145. The
            // size check applies to the separate fields, not to the sum.
            double exposure = 0.0;
            for (int i : layout.exposurePlus)
                exposure += numberField(path, line, f, i, QStringLiteral("ExposureMrgn"));
            if (layout.exposureMinus >= 0)
                exposure -= numberField(path, line, f, layout.exposureMinus, QStringLiteral("ExposureMrgn"));
            const double debit = numberField(path, line, f, layout.debit, QStringLiteral("DrAmt"));
            const QString party = codeField(path, line, f, layout.party, QStringLiteral("PtyCode"));
            // The fields of the line have been checked by now. Lines are not merged by party, so a
            // party that stands on two lines is inserted twice.
            Database::execPrepared(insert, {c.exCode, sett, c.date, party, initial, exposure, debit});
        }
        t.commit();
        return MarginOutcome::Done;
    });
}

} // namespace

QString marginFormMode(const QString& vFormMode) {
    // The other form functions go through this default, so an empty mode behaves as import.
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
    // A blank number is answered without a query; an unknown one also gives no period.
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
    // A bound that does not parse is not enforced. Both ends are inclusive: in a period from 01
    // Apr 2009 to 30 Apr 2009, 30 April passes and 1 May is refused. An empty result means the
    // date is accepted.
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
    // 3 March 2009 gives "03032009", and so "/MARGIN_03032009_01.CSV" for BSE-CD. A date that does
    // not parse leaves this part empty but still yields a path.
    const QString day = d ? vb::FormatDate(*d, QStringLiteral("ddmmyyyy")) : QString();
    if (exCode == QLatin1String("NSE-CD"))
        return exportFolder + QStringLiteral("/X_MRG_TM_") + day + QStringLiteral("_01.CSV");
    if (exCode == QLatin1String("BSE-CD"))
        return exportFolder + QStringLiteral("/MARGIN_") + day + QStringLiteral("_01.CSV");
    return {};
}

MarginImporter marginImporterFor(const QString& exCode, const QString& fileType) {
    // Only MCX looks at the file type. Names are compared exactly, so an exchange spelt in another
    // case ends as None.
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
    // An exchange without an importer ends here with no message, since importer() has not run.
    return MarginOutcome::Nothing;
}

MarginOutcome Import_NseFo_ContractMargin(MarginImportContext& c) {
    return importer(c, [&](const QString& path) {
        const int symbolAt = fieldPosition(c, QStringLiteral("Symbol"));
        const int typeAt = fieldPosition(c, QStringLiteral("Type"));
        const int percentAt = fieldPosition(c, QStringLiteral("Percent"));
        // A row must reach the furthest of the three positions: with 1, 0 and 4 it needs at least
        // 5 fields.
        const int needed = std::max({symbolAt, typeAt, percentAt});

        // The file's rows after its heading, the first row of each symbol
        // kept. Blank lines are passed over.
        struct Row {
            FileLine line;
            QStringList fields;
        };
        QHash<QString, Row> firstBySymbol;
        // No size is asked for, as the progress of this import counts series, not bytes.
        const QList<FileLine> lines = readLines(path, nullptr);
        // Starts at 1 to pass the heading. With an empty file or a heading alone the loop does not
        // run, and the import ends as Empty.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const FileLine& line = lines[i];
            if (blank(line.text))
                continue;
            const QStringList f = line.text.split(QLatin1Char(','));
            if (f.size() <= needed) {
                // Reports the first position that the row does not reach, in the order symbol,
                // type, percent, so the message names one definite field.
                const int missing = f.size() <= symbolAt ? symbolAt : f.size() <= typeAt ? typeAt : percentAt;
                missingField(path, line, f.size(), missing,
                             missing == symbolAt ? QStringLiteral("Symbol")
                             : missing == typeAt ? QStringLiteral("Type")
                                                 : QStringLiteral("Percent"));
            }
            const QString symbol = codeField(path, line, f, symbolAt, QStringLiteral("Symbol"));
            // The line is kept with its fields because the percent is checked only later, and an
            // error must still name the line it came from.
            if (!firstBySymbol.contains(symbol))
                firstBySymbol.insert(symbol, Row{line, f});
        }

        if (firstBySymbol.isEmpty())
            return noMargins(c, path);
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
            // Several series can share a symbol, and each then gets the percent of the same row.
            // The match is exact in case. A series that is not in the file gets no new row, and
            // its old one has been deleted.
            const auto row = firstBySymbol.constFind(s.nseSymbol);
            if (row != firstBySymbol.constEnd()) {
                // Only rows of traded symbols are checked here, so a bad percent of an untraded
                // symbol does not stop the import. A blank percent is stored as 0.
                const double percent =
                    percentField(path, row->line, row->fields, percentAt, QStringLiteral("Percent"), true);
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
            // Both halves are upper case, as in the key built from the file below; the two forms
            // must be kept alike, or nothing matches.
            const QString key = (s.nseSymbol + QLatin1Char('|') + dayMonthYear(s.expiryDate)).toUpper();
            if (!byKey.contains(key))
                byKey.insert(key, s);
        }
        qint64 size = 0;
        const QList<FileLine> lines = readLines(path, &size);
        // Only FUTCOM lines after the heading are margins.
        if (std::none_of(lines.cbegin() + std::min<qsizetype>(1, lines.size()), lines.cend(),
                         [](const FileLine& line) {
                             // The third field is taken without a length check: a shorter line
                             // gives an empty text and simply does not match. The start of this
                             // search is limited to the list's size, so that an empty file does
                             // not put it past the end.
                             return line.text.section(QLatin1Char(','), 2, 2).trimmed() == QLatin1String("FUTCOM");
                         }))
            return noMargins(c, path);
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
            // In this loop a line that is not blank but has fewer than three fields stops the
            // import, as its instrument type cannot be judged.
            if (f.size() < 3)
                missingField(path, line, f.size(), 2, QStringLiteral("instrument type"));
            if (f[2].trimmed() != QLatin1String("FUTCOM"))
                continue;
            if (f.size() < 8)
                missingField(path, line, f.size(), 7, QStringLiteral("margin percent"));
            // The date is checked before the series is looked up, so a bad expiry on a FUTCOM line
            // stops the import even for a series that was not traded.
            const QDate expiry = dateField(path, line, f, 4, QStringLiteral("expiry date"));
            // "Gold" with an expiry of 5 June 2009 gives "GOLD|05JUN2009".
            const QString key = (codeField(path, line, f, 3, QStringLiteral("symbol")) + QLatin1Char('|') +
                                 vb::FormatDate(expiry, QStringLiteral("ddmmmyyyy")))
                                    .toUpper();
            const auto s = byKey.constFind(key);
            // The first line of a symbol and expiry counts and later ones are ignored. As this
            // comes before the percent check, a bad percent on an ignored line does no harm.
            if (s == byKey.constEnd() || written.contains(key))
                continue;
            const double percent = percentField(path, line, f, 7, QStringLiteral("margin percent"));
            Database::execPrepared(insert, {c.exCode, sett, c.date, s->scpCode, s->scpName.trimmed(), percent});
            written.insert(key);
        }
        t.commit();
        return MarginOutcome::Done;
    });
}

MarginOutcome Import_NseCd_MarginFile(MarginImportContext& c) {
    // Counted from 1, as in the messages, the party is field 2, the initial margin field 3, the
    // exposure field 4 and the debit field 5.
    return clientMarginFile(c, {7, 1, 2, {3}, -1, 4});
}

MarginOutcome Import_BseCd_MarginFile(MarginImportContext& c) {
    return clientMarginFile(c, {11, 4, 5, {6}, -1, 10});
}

MarginOutcome Import_Mcx_MarginFile(MarginImportContext& c) {
    // Differs from the BSE-CD layout only in the exposure, which is fields 6, 7 and 8 added up
    // less field 9, counted from 0.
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

MarginOutcome runMarginExport(MarginExportContext& c) {
    // The job is filled by position, so this order must follow the member order of
    // MarginExportJob.
    MarginExportJob job{c.db,          c.prompter, c.configPath, c.exportFolder, c.exCode,
                        c.settCode,    c.date,     c.path,       marginExportLayoutFor(c.exCode), kAppTitle};
    switch (writeMarginExport(job)) {
    case MarginExportResult::Done: return MarginOutcome::Done;
    case MarginExportResult::Nothing: return MarginOutcome::Nothing;
    case MarginExportResult::Refused: return MarginOutcome::Refused;
    case MarginExportResult::Failed: return MarginOutcome::Failed;
    }
    // Reached only for a value outside the listed results, which then counts as a failure.
    return MarginOutcome::Failed;
}

} // namespace quillon::trades
