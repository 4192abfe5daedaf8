#include "Pickers.h"

#include "VB.h"
#include "frmDateCalender.h"
#include "frmList.h"

#include <QLineEdit>

namespace quillon {

void PickFromList(WorkingContext& ctx, const QString& caption, const SqlCondition& filter, QLineEdit* code,
                  QLineEdit* name, QWidget* parent) {
    frmList form(ctx, parent ? parent : (code ? code->window() : nullptr));
    form.vListFilter = filter;
    form.setWindowTitle(caption);
    form.exec();
    if (code)
        code->setText(ctx.vListCode);
    if (name)
        name->setText(ctx.vListName);
    if (code)
        code->setFocus();
}

void PickDate(WorkingContext& ctx, const Clock& clock, QLineEdit* control, QWidget* parent) {
    frmDateCalender form(ctx, clock, parent ? parent : (control ? control->window() : nullptr));
    // Closed by its close box, the calendar picked nothing: the date box keeps
    // what it held.
    if (form.exec() == QDialog::Accepted && control)
        control->setText(vb::dateText(ctx.vCalDate));
    if (control)
        control->setFocus();
}

} // namespace quillon
