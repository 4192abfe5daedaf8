/*
 * Holds the report's bytes and does the arithmetic of showing them by page. A report file is read
 * once and indexed by line starts and ends; lines are cut from those bytes on request and decoded
 * only when joined into page text. The pager works on the line count alone and yields the first
 * line and size of the current page for that request. Searching and scroll settings work on the
 * resulting page text.
 */
#include "ReportPages.h"

#include "ReportWriter.h"
#include "VB.h"

#include <QFile>
#include <QFileInfo>

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::preview {

void writeLines(const QString& path, const QList<QByteArray>& lines) {
    // The lines go to a temporary file that replaces the target on commit, so a failure leaves the
    // old content. Commit also fails after an earlier write error, which is why the single writes
    // go unchecked.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QByteArray& line : lines) {
            file.write(line);
            file.write("\r\n", 2);
        }
        if (file.commit()) return;
    }
    throw PreviewError{75, QStringLiteral("Path/File access error")};
}

QString pageText(const QList<QByteArray>& lines) {
    QStringList decoded;
    decoded.reserve(lines.size());
    for (const QByteArray& line : lines) decoded.append(quillon::decodeWindows1252(line));
    return decoded.join(u'\n');
}

int pageLengthFrom(const QString& setting) {
    bool ok = false;
    const double value = setting.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw PreviewError{13, QStringLiteral("Type mismatch")};
    // Tested before rounding: 0 gives error 11, while 0.4 passes here, rounds to 0 and gives error
    // 5.
    if (value == 0) throw PreviewError{11, QStringLiteral("Division by zero")};
    const double whole = vb::Round(value);
    if (whole < 1 || whole > 1e9) throw PreviewError{5, QStringLiteral("Invalid procedure call or argument")};
    return int(whole);
}

ReportFile::ReportFile(const QString& path) : m_path(path) {
    if (!QFileInfo(path).isFile()) throw PreviewError{53, QStringLiteral("File not found")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw PreviewError{75, QStringLiteral("Path/File access error")};
    m_data = file.readAll();
    if (file.error() != QFileDevice::NoError) throw PreviewError{75, QStringLiteral("Path/File access error")};

    const qsizetype size = m_data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = m_data[i];
        if (c != '\r' && c != '\n') continue;
        m_starts.append(start);
        m_ends.append(i);
        // Steps over the LF of a pair so it does not end a second, empty line: "a", CR LF, "b",
        // LF, LF, "c" gives the lines a, b, an empty one and c.
        if (c == '\r' && i + 1 < size && m_data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last line end is a line of its own; a file that finishes with a line end gets
    // no extra empty line.
    if (start < size) {
        m_starts.append(start);
        m_ends.append(size);
    }
}

QList<QByteArray> ReportFile::lines(qsizetype first, qsizetype count) const {
    QList<QByteArray> result;
    if (first < 0) first = 0;
    // A first line past the end makes stop smaller than first, and the result is empty.
    const qsizetype stop = std::min(lineCount(), first + std::max<qsizetype>(count, 0));
    for (qsizetype i = first; i < stop; ++i) result.append(m_data.mid(m_starts[i], m_ends[i] - m_starts[i]));
    return result;
}

Pager::Pager(qsizetype lineCount, int pageLength)
    : m_lineCount(std::max<qsizetype>(lineCount, 0)), m_pageLength(std::max(pageLength, 1)) {
    // Rounds up: 150 lines at 72 give 221 / 72 = 3 pages. No lines give 0, which the clamp raises
    // to 1.
    const qsizetype pages = (m_lineCount + m_pageLength - 1) / m_pageLength;
    m_pageCount = int(std::clamp<qsizetype>(pages, 1, std::numeric_limits<int>::max()));
}

qsizetype Pager::linesOnPage() const {
    // On page 3 of those 150 lines, 150 - 144 leaves 6.
    return std::clamp<qsizetype>(m_lineCount - firstLine(), 0, m_pageLength);
}

bool Pager::moveTo(int page) {
    page = std::clamp(page, 1, m_pageCount);
    // Reports no change when the clamped page is the current one, as for first() on page 1.
    if (page == m_current) return false;
    m_current = page;
    return true;
}

bool Pager::first() { return moveTo(1); }
bool Pager::previous() { return m_current > 1 && moveTo(m_current - 1); }
bool Pager::next() { return m_current < m_pageCount && moveTo(m_current + 1); }
bool Pager::last() { return moveTo(m_pageCount); }

QString Pager::label() const {
    return QStringLiteral("( PAGE %1 OF %2 )").arg(m_current).arg(m_pageCount);
}

std::optional<qsizetype> findOnPage(const QString& pageText, const QString& needle, qsizetype caret,
                                    std::optional<qsizetype> lastHit) {
    if (needle.isEmpty()) return std::nullopt;
    // One character past the hit, not past its whole length, so overlapping hits count: "aa" in
    // "aaa" is found at 0, then at 1.
    const qsizetype start = (lastHit && *lastHit == caret) ? caret + 1 : caret;
    // A caret on a hit can push the start beyond the text, which counts as not found.
    if (start < 0 || start > pageText.size()) return std::nullopt;
    const qsizetype at = pageText.indexOf(needle, start, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    return at;
}

ScrollSettings scrollSettingsFor(qsizetype pageTextLength) {
    if (pageTextLength <= 2350) return {};
    // A page of 5000 characters gets a maximum of 5000; one of 40000 stops at 32767.
    return ScrollSettings{0, int(std::min<qsizetype>(pageTextLength, 32767)), 87, 87};
}

} // namespace quillon::preview
