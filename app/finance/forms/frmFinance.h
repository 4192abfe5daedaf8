/*
 * Puts a finance window's fields and lists in one widget and answers, through FinanceWindowState,
 * what the rules ask about it: the current state, the voucher type, the dates and the selected
 * voucher. Voucher entry state sits in one VoucherEntry member, which lives as long as the window
 * and is handed out by reference. Printing, reports, pop-up menus and the legend leave the window
 * through functions that its owner sets. The working context is held by reference and so must
 * outlive the window.
 */
#pragma once
// The finance window: voucher entry, ledgers, trial balances, the voucher
// register and the voucher detail, one panel at a time by vState. A thin
// layer over the rules of FinanceWindow, VoucherEntry and FinanceDisplay.

#include "Context.h"
#include "FinanceDisplay.h"
#include "FinanceWindow.h"
#include "ScreenStates.h"
#include "Startup.h"
#include "VoucherEntry.h"

#include <QHash>
#include <QWidget>
#include <functional>

// Names alone are enough here because the header uses these classes just through pointers. Code
// that calls into one of the widgets has to include its Qt header itself.
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeView;

namespace quillon {
// Declared in the outer namespace on purpose: the same line inside quillon::finance would
// introduce a different class, and the dialog runner's type would no longer match.
class frmPrintOptions;
}

namespace quillon::finance {

class FinanceListModel;

// QWidget has to stay the first base, since Qt's meta-object compiler expects the QObject side
// first when a class inherits from several.
class frmFinance : public QWidget, public FinanceWindowState {
    Q_OBJECT
public:
    frmFinance(WorkingContext& ctx, Services services, QWidget* parent = nullptr);
    ~frmFinance() override;

    // FinanceWindowState.
    QString vState() const override { return m_vState; }
    QString voucherType() const override;
    QString voucherDateFrom() const override;
    QString voucherDateTo() const override;
    // An empty result means there is no voucher to act on, so callers have to test it before
    // reading the row.
    std::optional<VoucherRow> selectedVoucher() const override;
    std::optional<QString> selectedVoucherType(bool ledger) const override;
    void takeFocus() override;
    void applyPreset(const FinancePreset& preset) override;

    void SetGridLayOut();

    // Seams: how the print-options dialog is shown (default exec), how a
    // report key is run (default RunReport), what Display and the register's
    // Print pop up (the main window's Finance and finance Print menus).
    void setPrintDialogRunner(std::function<void(frmPrintOptions&)> runner) { m_dialogRunner = std::move(runner); }
    void setReportRunner(std::function<void(const QString&)> runner) { m_reportRunner = std::move(runner); }
    // Both pop-ups are replaced together; an empty function passed for either one drops what was
    // set before.
    void setMenuPopups(std::function<void(const QPoint&)> display, std::function<void(const QPoint&)> print) {
        m_displayMenu = std::move(display);
        m_printMenu = std::move(print);
    }
    // The main window's status bar legend.
    void setLegendSink(std::function<void(const QString&)> sink) { m_legend = std::move(sink); }

    // The toolbar images by image key (the main window's image list).
    void setImages(const std::function<QIcon(const QString&)>& image);

    // The reference points at a member and must not be kept beyond the life of the window.
    VoucherEntry& entry() { return m_entry; }
    QAction* button(Button b) const;
    QString currentLegend() const { return m_legendText; }

    // Toolbar actions.
    void addVoucher();
    void editVoucher();
    void deleteVoucher();
    void saveVoucher();
    void printCommand();
    void fillDisplay();

    // Widgets by their names.
    QToolBar* tlbFinance;
    QLabel* lblHead;
    QLabel* lblCurrYear;
    QWidget *picLdgr, *picDisp, *picVchrReg, *picEntry;
    QLabel* lblLdgr_Title;
    QLineEdit *mskLdgr_PtyFr, *mskLdgr_PtyTo, *mskLdgr_DtTo;
    QComboBox* cmbBalanceType;
    QPushButton* cmdLdgr_Disp;
    QTreeView* lvwLdgr;
    QFrame* frLdgr_Total;
    QLabel *lblLdgr_TDebit, *lblLdgr_TCredit;
    QLabel* lblDisp_Title;
    QLineEdit* mskDisp_PtyCode;
    QLabel* lblDisp_PtyName;
    QComboBox* cmbDispFilter;
    QLineEdit *mskDisp_DtFr, *mskDisp_DtTo;
    QCheckBox* chkDisp_RunBal;
    QFrame* frDisp_Opng;
    QLabel *lblDisp_OpDr, *lblDisp_OpCr;
    QTreeView* lvwDisp;
    QFrame* frDisp_Balance;
    QLabel *lblOpBal, *lblDebit, *lblCredit, *lblNetBal;
    QLabel* lblVRegTitle;
    QComboBox* cmbVReg_Type;
    QLineEdit *mskVReg_DtFrom, *mskVReg_DtTo, *mskVReg_PtyFrom, *mskVReg_PtyTo;
    QPushButton* cmdVReg_Disp;
    QTreeView* lvwVReg_Display;
    QLabel* lblEntry_Title;
    QFrame* frVchrEntry;
    QComboBox* cmbType;
    QLabel* lblTypeName;
    QLineEdit* mskHeadAc;
    QLabel* lblHeadAcName;
    QLineEdit* mskDate;
    QLabel* lblDay;
    QLineEdit* mskSrNo;
    QFrame* frNarration;
    QLineEdit* mskPtyCode;
    QLabel* lblPtyName;
    QLineEdit *mskDebit, *mskCredit, *mskChqNo;
    QComboBox *cmbBankName, *cmbBranch;
    QLineEdit* txtNarrarion;
    QTreeView* lvwEntry;
    QFrame* frEntryTotal;
    QLabel *lblEntry_Debit, *lblEntry_Credit, *lblEntry_Net;

    FinanceListModel* ldgrModel() const { return m_ldgr; }
    FinanceListModel* dispModel() const { return m_disp; }
    FinanceListModel* vregModel() const { return m_vreg; }
    FinanceListModel* entryModel() const { return m_entryList; }

protected:
    // Qt calls this before a watched object handles its event; a true result stops the event
    // there, a false one lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void setState(const QString& state);
    void showPanel(const QString& panel);
    void enableButtons(bool entering);
    void enableHeader();
    bool runButton(Button b);
    void guarded(const std::function<void()>& action);
    void onEnter(QWidget* w);
    void onF12(QWidget* w);
    void onEscape(QWidget* w);
    void onLeave(QWidget* w);
    bool checksOnLeave(QWidget* w) const;
    void focusField(Field f);
    void toEntry();
    void fromEntry();
    void entryClosed();
    void fillTrialBalance();
    void fillLedger();
    void fillRegister();
    void drillDown();
    void openDetail(QTreeView* list);
    void showDetail();
    QTreeView* currentList() const;
    std::optional<qint64> selectedRowId(QTreeView* list) const;
    QString selectedCell(QTreeView* list, int column) const;
    void setLegend(const QString& text);

    // Members are built in the order declared here, so the context and services are ready before
    // m_entry. Moving m_entry above them would break a constructor that passes them on to it.
    WorkingContext& m_ctx;
    Services m_s;
    VoucherEntry m_entry;
    QString m_vState;
    QString m_returnState;
    QHash<QString, QAction*> m_actions;
    FinanceListModel *m_ldgr, *m_disp, *m_vreg, *m_entryList;
    std::function<void(frmPrintOptions&)> m_dialogRunner;
    std::function<void(const QString&)> m_reportRunner;
    std::function<void(const QPoint&)> m_displayMenu, m_printMenu;
    std::function<void(const QString&)> m_legend;
    QString m_legendText;
    QString m_ledgerAccount;  // the account of the ledger last filled
    QList<TrialBalanceLine> m_ldgrLines;
    // Keyed by the widget's address, so an entry has meaning just while that widget exists.
    QHash<QWidget*, QString> m_checked;  // a field's text when its check last ran
};

// The result is a plain pointer: Qt deletes a widget along with its parent, while one without a
// parent is left to the caller.
frmFinance* createFinance(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

} // namespace quillon::finance
