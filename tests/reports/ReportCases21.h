#pragma once
// Report cases kept as folders: tests/fixtures/reports/<report>/<case>/
// holds request.txt (the member, its arguments, the settings and the
// prompts the run shows, in order) and expected.txt (the report file, byte
// for byte). A case whose request says "output=none" writes no file.
//
// request.txt, one "key=value" a line ("#" starts a comment):
//   member=SaudaSummary          the engine member
//   arg=NSE-FO                   its arguments, in order (repeat the key)
//   output=SaudSumm-tester.txt   the file the report writes, or none
//   PageSize=Half  Lengths=36/72  Copies=1  Header=1  NewPage=0  DateTime=1
//   expect=yesno|<text>|Yes      expect=input|<prompt>|C
//   expect=message|<text>        (critical icon unless a third part says
//                                 information)
//   db=shared                    run on the shared settlement year
//                                (makeSettlementFixture) instead of the
//                                reports' own (makeSettlementFixture21)
// In texts "\n" and "\r" stand for a line feed and a carriage return.
//
// With QUILLON_WRITE_EXPECTED=1 in the environment a case writes its
// expected.txt from the run instead of comparing.

#include "TextCompare.h"
#include "TestDoubles.h"
#include "engine/Print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace reportcases {

using text_compare::readAll;
using text_compare::firstDifference;

inline QString casesFolder(const QString& report) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/") + report;
}

inline QString unescape(QString text) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    return text;
}

struct Request {
    QString member;
    QVariantList arguments;
    QString output;
    QString pageSize = QStringLiteral("Half");
    QString lengths = QStringLiteral("36/72");
    int copies = 1;
    int header = 1;
    int newPage = 0;
    int dateTime = 1;
    bool sharedYear = false;
    QStringList expects;
};

inline Request readRequest(const QString& path) {
    Request r;
    const QString content = QString::fromUtf8(readAll(path));
    for (const QString& raw : content.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("member")) r.member = value;
        else if (key == QLatin1String("arg")) r.arguments << unescape(value);
        else if (key == QLatin1String("output")) r.output = value;
        else if (key == QLatin1String("PageSize")) r.pageSize = value;
        else if (key == QLatin1String("Lengths")) r.lengths = value;
        else if (key == QLatin1String("Copies")) r.copies = value.toInt();
        else if (key == QLatin1String("Header")) r.header = value.toInt();
        else if (key == QLatin1String("NewPage")) r.newPage = value.toInt();
        else if (key == QLatin1String("DateTime")) r.dateTime = value.toInt();
        else if (key == QLatin1String("expect")) r.expects << value;
        else if (key == QLatin1String("db")) r.sharedYear = value == QLatin1String("shared");
    }
    return r;
}

inline void expectPrompts(quillon::ScriptedPrompter& prompter, const QStringList& expects) {
    using quillon::Answer;
    using quillon::Icon;
    for (const QString& e : expects) {
        const QStringList parts = e.split(u'|');
        const QString kind = parts.value(0);
        const QString text = unescape(parts.value(1));
        if (kind == QLatin1String("yesno"))
            prompter.expectYesNo(text, parts.value(2) == QLatin1String("Yes") ? Answer::Yes : Answer::No);
        else if (kind == QLatin1String("input"))
            prompter.expectInput(text, parts.value(2));
        else if (kind == QLatin1String("message"))
            prompter.expectMessage(text, parts.value(2) == QLatin1String("information") ? Icon::Information
                                                                                           : Icon::Critical);
    }
}

// One request as the program makes it: a fresh engine, the host, the owner,
// the settings and one member; the report printed raw.
struct Run {
    quillon::ScriptedPrompter prompter;
    quillon::RecordingCommands commands;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::reports::Print engine;

    Run(const QString& reportFolder, const QString& dbPath, const Request& r) {
        host.user = QStringLiteral("tester");
        engine.setHost(quillon::ComponentHost{&prompter, &commands, &clock, &host});
        engine.setReportFolder(reportFolder);
        engine.OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                            QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString());
        engine.SetProperties(r.pageSize, r.lengths, r.copies, dbPath, r.header, 1, QStringLiteral("LPT1"), r.newPage,
                             QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, r.dateTime,
                             QStringLiteral("Old"));
        expectPrompts(prompter, r.expects);
    }

    bool invoke(const Request& r) {
        QVariantList arguments = r.arguments;
        return engine.invoke(r.member, arguments);
    }
};

// Every case folder of the reports named, as rows of a data-driven test.
inline void addCaseRows(const QStringList& reports) {
    QTest::addColumn<QString>("folder");
    for (const QString& report : reports) {
        const QDir dir(casesFolder(report));
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(report + u'/' + name)) << dir.filePath(name);
    }
}

// Runs the case of folder on the year file ownYear (or sharedYear, as its
// request says) and compares its report.
inline void checkCase(const QString& folder, const QString& ownYear, const QString& sharedYear) {
    const Request r = readRequest(folder + QStringLiteral("/request.txt"));
    const QString dbPath = r.sharedYear ? sharedYear : ownYear;
    QVERIFY2(!r.member.isEmpty(), qPrintable(folder));
    QTemporaryDir reports;
    const QString reportFolder = reports.filePath(QStringLiteral("Report"));
    Run run(reportFolder, dbPath, r);
    QVERIFY(run.invoke(r));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));

    if (r.output == QLatin1String("none")) {
        QVERIFY(QDir(reportFolder).entryList(QDir::Files).isEmpty());
        QVERIFY(run.commands.calls.isEmpty());
        return;
    }
    const QString file = QDir(reportFolder).filePath(r.output);
    const QByteArray actual = readAll(file);
    QVERIFY2(!actual.isEmpty(), qPrintable(file));
    const QString expectedPath = folder + QStringLiteral("/expected.txt");
    if (qEnvironmentVariableIntValue("QUILLON_WRITE_EXPECTED") == 1) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
        return;
    }
    const QByteArray expected = readAll(expectedPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    // Printed raw once the file was finished.
    QCOMPARE(run.commands.calls.size(), 1);
    QCOMPARE(run.commands.calls[0].arguments.last(), file);
}

} // namespace reportcases
