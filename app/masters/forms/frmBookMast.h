#pragma once
// Books, ledger groups and general ledger accounts: the accounts of Party
// that are not clients, in one of three modes (vState "Book", "Group",
// "Ldgr"). Accounts are added and edited in an entry row laid over the list
// and deleted while nothing uses them. Each Master menu item opens a new
// window; the rules are those of BookMaster.h.

#include "BookMaster.h"
#include "Context.h"
#include "ListScreen.h"
#include "Startup.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidgetItem;

namespace quillon::masters {

class EntryRow;
class MasterListView;

class frmBookMast : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmBookMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);
    ~frmBookMast() override;

    // Sets the mode ("Book", "Group" or "Ldgr"; any other text leaves the
    // form as it is): caption, heading, list and group choices.
    void setVState(const QString& vState);
    QString vState() const;
    // Empty while browsing, "Add" or "Edit" while the entry row is open.
    QString vRecState() const;
    // As a creator that sets vRecState to "Add": the form starts adding once
    // it is shown (at once when it is already shown).
    void startAdding();

    // Reloads the list and the group choices of the mode; the mode's own
    // criterion replaces whatever the caller passes.
    void SetDataSource(const QString& filter) override;

    // "[NEW GROUP]" chosen in the group list: opens a group window already
    // adding. The default opens a new window of this form beside this one;
    // the main window sets its own (a new window of the Master menu's kind).
    void setNewGroupOpener(std::function<void()> open);

    // The toolbar's actions, as its buttons and keys run them.
    void Add();
    void Edit();
    void Delete();
    void Save();
    void Exit();

    MasterListView* lvwBookView;
    EntryRow* frBookEntry;
    QLineEdit* mskBookCode;
    QLineEdit* mskBookName;
    QLineEdit* mskBookShort;
    QComboBox* cmbType;
    QComboBox* cmbSubType;
    QToolBar* tlbBookMast;
    QLabel* lblHead;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<BookRow> rowOf(const QTreeWidgetItem* item) const;
    QStringList listedCodes() const;
    void setBrowsing(bool browsing);
    void closeEntry();
    // Leaving the group list while the entry row is open; false when it
    // opened a group window instead.
    bool leaveGroup();
    void openNewGroup();
    void setChoice(QComboBox* box, const QString& text);
    void error(const QString& text);

    WorkingContext& m_ctx;
    Services m_s;
    std::optional<BookMode> m_mode;
    std::unique_ptr<BookEntry> m_entry;
    std::function<void()> m_openNewGroup;
    bool m_addWhenShown = false;
    bool m_leavingGroup = false;
};

// The factory the main window calls: a form without a mode (deleted when
// closed) for the document area; setVState gives it its mode.
frmBookMast* createBookMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
