#include "DmFormato.h"

#include "ComercialDireitos.h"

#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

TDMFormato::TDMFormato(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMFormato"));
    cdsFormato = &AddDataSet(QStringLiteral("cdsFormato"), QStringLiteral("dspFormatos"));
    TQueryDataSet &ds = *cdsFormato;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50).SetRequired(true).SetDisplayLabel(QStringLiteral("Descrição"));
    TField &tempo = ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetRequired(true).SetDisplayLabel(QStringLiteral("Tempo"));
    tempo.OnGetText = [](const TField &f) {
        return f.IsNull() ? QString() : TTimeFormat::HoraMinutoSegundoComPontos(f.AsInteger());
    };
    tempo.OnSetText = [](TField &f, const QString &text) {
        if (text.trimmed().isEmpty())
            f.Clear();
        else
            f.SetAsInteger(TTimeFormat::StringToFrames(text.trimmed()));
    };
    ds.AddField(QStringLiteral("AO_VIVO"), TFieldType::ftFixedChar, 1).SetRequired(true).SetTag(10).SetDisplayLabel(QStringLiteral("Ao Vivo"));
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1).SetTag(10).SetDisplayLabel(QStringLiteral("Ativo"));
    ds.SetPKField(QStringLiteral("ID"));

    cdsFormatoEmpresa = &AddDataSet(QStringLiteral("cdsFormatoEmpresa"), QStringLiteral("dspFormatoEmpresa"));
    TQueryDataSet &e = *cdsFormatoEmpresa;
    e.Params().CreateParam(TFieldType::ftString, QStringLiteral("FORMATO_ID"));
    e.AddField(QStringLiteral("FORMATO_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    e.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    e.AddField(QStringLiteral("DISPONIVEL"), TFieldType::ftFixedChar, 1).SetTag(10).SetDisplayLabel(QStringLiteral("Disponível"));
    e.AddField(QStringLiteral("EMPRESA_NOME"), TFieldType::ftString, 50).SetReadOnly(true).SetDisplayLabel(QStringLiteral("Empresa"));

    const auto exigirDireito = [](TDataSet &) { ComercialExigirDireito(ComercialDireitos::AlterarFormatos); };
    e.BeforePost = exigirDireito;
    e.BeforeDelete = exigirDireito;
    ds.BeforeDelete = exigirDireito;
    ds.BeforePost = [this](TDataSet &) {
        ComercialExigirDireito(ComercialDireitos::AlterarFormatos);
        if (!DisponivelEmAlgumaEmpresa())
            throw EValidationError(QStringLiteral("Formato deve estar disponível em pelo menos uma empresa."));
    };
    ds.OnNewRecord = [this](TDataSet &d) {
        const QString id = Guid::create();
        d.FieldByName(QStringLiteral("ID")).SetAsString(id);
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("AO_VIVO")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
        // A new format is sold in the company it is made in.
        CarregarEmpresas(id);
        cdsFormatoEmpresa->Append();
        cdsFormatoEmpresa->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(id);
        cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(GetParamManager().CompanyID());
        cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
        // The name is read only for the user; the row shows it at once.
        TField &nome = cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME"));
        nome.SetReadOnly(false);
        nome.SetAsString(GetDmEmpresa().EmpresaNomePorID(GetParamManager().CompanyID()));
        nome.SetReadOnly(true);
        cdsFormatoEmpresa->Post();
    };
    SetDataSet(cdsFormato);
}

void TDMFormato::CarregarEmpresas(const QString &formatoId)
{
    cdsFormatoEmpresa->Close();
    cdsFormatoEmpresa->Params().ParamByName(QStringLiteral("FORMATO_ID")).SetValue(TVariant(formatoId));
    cdsFormatoEmpresa->Open();
}

bool TDMFormato::DisponivelEmAlgumaEmpresa()
{
    if (!cdsFormatoEmpresa->Active())
        return false;
    bool disponivel = false;
    TDataSetHelper::ForEach(*cdsFormatoEmpresa, [&](bool &stop) {
        disponivel = cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).AsString() == u"1";
        stop = disponivel;
    });
    return disponivel;
}

void TDMFormato::OpenLookups()
{
    if (!cdsFormato->Active())
        cdsFormato->Open();
}

void TDMFormato::CompanyChanged(bool &Destroy)
{
    Destroy = true;
}
