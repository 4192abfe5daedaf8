#pragma once
// The margin file screen ("Import Margin"): in import mode it reads an
// exchange's margin file for one exchange, settlement and date; in export
// mode it writes the currency segments' margin (MRG) file. Its rules live
// in MarginImport.h. The screen closes itself after every "&Process".

#include "Context.h"
#include "Startup.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {
class frmProgressMeter;
}

namespace quillon::trades {

class frmMarginImport : public QWidget {
    Q_OBJECT
public:
    frmMarginImport(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // vFormMode: "Import" or "Export" (empty counts as "Import"). Setting
    // another mode fills the file types of the mode, selects the first and
    // empties the path.
    void setFormMode(const QString& mode);
    const QString& formMode() const { return vFormMode; }

    // F12 in the date box; the default opens the calendar (PickDate).
    void setPickDate(std::function<void(QLineEdit*)> pick);

    // Enter in a control: its check, then the focus moves on. False when the
    // check refused the value (the focus stays).
    bool validate(QWidget* control);

    // The buttons.
    void Process();
    void Browse();
    void Exit();

    QComboBox* cmbExchange;
    QComboBox* cmbSettCode;
    QLabel* lblDtFrom;
    QLabel* lblDtTo;
    QLineEdit* mskDate;
    QComboBox* cmbFileType;
    QLineEdit* txtPath;
    QPushButton* cmbPath;
    QPushButton* cmdProcess;
    QPushButton* cmdExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fail(const QString& message, QWidget* focus);
    QWidget* controlOf(QObject* watched) const;

    WorkingContext& m_ctx;
    Services m_s;
    QString vFormMode;
    QString m_browseFilter;
    std::function<void(QLineEdit*)> m_pickDate;
    frmProgressMeter* m_progress;
};

// The factory of the main window and of the scrip-margin entry's "Import":
// a screen deleted when closed, in import mode until a mode is set.
frmMarginImport* createMarginImport(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::trades
