#pragma once
// The settlement master: the settlements of each exchange with their dates
// and flags, added and edited in an entry row laid over the list, deleted
// while no trade uses them. Shown modally.

#include "Context.h"
#include "ListScreen.h"
#include "Startup.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace quillon::masters {

class EntryRow;
class MasterListView;

class frmSettMast : public QDialog, public ListScreen {
    Q_OBJECT
public:
    frmSettMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Reloads the list; filter is a Like pattern on the settlement number
    // (empty: every settlement). The main window's "Clear Filter" passes "".
    void SetDataSource(const QString& filter) override;

    // F12 in a date box; the default opens the calendar (PickDate).
    void setPickDate(std::function<void(QLineEdit*)> pick);

    // The toolbar's actions, as its buttons and keys run them.
    void Add();
    void Edit();
    void Delete();
    void Save();
    void Return();

    // Empty while browsing, "Add" or "Edit" while the entry row is open.
    const QString& state() const { return m_state; }
    QString legend() const;

    MasterListView* lvwSettMast;
    EntryRow* frSettEntry;
    QComboBox* cmbExchange;
    QLineEdit* mskSettlNo;
    QLineEdit* mskPayInDt;
    QLineEdit* mskPayOutDt;
    QLineEdit* mskBillDt;
    QToolBar* tlbSett;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool fail(const QString& message, QWidget* focus);
    void error(const QString& text);
    void setBrowsing(bool browsing);
    void closeEntry();
    QString rowExchange() const;
    QString rowNumber() const;

    WorkingContext& m_ctx;
    Services m_s;
    QLabel* m_panel1 = nullptr;
    QString m_state;
    QString m_filter;
};

// The factory the main window calls: a settlement master (deleted when
// closed) to be shown modally with exec().
QDialog* createSettMast(WorkingContext& ctx, const Services& services, QWidget* parent);
// Makes one and runs it modally.
void showSettMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
