#pragma once
// A table of texts (headings and rows) copied to an .xlsx workbook in the
// installation's Export folder and opened with the desktop's default program.

#include "Seams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// The number a cell's text becomes: a text that is numeric by VB's rules and
// that a spreadsheet reads as a number too ("-5", "1,234.50", "(5)", "1E3").
// Hex and octal ("&H1F") and a "D" exponent stay text, as does every other
// text, so "=cmd", "-A" and "@x" never become numbers or formulas.
std::optional<double> spreadsheetNumber(const QString& text);

// Writes one sheet: row 1 the headings in bold, then the rows. A numeric text
// is a number cell; every other text a string cell with the text format, so
// that no spreadsheet reads it as a formula. Column widths follow the widest
// text of each column. Rows past the sheet's last row are left out and a text
// is cut at the cell's limit of 32767 characters. Returns an empty text on
// success, else what failed.
QString writeSpreadsheet(const QString& path, const QStringList& headers, const QList<QStringList>& rows);

// The first free "Book<n>.xlsx" (n from 1) in a folder.
QString nextSpreadsheetPath(const QString& folder);

// What the user is told when the desktop has no program that opens a
// written spreadsheet: where the file is.
QString spreadsheetNotOpenedText(const QString& path);

// Writes the table to the installation's Export folder (made when missing)
// and asks the desktop to open it; when no program of the desktop opens it,
// the prompter says where it was written. Returns the file written, or an
// empty text when it could not be written.
QString exportToSpreadsheet(const QString& installFolder, Commands& commands, Prompter& prompter,
                            const QStringList& headers, const QList<QStringList>& rows);

} // namespace quillon
