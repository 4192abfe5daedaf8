// Slab rate, rounding and client price rules.

#include "BrokerageSlabs.h"

#include "VB.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace quillon::settlement;

namespace {

// Only the type decides whether a slab prices at all: "Prcnt", the default, is the one
// brokeragePerUnit() answers for, and onlyPercentSlabsPrice() passes other texts to see them
// turned away. Members of SlabRow not set here keep their defaults.
SlabRow slab(double prcnt, double minRate, double fixRate, double rndAmt, const QString& rndTo,
             const QString& slabType = QStringLiteral("Prcnt")) {
    SlabRow r;
    r.slabType = slabType;
    r.prcnt = prcnt;
    r.minRate = minRate;
    r.fixRate = fixRate;
    r.rndAmt = rndAmt;
    r.rndTo = rndTo;
    return r;
}

// The rounding rule read straight from the value's decimal text, as the rule
// is written: the runs' quicker arithmetic must give the same numbers.
double roundByText(double value, int n, const QString& rndTo) {
    // Two decimals give "0.00" and none gives "0". Only the "Next" path uses the pattern, to write
    // its result out at the end.
    const QString pattern = n > 0 ? QStringLiteral("0.") + QString(n, u'0') : QStringLiteral("0");
    if (rndTo != QLatin1String("Next")) return quillon::vb::Round(value, n);
    double result = quillon::vb::Round(value, n);
    const QString text = quillon::vb::CStr(std::fabs(value));
    const qsizetype point = text.indexOf(u'.');
    // Going up applies to two decimals alone. Text in exponent form has no plain decimals to read,
    // so such a value keeps its nearest rounding: 0.00001 ends as 0.
    if (n == 2 && point >= 0 && !text.contains(u'E')) {
        const QString decimals = text.mid(point + 1);
        if (decimals.count(u'0') != decimals.size()) {
            // What stands behind the second decimal decides: 1.231 leaves "1", so 1.23 is cut out
            // and 0.01 added, giving 1.24. For 1.2 nothing is left, both counts are 0 and the
            // value stays.
            const QString beyond = decimals.mid(2);
            const double magnitude = beyond.count(u'0') != beyond.size() ? text.left(point + 3).toDouble() + 0.01
                                                                          : std::fabs(value);
            // The text was taken from the absolute value, so the sign comes back here and a
            // negative value moves away from zero: -1.231 becomes -1.24.
            result = value < 0 ? -magnitude : magnitude;
        }
    }
    // Adding 0.01 in binary can leave a stray last digit. Writing the result with n decimals and
    // reading it back gives the double nearest to that decimal, which the exact == in the sweep
    // needs.
    return quillon::vb::Format(result, pattern).toDouble();
}

} // namespace

// Rounding, rate per unit and client price are checked from hand-worked rows, and the rounding
// also against roundByText() over many generated values. Slots with a _data partner run once per
// row. A slot named like the function it tests hides that function inside the class, hence the
// fully qualified calls.
class TestBrokerageSlabs : public QObject {
    Q_OBJECT

private slots:
    void roundAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rndAmt");
        QTest::addColumn<QString>("rndTo");
        QTest::addColumn<double>("expected");
        // Halves go to the even digit on the decimal value, whatever binary value holds it.
        QTest::newRow("0.125 actual") << 0.125 << 2.0 << "Actual" << 0.12;
        QTest::newRow("0.135 actual") << 0.135 << 2.0 << "Actual" << 0.14;
        QTest::newRow("2.675 actual") << 2.675 << 2.0 << "Actual" << 2.68;
        // The even neighbour can be the lower one: 1.00 rather than 1.01. clientPrice() takes the
        // same 1.005 up to 1.01.
        QTest::newRow("1.005 actual") << 1.005 << 2.0 << "Actual" << 1.0;
        QTest::newRow("2.5 to none") << 2.5 << 0.0 << "Actual" << 2.0;
        QTest::newRow("3.5 to none") << 3.5 << 0.0 << "Actual" << 4.0;
        QTest::newRow("0.61725 actual 2") << 0.61725 << 2.0 << "Actual" << 0.62;
        // "Next" goes up to the next cent only with two decimals.
        QTest::newRow("0.61725 next 2") << 0.61725 << 2.0 << "Next" << 0.62;
        // With four decimals "Next" is no different from the nearest: the half between 0.6172 and
        // 0.6173 goes to the even 2.
        QTest::newRow("0.61725 next 4") << 0.61725 << 4.0 << "Next" << 0.6172;
        QTest::newRow("1.231 next") << 1.231 << 2.0 << "Next" << 1.24;
        QTest::newRow("1.239 next") << 1.239 << 2.0 << "Next" << 1.24;
        QTest::newRow("12.3401 next") << 12.3401 << 2.0 << "Next" << 12.35;
        QTest::newRow("1.2 next stays") << 1.2 << 2.0 << "Next" << 1.2;
        QTest::newRow("1.23 next stays") << 1.23 << 2.0 << "Next" << 1.23;
        QTest::newRow("1.2300 next stays") << 1.2300 << 2.0 << "Next" << 1.23;
        QTest::newRow("5 next") << 5.0 << 2.0 << "Next" << 5.0;
        QTest::newRow("0.001 next") << 0.001 << 2.0 << "Next" << 0.01;
        QTest::newRow("0.0006 next") << 0.0006 << 2.0 << "Next" << 0.01;
        QTest::newRow("exponent form next") << 0.00001 << 2.0 << "Next" << 0.0;
        QTest::newRow("1.23 + 0.01 exact") << 1.2301 << 2.0 << "Next" << 1.24;
        // "Next" is compared with its letter case: "next" rounds to the nearest.
        QTest::newRow("lower case next") << 1.231 << 2.0 << "next" << 1.23;
        QTest::newRow("negative next") << -1.231 << 2.0 << "Next" << -1.24;
    }
    void roundAmount() {
        QFETCH(double, value);
        QFETCH(double, rndAmt);
        QFETCH(QString, rndTo);
        QFETCH(double, expected);
        QCOMPARE(RoundAmount(value, rndAmt, rndTo), expected);
    }

    void roundingAgreesWithTheDecimalText() {
        // Rates as the runs compute them (percent of a price over 100) and decimal
        // values with exact halves at every position.
        QRandomGenerator rng(7);
        // The fixed seed gives the same number sequence on each run; i % 3 takes the three kinds
        // of value in turn.
        for (int i = 0; i < 20000; ++i) {
            double value;
            switch (i % 3) {
            case 0:
                // A percentage from 0.001 to 1.999 of a price from 0.01 to 99999.99: 500 and
                // 123450 give 0.5 % of 1234.50, which is 6.1725.
                value = double(rng.bounded(1, 2000)) / 1000.0 * double(rng.bounded(1, 10000000)) / 100.0 / 100.0;
                break;
            case 1:
                value = double(rng.bounded(0, 100000000)) / std::pow(10.0, rng.bounded(1, 8));
                break;
            default:
                // A 5 right after the kept digits makes an exact half: 12 with a power of 2 gives
                // 12.5 / 100 = 0.125.
                value = (double(rng.bounded(0, 100000)) + 0.5) / std::pow(10.0, rng.bounded(0, 6));
                break;
            }
            for (int n : {0, 2, 4})
                for (const QString& rndTo : {QStringLiteral("Next"), QStringLiteral("Actual")}) {
                    const double expected = roundByText(value, n, rndTo);
                    QVERIFY2(RoundAmount(value, n, rndTo) == expected,
                             qPrintable(QStringLiteral("%1 %2 %3").arg(quillon::vb::CStr(value)).arg(n).arg(rndTo)));
                    const QString pattern = n > 0 ? QStringLiteral("0.") + QString(n, u'0') : QStringLiteral("0");
                    // The client price is checked at the same decimals but with Format's halves
                    // away from zero, unlike RoundAmount(), whose halves go to the even digit.
                    QVERIFY2(::quillon::settlement::clientPrice(100, value, true, n) ==
                                 quillon::vb::Format(100 + value, pattern).toDouble(),
                             qPrintable(quillon::vb::CStr(value)));
                }
        }
    }

    void negativeDecimalsAreRefused() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RoundAmount(1.5, -1, QStringLiteral("Actual")));
    }

    void brokeragePerUnit_data() {
        QTest::addColumn<double>("prcnt");
        QTest::addColumn<double>("minRate");
        QTest::addColumn<double>("fixRate");
        QTest::addColumn<double>("rndAmt");
        QTest::addColumn<QString>("rndTo");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<double>("lot");
        QTest::addColumn<bool>("perLot");
        QTest::addColumn<double>("expected");
        // 0.05 % of 1234.50 is 0.61725, which "Next" takes up to 0.62.
        QTest::newRow("percent next") << 0.05 << 0.0 << 0.0 << 2.0 << "Next" << 1234.50 << 1.0 << 1.0 << false << 0.62;
        QTest::newRow("minimum per unit") << 0.01 << 0.05 << 0.0 << 2.0 << "Actual" << 100.0 << 1.0 << 1.0 << false
                                          << 0.05;
        QTest::newRow("minimum equal to the rate") << 0.05 << 0.05 << 0.0 << 2.0 << "Actual" << 100.0 << 1.0 << 1.0
                                                   << false << 0.05;
        QTest::newRow("above the minimum") << 0.1 << 0.05 << 0.0 << 2.0 << "Actual" << 100.0 << 1.0 << 1.0 << false
                                           << 0.1;
        // An option under RP "No": the minimum counts per lot.
        QTest::newRow("option minimum per lot") << 0.1 << 5.0 << 0.0 << 2.0 << "Actual" << 2.0 << 1.0 << 50.0 << true
                                                << 0.1;
        // 0.1 % of 2 is 0.002 a unit, or 0.1 for a lot of 50. That is above the minimum of 0.01,
        // so the percentage stands.
        QTest::newRow("option above its lot minimum") << 0.1 << 0.01 << 0.0 << 4.0 << "Actual" << 2.0 << 1.0 << 50.0
                                                      << true << 0.002;
        // The minimum of 5 is spread over 50 units times a multiplier of 2: 5 / 100 = 0.05.
        QTest::newRow("option lot minimum over multiplier") << 0.1 << 5.0 << 0.0 << 2.0 << "Actual" << 2.0 << 2.0
                                                            << 50.0 << true << 0.05;
        // A fixed rate overrides both the 7 % and the minimum of 9: 100 / 50 = 2.
        QTest::newRow("fixed per lot") << 7.0 << 9.0 << 100.0 << 2.0 << "Actual" << 5000.0 << 1.0 << 50.0 << false
                                       << 2.0;
        QTest::newRow("fixed with multiplier") << 0.0 << 0.0 << 100.0 << 4.0 << "Actual" << 5000.0 << 4.0 << 50.0
                                               << false << 0.5;
        // 250 / 100 is 2.5, and "Actual" with no decimals takes the even 2.
        QTest::newRow("fixed rounds half even") << 0.0 << 0.0 << 250.0 << 0.0 << "Actual" << 100.0 << 1.0 << 100.0
                                                << false << 2.0;
    }
    void brokeragePerUnit() {
        QFETCH(double, prcnt);
        QFETCH(double, minRate);
        QFETCH(double, fixRate);
        QFETCH(double, rndAmt);
        QFETCH(QString, rndTo);
        QFETCH(double, base);
        QFETCH(double, multiplier);
        QFETCH(double, lot);
        QFETCH(bool, perLot);
        QFETCH(double, expected);
        RateBasis b;
        b.basePrice = base;
        b.multiplier = multiplier;
        b.mktLot = lot;
        b.optionPerLot = perLot;
        const std::optional<double> got = ::quillon::settlement::brokeragePerUnit(
            slab(prcnt, minRate, fixRate, rndAmt, rndTo), b);
        // An empty result means the slab does not price, so it has to be ruled out before the
        // value is read.
        QVERIFY(got);
        QCOMPARE(*got, expected);
    }

    void onlyPercentSlabsPrice() {
        RateBasis b;
        b.basePrice = 100;
        QVERIFY(!::quillon::settlement::brokeragePerUnit(slab(1, 0, 0, 2, "Actual", "Slab"), b));
        // The type is matched in its exact case: "prcnt" gives no rate, just as "Slab" does, and
        // neither throws.
        QVERIFY(!::quillon::settlement::brokeragePerUnit(slab(1, 0, 0, 2, "Actual", "prcnt"), b));
    }

    void aLotOfZeroCannotBeDividedBy() {
        RateBasis b;
        b.basePrice = 100;
        b.mktLot = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ::quillon::settlement::brokeragePerUnit(slab(0, 0, 100, 2, "Actual"), b));
        // The same zero lot is reached another way: there is no fixed rate, but a minimum of 5 has
        // to be spread over the lot.
        b.optionPerLot = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ::quillon::settlement::brokeragePerUnit(slab(0.1, 5, 0, 2, "Actual"), b));
    }

    void basePrice() {
        // With the first argument false the strike of 500 plays no part, even with 'E' and true
        // beside it.
        QCOMPARE(derivativeBasePrice(false, u'E', true, 12, 500), 12.0);
        QCOMPARE(derivativeBasePrice(true, u'T', false, 12, 500), 512.0);
        QCOMPARE(derivativeBasePrice(true, u'T', true, 12, 500), 512.0);
        QCOMPARE(derivativeBasePrice(true, u'E', false, 12, 500), 512.0);
        // An exercised put: strike less price.
        QCOMPARE(derivativeBasePrice(true, u'E', true, 12, 500), 488.0);
    }

    void clientPrice_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("buyer") << 1234.50 << 0.62 << true << 2 << 1235.12;
        QTest::newRow("seller") << 1234.50 << 0.62 << false << 2 << 1233.88;
        // A negative brokerage works in the party's favour: the buyer pays 99.50 instead of 100.
        QTest::newRow("broker buyer") << 100.0 << -0.50 << true << 2 << 99.50;
        // The price is written with halves away from zero.
        QTest::newRow("half away up") << 100.0 << 0.125 << true << 2 << 100.13;
        QTest::newRow("half away 2.675") << 2.0 << 0.675 << true << 2 << 2.68;
        QTest::newRow("half away 1.005") << 1.0 << 0.005 << true << 2 << 1.01;
        QTest::newRow("no decimals") << 100.0 << 2.5 << true << 0 << 103.0;
        // A brokerage as large as the price leaves the sign as it comes.
        QTest::newRow("larger than price") << 0.5 << 1.0 << false << 2 << -0.5;
    }
    void clientPrice() {
        QFETCH(double, price);
        QFETCH(double, b);
        QFETCH(bool, buyer);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(::quillon::settlement::clientPrice(price, b, buyer, decimals), expected);
    }
};

QTEST_GUILESS_MAIN(TestBrokerageSlabs)
#include "tst_brokerageslabs.moc"
