/*
 * Composes the code and description of a series from its product, symbol, expiry, strike and
 * option type. MakeSeriesCode looks up the product code, asking the user and repeating the lookup
 * while it is missing, and then calls seriesCodeText, which joins the two texts that
 * appendSeriesCode builds. appendSeriesCode writes into the caller's byte arrays and changes only
 * the part it adds, so many series can follow one another in the same arrays.
 */
#include "SeriesCode.h"

#include "VB.h"

namespace quillon::masters {

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Appends text as UTF-8: plain ASCII is copied without a converted string.
void appendUtf8(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // ASCII takes one byte per character, so the space is made at once. The first character beyond
    // ASCII cuts the array back to start and converts the whole text, since part of it may already
    // be copied.
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.truncate(start);
            out += text.toUtf8();
            return;
        }
        p[i] = char(c);
    }
}

void appendTwoDigits(QByteArray& out, int n) {
    // Adding 100 brings a negative remainder into range: 2003 gives 03 and -1 gives 99.
    n = ((n % 100) + 100) % 100;
    out += char('0' + n / 10);
    out += char('0' + n % 10);
}

// The strike as "0.0000" formats it. A plain decimal text of at most four
// decimals (the usual case in price and trade files) needs no rounding, so it
// is only padded; anything else goes through the full VB formatting.
void appendStrike(QByteArray& out, const QString& text) {
    const QStringView s = QStringView(text).trimmed();
    qsizetype dot = -1;
    bool plain = !s.isEmpty();
    // A sign, an exponent, a second dot or a digit outside ASCII ends the plain path.
    for (qsizetype i = 0; plain && i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'.' && dot < 0)
            dot = i;
        else if (!c.isDigit() || c.unicode() > 127)
            plain = false;
    }
    const qsizetype decimals = dot < 0 ? 0 : s.size() - dot - 1;
    // Blank text or a lone dot has no digits to pad, and a fifth decimal may need rounding, so
    // these take the full formatting.
    if (!plain || decimals > 4 || s == u".") {
        appendUtf8(out, vb::Format(vb::Val(text), QStringLiteral("0.0000")));
        return;
    }
    QStringView whole = s.left(dot < 0 ? s.size() : dot);
    // Stops at the last character, so "000" keeps one zero and "007.5" becomes "7.5000". In ".5"
    // the whole part is empty and is written as 0, giving "0.5000".
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    appendUtf8(out, whole.isEmpty() ? QStringView(u"0") : whole);
    out += '.';
    if (dot >= 0)
        appendUtf8(out, s.mid(dot + 1));
    out.append(4 - decimals, '0');
}

// Upper case from byte `from` on: ASCII in place, anything else as Unicode.
void upperCase(QByteArray& bytes, qsizetype from) {
    char* p = bytes.data();
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const uchar c = uchar(p[i]);
        if (c >= 0x80) {
            // Converts everything from `from`, not from i, and replaces it, because upper-casing
            // can change the byte length. `from` must be the start of a character.
            const QByteArray upper = QString::fromUtf8(bytes.sliced(from)).toUpper().toUtf8();
            bytes.truncate(from);
            bytes += upper;
            return;
        }
        if (c >= 'a' && c <= 'z')
            p[i] = char(c - ('a' - 'A'));
    }
}
} // namespace

void appendSeriesCode(QByteArray& code, QByteArray& name, const QString& productCode, const QString& symbol,
                      const QString& instrumentType, const QDate& expiry, const QString& strikePrice,
                      const QString& optionType) {
    const qsizetype codeFrom = code.size();
    const qsizetype nameFrom = name.size();
    // An invalid date leaves the three parts at 0: the code then gets 000000 and the description
    // no month. The validity test below also keeps the month index from becoming -1.
    int y = 0, m = 0, d = 0;
    expiry.getDate(&y, &m, &d);
    const char* mon = expiry.isValid() ? kMonths[m - 1] : "";
    appendUtf8(code, productCode);
    const QStringView kind = QStringView(instrumentType).left(3);
    const bool future = kind.compare(QLatin1String("FUT"), Qt::CaseInsensitive) == 0;
    // Whatever does not begin with FUT is built as an option. For product 325, symbol ABC and 27
    // March 2003, FUTSTK gives "325F030327" and "ABC MAR FUT"; OPTSTK with strike 300 and CA gives
    // "325P030327 300.0000 CA" and "ABC 27MAR 300.0000 CA".
    code += future ? 'F' : 'P';
    appendTwoDigits(code, y);
    appendTwoDigits(code, m);
    appendTwoDigits(code, d);
    appendUtf8(name, symbol);
    name += ' ';
    if (future) {
        name += mon;
        name += ' ';
        appendUtf8(name, kind);
    } else {
        code += ' ';
        const qsizetype strikeFrom = code.size();
        appendStrike(code, strikePrice);
        const QByteArray strike = code.sliced(strikeFrom);
        code += ' ';
        appendUtf8(code, optionType);
        appendTwoDigits(name, d);
        name += mon;
        name += ' ';
        name += strike;
        name += ' ';
        appendUtf8(name, optionType);
    }
    // Starts at the remembered positions, so text the caller already had in the arrays keeps its
    // case.
    upperCase(code, codeFrom);
    upperCase(name, nameFrom);
}

QString seriesCodeText(const QString& productCode, const QString& symbol, const QString& instrumentType,
                       const QDate& expiry, const QString& strikePrice, const QString& optionType) {
    QByteArray code, name;
    appendSeriesCode(code, name, productCode, symbol, instrumentType, expiry, strikePrice, optionType);
    code += '|';
    code += name;
    return QString::fromUtf8(code);
}

QString MakeSeriesCode(Database& db, Prompter& prompter, const AddProductHook& addProduct, const QString& exCode,
                       const QString& symbol, const QString& instrumentType, const QDate& expiry,
                       const QString& strikePrice, const QString& optionType) {
    for (;;) {
        // Runs again on each pass, so a product just added is found. When several products share
        // the symbol, the ordering makes the lowest code win.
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
            // The entry may close without saving, so nothing is assumed from its return: the loop
            // looks again and repeats the question if the product is still missing.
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
