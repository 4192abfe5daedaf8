#pragma once
// The seam between the template routines and the window that shows their
// reports. The engine library lends its window (frmRptViewer) when it runs in
// a program with windows; tests lend a recording viewer; with none, a template
// report is gathered and nothing is shown.

#include "templates/TemplateReport.h"

namespace quillon {
struct ComponentHost;
}

namespace quillon::reports::templates {

class TemplateViewer {
public:
    virtual ~TemplateViewer() = default;
    // The seams of the engine object whose report comes next (its prompter
    // and commands serve the window's own commands); called before each
    // showReport. The pointers must outlive the window's use of them.
    virtual void setHost(const ComponentHost& /*host*/) {}
    // Shows the report, in place of the one shown so far, and returns at
    // once (the window is modeless).
    virtual void showReport(const TemplateReport& report) = 0;
};

// Keeps every report it is handed, in order.
class RecordingTemplateViewer : public TemplateViewer {
public:
    void showReport(const TemplateReport& report) override { shown.append(report); }
    QList<TemplateReport> shown;
};

// The viewer of engine objects that are lent none (Print::setTemplateViewer);
// null until the engine library installs its window.
TemplateViewer* defaultTemplateViewer();
void setDefaultTemplateViewer(TemplateViewer* viewer);

} // namespace quillon::reports::templates
