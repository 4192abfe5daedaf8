#pragma once
// One template report request as the program makes it: a fresh engine with
// the host's doubles, the owner lines, the settings and a recording viewer
// in place of the window; and the comparison of a report's first rendered
// page with its expected file.

#include "TestDoubles.h"
#include "engine/Print.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <QStringList>
#include <QVariantList>

namespace template_request {

struct Options {
    QString reportFolder;  // empty: the installation's Report folder
    QString style = QStringLiteral("New");
    int header = 1;
    QString pageSize = QStringLiteral("Half");
    QString lengths = QStringLiteral("36/72");
    // Owner name and address lines 1 to 3.
    QStringList owner = {QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                         QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001")};
};

struct Request {
    quillon::ScriptedPrompter prompter;
    quillon::RecordingCommands commands;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::reports::templates::RecordingTemplateViewer viewer;
    quillon::reports::Print engine;

    Request(const QString& db, const Options& options) {
        host.user = QStringLiteral("tester");
        engine.setHost(quillon::ComponentHost{&prompter, &commands, &clock, &host});
        if (!options.reportFolder.isEmpty()) engine.setReportFolder(options.reportFolder);
        engine.setTemplateViewer(&viewer);
        engine.OwnerSetting(options.owner.value(0), options.owner.value(1), options.owner.value(2),
                            options.owner.value(3), QString());
        engine.SetProperties(options.pageSize, options.lengths, 1, db, options.header, 1, QStringLiteral("LPT1"), 0,
                             QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1, options.style);
    }
    bool invoke(const QString& member, QVariantList arguments) { return engine.invoke(member, arguments); }
};

// Compares the first page the report's template lays out with the expected
// file (its text and a final newline), naming the first line that differs.
// Set QUILLON_WRITE_EXPECTED=1 to write the file from the page (then read
// it before committing).
inline void compareFirstPage(const quillon::reports::templates::TemplateReport& report, const QString& file) {
    const quillon::reports::templates::RenderedReport out = quillon::reports::templates::renderTemplate(report);
    QVERIFY(!out.pages.isEmpty());
    const QString actual = out.pages.constFirst().text() + QLatin1Char('\n');
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
    }
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    const QString expected = QString::fromUtf8(f.readAll());
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QString al = a.value(i, QStringLiteral("<none>"));
        const QString el = e.value(i, QStringLiteral("<none>"));
        QVERIFY2(al == el, qPrintable(QStringLiteral("%1 line %2:\n  actual   [%3]\n  expected [%4]")
                                          .arg(file)
                                          .arg(i + 1)
                                          .arg(al, el)));
    }
}

} // namespace template_request
