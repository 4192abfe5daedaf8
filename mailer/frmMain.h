#pragma once
// The mailer's window: a label, the progress bar and the Abort button over
// one mail run.

#include "MailRun.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillon::mailer {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(MailRun& run, QWidget* parent = nullptr);

    // The whole run: shows the window, starts the run and lets events run
    // until it ends; returns the program's exit status.
    int Form_Load(const QStringList& arguments, const MailSettings& settings);

    QProgressBar* PB() const { return m_pb; }
    QPushButton* cmdAbort() const { return m_abort; }

public slots:
    void cmdAbort_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setRange(qint64 maximum);
    void setValue(qint64 value);

    MailRun& m_run;
    QLabel* m_label;
    QProgressBar* m_pb;
    QPushButton* m_abort;
    qint64 m_scale = 1; // bytes per step of the bar, for files past its int range
};

} // namespace quillon::mailer
