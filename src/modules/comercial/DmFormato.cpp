#include "DmFormato.h"

#include "ComercialDireitos.h"
#include "ItemProgramaArquivoRegras.h"

#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <algorithm>

TDMFormato::TDMFormato(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMFormato"));
    cdsFormato = &AddDataSet(QStringLiteral("cdsFormato"), QStringLiteral("dspFormatos"));
    TQueryDataSet &ds = *cdsFormato;
    // Empty: the formats of the session's company (the server checks any company named).
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("EMPRESA_ID"));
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
            f.SetAsInteger(ComercialTempoDigitado(f, text, &TTimeFormat::StringToFrames));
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
    // A detail of its format, so a format saved from its form takes its company rows along.
    ds.AddDetail(e, QStringLiteral("FORMATO_ID"));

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
        // A new format has one row per company the user may access (the server lists none for a
        // format it does not hold yet); it is sold in the company it is made in.
        CarregarEmpresas(id);
        const QString atual = GetParamManager().CompanyID();
        std::vector<std::pair<QString, QString>> empresas;
        TQueryDataSet &lista = *GetDmEmpresa().cdsEmpresas;
        if (!lista.Active())
            lista.Open();
        for (int row = 0; row < lista.RecordCount(); ++row)
            empresas.emplace_back(lista.ValueAt(row, lista.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed(),
                                  lista.ValueAt(row, lista.FieldByName(QStringLiteral("NOME"))).toString());
        if (std::none_of(empresas.begin(), empresas.end(), [&](const auto &par) { return par.first == atual; }))
            empresas.emplace_back(atual, GetDmEmpresa().EmpresaNomePorID(atual));
        for (const auto &[codigo, nomeEmpresa] : empresas)
            adicionarEmpresa(id, codigo, nomeEmpresa, codigo == atual);
        cdsFormatoEmpresa->First();
    };
    SetDataSet(cdsFormato);
}

void TDMFormato::adicionarEmpresa(const QString &formatoId, const QString &empresaId, const QString &nome, bool disponivel)
{
    cdsFormatoEmpresa->Append();
    cdsFormatoEmpresa->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formatoId);
    cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(empresaId);
    cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(disponivel ? QStringLiteral("1") : QStringLiteral("0"));
    // The name is read only for the user; the row shows it at once.
    TField &campoNome = cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME"));
    campoNome.SetReadOnly(false);
    campoNome.SetAsString(nome);
    campoNome.SetReadOnly(true);
    cdsFormatoEmpresa->Post();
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
