/*
 * Sends signed documents, events and status queries to the tax authority over SOAP and turns the
 * answers into plain structs. The three sending methods follow the same path: Envelope wraps the
 * message, postar finds the address and posts it, and a reader takes the answer apart. Nothing is
 * kept between calls; the certificate, state and environment arrive with each one. The second
 * argument of ENFComComunicacao is false when the request never got going, and true when an answer
 * arrived or a timed-out request had already sent part of its body.
 */
#include "NFComWebService.h"

#include "NFComAssinatura.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <curl/curl.h>
#include <zlib.h>

namespace {

const QString kWsdl = QStringLiteral("http://www.portalfiscal.inf.br/nfcom/wsdl/");

// The SOAP method of each service, as the WSDLs name it.
QString metodo(const QString &servico)
{
    if (servico == QLatin1String("NFComRecepcao"))
        return QStringLiteral("nfcomRecepcao");
    if (servico == QLatin1String("NFComConsulta"))
        return QStringLiteral("nfcomConsultaNF");
    if (servico == QLatin1String("NFComStatusServico"))
        return QStringLiteral("nfcomStatusServicoNF");
    // Any other service name ends up here, so a new service needs its own branch above.
    return QStringLiteral("nfcomRecepcaoEvento");
}

// curl treats a return other than the size it offered as a write error and aborts the transfer.
size_t acumular(char *dados, size_t tamanho, size_t n, void *destino)
{
    static_cast<QByteArray *>(destino)->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

// The throws before curl_easy_init have nothing to release, and the later ones come after the
// cleanup. Keep new exits out of the stretch between, or free the handle and header list first.
QByteArray postar(const TNFComConexao &c, const QString &servico, const QByteArray &corpo)
{
    const QString url = c.endereco ? c.endereco(servico) : TNFComWebService::Endereco(servico, c.uf, c.tpAmb);
    // Refuses other schemes before a handle exists, with a message that shows the address;
    // CURLOPT_PROTOCOLS_STR repeats the limit inside curl.
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw ENFComComunicacao(QStringLiteral("Endereço do web service da NFCom inválido: %1").arg(url), false);
    CURL *h = curl_easy_init();
    if (!h)
        throw ENFComComunicacao(QStringLiteral("Não foi possível iniciar a conexão com a SEFAZ."), false);
    char erro[CURL_ERROR_SIZE] = {};
    QByteArray resposta;
    const QByteArray urlBytes = url.toUtf8();
    // SOAP 1.2 carries the action as a parameter of Content-Type rather than in a SOAPAction
    // header. For NFComRecepcao it ends in "NFComRecepcao/nfcomRecepcao".
    const QByteArray acao = "Content-Type: application/soap+xml; charset=utf-8; action=\""
                            + (kWsdl + servico + u'/' + metodo(servico)).toUtf8() + '"';
    curl_slist *cabecalhos = curl_slist_append(nullptr, acao.constData());
    curl_blob certificado{const_cast<char *>(c.pkcs12.constData()), size_t(c.pkcs12.size()), CURL_BLOB_COPY};
    const QByteArray ca = c.caArquivo.toLocal8Bit();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl does not copy this body, so corpo has to live until curl_easy_perform returns. The
    // explicit size spares it from measuring the text.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the server certificate to carry the host name being called.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file of its own the connection uses curl's default certificates.
    if (!ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, &certificado);
    curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(h, CURLOPT_KEYPASSWD, c.senha.constData());
    // This limit covers the whole transfer, connecting included, so the equal connect limit below
    // does not add to the wait.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(c.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(c.timeoutMs));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, acumular);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    const CURLcode rc = curl_easy_perform(h);
    long http = 0, enviado = 0;
    // Must be read before curl_easy_cleanup destroys the handle. The code stays 0 when no answer
    // came.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &http);
    curl_off_t bytesEnviados = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &bytesEnviados);
    enviado = long(bytesEnviados);
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(h);
    // Once part of the body has gone out, the authority may have received the message although no
    // answer came back, so the flag depends on the bytes sent.
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw ENFComComunicacao(
            QStringLiteral("A SEFAZ não respondeu em %1 ms (%2).").arg(c.timeoutMs).arg(QString::fromUtf8(erro)),
            enviado > 0);
    // curl may leave the buffer empty; the general text for the code is used then.
    if (rc != CURLE_OK)
        throw ENFComComunicacao(QStringLiteral("Falha na comunicação com a SEFAZ: %1")
                                    .arg(QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc))),
                                false);
    // The body of such an answer is dropped, so the readers that take the result of postar see
    // only what came with a 200.
    if (http != 200)
        throw ENFComComunicacao(QStringLiteral("A SEFAZ respondeu com o código HTTP %1.").arg(http), true);
    return resposta;
}

// A SOAP fault of an answer, as the communication failure it is.
void recusarFalha(const QByteArray &xml)
{
    QXmlStreamReader x(xml);
    bool falha = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // Text counts only after a Fault has begun, so an element of that name elsewhere does not
        // raise an error.
        if (x.name() == QLatin1String("Fault"))
            falha = true;
        else if (falha && x.name() == QLatin1String("Text"))
            throw ENFComComunicacao(QStringLiteral("A SEFAZ recusou a mensagem: %1").arg(x.readElementText()), true);
    }
    // Reached when the fault had no Text, or the answer broke off before it.
    if (falha)
        throw ENFComComunicacao(QStringLiteral("A SEFAZ recusou a mensagem: "), true);
}

} // namespace

// Reads the table in one pass, remembering the last state and environment seen, so each service
// address must come after the sigla and environment it belongs to.
QString TNFComWebService::Endereco(const QString &servico, const QString &uf, int tpAmb)
{
    // The table holds the authorising states; a state without its own entry uses SVRS.
    QXmlStreamReader r(TNFComSchema::Arquivo(QStringLiteral("wsnfcom_1.00_mod62.xml")));
    QString sigla, ambiente, achado, svrs;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QString nome = r.name().toString();
        if (nome == QLatin1String("sigla"))
            sigla = r.readElementText().trimmed();
        else if (nome == QLatin1String("homologacao") || nome == QLatin1String("producao"))
            ambiente = nome;
        else if (nome == servico) {
            // Read before the environment is checked, which also moves the reader past the element
            // in either case.
            const QString url = r.readElementText().trimmed();
            // Only 1 selects production; any other tpAmb uses homologation.
            if (ambiente != (tpAmb == 1 ? QLatin1String("producao") : QLatin1String("homologacao")))
                continue;
            if (sigla.compare(uf, Qt::CaseInsensitive) == 0)
                achado = url;
            else if (sigla == QLatin1String("SVRS"))
                svrs = url;
        }
    }
    // The fallback is chosen after the full pass, because the SVRS entry may stand before or after
    // the state's own.
    const QString url = achado.isEmpty() ? svrs : achado;
    if (url.isEmpty())
        throw EValidationError(QStringLiteral("Web service %1 da NFCom não encontrado para a UF %2.").arg(servico, uf));
    return url;
}

// The table is keyed by the environment number and then by the state in capitals. Unlike Endereco
// there is no fallback state: a missing entry throws. An empty assinatura leaves the sign
// parameter out.
QString TNFComWebService::UrlQRCode(const QString &uf, int tpAmb, const QString &chave, const QString &assinatura)
{
    const QJsonObject tabela = QJsonDocument::fromJson(TNFComSchema::Arquivo(QStringLiteral("uri_consulta_nfcom.json")))
                                   .object()
                                   .value(QString::number(tpAmb))
                                   .toObject();
    const QString base = tabela.value(uf.toUpper()).toString();
    if (base.isEmpty())
        throw EValidationError(QStringLiteral("URL de consulta da NFCom não encontrada para a UF %1.").arg(uf));
    QString url = base + QStringLiteral("?chNFCom=") + chave + QStringLiteral("&tpAmb=") + QString::number(tpAmb);
    if (!assinatura.isEmpty())
        url += QStringLiteral("&sign=") + assinatura;
    return url;
}

QByteArray TNFComWebService::Compactar(const QByteArray &dados)
{
    z_stream z{};
    // 15 is the largest window, 32 KB, and adding 16 asks zlib for a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOrbentaError(QStringLiteral("Não foi possível compactar a NFCom."));
    // deflateBound depends on the settings above, so it comes after the init. It gives room for
    // the worst case, which lets a single deflate call with Z_FINISH complete the stream.
    QByteArray saida(qsizetype(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = deflate(&z, Z_FINISH);
    // total_out holds the real length; the array is cut to it before the result is checked.
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw EOrbentaError(QStringLiteral("Não foi possível compactar a NFCom."));
    return saida;
}

// Failures give an empty array instead of an exception, so callers cannot tell them from
// compressed empty data.
QByteArray TNFComWebService::Descompactar(const QByteArray &gzip)
{
    z_stream z{};
    // Adding 32 makes zlib detect by itself whether the header is gzip or zlib.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        return {};
    QByteArray saida;
    char bloco[16384];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip.constData()));
    z.avail_in = uInt(gzip.size());
    int rc = Z_OK;
    // Each pass yields up to 16384 bytes. Input that is cut short or empty stops making progress,
    // inflate returns Z_BUF_ERROR, and the loop ends without Z_STREAM_END.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco, qsizetype(sizeof bloco - z.avail_out));
        // Limits how much memory a small input can expand into. Leaving while output is still
        // pending keeps rc at Z_OK, so the result is empty rather than a cut document.
        if (saida.size() > 16 * 1024 * 1024)
            break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? saida : QByteArray();
}

// The message goes in as raw XML, unescaped, so it must be well formed and come without its
// declaration. NFComRecepcao alone carries it as gzip in base64.
QByteArray TNFComWebService::Envelope(const QString &servico, const QByteArray &mensagem)
{
    const QByteArray ns = (kWsdl + servico).toUtf8();
    const QByteArray conteudo = servico == QLatin1String("NFComRecepcao") ? Compactar(mensagem).toBase64() : mensagem;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap12:Body><nfcomDadosMsg xmlns=\""
           + ns + "\">" + conteudo + "</nfcomDadosMsg></soap12:Body></soap12:Envelope>";
}

// The same tags occur at two levels: outside protNFCom they describe the answer, inside it the
// document. With cStat 104 outside and 100 inside, r.cStat is 104 and r.cStatProt is 100.
TNFComResposta TNFComWebService::LerResposta(const QByteArray &xml)
{
    TNFComResposta r;
    r.xml = xml;
    QXmlStreamReader x(xml);
    bool noProtocolo = false, falha = false;
    QString textoFalha;
    qint64 inicioProt = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("protNFCom") && inicioProt >= 0) {
            r.protocoloXml = xml.mid(inicioProt, x.characterOffset() - inicioProt);
            noProtocolo = false;
            continue;
        }
        if (!x.isStartElement())
            continue;
        // A view into the reader's own buffer: do not use it after readElementText has moved the
        // reader on.
        const QStringView nome = x.name();
        if (nome == QLatin1String("procEventoNFCom")) {
            // The events of a status query are read by LerRespostaEvento.
            x.skipCurrentElement();
            continue;
        }
        if (nome == QLatin1String("Fault")) {
            falha = true;
        } else if (falha && nome == QLatin1String("Text")) {
            textoFalha = x.readElementText();
        } else if (nome == QLatin1String("protNFCom")) {
            noProtocolo = true;
            // The offset after the start tag: back to its '<'.
            inicioProt = xml.lastIndexOf("<", x.characterOffset() - 1);
        } else if (nome == QLatin1String("cStat")) {
            (noProtocolo ? r.cStatProt : r.cStat) = x.readElementText().trimmed().toInt();
        } else if (nome == QLatin1String("xMotivo")) {
            (noProtocolo ? r.xMotivoProt : r.xMotivo) = x.readElementText().trimmed();
        } else if (noProtocolo && nome == QLatin1String("nProt")) {
            r.nProt = x.readElementText().trimmed();
        } else if (noProtocolo && nome == QLatin1String("chNFCom")) {
            r.chNFCom = x.readElementText().trimmed();
        } else if (noProtocolo && nome == QLatin1String("dhRecbto")) {
            r.dhRecbto = QDateTime::fromString(x.readElementText().trimmed(), Qt::ISODate);
        }
    }
    // Tested before the status, because a fault carries no cStat and would otherwise be reported
    // as an unreadable answer, losing its text.
    if (falha)
        throw ENFComComunicacao(QStringLiteral("A SEFAZ recusou a mensagem: %1").arg(textoFalha), true);
    // toInt turns a cStat that is not a number into 0, which is refused here together with
    // malformed XML.
    if (x.hasError() || r.cStat == 0)
        throw ENFComComunicacao(QStringLiteral("Resposta da SEFAZ ilegível."), true);
    return r;
}

// Cutting the declaration does not disturb the signature, which covers infNFCom and not the start
// of the document.
TNFComResposta TNFComWebService::Enviar(const TNFComConexao &c, const QByteArray &nfcomAssinada)
{
    QByteArray documento = nfcomAssinada;
    if (documento.startsWith("<?xml"))
        documento = documento.mid(documento.indexOf("?>") + 2);
    return LerResposta(
        postar(c, QStringLiteral("NFComRecepcao"), Envelope(QStringLiteral("NFComRecepcao"), documento.trimmed())));
}

// The key is joined into the request without escaping; it is expected to be the digits that
// TNFComDocumento::Chave gives.
TNFComResposta TNFComWebService::Consultar(const TNFComConexao &c, const QString &chave)
{
    const QByteArray pedido = "<consSitNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" versao=\"1.00\"><tpAmb>"
                              + QByteArray::number(c.tpAmb) + "</tpAmb><xServ>CONSULTAR</xServ><chNFCom>"
                              + chave.toLatin1() + "</chNFCom></consSitNFCom>";
    return LerResposta(postar(c, QStringLiteral("NFComConsulta"), Envelope(QStringLiteral("NFComConsulta"), pedido)));
}

// An answer without a matching event does not throw: the result then has only its xml filled and
// the status left unset, which the caller has to check.
TNFComRespostaEvento TNFComWebService::LerRespostaEvento(const QByteArray &xml, const QString &tpEvento)
{
    recusarFalha(xml);
    // Each <retEventoNFCom> of the answer, found in its bytes (kept as received), then read; the
    // first of the type asked for wins, else one without a type (a refusal of the message).
    const auto inicioDe = [&xml](const QByteArray &abre, qsizetype de) {
        // The character after the match must end the tag name, otherwise a longer name with the
        // same beginning would be taken for it. A match at the very end of the data is skipped
        // too.
        for (qsizetype i = xml.indexOf(abre, de); i >= 0; i = xml.indexOf(abre, i + 1)) {
            const char seguinte = i + abre.size() < xml.size() ? xml.at(i + abre.size()) : '\0';
            if (seguinte == ' ' || seguinte == '>')
                return i;
        }
        return qsizetype(-1);
    };
    TNFComRespostaEvento achada;
    bool legivel = false;
    for (qsizetype i = inicioDe("<retEventoNFCom", 0); i >= 0; i = inicioDe("<retEventoNFCom", i + 1)) {
        const QByteArray fecha = "</retEventoNFCom>";
        const qsizetype f = xml.indexOf(fecha, i);
        // An opening tag without its end means the answer was cut, so nothing after it is
        // searched.
        if (f < 0)
            break;
        TNFComRespostaEvento r;
        r.retEventoXml = xml.mid(i, f + fecha.size() - i);
        QXmlStreamReader x(r.retEventoXml);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const QStringView nome = x.name();
            if (nome == QLatin1String("cStat"))
                r.cStat = x.readElementText().trimmed().toInt();
            else if (nome == QLatin1String("xMotivo"))
                r.xMotivo = x.readElementText().trimmed();
            else if (nome == QLatin1String("chNFCom"))
                r.chNFCom = x.readElementText().trimmed();
            else if (nome == QLatin1String("tpEvento"))
                r.tpEvento = x.readElementText().trimmed();
            else if (nome == QLatin1String("nSeqEvento"))
                r.nSeqEvento = x.readElementText().trimmed().toInt();
            else if (nome == QLatin1String("nProt"))
                r.nProt = x.readElementText().trimmed();
            else if (nome == QLatin1String("dhRegEvento"))
                r.dhRegEvento = QDateTime::fromString(x.readElementText().trimmed(), Qt::ISODate);
        }
        // A broken event is skipped without marking the answer as readable, and the search goes on
        // to the next one.
        if (x.hasError() || r.cStat == 0)
            continue;
        legivel = true;
        // The procEventoNFCom around it, when a status query reported it.
        const qsizetype p = xml.lastIndexOf("<procEventoNFCom", i);
        // The nearest opening tag before the event may belong to an earlier, already closed
        // wrapper. Its end tag then lies before f, so requiring pf > f accepts only a wrapper that
        // really encloses this event.
        const qsizetype pf = p >= 0 ? xml.indexOf("</procEventoNFCom>", p) : -1;
        if (p >= 0 && pf > f) {
            // sizeof counts the terminating zero of the literal, hence the - 1: 19 becomes the 18
            // characters of the end tag.
            r.procEventoXml = xml.mid(p, pf + qsizetype(sizeof "</procEventoNFCom>") - 1 - p);
            // Kept on its own: with the namespace it inherited from the query's answer.
            const qsizetype fimTag = r.procEventoXml.indexOf('>');
            // Only the opening tag is searched, as a namespace on an inner element does not cover
            // the wrapper. The insertion point is right after its name, at 16.
            if (!r.procEventoXml.left(fimTag).contains("xmlns="))
                r.procEventoXml.insert(qsizetype(sizeof "<procEventoNFCom") - 1,
                                       " xmlns=\"http://www.portalfiscal.inf.br/nfcom\"");
        }
        if (r.tpEvento == tpEvento) {
            achada = r;
            break;
        }
        // Keeps the first event without a type as a fallback; the loop goes on, so a later one of
        // the right type still replaces it.
        if (r.tpEvento.isEmpty() && achada.cStat == 0)
            achada = r;
    }
    // The tag appears but no event could be read, which differs from an answer that has no event
    // at all.
    if (!legivel && xml.contains("retEventoNFCom"))
        throw ENFComComunicacao(QStringLiteral("Resposta da SEFAZ ilegível."), true);
    // Set last, because assigning r to achada above replaces the whole struct.
    achada.xml = xml;
    return achada;
}

// Stricter than the reader: here an event was just sent, so an answer with neither an event of its
// type nor a refusal is an error. The declaration is cut because the event goes inside the SOAP
// body.
TNFComRespostaEvento TNFComWebService::EnviarEvento(const TNFComConexao &c, const QByteArray &eventoAssinado)
{
    QByteArray evento = eventoAssinado;
    if (evento.startsWith("<?xml"))
        evento = evento.mid(evento.indexOf("?>") + 2);
    const TNFComRespostaEvento r = LerRespostaEvento(postar(
        c, QStringLiteral("NFComRecepcaoEvento"), Envelope(QStringLiteral("NFComRecepcaoEvento"), evento.trimmed())));
    if (r.cStat == 0)
        throw ENFComComunicacao(QStringLiteral("Resposta da SEFAZ ilegível."), true);
    return r;
}
