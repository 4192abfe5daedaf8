#pragma once
// The start-up password is kept only as a salted PBKDF2 digest:
// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>".

#include <QString>

namespace quillon {

inline constexpr int kPasswordIterations = 100000;
// A stored iteration count above this is not one quillon-setup writes: the
// digest is taken as damaged rather than computed for minutes.
inline constexpr int kMaxPasswordIterations = 10 * kPasswordIterations;

QString makePasswordDigest(const QString& password, int iterations = kPasswordIterations);
// Whether digest has the stored form: the scheme, an iteration count from 1
// to kMaxPasswordIterations, a salt of at least 8 bytes and a 32-byte key,
// both in lower-case hex.
bool isWellFormedDigest(const QString& digest);
// True when password (compared exactly, letter case included) matches digest.
// A digest that is not well formed matches nothing, and nothing is computed.
bool verifyPassword(const QString& password, const QString& digest);

} // namespace quillon
