#include "TariffScreens.h"

#include "CmsnMast.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "frmBrokMast.h"
#include "frmChgsMast.h"
#include "frmCmsnMast.h"
#include "frmMarginImport.h"
#include "frmRPLMast.h"
#include "frmScpMrgnEntry.h"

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
    // The commission list is modal; its legend stands in the main status bar
    // while it is open.
    frame.registerScreen(
        MenuAction::CommissionSlab,
        [&frame, &ctx, services] {
            auto* form = static_cast<tariffs::frmCmsnMast*>(tariffs::createCmsnMast(ctx, services, nullptr));
            frame.attachFilterMenu(form->lvwCmsnMast);
            return form;
        },
        [&frame](QWidget* screen) { frame.bindKeyLegend(screen, tariffs::kCmsnListLegend); });
    // The remisier sharing list: a window of its own, owned by the main one.
    frame.registerScreen(MenuAction::RPLMaster, [&frame, &ctx, services] {
        auto* form = static_cast<tariffs::frmRPLMast*>(tariffs::createRPLMast(ctx, services, nullptr));
        frame.attachFilterMenu(form->lvwChgs);
        return form;
    });
    // The scripwise margin entry: a modeless dialog; Import opens the margin
    // file screen in its import mode, owned by the entry.
    frame.registerScreen(MenuAction::ScripMarginEntry, [&ctx, services] {
        auto* form = static_cast<tariffs::frmScpMrgnEntry*>(tariffs::createScpMrgnEntry(ctx, services, nullptr));
        form->openImport = [&ctx, services](QWidget* owner) {
            trades::frmMarginImport* screen = trades::createMarginImport(ctx, services, owner);
            screen->setWindowFlags(screen->windowFlags() | Qt::Window);
            screen->setFormMode(QStringLiteral("Import"));
            screen->show();
        };
        return form;
    });
}

} // namespace quillon
