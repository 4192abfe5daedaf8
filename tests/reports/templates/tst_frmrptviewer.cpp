// The template report viewer window: one window for every report, its keys,
// its size rule, paging, the page text, printing, PDF and the spreadsheet
// copy.

#include "../SheetXml.h"
#include "Database.h"
#include "Installation.h"
#include "Objects.h"
#include "TestDoubles.h"
#include "engine/Print.h"
#include "Sheet.h"
#include "templates/forms/QtTemplateViewer.h"
#include "templates/forms/TemplatePages.h"
#include "templates/forms/frmRptViewer.h"
#include "templates/TemplateDef.h"
#include "templates/TemplateShow.h"

#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;
using namespace quillon::reports::templates;

namespace {

// A report of `pages` pages of `lines` lines each, `width` characters wide:
// a bold title line, a normal line naming the page, blank and padded lines.
RenderedReport makeRendered(int pages, int width = 40, int lines = 6) {
    RenderedReport report;
    report.title = QStringLiteral("TEST REGISTER");
    report.width = width;
    // Page numbers run from 1 in the text although report.pages is indexed from 0, so page p is
    // pages[p - 1] wherever a test compares the two.
    for (int p = 1; p <= pages; ++p) {
        RenderedPage page;
        page.lines << RenderedLine{QStringLiteral("TEST REGISTER"), RenderedLine::Style::Title};
        // The page number makes each page's text different, so a comparison of page texts also
        // proves which page is shown. The padding to the full width brings trailing blanks into
        // those comparisons.
        page.lines << RenderedLine{QStringLiteral("Page %1").arg(p).leftJustified(width), RenderedLine::Style::Normal};
        page.lines << RenderedLine{QString(), RenderedLine::Style::Normal};
        for (int i = 3; i < lines; ++i)
            page.lines << RenderedLine{QStringLiteral("  %1 %2").arg(p).arg(i).rightJustified(width, QLatin1Char('.')),
                                       i == lines - 1 ? RenderedLine::Style::Total : RenderedLine::Style::Normal};
        report.pages << page;
    }
    return report;
}

// Only the file name is filled in; columns and rows stay empty. That is enough for tests that hand
// the viewer pages already rendered by makeRendered.
TemplateReport makeReport(const QString& file = QStringLiteral("zbrkgreg.rpt")) {
    TemplateReport report;
    report.templateFile = file;
    return report;
}

// What readPdf finds in a file. The defaults are the answers of a failure, and -1 pages tells a
// file that could not be opened from one in which no page was found.
struct PdfFacts {
    bool header = false;
    bool trailer = false;
    int pages = -1;
};

// Checks a PDF by its raw bytes, without a PDF library: the signature at the start, the end
// marker, and the number of page objects.
PdfFacts readPdf(const QString& path) {
    PdfFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return facts;
    const QByteArray bytes = file.readAll();
    facts.header = bytes.startsWith("%PDF-");
    // Trimmed first, because a line end may follow the end marker.
    facts.trailer = bytes.trimmed().endsWith("%%EOF");
    // Latin-1 turns every byte into one character, so binary streams cannot upset the search. The
    // pattern accepts "/Type /Page" but not "/Type /Pages", the node of the page tree, which would
    // add to the count. It sees only page objects written uncompressed.
    facts.pages = int(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
    return facts;
}

// A register of the test's own: code, name, quantity and amount, totalled.
const QString kTestTemplate = QStringLiteral("ztestviewer.rpt");

// The field names must stay equal to the column names that kTestSelect returns and that
// oneWindowForEveryReport puts into its report. The column order also fixes the sheet cells
// checked later: CODE in A, AMOUNT in D.
TemplateDef testDefinition() {
    TemplateDef def;
    def.file = kTestTemplate;
    def.title = QStringLiteral("VIEWER TEST REGISTER");
    def.columns = {column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 6),
                   column(QStringLiteral("PtyName"), QStringLiteral("NAME"), 12),
                   column(QStringLiteral("Qty"), QStringLiteral("QTY"), 6, Align::Right, QStringLiteral("0"), true),
                   column(QStringLiteral("Amt"), QStringLiteral("AMOUNT"), 12, Align::Right, QStringLiteral("0.00"),
                          true)};
    return def;
}

// The rows of the test register: `count` parties, codes "0001" and up.
const QString kTestSelect = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
    "SELECT printf('%04d', i) AS PtyCode, 'PARTY ' || i AS PtyName, i AS Qty, i * 1.25 AS Amt FROM n");

// Processes the deletions a close posts.
void settle() {
    // Sent by type, because processEvents alone does not carry out deferred deletions. Without
    // this line a closed window would still exist and the QPointer checks after a close would
    // fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. Tests of the window close or delete it before
// they end, since a later test searches the application's top-level widgets.
class TestFrmRptViewer : public QObject {
    Q_OBJECT
private slots:
    void windowAndControl();
    void sizeRule_data();
    void sizeRule();
    void resizeFitsTheControl();
    void minimisedResizeIsIgnored();
    void escapeClosesAndDeletes();
    void otherKeysReachTheViewer_data();
    void otherKeysReachTheViewer();
    void newReportReplacesTheShownOne();
    void pageDocumentHoldsThePageText();
    void emptyReport();
    void paintingStaysInsideTheTarget();
    void landscapeForWideReports();
    void savePdf();
    void cancelledSaveWritesNothing();
    void printToPdfPrinter();
    void printedRange();
    void cancelledPrintPrintsNothing();
    void sheetKeepsNumbersAsNumbers();
    void copyToSpreadsheetWritesAndOpens();
    void installsOnceAsDefault();
    void oneWindowForEveryReport();
    void engineHostServesTheWindow();
    void throughTheComponent();

private:
    // Shared by several tests and removed with the test object. Each test must use its own file
    // names here: savePdf lists "register*" and expects exactly one file.
    QTemporaryDir m_dir;
};

// Checks the window before it is ever shown. The object names matter beyond this test, because
// throughTheComponent finds the window and its control by them.
void TestFrmRptViewer::windowAndControl() {
    QPointer<frmRptViewer> window = new frmRptViewer;
    QCOMPARE(window->windowTitle(), QStringLiteral("Report Viewer"));
    QCOMPARE(window->objectName(), QStringLiteral("frmRptViewer"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    const QList<CRViewer*> controls = window->findChildren<CRViewer*>();
    QCOMPARE(controls.size(), 1);
    QCOMPARE(controls.first()->objectName(), QStringLiteral("CRViewer"));
    QCOMPARE(controls.first()->pos(), QPoint(0, 0));
    // Deleted by hand, since delete-on-close acts only when a window is closed and this one never
    // is.
    delete window;
}

// Sizes are in twips. The expected width is the window's width less the control's left edge less
// 150, and the height is the window's height less the top edge less 200.
void TestFrmRptViewer::sizeRule_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("expected");  // invalid: ignored
    QTest::newRow("3000 x 2000") << QSize(3000, 2000) << QPoint() << QSize(2850, 1800);
    QTest::newRow("design size") << QSize(13350, 7590) << QPoint() << QSize(13200, 7390);
    // A size of 0 x 0 is still valid to QSize, so this row expects a result. The default QSize()
    // is -1 x -1, which is invalid and marks the ignored rows.
    QTest::newRow("exactly the margins") << QSize(150, 200) << QPoint() << QSize(0, 0);
    // 3000 - 300 - 150 = 2550 and 2000 - 100 - 200 = 1700.
    QTest::newRow("control moved") << QSize(3000, 2000) << QPoint(300, 100) << QSize(2550, 1700);
    // One twip short in one direction is enough to drop the whole result, even though the other
    // direction has room.
    QTest::newRow("too narrow") << QSize(149, 2000) << QPoint() << QSize();
    QTest::newRow("too low") << QSize(3000, 199) << QPoint() << QSize();
}

void TestFrmRptViewer::sizeRule() {
    QFETCH(QSize, window);
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, expected);
    const std::optional<QSize> size = viewerSizeTwips(window, topLeft);
    if (!expected.isValid()) {
        // The rule answers an impossible size with an empty optional, not with a size of zero. The
        // return keeps the test from reading that empty optional below.
        QVERIFY(!size);
        return;
    }
    QVERIFY(size);
    QCOMPARE(*size, expected);
    // An inch has 1440 twips, and 1440 / 96 = 15.
    QCOMPARE(twipsPerPixel(96), 15.0);
}

// Checks the size rule in pixels on a real window. The expected values are worked out from the
// screen's own resolution, so the test also holds where it is not 96 dpi.
void TestFrmRptViewer::resizeFitsTheControl() {
    QPointer<frmRptViewer> window = new frmRptViewer;
    // The window has to be visible: Qt sends a visible widget its resize event at once, but holds
    // it back for a hidden one until it is shown.
    window->showNormal();
    const double tpp = twipsPerPixel(window->logicalDpiX());
    window->resize(200, 134);  // 3000 x 2010 twips at 96 dpi
    CRViewer* viewer = window->viewer();
    QCOMPARE(viewer->geometry(),
             QRect(0, 0, int(std::lround((200 * tpp - 150) / tpp)), int(std::lround((134 * tpp - 200) / tpp))));
    // At 96 dpi the width is (3000 - 150) / 15 = 190. The height is (2010 - 200) / 15 = 120.67,
    // which rounds to 121; cutting off the fraction would give 120.
    if (window->logicalDpiX() == 96) QCOMPARE(viewer->size(), QSize(190, 121));
    window->resize(900, 600);
    // The same rule with the division carried out first. At 96 dpi it gives 890 x 587, the height
    // rounded from 586.67.
    QCOMPARE(viewer->size(), QSize(int(std::lround(900 - 150 / tpp)), int(std::lround(600 - 200 / tpp))));
    delete window;
}

void TestFrmRptViewer::minimisedResizeIsIgnored() {
    QPointer<frmRptViewer> window = new frmRptViewer;
    window->showNormal();
    window->resize(600, 400);
    // Taken at 600 x 400. Both refused resizes below are compared with this size.
    const QSize before = window->viewer()->size();
    // Too small a window leaves the control as it was.
    window->resize(5, 5);
    QCOMPARE(window->viewer()->size(), before);
    // Back to the size at which `before` was taken, so the check after minimising starts from the
    // same state.
    window->resize(600, 400);
    window->showMinimized();
    // 300 x 300 would be large enough for the size rule, so only the minimised state can keep the
    // control unchanged here.
    window->resize(300, 300);
    QCOMPARE(window->viewer()->size(), before);
    delete window;
}

void TestFrmRptViewer::escapeClosesAndDeletes() {
    QPointer<frmRptViewer> window = new frmRptViewer;
    window->showRendered(makeReport(), makeRendered(3));
    window->show();
    // The key below needs a window that is really on the screen, so the test waits for that first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Esc reaches the window first, whichever control has the focus.
    QWidget* pageView = window->findChild<QWidget*>(QStringLiteral("pageView"));
    QVERIFY(pageView);
    // Sent to the page view inside the control and not to the window, to prove that the window
    // takes Esc even when a child has the focus.
    QTest::keyClick(pageView, Qt::Key_Escape);
    settle();
    // The QPointer turns null only when the window is destroyed, so this proves deletion and not
    // merely hiding.
    QVERIFY(window.isNull());
}

// Each row is a series of keys and the page reached in a report of 4 pages, starting from page 1.
// Moves past either end stop at the first or last page.
void TestFrmRptViewer::otherKeysReachTheViewer_data() {
    QTest::addColumn<QList<int>>("keys");  // each with Ctrl
    QTest::addColumn<int>("page");
    QTest::newRow("next") << QList<int>{Qt::Key_PageDown} << 2;
    QTest::newRow("next, Ctrl+N") << QList<int>{Qt::Key_PageDown, Qt::Key_N} << 3;
    QTest::newRow("past the last") << QList<int>{Qt::Key_End, Qt::Key_PageDown} << 4;
    QTest::newRow("last, previous") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 3;
    // Ctrl+P means previous page here, not print: 4, then 3, then 2.
    QTest::newRow("last, Ctrl+P twice") << QList<int>{Qt::Key_End, Qt::Key_P, Qt::Key_P} << 2;
    QTest::newRow("before the first") << QList<int>{Qt::Key_PageUp} << 1;
    QTest::newRow("last, first") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
}

// Sends the keys to the page view and checks that the page number, the label on the window and the
// text of the document all agree.
void TestFrmRptViewer::otherKeysReachTheViewer() {
    QFETCH(QList<int>, keys);
    QFETCH(int, page);
    const RenderedReport rendered = makeRendered(4);
    QPointer<frmRptViewer> window = new frmRptViewer;
    window->showRendered(makeReport(), rendered);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* pageView = window->findChild<QWidget*>(QStringLiteral("pageView"));
    for (int key : keys) QTest::keyClick(pageView, Qt::Key(key), Qt::ControlModifier);
    CRViewer* viewer = window->viewer();
    QCOMPARE(viewer->currentPage(), page);
    QCOMPARE(viewer->pageLabel(), QStringLiteral("Page %1 of 4").arg(page));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), viewer->pageLabel());
    // Pages count from 1 in the viewer and from 0 in the list.
    QCOMPARE(viewer->pageDocument().toPlainText(), rendered.pages[page - 1].text());
    // Keys the viewer does not take leave the window open.
    QTest::keyClick(pageView, Qt::Key_Down);
    settle();
    QVERIFY(!window.isNull());
    delete window;
}

void TestFrmRptViewer::newReportReplacesTheShownOne() {
    QPointer<frmRptViewer> window = new frmRptViewer;
    window->showRendered(makeReport(QStringLiteral("zbrkgreg.rpt")), makeRendered(3));
    // Moves to page 3, which the second report does not have, so the checks below fail if the old
    // page number is kept.
    window->viewer()->lastPage();
    RenderedReport second = makeRendered(2, 50);
    second.pages[0].lines[1].text = QStringLiteral("SECOND REPORT");
    window->showRendered(makeReport(QStringLiteral("zchrgreg.rpt")), second);
    CRViewer* viewer = window->viewer();
    // The control is reused for the new report; a second one must not be added beside it.
    QCOMPARE(window->findChildren<CRViewer*>().size(), 1);
    QCOMPARE(viewer->report().templateFile, QStringLiteral("zchrgreg.rpt"));
    QCOMPARE(viewer->currentPage(), 1);
    QCOMPARE(viewer->pageLabel(), QStringLiteral("Page 1 of 2"));
    QCOMPARE(viewer->pageDocument().toPlainText(), second.pages[0].text());
    delete window;
}

// Nine lines a page put the title in block 0, a normal line in block 1 and the total in block 8.
void TestFrmRptViewer::pageDocumentHoldsThePageText() {
    const RenderedReport rendered = makeRendered(3, 60, 9);
    CRViewer viewer;
    viewer.setReport(makeReport(), rendered);
    for (int page = 1; page <= 3; ++page) {
        viewer.showPage(page);
        QCOMPARE(viewer.pageDocument().toPlainText(), rendered.pages[page - 1].text());
        // One block for each line, the blank line included, so a block number can be used as a
        // line number.
        QCOMPARE(viewer.pageDocument().blockCount(), int(rendered.pages[page - 1].lines.size()));
        // Title and totals are bold, the rest is not.
        const QTextDocument& document = viewer.pageDocument();
        // Reads the weight of the first piece of text in a block. A blank line has no such piece,
        // so only lines with text are asked for.
        auto weight = [&](int block) {
            return document.findBlockByNumber(block).begin().fragment().charFormat().fontWeight();
        };
        QCOMPARE(weight(0), int(QFont::Bold));
        QCOMPARE(weight(1), int(QFont::Normal));
        QCOMPARE(weight(8), int(QFont::Bold));
    }
    // Columns are lined up with blanks, which works only in a fixed-pitch font. QFontInfo tells
    // about the font really in use, not the one asked for.
    QVERIFY(QFontInfo(viewer.pageDocument().defaultFont()).fixedPitch());
}

// With no pages the current page is 0, not 1, and the paging calls must leave it there instead of
// reaching into an empty list.
void TestFrmRptViewer::emptyReport() {
    CRViewer viewer;
    viewer.setReport(makeReport(), RenderedReport{});
    QCOMPARE(viewer.currentPage(), 0);
    QCOMPARE(viewer.pageLabel(), QStringLiteral("Page 0 of 0"));
    viewer.nextPage();
    viewer.lastPage();
    QCOMPARE(viewer.currentPage(), 0);
    QCOMPARE(viewer.pageDocument().toPlainText(), QString());
}

void TestFrmRptViewer::paintingStaysInsideTheTarget() {
    // A wide and a long report: both are scaled into the target whole.
    for (const RenderedReport& report : {makeRendered(1, 160, 10), makeRendered(1, 40, 100)}) {
        QImage image(1000, 800, QImage::Format_RGB32);
        // A new QImage has undefined contents. White is also what the search below takes as
        // unpainted.
        image.fill(Qt::white);
        // Leaves a border on all four sides, so that paint outside the target still lands on the
        // image and can be found.
        const QRect target(50, 40, 900, 700);
        {
            // The braces end the painter before the pixels are read.
            QPainter painter(&image);
            paintTemplatePage(painter, report, 0, target);
        }
        // Grows into the smallest rectangle around all pixels that are not white. It starts as a
        // null rectangle, which adds nothing to a union.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(target.contains(ink), qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                                      .arg(ink.x())
                                                      .arg(ink.y())
                                                      .arg(ink.width())
                                                      .arg(ink.height())));
    }
}

// A4 is 210 mm wide, so margins of 10 mm leave 190 mm in portrait. 80 characters get about 2.4 mm
// each and stay in portrait; 132 get about 1.4 mm and call for landscape.
void TestFrmRptViewer::landscapeForWideReports() {
    QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                   QPageLayout::Millimeter);
    QVERIFY(!needsLandscape(makeRendered(1, 80), a4));
    QVERIFY(needsLandscape(makeRendered(1, 132), a4));
    // The rule looks at the portrait width whatever the layout's orientation.
    a4.setOrientation(QPageLayout::Landscape);
    QVERIFY(!needsLandscape(makeRendered(1, 80), a4));
}

// Saves twice under the same path: first three pages with the full name given, then one page with
// the suffix left out.
void TestFrmRptViewer::savePdf() {
    const QString path = m_dir.filePath(QStringLiteral("register.pdf"));
    QFile::remove(path);
    ScriptedPrompter prompter;
    // The prompter plays the save dialog: it expects this title and answers with the path. ok()
    // then tells whether the dialogs came as scripted.
    prompter.expectSaveFile(QStringLiteral("Save As PDF"), path);
    CRViewer viewer;
    viewer.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
    viewer.setReport(makeReport(), makeRendered(3));
    QCOMPARE(viewer.savePdf(), path);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const PdfFacts pdf = readPdf(path);
    QVERIFY(pdf.header);
    QVERIFY(pdf.trailer);
    QCOMPARE(pdf.pages, 3);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("register*")}, QDir::Files),
             QStringList{QStringLiteral("register.pdf")});

    // A name without a suffix gets ".pdf"; an existing file is replaced.
    ScriptedPrompter again;
    again.expectSaveFile(QStringLiteral("Save As PDF"), m_dir.filePath(QStringLiteral("register")));
    viewer.setHost(ComponentHost{&again, nullptr, nullptr, nullptr});
    viewer.setReport(makeReport(), makeRendered(1));
    // The viewer returns the path really written, with the suffix added, not the name the dialog
    // gave.
    QCOMPARE(viewer.savePdf(), path);
    QVERIFY2(again.ok(), qPrintable(again.problems()));
    // One page instead of three shows that the earlier file was replaced.
    QCOMPARE(readPdf(path).pages, 1);
}

void TestFrmRptViewer::cancelledSaveWritesNothing() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // An empty answer stands for a cancelled dialog, and savePdf passes it on as an empty path.
    prompter.expectSaveFile(QStringLiteral("Save As PDF"), QString());
    CRViewer viewer;
    viewer.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
    viewer.setReport(makeReport(), makeRendered(2));
    QCOMPARE(viewer.savePdf(), QString());
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    QVERIFY(QDir(dir.path()).isEmpty());

    // A failed write leaves the old file as it was and says so.
    const QString path = dir.filePath(QStringLiteral("missing/register.pdf"));
    ScriptedPrompter failing;
    failing.expectSaveFile(QStringLiteral("Save As PDF"), path);
    failing.expectMessage(QStringLiteral("The PDF file could not be saved: ") + path +
                              QStringLiteral(" could not be written: No such file or directory."),
                          Icon::Critical);
    viewer.setHost(ComponentHost{&failing, nullptr, nullptr, nullptr});
    // A failure gives the same empty result as a cancel; only the message tells them apart.
    QCOMPARE(viewer.savePdf(), QString());
    QVERIFY2(failing.ok(), qPrintable(failing.problems()));
    QVERIFY(!QFileInfo::exists(path));
}

// A chooser takes the place of the print dialog and sends the output to a PDF file, so the real
// printing path runs without a printer.
void TestFrmRptViewer::printToPdfPrinter() {
    struct Case {
        int width;
        QPageLayout::Orientation orientation;
    };
    // 60 characters fit in portrait and 150 do not, so each orientation is tried once.
    for (const Case& c : {Case{60, QPageLayout::Portrait}, Case{150, QPageLayout::Landscape}}) {
        const QString path = m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(c.width));
        CRViewer viewer;
        viewer.setReport(makeReport(), makeRendered(3, c.width));
        QPageLayout::Orientation offered = QPageLayout::Portrait;
        // Starts at 0 so that the check for 3 also proves that the chooser was called. In the
        // portrait case the orientation alone could not show it.
        int offeredPages = 0;
        viewer.setPrinterChooser([&](QPrinter& printer, int pageCount, QWidget*) {
            // Read before anything is changed: the viewer must have set the orientation by the
            // time the chooser is called.
            offered = printer.pageLayout().orientation();
            offeredPages = pageCount;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        viewer.print();
        QCOMPARE(offered, c.orientation);
        QCOMPARE(offeredPages, 3);
        const PdfFacts pdf = readPdf(path);
        QVERIFY(pdf.header);
        QVERIFY(pdf.trailer);
        QCOMPARE(pdf.pages, 3);
    }
}

void TestFrmRptViewer::printedRange() {
    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    CRViewer viewer;
    viewer.setReport(makeReport(), makeRendered(5));
    viewer.setPrinterChooser([&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        // Both ends are included, so pages 2, 3 and 4 are printed and the file has 3 of the 5.
        printer.setFromTo(2, 4);
        return true;
    });
    viewer.print();
    QCOMPARE(readPdf(path).pages, 3);
}

void TestFrmRptViewer::cancelledPrintPrintsNothing() {
    const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    CRViewer viewer;
    viewer.setReport(makeReport(), makeRendered(2));
    viewer.setPrinterChooser([&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // False means cancelled. The output file is already set above, so a print that went ahead
        // would leave a file to find.
        return false;
    });
    viewer.print();
    QVERIFY(!QFileInfo::exists(path));
}

// Writes a table to a workbook and reads it back. Captions take row 1, so the first data row is
// row 2.
void TestFrmRptViewer::sheetKeepsNumbersAsNumbers() {
    TemplateTable table;
    table.captions = {QStringLiteral("CODE"), QStringLiteral("DATE"), QStringLiteral("AMOUNT"),
                      QStringLiteral("QTY")};
    // A code with leading zeros must stay text, or 0012 would become 12. The date is 3 April 2008,
    // which the sheet shows day first.
    table.rows << QVariantList{QStringLiteral("0012"), QDate(2008, 4, 3), 1234.5, 7};
    // The awkward values: text that looks like a formula, an empty value, a negative fraction and
    // a 64-bit integer.
    table.rows << QVariantList{QStringLiteral("=SUM(A1)"), QVariant(), -0.25, qlonglong(12)};
    sheets::Sheet sheet;
    fillTemplateSheet(sheet, table);
    const QString path = m_dir.filePath(QStringLiteral("table.xlsx"));
    // writeSheet returns the error text, so an empty string means success.
    QCOMPARE(sheets::writeSheet(sheet, path), QString());
    const sheetxml::Workbook book = sheetxml::read(path);
    QCOMPARE(book.at("A1"), QStringLiteral("CODE"));
    QVERIFY(book.boldAt("D1"));
    QCOMPARE(book.at("A2"), QStringLiteral("0012"));
    // In the sheet's XML the type "s" marks a shared string. A cell without a type is a number,
    // which is what the check of C2 looks for.
    QCOMPARE(book.cells.value("A2").type, QStringLiteral("s"));
    QCOMPARE(book.at("B2"), QStringLiteral("03/04/2008"));
    QCOMPARE(book.at("C2"), QStringLiteral("1234.5"));
    QCOMPARE(book.cells.value("C2").type, QString());
    QCOMPARE(book.at("D2"), QStringLiteral("7"));
    QCOMPARE(book.at("A3"), QStringLiteral("=SUM(A1)"));
    // Text beginning with an equals sign must not be turned into a formula.
    QVERIFY(book.cells.value("A3").formula.isEmpty());
    // An empty value writes no cell at all, rather than a cell with empty text.
    QVERIFY(!book.cells.contains("B3"));
    QCOMPARE(book.at("C3"), QStringLiteral("-0.25"));
    QCOMPARE(book.at("D3"), QStringLiteral("12"));
}

void TestFrmRptViewer::copyToSpreadsheetWritesAndOpens() {
    QTemporaryDir dir;
    RecordingCommands commands;
    CRViewer viewer;
    viewer.setHost(ComponentHost{nullptr, &commands, nullptr, nullptr});
    // The folder does not exist yet; the first copy has to create it.
    viewer.setExportFolder(dir.filePath(QStringLiteral("Export")));
    registerTemplate(testDefinition());
    viewer.setReport(makeReport(kTestTemplate), makeRendered(1));
    const QString first = viewer.copyToSpreadsheet();
    QCOMPARE(first, dir.filePath(QStringLiteral("Export/Book1.xlsx")));
    QVERIFY(QFileInfo::exists(first));
    // A second copy goes to the next free book.
    QCOMPARE(viewer.copyToSpreadsheet(), dir.filePath(QStringLiteral("Export/Book2.xlsx")));
    QCOMPARE(commands.opened, (QStringList{first, dir.filePath(QStringLiteral("Export/Book2.xlsx"))}));

    // No program of the desktop opens it: the user is told where it was written.
    ScriptedPrompter prompter;
    viewer.setHost(ComponentHost{&prompter, &commands, nullptr, nullptr});
    // Makes the recorder report that nothing could be started, from here on.
    commands.startResult = false;
    // Worked out beforehand because the message has to name it. Book1 and Book2 exist by now, so
    // the next free name is Book3.
    const QString third = dir.filePath(QStringLiteral("Export/Book3.xlsx"));
    prompter.expectMessage(QStringLiteral("No program on this desktop opens spreadsheet files. The spreadsheet was "
                                          "written to ") +
                               QDir::toNativeSeparators(third) + u'.',
                           Icon::Information);
    // The path is still returned: the file was written, only opening it failed.
    QCOMPARE(viewer.copyToSpreadsheet(), third);
    QVERIFY(QFileInfo::exists(third));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

void TestFrmRptViewer::installsOnceAsDefault() {
    // This test runs a widget application: the library's viewer installs
    // itself as the default once, and keeps a viewer already installed.
    RecordingTemplateViewer other;
    setDefaultTemplateViewer(&other);
    installQtTemplateViewer();
    QCOMPARE(defaultTemplateViewer(), static_cast<TemplateViewer*>(&other));
    // The default must be empty before the library's viewer can install itself.
    setDefaultTemplateViewer(nullptr);
    installQtTemplateViewer();
    QCOMPARE(defaultTemplateViewer(), static_cast<TemplateViewer*>(&qtTemplateViewer()));
    // The default is shared by the whole program, so it is cleared for the tests that follow.
    setDefaultTemplateViewer(nullptr);
}

// The library's viewer: the first report opens the window maximised, a
// later one replaces it in the same window, and a report after Esc opens a
// new window.
void TestFrmRptViewer::oneWindowForEveryReport() {
    registerTemplate(testDefinition());
    QtTemplateViewer viewer;
    TemplateReport first;
    first.templateFile = kTestTemplate;
    first.columns = {QStringLiteral("PtyCode"), QStringLiteral("PtyName"), QStringLiteral("Qty"), QStringLiteral("Amt")};
    // 150 rows are enough to need more than one page, which the check on rendered.pages confirms.
    for (int i = 1; i <= 150; ++i)
        first.rows << QVariantList{QStringLiteral("C%1").arg(i), QStringLiteral("FIRST %1").arg(i), i, i * 2.0};
    viewer.showReport(first);
    QPointer<frmRptViewer> window = viewer.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    // Rendered a second time by the test itself, as the expected text for what the window shows.
    const RenderedReport rendered = renderTemplate(first);
    QVERIFY(rendered.pages.size() > 1);
    CRViewer* control = window->viewer();
    QCOMPARE(control->pageCount(), int(rendered.pages.size()));
    control->lastPage();
    QCOMPARE(control->pageDocument().toPlainText(), rendered.pages.last().text());

    // A copy keeps the file name and the columns; only the rows are replaced.
    TemplateReport second = first;
    second.rows = {{QStringLiteral("S1"), QStringLiteral("SECOND"), 1, 9.5}};
    viewer.showReport(second);
    QCOMPARE(viewer.window(), window.data());
    QCOMPARE(QApplication::topLevelWidgets().count(window.data()), 1);
    // The control stood on the last page of the first report, so this also shows that paging
    // starts again at 1.
    QCOMPARE(control->pageLabel(), QStringLiteral("Page 1 of 1"));
    QCOMPARE(control->pageDocument().toPlainText(), renderTemplate(second).pages.first().text());
    QVERIFY(control->pageDocument().toPlainText().contains(QStringLiteral("SECOND")));

    // A report without a definition leaves the shown one.
    TemplateReport missing = second;
    missing.templateFile = QStringLiteral("zmissing.rpt");
    // The exception has to come before the window is touched, as the next check shows.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, viewer.showReport(missing));
    QCOMPARE(control->report().templateFile, kTestTemplate);

    QTest::keyClick(window.data(), Qt::Key_Escape);
    settle();
    QVERIFY(window.isNull());
    // The viewer must notice that its window is gone, or the next report would be sent to a
    // deleted one.
    QVERIFY(!viewer.window());
    viewer.showReport(first);
    QVERIFY(viewer.window());
    QCOMPARE(viewer.window()->viewer()->pageCount(), int(rendered.pages.size()));
    // Closed and settled so that no window of this name is left for throughTheComponent, which
    // looks for a visible one.
    viewer.window()->close();
    settle();
}

// Reports handed over by the engine: the window serves them with the
// engine's seams (Save PDF asks through its prompter, the spreadsheet copy
// opens through its commands), and the copy holds the detail rows, numbers
// as numbers.
void TestFrmRptViewer::engineHostServesTheWindow() {
    registerTemplate(testDefinition());
    QTemporaryDir dir;
    const QString year = dir.filePath(QStringLiteral("year.db"));
    {
        // Creates the year's database file and closes it at the end of the block, before the
        // engine is given its path.
        Database db;
        db.open(year, Database::Mode::Create);
    }
    const QString pdf = dir.filePath(QStringLiteral("register.pdf"));
    ScriptedPrompter prompter;
    prompter.expectSaveFile(QStringLiteral("Save As PDF"), pdf);
    RecordingCommands commands;
    QtTemplateViewer viewer;
    Print engine;
    engine.setHost(ComponentHost{&prompter, &commands, nullptr, nullptr});
    engine.setTemplateViewer(&viewer);
    engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, year, 1, 1, QStringLiteral("LPT1"), 0,
                         QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("New"));
    // 130 takes the place of the question mark in kTestSelect and sets the number of rows. The
    // call both shows the report in the viewer and returns it, so the test can render it for
    // comparison.
    const TemplateReport report = ShowTemplateReport(engine, kTestTemplate, kTestSelect, {130});
    QVERIFY(viewer.window());
    CRViewer* control = viewer.window()->viewer();
    const RenderedReport rendered = renderTemplate(report);
    QCOMPARE(control->pageCount(), int(rendered.pages.size()));
    QCOMPARE(control->pageDocument().toPlainText(), rendered.pages.first().text());

    // The test never gives the control a host; the prompter it uses here came from the engine.
    QCOMPARE(control->savePdf(), pdf);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const PdfFacts facts = readPdf(pdf);
    QVERIFY(facts.header && facts.trailer);
    QCOMPARE(facts.pages, int(rendered.pages.size()));

    control->setExportFolder(dir.filePath(QStringLiteral("Export")));
    const QString book = control->copyToSpreadsheet();
    QCOMPARE(commands.opened, QStringList{book});
    const sheetxml::Workbook cells = sheetxml::read(book);
    QCOMPARE(cells.at("A1"), QStringLiteral("CODE"));
    QCOMPARE(cells.at("D1"), QStringLiteral("AMOUNT"));
    QCOMPARE(cells.at("A2"), QStringLiteral("0001"));  // a code stays text
    QCOMPARE(cells.cells.value("A2").type, QStringLiteral("s"));
    // Row 131 is the last party: one row of captions and 130 of data. Its amount is 130 * 1.25 =
    // 162.5.
    QCOMPARE(cells.at("B131"), QStringLiteral("PARTY 130"));
    QCOMPARE(cells.at("C131"), QStringLiteral("130"));
    QCOMPARE(cells.at("D131"), QStringLiteral("162.5"));
    QCOMPARE(cells.cells.value("D131").type, QString());
    // The copy ends with the detail rows; the totals of the printed report are not written below
    // them.
    QVERIFY(!cells.cells.contains("A132"));
    viewer.window()->close();
    settle();
}

// The program's way: the engine library registered, an object made by its
// ProgID, a member run in the "New" style: the library's own window shows
// the template report (the year's charges register), and a second request
// is shown in the same window.
void TestFrmRptViewer::throughTheComponent() {
    ScriptedPrompter prompter;
    // Registration has to come first, because createObject below finds the engine by its ProgID.
    // The prompter expects no message.
    QVERIFY(RegUnReg(QStringLiteral(QUILLON_BIN_DIR "/") + kReportLibrary, QString(), prompter));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    QTemporaryDir dir;
    const QString year = dir.filePath(QStringLiteral("year.db"));
    {
        Database db;
        db.open(year, Database::Mode::Create);
        // Group is a reserved word in SQL, so the column name is quoted.
        db.exec(QStringLiteral("CREATE TABLE Party (PtyCode TEXT, PtyName TEXT, \"Group\" TEXT, Type TEXT, AcShort TEXT)"));
        db.exec(QStringLiteral("CREATE TABLE ChrgReg (ExCode TEXT, SettCode TEXT, ChrgDate TEXT, PtyCode TEXT, "
                               "PtyName TEXT, GlCode TEXT, GlName TEXT, ChrgAmt REAL)"));
        db.exec(QStringLiteral("INSERT INTO Party VALUES ('C01', 'Asha Traders', 'CLIENT', 'CUSTOMER', '')"));
        // A single charge keeps the register to one page, which the label check for "1 of 1"
        // relies on.
        db.exec(QStringLiteral("INSERT INTO ChrgReg VALUES ('NSE-FO', 'FO0904', '02/04/2009', 'C01', 'Asha Traders', "
                               "'STX', 'SERVICE TAX', 12.5)"));
    }
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("tester");
    // Turns null if the window is destroyed between the two requests, so the comparison in the
    // second round would fail.
    QPointer<QWidget> shown;
    for (int request = 0; request < 2; ++request) {
        // A new engine is made for each request and destroyed at the end of the round. The window
        // has to outlive it to serve the next one.
        std::unique_ptr<IPrintEngine> engine = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
        QVERIFY(engine);
        engine->setHost(ComponentHost{&prompter, &commands, &clock, &host});
        engine->OwnerSetting(QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                             QStringLiteral("FORT"), QStringLiteral("MUMBAI"), QString());
        engine->SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, year, 1, 1, QStringLiteral("LPT1"),
                              0, QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("New"));
        // The five arguments of the member, all left empty.
        QVariantList args = {QString(), QString(), QString(), QString(), QString()};
        QVERIFY(engine->invoke(QStringLiteral("ChargesRegister"), args));
        QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
        QWidget* window = nullptr;
        // The window belongs to the library and the test is given no pointer to it, so it is
        // looked up by its object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmRptViewer") && w->isVisible()) window = w;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Report Viewer"));
        if (request == 0) shown = window;
        else QCOMPARE(window, shown.data());
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("CRViewer")));
        bool labelled = false;
        for (const QLabel* label : window->findChildren<QLabel*>())
            labelled = labelled || label->text().contains(QStringLiteral("1 of 1"));
        QVERIFY(labelled);
    }
    // Showing a report must not start any program or open any file on the desktop.
    QVERIFY(commands.calls.isEmpty());
    shown->close();
    settle();
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestFrmRptViewer)
#include "tst_frmrptviewer.moc"
