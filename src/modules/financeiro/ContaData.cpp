#include "ContaData.h"

#include "FinanceiroData.h"

#include "core/Autorizacao.h"
#include "core/CNPJCPFUtils.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>

namespace {

TField &contaCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    return ds.AddField(QString::fromLatin1(nome), tipo, tamanho).SetDisplayLabel(QString::fromUtf8(rotulo));
}

TField &contaF(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

const QString contaCondicaoEmpresa = QStringLiteral("CONTA_DISPONIVEL_NA_EMPRESA");

} // namespace

TDmConta::TDmConta(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmConta"));
    using T = TFieldType;
    cdsContas = &AddDataSet(QStringLiteral("cdsContas"), QStringLiteral("dspConta"));
    TQueryDataSet &c = *cdsContas;
    contaCampo(c, "CODIGO", T::ftString, 38, "CODIGO").SetVisible(false);
    contaCampo(c, "DESCRICAO", T::ftString, 30, "Descrição").SetRequired(true);
    contaCampo(c, "CODIGOBANCO", T::ftString, 3, "Banco");
    contaCampo(c, "LAYOUT_CNAB", T::ftString, 3, "Layout CNAB").SetRequired(true);
    contaCampo(c, "AGENCIA", T::ftString, 10, "Agência");
    contaCampo(c, "CONTA", T::ftString, 10, "Número Conta");
    contaCampo(c, "DIGITOCONTA", T::ftFixedChar, 1, "Dígito");
    contaCampo(c, "CARTEIRA", T::ftString, 10, "Carteira");
    contaCampo(c, "VARIACAO_CARTEIRA", T::ftString, 10, "Variação Carteira");
    contaCampo(c, "CEDENTE_CODIGO", T::ftString, 20, "Código Beneficiário");
    contaCampo(c, "NOMECEDENTE", T::ftString, 50, "Razão Social Beneficiário");
    contaCampo(c, "ULTIMONUMEROREMESSA", T::ftInteger, 0, "Última Remessa");
    contaCampo(c, "DIAS_PROTESTO", T::ftInteger, 0, "Protesto Automático em (dias)");
    contaCampo(c, "TIPO_COBRANCA", T::ftFixedChar, 1, "Tipo de Cobrança");
    contaCampo(c, "CEDENTE_CNPJ", T::ftString, 18, "CNPJ Beneficiário");
    contaCampo(c, "EMISSAO_BOLETO", T::ftString, 1, "Emissão do Boleto").SetReadOnly(true);
    contaCampo(c, "FECHAMENTO_CAIXA", T::ftTimeStamp, 0, "Fechamento em");
    contaCampo(c, "CEDENTE_CODIGO_TRANSMISSAO", T::ftString, 20, "Código de Transmissão");
    contaCampo(c, "CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil");
    contaCampo(c, "PERMUTA", T::ftFixedChar, 1, "Permuta").SetTag(10);
    contaCampo(c, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO", T::ftFixedChar, 1,
               "Emissão de Boleto Sem Confirmação de Registro")
        .SetTag(10);
    c.SetPKField(QStringLiteral("CODIGO"));
    c.LogAtivo = true;
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    c.OnNewRecord = [](TDataSet &d) {
        contaF(d, "CODIGO").SetAsString(Guid::create());
        contaF(d, "ULTIMONUMEROREMESSA").SetAsInteger(0);
        contaF(d, "DIAS_PROTESTO").SetAsInteger(0);
        contaF(d, "LAYOUT_CNAB").SetAsString(QStringLiteral("400"));
        contaF(d, "PERMUTA").SetAsString(QStringLiteral("0"));
        contaF(d, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO").SetAsString(QStringLiteral("0"));
    };
    c.BeforePost = [](TDataSet &d) {
        if (d.State() == TDataSetState::dsInsert)
            FinanceiroExigirDireito(FinanceiroDireitosContas::AlterarContas);
        const QString cnpj = contaF(d, "CEDENTE_CNPJ").AsString().trimmed();
        if (!cnpj.isEmpty() && !TCNPJUtils::Valido(cnpj) && !TCPFUtils::Valido(cnpj))
            throw EValidationError(QStringLiteral("CNPJ ou CPF inválido."));
    };
    c.BeforeOpen = [this](TDataSet &) {
        if (!GetAutorizacao().HasPermission(QString::number(FinanceiroDireitosContas::VisualizarTodasAsContas),
                                            GetParamManager().CompanyID()))
            FiltrarContasPorEmpresa();
    };

    cdsContaPorEmpresa = &AddDataSet(QStringLiteral("cdsContaPorEmpresa"), QStringLiteral("dspContaPorEmpresa"));
    TQueryDataSet &e = *cdsContaPorEmpresa;
    contaCampo(e, "CONTA_ID", T::ftFixedChar, 38, "CONTA_ID").SetVisible(false);
    contaCampo(e, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID").SetVisible(false);
    contaCampo(e, "NOME", T::ftString, 50, "Empresa").SetReadOnly(true);
    contaCampo(e, "DISPONIVEL", T::ftFixedChar, 1, "Disponível").SetTag(10);
    contaF(e, "CONTA_ID").SetInKey(true);
    contaF(e, "EMPRESA_ID").SetInKey(true);
    e.Params().CreateParam(T::ftString, QStringLiteral("CONTA_ID"));
    e.BeforePost = [](TDataSet &) { FinanceiroExigirDireito(FinanceiroDireitosContas::AlterarContas); };
    SetDataSet(cdsContas);
}

void TDmConta::OpenLookups()
{
    if (!cdsContas->Active())
        cdsContas->Open();
}

void TDmConta::CompanyChanged(bool &Destroy)
{
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}

void TDmConta::AbrirContasPorEmpresa(const QString &conta)
{
    TQueryDataSet &e = *cdsContaPorEmpresa;
    e.Close();
    e.Params().ParamByName(QStringLiteral("CONTA_ID")).SetValue(TVariant(conta));
    e.Open();
}

void TDmConta::AtualizarDataFechamento(const QString &conta, TDateTime data)
{
    TQueryDataSet &c = *cdsContas;
    c.GetRecordByPK(TVariant(conta));
    c.Edit();
    contaF(c, "FECHAMENTO_CAIXA").SetAsDateTime(data);
    c.Post();
    c.ApplyUpdates(0);
}

void TDmConta::FiltrarContasPorEmpresa()
{
    const QString condicao = QStringLiteral("%1('%2')").arg(contaCondicaoEmpresa, GetParamManager().CompanyID());
    if (!cdsContas->Where().contains(condicao))
        cdsContas->AddCondition(condicao);
}

// ---- the per-company list -------------------------------------------------------------------

TDmContaEmpresa::TDmContaEmpresa(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmContaEmpresa"));
    cdsContaLookup = &AddDataSet(QStringLiteral("cdsContaLookup"), QStringLiteral("dspContasLookup"));
    TQueryDataSet &l = *cdsContaLookup;
    contaCampo(l, "CODIGO", TFieldType::ftString, 38, "CODIGO").SetVisible(false);
    contaCampo(l, "DESCRICAO", TFieldType::ftString, 30, "Descrição");
    contaCampo(l, "EMPRESA_ID", TFieldType::ftString, 38, "EMPRESA_ID").SetVisible(false);
    l.SetPKField(QStringLiteral("CODIGO"));
    l.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    SetDataSet(cdsContaLookup);
}

void TDmContaEmpresa::OpenLookups()
{
    if (!cdsContaLookup->Active())
        cdsContaLookup->Open();
    FiltrarContaPorEmpresa(GetParamManager().CompanyID());
}

void TDmContaEmpresa::CompanyChanged(bool &Destroy)
{
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}

void TDmContaEmpresa::FiltrarContaPorEmpresa(const QString &empresaId)
{
    TQueryDataSet &l = *cdsContaLookup;
    l.DisableControls();
    const auto reativar = qScopeGuard([&l] { l.EnableControls(); });
    l.SetFilter(contaF(l, "EMPRESA_ID"), fcEqual, TVariant(empresaId));
}

TDmContaEmpresaLookup::TDmContaEmpresaLookup(QObject *owner) : TDmContaEmpresa(owner)
{
    setObjectName(QStringLiteral("DmContaEmpresaLookup"));
    m_lookupItem.ListSource = cdsContaLookup;
    m_lookupItem.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
    m_lookupItem.ListaFixa = true;
}
