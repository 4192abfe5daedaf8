#pragma once
// File permissions do not hold for root, and the test machines often run as
// root: these helpers run a piece of a test as an ordinary user, in a child
// process that gives up root, so that a file or folder without write
// permission really cannot be written.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::testing {

inline constexpr uid_t kNobody = 65534;

// Hands a folder and everything in it to the user the piece runs as (when
// the test runs as root; otherwise it is the test's own already).
inline void handToUnprivileged(const QString& folder) {
    if (::geteuid() != 0) return;
    auto give = [](const QString& path) {
        [[maybe_unused]] int rc = ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody);
    };
    give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) give(it.next());
}

// Runs piece as an ordinary user and returns its result (0: passed). When
// the test runs as root the piece runs in a forked child that has given up
// root; it reports its own problems on stderr.
inline int runUnprivileged(const std::function<int()>& piece) {
    if (::geteuid() != 0) return piece();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(98);
        const int rc = piece();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace quillon::testing
