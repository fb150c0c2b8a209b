/*
 * Describes three more music screens, ECAD, CDs and CD numbering, as modules and registers them
 * with the module manager.
 */
#include "MusicalTelasModulos.h"

#include "CDForms.h"
#include "ECADForm.h"

#include "ui/main/BaseMain.h"

TECADConModule::TECADConModule()
{
    ID = MusicalModuloIDs::ECAD;
    MenuCategory = QStringLiteral("Programação");
    MenuCaption = QStringLiteral("ECAD");
    FormClass = &TFormECADCon::staticMetaObject;
}

TCDConModule::TCDConModule()
{
    ID = MusicalModuloIDs::CDs;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("CDs");
    FormClass = &TFormCDCon::staticMetaObject;
}

TEtiquetaCDModule::TEtiquetaCDModule()
{
    ID = MusicalModuloIDs::EtiquetaCD;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Númeração de CDs");
    FormClass = &TFormEtiquetaCD::staticMetaObject;
    Modal = true;
}

void RegistrarTelasMusical()
{
    TModuleManager &m = GetModuleManager();
    // ECAD stands for all three: it is registered first, and finding it skips the whole list, so a
    // repeated call creates no duplicates. A new module added to the list is covered by the same
    // check.
    if (m.FindModule(MusicalModuloIDs::ECAD))
        return;
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TECADConModule, new TCDConModule, new TEtiquetaCDModule}) {
        DefinirModulosMenu(*modulo, {1});
        m.RegisterModule(modulo);
    }
}
