/*
 * Makes the station's signing keys and builds the signed client package with libsodium.
 * GerarChaves writes the secret and public halves as two hexadecimal files; Assinar later reads
 * the secret file back through lerChaveSecreta, signs the installer's bytes and writes signature
 * and installer as one file. Both initialise the library before using it, and failures surface as
 * EClientPackageError.
 */
#include "ClientPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void iniciarSodium()
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and calling this before each operation is harmless.
    if (sodium_init() < 0)
        throw EClientPackageError(QStringLiteral("libsodium could not be initialised"));
}

// Creates the file exclusively with the mode given and writes the text.
void escreverNovo(const QString &path, const QByteArray &text, mode_t mode)
{
    // O_EXCL makes the creation itself fail if the name exists, even if it appeared after the
    // caller's own check. The process umask can still take bits away from the mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw EClientPackageError(
            QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    // A short write counts as a failure too, since a truncated key would be useless.
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!ok)
        throw EClientPackageError(QStringLiteral("cannot write %1").arg(path));
}

QByteArray lerChaveSecreta(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw EClientPackageError(QStringLiteral("cannot read the key file %1").arg(path));
    // Like ssh with its private keys: a key others may read is no longer the station's alone.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw EClientPackageError(QStringLiteral("the key file %1 is readable by others; chmod 600 it").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EClientPackageError(QStringLiteral("cannot read the key file %1: %2").arg(path, file.errorString()));
    const QByteArray hex = file.readAll().trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    // Expects 128 hexadecimal digits for a 64-byte key. Both sizes are checked because fromHex
    // skips characters that are not digits: 128 characters with two stray ones decode to 63 bytes.
    if (hex.size() != 2 * crypto_sign_SECRETKEYBYTES || key.size() != crypto_sign_SECRETKEYBYTES)
        throw EClientPackageError(QStringLiteral("%1 is not a key file made by orbenta-server keygen").arg(path));
    return key;
}

} // namespace

QString TClientPackage::GerarChaves(const QString &secretKeyFile)
{
    iniciarSodium();
    QByteArray pub(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sec(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<uchar *>(pub.data()), reinterpret_cast<uchar *>(sec.data()));
    const QString pubFile = secretKeyFile + QStringLiteral(".pub");
    // Both names are checked before either file is written, so a leftover .pub does not lead to a
    // new secret key without its public file.
    if (QFileInfo::exists(secretKeyFile) || QFileInfo::exists(pubFile))
        throw EClientPackageError(QStringLiteral("%1 already exists; a key is never overwritten")
                                      .arg(QFileInfo::exists(secretKeyFile) ? secretKeyFile : pubFile));
    QByteArray secHex = sec.toHex() + '\n';
    sodium_memzero(sec.data(), size_t(sec.size()));
    escreverNovo(secretKeyFile, secHex, 0600);
    sodium_memzero(secHex.data(), size_t(secHex.size()));
    escreverNovo(pubFile, pub.toHex() + '\n', 0644);
    return QString::fromLatin1(pub.toHex());
}

QString TClientPackage::Assinar(const QString &secretKeyFile, const QString &installer, const QString &output)
{
    iniciarSodium();
    QByteArray sec = lerChaveSecreta(secretKeyFile);
    QFile in(installer);
    if (!in.open(QIODevice::ReadOnly))
        throw EClientPackageError(QStringLiteral("cannot read the installer %1: %2").arg(installer, in.errorString()));
    const QByteArray payload = in.readAll();
    // readAll also returns nothing when reading fails at the start, so that case ends here instead
    // of producing a signed empty package.
    if (payload.isEmpty())
        throw EClientPackageError(QStringLiteral("the installer %1 is empty").arg(installer));
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<uchar *>(signature.data()), nullptr,
                         reinterpret_cast<const uchar *>(payload.constData()), quint64(payload.size()),
                         reinterpret_cast<const uchar *>(sec.constData()));
    QByteArray pub(crypto_sign_PUBLICKEYBYTES, '\0');
    // A libsodium Ed25519 secret key contains its public key, so the .pub file is not needed for
    // signing.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<uchar *>(pub.data()),
                                 reinterpret_cast<const uchar *>(sec.constData()));
    sodium_memzero(sec.data(), size_t(sec.size()));

    QSaveFile out(output);
    // The signature must come first, at a fixed 64 bytes: an installer of 1000 bytes gives a
    // package of 1064. QSaveFile replaces the output only at commit, so a failed write leaves an
    // earlier package in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size()
        || out.write(payload) != payload.size() || !out.commit())
        throw EClientPackageError(QStringLiteral("cannot write the package %1: %2").arg(output, out.errorString()));
    QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    return QString::fromLatin1(pub.toHex());
}
