#include "MasterScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "frmScpMastEq.h"
#include "frmSettMast.h"
#include "frmTrmnlMast.h"

#include <QMdiSubWindow>

namespace quillon {

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // The screens keep the services by value and the context by reference;
    // both outlive the main window's screens.
    frame.registerScreen(MenuAction::SettlementMaster,
                         [&frame, &ctx, services] { return masters::createSettMast(ctx, services, &frame); });
    frame.registerScreen(MenuAction::TerminalIdMaster,
                         [&ctx, services] { return masters::createTrmnlMast(ctx, services, nullptr); });
    // The product list: opened maximised, its legend in the main window's
    // status bar, the Filter pop-up on its list. (No-delivery marking has no
    // menu item: the share-accounting workspace opens it, showNDScrip.)
    frame.registerScreen(
        MenuAction::ProductMaster,
        [&frame, &ctx, services] {
            auto* form = static_cast<masters::frmScpMastEq*>(masters::createScpMastEq(ctx, services, nullptr));
            frame.attachFilterMenu(form->lvwEqScpMast);
            return form;
        },
        [&frame](QWidget* screen) {
            frame.bindKeyLegend(screen, masters::frmScpMastEq::kLegend);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
                sub->showMaximized();
        });
}

} // namespace quillon
