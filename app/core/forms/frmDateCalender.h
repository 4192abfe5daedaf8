#pragma once
// The date picker: a month calendar opened modally (F12 in a date box). The
// day picked comes back in vCalDate of the working context.

#include "Context.h"
#include "Seams.h"

#include <QDialog>

class QCalendarWidget;
class QKeyEvent;

namespace quillon {

class frmDateCalender : public QDialog {
    Q_OBJECT
public:
    // Starts on the clock's today.
    frmDateCalender(WorkingContext& ctx, const Clock& clock, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }

    // exec() gives Accepted when a day was picked (a click, Enter or Esc, which
    // picks today) and Rejected when the window was closed by its close box,
    // which leaves vCalDate as it was.

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void pick(const QDate& date);

    WorkingContext& m_ctx;
    const Clock& m_clock;
    QCalendarWidget* m_calendar;
};

} // namespace quillon
