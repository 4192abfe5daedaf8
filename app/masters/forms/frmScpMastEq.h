#pragma once
// The equity product list: the products of ScriptEquity filtered by exchange
// and one field; products are added and edited in the product entry,
// deleted while nothing uses them, and the list is printed through the
// print options dialog. A child window of the main window.

#include "Context.h"
#include "ListScreen.h"
#include "SqlText.h"
#include "Startup.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quillon {
class frmPrintOptions;
}

namespace quillon::masters {

class MasterListView;
class frmScriptEq;

class frmScpMastEq : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmScpMastEq(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // ListScreen: filter is a Like pattern on the product code (empty: every
    // product); the main window's "Clear Filter" passes "".
    void SetDataSource(const QString& filter) override;
    // Reloads the list under a condition of bound values.
    void SetDataSource(const SqlCondition& filter);
    // The filter of the exchange and field boxes, then the reload.
    void cmdFilter_Click();
    // What activation does: the boxes refilled ("ALL" chosen), the focus on
    // the exchange box, the heading placed.
    void Form_Activate();

    void Add();
    void Edit();
    void Delete();
    void Print();
    void Exit();

    // Seams: how the product entry is run (default exec), how the print
    // options dialog is shown (default exec) and how a report key is run
    // (default RunReport).
    void setEntryRunner(std::function<void(frmScriptEq&)> run);
    void setPrintDialogRunner(std::function<void(frmPrintOptions&)> run);
    void setReportRunner(std::function<void(const QString&)> run);

    static const QString kLegend;

    MasterListView* lvwEqScpMast;
    QFrame* Frame1;
    QComboBox* cmbExchange;
    QComboBox* cmbFields;
    QLineEdit* mskFilter;
    QPushButton* cmdFilter;
    QToolBar* tlbIsin;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QObject* watched, QKeyEvent* key);
    void openEntry(const QString& status, const QString& recFilter);
    void error(const QString& text);

    WorkingContext& m_ctx;
    Services m_s;
    SqlCondition m_filter;
    std::function<void(frmScriptEq&)> m_runEntry;
    std::function<void(frmPrintOptions&)> m_runDialog;
    std::function<void(const QString&)> m_runReport;
    bool m_activated = false;
    bool m_watchingArea = false;
};

// The factory the main window calls: a product list (deleted when closed).
QWidget* createScpMastEq(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
