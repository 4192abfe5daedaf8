#pragma once
// The brokerage slab group entry: the group's header (code, exchange,
// transaction type, product type, RP flag, product, price band, dates) and
// its slab rows, one per brokerage type, edited in place by the row editor
// frBrok. Save writes the whole group in one transaction.

#include "BrokMast.h"
#include "TariffEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillon::masters {
class EntryRow;
class MasterListView;
}

namespace quillon::tariffs {

class frmBrokEntry : public TariffEntryDialog {
    Q_OBJECT
public:
    // status "Add" or "Edit"; brkId: a row of the group to edit.
    frmBrokEntry(WorkingContext& ctx, const Services& services, const QString& status, const QString& brkId,
                 QWidget* parent = nullptr);

    void Save() override { SaveSlabGroup(); }
    void SaveSlabGroup();
    // The row editor.
    void OpenRowEditor(const QString& mode);
    void CommitRowEditor();
    // Del in the rows list.
    void markSelectedRow();

    // What refreshes the list after a successful save (its cmdFilter_Click).
    std::function<void()> refreshList;
    // The list picker (default PickFromList) and the calendar (PickDate).
    std::function<void(const QString& caption, const SqlCondition&, QLineEdit* code)> pickList;
    std::function<void(QLineEdit*)> pickDate;

    QString vStatus;
    QString vRecStatus;
    // The group key, read from the row passed by the list.
    std::optional<SlabHeader> vRecKey;

    QLineEdit* mskCode;
    QComboBox* cmbExchange;
    QComboBox* cmbTrnType;
    QComboBox* cmbScpType;
    QComboBox* cmbRPFlag;
    QLineEdit* mskScpCode;
    QLabel* lblScpName;
    QLineEdit* mskRateFrom;
    QLineEdit* mskRateTo;
    QLineEdit* mskStartDt;
    QLineEdit* mskEndDt;
    masters::MasterListView* lvBrokEntry;
    masters::EntryRow* frBrok;
    QLabel* E_BrkgID;
    QComboBox* cmbType;
    QLineEdit* mskDays;
    QComboBox* cmbSlabType;
    QLineEdit* mskFixRate;
    QLineEdit* mskMinRate;
    QLineEdit* mskPercnt;
    QLineEdit* mskRndAmt;
    QComboBox* cmbRndTo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load(const QString& brkId);
    SlabHeader header() const;
    bool editorCheck(QWidget* field);
    bool checkHeaderForSave();
};

} // namespace quillon::tariffs
