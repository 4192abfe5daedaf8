// Quillon, the main program.

#include "Context.h"
#include "CoreScreens.h"
#include "Installation.h"
#include "MDIMain.h"
#include "MasterScreens.h"
#include "QtSeams.h"
#include "Startup.h"
#include "TariffScreens.h"
#include "Termination.h"
#include "SettlementScreens.h"
#include "TradeScreens.h"
#include "Upgrade.h"
#include "FinanceScreens.h"
#include "FinanceStatements.h"
#include "frmCmpSelect.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(quillon::kAppTitle);

    quillon::WorkingContext ctx;
    ctx.programFolder = quillon::programFolder();
    ctx.installFolder = quillon::installationFolder();

    quillon::QtPrompter prompter;
    quillon::SystemHost host;
    quillon::SystemClock clock;
    quillon::ProcessCommands commands;
    quillon::MDIMain frame(ctx, {prompter, host, clock, commands});
    prompter.setParent(&frame);
    quillon::QtWaitProgress lockWait(&frame);
    ctx.lockWaitProgress = &lockWait;
    quillon::registerMasterScreens(frame, ctx, {prompter, host, clock, commands});
    quillon::registerTariffScreens(frame, ctx, {prompter, host, clock, commands});
    quillon::registerTradeScreens(frame, ctx, {prompter, host, clock, commands});
    quillon::registerSettlementScreens(frame, ctx, {prompter, host, clock, commands});
    quillon::registerFinanceScreens(frame, ctx, {prompter, host, clock, commands});
    frame.setFinanceStatements(quillon::financeStatementFactory(ctx, {prompter, host, clock, commands}));
    quillon::ProgramModule module(ctx, {prompter, host, clock, commands}, frame);
    quillon::registerCoreScreens(frame, ctx, {prompter, host, clock, commands}, [&] {
        // Another year chosen in the options: its databases, brought up to date.
        if (!module.OpenCompanyYear(ctx.vCompanyCode)) {
            QApplication::exit(1);  // reported, and the program has ended its work
            return false;
        }
        QString error;
        try {
            error = quillon::bringYearDatabaseUpToDate(ctx).error;
        } catch (const quillon::DbError& e) {
            error = e.text();
        }
        if (!error.isEmpty()) {
            prompter.message(error, quillon::Icon::Critical, QString());
            module.ExitApplication();
            QApplication::exit(1);
            return false;
        }
        quillon::RefreshMainLabels(ctx, frame);
        return true;
    });

    // Closing the main window (the user, or a session that ends) may come
    // while a screen waits in a nested dialog: every event loop is left, and
    // the forms are unloaded and the databases closed only once exec() has
    // returned, when no screen's code is still at work on them.
    QObject::connect(&frame, &quillon::MDIMain::closing, &app, [] { QApplication::quit(); });

    auto refreshLabels = [&] { quillon::RefreshMainLabels(ctx, frame); };
    frame.setCompanySelection([&] {
        quillon::frmCmpSelect dialog(ctx, [&](const QString& n) { return module.SwitchCompany(n); }, &frame);
        dialog.exec();
        if (!dialog.switched()) {
            // The company could not be opened: reported, and the program ends.
            QApplication::exit(module.exitStatus());
            return;
        }
        refreshLabels();
    });

    // Until the main window is up a termination request ends the program at
    // once (the system's default), which leaves the installation as it was:
    // start-up writes nothing that a cut-off start could leave half done.
    // A refused or failed start ends with a non-zero status, so that a
    // script can tell it from a normal end.
    if (module.Main() != quillon::ProgramModule::Outcome::Running) return module.exitStatus();
    // From here on it leaves every event loop, a dialog's included, so that
    // no code is still at work when the program ends the normal way.
    quillon::installTerminationHandlers(&app, [] { QApplication::exit(0); });
    refreshLabels();
    const int rc = QApplication::exec();
    module.ExitApplication();
    return rc != 0 ? rc : module.exitStatus();
}
