// The rules the finance text reports share: opening balances, word wrap, the
// account filter as bound conditions, the book column and amount fields.

#include "Database.h"
#include "FinanceFixture.h"
#include "ReportWriter.h"
#include "finance/Balances.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports::finance;

// Checks the ledger and text-formatting helpers against tables of inputs and expected results.
// Each *_data() slot supplies the rows and Qt Test runs the slot of the same name once per row.
// The opening balance and account filter tests query one fixture database, which initTestCase()
// builds and opens before any row runs; the test slots only read it, so their order does not
// matter. Wrapping, book column and field tests work on plain values and need no database.
class TestFinanceBalances : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_path);
        m_db.open(m_path);
    }

    void openingBalance_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("from");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("found");
        // A01: opening 1500 Dr, receipt of 500 on 02/04.
        QTest::newRow("before the date and opening") << "a01 " << "05/04/2008" << -1000.0 << true;
        // B02: the opening entry dated 12/04 counts whatever its date.
        QTest::newRow("opening entry inside the period") << "B02" << "05/04/2008" << 800.0 << true;
        // Zero alone would be ambiguous, since entries can cancel out; the found flag tells "no
        // entries" from "entries that sum to nothing".
        QTest::newRow("nothing before") << "C03" << "05/04/2008" << 0.0 << false;
        // Seen from the book: receipts debit the cash book.
        QTest::newRow("book side") << "CASH" << "05/04/2008" << -5500.0 << true;
        QTest::newRow("all its digits") << "CAP" << "05/04/2008" << 12000000.55 << true;
        QTest::newRow("not in Party") << "NSE-FO" << "30/04/2008" << 0.0 << false;
        // An empty from-date leaves out dated movements: A01 stays at its opening -1500, without
        // the 500 receipt that gives -1000 in the first row. Debits are negative, credits
        // positive.
        QTest::newRow("no from-date: opening entries only") << "A01" << "" << -1500.0 << true;
    }
    void openingBalance() {
        QFETCH(QString, account);
        QFETCH(QString, from);
        QFETCH(double, balance);
        QFETCH(bool, found);
        // Starts as the opposite of the expected flag, so the comparison below fails if the
        // function never sets it.
        bool any = !found;
        QCOMPARE(PartyLedger_OpngBal(m_db, QStringLiteral("OPBK"), account, from, &any), balance);
        QCOMPARE(any, found);
        // QCOMPARE on doubles allows a small relative difference, so the printed text is checked
        // too: all eight digits before the point and both decimals must survive.
        QCOMPARE(amountText(std::abs(PartyLedger_OpngBal(m_db, QStringLiteral("OPBK"), "CAP", "05/04/2008"))),
                 QStringLiteral("12000000.55"));
    }

    void wordWrap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("wrapped");
        // Every word carries a trailing blank that does not count against the width: "BBB CC" is
        // exactly 6 and stays together, while "AAAA BBB" would be 8 and breaks.
        QTest::newRow("three words") << "AAAA BBB CC" << 6 << "AAAA \r\nBBB CC ";
        // A word longer than the width is not split; the break goes before it even when the line
        // is still empty.
        QTest::newRow("long first word") << QString(35, u'X') << 30 << "\r\n" + QString(35, u'X') + " ";
        QTest::newRow("fits") << "AB CD" << 30 << "AB CD ";
        QTest::newRow("exactly the width") << "ABC DEF" << 7 << "ABC DEF ";
        // The second blank acts as an empty word, so both blanks stay on the first line and B
        // moves down.
        QTest::newRow("two blanks") << "A  B" << 2 << "A  \r\nB ";
    }
    void wordWrap() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, wrapped);
        QCOMPARE(WordWrap(text, width), wrapped);
    }

    void accountFilterSelects_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("single");
        QTest::addColumn<QStringList>("codes");
        const int like = int(SingleCode::Like);
        const int equal = int(SingleCode::Equal);
        QTest::newRow("range") << "A01-B02" << equal << QStringList{"A01", "B02"};
        // The query sorts by PtyCode, so the expected codes are in code order, not in the order
        // typed.
        QTest::newRow("list trimmed") << "C03 , A01" << equal << QStringList{"A01", "C03"};
        QTest::newRow("blank") << "  " << equal << QStringList{"A01", "B02", "C03"};
        QTest::newRow("like") << "?0*" << like << QStringList{"A01", "B02", "C03"};
        QTest::newRow("equal is no pattern") << "?0*" << equal << QStringList{};
        QTest::newRow("quote stays a value") << "A01' OR 'x'='x" << equal << QStringList{};
        // The piece after the comma is bound as one value that matches no code, so only A01 is
        // found.
        QTest::newRow("quote in a list") << "A01,') OR 1=1" << equal << QStringList{"A01"};
    }
    void accountFilterSelects() {
        QFETCH(QString, filter);
        QFETCH(int, single);
        QFETCH(QStringList, codes);
        const SqlCondition c = accountFilter(QStringLiteral("PtyCode"), filter, SingleCode(single));
        // The filter's clause extends an existing WHERE, and its values must be bound along with
        // it.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT PtyCode FROM Party WHERE Type = 'CUSTOMER'") + c.andClause()
                                    + QStringLiteral(" ORDER BY PtyCode"),
                                c.values);
        QStringList found;
        while (q.next()) found << q.value(0).toString();
        QCOMPARE(found, codes);
    }

    void bookColumnShows_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QVariant>("bookShort");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipt: short code") << "Rcpt" << "cash" << QVariant("Csh") << "CSH";
        QTest::newRow("bill: book code") << " bill " << "nse-fo" << QVariant("X") << "NSE-FO";
        QTest::newRow("vjv: book code") << "VJV" << "J1" << QVariant("X") << "J1";
        QTest::newRow("no such book") << "Rcpt" << "zz" << QVariant() << "ZZ";
        // A short code of blanks counts as missing, just like a null one, and the book code is
        // shown in capitals.
        QTest::newRow("blank short code") << "Jrnl" << "jb" << QVariant("  ") << "JB";
    }
    void bookColumnShows() {
        QFETCH(QString, type);
        QFETCH(QString, book);
        QFETCH(QVariant, bookShort);
        QFETCH(QString, shown);
        QCOMPARE(bookColumn(type, book, bookShort), shown);
    }

    void fields() {
        // The nearest double to 2.675 lies slightly below it, so plain formatting to two decimals
        // would give 2.67; the field must still round up.
        QCOMPARE(amountField(2.675, 8), QStringLiteral("    2.68"));
        QCOMPARE(amountField(-12.5, 8), QStringLiteral("  -12.50"));
        QCOMPARE(amountField(0, 6, true), QStringLiteral("      "));
        QCOMPARE(amountField(0, 6), QStringLiteral("  0.00"));
        {
            // Too wide: never cut; with no blank to take, the field shows "*".
            ReportWriter out;
            out.line(u'|' + amountField(123456.78, 6) + u'|');
            QCOMPARE(out.data(), QByteArray("|******|\r\n"));
            QVERIFY(out.numbersCut());
        }
        // Trimming comes before the cut to width: " ab cd " becomes "ab cd", and its first three
        // characters keep the inner blank.
        QCOMPARE(textField(QVariant(" ab cd "), 3), QStringLiteral("AB "));
        QCOMPARE(textField(QVariant(), 2), QStringLiteral("  "));
        QVERIFY(leftOutOfListing(QStringLiteral("opng"), QStringLiteral("X"), QStringLiteral("OPBK")));
        QVERIFY(leftOutOfListing(QString(), QStringLiteral("opbk"), QStringLiteral("OPBK")));
        QVERIFY(!leftOutOfListing(QString(), QStringLiteral("CASH"), QStringLiteral("OPBK")));
        // An empty book must not match an empty opening book, or entries without a book would
        // vanish from the listing.
        QVERIFY(!leftOutOfListing(QString(), QString(), QString()));
    }

private:
    // Declared before m_db so that it is destroyed after it: the database object goes first, then
    // the folder holding its file is removed.
    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
};

QTEST_GUILESS_MAIN(TestFinanceBalances)
#include "tst_finance_balances.moc"
