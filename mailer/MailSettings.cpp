/*
 * Turns the [MAIL] section of the settings file into an account the sender can use, and reads the
 * password from a file of its own. readMailSettings() only collects the raw values and notes
 * whether the file is open to change by others; checkSettings() judges them and yields either an
 * account or an error text. The account leaves here without a password: the caller finds the file
 * with passwordFilePath() and reads it with readPasswordFile(), or asks the user. isLoopbackHost()
 * stands apart and tells from the text alone whether a host is this machine.
 */
#include "MailSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::mailer {

namespace {

const QString kSection = QStringLiteral("MAIL");

// A host name or an IP address, nothing that could change the URL it is put in.
bool plainHost(const QString& host) {
    // 253 characters is the longest a DNS name can be in text form.
    if (host.isEmpty() || host.size() > 253) return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        // The colon is there for IPv6 addresses such as ::1. Slash, @, blanks and brackets are
        // refused, so checkSettings() has to strip the brackets first.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '-' || u == '_' || u == ':';
        if (!ok) return false;
    }
    return true;
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a settings file that others could have changed is not used; empty
// when only the user (or root) can change it, or when there is no file.
QString unsafeSettingsFile(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    // Root is accepted as owner because it could change the file in any case.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return path + QStringLiteral(" belongs to another user, who could change the mail server or the sender; it "
                                     "is not used. Make it yours (chown) and writable by you alone (chmod go-w ") +
               path + QStringLiteral(").");
    // Mode 0664 is refused for its group write bit, while 0644 passes: reading by others does no
    // harm here, as a password in this file is refused anyway.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + QStringLiteral(" can be changed by others (mode ") +
               QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0') +
               QStringLiteral("), who could change the mail server or the sender; it is not used. Make it "
                              "writable by you alone (chmod go-w ") +
               path + QStringLiteral(").");
    return {};
}

} // namespace

QString mailIniPath(const QString& installation) {
    return QDir(installation).filePath(kMailIniName);
}

MailSettings readMailSettings(const QString& iniPath) {
    const IniFile ini(iniPath);
    MailSettings s;
    s.iniPath = iniPath;
    s.server = ini.value(kSection, QStringLiteral("SERVER"));
    s.remotePort = ini.value(kSection, QStringLiteral("REMOTEPORT"));
    s.sender = ini.value(kSection, QStringLiteral("SENDER"));
    s.account = ini.value(kSection, QStringLiteral("AUTH1"));
    s.passwordFile = ini.value(kSection, QStringLiteral("AUTH2FILE"));
    // Only the fact that AUTH2 is filled in is kept, not the password itself, so it cannot travel
    // on with the settings.
    s.clearPassword = !ini.value(kSection, QStringLiteral("AUTH2")).isEmpty();
    s.unsafeFile = unsafeSettingsFile(iniPath);
    return s;
}

AccountCheck checkSettings(const MailSettings& s) {
    AccountCheck check;
    // Comes first, because no other value counts when someone else could have written it.
    if (!s.unsafeFile.isEmpty()) {
        check.error = s.unsafeFile;
        return check;
    }
    if (s.clearPassword) {
        check.error = s.iniPath + QStringLiteral(" holds a password in clear text (AUTH2 in section [MAIL]); it is "
                                                 "not used. Write the password alone into a file that only you can "
                                                 "read (chmod 600), name that file in AUTH2FILE and leave AUTH2 blank.");
        return check;
    }
    SmtpAccount account;
    QString host = s.server.isEmpty() ? kDefaultHost : s.server;
    // "[::1]" becomes "::1"; account.host is kept without brackets.
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (!plainHost(host)) {
        check.error = QStringLiteral("SERVER in section [MAIL] of ") + s.iniPath +
                      QStringLiteral(" is not a host name: ") + s.server;
        return check;
    }
    account.host = host;
    // Stays in force when REMOTEPORT is blank; a value that is present but wrong is an error and
    // does not fall back to the default.
    account.port = kDefaultPort;
    if (!s.remotePort.isEmpty()) {
        bool ok = false;
        const int port = s.remotePort.toInt(&ok);
        // toInt() clears ok for text that is not a whole number, such as "25x"; 0 and 70000 parse
        // and are caught by the range.
        if (!ok || port < 1 || port > 65535) {
            check.error = QStringLiteral("REMOTEPORT in section [MAIL] of ") + s.iniPath +
                          QStringLiteral(" is not a port number: ") + s.remotePort;
            return check;
        }
        account.port = port;
    }
    if (s.sender.isEmpty()) {
        check.error = QStringLiteral("No sender address: SENDER in section [MAIL] of ") + s.iniPath +
                      QStringLiteral(" is blank.");
        return check;
    }
    account.sender = s.sender;
    account.user = s.account;
    // Set only after every check has passed, so a result holds an account or an error, never both.
    check.account = account;
    return check;
}

QString passwordFilePath(const MailSettings& settings) {
    if (settings.passwordFile.isEmpty()) return {};
    const QString name = QDir::fromNativeSeparators(settings.passwordFile);
    if (QDir::isAbsolutePath(name)) return QDir::cleanPath(name);
    // A relative name counts from the folder of the settings file, not from the working directory:
    // "../pw" beside /opt/app/Mail.ini gives /opt/pw.
    return QDir::cleanPath(QFileInfo(settings.iniPath).absoluteDir().filePath(name));
}

PasswordRead readPasswordFile(const QString& path) {
    PasswordRead result;
    const QString named = QStringLiteral("The password file ") + path;
    // The checks are made on the file that is open, so that what is read is
    // what was checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.error = named + QStringLiteral(" cannot be read: ") + systemText(errno) + u'.';
        return result;
    }
    // The first failed check sets the error, and all of them leave through the one close below.
    // The owner must be the effective user; root's files are not accepted here, unlike for the
    // settings file. Modes 0600 and 0400 pass, 0640 does not.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = named + QStringLiteral(" cannot be read: ") + systemText(errno) + u'.';
    } else if (!S_ISREG(st.st_mode)) {
        result.error = named + QStringLiteral(" is not a plain file.");
    } else if (st.st_uid != ::geteuid()) {
        result.error = named + QStringLiteral(" does not belong to you; it must be yours and readable by you alone.");
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        result.error = named + QStringLiteral(" can be read or changed by others; make it readable by you alone "
                                              "(chmod 600 ") + path + QStringLiteral(").");
    }
    if (!result.error.isEmpty()) {
        ::close(fd);
        return result;
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; that is no error, so it is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = named + QStringLiteral(" cannot be read: ") + systemText(errno) + u'.';
            ::close(fd);
            return result;
        }
        // Bounds the memory used for a huge file: reading stops once more than 65536 bytes are
        // held, which is at most one buffer above that limit.
        if (got == 0 || bytes.size() > 65536) break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    // The password is the first line only, and the line end is cut before the carriage return is
    // looked for: "secret\r\nnote" gives "secret". Blanks are kept as part of the password.
    const qsizetype eol = bytes.indexOf('\n');
    if (eol >= 0) bytes.truncate(eol);
    if (bytes.endsWith('\r')) bytes.chop(1);
    const QString password = QString::fromUtf8(bytes);
    std::fill(bytes.begin(), bytes.end(), '\0');
    std::memset(buffer, 0, sizeof buffer);
    // A file that starts with a line break also ends here, since its first line is empty.
    if (password.isEmpty()) {
        result.error = named + QStringLiteral(" is empty.");
        return result;
    }
    result.password = password;
    return result;
}

// No name is looked up: apart from "localhost", only a literal address can count as this machine,
// and any other name gives false.
bool isLoopbackHost(const QString& hostText) {
    QString host = hostText.trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QByteArray bytes = host.toLatin1();
    in_addr v4 {};
    if (::inet_pton(AF_INET, bytes.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, bytes.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

} // namespace quillon::mailer
