// Config.ini access: reads as the Windows profile functions read, writes
// that keep every other byte of the file, and the Settings errors.

#include "IniFile.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace quillon;

namespace {

// Checks reading and writing of ini files through three entrances: the free functions ReadINI and
// WriteINI, the IniFile class, and Settings, which reports errors by throwing. Tests that only
// read use the fixtures in place; tests that write work in a temporary folder of their own, so the
// fixtures stay unchanged. Results are mostly judged twice, by reading the value back and by
// comparing the raw bytes of the file. The later tests turn to folder permissions, file
// permissions and links.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparing it with a fixture that has content
    // fails the test.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QUILLON_FIXTURES has to be a string literal, because it is joined to "/ini/" by the compiler.
QString fixture(const QString& name)
{
    return QStringLiteral(QUILLON_FIXTURES "/ini/") + name;
}

// A copy of a fixture in the test's temporary folder, named Config.ini.
QString copyFixture(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // QFile::copy does not overwrite, so a file already at that name has to go first.
    QFile::remove(path);
    QFile::copy(fixture(name), path);
    // The copy takes over the fixture's permissions; without this a read-only source tree would
    // give a copy that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// One WriteINI call of a data row; the list in a row is applied from first to last.
struct Write {
    QString section, key, value;
};

} // namespace

// Lets a list of writes travel through a QTest data column. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Write>)

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void listsSectionsAndKeys();
    void writesKeepEveryOtherByte_data();
    void writesKeepEveryOtherByte();
    void writeOfTheSameValueLeavesTheFileAlone();
    void newFileUsesCrLf();
    void missingFolderIsNotCreated();
    void lineBreaksInAValueStayOnOneLine();
    void valuesAreCut();
    void settingsErrors();
    void settingsReadAndWrite();
    void companyPrefixKeysAreSeparate();
    void failedWriteLeavesTheFileAsItWas();
    void newFileIsForItsOwnerOnly();
    void linkAtTheNameIsReplaced();
};

// The present column is what tells an empty value from a missing one, since both read as an empty
// string.
void TestIniFile::reads_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("present");

    QTest::newRow("plain") << "Setup" << "Version" << "7.00" << true;
    // Without the C++ escapes the value is \\server\share\Quillon; both leading backslashes must
    // survive.
    QTest::newRow("blanks trimmed, backslashes kept") << "Setup" << "LanPath" << "\\\\server\\share\\Quillon" << true;
    QTest::newRow("section and key case") << "SETUP" << "pagesize" << "36/72" << true;
    QTest::newRow("first of duplicate keys") << "Setup" << "EXCODE" << "NSE-FO" << true;
    QTest::newRow("value after the first =, quotes and commas kept")
        << "Setup" << "Remark" << "a=b, \"c\"" << true;
    QTest::newRow("empty value") << "Setup" << "Blank" << "" << true;
    QTest::newRow("commented-out key") << "Setup" << "Cmp" << "" << false;
    QTest::newRow("only the first section of a name") << "setup" << "Cmp" << "" << false;
    QTest::newRow("line without =") << "Setup" << "this line has no equals sign" << "" << false;
    QTest::newRow("blanks inside brackets") << "NSE-FO" << "T2TGrp" << "T, Z, XT," << true;
    QTest::newRow("missing section") << "MCX" << "Version" << "" << false;
    QTest::newRow("missing key") << "Setup" << "Year" << "" << false;
}

void TestIniFile::reads()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, present);

    const QString path = fixture(QStringLiteral("crlf_comments.ini"));
    // Each row goes through all three readers. ReadINI and ReadVal give an empty string for a
    // missing key, and ReadVal does not throw for it; only contains() shows the difference.
    QCOMPARE(ReadINI(section, key, path), expected);
    QCOMPARE(IniFile(path).contains(section, key), present);

    Settings settings;
    settings.setIniFile(path);
    QCOMPARE(settings.ReadVal(section, key), expected);
}

void TestIniFile::listsSectionsAndKeys()
{
    const IniFile ini(fixture(QStringLiteral("crlf_comments.ini")));
    QCOMPARE(ini.sections(), (QStringList{"Setup", "NSE-FO"}));
    // Keys come in file order and in the file's own spelling, "exCode" for instance, although the
    // section is asked for as "setup". A duplicate key is listed once, and the line without an
    // equals sign is left out.
    QCOMPARE(ini.keys(QStringLiteral("setup")),
             (QStringList{"Version", "LanPath", "PageSize", "exCode", "Remark", "Blank"}));
}

void TestIniFile::writesKeepEveryOtherByte_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<QString>("expected");

    // The first two writes replace keys that exist, found in spite of the different case. NewPath
    // is a new key in an existing section, and MCX is a section the file does not have yet.
    QTest::newRow("CRLF file with comments and odd lines")
        << "crlf_comments.ini"
        << QList<Write>{{"SETUP", "EXCODE", "MCX"},
                        {"Setup", "Remark", "x=y=z"},
                        {"Setup", "NewPath", "C:\\Data\\x,y"},
                        {"nse-fo", "TradeCombo", "N"},
                        {"MCX", "LotMulti", "Yes"}}
        << "crlf_comments_written.ini";
    QTest::newRow("LF file, last line without a line end, replaced")
        << "lf_no_newline.ini" << QList<Write>{{"BSE-EQ", "Version", "3"}} << "lf_no_newline_replaced.ini";
    // Text added after an unterminated last line must start on a line of its own, not run on from
    // the old text.
    QTest::newRow("LF file, last line without a line end, keys and section added")
        << "lf_no_newline.ini"
        << QList<Write>{{"Setup", "Cmp", "2"}, {"BSE-EQ", "CntrctNo", "15"}, {"Depreciation", "Half Year", "Yes"}}
        << "lf_no_newline_added.ini";
}

void TestIniFile::writesKeepEveryOtherByte()
{
    QFETCH(QString, input);
    QFETCH(QList<Write>, writes);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyFixture(dir, input);
    for (const Write& w : writes)
        WriteINI(w.section, w.key, w.value, path);
    QCOMPARE(readBytes(path), readBytes(fixture(expected)));
    // Reading back works for the whole list only while no row writes the same key twice with
    // different values.
    for (const Write& w : writes)
        QCOMPARE(ReadINI(w.section, w.key, path), w.value);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.ini"});
}

void TestIniFile::writeOfTheSameValueLeavesTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("crlf_comments.ini"));
    IniFile ini(path);
    // The fixture already holds 7.00, so there is nothing to change, and that still has to count
    // as success.
    QVERIFY(ini.setValue(QStringLiteral("Setup"), QStringLiteral("Version"), QStringLiteral("7.00")));
    QCOMPARE(readBytes(path), readBytes(fixture(QStringLiteral("crlf_comments.ini"))));
}

void TestIniFile::newFileUsesCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(!IniFile(path).exists());
    // Reading from a file that does not exist gives an empty string, not an error.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), path), QString());
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("1"), path);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("PageSize"), QStringLiteral("36/72"), path);
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("TradeCombo"), QStringLiteral("N"), path);
    // The first write creates file and section, the second adds its key to that section, and the
    // third starts a new section with no blank line before it.
    QCOMPARE(readBytes(path), QByteArray("[Setup]\r\nCmp=1\r\nPageSize=36/72\r\n[NSE-FO]\r\nTradeCombo=N\r\n"));
}

void TestIniFile::missingFolderIsNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NoSuchFolder/Config.ini"));
    // setValue may create the file but not the folder above it, so it returns false here.
    QVERIFY(!IniFile(path).setValue(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("1")));
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("1"), path); // silent
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("NoSuchFolder"))));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), path), QString());
}

void TestIniFile::lineBreaksInAValueStayOnOneLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // The pair \r\n becomes one blank, not two, and the single \n becomes one as well.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Remark"), QStringLiteral("one\r\ntwo\nthree"), path);
    // A second write shows that the file still parses: Cmp lands directly under Remark. Had a
    // break been kept, "two" would have become a line of its own.
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("2"), path);
    QCOMPARE(readBytes(path), QByteArray("[Setup]\r\nRemark=one two three\r\nCmp=2\r\n"));
}

// The limits belong to the readers: ReadINI returns at most 254 characters, ReadVal at most 1023,
// and IniFile::value returns the text uncut.
void TestIniFile::valuesAreCut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // The letters run through the alphabet, so a shifted or repeated piece shows up as well as a
    // wrong length.
    QString longValue;
    for (int i = 0; i < 300; ++i)
        longValue += QChar(u'A' + i % 26);
    WriteINI(QStringLiteral("Setup"), QStringLiteral("Remark"), longValue, path);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Remark"), path), longValue.left(254));

    Settings settings;
    settings.setIniFile(path);
    // All 300 characters come back here, which proves that the 254 above is a cut made on reading
    // and not on writing.
    QCOMPARE(settings.ReadVal(QStringLiteral("Setup"), QStringLiteral("Remark")), longValue);

    const QString veryLong = longValue.repeated(4); // 1200 characters
    QVERIFY(settings.WriteVal(QStringLiteral("Setup"), QStringLiteral("Remark"), veryLong));
    // Of the 1200 characters written, ReadVal drops the last 177.
    QCOMPARE(settings.ReadVal(QStringLiteral("Setup"), QStringLiteral("Remark")), veryLong.left(1023));
    // The whole text is in the file, so WriteVal did not shorten it.
    QCOMPARE(IniFile(path).value(QStringLiteral("Setup"), QStringLiteral("Remark")), veryLong);
}

void TestIniFile::settingsErrors()
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("crlf_comments.ini"));
    Settings settings;
    QCOMPARE(settings.iniFile(), QString());

    // Runs the call and checks number, source and description of the error it throws. QFAIL and
    // QCOMPARE return from the lambda only, so after a failure is recorded the test goes on with
    // the next call.
    auto expectError = [](int number, const QString& description, const std::function<void()>& call) {
        try {
            call();
            QFAIL("no SettingsError");
        } catch (const SettingsError& e) {
            QCOMPARE(e.number(), number);
            QCOMPARE(e.source(), QStringLiteral("Settings"));
            QCOMPARE(e.description(), description);
        }
    };
    const QString noFile = QStringLiteral("Invalid or no .ini file specified.");
    // Without a file set, reading and writing fail with the same error.
    expectError(1254, noFile, [&] { settings.ReadVal(QStringLiteral("Setup"), QStringLiteral("PageSize")); });
    expectError(1254, noFile,
                [&] { settings.WriteVal(QStringLiteral("Setup"), QStringLiteral("PageSize"), QStringLiteral("1")); });

    settings.setIniFile(path);
    QCOMPARE(settings.iniFile(), path);
    const QString badPath = QStringLiteral("Invalid .ini file path.");
    // Unlike IniFile, which can start a new file, setIniFile accepts only one that exists.
    expectError(1772, badPath, [&] { settings.setIniFile(dir.filePath(QStringLiteral("Missing.ini"))); });
    expectError(1772, badPath, [&] { settings.setIniFile(dir.path()); }); // a folder is no file
    // A refused path must leave the earlier one in force, and reading through it must still work.
    QCOMPARE(settings.iniFile(), path);
    QCOMPARE(settings.ReadVal(QStringLiteral("Setup"), QStringLiteral("PageSize")), QStringLiteral("36/72"));
}

void TestIniFile::settingsReadAndWrite()
{
    QTemporaryDir dir;
    copyFixture(dir, QStringLiteral("crlf_comments.ini"));
    // The engines name the file "config.ini": the name's case does not matter.
    Settings settings;
    // The copy is named Config.ini, so on a file system that minds case this name has to be
    // matched to the real one.
    settings.setIniFile(dir.filePath(QStringLiteral("config.ini")));
    QCOMPARE(settings.ReadVal(QStringLiteral("Setup"), QStringLiteral("PageSize")), QStringLiteral("36/72"));
    QVERIFY(settings.WriteVal(QStringLiteral("Setup"), QStringLiteral("PageSize"), QStringLiteral("30/60")));
    // Reading by the real name proves that the write reached the existing file.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("PageSize"), dir.filePath(QStringLiteral("Config.ini"))),
             QStringLiteral("30/60"));
    // A second file named config.ini would show up in this list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.ini"});
}

// A prefix such as 02 is simply part of the key name, and keys are compared whole.
void TestIniFile::companyPrefixKeysAreSeparate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    const QString setup = QStringLiteral("Setup");
    WriteINI(setup, QStringLiteral("PageSize"), QStringLiteral("36/72"), path);
    WriteINI(setup, QStringLiteral("ExCode"), QStringLiteral("NSE-FO"), path);      // company 1
    WriteINI(setup, QStringLiteral("02ExCode"), QStringLiteral("BSE-EQ"), path);    // company 2
    WriteINI(setup, QStringLiteral("ExCode"), QStringLiteral("MCX"), path);
    QCOMPARE(ReadINI(setup, QStringLiteral("ExCode"), path), QStringLiteral("MCX"));
    QCOMPARE(ReadINI(setup, QStringLiteral("02ExCode"), path), QStringLiteral("BSE-EQ"));
    // A prefixed key that is missing does not fall back to the plain ExCode.
    QCOMPARE(ReadINI(setup, QStringLiteral("04ExCode"), path), QString());
    QCOMPARE(ReadINI(setup, QStringLiteral("PageSize"), path), QStringLiteral("36/72"));
    // ExCode was written twice but keeps its first place; a replaced value does not move to the
    // end.
    QCOMPARE(readBytes(path), QByteArray("[Setup]\r\nPageSize=36/72\r\nExCode=MCX\r\n02ExCode=BSE-EQ\r\n"));
}

void TestIniFile::failedWriteLeavesTheFileAsItWas()
{
    // The folder cannot take the temporary file (so a write in place would
    // be the only way): the file stays byte for byte and the write is
    // reported as failed.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Config.ini");
    QVERIFY(QFile::copy(fixture(QStringLiteral("crlf_comments.ini")), path));
    // The file itself stays writable, so only the folder stands in the way of the write.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = readBytes(path);
    quillon::testing::handToUnprivileged(dir.path());
    // Without write permission on the folder, files in it can be opened but none can be created or
    // renamed. This comes after the copy, which needs to create a file there.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    // Folder permissions do not stop root, so the writes have to run without its rights. The
    // callback reports by return code, 1 to 3 for the check that failed and 0 for success, with
    // the reason on stderr.
    const int rc = quillon::testing::runUnprivileged([&] {
        IniFile ini(path);
        if (ini.setValue(QStringLiteral("Setup"), QStringLiteral("Version"), QStringLiteral("9.99"))) {
            std::fprintf(stderr, "setValue reported a write that could not be done whole\n");
            return 1;
        }
        // A failed setValue must also leave a reason in errorString().
        if (ini.errorString().isEmpty()) {
            std::fprintf(stderr, "no reason given\n");
            return 2;
        }
        if (WriteINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("3"), path)) {
            std::fprintf(stderr, "WriteINI reported a write that could not be done whole\n");
            return 3;
        }
        return 0;
    });
    // Restored before the comparisons, because a failing one leaves the test at once and the
    // temporary folder could then not be cleared away.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(rc, 0);
    QCOMPARE(readBytes(path), before);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot is
    // noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.ini"});
}

void TestIniFile::newFileIsForItsOwnerOnly()
{
    QTemporaryDir dir;
    // The six permission bits of group and others; a new file may have none of them.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    const QString made = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(IniFile(made).setValue(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("1")));
    QCOMPARE(QFileInfo(made).permissions() & others, QFile::Permissions());
    QVERIFY(QFileInfo(made).permissions() & QFile::ReadOwner);

    // A file that is there keeps the permissions its owner gave it.
    const QString shared = dir.filePath(QStringLiteral("Shared.ini"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("crlf_comments.ini")), shared));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Set explicitly, since the copy starts with whatever permissions the fixture has.
    QVERIFY(QFile::setPermissions(shared, mode));
    QVERIFY(IniFile(shared).setValue(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("2")));
    // The mask leaves out bits that mode does not speak of, such as the ones Qt reports for the
    // current user. With read and write for the owner and read for the rest, any bit lost or
    // gained for group or others fails the test.
    QCOMPARE(QFileInfo(shared).permissions() & (mode | others), mode);
}

// A link standing at Config.ini's name is replaced by the file; what it
// points to is never written.
void TestIniFile::linkAtTheNameIsReplaced()
{
    // The target lives in a folder of its own, apart from the link.
    QTemporaryDir dir, outside;
    const QString target = outside.filePath(QStringLiteral("Other.ini"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("crlf_comments.ini")), target));
    const QByteArray before = readBytes(target);
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // QFile::link takes the existing file first and the name of the new link second.
    QVERIFY(QFile::link(target, path));
    QVERIFY(IniFile(path).setValue(QStringLiteral("Setup"), QStringLiteral("Cmp"), QStringLiteral("7")));
    QCOMPARE(readBytes(target), before);
    // The name must now hold a regular file with the new value, while the target keeps its old
    // bytes.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(IniFile(path).value(QStringLiteral("Setup"), QStringLiteral("Cmp")), QStringLiteral("7"));
}

// Starts a QCoreApplication only, so the tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
