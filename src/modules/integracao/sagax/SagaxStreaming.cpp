/*
 * Asks a web service for the playable address of one content code. ObterUrl sends the XML that
 * Envelope builds, hands the answer to LerResposta and checks the resulting address before
 * returning it. HTTP errors that carry a body take the same path as normal answers, so the
 * service's own fault text can reach the user. Failures go through sagaxFalha, which puts one
 * common prefix before the reason, except for an empty result, which has its own message.
 */
#include "SagaxStreaming.h"

#include "core/RestClient.h"

#include "base/Exceptions.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

const char *const sagaxSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";

struct TSagaxXmlDoc
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using TSagaxDocPtr = std::unique_ptr<xmlDoc, TSagaxXmlDoc>;

const xmlChar *sagaxX(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

// The first element of this local name below `no`, in document order.
xmlNode *sagaxBuscar(xmlNode *no, const char *nome)
{
    // Walks the siblings from the starting node and goes down into each one's children before
    // moving to the next. A null start skips the loop and returns null, so callers may pass the
    // children of an empty element.
    for (xmlNode *n = no; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, sagaxX(nome)) == 0)
            return n;
        if (xmlNode *achado = sagaxBuscar(n->children, nome))
            return achado;
    }
    return nullptr;
}

QString sagaxTexto(xmlNode *no)
{
    // Gathers the text of the node and its descendants in a newly allocated buffer, which must be
    // released with xmlFree after the QString has copied it.
    xmlChar *t = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return texto;
}

[[noreturn]] void sagaxFalha(const QString &motivo)
{
    throw EValidationError(QStringLiteral("Erro ao obter URL para reprodução do conteúdo: ") + motivo);
}

} // namespace

QByteArray TSagaxStreaming::Envelope(const QString &codigoMaterial)
{
    TSagaxDocPtr doc(xmlNewDoc(sagaxX("1.0")));
    xmlNode *envelope = xmlNewNode(nullptr, sagaxX("Envelope"));
    xmlNs *soap = xmlNewNs(envelope, sagaxX(sagaxSoapNs), sagaxX("soap"));
    xmlSetNs(envelope, soap);
    xmlDocSetRootElement(doc.get(), envelope);
    xmlNode *body = xmlNewChild(envelope, soap, sagaxX("Body"), nullptr);
    xmlNode *op = xmlNewChild(body, nullptr, sagaxX("GetUrlStreaming"), nullptr);
    const QByteArray ns = Namespace.toUtf8();
    // A child created without a namespace inherits its parent's, here the SOAP one. The operation
    // therefore gets its own default namespace, which codigoMaterial then shares through op->ns.
    xmlSetNs(op, xmlNewNs(op, sagaxX(ns.constData()), nullptr));
    // xmlNewTextChild escapes the text.
    const QByteArray codigo = codigoMaterial.toUtf8();
    xmlNewTextChild(op, op->ns, sagaxX("codigoMaterial"), sagaxX(codigo.constData()));
    xmlChar *saida = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8");
    // Copies the dump, so libxml2's buffer can be freed before returning.
    const QByteArray bytes(reinterpret_cast<const char *>(saida), tamanho);
    xmlFree(saida);
    return bytes;
}

QString TSagaxStreaming::LerResposta(const QByteArray &resposta)
{
    // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading, no network.
    TSagaxDocPtr doc(xmlReadMemory(resposta.constData(), int(resposta.size()), "resposta.xml", "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        sagaxFalha(QStringLiteral("resposta inválida do serviço."));
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    // Looked for before the result, so a fault is reported with its own text rather than as an
    // invalid answer.
    if (xmlNode *falha = sagaxBuscar(raiz, "Fault")) {
        xmlNode *texto = sagaxBuscar(falha->children, "faultstring");
        sagaxFalha(texto ? sagaxTexto(texto).trimmed() : QStringLiteral("falha do serviço."));
    }
    xmlNode *resultado = sagaxBuscar(raiz, "GetUrlStreamingResult");
    if (!resultado)
        sagaxFalha(QStringLiteral("resposta inválida do serviço."));
    return sagaxTexto(resultado).trimmed();
}

QUrl TSagaxStreaming::ObterUrl(const QString &servico, const QString &codigoMaterial, int limiteMs)
{
    TRestClientOrbenta cliente;
    cliente.setTimeouts(limiteMs, limiteMs, limiteMs);
    // Caps the whole call as well; the separate limits set above could otherwise add up to more
    // than limiteMs.
    cliente.setTotalTimeout(limiteMs);
    cliente.setMaxResponseBytes(1024 * 1024);
    TRestRequest pedido;
    pedido.method = TRestMethod::Post;
    pedido.url = servico;
    pedido.contentType = QStringLiteral("text/xml; charset=utf-8");
    pedido.accept = QStringLiteral("text/xml");
    pedido.headers.append(
        {QByteArrayLiteral("SOAPAction"), '"' + (Namespace + QStringLiteral("/GetUrlStreaming")).toUtf8() + '"'});
    pedido.body = Envelope(codigoMaterial);
    QByteArray resposta;
    try {
        resposta = cliente.execute(pedido).body;
    } catch (const ERestHttpError &e) {
        // A SOAP fault comes with status 500 and its text in the body.
        resposta = e.body();
        // Without a body there is no fault to read, so the HTTP error's message is used. An
        // exception thrown in this handler is not caught by the next one, so the prefix is added
        // only once.
        if (resposta.isEmpty())
            sagaxFalha(e.message());
    } catch (const EError &e) {
        sagaxFalha(e.message());
    }
    const QString endereco = LerResposta(resposta);
    if (endereco.isEmpty())
        throw EValidationError(QStringLiteral("Conteúdo não disponível!"));
    // Strict parsing rejects malformed addresses instead of repairing them. The checks below also
    // need a host, so text with the right scheme but no host is refused.
    const QUrl url(endereco, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QStringLiteral("http") && esquema != QStringLiteral("https"))
        || url.host().isEmpty())
        sagaxFalha(QStringLiteral("endereço de reprodução não é http nem https: ") + endereco);
    return url;
}
