#pragma once
// The rules of the list-view column filter, without widgets: the pattern and
// the match rule that the typed filter text gives, whether a row's value is
// kept, the distinct values a column offers, the entry that typing selects
// and where the popup window goes on the screen.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace quillon {

// Twips per pixel, as every form of the program counts them.
inline constexpr double kTwipsPerPixel = 15.0;

// How a row's value is compared with the pattern.
enum class FilterMatch {
    None,        // the filter closes without touching the list
    Equals,      // no star in the text
    Contains,    // a star first and last
    EndsWith,    // a star first only
    BeginsWith,  // a star last only
};

struct ColumnFilterRule {
    FilterMatch match = FilterMatch::None;
    QString pattern;  // trimmed and upper-case

    // True when the filter text gives no pattern: an empty or blank text, a
    // text of stars alone, or stars only inside the text. The popup then just
    // closes and no row is removed.
    bool closesOnly() const { return match == FilterMatch::None; }
    // Whether a row whose cell holds this text stays in the list. A rule that
    // closes only keeps every row.
    bool keeps(const QString& cellText) const;
};

// The rule of a filter text, as typed (the stars are looked for in the text
// itself, before any trimming).
ColumnFilterRule columnFilterRule(const QString& text);

// A cell's text as the filter compares it: blanks at both ends removed,
// upper-case.
QString filterValue(const QString& cellText);

// The values a column offers, in the order of their first occurrence, each
// once (exact comparison, letter case counts). In the first column an empty
// text is left out; in any other column a text that is blank.
QStringList distinctColumnValues(const QStringList& cellTexts, bool firstColumn);

// The first entry that begins with the text, letter case ignored; -1 when
// none does. An empty text matches the first entry.
int firstEntryBeginningWith(const QStringList& entries, const QString& text);

// The popup's size in pixels.
inline constexpr int kFilterPopupWidth = 150;
inline constexpr int kFilterPopupHeight = 215;

// The popup's window rectangle for a point on the screen: its top-left corner
// at the point, or left of the point (right edge at it) when fewer than its
// width remain to the work area's right edge, and above the point (bottom at
// it) when fewer than its height remain below.
QRect columnFilterPopupRect(QPoint at, const QRect& workArea);

// Twips to whole pixels and back.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

} // namespace quillon
