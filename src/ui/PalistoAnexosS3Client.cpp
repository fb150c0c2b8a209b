/*
 * Moves attachments to and from object storage in two steps: an authorised REST call obtains a
 * pre-signed address, then curl carries the bytes there. Configurar has to come first, because the
 * type, base address and key it stores shape the later requests. Salvar compresses unless the type
 * is taCensura and Baixar decides by the same test, so an object must be read under the type it
 * was saved with. An EError raised in Salvar, Baixar or Excluir is logged and raised again as
 * EExpectedError with the operation named in its text.
 */
#include "PalistoAnexosS3Client.h"

#include "ZipUtils.h"

#include "core/Abort.h"
#include "core/Curl.h"
#include "core/Logging.h"
#include "core/RestClient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

namespace {

QString codigoInvalido(int codigo)
{
    return QStringLiteral("Código de resposta inválido: %1").arg(codigo);
}

// State shared between transferir and writeBody. The overflow flag lets transferir tell a body
// over the cap from other write failures, which curl reports with the same code.
struct TSink
{
    QByteArray *body;
    qint64 max;
    bool overflow = false;
};

// curl calls this for each piece of the body and stops the transfer when fewer bytes are taken
// than were offered. The piece that would pass the cap is dropped whole. With max 10 and 8 bytes
// held, a piece of 2 is kept and a piece of 3 ends the transfer.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const size_t n = size * count;
    if (sink->body->size() + qint64(n) > sink->max) {
        sink->overflow = true;
        return 0;
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

// One transfer to a pre-signed address: no key, no redirects, a capped body. Error texts name
// the address without its query.
int progressoCurl(void *user, curl_off_t baixarTotal, curl_off_t baixado, curl_off_t enviarTotal, curl_off_t enviado)
{
    const auto *progresso = static_cast<const TProgressoTransferencia *>(user);
    // curl reports both directions in one call, and a known upload total marks a PUT with content.
    // Otherwise the download counters are passed on, with a total of 0 while the length is
    // unknown.
    const bool envio = enviarTotal > 0;
    // curl stops on a non-zero return, so the callback's false has to become 1.
    return (*progresso)(envio ? enviado : baixado, envio ? enviarTotal : baixarTotal) ? 0 : 1;
}

// Blocks until the transfer ends and returns the body of a 200 reply. Only "PUT" sends corpo;
// another metodo value does a plain GET.
QByteArray transferir(const QString &metodo, const QString &url, const QByteArray &corpo, qint64 max,
                      const TProgressoTransferencia &progresso)
{
    TLog::Instance().LogValue(QStringLiteral("URL"), TPalistoAnexosS3Client::UrlSemConsulta(url));
    TCurlEasy curl;
    CURL *h = curl.handle();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
    // Together with the next line this ends a transfer that stays below 1 byte per second for 300
    // seconds, so a slow one that still moves is not cut off by it.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 300L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Orbenta");
    TCurlList headers;
    // A name with no value removes the header curl would add itself; with it, a larger upload
    // could wait for a "100 Continue" reply before sending its body.
    headers.append("Expect:");
    if (metodo == QLatin1String("PUT")) {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
        // curl keeps this pointer without copying the data, so corpo must live until
        // curl_easy_perform returns. The size is given separately because the content may hold
        // zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
        headers.append("Content-Type: application/octet-stream");
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    QByteArray body;
    TSink sink{&body, max};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // curl leaves progress reports off by default, and they stay off without a callback, since
    // calling an empty std::function would throw.
    if (progresso) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progressoCurl);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progresso);
    }
    const CURLcode code = curl_easy_perform(h);
    // A cancel and an overflow both reach here as curl errors too, so they are tested before the
    // general check to keep their own outcome.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        Abort();
    if (sink.overflow)
        throw EValidationError(QStringLiteral("O anexo excede o limite de %1 bytes.").arg(max));
    if (code != CURLE_OK)
        throw EExpectedError(
            QStringLiteral("Falha na comunicação com %1: %2")
                .arg(TPalistoAnexosS3Client::UrlSemConsulta(url), QString::fromUtf8(curl_easy_strerror(code))));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Other success codes, such as 204, are refused as well.
    if (status != 200)
        throw EValidationError(codigoInvalido(int(status)));
    return body;
}

} // namespace

TPalistoAnexosS3Client::TPalistoAnexosS3Client() : m_maxDescompactado(TZipUtils::MaxDescompactado) {}

// Defined here because the header only forward-declares TRestClientOrbenta, and unique_ptr needs
// the complete type to delete it.
TPalistoAnexosS3Client::~TPalistoAnexosS3Client() = default;

// The name the service expects in its "entity" parameter. Without a default case the compiler can
// warn about a new enumerator left out; a value outside the enum reaches the throw.
QString TPalistoAnexosS3Client::Entidade(TTipoAnexo tipo)
{
    switch (tipo) {
    case taContratos: return QStringLiteral("contracts");
    case taLancamentos: return QStringLiteral("transactions");
    case taCensura: return QStringLiteral("recordings");
    }
    throw EValidationError(QStringLiteral("Tipo de anexo inválido!"));
}

QString TPalistoAnexosS3Client::UrlSemConsulta(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

void TPalistoAnexosS3Client::Configurar(TTipoAnexo tipo, const QString &url, const QString &chave)
{
    // Called only for its check: an invalid type throws before a member changes, so the earlier
    // settings stay whole.
    Entidade(tipo);
    m_tipo = tipo;
    m_url = url.trimmed();
    // UrlServico adds its own slash, so a base ending in "//" loses both here.
    while (m_url.endsWith(u'/'))
        m_url.chop(1);
    m_chave = chave.trimmed();
}

void TPalistoAnexosS3Client::ValidarConexao() const
{
    if (m_url.isEmpty() || m_chave.isEmpty())
        throw EValidationError(QStringLiteral("Dados de conexão com API Palisto em branco"));
}

// Creates the client on the first request and reuses it for the later ones.
TRestClientOrbenta &TPalistoAnexosS3Client::Rest()
{
    if (!m_rest)
        m_rest = TRestClientConfigurador::NovoRestClient();
    return *m_rest;
}

// For taCensura, "download" and "a b.mp3" the address ends in
// "download?entity=recordings&filename=a%20b.mp3". The four values go into one arg() call, which
// replaces them in a single pass; chained calls could take the "%20" of an encoded name for a
// place marker.
QString TPalistoAnexosS3Client::UrlServico(const QString &operacao, const QString &objeto) const
{
    // Both values are percent-encoded: an object name cannot add or change a parameter.
    return QStringLiteral("%1/api/v1/attachment_services/%2?entity=%3&filename=%4")
        .arg(m_url, operacao, QString::fromLatin1(QUrl::toPercentEncoding(Entidade(m_tipo))),
             QString::fromLatin1(QUrl::toPercentEncoding(objeto)));
}

// Here metodo is the service operation, "upload" or "download", not the HTTP verb, which is GET
// for both.
TS3Info TPalistoAnexosS3Client::ObterUrl(const QString &metodo, const QString &objeto)
{
    ValidarConexao();
    TRestRequest request;
    request.method = TRestMethod::Get;
    request.url = UrlServico(metodo, objeto);
    request.authorization = QStringLiteral("Bearer ") + m_chave;
    TLog::Instance().LogValue(QStringLiteral("URL"), request.url);
    TRestResponse response;
    try {
        response = Rest().execute(request);
    } catch (const ERestHttpError &e) {
        throw EValidationError(codigoInvalido(e.code()));
    }
    if (response.code != 200)
        throw EValidationError(codigoInvalido(response.code));
    const QJsonObject json = response.json().object();
    // A field that is missing or not a string becomes an empty string, which the check below
    // rejects.
    TS3Info info{json.value(QLatin1String("file_name")).toString(), json.value(QLatin1String("url")).toString()};
    TLog::Instance().LogValue(QStringLiteral("Método"), metodo);
    TLog::Instance().LogValue(QStringLiteral("file_name"), info.file_name);
    if (info.url.isEmpty() || info.file_name.isEmpty())
        throw EValidationError(QStringLiteral("Não foi possível obter a URL %1 do arquivo.").arg(metodo));
    return info;
}

QString TPalistoAnexosS3Client::EnviarParaS3(const QByteArray &conteudo, const QString &nomeArquivo)
{
    const TS3Info info = ObterUrl(QStringLiteral("upload"), nomeArquivo);
    // The 1 MB cap applies to the storage's reply, not to the content sent.
    transferir(QStringLiteral("PUT"), info.url, conteudo, 1024 * 1024, m_progresso);
    // The service's name is returned, not nomeArquivo, because it may differ and is the one Baixar
    // and Excluir need.
    return info.file_name;
}

QString TPalistoAnexosS3Client::Salvar(const QString &caminhoArquivo, const QString &nomeArquivo)
{
    try {
        QFile f(caminhoArquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EValidationError(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
        const QByteArray bytes = f.readAll();
        if (m_tipo == taCensura) {
            ORBENTA_ASSERT(!caminhoArquivo.isEmpty() && !nomeArquivo.isEmpty());
            return EnviarParaS3(bytes, nomeArquivo);
        }
        QByteArray compactado;
        TZipUtils::CompactarStream(bytes, compactado);
        // nomeArquivo is ignored on this path; the empty name leaves the choice to the service.
        return EnviarParaS3(compactado, QString());
    } catch (const EAbort &) {
        throw; // cancelled by the user: nothing to tell
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao anexar arquivo"), e);
        throw EExpectedError(QStringLiteral("Erro ao anexar arquivo: %1").arg(e.message()));
    }
}

void TPalistoAnexosS3Client::Baixar(const QString &objeto, const QString &destino)
{
    try {
        const TS3Info info = ObterUrl(QStringLiteral("download"), objeto);
        // m_maxDownload limits the stored bytes and m_maxDescompactado what they expand to, as a
        // small body can grow far past the first cap. A recording meets only the first.
        const QByteArray corpo = transferir(QStringLiteral("GET"), info.url, {}, m_maxDownload, m_progresso);
        QByteArray bytes;
        if (m_tipo == taCensura)
            bytes = corpo;
        else if (!TZipUtils::DescompactarStream(corpo, bytes, m_maxDescompactado))
            throw EValidationError(QStringLiteral("Erro ao descompactar anexo."));
        // The target appears whole or not at all.
        QSaveFile f(destino);
        // The order matters: after a failed or short write, commit() is not reached and QSaveFile
        // discards its temporary file.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw EValidationError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(f.errorString()));
    } catch (const EAbort &) {
        throw; // cancelled by the user: nothing to tell
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao baixar anexo"), e);
        throw EExpectedError(QStringLiteral("Erro ao baixar anexo: %1").arg(e.message()));
    }
}

// Goes through the service alone, with the key; no pre-signed address is requested and the
// progress callback is not used.
void TPalistoAnexosS3Client::Excluir(const QString &objeto)
{
    try {
        ValidarConexao();
        TRestRequest request;
        request.method = TRestMethod::Delete;
        request.url = UrlServico(QStringLiteral("delete"), objeto);
        request.authorization = QStringLiteral("Bearer ") + m_chave;
        TLog::Instance().LogValue(QStringLiteral("URL"), request.url);
        TRestResponse response;
        try {
            response = Rest().execute(request);
        } catch (const ERestHttpError &e) {
            // The outer catch adds the context to this text: a 404 is reported as the deletion
            // error followed by the response code.
            throw EValidationError(codigoInvalido(e.code()));
        }
        if (response.code != 200)
            throw EValidationError(codigoInvalido(response.code));
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao excluir anexo"), e);
        throw EExpectedError(QStringLiteral("Erro ao excluir anexo: %1").arg(e.message()));
    }
}
