#pragma once
// Journal, receipt and payment vouchers of one book printed as voucher
// slips: each voucher on a page of its own, with a box of numbered posting
// lines and the voucher's total. Numberwise one voucher is one serial
// number; clientwise one serial number of one party.

#include <QVariantList>

namespace quillon::reports {
class Print;
}

namespace quillon::reports::finance {

inline const QString kVoucherNumberPrompt =
    QStringLiteral("Enter Voucher No.\n(Example : 1012 or 1012,1013, or 1012-1015)");

// The report of the member VchrPrn: arguments {kind} ("Jrnl", "Rcpt",
// "Pymt"); RptPtyFilt the party filter, RptScpFilt the book, RptSettFilt the
// voucher numbers (asked when empty), RptState "VchrPrn_Clws" clientwise,
// anything else numberwise. Report/Voucher.txt, "Voucher Preview".
void VchrPrn_Detail(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::finance
