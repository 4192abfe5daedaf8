#pragma once
// The interest report ("INTEREST CALCULATION", IntrestCalc): account by
// account the ledger movements of a period with a running balance, and
// simple interest at a yearly rate on 365 days on the balance that stands
// from each line to the next.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::finance {

// The prompts of the report.
inline const QString kInterestRatePrompt = QStringLiteral("Enter Percentage per Annum (365 Days)");
inline const QString kInterestOptionPrompt = QStringLiteral(
    "Enter Option for Interest Calcultion\r\nFor Debit -D\r\nFor Credit -C\r\nFor Both -B");

// Interest_Calculation2: asks the yearly rate (until it is a number not
// above 100) and the option D, C or B (debit balances, credit balances or
// both; any case); Cancel at either question ends the report. Then lists
// the accounts of the party filter RptPtyFilt for the period RptDtFrom -
// RptDtTo into Report/Ledger-<USER>.txt, says "Report Generated
// Sucessfully." and prints or previews it ("Interest Calculation"). No rows:
// "No Records Found." and no file. Any error stops the report and is shown
// in a critical message box.
void Interest_Calculation2(Print& engine, const QVariantList& arguments);

// The interest of one line: balance x (days x rate / 365) / 100 when the
// option takes the balance (B any, C above 0, D below 0), else 0; rounded
// to two decimals as it prints.
double lineInterest(double balance, qint64 days, double rate, QChar option);

// The debit and the credit of a posting (Ledger l) as its account (Party p,
// joined on either side) sees it, as the ledger and the cash book take it:
// on the party side DAmt and CAmt, on the book side CAmt and DAmt.
inline const QString kAccountDebitSql = QStringLiteral(
    "(CASE WHEN p.PtyCode = l.PtyCode THEN COALESCE(l.DAmt, 0) ELSE COALESCE(l.CAmt, 0) END)");
inline const QString kAccountCreditSql = QStringLiteral(
    "(CASE WHEN p.PtyCode = l.PtyCode THEN COALESCE(l.CAmt, 0) ELSE COALESCE(l.DAmt, 0) END)");

} // namespace quillon::reports::finance
