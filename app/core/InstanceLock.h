#pragma once
// One running program per installation, held by an OS file lock (flock) that
// the system drops when the process ends, however it ends.

#include <QString>

namespace quillon {

class InstanceLock {
public:
    // The lock file for an installation folder: in $XDG_RUNTIME_DIR (else the
    // temporary folder), named after the user and the folder's canonical path.
    static QString lockPathFor(const QString& installFolder);

    explicit InstanceLock(QString lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock; false when another holds it
    // (or the lock file cannot be made).
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace quillon
