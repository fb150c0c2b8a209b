/*
 * Describes five administration features as module objects and hands them to the module manager.
 * The constructors only fill in descriptive fields, among them the menu texts and the meta-objects
 * of the classes to use, so no window is created here. RegistrarModulosAdmin builds the objects,
 * restricts their menus and registers them, then adds a data module and the general settings.
 */
#include "AdminModulos.h"

#include "ConfigGeral.h"
#include "EmpresaFaturamentoData.h"
#include "EmpresaMan.h"
#include "Logados.h"
#include "UsuarioCon.h"

#include "core/DataModuleManager.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/main/BaseMain.h"

TUsuariosModule::TUsuariosModule()
{
    ID = AdminModuloIDs::Usuarios;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Usuários");
    InToolbar = true;
    FormClass = &TFormUsuarioCon::staticMetaObject;
}

TGruposUsuarioModule::TGruposUsuarioModule()
{
    ID = AdminModuloIDs::Grupos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Grupos");
    InToolbar = true;
    FormClass = &TFormGrupoUsuarioCon::staticMetaObject;
}

// Names a data module and an edit form where the other four modules name a FormClass, and leaves
// InToolbar as the base class sets it.
TEmpresaModule::TEmpresaModule()
{
    ID = AdminModuloIDs::Empresas;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Empresas");
    DataModuleClass = &TDmEmpresa::staticMetaObject;
    ManFormClass = &TFormEmpresaMan::staticMetaObject;
}

TLogadosModule::TLogadosModule()
{
    ID = AdminModuloIDs::Logados;
    MenuCategory = QStringLiteral("&Consultas");
    MenuCaption = QStringLiteral("Logados");
    InToolbar = true;
    FormClass = &TFormLogados::staticMetaObject;
}

TConfigGeralModule::TConfigGeralModule()
{
    ID = AdminModuloIDs::ConfigGeral;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Configuração");
    InToolbar = true;
    Modal = true;
    FormClass = &TFormConfigGeral::staticMetaObject;
}

void RegistrarModulosAdmin()
{
    TModuleManager &m = GetModuleManager();
    // The administration's features belong to the admin module's main window alone.
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TUsuariosModule, new TGruposUsuarioModule, new TEmpresaModule,
                                          new TLogadosModule, new TConfigGeralModule}) {
        // The menu restriction is set before RegisterModule, so the manager receives a module that
        // is already complete.
        DefinirModulosMenu(*modulo, {8});
        m.RegisterModule(modulo);
    }
    GetDataModuleManager().RegistrarDataModule(TDmEmpresaFaturamento::staticMetaObject);
    RegistrarConfiguracoesGerais(GetParamManager());
}
