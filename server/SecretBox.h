#pragma once

// Enciphers the secret settings the server keeps (mail passwords, API keys) with a key only the
// server holds: libsodium's secretbox, a fresh nonce per value, stored as base64 text. The key
// lives in a file of its own (mode 0600), made on first use; every server of one database must
// be given the same file.
//
//   TSecretBox box = TSecretBox::fromKeyFile("/var/lib/orbenta/secret.key");
//   const QString stored = box.seal("s3nh@");
//   const QString plain = box.open(stored);   // EError for a text this key did not seal

#include <QByteArray>
#include <QString>

class TSecretBox
{
public:
    // Reads the key file, creating it with a random key when it does not exist.
    static TSecretBox fromKeyFile(const QString &path);
    explicit TSecretBox(QByteArray key);

    QString seal(const QString &plain) const;
    QString open(const QString &sealed) const;

private:
    QByteArray m_key;
};
