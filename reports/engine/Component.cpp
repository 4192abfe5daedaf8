// The entries by which the program finds, registers and creates the report
// engine's objects.

#include "engine/Print.h"
#include "templates/forms/QtTemplateViewer.h"

#include <strings.h>

namespace {
const char* const kProgId = "QNPrint.Print";
}

QUILLON_COMPONENT_ENTRY quillon::IObject* QuillonCreateObject(const char* progId) {
    using quillon::reports::Print;
    if (progId && strcasecmp(progId, kProgId) == 0) {
        // Template reports show in the library's window once the program
        // runs a widget application.
        quillon::reports::templates::installQtTemplateViewer();
        return new Print(quillon::reports::builtInRoutines(), Print::Start::Component);
    }
    return nullptr;
}

QUILLON_COMPONENT_ENTRY int DllRegisterServer() {
    const QString path = quillon::libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    return quillon::registerProgId(QString::fromLatin1(kProgId), path) ? 0 : 1;
}

QUILLON_COMPONENT_ENTRY int DllUnregisterServer() {
    return quillon::unregisterProgId(QString::fromLatin1(kProgId)) ? 0 : 1;
}
