/*
 * Registers the prize and raffle screens with the module manager, giving each menu entry its
 * access right. Two entity modules name their data, list and edit classes, while the entries for
 * drawing and for winners are plain visual modules that name a form. RegistrarPremiosOuvintes also
 * ties the screens together: it redirects the opening of the raffle form and supplies the winners'
 * manual award dialog.
 */
#include "PremiosModulos.h"

#include "PremioData.h"
#include "PremioForms.h"
#include "SorteioData.h"
#include "SorteioForms.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/main/BaseMain.h"

namespace {

namespace DirPremio = OuvintesPremioDireitos;

// Menu and right are set before the module is registered, so the manager receives it complete. The
// pointer is handed over and not deleted here.
void registrarPremio(TModule *modulo, int direito)
{
    // Listed by the listener module's window only.
    DefinirModulosMenu(*modulo, {3});
    DefinirDireitoMenu(*modulo, direito);
    GetModuleManager().RegisterModule(modulo);
}

} // namespace

TPremioConModule::TPremioConModule()
{
    ID = OuvintesModuloIDs::EstoquePremios;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Estoque de Prêmios");
    DataModuleClass = &TDMPremio::staticMetaObject;
    FormClass = &TFormPremioCon::staticMetaObject;
    ManFormClass = &TFormPremioMan::staticMetaObject;
}

TSorteioModule::TSorteioModule()
{
    ID = OuvintesModuloIDs::Sorteios;
    MenuCategory = QStringLiteral("Sorteios");
    MenuCaption = QStringLiteral("Sorteios Realizados");
    DataModuleClass = &TDmSorteio::staticMetaObject;
    FormClass = &TFormSorteioCon::staticMetaObject;
    ManFormClass = &TFormSorteioMan::staticMetaObject;
}

void RegistrarPremiosOuvintes()
{
    TModuleManager &m = GetModuleManager();
    // Stock is the first module registered below, so finding it means an earlier call already ran;
    // this keeps a second call from adding the modules twice.
    if (m.FindModule(OuvintesModuloIDs::EstoquePremios))
        return;
    registrarPremio(new TPremioConModule, DirPremio::CadastroEstoquePremios);
    registrarPremio(new TSorteioModule, DirPremio::SorteiosRealizados);
    // "Sortear" opens the raffle form on a new record, through the raffles' module.
    auto *sortear = new TVisualModule;
    sortear->ID = OuvintesModuloIDs::Sortear;
    sortear->MenuCategory = QStringLiteral("Sorteios");
    sortear->MenuCaption = QStringLiteral("Sortear");
    sortear->MenuShortcut = QStringLiteral("Ctrl+S");
    sortear->InToolbar = true;
    sortear->FormClass = &TFormSorteioMan::staticMetaObject;
    registrarPremio(sortear, DirPremio::Sortear);
    // The raffle form needs its module's data, so opening it from the menu goes through
    // TSorteioModule, registered above, instead of creating the form alone.
    TBaseMainForm::RegistrarAbertura(&TFormSorteioMan::staticMetaObject,
                                     [] { GetModuleManager().GetModule<TSorteioModule>().Novo(nullptr); });
    auto *premiados = new TVisualModule;
    premiados->ID = OuvintesModuloIDs::Premiados;
    premiados->MenuCategory = QStringLiteral("Consultas");
    premiados->MenuCaption = QStringLiteral("Premiados");
    premiados->MenuShortcut = QStringLiteral("F3");
    premiados->InToolbar = true;
    premiados->FormClass = &TFormPremiadoCon::staticMetaObject;
    registrarPremio(premiados, DirPremio::Premiados);
    // The lambda captures nothing, so it can be kept after this function returns. The dialog lives
    // for one call, and true tells the winners' consult to search again.
    TFormPremiadoCon::AbrirPremiacaoManual() = [](QWidget *parent) {
        TFormManPremiados f(parent);
        return f.exec() == QDialog::Accepted;
    };
    GetLookup().Registrar(TDMPremio::staticMetaObject);
}
