#pragma once
// SIGTERM and SIGINT turned into a call on the event loop's thread: the
// signal handler only writes a byte to a socket pair, and the notifier on the
// other end runs onSignal, where any Qt call is safe.

#include <QObject>
#include <functional>

namespace quillon {

// Installs the handlers once per process; onSignal runs with owner as context.
void installTerminationHandlers(QObject* owner, std::function<void()> onSignal);

} // namespace quillon
