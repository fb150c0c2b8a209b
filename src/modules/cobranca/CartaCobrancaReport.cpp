/*
 * Lays out the collection letter and binds the data sets its bracketed expressions read: the
 * titles, the company's person record and the texts from the settings. The constructor binds
 * placeholder sources, so the letter can be designed without data; SetTitulos then swaps in the
 * entries and works out the mail recipient, and AntesDeImprimir loads the company and rereads the
 * settings just before output. The data set names in the layout's expressions must match the names
 * bound here. RegistrarCartaCobranca connects the letter to the entries consult and the settings
 * dialog, and EmitirCartaCobranca runs it through a replaceable preview function.
 */
#include "CartaCobrancaReport.h"

#include "ConfigFinanceiro.h"
#include "ReciboData.h"

#include "comercial/DmClientes.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroParametros.h"
#include "financeiro/LancCon.h"

#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include <QSet>

namespace {

TReportObject cartaMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 10;
    return o;
}

// One function object shared by SetVisualizacaoCartaCobranca and EmitirCartaCobranca; while it is
// empty, the report's own preview is used. Being local to the function, it is created on first
// use, whatever the start-up order.
TVisualizacaoCarta &cartaVisualizacao()
{
    static TVisualizacaoCarta visualizar;
    return visualizar;
}

} // namespace

TDmCartaCobrancaReport::TDmCartaCobrancaReport(IReportLayoutStore *store, QObject *parent)
    : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutCartaCobranca());
    setTitulo(QStringLiteral("Carta de Cobrança"));
    setImprimirLogo(true);
    m_usuario =
        std::make_unique<TMemoryReportDataSource>(QStringList{QStringLiteral("TEXTO"), QStringLiteral("TITULO")});
    // The values follow the order of the column names given above, body first and title second;
    // swapping one list alone would print the title as the letter's text.
    m_usuario->append({ValorUsuario(QStringLiteral("TEXTO")), ValorUsuario(QStringLiteral("TITULO"))});
    setDataSource(DadosUsuario, m_usuario.get());
    setDataSource(DadosTitulos, &m_semTitulos);
    setDataSource(DadosPessoaEmpresa, &m_semPessoa);
}

TDmCartaCobrancaReport::~TDmCartaCobrancaReport() = default;

QString TDmCartaCobrancaReport::TextoPadrao()
{
    return FinanceiroTextoCartaCobrancaPadrao();
}

QVariant TDmCartaCobrancaReport::ValorUsuario(const QString &nome)
{
    // A setting that is missing or empty falls back to the default, so clearing a text in the
    // settings brings the standard wording back.
    const auto lido = [](const char *parametro, const QString &padrao) {
        const QString valor = GetParamManager().GetParamValue(QString::fromLatin1(parametro)).toString();
        return valor.isEmpty() ? padrao : valor;
    };
    if (nome == u"TEXTO")
        return lido("CartaCobrancaTexto", TextoPadrao());
    if (nome == u"TITULO")
        return lido("CartaCobrancaTitulo", TituloPadrao());
    return QVariant();
}

TReportLayout TDmCartaCobrancaReport::LayoutCartaCobranca()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p = layout.pages.first();
    // The usable width between the margins, from which the positions below are derived, so the
    // letter follows the paper and margins of the base layout.
    const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;

    TReportBand grupo = TReportBand::make(btGroupHeader, QStringLiteral("GroupHeaderCliente"), 60);
    grupo.dataBand = QStringLiteral("MasterDataTitulos");
    grupo.condition = QStringLiteral("Titulos.\"CLIENTE\"");
    // Each client's letter starts on a page of its own, so it can be sent separately.
    grupo.startNewPage = true;
    grupo.stretch = true;
    grupo.objects << cartaMemo(QStringLiteral("MemoA"), {0, 4, 8, 6}, QStringLiteral("À"))
                  << cartaMemo(QStringLiteral("MemoCliente"), {8, 4, largura - 8, 6},
                               QStringLiteral("[Titulos.\"RAZAOSOCIAL\"]"), true);
    TReportObject titulo = cartaMemo(QStringLiteral("MemoTituloCarta"), {0, 16, largura, 8},
                                     QStringLiteral("[UserDataSet.\"TITULO\"]"), true);
    titulo.alignment = Qt::AlignHCenter | Qt::AlignTop;
    titulo.font.size = 12;
    TReportObject texto =
        cartaMemo(QStringLiteral("MemoTexto"), {0, 28, largura, 20}, QStringLiteral("[UserDataSet.\"TEXTO\"]"));
    texto.alignment = Qt::AlignJustify | Qt::AlignTop;
    // Both this memo and its band must stretch: the body comes from the settings and may need more
    // than the 20 reserved here, which end at 48 in a band of height 50.
    texto.stretch = true;
    grupo.objects << titulo << texto;
    // The value column takes what the other two leave. With a width of 190 the columns are 76, 57
    // and 57 wide, and the headings and the title lines share these figures so that they stay
    // aligned.
    const double colContrato = largura * 0.4, colVencimento = largura * 0.3;
    grupo.height = 50;
    // The headings in a band of their own, below the letter's text however long it grows.
    TReportBand colunas = TReportBand::make(btGroupHeader, QStringLiteral("GroupHeaderColunas"), 9);
    colunas.dataBand = QStringLiteral("MasterDataTitulos");
    // The same condition as the client's group, so the headings are repeated with every letter.
    colunas.condition = QStringLiteral("Titulos.\"CLIENTE\"");
    const auto cabecalho = [&](const char *nome, double x, double w, const QString &t, Qt::Alignment a) {
        TReportObject o = cartaMemo(QString::fromLatin1(nome), {x, 2, w, 6}, t, true);
        o.alignment = a | Qt::AlignTop;
        o.frame = fsBottom;
        colunas.objects << o;
    };
    cabecalho("MemoContratoTitulo", 0, colContrato, QStringLiteral("Contrato"), Qt::AlignLeft);
    cabecalho("MemoVencimentoTitulo", colContrato, colVencimento, QStringLiteral("Vencimento"), Qt::AlignLeft);
    cabecalho("MemoValorTitulo", colContrato + colVencimento, largura - colContrato - colVencimento,
              QStringLiteral("Valor"), Qt::AlignRight);

    TReportBand linhas = TReportBand::make(btMasterData, QStringLiteral("MasterDataTitulos"), 6);
    linhas.dataSet = DadosTitulos;
    TReportObject valor = cartaMemo(QStringLiteral("TitulosVALOR"),
                                    {colContrato + colVencimento, 0, largura - colContrato - colVencimento, 5.5},
                                    QStringLiteral("[Titulos.\"VALOR\"]"));
    valor.format = QStringLiteral("n2");
    valor.alignment = Qt::AlignRight | Qt::AlignTop;
    linhas.objects << cartaMemo(QStringLiteral("TitulosCONTRATO_NUMERO"), {0, 0, colContrato, 5.5},
                                QStringLiteral("[Titulos.\"CONTRATO_NUMERO\"]"))
                   << cartaMemo(QStringLiteral("TitulosVENCIMENTO"), {colContrato, 0, colVencimento, 5.5},
                                QStringLiteral("[DateToStr(<Titulos.\"VENCIMENTO\">)]"))
                   << valor;

    TReportBand rodape = TReportBand::make(btGroupFooter, QStringLiteral("GroupFooterCliente"), 40);
    // Ties the closing to the client's group by its name, not to the headings' group, so city,
    // date and signature end each letter; renaming that header means changing this text too.
    rodape.group = QStringLiteral("GroupHeaderCliente");
    rodape.objects << cartaMemo(QStringLiteral("MemoCidadeData"), {0, 10, largura, 6},
                                QStringLiteral("[PessoaEmpresa.\"CIDADE_NOME\"], [FormatDateTime('d', Date)] de "
                                               "[FormatDateTime('mmmm', Date)] de [FormatDateTime('yyyy', Date)]."));
    TReportObject assinatura = cartaMemo(QStringLiteral("MemoAssinatura"), {largura * 0.3, 30, largura * 0.7, 6},
                                         QStringLiteral("[PessoaEmpresa.\"RAZAOSOCIAL\"]"), true);
    assinatura.frame = fsTop;
    assinatura.alignment = Qt::AlignHCenter | Qt::AlignTop;
    rodape.objects << assinatura;
    p.bands << grupo << colunas << linhas << rodape;
    layout.name = QStringLiteral("Carta de Cobrança");
    return layout;
}

void TDmCartaCobrancaReport::SetTitulos(TDmFinanceiro *value)
{
    FFinanceiro = value;
    // The recipient is cleared before anything else, so that an earlier client's address cannot
    // remain when the new titles are empty or belong to several clients.
    setNomeDestinatario(QString());
    setEnderecoDestinatario(QString());
    if (!FFinanceiro) {
        setDataSet(DadosTitulos, nullptr);
        setDataSource(DadosTitulos, &m_semTitulos);
        return;
    }
    TQueryDataSet &l = *FFinanceiro->cdsLanc;
    setDataSet(DadosTitulos, &l);
    if (!l.Active() || l.IsEmpty())
        return;
    // Counts the distinct clients by walking all rows. The codes are trimmed so that padding does
    // not make one client look like two, and the bookmark puts the caller's current row back
    // afterwards.
    QSet<QString> clientes;
    const TBookmark marca = l.GetBookmark();
    for (l.First(); !l.Eof(); l.Next())
        clientes.insert(CampoDe(l, "CLIENTE").AsString().trimmed());
    if (l.BookmarkValid(marca))
        l.GotoBookmark(marca);
    // One client: the mail goes to that client.
    const QString cliente = CampoDe(l, "CLIENTE").AsString().trimmed();
    if (clientes.size() != 1 || cliente.isEmpty())
        return;
    // A private copy of the clients module is used for the lookup and released on return. If the
    // client is not found, name and address stay empty.
    std::unique_ptr<TClienteDM> pessoas(GetLookup().Clonar<TClienteDM>(nullptr));
    if (pessoas->cdsClientes->TryGetRecordByPK(TVariant(cliente))) {
        setEnderecoDestinatario(CampoDe(*pessoas->cdsClientes, "EMAIL").AsString().trimmed());
        setNomeDestinatario(CampoDe(*pessoas->cdsClientes, "NOMEFANTASIA").AsString().trimmed());
    }
}

void TDmCartaCobrancaReport::AntesDeImprimir()
{
    TDmNevraReport::AntesDeImprimir();
    const QString pessoa = PessoaDaEmpresa();
    m_pessoaEmpresa.reset(GetLookup().Clonar<TClienteDM>(nullptr));
    // Without the person record the signature and the city would have no source, so the print
    // stops here.
    if (!m_pessoaEmpresa->cdsClientes->TryGetRecordByPK(TVariant(pessoa)))
        throw EValidationError(QStringLiteral("Registro não encontrado: %1").arg(pessoa));
    setDataSet(DadosPessoaEmpresa, m_pessoaEmpresa->cdsClientes, true);
    // The settings as they are now: a change shows in the next print.
    m_usuario =
        std::make_unique<TMemoryReportDataSource>(QStringList{QStringLiteral("TEXTO"), QStringLiteral("TITULO")});
    m_usuario->append({ValorUsuario(QStringLiteral("TEXTO")), ValorUsuario(QStringLiteral("TITULO"))});
    // The report was handed a plain pointer to the earlier source, which the assignment above has
    // destroyed, so the new one must be bound before any output.
    setDataSource(DadosUsuario, m_usuario.get());
}

void SetVisualizacaoCartaCobranca(TVisualizacaoCarta visualizar)
{
    cartaVisualizacao() = std::move(visualizar);
}

// The report lives on this function's stack, so a replacement preview has to finish with it before
// returning and must not keep the reference.
void EmitirCartaCobranca(TDmFinanceiro &financeiro, QWidget *parent)
{
    TDmCartaCobrancaReport carta;
    carta.SetTitulos(&financeiro);
    if (cartaVisualizacao())
        cartaVisualizacao()(carta, parent);
    else
        carta.Visualizar(parent);
}

void RegistrarCartaCobranca()
{
    TFormLancamentosCon::SetEmitirCartaCobranca(EmitirCartaCobranca);
    // The layout button edits a report that was given no titles; the placeholder sources supply
    // the field names meanwhile.
    TFormConfigFinanceiro::SetConfigurarLayoutCarta([](QWidget *parent) {
        TDmCartaCobrancaReport carta;
        carta.Editar(parent);
    });
}
