#pragma once
// No-delivery marking: the no-delivery periods of cash-segment products,
// added and edited in an entry row laid over the list, deleted one by one.
// Shown modally (the share-accounting workspace opens it from its toolbar).

#include "Context.h"
#include "ListScreen.h"
#include "MasterScreen.h"
#include "SqlText.h"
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

class frmNDScrip : public QDialog, public ListScreen {
    Q_OBJECT
public:
    frmNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Reloads the list (every period; the filter is not used).
    void SetDataSource(const QString& filter) override;

    // F12 in the code box and in the date boxes; the defaults open the list
    // picker (PickFromList) and the calendar (PickDate).
    void setPickList(PickList pick);
    void setPickDate(std::function<void(QLineEdit*)> pick);

    void Add();
    void Edit();
    void Delete();
    void Save();
    void Return();

    // Empty while browsing, "Add" or "Edit" while the entry row is open.
    const QString& state() const { return m_state; }
    QString legend() const;

    MasterListView* lvwNDScp;
    EntryRow* frEntry;
    QComboBox* cmbE_Exchange;
    QLineEdit* mskE_ScpCode;
    QLabel* lblE_ScpName;
    QLineEdit* mskE_SDate;
    QLineEdit* mskE_EDate;
    QToolBar* tlbNDScp;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool checkExchange();
    bool checkCode();
    bool checkDate(QLineEdit* box);
    void error(const QString& text);
    void setBrowsing(bool browsing);
    void closeEntry();
    void fillExchanges();
    QString today() const;

    WorkingContext& m_ctx;
    Services m_s;
    PickList m_pick;
    QLabel* m_panel1 = nullptr;
    QString m_state;
};

// Makes a no-delivery marking screen (deleted when closed) to be shown
// modally with exec().
QDialog* createNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent);
// Makes one and runs it modally.
void showNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
