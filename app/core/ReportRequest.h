#pragma once
// The report request: what the print-options dialog hands to the report
// bridge. One instance for the whole run lives in the working context; the
// dialog overwrites its fields on each Generate or Cancel, and fields that a
// path does not set keep their previous values.

#include <QString>
#include <QtGlobal>

namespace quillon {

struct ReportRequest {
    // The marker a cancelled dialog leaves in PtyFilt, ScpFilt and SettCode.
    static inline const QString kCancel = QStringLiteral("zCancel");

    QString ExCode;         // exchange code
    QString SettCode;       // settlement code (the voucher serial number for voucher slips)
    QString DtFrom;         // "dd/mm/yyyy"
    QString DtTo;           // "dd/mm/yyyy"
    QString PtyFilt;        // party filter text; empty means all parties
    QString ScpFilt;        // series or product filter; the book code for voucher slips
    QString PrnPageCopies;  // number of copies, as text
    QString PrnPageSize;    // "Half", "Full" or "1/3 Page"
    QString PrnTo;          // "Preview" or "Printer"
    qint16 PrnNewPage = 0;  // 1: a new page for each party
    QString RptFormat;      // "Format 1" to "Format 4"
    QString RptState;       // report mode set by the requesting menu item
    QString FilePath;       // output file of an export

    // The request counts as cancelled when its party filter holds the marker.
    bool cancelled() const { return PtyFilt == kCancel; }
};

} // namespace quillon
