/*
 * Builds the recording window's menus and toolbar and reuses a box that is already open. The
 * constructor makes its actions with one local helper; the three box actions end in AbrirCaixa,
 * which asks Caixa for an open tab of that kind and creates and loads a new box only when there is
 * none. The window holds no list of boxes of its own: the tabs are searched each time.
 * RegistrarModulosGravacao stands apart from the window and prepares settings, lookups and module
 * lists.
 */
#include "PrincGravacao.h"

#include "comercial/ComercialForms.h"
#include "comercial/ContratoConsultas.h"
#include "comercial/ContratoDialogos.h"
#include "comercial/ContratoTelasModulos.h"

#include "musical/DmCadastrosMusica.h"

#include "core/CoreSettings.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/IntegracaoFactory.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

TFormPrincGravacao::TFormPrincGravacao(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Gravação"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincGravacao"));
    // The action belongs to the window and is also returned, so the caller can keep it in its
    // field and put it on the toolbar. The effect is moved into the slot, which runs it through
    // ExecutarNaTela at each trigger.
    const auto acao = [this](QMenu *menu, const char *nome, const QString &caption, const QKeySequence &atalho,
                             const QString &hint, std::function<void()> efeito) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [efeito = std::move(efeito)] { ExecutarNaTela(efeito); });
        menu->addAction(a);
        return a;
    };
    QMenu *cadastros = ObterMenuCategoria(QStringLiteral("&Cadastros"));
    ActionLocutores = acao(cadastros, "ActionLocutores", QStringLiteral("Locutores"), {}, {},
                           [this] { AbrirForm(&TFormLocutorCon::staticMetaObject); });
    QMenu *caixas = ObterMenuCategoria(QStringLiteral("C&aixas"));
    ActionEntrada = acao(caixas, "ActionEntrada", QStringLiteral("Entrada"), QKeySequence(Qt::Key_F2),
                         QStringLiteral("Caixa de entrada"), [this] { AbrirCaixa(TFormCaixaGravacao::tcEntrada); });
    ActionSaida = acao(caixas, "ActionSaida", QStringLiteral("Saída"), QKeySequence(Qt::Key_F3),
                       QStringLiteral("Caixa de saída"), [this] { AbrirCaixa(TFormCaixaGravacao::tcSaida); });
    ActionRejeitados =
        acao(caixas, "ActionRejeitados", QStringLiteral("Rejeitados"), QKeySequence(Qt::Key_F4),
             QStringLiteral("Materiais Rejeitados"), [this] { AbrirCaixa(TFormCaixaGravacao::tcRejeitados); });
    QMenu *programacao = ObterMenuCategoria(QStringLiteral("&Programação"));
    ActionImprimir = acao(programacao, "ActionImprimir", QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P),
                          {}, [] { TFormProgComImprimir::Executar(); });
    ActionExportar = acao(programacao, "ActionExportar", QStringLiteral("Exportar"), QKeySequence(Qt::Key_F7), {}, [] {
        // Without a playout system the adapter answers "Sistema de automação não configurado!".
        if (const QMetaObject *cls = GetIntegracaoFactoryAtualizada().FormClassExportacao())
            TFormExportacao::Exportar(cls, QDate::currentDate());
    });
    QMenu *consultas = ObterMenuCategoria(QStringLiteral("Consultas"));
    ActionTitulosProgramados = acao(consultas, "ActionTitulosProgramados", QStringLiteral("Títulos Programados"), {},
                                    {}, [this] { AbrirForm(&TFormTitulosProgramados::staticMetaObject); });
    // The toolbar shares the menus' QAction objects, so caption, shortcut and effect are defined
    // once.
    dxBarManagerToolbar->addAction(ActionEntrada);
    dxBarManagerToolbar->addAction(ActionSaida);
    dxBarManagerToolbar->addAction(ActionRejeitados);
    dxBarManagerToolbar->addAction(ActionTitulosProgramados);
    CriarFrameExportacaoPendente();
}

// Walks the tabs and answers the first box whose loaded kind matches, or null. Pages that hold
// something else fail one of the casts and are passed over.
TFormCaixaGravacao *TFormPrincGravacao::Caixa(int tipo) const
{
    for (int i = 0; i < PageControl->count(); ++i)
        if (auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->widget(i)))
            if (auto *caixa = qobject_cast<TFormCaixaGravacao *>(sheet->Form()); caixa && caixa->Tipo() == tipo)
                return caixa;
    return nullptr;
}

TFormCaixaGravacao *TFormPrincGravacao::AbrirCaixa(int tipo)
{
    // The tab may be hidden, so it is made visible before it becomes the current one.
    if (TFormCaixaGravacao *aberta = Caixa(tipo)) {
        for (int i = 0; i < PageControl->count(); ++i)
            if (auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->widget(i)); sheet && sheet->Form() == aberta) {
                PageControl->setTabVisible(i, true);
                PageControl->setCurrentIndex(i);
            }
        return aberta;
    }
    // The box has no owner until AdicionarForm, so a failed load must delete it here before the
    // error passes on. Loading first also means no tab is added for a box that could not load.
    auto *caixa = new TFormCaixaGravacao(nullptr);
    try {
        switch (tipo) {
        case TFormCaixaGravacao::tcEntrada: caixa->Entrada(); break;
        case TFormCaixaGravacao::tcSaida: caixa->Saida(); break;
        // Any value other than tcEntrada and tcSaida loads the rejected box.
        default: caixa->Rejeitados(); break;
        }
    } catch (...) {
        delete caixa;
        throw;
    }
    AdicionarForm(caixa);
    return caixa;
}

void RegistrarModulosGravacao()
{
    // The songs to record: the catalogue's settings and the lookups of its data module.
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesCatalogoMusical());
    RegistrarLookupsMusical();
    // The commercial screens of this window: "Títulos Programados" and "Impressão Programação"
    // are listed for the recording module too (their menus are this window's own actions).
    TModuleManager &m = GetModuleManager();
    // An id FindModule does not know is skipped, so the two screens must be registered before this
    // runs to be listed.
    for (const QString &id : {ContratoTelasIDs::TitulosProgramados, ContratoTelasIDs::ImprimirProgCom})
        if (TModule *modulo = m.FindModule(id)) {
            QList<int> modulos = ModulosMenu(*modulo);
            // The test keeps a second run from adding the entry twice: {1, 3} becomes {1, 3, 6}
            // and then stays so.
            if (!modulos.contains(6))
                DefinirModulosMenu(*modulo, modulos << 6);
        }
}
