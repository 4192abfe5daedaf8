/*
 * Plays the server side of an SMTP dialogue for a test and takes apart the mail it received. Each
 * connection gets a Session; incoming bytes are gathered there, cut into lines and handed to
 * handleLine, which reads a line according to the session's state. Accepted mails end up in
 * messages, shared by the connections along with the count of finished DATA blocks. The switches
 * rejectMessage, dropAfterDataBytes and holdDataReply are read while mail arrives, so they take
 * effect on running sessions too. parseMime works apart from the server, on the stored data of one
 * message.
 */
#include "SmtpTestServer.h"

#include <QTcpSocket>

// State of one connection. In Command a line is a verb with its arguments; in the other states it
// is message text or a base64 answer to a 334 prompt. current is filled step by step by the login,
// MAIL, RCPT and DATA.
struct SmtpTestServer::Session {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    enum State { Command, Data, PlainResponse, LoginUser, LoginPassword } state = Command;
    bool authenticated = false;
    QByteArray loginUser;
    Message current;
    qint64 dataBytes = 0;
};

SmtpTestServer::SmtpTestServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &SmtpTestServer::onConnection);
}

// Port 0 lets the system choose a free port, so port() is meaningful only after this has returned
// true.
bool SmtpTestServer::listen(const QHostAddress& address) {
    return m_server.listen(address, 0);
}

void SmtpTestServer::onConnection() {
    // One newConnection signal can stand for several waiting clients, so the queue is emptied
    // here.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        auto* session = new Session;
        session->socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, session] { onReadable(session); });
        // deleteLater rather than delete: disconnected can be emitted by the abort() in
        // handleLine, while onReadable still needs the socket and its session. The session goes
        // when the socket is destroyed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [session] { delete session; });
        socket->write("220 test.example ESMTP ready\r\n");
    }
}

void SmtpTestServer::onReadable(Session* s) {
    s->buffer += s->socket->readAll();
    // TCP keeps no line boundaries. A read may bring several commands, which are handled in order,
    // or half of one, which stays in the buffer until its CRLF arrives.
    for (;;) {
        const qsizetype eol = s->buffer.indexOf("\r\n");
        if (eol < 0) break;
        const QByteArray line = s->buffer.left(eol);
        s->buffer.remove(0, eol + 2);
        handleLine(s, line);
        // After QUIT or a forced drop the rest of the buffer is not handled.
        if (s->socket->state() != QAbstractSocket::ConnectedState) return;
    }
}

void SmtpTestServer::checkLogin(Session* s, const QByteArray& u, const QByteArray& p) {
    // The credentials are noted before the check, so a stored message shows which login its
    // session last tried.
    s->current.user = u;
    s->current.password = p;
    if (u == user && p == password) {
        s->authenticated = true;
        s->socket->write("235 2.7.0 Authentication successful\r\n");
    } else {
        s->socket->write("535 5.7.8 Authentication credentials invalid\r\n");
    }
    // Both outcomes return to Command, so a client that was refused can try again or quit on the
    // same connection.
    s->state = Session::Command;
}

void SmtpTestServer::handleLine(Session* s, const QByteArray& line) {
    switch (s->state) {
    case Session::Data: {
        if (line == ".") {
            // Counts over the whole life of the server, not per connection. With rejectMessage = 2
            // the first mail is stored, the second gets 554 and is not stored, the third is stored
            // again. A held reply still counts, but its mail is not stored.
            ++m_dataEnded;
            s->state = Session::Command;
            if (holdDataReply) {
                // no reply
            } else if (m_dataEnded == rejectMessage) {
                s->socket->write("554 5.6.0 Message rejected\r\n");
            } else {
                messages.append(s->current);
                s->socket->write("250 2.0.0 Queued\r\n");
            }
            // Sender and login stay for the next mail of this session; recipients and data start
            // empty.
            s->current = Message{s->current.from, {}, {}, s->current.user, s->current.password};
            return;
        }
        // The end mark "." was tested above, so a leading ".." here is a stuffed dot: "..a" is
        // stored as ".a".
        s->current.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
        // Counts bytes as sent, with the stuffed dot and the CRLF. The limit is tested after a
        // whole line: with a limit of 10, a line of 8 characters already drops the connection.
        s->dataBytes += line.size() + 2;
        if (dropAfterDataBytes >= 0 && s->dataBytes >= dropAfterDataBytes) s->socket->abort();
        return;
    }
    case Session::PlainResponse: {
        // The decoded answer has three fields separated by zero bytes, with user and password
        // second and third. value() yields an empty array for a missing field, so a malformed
        // answer goes through the normal check.
        const QList<QByteArray> fields = QByteArray::fromBase64(line).split('\0');
        checkLogin(s, fields.value(1), fields.value(2));
        return;
    }
    case Session::LoginUser:
        s->loginUser = QByteArray::fromBase64(line);
        s->state = Session::LoginPassword;
        s->socket->write("334 UGFzc3dvcmQ6\r\n");
        return;
    case Session::LoginPassword:
        checkLogin(s, s->loginUser, QByteArray::fromBase64(line));
        return;
    case Session::Command: break;
    }

    // Only lines read in the Command state get here, so answers to the login prompts are not
    // recorded, just as message text is not.
    commands.append(line);
    const qsizetype blank = line.indexOf(' ');
    const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
    const bool needsAuth = !user.isEmpty();
    if (verb == "EHLO") {
        QByteArray reply = "250-test.example\r\n";
        if (needsAuth) reply += "250-AUTH PLAIN LOGIN\r\n";
        // A space after the code marks the last line of a reply; the lines before it carry a
        // hyphen.
        reply += "250 8BITMIME\r\n";
        s->socket->write(reply);
    } else if (verb == "HELO") {
        s->socket->write("250 test.example\r\n");
    } else if (verb == "AUTH") {
        const QList<QByteArray> words = rest.split(' ');
        const QByteArray mechanism = words.value(0).toUpper();
        if (mechanism == "PLAIN") {
            if (words.size() > 1) {
                const QList<QByteArray> fields = QByteArray::fromBase64(words.at(1)).split('\0');
                checkLogin(s, fields.value(1), fields.value(2));
            } else {
                s->state = Session::PlainResponse;
                s->socket->write("334 \r\n");
            }
        } else if (mechanism == "LOGIN") {
            if (words.size() > 1) {
                s->loginUser = QByteArray::fromBase64(words.at(1));
                s->state = Session::LoginPassword;
                s->socket->write("334 UGFzc3dvcmQ6\r\n");
            } else {
                s->state = Session::LoginUser;
                s->socket->write("334 VXNlcm5hbWU6\r\n");
            }
        } else {
            s->socket->write("504 5.5.4 Unrecognized authentication type\r\n");
        }
    } else if (verb == "MAIL") {
        if (needsAuth && !s->authenticated) {
            s->socket->write("530 5.7.0 Authentication required\r\n");
            return;
        }
        const qsizetype open = rest.indexOf('<'), close = rest.indexOf('>');
        // "FROM:<a@b>" has its brackets at 5 and 9, so 3 characters from 6 on are taken: a@b. "<>"
        // gives an empty sender; without brackets the whole argument is kept.
        s->current.from = open >= 0 && close > open ? rest.mid(open + 1, close - open - 1) : rest;
        s->current.recipients.clear();
        s->current.data.clear();
        s->socket->write("250 2.1.0 Ok\r\n");
    } else if (verb == "RCPT") {
        const qsizetype open = rest.indexOf('<'), close = rest.indexOf('>');
        s->current.recipients.append(open >= 0 && close > open ? rest.mid(open + 1, close - open - 1) : rest);
        s->socket->write("250 2.1.5 Ok\r\n");
    } else if (verb == "DATA") {
        s->state = Session::Data;
        // Reset here so that dropAfterDataBytes applies to each mail separately.
        s->dataBytes = 0;
        s->socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
    } else if (verb == "RSET" || verb == "NOOP") {
        s->socket->write("250 2.0.0 Ok\r\n");
    } else if (verb == "QUIT") {
        s->socket->write("221 2.0.0 Bye\r\n");
        s->socket->disconnectFromHost();
    } else {
        s->socket->write("502 5.5.2 Command not recognized\r\n");
    }
}

namespace {

// Headers (unfolded) and body of one entity.
void splitEntity(const QByteArray& entity, QList<QPair<QByteArray, QByteArray>>& headers, QByteArray& body) {
    // The first blank line ends the headers. Without one the whole entity is taken as headers and
    // the body is empty.
    qsizetype end = entity.indexOf("\r\n\r\n");
    const QByteArray head = end < 0 ? entity : entity.left(end);
    body = end < 0 ? QByteArray() : entity.mid(end + 4);
    QByteArray unfolded = head;
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : unfolded.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype colon = l.indexOf(':');
        // Names are stored in lower case, so callers of header() must ask in lower case. Lines
        // without a name before the colon are skipped.
        if (colon > 0) headers.append({l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed()});
    }
}

// The first header of that name wins; a missing one gives an empty value.
QByteArray header(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first == name) return h.second;
    return {};
}

QByteArray parameter(const QByteArray& value, const QByteArray& name) {
    // The search runs on a lower-case copy but the value is cut from the original, because the
    // case of a boundary matters. name must be lower case.
    const qsizetype at = value.toLower().indexOf(name + '=');
    if (at < 0) return {};
    QByteArray rest = value.mid(at + name.size() + 1);
    if (rest.startsWith('"')) return rest.mid(1, rest.indexOf('"', 1) - 1);
    const qsizetype semi = rest.indexOf(';');
    return semi < 0 ? rest.trimmed() : rest.left(semi).trimmed();
}

QByteArray decodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "=" at a line end is a soft break and vanishes with its CRLF; otherwise "=3D" becomes
        // "=". Adding 2, plus the loop's own step, passes all three characters.
        if (text[i] == '=' && text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

MimeMail parseMime(const QByteArray& data) {
    MimeMail mail;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    splitEntity(data, headers, body);
    mail.subject = header(headers, "subject");
    mail.from = header(headers, "from");
    mail.to = header(headers, "to");
    const QByteArray boundary = parameter(header(headers, "content-type"), "boundary");
    // Without a boundary only the three headers are filled and parts stays 0.
    if (boundary.isEmpty()) return mail;
    const QList<QByteArray> pieces = body.split('\n');
    // Cut the body at the boundary lines.
    QList<QByteArray> entities;
    QByteArray current;
    // Text before the first boundary line is ignored, and the break at the closing one ignores
    // what follows.
    bool inside = false;
    for (const QByteArray& raw : pieces) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line == "--" + boundary || line == "--" + boundary + "--") {
            // The line end before a boundary belongs to the boundary, so one CRLF is taken off the
            // part.
            if (inside) entities.append(current.endsWith("\r\n") ? current.chopped(2) : current);
            current.clear();
            inside = true;
            // The second test is for a boundary that itself ends in "--": its ordinary separator
            // line must not be taken for the closing one.
            if (line.endsWith("--") && line != "--" + boundary) break;
            continue;
        }
        if (inside) current += line + "\r\n";
    }
    for (const QByteArray& entity : entities) {
        ++mail.parts;
        QList<QPair<QByteArray, QByteArray>> h;
        QByteArray content;
        splitEntity(entity, h, content);
        const QByteArray encoding = header(h, "content-transfer-encoding").toLower();
        QByteArray decoded = encoding == "base64" ? QByteArray::fromBase64(QByteArray(content).replace("\r\n", ""))
                             : encoding == "quoted-printable" ? decodeQuotedPrintable(content)
                                                              : content;
        const QByteArray disposition = header(h, "content-disposition");
        if (disposition.toLower().startsWith("attachment")) {
            mail.attachmentName = parameter(disposition, "filename");
            mail.attachment = decoded;
        } else if (mail.text.isEmpty()) {
            mail.text = decoded;
        }
    }
    return mail;
}
