#pragma once
// The equity product entry: one product of ScriptEquity added or edited in a
// modal dialog. The product list opens it to add and edit; the series code
// rule and the trade import open it to add a product they miss, and may
// preset its boxes after it is made and before it is run.

#include "Context.h"
#include "ScriptEq.h"
#include "SeriesCode.h"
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

class frmScriptEq : public QDialog {
    Q_OBJECT
public:
    // Loads the form for vStatus "Add" or "Edit" (recFilter: exchange + "|" +
    // product code), called from parentForm ("frmScpMastEq", "frmTradeImport"
    // or "Module").
    frmScriptEq(WorkingContext& ctx, const Services& services, const QString& status, const QString& parentForm,
                const QString& recFilter = {}, QWidget* parent = nullptr);

    QString vStatus;
    QString vRecFilter;
    QString vParentForm;
    QString vHelpMsg;
    // What refreshes the product list after a save when vParentForm is
    // "frmScpMastEq" (its cmdFilter_Click).
    std::function<void()> refreshParentList;

    // Selects the exchange (added to the box when it is not listed) and opens
    // or closes the multiplier boxes for it.
    void setExchange(const QString& exCode);

    // The toolbar's actions.
    void Save();
    void Exit();
    // Enter in a field: its check, then the next field (the save after the
    // ISIN box).
    void enter(QWidget* field);
    // A field's check with its message and reset; true when it passes.
    bool checkField(QWidget* field);
    // True once a save has written the product.
    bool saved() const { return m_saved; }
    QString legend() const;

    QComboBox* cmbExchange;
    QLineEdit* mskScpCode;
    QLineEdit* mskScpName;
    QLineEdit* mskMktLot;
    QLineEdit* mskMultiplier;
    QLineEdit* mskQuotMultiplier;
    QLineEdit* mskNseSymbol;
    QLineEdit* mskNseShort;
    QLineEdit* mskISIN;
    QToolBar* tlbScript;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load();
    void applyExchange();
    bool report(const FieldCheck& check, QLineEdit* box);
    QWidget* nextField(QWidget* field) const;
    ProductEntry entry() const;
    // The box a failed save check puts the focus on.
    QWidget* focusBox(ProductFocus focus) const;

    WorkingContext& m_ctx;
    Services m_s;
    QLabel* m_panel1 = nullptr;
    QList<QWidget*> m_fields;
    bool m_saved = false;
    bool m_checking = false;
    bool m_saving = false;
};

// The series code rule's hook: opens the product entry modally in add mode
// (vParentForm "Module") for the exchange, its exchange box fixed and the
// exchange symbol preset. Its save is a savepoint inside a caller's open
// transaction.
AddProductHook productEntryHook(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::masters
