#include "SeriesCode.h"

#include "VB.h"

#include <QStringBuilder>

namespace quillon::masters {

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString twoDigits(int n) {
    n = ((n % 100) + 100) % 100;
    const QChar digits[2] = {QChar(u'0' + n / 10), QChar(u'0' + n % 10)};
    return QString(digits, 2);
}
} // namespace

// The strike as "0.0000" formats it. A plain decimal text of at most four
// decimals (the usual case in price and trade files) needs no rounding, so it
// is only padded; anything else goes through the full VB formatting.
static QString strikeText(const QString& text) {
    const QString s = text.trimmed();
    qsizetype dot = -1;
    bool plain = !s.isEmpty();
    for (qsizetype i = 0; plain && i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'.' && dot < 0)
            dot = i;
        else if (!c.isDigit() || c.unicode() > 127)
            plain = false;
    }
    const qsizetype decimals = dot < 0 ? 0 : s.size() - dot - 1;
    if (!plain || decimals > 4 || s == QLatin1String("."))
        return vb::Format(vb::Val(text), QStringLiteral("0.0000"));
    QStringView whole = QStringView(s).left(dot < 0 ? s.size() : dot);
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    QString out;
    out.reserve(whole.size() + 5);
    out += whole.isEmpty() ? QStringView(u"0") : whole;
    out += u'.';
    if (dot >= 0)
        out += QStringView(s).mid(dot + 1);
    out += QString(4 - decimals, u'0');
    return out;
}

QString seriesCodeText(const QString& productCode, const QString& symbol, const QString& instrumentType,
                       const QDate& expiry, const QString& strikePrice, const QString& optionType) {
    const QString yy = twoDigits(expiry.year());
    const QString mm = twoDigits(expiry.month());
    const QString dd = twoDigits(expiry.day());
    const QString mon = expiry.isValid() ? QString::fromLatin1(kMonths[expiry.month() - 1]) : QString();
    // One upper-casing of "code|description": the bar is not a letter.
    QString result;
    const QStringView kind = QStringView(instrumentType).left(3);
    if (kind.compare(QLatin1String("FUT"), Qt::CaseInsensitive) == 0) {
        result = productCode % u'F' % yy % mm % dd % u'|' % symbol % u' ' % mon % u' ' % kind;
    } else {
        const QString strike = strikeText(strikePrice);
        result = productCode % u'P' % yy % mm % dd % u' ' % strike % u' ' % optionType % u'|' % symbol % u' ' % dd %
                 mon % u' ' % strike % u' ' % optionType;
    }
    return std::move(result).toUpper();
}

QString MakeSeriesCode(Database& db, Prompter& prompter, const AddProductHook& addProduct, const QString& exCode,
                       const QString& symbol, const QString& instrumentType, const QDate& expiry,
                       const QString& strikePrice, const QString& optionType) {
    for (;;) {
        const QVariant productCode = db.scalar(
            QStringLiteral("SELECT ScpCode FROM ScriptEquity WHERE ExCode = ? AND NseSymbol = ? ORDER BY ScpCode"),
            {exCode, symbol});
        if (productCode.isValid() && !productCode.isNull())
            return seriesCodeText(productCode.toString(), symbol, instrumentType, expiry, strikePrice, optionType);

        const QString question = u'\'' + symbol + QStringLiteral("' Nse Symbol Not Found In Equity Scrip Master.") +
                                 QStringLiteral("\n\nPress 'Yes' To Add New Equity Scrip.") +
                                 QStringLiteral("\nPress 'No' To Exit Importing Bhavcopy.") +
                                 QStringLiteral("\nPress 'Cancel' To Skip Scrip Rate Import.");
        switch (prompter.yesNoCancel(question, Icon::Critical)) {
        case Answer::Yes:
            // Without an entry to open there is nothing that could add the
            // product: asking again would never end.
            if (!addProduct) return QStringLiteral("Skip");
            addProduct(exCode, symbol);
            break;
        case Answer::No:
            return QStringLiteral("Quit");
        default:
            return QStringLiteral("Skip");
        }
    }
}

} // namespace quillon::masters
