#pragma once
// The model behind the finance window's lists: the rows a fill returned,
// handed to the view a batch at a time as it scrolls (canFetchMore /
// fetchMore), with per-cell text colours, the stored row's id per line and
// the columns' sort tags ("Date", "Number", text).

#include "FinanceDisplay.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace quillon::finance {

class FinanceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QStringList cells;
        qint64 rowId = 0;
        QHash<int, Tone> tones;  // column -> text colour
        QString tag;             // the Book cell's code
    };
    explicit FinanceListModel(QObject* parent = nullptr);

    void setColumns(const QList<DisplayColumn>& columns);
    const QList<DisplayColumn>& columns() const { return m_columns; }
    void setRows(QList<Row> rows);
    void clear() { setRows({}); }
    // Every row of the fill, also those not yet fetched.
    const QList<Row>& allRows() const { return m_rows; }
    int loaded() const { return m_loaded; }
    static constexpr int kBatch = 200;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QList<DisplayColumn> m_columns;
    QList<Row> m_rows;
    int m_loaded = 0;
};

// Twips to pixels at the screen's 96 dots per inch.
int twipsToPixels(int twips);

} // namespace quillon::finance
