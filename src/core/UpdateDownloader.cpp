/*
 * Fetches an installer or a server backup in chunks on its own thread and reports the outcome by
 * signals. run() picks the path by download kind, and both paths ask for the first chunk
 * themselves, then let receber write it and request the rest. An update is verified, unpacked into
 * a private folder and launched; a backup is written beside its target and renamed. The abort flag
 * is shared with the controlling thread, and the key, launcher, arguments and target path have to
 * be set before the thread starts.
 */
#include "UpdateDownloader.h"

#include "Logging.h"
#include "OrbentaLibArquivos.h"

#include "remote/LibROProxies.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

const QString FalhaDownload = QStringLiteral("Não foi possível fazer o download.");

// The verification half of the release signing key (the signing half is kept off the
// repository); a station's own key replaces it through the connection file.
const char ChaveHex[] = "f18fc3d77a34a0777cf5ffb8ec895d68aa0400b2bc1c2883522bae96d3b81d63";

} // namespace

const QByteArray TDownloader::ChavePublicaAtualizacao = QByteArray::fromHex(ChaveHex);

// The message is copied but the channel is held by reference, so the channel must outlive this
// object.
TDownloader::TDownloader(const TRpcMessage &message, TRpcChannel &channel, QObject *parent)
    : TBaseDownloader(parent), m_message(message.copy()), m_channel(channel), m_chave(ChavePublicaAtualizacao),
      m_launcher(&TDownloader::IniciarInstalador)
{
    // Without argument 0, the program's own path, what remains is handed on to the installer.
    if (QCoreApplication::instance())
        m_args = QCoreApplication::arguments().mid(1);
}

bool TDownloader::IniciarInstalador(const QString &program, const QStringList &arguments)
{
    // The installer puts the new version over this installation, so that its next start, from
    // wherever it is started, runs the new version and is not offered the download again.
    QProcess processo;
    processo.setProgram(program);
    processo.setArguments(arguments);
    // Setting a process environment replaces the inherited one, so it starts from the full system
    // environment and adds one variable.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (QCoreApplication::instance())
        ambiente.insert(QStringLiteral("ORBENTA_DESTINO"), QCoreApplication::applicationDirPath());
    processo.setProcessEnvironment(ambiente);
    return processo.startDetached();
}

TDownloader::~TDownloader()
{
    // A QThread must not be destroyed while it runs, and run() uses members of this class, so the
    // join has to happen here, before they go. It lasts until the server call in progress returns.
    m_abort = true;
    wait();
}

QByteArray TDownloader::ChaveConfigurada(const QString &hex)
{
    const QString texto = hex.trimmed();
    if (texto.isEmpty())
        return ChavePublicaAtualizacao;
    // Two digits for each key byte. The check is needed because fromHex skips characters that are
    // not hexadecimal instead of failing.
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Fa-f]{%1}$").arg(2 * crypto_sign_PUBLICKEYBYTES));
    if (!formato.match(texto).hasMatch())
        throw EValidationError(QStringLiteral("A chave de atualização (\"ChaveAtualizacao\" do arquivo de conexão) "
                                              "não é uma chave pública válida."));
    return QByteArray::fromHex(texto.toLatin1());
}

bool TDownloader::VerificarAssinatura(const uchar *pacote, qint64 tamanho, const QByteArray &chave)
{
    // The lengths are checked before any pointer arithmetic: a package of just the signature, or
    // shorter, is refused, and the subtraction below stays positive when made unsigned.
    if (sodium_init() < 0 || chave.size() != crypto_sign_PUBLICKEYBYTES || tamanho <= crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(pacote, pacote + crypto_sign_BYTES, quint64(tamanho - crypto_sign_BYTES),
                                       reinterpret_cast<const uchar *>(chave.constData()))
           == 0;
}

void TDownloader::run()
{
    // An exception that left run() would end the whole program, so failures become the erro signal
    // here.
    try {
        if (m_kind == dkBackup)
            downloadBackup();
        else
            downloadUpdate();
    } catch (const EError &e) {
        emit erro(e.message());
    } catch (const std::exception &e) {
        emit erro(QString::fromUtf8(e.what()));
    }
}

void TDownloader::downloadUpdate()
{
    auto service = CoDownloadService::Create(m_message, m_channel);

    // A private folder (0700) of our own, so nobody can swap the package between the check
    // and the start.
    QTemporaryDir dir(PastaTemporaria() + QStringLiteral("orbenta-upd-XXXXXX"));
    if (!dir.isValid())
        throw EValidationError(dir.errorString());
    m_pasta = dir.path();

    QByteArray chunk;
    qint64 fileSize = 0;
    // Chunk 1 also brings the announced total size, against which the transfer is measured.
    service->Update(1, chunk, fileSize);

    QFile file(dir.filePath(QStringLiteral("upd.temp")));
    if (!file.open(QIODevice::WriteOnly))
        throw EValidationError(file.errorString());

    qint64 received = 0;
    if (!receber(file, chunk, fileSize, received,
                 [&](qint64 seq, QByteArray &c, qint64 &size) { service->Update(qint32(seq), c, size); })) {
        emit erro(FalhaDownload);
        return;
    }
    file.close();

    // Tested before the sizes, because a cancelled transfer is short and would otherwise be
    // reported as a failed download.
    if (m_abort) {
        emit abortado();
        return;
    }
    // The second test refuses an empty answer, where 0 received would match 0 announced.
    if (received != fileSize || received == 0) {
        emit erro(FalhaDownload);
        return;
    }

    if (!file.open(QIODevice::ReadOnly))
        throw EValidationError(file.errorString());
    // The bytes checked through this mapping are the same ones copied out below, with no second
    // read of the package in between. map() returns null on failure, which is treated like a bad
    // signature.
    const uchar *pacote = file.map(0, file.size());
    if (!pacote || !VerificarAssinatura(pacote, file.size(), m_chave)) {
        TLog::Instance().LogWarning(QStringLiteral("Atualização: assinatura inválida, o instalador não foi iniciado"));
        emit erro(QStringLiteral("O instalador recebido não tem uma assinatura válida."));
        return;
    }
    const QString programa = dir.filePath(QStringLiteral("orbenta-update"));
    // The installer is everything after the signature: a package of 1064 bytes gives a file of
    // 1000.
    QFile instalador(programa);
    if (!instalador.open(QIODevice::WriteOnly)
        || instalador.write(reinterpret_cast<const char *>(pacote) + crypto_sign_BYTES, file.size() - crypto_sign_BYTES)
               != file.size() - crypto_sign_BYTES)
        throw EValidationError(
            QStringLiteral("Não foi possível renomear o arquivo %1 para %2.").arg(file.fileName(), programa));
    // Closing flushes the last bytes and releases the write handle, which has to happen before the
    // program can be started.
    instalador.close();
    file.unmap(const_cast<uchar *>(pacote));
    file.close();
    file.remove();
    // A newly created file is not executable, so the owner's execute bit must be set before the
    // launch.
    instalador.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (!m_launcher(programa, m_args + QStringList{QStringLiteral("/silent")}))
        throw EValidationError(QStringLiteral("Não foi possível iniciar o instalador %1.").arg(programa));
    // Until this point each early return or exception lets QTemporaryDir delete the folder; now
    // the started installer still needs its file.
    dir.setAutoRemove(false);
    m_caminho = programa;
    emit sucesso();
}

bool TDownloader::receber(QFile &file, QByteArray chunk, qint64 &fileSize, qint64 &received, const NextChunk &next)
{
    // The caller has already fetched chunk 1, so the first request made here is for number 2.
    qint64 sequence = 1;
    while (!chunk.isEmpty() && !m_abort) {
        // Checked before writing, so the file never grows past the announced size.
        if (received + chunk.size() > fileSize) {
            TLog::Instance().LogWarning(QStringLiteral("Download: o servidor enviou mais que %1 bytes").arg(fileSize));
            return false;
        }
        if (file.write(chunk) != chunk.size())
            throw EValidationError(file.errorString());
        received += chunk.size();
        // Adding half the size rounds to the nearest percent: 2 of 3 bytes give (200 + 1) / 3 =
        // 67. An announced size of 0 would divide by zero, hence the test.
        m_progress = fileSize > 0 ? int((received * 100 + fileSize / 2) / fileSize) : 0;
        emit progresso(m_progress);
        // Spares one more server request when the abort came during the write or the signal. An
        // abort also returns true, so callers have to test m_abort themselves.
        if (m_abort)
            break;
        ++sequence;
        next(sequence, chunk, fileSize);
    }
    return true;
}

void TDownloader::downloadBackup()
{
    // The target path must be set before the start, as the temporary name is built from it.
    ORBENTA_ASSERT(!m_caminho.isEmpty());
    auto dataSnap = CoDataSnapService::Create(m_message, m_channel);
    dataSnap->GetServerDateTime();

    // The server makes the copy while it answers the first chunk, which may take long: the wait
    // reads the server's clock now and then so the session does not expire meanwhile.
    TDownloadService_AsyncProxy async(m_message, m_channel);
    async.Invoke_Backup(1);
    // Counting from 1 with a one-second wait, the clock is read after polls 11, 22 and so on,
    // about every 11 seconds.
    for (int polls = 1; !async.waitForAnswer(BackupPollMs); ++polls) {
        if (polls % BackupPollsPerClockRead == 0)
            dataSnap->GetServerDateTime();
    }
    QByteArray chunk;
    qint64 fileSize = 0;
    async.Retrieve_Backup(chunk, fileSize);

    // In the same folder as the target, so the final rename does not have to move data between
    // file systems.
    const QString temp = m_caminho + QStringLiteral(".temp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly))
        throw EValidationError(file.errorString());
    // Restricted to the owner before the first byte of the backup is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto service = CoDownloadService::Create(m_message, m_channel);
    qint64 received = 0;
    const bool ok = receber(file, chunk, fileSize, received,
                            [&](qint64 seq, QByteArray &c, qint64 &size) { service->Backup(seq, c, size); });
    file.close();
    if (m_abort) {
        emit abortado();
        return;
    }
    if (!ok || received != fileSize || received == 0) {
        emit erro(FalhaDownload);
        return;
    }
    // QFile::rename does not overwrite, so the previous backup has to go first; it is removed only
    // once the new copy is complete.
    QFile::remove(m_caminho);
    if (!QFile::rename(temp, m_caminho))
        throw EValidationError(QStringLiteral("Não foi possível renomear o arquivo %1 para %2.").arg(temp, m_caminho));
    emit sucesso();
}

#include "moc_UpdateDownloader.cpp"
