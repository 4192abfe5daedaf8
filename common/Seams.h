#pragma once
// The seams between Quillon's logic and the outside world. Logic takes these
// as references; the program passes the Qt implementations (QtSeams.h), tests
// pass the doubles of TestDoubles.h.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// The application title that heads every message box.
inline const QString kAppTitle = QStringLiteral("Quillon");

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };

// Every message box, question, input box and file chooser of the program.
// An empty title means the application title.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void message(const QString& text, Icon icon = Icon::None, const QString& title = {}) = 0;
    // Yes/No question; returns Answer::Yes or Answer::No.
    virtual Answer yesNo(const QString& text, Icon icon = Icon::Question, const QString& title = {}) = 0;
    // Yes/No/Cancel question; returns Yes, No or Cancel.
    virtual Answer yesNoCancel(const QString& text, Icon icon = Icon::Question, const QString& title = {}) = 0;
    // Input box; nullopt when cancelled. A masked entry hides what is typed.
    virtual std::optional<QString> input(const QString& prompt, const QString& defaultValue = {},
                                         bool masked = false, const QString& title = {}) = 0;
    // File choosers; empty text when cancelled. filter uses Qt's "Text (*.txt)" form.
    virtual QString openFileName(const QString& caption, const QString& dir = {},
                                 const QString& filter = {}) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir = {},
                                 const QString& filter = {}) = 0;
    // Hourglass pointer while a long step runs; nested calls balance.
    virtual void setBusy(bool /*busy*/) {}
};

// The shared progress dialog of long runs.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& caption, qint64 minimum, qint64 maximum) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void setValue(qint64 value) = 0;
    virtual void finish() = 0;
    // Whether the user asked to stop (a Cancel button); false where there is none.
    virtual bool cancelled() { return false; }
};

// Today and now, as reports print them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

// Facts about the workstation.
class Host {
public:
    virtual ~Host() = default;
    virtual QString computerName() const = 0;
    virtual QString userName() const = 0;
    // The platform value reports are printed by: 2 for the family that prints
    // raw through the print spooler command.
    virtual int platform() const = 0;
};

// Starting other programs, always with an argument list, never a shell line.
class Commands {
public:
    virtual ~Commands() = default;
    // Starts a program and does not wait. False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Runs a program to its end; returns its exit code, -1 when it could not run.
    virtual int run(const QString& program, const QStringList& arguments) = 0;
    // Opens a file with the desktop's default program.
    virtual bool openWithDesktop(const QString& path) = 0;
};

} // namespace quillon
