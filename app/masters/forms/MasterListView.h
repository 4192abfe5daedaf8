#pragma once
// The filtered master list: the list view of every master screen. The
// screen names it (objectName), gives it its columns (MasterListDef) and
// fills it from a query with bound values; rows carry a key and a tag, NULL
// shows as empty text, and the selected row is kept across reloads.

#include "MasterList.h"

#include <QTreeWidget>
#include <functional>

namespace quillon::masters {

class MasterListView : public QTreeWidget {
    Q_OBJECT
public:
    // Roles of a row's key and tag on column 0 of its item.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kTagRole = Qt::UserRole + 2;

    explicit MasterListView(const QString& objectName, QWidget* parent = nullptr);

    // Rebuilds the column headers (texts, widths from twips, alignment, sort
    // tags); the rows are cleared.
    void setColumns(const QList<MasterColumn>& columns);
    const QList<MasterColumn>& columns() const { return m_columns; }

    // Replaces the rows. The row that was selected stays selected when a row
    // of the same key is still there; otherwise the row at the same position
    // (or the last one). Redrawing is held until the rows are in.
    void setRows(const QList<MasterRow>& rows);
    // Rebuilds the columns from def, runs the query on db and shows its
    // rows. Returns the database's text when the query failed (the rows read
    // until then are shown), else empty.
    QString load(Database* db, const MasterListDef& def, const MasterQuery& query);

    QTreeWidgetItem* addRow(const MasterRow& row);
    QTreeWidgetItem* rowByKey(const QString& key) const;
    static QString keyOf(const QTreeWidgetItem* item);
    static QString tagOf(const QTreeWidgetItem* item);
    QString currentKey() const { return keyOf(currentItem()); }
    QString currentTag() const { return tagOf(currentItem()); }
    // Removes one row (without reloading); the next row, else the previous,
    // becomes current.
    void removeRow(QTreeWidgetItem* item);
    // Selects and scrolls to a row; nullptr selects nothing.
    void selectRow(QTreeWidgetItem* item);
    QTreeWidgetItem* lastRow() const;
    // The texts of a row, one per column.
    static QStringList textsOf(const QTreeWidgetItem* item);

    // Called when the right mouse button is released over the list, with the
    // pointer's position relative to the list's rows area (the viewport, the
    // coordinates itemAt takes) in twips (15 to a pixel).
    std::function<void(double xTwips, double yTwips)> onRightRelease;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Puts rows in (rebuilding the columns first when given) and selects
    // the row kept from before.
    void fill(const QList<MasterRow>& rows, const QList<MasterColumn>* columns);

    QList<MasterColumn> m_columns;
};

} // namespace quillon::masters
