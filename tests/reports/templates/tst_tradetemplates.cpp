// The template contract note, detailed bill and cumulative sauda register on
// the shared settlement: the rows and formula values handed to the viewer,
// their figures against the text reports' (read from the text reports'
// expected files), their early endings and their failure rule.

#include "TemplateRequest.h"
#include "../SettlementFixture.h"

#include "Installation.h"
#include "TestDoubles.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace quillon;
using reports::templates::RecordingTemplateViewer;
using reports::templates::TemplateReport;

namespace {

const QString kOpenPositionQuestion = QStringLiteral("Do you want to print Open Position?");

// One request in the "New" style, with a viewer that records what it is
// handed.
struct TemplateRun : template_request::Request {
    TemplateRun(const QString& db, const QString& reportFolder)
        : template_request::Request(db, {.reportFolder = reportFolder}) {}
    const TemplateReport& report() const { return viewer.shown.constLast(); }
};

QVariantList contractArgs(const QString& filter, const QString& exchange, const QString& settlement,
                          const QString& date) {
    return {filter, exchange, settlement, date, QStringLiteral("FORMAT 1")};
}
QVariantList billArgs(const QString& filter, const QString& exchange, const QString& settlement,
                      const QString& format = QStringLiteral("FORMAT 1")) {
    return {filter, exchange, settlement, format};
}
QVariantList registerArgs(const QString& exchange, const QString& from, const QString& to,
                          const QString& filter = {}, const QString& series = {}) {
    return {exchange, from, to, filter, series};
}

// A value as the tables below write it: numbers in their shortest form
// (a negative zero as 0), other values as text.
QString cell(const QVariant& v) {
    if (v.isNull()) return {};
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
        const double d = v.toDouble();
        return std::fabs(d) < 1e-9 ? QStringLiteral("0") : QString::number(d, 'g', 12);
    }
    return v.toString();
}

// The rows of a report, each as its chosen columns joined by "|".
QStringList rowsOf(const TemplateReport& report, const QStringList& columns,
                   const std::function<bool(int)>& keep = {}) {
    QStringList out;
    for (int i = 0; i < report.rows.size(); ++i) {
        if (keep && !keep(i)) continue;
        QStringList values;
        for (const QString& c : columns) {
            if (report.columnIndex(c) < 0) values << QStringLiteral("<no column %1>").arg(c);
            else values << cell(report.value(i, c));
        }
        out << values.join(u'|');
    }
    return out;
}

void compareRows(const QStringList& actual, const QStringList& expected) {
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        QVERIFY2(a == e, qPrintable(QStringLiteral("row %1\n  actual   %2\n  expected %3").arg(i).arg(a, e)));
    }
}

// --- the text reports' figures ---------------------------------------------------------

// What a text report shows for one party: its net amount, its series
// totals, its charges and its bought and sold quantities.
struct Figures {
    double net = 0;
    bool hasNet = false;
    QList<double> seriesTotals;  // sorted, zero totals left out
    double charges = 0;
    double bought = 0;
    double sold = 0;
};

// Reads a text report's expected file. Printer codes are taken out; a party
// section starts at its "CODE - NAME" line (again on each further page).
// buyColumn is where the bought quantity (6 wide) starts in a detail line,
// the sold quantity 7 further; -1 reads no quantities.
QMap<QString, Figures> textReportFigures(const QString& file, int buyColumn) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString all = QString::fromLatin1(f.readAll());
    for (const char* code : {"\x1b" "E", "\x1b" "F", "\x0e", "\x14", "\x0f", "\x12", "\r"})
        all.remove(QString::fromLatin1(code));
    static const QRegularExpression partyLine(QStringLiteral("^([A-Z0-9]+)\\s+- "));
    static const QRegularExpression amountAtEnd(QStringLiteral("(-?\\d+\\.\\d\\d)\\s*$"));
    static const QRegularExpression netAtEnd(QStringLiteral("(-?\\d+\\.\\d\\d) (CR|DR)\\s*$"));
    static const QRegularExpression chargeLine(QStringLiteral("^\\s*[A-Za-z][A-Za-z .&]*[A-Za-z]\\s+(-?\\d+\\.\\d\\d)\\s*$"));
    static const QRegularExpression decimal(QStringLiteral("-?\\d+\\.\\d{2,4}"));
    QMap<QString, Figures> figures;
    QString party;
    bool netNext = false;
    for (const QString& line : all.split(u'\n')) {
        if (const auto m = partyLine.match(line); m.hasMatch()) {
            party = m.captured(1);
            continue;
        }
        if (party.isEmpty()) continue;
        Figures& p = figures[party];
        if (netNext) {
            netNext = false;
            if (const auto m = netAtEnd.match(line); m.hasMatch()) {
                p.net = m.captured(1).toDouble();
                p.hasNet = true;
            }
            continue;
        }
        if (line.contains(QLatin1String("NET AMT CR/DR"))) {
            netNext = true;
        } else if (line.contains(QLatin1String("TOTAL ->"))) {
            const double total = amountAtEnd.match(line).captured(1).toDouble();
            if (total != 0) p.seriesTotals << total;
        } else if (const auto m = chargeLine.match(line); m.hasMatch()) {
            p.charges += m.captured(1).toDouble();
        } else if (buyColumn >= 0 && !line.contains(QLatin1String("MRGN")) && !line.contains(QLatin1String("TIME"))
                   && line.count(decimal) >= 3) {
            p.bought += line.mid(buyColumn, 6).trimmed().toDouble();
            p.sold += line.mid(buyColumn + 7, 6).trimmed().toDouble();
        }
    }
    for (Figures& p : figures) std::sort(p.seriesTotals.begin(), p.seriesTotals.end());
    return figures;
}

enum class Quantities { Signed, Columns, None };

// The same figures from the rows handed to the viewer: amounts of every row
// (charges included), series totals by series code, charge rows (row kind
// 5), quantities from the signed Qty or from BQty and SQty.
QMap<QString, Figures> templateFigures(const TemplateReport& r, Quantities quantities,
                                       const std::function<bool(int)>& countQuantity = {}) {
    QMap<QString, Figures> figures;
    QMap<QString, QMap<QString, double>> series;
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString party = r.value(i, QStringLiteral("PtyCode")).toString();
        Figures& p = figures[party];
        const double amount = r.value(i, QStringLiteral("Amount")).toDouble();
        p.net += amount;
        p.hasNet = true;
        if (r.value(i, QStringLiteral("TradeID")).toString() == QLatin1String("5")) {
            p.charges += amount;
            continue;
        }
        series[party][r.value(i, QStringLiteral("ScpCode")).toString()] += amount;
        if (countQuantity && !countQuantity(i)) continue;
        if (quantities == Quantities::Signed) {
            const double q = r.value(i, QStringLiteral("Qty")).toDouble();
            (q < 0 ? p.bought : p.sold) += std::fabs(q);
        } else if (quantities == Quantities::Columns) {
            p.bought += r.value(i, QStringLiteral("BQty")).toDouble();
            p.sold += r.value(i, QStringLiteral("SQty")).toDouble();
        }
    }
    for (auto it = series.begin(); it != series.end(); ++it) {
        for (double total : *it) {
            const double rounded = std::round(total * 100) / 100;
            if (rounded != 0) figures[it.key()].seriesTotals << rounded;
        }
        std::sort(figures[it.key()].seriesTotals.begin(), figures[it.key()].seriesTotals.end());
    }
    return figures;
}

void compareFigures(const QMap<QString, Figures>& actual, const QMap<QString, Figures>& text, bool compareNet,
                    bool compareSeries, bool compareQuantities) {
    QCOMPARE(actual.keys(), text.keys());
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    for (auto it = text.constBegin(); it != text.constEnd(); ++it) {
        const Figures& a = actual[it.key()];
        const Figures& t = *it;
        const QString party = it.key();
        if (compareNet) {
            QVERIFY2(t.hasNet, qPrintable(party));
            QVERIFY2(near(a.net, t.net), qPrintable(QStringLiteral("%1 net %2, text %3").arg(party).arg(a.net).arg(t.net)));
        }
        QVERIFY2(near(a.charges, t.charges),
                 qPrintable(QStringLiteral("%1 charges %2, text %3").arg(party).arg(a.charges).arg(t.charges)));
        if (compareSeries) QCOMPARE(a.seriesTotals.size(), t.seriesTotals.size());
        if (compareSeries)
            for (int i = 0; i < t.seriesTotals.size(); ++i)
                QVERIFY2(near(a.seriesTotals[i], t.seriesTotals[i]),
                         qPrintable(QStringLiteral("%1 series total %2, text %3")
                                        .arg(party)
                                        .arg(a.seriesTotals[i])
                                        .arg(t.seriesTotals[i])));
        if (compareQuantities) {
            QVERIFY2(a.bought == t.bought, qPrintable(QStringLiteral("%1 bought %2, text %3").arg(party).arg(a.bought).arg(t.bought)));
            QVERIFY2(a.sold == t.sold, qPrintable(QStringLiteral("%1 sold %2, text %3").arg(party).arg(a.sold).arg(t.sold)));
        }
    }
}

QString fixture(const QString& relative) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/") + relative;
}

// Two trades of C03 entered by hand on one day, the same side and series,
// without trade numbers: the cumulative register gives them one row.
void addManualTrades(const QString& path) {
    Database db;
    db.open(path);
    settlement_fixture::insertFixtureTrades(
        db, {{"NSE-FO", "FO0904", "02/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 10, 2970, 1,
              "C03", 2971, "BRK1", 2970, nullptr, nullptr, nullptr, 10, 0, 0, 0},
             {"NSE-FO", "FO0904", "02/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 30, 2990, 1,
              "C03", 2991.5, "BRK1", 2990, nullptr, nullptr, nullptr, 20, 0, 0, 0}});
}

} // namespace

class TestTradeTemplates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void contractNoteRows();
    void contractNoteWithoutTrades_data();
    void contractNoteWithoutTrades();

    void detailBillRows();
    void detailBillFormat2();
    void detailBillEndsEarly_data();
    void detailBillEndsEarly();

    void cumulativeRegisterRows();
    void cumulativeRegisterBillCheck_data();
    void cumulativeRegisterBillCheck();
    void cumulativeRegisterChargesOfTheYear();

    void figuresAgreeWithTextReports_data();
    void figuresAgreeWithTextReports();

    void failingStepRollsBack_data();
    void failingStepRollsBack();
    void scratchRowsStayOnTheConnection();

    void firstPage_data();
    void firstPage();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestTradeTemplates::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0910.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    QDir().mkpath(installationFolder());
    settlement_fixture::writeSettlementConfig(installationFolder(), QStringLiteral("10"), QStringLiteral("1"));
}

// --- contract note ----------------------------------------------------------------------

// The first day of the futures settlement: one row per trade and side (a
// purchase negative, a sale positive), then one row per party and charge
// account of the day (a broker's charges positive).
void TestTradeTemplates::contractNoteRows() {
    TemplateRun run(m_db, m_reports);
    QVERIFY(run.invoke(QStringLiteral("Contract"), contractArgs({}, QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                                                                QStringLiteral("01/04/2009"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.report();
    QCOMPARE(r.templateFile, QStringLiteral("zcontract.rpt"));
    compareRows(rowsOf(r, {"PtyCode", "TradeID", "TrnType", "ScpCode", "ScpName", "Qty", "Price", "Brok", "NetPrice",
                           "Amount", "BillNo", "DelQty"}),
                {
                    "BRK1|2|SALE|NIFTY09APR|FUTIDX NIFTY 30APR2009|50|2950|0|2950|147500|FO0904/00001|0",
                    "BRK1|2|BUY|NIFTY09APR|FUTIDX NIFTY 30APR2009|-100|2945.5|0|-2945.5|-294550|FO0904/00001|0",
                    "BRK1|2|SALE|NIFTY09APR3000CE|OPTIDX NIFTY 30APR2009 3000 CE|100|0.05|0|0.05|5|FO0904/00001|0",
                    "C01|2|BUY|NIFTY09APR|FUTIDX NIFTY 30APR2009|-50|2950|-1|-2951|-147550|FO0904/00002|50",
                    "C01|2|SALE|NIFTY09APR|FUTIDX NIFTY 30APR2009|50|2960|1|2959|147950|FO0904/00002|0",
                    "C02|2|BUY|NIFTY09APR|FUTIDX NIFTY 30APR2009|-50|2960|-1|-2961|-148050|FO0904/00003|0",
                    "C02|2|SALE|NIFTY09APR|FUTIDX NIFTY 30APR2009|100|2945.5|1|2944.5|294450|FO0904/00003|-50",
                    "C03|2|BUY|NIFTY09APR3000CE|OPTIDX NIFTY 30APR2009 3000 CE|-100|0.05|-0.1|-0.15|-15|FO0904/00004|100",
                    "BRK1|5||ZCHRG|Securities Transaction Tax|0|0|0|0|10||0",
                    "C01|5||ZCHRG|Stamp Duty|0|0|0|0|-3||0",
                    "C01|5||ZCHRG|Securities Transaction Tax|0|0|0|0|-12.5||0",
                    "C02|5||ZCHRG|Securities Transaction Tax|0|0|0|0|-4.1||0",
                    "C03|5||ZCHRG|Securities Transaction Tax|0|0|0|0|-0.5||0",
                });
    // The trade's own columns and the party's address.
    compareRows(rowsOf(r, {"ExCode", "SettCode", "TradeDt", "TrdType", "TrdFlag", "OrdNo", "TrdNo", "TrdTime", "PGroup",
                           "PtyName", "Add1", "Add2", "City", "PinCd", "TMulti", "NSEShort", "BillDt"},
                       [](int i) { return i == 3; }),
                {"NSE-FO|FO0904|01/04/2009|FUTIDX|T|1100000000012345|5001|9:05:07|CLIENT|Asha Traders|4 Laxmi Road|"
                 "Sadashiv Peth|Pune|411030|1|30/04/2009|03/04/2009"});
    compareRows(rowsOf(r, {"ExCode", "SettCode", "TradeDt", "PGroup"}, [](int i) { return i == 8; }),
                {"NSE-FO|FO0904|01/04/2009|BROKER"});
    QCOMPARE(r.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));
    QCOMPARE(r.formulaText(QStringLiteral("ownadd")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI 400001"));
    QCOMPARE(r.formulaText(QStringLiteral("subtitle")), reports::GenerateTitle(run.engine.request()));

    // The date as typed without leading zeros is the same day.
    TemplateRun typed(m_db, m_reports);
    QVERIFY(typed.invoke(QStringLiteral("Contract"), contractArgs({}, QStringLiteral("NSE-FO"),
                                                                  QStringLiteral("FO0904"), QStringLiteral("1/4/2009"))));
    QCOMPARE(typed.viewer.shown.size(), 1);
    QCOMPARE(typed.report().rows, r.rows);
}

// No trade of the day for the filter: an empty report, no message. Request
// values are bound: a quote in them finds nothing rather than everything.
void TestTradeTemplates::contractNoteWithoutTrades_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("date");
    QTest::newRow("day without trades") << "" << "04/04/2009";
    QTest::newRow("filter matching nobody") << "ZZ*" << "01/04/2009";
    QTest::newRow("quote in the filter") << "C01' OR '1'='1" << "01/04/2009";
    QTest::newRow("quote in the date") << "" << "01/04/2009' OR '1'='1";
}

void TestTradeTemplates::contractNoteWithoutTrades() {
    QFETCH(QString, filter);
    QFETCH(QString, date);
    TemplateRun run(m_db, m_reports);
    QVERIFY(run.invoke(QStringLiteral("Contract"),
                       contractArgs(filter, QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), date)));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    QVERIFY(run.report().rows.isEmpty());
    QVERIFY(run.report().columnIndex(QStringLiteral("Amount")) >= 0);
}

// --- detailed bill ----------------------------------------------------------------------

// C02's bill: every side of the settlement's trades, the brought-forward
// option without an amount, one charge row dated on the bill date; every row
// with the party's bill, ledger balance to the bill date and margins of the
// settlement's last day.
void TestTradeTemplates::detailBillRows() {
    TemplateRun run(m_db, m_reports);
    run.prompter.expectYesNo(kOpenPositionQuestion, Answer::No);
    QVERIFY(run.invoke(QStringLiteral("Detail_Bill"), billArgs(QStringLiteral("C02"), QStringLiteral("NSE-FO"),
                                                               QStringLiteral("FO0904"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.report();
    QCOMPARE(r.templateFile, QStringLiteral("zdetailbill.rpt"));
    compareRows(rowsOf(r, {"PtyCode", "TradeID", "TrdType", "TrdFlag", "TradeDt", "ScpCode", "NSEShort", "Qty", "Price",
                           "NetPrice", "Amount", "DelQty", "TMulti"}),
                {
                    "C02|2|FUTIDX|T|01/04/2009|NIFTY09APR|30/04|-50|2960|-2961|-148050|0|1",
                    "C02|2|FUTIDX|T|01/04/2009|NIFTY09APR|30/04|100|2945.5|2944.5|294450|50|1",
                    "C02|4|FUTIDX|C|03/04/2009|NIFTY09APR|30/04|-50|2980|-2980|-149000|0|1",
                    "C02|1|OPTIDX|B|01/04/2009|NIFTY09APR3000CE|30/04|-50|45|-45|0|0|1",
                    "C02|2|FUTSTK|T|02/04/2009|TATASTEEL09APR|30/04|-300|250|-250.25|-150150|-100|2",
                    "C02|2|FUTSTK|T|02/04/2009|TATASTEEL09APR|30/04|200|255.5|255.25|102100|0|2",
                    "C02|4|FUTSTK|C|03/04/2009|TATASTEEL09APR|30/04|100|260|260|52000|0|2",
                    "C02|5|ZZZZZZ| |03/04/2009|ZZCHRG||0|0|0|-10.3|0|1",
                });
    // The party's bill and balances on every row, the charge row's too:
    // ledger 11990 credit less 2500 opening debit; margins of 03/04/2009.
    for (const QString& row : rowsOf(r, {"BillNo", "BillDt", "FinBal", "MrgnDr", "MrgnCr", "PGroup", "PtyName"}))
        QCOMPARE(row, QStringLiteral("FO0904/00003|03/04/2009|9490|15000|12000|CLIENT|"
                                     "Bharat Kumar & Sons Investment Consultants"));
    QCOMPARE(r.formulaText(QStringLiteral("billperiod")), QStringLiteral("01/04/2009 - 03/04/2009"));
    QCOMPARE(r.formulaText(QStringLiteral("f_ldgrflag")), QStringLiteral("1"));
    QCOMPARE(r.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));
}

// Format 2 fills the same rows for its own template; each party's figures
// once per party whatever its rows: the balance ignores the later bill and
// receipt of C01, the margins leave out another exchange's settlement of the
// same code, and a party without margins gets 0.
void TestTradeTemplates::detailBillFormat2() {
    TemplateRun run(m_db, m_reports);
    run.prompter.expectYesNo(kOpenPositionQuestion, Answer::Yes);
    QVERIFY(run.invoke(QStringLiteral("Detail_Bill"), billArgs(QString(), QStringLiteral("NSE-FO"),
                                                               QStringLiteral("FO0904"), QStringLiteral("FORMAT 2"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.report();
    QCOMPARE(r.templateFile, QStringLiteral("zdetailbillF2.rpt"));
    QStringList perParty = rowsOf(r, {"PtyCode", "BillNo", "BillDt", "FinBal", "MrgnDr", "MrgnCr"});
    perParty.removeDuplicates();
    compareRows(perParty, {
                              "BRK1|FO0904/00001|03/04/2009|10|1000|500",
                              "C01|FO0904/00002|03/04/2009|-3871|29800|30000",
                              "C02|FO0904/00003|03/04/2009|9490|15000|12000",
                              "C03|FO0904/00004|03/04/2009|-640|0|0",
                          });
    // Parties of group OTHER get no bill.
    QVERIFY(!rowsOf(r, {"PtyCode"}).contains(QStringLiteral("OTH1")));
}

void TestTradeTemplates::detailBillEndsEarly_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("not billed") << "NSE-FO" << "FO0905" << "" << "Bill Process Incomplete." << int(Icon::Critical);
    QTest::newRow("no bill date") << "NSE-EQ" << "2009066" << ""
                                  << "Bill Date Not Set In Settlement Master." << int(Icon::Critical);
    QTest::newRow("filter matching nobody") << "NSE-FO" << "FO0904" << "ZZ*" << "No Records Found." << int(Icon::None);
    QTest::newRow("only a party of group OTHER") << "NSE-FO" << "FO0904" << "OTH1" << "No Records Found."
                                                 << int(Icon::None);
    QTest::newRow("quote in the filter") << "NSE-FO" << "FO0904" << "C01' OR '1'='1" << "No Records Found."
                                         << int(Icon::None);
    QTest::newRow("range with quotes") << "NSE-FO" << "FO0904" << "X'-Z'" << "No Records Found." << int(Icon::None);
}

void TestTradeTemplates::detailBillEndsEarly() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, filter);
    QFETCH(QString, message);
    QFETCH(int, icon);
    TemplateRun run(m_db, m_reports);
    run.prompter.expectYesNo(kOpenPositionQuestion, Answer::No);
    run.prompter.expectMessage(message, Icon(icon));
    QVERIFY(run.invoke(QStringLiteral("Detail_Bill"), billArgs(filter, exchange, settlement)));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(run.viewer.shown.isEmpty());
}

// --- cumulative sauda register ------------------------------------------------------------

// One row per trade number and side; trades without a number on the same
// day, side and series make one row (prices averaged, quantities and
// amounts summed); the party's charges of the exchange as rows of their own.
void TestTradeTemplates::cumulativeRegisterRows() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(db);
    addManualTrades(db);
    TemplateRun run(db, m_reports);
    QVERIFY(run.invoke(QStringLiteral("cumu_SaudaRegister"),
                       registerArgs(QStringLiteral("NSE-FO"), QStringLiteral("01/04/2009"),
                                    QStringLiteral("03/04/2009"), QStringLiteral("C02,C03"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.report();
    QCOMPARE(r.templateFile, QStringLiteral("zsrcmltv.rpt"));
    compareRows(
        rowsOf(r, {"PtyCode", "TradeID", "TrnType", "TrdFlag", "SettCode", "TradeDt", "ScpCode", "NSEShort", "TrdNo",
                   "BQty", "SQty", "Qty", "Price", "Brok", "NetPrice", "Amount", "DelQty", "BillNo", "City"}),
        {
            "C02|2|BUY|T|FO0904|01/04/2009|NIFTY09APR|30/04/2009|5002|50|0|0|2960|-1|-2961|-148050|0|FO0904/00003|Mumbai",
            "C02|2|SALE|T|FO0904|01/04/2009|NIFTY09APR|30/04/2009|5003|0|100|0|2945.5|1|2944.5|294450|-50|FO0904/00003|Mumbai",
            "C02|2|BUY|T|FO0904|02/04/2009|TATASTEEL09APR|30/04/2009|6001|300|0|0|250|-0.25|-250.25|-150150|100|FO0904/00003|Mumbai",
            "C02|2|SALE|T|FO0904|02/04/2009|TATASTEEL09APR|30/04/2009||0|200|0|255.5|0.25|255.25|102100|0|FO0904/00003|Mumbai",
            "C02|5|||||ZCHRG|||0|0|0|0|0|0|-10.3|0||",
            "C03|2|BUY|T|FO0904|02/04/2009|NIFTY09APR|30/04/2009||40|0|0|2980|-1.25|-2981.25|-119455|30|FO0904/00004|Surat",
            "C03|2|BUY|T|FO0904|02/04/2009|NIFTY0402P2800|02/04/2009|6003|50|0|0|12|-0.5|-12.5|-625|0|FO0904/00004|Surat",
            "C03|3|SALE|E|FO0904|02/04/2009|NIFTY0402P2800|02/04/2009||0|50|0|0|0|0|0|0|FO0904/00004|Surat",
            "C03|2|BUY|T|FO0904|01/04/2009|NIFTY09APR3000CE|30/04/2009|5004|100|0|0|0.05|-0.1|-0.15|-15|100|FO0904/00004|Surat",
            "C03|5|||||ZCHRG|||0|0|0|0|0|0|-0.5|0||",
        });
}

// A cash exchange needs no billed settlement; a derivative exchange one
// billed with a bill date inside the period. Dates compare as dates: a
// period across a month's end finds the days inside it.
void TestTradeTemplates::cumulativeRegisterBillCheck_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("parties");
    QTest::newRow("cash across a month's end") << "NSE-EQ" << "31/03/2009" << "01/04/2009" << true
                                               << QStringList{"BRK1", "C01"};
    QTest::newRow("cash, nothing billed in the period") << "NSE-EQ" << "02/04/2009" << "02/04/2009" << true
                                                        << QStringList{"BRK1", "C01", "C02", "C03"};
    QTest::newRow("derivatives billed in the period") << "NSE-FO" << "28/03/2009" << "03/04/2009" << true
                                                      << QStringList{"BRK1", "C01", "C02", "C03"};
    QTest::newRow("derivatives, bill date after the period") << "NSE-FO" << "01/04/2009" << "02/04/2009" << false
                                                             << QStringList{};
    QTest::newRow("derivatives, bill process not run") << "NSE-FO" << "04/04/2009" << "30/04/2009" << false
                                                       << QStringList{};
}

void TestTradeTemplates::cumulativeRegisterBillCheck() {
    QFETCH(QString, exchange);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, shown);
    QFETCH(QStringList, parties);
    TemplateRun run(m_db, m_reports);
    if (!shown) run.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
    QVERIFY(run.invoke(QStringLiteral("cumu_SaudaRegister"), registerArgs(exchange, from, to)));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), shown ? 1 : 0);
    if (!shown) return;
    QStringList found = rowsOf(run.report(), {"PtyCode"});
    found.removeDuplicates();
    QCOMPARE(found, parties);
}

// The charge rows hold all the party's charges on the exchange, whatever
// the period asked for; a series filter keeps the product's trades only.
void TestTradeTemplates::cumulativeRegisterChargesOfTheYear() {
    TemplateRun run(m_db, m_reports);
    QVERIFY(run.invoke(QStringLiteral("cumu_SaudaRegister"),
                       registerArgs(QStringLiteral("NSE-EQ"), QStringLiteral("02/04/2009"),
                                    QStringLiteral("02/04/2009"), QStringLiteral("C01"), QStringLiteral("RELIANCE"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    compareRows(rowsOf(run.report(), {"PtyCode", "TradeID", "TrnType", "ScpCode", "ScpName", "NSEShort", "SQty",
                                      "Amount", "SettCode"}),
                {
                    "C01|2|SALE|RELIANCE|RELIANCE INDUSTRIES LTD|EQ|4|6034|2009065",
                    "C01|5||ZCHRG|Securities Transaction Tax||0|-15|",
                    "C01|5||ZCHRG|Stamp Duty||0|-1.5|",
                });
}

// --- figures against the text reports -------------------------------------------------------

// Per party, the amounts, series totals, charges and quantities handed to the
// viewer equal what the text report of the same request prints (its
// expected file). The text bill leaves brought-forward options out; the
// template lists them without an amount, so their quantities are not
// counted here. The text register's net amount takes in carried rows the
// register does not list, so only its lines are compared.
void TestTradeTemplates::figuresAgreeWithTextReports_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("textReport");
    QTest::addColumn<int>("buyColumn");
    QTest::addColumn<bool>("compareNet");
    QTest::newRow("contract note, futures and options")
        << "Contract" << contractArgs({}, "NSE-FO", "FO0904", "01/04/2009")
        << "contractnotes/f1-futures-options-day1/expected.txt" << 33 << true;
    QTest::newRow("contract note, cash") << "Contract" << contractArgs({}, "NSE-EQ", "2009065", "01/04/2009")
                                         << "contractnotes/f1-cash/expected.txt" << 33 << true;
    QTest::newRow("detailed bill, futures and options") << "Detail_Bill" << billArgs({}, "NSE-FO", "FO0904")
                                                        << "bills/f1-futures-open-position/expected.txt" << 42 << true;
    QTest::newRow("detailed bill format 2, cash") << "Detail_Bill" << billArgs("C01", "NSE-EQ", "2009065", "FORMAT 2")
                                                  << "bills/f2-cash/expected.txt" << -1 << true;
    QTest::newRow("cumulative register") << "cumu_SaudaRegister" << registerArgs("NSE-FO", "01/04/2009", "03/04/2009")
                                         << "cumregister/shared-fo/expected.txt" << 39 << false;
}

void TestTradeTemplates::figuresAgreeWithTextReports() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, textReport);
    QFETCH(int, buyColumn);
    QFETCH(bool, compareNet);
    TemplateRun run(m_db, m_reports);
    if (member == QLatin1String("Detail_Bill")) run.prompter.expectYesNo(kOpenPositionQuestion, Answer::No);
    QVERIFY(run.invoke(member, arguments));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.report();
    const QMap<QString, Figures> text = textReportFigures(fixture(textReport), buyColumn);
    QVERIFY(!text.isEmpty());
    const bool cumulative = member == QLatin1String("cumu_SaudaRegister");
    const QMap<QString, Figures> shown = templateFigures(
        r, cumulative ? Quantities::Columns : Quantities::Signed, [&](int i) {
            return !(r.value(i, QStringLiteral("TrdType")).toString().startsWith(QLatin1String("OPT"))
                     && r.value(i, QStringLiteral("TrdFlag")).toString() == QLatin1String("B"));
        });
    // The text contract note totals each party only.
    const bool series = member != QLatin1String("Contract");
    compareFigures(shown, text, compareNet, series, buyColumn >= 0);
}

// --- failure rule and scratch rows --------------------------------------------------------------

// A statement that fails part-way (the charges register is missing) rolls
// the report's work back and shows the database's error with the critical
// icon; no viewer opens and the year file is left free for other writers.
void TestTradeTemplates::failingStepRollsBack_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("contract note") << "Contract" << contractArgs({}, "NSE-FO", "FO0904", "01/04/2009");
    QTest::newRow("detailed bill") << "Detail_Bill" << billArgs({}, "NSE-FO", "FO0904");
    QTest::newRow("cumulative register") << "cumu_SaudaRegister" << registerArgs("NSE-FO", "01/04/2009", "03/04/2009");
}

void TestTradeTemplates::failingStepRollsBack() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(path);
    {
        Database db;
        db.open(path);
        db.exec(QStringLiteral("DROP TABLE ChrgReg"));
    }
    TemplateRun run(path, m_reports);
    if (member == QLatin1String("Detail_Bill")) run.prompter.expectYesNo(kOpenPositionQuestion, Answer::No);
    QVERIFY(run.invoke(member, arguments));
    QVERIFY(run.viewer.shown.isEmpty());
    const auto& shown = run.prompter.shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.constLast().kind, ScriptedPrompter::Kind::Message);
    QCOMPARE(shown.constLast().icon, Icon::Critical);
    QVERIFY2(shown.constLast().text.contains(QLatin1String("ChrgReg")), qPrintable(shown.constLast().text));
    // The engine's connection is still open: its transaction must be gone.
    Database other;
    other.open(path);
    other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    {
        Transaction tx(other);
        other.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName) VALUES ('NEW1', 'Written meanwhile')"));
        tx.commit();
    }
    // The trade rows written before the failing step were rolled back (with
    // the connection's scratch table, made in the same transaction).
    Database& engineDb = run.engine.database();
    QSqlQuery temp = engineDb.exec(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE name = 'zDB'"));
    QVERIFY(temp.next());
    if (temp.value(0).toInt() > 0) {
        QSqlQuery q = engineDb.exec(QStringLiteral("SELECT COUNT(*) FROM temp.zDB"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
}

// The scratch rows belong to the engine's connection: a row that another
// workstation left in the year file's zDB is neither shown nor removed, and
// the year file's table gains nothing.
void TestTradeTemplates::scratchRowsStayOnTheConnection() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(path);
    Database other;
    other.open(path);
    other.exec(QStringLiteral("INSERT INTO zDB (TradeID, PtyCode, Amount) VALUES ('2', 'ELSEWHERE', 99)"));
    TemplateRun run(path, m_reports);
    QVERIFY(run.invoke(QStringLiteral("Contract"), contractArgs({}, QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                                                                QStringLiteral("01/04/2009"))));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    QCOMPARE(run.report().rows.size(), 13);
    QVERIFY(!rowsOf(run.report(), {"PtyCode"}).contains(QStringLiteral("ELSEWHERE")));
    QStringList shared;
    QSqlQuery q = other.exec(QStringLiteral("SELECT PtyCode, Amount FROM zDB"));
    while (q.next()) shared << q.value(0).toString() + u'|' + cell(q.value(1));
    QCOMPARE(shared, QStringList{QStringLiteral("ELSEWHERE|99")});
}

// --- rendered pages ---------------------------------------------------------------------------

// The first page of each template, line for line, against
// fixtures/reports/templates/<template>/<case>/page1.txt.
void TestTradeTemplates::firstPage_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::newRow("contract note") << "Contract" << contractArgs({}, "NSE-FO", "FO0904", "01/04/2009")
                                   << "zcontract/futures-day1";
    QTest::newRow("detailed bill") << "Detail_Bill" << billArgs("C01", "NSE-FO", "FO0904") << "zdetailbill/futures-c01";
    QTest::newRow("detailed bill format 2") << "Detail_Bill" << billArgs("C01", "NSE-EQ", "2009065", "FORMAT 2")
                                            << "zdetailbillF2/cash-c01";
    QTest::newRow("cumulative register") << "cumu_SaudaRegister"
                                         << registerArgs("NSE-FO", "01/04/2009", "03/04/2009", "C02-C03")
                                         << "zsrcmltv/futures-c02-c03";
}

void TestTradeTemplates::firstPage() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, folder);
    TemplateRun run(m_db, m_reports);
    if (member == QLatin1String("Detail_Bill")) run.prompter.expectYesNo(kOpenPositionQuestion, Answer::No);
    QVERIFY(run.invoke(member, arguments));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    template_request::compareFirstPage(run.report(), fixture(QStringLiteral("templates/") + folder + QStringLiteral("/page1.txt")));
}

QTEST_MAIN(TestTradeTemplates)
#include "tst_tradetemplates.moc"
