// The settings of the options dialog: what it shows, the rate checks and
// what it writes into Config.ini and the working context.

#include "IniFile.h"
#include "Options.h"
#include "YearsFixture.h"

#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

// Checks the rules behind the options dialog without opening it: validation of the percentages,
// the values loaded for display, the lists of choices, and the saving of edited values. Loading
// and saving work on a Config.ini in the Fixture's folder and on its context, where vIniPrefix
// decides which company's keys are used. The save tests compare both places, since a successful
// save has to update the file and the context while a failed one has to leave the context alone.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void rateChecks_data();
    void rateChecks();
    void loadShowsDefaultsForEmptyKeys();
    void choicesComeFromTheDatabases();
    void saveWritesPrefixedKeysInOrder();
    void aFailedWriteChangesNothing();
};

// The share column holds the share ratio that the cash check is expected to hand back, and stays
// blank for the other two checks and for rejected cash values. An empty message means the text is
// accepted.
void TestOptions::rateChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("share");
    QTest::newRow("margin ok") << "margin" << "50" << "" << "";
    // The margin is judged after rounding: 100.4 becomes 100 and passes, while 100.6 in the next
    // row becomes 101 and is refused.
    QTest::newRow("margin rounds to 100") << "margin" << "100.4" << "" << "";
    QTest::newRow("margin over") << "margin" << "100.6" << "Margin (%) can not be greater than 100 %" << "";
    QTest::newRow("margin negative") << "margin" << "-1" << "Margin (%) must be positive." << "";
    QTest::newRow("margin text") << "margin" << "ten" << "Margin (%) must be numeric." << "";
    QTest::newRow("margin blank") << "margin" << "" << "Margin (%) must be numeric." << "";
    QTest::newRow("cash 30") << "cash" << "30" << "" << "70";
    // Rounding 30.5 half to even gives 30 and leaves 70 for shares. Rounding the half up first
    // would give 31 and 69.
    QTest::newRow("cash half to even") << "cash" << "30.5" << "" << "70";
    QTest::newRow("cash 100") << "cash" << "100" << "" << "0";
    QTest::newRow("cash over") << "cash" << "101" << "Cash Margin Ratio must not be greater than 100 %" << "";
    QTest::newRow("cash text") << "cash" << "x" << "Cash Margin Ratio must be numeric." << "";
    QTest::newRow("share ok") << "share" << "70" << "" << "";
    // Half-to-even rounding would bring 100.5 down to 100 and let it pass, so this row shows that
    // the share check does not round that way before comparing.
    QTest::newRow("share over") << "share" << "100.5" << "Share Margin Ratio must not be greater than 100 %" << "";
    QTest::newRow("share text") << "share" << "a" << "Share Margin Ratio must be numeric." << "";
}

void TestOptions::rateChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, share);
    QString shareR;
    // Only the cash check receives shareR. For the others it stays a null string, which QCOMPARE
    // treats as equal to the blank share column.
    const QString got = field == QLatin1String("margin") ? checkMarginPercent(text)
                        : field == QLatin1String("cash") ? checkCashRatio(text, &shareR)
                                                         : checkShareRatio(text);
    QCOMPARE(got, message);
    QCOMPARE(shareR, share);
}

// Replaces the whole file. It is closed when f goes out of scope, so the text is on disk before
// the caller loads it. A failing QVERIFY leaves only this helper, with the test already marked as
// failed.
static void writeConfig(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void TestOptions::loadShowsDefaultsForEmptyKeys() {
    Fixture f;
    f.ctx.vIniPrefix = QStringLiteral("03");
    // The position of each T selects an exchange: the first letter is NSE-FO and the fourth is
    // MCX, so two entries are expected in that order.
    f.ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("TFFTFFFFFFF"));  // NSE-FO and MCX
    f.ctx.vPrnFooter = QStringLiteral("1");
    // BrkgAc appears with and without the prefix 03, and only the prefixed value may be loaded.
    // PrnFinBal has no prefix because the print settings are common to the companies.
    writeConfig(f.ctx.configPath(), "[Setup]\r\nPrnFinBal=1\r\n[NSE-FO]\r\n03BrkgAc=ZBRKG\r\n03BaseEx=Yes\r\n"
                                     "BrkgAc=NOPREFIX\r\n[MCX]\r\n03CashR=40\r\n");
    const OptionValues v = loadOptions(f.ctx);
    QCOMPARE(v.rptMode, QStringLiteral("InBuilt"));
    QCOMPARE(v.reportFormat, QStringLiteral("New"));
    QVERIFY(v.prnFinBal && v.prnFooter && !v.prnHeader);
    QCOMPARE(v.exchanges.size(), 2);
    QCOMPARE(v.exchanges[0], (ExchangeOptions{"NSE-FO", "ZBRKG", "", "", "", "", "", "", "", "Yes"}));
    // A cash ratio of 40 is shown as stored and no share ratio of 60 is worked out from it. The
    // missing BaseEx key falls back to No.
    QCOMPARE(v.exchanges[1], (ExchangeOptions{"MCX", "", "", "", "", "", "", "40", "", "No"}));
}

void TestOptions::choicesComeFromTheDatabases() {
    Fixture f;
    f.masters();
    // S3 goes in before S2 on purpose: descending code order gives S3, S2, S1, whereas reversed
    // insertion order would give S2, S3, S1. The MCX row must not appear among the choices for
    // NSE-FO.
    yearsfixture::insertRows(*f.ctx.vDb, QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES (?, ?)"),
                             {{"NSE-FO", "S3"}, {"NSE-FO", "S2"}, {"MCX", "M1"}});
    QCOMPARE(settlementChoices(*f.ctx.vDb, QStringLiteral("NSE-FO"), true),
             (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")}));
    QCOMPARE(settlementChoices(*f.ctx.vDb, QStringLiteral("NSE-FO"), false),
             (QStringList{QStringLiteral("S1"), QStringLiteral("S3"), QStringLiteral("S2")}));
    QCOMPARE(brokerageSlabChoices(*f.ctx.vDb), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}));
    QCOMPARE(yearChoices(f.ctx), (QStringList{QStringLiteral("2008-2009")}));
}

void TestOptions::saveWritesPrefixedKeysInOrder() {
    Fixture f;
    f.ctx.vIniPrefix = QStringLiteral("03");
    OptionValues v;
    v.year = QStringLiteral("2008-2009");
    v.exCode = QStringLiteral("MCX");
    // The spaces around this value, the remark and the brokerage account must be gone both from
    // the file and, where it is compared, from the context.
    v.settCode = QStringLiteral(" M1 ");
    v.brokSlab = QStringLiteral("B1");
    v.pageSize = QStringLiteral("36/72");
    v.rptMode = QStringLiteral("Notepad");
    v.reportFormat = QStringLiteral("Old");
    v.remark = QStringLiteral(" subject to mumbai ");
    v.prnHeader = true;
    v.prnFinBal = true;
    v.exchanges = {{"MCX", " ZB ", "BR", "Ftp", "NetOS", "Yes", "10", "30", "70", "No"}};
    // The comment line and the Cmp key stand for content that the dialog does not own and that a
    // save has to carry over.
    writeConfig(f.ctx.configPath(), "; kept\r\n[Setup]\r\nCmp=3\r\n");
    const SaveOutcome out = saveOptions(f.ctx, v);
    QVERIFY2(out.ok, qPrintable(out.error));
    QVERIFY(!out.yearChanged);
    QFile file(f.ctx.configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read without text conversion, so line ends are compared too. New keys follow the
    // existing ones in their section, and the missing MCX section is added at the end. Year,
    // settlement, exchange, slab and the exchange's own keys carry the prefix, while page and
    // print settings do not.
    QCOMPARE(file.readAll(), QByteArray("; kept\r\n[Setup]\r\nCmp=3\r\n03Year=2008-2009\r\n03SettCode=M1\r\n03ExCode=MCX\r\n"
                                        "03BrokSlab=B1\r\nPageSize=36/72\r\nRptMode=Notepad\r\nReportFormat=Old\r\n"
                                        "Remark=SUBJECT TO MUMBAI\r\nPrnHeader=1\r\nPrnFooter=0\r\nPrnDtTime=0\r\n"
                                        "PrnFinBal=1\r\n[MCX]\r\n03BrkgAc=ZB\r\n03BrkCd=BR\r\n03TrdImp=Ftp\r\n"
                                        "03MrgnMethod=NetOS\r\n03MrgnUcc=Yes\r\n03MrgnPrcnt=10\r\n03CashR=30\r\n"
                                        "03ShareR=70\r\n03BaseEx=No\r\n"));
    QCOMPARE(f.ctx.vSettCode, QStringLiteral("M1"));
    QCOMPARE(f.ctx.vExCode, QStringLiteral("MCX"));
    QCOMPARE(f.ctx.vRemark, QStringLiteral("SUBJECT TO MUMBAI"));
    QCOMPARE(f.ctx.vPrnHeader, QStringLiteral("1"));
    QCOMPARE(f.ctx.vRptMode, QStringLiteral("Notepad"));
    v.year = QStringLiteral("2009-2010");
    // The context still held 2008-2009 during the first save, which therefore reported no change.
    // This save differs from it and must report the change and move the context on.
    QVERIFY(saveOptions(f.ctx, v).yearChanged);
    QCOMPARE(f.ctx.vYearCode, QStringLiteral("2009-2010"));
}

void TestOptions::aFailedWriteChangesNothing() {
    // A folder under the file's name blocks reading and writing whatever the user's rights are,
    // whereas removed permissions would not stop root.
    Fixture f;
    // Config.ini that cannot be read or replaced.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Config.ini")));
    OptionValues v = loadOptions(f.ctx);
    v.exCode = QStringLiteral("MCX");
    v.year = QStringLiteral("2009-2010");
    const SaveOutcome out = saveOptions(f.ctx, v);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());
    // The context still has its old values, so it may only be updated after the file has been
    // written.
    QCOMPARE(f.ctx.vExCode, QString());
    QCOMPARE(f.ctx.vYearCode, QStringLiteral("2008-2009"));
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
