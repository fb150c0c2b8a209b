#pragma once

// The signed client package a station publishes through "serve --client-package F": the 64-byte
// Ed25519 detached signature (libsodium crypto_sign) of the installer, followed by the installer.
// The station keeps the secret key file; clients trust its public half through the connection
// file's "ChaveAtualizacao".
//
//   const QString pub = TClientPackage::GerarChaves("station.key");   // also writes station.key.pub
//   TClientPackage::Assinar("station.key", "orbenta-installer", "orbenta-client.pkg");

#include "base/Exceptions.h"

#include <QString>

ORBENTA_EXCEPTION(EClientPackageError, EError)

namespace TClientPackage {

// Writes a new key pair: the secret key as hexadecimal text to `secretKeyFile` (mode 0600; an
// existing file is never overwritten) and the public key to `secretKeyFile` + ".pub". Returns
// the public key in hexadecimal (the value of "ChaveAtualizacao").
QString GerarChaves(const QString &secretKeyFile);

// Signs `installer` with the secret key file and writes the package to `output` (mode 0644,
// replaced atomically). A key file others may read is refused. Returns the public key in
// hexadecimal.
QString Assinar(const QString &secretKeyFile, const QString &installer, const QString &output);

} // namespace TClientPackage
