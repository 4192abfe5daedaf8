/*
 * Holds the one process-wide default viewer as a plain pointer, which it neither creates nor
 * deletes.
 */
#include "templates/TemplateViewer.h"

namespace quillon::reports::templates {

namespace {
TemplateViewer* g_defaultViewer = nullptr;
}

TemplateViewer* defaultTemplateViewer() {
    return g_defaultViewer;
}

void setDefaultTemplateViewer(TemplateViewer* viewer) {
    g_defaultViewer = viewer;
}

} // namespace quillon::reports::templates
