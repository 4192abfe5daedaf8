/*
 * Lets the user pick one row of a database list by typing into a search box. Each showing runs
 * activate, which finds the mode from the window caption, loads the rows and puts them behind the
 * grid through a small read-only model. Typing moves the grid's current row, and Enter copies that
 * row into the working context. The code and name there are cleared on activation and on each way
 * out, so a cancelled list leaves no old answer behind.
 */
#include "frmList.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Twips to pixels, rounded to the nearest for values of 0 and up: 4572 gives 4579 / 15 = 305,
// where plain division would give 304.
int twips(int value) { return (value + 7) / 15; }

constexpr int kFormWidth = 4644;
constexpr int kControlWidth = 4572;
constexpr int kGridHeight = 4320;

} // namespace

// The shown columns of the list rows, read only.
class ListRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps only the pointer to the rows, so they must stay alive and unchanged until the next
    // reset. The mode is read here and not kept. A mode needs rows with it, as they are
    // dereferenced to find each column; two null pointers empty the model.
    void reset(const ListRows* rows, const ListMode* mode) {
        beginResetModel();
        m_rows = rows;
        m_columns.clear();
        m_headers.clear();
        if (mode) {
            for (const ListColumn& c : mode->columns) {
                m_columns << rows->column(c.field);
                m_headers << c.header;
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_rows ? 0 : m_rows->size();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !m_rows || !index.isValid())
            return {};
        // A field that was not found, or a row too short for it, shows as an empty cell.
        const int c = m_columns.value(index.column(), -1);
        const QStringList& row = m_rows->rows.at(index.row());
        return c >= 0 && c < row.size() ? row.at(c) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const ListRows* m_rows = nullptr;
    QList<int> m_columns;
    QStringList m_headers;
};

frmList::frmList(WorkingContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_search(new QLineEdit(this)), m_grid(new QTableView(this)), m_model(new ListRowsModel(this)) {
    setObjectName(QStringLiteral("frmList"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    m_search->setObjectName(QStringLiteral("txtSearch"));
    QPalette pal = m_search->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 192));
    m_search->setPalette(pal);
    m_search->setFixedWidth(twips(kControlWidth));

    m_grid->setObjectName(QStringLiteral("grdList"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the grid for the next control instead of moving from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setFixedSize(twips(kControlWidth), twips(kGridHeight));

    auto* layout = new QVBoxLayout(this);
    // Half of what the form is wider than its controls: (310 - 305) / 2 = 2 pixels.
    const int side = (twips(kFormWidth) - twips(kControlWidth)) / 2;
    layout->setContentsMargins(side, side, side, side);
    layout->setSpacing(side);
    layout->addWidget(m_search);
    layout->addWidget(m_grid);
    setFixedSize(twips(kFormWidth), layout->sizeHint().height());

    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &frmList::search);
}

frmList::~frmList() = default;

// When the caption matches no mode, the mode and rows of the previous activation stay in use;
// before any match the list is empty.
void frmList::activate() {
    m_ctx.vListCode.clear();
    m_ctx.vListName.clear();

    if (const ListMode* mode = listModeForCaption(windowTitle())) {
        m_mode = mode;
        // The model points at m_rows, so it is emptied before the rows are replaced; otherwise the
        // grid could read them halfway through the change.
        m_model->reset(nullptr, nullptr);
        m_rows = loadListRows(m_ctx.vDb.get(), *mode, vListFilter);
        m_model->reset(&m_rows, mode);
        for (int i = 0; i < mode->columns.size(); ++i)
            m_grid->setColumnWidth(i, twips(mode->columns.at(i).widthTwips));
    }

    // An empty search box and the first row current.
    const QSignalBlocker block(m_search);
    // Clearing an empty box sends no signal, so the search is called directly below. The blocker
    // keeps a filled box from searching twice.
    m_search->clear();
    search(QString());
    m_search->setFocus();
}

int frmList::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Runs on each change of the text. When no row matches, the current row stays where it was, and
// Enter still takes it.
void frmList::search(const QString& text) {
    if (!m_mode)
        return;
    const int row = findListRow(m_rows, *m_mode, text);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, 0);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index, QAbstractItemView::PositionAtTop);
}

// The old answer goes first, so that nothing stale remains if no row is taken. The dialog is
// accepted even when there is no mode.
void frmList::choose() {
    m_ctx.vListCode.clear();
    m_ctx.vListName.clear();
    if (m_mode)
        takeListRow(m_ctx, *m_mode, m_rows, currentRow());
    accept();
}

void frmList::leave() {
    m_ctx.vListCode.clear();
    m_ctx.vListName.clear();
    reject();
}

bool frmList::handleKey(QObject* source, QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: the first empties the box, whose signal searches again for the
        // empty text, and the next leaves the list.
        if (!m_search->text().isEmpty())
            m_search->clear();
        else
            leave();
        return true;
    case Qt::Key_Down:
        // Only a plain Down in the search box moves the focus to the grid; in the grid itself the
        // key is left to move the row.
        if (source == m_search && event->modifiers() == Qt::NoModifier) {
            m_grid->setFocus();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Sees the keys before the box and the grid do, so Enter and Esc act the same in both.
bool frmList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_search || watched == m_grid)) {
        if (handleKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmList::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(this, event))
        QDialog::keyPressEvent(event);
}

void frmList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmList::closeEvent(QCloseEvent* event) {
    // Enter and Esc leave the filter in place for the next showing; only this path drops it.
    vListFilter = SqlCondition();
    m_ctx.vListCode.clear();
    m_ctx.vListName.clear();
    QDialog::closeEvent(event);
}

} // namespace quillon
