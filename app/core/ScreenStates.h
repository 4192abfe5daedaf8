#pragma once
// What the main window reads from, and presets on, the share-accounting
// workspace and the finance window. Those screens implement these
// interfaces; the main window's menu items work against them, so they run
// headless in tests with fakes.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace quillon {

// How one of the four Share display items presets the workspace.
struct WorkspacePreset {
    QString caption;     // window caption
    QString title;       // lblTitle
    QString dispState;   // vDispState
    bool registerMode = false;  // sauda/charges register: vSettDtFrom/To = the settlement's dates,
                                // mskFilt and lblFiltName emptied
    QString focus;       // objectName of the control that gets the focus
};

class WorkspaceState {
public:
    virtual ~WorkspaceState() = default;
    // cmbExchange, cmbSettCode, mskDtFrom, mskDtTo as shown.
    virtual QString exchange() const = 0;
    virtual QString settlement() const = 0;
    virtual QString dateFrom() const = 0;
    virtual QString dateTo() const = 0;
    // Shows the register panel fitted to the window, finds settCode (the
    // working context's vSettCode) in its settlement data and copies its code
    // and dates into cmbSettCode, mskDtFrom, mskDtTo, clears the list, disables
    // "Edit" and "Delete", then applies the preset.
    virtual void applyPreset(const WorkspacePreset& preset, const QString& settCode) = 0;
};

// How one of the five Finance items presets a new finance window.
struct FinancePreset {
    QString state;       // vState
    QString caption;
    QString titleLabel;  // lblDisp_Title or lblLdgr_Title; empty for none
    QString title;
    QString panel;       // picEntry, picDisp, picLdgr or picVchrReg: shown, the other three hidden
    bool hideBalance = false;        // frDisp_Balance hidden, frDisp_Opng height 0
    bool fillVoucherTypes = false;   // cmbVReg_Type: "All", "Journal", "Receipt", "Payment", first selected
    QList<QPair<QString, QString>> boxes;  // objectName -> text
    QString focus;
};

// One row of the voucher register list lvwVReg_Display.
struct VoucherRow {
    QString type;      // SubItems(1)
    QString bookCode;  // tag of SubItems(2)
    QString serialNo;  // SubItems(3)
    QString partyCode; // SubItems(4)
};

class FinanceWindowState {
public:
    virtual ~FinanceWindowState() = default;
    virtual QString vState() const = 0;
    // cmbVReg_Type's text; mskVReg_DtFrom, mskVReg_DtTo through their formatted text.
    virtual QString voucherType() const = 0;
    virtual QString voucherDateFrom() const = 0;
    virtual QString voucherDateTo() const = 0;
    // The selected row of lvwVReg_Display; nothing when none is selected.
    virtual std::optional<VoucherRow> selectedVoucher() const = 0;
    // The voucher type (SubItems(1)) of the selected row of the ledger list
    // lvwDisp (ledger true) or of lvwVReg_Display; nothing when that list has
    // no rows, empty when no row is selected.
    virtual std::optional<QString> selectedVoucherType(bool ledger) const = 0;
    // Takes the focus back (after a refused book code).
    virtual void takeFocus() = 0;
    // Sets vState, caption and title, shows the panel, SetGridLayOut, clears
    // the panel's list and fills its boxes.
    virtual void applyPreset(const FinancePreset& preset) = 0;
};

} // namespace quillon
