#pragma once
// One run of the mailer: the argument line, the settings, the parts and the
// mails, driven by the sender's events. No widgets: the window follows the
// run's progress signals and hands its Abort button to askAbort().

#include "FileSplitter.h"
#include "MailSender.h"
#include "MailSettings.h"
#include "Seams.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

namespace quillon::mailer {

// Title of the argument messages; the run's other messages are titled "Mail".
inline const QString kProgramTitle = QStringLiteral("Postwick");
inline const QString kMailTitle = QStringLiteral("Mail");

inline const QString kNoParameters = QStringLiteral("Please specify Parameters.");
inline const QString kInvalidParameters = QStringLiteral("Invalid parameters.");
inline const QString kMailed = QStringLiteral("Database has been successfully mailed.");
inline const QString kFailedPrefix = QStringLiteral("Failed to Mail the database due to ");
inline const QString kAbortQuestion = QStringLiteral("Are you sure you want to abort the mail?");
inline const QString kAborted = QStringLiteral("Postwick has been aborted by the user.");

// Exit status of the program for each outcome.
enum class Outcome { Running, Mailed, Failed, Aborted, BadArguments };
int exitCodeOf(Outcome outcome);

// The four fields of the argument line.
struct MailJob {
    QString recipient;
    QString subject;
    QString body;
    QString path;
};

// The argument line: the program's arguments joined by a blank (a single
// argument stays as it is).
QString argumentLine(const QStringList& arguments);

enum class ArgumentCheck { Ok, Missing, Invalid };
// Splits the line at "|" (splitArgumentFields: a field's own "|" comes as
// "%7C"): exactly four fields, else Invalid; an empty line is Missing.
ArgumentCheck parseArgumentLine(const QString& line, MailJob& job);

class MailRun : public QObject {
    Q_OBJECT
public:
    MailRun(MailSender& sender, Prompter& prompter, QObject* parent = nullptr);
    ~MailRun() override;

    // The size of the parts a large file is cut into (kPartSize).
    void setPartSize(qint64 size) { m_partSize = size; }

    // Starts the run. The checks, the password and the split happen at once;
    // the mails then follow the sender's events. finished() is emitted once,
    // at the end of every run, possibly before start() returns.
    void start(const QStringList& arguments, const MailSettings& settings);

    // The Abort button: asks, and on Yes stops the mail in progress and ends
    // the run. The sender's events wait while the question is open.
    void askAbort();
    // Ends a running run as aborted, without asking or telling (the program
    // was told to end).
    void abortQuietly();

    Outcome outcome() const { return m_outcome; }
    int exitCode() const { return exitCodeOf(m_outcome); }
    bool isRunning() const { return m_outcome == Outcome::Running && m_started; }
    bool inParts() const { return m_inParts; }
    int partCount() const { return static_cast<int>(m_paths.size()); }
    int partsSent() const { return m_sent; }
    // The private folder holding the part files while the run lasts; empty
    // when there is none.
    QString partFolder() const { return m_partDir ? m_partDir->path() : QString(); }
    qint64 progressMaximum() const { return m_length; }
    qint64 progressValue() const { return m_value; }

signals:
    void progressRange(qint64 maximum);
    void progressChanged(qint64 value);
    void finished(int exitCode);

private:
    void onProgress(int percent);
    void onSucceeded();
    void onFailed(const QString& explanation);
    void deliver(std::function<void()> event);
    void sendNext();
    void setValue(qint64 value);
    void end(Outcome outcome, const QString& text = {}, Icon icon = Icon::None, const QString& title = {});

    MailSender& m_sender;
    Prompter& m_prompter;
    qint64 m_partSize = kPartSize;
    bool m_started = false;
    Outcome m_outcome = Outcome::Running;
    MailJob m_job;
    SmtpAccount m_account;
    std::unique_ptr<QTemporaryDir> m_partDir;
    QStringList m_paths;
    bool m_inParts = false;
    bool m_sending = false;
    int m_sent = 0;
    qint64 m_length = 0;
    qint64 m_done = 0;      // bytes of the parts already mailed
    qint64 m_current = 0;   // bytes of the part being mailed
    qint64 m_value = 0;
    int m_lastPercent = -1;
    bool m_holding = false;
    std::deque<std::function<void()>> m_held;
};

} // namespace quillon::mailer
