#pragma once
// The year manager: the company's financial years, a new year's database,
// corrections of a year's dates and the year-end carry-forward panel.

#include "Context.h"
#include "Startup.h"
#include "YearEndCarry.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTimer;
class QMovie;

namespace quillon {

class frmYearManager : public QDialog {
    Q_OBJECT
public:
    static inline const QString kLegend =
        QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | F8 - C/F | ALT+R - RETURN");

    // balances: where the carry-forward takes the year-end balances from.
    frmYearManager(WorkingContext& ctx, Services services, BalanceSheetSource balances = ledgerBalances,
                   QWidget* parent = nullptr);

    QString mode() const { return m_mode; }

    void addClick();
    void editClick();
    void saveClick();
    void cfClick();
    void returnClick();
    // The checks run by Enter in each box; true when the value passed.
    bool checkYearCode();
    bool checkStartDate();
    bool checkEndDate();
    // The carry-forward panel.
    void targetChosen();
    void processClick();
    void cancelClick();
    void loadList();

    QToolBar* tlbYear = nullptr;
    QAction *actAdd = nullptr, *actEdit = nullptr, *actSave = nullptr, *actCf = nullptr, *actReturn = nullptr;
    QWidget* picYearEntry = nullptr;
    QTreeWidget* lvwYear = nullptr;
    QGroupBox* frNewYear = nullptr;
    QLineEdit *mskYearCode = nullptr, *mskStartDt = nullptr, *mskEndDt = nullptr, *mskYearDb = nullptr;
    QWidget* picCf = nullptr;
    QComboBox *cmbSYear = nullptr, *cmbTYear = nullptr;
    QLabel *lblSPath = nullptr, *lblTPath = nullptr, *lblCfNotes = nullptr;
    QPushButton *cmdProcess = nullptr, *cmdCancel = nullptr;
    QWidget* picCfMeter = nullptr;
    QLabel* imgCfProcess = nullptr;
    QLabel* DXAnimatedGIF1 = nullptr;
    QTimer* Timer1 = nullptr;
    QStatusBar* stbYear = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void resetForm();
    void setIdleButtons(bool idle);
    void openFrame(const QString& mode);
    void setLegend(const QString& text);

    WorkingContext& m_ctx;
    Services m_s;
    BalanceSheetSource m_balances;
    QString m_mode;
    CarrySetup m_carry;
    std::optional<YearRow> m_target;
    QMovie* m_movie = nullptr;
};

} // namespace quillon
