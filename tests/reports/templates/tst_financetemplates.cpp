// The template statement of accounts, trial balance, interest report, profit
// and loss account and balance sheet: what each hands to the viewer (rows
// and formulas as data), the figures of its template against the text
// report's on the same postings, the questions, and the failures.

#include "../TextCompare.h"
#include "TemplateRequest.h"
#include "../FinanceFixture.h"
#include "../InterestFixture.h"
#include "../StatementsFixture.h"

#include "Schema.h"
#include "TestDoubles.h"
#include "engine/Print.h"
#include "statements/StatementTree.h"
#include "templates/FinanceTemplates.h"
#include "templates/TemplateDef.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports::templates;
using namespace interest_fixture;

namespace {

using text_compare::readAll;

// The question constants are handed to expectInput() as the prompt a report is to ask with, so
// their line breaks are part of the expectation. The lines here are parted by \n alone, while
// kFormat below uses \r\n.
const QString kTrialPrompt = QStringLiteral(
    "Report Type :\n1 - With Opening Balance\n2 - Without Opening Balance\n3 - Only Opening Balance");
const QString kFormat = QStringLiteral("Enter Report Format\r\n'C' - Concise, 'D' - Detailed");
const QString kSchedules = QStringLiteral("Print Schedules ? (Y/N)");
// The third question of a statement names the statement it belongs to; the tests choose between
// these two texts by their balanceSheet flag.
const QString kComparativeBs = QStringLiteral("Comparative B/S ? (Y/N)");
const QString kComparativePnl = QStringLiteral("Comparative PNL ? (Y/N)");

// One request in the "New" style, the viewer recording what it is handed.
struct Run : template_request::Request {
    // The owner lines are in mixed case here, while ledgerRowsAndFormulas() and statements()
    // expect them in capitals, so those tests cover the change of case as well. The named
    // initializers must follow the order in which Options declares its members; style, page size
    // and line lengths keep their defaults. The engine holds pointers to the doubles inside this
    // same object, so a Run is to be used where it was made and not copied.
    explicit Run(const QString& db, const QString& reportFolder, int header = 1)
        : template_request::Request(db, {.reportFolder = reportFolder,
                                         .header = header,
                                         .owner = {QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                                                     QStringLiteral("Fort"), QStringLiteral("Mumbai")}}) {
        // Set after the base constructor has given the engine a pointer to host; the object is the
        // same, so the name is there before a test calls invoke().
        host.computer = QStringLiteral("WS1");
    }
    // The one report shown, as its template lays it out (prepare run).
    TemplateReport prepared() const {
        // Works on a copy, so the recorded report stays as the viewer received it and a test can
        // look at both states. constFirst() needs a recorded report; callers check shown.size()
        // first.
        TemplateReport r = viewer.shown.constFirst();
        const TemplateDef* def = findTemplate(r.templateFile);
        // A report whose template is not found, or has no prepare step, comes back as it was
        // recorded, without the columns that step would add.
        if (def && def->prepare) def->prepare(r);
        return r;
    }
};

// Null and an empty text give the same empty cell, so rowsOf() does not tell them apart.
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Rows as "column=value|..." over the columns named, sorted.
QStringList rowsOf(const TemplateReport& r, const QStringList& columns, bool sorted = true) {
    // Turns rows into plain texts so that a failed QCOMPARE on two string lists can name the row
    // that differs. The cells follow the order of the columns argument, not that of the report.
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) {
        QStringList parts;
        for (const QString& c : columns) {
            const QVariant v = r.value(i, c);
            // A value held as a double gets two decimals, so 1000 reads "1000.00"; a value of
            // another type keeps its own text. That is why the closing row in
            // interestRowsAndFormulas() is expected with "0|0" and the other rows with "0.00".
            parts << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : text(v));
        }
        out << parts.join(u'|');
    }
    // The sort is by text, starting with the first column named, and expected lists must be
    // written in that order. With TID first, opening rows come before postings, but 05/04 and
    // 07/04 are compared as characters, not as dates. Callers that test the order of the rows pass
    // false.
    if (sorted) out.sort();
    return out;
}

// The codes form a set, so an account with several rows of the kind counts once: B02 has two
// postings in the ledger period and gives one entry. In the ledger, TID 1 marks opening rows and
// TID 2 postings.
QSet<QString> codesOf(const TemplateReport& r, int tid) {
    QSet<QString> codes;
    for (int i = 0; i < r.rows.size(); ++i)
        if (r.value(i, QStringLiteral("TID")).toInt() == tid) codes << r.value(i, QStringLiteral("PtyCode")).toString();
    return codes;
}

QString fixture(const QString& relative) {
    // QUILLON_FIXTURES must be defined as a quoted string literal, since it is joined to
    // "/reports/" when the code is compiled. The relative path starts without a slash.
    return QStringLiteral(QUILLON_FIXTURES "/reports/") + relative;
}

double number(const QString& amount) {
    // Text that is not a number gives 0 without an error, and so does an amount with thousands
    // commas, so callers compare counts or figures that would show it.
    return amount.toDouble();
}

// The text report's closing balance of each account (credit positive), read
// from its expected file: the bold account heading, then "CLOSING BALANCE".
QHash<QString, double> closingBalances(const QString& expectedFile) {
    // A file that cannot be read gives an empty text and so an empty result, not an error; callers
    // must check the number of entries before trusting a comparison.
    QHash<QString, double> closing;
    QString account;
    // The literal is split after \x1b because E is itself a hex digit: written in one piece, the
    // escape would take the E as part of its number. The pattern captures the first word after the
    // code, which is the account code.
    static const QRegularExpression heading(QStringLiteral("^\x1b" "E(\\S+)\\s"));
    static const QRegularExpression balance(QStringLiteral("CLOSING BALANCE\\s+(\\S+) (CR|DR)"));
    for (const QString& line : QString::fromLatin1(readAll(expectedFile)).split(QStringLiteral("\r\n"))) {
        // The balance is looked for before the heading, and it belongs to the heading read last. A
        // line "CLOSING BALANCE 1000.00 DR" is stored as -1000, the same amount with CR as 1000,
        // which is the sign of the template's Balance column.
        const QRegularExpressionMatch b = balance.match(line);
        if (b.hasMatch()) {
            closing.insert(account, number(b.captured(1)) * (b.captured(2) == QLatin1String("CR") ? 1 : -1));
            continue;
        }
        const QRegularExpressionMatch h = heading.match(line);
        // A bold line about a balance starts with the same code as a heading; without this test
        // the word OPENING or CLOSING would be taken for an account. Another bold line may still
        // set the account, but that matters only if a balance follows before the next heading.
        if (h.hasMatch() && !line.contains(QLatin1String("BALANCE"))) account = h.captured(1);
    }
    return closing;
}

// The numbers of the text report's lines that begin with prefix, by account
// heading (the interest report's "TOTAL" line: debit, credit, interest).
QHash<QString, QList<double>> totalsByAccount(const QString& expectedFile) {
    // Walks the file as closingBalances() does, keeping the latest heading as the owner of the
    // figures that follow; a second total under one heading would replace the first.
    QHash<QString, QList<double>> totals;
    QString account;
    static const QRegularExpression heading(QStringLiteral("^\x1b" "E(\\S+)\\s"));
    for (const QString& line : QString::fromLatin1(readAll(expectedFile)).split(QStringLiteral("\r\n"))) {
        // Only a line with TOTAL in its very first column counts, with no printer code or space
        // before it.
        if (line.startsWith(QLatin1String("TOTAL"))) {
            QList<double> values;
            // The 5 skips the word TOTAL. A line "TOTAL 6000.00 11000.00 175.89" gives the list
            // 6000, 11000, 175.89. A part that is no number is still added, as 0, so stray text
            // makes the list longer than the three values the caller insists on.
            for (const QString& part : line.mid(5).split(u' ', Qt::SkipEmptyParts)) values << number(part);
            totals.insert(account, values);
            continue;
        }
        const QRegularExpressionMatch h = heading.match(line);
        if (h.hasMatch() && !line.contains(QLatin1String("BALANCE"))) account = h.captured(1);
    }
    return totals;
}

// The amounts of the text report's first line that begins with prefix
// (after trimming).
QList<double> amountsOfLine(const QString& expectedFile, const QString& prefix) {
    // Exactly two decimals are required, so schedule letters, years and other whole numbers on the
    // line are passed over. A minus sign counts only when it stands directly before the digits.
    static const QRegularExpression amount(QStringLiteral("-?\\d+\\.\\d\\d"));
    for (QString line : QString::fromLatin1(readAll(expectedFile)).split(QStringLiteral("\r\n"))) {
        // The printer codes are taken out first, because a bold line begins with one and would
        // fail the prefix test. Both literals are split for the reason given in closingBalances(),
        // F being a hex digit too.
        line.remove(QStringLiteral("\x1b" "E")).remove(QStringLiteral("\x1b" "F"));
        if (!line.trimmed().startsWith(prefix)) continue;
        QList<double> values;
        auto it = amount.globalMatch(line);
        while (it.hasNext()) values << number(it.next().captured());
        // The first matching line decides, even if it holds no amount. The prefix "TOTAL" also
        // fits "TOTAL OF ASSET", so a caller after one group's line has to give the longer text.
        return values;
    }
    // No such line, or no readable file, gives an empty list; a comparison with a list that has
    // figures then fails.
    return {};
}

// Sum of a column over the rows, optionally of one value of another column.
double sumOf(const TemplateReport& r, const QString& column, const QString& whereColumn = {},
             const QString& whereValue = {}) {
    // A null or empty cell converts to 0 and adds nothing, which lets the closing row's empty
    // Interest pass through the sum. The filter compares text, so whereValue has to be written as
    // the cell prints.
    double total = 0;
    for (int i = 0; i < r.rows.size(); ++i)
        if (whereColumn.isEmpty() || r.value(i, whereColumn).toString() == whereValue)
            total += r.value(i, column).toDouble();
    // Rounds to two decimals so that small binary errors of the additions do not reach the
    // comparison: 29.59 + 46.03 + 100.27 is rounded to 17589 hundredths and gives the same double
    // as reading "175.89" from the text.
    return qRound64(total * 100) / 100.0;
}


} // namespace

// Qt Test runs initTestCase() once, then the private slots in order, calling each "_data" slot
// first and its partner once per row. The tests share the two year databases made at the start and
// only ask for reports on them. A test that needs other contents makes its own:
// failureIsReported() a broken copy, the statement tests a data folder for themselves.
class TestFinanceTemplates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void ledgerRowsAndFormulas();
    void ledgerPartyFilter_data();
    void ledgerPartyFilter();
    void ledgerClosingBalancesAgreeWithTheText_data();
    void ledgerClosingBalancesAgreeWithTheText();

    void trialBalance_data();
    void trialBalance();
    void trialBalanceOnePartyControlRow();
    void trialBalanceCancelEnds();

    void interestRowsAndFormulas();
    void interestAgreesWithTheText_data();
    void interestAgreesWithTheText();
    void interestQuestions_data();
    void interestQuestions();
    void interestCancelEnds_data();
    void interestCancelEnds();
    void failureIsReported_data();
    void failureIsReported();

    void statements_data();
    void statements();
    void statementTotalsAgreeWithTheText_data();
    void statementTotalsAgreeWithTheText();
    void statementQuestions_data();
    void statementQuestions();
    void statementFailureIsReported();

    void renderedPage_data();
    void renderedPage();

private:
    // The path is only named, and no code in this class creates the folder. Because it is not
    // empty, Request sets it on the engine, which is then not left with the installation's folder.
    QString reportFolder() const { return m_dir.filePath(QStringLiteral("Report")); }
    // Deletes its folder when the test object goes, so the databases in it last for the whole run,
    // across tests and data rows.
    QTemporaryDir m_dir;
    QString m_finance;
    QString m_interest;
};

void TestFinanceTemplates::initTestCase() {
    // A failure in this slot makes Qt Test skip the test functions, so they need not check the
    // folder or the databases again.
    QVERIFY(m_dir.isValid());
    m_finance = m_dir.filePath(QStringLiteral("F0108-09.db"));
    financefixture::makeFinanceFixture(m_finance);
    m_interest = m_dir.filePath(QStringLiteral("interest.db"));
    makeInterestYear(m_interest);
}

// --- statement of accounts ---------------------------------------------------

// The opening rows (postings before the period and every opening-book
// posting, netted into a debit or a credit) and the postings of the period
// outside the opening book; then the template's order and running balance.
void TestFinanceTemplates::ledgerRowsAndFormulas() {
    // No answer is scripted for the ledger, as it is a report without questions;
    // failureIsReported() likewise expects a single message from it.
    Run run(m_finance, reportFolder());
    QVERIFY(run.invoke(QStringLiteral("PartyLedger"), {QStringLiteral("A01-B02"), QStringLiteral("05/04/2008"),
                                                       QStringLiteral("30/04/2008"), QStringLiteral("Disp_PtyLdgr")}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // QCOMPARE leaves the function when it fails, so first() below is not reached with an empty
    // list. The same check stands before each use of a recorded report.
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& shown = run.viewer.shown.first();
    QCOMPARE(shown.templateFile, QStringLiteral("zptyldgr.rpt"));
    QCOMPARE(shown.columns, (QStringList{"TID", "TrnDt", "Type", "SrNo", "BookCode", "AcShrt", "SettCode", "PtyCode",
                                         "PtyName", "Description", "Debit", "Credit"}));
    // A posting between two customers appears once for each: the journal of 15/04 is a debit of
    // 300 for A01 and a credit of 300 for B02. The bill has no AcShrt, hence the empty cell in its
    // row.
    QCOMPARE(rowsOf(shown, {"TID", "TrnDt", "Type", "SrNo", "BookCode", "AcShrt", "PtyCode", "Debit", "Credit"}),
             (QStringList{
                 "1|05/04/2008|||||A01|1000.00|0.00",
                 "1|05/04/2008|||||B02|0.00|800.00",
                 "2|07/04/2008|Rcpt|0407010|CASH|Csh|A01|0.00|700.00",
                 "2|10/04/2008|Rcpt|0410010|HDFC|Hdfc01|B02|0.00|2500.00",
                 "2|15/04/2008|Jrnl|0415010|JRNL|Jrnl|A01|300.00|0.00",
                 "2|15/04/2008|Jrnl|0415010|JRNL|Jrnl|B02|0.00|300.00",
                 "2|20/04/2008|Bill|B1|NSE-FO||A01|250.75|0.00",
             }));
    QCOMPARE(shown.formulaText(QStringLiteral("title")), QStringLiteral("STATEMENT OF ACCOUNTS"));
    QCOMPARE(shown.formulaText(QStringLiteral("subtitle")), QStringLiteral("PERIOD FROM 05/04/2008 TO 30/04/2008"));
    QCOMPARE(shown.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));

    const TemplateReport prepared = run.prepared();
    // The balance is credit less debit and starts afresh for each account. A01: -1000 + 700 =
    // -300, - 300 = -600, - 250.75 = -850.75. B02: 800 + 2500 = 3300, + 300 = 3600. The rows are
    // left unsorted, since a running balance only makes sense in the template's own order.
    QCOMPARE(rowsOf(prepared, {"PtyCode", "TID", "TrnDt", "Balance"}, false),
             (QStringList{"A01|1|05/04/2008|-1000.00", "A01|2|07/04/2008|-300.00", "A01|2|15/04/2008|-600.00",
                          "A01|2|20/04/2008|-850.75", "B02|1|05/04/2008|800.00", "B02|2|10/04/2008|3300.00",
                          "B02|2|15/04/2008|3600.00"}));
}

// The party filter, always bound, restricts both parts of the listing; an
// account without postings before the period has no opening row.
void TestFinanceTemplates::ledgerPartyFilter_data() {
    // "opening" holds the codes expected among the TID 1 rows, "postings" those among the TID 2
    // rows.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("opening");
    QTest::addColumn<QStringList>("postings");
    // Both ends of a range belong to it: A01 and B02 are each expected.
    QTest::newRow("range") << "A01-B02" << QStringList{"A01", "B02"} << QStringList{"A01", "B02"};
    // The space after the comma is not part of the code. C03 is the account without an opening
    // row; it appears among the postings alone.
    QTest::newRow("list") << "A01, C03" << QStringList{"A01"} << QStringList{"A01", "C03"};
    QTest::newRow("pattern") << "B*" << QStringList{"B02"} << QStringList{"B02"};
    // The apostrophe has to reach the database as part of the value: no account has that code, so
    // the report is still shown, without rows, and there is no error message.
    QTest::newRow("quote is a value") << "A0'1" << QStringList{} << QStringList{};
}

void TestFinanceTemplates::ledgerPartyFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, opening);
    QFETCH(QStringList, postings);
    Run run(m_finance, reportFolder());
    QVERIFY(run.invoke(QStringLiteral("PartyLedger"), {filter, QStringLiteral("05/04/2008"),
                                                       QStringLiteral("30/04/2008"), QStringLiteral("Disp_PtyLdgr")}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    // Whole sets are compared, so an account that the filter should have kept out fails the test
    // just as a missing one does.
    QCOMPARE(codesOf(run.viewer.shown.first(), 1), QSet<QString>(opening.begin(), opening.end()));
    QCOMPARE(codesOf(run.viewer.shown.first(), 2), QSet<QString>(postings.begin(), postings.end()));
}

// Each account's last running balance is the text ledger's closing balance;
// a book's postings count from the book's side as well.
void TestFinanceTemplates::ledgerClosingBalancesAgreeWithTheText_data() {
    // textCase is the folder under ledger/ whose expected file gives the balances. The filter must
    // pick the same accounts as that file, because the two tables are compared whole.
    QTest::addColumn<QString>("textCase");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("state");
    QTest::newRow("party") << "party" << "" << "Disp_PtyLdgr";
    QTest::newRow("general") << "general" << "CASH, RENT" << "Disp_GnrLdgr";
}

void TestFinanceTemplates::ledgerClosingBalancesAgreeWithTheText() {
    QFETCH(QString, textCase);
    QFETCH(QString, filter);
    QFETCH(QString, state);
    const QHash<QString, double> expected =
        closingBalances(fixture(QStringLiteral("ledger/") + textCase + QStringLiteral("/expected.txt")));
    // Guards against an empty comparison: an unreadable file or a changed heading would give no
    // balances at all.
    QVERIFY(expected.size() >= 2);
    Run run(m_finance, reportFolder());
    QVERIFY(run.invoke(QStringLiteral("PartyLedger"),
                       {filter, QStringLiteral("05/04/2008"), QStringLiteral("30/04/2008"), state}));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport r = run.prepared();
    // insert() replaces an earlier value, so what stays for each account is the balance of its
    // last row. This relies on prepared() giving the rows in the template's order.
    QHash<QString, double> closing;
    for (int i = 0; i < r.rows.size(); ++i)
        closing.insert(r.value(i, QStringLiteral("PtyCode")).toString(), r.value(i, QStringLiteral("Balance")).toDouble());
    // QHash compares its values with ==, without the tolerance QCOMPARE has for single doubles, so
    // the template's balance must be the very double that the printed amount reads as.
    QCOMPARE(closing, expected);
}

// --- trial balance -----------------------------------------------------------

// Each answer's title and rows; the template's debit and credit totals are
// the text trial balance's on the same question.
void TestFinanceTemplates::trialBalance_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("textCase");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    // Each row reads code, debit, credit, with the side not used left empty. The figures tie in
    // with the next two cases: A01 has 1500.00 debit at opening and 649.25 credit since, leaving
    // 850.75 debit; B02 has 800.00 and 2800.00 credit, together 3600.00.
    QTest::newRow("party, with opening") << "Disp_PtyLdgrSumm" << "1" << "party-with"
                                         << "PARTY LEDGER TRAIL BALANCE"
                                         << QStringList{"C03|849.50|", "A01|850.75|", "B02||3600.00"};
    // C03 has the same 849.50 debit as in the case with opening, as it has no opening balance; for
    // the same reason it is absent from the next case.
    QTest::newRow("party, without opening") << "Disp_PtyLdgrSumm" << "2" << "party-without"
                                            << "PARTY LEDGER TRAIL BALANCE (WITHOUT OPENING BAL.)"
                                            << QStringList{"C03|849.50|", "A01||649.25", "B02||2800.00"};
    QTest::newRow("party, only opening") << "Disp_PtyLdgrSumm" << "3" << "party-only"
                                         << "PARTY LEDGER TRAIL BALANCE (ONLY OPENING BAL.)"
                                         << QStringList{"A01|1500.00|", "B02||800.00"};
    // An answer that is none of 1, 2 and 3 is accepted and gives the title without an addition.
    // The empty row list makes the test skip the row comparison, so this case rests on the title
    // and the totals.
    QTest::newRow("general, any other answer") << "Disp_GnrLdgr" << "x" << "general"
                                               << "GENERAL LEDGER TRAIL BALANCE" << QStringList{};
}

void TestFinanceTemplates::trialBalance() {
    QFETCH(QString, state);
    QFETCH(QString, answer);
    QFETCH(QString, textCase);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    Run run(m_finance, reportFolder());
    // The answer has to be in place before invoke(), which asks the question while it runs.
    run.prompter.expectInput(kTrialPrompt, answer);
    QVERIFY(run.invoke(QStringLiteral("TrailBalance"),
                       {QString(), QString(), QStringLiteral("30/04/2008"), state}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& shown = run.viewer.shown.first();
    QCOMPARE(shown.templateFile, QStringLiteral("ztrailbal.rpt"));
    // The report is handed over with one signed net amount; the Debit and Credit columns read
    // further down come from the template's prepare step.
    QCOMPARE(shown.columns, (QStringList{"PGroup", "PtyCode", "PtyName", "NetAmt"}));
    QCOMPARE(shown.formulaText(QStringLiteral("title")), title);
    QCOMPARE(shown.formulaText(QStringLiteral("subtitle")), QStringLiteral("AS ON DATE : 30/04/2008"));

    const TemplateReport r = run.prepared();
    // An empty list in the data means "not compared here", not "no rows expected".
    if (!rows.isEmpty()) {
        QStringList actual;
        for (int i = 0; i < r.rows.size(); ++i) {
            auto cell = [&](const QString& c) {
                const double v = r.value(i, c).toDouble();
                // A zero side prints as nothing, so A01 at 850.75 debit reads "A01|850.75|".
                return v == 0 ? QString() : QString::number(v, 'f', 2);
            };
            actual << r.value(i, QStringLiteral("PtyCode")).toString() + u'|' + cell(QStringLiteral("Debit")) + u'|'
                          + cell(QStringLiteral("Credit"));
        }
        // Compared without sorting: the order of the accounts is part of what the case states.
        QCOMPARE(actual, rows);
    }
    const QList<double> textTotals = amountsOfLine(
        fixture(QStringLiteral("trialbalance/") + textCase + QStringLiteral("/expected.txt")), QStringLiteral("TOTAL"));
    // Must come before the two indexed reads below, since amountsOfLine() gives an empty list when
    // the line or the file is not there.
    QCOMPARE(textTotals.size(), 2);
    QCOMPARE(sumOf(r, QStringLiteral("Debit")), textTotals[0]);
    QCOMPARE(sumOf(r, QStringLiteral("Credit")), textTotals[1]);
}

// Every customer together is one "PARTY CONTROL A/C." row; books have none.
void TestFinanceTemplates::trialBalanceOnePartyControlRow() {
    // The control amount follows from the party trial balance of the same date: 3600.00 credit for
    // B02 less 850.75 for A01 and 849.50 for C03 is 1899.75, positive because credit counts as
    // positive.
    Run run(m_finance, reportFolder());
    run.prompter.expectInput(kTrialPrompt, QStringLiteral("1"));
    QVERIFY(run.invoke(QStringLiteral("TrailBalance"),
                       {QString(), QString(), QStringLiteral("30/04/2008"), QStringLiteral("Disp_GnrLdgr")}));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& shown = run.viewer.shown.first();
    QStringList control;
    QStringList codes;
    for (int i = 0; i < shown.rows.size(); ++i) {
        codes << shown.value(i, QStringLiteral("PtyCode")).toString();
        // In the general ledger each row is expected in the one group, the control row included.
        QCOMPARE(shown.value(i, QStringLiteral("PGroup")).toString(), QStringLiteral("ZBOOK"));
        if (codes.last() == QLatin1String("ZPCTRL"))
            control << shown.value(i, QStringLiteral("PtyName")).toString() + u'|'
                           + QString::number(shown.value(i, QStringLiteral("NetAmt")).toDouble(), 'f', 2);
    }
    // The whole list is compared, so a second control row would fail as well as a wrong amount.
    QCOMPARE(control, QStringList{QStringLiteral("PARTY CONTROL A/C.|1899.75")});
    // The customers must not be listed beside the row that sums them up, or their amounts would
    // count twice; the journal and opening books are not listed either.
    for (const char* notListed : {"A01", "B02", "C03", "JRNL", "OPBK"}) QVERIFY(!codes.contains(QLatin1String(notListed)));
}

void TestFinanceTemplates::trialBalanceCancelEnds() {
    Run run(m_finance, reportFolder());
    // std::nullopt stands for a cancelled question, as distinct from an empty answer, which is a
    // QString.
    run.prompter.expectInput(kTrialPrompt, std::nullopt);
    // invoke() still returns true: giving up at the question is a normal end of the call, and only
    // the empty viewer shows it.
    QVERIFY(run.invoke(QStringLiteral("TrailBalance"),
                       {QString(), QString(), QStringLiteral("30/04/2008"), QStringLiteral("Disp_GnrLdgr")}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(run.viewer.shown.isEmpty());
}

// --- interest report ---------------------------------------------------------

void TestFinanceTemplates::interestRowsAndFormulas() {
    // The expected interest is balance x rate x days / 365: for C01 10000 x 12% x 9 / 365 = 29.59,
    // 7000 over 20 days gives 46.03 and 5000 over 61 days 100.27. Of two postings on one day the
    // first has 0 days and earns nothing. C04 owes 700 for all 90 days, so its interest is
    // negative, -20.71.
    Run run(m_interest, reportFolder());
    // The rate comes first, then the option; the script follows the order in which the report
    // asks.
    run.prompter.expectInput(kRate, QStringLiteral("12")).expectInput(kOption, QStringLiteral("B"));
    QVERIFY(run.invoke(QStringLiteral("IntrestCalc"),
                       {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QStringLiteral("C01,C04")}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& shown = run.viewer.shown.first();
    QCOMPARE(shown.templateFile, QStringLiteral("zintcalc.rpt"));
    // Only C01 has a closing row (TID 3) in the data handed over. The matching line for C04
    // appears only after the prepare step, as the comparison at the end of this test shows.
    QCOMPARE(rowsOf(shown, {"TID", "TrnDt", "Type", "BookCode", "AcShrt", "PtyCode", "Debit", "Credit"}),
             (QStringList{
                 "1|01/04/2008|Jrnl|OPB|OPNG|C01|0.00|10000.00",
                 "1|01/04/2008|Jrnl|OPB|OPNG|C04|700.00|0.00",
                 "2|10/04/2008|Pymt|CASH|CSH|C01|4000.00|0.00",
                 "2|10/04/2008|Rcpt|CASH|CSH|C01|0.00|1000.00",
                 "2|30/04/2008|Bill|BILL|BIL|C01|2000.00|0.00",
                 "3|30/06/2008||ZJE003|CLNG|C01|0|0",
             }));
    const Formulas expected = {
        {"title", FormulaValue::ofText("CLIENTWS INTEREST REPORT")},
        {"subtitle", FormulaValue::ofText("AS ON DATE : 30/06/2008")},
        {"interest_rate", FormulaValue::ofNumber(12)},
        {"interest_flag", FormulaValue::ofNumber(0)},
        {"zstartdt", FormulaValue::ofText("01/04/2008")},
        {"zenddt", FormulaValue::ofText("30/06/2008")},
    };
    // Only the formulas named above are compared; further ones in the report do not fail the test.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(shown.formulas.value(it.key()), it.value());

    // The template's lines: balance, days to the next line, interest; the
    // account without a closing row ends at its balance at the period's end.
    QCOMPARE(rowsOf(run.prepared(), {"PtyCode", "TID", "TrnDt", "Debit", "Credit", "Balance", "Days", "Interest"},
                    false),
             (QStringList{
                 "C01|1|01/04/2008|0.00|10000.00|10000.00|9|29.59",
                 "C01|2|10/04/2008|4000.00|0.00|6000.00|0|0.00",
                 "C01|2|10/04/2008|0.00|1000.00|7000.00|20|46.03",
                 "C01|2|30/04/2008|2000.00|0.00|5000.00|61|100.27",
                 "C01|3|30/06/2008|0.00|0.00|5000.00||",
                 "C04|1|01/04/2008|700.00|0.00|-700.00|90|-20.71",
                 "C04|3|30/06/2008|0.00|0.00|-700.00||",
             }));
}

// The template's interest, totals and closing balances are the text interest
// report's, account by account, on the same postings and answers: client
// accounts and a book (the cash book, on the book side of its postings).
void TestFinanceTemplates::interestAgreesWithTheText_data() {
    // "accounts" is the number of headings with a total in the text file, checked so that the loop
    // over them cannot pass by having nothing to do.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("textCase");
    QTest::addColumn<int>("accounts");
    QTest::newRow("clients") << "C0*" << "period" << 6;
    QTest::newRow("cash book") << "CASH" << "book-side" << 1;
}

void TestFinanceTemplates::interestAgreesWithTheText() {
    QFETCH(QString, filter);
    QFETCH(QString, textCase);
    QFETCH(int, accounts);
    Run run(m_interest, reportFolder());
    // The option is given in lower case here and as "B" in interestRowsAndFormulas(); both mean
    // the same choice.
    run.prompter.expectInput(kRate, QStringLiteral("12")).expectInput(kOption, QStringLiteral("b"));
    QVERIFY(run.invoke(QStringLiteral("IntrestCalc"), {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), filter}));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport r = run.prepared();
    const QString textFile = fixture(QStringLiteral("interest/") + textCase + QStringLiteral("/expected.txt"));
    const QHash<QString, QList<double>> totals = totalsByAccount(textFile);
    const QHash<QString, double> closing = closingBalances(textFile);
    // The count is taken from the text side. The loop below then asks the template for each of
    // these accounts, and a code it does not have would sum to 0 and fail against the text's
    // figures.
    QCOMPARE(totals.size(), accounts);
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        const QString& code = it.key();
        // Ensures that the indexes 0 to 2 exist, and names the account, which the comparisons
        // below do not do.
        QVERIFY2(it.value().size() == 3, qPrintable(code));
        QCOMPARE(sumOf(r, QStringLiteral("Debit"), QStringLiteral("PtyCode"), code), it.value()[0]);
        QCOMPARE(sumOf(r, QStringLiteral("Credit"), QStringLiteral("PtyCode"), code), it.value()[1]);
        QCOMPARE(sumOf(r, QStringLiteral("Interest"), QStringLiteral("PtyCode"), code), it.value()[2]);
        // Each matching row overwrites the value, so the account's last row in template order
        // remains, which carries the closing balance.
        double last = 0;
        for (int i = 0; i < r.rows.size(); ++i)
            if (r.value(i, QStringLiteral("PtyCode")).toString() == code)
                last = r.value(i, QStringLiteral("Balance")).toDouble();
        QCOMPARE(last, closing.value(code));
    }
}

// The rate is asked until it is a number not above 100 (100 itself is
// taken); the option until it is D, C or B in any case.
void TestFinanceTemplates::interestQuestions_data() {
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("flag");
    // Three answers are refused before 100 is taken: one above the limit, an empty one and one
    // that is no number. The flag is -1 for D, 0 for B and 1 for C.
    QTest::newRow("100.5 again, 100 taken; d is D") << QStringList{"100.5", "", "abc", "100"} << QStringList{"d"}
                                                   << 100.0 << -1.0;
    // The "x" is refused and the option asked again, without going back to the rate.
    QTest::newRow("credit") << QStringList{"9.5"} << QStringList{"x", "C"} << 9.5 << 1.0;
    // There is no lower limit: a negative rate is taken and handed on with its sign.
    QTest::newRow("both") << QStringList{"-2"} << QStringList{"b"} << -2.0 << 0.0;
}

void TestFinanceTemplates::interestQuestions() {
    QFETCH(QStringList, rates);
    QFETCH(QStringList, options);
    QFETCH(double, rate);
    QFETCH(double, flag);
    Run run(m_interest, reportFolder());
    // All rates are scripted before the first option, as the report settles the rate before it
    // goes on.
    for (const QString& a : rates) run.prompter.expectInput(kRate, a);
    for (const QString& a : options) run.prompter.expectInput(kOption, a);
    QVERIFY(run.invoke(QStringLiteral("IntrestCalc"),
                       {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QStringLiteral("C01")}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    QCOMPARE(run.viewer.shown.first().formulas.value(QStringLiteral("interest_rate")), FormulaValue::ofNumber(rate));
    QCOMPARE(run.viewer.shown.first().formulas.value(QStringLiteral("interest_flag")), FormulaValue::ofNumber(flag));
}

// Cancel at either question ends the report: nothing shown, no message.
void TestFinanceTemplates::interestCancelEnds_data() {
    QTest::addColumn<bool>("atRate");
    QTest::newRow("rate") << true;
    QTest::newRow("option") << false;
}

void TestFinanceTemplates::interestCancelEnds() {
    QFETCH(bool, atRate);
    Run run(m_interest, reportFolder());
    if (atRate) {
        // Nothing is scripted for the option, since a cancel at the rate must end the report
        // before that question.
        run.prompter.expectInput(kRate, std::nullopt);
    } else {
        run.prompter.expectInput(kRate, QStringLiteral("12")).expectInput(kOption, std::nullopt);
    }
    QVERIFY(run.invoke(QStringLiteral("IntrestCalc"),
                       {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QString()}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(run.viewer.shown.isEmpty());
}

// A step that fails is reported with the database's text (critical) and no
// viewer opens.
void TestFinanceTemplates::failureIsReported_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("prompts");  // prompt, answer, ...
    // This report asks nothing, so its list of prompts is empty and the error message is the only
    // thing the prompter should record.
    QTest::newRow("statement of accounts") << "PartyLedger"
                                           << QStringList{"", "01/04/2008", "30/06/2008", "Disp_PtyLdgr"}
                                           << QStringList{};
    QTest::newRow("trial balance") << "TrailBalance" << QStringList{"", "", "30/06/2008", "Disp_GnrLdgr"}
                                   << QStringList{kTrialPrompt, "1"};
    QTest::newRow("interest") << "IntrestCalc" << QStringList{"01/04/2008", "30/06/2008", ""}
                              << QStringList{kRate, "12", kOption, "B"};
}

void TestFinanceTemplates::failureIsReported() {
    QFETCH(QString, member);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, prompts);
    const QString broken = m_dir.filePath(QStringLiteral("broken.db"));
    // The broken database is made by the first row and used again by the next ones, as m_dir
    // outlives them. It is a full interest year without its Ledger table, so the questions can
    // still be asked and the failure comes only when the postings are read.
    if (!QFile::exists(broken)) {
        makeInterestYear(broken);
        Database db;
        db.open(broken);
        db.exec(QStringLiteral("DROP TABLE Ledger"));
    }
    Run run(broken, reportFolder());
    // Takes the list in pairs of prompt and answer; the bound i + 1 keeps the second read inside
    // the list and makes an empty list a loop without turns.
    for (int i = 0; i + 1 < prompts.size(); i += 2) run.prompter.expectInput(prompts[i], prompts[i + 1]);
    QVariantList args;
    for (const QString& a : arguments) args << a;
    // The call itself succeeds even though the report fails; the failure is told through the
    // prompter.
    QVERIFY(run.invoke(member, args));
    const auto& shown = run.prompter.shown();
    // shown() records questions as well as messages. The interest report with its two questions
    // must therefore end at 2 + 1 = 3 entries, the last being the error.
    QCOMPARE(shown.size(), prompts.size() / 2 + 1);
    QCOMPARE(shown.last().icon, Icon::Critical);
    // The name of the dropped table must be in the message, which ties it to this failure and not
    // to some other one.
    QVERIFY2(shown.last().text.contains(QStringLiteral("Ledger")), qPrintable(shown.last().text));
    QVERIFY(run.viewer.shown.isEmpty());
}

// --- profit and loss account and balance sheet --------------------------------

// The rows of the statement's tree, as the template lays them out, and their
// group totals equal to the text statement's "TOTAL OF" lines.
void TestFinanceTemplates::statements_data() {
    // The answers are, in order, format, schedules and comparative. Each shown row reads side,
    // name, schedule letter, amount and the previous year's amount, the last left empty in a
    // report that is not comparative.
    QTest::addColumn<bool>("balanceSheet");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("textFile");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shownRows");
    // Both sides add up to the same total: 6950 + 400 + 1500 = 8850 for the assets, and 6000 + 500
    // + 1850 + 500 = 8850 for the liabilities.
    QTest::newRow("balance sheet, concise")
        << true << QStringList{"C", "Y", "N"} << "bs-concise.txt" << "BALANCE SHEET"
        << QStringList{"ASSET|CURRENT ASSETS|A|6950.00|", "ASSET|Furniture||400.00|",
                       "ASSET|SUNDRY DEBITORS|B|1500.00|", "ASSET|TOTAL OF ASSET||8850.00|",
                       "LIABILITY|CAPITAL ACCOUNT|D|6000.00|", "LIABILITY|PREVIOUS YEAR PROFIT & LOSS||500.00|",
                       "LIABILITY|PROFIT & LOSS A/C.||1850.00|", "LIABILITY|SUNDRY CREDITORS|E|500.00|",
                       "LIABILITY|TOTAL OF LIABILITY||8850.00|"};
    // The previous year's totals are the top groups' own: Old Deposit (1000),
    // an account of that year alone, counts in "TOTAL OF ASSET" though it
    // has no line (4600 + 0 + 900 shown, 6500 in all).
    QTest::newRow("balance sheet, concise, comparative")
        << true << QStringList{"C", "Y", "Y"} << "bs-comparative.txt" << "BALANCE SHEET (COMPARATIVE)"
        << QStringList{"ASSET|CURRENT ASSETS|A|6950.00|4600.00", "ASSET|Furniture||400.00|0.00",
                       "ASSET|SUNDRY DEBITORS|B|1500.00|900.00", "ASSET|TOTAL OF ASSET||8850.00|6500.00",
                       "LIABILITY|CAPITAL ACCOUNT|D|6000.00|6000.00",
                       "LIABILITY|PREVIOUS YEAR PROFIT & LOSS||500.00|0.00",
                       "LIABILITY|PROFIT & LOSS A/C.||1850.00|500.00", "LIABILITY|SUNDRY CREDITORS|E|500.00|0.00",
                       "LIABILITY|TOTAL OF LIABILITY||8850.00|6500.00"};
    // An empty answer to the comparative question counts as yes, as the title shows. The group
    // totals do not depend on the format, so the detailed report can be checked against the text
    // file of the concise one.
    QTest::newRow("balance sheet, detailed, comparative on an empty answer")
        << true << QStringList{"d", "N", ""} << "bs-comparative.txt" << "BALANCE SHEET (COMPARATIVE)" << QStringList{};
    // The amounts give the profit that the balance sheet shows: 3500 + 150 = 3650 income less 800
    // + 1000 = 1800 expenses is 1850.
    QTest::newRow("profit and loss, detailed")
        << false << QStringList{"d", "N", "n"} << "pnl-detailed.txt" << "PROFIT AND LOSS ACCOUNT"
        << QStringList{"INCOME|Brokerage Received||3500.00|", "INCOME|Interest Received||150.00|",
                       "INCOME|TOTAL OF INCOME||3650.00|", "EXPENSE|Office Rent||800.00|",
                       "EXPENSE|Salaries||1000.00|", "EXPENSE|TOTAL OF EXPENSE||1800.00|"};
    QTest::newRow("profit and loss, comparative")
        << false << QStringList{"C", "Y", "Y"} << "pnl-comparative.txt" << "PROFIT AND LOSS ACCOUNT (COMPARATIVE)"
        << QStringList{};
}

void TestFinanceTemplates::statements() {
    QFETCH(bool, balanceSheet);
    QFETCH(QStringList, answers);
    QFETCH(QString, textFile);
    QFETCH(QString, title);
    QFETCH(QStringList, shownRows);
    // Declared before run, so that run is destroyed first and the folder is removed only after the
    // engine using it is gone. Each data row gets a folder of its own.
    QTemporaryDir data;
    statements_fixture::makeDataFolder(data.path());
    Run run(data.filePath(statements_fixture::kCurrentFile), reportFolder());
    run.prompter.expectInput(kFormat, answers[0])
        .expectInput(kSchedules, answers[1])
        .expectInput(balanceSheet ? kComparativeBs : kComparativePnl, answers[2]);
    QVERIFY(run.invoke(balanceSheet ? QStringLiteral("Finance_BS") : QStringLiteral("Finance_PNL"),
                       {QStringLiteral("31/03/2009"), statements_fixture::kCurrentYear, data.path(),
                        statements_fixture::kCompany, statements_fixture::kCurrentFile}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& shown = run.viewer.shown.first();
    QCOMPARE(shown.templateFile, balanceSheet ? QStringLiteral("zbs.rpt") : QStringLiteral("zpnl.rpt"));
    QCOMPARE(shown.formulaText(QStringLiteral("title")), title);
    QCOMPARE(shown.formulaText(QStringLiteral("subtitle")), QStringLiteral("FOR THE YEAR ENDING ON 31/03/2009"));
    QCOMPARE(shown.formulaText(QStringLiteral("ownadd")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI"));
    // Only the presence of these columns is checked, not their order or whether there are more;
    // the message names the one that is missing.
    for (const char* c : {"PtyCode", "PCode", "Parent", "PtyName", "Key", "PType", "Level", "Balance", "PYBalance",
                             "Schedule", "UID"})
        QVERIFY2(shown.columnIndex(c) >= 0, qPrintable(c));

    const TemplateReport r = run.prepared();
    // Copied from r to keep its columns, then refilled with the marked rows only. The total lines
    // below are still looked up in r.
    TemplateReport lines = r;  // the rows the template shows
    lines.rows.clear();
    for (int i = 0; i < r.rows.size(); ++i)
        if (r.value(i, QStringLiteral("Shown")).toInt() == 1) lines.rows << r.rows[i];
    if (!shownRows.isEmpty())
        QCOMPARE(rowsOf(lines, {"Side", "PtyName", "Schedule", "Amount", "PYAmount"}, false), shownRows);
    const QString text = fixture(QStringLiteral("statements/") + textFile);
    const QStringList sides = balanceSheet ? QStringList{"ASSET", "LIABILITY"} : QStringList{"INCOME", "EXPENSE"};
    // Taken from the expected title and not from the answer, because an empty answer is
    // comparative too.
    const bool comparative = title.endsWith(QLatin1String("(COMPARATIVE)"));
    // Each top group's total line: the text statement's "TOTAL OF" figures.
    for (const QString& side : sides) {
        const QList<double> textTotal = amountsOfLine(text, QStringLiteral("TOTAL OF ") + side);
        // A comparative total line carries two amounts, this year's and then the previous year's;
        // otherwise there is one.
        QCOMPARE(textTotal.size(), comparative ? 2 : 1);
        // Every total row found for the side adds its figures, so a second one would make the list
        // too long and fail the comparison.
        QList<double> templateTotal;
        for (int i = 0; i < r.rows.size(); ++i)
            if (r.value(i, QStringLiteral("Total")).toInt() == 1 && r.value(i, QStringLiteral("Side")) == side) {
                templateTotal << r.value(i, QStringLiteral("Amount")).toDouble();
                if (comparative) templateTotal << r.value(i, QStringLiteral("PYAmount")).toDouble();
            }
        QCOMPARE(templateTotal, textTotal);
    }
    // Schedules (asked for, in a concise report): the text statement's
    // schedule headings and totals.
    const TemplateDef* def = findTemplate(shown.templateFile);
    QVERIFY(def && def->summary);
    // The summary is the text that follows the rows: the schedules of a concise report and, for
    // profit and loss, the line with the result.
    const QStringList summary = def->summary(r);
    // Both conditions are needed; the text file is compared for schedules only in the cases where
    // the report was asked to print them.
    const bool withSchedules = answers[0].toUpper() == QLatin1String("C") && answers[1] == QLatin1String("Y");
    // Applied to the text file and to the summary alike, so that spacing at the ends and printer
    // codes make no difference. It keeps the headings and, from each total line, the first amount,
    // which leaves a previous year's figure out of this comparison.
    auto schedulesOf = [](const QStringList& source) {
        QStringList out;
        static const QRegularExpression amount(QStringLiteral("-?\\d+\\.\\d\\d"));
        for (QString line : source) {
            line.remove(QStringLiteral("\x1b" "E")).remove(QStringLiteral("\x1b" "F"));
            if (line.contains(QLatin1String("SCHEDULE - ["))) out << line.trimmed();
            if (line.trimmed().startsWith(QLatin1String("TOTAL :"))) out << amount.match(line).captured();
        }
        return out;
    };
    const QStringList textSchedules = schedulesOf(QString::fromLatin1(readAll(text)).split(QStringLiteral("\r\n")));
    // Where no schedules are due the summary must hold none, whatever the text file has: the
    // detailed case shares its file with a concise one that does ask for them.
    QCOMPARE(schedulesOf(summary), withSchedules ? textSchedules : QStringList());
    if (balanceSheet && withSchedules) {
        // A schedule gives a heading and a total, so ten entries make five schedules. The fixed
        // number also keeps the comparison above from passing with two empty lists.
        QCOMPARE(textSchedules.size(), 10);
        // The one check on the inside of a schedule, and on its exact column spacing, which
        // schedulesOf() does not look at.
        QVERIFY(std::any_of(summary.cbegin(), summary.cend(), [](const QString& line) {
            return line.startsWith(QLatin1String("BANK ACCOUNTS                            [C]            1350.00"));
        }));
    }
    if (!balanceSheet) {
        // The result is the first line of the summary, ahead of any schedules.
        const QStringList result = summary.mid(0, 1);
        QVERIFY2(result[0].startsWith(QLatin1String("EXCESS OF INCOME OVER EXPENSES : ")), qPrintable(result[0]));
        static const QRegularExpression amount(QStringLiteral("-?\\d+\\.\\d\\d"));
        QList<double> figures;
        auto it = amount.globalMatch(result[0]);
        while (it.hasNext()) figures << number(it.next().captured());
        // The text statement is searched without the colon, since only the words and the amounts
        // need to agree, not the layout of the line.
        QCOMPARE(figures, amountsOfLine(text, QStringLiteral("EXCESS OF INCOME OVER EXPENSES")));
    }
}

// The "TOTAL OF" lines carry the top groups' own balances, as the text
// statement's do, also where the lines shown do not add up to them: the
// statements' company with, in the previous year, Old Interest (200 income)
// and Old Audit Fees (100 expense), paid through cash, beside Old Deposit,
// accounts of that year alone; and this year a journal of 50 from the INCOME
// group's own account to the ASSET group's, which no line shows.
//   2008-2009: assets 8850 + 50 = 8900; income 3650 + 50 = 3700, expenses
//   1800, profit 1900; liabilities 6000 + 500 + 1900 + 500 = 8900.
//   2007-2008: cash 2600 + 200 - 100 = 2700; assets 2700 + 2000 + 1000 (Old
//   Deposit) + 900 = 6600; income 900 + 200 = 1100, expenses 400 + 100 = 500,
//   profit 600; liabilities 6000 + 600 = 6600.
// The concise lines add up to 8850 / 5600 (assets), 3650 / 900 (income) and
// 1800 / 400 (expenses).
void TestFinanceTemplates::statementTotalsAgreeWithTheText_data() {
    QTest::addColumn<bool>("balanceSheet");
    // 1 is concise and 2 detailed, as StatementSettings takes it; for the template report the test
    // turns the number into the answer C or D.
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("comparative");
    QTest::addColumn<QStringList>("totals");  // side|amount|previous year
    // The same totals are expected in the concise and the detailed form: the format decides which
    // lines are shown, not what the groups hold.
    const QStringList bs = {"ASSET|8900.00|6600.00", "LIABILITY|8900.00|6600.00"};
    const QStringList pnl = {"INCOME|3700.00|1100.00", "EXPENSE|1800.00|500.00"};
    QTest::newRow("balance sheet, concise, comparative") << true << 1 << true << bs;
    QTest::newRow("balance sheet, detailed, comparative") << true << 2 << true << bs;
    QTest::newRow("balance sheet, concise") << true << 1 << false
                                            << QStringList{"ASSET|8900.00|", "LIABILITY|8900.00|"};
    QTest::newRow("profit and loss, concise, comparative") << false << 1 << true << pnl;
    QTest::newRow("profit and loss, detailed, comparative") << false << 2 << true << pnl;
    QTest::newRow("profit and loss, concise") << false << 1 << false
                                              << QStringList{"INCOME|3700.00|", "EXPENSE|1800.00|"};
}

void TestFinanceTemplates::statementTotalsAgreeWithTheText() {
    QFETCH(bool, balanceSheet);
    QFETCH(int, format);
    QFETCH(bool, comparative);
    QFETCH(QStringList, totals);
    QTemporaryDir data;
    statements_fixture::makeDataFolder(data.path());
    // Fills the posting fields that are to stay null in the database.
    const QVariant none;
    {
        // The block ends the life of both connections before the reports open the same files, with
        // the added postings in place.
        Database previous;
        previous.open(data.filePath(statements_fixture::kPreviousFile));
        statements_fixture::addParties(previous, {{"OLDI", "Old Interest", "INCOME", "", "", "OTHER"},
                                                  {"OLDE", "Old Audit Fees", "EXPENSE", "", "", "OTHER"}});
        // The two numbers before the description are debit and credit. One row per posting is
        // enough here, because the cash side follows from the book named in it: 200 received and
        // 100 paid raise the cash of 2007-2008 by 100.
        statements_fixture::addPostings(
            previous, {{"Rcpt", "CASH", "15/05/2007", "2", "OLDI", "Old Interest", none, none, none, 0, 200, "Interest"},
                       {"Pymt", "CASH", "16/05/2007", "2", "OLDE", "Old Audit Fees", none, none, none, 100, 0, "Audit"}});
        Database current;
        current.open(data.filePath(statements_fixture::kCurrentFile));
        // A journal has no such book side, so both halves are entered: 50 debit to ASSET and 50
        // credit to INCOME. They balance, which keeps the two sides of the balance sheet equal at
        // 8900.
        statements_fixture::addPostings(
            current, {{"Jrnl", "JRNL", "25/04/2008", "2", "ASSET", "ASSET", none, none, none, 50, 0, "Group journal"},
                      {"Jrnl", "JRNL", "25/04/2008", "2", "INCOME", "INCOME", none, none, none, 0, 50, "Group journal"}});
    }
    Run run(data.filePath(statements_fixture::kCurrentFile), reportFolder());
    run.prompter.expectInput(kFormat, format == 1 ? QStringLiteral("C") : QStringLiteral("D"))
        .expectInput(kSchedules, QStringLiteral("N"))
        .expectInput(balanceSheet ? kComparativeBs : kComparativePnl,
                     comparative ? QStringLiteral("Y") : QStringLiteral("N"));
    QVERIFY(run.invoke(balanceSheet ? QStringLiteral("Finance_BS") : QStringLiteral("Finance_PNL"),
                       {QStringLiteral("31/03/2009"), statements_fixture::kCurrentYear, data.path(),
                        statements_fixture::kCompany, statements_fixture::kCurrentFile}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport r = run.prepared();
    TemplateReport totalRows = r;
    totalRows.rows.clear();
    for (int i = 0; i < r.rows.size(); ++i)
        if (r.value(i, QStringLiteral("Total")).toInt() == 1) totalRows.rows << r.rows[i];
    // Checks the figures worked out above and also that there is just one total row per side,
    // which the loop further down relies on.
    QCOMPARE(rowsOf(totalRows, {"Side", "Amount", "PYAmount"}, false), totals);

    // The text statement of the same year file, asked the same way.
    statements::StatementHost host;
    // The same company, year, folder and file as the request above, and the same computer name
    // that Run sets, so that both statements describe the same books.
    host.yearCode = statements_fixture::kCurrentYear;
    host.companyCode = statements_fixture::kCompany;
    host.dataFolder = data.path();
    host.yearFile = statements_fixture::kCurrentFile;
    host.uid = QStringLiteral("WS1");
    statements::StatementSettings settings;
    settings.reportFormat = format;
    settings.comparative = comparative;
    settings.prnScheduleLevel = balanceSheet ? 5 : 0;
    settings.excludeZeroBalances = true;
    Database db;
    // The connection is declared outside the two branches and so outlives the statement object
    // that is given it.
    db.open(data.filePath(statements_fixture::kCurrentFile));
    const QString textFile = data.filePath(QStringLiteral("statement.txt"));
    // Either branch writes the statement to textFile, for the date that the template report was
    // asked for. The outcome is judged by the file: if it is not written, amountsOfLine() finds
    // nothing and the comparisons below fail.
    if (balanceSheet) {
        statements::BalanceSheet bs(host);
        bs.SetDBConnection(db);
        bs.setSettings(settings);
        bs.intGetBS(QDate(2009, 3, 31), textFile);
    } else {
        statements::ProfitLossAccount pnl(host);
        pnl.SetDBConnection(db);
        pnl.setSettings(settings);
        pnl.intGetPNLAC(QDate(2009, 3, 31), textFile);
    }
    // The loop has rows to go through because the comparison with totals has already passed.
    for (int i = 0; i < totalRows.rows.size(); ++i) {
        const QString side = totalRows.value(i, QStringLiteral("Side")).toString();
        QList<double> templateTotal{totalRows.value(i, QStringLiteral("Amount")).toDouble()};
        if (comparative) templateTotal << totalRows.value(i, QStringLiteral("PYAmount")).toDouble();
        QCOMPARE(templateTotal, amountsOfLine(textFile, QStringLiteral("TOTAL OF ") + side));
    }
    if (!balanceSheet) {
        const TemplateDef* def = findTemplate(r.templateFile);
        QVERIFY(def && def->summary);
        const QString result = def->summary(r).value(0);
        QVERIFY2(result.startsWith(QLatin1String("EXCESS OF INCOME OVER EXPENSES : ")), qPrintable(result));
        static const QRegularExpression amount(QStringLiteral("-?\\d+\\.\\d\\d"));
        QList<double> figures;
        auto it = amount.globalMatch(result);
        while (it.hasNext()) figures << number(it.next().captured());
        // The profit worked out by hand: 3700 - 1800 = 1900 this year and 1100 - 500 = 600 the
        // year before. The figures are held against these and then against the text statement, so
        // an error common to both programs' results would still show.
        const QList<double> expected = comparative ? QList<double>{1900, 600} : QList<double>{1900};
        QCOMPARE(figures, expected);
        QCOMPARE(figures, amountsOfLine(textFile, QStringLiteral("EXCESS OF INCOME OVER EXPENSES")));
    }
}

// Cancel at any of the three questions ends the report.
void TestFinanceTemplates::statementQuestions_data() {
    QTest::addColumn<bool>("balanceSheet");
    QTest::addColumn<int>("cancelAt");
    // Gives six rows, each statement cancelled at each of its questions; cancelAt counts from 0,
    // the row's name from 1.
    for (int at = 0; at < 3; ++at) {
        QTest::addRow("balance sheet, question %d", at + 1) << true << at;
        QTest::addRow("profit and loss, question %d", at + 1) << false << at;
    }
}

void TestFinanceTemplates::statementQuestions() {
    QFETCH(bool, balanceSheet);
    QFETCH(int, cancelAt);
    QTemporaryDir data;
    statements_fixture::makeDataFolder(data.path());
    Run run(data.filePath(statements_fixture::kCurrentFile), reportFolder());
    const QStringList prompts = {kFormat, kSchedules, balanceSheet ? kComparativeBs : kComparativePnl};
    // The questions before the cancelled one are answered "N" and the later ones are not scripted
    // at all. The format question gets "N" as well, which is neither C nor D, and no second asking
    // is scripted for it. The explicit std::optional is needed because nullopt and a QString have
    // no common type.
    for (int i = 0; i <= cancelAt; ++i)
        run.prompter.expectInput(prompts[i], i == cancelAt ? std::nullopt : std::optional<QString>(QStringLiteral("N")));
    QVERIFY(run.invoke(balanceSheet ? QStringLiteral("Finance_BS") : QStringLiteral("Finance_PNL"),
                       {QStringLiteral("31/03/2009"), statements_fixture::kCurrentYear, data.path(),
                        statements_fixture::kCompany, statements_fixture::kCurrentFile}));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(run.viewer.shown.isEmpty());
}

// A statement that cannot be made (a to-date that is no date, a comparative
// report without the setup database) is reported, critical, and nothing is
// shown.
void TestFinanceTemplates::statementFailureIsReported() {
    // One data folder serves all the cases, while each case has its own Run, so that the recorded
    // messages start from nothing.
    QTemporaryDir data;
    statements_fixture::makeDataFolder(data.path());
    struct Case {
        QString member, toDate, folder, comparative;
    };
    // The first two fail on the date, a thirteenth month and an empty text. The third has a good
    // date but a folder that does not exist, which matters because a comparative report has to
    // look for the previous year through it.
    const QList<Case> cases = {{"Finance_BS", "31/13/2009", data.path(), "N"},
                               {"Finance_PNL", "", data.path(), "N"},
                               {"Finance_BS", "31/03/2009", data.filePath("missing"), "Y"}};
    for (const Case& c : cases) {
        Run run(data.filePath(statements_fixture::kCurrentFile), reportFolder());
        // All three questions are answered before the failure comes up, even when the date is
        // wrong from the start.
        run.prompter.expectInput(kFormat, QStringLiteral("C"))
            .expectInput(kSchedules, QStringLiteral("N"))
            .expectInput(c.member == QLatin1String("Finance_BS") ? kComparativeBs : kComparativePnl, c.comparative);
        QVERIFY(run.invoke(c.member, {c.toDate, statements_fixture::kCurrentYear, c.folder, statements_fixture::kCompany,
                                      statements_fixture::kCurrentFile}));
        const auto& shown = run.prompter.shown();
        QStringList texts;
        for (const auto& s : shown) texts << s.text;
        // Four entries are three questions and the error. These cases are not data rows, so the
        // message has to say which one failed and what the prompter recorded.
        QVERIFY2(shown.size() == 4, qPrintable(c.member + u' ' + c.toDate + u' ' + texts.join(u'/')));
        QCOMPARE(shown.last().icon, Icon::Critical);
        QVERIFY(!shown.last().text.isEmpty());
        QVERIFY(run.viewer.shown.isEmpty());
    }
}

// --- rendered pages ----------------------------------------------------------

// The first page of each template as the viewer shows it, byte for byte
// (tests/fixtures/reports/templates/<template>/<case>/page1.txt).
void TestFinanceTemplates::renderedPage_data() {
    QTest::addColumn<QString>("expectedFile");
    // "year" chooses the database: the finance year, the interest year or a statements folder made
    // for the row.
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("prompts");  // prompt, answer, prompt, answer, ...
    QTest::newRow("zptyldgr") << "zptyldgr/party/page1.txt" << "finance" << "PartyLedger"
                              << QStringList{"A01-B02", "05/04/2008", "30/04/2008", "Disp_PtyLdgr"} << QStringList{};
    QTest::newRow("ztrailbal") << "ztrailbal/general/page1.txt" << "finance" << "TrailBalance"
                               << QStringList{"", "", "30/04/2008", "Disp_GnrLdgr"} << QStringList{kTrialPrompt, "1"};
    QTest::newRow("zintcalc") << "zintcalc/period/page1.txt" << "interest" << "IntrestCalc"
                              << QStringList{"01/04/2008", "30/06/2008", "C01-C03"}
                              << QStringList{kRate, "12", kOption, "B"};
    // "<data>" is a placeholder: the folder it stands for is created in renderedPage(), after this
    // table has been built.
    QTest::newRow("zpnl") << "zpnl/concise/page1.txt" << "statements" << "Finance_PNL"
                          << QStringList{"31/03/2009", statements_fixture::kCurrentYear, "<data>",
                                         statements_fixture::kCompany, statements_fixture::kCurrentFile}
                          << QStringList{kFormat, "C", kSchedules, "Y", kComparativePnl, "N"};
    // This case is the detailed report; the concise one of the same template follows, with a page
    // file of its own.
    QTest::newRow("zbs") << "zbs/comparative/page1.txt" << "statements" << "Finance_BS"
                         << QStringList{"31/03/2009", statements_fixture::kCurrentYear, "<data>",
                                        statements_fixture::kCompany, statements_fixture::kCurrentFile}
                         << QStringList{kFormat, "D", kSchedules, "N", kComparativeBs, "Y"};
    QTest::newRow("zbs concise") << "zbs/concise-comparative/page1.txt" << "statements" << "Finance_BS"
                                 << QStringList{"31/03/2009", statements_fixture::kCurrentYear, "<data>",
                                                statements_fixture::kCompany, statements_fixture::kCurrentFile}
                                 << QStringList{kFormat, "C", kSchedules, "N", kComparativeBs, "Y"};
}

void TestFinanceTemplates::renderedPage() {
    QFETCH(QString, expectedFile);
    QFETCH(QString, year);
    QFETCH(QString, member);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, prompts);
    QTemporaryDir data;
    // For "statements" this first choice is only provisional and is replaced below, once the
    // folder exists. The temporary folder is made for every row but filled only for that kind.
    QString db = year == QLatin1String("finance") ? m_finance : m_interest;
    if (year == QLatin1String("statements")) {
        statements_fixture::makeDataFolder(data.path());
        db = data.filePath(statements_fixture::kCurrentFile);
    }
    Run run(db, reportFolder());
    for (int i = 0; i + 1 < prompts.size(); i += 2) run.prompter.expectInput(prompts[i], prompts[i + 1]);
    QVariantList args;
    // Puts the real path in place of the placeholder; other arguments go through unchanged, as
    // texts.
    for (const QString& a : arguments) args << (a == QLatin1String("<data>") ? data.path() : a);
    QVERIFY(run.invoke(member, args));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    // The report is passed as the viewer received it, not through prepared(). A failed check
    // inside the helper returns only from the helper, so this call stands last, with nothing after
    // it that would depend on its success.
    template_request::compareFirstPage(run.viewer.shown.first(), fixture(QStringLiteral("templates/") + expectedFile));
}

// Runs without a window system, which is enough because a recording viewer takes the place of the
// window. The include below is needed because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestFinanceTemplates)
#include "tst_financetemplates.moc"
