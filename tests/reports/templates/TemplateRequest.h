#pragma once
// One template report request as the program makes it: a fresh engine with
// the host's doubles, the owner lines, the settings and a recording viewer
// in place of the window.

#include "TestDoubles.h"
#include "engine/Print.h"
#include "templates/TemplateViewer.h"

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

} // namespace template_request
