// Objects by ProgID: registration of component libraries through RegUnReg,
// the registry of ProgIDs and creation of fresh objects from it.

#include "Components.h"
#include "Installation.h"
#include "Objects.h"
#include "TestDoubles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace quillon;

namespace {

// Drives component registration and object creation against real library files, with the registry
// kept in a temporary directory. RegUnReg has a library's own entry record its ProgIDs,
// libraryForProgId reads them back, and createObject or createObjectRaw goes from the ProgID to a
// loaded library and a new object. init deletes the registry before each test, so a test that
// needs entries first calls registerBoth or registerProgId. QUILLON_REGISTRY names the temporary
// file for the whole run, so a test that changes it has to put it back.
const QString kTitle = QStringLiteral("Component Registration Process");
// This file and the link below are created in the real program folder, so their names carry the
// test's name to keep them apart from the components there.
const QString kNotALibrary = QStringLiteral("libtst_objects_NotALibrary.so");
const QString kEscapeLink = QStringLiteral("libtst_objects_Escape.so");

// Resolved through links, because the result is compared as plain text with componentFolder() and
// with the folder quoted in the refusal messages.
QString programFolderText() {
    return QFileInfo(QStringLiteral(QUILLON_BIN_DIR)).canonicalFilePath();
}

// Joins without resolving, so a link, a ".." or a missing file reaches the tested function exactly
// as written.
QString binLibrary(const QString& name) {
    return QStringLiteral(QUILLON_BIN_DIR) + u'/' + name;
}

// Counts the hourglass calls so that every "busy" is seen to be undone.
class BusyPrompter : public ScriptedPrompter {
public:
    // depth returns to 0 only when every true was matched by a false. busyCalls counts just the
    // true calls, which tells "never busy" (0 and 0) from "busy and undone" (depth 0, busyCalls
    // 1).
    void setBusy(bool busy) override {
        depth += busy ? 1 : -1;
        if (busy) ++busyCalls;
    }
    int depth = 0;
    int busyCalls = 0;
};

// Gives an empty string for a ProgID without an entry, which the tests use as proof of absence.
QString registered(const QString& progId) {
    return libraryForProgId(progId);
}

} // namespace

class TestObjects : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void registryDefaultsToInstallationFolder();
    void registersRealComponentsAndCreatesFreshObjects();
    void componentsKeepOneSetOfSettingsPerLibrary();
    void unregisterRemovesProgId_data();
    void unregisterRemovesProgId();
    void registrationFailures_data();
    void registrationFailures();
    void createFailures_data();
    void createFailures();
    void loadsOnlyFromTheProgramFolder_data();
    void loadsOnlyFromTheProgramFolder();
    void failedRegistrationIsReported();

private:
    // Kept out of the slots section, since Qt Test would run a private slot as a test of its own.
    void registerBoth();

    // Deletes itself and its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_registry;
    // Copy of the preview library outside the program folder; it must never be loaded.
    QString m_outside;
};

void TestObjects::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The "reg" folder is not created here, so the first registration has to create it along with
    // the file.
    m_registry = m_dir.filePath(QStringLiteral("reg/Registry.ini"));
    qputenv("QUILLON_REGISTRY", m_registry.toLocal8Bit());
    // Stops the run here if the components were not built; otherwise each later test would fail
    // with a misleading registration error.
    QVERIFY(QFileInfo::exists(binLibrary(kPreviewLibrary)));
    QVERIFY(QFileInfo::exists(binLibrary(kReportLibrary)));
    // Files of this test in the program folder, removed at its end.
    QFile text(binLibrary(kNotALibrary));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The file exists under a library's name but cannot be loaded, which separates this case from
    // a missing file.
    text.write("not a shared library\n");
    text.close();
    // A real component outside the program folder, and a link to it inside.
    m_outside = m_dir.filePath(kPreviewLibrary);
    QVERIFY(QFile::copy(binLibrary(kPreviewLibrary), m_outside));
    // Creating a link does not replace an existing one, so a leftover from an interrupted run has
    // to go first.
    QFile::remove(binLibrary(kEscapeLink));
    QVERIFY(QFile::link(m_outside, binLibrary(kEscapeLink)));
}

void TestObjects::cleanupTestCase() {
    QFile::remove(binLibrary(kNotALibrary));
    // Removes the link itself, not the copy it points to.
    QFile::remove(binLibrary(kEscapeLink));
}

void TestObjects::init() {
    // The result is ignored because the file may not exist yet. registrationFailures depends on
    // this clean start when it checks that no registry was created.
    QFile::remove(m_registry);
}

// A failed check in here returns only from this helper; the calling test continues and then fails
// at its own checks.
void TestObjects::registerBoth() {
    ScriptedPrompter prompter;
    QVERIFY(RegUnReg(binLibrary(kPreviewLibrary), QString(), prompter));
    QVERIFY(RegUnReg(binLibrary(kReportLibrary), QString(), prompter));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

void TestObjects::registryDefaultsToInstallationFolder() {
    QCOMPARE(objectRegistryPath(), m_registry);
    qunsetenv("QUILLON_REGISTRY");
    const QByteArray home = qgetenv("QUILLON_HOME");
    qputenv("QUILLON_HOME", "/some/where");
    // The value is held until both variables are restored, because a failing QCOMPARE returns at
    // once and would leave later tests with the wrong registry.
    const QString fallback = objectRegistryPath();
    qputenv("QUILLON_HOME", home);
    qputenv("QUILLON_REGISTRY", m_registry.toLocal8Bit());
    QCOMPARE(fallback, QStringLiteral("/some/where/Registry.ini"));
}

void TestObjects::registersRealComponentsAndCreatesFreshObjects() {
    registerBoth();
    QVERIFY(QFileInfo::exists(m_registry));
    // Each library records its own location, whatever path it was loaded by.
    QCOMPARE(registered(QStringLiteral("MorvalePreview.Setup")),
             QFileInfo(binLibrary(kPreviewLibrary)).canonicalFilePath());
    QCOMPARE(registered(QStringLiteral("QNPrint.Print")), QFileInfo(binLibrary(kReportLibrary)).canonicalFilePath());

    auto setup1 = createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
    auto setup2 = createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
    QVERIFY(setup1);
    QVERIFY(setup2);
    // Both objects are still alive, so different addresses prove two objects and not one address
    // used twice.
    QVERIFY(setup1.get() != setup2.get());

    auto print1 = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    auto print2 = createObject<IPrintEngine>(QStringLiteral("qnprint.print"));    // ProgIDs ignore case
    QVERIFY(print1);
    QVERIFY(print2);
    QVERIFY(print1.get() != print2.get());
    QVERIFY(print1->members().contains(QStringLiteral("OwnerSetting")));

    // An object asked for as the wrong interface is no object at all.
    QVERIFY(!createObject<IPrintEngine>(QStringLiteral("MorvalePreview.Setup")));
    QVERIFY(!createObject<IPreviewSetup>(QStringLiteral("QNPrint.Print")));

    // Registering again keeps the single entry working.
    registerBoth();
    QVERIFY(createObject<IPrintEngine>(QStringLiteral("QNPrint.Print")));
}

void TestObjects::componentsKeepOneSetOfSettingsPerLibrary() {
    registerBoth();
    {
        // This object goes out of scope before the next one is created, so whatever the second one
        // reports must have been kept outside the object.
        auto first = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
        QVERIFY(first);
        first->OwnerSetting(QStringLiteral("abc & co"), QStringLiteral("1, main road"), QString(),
                            QStringLiteral("Pune"), QStringLiteral("x"));
    }
    auto second = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    // Owner details come back in upper case, "abc & co" as "ABC & CO", and the empty third one
    // stays empty.
    const QStringList expected = {QStringLiteral("ABC & CO"), QStringLiteral("1, MAIN ROAD"), QString(),
                                  QStringLiteral("PUNE"), QStringLiteral("X")};
    for (int slot = 0; slot < 5; ++slot) QCOMPARE(second->ownerInfo(slot), expected[slot]);
    // The slots run from 0 to 4; one past the end gives an empty string, not an error.
    QCOMPARE(second->ownerInfo(5), QString());

    // Both objects exist before the settings change, so b shows that a change made through a
    // reaches objects created earlier.
    auto a = createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
    auto b = createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
    // The source path keeps its leading blank. The other three inputs count as not given and turn
    // into defaults: " 0 " becomes 72, a blank device LPT1 and an empty title PREVIEW.
    a->Source(QStringLiteral(" /tmp/r 1.txt"));
    a->PageLength(QStringLiteral(" 0 "));
    a->PrinterDevice(QStringLiteral("   "));
    a->ReportTitle(QString());
    // Released before b is read, so the settings must outlive the object that set them.
    a.reset();
    QCOMPARE(b->Source(), QStringLiteral(" /tmp/r 1.txt"));
    QCOMPARE(b->PageLength(), QStringLiteral("72"));
    QCOMPARE(b->PrinterDevice(), QStringLiteral("LPT1"));
    QCOMPARE(b->ReportTitle(), QStringLiteral("PREVIEW"));
    b->PageLength(QStringLiteral("36"));
    // An empty page length is an error, unlike "0", and the rejected call leaves the earlier 36 in
    // place.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, b->PageLength(QString()));
    QCOMPARE(b->PageLength(), QStringLiteral("36"));
    b->Preview();    // no widget application: shows nothing, and does not fail
}

void TestObjects::unregisterRemovesProgId_data() {
    QTest::addColumn<QString>("command");
    // The command letter works in either case.
    QTest::newRow("U") << QStringLiteral("U");
    QTest::newRow("u") << QStringLiteral("u");
}

void TestObjects::unregisterRemovesProgId() {
    QFETCH(QString, command);
    registerBoth();
    BusyPrompter prompter;
    QVERIFY(RegUnReg(binLibrary(kReportLibrary), command, prompter));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    QCOMPARE(prompter.depth, 0);
    // Exactly one hourglass period for one unregistration, already undone when RegUnReg returns.
    QCOMPARE(prompter.busyCalls, 1);
    QCOMPARE(registered(QStringLiteral("QNPrint.Print")), QString());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, createObjectRaw(QStringLiteral("QNPrint.Print")));
    // The other library's registration is untouched.
    QVERIFY(createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup")));
}

void TestObjects::registrationFailures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("message");
    // Says whether the failure comes after the hourglass was shown. Only the time-out row gets
    // that far; the other rows fail before it.
    QTest::addColumn<bool>("busy");

    // The rows complete this text with the path as it was passed in and a full stop.
    const QString entryFailure = QStringLiteral("Registration failed in obtaining entry point or creating thread for ");
    const QString missing = binLibrary(QStringLiteral("libtst_objects_Nothing.so"));
    const QString notLibrary = binLibrary(kNotALibrary);
    const QString bare = QStringLiteral(BARE_COMPONENT);
    const QString noUnregister = QStringLiteral(NO_UNREGISTER_COMPONENT);
    const QString slow = QStringLiteral(SLOW_COMPONENT);

    QTest::newRow("missing file") << missing << QString() << 10000 << QStringLiteral("Failure loading control DLL")
                                  << false;
    QTest::newRow("not a library") << notLibrary << QString() << 10000
                                   << QStringLiteral("Failure loading control DLL") << false;
    // The library itself is good, so the refusal comes from the command alone.
    QTest::newRow("unknown command") << binLibrary(kPreviewLibrary) << QStringLiteral("x") << 10000
                                     << QStringLiteral("Unknown command handle") << false;
    QTest::newRow("no register entry") << bare << QString() << 10000 << entryFailure + bare + u'.' << false;
    // Needs the "U" command, because what fails here is finding the unregister entry.
    QTest::newRow("no unregister entry") << noUnregister << QStringLiteral("U") << 10000
                                         << entryFailure + noUnregister + u'.' << false;
    // A wait of 300 ms is far shorter than the entry's sleep, so the wait has to run out.
    QTest::newRow("time-out") << slow << QString() << 300
                              << QStringLiteral("Registration failed in signaled state or time-out for ") + slow + u'.'
                              << true;
}

void TestObjects::registrationFailures() {
    QFETCH(QString, path);
    QFETCH(QString, command);
    QFETCH(int, timeoutMs);
    QFETCH(QString, message);
    QFETCH(bool, busy);

    BusyPrompter prompter;
    prompter.expectMessage(message, Icon::Critical);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!RegUnReg(path, command, prompter, timeoutMs));
    // The slow entry sleeps for seconds; the caller goes on after its wait.
    QVERIFY(timer.elapsed() < 2500);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    // One failure gives one message, never a second one on top.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().title, kTitle);
    QCOMPARE(prompter.depth, 0);
    QCOMPARE(prompter.busyCalls, busy ? 1 : 0);
    // Nothing was registered by a failed or refused registration.
    QCOMPARE(registered(QStringLiteral("MorvalePreview.Setup")), QString());
    // init removed the file, so its absence shows that a failed registration does not even create
    // an empty registry.
    QVERIFY(!QFileInfo::exists(m_registry));
}

void TestObjects::createFailures_data() {
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("library");    // registered for progId first, unless empty

    QTest::newRow("unknown ProgID") << QStringLiteral("No.Such.Class") << QString();
    QTest::newRow("empty ProgID") << QString() << QString();
    // The path lies in the program folder although the file does not exist, so the general
    // creation error is expected and not the refusal for a foreign folder.
    QTest::newRow("library gone") << QStringLiteral("Test.Dangling") << binLibrary(QStringLiteral("libDangling.so"));
    QTest::newRow("not a library") << QStringLiteral("Test.Text") << binLibrary(kNotALibrary);
    QTest::newRow("no factory") << QStringLiteral("Test.Bare") << QStringLiteral(BARE_COMPONENT);
    // This library loads and has a factory, but knows no class of that name.
    QTest::newRow("class not in library") << QStringLiteral("QNPrint.Other") << binLibrary(kReportLibrary);
}

void TestObjects::createFailures() {
    QFETCH(QString, progId);
    QFETCH(QString, library);
    // Writes the entry directly without loading the library, which is how an entry can name a
    // missing or unusable file.
    if (!library.isEmpty()) QVERIFY(registerProgId(progId, library));
    try {
        createObjectRaw(progId);
        QFAIL("created an object");
    } catch (const std::runtime_error& error) {
        // Every row ends in the same text, whichever step failed.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("ActiveX component can't create object"));
    }
}

// A library is loaded only from the program folder: a registry entry, or a
// library to register, anywhere else is refused with a message that names
// the file and the folder, and the file is never loaded, even through a
// symbolic link that lies in the program folder.
void TestObjects::loadsOnlyFromTheProgramFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("a real component elsewhere") << m_outside << false;
    QTest::newRow("a link in the program folder to it") << binLibrary(kEscapeLink) << false;
    // The path leaves the folder and returns to it: what counts is where it resolves to, not that
    // it contains "..".
    QTest::newRow("a way out and back in") << binLibrary(QStringLiteral("../bin/")) + kPreviewLibrary << true;
    QTest::newRow("a missing file elsewhere") << QStringLiteral("/nonexistent/libNothing.so") << false;
    // Refused even though the program folder holds a file of that name, as the last row shows.
    QTest::newRow("a relative path") << kPreviewLibrary << false;
    QTest::newRow("the program folder's own") << binLibrary(kPreviewLibrary) << true;
}

void TestObjects::loadsOnlyFromTheProgramFolder() {
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    const QString folder = programFolderText();
    QCOMPARE(componentFolder(), folder);
    // An empty result is how pathInComponentFolder refuses a path.
    QCOMPARE(pathInComponentFolder(path).isEmpty(), !allowed);

    // Through the registry.
    QVERIFY(registerProgId(QStringLiteral("MorvalePreview.Setup"), path));
    // The entry could be written for a foreign path too; the folder is checked when the object is
    // created.
    if (allowed) {
        QVERIFY(createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup")));
    } else {
        try {
            createObjectRaw(QStringLiteral("MorvalePreview.Setup"));
            QFAIL("created an object");
        } catch (const std::runtime_error& error) {
            // Unlike the general creation error, this text names the ProgID, the path as
            // registered and the folder.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The registry entry for \"MorvalePreview.Setup\" names \"%1\", which is not in "
                                    "the program folder \"%2\": it is not loaded.")
                         .arg(path, folder));
        }
    }

    // Through registration.
    QFile::remove(m_registry);
    BusyPrompter prompter;
    if (!allowed)
        prompter.expectMessage(
            QStringLiteral("\"%1\" is not in the program folder \"%2\": it is not loaded.").arg(path, folder),
            Icon::Critical);
    QCOMPARE(RegUnReg(path, QString(), prompter), allowed);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    // A refused path is turned away before the hourglass appears.
    QCOMPARE(prompter.busyCalls, allowed ? 1 : 0);
    // The registry was deleted after the first half, so an entry found now can only come from
    // RegUnReg.
    QCOMPARE(registered(QStringLiteral("MorvalePreview.Setup")).isEmpty(), !allowed);

    // The copy outside was never loaded into the process.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // The system lists mapped files by their resolved path, so a load through the link would also
    // show up under the copy's name.
    QVERIFY(!maps.readAll().contains(QFile::encodeName(m_outside)));
}

// A registration whose entry cannot record the library (the registry cannot
// be written) is reported, not taken for done.
void TestObjects::failedRegistrationIsReported() {
    // An ordinary file stands where the registry's folder would have to be, so the registry cannot
    // be created below it, whatever rights the user has.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("QUILLON_REGISTRY", m_dir.filePath(QStringLiteral("blocker/Registry.ini")).toLocal8Bit());
    BusyPrompter prompter;
    const QString library = binLibrary(kPreviewLibrary);
    prompter.expectMessage(QStringLiteral("Registration failed for ") + library
                               + QStringLiteral(": its entry reported an error."),
                           Icon::Critical);
    // The result is kept and the variable restored before any check, since a failed check leaves
    // the function at once.
    const bool ok = RegUnReg(library, QString(), prompter);
    qputenv("QUILLON_REGISTRY", m_registry.toLocal8Bit());
    QVERIFY(!ok);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    QCOMPARE(prompter.shown().first().title, kTitle);
    QCOMPARE(prompter.depth, 0);
}

// Creates no widget application, which is the condition the Preview() call above relies on.
QTEST_GUILESS_MAIN(TestObjects)
#include "tst_objects.moc"
