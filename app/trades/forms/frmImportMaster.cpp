/*
 * Lets the user pick an exchange and a file and runs the matching master import, as often as
 * wanted while the window stays open. Process hands the database, prompter, progress and the two
 * entries to runMasterImport and waits for its outcome. During that call m_running is the shared
 * guard: setRunning sets it and disables the controls, Process refuses to start again, and
 * closeEvent refuses to close. The functions at the end create the form and tie it to its menu
 * action.
 */
#include "frmImportMaster.h"

#include "MDIMain.h"
#include "MainMenu.h"
#include "MasterImport.h"
#include "SharedForms.h"
#include "frmProgressMeter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

namespace quillon::trades {

namespace {
// A twip is 1/1440 inch, so at 96 pixels per inch 15 of them make one pixel: 6600 by 2400 becomes
// 440 by 160.
int twips(int t) { return t / 15; }
} // namespace

const QString frmImportMaster::kLegend = QStringLiteral("F1 - HELP | ALT+P - PROCESS | ALT+E - EXIT");

// Builds the controls, wires the three buttons and then loads the exchanges. The references to the
// context and its database are used on each run, so the context must outlive the form.
frmImportMaster::frmImportMaster(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmImportMaster"));
    setWindowTitle(QStringLiteral("Import Contract Master"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    picImport = new QLabel(this);
    picImport->setObjectName(QStringLiteral("picImport"));
    picImport->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    picImport->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Exchange"), this), 0, 0);
    cmbExchange = new QComboBox(this);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    grid->addWidget(cmbExchange, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Path"), this), 1, 0);
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    grid->addWidget(txtPath, 1, 1, 1, 2);
    cmdPath = new QPushButton(QStringLiteral("Browse"), this);
    cmdPath->setObjectName(QStringLiteral("cmdPath"));
    cmdPath->setAutoDefault(false);
    grid->addWidget(cmdPath, 1, 3);
    grid->setColumnStretch(2, 1);

    cmbProcess = new QPushButton(QStringLiteral("&Process"), this);
    cmbProcess->setObjectName(QStringLiteral("cmbProcess"));
    cmbProcess->setAutoDefault(false);
    cmbExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmbExit->setObjectName(QStringLiteral("cmbExit"));
    cmbExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmbProcess);
    buttons->addWidget(cmbExit);

    auto* body = new QHBoxLayout;
    body->addWidget(picImport);
    auto* fields = new QVBoxLayout;
    fields->addLayout(grid);
    fields->addStretch(1);
    fields->addLayout(buttons);
    body->addLayout(fields, 1);

    stImpMast = new QStatusBar(this);
    stImpMast->setObjectName(QStringLiteral("stImpMast"));
    stImpMast->setSizeGripEnabled(false);
    auto* legend = new QLabel(kLegend, stImpMast);
    legend->setObjectName(QStringLiteral("stImpMastPanel1"));
    stImpMast->addWidget(legend, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addLayout(body);
    layout->addLayout(inner, 1);
    layout->addWidget(stImpMast);

    connect(cmbProcess, &QPushButton::clicked, this, &frmImportMaster::Process);
    connect(cmbExit, &QPushButton::clicked, this, &frmImportMaster::Exit);
    connect(cmdPath, &QPushButton::clicked, this, &frmImportMaster::Browse);

    setTabOrder(cmbExchange, txtPath);
    setTabOrder(txtPath, cmdPath);
    setTabOrder(cmdPath, cmbProcess);
    setTabOrder(cmbProcess, cmbExit);

    // The default progress is a child of the form and goes away with it.
    auto* meter = new frmProgressMeter(this);
    m_progress = meter;

    setFixedSize(twips(6600), twips(2400));

    // Load: the exchanges, the current one chosen.
    FillExchangeList(m_ctx, cmbExchange);
    // An exchange code that is not in the list gives index -1, which leaves the box without a
    // choice.
    cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
}

// Keeps only the address: the object passed in must live as long as the form may run an import.
void frmImportMaster::setProgress(Progress& progress) { m_progress = &progress; }

// The flag and the disabled controls go together: the controls stop the user's input, the flag
// stops direct calls to Process and close.
void frmImportMaster::setRunning(bool running) {
    m_running = running;
    for (QWidget* w : {static_cast<QWidget*>(cmbExchange), static_cast<QWidget*>(txtPath),
                       static_cast<QWidget*>(cmdPath), static_cast<QWidget*>(cmbProcess),
                       static_cast<QWidget*>(cmbExit)})
        w->setEnabled(!running);
}

void frmImportMaster::Process() {
    // The progress lets the window system in while a file is read: a second
    // press (or a click that was queued) must not start a run inside this one.
    if (m_running || !m_ctx.vDb)
        return;
    const QString exCode = cmbExchange->currentText();
    // An exchange without a master reader ends here, before anything is disabled.
    if (masterImporterFor(exCode) == MasterImporter::None)
        return;
    // Remembered first, because a control that is disabled loses the focus.
    QWidget* focus = focusWidget();
    setRunning(true);
    MasterImportContext c{*m_ctx.vDb, m_s.prompter, *m_progress, exCode, txtPath->text()};
    const MasterOutcome outcome = runMasterImport(c);
    // Clicks and keys that waited while the file was read reach the
    // disabled buttons now and are dropped, instead of starting the run
    // again once the buttons are back.
    QCoreApplication::processEvents();
    // Comes after the waiting events, so a close request among them still finds m_running set and
    // is ignored. It comes before the focus calls below, since a disabled control cannot take the
    // focus.
    setRunning(false);
    // With no file to read the user is put on the path to correct it; after any other outcome the
    // focus returns to where it was.
    if (outcome == MasterOutcome::NoFile)
        txtPath->setFocus();
    else if (focus)
        focus->setFocus();
}

void frmImportMaster::Browse() {
    const QString chosen =
        m_s.prompter.openFileName(QStringLiteral("Open"), QString(), QStringLiteral("Text File (*.txt *.csv)"));
    // An empty answer leaves the path already entered as it is.
    if (!chosen.isEmpty())
        txtPath->setText(chosen);
}

void frmImportMaster::Exit() { close(); }

// A close during a run is turned down because Process still uses the form after the import
// returns, and createImportMaster marks it for deletion on close. Exit comes through here as well.
void frmImportMaster::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The form deletes itself once closed, so a caller must not keep the pointer beyond that.
frmImportMaster* createImportMaster(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmImportMaster(ctx, services, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

void registerImportMaster(MDIMain& frame, WorkingContext& ctx, const Services& services) {
    // The creator holds the context by reference and the services by copy, so the context has to
    // outlive the registration. The null parent makes each form a window of its own.
    frame.registerScreen(
        MenuAction::ImportContractMaster, [&ctx, services] { return createImportMaster(ctx, services, nullptr); },
        [](QWidget* screen) {
            // Placed once, when it first opens; chosen again it only comes to the front.
            if (screen->property("placed").toBool())
                return;
            // The mark sits on the widget itself, so a form created after the last one was closed
            // is placed anew.
            screen->setProperty("placed", true);
            if (QScreen* display = screen->screen())
                screen->move(screen->pos() + display->availableGeometry().center() -
                             screen->frameGeometry().center());
        });
}

} // namespace quillon::trades
