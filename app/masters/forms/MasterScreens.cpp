#include "MasterScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "frmScpMast.h"
#include "frmSettMast.h"
#include "frmTrmnlMast.h"

#include <QMdiSubWindow>

namespace quillon {

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services,
                           masters::AddProductHook addProduct) {
    // The screens keep the services by value and the context by reference;
    // both outlive the main window's screens.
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
}

} // namespace quillon
