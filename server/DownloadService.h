#pragma once

// The base library's DownloadService: the client installer (Update) and a backup of the
// database (Backup, administrators only) in chunks numbered from 1. Every answer carries the
// whole file's size; a chunk past the end is empty, which tells the client it has everything.
//
//   TDownloadChunk c = download.update(clientId, 1);

#include <QByteArray>
#include <QString>

class TServerContext;

struct TDownloadChunk
{
    QByteArray data;
    qint64 fileSize = 0;
};

class TDownloadService
{
public:
    explicit TDownloadService(TServerContext &context) : m_context(context) {}

    TDownloadChunk update(const QString &clientId, qint64 sequence);
    // The boolean of the remote operation is true for every answer given.
    TDownloadChunk backup(const QString &clientId, qint64 sequence);

private:
    TDownloadChunk readChunk(const QString &path, qint64 sequence) const;
    QString makeBackup(const QString &clientId);

    TServerContext &m_context;
};
