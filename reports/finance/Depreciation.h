#pragma once
// The depreciation report ("DEPRECIATION REPORT", Depreciation_Calc): every
// addition (debit posting) to the accounts of the fixed-asset type (marker
// row AcShort "FXAS") and of the current-asset type (marker "CRAS") with its
// depreciation for the year at the account's rate (CmsnCode, per cent),
// half of it for additions after the half-year month.

#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::finance {

inline const QString kHalfYearPrompt = QStringLiteral("Enter Half Year month");

// Dep_calc: the half-year month comes from Config.ini [Depreciation]
// "Half Year"; when it is missing or not a month it is asked ("Enter Half
// Year month", until 1 to 12; Cancel ends the report) and written back.
// Writes Report/Depre-<user>.txt, says "Report Generated Sucessfully." and
// prints or previews it ("Depreciation"). No FXAS marker: "Short Code FXAS
// not found." and no report; no CRAS marker: "Short Code CRAS not found."
// after the first section, nothing delivered. Any other error (a rate that
// is not a number among them) stops the report in a plain message box.
void Dep_calc(Print& engine, const QVariantList& arguments);

// The depreciation of one addition: amount x rate / 100, halved when the
// posting's month is after halfYearMonth or its year is the to-date's year.
double additionDepreciation(double amount, double rate, const QString& postingDate, int halfYearMonth,
                            int toYear);

} // namespace quillon::reports::finance
