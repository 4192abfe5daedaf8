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
// Shown when the desktop has no program for the report's text file.
const QString kNoTextViewer =
    QStringLiteral("No program on this desktop opens text files. The report is shown in the built-in previewer.");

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
        // The command is waited for: it reports whether the spooler took the
        // job, and the file may be removed (at the program's end) once it has.
        if (!host.commands) throw ReportFileError(kCannotStart);
        const QString failure = printRawFile(*host.commands, settings.C_PrnDevice, run.path());
        if (!failure.isEmpty()) throw ReportFileError(failure);
    } else {
        PreviewReport(settings.C_PrnDevice, run.path(), previewTitle, pageLengthText(run.pageLength()),
                      settings.C_DefRptMode, host);
    }

    if (announce == Announce::AfterOutput) show(host, kReportDone, Icon::Information);
    if (run.out().numbersCut()) show(host, kNumbersCut, Icon::Exclamation);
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
    if (host.commands && host.commands->openWithDesktop(file)) return;
    // No program of the desktop opens the file (none is set up for text
    // files, or there is no desktop opener at all): the file is there, so
    // say what is missing and show the report in the built-in previewer.
    show(host, kNoTextViewer, Icon::Information);
    PreviewReport(device, file, title, length, QStringLiteral("InBuilt"), host);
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
    // Cut by the bytes a file name takes, never inside a character.
    return utf8Prefix(safe, kMaxFileNameBytes - 1);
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
