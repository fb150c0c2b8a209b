/*
 * Loads the texts of one company and day and hangs on them the readings of the same day, taken
 * from a materials module created here. The constructor links the two data sets and installs a
 * hook that narrows the readings when they open. Carregar sets the day, reopens the texts and
 * fetches the details, so it has to run before LocalizarTexto can find anything.
 */
#include "Testemunhal.h"

#include "comercial/MaterialData.h"

#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"

#include <QScopeGuard>

TTestemunhalDM::TTestemunhalDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("TestemunhalDM"));
    using F = TFieldType;
    cdsTextos = &AddDataSet(QStringLiteral("cdsTextos"), QStringLiteral("ProviderTextosLocutor"));
    TQueryDataSet &t = *cdsTextos;
    NovoCampo(t, "CODIGO", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(t, "CLIENTE", F::ftString, 50, "Cliente");
    NovoCampo(t, "TITULO", F::ftString, 50, "Título");
    NovoCampo(t, "DESCRICAO", F::ftString, 50, "Descrição");
    NovoCampo(t, "TEXTO", F::ftMemo, 0, "Texto").SetVisible(false);
    t.Params().CreateParam(F::ftString, QStringLiteral("PEMPRESA"));
    t.Params().CreateParam(F::ftTimeStamp, QStringLiteral("PDATA"));
    t.SetPKField(QStringLiteral("CODIGO"));
    t.SetIndexFieldNames(QStringLiteral("TITULO"));
    t.setProperty("ReadOnly", true);

    // The readings hang on these texts, of the loaded day only.
    FMaterial = new TDmMaterial(this);
    TQueryDataSet &ir = *FMaterial->cdsIrradiacao;
    // The readings are detached from the materials module's own texts first, then attached to
    // cdsTextos below.
    FMaterial->cdsTextos->RemoveDetail(ir);
    FMaterial->OnIrradiacaoBeforeOpen = [this] {
        TQueryDataSet &r = *FMaterial->cdsIrradiacao;
        // From midnight up to but not including the next midnight: for 5 March a reading at
        // 23:59:59 counts and one at 00:00 on the 6th does not.
        r.AddCondition(QStringLiteral("DATAHORA"), qcMajorOrEqual, TVariant(TDateTime::fromDate(m_data)), false);
        r.AddCondition(QStringLiteral("DATAHORA"), qcLess, TVariant(TDateTime::fromDate(m_data.addDays(1))), false);
    };
    t.AddDetail(ir, &CampoDe(ir, "TEXTO_ID"));
    SetDataSet(cdsTextos);
}

TQueryDataSet *TTestemunhalDM::Irradiacoes() const
{
    return FMaterial->cdsIrradiacao;
}

void TTestemunhalDM::Carregar(const QDate &data)
{
    // Set before the details are fetched, since the hook reads it when the readings open.
    m_data = data;
    TQueryDataSet &t = *cdsTextos;
    t.DisableControls();
    // Controls come back on even if Open throws.
    const auto textos = qScopeGuard([&] { t.EnableControls(); });
    t.Close();
    t.ClearParams();
    t.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(data)));
    t.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    t.Open();
    TQueryDataSet &ir = *FMaterial->cdsIrradiacao;
    ir.DisableControls();
    const auto leituras = qScopeGuard([&] { ir.EnableControls(); });
    t.FetchAllDetails({&ir}, true);
}

void TTestemunhalDM::LocalizarTexto(const QString &codigo)
{
    if (!cdsTextos->Active() || !cdsTextos->Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
        throw EValidationError(QStringLiteral("Nenhum texto encontrado para este comercial"));
}
