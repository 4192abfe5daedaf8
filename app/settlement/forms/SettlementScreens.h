#pragma once
// The settlement screens behind the main window's menu items.

#include "Context.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

// Registers the screens of settlement processing. main calls it once; the
// context and the seams outlive the main window's screens.
void registerSettlementScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon
