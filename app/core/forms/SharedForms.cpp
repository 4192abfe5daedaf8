/*
 * Gives list and entry screens their shared widget work: a title and year header, exchange and
 * brokerage-type boxes, sorting and searching of tree lists, a redraw lock and the copy of a list
 * to a spreadsheet. The header is built by createFormHeader and filled by ShowFormHeader, which
 * find its parts by object name, so those names tie the two together. Sorting keeps its state on
 * the list widget itself, in a property and in the header tags, so lists do not affect each other.
 * Export resolves the control to a list, reads headers and rows through the model, and passes both
 * on. Most functions accept a null widget and then do nothing.
 */
#include "SharedForms.h"

#include "SpreadsheetExport.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

// The gap between the header and the toolbar's right end.
constexpr int kHeaderMargin = 7;

// Where the list's current sort order is kept between clicks.
const char* const kSortOrderProperty = "quillonSortOrder";

// Measures the labels afresh on each call, so it can run again after a text change or a toolbar
// resize.
void placeHeader(QWidget* picHead, QWidget* toolbar) {
    auto* lblHead = picHead->findChild<QLabel*>(QStringLiteral("lblHead"));
    auto* lblCurrYear = picHead->findChild<QLabel*>(QStringLiteral("lblCurrYear"));
    if (!lblHead || !lblCurrYear) return;
    lblHead->adjustSize();
    lblCurrYear->adjustSize();
    const int width = std::max(lblHead->width(), lblCurrYear->width());
    // bottom() is the last row inside a rectangle, hence the + 1. The height can only grow here,
    // because the present height takes part in the maximum.
    const int height = std::max({picHead->height(), lblHead->geometry().bottom() + 1,
                                 lblCurrYear->geometry().bottom() + 1});
    picHead->resize(width, height);
    if (toolbar) {
        QWidget* parent = picHead->parentWidget();
        // The toolbar's right end is needed in the coordinates of picHead's parent. When the
        // toolbar is that parent its width is already the answer; otherwise the point goes through
        // global coordinates, as the two may sit in different containers.
        int right = toolbar->width();
        if (parent && parent != toolbar)
            right = parent->mapFromGlobal(toolbar->mapToGlobal(QPoint(toolbar->width(), 0))).x();
        // With the right end at 800 and a header 120 wide, x becomes 800 - 120 - 7 = 673.
        picHead->move(right - width - kHeaderMargin, picHead->y());
    }
    lblHead->move(width - lblHead->width(), lblHead->y());
    lblCurrYear->move(width - lblCurrYear->width(), lblCurrYear->y());
}

// Keeps the header at the toolbar's right end when the toolbar is resized.
class HeaderPlacer : public QObject {
public:
    // Owned by picHead, so it goes away with the header. The object name is what ShowFormHeader
    // looks for to avoid installing a second one.
    HeaderPlacer(QWidget* picHead, QWidget* toolbar) : QObject(picHead), m_picHead(picHead), m_toolbar(toolbar) {
        setObjectName(QStringLiteral("headerPlacer"));
        toolbar->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_toolbar && event->type() == QEvent::Resize && m_picHead) placeHeader(m_picHead, m_toolbar);
        // The event is only observed: returning true would keep the resize from the toolbar
        // itself.
        return false;
    }
    QPointer<QWidget> m_picHead;
    QPointer<QWidget> m_toolbar;
};

} // namespace

void SelectAllText(QWidget* control) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit) {
        // A combo box that is not editable has no line edit, so it ends at the null check below.
        if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
    }
    if (!edit) return;
    // With a mask, text() can leave out blanks that displayText() shows, so its length could stop
    // short of the end.
    const qsizetype length = edit->inputMask().isEmpty() ? edit->text().size() : edit->displayText().size();
    edit->setSelection(0, static_cast<int>(length));
}

QWidget* createFormHeader(QWidget* parent, const QString& title) {
    auto* picHead = new QWidget(parent);
    picHead->setObjectName(QStringLiteral("picHead"));
    auto* lblHead = new QLabel(title, picHead);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    QFont headFont = lblHead->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.25);
    lblHead->setFont(headFont);
    lblHead->adjustSize();
    auto* lblCurrYear = new QLabel(picHead);
    lblCurrYear->setObjectName(QStringLiteral("lblCurrYear"));
    QFont yearFont = lblCurrYear->font();
    yearFont.setBold(true);
    lblCurrYear->setFont(yearFont);
    // The year goes directly below the title, so the title must have its final font and size
    // before this.
    lblCurrYear->move(0, lblHead->height());
    lblCurrYear->adjustSize();
    picHead->resize(std::max(lblHead->width(), lblCurrYear->width()), lblHead->height() + lblCurrYear->height());
    return picHead;
}

void ShowFormHeader(const WorkingContext& ctx, QWidget* form, QWidget* toolbar) {
    if (!form) return;
    auto* picHead = form->findChild<QWidget*>(QStringLiteral("picHead"));
    if (!picHead) return;
    auto* lblCurrYear = picHead->findChild<QLabel*>(QStringLiteral("lblCurrYear"));
    if (!lblCurrYear) return;
    // Hidden while its text, size and place change, so the steps in between are not seen.
    picHead->hide();
    lblCurrYear->setText(GetYearPeriodText(ctx).toUpper());
    placeHeader(picHead, toolbar);
    // This runs each time the header is shown; without the check every call would add another
    // event filter for the same work.
    if (toolbar && !picHead->findChild<QObject*>(QStringLiteral("headerPlacer"), Qt::FindDirectChildrenOnly))
        new HeaderPlacer(picHead, toolbar);
    picHead->show();
    picHead->raise();
}

void FillExchangeList(const WorkingContext& ctx, QComboBox* box) {
    if (!box) return;
    box->clear();
    box->addItems(exchangeList(ctx.vExchangeFlags));
}

void FillExchangeList(const WorkingContext& ctx, QListWidget* box) {
    if (!box) return;
    box->clear();
    box->addItems(exchangeList(ctx.vExchangeFlags));
}

void setColumnTag(QTreeWidget* list, int column, const QString& tag) {
    if (list) list->headerItem()->setData(column, kColumnTagRole, tag);
}

QString columnTag(const QTreeWidget* list, int column) {
    return list ? list->headerItem()->data(column, kColumnTagRole).toString() : QString();
}

void SortListViewByColumn(QTreeWidget* list, int column) {
    if (!list || column < 0 || column >= list->columnCount()) return;
    const SortKind kind = sortKindOfTag(columnTag(list, column));
    // One order is kept for the whole list, not one per column: a click on another column
    // continues the alternation. No stored value means no click has been handled yet.
    const QVariant kept = list->property(kSortOrderProperty);
    const std::optional<Qt::SortOrder> current =
        kept.isValid() ? std::optional<Qt::SortOrder>(static_cast<Qt::SortOrder>(kept.toInt())) : std::nullopt;
    const Qt::SortOrder order = nextSortOrder(current);

    // The view's own sorting would order the rows again by their texts.
    // Switching it off also makes the header unclickable: it must stay clickable.
    if (list->isSortingEnabled()) list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);

    QTreeWidgetItem* root = list->invisibleRootItem();
    const int count = root->childCount();
    // Taking the rows out of the tree loses the current item, selection and expansion, so they are
    // noted first and put back after the move.
    QTreeWidgetItem* currentItem = list->currentItem();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    QList<QTreeWidgetItem*> expanded;
    for (int i = 0; i < count; ++i)
        if (root->child(i)->isExpanded()) expanded << root->child(i);

    // Sort the row numbers by the cells, then move the rows once.
    TextTable numbered;
    numbered.reserve(count);
    // Each entry pairs the cell text with its old row number. Cells "5", "12", "7" sorted
    // downwards as numbers leave the row numbers 1, 2, 0, the order in which the items are then
    // picked.
    for (int i = 0; i < count; ++i) numbered.append({root->child(i)->text(column), QString::number(i)});
    sortTable(numbered, 0, kind, order);
    // The items belong to no tree until addChildren takes them back, so each row number must come
    // through the sort exactly once.
    const QList<QTreeWidgetItem*> rows = root->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(count);
    for (const QStringList& r : numbered) sorted.append(rows.at(r.at(1).toInt()));
    root->addChildren(sorted);
    for (QTreeWidgetItem* item : expanded) item->setExpanded(true);
    // NoUpdate moves only the current item; the selection is restored separately in the next step.
    if (currentItem) list->setCurrentItem(currentItem, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);

    list->header()->setSortIndicator(column, order);
    list->header()->setSortIndicatorShown(true);
    list->setProperty(kSortOrderProperty, static_cast<int>(order));
}

void enableColumnSort(QTreeWidget* list) {
    if (!list) return;
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    // Call this once per list: a second connection would sort twice per click and turn the order
    // back. The list is the context object, so the connection ends with it.
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list,
                     [list](int column) { SortListViewByColumn(list, column); });
}

int FindInListView(QTreeWidget* list, const QString& text, bool exact, bool ignoreCase) {
    if (!list) return 0;
    const int count = list->topLevelItemCount();
    if (count == 0) return 0;
    // Replaces the former selection with the whole row instead of adding to it.
    const auto select = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    list->setCurrentItem(list->topLevelItem(0), 0, select);
    const int columns = list->columnCount();
    for (int r = 0; r < count; ++r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        for (int c = 0; c < columns; ++c) {
            if (!cellMatches(item->text(c), text, exact, ignoreCase)) continue;
            list->scrollToItem(item);
            list->setCurrentItem(item, 0, select);
            return r + 1;
        }
    }
    return 0;
}

void BrokerageTypeList(const QString& action, QComboBox* box, int type) {
    if (!box) return;
    if (action == QLatin1String("Fill")) {
        // Entries are appended without clearing, so the box should be empty beforehand.
        box->addItems(brokerageTypeEntries());
    } else if (action == QLatin1String("Set")) {
        const QString entry = brokerageTypeEntry(type);
        if (!entry.isEmpty()) box->setCurrentText(entry);
    }
}

// Every column of the list, a hidden one too, in the list's own order: the
// copy holds what the list holds, not only what the screen shows.
QStringList listViewHeaders(const QAbstractItemView* list) {
    QStringList headers;
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model) return headers;
    for (int c = 0; c < model->columnCount(list->rootIndex()); ++c)
        headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headers;
}

// Rows that the column filter hid are off the list; hidden columns are not.
TextTable listViewTexts(const QAbstractItemView* list) {
    TextTable rows;
    QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model) return rows;
    const QModelIndex root = list->rootIndex();
    while (model->canFetchMore(root)) model->fetchMore(root);
    const auto* tree = qobject_cast<const QTreeView*>(list);
    const int columns = model->columnCount(root);
    // Counted only after the fetch loop, since fetching adds rows.
    rows.reserve(model->rowCount(root));
    for (int r = 0; r < model->rowCount(root); ++r) {
        // Only tree views are asked about hidden rows; any other view gives all its rows.
        if (tree && tree->isRowHidden(r, root)) continue;
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) cells << model->data(model->index(r, c, root), Qt::DisplayRole).toString();
        rows.append(cells);
    }
    return rows;
}

QAbstractItemView* listOfControl(QWidget* control) {
    if (auto* list = qobject_cast<QAbstractItemView*>(control)) return list;
    if (!control) return nullptr;
    // Mouse and context-menu events of a scrolling view arrive at its viewport, a child widget, so
    // the parent is tried too.
    auto* view = qobject_cast<QAbstractItemView*>(control->parentWidget());
    return view && view->viewport() == control ? view : nullptr;
}

void ExportListViewToExcel(const WorkingContext& ctx, Commands& commands, Prompter& prompter, QWidget* control) {
    const QAbstractItemView* list = listOfControl(control);
    if (!list || !list->model()) {
        prompter.message(kNoListToExport, Icon::Information, kAppTitle);
        return;
    }
    exportToSpreadsheet(ctx.installFolder, commands, prompter, listViewHeaders(list), listViewTexts(list));
}

Freeze::~Freeze() { release(); }

void Freeze::Form(QWidget* form) {
    // Must come before the new state is read: locking the same form again would otherwise record
    // this guard's own lock as the former state.
    release();
    if (!form) return;
    m_form = form;
    // The widget's own lock, not the one it takes from a locked parent: a
    // child locked inside its parent's lock gets its updates back with the
    // parent's.
    m_wasEnabled = !form->testAttribute(Qt::WA_ForceUpdatesDisabled);
    form->setUpdatesEnabled(false);
}

void Freeze::release() {
    // An inner guard on an already locked form recorded false and leaves it locked; the outer one
    // recorded true and unlocks it. A form deleted meanwhile has nulled the pointer and is
    // skipped.
    if (m_form) m_form->setUpdatesEnabled(m_wasEnabled);
    m_form = nullptr;
}

} // namespace quillon
