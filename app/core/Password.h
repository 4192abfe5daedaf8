#pragma once
// The start-up password is kept only as a salted PBKDF2 digest:
// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>".

#include <QString>

namespace quillon {

QString makePasswordDigest(const QString& password, int iterations = 100000);
// True when password (compared exactly, letter case included) matches digest.
// A malformed digest matches nothing.
bool verifyPassword(const QString& password, const QString& digest);

} // namespace quillon
