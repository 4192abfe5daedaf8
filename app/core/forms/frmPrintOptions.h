#pragma once
// The print options dialog: the caller presets it for one report (caption,
// exchange, settlement, dates, enabled boxes, Tag, the series label, the
// format list), shows it modally and then reads the working context's report
// request: Generate fills it, Cancel leaves "zCancel" in it.

#include "Context.h"
#include "Seams.h"
#include "SqlText.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

class frmPrintOptions : public QDialog {
    Q_OBJECT
public:
    // How F12 opens the pickers; the defaults are PickFromList and PickDate.
    struct PickerCalls {
        std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code, QLineEdit* name)>
            list;
        std::function<void(QLineEdit* control)> date;
    };

    frmPrintOptions(WorkingContext& ctx, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);

    void setPickerCalls(PickerCalls calls);

    // The controls, named as callers know them.
    QComboBox* cmbExchange;
    QLabel* lblSettNo;
    QComboBox* cmbSettCode;
    QLineEdit* mskDtFrom;
    QLineEdit* mskDtTo;
    QComboBox* cmbPtyGrp;
    QLineEdit* mskPtyFilt;
    QLabel* lblSeries;
    QLineEdit* mskISINFilt;
    QLabel* Label10;
    QComboBox* cmbType;
    QComboBox* cmbFormat;
    QComboBox* cmbPageSize;
    QLineEdit* mskCopies;
    QLabel* lblRptFormat;
    QComboBox* cmbRptFormat;
    QCheckBox* chkNewPage;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // Which accounts the pickers offer: "CashBook", "BankBook" or a voucher
    // type upper-cased (such as "JOURNAL"); empty at first.
    QString Tag;

    // Fills the report format list (kept sorted), selects "Format 1", enables
    // the list and shows its label.
    void offerReportFormats(const QStringList& formats);

    // The exchange and settlement checks, also used by the finance window to
    // fill its boxes. An empty exchange is refused with Cancel set; a valid
    // one reloads the settlement list. An unknown settlement is refused
    // (Cancel left false); a known one fills the date boxes.
    void cmbExchange_Validate(bool& Cancel);
    void cmbSettCode_Validate(bool& Cancel);

    // Generate and Cancel, as the buttons, Enter and Esc do them.
    void cmdOk_Click();
    void cmdCancel_Click();

public slots:
    // The close box: only the party, series and settlement fields take "zCancel".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void fillSettlements();
    bool handleKey(QObject* watched, QKeyEvent* key);
    void validateLater(bool exchange);

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    const Clock& m_clock;
    PickerCalls m_pick;
    bool m_finished = false;
    bool m_shownOnce = false;
};

// Runs a screen's print options dialog d (through run when given, else
// modally) while holding the screen that owns it, which a close meanwhile
// leaves whole until the caller has returned. True when the screen is still
// open and the request was not cancelled: the report may be run.
bool printOptionsAccepted(WorkingContext& ctx, frmPrintOptions& d, const std::function<void(frmPrintOptions&)>& run);

} // namespace quillon
