#pragma once
// The shared procedures that act on widgets: text selection on focus, the
// title and year header of list screens, exchange boxes, sorting and
// searching list views, the brokerage-type box, the launcher labels, the
// redraw lock of list reloads and the copy of a list view to a spreadsheet.
// Their rules live in SharedProcs.h.

#include "Context.h"
#include "Seams.h"
#include "SharedProcs.h"

#include <QPointer>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QListWidget;
class QTreeWidget;
class QWidget;

namespace quillon {

// Selects the whole text of a line edit that got the focus; with an input
// mask the whole displayed text, the mask's literal characters included.
// Other controls are left alone.
void SelectAllText(QWidget* control);

// Builds the header of a list or entry screen: "picHead" holding the title
// label "lblHead" and the year label "lblCurrYear".
QWidget* createFormHeader(QWidget* parent, const QString& title);

// Puts the year period (upper case) into lblCurrYear of the form's picHead,
// sizes picHead to the wider label, right-aligns both labels in it and places
// it at the right end of the toolbar. A form without these widgets is left
// as it is.
void ShowFormHeader(const WorkingContext& ctx, QWidget* form, QWidget* toolbar);

// Fills a box with the enabled exchanges, in the fixed order.
void FillExchangeList(const WorkingContext& ctx, QComboBox* box);
void FillExchangeList(const WorkingContext& ctx, QListWidget* box);

// The tag of a list view's column header: "Date" or "Number" sorts the
// column by value. Kept on the header item under kColumnTagRole.
inline constexpr int kColumnTagRole = Qt::UserRole;
void setColumnTag(QTreeWidget* list, int column, const QString& tag);
QString columnTag(const QTreeWidget* list, int column);

// The column-click handler of list views: sorts the top-level rows on the
// column, by its tag's kind, descending on the first click and then
// alternating. Cells keep their texts; the rows stay in the new order (the
// list's own sorting is switched off so it does not re-sort them).
void SortListViewByColumn(QTreeWidget* list, int column);
// Connects a list's header clicks to SortListViewByColumn.
void enableColumnSort(QTreeWidget* list);

// Selects the first row, then looks from it for the first row with a cell
// equal to (exact) or containing the text. On a match the row is selected,
// scrolled into view and its number (from 1) returned; else 0 (the first row
// stays selected).
int FindInListView(QTreeWidget* list, const QString& text, bool exact, bool ignoreCase);

// "Fill": adds the five brokerage types; "Set": shows the entry of the type
// (1 to 5; other numbers change nothing). Any other action does nothing.
void BrokerageTypeList(const QString& action, QComboBox* box, int type);

// The rows of a list (a tree widget or a view over a model) as texts, top-level
// rows only, with every column (hidden ones too), as the headers; rows the
// column filter hid are left out. A model that fetches as it scrolls is read
// to its end.
TextTable listViewTexts(const QAbstractItemView* list);
QStringList listViewHeaders(const QAbstractItemView* list);

// The list a control stands for: the control itself, or the list whose
// viewport it is; nothing for any other control.
QAbstractItemView* listOfControl(QWidget* control);

// Copies a list (headers and rows) to a spreadsheet in the installation's
// Export folder and opens it with the desktop's default program. A control
// that is no list is told with kNoListToExport; a file that cannot be
// written ends the export silently.
inline const QString kNoListToExport =
    QStringLiteral("There is no list to export: click in the list you want to copy, then choose Screen Export again.");
void ExportListViewToExcel(const WorkingContext& ctx, Commands& commands, Prompter& prompter, QWidget* control);

// Stops a form from redrawing while a list reloads; redrawing resumes when
// the guard ends, so the list is drawn once. Guards nest: the form's former
// state comes back.
class Freeze {
public:
    Freeze() = default;
    explicit Freeze(QWidget* form) { Form(form); }
    ~Freeze();
    Freeze(const Freeze&) = delete;
    Freeze& operator=(const Freeze&) = delete;

    // Locks this form (a former lock of this guard is lifted first).
    void Form(QWidget* form);
    void release();

private:
    QPointer<QWidget> m_form;
    bool m_wasEnabled = true;
};

} // namespace quillon
