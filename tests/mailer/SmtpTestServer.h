#pragma once
// A small SMTP server on 127.0.0.1 (or another address of this machine) for
// the mailer's tests: EHLO, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, QUIT. It
// keeps every message it accepts and can refuse a login, reject a message or
// drop the connection in the middle of DATA.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class SmtpTestServer : public QObject {
    Q_OBJECT
public:
    struct Message {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data; // as sent, dot-stuffing undone
        QByteArray user;
        QByteArray password;
    };

    explicit SmtpTestServer(QObject* parent = nullptr);
    bool listen(const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }

    // When set, AUTH is offered and required before MAIL; these credentials pass.
    QByteArray user;
    QByteArray password;
    // Answers 554 at the end of DATA of this message (1-based); 0: none.
    int rejectMessage = 0;
    // Drops the connection once this many bytes of DATA arrived; -1: never.
    qint64 dropAfterDataBytes = -1;
    // Gives no reply at the end of DATA: the client waits.
    bool holdDataReply = false;
    int dataEnded() const { return m_dataEnded; }

    QList<Message> messages;
    QList<QByteArray> commands; // every command line received, DATA excluded
    int connections = 0;

private:
    struct Session;
    void onConnection();
    void onReadable(Session* session);
    void handleLine(Session* session, const QByteArray& line);
    void checkLogin(Session* session, const QByteArray& user, const QByteArray& password);

    QTcpServer m_server;
    int m_dataEnded = 0;
};

// The parts of a MIME message.
struct MimeMail {
    QByteArray subject;
    QByteArray from;
    QByteArray to;
    QByteArray text;           // the first text part, decoded
    QByteArray attachmentName; // filename of the attachment
    QByteArray attachment;     // base64-decoded
    int parts = 0;
};
MimeMail parseMime(const QByteArray& data);
