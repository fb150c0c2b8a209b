/*
 * Shows settled entries over a range of years in a pivot, with revenue counted up and expenses
 * counted down. The data module opens the entries by first and last year and calculates a signed
 * amount for each record. The form supplies the years from two boxes and lays out the pivot, whose
 * totals come from adding up that signed amount. Opening the screen needs a right, checked while
 * the form is being built.
 */
#include "DemonstrativoResultado.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/main/BaseMain.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

TDmDemonstrativoResultado::TDmDemonstrativoResultado(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmDemonstrativoResultado"));
    cdsLancamentos = &AddDataSet(QStringLiteral("cdsLancamentos"), QStringLiteral("ProviderDemonstrativoLancamentos"));
    TQueryDataSet &ds = *cdsLancamentos;
    using T = TFieldType;
    NovoCampo(ds, "CODIGO", T::ftFixedChar, 38, "CODIGO").SetVisible(false);
    NovoCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Data");
    NovoCampo(ds, "VALORFINAL", T::ftFloat, 0, "Valor");
    // What the entry adds to the result: the settled amount, an expense's below zero, so that
    // every total of the pivot (over the types, over the groups when the type is dragged out)
    // is revenue minus expenses.
    NovoCampo(ds, "VALOR_RESULTADO", T::ftCurrency, 0, "Valor no Resultado", TFieldKind::fkCalculated);
    // Changes only the text shown: the stored value remains "D" or "R", which the calculation
    // below compares. Null shows as empty and an unknown code shows as it is.
    NovoCampo(ds, "TIPO", T::ftFixedChar, 1, "Tipo").OnGetValueText = [](const TVariant &v) {
        const QString t = v.isNullOrUnassigned() ? QString() : v.toString();
        return t == QLatin1String("D") ? QStringLiteral("Despesas")
                                       : (t == QLatin1String("R") ? QStringLiteral("Receitas") : t);
    };
    NovoCampo(ds, "EMPRESA", T::ftFixedChar, 38, "EMPRESA").SetVisible(false);
    NovoCampo(ds, "EMPRESADESC", T::ftString, 50, "Empresa");
    NovoCampo(ds, "CATEGORIAGRUPO", T::ftFixedChar, 38, "CATEGORIAGRUPO").SetVisible(false);
    NovoCampo(ds, "CATEGORIASUBGRUPO", T::ftFixedChar, 38, "CATEGORIASUBGRUPO").SetVisible(false);
    NovoCampo(ds, "GRUPO", T::ftString, 50, "Grupo");
    NovoCampo(ds, "SUBGRUPO", T::ftString, 50, "Sub-Grupo");
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PANO_INICIO"));
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PANO_FIM"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    // Calculates the signed amount: 150.00 becomes -150.00 for type "D" and stays 150.00 for any
    // other type. The type is trimmed before the comparison, so padding in the fixed-width column
    // cannot turn an expense into revenue.
    ds.OnCalcFields = [](TDataSet &d) {
        const TField &valor = CampoDe(d, "VALORFINAL");
        TField &resultado = CampoDe(d, "VALOR_RESULTADO");
        // An entry without an amount gets a null result, not a zero, so it stays distinct from an
        // entry settled at 0.00.
        if (valor.IsNull()) {
            resultado.Clear();
            return;
        }
        // Converted to currency before it is summed, so the totals do not gather floating-point
        // residue.
        const TCurrency v = TCurrency::fromDouble(valor.AsFloat());
        resultado.SetAsCurrency(CampoDe(d, "TIPO").AsString().trimmed() == QLatin1String("D") ? -v : v);
    };
    SetDataSet(cdsLancamentos);
}

// Both parameters are replaced while the data set is closed, so the opening uses the new pair
// together. If it fails, the controls are enabled again before the error goes on to the caller.
void TDmDemonstrativoResultado::AbrirDemonstrativo(int AnoInicio, int AnoFim)
{
    TQueryDataSet &ds = *cdsLancamentos;
    ds.DisableControls();
    try {
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PANO_INICIO")).SetValue(TVariant(AnoInicio));
        ds.Params().ParamByName(QStringLiteral("PANO_FIM")).SetValue(TVariant(AnoFim));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

TFormDemonstrativoResultado::TFormDemonstrativoResultado(QWidget *parent) : TFormBaseConsultaPivot(parent)
{
    // Comes first, so a user without the right is turned away before the data module or any
    // control exists.
    GetAutorizacao().CheckPermission(QStringLiteral("79"), GetParamManager().CompanyID());
    setObjectName(QStringLiteral("TFormDemonstrativoResultado"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultado"));
    m_dm = new TDmDemonstrativoResultado(this);
    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosDemonstrativo"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    // Builds both year boxes alike. The range keeps the value at four digits, and FiltroPadrao
    // later replaces the initial one.
    const auto ano = [filtros](const char *nome) {
        auto *e = new QSpinBox(filtros);
        e->setObjectName(QString::fromLatin1(nome));
        e->setRange(1900, 9999);
        return e;
    };
    EditAnoInicio = ano("EditAnoInicio");
    EditAnoFim = ano("EditAnoFim");
    lf->addWidget(new QLabel(QStringLiteral("Período"), filtros));
    lf->addWidget(EditAnoInicio);
    lf->addWidget(new QLabel(QStringLiteral("a"), filtros));
    lf->addWidget(EditAnoFim);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros, 1);
    // The order of these calls matters within each area: company, then year, then month across the
    // columns, and type, then group down the rows.
    TPivotEngine &e = PivotGrid->engine();
    e.addField({QStringLiteral("Empresa"), QStringLiteral("EMPRESADESC"), paColumn});
    // Year and month are two fields over the same LIQUIDADO date, told apart by their interval. An
    // entry settled in March 2024 falls under 2024 and, inside it, under March, so the same month
    // of two years is not mixed.
    TPivotField anoCampo{QStringLiteral("Ano"), QStringLiteral("LIQUIDADO"), paColumn};
    anoCampo.groupInterval = giYear;
    e.addField(anoCampo);
    TPivotField mes{QStringLiteral("Mês"), QStringLiteral("LIQUIDADO"), paColumn};
    mes.groupInterval = giMonth;
    e.addField(mes);
    TPivotField tipo{QStringLiteral("Tipo"), QStringLiteral("TIPO"), paRow};
    // Repeats the wording of the TIPO field in the data module, here from the pivot's key; a new
    // type code needs its text in both places.
    tipo.displayText = [](const TPivotKey &k) {
        const QString t = k.toVariant().toString().trimmed();
        return t == QLatin1String("D") ? QStringLiteral("Despesas")
                                       : (t == QLatin1String("R") ? QStringLiteral("Receitas") : t);
    };
    e.addField(tipo);
    e.addField({QStringLiteral("Grupo"), QStringLiteral("GRUPO"), paRow});
    // Belongs to no area at first, so the pivot opens at group level and the sub-group is there
    // for the user to bring in.
    e.addField({QStringLiteral("Sub-Grupo"), QStringLiteral("SUBGRUPO"), paNone});
    // Uses the signed amount and not VALORFINAL: revenue of 500.00 and expenses of 200.00 must
    // total 300.00, where the plain amounts would give 700.00.
    e.addField({QStringLiteral("Valor"), QStringLiteral("VALOR_RESULTADO"), paData});
    SetDataSet(m_dm->cdsLancamentos);
}

void TFormDemonstrativoResultado::FiltroPadrao()
{
    // The inherited defaults go first so that they cannot undo the years set here. Both boxes take
    // the current year, making the default period a single year.
    TFormBaseConsultaPivot::FiltroPadrao();
    const int ano = QDate::currentDate().year();
    EditAnoInicio->setValue(ano);
    EditAnoFim->setValue(ano);
}

void TFormDemonstrativoResultado::AbrirDataSet()
{
    m_dm->AbrirDemonstrativo(EditAnoInicio->value(), EditAnoFim->value());
}

// A single year is written once: 2024 and 2024 end the title with "2024", while 2023 and 2024 end
// it with "2023 a 2024".
QString TFormDemonstrativoResultado::GetTituloRelatorio()
{
    return EditAnoInicio->value() == EditAnoFim->value()
               ? QStringLiteral("%1 - %2").arg(windowTitle()).arg(EditAnoInicio->value())
               : QStringLiteral("%1 - %2 a %3").arg(windowTitle()).arg(EditAnoInicio->value()).arg(EditAnoFim->value());
}

// Only the way to create the form is registered. The constructor, and with it the check of the
// right, runs when the main window calls the function; the form is made without a parent and
// handed to that window.
void RegistrarDemonstrativoResultado()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormDemonstrativoResultado"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormDemonstrativoResultado);
    });
}
