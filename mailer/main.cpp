// Postwick, the database mailer: mails one file, in parts when it is large.
// The whole command line is one argument line: recipient|subject|body|file.

#include "CurlMailer.h"
#include "Installation.h"
#include "MailRun.h"
#include "MailSettings.h"
#include "QtSeams.h"
#include "Termination.h"
#include "frmMain.h"

#include <QApplication>

namespace {
// SIGTERM and SIGINT end the run as an abort, so that the mail in progress
// stops and the parts are removed.
void installTerminationHandlers(quillon::mailer::MailRun& run) {
    quillon::installTerminationHandlers(&run, [&run] {
        run.abortQuietly();
        QCoreApplication::exit(run.exitCode());
    });
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(quillon::mailer::kProgramTitle);

    quillon::QtPrompter prompter;
    quillon::mailer::CurlMailer sender;
    quillon::mailer::MailRun run(sender, prompter);
    quillon::mailer::frmMain form(run);
    prompter.setParent(&form);
    installTerminationHandlers(run);

    const auto settings = quillon::mailer::readMailSettings(
        quillon::mailer::mailIniPath(quillon::installationFolder()));
    return form.Form_Load(QApplication::arguments().mid(1), settings);
}
