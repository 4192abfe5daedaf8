/*
 * Shows a small fixed window while one mail run is under way and turns its end into the program's
 * exit status. The constructor ties the run's progress signals to the bar and the button to the
 * run; Form_Load then starts the run and waits in a local event loop. Aborting only asks the run,
 * so the window stays up until the run itself has ended.
 */
#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <climits>

namespace quillon::mailer {

namespace {
// Converts twips to pixels at 15 to one, rounded to the nearest: 5895 gives 393.
int twips(int value) { return (value + 7) / 15; }

QFont verdana() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    return font;
}
} // namespace

frmMain::frmMain(MailRun& run, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_run(run), m_label(new QLabel(this)), m_pb(new QProgressBar(this)), m_abort(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("EMail Database"));
    setFixedSize(twips(5895), twips(1560));

    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setText(
        QStringLiteral("The database file is being mailed to Morvale for further investigation of problem."));
    m_label->setFont(verdana());
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setGeometry(twips(600), twips(60), twips(4695), twips(435));

    m_pb->setObjectName(QStringLiteral("PB"));
    m_pb->setTextVisible(false);
    // Equal minimum and maximum show a busy indicator until the run announces its size.
    m_pb->setRange(0, 0);
    m_pb->setValue(0);
    m_pb->setGeometry(twips(600), twips(660), twips(4695), twips(195));

    m_abort->setObjectName(QStringLiteral("cmdAbort"));
    m_abort->setText(QStringLiteral("Abort"));
    m_abort->setFont(verdana());
    m_abort->setGeometry(twips(2190), twips(1080), twips(1515), twips(375));

    connect(m_abort, &QPushButton::clicked, this, &frmMain::cmdAbort_Click);
    connect(&m_run, &MailRun::progressRange, this, &frmMain::setRange);
    connect(&m_run, &MailRun::progressChanged, this, &frmMain::setValue);
}

// Fits large totals into the bar's int range: 5,000,000,000 gives a scale of 3 and a maximum of
// 1,666,666,666. Totals below INT_MAX keep a scale of 1.
void frmMain::setRange(qint64 maximum) {
    m_scale = maximum / INT_MAX + 1;
    m_pb->setRange(0, static_cast<int>(maximum / m_scale));
    m_pb->setValue(0);
}

void frmMain::setValue(qint64 value) {
    m_pb->setValue(static_cast<int>(value / m_scale));
}

int frmMain::Form_Load(const QStringList& arguments, const MailSettings& settings) {
    QCoreApplication::processEvents();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();

    QEventLoop loop;
    connect(&m_run, &MailRun::finished, &loop, [&loop](int code) { loop.exit(code); });
    m_run.start(arguments, settings);
    // The run may already have ended inside start; an exit asked of a loop not yet running is
    // lost, and exec would then wait for ever.
    if (m_run.outcome() == Outcome::Running) loop.exec();
    hide();
    return m_run.exitCode();
}

void frmMain::cmdAbort_Click() {
    m_run.askAbort();
}

// The window has no close box: closing it is asking to abort.
void frmMain::closeEvent(QCloseEvent* event) {
    if (m_run.isRunning()) {
        event->ignore();
        cmdAbort_Click();
        return;
    }
    event->accept();
}

} // namespace quillon::mailer
