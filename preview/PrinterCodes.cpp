/*
 * Turns text holding printer codes into plain text and a list of style runs. Styles are first set
 * on a list parallel to the text, one per character with the codes included, and a pass removes
 * its codes from both only after styling, so an index means the same character in either. Once the
 * passes are through, equal neighbours are merged into runs.
 */
#include "PrinterCodes.h"

#include <functional>

namespace quillon::preview {

// The lowest byte is red: 255 gives red and 16711680 (0xFF0000) gives blue. Bits above the third
// byte are dropped.
QColor colourFromNumber(qint64 number) {
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

QColor colourFromSetting(const QString& setting, qint64 defaultNumber) {
    const QString trimmed = setting.trimmed();
    bool ok = false;
    qint64 number = trimmed.toLongLong(&ok);
    if (!ok) {
        // Text with a fraction fails the integer parse and is cut toward zero here, so "255.9"
        // gives 255.
        const double real = trimmed.toDouble(&ok);
        if (ok) number = qint64(real);
    }
    return colourFromNumber(ok ? number : defaultNumber);
}

namespace {

struct Pass {
    QString start;
    QString end;
    bool blanksGoWithStart;                 // the bold pass's rule
    std::function<void(CharStyle&)> apply;
};

// The text and one style per character, as the passes change them.
struct Styled {
    QString text;
    QList<CharStyle> styles;
};

// Removes every occurrence of code, first to last. With blanksGoWithStart,
// two blanks just before an occurrence go with it.
void removeCode(Styled& s, const QString& code, bool blanksGoWithStart) {
    if (!s.text.contains(code)) return;
    Styled out;
    out.text.reserve(s.text.size());
    out.styles.reserve(s.styles.size());
    qsizetype i = 0;
    while (i < s.text.size()) {
        if (QStringView(s.text).mid(i).startsWith(code)) {
            const qsizetype n = out.text.size();
            // The blanks are taken from the output built so far, so four blanks before two
            // adjacent start codes all go, while a single blank stays.
            if (blanksGoWithStart && n >= 2 && out.text[n - 1] == u' ' && out.text[n - 2] == u' ') {
                out.text.chop(2);
                out.styles.resize(n - 2);
            }
            i += code.size();
            continue;
        }
        out.text.append(s.text[i]);
        out.styles.append(s.styles[i]);
        ++i;
    }
    s = std::move(out);
}

void runPass(Styled& s, const Pass& pass) {
    qsizetype from = 0;
    while (from < s.text.size()) {
        const qsizetype start = s.text.indexOf(pass.start, from);
        if (start < 0) break;
        qsizetype end = s.text.indexOf(pass.end, start + pass.start.size());
        if (end < 0) end = s.text.size();
        for (qsizetype i = start; i < end; ++i) pass.apply(s.styles[i]);
        // After a run without an end code this lies past the text, which ends the loop.
        from = end + pass.end.size();
    }
    // Both codes are removed everywhere, so a stray end code that closed no run disappears too.
    removeCode(s, pass.start, pass.blanksGoWithStart);
    removeCode(s, pass.end, false);
}

} // namespace

RenderedText renderPrinterCodes(const QString& text, const CodeColours& colours) {
    Styled s{text, QList<CharStyle>(text.size())};
    const Pass passes[] = {
        {QString(QChar(15)), QString(QChar(18)), false,
         [&](CharStyle& c) {
             c.bold = false;
             c.pointSize = kCondensedSize;
             c.colour = colours.condensed;
         }},
        {QStringLiteral("\x1b" "E"), QStringLiteral("\x1b" "F"), true,
         [&](CharStyle& c) {
             // The size is left alone, so bold inside condensed text comes out bold at size 7 in
             // the bold colour.
             c.bold = true;
             c.colour = colours.bold;
         }},
        {QString(QChar(14)), QString(QChar(20)), false,
         [&](CharStyle& c) {
             c.pointSize = kNormalSize;
             c.colour = colours.doubleWidth;
         }},
    };
    for (const Pass& pass : passes) runPass(s, pass);

    RenderedText result;
    result.text = s.text;
    for (qsizetype i = 0; i < s.styles.size(); ++i) {
        // "abc" with only b bold gives three runs of length 1, starting at 0, 1 and 2; an empty
        // text gives none.
        if (!result.runs.isEmpty() && result.runs.last().style == s.styles[i])
            ++result.runs.last().length;
        else
            result.runs.append(StyledRun{i, 1, s.styles[i]});
    }
    return result;
}

} // namespace quillon::preview
