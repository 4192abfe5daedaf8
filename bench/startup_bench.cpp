// Start-up to the main window on a default installation, timed.
// Usage: startup_bench [runs]   (QT_QPA_PLATFORM=offscreen for a headless machine)
// The first run includes the 7.00 upgrade of the new year file; the later
// runs are ordinary start-ups.

#include "Context.h"
#include "Installer.h"
#include "MDIMain.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

// Creates one temporary installation, then starts the program in it repeatedly within one process,
// with a fresh context, test doubles, main window and module for each run. The installation folder
// and registry path are shared by the runs, so what the first start changes there is met by the
// later ones, and its time is reported apart. A failed installation or start-up ends the program
// with 1.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, which is raised to 1, so at least one run is made.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir dir;
    quillon::InstallOptions o;
    o.folder = dir.path() + QStringLiteral("/inst");
    const auto made = quillon::createInstallation(o, QDate::currentDate());
    if (!made.ok) {
        QTextStream(stderr) << made.error << '\n';
        return 1;
    }
    qputenv("QUILLON_REGISTRY", (dir.path() + QStringLiteral("/Registry.ini")).toLocal8Bit());

    QTextStream out(stdout);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        quillon::WorkingContext ctx;
        ctx.installFolder = o.folder;
        ctx.programFolder = QCoreApplication::applicationDirPath();
        quillon::ScriptedPrompter prompter;
        quillon::FakeHost host;
        quillon::FixedClock clock;
        quillon::RecordingCommands commands;
        quillon::MDIMain frame(ctx, {prompter, host, clock, commands});
        quillon::ProgramModule module(ctx, {prompter, host, clock, commands}, frame);
        // The clock starts once the frame and module exist, so their construction is not in the
        // figure.
        QElapsedTimer timer;
        timer.start();
        const auto outcome = module.Main();
        QCoreApplication::processEvents();
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (outcome != quillon::ProgramModule::Outcome::Running) {
            QTextStream(stderr) << "start-up failed: " << prompter.problems() << '\n';
            return 1;
        }
        module.ExitApplication();
        if (i == 0) out << "first start (with upgrade): " << elapsed << " ms\n";
        else ms.push_back(elapsed);
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        // The default 20 runs leave 19 values, and index 9 is the true middle; an even count takes
        // the upper of the two middle values.
        out << "start-up to main window over " << ms.size() << " runs: median " << ms[ms.size() / 2]
            << " ms, max " << ms.back() << " ms\n";
    }
    return 0;
}
