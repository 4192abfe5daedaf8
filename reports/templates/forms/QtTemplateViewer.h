#pragma once
// The window the engine library lends to its template reports: one
// frmRptViewer for all of them, opened maximised by the first report and
// reused by every later one while it stays open.

#include "templates/TemplateViewer.h"
#include "templates/forms/frmRptViewer.h"

#include <QPointer>

namespace quillon::reports::templates {

class QtTemplateViewer : public TemplateViewer {
public:
    // The seams of the engine object whose report is shown next; the window
    // keeps them for its commands (Save PDF asks through the prompter, the
    // spreadsheet copy opens through the commands).
    void setHost(const ComponentHost& host) override { m_host = host; }
    // Lays the report out, then shows it in the open window (in place of its
    // report) or in a new one, and returns at once. Without a widget
    // application on this thread nothing is shown. Throws what the layout
    // throws; the window is left as it was then.
    void showReport(const TemplateReport& report) override;

    // The open window, if any.
    frmRptViewer* window() const { return m_window; }

private:
    ComponentHost m_host;
    QPointer<frmRptViewer> m_window;
};

// The library's one window viewer.
QtTemplateViewer& qtTemplateViewer();

// Makes the library's window the default template viewer when a widget
// application runs on this thread and no viewer is installed yet.
void installQtTemplateViewer();

} // namespace quillon::reports::templates
