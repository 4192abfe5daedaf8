#include "SettlementScreens.h"

#include "MDIMain.h"

namespace quillon {

void registerSettlementScreens(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    (void)frame;
    (void)ctx;
    (void)services;
}

} // namespace quillon
