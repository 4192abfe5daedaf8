#pragma once
// Mail.ini: the mail server, the sender and the account of the mailer.
//
// Mail.ini lies in the installation folder, section [MAIL]:
//   SERVER      host of the SMTP server; blank: kDefaultHost
//   REMOTEPORT  port of the server; blank: kDefaultPort. Port 465 is spoken
//               over TLS from the start (smtps), any other port upgrades
//               with STARTTLS. TLS is required unless the host is this
//               machine (loopback).
//   SENDER      sender address of every mail
//   AUTH1       account name; blank: no login
//   AUTH2FILE   file holding the account's password on its first line; it
//               must be a plain file owned by the user and readable by no
//               one else. Without it the password is asked for when mailing.
//   AUTH2       must stay blank: a password is never kept in Mail.ini.
// Mail.ini itself must be writable by its owner alone, and its owner must be
// the user (or root): a file that others can change is not used.

#include "MailSender.h"

#include <QString>
#include <optional>

namespace quillon::mailer {

inline const QString kMailIniName = QStringLiteral("Mail.ini");
inline const QString kDefaultHost = QStringLiteral("localhost");
inline constexpr int kDefaultPort = 587;
inline constexpr int kSmtpsPort = 465;

struct MailSettings {
    QString iniPath;
    QString server;
    QString remotePort;
    QString sender;
    QString account;
    QString passwordFile; // as written in Mail.ini
    bool clearPassword = false; // AUTH2 holds something
    QString unsafeFile;         // why Mail.ini is not to be trusted; empty when it is
};

// Mail.ini of an installation folder.
QString mailIniPath(const QString& installation);

// The [MAIL] keys; a missing file or key reads as empty.
MailSettings readMailSettings(const QString& iniPath);

// The account the settings describe, without its password; or the text of
// what is wrong with them.
struct AccountCheck {
    std::optional<SmtpAccount> account;
    QString error;
};
AccountCheck checkSettings(const MailSettings& settings);

// The password file named by the settings, made absolute (a relative name is
// taken from Mail.ini's folder); empty when none is named.
QString passwordFilePath(const MailSettings& settings);

// Reads the password from the first line of `path`. The file must be a plain
// file owned by the user and readable or writable by no one else; otherwise
// the text of the refusal, naming the file and never its content.
struct PasswordRead {
    std::optional<QString> password;
    QString error;
};
PasswordRead readPasswordFile(const QString& path);

// True for a host that is this machine: "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);

} // namespace quillon::mailer
