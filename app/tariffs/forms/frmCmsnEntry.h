#pragma once
// The commission group entry (frmCmsnEntry) and what it shares with the
// remisier sharing entry (frmRPLEntry): a header chain, then the rows list
// lvRPL with its in-place row editor frExEntry (ID label, account code, its
// name, the percent / slab code / rate). The rules (CmsnEntry, RplEntry)
// hold the rows and the editor; this dialog shows them and passes values.

#include "CmsnMast.h"
#include "TariffEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillon::masters {
class EntryRow;
class MasterListView;
}

namespace quillon::tariffs {

class GroupEntryDialog : public TariffEntryDialog {
    Q_OBJECT
public:
    GroupEntryDialog(WorkingContext& ctx, const Services& services, const QString& objectName,
                     const QString& caption, const QString& heading, QWidget* parent);

    // Esc: closes an open row editor without taking its values.
    void escape() override;
    // The rows list's keys: F9, Enter, Del.
    void addRow();
    void editRow();
    void deleteRow();

    // What refreshes the list after a successful save.
    std::function<void()> refreshList;
    // The list picker (default PickFromList: the code box gets the code,
    // vListName the name) and the calendar (default PickDate).
    std::function<void(const QString& caption, const SqlCondition&, QLineEdit* code)> pickList;
    std::function<void(QLineEdit*)> pickDate;

    masters::MasterListView* lvRPL;
    masters::EntryRow* frExEntry;
    QLabel* E_ID;
    QLineEdit* E_GLCode;
    QLabel* E_GLName;
    QLineEdit* E_RPLRate;

protected:
    virtual GroupEntry& rules() = 0;
    // The rules' header from and into the widgets.
    virtual void toRules() = 0;
    virtual void fromRules() = 0;
    virtual QWidget* widgetOf(GroupField field) = 0;
    // Enter in the row value: the rules' check (an accepted value commits).
    virtual GroupField checkValue();
    // F12 on the row value; none by default.
    virtual void pickValue() {}

    // Builds the rows list and its editor (after the header's widgets).
    void buildRows(const QString& idKey, const QString& codeKey, const QString& nameKey, const QString& valueKey);
    // A header check: the widgets into the rules, the check, back, focus.
    bool run(const std::function<GroupField()>& check, GroupField self);
    void go(GroupField field);
    void redrawRows();
    // Closes the row editor once the rules have committed its row.
    void finishRow();
    void editorToRules();
    void editorFromRules();
    void openEditor();
    void afterSave(GroupSave outcome, GroupField focus);

    // One caption and its box in the header grid (row, column).
    struct HeaderCell {
        int row;
        int col;
        QString caption;
        QWidget* box;
    };
    // The header grid, then the toolbar, header, rows list and status bar
    // one under another, at the dialog's fixed size (in twips).
    void layoutHeader(const QList<HeaderCell>& cells, int widthTwips, int heightTwips);
    // The rules' load (a database error is shown); in Edit the code and the
    // exchange are fixed, the stored exchange listed. Then the widgets.
    void loadGroup(QLineEdit* code, QComboBox* exchange);
    // Save (button, F3) through the rules; a database error is shown.
    void saveGroup();
    // The first field takes the focus.
    void showEvent(QShowEvent* event) override;
    // False when the group was gone (already reported): do not show it.
    bool m_loaded = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

class frmCmsnEntry : public GroupEntryDialog {
    Q_OBJECT
public:
    // status "Add" or "Edit"; for Edit the group's exchange and code.
    frmCmsnEntry(WorkingContext& ctx, const Services& services, const QString& status,
                 const QString& vExFilter = {}, const QString& vFilter = {}, QWidget* parent = nullptr);

    void Save() override { SaveCommissionGroup(); }
    void SaveCommissionGroup() { saveGroup(); }
    // False when the group was gone (already reported): do not show it.
    bool loaded() const { return m_loaded; }

    CmsnEntry entry;
    QString vStatus;

    QLineEdit* mskCode;
    QComboBox* cmbExchange;
    QComboBox* cmbTrdType;
    QLineEdit* mskStartDt;
    QLineEdit* mskEndDt;
    QComboBox* cmbLdgrPosting;

protected:
    GroupEntry& rules() override { return entry; }
    void toRules() override;
    void fromRules() override;
    QWidget* widgetOf(GroupField field) override;
    void pickValue() override;
};

} // namespace quillon::tariffs
