/*
 * Prints invoices in two forms, a classic layout and the NFCom auxiliary document, both drawn here
 * in code as default layouts. SetNF wraps the invoice module's data sets in sources that answer to
 * the layouts' field names, computed fields included, so it has to come before ExibirTodasNF and
 * before any print. The NFCom document is an inner report whose hooks call back into the outer
 * one, which gives both the same preparation and layout adjustment. Its items and totals come from
 * the authorised XML when that can be read, otherwise from the invoice's rows.
 * ImprimirNotasFiscais picks preview, direct printer or print dialog by the module's mode.
 */
#include "NotaFiscalReport.h"

#include "CodigoQR.h"
#include "NotaFiscalData.h"

#include "comercial/DmClientes.h"

#include "report/DataSetReportSource.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "data/DataSet.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QXmlStreamReader>

#include <optional>

namespace {

// A data set under the names the stored layouts use, with computed fields beside its own.
class TFonteNotaFiscal : public IReportDataSource
{
public:
    using TCalculado = std::function<QVariant(TDataSet &)>;
    // The data set is borrowed, not owned, and must outlive the source. In an alias pair the data
    // set's field comes first and the layout's name second; in a computed pair the name comes
    // first. somenteAtual goes straight to the inner source.
    TFonteNotaFiscal(TDataSet *dataSet, bool somenteAtual, QList<std::pair<QString, QString>> aliases,
                     QList<std::pair<QString, TCalculado>> calculados = {})
        : m_fonte(dataSet, somenteAtual), m_dataSet(dataSet), m_aliases(std::move(aliases)),
          m_calculados(std::move(calculados))
    {}

    QStringList fieldNames() const override
    {
        // An aliased field is listed under its alias alone, so a name appears once even where
        // field and alias are equal, as with CEP. Computed names come last.
        QStringList nomes;
        for (const auto &[campo, alias] : m_aliases)
            nomes << alias;
        for (const QString &campo : m_fonte.fieldNames())
            if (!aliasDe(campo))
                nomes << campo;
        for (const auto &[nome, calculo] : m_calculados)
            nomes << nome;
        return nomes;
    }
    void first() override { m_fonte.first(); }
    void next() override { m_fonte.next(); }
    bool eof() const override { return m_fonte.eof(); }
    // Looks the name up in three steps, ignoring case: computed fields, then aliases, then the
    // data set's own names. The order matters where an alias equals another field's name: in the
    // company source CNPJ_CPF reads CGC_CPF, because the alias is tried before a field really
    // called CNPJ_CPF.
    QVariant value(const QString &field) const override
    {
        for (const auto &[nome, calculo] : m_calculados)
            if (nome.compare(field, Qt::CaseInsensitive) == 0)
                return calculo(*m_dataSet);
        for (const auto &[campo, alias] : m_aliases)
            if (alias.compare(field, Qt::CaseInsensitive) == 0)
                return m_fonte.value(campo);
        return m_fonte.value(field);
    }
    // Follows fieldNames, so the original name of an aliased field counts as absent here although
    // value still answers it: NUMERO is not found, Número is.
    bool hasField(const QString &field) const override { return fieldNames().contains(field, Qt::CaseInsensitive); }
    void setLink(const QStringList &fields, const QVariantList &values) override { m_fonte.setLink(fields, values); }

private:
    // The comparison is exact, case included, unlike the lookups in value: the left side of an
    // alias pair must be spelt as the data set spells its field.
    bool aliasDe(const QString &campo) const
    {
        for (const auto &[c, alias] : m_aliases)
            if (c == campo)
                return true;
        return false;
    }
    TDataSetReportSource m_fonte;
    // The same data set that m_fonte walks. The computed fields read it directly, so their result
    // belongs to the row the data set stands on at that moment.
    TDataSet *m_dataSet;
    QList<std::pair<QString, QString>> m_aliases;
    QList<std::pair<QString, TCalculado>> m_calculados;
};

// A source without rows under the given names: the company's block of a company without its
// person record prints empty instead of failing.
class TFonteVazia : public IReportDataSource
{
public:
    explicit TFonteVazia(QStringList campos) : m_campos(std::move(campos)) {}
    QStringList fieldNames() const override { return m_campos; }
    void first() override {}
    void next() override {}
    // At its end from the start, so there is no row to walk, while fieldNames still makes the
    // layout's expressions find their fields.
    bool eof() const override { return true; }
    QVariant value(const QString &) const override { return {}; }
    void setLink(const QStringList &, const QVariantList &) override {}

private:
    QStringList m_campos;
};

// What the auxiliary document takes from the authorised NFCom (NFCOM_XML): its items and totals,
// so the printed values are the signed ones (the deductions are in the item's infAdProd, never a
// line of their own, and the taxes are on the document's base, not on the invoice total).
struct TValoresNFCom
{
    // True when the XML was read without error and held a total and at least one item. Callers
    // test this before they use the values, since a failed reading can leave some of them filled.
    bool lido = false;
    double vNF = 0, vBC = 0, vICMS = 0, vPIS = 0, vCOFINS = 0, vFUST = 0, vFUNTTEL = 0, vOutro = 0;
    QList<std::pair<QString, double>> itens; // description (with infAdProd below it), vProd
};

// Walks the XML once, with two flags telling whether the reader is inside an item (det) or inside
// the totals (total). The flags are needed because the same element name can occur in both places
// with different meanings. Blank text returns at once with lido false.
TValoresNFCom lerValoresNFCom(const QString &xml)
{
    TValoresNFCom v;
    if (xml.trimmed().isEmpty())
        return v;
    QXmlStreamReader r(xml);
    bool emTotal = false, emDet = false;
    QString xProd, infAdProd;
    double vProd = 0;
    bool temTotal = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView nome = r.name();
            if (nome == u"det") {
                // The item's values are cleared at each det, so an item without infAdProd or vProd
                // does not inherit those of the item before it.
                emDet = true;
                xProd.clear();
                infAdProd.clear();
                vProd = 0;
            } else if (nome == u"total") {
                emTotal = temTotal = true;
            } else if (emDet && (nome == u"xProd" || nome == u"vProd" || nome == u"infAdProd")) {
                // readElementText moves the reader on to the element's end tag, so the loop does
                // not see that tag again. An element with children here puts the reader in error,
                // which ends with lido false.
                const QString t = r.readElementText();
                if (nome == u"xProd")
                    xProd = t;
                else if (nome == u"vProd")
                    vProd = t.toDouble();
                else
                    infAdProd = t;
            } else if (emTotal) {
                double *campo = nome == u"vNF"        ? &v.vNF
                                : nome == u"vBC"      ? &v.vBC
                                : nome == u"vICMS"    ? &v.vICMS
                                : nome == u"vPIS"     ? &v.vPIS
                                : nome == u"vCOFINS"  ? &v.vCOFINS
                                : nome == u"vFUST"    ? &v.vFUST
                                : nome == u"vFUNTTEL" ? &v.vFUNTTEL
                                : nome == u"vOutro"   ? &v.vOutro
                                                      : nullptr;
                if (campo)
                    *campo = r.readElementText().toDouble();
            }
        } else if (r.isEndElement()) {
            if (r.name() == u"det") {
                emDet = false;
                // The additional text goes on a second line of the description: xProd "A",
                // infAdProd "B" and vProd 100 become {"A\nB", 100}. Without infAdProd no line
                // break is added, so the item stays one line high.
                v.itens << std::pair{infAdProd.isEmpty() ? xProd : xProd + u'\n' + infAdProd, vProd};
            } else if (r.name() == u"total") {
                emTotal = false;
            } else if (r.name() == u"infNFCom") {
                break; // the signature and the supplementary group hold no values
            }
        }
    }
    // All three conditions are needed: a well-formed XML of another kind has no total, and a
    // document cut short leaves the reader in error. Since the loop stops at the end of infNFCom,
    // what follows that tag does not affect the result.
    v.lido = !r.hasError() && temTotal && !v.itens.isEmpty();
    return v;
}

// The auxiliary document's services: the authorised document's items, or the invoice's own items
// when the invoice carries no document (a layout tried before any send).
class TFonteItensNFCom : public IReportDataSource
{
public:
    // Keeps the invoice's own item source as the fallback. Which of the two answers is decided
    // anew for each invoice in setLink, so one print run can mix invoices with and without a
    // document.
    TFonteItensNFCom(TQueryDataSet *nf, std::shared_ptr<IReportDataSource> itensDaNota)
        : m_nf(nf), m_itensDaNota(std::move(itensDaNota))
    {}
    QStringList fieldNames() const override
    {
        // The names must equal the aliases of the invoice's item source, because the same layout
        // expressions read either one.
        return {QStringLiteral("NF_ID"), QStringLiteral("Descrição"), QStringLiteral("Valor")};
    }
    void first() override
    {
        m_pos = 0;
        if (!m_doc)
            m_itensDaNota->first();
    }
    void next() override
    {
        // The position advances in both cases but counts only with a document; without one the
        // invoice's item source keeps its own place.
        ++m_pos;
        if (!m_doc)
            m_itensDaNota->next();
    }
    bool eof() const override { return m_doc ? m_pos >= m_doc->itens.size() : m_itensDaNota->eof(); }
    QVariant value(const QString &field) const override
    {
        if (!m_doc)
            return m_itensDaNota->value(field);
        if (field.compare(QStringLiteral("NF_ID"), Qt::CaseInsensitive) == 0)
            return m_id;
        // QList::value gives an empty pair for a position outside the list, so a read past the
        // last item yields an empty text or 0 instead of failing.
        if (field.compare(QStringLiteral("Descrição"), Qt::CaseInsensitive) == 0)
            return m_doc->itens.value(m_pos).first;
        if (field.compare(QStringLiteral("Valor"), Qt::CaseInsensitive) == 0)
            return m_doc->itens.value(m_pos).second;
        return {};
    }
    // Starts the items of one invoice: the first link value is its NF_ID. The document of the
    // previous invoice is dropped before the search, so an invoice without a readable XML falls
    // back to its own rows and not to its neighbour's items.
    void setLink(const QStringList &fields, const QVariantList &values) override
    {
        // The fallback source is linked even when a document is found afterwards, since at this
        // point it is not yet known which one will serve the rows.
        m_itensDaNota->setLink(fields, values);
        m_doc.reset();
        m_id = values.value(0);
        m_pos = 0;
        const TField &id = m_nf->FieldByName(QStringLiteral("NF_ID"));
        const TField &xml = m_nf->FieldByName(QStringLiteral("NFCOM_XML"));
        // Searches the invoices by row index, so it does not depend on which row is current. The
        // ids are compared as text, which lets the link value and the field differ in type. With
        // no link values nothing matches and the invoice's own items are used.
        for (int i = 0; i < m_nf->RecordCount(); ++i)
            if (!values.isEmpty() && m_nf->ValueAt(i, id).toString() == values.first().toString()) {
                TValoresNFCom v = lerValoresNFCom(m_nf->ValueAt(i, xml).toString());
                if (v.lido)
                    m_doc = std::move(v);
                // The id was found, so the search ends here whether or not its XML could be read.
                break;
            }
    }

private:
    TQueryDataSet *m_nf;
    std::shared_ptr<IReportDataSource> m_itensDaNota;
    // Empty means that the current invoice is served from m_itensDaNota; first, next, eof and
    // value all branch on it.
    std::optional<TValoresNFCom> m_doc;
    // The linked invoice's id, given back as NF_ID for each item because the XML items carry no
    // such field.
    QVariant m_id;
    int m_pos = 0;
};

// The built-in NFCom document: the invoice report's hooks run around it.
class TNFComReport : public TCustomDmReport
{
public:
    // Both hooks may stay empty; they are tested before each call. TDmNotaFiscalReport fills them
    // in its constructor.
    std::function<void()> antes;
    std::function<void(TReportLayout &)> ajustar;
    explicit TNFComReport() : TCustomDmReport(nullptr, nullptr)
    {
        DefinirLayoutPadrao(TDmNotaFiscalReport::LayoutNFCom());
    }
    void AntesDeImprimir() override
    {
        if (antes)
            antes();
    }

protected:
    void AjustarLayout(TReportLayout &layout) override
    {
        if (ajustar)
            ajustar(layout);
    }
};

// One printing function for the whole program, kept in a local static so that it is created at
// first use. It is empty until SetImpressoraDireta gives one, and empty means the print dialog.
std::function<void(TCustomDmReport &)> &nfImpressoraDireta()
{
    static std::function<void(TCustomDmReport &)> imprimir;
    return imprimir;
}

// The totals the auxiliary document prints: the authorised document's; for an invoice without
// one, the invoice total with the rates on it.
TValoresNFCom totaisNFCom(TDataSet &d)
{
    // Read again from NFCOM_XML at each call, with nothing kept between calls, so the result
    // follows the data set's current row.
    TValoresNFCom v = lerValoresNFCom(d.FieldByName(QStringLiteral("NFCOM_XML")).AsString());
    if (v.lido)
        return v;
    // The rates are stored as percentages, hence the division by 100 below: a total of 1000.00 at
    // a rate of 0.65 gives 1000.00 * 0.0065 = 6.50.
    const auto taxa = [](const char *p) { return GetParamManager().GetParamValue(QString::fromLatin1(p)).toDouble(); };
    const TCurrency total = d.FieldByName(QStringLiteral("VALORTOTAL")).AsCurrency();
    // Here only the total, PIS and COFINS are worked out. For an invoice with a blank XML the
    // other values keep their zeros and print as such. lido stays false.
    v.vNF = total.toDouble();
    v.vPIS = total.multipliedBy(taxa("NFSC_ALIQUOTA_PISPASEP") / 100).roundedToCents().toDouble();
    v.vCOFINS = total.multipliedBy(taxa("NFSC_ALIQUOTA_COFINS") / 100).roundedToCents().toDouble();
    return v;
}

// Pairs of header field and layout name. Stored layouts refer to the right-hand names, so changing
// one, even in an accent or a capital, breaks the expressions that use it. Fields not listed, such
// as CANCELADA_EM or CUSTOM_NUMERO, are reached by their own names.
const QList<std::pair<QString, QString>> aliasesCabecalho = {
    {QStringLiteral("NF_ID"), QStringLiteral("NF_ID")},
    {QStringLiteral("NUMERO"), QStringLiteral("Número")},
    {QStringLiteral("SERIE"), QStringLiteral("Serie")},
    {QStringLiteral("DATAEMISSAO"), QStringLiteral("Data de emissão")},
    {QStringLiteral("ENTRADASAIDA"), QStringLiteral("Entrada ou Saída")},
    {QStringLiteral("RAZAOSOCIAL"), QStringLiteral("Razão Social")},
    {QStringLiteral("CNPJ_CPF"), QStringLiteral("CNPJ ou CPF")},
    {QStringLiteral("ENDERECO_COMPLETO"), QStringLiteral("Endereço")},
    {QStringLiteral("BAIRRO"), QStringLiteral("Bairro")},
    {QStringLiteral("CEP"), QStringLiteral("CEP")},
    {QStringLiteral("CIDADE"), QStringLiteral("Cidade")},
    {QStringLiteral("UF"), QStringLiteral("UF")},
    {QStringLiteral("FONEFAX"), QStringLiteral("Telefone / Fax")},
    {QStringLiteral("IE_RG"), QStringLiteral("RG ou Inscrição Estadual")},
    {QStringLiteral("INSCRICAO_MUNICIPAL"), QStringLiteral("Inscrição Municipal")},
    {QStringLiteral("DATASAIDA"), QStringLiteral("Data de saída")},
    {QStringLiteral("NATOP"), QStringLiteral("Natureza da Operação")},
    {QStringLiteral("CFOP"), QStringLiteral("CFOP")},
    {QStringLiteral("VALORTOTAL"), QStringLiteral("Valor Total")},
    {QStringLiteral("AC_CNPJ_CPF"), QStringLiteral("Agência CNPJ ou CPF")},
    {QStringLiteral("AC_IE_RG"), QStringLiteral("Agência IE ou RG")},
    {QStringLiteral("AC_INSCRICAO_MUNICIPAL"), QStringLiteral("Agência Inscrição Municipal")},
    {QStringLiteral("AC_RAZAOSOCIAL"), QStringLiteral("Agência Razão Social")},
    {QStringLiteral("AC_ENDERECO"), QStringLiteral("Agência Endereço")},
    {QStringLiteral("AC_BAIRRO"), QStringLiteral("Agência Bairro")},
    {QStringLiteral("AC_CEP"), QStringLiteral("Agência CEP")},
    {QStringLiteral("AC_CIDADE"), QStringLiteral("Agência CIDADE")},
    {QStringLiteral("AC_UF"), QStringLiteral("Agência UF")},
    {QStringLiteral("CONTRATO_NUMERO"), QStringLiteral("Contrato")},
    {QStringLiteral("CONTRATO_PI"), QStringLiteral("PI")},
};

// The same kind of pairs for the company's person record. vincular also uses the right-hand names
// to build the empty source, so a name added here is known in both cases.
const QList<std::pair<QString, QString>> aliasesEmpresa = {
    {QStringLiteral("NOMEFANTASIA"), QStringLiteral("Nome Fantasia")},
    {QStringLiteral("RAZAOSOCIAL"), QStringLiteral("Razão Social")},
    {QStringLiteral("ENDERECO"), QStringLiteral("Endereço")},
    {QStringLiteral("ENDERECO_NUMERO"), QStringLiteral("Endereço Número")},
    {QStringLiteral("ENDERECO_COMPLEMENTO"), QStringLiteral("Endereço Complemento")},
    {QStringLiteral("ENDERECO_COMPLETO"), QStringLiteral("Endereço Completo")},
    {QStringLiteral("BAIRRO"), QStringLiteral("Bairro")},
    {QStringLiteral("CIDADE_NOME"), QStringLiteral("Cidade")},
    {QStringLiteral("UF"), QStringLiteral("UF")},
    {QStringLiteral("CEP"), QStringLiteral("CEP")},
    {QStringLiteral("FONE"), QStringLiteral("Fone")},
    {QStringLiteral("FAX"), QStringLiteral("Fax")},
    {QStringLiteral("CGC_CPF"), QStringLiteral("CNPJ_CPF")},
    {QStringLiteral("INSCEST_RG"), QStringLiteral("IE_RG")},
    {QStringLiteral("HOMEPAGE"), QStringLiteral("Site")},
};

// Builds the expression for one header field: cab("CFOP") gives [<Cabeçalho da Nota."CFOP">]. The
// text is read as UTF-8 because the aliases carry accents.
QString cab(const char *alias)
{
    return QStringLiteral("[<Cabeçalho da Nota.\"%1\">]").arg(QString::fromUtf8(alias));
}
// The same for the company's block; the source name must stay the one vincular registers,
// "Empresa".
QString emp(const char *alias)
{
    return QStringLiteral("[<Empresa.\"%1\">]").arg(QString::fromUtf8(alias));
}
// The invoice total as stored, for the classic layout. The NFCom layout prints NFCOM_VNF instead.
const QString valorTotal = QStringLiteral("[FormatFloat('#,##0.00', <Cabeçalho da Nota.\"Valor Total\">)]");

class TDesenhoNF
{
public:
    // Holds a reference to the band, so the band must not move while this object is in use: create
    // no other band in the layout until the drawing is done.
    explicit TDesenhoNF(TReportBand &banda) : m_banda(banda) {}
    TReportObject &texto(const QString &nome, double x, double y, double w, double h, const QString &t,
                         double tamanho = 8, bool negrito = false,
                         Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
    {
        TReportObject o = TReportObject::memo(nome, QRectF(x, y, w, h), t);
        o.font.size = tamanho;
        o.font.bold = negrito;
        o.alignment = alinhamento;
        m_banda.objects << o;
        // The reference points into the band's list and the next object added may invalidate it.
        // Set further properties at once, as the calls with wordWrap do, and do not keep it.
        return m_banda.objects.last();
    }
    TReportObject &texto(double x, double y, double w, double h, const QString &t, double tamanho = 8,
                         bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
    {
        // For objects that no code looks up later. Those that ajustar fills need the overload with
        // an explicit name.
        return texto(nome(), x, y, w, h, t, tamanho, negrito, alinhamento);
    }
    // acima: the room the caption takes (a caption of two lines needs about 4.5 mm).
    void caixa(double x, double y, double w, double h, const QString &rotulo, const QString &valor,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop, double acima = 2.5, double tamanho = 8)
    {
        // The caption's own memo carries the frame of the whole box, and the value is a second
        // memo laid inside it. For a box at (0, 18) of 50 x 9 the value starts at (0.5, 20.5) and
        // measures 49 x 6.5. The frame is set before the second texto call, which may invalidate
        // m.
        TReportObject &m = texto(x, y, w, h, rotulo, 6);
        m.frame = fsAll;
        m.frameWidth = 0.2;
        // Without a value the box is just a frame with its caption, and no second object is added.
        if (!valor.isEmpty())
            texto(x + 0.5, y + acima, w - 1, h - acima, valor, tamanho, false, alinhamento);
    }
    void figura(double x, double y, double w, double h, const QString &campo)
    {
        // The picture is named by its field, as in "EmpresaLogo.LOGO": data source, dot, field.
        TReportObject o = TReportObject::picture(nome(), QRectF(x, y, w, h), campo);
        o.keepAspect = true;
        m_banda.objects << o;
    }
    // Numbers the objects within the band: MasterNotaObj1, MasterNotaObj2 and so on. The counter
    // belongs to this object, so drawing one band with two TDesenhoNF would repeat names;
    // inserting an object shifts the numbers of those after it.
    QString nome() { return m_banda.name + QStringLiteral("Obj%1").arg(++m_n); }

private:
    TReportBand &m_banda;
    int m_n = 0;
};

TReportLayout nfLayout(const QString &nome)
{
    TReportLayout layout;
    layout.name = nome;
    TReportPage page;
    // In millimetres. The layouts draw 190 wide, which is what two margins of 10 leave of an A4
    // sheet of 210; changing a margin means redrawing the bands.
    page.leftMargin = page.rightMargin = 10;
    page.topMargin = page.bottomMargin = 10;
    layout.pages << page;
    return layout;
}

// Adds a band to the layout's last page and ties it to the invoice band. The returned reference
// points into the page's list and may be invalidated by the next band, which is why the layouts
// finish each band in a block of its own.
TReportBand &nfBanda(TReportLayout &layout, TBandType tipo, const QString &nome, double altura,
                     const QString &dados = {})
{
    TReportBand b = TReportBand::make(tipo, nome, altura);
    b.dataSet = dados;
    // Detail rows are tied to the invoice by NF_ID, so with several invoices each one lists its
    // own rows. The master band must therefore be named MasterNota, and both sources must offer
    // NF_ID.
    if (tipo == btDetailData) {
        b.master = QStringLiteral("MasterNota");
        b.masterFields = {QStringLiteral("NF_ID")};
        b.detailFields = {QStringLiteral("NF_ID")};
    }
    // Ties the footer to the invoice band. Page footers get neither link.
    if (tipo == btFooter)
        b.dataBand = QStringLiteral("MasterNota");
    layout.pages.last().bands << b;
    return layout.pages.last().bands.last();
}

} // namespace

void TDmNotaFiscalReport::SetImpressoraDireta(std::function<void(TCustomDmReport &)> imprimir)
{
    // Replaces the function for every report of the program. An empty function brings the print
    // dialog back.
    nfImpressoraDireta() = std::move(imprimir);
}

// Splits the key into groups of four for reading: "1234567890" becomes "1234 5678 90" and a key of
// 44 digits becomes 11 groups. The last group may be shorter, and a blank key gives an empty text.
QString TDmNotaFiscalReport::ChaveFormatada(const QString &chave)
{
    QStringList grupos;
    const QString digitos = chave.trimmed();
    for (qsizetype i = 0; i < digitos.size(); i += 4)
        grupos << digitos.mid(i, 4);
    return grupos.join(u' ');
}

// The default layout of the outer report, used when neither a stored layout nor the NFCom document
// applies. Positions are millimetres from the top left of each band; objects with explicit names
// are filled by ajustar just before printing.
TReportLayout TDmNotaFiscalReport::LayoutClassico()
{
    TReportLayout layout = nfLayout(QStringLiteral("Nota Fiscal"));
    const double w = 190;
    {
        TDesenhoNF d(nfBanda(layout, btMasterData, QStringLiteral("MasterNota"), 81, DadosCabecalho));
        d.texto(0, 0, 120, 6, emp("Razão Social"), 11, true);
        d.texto(0, 6, 120, 10,
                emp("Endereço Completo") + QStringLiteral(" - ") + emp("Bairro") + QStringLiteral("\n") + emp("Cidade")
                    + QStringLiteral("/") + emp("UF") + QStringLiteral(" - CNPJ: ") + emp("CNPJ_CPF"),
                7);
        d.texto(120, 0, 70, 8,
                QStringLiteral("NOTA FISCAL DE SERVIÇO\nNº ") + cab("Número") + QStringLiteral(" - Série ")
                    + cab("Serie"),
                10, true, Qt::AlignRight | Qt::AlignTop);
        d.caixa(0, 18, 50, 9, QStringLiteral("Data de Emissão"),
                QStringLiteral("[FormatDateTime('dd/mm/yyyy', <Cabeçalho da Nota.\"Data de emissão\">)]"));
        d.caixa(50, 18, 30, 9, QStringLiteral("CFOP"), cab("CFOP"));
        d.caixa(80, 18, 110, 9, QStringLiteral("Natureza da Operação"), cab("Natureza da Operação"));
        d.caixa(0, 27, 130, 9, QStringLiteral("Razão Social"), cab("Razão Social"));
        d.caixa(130, 27, 60, 9, QStringLiteral("CNPJ/CPF"), cab("CNPJ ou CPF"));
        d.caixa(0, 36, 110, 9, QStringLiteral("Endereço"), cab("Endereço"));
        d.caixa(110, 36, 50, 9, QStringLiteral("Bairro"), cab("Bairro"));
        d.caixa(160, 36, 30, 9, QStringLiteral("CEP"), QStringLiteral("[FormatarCEP(<Cabeçalho da Nota.\"CEP\">)]"));
        d.caixa(0, 45, 80, 9, QStringLiteral("Cidade"), cab("Cidade") + QStringLiteral("/") + cab("UF"));
        d.caixa(80, 45, 50, 9, QStringLiteral("Telefone"), cab("Telefone / Fax"));
        d.caixa(130, 45, 60, 9, QStringLiteral("IE/RG"), cab("RG ou Inscrição Estadual"));
        d.caixa(0, 54, 110, 9, QStringLiteral("Agência"), cab("Agência Razão Social"));
        d.caixa(110, 54, 40, 9, QStringLiteral("Contrato"), cab("Contrato"));
        d.caixa(150, 54, 40, 9, QStringLiteral("PI"), cab("PI"));
        // Each due date in places of its own, above the services (the station's forms have fixed
        // places for them), never in the services' list.
        d.texto(0, 64, w, 4, QStringLiteral("Vencimentos"), 7, true);
        // Four places of 47.5 fill the width of 190. The third, for example, has its date at 2 *
        // 47.5 = 95 and its value at 119. The texts start empty and the numbers count from 1, as
        // ajustar expects.
        for (int i = 1; i <= 4; ++i) {
            d.texto(QStringLiteral("VencimentosData%1").arg(i), (i - 1) * 47.5, 68, 24, 5, QString(), 7);
            d.texto(QStringLiteral("VencimentosValor%1").arg(i), (i - 1) * 47.5 + 24, 68, 23, 5, QString(), 7, false,
                    Qt::AlignRight | Qt::AlignTop);
        }
        d.texto(0, 75, 150, 5, QStringLiteral("Discriminação dos Serviços"), 8, true);
        d.texto(150, 75, 40, 5, QStringLiteral("Valor"), 8, true, Qt::AlignRight | Qt::AlignTop);
    }
    {
        // Turned from a master band into a footer of MasterNota. The data set has to be cleared,
        // or the band would still be bound to the header source. ajustar finds it by this name to
        // set whether it shows.
        TReportBand &c = nfBanda(layout, btMasterData, QStringLiteral("ChildSituacaoCancelada"), 8, DadosCabecalho);
        c.type = btFooter;
        c.dataSet.clear();
        c.dataBand = QStringLiteral("MasterNota");
        TDesenhoNF d(c);
        d.texto(0, 0, w, 8, QStringLiteral("NOTA FISCAL CANCELADA"), 14, true, Qt::AlignCenter);
    }
    {
        TDesenhoNF d(nfBanda(layout, btDetailData, QStringLiteral("DetailItens"), 6, DadosItens));
        d.texto(0, 0, 150, 6, QStringLiteral("[<Itens da Nota Fiscal.\"Descrição\">]"), 8).wordWrap = true;
        d.texto(150, 0, 40, 6, QStringLiteral("[FormatFloat('#,##0.00', <Itens da Nota Fiscal.\"Valor\">)]"), 8, false,
                Qt::AlignRight | Qt::AlignTop);
    }
    {
        TDesenhoNF d(nfBanda(layout, btFooter, QStringLiteral("FooterNota"), 30));
        d.caixa(130, 2, 60, 9, QStringLiteral("Valor Total"), valorTotal, Qt::AlignRight | Qt::AlignTop);
        // Left empty here; ajustar writes the additional information into it by name.
        d.texto(QStringLiteral("MemoInfoAdicionaisTexto"), 0, 13, w, 16, QString(), 7).wordWrap = true;
    }
    return layout;
}

// The default layout of the inner report. Its header is a single tall band, so anything moved in
// it must stay within the 128 mm given here. It mixes aliased fields, plain fields such as
// CUSTOM_NUMERO and fields computed in vincular such as CHAVE_FORMATADA.
TReportLayout TDmNotaFiscalReport::LayoutNFCom()
{
    TReportLayout layout = nfLayout(QStringLiteral("NFCom"));
    const double w = 190;
    {
        TDesenhoNF d(nfBanda(layout, btMasterData, QStringLiteral("MasterNota"), 128, DadosCabecalho));
        d.figura(0, 0, 30, 20, QStringLiteral("EmpresaLogo.LOGO"));
        d.texto(32, 0, 110, 5, emp("Nome Fantasia"), 11, true);
        d.texto(32, 5, 110, 18,
                emp("Razão Social") + QStringLiteral("\n") + emp("Endereço Completo") + QStringLiteral(" - ")
                    + emp("Bairro") + QStringLiteral("\n") + emp("Cidade") + QStringLiteral(" - ") + emp("UF")
                    + QStringLiteral(" - CEP ") + QStringLiteral("[FormatarCEP(<Empresa.\"CEP\">)]")
                    + QStringLiteral("\nCNPJ: ") + QStringLiteral("[FormatarCPFCNPJ(<Empresa.\"CNPJ_CPF\">)]")
                    + QStringLiteral(" - IE: ") + emp("IE_RG") + QStringLiteral("\n") + emp("FONE_SITE"),
                7);
        d.texto(0, 24, w, 5,
                QStringLiteral("NOTA FISCAL N° [PreencherComZeros(<Cabeçalho da Nota.\"CUSTOM_NUMERO\">, 9)] - SÉRIE "
                               "[PreencherComZeros(<Cabeçalho da Nota.\"CUSTOM_SERIE\">, 3)] / DATA DE EMISSÃO "
                               "[FormatDateTime('dd/mm/yyyy', <Cabeçalho da Nota.\"Data de emissão\">)] - MODELO 62"),
                9, true);
        d.texto(0, 29, w, 5,
                QStringLiteral("CFOP: ") + cab("CFOP") + QStringLiteral(" - ") + cab("Natureza da Operação"), 8);
        d.texto(0, 35, w, 5,
                QStringLiteral("Documento Auxiliar da Nota Fiscal de Fatura de Serviços de Comunicação Eletrônica"), 9,
                true, Qt::AlignCenter);
        // A computed field: vincular turns the text of NFCOM_QRCODE into a PNG when the layout
        // asks for it.
        d.figura(0, 41, 32, 32, QStringLiteral("Cabeçalho da Nota.QRCODE_IMAGEM"));
        d.texto(35, 42, 155, 9,
                QStringLiteral("Consulte pela Chave de Acesso em "
                               "https://dfe-portal.svrs.rs.gov.br/NFCom/Consulta"),
                7);
        d.texto(35, 51, 155, 5, QStringLiteral("Chave de acesso: [<Cabeçalho da Nota.\"CHAVE_FORMATADA\">]"), 8, true);
        // The report's own date patterns write minutes as nn, while the Qt patterns used further
        // down write them as mm.
        d.texto(35, 57, 155, 5,
                QStringLiteral("Protocolo de autorização: ") + cab("NFCOM_PROTOCOLO") + QStringLiteral(" - ")
                    + QStringLiteral(
                        "[FormatDateTime('dd/mm/yyyy hh:nn:ss', <Cabeçalho da Nota.\"NFCOM_DATA_AUTORIZACAO\">)]"),
                8);
        // The warning text depends on the invoice's NFCOM_AMBIENTE. For values other than 'H' the
        // expression yields an empty text, and the box keeps its frame and caption.
        d.caixa(35, 63, 155, 10, QStringLiteral("Reservado ao Fisco"),
                QStringLiteral("[IIF(<Cabeçalho da Nota.\"NFCOM_AMBIENTE\"> = 'H', 'EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO "
                               "– SEM VALOR FISCAL', '')]"));
        d.caixa(0, 75, 130, 22, QStringLiteral("Cliente"),
                cab("Razão Social") + QStringLiteral("\n") + cab("Endereço") + QStringLiteral(" - ") + cab("Bairro")
                    + QStringLiteral("\n") + cab("Cidade") + QStringLiteral(" - ") + cab("UF")
                    + QStringLiteral(" - CEP ") + QStringLiteral("[FormatarCEP(<Cabeçalho da Nota.\"CEP\">)]"));
        d.caixa(130, 75, 60, 22, QStringLiteral("CNPJ/CPF - IE - IM - Fone"),
                QStringLiteral("[FormatarCPFCNPJ(<Cabeçalho da Nota.\"CNPJ ou CPF\">)]\nIE: ")
                    + cab("RG ou Inscrição Estadual") + QStringLiteral("\nIM: ") + cab("Inscrição Municipal")
                    + QStringLiteral("\n") + cab("Telefone / Fax"));
        d.caixa(0, 97, 150, 12, QStringLiteral("Agência"),
                cab("Agência Razão Social") + QStringLiteral("\n") + cab("Agência Endereço"));
        d.caixa(150, 97, 40, 12, QStringLiteral("PI"), cab("PI"));
        d.texto(0, 118, 150, 5, QStringLiteral("Serviços - Descrição"), 8, true);
        d.texto(150, 118, 40, 5, QStringLiteral("Valor"), 8, true, Qt::AlignRight | Qt::AlignTop);
    }
    {
        TReportBand &c = nfBanda(layout, btFooter, QStringLiteral("ChildSituacaoCancelada"), 7);
        TDesenhoNF d(c);
        // The sentence ends with CANCELAMENTO_TEXTO, which brings its own leading separator and is
        // empty when there is no cancellation protocol.
        d.caixa(0, 0, w, 7, QStringLiteral("Situação"),
                QStringLiteral("Nota Fiscal Cancelada Em [FormatDateTime('dd/mm/yyyy hh:nn', "
                               "<Cabeçalho da Nota.\"CANCELADA_EM\">)]")
                    + cab("CANCELAMENTO_TEXTO"));
    }
    {
        TReportBand &b = nfBanda(layout, btDetailData, QStringLiteral("DetailItens"), 6, DadosItens);
        // The band and the description must both stretch: a description can hold a second line
        // with infAdProd, which does not fit in 6 mm.
        b.stretch = true;
        TDesenhoNF d(b);
        TReportObject &descricao = d.texto(0, 0, 150, 6, QStringLiteral("[<Itens da Nota Fiscal.\"Descrição\">]"), 8);
        descricao.wordWrap = true;
        descricao.stretch = true;
        d.texto(150, 0, 40, 6, QStringLiteral("[FormatFloat('#,##0.00', <Itens da Nota Fiscal.\"Valor\">)]"), 8, false,
                Qt::AlignRight | Qt::AlignTop);
    }
    {
        // One row for each due date, however many there are, unlike the classic layout's four
        // fixed places.
        TDesenhoNF d(nfBanda(layout, btDetailData, QStringLiteral("DetailVencimentos"), 5, DadosVencimentos));
        d.texto(0, 0, 60, 5, QStringLiteral("Vencimento: [<Vencimentos.\"DATA_TEXTO\">]"), 8);
        d.texto(60, 0, 40, 5, QStringLiteral("[FormatFloat('#,##0.00', <Vencimentos.\"Valor\">)]"), 8, false,
                Qt::AlignRight | Qt::AlignTop);
    }
    {
        TDesenhoNF d(nfBanda(layout, btFooter, QStringLiteral("FooterNota"), 42));
        // The authorised document's totals (NFCOM_* computed fields of the header).
        const auto valor = [](const char *campo) {
            return QStringLiteral("[FormatFloat('#,##0.00', <Cabeçalho da Nota.\"%1\">)]")
                .arg(QString::fromLatin1(campo));
        };
        // The boxes of this row fill the width exactly: six of 19 end at 114, PIS runs to 132,
        // COFINS to 150 and the total to 190. Widening one means moving the others.
        d.caixa(150, 1, 40, 9, QStringLiteral("Total"), valor("NFCOM_VNF"), Qt::AlignRight | Qt::AlignTop);
        // Caption and computed field of each box; nullptr marks a box that has no field and prints
        // a fixed zero. The loop below counts to 6, so it has to change together with this list.
        const std::pair<const char *, const char *> caixas[] = {{"Base de Cálculo do ICMS", "NFCOM_VBC"},
                                                                {"ICMS", "NFCOM_VICMS"},
                                                                {"Isentas e Não Tributadas", nullptr},
                                                                {"Outros", "NFCOM_VOUTRO"},
                                                                {"FUST", "NFCOM_VFUST"},
                                                                {"FUNTEL", "NFCOM_VFUNTTEL"}};
        for (int i = 0; i < 6; ++i)
            // Their captions take two lines in a box this narrow: the value goes below them, a
            // size smaller so that "R$ 1.000.000,00" still fits on one line.
            d.caixa(i * 19.0, 1, 19, 9, QString::fromUtf8(caixas[i].first),
                    caixas[i].second ? QStringLiteral("R$ ") + valor(caixas[i].second) : QStringLiteral("R$ 0,00"),
                    Qt::AlignLeft | Qt::AlignTop, 4.8, 7);
        d.caixa(114, 1, 18, 9, QStringLiteral("PIS"), valor("NFCOM_VPIS"));
        d.caixa(132, 1, 18, 9, QStringLiteral("COFINS"), valor("NFCOM_VCOFINS"));
        d.texto(0, 12, w, 5, QStringLiteral("Informações Adicionais"), 8, true);
        d.texto(QStringLiteral("MemoInfoAdicionaisTexto"), 0, 17, w, 20, QString(), 7).wordWrap = true;
    }
    {
        TDesenhoNF d(nfBanda(layout, btPageFooter, QStringLiteral("PageFooter1"), 5));
        d.texto(0, 0, w, 5, QStringLiteral("Emitido pelo Orbenta Financeiro"), 6, false, Qt::AlignRight | Qt::AlignTop);
    }
    return layout;
}

// Creates the inner NFCom report and routes its hooks here. antesDeImprimir receives the inner
// report, so the title, recipient and variables land on the report that is printed; ajustar
// receives true to tell the two layouts apart. The captured pointers hold because this object owns
// the inner report.
TDmNotaFiscalReport::TDmNotaFiscalReport(QObject *parent) : TCustomDmReport(nullptr, parent)
{
    DefinirLayoutPadrao(LayoutClassico());
    auto *nfcom = new TNFComReport;
    nfcom->antes = [this, nfcom] { antesDeImprimir(*nfcom); };
    nfcom->ajustar = [this](TReportLayout &l) { ajustar(l, true); };
    m_nfcom.reset(nfcom);
}

TDmNotaFiscalReport::~TDmNotaFiscalReport() = default;

TCustomDmReport &TDmNotaFiscalReport::ReportNFCom() const
{
    return *m_nfcom;
}

void TDmNotaFiscalReport::SetNF(TNotaFiscalDM *value)
{
    // The module is borrowed and must outlive the report, since the sources bound below keep
    // pointers to its data sets. Both reports are bound, because the mode is not looked at until
    // printing.
    m_nf = value;
    vincular(*this);
    vincular(*m_nfcom);
}

void TDmNotaFiscalReport::ExibirTodasNF()
{
    // The flag is set before binding again: the header source receives it in its constructor, so
    // the one made by SetNF would still be limited to the current invoice.
    m_todas = true;
    vincular(*this);
    vincular(*m_nfcom);
}

// Builds the five sources of a report (header, items, due dates, logo and company) and registers
// them by name. It runs once for each report in SetNF and again in ExibirTodasNF, and reads
// m_todas at that moment.
void TDmNotaFiscalReport::vincular(TCustomDmReport &r)
{
    ORBENTA_ASSERT(m_nf);
    TQueryDataSet &nf = *m_nf->cdsNF;
    auto
        cabecalho = std::make_shared<TFonteNotaFiscal>(&nf, !m_todas, aliasesCabecalho,
                                                       QList<std::pair<QString, TFonteNotaFiscal::TCalculado>>{
                                                           {QStringLiteral("QRCODE_IMAGEM"),
                                                            [](TDataSet &d) -> QVariant {
                                                                return CodigoQRPng(
                                                                    d.FieldByName(QStringLiteral("NFCOM_QRCODE"))
                                                                        .AsString());
                                                            }},
                                                           {QStringLiteral("CHAVE_FORMATADA"),
                                                            [](TDataSet &d) -> QVariant {
                                                                // Prefers the key in NFCOM_CHAVE and falls back to
                                                                // CUSTOM_CHAVE while that one is empty.
                                                                const QString chave =
                                                                    d.FieldByName(QStringLiteral("NFCOM_CHAVE"))
                                                                        .AsString();
                                                                return ChaveFormatada(
                                                                    chave.isEmpty()
                                                                        ? d.FieldByName(QStringLiteral("CUSTOM_CHAVE"))
                                                                              .AsString()
                                                                        : chave);
                                                            }},
                                                           {QStringLiteral("NFCOM_VNF"),
                                                            [](TDataSet &d) -> QVariant { return totaisNFCom(d).vNF; }},
                                                           {QStringLiteral("NFCOM_VBC"),
                                                            [](TDataSet &d) -> QVariant { return totaisNFCom(d).vBC; }},
                                                           {QStringLiteral("NFCOM_VICMS"),
                                                            [](TDataSet &d)
                                                                -> QVariant { return totaisNFCom(d).vICMS; }},
                                                           {QStringLiteral("NFCOM_VPIS"),
                                                            [](TDataSet &d)
                                                                -> QVariant { return totaisNFCom(d).vPIS; }},
                                                           {QStringLiteral("NFCOM_VCOFINS"),
                                                            [](TDataSet &d) -> QVariant {
                                                                return totaisNFCom(d).vCOFINS;
                                                            }},
                                                           {QStringLiteral("NFCOM_VOUTRO"),
                                                            [](TDataSet &d) -> QVariant {
                                                                return totaisNFCom(d).vOutro;
                                                            }},
                                                           {QStringLiteral("NFCOM_VFUST"),
                                                            [](TDataSet &d)
                                                                -> QVariant { return totaisNFCom(d).vFUST; }},
                                                           {QStringLiteral("NFCOM_VFUNTTEL"),
                                                            [](TDataSet &d) -> QVariant {
                                                                return totaisNFCom(d).vFUNTTEL;
                                                            }},
                                                           {QStringLiteral("CANCELAMENTO_TEXTO"),
                                                            [](TDataSet &d) -> QVariant {
                                                                // The authority's registration of the cancellation, when there is one.
                                                                const QString protocolo =
                                                                    d.FieldByName(
                                                                         QStringLiteral("NFCOM_CANCELAMENTO_PROTOCOLO"))
                                                                        .AsString();
                                                                // Without a protocol the text is empty, so the
                                                                // cancellation line ends after the date of
                                                                // CANCELADA_EM.
                                                                if (protocolo.trimmed().isEmpty())
                                                                    return QString();
                                                                const TField &data = d.FieldByName(
                                                                    QStringLiteral("NFCOM_CANCELAMENTO_DATA"));
                                                                // The date is added only when there is one: protocol
                                                                // 123 without a date gives " - Protocolo de
                                                                // cancelamento: 123".
                                                                return QStringLiteral(" - Protocolo de cancelamento: ")
                                                                       + protocolo.trimmed()
                                                                       + (data.IsNull()
                                                                              ? QString()
                                                                              : QStringLiteral(" - ")
                                                                                    + data.AsDateTime()
                                                                                          .toDateTime()
                                                                                          .toString(QStringLiteral(
                                                                                              "dd/MM/yyyy HH:mm:ss")));
                                                            }}});
    // The second argument is false because an invoice has several items; the band's link on NF_ID
    // narrows them to the invoice being printed.
    auto itensDaNota = std::make_shared<TFonteNotaFiscal>(
        m_nf->cdsItens, false,
        QList<std::pair<QString, QString>>{{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                           {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
    std::shared_ptr<IReportDataSource> itens = itensDaNota;
    // Only the inner report reads items from the authorised XML. The classic one keeps the
    // invoice's rows, so this test must use the report itself and not the module's mode.
    if (&r == m_nfcom.get())
        itens = std::make_shared<TFonteItensNFCom>(&nf, itensDaNota);
    auto vencimentos = std::make_shared<TFonteNotaFiscal>(
        m_nf->cdsVencimentos, false,
        QList<std::pair<QString, QString>>{{QStringLiteral("VALOR"), QStringLiteral("Valor")},
                                           {QStringLiteral("DATA"), QStringLiteral("Data")}},
        QList<std::pair<QString, TFonteNotaFiscal::TCalculado>>{
            {QStringLiteral("DATA_TEXTO"), [](TDataSet &d) -> QVariant {
                 // A due date without a date prints as payable on presentation.
                 const TField &data = d.FieldByName(QStringLiteral("DATA"));
                 return data.IsNull() ? QStringLiteral("Contra Apresentação")
                                      : data.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
             }}});
    // The reports get plain pointers and do not keep the sources alive; m_fontes below does that.
    r.setDataSource(DadosCabecalho, cabecalho.get());
    r.setDataSource(DadosItens, itens.get());
    r.setDataSource(DadosVencimentos, vencimentos.get());
    // Binding again adds to the list and removes nothing, so the sources of an earlier binding
    // live as long as this object.
    m_fontes.insert(m_fontes.end(), {cabecalho, itens, vencimentos});
    TDmEmpresa &empresa = GetDmEmpresa();
    std::shared_ptr<IReportDataSource> logo, dadosEmpresa;
    // The logo is the current row's: the session's company, wherever a reader left the cursor.
    if (empresa.cdsEmpresas->Active())
        empresa.PosicionarEmpresaAtual();
    // FindField tests for the column first; a company set that is closed or has no LOGO gets the
    // empty source, so the picture stays blank.
    if (empresa.cdsEmpresas->Active() && empresa.cdsEmpresas->FindField(QStringLiteral("LOGO")))
        logo = std::make_shared<TFonteNotaFiscal>(empresa.cdsEmpresas, true, QList<std::pair<QString, QString>>{});
    else
        logo = std::make_shared<TFonteVazia>(QStringList{QStringLiteral("LOGO")});
    try {
        // The person record may be missing in two ways, a null result or an EError. Both leave
        // dadosEmpresa null, and the empty source further down takes over. Exceptions of other
        // kinds pass through.
        if (TCustomDM *pessoa = empresa.Pessoa(); pessoa && pessoa->DataSet())
            dadosEmpresa = std::make_shared<TFonteNotaFiscal>(
                pessoa->DataSet(), true, aliasesEmpresa,
                QList<std::pair<QString, TFonteNotaFiscal::TCalculado>>{
                    {QStringLiteral("FONE_SITE"), [](TDataSet &d) -> QVariant {
                         // "Fone: <phone> / <fax> - <site>", with only the parts the company has.
                         const auto campo = [&d](const char *nome) {
                             // FindField rather than FieldByName, so a column the person set lacks
                             // counts as blank.
                             const TField *f = d.FindField(QString::fromLatin1(nome));
                             return f ? f->AsString().trimmed() : QString();
                         };
                         // The separators appear only between parts that exist: phone 1111 without
                         // a fax but with a site gives "Fone: 1111 - " and the site, a site alone
                         // gives just the site, and nothing at all gives an empty text.
                         QStringList fones, partes;
                         for (const char *nome : {"FONE", "FAX"})
                             if (const QString t = campo(nome); !t.isEmpty())
                                 fones << t;
                         if (!fones.isEmpty())
                             partes << QStringLiteral("Fone: ") + fones.join(QStringLiteral(" / "));
                         if (const QString site = campo("HOMEPAGE"); !site.isEmpty())
                             partes << site;
                         return partes.join(QStringLiteral(" - "));
                     }}});
    } catch (const EError &) {
        // A company without its person record prints without the company block.
    }
    // The empty source must know each name of the real one. FONE_SITE is computed and so not among
    // the aliases, and has to be added by hand.
    if (!dadosEmpresa) {
        QStringList campos;
        for (const auto &[campo, alias] : aliasesEmpresa)
            campos << alias;
        campos << QStringLiteral("FONE_SITE");
        dadosEmpresa = std::make_shared<TFonteVazia>(campos);
    }
    r.setDataSource(QStringLiteral("EmpresaLogo"), logo.get());
    r.setDataSource(QStringLiteral("Empresa"), dadosEmpresa.get());
    m_fontes.insert(m_fontes.end(), {logo, dadosEmpresa});
}

void TDmNotaFiscalReport::AntesDeImprimir()
{
    antesDeImprimir(*this);
}

// Prepares the report r, either this one or the inner one: its name, the recipient and the two tax
// variables. Settings must go through r, not through this, or the NFCom document would miss them.
void TDmNotaFiscalReport::antesDeImprimir(TCustomDmReport &r)
{
    ORBENTA_ASSERT(m_nf);
    TQueryDataSet &nf = *m_nf->cdsNF;
    // Asked to print all but holding one record, the report is still named after that invoice and
    // gets its client as recipient. With several there is no single recipient, so just a general
    // name is set.
    if (!m_todas || nf.RecordCount() == 1) {
        r.setNome(QStringLiteral("Nota Fiscal ")
                  + QString::number(nf.FieldByName(QStringLiteral("NUMERO")).AsInteger()));
        // Created at the first single invoice and kept for later prints.
        if (!m_clientes)
            m_clientes = std::make_unique<TClienteDM>();
        const QString cliente = nf.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed();
        // A blank client, or one not found by its key, leaves the recipient unset and does not
        // stop the print.
        if (!cliente.isEmpty() && m_clientes->cdsClientes->TryGetRecordByPK(TVariant(cliente))) {
            r.setNomeDestinatario(m_clientes->cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString());
            r.setEnderecoDestinatario(m_clientes->cdsClientes->FieldByName(QStringLiteral("EMAIL")).AsString());
        }
    } else
        r.setNome(QStringLiteral("Notas Fiscais"));
    if (m_nf->ModoNFCom()) {
        // The current invoice's; each invoice's own box reads its header's NFCOM_VPIS/VCOFINS.
        const TValoresNFCom v = totaisNFCom(nf);
        r.setVariable(QStringLiteral("PIS"), QVariant::fromValue(TCurrency::fromDouble(v.vPIS).roundedToCents()));
        r.setVariable(QStringLiteral("COFINS"), QVariant::fromValue(TCurrency::fromDouble(v.vCOFINS).roundedToCents()));
    } else {
        // Zeros are set instead of leaving the variables out, so a layout that mentions PIS or
        // COFINS has a value in the other modes too.
        r.setVariable(QStringLiteral("PIS"), QVariant::fromValue(TCurrency()));
        r.setVariable(QStringLiteral("COFINS"), QVariant::fromValue(TCurrency()));
    }
}

void TDmNotaFiscalReport::AjustarLayout(TReportLayout &layout)
{
    ajustar(layout, false);
}

// Fills the named objects of the layout about to be printed. Each object is looked up and skipped
// when absent, so a stored layout may leave any of them out. nfcom tells whether the layout is the
// inner report's.
void TDmNotaFiscalReport::ajustar(TReportLayout &layout, bool nfcom)
{
    TQueryDataSet &nf = *m_nf->cdsNF;
    if (!m_nf->ModoNFSC() && !m_nf->ModoNFCom()) {
        // The due dates into the layout's numbered objects, in date order.
        TQueryDataSet &v = *m_nf->cdsVencimentos;
        std::vector<std::pair<QString, QString>> datas;
        // A closed set of due dates leaves the list empty, and the layout's places keep the text
        // they had.
        if (v.Active())
            for (int r = 0; r < v.RecordCount(); ++r) {
                // Reads by row index, so the due dates' current row is not needed here.
                const TVariant d = v.ValueAt(r, v.FieldByName(QStringLiteral("DATA")));
                const TVariant valor = v.ValueAt(r, v.FieldByName(QStringLiteral("VALOR")));
                // An amount is padded to eight characters with a decimal point: 150 becomes "
                // 150.00". A missing amount counts as 0, and a missing date leaves its place
                // blank.
                datas.emplace_back(
                    d.isNullOrUnassigned() ? QString() : d.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                    QString::asprintf("%8.2f", valor.isNullOrUnassigned() ? 0.0 : valor.toDouble()));
            }
        // Rows count from 0 and objects from 1, so the third row goes to VencimentosData3 and
        // VencimentosValor3. A row whose number has no object in the layout is not printed.
        for (std::size_t i = 0; i < datas.size(); ++i) {
            if (TReportObject *o = layout.object(QStringLiteral("VencimentosValor%1").arg(i + 1)))
                o->text = datas[i].second;
            if (TReportObject *o = layout.object(QStringLiteral("VencimentosData%1").arg(i + 1)))
                o->text = datas[i].first;
        }
    }
    if (TReportBand *b = layout.band(QStringLiteral("ChildSituacaoCancelada")))
        b->visible = !nf.FieldByName(QStringLiteral("CANCELADA_EM")).IsNull();
    if (TReportObject *o = layout.object(QStringLiteral("MemoInfoAdicionaisTexto"))) {
        QString texto;
        // The NFCom document shows CUSTOM_NUMERO as its number, so the invoice's own NUMERO goes
        // here, padded to six digits: 123 prints as 000123. The configured text follows on the
        // next line.
        if (nfcom)
            texto = QStringLiteral("Número interno: %1\r\n")
                        .arg(nf.FieldByName(QStringLiteral("NUMERO")).AsInteger(), 6, 10, QLatin1Char('0'));
        o->text = texto + GetParamManager().GetParamValue(QStringLiteral("NF_InfoAdicional")).toString();
    }
}

// The NFCom mode is tested first, then NFSC; both open a preview. The remaining mode prints
// straight away, through the direct printer if one is set, otherwise after the print dialog.
void TDmNotaFiscalReport::ImprimirNotasFiscais(QWidget *parent)
{
    if (m_nf->ModoNFCom()) {
        // Only what the authority authorised prints as its auxiliary document.
        TQueryDataSet &nf = *m_nf->cdsNF;
        const TField &protocolo = nf.FieldByName(QStringLiteral("NFCOM_PROTOCOLO"));
        const TField &numero = nf.FieldByName(QStringLiteral("NUMERO"));
        // Checks the invoices to be printed before anything is shown, so one without a protocol
        // stops the whole batch. RecNo counts from 1: at RecNo 3 the loop visits just index 2. In
        // an empty set RecNo can be 0, which gives index -1, and the i >= 0 test skips it.
        for (int i = m_todas ? 0 : nf.RecNo() - 1; i < (m_todas ? nf.RecordCount() : nf.RecNo()); ++i)
            if (i >= 0 && nf.ValueAt(i, protocolo).toString().trimmed().isEmpty())
                throw EValidationError(QStringLiteral("A nota fiscal %1 não tem NFCom autorizada e não foi impressa.")
                                           .arg(nf.ValueAt(i, numero).toString()));
        m_nfcom->Visualizar(parent);
        return;
    }
    // Previews this report itself, with its classic or stored layout.
    if (m_nf->ModoNFSC()) {
        Visualizar(parent);
        return;
    }
    // When set, the function takes over the whole job, choice of printer included, and no dialog
    // opens.
    if (nfImpressoraDireta()) {
        nfImpressoraDireta()(*this);
        return;
    }
    QPrinter printer;
    QPrintDialog dialogo(&printer, parent);
    // Cancelling the dialog is a normal way out and raises nothing.
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QString erro;
    // Imprimir reports failure by its result; it is turned into an exception here so that the
    // caller sees the message.
    if (!Imprimir(printer, &erro))
        throw EExpectedError(erro);
}

// Prints the current invoice, or all the loaded ones when todas is true. The calls must keep this
// order, since ExibirTodasNF binds the sources again and needs the module that SetNF stored. The
// report and its sources end with this call, while nf stays the caller's.
void ImprimirNotaFiscalPadrao(TNotaFiscalDM &nf, bool todas)
{
    TDmNotaFiscalReport report;
    report.SetNF(&nf);
    if (todas)
        report.ExibirTodasNF();
    report.ImprimirNotasFiscais();
}
