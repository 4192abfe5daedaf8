#pragma once
// Acting on a modal dialog from a test: the step runs once the dialog is up,
// from inside its own event loop, as the user would act on it.

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

inline void whenModal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            whenModal(step);
            return;
        }
        step(w);
    });
}

// A nested dialog's loop, standing in for a dialog the screen waits in: it
// runs `close` (the user or the session closing the screen) from inside the
// loop, then ends.
inline void closeInsideANestedLoop(const std::function<void()>& close) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        close();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
}

// A screen shown as the main window shows it: in an MDI window deleted on
// close. The window is returned; it is null once the screen is gone.
inline QPointer<QMdiSubWindow> showInAnMdiWindow(QMdiArea& area, QWidget* screen) {
    QPointer<QMdiSubWindow> sub = area.addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    if (!QTest::qWaitForWindowExposed(&area)) return {};
    return sub;
}
