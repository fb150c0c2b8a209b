// The NFCom document, its signature and its validation: the access key's check digit, the
// document of an invoice against a golden file written by hand from the mapping and the
// schema, every document validated by the official schemas, and the signature checked by
// xmlsec1 with the test CA (a document changed after signing is refused).

#include "NFComTestUtil.h"

#include "nfcom/NFComAssinatura.h"
#include "nfcom/NFComWebService.h"
#include "nfcom/NFComDocumento.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QByteArray semBrancos(QByteArray xml)
{
    QString s = QString::fromUtf8(xml);
    s.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    s.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    return s.trimmed().toUtf8();
}

int xmlsecVerificar(const QByteArray &xml, const QString &ca, const QString &elemento = QStringLiteral("infNFCom"))
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nfcom.xml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), ca,
                                        QStringLiteral("--id-attr:Id"), elemento, arquivo});
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(NFComChave, DigitoVerificadorPorModulo11)
{
    // (43 digits, check digit): worked by hand, weights 2..9 from the right.
    const struct
    {
        const char *digitos;
        int dv;
    } casos[] = {
        {"4326121122233300018162001000000123104567891", 5}, {"3526019999999900019162000000000001200000010", 4},
        {"0000000000000000000000000000000000000000000", 0}, // remainder 0
        {"0000000000000000000000000000000000000000005", 1}, // 5*2 = 10: remainder 10 gives 1
        {"0000000000000000000000000000000000000000000", 0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TNFComChave::DigitoVerificador(QString::fromLatin1(c.digitos)), c.dv) << c.digitos;
    // Remainder 1 gives 0 (never 10): 6*2 = 12, 12 mod 11 = 1.
    EXPECT_EQ(TNFComChave::DigitoVerificador(QStringLiteral("0000000000000000000000000000000000000000006")), 0);

    const TNFComDocumento d = NFComTeste::Documento();
    EXPECT_EQ(d.Chave(), QStringLiteral("43261211222333000181620010000001231045678915"));
}

TEST(NFComChave, CodigoNumericoApartDoNumero)
{
    EXPECT_FALSE(TNFComChave::CodigoNumericoValido(QStringLiteral("0000123"), 123));
    EXPECT_FALSE(TNFComChave::CodigoNumericoValido(QStringLiteral("1111111"), 5));
    EXPECT_FALSE(TNFComChave::CodigoNumericoValido(QStringLiteral("1234567"), 5));
    EXPECT_FALSE(TNFComChave::CodigoNumericoValido(QStringLiteral("12345"), 5));
    EXPECT_TRUE(TNFComChave::CodigoNumericoValido(QStringLiteral("4567891"), 123));
    for (int i = 0; i < 200; ++i) {
        const QString c = TNFComChave::GerarCodigoNumerico(1234567);
        ASSERT_TRUE(TNFComChave::CodigoNumericoValido(c, 1234567)) << c.toStdString();
    }
}

TEST(NFComDocumento, ConfereComOArquivoFeitoAMao)
{
    QFile golden(QStringLiteral(NFCOM_GOLDEN "/nfcom_veiculacao.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray esperado = semBrancos(golden.readAll());
    const QByteArray escrito = TNFComEscritor::Xml(NFComTeste::Documento());
    EXPECT_EQ(escrito.toStdString(), esperado.toStdString());
}

TEST(NFComDocumento, TextosEValores)
{
    EXPECT_EQ(TNFComEscritor::SemAcentos(QStringLiteral("Desconto da Agência\r\nÇãõ")),
              QStringLiteral("Desconto da Agencia Cao"));
    EXPECT_EQ(TNFComEscritor::Decimal(1000 * 0.65 / 100), QStringLiteral("6.50"));
    EXPECT_EQ(TNFComEscritor::Decimal(1000 * 3.0 / 100), QStringLiteral("30.00"));
    EXPECT_EQ(TNFComEscritor::Decimal(1000 * (100.0 / 100) * 18 / 100), QStringLiteral("180.00"));
    EXPECT_EQ(TNFComEscritor::DataHora(QDateTime(QDate(2026, 1, 5), QTime(8, 1, 2), QTimeZone(-3 * 3600))),
              QStringLiteral("2026-01-05T08:01:02-03:00"));
}

class NFComAssinado : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { certificado = new NFComTeste::TCertificados(); }
    static void TearDownTestSuite()
    {
        delete certificado;
        certificado = nullptr;
    }
    static NFComTeste::TCertificados *certificado;
};

NFComTeste::TCertificados *NFComAssinado::certificado = nullptr;

TEST_F(NFComAssinado, ValidaNoSchemaEXmlsecAceitaAAssinatura)
{
    ASSERT_TRUE(certificado->ok);
    const QByteArray xml = TNFComEscritor::Xml(NFComTeste::Documento());
    // Without the signature the schema refuses it.
    EXPECT_FALSE(TNFComSchema::Validar(xml).isEmpty());

    const QByteArray assinado = TNFComAssinador::Assinar(xml, certificado->pfx, certificado->senha);
    EXPECT_EQ(TNFComSchema::Validar(assinado), QStringList());
    EXPECT_TRUE(assinado.contains("<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"));
    EXPECT_TRUE(assinado.contains("Reference URI=\"#NFCom43261211222333000181620010000001231045678915\""));
    EXPECT_FALSE(assinado.contains('\n' + QByteArray("<")) && assinado.indexOf("<Signature") < 0);
    EXPECT_EQ(xmlsecVerificar(assinado, certificado->caPem), 0);

    QByteArray alterado = assinado;
    alterado.replace("<vNF>1000.00</vNF>", "<vNF>1.00</vNF>");
    ASSERT_NE(alterado, assinado);
    EXPECT_NE(xmlsecVerificar(alterado, certificado->caPem), 0);
}

TEST_F(NFComAssinado, EventoDeCancelamentoAssinadoValidaEXmlsecAceita)
{
    ASSERT_TRUE(certificado->ok);
    TNFComCancelamento c;
    c.chNFCom = NFComTeste::Documento().Chave();
    c.tpAmb = 2;
    c.CNPJ = QStringLiteral("11.222.333/0001-81");
    c.dhEvento = QDateTime(QDate(2026, 12, 11), QTime(9, 14, 30), QTimeZone(-3 * 3600));
    c.nProt = QStringLiteral("3432600000012345");
    c.xJust = QStringLiteral("Cliente desistiu da veiculação contratada");
    EXPECT_EQ(c.Id(), QStringLiteral("ID110111") + c.chNFCom + QStringLiteral("001"));
    const QByteArray xml = TNFComEscritor::EventoCancelamento(c);
    // By hand, in the schema's order (the signature follows infEvento).
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eventoNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" "
              "versao=\"1.00\">"
              "<infEvento Id=\"ID11011143261211222333000181620010000001231045678915001\"><cOrgao>43</cOrgao>"
              "<tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFCom>43261211222333000181620010000001231045678915"
              "</chNFCom><dhEvento>2026-12-11T09:14:30-03:00</dhEvento><tpEvento>110111</tpEvento>"
              "<nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"1.00\"><evCancNFCom><descEvento>Cancelamento"
              "</descEvento><nProt>3432600000012345</nProt><xJust>Cliente desistiu da veiculacao contratada</xJust>"
              "</evCancNFCom></detEvento></infEvento></eventoNFCom>");
    const QByteArray assinado = TNFComAssinador::Assinar(xml, certificado->pfx, certificado->senha);
    EXPECT_EQ(TNFComSchema::Validar(assinado, QStringLiteral("eventoNFCom_v1.00.xsd")), QStringList());
    EXPECT_TRUE(assinado.contains("Reference URI=\"#ID11011143261211222333000181620010000001231045678915001\""));
    EXPECT_EQ(xmlsecVerificar(assinado, certificado->caPem, QStringLiteral("infEvento")), 0);
    QByteArray alterado = assinado;
    alterado.replace("<nProt>3432600000012345</nProt>", "<nProt>3432600000012346</nProt>");
    EXPECT_NE(xmlsecVerificar(alterado, certificado->caPem, QStringLiteral("infEvento")), 0);

    // Kept with the authority's answer: a valid procEventoNFCom.
    const QByteArray ret =
        "<retEventoNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
        "<verAplic>SVRS-1</verAplic><cOrgao>43</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a "
        "NFCom</xMotivo><chNFCom>43261211222333000181620010000001231045678915</chNFCom><tpEvento>110111</tpEvento>"
        "<xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-11T09:15:00-03:00"
        "</dhRegEvento><nProt>3432600000098765</nProt></infEvento></retEventoNFCom>";
    EXPECT_EQ(TNFComSchema::Validar(TNFComEscritor::ProcessoEvento(assinado, ret),
                                    QStringLiteral("procEventoNFCom_v1.00.xsd")),
              QStringList());
    // The answer as read, in the SOAP envelope.
    const TNFComRespostaEvento r = TNFComWebService::LerRespostaEvento(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfcomResultMsg>" + ret
        + "</nfcomResultMsg></soap:Body></soap:Envelope>");
    EXPECT_TRUE(r.Registrado());
    EXPECT_EQ(r.nProt, QStringLiteral("3432600000098765"));
    EXPECT_EQ(r.retEventoXml, ret);
    EXPECT_EQ(r.dhRegEvento, QDateTime(QDate(2026, 12, 11), QTime(12, 15), QTimeZone(0)));
}

TEST_F(NFComAssinado, CasosDoMapeamentoValidam)
{
    ASSERT_TRUE(certificado->ok);
    // Contingency with dhCont and xJust; no ICMS situation; a CPF recipient without IE; an
    // exempt CNPJ; a CNPJ without IE.
    std::vector<TNFComDocumento> docs;
    TNFComDocumento c = NFComTeste::Documento();
    c.tpEmis = 2;
    c.dhCont = c.dhEmi.addSecs(-3600);
    c.xJust = QStringLiteral("Não foi possível acessar o webservice da SEFAZ");
    c.item.imposto.semCST = true;
    c.Totalizar();
    c.qrCodNFCom = NFComTeste::QrCode(c) + QStringLiteral("&sign=")
                   + TNFComAssinador::AssinarTexto(c.Chave().toLatin1(), certificado->pfx, certificado->senha);
    docs.push_back(c);
    TNFComDocumento cpf = NFComTeste::Documento();
    cpf.destCNPJCPF = QStringLiteral("529.982.247-25");
    cpf.iCodAssinante = cpf.destCNPJCPF;
    cpf.indIEDest = 9;
    docs.push_back(cpf);
    TNFComDocumento isento = NFComTeste::Documento();
    isento.indIEDest = 2;
    docs.push_back(isento);
    TNFComDocumento semIE = NFComTeste::Documento();
    semIE.indIEDest = 9;
    semIE.destIE.clear();
    docs.push_back(semIE);
    for (const TNFComDocumento &d : docs) {
        const QByteArray xml = TNFComEscritor::Xml(d);
        const QByteArray assinado = TNFComAssinador::Assinar(xml, certificado->pfx, certificado->senha);
        EXPECT_EQ(TNFComSchema::Validar(assinado), QStringList()) << xml.toStdString();
    }
    const QByteArray cont = TNFComEscritor::Xml(docs[0]);
    EXPECT_TRUE(cont.contains("<tpEmis>2</tpEmis>"));
    EXPECT_TRUE(cont.contains("<dhCont>2026-12-10T09:30:00-03:00</dhCont><xJust>Nao foi possivel"));
    EXPECT_TRUE(cont.contains("<indSemCST>1</indSemCST>"));
    EXPECT_TRUE(TNFComEscritor::Xml(docs[2]).contains("<indIEDest>2</indIEDest><IE>ISENTO</IE>"));
    EXPECT_TRUE(TNFComEscritor::Xml(docs[1]).contains(
        "<CPF>52998224725</CPF><indIEDest>9</indIEDest><IM>98765</IM><enderDest>"));
}

TEST_F(NFComAssinado, SenhaErradaERefugosDoSchema)
{
    ASSERT_TRUE(certificado->ok);
    const QByteArray xml = TNFComEscritor::Xml(NFComTeste::Documento());
    EXPECT_THROW(TNFComAssinador::Assinar(xml, certificado->pfx, "errada"), EValidationError);
    EXPECT_THROW(TNFComAssinador::Assinar(xml, "não é um pfx", certificado->senha), EValidationError);

    TNFComDocumento d = NFComTeste::Documento();
    d.cNF = QStringLiteral("12AB");
    const QStringList erros =
        TNFComSchema::Validar(TNFComAssinador::Assinar(TNFComEscritor::Xml(d), certificado->pfx, certificado->senha));
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.join(u'\n').contains(QStringLiteral("cNF"))) << erros.join(u'\n').toStdString();
}
