/*
 * Describes seven registers as modules and hands them to the module manager and the lookup
 * registry. Each constructor only fills in fields: the ID, the menu texts and the metaobjects of
 * the form and data module classes. No form or data module is built here.
 * RegistrarCadastrosComercial registers programs, formats and announcers, then calls
 * RegistrarCadastrosDaPessoa for the other four. That second function can also be called by
 * itself, and it skips modules whose ID the manager already knows.
 */
#include "ComercialModulos.h"

#include "ComercialForms.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "DmLocutor.h"
#include "DmPrograma.h"
#include "ItemProgramaForms.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/main/BaseMain.h"

TProgramaModule::TProgramaModule()
{
    ID = ComercialModuloIDs::Programas;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Programas");
    FormClass = &TFormProgramasCon::staticMetaObject;
    ManFormClass = &TFormProgramasMan::staticMetaObject;
    DataModuleClass = &TDmPrograma::staticMetaObject;
}

TFormatoModule::TFormatoModule()
{
    ID = ComercialModuloIDs::Formatos;
    MenuCategory = QStringLiteral("OPEC");
    MenuCaption = QStringLiteral("Formatos");
    FormClass = &TFormFormatoCon::staticMetaObject;
    ManFormClass = &TFormFormatoMan::staticMetaObject;
    DataModuleClass = &TDMFormato::staticMetaObject;
}

TLocutorModule::TLocutorModule()
{
    ID = ComercialModuloIDs::Locutores;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Apresentadores / Locutores");
    // Reached through the lookup frames (the announcer of a material), not the menu.
    InMenu = false;
    FormClass = &TFormLocutorCon::staticMetaObject;
    ManFormClass = &TFormLocutorMan::staticMetaObject;
    DataModuleClass = &TDmLocutor::staticMetaObject;
}

TCidadeComercialModule::TCidadeComercialModule()
{
    ID = ComercialModuloIDs::Cidades;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Cidades");
    InMenu = false;
    DataModuleClass = &TCidadeComercialDM::staticMetaObject;
    ManFormClass = &TFormCidadeComercialMan::staticMetaObject;
    RepositorioClass = &TCidadeComercialDM::staticMetaObject;
    // The permission is passed as text, so the numeric right from the data module is converted
    // first.
    SetEditPermissionID(QString::number(TCidadeComercialDM::DireitoAlterarCidades));
}

TRamoModule::TRamoModule()
{
    ID = ComercialModuloIDs::Ramos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Ramos de Atividade");
    InMenu = false;
    // This constructor names no consult or edit form, only the data module; the two constructors
    // below do the same but leave InMenu as the base class sets it.
    DataModuleClass = &TRamoDM::staticMetaObject;
    SetEditPermissionID(QString::number(TRamoDM::DireitoAlterarRamos));
}

TSituacaoClienteModule::TSituacaoClienteModule()
{
    ID = ComercialModuloIDs::SituacoesCliente;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Situações de Clientes");
    DataModuleClass = &TDmSituacaoCliente::staticMetaObject;
}

TTipoClienteModule::TTipoClienteModule()
{
    ID = ComercialModuloIDs::TiposCliente;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Tipo de Cliente");
    DataModuleClass = &TDmTipoCliente::staticMetaObject;
}

void RegistrarCadastrosComercial()
{
    TModuleManager &m = GetModuleManager();
    // The list type is spelled out because the pointers have different classes, and a braced list
    // of mixed types can't be deduced. This loop makes no ID check, so the function must run only
    // once.
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TProgramaModule, new TFormatoModule, new TLocutorModule}) {
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
    // Lookups are registered by class, apart from the modules: TDmProgramaLookup is registered
    // although no module above names it.
    GetLookup().Registrar(TDmPrograma::staticMetaObject);
    GetLookup().Registrar(TDmProgramaLookup::staticMetaObject);
    GetLookup().Registrar(TDmLocutor::staticMetaObject);
    RegistrarCadastrosDaPessoa();
    RegistrarItensDePrograma();
}

void RegistrarCadastrosDaPessoa()
{
    TModuleManager &m = GetModuleManager();
    for (TModule *modulo : std::initializer_list<TModule *>{new TCidadeComercialModule, new TRamoModule,
                                                            new TSituacaoClienteModule, new TTipoClienteModule}) {
        // The ID is set by the constructor, so the module has to be built before it can be looked
        // up. If finance has already registered the cities, the new object is a duplicate that the
        // manager never received, and it is deleted here.
        if (m.FindModule(modulo->ID)) {
            delete modulo;
            continue;
        }
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
    // This loop stands outside the ID check, so it also runs for registers whose module was
    // skipped above.
    for (const QMetaObject *classe : {&TCidadeComercialDM::staticMetaObject, &TRamoDM::staticMetaObject,
                                      &TDmSituacaoCliente::staticMetaObject, &TDmTipoCliente::staticMetaObject})
        GetLookup().Registrar(*classe);
}
