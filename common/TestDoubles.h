#pragma once
// Doubles of the seams for tests and headless runs.

#include "Seams.h"

#include <QList>
#include <QPair>
#include <deque>
#include <functional>

namespace quillon {

// A prompter that follows a script of expected prompts. Each call must match
// the next step's kind and exact text; a prompt that is not expected is
// recorded as a failure and answered with Cancel / No / nothing.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, YesNo, YesNoCancel, Input, OpenFile, SaveFile };
    struct Step {
        Kind kind;
        QString text;
        Answer answer = Answer::Ok;      // for questions
        std::optional<QString> reply;    // for input boxes and file choosers
        std::optional<Icon> icon;        // checked when set
    };
    struct Shown {
        Kind kind;
        QString text;
        Icon icon;
        QString title;
        bool masked = false;
    };

    ScriptedPrompter& expectMessage(const QString& text, std::optional<Icon> icon = std::nullopt);
    ScriptedPrompter& expectYesNo(const QString& text, Answer answer);
    ScriptedPrompter& expectYesNoCancel(const QString& text, Answer answer);
    ScriptedPrompter& expectInput(const QString& prompt, std::optional<QString> reply);
    ScriptedPrompter& expectOpenFile(const QString& caption, const QString& reply);
    ScriptedPrompter& expectSaveFile(const QString& caption, const QString& reply);

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer yesNo(const QString& text, Icon icon, const QString& title) override;
    Answer yesNoCancel(const QString& text, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& defaultValue, bool masked,
                                 const QString& title) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;

    // Empty when every prompt matched and the script is used up; else what went wrong.
    QString problems() const;
    bool ok() const { return problems().isEmpty(); }
    const QList<Shown>& shown() const { return m_shown; }

private:
    std::optional<Step> take(Kind kind, const QString& text, Icon icon, const QString& title, bool masked);
    std::deque<Step> m_script;
    QList<Shown> m_shown;
    QStringList m_failures;
};

class RecordingProgress : public Progress {
public:
    void start(const QString& caption, qint64 minimum, qint64 maximum) override;
    void setStatus(const QString& text) override;
    void setValue(qint64 value) override;
    void finish() override;
    bool cancelled() override { return cancel; }

    bool cancel = false;                              // what cancelled() answers
    std::function<void(RecordingProgress&)> onValue;  // called after each setValue
    QString caption;
    qint64 minimum = 0, maximum = 0, value = 0;
    QStringList statuses;
    int valueCalls = 0;
    bool running = false;
    int finished = 0;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2009, 4, 5), QTime(10, 30, 0))) : m_now(now) {}
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};

class FakeHost : public Host {
public:
    QString computerName() const override { return computer; }
    QString userName() const override { return user; }
    int platform() const override { return platformValue; }

    QString computer = QStringLiteral("WS1");
    QString user = QStringLiteral("tester");
    int platformValue = 2;
};

class RecordingCommands : public Commands {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool detached;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override;
    int run(const QString& program, const QStringList& arguments) override;
    bool openWithDesktop(const QString& path) override;

    QList<Call> calls;
    QStringList opened;
    int exitCode = 0;        // what run() returns
    bool startResult = true;
    // Called by run() while the program "runs", before it returns: a test
    // sees what the program would find (a file to print, say).
    std::function<void(const Call&)> onRun;
};

} // namespace quillon
