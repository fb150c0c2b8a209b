/*
 * Plugs the finance registers (bank accounts, account categories, cost centres, payment forms) and
 * the finance screens into the application. Each module constructor fills in an ID, menu texts and
 * the meta-objects of its form and data module classes, so describing a module creates no form or
 * data module. RegistrarModulosFinanceiro then hands the modules to the module manager, the data
 * classes to the lookup registry, and runs the registration of the entries screen, the export and
 * the consults.
 */
#include "FinanceiroModulos.h"

#include "CategContaData.h"
#include "CentroCustoData.h"
#include "ContaData.h"
#include "ExportacaoContabilForms.h"
#include "ExtratoConta.h"
#include "FechamentoMensal.h"
#include "ConsultasPeriodo.h"
#include "VendasConsultas.h"
#include "CentroCustoRelatorio.h"
#include "FinanceiroCadastrosForms.h"
#include "FormaDePagamentoData.h"
#include "LancCon.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/AnexosFrame.h"
#include "ui/main/BaseMain.h"

TContaModule::TContaModule()
{
    ID = FinanceiroModuloIDs::Contas;
    MenuCategory = QStringLiteral("Financeiro");
    MenuCaption = QStringLiteral("Contas Bancárias");
    FormClass = &TFormContaCon::staticMetaObject;
    ManFormClass = &TFormContaMan::staticMetaObject;
    DataModuleClass = &TDmConta::staticMetaObject;
    // Differs from DataModuleClass: TDmConta serves as the data module, while the repository role
    // goes to the lookup class, which is also registered with GetLookup() below.
    RepositorioClass = &TDmContaEmpresaLookup::staticMetaObject;
}

TCategContaModule::TCategContaModule()
{
    ID = FinanceiroModuloIDs::Categorias;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Categorias de Contas");
    InMenu = false;
    Modal = true;
    FormClass = &TFormCategContaCon::staticMetaObject;
    ManFormClass = &TFormCategContaMan::staticMetaObject;
    DataModuleClass = &TCategContaDM::staticMetaObject;
}

// Runs the category list as a modal dialog on a local form, so the form and its dataset are gone
// on return; the result tells whether the dialog was accepted, not which row was current.
bool TCategContaModule::Selecionar(TCustomDM *)
{
    TFormCategContaCon form;
    TQueryDataSet &c = *form.DmCategorias()->cdsCategorias;
    // Closed and stripped of conditions before the dialog runs, so no earlier filter narrows the
    // choice.
    c.Close();
    c.ClearConditions();
    // A double click on a row accepts the dialog, making Selecionar return true; closing or
    // cancelling it gives false.
    QObject::connect(form.Grid, &QAbstractItemView::doubleClicked, &form, [&form] { form.accept(); });
    return form.exec() == QDialog::Accepted;
}

TCentroCustoModule::TCentroCustoModule()
{
    ID = FinanceiroModuloIDs::CentrosCusto;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Centros de Custo");
    ManFormClass = &TFormCentroCustoMan::staticMetaObject;
    DataModuleClass = &TDmCentroCustoData::staticMetaObject;
}

TFormaDePagamentoModule::TFormaDePagamentoModule()
{
    ID = FinanceiroModuloIDs::FormasDePagamento;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Formas de Pagamento");
    InMenu = false;
    // No form classes are set here, just the data module.
    DataModuleClass = &TDmFormaDePagamento::staticMetaObject;
}

void RegistrarModulosFinanceiro()
{
    // The entry form's attachments page reads the attachment settings.
    RegistrarParametrosAnexos(GetParamManager());
    TModuleManager &m = GetModuleManager();
    // The accounts module stands for the whole set: when it is already registered, a repeated call
    // stops here and nothing below is registered twice. The attachment settings above run on each
    // call.
    if (m.FindModule(FinanceiroModuloIDs::Contas))
        return;
    for (TModule *modulo : std::initializer_list<TModule *>{new TContaModule, new TCategContaModule,
                                                            new TCentroCustoModule, new TFormaDePagamentoModule})
        m.RegisterModule(modulo);
    // Wider than the modules' own data modules: TDmContaEmpresa and TDmContaEmpresaLookup are
    // added too.
    for (const QMetaObject *classe :
         {&TDmFormaDePagamento::staticMetaObject, &TCategContaDM::staticMetaObject, &TDmContaEmpresa::staticMetaObject,
          &TDmConta::staticMetaObject, &TDmCentroCustoData::staticMetaObject, &TDmContaEmpresaLookup::staticMetaObject})
        GetLookup().Registrar(*classe);
    // The entries consult, opened by the finance main window's "Lançamentos".
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormLancamentosCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormLancamentosCon); });
    // "Ferramentas", "Exportar para Sistema Contábil".
    RegistrarExportacaoContabil();
    // "Consultas", "Extrato de Conta".
    RegistrarExtratoConta();
    // "Consultas", "Fechamento Mensal".
    RegistrarFechamentoMensal();
    // "Consultas", "Fluxo de Caixa" and "Sintética por Categoria".
    RegistrarConsultasPeriodo();
    // "Consultas", "Vendas Resumidas" and "Vendas Detalhadas".
    RegistrarVendasConsultas();
    // "Consultas", "Lançamentos por Centros de Custo".
    RegistrarCentroCustoRelatorio();
}
