#pragma once
// Puts the tariff screens behind their items of the main window's Master
// menu.

#include "Context.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

void registerTariffScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon
