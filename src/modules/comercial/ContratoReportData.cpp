/*
 * Builds the printed contract: a default layout made in code, and the data bound to it when a
 * print starts. LayoutContrato describes the bands, whose expressions refer to data sets and
 * columns by name; AntesDeImprimir loads the contract module's data, computes the totals and
 * registers the sources under those same names. AjustarLayout then fills the signature texts and
 * drops what has no data, relying on flags and the recipient's name that AntesDeImprimir leaves in
 * the object, so it has to run after it. A renamed band, memo, column or data set must be changed
 * in all three places.
 */
#include "ContratoReportData.h"

#include <QLocale>

#include <tuple>

#include "ContratoData.h"
#include "ContratoRegras.h"
#include "DmClientes.h"
#include "IrradiacaoReportData.h"

#include "report/ReportExpression.h"

#include "core/DmEmpresa.h"

#include "data/Field.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

namespace {

// Gives the layout's memos one look, size 9 and top aligned by default; titles raise the size on
// the returned object.
TReportObject contratoReportMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false,
                                 Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 9;
    o.alignment = alinhamento;
    return o;
}

// One table column: its heading, the expression printed in each row, its width and whether both
// are right aligned. The texts are UTF-8 literals, which the table builder converts.
struct TContratoReportColuna
{
    const char *titulo;
    const char *expressao;
    double largura;
    bool direita;
};

// A header, one data band and a footer over `dataSet`, its columns laid side by side.
QList<TReportBand> contratoReportTabela(const QString &nome, const QString &titulo, const QString &dataSet,
                                        const QList<TContratoReportColuna> &colunas, double largura)
{
    // The height of 12 holds the title (0 to 6) and the column headings (7 to 12).
    TReportBand cab = TReportBand::make(btHeader, QStringLiteral("Header") + nome, 12);
    // The header finds its data band by this name, so it must equal the name given to the master
    // band below.
    cab.dataBand = QStringLiteral("MasterData") + nome;
    TReportObject t = contratoReportMemo(QStringLiteral("Titulo") + nome, {0, 0, largura, 6}, titulo, true);
    t.font.size = 11;
    cab.objects << t;
    TReportBand dados = TReportBand::make(btMasterData, QStringLiteral("MasterData") + nome, 5);
    dados.dataSet = dataSet;
    double x = 0;
    int i = 0;
    for (const TContratoReportColuna &c : colunas) {
        // Heading and value share one alignment, so figures stand right under their titles.
        const Qt::Alignment a = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        // The running index keeps object names distinct within the layout: the first column of
        // "Produtos" gets LabelProdutos0 in the header and MemoProdutos0 in the data band.
        TReportObject h = contratoReportMemo(QStringLiteral("Label%1%2").arg(nome).arg(i), {x, 7, c.largura, 5},
                                             QString::fromUtf8(c.titulo), true, a);
        h.frame = fsBottom;
        cab.objects << h;
        dados.objects << contratoReportMemo(QStringLiteral("Memo%1%2").arg(nome).arg(i), {x, 0, c.largura, 5},
                                            QString::fromUtf8(c.expressao), false, a);
        // Each column starts where the previous one ends, so the widths given by the caller must
        // together fit the page.
        x += c.largura;
        ++i;
    }
    Q_UNUSED(largura);
    return {cab, dados};
}

} // namespace

TDmContratoReport::TDmContratoReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    // The layout is built before any contract is known, so it holds every section; what a given
    // contract lacks is taken out in AjustarLayout.
    DefinirLayoutPadrao(LayoutContrato());
    setTitulo(NomeRelatorio);
}

TDmContratoReport::~TDmContratoReport() = default;

TContratoReportTotais TDmContratoReport::CalcularTotais(TDataSet &produtos, TDataSet &vencimentos,
                                                        double comissaoAgencia)
{
    TContratoReportTotais t;
    // Sums a column by walking the data set itself, which moves its current record. An empty data
    // set sums to zero.
    const auto somar = [](TDataSet &ds, const char *campo) {
        TCurrency soma;
        // The position has to be taken before First moves the cursor; these are the contract
        // module's own data sets, so the row that was current is made current again after the
        // walk.
        const TBookmark marca = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            soma = soma + ds.FieldByName(QString::fromLatin1(campo)).AsCurrency();
        // The bookmark is checked before the return, since there may be no record to go back to,
        // as in an empty data set.
        if (ds.BookmarkValid(marca))
            ds.GotoBookmark(marca);
        return soma;
    };
    t.brutoProdutos = somar(produtos, "PRECO_TOTAL");
    // The commission is taken from the sum of the products and not row by row, so it is rounded to
    // cents once.
    t.liquidoProdutos = TCalcularValorLiquido::Executar(comissaoAgencia, t.brutoProdutos);
    t.vencimentos = somar(vencimentos, "VALORFINAL");
    t.brutoVencimentos = somar(vencimentos, "VALORBRUTO");
    return t;
}

QString TDmContratoReport::TextoComissao(const TField &percentual)
{
    // A null commission prints nothing, while a commission of zero prints "0,00 %".
    if (percentual.IsNull())
        return {};
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(percentual.AsFloat(), 'f', 2) + QStringLiteral(" %");
}

QString TDmContratoReport::TextoContatoComissao(const QString &nome, const TField &percentual)
{
    const QString comissao = TextoComissao(percentual);
    // Without a name the result is empty even if a commission exists; without a commission the
    // name stands alone, with no empty brackets.
    if (nome.trimmed().isEmpty() || comissao.isEmpty())
        return nome.trimmed();
    // Passing both texts to one arg call substitutes them in a single pass, so a "%2" inside a
    // name is left as it is.
    return QStringLiteral("%1 (%2)").arg(nome.trimmed(), comissao);
}

TReportLayout TDmContratoReport::LayoutContrato()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p1 = layout.pages.first();
    // The width between the margins; every column and memo position below is derived from it or
    // must fit in it.
    const double largura = p1.paperWidth() - p1.leftMargin - p1.rightMargin;
    TReportBand agencia = BandaPessoaReport(QStringLiteral("Agencia"), QStringLiteral("Agência"), true, false, largura);
    // The commission memo is added before the band goes into the page, since the page stores a
    // copy and later changes to this variable would not reach it.
    agencia.objects << contratoReportMemo(QStringLiteral("MemoComissaoAgencia"), {largura - 40, 0, 40, 5},
                                          QStringLiteral("[Totais.\"Comissão da Agência\"]"), true,
                                          Qt::AlignRight | Qt::AlignTop);
    p1.bands << BandaPessoaReport(QStringLiteral("Emissora"), QStringLiteral("Emissora"), false, false, largura)
             << BandaPessoaReport(QStringLiteral("Cliente"), QStringLiteral("Cliente"), true, false, largura)
             << agencia;

    // The height of 22 leaves room below the last line, which ends at 16.5.
    TReportBand contrato = TReportBand::make(btMasterData, QStringLiteral("MasterDataContrato"), 22);
    contrato.dataSet = QStringLiteral("Contrato");
    TReportObject tc =
        contratoReportMemo(QStringLiteral("TituloContrato"), {0, 0, largura, 6}, QStringLiteral("Contrato"), true);
    tc.font.size = 11;
    tc.frame = fsBottom;
    contrato.objects
        << tc << contratoReportMemo(QStringLiteral("LabelNumero"), {0, 7, 22, 4.5}, QStringLiteral("Número:"), true)
        << contratoReportMemo(QStringLiteral("MemoNumero"), {22, 7, 40, 4.5}, QStringLiteral("[Contrato.\"NUMERO\"]"))
        << contratoReportMemo(QStringLiteral("LabelPI"), {64, 7, 10, 4.5}, QStringLiteral("PI:"), true)
        << contratoReportMemo(QStringLiteral("MemoPI"), {74, 7, 40, 4.5}, QStringLiteral("[Contrato.\"PI\"]"))
        << contratoReportMemo(QStringLiteral("LabelPeriodo"), {116, 7, 18, 4.5}, QStringLiteral("Período:"), true)
        << contratoReportMemo(QStringLiteral("MemoPeriodo"), {134, 7, largura - 134, 4.5},
                              QStringLiteral("[DateToStr(<Contrato.\"DATAI\">)] a [DateToStr(<Contrato.\"DATAF\">)]"))
        << contratoReportMemo(QStringLiteral("LabelContato1"), {0, 12, 22, 4.5}, QStringLiteral("Contato 1:"), true)
        << contratoReportMemo(QStringLiteral("MemoContato1"), {22, 12, 70, 4.5},
                              QStringLiteral("[Totais.\"Contato 1\"]"))
        << contratoReportMemo(QStringLiteral("LabelContato2"), {94, 12, 22, 4.5}, QStringLiteral("Contato 2:"), true)
        << contratoReportMemo(QStringLiteral("MemoContato2"), {116, 12, largura - 116, 4.5},
                              QStringLiteral("[Totais.\"Contato 2\"]"));

    // The product name takes what four columns of 28 leave, so the five columns fill the page
    // width exactly.
    const double wProduto = largura - 4 * 28;
    QList<TReportBand> produtos =
        contratoReportTabela(QStringLiteral("Produtos"), QStringLiteral("Produtos"), QStringLiteral("Produtos"),
                             {{"Produto", "[Produtos.\"PRODUTO_NOME\"]", wProduto, false},
                              {"Vendidas", "[Produtos.\"QUANTIDADE_VENDIDA\"]", 28, true},
                              {"Bonificadas", "[Produtos.\"QUANTIDADE_BONIFICADA\"]", 28, true},
                              {"Preço Unitário", "[Produtos.\"PRECO_UNITARIO\"]", 28, true},
                              {"Total", "[Produtos.\"PRECO_TOTAL\"]", 28, true}},
                             largura);
    TReportBand rodProdutos = TReportBand::make(btFooter, QStringLiteral("FooterProdutos"), 17);
    rodProdutos.dataBand = QStringLiteral("MasterDataProdutos");
    // The labels, 60 wide, end where the last column of 28 begins, which puts each total under the
    // "Total" column.
    const double xRotulo = largura - 28 - 60;
    int linha = 0;
    // The second text of each pair is a column name of the "Totais" source and must match, accents
    // included, the list given in AntesDeImprimir.
    for (const auto &[rotulo, variavel] : {std::pair{"Total dos Produtos:", "Total dos Produtos"},
                                           std::pair{"Comissões da Agência:", "Total de Comissões da Agência"},
                                           std::pair{"Total Líquido:", "Total Líquido dos Produtos"}}) {
        // The three lines start at 1, 6 and 11, so the last ends at 16 within a footer 17 high.
        const double y = 1 + linha * 5;
        rodProdutos.objects << contratoReportMemo(QStringLiteral("LabelTotalProdutos%1").arg(linha),
                                                  {xRotulo, y, 60, 5}, QString::fromUtf8(rotulo), true,
                                                  Qt::AlignRight | Qt::AlignTop)
                            << contratoReportMemo(QStringLiteral("MemoTotalProdutos%1").arg(linha),
                                                  {largura - 28, y, 28, 5},
                                                  QStringLiteral("[Totais.\"%1\"]").arg(QString::fromUtf8(variavel)),
                                                  true, Qt::AlignRight | Qt::AlignTop);
        ++linha;
    }
    QList<TReportBand> vencimentos = contratoReportTabela(
        QStringLiteral("Vencimentos"), QStringLiteral("Vencimentos"), QStringLiteral("Vencimentos"),
        {{"Vencimento", "[DateToStr(<Vencimentos.\"VENCIMENTO\">)]", 40, false},
         {"Valor", "[Vencimentos.\"VALORFINAL\"]", 35, true}},
        largura);
    TReportBand rodVenc = TReportBand::make(btFooter, QStringLiteral("FooterVencimentos"), 7);
    rodVenc.dataBand = QStringLiteral("MasterDataVencimentos");
    // The width of 75 is that of the two columns above, 40 and 35, so the right-aligned total ends
    // at the edge of "Valor".
    rodVenc.objects << contratoReportMemo(QStringLiteral("MemoTotalVencimentos"), {0, 1, 75, 5},
                                          QStringLiteral("Total: [Totais.\"Total dos Vencimentos\"]"), true,
                                          Qt::AlignRight | Qt::AlignTop);
    // The signatures: the client's and the station's, with the station and the document named
    // below (the station's memos are filled when the print starts).
    TReportBand assinatura = TReportBand::make(btReportSummary, QStringLiteral("SummaryAssinatura"), 34);
    const double meia = largura / 2;
    for (const auto &[nome, x] : {std::pair{"MemoClienteAssinatura", 0.0}, std::pair{"MemoEmpresaAssinatura", meia}}) {
        // Each half keeps 5 free on both sides, so the two signature lines stay 10 apart.
        TReportObject o = contratoReportMemo(QString::fromLatin1(nome), {x + 5, 16, meia - 10, 5}, QString(), false,
                                             Qt::AlignHCenter | Qt::AlignTop);
        // The top border is the line to sign on; the signer's name is printed beneath it.
        o.frame = fsTop;
        assinatura.objects << o;
    }
    // Both memos stay empty here: AjustarLayout finds them by name and writes their texts.
    assinatura.objects << contratoReportMemo(QStringLiteral("MemoEmpresaDetalhe"), {0, 24, largura, 4.5}, QString(),
                                             true, Qt::AlignHCenter | Qt::AlignTop)
                       << contratoReportMemo(QStringLiteral("MemoTituloDetalhe"), {0, 28.5, largura, 4.5}, QString(),
                                             false, Qt::AlignHCenter | Qt::AlignTop);
    p1.bands << contrato << produtos << rodProdutos << vencimentos << rodVenc << assinatura;

    // The distribution page starts as a copy to keep the paper and margins of the first, then
    // takes over only the page header and footer, so both pages carry the same frame.
    TReportPage dist = p1;
    dist.name = QStringLiteral("PageDistribuicao");
    dist.bands.clear();
    for (const TReportBand &b : p1.bands)
        if (b.type == btPageHeader || b.type == btPageFooter)
            dist.bands << b;
    TReportBand mes = TReportBand::make(btMasterData, QStringLiteral("MasterDataDistribuicaoMes"), 7);
    mes.dataSet = QStringLiteral("DistribuicaoMes");
    // ANO_MES is read as four digits of year and two of month, with Copy counting from 1: "202405"
    // prints as "05/2024", followed by the title's description.
    mes.objects << contratoReportMemo(
        QStringLiteral("MemoMesTitulo"), {0, 1, largura, 5},
        QStringLiteral("[Copy(<DistribuicaoMes.\"ANO_MES\">, 5, 2)]/[Copy(<DistribuicaoMes.\"ANO_MES\">, 1, 4)]"
                       " - [DistribuicaoMes.\"TITULO_DESCRICAO\"]"),
        true);
    TReportBand dia = TReportBand::make(btDetailData, QStringLiteral("DetailDataDistribuicaoDia"), 4.5);
    dia.dataSet = QStringLiteral("DistribuicaoDia");
    // Ties the days to the month band, so each month is followed by its own days.
    dia.master = mes.name;
    dia.objects << contratoReportMemo(QStringLiteral("MemoDiaData"), {5, 0, 30, 4.5},
                                      QStringLiteral("[DateToStr(<DistribuicaoDia.\"DATA\">)]"))
                << contratoReportMemo(QStringLiteral("MemoDiaPrograma"), {36, 0, 80, 4.5},
                                      QStringLiteral("[DistribuicaoDia.\"PROGRAMA\"]"))
                << contratoReportMemo(QStringLiteral("MemoDiaQuantidade"), {118, 0, 25, 4.5},
                                      QStringLiteral("[DistribuicaoDia.\"QUANTIDADE\"]"), false,
                                      Qt::AlignRight | Qt::AlignTop);
    dist.bands << mes << dia;
    // Adding a page can move the list's storage and leave the reference to the first page
    // dangling, so that reference must not be used beyond this point.
    layout.pages << dist;
    layout.name = NomeRelatorio;
    return layout;
}

void TDmContratoReport::AntesDeImprimir()
{
    // Everything below reads the contract module, so a print without one stops here with a
    // message.
    if (!FContrato)
        throw EError(QStringLiteral("ContratoReportData: o contrato não foi informado."));
    TContratoDM &dm = *FContrato;
    TDataSet &contrato = *dm.cdsContratos;
    // Must come first: the recipient, the bindings of the three parties and the agency flag all
    // depend on what is loaded here.
    CarregarPessoasContratoReport(contrato, m_cliente, m_agencia, Cliente, Agencia, Emissora, m_temAgencia);
    if (Cliente && !Cliente->IsEmpty()) {
        // This name also goes under the client's signature line, through NomeDestinatario in
        // AjustarLayout.
        setNomeDestinatario(Cliente->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString());
        setEnderecoDestinatario(Cliente->FieldByName(QStringLiteral("EMAIL")).AsString());
    }
    // Stands in for a party that is absent: it has the person fields but no rows, so the band's
    // expressions still find their names. It is a member because the report is handed only a bare
    // pointer to it.
    m_vazio = std::make_unique<TMemoryReportDataSource>(CamposPessoaReport());
    const auto vincular = [&](const char *nome, TDataSet *ds, bool usar) {
        if (ds && usar)
            setDataSet(QString::fromLatin1(nome), ds, true);
        else
            setDataSource(QString::fromLatin1(nome), m_vazio.get());
    };
    vincular("Emissora", Emissora, true);
    vincular("Cliente", Cliente, true);
    // The agency is bound by the flag and not by the pointer alone, since the data set can exist
    // for a contract that has no agency.
    vincular("Agencia", Agencia, m_temAgencia);

    // Instalments and products are loaded only when not yet open, so rows already in the module
    // are printed as they stand there.
    if (!dm.cdsLanc().Active())
        dm.CarregarVencimentos();
    // Makes the instalments print by due date; the order is set on the module's own data set.
    dm.cdsLanc().SetIndexFieldNames(QStringLiteral("VENCIMENTO"));
    if (!dm.cdsContratosProdutos->Active())
        dm.cdsContratos->FetchDetail(*dm.cdsContratosProdutos);
    // Needs both data sets open, so it follows the loading above.
    m_totais = CalcularTotais(*dm.cdsContratosProdutos, dm.cdsLanc(),
                              contrato.FieldByName(QStringLiteral("COMAGPERC")).AsFloat());
    dm.CarregarDistribuicao();
    // Kept for AjustarLayout, which removes the distribution page when there are no months.
    m_temDistribuicao = !dm.cdsDistribuicaoMes->IsEmpty();

    // The names given here are those used by the layout's bands and inside its expressions; a
    // different spelling would leave a band without its data.
    setDataSet(QStringLiteral("Contrato"), dm.cdsContratos, true);
    setDataSet(QStringLiteral("Produtos"), dm.cdsContratosProdutos);
    setDataSet(QStringLiteral("Vencimentos"), &dm.cdsLanc());
    setDataSet(QStringLiteral("DistribuicaoMes"), dm.cdsDistribuicaoMes);
    setDataSet(QStringLiteral("DistribuicaoDia"), dm.cdsDistribuicaoDia);
    // The user data set "Totais": one row of the five sums, then the parties' commissions as
    // printed (a commission never given prints nothing).
    m_fonteTotais = std::make_unique<TMemoryReportDataSource>(
        QStringList{QStringLiteral("Total dos Vencimentos"), QStringLiteral("Total Bruto dos Vencimentos"),
                    QStringLiteral("Total dos Produtos"), QStringLiteral("Total de Comissões da Agência"),
                    QStringLiteral("Total Líquido dos Produtos"), QStringLiteral("Contato 1"),
                    QStringLiteral("Contato 2"), QStringLiteral("Comissão da Agência")});
    // The return type is spelled out because a lambda would otherwise return the field by value
    // instead of a reference to it.
    const auto campo = [&contrato](const char *nome) -> const TField & {
        return contrato.FieldByName(QString::fromLatin1(nome));
    };
    const QString comissaoAgencia = TextoComissao(campo("COMAGPERC"));
    // Values are matched to the columns by position, so a column added or moved in the list above
    // needs the same change here.
    m_fonteTotais->append(
        {ReportValue::money(m_totais.vencimentos), ReportValue::money(m_totais.brutoVencimentos),
         ReportValue::money(m_totais.brutoProdutos), ReportValue::money(m_totais.comissoesAgencia()),
         ReportValue::money(m_totais.liquidoProdutos),
         QVariant(TextoContatoComissao(campo("CONTATO_NOME").AsString(), campo("COMISSAO"))),
         QVariant(TextoContatoComissao(campo("CONTATO2_NOME").AsString(), campo("CONTATO2_COMISSAO"))),
         QVariant(comissaoAgencia.isEmpty() ? QString() : QStringLiteral("Comissão: ") + comissaoAgencia)});
    // The source has to outlive this method because the rows are read while the report is printed;
    // the member keeps it alive.
    setDataSource(QStringLiteral("Totais"), m_fonteTotais.get());
}

void TDmContratoReport::AjustarLayout(TReportLayout &layout)
{
    // The base class adjusts the layout first, and the contract's own changes are made on its
    // result.
    TDmNevraReport::AjustarLayout(layout);
    // Literal texts: a company name with brackets must not read as an expression.
    const QString empresa = TDmEmpresa::NomeEmpresaImpressao();
    // Each text becomes a quoted string expression with its apostrophes doubled: a'b turns into
    // ['a''b']. An empty text stays empty, and a memo that the layout in use does not contain is
    // skipped.
    for (const auto &[memo, texto] :
         {std::pair{"MemoClienteAssinatura", NomeDestinatario()}, std::pair{"MemoEmpresaAssinatura", empresa},
          std::pair{"MemoEmpresaDetalhe", empresa}, std::pair{"MemoTituloDetalhe", Titulo()}})
        if (TReportObject *o = layout.object(QString::fromLatin1(memo)))
            o->text = texto.isEmpty()
                          ? QString()
                          : QStringLiteral("['%1']").arg(QString(texto).replace(u'\'', QStringLiteral("''")));
    // The band is hidden and stays in the layout, unlike the distribution page, which is removed
    // whole.
    if (!m_temAgencia)
        if (TReportBand *agencia = layout.band(QStringLiteral("Agencia")))
            agencia->visible = false;
    // Without this, a contract with no distribution would keep a page that has only its header and
    // footer to show. The page is found by the name LayoutContrato gives it.
    if (!m_temDistribuicao)
        layout.pages.erase(
            std::remove_if(layout.pages.begin(), layout.pages.end(),
                           [](const TReportPage &p) { return p.name == QStringLiteral("PageDistribuicao"); }),
            layout.pages.end());
}
