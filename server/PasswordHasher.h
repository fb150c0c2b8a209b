#pragma once

// Argon2id password hashes in libsodium's self-describing string form ("$argon2id$v=19$m=...").
// The cost is a parameter so that tests can use the library's minimum; the server uses the
// interactive level. A hash made with other costs still verifies, and needsRehash() tells the
// login to store a fresh one.
//
//   TPasswordHasher hasher;
//   const QByteArray stored = hasher.hash(password);
//   if (hasher.verify(stored, typed)) ...

#include <QByteArray>
#include <QString>

#include <cstddef>

class TPasswordHasher
{
public:
    enum class Cost { Interactive, Minimum };

    explicit TPasswordHasher(Cost cost = Cost::Interactive);

    QByteArray hash(const QString &password) const;
    bool verify(const QByteArray &stored, const QString &password) const;
    bool needsRehash(const QByteArray &stored) const;

private:
    unsigned long long m_opsLimit;
    std::size_t m_memLimit;
};
