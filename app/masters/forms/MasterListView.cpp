/*
 * Shows master records as a flat list in a tree widget, with each record's key and tag stored as
 * data on column 0 of its item. Both load and setRows hand their rows to fill, which replaces the
 * contents with signals blocked and then restores the selection by key or, failing that, by
 * position. The columns have to be set before rows are added, because addRow writes one cell for
 * each known column.
 */
#include "MasterListView.h"

#include "SharedForms.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace quillon::masters {

MasterListView::MasterListView(const QString& objectName, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(objectName);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Stretching would override the width that the column definition gives the last column.
    header()->setStretchLastSection(false);
    enableColumnSort(this);
}

void MasterListView::setColumns(const QList<MasterColumn>& columns) {
    m_columns = columns;
    clear();
    setColumnCount(int(columns.size()));
    QStringList headers;
    for (const MasterColumn& c : columns)
        headers << c.header;
    setHeaderLabels(headers);
    QTreeWidgetItem* head = headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        const MasterColumn& c = columns.at(i);
        head->setTextAlignment(i, c.alignment | Qt::AlignVCenter);
        setColumnTag(this, i, c.sortTag);
        setColumnWidth(i, twipsToPixels(c.widthTwips));
        // A width of 0 hides the column but keeps its index, so the cells of a row still line up
        // with the definitions.
        setColumnHidden(i, c.widthTwips == 0);
    }
}

QTreeWidgetItem* MasterListView::addRow(const MasterRow& row) {
    auto* item = new QTreeWidgetItem(this);
    for (int i = 0; i < m_columns.size(); ++i) {
        // value(i) gives an empty text when the row has fewer cells than there are columns; cells
        // beyond the last column are dropped.
        item->setText(i, row.cells.value(i));
        item->setTextAlignment(i, m_columns.at(i).alignment | Qt::AlignVCenter);
    }
    item->setData(0, kKeyRole, row.key);
    item->setData(0, kTagRole, row.tag);
    return item;
}

void MasterListView::setRows(const QList<MasterRow>& rows) { fill(rows, nullptr); }

QString MasterListView::load(Database* db, const MasterListDef& def, const MasterQuery& query) {
    const MasterRows result = loadMasterRows(db, def, query);
    fill(result.rows, &def.columns);
    return result.error;
}

void MasterListView::fill(const QList<MasterRow>& rows, const QList<MasterColumn>* columns) {
    // Both are read before the old items are deleted, since the current item does not survive the
    // refill.
    const QString keptKey = currentKey();
    const int keptIndex = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    {
        // The inner block ends both guards before the selection is restored, so listeners hear
        // nothing of the clearing and filling but do get the signals of the final selection.
        Freeze freeze(this);
        const QSignalBlocker block(this);
        if (columns)
            setColumns(*columns);
        else
            clear();
        for (const MasterRow& r : rows)
            addRow(r);
    }
    QTreeWidgetItem* target = keptKey.isEmpty() ? nullptr : rowByKey(keptKey);
    // If row 7 was current and only 5 rows came back, min(7, 4) selects the last one, row 4. When
    // nothing was selected before, keptIndex is -1 and nothing is selected afterwards.
    if (!target && keptIndex >= 0 && topLevelItemCount() > 0)
        target = topLevelItem(std::min(keptIndex, topLevelItemCount() - 1));
    selectRow(target);
}

// Compares row by row from the top, so the first of several rows with the same key is returned.
QTreeWidgetItem* MasterListView::rowByKey(const QString& key) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (keyOf(item) == key)
            return item;
    }
    return nullptr;
}

QString MasterListView::keyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString MasterListView::tagOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kTagRole).toString() : QString();
}

void MasterListView::removeRow(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int index = indexOfTopLevelItem(item);
    if (index < 0)
        return;
    // Taking the item out of the tree passes its ownership to the caller, hence the delete. The
    // next row has then moved up into index: removing row 4 of 5 leaves 4 rows, and min(4, 3)
    // selects row 3.
    delete takeTopLevelItem(index);
    const int count = topLevelItemCount();
    selectRow(count == 0 ? nullptr : topLevelItem(std::min(index, count - 1)));
}

void MasterListView::selectRow(QTreeWidgetItem* item) {
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
}

QTreeWidgetItem* MasterListView::lastRow() const {
    const int n = topLevelItemCount();
    return n > 0 ? topLevelItem(n - 1) : nullptr;
}

QStringList MasterListView::textsOf(const QTreeWidgetItem* item) {
    QStringList out;
    if (!item)
        return out;
    for (int i = 0; i < item->columnCount(); ++i)
        out << item->text(i);
    return out;
}

void MasterListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // The base class handles the release first, so the callback runs after the list's own
    // reaction. A release at x 10 is reported as 150 twips.
    if (event->button() == Qt::RightButton && onRightRelease) {
        const QPointF p = event->position();
        onRightRelease(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
    }
}

} // namespace quillon::masters
