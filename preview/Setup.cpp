#include "Setup.h"

#include "Seams.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPlainTextEdit>

#include <stdexcept>

namespace quillon::preview {

PreviewSettings& settings() {
    static PreviewSettings shared;
    return shared;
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

void Setup::Preview(const QString& mode) {
    const PreviewSettings& s = settings();
    if (mode == QLatin1String("Print")) {
        // Straight to the printer, raw, without a window.
        const QString device = s.printerDevice.trimmed().isEmpty() ? QStringLiteral("LPT1") : s.printerDevice;
        if (!s.host.commands ||
            !s.host.commands->startDetached(QStringLiteral("lp"),
                                            {QStringLiteral("-d"), device, QStringLiteral("-o"),
                                             QStringLiteral("raw"), s.source}))
            throw std::runtime_error("File not found");
        return;
    }

    // A window needs a widget application; without one there is nothing to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    // A plain read-only view of the report text until the paged previewer
    // takes its place. The window stays open after this object is released.
    auto* view = new QPlainTextEdit;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setWindowTitle(s.reportTitle.isEmpty() ? QStringLiteral("Preview") : s.reportTitle);
    QFile file(s.source);
    if (file.open(QIODevice::ReadOnly)) view->setPlainText(QString::fromLatin1(file.readAll()));
    view->resize(800, 600);
    view->show();
}

} // namespace quillon::preview
