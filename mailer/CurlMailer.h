#pragma once
// The mail sender over libcurl's SMTP: one mail per send, the body text and
// the attachment as a MIME message, on a worker thread so that the window
// stays responsive and Abort can stop it.

#include "MailSender.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quillon::mailer {

// How a host and port are reached.
struct SmtpTransport {
    QString url;       // smtp://host:port or smtps://host:port
    bool requireTls;   // STARTTLS (or smtps) is a must; else it is used when offered
};
// TLS is required for every host but this machine; peers are always verified.
SmtpTransport transportFor(const QString& host, int port);

// The explanation of a mail given up for want of progress; %1: the time.
inline const QString kStalledText = QStringLiteral("the mail server making no progress for %1 seconds");

// The addresses of a recipient field ("a@b.c", "a@b.c; d@e.f"); empty when
// any of them is not a plain address.
QStringList recipientAddresses(const QString& field);
bool isPlainAddress(const QString& address);

// A header value on one line; non-ASCII text as an RFC 2047 encoded word.
QByteArray headerText(const QString& text);

class CurlMailer : public MailSender {
    Q_OBJECT
public:
    explicit CurlMailer(QObject* parent = nullptr);
    ~CurlMailer() override;

    void send(const SmtpAccount& account, const OutgoingMail& mail) override;
    void abort() override;

    // How long a connection attempt may take, and how long a mail may go
    // without progress (no byte sent or received, as after DATA on a server
    // that stalls) before the send gives up with kStalledText.
    void setTimeouts(std::chrono::seconds connect, std::chrono::milliseconds stall);

    struct Job;

private:
    void join();

    std::thread m_worker;
    std::shared_ptr<Job> m_job;
    std::chrono::seconds m_connectTimeout{30};
    std::chrono::milliseconds m_stallTimeout{60000};
};

} // namespace quillon::mailer
