/*
 * Moves one day's trade file into vTrdImp and picks the layout that reads it. ImportTrades turns
 * the format exchange and the source into a layout and passes it to runTradeImport, which owns the
 * run. For each line that holds text, the run splits it, checks field count, control characters
 * and date, applies the filters, lets the layout fill a StagedRow, drops trades already saved,
 * completes the row through resolve and inserts it. Lookups is loaded before the first line and
 * only read after that. The field helpers throw LineError, which runTradeImport turns into a
 * Stopped result after the rollback.
 */
#include "TradeImport.h"

#include "BseReaders.h"
#include "IniFile.h"
#include "McxReaders.h"
#include "NcdexReaders.h"
#include "NseFoReaders.h"
#include "NseReaders.h"
#include "SqliteStatement.h"
#include "TextLines.h"
#include "TradeSave.h"
#include "VB.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace quillon::trades {

namespace {

// Jet compares text without regard to case (ASCII letters, as NOCASE).
QString foldKey(const QString& text) {
    // Most codes are written in capitals already: those are shared, not copied.
    qsizetype i = 0;
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    while (i < n && !(p[i].unicode() >= 'a' && p[i].unicode() <= 'z')) ++i;
    if (i == n) return text;
    QString k = text;
    // Taking 32 off maps 'a' (97) to 'A' (65). Letters outside ASCII are left alone, so two codes
    // that differ only in the case of an accented letter remain different keys.
    for (QChar& c : k)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
    return k;
}

// The separator keeps the two numbers apart: without it trade "12" of order "3" and trade "1" of
// order "23" would both give "123". Saved and incoming trades must both be keyed through this
// function to meet in the set.
QString tradeKey(const QString& tradeNo, const QString& ordNo) {
    return foldKey(tradeNo) + QChar(0x1f) + foldKey(ordNo);
}

// Held as QVariant so that a Null in the terminal table reaches the staged row as Null and not as
// empty text.
struct Terminal {
    QVariant acCode;
    QVariant acName;
    QVariant brokerCode;
};

struct Remap {
    QVariant scpCode;
    QVariant scpName;
    QVariant nseShort;
};

// Only the suffix counts, in either case, so "NSEL-EQ" and "MCX-EQ" are cash segments here as
// well.
bool isCash(const QString& exCode) { return exCode.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive); }

// The first 28 names stand in the order of StageColumn, followed by UID, ClientName, BrokerCode
// and ISIN, 32 in all. Binding goes by position, so a column added here must also be added to the
// enum at the same place, and the count of question marks in runTradeImport raised.
const char* const kInsertColumns =
    "TradeNo, TradeStatus, InstType, Symbol, ExpDt, StrikePrice, OptType, SecName, BookType, BookTypeName, "
    "MktType, UserId, BranchNo, BuySell, TrdQty, Price, ProCli, ClientCode, Ucc, Participant, OpnCloseFlg, "
    "CUFlag, ActivityTime, LModiTime, OrdNo, OppBrkId, TExCode, TScpCD, UID, ClientName, BrokerCode, ISIN";

// The lookups of the steps after the last line, read once before the first:
// the party names, the exchange's terminals, the trade numbers already saved
// for the day and the products of a base-exchange remap.
struct Lookups {
    QHash<QString, QVariant> partyNames;
    QHash<QString, Terminal> terminals;
    QSet<QString> savedTrades;
    // While this is false the two maps below stay empty and resolve leaves the file's product
    // alone.
    bool remap = false;
    // The remap takes two steps, the file's product code to its ISIN and that ISIN to the booking
    // exchange's product, because the ISIN is what the two exchanges' product rows have in common.
    QHash<QString, QVariant> fileIsin;  // file exchange's product code -> ISIN
    QHash<QString, Remap> byIsin;       // ISIN -> the exchange's product

    // Every text key is folded before it is stored, so a lookup must fold its own text the same
    // way or it will miss.
    void load(Database& db, const ImportContext& ctx, const TradeLayout& layout) {
        {
            QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode, PtyName FROM Party WHERE PtyCode IS NOT NULL"));
            while (q.next()) {
                const QString k = foldKey(q.value(0).toString());
                // Codes that differ only in case fall on one key, and the first row read keeps it.
                if (!partyNames.contains(k)) partyNames.insert(k, q.value(1));
            }
        }
        {
            // The sort decides between duplicates: the terminal row with the lowest TrmnlMastID is
            // met first and kept.
            QSqlQuery q = db.exec(QStringLiteral("SELECT TrmnlID, AcCode, AcName, BrokerCode FROM TrmnlMast "
                                                 "WHERE ExCode = ? AND TrmnlID IS NOT NULL ORDER BY TrmnlMastID"),
                                  {ctx.exchange});
            while (q.next()) {
                const QString k = foldKey(q.value(0).toString());
                if (!terminals.contains(k)) terminals.insert(k, {q.value(1), q.value(2), q.value(3)});
            }
        }
        {
            // The ini file is read only for a layout that has the TradeCombo key, and any value
            // other than exactly "Y" leaves the test on the Trade table.
            const bool bank = layout.tradeComboKey() &&
                              ReadINI(ctx.exchange, QStringLiteral("TradeCombo"), ctx.configPath) == QLatin1String("Y");
            // Both queries return the same two columns and take the same three values, so the code
            // below serves either. Rows without a trade or order number are left out because half
            // a key can identify no trade, and the staging loop skips its test for such rows too.
            const QString sql =
                bank ? QStringLiteral("SELECT TrdNo, OrdNo FROM TrdBank WHERE ExCode = ? AND SettCode = ? AND "
                                      "TrdDate = ? AND TrdNo IS NOT NULL AND OrdNo IS NOT NULL")
                     : QStringLiteral("SELECT TrdNo, OrdNo FROM Trade WHERE ExCode = ? AND SettCode = ? AND "
                                      "TrdDate = ? AND TrdFlag = 'T' AND TrdNo IS NOT NULL AND OrdNo IS NOT NULL");
            QSqlQuery q = db.exec(sql, {ctx.exchange, ctx.settlement, ctx.saudaDate});
            while (q.next()) savedTrades.insert(tradeKey(q.value(0).toString(), q.value(1).toString()));
        }
        // For example, a file in the NSE-EQ layout booked under BSE-EQ sets this to true.
        remap = ctx.formatExchange != ctx.exchange;
        if (remap) {
            // A product with a Null ISIN still gets an entry here, which is why resolve tests the
            // ISIN again after a hit.
            QSqlQuery q = db.exec(QStringLiteral("SELECT ScpCode, ISIN FROM ScriptEquity WHERE ExCode = ? AND "
                                                 "ScpCode IS NOT NULL ORDER BY rowid"),
                                  {ctx.formatExchange});
            while (q.next()) {
                const QString k = foldKey(q.value(0).toString());
                if (!fileIsin.contains(k)) fileIsin.insert(k, q.value(1));
            }
            // Blank ISINs are kept out, since they would tie together products that have nothing
            // in common. Where several products share an ISIN, the first by ScpCode is kept.
            QSqlQuery e = db.exec(QStringLiteral("SELECT ISIN, ScpCode, ScpName, NseShort FROM ScriptEquity "
                                                 "WHERE ExCode = ? AND ISIN IS NOT NULL AND trim(ISIN) <> '' "
                                                 "ORDER BY ScpCode"),
                                  {ctx.exchange});
            while (e.next()) {
                const QString k = foldKey(e.value(0).toString());
                if (!byIsin.contains(k)) byIsin.insert(k, {e.value(1), e.value(2), e.value(3)});
            }
        }
    }
};

// The values of the steps after the last line, given to a row before it is
// written: the party name, the terminal's account (and broker), the ISIN
// and the chosen exchange's product.
void resolve(StagedRow& row, QVariant& clientName, QVariant& brokerCode, QVariant& isin, const Lookups& l,
             const ImportContext& ctx, const TradeLayout& layout) {
    // A Null client code folds to an empty key, so the hit is used only after the Null test on the
    // next line.
    const auto party = l.partyNames.constFind(foldKey(row[cClientCode].toString()));
    if (!row[cClientCode].isNull() && party != l.partyNames.cend()) clientName = *party;
    if (!row[cUserId].isNull()) {
        const auto t = l.terminals.constFind(foldKey(row[cUserId].toString()));
        // A known terminal overrides what came before: its account replaces the client code from
        // the file and the party name found above, even where the terminal's own values are Null.
        // This step must therefore stay after the party lookup.
        if (t != l.terminals.cend()) {
            row[cClientCode] = t->acCode;
            clientName = t->acName;
            if (layout.brokerFromTerminal()) brokerCode = t->brokerCode;
        }
    }
    if (l.remap && !row[cTScpCD].isNull() && !row[cTExCode].isNull()) {
        const auto fi = l.fileIsin.constFind(foldKey(row[cTScpCD].toString()));
        if (fi != l.fileIsin.cend()) isin = *fi;
        // The ISIN is stored even when the booking exchange has no product for it. In that case
        // symbol, security name and expiry stay as the layout filled them.
        if (!isin.isNull()) {
            const auto p = l.byIsin.constFind(foldKey(isin.toString()));
            if (p != l.byIsin.cend()) {
                row[cSymbol] = p->scpCode;
                row[cSecName] = p->scpName;
                // On a derivative exchange the column holds the contract's
                // expiry, which the save needs: only a cash segment's
                // series text is replaced by the product's short code.
                if (isCash(ctx.exchange)) row[cExpDt] = p->nseShort;
            }
        }
    }
}

// A blank of a Latin-1 line, as QChar::isSpace sees it.
inline bool isBlank(uchar c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0; }

// Splits a Latin-1 line at the delimiter into fields, every field trimmed,
// written into the strings fields already holds: a string no row shares any
// more is written in place, so a line costs no allocation once the first
// lines have sized them. An empty field is empty text, never Null.
void splitInto(QByteArrayView bytes, char delimiter, QStringList& fields) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype count = 0;
    qsizetype start = 0;
    // The end is tested after a field is stored, so a trailing delimiter yields a last empty
    // field: "a,,b," gives the four fields "a", "", "b" and "". An empty line would give one empty
    // field.
    for (;;) {
        qsizetype end = start;
        while (end < n && data[end] != delimiter) ++end;
        qsizetype a = start, b = end;
        while (a < b && isBlank(uchar(data[a]))) ++a;
        while (b > a && isBlank(uchar(data[b - 1]))) --b;
        if (count == fields.size()) fields.append(QStringLiteral(""));
        QString& field = fields[count++];
        const qsizetype len = b - a;
        field.resize(len);
        if (field.isNull()) field = QStringLiteral("");
        QChar* out = field.data();
        // Latin-1 bytes equal the first 256 Unicode code points, so no decoder is needed. The cast
        // to uchar matters where char is signed: byte 0xE9 would otherwise be widened as a
        // negative number and become another character.
        for (qsizetype k = 0; k < len; ++k) out[k] = QChar(uchar(data[a + k]));
        if (end == n) break;
        start = end + 1;
    }
    // Fields left from a longer earlier line are cut off, otherwise the field count check would
    // count them and a layout could read them.
    if (fields.size() > count) fields.resize(count);
}

} // namespace

// The field number shown is the index into line.fields, counted from 0. An index past the end
// shows an empty value. The file's value and the closing words go in through one call with two
// arguments, so a "%5" inside the value is not taken for a placeholder.
QString fieldError(const Line& line, int field, const QString& name, const QString& what) {
    return QStringLiteral("Line %1, field %2%3: \"%4\" %5")
        .arg(line.number)
        .arg(field)
        .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name),
             shownValue(field < line.fields.size() ? line.fields.at(field) : QString()), what);
}

// The field is parsed again only to choose the wording: a readable date of another day names the
// sauda date, anything else is said not to be a date.
QString dateMismatchText(const Line& line, int field, const QString& saudaDate) {
    const bool isDate = vb::parseDate(line.at(field)).has_value();
    return kDateMismatch + u'\n' +
           fieldError(line, field, QStringLiteral("trade date"),
                      isDate ? QStringLiteral("is not the sauda date %1.").arg(saudaDate)
                             : QStringLiteral("is not a date."));
}

// Refused in two stages: text that is no number stops in numberField, then quantityRefusal judges
// the value and returns empty text when it accepts it.
double quantityField(const Line& line, int field) {
    const double v = numberField(line, field, QStringLiteral("quantity"));
    const QString refusal = quantityRefusal(v);
    if (!refusal.isEmpty()) throw LineError(fieldError(line, field, QStringLiteral("quantity"), refusal));
    return v;
}

// The value may differ from the field's text, and the message quotes the field. With 450025 paise
// passed in as 4500.25, a refusal shows 450025, which is what can be found in the file. The sign
// rule comes from line.negativePrices, which runTradeImport sets for each line.
double checkedPrice(const Line& line, int field, const QString& name, double value) {
    const QString refusal = amountRefusal(value, line.negativePrices);
    if (!refusal.isEmpty()) throw LineError(fieldError(line, field, name, refusal));
    return value;
}

double priceField(const Line& line, int field) {
    return checkedPrice(line, field, QStringLiteral("price"), numberField(line, field, QStringLiteral("price")));
}

// The reference points into line.fields, which the next line overwrites, so a caller that keeps
// the number must copy it.
const QString& tradeNoField(const Line& line, int field) {
    if (line.at(field).isEmpty())
        throw LineError(fieldError(line, field, QStringLiteral("trade number"), kEmptyValue));
    return line.at(field);
}

std::optional<double> fileNumber(const QString& text) {
    // Plain decimals ("1250", "4500.25"), the usual case, are read here;
    // every other form as VB reads numbers.
    const qsizetype n = text.size();
    // Fifteen characters hold at most fifteen digits, which stays below 2^53. Both whole and scale
    // are then exact as doubles, and the single division below rounds only once.
    if (n > 0 && n <= 15) {
        qint64 whole = 0;
        qint64 scale = 1;
        bool point = false;
        bool plain = true;
        int digits = 0;
        for (qsizetype k = 0; k < n && plain; ++k) {
            const char16_t c = text.at(k).unicode();
            if (c >= u'0' && c <= u'9') {
                // "4500.25" ends with whole 450025 and scale 100, which gives 4500.25.
                whole = whole * 10 + (c - u'0');
                ++digits;
                if (point) scale *= 10;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                // A sign, a thousands comma, an exponent or a second point ends the short way, and
                // the whole text goes to vb::numericValue.
                plain = false;
            }
        }
        // The digit test keeps a lone "." from being read as 0. A text such as "5." passes with
        // scale 1 and gives 5.
        if (plain && digits > 0) return double(whole) / double(scale);
    }
    return vb::numericValue(text);
}

double numberField(const Line& line, int field, const QString& name) {
    const std::optional<double> v = fileNumber(line.at(field));
    // This tests whether a value is present, not what it is, so a field holding 0 is accepted.
    if (!v) throw LineError(fieldError(line, field, name, QStringLiteral("is not a number.")));
    return *v;
}

double strikeOrZero(const QString& text) { return fileNumber(text).value_or(0.0); }

QDate fieldDate(const Line& line, int field, const QString& name) {
    const std::optional<QDate> d = vb::parseDate(line.at(field));
    if (!d) throw LineError(fieldError(line, field, name, QStringLiteral("is not a date.")));
    return *d;
}

QString expiryAsWritten(const Line& line, int field) {
    // Called only for its LineError; the parsed date is dropped because the text goes on
    // unchanged.
    fieldDate(line, field, QStringLiteral("expiry date"));
    return line.at(field);
}

// The month names are fixed in English and do not follow the system's locale. The date must be
// valid: an invalid QDate has month 0, which lies outside the table.
QString dayMonthYear(const QDate& date) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year());
}

// Needs ctx.prompter and ctx.db, while ctx.progress may be null. The returns before the file is
// opened leave the outcome at NotRun and the staging table untouched.
ImportResult runTradeImport(ImportContext& ctx, const TradeLayout& layout) {
    Prompter& prompter = *ctx.prompter;
    Database& db = *ctx.db;
    ImportResult result;

    // 1. The file.
    const QFileInfo info(ctx.file);
    if (ctx.file.trimmed().isEmpty() || !info.exists() || !info.isFile()) {
        prompter.message(kFileNotFound, Icon::Critical);
        return result;
    }
    // 2. A second file on the same screen.
    if (ctx.gridLoaded && prompter.yesNo(kAlreadyImported, Icon::Question) != Answer::Yes) return result;

    // 3. Open it; progress over its bytes.
    QFile file(ctx.file);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = ImportOutcome::Stopped;
        result.message = QStringLiteral("Cannot read %1: %2").arg(ctx.file, file.errorString());
        prompter.message(result.message, Icon::Critical);
        return result;
    }
    prompter.setBusy(true);
    // The destructor ends the busy state on every way out, including an exception that neither
    // catch below takes.
    struct Busy {
        Prompter& p;
        ~Busy() { p.setBusy(false); }
    } busy{prompter};
    const qint64 size = file.size();
    if (ctx.progress) {
        ctx.progress->start(QString(), 0, size);
        ctx.progress->setStatus(kImportingStatus);
    }
    auto finishProgress = [&] {
        if (ctx.progress) ctx.progress->finish();
    };

    const QString uid = ctx.computerName;
    // The delete stands outside the transaction, so a stopped import does not bring the
    // workstation's earlier rows back. Everything declared in this block is destroyed before a
    // catch body runs, which is why the rollback is over by the time the error is shown.
    try {
        // 4. This workstation's earlier rows (and rows of no workstation) go
        // before the import's own transaction.
        db.exec(QStringLiteral("DELETE FROM vTrdImp WHERE UID = ? OR UID IS NULL"), {uid});

        // 5-6. The lookups, then one transaction.
        CacheSize cache(db, kRunCacheKiB);
        // Locals go in reverse order of declaration: when a line throws, the insert statement and
        // the index guard are destroyed before this transaction, and the cache setting after it.
        // Keep that order when adding to the block.
        Transaction tx(db);
        Lookups lookups;
        lookups.load(db, ctx, layout);
        // A large file goes in without the staging table's indexes, which
        // are made again before the commit (a line of a trade file is some
        // 80 bytes or more, so this does not overestimate the rows).
        SetAsideIndexes indexes(db, QStringLiteral("vTrdImp"), size / 80);

        SqliteStatement insert(db, QStringLiteral("INSERT INTO vTrdImp (%1) VALUES (%2)")
                                          .arg(QLatin1String(kInsertColumns),
                                               QStringLiteral("?, ").repeated(31) + QStringLiteral("?")));
        // A filter that is empty after trimming lets every line through.
        const QString filterUser = ctx.userIdFilter.trimmed();
        const QString filterParty = ctx.partyFilter.trimmed();
        const QVariant uidValue(uid);
        // The starting value for party name, broker and ISIN, so a lookup that finds nothing
        // leaves a Null and not empty text.
        const QVariant nullText{QMetaType(QMetaType::QString)};

        LineReader reader(file, info.fileName());
        // next() returns false both at the end of the file and on a read error, so each place
        // where it does so must call this to tell the two apart.
        const auto readFailed = [&] {
            if (!reader.error().isEmpty()) throw LineError(reader.error());
        };
        if (layout.skipsFirstLine()) {
            // The heading line, whatever it holds; an empty file has none to read.
            if (!reader.next()) {
                readFailed();
                throw LineError(QStringLiteral("Input past end of file"));
            }
        }
        // Row and line live outside the loop so that splitInto can reuse the strings from one line
        // to the next.
        StagedRow row;
        Line line;
        // Lines are split as bytes, so a layout's delimiter must be a Latin-1 character.
        const char delimiter = char(layout.delimiter().toLatin1());
        QString lastDayPart;
        const bool negativePrice = negativePricesAllowed(ctx.exchange);
        while (reader.next()) {
            const QByteArrayView raw = reader.line();
            const qint64 lineNo = reader.number();
            const qsizetype length = raw.size();
            qsizetype first = 0;
            while (first < length && isBlank(uchar(raw.at(first)))) ++first;
            // Lines of blanks are passed over, yet the line number comes from the reader and still
            // matches the file.
            if (first == length) continue;

            // The row lets go of the last line's fields before they are
            // written again.
            for (QVariant& v : row) v = QVariant();
            line.number = lineNo;
            line.negativePrices = negativePrice;
            splitInto(QByteArrayView(raw.constData(), length), delimiter, line.fields);
            line.text = QString::fromLatin1(raw.constData(), length);
            // Extra fields are accepted. Once this check has passed, a layout may call line.at for
            // any index below its fieldCount.
            if (line.fields.size() < layout.fieldCount())
                throw LineError(QStringLiteral("Line %1: %2 fields; the file's layout has %3.")
                                    .arg(lineNo)
                                    .arg(line.fields.size())
                                    .arg(layout.fieldCount()));
            // No field of a trade line holds a control character (a NUL in a
            // code would be stored with it).
            for (int i = 0; i < line.fields.size(); ++i)
                if (hasControlCharacter(line.fields.at(i)))
                    throw LineError(fieldError(line, i, QString(), kControlCharacter));
            // The date check: the day part (before the time) is read once
            // for the lines that repeat it.
            const QString& dateText = line.at(layout.dateField());
            // For "03 Mar 2008 10:15:30" the first colon is at 14 and the last blank before it at
            // 11, so the day part is "03 Mar 2008". Without a colon the day part is the whole
            // text, and the date is parsed on every line.
            const int colon = dateText.indexOf(u':');
            const int blank = colon < 0 ? -1 : dateText.lastIndexOf(u' ', colon);
            const QStringView dayPart = blank < 0 ? QStringView(dateText) : QStringView(dateText).left(blank);
            bool sameDay;
            // Only a day that matched the sauda date is remembered, so an equal day part needs no
            // parsing. The empty starting value can match nothing, because a trimmed field does
            // not begin with the blank.
            if (blank >= 0 && dayPart == lastDayPart) {
                sameDay = true;
            } else {
                const std::optional<QDate> date = vb::parseDate(dateText);
                // Compared as text, so ctx.saudaDate must be written exactly as vb::dateText
                // writes a date.
                sameDay = date && vb::dateText(*date) == ctx.saudaDate;
                lastDayPart = sameDay && blank >= 0 ? dayPart.toString() : QString();
            }
            // The check comes before the filters, so a line of another day stops the import even
            // if it belongs to a terminal or party that would be filtered out.
            if (!sameDay) throw LineError(dateMismatchText(line, layout.dateField(), ctx.saudaDate));
            // The filters, before the line is read (a layout may build the code it filters on).
            if (!filterUser.isEmpty()) {
                const std::optional<QString> terminal = layout.terminalFilterText(line);
                // A layout that returns no terminal text is not filtered by terminal. Otherwise
                // the match is exact, case included.
                if (terminal && *terminal != filterUser) continue;
            }
            if (!filterParty.isEmpty() && layout.partyFilterText(line) != filterParty) continue;

            // The row was cleared above, so any column the layout does not set stays Null.
            layout.read(line, ctx, row);
            // A trade already saved for the day is not staged again.
            if (!lookups.savedTrades.isEmpty() && !row[cTradeNo].isNull() && !row[cOrdNo].isNull() &&
                lookups.savedTrades.contains(tradeKey(row[cTradeNo].toString(), row[cOrdNo].toString())))
                continue;

            QVariant clientName = nullText, brokerCode = nullText, isin = nullText;
            resolve(row, clientName, brokerCode, isin, lookups, ctx, layout);
            // Parameters count from 1 and the row from 0: the staged columns take 1 to 28, then
            // UID 29, ClientName 30, BrokerCode 31 and ISIN 32, as in kInsertColumns.
            for (int i = 0; i < cStageColumns; ++i) insert.bind(i + 1, row[size_t(i)]);
            insert.bind(cStageColumns + 1, uidValue);
            insert.bind(cStageColumns + 2, clientName);
            insert.bind(cStageColumns + 3, brokerCode);
            insert.bind(cStageColumns + 4, isin);
            try {
                insert.exec();
            } catch (const DbError& e) {
                // Thrown again only to add the line number; the outer catch turns it into the
                // Stopped result.
                throw DbError(QStringLiteral("Line %1: %2").arg(lineNo).arg(e.text()));
            }
            ++result.staged;
            // Lines skipped by a filter or as already saved do not move the bar, so it is set to
            // the full size after the loop's work is committed.
            if (ctx.progress) ctx.progress->setValue(reader.offset());
        }
        // Must come before the commit: a read error ends the loop just as the end of the file
        // does, and half a file would otherwise be kept.
        readFailed();
        layout.afterLastLine(db, ctx);
        // The indexes are made again inside the transaction, after the layout's last step, so the
        // commit covers rows and indexes together.
        indexes.restore();
        tx.commit();
    } catch (const LineError& e) {
        result.outcome = ImportOutcome::Stopped;
        result.message = e.text();
    } catch (const DbError& e) {
        result.outcome = ImportOutcome::Stopped;
        result.message = e.text();
    }
    // Up to this point a successful run still carries NotRun; Imported is set only at the very
    // end.
    if (result.outcome == ImportOutcome::Stopped) {
        // The transaction's guard has rolled back.
        result.staged = 0;
        // The progress display is closed before the message opens.
        finishProgress();
        prompter.message(result.message, Icon::Critical);
        return result;
    }
    if (ctx.progress) ctx.progress->setValue(size);
    finishProgress();
    result.outcome = ImportOutcome::Imported;
    return result;
}

QString chooseFormatExchange(Prompter& prompter, const QString& exchange, const QString& baseEx,
                             const QString& currentTag) {
    // Only the exact text "Yes" brings up the question.
    if (baseEx != QLatin1String("Yes")) return exchange;
    QString segment;
    if (exchange.endsWith(QLatin1String("-FO"), Qt::CaseInsensitive)) segment = QStringLiteral("FO");
    else if (exchange.endsWith(QLatin1String("-CD"), Qt::CaseInsensitive)) segment = QStringLiteral("CD");
    else if (exchange.endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive)) segment = QStringLiteral("EQ");
    else return exchange;
    // The suffix is matched in either case but the result is always in capitals: "bse-fo" answered
    // with 1 gives "NSE-FO", the spelling that ImportTrades compares with.
    const QString nse = QStringLiteral("NSE-") + segment;
    const QString bse = QStringLiteral("BSE-") + segment;
    const QString question = QStringLiteral("Enter Exchange for File Format ?\n\n 1 - %1\n 2 - %2%3")
                                 .arg(nse, bse, segment == QLatin1String("FO") ? QStringLiteral(")") : QString());
    const std::optional<QString> answer = prompter.input(question);
    if (!answer) return currentTag;
    if (answer->trimmed() == QLatin1String("1")) return nse;
    if (answer->trimmed() == QLatin1String("2")) return bse;
    return currentTag;
}

// Format names are compared exactly, and any source other than "Online" means the ftp file. Each
// layout is a temporary that lives until runTradeImport returns, so the import may hold a
// reference to it but nothing may keep one afterwards.
ImportResult ImportTrades(ImportContext& ctx) {
    const QString format = ctx.formatExchange;
    const bool online = ctx.source == QLatin1String("Online");
    if (format == QLatin1String("NSE-FO")) {
        if (!online) return runTradeImport(ctx, NseFoFtpLayout());
        if (ReadINI(ctx.exchange, QStringLiteral("OrionWeb"), ctx.configPath) == QLatin1String("1")) {
            std::optional<QString> answer;
            // Cancel and an empty answer both ask again, so this question can be left only by
            // typing something.
            do {
                answer = ctx.prompter->input(kOrionQuestion, QStringLiteral("1"));
            } while (!answer || answer->isEmpty());
            if (*answer == QLatin1String("1")) return runTradeImport(ctx, NseFoOnlineLayout());
            if (*answer == QLatin1String("2")) return runTradeImport(ctx, NseFoOrionWebLayout());
            // Any answer other than "1" or "2" returns NotRun before a file or table is touched.
            // The answer is not trimmed, so "1 " counts as another answer.
            return {};
        }
        return runTradeImport(ctx, NseFoOnlineLayout());
    }
    // Without "Online" there is no reader here, and the default result reports NotRun; NSEL-EQ and
    // the MCX-EQ and MCX-FO pair below work the same way.
    if (format == QLatin1String("NSE-EQ")) return online ? runTradeImport(ctx, NseEqLayout(ctx)) : ImportResult{};
    if (format == QLatin1String("NSE-CD"))
        return online ? runTradeImport(ctx, NseCdOnlineLayout()) : runTradeImport(ctx, NseCdFtpLayout());
    if (format == QLatin1String("NSEL-EQ")) return online ? runTradeImport(ctx, NselEqLayout(ctx)) : ImportResult{};
    if (format == QLatin1String("BSE-FO"))
        return online ? runTradeImport(ctx, BseFoOnlineLayout()) : runTradeImport(ctx, BseFoFtpLayout());
    if (format == QLatin1String("BSE-EQ"))
        return online ? runTradeImport(ctx, BseEqOnlineLayout(ctx)) : runTradeImport(ctx, BseEqFtpLayout(ctx));
    if (format == QLatin1String("BSE-CD"))
        return online ? runTradeImport(ctx, BseCdOnlineLayout()) : runTradeImport(ctx, BseCdFtpLayout());
    if (format == QLatin1String("NCDEX"))
        return online ? runTradeImport(ctx, NcdexOnlineLayout(ctx)) : runTradeImport(ctx, NcdexFtpLayout(ctx));
    if (format == QLatin1String("MCX"))
        return online ? runTradeImport(ctx, McxOnlineLayout(ctx)) : runTradeImport(ctx, McxFtpLayout(ctx));
    // One layout class serves both exchanges, and the flag passed to it is true for MCX-FO.
    if (format == QLatin1String("MCX-EQ") || format == QLatin1String("MCX-FO"))
        return online ? runTradeImport(ctx, McxEqFoLayout(format == QLatin1String("MCX-FO"))) : ImportResult{};
    // No reader for this exchange and source: nothing happens.
    return {};
}

} // namespace quillon::trades
