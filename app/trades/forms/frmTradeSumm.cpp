/*
 * Shows the share accounting workspace: the trade register, the charges register and a summary in
 * one list, chosen by vDispState. The boxes are checked one by one, criteria() collects them, and
 * SetDataSource fills SaudaListModel. For the registers the model holds the full id list and reads
 * rows from the database block by block; for the summary it holds complete rows. Buttons and
 * function keys both go through press, and the pop-up menu items arrive through the callbacks that
 * registerTradeSummScreens connects to the main window. A preset or a settlement must be taken
 * before the dates can pass their range checks.
 */
#include "frmTradeSumm.h"

#include "GridColumns.h"
#include "KeepScreen.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterScreen.h"
#include "SharedForms.h"
#include "TradeDelete.h"
#include "TradeEntryHook.h"
#include "VB.h"
#include "frmNDScrip.h"
#include "frmProgressMeter.h"
#include "frmSeriesSplit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon::trades {

namespace {

// Default gives an invalid colour; data() tests for Default first and leaves such cells to the
// view's own colour.
QColor colourOf(Tone tone) {
    switch (tone) {
    case Tone::Green: return QColor(0, 255, 0);
    case Tone::Magenta: return QColor(255, 0, 255);
    case Tone::Orange: return QColor(255, 128, 0);
    case Tone::Red: return QColor(255, 0, 0);
    case Tone::Blue: return QColor(0, 0, 255);
    case Tone::Default: break;
    }
    return {};
}

// Rounds to the nearest pixel at 15 twips each: 1000 gives 67, where plain division would give 66.
// A width of 0 stays 0, which showColumns takes as hidden.
int twips(int t) { return (t + 7) / 15; }

// A sort key for the summary's rows by a column's tag.
QString sortKey(const QString& text, const QString& tag) {
    if (tag == u"Number") {
        // Shifting and zero-padding make text order equal number order. As plain text "10" sorts
        // before "9"; here they end in ...010 and ...009, and -5 becomes 999999999999995, still
        // below both.
        const double v = vb::Val(text) + 1e15;  // non-negative, then fixed width
        return QStringLiteral("%1").arg(v, 30, 'f', 6, QLatin1Char('0'));
    }
    // A year-first date sorts correctly as text; the day-first form shown in the cell would not.
    if (tag == u"Date") return vb::toIsoDate(text);
    return text.toUpper();
}

const QString kHelpNormal = QStringLiteral("background-color: #000080; color: white;");
const QString kHelpShown = QStringLiteral("background-color: #ff0000; color: white;");

} // namespace

// ---------------------------------------------------------------- model

SaudaListModel::SaudaListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Empties everything, columns included, within one model reset, so the view drops its indexes
// before the lists behind them go.
void SaudaListModel::clear() {
    beginResetModel();
    m_columns.clear();
    m_ids.clear();
    m_marks.clear();
    m_rows.clear();
    m_fetch = {};
    m_sortIds = {};
    m_checkable = false;
    endResetModel();
}

// Has to come before setKeyed or setRows: it throws away the rows and the fetch function, because
// cells laid out for the old columns mean nothing under the new ones.
void SaudaListModel::setColumns(const QList<RegisterColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_ids.clear();
    m_marks.clear();
    m_rows.clear();
    m_fetch = {};
    endResetModel();
}

// Takes the whole ordered id list but no rows, so the view is empty until fetchMore reads the
// first block. m_marks runs parallel to m_ids with one entry per id: 0 is untouched, 1 ticked, 2
// unticked again. All start at 0.
void SaudaListModel::setKeyed(QVector<qint64> ids, FetchRows fetch, SortIds sortIds) {
    beginResetModel();
    m_ids = std::move(ids);
    m_marks.assign(size_t(m_ids.size()), 0);
    m_rows.clear();
    m_fetch = std::move(fetch);
    m_sortIds = std::move(sortIds);
    endResetModel();
}

// The other mode, with all rows in memory. Ids, marks and both database functions are dropped, so
// nothing of an earlier register can be fetched or sorted into this list.
void SaudaListModel::setRows(QList<RegisterRow> rows) {
    beginResetModel();
    m_ids.clear();
    m_marks.clear();
    m_fetch = {};
    m_sortIds = {};
    m_rows = std::move(rows);
    endResetModel();
}

// Counts the ids in the keyed mode, so it includes rows not read yet; rowCount gives only those
// loaded. Titles and button states need this number.
int SaudaListModel::total() const { return keyed() ? int(m_ids.size()) : int(m_rows.size()); }

// Works for a keyed row that has not been loaded, since the ids are complete. 0 stands for no such
// row.
qint64 SaudaListModel::rowId(int row) const {
    if (keyed()) return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

// Sees loaded rows only. Any bad row or column gives an empty text, which lets callers pass the -1
// of a column they did not find.
QString SaudaListModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].cells.size()) return {};
    return m_rows[row].cells[column].text;
}

// Changes only the copy in memory and repaints the cell; nothing is written to the database from
// here.
void SaudaListModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].cells.size()) return;
    m_rows[row].cells[column].text = text;
    emit dataChanged(index(row, column), index(row, column));
}

// Sends no signal to the view, so it is set before rows are fetched; SetDataSource keeps that
// order.
void SaudaListModel::setCheckable(bool on) { m_checkable = on; }

bool SaudaListModel::ticked(int row) const {
    return keyed() && row >= 0 && size_t(row) < m_marks.size() && m_marks[size_t(row)] == 1;
}

// Unticking stores 2 rather than 0, so data() can colour a row that was ticked once differently
// from one never touched. A row beyond the loaded ones keeps its mark but has no index to repaint.
// tickChanged is not sent here, only from setData.
void SaudaListModel::setTicked(int row, bool on) {
    if (!keyed() || row < 0 || size_t(row) >= m_marks.size()) return;
    m_marks[size_t(row)] = on ? 1 : 2;
    if (row < m_rows.size()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Marks every id, loaded or not. With 5000 ids and one block on screen, all 5000 are ticked and
// tickedRows returns them all; only the loaded rows are repainted.
void SaudaListModel::setAllTicked(bool on) {
    if (!keyed()) return;
    std::fill(m_marks.begin(), m_marks.end(), char(on ? 1 : 2));
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

// Pairs each ticked id with its position in the full list, in list order. The positions go stale
// as soon as the list is sorted or rows are removed.
QVector<QPair<qint64, int>> SaudaListModel::tickedRows() const {
    QVector<QPair<qint64, int>> out;
    for (size_t i = 0; i < m_marks.size(); ++i)
        if (m_marks[i] == 1) out.push_back({m_ids[int(i)], int(i)});
    return out;
}

// Rebuilds the three lists in one reset, since the ids may be scattered. The loaded rows are the
// head of the id list and must stay so: with ids 11, 12, 13, 14 and two rows loaded, removing 12
// leaves ids 11, 13, 14 and the row of 11. The caller fetches more afterwards.
void SaudaListModel::removeIds(const QSet<qint64>& ids) {
    if (ids.isEmpty()) return;
    beginResetModel();
    if (keyed()) {
        QVector<qint64> keptIds;
        std::vector<char> keptMarks;
        QList<RegisterRow> keptRows;
        keptIds.reserve(m_ids.size());
        for (int i = 0; i < m_ids.size(); ++i) {
            if (ids.contains(m_ids[i])) continue;
            keptIds.push_back(m_ids[i]);
            keptMarks.push_back(m_marks[size_t(i)]);
            if (i < m_rows.size()) keptRows << m_rows[i];
        }
        m_ids = std::move(keptIds);
        m_marks = std::move(keptMarks);
        m_rows = std::move(keptRows);
    } else {
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                    [&](const RegisterRow& r) { return ids.contains(r.id); }),
                     m_rows.end());
    }
    endResetModel();
}

// Reports loaded rows only; the view learns of the rest through canFetchMore. A valid parent has
// no children because the table is flat.
int SaudaListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int SaudaListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SaudaListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const RegisterRow& row = m_rows[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return c < row.cells.size() ? row.cells[c].text : QString();
    case Qt::ForegroundRole: {
        // In the tick column a touched row's mark takes precedence over the cell's tone: red for
        // ticked, blue for unticked again. An untouched row falls through to the tone.
        if (keyed() && c == kTickColumn && size_t(index.row()) < m_marks.size() && m_marks[size_t(index.row())])
            return QColor(m_marks[size_t(index.row())] == 1 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        if (c < row.cells.size() && row.cells[c].tone != Tone::Default) return colourOf(row.cells[c].tone);
        return {};
    }
    case Qt::FontRole:
        if (c < row.cells.size() && row.cells[c].bold) {
            QFont f;
            f.setPointSize(8);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return c < m_columns.size() ? QVariant(int(m_columns[c].alignment)) : QVariant();
    case Qt::CheckStateRole:
        if (m_checkable && keyed() && c == 0) return ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::UserRole:
        return rowId(index.row());
    default:
        return {};
    }
}

// The route of a user's click on a check box. It sends tickChanged on top of the repaint, and the
// form answers by selecting or deselecting the row.
bool SaudaListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !m_checkable || !keyed() || index.column() != 0) return false;
    const bool on = value.toInt() == Qt::Checked;
    setTicked(index.row(), on);
    emit tickChanged(index.row(), on);
    return true;
}

// The same three conditions as in data() and setData; if they drift apart, a box could be drawn
// that cannot be clicked.
Qt::ItemFlags SaudaListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0 && m_checkable && keyed()) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SaudaListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].caption;
    if (role == Qt::UserRole) return m_columns[section].tag;
    return {};
}

bool SaudaListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && keyed() && m_rows.size() < m_ids.size();
}

// Appends one block per call and keeps ids, marks and rows aligned by position. Suppose 100 rows
// are loaded and 3 of the next 50 ids no longer exist: those 3 ids leave the list, and 47 rows are
// inserted as rows 100 to 146.
void SaudaListModel::fetchMore(const QModelIndex& parent) {
    while (canFetchMore(parent)) {
        const int loaded = int(m_rows.size());
        const QVector<qint64> block = m_ids.mid(loaded, kBlock);
        QList<RegisterRow> rows;
        try {
            rows = m_fetch(block);
        } catch (const DbError& e) {
            // The view asks for rows from its own events: nothing may be
            // thrown through them. The list ends where it could be read.
            m_ids.resize(loaded);
            // The marks are cut to the same length as the ids, or tickedRows would read past the
            // end of m_ids. canFetchMore is then false, so the view does not repeat the failing
            // read.
            m_marks.resize(size_t(loaded));
            emit fetchFailed(e.text());
            return;
        }
        if (rows.size() != block.size()) {
            // Rows deleted meanwhile (another workstation) leave the list.
            QSet<qint64> found;
            for (const RegisterRow& r : rows) found.insert(r.id);
            // The loaded head and the ids after this block are kept as they are. Only ids inside
            // the block that came back without a row are dropped, each together with its mark.
            QVector<qint64> ids = m_ids.mid(0, loaded);
            std::vector<char> marks(m_marks.begin(), m_marks.begin() + loaded);
            for (int i = loaded; i < m_ids.size(); ++i) {
                if (i < loaded + block.size() && !found.contains(m_ids[i])) continue;
                ids.push_back(m_ids[i]);
                marks.push_back(m_marks[size_t(i)]);
            }
            m_ids = std::move(ids);
            m_marks = std::move(marks);
        }
        // The whole block had been deleted. The id list is shorter now, so the loop tries the next
        // block and must end; returning here would leave the view with no new rows.
        if (rows.isEmpty()) continue;
        beginInsertRows({}, loaded, loaded + int(rows.size()) - 1);
        // Rows are appended as they come, so the fetch function has to return them in the order of
        // the ids it was given. Otherwise rowId would name a different trade from the one shown.
        m_rows += rows;
        endInsertRows();
        return;
    }
}

// Accepts a range of loaded rows only and takes the same positions out of ids and marks, so that
// all three lists keep lining up.
bool SaudaListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size()) return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.remove(row, count);
    if (keyed()) {
        m_ids.remove(row, count);
        m_marks.erase(m_marks.begin() + row, m_marks.begin() + row + count);
    }
    endRemoveRows();
    return true;
}

// A keyed list is sorted by asking the database for its ids again, because most rows may not be
// loaded. A summary is sorted in memory.
void SaudaListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size()) return;
    if (keyed()) {
        if (!m_sortIds) return;
        // setKeyed sets all marks back to 0, so they are saved by id; positions would be useless
        // after the sort. Ids that are new since the last read start untouched.
        QHash<qint64, char> marks;
        for (int i = 0; i < m_ids.size(); ++i)
            if (m_marks[size_t(i)]) marks.insert(m_ids[i], m_marks[size_t(i)]);
        // This call can throw, and it comes before any change to the model, so after a failure the
        // old list is still whole.
        QVector<qint64> ids = m_sortIds({column, order});
        FetchRows fetch = m_fetch;
        SortIds sortIds = m_sortIds;
        setKeyed(std::move(ids), std::move(fetch), std::move(sortIds));
        // The marks go back before the first block is fetched, so its rows appear with their ticks
        // already right.
        for (int i = 0; i < m_ids.size(); ++i)
            if (const auto it = marks.constFind(m_ids[i]); it != marks.cend()) m_marks[size_t(i)] = *it;
        fetchMore({});
        return;
    }
    const QString tag = m_columns[column].tag;
    beginResetModel();
    // Equal keys keep their earlier order, so sorting by one column and then another gives a
    // two-level sort. Descending swaps the operands instead of negating the result, because
    // negation would call equal rows smaller than each other.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const RegisterRow& a, const RegisterRow& b) {
        const QString ka = sortKey(a.cells.value(column).text, tag), kb = sortKey(b.cells.value(column).text, tag);
        return order == Qt::AscendingOrder ? ka < kb : kb < ka;
    });
    endResetModel();
}

// ---------------------------------------------------------------- form

const QString frmTradeSumm::kLegend = QStringLiteral(
    "F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | F7 - DISPLAY | F11 - ALL/ZERO | ALT+P - PRINT | ALT+R - RETURN");

frmTradeSumm::frmTradeSumm(WorkingContext& ctx, Services services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services), m_model(new SaudaListModel(this)) {
    // Creates the widgets first: everything below reads or fills boxes through the member pointers
    // set there.
    build();
    m_runDialog = [](QDialog* d) { d->exec(); };
    m_makeProgress = [] { return std::unique_ptr<Progress>(new frmProgressMeter(nullptr)); };
    const masters::PickList pick = masters::listPicker(ctx, this);
    m_pickList = pick;
    m_pickDate = masters::datePicker(ctx, services.clock, this);

    // On load: the company's exchanges with the current one chosen, the
    // trade kinds, and the current settlement when the exchange has it.
    FillExchangeList(m_ctx, cmbExchange);
    // findText gives -1 when the company lacks the current exchange; the first entry is chosen
    // then.
    cmbExchange->setCurrentIndex(qMax(0, cmbExchange->findText(m_ctx.vExCode, Qt::MatchFixedString)));
    cmbTrade->addItems({QStringLiteral("All"), QStringLiteral("Trade"), QStringLiteral("Exercise"),
                        QStringLiteral("C/f"), QStringLiteral("B/f"), QStringLiteral("Split")});
    try {
        fillSettlements();
        for (const SettlementInfo& s : m_settlements)
            if (s.code.compare(m_ctx.vSettCode, Qt::CaseInsensitive) == 0) takeSettlement(s);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
    // Nothing is listed yet, so Edit and Delete start disabled until a register shows rows.
    setRegisterButtons(false);
    masters::previewKeys(this, this);
}

frmTradeSumm::~frmTradeSumm() = default;

void frmTradeSumm::build() {
    setObjectName(QStringLiteral("frmTradeSumm"));
    setWindowTitle(QStringLiteral("Share Accounting"));

    tlbTrade = masters::makeToolbar(
        this, QStringLiteral("tlbTrade"),
        {{QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)")},
         {QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)")},
         {QStringLiteral("Delete"), QStringLiteral("Del"), QStringLiteral("Delete (Alt+D)")},
         {},
         {QStringLiteral("Display"), QStringLiteral("Disp"), QStringLiteral("Display (F7)")},
         {QStringLiteral("SSplit"), QStringLiteral("Splt"), QStringLiteral("Series Split Process (F8)")},
         {QStringLiteral("NDScp"), QStringLiteral("N.D."), QStringLiteral("No-Delivery Marking (F6)")},
         {QStringLiteral("Print"), QStringLiteral("Prnt"), QStringLiteral("Print (Alt+P)")},
         {},
         {QStringLiteral("Exit"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)")}},
        m_buttons);
    // A button click goes through press, as the function keys do, so both obey the same enabled
    // check.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const QString key = it.key();
        connect(*it, &QAction::triggered, this, [this, key] { press(key); });
    }
    createFormHeader(this, QStringLiteral("SHARE ACCOUNTING"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picSaudReg"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(6, 4, 6, 4);

    auto* boxes = new QHBoxLayout;
    auto label = [panel](const QString& text) { return new QLabel(text, panel); };
    cmbExchange = new QComboBox(panel);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    cmbSettCode = new QComboBox(panel);
    cmbSettCode->setObjectName(QStringLiteral("cmbSettCode"));
    cmbSettCode->setEditable(true);
    // A typed settlement code is not added to the drop-down; the items stay exactly those that
    // fillSettlements read.
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    auto dateBox = [panel](const QString& name) {
        auto* box = new QLineEdit(panel);
        box->setObjectName(name);
        // With this mask an empty box still returns its slashes, so the checks rely on parseDate
        // and not on isEmpty.
        box->setInputMask(QStringLiteral("99/99/9999"));
        box->setToolTip(QStringLiteral("Press F12 for date calender."));
        box->setMaximumWidth(100);
        return box;
    };
    mskDtFrom = dateBox(QStringLiteral("mskDtFrom"));
    mskDtTo = dateBox(QStringLiteral("mskDtTo"));
    chkDispFilt = new QCheckBox(QStringLiteral("Filter Off"), panel);
    chkDispFilt->setObjectName(QStringLiteral("chkDispFilt"));
    chkDispFilt->setAutoFillBackground(true);
    cmdDisplay = new QPushButton(QStringLiteral("Display"), panel);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    cmdDisplay->setAutoDefault(false);
    boxes->addWidget(label(QStringLiteral("Exchange")));
    boxes->addWidget(cmbExchange);
    boxes->addWidget(label(QStringLiteral("Sett. No.")));
    boxes->addWidget(cmbSettCode);
    boxes->addWidget(label(QStringLiteral("Date From")));
    boxes->addWidget(mskDtFrom);
    boxes->addWidget(label(QStringLiteral("To")));
    boxes->addWidget(mskDtTo);
    boxes->addWidget(chkDispFilt);
    boxes->addWidget(cmdDisplay);
    boxes->addStretch(1);
    v->addLayout(boxes);

    frDispFilt = new QGroupBox(QStringLiteral("Display Filter"), panel);
    frDispFilt->setObjectName(QStringLiteral("frDispFilt"));
    auto* g = new QGridLayout(frDispFilt);
    mskFilt = new QLineEdit(frDispFilt);
    mskFilt->setObjectName(QStringLiteral("mskFilt"));
    lblFiltName = new QLabel(frDispFilt);
    lblFiltName->setObjectName(QStringLiteral("lblFiltName"));
    mskScpFilt = new QLineEdit(frDispFilt);
    mskScpFilt->setObjectName(QStringLiteral("mskScpFilt"));
    lblScpFiltName = new QLabel(frDispFilt);
    lblScpFiltName->setObjectName(QStringLiteral("lblScpFiltName"));
    cmbExpiryDate = new QComboBox(frDispFilt);
    cmbExpiryDate->setObjectName(QStringLiteral("cmbExpiryDate"));
    cmbTrade = new QComboBox(frDispFilt);
    cmbTrade->setObjectName(QStringLiteral("cmbTrade"));
    g->addWidget(new QLabel(QStringLiteral("Party"), frDispFilt), 0, 0);
    g->addWidget(mskFilt, 0, 1);
    g->addWidget(lblFiltName, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Script"), frDispFilt), 0, 3);
    g->addWidget(mskScpFilt, 0, 4);
    g->addWidget(lblScpFiltName, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Expiry Date"), frDispFilt), 0, 6);
    g->addWidget(cmbExpiryDate, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("Trade"), frDispFilt), 0, 8);
    g->addWidget(cmbTrade, 0, 9);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    frDispFilt->hide();
    v->addWidget(frDispFilt);

    lblTitle = new QLabel(panel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setStyleSheet(QStringLiteral("background-color: #000080; color: white; font-weight: bold;"));
    v->addWidget(lblTitle);

    lvwDisp = new QTreeView(panel);
    lvwDisp->setObjectName(QStringLiteral("lvwDisp"));
    lvwDisp->setModel(m_model);
    lvwDisp->setRootIsDecorated(false);
    lvwDisp->setUniformRowHeights(true);
    lvwDisp->setAllColumnsShowFocus(true);
    lvwDisp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwDisp->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view would otherwise call the model's sort by itself on a click. headerClicked does it
    // instead, where the direction is chosen and a database error is caught.
    lvwDisp->setSortingEnabled(false);
    lvwDisp->header()->setSectionsClickable(true);
    lvwDisp->header()->setStretchLastSection(false);
    QFont small = lvwDisp->font();
    small.setPointSize(8);
    lvwDisp->setFont(small);
    v->addWidget(lvwDisp, 1);
    connect(lvwDisp->header(), &QHeaderView::sectionClicked, this, &frmTradeSumm::headerClicked);
    // The model reports a failed block by this signal because it cannot throw through the view
    // that asked for the rows.
    connect(m_model, &SaudaListModel::fetchFailed, this,
            [this](const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); });
    // Keeps the highlight in step with a clicked box: the row is added to or taken from the
    // selection and other selected rows are left alone.
    connect(m_model, &SaudaListModel::tickChanged, this, [this](int row, bool on) {
        const QModelIndex i = m_model->index(row, 0);
        lvwDisp->selectionModel()->select(i, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
    });

    picHelp = new QFrame(this);
    picHelp->setObjectName(QStringLiteral("picHelp"));
    picHelp->setAutoFillBackground(true);
    auto* h = new QHBoxLayout(picHelp);
    h->setContentsMargins(4, 2, 4, 2);
    lblHelp = new QLabel(QStringLiteral("PARTY INFORMATION"), picHelp);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    h->addWidget(lblHelp);
    hidePartyBar();
    // hidePartyBar has just cleared the label, so the starting text is put in again.
    lblHelp->setText(QStringLiteral("PARTY INFORMATION"));

    auto* body = masters::masterLayout(this, tlbTrade, QMargins(0, 0, 0, 0), picHelp, 0);
    body->addWidget(panel, 1);

    connect(cmdDisplay, &QPushButton::clicked, this, [this] { SetDataSource(QString()); });
    connect(chkDispFilt, &QCheckBox::toggled, this, [this] { filterToggled(); });
    // activated is sent only for a choice by the user. The setCurrentIndex calls in the
    // constructor and in checkExchange do not start the check.
    connect(cmbExchange, &QComboBox::activated, this, [this] { checkExchange(); });
}

void frmTradeSumm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbTrade);
}

// ---------------------------------------------------------------- seams

void frmTradeSumm::setMenuPopup(std::function<void(Menu, bool, const QPoint&)> popup) { m_popup = std::move(popup); }
void frmTradeSumm::setDialogRunner(std::function<void(QDialog*)> run) { m_runDialog = std::move(run); }
// Optional: when it is not set, SetDataSource still turns the tick column off, only without
// telling the main window.
void frmTradeSumm::setMultipleSelectionReset(std::function<void()> reset) { m_resetMultiple = std::move(reset); }
void frmTradeSumm::setProgressFactory(std::function<std::unique_ptr<Progress>()> make) {
    m_makeProgress = std::move(make);
}
void frmTradeSumm::setPickList(std::function<void(const QString&, const SqlCondition&, QLineEdit*)> pick) {
    m_pickList = std::move(pick);
}
void frmTradeSumm::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }

// Maps each button key to an image name, which differs for three of them: SSplit, NDScp and Exit
// use Split, Find and Return. Buttons without an entry keep their text.
void frmTradeSumm::setImages(std::function<QIcon(const QString&)> image) {
    static const QHash<QString, QString> images = {
        {QStringLiteral("Add"), QStringLiteral("Add")},         {QStringLiteral("Edit"), QStringLiteral("Edit")},
        {QStringLiteral("Delete"), QStringLiteral("Delete")},   {QStringLiteral("Display"), QStringLiteral("Display")},
        {QStringLiteral("SSplit"), QStringLiteral("Split")},    {QStringLiteral("NDScp"), QStringLiteral("Find")},
        {QStringLiteral("Print"), QStringLiteral("Print")},     {QStringLiteral("Exit"), QStringLiteral("Return")}};
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        if (QAction* a = m_buttons.value(it.key())) a->setIcon(image(it.value()));
}

// ---------------------------------------------------------------- workspace state

QString frmTradeSumm::exchange() const { return cmbExchange->currentText(); }
QString frmTradeSumm::settlement() const { return cmbSettCode->currentText().trimmed(); }
QString frmTradeSumm::dateFrom() const { return mskDtFrom->text(); }
QString frmTradeSumm::dateTo() const { return mskDtTo->text(); }

// Switches the screen to another list without loading it; the rows appear when Display is used. A
// settlement code that the exchange does not have leaves the settlement and date boxes as they
// were.
void frmTradeSumm::applyPreset(const WorkspacePreset& preset, const QString& settCode) {
    setWindowTitle(preset.caption);
    // More than a heading: for the summary, SetDataSource reads this text to decide between
    // grouping by client and by script.
    lblTitle->setText(preset.title);
    vDispState = preset.dispState;
    try {
        fillSettlements();
        for (const SettlementInfo& s : m_settlements)
            if (s.code.compare(settCode, Qt::CaseInsensitive) == 0) takeSettlement(s);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
    if (preset.registerMode) {
        mskFilt->clear();
        lblFiltName->clear();
    }
    // The old rows go at once, so that they do not stand under the new title or get edited as the
    // wrong kind.
    m_model->clear();
    setRegisterButtons(false);
    // The preset names its first box by object name; an unknown name simply leaves the focus where
    // it is.
    if (auto* focus = findChild<QWidget*>(preset.focus)) focus->setFocus();
}

// ---------------------------------------------------------------- boxes

void frmTradeSumm::fillSettlements() {
    // Read before the combo box is touched: if this throws, the old items and the typed code are
    // still there.
    m_settlements = exchangeSettlements(*m_ctx.vDb, exchange());
    const QString typed = cmbSettCode->currentText();
    cmbSettCode->clear();
    for (const SettlementInfo& s : m_settlements) cmbSettCode->addItem(s.code);
    // Filling an empty combo box selects its first item, which would replace what the user typed,
    // so the text is put back.
    cmbSettCode->setEditText(typed);
}

// Makes a settlement the current one. Its period becomes the allowed range for both date boxes,
// and the boxes are reset to the full period, so narrower dates typed earlier are lost.
void frmTradeSumm::takeSettlement(const SettlementInfo& s) {
    cmbSettCode->setEditText(s.code);
    vSettDtFrom = s.dateFrom;
    vSettDtTo = s.dateTo;
    vSettBillYN = s.billed;
    mskDtFrom->setText(s.dateFrom);
    mskDtTo->setText(s.dateTo);
    m_checked[cmbSettCode] = s.code;
    // Remembers the box's own text, after the mask has been applied, as already checked. The
    // focus-out handler compares against exactly that text and skips an unchanged box.
    m_checked[mskDtFrom] = mskDtFrom->text();
    m_checked[mskDtTo] = mskDtTo->text();
}

void frmTradeSumm::fail(const QString& text, QWidget* focus) { masters::refuse(m_s.prompter, text, focus); }

bool frmTradeSumm::checkExchange() {
    if (exchange().isEmpty()) {
        cmbExchange->setCurrentIndex(0);
        fail(QStringLiteral("Invalid exchange."), cmbExchange);
        return false;
    }
    try {
        fillSettlements();
    } catch (const DbError& e) {
        fail(e.text(), cmbExchange);
        return false;
    }
    // The current settlement on the current exchange, else the highest code;
    // its dates and its lock come with it.
    const SettlementInfo* take = m_settlements.isEmpty() ? nullptr : &m_settlements.first();
    // The context's settlement belongs to the context's exchange, so it is only looked for there;
    // the same code on another exchange would be a different settlement.
    if (exchange().compare(m_ctx.vExCode, Qt::CaseInsensitive) == 0)
        for (const SettlementInfo& s : m_settlements)
            if (s.code.compare(m_ctx.vSettCode, Qt::CaseInsensitive) == 0) take = &s;
    // take points into m_settlements, so that list must not be filled again before this call has
    // copied the values.
    if (take) takeSettlement(*take);
    else cmbSettCode->setEditText(QString());
    m_checked[cmbExchange] = exchange();
    cmbSettCode->setFocus();
    return true;
}

// Checks against the list already in memory, ignoring case, without asking the database. Enter on
// an unchanged code runs it too and so sets the dates back to the whole period.
bool frmTradeSumm::checkSettlement() {
    const QString typed = settlement();
    for (const SettlementInfo& s : m_settlements)
        if (s.code.compare(typed, Qt::CaseInsensitive) == 0) {
            takeSettlement(s);
            mskDtFrom->setFocus();
            return true;
        }
    fail(QStringLiteral("Invalid Settlement No."), cmbSettCode);
    return false;
}

bool frmTradeSumm::checkDateFrom() {
    const auto d = vb::parseDate(mskDtFrom->text());
    if (!d) {
        fail(QStringLiteral("Invalid Date."), mskDtFrom);
        return false;
    }
    const auto from = vb::parseDate(vSettDtFrom), to = vb::parseDate(vSettDtTo);
    // Both ends of the settlement belong to the range. If no settlement has been taken its dates
    // do not parse, and every date is refused.
    if (!from || !to || *d < *from || *d > *to) {
        fail(QStringLiteral("Date is out of Settlement Range."), mskDtFrom);
        return false;
    }
    m_checked[mskDtFrom] = mskDtFrom->text();
    mskDtTo->setFocus();
    return true;
}

bool frmTradeSumm::checkDateTo() {
    const auto d = vb::parseDate(mskDtTo->text());
    if (!d) {
        fail(QStringLiteral("Invalid Date."), mskDtTo);
        return false;
    }
    const auto from = vb::parseDate(vSettDtFrom), to = vb::parseDate(vSettDtTo);
    if (!from || !to || *d < *from || *d > *to) {
        fail(QStringLiteral("Date is out of Settlement Range."), mskDtTo);
        return false;
    }
    // The To date must also not lie before From. In a settlement from the 1st to the 7th with From
    // on the 3rd, the 2nd is in range but still refused.
    const auto start = vb::parseDate(mskDtFrom->text());
    if (start && *d < *start) {
        fail(QStringLiteral("Invalid Date."), mskDtTo);
        return false;
    }
    m_checked[mskDtTo] = mskDtTo->text();
    chkDispFilt->setFocus();
    return true;
}

bool frmTradeSumm::checkParty() {
    const QString code = mskFilt->text().trimmed();
    // An empty box is valid and means no party filter; the name beside it is cleared to match.
    if (code.isEmpty()) {
        lblFiltName->clear();
    } else {
        const QString name = partyName(*m_ctx.vDb, code).value_or(QString());
        // An empty name alone does not prove the code wrong, since a party may exist without one.
        // The count settles it, and only a code with no row is refused.
        if (name.isEmpty() &&
            m_ctx.vDb->scalar(QStringLiteral("SELECT COUNT(*) FROM Party WHERE PtyCode = ?"), {code}).toInt() == 0) {
            mskFilt->clear();
            lblFiltName->clear();
            fail(QStringLiteral("Invalid Party Code."), mskFilt);
            return false;
        }
        lblFiltName->setText(name);
    }
    m_checked[mskFilt] = mskFilt->text();
    mskScpFilt->setFocus();
    return true;
}

bool frmTradeSumm::checkSeries() {
    const QString code = mskScpFilt->text().trimmed();
    if (code.isEmpty()) {
        lblScpFiltName->clear();
    } else {
        // The code is looked up within the chosen exchange. Unlike a party, a series with an empty
        // name is treated as unknown.
        const QString name = seriesName(*m_ctx.vDb, exchange(), code);
        if (name.isEmpty()) {
            mskScpFilt->clear();
            lblScpFiltName->clear();
            fail(QStringLiteral("Invalid Series Code."), mskScpFilt);
            return false;
        }
        lblScpFiltName->setText(name);
    }
    m_checked[mskScpFilt] = mskScpFilt->text();
    cmbExpiryDate->setFocus();
    return true;
}

// The single way from the event filter to the checks. Database errors end here as a refusal, so
// that none is thrown through Qt's event delivery. A box without a check counts as valid.
bool frmTradeSumm::checkBox(QWidget* box) {
    try {
        if (box == cmbExchange) return checkExchange();
        if (box == cmbSettCode) return checkSettlement();
        if (box == mskDtFrom) return checkDateFrom();
        if (box == mskDtTo) return checkDateTo();
        if (box == mskFilt) return checkParty();
        if (box == mskScpFilt) return checkSeries();
    } catch (const DbError& e) {
        fail(e.text(), box);
        return false;
    }
    return true;
}

void frmTradeSumm::filterToggled() {
    const bool on = chkDispFilt->isChecked();
    chkDispFilt->setText(on ? QStringLiteral("Filter On") : QStringLiteral("Filter Off"));
    QPalette p = chkDispFilt->palette();
    p.setColor(QPalette::Window, on ? QColor(0, 255, 0) : palette().color(QPalette::Button));
    chkDispFilt->setPalette(p);
    if (on) {
        cmbExpiryDate->clear();
        // The blank first entry stands for no particular expiry and is what the box shows until
        // the user picks one.
        cmbExpiryDate->addItem(QString());
        try {
            cmbExpiryDate->addItems(settlementExpiries(*m_ctx.vDb, exchange(), settlement()));
        } catch (const DbError& e) {
            m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        }
        frDispFilt->show();
        mskFilt->setFocus();
    } else {
        // The boxes are emptied along with the panel, so values no longer visible do not return
        // when the filter is switched on again. cmbTrade keeps its choice, and filterOn in the
        // criteria says whether the filter counts.
        frDispFilt->hide();
        mskFilt->clear();
        lblFiltName->clear();
        mskScpFilt->clear();
        lblScpFiltName->clear();
        cmbExpiryDate->clear();
        cmdDisplay->setFocus();
    }
}

RegisterCriteria frmTradeSumm::criteria() const {
    RegisterCriteria c;
    c.exchange = exchange();
    c.settlement = settlement();
    c.dateFrom = mskDtFrom->text();
    c.dateTo = mskDtTo->text();
    c.settDateFrom = vSettDtFrom;
    c.settDateTo = vSettDtTo;
    c.filterOn = chkDispFilt->isChecked();
    c.party = mskFilt->text();
    c.series = mskScpFilt->text();
    c.expiry = cmbExpiryDate->currentText();
    c.tradeKind = cmbTrade->currentText();
    return c;
}

// ---------------------------------------------------------------- the list

void frmTradeSumm::SetDataSource(const QString& /*filter*/) {
    Freeze freeze(this);
    // Busy has to be switched off on both ways out; on an error that happens before the message is
    // shown.
    m_s.prompter.setBusy(true);
    // One copy of the boxes serves the whole load. The sort function keeps it too, so a later
    // click on a heading sorts the list as loaded, whatever the boxes say by then.
    const RegisterCriteria c = criteria();
    m_shown = c;
    // Forgets the last sorted column, so the first heading click after a reload sorts descending
    // again.
    m_sortColumn = -1;
    Database* db = m_ctx.vDb.get();
    const bool cash = isCashExchange(c.exchange);
    const bool whole = wholeSettlement(c);
    // The title bar is navy when the criteria cover the whole settlement and red when they do not,
    // a sign that the count below is not the settlement's full one.
    lblTitle->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold;")
                                .arg(whole ? QStringLiteral("#000080") : QStringLiteral("#ff0000")));
    try {
        if (vDispState == kSaudaReg || vDispState == kChargesReg) {
            const bool sauda = vDispState == kSaudaReg;
            m_model->setColumns(sauda ? saudaRegisterColumns(cash) : chargesRegisterColumns());
            QVector<qint64> ids = sauda ? saudaRegisterIds(*db, c) : chargesRegisterIds(*db, c);
            const int count = int(ids.size());
            SaudaListModel::FetchRows fetch;
            SaudaListModel::SortIds sortIds;
            if (sauda) {
                // The functions are stored in the model and run long after this method has
                // returned. The criteria and flags are therefore captured by value; the database
                // is a plain pointer and must stay open as long as the list does.
                fetch = [db, cash](const QVector<qint64>& block) { return saudaRegisterRows(*db, cash, block); };
                sortIds = [db, c](const RegisterSort& s) { return saudaRegisterIds(*db, c, s); };
            } else {
                fetch = [db](const QVector<qint64>& block) { return chargesRegisterRows(*db, block); };
                sortIds = [db, c](const RegisterSort& s) { return chargesRegisterIds(*db, c, s); };
            }
            m_model->setKeyed(std::move(ids), std::move(fetch), std::move(sortIds));
            // Set before the fetch, so the first rows are inserted with their check boxes.
            m_model->setCheckable(true);
            m_model->fetchMore({});
            vDispSort = sauda ? QStringLiteral("TrdDate, TrdFlag, TrdType, InsType, ScpName")
                              : QStringLiteral("ChrgDate, TrnType, PtyCode, GlCode");
            // The count is that of all ids, not of the block that has been loaded.
            lblTitle->setText((sauda ? QStringLiteral("SAUDA REGISTER") : QStringLiteral("CHARGES REGISTER")) +
                              QStringLiteral(" (COUNT : ") + QString::number(count) + u')');
            showColumns();
            setRegisterButtons(count > 0);
            // Multiple selection is left off after every reload.
            if (m_resetMultiple) m_resetMultiple();
            // Comes after showColumns, which sets the visibility of each column from its width and
            // could show the tick column again.
            setMultipleSelection(false);
        } else if (vDispState == kSaudaSumm) {
            // Nothing in this branch rewrites the title, so a reload, such as the one by F11,
            // finds the same wording and keeps the grouping.
            const bool clientwise = lblTitle->text().startsWith(QStringLiteral("CLIENT"));
            m_model->setColumns(saudaSummaryColumns());
            m_model->setRows(saudaSummary(*db, c, clientwise, m_nonZero));
            vDispSort = clientwise ? QStringLiteral("Group, PtyCode, TrdType, ScpName")
                                   : QStringLiteral("TrdType, ScpName, Group, PtyCode");
            showColumns();
        }
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        return;
    }
    m_s.prompter.setBusy(false);
    // A reload can be started from the trade entry while another window is active; taking the
    // focus then would pull the user away from it.
    if (isActiveWindow() || (window() && window()->isActiveWindow())) lvwDisp->setFocus();
}

void frmTradeSumm::showColumns() {
    const QList<RegisterColumn>& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // A column of width 0 is hidden but still in the model, so lookups by key, such as for the
        // party bar, can read its text.
        lvwDisp->setColumnHidden(i, cols[i].width == 0);
        if (cols[i].width > 0) lvwDisp->setColumnWidth(i, twips(cols[i].width));
    }
    fitColumnsToText(lvwDisp);
}

void frmTradeSumm::setRegisterButtons(bool rows) {
    // The lookup result is used without a test, so these keys have to match the toolbar keys in
    // build().
    m_buttons.value(QStringLiteral("Edit"))->setEnabled(rows);
    m_buttons.value(QStringLiteral("Delete"))->setEnabled(rows);
}

void frmTradeSumm::headerClicked(int column) {
    // Descending at the first click on a column, then alternating.
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::DescendingOrder;
    }
    m_s.prompter.setBusy(true);
    try {
        // For a register this reads the database, first the ids in the new order, hence the busy
        // state and the catch around it.
        m_model->sort(column, m_sortOrder);
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        return;
    }
    m_s.prompter.setBusy(false);
}

// The row with the focus, not the selection: with several rows highlighted it is still a single
// one. -1 means none.
int frmTradeSumm::currentRow() const {
    const QModelIndex i = lvwDisp->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void frmTradeSumm::setMultipleSelection(bool on) {
    // The flag decides whether DeleteEntry takes the ticked rows or the current one. Switching it
    // off hides the boxes but keeps the marks in the model, where they have no effect on deletion
    // until it is on again.
    m_multiple = on;
    const bool boxes = m_model->keyed();
    // Ticks exist only for the keyed registers, so the summary never shows the box column, even
    // with the mode on.
    lvwDisp->setColumnHidden(0, !(on && boxes));
    // 264 twips round to 18 pixels, and 4 more make the column 22 wide.
    if (on && boxes) lvwDisp->setColumnWidth(0, twips(264) + 4);
    lvwDisp->viewport()->update();
}

void frmTradeSumm::selectAll(bool tick) {
    // The ticks reach every id, while the highlight below can cover only the rows loaded so far.
    // DeleteEntry goes by the ticks.
    m_model->setAllTicked(tick);
    if (tick && m_model->rowCount() > 0)
        lvwDisp->selectionModel()->select(
            QItemSelection(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        lvwDisp->selectionModel()->clearSelection();
}

// ---------------------------------------------------------------- toolbar

void frmTradeSumm::press(const QString& key) {
    QAction* a = m_buttons.value(key);
    // Function keys arrive here without going through the button, so a disabled action has to be
    // stopped at this point.
    if (!a || !a->isEnabled()) return;
    if (key == u"Add") Add();
    else if (key == u"Edit") Edit();
    else if (key == u"Delete") Delete();
    else if (key == u"Print") Print();
    else if (key == u"Display") {
        if (m_popup) m_popup(Menu::Display, isCashExchange(exchange()), QCursor::pos());
    } else if (key == u"SSplit") {
        KeepScreen keep(this);  // the dialog is a child of this screen
        m_runDialog(masters::createSeriesSplit(m_ctx, m_s, exchange(), this));
    } else if (key == u"NDScp") {
        KeepScreen keep(this);
        m_runDialog(masters::createNDScrip(m_ctx, m_s, this));
    } else if (key == u"Exit") {
        masters::closeScreen(this);
    }
}

// Asks the database each time instead of trusting vSettBillYN, so a settlement billed since it was
// chosen is noticed.
bool frmTradeSumm::locked() const {
    try {
        return settlementBilled(*m_ctx.vDb, exchange(), settlement());
    } catch (const DbError&) {
        return true;  // an unreadable settlement is not written to
    }
}

void frmTradeSumm::Add() {
    if (locked()) {
        m_s.prompter.message(kAddLocked, Icon::Information, kAppTitle);
        return;
    }
    openEntry(QStringLiteral("Add"), 0);
}

void frmTradeSumm::Edit() {
    // Only the rows of the trade register carry trade ids; in the other lists an id would name
    // something else.
    if (vDispState != kSaudaReg || m_model->total() == 0) return;
    if (locked()) {
        m_s.prompter.message(kEditLocked, Icon::Information, kAppTitle);
        return;
    }
    const int row = currentRow();
    if (row < 0) return;
    openEntry(QStringLiteral("Edit"), m_model->rowId(row));
}

void frmTradeSumm::openEntry(const QString& status, qint64 tradeId) {
    // The entry window is opened through a registered function. If none has been registered, Add
    // and Edit do nothing.
    const TradeEntryOpener& open = tradeEntryOpener();
    if (!open) return;
    TradeEntryRequest r;
    r.status = status;
    r.tradeId = tradeId;
    r.exchange = exchange();
    r.settlement = settlement();
    if (const auto d = vb::parseDate(mskDtFrom->text())) r.firstDate = *d;
    // The entry may call reload after this screen has been closed. The guarded pointer is null by
    // then and the call is skipped.
    QPointer<frmTradeSumm> self(this);
    r.reload = [self] {
        if (self) self->SetDataSource(QString());
    };
    KeepScreen keep(this);  // the entry is a child of this screen
    open(this, r);
}

void frmTradeSumm::Delete() {
    // This only checks the lock and opens the menu; the rows are deleted by DeleteEntry once the
    // menu item is chosen.
    if (locked()) {
        m_s.prompter.message(kDeleteLocked, Icon::Information, kAppTitle);
        return;
    }
    if (!m_popup) return;
    QWidget* w = tlbTrade->widgetForAction(m_buttons.value(QStringLiteral("Delete")));
    // The menu opens at the centre of the button, also when Alt+D was used, and at the mouse
    // pointer if the button has no widget.
    m_popup(Menu::Delete, isCashExchange(exchange()), w ? w->mapToGlobal(w->rect().center()) : QCursor::pos());
}

void frmTradeSumm::Print() {
    if (!m_popup) return;
    QWidget* w = tlbTrade->widgetForAction(m_buttons.value(QStringLiteral("Print")));
    m_popup(Menu::Print, isCashExchange(exchange()), w ? w->mapToGlobal(w->rect().center()) : QCursor::pos());
}

// ---------------------------------------------------------------- pop-up items

void frmTradeSumm::DeleteEntry() {
    if (vDispState != kSaudaReg || m_model->total() == 0) return;
    QVector<TradeToDelete> trades;
    std::unique_ptr<Progress> progress;
    // With multiple selection on, the ticked rows are taken, including ticked ones not yet loaded,
    // and a progress window is made. Otherwise it is just the current row, with no progress
    // window.
    if (m_multiple) {
        for (const auto& [id, row] : m_model->tickedRows()) trades.push_back({id, row});
        progress = m_makeProgress ? m_makeProgress() : nullptr;
    } else {
        const int row = currentRow();
        if (row < 0) return;
        trades.push_back({m_model->rowId(row), row});
    }
    const DeleteOutcome outcome = deleteTrades(*m_ctx.vDb, m_s.prompter, progress.get(), trades, m_model->total());
    // The list changes only when the deletion went through; for other outcomes the rows and ticks
    // stay ready for another try.
    if (outcome == DeleteOutcome::Deleted) {
        QSet<qint64> gone;
        for (const TradeToDelete& t : trades) gone.insert(t.tradeId);
        m_model->removeIds(gone);
        // The removed rows may have been all that was loaded. Without this fetch the list could
        // look empty while ids remain.
        m_model->fetchMore({});
        lblTitle->setText(QStringLiteral("SAUDA REGISTER (COUNT : ") + QString::number(m_model->total()) + u')');
        setRegisterButtons(m_model->total() > 0);
    }
    lvwDisp->setFocus();
}

void frmTradeSumm::ChangeUcc() {
    // Only a trade row has a client code; a list without one, or no trade
    // selected, is told and nothing changes.
    int column = -1;
    const QList<RegisterColumn>& cols = m_model->columns();
    // The state is part of the loop condition, so any list but the trade register leaves column at
    // -1 and ends in the message below.
    for (int i = 0; vDispState == kSaudaReg && i < cols.size(); ++i)
        if (cols[i].key == u"Ucc") column = i;
    if (column < 0) {
        m_s.prompter.message(kNoUccColumn, Icon::Critical, kAppTitle);
        return;
    }
    const int row = currentRow();
    if (row < 0) {
        m_s.prompter.message(kNoTradeSelected, Icon::Critical, kAppTitle);
        return;
    }
    // The new code is put into that one cell without a reload, so the scroll position, sort order
    // and ticks survive. No returned code means no change.
    if (const auto code = changeUcc(*m_ctx.vDb, m_s.prompter, m_model->rowId(row), m_model->cellText(row, column)))
        m_model->setCellText(row, column, *code);
}

// ---------------------------------------------------------------- party bar

void frmTradeSumm::showPartyBar() {
    const int row = currentRow();
    if (row < 0) return;
    QString text;
    try {
        const QList<RegisterColumn>& cols = m_model->columns();
        auto column = [&cols](const char* key) {
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].key == QLatin1String(key)) return i;
            // A missing column gives -1, and cellText answers that with an empty text, so the
            // lookups need no test of their own.
            return -1;
        };
        if (vDispState == kSaudaReg)
            text = partyBarTrade(*m_ctx.vDb, m_model->cellText(row, column("Seller")),
                                 m_model->cellText(row, column("Buyer")));
        else if (vDispState == kSaudaSumm)
            text = partyBarSummary(*m_ctx.vDb, m_model->cellText(row, column("PtyCode")));
        else
            text = partyBarSummary(*m_ctx.vDb, m_model->cellText(row, column("PtyCode")));
    } catch (const DbError& e) {
        // The error is written into the bar itself. A modal message would take the focus while
        // Space is held, and the key release that hides the bar would go elsewhere.
        text = e.text();
    }
    lblHelp->setText(text);
    lblHelp->setFont(QFont(QStringLiteral("Courier New"), 10));
    picHelp->setStyleSheet(kHelpShown);
    picHelp->show();
}

void frmTradeSumm::hidePartyBar() {
    picHelp->hide();
    lblHelp->clear();
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(true);
    lblHelp->setFont(f);
    picHelp->setStyleSheet(kHelpNormal);
}

// ---------------------------------------------------------------- keys

bool frmTradeSumm::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of widgets outside this screen pass straight on. Dialogs opened from it are windows
    // of their own, for which isAncestorOf is false, so their keys are not taken here.
    if (!w || !isAncestorOf(w)) return QWidget::eventFilter(watched, event);
    // The combo box stands for its own line edit.
    QWidget* box = w;
    // In an editable combo box the inner line edit gets the events. Using its parent lets the
    // comparisons below work for both kinds of combo box.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget())) box = combo;
    const bool checked = box == cmbExchange || box == cmbSettCode || box == mskDtFrom || box == mskDtTo ||
                         box == mskFilt || box == mskScpFilt;

    if (event->type() == QEvent::FocusIn) {
        // Queued because the mouse press that follows the focus would otherwise undo the
        // selection.
        if (box == mskDtFrom || box == mskDtTo || box == mskFilt || box == mskScpFilt)
            QMetaObject::invokeMethod(box, [box] { SelectAllText(box); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::FocusOut && checked && !m_checking) {
        const auto* fe = static_cast<QFocusEvent*>(event);
        const QString text = box == cmbExchange ? exchange()
                             : box == cmbSettCode ? cmbSettCode->currentText()
                                                  : static_cast<QLineEdit*>(box)->text();
        // A box is checked only if the user left it and its text differs from the last accepted
        // one. Tabbing through an unchanged settlement therefore does not reset the dates.
        if (masters::leftByUser(fe->reason()) && m_checked.value(box) != text) {
            m_checking = true;
            // A passed check moves the focus to its own next box, but here the user has already
            // gone somewhere. That place is noted first and gets the focus back after success.
            QPointer<QWidget> next = QApplication::focusWidget();
            const bool ok = checkBox(box);
            m_checking = false;
            // After a refusal the focus returns to the box later, because this focus change is
            // still under way.
            if (!ok) masters::refocusLater(this, box);
            else if (next) next->setFocus();
        }
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The party bar is visible only while Space is held. A held key can produce repeated
        // releases, and those must not hide it.
        if (w == lvwDisp && key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            hidePartyBar();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Other modifier bits, such as the keypad flag, are dropped so that they do not spoil the
    // comparison. Alt+D must be exactly that; Alt+Shift+D does not count.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (mods == Qt::AltModifier) {
        switch (key->key()) {
        case Qt::Key_D: press(QStringLiteral("Delete")); return true;
        case Qt::Key_P: press(QStringLiteral("Print")); return true;
        case Qt::Key_R: press(QStringLiteral("Exit")); return true;
        default: return false;
        }
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        cmbSettCode->setFocus();
        return true;
    case Qt::Key_F5: press(QStringLiteral("Edit")); return true;
    case Qt::Key_F6: press(QStringLiteral("NDScp")); return true;
    case Qt::Key_F7: press(QStringLiteral("Display")); return true;
    case Qt::Key_F8: press(QStringLiteral("SSplit")); return true;
    case Qt::Key_F9: press(QStringLiteral("Add")); return true;
    case Qt::Key_F11:
        // Switches the summary between all and non-zero rows by loading it again. In the registers
        // the key is taken but has no effect.
        if (vDispState == kSaudaSumm) {
            m_nonZero = !m_nonZero;
            SetDataSource(QString());
        }
        return true;
    case Qt::Key_F12:
        if (box == mskDtFrom || box == mskDtTo) {
            if (m_pickDate) m_pickDate(static_cast<QLineEdit*>(box));
            return true;
        }
        if (box == mskFilt) {
            if (m_pickList)
                m_pickList(QStringLiteral("Party List"),
                           {QStringLiteral("Type = ?"), {QStringLiteral("Customer")}}, mskFilt);
            // The check moves the focus or shows a message itself; the flag keeps the resulting
            // focus-out from starting a second check within the first. It runs after a cancelled
            // pick as well, on whatever the box holds.
            m_checking = true;
            checkParty();
            m_checking = false;
            return true;
        }
        if (box == mskScpFilt) {
            if (m_pickList) {
                if (isCashExchange(exchange())) {
                    m_pickList(QStringLiteral("Product List"), {QStringLiteral("ExCode = ?"), {exchange()}},
                               mskScpFilt);
                } else {
                    const auto to = vb::parseDate(mskDtTo->text());
                    // Off the cash exchanges, series are offered by expiry month, compared as year
                    // and month text. With To on the 15th, a series that expired on the 10th of
                    // the same month is still listed, and one from the month before is not.
                    const QString month = to ? to->toString(QStringLiteral("yyyy-MM")) : QString();
                    m_pickList(QStringLiteral("Scrip List"),
                               {QStringLiteral("ExCode = ? AND substr(CDate(ExpiryDate), 1, 7) >= ?"),
                                {exchange(), month}},
                               mskScpFilt);
                }
            }
            m_checking = true;
            checkSeries();
            m_checking = false;
            return true;
        }
        return false;
    case Qt::Key_Space:
        if (w == lvwDisp) {
            // Repeats of the held key do not read the party again, but they are still consumed;
            // the view would otherwise use Space to select or tick the row.
            if (!key->isAutoRepeat()) showPartyBar();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter runs the check even on unchanged text, and a passed check itself moves the focus
        // on, so Enter walks through the boxes.
        if (checked) {
            m_checking = true;
            checkBox(box);
            m_checking = false;
            return true;
        }
        if (box == chkDispFilt || box == cmbExpiryDate) {
            cmdDisplay->setFocus();
            return true;
        }
        if (box == cmdDisplay) {
            SetDataSource(QString());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- registration

void registerTradeSummScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // Looked up at each use instead of being stored, since the screen deletes itself when closed.
    // The result is null while it is not open, and each action below tests for that.
    auto workspace = [&frame]() {
        return qobject_cast<frmTradeSumm*>(frame.findScreen(QStringLiteral("frmTradeSumm")));
    };
    // Builds a screen and ties it to the main window. The frame and the context are held by
    // reference and must outlive the stored function; the services are copied.
    auto make = [&frame, &ctx, services]() -> QWidget* {
        auto* form = masters::deleteOnClose(new frmTradeSumm(ctx, services));
        form->setImages([&frame](const QString& key) { return frame.image(key); });
        form->setMenuPopup([&frame](frmTradeSumm::Menu menu, bool cash, const QPoint& at) {
            switch (menu) {
            case frmTradeSumm::Menu::Delete: frame.popup(MDIMain::Popup::Delete, at); break;
            case frmTradeSumm::Menu::Display: frame.popupNamed(kMenuShare, at); break;
            case frmTradeSumm::Menu::Print:
                // Before the print menu opens, the delivery item is enabled only for a cash
                // exchange and the open positions menu only for the others.
                if (QAction* delivery = frame.action(QStringLiteral("mnuPrnDelivery"))) delivery->setEnabled(cash);
                if (QMenu* open = frame.menu(QStringLiteral("mnuPrnOpenPs"))) open->menuAction()->setEnabled(!cash);
                frame.popup(MDIMain::Popup::SharePrint, at);
                break;
            }
        });
        form->setMultipleSelectionReset([&frame] {
            if (QAction* multi = frame.action(MenuAction::MultipleSelection)) {
                multi->setChecked(true);
                frame.multipleSelectionClick();
            }
        });
        frame.attachFilterMenu(form->lvwDisp);
        frame.bindKeyLegend(form, frmTradeSumm::kLegend);
        // Hides the Change UCC entry when the screen goes. With the frame as context, the
        // connection ends if the frame is destroyed first.
        QObject::connect(form, &QObject::destroyed, &frame,
                         [&frame] { frame.setEntryVisible(QStringLiteral("Change UCC"), false); });
        return form;
    };
    auto maximise = [](QWidget* screen) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) sub->showMaximized();
    };
    // All four menu entries share one kind of screen; what it lists depends on the preset it is
    // given, not on the factory.
    for (MenuAction a : {MenuAction::SaudaRegister, MenuAction::SaudaSummClientwise, MenuAction::SaudaSummScripwise,
                         MenuAction::ChargesRegister})
        frame.registerScreen(a, make, maximise);

    frame.registerAction(MenuAction::DeleteEntry, [workspace] {
        if (frmTradeSumm* ws = workspace()) ws->DeleteEntry();
    });
    frame.registerAction(MenuAction::MultipleSelection, [&frame, workspace] {
        const QAction* multi = frame.action(MenuAction::MultipleSelection);
        if (frmTradeSumm* ws = workspace()) ws->setMultipleSelection(multi && multi->isChecked());
    });
    frame.registerAction(MenuAction::SelectAll, [workspace] {
        if (frmTradeSumm* ws = workspace()) ws->selectAll(true);
    });
    frame.registerAction(MenuAction::UnselectAll, [workspace] {
        if (frmTradeSumm* ws = workspace()) ws->selectAll(false);
    });
    frame.registerAction(MenuAction::ChangeUCC, [&frame, workspace] {
        frmTradeSumm* ws = workspace();
        // Needs the workspace to be the active screen, so that the command cannot change a trade
        // in a list behind another screen.
        if (ws && frame.activeScreen() == ws) ws->ChangeUcc();
    });
}

} // namespace quillon::trades
