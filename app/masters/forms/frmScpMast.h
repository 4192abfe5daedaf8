#pragma once
// The derivative series list: the series of Script filtered by exchange and
// one field, from which series are added and edited (in the series entry)
// and deleted while nothing refers to them. A child window of the main
// window.

#include "Context.h"
#include "ListScreen.h"
#include "SeriesCode.h"
#include "SqlText.h"
#include "Startup.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quillon::masters {

class MasterListView;

class frmScpMast : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmScpMast(WorkingContext& ctx, const Services& services, AddProductHook addProduct = {},
               QWidget* parent = nullptr);

    // Reloads the list: an empty filter lists every series (the main
    // window's "Clear Filter"); other text is a Like pattern on the series
    // code.
    void SetDataSource(const QString& filter) override;
    // The Filter button: the exchange and the chosen field's criterion.
    void cmdFilter_Click();

    // Opens the series entry modally: status "Add" or "Edit", and for Edit
    // the exchange and series code joined by "|". The default shows frmScript.
    using OpenEntry = std::function<void(const QString& status, const QString& recFilter)>;
    void setOpenEntry(OpenEntry open);

    void Add();
    void Edit();
    void Delete();
    void Print();
    void Exit();

    static const QString kLegend;
    QString legend() const { return kLegend; }

    QToolBar* tlbIsin;
    QFrame* Frame1;
    QComboBox* cmbExchange;
    QComboBox* cmbFields;
    QLineEdit* mskFilter;
    QPushButton* cmdFilter;
    MasterListView* lvwDeriScpMast;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void load(const SqlCondition& condition);
    void resetFilterControls();
    void error(const QString& text);

    WorkingContext& m_ctx;
    Services m_s;
    AddProductHook m_addProduct;
    OpenEntry m_openEntry;
};

// The factory the main window calls: a series list (deleted when closed)
// for the main window's document area.
frmScpMast* createScpMast(WorkingContext& ctx, const Services& services, AddProductHook addProduct,
                          QWidget* parent = nullptr);

} // namespace quillon::masters
