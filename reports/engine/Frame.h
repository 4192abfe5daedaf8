#pragma once
// The page frame of every text report of the engine: the engine's settings
// and the request fields a report reads, the page state of one report run,
// page arithmetic, Page_Spool, the common page header with GenerateTitle, the
// common page footer and the report file names.
//
// Nothing here is global. The engine keeps one EngineSettings, one OwnerInfo
// and makes one fresh ReportRequest per request; a report takes them by
// reference through a FrameContext and keeps its page state in a ReportRun
// of its own, so nothing of an earlier request reaches a later report.
//
// A text report runs like this:
//
//   ReportRun run(ctx);
//   runReport(run, OnError::ShowCritical, [&] {    // the report's error policy
//       run.start(run.userFileName("ScripReg"));   // Report/ScripReg-<user>.txt
//       run.writeCopies(CopyRule::Once, [&](qint64 /*copy*/) {
//           run.pageHeader("SCRIP REGISTER", {"CODE   NAME"});
//           for (each row) {
//               if (run.LineNo >= run.PageLines) {     // the report's own rule
//                   run.Page_Spool();
//                   run.pageFooter();
//                   run.pageHeader("SCRIP REGISTER", {"CODE   NAME"});
//               }
//               run.line(fieldLeft(code, 6) + " " + name); // LineNo + 1
//           }
//       }, [&] { run.pageFooter(); });                 // filled, then the footer
//       outputReport(run, "Scrip Register", Announce::BeforeOutput);  // Output.h
//   });
//
// Everything a report writes through the run is text: control characters of
// the data become blanks; printer codes come only from the layout
// (out().code(), the frame's header and footer).
//
// Names of the other description of this frame: lines per page L = PageLines,
// line counter N = LineNo, page counter P = PageNo, copies C = Copies,
// LinesPerPage/LineCounter/CopyCount likewise.

#include "Components.h"
#include "ReportWriter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace quillon::reports {

// The engine-wide settings, as SetProperties stores them (each keeps the name
// of its parameter). Numbers are doubles: a flag is "on" when it equals 1.
struct EngineSettings {
    QString C_PrnPageSize;        // "Half", "Full" or "1/3 Page"
    QString C_DefRptLength;       // page-length pair "half/full", such as "36/72"
    double C_PrnPageCopies = 0;   // copies (taken as a whole number at report start)
    QString C_DBPath;             // the company-year database file
    double C_DefPrnHeader = 0;    // 1: owner block at the top of every page
    double C_DefPrnFooter = 0;    // 1: "For <owner>" line in the footers that carry it
    QString C_PrnDevice;          // printer device (print command, previewer)
    double C_PrnNewPage = 0;      // 1: every party on a new page, where offered
    QString C_PrnTo;              // "Printer": print the file; else preview it
    QString C_DefRptMode;         // "InBuilt": previewer; else the desktop's text viewer
    double C_OSPlatform = 0;      // platform value of the workstation
    double C_DefRptDtTime = 0;    // 1: report date and time in the footer date line
    QString C_DefRptFormat = QStringLiteral("Old");  // "Old", "New" or "Both"

    bool printHeader() const { return C_DefPrnHeader == 1; }
    bool printFooter() const { return C_DefPrnFooter == 1; }
    bool newPagePerParty() const { return C_PrnNewPage == 1; }
    bool printDateTime() const { return C_DefRptDtTime == 1; }
    bool toPrinter() const { return C_PrnTo == QLatin1String("Printer"); }

    // The settings from SetProperties' 13 arguments, in its parameter order.
    // Texts: an invalid or null value is empty. Numbers: a number as it is, a
    // text by Val (so "2" is 2), invalid/null 0; a bool is -1/0 as in VB.
    // An empty C_DefRptFormat is stored as "Old".
    static EngineSettings fromVariants(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength,
                                       const QVariant& C_PrnPageCopies, const QVariant& C_DBPath,
                                       const QVariant& C_DefPrnHeader, const QVariant& C_DefPrnFooter,
                                       const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage,
                                       const QVariant& C_PrnTo, const QVariant& C_DefRptMode,
                                       const QVariant& C_OSPlatform, const QVariant& C_DefRptDtTime,
                                       const QVariant& C_DefRptFormat);
};

// Text of a variant argument: empty for an invalid or null value, a date as
// "dd/mm/yyyy", a bool as "True"/"False", anything else as QVariant's text.
QString variantText(const QVariant& value);
// Number of a variant argument as above (numbers as they are, texts by Val).
double variantNumber(const QVariant& value);

// The fields of one report request, filled by the member that runs it. The
// engine makes a fresh one for every request; a field the member does not
// set is empty. Dates are "dd/mm/yyyy" text.
struct ReportRequest {
    QString RptExCode;
    QString RptSettCode;
    QString RptFromDate;
    QString RptToDate;
    QString RptDtFrom;
    QString RptDtTo;
    QString RptPtyFilt;
    QString RptScpFilt;
    QString RptSettFilt;
    QString RptState;
    QString RptMode;
    QString RptPNLYr;
    QString RptProgDir;
    QString RptCmpCode;
    QString RptYearDB;
};

// OwnInfo: slot 0 the owner (company) name, 1 to 3 the address lines the
// headers print, 4 a fourth address line no report prints. Upper-cased.
using OwnerInfo = std::array<QString, 5>;

// What a report reads from the engine, lent for one request. A ReportRun
// keeps a copy; the referenced settings, request and owner information must
// outlive it.
struct FrameContext {
    const EngineSettings& settings;
    const ReportRequest& request;
    const OwnerInfo& owner;
    // The host's seams: clock (footer date line), prompter, commands. A null
    // clock leaves the date out of the date line; the output step needs the
    // prompter and the commands.
    ComponentHost host;
    // UserName: the user part of report file names, already safe for a file
    // name (strGetUserName, Output.h).
    QString userName;
    // The Report folder of the installation (defaultReportFolder()).
    QString reportFolder;
};

// Report folder of the installation: "<installation folder>/Report".
QString defaultReportFolder();
// Export folder of the installation: "<installation folder>/Export". Data files
// for the exchanges go there: the Report folder's text files are removed when
// the program ends.
QString defaultExportFolder();

// The longest file name the file systems take, in bytes of its UTF-8 form.
inline constexpr qsizetype kMaxFileNameBytes = 255;
// The longest beginning of a text whose UTF-8 form (the file names' form)
// takes at most maxBytes bytes; a character is never split.
QString utf8Prefix(const QString& text, qsizetype maxBytes);

// The page-length pair "half/full" as two numbers of lines (each part by
// Val). A part that is missing or not a positive number takes the
// installation's default of "36/72" (36 for the half, 72 for the full page).
struct PageLengths {
    double half = 36;
    double full = 72;
};
PageLengths parsePageLengths(const QString& pair);

// Lines a page holds before its 3 footer lines: "Half" half - 3, "Full"
// full - 3, "1/3 Page" full / 3 - 3 (fractional when full is not a multiple
// of 3, kept unrounded). Any other page size is taken as "Half", the print
// options' default. "36/72" gives 33, 69 and 21.
double pageLinesFor(const QString& pageSize, const QString& lengthPair);

// Round half to even to a whole count of blanks, never below 0 (VB's
// CInt/CLng on a centring count; a negative count writes no blank).
qint64 blankCount(double value);

// The subtitle of a report from the request fields:
//   "EX. : " + RptExCode (or "ALL") + ", SETTL : " + RptSettCode (or "ALL")
//   + dates: both valid ", PERIOD : " + trimmed from + " - " + trimmed to;
//            only RptFromDate ", DATE : " + it; only RptToDate ", AS ON : " + it
//   + party (trimmed RptPtyFilt not empty): with "-" ", A/C : " + the first
//     and the second part of RptPtyFilt split at "-", joined by " - "; else with "," ", A/C : " + the
//     trimmed parts joined by ", "; else ", A/C : " + RptPtyFilt.
QString GenerateTitle(const ReportRequest& request);

// The date and time text of the footer, upper-cased:
// "REPORT DATE & TIME : 16/04/2009 09:05 AM" (12-hour clock, AM/PM).
QString reportDateTimeText(const QDateTime& now);

// Options of the common page header.
struct HeaderOptions {
    // The subtitle line: GenerateTitle() when not given; an empty text still
    // writes its (empty) line. Set withSubtitle false to leave the line out.
    std::optional<QString> subtitle;
    bool withSubtitle = true;
    // The subtitle with the page number at the right end:
    // Spc((80 - len S) / 2), S, Spc((80 - len S) / 2 - len("PAGE : " & P)),
    // "PAGE : " & P (the registers and finance reports). Condensed long
    // subtitles are not combined with it: the line is written as given.
    bool pageNumber = false;
};

// Whether a report is written once, whatever C_PrnPageCopies holds, or once
// for every copy, one copy after the other in the same file.
enum class CopyRule { Once, Repeat };

// One text report: its file, its page state and the frame's routines.
class ReportRun {
public:
    explicit ReportRun(const FrameContext& context);
    ~ReportRun();   // closes the file
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    const FrameContext& context() const { return m_ctx; }
    const EngineSettings& settings() const { return m_ctx.settings; }
    const ReportRequest& request() const { return m_ctx.request; }
    const OwnerInfo& owner() const { return m_ctx.owner; }

    // --- page state -----------------------------------------------------
    int LineNo = 0;          // lines written on the current page
    double PageLines = 0;    // lines before the footer (page length - 3)
    int PageNo = 1;          // current page number, from 1
    qint64 Copies = 0;       // copies of the current report
    // (The open file of the run stands for FileNo: out() / isOpen().)

    // Start of a text report: PageLines from C_PrnPageSize and
    // C_DefRptLength (pageLinesFor), PageNo 1, LineNo 0, Copies =
    // C_PrnPageCopies as a whole number (half to even; at least 1); closes
    // any open file, makes the Report folder when missing and opens
    // <reportFolder>/<fileName> for output, replacing an old file. Throws
    // ReportFileError when the folder or file cannot be made.
    void start(const QString& fileName);
    // Like start(), with the page arithmetic of another page-length pair or
    // page size (the stationery members force "Half" and "48/72").
    void start(const QString& fileName, const QString& pageSize, const QString& lengthPair);

    // File names in the Report folder.
    // stem + "-" + UserName + ".txt", as "ScripReg-" + user + ".txt". A user
    // name too long for the file system is cut (by bytes, never inside a
    // character) so that the whole name takes at most kMaxFileNameBytes.
    QString userFileName(const QString& stem) const;
    static QString userFileName(const QString& stem, const QString& userName);
    // The report file's full path (set by start()).
    QString path() const { return m_path; }

    // The open report file.
    ReportWriter& out() { return m_out; }
    bool isOpen() const { return m_out.isOpen(); }
    // Closes the report file (the output step does this too). Harmless twice.
    void close();

    // A body line: writes text and a line end, LineNo + 1. The text's control
    // characters become blanks (ReportWriter::print).
    void line(const QString& text = {});

    // Page_Spool: counting up from LineNo, one empty line for every count
    // that is at most PageLines - 1; LineNo becomes the first count past
    // PageLines - 1. When LineNo is already past PageLines - 1 nothing is
    // written and LineNo stays.
    void Page_Spool();

    // The subtitle from this run's request (GenerateTitle above).
    QString GenerateTitle() const;

    // The owner block (only when C_DefPrnHeader is 1), two lines:
    //   blanks of round((80 - 2 x len O) / 2), code 14, O, code 20
    //   blanks of round((80 - len A / 1.7) / 2), code 15, A, code 18
    // with O = OwnInfo 0 and A = OwnInfo 1 + ", " + OwnInfo 2 + ", " + OwnInfo 3.
    // Returns the lines written (2 or 0); does not touch LineNo. For the
    // headers of bills and contract notes, which give the rest themselves.
    int ownerBlock();

    // The common page header (the kind "Page"): the owner block, an empty
    // line, the title centred in bold (blanks of round((80 - len T) / 2),
    // 27 "E", T, 27 "F"), the subtitle centred (longer than 80 characters:
    // blanks of round((80 - len S / 1.6) / 2), code 15, S, code 18), a rule of
    // 80 "-", the heading lines as given, a rule of 80 "-". LineNo becomes the
    // number of lines written (owner block included). Returns that number.
    int pageHeader(const QString& title, const QStringList& headings, const HeaderOptions& options = {});

    // The common page footer (the kind "Page"), three lines:
    //   signatureLine and C_DefPrnFooter 1: "For " + OwnInfo 0 ending in
    //   column 80; otherwise an empty line;
    //   "---MORVALE" and 70 "-";
    //   80 blanks in all before the condensed date text D (blanks of
    //   50 + round(30 - len D / 1.6)), code 15, D, code 18; D is
    //   reportDateTimeText(clock now) when C_DefRptDtTime is 1, else empty.
    // Then PageNo + 1 and LineNo 0.
    void pageFooter(bool signatureLine = false);

    // The body of a report and its copies. writeCopy(copy) writes one whole
    // copy, from its first page header to its last line, with every running
    // value (totals, balances, opening lines, line numbers) started afresh
    // and its rows read from the first; copy counts from 1. CopyRule::Once
    // calls it once; CopyRule::Repeat Copies times into the same file. After
    // each copy the page is filled (Page_Spool) and footer() writes the
    // report's page footer; page numbers run on across copies. The file
    // stays open for the output step.
    void writeCopies(CopyRule rule, const std::function<void(qint64 copy)>& writeCopy,
                     const std::function<void()>& footer);

    // The page length handed to the previewer: PageLines + 3.
    double pageLength() const { return PageLines + 3; }

private:
    void openFile(const QString& fileName);

    FrameContext m_ctx;
    ReportWriter m_out;
    QString m_path;
};

// --- failure handling ---------------------------------------------------
//
// Every report routine meets the errors of its work in one of these ways;
// each report says which.
enum class OnError {
    // The frame's rule: the error's description in a message box with the
    // critical icon and the application title; every open file of the run is
    // closed (the report file stays as far as it was written); nothing is
    // delivered.
    ShowCritical,
    // The same, in a plain message box (no icon, only an OK button).
    ShowPlain,
    // The description shown as ShowCritical does, but the report file is
    // left open as it stands (the run closes it when it ends).
    ShowKeepOpen,
    // No handler of the report's own: the error leaves the report routine,
    // and the engine member, to the member's caller, which shows it. The
    // report file stays as far as it was written.
    PassToCaller,
};

// Runs the body of a report routine under its error policy. The busy pointer
// is shown while the body runs and put back on every path, before any
// message. Returns true when the body ran to its end; false when an error
// ended it and was shown (PassToCaller rethrows it instead).
bool runReport(ReportRun& run, OnError policy, const std::function<void()>& body);

// The busy pointer of a report routine, put back however the routine ends.
class BusyPointer {
public:
    explicit BusyPointer(Prompter* prompter);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Prompter* m_prompter;
};

// One statement of a section that goes on past its own failure (headers,
// footers, totals and the reports that skip every failing statement): runs
// it, and an error ends only the statement. Returns true when it ran to its
// end.
bool skipFailure(const std::function<void()>& statement);

// The description an exception carries, for a message box: the database's
// own text, a report file error's description, else what().
QString errorDescription(const std::exception& error);

// The marker line that ends every framed page: "---MORVALE" + 70 "-".
QString markerLine();
// A rule of 80 "-".
QString ruleLine();

} // namespace quillon::reports
