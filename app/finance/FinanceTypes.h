#pragma once
// Shared bits of the finance window's rules: the state keys, text colours,
// amount texts and the voucher types.

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::finance {

// vState keys.
inline const QString kStatePartyTrialBalance = QStringLiteral("Disp_PtyLdgrSumm");
inline const QString kStateGeneralTrialBalance = QStringLiteral("Disp_GnrLdgrSumm");
inline const QString kStatePartyLedger = QStringLiteral("Disp_PtyLdgr");
inline const QString kStateGeneralLedger = QStringLiteral("Disp_GnrLdgr");
inline const QString kStateVoucherRegister = QStringLiteral("VchrReg");
inline const QString kStateAdd = QStringLiteral("Add");
inline const QString kStateEdit = QStringLiteral("Edit");
inline const QString kStateVoucherDetail = QStringLiteral("Voucher_Detail");

// The colours the finance lists and labels use. Default keeps the list's own
// colour. The RGB values are those of the program's colour constants.
enum class Tone { Default, Black, Blue, Red, Green, Orange, Magenta, White, LightBlue, Navy };
unsigned toneRgb(Tone tone);  // 0xRRGGBB

// An amount as the finance panels show it: two decimals, no thousands
// separator, at least one digit before the point ("0.00", "-150.50").
QString amountText(double value);
// Amounts in whole paise, so that sums and comparisons are exact.
qint64 toPaise(double value);
double fromPaise(qint64 paise);

// "Jrnl", "Rcpt", "Pymt", "Bill", "VJV" -> "Jrnl", "Rcpt", "Pymt", "Bill", "Vjv".
QString properCase(const QString& text);

// The three voucher types, in the order of the type list.
struct VoucherType {
    QString code;       // stored in Ledger.Type
    QString name;       // lblTypeName
    Tone colour;        // lblTypeName's back colour (its text is white)
    bool debitOpen;
    bool creditOpen;
    bool chequeOpen;    // "Chq. No.", "Bank", "Branch"
};
const QList<VoucherType>& voucherTypes();
// The type of a code (exact, as the list holds it); nothing for any other.
const VoucherType* voucherType(const QString& code);

// Serials that the year-end carry-forward writes begin with this.
inline const QString kCarryForwardSerialPrefix = QStringLiteral("CFC");
bool isLockedSerial(const QString& serial);
// Rows the settlement processing writes ("Bill", "VJV"): never edited or
// deleted on this window.
bool isSettlementType(const QString& type);

} // namespace quillon::finance
