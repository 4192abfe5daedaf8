#pragma once
// What the tests of the pre-printed forms share: a request as the program
// makes it (a fresh engine, the host, the owner, the settings, one member),
// the expected files and the comparison that shows the first difference.

#include "TextCompare.h"
#include "PreprintedFixture.h"
#include "TestDoubles.h"
#include "engine/Print.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace preprinted_test {

using text_compare::firstDifference;
inline QByteArray readFile(const QString& path) { return text_compare::readAll(path); }

using namespace quillon;
using namespace quillon::reports;

inline QString expectedPath(const QString& testCase, const QString& file) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/preprinted/") + testCase + u'/' + file;
}

// Compares a report with its expected file. When the expected file is
// missing, the report is left beside where it belongs (".actual") to be
// looked at, and the test fails.
inline bool sameAsExpected(const QByteArray& actual, const QString& testCase, const QString& file, QString* why) {
    const QString path = expectedPath(testCase, file);
    const QByteArray expected = readFile(path);
    if (expected.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path + QStringLiteral(".actual"));
        if (out.open(QIODevice::WriteOnly)) out.write(actual);
        *why = QStringLiteral("no expected file %1").arg(path);
        return false;
    }
    *why = firstDifference(actual, expected);
    return actual == expected;
}

// The lines of a report file (CR LF after each).
inline QList<QByteArray> fileLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

struct RunSettings {
    QString pageSize = QStringLiteral("Full");   // the members force their own
    QString lengths = QStringLiteral("36/72");
    int copies = 3;
    QString printTo = QStringLiteral("Printer");
    QString mode = QStringLiteral("InBuilt");
    int newPage = 0;
    QString dbPath;
    QString keyPrefix;  // the company's Config.ini key prefix ("" for the first company)
};

class Request {
public:
    Request(const QString& reportFolder, const RunSettings& s) {
        host.user = QStringLiteral("tester");
        engine.setHost(ComponentHost{&prompter, &commands, &clock, &host, s.keyPrefix});
        engine.setReportFolder(reportFolder);
        engine.OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                            QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString());
        engine.SetProperties(s.pageSize, s.lengths, s.copies, s.dbPath, 1, 1, QStringLiteral("LPT1"), s.newPage,
                             s.printTo, s.mode, 2, 1, QStringLiteral("Old"));
    }
    bool run(const QString& member, QVariantList arguments) { return engine.invoke(member, arguments); }

    ScriptedPrompter prompter;
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    Print engine;
};

} // namespace preprinted_test
