#pragma once

// The authority's NFCom web services: SOAP 1.2 over HTTPS with the company's certificate as the
// client certificate (libcurl, TLS 1.2 or later, the server's certificate checked), the
// endpoint of each state and environment from the official table (schemas/wsnfcom_1.00_mod62.xml),
// and the QR-code URL from the state's table (schemas/uri_consulta_nfcom.json).
//
//   TNFComConexao c{uf, tpAmb, pfx, senha};
//   const TNFComResposta r = TNFComWebService::Enviar(c, assinado);   // gzip + base64 in the body
//   if (r.Autorizada()) ... r.nProt, r.dhRecbto
//   const TNFComRespostaEvento e = TNFComWebService::EnviarEvento(c, cancelamentoAssinado);

#include "base/Exceptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

struct TNFComConexao
{
    QString uf;
    int tpAmb = 2;
    QByteArray pkcs12;
    QByteArray senha;
    int timeoutMs = 5000;
    // The CA file that checks the server (empty: the system's CAs).
    QString caArquivo;
    // The URL of a service ("NFComRecepcao", "NFComConsulta"); empty: the official table.
    std::function<QString(const QString &servico)> endereco;
};

struct TNFComResposta
{
    int cStat = 0; // of the answer (retNFCom / retConsSitNFCom)
    QString xMotivo;
    int cStatProt = 0; // of the authorisation protocol, when there is one
    QString xMotivoProt;
    QString chNFCom;
    QString nProt;
    QDateTime dhRecbto;
    QByteArray protocoloXml; // <protNFCom> as received
    QByteArray xml; // the whole answer

    // Authorised (100) or authorised out of time (150), with a protocol number.
    bool Autorizada() const { return !nProt.isEmpty() && (cStatProt == 100 || cStatProt == 150); }
};

// The authority's answer to an event (retEventoNFCom), or the event as a status query reports it.
struct TNFComRespostaEvento
{
    int cStat = 0;
    QString xMotivo;
    QString chNFCom;
    QString tpEvento;
    int nSeqEvento = 0;
    QString nProt;
    QDateTime dhRegEvento;
    QByteArray retEventoXml; // <retEventoNFCom> as received
    QByteArray procEventoXml; // <procEventoNFCom> when a status query reported it
    QByteArray xml; // the whole answer

    // Registered and linked to the NFCom (135), or a cancellation out of time (155), with a protocol.
    bool Registrado() const { return !nProt.isEmpty() && (cStat == 135 || cStat == 155); }
};

// No answer: a time-out, a refused or failed TLS connection, an HTTP error or a SOAP fault.
// foiEnviado: the request may have reached the authority (a time-out after sending); the next
// try then asks for the key's status first.
class ENFComComunicacao : public EExpectedError
{
public:
    ENFComComunicacao(const QString &mensagem, bool foiEnviado) : EExpectedError(mensagem), m_foiEnviado(foiEnviado) {}
    bool FoiEnviado() const { return m_foiEnviado; }
    QString className() const override { return QStringLiteral("ENFComComunicacao"); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    bool m_foiEnviado;
};

namespace TNFComWebService {
// The URL of a service for a state ("RS", "SP" ...) and environment (1 production, 2 homologation).
QString Endereco(const QString &servico, const QString &uf, int tpAmb);
// The QR-code URL: the state's query URL "?chNFCom=<key>&tpAmb=<n>", plus "&sign=<sig>" in contingency.
QString UrlQRCode(const QString &uf, int tpAmb, const QString &chave, const QString &assinatura = QString());
// The SOAP 1.2 envelope of a service; the reception's message is the document gzip-compressed and
// base64-encoded, the others travel as XML.
QByteArray Envelope(const QString &servico, const QByteArray &mensagem);
QByteArray Compactar(const QByteArray &dados);
QByteArray Descompactar(const QByteArray &gzip);
// Reads an answer (the SOAP envelope or the bare result); lenient about the envelope's prefixes.
TNFComResposta LerResposta(const QByteArray &xml);

TNFComResposta Enviar(const TNFComConexao &c, const QByteArray &nfcomAssinada);
TNFComResposta Consultar(const TNFComConexao &c, const QString &chave);
// The event's answer in a reception answer or, for a status query's answer, the event of that type
// among its procEventoNFCom (cStat 0 when there is none).
TNFComRespostaEvento LerRespostaEvento(const QByteArray &xml, const QString &tpEvento = QStringLiteral("110111"));
// An event signed (eventoNFCom) to NFComRecepcaoEvento; the message travels as XML.
TNFComRespostaEvento EnviarEvento(const TNFComConexao &c, const QByteArray &eventoAssinado);
} // namespace TNFComWebService
