#include "Setup.h"

#include "PreviewWindow.h"
#include "Printing.h"
#include "Settings.h"
#include "Seams.h"

#include <QApplication>
#include <QThread>

#include <stdexcept>

namespace quillon::preview {

PreviewSettings& settings() {
    static PreviewSettings shared;
    return shared;
}

CodeColours codeColours() {
    const PreviewSettings& s = settings();
    return CodeColours{colourFromSetting(s.boldColour, 0), colourFromSetting(s.condensedColour, 255),
                       colourFromSetting(s.doubleWidthColour, 16711680)};
}

void Setup::setHost(const ComponentHost& host) {
    settings().host = host;
}

void Setup::PrinterDevice(const QString& device) {
    settings().printerDevice = device.trimmed().isEmpty() ? QStringLiteral("LPT1") : device;
}

QString Setup::PrinterDevice() const {
    return settings().printerDevice;
}

void Setup::Source(const QString& path) {
    settings().source = path;
}

QString Setup::Source() const {
    return settings().source;
}

void Setup::ReportTitle(const QString& title) {
    settings().reportTitle = title.trimmed().isEmpty() ? QStringLiteral("PREVIEW") : title;
}

QString Setup::ReportTitle() const {
    return settings().reportTitle;
}

void Setup::PageLength(const QString& length) {
    bool number = false;
    const double value = length.trimmed().toDouble(&number);
    if (!number) throw std::invalid_argument("Type mismatch");
    settings().pageLength = value == 0 ? QStringLiteral("72") : length;
}

QString Setup::PageLength() const {
    return settings().pageLength;
}

void Setup::SetColor(const QString& boldChr, const QString& condenseChr, const QString& doubleChr) {
    PreviewSettings& s = settings();
    s.boldColour = boldChr.trimmed().isEmpty() ? QStringLiteral("0") : boldChr;
    s.condensedColour = condenseChr.trimmed().isEmpty() ? QStringLiteral("255") : condenseChr;
    s.doubleWidthColour = doubleChr.trimmed().isEmpty() ? QStringLiteral("16711680") : doubleChr;
}

void Setup::Preview(const QString& mode) {
    const PreviewSettings& s = settings();
    if (mode == QLatin1String("Print")) {
        // Straight to the printer, raw, without a window. Without the host's
        // Commands there is nothing to print through.
        if (!s.host.commands) return;
        const QString device = s.printerDevice.trimmed().isEmpty() ? QStringLiteral("LPT1") : s.printerDevice;
        const QString failure = printRawFile(*s.host.commands, device, s.source);
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        return;
    }

    // A window needs a widget application and its thread; without them there
    // is nothing to show.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return;

    // Each call opens a window of its own; it stays open after this object
    // is released and deletes itself when closed.
    auto* window = new PreviewWindow(ReportRequest{s.source, s.pageLength, s.reportTitle}, s.host);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
}

} // namespace quillon::preview
