/*
 * Holds the rows of a fill in m_rows but reports only the first m_loaded of them to the view.
 * setColumns() empties the list, setRows() replaces the rows and shows up to kBatch (200), and
 * canFetchMore() and fetchMore() raise m_loaded as the view asks for more. Cells, captions and
 * tones are matched by column index, and a view row is an index into m_rows.
 */
#include "FinanceListModel.h"

#include "VB.h"

#include <QColor>
#include <algorithm>

namespace quillon::finance {

// An inch has 1440 twips and 96 pixels. The division drops the fraction, so 1000 twips give 66
// pixels and 1500 give 100.
int twipsToPixels(int twips) { return twips * 96 / 1440; }

FinanceListModel::FinanceListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FinanceListModel::setColumns(const QList<DisplayColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_loaded = 0;
    endResetModel();
}

void FinanceListModel::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_loaded = int(std::min<qsizetype>(m_rows.size(), kBatch));
    endResetModel();
}

int FinanceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_loaded; }
int FinanceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant FinanceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_loaded || index.column() >= m_columns.size()) return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return index.column() < r.cells.size() ? r.cells.at(index.column()) : QString();
    case Qt::TextAlignmentRole: return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const auto it = r.tones.constFind(index.column());
        if (it == r.tones.cend() || *it == Tone::Default) return {};
        return QColor(QRgb(toneRgb(*it)));
    }
    case Qt::UserRole: return r.rowId;
    default: return {};
    }
}

QVariant FinanceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

bool FinanceListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_loaded < m_rows.size();
}

void FinanceListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    const int more = int(std::min<qsizetype>(m_rows.size() - m_loaded, kBatch));
    if (more <= 0) return;
    // The range is inclusive and announced before m_loaded grows: of 450 rows with 200 loaded,
    // rows 200 to 399 come first, then 400 to 449.
    beginInsertRows({}, m_loaded, m_loaded + more - 1);
    m_loaded += more;
    endInsertRows();
}

void FinanceListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size()) return;
    const QString as = m_columns.at(column).sortAs;
    auto key = [&](const Row& r) { return column < r.cells.size() ? r.cells.at(column) : QString(); };
    auto less = [&](const Row& a, const Row& b) {
        const QString x = key(a), y = key(b);
        if (as == QLatin1String("Date")) {
            const auto dx = vb::parseDate(x), dy = vb::parseDate(y);
            // A text that parseDate() has no value for counts as a null QDate, which sorts before
            // the valid ones.
            return dx.value_or(QDate()) < dy.value_or(QDate());
        }
        if (as == QLatin1String("Number")) return x.toDouble() < y.toDouble();
        return x.compare(y, Qt::CaseInsensitive) < 0;
    };
    const int loaded = m_loaded;
    beginResetModel();
    // Rows not yet fetched are sorted too. Swapping the arguments for descending order keeps equal
    // rows in their former order, which reversing the result would not.
    if (order == Qt::AscendingOrder) std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) { return less(b, a); });
    m_loaded = loaded;
    endResetModel();
}

} // namespace quillon::finance
