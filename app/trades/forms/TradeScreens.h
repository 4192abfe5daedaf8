#pragma once
// The trade capture screens behind the main window's menu items.

#include "Context.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

// Registers the screens of trade capture: Utility "Import Margin" and
// "Export Margin" (the margin file screen in its two modes). main calls it
// once; the context and the seams outlive the main window's screens.
void registerTradeScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon
