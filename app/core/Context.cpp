/*
 * Makes the array of eleven exchange flags and converts it to and from a text in which a letter's
 * position is the exchange.
 */
#include "Context.h"

namespace quillon {

ExchangeFlags startupExchangeFlags() {
    ExchangeFlags flags;
    for (int i = 0; i < 11; ++i)
        flags[i] = i < 8 ? ExchangeFlag{QString::number(i + 1), QStringLiteral("T")}
                         : ExchangeFlag{QStringLiteral("0"), QStringLiteral("F")};
    return flags;
}

ExchangeFlags exchangeFlagsFromText(const QString& letters) {
    ExchangeFlags flags;
    for (int i = 0; i < 11; ++i) {
        // Letters missing from a short text count as disabled and extra ones are ignored: "tT"
        // enables exchanges 1 and 2 alone.
        const bool on = i < letters.size() && letters.at(i).toUpper() == QLatin1Char('T');
        flags[i] = on ? ExchangeFlag{QString::number(i + 1), QStringLiteral("T")}
                      : ExchangeFlag{QStringLiteral("0"), QStringLiteral("F")};
    }
    return flags;
}

QString exchangeFlagsToText(const ExchangeFlags& flags) {
    QString text;
    for (const auto& f : flags) text += f.enabled() ? QLatin1Char('T') : QLatin1Char('F');
    return text;
}

} // namespace quillon
