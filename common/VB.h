#pragma once
// Text and number helpers with the meaning the program's reports and
// imports have always had.

#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

namespace quillon::vb {

// Format(value, pattern) for the numeric patterns in use: "0", "0.0",
// "0.00", "0.0000" (any count of decimals, optional "#,##" grouping as in
// "#,##0.00"), "Fixed" (two decimals) and "Standard" (grouped, two decimals),
// "00" zero padding. Rounds half away from zero on the decimal value, so
// 2.675 gives "2.68"; a value that rounds to zero prints without a sign.
// Also "Percent", "General Number" (or an empty pattern: as CStr), "%",
// literal text (quoted or after "\\") and sections "positive;negative;zero".
QString Format(double value, const QString& pattern);
// CStr/Format without a pattern: up to 15 significant digits, "1E+15" and
// "1E-05" outside 0.0001 .. 1E+15.
QString CStr(double value);
// Format of a date with "dd/mm/yyyy", "dd-mmm-yyyy", "dd/mm/yy", "yyyymmdd",
// "hh:mm:ss", "dd/mm/yyyy hh:mm:ss" (VB letters; mmm is the English month).
QString FormatDate(const QDateTime& value, const QString& pattern);
QString FormatDate(const QDate& value, const QString& pattern);

// Round half to even on the decimal value: Round(2.5) = 2, Round(0.125, 2) = 0.12.
double Round(double value, int digits = 0);
// Whole-number conversions, half to even. Throw std::overflow_error beyond
// range: CInt is VB's Integer (-32768 .. 32767), CLng its Long (32 bits).
int CInt(double value);
qint64 CLng(double value);
// Val: leading blanks skipped, reads the longest numeric prefix ("12abc" -> 12,
// "&H1F" -> 31, "1e3" -> 1000); no number gives 0. Blanks inside digits are skipped.
// "&HFFFF" is -1 (read as an Integer). Throws std::overflow_error past the
// range of a double.
double Val(const QString& text);

// IsNumeric for a text, as VB reads numbers: blanks around it; one sign,
// leading, trailing ("5-") or as parentheses ("(5)"); digits with ","
// thousands separators; one "."; an exponent with "E" or "D"; or "&H" hex
// and "&O" octal. Empty text, a lone "." and a value past the range of a
// double are not numeric.
bool IsNumeric(const QString& text);
// The value of a text that IsNumeric accepts ("1,234.50" -> 1234.5,
// "(5)" -> -5); nullopt for any other text.
std::optional<double> numericValue(const QString& text);

// Dates of exchange files, never through the locale. Day first unless
// monthFirst. Accepts dd/mm/yyyy, d/m/yyyy, dd-mm-yyyy, dd-Mon-yyyy,
// dd-Mon-yy, ddMONyyyy, "dd Mon yyyy", yyyy-mm-dd and yyyymmdd, with an
// optional time after a blank. Two-digit years pivot at 30 (00-29 -> 20xx).
std::optional<QDate> parseDate(const QString& text, bool monthFirst = false);
// "dd/mm/yyyy" text of a date, the stored form.
QString dateText(const QDate& date);
// Stored "dd/mm/yyyy" (or any parseDate form, day first) to ISO "yyyy-mm-dd";
// empty when no date.
QString toIsoDate(const QString& text);
// IsDate for a typed date text.
bool IsDate(const QString& text);

} // namespace quillon::vb
