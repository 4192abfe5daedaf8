#pragma once
// Contract, scrip and product master files, without widgets: each reader
// brings one exchange's products in ScriptEquity up to date from the
// exchange's own master file (new products added, the market lot and, where
// the file has them, name, short name, multipliers and ISIN of known
// products refreshed); the NSE-FO reader also refreshes the market lot of the
// exchange's series in Script. Rows are never deleted.
//
// A reader takes a MasterImportContext (the file, the exchange, the
// prompter, the progress and the year database), never the screen. Each run
// is one transaction: a line that breaks its layout, or a database error,
// rolls the whole run back, and nothing is written after it.

#include "Database.h"
#include "Seams.h"

#include <QString>

namespace quillon::trades {

enum class MasterImporter { None, NseFo, Mcx, Ncdex, BseEq, NseEq, NselEq, McxEq, McxFo };

// The reader of an exchange: NSE-FO, MCX, NCDEX, BSE-EQ, NSE-EQ, NSEL-EQ,
// MCX-EQ and MCX-FO each have one; every other exchange has none.
MasterImporter masterImporterFor(const QString& exCode);

// The progress status of a reader: "Updating Contract Master ...",
// "Updating Scrip Master ..." (BSE-EQ, NSE-EQ) or "Updating Product Master
// ..." (NSEL-EQ, MCX-EQ).
QString masterImportStatus(MasterImporter importer);

// What a reader reads and writes with.
struct MasterImportContext {
    Database& db;
    Prompter& prompter;
    Progress& progress;
    QString exCode;  // the exchange every row is written with
    QString path;    // the master file
};

enum class MasterOutcome {
    Done,     // rows written and committed, success shown
    Empty,    // the file held no row to write: said so, nothing changed
    Nothing,  // no reader for the exchange: nothing shown, nothing written
    NoFile,   // the path names no file: "Invalid file name." shown
    Refused,  // a first line of the wrong kind (message shown), nothing read
    Failed,   // a bad line or a database error stopped the run (message shown), nothing written
};

// Runs the reader of the context's exchange. Every reader: "Invalid file
// name." when the path names no file; the progress over the file's bytes
// with the reader's status text; one transaction; "Contract master imported
// sucessfully." when it is committed. A line that breaks the layout (a
// number field that is no number, a field missing from a line that is
// used) or a database error stops the run with one critical message naming
// the file, its line (from 1), the field (from 1, with its name) and the
// value; nothing of the run stays written.
MasterOutcome runMasterImport(MasterImportContext& c);

// The readers, as runMasterImport calls them.
MasterOutcome Import_NseFo_ContractMaster(MasterImportContext& c);
MasterOutcome Import_Mcx_ContractMaster(MasterImportContext& c);
MasterOutcome Import_Ncdex_ContractMaster(MasterImportContext& c);
MasterOutcome Import_BseEq_ScripMaster(MasterImportContext& c);
MasterOutcome Import_NseEq_ScripMaster(MasterImportContext& c);
MasterOutcome Import_NselEq_ProductMaster(MasterImportContext& c);
MasterOutcome Import_McxEq_ProductMaster(MasterImportContext& c);
MasterOutcome Import_McxFo_ContractMaster(MasterImportContext& c);

// The contract month of a month heading of the NSE-FO market-lot file, as
// "yyyymm": "APR-09", "Apr-2009", "APR 09", "APR09", or a whole date
// ("30-Apr-2009", "30/04/2009"); empty for any other text.
QString contractMonth(const QString& heading);

} // namespace quillon::trades
