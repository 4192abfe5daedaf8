#pragma once
// The previewer class "MorvalePreview.Setup".

#include "Components.h"

namespace quillon::preview {

// The previewer's settings: one set per loaded library, written by every
// Setup object and read by the preview windows when they need a value.
struct PreviewSettings {
    QString source;
    QString pageLength;                         // empty until set
    QString printerDevice = QStringLiteral("LPT1");
    QString reportTitle;                        // empty: the window shows "Preview"
    ComponentHost host;
};
PreviewSettings& settings();

class Setup : public IPreviewSetup {
public:
    void setHost(const ComponentHost& host) override;

    void PrinterDevice(const QString& device) override;
    QString PrinterDevice() const override;
    void Source(const QString& path) override;
    QString Source() const override;
    void ReportTitle(const QString& title) override;
    QString ReportTitle() const override;
    void PageLength(const QString& length) override;
    QString PageLength() const override;

    void Preview(const QString& mode = {}) override;
};

} // namespace quillon::preview
