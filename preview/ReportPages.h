#pragma once
// What the preview window knows of its report, without a widget: the report's
// lines, the page arithmetic, the page label, finding text on a page and the
// scroll bar's settings for a page.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

namespace quillon::preview {

// A failure with the number and text the window shows for it.
struct PreviewError {
    int number = 0;
    QString description;
};

// Writes lines to path, each ended by CR LF, replacing the file. Throws
// PreviewError 75 when it cannot be written.
void writeLines(const QString& path, const QList<QByteArray>& lines);
// The lines as the page box shows them: decoded, one paragraph each.
QString pageText(const QList<QByteArray>& lines);

// Lines per page from the setting's text: a whole number of 1 or more (a
// fraction is rounded, halves to even). Throws PreviewError: "Type mismatch"
// (13) for a text that is no number (also an unset page length), "Division
// by zero" (11) for zero, "Invalid procedure call or argument" (5) for a
// number below 1.
int pageLengthFrom(const QString& setting);

// A report text file, read whole and its lines indexed once, so that what a
// window pages through, saves and prints stays the report it opened even
// when the file is written again meanwhile. A line ends at CR LF, CR or LF;
// the line end is not part of the line; a last line without a line end
// counts.
class ReportFile {
public:
    // Throws PreviewError 53 "File not found" (no such file, or not a plain
    // file) or 75 "Path/File access error" (it cannot be read).
    explicit ReportFile(const QString& path);

    QString path() const { return m_path; }
    const QByteArray& bytes() const { return m_data; }
    qsizetype lineCount() const { return m_starts.size(); }
    // Up to count lines from line first (0-based), as bytes without line ends.
    QList<QByteArray> lines(qsizetype first, qsizetype count) const;

private:
    QString m_path;
    QByteArray m_data;
    QList<qsizetype> m_starts;    // start of each line
    QList<qsizetype> m_ends;      // end of each line, before its line end
};

// Page arithmetic of a report of lineCount lines, pageLength lines a page.
// A report holds whole pages; a shorter last page counts as a page of its
// own, and a report with no lines has one empty page.
class Pager {
public:
    Pager(qsizetype lineCount, int pageLength);

    int current() const { return m_current; }
    int pageCount() const { return m_pageCount; }
    int pageLength() const { return m_pageLength; }
    // First line (0-based) and line count of the current page.
    qsizetype firstLine() const { return qsizetype(m_current - 1) * m_pageLength; }
    qsizetype linesOnPage() const;

    // Each returns whether the current page changed.
    bool first();
    bool previous();
    bool next();
    bool last();

    // "( PAGE 2 OF 5 )"
    QString label() const;

private:
    bool moveTo(int page);
    qsizetype m_lineCount;
    int m_pageLength;
    int m_pageCount;
    int m_current = 1;
};

// The page label before a page is loaded.
inline const QString kInitialPageLabel = QStringLiteral("1 OF 1");

// Where a search for needle on a page starts and what it finds, ignoring
// case and only ever forward. caret is the page box's caret (start of its
// selection); lastHit the position of the hit the previous search selected,
// if that is still where the caret stands, so that a search from a hit goes
// on to the next one.
std::optional<qsizetype> findOnPage(const QString& pageText, const QString& needle, qsizetype caret,
                                    std::optional<qsizetype> lastHit);

// The scroll bar beside the page box: a page of more than 2350 characters
// scrolls over its characters (0 to its length, at most 32767, in steps of
// 87); a shorter page keeps the bar's own settings.
struct ScrollSettings {
    int minimum = 0;
    int maximum = 32767;
    int singleStep = 184;
    int pageStep = 2;
    bool operator==(const ScrollSettings&) const = default;
};
ScrollSettings scrollSettingsFor(qsizetype pageTextLength);

} // namespace quillon::preview
