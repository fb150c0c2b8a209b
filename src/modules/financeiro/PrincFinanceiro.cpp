/*
 * Builds the finance window's menus and tool bar from a table of actions, then decides which of
 * them show. The constructor creates each action through acao, which records its screen or module
 * and its right in m_acoes and leaves it hidden. ConfigurarAcoes later walks the same table and
 * shows what can be opened and is permitted. A triggered action goes to abrir, which opens a
 * registered screen by class name or a module by ID. Because the table drives all of this, an
 * action created without acao gets neither its visibility nor its opening from here.
 */
#include "PrincFinanceiro.h"

#include "FinanceiroModulos.h"

#include "core/ModuleManager.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

// The features of other parts the window opens, by their registered class.
QString finModuloPorClasse(const char *classe)
{
    // Compares the runtime class name, so this file needs no header of the other modules. The
    // first match wins; without one the empty ID makes TelaDisponivel false, and the action stays
    // hidden.
    TModuleManager &m = GetModuleManager();
    for (int i = 0; i < m.ModuleCount(); ++i)
        if (qstrcmp(m.Modules(i).metaObject()->className(), classe) == 0)
            return m.Modules(i).ID;
    return QString();
}

} // namespace

TFormPrincFinanceiro::TFormPrincFinanceiro(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TBaseMainForm(std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincFinanceiro"));
    setProperty("designCaption", QStringLiteral("Orbenta Financeiro"));
    using namespace FinanceiroModuloIDs;

    // Cadastros.
    ActionCategoria = acao("ActionCategoria", QStringLiteral("Categorias"), {}, 0, Categorias);
    ActionCentroCusto = acao("ActionCentroCusto", QStringLiteral("Centros de Custo"), {}, 0, CentrosCusto);
    QAction *cheques = acao("ActionCheques", QStringLiteral("Cheques"), QStringLiteral("TFormChequeCon"), 0);
    QAction *cfop = acao("ActionCFOP", QStringLiteral("CFOP"), QStringLiteral("TFormCFOPCon"), 0);
    // The ID is looked up once, here, so the module has to be registered before the window is
    // built. A later registration would not reach this row.
    ActionCLiente = acao("ActionCLiente", QStringLiteral("Pessoas"), {}, 0, finModuloPorClasse("TClienteModule"));
    ActionContas = acao("ActionContas", QStringLiteral("Contas"), {}, 0, Contas);
    ActionContatos = acao("ActionContatos", QStringLiteral("Contatos"), {}, 0, finModuloPorClasse("TContatoModule"));
    ActionContratos = acao("ActionContratos", QStringLiteral("Contratos"), QStringLiteral("TFormContratoCon"), 0);
    ActionLancamentos =
        acao("ActionLancamentos", QStringLiteral("Lançamentos"), QStringLiteral("TFormLancamentosCon"), 82);
    ActionFormaDePagamento =
        acao("ActionFormaDePagamento", QStringLiteral("Formas de Pagamento"), {}, 0, FormasDePagamento);
    QMenu *cadastros = ObterMenuCategoria(QStringLiteral("&Cadastros"));
    cadastros->addActions({ActionCategoria, ActionCentroCusto, cheques, cfop, ActionCLiente, ActionContas,
                           ActionContatos, ActionContratos, ActionLancamentos, ActionFormaDePagamento});

    // Faturamento.
    QAction *notas =
        acao("ActionNotaFiscal", QStringLiteral("Notas Fiscais"), QStringLiteral("TFormNotaFiscalCon"), 81);
    QAction *recibos = acao("ActionRecibo", QStringLiteral("Recibos"), QStringLiteral("TFormReciboCon"), 80);
    ObterMenuCategoria(QStringLiteral("&Faturamento"))->addActions({notas, recibos});

    // Consultas.
    QMenu *consultas = ObterMenuCategoria(QStringLiteral("&Consultas"));
    QAction *vendasResumidas =
        acao("ActionVendasResumida", QStringLiteral("Vendas Resumidas"), QStringLiteral("TFormVendasResumida"), 68);
    consultas->addAction(vendasResumidas);
    consultas->addAction(acao("ActionVendasDetalhadas", QStringLiteral("Vendas Detalhadas"),
                              QStringLiteral("TFormVendasDetalhada"), 69));
    // Not created here, so it may be null and is added only when it exists.
    if (ActionVendasConsolidadas)
        consultas->addAction(ActionVendasConsolidadas);
    consultas->addSeparator();
    consultas->addAction(acao("ActionClientesMaiorValor", QStringLiteral("Clientes de Maior Valor"),
                              QStringLiteral("TFormClientesMaiorValor"), 70));
    consultas->addSeparator();
    // Kept in a variable, like vendasResumidas and notas, because the tool bar below reuses the
    // same action.
    QAction *comissaoContatos = acao("ActionComissaoContatos", QStringLiteral("Comissão Contatos"),
                                     QStringLiteral("TFormComissaoDetalhada"), 71);
    consultas->addActions({comissaoContatos,
                           acao("ActionComissaoGerente", QStringLiteral("Comissão Gerentes"),
                                QStringLiteral("TFormComissaoGerenteCon"), 72),
                           acao("ActionComissaoRepresentante", QStringLiteral("Comissão Representantes"),
                                QStringLiteral("TFormComissaoRepresentanteCon"), 73),
                           acao("ActionComissaoAgencia", QStringLiteral("Comissão Agências"),
                                QStringLiteral("TFormComissaoAgenciaCon"), 74)});
    consultas->addSeparator();
    consultas->addActions(
        {acao("ActionExtratoConta", QStringLiteral("Extrato de Conta"), QStringLiteral("TFormExtratoContaCon"), 75),
         acao("ActionFechamentoMensal", QStringLiteral("Fechamento Mensal"), QStringLiteral("TFormFechamentoMensal"),
              76, {}, {}, true),
         acao("ActionSinteticoPorCategoria", QStringLiteral("Sintética por Categoria"),
              QStringLiteral("TFormSinteticoPorCategoriaCon"), 77),
         acao("ActionFluxoCaixa", QStringLiteral("Fluxo de Caixa"), QStringLiteral("TFormFluxoCaixa"), 78),
         acao("ActionDemonstrativoResultado", QStringLiteral("Demonstrativo Resultado"),
              QStringLiteral("TFormDemonstrativoResultado"), 79),
         acao("ActionCentroCustoRelatorio", QStringLiteral("Lançamentos por Centros de Custo"),
              QStringLiteral("TFormCentroCustoRelatorioCon"), 85),
         acao("ActionRecebimentoPorProduto", QStringLiteral("Recebimento por Produto"),
              QStringLiteral("TFormRecebimentoPorProdutoCon"), 0, {}, QStringLiteral("Recebimentos por Produto"))});
    consultas->addSeparator();
    consultas->addAction(acao("ActionPainelFinanceiro", QStringLiteral("Painel Financeiro"),
                              QStringLiteral("TFormPainelFinanceiro"), 65));

    // Ferramentas: the configuration and the accounting exports before the base's entries.
    ActionConfig =
        acao("ActionConfig", QStringLiteral("Configuração"), QStringLiteral("TFormConfigFinanceiro"), 55, {}, {}, true);
    auto *exportar = new QMenu(QStringLiteral("Exportar para Sistema Contábil"), this);
    exportar->setObjectName(QStringLiteral("MenuExportarContabil"));
    exportar->addActions(
        {acao("ActionExportacaoContmaticPhoenix", QStringLiteral("Contmatic Phoenix"),
              QStringLiteral("TFormContmaticPhoenixCon"), 0),
         acao("ActionExportacaoDominioSistemas", QStringLiteral("Domínio Sistemas"),
              QStringLiteral("TFormDominioSistemasCon"), 0),
         acao("ActionExportacaoSapiens", QStringLiteral("Sapiens"), QStringLiteral("TFormSapiensCon"), 0)});
    // The former first entry is the anchor, and each insertion lands just before it: Configuração,
    // separator, export menu, separator, then the old entries. On an empty menu value(0) gives
    // null, and Qt then appends in the same order.
    QAction *primeira = dxBarFerramentas->actions().value(0);
    dxBarFerramentas->insertAction(primeira, ActionConfig);
    dxBarFerramentas->insertSeparator(primeira);
    dxBarFerramentas->insertMenu(primeira, exportar);
    dxBarFerramentas->insertSeparator(primeira);

    // These are the same QAction objects as in the menus, so hiding one hides it in both places.
    dxBarManagerToolbar->addAction(ActionLancamentos);
    dxBarManagerToolbar->addSeparator();
    dxBarManagerToolbar->addActions({ActionCLiente, ActionContratos, notas});
    dxBarManagerToolbar->addSeparator();
    dxBarManagerToolbar->addActions({comissaoContatos, vendasResumidas});
}

QAction *TFormPrincFinanceiro::acao(const char *nome, const QString &caption, const QString &tela, int direito,
                                    const QString &modulo, const QString &dica, bool modal)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty())
        a->setToolTip(dica);
    m_acoes.push_back({a, tela, modulo, direito, modal});
    // The lambda holds its own copy of the row: m_acoes grows with each later call and may move
    // its elements, which would leave a reference dangling.
    const TAcao registro = m_acoes.back();
    connect(a, &QAction::triggered, this, [this, registro] { ExecutarNaTela([&] { abrir(registro); }); });
    // Hidden until ConfigurarAcoes has checked the screen and the right, so an unchecked action is
    // not offered.
    SetAcaoVisivel(a, false);
    return a;
}

QAction *TFormPrincFinanceiro::Acao(const QString &nome) const
{
    // Searches by object name, the first argument given to acao, not by caption; an unknown name
    // gives null.
    for (const TAcao &a : m_acoes)
        if (a.acao->objectName() == nome)
            return a.acao;
    return nullptr;
}

void TFormPrincFinanceiro::abrir(const TAcao &a)
{
    // The screen takes precedence: modulo is looked at only when tela is empty, the same order as
    // in TelaDisponivel.
    if (!a.tela.isEmpty()) {
        AbrirTela(a.tela);
        return;
    }
    // The cast gives null both for an ID not found and for a module that is not a TVisualModule,
    // so both end in the same error.
    auto *m = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(a.modulo));
    if (!m)
        throw EError(QStringLiteral("Módulo não registrado: %1").arg(a.modulo));
    AbrirModulo(*m);
}

bool TFormPrincFinanceiro::TelaDisponivel(const TAcao &a) const
{
    if (!a.tela.isEmpty())
        return TelaRegistrada(a.tela);
    // A row with neither screen nor module ID is unavailable, which covers a failed lookup by
    // finModuloPorClasse.
    return !a.modulo.isEmpty() && GetModuleManager().FindModule(a.modulo) != nullptr;
}

// Keeps a module from appearing twice. A module whose ID stands in a row, such as Contas, is
// refused here; the base class decides on the others. Rows without a module ID are skipped, so
// they cannot match a module by an empty ID.
bool TFormPrincFinanceiro::ModuloNoMenu(const TModule &module) const
{
    // The features this window has actions for are listed through them.
    for (const TAcao &a : m_acoes)
        if (!a.modulo.isEmpty() && a.modulo == module.ID)
            return false;
    return TBaseMainForm::ModuloNoMenu(module);
}

void TFormPrincFinanceiro::ConfigurarAcoes()
{
    // The base configures its own actions first, then the rows of this window are settled.
    // Availability is tested before the right, so holding a right does not show a missing screen.
    // ActionLancamentos, for example, needs its screen registered and then right 82, while
    // ActionContas, with right 0, needs only its module.
    TBaseMainForm::ConfigurarAcoes();
    for (const TAcao &a : m_acoes) {
        if (!TelaDisponivel(a))
            SetAcaoVisivel(a.acao, false);
        else if (a.direito > 0)
            ConfigurarAcaoPorDireito(a.acao, a.direito);
        else
            SetAcaoVisivel(a.acao, true);
    }
    // Has to come last, since whether a menu is empty depends on the visibility set in the loop.
    OcultarMenusVazios();
}
