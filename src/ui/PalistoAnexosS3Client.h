#pragma once

// The attachment storage of the listener web service. The service hands out a pre-signed
// storage address per object ("attachment_services/upload|download" under "<base>/api/v1/");
// the bytes then travel straight to and from that address, without our key. Contracts and
// finance entries are stored GZIP-compressed under a name the service chooses; recordings go
// unchanged under their own name.
//
//   TPalistoAnexosS3Client client;
//   client.Configurar(taContratos, settings("PalistoAPIURL"), settings("PalistoAPIKey"));
//   const QString objeto = client.Salvar("/tmp/contrato.pdf", {});
//   client.Baixar(objeto, destino);
//
// A pre-signed address is a credential until it expires: it is logged without its query, and
// error texts never carry it. Downloads and their decompression are capped.

#include "base/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TRestClientOrbenta;

enum TTipoAnexo { taContratos, taLancamentos, taCensura };

struct TS3Info
{
    QString file_name;
    QString url;
};

// Told while the bytes of an object travel, on the thread that moves them; false cancels the
// transfer, which then ends with EAbort.
using TProgressoTransferencia = std::function<bool(qint64 feito, qint64 total)>;

class IPalistoAnexosS3Client
{
public:
    virtual ~IPalistoAnexosS3Client() = default;
    virtual void SetProgresso(TProgressoTransferencia) {}
    virtual QString EnviarParaS3(const QByteArray &conteudo, const QString &nomeArquivo) = 0;
    virtual void Configurar(TTipoAnexo tipo, const QString &url, const QString &chave) = 0;
    virtual QString Salvar(const QString &caminhoArquivo, const QString &nomeArquivo) = 0;
    virtual void Baixar(const QString &objeto, const QString &destino) = 0;
    virtual void Excluir(const QString &objeto) = 0;
};

class TPalistoAnexosS3Client : public IPalistoAnexosS3Client
{
public:
    // Caps of a download: the stored (compressed) bytes and the decompressed file.
    static constexpr qint64 MaxDownload = qint64(256) * 1024 * 1024;

    TPalistoAnexosS3Client();
    ~TPalistoAnexosS3Client() override;

    QString EnviarParaS3(const QByteArray &conteudo, const QString &nomeArquivo) override;
    void Configurar(TTipoAnexo tipo, const QString &url, const QString &chave) override;
    QString Salvar(const QString &caminhoArquivo, const QString &nomeArquivo) override;
    void Baixar(const QString &objeto, const QString &destino) override;
    void Excluir(const QString &objeto) override;
    void SetProgresso(TProgressoTransferencia progresso) override { m_progresso = std::move(progresso); }

    void setMaxDownload(qint64 bytes) { m_maxDownload = bytes; }
    void setMaxDescompactado(qint64 bytes) { m_maxDescompactado = bytes; }

    static QString Entidade(TTipoAnexo tipo);
    // The address without its query and fragment, as it may be logged.
    static QString UrlSemConsulta(const QString &url);

private:
    TRestClientOrbenta &Rest();
    void ValidarConexao() const;
    QString UrlServico(const QString &operacao, const QString &objeto) const;
    TS3Info ObterUrl(const QString &metodo, const QString &objeto);

    TTipoAnexo m_tipo = taContratos;
    QString m_url;
    QString m_chave;
    std::unique_ptr<TRestClientOrbenta> m_rest;
    qint64 m_maxDownload = MaxDownload;
    qint64 m_maxDescompactado;
    TProgressoTransferencia m_progresso;
};
