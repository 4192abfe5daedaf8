#pragma once
// The remisier sharing list (RPLMast, "RPL Master") and its group entry,
// frmRPLEntry. Filled with every row when it opens.

#include "TariffListScreen.h"

#include <functional>

class QDialog;

namespace quillon::tariffs {

// The remisier sharing list's spec for the shared list screen.
const TariffListSpec& rplTariffSpec();

class frmRPLMast : public TariffListScreen {
    Q_OBJECT
public:
    frmRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    // How the entry dialog is run (default exec); tests drive it here.
    void setEntryRunner(std::function<void(QDialog&)> run) { m_runEntry = std::move(run); }

    masters::MasterListView* lvwChgs;

private:
    void openEntry(const QString& status, const QString& exchange, const QString& code);
    std::function<void(QDialog&)> m_runEntry;
};

QWidget* createRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
