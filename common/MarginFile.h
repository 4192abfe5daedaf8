#pragma once
// The margin (MRG) file of the currency segments: its layouts and its writer,
// shared by the margin file screen and the report engine's margin export.

#include "Database.h"
#include "Seams.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// NseCd: eight fields a line (date "DD-MMM-YYYY", party, initial, exposure,
// margin amount, "0.00", "C", collateral). Clearing: twelve fields with the
// clearing and trading member numbers (date "DDMMMYYYY", clearing no.,
// trading member no., "C", party, initial, exposure, "0.00" three times,
// margin amount, collateral).
enum class MarginExportLayout { None, NseCd, Clearing };

// The file path an export writes: a bare file name is taken in the Export
// folder; a path in any other folder, or one that is a symbolic link, is
// refused (nothing, with the reason in *why).
std::optional<QString> marginExportTarget(const QString& exportFolder, const QString& path, QString* why);

// The lines of the export (each without its CR LF), from the margin register
// rows of the exchange, settlement and date with an initial margin; the
// clearing and trading member numbers are used by the Clearing layout only.
QStringList marginExportLines(Database& db, MarginExportLayout layout, const QString& exCode,
                              const QString& settCode, const QString& date, const QString& clearingNo = {},
                              const QString& tradingNo = {});

// One margin export.
struct MarginExportJob {
    Database& db;
    Prompter& prompter;
    QString configPath;    // Config.ini: MrgnExpDate, MrgnExpCtr, ClearingNo, TradingNo of the exchange
    QString exportFolder;  // the installation's Export folder: the only place written
    QString exCode;        // also the Config.ini section
    QString settCode;
    QString date;  // the margin date text, as the register rows carry it
    QString path;  // the file to write: a name in the Export folder
    MarginExportLayout layout = MarginExportLayout::None;
    QString title;  // title of the clearing number's input box
};

enum class MarginExportResult {
    Done,     // written, success shown
    Nothing,  // no layout: nothing shown, nothing written
    Refused,  // a check refused the run (message shown), nothing written
    Failed,   // an error stopped the run (message shown), nothing written
};

// Writes the margin file: "No Records Found." (critical) when the date has
// no register row with an initial margin; otherwise the Export folder is
// made when missing, the clearing layout's numbers read from Config.ini (or
// asked while empty: "Enter Clearing No.", "Enter Trading Member No."; the
// answer is stored, a cancelled one empty), the file written whole (a
// temporary file renamed over it), the counter of the date's exports kept in
// Config.ini (MrgnExpDate, MrgnExpCtr "01", "02", ...) and "<path>\r\nMRG
// file exported sucessfully." shown. A file that cannot be written is
// reported and counts no export.
MarginExportResult writeMarginExport(MarginExportJob& job);

} // namespace quillon
