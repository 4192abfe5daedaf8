#pragma once
// Acting on a modal dialog from a test: the step runs once the dialog is up,
// from inside its own event loop, as the user would act on it.

#include <QApplication>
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
