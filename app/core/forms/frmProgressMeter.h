#pragma once
// frmProgressMeter: the small borderless progress window of long runs, a
// status line over the program's progress bar. It is the program's Progress:
// a run starts it, sets the status text and the value after each step, and
// finishes it.

#include "Seams.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

namespace quillon {

class XP_ProgressBar;

class frmProgressMeter : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit frmProgressMeter(QWidget* parent = nullptr);

    // Shows the window centred on its parent with the bar empty over
    // minimum..maximum; a caption, when given, is the first status text.
    void start(const QString& caption, qint64 minimum, qint64 maximum) override;
    void setStatus(const QString& text) override;
    // Sets the bar, which repaints at once when its picture changes, and now
    // and then lets the window system catch up (user input waits).
    void setValue(qint64 value) override;
    // Fills the bar and hides the window.
    void finish() override;

    QLabel* lblStatus() const { return m_lblStatus; }
    XP_ProgressBar* progressBar1() const { return m_progressBar1; }

private:
    void centreOnParent();
    void letEventsThrough();

    QLabel* m_lblStatus;
    XP_ProgressBar* m_progressBar1;
    QElapsedTimer m_sinceEvents;
};

} // namespace quillon
