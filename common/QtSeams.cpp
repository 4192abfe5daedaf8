/*
 * Carries requests for boxes, file dialogs, progress, time, host names and processes out through
 * Qt. Each dialog of the prompter runs under an OnScreen guard, which picks the parent window,
 * holds it during the modal loop and brings it forward when the call returns. The progress dialog
 * is built by its first start and reused: setStatus and setValue act on it, cancelled reads it,
 * and finish only hides it until the next start.
 */
#include "QtSeams.h"

#include "KeepScreen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QSysInfo>
#include <QUrl>

#include <climits>
#include <pwd.h>
#include <unistd.h>

namespace quillon {

namespace {

QString titleOr(const QString& title) {
    return title.isEmpty() ? kAppTitle : title;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    // The switch has no default, so that the compiler can report an enumerator left out; this line
    // serves a value outside the enum.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ask(QWidget* parent, const QString& text, Icon icon, const QString& title,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, buttons, parent);
    // The first button is the default one, as in the program's message boxes.
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the title bar's close then count as Cancel. In a box with just Yes and No, Qt takes
    // No for them.
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// A dialog of the prompter belongs to the screen that asks: the active
// window (or, without one, the prompter's own parent). The screen is held
// while the dialog is open, so that a close meanwhile does not delete it
// under the code that asked, and it is brought back to the front afterwards
// (a box owned by the main window used to leave it behind that window).
class OnScreen {
public:
    explicit OnScreen(QWidget* fallback)
        : m_screen(activeOr(fallback)), m_keep(m_screen), m_keepSub(activeSubWindow(m_screen)) {}
    ~OnScreen() {
        // This runs before the members are destroyed, so both holds still stand. A screen deleted,
        // hidden or closed during the dialog is left alone.
        if (m_screen && m_screen->isVisible() && !m_keep.closed()) {
            m_screen->raise();
            m_screen->activateWindow();
        }
    }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;
    QWidget* parent() const { return m_screen; }

private:
    // There is no active window while another application has the focus. The fallback may itself
    // be null, which gives a dialog without a parent.
    static QWidget* activeOr(QWidget* fallback) {
        QWidget* active = QApplication::activeWindow();
        return active && active->isVisible() ? active : fallback;
    }
    // In an MDI program the active window is the main window, while the screen that asks is a
    // sub-window of its area, so that one is held too.
    static QWidget* activeSubWindow(QWidget* window) {
        const auto* area = window ? window->findChild<QMdiArea*>() : nullptr;
        return area ? area->activeSubWindow() : nullptr;
    }
    // Declared first because both holds are initialised from it. The pointer turns null when the
    // screen is deleted.
    QPointer<QWidget> m_screen;
    KeepScreen m_keep;
    KeepScreen m_keepSub;
};

// False without an application object or with a plain QCoreApplication, where the override cursor
// calls cannot be used.
bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void QtPrompter::message(const QString& text, Icon icon, const QString& title) {
    // Declared before the box and so destroyed after it: the box is gone by the time the screen is
    // raised.
    const OnScreen on(m_parent);
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, on.parent());
    box.exec();
}

Answer QtPrompter::yesNo(const QString& text, Icon icon, const QString& title) {
    const OnScreen on(m_parent);
    return ask(on.parent(), text, icon, title, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? Answer::Yes
                                                                                                       : Answer::No;
}

Answer QtPrompter::yesNoCancel(const QString& text, Icon icon, const QString& title) {
    const OnScreen on(m_parent);
    switch (ask(on.parent(), text, icon, title, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& defaultValue, bool masked,
                                         const QString& title) {
    const OnScreen on(m_parent);
    QInputDialog dialog(on.parent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // Nothing means cancelled; an accepted empty text comes back as an empty string, so callers
    // can tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// Gives an empty string when the user cancels, as saveFileName does.
QString QtPrompter::openFileName(const QString& caption, const QString& dir, const QString& filter) {
    const OnScreen on(m_parent);
    return QFileDialog::getOpenFileName(on.parent(), titleOr(caption), dir, filter);
}

QString QtPrompter::saveFileName(const QString& caption, const QString& dir, const QString& filter) {
    const OnScreen on(m_parent);
    return QFileDialog::getSaveFileName(on.parent(), titleOr(caption), dir, filter);
}

QtWaitProgress::~QtWaitProgress() { delete m_dialog; }

void QtWaitProgress::start(const QString& caption, qint64 minimum, qint64 maximum) {
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QCoreApplication::applicationName());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // Without these two settings the dialog would reset and hide itself on reaching the
        // maximum; it has to stay until finish.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
    }
    // Clears a Cancel left from the previous wait, which would otherwise end this one at once.
    m_dialog->reset();
    m_dialog->setLabelText(caption);
    m_dialog->setRange(int(minimum), int(maximum));  // 0..0: a busy bar
    m_dialog->show();
    // Lets the dialog paint before the caller goes on with work that may not return to the event
    // loop.
    QCoreApplication::processEvents();
}

void QtWaitProgress::setStatus(const QString& text) {
    if (m_dialog) m_dialog->setLabelText(text);
}

void QtWaitProgress::setValue(qint64 value) {
    if (!m_dialog) return;
    m_dialog->setValue(int(value));
    QCoreApplication::processEvents();  // the dialog is modal: only its Cancel can be pressed
}

void QtWaitProgress::finish() {
    if (m_dialog) m_dialog->hide();
}

// False before the first start. The answer outlasts finish, since hiding keeps the flag; the next
// start clears it.
bool QtWaitProgress::cancelled() { return m_dialog && m_dialog->wasCanceled(); }

// Calls nest: after true, true, false the count is 1 and the wait cursor stays; the next false
// brings it to 0 and restores the old one. A surplus false is ignored, so the count never goes
// negative.
void QtPrompter::setBusy(bool busy) {
    if (busy) {
        if (m_busy++ == 0 && haveGui()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        if (--m_busy == 0 && haveGui()) QApplication::restoreOverrideCursor();
    }
}



QDate SystemClock::today() const {
    return QDate::currentDate();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

QString SystemHost::computerName() const {
    // The name as the system gives it, at most 255 characters.
    return QSysInfo::machineHostName().left(255);
}

// The first non-empty variable wins, USER before LOGNAME; the password entry of the real user id
// is asked only when both are empty or unset.
QString SystemHost::userName() const {
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return name;
    }
    // The entry lies in storage that a later lookup may overwrite, so the name is copied out at
    // once.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

bool ProcessCommands::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

int ProcessCommands::run(const QString& program, const QStringList& arguments) {
    const int code = QProcess::execute(program, arguments);
    // Qt gives -2 for a program that cannot start and -1 for one that crashed; both become -1, and
    // an exit code passes unchanged.
    return code < 0 ? -1 : code;
}

bool ProcessCommands::openWithDesktop(const QString& path) {
    // Built as a file URL, so that a character such as # in the name is not read as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quillon
