#include "engine/Output.h"

#include "Database.h"
#include "Installation.h"
#include "Objects.h"
#include "Seams.h"
#include "VB.h"

#include <QFileInfo>

#include <mutex>

namespace quillon::reports {

namespace {

// The description shown when a program (print command, text viewer) cannot
// be started.
const QString kCannotStart = QStringLiteral("File not found");

void show(const ComponentHost& host, const QString& text, Icon icon) {
    if (host.prompter) host.prompter->message(text, icon);
}

// A prompter that shows nothing, for registration without a host prompter.
class SilentPrompter : public Prompter {
public:
    void message(const QString&, Icon, const QString&) override {}
    Answer yesNo(const QString&, Icon, const QString&) override { return Answer::No; }
    Answer yesNoCancel(const QString&, Icon, const QString&) override { return Answer::Cancel; }
    std::optional<QString> input(const QString&, const QString&, bool, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

QString errorDescription(const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error)) return db->text();
    if (const auto* file = dynamic_cast<const ReportFileError*>(&error)) return file->description();
    return QString::fromUtf8(error.what());
}

QString pageLengthText(double length) {
    return vb::CStr(length);
}

void outputReport(ReportRun& run, const QString& previewTitle, Announce announce) {
    const ComponentHost& host = run.context().host;
    const EngineSettings& settings = run.settings();

    run.close();
    if (announce == Announce::BeforeOutput) show(host, kReportDone, Icon::Information);

    if (settings.toPrinter()) {
        // The report file goes to the printer as it is, printer codes and all.
        // The Windows program had two print paths (the spooler's print command
        // on one platform, the site's batch file on the others); both are
        // this one raw print command here, whatever C_OSPlatform holds.
        const QStringList arguments = rawPrintArguments(settings.C_PrnDevice, run.path());
        if (!host.commands || !host.commands->startDetached(kRawPrintProgram, arguments))
            throw ReportFileError(kCannotStart);
    } else {
        PreviewReport(settings.C_PrnDevice, run.path(), previewTitle, pageLengthText(run.pageLength()),
                      settings.C_DefRptMode, host);
    }

    if (announce == Announce::AfterOutput) show(host, kReportDone, Icon::Information);
}

void PreviewReport(const QString& device, const QString& file, const QString& title, const QString& length,
                   const QString& rptMode, const ComponentHost& host) {
    if (rptMode == QLatin1String("InBuilt")) {
        try {
            std::unique_ptr<IPreviewSetup> preview = createObject<IPreviewSetup>(kPreviewProgId);
            if (!preview) throw std::runtime_error("ActiveX component can't create object");
            preview->setHost(host);
            preview->PrinterDevice(device);
            preview->Source(file);
            preview->ReportTitle(title);
            preview->PageLength(length);
            preview->Preview();
        } catch (const std::exception& error) {
            show(host, errorDescription(error), Icon::Critical);
        }
        return;
    }
    if (!host.commands || !host.commands->openWithDesktop(file)) show(host, kCannotStart, Icon::Critical);
}

bool runTextReport(ReportRun& run, const std::function<void()>& body) {
    Prompter* prompter = run.context().host.prompter;
    if (prompter) prompter->setBusy(true);
    QString failure;
    bool finished = false;
    try {
        body();
        finished = true;
    } catch (const std::exception& error) {
        failure = errorDescription(error);
    } catch (...) {
        failure = QStringLiteral("Unexpected error");
    }
    if (!finished) {
        try {
            run.close();
        } catch (...) {
        }
    }
    if (prompter) {
        prompter->setBusy(false);
        if (!finished) prompter->message(failure, Icon::Critical);
    }
    return finished;
}

QString safeFileNamePart(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        QChar out = c;
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            out = u'_';
        else if (c == u'.' && !safe.isEmpty() && safe.back() == u'.')
            out = u'_';
        safe.append(out);
    }
    return safe.left(254);
}

QString strGetUserName(const Host* host) {
    return host ? safeFileNamePart(host->userName()) : QString();
}

QString engineFolder() {
    const QString library = libraryPathOf(reinterpret_cast<const void*>(&engineFolder));
    return library.isEmpty() ? programFolder() : QFileInfo(library).absolutePath();
}

void RegisterControl(const QString& folder, Prompter* prompter) {
    try {
        QString dir = folder;
        if (!dir.endsWith(u'/')) dir += u'/';
        const QString library = dir + kPreviewLibrary;
        if (!QFileInfo(library).isFile()) {
            if (prompter)
                prompter->message(QStringLiteral("Required file missing.") + u'\n' + kPreviewLibrary, Icon::Critical);
            return;
        }
        SilentPrompter silent;
        RegUnReg(library, QString(), prompter ? *prompter : static_cast<Prompter&>(silent));
    } catch (...) {
        // Registration failures do not stop the engine.
    }
}

QString engineMain(const ComponentHost& host, const QString& folder) {
    QString user;
    try {
        user = strGetUserName(host.host);
    } catch (...) {
    }
    RegisterControl(folder, host.prompter);
    return user;
}

QString engineMainOnce(const ComponentHost& host, const QString& folder) {
    static std::once_flag once;
    static QString userName;
    std::call_once(once, [&] { userName = engineMain(host, folder); });
    return userName;
}

} // namespace quillon::reports
