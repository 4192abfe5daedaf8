#pragma once
// The main module: start-up (Main), the working context's company and year,
// the components' registration and the program's end (ExitApplication).

#include "Context.h"
#include "InstanceLock.h"
#include "Seams.h"

#include <QStringList>
#include <memory>

namespace quillon {

// What start-up needs of the main window, so that the start-up rules run
// headless in tests.
class MainFrame {
public:
    virtual ~MainFrame() = default;
    // Loads the window without showing it; its caption is the application title.
    virtual void load() = 0;
    virtual void setEntryVisible(const QString& caption, bool visible) = 0;
    // Shows the window maximised, then the launcher panel.
    virtual void showMain() = 0;
    // Unloads every open form except the main window.
    virtual void unloadForms() = 0;
};

struct Services {
    Prompter& prompter;
    Host& host;
    Clock& clock;
    Commands& commands;
};

// The menu entries that start-up makes visible.
const QStringList& startupVisibleEntries();

class ProgramModule {
public:
    enum class Outcome { Running, Ended };

    ProgramModule(WorkingContext& ctx, Services services, MainFrame& frame);
    ~ProgramModule();

    // Start-up in order. Running: the main window is shown and the event loop
    // may run; Ended: the program must end now (everything already reported).
    Outcome Main();

    void InitCompanyDefaults();
    // Opens the company's year. False when the program has to end (the
    // message has been shown and ExitApplication has run).
    bool OpenCompanyYear(const QString& companyCode);
    // Makes profile number (text "1".."9") current; any other value changes nothing.
    bool SelectCompanyProfile(const QString& number);
    // The company selection's switch: makes profile number current, sets
    // the key prefix, opens that company's year and brings its database up
    // to date. False when the program has to end (reported, ExitApplication
    // done); [Setup] Cmp then keeps the company that was open before.
    bool SwitchCompany(const QString& number);
    void RegisterControl();
    // Ends the program normally: forms unloaded, [Setup] Cmp written, report
    // texts removed. After a start that did not reach the main window, the
    // installation's files are left as they were.
    void ExitApplication();
    QString strGetComputerName() const;

    bool ended() const { return m_ended; }
    bool started() const { return m_started; }
    // The program's exit status: 0 after a normal end of a program that
    // started; non-zero after a refused or failed start (wrong password,
    // already running, a database missing or unreadable), a failed company
    // switch or a failed write of Config.ini at the end.
    int exitStatus() const;

private:
    void readConfig();
    void setIniPrefix();
    void fail(const QString& text);
    void endAtOnce();

    WorkingContext& m_ctx;
    Services m_s;
    MainFrame& m_frame;
    std::unique_ptr<InstanceLock> m_lock;
    int m_cmpOnExit = 0;  // the company number Cmp receives when it is not the current one
    bool m_started = false;
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace quillon
