#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quillon::trades {

// One line of a text file read by an import.
struct FileLine {
    int number = 0;        // from 1
    QString text;          // without its line end
    qint64 endOffset = 0;  // byte position after the line end
};

// The lines of a file; CR LF, LF and a lone CR all end a line. The bytes are
// read as Latin-1, so none is lost. `size` (when given) receives the file's
// length in bytes. A file that cannot be opened gives no lines and `error`
// receives "Cannot read the file <path>: <reason>"; each caller turns that
// into its own stop.
std::optional<QList<FileLine>> readFileLines(const QString& path, qint64* size, QString* error);

}  // namespace quillon::trades
