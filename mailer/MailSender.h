#pragma once
// The mail sender the run drives: one mail with one attachment at a time.

#include <QObject>
#include <QString>

namespace quillon::mailer {

// Where and as whom mails are sent.
struct SmtpAccount {
    QString host;     // SERVER of Mail.ini, or the default host
    int port = 0;
    QString sender;   // SENDER: the envelope and "From" address
    QString user;     // AUTH1; empty: no login
    QString password; // never shown, logged or written anywhere
};

struct OutgoingMail {
    QString recipient; // one address, or several joined by "," or ";"
    QString subject;
    QString body;
    QString attachmentPath;
};

// Sends one mail at a time without blocking its caller. After send(), the
// sender signals progress (percent, 0 to 100) and then exactly one of
// sendSucceeded or sendFailed, on the thread the sender object lives on.
// abort() stops the mail in progress; nothing more is signalled for it.
class MailSender : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void send(const SmtpAccount& account, const OutgoingMail& mail) = 0;
    virtual void abort() = 0;

signals:
    void progress(int percent);
    void sendFailed(const QString& explanation);
    void sendSucceeded();
};

} // namespace quillon::mailer
