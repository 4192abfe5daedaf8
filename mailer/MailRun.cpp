/*
 * Takes one mailing from the argument line to the exit code. start() checks arguments, settings
 * and file, gets the password, splits a large file and calls sendNext(); from there each success
 * signalled by the sender starts the next mail or finishes the run. Sender events pass through
 * deliver(), which drops them when no mail is under way and queues them while the abort question
 * is open. Every finish goes through end(), the one place where m_outcome leaves Running, so a run
 * has a single result. The sender and the prompter are held by reference and must outlive the run.
 */
#include "MailRun.h"

#include "ArgumentLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::mailer {

// Running shares the code of Failed, so a program that quits before the run has a result does not
// report success.
int exitCodeOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Mailed: return 0;
    case Outcome::Running:
    case Outcome::Failed: return 1;
    case Outcome::Aborted: return 2;
    case Outcome::BadArguments: return 3;
    }
    return 1;
}

QString argumentLine(const QStringList& arguments) {
    return arguments.join(u' ');
}

ArgumentCheck parseArgumentLine(const QString& line, MailJob& job) {
    if (line.trimmed().isEmpty()) return ArgumentCheck::Missing;
    const QStringList fields = splitArgumentFields(line);
    if (fields.size() != 4) return ArgumentCheck::Invalid;
    // job is written only here, so a Missing or Invalid line leaves the caller's value as it was.
    job = MailJob{fields.at(0), fields.at(1), fields.at(2), fields.at(3)};
    return ArgumentCheck::Ok;
}

MailRun::MailRun(MailSender& sender, Prompter& prompter, QObject* parent)
    : QObject(parent), m_sender(sender), m_prompter(prompter) {
    connect(&m_sender, &MailSender::progress, this, &MailRun::onProgress);
    connect(&m_sender, &MailSender::sendSucceeded, this, &MailRun::onSucceeded);
    connect(&m_sender, &MailSender::sendFailed, this, &MailRun::onFailed);
}

MailRun::~MailRun() {
    // A mail still in progress would otherwise go on with no run left to follow it; end() clears
    // m_sending, so a finished run does not abort.
    if (m_sending) m_sender.abort();
    m_account.password.fill(u'\0');
}

void MailRun::start(const QStringList& arguments, const MailSettings& settings) {
    // An object serves one run; a second call, or a call after abortQuietly(), does nothing.
    if (m_started) return;
    m_started = true;

    switch (parseArgumentLine(argumentLine(arguments), m_job)) {
    case ArgumentCheck::Missing: end(Outcome::BadArguments, kNoParameters, Icon::None, kProgramTitle); return;
    case ArgumentCheck::Invalid: end(Outcome::BadArguments, kInvalidParameters, Icon::None, kProgramTitle); return;
    case ArgumentCheck::Ok: break;
    }

    // Settings and file are both checked before the password question, so the user is not asked
    // for a password that a bad setting would make useless.
    const AccountCheck check = checkSettings(settings);
    if (!check.account) {
        end(Outcome::Failed, check.error, Icon::Critical, kMailTitle);
        return;
    }
    m_account = *check.account;

    // The file must be readable before anything is asked or written.
    const QFileInfo info(m_job.path);
    QFile file(m_job.path);
    if (info.exists() && !info.isFile()) {
        end(Outcome::Failed, unreadableFileText(m_job.path, QStringLiteral("not a file")), Icon::Critical, kMailTitle);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        end(Outcome::Failed, unreadableFileText(m_job.path, file.errorString()), Icon::Critical, kMailTitle);
        return;
    }
    m_length = file.size();
    file.close();
    emit progressRange(m_length);
    setValue(0);

    // No user means no login, so neither a password file nor a question is needed.
    if (!m_account.user.isEmpty()) {
        const QString passwordFile = passwordFilePath(settings);
        if (!passwordFile.isEmpty()) {
            PasswordRead read = readPasswordFile(passwordFile);
            if (!read.password) {
                end(Outcome::Failed, read.error, Icon::Critical, kMailTitle);
                return;
            }
            m_account.password = *read.password;
            // QString shares its data until one side is written to, so overwriting this copy
            // leaves the text in m_account.password intact.
            read.password->fill(u'\0');
        } else {
            std::optional<QString> typed = m_prompter.input(
                QStringLiteral("Password of the mail account ") + m_account.user + u':', {}, true, kMailTitle);
            if (m_outcome != Outcome::Running) return; // ended while the box was open
            if (!typed) {
                end(Outcome::Aborted, kAborted, Icon::Critical, kMailTitle);
                return;
            }
            m_account.password = *typed;
            typed->fill(u'\0');
        }
    }

    // A file below the part size is mailed from its own path, without a temporary folder.
    if (m_length >= m_partSize) {
        // A large file goes in parts, cut into a folder of this run only.
        m_inParts = true;
        m_partDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("postwick-XXXXXX")));
        if (!m_partDir->isValid()) {
            const QString reason = m_partDir->errorString();
            end(Outcome::Failed, QStringLiteral("Cannot make a folder for the parts of the file: ") + reason + u'.',
                Icon::Critical, kMailTitle);
            return;
        }
        try {
            m_paths = SplitFile(m_job.path, m_partSize, m_partDir->path());
        } catch (const SplitError& error) {
            end(Outcome::Failed, error.text(), Icon::Critical, kMailTitle);
            return;
        }
    } else {
        m_paths = {m_job.path};
    }
    sendNext();
}

void MailRun::sendNext() {
    const QString path = m_paths.at(m_sent);
    // With several paths each part counts by its own size, so that m_done adds up to m_length
    // after the last one.
    m_current = m_paths.size() == 1 ? m_length : QFileInfo(path).size();
    // No percentage equals -1, so the first report of a new mail, even 0, gets through.
    m_lastPercent = -1;
    // Set before send(), because deliver() would drop an event that arrives while this is still
    // false.
    m_sending = true;
    m_sender.send(m_account, OutgoingMail{m_job.recipient, m_job.subject, m_job.body, path});
}

void MailRun::setValue(qint64 value) {
    value = std::clamp<qint64>(value, 0, m_length);
    if (value == m_value) return;
    m_value = value;
    emit progressChanged(m_value);
}

// Events of the sender wait while the abort question is open, so that the
// answer decides what happens to them.
void MailRun::deliver(std::function<void()> event) {
    // Catches late events of a mail that has already been aborted or finished.
    if (m_outcome != Outcome::Running || !m_sending) return;
    if (m_holding) {
        m_held.push_back(std::move(event));
        return;
    }
    event();
}

void MailRun::onProgress(int percent) {
    deliver([this, percent] {
        if (!m_sending || percent == m_lastPercent) return;
        m_lastPercent = percent;
        // The part being mailed moves the bar through its own share of the file.
        setValue(m_done + m_current * std::clamp(percent, 0, 100) / 100);
    });
}

void MailRun::onSucceeded() {
    deliver([this] {
        if (!m_sending) return;
        m_sending = false;
        ++m_sent;
        // Adds the whole part, so the bar is right even if the sender never reported 100 percent.
        m_done += m_current;
        setValue(m_done);
        if (m_sent < m_paths.size()) {
            sendNext();
            return;
        }
        setValue(m_length);
        end(Outcome::Mailed, kMailed, Icon::Information, kMailTitle);
    });
}

void MailRun::onFailed(const QString& explanation) {
    // The explanation is captured by value, since a held event runs after the signal's argument
    // may be gone.
    deliver([this, explanation] {
        if (!m_sending) return;
        m_sending = false;
        QString text = kFailedPrefix + explanation;
        if (m_inParts)
            text += QStringLiteral("\nParts sent: %1 of %2.").arg(m_sent).arg(m_paths.size());
        end(Outcome::Failed, text, Icon::Critical, kMailTitle);
    });
}

void MailRun::askAbort() {
    if (!isRunning() || m_holding) return;
    // From here deliver() queues events, and a second press of Abort returns at the check above.
    m_holding = true;
    const Answer answer = m_prompter.yesNo(kAbortQuestion, Icon::Critical, kMailTitle);
    m_holding = false;
    // The run was ended by other means while the question was open, so the answer no longer
    // matters.
    if (m_outcome != Outcome::Running) {
        m_held.clear();
        return;
    }
    if (answer == Answer::Yes) {
        m_held.clear();
        m_sending = false;
        // The sender is stopped before end() deletes the part file it may be reading.
        m_sender.abort();
        end(Outcome::Aborted, kAborted, Icon::Critical, kMailTitle);
        return;
    }
    // On No the held events run in the order they came: a success that arrived meanwhile now
    // starts the next part. An event that ends the run stops the loop.
    while (!m_held.empty() && m_outcome == Outcome::Running) {
        const std::function<void()> event = std::move(m_held.front());
        // Removed before it runs, so that the queue may change during the call.
        m_held.pop_front();
        event();
    }
}

void MailRun::abortQuietly() {
    if (m_outcome != Outcome::Running) return;
    // Keeps a later start() from beginning a run that was already told to end.
    m_started = true;
    m_held.clear();
    if (m_sending) {
        m_sending = false;
        m_sender.abort();
    }
    end(Outcome::Aborted);
}

void MailRun::end(Outcome outcome, const QString& text, Icon icon, const QString& title) {
    if (m_outcome != Outcome::Running) return;
    // Set before the message is shown, so that sender events or a second end() arriving meanwhile
    // have no effect.
    m_outcome = outcome;
    m_sending = false;
    m_account.password.fill(u'\0');
    m_account.password.clear();
    // The parts go before anything is shown, so that they are gone however
    // the program ends from here.
    m_partDir.reset();
    if (!text.isEmpty()) m_prompter.message(text, icon, title);
    emit finished(exitCode());
}

} // namespace quillon::mailer
