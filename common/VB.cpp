#include "VB.h"

#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillon::vb {

namespace {

// ---------------------------------------------------------------------------
// A double as the decimal number people read: the digits of its 15
// significant digit form. Rounding works on these digits, so 2.675 is the
// decimal 2.675 and not the binary value just below it.
//
//   value = (negative ? -1 : 1) * 0.digits * 10^point
//
// digits has no leading or trailing zeros; an empty digits string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0; // digits before the decimal point (may be <= 0 or > size)

    bool isZero() const { return digits.empty(); }
};

constexpr int kSignificant = 15;

Decimal toDecimal(double value)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             kSignificant - 1);
    std::string text(buf, res.ptr);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    for (char c : mantissa)
        if (c != '.')
            d.digits.push_back(c);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.point = exponent + 1;
    if (d.digits.empty())
        d = Decimal{};
    return d;
}

double toDouble(const Decimal& d)
{
    if (d.isZero())
        return 0.0;
    std::string text = "0." + d.digits + "e" + std::to_string(d.point);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return d.negative ? -v : v;
}

enum class Half { AwayFromZero, ToEven };

// Rounds to `decimals` places after the point (negative: to tens, hundreds...).
Decimal roundDecimal(Decimal d, int decimals, Half half)
{
    if (d.isZero())
        return d;
    const long long keep = static_cast<long long>(d.point) + decimals;
    if (keep >= static_cast<long long>(d.digits.size()))
        return d;
    if (keep < 0)
        return Decimal{};
    const std::size_t k = static_cast<std::size_t>(keep);
    const char roundDigit = d.digits[k];
    // digits has no trailing zeros, so anything after the rounding digit is non-zero.
    const bool restNonZero = d.digits.size() > k + 1;
    std::string kept = d.digits.substr(0, k);
    bool up;
    if (roundDigit > '5')
        up = true;
    else if (roundDigit < '5')
        up = false;
    else if (restNonZero)
        up = true;
    else if (half == Half::AwayFromZero)
        up = true;
    else
        up = !kept.empty() && ((kept.back() - '0') % 2 == 1);

    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++kept[i];
        } else {
            kept.insert(kept.begin(), '1');
            ++d.point;
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    if (kept.empty())
        return Decimal{};
    d.digits = kept;
    return d;
}

// Digits of the whole part, without leading zeros ("" for a zero whole part).
std::string integerDigits(const Decimal& d)
{
    if (d.point <= 0 || d.isZero())
        return {};
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), d.point));
    s.append(static_cast<std::size_t>(d.point) - s.size(), '0');
    return s;
}

// The first `count` digits after the point.
std::string fractionDigits(const Decimal& d, int count)
{
    std::string s;
    s.reserve(count);
    for (int i = 0; i < count; ++i) {
        const long long idx = static_cast<long long>(d.point) + i;
        s.push_back(idx >= 0 && idx < static_cast<long long>(d.digits.size()) ? d.digits[idx] : '0');
    }
    return s;
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// VB's own text of a number: up to 15 significant digits, scientific
// ("1E+15", "1.5E-05") outside 0.0001 .. 1E+15.
QString generalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    std::string out = d.negative ? "-" : "";
    const int exponent = d.point - 1;
    if (exponent >= kSignificant || exponent < -4) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        std::string e = std::to_string(std::abs(exponent));
        if (e.size() < 2)
            e.insert(e.begin(), '0');
        out += e;
    } else {
        std::string whole = integerDigits(d);
        out += whole.empty() ? "0" : whole;
        const long long fracCount = static_cast<long long>(d.digits.size()) - d.point;
        if (fracCount > 0) {
            out.push_back('.');
            out += fractionDigits(d, static_cast<int>(fracCount));
        }
    }
    return QString::fromLatin1(out);
}

// ---------------------------------------------------------------------------
// Numeric Format patterns.

struct Token {
    enum Kind { Literal, IntDigit, FracDigit, Point } kind;
    QString text; // literal text
    QChar ch;     // '0' or '#' for digits
};

struct Section {
    std::vector<Token> tokens;
    int decimals = 0;
    bool grouping = false;
    int scale = 0; // decimal shift: +2 per "%", -3 per scaling comma
    bool empty = true;
};

Section parseSection(const QString& pattern)
{
    Section s;
    s.empty = pattern.isEmpty();
    bool seenPoint = false;
    bool seenIntDigit = false;
    // Commas met after a whole-part digit and not yet followed by another digit.
    int pendingCommas = 0;
    auto literal = [&s](const QString& text) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += text;
        else
            s.tokens.push_back({Token::Literal, text, QChar()});
    };
    auto settleCommas = [&](bool digitFollows) {
        if (pendingCommas > 0) {
            if (digitFollows)
                s.grouping = true;
            else
                s.scale -= 3 * pendingCommas;
        }
        pendingCommas = 0;
    };

    const int n = static_cast<int>(pattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            int j = i + 1;
            while (j < n && pattern[j] != u'"')
                ++j;
            literal(pattern.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == u'\\') {
            if (i + 1 < n)
                literal(QString(pattern[++i]));
        } else if (c == u'0' || c == u'#') {
            if (seenPoint) {
                s.tokens.push_back({Token::FracDigit, {}, c});
                ++s.decimals;
            } else {
                settleCommas(true);
                s.tokens.push_back({Token::IntDigit, {}, c});
                seenIntDigit = true;
            }
        } else if (c == u'.' && !seenPoint) {
            settleCommas(false);
            seenPoint = true;
            s.tokens.push_back({Token::Point, {}, c});
        } else if (c == u',' && !seenPoint && seenIntDigit) {
            ++pendingCommas;
        } else if (c == u'%') {
            s.scale += 2;
            literal(QStringLiteral("%"));
        } else {
            if (!seenPoint && pendingCommas > 0 && c != u',')
                settleCommas(false);
            literal(QString(c));
        }
    }
    settleCommas(false);
    return s;
}

QString render(const Section& s, const Decimal& rounded)
{
    std::string whole = integerDigits(rounded);
    int intPlaceholders = 0;
    int minWhole = 0;
    bool zeroSeen = false;
    for (const Token& t : s.tokens) {
        if (t.kind != Token::IntDigit)
            continue;
        ++intPlaceholders;
        if (t.ch == u'0')
            zeroSeen = true;
        if (zeroSeen)
            ++minWhole;
    }
    if (static_cast<int>(whole.size()) < minWhole)
        whole.insert(0, static_cast<std::size_t>(minWhole) - whole.size(), '0');

    std::string frac = fractionDigits(rounded, s.decimals);
    // Optional ("#") places at the end drop their zeros.
    {
        int keep = s.decimals;
        int idx = s.decimals - 1;
        for (auto it = s.tokens.rbegin(); it != s.tokens.rend() && idx >= 0; ++it) {
            if (it->kind != Token::FracDigit)
                continue;
            if (it->ch == u'#' && frac[idx] == '0') {
                keep = idx;
                --idx;
            } else {
                break;
            }
        }
        frac.resize(static_cast<std::size_t>(keep));
    }

    QString out;
    bool hasPoint = false;
    for (const Token& t : s.tokens)
        hasPoint = hasPoint || t.kind == Token::Point;

    int intIndex = 0;
    int fracIndex = 0;
    const int wholeLen = static_cast<int>(whole.size());
    bool wholeWritten = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit:
            if (s.grouping) {
                if (intIndex == 0)
                    out += QString::fromLatin1(groupThousands(whole));
            } else if (intIndex == 0) {
                // The first place takes every digit the other places cannot hold.
                const int lead = wholeLen - intPlaceholders + 1;
                if (lead > 0)
                    out += QString::fromLatin1(whole.substr(0, static_cast<std::size_t>(lead)));
            } else {
                const int idx = wholeLen - intPlaceholders + intIndex;
                if (idx >= 0)
                    out += QLatin1Char(whole[static_cast<std::size_t>(idx)]);
            }
            ++intIndex;
            wholeWritten = true;
            break;
        case Token::Point:
            if (!wholeWritten && intPlaceholders == 0) {
                out += QString::fromLatin1(whole);
                wholeWritten = true;
            }
            out += QLatin1Char('.');
            break;
        case Token::FracDigit:
            if (fracIndex < static_cast<int>(frac.size()))
                out += QLatin1Char(frac[static_cast<std::size_t>(fracIndex)]);
            ++fracIndex;
            break;
        }
    }
    (void)hasPoint;
    return out;
}

Decimal scaled(Decimal d, int scale)
{
    if (!d.isZero())
        d.point += scale;
    return d;
}

QStringList splitSections(const QString& pattern)
{
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

// ---------------------------------------------------------------------------
// Dates.

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// 1..12 for an English month name or its first three letters ("Sept" too).
int monthFromName(const QString& word)
{
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromLatin1(kMonthNames[m]);
        if (word.compare(name, Qt::CaseInsensitive) == 0 || word.compare(name.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    if (word.compare(QLatin1String("Sept"), Qt::CaseInsensitive) == 0)
        return 9;
    return 0;
}

int pivotYear(int twoDigits)
{
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

struct DateToken {
    enum Kind { Number, Word, Sep } kind;
    QString text;
};

std::vector<DateToken> tokenize(const QString& text)
{
    std::vector<DateToken> out;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        int j = i + 1;
        if (isAsciiDigit(c)) {
            while (j < n && isAsciiDigit(text[j]))
                ++j;
            out.push_back({DateToken::Number, text.mid(i, j - i)});
        } else if (isAsciiLetter(c)) {
            while (j < n && isAsciiLetter(text[j]))
                ++j;
            out.push_back({DateToken::Word, text.mid(i, j - i)});
        } else if (c.isSpace()) {
            while (j < n && text[j].isSpace())
                ++j;
            out.push_back({DateToken::Sep, QStringLiteral(" ")});
        } else {
            out.push_back({DateToken::Sep, QString(c)});
        }
        i = j;
    }
    return out;
}

bool validTime(const std::vector<DateToken>& t, std::size_t pos)
{
    // h:mm[:ss[.fff]] [AM|PM], or nothing.
    if (pos >= t.size())
        return true;
    auto number = [&](std::size_t p, int maxLen, int maxValue) {
        return p < t.size() && t[p].kind == DateToken::Number && t[p].text.size() <= maxLen
            && t[p].text.toInt() <= maxValue;
    };
    auto sep = [&](std::size_t p, const char* s) {
        return p < t.size() && t[p].kind == DateToken::Sep && t[p].text == QLatin1String(s);
    };
    if (!number(pos, 2, 23) || !sep(pos + 1, ":") || !number(pos + 2, 2, 59))
        return false;
    const bool twelveHour = t[pos].text.toInt() <= 12;
    pos += 3;
    if (sep(pos, ":")) {
        if (!number(pos + 1, 2, 59))
            return false;
        pos += 2;
        if (sep(pos, ".")) {
            if (!(pos + 1 < t.size() && t[pos + 1].kind == DateToken::Number))
                return false;
            pos += 2;
        }
    }
    if (sep(pos, " "))
        ++pos;
    if (pos < t.size() && t[pos].kind == DateToken::Word) {
        const QString w = t[pos].text;
        if (!twelveHour
            || (w.compare(QLatin1String("AM"), Qt::CaseInsensitive) != 0
                && w.compare(QLatin1String("PM"), Qt::CaseInsensitive) != 0))
            return false;
        ++pos;
    }
    return pos == t.size();
}

std::optional<QDate> makeDate(int y, int m, int d)
{
    if (y < 100 || y > 9999)
        return std::nullopt;
    if (!QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// A year token: four digits as written, two digits through the pivot.
int yearOf(const QString& digits)
{
    if (digits.size() == 4)
        return digits.toInt();
    if (digits.size() == 2 || digits.size() == 1)
        return pivotYear(digits.toInt());
    return -1;
}

int twoDigitValue(const QString& digits)
{
    return (digits.size() >= 1 && digits.size() <= 2) ? digits.toInt() : -1;
}

QString pad2(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------

QString Format(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return generalText(value);

    QString p = pattern;
    if (p.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        p = QStringLiteral("0.00");
    else if (p.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
        p = QStringLiteral("#,##0.00");
    else if (p.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0)
        p = QStringLiteral("0.00%");
    else if (p.isEmpty() || p.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0)
        return generalText(value);

    const QStringList parts = splitSections(p);
    const Section first = parseSection(parts.value(0));
    Decimal d = toDecimal(value);
    const bool negative = d.negative;
    d.negative = false;

    if (value == 0.0 && parts.size() >= 3 && !parts[2].isEmpty()) {
        const Section zero = parseSection(parts[2]);
        return render(zero, Decimal{});
    }
    if (negative && parts.size() >= 2 && !parts[1].isEmpty()) {
        const Section neg = parseSection(parts[1]);
        return render(neg, roundDecimal(scaled(d, neg.scale), neg.decimals, Half::AwayFromZero));
    }
    const Decimal rounded = roundDecimal(scaled(d, first.scale), first.decimals, Half::AwayFromZero);
    QString text = render(first, rounded);
    if (negative && !rounded.isZero())
        text.prepend(QLatin1Char('-'));
    return text;
}

QString CStr(double value)
{
    return generalText(value);
}

QString FormatDate(const QDateTime& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();

    enum Kind { Lit, Day, Month, Year, Hour, Minute, Second, AmPm, Weekday, Quarter, DayOfYear };
    struct Part {
        Kind kind;
        int width; // letters in the run
        QString text;
    };
    std::vector<Part> parts;
    bool twelveHour = false;
    const int n = static_cast<int>(pattern.size());
    auto literal = [&parts](const QString& s) {
        if (!parts.empty() && parts.back().kind == Lit)
            parts.back().text += s;
        else
            parts.push_back({Lit, 0, s});
    };
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        auto run = [&](QChar letter) {
            int j = i;
            while (j < n && pattern[j].toLower() == letter)
                ++j;
            return j - i;
        };
        if (c == u'"') {
            int j = i + 1;
            while (j < n && pattern[j] != u'"')
                ++j;
            literal(pattern.mid(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == u'\\') {
            if (i + 1 < n)
                literal(QString(pattern[i + 1]));
            i += 2;
        } else if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            parts.push_back({AmPm, 5, pattern.mid(i, 5)});
            twelveHour = true;
            i += 5;
        } else if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            parts.push_back({AmPm, 3, pattern.mid(i, 3)});
            twelveHour = true;
            i += 3;
        } else if (lc == u'd') {
            const int w = run(u'd');
            parts.push_back({Day, w, {}});
            i += w;
        } else if (lc == u'm') {
            const int w = run(u'm');
            parts.push_back({Month, w, {}});
            i += w;
        } else if (lc == u'y') {
            int w = run(u'y');
            // yyyy, yy and y (day of the year) in turn from a longer run.
            while (w > 0) {
                const int take = w >= 4 ? 4 : (w >= 2 ? 2 : 1);
                parts.push_back({take == 1 ? DayOfYear : Year, take, {}});
                w -= take;
                i += take;
            }
        } else if (lc == u'h') {
            const int w = run(u'h');
            parts.push_back({Hour, w, {}});
            i += w;
        } else if (lc == u'n') {
            const int w = run(u'n');
            parts.push_back({Minute, w, {}});
            i += w;
        } else if (lc == u's') {
            const int w = run(u's');
            parts.push_back({Second, w, {}});
            i += w;
        } else if (lc == u'w' && run(u'w') == 1) {
            parts.push_back({Weekday, 1, {}});
            i += 1;
        } else if (lc == u'q') {
            parts.push_back({Quarter, 1, {}});
            i += 1;
        } else {
            literal(QString(c));
            i += 1;
        }
    }
    // "m"/"mm" right after an hour or right before a second is minutes.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].kind != Month || parts[k].width > 2)
            continue;
        auto neighbour = [&](int dir) -> const Part* {
            for (long long j = static_cast<long long>(k) + dir; j >= 0 && j < static_cast<long long>(parts.size());
                 j += dir)
                if (parts[j].kind != Lit)
                    return &parts[j];
            return nullptr;
        };
        const Part* before = neighbour(-1);
        const Part* after = neighbour(+1);
        if ((before && before->kind == Hour) || (after && after->kind == Second))
            parts[k].kind = Minute;
    }

    QString out;
    for (const Part& p : parts) {
        switch (p.kind) {
        case Lit:
            out += p.text;
            break;
        case Day:
            if (p.width == 1)
                out += QString::number(date.day());
            else if (p.width == 2)
                out += pad2(date.day());
            else if (p.width == 3)
                out += QString::fromLatin1(kDayNames[date.dayOfWeek() - 1]).left(3);
            else if (p.width == 4)
                out += QString::fromLatin1(kDayNames[date.dayOfWeek() - 1]);
            else
                out += dateText(date);
            break;
        case Month:
            if (p.width == 1)
                out += QString::number(date.month());
            else if (p.width == 2)
                out += pad2(date.month());
            else if (p.width == 3)
                out += QString::fromLatin1(kMonthNames[date.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonthNames[date.month() - 1]);
            break;
        case Year:
            if (p.width == 4)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else
                out += pad2(date.year() % 100);
            break;
        case DayOfYear:
            out += QString::number(date.dayOfYear());
            break;
        case Hour: {
            int h = time.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += p.width >= 2 ? pad2(h) : QString::number(h);
            break;
        }
        case Minute:
            out += p.width >= 2 ? pad2(time.minute()) : QString::number(time.minute());
            break;
        case Second:
            out += p.width >= 2 ? pad2(time.second()) : QString::number(time.second());
            break;
        case AmPm: {
            const bool pm = time.hour() >= 12;
            // The case of the pattern's letters gives the case of the output.
            if (p.width == 5) {
                const QString choice = pm ? p.text.mid(3, 2) : p.text.left(2);
                out += choice;
            } else {
                out += pm ? p.text.mid(2, 1) : p.text.left(1);
            }
            break;
        }
        case Weekday:
            out += QString::number(date.dayOfWeek() % 7 + 1); // Sunday = 1
            break;
        case Quarter:
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        }
    }
    return out;
}

QString FormatDate(const QDate& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    return FormatDate(QDateTime(value, QTime(0, 0)), pattern);
}

double Round(double value, int digits)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    const Decimal d = toDecimal(value);
    // Beyond the 15 significant digits there is nothing to round.
    if (static_cast<long long>(d.point) + digits >= kSignificant)
        return value;
    const Decimal r = roundDecimal(d, digits, Half::ToEven);
    return r.isZero() ? 0.0 : toDouble(r);
}

int CInt(double value)
{
    if (std::isnan(value))
        throw std::overflow_error("Overflow");
    const double r = Round(value, 0);
    if (r < -32768.0 || r > 32767.0)
        throw std::overflow_error("Overflow");
    return static_cast<int>(r);
}

qint64 CLng(double value)
{
    if (std::isnan(value))
        throw std::overflow_error("Overflow");
    const double r = Round(value, 0);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw std::overflow_error("Overflow");
    return static_cast<qint64>(r);
}

double Val(const QString& text)
{
    // Blanks, tabs and line feeds are dropped wherever they are.
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        const char16_t u = c.unicode();
        s.push_back(u < 128 ? static_cast<char>(u) : '\x7f'); // anything else ends the number
    }

    std::size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const bool hex = s[1] == 'H' || s[1] == 'h';
        const unsigned base = hex ? 16 : 8;
        unsigned long long v = 0;
        bool any = false;
        for (i = 2; i < s.size(); ++i) {
            const char c = s[i];
            unsigned digit;
            if (c >= '0' && c <= '7')
                digit = static_cast<unsigned>(c - '0');
            else if (hex && c >= '8' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            v = v * base + digit;
            any = true;
            if (v > 0xFFFFFFFFull)
                throw std::overflow_error("Overflow");
        }
        if (!any)
            return 0.0;
        // Hex and octal read as Integer, else as Long: &HFFFF is -1.
        if (v <= 0xFFFFull)
            return v > 0x7FFFull ? static_cast<double>(static_cast<long long>(v) - 0x10000LL) : static_cast<double>(v);
        return v > 0x7FFFFFFFull ? static_cast<double>(static_cast<long long>(v) - 0x100000000LL)
                                 : static_cast<double>(v);
    }

    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string mantissa;
    bool seenPoint = false;
    bool anyDigit = false;
    int firstNonZero = -1;   // index in mantissa digits
    int pointIndex = -1;     // digits before the point
    int digitCount = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (c != '0' && firstNonZero < 0)
                firstNonZero = digitCount;
            mantissa.push_back(c);
            ++digitCount;
            anyDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            pointIndex = digitCount;
            mantissa.push_back('.');
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (pointIndex < 0)
        pointIndex = digitCount;

    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
                if (exponent < 100000)
                    exponent = exponent * 10 + (s[j] - '0');
            if (expNegative)
                exponent = -exponent;
        }
    }
    if (firstNonZero < 0)
        return 0.0;
    // Power of ten of the leading digit decides overflow and underflow.
    const long long magnitude = static_cast<long long>(pointIndex) - firstNonZero - 1 + exponent;
    if (magnitude > 308)
        throw std::overflow_error("Overflow");
    if (magnitude < -330)
        return 0.0;
    std::string number = mantissa + "e" + std::to_string(exponent);
    double v = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        if (magnitude > 0)
            throw std::overflow_error("Overflow");
        v = 0.0;
    }
    return negative ? -v : v;
}

std::optional<double> numericValue(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    if (from == to)
        return std::nullopt;

    // A plain decimal ("123", "45.60", ".5"), the form nearly every number of
    // an exchange file takes, is read at once, exactly as the full rules below
    // read it (both end in a correctly rounded conversion).
    if (to - from < 64) {
        char plain[64];
        qsizetype n = 0;
        bool point = false, digit = false, ok = true;
        for (qsizetype k = from; k < to && ok; ++k) {
            const char16_t c = text[k].unicode();
            if (c >= u'0' && c <= u'9')
                digit = true;
            else if (c == u'.' && !point)
                point = true;
            else
                ok = false;
            plain[n++] = static_cast<char>(c);
        }
        if (ok && digit) {
            double v = 0;
            const auto res = std::from_chars(plain, plain + n, v);
            if (res.ec == std::errc() && res.ptr == plain + n)
                return v;
        }
    }
    QString s = text.mid(from, to - from);

    // Hex and octal: every character after the prefix must be a digit of the base.
    if (s.size() >= 3 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        if (kind != u'H' && kind != u'O')
            return std::nullopt;
        for (qsizetype k = 2; k < s.size(); ++k) {
            const char16_t c = s[k].unicode();
            const bool octal = c >= u'0' && c <= u'7';
            const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
            if (kind == u'H' ? !hex : !octal)
                return std::nullopt;
        }
        try {
            return Val(s);
        } catch (const std::overflow_error&) {
            return std::nullopt;
        }
    }

    // One sign: "(...)", a leading or a trailing "+" / "-".
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(u'+') || s.startsWith(u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1).trimmed();
    } else if (s.endsWith(u'+') || s.endsWith(u'-')) {
        negative = s.back() == u'-';
        s.chop(1);
        s = s.trimmed();
    }

    std::string clean;
    qsizetype i = 0;
    const auto digit = [&](qsizetype k) { return k < s.size() && s[k] >= u'0' && s[k] <= u'9'; };
    int digits = 0;
    // Integer part: a digit first, then digits and thousands separators.
    if (digit(i)) {
        while (i < s.size() && (digit(i) || s[i] == u',')) {
            if (s[i] != u',') {
                clean.push_back(static_cast<char>(s[i].unicode()));
                ++digits;
            }
            ++i;
        }
    }
    if (i < s.size() && s[i] == u'.') {
        clean.push_back('.');
        ++i;
        while (digit(i)) {
            clean.push_back(static_cast<char>(s[i].unicode()));
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            clean.push_back(static_cast<char>(s[i].unicode()));
            ++i;
        }
        if (!digit(i))
            return std::nullopt;
        while (digit(i)) {
            clean.push_back(static_cast<char>(s[i].unicode()));
            ++i;
        }
    }
    if (i != s.size())
        return std::nullopt;

    // The cleaned text is a plain number that Val reads whole; past the range
    // of a double VB reports an overflow and does not call the text numeric.
    double v = 0;
    try {
        v = Val(QString::fromLatin1(clean.data(), static_cast<qsizetype>(clean.size())));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

bool IsNumeric(const QString& text)
{
    return numericValue(text).has_value();
}

std::optional<QDate> parseDate(const QString& input, bool monthFirst)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // The stored form, dd/mm/yyyy, before anything else.
    if (!monthFirst && text.size() == 10 && text[2] == u'/' && text[5] == u'/') {
        bool digits = true;
        for (int k : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && isAsciiDigit(text[k]);
        if (digits) {
            auto num = [&](int from, int len) {
                int v = 0;
                for (int k = from; k < from + len; ++k)
                    v = v * 10 + (text[k].unicode() - u'0');
                return v;
            };
            return makeDate(num(6, 4), num(3, 2), num(0, 2));
        }
    }

    const std::vector<DateToken> t = tokenize(text);
    if (t.empty())
        return std::nullopt;

    auto isSep = [&](std::size_t p) {
        if (p >= t.size() || t[p].kind != DateToken::Sep)
            return false;
        const QString& s = t[p].text;
        return s == QLatin1String("/") || s == QLatin1String("-") || s == QLatin1String(".")
            || s == QLatin1String(" ") || s == QLatin1String(",");
    };
    // Separators between the parts of a date: one of / - . blank, or ", "
    // after the day of "Jan 15, 2009"; none at all in 15JAN2009.
    auto skipSep = [&](std::size_t p) {
        if (isSep(p)) {
            ++p;
            if (t[p - 1].text == QLatin1String(",") && p < t.size() && t[p].kind == DateToken::Sep
                && t[p].text == QLatin1String(" "))
                ++p;
        }
        return p;
    };
    // The rest after a date: nothing, or a blank and a time.
    auto timeOk = [&](std::size_t p) {
        if (p == t.size())
            return true;
        if (!(t[p].kind == DateToken::Sep && t[p].text == QLatin1String(" ")))
            return false;
        return validTime(t, p + 1);
    };

    // yyyymmdd
    if (t[0].kind == DateToken::Number && t[0].text.size() == 8) {
        if (!timeOk(1))
            return std::nullopt;
        const QString& s = t[0].text;
        return makeDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    }

    // Three parts, each a number or (for the month) a word.
    std::size_t p = 0;
    std::vector<const DateToken*> items;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            const std::size_t q = skipSep(p);
            // Numbers must be kept apart by a separator; a word needs none.
            if (q == p && !(t[p - 1].kind == DateToken::Word || (p < t.size() && t[p].kind == DateToken::Word)))
                return std::nullopt;
            p = q;
        }
        if (p >= t.size() || t[p].kind == DateToken::Sep)
            return std::nullopt;
        items.push_back(&t[p]);
        ++p;
    }
    if (!timeOk(p))
        return std::nullopt;

    const DateToken& a = *items[0];
    const DateToken& b = *items[1];
    const DateToken& c = *items[2];
    if (c.kind != DateToken::Number)
        return std::nullopt;

    if (a.kind == DateToken::Number && b.kind == DateToken::Word) {
        // dd-Mon-yyyy, dd Mon yyyy, ddMONyyyy, dd-Mon-yy
        const int m = monthFromName(b.text);
        const int d = twoDigitValue(a.text);
        const int y = yearOf(c.text);
        if (m == 0 || d < 0 || y < 0 || c.text.size() == 1)
            return std::nullopt;
        return makeDate(y, m, d);
    }
    if (a.kind == DateToken::Word && b.kind == DateToken::Number) {
        // Mon dd yyyy, "Jan 15, 2009"
        const int m = monthFromName(a.text);
        const int d = twoDigitValue(b.text);
        const int y = yearOf(c.text);
        if (m == 0 || d < 0 || y < 0 || c.text.size() == 1)
            return std::nullopt;
        return makeDate(y, m, d);
    }
    if (a.kind != DateToken::Number || b.kind != DateToken::Number)
        return std::nullopt;

    if (a.text.size() == 4) {
        // yyyy-mm-dd (and yyyy/mm/dd)
        const int m = twoDigitValue(b.text);
        const int d = twoDigitValue(c.text);
        if (m < 0 || d < 0)
            return std::nullopt;
        return makeDate(a.text.toInt(), m, d);
    }
    int d = twoDigitValue(a.text);
    int m = twoDigitValue(b.text);
    if (monthFirst)
        std::swap(d, m);
    if (d < 0 || m < 0 || (c.text.size() != 2 && c.text.size() != 4))
        return std::nullopt;
    return makeDate(yearOf(c.text), m, d);
}

QString dateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString toIsoDate(const QString& text)
{
    // Fast path for the stored form: SQL calls this once per row.
    if (text.size() == 10 && text[2] == u'/' && text[5] == u'/') {
        const QChar* s = text.constData();
        bool digits = true;
        for (int k : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && isAsciiDigit(s[k]);
        if (digits) {
            const int d = (s[0].unicode() - u'0') * 10 + (s[1].unicode() - u'0');
            const int m = (s[3].unicode() - u'0') * 10 + (s[4].unicode() - u'0');
            const int y = (s[6].unicode() - u'0') * 1000 + (s[7].unicode() - u'0') * 100
                + (s[8].unicode() - u'0') * 10 + (s[9].unicode() - u'0');
            if (y < 100 || !QDate::isValid(y, m, d))
                return {};
            QString iso(10, Qt::Uninitialized);
            QChar* o = iso.data();
            o[0] = s[6];
            o[1] = s[7];
            o[2] = s[8];
            o[3] = s[9];
            o[4] = u'-';
            o[5] = s[3];
            o[6] = s[4];
            o[7] = u'-';
            o[8] = s[0];
            o[9] = s[1];
            return iso;
        }
    }
    const auto date = parseDate(text);
    if (!date)
        return {};
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

bool IsDate(const QString& text)
{
    return parseDate(text).has_value();
}

} // namespace quillon::vb
