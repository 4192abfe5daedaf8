/*
 * Declares a preview component whose printer device, source, title and page length are text, set
 * by the overload that takes an argument and read back by the const one.
 */
#pragma once
// The previewer class "MorvalePreview.Setup".

#include "Components.h"

namespace quillon::preview {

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
    void SetColor(const QString& boldChr, const QString& condenseChr, const QString& doubleChr) override;

    // C++ picks a virtual function's default argument by static type, so calls through
    // IPreviewSetup do not use this one.
    void Preview(const QString& mode = {}) override;
};

} // namespace quillon::preview
