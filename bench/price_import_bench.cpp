// A closing-price import of a large file, timed beside a baseline measured in
// the same run: the SQLite C API's counterpart of the sqlite3 shell's
// ".import" (each line split at "," and all its fields inserted as text into
// a bare table, one prepared INSERT reused in one transaction).
// Usage: price_import_bench [rows]   (default 100,000)
// The file is an NSE-FO web bhavcopy: futures and options on 250 products,
// one price date.

#include "Database.h"
#include "PriceImport.h"
#include "Schema.h"
#include "Seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

namespace {

// Answers nothing and shows nothing: the bench expects no question.
class SilentPrompter : public quillon::Prompter {
public:
    // Only critical messages reach the user, and they go to stderr, so stdout carries nothing but
    // the figures.
    void message(const QString& text, quillon::Icon icon, const QString&) override {
        if (icon == quillon::Icon::Critical)
            QTextStream(stderr) << "error: " << text << '\n';
    }
    quillon::Answer yesNo(const QString&, quillon::Icon, const QString&) override { return quillon::Answer::No; }
    quillon::Answer yesNoCancel(const QString&, quillon::Icon, const QString&) override {
        return quillon::Answer::No;
    }
    std::optional<QString> input(const QString&, const QString&, bool, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

class NoProgress : public quillon::Progress {
public:
    void start(const QString&, qint64, qint64) override {}
    void setStatus(const QString&) override {}
    void setValue(qint64) override {}
    void finish() override {}
};

// writeBhavcopy() and the product rows made in main() both count up to this, so the symbols SYM0
// to SYM249 in the file have their ScriptEquity rows.
constexpr int kProducts = 250;

// Returns an empty string once the file is written, or the system's error text when it can't be
// opened. The text is built whole in memory and written in one go.
QString writeBhavcopy(const QString& path, int rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    QByteArray out;
    out.reserve(rows * 90);
    out += "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,"
           "OPEN_INT,CHG_IN_OI,TIMESTAMP\r\n";
    static const char* const expiries[] = {"30-Apr-2009", "28-May-2009", "25-Jun-2009"};
    for (int i = 0; i < rows; ++i) {
        const int product = i % kProducts;
        // Rows go round the products, so k numbers the contracts of one product: rows 0 to 249
        // have k = 0, and row 750 is SYM0 again with k = 3.
        const int k = i / kProducts;
        const char* expiry = expiries[k % 3];
        const QByteArray symbol = "SYM" + QByteArray::number(product);
        if (k < 3) {
            out += "FUTSTK," + symbol + ',' + expiry + ",0,XX,";
        } else {
            // Six values of k share a strike, one for each pair of expiry and option type, because
            // k % 3 and k & 1 together repeat only after six. For k = 6 to 11 the strike is 110
            // and no contract occurs twice.
            const int strike = 100 + (k / 6) * 10;
            out += "OPTSTK," + symbol + ',' + expiry + ',' + QByteArray::number(strike) + ((k & 1) ? ",PE," : ",CE,");
        }
        // Prices run from 100.00 to 149.80 in steps of 0.05, and the five price columns of a row
        // are equal.
        const QByteArray price = QByteArray::number(100 + (i % 997) * 0.05, 'f', 2);
        out += price + ',' + price + ',' + price + ',' + price + ',' + price + ",12,1.5,100,0,06-APR-2009\r\n";
    }
    f.write(out);
    return {};
}

// Returns milliseconds. The time covers reading the file, creating the table, the inserts, the
// commit and the close.
double baselineImport(const QString& file, const QString& dbPath) {
    QElapsedTimer t;
    t.start();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    sqlite3* db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE bhav (c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15)", nullptr, nullptr,
                 nullptr);
    // Without this each INSERT would be a transaction of its own and the disk work of the commits
    // would swamp the figure.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO bhav VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    qsizetype pos = bytes.indexOf('\n') + 1;  // the header line is not a row
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        // A last line without a line break still counts as a row.
        if (end < 0)
            end = bytes.size();
        qsizetype lineEnd = end;
        // The test against pos keeps an empty line from looking at the byte before it.
        if (lineEnd > pos && bytes.at(lineEnd - 1) == '\r')
            --lineEnd;
        int field = 1;
        qsizetype start = pos;
        // The loop runs up to and including lineEnd so that the last field, which has no comma
        // after it, is bound too. Testing i == lineEnd first avoids reading past the array when
        // the file ends there. In "a,b" field 1 is bound at i = 1 and field 2 at i = 3.
        for (qsizetype i = pos; i <= lineEnd && field <= 15; ++i) {
            if (i == lineEnd || bytes.at(i) == ',') {
                sqlite3_bind_text(insert, field++, bytes.constData() + start, int(i - start), SQLITE_TRANSIENT);
                start = i + 1;
            }
        }
        sqlite3_step(insert);
        // A statement must be reset before it can be bound again. Reset keeps the old bindings,
        // which does no harm here as each line fills all 15.
        sqlite3_reset(insert);
        pos = end + 1;
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and so gives one row.
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fo06APR2009bhav.csv"));
    if (const QString err = writeBhavcopy(file, rows); !err.isEmpty()) {
        QTextStream(stderr) << err << '\n';
        return 1;
    }

    quillon::Database db;
    db.open(dir.filePath(QStringLiteral("F0108-09.db")), quillon::Database::Mode::Create);
    quillon::createBaseTables(db);
    {
        // The block ends the query and the transaction before anything is timed.
        quillon::Transaction tx(db);
        QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) "
                                                "VALUES ('NSE-FO', ?, ?, ?)"));
        for (int p = 0; p < kProducts; ++p) {
            const QString s = QStringLiteral("SYM%1").arg(p);
            quillon::Database::execPrepared(q, {s, s, s});
        }
        tx.commit();
    }

    // The baseline writes to a database file of its own, so the two imports share only the input
    // file.
    const double baseline = baselineImport(file, dir.filePath(QStringLiteral("baseline.db")));

    SilentPrompter prompter;
    NoProgress progress;
    QElapsedTimer t;
    t.start();
    // The price date is the one in the file's TIMESTAMP column, 6 April 2009, and it falls between
    // the two dates at the end.
    quillon::masters::PriceImportContext ic{file, QStringLiteral("NSE-FO"), QDate(2009, 4, 6), prompter, &progress,
                                            db, {}, QDate(2009, 4, 1), QDate(2010, 3, 31)};
    const auto outcome = quillon::masters::runPriceImport(quillon::masters::PriceLayout::NseFoWebBhavCopy, ic);
    const double ours = t.nsecsElapsed() / 1e6;
    if (outcome.result != quillon::masters::PriceImportResult::Imported) {
        QTextStream(stderr) << "the import did not finish\n";
        return 1;
    }
    out << "rows: " << rows << " (" << outcome.inserted << " prices written)\n";
    out << "Import_NseFo_WebBhavCopy:                 " << QString::number(ours, 'f', 1) << " ms\n";
    out << "baseline (C API prepared INSERT, .import): " << QString::number(baseline, 'f', 1) << " ms\n";
    // Above 1 the import took longer than the baseline.
    out << "ratio: " << QString::number(ours / baseline, 'f', 2) << "\n";
    return 0;
}
