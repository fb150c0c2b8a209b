/*
 * Describes the contract screens as menu entries and registers them with the module manager. Two
 * entries are classes whose constructors fill in ID, menu place and form; the other two are plain
 * TVisualModule objects filled in by RegistrarTelasContratos. That function declares the settings
 * first, so they are known before a screen is registered, and then adds the entries, with the ID
 * deciding whether one is already there. Forms are given by their meta-object, so registering an
 * entry creates no form.
 */
#include "ContratoTelasModulos.h"

#include "ContratoConsultas.h"
#include "ContratoDialogos.h"
#include "ContratoMan.h"

#include "ui/AnexosFrame.h"
#include "ui/main/BaseMain.h"

#include "core/CoreSettings.h"
#include "core/ParamManager.h"

TContratoModule::TContratoModule()
{
    ID = ContratoTelasIDs::Contratos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Contratos");
    FormClass = &TFormContratoCon::staticMetaObject;
}

TImprimirProgComModule::TImprimirProgComModule()
{
    ID = ContratoTelasIDs::ImprimirProgCom;
    MenuCategory = QStringLiteral("OPEC");
    MenuCaption = QStringLiteral("Impressão Programação");
    FormClass = &TFormProgComImprimir::staticMetaObject;
    Modal = true;
}

void RegistrarTelasContratos()
{
    // The contract form's attachments page reads the attachment settings.
    RegistrarParametrosAnexos(GetParamManager());
    RegistrarDeclaracoes(GetParamManager(),
                         {TSettingDeclaration{QStringLiteral("Comprovante_Responsavel"), QString(),
                                              TSettingStorage::Remote, TSettingScope::Company, false}});
    TModuleManager &m = GetModuleManager();
    auto *vendas = new TVisualModule;
    vendas->ID = ContratoTelasIDs::VendasConsolidadas;
    vendas->MenuCategory = QStringLiteral("&Relatórios");
    vendas->MenuCaption = QStringLiteral("Vendas Consolidadas");
    vendas->FormClass = &TFormVendasConsolidadas::staticMetaObject;
    DefinirDireitoMenu(*vendas, 91);
    auto *titulos = new TVisualModule;
    titulos->ID = ContratoTelasIDs::TitulosProgramados;
    titulos->MenuCategory = QStringLiteral("OPEC");
    titulos->MenuCaption = QStringLiteral("Títulos Programados");
    titulos->FormClass = &TFormTitulosProgramados::staticMetaObject;
    // Once per module manager (a program started again in one process keeps its registrations).
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TContratoModule, new TImprimirProgComModule, vendas, titulos}) {
        // The entries are created before this test, so one whose ID is already taken has to be
        // deleted here; it would otherwise be left without an owner.
        if (m.FindModule(modulo->ID)) {
            delete modulo;
            continue;
        }
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
}
