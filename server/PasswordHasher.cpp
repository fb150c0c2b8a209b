/*
 * Hashes and checks passwords with libsodium's password-hash strings. The constructor initialises
 * the library before a method can run, and sets the limits that go into new hashes and the rehash
 * test. Verification takes its cost from the stored string instead.
 */
#include "PasswordHasher.h"

#include "base/Exceptions.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // Runs once, even with several threads; sodium_init() gives 1 when already initialised, so
    // only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EError(QStringLiteral("libsodium could not be initialised"));
}

} // namespace

TPasswordHasher::TPasswordHasher(Cost cost)
{
    ensureSodium();
    if (cost == Cost::Interactive) {
        m_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        m_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    } else {
        m_opsLimit = crypto_pwhash_OPSLIMIT_MIN;
        m_memLimit = crypto_pwhash_MEMLIMIT_MIN;
    }
}

QByteArray TPasswordHasher::hash(const QString &password) const
{
    QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()), m_opsLimit,
                                     m_memLimit);
    // Wiped before the result is looked at, so the throw below does not leave this copy in memory.
    sodium_memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    if (rc != 0)
        throw EError(QStringLiteral("not enough memory to hash a password"));
    return QByteArray(out);
}

bool TPasswordHasher::verify(const QByteArray &stored, const QString &password) const
{
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    QByteArray plain = password.toUtf8();
    // The call reads up to a NUL, which a QByteArray over raw data need not have.
    const QByteArray terminated = stored + '\0';
    const bool ok = crypto_pwhash_str_verify(terminated.constData(), plain.constData(),
                                             static_cast<unsigned long long>(plain.size()))
                    == 0;
    sodium_memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    return ok;
}

bool TPasswordHasher::needsRehash(const QByteArray &stored) const
{
    const QByteArray terminated = stored + '\0';
    // Nonzero covers both other costs and a string libsodium cannot parse (-1).
    return crypto_pwhash_str_needs_rehash(terminated.constData(), m_opsLimit, m_memLimit) != 0;
}
