/*
 * Cuts a file too large for one mail into numbered part files and builds the texts for a part's
 * name and a failed read. The source is read once from front to back, and its length at opening
 * fixes the number and sizes of the parts. Failures leave as SplitError; parts finished before one
 * stay in the folder, so clearing it is up to the caller.
 */
#include "FileSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillon::mailer {

QString partFileName(const QString& path, int number, const QString& folder) {
    // Padding keeps up to 999 parts in order by name: part 7 of data.zip is data.zip.F007, part
    // 1000 is data.zip.F1000.
    return QDir(folder).filePath(QFileInfo(path).fileName() + QStringLiteral(".F") +
                                 QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')));
}

QString unreadableFileText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot read the file ") + path + QStringLiteral(": ") + reason + u'.';
}

QStringList SplitFile(const QString& path, qint64 partSize, const QString& folder) {
    if (partSize <= 0) throw SplitError(QStringLiteral("The part size must be positive."));
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw SplitError(unreadableFileText(path, QStringLiteral("not a file")));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) throw SplitError(unreadableFileText(path, source.errorString()));
    const qint64 length = source.size();
    if (length <= partSize) return {path};

    // Rounds up so that a remainder gets its own part: 2500000 bytes at 1024000 give 3523999 /
    // 1024000 = 3 parts, the last of 452000 bytes.
    const qint64 count = (length + partSize - 1) / partSize;
    QStringList parts;
    QByteArray buffer;
    qint64 left = length;
    for (qint64 number = 1; number <= count; ++number) {
        const QString name = partFileName(path, static_cast<int>(number), folder);
        // Until commit() the data sits in a temporary file, dropped when a throw destroys this
        // object, so no half-written part appears under its final name.
        QSaveFile part(name);
        if (!part.open(QIODevice::WriteOnly))
            throw SplitError(QStringLiteral("Cannot write the part file ") + name + QStringLiteral(": ") +
                             part.errorString() + u'.');
        qint64 size = std::min(left, partSize);
        while (size > 0) {
            buffer.resize(static_cast<qsizetype>(std::min<qint64>(size, 1 << 16)));
            const qint64 got = source.read(buffer.data(), buffer.size());
            if (got < 0) throw SplitError(unreadableFileText(path, source.errorString()));
            // Without this exit a source cut short would keep the loop running forever, as size
            // would stop falling.
            if (got == 0) throw SplitError(unreadableFileText(path, QStringLiteral("it became shorter while it was being split")));
            if (part.write(buffer.constData(), got) != got)
                throw SplitError(QStringLiteral("Cannot write the part file ") + name + QStringLiteral(": ") +
                                 part.errorString() + u'.');
            size -= got;
            left -= got;
        }
        if (!part.commit())
            throw SplitError(QStringLiteral("Cannot write the part file ") + name + QStringLiteral(": ") +
                             part.errorString() + u'.');
        QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        parts.append(name);
    }
    return parts;
}

} // namespace quillon::mailer
