/*
 * Seals short texts into base64 strings and opens them again with one symmetric key. The key comes
 * from a file that is created on first use, and the constructor checks its size whichever way it
 * arrives. A sealed value carries its own nonce and authentication tag, so opening it needs only
 * the text and the same key.
 */
#include "SecretBox.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

TSecretBox::TSecretBox(QByteArray key) : m_key(std::move(key))
{
    if (sodium_init() < 0)
        throw EError(QStringLiteral("libsodium não inicializou"));
    if (m_key.size() != crypto_secretbox_KEYBYTES)
        throw EError(QStringLiteral("chave de segredos com tamanho errado"));
}

TSecretBox TSecretBox::fromKeyFile(const QString &path)
{
    // Needed here as well as in the constructor, because the key is generated before any box
    // exists. Repeated calls to sodium_init are harmless.
    if (sodium_init() < 0)
        throw EError(QStringLiteral("libsodium não inicializou"));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EError(QStringLiteral("não foi possível ler a chave de segredos %1").arg(path));
        // A file of the wrong length makes the constructor throw; it is not replaced, since a new
        // key could not open values sealed earlier.
        return TSecretBox(file.readAll());
    }
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial key at path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw EError(QStringLiteral("não foi possível criar a chave de segredos %1").arg(path));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        throw EError(QStringLiteral("não foi possível gravar a chave de segredos %1").arg(path));
    return TSecretBox(key);
}

QString TSecretBox::seal(const QString &plain) const
{
    const QByteArray message = plain.toUtf8();
    // Layout: nonce (24 bytes), tag (16), ciphertext as long as the UTF-8 text. "s3nh@" gives 24 +
    // 16 + 5 = 45 bytes, or 60 base64 characters.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.data()),
                          message.size(), nonce, reinterpret_cast<const unsigned char *>(m_key.data()));
    return QString::fromLatin1(out.toBase64());
}

QString TSecretBox::open(const QString &sealed) const
{
    const QByteArray in = QByteArray::fromBase64(sealed.toLatin1());
    // Keeps the sizes computed below from going negative; exactly 40 bytes is a sealed empty text.
    if (in.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw EError(QStringLiteral("segredo armazenado inválido"));
    const auto *nonce = reinterpret_cast<const unsigned char *>(in.constData());
    QByteArray plain(in.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   in.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.data()))
        != 0)
        throw EError(QStringLiteral("segredo armazenado inválido"));
    return QString::fromUtf8(plain);
}
