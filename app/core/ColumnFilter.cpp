/*
 * Turns a typed filter text into a match rule and tests cell texts against it. Stars at the two
 * ends of the text choose the kind of match, and the rest becomes a trimmed, upper-case pattern. A
 * cell goes through the same trimming and upper-casing before the comparison, so letter case and
 * outer blanks play no part. Stateless helpers gather a column's choices, find an entry by its
 * beginning and place the popup.
 */
#include "ColumnFilter.h"

#include <QSet>

#include <cmath>

namespace quillon {

namespace {

const QChar kStar(u'*');

// Removes blanks (spaces) at both ends, as the program's Trim does.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

ColumnFilterRule rule(FilterMatch match, const QString& part) {
    ColumnFilterRule r;
    r.pattern = trimBlanks(part).toUpper();
    // An empty pattern filters nothing: the popup just closes.
    r.match = r.pattern.isEmpty() ? FilterMatch::None : match;
    return r;
}

} // namespace

ColumnFilterRule columnFilterRule(const QString& text) {
    // Stars alone (with or without blanks) give no pattern, however many.
    if (trimBlanks(QString(text).remove(kStar)).isEmpty()) return {};

    // A star further in stays in the pattern as an ordinary character: "*A*B" gives EndsWith with
    // "A*B".
    const bool first = text.startsWith(kStar);
    const bool last = text.endsWith(kStar);
    if (first && last) return rule(FilterMatch::Contains, text.mid(1, text.size() - 2));
    if (first) return rule(FilterMatch::EndsWith, text.mid(1));
    if (last) return rule(FilterMatch::BeginsWith, text.left(text.size() - 1));
    if (text.contains(kStar)) return {};  // stars only inside: nothing to filter by
    return rule(FilterMatch::Equals, text);
}

bool ColumnFilterRule::keeps(const QString& cellText) const {
    if (match == FilterMatch::None) return true;
    const QString value = filterValue(cellText);
    switch (match) {
    case FilterMatch::Equals: return value == pattern;
    case FilterMatch::Contains: return value.contains(pattern);
    case FilterMatch::EndsWith: return value.endsWith(pattern);
    case FilterMatch::BeginsWith: return value.startsWith(pattern);
    case FilterMatch::None: break;
    }
    return true;
}

QString filterValue(const QString& cellText) { return trimBlanks(cellText).toUpper(); }

QStringList distinctColumnValues(const QStringList& cellTexts, bool firstColumn) {
    QStringList values;
    QSet<QString> seen;
    for (const QString& text : cellTexts) {
        if (firstColumn ? text.isEmpty() : trimBlanks(text).isEmpty()) continue;
        // The raw text is compared, so "ABC" and "ABC " are two entries although keeps() treats
        // them alike.
        if (seen.contains(text)) continue;
        seen.insert(text);
        values.append(text);
    }
    return values;
}

int firstEntryBeginningWith(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

QRect columnFilterPopupRect(QPoint at, const QRect& workArea) {
    // QRect::right() is x + width - 1, so the true edges are added up here. In a work area of 1920
    // by 1040 at 0,0 the point 1800,900 leaves 120 and 140 pixels, and the popup goes to 1650,685.
    const int rightEdge = workArea.x() + workArea.width();
    const int bottomEdge = workArea.y() + workArea.height();
    const int left = rightEdge - at.x() < kFilterPopupWidth ? at.x() - kFilterPopupWidth : at.x();
    const int top = bottomEdge - at.y() < kFilterPopupHeight ? at.y() - kFilterPopupHeight : at.y();
    return QRect(left, top, kFilterPopupWidth, kFilterPopupHeight);
}

// Rounds to the nearest pixel, halves away from zero: 100 twips give 7 pixels, which come back as
// 105 twips.
int twipsToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

double pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

} // namespace quillon
