#pragma once
// The derivative series entry: one future or option series of a derivative
// or commodity exchange, added (its code and name made by the series code
// rule) or edited (name, expiry, lot and, where the exchange allows, the two
// multipliers). Modal.

#include "Context.h"
#include "MasterScreen.h"
#include "SeriesCode.h"
#include "SeriesEntry.h"
#include "SqlText.h"
#include "Startup.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace quillon::masters {

class frmScript : public QDialog {
    Q_OBJECT
public:
    // status "Add" or "Edit"; recFilter for Edit: exchange + "|" + series
    // code; parentForm the caller's name ("frmScpMast", "frmTradeEntry").
    // addProduct opens the product entry from F9 in the product box.
    frmScript(WorkingContext& ctx, const Services& services, const QString& status, const QString& recFilter,
              const QString& parentForm, AddProductHook addProduct = {}, QWidget* parent = nullptr);
    ~frmScript() override;

    QString vStatus;
    QString vRecFilter;
    QString vParentForm;
    QString vHelpMsg;
    // Run after a save when the series list opened the entry (its filter).
    std::function<void()> onSaved;

    // F12 in the product box (the "Product List" picker) and in the expiry box.
    void setPickList(PickList pick);
    void setPickDate(std::function<void(QLineEdit*)> pick);

    void Save();
    void Exit();
    // Runs the field's check as Enter does (moving the focus on when it passes).
    void enter(QWidget* field);

    QToolBar* tlbScript;
    QComboBox* cmbExchange;
    QLineEdit* mskEqScpCode;
    QLabel* lblEqScpName;
    QComboBox* cmbType;
    QComboBox* cmbOpType;
    QLineEdit* mskMktLot;
    QLineEdit* mskMultiplier;
    QLineEdit* mskQuotMultiplier;
    QLineEdit* mskStrikePrice;
    QLineEdit* mskExpiryDate;
    QLineEdit* mskNseSymbol;
    QLineEdit* mskScpCode;
    QLineEdit* mskScpName;
    QHash<QString, QAction*> actions;
    QLabel* stScriptPanel1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The field's check; false keeps the focus there. next receives the box
    // that takes the focus on success.
    bool check(QWidget* field, QWidget** next);
    bool fail(const QString& message, QWidget* box, Icon icon = Icon::Critical);
    void confirmExchange();
    void confirmType();
    void fillTypes(const QString& exchange);
    void symbolDone();
    void onFocusChanged(QWidget* old, QWidget* now);
    SeriesValues values() const;
    QWidget* afterLot() const;

    WorkingContext& m_ctx;
    Services m_s;
    AddProductHook m_addProduct;
    PickList m_pick;
    std::function<void(QLineEdit*)> m_pickDate;
    QList<QWidget*> m_fields;
    bool m_busy = false;
    bool m_closed = false;
    Qt::FocusReason m_leaveReason = Qt::OtherFocusReason;
};

} // namespace quillon::masters
