#include "MasterScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "frmSettMast.h"
#include "frmTrmnlMast.h"

namespace quillon {

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // The screens keep the services by value and the context by reference;
    // both outlive the main window's screens.
    frame.registerScreen(MenuAction::SettlementMaster,
                         [&frame, &ctx, services] { return masters::createSettMast(ctx, services, &frame); });
    frame.registerScreen(MenuAction::TerminalIdMaster,
                         [&ctx, services] { return masters::createTrmnlMast(ctx, services, nullptr); });
}

} // namespace quillon
