// Postwick, the database mailer: mails one file, in parts when it is large.
// The whole command line is one argument line: recipient|subject|body|file.

#include "CurlMailer.h"
#include "Installation.h"
#include "MailRun.h"
#include "MailSettings.h"
#include "QtSeams.h"
#include "frmMain.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM and SIGINT end the run as an abort, so that the mail in progress
// stops and the parts are removed.
void installTerminationHandlers(quillon::mailer::MailRun& run) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &run);
    QObject::connect(notifier, &QSocketNotifier::activated, &run, [&run] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        run.abortQuietly();
        QCoreApplication::exit(run.exitCode());
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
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
