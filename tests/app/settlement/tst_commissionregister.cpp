// The commission register's rules: the rows of the filter per account in
// date order, upper-cased codes and names, 0.00 for amounts that are not
// numbers, the posting column and the account totals.

#include "CommissionRegister.h"
#include "RegisterFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using registerfixture::Fixture;
using registerfixture::render;

// Loads the commission register from the fixture's database and compares it as plain text. One
// slot renders the whole register under an empty filter, so blank and total lines count too, and
// also pins the column layout; the other runs a table of filters and looks only at which data rows
// come back. Each slot builds its own Fixture, so neither relies on the other having run.
class TestCommissionRegister : public QObject {
    Q_OBJECT
private slots:
    void listsEveryRowWithAccountTotals();
    void criteria();
};

void TestCommissionRegister::listsEveryRowWithAccountTotals() {
    Fixture f;
    // Nine empty cells, one per column, joined by eight bars.
    const QString blank = QStringLiteral("||||||||");
    // 02/05 comes after 11/04, so dates sort by calendar and not as text. CM02 has rows on two
    // exchanges under one total: 1.00 + 50.00 = 51.00.
    const QStringList expected = {
        // 10.005 shows 10.01 and 100.125 shows 100.13 (halves away from zero).
        "CM01|COMM ONE|NSE-FO|0012|10/04/2008|C001|100.13|10.01|Yes",
        "CM01|COMM ONE|NSE-FO|0012|11/04/2008|C003|200.00|20.00|No",
        // A brokerage that is not a number and an empty commission show 0.00.
        "CM01|COMM ONE|NSE-FO|0012|02/05/2008|C002|0.00|0.00|No",
        blank,
        "|TOTAL*|||||300.13*|30.01*|",
        blank,
        "CM02|COMM TWO|NSE-EQ|E001|10/04/2008|C009|1.00|0.10|Yes",
        "CM02|COMM TWO|NSE-FO|0013|15/04/2008|C001|50.00|5.00|No",
        blank,
        "|TOTAL*|||||51.00*|5.10*|",
        blank,
    };
    QCOMPARE(render(loadCommissionRegister(*f.ctx.vDb, RegisterFilter{})), expected);
    QStringList captions;
    // Joining caption and width lets one comparison catch a changed order, text or width.
    for (const RegisterColumn& c : commissionColumns())
        captions << c.caption + QLatin1Char(':') + QString::number(c.twips);
    QCOMPARE(captions, (QStringList{"A/c Code:900", "A/c Name:2232", "Exchange:1000", "Sett No:1000", "Date:1000",
                                    "Ref Code:900", "Brkg Amt:1500", "Cmsn Amt:1500", "A/c Posting:1000"}));
}

void TestCommissionRegister::criteria() {
    Fixture f;
    // Keeps data rows only, so the expected lists need no blank or total lines.
    const auto rows = [&](const RegisterFilter& filter) {
        QStringList out;
        for (const RegisterLine& l : loadCommissionRegister(*f.ctx.vDb, filter))
            if (l.kind == RegisterLine::Kind::Row)
                out << l.cells[CrCode] + QLatin1Char(' ') + l.cells[CrDate] + QLatin1Char(' ') + l.cells[CrRef];
        return out;
    };
    struct Case {
        const char* name;
        RegisterFilter filter;
        QStringList rows;
    };
    // The first six filter fields are exchange, settlement, date from and to, account from and to.
    // 31/04 does not exist, so the whole date range is dropped and 02/05 is listed. With one
    // account box empty, CM01 restricts nothing and CM02 still appears.
    const QList<Case> cases = {
        {"exchange and settlement", {" NSE-FO ", "0013", {}, {}, {}, {}, {}}, {"CM02 15/04/2008 C001"}},
        {"dates", {"NSE-FO", {}, "01/04/2008", "30/04/2008", {}, {}, {}},
         {"CM01 10/04/2008 C001", "CM01 11/04/2008 C003", "CM02 15/04/2008 C001"}},
        {"a date box that is no date", {"NSE-FO", "0012", "01/04/2008", "31/04/2008", {}, {}, {}},
         {"CM01 10/04/2008 C001", "CM01 11/04/2008 C003", "CM01 02/05/2008 C002"}},
        {"account range", {{}, {}, {}, {}, "CM02", "CM09", {}}, {"CM02 10/04/2008 C009", "CM02 15/04/2008 C001"}},
        {"one account box", {"NSE-EQ", {}, {}, {}, "CM01", "", {}}, {"CM02 10/04/2008 C009"}},
        {"nothing", {"MCX", {}, {}, {}, {}, {}, {}}, {}},
    };
    // The first mismatch ends the slot, printing the case's name.
    for (const Case& c : cases)
        QVERIFY2(rows(c.filter) == c.rows, c.name);
    // Nothing matching leaves no lines at all.
    QVERIFY(loadCommissionRegister(*f.ctx.vDb, {"MCX", {}, {}, {}, {}, {}, {}}).empty());
}

QTEST_GUILESS_MAIN(TestCommissionRegister)
#include "tst_commissionregister.moc"
