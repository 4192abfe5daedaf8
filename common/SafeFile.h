#pragma once
// The one writer of the files the program makes in its installation: report
// texts, the exchange export files, spreadsheets, PDF copies and Config.ini.
//
// Never through a symbolic link: a link standing at a file's name is replaced
// by the new file, and whatever it points to is neither read, written nor
// created. A failed write names the file and says why, the disk being full
// said in so many words.

#include <QByteArray>
#include <QString>

namespace quillon {

// The description of a failed write of path, for a message box:
//   "The disk is full: <path> could not be written."      (no space, quota)
//   "<path> could not be written: <the system's own text>."
QString fileWriteError(const QString& path, int errorNumber);

// A file written from empty as its text comes (a report text). Opening
// replaces a link at the name (unlink, then a new file that is never opened
// through a link). What is written is buffered and goes out in large pieces;
// a failure throws ReportFileError with fileWriteError's description.
class FileOut {
public:
    explicit FileOut(const QString& path);
    // Closes without reporting (close() reports).
    ~FileOut();
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;

    void write(const QByteArray& bytes);
    // Writes what is buffered and closes the file; throws on failure. The
    // file keeps what was written.
    void close();
    const QString& path() const { return m_path; }

private:
    void flushBuffer();

    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
};

// How a file written whole gets its permissions when there was none of that
// name: the user's umask (Report/, Export/), or the owner's alone.
enum class NewFileAccess { Umask, OwnerOnly };

// Writes bytes as the whole file path: a temporary file beside it, renamed
// over the name in one step (a link at the name is replaced). An existing
// file's permissions are kept. On failure the old file stays as it was, no
// temporary file is left, and ReportFileError is thrown.
void writeFileWhole(const QString& path, const QByteArray& bytes, NewFileAccess access = NewFileAccess::Umask);
// The same, giving the errno of a failure (0 when written) in place of
// throwing, for a caller that words its own message (Config.ini's writes).
int writeFileWholeOrError(const QString& path, const QByteArray& bytes, NewFileAccess access);

// Moves a finished file that lies in path's folder to path in one step,
// replacing whatever stands at that name, a link included (never what it
// points to). On failure the temporary file is removed and ReportFileError
// is thrown.
void replaceWithFile(const QString& temporary, const QString& path);

// The bytes of a file the program keeps adding to (an export file), read
// without following a link: empty when there is no file, or only a link, of
// that name. Throws ReportFileError when it cannot be read.
QByteArray readOwnFile(const QString& path);

} // namespace quillon
