// The previewer class: its settings, shared by every object of the library,
// and the direct print.

#include "Settings.h"
#include "Setup.h"
#include "TestDoubles.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::preview;

// Drives Setup, whose properties are stored in the one settings() object of the library and not in
// the Setup itself. Tests write through a Setup and read back through it, through another Setup or
// from settings() directly; init() clears that shared state before each run. For the direct print,
// Preview("Print") passes a command to RecordingCommands, so no real print job starts. The program
// runs without a widget application, which is why the other preview modes show nothing here.
class TestPreviewSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pageLength_data();
    void pageLength();
    void printerDeviceAndTitle_data();
    void printerDeviceAndTitle();
    void colours_data();
    void colours();
    void settingsOutliveTheObject();
    void printsRawThroughTheSpooler();
    void printIsCaseSensitive();
    void printWithoutCommandsDoesNothing();
    void failedPrintThrows_data();
    void failedPrintThrows();
};

void TestPreviewSetup::init() {
    // Runs before every slot and every data row. Without it, values from an earlier row would
    // remain, and the checks of defaults "before any call" would depend on the order of the tests.
    settings() = PreviewSettings{};
}

// previous: the page length before the call; stored: after it (the previous
// value when the call fails).
void TestPreviewSetup::pageLength_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fails");
    QTest::newRow("zero sets 72") << QStringLiteral("0") << QStringLiteral("72") << false;
    QTest::newRow("zero with blanks sets 72") << QStringLiteral(" 0 ") << QStringLiteral("72") << false;
    QTest::newRow("0.0 is zero too") << QStringLiteral("0.0") << QStringLiteral("72") << false;
    // The text is stored untrimmed, blank included, although it has to read as a number to be
    // accepted. Only a value equal to zero is replaced.
    QTest::newRow("a number is kept as given") << QStringLiteral(" 36") << QStringLiteral(" 36") << false;
    QTest::newRow("empty fails") << QString() << QStringLiteral("24") << true;
    QTest::newRow("blanks fail") << QStringLiteral("   ") << QStringLiteral("24") << true;
    QTest::newRow("text fails") << QStringLiteral("36 lines") << QStringLiteral("24") << true;
}

void TestPreviewSetup::pageLength() {
    QFETCH(QString, argument);
    QFETCH(QString, stored);
    QFETCH(bool, fails);
    Setup setup;
    // Starts from a known value, so that a refused argument can be seen to leave it alone: after
    // "36 lines" both the object and settings() still say 24.
    setup.PageLength(QStringLiteral("24"));
    if (fails) {
        try {
            setup.PageLength(argument);
            QFAIL("the page length was taken");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Type mismatch"));
        }
    } else {
        setup.PageLength(argument);
    }
    QCOMPARE(setup.PageLength(), stored);
    QCOMPARE(settings().pageLength, stored);
}

void TestPreviewSetup::printerDeviceAndTitle_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("title");
    QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("LPT1") << QStringLiteral("PREVIEW");
    QTest::newRow("empty") << QString() << QStringLiteral("LPT1") << QStringLiteral("PREVIEW");
    QTest::newRow("kept as given") << QStringLiteral(" Bill Register ") << QStringLiteral(" Bill Register ")
                                   << QStringLiteral(" Bill Register ");
}

void TestPreviewSetup::printerDeviceAndTitle() {
    QFETCH(QString, argument);
    QFETCH(QString, device);
    QFETCH(QString, title);
    Setup setup;
    // A device that was never set reads as LPT1, but a title never set reads as empty. PREVIEW
    // appears once a blank title has been passed in.
    QCOMPARE(setup.PrinterDevice(), QStringLiteral("LPT1"));    // before any call
    QCOMPARE(setup.ReportTitle(), QString());
    setup.PrinterDevice(argument);
    setup.ReportTitle(argument);
    // Source takes the same argument to show that it has no such default: blanks stay blanks.
    setup.Source(argument);
    QCOMPARE(setup.PrinterDevice(), device);
    QCOMPARE(setup.ReportTitle(), title);
    QCOMPARE(setup.Source(), argument);    // never changed
}

void TestPreviewSetup::colours_data() {
    QTest::addColumn<QStringList>("arguments");    // bold, condensed, double width
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("names");        // what the renderer uses
    // The numbers have red in the lowest byte: 255 is #ff0000, and 16711680, which is 0xFF0000, is
    // #0000ff.
    QTest::newRow("all missing") << QStringList{} << QStringList{"0", "255", "16711680"}
                                 << QStringList{"#000000", "#ff0000", "#0000ff"};
    QTest::newRow("blanks") << QStringList{" ", "", "  "} << QStringList{"0", "255", "16711680"}
                            << QStringList{"#000000", "#ff0000", "#0000ff"};
    // Each argument falls back by itself: the blank in the middle becomes 255 and its neighbours
    // are kept. " 65280" is stored with its blank, and the renderer still reads it as green.
    QTest::newRow("each by itself") << QStringList{"255", " ", " 65280"} << QStringList{"255", "255", " 65280"}
                                    << QStringList{"#ff0000", "#ff0000", "#00ff00"};
}

void TestPreviewSetup::colours() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, names);
    // Before any call the renderer has its defaults.
    QCOMPARE(codeColours().bold.name(), QStringLiteral("#000000"));
    QCOMPARE(codeColours().condensed.name(), QStringLiteral("#ff0000"));
    QCOMPARE(codeColours().doubleWidth.name(), QStringLiteral("#0000ff"));

    Setup setup;
    // Called through the interface because C++ takes default arguments from the static type:
    // SetColor() without arguments then uses the defaults that the interface declares.
    IPreviewSetup& object = setup;
    if (arguments.isEmpty())
        object.SetColor();
    else
        object.SetColor(arguments[0], arguments[1], arguments[2]);
    // The parentheses around the list keep the macro from taking its commas as separators between
    // arguments.
    QCOMPARE((QStringList{settings().boldColour, settings().condensedColour, settings().doubleWidthColour}), stored);
    const CodeColours colours = codeColours();
    QCOMPARE((QStringList{colours.bold.name(), colours.condensed.name(), colours.doubleWidth.name()}), names);
}

// One set of settings per library: a second object reads what the first
// wrote, also after the first is gone.
void TestPreviewSetup::settingsOutliveTheObject() {
    {
        // The inner block destroys this object before the second one is made, so the values cannot
        // come from a living Setup.
        Setup first;
        first.Source(QStringLiteral("/r/Bill-a.txt"));
        first.PageLength(QStringLiteral("36"));
        first.PrinterDevice(QStringLiteral("LP2"));
        first.ReportTitle(QStringLiteral("Bills"));
    }
    Setup second;
    QCOMPARE(second.Source(), QStringLiteral("/r/Bill-a.txt"));
    QCOMPARE(second.PageLength(), QStringLiteral("36"));
    QCOMPARE(second.PrinterDevice(), QStringLiteral("LP2"));
    QCOMPARE(second.ReportTitle(), QStringLiteral("Bills"));
}

void TestPreviewSetup::printsRawThroughTheSpooler() {
    RecordingCommands commands;
    Setup setup;
    // Of the host's services only the command runner is given; the direct print needs no prompter.
    setup.setHost(ComponentHost{nullptr, &commands, nullptr, nullptr});
    setup.PrinterDevice(QStringLiteral("Epson LX"));
    setup.Source(QStringLiteral("/home/u/Report/Bill A.txt"));
    setup.Preview(QStringLiteral("Print"));
    QCOMPARE(commands.calls.size(), 1);
    QCOMPARE(commands.calls[0].program, QStringLiteral("lp"));
    QCOMPARE(commands.calls[0].arguments, (QStringList{"-d", "Epson LX", "-o", "raw", "/home/u/Report/Bill A.txt"}));
    QVERIFY(!commands.calls[0].detached);  // returns once the spooler has the job

    // Device never set: LPT1, which is the default printer here.
    settings().printerDevice.clear();
    setup.Preview(QStringLiteral("Print"));
    QCOMPARE(commands.calls[1].arguments, (QStringList{"-o", "raw", "/home/u/Report/Bill A.txt"}));
}

// Only "Print" prints; anything else opens a window, which a process
// without a widget application cannot show: nothing happens.
void TestPreviewSetup::printIsCaseSensitive() {
    RecordingCommands commands;
    Setup setup;
    setup.setHost(ComponentHost{nullptr, &commands, nullptr, nullptr});
    setup.Source(QStringLiteral("/r/x.txt"));
    // "Print " with a blank at the end shows that the mode is compared untrimmed, too.
    for (const QString& mode : {QStringLiteral("print"), QStringLiteral("PRINT"), QString(), QStringLiteral("Print ")})
        setup.Preview(mode);
    QVERIFY(commands.calls.isEmpty());
}

// No host is set, so there is nothing to run a command with. An exception from either call would
// fail the test.
void TestPreviewSetup::printWithoutCommandsDoesNothing() {
    Setup setup;
    setup.Source(QStringLiteral("/r/x.txt"));
    setup.Preview(QStringLiteral("Print"));    // must not throw
    setup.Preview();
}

void TestPreviewSetup::failedPrintThrows_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A status of -1 means that the program did not start; other values than zero are its own exit
    // status and appear in the message.
    QTest::newRow("lp cannot be run") << -1 << "The print command \"lp\" could not be run.";
    QTest::newRow("lp fails") << 2 << "The print command \"lp\" failed (exit status 2): the report was not printed.";
}

void TestPreviewSetup::failedPrintThrows() {
    QFETCH(int, status);
    QFETCH(QString, message);
    RecordingCommands commands;
    commands.exitCode = status;
    Setup setup;
    setup.setHost(ComponentHost{nullptr, &commands, nullptr, nullptr});
    setup.Source(QStringLiteral("/r/x.txt"));
    // The direct print reports a failure to its caller by an exception, unlike the preview window,
    // which shows a message.
    try {
        setup.Preview(QStringLiteral("Print"));
        QFAIL("no error");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

// The application must stay without widgets: with a QApplication the modes other than "Print"
// would open windows.
QTEST_GUILESS_MAIN(TestPreviewSetup)
#include "tst_previewsetup.moc"
