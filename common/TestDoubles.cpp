/*
 * Answers prompts from a script and records prompts, progress and commands, so that a test can run
 * code without a user or real programs. A test first queues the prompts it expects, in order, with
 * the expect calls; each prompt method then passes through take(), which logs the prompt and
 * compares it with the front of the queue. A mismatch is noted and answered with a fallback
 * instead of stopping the run, so the test has to check problems() at the end. The progress and
 * command classes keep what they were given in fields, and return results the test can set.
 */
#include "TestDoubles.h"

namespace quillon {

namespace {

// With no default case, a compiler can warn when an enumerator is added; the return after the
// switch covers a value outside the enumeration.
QString kindName(ScriptedPrompter::Kind kind) {
    switch (kind) {
    case ScriptedPrompter::Kind::Message: return QStringLiteral("message");
    case ScriptedPrompter::Kind::YesNo: return QStringLiteral("Yes/No question");
    case ScriptedPrompter::Kind::YesNoCancel: return QStringLiteral("Yes/No/Cancel question");
    case ScriptedPrompter::Kind::Input: return QStringLiteral("input box");
    case ScriptedPrompter::Kind::OpenFile: return QStringLiteral("open-file chooser");
    case ScriptedPrompter::Kind::SaveFile: return QStringLiteral("save-file chooser");
    }
    return QStringLiteral("prompt");
}

QString iconName(Icon icon) {
    switch (icon) {
    case Icon::None: return QStringLiteral("no icon");
    case Icon::Critical: return QStringLiteral("critical");
    case Icon::Question: return QStringLiteral("question");
    case Icon::Exclamation: return QStringLiteral("exclamation");
    case Icon::Information: return QStringLiteral("information");
    }
    return QStringLiteral("icon");
}

QString describe(ScriptedPrompter::Kind kind, const QString& text) {
    return kindName(kind) + QStringLiteral(" \"") + text + u'"';
}

} // namespace

namespace {
ScriptedPrompter::Step makeStep(ScriptedPrompter::Kind kind, const QString& text) {
    ScriptedPrompter::Step step;
    step.kind = kind;
    step.text = text;
    return step;
}
} // namespace

// An icon without a value means that any icon is accepted. Like the other expect calls it returns
// the object, so that a script can be written as one chain in the order the prompts will come.
ScriptedPrompter& ScriptedPrompter::expectMessage(const QString& text, std::optional<Icon> icon) {
    Step step = makeStep(Kind::Message, text);
    step.icon = icon;
    m_script.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectYesNo(const QString& text, Answer answer) {
    Step step = makeStep(Kind::YesNo, text);
    step.answer = answer;
    m_script.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectYesNoCancel(const QString& text, Answer answer) {
    Step step = makeStep(Kind::YesNoCancel, text);
    step.answer = answer;
    m_script.push_back(step);
    return *this;
}

// A reply without a value makes input() return no value, the same result as for a prompt that does
// not match.
ScriptedPrompter& ScriptedPrompter::expectInput(const QString& prompt, std::optional<QString> reply) {
    Step step = makeStep(Kind::Input, prompt);
    step.reply = std::move(reply);
    m_script.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFile(const QString& caption, const QString& reply) {
    Step step = makeStep(Kind::OpenFile, caption);
    step.reply = reply;
    m_script.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(const QString& caption, const QString& reply) {
    Step step = makeStep(Kind::SaveFile, caption);
    step.reply = reply;
    m_script.push_back(step);
    return *this;
}

// Records the prompt and matches it against the next step. A prompt of
// another kind than the next step's is taken as one too many and leaves the
// step for a later prompt; a prompt of the right kind with another text uses
// the step up, so that one wrong text is reported once.
std::optional<ScriptedPrompter::Step> ScriptedPrompter::take(Kind kind, const QString& text, Icon icon,
                                                             const QString& title, bool masked) {
    // Recorded before any check, so the list also holds the prompts that turn out to be
    // unexpected.
    m_shown.append(Shown{kind, text, icon, title, masked});
    if (m_script.empty()) {
        m_failures.append(QStringLiteral("Unexpected ") + describe(kind, text) +
                          QStringLiteral(" after the end of the script"));
        return std::nullopt;
    }
    const Step step = m_script.front();
    // With a Yes/No question "A" and then a message "B" in the script, showing "B" first is
    // reported here and leaves both steps. "A" then still gets its scripted answer, and the step
    // for "B" ends up in problems() as unused.
    if (step.kind != kind) {
        m_failures.append(QStringLiteral("Expected ") + describe(step.kind, step.text) + QStringLiteral(", got ") +
                          describe(kind, text));
        return std::nullopt;
    }
    // The step was copied above because this removes it from the queue.
    m_script.pop_front();
    if (step.text != text) {
        m_failures.append(QStringLiteral("Expected ") + describe(step.kind, step.text) + QStringLiteral(", got ") +
                          describe(kind, text));
        return std::nullopt;
    }
    // A wrong icon is noted but the step still counts as matched, so the caller gets the scripted
    // answer.
    if (step.icon && *step.icon != icon)
        m_failures.append(QStringLiteral("Expected the ") + iconName(*step.icon) + QStringLiteral(" icon on ") +
                          describe(kind, text) + QStringLiteral(", got ") + iconName(icon));
    return step;
}

void ScriptedPrompter::message(const QString& text, Icon icon, const QString& title) {
    take(Kind::Message, text, icon, title, false);
}

Answer ScriptedPrompter::yesNo(const QString& text, Icon icon, const QString& title) {
    const auto step = take(Kind::YesNo, text, icon, title, false);
    // Without a matching step the answer is No, so code that goes ahead only on Yes does not.
    return step ? step->answer : Answer::No;
}

Answer ScriptedPrompter::yesNoCancel(const QString& text, Icon icon, const QString& title) {
    const auto step = take(Kind::YesNoCancel, text, icon, title, false);
    return step ? step->answer : Answer::Cancel;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& /*defaultValue*/,
                                               bool masked, const QString& title) {
    // The default value is not recorded or compared. No icon is involved here, so Icon::None only
    // fills the record.
    const auto step = take(Kind::Input, prompt, Icon::None, title, masked);
    return step ? step->reply : std::nullopt;
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString& /*dir*/,
                                       const QString& /*filter*/) {
    const auto step = take(Kind::OpenFile, caption, Icon::None, {}, false);
    // An unmatched prompt gives an empty name, which the caller cannot tell from a scripted empty
    // reply.
    return step ? step->reply.value_or(QString()) : QString();
}

QString ScriptedPrompter::saveFileName(const QString& caption, const QString& /*dir*/,
                                       const QString& /*filter*/) {
    const auto step = take(Kind::SaveFile, caption, Icon::None, {}, false);
    return step ? step->reply.value_or(QString()) : QString();
}

// Empty when each prompt matched and the script was used up. Mismatches come first, in the order
// they happened, then the steps still queued; called in the middle of a run, it also lists steps
// that were merely not reached yet.
QString ScriptedPrompter::problems() const {
    QStringList lines = m_failures;
    for (const Step& step : m_script)
        lines.append(QStringLiteral("Unused step: ") + describe(step.kind, step.text));
    return lines.join(u'\n');
}

// The value starts at the minimum without counting as a setValue call. Statuses and both counters
// are kept, so they add up over several runs of the same object.
void RecordingProgress::start(const QString& caption_, qint64 minimum_, qint64 maximum_) {
    caption = caption_;
    minimum = minimum_;
    maximum = maximum_;
    value = minimum_;
    running = true;
}

void RecordingProgress::setStatus(const QString& text) {
    statuses.append(text);
}

void RecordingProgress::setValue(qint64 value_) {
    value = value_;
    ++valueCalls;
    // The hook runs after the value and the count are updated, so it sees the current state and
    // can act at a chosen point of the run.
    if (onValue) onValue(*this);
}

void RecordingProgress::finish() {
    running = false;
    // Counted as well as flagged, so a test can tell one finish from two.
    ++finished;
}

bool RecordingCommands::startDetached(const QString& program, const QStringList& arguments) {
    // The last field tells a detached start from a run that is waited for; both kinds share one
    // list, which keeps their order.
    calls.append(Call{program, arguments, true});
    return startResult;
}

int RecordingCommands::run(const QString& program, const QStringList& arguments) {
    calls.append(Call{program, arguments, false});
    // The exit code is read after the hook, so the hook can set it for this very call, or write
    // the files the program would have made.
    if (onRun) onRun(calls.last());
    return exitCode;
}

bool RecordingCommands::openWithDesktop(const QString& path) {
    // Kept apart from calls, though startResult decides the outcome for both: setting it to false
    // makes detached starts fail too.
    opened.append(path);
    return startResult;
}

} // namespace quillon
