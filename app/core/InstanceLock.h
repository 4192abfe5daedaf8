#pragma once
// One running program per installation, held by an OS file lock (flock) on a
// file inside the installation folder, so that it holds whoever starts the
// program. The system drops the lock when the process ends, however it ends;
// the file itself stays, empty, for the next start.

#include <QString>

namespace quillon {

class InstanceLock {
public:
    // The lock file of an installation folder: Quillon.lock in it.
    static QString lockPathFor(const QString& installFolder);

    explicit InstanceLock(QString lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock. False when another holds it
    // (heldElsewhere()) or when the lock file cannot be opened: a symbolic
    // link or anything but a regular file there is never followed or used
    // (errorString() says why).
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    bool heldElsewhere() const { return m_heldElsewhere; }
    QString errorString() const { return m_error; }
    void unlock();

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

} // namespace quillon
