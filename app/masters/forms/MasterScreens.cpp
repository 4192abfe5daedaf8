#include "MasterScreens.h"

#include "BookMaster.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterListView.h"
#include "PartyMaster.h"
#include "frmBookMast.h"
#include "frmClosingEditor.h"
#include "frmPtyMast.h"
#include "frmScpMast.h"
#include "frmScpMastEq.h"
#include "frmScriptEq.h"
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
    // The closing price editor: a window of its own owned by the main window;
    // its legend in the main status bar while it is active.
    frame.registerScreen(MenuAction::ClosingPriceEditor, [&frame, &ctx, services, addProduct] {
        QWidget* form = masters::createClosingEditor(ctx, services, addProduct, &frame);
        frame.bindKeyLegend(form, masters::frmClosingEditor::kLegend);
        return form;
    });
    registerBookItem(frame, ctx, services, MenuAction::GeneralLedgerMaster, QStringLiteral("Ldgr"));
    registerBookItem(frame, ctx, services, MenuAction::LedgerGroupMaster, QStringLiteral("Group"));
    registerBookItem(frame, ctx, services, MenuAction::BookMaster, QStringLiteral("Book"));
}

} // namespace quillon
