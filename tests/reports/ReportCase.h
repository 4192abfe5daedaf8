#pragma once
// Runs one report request of a case folder against the settlement fixture
// and compares the report file with the folder's expected file byte for
// byte.
//
// A case folder holds "request.ini" and the expected report text. The
// request's [Request] section names the member, its arguments ("|"
// between them), the expected file, and the settings that differ from the
// defaults below; [Config] the installation's CashR and PrnFinBal; [Prompts]
// the answer to the open-position question.
//
// Set QUILLON_WRITE_EXPECTED=1 to write the expected files from the
// reports made (then read every one of them before committing).

#include "TextCompare.h"
#include "SettlementFixture.h"

#include "IniFile.h"
#include "Installation.h"
#include "TestDoubles.h"
#include "engine/Print.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace report_case {

using text_compare::readAll;
using text_compare::firstDifference;

// One request as the program makes it: a fresh engine with the host's
// doubles, the owner lines, the settings and one member.
struct Request {
    quillon::ScriptedPrompter prompter;
    quillon::RecordingCommands commands;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::reports::Print engine;

    Request(const QString& reportFolder, const QString& db, const quillon::IniFile& ini) {
        auto v = [&](const char* key, const QString& fallback) {
            const QString value = ini.value(QStringLiteral("Request"), QString::fromLatin1(key));
            return ini.contains(QStringLiteral("Request"), QString::fromLatin1(key)) ? value : fallback;
        };
        host.user = QStringLiteral("tester");
        engine.setHost(quillon::ComponentHost{&prompter, &commands, &clock, &host});
        engine.setReportFolder(reportFolder);
        engine.OwnerSetting(QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                            QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001"), QString());
        engine.SetProperties(v("PageSize", QStringLiteral("Half")), v("Lengths", QStringLiteral("36/72")),
                             v("Copies", QStringLiteral("1")).toInt(), db, v("Header", QStringLiteral("1")).toInt(),
                             v("Footer", QStringLiteral("1")).toInt(), QStringLiteral("LPT1"),
                             v("NewPage", QStringLiteral("0")).toInt(), QStringLiteral("Printer"),
                             QStringLiteral("InBuilt"), 2, v("DateTime", QStringLiteral("1")).toInt(),
                             v("Style", QStringLiteral("Old")));
    }
};

// Runs the case in folder against the year file db; the report lands in
// reportFolder. Returns the report file's path.
inline QString runCase(const QString& folder, const QString& db, const QString& reportFolder) {
    const quillon::IniFile ini(folder + QStringLiteral("/request.ini"));
    settlement_fixture::writeSettlementConfig(quillon::installationFolder(),
                                              ini.value(QStringLiteral("Config"), QStringLiteral("CashR")),
                                              ini.value(QStringLiteral("Config"), QStringLiteral("PrnFinBal")));
    Request r(reportFolder, db, ini);
    const QString answer = ini.value(QStringLiteral("Prompts"), QStringLiteral("OpenPosition"));
    if (!answer.isEmpty())
        r.prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"),
                               answer == QLatin1String("Yes") ? quillon::Answer::Yes : quillon::Answer::No);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), quillon::Icon::Information);

    const QString file = QDir(reportFolder).filePath(ini.value(QStringLiteral("Request"), QStringLiteral("File")));
    QFile::remove(file);
    QVariantList args;
    for (const QString& a : ini.value(QStringLiteral("Request"), QStringLiteral("Arguments")).split(u'|'))
        args << a;
    const QString member = ini.value(QStringLiteral("Request"), QStringLiteral("Member"));
    if (!r.engine.invoke(member, args)) QTest::qFail("member not run", __FILE__, __LINE__);
    if (!r.prompter.ok()) QTest::qFail(qPrintable(r.prompter.problems()), __FILE__, __LINE__);
    if (r.commands.calls.size() != 1) QTest::qFail("report not printed once", __FILE__, __LINE__);
    return file;
}

// Every case folder under root, as data rows "folder".
inline void addCaseRows(const QString& root) {
    QTest::addColumn<QString>("folder");
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << QDir(root).filePath(name);
}

inline void compareCase(const QString& folder, const QString& db, const QString& reportFolder) {
    const QString file = runCase(folder, db, reportFolder);
    const QByteArray actual = readAll(file);
    const QString expectedPath = folder + QStringLiteral("/expected.txt");
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = readAll(expectedPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
}

} // namespace report_case
