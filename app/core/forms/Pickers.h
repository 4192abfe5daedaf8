#pragma once
// The two pickers as screens call them: F12 in a code box opens the list
// picker, F12 in a date box the calendar.

#include "Context.h"
#include "Seams.h"
#include "SqlText.h"

class QLineEdit;
class QWidget;

namespace quillon {

// Opens the list picker modally with this caption (which picks its mode) and
// filter; afterwards puts vListCode into code and vListName into name (when
// given; both empty when nothing was chosen) and gives code the focus.
void PickFromList(WorkingContext& ctx, const QString& caption, const SqlCondition& filter, QLineEdit* code,
                  QLineEdit* name, QWidget* parent = nullptr);

// Opens the calendar modally; afterwards puts vCalDate as "dd/mm/yyyy" into
// control and gives it the focus.
void PickDate(WorkingContext& ctx, const Clock& clock, QLineEdit* control, QWidget* parent = nullptr);

} // namespace quillon
