/*
 * Passes a termination signal from the handler to the Qt event loop through a socket pair kept for
 * the life of the process.
 */
#include "Termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon {

namespace {
int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}
} // namespace

void installTerminationHandlers(QObject* owner, std::function<void()> onSignal) {
    // A later call changes nothing and its onSignal is dropped.
    if (g_signalFds[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [onSignal = std::move(onSignal)] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        onSignal();
    });
    // The handlers go in last, when the sockets and the notifier are ready; if socketpair fails,
    // the signals keep their previous handling.
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace quillon
