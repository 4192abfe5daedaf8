/*
 * Registers factories for the year manager and options screens with the main window, which calls
 * them when a menu item needs a new screen.
 */
#include "CoreScreens.h"

#include "FinanceStatements.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "frmSetting.h"
#include "frmYearManager.h"

namespace quillon {

void registerCoreScreens(MDIMain& frame, WorkingContext& ctx, const Services& services,
                         std::function<bool()> reopenYear) {
    // The factory runs after this function has returned, so services is copied, while frame and
    // ctx must outlive it.
    frame.registerScreen(MenuAction::YearManager, [&frame, &ctx, services] {
        auto* form = new frmYearManager(ctx, services, balanceSheetSource(services), &frame);
        form->setWindowIcon(frame.windowIcon());
        return form;
    });
    frame.registerScreen(MenuAction::MasterOption, [&frame, &ctx, services, reopenYear] {
        auto* form = new frmSetting(ctx, services, reopenYear, &frame);
        form->setWindowIcon(frame.windowIcon());
        return form;
    });
}

} // namespace quillon
