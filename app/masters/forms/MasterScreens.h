#pragma once
// Puts the master screens behind their items of the main window's Master
// menu.

#include "Context.h"
#include "SeriesCode.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

// addProduct opens the equity product entry in add mode (F9 in the series
// entry's product box); without it that key does nothing.
void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services,
                           masters::AddProductHook addProduct = {});

} // namespace quillon
