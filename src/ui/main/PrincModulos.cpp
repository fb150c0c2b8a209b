/*
 * Builds the main windows of the modules on a shared base and picks the right one by module
 * number. Constructors create the actions and, for the commercial and music windows, the export
 * strip; ConfigurarAcoes later decides what is visible, and EmpresaTrocada reloads what depends on
 * the company. The derived overrides call the base version, which keeps the strip and the common
 * actions in step. Menu entries appear in the order in which they are added, so the order of the
 * calls in a constructor shapes the menu.
 */
#include "PrincModulos.h"

#include "AnotaFlutua.h"
#include "IntegracaoFactory.h"
#include "LogExportacaoPendenteFrame.h"
#include "SessaoPrincipal.h"

#include "core/EmailSettings.h"
#include "core/IntercomSessao.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/RestClient.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>

#include <algorithm>
#include <QMenu>
#include <QToolBar>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFormPrincModulo::TFormPrincModulo(const QString &caption, std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TBaseMainForm(std::move(sessao), owner)
{
    setProperty("designCaption", caption);
}

// Called from the constructors of the windows that want the strip. It needs PageControl and the
// two log actions to exist already, and the window's layout must be a QVBoxLayout, because the
// cast is not checked.
void TFormPrincModulo::CriarFrameExportacaoPendente()
{
    m_frameExportacao = new TFrameLogExportacaoPendenteFrame(this);
    auto *box = static_cast<QVBoxLayout *>(layout());
    // Inserting at the index of PageControl pushes the tabs down one place, so the strip sits
    // directly above them.
    box->insertWidget(box->indexOf(PageControl), m_frameExportacao);
    // The playout consults of these windows. "Cadastros" is made first so that it stays the
    // first group of the menu (hidden while empty).
    ObterMenuCategoria(QStringLiteral("&Cadastros"));
    QMenu *consultas = ObterMenuCategoria(QStringLiteral("Consultas"));
    consultas->addAction(ActionAutomacaoLog);
    consultas->addAction(ActionLogExportacao);
}

void TFormPrincModulo::EmpresaTrocada()
{
    TBaseMainForm::EmpresaTrocada();
    // The journalism window creates no strip, hence the test. The reload happens at once instead
    // of waiting for the stale mark and the timer.
    if (m_frameExportacao)
        m_frameExportacao->Atualizar();
}

TFormPrincipal::TFormPrincipal(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Comercial"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    // Runs before the strip is created, so the commercial consults stand in "Consultas" ahead of
    // the two log entries that CriarFrameExportacaoPendente appends.
    criarAcoesComercial();
    CriarFrameExportacaoPendente();
    TimerImportarIrradiacao->start();
}

// The id of the music module's "CDs" feature (registered by the music module).
const QString TFormPrincMusical::IdModuloCDs = QStringLiteral("{4F0D1985-E38F-4774-89FC-EA488A3A2C42}");

TFormPrincMusical::TFormPrincMusical(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Musical"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincMusical"));
    CriarFrameExportacaoPendente();
    QMenu *programacao = ObterMenuCategoria(QStringLiteral("Programação"));
    // Creates an entry of "Programação" and records its screen in m_telas. That map serves the
    // click, which looks the screen up when triggered, and ConfigurarAcoes, which tests whether it
    // is registered.
    const auto acao = [this, programacao](const char *caption, const char *tela, const QKeySequence &atalho,
                                          const char *dica) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setShortcut(atalho);
        a->setToolTip(QString::fromUtf8(dica));
        programacao->addAction(a);
        m_telas.insert(a, QString::fromLatin1(tela));
        connect(a, &QAction::triggered, this,
                [this, a] { ExecutarNaTela([this, a] { AbrirTela(m_telas.value(a)); }); });
        return a;
    };
    ActionAbrirProgramacao =
        acao("Abrir", "TFormProgMusicalAbrir", QKeySequence(Qt::CTRL | Qt::Key_A), "Abrir programação");
    ActionCopiarProgramacao = acao("Copiar", "TFormProgMusCopiar", QKeySequence(), "Copiar programação");
    ActionExcluirProgramacao = acao("Excluir", "TFormExcluirProgMusical", QKeySequence(), "Excluir programação");
    ActionExportarProgramacao = acao("Exportar...", "TFormProgMusicalExportar", QKeySequence(Qt::Key_F7), "");
    ActionPainel = acao("Painel", "TFormMusicalGradeDias", QKeySequence(), "");
    // Made by hand because the helper above adds to "Programação" and this entry belongs to
    // "Cadastros". It goes into m_telas too, so that the visibility loop covers it.
    ActionModelos = new QAction(QStringLiteral("Modelos"), this);
    ActionModelos->setToolTip(QStringLiteral("Modelos"));
    ObterMenuCategoria(QStringLiteral("&Cadastros"))->addAction(ActionModelos);
    m_telas.insert(ActionModelos, QStringLiteral("TFormModeloMan"));
    connect(ActionModelos, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AbrirTela(QStringLiteral("TFormModeloMan")); }); });
    dxBarManagerToolbar->insertAction(dxBarManagerToolbar->actions().value(0), ActionAbrirProgramacao);
    // The song import of the current playout adapter, at the top of "Ferramentas".
    dxBarFerramentas->insertAction(dxBarFerramentas->actions().value(0), ActionImportarMusicas);
}

void TFormPrincMusical::ConfigurarAcoes()
{
    TFormPrincModulo::ConfigurarAcoes();
    // The sorting runs once, after the base call. A repeated run would insert another separator
    // into the tool bar each time.
    if (!m_ordenado) {
        m_ordenado = true;
        ordenarMenuETools();
    }
    // A registered screen is enough for an entry to show, except for copying, which also needs a
    // right. The order of the conditions means that the session is asked about that right for the
    // copy action alone.
    for (auto it = m_telas.cbegin(); it != m_telas.cend(); ++it)
        SetAcaoVisivel(it.key(), TelaRegistrada(it.value())
                                     && (it.key() != ActionCopiarProgramacao
                                         || Sessao().VerificarAutorizacao(DireitoCopiaProgramacao)));
    SetAcaoVisivel(ActionImportarMusicas, GetIntegracaoFactory().FormClassImportacaoMusica() != nullptr);
    // "CDs" only where the station keeps its CDs ("ExibirCD", off by default).
    if (QAction *cds = AcaoModulo(IdModuloCDs)) {
        const TParamManager &p = GetParamManager();
        // Including isVisible() means this step can hide the entry but cannot bring back one that
        // is already hidden.
        SetAcaoVisivel(cds, cds->isVisible() && p.HasParam(QStringLiteral("ExibirCD"))
                                && p.GetParamValue(QStringLiteral("ExibirCD")).toBool());
    }
    OcultarMenusVazios();
}

void TFormPrincMusical::ordenarMenuETools()
{
    // The features the music module registers join "Programação" and the tool bar after the
    // window's own entries; both are put in the order of the music main form, the entries
    // not named keeping theirs after those named.
    const auto ordenar = [](QWidget *alvo, const QStringList &ordem, int separarAntes) {
        QList<QAction *> nomeadas;
        for (const QString &titulo : ordem) {
            const QList<QAction *> acoes = alvo->actions();
            const auto it = std::find_if(acoes.begin(), acoes.end(),
                                         [&](QAction *a) { return !a->isSeparator() && a->text() == titulo; });
            if (it != acoes.end())
                nomeadas << *it;
        }
        // Moved to the front one by one from the last (an inserted action leaves its old place).
        for (qsizetype i = nomeadas.size() - 1; i >= 0; --i) {
            alvo->insertAction(alvo->actions().value(0), nomeadas[i]);
            // The index counts the entries found, not the titles asked for, and -1 gives no
            // separator. With all six tool bar titles present, index 2 is "Músicas"; the two moved
            // after it land before the separator: Abrir, Gerar, separator, Músicas.
            if (i == separarAntes) {
                auto *sep = new QAction(alvo);
                sep->setSeparator(true);
                alvo->insertAction(nomeadas[i], sep);
            }
        }
    };
    if (QMenu *programacao = MenuCategoria(QStringLiteral("Programação")))
        ordenar(programacao,
                {QStringLiteral("Gerar"), QStringLiteral("Abrir"), QStringLiteral("Copiar"), QStringLiteral("Excluir"),
                 QStringLiteral("Imprimir"), QStringLiteral("ECAD"), QStringLiteral("Exportar..."),
                 QStringLiteral("Painel")},
                -1);
    // Has to be in the tool bar before the sorting below, which arranges only actions that are
    // already there.
    if (!dxBarManagerToolbar->actions().contains(ActionModelos))
        dxBarManagerToolbar->addAction(ActionModelos);
    ordenar(dxBarManagerToolbar,
            {QStringLiteral("Abrir"), QStringLiteral("Gerar"), QStringLiteral("Músicas"),
             QStringLiteral("Listas de Trabalho"), QStringLiteral("Perfis Musicais"), QStringLiteral("Modelos")},
            2);
}

void TFormPrincMusical::EmpresaTrocada()
{
    // Whether the import timer runs depends on the playout adapter, so it is decided anew at each
    // company switch; a timer left running from the previous company is stopped.
    if (GetIntegracaoFactory().ImportarIrradiacaoMusical())
        TimerImportarIrradiacao->start();
    else
        TimerImportarIrradiacao->stop();
    TFormPrincModulo::EmpresaTrocada();
    AbrirTela(QStringLiteral("TFormMusicalGradeDias"));
}

TFormPrincJornalismo::TFormPrincJornalismo(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Jornalismo"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincJornalismo"));
}

void TFormPrincJornalismo::EmpresaTrocada()
{
    TFormPrincModulo::EmpresaTrocada();
    AbrirTela(QStringLiteral("TFormJornalismoCon"));
    // Comes after AbrirTela, so the help centre tab is activated last.
    AtivarAbaHelpCenter();
}

// Passes the session on to the window it creates, and the caller owns the result. An unknown
// number gives a null pointer, which the caller must test for.
std::unique_ptr<TBaseMainForm> CriarFormPrincipal(const TModulo &modulo, std::shared_ptr<ISessaoPrincipal> sessao)
{
    switch (modulo.numero) {
    case 1: return std::make_unique<TFormPrincMusical>(std::move(sessao));
    case 2: return std::make_unique<TFormPrincipal>(std::move(sessao));
    case 3: return std::make_unique<TFormPrincOuvintes>(std::move(sessao));
    case 4: return std::make_unique<TFormPrincJornalismo>(std::move(sessao));
    default: return nullptr;
    }
}

// Adds the declarations to the same parameter manager that the windows read from.
void RegistrarModulosPrincipais()
{
    RegistrarAnotaFlutua();
    // The listener web service's address and token (secret): the help centre and attachments.
    RegistrarDeclaracoes(GetParamManager(), TRestClientConfigurador::declaracoes());
}

#include "moc_PrincModulos.cpp"
