/*
 * Registers one factory under five finance menu actions of the main window. Each call of the
 * factory creates a finance window and hands it callbacks into the frame for its menus, icons and
 * key legend, so the finance window reaches the frame only through these functions.
 */
#include "FinanceScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "frmFinance.h"

#include <QMdiSubWindow>
#include <QMenu>

namespace quillon {

void registerFinanceScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // The window keeps the services by value and the context by reference;
    // both outlive the main window's screens.
    auto make = [&frame, &ctx, services]() -> QWidget* {
        auto* form = finance::createFinance(ctx, services, nullptr);
        form->setMenuPopups(
            [&frame](const QPoint& at) {
                if (QMenu* m = frame.menu(kMenuFinance)) m->popup(at);
            },
            [&frame](const QPoint& at) { frame.popup(MDIMain::Popup::FinancePrint, at); });
        form->setImages([&frame](const QString& key) { return frame.image(key); });
        form->setLegendSink([&frame](const QString& text) { frame.setKeyLegend(text); });
        return form;
    };
    auto maximise = [](QWidget* screen) {
        // Only a screen whose parent is an MDI sub window is maximised; otherwise the cast gives
        // null and nothing happens.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) sub->showMaximized();
    };
    for (MenuAction a : {MenuAction::PartyLedger, MenuAction::GeneralLedger, MenuAction::VoucherRegister,
                         MenuAction::PartyTrialBalance, MenuAction::GeneralTrialBalance})
        frame.registerScreen(a, make, maximise);
}

} // namespace quillon
