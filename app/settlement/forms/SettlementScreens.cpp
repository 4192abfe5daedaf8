// The settlement steps and their screens.
#include "SettlementScreens.h"

#include "BillDeletion.h"
#include "BillGeneration.h"
#include "BrokerageEQ.h"
#include "BrokerageFO.h"
#include "CarryForward.h"
#include "RegisterCalc.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "frmBrokCalc.h"
#include "frmCmsnReg.h"
#include "frmMrgnReg.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace quillon {

namespace {

// The steps the Valan utility runs. A step left empty says that it is not
// built yet when its box is ticked.
settlement::SettlementSteps valanSteps() {
    settlement::SettlementSteps steps;
    const settlement::DailyRegisters registers = settlement::settlementRegisters();
    steps.carryForward = settlement::CarryForward;
    steps.brokerageFO = [registers](settlement::RunContext& run) {
        return settlement::CalcBrokerage_FO(run, registers);
    };
    steps.brokerageEQ = [registers](settlement::RunContext& run) {
        return settlement::CalcBrokerage_EQ(run, registers);
    };
    // The options' open positions are marked by the carry forward, not by the bills.
    steps.generateBills = [](settlement::RunContext& run) { return settlement::GenerateSettlementBills(run); };
    steps.deleteBills = settlement::DeleteSettlementBills;
    return steps;
}

// The Valan utility in the middle of the work area, at its fixed size.
void centreInWorkArea(MDIMain& frame, QWidget* screen) {
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    if (!sub)
        return;
    sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    sub->adjustSize();
    sub->setFixedSize(sub->size());
    const QRect area = frame.mdiArea()->viewport()->rect();
    sub->move(qMax(0, area.center().x() - sub->width() / 2), qMax(0, area.center().y() - sub->height() / 2));
    sub->show();
}

void registerValanUtility(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    const auto create = [&ctx, services] { return settlement::createBrokCalc(ctx, services, valanSteps(), nullptr); };
    frame.registerScreen(MenuAction::ValanUtility, create, [&frame](QWidget* screen) {
        if (auto* form = qobject_cast<settlement::frmBrokCalc*>(screen)) {
            form->allSteps();
            centreInWorkArea(frame, form);
        }
    });
    // "Year Sauda C/f": the same dialog, where only the carry forward can run.
    frame.registerScreen(MenuAction::YearSaudaCf, create, [&frame](QWidget* screen) {
        if (auto* form = qobject_cast<settlement::frmBrokCalc*>(screen)) {
            form->yearSaudaCf();
            centreInWorkArea(frame, form);
        }
    });
}

// The margin register in the view of its menu item, and the commission register.
void registerRegisters(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    const auto margin = [&frame, &ctx, services] {
        auto* form = settlement::createMrgnReg(ctx, services, nullptr);
        form->setDisplayMenu([&frame](const QPoint& at) { frame.popupNamed(QStringLiteral("mnuMrgnReg"), at); });
        form->setFilterMenu([&frame](QTreeWidget* list) { frame.attachFilterMenu(list); });
        frame.bindKeyLegend(form, QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | F7 - DISPLAY | "
                                                 "ALT+P - PRINT | ALT+R - RETURN"));
        return form;
    };
    const auto view = [](const QString& state) {
        return [state](QWidget* screen) {
            if (auto* form = qobject_cast<settlement::frmMrgnReg*>(screen)) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
                    sub->showMaximized();
                form->setView(state);
            }
        };
    };
    frame.registerScreen(MenuAction::MarginClientSummary, margin, view(settlement::kMarginSummary));
    frame.registerScreen(MenuAction::MarginClientScrip, margin, view(settlement::kMarginDetail));
    frame.registerScreen(
        MenuAction::CommissionRegister,
        [&frame, &ctx, services] {
            auto* form = settlement::createCmsnReg(ctx, services, nullptr);
            form->setFilterMenu([&frame](QTreeWidget* list) { frame.attachFilterMenu(list); });
            frame.bindKeyLegend(form, QStringLiteral("F7 - DISPLAY | ALT+P - PRINT | ALT+R - RETURN"));
            return form;
        },
        [](QWidget* screen) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
                sub->showMaximized();
        });
}

} // namespace

void registerSettlementScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    registerValanUtility(frame, ctx, services);
    registerRegisters(frame, ctx, services);
}

} // namespace quillon
