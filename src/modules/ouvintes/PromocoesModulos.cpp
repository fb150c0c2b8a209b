/*
 * Fills the module manager with the listener desk's menu entries and the lookup registry with two
 * data modules. Entity modules describe themselves in their constructors, while plain windows are
 * described by `tela`; both then go through `registrar`, which sets the menu and the right before
 * handing the module over. Forms and data modules are named by their static meta-objects, so
 * registering creates no window and opens no data set.
 */
#include "PromocoesModulos.h"

#include "AtendimentoForm.h"

#include "EnqueteData.h"
#include "EnqueteForms.h"
#include "MensagemOuvinte.h"
#include "OuvintesConsultas.h"
#include "PromocaoData.h"
#include "PromocaoForms.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/main/BaseMain.h"

namespace {

namespace Dir = OuvintesPromocaoDireitos;

// A right of 0 means none: `DefinirDireitoMenu` is then not called at all. Menu and right are set
// before `RegisterModule`, so the manager receives a finished entry.
void registrar(TModule *modulo, int direito)
{
    // Listed by the listener module's window only.
    DefinirModulosMenu(*modulo, {3});
    if (direito > 0)
        DefinirDireitoMenu(*modulo, direito);
    GetModuleManager().RegisterModule(modulo);
}

// Captions arrive as UTF-8 literals, so accented ones such as "Participações" must go through
// `fromUtf8`.
TVisualModule *tela(const QString &id, const char *categoria, const char *caption, const QMetaObject &form)
{
    auto *m = new TVisualModule;
    m->ID = id;
    m->MenuCategory = QString::fromUtf8(categoria);
    m->MenuCaption = QString::fromUtf8(caption);
    m->FormClass = &form;
    return m;
}

} // namespace

TPromocaoConModule::TPromocaoConModule()
{
    ID = OuvintesModuloIDs::Promocoes;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Promoções");
    InToolbar = true;
    DataModuleClass = &TDmPromocao::staticMetaObject;
    FormClass = &TFormPromocaoCon::staticMetaObject;
    ManFormClass = &TFormPromocaoMan::staticMetaObject;
}

TPesquisaConModule::TPesquisaConModule()
{
    ID = OuvintesModuloIDs::Enquetes;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Enquetes");
    DataModuleClass = &TDmEnquete::staticMetaObject;
    FormClass = &TFormEnqueteCon::staticMetaObject;
    ManFormClass = &TFormEnqueteMan::staticMetaObject;
}

void RegistrarPromocoesOuvintes()
{
    TModuleManager &m = GetModuleManager();
    // One id stands for the whole set: if the promotions module is found, nothing below runs, and
    // a second call adds no duplicate entries or lookups.
    if (m.FindModule(OuvintesModuloIDs::Promocoes))
        return;
    TVisualModule *atendimento =
        tela(OuvintesModuloIDs::Atendimento, "Participações", "Atendimento", TFormAtendimento::staticMetaObject);
    atendimento->MenuShortcut = QStringLiteral("Ctrl+L");
    atendimento->InToolbar = true;
    registrar(atendimento, Dir::RealizarAtendimento);
    registrar(new TPromocaoConModule, Dir::CadastroPromocoes);
    registrar(new TPesquisaConModule, Dir::CadastroEnquetes);
    TVisualModule *niver = tela(OuvintesModuloIDs::Aniversariantes, "Consultas", "Aniversariantes",
                                TFormOuvintesAniversario::staticMetaObject);
    niver->MenuShortcut = QStringLiteral("Ctrl+A");
    registrar(niver, Dir::Aniversariantes);
    registrar(tela(OuvintesModuloIDs::ResultadoEnquetes, "Consultas", "Resultado de Enquetes",
                   TFormEnqueteResultados::staticMetaObject),
              Dir::ResultadoEnquetes);
    // Registered with right 0, so this entry carries no right of its own.
    registrar(tela(OuvintesModuloIDs::MensagensOuvintes, "Consultas", "Mensagens dos Ouvintes",
                   TFormMensagensOuvintes::staticMetaObject),
              0);
    registrar(tela(OuvintesModuloIDs::EnviarEmailGeral, "Ferramentas", "Enviar e-mail geral...",
                   TFormEnviarEmailOuvintes::staticMetaObject),
              Dir::EnviarEmailGeral);
    GetLookup().Registrar(TDmPromocao::staticMetaObject);
    GetLookup().Registrar(TDmEnquete::staticMetaObject);
}
