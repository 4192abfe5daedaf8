#include "TariffScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "frmBrokMast.h"
#include "frmChgsMast.h"

#include <QMdiSubWindow>

namespace quillon {

void registerTariffScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // Each list is one child window, opened maximised, with the Filter
    // pop-up on its list; the brokerage list's legend stands in the main
    // window's status bar while it is active and goes when it closes.
    auto maximise = [](QWidget* screen) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
            sub->showMaximized();
    };
    frame.registerScreen(
        MenuAction::BrokerageSlab,
        [&frame, &ctx, services] {
            auto* form = static_cast<tariffs::frmBrokMast*>(tariffs::createBrokMast(ctx, services, nullptr));
            frame.attachFilterMenu(form->lvwBrokMast);
            return form;
        },
        [&frame, maximise](QWidget* screen) {
            frame.bindKeyLegend(screen, tariffs::frmBrokMast::kLegend);
            maximise(screen);
        });
    frame.registerScreen(
        MenuAction::ChargesMaster,
        [&frame, &ctx, services] {
            auto* form = static_cast<tariffs::frmChgsMast*>(tariffs::createChgsMast(ctx, services, nullptr));
            frame.attachFilterMenu(form->lvwChgs);
            return form;
        },
        maximise);
}

} // namespace quillon
