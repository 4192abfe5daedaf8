#include "TradeScreens.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MarginImport.h"
#include "frmMarginImport.h"
#include "frmTradeSumm.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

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

} // namespace

void registerTradeScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    registerMarginItem(frame, ctx, services, MenuAction::ImportMargin, trades::kMarginImportMode);
    registerMarginItem(frame, ctx, services, MenuAction::ExportMargin, trades::kMarginExportMode);
    trades::registerTradeSummScreens(frame, ctx, services);
}

} // namespace quillon
