#pragma once
// A mail sender that records what it is asked to send and signals only when
// the test tells it to.

#include "MailSender.h"

#include <QFile>
#include <QList>

class FakeSender : public quillon::mailer::MailSender {
    Q_OBJECT
public:
    struct Sent {
        quillon::mailer::SmtpAccount account;
        quillon::mailer::OutgoingMail mail;
        QByteArray attachment; // read at the time of sending
    };

    void send(const quillon::mailer::SmtpAccount& account, const quillon::mailer::OutgoingMail& mail) override {
        QFile file(mail.attachmentPath);
        sent.append(Sent{account, mail, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        if (onSend) onSend();
    }
    void abort() override { ++aborts; }

    void succeed() { emit sendSucceeded(); }
    void fail(const QString& explanation) { emit sendFailed(explanation); }
    void report(int percent) { emit progress(percent); }

    QList<Sent> sent;
    int aborts = 0;
    std::function<void()> onSend;
};
