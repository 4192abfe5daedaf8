// Test helper: makes the next year of the year-manager fixture's company and
// kills itself with SIGKILL at the step named on the command line, as a
// crash or kill -9 would end the program there.
//   newyear_crash <data folder> copied|changed|registered

#include "Database.h"
#include "NewYear.h"
#include "SetupData.h"
#include "YearsFixture.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace quillon;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString at = QString::fromLocal8Bit(argv[2]);
    const NewYearStep killAt = at == QLatin1String("copied")    ? NewYearStep::Copied
                               : at == QLatin1String("changed") ? NewYearStep::Changed
                                                                : NewYearStep::Registered;
    WorkingContext ctx;
    yearsfixture::openYear(ctx, folder);
    ctx.vSetupDb = std::make_unique<Database>();
    ctx.vDb = std::make_unique<Database>();
    try {
        ctx.vSetupDb->open(folder + QStringLiteral("/Setup.db"), Database::Mode::ReadWrite);
        ctx.vDb->open(ctx.vDatabaseName, Database::Mode::ReadWrite);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    const NewYearResult r = createNewYear(
        ctx,
        {QStringLiteral("2009-2010"), QStringLiteral("01/04/2009"), QStringLiteral("31/03/2010"),
         yearDatabaseName(1, QStringLiteral("2009-2010"))},
        [killAt](NewYearStep s) {
            if (s == killAt) std::raise(SIGKILL);
        });
    std::fprintf(stderr, "not killed: %s\n", qPrintable(r.message));
    return 1;
}
