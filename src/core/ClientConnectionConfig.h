#pragma once

// The server address file "ClientConnection.ini" and the host failover it drives. The file lists
// one or more hosts in "Endereco" of section "Servidor0", separated by ","; they are tried in
// turn, and the host that answered is written first so that the next start tries it first.
// "Servidor0"/"TLS" = 1 puts the channel on TLS: the server's certificate is checked against
// the system's CAs, or the CAs of "CertificadoCA", or must be exactly "CertificadoServidor"
// (PEM files; a relative path is taken from the file's folder); "NomeCertificado" is the name
// the certificate must carry when it is not the host's. Only "TLS" = 0 (or "false") is plain
// TCP; without the key, naming a certificate means TLS. "Config"/"ChaveAtualizacao" is the
// public key (64 hexadecimal digits) that client updates must be signed with; without it the
// program's own release key is trusted.
//
//   TClientConnectionConfig cfg;
//   cfg.Carregar(TClientConnectionConfig::ClientConnectionIniFileName());
//   while (cfg.TrySetNextHost(host)) { ... }
//   cfg.ReorderHosts();

#include <QString>
#include <QStringList>

class TClientConnectionConfig
{
public:
    static constexpr int DefaultPort = 8095;
    static constexpr int DefaultTimeoutMs = 120'000;

    // "ClientConnection.ini" beside the executable when it exists there, else in the user's
    // configuration folder (~/.config/Orbenta). An override set for tests wins.
    static QString ClientConnectionIniFileName();
    static void SetIniFileNameOverride(const QString &path);

    // Reads the file (an absent one reads as empty). An empty "Endereco" keeps the host list
    // as it was; every load starts the failover from the first host.
    void Carregar(const QString &path);

    // The next host with blanks trimmed; false when the list is exhausted. Empty entries (as
    // after a trailing ",") are skipped rather than tried as a host without a name.
    bool TrySetNextHost(QString &host);
    // The entry last tried moves to the front of "Endereco", written as it stood in the file;
    // nothing is written when the first entry answered.
    void ReorderHosts();

    const QStringList &Hosts() const { return m_hosts; }
    int Port() const { return m_port; }
    int Timeout() const { return m_timeout; }
    bool Tls() const { return m_tls; }
    const QString &CaFile() const { return m_caFile; }
    const QString &PinnedCertificateFile() const { return m_pinnedCertificateFile; }
    const QString &PeerVerifyName() const { return m_peerVerifyName; }
    // "ChaveAtualizacao" as written (trimmed); empty when the file names none.
    const QString &ChaveAtualizacao() const { return m_chaveAtualizacao; }
    const QString &Path() const { return m_path; }

private:
    QString m_path;
    QStringList m_hosts;
    int m_next = 0;
    int m_port = DefaultPort;
    int m_timeout = DefaultTimeoutMs;
    bool m_tls = false;
    QString m_caFile;
    QString m_pinnedCertificateFile;
    QString m_peerVerifyName;
    QString m_chaveAtualizacao;
};
