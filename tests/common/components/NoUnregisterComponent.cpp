// A component that registers itself but has no unregistration entry. What it
// records points at a library that is not there.

#include "Objects.h"

QUILLON_COMPONENT_ENTRY int DllRegisterServer() {
    return quillon::registerProgId(QStringLiteral("Test.Dangling"), QStringLiteral("/nonexistent/libDangling.so"))
               ? 0
               : 1;
}
