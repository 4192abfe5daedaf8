#pragma once
// The column filter of list views: a right click on a cell of a list screen's
// list, then "Apply Filter" in the main window's Filter menu, opens a small
// popup listing the column's distinct values; the value or star pattern the
// user applies removes every other row from the list. The database is never
// touched: the screen's reload ("Clear Filter") brings the rows back.
// The rules (patterns, distinct values, placement) live in ColumnFilter.h.

#include "ColumnFilter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillon {

// Opens the filter popup for the cell of a list view under a point given in
// twips relative to the list view. A list is a QTreeWidget or any item view
// over a model (QTreeView, QTableView); its viewport is taken as the view.
// Nothing happens, and nothing is reported, when the widget is no list view
// or the point lies on no cell (empty space below the rows, the header).
// A popup already open is closed first.
void ShowColumnFilterPopup(double x, double y, QWidget* listView);

// Hooks the right click of a list screen's list: when the right mouse button
// is released over the list's rows area, popup receives the pointer position
// in twips relative to the list view (the screen keeps it in vFilterX and
// vFilterY and pops up the main window's Filter menu there). The list's own
// context menu event is switched off so that no other menu opens on the
// press. The hook lives as long as the list view.
void attachColumnFilterMenu(QAbstractItemView* listView, std::function<void(double x, double y)> popup);

// The popup window. It filters LV on column intColIndex (0 the first column,
// n the n-th after it) with the text in T.
class frmPopupMenu : public QWidget {
    Q_OBJECT
public:
    explicit frmPopupMenu(QWidget* parent = nullptr);
    ~frmPopupMenu() override;

    // The list view being filtered.
    QPointer<QAbstractItemView> LV;
    // The filtered column.
    int intColIndex = 0;

    // Takes the list view and column: L the column's header text, lstMenu the
    // column's distinct values, T the cell text given (which selects the
    // first entry beginning with it).
    void load(QAbstractItemView* list, int column, const QString& cellText);

    // Applies the filter with the text in T (Apply, Enter, a double-click on
    // an entry). A text that gives no pattern closes the popup and leaves the
    // list as it is. The popup closes (and is deleted) in both cases.
    void applyFilter();
    // Closes the popup without filtering (Cancel, Esc, a click elsewhere).
    void cancel();

    // The popup now open; nullptr when there is none.
    static frmPopupMenu* shown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    bool handleKey(QKeyEvent* event);
    void selectFirstMatch(const QString& text);

    QLabel* m_L;
    QLineEdit* m_T;
    QListWidget* m_lstMenu;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
    bool m_applying = false;
};

// The list view's rows as the filter sees them: the top-level rows of its
// model under its root, rows hidden in the view left out (a filter over a
// model that cannot remove rows hides them). A model that fetches as it
// scrolls is made to fetch all its rows first.
QStringList columnFilterTexts(QAbstractItemView* list, int column);

// Removes from the list view every row whose cell in the column the rule does
// not keep, going once through the rows from the first. Rows are removed
// through the model (a QTreeWidget's items are deleted); a model that refuses
// to remove rows, or one backed by a database table, whose removal would
// delete records, gets the rows hidden in the view instead. Returns false
// when the run ended early on a failure; the rows removed until then stay
// removed.
bool filterListRows(QAbstractItemView* list, int column, const ColumnFilterRule& rule);

} // namespace quillon
