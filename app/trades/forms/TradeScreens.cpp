#include "TradeScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MarginImport.h"
#include "frmMarginImport.h"
#include "frmImportMaster.h"
#include "frmTradeEntry.h"
#include "frmTradeImport.h"
#include "frmTradeSumm.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeView>

namespace quillon {

namespace {

// The margin file screen in a mode: a fixed-size window in the middle of the
// work area. Chosen again while it is open, it takes the item's mode.
void registerMarginItem(MDIMain& frame, WorkingContext& ctx, const Services& services, MenuAction action,
                        const QString& mode) {
    frame.registerScreen(
        action, [&ctx, services] { return trades::createMarginImport(ctx, services, nullptr); },
        [&frame, mode](QWidget* screen) {
            auto* form = qobject_cast<trades::frmMarginImport*>(screen);
            if (!form)
                return;
            form->setFormMode(mode);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
                sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
                sub->adjustSize();
                sub->setFixedSize(sub->size());
                const QRect area = frame.mdiArea()->viewport()->rect();
                sub->move(qMax(0, area.center().x() - sub->width() / 2), qMax(0, area.center().y() - sub->height() / 2));
                sub->show();
            }
            form->cmbSettCode->setFocus();
        });
}

// Utility "Import Trades": one maximised child window with its legend and the
// grid's Filter pop-up.
void registerTradeImport(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    frame.registerScreen(
        MenuAction::ImportTrades,
        [&frame, &ctx, services] {
            auto* form = trades::createTradeImport(ctx, services, nullptr);
            frame.attachFilterMenu(form->lvwTrdImp);
            return form;
        },
        [&frame](QWidget* screen) {
            frame.bindKeyLegend(screen, trades::kTradeImportLegend);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) sub->showMaximized();
            if (auto* form = qobject_cast<trades::frmTradeImport*>(screen)) form->cmbExchange->setFocus();
        });
}

} // namespace

void registerTradeScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    registerMarginItem(frame, ctx, services, MenuAction::ImportMargin, trades::kMarginImportMode);
    registerMarginItem(frame, ctx, services, MenuAction::ExportMargin, trades::kMarginExportMode);
    trades::registerImportMaster(frame, ctx, services);
    // The workspace's Add and Edit open the manual trade entry modally over it.
    trades::tradeEntryOpener() = [&ctx, services](QWidget* parent, const trades::TradeEntryRequest& request) {
        trades::openTradeEntry(ctx, services, parent, request);
    };
    registerTradeImport(frame, ctx, services);
    trades::registerTradeSummScreens(frame, ctx, services);
}

} // namespace quillon
