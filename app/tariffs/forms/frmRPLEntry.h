#pragma once
// The remisier sharing group entry (frmRPLEntry): code, exchange, type, Rev
// Brokerage, dates, Cross Posting and Rev Posting, then the beneficiaries in
// the rows list with the row editor of the commission entry.

#include "RPLMast.h"
#include "frmCmsnEntry.h"

namespace quillon::tariffs {

class frmRPLEntry : public GroupEntryDialog {
    Q_OBJECT
public:
    frmRPLEntry(WorkingContext& ctx, const Services& services, const QString& status,
                const QString& vExFilter = {}, const QString& vFilter = {}, QWidget* parent = nullptr);

    void Save() override { SaveRplGroup(); }
    void SaveRplGroup() { saveGroup(); }
    bool loaded() const { return m_loaded; }

    RplEntry entry;
    QString vStatus;

    QLineEdit* mskCode;
    QComboBox* cmbExchange;
    QComboBox* cmbTrdType;
    QComboBox* cmbRevBrkg;
    QLineEdit* mskStartDt;
    QLineEdit* mskEndDt;
    QLineEdit* mskCrossPosting;
    QLineEdit* mskRevPosting;

protected:
    GroupEntry& rules() override { return entry; }
    void toRules() override;
    void fromRules() override;
    QWidget* widgetOf(GroupField field) override;

private:
    void pickPosting(QLineEdit* box);
};

} // namespace quillon::tariffs
