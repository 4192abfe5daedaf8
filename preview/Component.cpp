// The entries by which the program finds, registers and creates the
// previewer's objects.

#include "Setup.h"

#include <strings.h>

namespace {
const char* const kProgId = "MorvalePreview.Setup";
}

QUILLON_COMPONENT_ENTRY quillon::IObject* QuillonCreateObject(const char* progId) {
    // The name matches in any letter case; null or an unknown name yields null.
    if (progId && strcasecmp(progId, kProgId) == 0) return new quillon::preview::Setup;
    return nullptr;
}

QUILLON_COMPONENT_ENTRY int DllRegisterServer() {
    // This function's own address lies in this library, which is how the path to register is
    // found. Zero reports success.
    const QString path = quillon::libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    return quillon::registerProgId(QString::fromLatin1(kProgId), path) ? 0 : 1;
}

QUILLON_COMPONENT_ENTRY int DllUnregisterServer() {
    return quillon::unregisterProgId(QString::fromLatin1(kProgId)) ? 0 : 1;
}
