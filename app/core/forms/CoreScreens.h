#pragma once
// Puts the application core's own screens (year manager, options) behind
// their items of the main window's Master menu.

#include "Context.h"
#include "Startup.h"

#include <functional>

namespace quillon {

class MDIMain;

// reopenYear opens the company's databases again in the year the options
// dialog saved; false when that failed (reported; the program ends).
void registerCoreScreens(MDIMain& frame, WorkingContext& ctx, const Services& services,
                         std::function<bool()> reopenYear = {});

} // namespace quillon
