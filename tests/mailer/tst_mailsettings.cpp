// The pieces of a safe mail: which hosts may go without TLS, the URL of the
// server, recipient addresses and header texts that cannot add lines.

#include "CurlMailer.h"
#include "MailSettings.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace quillon::mailer;

// Runs the mail helpers against tables of inputs and expected results. A slot whose name ends in
// _data fills the columns, and the slot of the same name then runs once for every row and fetches
// them. The helpers for hosts, transport, recipients and header texts are called directly with
// values. The last test goes through a real file instead: it writes Mail.ini, sets its mode, reads
// it with readMailSettings and passes the result to checkSettings. No slot depends on what another
// has left behind.
class TestMailSettings : public QObject {
    Q_OBJECT
private slots:
    void loopbackHosts_data();
    void loopbackHosts();
    void transport_data();
    void transport();
    void recipients_data();
    void recipients();
    void headerTexts_data();
    void headerTexts();
    void longHeaderFoldsIntoShortWords();
    void mailIniThatOthersCanChangeIsRefused_data();
    void mailIniThatOthersCanChangeIsRefused();
};

void TestMailSettings::loopbackHosts_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.255.0.9", "::1", "[::1]",
                             "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1"})
        QTest::newRow(host) << QString::fromLatin1(host) << true;
    for (const char* host : {"", "128.0.0.1", "10.0.0.1", "mail.example.com", "localhost.example.com", "127.1",
                             "::2", "::ffff:10.0.0.1", "1.127.0.0"})
        QTest::newRow(*host ? host : "empty") << QString::fromLatin1(host) << false;
}

void TestMailSettings::loopbackHosts() {
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    QCOMPARE(isLoopbackHost(host), loopback);
}

void TestMailSettings::transport_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("requireTls");
    QTest::newRow("submission") << "mail.example.com" << 587 << "smtp://mail.example.com:587" << true;
    QTest::newRow("smtps") << "mail.example.com" << 465 << "smtps://mail.example.com:465" << true;
    QTest::newRow("plain port elsewhere") << "10.1.1.5" << 25 << "smtp://10.1.1.5:25" << true;
    QTest::newRow("this machine") << "127.0.0.1" << 2525 << "smtp://127.0.0.1:2525" << false;
    QTest::newRow("localhost") << "localhost" << 25 << "smtp://localhost:25" << false;
    // An IPv6 address goes into brackets, or the colon before the port could not be told from
    // those of the address.
    QTest::newRow("IPv6 loopback") << "::1" << 25 << "smtp://[::1]:25" << false;
    QTest::newRow("IPv6 elsewhere") << "2001:db8::5" << 587 << "smtp://[2001:db8::5]:587" << true;
}

void TestMailSettings::transport() {
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, url);
    QFETCH(bool, requireTls);
    const SmtpTransport t = transportFor(host, port);
    QCOMPARE(t.url, url);
    QCOMPARE(t.requireTls, requireTls);
}

void TestMailSettings::recipients_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("one") << "support@vendor.example" << QStringList{"support@vendor.example"};
    // Blanks around an address are dropped, both ; and , separate, and the comma at the end adds
    // no empty entry.
    QTest::newRow("two") << " a@b.example; c@d.example," << QStringList{"a@b.example", "c@d.example"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no domain") << "support" << QStringList{};
    QTest::newRow("two at signs") << "a@b@c.example" << QStringList{};
    QTest::newRow("command added") << "a@b.example\r\nRCPT TO:<x@y.example>" << QStringList{};
    QTest::newRow("angle brackets") << "a@b.example, <x@y.example>" << QStringList{};
    QTest::newRow("blank inside") << "a b@c.example" << QStringList{};
}

void TestMailSettings::recipients() {
    QFETCH(QString, field);
    QFETCH(QStringList, addresses);
    QCOMPARE(recipientAddresses(field), addresses);
}

void TestMailSettings::headerTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("header");
    // The explicit QByteArray is needed: QTest streams a bare literal as QString, which does not
    // match the type of this column.
    QTest::newRow("plain") << "Database From Harbour Shares Ltd" << QByteArray("Database From Harbour Shares Ltd");
    // CR and LF each become one blank, hence the two blanks before "Bcc:", which stays part of the
    // same header line.
    QTest::newRow("added header") << "Database\r\nBcc: x@y.example" << QByteArray("Database  Bcc: x@y.example");
    QTest::newRow("non-ASCII") << QStringLiteral("Database From Caf\u00e9 Traders")
                               << QByteArray("=?UTF-8?B?RGF0YWJhc2UgRnJvbSBDYWbDqSBUcmFkZXJz?=");
}

void TestMailSettings::headerTexts() {
    QFETCH(QString, text);
    QFETCH(QByteArray, header);
    QCOMPARE(headerText(text), header);
}

void TestMailSettings::longHeaderFoldsIntoShortWords() {
    const QString subject = QStringLiteral("Database From \u0936\u0947\u092f\u0930 Traders \U0001F4C8 ").repeated(6);
    const QByteArray header = headerText(subject);
    QString decoded;
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray word = line.trimmed();
        QVERIFY2(word.size() <= 75, word.constData());
        QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        // The opening "=?UTF-8?B?" has 10 characters and the closing "?=" has 2, so the Base64
        // text starts at 10 and is 12 shorter than the word. The decoder is new for every word:
        // one kept across words would join a character split between two of them and hide the
        // split.
        const QByteArray utf8 = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        // Each word holds whole characters.
        QStringDecoder decoder(QStringDecoder::Utf8);
        decoded += decoder(utf8);
        QVERIFY(!decoder.hasError());
    }
    // Splitting at \n and trimming would accept a bare \n too; this asks for a real fold, CR LF
    // and a blank.
    QVERIFY(header.count("\r\n ") > 0);
    QCOMPARE(decoded, subject);
}

// The modes are octal. A write bit for the group (020) or for others (002) leads to refusal, while
// read bits do not matter: 0644 passes and 0602 does not.
void TestMailSettings::mailIniThatOthersCanChangeIsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");  // the mode as the refusal shows it; empty: accepted
    QTest::newRow("owner only") << 0600 << QString();
    QTest::newRow("readable by all") << 0644 << QString();
    QTest::newRow("read only") << 0400 << QString();
    QTest::newRow("group may write") << 0664 << QStringLiteral("0664");
    QTest::newRow("anyone may write") << 0666 << QStringLiteral("0666");
    QTest::newRow("others only may write") << 0602 << QStringLiteral("0602");
}

void TestMailSettings::mailIniThatOthersCanChangeIsRefused() {
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mail.ini"));
    {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIL]\r\nSERVER=127.0.0.1\r\nSENDER=office@harbour.example\r\n");
    }
    // The mode is set after the inner block has closed the file. The mode at creation depends on
    // the umask, and a file with mode 0400 could not have been opened for writing.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
    const AccountCheck check = checkSettings(readMailSettings(path));
    if (shown.isEmpty()) {
        QVERIFY2(check.account.has_value(), qPrintable(check.error));
        return;
    }
    QVERIFY(!check.account);
    QCOMPARE(check.error, path + QStringLiteral(" can be changed by others (mode ") + shown +
                              QStringLiteral("), who could change the mail server or the sender; it is not used. "
                                             "Make it writable by you alone (chmod go-w ") +
                              path + QStringLiteral(")."));
}

QTEST_GUILESS_MAIN(TestMailSettings)
#include "tst_mailsettings.moc"
