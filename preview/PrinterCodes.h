#pragma once
// Printer codes of a report text turned into character formats.
//
// A report marks parts of its lines with the dot-matrix printer's codes:
// condensed (15 .. 18), bold (27 "E" .. 27 "F") and double width (14 .. 20).
// On screen and on a page printer the previewer shows each run by a format and
// removes the codes from the text. Three passes run in this order, each
// finished before the next:
//   condensed     not bold, size 7, the condensed colour (red unless set)
//   bold          bold, size kept, the bold colour (black unless set)
//   double width  size 10, boldness kept, the double-width colour (blue unless set)
// so where runs overlap the later pass wins. A run is the text from a start
// code to the first end code after it; a start code with no end code after it
// runs to the end of the text. Every code is then removed; in the bold pass
// two blanks just before a start code go with it (the title's centring
// counted them for the codes' own width).

#include <QColor>
#include <QList>
#include <QString>

namespace quillon::preview {

inline constexpr int kNormalSize = 10;
inline constexpr int kCondensedSize = 7;

// Colour numbers as the settings hold them: 0x00BBGGRR.
QColor colourFromNumber(qint64 number);
// A colour setting: its number, or the default number when it is blank or
// not a number.
QColor colourFromSetting(const QString& setting, qint64 defaultNumber);

struct CodeColours {
    QColor bold = colourFromNumber(0);
    QColor condensed = colourFromNumber(255);
    QColor doubleWidth = colourFromNumber(16711680);
};

// The format of one stretch of text. An invalid colour is the box's own
// (normal text).
struct CharStyle {
    bool bold = false;
    int pointSize = kNormalSize;
    QColor colour;
    bool operator==(const CharStyle&) const = default;
};

struct StyledRun {
    qsizetype start = 0;
    qsizetype length = 0;
    CharStyle style;
    bool operator==(const StyledRun&) const = default;
};

// The text without its codes, and runs that cover it from first to last
// character (neighbouring runs differ in style).
struct RenderedText {
    QString text;
    QList<StyledRun> runs;
};

RenderedText renderPrinterCodes(const QString& text, const CodeColours& colours = {});

} // namespace quillon::preview
