#pragma once
// The brokerage slab list (Brokerage) and its group entry, frmBrokEntry.

#include "TariffListScreen.h"

#include <functional>

class QDialog;

namespace quillon::tariffs {

class frmBrokMast : public TariffListScreen {
    Q_OBJECT
public:
    frmBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    // How the entry dialog is run (default exec).
    void setEntryRunner(std::function<void(QDialog&)> run) { m_runEntry = std::move(run); }

    static const QString kLegend;
    masters::MasterListView* lvwBrokMast;

private:
    void openEntry(const QString& status, const QString& brkId);
    std::function<void(QDialog&)> m_runEntry;
};

QWidget* createBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
