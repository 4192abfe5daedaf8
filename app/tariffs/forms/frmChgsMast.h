/*
 * Declares the list window, whose Add and Edit both go through the private openEntry(), and a
 * function that creates it for callers needing only a QWidget.
 */
#pragma once
// The charges list (ChrgMast) and its single-record entry, frmChgsEntry.

#include "TariffListScreen.h"

namespace quillon::tariffs {

class frmChgsMast : public TariffListScreen {
    Q_OBJECT
public:
    frmChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    void Add() override;
    void Edit() override;
    void Delete() override;

    masters::MasterListView* lvwChgs;

private:
    void openEntry(const QString& status, const QString& chrgId);
};

QWidget* createChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
