// A product list request as the product list screen sends it, through the
// whole path: the print options dialog, the report bridge, the real report
// engine library loaded by its ProgID, the report file in Report/, the real
// previewer library showing it page by page, and the printer command.

#include "../StartupFixture.h"

#include "IniFile.h"
#include "Installation.h"
#include "ReportBridge.h"
#include "frmPrintOptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Finds the previewer by its object name among the top-level windows, as the test has no pointer
// to a window that RunReport opens. A hidden window of that name is passed over, and the answer is
// null when none is on screen, so the caller checks it before use.
QWidget* previewWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) return w;
    return nullptr;
}

// What the product list screen does on Print.
bool askProductList(WorkingContext& ctx, StartupRun& run, const QString& output) {
    // The dialog lives only for this call. What it leaves behind is the request in ctx, which
    // RunReport reads afterwards.
    frmPrintOptions dlg(ctx, run.prompter, run.clock);
    dlg.setWindowTitle(QStringLiteral("Print Option -> Product Master"));
    dlg.cmbExchange->setCurrentText(ctx.vExCode);
    bool cancel = false;
    // Setting the combo text in code does not take the focus out of the field, so the validation
    // step is called by hand.
    dlg.cmbExchange_Validate(cancel);
    // These filters are switched off before OK is pressed, so the dialog has to accept a request
    // with the settlement, date, party and ISIN fields disabled.
    for (QWidget* w : {static_cast<QWidget*>(dlg.cmbSettCode), static_cast<QWidget*>(dlg.mskDtFrom),
                       static_cast<QWidget*>(dlg.mskDtTo), static_cast<QWidget*>(dlg.mskPtyFilt),
                       static_cast<QWidget*>(dlg.mskISINFilt)})
        w->setEnabled(false);
    dlg.cmbPageSize->setCurrentText(QStringLiteral("Half"));
    dlg.cmbType->setCurrentText(output);
    dlg.cmdOk_Click();
    // The answer comes from the shared request and not from the dialog's result, so true means
    // that ctx now holds a request ready to run.
    return !ctx.request.cancelled();
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void productListFromDialogToPreviewAndPrinter();
};

// One long run in which the steps build on each other: install, start, preview, print, cancel,
// then repeated printing. All of them share one StartupRun, so a step that leaves calls or a
// request behind affects the next one.
void TestEndToEnd::productListFromDialogToPreviewAndPrinter() {
    // The engine writes into the installation folder of the environment, as
    // the program does.
    const QString home = installationFolder();
    // Whatever an earlier run left in this folder goes first, so the row counts and the report
    // file checked below come from this run alone.
    QDir(home).removeRecursively();
    InstallOptions o;
    o.folder = home;
    o.companyName = QStringLiteral("Alpha Broking");
    o.address = {QStringLiteral("1 Market St"), QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString()};
    o.yearCode = QStringLiteral("2026-2027");
    o.exCode = QStringLiteral("NSE-EQ");
    QVERIFY(createInstallation(o, QDate(2026, 12, 17)).ok);
    const QString ini = configIniPath(home);
    // The settings are written before Main() runs, so the program starts with them in place. LP1
    // comes back below as the printer argument, and the 36 in the page size as the number of lines
    // per page.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("RptMode"), QStringLiteral("InBuilt"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("PrnDevice"), QStringLiteral("LP1"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("PageSize"), QStringLiteral("36/72"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("PrnHeader"), QStringLiteral("1"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("PrnFooter"), QStringLiteral("1"), ini);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("ReportFormat"), QStringLiteral("Old"), ini);

    StartupRun run(home);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    // 45 products cannot fit on one page of 36 lines, so the report must run to a second page.
    // Codes and names are padded to three digits, S001 to S045, and the lots go from 10 to 450.
    for (int i = 1; i <= 45; ++i)
        run.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot) VALUES (?,?,?,?)"),
                          {QStringLiteral("NSE-EQ"), QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')),
                           QStringLiteral("PRODUCT %1").arg(i, 3, 10, QLatin1Char('0')), i * 10});
    // A row of another exchange, which must stay out of the report although it sits in the same
    // table.
    run.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot) "
                                     "VALUES ('BSE-EQ', 'B1', 'OTHER EXCHANGE', 1)"));
    const Services services{run.prompter, run.host, run.clock, run.commands};

    // Preview in the program's own previewer.
    QVERIFY(askProductList(run.ctx, run, QStringLiteral("Preview")));
    QCOMPARE(run.ctx.request.ExCode, QStringLiteral("NSE-EQ"));
    RunReport(QStringLiteral("ScpList"), run.ctx, services);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));

    const QString report = reportFolder(home) + QStringLiteral("/ScripReg-tester.txt");
    QVERIFY(QFile::exists(report));
    const QByteArray bytes = readBytes(report);
    // The last product proves that the list was written to its end and not just its first page.
    QVERIFY(bytes.contains("PRODUCT 045"));
    QVERIFY(!bytes.contains("OTHER EXCHANGE"));
    QVERIFY(bytes.contains("\r\n"));
    const int lines = static_cast<int>(bytes.count("\r\n"));
    // Every page is filled up to 36 lines, so the line count divides evenly: 72 lines make 2
    // pages, 108 make 3. The page count taken from the file is then compared with what the
    // previewer shows.
    QCOMPARE(lines % 36, 0);
    const int pages = lines / 36;
    QVERIFY(pages >= 2);

    QWidget* window = previewWindow();
    QVERIFY(window);
    auto* label = window->findChild<QLabel*>(QStringLiteral("lblPage"));
    auto* text = window->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QVERIFY(label && text);
    QCOMPARE(label->text(), QStringLiteral("( PAGE 1 OF %1 )").arg(pages));
    // The printer codes are rendered, not shown: the owner's name in the
    // double-width colour, the address condensed, the title in bold, no
    // control byte left in the text.
    const QString shown = text->toPlainText();
    QVERIFY(shown.contains(QLatin1String("ALPHA BROKING")));
    QVERIFY(!shown.contains(QChar(14)) && !shown.contains(QChar(27)) && !shown.contains(QChar(15)));
    bool boldTitle = false;
    bool blueOwner = false;
    bool condensedAddress = false;
    // A fragment is a run of text in one format, so each test of text and format together looks at
    // the same characters. Searching the plain text alone could not tell how the words are drawn.
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.text().contains(QLatin1String("ALPHA BROKING")) &&
                f.charFormat().foreground().color() == QColor(Qt::blue))
                blueOwner = true;
            if (f.text().contains(QLatin1String("1 MARKET ST")) &&
                f.charFormat().foreground().color() == QColor(Qt::red) &&
                f.charFormat().fontPointSize() < text->document()->defaultFont().pointSizeF())
                condensedAddress = true;
            if (f.charFormat().fontWeight() >= QFont::Bold && !f.text().trimmed().isEmpty()) boldTitle = true;
        }
    }
    QVERIFY(boldTitle);
    QVERIFY(blueOwner);
    QVERIFY(condensedAddress);

    // Ctrl+PageDown, Ctrl+End and Ctrl+Home page through the report.
    QTest::keyClick(text, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(label->text(), QStringLiteral("( PAGE 2 OF %1 )").arg(pages));
    QVERIFY(text->toPlainText() != shown);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    // Both markers have the same number, so the one arg() fills in the page and the total: with 2
    // pages the label reads PAGE 2 OF 2.
    QCOMPARE(label->text(), QStringLiteral("( PAGE %1 OF %1 )").arg(pages));
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(label->text(), QStringLiteral("( PAGE 1 OF %1 )").arg(pages));
    window->close();

    // "Printer" hands the same file to the spooler as a raw file.
    QVERIFY(askProductList(run.ctx, run, QStringLiteral("Printer")));
    // Cleared just before the report runs, so the single call counted below belongs to this
    // request.
    run.commands.calls.clear();
    RunReport(QStringLiteral("ScpList"), run.ctx, services);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.commands.calls.size(), 1);
    QCOMPARE(run.commands.calls.first().program, QStringLiteral("lp"));
    QCOMPARE(run.commands.calls.first().arguments,
             (QStringList{QStringLiteral("-d"), QStringLiteral("LP1"), QStringLiteral("-o"), QStringLiteral("raw"),
                          report}));

    // A cancelled dialog requests nothing.
    {
        // The block destroys the dialog before the report is asked for, so the cancellation must
        // survive in the request held by the context.
        frmPrintOptions dlg(run.ctx, run.prompter, run.clock);
        dlg.cmdCancel_Click();
    }
    // Both traces of the earlier print are removed. Without this the old file or the old call
    // would hide whether the cancelled request did anything.
    run.commands.calls.clear();
    QFile::remove(report);
    RunReport(QStringLiteral("ScpList"), run.ctx, services);
    QVERIFY(!QFile::exists(report));
    QVERIFY(run.commands.calls.isEmpty());

    // The engine's own connections leave the program's open databases alone,
    // however many requests it has served.
    QVERIFY(askProductList(run.ctx, run, QStringLiteral("Printer")));
    // One confirmed dialog serves eight reports, so running a report must not use up the request.
    // Each run adds one printer call.
    for (int i = 0; i < 8; ++i) RunReport(QStringLiteral("ScpList"), run.ctx, services);
    QCOMPARE(run.commands.calls.size(), 8);
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // Queries on both databases still answer after the eight runs: one year from the installation,
    // and 45 products plus the one of the other exchange, 46 in all. They come before
    // ExitApplication, while the program is still running.
    QCOMPARE(run.ctx.vSetupDb->scalar(QStringLiteral("SELECT COUNT(*) FROM YearManager")).toInt(), 1);
    QCOMPARE(run.ctx.vDb->scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity")).toInt(), 46);
    run.module().ExitApplication();
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
