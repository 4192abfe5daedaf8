#include "frmDateCalender.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

int twips(int value) { return (value + 7) / 15; }

} // namespace

frmDateCalender::frmDateCalender(WorkingContext& ctx, const Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_clock(clock), m_calendar(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("frmDateCalender"));
    setWindowTitle(QStringLiteral("Date Calender"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    m_calendar->setObjectName(QStringLiteral("MonthView1"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSelectedDate(m_clock.today());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    // The calendar's own size when it needs more room than the form had.
    const QSize hint = m_calendar->sizeHint();
    setFixedSize(std::max(twips(2610), hint.width()), std::max(twips(2490), hint.height()));

    // The form sees the keys first. The day grid, which holds the focus, acts
    // on Enter itself; keys the other parts leave unused come up to the form.
    m_calendar->installEventFilter(this);
    if (QWidget* days = m_calendar->findChild<QTableView*>())
        days->installEventFilter(this);

    connect(m_calendar, &QCalendarWidget::clicked, this, &frmDateCalender::pick);
}

void frmDateCalender::pick(const QDate& date) {
    m_ctx.vCalDate = date;
    accept();
}

bool frmDateCalender::handleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick(m_calendar->selectedDate());
        return true;
    case Qt::Key_Escape:
        pick(m_clock.today());
        return true;
    default:
        return false;
    }
}

bool frmDateCalender::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmDateCalender::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

} // namespace quillon
