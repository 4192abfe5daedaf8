// The page frame of the text reports: page arithmetic, Page_Spool, the common
// header and footer, GenerateTitle, report files; whole reports byte for byte.

#include "engine/Frame.h"

#include "Database.h"
#include "Seams.h"
#include "TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

// Drives the page frame against in-memory output or files in a temporary folder and compares exact
// bytes. Bench supplies the settings, request, owner and fixed clock that a FrameContext points
// to; a ReportRun built on that context then goes through start, header, lines, spool, footer and
// close. Much of the arithmetic rests on a footer of three lines, so a body area of 33 lines
// belongs to a page of 36. Data functions feed the table-driven tests, and the remaining tests set
// Bench up by hand.
const QDateTime kClockNow(QDate(2009, 4, 16), QTime(9, 5, 42));

// The accented letter is there to show how the frame writes a character outside ASCII: dateLine()
// expects a plain E for it. The fifth entry has a text of its own so that it would stand out in
// the output, as the address line is joined from entries two to four.
OwnerInfo testOwner() {
    return {QStringLiteral("MORVAL\u00c9 SECURITIES LTD"), QStringLiteral("12 HARBOUR ROAD"), QStringLiteral("FORT"),
            QStringLiteral("MUMBAI 400001"), QStringLiteral("NOT PRINTED")};
}

// The length pair stays at 36/72, so the page size alone decides the length: 36 lines for Half, 72
// for Full and 24 for a third. The flags are doubles because EngineSettings keeps its numbers that
// way.
EngineSettings testSettings(const QString& pageSize, double header, double footer, double dateTime,
                            double copies = 1) {
    EngineSettings s;
    s.C_PrnPageSize = pageSize;
    s.C_DefRptLength = QStringLiteral("36/72");
    s.C_PrnPageCopies = copies;
    s.C_DefPrnHeader = header;
    s.C_DefPrnFooter = footer;
    s.C_DefRptDtTime = dateTime;
    return s;
}

// A file that cannot be opened and an empty file both give an empty array, so a caller that
// compares two files must first make sure the expected one has content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The small report that exercises the frame: numbered lines, a page break
// when the page is full, the whole report once per copy.
void writeTestReport(ReportRun& run, int bodyLines, bool signature, const HeaderOptions& options,
                     const QStringList& extraHeadings = {}) {
    const QString title = QStringLiteral("TEST REGISTER");
    const QStringList headings = QStringList{QStringLiteral("  SR  DESCRIPTION               AMOUNT \u20ac")}
                                 + extraHeadings;
    run.start(run.userFileName(QStringLiteral("Frame")));
    run.writeCopies(
        CopyRule::Repeat,
        [&](qint64) {
            run.pageHeader(title, headings, options);
            for (int i = 1; i <= bodyLines; ++i) {
                // The check comes before the line is written, so a page break happens when another
                // line is due, and a body that ends exactly on a full page does not start an empty
                // one.
                if (run.LineNo >= run.PageLines) {
                    // Page_Spool() must come before the footer, which does not fill the page
                    // itself. Here the page is already full, so it adds nothing; on a part-filled
                    // page it would bring the footer down to its place.
                    run.Page_Spool();
                    run.pageFooter(signature);
                    run.pageHeader(title, headings, options);
                }
                run.line(fieldRight(QString::number(i), 4) + QStringLiteral("  ")
                         + fieldLeft(QStringLiteral("LINE %1").arg(i), 20)
                         + fieldRight(QString::number(i * 12.5, 'f', 2), 12));
            }
        },
        [&] { run.pageFooter(signature); });
    run.close();
}

// A fixture of a run in memory (no file): settings, request and owner kept
// alive for the run.
struct Bench {
    // The context refers to these settings and does not copy them, so a change made here after
    // context() is seen by runs built later on the same context. The Bench therefore has to
    // outlive its runs.
    EngineSettings settings;
    ReportRequest request;
    OwnerInfo owner = testOwner();
    FixedClock clock{kClockNow};
    // The last member, the report folder, is left empty, which keeps the output in memory for
    // out().data(). Tests that want a file set reportFolder on the returned context before they
    // build the run.
    FrameContext context() {
        FrameContext ctx{settings, request, owner, {}, QStringLiteral("tester"), QString()};
        // A pointer to the Bench's own clock, so clock.set() still takes effect after the context
        // has been made.
        ctx.host.clock = &clock;
        return ctx;
    }
};

// A scripted prompter that counts the busy pointer and notes whether it was
// still on when a message came.
class BusyPrompter : public ScriptedPrompter {
public:
    void setBusy(bool busy) override {
        // Counting both directions shows a pointer switched on twice or put back twice, which the
        // final state alone would hide.
        busy ? ++on : ++off;
        now = busy;
    }
    void message(const QString& text, Icon icon, const QString& title) override {
        // Noted before the base class handles the message, so it is the pointer's state at the
        // moment the message arrives. A later message overwrites it.
        busyAtMessage = now;
        ScriptedPrompter::message(text, icon, title);
    }
    int on = 0, off = 0;
    bool now = false;
    bool busyAtMessage = false;
};

QList<QByteArray> linesOf(const QByteArray& data) {
    QList<QByteArray> lines = data.split('\n');
    // Output ending in a line break leaves an empty last piece after the split: "A\r\nB\r\n" gives
    // "A\r", "B\r" and "". Dropping it makes the size of the list the number of written lines;
    // empty data gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines) {
        // A line without its carriage return passes unnoticed here, so tests that care about line
        // ends compare the raw bytes or count them.
        if (line.endsWith('\r')) line.chop(1);
    }
    return lines;
}

} // namespace

class TstFrame : public QObject {
    Q_OBJECT

private slots:
    void wholeReports_data();
    void wholeReports();
    void pageLines_data();
    void pageLines();
    void settingsFromVariants();
    void pageSpool_data();
    void pageSpool();
    void generateTitle_data();
    void generateTitle();
    void ownerBlockCentring();
    void longOwnerNameGetsNoBlanks();
    void dateLine_data();
    void dateLine();
    void signatureLine();
    void headerLineCount();
    void startSetsPageStateAndFile();
    void startFailsOnAFolderThatCannotBeMade();
    void dataCannotActOnThePage();
    void longUserNamesFitTheFileSystem_data();
    void longUserNamesFitTheFileSystem();
    void copiesRepeatOrOnce_data();
    void copiesRepeatOrOnce();
    void errorPolicies_data();
    void errorPolicies();
    void skippedStatements();
};

// Whole reports against the expected files: each page size with "36/72",
// header and footer on and off, copies with page numbers, a long subtitle.
void TstFrame::wholeReports_data() {
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("footer");
    QTest::addColumn<double>("dateTime");
    QTest::addColumn<double>("copies");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<bool>("pageNumber");
    QTest::addColumn<int>("bodyLines");
    QTest::addColumn<QStringList>("request");  // exchange, settlement, from, to, party
    QTest::addColumn<int>("pageLength");

    // The header takes 8 lines here: 2 of owner block, 5 of its own and 1 heading. That leaves 25
    // of the 33 body lines on the first page, and the other 15 of the 40 go to a second page that
    // has to be filled up.
    QTest::newRow("half, owner block, signature, date")
        << "half_header" << "Half" << 1.0 << 1.0 << 1.0 << 1.0 << true << false << 40
        << QStringList{"NSE-FO", "901", "01/04/2009", "30/04/2009", "A01,B02"} << 36;
    // Without the owner block the header is 6 lines, so 63 of the 70 lines fit on the first page
    // of 69 and 7 run over to the second.
    QTest::newRow("full, no owner block, footer flag off, no date")
        << "full_plain" << "Full" << 0.0 << 0.0 << 0.0 << 1.0 << true << false << 70
        << QStringList{"", "", "", "", ""} << 72;
    // The extra heading line makes the header 9 lines. The page has 24 / 3 footer lines less, that
    // is 21, so 12 lines fit on the first page and 8 on the second.
    QTest::newRow("third page, not a signature footer")
        << "third_page" << "1/3 Page" << 1.0 << 1.0 << 1.0 << 1.0 << false << false << 20
        << QStringList{"BSE-EQ", "", "", "30/04/2009", ""} << 24;
    // Each copy takes two pages, 27 lines and then 3, so the second copy begins at page 3.
    QTest::newRow("two copies, page numbers run on")
        << "copies_pageno" << "Half" << 0.0 << 1.0 << 0.0 << 2.0 << true << true << 30
        << QStringList{"MCX", "", "01/04/2009", "", "A01-B02,C03"} << 36;
    // With C03D the subtitle comes to 81 characters, one more than the 80 columns; the first row's
    // subtitle has 75 and fits.
    QTest::newRow("subtitle of 81 characters, condensed")
        << "long_subtitle" << "Half" << 1.0 << 1.0 << 1.0 << 1.0 << true << false << 5
        << QStringList{"NSE-FO", "901", "01/04/2009", "30/04/2009", "A01,B02,C03D"} << 36;
}

void TstFrame::wholeReports() {
    QFETCH(QString, expected);
    QFETCH(QString, pageSize);
    QFETCH(double, header);
    QFETCH(double, footer);
    QFETCH(double, dateTime);
    QFETCH(double, copies);
    QFETCH(bool, signature);
    QFETCH(bool, pageNumber);
    QFETCH(int, bodyLines);
    QFETCH(QStringList, request);
    QFETCH(int, pageLength);

    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(pageSize, header, footer, dateTime, copies);
    bench.request.RptExCode = request.at(0);
    bench.request.RptSettCode = request.at(1);
    bench.request.RptFromDate = request.at(2);
    bench.request.RptToDate = request.at(3);
    bench.request.RptPtyFilt = request.at(4);
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));

    ReportRun run(ctx);
    HeaderOptions options;
    options.pageNumber = pageNumber;
    // The second heading line is given to the third-page row alone, so that the smallest page is
    // also tried with a taller header.
    writeTestReport(run, bodyLines, signature, options,
                    pageSize == QLatin1String("1/3 Page") ? QStringList{QStringLiteral("      (RUPEES)")}
                                                           : QStringList{});

    QCOMPARE(run.path(), dir.filePath(QStringLiteral("Report/Frame-tester.txt")));
    // The whole page with its footer, which is three lines more than PageLines.
    QCOMPARE(run.pageLength(), double(pageLength));
    const QByteArray actual = readFile(run.path());
    const QByteArray wanted = readFile(QStringLiteral(QUILLON_FIXTURES "/reports/frame/") + expected + ".txt");
    // A missing expected file would read as empty and could match a report that wrote nothing, so
    // it has to fail here.
    QVERIFY(!wanted.isEmpty());
    // The first differing line is logged because the byte comparison of two long reports is hard
    // to read. linesOf() drops the line ends, so a difference in those alone gives no warning here
    // and is caught by the last comparison of the bytes.
    if (actual != wanted) {
        const QList<QByteArray> a = linesOf(actual), w = linesOf(wanted);
        for (int i = 0; i < qMin(a.size(), w.size()); ++i)
            if (a[i] != w[i]) {
                qWarning() << "first difference, line" << i + 1 << a[i] << "expected" << w[i];
                break;
            }
        QCOMPARE(a.size(), w.size());
    }
    QCOMPARE(actual, wanted);
    // Every page has the chosen length.
    QCOMPARE(linesOf(actual).size() % pageLength, 0);
}

void TstFrame::pageLines_data() {
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<double>("lines");
    // The three footer lines come off the length the size selects: 36 - 3 = 33.
    QTest::newRow("half") << "Half" << "36/72" << 33.0;
    QTest::newRow("full") << "Full" << "36/72" << 69.0;
    // A third is taken from the second length of the pair: 72 / 3 - 3 = 21.
    QTest::newRow("third") << "1/3 Page" << "36/72" << 21.0;
    QTest::newRow("stationery pair") << "Half" << "48/72" << 45.0;
    // 64 / 3 is 21.33; the fraction is dropped before the footer comes off, giving 21 - 3 = 18.
    QTest::newRow("third of 64: whole lines") << "1/3 Page" << "36/64" << 18.0;
    QTest::newRow("third of 70: whole lines") << "1/3 Page" << "36/70" << 20.0;
    // A size that is not recognised takes the first length of the pair: 40 - 3 = 37. The next row
    // shows that a difference in case is enough for that.
    QTest::newRow("unknown size is half") << "Quarter" << "40/66" << 37.0;
    QTest::newRow("size compared exactly") << "full" << "40/66" << 37.0;
    QTest::newRow("no pair: 36/72") << "Full" << "" << 69.0;
    // Full needs the second length, which is missing, so the default 72 is used and the 40 plays
    // no part.
    QTest::newRow("missing full length") << "Full" << "40" << 69.0;
    QTest::newRow("text lengths") << "Half" << "ab/cd" << 33.0;
    QTest::newRow("blanks around numbers") << "Full" << " 36 / 66 " << 63.0;
}

void TstFrame::pageLines() {
    QFETCH(QString, pageSize);
    QFETCH(QString, pair);
    QFETCH(double, lines);
    QCOMPARE(pageLinesFor(pageSize, pair), lines);
}

void TstFrame::settingsFromVariants() {
    // The arguments are positional and deliberately mixed: numbers as text, plain numbers, a bool,
    // a null and an empty string. Each has to come out in the one type its setting is stored in.
    const EngineSettings s = EngineSettings::fromVariants(
        QStringLiteral("Half"), QStringLiteral("36/72"), QStringLiteral("2"), QStringLiteral("/db/F0108-09.db"), 1,
        QStringLiteral("1"), QStringLiteral("LPT1"), true, QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2,
        QVariant(), QString());
    QCOMPARE(s.C_PrnPageSize, QStringLiteral("Half"));
    QCOMPARE(s.C_PrnPageCopies, 2.0);
    QVERIFY(s.printHeader());
    QVERIFY(s.printFooter());
    QCOMPARE(s.C_PrnNewPage, -1.0);  // a VB True
    // The stored -1 does not count as switched on for this setting, although the bool passed in
    // was true.
    QVERIFY(!s.newPagePerParty());
    QVERIFY(s.toPrinter());
    QCOMPARE(s.C_OSPlatform, 2.0);
    QCOMPARE(s.C_DefRptDtTime, 0.0);
    QCOMPARE(s.C_DefRptFormat, QStringLiteral("Old"));  // empty is stored as "Old"
    // With every argument null the format still falls back to "Old", just as it does for an empty
    // string.
    QCOMPARE(EngineSettings::fromVariants({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}).C_DefRptFormat,
             QStringLiteral("Old"));
    QCOMPARE(variantText(QDate(2009, 4, 1)), QStringLiteral("01/04/2009"));
    // Text that is no number counts as 0 and raises no error.
    QCOMPARE(variantNumber(QStringLiteral("abc")), 0.0);
}

// Page_Spool from a line count, on a page of PageLines lines: empty lines
// written and the line count after.
void TstFrame::pageSpool_data() {
    QTest::addColumn<double>("pageLines");
    QTest::addColumn<int>("lineNo");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("after");
    QTest::newRow("from the top") << 33.0 << 0 << 33 << 33;
    QTest::newRow("part filled") << 33.0 << 10 << 23 << 33;
    QTest::newRow("one line left") << 33.0 << 32 << 1 << 33;
    QTest::newRow("full: nothing") << 33.0 << 33 << 0 << 33;
    // The count is not pulled back to the page length, so an overfull page stays visible to the
    // caller.
    QTest::newRow("past the end: nothing, unchanged") << 33.0 << 40 << 0 << 40;
    // 64 / 3 - 3 = 18.33...: counts 10 to 17 are at most 17.33...
    QTest::newRow("fractional page") << 64.0 / 3 - 3 << 10 << 8 << 18;
    // 18 is already above the bound of 17.33, so a line is written only while a whole one still
    // fits.
    QTest::newRow("fractional, at the first count past") << 64.0 / 3 - 3 << 18 << 0 << 18;
    // With no page lines the bound is -1, below the starting count of 0, so the loop ends at once.
    QTest::newRow("no page lines") << 0.0 << 0 << 0 << 0;
}

void TstFrame::pageSpool() {
    QFETCH(double, pageLines);
    QFETCH(int, lineNo);
    QFETCH(int, written);
    QFETCH(int, after);
    Bench bench;
    ReportRun run(bench.context());
    // Set directly, without start(), because page lengths worked out from the settings are whole
    // and the fractional rows could not be reached that way.
    run.PageLines = pageLines;
    run.LineNo = lineNo;
    run.Page_Spool();
    QByteArray empties;
    for (int i = 0; i < written; ++i) empties += "\r\n";
    QCOMPARE(run.out().data(), empties);
    QCOMPARE(run.LineNo, after);
}

void TstFrame::generateTitle_data() {
    QTest::addColumn<QStringList>("request");  // exchange, settlement, from, to, party
    QTest::addColumn<QString>("title");
    QTest::newRow("everything empty") << QStringList{"", "", "", "", ""} << "EX. : ALL, SETTL : ALL";
    QTest::newRow("the documented example")
        << QStringList{"NSE-FO", "901", "01/04/2009", "30/04/2009", "A01,B02"}
        << "EX. : NSE-FO, SETTL : 901, PERIOD : 01/04/2009 - 30/04/2009, A/C : A01, B02";
    // The blanks around the dates go before they are joined, so the period reads the same as one
    // given without them.
    QTest::newRow("period trims both dates") << QStringList{"", "", " 01/04/2009", "30/04/2009 ", ""}
                                             << "EX. : ALL, SETTL : ALL, PERIOD : 01/04/2009 - 30/04/2009";
    QTest::newRow("from date only") << QStringList{"MCX", "", "01/04/2009", "", ""}
                                    << "EX. : MCX, SETTL : ALL, DATE : 01/04/2009";
    QTest::newRow("to date only") << QStringList{"", "12", "", "30/04/2009", ""}
                                  << "EX. : ALL, SETTL : 12, AS ON : 30/04/2009";
    // 31 February is no date, so the period loses its start and the title falls back to the
    // wording for a closing date alone.
    QTest::newRow("an invalid date counts as none") << QStringList{"", "", "31/02/2009", "30/04/2009", ""}
                                                    << "EX. : ALL, SETTL : ALL, AS ON : 30/04/2009";
    // The hyphen is looked for first and splits the text into "A01" and "B02,C03"; the comma in
    // the second part is then left as it is, without a blank after it.
    QTest::newRow("range looked for before list") << QStringList{"", "", "", "", "A01-B02,C03"}
                                                  << "EX. : ALL, SETTL : ALL, A/C : A01 - B02,C03";
    // The parts "A01 " and " B02" are not trimmed, and joining them with " - " gives two blanks on
    // each side.
    QTest::newRow("range with blanks kept") << QStringList{"", "", "", "", "A01 - B02"}
                                            << "EX. : ALL, SETTL : ALL, A/C : A01  -  B02";
    QTest::newRow("list trimmed") << QStringList{"", "", "", "", " A01 , B02,C03 "}
                                  << "EX. : ALL, SETTL : ALL, A/C : A01, B02, C03";
    QTest::newRow("single party as given") << QStringList{"", "", "", "", "A0*"}
                                           << "EX. : ALL, SETTL : ALL, A/C : A0*";
    // A filter of blanks counts as no filter, so no A/C part is added.
    QTest::newRow("blank party filter") << QStringList{"", "", "", "", "   "} << "EX. : ALL, SETTL : ALL";
}

void TstFrame::generateTitle() {
    QFETCH(QStringList, request);
    QFETCH(QString, title);
    ReportRequest r;
    r.RptExCode = request.at(0);
    r.RptSettCode = request.at(1);
    r.RptFromDate = request.at(2);
    r.RptToDate = request.at(3);
    r.RptPtyFilt = request.at(4);
    QCOMPARE(GenerateTitle(r), title);
}

void TstFrame::ownerBlockCentring() {
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 1, 0, 0);
    // The lengths are chosen for the sums below: a name of 30, and an address of 41 + 2 + 20 + 2 +
    // 20 = 85 characters with its separators.
    bench.owner = {QString(30, u'N'), QString(41, u'A'), QString(20, u'B'), QString(20, u'C'), QString()};
    ReportRun run(bench.context());
    QCOMPARE(run.ownerBlock(), 2);
    QCOMPARE(run.LineNo, 0);  // the caller counts
    const QList<QByteArray> lines = linesOf(run.out().data());
    QCOMPARE(lines.size(), 2);
    // 30 characters in double width: 10 blanks.
    QCOMPARE(lines[0], QByteArray(10, ' ') + '\x0e' + QByteArray(30, 'N') + '\x14');
    // An address of 85 characters condensed: round((80 - 50) / 2) = 15 blanks.
    const QByteArray address = QByteArray(41, 'A') + ", " + QByteArray(20, 'B') + ", " + QByteArray(20, 'C');
    QCOMPARE(address.size(), 85);
    QCOMPARE(lines[1], QByteArray(15, ' ') + '\x0f' + address + '\x12');

    // The next run sees this change because the context refers to the settings.
    bench.settings.C_DefPrnHeader = 0;
    ReportRun without(bench.context());
    // The returned 0 matters as much as the empty output, since the header adds this number to its
    // line count.
    QCOMPARE(without.ownerBlock(), 0);
    QVERIFY(without.out().data().isEmpty());
}

void TstFrame::longOwnerNameGetsNoBlanks() {
    // A name wider than the page in double width starts in column 1 (the line
    // is still written) and the signature line is not cut.
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 1, 1, 0);
    // In double width 45 characters need 90 columns, so the centring sum would be negative and has
    // to stop at no blanks.
    bench.owner[0] = QString(45, u'X');
    ReportRun run(bench.context());
    run.ownerBlock();
    run.pageFooter(true);
    const QList<QByteArray> lines = linesOf(run.out().data());
    QCOMPARE(lines[0], '\x0e' + QByteArray(45, 'X') + '\x14');
    bench.owner[0] = QString(79, u'Y');
    ReportRun wide(bench.context());
    wide.pageFooter(true);
    // "For " and the name make 83 characters, more than the 80 columns, and they are written in
    // full.
    QCOMPARE(linesOf(wide.out().data())[0], "For " + QByteArray(79, 'Y'));
}

void TstFrame::dateLine_data() {
    QTest::addColumn<double>("dateTime");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("line");
    // The line is written even when the date is off, so the footer keeps its three lines and the
    // page its length.
    QTest::newRow("off: 80 blanks and the codes") << 0.0 << kClockNow << QByteArray(80, ' ') + "\x0f\x12";
    // The 55 blanks stand before the condensed code and so print at normal width; the 40
    // characters of text follow in condensed print. The clock's seconds are not printed.
    QTest::newRow("morning") << 1.0 << kClockNow
                             << QByteArray(55, ' ') + "\x0f" "REPORT DATE & TIME : 16/04/2009 09:05 AM\x12";
    QTest::newRow("after noon") << 1.0 << QDateTime(QDate(2009, 12, 1), QTime(15, 30))
                                << QByteArray(55, ' ') + "\x0f" "REPORT DATE & TIME : 01/12/2009 03:30 PM\x12";
    // Hour 0 is shown as 12 in the twelve-hour form, and noon keeps its 12 but takes PM.
    QTest::newRow("midnight is 12 AM") << 1.0 << QDateTime(QDate(2010, 1, 2), QTime(0, 7))
                                       << QByteArray(55, ' ') + "\x0f" "REPORT DATE & TIME : 02/01/2010 12:07 AM\x12";
    QTest::newRow("noon is 12 PM") << 1.0 << QDateTime(QDate(2010, 1, 2), QTime(12, 0))
                                   << QByteArray(55, ' ') + "\x0f" "REPORT DATE & TIME : 02/01/2010 12:00 PM\x12";
}

void TstFrame::dateLine() {
    QFETCH(double, dateTime);
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, line);
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 1, 1, dateTime);
    bench.clock.set(now);
    ReportRun run(bench.context());
    // Starting values other than the defaults make it visible that the footer moves the page
    // number on by one and sets the line count back to 0.
    run.PageNo = 4;
    run.LineNo = 33;
    run.pageFooter();
    const QList<QByteArray> lines = linesOf(run.out().data());
    QCOMPARE(lines.size(), 3);
    // Without a signature the first footer line is still there, but empty.
    QCOMPARE(lines[0], QByteArray());
    // The accented letter is written as a plain E, and the dashes bring the rule to the page
    // width: 3 + 7 + 70 = 80.
    QCOMPARE(lines[1], QByteArray("---MORVALE") + QByteArray(70, '-'));
    QCOMPARE(lines[2], line);
    QCOMPARE(run.PageNo, 5);
    QCOMPARE(run.LineNo, 0);
}

void TstFrame::signatureLine() {
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 0, 1, 0);
    bench.owner[0] = QStringLiteral("ACME");
    ReportRun run(bench.context());
    run.pageFooter(true);
    // The signature is set against the right edge: 80 columns less the 8 characters of "For ACME"
    // leave 72 blanks.
    QCOMPARE(linesOf(run.out().data())[0], QByteArray(72, ' ') + "For ACME");
    bench.settings.C_DefPrnFooter = 0;
    ReportRun off(bench.context());
    off.pageFooter(true);
    // Switching the footer off empties the signature line but does not remove it, so the page
    // length does not depend on the setting.
    QCOMPARE(linesOf(off.out().data())[0], QByteArray());
}

void TstFrame::headerLineCount() {
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 1, 0, 0);
    ReportRun run(bench.context());
    // Two heading lines: 7 lines of the header's own, 9 with the owner block.
    QCOMPARE(run.pageHeader(QStringLiteral("BILL SUMMARY"), {QStringLiteral("A"), QStringLiteral("B")}), 9);
    QCOMPARE(run.LineNo, 9);
    bench.settings.C_DefPrnHeader = 0;
    ReportRun plain(bench.context());
    HeaderOptions options;
    // A subtitle given here takes the place of the one built from the request's filters.
    options.subtitle = QStringLiteral("AS ON 31/03/2009");
    QCOMPARE(plain.pageHeader(QStringLiteral("LEDGER REGISTER"), {QStringLiteral("A"), QStringLiteral("B")}, options),
             7);
    const QList<QByteArray> lines = linesOf(plain.out().data());
    // Title of 15: round(32.5) = 32 blanks (half to even); subtitle of 16: 32.
    QCOMPARE(lines[1], QByteArray(32, ' ') + "\x1b" "ELEDGER REGISTER\x1b" "F");
    QCOMPARE(lines[2], QByteArray(32, ' ') + "AS ON 31/03/2009");
    // The subtitle text is still set, so this shows that the flag decides. The line is left out
    // altogether and not written empty: 5 lines of the header's own become 4.
    options.withSubtitle = false;
    ReportRun bare(bench.context());
    QCOMPARE(bare.pageHeader(QStringLiteral("T"), {}, options), 4);
}

void TstFrame::startSetsPageStateAndFile() {
    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Full"), 0, 0, 0, 2.5);
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ctx.userName = QString();
    QVERIFY(!QDir(ctx.reportFolder).exists());  // made by start()
    ReportRun run(ctx);
    run.LineNo = 12;
    run.PageNo = 7;
    run.start(run.userFileName(QStringLiteral("ScripReg")));
    QVERIFY(run.isOpen());
    QCOMPARE(run.path(), ctx.reportFolder + QStringLiteral("/ScripReg-.txt"));  // empty user part
    QCOMPARE(run.PageLines, 69.0);
    QCOMPARE(run.LineNo, 0);
    QCOMPARE(run.PageNo, 1);
    QCOMPARE(run.Copies, 2);  // 2.5 half to even
    run.line(QStringLiteral("A"));
    QCOMPARE(run.LineNo, 1);

    // A second start replaces the file; the stationery form forces its page.
    run.start(QStringLiteral("BillSumm.txt"), QStringLiteral("Half"), QStringLiteral("48/72"));
    // The size and pair passed in win over the settings, which still say Full with 36/72: 48 - 3 =
    // 45.
    QCOMPARE(run.PageLines, 45.0);
    run.line(QStringLiteral("B"));
    // Opening the same name again empties the file, so "B" is gone and just "C" remains in the
    // check below.
    run.start(QStringLiteral("BillSumm.txt"));
    run.line(QStringLiteral("C"));
    run.close();
    QCOMPARE(readFile(ctx.reportFolder + QStringLiteral("/ScripReg-.txt")), QByteArray("A\r\n"));
    QCOMPARE(readFile(ctx.reportFolder + QStringLiteral("/BillSumm.txt")), QByteArray("C\r\n"));

    // No copies asked (an empty setting) still writes the report once.
    bench.settings.C_PrnPageCopies = 0;
    // The same context as before, although the copies were changed after it was made.
    ReportRun once(ctx);
    once.start(QStringLiteral("Once.txt"));
    QCOMPARE(once.Copies, 1);
    QCOMPARE(ReportRun::userFileName(QStringLiteral("Ledger"), QStringLiteral("ravi")), QStringLiteral("Ledger-ravi.txt"));
}

void TstFrame::startFailsOnAFolderThatCannotBeMade() {
    QTemporaryDir dir;
    // A plain file at the folder's path makes creating the folder fail whatever rights the tests
    // run with, which a folder without write permission would not.
    QFile blocker(dir.filePath(QStringLiteral("Report")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 0, 0, 0);
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ReportRun run(ctx);
    QVERIFY_THROWS_EXCEPTION(ReportFileError, run.start(QStringLiteral("X.txt")));
    // After the error the run must not look open, or a caller would go on to write to it.
    QVERIFY(!run.isOpen());
}

// Owner lines, the title and the party filter come from the data: line
// breaks, form feeds and printer codes in them become blanks, so every page
// keeps its length and the only codes in the file are the layout's own.
void TstFrame::dataCannotActOnThePage() {
    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 1, 1, 0);
    // Each control character becomes one blank, so "\r\n" gives two and the name ends up as "ACME
    // LTD ", 10 characters long. The letter after an escape character stays as ordinary text.
    bench.owner = {QStringLiteral("ACME\r\nLTD\f"), QStringLiteral("1 ROAD\x1b" "E"), QStringLiteral("FORT\n"),
                   QStringLiteral("CITY") + QChar(14), QString()};
    bench.request.RptPtyFilt = QStringLiteral("A01\r\n\x0c");
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ReportRun run(ctx);
    run.start(QStringLiteral("Data.txt"));
    run.pageHeader(QStringLiteral("TITLE\x0f"), {QStringLiteral("CODE\tNAME")});
    run.line(QStringLiteral("NAME\r\nWITH\x0c" "FEED\x1b" "E"));
    run.Page_Spool();
    run.pageFooter(true);
    run.close();

    const QByteArray data = readFile(run.path());
    const QList<QByteArray> lines = linesOf(data);
    // A line break getting through from the data would make more than the 36 lines of one page.
    // The two counts that follow show that each carriage return and line feed belongs to a pair.
    QCOMPARE(lines.size(), 36);
    QCOMPARE(data.count("\r\n"), 36);
    QCOMPARE(data.count('\n'), 36);
    QCOMPARE(data.count('\r'), 36);
    QCOMPARE(data.count('\f'), 0);
    QCOMPARE(data.count('\t'), 0);
    // The layout's codes, and no more: double width and condensed in the
    // owner block, bold in the title, condensed in the date line.
    QCOMPARE(data.count('\x1b'), 2);
    QCOMPARE(data.count('\x0e'), 1);
    QCOMPARE(data.count('\x14'), 1);
    QCOMPARE(data.count('\x0f'), 2);
    QCOMPARE(data.count('\x12'), 2);
    // The centring counts the cleaned text, trailing blank included: (80 - 2 * 10) / 2 = 30.
    QCOMPARE(lines[0], QByteArray(30, ' ') + "\x0e" "ACME  LTD \x14");
    QCOMPARE(lines[3], QByteArray(37, ' ') + "\x1b" "ETITLE \x1b" "F");
    QCOMPARE(lines[6], QByteArray("CODE NAME"));
    // The body starts at index 8, after 2 owner lines and 6 header lines.
    QCOMPARE(lines[8], QByteArray("NAME  WITH FEED E"));
    QCOMPARE(lines[33], QByteArray(66, ' ') + "For ACME  LTD ");
}

// The file system limits a file name to 255 bytes: a long user name is cut
// by its UTF-8 bytes, never inside a character, and the report still opens.
void TstFrame::longUserNamesFitTheFileSystem_data() {
    QTest::addColumn<QString>("user");
    // With the stem TurnOverReport the hyphen and ".txt" leave 255 - 19 = 236 bytes for the user:
    // 236 of these letters, 118 of the two-byte ones or 78 of the three-byte ones.
    QTest::newRow("ascii") << QString(300, u'u');
    QTest::newRow("two-byte") << QString(200, QChar(0x00e9));
    QTest::newRow("three-byte") << QString(150, QChar(0x0928));
    // After "ab" there is room for 234 bytes, that is 58 characters of four bytes and two bytes
    // unused. Each is a surrogate pair in a QString, so a cut by QString length could split one.
    QTest::newRow("four-byte") << QStringLiteral("ab") + QStringLiteral("\U0001F600").repeated(90);
    QTest::newRow("short stays whole") << QStringLiteral("r\u00e9ka");
}

void TstFrame::longUserNamesFitTheFileSystem() {
    QFETCH(QString, user);
    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 0, 0, 0);
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ctx.userName = user;
    // Two stems of different length show that the room for the user name is worked out from the
    // stem and is not a fixed number.
    for (const QString& stem : {QStringLiteral("TurnOverReport"), QStringLiteral("Bill")}) {
        ReportRun run(ctx);
        const QString name = run.userFileName(stem);
        const QByteArray bytes = name.toUtf8();
        QVERIFY2(bytes.size() <= 255, qPrintable(QString::number(bytes.size())));
        QVERIFY(name.startsWith(stem + u'-'));
        QVERIFY(name.endsWith(QStringLiteral(".txt")));
        // Takes off the stem with its hyphen and the four characters of ".txt", which leaves the
        // part of the user name that was kept.
        const QString part = name.mid(stem.size() + 1).chopped(4);
        QVERIFY(user.startsWith(part));
        QCOMPARE(QString::fromUtf8(bytes), name);  // no character cut in two
        // As long as the limit lets it be: one more character would not fit.
        if (part.size() < user.size()) {
            // The next character may take two UTF-16 units; adding half of a pair would not
            // measure a real character.
            const qsizetype next = user.at(part.size()).isHighSurrogate() ? 2 : 1;
            QVERIFY((stem + u'-' + user.left(part.size() + next) + QStringLiteral(".txt")).toUtf8().size() > 255);
        }
        // Opening the file shows that the file system accepts the name, beyond the byte count
        // checked above.
        run.start(name);
        run.line(QStringLiteral("X"));
        run.close();
        QCOMPARE(readFile(run.path()), QByteArray("X\r\n"));
    }
}

// Reports that repeat for copies write the whole report C times into one
// file, each copy ending in its footer, page numbers running on; the others
// are written once, whatever the copies.
void TstFrame::copiesRepeatOrOnce_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<double>("copies");
    QTest::addColumn<QList<qint64>>("written");
    QTest::newRow("repeat, 3 copies") << int(CopyRule::Repeat) << 3.0 << QList<qint64>{1, 2, 3};
    // A setting of 0 still gives one copy, so a report is not left empty.
    QTest::newRow("repeat, no copies asked") << int(CopyRule::Repeat) << 0.0 << QList<qint64>{1};
    QTest::newRow("once, 3 copies") << int(CopyRule::Once) << 3.0 << QList<qint64>{1};
}

void TstFrame::copiesRepeatOrOnce() {
    QFETCH(int, rule);
    QFETCH(double, copies);
    QFETCH(QList<qint64>, written);
    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 0, 0, 0, copies);
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ReportRun run(ctx);
    run.start(QStringLiteral("Copies.txt"));
    QList<qint64> seen;
    QList<int> footersAtPage;
    run.writeCopies(
        CopyRule(rule),
        [&](qint64 copy) {
            seen << copy;
            QCOMPARE(run.LineNo, 0);  // each copy starts on a fresh page
            run.pageHeader(QStringLiteral("T"), {}, HeaderOptions{QStringLiteral("S"), true, true});
            for (int i = 0; i < 40; ++i) {
                if (run.LineNo >= run.PageLines) {
                    // No Page_Spool() is needed here, since the break comes exactly when the page
                    // is full. The header takes 5 lines, so page one holds 28 of the 40 lines and
                    // page two the other 12.
                    run.pageFooter();
                    run.pageHeader(QStringLiteral("T"), {}, HeaderOptions{QStringLiteral("S"), true, true});
                }
                run.line(QStringLiteral("COPY %1 LINE %2").arg(copy).arg(i));
            }
        },
        [&] {
            // Read before the footer moves the page number on, so it is the number of the page
            // being closed.
            footersAtPage << run.PageNo;
            run.pageFooter();
        });
    run.close();
    QCOMPARE(seen, written);
    // Each copy of 40 lines takes two pages; the last footer closes each copy.
    QList<int> expectedFooters;
    // Two pages a copy, so three copies close on pages 2, 4 and 6.
    for (int c = 1; c <= written.size(); ++c) expectedFooters << 2 * c;
    QCOMPARE(footersAtPage, expectedFooters);
    const QList<QByteArray> lines = linesOf(readFile(run.path()));
    QCOMPARE(lines.size(), 36 * 2 * written.size());
    // Page numbers run on across copies.
    QVERIFY(lines[2].endsWith("PAGE : 1"));
    // The last page starts at 36 * (2n - 1) and its page number is on the third line. With three
    // copies that is index 182, and the line ends in "PAGE : 6".
    QVERIFY(lines[36 * (2 * written.size() - 1) + 2].endsWith("PAGE : " + QByteArray::number(2 * written.size())));
    // The last footer has already moved the number on, so it stands one past the last page.
    QCOMPARE(run.PageNo, 2 * int(written.size()) + 1);
}

// The error policies a report names: shown critical or plain with the files
// closed, shown with the file left open, or passed to the member's caller.
// The busy pointer is put back first in every case.
void TstFrame::errorPolicies_data() {
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("icon");       // -1: no message, the error passes on
    QTest::addColumn<bool>("closed");
    QTest::newRow("critical, files closed") << int(OnError::ShowCritical) << int(Icon::Critical) << true;
    QTest::newRow("plain, files closed") << int(OnError::ShowPlain) << int(Icon::None) << true;
    // The file is left open on purpose under this policy, so closing it falls to the caller.
    QTest::newRow("shown, file left open") << int(OnError::ShowKeepOpen) << int(Icon::Critical) << false;
    QTest::newRow("to the caller") << int(OnError::PassToCaller) << -1 << false;
}

void TstFrame::errorPolicies() {
    QFETCH(int, policy);
    QFETCH(int, icon);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    Bench bench;
    bench.settings = testSettings(QStringLiteral("Half"), 0, 0, 0);
    BusyPrompter prompter;
    FrameContext ctx = bench.context();
    ctx.reportFolder = dir.filePath(QStringLiteral("Report"));
    ctx.host.prompter = &prompter;
    // Under the pass-on policy nothing is scripted, as the caller is the one to deal with the
    // error.
    if (icon >= 0) prompter.expectMessage(QStringLiteral("no such table: Trade"), Icon(icon));

    ReportRun run(ctx);
    // Starts as true so that the false expected after a handled error must come from runReport().
    bool finished = true;
    bool passedOn = false;
    try {
        finished = runReport(run, OnError(policy), [&] {
            // The file is opened and a line written before the error, so the test can tell closed
            // from open and see what happens to a partly written report.
            run.start(QStringLiteral("Err.txt"));
            run.line(QStringLiteral("PART"));
            throw DbError(QStringLiteral("no such table: Trade"));
        });
    } catch (const DbError& error) {
        passedOn = true;
        QCOMPARE(error.text(), QStringLiteral("no such table: Trade"));
    }
    // The error either reaches this catch or is shown as a message, and the row's icon says which.
    QCOMPARE(passedOn, icon < 0);
    if (!passedOn) QVERIFY(!finished);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    // Exactly one switch on and one off, also when the error leaves runReport() as an exception.
    QCOMPARE(prompter.on, 1);
    QCOMPARE(prompter.off, 1);
    QVERIFY(!prompter.now);
    // A message shown under the busy pointer would fail here. When the error is passed on no
    // message comes and the flag keeps its first value.
    QVERIFY(!prompter.busyAtMessage);
    QCOMPARE(run.isOpen(), !closed);
    // Needed before reading for the policies that leave the file open; on a run that is already
    // closed it does no harm.
    run.close();
    // The file stays as far as it was written.
    QCOMPARE(readFile(run.path()), QByteArray("PART\r\n"));

    // A body that runs to its end shows nothing.
    BusyPrompter quiet;
    ctx.host.prompter = &quiet;
    ReportRun fine(ctx);
    // Success gives true under each policy, so the return value alone tells a caller whether the
    // body got to its end.
    QVERIFY(runReport(fine, OnError(policy), [&] { fine.start(QStringLiteral("Fine.txt")); }));
    QVERIFY(quiet.ok());
    QCOMPARE(quiet.off, 1);
}

// A section that goes on past a failing statement.
void TstFrame::skippedStatements() {
    ReportRun run(Bench().context());
    QStringList done;
    QVERIFY(!skipFailure([&] { throw DbError(QStringLiteral("no current record")); }));
    // Something that is no exception class is caught as well, so the skip does not depend on the
    // type thrown.
    QVERIFY(!skipFailure([&] { throw 42; }));
    // A statement that works gives true and takes effect, even after the two failures before it.
    QVERIFY(skipFailure([&] { done << QStringLiteral("after"); }));
    QCOMPARE(done, QStringList{QStringLiteral("after")});
}

// Runs without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TstFrame)
#include "tst_frame.moc"
