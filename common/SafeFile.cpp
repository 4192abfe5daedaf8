/*
 * Writes and reads files through POSIX descriptors without following a symbolic link at the final
 * name. FileOut collects text in a buffer and writes it in pieces to the file under its real name,
 * so a failure can leave a partial file. The whole-file functions instead fill a temporary file
 * beside the target and rename it over the name as the last step. Low-level helpers return an
 * errno, which fail() turns into a ReportFileError worded by fileWriteError().
 */
#include "SafeFile.h"

#include "ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// A threshold, not a cap: FileOut::write() appends first and flushes after, so the buffer can grow
// past it by the size of one write.
constexpr qsizetype kBufferSize = 64 * 1024;

// The errno comes in by value, taken before the message is built, since building it may change
// errno.
[[noreturn]] void fail(const QString& path, int errorNumber) {
    throw ReportFileError(fileWriteError(path, errorNumber));
}

// Writes all of bytes to fd; errno of the failure, else 0.
int writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        // write(2) may take fewer bytes than asked, so the loop moves on by what was taken. A
        // signal that interrupts it before anything was written just means another try.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error would loop forever, so it is reported as a full disk.
        if (n == 0) return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// Removes a symbolic link standing at name; a file or nothing there is left.
void removeLink(const QString& path, const QByteArray& name) {
    struct stat st{};
    // ENOENT from unlink means the link has gone in the meantime, which is the result wanted.
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(name.constData()) != 0 &&
        errno != ENOENT)
        fail(path, errno);
}

// rename(2) replaces the name itself: a link there goes, its target stays.
// errno of a failure, else 0.
int renameOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

} // namespace

QString fileWriteError(const QString& path, int errorNumber) {
    const QString name = QDir::toNativeSeparators(path);
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return QStringLiteral("The disk is full: %1 could not be written.").arg(name);
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 could not be written: %2.").arg(name, qt_error_string(errorNumber));
}

// --- FileOut -------------------------------------------------------------------

FileOut::FileOut(const QString& path) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    removeLink(path, name);
    // O_NOFOLLOW: a link put there since is refused, not followed;
    // O_NONBLOCK: a pipe of that name is refused rather than waited on.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0) fail(path, errno);
    m_buffer.reserve(kBufferSize);
}

FileOut::~FileOut() {
    // Bytes still in the buffer are dropped here; close() is what writes them.
    if (m_fd >= 0) ::close(m_fd);
}

void FileOut::write(const QByteArray& bytes) {
    if (m_fd < 0) fail(m_path, EBADF);
    m_buffer += bytes;
    if (m_buffer.size() >= kBufferSize) flushBuffer();
}

void FileOut::flushBuffer() {
    const int error = writeAll(m_fd, m_buffer.constData(), m_buffer.size());
    // Emptied even on failure, since part of it may already be in the file and a later close()
    // would write that part twice.
    m_buffer.clear();
    if (error) fail(m_path, error);
}

void FileOut::close() {
    if (m_fd < 0) return;
    int error = writeAll(m_fd, m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    // The descriptor is closed even after a failed write, and the first error is the one kept.
    // m_fd is then reset before fail() throws, so the destructor does not close the same number
    // again.
    if (::close(m_fd) != 0 && !error && errno != EINTR) error = errno;
    m_fd = -1;
    if (error) fail(m_path, error);
}

// --- whole files -----------------------------------------------------------------

void writeFileWhole(const QString& path, const QByteArray& bytes, NewFileAccess access) {
    if (const int error = writeFileWholeOrError(path, bytes, access)) fail(path, error);
}

int writeFileWholeOrError(const QString& path, const QByteArray& bytes, NewFileAccess access) {
    const QFileInfo target(path);
    const QByteArray name = QFile::encodeName(path);
    // An existing file keeps its permissions; a link counts as no file.
    struct stat old{};
    const bool existed = ::lstat(name.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // For an existing file the old permission bits are taken over; for a new one the umask still
    // narrows 0666.
    const mode_t mode = existed ? (old.st_mode & 07777) : access == NewFileAccess::OwnerOnly ? 0600 : 0666;

    // A temporary name beside the file, made new (never an existing file or link).
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // The same folder keeps the rename within one file system, where it can replace the name
        // in one step. The random number is written in base 36, as in ".a.txt.k3f".
        temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                    QString::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
        // Only a name already taken is worth another try, and the attempt limit ends even that.
        if (fd < 0 && (errno != EEXIST || attempt > 100)) return errno;
    }
    int error = writeAll(fd, bytes.constData(), bytes.size());
    // open() let the umask narrow the mode: an old 0664 under umask 022 gave 0644, and this
    // restores 0664.
    if (!error && existed && ::fchmod(fd, mode) != 0) error = errno;
    // The data is synced before the rename, so that the name does not switch to contents still
    // waiting to reach the disk.
    if (!error && ::fdatasync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (!error) error = renameOver(temporary, path);
    if (error) ::unlink(QFile::encodeName(temporary).constData());
    return error;
}

// Neither syncs nor sets permissions: the temporary file's own mode becomes that of path.
void replaceWithFile(const QString& temporary, const QString& path) {
    if (const int error = renameOver(temporary, path)) {
        ::unlink(QFile::encodeName(temporary).constData());
        fail(path, error);
    }
}

QByteArray readOwnFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // With O_NOFOLLOW, a link at the name makes open() fail with ELOOP.
        if (errno == ENOENT || errno == ELOOP) return {};
        throw ReportFileError(QStringLiteral("%1 could not be read: %2.")
                                  .arg(QDir::toNativeSeparators(path), qt_error_string(errno)));
    }
    struct stat st{};
    // Checks the opened descriptor rather than the name, so the file tested is the file read.
    // O_NONBLOCK lets a pipe open without waiting, to be refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ReportFileError(QStringLiteral("%1 is not a file.").arg(QDir::toNativeSeparators(path)));
    }
    QFile file;
    // From here on QFile owns the descriptor and closes it on return or throw; if this open fails,
    // it must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ReportFileError(QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(path)));
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself, so without this check a broken read would pass for a
    // shorter file.
    if (file.error() != QFileDevice::NoError)
        throw ReportFileError(
            QStringLiteral("%1 could not be read: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

} // namespace quillon
