#pragma once
// The voucher register ("VOUCHER REGISTER", VchrReg): the postings of one
// voucher kind for a period, date by date, one line per posting (with the
// narration's further pieces under it), no page numbers and no totals.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quillon {
class ReportWriter;
}

namespace quillon::reports {
class Print;
class ReportRun;
} // namespace quillon::reports

namespace quillon::reports::finance {

// The register's kind from the member's voucher kind: "Journal" "Jrnl",
// "Receipt" "Rcpt", "Payment" "Pymt" (exact texts); any other text, "All"
// included, unchanged. "All" selects every kind.
QString voucherKind(const QString& type);

// One posting as the register prints it.
struct VoucherPosting {
    QString type;     // Ledger.Type: its layout ("Rcpt"/"Pymt" amount layout, any other the journal layout)
    QString book;     // short code of the book (or the book code), as stored
    QString srNo;
    QString ptyCode;
    QString ptyName;
    QString chqNo;
    QString bank;
    QString branch;
    double debit = 0;
    double credit = 0;
    QString narration;
};

// The narration's pieces: trimmed and upper-cased, cut into pieces of 35
// characters in the journal layout and 29 in the receipt and payment layout
// (one piece, perhaps empty, when it fits).
QStringList narrationPieces(const VoucherPosting& posting);

// Writes the lines of one posting (the first line and one line for every
// further narration piece) and returns how many it wrote.
int writeVoucherPosting(ReportWriter& out, const VoucherPosting& posting);

// Writes Report/VchrReg.txt for the kind in arguments[0] (the text after "~"
// of vc_State), the period RptFromDate..RptToDate and the party filter
// RptPtyFilt, repeated for the copies, then prints or previews it ("Voucher
// Register"). A register over no postings ends without a message and
// without a file. A register of every kind ("All") prints each posting in its
// own kind's layout. Errors are shown in a critical message box.
void VchrReg_Detail(Print& engine, const QVariantList& arguments);

// Page header for the register's kind (sets the line counter; 6 lines, 8
// with the owner block) and page footer ("Page": an empty line, the marker
// line and the date line; page counter + 1, line counter 0).
void VchrReg_Header(ReportRun& run, const QString& kind);
void VchrReg_Footer(ReportRun& run, const QString& kind);

} // namespace quillon::reports::finance
