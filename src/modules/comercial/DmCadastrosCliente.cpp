/*
 * Data modules for the small registers that client records refer to: cities, activity branches,
 * client situations and client kinds. Each constructor builds one data set in code, with its
 * fields, key, error texts and event handlers, and names the server provider it reads. Rows get
 * their GUID key on the client in OnNewRecord, except for client kinds, which refuse posting. Data
 * is loaded by OpenLookups, or by Localizar for cities, and a data set that is already open is
 * left alone. The last posted country is shared by all city modules in the process.
 */
#include "DmCadastrosCliente.h"

#include "ComercialDireitos.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

QString &cadastrosPaisLembrado()
{
    // Function-local, so it is created on first use and one value serves each TCidadeComercialDM
    // instance. It lasts until EsquecerPais clears it or the process ends.
    static QString pais;
    return pais;
}

void cadastrosAbrir(TQueryDataSet &ds)
{
    // Makes repeated OpenLookups calls harmless: an open data set keeps its rows and its current
    // position.
    if (!ds.Active())
        ds.Open();
}

} // namespace

const QString TDmTipoCliente::MensagemSomenteLeitura = QStringLiteral(
    "Não é possível alterar esse cadastro |As informações contidas neste cadastro são usadas para geração dos "
    "arquivos da nota fiscal de serviço eletrônico modelo 21 com base na determinação da SEFAZ.");

TCidadeComercialDM::TCidadeComercialDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("CidadeComercialDM"));
    cdsCidade = &AddDataSet(QStringLiteral("cdsCidade"), QStringLiteral("DSPTblCidades"));
    TQueryDataSet &ds = *cdsCidade;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38)
        .SetVisible(false)
        .SetInKey(true)
        .SetDisplayLabel(QStringLiteral("Codigo"));
    ds.AddField(QStringLiteral("CIDADE"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("UF"), TFieldType::ftString, 2).SetDisplayLabel(QStringLiteral("UF"));
    ds.AddField(QStringLiteral("PAIS"), TFieldType::ftString, 20)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("País"));
    ds.AddField(QStringLiteral("CODIGO_IBGE"), TFieldType::ftString, 7).SetDisplayLabel(QStringLiteral("Código IBGE"));
    ds.AddField(QStringLiteral("CODIGO_SIAFI"), TFieldType::ftString, 6)
        .SetDisplayLabel(QStringLiteral("Código SIAFI"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    // Uses the same field list as the search in Localizar, so sorting and lookup follow name
    // first, then state.
    ds.SetIndexFieldNames(CamposLookupCidadeUF());
    ds.setProperty("camposLookup", QStringList{QStringLiteral("CIDADE"), QStringLiteral("UF")});
    // Maps the name of the server's unique constraint to the text the user sees, so two cities
    // with the same name, state and country give a readable message.
    ds.AddErrorMessage(QStringLiteral("UNQ_TBL_CIDADE_CIDADE_UF_PAIS"), QStringLiteral("Cidade já cadastrada!"));
    // One handler serves both posting and deleting, so the two cannot come to demand different
    // rights.
    const auto exigirDireito = [](TDataSet &) { ComercialExigirDireito(DireitoAlterarCidades); };
    ds.BeforePost = exigirDireito;
    ds.BeforeDelete = exigirDireito;
    // Remembered after the post and not before it, so a row that was refused does not change the
    // country proposed for the next city.
    ds.AfterPost = [](TDataSet &d) { cadastrosPaisLembrado() = d.FieldByName(QStringLiteral("PAIS")).AsString(); };
    // The country is prefilled only when one is remembered. In a fresh process the field stays
    // blank, and being required it must be typed for the first city.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        if (!cadastrosPaisLembrado().isEmpty())
            d.FieldByName(QStringLiteral("PAIS")).SetAsString(cadastrosPaisLembrado());
    };
    SetDataSet(cdsCidade);
}

QString TCidadeComercialDM::CamposLookupCidadeUF()
{
    return QStringLiteral("%1;%2").arg(QStringLiteral("CIDADE"), QStringLiteral("UF"));
}

QString TCidadeComercialDM::Localizar(const QString &nome, const QString &uf)
{
    cadastrosAbrir(*cdsCidade);
    // The values must come in the order of CamposLookupCidadeUF, name then state. Opening the data
    // set above lets callers search without calling OpenLookups first.
    if (!cdsCidade->Locate(CamposLookupCidadeUF(), {TVariant(nome), TVariant(uf)}, loCaseInsensitive))
        return QString();
    return cdsCidade->FieldByName(QStringLiteral("CODIGO")).AsString();
}

QString TCidadeComercialDM::GetCodigoIBGE(const QString &nome, const QString &uf)
{
    // Localizar also moves the current row, and the read below depends on that. The error is for a
    // missing city; a city registered without a code simply returns what its field holds.
    if (Localizar(nome, uf).isEmpty())
        throw EValidationError(QStringLiteral("Município \"%1/%2\" não encontrado.").arg(nome, uf));
    return cdsCidade->FieldByName(QStringLiteral("CODIGO_IBGE")).AsString();
}

QString TCidadeComercialDM::GetCodigoIBGEDoEstado(const QString &codigoIbge)
{
    // The text is not checked for digits, and one shorter than two characters comes back whole.
    return codigoIbge.isEmpty() ? QStringLiteral("0") : codigoIbge.left(2);
}

void TCidadeComercialDM::OpenLookups()
{
    cadastrosAbrir(*cdsCidade);
}

QString TCidadeComercialDM::PaisLembrado()
{
    return cadastrosPaisLembrado();
}

void TCidadeComercialDM::EsquecerPais()
{
    cadastrosPaisLembrado().clear();
}

bool TCidadeComercialUtils::CidadeBrasileira(const TField &campoPais)
{
    // A null country counts as not Brazilian and never reaches the text comparison.
    return !campoPais.IsNull() && CidadeBrasileira(campoPais.AsString());
}

bool TCidadeComercialUtils::CidadeBrasileira(const QString &pais)
{
    // The whole name is compared and only letter case is ignored: "BRASIL" matches, "Brazil" does
    // not.
    return pais.compare(QStringLiteral("Brasil"), Qt::CaseInsensitive) == 0;
}

TRamoDM::TRamoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("RamoDM"));
    cdsRamos = &AddDataSet(QStringLiteral("cdsRamos"), QStringLiteral("dspRamos"));
    TQueryDataSet &ds = *cdsRamos;
    ds.AddField(QStringLiteral("RAMO_ID"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.SetPKField(QStringLiteral("RAMO_ID"));
    ds.SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    ds.AddErrorMessage(QStringLiteral("UNQ_RAMO_DESCRICAO"), QStringLiteral("Ramo de Atividade já cadastrado!"));
    // Same pattern as for cities: posting and deleting a branch demand one right,
    // DireitoAlterarRamos.
    const auto exigirDireito = [](TDataSet &) { ComercialExigirDireito(DireitoAlterarRamos); };
    ds.BeforePost = exigirDireito;
    ds.BeforeDelete = exigirDireito;
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("RAMO_ID")).SetAsString(Guid::create()); };
    SetDataSet(cdsRamos);
}

void TRamoDM::OpenLookups()
{
    cadastrosAbrir(*cdsRamos);
}

TDmSituacaoCliente::TDmSituacaoCliente(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSituacaoCliente"));
    cdsSituacao = &AddDataSet(QStringLiteral("cdsSituacao"), QStringLiteral("dspSituacao"));
    TQueryDataSet &ds = *cdsSituacao;
    ds.AddField(QStringLiteral("SITUACAO_ID"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("SITUACAO_DESCRICAO"), TFieldType::ftString, 20)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.SetPKField(QStringLiteral("SITUACAO_ID"));
    ds.setProperty("camposLookup", QStringList{QStringLiteral("SITUACAO_DESCRICAO")});
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("SITUACAO_ID")).SetAsString(Guid::create()); };
    SetDataSet(cdsSituacao);
}

void TDmSituacaoCliente::OpenLookups()
{
    cadastrosAbrir(*cdsSituacao);
}

TDmTipoCliente::TDmTipoCliente(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmTipoCliente"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspTipoCliente"));
    TQueryDataSet &ds = *cds;
    ds.AddField(QStringLiteral("TIPO_CLIENTE_ID"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 200).SetDisplayLabel(QStringLiteral("Descrição"));
    ds.AddField(QStringLiteral("INTEGRACAO"), TFieldType::ftString, 10).SetDisplayLabel(QStringLiteral("Integração"));
    ds.SetPKField(QStringLiteral("TIPO_CLIENTE_ID"));
    ds.SetIndexFieldNames(QStringLiteral("INTEGRACAO"));
    // The rows are kept on the server only.
    ds.BeforePost = [](TDataSet &) { throw EValidationError(MensagemSomenteLeitura); };
    SetDataSet(cds);
}

void TDmTipoCliente::OpenLookups()
{
    cadastrosAbrir(*cds);
}
