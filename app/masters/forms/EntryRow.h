#pragma once
// The in-place entry row of the master screens: a frame laid over the
// selected row of a master list (or over a new row below the last one for
// Add), with one editor under each list column. Enter checks the field and
// moves to the next enabled one, and after the last one saves; Esc cancels
// when the screen asks for it; F12 opens the calendar in a date box and the
// screen's list picker in a code box. Leaving a field for another field of
// the row (a click or Tab) runs the field's check too; a field that fails
// keeps the focus.

#include <QFrame>
#include <QHash>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;

namespace quillon::masters {

class MasterListView;

class EntryRow : public QFrame {
    Q_OBJECT
public:
    EntryRow(const QString& objectName, MasterListView* list, QWidget* parent);
    ~EntryRow() override;

    // Editors, each named and placed under a list column. A text box takes
    // at most maxLength characters (0: no limit) and an optional Qt input
    // mask; a date box has the mask "99/99/9999" (an empty date shows as
    // "  /  /    "); a code box opens pick on F12; a label shows a text.
    QLineEdit* addText(const QString& name, int column, int maxLength = 0, const QString& inputMask = {});
    QLineEdit* addDate(const QString& name, int column);
    QLineEdit* addCode(const QString& name, int column, std::function<void(QLineEdit*)> pick, int maxLength = 0);
    QComboBox* addCombo(const QString& name, int column, bool editable = false);
    QLabel* addLabel(const QString& name, int column);

    // The check of a field, run on Enter and on leaving it for another field
    // of the row while the row is open: false keeps the focus in the field
    // (the check shows its own message).
    void setCheck(QWidget* field, std::function<bool()> check);
    // What Enter does after the field's check passes, in place of moving on
    // (such as saving from the last field).
    void setEnterAction(QWidget* field, std::function<void()> action);

    // F12 in a date box; the screen sets the calendar picker here.
    std::function<void(QLineEdit*)> pickDate;
    // Enter in the last enabled field, after its check: the save.
    std::function<void()> onSave;
    // Esc in a field of the open row; unset: Esc does nothing here.
    std::function<void()> onCancel;

    // Opens the row over a list row, or over a new line just below row (when
    // row is nullptr: the list's first line).
    void openOver(QTreeWidgetItem* row);
    void openBelow(QTreeWidgetItem* row);
    void closeRow();
    bool isOpen() const { return m_open; }

    // Enter in a field, as the key does it.
    void enter(QWidget* field);
    // Runs a field's check; true when it passes or has none.
    bool check(QWidget* field);
    // The next enabled editor after field (labels are skipped); nullptr at the end.
    QWidget* nextField(QWidget* field) const;
    const QList<QWidget*>& fields() const { return m_fields; }
    // Clears every editor (line edits emptied, combos to their first item,
    // labels emptied).
    void clearFields();
    // Puts the editors under their columns again (after a column resize).
    void layoutFields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class W> W* place(W* widget, const QString& name, int column);
    void placeAt(int top, int height);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool isEditor(const QWidget* w) const;

    MasterListView* m_list;
    QList<QWidget*> m_fields;
    QHash<QWidget*, int> m_columnOf;
    QHash<QWidget*, std::function<bool()>> m_checks;
    QHash<QWidget*, std::function<void()>> m_enterActions;
    QHash<QWidget*, std::function<void(QLineEdit*)>> m_picks;
    QList<QLineEdit*> m_dates;
    bool m_open = false;
    bool m_checking = false;
    // Why the last field lost the focus: only the user's moves (a click,
    // Tab) run the check of the field left.
    Qt::FocusReason m_leaveReason = Qt::OtherFocusReason;
};

} // namespace quillon::masters
