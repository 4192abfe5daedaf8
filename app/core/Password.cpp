/*
 * Derives a key from a password with PBKDF2 and packs it with its salt and iteration count into
 * one text. Verifying parses that text first, then repeats the derivation with the stored salt and
 * count and compares the two keys.
 */
#include "Password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace quillon {

namespace {
constexpr int kKeyLength = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyLength);
}

// Collects the differing bits of all bytes instead of leaving at the first difference, so the time
// taken does not show how many leading bytes agree.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString makePasswordDigest(const QString& password, int iterations) {
    QByteArray salt(16, Qt::Uninitialized);
    // Overwrites the uninitialized bytes with fresh random ones, so two digests of one password
    // differ.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(derive(password, salt, iterations).toHex())}
        .join(QLatin1Char('$'));
}

namespace {
struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// The parts of a well-formed digest, or nothing.
std::optional<Parsed> parse(const QString& digest) {
    // Empty fields are kept by split, so a doubled '$' gives five parts and is refused.
    const QStringList parts = digest.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
    // fromHex skips characters that are not hex digits, so the text is tested before it is
    // decoded. Digits must come in pairs: "abc" fails.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9a-f]{2})+$"));
    if (!hex.match(parts[2]).hasMatch() || !hex.match(parts[3]).hasMatch()) return std::nullopt;
    bool ok = false;
    Parsed p;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > kMaxPasswordIterations) return std::nullopt;
    p.salt = QByteArray::fromHex(parts[2].toLatin1());
    p.key = QByteArray::fromHex(parts[3].toLatin1());
    if (p.salt.size() < 8 || p.key.size() != kKeyLength) return std::nullopt;
    return p;
}
} // namespace

bool isWellFormedDigest(const QString& digest) { return parse(digest).has_value(); }

bool verifyPassword(const QString& password, const QString& digest) {
    const auto p = parse(digest);
    if (!p) return false;
    return equalInConstantTime(derive(password, p->salt, p->iterations), p->key);
}

} // namespace quillon
