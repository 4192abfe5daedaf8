// The preview window's logic without widgets: page length, the report's
// lines, paging, the page label, finding text and the scroll bar's settings.

#include "ReportPages.h"

#include <QtTest>

// Makes the struct known to QMetaType so that it can be a column of test data. The macro has to
// stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(quillon::preview::ScrollSettings)

using namespace quillon::preview;

class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    void pageLength_data();
    void pageLength();
    void splitsLines_data();
    void splitsLines();
    void refusesWhatIsNoFile();
    void keepsWhatItRead();
    void writesLinesWithCrLf();
    void pages_data();
    void pages();
    void finds_data();
    void finds();
    void scrollSettings_data();
    void scrollSettings();

private:
    // Shared by the tests that touch files and deleted with its contents when the test object
    // goes. Each of them writes under its own file name, so they do not disturb one another.
    QTemporaryDir m_dir;
};

void TestReportPages::pageLength_data() {
    QTest::addColumn<QString>("setting");
    // Zero can mark a failing row because no valid setting yields it: "0" is itself refused with
    // error 11.
    QTest::addColumn<int>("length");    // 0: fails
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("description");
    QTest::newRow("whole number") << QStringLiteral("72") << 72 << 0 << QString();
    QTest::newRow("blanks around") << QStringLiteral(" 36 ") << 36 << 0 << QString();
    // 36.5 lies midway between 36 and 37 and goes to the even one; rounding halves up would give
    // 37.
    QTest::newRow("fraction rounds half to even") << QStringLiteral("36.5") << 36 << 0 << QString();
    QTest::newRow("unset") << QString() << 0 << 13 << QStringLiteral("Type mismatch");
    QTest::newRow("not a number") << QStringLiteral("abc") << 0 << 13 << QStringLiteral("Type mismatch");
    // Zero and negative numbers parse, yet each is refused with an error of its own, apart from
    // the type mismatch for text that is no number.
    QTest::newRow("zero") << QStringLiteral("0") << 0 << 11 << QStringLiteral("Division by zero");
    QTest::newRow("negative") << QStringLiteral("-5") << 0 << 5 << QStringLiteral("Invalid procedure call or argument");
}

void TestReportPages::pageLength() {
    QFETCH(QString, setting);
    QFETCH(int, length);
    QFETCH(int, errorNumber);
    QFETCH(QString, description);
    try {
        const int got = pageLengthFrom(setting);
        // Reached only when nothing was thrown, so a row that expects an error fails here with a
        // clear message.
        QVERIFY2(length > 0, "a page length was accepted that should fail");
        QCOMPARE(got, length);
    } catch (const PreviewError& e) {
        // The reverse case: an error for a setting that should work fails here, because its
        // expected length is not 0.
        QCOMPARE(length, 0);
        QCOMPARE(e.number, errorNumber);
        QCOMPARE(e.description, description);
    }
}

void TestReportPages::splitsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    // CR LF counts as one line end, and the end after "bb" does not open a third, empty line.
    QTest::newRow("CR LF") << QByteArray("a\r\nbb\r\n") << QList<QByteArray>{"a", "bb"};
    QTest::newRow("last line without an end") << QByteArray("a\r\nbb") << QList<QByteArray>{"a", "bb"};
    QTest::newRow("LF and CR alone") << QByteArray("a\nb\rc\r\n") << QList<QByteArray>{"a", "b", "c"};
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\nx\r\n") << QList<QByteArray>{"", "", "x"};
    // Only CR followed by LF is a pair. Here LF ends "a", CR ends an empty line, and "b" is left
    // as the third.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
    // Lines stay raw bytes: the printer codes and 0x80 come back undecoded. Decoding is left to
    // pageText.
    QTest::newRow("codes and high bytes kept")
        << QByteArray("\x0f" "ab\x12\x80\r\n") << QList<QByteArray>{QByteArray("\x0f" "ab\x12\x80")};
    // No bytes means no lines, not one empty line.
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
}

void TestReportPages::splitsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    const QString path = m_dir.filePath(QStringLiteral("split.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing flushes QFile's buffer, so the report opened next sees all the bytes.
    file.close();

    const ReportFile report(path);
    QCOMPARE(report.lineCount(), lines.size());
    // Asking for more lines than there are is allowed; the list ends with the last line.
    QCOMPARE(report.lines(0, 1000), lines);
    QCOMPARE(report.bytes(), bytes);
    // The checks inside use lines[1], so rows with fewer than two lines skip them.
    if (lines.size() >= 2) {
        QCOMPARE(report.lines(1, 1), QList<QByteArray>{lines[1]});
        QCOMPARE(report.lines(lines.size() - 1, 5), QList<QByteArray>{lines.last()});
    }
    // A start just past the last line gives an empty list, not an error.
    QCOMPARE(report.lines(lines.size(), 5), QList<QByteArray>{});
}

void TestReportPages::refusesWhatIsNoFile() {
    // The second path exists but is a directory; it must give the same error 53 as the missing
    // file.
    for (const QString& path : {m_dir.filePath(QStringLiteral("missing.txt")), m_dir.path()}) {
        try {
            ReportFile report(path);
            QFAIL(qPrintable(path + QStringLiteral(" was read")));
        } catch (const PreviewError& e) {
            QCOMPARE(e.number, 53);
            QCOMPARE(e.description, QStringLiteral("File not found"));
        }
    }
}

// A report read once stays as it was read when the file is written again.
void TestReportPages::keepsWhatItRead() {
    const QString path = m_dir.filePath(QStringLiteral("kept.txt"));
    writeLines(path, {"first", "second"});
    // The report has to be built between the two writes. If it read the file lazily, the checks
    // below would find "other".
    const ReportFile report(path);
    writeLines(path, {"other"});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(report.lines(0, 2), (QList<QByteArray>{"first", "second"}));
    QCOMPARE(report.bytes(), QByteArray("first\r\nsecond\r\n"));
}

void TestReportPages::writesLinesWithCrLf() {
    const QString path = m_dir.filePath(QStringLiteral("page.txt"));
    // An empty QByteArray must still produce a line of its own, and the printer codes are written
    // as they are.
    writeLines(path, {"x", QByteArray(), QByteArray("\x1b" "Ey\x1b" "F")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("x\r\n\r\n\x1b" "Ey\x1b" "F\r\n"));
    file.close();
    // An empty list still replaces the file, leaving zero bytes instead of the earlier lines.
    writeLines(path, {});
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    // pageText decodes Windows-1252, 0x80 to the euro sign, and puts a line feed between lines but
    // none after the last. The final line feed here comes from the empty third line.
    QCOMPARE(pageText({"a", QByteArray("\x80"), ""}), QStringLiteral(u"a\n\u20ac\n"));

    try {
        // Missing parent folders are not created; the write fails with error 75.
        writeLines(m_dir.filePath(QStringLiteral("no/such/folder/page.txt")), {"x"});
        QFAIL("wrote into a folder that does not exist");
    } catch (const PreviewError& e) {
        QCOMPARE(e.number, 75);
    }
}

// ops: F first, P previous, N next, L last. pages: the current page after
// each step. Then the label and the lines of the page reached.
void TestReportPages::pages_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("pageLength");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QString>("label");
    // Counted from 0, so page 5 with 72 lines a page starts at (5 - 1) * 72 = 288, the 289th line.
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("linesOnPage");

    // 360 / 72 is exactly 5, so there must be no empty sixth page, and the fifth N leaves the page
    // at 5.
    QTest::newRow("360 lines: next four times, then no further")
        << 360 << 72 << QStringLiteral("NNNNN") << QList<int>{2, 3, 4, 5, 5} << QStringLiteral("( PAGE 5 OF 5 )") << 288
        << 72;
    QTest::newRow("360 lines: previous on page 1 stays") << 360 << 72 << QStringLiteral("P") << QList<int>{1}
                                                         << QStringLiteral("( PAGE 1 OF 5 )") << 0 << 72;
    QTest::newRow("360 lines: last shows lines 289 to 360") << 360 << 72 << QStringLiteral("L") << QList<int>{5}
                                                            << QStringLiteral("( PAGE 5 OF 5 )") << 288 << 72;
    QTest::newRow("last, previous, first") << 360 << 72 << QStringLiteral("LPF") << QList<int>{5, 4, 1}
                                           << QStringLiteral("( PAGE 1 OF 5 )") << 0 << 72;
    // 150 lines fill two pages of 72 and leave 6 for a third, which starts at line index 144.
    QTest::newRow("150 lines: a shorter last page")
        << 150 << 72 << QStringLiteral("NNN") << QList<int>{2, 3, 3} << QStringLiteral("( PAGE 3 OF 3 )") << 144 << 6;
    // Going back from the short page lands on the fixed boundary at 72, not 72 lines before the
    // end.
    QTest::newRow("150 lines: previous from the last page")
        << 150 << 72 << QStringLiteral("LP") << QList<int>{3, 2} << QStringLiteral("( PAGE 2 OF 3 )") << 72 << 72;
    QTest::newRow("fewer lines than a page") << 10 << 72 << QStringLiteral("NL") << QList<int>{1, 1}
                                             << QStringLiteral("( PAGE 1 OF 1 )") << 0 << 10;
    // An empty report still has one page, so the label never reads "0 OF 0" and current() stays
    // valid.
    QTest::newRow("no lines: one empty page") << 0 << 72 << QStringLiteral("NL") << QList<int>{1, 1}
                                              << QStringLiteral("( PAGE 1 OF 1 )") << 0 << 0;
}

void TestReportPages::pages() {
    QFETCH(int, lineCount);
    QFETCH(int, pageLength);
    QFETCH(QString, ops);
    QFETCH(QList<int>, pages);
    QFETCH(QString, label);
    QFETCH(int, firstLine);
    QFETCH(int, linesOnPage);

    Pager pager(lineCount, pageLength);
    QCOMPARE(pager.current(), 1);
    QList<int> seen;
    for (const QChar op : ops) {
        const int before = pager.current();
        bool changed = false;
        switch (op.toLatin1()) {
        case 'F': changed = pager.first(); break;
        case 'P': changed = pager.previous(); break;
        case 'N': changed = pager.next(); break;
        case 'L': changed = pager.last(); break;
        }
        // The returned flag must say whether the page really moved; a step refused at either end
        // returns false.
        QCOMPARE(changed, pager.current() != before);
        seen.append(pager.current());
    }
    QCOMPARE(seen, pages);
    QCOMPARE(pager.label(), label);
    QCOMPARE(pager.firstLine(), qsizetype(firstLine));
    QCOMPARE(pager.linesOnPage(), qsizetype(linesOnPage));
}

void TestReportPages::finds_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("caret");
    // The table holds plain ints, so -1 stands for an empty optional here and in the found column.
    // Offset 0 is a real hit and must stay distinct from it.
    QTest::addColumn<int>("lastHit");    // -1: none
    QTest::addColumn<int>("found");      // -1: not found

    // The hits used below sit at these offsets: SETTLEMENT at 5, client at 21 and settlement at
    // 33.
    const QString page = QStringLiteral("A001 SETTLEMENT\nA002 client\nA003 settlement");
    QTest::newRow("first hit from the top") << page << QStringLiteral("SETTLEMENT") << 0 << -1 << 5;
    // The caret stands on the last hit, so the search starts beyond it; otherwise it would find
    // offset 5 again and again.
    QTest::newRow("from a hit goes on to the next") << page << QStringLiteral("SETTLEMENT") << 5 << 5 << 33;
    // Caret and last hit differ, so the search includes the caret's own position and finds 5.
    QTest::newRow("caret moved off the hit: from the caret") << page << QStringLiteral("SETTLEMENT") << 5 << 33 << 5;
    QTest::newRow("ignores case") << page << QStringLiteral("CLIENT") << 0 << -1 << 21;
    // The search does not wrap round: after the hit at 33 nothing follows, although 5 would match.
    QTest::newRow("past the last hit") << page << QStringLiteral("SETTLEMENT") << 33 << 33 << -1;
    QTest::newRow("a hit on the first character") << page << QStringLiteral("A001") << 0 << -1 << 0;
    QTest::newRow("Enter from the top after a hit") << page << QStringLiteral("A001") << 0 << -1 << 0;
    QTest::newRow("only forward") << page << QStringLiteral("A001") << 3 << -1 << -1;
    QTest::newRow("across a line end") << page << QStringLiteral("CLIENT\nA003") << 0 << -1 << 21;
    QTest::newRow("not there") << page << QStringLiteral("ZZZ") << 0 << -1 << -1;
    QTest::newRow("empty page") << QString() << QStringLiteral("X") << 0 << -1 << -1;
}

void TestReportPages::finds() {
    QFETCH(QString, page);
    QFETCH(QString, needle);
    QFETCH(int, caret);
    QFETCH(int, lastHit);
    QFETCH(int, found);
    // Turns the table's -1 back into an empty optional, meaning there is no earlier hit to step
    // past.
    const auto hit = findOnPage(page, needle, caret, lastHit < 0 ? std::nullopt : std::optional<qsizetype>(lastHit));
    QCOMPARE(hit ? int(*hit) : -1, found);
}

void TestReportPages::scrollSettings_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<ScrollSettings>("expected");
    // The settings expected for pages of up to 2350 characters, whatever their length.
    const ScrollSettings design{0, 32767, 184, 2};
    QTest::newRow("20 lines of 82") << 20 * 82 << design;
    QTest::newRow("2350 characters") << 2350 << design;
    // The first length past the limit: the second value now follows the text length and the last
    // two become 87.
    QTest::newRow("2351 characters") << 2351 << ScrollSettings{0, 2351, 87, 87};
    QTest::newRow("36 lines of 82") << 36 * 82 << ScrollSettings{0, 36 * 82, 87, 87};
    // The second value is capped at 32767, so 40000 characters do not raise it further.
    QTest::newRow("longer than the bar reaches") << 40000 << ScrollSettings{0, 32767, 87, 87};
}

void TestReportPages::scrollSettings() {
    QFETCH(int, length);
    QFETCH(ScrollSettings, expected);
    QCOMPARE(scrollSettingsFor(length), expected);
}

QTEST_GUILESS_MAIN(TestReportPages)
#include "tst_reportpages.moc"
