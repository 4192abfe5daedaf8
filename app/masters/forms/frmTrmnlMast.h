#pragma once
// The terminal id master: which client account (and which broker) the
// trades of each exchange terminal belong to; mappings are added and edited
// in an entry row laid over the list. A child window of the main window.

#include "Context.h"
#include "MasterScreen.h"
#include "ListScreen.h"
#include "SqlText.h"
#include "Startup.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace quillon::masters {

class EntryRow;
class MasterListView;

class frmTrmnlMast : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmTrmnlMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Reloads the list; filter is a Like pattern on the terminal id (empty:
    // every mapping). The main window's "Clear Filter" passes "".
    void SetDataSource(const QString& filter) override;

    // F12 in the account and broker boxes; the default opens the list picker
    // (PickFromList), which answers in the working context.
    void setPickList(PickList pick);

    void Add();
    void Edit();
    void Delete();
    void Save();
    void Return();

    const QString& state() const { return m_state; }
    QString legend() const;

    MasterListView* lvwTrmnl;
    EntryRow* frEntry;
    QComboBox* cmbE_ExCode;
    QLineEdit* mskE_TrmnlId;
    QLineEdit* mskE_AcCd;
    QLabel* lblE_AcName;
    QLineEdit* mskE_Broker;
    QToolBar* tlbTrmnl;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool checkExchange();
    bool checkTerminalId();
    bool checkAccount();
    bool checkBroker();
    void error(const QString& text, const QString& title = {});
    void setBrowsing(bool browsing);
    void closeEntry();

    WorkingContext& m_ctx;
    Services m_s;
    PickList m_pick;
    QLabel* m_panel1 = nullptr;
    QString m_state;
    QString m_filter;
};

// The factory the main window calls: a terminal master (deleted when closed)
// for the main window's document area.
QWidget* createTrmnlMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
