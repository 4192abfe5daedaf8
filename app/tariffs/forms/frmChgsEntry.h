#pragma once
// The charges entry: one ChrgMast record added or edited.

#include "ChgsMast.h"
#include "TariffEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillon::tariffs {

class frmChgsEntry : public TariffEntryDialog {
    Q_OBJECT
public:
    // status "Add" or "Edit"; chrgId (vFilter): the record to edit.
    frmChgsEntry(WorkingContext& ctx, const Services& services, const QString& status, const QString& chrgId,
                 QWidget* parent = nullptr);

    void Save() override { SaveCharge(); }
    void SaveCharge();
    // "Fill" the list with the 18 texts; "Get" shows the code's text.
    static void ChargeOnList(const QString& action, QComboBox* list, const QString& code = {});

    std::function<void()> refreshList;
    std::function<void(const QString& caption, const SqlCondition&, QLineEdit* code)> pickList;
    std::function<void(QLineEdit*)> pickDate;

    QString vStatus;
    QString vFilter;
    // False when the record to edit was not found (nothing to save).
    bool loaded() const { return m_loaded; }

    QLineEdit* mskCode;
    QComboBox* cmbExchange;
    QComboBox* cmbTrdType;
    QComboBox* cmbScpType;
    QComboBox* cmbRPFlag;
    QLineEdit* mskAcCode;
    QLabel* lblAcName;
    QLineEdit* mskStartDt;
    QLineEdit* mskEndDt;
    QComboBox* cmbChargeOn;
    QComboBox* cmbExemption;
    QLineEdit* mskScpCode;
    QLabel* lblScpName;
    QLineEdit* mskMinRate;
    QLineEdit* mskChrgAmt;
    QLineEdit* mskAmtPer;
    QLineEdit* mskRndAmt;
    QComboBox* cmbRndTo;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load();
    void showEntry(const ChargeEntry& e);
    ChargeEntry entry() const;
    QWidget* widgetOf(ChargeField f) const;
    bool m_loaded = true;
};

} // namespace quillon::tariffs
