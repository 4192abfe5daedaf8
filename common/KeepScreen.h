#pragma once
// A screen's code that waits in a nested call (a dialog's exec(), a message
// box, an event loop of its own) must find the screen whole when the call
// returns. A window closed meanwhile (the user, the session ending, the main
// window unloading its forms) would be deleted by that nested loop while the
// screen's code is still on the stack. KeepScreen holds such a deletion back:
// the screen is hidden as closed, and deleted once the outermost KeepScreen
// of it has ended, from the event loop that ran the screen's code.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillon {

class KeepScreen {
public:
    // screen: the screen or any widget on it; the window that would be
    // deleted (the top-level window, or the MDI subwindow and the screen in
    // it) is held.
    explicit KeepScreen(QWidget* screen);
    ~KeepScreen();
    KeepScreen(const KeepScreen&) = delete;
    KeepScreen& operator=(const KeepScreen&) = delete;

    // The screen was closed, and asked to be deleted, while held.
    bool closed() const;

    // The window a close of this widget deletes: the MDI subwindow holding
    // it, or its own top-level window.
    static QWidget* windowOf(QWidget* widget);

private:
    QList<QPointer<QWidget>> m_held;
};

} // namespace quillon
