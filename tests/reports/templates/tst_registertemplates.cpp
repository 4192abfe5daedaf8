// The template brokerage register, charges register, clientwise brokerage
// report and bill summary: what they hand to the viewer, checked as data on
// the settlement fixture and against the text registers' totals, and their
// failures (bad dates, an unbilled settlement, a step that fails).

#include "TemplateRequest.h"
#include "../RegistersFixture23.h"
#include "../SettlementFixture.h"

#include "Database.h"
#include "Installation.h"
#include "TestDoubles.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "templates/RegisterTemplates.h"
#include "templates/TemplateChecks.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;
using namespace quillon::reports::templates;

namespace {

// A settlement billed without charges or margin: C03 buys from the firm's
// own account, OTH1 (group OTHER) sells to C03.
void addUnchargedSettlement(const QString& path) {
    // Adds settlement FO0907 to an existing year file: the tables must already be there, since
    // nothing here creates them. Both inserts sit in one transaction and count once commit() is
    // reached.
    Database db;
    db.open(path);
    Transaction tx(db);
    // The bill date and BillPrc -1 make FO0907 count as billed. Without either of them the bill
    // summary would stop at its bill-state check and never reach the trades.
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc) "
                           "VALUES ('NSE-FO', 'FO0907', '07/04/2009', '08/04/2009', '08/04/2009', -1, 0)"));
    // The amounts are chosen to trace by hand. BRK1 sells 10 at 3000, a bill of +30000. C03 buys
    // 10 at 3000.50 and 5 at 3010.25, so 30005 + 15051.25 = 45056.25 to pay. OTH1 gets no seller
    // bill number, and its 15050 must not show up in the summary.
    db.exec(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, ScpName, Qty, Price, Multiplier, "
        "Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, BBillNo, SBillNo, BillDt) VALUES "
        "('NSE-FO', 'FO0907', '07/04/2009', 'T', 'FUTIDX', 'NIFTY09APR', 'FUTIDX NIFTY 30APR2009', 10, 3000, 1, "
        "'C03', 3000.5, 'BRK1', 3000, -1, 'FO0907/00004', 'FO0907/00001', '08/04/2009'), "
        "('NSE-FO', 'FO0907', '08/04/2009', 'T', 'FUTIDX', 'NIFTY09APR', 'FUTIDX NIFTY 30APR2009', 5, 3010, 1, "
        "'C03', 3010.25, 'OTH1', 3010, -1, 'FO0907/00004', NULL, '08/04/2009')"));
    tx.commit();
}

// One request as the program makes it, in the given report style.
struct Request : template_request::Request {
    // The style decides where a member's result goes: "New" hands a TemplateReport to the viewer,
    // "Old" writes a text file into reportFolder. The tests use the default, runTwin() asks for
    // "Old".
    Request(const QString& db, const QString& reportFolder, const QString& style = QStringLiteral("New"),
            int header = 1)
        : template_request::Request(db, {.reportFolder = reportFolder, .style = style, .header = header}) {}

    // Each argument travels as a string, dates and "False" included. QVERIFY returns from this
    // helper alone: if invoke() fails, the test is marked as failed but the caller carries on, so
    // callers still check the viewer's count before they use shown().
    void invoke(const QString& member, const QStringList& arguments) {
        QVariantList args;
        for (const QString& a : arguments) args << a;
        QVERIFY(engine.invoke(member, args));
    }

    // The one report handed to the viewer.
    const TemplateReport& shown() const { return viewer.shown.first(); }
};

// The rows of a report as text: values joined by "|", numbers to 4 decimals.
QStringList rowsOf(const TemplateReport& report, const QStringList& columns) {
    // Values are fetched by column name, so a caller can pick a subset of the columns or another
    // order. The rows keep the report's own order, which makes each comparison a check of the
    // sorting too.
    QStringList rows;
    for (int i = 0; i < report.rows.size(); ++i) {
        QStringList values;
        for (const QString& c : columns) {
            const QVariant v = report.value(i, c);
            // Numbers get one fixed form whether SQLite returned an integer or a real: 50 and 50.0
            // both become "50.0000". Text passes unchanged, so a number stored as text would show
            // up as a mismatch.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
                                || v.typeId() == QMetaType::LongLong;
            values << (number ? QString::number(v.toDouble(), 'f', 4) : v.toString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

// Adds up one column over the rows that keep accepts; an empty keep accepts every row. keep
// receives the row index and not the value, so it can decide by another column, such as the
// account.
double sumOf(const TemplateReport& report, const QString& column, const std::function<bool(int)>& keep = {}) {
    double sum = 0;
    for (int i = 0; i < report.rows.size(); ++i)
        if (!keep || keep(i)) sum += report.value(i, column).toDouble();
    return sum;
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

// A file that can't be opened gives an empty text. figuresAfter() then finds no line, so a text
// report that was never written fails the comparison of totals. Latin-1 keeps one character per
// byte, which leaves the printer codes intact for removal there.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The figures of a text report's lines that begin with caption (printer
// codes dropped), in order.
QList<QStringList> figuresAfter(const QString& text, const QString& caption) {
    // One entry per matching line, each holding the figures as text. A caption that is printed
    // once per account therefore gives one entry per account, and the caller must list its
    // expected totals in the same order.
    QList<QStringList> found;
    static const QRegularExpression codes(QStringLiteral("[\\x0e\\x0f\\x12\\x14]|\\x1b[EF]"));
    for (QString line : text.split(QStringLiteral("\r\n"))) {
        // The codes go first, because one standing before the caption would make startsWith() miss
        // the line, and one next to a figure would stick to it.
        line.remove(codes);
        if (!line.trimmed().startsWith(caption)) continue;
        found << line.mid(line.indexOf(caption) + caption.size()).split(u' ', Qt::SkipEmptyParts);
    }
    return found;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot named like another plus _data
// supplies its rows. The tests share one year file built in initTestCase(); a test that has to
// alter tables works on copyOfYear() instead. Most reports are checked twice: row by row against
// literals, then by their totals against the text report that runTwin() produces.
class TestRegisterTemplates : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, Qt Test skips them all.
    void initTestCase();

    void billStateCheck_data();
    void billStateCheck();
    void billStateCheckOverAPeriod_data();
    void billStateCheckOverAPeriod();

    void brokerageRegister_data();
    void brokerageRegister();
    void brokerageRegisterWithoutAPeriodSaysSo_data();
    void brokerageRegisterWithoutAPeriodSaysSo();

    void chargesRegister();
    void chargesRegisterOfTheWholeYear();
    void chargesRegisterPartyFilter_data();
    void chargesRegisterPartyFilter();

    void clientwiseBrokerage_data();
    void clientwiseBrokerage();
    void clientwiseBrokeragePartyFilter_data();
    void clientwiseBrokeragePartyFilter();

    void billSummary_data();
    void billSummary();
    void billSummaryOfABillWithoutChargesOrMargin();
    void billSummaryOfAnUnbilledSettlement_data();
    void billSummaryOfAnUnbilledSettlement();
    void billSummaryScratchRowsStayWithTheConnection();
    void billSummaryFailingStepRollsBack();

    void renderedPage_data();
    void renderedPage();

private:
    // Runs the text twin of a member on the same request; its report text.
    QString runTwin(const QString& member, const QStringList& arguments, const QString& file);
    QString copyOfYear(const QString& name);

    // Holds the year file, its copies and the text reports, and is deleted with the test object.
    QTemporaryDir m_dir;
    // The shared year file. Expected rows across the tests depend on its content, so a row added
    // for one test can change the whole-year charges or the bill found in a period.
    QString m_db;
    QString m_reports;
};

// The order matters: makeSettlementFixture() builds the year file, and the two calls after it add
// rows to that file.
void TestRegisterTemplates::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    settlement_fixture::makeSettlementFixture(m_db);
    registers_fixture::addRegisterRows(m_db);
    addUnchargedSettlement(m_db);
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    QVERIFY(QDir().mkpath(m_reports));
    // The configuration goes to the installation folder, outside m_dir, and has to be there before
    // the first Request is made.
    settlement_fixture::writeSettlementConfig(installationFolder(), QString(), QString());
}

QString TestRegisterTemplates::runTwin(const QString& member, const QStringList& arguments, const QString& file) {
    const QString path = QDir(m_reports).filePath(file);
    // Removes the file of an earlier run. Several data rows write to the same file name, and a
    // leftover would otherwise be read as this run's result if the member wrote nothing.
    QFile::remove(path);
    // Only the style differs from the request under test: same year file, same report folder, same
    // default header. A difference in totals then comes from the two report paths and not from
    // their input.
    Request r(m_db, m_reports, QStringLiteral("Old"));
    r.invoke(member, arguments);
    return readText(path);
}

QString TestRegisterTemplates::copyOfYear(const QString& name) {
    const QString path = m_dir.filePath(name);
    // QFile::copy() refuses to overwrite, so an existing copy has to go first.
    QFile::remove(path);
    // QVERIFY can't be used in a function that returns a value, and going on without the copy
    // would only produce misleading failures, so the program is ended here.
    if (!QFile::copy(m_db, path)) qFatal("cannot copy the year file");
    return path;
}

// --- the bill-state check ---------------------------------------------------------------

void TestRegisterTemplates::billStateCheck_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    // Empty when the check should pass; otherwise the exact text of the message expected.
    QTest::addColumn<QString>("message");
    // Bill date, first day and last day, in that order; empty for the cases that fail.
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("billed") << "NSE-FO" << "FO0904" << QString()
                            << QStringList{"03/04/2009", "01/04/2009", "03/04/2009"};
    // The bill date lies after the settlement's last day, 06/04 against 02/04, so a check that
    // returned the last day as bill date would be caught here.
    QTest::newRow("billed cash") << "NSE-EQ" << "2009065" << QString()
                                 << QStringList{"06/04/2009", "01/04/2009", "02/04/2009"};
    QTest::newRow("not billed") << "NSE-FO" << "FO0905" << "Bill Process Incomplete." << QStringList();
    QTest::newRow("no such settlement") << "NSE-FO" << "FO9999" << "Bill Process Incomplete." << QStringList();
    // FO0904 is billed, but under NSE-FO. The row proves that exchange and settlement are looked
    // up together.
    QTest::newRow("other exchange's code") << "NSE-EQ" << "FO0904" << "Bill Process Incomplete." << QStringList();
    QTest::newRow("billed without a bill date")
        << "NSE-EQ" << "2009066" << "Bill Date Not Set In Settlement Master." << QStringList();
}

void TestRegisterTemplates::billStateCheck() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, message);
    QFETCH(QStringList, dates);
    Request r(m_db, m_reports);
    // The expectation has to be in place before the call, since the message is raised during it.
    // With none set, ok() below confirms that a passing check stays silent.
    if (!message.isEmpty()) r.prompter.expectMessage(message, Icon::Critical);
    BillState state;
    QCOMPARE(CheckBillState(r.engine, exchange, settlement, &state), message.isEmpty());
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // The dates are compared only after success; what a failed check leaves in state is not laid
    // down here.
    if (message.isEmpty()) QCOMPARE((QStringList{state.billDt, state.settDtFrom, state.settDtTo}), dates);
}

void TestRegisterTemplates::billStateCheckOverAPeriod_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("billDate");  // empty: "Bill Process Incomplete."
    QTest::newRow("bill date inside") << "NSE-FO" << "01/04/2009" << "05/04/2009" << "03/04/2009";
    // The period includes its last day: a bill dated 06/04 is found with a period ending 06/04.
    QTest::newRow("bill date is the last day") << "NSE-EQ" << "01/04/2009" << "06/04/2009" << "06/04/2009";
    // FO0904 is billed on 03/04, a day before the period, and FO0907 on 08/04, two days after it.
    // Moving either date into the period would break this row.
    QTest::newRow("no bill in the period") << "NSE-FO" << "04/04/2009" << "06/04/2009" << "";
    // A blank start gives the same message as a period without bills, unlike the brokerage
    // register, which answers "Invalid Date.".
    QTest::newRow("period not dates") << "NSE-FO" << "" << "05/04/2009" << "";
}

void TestRegisterTemplates::billStateCheckOverAPeriod() {
    QFETCH(QString, exchange);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, billDate);
    Request r(m_db, m_reports);
    if (billDate.isEmpty()) r.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
    BillState state;
    QCOMPARE(CheckBillStateInPeriod(r.engine, exchange, from, to, &state), !billDate.isEmpty());
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // Also checked on failure: billDt must then still be empty, so a caller can't pick up a bill
    // date from a refused period.
    QCOMPARE(state.billDt, billDate);
}

// --- brokerage register -----------------------------------------------------------------

void TestRegisterTemplates::brokerageRegister_data() {
    QTest::addColumn<QStringList>("request");
    // One row per day as "date|amount". A day's amount is the clients' brokerage less that of the
    // firm's own account: on 04/05 that is 2.50 + 0.40 - 5.00 = -2.10.
    QTest::addColumn<QStringList>("rows");
    // The next settlement's unbilled trade: C01's brokerage of 1.00 on 50.
    QTest::newRow("one date") << QStringList{"NSE-FO", "FO0905", "04/04/2009", "30/04/2009"}
                              << QStringList{"06/04/2009|50.0000"};
    // Every flag counts; the firm's own account (5.00) against the clients'
    // 2.50 and 0.40 on 04/05.
    QTest::newRow("broker against clients")
        << QStringList{"NSE-FO", "FO0906", "01/05/2009", "29/05/2009"}
        << QStringList{"01/05/2009|10.0000", "04/05/2009|-2.1000", "05/05/2009|20.0000", "29/05/2009|10.0000"};
    // The same settlement as above with a shorter period: 01/05 and 29/05 drop out, while 05/05
    // stays because the last day is included.
    QTest::newRow("period cuts the dates") << QStringList{"NSE-FO", "FO0906", "02/05/2009", "05/05/2009"}
                                           << QStringList{"04/05/2009|-2.1000", "05/05/2009|20.0000"};
    // Billed trades are not in the register.
    QTest::newRow("billed settlement") << QStringList{"NSE-FO", "FO0904", "01/04/2009", "03/04/2009"} << QStringList();
    // The whole text is compared as one settlement code and matches none. Were it pasted into the
    // SQL, its quote would end the value and the OR would let other rows in.
    QTest::newRow("settlement is bound")
        << QStringList{"NSE-FO", "FO0906' OR '1'='1", "01/05/2009", "29/05/2009"} << QStringList();
}

void TestRegisterTemplates::brokerageRegister() {
    QFETCH(QStringList, request);
    QFETCH(QStringList, rows);
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("BrkgReg"), request);
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // shown() takes the first element of the list, which is undefined on an empty one, so the
    // count is checked first. QCOMPARE leaves the test on a mismatch.
    QCOMPARE(r.viewer.shown.size(), 1);
    const TemplateReport& report = r.shown();
    QCOMPARE(report.templateFile, QStringLiteral("zbrkgreg.rpt"));
    QCOMPARE(report.columns, (QStringList{"Dt", "Brok"}));
    QCOMPARE(rowsOf(report, report.columns), rows);
    QCOMPARE(report.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));
    QCOMPARE(report.formulaText(QStringLiteral("ownadd")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI 400001"));
    // The subtitle is compared with GenerateTitle() on the engine's own request, so this checks
    // that the title is passed on, not how it is worded.
    QCOMPARE(report.formulaText(QStringLiteral("subtitle")), GenerateTitle(r.engine.request()));
    // The text register is not compared for an empty report; the rows, columns and headings
    // checked above are all that is tested then.
    if (rows.isEmpty()) return;

    // The text register prints each day's amount without its sign.
    const QString twin = runTwin(QStringLiteral("BrkgReg"), request, QStringLiteral("BrokReg.txt"));
    // Absolute values, to match a total built from unsigned amounts. FO0906 over the full period
    // gives 10 + 2.10 + 20 + 10 = 42.10, where the signed sum would be 37.90.
    double total = 0;
    for (int i = 0; i < report.rows.size(); ++i) total += std::fabs(report.value(i, QStringLiteral("Brok")).toDouble());
    QCOMPARE(figuresAfter(twin, QStringLiteral("TOTAL")), (QList<QStringList>{{money(total)}}));
}

void TestRegisterTemplates::brokerageRegisterWithoutAPeriodSaysSo_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("both blank") << "" << "";
    QTest::newRow("to blank") << "01/04/2009" << "";
    QTest::newRow("from blank") << "" << "03/04/2009";
    // Well formed but not a calendar day, so checking the pattern of digits and slashes alone
    // would let it through.
    QTest::newRow("not a day") << "31/02/2009" << "03/04/2009";
    QTest::newRow("text") << "01/04/2009" << "soon";
}

// A register without its period says so before any query, and no viewer opens.
void TestRegisterTemplates::brokerageRegisterWithoutAPeriodSaysSo() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    Request r(m_db, m_reports);
    // Blank dates are refused here, whereas the charges register reads them as no limit.
    r.prompter.expectMessage(QStringLiteral("Invalid Date."), Icon::Critical);
    r.invoke(QStringLiteral("BrkgReg"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), from, to});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // Exactly one message: a bad start and a bad end together must not be reported twice.
    QCOMPARE(r.prompter.shown().size(), 1);
    QVERIFY(r.viewer.shown.isEmpty());
}

// --- charges register -------------------------------------------------------------------

void TestRegisterTemplates::chargesRegister() {
    const QStringList request = {"NSE-FO", "FO0904", "01/04/2009", "03/04/2009", ""};
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("ChargesRegister"), request);
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    const TemplateReport& report = r.shown();
    QCOMPARE(report.templateFile, QStringLiteral("zchrgreg.rpt"));
    // The order of the columns is part of the check. The rows below are picked in another order,
    // which shows how they are sorted: by account, then group, then party.
    QCOMPARE(report.columns, (QStringList{"PtyCode", "PtyName", "TCharg", "GlCode", "GlName", "Group"}));
    // The firm's own account (BROKER) pays its charges: the opposite sign.
    QCOMPARE(rowsOf(report, {"GlCode", "Group", "PtyCode", "TCharg"}),
             (QStringList{"RNDOFF|CLIENT|C01|0.2500", "STAMP|CLIENT|C01|3.0000", "STT|BROKER|BRK1|-10.0000",
                          "STT|CLIENT|C01|17.7540", "STT|CLIENT|C02|10.3000", "STT|CLIENT|C03|0.5000"}));
    // Row 4 is the STT charge of C02 in the list above; the index has to follow if rows are added
    // before it.
    QCOMPARE(report.value(4, QStringLiteral("PtyName")).toString(),
             QStringLiteral("Bharat Kumar & Sons Investment Consultants"));
    QCOMPARE(report.value(4, QStringLiteral("GlName")).toString(), QStringLiteral("Securities Transaction Tax"));

    // Per account, receivable and payable as the text register totals them.
    const QString twin = runTwin(QStringLiteral("ChargesRegister"), request, QStringLiteral("ChrgReg-tester.txt"));
    // Expected as receivable and payable per account: RNDOFF 0.25 and 0, STAMP 3.00 and 0, STT
    // 17.754 + 10.30 + 0.50 = 28.554, so 28.55, against 10.00 payable by the firm.
    QList<QStringList> totals;
    // The accounts are in the report's order, because figuresAfter() returns the text register's
    // total lines in the order in which they were printed.
    for (const QString& account : {QStringLiteral("RNDOFF"), QStringLiteral("STAMP"), QStringLiteral("STT")}) {
        auto of = [&](int i) { return report.value(i, QStringLiteral("GlCode")).toString() == account; };
        const double receivable = sumOf(report, QStringLiteral("TCharg"),
                                        [&](int i) { return of(i) && report.value(i, QStringLiteral("TCharg")).toDouble() > 0; });
        const double payable = sumOf(report, QStringLiteral("TCharg"),
                                     [&](int i) { return of(i) && report.value(i, QStringLiteral("TCharg")).toDouble() <= 0; });
        // Payable is a sum of negative amounts and is printed as a positive figure, so its sign is
        // turned.
        totals << QStringList{money(receivable), money(-payable)};
    }
    QCOMPARE(figuresAfter(twin, QStringLiteral("TOTAL :")), totals);
}

// No exchange, settlement, dates or party: every charge of the year, per
// account and party.
void TestRegisterTemplates::chargesRegisterOfTheWholeYear() {
    // A blank argument means no filter. Amounts of other settlements are added to those of FO0904:
    // C01's stamp duty grows from 3.00 to 4.50 and the firm's STT from 10 to 25. FO0907 adds
    // nothing, as it was billed without charges.
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("ChargesRegister"), {"", "", "", "", ""});
    QCOMPARE(r.viewer.shown.size(), 1);
    const TemplateReport& report = r.shown();
    QCOMPARE(rowsOf(report, {"GlCode", "Group", "PtyCode", "TCharg"}),
             (QStringList{"RNDOFF|CLIENT|C01|0.2500", "STAMP|CLIENT|C01|4.5000", "STT|BROKER|BRK1|-25.0000",
                          "STT|CLIENT|C01|32.7540", "STT|CLIENT|C02|16.3400", "STT|CLIENT|C03|30.5000"}));
}

void TestRegisterTemplates::chargesRegisterPartyFilter_data() {
    QTest::addColumn<QString>("filter");
    // One code per report row, in the report's order. C01 comes up three times because it has a
    // row under each of RNDOFF, STAMP and STT.
    QTest::addColumn<QStringList>("parties");
    QTest::newRow("range, both ends in") << "C01-C02" << QStringList{"C01", "C01", "C01", "C02"};
    // The text is split at the hyphens and a third piece is ignored: the range runs from BRK1 to
    // C01, so C03 is left out. BRK1 stands between the C01 rows because BROKER sorts before CLIENT
    // within STT.
    QTest::newRow("range of the first two pieces") << "BRK1-C01-C03" << QStringList{"C01", "C01", "BRK1", "C01"};
    // The filter's order has no effect on the report: C03 is named first but BRK1 is listed first.
    // Without trimming, "C03 " would match no party.
    QTest::newRow("list, codes trimmed") << "C03 , BRK1" << QStringList{"BRK1", "C03"};
    // Lower case matches upper-case codes, and the star stands for any ending; BRK1 has another
    // beginning and drops out.
    QTest::newRow("pattern") << "c0*" << QStringList{"C01", "C01", "C01", "C02", "C03"};
    QTest::newRow("one code") << "C02" << QStringList{"C02"};
    // The quotes stay part of the code searched for, which no party has, so the report is empty
    // but is still handed to the viewer.
    QTest::newRow("quote is a value") << "C01' OR '1'='1" << QStringList();
}

void TestRegisterTemplates::chargesRegisterPartyFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, parties);
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("ChargesRegister"), {"NSE-FO", "FO0904", "", "", filter});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    QCOMPARE(rowsOf(r.shown(), {"PtyCode"}), parties);
}

// --- clientwise brokerage ------------------------------------------------------------------

void TestRegisterTemplates::clientwiseBrokerage_data() {
    QTest::addColumn<QStringList>("request");
    // One row per party as group, code, name and brokerage, sorted by group and then code.
    QTest::addColumn<QStringList>("rows");
    // Trades and expiries only; the firm's own account has no brokerage in
    // FO0904 and is left out.
    QTest::newRow("settlement") << QStringList{"NSE-FO", "FO0904", "01/04/2009", "03/04/2009", ""}
                                << QStringList{"CLIENT|C01|Asha Traders|200.0000",
                                               "CLIENT|C02|Bharat Kumar & Sons Investment Consultants|400.0000",
                                               "CLIENT|C03|Chetan Shah|35.0000", "OTHER|OTH1|Other Desk|25.0000"};
    // The broker's brokerage is paid: the opposite sign.
    QTest::newRow("broker paid") << QStringList{"NSE-FO", "FO0906", "", "", ""}
                                 << QStringList{"BROKER|BRK1|Quillon Own Account|-5.0000",
                                                "CLIENT|C01|Asha Traders|2.5000", "CLIENT|C03|Chetan Shah|0.4000"};
}

void TestRegisterTemplates::clientwiseBrokerage() {
    QFETCH(QStringList, request);
    QFETCH(QStringList, rows);
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("BrokerateRegister"), request);
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    const TemplateReport& report = r.shown();
    QCOMPARE(report.templateFile, QStringLiteral("zclbrkgrpt.rpt"));
    QCOMPARE(report.columns, (QStringList{"Group", "PtyCode", "PtyName", "GrossBrkg"}));
    QCOMPARE(rowsOf(report, report.columns), rows);

    const QString twin = runTwin(QStringLiteral("BrokerateRegister"), request, QStringLiteral("BrokReg-tester.txt"));
    // The text register prints receivable and payable side by side on one TOTAL line. FO0904 gives
    // 200 + 400 + 35 + 25 = 660.00 and nothing payable; FO0906 gives 2.50 + 0.40 = 2.90 against
    // 5.00.
    const double receivable = sumOf(report, QStringLiteral("GrossBrkg"),
                                    [&](int i) { return report.value(i, QStringLiteral("GrossBrkg")).toDouble() > 0; });
    const double payable = sumOf(report, QStringLiteral("GrossBrkg"),
                                 [&](int i) { return report.value(i, QStringLiteral("GrossBrkg")).toDouble() < 0; });
    // Payable is negated because the text prints it without a sign. The outer list has one entry,
    // so a second TOTAL line would fail the comparison.
    QCOMPARE(figuresAfter(twin, QStringLiteral("TOTAL")), (QList<QStringList>{{money(receivable), money(-payable)}}));
}

void TestRegisterTemplates::clientwiseBrokeragePartyFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("parties");
    QTest::newRow("range") << "C02-C03" << QStringList{"C02", "C03"};
    // Spaces around the codes are dropped and the result is sorted by group and code, not in the
    // order typed.
    QTest::newRow("list") << " C03, OTH1 ,C01" << QStringList{"C01", "C03", "OTH1"};
    // A star in front matches any beginning. BRK1 fits the pattern too, but has no brokerage in
    // FO0904 and so no row.
    QTest::newRow("pattern") << "*1" << QStringList{"C01", "OTH1"};
    // The text closes a bracket as well as the quote, to cover a condition that wraps the code in
    // brackets. It still has to be treated as a plain code that matches nobody.
    QTest::newRow("quote is a value") << "C01') OR ('1'='1" << QStringList();
}

void TestRegisterTemplates::clientwiseBrokeragePartyFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, parties);
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("BrokerateRegister"), {"NSE-FO", "FO0904", "01/04/2009", "03/04/2009", filter});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    QCOMPARE(rowsOf(r.shown(), {"PtyCode"}), parties);
}

// --- bill summary -----------------------------------------------------------------------------

void TestRegisterTemplates::billSummary_data() {
    QTest::addColumn<QStringList>("request");
    // Each row lists all nine columns. A negative BAmt is a debit to the party, a positive one a
    // credit.
    QTest::addColumn<QStringList>("rows");
    // The broker's charges (10) are added to its bill, everyone else's
    // subtracted; OTH1 (group OTHER) gets no line; the margin is the last
    // day's, of this exchange only.
    QTest::newRow("futures") << QStringList{"NSE-FO", "FO0904", "03/04/2009", "False"}
                             << QStringList{"FO0904|BROKER|BRK1|Quillon Own Account|FO0904/00001|03/04/2009|-7245.0000|10.0000|1000.0000",
                                            "FO0904|CLIENT|C01|Asha Traders|FO0904/00002|03/04/2009|5279.0000|-3871.0000|29800.0000",
                                            "FO0904|CLIENT|C02|Bharat Kumar & Sons Investment Consultants|FO0904/00003|03/04/2009|1339.7000|9490.0000|15000.0000",
                                            "FO0904|CLIENT|C03|Chetan Shah|FO0904/00004|03/04/2009|-630.5000|-640.0000|0.0000"};
    QTest::newRow("cash") << QStringList{"NSE-EQ", "2009065", "06/04/2009", "False"}
                          << QStringList{"2009065|BROKER|BRK1|Quillon Own Account|2009065/00001|06/04/2009|-14985.0000|10.0000|0.0000",
                                         "2009065|CLIENT|C01|Asha Traders|2009065/00002|06/04/2009|-9498.0000|-13405.0000|1800.0000",
                                         "2009065|CLIENT|C02|Bharat Kumar & Sons Investment Consultants|2009065/00003|06/04/2009|-6052.0400|9490.0000|0.0000",
                                         "2009065|CLIENT|C03|Chetan Shah|2009065/00004|06/04/2009|29940.0000|-640.0000|0.0000"};
}

void TestRegisterTemplates::billSummary() {
    QFETCH(QStringList, request);
    QFETCH(QStringList, rows);
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("BillSummary"), request);
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    const TemplateReport& report = r.shown();
    QCOMPARE(report.templateFile, QStringLiteral("zbillsummary.rpt"));
    QCOMPARE(report.columns,
             (QStringList{"SettCode", "PGroup", "PtyCode", "PtyName", "BillNo", "BillDt", "BAmt", "LDAmt", "DMAmt"}));
    QCOMPARE(rowsOf(report, report.columns), rows);

    // The text summary's debit, credit and balance totals; its margin
    // total is the sum of the margins without their sign.
    const QString twin = runTwin(QStringLiteral("BillSummary"), request, QStringLiteral("BillSumm.txt"));
    // For the futures row the four figures are debit 7245 + 630.50 = 7875.50, credit 5279 +
    // 1339.70 = 6618.70, balance 10 - 3871 + 9490 - 640 = 4989 and margin 43800.
    const QList<QStringList> totals = figuresAfter(twin, QStringLiteral("TOTAL AMOUNT"));
    QCOMPARE(totals.size(), 1);
    // A bill of exactly zero falls on the credit side, where it changes no total.
    auto debit = [&](int i) { return report.value(i, QStringLiteral("BAmt")).toDouble() < 0; };
    // Debit and credit are compared with two decimals, the balance in Qt's default form: up to six
    // significant digits without trailing zeros, so "4989" and not "4989.00". Larger fixture
    // amounts would turn into exponent notation and no longer match.
    QCOMPARE(totals[0].mid(0, 3),
             (QStringList{money(-sumOf(report, QStringLiteral("BAmt"), debit)),
                          money(sumOf(report, QStringLiteral("BAmt"), [&](int i) { return !debit(i); })),
                          QString::number(sumOf(report, QStringLiteral("LDAmt")))}));
    // The report shows the firm's margin as a positive amount, but the text total counts it
    // against the clients': -1000 + 29800 + 15000 + 0 = 43800, not 45800.
    double margins = 0;
    for (int i = 0; i < report.rows.size(); ++i)
        margins += (report.value(i, QStringLiteral("PGroup")) == QStringLiteral("BROKER") ? -1 : 1)
                   * report.value(i, QStringLiteral("DMAmt")).toDouble();
    QCOMPARE(totals[0].at(3), QString::number(std::fabs(margins)));
}

// A party with trades but no charges or margin still gets its line, with
// DMAmt 0; a party of group OTHER none.
void TestRegisterTemplates::billSummaryOfABillWithoutChargesOrMargin() {
    // Guards against a query that joins trades to charges or margins and so loses parties that
    // have neither. The bills are those of addUnchargedSettlement(): 10 x 3000 for BRK1, 30005 +
    // 15051.25 for C03.
    Request r(m_db, m_reports);
    r.invoke(QStringLiteral("BillSummary"), {"NSE-FO", "FO0907", "08/04/2009", "False"});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    QCOMPARE(rowsOf(r.shown(), {"PGroup", "PtyCode", "BillNo", "BAmt", "LDAmt", "DMAmt"}),
             (QStringList{"BROKER|BRK1|FO0907/00001|30000.0000|10.0000|0.0000",
                          "CLIENT|C03|FO0907/00004|-45056.2500|-640.0000|0.0000"}));
}

void TestRegisterTemplates::billSummaryOfAnUnbilledSettlement_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("message");
    QTest::newRow("not billed") << "NSE-FO" << "FO0905" << "Bill Process Incomplete.";
    QTest::newRow("no bill date") << "NSE-EQ" << "2009066" << "Bill Date Not Set In Settlement Master.";
}

void TestRegisterTemplates::billSummaryOfAnUnbilledSettlement() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, message);
    Request r(m_db, m_reports);
    // The summary has to refuse with the same two messages as CheckBillState(), although the date
    // passed to it is a valid one.
    r.prompter.expectMessage(message, Icon::Critical);
    r.invoke(QStringLiteral("BillSummary"), {exchange, settlement, "03/04/2009", "False"});
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // The refusal ends the request: one message, no later error from a query that ran anyway, and
    // no viewer.
    QCOMPARE(r.prompter.shown().size(), 1);
    QVERIFY(r.viewer.shown.isEmpty());
}

// The scratch rows belong to the engine's connection: the year file's zBWS
// (shared by every workstation) is neither emptied nor filled, and another
// connection never sees them.
void TestRegisterTemplates::billSummaryScratchRowsStayWithTheConnection() {
    // A copy, because the row planted below would stay in the year file for the tests that follow.
    const QString path = copyOfYear(QStringLiteral("scratch.db"));
    {
        // The block ends this Database object before the engine works on the file. The planted row
        // stands for the rows of another workstation.
        Database db;
        db.open(path);
        db.exec(QStringLiteral("INSERT INTO zBWS (SettCode, PtyCode, BillAmt) VALUES ('OTHER-WS', 'X', 1)"));
    }
    Request r(path, m_reports);
    r.invoke(QStringLiteral("BillSummary"), {"NSE-FO", "FO0904", "03/04/2009", "False"});
    QCOMPARE(r.viewer.shown.size(), 1);
    QCOMPARE(r.shown().rows.size(), 4);
    // The engine's own connection is queried, since a temporary table exists only on the
    // connection that created it. The main. and temp. prefixes are needed: SQLite resolves a bare
    // zBWS to the temporary table first, which would hide the one in the file.
    Database& engineDb = r.engine.database();
    QCOMPARE(engineDb.scalar(QStringLiteral("SELECT COUNT(*) FROM main.zBWS")).toInt(), 1);
    QCOMPARE(engineDb.scalar(QStringLiteral("SELECT SettCode FROM main.zBWS")).toString(), QStringLiteral("OTHER-WS"));
    // More scratch rows than the four lines shown: the summary gathers several rows for a party
    // before it adds them up.
    QVERIFY(engineDb.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.zBWS")).toInt() > 4);
    // A second connection has no temporary zBWS, so the bare name means the table in the file,
    // which still holds just the planted row.
    Database other;
    other.open(path);
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM zBWS")).toInt(), 1);

    // A second run starts from an empty scratch table.
    r.invoke(QStringLiteral("BillSummary"), {"NSE-FO", "FO0904", "03/04/2009", "False"});
    // The viewer keeps both reports. Had the first run's scratch rows stayed, they would be added
    // in again and the second report's amounts would differ.
    QCOMPARE(r.viewer.shown.size(), 2);
    QCOMPARE(rowsOf(r.viewer.shown[1], r.viewer.shown[1].columns), rowsOf(r.viewer.shown[0], r.viewer.shown[0].columns));
}

// A step that fails after rows were written: the error is shown, nothing is
// shown in the viewer, the work is rolled back and no transaction is left
// open to block other writers.
void TestRegisterTemplates::billSummaryFailingStepRollsBack() {
    // Needs a copy of its own, as dropping a table would break the other tests on the shared year
    // file.
    const QString path = copyOfYear(QStringLiteral("failing.db"));
    {
        Database db;
        db.open(path);
        // The margin table is needed only after scratch rows have been written, so its absence
        // makes the summary fail midway and not at the start.
        db.exec(QStringLiteral("DROP TABLE MrgnReg"));
    }
    Request r(path, m_reports);
    r.invoke(QStringLiteral("BillSummary"), {"NSE-FO", "FO0904", "03/04/2009", "False"});
    // invoke() itself is still expected to return true: the member reports the failure through the
    // prompter and doesn't pass it on to its caller.
    QVERIFY(r.viewer.shown.isEmpty());
    QCOMPARE(r.prompter.shown().size(), 1);
    QCOMPARE(r.prompter.shown().first().icon, Icon::Critical);
    // The message has to name the missing table, which shows that the database's own error reaches
    // the user and that this step, not an earlier one, failed.
    QVERIFY2(r.prompter.shown().first().text.contains(QStringLiteral("MrgnReg")), qPrintable(r.prompter.shown().first().text));
    Database& engineDb = r.engine.database();
    // Rolling back can undo the creation of the temporary table as well as its rows, and counting
    // rows in a table that doesn't exist is an error. So sqlite_temp_master is asked first, and a
    // missing table counts as 0 rows.
    QCOMPARE(engineDb.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'zBWS'")).toInt()
                 ? engineDb.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.zBWS")).toInt()
                 : 0,
             0);
    // No transaction is left open on the engine's connection.
    engineDb.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // SQLite refuses a BEGIN inside an open transaction, so getting this far is the proof. The
    // rollback gives back the write lock just taken.
    engineDb.exec(QStringLiteral("ROLLBACK"));
}

// --- the layouts -------------------------------------------------------------------------------

void TestRegisterTemplates::renderedPage_data() {
    QTest::addColumn<QString>("folder");  // under templates/: <template>/<case>
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("request");
    // The data row's first value names both the template and the case, and so the folder of the
    // expected page.
    QTest::newRow("brokerage register") << "zbrkgreg/fo0906" << "BrkgReg"
                                        << QStringList{"NSE-FO", "FO0906", "01/05/2009", "29/05/2009"};
    QTest::newRow("charges register") << "zchrgreg/fo0904" << "ChargesRegister"
                                      << QStringList{"NSE-FO", "FO0904", "01/04/2009", "03/04/2009", ""};
    // The filter is a range from BRK1 to C99 with the third piece ignored, so it covers all three
    // parties with brokerage in FO0906 and prints a filtered report without losing a row.
    QTest::newRow("clientwise brokerage") << "zclbrkgrpt/fo0906" << "BrokerateRegister"
                                          << QStringList{"NSE-FO", "FO0906", "", "", "BRK1-C99-X"};
    QTest::newRow("bill summary") << "zbillsummary/fo0904" << "BillSummary"
                                  << QStringList{"NSE-FO", "FO0904", "03/04/2009", "False"};
}

// The first page of each template, byte for byte.
void TestRegisterTemplates::renderedPage() {
    QFETCH(QString, folder);
    QFETCH(QString, member);
    QFETCH(QStringList, request);
    Request r(m_db, m_reports);
    r.invoke(member, request);
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.viewer.shown.size(), 1);
    // QUILLON_FIXTURES has to be a string literal set by the build, because it is joined to the
    // path at compile time. A deliberate change to a template's layout needs a new page1.txt in
    // the case's folder.
    template_request::compareFirstPage(
        r.shown(), QStringLiteral(QUILLON_FIXTURES "/reports/templates/") + folder + QStringLiteral("/page1.txt"));
}

// Supplies main(). The .moc include after it is needed because the class with Q_OBJECT is defined
// in a .cpp file, so its generated code has to be compiled in here.
QTEST_MAIN(TestRegisterTemplates)
#include "tst_registertemplates.moc"
