#pragma once
// The Valan utility ("Valan Utility"): one exchange and settlement, the step
// boxes and the next settlement; Process runs the ticked steps through the
// rules of ValanUtility.h. One instance, a child window of the main window.

#include "Context.h"
#include "Startup.h"
#include "ValanUtility.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace quillon {
class frmProgressMeter;
}

namespace quillon::settlement {

class frmBrokCalc : public QWidget {
    Q_OBJECT
public:
    frmBrokCalc(WorkingContext& ctx, const Services& services, SettlementSteps steps, QWidget* parent = nullptr);
    ~frmBrokCalc() override;

    // The rules behind the dialog (tests read the last run's context).
    ValanUtility& rules() { return *m_rules; }

    // F12 in a date box; the default opens the calendar.
    void setPickDate(std::function<void(QLineEdit*)> pick);

    // "Year Sauda C/f": only the carry forward can be ticked.
    void yearSaudaCf();
    // "Valan Utility": every step box can be ticked.
    void allSteps();

    // Enter in a field: its check, then the focus moves on. False when the
    // check refused the value.
    bool validate(QWidget* control);

    void RunProcess();
    void Return();

    QToolBar* tlbBrokCalc;
    QComboBox* cmbExchange;
    QComboBox* cmbSettCode;
    QLineEdit* mskDtFrom;
    QLineEdit* mskDtTo;
    QLabel* lblBillDt;
    QCheckBox* chkCf;
    QCheckBox* chkBrok;
    QCheckBox* chkBill;
    QCheckBox* chkBillDelete;
    QComboBox* cmbYear;
    QComboBox* cmbNextSett;
    QLabel* lblNextDtFrom;
    QLabel* lblNextDtTo;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool check(QWidget* control, bool leaving);
    void toRules();
    void fromRules();
    void focus(ValanUtility::Field field);
    void stepClicked(QCheckBox* box);
    void paintTicks();
    QWidget* controlOf(QObject* watched) const;

    WorkingContext& m_ctx;
    Services m_s;
    frmProgressMeter* m_progress;
    std::unique_ptr<ValanUtility> m_rules;
    std::function<void(QLineEdit*)> m_pickDate;
    bool m_filling = false;
};

// The main window's factory: a dialog deleted when closed.
frmBrokCalc* createBrokCalc(WorkingContext& ctx, const Services& services, SettlementSteps steps, QWidget* parent);

} // namespace quillon::settlement
