/*
 * Sends one mail at a time through libcurl's SMTP support, on a worker thread, so the caller does
 * not wait for the transfer. send() ends the previous worker, creates a Job and starts a thread
 * that runs perform(), which checks the mail, builds the message and hands it to libcurl. The Job
 * is shared by both threads: its abort flag and socket list let abort() cut a running transfer,
 * and libcurl's callbacks consult and maintain them. Progress and the result travel back as queued
 * calls, which emit signals only while their Job is current and not aborted.
 */
#include "CurlMailer.h"

#include "MailSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <curl/curl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::mailer {

namespace {

// The constructor calls this, so libcurl's global set-up is done before a worker can use the
// library; further mailers find it done.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The date of a mail header, in English whatever the locale.
QByteArray headerDate() {
    // "+0000" is literal text in the pattern and holds only because the time is taken in UTC.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000"))
        .toLatin1();
}

} // namespace

// The port picks the scheme: smtps speaks TLS from the first byte, smtp starts plain and may
// upgrade. TLS is required unless the host is a loopback one.
SmtpTransport transportFor(const QString& host, int port) {
    QString name = host;
    // The colons of an IPv6 address would be confused with the port separator, so "::1" becomes
    // "[::1]"; a name already in brackets stays as it is.
    if (name.contains(u':') && !name.startsWith(u'[')) name = u'[' + name + u']';
    const QString scheme = port == kSmtpsPort ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return SmtpTransport{scheme + QStringLiteral("://") + name + u':' + QString::number(port),
                         !isLoopbackHost(host)};
}

// Accepted addresses go unquoted into the SMTP envelope and the From and To headers, so blanks,
// control characters and address punctuation are refused.
bool isPlainAddress(const QString& address) {
    if (address.isEmpty() || address.size() > 254) return false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7f || u == '<' || u == '>' || u == '"' || u == '(' || u == ')' || u == ',' ||
            u == ';' || u == '\\' || u == '[' || u == ']')
            return false;
    }
    // Exactly one "@" with text on both sides: "a@b" passes, "@b" and "a@" fail, and a missing "@"
    // gives -1, which fails too.
    const qsizetype at = address.lastIndexOf(u'@');
    return at > 0 && at < address.size() - 1 && address.indexOf(u'@') == at;
}

QStringList recipientAddresses(const QString& field) {
    QStringList addresses;
    QString text = field;
    text.replace(u';', u',');
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed();
        if (address.isEmpty()) continue;
        if (!isPlainAddress(address)) return {};
        addresses.append(address);
    }
    return addresses;
}

QByteArray headerText(const QString& text) {
    QString line = text;
    // A line break left in the text would end the header and start another, so control characters
    // become blanks.
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    bool ascii = true;
    for (const QChar c : line)
        if (c.unicode() > 0x7e) ascii = false;
    if (ascii) return line.toLatin1();
    // Encoded words of at most 75 characters, cut between characters.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        // A header continues on the next line when that line starts with a blank. Readers drop the
        // blank between two encoded words, so the text joins up again.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is taken as one character of two units, since half of it has no valid
        // UTF-8 form.
        qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, n).toUtf8();
        // 45 bytes make 60 base64 characters, and with the 12 of the wrapper 72; the next multiple
        // of three, 48, would give 76 and pass the limit.
        if (chunk.size() + bytes.size() > 45) flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

// What a worker needs, owned jointly by the mailer and its worker thread.
// An abort shuts the mail's socket down, so that whatever the worker waits
// for (a reply, a send) ends at once, even where libcurl does not look at the
// progress callback's answer (waiting for the last reply, saying QUIT).
struct CurlMailer::Job {
    std::atomic<bool> aborted{false};
    bool stalled = false;  // given up for want of progress (worker thread only)
    // Starts at -1 so that the first 0 percent counts as a change and is reported.
    int lastPercent = -1;
    std::mutex mutex;
    QList<curl_socket_t> sockets;

    // The flag must be set before the sockets are shut. openSocket tests it under the same mutex,
    // so a socket is either already listed here or refused there; in the other order one could
    // slip in between.
    void stop() {
        aborted = true;
        shutSockets();
    }
    // The sockets are shut down but not closed, because libcurl still holds them and closes them
    // through closeSocket.
    void shutSockets() {
        const std::lock_guard lock(mutex);
        for (const curl_socket_t socket : sockets) ::shutdown(socket, SHUT_RDWR);
    }
};

CurlMailer::CurlMailer(QObject* parent) : MailSender(parent) {
    initCurl();
}

// The worker uses this object, so it must have ended before the members go; aborting first keeps
// the join from waiting for a whole transfer.
CurlMailer::~CurlMailer() {
    abort();
    join();
}

// send() copies both values when it starts, so a change applies from the next mail.
void CurlMailer::setTimeouts(std::chrono::seconds connect, std::chrono::milliseconds stall) {
    m_connectTimeout = connect;
    m_stallTimeout = stall;
}

// Does not wait for the worker. Results already queued for the mail are dropped as well, so no
// signal follows.
void CurlMailer::abort() {
    if (m_job) m_job->stop();
}

void CurlMailer::join() {
    if (m_worker.joinable()) m_worker.join();
}

namespace {

// Lives on the worker's stack for one mail and is handed to libcurl as the callback's data.
struct Transfer {
    CurlMailer::Job* job = nullptr;
    int* lastPercent = nullptr;
    qint64 expected = 0; // bytes of the message, as estimated
    std::function<void(int)> report;
    // The watch on progress: the counts last seen and when they last moved.
    std::chrono::milliseconds stallLimit{0};
    curl_off_t lastUp = -1, lastDown = -1;
    std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
};

// libcurl does not know the size of an SMTP message it builds from parts, so
// the share sent is taken against the expected size: the attachment in
// base64 lines of 76 characters and a little for headers and text.
qint64 expectedMessageSize(qint64 attachment, qint64 text) {
    // An attachment of 3000 bytes becomes 4000 base64 characters in 53 lines, so 106 bytes of line
    // ends are added; with an empty text the estimate is 4806.
    const qint64 encoded = (attachment + 2) / 3 * 4;
    return encoded + (encoded + 75) / 76 * 2 + text + 700;
}

// Runs on the worker thread inside libcurl; a result other than 0 makes libcurl give up the
// transfer.
int onTransfer(void* data, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(data);
    if (t->job->aborted.load()) return 1;
    // libcurl calls this about once a second while it waits, also for a
    // reply: a mail that has not moved for the limit is given up, its
    // socket shut so that no later wait (the QUIT) starts again.
    const auto now = std::chrono::steady_clock::now();
    if (uploaded != t->lastUp || downloaded != t->lastDown) {
        t->lastUp = uploaded;
        t->lastDown = downloaded;
        t->lastMoved = now;
    } else if (t->stallLimit.count() > 0 && now - t->lastMoved >= t->stallLimit) {
        // Only the sockets are shut, without stop(): aborted must stay false, or the failure would
        // be dropped instead of reported.
        t->job->stalled = true;
        t->job->shutSockets();
        return 1;
    }
    // With 4806 bytes expected, 2403 sent give 50. Should the message outgrow the estimate, the
    // value stays at 99.
    const qint64 total = uploadTotal > 0 ? qint64(uploadTotal) : t->expected;
    // 100 is reported once the server has taken the mail.
    const int percent = total > 0 ? static_cast<int>(std::min<qint64>(99, qint64(uploaded) * 100 / total)) : 0;
    if (percent != *t->lastPercent) {
        *t->lastPercent = percent;
        t->report(percent);
    }
    return 0;
}

// libcurl may open more than one socket while connecting, hence a list. Refusing one after an
// abort makes the connection attempt fail.
curl_socket_t openSocket(void* data, curlsocktype, curl_sockaddr* address) {
    auto* job = static_cast<CurlMailer::Job*>(data);
    const std::lock_guard lock(job->mutex);
    if (job->aborted) return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD) job->sockets.append(socket);
    return socket;
}

int closeSocket(void* data, curl_socket_t socket) {
    auto* job = static_cast<CurlMailer::Job*>(data);
    const std::lock_guard lock(job->mutex);
    // Removed and closed under one lock, so shutSockets cannot hit a descriptor number that the
    // system has meanwhile given to something else.
    job->sockets.removeAll(socket);
    return ::close(socket);
}

struct Slist {
    curl_slist* list = nullptr;
    ~Slist() { curl_slist_free_all(list); }
    bool add(const QByteArray& line) {
        // A failed append returns null and leaves the old list intact, so that list is kept for
        // the destructor to free. The text is copied, so temporary lines may be passed.
        curl_slist* grown = curl_slist_append(list, line.constData());
        if (!grown) return false;
        list = grown;
        return true;
    }
};

// Sends one mail; empty on success, else the explanation.
QString perform(const SmtpAccount& account, const OutgoingMail& mail, const SmtpTransport& transport,
                Transfer& transfer, std::chrono::seconds connectTimeout, std::chrono::milliseconds stallTimeout) {
    const QStringList recipients = recipientAddresses(mail.recipient);
    if (recipients.isEmpty()) return QStringLiteral("an invalid recipient address: ") + mail.recipient;
    if (!isPlainAddress(account.sender)) return QStringLiteral("an invalid sender address: ") + account.sender;
    // Opened just to learn that it is readable and how large it is; libcurl reads it later by its
    // path.
    QFile attachment(mail.attachmentPath);
    if (!attachment.open(QIODevice::ReadOnly))
        return QStringLiteral("the file ") + mail.attachmentPath + QStringLiteral(" not being readable: ") +
               attachment.errorString();
    transfer.expected = expectedMessageSize(attachment.size(), mail.body.toUtf8().size() + mail.subject.size());
    attachment.close();

    CURL* curl = curl_easy_init();
    if (!curl) return QStringLiteral("the mail library failing to start");
    char errorText[CURL_ERROR_SIZE] = {0};
    const QByteArray url = transport.url.toUtf8();
    const QByteArray from = '<' + account.sender.toUtf8() + '>';
    QByteArray user = account.user.toUtf8();
    QByteArray password = account.password.toUtf8();
    const QByteArray path = QFile::encodeName(mail.attachmentPath);
    const QByteArray fileName = QFileInfo(mail.attachmentPath).fileName().toUtf8();
    const QByteArray body = mail.body.toUtf8();

    Slist rcpt;
    Slist headers;
    bool listsOk = true;
    for (const QString& r : recipients) listsOk = listsOk && rcpt.add('<' + r.toUtf8() + '>');
    listsOk = listsOk && headers.add("Date: " + headerDate()) &&
              headers.add("From: " + account.sender.toUtf8()) &&
              headers.add("To: " + recipients.join(QStringLiteral(", ")).toUtf8()) &&
              headers.add("Subject: " + headerText(mail.subject));

    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(mime);
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* file = curl_mime_addpart(mime);
    curl_mime_filedata(file, path.constData());
    curl_mime_filename(file, fileName.constData());
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL fails the mail when the server offers no TLS, while CURLUSESSL_TRY goes on
    // without it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(transport.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    // Keeps libcurl from using signals, which do not suit a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl's own limits stand behind the watch of onTransfer.
    const long stallSeconds = static_cast<long>((stallTimeout.count() + 999) / 1000) + 2;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout.count()));
    // A stall limit of 1500 ms is rounded up to 2 s and gets 2 more, so at 4 s these limits come
    // after the watch.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    transfer.stallLimit = stallTimeout;
    // Restarted here so that time spent preparing the message does not count as a stall.
    transfer.lastMoved = std::chrono::steady_clock::now();
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, transfer.job);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, transfer.job);

    // A header list or message that could not be built skips the network and is reported as lack
    // of memory.
    const CURLcode code = listsOk && mime ? curl_easy_perform(curl) : CURLE_OUT_OF_MEMORY;
    curl_mime_free(mime);
    // Closing the connection may still call closeSocket, so the job has to be alive here.
    curl_easy_cleanup(curl);
    password.fill('\0');
    user.fill('\0');
    if (code == CURLE_OK) {
        if (*transfer.lastPercent != 100) transfer.report(100);
        return {};
    }
    // Tested before libcurl's own text, which would not name the stall; 1500 ms is shown as 1.5.
    if (transfer.job->stalled)
        return kStalledText.arg(QString::number(double(stallTimeout.count()) / 1000.0));
    const QString detail = QString::fromUtf8(errorText).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

} // namespace

void CurlMailer::send(const SmtpAccount& account, const OutgoingMail& mail) {
    // The old worker must be joined before m_worker is assigned, since assigning over a running
    // std::thread terminates the program. The caller waits here until that worker has ended.
    abort();
    join();
    auto job = std::make_shared<Job>();
    m_job = job;
    const SmtpTransport transport = transportFor(account.host, account.port);
    const std::chrono::seconds connectTimeout = m_connectTimeout;
    const std::chrono::milliseconds stallTimeout = m_stallTimeout;
    // Results reach the mailer's thread as queued calls; those of a mail that
    // was aborted are dropped there.
    m_worker = std::thread([this, job, account = SmtpAccount(account), mail, transport, connectTimeout,
                            stallTimeout]() mutable {
        Transfer transfer;
        transfer.job = job.get();
        transfer.lastPercent = &job->lastPercent;
        // Called on the worker thread. The queued call holds the job too, and tests it on
        // delivery, because an abort or a new mail may come in between.
        transfer.report = [this, job](int percent) {
            QMetaObject::invokeMethod(this, [this, job, percent] {
                if (!job->aborted && m_job == job) emit progress(percent);
            }, Qt::QueuedConnection);
        };
        const QString failure = perform(account, mail, transport, transfer, connectTimeout, stallTimeout);
        account.password.fill(u'\0');
        // Queued after the progress calls, so a successful mail shows 100 percent before
        // sendSucceeded.
        QMetaObject::invokeMethod(this, [this, job, failure] {
            if (job->aborted || m_job != job) return;
            if (failure.isEmpty())
                emit sendSucceeded();
            else
                emit sendFailed(failure);
        }, Qt::QueuedConnection);
    });
}

} // namespace quillon::mailer
