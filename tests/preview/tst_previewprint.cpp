// Printing on a page printer: the report in page-length blocks, each rendered
// and printed once for every copy; and the Qt printer's pages.

#include "Printing.h"

#include <QRegularExpression>
#include <QtTest>

using namespace quillon;
using namespace quillon::preview;

namespace {

// Feeds numbered or coded lines through printInBlocks and looks at what reaches the printer.
// writeReport puts the lines into a file, ReportFile reads it, and printInBlocks hands rendered
// blocks to this recording printer, which keeps text and font or throws at a chosen document. The
// Qt printer is tested apart from that, by printing into a PDF file and counting its pages. The
// slots share one temporary folder and reuse the file names in it.
class RecordingPrinter : public BlockPrinter {
public:
    int choosePrinter(QWidget*) override { return copies; }
    void printDocument(const RenderedText& block, const QFont& font) override {
        // failAt is the number of documents already taken when the printer fails: 0 refuses the
        // first, 1 the second, and -1 never matches a size. The throw comes before the append, so
        // a refused document is not recorded.
        if (failAt == documents.size()) throw PreviewError{482, QStringLiteral("Printer error")};
        documents.append(block);
        fonts.append(font);
    }
    int copies = 1;
    qsizetype failAt = -1;
    QList<RenderedText> documents;
    QList<QFont> fonts;
};

QList<QByteArray> numberedLines(int count) {
    QList<QByteArray> lines;
    for (int i = 1; i <= count; ++i) lines.append(QByteArray("LINE ") + QByteArray::number(i));
    return lines;
}

// Latin-1 turns every byte into one character, so binary parts of the PDF do no harm. The pattern
// counts page objects but not the "/Pages" tree node, where no word boundary follows "Page". A
// file that cannot be opened gives -1, which matches no expected count.
int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
}

} // namespace

class TestPreviewPrint : public QObject {
    Q_OBJECT
private slots:
    void blocksAndCopies_data();
    void blocksAndCopies();
    void blocksAreRendered();
    void failureEndsThePrint();
    void rawPrintCommand();
    void qtPrinterPages_data();
    void qtPrinterPages();

private:
    QString writeReport(const QList<QByteArray>& lines);
    QTemporaryDir m_dir;
};

// The name is the same on every call, so a test that needs two reports at once must not use this
// helper for both.
QString TestPreviewPrint::writeReport(const QList<QByteArray>& lines) {
    const QString path = m_dir.filePath(QStringLiteral("report.txt"));
    writeLines(path, lines);
    return path;
}

// blocks: first and last line number of each document, in print order.
void TestPreviewPrint::blocksAndCopies_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("pageLength");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("documents");
    // The copies of a block follow each other before the next block starts; the report is not
    // printed through twice.
    QTest::newRow("144 lines, 2 copies") << 144 << 72 << 2 << QStringList{"1-72", "1-72", "73-144", "73-144"};
    QTest::newRow("150 lines: a last block of 6") << 150 << 72 << 1 << QStringList{"1-72", "73-144", "145-150"};
    QTest::newRow("shorter than a block") << 5 << 72 << 1 << QStringList{"1-5"};
    QTest::newRow("empty report prints nothing") << 0 << 72 << 3 << QStringList{};
}

void TestPreviewPrint::blocksAndCopies() {
    QFETCH(int, lineCount);
    QFETCH(int, pageLength);
    QFETCH(int, copies);
    QFETCH(QStringList, documents);

    const ReportFile report(writeReport(numberedLines(lineCount)));
    RecordingPrinter printer;
    const QString blockFile = m_dir.filePath(QStringLiteral("Gui.txt"));
    const QFont font = pageFont(QString());
    printInBlocks(report, pageLength, blockFile, CodeColours{}, font, copies, printer);

    QStringList seen;
    for (const RenderedText& doc : printer.documents) {
        const QStringList lines = doc.text.split(u'\n');
        seen.append(lines.first().mid(5) + u'-' + lines.last().mid(5));
    }
    QCOMPARE(seen, documents);
    for (const QFont& used : printer.fonts) QCOMPARE(used, font);
    // The block file stays behind, empty.
    QVERIFY(QFileInfo::exists(blockFile));
    QCOMPARE(QFileInfo(blockFile).size(), qint64(0));
}

void TestPreviewPrint::blocksAreRendered() {
    // The literals are split because a hex escape takes in every hex digit that follows: "\x1bE"
    // would be read as one longer number instead of the code and a letter.
    const ReportFile report(writeReport({QByteArray("    \x1b" "EBILL\x1b" "F"), QByteArray("\x0f" "small\x12 \x80"),
                                         QByteArray("next block")}));
    RecordingPrinter printer;
    CodeColours colours;
    colours.condensed = colourFromNumber(65280);
    printInBlocks(report, 2, m_dir.filePath(QStringLiteral("Gui.txt")), colours, pageFont(QString()), 1, printer);
    QCOMPARE(printer.documents.size(), 2);
    const RenderedText& first = printer.documents[0];
    QCOMPARE(first.text, QStringLiteral(u"  BILL\nsmall \u20ac"));
    // The first line has 4 blanks, less two for the bold codes, so BILL starts at 2. That line is
    // 6 characters and its break one more, which puts "small" at 7. The colour 65280 is 0x00FF00,
    // green.
    QCOMPARE(first.runs[1], (StyledRun{2, 4, CharStyle{true, 10, colourFromNumber(0)}}));
    QCOMPARE(first.runs[3], (StyledRun{7, 5, CharStyle{false, 7, colourFromNumber(65280)}}));
    QCOMPARE(printer.documents[1].text, QStringLiteral("next block"));
}

// The blocks sent before a failure stay printed; nothing after it is sent.
void TestPreviewPrint::failureEndsThePrint() {
    const ReportFile report(writeReport(numberedLines(144)));
    RecordingPrinter printer;
    // With two copies this fails on the second copy of the first block, so just one document has
    // been recorded and block two is never reached.
    printer.failAt = 1;
    try {
        printInBlocks(report, 72, m_dir.filePath(QStringLiteral("Gui.txt")), CodeColours{}, pageFont(QString()), 2,
                      printer);
        QFAIL("the failure was not passed on");
    } catch (const PreviewError& e) {
        QCOMPARE(e.description, QStringLiteral("Printer error"));
    }
    QCOMPARE(printer.documents.size(), 1);

    // A block file that cannot be written ends the print before anything is sent.
    RecordingPrinter second;
    // The folder "no" does not exist, so the block file cannot be created in it.
    QVERIFY_THROWS_EXCEPTION(PreviewError, printInBlocks(report, 72, m_dir.filePath(QStringLiteral("no/Gui.txt")),
                                                         CodeColours{}, pageFont(QString()), 1, second));
    QVERIFY(second.documents.isEmpty());
}

void TestPreviewPrint::rawPrintCommand() {
    QCOMPARE(kRawPrintProgram, QStringLiteral("lp"));
    // The arguments are a list, so the blanks in the printer and file names need no quoting. LPT1
    // stands for the default printer and therefore gets no -d.
    QCOMPARE(rawPrintArguments(QStringLiteral("Epson LX"), QStringLiteral("/r/A B.txt")),
             (QStringList{"-d", "Epson LX", "-o", "raw", "/r/A B.txt"}));
    QCOMPARE(rawPrintArguments(QStringLiteral("LPT1"), QStringLiteral("/r/A B.txt")),
             (QStringList{"-o", "raw", "/r/A B.txt"}));
}

// A block taller than one sheet goes on over further sheets of the same
// document; the margins leave room for about 60 lines of 10 points a sheet.
void TestPreviewPrint::qtPrinterPages_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("sheets");
    QTest::newRow("one sheet") << 40 << 1;
    QTest::newRow("two sheets") << 100 << 2;
}

void TestPreviewPrint::qtPrinterPages() {
    QFETCH(int, lines);
    QFETCH(int, sheets);
    // choosePrinter is not called here, so no dialog opens; output goes straight to the PDF file.
    QtBlockPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("block.pdf"));
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setOutputFileName(pdf);
    QStringList text;
    for (int i = 1; i <= lines; ++i) text.append(QStringLiteral("LINE %1").arg(i));
    RenderedText block;
    block.text = text.join(u'\n');
    // A single run in the default style covers the whole text, line breaks included.
    block.runs.append(StyledRun{0, block.text.size(), CharStyle{}});
    printer.printDocument(block, pageFont(QString()));
    // The file is read right after printDocument returns, so the document must be finished by
    // then.
    QCOMPARE(pdfPages(pdf), sheets);
    QCOMPARE(printer.printer().pageLayout().pageSize().id(), QPageSize::Letter);
}

QTEST_MAIN(TestPreviewPrint)
#include "tst_previewprint.moc"
