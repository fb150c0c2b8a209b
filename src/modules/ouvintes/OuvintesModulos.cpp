/*
 * Describes the registers of the listener desk as modules and registers them in one go. The
 * constructors share `Cadastro` for the common fields and then name their own form classes, if
 * they have them. `RegistrarCadastrosOuvintes` passes the modules to the module manager and some
 * data modules to the lookup registry, then goes on to promotions and prizes.
 */
#include "OuvintesModulos.h"

#include "GeografiaData.h"
#include "OuvinteCon.h"
#include "OuvinteMan.h"
#include "OuvinteData.h"
#include "PremiosModulos.h"
#include "PromocoesModulos.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/main/BaseMain.h"

namespace {

// Keeps the address of `dm`, so it must be a class's `staticMetaObject`, which lives as long as
// the program.
void Cadastro(TEntityModule &m, const QString &id, const char *caption, const QMetaObject &dm)
{
    m.ID = id;
    m.MenuCategory = QStringLiteral("&Cadastros");
    m.MenuCaption = QString::fromUtf8(caption);
    m.DataModuleClass = &dm;
}

} // namespace

TOuvinteConModule::TOuvinteConModule()
{
    Cadastro(*this, OuvintesModuloIDs::Ouvintes, "Ouvintes", TDmOuvinte::staticMetaObject);
    FormClass = &TFormOuvinteCon::staticMetaObject;
    ManFormClass = &TFormOuvinteMan::staticMetaObject;
}

TCidadeModule::TCidadeModule()
{
    Cadastro(*this, OuvintesModuloIDs::Cidades, "Cidades", TCidadeDM::staticMetaObject);
    ManFormClass = &TFormCidadeMan::staticMetaObject;
}

TZonaModule::TZonaModule()
{
    // No form class is named, so whatever `TEntityModule` starts with stays in force.
    Cadastro(*this, OuvintesModuloIDs::Zonas, "Zona", TZonaDM::staticMetaObject);
}

TPracaModule::TPracaModule()
{
    Cadastro(*this, OuvintesModuloIDs::Pracas, "Praça", TDmPraca::staticMetaObject);
}

TBairroConModule::TBairroConModule()
{
    Cadastro(*this, OuvintesModuloIDs::Bairros, "Bairros", TBairroDM::staticMetaObject);
    FormClass = &TFormBairroCon::staticMetaObject;
    ManFormClass = &TFormBairroMan::staticMetaObject;
}

TBanidoModule::TBanidoModule()
{
    Cadastro(*this, OuvintesModuloIDs::Banidos, "Telefone Banido", TBanidoDM::staticMetaObject);
}

void RegistrarCadastrosOuvintes()
{
    TModuleManager &m = GetModuleManager();
    // The listener module stands for the whole set: once it is registered, a repeated call skips
    // everything below, lookups, promotions and prizes included.
    if (m.FindModule(OuvintesModuloIDs::Ouvintes))
        return;
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TOuvinteConModule, new TCidadeModule, new TZonaModule, new TPracaModule,
                                          new TBairroConModule, new TBanidoModule}) {
        // Listed by the listener module's window only.
        DefinirModulosMenu(*modulo, {3});
        m.RegisterModule(modulo);
    }
    for (const QMetaObject *classe : {&TCidadeDM::staticMetaObject, &TZonaDM::staticMetaObject,
                                      &TDmPraca::staticMetaObject, &TBanidoDM::staticMetaObject})
        GetLookup().Registrar(*classe);
    RegistrarPromocoesOuvintes();
    RegistrarPremiosOuvintes();
}
