#pragma once

// Downloads the client installer from the server's DownloadService in chunks, on a thread of its
// own with its own copy of the connection's message, checks it against the program's signing
// key and starts it. The package is the 64-byte Ed25519 detached signature (libsodium) of the
// installer followed by the installer itself; only the public half of the key is in the program,
// and no setting can replace it.
//
//   TDownloader d(connection.Message(), connection.Channel());
//   connect(&d, &TBaseDownloader::sucesso, ...); d.start();
//
// The download stops with "Não foi possível fazer o download." when the server sends more than
// the size it announced, or less; cancelling takes effect before the next chunk.

#include "rpc/RpcMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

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
    // The installer that was started (empty until then).
    QString CaminhoArquivo() const { return m_caminho; }

signals:
    void progresso(int percent);
    void sucesso();
    void erro(const QString &message);
    void abortado();

protected:
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_progress{0};
    QString m_caminho;
};

class TDownloader : public TBaseDownloader
{
    Q_OBJECT

public:
    // Starts a program detached with an argument vector; false when it could not be started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    static const QByteArray ChavePublicaAtualizacao; // the program's built-in verification key

    TDownloader(const TRpcMessage &message, TRpcChannel &channel, QObject *parent = nullptr);
    ~TDownloader() override;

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
    void download();

    TRpcMessage m_message;
    TRpcChannel &m_channel;
    QByteArray m_chave;
    Launcher m_launcher;
    QStringList m_args;
    QString m_pasta;
};
