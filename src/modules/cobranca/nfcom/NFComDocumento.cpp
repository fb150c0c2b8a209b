/*
 * Builds the access key, sums the totals and writes the invoice, the cancellation event and the
 * processed event as XML. Data flows one way, from the plain structs through the small writer
 * class into a byte array, and the output order is simply the order of the calls. The writer takes
 * totals as it finds them, so Totalizar has to run before Xml, and cNF and the other key fields
 * must be final by then because the key is rebuilt from them whenever it is asked for.
 */
#include "NFComDocumento.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <cmath>

namespace TNFComChave {

// Expects digits only, as digitValue gives -1 for anything else and that would enter the sum. For
// a base ending in 123 after zeros: 3*2 + 2*3 + 1*4 = 16, 16 % 11 = 5, so the digit is 11 - 5 = 6.
int DigitoVerificador(const QString &digitos43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += digitos43.at(i).digitValue() * peso;
        // Eight weights repeat, so the ninth digit from the right gets 2 again.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The numeric widths are minimums: a serie above 999, an nNF above 999999999, or a tpEmis or
// nSiteAutoriz of two digits would make the key longer than 44.
QString Montar(int cUF, const QDate &emissao, const QString &cnpj, int serie, int nNF, int tpEmis, int nSiteAutoriz,
               const QString &cNF)
{
    QString digitos;
    for (const QChar c : cnpj)
        if (c.isDigit())
            digitos += c;
    // The parts add up to 2+4+14+2+3+9+1+1+7 = 43 digits. Serie 1 becomes "001" and nNF 123
    // becomes "000000123"; the CNPJ and cNF are padded with zeros on the left, or cut to their
    // last digits when too long.
    const QString base = QStringLiteral("%1%2%3%4%5%6%7%8%9")
                             .arg(cUF, 2, 10, QLatin1Char('0'))
                             .arg(emissao.toString(QStringLiteral("yyMM")))
                             .arg(digitos.rightJustified(14, QLatin1Char('0')).right(14))
                             .arg(QStringLiteral("62"))
                             .arg(serie, 3, 10, QLatin1Char('0'))
                             .arg(nNF, 9, 10, QLatin1Char('0'))
                             .arg(tpEmis)
                             .arg(nSiteAutoriz)
                             .arg(cNF.rightJustified(7, QLatin1Char('0')).right(7));
    return base + QString::number(DigitoVerificador(base));
}

bool CodigoNumericoValido(const QString &cNF, int nNF)
{
    if (cNF.size() != 7)
        return false;
    for (const QChar c : cNF)
        if (!c.isDigit())
            return false;
    // Compares with the last seven digits of the number: nNF 123 refuses "0000123" and nNF
    // 123456789 refuses "3456789".
    if (cNF == QString::number(nNF).rightJustified(7, QLatin1Char('0')).right(7))
        return false;
    // Refuses one digit repeated seven times, "0000000" included.
    if (cNF == QString(7, cNF.at(0)))
        return false;
    return cNF != QLatin1String("1234567") && cNF != QLatin1String("7654321") && cNF != QLatin1String("0123456");
}

// Draws until a code passes. At most 14 of the ten million codes are refused for a given nNF (its
// own digits, ten repeats, three sequences), so a second round is rare.
QString GerarCodigoNumerico(int nNF)
{
    for (;;) {
        // The bound is exclusive, giving 0 to 9999999; a draw of 42 becomes "0000042".
        const QString c = QString::number(QRandomGenerator::system()->bounded(10000000)).rightJustified(7, u'0');
        if (CodigoNumericoValido(c, nNF))
            return c;
    }
}

} // namespace TNFComChave

// Nothing is cached: changing any of these fields changes the key, and with it the Id and cDV that
// Xml writes. Only the year and month of dhEmi take part.
QString TNFComDocumento::Chave() const
{
    return TNFComChave::Montar(cUF, dhEmi.date(), emitCNPJ, serie, nNF, tpEmis, nSiteAutoriz, cNF);
}

// Starts from a fresh total, so a second call gives the same sums instead of doubling them;
// whatever was put in total before the call is lost.
void TNFComDocumento::Totalizar()
{
    total = TNFComTotal();
    const TNFComItem &i = item;
    total.vProd += i.vProd;
    total.vDesc += i.vDesc;
    total.vOutro += i.vOutro;
    // Matches escreverIcms, which writes no base or value for such an item, so the totals agree
    // with what the item shows.
    if (!i.imposto.semCST) {
        total.vBC += i.imposto.vBCICMS;
        total.vICMS += i.imposto.vICMS;
    }
    total.vPIS += i.imposto.vPIS;
    total.vCOFINS += i.imposto.vCOFINS;
    total.vNF = total.vProd - total.vRetPIS - total.vRetCofins - total.vRetCSLL - total.vIRRF;
}

namespace TNFComEscritor {

// The offset is the one t itself carries on that date. With -10800 seconds, abs gives 3 hours and
// the sign is written apart: "-03:00".
QString DataHora(const QDateTime &t)
{
    const int deslocamento = t.offsetFromUtc();
    const int horas = std::abs(deslocamento) / 3600;
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (deslocamento < 0 ? u'-' : u'+')
           + QStringLiteral("%1:00").arg(horas, 2, 10, QLatin1Char('0'));
}

// QString::number ignores the system locale, so the separator is a point even on a Portuguese
// desktop.
QString Decimal(double v, int casas)
{
    return QString::number(v, 'f', casas);
}

// Form D splits an accented letter into the letter and its combining mark, and the mark is then
// skipped: "São João" becomes "Sao Joao". Characters without such a split, like "º", pass
// unchanged.
QString SemAcentos(const QString &texto)
{
    QString s = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Line breaks and tabs are not allowed in the standard's texts.
        if (c.unicode() < 0x20)
            r += u' ';
        else
            r += c;
    }
    // Control characters became spaces rather than vanishing, so words on two lines do not join;
    // this then collapses the runs and trims the ends.
    return r.simplified();
}

} // namespace TNFComEscritor

namespace {

using namespace TNFComEscritor;

QString somenteDigitos(const QString &s)
{
    QString r;
    for (const QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// Keeps the destination pointer inside the stream writer, so the byte array must outlive the
// object. Each abrir needs its own fechar, since the pairing is not checked here.
class TEscrita
{
public:
    explicit TEscrita(QByteArray *destino) : w(destino) {}

    void abrir(const char *nome) { w.writeStartElement(QLatin1String(nome)); }
    void fechar() { w.writeEndElement(); }
    // Writes the element even when the value is empty; use opcional where it may be left out.
    void texto(const char *nome, const QString &valor) { w.writeTextElement(QLatin1String(nome), SemAcentos(valor)); }
    void opcional(const char *nome, const QString &valor)
    {
        // Tests the cleaned text, so a value of blanks is omitted too instead of giving an empty
        // element.
        if (!SemAcentos(valor).isEmpty())
            texto(nome, valor);
    }
    void numero(const char *nome, qint64 valor) { w.writeTextElement(QLatin1String(nome), QString::number(valor)); }
    void valor(const char *nome, double v, int casas = 2)
    {
        w.writeTextElement(QLatin1String(nome), Decimal(v, casas));
    }
    // Writes the fields only; the caller opens and closes the surrounding enderEmit or enderDest.
    void endereco(const TNFComEndereco &e)
    {
        texto("xLgr", e.xLgr);
        texto("nro", e.nro);
        opcional("xCpl", e.xCpl);
        texto("xBairro", e.xBairro);
        texto("cMun", e.cMun);
        texto("xMun", e.xMun);
        // Kept as a number, the CEP loses its leading zero: 1310100 is written as "01310100".
        w.writeTextElement(QStringLiteral("CEP"), QString::number(e.CEP).rightJustified(8, u'0'));
        texto("UF", e.UF);
        opcional("fone", somenteDigitos(e.fone));
        opcional("email", e.email);
    }

    QXmlStreamWriter w;
};

// The CST picks the group element, and the CST is repeated inside it. A code without a branch of
// its own falls to ICMS40, which carries nothing else: 41 gives ICMS40 with CST 41.
void escreverIcms(TEscrita &e, const TNFComImpostoItem &i)
{
    if (i.semCST) {
        e.texto("indSemCST", QStringLiteral("1"));
        return;
    }
    const QString cst = i.cstICMS;
    if (cst == QLatin1String("00") || cst == QLatin1String("90")) {
        e.abrir(cst == QLatin1String("00") ? "ICMS00" : "ICMS90");
        e.texto("CST", cst);
        e.valor("vBC", i.vBCICMS);
        e.valor("pICMS", i.pICMS);
        e.valor("vICMS", i.vICMS);
        e.fechar();
    } else if (cst == QLatin1String("20")) {
        e.abrir("ICMS20");
        e.texto("CST", cst);
        e.valor("pRedBC", i.pRedBC);
        e.valor("vBC", i.vBCICMS);
        e.valor("pICMS", i.pICMS);
        e.valor("vICMS", i.vICMS);
        e.fechar();
    } else if (cst == QLatin1String("51")) {
        e.abrir("ICMS51");
        e.texto("CST", cst);
        e.fechar();
    } else {
        e.abrir("ICMS40");
        e.texto("CST", cst);
        e.fechar();
    }
}

} // namespace

// The schema fixes the order of the elements, so moving a call here can make the document invalid.
// The totals, cNF and qrCodNFCom must already be filled.
QByteArray TNFComEscritor::Xml(const TNFComDocumento &d)
{
    QByteArray xml;
    TEscrita e(&xml);
    QXmlStreamWriter &w = e.w;
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("NFCom"));
    w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfcom"));
    w.writeStartElement(QStringLiteral("infNFCom"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    // The signature refers to the element by this Id, "NFCom" plus the 44 digits; changing a key
    // field after signing breaks that link.
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFCom") + d.Chave());

    const QString chave = d.Chave();
    e.abrir("ide");
    e.numero("cUF", d.cUF);
    e.numero("tpAmb", d.tpAmb);
    e.texto("mod", QStringLiteral("62"));
    e.numero("serie", d.serie);
    e.numero("nNF", d.nNF);
    e.texto("cNF", d.cNF);
    // Taken from the same key as the Id, so the two cannot disagree.
    e.texto("cDV", chave.right(1));
    e.texto("dhEmi", DataHora(d.dhEmi));
    e.numero("tpEmis", d.tpEmis);
    e.numero("nSiteAutoriz", d.nSiteAutoriz);
    e.texto("cMunFG", d.cMunFG);
    e.numero("finNFCom", d.finNFCom);
    e.numero("tpFat", d.tpFat);
    e.texto("verProc", d.verProc);
    if (d.indPrePago)
        e.texto("indPrePago", QStringLiteral("1"));
    if (d.indCessaoMeiosRede)
        e.texto("indCessaoMeiosRede", QStringLiteral("1"));
    if (d.indNotaEntrada)
        e.texto("indNotaEntrada", QStringLiteral("1"));
    if (d.tpEmis == 2) {
        e.texto("dhCont", DataHora(d.dhCont));
        e.texto("xJust", d.xJust);
    }
    e.fechar();

    e.abrir("emit");
    e.texto("CNPJ", somenteDigitos(d.emitCNPJ));
    e.texto("IE", somenteDigitos(d.emitIE));
    e.numero("CRT", d.emitCRT);
    // The cut happens before texto cleans the value, so collapsed blanks can leave the written
    // name shorter than 60.
    e.texto("xNome", d.emitXNome.left(60));
    e.opcional("xFant", d.emitXFant.left(60));
    e.abrir("enderEmit");
    e.endereco(d.enderEmit);
    e.fechar();
    e.fechar();

    e.abrir("dest");
    e.texto("xNome", d.destXNome.left(60));
    const QString documento = somenteDigitos(d.destCNPJCPF);
    // Eleven digits make a CPF; any other length, even none, is written as CNPJ.
    e.texto(documento.size() == 11 ? "CPF" : "CNPJ", documento);
    e.numero("indIEDest", d.indIEDest);
    // With any other value, such as the default 9, no IE element is written.
    if (d.indIEDest == 1)
        e.texto("IE", somenteDigitos(d.destIE));
    else if (d.indIEDest == 2)
        e.texto("IE", QStringLiteral("ISENTO"));
    e.opcional("IM", d.destIM);
    e.abrir("enderDest");
    e.endereco(d.enderDest);
    e.fechar();
    e.fechar();

    e.abrir("assinante");
    e.texto("iCodAssinante", somenteDigitos(d.iCodAssinante));
    e.numero("tpAssinante", d.tpAssinante);
    e.numero("tpServUtil", d.tpServUtil);
    e.opcional("nContrato", d.nContrato);
    // An invalid date would format as empty text, so the element is left out instead.
    if (d.dContratoIni.isValid())
        e.texto("dContratoIni", d.dContratoIni.toString(Qt::ISODate));
    if (d.dContratoFim.isValid())
        e.texto("dContratoFim", d.dContratoFim.toString(Qt::ISODate));
    e.fechar();

    const TNFComItem &i = d.item;
    w.writeStartElement(QStringLiteral("det"));
    w.writeAttribute(QStringLiteral("nItem"), QString::number(i.nItem));
    e.abrir("prod");
    e.texto("cProd", i.cProd);
    e.texto("xProd", i.xProd.left(120));
    e.texto("cClass", i.cClass);
    e.texto("uMed", i.uMed);
    // The quantity carries four decimals, 1 becoming "1.0000", while the money values keep the
    // default two.
    e.valor("qFaturada", i.qFaturada, 4);
    e.valor("vItem", i.vItem);
    e.valor("vDesc", i.vDesc);
    e.valor("vOutro", i.vOutro);
    e.valor("vProd", i.vProd);
    e.fechar();
    e.abrir("imposto");
    escreverIcms(e, i.imposto);
    e.abrir("PIS");
    e.texto("CST", i.imposto.cstPIS);
    e.valor("vBC", i.imposto.vBCPIS);
    e.valor("pPIS", i.imposto.pPIS);
    e.valor("vPIS", i.imposto.vPIS);
    e.fechar();
    e.abrir("COFINS");
    e.texto("CST", i.imposto.cstCOFINS);
    e.valor("vBC", i.imposto.vBCCOFINS);
    e.valor("pCOFINS", i.imposto.pCOFINS);
    e.valor("vCOFINS", i.imposto.vCOFINS);
    e.fechar();
    e.fechar();
    e.opcional("infAdProd", i.infAdProd.left(500));
    e.fechar();

    const TNFComTotal &t = d.total;
    e.abrir("total");
    e.valor("vProd", t.vProd);
    e.abrir("ICMSTot");
    e.valor("vBC", t.vBC);
    e.valor("vICMS", t.vICMS);
    e.valor("vICMSDeson", t.vICMSDeson);
    e.valor("vFCP", t.vFCP);
    e.fechar();
    e.valor("vCOFINS", t.vCOFINS);
    e.valor("vPIS", t.vPIS);
    e.valor("vFUNTTEL", t.vFUNTTEL);
    e.valor("vFUST", t.vFUST);
    e.abrir("vRetTribTot");
    e.valor("vRetPIS", t.vRetPIS);
    e.valor("vRetCofins", t.vRetCofins);
    e.valor("vRetCSLL", t.vRetCSLL);
    e.valor("vIRRF", t.vIRRF);
    e.fechar();
    e.valor("vDesc", t.vDesc);
    e.valor("vOutro", t.vOutro);
    e.valor("vNF", t.vNF);
    e.fechar();

    // Checked after cleaning, so that a text of blanks does not open a group with an empty infCpl.
    if (!SemAcentos(d.infCpl).isEmpty()) {
        e.abrir("infAdic");
        e.texto("infCpl", d.infCpl.left(5000));
        e.fechar();
    }
    // This one field decides on the whole group; once it is set, the contact, e-mail and phone are
    // written even when blank.
    if (!d.respCNPJ.isEmpty()) {
        e.abrir("gRespTec");
        e.texto("CNPJ", somenteDigitos(d.respCNPJ));
        e.texto("xContato", d.respXContato);
        e.texto("email", d.respEmail);
        e.texto("fone", somenteDigitos(d.respFone));
        e.fechar();
    }
    w.writeEndElement(); // infNFCom

    e.abrir("infNFComSupl");
    // Bypasses texto so that SemAcentos does not alter the address; the stream writer still
    // escapes each "&".
    w.writeTextElement(QStringLiteral("qrCodNFCom"), d.qrCodNFCom);
    e.fechar();
    w.writeEndElement(); // NFCom
    w.writeEndDocument();
    // No line break after the document either: the services refuse edit characters.
    while (xml.endsWith('\n'))
        xml.chop(1);
    return xml;
}

// Comes to 2 + 6 + 44 + 3 = 55 characters; nSeqEvento 1 ends it in "001".
QString TNFComCancelamento::Id() const
{
    return QStringLiteral("ID110111") + chNFCom + QString::number(nSeqEvento).rightJustified(3, u'0');
}

// infEvento has to be a direct child of the root and carry the Id, since that is where
// TNFComAssinador::Assinar looks for it.
QByteArray TNFComEscritor::EventoCancelamento(const TNFComCancelamento &c)
{
    QByteArray xml;
    TEscrita e(&xml);
    QXmlStreamWriter &w = e.w;
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("eventoNFCom"));
    w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfcom"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    w.writeStartElement(QStringLiteral("infEvento"));
    w.writeAttribute(QStringLiteral("Id"), c.Id());
    // The first two digits of the key are the cUF that Montar put there.
    e.texto("cOrgao", c.chNFCom.left(2));
    e.numero("tpAmb", c.tpAmb);
    e.texto("CNPJ", somenteDigitos(c.CNPJ));
    e.texto("chNFCom", c.chNFCom);
    e.texto("dhEvento", DataHora(c.dhEvento));
    e.texto("tpEvento", QStringLiteral("110111"));
    e.numero("nSeqEvento", c.nSeqEvento);
    w.writeStartElement(QStringLiteral("detEvento"));
    w.writeAttribute(QStringLiteral("versaoEvento"), QStringLiteral("1.00"));
    e.abrir("evCancNFCom");
    e.texto("descEvento", QStringLiteral("Cancelamento"));
    e.texto("nProt", c.nProt);
    e.texto("xJust", c.xJust);
    e.fechar(); // evCancNFCom
    w.writeEndElement(); // detEvento
    w.writeEndElement(); // infEvento
    w.writeEndElement(); // eventoNFCom
    w.writeEndDocument();
    while (xml.endsWith('\n'))
        xml.chop(1);
    return xml;
}

// Joins the parts as bytes without parsing them again, so the signed content stays exactly as it
// was signed.
QByteArray TNFComEscritor::ProcessoEvento(const QByteArray &eventoAssinado, const QByteArray &retEvento)
{
    // XML allows a declaration only at the very start, so each part loses its own before going
    // under the new root; the + 2 steps over "?>".
    const auto semDeclaracao = [](QByteArray x) {
        x = x.trimmed();
        if (x.startsWith("<?xml"))
            x = x.mid(x.indexOf("?>") + 2).trimmed();
        return x;
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" "
           "versao=\"1.00\">"
           + semDeclaracao(eventoAssinado) + semDeclaracao(retEvento) + "</procEventoNFCom>";
}
