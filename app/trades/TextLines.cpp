/*
 * Reads the whole file into memory, then makes one pass over the bytes and cuts a line at each end
 * marker.
 */
#include "TextLines.h"

#include <QDir>
#include <QFile>

namespace quillon::trades {

std::optional<QList<FileLine>> readFileLines(const QString& path, qint64* size, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the file %1: %2").arg(QDir::toNativeSeparators(path),
                                                                       file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (size)
        *size = bytes.size();
    QList<FileLine> lines;
    qsizetype start = 0;
    int number = 0;
    const qsizetype n = bytes.size();
    // A file that ends in a line end gets no extra empty line, and an empty file gives an empty
    // list, not nullopt.
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n && bytes[next] == '\r')
            ++next;
        // Takes the LF of a CR LF pair, which would otherwise become an empty line: for "A\r\nB",
        // end is 1 and next moves to 2, then 3.
        if (next < n && bytes[next] == '\n' && (next == end || bytes[next - 1] == '\r'))
            ++next;
        lines.append({++number, QString::fromLatin1(bytes.constData() + start, end - start), next});
        start = next;
    }
    return lines;
}

}  // namespace quillon::trades
