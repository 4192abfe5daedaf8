#include "MasterImport.h"

#include "TextLines.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <functional>
#include <cmath>
#include <optional>

namespace quillon::trades {

namespace {

const QString kImported = QStringLiteral("Contract master imported sucessfully.");

// A run stopped by its file: the text names the file, the line, the field
// and the value. Everything the run wrote is rolled back.
struct StopError {
    QString text;
};

// A file refused before anything is read from it (its first line is not of
// the reader's kind).
struct Refusal {
    QString text;
};

// The lines of a file (see readFileLines); a file that cannot be read stops the run.
QList<FileLine> readLines(const QString& path, qint64* size) {
    QString error;
    auto lines = readFileLines(path, size, &error);
    if (!lines)
        throw StopError{error};
    return *std::move(lines);
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Capitals with apostrophes turned into blanks, as the cash layouts store names.
QString capsName(const QString& text) { return text.toUpper().replace(QLatin1Char('\''), QLatin1Char(' ')); }

// A value formatted "0.00" (half away from zero) and stored as that number.
double twoDecimals(double value) { return *vb::numericValue(vb::Format(value, QStringLiteral("0.00"))); }

// One line split at its layout's separator. Fields are taken by position
// from 0; messages count them from 1 and name them.
class Fields {
public:
    Fields(const QString& file, const FileLine& line, QChar separator)
        : m_file(file), m_line(line), m_fields(line.text.split(separator)) {}

    qsizetype size() const { return m_fields.size(); }

    // The field as written; a field the line does not have stops the run.
    const QString& raw(int index, const char* name) const {
        if (index >= m_fields.size())
            throw StopError{QStringLiteral("%1, line %2: the line has %3 fields; field %4 (%5) is missing.")
                                .arg(fileName(m_file))
                                .arg(m_line.number)
                                .arg(m_fields.size())
                                .arg(index + 1)
                                .arg(QLatin1String(name))};
        // Codes and names are stored as read: a control character is refused.
        if (hasControlCharacter(m_fields[index]))
            fail(index, name, m_fields[index].trimmed(), kControlCharacter);
        return m_fields[index];
    }
    QString text(int index, const char* name) const { return raw(index, name).trimmed(); }
    QString caps(int index, const char* name) const { return text(index, name).toUpper(); }
    // The trimmed field, empty when the line does not have it.
    QString optional(int index) const { return index < m_fields.size() ? m_fields[index].trimmed() : QString(); }

    double number(int index, const char* name) const {
        const QString value = text(index, name);
        if (const std::optional<double> v = vb::numericValue(value)) {
            if (!std::isfinite(*v) || std::fabs(*v) >= kLargestFileAmount)
                fail(index, name, value, kOutOfRange);
            return *v;
        }
        fail(index, name, value, QStringLiteral("is not a number."));
    }
    // A market lot: a number of 0 or more.
    double lot(int index, const char* name) const {
        const double v = number(index, name);
        if (v < 0)
            fail(index, name, text(index, name), kNegative);
        return v;
    }
    // A number field that divides: zero stops the run too.
    double divisor(int index, const char* name) const {
        const double v = number(index, name);
        if (v == 0.0)
            fail(index, name, text(index, name), QStringLiteral("is zero: it cannot divide."));
        return v;
    }
    // A number field stored as a whole number (rounded half to even).
    // A whole number of 0 or more (a lot, a multiplier): 2.5 is refused, not
    // rounded to 2.
    qint64 whole(int index, const char* name) const {
        const double v = number(index, name);
        const QString refusal = wholeRefusal(v);
        if (!refusal.isEmpty())
            fail(index, name, text(index, name), refusal);
        try {
            return vb::CLng(v);
        } catch (const std::overflow_error&) {
            fail(index, name, text(index, name), kOutOfRange);
        }
    }

    [[noreturn]] void fail(int index, const char* name, const QString& value, const QString& what) const {
        throw StopError{QStringLiteral("%1, line %2, field %3 (%4): \"%5\" %6")
                            .arg(fileName(m_file))
                            .arg(m_line.number)
                            .arg(index + 1)
                            .arg(QLatin1String(name), shownValue(value), what)};
    }

private:
    const QString& m_file;
    const FileLine& m_line;
    QStringList m_fields;
};

// What a reader's body works on: the context, the file's lines, and the
// progress over the file's bytes.
struct Reading {
    MasterImportContext& c;
    QString path;
    QString status;
    QList<FileLine> lines;
    qint64 size = 0;
    bool progressShown = false;
    int written = 0;  // lines that inserted or updated a row

    QString firstLine() const { return lines.isEmpty() ? QString() : lines.first().text; }

    void startProgress() {
        c.progress.start(status, 0, size);
        progressShown = true;
    }

    // Runs `perLine` on the lines from index `from` on, moving the progress
    // to the end of each line. A database error names its line.
    template <class PerLine>
    void eachLine(qsizetype from, PerLine perLine) {
        for (qsizetype i = from; i < lines.size(); ++i) {
            const FileLine& line = lines[i];
            try {
                perLine(line);
            } catch (const DbError& e) {
                throw StopError{QStringLiteral("%1, line %2: %3").arg(fileName(path)).arg(line.number).arg(e.text())};
            }
            c.progress.setValue(line.endOffset);
        }
    }
};

// The steps every reader shares around its own work: the file check, the
// pointer, the progress, the closing message, and any error shown once
// after the body's transaction has been rolled back.
MasterOutcome run(MasterImportContext& c, MasterImporter which, const std::function<void(Reading&)>& body) {
    const QString path = c.path.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        c.prompter.message(QStringLiteral("Invalid file name."), Icon::Critical);
        return MasterOutcome::NoFile;
    }
    c.prompter.setBusy(true);
    Reading r{c, path, masterImportStatus(which), {}, 0};
    QString error;
    MasterOutcome outcome = MasterOutcome::Failed;
    try {
        r.lines = readLines(path, &r.size);
        body(r);
        outcome = r.written > 0 ? MasterOutcome::Done : MasterOutcome::Empty;
    } catch (const Refusal& e) {
        error = e.text;
        outcome = MasterOutcome::Refused;
    } catch (const StopError& e) {
        error = e.text;
    } catch (const DbError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    if (r.progressShown)
        c.progress.finish();
    c.prompter.setBusy(false);
    switch (outcome) {
    case MasterOutcome::Done:
        c.prompter.message(kImported, Icon::Information);
        break;
    case MasterOutcome::Empty:
        c.prompter.message(QStringLiteral("The file %1 holds no %2 master row: nothing was imported.")
                               .arg(fileName(path), c.exCode),
                           Icon::Information);
        break;
    default:
        c.prompter.message(error, Icon::Critical);
        break;
    }
    return outcome;
}

// A product row as a reader writes it.
struct Product {
    QString code;
    QString name;
    QVariant lot;
    QVariant multiplier;
    QVariant quotMultiplier;
    QString symbol;
    QString shortName;
    std::optional<QString> isin;  // Null where the layout has no ISIN
    bool keepsIsin = false;       // an update leaves a known product's ISIN as it is
};

// Text columns hold empty text, never Null.
QVariant text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
QVariant isinValue(const Product& p) { return p.isin ? text(*p.isin) : QVariant(); }

// The exchange's products, read once: by exchange symbol (the first product
// by code, as the series code rule finds it) and by code, both ignoring
// case as the columns compare. Rows inserted by the run join the maps.
class Products {
public:
    Products(Database& db, const QString& exCode) : m_exCode(exCode) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, ScpCode, NseSymbol FROM ScriptEquity WHERE ExCode = ? "
                                             "ORDER BY ScpCode, rowid"),
                              {exCode});
        while (q.next()) {
            const qint64 row = q.value(0).toLongLong();
            m_codes.insert(q.value(1).toString().toUpper());
            const QString symbol = q.value(2).toString().toUpper();
            if (!m_bySymbol.contains(symbol))
                m_bySymbol.insert(symbol, row);
        }
        m_insert = db.prepare(QStringLiteral(
            "INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, "
            "NseShort, ISIN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }

    std::optional<qint64> rowOfSymbol(const QString& symbol) const {
        const auto it = m_bySymbol.constFind(symbol.toUpper());
        return it == m_bySymbol.constEnd() ? std::nullopt : std::optional<qint64>(*it);
    }
    bool hasCode(const QString& code) const { return m_codes.contains(code.toUpper()); }

    void insert(const Product& p) {
        Database::execPrepared(m_insert, {m_exCode, text(p.code), text(p.name), p.lot, p.multiplier,
                                          p.quotMultiplier, text(p.symbol), text(p.shortName), isinValue(p)});
        const qint64 row = m_insert.lastInsertId().toLongLong();
        m_codes.insert(p.code.toUpper());
        const QString symbol = p.symbol.toUpper();
        if (!m_bySymbol.contains(symbol))
            m_bySymbol.insert(symbol, row);
    }

private:
    QString m_exCode;
    QHash<QString, qint64> m_bySymbol;
    QSet<QString> m_codes;
    QSqlQuery m_insert;
};

// --- select-then-write: the derivative and commodity contract masters ------

// A contract layout read by exchange symbol: the first accepted line of a
// symbol (exactly as written) is used, later ones are passed over. A known
// product gets `known` (its values, then the rowid bound last); a new one is
// inserted whole.
struct ContractLayout {
    QChar separator;
    bool firstLineIsData;
    // The symbol of an accepted line, or nothing for a line the filter passes over.
    std::function<std::optional<QString>(const Fields&)> symbolOf;
    // The product of the first accepted line of a symbol (later lines of the
    // symbol are not read further, so they cannot stop the run).
    std::function<Product(const Fields&, const QString& symbol)> product;
    QString knownSql;  // UPDATE ScriptEquity SET ... WHERE rowid = ?
    std::function<QVariantList(const Product&)> knownValues;
};

void readContracts(Reading& r, const ContractLayout& layout) {
    r.startProgress();
    Transaction t(r.c.db);
    Products products(r.c.db, r.c.exCode);
    QSqlQuery update = r.c.db.prepare(layout.knownSql);
    QSet<QString> seen;
    r.eachLine(layout.firstLineIsData ? 0 : 1, [&](const FileLine& line) {
        if (line.text.trimmed().isEmpty())
            return;
        const Fields f(r.path, line, layout.separator);
        const std::optional<QString> symbol = layout.symbolOf(f);
        if (!symbol || symbol->isEmpty() || seen.contains(*symbol))
            return;
        seen.insert(*symbol);
        const Product p = layout.product(f, *symbol);
        if (const std::optional<qint64> row = products.rowOfSymbol(*symbol)) {
            QVariantList values = layout.knownValues(p);
            values << *row;
            Database::execPrepared(update, values);
        } else {
            products.insert(p);
        }
        ++r.written;
    });
    t.commit();
}

Product contractProduct(const QString& symbol, const QString& name, const QVariant& lot, const QVariant& multiplier) {
    return Product{symbol, name, lot, multiplier, 1.0, symbol, QStringLiteral("EQ"), std::nullopt};
}

// --- update-then-insert: the cash scrip and product masters ----------------

// A cash layout read by product code: every accepted line is written, an
// update of the known product (all but code and symbol) or an insert.
struct CashLayout {
    QChar separator;
    std::function<std::optional<Product>(const Fields&)> accept;
};

void readCash(Reading& r, const CashLayout& layout) {
    r.startProgress();
    Transaction t(r.c.db);
    Products products(r.c.db, r.c.exCode);
    QSqlQuery update = r.c.db.prepare(
        QStringLiteral("UPDATE ScriptEquity SET ScpName = ?, NseShort = ?, MktLot = ?, Multiplier = ?, "
                       "QuotMultiplier = ?, ISIN = COALESCE(?, ISIN) WHERE ExCode = ? AND ScpCode = ?"));
    // The first line is a heading in every cash layout but BSE-EQ's, whose
    // filter passes over anything that is not a scrip line.
    r.eachLine(0, [&](const FileLine& line) {
        if (!line.text.contains(layout.separator))
            return;
        const std::optional<Product> p = layout.accept(Fields(r.path, line, layout.separator));
        if (!p)
            return;
        if (products.hasCode(p->code))
            Database::execPrepared(update, {text(p->name), text(p->shortName), p->lot, p->multiplier,
                                            p->quotMultiplier, p->keepsIsin ? QVariant() : isinValue(*p),
                                            r.c.exCode, p->code});
        else
            products.insert(*p);
        ++r.written;
    });
    t.commit();
}

// The cash layouts whose first line is a heading pass it over.
void readCashAfterHeading(Reading& r, const CashLayout& layout) {
    if (!r.lines.isEmpty())
        r.lines.removeFirst();
    readCash(r, layout);
}

// --- NSE-FO ----------------------------------------------------------------

// The exchange's series by exchange symbol (ignoring case): row id and
// expiry month ("yyyymm"; empty when the expiry is no date).
struct SeriesRow {
    qint64 row;
    QString month;
};

QHash<QString, QList<SeriesRow>> seriesBySymbol(Database& db, const QString& exCode) {
    QHash<QString, QList<SeriesRow>> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, NseSymbol, ExpiryDate FROM Script WHERE ExCode = ?"), {exCode});
    while (q.next()) {
        const std::optional<QDate> expiry = vb::parseDate(q.value(2).toString());
        out[q.value(1).toString().toUpper()].append(
            {q.value(0).toLongLong(),
             expiry ? QString::asprintf("%04d%02d", expiry->year(), expiry->month()) : QString()});
    }
    return out;
}

} // namespace

QString contractMonth(const QString& heading) {
    const QString text = heading.trimmed();
    static const QRegularExpression monthYear(QStringLiteral("^([A-Za-z]{3})[A-Za-z]*[ \\-/]?(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = monthYear.match(text);
    if (m.hasMatch()) {
        static const QStringList names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        const int month = int(names.indexOf(m.captured(1).toUpper())) + 1;
        int year = m.captured(2).toInt();
        if (m.captured(2).size() == 2)
            year += year < 30 ? 2000 : 1900;
        if (month > 0)
            return QString::asprintf("%04d%02d", year, month);
        return {};
    }
    if (const std::optional<QDate> d = vb::parseDate(text))
        return QString::asprintf("%04d%02d", d->year(), d->month());
    return {};
}

MasterImporter masterImporterFor(const QString& exCode) {
    static const QHash<QString, MasterImporter> readers{
        {QStringLiteral("NSE-FO"), MasterImporter::NseFo},   {QStringLiteral("MCX"), MasterImporter::Mcx},
        {QStringLiteral("NCDEX"), MasterImporter::Ncdex},    {QStringLiteral("BSE-EQ"), MasterImporter::BseEq},
        {QStringLiteral("NSE-EQ"), MasterImporter::NseEq},   {QStringLiteral("NSEL-EQ"), MasterImporter::NselEq},
        {QStringLiteral("MCX-EQ"), MasterImporter::McxEq},   {QStringLiteral("MCX-FO"), MasterImporter::McxFo},
    };
    return readers.value(exCode, MasterImporter::None);
}

QString masterImportStatus(MasterImporter importer) {
    switch (importer) {
    case MasterImporter::BseEq:
    case MasterImporter::NseEq:
        return QStringLiteral("Updating Scrip Master ...");
    case MasterImporter::NselEq:
    case MasterImporter::McxEq:
        return QStringLiteral("Updating Product Master ...");
    default:
        return QStringLiteral("Updating Contract Master ...");
    }
}

MasterOutcome runMasterImport(MasterImportContext& c) {
    switch (masterImporterFor(c.exCode)) {
    case MasterImporter::NseFo:
        return Import_NseFo_ContractMaster(c);
    case MasterImporter::Mcx:
        return Import_Mcx_ContractMaster(c);
    case MasterImporter::Ncdex:
        return Import_Ncdex_ContractMaster(c);
    case MasterImporter::BseEq:
        return Import_BseEq_ScripMaster(c);
    case MasterImporter::NseEq:
        return Import_NseEq_ScripMaster(c);
    case MasterImporter::NselEq:
        return Import_NselEq_ProductMaster(c);
    case MasterImporter::McxEq:
        return Import_McxEq_ProductMaster(c);
    case MasterImporter::McxFo:
        return Import_McxFo_ContractMaster(c);
    case MasterImporter::None:
        break;
    }
    return MasterOutcome::Nothing;
}

MasterOutcome Import_NseFo_ContractMaster(MasterImportContext& c) {
    return run(c, MasterImporter::NseFo, [&](Reading& r) {
        const QString first = r.firstLine();
        const bool lotFile = first.contains(QLatin1String(",SYMBOL"));
        if (!lotFile && !first.startsWith(QLatin1String("NEATFO")))
            throw Refusal{QStringLiteral("Invalid nse-fo contract master.")};

        // The market-lot file's three contract months, from its heading.
        QString months[3];
        if (lotFile) {
            const Fields heading(r.path, r.lines.first(), QLatin1Char(','));
            static const char* const names[3] = {"month 1", "month 2", "month 3"};
            for (int k = 0; k < 3; ++k) {
                const QString text = heading.optional(2 + k);
                if (text.isEmpty())
                    continue;
                months[k] = contractMonth(text);
                if (months[k].isEmpty())
                    heading.fail(2 + k, names[k], text, QStringLiteral("is not a month."));
            }
        }

        r.startProgress();
        Transaction t(c.db);
        Products products(c.db, c.exCode);
        const QHash<QString, QList<SeriesRow>> series = seriesBySymbol(c.db, c.exCode);
        QSqlQuery productLot = c.db.prepare(QStringLiteral("UPDATE ScriptEquity SET MktLot = ? WHERE rowid = ?"));
        QSqlQuery seriesLot = c.db.prepare(QStringLiteral("UPDATE Script SET MktLot = ? WHERE rowid = ?"));
        // The symbol's series of one contract month, or of every month.
        const auto setSeriesLot = [&](const QString& symbol, const std::optional<QString>& month, double lot) {
            for (const SeriesRow& s : series.value(symbol.toUpper()))
                if (!month || s.month == *month)
                    Database::execPrepared(seriesLot, {lot, s.row});
        };
        // A used line: a new product, or the known product's lot (an empty
        // lot passes the line over, a new product without a lot too). True
        // when a known product's lot was set, so its series follow.
        const auto write = [&](const Fields& f, const QString& symbol, int lotAt) -> bool {
            if (f.optional(lotAt).isEmpty())
                return false;
            const double lot = f.lot(lotAt, lotFile ? "lot 1" : "market lot");
            if (const std::optional<qint64> row = products.rowOfSymbol(symbol)) {
                Database::execPrepared(productLot, {lot, *row});
                ++r.written;
                return true;
            }
            products.insert(Product{symbol, symbol, lot, 1.0, 1.0, symbol, QStringLiteral("EQ"), std::nullopt});
            ++r.written;
            return false;
        };

        QSet<QString> seen;
        r.eachLine(1, [&](const FileLine& line) {
            if (line.text.trimmed().isEmpty())
                return;
            if (lotFile) {
                const Fields f(r.path, line, QLatin1Char(','));
                const QString symbol = f.caps(1, "symbol");
                if (symbol.isEmpty() || symbol == QLatin1String("SYMBOL"))
                    return;
                if (!write(f, symbol, 2))
                    return;
                static const char* const lots[3] = {"lot 1", "lot 2", "lot 3"};
                for (int k = 0; k < 3; ++k)
                    if (!months[k].isEmpty() && !f.optional(2 + k).isEmpty())
                        setSeriesLot(symbol, months[k], f.lot(2 + k, lots[k]));
                return;
            }
            const Fields f(r.path, line, QLatin1Char('|'));
            if (f.size() != 69)
                return;
            const QString type = f.text(2, "instrument");
            if (type != QLatin1String("FUTIDX") && type != QLatin1String("FUTSTK") && type != QLatin1String("FUTIVX"))
                return;
            const QString symbol = f.text(3, "symbol");
            if (symbol.isEmpty() || seen.contains(symbol))
                return;
            seen.insert(symbol);
            if (write(f, symbol, 30))
                setSeriesLot(symbol, std::nullopt, f.lot(30, "market lot"));
        });
        t.commit();
    });
}

MasterOutcome Import_Mcx_ContractMaster(MasterImportContext& c) {
    return run(c, MasterImporter::Mcx, [&](Reading& r) {
        ContractLayout layout{
            QLatin1Char(','), false,
            [](const Fields& f) -> std::optional<QString> {
                if (f.size() != 50 || f.text(0, "instrument") != QLatin1String("COM") ||
                    f.number(29, "contract flag") != 1.0 || f.text(44, "flag") != QLatin1String("N"))
                    return std::nullopt;
                return f.text(4, "symbol");
            },
            [](const Fields& f, const QString& symbol) {
                // Read in the formula's order, so the first bad field is named.
                const double factor = f.lot(48, "lot factor");
                const double lot = factor * f.lot(18, "lot");
                const double divisor = f.divisor(49, "lot divisor");
                if (divisor < 0)
                    f.fail(49, "lot divisor", f.text(49, "lot divisor"), kNegative);
                return contractProduct(symbol, (f.text(5, "name") + u' ' + f.text(11, "name suffix")).toUpper(),
                                       twoDecimals(lot / divisor), 1.0);
            },
            QStringLiteral("UPDATE ScriptEquity SET MktLot = ?, Multiplier = 1.0, QuotMultiplier = 1.0 WHERE rowid = ?"),
            [](const Product& p) { return QVariantList{p.lot}; }};
        readContracts(r, layout);
    });
}

MasterOutcome Import_Ncdex_ContractMaster(MasterImportContext& c) {
    return run(c, MasterImporter::Ncdex, [&](Reading& r) {
        if (!r.firstLine().startsWith(QLatin1String("NCDEX")))
            throw Refusal{QStringLiteral("Invalid ncdex contract master.")};
        ContractLayout layout{
            QLatin1Char('|'), false,
            [](const Fields& f) -> std::optional<QString> {
                if (f.size() != 75 || f.text(2, "instrument") != QLatin1String("COMDTY"))
                    return std::nullopt;
                return f.text(3, "symbol");
            },
            [](const Fields& f, const QString& symbol) {
                const double lot = f.lot(30, "market lot");
                const double numerator = f.number(69, "multiplier");
                const double multiplier = numerator / f.divisor(70, "multiplier divisor");
                return contractProduct(symbol, f.text(53, "name").remove(QLatin1Char('\'')), lot,
                                       twoDecimals(multiplier));
            },
            QStringLiteral("UPDATE ScriptEquity SET MktLot = ?, Multiplier = ? WHERE rowid = ?"),
            [](const Product& p) { return QVariantList{p.lot, p.multiplier}; }};
        readContracts(r, layout);
    });
}

MasterOutcome Import_McxFo_ContractMaster(MasterImportContext& c) {
    return run(c, MasterImporter::McxFo, [&](Reading& r) {
        ContractLayout layout{
            QLatin1Char(','), true,
            [](const Fields& f) -> std::optional<QString> {
                if (f.size() != 63)
                    return std::nullopt;
                const QString type = f.text(0, "instrument");
                if (type != QLatin1String("FUTIDX") && type != QLatin1String("FUTSTK"))
                    return std::nullopt;
                return f.text(4, "symbol");
            },
            [](const Fields& f, const QString& symbol) {
                return contractProduct(symbol, symbol, f.lot(18, "market lot"), 1.0);
            },
            QStringLiteral("UPDATE ScriptEquity SET MktLot = ? WHERE rowid = ?"),
            [](const Product& p) { return QVariantList{p.lot}; }};
        readContracts(r, layout);
    });
}

MasterOutcome Import_BseEq_ScripMaster(MasterImportContext& c) {
    return run(c, MasterImporter::BseEq, [&](Reading& r) {
        readCash(r, CashLayout{QLatin1Char('|'), [](const Fields& f) -> std::optional<Product> {
                                   const double code = vb::Val(f.text(0, "scrip code"));
                                   if (code <= 499999 || code >= 990000)
                                       return std::nullopt;
                                   const QString group = f.caps(6, "group");
                                   if (group != QLatin1String("DO") && group != QLatin1String("DF"))
                                       return std::nullopt;
                                   const QString scrip = f.caps(0, "scrip code");
                                   return Product{scrip,
                                                  capsName(f.text(3, "name")),
                                                  f.whole(9, "market lot"),
                                                  1,
                                                  1,
                                                  scrip,
                                                  group,
                                                  f.caps(17, "ISIN")};
                               }});
    });
}

MasterOutcome Import_NseEq_ScripMaster(MasterImportContext& c) {
    return run(c, MasterImporter::NseEq, [&](Reading& r) {
        readCashAfterHeading(r, CashLayout{QLatin1Char(','), [](const Fields& f) -> std::optional<Product> {
                                               const QString symbol = f.caps(0, "symbol");
                                               if (symbol.isEmpty())
                                                   return std::nullopt;
                                               return Product{symbol,
                                                              capsName(f.text(1, "name")),
                                                              f.whole(5, "market lot"),
                                                              1,
                                                              1,
                                                              symbol,
                                                              f.caps(2, "series"),
                                                              f.caps(6, "ISIN")};
                                           }});
    });
}

MasterOutcome Import_NselEq_ProductMaster(MasterImportContext& c) {
    return run(c, MasterImporter::NselEq, [&](Reading& r) {
        readCashAfterHeading(r, CashLayout{QLatin1Char(','), [](const Fields& f) -> std::optional<Product> {
                                               const QString code = f.caps(4, "product code");
                                               if (code.isEmpty() || f.raw(0, "instrument") == QLatin1String("COM"))
                                                   return std::nullopt;
                                               return Product{code,
                                                              capsName(f.text(11, "name")),
                                                              f.whole(18, "market lot"),
                                                              f.whole(48, "multiplier"),
                                                              f.whole(49, "quotation multiplier"),
                                                              code,
                                                              f.caps(16, "short name"),
                                                              // The file has no ISIN: a new product gets
                                                              // an empty one, a known one keeps its own.
                                                              QString(),
                                                              true};
                                           }});
    });
}

MasterOutcome Import_McxEq_ProductMaster(MasterImportContext& c) {
    return run(c, MasterImporter::McxEq, [&](Reading& r) {
        readCashAfterHeading(r, CashLayout{QLatin1Char(','), [](const Fields& f) -> std::optional<Product> {
                                               const QString code = f.caps(2, "product code");
                                               if (code.isEmpty() || f.raw(14, "segment") != QLatin1String("01"))
                                                   return std::nullopt;
                                               return Product{code,
                                                              capsName(f.text(4, "name")),
                                                              f.whole(7, "market lot"),
                                                              1,
                                                              1,
                                                              code,
                                                              f.caps(0, "short name"),
                                                              f.caps(15, "ISIN")};
                                           }});
    });
}

} // namespace quillon::trades
