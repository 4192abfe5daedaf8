#pragma once
// The commission list (CmsnMast, "Commission Slab") and its group entry,
// frmCmsnEntry. Its toolbar has a Save button that stays disabled.

#include "TariffListScreen.h"

namespace quillon::tariffs {

// The commission list's def for the shared list screen.
const TariffListDef& cmsnTariffDef();

class frmCmsnMast : public TariffListScreen {
    Q_OBJECT
public:
    frmCmsnMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    masters::MasterListView* lvwCmsnMast;

private:
    void openEntry(const QString& status, const QString& exchange, const QString& code);
};

QWidget* createCmsnMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
