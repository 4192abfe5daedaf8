#pragma once
// The charges list (ChrgMast) and its single-record entry, frmChgsEntry.

#include "TariffListScreen.h"

#include <functional>

class QDialog;

namespace quillon::tariffs {

class frmChgsMast : public TariffListScreen {
    Q_OBJECT
public:
    frmChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    void setEntryRunner(std::function<void(QDialog&)> run) { m_runEntry = std::move(run); }

    masters::MasterListView* lvwChgs;

private:
    void openEntry(const QString& status, const QString& chrgId);
    std::function<void(QDialog&)> m_runEntry;
};

QWidget* createChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
