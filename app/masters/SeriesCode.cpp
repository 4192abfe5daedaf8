#include "SeriesCode.h"

#include "VB.h"

namespace quillon::masters {

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString twoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }
} // namespace

QString seriesCodeText(const QString& productCode, const QString& symbol, const QString& instrumentType,
                       const QDate& expiry, const QString& strikePrice, const QString& optionType) {
    const QString yy = twoDigits(expiry.year());
    const QString mm = twoDigits(expiry.month());
    const QString dd = twoDigits(expiry.day());
    const QString mon = expiry.isValid() ? QString::fromLatin1(kMonths[expiry.month() - 1]) : QString();
    QString code;
    QString description;
    if (instrumentType.left(3).compare(QLatin1String("FUT"), Qt::CaseInsensitive) == 0) {
        code = productCode + u'F' + yy + mm + dd;
        description = symbol + u' ' + mon + u' ' + instrumentType.left(3);
    } else {
        const QString strike = vb::Format(vb::Val(strikePrice), QStringLiteral("0.0000"));
        code = productCode + u'P' + yy + mm + dd + u' ' + strike + u' ' + optionType;
        description = symbol + u' ' + dd + mon + u' ' + strike + u' ' + optionType;
    }
    return code.toUpper() + u'|' + description.toUpper();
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
