#include "QtSeams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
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
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ask(QWidget* parent, const QString& text, Icon icon, const QString& title,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, buttons, parent);
    // The first button is the default one, as in the program's message boxes.
    box.setDefaultButton(QMessageBox::Yes);
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void QtPrompter::message(const QString& text, Icon icon, const QString& title) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, m_parent);
    box.exec();
}

Answer QtPrompter::yesNo(const QString& text, Icon icon, const QString& title) {
    return ask(m_parent, text, icon, title, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? Answer::Yes
                                                                                                   : Answer::No;
}

Answer QtPrompter::yesNoCancel(const QString& text, Icon icon, const QString& title) {
    switch (ask(m_parent, text, icon, title, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& defaultValue, bool masked,
                                         const QString& title) {
    QInputDialog dialog(m_parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QString QtPrompter::openFileName(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, titleOr(caption), dir, filter);
}

QString QtPrompter::saveFileName(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getSaveFileName(m_parent, titleOr(caption), dir, filter);
}

QtWaitProgress::~QtWaitProgress() { delete m_dialog; }

void QtWaitProgress::start(const QString& caption, qint64 minimum, qint64 maximum) {
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QCoreApplication::applicationName());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
    }
    m_dialog->reset();
    m_dialog->setLabelText(caption);
    m_dialog->setRange(int(minimum), int(maximum));  // 0..0: a busy bar
    m_dialog->show();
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

bool QtWaitProgress::cancelled() { return m_dialog && m_dialog->wasCanceled(); }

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

QString SystemHost::userName() const {
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return name;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

bool ProcessCommands::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

int ProcessCommands::run(const QString& program, const QStringList& arguments) {
    const int code = QProcess::execute(program, arguments);
    return code < 0 ? -1 : code;
}

bool ProcessCommands::openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quillon
