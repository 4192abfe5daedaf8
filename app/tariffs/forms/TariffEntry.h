#pragma once
// The entry dialog every tariff table shares: a modal dialog of fixed size
// with a Save / Return toolbar, the header panel, its own status bar legend,
// and a chain of fields: Enter runs a field's check and moves to the next
// enabled field (or runs the field's own Enter action); a field that gets
// the focus selects its text; F12 runs a field's picker; F3 presses Save; Esc
// runs escape() (by default Return). Leaving a field by a click or Tab runs
// its check too. Group entries add a rows list (MasterListView) with the
// masters' EntryRow as the row editor, and keep rows with the helpers below.

#include "Context.h"
#include "Startup.h"
#include "TariffCommon.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;

namespace quillon::masters {
class MasterListView;
}

namespace quillon::tariffs {

inline const QString kEntryLegend = QStringLiteral("F1 - HELP | F3 - SAVE | ESC - EXIT");

class TariffEntryDialog : public QDialog {
    Q_OBJECT
public:
    TariffEntryDialog(WorkingContext& ctx, const Services& services, const QString& objectName,
                      const QString& caption, const QString& heading, const QString& legend, QWidget* parent);

    // The save (Save button, F3).
    virtual void Save() = 0;
    // Return: closes without saving.
    void Exit() { reject(); }
    // Esc: Return unless a screen says otherwise.
    virtual void escape() { Exit(); }

    // Enter in a chain field, as the key does it.
    void enter(QWidget* field);
    // A chain field's check; true when it passes (or goes on).
    bool check(QWidget* field);
    // The next enabled chain field after field; nullptr at the end.
    QWidget* nextField(QWidget* field) const;

    // The status bar's first panel.
    QString legend() const;
    // Where the dialog is placed when shown: at the bottom of this window,
    // leftTwips to the right of its left edge.
    void placeOver(QWidget* window, int leftTwips);

    QToolBar* toolbar;
    QStatusBar* statusBar;
    QHash<QString, QAction*> actions;

protected:
    // Adds a field to the chain with its check (nullptr: always passes).
    void addField(QWidget* field, std::function<bool()> check = {});
    void setEnterAction(QWidget* field, std::function<void()> action);
    void setPick(QWidget* field, std::function<void()> pick);
    // Shows a failed check's message, resets the box (a line edit's text; a
    // combo's text or, when it has no such entry, its first entry) and, unless
    // the check goes on, puts the focus back. True when the value passed or
    // goes on.
    bool report(const FieldCheck& check, QWidget* box);
    void message(const QString& text, Icon icon);
    // A line edit and a combo of the form, named.
    QLineEdit* lineEdit(const QString& name, int maxLength = 50);
    QLineEdit* dateEdit(const QString& name);
    QComboBox* combo(const QString& name, const QStringList& items);
    // Calls after the form's widgets are made: the form sees their keys first.
    void watchKeys();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    WorkingContext& m_ctx;
    Services m_s;
    QList<QWidget*> m_chain;
    bool m_closing = false;

private:
    QHash<QWidget*, std::function<bool()>> m_checks;
    QHash<QWidget*, std::function<void()>> m_enterActions;
    QHash<QWidget*, std::function<void()>> m_picks;
    QLabel* m_panel1 = nullptr;
    QWidget* m_placeOver = nullptr;
    int m_placeLeft = 0;
    bool m_checking = false;
};

// Sets a combo's text: its entry of that text, else (when it has entries)
// the first one, else nothing.
void setComboText(QComboBox* box, const QString& text);

// The rows list of a group entry: column 0 is "ID" (the stored id, "Add" for
// a row not stored yet, "Del" for a row marked for deletion, which keeps its
// stored id as the row's tag); the other columns are the row's cells.
inline const QString kAddedId = QStringLiteral("Add");
inline const QString kDeletedId = QStringLiteral("Del");
void setGroupRows(masters::MasterListView* list, const QList<GroupRow>& rows);
QList<GroupRow> groupRowsOf(const masters::MasterListView* list);
QTreeWidgetItem* appendAddedRow(masters::MasterListView* list, const QStringList& cells);
// Marks a row for deletion; a row already marked stays as it is.
void markRowDeleted(QTreeWidgetItem* row);
// Writes cells (trimmed) into the row after its ID cell.
void setRowCells(QTreeWidgetItem* row, const QStringList& cells);
QStringList rowCells(const QTreeWidgetItem* row);

} // namespace quillon::tariffs
