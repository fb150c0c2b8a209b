// The commercial main window's own actions (TFormPrincipal, declared in PrincModulos.h).

#include "PrincModulos.h"

#include "FormTabSheet.h"
#include "IntegracaoFactory.h"

#include "core/Autenticacao.h"
#include "core/ParamManager.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace {

// A parameter that is not there counts as false, so the window then works with breaks.
bool semBreaks()
{
    TParamManager &p = GetParamManager();
    const QString n = QStringLiteral("ProgramacaoComercialSemBreaks");
    return p.HasParam(n) && p.GetParamValue(n).toBool();
}

// One entry of the "Consultas" menu. The caption holds accented letters and is read as UTF-8; the
// object name and the screen class are plain ASCII and read as Latin-1.
struct TConsulta
{
    const char *nome;
    const char *caption;
    const char *tela;
    bool separadorAntes;
};

// The order here is the order in the menu. The third column is both the class that AbrirTela opens
// and the key that decides in ConfigurarAcoes whether the entry shows, so a wrong name there hides
// the entry.
constexpr TConsulta Consultas[] = {
    {"ActionTitulosProgramados", "Títulos Programados", "TFormTitulosProgramados", false},
    {"ActionTempoVendido", "Tempo Vendido x Tempo Veiculado", "TFormTempoVendido", false},
    {"ActionOcupacaoComercial", "Ocupação Comercial", "TFormOcupacaoComercial", true},
    {"ActionOcupacaoRamo", "Ocupação por Ramo", "TFormOcupacaoRamo", false},
    {"ActionOcupacao", "Ocupação por Título", "TFormOcupacaoTituloCon", false},
    {"ActionOcupacaoPorHora", "Ocupação por Cliente", "TFormOcupacaoPorCliente", false},
    {"ActionVendas", "Vendas Resumidas", "TFormVendasResumida", true},
    {"ActionVendasDetalhadas", "Vendas Detalhadas", "TFormVendasDetalhada", false},
    {"ActionComissao", "Comissões", "TFormComissaoDetalhada", true},
    {"ActionClientesMaiorValor", "Clientes de Maior Valor", "TFormClientesMaiorValor", true},
    {"ActionClienteSituacao", "Clientes por Situação", "TFormClienteSituacaoCon", false},
    {"ActionPainelFinanceiro", "Painel Financeiro", "TFormPainelFinanceiro", true},
    {"ActionRessarcimentoHorarioPolitico", "Ressarcimento de IR - Horário Político",
     "TFormRessarcimentoHorarioPolitico", true},
};

} // namespace

// Builds the window's menus from the top down, since each action is appended where it is made. It
// also fills the action members that ConfigurarAcoes uses without a null check, so it has to run
// before that.
void TFormPrincipal::criarAcoesComercial()
{
    const auto acao = [this](QMenu *menu, const char *nome, const QString &caption, const QKeySequence &atalho,
                             const QString &tela, std::function<void()> efeito = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        // ConfigurarAcoes reads this property back to ask whether the screen is registered. An
        // action with an effect of its own still needs it if its visibility depends on a screen.
        a->setProperty("tela", tela);
        // Without an effect of its own the action simply opens its screen. The screen name is
        // captured by value because the lambda outlives this call.
        if (!efeito)
            efeito = [this, tela] { AbrirTela(tela); };
        connect(a, &QAction::triggered, this, [efeito = std::move(efeito)] { ExecutarNaTela(efeito); });
        menu->addAction(a);
        return a;
    };
    QMenu *cadastros = ObterMenuCategoria(QStringLiteral("&Cadastros"));
    ActionCidades = acao(cadastros, "ActionCidades", QStringLiteral("Cidades"), {}, TelaCidades);
    ActionCalhaus = acao(cadastros, "ActionCalhaus", QStringLiteral("Calhaus"), {}, TelaCalhaus);
    ActionListasBreak = acao(cadastros, "ActionListasBreaks", QStringLiteral("Listas de Breaks"), {}, TelaListasBreak);
    ActionLocutores =
        acao(cadastros, "ActionLocutores", QStringLiteral("Locutores / Apresentadores"), {}, TelaLocutores);
    ActionVinheta =
        acao(cadastros, "ActionVinheta", QStringLiteral("Vinhetas"), QKeySequence(Qt::CTRL | Qt::Key_I), TelaVinhetas);
    ActionRamos = acao(cadastros, "ActionRamos", QStringLiteral("Ramos de Atividade"), {}, TelaRamos);

    QMenu *programacao = ObterMenuCategoria(QStringLiteral("&Programação"));
    ActionAbrirProgramacao = acao(programacao, "ActionAbrirProgramacao", QStringLiteral("Abrir..."),
                                  QKeySequence(Qt::Key_F12), TelaAbrirProgramacao);
    ActionImprimir = acao(programacao, "ActionImprimir", QStringLiteral("Imprimir..."),
                          QKeySequence(Qt::CTRL | Qt::Key_P), TelaImprimir);
    // Has a screen for the visibility test and an effect for the click: Conferir first refuses
    // while an import is running, then opens that same screen.
    ActionConferir = acao(programacao, "ActionConferir", QStringLiteral("Verificar Irradiação..."),
                          QKeySequence(Qt::Key_F9), TelaConferir, [this] { Conferir(); });
    // No screen name, because the import opens none. Its visibility comes from the playout adapter
    // instead, so it must stay out of the loops that test for a registered screen.
    ActionImportarIrradiacao =
        acao(programacao, "ActionImportarIrradiacao", QStringLiteral("Importar Comprovante de Irradiação"), {},
             QString(), [this] { ImportarIrradiacao(); });
    ActionExportar = acao(programacao, "ActionExportar", QStringLiteral("Exportar..."), QKeySequence(Qt::Key_F7),
                          QString(), [this] { Exportar(); });
    programacao->addSeparator();
    // "Comercial - Gerar Programação" before the generator opens.
    ActionGerarProgramacao = acao(programacao, "ActionGerarProgramacao", QStringLiteral("Gerar..."),
                                  QKeySequence(Qt::CTRL | Qt::Key_G), TelaGerarProgramacao, [this] {
                                      // Has to stand before AbrirTela: an exception thrown here
                                      // leaves the lambda before the generator opens.
                                      ExigirAutorizacao(22);
                                      AbrirTela(TelaGerarProgramacao);
                                  });
    ActionExcluir = acao(programacao, "ActionExcluir", QStringLiteral("Excluir"), {}, TelaExcluirProgramacao);

    QMenu *consultas = ObterMenuCategoria(QStringLiteral("Consultas"));
    for (const TConsulta &c : Consultas) {
        if (c.separadorAntes)
            consultas->addSeparator();
        QAction *a = acao(consultas, c.nome, QString::fromUtf8(c.caption), {}, QString::fromLatin1(c.tela));
        AcoesConsultas << a;
        // Two consults are also needed on their own, one for its access right and one for the tool
        // bar. They are picked out by screen class, so renaming a class in the table means
        // changing it here as well.
        if (QString::fromLatin1(c.tela) == QStringLiteral("TFormPainelFinanceiro"))
            ActionPainelFinanceiro = a;
        if (QString::fromLatin1(c.tela) == TelaTitulosProgramados)
            ActionTitulosProgramados = a;
    }
    consultas->addSeparator();
    // The base's consolidated sales, then its playout logs (CriarFrameExportacaoPendente).
    consultas->addAction(ActionVendasConsolidadas);
    // value(0) is null for an empty tool bar, and Qt then appends the action instead of inserting
    // it before the first one.
    dxBarManagerToolbar->insertAction(dxBarManagerToolbar->actions().value(0), ActionAbrirProgramacao);
    dxBarManagerToolbar->addAction(ActionTitulosProgramados);
}

// Sets visibility only; the actions themselves stay as they were built. The base class goes first
// so that the choices made here are applied after its own.
void TFormPrincipal::ConfigurarAcoes()
{
    TFormPrincModulo::ConfigurarAcoes();
    const auto registrada = [](QAction *a) { return TelaRegistrada(a->property("tela").toString()); };
    // The parameter swaps two pairs of entries. When true, generating and deleting are offered;
    // when false, printing and the break lists are. Either way the screen must also be registered.
    const bool gerar = semBreaks();
    SetAcaoVisivel(ActionGerarProgramacao, gerar && registrada(ActionGerarProgramacao));
    // Only an adapter that reads the playout system's logs offers the import.
    SetAcaoVisivel(ActionImportarIrradiacao, GetIntegracaoFactory().CriarImportaIrradiacao() != nullptr);
    SetAcaoVisivel(ActionExcluir, gerar && registrada(ActionExcluir));
    SetAcaoVisivel(ActionImprimir, !gerar && registrada(ActionImprimir));
    SetAcaoVisivel(ActionListasBreak, !gerar && registrada(ActionListasBreak));
    for (QAction *a : {ActionAbrirProgramacao, ActionConferir, ActionVinheta, ActionCalhaus, ActionCidades,
                       ActionLocutores, ActionRamos})
        SetAcaoVisivel(a, registrada(a));
    for (QAction *a : std::as_const(AcoesConsultas))
        SetAcaoVisivel(a, registrada(a));
    // The right is applied only to a registered screen. For an unregistered one the hidden state
    // from the loop above remains.
    if (registrada(ActionPainelFinanceiro))
        ConfigurarAcaoPorDireito(ActionPainelFinanceiro, 65);
    // Comes last because whether a menu is empty depends on the visibility set above.
    OcultarMenusVazios();
}

// Takes the day from the form in the current tab through its "Data" property. A form without that
// property yields an invalid date, and so does one without a day set; in those cases, as with a
// tab of another kind, the answer is today.
QDate TFormPrincipal::DiaExportacao() const
{
    if (auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->currentWidget()))
        if (QWidget *form = sheet->Form())
            if (const QDate d = form->property("Data").toDate(); d.isValid())
                return d;
    return QDate::currentDate();
}

void TFormPrincipal::Exportar()
{
    // Without a playout system the adapter answers "Sistema de automação não configurado!".
    if (const QMetaObject *cls = GetIntegracaoFactoryAtualizada().FormClassExportacao())
        TFormExportacao::Exportar(cls, DiaExportacao());
}

void TFormPrincipal::ImportarIrradiacao()
{
    // Asked before starting, so that a second click during a run gets its own message and not the
    // one about an unsupported playout system below.
    if (ImportandoComprovanteIrradiacao())
        throw EValidationError(QStringLiteral("Aguarde, o aplicativo já está importando logs de irradiação!"));
    if (!IniciarImportacaoIrradiacao(true))
        throw EValidationError(
            QStringLiteral("O sistema de automação configurado não importa comprovante de irradiação."));
    // The import log (its status-bar button) shows the start, what the run found, and its end.
    AdicionarLogImportacao({QStringLiteral("Importação do comprovante de irradiação iniciada.")});
}

void TFormPrincipal::Conferir()
{
    if (ImportandoComprovanteIrradiacao())
        throw EValidationError(QStringLiteral("Aguarde, o aplicativo está importando logs de irradiação!"));
    // Reached only when no import is running, because the exception above ends the call.
    AbrirTela(TelaConferir);
}
