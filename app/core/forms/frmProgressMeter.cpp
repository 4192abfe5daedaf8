/*
 * Shows how far a long run has come while that run holds the GUI thread. start sets the texts and
 * range and shows the window, setStatus and setValue update it between steps, and finish fills the
 * bar and hides it. Because the caller's loop blocks Qt's event loop, these methods pump events
 * themselves, and m_sinceEvents spaces out the pumping done by setValue.
 */
#include "frmProgressMeter.h"

#include "XP_ProgressBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScreen>

namespace quillon {

namespace {

const QString kIdleStatus = QStringLiteral("Status ....");

// Sizes are laid out in twips, 15 to a pixel.
constexpr int px(int twips) {
    // Adding 7 rounds to the nearest pixel: 372 twips give 379 / 15 = 25, where plain division
    // gives 24.
    return (twips + 7) / 15;
}

// How long a run may go without letting the window system in.
constexpr qint64 kEventsEveryMs = 50;

} // namespace

frmProgressMeter::frmProgressMeter(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmProgressMeter"));
    setWindowTitle(kAppTitle);
    setFixedSize(px(3480), px(840));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_lblStatus = new QLabel(kIdleStatus, this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setGeometry(px(120), px(90), px(3252), px(255));

    m_progressBar1 = new XP_ProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setGeometry(px(114), px(375), px(3252), px(372));
    m_progressBar1->setColor(XP_ProgressBar::rgb(0, 120, 215));
    QFont font = m_progressBar1->font();
    font.setPointSize(8);
    m_progressBar1->setFont(font);
}

void frmProgressMeter::start(const QString& caption, qint64 minimum, qint64 maximum) {
    // Each run starts as a fresh window: the idle status and an empty bar.
    setWindowTitle(caption.isEmpty() ? kAppTitle : caption);
    m_lblStatus->setText(caption.isEmpty() ? kIdleStatus : caption);
    m_progressBar1->setMin(minimum);
    m_progressBar1->setMax(maximum);
    m_progressBar1->setPercentage(0);
    centreOnParent();
    show();
    raise();
    repaint();
    // User input stays queued, so a click or key press can't start other work in the middle of the
    // run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
}

void frmProgressMeter::setStatus(const QString& text) {
    m_lblStatus->setText(text);
    m_lblStatus->repaint();
    letEventsThrough();
}

void frmProgressMeter::setValue(qint64 value) {
    m_progressBar1->setValue(value);
    // The timer is invalid until the first pump, so a value set before start still lets events
    // through.
    if (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(kEventsEveryMs)) letEventsThrough();
}

void frmProgressMeter::finish() {
    m_progressBar1->setValue(m_progressBar1->max());
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmProgressMeter::centreOnParent() {
    QRect area;
    if (QWidget* owner = parentWidget()) area = owner->window()->frameGeometry();
    else if (QScreen* display = screen()) area = display->availableGeometry();
    // For a parent frame of 1000 by 800 at the origin, (499, 399) - (115, 27) moves the window to
    // (384, 372).
    if (area.isValid()) move(area.center() - rect().center());
}

void frmProgressMeter::letEventsThrough() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
}

} // namespace quillon
