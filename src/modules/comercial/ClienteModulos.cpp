/*
 * Describes the persons, contacts, products and price list features and makes them reachable. The
 * module constructors only fill in descriptive fields; RegistrarCadastrosClientes then hands the
 * modules to the module manager, their data modules to the lookup registry and a person factory to
 * TDmEmpresa. EscolherCliente builds on that: its dialog searches through a TClienteDM of its own
 * and opens the pick through the registered TClienteModule, so the registration has to come first.
 */
#include "ClienteModulos.h"

#include "ClienteForms.h"
#include "ComercialModulos.h"
#include "DmCadastrosCliente.h"
#include "DmClientes.h"
#include "EnderecoOnline.h"

#include "core/CoreSettings.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/PequenosDialogos.h"
#include "ui/main/BaseMain.h"

#include <memory>

// The classes are stored as meta-objects, so no form or data module is created here. TClienteDM is
// given both as the data module and as the repository.
TClienteModule::TClienteModule()
{
    ID = ClienteModuloIDs::Clientes;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Agências / Clientes / Fornecedores");
    FormClass = &TFormClienteCon::staticMetaObject;
    ManFormClass = &TFormClienteMan::staticMetaObject;
    DataModuleClass = &TClienteDM::staticMetaObject;
    RepositorioClass = &TClienteDM::staticMetaObject;
}

TContatoModule::TContatoModule()
{
    ID = ClienteModuloIDs::Contatos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Contatos");
    FormClass = &TFormContatoCon::staticMetaObject;
    ManFormClass = &TFormContatoMan::staticMetaObject;
    DataModuleClass = &TContatoDM::staticMetaObject;
    RepositorioClass = &TContatoDM::staticMetaObject;
}

TProdutoModule::TProdutoModule()
{
    ID = ClienteModuloIDs::Produtos;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Produto");
    FormClass = &TFormProdutoCon::staticMetaObject;
    ManFormClass = &TFormProdutoMan::staticMetaObject;
    DataModuleClass = &TProdutoDM::staticMetaObject;
    RepositorioClass = &TProdutoDM::staticMetaObject;
}

TTabelaPrecoModule::TTabelaPrecoModule()
{
    ID = ClienteModuloIDs::TabelasPreco;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Lista de Preços");
    FormClass = &TFormTabelaPrecosCon::staticMetaObject;
    ManFormClass = &TFormTabelaPrecosMan::staticMetaObject;
    DataModuleClass = &TTabelaPrecoDM::staticMetaObject;
    RepositorioClass = &TTabelaPrecoDM::staticMetaObject;
}

void RegistrarLookupsClientes()
{
    // With the small registers the persons' screens look up, whatever the module.
    for (const QMetaObject *classe :
         {&TCidadeComercialDM::staticMetaObject, &TRamoDM::staticMetaObject, &TDmSituacaoCliente::staticMetaObject,
          &TDmTipoCliente::staticMetaObject, &TClienteDM::staticMetaObject, &TContatoDM::staticMetaObject,
          &TProdutoDM::staticMetaObject, &TTabelaPrecoDM::staticMetaObject, &TDmTabelaPrecoItem::staticMetaObject})
        GetLookup().Registrar(*classe);
}

void RegistrarCadastrosClientes()
{
    TModuleManager &m = GetModuleManager();
    // Only the persons' id is tested, and it stands for all four features, which are registered
    // together in this block.
    if (!m.FindModule(ClienteModuloIDs::Clientes)) {
        // The persons: commercial, finance and administration; the others in the commercial
        // menu only.
        auto *clientes = new TClienteModule;
        DefinirModulosMenu(*clientes, {2, 7});
        m.RegisterModule(clientes);
        for (TModule *modulo :
             std::initializer_list<TModule *>{new TContatoModule, new TProdutoModule, new TTabelaPrecoModule}) {
            DefinirModulosMenu(*modulo, {2});
            m.RegisterModule(modulo);
        }
    }
    // The person form's cities, branches, situations and kinds, in every module that edits persons.
    RegistrarCadastrosDaPessoa();
    // Outside the guard above, so it runs again on each call.
    RegistrarLookupsClientes();
    RegistrarDeclaracoes(GetParamManager(), TEnderecoOnline::declaracoes());
    // Each call of the factory builds a new TClienteDM under the owner it is given.
    TDmEmpresa::SetFabricaPessoa([](QObject *owner) -> TCustomDM * { return new TClienteDM(owner); });
}

void EscolherCliente(QWidget *parent)
{
    // The search hook captures this pointer by value, so the data module, and with it the data set
    // the hook returns, lives as long as the hooks do.
    auto dm = std::make_shared<TClienteDM>();
    TFormEscolherCliente::THooks hooks;
    hooks.abrirClientes = [dm](const QString &pdesc) -> TDataSet * {
        TQueryDataSet &ds = *dm->cdsClientes;
        // Closed first so that Open runs the query again with the new PDESC instead of keeping the
        // earlier rows.
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PDESC")).SetValue(TVariant(pdesc));
        ds.Open();
        return &ds;
    };
    hooks.abrirCliente = [](const QString &codigo) { GetModuleManager().GetModule<TClienteModule>().Editar(codigo); };
    Q_UNUSED(parent);
    TFormEscolherCliente::Executar(std::move(hooks));
}
