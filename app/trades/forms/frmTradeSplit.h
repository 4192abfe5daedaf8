#pragma once
// The trade split window ("Trade Split Window"): one staged trade divided
// among several clients. The import screen sets vTradeId and the six labels
// from its selected row and runs it modally; the rules are TradeSplit.h.

#include "Context.h"
#include "SqlText.h"
#include "Startup.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace quillon::trades {

class frmTradeSplit : public QDialog {
    Q_OBJECT
public:
    frmTradeSplit(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    qint64 vTradeId = 0;
    // What refreshes the import screen's grid after a save (its GridLayOut).
    std::function<void()> onSaved;

    // "No. Of Split Trades" left: false (box set to 2) when below 2.
    bool checkSplitQty();
    void Display();
    void Save();
    // The row editor over the selected part.
    void openEditor();
    bool checkClientCode();
    bool enterQty();
    void closeEditor();

    qint64 runningTotal() const { return m_total; }

    using PickList = std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code,
                                        QLineEdit* name)>;
    void setPickList(PickList pick) { m_pickList = std::move(pick); }

    QLabel* lblTrdNo;
    QLabel* lblSeries;
    QLabel* lblBuySell;
    QLabel* lblQty;
    QLabel* lblPrice;
    QLabel* lblClCode;
    QLineEdit* mskSplitQty;
    QPushButton* cmdDisplay;
    QPushButton* cmdSave;
    QTreeWidget* lvwTrdSplit;
    QFrame* frEntry;
    QLabel* lblSeriesName;
    QLineEdit* mskClCode;
    QLabel* lblClName;
    QLineEdit* mskQty;
    QStatusBar* stbTrdSplit;
    QLabel* stbPanel1;
    QLabel* stbPanel2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutSplitList();
    void showTotal();

    WorkingContext& m_ctx;
    Services m_s;
    qint64 m_total = 0;
    bool m_checking = false;
    PickList m_pickList;
};

} // namespace quillon::trades
