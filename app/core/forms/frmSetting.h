#pragma once
// The options dialog ("Master Option"): the current year, exchange,
// settlement and default slab, the report options and each enabled
// exchange's settings, saved into the working context and Config.ini.

#include "Context.h"
#include "Options.h"
#include "Startup.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;

namespace quillon {

class frmSetting : public QDialog {
    Q_OBJECT
public:
    static inline const QString kLegend = QStringLiteral("F1 - HELP | F3 - UPDATE | ALT+R - RETURN");
    // Opens the company's databases again in the year just saved; false when
    // that failed (reported; the program ends).
    using YearOpener = std::function<bool()>;

    frmSetting(WorkingContext& ctx, Services services, YearOpener openYear = {}, QWidget* parent = nullptr);

    void updateClick();
    void returnClick();
    void exchangeChanged();
    // Enter in a general field: its check, then the next field.
    bool checkGeneral(QWidget* field);
    // The row editor over the selected exchange row.
    void OpenRowEditor();
    // Enter in a row editor control: its check, then the next control; the
    // last one commits the row.
    bool checkRowField(QWidget* field);
    void CommitRowEditor();
    bool rowEditorOpen() const;

    QToolBar* tlbSetup = nullptr;
    QAction *actUpdate = nullptr, *actReturn = nullptr, *actHelp = nullptr;
    QLabel *lblHead = nullptr, *lblCurrYear = nullptr;
    QPushButton *cmdGeneral = nullptr, *cmdReport = nullptr;
    QGroupBox *frGeneral = nullptr, *frReport = nullptr;
    QComboBox *cmbYearCd = nullptr, *cmbExchange = nullptr, *cmbSettCode = nullptr, *cmbDefBrokSlab = nullptr;
    QTreeWidget* lvwExSetup = nullptr;
    QWidget* rowEditor = nullptr;
    QLabel* lblE_Exchange = nullptr;
    QLineEdit *mskBrkgCode = nullptr, *mskDefBroker = nullptr, *mskMrgnPrcntg = nullptr, *mskCashRatio = nullptr,
              *mskShareRatio = nullptr;
    QComboBox *cmbTrdImp = nullptr, *cmbMrgnMethod = nullptr, *cmbMrgnUcc = nullptr, *cmbBaseExchange = nullptr;
    QLineEdit* mskPageSize = nullptr;
    QComboBox *cmbRptMode = nullptr, *cmbReportFormat = nullptr;
    QLineEdit* txtRemark = nullptr;
    QCheckBox *chkPrnHeader = nullptr, *chkPrnFooter = nullptr, *chkRptDtTime = nullptr, *chkRptBillFinBal = nullptr;
    QStatusBar* stSetting = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fail(QWidget* field, const QString& message, bool firstEntry);
    QList<QWidget*> rowControls() const;

    WorkingContext& m_ctx;
    Services m_s;
    YearOpener m_openYear;
};

} // namespace quillon
