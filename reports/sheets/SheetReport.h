#pragma once
// What the spreadsheet reports of the engine share: the file they write
// (Report/<name>-<user>.xlsx), the end of a report (written, announced,
// opened), and the engine's messages.

#include "Sheet.h"

#include <QString>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::sheetreports {

// Writes the sheet whole to the engine's Report folder as
// "<name>-<user>.xlsx"; throws ReportFileError when it cannot. Returns the
// path.
QString writeReportSheet(Print& engine, const sheets::Sheet& sheet, const QString& name);
// Opens a written sheet with the desktop's program (the host's Commands).
void openReportSheet(Print& engine, const QString& path);
// A message of the report (the engine's prompter; none: nothing shown).
void say(Print& engine, const QString& text, bool critical);

} // namespace quillon::reports::sheetreports
