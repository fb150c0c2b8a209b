/*
 * Builds the administration main window: its actions, where they sit in menus and toolbars, and
 * what each opens. An action leads either to a registered module, through AbrirModuloAdmin, or to
 * a screen found by class name, through AbrirTela. The constructor creates and places the actions
 * whether or not their targets exist. ConfigurarAcoes later shows just those that can open
 * something, so a new action needs a line there as well as in the constructor.
 */
#include "PrincAdmin.h"

#include "AdminModulos.h"
#include "EmpresaCon.h"

#include "core/ModuleManager.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

// These modules have hand-placed actions in this window. ModuloNoMenu uses the test to keep the
// base class from listing them a second time.
bool ehModuloAdmin(const QString &id)
{
    return id == AdminModuloIDs::Usuarios || id == AdminModuloIDs::Grupos || id == AdminModuloIDs::Empresas
           || id == AdminModuloIDs::Logados || id == AdminModuloIDs::ConfigGeral;
}

} // namespace

// True when the active integration's ID is one of these two, in upper or lower case.
// ConfigurarAcoes hides the Sagax actions for other integrations.
bool TSagaxUtils::SistemaAutomacaoUsaSagax()
{
    const QString id = GetIntegracaoFactory().ID();
    return id.compare(QLatin1String("{E1771AA6-94E8-44B1-B2A5-1BBD0940D0D3}"), Qt::CaseInsensitive) == 0
           || id.compare(QLatin1String("{D411F425-9AAB-402E-886F-D423072625E3}"), Qt::CaseInsensitive) == 0;
}

TFormPrincAdmin::TFormPrincAdmin(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TBaseMainForm(std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincAdmin"));
    setProperty("designCaption", QStringLiteral("Orbenta Admin"));

    ActionUsuarios = acaoModulo(AdminModuloIDs::Usuarios, "ActionUsuarios", QStringLiteral("Usuários"));
    ActionGrupos = acaoModulo(AdminModuloIDs::Grupos, "ActionGrupos", QStringLiteral("Grupos"));
    ActionEmpresas = acaoModulo(AdminModuloIDs::Empresas, "ActionEmpresas", QStringLiteral("Empresas"));
    ActionConfig = acaoModulo(AdminModuloIDs::ConfigGeral, "ActionConfig", QStringLiteral("Configuração"));
    ActionLogados = acaoModulo(AdminModuloIDs::Logados, "ActionLogados", QStringLiteral("Logados"),
                               QStringLiteral("Mostra os usuários que estão usando o sistema"));
    ActionSagaxTipo =
        acaoTela("ActionSagaxTipo", QStringLiteral("Sagax - Tipo de conteúdo"), QStringLiteral("TFormSagaxTipoCon"));
    ActionSagaxProdutora =
        acaoTela("ActionSagaxProdutora", QStringLiteral("Sagax - Produtora"), QStringLiteral("TFormSagaxProdutoraCon"));
    ActionSagaxClasse = acaoTela("ActionSagaxClasse", QStringLiteral("Sagax - Classe de conteúdo"),
                                 QStringLiteral("TFormSagaxClasseCon"));
    ActionSagaxConteudoNaoUtilizado =
        acaoTela("ActionSagaxConteudoNaoUtilizado", QStringLiteral("Sagax - Conteúdo Não Utilizado"),
                 QStringLiteral("TFormSagaxConteudoNaoUtilizado"));

    QMenu *cadastros = ObterMenuCategoria(QStringLiteral("&Cadastros"));
    cadastros->addActions({ActionUsuarios, ActionGrupos, ActionEmpresas});
    cadastros->addSeparator();
    cadastros->addActions({ActionSagaxTipo, ActionSagaxProdutora, ActionSagaxClasse});
    QMenu *consultas = ObterMenuCategoria(QStringLiteral("&Consultas"));
    consultas->addAction(ActionLogados);
    consultas->addSeparator();
    consultas->addAction(ActionSagaxConteudoNaoUtilizado);
    // Puts the configuration action first and a separator after it. With A and B already there,
    // the result is configuration, separator, A, B. On an empty bar value() gives null, which
    // makes both calls append.
    dxBarFerramentas->insertAction(dxBarFerramentas->actions().value(0), ActionConfig);
    dxBarFerramentas->insertSeparator(dxBarFerramentas->actions().value(1));

    // These are the same QAction objects as in the menus, so hiding one in ConfigurarAcoes removes
    // it from both places.
    dxBarManagerToolbar->addActions({ActionUsuarios, ActionGrupos});
    dxBarManagerToolbar->addSeparator();
    dxBarManagerToolbar->addAction(ActionLogados);
    dxBarManagerToolbar->addSeparator();
    dxBarManagerToolbar->addAction(ActionConfig);
}

QAction *TFormPrincAdmin::acaoModulo(const QString &moduloId, const char *nome, const QString &caption,
                                     const QString &dica)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty())
        a->setToolTip(dica);
    // The outer lambda copies moduloId because it runs long after this method has returned; a
    // reference would dangle by then. The inner one can use references, as it runs within that
    // call.
    connect(a, &QAction::triggered, this, [this, moduloId] { ExecutarNaTela([&] { AbrirModuloAdmin(moduloId); }); });
    return a;
}

QAction *TFormPrincAdmin::acaoTela(const char *nome, const QString &caption, const QString &tela)
{
    // The Sagax screens belong to the playout integration; they open through what it registers
    // under the screen's class name ("TFormSagaxTipoCon" ...).
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(nome));
    // ConfigurarAcoes reads the class name back from this property to ask whether the screen is
    // registered. Until then the action stays hidden.
    a->setProperty("tela", tela);
    SetAcaoVisivel(a, false);
    connect(a, &QAction::triggered, this, [this, tela] { ExecutarNaTela([&] { AbrirTela(tela); }); });
    return a;
}

// Opens the module and returns the form in its new tab. Null means there is no new tab to return,
// not that opening failed: an unregistered module throws instead.
QWidget *TFormPrincAdmin::AbrirModuloAdmin(const QString &moduloId)
{
    auto *m = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(moduloId));
    if (!m)
        throw EError(QStringLiteral("Módulo não registrado: %1").arg(moduloId));
    // The companies register lists its rows in the administration's companies consult (inactive
    // companies grey), editing through the module's company form.
    if (moduloId == AdminModuloIDs::Empresas && !m->FormClass)
        return AbrirForm(&TFormEmpresaCon::staticMetaObject);
    // The tab count tells whether AbrirModulo added a page. Going from 3 to 4 means the current
    // page is the new one; staying at 3 gives null, as the current page may belong to something
    // else.
    const int antes = PageControl->count();
    AbrirModulo(*m);
    if (m->Modal || PageControl->count() == antes)
        return nullptr;
    auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->currentWidget());
    return sheet ? sheet->Form() : nullptr;
}

bool TFormPrincAdmin::ModuloNoMenu(const TModule &module) const
{
    return !ehModuloAdmin(module.ID) && TBaseMainForm::ModuloNoMenu(module);
}

void TFormPrincAdmin::ConfigurarAcoes()
{
    // The base class sets its actions first, so the choices below have the last word on this
    // window's own.
    TBaseMainForm::ConfigurarAcoes();
    // An action whose feature is not registered has nothing to open.
    const TModuleManager &modulos = GetModuleManager();
    SetAcaoVisivel(ActionUsuarios, modulos.FindModule(AdminModuloIDs::Usuarios) != nullptr);
    SetAcaoVisivel(ActionGrupos, modulos.FindModule(AdminModuloIDs::Grupos) != nullptr);
    SetAcaoVisivel(ActionEmpresas, modulos.FindModule(AdminModuloIDs::Empresas) != nullptr);
    SetAcaoVisivel(ActionConfig, modulos.FindModule(AdminModuloIDs::ConfigGeral) != nullptr);
    SetAcaoVisivel(ActionLogados, modulos.FindModule(AdminModuloIDs::Logados) != nullptr);
    const bool sagax = TSagaxUtils::SistemaAutomacaoUsaSagax();
    // Both conditions are needed: the integration must be a Sagax one and the screen must be
    // registered under the name kept in the action.
    for (QAction *a : {ActionSagaxTipo, ActionSagaxProdutora, ActionSagaxClasse, ActionSagaxConteudoNaoUtilizado})
        SetAcaoVisivel(a, sagax && TelaRegistrada(a->property("tela").toString()));
    // Has to follow the visibility calls above, since they decide which menus still have something
    // to show.
    OcultarMenusVazios();
}
