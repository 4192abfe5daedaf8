/*
 * Takes and releases an flock on a lock file. tryLock opens the file, makes sure that it is a
 * regular one and then asks for the lock without waiting; the descriptor is kept as the sign of
 * holding it, and unlock or the destructor closes it.
 */
#include "InstanceLock.h"

#include "Installation.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

QString InstanceLock::lockPathFor(const QString& installFolder) { return instanceLockPath(installFolder); }

InstanceLock::InstanceLock(QString lockPath) : m_path(std::move(lockPath)) {}

InstanceLock::~InstanceLock() { unlock(); }

bool InstanceLock::tryLock() {
    // A second call must not open the file again: flock treats a new descriptor as another holder,
    // so the object would be refused by its own lock.
    if (m_fd >= 0) return true;
    m_heldElsewhere = false;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // Readable by everyone (it holds nothing), so that a user who may not
    // write it can still take the lock through a read-only descriptor.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0 && errno == EACCES) fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = errno == ELOOP ? QStringLiteral("it is a symbolic link") : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = QStringLiteral("it is not a regular file");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because close may overwrite errno. EWOULDBLOCK is the one value that
        // means another holder; the rest are real errors.
        const int why = errno;
        ::close(fd);
        m_heldElsewhere = why == EWOULDBLOCK;
        m_error = QString::fromLocal8Bit(std::strerror(why));
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::unlock() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace quillon
