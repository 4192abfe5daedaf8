#pragma once
// Puts the master screens behind their items of the main window's Master
// menu.

#include "Context.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

void registerMasterScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon
