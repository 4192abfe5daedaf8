#pragma once
// The remisier sharing list (RPLMast, "RPL Master") and its group entry,
// frmRPLEntry. Filled with every row when it opens.

#include "TariffListScreen.h"

namespace quillon::tariffs {

// The remisier sharing list's def for the shared list screen.
const TariffListDef& rplTariffDef();

class frmRPLMast : public TariffListScreen {
    Q_OBJECT
public:
    frmRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    masters::MasterListView* lvwChgs;

private:
    void openEntry(const QString& status, const QString& exchange, const QString& code);
};

QWidget* createRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
