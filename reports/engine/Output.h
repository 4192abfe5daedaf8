#pragma once
// What becomes of a finished report text file (printed raw, or shown in the
// previewer or the desktop's text viewer), the message that ends a report,
// the common error handling of text reports, and the engine library's
// start-up (user name, registration of the previewer library beside it).

#include "Components.h"
#include "engine/Frame.h"

#include <QString>

namespace quillon {
class Host;
class Prompter;
}

namespace quillon::reports {

// The message that ends a report that announces its end.
inline const QString kReportDone = QStringLiteral("Report Generated Sucessfully.");
// The message that ends a report in which some number was too wide for its
// field and its blanks, and was printed as "*" (ReportWriter::numbersCut).
inline const QString kNumbersCut =
    QStringLiteral("Some amounts did not fit their columns and are printed as \"*\".");
// ProgID of the previewer and the file name of its library.
inline const QString kPreviewProgId = QStringLiteral("MorvalePreview.Setup");

// Whether, and when, a report shows kReportDone (information icon, the
// application title as caption): each report says so.
enum class Announce { None, BeforeOutput, AfterOutput };

// The output step of a text report, after its last footer:
// 1. closes the report file;
// 2. Announce::BeforeOutput: the message now;
// 3. C_PrnTo "Printer": prints the file raw and waits until the spooler
//    has taken it (printRawFile):
//      lp -d <C_PrnDevice> -o raw <file>          (argument list)
//    through the host's Commands; a blank device leaves out "-d <device>"
//    (the default printer). Both print paths of the Windows program (the
//    spooler command of platform 2 and the site's batch file of the others)
//    are this one command here, so C_OSPlatform does not change it.
//    Otherwise: PreviewReport(C_PrnDevice, file, previewTitle, PageLines + 3);
// 4. Announce::AfterOutput: the message now;
// 5. when a number of the report did not fit its field: kNumbersCut
//    (exclamation icon), the last word of the run.
// Throws ReportFileError when the print command fails or cannot be run
// (printRawFile's text), or "File not found" when the host lends no Commands
// for printing; the report's own error handling shows it (runReport does).
void outputReport(ReportRun& run, const QString& previewTitle, Announce announce);

// Shows a report file: C_DefRptMode (rptMode) "InBuilt" creates the previewer
// by ProgID "MorvalePreview.Setup", hands it the host and sets, in this order,
// PrinterDevice, Source, ReportTitle and PageLength (texts), then calls
// Preview() and waits for it to return; the object is released at the end.
// Any other mode opens the file with the desktop's program for it
// (Commands::openWithDesktop) and ignores the length; when the desktop has
// none, "No program on this desktop opens text files. The report is shown in
// the built-in previewer." (information icon) and the built-in previewer
// shows it as "InBuilt" does. Any failure of the previewer (it cannot be
// created or refuses a value) is shown as its description in a critical
// message box; nothing else happens.
void PreviewReport(const QString& device, const QString& file, const QString& title, const QString& length,
                   const QString& rptMode, const ComponentHost& host);

// The page length as the previewer is handed it: a whole number as "36",
// a fractional one with up to 15 significant digits.
QString pageLengthText(double length);

// The user name of report file names: the host's user name made safe for a
// file name: "/", "\" and control characters become "_", a "." that follows
// another "." becomes "_" (so no ".."), at most 254 bytes in UTF-8 (cut
// between characters; ReportRun::userFileName cuts it further to fit a whole
// file name). No host or no user name gives an empty text ("Stem-.txt").
QString strGetUserName(const Host* host);
QString safeFileNamePart(const QString& text);

// The folder of the engine library (of this code's own binary).
QString engineFolder();

// Registers the previewer library that lies in engineFolder: when the file
// "libMorPrvw.so" is missing there, shows "Required file missing." + "\n" +
// "libMorPrvw.so" (critical icon) and stops; otherwise RegUnReg(path, "")
// (worker thread, at most 10000 ms). Failures are otherwise ignored. A null
// prompter shows nothing.
void RegisterControl(const QString& engineFolder, Prompter* prompter);

// The library's start routine: UserName = strGetUserName(host.host), then
// RegisterControl(engineFolder, host.prompter). Returns UserName.
QString engineMain(const ComponentHost& host, const QString& engineFolder);
// engineMain once per process, on the first call (the first creation of a
// Print object); every later call returns the first call's UserName and
// does nothing else.
QString engineMainOnce(const ComponentHost& host, const QString& engineFolder);

} // namespace quillon::reports
