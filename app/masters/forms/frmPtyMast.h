#pragma once
// The client list: every client but the depository accounts. From it clients
// are added and edited (the client entry, frmParty, modal), deleted while no
// record names them, and the client list printed. A child window of the
// main window; its list takes the column filter of the Filter pop-up. The
// rules are those of PartyMaster.h.

#include "Context.h"
#include "ListScreen.h"
#include "PartyMaster.h"
#include "Startup.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMdiSubWindow;
class QToolBar;

namespace quillon {
class frmPrintOptions;
}

namespace quillon::masters {

class MasterListView;
class frmParty;

class frmPtyMast : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmPtyMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Reloads the list. filter narrows it by client code: a range "A-B", a
    // list "A,B" or a Like pattern, with bound values (never SQL); empty:
    // every client (the main window's "Clear Filter").
    void SetDataSource(const QString& filter) override;

    // How the client entry is run; the default shows it modally (exec).
    void setEntryRunner(std::function<void(frmParty&)> run);
    // How the print options dialog is run (default exec) and the report
    // engine objects of the request (default "QNPrint.Print").
    void setPrintDialogRunner(std::function<void(frmPrintOptions&)> run);
    void setEngineFactory(PrintEngineFactory factory);

    // The toolbar's actions, as its buttons and keys run them.
    void Add();
    void Edit();
    void Delete();
    void Print();
    void Exit();

    // The row of the list's current item (nothing selected: empty).
    std::optional<ClientRow> selectedRow() const;

    MasterListView* lvwPtyMast;
    QToolBar* tlbParty;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void runEntry(const QString& state, const QString& code);
    void onActivated();

    WorkingContext& m_ctx;
    Services m_s;
    std::function<void(frmParty&)> m_runEntry;
    std::function<void(frmPrintOptions&)> m_runDialog;
    PrintEngineFactory m_engines;
    QPointer<QMdiSubWindow> m_lastActive;
    bool m_watching = false;
};

// The factory the main window calls: a client list (deleted when closed)
// for the document area.
frmPtyMast* createPtyMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
