/*
 * Sets up the data sets behind the account register, the availability of each account per company,
 * and the list from which accounts are picked. The constructors attach the rules as handlers, so
 * rights, document checks and the company restriction run inside the data sets' own open and post,
 * whoever starts them. The register is restricted by a condition added before it opens, while the
 * pick list is opened first and then filtered. Both depend on the current company, so the modules
 * ask to be discarded when it changes.
 */
#include "ContaData.h"

#include "data/CamposDataSet.h"

#include "FinanceiroData.h"

#include "core/Autorizacao.h"
#include "core/CNPJCPFUtils.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>

namespace {

// Called in the text of a condition with the company id as its argument; FiltrarContasPorEmpresa
// builds the call.
const QString contaCondicaoEmpresa = QStringLiteral("CONTA_DISPONIVEL_NA_EMPRESA");

} // namespace

TDmConta::TDmConta(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmConta"));
    using T = TFieldType;
    cdsContas = &AddDataSet(QStringLiteral("cdsContas"), QStringLiteral("dspConta"));
    TQueryDataSet &c = *cdsContas;
    NovoCampo(c, "CODIGO", T::ftString, 38, "CODIGO").SetVisible(false);
    NovoCampo(c, "DESCRICAO", T::ftString, 30, "Descrição").SetRequired(true);
    NovoCampo(c, "CODIGOBANCO", T::ftString, 3, "Banco");
    NovoCampo(c, "LAYOUT_CNAB", T::ftString, 3, "Layout CNAB").SetRequired(true);
    NovoCampo(c, "AGENCIA", T::ftString, 10, "Agência");
    NovoCampo(c, "CONTA", T::ftString, 10, "Número Conta");
    NovoCampo(c, "DIGITOCONTA", T::ftFixedChar, 1, "Dígito");
    NovoCampo(c, "CARTEIRA", T::ftString, 10, "Carteira");
    NovoCampo(c, "VARIACAO_CARTEIRA", T::ftString, 10, "Variação Carteira");
    NovoCampo(c, "CEDENTE_CODIGO", T::ftString, 20, "Código Beneficiário");
    NovoCampo(c, "NOMECEDENTE", T::ftString, 50, "Razão Social Beneficiário");
    NovoCampo(c, "ULTIMONUMEROREMESSA", T::ftInteger, 0, "Última Remessa");
    NovoCampo(c, "DIAS_PROTESTO", T::ftInteger, 0, "Protesto Automático em (dias)");
    NovoCampo(c, "TIPO_COBRANCA", T::ftFixedChar, 1, "Tipo de Cobrança");
    NovoCampo(c, "CEDENTE_CNPJ", T::ftString, 18, "CNPJ Beneficiário");
    NovoCampo(c, "EMISSAO_BOLETO", T::ftString, 1, "Emissão do Boleto").SetReadOnly(true);
    NovoCampo(c, "FECHAMENTO_CAIXA", T::ftTimeStamp, 0, "Fechamento em");
    NovoCampo(c, "CEDENTE_CODIGO_TRANSMISSAO", T::ftString, 20, "Código de Transmissão");
    NovoCampo(c, "CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil");
    NovoCampo(c, "PERMUTA", T::ftFixedChar, 1, "Permuta").SetTag(10);
    NovoCampo(c, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO", T::ftFixedChar, 1,
              "Emissão de Boleto Sem Confirmação de Registro")
        .SetTag(10);
    c.SetPKField(QStringLiteral("CODIGO"));
    c.LogAtivo = true;
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    // The key is made here, so a new account has its CODIGO before it is posted. The two counters
    // start at 0 and both flags at "0", so none of them begins null.
    c.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "ULTIMONUMEROREMESSA").SetAsInteger(0);
        CampoDe(d, "DIAS_PROTESTO").SetAsInteger(0);
        CampoDe(d, "LAYOUT_CNAB").SetAsString(QStringLiteral("400"));
        CampoDe(d, "PERMUTA").SetAsString(QStringLiteral("0"));
        CampoDe(d, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO").SetAsString(QStringLiteral("0"));
    };
    // Only an insert asks for the right here. An edit goes straight to the document check, and
    // that includes the edit made by AtualizarDataFechamento.
    c.BeforePost = [](TDataSet &d) {
        if (d.State() == TDataSetState::dsInsert)
            FinanceiroExigirDireito(FinanceiroDireitosContas::AlterarContas);
        // The holder may be a company or a person, so the number is refused only when it fails
        // both checks. A blank one, or one of spaces alone, passes.
        const QString cnpj = CampoDe(d, "CEDENTE_CNPJ").AsString().trimmed();
        if (!cnpj.isEmpty() && !TCNPJUtils::Valido(cnpj) && !TCPFUtils::Valido(cnpj))
            throw EValidationError(QStringLiteral("CNPJ ou CPF inválido."));
    };
    // Runs on each opening, so the right is judged for the company current at that moment. The
    // condition has to be in place before the query goes out, which is why this is not done after
    // the opening.
    c.BeforeOpen = [this](TDataSet &) {
        if (!GetAutorizacao().HasPermission(QString::number(FinanceiroDireitosContas::VisualizarTodasAsContas),
                                            GetParamManager().CompanyID()))
            FiltrarContasPorEmpresa();
    };

    cdsContaPorEmpresa = &AddDataSet(QStringLiteral("cdsContaPorEmpresa"), QStringLiteral("dspContaPorEmpresa"));
    TQueryDataSet &e = *cdsContaPorEmpresa;
    NovoCampo(e, "CONTA_ID", T::ftFixedChar, 38, "CONTA_ID").SetVisible(false);
    NovoCampo(e, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID").SetVisible(false);
    NovoCampo(e, "NOME", T::ftString, 50, "Empresa").SetReadOnly(true);
    NovoCampo(e, "DISPONIVEL", T::ftFixedChar, 1, "Disponível").SetTag(10);
    // An account repeats for each company and a company for each account; only the pair identifies
    // a row.
    CampoDe(e, "CONTA_ID").SetInKey(true);
    CampoDe(e, "EMPRESA_ID").SetInKey(true);
    // Has no value until AbrirContasPorEmpresa sets it, so open this data set through that method.
    e.Params().CreateParam(T::ftString, QStringLiteral("CONTA_ID"));
    // Unlike the register, this asks for the right on edits as well as inserts: changing
    // DISPONIVEL on an existing row is an edit.
    e.BeforePost = [](TDataSet &) { FinanceiroExigirDireito(FinanceiroDireitosContas::AlterarContas); };
    SetDataSet(cdsContas);
}

// An open register is left as it is, so repeated calls neither reload it nor lose its position.
void TDmConta::OpenLookups()
{
    if (!cdsContas->Active())
        cdsContas->Open();
}

// Destroy is set after the inherited call, so the answer is true whatever the base class put
// there. The register may carry a condition naming the former company, and FiltrarContasPorEmpresa
// would add the new one beside it instead of replacing it.
void TDmConta::CompanyChanged(bool &Destroy)
{
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}

// The parameter is changed while the data set is closed; the opening that follows brings the rows
// of the new account.
void TDmConta::AbrirContasPorEmpresa(const QString &conta)
{
    TQueryDataSet &e = *cdsContaPorEmpresa;
    e.Close();
    e.Params().ParamByName(QStringLiteral("CONTA_ID")).SetValue(TVariant(conta));
    e.Open();
}

// The edit falls on the record that is current after GetRecordByPK, so conta must be the key of an
// existing account. Post runs BeforePost, so an account stored with an invalid CEDENTE_CNPJ raises
// EValidationError here and its closing date is not applied.
void TDmConta::AtualizarDataFechamento(const QString &conta, TDateTime data)
{
    TQueryDataSet &c = *cdsContas;
    c.GetRecordByPK(TVariant(conta));
    c.Edit();
    CampoDe(c, "FECHAMENTO_CAIXA").SetAsDateTime(data);
    c.Post();
    c.ApplyUpdates(0);
}

void TDmConta::FiltrarContasPorEmpresa()
{
    // For a company id X the text is CONTA_DISPONIVEL_NA_EMPRESA('X'). BeforeOpen comes here on
    // every opening, so the search in Where keeps the same condition from piling up.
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
    NovoCampo(l, "CODIGO", TFieldType::ftString, 38, "CODIGO").SetVisible(false);
    NovoCampo(l, "DESCRICAO", TFieldType::ftString, 30, "Descrição");
    NovoCampo(l, "EMPRESA_ID", TFieldType::ftString, 38, "EMPRESA_ID").SetVisible(false);
    // An account available in two companies comes in two rows with the same CODIGO. The key is
    // unique only once FiltrarContaPorEmpresa has left a single company.
    l.SetPKField(QStringLiteral("CODIGO"));
    l.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    SetDataSet(cdsContaLookup);
}

void TDmContaEmpresa::OpenLookups()
{
    if (!cdsContaLookup->Active())
        cdsContaLookup->Open();
    // Applied even when the list was already open, so a filter set for another company gives way
    // to the current one.
    FiltrarContaPorEmpresa(GetParamManager().CompanyID());
}

void TDmContaEmpresa::CompanyChanged(bool &Destroy)
{
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}

// Changes the filter without reopening the data set. The guard enables the controls again on
// leaving, also when SetFilter raises.
void TDmContaEmpresa::FiltrarContaPorEmpresa(const QString &empresaId)
{
    TQueryDataSet &l = *cdsContaLookup;
    l.DisableControls();
    const auto reativar = qScopeGuard([&l] { l.EnableControls(); });
    l.SetFilter(CampoDe(l, "EMPRESA_ID"), fcEqual, TVariant(empresaId));
}

TDmContaEmpresaLookup::TDmContaEmpresaLookup(QObject *owner) : TDmContaEmpresa(owner)
{
    // The base constructor has already run, so cdsContaLookup exists when it becomes the list
    // source; the object name set there is replaced here.
    setObjectName(QStringLiteral("DmContaEmpresaLookup"));
    m_lookupItem.ListSource = cdsContaLookup;
    m_lookupItem.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
    m_lookupItem.ListaFixa = true;
}
