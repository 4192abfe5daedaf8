#pragma once
// frmTradeSumm, "Share Accounting": the workspace on which the trades of a
// settlement are looked at and maintained. One list shows the sauda register,
// the sauda summary (clientwise or serieswise) or the charges register; the
// rules of each live in ShareAccounts.h. The registers are a model over their
// query that fetches its rows a block at a time, so a settlement of a million
// trades never puts every row into the view at once.

#include "Context.h"
#include "ListScreen.h"
#include "ScreenStates.h"
#include "ShareAccounts.h"
#include "Startup.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeView;

namespace quillon {
class MDIMain;
}

namespace quillon::trades {

// The list's model: columns, rows fetched a block at a time from an ordered
// list of row ids (the registers) or rows given whole (the summary), the
// check marks of multiple selection, and sorting by the query.
class SaudaListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using FetchRows = std::function<QList<RegisterRow>(const QVector<qint64>&)>;
    using SortIds = std::function<QVector<qint64>(const RegisterSort&)>;
    static constexpr int kBlock = 256;

    explicit SaudaListModel(QObject* parent = nullptr);

    void clear();
    void setColumns(const QList<RegisterColumn>& columns);
    const QList<RegisterColumn>& columns() const { return m_columns; }
    // A register: every id in list order, rows read as the view asks.
    void setKeyed(QVector<qint64> ids, FetchRows fetch, SortIds sortIds);
    // The summary: rows whole.
    void setRows(QList<RegisterRow> rows);
    bool keyed() const { return bool(m_fetch); }
    // Rows in the list, also those not fetched yet.
    int total() const;
    qint64 rowId(int row) const;
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    // Check boxes in the first column (the registers).
    void setCheckable(bool on);
    bool ticked(int row) const;
    void setTicked(int row, bool on);
    void setAllTicked(bool on);
    // Every ticked row with its place in the list (fetched or not).
    QVector<QPair<qint64, int>> tickedRows() const;
    // Takes these ids out of the list (the database is not touched).
    void removeIds(const QSet<qint64>& ids);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Only the list's rows: the column filter removes rows through it.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // The user ticked or unticked a row's box.
    void tickChanged(int row, bool ticked);
    // A block of rows could not be read: the list ends before it.
    void fetchFailed(const QString& text);

private:
    QList<RegisterColumn> m_columns;
    QVector<qint64> m_ids;             // keyed: every row's id in order
    std::vector<char> m_marks;         // keyed: 0 untouched, 1 ticked, 2 unticked
    QList<RegisterRow> m_rows;         // fetched (keyed) or all (summary)
    FetchRows m_fetch;
    SortIds m_sortIds;
    bool m_checkable = false;
};

class frmTradeSumm : public QWidget, public WorkspaceState, public ListScreen {
    Q_OBJECT
public:
    frmTradeSumm(WorkingContext& ctx, Services services, QWidget* parent = nullptr);
    ~frmTradeSumm() override;

    // The public variables of the form.
    QString vDispState;
    QString vDispSort;
    QString vSettDtFrom, vSettDtTo;
    bool vSettBillYN = false;

    // WorkspaceState.
    QString exchange() const override;
    QString settlement() const override;
    QString dateFrom() const override;
    QString dateTo() const override;
    void applyPreset(const WorkspacePreset& preset, const QString& settCode) override;

    // ListScreen: rebuilds the list of vDispState from the boxes.
    void SetDataSource(const QString& filter) override;

    // The main window's Delete and Filter pop-up items.
    void DeleteEntry();
    void setMultipleSelection(bool on);
    bool multipleSelection() const { return m_multiple; }
    void selectAll(bool tick);
    void ChangeUcc();

    // Whether Add, Edit and Delete are refused: BillPrc of the settlement
    // shown, read now.
    bool locked() const;
    bool nonZeroOnly() const { return m_nonZero; }
    QAction* button(const QString& key) const { return m_buttons.value(key); }
    SaudaListModel* model() const { return m_model; }

    // Seams (set by the registration; tests put recorders in their place).
    enum class Menu { Delete, Display, Print };
    // Pops up a main window menu at a point; cash: the exchange is a cash segment.
    void setMenuPopup(std::function<void(Menu, bool cash, const QPoint&)> popup);
    // Runs a modal screen (the series split, the no-delivery marking); default exec.
    void setDialogRunner(std::function<void(QDialog*)> run);
    void setImages(std::function<QIcon(const QString&)> image);
    // Leaves the main window's multiple selection off (ticks the item and clicks it).
    void setMultipleSelectionReset(std::function<void()> reset);
    void setProgressFactory(std::function<std::unique_ptr<Progress>()> make);
    void setPickList(std::function<void(const QString& caption, const SqlCondition&, QLineEdit*)> pick);
    void setPickDate(std::function<void(QLineEdit*)> pick);

    // Controls, by their names.
    QToolBar* tlbTrade;
    QLabel* lblTitle;
    QComboBox* cmbExchange;
    QComboBox* cmbSettCode;
    QLineEdit* mskDtFrom;
    QLineEdit* mskDtTo;
    QCheckBox* chkDispFilt;
    QPushButton* cmdDisplay;
    QGroupBox* frDispFilt;
    QLineEdit* mskFilt;
    QLabel* lblFiltName;
    QLineEdit* mskScpFilt;
    QLabel* lblScpFiltName;
    QComboBox* cmbExpiryDate;
    QComboBox* cmbTrade;
    QTreeView* lvwDisp;
    QFrame* picHelp;
    QLabel* lblHelp;

    static const QString kLegend;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void press(const QString& key);
    void Add();
    void Edit();
    void Delete();
    void Print();
    void openEntry(const QString& status, qint64 tradeId);
    // The box checks; true when the box is accepted.
    bool checkExchange();
    bool checkSettlement();
    bool checkDateFrom();
    bool checkDateTo();
    bool checkParty();
    bool checkSeries();
    bool checkBox(QWidget* box);
    void fillSettlements();
    void takeSettlement(const SettlementInfo& s);
    void filterToggled();
    RegisterCriteria criteria() const;
    void showColumns();
    void setRegisterButtons(bool rows);
    void headerClicked(int column);
    void showPartyBar();
    void hidePartyBar();
    int currentRow() const;
    void fail(const QString& text, QWidget* focus);

    WorkingContext& m_ctx;
    Services m_s;
    SaudaListModel* m_model;
    QHash<QString, QAction*> m_buttons;
    QList<SettlementInfo> m_settlements;
    RegisterCriteria m_shown;  // the criteria of the list shown
    bool m_nonZero = false;
    bool m_multiple = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_checking = false;
    QHash<QWidget*, QString> m_checked;  // text of a box when last accepted
    std::function<void(Menu, bool, const QPoint&)> m_popup;
    std::function<void(QDialog*)> m_runDialog;
    std::function<void()> m_resetMultiple;
    std::function<std::unique_ptr<Progress>()> m_makeProgress;
    std::function<void(const QString&, const SqlCondition&, QLineEdit*)> m_pickList;
    std::function<void(QLineEdit*)> m_pickDate;
};

// Puts the workspace behind the four Share display items and the Delete and
// Filter pop-up items of the main window.
void registerTradeSummScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon::trades
