/*
 * Lays out the 80-column pages of a text report and keeps their line, page and copy counts in step
 * with what is written. Host variants first become settings; start() then derives the page length
 * from them, resets the page state and opens the file. From there a report alternates pageHeader,
 * line, Page_Spool and pageFooter, all sharing LineNo, PageLines and PageNo. Page_Spool has to
 * come before pageFooter, because the footer sets LineNo back to 0. runReport wraps the whole body
 * and turns its exceptions into a message or passes them on.
 */
#include "engine/Frame.h"

#include "Database.h"
#include "Installation.h"
#include "Seams.h"
#include "VB.h"

#include <QDateTime>
#include <QDir>
#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace quillon::reports {

namespace {

constexpr int kWidth = 80;  // columns of a page in normal pitch

// Covers both an unset variant and a null one, so the converters below return their empty value
// before looking at the type.
bool isNothing(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

// --- settings and request ---------------------------------------------------

QString variantText(const QVariant& value) {
    if (isNothing(value)) return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return vb::dateText(value.toDate());
    case QMetaType::QDateTime: return vb::dateText(value.toDateTime().date());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

double variantNumber(const QVariant& value) {
    if (isNothing(value)) return 0;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? -1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // A text that Val refuses counts as 0, so a bad setting cannot stop the settings from
        // being stored.
        try {
            return vb::Val(value.toString());
        } catch (const std::exception&) {
            return 0;
        }
    default: {
        bool ok = false;
        // A type with no numeric form leaves ok false and also ends as 0.
        const double number = value.toDouble(&ok);
        return ok ? number : 0;
    }
    }
}

EngineSettings EngineSettings::fromVariants(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength,
                                            const QVariant& C_PrnPageCopies, const QVariant& C_DBPath,
                                            const QVariant& C_DefPrnHeader, const QVariant& C_DefPrnFooter,
                                            const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage,
                                            const QVariant& C_PrnTo, const QVariant& C_DefRptMode,
                                            const QVariant& C_OSPlatform, const QVariant& C_DefRptDtTime,
                                            const QVariant& C_DefRptFormat) {
    EngineSettings s;
    s.C_PrnPageSize = variantText(C_PrnPageSize);
    s.C_DefRptLength = variantText(C_DefRptLength);
    s.C_PrnPageCopies = variantNumber(C_PrnPageCopies);
    s.C_DBPath = variantText(C_DBPath);
    s.C_DefPrnHeader = variantNumber(C_DefPrnHeader);
    s.C_DefPrnFooter = variantNumber(C_DefPrnFooter);
    s.C_PrnDevice = variantText(C_PrnDevice);
    s.C_PrnNewPage = variantNumber(C_PrnNewPage);
    s.C_PrnTo = variantText(C_PrnTo);
    s.C_DefRptMode = variantText(C_DefRptMode);
    s.C_OSPlatform = variantNumber(C_OSPlatform);
    s.C_DefRptDtTime = variantNumber(C_DefRptDtTime);
    s.C_DefRptFormat = variantText(C_DefRptFormat);
    // The "Old" initializer in the struct does not help here, since the assignment above
    // overwrites it with an empty text when the argument is invalid or null.
    if (s.C_DefRptFormat.isEmpty()) s.C_DefRptFormat = QStringLiteral("Old");
    return s;
}

QString defaultReportFolder() {
    return reportFolder(installationFolder());
}

QString defaultExportFolder() {
    return exportFolder(installationFolder());
}

// Walks the UTF-16 text one character at a time and adds up the bytes each would take in UTF-8.
// With "aé€" and maxBytes 4, "a" and "é" make 3 bytes, "€" would make 6, so the result is "aé".
QString utf8Prefix(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        qsizetype units = 1;
        qsizetype width;
        // A surrogate pair is one character of 4 bytes, so both units are taken or left together.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            width = 4;
        } else if (c.unicode() < 0x80) {
            width = 1;
        } else if (c.unicode() < 0x800) {
            width = 2;
        } else {
            width = 3;  // also a lone surrogate, written as U+FFFD
        }
        // Tested before i moves on, so i still stands at the start of the character that does not
        // fit and the cut falls between characters.
        if (bytes + width > maxBytes) break;
        bytes += width;
        i += units;
    }
    return text.left(i);
}

// --- page arithmetic --------------------------------------------------------

PageLengths parsePageLengths(const QString& pair) {
    // Starts from the 36/72 defaults, which take() replaces only with a positive finite number.
    // "40" therefore gives 40/72 and "/60" gives 36/60; parts after the second are ignored.
    PageLengths lengths;
    const QStringList parts = pair.split(u'/');
    auto take = [&](int index, double& into) {
        if (index >= parts.size()) return;
        double value = 0;
        try {
            value = vb::Val(parts.at(index));
        } catch (const std::exception&) {
            return;
        }
        if (value > 0 && std::isfinite(value)) into = value;
    };
    take(0, lengths.half);
    take(1, lengths.full);
    return lengths;
}

// The 3 subtracted in each case are the lines pageFooter writes. With a full length of 70, "Full"
// gives 67 and "1/3 Page" gives 20, as 23.33 is rounded to 23 first. A length of 3 or less leaves
// no body lines, and Page_Spool then adds none.
double pageLinesFor(const QString& pageSize, const QString& lengthPair) {
    const PageLengths lengths = parsePageLengths(lengthPair);
    if (pageSize == QLatin1String("Full")) return lengths.full - 3;
    // A page cannot hold a fraction of a line: a third of a length that is
    // not a multiple of 3 is rounded, so every page has the same length and
    // the previewer pages the file as it was written.
    if (pageSize == QLatin1String("1/3 Page")) return vb::Round(lengths.full / 3.0) - 3;
    return lengths.half - 3;
}

// Centring counts may come in negative when a text is wider than the page; they become 0 and the
// text starts at the left edge. Halves go to the even number, so 2.5 gives 2 and 3.5 gives 4. The
// upper cap keeps the conversion to an integer within range.
qint64 blankCount(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = vb::Round(value);
    if (rounded <= 0) return 0;
    return qint64(std::min(rounded, 1.0e9));
}

// --- subtitle and date text -------------------------------------------------

QString GenerateTitle(const ReportRequest& r) {
    QString title = QStringLiteral("EX. : ") + (r.RptExCode.isEmpty() ? QStringLiteral("ALL") : r.RptExCode)
                    + QStringLiteral(", SETTL : ")
                    + (r.RptSettCode.isEmpty() ? QStringLiteral("ALL") : r.RptSettCode);

    const bool fromValid = vb::IsDate(r.RptFromDate);
    const bool toValid = vb::IsDate(r.RptToDate);
    // A date that fails IsDate is left out altogether, so an invalid "to" date turns a period into
    // a single date. The dates are trimmed only in the period form.
    if (fromValid && toValid)
        title += QStringLiteral(", PERIOD : ") + r.RptFromDate.trimmed() + QStringLiteral(" - ")
                 + r.RptToDate.trimmed();
    else if (fromValid)
        title += QStringLiteral(", DATE : ") + r.RptFromDate;
    else if (toValid)
        title += QStringLiteral(", AS ON : ") + r.RptToDate;

    if (!r.RptPtyFilt.trimmed().isEmpty()) {
        // The dash is tested before the comma, so a filter holding both is treated as a range.
        // split() yields at least two parts here, which makes at(1) valid; further parts are
        // dropped, so "A1-B2-C3" reads "A1 - B2".
        if (r.RptPtyFilt.contains(u'-')) {
            const QStringList parts = r.RptPtyFilt.split(u'-');
            title += QStringLiteral(", A/C : ") + parts.at(0) + QStringLiteral(" - ") + parts.at(1);
        } else if (r.RptPtyFilt.contains(u',')) {
            QStringList parts = r.RptPtyFilt.split(u',');
            for (QString& part : parts) part = part.trimmed();
            title += QStringLiteral(", A/C : ") + parts.join(QStringLiteral(", "));
        } else {
            title += QStringLiteral(", A/C : ") + r.RptPtyFilt;
        }
    }
    return title;
}

QString reportDateTimeText(const QDateTime& now) {
    const QTime time = now.time();
    // Hours 0 and 12 both leave 0 and are shown as 12: 00:05 becomes 12:05 AM and 13:05 becomes
    // 01:05 PM.
    int hour = time.hour() % 12;
    if (hour == 0) hour = 12;
    const QString stamp = QString::asprintf("%02d/%02d/%04d %02d:%02d %s", now.date().day(), now.date().month(),
                                            now.date().year(), hour, time.minute(),
                                            time.hour() < 12 ? "AM" : "PM");
    return (QStringLiteral("Report Date & Time : ") + stamp).toUpper();
}

QString markerLine() {
    // The label takes 10 columns, so with the 70 dashes the line fills the same 80 columns as
    // ruleLine().
    return QStringLiteral("---MORVALE") + QString(70, u'-');
}

QString ruleLine() {
    return QString(kWidth, u'-');
}

// --- the report run ---------------------------------------------------------

ReportRun::ReportRun(const FrameContext& context) : m_ctx(context) {}

// An exception leaving a destructor would end the program, so a failure of the closing write is
// swallowed. Code that must know about it has to call close() itself first.
ReportRun::~ReportRun() {
    try {
        close();
    } catch (...) {
        // A destructor reports nothing; the file is as far as it was written.
    }
}

void ReportRun::start(const QString& fileName) {
    start(fileName, settings().C_PrnPageSize, settings().C_DefRptLength);
}

void ReportRun::start(const QString& fileName, const QString& pageSize, const QString& lengthPair) {
    PageLines = pageLinesFor(pageSize, lengthPair);
    PageNo = 1;
    LineNo = 0;
    // 2.5 copies become 2, and zero, negative or non-finite values become 1. The finite test is
    // needed as well because NaN is not less than 1.
    const double copies = vb::Round(settings().C_PrnPageCopies);
    Copies = copies < 1 || !std::isfinite(copies) ? 1 : qint64(std::min(copies, 2147483647.0));
    openFile(fileName);
}

void ReportRun::openFile(const QString& fileName) {
    // Ends the file of an earlier start() before the writer is given a new path.
    close();
    const QString folder = m_ctx.reportFolder.isEmpty() ? defaultReportFolder() : m_ctx.reportFolder;
    if (!QDir().mkpath(folder)) throw ReportFileError(QStringLiteral("Path not found"));
    m_path = QDir(folder).filePath(fileName);
    m_out.open(m_path);
}

QString ReportRun::userFileName(const QString& stem, const QString& userName) {
    const QString suffix = QStringLiteral(".txt");
    // Bytes taken by everything except the user name. For "ScripReg" that is 8 + 1 + 4 = 13,
    // leaving 242 for the user name.
    const qsizetype fixed = (stem + u'-' + suffix).toUtf8().size();
    return stem + u'-' + utf8Prefix(userName, std::max<qsizetype>(0, kMaxFileNameBytes - fixed)) + suffix;
}

QString ReportRun::userFileName(const QString& stem) const {
    return userFileName(stem, m_ctx.userName);
}

void ReportRun::close() {
    m_out.close();
}

// Counts one line per call. Text written directly through out() is not counted, so a caller doing
// that must adjust LineNo itself, or the page will be filled to the wrong length.
void ReportRun::line(const QString& text) {
    m_out.line(text);
    ++LineNo;
}

// With PageLines 33 and LineNo 30, counts 30, 31 and 32 each write an empty line and LineNo ends
// at 33; the three footer lines then complete a page of 36. A page already full is left as it is.
void ReportRun::Page_Spool() {
    const double last = PageLines - 1;
    if (LineNo > last) return;
    int count = LineNo;
    for (; count <= last; ++count) m_out.endLine();
    LineNo = count;
}

QString ReportRun::GenerateTitle() const {
    return reports::GenerateTitle(m_ctx.request);
}

int ReportRun::ownerBlock() {
    if (!settings().printHeader()) return 0;
    const QString& name = owner()[0];
    // Double-width characters take two columns each, so a name of width 20 covers 40 and gets 20
    // blanks before it. The blanks are written before the code, while the pitch is still normal.
    m_out.spc(blankCount((kWidth - 2.0 * byteWidth(name)) / 2))
        .code(PrinterCode::DoubleOn)
        .print(name)
        .code(PrinterCode::DoubleOff)
        .endLine();
    const QString address = owner()[1] + QStringLiteral(", ") + owner()[2] + QStringLiteral(", ") + owner()[3];
    // Condensed print fits about 1.7 characters in a normal column: an address of width 68 covers
    // 40 columns and gets 20 blanks.
    m_out.spc(blankCount((kWidth - byteWidth(address) / 1.7) / 2))
        .code(PrinterCode::CondensedOn)
        .print(address)
        .code(PrinterCode::CondensedOff)
        .endLine();
    return 2;
}

// Writes straight to the file and keeps its own count, which is 5 plus the headings with a
// subtitle, and 2 more with the owner block.
int ReportRun::pageHeader(const QString& title, const QStringList& headings, const HeaderOptions& options) {
    int lines = ownerBlock();

    m_out.line();
    ++lines;

    m_out.spc(blankCount((kWidth - double(byteWidth(title))) / 2))
        .code(PrinterCode::BoldOn)
        .print(title)
        .code(PrinterCode::BoldOff)
        .endLine();
    ++lines;

    if (options.withSubtitle) {
        const QString subtitle = options.subtitle ? *options.subtitle : GenerateTitle();
        const qsizetype length = byteWidth(subtitle);
        if (options.pageNumber) {
            const QString page = QStringLiteral("PAGE : ") + QString::number(PageNo);
            // The same margin is used on both sides, and the page text is taken out of the right
            // one. A subtitle of width 40 with "PAGE : 1" gets 20 blanks before and 12 after, so
            // the line ends in column 80. A subtitle that fills the page leaves no gap before the
            // page text.
            const double half = (kWidth - double(length)) / 2;
            m_out.spc(blankCount(half)).print(subtitle).spc(blankCount(half - byteWidth(page))).print(page);
            m_out.endLine();
        } else if (length <= kWidth) {
            m_out.line(blanks(blankCount((kWidth - double(length)) / 2)) + subtitle);
        } else {
            // A subtitle of width 120 covers 75 columns when condensed; the margin of 2.5 is
            // rounded to 2 blanks.
            m_out.spc(blankCount((kWidth - length / 1.6) / 2))
                .code(PrinterCode::CondensedOn)
                .print(subtitle)
                .code(PrinterCode::CondensedOff)
                .endLine();
        }
        ++lines;
    }

    m_out.line(ruleLine());
    ++lines;
    for (const QString& heading : headings) {
        m_out.line(heading);
        ++lines;
    }
    m_out.line(ruleLine());
    ++lines;

    // Set, not added to, so the header must be the first thing on its page.
    LineNo = lines;
    return lines;
}

void ReportRun::pageFooter(bool signatureLine) {
    if (signatureLine && settings().printFooter()) {
        const QString signature = QStringLiteral("For ") + owner()[0];
        m_out.line(blanks(kWidth - byteWidth(signature)) + signature);
    } else {
        // The empty line stands in for the signature, keeping the footer at the three lines that
        // pageLinesFor set aside.
        m_out.line();
    }

    m_out.line(markerLine());

    QString stamp;
    if (settings().printDateTime() && m_ctx.host.clock) stamp = reportDateTimeText(m_ctx.host.clock->now());
    // The blanks are in normal pitch and the stamp in condensed. A stamp of width 40 covers 25
    // columns, so 50 + 5 blanks make it end in column 80. Without a stamp the line is 80 blanks.
    m_out.spc(50)
        .spc(blankCount(30 - byteWidth(stamp) / 1.6))
        .code(PrinterCode::CondensedOn)
        .print(stamp)
        .code(PrinterCode::CondensedOff)
        .endLine();

    // Moves the state to the next page: the next pageHeader prints the new PageNo. Calling
    // Page_Spool after this point would fill a whole further page.
    ++PageNo;
    LineNo = 0;
}

// The last page of each copy is filled and closed here, so writeCopy must leave its last page
// without a footer. PageNo is not reset between copies: two copies of three pages are numbered 1
// to 6. A run whose Copies is still 0 writes one copy.
void ReportRun::writeCopies(CopyRule rule, const std::function<void(qint64)>& writeCopy,
                            const std::function<void()>& footer) {
    const qint64 copies = rule == CopyRule::Repeat ? std::max<qint64>(Copies, 1) : 1;
    for (qint64 copy = 1; copy <= copies; ++copy) {
        writeCopy(copy);
        Page_Spool();
        footer();
    }
}

// --- failure handling -------------------------------------------------------

QString errorDescription(const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error)) return db->text();
    if (const auto* file = dynamic_cast<const ReportFileError*>(&error)) return file->description();
    return QString::fromUtf8(error.what());
}

BusyPointer::BusyPointer(Prompter* prompter) : m_prompter(prompter) {
    if (m_prompter) m_prompter->setBusy(true);
}

BusyPointer::~BusyPointer() {
    if (m_prompter) m_prompter->setBusy(false);
}

bool runReport(ReportRun& run, OnError policy, const std::function<void()>& body) {
    Prompter* prompter = run.context().host.prompter;
    QString failure;
    {
        // This block ends before the message is shown, so the destructor has already put the
        // pointer back when the user sees the box.
        BusyPointer busy(prompter);
        try {
            body();
            return true;
        } catch (const std::exception& error) {
            // Rethrows the original exception with its type intact. The file is not closed here;
            // that is left to the end of the ReportRun.
            if (policy == OnError::PassToCaller) throw;
            failure = errorDescription(error);
        } catch (...) {
            if (policy == OnError::PassToCaller) throw;
            failure = QStringLiteral("Unexpected error");
        }
    }
    // Closing comes before the message, so the file is already released while the box waits for an
    // answer. A second failure here must not replace the first one.
    if (policy != OnError::ShowKeepOpen) {
        try {
            run.close();
        } catch (...) {
            // The file is as far as it was written; the error shown is the first.
        }
    }
    // Without a prompter the description is lost, and the false result is the caller's one sign of
    // the failure.
    if (prompter) prompter->message(failure, policy == OnError::ShowPlain ? Icon::None : Icon::Critical);
    return false;
}

// Drops the error without a message or record, whatever its type. What the statement did before
// failing stays, such as lines already written or counted.
bool skipFailure(const std::function<void()>& statement) {
    try {
        statement();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quillon::reports
