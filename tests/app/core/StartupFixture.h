#pragma once
// Fixture installations for start-up tests, made the way quillon-setup makes
// them, and a main frame that records what start-up asked of it.

#include "Context.h"
#include "Installer.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QFile>
#include <QStringList>

namespace quillon::testing {

class RecordingFrame : public MainFrame {
public:
    void load() override { calls << QStringLiteral("load"); }
    void setEntryVisible(const QString& caption, bool visible) override {
        calls << QStringLiteral("entry %1 %2").arg(caption, visible ? QStringLiteral("on") : QStringLiteral("off"));
    }
    void showMain() override { calls << QStringLiteral("show"); }
    void unloadForms() override { calls << QStringLiteral("unload"); }
    QStringList calls;
};

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A start-up run over one installation folder with scripted prompts.
struct StartupRun {
    explicit StartupRun(const QString& installFolder, const QString& programFolder = QStringLiteral(QUILLON_BIN_DIR)) {
        ctx.installFolder = installFolder;
        ctx.programFolder = programFolder;
    }
    ProgramModule& module() {
        if (!m_module) m_module = std::make_unique<ProgramModule>(ctx, Services{prompter, host, clock, commands}, frame);
        return *m_module;
    }
    WorkingContext ctx;
    ScriptedPrompter prompter;
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    RecordingFrame frame;

private:
    std::unique_ptr<ProgramModule> m_module;
};

} // namespace quillon::testing
