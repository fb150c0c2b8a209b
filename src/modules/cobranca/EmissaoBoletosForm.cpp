/*
 * Lists open receivables and turns the chosen rows into bank slips or booklets. The list works on
 * the form's own TDmFinanceiro, while an issue collects the keys of the chosen rows, opens them in
 * a second, short-lived module and hands that to EmitirCobrancaDosLancamentos, which generates the
 * slip rows and previews them. The same function is given to the entries consult as a callback, so
 * both screens issue alike. RegistrarModulosCobranca makes these connections and adds the screen
 * to the menu.
 */
#include "EmissaoBoletosForm.h"
#include "ProcessarRetorno.h"

#include "BoletoData.h"
#include "BoletoReport.h"
#include "CobrancaGeradorBoletos.h"
#include "GeracaoRemessa.h"

#include "HomologacaoBancaria.h"

#include "financeiro/FinanceiroCadastrosForms.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/LancCon.h"

#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "ui/grid/GridView.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QToolBar>

namespace {

// The replacement preview sits in a function-local static, built on first use, so setting it does
// not depend on the order in which files initialise their globals. While it is empty it tests
// false and VisualizarCobranca is used.
TFormEmissaoBoletos::TVisualizar &visualizarCobranca()
{
    static TFormEmissaoBoletos::TVisualizar v;
    return v;
}

class TEmissaoBoletosModule : public TVisualModule
{
public:
    TEmissaoBoletosModule()
    {
        ID = QStringLiteral("{6F1C2B1E-6B2D-4F0B-9C7E-3A8D5E0B1C61}");
        MenuCategory = QStringLiteral("&Faturamento");
        MenuCaption = QStringLiteral("Emissão de Boletos");
        FormClass = &TFormEmissaoBoletos::staticMetaObject;
    }
};

} // namespace

void TFormEmissaoBoletos::SetVisualizar(TVisualizar visualizar)
{
    visualizarCobranca() = std::move(visualizar);
}

TFormEmissaoBoletos::TFormEmissaoBoletos(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormEmissaoBoletos"));
    setWindowTitle(QStringLiteral("Emissão de Boletos"));
    // The module is a child of the form, which therefore deletes it; each window has its own list.
    m_dm = new TDmFinanceiro(this);
    SetDataSet(m_dm->cdsLanc);
    Grid->View().setSelectionMode(QAbstractItemView::ExtendedSelection);
    ActionEmitirBoletos = new QAction(QStringLiteral("Emitir Boletos"), this);
    ActionEmitirBoletos->setObjectName(QStringLiteral("ActionEmitirBoletos"));
    ActionEmitirCarnes = new QAction(QStringLiteral("Emitir Carnês"), this);
    ActionEmitirCarnes->setObjectName(QStringLiteral("ActionEmitirCarnes"));
    BarraFerramentas->addSeparator();
    BarraFerramentas->addAction(ActionEmitirBoletos);
    BarraFerramentas->addAction(ActionEmitirCarnes);
    connect(ActionEmitirBoletos, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EmitirCobranca(TipoCobranca::Boleto); }); });
    connect(ActionEmitirCarnes, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EmitirCobranca(TipoCobranca::Carne); }); });
}

// The base class applies its filters first, then three fixed conditions are added: movement C, not
// excluded and LIQUIDADO still null.
void TFormEmissaoBoletos::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    TQueryDataSet &l = *m_dm->cdsLanc;
    l.AddCondition(QStringLiteral("MOVIMENTO"), qcEqual, TVariant(QStringLiteral("C")));
    l.AddCondition(QStringLiteral("EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")));
    l.AddCondition(l.FieldByName(QStringLiteral("LIQUIDADO")), qcIsNull);
}

// A closed or empty list gives no keys, a list without selected rows gives the current record's
// key, and otherwise there is one trimmed key per selected record.
QStringList TFormEmissaoBoletos::LancamentosSelecionados() const
{
    TQueryDataSet &l = *m_dm->cdsLanc;
    QStringList codigos;
    if (!l.Active() || l.IsEmpty())
        return codigos;
    std::vector<int> registros = Grid->SelectedRecords();
    if (registros.empty())
        return {l.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed()};
    const TField &codigo = l.FieldByName(QStringLiteral("CODIGO"));
    for (int r : registros)
        codigos << l.ValueAt(r, codigo).toString().trimmed();
    return codigos;
}

void TFormEmissaoBoletos::EmitirCobranca(int tipo)
{
    const QStringList codigos = LancamentosSelecionados();
    // The entries of the run in a module of their own, as the issue applies every entry it holds.
    TDmFinanceiro financeiro;
    QStringList lista;
    // The loop takes a copy because replace changes the string in place. Quotes inside a key are
    // doubled for the IN list: A'1 becomes 'A''1'.
    for (QString c : codigos)
        lista << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    TQueryDataSet &l = *financeiro.cdsLanc;
    // With no keys there is nothing to put in the IN list, so the set is opened empty and not
    // unfiltered.
    if (lista.isEmpty())
        l.OpenEmpty();
    else {
        l.AddCondition(QStringLiteral("CODIGO"), qcIn, TVariant(lista.join(QLatin1Char(','))));
        l.Open();
    }
    EmitirCobrancaDosLancamentos(financeiro, tipo, this);
}

// The slip rows live in a local module that ends with this function, so a preview must be done
// with the data set when it returns and must not keep the pointer.
void EmitirCobrancaDosLancamentos(TDmFinanceiro &financeiro, int tipo, QWidget *parent)
{
    TDmBoleto boletos;
    TCobrancaGeradorBoletos().Executar(&financeiro, &boletos);
    if (visualizarCobranca())
        visualizarCobranca()(boletos.cdsBoletos, tipo);
    else
        VisualizarCobranca(boletos.cdsBoletos, tipo, parent);
}

void RegistrarModulosCobranca()
{
    // The account form's "Homologar" and its setting.
    RegistrarParametrosHomologacao(GetParamManager());
    TFormContaMan::SetHomologacao(
        {HomologacaoDisponivel, [](TDmConta &conta) { THomologacaoBancaria().Executar(conta); }});
    // The entries consult's "Emitir Boletos" and "Emitir Carnês".
    TFormLancamentosCon::SetEmitirCobranca(EmitirCobrancaDosLancamentos);
    RegistrarProcessarRetorno();
    TFormLancamentosCon::SetGerarRemessa(GerarRemessaDosLancamentos);
    TModuleManager &m = GetModuleManager();
    auto *modulo = new TEmissaoBoletosModule;
    // The callbacks above are set again on a repeated call, but the module is registered once: a
    // second one with the same ID is deleted here.
    if (m.FindModule(modulo->ID)) {
        delete modulo;
        return;
    }
    DefinirModulosMenu(*modulo, {7});
    m.RegisterModule(modulo);
}
