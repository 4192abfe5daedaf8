#pragma once
// The trade import screen ("Trade Import"): the day's trade file read into
// this workstation's staged rows (vTrdImp), reviewed in a grid, corrected
// (client codes, find and replace, split) and saved into Trade. Its rules
// live in TradeImport.h (the readers), TradeSave.h, TradeSplit.h and
// StagedTrades.h; the form shows and passes values.

#include "Context.h"
#include "ListScreen.h"
#include "SqlText.h"
#include "StagedTrades.h"
#include "Startup.h"
#include "TradeSave.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeView;

namespace quillon {
class frmProgressMeter;
}

namespace quillon::trades {

class frmTradeSplit;

// The grid's model over the query: the workstation's TradeIds in the grid's
// order are read once; a row's fields are read when the view shows it, in
// pages, and a bounded number of pages is kept. A day of a million staged
// rows costs one id list, never a million widgets.
class StagedRowsModel : public QAbstractTableModel {
public:
    explicit StagedRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Reads the ids of uid's rows in the grid's order (or by a column);
    // throws DbError.
    void reload(Database& db, const QString& uid, bool cash, const QString& sortKey = {}, const QString& sortTag = {},
                bool descending = false);
    void clear();
    // Reads one row again (after a correction).
    void refreshRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    qint64 tradeIdAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0; }
    QStringList cellsAt(int row) const;
    const QList<GridColumn>& columns() const { return m_columns; }
    bool cash() const { return m_cash; }

private:
    static constexpr int kPage = 256;
    static constexpr int kMaxPages = 64;
    const QList<QStringList>& page(int p) const;

    Database* m_db = nullptr;
    bool m_cash = false;
    QList<GridColumn> m_columns;
    QList<qint64> m_ids;
    mutable QHash<int, QList<QStringList>> m_pages;
};

class frmTradeImport : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmTradeImport(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Reloads the grid from this workstation's staged rows.
    void GridLayOut();
    // "Clear Filter": the grid again, rows the column filter hid included.
    void SetDataSource(const QString& filter) override;

    // Enter in a header control: its check, then the focus moves on. False
    // when the check refused the value (the focus stays).
    bool validate(QWidget* control);

    // The buttons and the toolbar.
    void Import();
    void Browse();
    void Save();
    void Split();
    void Replace();  // pops mnuReplace up at the button's centre
    void Return();
    void replace(ReplaceKind kind);

    // The inline client-code strip over the selected row.
    void openEntry();
    bool enterPtyCode();
    void closeEntry();

    // The list keys: F9 the product entry in add mode.
    void addProduct();

    // Seams for tests.
    using PickList = std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code,
                                        QLineEdit* name)>;
    void setPickList(PickList pick) { m_pickList = std::move(pick); }
    void setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }
    void setProductEntry(ProductEntryHook hook) { m_productEntry = std::move(hook); }
    void setSplitRunner(std::function<void(frmTradeSplit&)> run) { m_runSplit = std::move(run); }
    void setMenuPopup(std::function<void(QMenu*, const QPoint&)> popup) { m_popup = std::move(popup); }

    bool gridLoaded() const { return m_gridLoaded; }
    QString formatExchange() const { return m_formatExchange; }
    StagedRowsModel* model() const { return m_model; }

    QFrame* frTradePath;
    QComboBox* cmbExchange;
    QComboBox* cmbSettCode;
    QLineEdit* mskDtFrom;
    QLineEdit* mskDtTo;
    QLineEdit* mskSaudaDt;
    QLineEdit* mskBrkCode;
    QLabel* lblBrkName;
    QComboBox* cmbTrdType;
    QLineEdit* mskUserId;
    QLineEdit* mskPCodeFilt;
    QLineEdit* txtPath;
    QPushButton* cmdPath;
    QPushButton* cmdImport;
    QLabel* lblTitle;
    QTreeView* lvwTrdImp;
    QToolBar* tlbTradeImport;
    QHash<QString, QAction*> actions;
    QMenu* mnuReplace;
    QAction* mnuReplace_Single;
    QAction* mnuReplace_Multiple;
    QAction* mnuReplace_Series;
    QFrame* frEntry;
    QLabel* lblTrdNo;
    QLabel* lblSecNm;
    QLabel* lblExpDt;
    QLabel* lblBuySell;
    QLabel* lblQty;
    QLabel* lblPrice;
    QLineEdit* mskPtyCode;
    QLabel* lblPtyName;
    QLabel* lblTrdDtTime;
    QLabel* lblUserId;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool fail(const QString& message, QWidget* focus);
    bool screenKey(QKeyEvent* key);
    QWidget* controlOf(QObject* watched) const;
    int selectedRow() const;
    void loadSettlements();
    void runProductEntry(const ProductPreset& preset);

    WorkingContext& m_ctx;
    Services m_s;
    StagedRowsModel* m_model;
    frmProgressMeter* m_progress;
    QString m_formatExchange;  // the tag of cmbExchange
    bool m_gridLoaded = false;
    QString m_lastBrowse;
    QString m_sortKey;
    bool m_sortDescending = false;
    PickList m_pickList;
    std::function<void(QLineEdit*)> m_pickDate;
    ProductEntryHook m_productEntry;
    std::function<void(frmTradeSplit&)> m_runSplit;
    std::function<void(QMenu*, const QPoint&)> m_popup;
};

// The main window's factory: a screen deleted when closed.
frmTradeImport* createTradeImport(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::trades
