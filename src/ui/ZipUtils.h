#pragma once

// Compression of attachments and archives of files, on libarchive.
//
//   QByteArray gz;
//   TZipUtils::CompactarStream(bytes, gz);
//   if (!TZipUtils::DescompactarStream(gz, bytes, 50 * 1024 * 1024)) ...   // not GZIP, or too large
//   const QString zip = TZipUtils::Zipar("/var/log/orbenta/*.log", "logs.zip", criado, 0);

#include "base/Exceptions.h"

#include <QByteArray>
#include <QString>

class TZipUtils
{
public:
    // The default cap of a decompressed stream: 256 MiB.
    static constexpr qint64 MaxDescompactado = qint64(256) * 1024 * 1024;

    // GZIP at the default level.
    static void CompactarStream(const QByteArray &origem, QByteArray &destino);
    // False, raising nothing, when `origem` is not GZIP data or decompresses beyond `maxBytes`.
    static bool DescompactarStream(const QByteArray &origem, QByteArray &destino, qint64 maxBytes = MaxDescompactado);

    // formato 0: zip (deflate); 1: 7z. A "*" in the file-name part of `caminho` archives every
    // matching file of that folder and its subfolders (an archive name is then required);
    // otherwise the one file, into `nomeArquivo` or, when that is empty, the file's path with
    // ".zip"/".7z". Entries carry the file name only. Returns the archive's path; raises
    // EValidationError when a file cannot be read or the archive cannot be written.
    static QString Zipar(const QString &caminho, const QString &nomeArquivo, bool &arquivoCriado, int formato = 0);
};
