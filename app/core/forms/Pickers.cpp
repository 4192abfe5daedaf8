#include "Pickers.h"

#include "KeepScreen.h"
#include "VB.h"
#include "frmDateCalender.h"
#include "frmList.h"

#include <QLineEdit>

namespace quillon {

void PickFromList(WorkingContext& ctx, const QString& caption, const SqlCondition& filter, QLineEdit* code,
                  QLineEdit* name, QWidget* parent) {
    // The screen asking is held while the list is open (the list belongs to
    // it); closed meanwhile, it is given nothing.
    const KeepScreen keep(parent ? parent : code);
    frmList form(ctx, parent ? parent : (code ? code->window() : nullptr));
    form.vListFilter = filter;
    form.setWindowTitle(caption);
    form.exec();
    if (keep.closed())
        return;
    if (code)
        code->setText(ctx.vListCode);
    if (name)
        name->setText(ctx.vListName);
    if (code)
        code->setFocus();
}

void PickDate(WorkingContext& ctx, const Clock& clock, QLineEdit* control, QWidget* parent) {
    const KeepScreen keep(parent ? parent : control);
    frmDateCalender form(ctx, clock, parent ? parent : (control ? control->window() : nullptr));
    // Closed by its close box, the calendar picked nothing: the date box keeps
    // what it held.
    const bool picked = form.exec() == QDialog::Accepted;
    if (keep.closed())
        return;
    if (picked && control)
        control->setText(vb::dateText(ctx.vCalDate));
    if (control)
        control->setFocus();
}

} // namespace quillon
