#pragma once
// Splitting a file into numbered parts for mailing.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillon::mailer {

// The size of every part but the last.
inline constexpr qint64 kPartSize = 1024000;

// A file that could not be read or a part that could not be written; the
// text names the file and the system's reason.
class SplitError : public std::runtime_error {
public:
    explicit SplitError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The name of part `number` (from 1) of `path` in `folder`: the file's name
// followed by ".F" and the number in three digits (more when needed).
QString partFileName(const QString& path, int number, const QString& folder);

// The paths to mail, in order. A file not larger than `partSize` is mailed
// itself: the list holds `path` and no part file is written. A larger file is
// cut into ceil(length / partSize) parts written into `folder`, every part
// but the last `partSize` bytes long; each part file is written whole (a
// temporary file renamed over any older one), readable by its owner only.
// Throws SplitError.
QStringList SplitFile(const QString& path, qint64 partSize, const QString& folder);

// "Cannot read the file <path>: <reason>."
QString unreadableFileText(const QString& path, const QString& reason);

} // namespace quillon::mailer
