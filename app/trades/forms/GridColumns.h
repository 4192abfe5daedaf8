#pragma once
// Column widths of the trade lists: the widths are given in twips for the
// old 8-point font; the program's font is wider, so a column that would cut
// its heading or a shown cell short is widened to show them whole.

#include <QHeaderView>
#include <QTreeView>

namespace quillon::trades {

// Widens each shown column of the view to its heading and to the cells on
// screen (only the rows in view are measured, so a long list costs nothing
// more). Never narrows a column.
inline void fitColumnsToText(QTreeView* view) {
    QHeaderView* header = view->header();
    const QAbstractItemView* cells = view;  // the tree's own measure, public here
    for (int i = 0; i < header->count(); ++i) {
        if (view->isColumnHidden(i)) continue;
        const int needed = qMax(cells->sizeHintForColumn(i), header->sectionSizeHint(i));
        if (needed > view->columnWidth(i)) view->setColumnWidth(i, needed);
    }
}

} // namespace quillon::trades
