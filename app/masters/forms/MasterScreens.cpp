#include "MasterScreens.h"

#include "BookMaster.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "PartyMaster.h"
#include "MasterListView.h"
#include "frmBookMast.h"
#include "frmPtyMast.h"
#include "frmSettMast.h"
#include "frmTrmnlMast.h"

#include <QMdiSubWindow>

namespace quillon {

namespace {

// A window of the book form: its legend in the main status bar, the Filter
// pop-up on its list, and "[NEW GROUP]" opening a new group window already
// adding.
QWidget* makeBookForm(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    masters::frmBookMast* form = masters::createBookMast(ctx, services, nullptr);
    frame.attachFilterMenu(form->lvwBookView);
    frame.bindKeyLegend(form, kBookMasterLegend);
    form->setNewGroupOpener([&frame, &ctx, services] {
        frame.openScreen(
            QStringLiteral("frmBookMast"), WindowKind::NewWindow,
            [&frame, &ctx, services] { return makeBookForm(frame, ctx, services); },
            [](QWidget* screen) {
                if (auto* group = qobject_cast<masters::frmBookMast*>(screen)) {
                    group->setVState(QStringLiteral("Group"));
                    group->startAdding();
                }
            });
    });
    return form;
}

void registerBookItem(MDIMain& frame, WorkingContext& ctx, const Services& services, MenuAction action,
                      const QString& vState) {
    frame.registerScreen(
        action, [&frame, &ctx, services] { return makeBookForm(frame, ctx, services); },
        [vState](QWidget* screen) {
            if (auto* form = qobject_cast<masters::frmBookMast*>(screen))
                form->setVState(vState);
        });
}

} // namespace

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // The screens keep the services by value and the context by reference;
    // both outlive the main window's screens.
    frame.registerScreen(MenuAction::SettlementMaster,
                         [&frame, &ctx, services] { return masters::createSettMast(ctx, services, &frame); });
    frame.registerScreen(MenuAction::TerminalIdMaster,
                         [&ctx, services] { return masters::createTrmnlMast(ctx, services, nullptr); });
    frame.registerScreen(
        MenuAction::PartyMaster,
        [&frame, &ctx, services]() -> QWidget* {
            masters::frmPtyMast* form = masters::createPtyMast(ctx, services, nullptr);
            frame.attachFilterMenu(form->lvwPtyMast);
            frame.bindKeyLegend(form, kClientListLegend);
            return form;
        },
        [](QWidget* screen) {
            // One window, opened maximised.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
                sub->showMaximized();
        });
    registerBookItem(frame, ctx, services, MenuAction::GeneralLedgerMaster, QStringLiteral("Ldgr"));
    registerBookItem(frame, ctx, services, MenuAction::LedgerGroupMaster, QStringLiteral("Group"));
    registerBookItem(frame, ctx, services, MenuAction::BookMaster, QStringLiteral("Book"));
}

} // namespace quillon
