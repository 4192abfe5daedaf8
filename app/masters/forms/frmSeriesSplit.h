#pragma once
// The series split: the open positions of one series in one settlement up to
// a date, restated after a split or consolidation of the contract, written
// on Process as two split trades per account against the carry-forward
// account. Modal; opened from the share-accounting workspace.

#include "Context.h"
#include "MasterScreen.h"
#include "SeriesSplit.h"
#include "SqlText.h"
#include "Startup.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quillon::masters {

class MasterListView;

class frmSeriesSplit : public QDialog {
    Q_OBJECT
public:
    // exchange: the one shown on the share-accounting workspace.
    frmSeriesSplit(WorkingContext& ctx, const Services& services, const QString& exchange, QWidget* parent = nullptr);
    ~frmSeriesSplit() override;

    // F12 in the series box ("Scrip List") and in the date box.
    void setPickList(PickList pick);
    void setPickDate(std::function<void(QLineEdit*)> pick);

    void cmdDisplay_Click();
    void Process();
    void Return();
    // Runs the field's check as Enter does.
    void enter(QWidget* field);

    // What the last Display showed; Process writes exactly this.
    const SplitRun& displayed() const { return m_run; }

    QToolBar* tlbSSplit;
    QComboBox* cmbExchange;
    QComboBox* cmbSettNo;
    QLineEdit* mskDate;
    QLineEdit* mskSeries;
    QLabel* lblSeriesName;
    QComboBox* cmbMethod;
    QLineEdit* mskTimes;
    QPushButton* cmdDisplay;
    MasterListView* lvwDisp;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool check(QWidget* field, QWidget** next);
    bool fail(const QString& message, QWidget* box);
    void fillSettlements();
    const SplitSettlement* settlement() const;
    void onFocusChanged(QWidget* old, QWidget* now);

    WorkingContext& m_ctx;
    Services m_s;
    PickList m_pick;
    std::function<void(QLineEdit*)> m_pickDate;
    QList<QWidget*> m_fields;
    QList<SplitSettlement> m_settlements;
    std::optional<SplitSeries> m_series;  // kept when the series box is confirmed
    SplitRun m_run;
    bool m_busy = false;
    bool m_closed = false;
    Qt::FocusReason m_leaveReason = Qt::OtherFocusReason;
};

// The factory the share-accounting workspace calls (its "SSplit" button and
// F8): a series split (deleted when closed) to be run modally with exec().
QDialog* createSeriesSplit(WorkingContext& ctx, const Services& services, const QString& exchange, QWidget* parent);

} // namespace quillon::masters
