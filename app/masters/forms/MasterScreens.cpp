#include "MasterScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "frmScpMast.h"
#include "frmScpMastEq.h"
#include "frmScriptEq.h"
#include "frmSettMast.h"
#include "frmTrmnlMast.h"

#include <QMdiSubWindow>

namespace quillon {

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services,
                           masters::AddProductHook addProduct) {
    // The screens keep the services by value and the context by reference;
    // both outlive the main window's screens.
    // F9 in the series entry's product box opens the product entry.
    if (!addProduct) addProduct = masters::productEntryHook(ctx, services, &frame);
    frame.registerScreen(MenuAction::SettlementMaster,
                         [&frame, &ctx, services] { return masters::createSettMast(ctx, services, &frame); });
    frame.registerScreen(MenuAction::TerminalIdMaster,
                         [&ctx, services] { return masters::createTrmnlMast(ctx, services, nullptr); });
    // The series list: right click pops up the Filter menu; its key legend
    // stands in the main window's status bar while it is active. The series
    // split opens from the share-accounting workspace (createSeriesSplit).
    frame.registerScreen(MenuAction::SeriesMaster, [&frame, &ctx, services, addProduct] {
        masters::frmScpMast* form = masters::createScpMast(ctx, services, addProduct, nullptr);
        frame.attachFilterMenu(form->lvwDeriScpMast);
        frame.bindKeyLegend(form, form->legend());
        return form;
    }, [](QWidget* form) {
        // A child window opened maximised.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            sub->showMaximized();
    });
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
