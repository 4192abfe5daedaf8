#pragma once
// The brokerage slab list (Brokerage) and its group entry, frmBrokEntry.

#include "TariffListScreen.h"

namespace quillon::tariffs {

class frmBrokMast : public TariffListScreen {
    Q_OBJECT
public:
    frmBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    static const QString kLegend;
    masters::MasterListView* lvwBrokMast;

private:
    void openEntry(const QString& status, const QString& brkId);
};

QWidget* createBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
