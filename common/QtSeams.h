/*
 * Declares the classes that put the prompter, progress, clock, host and command interfaces on Qt.
 * The two dialog classes keep state between calls, a busy count in one and a reusable dialog in
 * the other, while the remaining three hold none and ask the system on each call.
 */
#pragma once
// The Qt implementations of the seams, used by the program.

#include "Seams.h"

class QProgressDialog;
class QWidget;

namespace quillon {

// The given parent is only a fallback: a visible active window takes precedence when a dialog
// opens.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer yesNo(const QString& text, Icon icon, const QString& title) override;
    Answer yesNoCancel(const QString& text, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& defaultValue, bool masked,
                                 const QString& title) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    void setBusy(bool busy) override;

private:
    QWidget* m_parent;
    // Number of setBusy(true) calls not yet matched by setBusy(false); the wait cursor shows while
    // it is above zero.
    int m_busy = 0;
};

// A modal progress dialog with a Cancel button that runs the event loop on
// each update: the program's view of a wait on a database lock.
class QtWaitProgress : public Progress {
public:
    explicit QtWaitProgress(QWidget* parent = nullptr) : m_parent(parent) {}
    ~QtWaitProgress() override;
    // Takes effect only before the first start, which builds the dialog under the parent of that
    // moment.
    void setParent(QWidget* parent) { m_parent = parent; }

    void start(const QString& caption, qint64 minimum, qint64 maximum) override;
    void setStatus(const QString& text) override;
    void setValue(qint64 value) override;
    void finish() override;
    bool cancelled() override;

private:
    QWidget* m_parent;
    // Null until the first start, so the other calls do nothing before it.
    QProgressDialog* m_dialog = nullptr;
};

class SystemClock : public Clock {
public:
    QDate today() const override;
    QDateTime now() const override;
};

class SystemHost : public Host {
public:
    QString computerName() const override;
    QString userName() const override;
    int platform() const override { return 2; }
};

// startDetached returns once the program is launched, whereas run blocks the calling thread until
// it ends and gives its exit code.
class ProcessCommands : public Commands {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
    int run(const QString& program, const QStringList& arguments) override;
    bool openWithDesktop(const QString& path) override;
};

} // namespace quillon
