// The output step of a text report (print command, previewer, text viewer),
// its error handling, the user name of file names and the library start.

#include "engine/Output.h"

#include "Database.h"
#include "Installation.h"
#include "Objects.h"
#include "TestDoubles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

// The macro must expand to a string literal, since it is joined to the file name at compile time.
const QString kLibrary = QStringLiteral(QUILLON_BIN_DIR "/libMorPrvw.so");

// A scripted prompter that also notes, for every message, how many programs
// had been started by then, and counts the busy pointer.
class OrderPrompter : public ScriptedPrompter {
public:
    // Keeps a reference, so the recorder must outlive the prompter and has to be the same one the
    // report under test uses.
    explicit OrderPrompter(const RecordingCommands& commands) : m_commands(commands) {}
    void message(const QString& text, Icon icon, const QString& title) override {
        // The count is taken before the message is passed on and adds printed and opened programs
        // together, so it works for either kind of output. A 0 means the message came before any
        // program was started.
        startedAtMessage << m_commands.calls.size() + m_commands.opened.size();
        ScriptedPrompter::message(text, icon, title);
    }
    void setBusy(bool busy) override {
        // The conditional is used for its effect alone: one of the two counters goes up on each
        // call.
        busy ? ++busyOn : ++busyOff;
        busyNow = busy;
    }
    QList<qsizetype> startedAtMessage;
    int busyOn = 0, busyOff = 0;
    bool busyNow = false;

private:
    const RecordingCommands& m_commands;
};

// One report request with its seams, writing into a temporary Report folder.
struct Bench {
    // The order of the members matters: the prompter is built from commands, which must therefore
    // be declared before it.
    QTemporaryDir dir;
    EngineSettings settings;
    ReportRequest request;
    OwnerInfo owner{QStringLiteral("ACME")};
    RecordingCommands commands;
    OrderPrompter prompter{commands};
    FixedClock clock;

    // The starting point is the built-in previewer with a half page of "36/72", which is 36 lines.
    // Tests override single settings before they call context().
    Bench() {
        settings.C_PrnPageSize = QStringLiteral("Half");
        settings.C_DefRptLength = QStringLiteral("36/72");
        settings.C_PrnPageCopies = 1;
        settings.C_PrnDevice = QStringLiteral("LPT1");
        settings.C_PrnTo = QStringLiteral("Preview");
        settings.C_DefRptMode = QStringLiteral("InBuilt");
        settings.C_OSPlatform = 2;
    }
    // The host pointers refer to this bench's own members, so the bench must outlive a run made
    // from the context.
    FrameContext context() {
        // filePath only joins the names and creates no folder, so the Report folder does not exist
        // yet when a run starts.
        FrameContext ctx{settings, request, owner, {}, QStringLiteral("tester"), dir.filePath(QStringLiteral("Report"))};
        ctx.host.prompter = &prompter;
        ctx.host.commands = &commands;
        ctx.host.clock = &clock;
        return ctx;
    }
};

// Writes one page with a single data line and leaves the run open. Closing it is left to
// outputReport, which must do so before the file goes to a printer or viewer.
void writeSmallReport(ReportRun& run) {
    run.start(run.userFileName(QStringLiteral("ScripReg")));
    run.pageHeader(QStringLiteral("SCRIP REGISTER"), {QStringLiteral("CODE")});
    run.line(QStringLiteral("1"));
    run.Page_Spool();
    run.pageFooter();
}

// A registry of its own for each test, so registrations do not leak.
void useFreshRegistry(const QTemporaryDir& dir) {
    // The variable holds for the whole process until the next call, so a test has to call this
    // before it registers or looks up the previewer.
    qputenv("QUILLON_REGISTRY", dir.filePath(QStringLiteral("Registry.ini")).toLocal8Bit());
}

} // namespace

// Each test builds its own bench or prompter, so expectations and recorded programs do not carry
// over. What does carry over is process-wide: the registry variable, the previewer's values and
// the one-time engine start.
class TstOutput : public QObject {
    Q_OBJECT

private slots:
    void printCommand_data();
    void printCommand();
    void announcement_data();
    void announcement();
    void printFailureIsTheReportsError_data();
    void printFailureIsTheReportsError();
    void textViewer();
    void noDesktopViewerUsesThePreviewer();
    void previewerGetsFileTitleAndLength_data();
    void previewerGetsFileTitleAndLength();
    void previewerFailures_data();
    void previewerFailures();
    void userName_data();
    void userName();
    void registerControl();
    void engineStartRunsOnce();
};

// Every row ends its leading arguments with "-o raw"; the rows differ in whether "-d" and a device
// come before it.
void TstOutput::printCommand_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<double>("platform");
    QTest::addColumn<QStringList>("leading");  // arguments before the file
    QTest::newRow("platform 2") << "EPSON" << 2.0 << QStringList{"-d", "EPSON", "-o", "raw"};
    QTest::newRow("any other platform: the same command") << "EPSON" << 1.0 << QStringList{"-d", "EPSON", "-o", "raw"};
    // The device is given in small letters, so the port name must be recognised whatever its case.
    QTest::newRow("the Windows port LPT1: default printer") << "lpt1" << 2.0 << QStringList{"-o", "raw"};
    QTest::newRow("device with blanks stays one argument")
        << "HP Laser Jet" << 2.0 << QStringList{"-d", "HP Laser Jet", "-o", "raw"};
    QTest::newRow("blank device: default printer") << "  " << 2.0 << QStringList{"-o", "raw"};
}

// Checks the command as a list of arguments, which is what keeps a device name or path with blanks
// in one piece.
void TstOutput::printCommand() {
    QFETCH(QString, device);
    QFETCH(double, platform);
    QFETCH(QStringList, leading);
    Bench bench;
    bench.settings.C_PrnTo = QStringLiteral("Printer");
    bench.settings.C_PrnDevice = device;
    bench.settings.C_OSPlatform = platform;
    ReportRun run(bench.context());
    writeSmallReport(run);
    outputReport(run, QStringLiteral("Scrip Register"), Announce::None);

    // The run must be closed by now, otherwise the printer could be given a file whose last lines
    // are still in a buffer.
    QVERIFY(!run.isOpen());
    QCOMPARE(bench.commands.calls.size(), 1);
    const RecordingCommands::Call call = bench.commands.calls.first();
    QCOMPARE(call.program, QStringLiteral("lp"));
    // The file is the last argument, given with its full path.
    QCOMPARE(call.arguments, leading + QStringList{bench.dir.filePath(QStringLiteral("Report/ScripReg-tester.txt"))});
    // The command is waited for, so its failure can be reported.
    QVERIFY(!call.detached);
    QVERIFY(bench.commands.opened.isEmpty());
    QVERIFY(bench.prompter.ok());
    // The file was complete when it went to the printer.
    QFile file(run.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One page of the "Half" size: the first number of "36/72" is its line count, and each line
    // ends in CR LF.
    QCOMPARE(file.readAll().count("\r\n"), 36);
}

void TstOutput::announcement_data() {
    QTest::addColumn<int>("announce");
    QTest::addColumn<qsizetype>("startedBefore");
    // The counts are written as qsizetype because Qt Test requires a value to have exactly the
    // type of its column. The announcement goes through an int column and is cast back in the
    // test.
    QTest::newRow("before output") << int(Announce::BeforeOutput) << qsizetype(0);
    QTest::newRow("after output") << int(Announce::AfterOutput) << qsizetype(1);
}

void TstOutput::announcement() {
    QFETCH(int, announce);
    QFETCH(qsizetype, startedBefore);
    // Printer records its program in calls, Preview in opened; the prompter adds the two, so the
    // same expected count serves both.
    for (const QString& to : {QStringLiteral("Printer"), QStringLiteral("Preview")}) {
        Bench bench;
        bench.settings.C_PrnTo = to;
        // Any mode other than "InBuilt" sends Preview to the desktop's text viewer, which is
        // recorded as a started program. The built-in previewer would leave the count at 0.
        bench.settings.C_DefRptMode = QStringLiteral("Notepad");
        bench.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
        ReportRun run(bench.context());
        writeSmallReport(run);
        outputReport(run, QStringLiteral("Scrip Register"), Announce(announce));
        QVERIFY2(bench.prompter.ok(), qPrintable(bench.prompter.problems()));
        QCOMPARE(bench.prompter.shown().first().title, QString());  // the application title
        // Comparing the whole list also checks that exactly one message was shown.
        QCOMPARE(bench.prompter.startedAtMessage, QList<qsizetype>{startedBefore});
    }
}

// A print command that fails, or cannot be run, is the report's error: its
// text is shown and there is no success message.
void TstOutput::printFailureIsTheReportsError_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // An exit code of -1 stands for a command that could not be run at all; other non-zero codes
    // are the program's own and are quoted in the text.
    QTest::newRow("lp cannot be run") << -1 << "The print command \"lp\" could not be run.";
    QTest::newRow("lp fails")
        << 1 << "The print command \"lp\" failed (exit status 1): the report was not printed.";
}

// The failure has to travel from outputReport out of the report body to runReport, which shows its
// text and returns false.
void TstOutput::printFailureIsTheReportsError() {
    QFETCH(int, status);
    QFETCH(QString, message);
    Bench bench;
    bench.settings.C_PrnTo = QStringLiteral("Printer");
    bench.commands.exitCode = status;
    bench.prompter.expectMessage(message, Icon::Critical);
    ReportRun run(bench.context());
    const bool finished = runReport(run, OnError::ShowCritical, [&] {
        writeSmallReport(run);
        // AfterOutput is the telling choice here: the success message is due after printing, so a
        // failed print must prevent it.
        outputReport(run, QStringLiteral("Scrip Register"), Announce::AfterOutput);
    });
    QVERIFY(!finished);
    QVERIFY2(bench.prompter.ok(), qPrintable(bench.prompter.problems()));  // no success message
    // The command is tried once and not repeated after the failure.
    QCOMPARE(bench.commands.calls.size(), 1);
}

void TstOutput::textViewer() {
    // The last mode differs from "InBuilt" only in case and still gives the text viewer, so that
    // comparison is exact, unlike the one for the printer port.
    for (const QString& mode : {QStringLiteral("Notepad"), QString(), QStringLiteral("inbuilt")}) {
        Bench bench;
        bench.settings.C_DefRptMode = mode;
        ReportRun run(bench.context());
        writeSmallReport(run);
        outputReport(run, QStringLiteral("Scrip Register"), Announce::None);
        QCOMPARE(bench.commands.opened, QStringList{run.path()});
        QVERIFY(bench.commands.calls.isEmpty());
        QVERIFY(bench.prompter.ok());
    }
}

// A desktop without a program for text files: the file is there, so the
// user is told what is missing (not "File not found") and the report is shown
// in the built-in previewer instead.
void TstOutput::noDesktopViewerUsesThePreviewer() {
    Bench bench;
    useFreshRegistry(bench.dir);
    // The fallback needs a registered previewer. Registering it shows no message, so the one
    // expected below is the only one.
    QVERIFY(RegUnReg(kLibrary, QString(), bench.prompter));
    bench.settings.C_DefRptMode = QStringLiteral("Notepad");
    bench.settings.C_PrnDevice = QStringLiteral("EPSON-LX");
    // Makes the desktop report that it could not open the file; the attempt is still recorded in
    // opened.
    bench.commands.startResult = false;
    bench.prompter.expectMessage(
        QStringLiteral("No program on this desktop opens text files. The report is shown in the built-in previewer."),
        Icon::Information);
    ReportRun run(bench.context());
    writeSmallReport(run);
    outputReport(run, QStringLiteral("Scrip Register"), Announce::None);
    QVERIFY2(bench.prompter.ok(), qPrintable(bench.prompter.problems()));
    QCOMPARE(bench.commands.opened, QStringList{run.path()});  // the desktop was asked first
    QVERIFY(QFileInfo::exists(run.path()));

    // This is a new object, yet it must show the values the fallback set, because the library
    // shares them between its objects.
    auto preview = createObject<IPreviewSetup>(kPreviewProgId);
    QVERIFY(preview);
    QCOMPARE(preview->Source(), run.path());
    QCOMPARE(preview->ReportTitle(), QStringLiteral("Scrip Register"));
    QCOMPARE(preview->PageLength(), QStringLiteral("36"));
    QCOMPARE(preview->PrinterDevice(), QStringLiteral("EPSON-LX"));
}

void TstOutput::previewerGetsFileTitleAndLength_data() {
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("length");
    // The pair is half page and full page: "Half" takes the number before the slash and "Full" the
    // one after it.
    QTest::newRow("half of 36/72") << "Half" << "36/72" << "36";
    QTest::newRow("full of 36/72") << "Full" << "36/72" << "72";
    // A third is taken from the full length and cut to a whole number: 64 / 3 = 21.33 gives 21.
    QTest::newRow("a third of 64") << "1/3 Page" << "36/64" << "21";
}

void TstOutput::previewerGetsFileTitleAndLength() {
    QFETCH(QString, pageSize);
    QFETCH(QString, pair);
    QFETCH(QString, length);
    Bench bench;
    useFreshRegistry(bench.dir);
    // Must come after the fresh registry is set, as the registration is written there and the
    // report looks the previewer up in it.
    QVERIFY(RegUnReg(kLibrary, QString(), bench.prompter));

    bench.settings.C_PrnPageSize = pageSize;
    bench.settings.C_DefRptLength = pair;
    bench.settings.C_PrnDevice = QStringLiteral("EPSON-LX");
    ReportRun run(bench.context());
    writeSmallReport(run);
    outputReport(run, QStringLiteral("Scrip Register"), Announce::None);
    QVERIFY2(bench.prompter.ok(), qPrintable(bench.prompter.problems()));
    // The previewer is loaded as a library object, so neither a print command nor a desktop
    // program may have been started.
    QVERIFY(bench.commands.calls.isEmpty());
    QVERIFY(bench.commands.opened.isEmpty());

    // The previewer keeps its values library-wide: a fresh object reads them.
    auto preview = createObject<IPreviewSetup>(kPreviewProgId);
    QVERIFY(preview);
    QCOMPARE(preview->PrinterDevice(), QStringLiteral("EPSON-LX"));
    QCOMPARE(preview->Source(), run.path());
    QCOMPARE(preview->ReportTitle(), QStringLiteral("Scrip Register"));
    QCOMPARE(preview->PageLength(), length);
}

void TstOutput::previewerFailures_data() {
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("message");
    // With a fresh registry and no registration the object cannot be created, so the length is
    // never the cause here.
    QTest::newRow("previewer not registered") << false << "36" << "ActiveX component can't create object";
    QTest::newRow("previewer refuses the length") << true << "abc" << "Type mismatch";
}

// Calls PreviewReport directly, since a length such as "abc" is easiest to pass that way. No
// runReport surrounds the call, so the function itself must turn both failures into a critical
// message.
void TstOutput::previewerFailures() {
    QFETCH(bool, registered);
    QFETCH(QString, length);
    QFETCH(QString, message);
    Bench bench;
    useFreshRegistry(bench.dir);
    if (registered) QVERIFY(RegUnReg(kLibrary, QString(), bench.prompter));
    bench.prompter.expectMessage(message, Icon::Critical);
    // The file X.txt is never written; neither expected message concerns it.
    PreviewReport(QStringLiteral("LPT1"), bench.dir.filePath(QStringLiteral("X.txt")), QStringLiteral("T"), length,
                  QStringLiteral("InBuilt"), bench.context().host);
    QVERIFY2(bench.prompter.ok(), qPrintable(bench.prompter.problems()));
    // A failing previewer does not fall back to the desktop's text viewer.
    QVERIFY(bench.commands.opened.isEmpty());
}

void TstOutput::userName_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "ravi" << "ravi";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("slash") << "dom/ravi" << "dom_ravi";
    QTest::newRow("backslash") << "DOM\\ravi" << "DOM_ravi";
    // The second dot becomes "_" because it follows a dot, and the slash becomes "_" as well,
    // which gives ".__x".
    QTest::newRow("no two dots") << "../x" << ".__x";
    // Only the middle dot changes: once it is "_", the third dot no longer follows a dot and is
    // kept.
    QTest::newRow("three dots") << "a...b" << "a._.b";
    QTest::newRow("single dot kept") << "r.k" << "r.k";
    // Tab, line feed and the delete character 0x7f each become one "_".
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x7f") << "a_b_c_";
    QTest::newRow("at most 254") << QString(300, u'u') << QString(254, u'u');
    // The file system counts bytes: a name is cut by its UTF-8 bytes, and
    // never inside a character.
    QTest::newRow("two-byte characters") << QString(200, QChar(0x00e9)) << QString(127, QChar(0x00e9));
    // 84 characters of 3 bytes make 252; one more would make 255 and pass the limit of 254.
    QTest::newRow("three-byte characters") << QString(100, QChar(0x0928)) << QString(84, QChar(0x0928));
    // 3 + 62 * 4 = 251 bytes, and a 63rd character would need 255. Each of these characters is two
    // UTF-16 units, so a cut by units could leave half of one.
    QTest::newRow("four-byte characters, not split") << QStringLiteral("aaa") + QStringLiteral("\U0001F600").repeated(80)
                                                     << QStringLiteral("aaa") + QStringLiteral("\U0001F600").repeated(62);
}

void TstOutput::userName() {
    QFETCH(QString, given);
    QFETCH(QString, safe);
    FakeHost host;
    host.user = given;
    QCOMPARE(strGetUserName(&host), safe);
    // Without a host there is no user to ask, and the result is empty.
    QCOMPARE(strGetUserName(nullptr), QString());
    QCOMPARE(ReportRun::userFileName(QStringLiteral("Bill"), safe).contains(u'/'), false);
}

// Tries a folder without the library first, then the real one, in the same registry, so the lookup
// in between shows that the failed attempt registered nothing.
void TstOutput::registerControl() {
    QTemporaryDir dir;
    useFreshRegistry(dir);
    ScriptedPrompter missing;
    missing.expectMessage(QStringLiteral("Required file missing.\nlibMorPrvw.so"), Icon::Critical);
    RegisterControl(dir.path(), &missing);
    QVERIFY2(missing.ok(), qPrintable(missing.problems()));
    QCOMPARE(libraryForProgId(kPreviewProgId), QString());
    RegisterControl(dir.path(), nullptr);  // no prompter: nothing shown, no crash

    ScriptedPrompter present;
    RegisterControl(QStringLiteral(QUILLON_BIN_DIR) + u'/', &present);  // a trailing "/" is fine
    QVERIFY2(present.ok(), qPrintable(present.problems()));
    // Canonical paths are compared because the registered text may differ in form, for instance by
    // a doubled slash or a symbolic link, while naming the same file.
    QCOMPARE(QFileInfo(libraryForProgId(kPreviewProgId)).canonicalFilePath(),
             QFileInfo(kLibrary).canonicalFilePath());
}

// engineMain does its work on every call, while engineMainOnce keeps the result of its first call.
// This test must therefore be the first in the process to call engineMainOnce.
void TstOutput::engineStartRunsOnce() {
    QTemporaryDir dir;
    useFreshRegistry(dir);
    FakeHost host;
    host.user = QStringLiteral("ravi/k");
    ScriptedPrompter prompter;
    prompter.expectMessage(QStringLiteral("Required file missing.\nlibMorPrvw.so"), Icon::Critical);
    ComponentHost seams;
    seams.host = &host;
    seams.prompter = &prompter;
    // Returns the cleaned user name, with the slash replaced. The empty folder has no previewer
    // library, and its message serves as the sign that the start really ran.
    QCOMPARE(engineMain(seams, dir.path()), QStringLiteral("ravi_k"));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    // Once per process: the first call's user name; later calls do nothing.
    ScriptedPrompter first;
    first.expectMessage(QStringLiteral("Required file missing.\nlibMorPrvw.so"), Icon::Critical);
    seams.prompter = &first;
    // The message appears again, so the direct engineMain call above did not use up the single
    // run.
    QCOMPARE(engineMainOnce(seams, dir.path()), QStringLiteral("ravi_k"));
    QVERIFY(first.ok());
    ScriptedPrompter later;
    // A new user and a prompter that expects nothing: a second run would show up in both the
    // returned name and the message.
    host.user = QStringLiteral("other");
    seams.prompter = &later;
    QCOMPARE(engineMainOnce(seams, dir.path()), QStringLiteral("ravi_k"));
    QVERIFY2(later.ok(), qPrintable(later.problems()));

    QVERIFY(!engineFolder().isEmpty());
}

// Builds the program's main function around a core application without a GUI. The generated moc
// code is included after it, since the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstOutput)
#include "tst_output.moc"
