#pragma once
// The contract master screen ("Import Contract Master"): an exchange and a
// file; "&Process" runs the exchange's master file reader (MasterImport.h).
// It stays open after an import, so several files can be read one after
// another. While a file is read its buttons and boxes are disabled and it
// cannot be closed, so no second run can start inside the first.

#include "Context.h"
#include "Startup.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace quillon {
class MDIMain;
class Progress;
} // namespace quillon

namespace quillon::trades {

class frmImportMaster : public QWidget {
    Q_OBJECT
public:
    frmImportMaster(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // The status bar's key legend.
    static const QString kLegend;

    // The progress the runs show; by default the program's progress window.
    void setProgress(Progress& progress);
    // True while "&Process" is reading a file.
    bool running() const { return m_running; }

    // The buttons.
    void Process();
    void Browse();
    void Exit();

    QComboBox* cmbExchange;
    QLineEdit* txtPath;
    QPushButton* cmdPath;
    QPushButton* cmbProcess;
    QPushButton* cmbExit;
    QLabel* picImport;
    QStatusBar* stImpMast;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setRunning(bool running);

    WorkingContext& m_ctx;
    Services m_s;
    Progress* m_progress;
    bool m_running = false;
};

// A screen deleted when closed.
frmImportMaster* createImportMaster(WorkingContext& ctx, const Services& services, QWidget* parent);

// Utility "Import Contract Master": the screen as a fixed-size window of its
// own in the middle of the screen (placed when it first opens), one at a time.
void registerImportMaster(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon::trades
