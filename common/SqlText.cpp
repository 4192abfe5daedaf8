#include "SqlText.h"

#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace quillon {

namespace {

bool isIdentifierPart(const QString& part) {
    if (part.isEmpty())
        return false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// The column as it goes into SQL: each part that SQLite reads as a keyword
// (a column named Group, say) is double-quoted.
QString columnSql(const QString& column) {
    if (!isSafeIdentifier(column))
        throw std::invalid_argument("not a plain column name: " + column.toStdString());
    QStringList parts = column.split(QLatin1Char('.'));
    for (QString& part : parts) {
        const QByteArray latin = part.toLatin1();
        if (sqlite3_keyword_check(latin.constData(), int(latin.size())))
            part = QLatin1Char('"') + part + QLatin1Char('"');
    }
    return parts.join(QLatin1Char('.'));
}

QChar asciiUpper(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// One literal character of the user's text in a GLOB pattern over upper(col).
QString globLiteral(QChar c) {
    if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
        return QStringLiteral("[") + c + QStringLiteral("]");
    return QString(asciiUpper(c));
}

struct SetItem {
    QChar lo;
    QChar hi;  // equal to lo for a single character
};

// A Jet character list ([abc], [a-z], [!abc]) as a GLOB set. SQLite's GLOB
// reads "^" first as negation, "-" between two characters as a range and
// "]" first as a member, so the members are ordered to keep their meaning:
// a lone "-" first, and "^" never first in a set that is not negated.
QString globSet(const std::vector<SetItem>& input, bool negated) {
    std::vector<SetItem> items;
    for (SetItem it : input) {
        if (it.lo == it.hi) {
            it.lo = it.hi = asciiUpper(it.lo);
        } else if (isAsciiLetter(it.lo) && isAsciiLetter(it.hi)) {
            it.lo = asciiUpper(it.lo);
            it.hi = asciiUpper(it.hi);
        }
        items.push_back(it);
    }
    if (items.empty())
        return negated ? QStringLiteral("?") : QString();  // [!] any one character; [] nothing

    std::vector<SetItem> ordered;
    // Items that start with "-" first: with nothing before them, GLOB reads
    // the "-" as a member.
    for (const SetItem& it : items)
        if (it.lo == QLatin1Char('-'))
            ordered.push_back(it);
    for (const SetItem& it : items)
        if (it.lo != QLatin1Char('-') && it.lo != QLatin1Char('^'))
            ordered.push_back(it);
    std::vector<SetItem> caret;
    for (const SetItem& it : items)
        if (it.lo == QLatin1Char('^'))
            caret.push_back(it);

    if (ordered.empty() && !negated) {
        // Only "^" and ranges from "^": "^" on its own goes last, after the
        // rest of each range.
        bool hasCaret = false;
        for (const SetItem& it : caret) {
            hasCaret = true;
            if (it.hi > QChar(u'^'))
                ordered.push_back({QChar(u'^' + 1), it.hi});
        }
        if (ordered.empty())
            return hasCaret ? QStringLiteral("^") : QString();
        caret = {{QChar(u'^'), QChar(u'^')}};
    }
    ordered.insert(ordered.end(), caret.begin(), caret.end());

    QString out = QStringLiteral("[");
    if (negated)
        out += QLatin1Char('^');
    for (const SetItem& it : ordered) {
        out += it.lo;
        if (it.lo != it.hi) {
            out += QLatin1Char('-');
            out += it.hi;
        }
    }
    out += QLatin1Char(']');
    return out;
}

// The Jet pattern as a GLOB pattern to match against upper(column).
QString globPattern(const QString& pattern) {
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            out += c;
        } else if (c == QLatin1Char('#')) {
            out += QStringLiteral("[0-9]");
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {  // no list: the "[" is the character itself
                out += globLiteral(c);
                continue;
            }
            qsizetype j = i + 1;
            bool negated = false;
            if (j < close && pattern.at(j) == QLatin1Char('!')) {
                negated = true;
                ++j;
            }
            std::vector<SetItem> items;
            while (j < close) {
                const QChar lo = pattern.at(j);
                if (j + 2 < close && pattern.at(j + 1) == QLatin1Char('-')) {
                    items.push_back({lo, pattern.at(j + 2)});
                    j += 3;
                } else {
                    items.push_back({lo, lo});
                    ++j;
                }
            }
            out += globSet(items, negated);
            i = close;
        } else {
            out += globLiteral(c);
        }
    }
    return out;
}

} // namespace

bool isSafeIdentifier(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 2)
        return false;
    for (const QString& p : parts)
        if (!isIdentifierPart(p))
            return false;
    return true;
}

SqlCondition likeCondition(const QString& column, const QString& pattern) {
    const QString col = columnSql(column);
    SqlCondition c;
    if (!pattern.contains(QLatin1Char('#')) && !pattern.contains(QLatin1Char('['))) {
        // Only * and ?: a LIKE (case-insensitive for ASCII, as Jet's Like)
        // with every other character escaped.
        QString like;
        like.reserve(pattern.size() + 4);
        for (QChar ch : pattern) {
            if (ch == QLatin1Char('*'))
                like += QLatin1Char('%');
            else if (ch == QLatin1Char('?'))
                like += QLatin1Char('_');
            else if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
                like += QLatin1Char('\\') + QString(ch);
            else
                like += ch;
        }
        c.sql = col + QStringLiteral(" LIKE ? ESCAPE '\\'");
        c.values << like;
        return c;
    }
    // Digits and character lists: GLOB over the upper-cased column, so that
    // the match ignores case as Like does.
    c.sql = QStringLiteral("upper(") + col + QStringLiteral(") GLOB ?");
    c.values << globPattern(pattern);
    return c;
}

SqlCondition partyFilterCondition(const QString& column, const QString& filterText) {
    const QString col = columnSql(column);
    SqlCondition c;
    const qsizetype dash = filterText.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        // A range, both ends included, each end as typed; "-" is looked for
        // before ",".
        c.sql = QStringLiteral("(") + col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" <= ?)");
        c.values << filterText.left(dash) << filterText.mid(dash + 1);
        return c;
    }
    if (filterText.contains(QLatin1Char(','))) {
        const QStringList codes = filterText.split(QLatin1Char(','));
        QStringList marks;
        for (const QString& code : codes) {
            marks << QStringLiteral("?");
            c.values << code.trimmed();
        }
        c.sql = col + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        return c;
    }
    if (filterText.trimmed().isEmpty())
        return c;
    return likeCondition(column, filterText);
}

} // namespace quillon
