#include "PriceImport.h"

#include "SqliteStatement.h"
#include "TextLines.h"
#include "VB.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace quillon::masters {

namespace {

// A line that breaks its layout: the run stops before anything is written.
struct LineError {
    QString text;
};

enum class DateFrom { Field, Screen, Terminal };
enum class After { QuoteMultiplier, NameFill, Nothing };

struct Layout {
    const char* name;
    bool header;          // the first line is the column header
    QChar separator;
    bool stripQuotes;     // every double quote removed before the split
    QString pattern;      // terminal files: only lines like this are read
    DateFrom dateFrom;
    After after;
    bool progress;
    bool oncePerSeries;   // position files: a series' first line gives its price
    bool byteProgress;    // the CN01 file: progress by bytes read
    bool cash;            // scrip codes without the series rule
    const char* success;
};

const Layout& layoutOf(PriceLayout layout) {
    static const QChar c(u','), bar(u'|');
    static const Layout table[] = {
        {"Import_NseFo_WebBhavCopy", true, c, false, {}, DateFrom::Field, After::QuoteMultiplier, true, false, false,
         false, "Nse F&O Rate Imported Sucessfully."},
        {"Import_Ncdex_WebBhavCopy", true, c, true, {}, DateFrom::Screen, After::QuoteMultiplier, false, false, false,
         false, "Ncdex bhavcopy imported sucessfully."},
        {"Import_Mcx_WebBhavCopy", true, c, true, {}, DateFrom::Field, After::QuoteMultiplier, true, false, false,
         false, "Closing Price Imported Sucessfully."},
        {"Import_BseEq_WebBhavCopy", true, c, false, {}, DateFrom::Screen, After::NameFill, false, false, false, true,
         "Bse Rate Imported Sucessfully."},
        {"Import_NseEq_WebBhavCopy", true, c, false, {}, DateFrom::Screen, After::NameFill, false, false, false, true,
         "Nse Rate Imported Sucessfully."},
        {"Import_NseCd_WebBhavCopy", true, c, false, {}, DateFrom::Screen, After::Nothing, true, false, false, false,
         "Nse-CD Bhavcopy Imported Sucessfully."},
        {"Import_BseCd_WebBhavCopy", true, c, false, {}, DateFrom::Screen, After::Nothing, true, false, false, false,
         "BSE-CD Bhavcopy Imported Sucessfully."},
        {"Import_NseFo_WebSettPrice", true, c, false, {}, DateFrom::Field, After::Nothing, true, false, false, false,
         "Nse Settl. Price Imported Sucessfully."},
        {"Import_NseCd_WebSettPrice", true, c, false, {}, DateFrom::Field, After::Nothing, true, false, false, false,
         "Nse-CD Settl. Price Imported Sucessfully."},
        {"Import_NseFo_TerminalBhavCopy", false, c, false, QStringLiteral("NORMAL ,FUT*"), DateFrom::Terminal,
         After::QuoteMultiplier, true, false, false, false, "Nse F&O Rate Imported Sucessfully."},
        {"Import_Ncdex_TerminalBhavCopy", false, c, false, QStringLiteral("NORMAL ,FUTCOM*"), DateFrom::Terminal,
         After::QuoteMultiplier, true, false, false, false, "Ncdex Bhavcopy Imported Sucessfully."},
        {"Import_Mcx_TerminalBhavCopy", false, c, false, QStringLiteral("*FUTCOM*"), DateFrom::Field,
         After::QuoteMultiplier, true, false, false, false, "Closing Price Imported Sucessfully."},
        {"Import_McxFo_TerminalBhavCopy", false, c, false, QStringLiteral("*FUT*"), DateFrom::Field,
         After::QuoteMultiplier, true, false, false, false, "Closing Price Imported Sucessfully."},
        {"Import_BseEq_BoltBhavCopy", false, bar, false, {}, DateFrom::Terminal, After::NameFill, false, false, false,
         true, "Bse Rate Imported Sucessfully."},
        {"Import_NseCd_PositionFile", false, c, false, {}, DateFrom::Field, After::Nothing, true, true, false, false,
         "Nse-CD Settl. Price Imported Sucessfully."},
        {"Import_BseCd_PositionFile", false, c, false, {}, DateFrom::Field, After::Nothing, true, true, false, false,
         "BSE-CD Settl. Price Imported Sucessfully."},
        {"Import_Ncdex_CN01BhavCopy", false, c, false, {}, DateFrom::Field, After::QuoteMultiplier, true, false, true,
         false, "Ncdex Bhavcopy Imported Sucessfully."},
    };
    return table[int(layout)];
}

// One price to write.
struct PriceRow {
    enum Kind { Series, Cash, Underlying };
    Kind kind = Series;
    int line = 0;          // the file's line number
    qint64 mark = 0;       // the progress value after this row's line
    QDate date;
    QString instrument, symbol, strike, optionType;
    QDate expiry;
    QString code;          // cash: the scrip code
    double price = 0;
    bool underlyingToo = false;  // an index future that also gives its index's price
};

// One string for each distinct text: a text met again is shared, not copied.
class TextPool {
public:
    QString get(QStringView text) {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            return found.value();
        const QString own = text.toString();
        // The key looks into the string the pool keeps, which is never changed.
        m_texts.insert(QStringView(own), own);
        return own;
    }

private:
    QHash<QStringView, QString> m_texts;
};

// The fields of one line, read with the file's line number for messages.
class Line {
public:
    Line(const QString& fileName, int number, const std::vector<QStringView>& fields, QHash<QString, QDate>* dates,
         TextPool* texts, bool negativePrices)
        : m_file(fileName), m_number(number), m_fields(fields), m_dates(dates), m_texts(texts),
          m_negativePrices(negativePrices) {}

    int count() const { return int(m_fields.size()); }
    bool has(int n) const { return n <= count(); }
    // Field n (from 1) as it stands; a line without it breaks the layout.
    QString raw(int n, const char* what) const {
        if (!has(n))
            fail(QStringLiteral("field %1 (%2) is missing: the line has %3 field(s).")
                     .arg(n)
                     .arg(QLatin1String(what))
                     .arg(count()));
        // Codes and names are stored as read: a control character is refused.
        if (hasControlCharacter(m_fields[std::size_t(n - 1)]))
            bad(n, what, m_fields[std::size_t(n - 1)].toString(), kControlCharacter);
        return m_fields[std::size_t(n - 1)].toString();
    }
    // Field n trimmed, checked as raw() checks it: the texts of a file
    // repeat (instruments, symbols, strikes), so each is made once.
    QString text(int n, const char* what) const {
        if (!has(n) || hasControlCharacter(m_fields[std::size_t(n - 1)]))
            return raw(n, what).trimmed();  // throws
        return m_texts->get(m_fields[std::size_t(n - 1)].trimmed());
    }
    QString upper(int n, const char* what) const { return text(n, what).toUpper(); }
    // Field n trimmed, checked as raw() checks it, without a copy: the text
    // stays the line's own and must not outlive it.
    QString borrowed(int n, const char* what) const {
        if (!has(n) || hasControlCharacter(m_fields[std::size_t(n - 1)]))
            return text(n, what);  // throws
        const QStringView v = m_fields[std::size_t(n - 1)].trimmed();
        return QString::fromRawData(v.data(), v.size());
    }
    double number(int n, const char* what) const {
        const QString v = borrowed(n, what);
        const std::optional<double> value = vb::numericValue(v);
        if (!value)
            bad(n, what, v, QStringLiteral("is not a number."));
        return inRange(n, what, *value);
    }
    // A price the layout reads as 0 when it is not numeric, kept to four decimals.
    double numberOrZero(int n, const char* what) const {
        const std::optional<double> value = vb::numericValue(borrowed(n, what));
        return value ? vb::Val(vb::Format(inRange(n, what, *value), QStringLiteral("0.0000"))) : 0.0;
    }
    // A price: below zero only on an exchange that takes negative prices.
    double price(int n, const char* what, bool orZero = false) const {
        const double value = orZero ? numberOrZero(n, what) : number(n, what);
        const QString refusal = amountRefusal(value, m_negativePrices);
        if (!refusal.isEmpty())
            bad(n, what, text(n, what), refusal);
        return value;
    }
    // Dates repeat from line to line: each text is read once.
    QDate date(int n, const char* what) const {
        const QString v = borrowed(n, what);
        const auto known = m_dates->constFind(v);
        if (known != m_dates->constEnd())
            return known.value();
        const std::optional<QDate> d = vb::parseDate(v);
        if (!d)
            bad(n, what, v, QStringLiteral("is not a date."));
        m_dates->insert(QString(v.constData(), v.size()), *d);  // a copy of its own
        return *d;
    }
    [[noreturn]] void bad(int n, const char* what, const QString& value, const QString& why) const {
        fail(QStringLiteral("field %1 (%2) \"%3\" %4").arg(n).arg(QLatin1String(what), shownValue(value), why));
    }
    // No number in a price file is infinite or of a size no price has.
    double inRange(int n, const char* what, double value) const {
        if (!std::isfinite(value) || std::fabs(value) >= kLargestFileAmount)
            bad(n, what, text(n, what), kOutOfRange);
        return value;
    }
    [[noreturn]] void fail(const QString& what) const {
        throw LineError{QStringLiteral("Line %1 of %2: %3").arg(m_number).arg(m_file, what)};
    }
    int number() const { return m_number; }

private:
    const QString& m_file;
    int m_number;
    const std::vector<QStringView>& m_fields;
    QHash<QString, QDate>* m_dates;
    TextPool* m_texts;
    bool m_negativePrices;
};

bool oneOf(const QString& v, std::initializer_list<const char*> values) {
    for (const char* s : values)
        if (v == QLatin1String(s))
            return true;
    return false;
}

// A run-together day, three-letter month and year ("05APR2009"), or any
// other exchange form.
QDate runTogetherDate(const Line& line, int n, const char* what) {
    const QString v = line.text(n, what);
    if (v.size() >= 9) {
        const QString spaced = v.left(2) + u' ' + v.mid(2, 3) + u' ' + v.right(4);
        if (std::optional<QDate> d = vb::parseDate(spaced))
            return *d;
    }
    if (std::optional<QDate> d = vb::parseDate(v))
        return *d;
    line.bad(n, what, v, QStringLiteral("is not a date."));
}

// The MCX web file writes its price date month first ("04/05/2009" is 5 April).
QDate monthFirstDate(const Line& line, int n, const char* what) {
    const QString v = line.text(n, what);
    if (v.size() >= 10) {
        const QDate d(v.right(4).toInt(), v.mid(0, 2).toInt(), v.mid(3, 2).toInt());
        if (d.isValid() && v.at(2) == v.at(5) && !v.at(2).isDigit())
            return d;
    }
    if (std::optional<QDate> d = vb::parseDate(v))
        return *d;
    line.bad(n, what, v, QStringLiteral("is not a date."));
}

// Reads one line into a price row; nullopt: the layout passes over it. A
// layout dated by the screen whose heading names a date column takes each
// line's day from that column (dateColumn, 0: none).
std::optional<PriceRow> readLine(PriceLayout layout, const Line& l, const QDate& screenDate, int dateColumn) {
    PriceRow r;
    r.line = l.number();
    r.date = dateColumn > 0 ? l.date(dateColumn, "price date") : screenDate;
    auto futuresOnly = [&](const QDate& expiry) { return expiry >= r.date; };
    switch (layout) {
    case PriceLayout::NseFoWebBhavCopy: {
        r.date = l.date(15, "price date");
        r.instrument = l.text(1, "instrument");
        if (r.instrument.startsWith(QLatin1String("OPT")) && l.number(11, "contracts") <= 0)
            return std::nullopt;
        r.symbol = l.text(2, "symbol");
        r.expiry = l.date(3, "expiry date");
        r.strike = l.text(4, "strike price");
        r.optionType = l.text(5, "option type");
        r.price = l.price(10, "price");
        return r;
    }
    case PriceLayout::NcdexWebBhavCopy: {
        static const std::pair<int, const char*> needed[] = {{1, "symbol"}, {2, "expiry date"}, {10, "price"}};
        for (const auto& [n, what] : needed)
            if (!l.has(n) || l.raw(n, what).trimmed().isEmpty())
                return std::nullopt;
        r.instrument = QStringLiteral("FUTCOM");
        r.symbol = l.upper(1, "symbol");
        r.expiry = l.date(2, "expiry date");
        r.price = l.price(10, "price", true);
        if (!futuresOnly(r.expiry))
            return std::nullopt;
        return r;
    }
    case PriceLayout::McxWebBhavCopy: {
        r.date = monthFirstDate(l, 1, "price date");
        r.instrument = l.upper(2, "instrument");
        if (!oneOf(r.instrument, {"FUTCOM", "OPTFUT"}))
            return std::nullopt;
        r.symbol = l.upper(3, "symbol");
        r.expiry = runTogetherDate(l, 4, "expiry date");
        r.optionType = l.text(5, "option type");
        r.strike = l.text(6, "strike price");
        r.price = l.price(10, "price");
        if (!futuresOnly(r.expiry))
            return std::nullopt;
        return r;
    }
    case PriceLayout::BseEqWebBhavCopy:
        r.kind = PriceRow::Cash;
        r.code = l.raw(1, "scrip code");
        r.price = l.price(8, "price");
        return r;
    case PriceLayout::NseEqWebBhavCopy:
        r.kind = PriceRow::Cash;
        r.code = l.text(1, "symbol");
        if (!oneOf(l.text(2, "series"), {"EQ", "BE"}))
            return std::nullopt;
        r.price = l.price(6, "price");
        return r;
    case PriceLayout::NseCdWebBhavCopy: {
        const QString key = l.raw(1, "contract");
        if (key.trimmed().isEmpty())
            return std::nullopt;
        r.instrument = key.mid(0, 6).trimmed();
        r.symbol = key.mid(6, 6).trimmed();
        QString expiry = key.mid(12, 11);
        expiry.replace(u'-', u' ');
        expiry = expiry.trimmed();
        r.optionType = key.mid(23, 2).trimmed();
        r.strike = key.mid(25).trimmed();
        if (!oneOf(r.instrument, {"FUTCUR", "OPTCUR"}) || expiry.isEmpty())
            return std::nullopt;
        const std::optional<QDate> d = vb::parseDate(expiry);
        if (!d)
            l.bad(1, "contract", key, QStringLiteral("has no valid expiry date."));
        r.expiry = *d;
        r.price = l.price(7, "price", true);
        return r;
    }
    case PriceLayout::BseCdWebBhavCopy: {
        if (l.text(22, "flag") == QLatin1String("N"))
            return std::nullopt;
        r.instrument = l.text(1, "instrument");
        if (!oneOf(r.instrument, {"FUTCUR", "OPTCUR"}))
            return std::nullopt;
        r.symbol = l.text(2, "symbol");
        r.expiry = l.date(3, "expiry date");
        r.strike = l.text(4, "strike price");
        const QString kind = l.text(5, "option kind");
        r.optionType = kind == QLatin1String("CALL") ? QStringLiteral("CE")
                       : kind.isEmpty()              ? QString()
                                                     : QStringLiteral("PE");
        r.price = l.price(9, "price", true);
        return r;
    }
    case PriceLayout::NseFoWebSettPrice:
    case PriceLayout::NseCdWebSettPrice: {
        r.date = l.date(1, "price date");
        if (l.text(2, "instrument").isEmpty())
            return std::nullopt;
        r.instrument = l.text(2, "instrument");
        r.symbol = l.text(3, "symbol");
        const QString expiry = l.text(4, "expiry date");
        r.price = l.price(5, "settlement price", true);
        if (layout == PriceLayout::NseCdWebSettPrice) {
            if (!oneOf(r.instrument, {"FUTCUR", "OPTCUR"}) || expiry.isEmpty())
                return std::nullopt;
            r.expiry = l.date(4, "expiry date");
            return r;
        }
        if (oneOf(r.instrument, {"FUTIVX", "FUTIDX", "FUTSTK"})) {
            r.expiry = l.date(4, "expiry date");
            r.underlyingToo = r.instrument == QLatin1String("FUTIDX") && r.price != 0 &&
                              r.date.month() == r.expiry.month();
            return r;
        }
        if (r.instrument == QLatin1String("OPTSTK") && expiry.isEmpty() && r.price != 0) {
            r.kind = PriceRow::Underlying;
            return r;
        }
        return std::nullopt;
    }
    case PriceLayout::NseFoTerminalBhavCopy:
    case PriceLayout::NcdexTerminalBhavCopy: {
        r.instrument = l.upper(2, "instrument");
        const bool wanted = layout == PriceLayout::NseFoTerminalBhavCopy
                                ? oneOf(r.instrument, {"FUTSTK", "FUTIDX", "FUTIVX"})
                                : r.instrument == QLatin1String("FUTCOM");
        if (!wanted)
            return std::nullopt;
        r.symbol = l.upper(3, "symbol");
        r.expiry = l.date(4, "expiry date");
        r.strike = l.text(5, "strike price");
        r.optionType = l.text(6, "option type");
        r.price = l.price(11, "price");
        if (!futuresOnly(r.expiry))
            return std::nullopt;
        return r;
    }
    case PriceLayout::McxTerminalBhavCopy:
    case PriceLayout::McxFoTerminalBhavCopy: {
        r.date = runTogetherDate(l, 1, "price date");
        const bool newer = layout == PriceLayout::McxFoTerminalBhavCopy || r.date >= QDate(2005, 2, 19);
        const int f[] = {newer ? 5 : 3, newer ? 6 : 4, newer ? 7 : 5, newer ? 9 : 6, newer ? 10 : 7, newer ? 15 : 12};
        r.instrument = l.upper(f[0], "instrument");
        const bool wanted = layout == PriceLayout::McxFoTerminalBhavCopy
                                ? r.instrument.startsWith(QLatin1String("FUT"))
                                : r.instrument == QLatin1String("FUTCOM");
        if (!wanted)
            return std::nullopt;
        r.symbol = l.upper(f[1], "symbol");
        r.expiry = runTogetherDate(l, f[2], "expiry date");
        r.strike = l.text(f[3], "strike price");
        r.optionType = l.text(f[4], "option type");
        r.price = l.price(f[5], "price");
        if (!futuresOnly(r.expiry))
            return std::nullopt;
        return r;
    }
    case PriceLayout::BseEqBoltBhavCopy:
        r.kind = PriceRow::Cash;
        r.code = l.raw(1, "scrip code");
        r.price = l.price(2, "price in hundredths") / 100.0;
        return r;
    case PriceLayout::NseCdPositionFile:
    case PriceLayout::BseCdPositionFile: {
        const bool nse = layout == PriceLayout::NseCdPositionFile;
        r.date = nse ? l.date(1, "price date") : runTogetherDate(l, 1, "price date");
        if (l.text(2, "field 2").isEmpty())
            return std::nullopt;
        r.instrument = l.text(nse ? 9 : 6, "instrument");
        if (!oneOf(r.instrument, {"FUTCUR", "OPTCUR"}))
            return std::nullopt;
        r.symbol = l.text(nse ? 10 : 7, "symbol");
        r.expiry = nse ? l.date(11, "expiry date") : runTogetherDate(l, 8, "expiry date");
        r.price = l.price(nse ? 33 : 29, "settlement price", true);
        return r;
    }
    case PriceLayout::NcdexCN01BhavCopy: {
        r.date = l.date(1, "price date");
        r.instrument = l.upper(2, "instrument");
        if (r.instrument != QLatin1String("FUTCOM"))
            return std::nullopt;
        r.symbol = l.upper(3, "symbol");
        r.expiry = l.date(4, "expiry date");
        r.price = l.price(25, "price");
        if (!futuresOnly(r.expiry))
            return std::nullopt;
        return r;
    }
    }
    return std::nullopt;
}

// A terminal file's pattern: "*" stands for any run of characters; letters
// compare exactly, as the terminal writes them.
bool matchesPattern(const QString& line, const QString& pattern) {
    if (pattern.isEmpty())
        return true;
    const bool leading = pattern.startsWith(u'*');
    const bool trailing = pattern.endsWith(u'*');
    const QString core = pattern.mid(leading ? 1 : 0, pattern.size() - (leading ? 1 : 0) - (trailing ? 1 : 0));
    if (leading && trailing)
        return line.contains(core);
    if (trailing)
        return line.startsWith(core);
    if (leading)
        return line.endsWith(core);
    return line == core;
}

struct ReadFile {
    std::vector<PriceRow> rows;
    qint64 progressMax = 0;
    int otherDateLines = 0;
    bool ownDate = false;  // the rows' day comes from the file's lines
};

// The first headings a web file of a layout carries, each the start of a
// column's name, and the layout's name for messages. Layouts whose headings
// vary among the exchange's files are not checked (empty).
struct Heading {
    const char* layout;
    QStringList columns;
};
Heading headingOf(PriceLayout layout) {
    using L = PriceLayout;
    switch (layout) {
    case L::NseFoWebBhavCopy: return {"NSE-FO bhavcopy", {"INSTRUMENT", "SYMBOL"}};
    case L::BseEqWebBhavCopy: return {"BSE-EQ bhavcopy", {"SC_CODE"}};
    case L::NseEqWebBhavCopy: return {"NSE-EQ bhavcopy", {"SYMBOL", "SERIES"}};
    case L::NseCdWebBhavCopy: return {"NSE-CD bhavcopy", {"CONTRACT"}};
    case L::NseFoWebSettPrice: return {"NSE-FO settlement price", {"DATE", "INSTRUMENT"}};
    case L::NseCdWebSettPrice: return {"NSE-CD settlement price", {"DATE", "INSTRUMENT"}};
    default: return {"", {}};
    }
}

// A file of another layout (another exchange's bhavcopy, say) is refused at
// its heading, before any line is read as prices.
void checkHeading(PriceLayout layout, const Layout& lay, const QString& heading, const QString& fileName) {
    const Heading expected = headingOf(layout);
    QStringList names;
    for (QStringView name : QStringView(heading).split(lay.separator))
        names << name.toString().remove(u'"').trimmed();
    for (qsizetype i = 0; i < expected.columns.size(); ++i) {
        if (i >= names.size() || !names.at(i).startsWith(expected.columns.at(i), Qt::CaseInsensitive))
            throw LineError{headingText(fileName, QLatin1String(expected.layout), expected.columns.join(u','))};
    }
}

// The column of a screen-dated layout's heading that gives each line's day
// (the NSE cash bhavcopy's "TIMESTAMP"); 0 when the heading has none.
int dateColumnOf(const Layout& lay, QStringView heading) {
    if (lay.dateFrom != DateFrom::Screen)
        return 0;
    const QList<QStringView> names = heading.split(lay.separator);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).trimmed().compare(QLatin1String("TIMESTAMP"), Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}

// The fields of a line, empty ones kept: one pass over the characters,
// where a general split searches for its separator as a string.
void splitFields(QStringView text, QChar separator, std::vector<QStringView>& fields) {
    fields.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            fields.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(text.sliced(start));
}

// A line's Latin-1 bytes into text, whose room is used again from line to line.
void latin1Into(QString& text, QByteArrayView bytes) {
    text.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = uchar(bytes[i]);
}

ReadFile readPriceFile(PriceLayout layout, const Layout& lay, const QByteArray& bytes, const QString& fileName,
                       const QDate& screenDate, bool negativePrices) {
    ReadFile out;
    std::vector<PriceRow> all;
    int lineNo = 0;
    bool headerPassed = !lay.header;
    qint64 linesTaken = 0;
    int dateColumn = 0;
    QHash<QString, QDate> dates;
    TextPool texts;
    QString text;
    std::vector<QStringView> fields;
    fields.reserve(40);
    // One row at most per line: the rows are never moved while the file is read.
    all.reserve(std::size_t(std::count(bytes.cbegin(), bytes.cend(), '\n')) + 1);
    LineReader reader(bytes, fileName);
    while (reader.next()) {
        lineNo = reader.number();
        const qint64 pos = reader.offset();
        latin1Into(text, reader.line());
        if (lay.stripQuotes)
            text.remove(u'"');
        // Blank lines (often the last) hold no price; the MCX web file drops
        // them before its header too.
        if (QStringView(text).trimmed().isEmpty())
            continue;
        if (!matchesPattern(text, lay.pattern))
            continue;
        ++linesTaken;
        if (!headerPassed) {
            headerPassed = true;
            checkHeading(layout, lay, text, fileName);
            dateColumn = dateColumnOf(lay, text);
            continue;
        }
        splitFields(text, lay.separator, fields);
        const Line line(fileName, lineNo, fields, &dates, &texts, negativePrices);
        if (std::optional<PriceRow> row = readLine(layout, line, screenDate, dateColumn)) {
            // The bar counts bytes (CN01), the lines taken (terminal files) or the
            // file's lines.
            row->mark = lay.byteProgress       ? std::min<qint64>(pos, bytes.size())
                        : lay.pattern.isEmpty() ? lineNo
                                                : linesTaken;
            all.push_back(std::move(*row));
        }
    }
    if (!reader.error().isEmpty())
        throw LineError{reader.error()};
    out.progressMax = lay.byteProgress ? bytes.size() : (lay.pattern.isEmpty() ? lineNo : linesTaken);
    out.ownDate = lay.dateFrom == DateFrom::Field || dateColumn > 0;
    if (!all.empty()) {
        // Rows of other days than the first row's are left out, in place.
        const QDate first = all.front().date;
        const auto kept =
            std::remove_if(all.begin(), all.end(), [&](const PriceRow& r) { return r.date != first; });
        out.otherDateLines = int(all.end() - kept);
        all.erase(kept, all.end());
        out.rows = std::move(all);
    }
    return out;
}

// A code as the quote multipliers are keyed: upper case. Codes that are
// upper-case ASCII already (every series code) are taken as they are.
QByteArray upperKey(const QByteArray& code) {
    for (const char c : code)
        if ((c >= 'a' && c <= 'z') || uchar(c) >= 0x80)
            return QString::fromUtf8(code).toUpper().toUtf8();
    return code;
}

} // namespace

QString priceLayoutName(PriceLayout layout) { return QLatin1String(layoutOf(layout).name); }

QString priceImportSuccessText(PriceLayout layout) { return QString::fromUtf8(layoutOf(layout).success); }

QString noPricesText(const QString& file) {
    return QStringLiteral("The file %1 holds no price to import: the prices were left as they were.")
        .arg(QFileInfo(file).fileName());
}

QString otherDatesText(const QDate& taken, int leftOut) {
    return QStringLiteral("The file holds prices of more than one date. The prices of %1 were imported; "
                          "%2 line(s) of other dates were left out.")
        .arg(vb::dateText(taken))
        .arg(leftOut);
}

QString fileDateQuestion(const QString& file, const QDate& fileDate, const QDate& editorDate) {
    return QStringLiteral("The file %1 was last changed on %2, not on %3.\n\nImport its prices as the prices of %3 ?")
        .arg(QFileInfo(file).fileName(), vb::dateText(fileDate), vb::dateText(editorDate));
}

QString headingText(const QString& file, const QString& layout, const QString& columns) {
    return QStringLiteral("The file %1 is not a file of the layout %2: its first line should begin \"%3\". "
                          "Nothing was imported.")
        .arg(QFileInfo(file).fileName(), layout, columns);
}

QString priceDateQuestion(const QString& file, const QDate& priceDate, const QDate& editorDate) {
    return QStringLiteral("The file %1 holds the prices of %2, not of %3.\n\nImport them as the prices of %2 ?")
        .arg(QFileInfo(file).fileName(), vb::dateText(priceDate), vb::dateText(editorDate));
}

QString outsideYearText(const QDate& priceDate, const QDate& yearStart, const QDate& yearEnd) {
    return QStringLiteral("The prices are of %1, outside the open year (%2 to %3): nothing was imported.")
        .arg(vb::dateText(priceDate), vb::dateText(yearStart), vb::dateText(yearEnd));
}

PriceImportOutcome runPriceImport(PriceLayout layout, const PriceImportContext& ctx) {
    const Layout& lay = layoutOf(layout);
    PriceImportOutcome outcome;
    auto fail = [&](const QString& text) {
        ctx.prompter.message(text, Icon::Critical, kAppTitle);
        outcome.result = PriceImportResult::Failed;
        return outcome;
    };

    const QString path = ctx.file.trimmed();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return fail(kFileNotFound);
    if (lay.dateFrom != DateFrom::Field && !ctx.date.isValid())
        return fail(QStringLiteral("Invalid Date."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    file.close();

    // Prices are kept for days of the open year only.
    auto outsideYear = [&](const QDate& day) {
        if (!ctx.yearStart.isValid() || !ctx.yearEnd.isValid() || (day >= ctx.yearStart && day <= ctx.yearEnd))
            return false;
        ctx.prompter.message(outsideYearText(day, ctx.yearStart, ctx.yearEnd), Icon::Critical, kAppTitle);
        outcome.result = PriceImportResult::OutsideYear;
        return true;
    };

    // A terminal file carries no date of its own: the prices are the editor's
    // day. Its modification date only warns of a file of another day.
    if (lay.dateFrom == DateFrom::Terminal) {
        if (outsideYear(ctx.date))
            return outcome;
        const QDate fileDate = info.lastModified().date();
        if (fileDate != ctx.date &&
            ctx.prompter.yesNo(fileDateQuestion(path, fileDate, ctx.date), Icon::Question, kAppTitle) !=
                Answer::Yes) {
            outcome.result = PriceImportResult::Declined;
            return outcome;
        }
    }

    ReadFile read;
    try {
        read = readPriceFile(layout, lay, bytes, info.fileName(), ctx.date, negativePricesAllowed(ctx.exCode));
    } catch (const LineError& e) {
        return fail(e.text);
    }
    if (read.rows.empty()) {
        ctx.prompter.message(noPricesText(path), Icon::Information, kAppTitle);
        outcome.result = PriceImportResult::NoData;
        return outcome;
    }
    const QDate priceDate = read.rows.front().date;
    // A file dated by its own lines is imported under its own day: the
    // editor's date, where it differs, is only asked about.
    if (read.ownDate || lay.dateFrom == DateFrom::Screen) {
        if (outsideYear(priceDate))
            return outcome;
        if (read.ownDate && ctx.date.isValid() && priceDate != ctx.date &&
            ctx.prompter.yesNo(priceDateQuestion(path, priceDate, ctx.date), Icon::Question, kAppTitle) !=
                Answer::Yes) {
            outcome.result = PriceImportResult::Declined;
            return outcome;
        }
    }
    const QString dateText = vb::dateText(priceDate);
    outcome.priceDate = priceDate;
    outcome.otherDateLines = read.otherDateLines;

    Progress* progress = lay.progress ? ctx.progress : nullptr;
    struct ProgressGuard {
        Progress* p;
        ~ProgressGuard() {
            if (p)
                p->finish();
        }
    } guard{progress};
    if (progress)
        progress->start(QStringLiteral("Importing Bhavcopy ..."), 0, read.progressMax);

    try {
        // The run's pages stay in memory until the commit.
        CacheSize cache(ctx.db, kRunCacheKiB);
        Transaction tx(ctx.db);
        ctx.db.exec(QStringLiteral("DELETE FROM ScriptRate WHERE ExCode = ? AND ScpDate = ?"), {ctx.exCode, dateText});
        // The day's rows go in through SQLite's own binding on the same
        // connection: QtSql's binding costs more than the inserts themselves.
        SqliteStatement insert(
            ctx.db,
            QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"));

        // The products of the exchange by symbol, as the series rule finds
        // them (the first code in order); a missing one goes to the rule,
        // which asks.
        QHash<QString, QString> products;
        if (!lay.cash) {
            QSqlQuery q = ctx.db.exec(
                QStringLiteral("SELECT NseSymbol, ScpCode FROM ScriptEquity WHERE ExCode = ? AND NseSymbol IS NOT NULL "
                               "ORDER BY ScpCode"),
                {ctx.exCode});
            while (q.next()) {
                const QString symbol = q.value(0).toString().toUpper();
                if (!products.contains(symbol))
                    products.insert(symbol, q.value(1).toString());
            }
        }
        // The rows are gathered in the file's order (the series rule asks in
        // that order) and written ordered by code, so the key index of
        // ScriptRate grows at its end instead of at random places. Codes and
        // names are kept as UTF-8 in one array, each row its place in it.
        struct Insert {
            qsizetype code;
            int codeSize;
            int nameSize;  // the name follows the code; -1: no name (Null)
            double price;
        };
        std::vector<Insert> inserts;
        inserts.reserve(read.rows.size());
        QByteArray texts;
        texts.reserve(qsizetype(read.rows.size()) * 48);
        QByteArray code, name;
        auto add = [&](const QByteArray& c, const QByteArray* n, double price) {
            inserts.push_back({texts.size(), int(c.size()), n ? int(n->size()) : -1, price});
            texts += c;
            if (n)
                texts += *n;
        };
        auto addText = [&](const QString& c, const QString& n, double price) {
            code = c.toUtf8();
            name = n.toUtf8();
            add(code, n.isNull() ? nullptr : &name, price);
        };
        const QString underlying = QStringLiteral("OPTSTK");
        QSet<QByteArray> inserted;
        for (const PriceRow& r : read.rows) {
            if (r.kind == PriceRow::Cash) {
                addText(r.code, QString(), r.price);
            } else if (r.kind == PriceRow::Underlying) {
                addText(underlying, r.symbol, r.price);
            } else {
                code.clear();
                name.clear();
                const auto found = products.constFind(r.symbol.toUpper());
                if (found != products.constEnd()) {
                    appendSeriesCode(code, name, found.value(), r.symbol, r.instrument, r.expiry, r.strike,
                                     r.optionType);
                } else {
                    const QString series = MakeSeriesCode(ctx.db, ctx.prompter, ctx.addProduct, ctx.exCode, r.symbol,
                                                          r.instrument, r.expiry, r.strike, r.optionType);
                    if (series == QLatin1String("Quit")) {
                        tx.rollback();
                        outcome.result = PriceImportResult::Quit;
                        return outcome;
                    }
                    const qsizetype bar = series.indexOf(u'|');
                    if (bar > 0) {
                        code = QStringView(series).left(bar).toUtf8();
                        name = QStringView(series).mid(bar + 1).toUtf8();
                    }
                    if (bar >= 0) {
                        const QVariant product = ctx.db.scalar(
                            QStringLiteral("SELECT ScpCode FROM ScriptEquity WHERE ExCode = ? AND NseSymbol = ? "
                                           "ORDER BY ScpCode"),
                            {ctx.exCode, r.symbol});
                        if (product.isValid() && !product.isNull())
                            products.insert(r.symbol.toUpper(), product.toString());
                    }
                }
                if (!code.isEmpty() && (!lay.oncePerSeries || !inserted.contains(code))) {
                    if (lay.oncePerSeries)
                        inserted.insert(code);
                    add(code, &name, r.price);
                    if (r.underlyingToo)
                        addText(underlying, r.symbol, r.price);
                }
            }
            if (progress)
                progress->setValue(r.mark);
        }
        const char* const base = texts.constData();
        std::stable_sort(inserts.begin(), inserts.end(), [base](const Insert& a, const Insert& b) {
            const int n = std::memcmp(base + a.code, base + b.code, std::size_t(std::min(a.codeSize, b.codeSize)));
            return n < 0 || (n == 0 && a.codeSize < b.codeSize);
        });
        // The closing step of the derivative layouts: a price of a known
        // series is multiplied by the series' quote multiplier (a blank
        // multiplier blanks the price). The series are read once and the
        // price is written multiplied, in place of an update per row after.
        QHash<QByteArray, QVariant> multipliers;
        if (lay.after == After::QuoteMultiplier) {
            QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT ScpCode, QuotMultiplier FROM Script WHERE ExCode = ?"),
                                      {ctx.exCode});
            while (q.next()) {
                const QByteArray key = q.value(0).toString().toUpper().toUtf8();
                if (!multipliers.contains(key))
                    multipliers.insert(key, q.value(1));
            }
        }
        // A big day into a table that holds few other prices: the key index
        // is made once after the rows are in.
        SetAsideIndexes indexes(ctx.db, QStringLiteral("ScriptRate"), qint64(inserts.size()));
        insert.bindText(1, ctx.exCode);
        insert.bindText(5, dateText);
        for (const Insert& i : inserts) {
            const QByteArray c = QByteArray::fromRawData(base + i.code, i.codeSize);
            insert.bindBytes(2, c);
            if (i.nameSize < 0)
                insert.bindNull(3);
            else
                insert.bindBytes(3, QByteArray::fromRawData(base + i.code + i.codeSize, i.nameSize));
            const auto m = multipliers.isEmpty() ? multipliers.constEnd() : multipliers.constFind(upperKey(c));
            if (m == multipliers.constEnd())
                insert.bindDouble(4, i.price);
            else if (m.value().isNull())
                insert.bindNull(4);
            else
                insert.bindDouble(4, i.price * m.value().toDouble());
            insert.exec();
        }
        indexes.restore();
        outcome.inserted = int(inserts.size());

        if (lay.after == After::NameFill) {
            ctx.db.exec(QStringLiteral(
                            "UPDATE ScriptRate SET ScpName = (SELECT e.ScpName FROM ScriptEquity e "
                            "WHERE e.ExCode = ScriptRate.ExCode AND e.ScpCode = ScriptRate.ScpCode) "
                            "WHERE ExCode = ? AND (ScpName IS NULL OR ScpName = '') AND EXISTS (SELECT 1 FROM "
                            "ScriptEquity e WHERE e.ExCode = ScriptRate.ExCode AND e.ScpCode = ScriptRate.ScpCode)"),
                        {ctx.exCode});
        }
        tx.commit();
    } catch (const DbError& e) {
        outcome.inserted = 0;
        return fail(e.text());
    }
    if (progress) {
        progress->setValue(read.progressMax);
        progress->finish();
        guard.p = nullptr;
    }
    if (read.otherDateLines > 0)
        ctx.prompter.message(otherDatesText(priceDate, read.otherDateLines), Icon::Information, kAppTitle);
    ctx.prompter.message(priceImportSuccessText(layout), Icon::Information, kAppTitle);
    outcome.result = PriceImportResult::Imported;
    return outcome;
}

} // namespace quillon::masters
