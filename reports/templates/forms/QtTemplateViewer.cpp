/*
 * Shows template reports in a single reusable frmRptViewer. showReport lays the report out before
 * it touches the window, then hands over the host seams and the pages. The QPointer reads null
 * once a closed window is deleted, so the next report opens a new one.
 */
#include "templates/forms/QtTemplateViewer.h"

#include <QApplication>
#include <QThread>

namespace quillon::reports::templates {

namespace {

bool widgetsAvailable() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void QtTemplateViewer::showReport(const TemplateReport& report) {
    if (!widgetsAvailable()) return;
    const RenderedReport rendered = renderTemplate(report);
    const bool opened = !m_window;
    if (opened) m_window = new frmRptViewer;
    m_window->setHost(m_host);
    m_window->showRendered(report, rendered);
    if (opened) {
        m_window->showMaximized();
    } else {
        // Clears only the minimised flag, so a window that was maximised comes back maximised.
        if (m_window->isMinimized()) m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
    }
    m_window->activateWindow();
}

QtTemplateViewer& qtTemplateViewer() {
    static QtTemplateViewer viewer;
    return viewer;
}

void installQtTemplateViewer() {
    if (defaultTemplateViewer() || !widgetsAvailable()) return;
    setDefaultTemplateViewer(&qtTemplateViewer());
}

} // namespace quillon::reports::templates
