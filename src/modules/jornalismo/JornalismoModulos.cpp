/*
 * Describes the two modules by meta-objects that name their data modules and forms, and registers
 * them with the module manager together with the screen that opens the texts.
 */
#include "JornalismoModulos.h"

#include "JornalismoData.h"
#include "JornalismoForms.h"

#include "core/ModuleManager.h"
#include "ui/main/BaseMain.h"

TJornalismoConModule::TJornalismoConModule()
{
    ID = JornalismoModuloIDs::Textos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Textos");
    InToolbar = true;
    DataModuleClass = &TdmJornalismo::staticMetaObject;
    FormClass = &TFormJornalismoCon::staticMetaObject;
    ManFormClass = &TFormJornalismoMan::staticMetaObject;
}

TEventoConModule::TEventoConModule()
{
    ID = JornalismoModuloIDs::Eventos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Eventos");
    InToolbar = true;
    DataModuleClass = &TEventoDM::staticMetaObject;
    ManFormClass = &TFormEventoMan::staticMetaObject;
}

void RegistrarCadastrosJornalismo()
{
    // The module is looked up when the screen is opened, not now, so the screen may be registered
    // before the modules below exist.
    TBaseMainForm::RegistrarTela(JornalismoTelas::TelaTextos, [](TBaseMainForm &janela) {
        if (auto *m = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(JornalismoModuloIDs::Textos)))
            janela.AbrirModulo(*m);
    });
    TModuleManager &m = GetModuleManager();
    // One module stands for both: if the texts are there, a repeated call registers neither again.
    if (m.FindModule(JornalismoModuloIDs::Textos))
        return;
    for (TModule *modulo : std::initializer_list<TModule *>{new TJornalismoConModule, new TEventoConModule}) {
        // Listed by the newsroom's window only.
        DefinirModulosMenu(*modulo, {4});
        m.RegisterModule(modulo);
    }
}
