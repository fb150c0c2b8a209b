// The exchange with the authority: the endpoint and QR-code tables, the SOAP 1.2 message with
// the compressed document, and the answers of a fake authority on loopback over TLS with client
// certificates (authorised, refused, silent, an untrusted server, a client it does not know).

#include "FakeSefaz.h"
#include "NFComTestUtil.h"

#include "nfcom/NFComAssinatura.h"
#include "nfcom/NFComDocumento.h"
#include "nfcom/NFComWebService.h"

#include <gtest/gtest.h>

// Calls the static lookups with literal arguments, so no server or certificate is involved. SP, RS
// and BA all get a svrs.rs.gov.br host here; the last argument picks production (1) or homologacao
// (2), and the service name is used twice in the path.
TEST(NFComWebService, EnderecosEQrCodePorUFEAmbiente)
{
    EXPECT_EQ(TNFComWebService::Endereco(QStringLiteral("NFComRecepcao"), QStringLiteral("SP"), 1),
              QStringLiteral("https://nfcom.svrs.rs.gov.br/WS/NFComRecepcao/NFComRecepcao.asmx"));
    EXPECT_EQ(TNFComWebService::Endereco(QStringLiteral("NFComRecepcao"), QStringLiteral("RS"), 2),
              QStringLiteral("https://nfcom-homologacao.svrs.rs.gov.br/WS/NFComRecepcao/NFComRecepcao.asmx"));
    EXPECT_EQ(TNFComWebService::Endereco(QStringLiteral("NFComConsulta"), QStringLiteral("BA"), 2),
              QStringLiteral("https://nfcom-homologacao.svrs.rs.gov.br/WS/NFComConsulta/NFComConsulta.asmx"));
    const QString chave = QStringLiteral("43261211222333000181620010000001231045678915");
    EXPECT_EQ(TNFComWebService::UrlQRCode(QStringLiteral("RS"), 2, chave),
              QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + chave
                  + QStringLiteral("&tpAmb=2"));
    // The state is accepted in lower case, and the optional fourth argument is appended as the
    // sign parameter after tpAmb.
    EXPECT_TRUE(TNFComWebService::UrlQRCode(QStringLiteral("sp"), 1, chave, QStringLiteral("QUJD"))
                    .endsWith(QStringLiteral("&tpAmb=1&sign=QUJD")));
    // A state that is not in the table raises EValidationError instead of yielding a URL.
    EXPECT_THROW(TNFComWebService::UrlQRCode(QStringLiteral("XX"), 1, chave), EValidationError);
}

TEST(NFComWebService, MensagemCompactadaEmBase64)
{
    const QByteArray doc = "<NFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\"><infNFCom/></NFCom>";
    const QByteArray env = TNFComWebService::Envelope(QStringLiteral("NFComRecepcao"), doc);
    EXPECT_TRUE(env.contains("<soap12:Envelope") && env.contains("http://www.w3.org/2003/05/soap-envelope"));
    // The 15 is the length of the searched text itself (13 letters, the quote and the bracket), so
    // i is the first character after the opening tag.
    const qsizetype i = env.indexOf("NFComRecepcao\">") + 15;
    // mid takes a length, not an end position, hence the subtraction of i.
    const QByteArray b64 = env.mid(i, env.indexOf("</nfcomDadosMsg>") - i);
    const QByteArray gz = QByteArray::fromBase64(b64);
    EXPECT_EQ(uchar(gz.at(0)), 0x1f); // gzip
    // The cast matters: where char is signed, 0x8b would compare as a negative number.
    EXPECT_EQ(uchar(gz.at(1)), 0x8b);
    EXPECT_EQ(TNFComWebService::Descompactar(gz), doc);
}

class NFComTroca : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Built once for the suite. The certificates come first because the server is constructed
        // from their PEM values.
        certificados = new NFComTeste::TCertificados();
        sefaz = new TFakeSefaz(certificados->servidorPem, certificados->servidorKey, certificados->caPem);
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the server goes before the certificates it was built from.
        delete sefaz;
        delete certificados;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(certificados->ok);
        // The server is shared by the tests and keeps its mode, so each one starts from Autorizar
        // and changes it afterwards if needed.
        sefaz->modo = TFakeSefaz::TModo::Autorizar;
        assinado = TNFComAssinador::Assinar(TNFComEscritor::Xml(NFComTeste::Documento()), certificados->pfx,
                                            certificados->senha);
    }
    // Returns a fresh, valid connection by value, so a test can spoil one field without affecting
    // the next call.
    TNFComConexao conexao() const
    {
        TNFComConexao c;
        c.uf = QStringLiteral("RS");
        c.tpAmb = 2;
        c.pkcs12 = certificados->pfx;
        c.senha = certificados->senha;
        c.caArquivo = certificados->caPem;
        c.timeoutMs = 3000;
        TFakeSefaz *s = sefaz;
        // The lambda stands in for the real address table and sends each service to the loopback
        // server.
        c.endereco = [s](const QString &servico) { return s->Url(servico); };
        return c;
    }
    static NFComTeste::TCertificados *certificados;
    static TFakeSefaz *sefaz;
    QByteArray assinado;
};

NFComTeste::TCertificados *NFComTroca::certificados = nullptr;
TFakeSefaz *NFComTroca::sefaz = nullptr;

TEST_F(NFComTroca, AutorizadaComProtocoloEHoraDeRecebimento)
{
    const TNFComResposta r = TNFComWebService::Enviar(conexao(), assinado);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Autorizado o uso da NFCom"));
    EXPECT_TRUE(r.Autorizada());
    EXPECT_EQ(r.nProt, QStringLiteral("3432600000012345"));
    EXPECT_EQ(r.dhRecbto, QDateTime(QDate(2026, 12, 10), QTime(10, 31, 5), QTimeZone(-3 * 3600)));
    EXPECT_EQ(r.chNFCom, QStringLiteral("43261211222333000181620010000001231045678915"));
    EXPECT_TRUE(r.protocoloXml.startsWith("<protNFCom") && r.protocoloXml.endsWith("</protNFCom>"));
    // The authority got the signed document itself, valid, with the right SOAP action.
    ASSERT_FALSE(sefaz->Documentos().isEmpty());
    // The document arrives without the XML declaration, so the expected text starts two characters
    // after the position of "?>", just past it.
    EXPECT_EQ(sefaz->Documentos().last().toUtf8(), assinado.mid(assinado.indexOf("?>") + 2).trimmed());
    EXPECT_EQ(sefaz->Erros(), QStringList());

    // Looking the document up by its access key gives the same protocol as sending it did.
    const TNFComResposta consulta =
        TNFComWebService::Consultar(conexao(), QStringLiteral("43261211222333000181620010000001231045678915"));
    EXPECT_TRUE(consulta.Autorizada());
    EXPECT_EQ(consulta.nProt, QStringLiteral("3432600000012345"));
}

TEST_F(NFComTroca, RecusadaComCodigoEMotivo)
{
    sefaz->modo = TFakeSefaz::TModo::Recusar;
    const TNFComResposta r = TNFComWebService::Enviar(conexao(), assinado);
    EXPECT_EQ(r.cStat, 539);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Rejeição: Duplicidade de NFCom, com diferença na Chave de Acesso"));
    EXPECT_FALSE(r.Autorizada());
    EXPECT_TRUE(r.nProt.isEmpty());
}

TEST_F(NFComTroca, SemRespostaNoTempoLimite)
{
    sefaz->modo = TFakeSefaz::TModo::Calar;
    // The server stays silent for 1500 ms, longer than the 400 ms the client waits, so the
    // client's limit runs out first.
    sefaz->silencioMs = 1500;
    TNFComConexao c = conexao();
    c.timeoutMs = 400;
    try {
        TNFComWebService::Enviar(c, assinado);
        FAIL() << "sem exceção";
    } catch (const ENFComComunicacao &e) {
        // The request had already left, so the caller can't assume the authority did not get it.
        // Compare the untrusted server below, where the flag is false.
        EXPECT_TRUE(e.FoiEnviado());
        EXPECT_TRUE(e.message().contains(QStringLiteral("400 ms"))) << e.message().toStdString();
    }
}

TEST_F(NFComTroca, ServidorNaoConfiavelOuClienteDesconhecido)
{
    // The server's certificate is checked: without the test CA it is refused.
    NFComTeste::TCertificados outros;
    ASSERT_TRUE(outros.ok);
    TNFComConexao c = conexao();
    c.caArquivo = outros.caPem;
    try {
        TNFComWebService::Enviar(c, assinado);
        FAIL() << "servidor aceito sem a AC";
    } catch (const ENFComComunicacao &e) {
        // The connection fails while the server's certificate is being checked, before any
        // document goes out.
        EXPECT_FALSE(e.FoiEnviado());
    }
    // A client certificate of another CA is refused by the authority.
    c = conexao();
    c.pkcs12 = outros.pfx;
    EXPECT_THROW(TNFComWebService::Enviar(c, assinado), ENFComComunicacao);
    // A wrong password of the client certificate.
    c = conexao();
    // Each case starts again from conexao(), so only the field changed here can cause the failure.
    c.senha = "errada";
    EXPECT_THROW(TNFComWebService::Enviar(c, assinado), ENFComComunicacao);
    // Only https.
    c = conexao();
    c.endereco = [](const QString &) { return QStringLiteral("http://127.0.0.1:1/x"); };
    EXPECT_THROW(TNFComWebService::Enviar(c, assinado), ENFComComunicacao);
}
