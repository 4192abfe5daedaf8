// VB-style numbers and dates: the rounding at the .5 boundaries, Val's
// reading of a text, and the date forms of exchange files.

#include "VB.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace quillon::vb;

namespace {
// NaN fits no integer type; the CInt and CLng tables both expect it to overflow.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Seventeen significant digits tell any two doubles apart, so a failure message shows differences
// in the last bit that a shorter form would hide.
QString show(double v)
{
    return QString::number(v, 'g', 17);
}
} // namespace

// The slots are named after the functions they test, apart from case in most of them. Where the
// spelling is the same, as in parseDate(), the member hides the library function and the call
// needs its full namespace.
class TestVB : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void round_data();
    void round();
    void cint_data();
    void cint();
    void clng_data();
    void clng();
    void val_data();
    void val();
    void cstr();
    void parseDate_data();
    void parseDate();
    void isoAndText_data();
    void isoAndText();
    void formatDate_data();
    void formatDate();
};

void TestVB::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Half away from zero on the decimal value, not on the binary one.
    QTest::newRow("2.675") << 2.675 << "0.00" << "2.68";
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The result has to come from the decimal digits.
    QTest::newRow("1.005") << 1.005 << "0.00" << "1.01";
    QTest::newRow("-1.005") << -1.005 << "0.00" << "-1.01";
    QTest::newRow("1.15 one place") << 1.15 << "0.0" << "1.2";
    QTest::newRow("0.285") << 0.285 << "0.00" << "0.29";
    // This half is exact in binary too and goes away from zero. Round() takes the same value to
    // 0.12, so the two functions are not interchangeable.
    QTest::newRow("0.125 exact half") << 0.125 << "0.00" << "0.13";
    QTest::newRow("2.5") << 2.5 << "0" << "3";
    QTest::newRow("-2.5") << -2.5 << "0" << "-3";
    QTest::newRow("0.5") << 0.5 << "0" << "1";
    QTest::newRow("-0.5") << -0.5 << "0" << "-1";
    QTest::newRow("just below half") << 2.4999 << "0" << "2";
    // The sum is 0.30000000000000004 as a double; the stray last digit must not reach the text.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.0000" << "0.3000";
    QTest::newRow("four places") << 0.12345 << "0.0000" << "0.1235";
    QTest::newRow("four places, tiny") << 0.00005 << "0.0000" << "0.0001";
    QTest::newRow("four places, padded") << 12.3 << "0.0000" << "12.3000";
    // The rounding carries through every nine and lengthens the whole part, so the digit count
    // cannot be fixed before rounding.
    QTest::newRow("carry into a new digit") << 999.995 << "0.00" << "1000.00";
    QTest::newRow("zero") << 0.0 << "0.00" << "0.00";
    // The sign is decided after rounding: a value that comes out as zero is written without a
    // minus.
    QTest::newRow("negative zero has no sign") << -0.001 << "0.00" << "0.00";
    QTest::newRow("negative to zero, whole") << -0.4 << "0" << "0";
    QTest::newRow("large whole") << 1e15 << "0" << "1000000000000000";
    // The product is 123456.5 up to a possible binary error, and the half must go up whatever that
    // error is.
    QTest::newRow("price x 100") << 1234.565 * 100 << "0" << "123457";
    // Grouping and named formats.
    QTest::newRow("grouped") << 1234567.891 << "#,##0.00" << "1,234,567.89";
    // Separators are placed after rounding, since the carry adds a seventh digit and with it a
    // second comma.
    QTest::newRow("grouped carry") << 999999.995 << "#,##0.00" << "1,000,000.00";
    QTest::newRow("grouped small") << 0.5 << "#,##0.00" << "0.50";
    QTest::newRow("grouped negative") << -1234.5 << "#,##0.00" << "-1,234.50";
    QTest::newRow("grouped whole") << 1234.5 << "#,##0" << "1,235";
    QTest::newRow("Standard") << -1234.5 << "Standard" << "-1,234.50";
    QTest::newRow("Fixed") << 1234.5 << "Fixed" << "1234.50";
    QTest::newRow("Fixed half") << 0.005 << "Fixed" << "0.01";
    QTest::newRow("Fixed negative zero") << -0.004 << "Fixed" << "0.00";
    // Scaled by 100 before rounding: 0.12345 becomes 12.345, then 12.35.
    QTest::newRow("Percent") << 0.12345 << "Percent" << "12.35%";
    // Zero padding and optional places.
    QTest::newRow("00 pads") << 5.0 << "00" << "05";
    QTest::newRow("00 rounds") << 4.5 << "00" << "05";
    // Zeros in the pattern set a minimum width; further whole digits are never cut off.
    QTest::newRow("00 wider") << 123.0 << "00" << "123";
    // The minus sign does not count towards the padded width.
    QTest::newRow("00 negative") << -5.0 << "00" << "-05";
    // A "#" place drops a trailing zero: 1.50 is written as 1.5.
    QTest::newRow("optional places") << 1.5 << "#.##" << "1.5";
    // With "#" before the point, a zero whole part is left out altogether.
    QTest::newRow("no whole digit") << 0.5 << "#.00" << ".50";
    QTest::newRow("0 percent") << 0.5 << "0%" << "50%";
    // Literals and sections.
    QTest::newRow("quoted literal") << -5.0 << "\"Rs \"0.00" << "-Rs 5.00";
    // Digits fill the places from the right and literals stay where they stand between them: 56,
    // then 34, then 12.
    QTest::newRow("literal inside digits") << 123456.0 << "00-00-00" << "12-34-56";
    // The second section formats the absolute value and brings its own mark, so no minus is added
    // to the brackets.
    QTest::newRow("negative section") << -1234.5 << "0.00;(0.00)" << "(1234.50)";
    QTest::newRow("zero section") << 0.0 << "0.00;(0.00);Nil" << "Nil";
    // A comma after the last digit place divides by 1000: 1234567 becomes 1234.567, which rounds
    // to 1,235.
    QTest::newRow("thousands scaling") << 1234567.0 << "#,##0," << "1,235";
    // No pattern: VB's own text.
    QTest::newRow("general") << 2.5 << "" << "2.5";
    QTest::newRow("general negative") << -0.25 << "General Number" << "-0.25";
    QTest::newRow("general 15 digits") << 123456789012345.0 << "" << "123456789012345";
    // The general form turns to an exponent at 16 whole digits, while the pattern "0" above writes
    // the same value in full.
    QTest::newRow("general large") << 1e15 << "" << "1E+15";
    QTest::newRow("general small") << 0.00001 << "" << "1E-05";
}

void TestVB::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, pattern), expected);
}

// Exact halves go to the even neighbour here, unlike in Format(). The half is judged on the
// decimal digits, so values such as 1.005 count as halves although their doubles are slightly off.
void TestVB::round_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
    QTest::newRow("0.5") << 0.5 << 0 << 0.0;
    QTest::newRow("1.5") << 1.5 << 0 << 2.0;
    QTest::newRow("2.51") << 2.51 << 0 << 3.0;
    QTest::newRow("0.125") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135") << 0.135 << 2 << 0.14;
    // The digit before the half is 7, which is odd, so the value goes up to 2.68.
    QTest::newRow("2.675 decimal half, odd before") << 2.675 << 2 << 2.68;
    // The digit before the half is 0, which is even, so the value stays at 1.00 where Format()
    // gives 1.01.
    QTest::newRow("1.005 decimal half, even before") << 1.005 << 2 << 1.0;
    QTest::newRow("1.015") << 1.015 << 2 << 1.02;
    QTest::newRow("-1.015") << -1.015 << 2 << -1.02;
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << 0.3;
    QTest::newRow("15 digits below half") << 2.4999999999999996 << 0 << 2.0;
    QTest::newRow("big amount") << 123456789.125 << 2 << 123456789.12;
    QTest::newRow("carry") << 9.995 << 2 << 10.0;
    QTest::newRow("tiny to zero") << -0.001 << 2 << 0.0;
    // Negative digits round left of the point: 1250 is halfway between 12 and 13 hundreds, and 12
    // is even.
    QTest::newRow("tens") << 1250.0 << -2 << 1200.0;
    QTest::newRow("beyond 15 digits untouched") << 1e20 << 2 << 1e20;
    // The literal has 16 digits, so passing it through a 15-digit decimal form would change it. A
    // value without a fraction has to come back as it went in.
    QTest::newRow("whole untouched") << 9007199254740993.0 << 0 << 9007199254740993.0;
}

void TestVB::round()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    const double r = Round(value, digits);
    // Compared with == because QCOMPARE on doubles allows a small tolerance and would accept a
    // result that is off in the last bits.
    QVERIFY2(r == expected, qPrintable(show(r) + " != " + show(expected)));
    // Zero and negative zero compare equal, so the sign bit needs a check of its own; it may be
    // set only when a negative result is expected.
    QVERIFY2(!std::signbit(r) || expected < 0, "negative zero");
}

// Rounds half to even first and checks the 16-bit range afterwards. The expected column is ignored
// in rows that overflow.
void TestVB::cint_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("2.5") << 2.5 << 2 << false;
    QTest::newRow("3.5") << 3.5 << 4 << false;
    QTest::newRow("-2.5") << -2.5 << -2 << false;
    QTest::newRow("-3.5") << -3.5 << -4 << false;
    QTest::newRow("0.5") << 0.5 << 0 << false;
    QTest::newRow("-0.5") << -0.5 << 0 << false;
    QTest::newRow("2.51") << 2.51 << 3 << false;
    QTest::newRow("-2.49") << -2.49 << -2 << false;
    // 33/1.7 is about 19.41, which leaves 60.59 and rounds to 61.
    QTest::newRow("centring 80 - 33/1.7") << (80 - 33 / 1.7) << 61 << false;
    QTest::newRow("max") << 32767.4 << 32767 << false;
    // The even neighbour of this half is 32768, one past the largest value, so the call throws.
    QTest::newRow("max + half") << 32767.5 << 0 << true;
    // Below the smallest value as given, but the half goes to the even -32768, which still fits.
    QTest::newRow("min - half to even") << -32768.5 << -32768 << false;
    QTest::newRow("below min") << -32768.6 << 0 << true;
    QTest::newRow("40000") << 40000.0 << 0 << true;
    QTest::newRow("NaN") << kNaN << 0 << true;
}

void TestVB::cint()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QFETCH(bool, overflows);
    if (overflows)
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, CInt(value));
    else
        QCOMPARE(CInt(value), expected);
}

// Same rounding as CInt but with the 32-bit range, so values around 40000 pass here and overflow
// there.
void TestVB::clng_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("123456.5") << 123456.5 << qint64(123456) << false;
    QTest::newRow("-123457.5") << -123457.5 << qint64(-123458) << false;
    QTest::newRow("40000.5 beyond Integer") << 40000.5 << qint64(40000) << false;
    // These two rows show both directions of the half: 27.5 goes up to 28, while 26.5 goes down to
    // 26.
    QTest::newRow("(80 - 25) / 2") << (80 - 25) / 2.0 << qint64(28) << false;
    QTest::newRow("(80 - 27) / 2") << (80 - 27) / 2.0 << qint64(26) << false;
    QTest::newRow("max - half") << 2147483646.5 << qint64(2147483646) << false;
    // The half goes to the even 2147483648, one more than the range holds; one unit lower, the row
    // above stays inside it.
    QTest::newRow("max + half") << 2147483647.5 << qint64(0) << true;
    QTest::newRow("min - half") << -2147483648.5 << qint64(-2147483648LL) << false;
    QTest::newRow("below min") << -2147483649.0 << qint64(0) << true;
    QTest::newRow("1e10") << 1e10 << qint64(0) << true;
    QTest::newRow("NaN") << kNaN << qint64(0) << true;
}

void TestVB::clng()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QFETCH(bool, overflows);
    if (overflows)
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, CLng(value));
    else
        QCOMPARE(CLng(value), expected);
}

// Val reads the longest number at the start of the text and ignores the rest. Text without a
// number gives 0 instead of an error; only a number too large to hold throws.
void TestVB::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("trailing text") << "12abc" << 12.0 << false;
    QTest::newRow("leading blanks, sign, point") << "  -12.5" << -12.5 << false;
    QTest::newRow("plus") << "+7" << 7.0 << false;
    // Blanks are skipped even between digits, so separate groups run together into one number.
    QTest::newRow("blanks inside") << "1 2 3" << 123.0 << false;
    QTest::newRow("blank after sign") << "- 3" << -3.0 << false;
    QTest::newRow("tabs and line feeds") << "\t\n 42" << 42.0 << false;
    QTest::newRow("second point stops") << "1.2.3" << 1.2 << false;
    // A thousands separator ends the number, so grouped text such as Format() writes does not
    // survive being read back.
    QTest::newRow("comma stops") << "1,000" << 1.0 << false;
    QTest::newRow("leading point") << ".5" << 0.5 << false;
    QTest::newRow("leading zeros") << "0012" << 12.0 << false;
    QTest::newRow("exponent") << "1e3" << 1000.0 << false;
    QTest::newRow("D exponent") << "1D3" << 1000.0 << false;
    QTest::newRow("negative exponent") << "2.5E-2" << 0.025 << false;
    // An exponent letter without digits after it is ignored and the number before it is kept.
    QTest::newRow("bare e") << "1e" << 1.0 << false;
    QTest::newRow("e and sign") << "1e+" << 1.0 << false;
    QTest::newRow("percent sign") << "12%" << 12.0 << false;
    QTest::newRow("carriage return") << "15\r" << 15.0 << false;
    QTest::newRow("hex") << "&H1F" << 31.0 << false;
    QTest::newRow("hex lower") << "&hff" << 255.0 << false;
    // Up to four significant hex digits are read as a signed 16-bit number, so FFFF is -1. The
    // fifth digit in &H10000 moves the reading to 32 bits, giving 65536.
    QTest::newRow("hex Integer -1") << "&HFFFF" << -1.0 << false;
    QTest::newRow("hex Integer min") << "&H8000" << -32768.0 << false;
    QTest::newRow("hex Long") << "&H10000" << 65536.0 << false;
    QTest::newRow("hex Long -1") << "&HFFFFFFFF" << -1.0 << false;
    // Octal: 1 * 8 + 7 = 15.
    QTest::newRow("octal") << "&O17" << 15.0 << false;
    QTest::newRow("hex without digits") << "&H" << 0.0 << false;
    QTest::newRow("letters") << "abc" << 0.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("sign only") << "-" << 0.0 << false;
    QTest::newRow("two signs") << "--5" << 0.0 << false;
    // Too small for a double becomes zero quietly, whereas too large throws.
    QTest::newRow("underflow") << "1e-400" << 0.0 << false;
    QTest::newRow("overflow") << "1e400" << 0.0 << true;
    // Nine hex digits need more than 32 bits.
    QTest::newRow("hex beyond Long") << "&H100000000" << 0.0 << true;
}

void TestVB::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, overflows);
    if (overflows) {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Val(text));
    } else {
        const double v = Val(text);
        QVERIFY2(v == expected, qPrintable(show(v)));
    }
}

void TestVB::cstr()
{
    QCOMPARE(CStr(0.1), QStringLiteral("0.1"));
    QCOMPARE(CStr(-1234.5), QStringLiteral("-1234.5"));
    // Still written in plain digits; the next check, at 1.5e-7, is small enough for an exponent of
    // at least two digits.
    QCOMPARE(CStr(0.0001), QStringLiteral("0.0001"));
    QCOMPARE(CStr(1.5e-7), QStringLiteral("1.5E-07"));
    QCOMPARE(CStr(100.0), QStringLiteral("100"));
}

void TestVB::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("monthFirst");
    QTest::addColumn<QDate>("expected"); // invalid: no date

    const QDate jan15(2009, 1, 15);
    // A null date marks the rows where parsing must find nothing.
    const QDate none;
    QTest::newRow("dd/mm/yyyy") << "15/01/2009" << false << jan15;
    QTest::newRow("d/m/yyyy") << "5/1/2009" << false << QDate(2009, 1, 5);
    QTest::newRow("dd-mm-yyyy") << "15-01-2009" << false << jan15;
    QTest::newRow("dd.mm.yyyy") << "15.01.2009" << false << jan15;
    QTest::newRow("dd/mm/yy") << "15/01/09" << false << jan15;
    QTest::newRow("blanks around") << "  15/01/2009 " << false << jan15;
    QTest::newRow("dd-Mon-yyyy") << "15-Jan-2009" << false << jan15;
    QTest::newRow("dd-MON-yy") << "15-JAN-09" << false << jan15;
    // Two-digit years split between 29 and 30: up to 29 they fall in the 2000s, from 30 in the
    // 1900s.
    QTest::newRow("yy 29 is 2029") << "15-Jan-29" << false << QDate(2029, 1, 15);
    QTest::newRow("yy 30 is 1930") << "15-Jan-30" << false << QDate(1930, 1, 15);
    QTest::newRow("yy 85") << "15-jan-85" << false << QDate(1985, 1, 15);
    QTest::newRow("ddMONyyyy") << "15JAN2009" << false << jan15;
    QTest::newRow("ddMonyyyy") << "29Jan2009" << false << QDate(2009, 1, 29);
    QTest::newRow("dd Mon yyyy") << "15 Jan 2009" << false << jan15;
    QTest::newRow("full month name") << "15 January 2009" << false << jan15;
    QTest::newRow("Sep") << "30-Sep-2008" << false << QDate(2008, 9, 30);
    QTest::newRow("Mon dd, yyyy") << "Jan 15, 2009" << false << jan15;
    // A four-digit group in front fixes the order as year, month, day.
    QTest::newRow("yyyy-mm-dd") << "2009-01-15" << false << jan15;
    QTest::newRow("yyyy/mm/dd") << "2009/01/15" << false << jan15;
    QTest::newRow("yyyymmdd") << "20090115" << false << jan15;
    // The time of day is dropped from the result but still has to be valid: the row with hour 25
    // further down gives no date.
    QTest::newRow("with time") << "15/01/2009 10:20:30" << false << jan15;
    QTest::newRow("Mon form with time") << "15 Jan 2009 10:20:30" << false << jan15;
    QTest::newRow("time with PM") << "15/01/2009 3:20 PM" << false << jan15;
    QTest::newRow("month first") << "01/15/2009" << true << jan15;
    QTest::newRow("month first, month name ignores it") << "15-Jan-2009" << true << jan15;
    // The same text as the next row, read as 3 February or 2 March depending only on the flag.
    QTest::newRow("month first stored form") << "02/03/2009" << true << QDate(2009, 2, 3);
    QTest::newRow("day first") << "02/03/2009" << false << QDate(2009, 3, 2);
    QTest::newRow("leap day") << "29/02/2008" << false << QDate(2008, 2, 29);
    // No date.
    QTest::newRow("month 15 when day first") << "01/15/2009" << false << none;
    QTest::newRow("31 February") << "31/02/2009" << false << none;
    QTest::newRow("29 February 2009") << "29/02/2009" << false << none;
    QTest::newRow("day 0") << "00/01/2009" << false << none;
    QTest::newRow("month 13") << "15/13/2009" << false << none;
    QTest::newRow("31 April by name") << "31-Apr-2009" << false << none;
    QTest::newRow("ISO 30 February") << "2009-02-30" << false << none;
    QTest::newRow("yyyymmdd invalid") << "20090230" << false << none;
    QTest::newRow("empty") << "" << false << none;
    // What an input mask leaves when nothing was typed; it counts as no date.
    QTest::newRow("blank mask") << "  /  /    " << false << none;
    QTest::newRow("no year") << "15/01" << false << none;
    QTest::newRow("three-digit year") << "15/01/209" << false << none;
    QTest::newRow("unknown month") << "15-Foo-2009" << false << none;
    QTest::newRow("bad hour") << "15/01/2009 25:00" << false << none;
    QTest::newRow("text after") << "15/01/2009abc" << false << none;
    QTest::newRow("words") << "abc" << false << none;
}

void TestVB::parseDate()
{
    QFETCH(QString, text);
    QFETCH(bool, monthFirst);
    QFETCH(QDate, expected);
    // Fully qualified because the test's own parseDate() hides the library function inside this
    // class.
    const auto d = quillon::vb::parseDate(text, monthFirst);
    if (!expected.isValid()) {
        QVERIFY2(!d, qPrintable(d ? d->toString(Qt::ISODate) : QString()));
        // IsDate() takes no order flag, so its answer is compared only for day-first rows.
        QVERIFY(!IsDate(text) || monthFirst);
    } else {
        QVERIFY(d.has_value());
        QCOMPARE(*d, expected);
        if (!monthFirst)
            QVERIFY(IsDate(text));
    }
}

void TestVB::isoAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");

    QTest::newRow("stored") << "15/01/2009" << "2009-01-15";
    QTest::newRow("stored, end of year") << "31/12/2008" << "2008-12-31";
    // Read day first: 1 February, not 2 January.
    QTest::newRow("short") << "1/2/2009" << "2009-02-01";
    QTest::newRow("Mon") << "15-Jan-2009" << "2009-01-15";
    QTest::newRow("invalid stored") << "31/02/2009" << "";
    QTest::newRow("not digits") << "ab/cd/efgh" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("null") << QString() << "";
}

void TestVB::isoAndText()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QCOMPARE(toIsoDate(text), iso);
    // Where a date came out, dateText() must write it in a form that toIsoDate() reads back as the
    // same day.
    if (!iso.isEmpty())
        QCOMPARE(toIsoDate(dateText(QDate::fromString(iso, Qt::ISODate))), iso);
}

void TestVB::formatDate_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Day, month, minute and second are single digits so that padding shows, and month 1 differs
    // from minute 5 so that a mix-up of the two meanings of "mm" shows as well.
    const QDateTime morning(QDate(2009, 1, 5), QTime(10, 5, 9));
    const QDateTime afternoon(QDate(2009, 1, 15), QTime(15, 0, 0));
    QTest::newRow("stored") << morning << "dd/mm/yyyy" << "05/01/2009";
    QTest::newRow("month first") << morning << "mm/dd/yyyy" << "01/05/2009";
    QTest::newRow("short") << morning << "d/m/yy" << "5/1/09";
    QTest::newRow("Mon") << morning << "dd-mmm-yyyy" << "05-Jan-2009";
    // Letter case in the pattern does not matter, and fields need no separator between them: the
    // longest run of one letter forms a field.
    QTest::newRow("upper-case letters") << morning << "DDMMMYYYY" << "05Jan2009";
    QTest::newRow("sort key") << morning << "YYYYMMDD" << "20090105";
    QTest::newRow("slashes year first") << morning << "yyyy/mm/dd" << "2009/01/05";
    QTest::newRow("time: mm after hh is minutes") << morning << "dd mmm yyyy hh:mm:ss" << "05 Jan 2009 10:05:09";
    QTest::newRow("time only") << morning << "hh:mm:ss" << "10:05:09";
    // "nn" means minutes wherever it stands, without relying on an hour before it.
    QTest::newRow("nn minutes") << morning << "hh:nn" << "10:05";
    // The marker switches the hour to the 12-hour clock, so 15:00 becomes 3:00.
    QTest::newRow("AM/PM") << afternoon << "h:nn AM/PM" << "3:00 PM";
    // The marker is written in the case used by the pattern.
    QTest::newRow("am/pm morning") << morning << "hh:nn am/pm" << "10:05 am";
    QTest::newRow("names") << afternoon << "dddd, mmmm d" << "Thursday, January 15";
    QTest::newRow("short names") << afternoon << "ddd dd mmm" << "Thu 15 Jan";
    QTest::newRow("quoted literal") << afternoon << "\"Day \"d" << "Day 15";
}

void TestVB::formatDate()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(value, pattern), expected);
    if (value.time() == QTime(0, 0))
        QCOMPARE(FormatDate(value.date(), pattern), expected);
    // A null date gives empty text whatever the pattern, even one that holds a quoted literal.
    QCOMPARE(FormatDate(QDate(), pattern), QString());
}

QTEST_GUILESS_MAIN(TestVB)
#include "tst_vb.moc"
