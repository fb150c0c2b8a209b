#pragma once

// A fake of the authority's NFCom services on 127.0.0.1: HTTPS with a server certificate of the
// test CA, client certificates of that CA required, SOAP 1.2 as the WSDLs describe
// (NFComRecepcao with the document gzip-compressed and base64-encoded, NFComConsulta and
// NFComRecepcaoEvento with the query or event as XML). It authorises, refuses with a cStat and
// xMotivo, or keeps silent; it registers the cancellation of an NFCom it authorised (once: a
// second one is a duplicate), and its status query then reports the NFCom cancelled with the
// event.

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include "nfcom/NFComAssinatura.h"
#include "nfcom/NFComWebService.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

class TFakeSefaz
{
public:
    enum class TModo { Autorizar, Recusar, Calar };

    TFakeSefaz(const QString &certificado, const QString &chave, const QString &ca)
        : m_servidor(certificado.toLocal8Bit().constData(), chave.toLocal8Bit().constData(),
                     ca.toLocal8Bit().constData())
    {
        m_servidor.Post("/WS/NFComRecepcao/NFComRecepcao.asmx",
                        [this](const httplib::Request &req, httplib::Response &res) { recepcao(req, res); });
        m_servidor.Post("/WS/NFComConsulta/NFComConsulta.asmx",
                        [this](const httplib::Request &req, httplib::Response &res) { consulta(req, res); });
        m_servidor.Post("/WS/NFComRecepcaoEvento/NFComRecepcaoEvento.asmx",
                        [this](const httplib::Request &req, httplib::Response &res) { evento(req, res); });
        m_porta = m_servidor.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_servidor.listen_after_bind(); });
        while (!m_servidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~TFakeSefaz()
    {
        m_servidor.stop();
        m_thread.join();
    }

    QString Url(const QString &servico) const
    {
        return QStringLiteral("https://127.0.0.1:%1/WS/%2/%2.asmx").arg(m_porta).arg(servico);
    }

    std::atomic<TModo> modo{TModo::Autorizar};
    std::atomic<int> silencioMs{1500};
    int cStatRecusa = 539;
    QString xMotivoRecusa = QStringLiteral("Rejeição: Duplicidade de NFCom, com diferença na Chave de Acesso");
    std::atomic<int> recepcoes{0}, consultas{0}, eventos{0};
    int cStatRecusaEvento = 220;
    QString xMotivoRecusaEvento = QStringLiteral("Rejeição: Prazo de cancelamento superior ao previsto na Legislação");

    QStringList Documentos() const
    {
        QMutexLocker l(&m_trava);
        return m_documentos;
    }
    QStringList Erros() const
    {
        QMutexLocker l(&m_trava);
        return m_erros;
    }
    QStringList Autorizadas() const
    {
        QMutexLocker l(&m_trava);
        return m_autorizadas;
    }
    // The events received, as sent (signed).
    QStringList Eventos() const
    {
        QMutexLocker l(&m_trava);
        return m_eventos;
    }
    static QString ProtocoloCancelamento() { return QStringLiteral("3432600000098765"); }

private:
    static QString dados(const std::string &corpo)
    {
        static const QRegularExpression re(QStringLiteral("<nfcomDadosMsg[^>]*>(.*)</nfcomDadosMsg>"),
                                           QRegularExpression::DotMatchesEverythingOption);
        return re.match(QString::fromStdString(corpo)).captured(1);
    }
    static std::string envelope(const QString &servico, const QString &resultado)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfcomResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfcom/wsdl/%1\">%2</nfcomResultMsg></soap:Body>"
                              "</soap:Envelope>")
            .arg(servico, resultado)
            .toStdString();
    }
    static QString protocolo(const QString &chave)
    {
        return QStringLiteral("<protNFCom versao=\"1.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS-FAKE</verAplic>"
                              "<chNFCom>%1</chNFCom><dhRecbto>2026-12-10T10:31:05-03:00</dhRecbto>"
                              "<nProt>3432600000012345</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NFCom"
                              "</xMotivo></infProt></protNFCom>")
            .arg(chave);
    }
    static bool acaoCerta(const httplib::Request &req, const char *acao)
    {
        const std::string tipo = req.get_header_value("Content-Type");
        return tipo.find("application/soap+xml") != std::string::npos && tipo.find(acao) != std::string::npos;
    }

    void recepcao(const httplib::Request &req, httplib::Response &res)
    {
        ++recepcoes;
        if (modo == TModo::Calar)
            std::this_thread::sleep_for(std::chrono::milliseconds(silencioMs.load()));
        const QByteArray gz = QByteArray::fromBase64(dados(req.body).trimmed().toLatin1());
        const QByteArray documento = TNFComWebService::Descompactar(gz);
        const QStringList erros = TNFComSchema::Validar(documento);
        static const QRegularExpression id(QStringLiteral("Id=\"NFCom([0-9]{44})\""));
        const QString chave = id.match(QString::fromUtf8(documento)).captured(1);
        {
            QMutexLocker l(&m_trava);
            m_documentos << QString::fromUtf8(documento);
            m_erros << erros;
            if (!acaoCerta(req, "action=\"http://www.portalfiscal.inf.br/nfcom/wsdl/NFComRecepcao/nfcomRecepcao\""))
                m_erros << QStringLiteral("SOAPAction errada");
        }
        QString corpo;
        if (!erros.isEmpty())
            corpo = QStringLiteral("<cStat>225</cStat><xMotivo>Rejeição: Falha no Schema XML da NFCom</xMotivo>");
        else if (modo == TModo::Recusar)
            corpo = QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>").arg(cStatRecusa).arg(xMotivoRecusa);
        else {
            corpo = QStringLiteral("<cStat>100</cStat><xMotivo>Autorizado o uso da NFCom</xMotivo>") + protocolo(chave);
            QMutexLocker l(&m_trava);
            m_autorizadas << chave;
        }
        res.set_content(envelope(QStringLiteral("NFComRecepcao"),
                                 QStringLiteral("<retNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" "
                                                "versao=\"1.00\"><tpAmb>2</tpAmb><cUF>43</cUF><verAplic>SVRS-FAKE"
                                                "</verAplic>%1</retNFCom>")
                                     .arg(corpo)),
                        "application/soap+xml; charset=utf-8");
    }

    static QString retEvento(const QString &chave, const QString &corpo)
    {
        return QStringLiteral(
                   "<retEventoNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" versao=\"1.00\"><infEvento>"
                   "<tpAmb>2</tpAmb><verAplic>SVRS-FAKE</verAplic><cOrgao>%1</cOrgao>%2</infEvento>"
                   "</retEventoNFCom>")
            .arg(chave.left(2).isEmpty() ? QStringLiteral("43") : chave.left(2), corpo);
    }

    void evento(const httplib::Request &req, httplib::Response &res)
    {
        ++eventos;
        if (modo == TModo::Calar)
            std::this_thread::sleep_for(std::chrono::milliseconds(silencioMs.load()));
        const QString pedido = dados(req.body).trimmed();
        const QByteArray xml = pedido.toUtf8();
        QStringList erros = TNFComSchema::Validar(xml, QStringLiteral("eventoNFCom_v1.00.xsd"));
        static const QRegularExpression reChave(QStringLiteral("<chNFCom>([0-9]{44})</chNFCom>")),
            reProt(QStringLiteral("<nProt>([0-9]+)</nProt>")), reTipo(QStringLiteral("<tpEvento>([0-9]+)</tpEvento>"));
        const QString chave = reChave.match(pedido).captured(1), prot = reProt.match(pedido).captured(1);
        if (!acaoCerta(req,
                       "action=\"http://www.portalfiscal.inf.br/nfcom/wsdl/NFComRecepcaoEvento/nfcomRecepcaoEvento\""))
            erros << QStringLiteral("SOAPAction errada");
        QString corpo;
        {
            QMutexLocker l(&m_trava);
            m_eventos << pedido;
            m_erros << erros;
            const QString base = QStringLiteral("<chNFCom>%1</chNFCom><tpEvento>110111</tpEvento><xEvento>Cancelamento"
                                                "</xEvento><nSeqEvento>1</nSeqEvento>")
                                     .arg(chave);
            if (!erros.isEmpty())
                corpo = QStringLiteral("<cStat>215</cStat><xMotivo>Rejeição: Falha no schema XML</xMotivo>");
            else if (reTipo.match(pedido).captured(1) != QLatin1String("110111") || !m_autorizadas.contains(chave)
                     || prot != QStringLiteral("3432600000012345"))
                corpo = QStringLiteral("<cStat>222</cStat><xMotivo>Rejeição: Protocolo de Autorização de Uso difere "
                                       "do cadastrado</xMotivo>")
                        + base;
            else if (m_canceladas.contains(chave))
                corpo = QStringLiteral("<cStat>573</cStat><xMotivo>Rejeição: Duplicidade de evento</xMotivo>") + base;
            else if (modo == TModo::Recusar)
                corpo = QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>")
                            .arg(cStatRecusaEvento)
                            .arg(xMotivoRecusaEvento)
                        + base;
            else {
                corpo = QStringLiteral("<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NFCom</xMotivo>")
                        + base
                        + QStringLiteral("<dhRegEvento>2026-12-11T09:15:00-03:00</dhRegEvento><nProt>%1</nProt>")
                              .arg(ProtocoloCancelamento());
                QString evento = pedido;
                if (evento.startsWith(QLatin1String("<?xml")))
                    evento = evento.mid(evento.indexOf(QLatin1String("?>")) + 2);
                m_canceladas.insert(chave, QStringLiteral("<procEventoNFCom versao=\"1.00\">") + evento
                                               + retEvento(chave, corpo) + QStringLiteral("</procEventoNFCom>"));
            }
        }
        res.set_content(envelope(QStringLiteral("NFComRecepcaoEvento"), retEvento(chave, corpo)),
                        "application/soap+xml; charset=utf-8");
    }

    void consulta(const httplib::Request &req, httplib::Response &res)
    {
        ++consultas;
        const QString pedido = dados(req.body);
        static const QRegularExpression re(QStringLiteral("<chNFCom>([0-9]{44})</chNFCom>"));
        const QString chave = re.match(pedido).captured(1);
        bool autorizada;
        QString cancelamento;
        {
            QMutexLocker l(&m_trava);
            autorizada = m_autorizadas.contains(chave);
            cancelamento = m_canceladas.value(chave);
        }
        const QString corpo =
            !cancelamento.isEmpty()
                ? QStringLiteral("<cStat>101</cStat><xMotivo>Cancelamento de NFCom homologado</xMotivo><cUF>43</cUF>")
                      + protocolo(chave) + cancelamento
            : autorizada ? QStringLiteral("<cStat>100</cStat><xMotivo>Autorizado o uso da NFCom</xMotivo><cUF>43</cUF>")
                               + protocolo(chave)
                         : QStringLiteral("<cStat>217</cStat><xMotivo>Rejeição: NFCom não consta na base de dados da "
                                          "SEFAZ</xMotivo><cUF>43</cUF>");
        res.set_content(envelope(QStringLiteral("NFComConsulta"),
                                 QStringLiteral("<retConsSitNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" "
                                                "versao=\"1.00\"><tpAmb>2</tpAmb><verAplic>SVRS-FAKE</verAplic>%1"
                                                "</retConsSitNFCom>")
                                     .arg(corpo)),
                        "application/soap+xml; charset=utf-8");
    }

    httplib::SSLServer m_servidor;
    int m_porta = 0;
    std::thread m_thread;
    mutable QMutex m_trava;
    QStringList m_documentos, m_erros, m_autorizadas, m_eventos;
    QHash<QString, QString> m_canceladas; // key -> its procEventoNFCom
};
