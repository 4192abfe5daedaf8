/*
 * Maps tones to RGB numbers, turns amounts into text and whole paise, and classifies voucher types
 * and serials by their text. Nothing here keeps changing state; the one shared object is a
 * constant list of voucher types built on first use.
 */
#include "FinanceTypes.h"

#include "VB.h"

#include <cmath>

namespace quillon::finance {

unsigned toneRgb(Tone tone) {
    switch (tone) {
    // Default gives black here too, so a caller that wants the list's own colour must test for
    // Default before asking for the number.
    case Tone::Default:
    case Tone::Black: return 0x000000;
    case Tone::Blue: return 0x0000FF;       // &HFF0000
    case Tone::Red: return 0xFF0000;        // &HFF
    case Tone::Green: return 0x00C000;      // &HC000
    case Tone::Orange: return 0xFF8000;     // &H80FF
    case Tone::Magenta: return 0xFF00FF;    // &HFF00FF
    case Tone::White: return 0xFFFFFF;
    case Tone::LightBlue: return 0xC0C0FF;  // &HFFC0C0
    case Tone::Navy: return 0x000080;       // &H800000
    }
    return 0;
}

QString amountText(double value) { return vb::Format(value, QStringLiteral("0.00")); }

qint64 toPaise(double value) {
    // Through the two-decimal text, so that 2.675 is 268 paise as it prints.
    return std::llround(amountText(value).toDouble() * 100.0);
}

double fromPaise(qint64 paise) { return double(paise) / 100.0; }

QString properCase(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

const QList<VoucherType>& voucherTypes() {
    static const QList<VoucherType> types = {
        {QStringLiteral("Jrnl"), QStringLiteral("JOURNAL"), Tone::Magenta, true, true, false},
        {QStringLiteral("Rcpt"), QStringLiteral("RECEIPT"), Tone::Green, false, true, true},
        {QStringLiteral("Pymt"), QStringLiteral("PAYMENT"), Tone::Orange, true, false, true},
    };
    return types;
}

const VoucherType* voucherType(const QString& code) {
    for (const VoucherType& t : voucherTypes())
        if (t.code == code) return &t;
    return nullptr;
}

bool isLockedSerial(const QString& serial) {
    return serial.trimmed().startsWith(kCarryForwardSerialPrefix, Qt::CaseInsensitive);
}

bool isSettlementType(const QString& type) {
    // Stored "VJV" and displayed "Vjv" both match.
    const QString t = type.trimmed().toUpper();
    return t == QLatin1String("BILL") || t == QLatin1String("VJV");
}

} // namespace quillon::finance
