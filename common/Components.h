#pragma once
// The interfaces of the two component libraries, the only types that cross
// the boundary between the program and a component. Create the objects with
// createObject<IPreviewSetup>("MorvalePreview.Setup") and
// createObject<IPrintEngine>("QNPrint.Print").
//
// The previewer keeps its settings once per loaded library: every Setup
// object writes into the same set, which outlives the objects. The report
// engine keeps only the owner lines that way; its print settings, its
// database connection and each request's fields belong to the one Print
// object of the request, so nothing of an earlier request reaches a later
// report. The seams a component needs (prompts, programs to start, the clock,
// the workstation) are handed in with setHost on every object; a component
// reaches nothing of the program through globals.

#include "Objects.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quillon {

class Prompter;
class Commands;
class Clock;
class Host;

// The host program's seams, lent to a component. The pointers must outlive
// every use the component makes of them; null means "not available".
struct ComponentHost {
    Prompter* prompter = nullptr;
    Commands* commands = nullptr;
    Clock* clock = nullptr;
    Host* host = nullptr;
    // The open company's prefix of its own Config.ini keys ("" for the first
    // company, "02" for the second, ...), for the keys a component keeps per
    // company.
    QString configKeyPrefix{};
};

// The report previewer ("MorvalePreview.Setup"). Callers set the printer
// device, the source file, the title and the page length, then call Preview.
class QUILLON_INTERFACE IPreviewSetup : public IObject {
public:
    virtual void setHost(const ComponentHost& host) = 0;

    // Printer device for direct printing; a blank text sets "LPT1".
    virtual void PrinterDevice(const QString& device) = 0;
    virtual QString PrinterDevice() const = 0;
    // Full path of the report text file, kept unchanged.
    virtual void Source(const QString& path) = 0;
    virtual QString Source() const = 0;
    // Title of the preview window; a blank text sets "PREVIEW".
    virtual void ReportTitle(const QString& title) = 0;
    virtual QString ReportTitle() const = 0;
    // Lines per page. A number equal to zero sets "72", any other number is
    // kept as given; a text that is not a number throws
    // std::invalid_argument("Type mismatch") and keeps the old value.
    virtual void PageLength(const QString& length) = 0;
    virtual QString PageLength() const = 0;

    // Colours of the rendered printer codes, as colour numbers 0x00BBGGRR in
    // text. A blank (or missing) argument sets that colour's default: bold
    // "0" (black), condensed "255" (red), double width "16711680" (blue).
    virtual void SetColor(const QString& boldChr = {}, const QString& condenseChr = {},
                          const QString& doubleChr = {}) = 0;

    // Shows the source file in a preview window of its own and returns at
    // once: the window is modeless and stays open after this object is
    // released (it keeps the report it was opened with). Without a widget
    // application nothing is shown. "Print" (exactly) prints the file at once
    // instead, raw, through the host's Commands (nothing without them), and
    // returns once the spooler has taken it; a print command that fails or
    // cannot be run throws std::runtime_error with printRawFile's text.
    virtual void Preview(const QString& mode = {}) = 0;
};

// The report engine ("QNPrint.Print"). One object per report request.
class QUILLON_INTERFACE IPrintEngine : public IObject {
public:
    virtual void setHost(const ComponentHost& host) = 0;

    // Owner (company) name and four address lines; kept upper-cased.
    virtual void OwnerSetting(const QString& ownInfo0, const QString& ownInfo1, const QString& ownInfo2,
                              const QString& ownInfo3, const QString& ownInfo4) = 0;
    // Slot 0 to 4 of the owner information; empty for any other slot.
    virtual QString ownerInfo(int slot) const = 0;

    // The print settings of the request, in this order. Every value may be
    // left invalid (not given). Opens the year database at C_DBPath.
    virtual void SetProperties(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength,
                               const QVariant& C_PrnPageCopies, const QVariant& C_DBPath,
                               const QVariant& C_DefPrnHeader, const QVariant& C_DefPrnFooter,
                               const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage, const QVariant& C_PrnTo,
                               const QVariant& C_DefRptMode, const QVariant& C_OSPlatform,
                               const QVariant& C_DefRptDtTime, const QVariant& C_DefRptFormat) = 0;

    // Calls a report member by its name (compared exactly) with its
    // arguments in the member's parameter order, as the program has always
    // called the engine: late-bound. Returns false, doing nothing, when the
    // engine has no member of that name. Arguments are in/out: a member may
    // write back into them.
    virtual bool invoke(const QString& member, QVariantList& arguments) = 0;

    // Names of the members this engine implements, in its interface order.
    virtual QStringList members() const = 0;
};

} // namespace quillon
