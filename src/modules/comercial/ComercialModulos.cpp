#include "ComercialModulos.h"

#include "ComercialForms.h"
#include "DmFormato.h"
#include "DmLocutor.h"
#include "DmPrograma.h"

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

void RegistrarModulosComercial()
{
    TModuleManager &m = GetModuleManager();
    for (TModule *modulo : std::initializer_list<TModule *>{new TProgramaModule, new TFormatoModule, new TLocutorModule}) {
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
    GetLookup().Registrar(TDmPrograma::staticMetaObject);
    GetLookup().Registrar(TDmProgramaLookup::staticMetaObject);
    GetLookup().Registrar(TDmLocutor::staticMetaObject);
}
