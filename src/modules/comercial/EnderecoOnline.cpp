/*
 * Looks up a postal code over HTTP and reads the XML answer into an address. Buscar checks the
 * digits, takes a copy of the replaceable host and fetch functions, builds the URL, gets the page
 * and hands it to LerResposta. Those two functions are the only shared state and sit behind one
 * mutex. Failures after the digit check are logged and raised again as a single message for the
 * user.
 */
#include "EnderecoOnline.h"

#include "ClienteRegras.h"

#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/RestClient.h"

#include "base/Exceptions.h"

#include <QMutex>
#include <QXmlStreamReader>

namespace {

// An empty function stands for the default: the setting for the host, HTTP for the page. The mutex
// guards both.
struct TEnderecoOnlineServico
{
    QMutex mutex;
    TEnderecoOnline::TFonteURL fonte;
    TEnderecoOnline::TBuscaPagina busca;
};

// Made on first use and kept for the process.
TEnderecoOnlineServico &enderecoOnlineServico()
{
    static TEnderecoOnlineServico servico;
    return servico;
}

// A setting that is absent, empty or only spaces falls back to the declared default.
QString enderecoOnlineUrlPadrao()
{
    TParamManager &m = GetParamManager();
    if (m.HasParam(TEnderecoOnline::ChaveURL)) {
        const QString url = m.GetParamValue(TEnderecoOnline::ChaveURL).toString().trimmed();
        if (!url.isEmpty())
            return url;
    }
    // Relies on the host being the first entry of declaracoes(); a declaration put before it would
    // become the fallback host.
    return TEnderecoOnline::declaracoes().front().defaultValue.toString();
}

QByteArray enderecoOnlineBuscarHttp(const QString &url)
{
    TRestClientOrbenta client;
    client.setErrorHandler({});
    client.setTimeouts(TEnderecoOnline::TempoLimiteMs, TEnderecoOnline::TempoLimiteMs, TEnderecoOnline::TempoLimiteMs);
    // LerResposta checks the same bound again, which also covers pages from a replaced fetch
    // function.
    client.setMaxResponseBytes(TEnderecoOnline::TamanhoMaximo);
    client.setFollowRedirects(true);
    TRestRequest request;
    request.url = url;
    request.accept = QStringLiteral("application/xml, text/xml");
    return client.execute(request).body;
}

} // namespace

const QString TEnderecoOnline::ChaveURL = QStringLiteral("CEPServicoURL");

QList<TSettingDeclaration> TEnderecoOnline::declaracoes()
{
    return {{ChaveURL, QStringLiteral("https://viacep.com.br"), TSettingStorage::Remote, TSettingScope::Installation,
             false}};
}

// Passing an empty function brings the default back. A search already under way goes on with the
// copy it took.
void TEnderecoOnline::SetFonteURL(TFonteURL fonte)
{
    QMutexLocker lock(&enderecoOnlineServico().mutex);
    enderecoOnlineServico().fonte = std::move(fonte);
}

void TEnderecoOnline::SetBuscaPagina(TBuscaPagina busca)
{
    QMutexLocker lock(&enderecoOnlineServico().mutex);
    enderecoOnlineServico().busca = std::move(busca);
}

// Fills a local address, so an exception leaves the caller with nothing half read. Elements with
// other names are skipped, and a missing one leaves its field empty.
TEndereco TEnderecoOnline::LerResposta(const QByteArray &xml)
{
    // Exactly 65,536 bytes still pass.
    if (xml.size() > TamanhoMaximo)
        throw EValidationError(QStringLiteral("Resposta maior que %1 bytes.").arg(TamanhoMaximo));
    QXmlStreamReader reader(xml);
    // Nothing outside the document is ever read, and no entity of the document's own is expanded:
    // a DTD is refused before it could declare one.
    reader.setEntityResolver(nullptr);
    TEndereco e;
    bool raiz = false;
    bool versao = false;
    int profundidade = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // The version comes from the XML declaration; an answer without one leaves versao false
        // and is refused at the end.
        case QXmlStreamReader::StartDocument: versao = reader.documentVersion() == u"1.0"; break;
        case QXmlStreamReader::DTD: throw EValidationError(QStringLiteral("Resposta com DTD recusada."));
        case QXmlStreamReader::EntityReference:
            throw EValidationError(QStringLiteral("Resposta com entidade recusada."));
        case QXmlStreamReader::StartElement: {
            ++profundidade;
            if (profundidade == 1) {
                if (reader.name() != u"xmlcep")
                    throw EValidationError(QStringLiteral("Resposta sem o elemento xmlcep."));
                raiz = true;
                break;
            }
            if (profundidade > 2)
                throw EValidationError(QStringLiteral("Resposta com elementos inesperados."));
            const QString nome = reader.name().toString();
            // This call also consumes the closing tag, so the EndElement case never sees it and
            // the depth is lowered by hand. For an xmlcep holding one uf, the depth goes 1, 2,
            // back to 1 here, and 0 at the root's end. A nested element puts the reader in error,
            // which ends the loop.
            const QString valor = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            --profundidade;
            if (nome == u"logradouro")
                e.Logradouro = valor;
            else if (nome == u"bairro")
                e.Bairro = valor;
            else if (nome == u"localidade")
                e.Cidade = valor;
            else if (nome == u"uf")
                e.UF = valor;
            else if (nome == u"erro")
                throw EValidationError(QStringLiteral("CEP não encontrado."));
            break;
        }
        case QXmlStreamReader::EndElement: --profundidade; break;
        default: break;
        }
    }
    // A cut-off or malformed document also ends the loop, so the error is tested before the fields
    // are trusted as complete.
    if (reader.hasError())
        throw EValidationError(QStringLiteral("XML inválido: %1").arg(reader.errorString()));
    if (!versao || !raiz)
        throw EValidationError(QStringLiteral("Resposta não é um documento xmlcep 1.0."));
    return e;
}

void TEnderecoOnline::Buscar(const QString &cep, TEndereco &endereco)
{
    const QString digitos = TClienteRegras::Digitos(cep);
    // "01310-100" becomes "01310100" and passes. This error is raised outside the try block, so it
    // reaches the caller unlogged and with its own text.
    if (digitos.size() != 8)
        throw EValidationError(QStringLiteral("CEP inválido: \"%1\"").arg(cep));
    TFonteURL fonte;
    TBuscaPagina busca;
    {
        // The functions are copied under the lock and called after it is released, so a slow
        // request does not hold up other threads.
        QMutexLocker lock(&enderecoOnlineServico().mutex);
        fonte = enderecoOnlineServico().fonte;
        busca = enderecoOnlineServico().busca;
    }
    try {
        QString base = fonte ? fonte() : enderecoOnlineUrlPadrao();
        // Trailing slashes come off because the path starts with its own; a host saved with one
        // would otherwise give "//ws/".
        while (base.endsWith(u'/'))
            base.chop(1);
        const QString url = base + QStringLiteral("/ws/%1/xml/").arg(digitos);
        const QByteArray pagina = busca ? busca(url) : enderecoOnlineBuscarHttp(url);
        // Assigned only once the whole answer has been read, so on failure the caller's address
        // keeps its values.
        endereco = LerResposta(pagina);
    } catch (const EError &e) {
        TLog::Instance().LogError(
            QStringLiteral("TEnderecoOnline.TratarError: %1: %2").arg(e.className(), e.message()));
        throw EExpectedError(QStringLiteral("Não foi possível consultar o CEP \"%1\" | Verifique a conexão da sua "
                                            "máquina com a Internet.\n\n%2: %3")
                                 .arg(cep, e.className(), e.message()));
    }
}
