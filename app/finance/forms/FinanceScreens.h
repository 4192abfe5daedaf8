#pragma once
// Puts the finance window behind the five display items of the main
// window's Finance menu: each click opens a new finance window, which the
// main window then presets (FinanceWindowState::applyPreset).

#include "Context.h"
#include "Startup.h"

namespace quillon {

class MDIMain;

void registerFinanceScreens(MDIMain& frame, WorkingContext& ctx, const Services& services);

} // namespace quillon
