#pragma once

// The NFCom document (model 62, layout 1.00) of one invoice, as plain values, and its XML in the
// order of the official schema. Qt Core only: the invoice module fills TNFComDocumento
// (NFComMontagem.h), this file writes it.
//
//   TNFComDocumento d = ...;
//   d.cNF = TNFComChave::GerarCodigoNumerico(d.nNF);
//   const QByteArray xml = TNFComEscritor::Xml(d);   // unsigned; TNFComAssinador signs it

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

struct TNFComEndereco
{
    QString xLgr, nro, xCpl, xBairro, cMun, xMun, UF, fone, email;
    qint64 CEP = 0;
};

struct TNFComImpostoItem
{
    // ICMS: without a rate the item carries indSemCST.
    bool semCST = true;
    QString cstICMS;
    double vBCICMS = 0, pICMS = 0, vICMS = 0, pRedBC = 0;
    QString cstPIS;
    double vBCPIS = 0, pPIS = 0, vPIS = 0;
    QString cstCOFINS;
    double vBCCOFINS = 0, pCOFINS = 0, vCOFINS = 0;
};

struct TNFComItem
{
    int nItem = 1;
    QString cProd = QStringLiteral("1");
    QString xProd;
    QString cClass;
    QString uMed = QStringLiteral("4"); // UN
    double qFaturada = 1, vItem = 0, vDesc = 0, vOutro = 0, vProd = 0;
    TNFComImpostoItem imposto;
    QString infAdProd;
};

struct TNFComTotal
{
    double vProd = 0, vBC = 0, vICMS = 0, vICMSDeson = 0, vFCP = 0, vCOFINS = 0, vPIS = 0, vFUNTTEL = 0, vFUST = 0;
    double vRetPIS = 0, vRetCofins = 0, vRetCSLL = 0, vIRRF = 0, vDesc = 0, vOutro = 0, vNF = 0;
};

struct TNFComDocumento
{
    // ide
    int cUF = 0;
    int tpAmb = 2; // 1 production, 2 homologation
    int serie = 0;
    int nNF = 0;
    QString cNF; // 7 digits, drawn apart from nNF
    QDateTime dhEmi;
    int tpEmis = 1; // 1 normal, 2 contingency
    int nSiteAutoriz = 0;
    QString cMunFG;
    int finNFCom = 0; // 0 normal, 3 substitution, 4 adjustment
    int tpFat = 0; // 0 normal billing
    QString verProc;
    bool indPrePago = false, indCessaoMeiosRede = true, indNotaEntrada = false;
    QDateTime dhCont; // contingency only
    QString xJust;
    // emit
    QString emitCNPJ, emitIE, emitXNome, emitXFant;
    int emitCRT = 3;
    TNFComEndereco enderEmit;
    // dest
    QString destXNome, destCNPJCPF, destIE, destIM;
    int indIEDest = 9;
    TNFComEndereco enderDest;
    // assinante
    QString iCodAssinante;
    int tpAssinante = 1; // commercial
    int tpServUtil = 6; // other services
    QString nContrato;
    QDate dContratoIni, dContratoFim;
    TNFComItem item;
    TNFComTotal total;
    QString infCpl;
    // gRespTec
    QString respCNPJ, respXContato, respEmail, respFone;
    // infNFComSupl
    QString qrCodNFCom;

    // The 44 digits of the access key (with the check digit); "NFCom" + key is infNFCom's Id.
    QString Chave() const;
    // Sums the totals over the document's item (the one item).
    void Totalizar();
};

// The cancellation event (tpEvento 110111) of an authorised NFCom: the authority answers it
// with the event's own protocol, and only then is the NFCom cancelled.
struct TNFComCancelamento
{
    QString chNFCom; // 44 digits; cOrgao is its state
    int tpAmb = 2;
    QString CNPJ; // the issuer's
    QDateTime dhEvento;
    int nSeqEvento = 1;
    QString nProt; // of the authorisation
    QString xJust; // 15 to 255 characters

    // "ID" + "110111" + the key + nSeqEvento in three digits.
    QString Id() const;
};

namespace TNFComChave {
// Modulo 11 over the 43 digits, weights 2..9 from the right; remainders 0 and 1 give 0.
int DigitoVerificador(const QString &digitos43);
// cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) nSiteAutoriz(1) cNF(7) cDV(1).
QString Montar(int cUF, const QDate &emissao, const QString &cnpj, int serie, int nNF, int tpEmis, int nSiteAutoriz,
               const QString &cNF);
// A random 7-digit code that is not the number itself nor a trivial sequence.
QString GerarCodigoNumerico(int nNF);
bool CodigoNumericoValido(const QString &cNF, int nNF);
} // namespace TNFComChave

namespace TNFComEscritor {
// The unsigned document <NFCom xmlns="http://www.portalfiscal.inf.br/nfcom">, UTF-8, no blanks
// between elements, accents removed from the texts as the authority's services expect.
QByteArray Xml(const TNFComDocumento &d);
// "2026-12-18T05:00:00-03:00"
QString DataHora(const QDateTime &t);
// A value with two decimals ("6.50"); rates with two to four.
QString Decimal(double v, int casas = 2);
QString SemAcentos(const QString &texto);
// The unsigned <eventoNFCom> of a cancellation, as TNFComAssinador signs it (over infEvento).
QByteArray EventoCancelamento(const TNFComCancelamento &c);
// <procEventoNFCom>: the signed event with the authority's <retEventoNFCom>, as it is kept.
QByteArray ProcessoEvento(const QByteArray &eventoAssinado, const QByteArray &retEvento);
} // namespace TNFComEscritor
