#pragma once

// Downloads the client installer from the server's DownloadService in chunks, on a thread of its
// own with its own copy of the connection's message, checks it against the program's signing
// key and starts it. The package is the 64-byte Ed25519 detached signature (libsodium) of the
// installer followed by the installer itself ("orbenta-server sign-client" makes one). The key
// trusted is the connection file's "ChaveAtualizacao" (a station that signs its own packages),
// else the program's release key; only public halves are ever in the client.
//
//   TDownloader d(connection.Message(), connection.Channel());
//   connect(&d, &TBaseDownloader::sucesso, ...); d.start();
//
// The download stops with "Não foi possível fazer o download." when the server sends more than
// the size it announced, or less; cancelling takes effect before the next chunk.
//
// The same machinery fetches a server backup (dkBackup) into CaminhoArquivo: written as
// "<path>.temp", renamed when complete; the server's clock is read while the first chunk (the
// copy being made) is awaited, so the session stays alive through a long copy.

#include "rpc/RpcMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class QFile;
class TRpcChannel;

enum TDownloadKind { dkUpdate, dkBackup };

class TBaseDownloader : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    void SetAbort(bool abort) { m_abort = abort; }
    bool Abort() const { return m_abort; }
    int CurrentProgress() const { return m_progress; }
    TDownloadKind DownloadKind() const { return m_kind; }
    void SetDownloadKind(TDownloadKind kind) { m_kind = kind; }
    // dkUpdate: the installer that was started (empty until then). dkBackup: the target file,
    // set before the start.
    QString CaminhoArquivo() const { return m_caminho; }
    void SetCaminhoArquivo(const QString &path) { m_caminho = path; }

signals:
    void progresso(int percent);
    void sucesso();
    void erro(const QString &message);
    void abortado();

protected:
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_progress{0};
    TDownloadKind m_kind = dkUpdate;
    QString m_caminho;
};

class TDownloader : public TBaseDownloader
{
    Q_OBJECT

public:
    // Starts a program detached with an argument vector; false when it could not be started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    // The program's launcher: starts the installer detached, with ORBENTA_DESTINO naming the
    // folder of the running executable.
    static bool IniciarInstalador(const QString &program, const QStringList &arguments);

    static const QByteArray ChavePublicaAtualizacao; // the program's release key (the default)

    // The key a configured text names: empty gives the release key; anything but 64 hexadecimal
    // digits raises EValidationError.
    static QByteArray ChaveConfigurada(const QString &hex);

    TDownloader(const TRpcMessage &message, TRpcChannel &channel, QObject *parent = nullptr);
    ~TDownloader() override;

    static constexpr int BackupPollMs = 1000;
    // The server's clock is read after this many polls for the first backup chunk.
    static constexpr int BackupPollsPerClockRead = 11;

    // For tests: another verification key, launcher and program arguments.
    void SetChavePublica(const QByteArray &key) { m_chave = key; }
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetArgumentos(const QStringList &args) { m_args = args; }
    // The private folder the download went to (kept when the installer started, else removed).
    QString Pasta() const { return m_pasta; }

    // True when the package's first 64 bytes are a valid signature of the rest under the key.
    static bool VerificarAssinatura(const uchar *pacote, qint64 tamanho, const QByteArray &chave);

protected:
    void run() override;

private:
    using NextChunk = std::function<void(qint64 sequence, QByteArray &chunk, qint64 &fileSize)>;

    void downloadUpdate();
    void downloadBackup();
    // Appends chunks from the first one given until an empty one or an abort; false when the
    // server sent more than the size it announced.
    bool receber(QFile &file, QByteArray chunk, qint64 &fileSize, qint64 &received, const NextChunk &next);

    TRpcMessage m_message;
    TRpcChannel &m_channel;
    QByteArray m_chave;
    Launcher m_launcher;
    QStringList m_args;
    QString m_pasta;
};
