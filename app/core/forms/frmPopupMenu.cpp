#include "frmPopupMenu.h"

#include "SharedForms.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlTableModel>
#include <QTableView>
#include <QTreeView>

#include <cmath>

namespace quillon {

namespace {

// The popup's light grey-blue background (blue D8, green E9, red EC).
const QColor kBackColour(0xEC, 0xE9, 0xD8);

// Where the controls go, in twips; the widths follow the form's width.
constexpr int kListLeft = -10;
constexpr int kListLess = 50;      // the list is the form's width less this
constexpr int kTextLess = 80;      // T is the form's width less this
constexpr int kLabelHeight = 255;
constexpr int kTextTop = 285;
constexpr int kTextHeight = 315;
constexpr int kListTop = 630;
constexpr int kListBottomGap = 435;
constexpr int kButtonBottomGap = 390;
constexpr int kButtonHeight = 345;
constexpr int kButtonWidth = 1000;
constexpr int kOkIndent = 50;      // "Apply" this far in from the list's left edge
constexpr int kCancelIndent = 70;  // "Cancel" ends this far inside the list's right edge

int px(double twips) { return twipsToPixels(twips); }

// A rectangle given in twips, its edges rounded to pixels.
QRect twipsRect(double left, double top, double width, double height) {
    const int x = px(left);
    const int y = px(top);
    return QRect(x, y, std::max(0, px(left + width) - x), std::max(0, px(top + height) - y));
}

QPointer<frmPopupMenu>& openPopup() {
    static QPointer<frmPopupMenu> popup;
    return popup;
}

// The list view a control stands for: the view itself or its viewport.
QAbstractItemView* asListView(QWidget* control) {
    if (!control) return nullptr;
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) return view;
    auto* view = qobject_cast<QAbstractItemView*>(control->parentWidget());
    return view && view->viewport() == control ? view : nullptr;
}

bool rowHidden(QAbstractItemView* view, int row, const QModelIndex& root) {
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isRowHidden(row, root);
    if (auto* table = qobject_cast<QTableView*>(view)) return table->isRowHidden(row);
    if (auto* list = qobject_cast<QListView*>(view)) return list->isRowHidden(row);
    return false;
}

// Hides a row in the view; false when the view cannot hide rows.
bool hideRow(QAbstractItemView* view, int row, const QModelIndex& root) {
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setRowHidden(row, root, true);
        return true;
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->setRowHidden(row, true);
        return true;
    }
    if (auto* list = qobject_cast<QListView*>(view)) {
        list->setRowHidden(row, true);
        return true;
    }
    return false;
}

// A model that fetches as the view scrolls fetches the rest of its rows, so
// the filter sees the whole list. A model that claims more without giving any
// is not asked again.
void fetchAll(QAbstractItemModel* model, const QModelIndex& root) {
    while (model->canFetchMore(root)) {
        const int before = model->rowCount(root);
        model->fetchMore(root);
        if (model->rowCount(root) <= before) break;
    }
}

// Whether removing rows of the model would delete records of a database table
// (a table model, directly or under proxies).
bool removalDeletesRecords(const QAbstractItemModel* model) {
    while (model) {
        if (qobject_cast<const QSqlTableModel*>(model)) return true;
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return false;
}

QString cellText(const QAbstractItemModel* model, int row, int column, const QModelIndex& root) {
    return model->index(row, column, root).data(Qt::DisplayRole).toString();
}

// Makes the list visible and enabled again when the run ends, however it ends.
class ListRestorer {
public:
    explicit ListRestorer(QAbstractItemView* list) : m_list(list) {}
    ~ListRestorer() {
        if (!m_list) return;
        m_list->setVisible(true);
        m_list->setEnabled(true);
        m_list->setFocus();
    }
    ListRestorer(const ListRestorer&) = delete;
    ListRestorer& operator=(const ListRestorer&) = delete;

private:
    QPointer<QAbstractItemView> m_list;
};

// Passes the pointer position of a right-button release over the list's rows
// area on to the screen, in twips relative to the list view.
class FilterMenuHook : public QObject {
public:
    FilterMenuHook(QAbstractItemView* list, std::function<void(double, double)> popup)
        : QObject(list), m_list(list), m_popup(std::move(popup)) {
        setObjectName(QStringLiteral("columnFilterMenuHook"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease || !m_list || watched != m_list->viewport()) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* viewport = m_list->viewport();
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() != Qt::RightButton || !viewport->rect().contains(at) || !m_popup) return false;
        const QPoint inList = viewport->mapTo(m_list, at);
        m_popup(pixelsToTwips(inList.x()), pixelsToTwips(inList.y()));
        return false;
    }

private:
    QPointer<QAbstractItemView> m_list;
    std::function<void(double, double)> m_popup;
};

} // namespace

QStringList columnFilterTexts(QAbstractItemView* list, int column) {
    QStringList texts;
    if (!list || !list->model()) return texts;
    QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    fetchAll(model, root);
    const int rows = model->rowCount(root);
    texts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        if (!rowHidden(list, row, root)) texts.append(cellText(model, row, column, root));
    return texts;
}

bool filterListRows(QAbstractItemView* list, int column, const ColumnFilterRule& rule) {
    if (!list || !list->model()) return false;
    QAbstractItemModel* model = list->model();
    const QPersistentModelIndex root(list->rootIndex());
    bool canRemove = !removalDeletesRecords(model);
    int row = 0;
    int runStart = -1;  // the first of the rows examined and not kept, -1 when none is pending

    // Removes the pending rows [runStart, end) in one go, or hides them when
    // the model will not remove them. False when the list is left in a state
    // the run cannot go on from.
    auto flush = [&](int end) -> bool {
        if (runStart < 0) return true;
        const int first = runStart;
        const int count = end - first;
        runStart = -1;
        if (canRemove) {
            const int before = model->rowCount(root);
            if (model->removeRows(first, count, root)) {
                const int removed = before - model->rowCount(root);
                if (removed == count) {
                    row -= count;
                    return true;
                }
                if (removed != 0) return false;
            }
            canRemove = false;
        }
        for (int r = first; r < end; ++r)
            if (!hideRow(list, r, root)) return false;
        return true;
    };

    try {
        fetchAll(model, root);
        for (; row < model->rowCount(root); ++row) {
            if (rowHidden(list, row, root) || rule.keeps(cellText(model, row, column, root))) {
                if (!flush(row)) return false;
            } else if (runStart < 0) {
                runStart = row;
            }
        }
        return flush(row);
    } catch (...) {
        // The rows found so far still go; the run ends here.
        try {
            flush(row);
        } catch (...) {
        }
        return false;
    }
}

frmPopupMenu::frmPopupMenu(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_L(new QLabel(this)), m_T(new QLineEdit(this)),
      m_lstMenu(new QListWidget(this)), m_cmdOk(new QPushButton(QStringLiteral("Apply"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmPopupMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackColour);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kFilterPopupWidth, kFilterPopupHeight);

    m_L->setObjectName(QStringLiteral("L"));
    QFont bold = m_L->font();
    bold.setBold(true);
    m_L->setFont(bold);
    m_L->setAlignment(Qt::AlignCenter);

    m_T->setObjectName(QStringLiteral("T"));

    m_lstMenu->setObjectName(QStringLiteral("lstMenu"));
    QPalette red = m_lstMenu->palette();
    red.setColor(QPalette::Text, Qt::red);
    m_lstMenu->setPalette(red);
    m_lstMenu->setSelectionMode(QAbstractItemView::SingleSelection);

    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdOk->setAutoDefault(false);
    m_cmdCancel->setAutoDefault(false);

    setTabOrder(m_T, m_lstMenu);
    setTabOrder(m_lstMenu, m_cmdOk);
    setTabOrder(m_cmdOk, m_cmdCancel);

    for (QWidget* w : {static_cast<QWidget*>(m_T), static_cast<QWidget*>(m_lstMenu),
                       static_cast<QWidget*>(m_cmdOk), static_cast<QWidget*>(m_cmdCancel)})
        w->installEventFilter(this);

    connect(m_T, &QLineEdit::textChanged, this, &frmPopupMenu::selectFirstMatch);
    connect(m_lstMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item) m_T->setText(item->text());
    });
    connect(m_lstMenu, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item) applyFilter();
    });
    connect(m_cmdOk, &QPushButton::clicked, this, &frmPopupMenu::applyFilter);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPopupMenu::cancel);

    openPopup() = this;
    layOut();
}

frmPopupMenu::~frmPopupMenu() = default;

frmPopupMenu* frmPopupMenu::shown() { return openPopup().data(); }

void frmPopupMenu::load(QAbstractItemView* list, int column, const QString& cellText) {
    LV = list;
    intColIndex = column;
    m_L->clear();
    m_lstMenu->clear();
    if (list && list->model())
        m_L->setText(list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    m_lstMenu->addItems(distinctColumnValues(columnFilterTexts(list, column), column == 0));
    const QSignalBlocker block(m_T);
    m_T->setText(cellText);
    selectFirstMatch(cellText);
}

void frmPopupMenu::selectFirstMatch(const QString& text) {
    QStringList entries;
    entries.reserve(m_lstMenu->count());
    for (int i = 0; i < m_lstMenu->count(); ++i) entries.append(m_lstMenu->item(i)->text());
    const int row = firstEntryBeginningWith(entries, text);
    if (row < 0) {
        m_lstMenu->clearSelection();
        m_lstMenu->setCurrentRow(-1);
        return;
    }
    m_lstMenu->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_lstMenu->scrollToItem(m_lstMenu->item(row));
}

void frmPopupMenu::applyFilter() {
    if (m_applying) return;
    const ColumnFilterRule rule = columnFilterRule(m_T->text());
    QPointer<QAbstractItemView> list = LV;
    if (rule.closesOnly() || !list) {
        close();
        return;
    }

    m_applying = true;
    QPointer<frmPopupMenu> self(this);
    hide();
    // Let the screen repaint where the popup was before the list is worked on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self) return;
    if (list) {
        ListRestorer restore(list);
        list->setEnabled(false);
        list->setVisible(false);
        m_lstMenu->clear();
        filterListRows(list, intColIndex, rule);
    }
    close();
}

void frmPopupMenu::cancel() {
    if (!m_applying) close();
}

bool frmPopupMenu::handleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        applyFilter();
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return false;
    }
}

bool frmPopupMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != this && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmPopupMenu::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

bool frmPopupMenu::event(QEvent* event) {
    // Losing activation (a click elsewhere) closes the popup without filtering.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) cancel();
    return QWidget::event(event);
}

void frmPopupMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layOut();
    m_T->setFocus(Qt::PopupFocusReason);
    SelectAllText(m_T);
}

void frmPopupMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void frmPopupMenu::layOut() {
    const double formWidth = pixelsToTwips(width());
    const double formHeight = pixelsToTwips(height());
    const double listWidth = formWidth - kListLess;
    const double listRight = kListLeft + listWidth;

    m_lstMenu->setGeometry(twipsRect(kListLeft, kListTop, listWidth, formHeight - kListTop - kListBottomGap));
    m_L->setGeometry(twipsRect(0, 0, listWidth, kLabelHeight));
    m_T->setGeometry(twipsRect(kListLeft, kTextTop, formWidth - kTextLess, kTextHeight));
    const double buttonTop = formHeight - kButtonBottomGap;
    m_cmdOk->setGeometry(twipsRect(kListLeft + kOkIndent, buttonTop, kButtonWidth, kButtonHeight));
    m_cmdCancel->setGeometry(
        twipsRect(listRight - kCancelIndent - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight));
}

void ShowColumnFilterPopup(double x, double y, QWidget* listView) {
    QAbstractItemView* view = asListView(listView);
    if (!view || !view->model() || !std::isfinite(x) || !std::isfinite(y)) return;

    // The point in pixels, and the cell under it (the rows area only: the
    // header and the space below the last row hold no cell).
    const QPoint at(twipsToPixels(x), twipsToPixels(y));
    QWidget* viewport = view->viewport();
    const QPoint inViewport = viewport->mapFrom(view, at);
    if (!viewport->rect().contains(inViewport)) return;
    const QModelIndex index = view->indexAt(inViewport);
    if (!index.isValid() || index.parent() != view->rootIndex()) return;

    if (frmPopupMenu* open = frmPopupMenu::shown()) open->close();

    auto* popup = new frmPopupMenu(view);
    const QPoint global = view->mapToGlobal(at);
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) screen = view->screen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(global, QSize(kFilterPopupWidth, kFilterPopupHeight));
    popup->setGeometry(columnFilterPopupRect(global, workArea));
    popup->load(view, index.column(), index.data(Qt::DisplayRole).toString());
    popup->show();
}

void attachColumnFilterMenu(QAbstractItemView* listView, std::function<void(double x, double y)> popup) {
    if (!listView) return;
    listView->setContextMenuPolicy(Qt::PreventContextMenu);
    // Attached again: the new callback replaces the old one.
    delete listView->findChild<QObject*>(QStringLiteral("columnFilterMenuHook"), Qt::FindDirectChildrenOnly);
    auto* hook = new FilterMenuHook(listView, std::move(popup));
    listView->viewport()->installEventFilter(hook);
}

} // namespace quillon
