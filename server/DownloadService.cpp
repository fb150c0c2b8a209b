/*
 * Serves two files in numbered chunks: the client package and a fresh copy of the SQLite database.
 * Both operations require a session and end in the same chunk reader, which opens the file anew
 * for each request. A backup keeps its state between requests as a file path held by the session:
 * sequence 1 creates the copy and records the path, later sequences read it, and the first empty
 * chunk drops it.
 */
#include "DownloadService.h"

#include "Database.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "UserStore.h"

#include "LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcDownload, "orbenta.server.download")

TDownloadChunk TDownloadService::readChunk(const QString &path, qint64 sequence) const
{
    if (sequence < 1)
        ServerFaults::refuse(QStringLiteral("Número de sequência inválido: %1").arg(sequence));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ServerFaults::refuse(QStringLiteral("Arquivo para download indisponível."));
    const qint64 chunk = m_context.options().downloadChunkSize;
    TDownloadChunk out;
    out.fileSize = file.size();
    // Dividing first keeps a huge sequence from overflowing the multiplication below. With 2500
    // bytes and chunks of 1000, sequence 3 passes (2 > 2 is false) and reads the last 500 bytes,
    // while sequence 4 returns empty with the file size set.
    if ((sequence - 1) > out.fileSize / chunk)
        return out;
    const qint64 offset = (sequence - 1) * chunk;
    // Catches a size that is an exact multiple of the chunk: for 2000 bytes, sequence 3 passes the
    // division test but starts at offset 2000, the end of the file.
    if (offset >= out.fileSize)
        return out;
    file.seek(offset);
    out.data = file.read(std::min(chunk, out.fileSize - offset));
    return out;
}

TDownloadChunk TDownloadService::update(const QString &clientId, qint64 sequence)
{
    m_context.requireSession(clientId);
    const QString package = m_context.options().clientPackagePath;
    if (package.isEmpty() || !QFileInfo(package).isFile())
        ServerFaults::refuse(QStringLiteral("Nenhuma atualização disponível no servidor."));
    return readChunk(package, sequence);
}

QString TDownloadService::makeBackup(const QString &clientId)
{
    TDatabase &db = m_context.db();
    if (!db.dialect().isSqlite())
        ServerFaults::refuse(
            QStringLiteral("Backup pelo sistema não disponível com PostgreSQL: use pg_dump no servidor."));
    // The copy holds every password hash and secret: it is made private (0600) in a private
    // folder beside the database, never in the shared temporary folder. The empty file is
    // created with its final mode in one step and VACUUM INTO fills it in place.
    const QString folder = QFileInfo(db.url().path).absoluteDir().filePath(QStringLiteral("backups"));
    // mkpath also succeeds on an existing folder, so the permissions are set on every backup and
    // not just when the folder is new.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        ServerFaults::refuse(QStringLiteral("Não foi possível criar o arquivo de backup."));
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral("orbenta-backup-XXXXXX.db")));
    // The file has to outlive this object, since later requests read it by its path.
    temp.setAutoRemove(false);
    if (!temp.open())
        ServerFaults::refuse(QStringLiteral("Não foi possível criar o arquivo de backup."));
    const QString path = temp.fileName();
    temp.close();
    // A copy that fails half-way is removed before the error goes on. The session learns the path
    // only after success, so it never points at a partial copy.
    try {
        TSqlQuery::exec(db, QStringLiteral("VACUUM INTO ?"), {path});
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    m_context.setSessionFile(clientId, path);
    return path;
}

TDownloadChunk TDownloadService::backup(const QString &clientId, qint64 sequence)
{
    const TSession session = m_context.requireSession(clientId);
    // Checked for every chunk, not just the first, so a user who loses full access cannot fetch
    // the rest.
    if (!TUserStore(m_context.db()).hasFullAccess(session.userId)) {
        qCWarning(lcDownload).noquote() << "Backup refused for" << logSafe(session.userName) << "(no full access)";
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    // The first chunk takes a fresh, consistent copy; the later ones read that copy.
    QString path = m_context.sessionFile(clientId);
    // Asking for sequence 1 again makes another copy; it does not reread the earlier one.
    if (sequence == 1)
        path = makeBackup(clientId);
    else if (path.isEmpty())
        ServerFaults::refuse(QStringLiteral("Backup não iniciado: peça a sequência 1 primeiro."));
    TDownloadChunk chunk = readChunk(path, sequence);
    // The client ends the backup by asking one past the last chunk: with three chunks of data,
    // sequence 4 comes back empty and releases the file.
    if (chunk.data.isEmpty())
        m_context.dropSessionFile(clientId);
    return chunk;
}
