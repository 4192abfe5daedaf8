#pragma once
// The margin register ("Margin Register") and, sharing its frame, the
// commission register ("Commission Register"): filter boxes over a list,
// built by SetDataSource from the rules of MarginRegister.h and
// CommissionRegister.h. Child windows of the main window, one instance each.

#include "Context.h"
#include "ListScreen.h"
#include "MarginRegister.h"
#include "Startup.h"

#include <QHash>
#include <QPoint>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace quillon {
class frmPrintOptions;
struct SqlCondition;
}

namespace quillon::settlement {

// Shows register lines in a list: headers, widths, alignment, colours.
void showRegister(QTreeWidget* list, const std::vector<RegisterColumn>& columns,
                  const std::vector<RegisterLine>& lines);

// What the two registers share: the filter boxes, their checks, pickers,
// print and the list.
class RegisterScreen : public QWidget, public ListScreen {
    Q_OBJECT
public:
    using PickList = std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code)>;

    // F12 in a code box and in a date box; the defaults open the pickers.
    void setPickList(PickList pick) { m_pickList = std::move(pick); }
    void setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }
    // The print options dialog and the report (defaults: exec, RunReport).
    void setPrintDialogRunner(std::function<void(frmPrintOptions&)> run) { m_runDialog = std::move(run); }
    void setReportRunner(std::function<void(const QString&)> run) { m_runReport = std::move(run); }
    // The right-click Filter pop-up of the list (the main window's).
    void setFilterMenu(std::function<void(QTreeWidget*)> attach);

    // Enter in a box: its check, then the focus moves on. False when refused.
    virtual bool validate(QWidget* control);

    QToolBar* toolbar;
    QLabel* lblTitle;
    QComboBox* cmbExchange;
    QComboBox* cmbSettCode;
    QLineEdit* mskDtFrom;
    QLineEdit* mskDtTo;
    QLineEdit* mskAcFrom;
    QLineEdit* mskAcTo;
    QTreeWidget* list;
    QHash<QString, QAction*> actions;

protected:
    RegisterScreen(WorkingContext& ctx, const Services& services, const QString& name, const QString& caption,
                   const QString& heading, const QString& toolbarName, const QList<QString>& buttons,
                   const QString& listName, bool descendingSettlements, const QString& legend, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    RegisterFilter filter() const;
    bool fail(const QString& message, QWidget* focus);
    // After "A/c. To" passed: the next box, or the list rebuilt.
    virtual void afterAccounts() = 0;
    virtual void pickCode(QLineEdit* box);
    // Print: the dialog captioned caption, then the report key unless cancelled.
    void printThrough(const QString& caption, const QString& key);
    QWidget* controlOf(QObject* watched) const;
    QWidget* filterBox();
    QList<QWidget*> m_boxes;

    WorkingContext& m_ctx;
    Services m_s;
    PickList m_pickList;
    std::function<void(QLineEdit*)> m_pickDate;
    std::function<void(frmPrintOptions&)> m_runDialog;
    std::function<void(const QString&)> m_runReport;
    QString m_legend;
    bool m_descending;
    QWidget* m_body;
    QGridLayout* m_grid;
};

class frmMrgnReg : public RegisterScreen {
    Q_OBJECT
public:
    frmMrgnReg(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // The opener's choice: "ClSumm" or "ClScpDetail", with the title, the
    // series box, an empty list and the focus on the exchange.
    void setView(const QString& state);
    const QString& view() const { return vMrgnState; }

    void SetDataSource(const QString& filter) override;
    bool validate(QWidget* control) override;

    // Toolbar.
    void Edit();
    void Display();
    void Print();
    void Exit();

    // The Display button's pop-up (the main window's "Margin Register" menu).
    void setDisplayMenu(std::function<void(const QPoint&)> popup) { m_displayMenu = std::move(popup); }

    QLineEdit* mskScpCode;
    QLabel* lblScpName;
    QTreeWidget* lvwMrgnReg;

protected:
    void afterAccounts() override;
    void pickCode(QLineEdit* box) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString vMrgnState = kMarginSummary;
    std::function<void(const QPoint&)> m_displayMenu;
};

class frmCmsnReg : public RegisterScreen {
    Q_OBJECT
public:
    frmCmsnReg(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void SetDataSource(const QString& filter) override;
    bool validate(QWidget* control) override;
    void Print();
    void Return();

    QPushButton* cmdDisplay;
    QTreeWidget* lvwCmsnReg;

protected:
    void afterAccounts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

frmMrgnReg* createMrgnReg(WorkingContext& ctx, const Services& services, QWidget* parent);
frmCmsnReg* createCmsnReg(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::settlement
