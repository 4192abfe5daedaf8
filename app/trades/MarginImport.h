#pragma once
// Margin files, without widgets: the contract-wise margin percentages
// (NSE-FO, MCX's contract file) into ScpMrgn, the client-wise margin amounts
// (NSE-CD, BSE-CD, MCX) into MrgnReg, and the margin (MRG) export file of
// the currency segments. The readers take a MarginImportContext (the
// screen's fields and the seams), never the screen.

#include "Database.h"
#include "MarginFile.h"
#include "Seams.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::trades {

// The screen's modes and file types.
inline const QString kMarginImportMode = QStringLiteral("Import");
inline const QString kMarginExportMode = QStringLiteral("Export");
inline const QString kContractMasterType = QStringLiteral("Contract Master");
inline const QString kMarginFileType = QStringLiteral("Margin File");
inline const QString kMrgFileType = QStringLiteral("MRG File");

// An empty mode counts as "Import".
QString marginFormMode(const QString& vFormMode);
// "Import": "Contract Master", "Margin File"; "Export": "MRG File".
QStringList marginFileTypes(const QString& vFormMode);

// --- field checks -------------------------------------------------------------

// The exchange's settlement codes, distinct, descending.
QStringList marginSettlements(Database& db, const QString& exCode);

struct SettlementPeriod {
    QString from;  // SettDtFrom as stored
    QString to;    // SettDtTo as stored
};
// The settlement of the exchange (number trimmed); nothing when it is empty
// or names no settlement ("Invalid settlement no.").
std::optional<SettlementPeriod> marginSettlement(Database& db, const QString& exCode, const QString& settCode);

// The date box: "" when it passes, else "Invalid date." or "Date is out of
// settlement period.". A bound that is no date is not checked.
QString checkMarginDate(const QString& text, const SettlementPeriod& period);

// The export file the screen proposes for the exchange and file type: for
// "MRG File" of NSE-CD <Export>/X_MRG_TM_<ddmmyyyy>_01.CSV, of BSE-CD
// <Export>/MARGIN_<ddmmyyyy>_01.CSV; empty for anything else.
QString proposedMarginPath(const QString& exportFolder, const QString& exCode, const QString& fileType,
                           const QString& date);

// --- import -------------------------------------------------------------------

enum class MarginImporter { None, NseFoContract, McxContract, McxMarginFile, NseCdMarginFile, BseCdMarginFile };
// The importer of an exchange and file type: NSE-FO either type; MCX
// "Contract Master" or any other type; NSE-CD and BSE-CD either type; every
// other exchange (NCDEX included) none.
MarginImporter marginImporterFor(const QString& exCode, const QString& fileType);

// What an importer reads: the screen's fields, the year database, the
// installation's Config.ini (the NSE-FO field positions) and the seams.
struct MarginImportContext {
    Database& db;
    Prompter& prompter;
    Progress& progress;
    QString configPath;
    QString exCode;
    QString settCode;
    QString date;      // the margin date text, "dd/mm/yyyy"
    QString fileType;
    QString path;      // the file to read
};

enum class MarginOutcome {
    Done,      // imported or exported, success shown
    Nothing,   // no importer or export layout for the exchange: nothing shown, nothing written
    Refused,   // a check refused the run (message shown), nothing written
    Empty,     // the file held no margin: said so, nothing changed
    Failed,    // an error stopped the run (message shown), nothing written
};

// Runs the importer of the exchange and file type. Every importer: checks
// the fields ("You must enter exchange, settlement no. and trade date.") and
// the file ("Invalid filename."), shows the progress with "Updating
// Serieswise Margin ...", replaces the date's rows of its table for the
// exchange and settlement in one transaction and shows "Margin imported
// sucessfully.". Any error (a database error, a field that is not a number
// or date) rolls everything back and is shown once, naming the file's line,
// the field and the value where a line is at fault.
MarginOutcome runMarginImport(MarginImportContext& c);

// The importers, as runMarginImport calls them.
MarginOutcome Import_NseFo_ContractMargin(MarginImportContext& c);
MarginOutcome Import_Mcx_ContractMargin(MarginImportContext& c);
MarginOutcome Import_Mcx_MarginFile(MarginImportContext& c);
MarginOutcome Import_NseCd_MarginFile(MarginImportContext& c);
MarginOutcome Import_BseCd_MarginFile(MarginImportContext& c);

// --- export -------------------------------------------------------------------

// The margin file layouts and the writer (common/MarginFile.h), shared
// with the report engine's margin export.
using quillon::MarginExportLayout;
using quillon::marginExportLines;
using quillon::marginExportTarget;

// NSE-CD: NseCd; BSE-CD: Clearing; any other exchange: None.
MarginExportLayout marginExportLayoutFor(const QString& exCode);

struct MarginExportContext {
    Database& db;
    Prompter& prompter;
    QString configPath;    // Config.ini: MrgnExpDate, MrgnExpCtr, ClearingNo, TradingNo of the exchange
    QString exportFolder;  // the installation's Export folder: the only place written
    QString exCode;
    QString settCode;
    QString date;  // the margin date text, as the register rows carry it
    QString path;  // the file to write: a name in the Export folder
};

// Writes the margin file of the exchange: "No Records Found." when the date
// has no register row with an initial margin; otherwise the Export folder is
// made when missing, the file written whole (a temporary file renamed over
// it), the counter of the date's exports kept in Config.ini and
// "<path>\r\nMRG file exported sucessfully." shown. A file that cannot be
// written is reported and counts no export.
MarginOutcome runMarginExport(MarginExportContext& c);

} // namespace quillon::trades
