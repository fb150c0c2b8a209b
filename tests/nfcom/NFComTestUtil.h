#pragma once

// What the NFCom tests share: the document of the golden file and test certificates made by
// the openssl command (a CA, the company's PKCS#12 signed by it, the fake authority's server
// certificate for 127.0.0.1).

#include "nfcom/NFComDocumento.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace NFComTeste {

inline TNFComDocumento Documento()
{
    TNFComDocumento d;
    d.cUF = 43;
    d.tpAmb = 2;
    d.serie = 1;
    d.nNF = 123;
    d.cNF = QStringLiteral("4567891");
    d.dhEmi = QDateTime(QDate(2026, 12, 10), QTime(10, 30), QTimeZone(-3 * 3600));
    d.cMunFG = QStringLiteral("4314902");
    d.verProc = QStringLiteral("1.0.0");
    d.emitCNPJ = QStringLiteral("11222333000181");
    d.emitIE = QStringLiteral("0960012345");
    d.emitXNome = QStringLiteral("Rádio Central Ltda");
    d.emitXFant = QStringLiteral("Rádio Central");
    d.enderEmit = {QStringLiteral("Av. Ipiranga"),
                   QStringLiteral("100"),
                   QStringLiteral("Sala 2"),
                   QStringLiteral("Centro"),
                   QStringLiteral("4314902"),
                   QStringLiteral("Porto Alegre"),
                   QStringLiteral("RS"),
                   QStringLiteral("(51) 3333-4444"),
                   QStringLiteral("fiscal@radiocentral.com.br"),
                   90160093};
    d.destXNome = QStringLiteral("Anunciante Exemplo SA");
    d.destCNPJCPF = QStringLiteral("11.444.777/0001-61");
    d.destIE = QStringLiteral("1234567890");
    d.destIM = QStringLiteral("98765");
    d.indIEDest = 1;
    d.enderDest = {QStringLiteral("Rua das Flores"),
                   QStringLiteral("S/N"),
                   QString(),
                   QStringLiteral("Moinhos de Vento"),
                   QStringLiteral("4314902"),
                   QStringLiteral("Porto Alegre"),
                   QStringLiteral("RS"),
                   QStringLiteral("51 3222-1111"),
                   QString(),
                   90570000};
    d.iCodAssinante = QStringLiteral("11444777000161");
    d.nContrato = QStringLiteral("2026/015");
    d.dContratoIni = QDate(2026, 6, 1);
    d.dContratoFim = QDate(2026, 6, 30);
    TNFComItem &i = d.item;
    i.xProd = QStringLiteral("Veiculação");
    i.cClass = QStringLiteral("0600401");
    i.vItem = 1000.0;
    i.vProd = 1000.0;
    i.infAdProd = QStringLiteral("Desconto da Agência: R$ 150,00");
    i.imposto.semCST = false;
    i.imposto.cstICMS = QStringLiteral("00");
    i.imposto.vBCICMS = 1000.0 * (100.0 / 100);
    i.imposto.pICMS = 18;
    i.imposto.vICMS = i.imposto.vBCICMS * 18 / 100;
    i.imposto.cstPIS = QStringLiteral("01");
    i.imposto.vBCPIS = 1000.0;
    i.imposto.pPIS = 0.65;
    i.imposto.vPIS = 1000.0 * 0.65 / 100;
    i.imposto.cstCOFINS = QStringLiteral("01");
    i.imposto.vBCCOFINS = 1000.0;
    i.imposto.pCOFINS = 3;
    i.imposto.vCOFINS = 1000.0 * 3 / 100;
    d.Totalizar();
    d.respCNPJ = QStringLiteral("11222333000181");
    d.respXContato = QStringLiteral("Suporte Orbenta");
    d.respEmail = QStringLiteral("suporte@orbenta.com.br");
    d.respFone = QStringLiteral("5130000000");
    d.qrCodNFCom = QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + d.Chave()
                   + QStringLiteral("&tpAmb=2");
    return d;
}

inline QString QrCode(const TNFComDocumento &d)
{
    return QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + d.Chave()
           + QStringLiteral("&tpAmb=%1").arg(d.tpAmb);
}

struct TCertificados
{
    QTemporaryDir pasta;
    QString caPem, caKey, servidorPem, servidorKey, empresaPem;
    QByteArray pfx;
    QByteArray senha = "s3nh@ teste";
    bool ok = false;

    TCertificados()
    {
        const QString p = pasta.path();
        caPem = p + QStringLiteral("/ca.pem");
        caKey = p + QStringLiteral("/ca.key");
        servidorPem = p + QStringLiteral("/servidor.pem");
        servidorKey = p + QStringLiteral("/servidor.key");
        empresaPem = p + QStringLiteral("/empresa.pem");
        const QString script =
            QStringLiteral(
                "set -e; cd '%1';"
                "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj '/CN=AC Teste "
                "NFCom' 2>/dev/null;"
                "openssl req -newkey rsa:2048 -nodes -keyout empresa.key -out empresa.csr -subj "
                "'/CN=RADIO CENTRAL LTDA:11222333000181' 2>/dev/null;"
                "openssl x509 -req -in empresa.csr -CA ca.pem -CAkey ca.key -set_serial 0x1A2B -days 30 -out "
                "empresa.pem "
                "2>/dev/null;"
                "openssl pkcs12 -export -inkey empresa.key -in empresa.pem -out empresa.pfx -passout 'pass:s3nh@ "
                "teste';"
                "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > san.ext;"
                "openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr -subj '/CN=127.0.0.1' "
                "2>/dev/null;"
                "openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -set_serial 0x3C4D -days 30 -extfile "
                "san.ext -out servidor.pem 2>/dev/null")
                .arg(p);
        if (QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}) != 0)
            return;
        QFile f(p + QStringLiteral("/empresa.pfx"));
        ok = f.open(QIODevice::ReadOnly);
        pfx = f.readAll();
    }
};

} // namespace NFComTeste
