#pragma once
// The closing-price file imports: each reads one exchange's price file of one
// layout and replaces that exchange's prices of the file's day in
// ScriptRate. A reader gets an import context (file, exchange, date,
// prompter, progress, database), never the screen.
//
// One run: the whole file is read and every line checked before anything is
// written; then, in one transaction, the day's old prices are deleted, the
// new ones inserted (series codes from the series code rule, which may ask to
// add a missing product), and the closing step runs (quote multiplier or
// name fill). "Quit" in the series rule, or any error, leaves the table as it
// was.

#include "Database.h"
#include "Seams.h"
#include "SeriesCode.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quillon::masters {

enum class PriceLayout {
    // Web bhavcopies and settlement prices.
    NseFoWebBhavCopy,
    NcdexWebBhavCopy,
    McxWebBhavCopy,
    BseEqWebBhavCopy,
    NseEqWebBhavCopy,
    NseCdWebBhavCopy,
    BseCdWebBhavCopy,
    NseFoWebSettPrice,
    NseCdWebSettPrice,
    // Trading-terminal bhavcopies, position files and the CN01 file.
    NseFoTerminalBhavCopy,
    NcdexTerminalBhavCopy,
    McxTerminalBhavCopy,
    McxFoTerminalBhavCopy,
    BseEqBoltBhavCopy,
    NseCdPositionFile,
    BseCdPositionFile,
    NcdexCN01BhavCopy,
};

// The procedure name the editor has for a layout (Import_NseFo_WebBhavCopy, ...).
QString priceLayoutName(PriceLayout layout);

struct PriceImportContext {
    QString file;       // the price file's path
    QString exCode;     // the exchange on screen: the prices' ExCode
    QDate date;         // the editor's date (layouts dated by the screen, and terminal files)
    Prompter& prompter;
    Progress* progress = nullptr;  // none: no progress shown
    Database& db;
    AddProductHook addProduct;     // Yes in the series rule's question
    // The open year: prices of a day outside it are refused (invalid: not checked).
    QDate yearStart;
    QDate yearEnd;
};

enum class PriceImportResult {
    Imported,    // committed, success message shown
    NoData,      // the file held no price line: nothing changed
    Declined,    // the user stopped before anything was written (date question)
    OutsideYear, // the prices' day is not in the open year: refused, nothing changed
    Quit,        // "Quit" in the series rule: rolled back
    Failed,      // file missing, a bad line or a database error: reported, nothing changed
};

struct PriceImportOutcome {
    PriceImportResult result = PriceImportResult::Failed;
    int inserted = 0;          // rows inserted (underlying-price rows included)
    int otherDateLines = 0;    // price lines of other dates left out
    QDate priceDate;
};

// Runs one import, showing its messages through ctx.prompter.
PriceImportOutcome runPriceImport(PriceLayout layout, const PriceImportContext& ctx);

// The success message of a layout.
QString priceImportSuccessText(PriceLayout layout);

// Messages of the run.
inline const QString kFileNotFound = QStringLiteral("File Not Found.");
// A file without a single price line.
QString noPricesText(const QString& file);
// Lines of dates other than the first price date, left out.
QString otherDatesText(const QDate& taken, int leftOut);
// The terminal file's own date differs from the editor's date.
QString fileDateQuestion(const QString& file, const QDate& fileDate, const QDate& editorDate);
// A file whose heading is not its layout's (layout: as the message names it).
QString headingText(const QString& file, const QString& layout, const QString& columns);
// The file's lines carry a day other than the editor's date.
QString priceDateQuestion(const QString& file, const QDate& priceDate, const QDate& editorDate);
// The prices' day lies outside the open year.
QString outsideYearText(const QDate& priceDate, const QDate& yearStart, const QDate& yearEnd);

} // namespace quillon::masters
