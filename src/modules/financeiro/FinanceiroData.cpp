/*
 * Builds the finance module's datasets in memory and keeps the rules that an entry must meet
 * before it is stored. Entries live in cdsLanc; their attachments and cost-centre shares hang on
 * it as details, while proposed instalments wait in cdsParcelas until they are turned into
 * entries. Changes to an entry's amounts pass through two change handlers that share the flag
 * m_calculando, and a post of an entry passes the rights and validation checks first. Shares load
 * on demand, for the current entry or, when m_vencimentosDoContrato is set, for the whole list.
 * Partial settlement applies its changes to the server itself, whereas creating instalments and
 * soft delete only post them locally.
 */
#include "FinanceiroData.h"

#include "data/CamposDataSet.h"

#include "CentroCustoData.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/DataSetHelpers.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QLocale>
#include <QScopeGuard>

#include <vector>

namespace {

// Any difference between the stored and the new value of a stored entry.
bool financeiroDiferente(TDataSet &ds, const char *nome)
{
    // OldValue is the value before the pending edit, so this is meaningful for a record being
    // edited, not for a new one.
    const TField &f = CampoDe(ds, nome);
    const TVariant antes = f.OldValue();
    const TVariant agora = f.Value();
    // Null has to be handled before the text comparison: two nulls count as equal, and a null
    // against any value counts as a change, even when that value is an empty text.
    if (antes.isNullOrUnassigned() || agora.isNullOrUnassigned())
        return antes.isNullOrUnassigned() != agora.isNullOrUnassigned();
    return antes.toString() != agora.toString();
}

} // namespace

// Checks a numeric right for the company currently selected. Callers ignore any result and simply
// carry on, so a normal return means the right is granted.
void FinanceiroExigirDireito(int codigoDireito)
{
    GetAutorizacao().CheckPermission(QString::number(codigoDireito), GetParamManager().CompanyID());
}

// The order matters. criarLancamentos comes first because criarCentrosCusto attaches its dataset
// to cdsLanc, and the currency loop dereferences all four datasets it lists, so it can run only
// after the criar methods have set them.
TDmFinanceiro::TDmFinanceiro(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmFinanceiro"));
    criarLancamentos();
    criarCentrosCusto();
    criarParcelas();
    criarDespesasReceitas();
    // Money shows with its currency sign in every list of the module.
    for (TDataSet *ds :
         std::initializer_list<TDataSet *>{cdsLanc, cdsCentroCusto, cdsParcelas, cdsDespesasReceitasPorMes})
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i).DataType() == TFieldType::ftCurrency)
                FinanceiroMostrarMoeda(ds->Fields(i));
    // The attachments have a data module of their own, owned by this one; only its dataset is
    // linked to the entries, through FINANCEIRO_ID.
    FAnexo = new TDmFinanceiroAnexo(this);
    cdsLanc->AddDetail(*FAnexo->cds, &FAnexo->cds->FieldByName(QStringLiteral("FINANCEIRO_ID")));
    SetDataSet(cdsLanc);
}

// Defines the entry's fields, grid views, defaults and handlers. Fields marked read-only are
// mostly names and numbers joined from other tables; ClonarLancamento and LiquidacaoParcial both
// test that mark to decide what they may write, so changing it on a field changes what a copy
// carries.
void TDmFinanceiro::criarLancamentos()
{
    cdsLanc = &AddDataSet(QStringLiteral("cdsLanc"), QStringLiteral("dspLanc"));
    TQueryDataSet &ds = *cdsLanc;
    using T = TFieldType;
    NovoCampo(ds, "CODIGO", T::ftFixedChar, 38, "CODIGO").SetRequired(true).SetVisible(false);
    NovoCampo(ds, "NUMERO", T::ftInteger, 0, "Número").SetVisible(false);
    NovoCampo(ds, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetRequired(true).SetTag(15);
    NovoCampo(ds, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento").SetRequired(true).SetTag(15);
    NovoCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetTag(15);
    NovoCampo(ds, "MOVIMENTACAO", T::ftTimeStamp, 0, "Movimentação").SetVisible(false);
    NovoCampo(ds, "PESSOA_CODIGO", T::ftInteger, 0, "Pessoa Código").SetReadOnly(true).SetVisible(false);
    NovoCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia").SetReadOnly(true);
    NovoCampo(ds, "RAZAOSOCIAL", T::ftString, 50, "Pessoa Razão Social").SetReadOnly(true);
    NovoCampo(ds, "CGC_CPF", T::ftFixedChar, 18, "Pessoa CNPJ / CPF");
    NovoCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(ds, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    NovoCampo(ds, "VALORFINAL", T::ftCurrency, 0, "Valor Final");
    NovoCampo(ds, "CONTRATO_NUMERO", T::ftString, 20, "Contrato").SetReadOnly(true);
    NovoCampo(ds, "CLIENTE", T::ftString, 38, "CLIENTE").SetVisible(false);
    NovoCampo(ds, "CATEGORIA", T::ftString, 38, "Categoria").SetVisible(false);
    NovoCampo(ds, "VALORBRUTO", T::ftCurrency, 0, "Valor Bruto").SetRequired(true);
    NovoCampo(ds, "OBSERVACOES", T::ftMemo, 0, "Observações");
    NovoCampo(ds, "TIPO", T::ftString, 38, "Forma de Pagamento").SetVisible(false);
    NovoCampo(ds, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").SetRequired(true).SetVisible(false);
    NovoCampo(ds, "CONTA", T::ftString, 38, "Conta").SetVisible(false);
    NovoCampo(ds, "CONTA_DESCRICAO", T::ftString, 30, "Conta").SetReadOnly(true);
    NovoCampo(ds, "NF_ID", T::ftFixedChar, 38, "NF_ID").SetVisible(false);
    NovoCampo(ds, "NF_EMISSAO", T::ftTimeStamp, 0, "NF Emissão").SetTag(15);
    NovoCampo(ds, "NF_NUMERO", T::ftInteger, 0, "NF Número").SetReadOnly(true);
    NovoCampo(ds, "NF_NFSC_NUMERO", T::ftInteger, 0, "NFSC Número").SetReadOnly(true);
    NovoCampo(ds, "RECIBO", T::ftString, 38, "Recibo").SetVisible(false);
    NovoCampo(ds, "RECIBO_NUMERO", T::ftInteger, 0, "Recibo").SetReadOnly(true);
    NovoCampo(ds, "RECIBO_EMISSAO", T::ftTimeStamp, 0, "Recibo Emissão").SetReadOnly(true);
    NovoCampo(ds, "BOLETO_EMITIDO_EM", T::ftTimeStamp, 0, "Boleto Emitido").SetVisible(false);
    NovoCampo(ds, "BOLETO_IMPRESSO_EM", T::ftTimeStamp, 0, "Boleto Impresso").SetVisible(false);
    NovoCampo(ds, "EMPRESA", T::ftString, 38, "Faturar em").SetRequired(true);
    NovoCampo(ds, "CONTRATO", T::ftFixedChar, 38, "CONTRATO").SetVisible(false);
    // DESCONTO and ACRESCIMO must stay after VALOR and VALORFINAL in this list: ClonarLancamento
    // writes fields in this order and relies on these two being written last.
    NovoCampo(ds, "DESCONTO", T::ftCurrency, 0, "Desconto").SetRequired(true);
    NovoCampo(ds, "ACRESCIMO", T::ftCurrency, 0, "Acréscimo").SetRequired(true);
    NovoCampo(ds, "ENVIADO_BANCO", T::ftTimeStamp, 0, "Enviado ao Banco").SetVisible(false);
    NovoCampo(ds, "NUMERO_BANCO", T::ftString, 20, "Número do Título no Banco").SetVisible(false);
    NovoCampo(ds, "REJEITADO_BANCO", T::ftTimeStamp, 0, "Rejeitado pelo Banco").SetVisible(false);
    NovoCampo(ds, "AGENCIA_NOME", T::ftString, 70, "Agência").SetReadOnly(true);
    NovoCampo(ds, "REPRESENTANTE_NOME", T::ftString, 50, "Representante").SetReadOnly(true);
    NovoCampo(ds, "CONTATO_NOME", T::ftString, 50, "Contato").SetReadOnly(true);
    NovoCampo(ds, "GERENTE_NOME", T::ftString, 50, "Gerente").SetReadOnly(true);
    NovoCampo(ds, "FATURAR", T::ftFixedChar, 1, "FATURAR").SetVisible(false);
    NovoCampo(ds, "TIPO_DESCRICAO", T::ftString, 50, "Forma de Pagamento").SetReadOnly(true);
    NovoCampo(ds, "CHEQUE_ID", T::ftFixedChar, 38, "CHEQUE_ID").SetVisible(false);
    NovoCampo(ds, "CHEQUE_NUMERO", T::ftString, 10, "Cheque").SetVisible(false);
    NovoCampo(ds, "PI", T::ftString, 30, "PI");
    NovoCampo(ds, "GRUPO_DESCRICAO", T::ftString, 30, "Grupo").SetReadOnly(true);
    NovoCampo(ds, "SUBGRUPO_DESCRICAO", T::ftString, 30, "Subgrupo").SetReadOnly(true);
    NovoCampo(ds, "EMPRESA_FATURAMENTO", T::ftString, 50, "Empresa").SetReadOnly(true);
    NovoCampo(ds, "COMISSIONAR_AGENCIA", T::ftFixedChar, 1, "COMISSIONAR_AGENCIA").SetVisible(false);
    NovoCampo(ds, "EXCLUIDO", T::ftFixedChar, 1, "Excluído").SetTag(10);
    NovoCampo(ds, "CATEGORIA_DESCRICAO", T::ftString, 100, "Categoria").SetReadOnly(true);
    NovoCampo(ds, "CONTRATO_INICIO", T::ftTimeStamp, 0, "Contrato Início").SetReadOnly(true).SetTag(15);
    NovoCampo(ds, "CONTRATO_FIM", T::ftTimeStamp, 0, "Contrato Fim").SetReadOnly(true).SetTag(15);
    NovoCampo(ds, "DOCUMENTO", T::ftString, 10, "Documento");
    NovoCampo(ds, "NUMERO_BOLETO", T::ftInteger, 0, "Boleto").SetVisible(false);
    NovoCampo(ds, "PROTESTADO_EM", T::ftTimeStamp, 0, "Protestado").SetTag(15);
    NovoCampo(ds, "PAGAMENTO_COMISSAO_CONTATO", T::ftTimeStamp, 0, "Pagamento Comissão Contato").SetVisible(false);
    NovoCampo(ds, "ATUALIZADO_EM", T::ftTimeStamp, 0, "Alterado em").SetVisible(false);
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    // Resolves the names to field pointers, so the views can be created only after the fields
    // above exist.
    const auto view = [&ds](const char *nome, std::initializer_list<const char *> campos, bool ativa = false) {
        std::vector<TField *> fs;
        for (const char *campo : campos)
            fs.push_back(&CampoDe(ds, campo));
        ds.CreateView(QString::fromUtf8(nome), fs, ativa);
    };
    view("Contas a Receber",
         {"VENCIMENTO", "LIQUIDADO", "VALORFINAL", "NOMEFANTASIA", "RAZAOSOCIAL", "CONTA_DESCRICAO", "DESCRICAO",
          "NF_NUMERO", "NF_NFSC_NUMERO", "NF_EMISSAO", "NUMERO_BOLETO", "RECIBO_NUMERO", "CONTATO_NOME"});
    view("Contas a Pagar",
         {"VENCIMENTO", "LIQUIDADO", "VALORFINAL", "NOMEFANTASIA", "CONTA_DESCRICAO", "TIPO_DESCRICAO", "DESCRICAO",
          "CATEGORIA_DESCRICAO", "DOCUMENTO", "RECIBO_NUMERO", "CHEQUE_NUMERO"});
    // The view active at the start; the other two are left inactive until something selects them.
    view("Padrão", {"VENCIMENTO", "LIQUIDADO", "RAZAOSOCIAL", "DESCRICAO", "VALORFINAL"}, true);
    // Fills the key and the required amounts of a new entry. VENCIMENTO and MOVIMENTO are required
    // as well but get no default, so whoever inserts an entry has to supply them.
    ds.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "EMISSAO").SetAsDateTime(TDateTime::today());
        CampoDe(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
        for (const char *nome : {"VALOR", "VALORBRUTO", "DESCONTO", "ACRESCIMO"})
            CampoDe(d, nome).SetAsCurrency(TCurrency());
        // The soft-delete mark starts as the text 0, not null, because OcultarParcelasExcluidas
        // and CarregarLancamentosDaNotaFiscal compare it with exactly that text.
        CampoDe(d, "EXCLUIDO").SetAsString(QStringLiteral("0"));
        CampoDe(d, "COMISSIONAR_AGENCIA").SetAsString(QStringLiteral("1"));
    };
    // Runs for posts made by this module's own methods too, so cloning, partial settlement and
    // soft delete are subject to the same rights and checks as an edit on the screen.
    ds.BeforePost = [this](TDataSet &d) { cdsLancBeforePost(d); };
    // The amounts are tied in both directions: these three recompute VALORFINAL, and typing a
    // VALORFINAL is turned back into a discount or an addition. VALORBRUTO takes no part in it.
    for (const char *nome : {"VALOR", "DESCONTO", "ACRESCIMO"})
        CampoDe(ds, nome).OnChange = [this](TField &) { calcularValorFinal(); };
    CampoDe(ds, "VALORFINAL").OnChange = [this](TField &) { valorFinalAlterado(); };
}

// Builds the list of proposed instalments without a provider. It is created directly instead of
// through AddDataSet, and its rows become entries only in CriarLancamentosDasParcelas.
void TDmFinanceiro::criarParcelas()
{
    cdsParcelas = new TQueryDataSet(this);
    cdsParcelas->setObjectName(QStringLiteral("cdsParcelas"));
    // Proposed on the client only; an apply of the module never sends it.
    cdsParcelas->OfflineMode = true;
    TQueryDataSet &p = *cdsParcelas;
    NovoCampo(p, "VENCTO", TFieldType::ftTimeStamp, 0, "Vencimento").SetRequired(true).SetTag(15);
    NovoCampo(p, "VALOR", TFieldType::ftCurrency, 0, "Valor").SetRequired(true);
    NovoCampo(p, "VALOR_BRUTO", TFieldType::ftCurrency, 0, "Valor Bruto").SetRequired(true);
    // With no server query behind it, the dataset has to be created here from the fields just
    // defined before rows can be appended.
    p.CreateDataSet();
    p.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "VALOR").SetAsCurrency(TCurrency());
        CampoDe(d, "VALOR_BRUTO").SetAsCurrency(TCurrency());
    };
    p.BeforePost = [](TDataSet &d) {
        if (CampoDe(d, "VALOR").AsCurrency() < TCurrency() || CampoDe(d, "VALOR_BRUTO").AsCurrency() < TCurrency())
            throw EValidationError(QStringLiteral("O valor da parcela deve ser maior que zero."));
    };
}

// Sets up two read-only style queries: the overdue titles of a client per company, and expenses
// against income per month, whose period text, result and margin are worked out on the client.
void TDmFinanceiro::criarDespesasReceitas()
{
    using T = TFieldType;
    cdsClienteEmAtraso = &AddDataSet(QStringLiteral("cdsClienteEmAtraso"), QStringLiteral("dspClienteEmAtraso"));
    TQueryDataSet &a = *cdsClienteEmAtraso;
    // Both parameters must exist before CarregarTitulosEmAtraso looks them up by name.
    a.Params().CreateParam(T::ftString, QStringLiteral("PCLIENTE"));
    a.Params().CreateParam(T::ftInteger, QStringLiteral("PDIAS"));
    NovoCampo(a, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID").SetVisible(false);
    NovoCampo(a, "EMPRESA", T::ftString, 50, "Empresa");
    NovoCampo(a, "TITULOS_ATRASADOS", T::ftInteger, 0, "Títulos Atrasados");
    NovoCampo(a, "TITULOS_PROTESTADOS", T::ftInteger, 0, "Títulos Protestados");
    a.SetPKField(QStringLiteral("EMPRESA_ID"));

    cdsDespesasReceitasPorMes =
        &AddDataSet(QStringLiteral("cdsDespesasReceitasPorMes"), QStringLiteral("dspDespesasReceitasPorMes"));
    TQueryDataSet &d = *cdsDespesasReceitasPorMes;
    NovoCampo(d, "MES", T::ftSmallint, 0, "MES").SetVisible(false);
    NovoCampo(d, "ANO", T::ftSmallint, 0, "ANO").SetVisible(false);
    NovoCampo(d, "DESPESAS", T::ftCurrency, 0, "Despesas");
    NovoCampo(d, "RECEITAS", T::ftCurrency, 0, "Receitas");
    d.AddField(QStringLiteral("MES_ANO"), T::ftString, 7, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Mês"));
    d.AddField(QStringLiteral("ANO_MES"), T::ftString, 7, TFieldKind::fkCalculated).SetVisible(false);
    FinanceiroMostrarMoeda(d.AddField(QStringLiteral("RESULTADO"), T::ftCurrency, 0, TFieldKind::fkCalculated)
                               .SetDisplayLabel(QStringLiteral("Resultado")));
    TField &margem = d.AddField(QStringLiteral("MARGEM"), T::ftFloat, 0, TFieldKind::fkInternalCalc);
    margem.SetDisplayLabel(QStringLiteral("Margem"));
    // Derives the display columns of a month from MES, ANO, DESPESAS and RECEITAS.
    d.OnCalcFields = [](TDataSet &ds) {
        const int mes = int(CampoDe(ds, "MES").AsInteger());
        const int ano = int(CampoDe(ds, "ANO").AsInteger());
        // Year first and month padded to two digits, so that text order is also time order: month
        // 9 of 2001 gives 2001/09, which sorts before 2001/10. MES_ANO shows the same month as
        // 09/2001 and would not sort that way.
        CampoDe(ds, "ANO_MES").SetAsString(QStringLiteral("%1/%2").arg(ano).arg(mes, 2, 10, QLatin1Char('0')));
        CampoDe(ds, "MES_ANO").SetAsString(QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano));
        const TCurrency receitas = CampoDe(ds, "RECEITAS").AsCurrency();
        const TCurrency resultado = receitas - CampoDe(ds, "DESPESAS").AsCurrency();
        CampoDe(ds, "RESULTADO").SetAsCurrency(resultado);
        // The result as a percentage of income: income 200 and expenses 150 leave 50, a margin of
        // 25; expenses of 250 give -25. A month without income gets 0, which also avoids dividing
        // by zero.
        CampoDe(ds, "MARGEM")
            .SetAsFloat(receitas > TCurrency() ? resultado.toDouble() / receitas.toDouble() * 100.0 : 0.0);
    };
}

// Reloads the overdue titles of one client. The dataset is closed before the parameters change, so
// that Open runs the query again with the new values.
void TDmFinanceiro::CarregarTitulosEmAtraso(const QString &ClienteID)
{
    const TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("DiasNotificarClienteEmAtraso");
    TQueryDataSet &ds = *cdsClienteEmAtraso;
    ds.Close();
    // An installation without this parameter counts as 0 days.
    ds.Params()
        .ParamByName(QStringLiteral("PDIAS"))
        .SetValue(TVariant(params.HasParam(nome) ? params.GetParamValue(nome).toInt() : 0));
    ds.Params().ParamByName(QStringLiteral("PCLIENTE")).SetValue(TVariant(ClienteID));
    ds.Open();
}

// Loads the monthly totals for the given companies and period. The caller must pass at least one
// company.
void TDmFinanceiro::AbrirDespesasReceitasPorMes(const QStringList &Empresas, const QDate &DataInicio,
                                                const QDate &DataFim)
{
    Q_ASSERT(!Empresas.isEmpty());
    // Quotes are doubled because the ids end up inside a quoted SQL text. They are joined into one
    // single argument: companies A and B give 'A,B', not two arguments.
    QStringList ids;
    for (QString id : Empresas)
        ids << id.trimmed().replace(u'\'', QStringLiteral("''"));
    TQueryDataSet &ds = *cdsDespesasReceitasPorMes;
    ds.Close();
    // Without this the condition of an earlier call would stay and be combined with the new one.
    ds.ClearConditions();
    // The three values go into one call of arg, which replaces all markers at once; chained calls
    // could take a percent marker inside an id for a placeholder. Dates are passed in ISO form,
    // independent of the user's locale.
    ds.AddCondition(QStringLiteral("DESPESAS_RECEITAS_DO_PERIODO('%1', '%2', '%3')")
                        .arg(ids.join(u','), DataInicio.toString(Qt::ISODate), DataFim.toString(Qt::ISODate)));
    ds.Open();
}

// ---- values -------------------------------------------------------------------------------

void TDmFinanceiro::calcularValorFinal()
{
    // Set while either handler writes amounts, so that a write made by one does not start the
    // other.
    if (m_calculando)
        return;
    TDataSet &d = *cdsLanc;
    m_calculando = true;
    try {
        // VALOR 100, DESCONTO 10 and ACRESCIMO 5 give 95. Without the flag, writing 95 would call
        // valorFinalAlterado, which sees only the difference of 5 to VALOR and would replace the
        // pair by a discount of 5 and no addition.
        CampoDe(d, "VALORFINAL")
            .SetAsCurrency(CampoDe(d, "VALOR").AsCurrency() - CampoDe(d, "DESCONTO").AsCurrency()
                           + CampoDe(d, "ACRESCIMO").AsCurrency());
    } catch (...) {
        // The flag must be cleared on the error path as well; left set, it would silently switch
        // off both handlers for the rest of the module's life.
        m_calculando = false;
        throw;
    }
    m_calculando = false;
}

// Works back from a typed final value to the difference from VALOR, which itself is not touched.
void TDmFinanceiro::valorFinalAlterado()
{
    if (m_calculando)
        return;
    TDataSet &d = *cdsLanc;
    const TCurrency valor = CampoDe(d, "VALOR").AsCurrency();
    const TCurrency final = CampoDe(d, "VALORFINAL").AsCurrency();
    if (final == valor)
        return;
    m_calculando = true;
    try {
        // One side takes the difference and the other is zeroed. With VALOR 100, a final value of
        // 120 gives an addition of 20 and no discount; 80 gives a discount of 20 and no addition.
        CampoDe(d, "ACRESCIMO").SetAsCurrency(final > valor ? final - valor : TCurrency());
        CampoDe(d, "DESCONTO").SetAsCurrency(final < valor ? valor - final : TCurrency());
    } catch (...) {
        m_calculando = false;
        throw;
    }
    m_calculando = false;
}

// ---- checks before post -------------------------------------------------------------------

void TDmFinanceiro::VerificarPermissoes(TDataSet &d)
{
    using namespace FinanceiroDireitos;
    // Needed for any post, new or edited. Outside the finance module the right over contract
    // instalments is demanded on top of it, not instead of it.
    FinanceiroExigirDireito(AlterarLancamentos);
    const bool financeiro = ModuloAtual() == ModuloFinanceiro;
    if (!financeiro)
        FinanceiroExigirDireito(AlterarParcelasContratos);
    // The checks below compare old and new values, so a new entry needs no more than the rights
    // above.
    if (d.State() != TDataSetState::dsEdit)
        return;
    const TField &excluido = CampoDe(d, "EXCLUIDO");
    // An entry whose stored mark was null may receive its first value without the delete right;
    // changing an existing mark, in either direction, requires it.
    if (TFieldHelper::Modificado(excluido) && !excluido.OldValue().isNullOrUnassigned())
        FinanceiroExigirDireito(ExcluirLancamentos);
    // Covers setting, changing and clearing the settlement date alike.
    if (TFieldHelper::Modificado(CampoDe(d, "LIQUIDADO")))
        FinanceiroExigirDireito(AlterarLiquidacao);
    // Asked only in the finance module; a change made elsewhere is already covered by the contract
    // right. DESCONTO and ACRESCIMO need no test of their own, since changing them moves
    // VALORFINAL.
    if (financeiro
        && (TFieldHelper::Modificado(CampoDe(d, "VENCIMENTO")) || TFieldHelper::Modificado(CampoDe(d, "VALOR"))
            || TFieldHelper::Modificado(CampoDe(d, "VALORFINAL"))))
        FinanceiroExigirDireito(AlterarVencimentoEValores);
}

// Rights come first, then the content; the first rule broken throws, which keeps the record from
// being posted.
void TDmFinanceiro::cdsLancBeforePost(TDataSet &d)
{
    VerificarPermissoes(d);
    if (CampoVazio(d, "CLIENTE") && CampoVazio(d, "DESCRICAO"))
        throw EValidationError(QStringLiteral("Selecione o cliente/fornecedor ou informe uma descrição!"));
    // Compares days only: an entry issued at 10:00 and due at midnight of the same day is
    // accepted.
    if (!CampoDe(d, "EMISSAO").IsNull() && !CampoDe(d, "VENCIMENTO").IsNull()
        && CampoDe(d, "VENCIMENTO").AsDateTime().datePart() < CampoDe(d, "EMISSAO").AsDateTime().datePart())
        throw EValidationError(QStringLiteral("Data de emissão maior que o vencimento!"));
    if (!CampoDe(d, "LIQUIDADO").IsNull() && CampoVazio(d, "CONTA"))
        throw EValidationError(QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
    // Judged by the stored cheque, not by the one in the record now. The post that first links a
    // cheque may still change amounts, while removing the cheque and changing the account in one
    // post is refused.
    if (d.State() == TDataSetState::dsEdit && !CampoDe(d, "CHEQUE_ID").OldValue().isNullOrUnassigned()
        && !CampoDe(d, "CHEQUE_ID").OldValue().toString().trimmed().isEmpty()) {
        if (financeiroDiferente(d, "CONTA"))
            throw EValidationError(QStringLiteral("Não é permitido alterar a conta de lançamento com cheque emitido!"));
        // VALORFINAL is not listed because a change typed there reaches DESCONTO or ACRESCIMO
        // through its handler.
        if (financeiroDiferente(d, "VALOR") || financeiroDiferente(d, "DESCONTO")
            || financeiroDiferente(d, "ACRESCIMO"))
            throw EValidationError(QStringLiteral("Não é permitido alterar o valor de lançamento com cheque emitido!"));
    }
    // An entry of no contract bills its whole value; a contract's keeps the gross value it gave.
    if (CampoVazio(d, "CONTRATO"))
        CampoDe(d, "VALORBRUTO").SetAsCurrency(CampoDe(d, "VALOR").AsCurrency());
}

// ---- further instalments ------------------------------------------------------------------

void TDmFinanceiro::CriarParcelas(int parcelas, TPeriodicidade periodicidade)
{
    // Proposes the instalments that follow the current entry, each with the entry's full VALOR and
    // VALORBRUTO; the amount is repeated, not divided. Three instalments of an entry of 100 give
    // three rows of 100, besides the entry itself.
    TQueryDataSet &p = *cdsParcelas;
    TDataSet &l = *cdsLanc;
    p.DisableControls();
    const auto reativar = qScopeGuard([&p] { p.EnableControls(); });
    // Replaces an earlier proposal, including rows the user changed by hand. A count of zero or
    // less therefore leaves the list empty.
    p.EmptyDataSet();
    const TDateTime vencimento = CampoDe(l, "VENCIMENTO").AsDateTime();
    for (int i = 1; i <= parcelas; ++i) {
        p.Append();
        // Each date is computed from the entry's own due date and the number i, never from the
        // previous row, so an adjustment made to one date does not carry over to the next.
        CampoDe(p, "VENCTO").SetAsDateTime(TOvbDateUtils::GerarDataPeriodo(vencimento, periodicidade, i));
        CampoDe(p, "VALOR").SetAsCurrency(CampoDe(l, "VALOR").AsCurrency());
        CampoDe(p, "VALOR_BRUTO").SetAsCurrency(CampoDe(l, "VALORBRUTO").AsCurrency());
        p.Post();
    }
    p.First();
}

// Throws if the proposed instalments may not become entries. An empty list passes, also for an
// entry of a contract, since nothing would be created.
void TDmFinanceiro::ValidarCriacaoMaisParcelas()
{
    TDataSet &l = *cdsLanc;
    TQueryDataSet &p = *cdsParcelas;
    // An entry of a contract gets further instalments only through its contract's screen, whose
    // module is in contract mode.
    if (!m_vencimentosDoContrato && !CampoVazio(l, "CONTRATO") && !p.IsEmpty())
        throw EValidationError(QStringLiteral(
            "Este lançamento está vinculado a um contrato. A criação de mais parcelas deve ser feita no contrato."));
    if (p.IsEmpty() || CampoDe(l, "EMISSAO").IsNull())
        return;
    // Reduced to the day, so an instalment due on the issue date itself is accepted whatever the
    // times are.
    const QDate emissao = CampoDe(l, "EMISSAO").AsDateTime().date();
    TDataSetHelper::ForEach(p, [&] {
        const QDate vencto = CampoDe(p, "VENCTO").AsDateTime().date();
        if (vencto < emissao)
            throw EValidationError(
                QStringLiteral("A data de emissão do lançamento é maior que o vencimento da parcela. | "
                               "A emissão do lançamento (%1) deve ser menor ou igual ao vencimento da parcela (%2).")
                    .arg(CampoDe(l, "EMISSAO").DisplayText(), CampoDe(p, "VENCTO").DisplayText()));
    });
}

// Appends a copy of the current entry and leaves it in insert state: the caller adjusts it and
// posts. The fields in camposVazios are not written, so they keep what OnNewRecord gave them or
// stay null. Calculated fields are not copied.
void TDmFinanceiro::ClonarLancamento(const QStringList &camposVazios)
{
    // The names the server joins to the keys a copy keeps: a copy not yet stored shows them at
    // once (the payment method's and the category's in the contract's grid).
    static const QStringList nomesDasChaves = {
        QStringLiteral("PESSOA_CODIGO"),       QStringLiteral("NOMEFANTASIA"),
        QStringLiteral("RAZAOSOCIAL"),         QStringLiteral("CONTRATO_NUMERO"),
        QStringLiteral("CONTRATO_INICIO"),     QStringLiteral("CONTRATO_FIM"),
        QStringLiteral("CONTA_DESCRICAO"),     QStringLiteral("AGENCIA_NOME"),
        QStringLiteral("REPRESENTANTE_NOME"),  QStringLiteral("CONTATO_NOME"),
        QStringLiteral("GERENTE_NOME"),        QStringLiteral("TIPO_DESCRICAO"),
        QStringLiteral("GRUPO_DESCRICAO"),     QStringLiteral("SUBGRUPO_DESCRICAO"),
        QStringLiteral("EMPRESA_FATURAMENTO"), QStringLiteral("CATEGORIA_DESCRICAO")};
    TQueryDataSet &l = *cdsLanc;
    // The values are gathered before Append, because afterwards the same field objects refer to
    // the new, empty record.
    std::vector<std::pair<TField *, TVariant>> valores;
    for (int i = 0; i < l.FieldCount(); ++i) {
        TField &f = l.Fields(i);
        if (f.FieldKind() == TFieldKind::fkData && (!f.ReadOnly() || nomesDasChaves.contains(f.FieldName()))
            && !camposVazios.contains(f.FieldName()))
            valores.emplace_back(&f, f.Value());
    }
    l.Append();
    // The writes fire the amount handlers, and the field order makes the result come out right.
    // With VALOR 100, discount 10, addition 5 and final value 95, writing 95 first produces a
    // discount of 5; DESCONTO then makes it 10 and the final value 90, and ACRESCIMO brings it
    // back to 95.
    for (const auto &[campo, valor] : valores) {
        const bool somenteLeitura = campo->ReadOnly();
        // The joined names are read-only for users, so the mark is lifted for this one write and
        // then put back as it was.
        campo->SetReadOnly(false);
        campo->SetValue(valor);
        campo->SetReadOnly(somenteLeitura);
    }
    // The loop has overwritten the key made by OnNewRecord with the original's, so the copy needs
    // a new one before it is posted.
    CampoDe(l, "CODIGO").SetAsString(Guid::create());
}

// Turns each proposed instalment into a copy of the current entry with the same cost-centre
// shares. Everything is only posted locally; sending it to the server is left to the caller, and
// cdsParcelas is not emptied here.
void TDmFinanceiro::CriarLancamentosDasParcelas()
{
    TQueryDataSet &p = *cdsParcelas;
    if (p.IsEmpty())
        return;
    ValidarCriacaoMaisParcelas();
    // What belongs to the original alone: its receipt, invoice, settlement, notes, bank and
    // billing data and cheque. Copying CHEQUE_ID, for instance, would tie every new instalment to
    // a cheque issued for the first one.
    static const QStringList vazios = {
        QStringLiteral("RECIBO"),        QStringLiteral("RECIBO_NUMERO"),     QStringLiteral("NF_ID"),
        QStringLiteral("NF_EMISSAO"),    QStringLiteral("NF_NUMERO"),         QStringLiteral("NF_NFSC_NUMERO"),
        QStringLiteral("LIQUIDADO"),     QStringLiteral("MOVIMENTACAO"),      QStringLiteral("OBSERVACOES"),
        QStringLiteral("ENVIADO_BANCO"), QStringLiteral("NUMERO_BANCO"),      QStringLiteral("REJEITADO_BANCO"),
        QStringLiteral("NUMERO_BOLETO"), QStringLiteral("BOLETO_EMITIDO_EM"), QStringLiteral("BOLETO_IMPRESSO_EM"),
        QStringLiteral("CHEQUE_ID"),     QStringLiteral("CHEQUE_NUMERO")};
    TQueryDataSet &l = *cdsLanc;
    TQueryDataSet &cc = *cdsCentroCusto;
    // The shares of the edited entry, as amounts: every copy gets the same ones.
    if (!centrosCarregados())
        CarregarCentrosDeCusto();
    std::vector<std::pair<QString, TCurrency>> centros;
    {
        // Read through an unfiltered clone: the dataset may hold shares of other entries, so they
        // are matched by key, and the position of the visible grid is not disturbed.
        const QString codigo = CampoDe(l, "CODIGO").AsString();
        TQueryDataSet clone;
        clone.CloneCursor(cc, true);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof(); clone.Next())
            if (CampoDe(clone, "FINANCEIRO_ID").AsString() == codigo)
                centros.emplace_back(CampoDe(clone, "CENTRO_CUSTO_ID").AsString(),
                                     CampoDe(clone, "VALOR").AsCurrency());
    }
    // Every copy is made from the entry edited, not from the copy before it.
    const TBookmark origem = l.GetBookmark();
    l.DisableControls();
    cc.DisableControls();
    // Filtered on the client while the copies are made, so that the shares appended stay with
    // their new entries.
    l.SetFilterDetails(true);
    // Runs on an exception too. Detail filtering returns to what the mode requires, on for a
    // contract's due dates and off otherwise, before the controls are enabled again.
    const auto reativar = qScopeGuard([this, &l, &cc] {
        l.SetFilterDetails(m_vencimentosDoContrato);
        cc.EnableControls();
        l.EnableControls();
    });
    for (p.First(); !p.Eof(); p.Next()) {
        // Back to the original each time, because ClonarLancamento copies whichever record is
        // current and the previous turn left the cursor on its copy.
        l.GotoBookmark(origem);
        ClonarLancamento(vazios);
        CampoDe(l, "VENCIMENTO").SetValue(CampoDe(p, "VENCTO").Value());
        CampoDe(l, "VALOR").SetAsCurrency(CampoDe(p, "VALOR").AsCurrency());
        // Takes effect for an entry of a contract. Without a contract, the check before post sets
        // VALORBRUTO to VALOR again.
        CampoDe(l, "VALORBRUTO").SetAsCurrency(CampoDe(p, "VALOR_BRUTO").AsCurrency());
        // The copy brought the original's discount and addition along. Zeroing both makes
        // VALORFINAL equal to the instalment's VALOR through the change handlers.
        CampoDe(l, "DESCONTO").SetAsCurrency(TCurrency());
        CampoDe(l, "ACRESCIMO").SetAsCurrency(TCurrency());
        // Posted before its shares, so that the entry they refer to already exists.
        l.Post();
        const QString copia = CampoDe(l, "CODIGO").AsString();
        for (const auto &[centro, valor] : centros) {
            cc.Append();
            CampoDe(cc, "FINANCEIRO_ID").SetAsString(copia);
            // The change handler of this field also fills DESCRICAO, which is required; without it
            // the share could not be posted.
            CampoDe(cc, "CENTRO_CUSTO_ID").SetAsString(centro);
            CampoDe(cc, "VALOR").SetAsCurrency(valor);
            cc.Post();
        }
    }
}

// ---- partial settlement -------------------------------------------------------------------

QString TDmFinanceiro::NotaPagamentoParcial(TCurrency ValorPago, const QDate &Data)
{
    // Fixed to Brazilian format, as the text is stored in the entry's notes and must not vary with
    // the machine's settings: 1234.5 is written with a decimal comma and two places, as 1.234,50.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Pago parcialmente:") + br.toCurrencyString(ValorPago.toDouble(), QStringLiteral("R$"), 2)
           + QStringLiteral(" em ") + Data.toString(QStringLiteral("dd/MM/yyyy"));
}

// Splits an open entry in two: the entry itself keeps the unpaid remainder, and a new, settled
// entry takes the amount paid. A payment of 30 on an entry of 100 leaves 70 open and adds one of
// 30. Any discount or addition stays on the remainder.
void TDmFinanceiro::LiquidacaoParcial(TCurrency ValorPago, const QDate &Data)
{
    TQueryDataSet &l = *cdsLanc;
    if (!CampoDe(l, "LIQUIDADO").IsNull())
        throw EValidationError(QStringLiteral("Lançamento já liquidado!"));
    if (ValorPago <= TCurrency())
        throw EValidationError(QStringLiteral("O valor da liquidação parcial deve ser maior que zero."));
    // An amount equal to VALOR is refused as well, because it would leave a remainder of zero.
    if (ValorPago >= CampoDe(l, "VALOR").AsCurrency())
        throw EValidationError(
            QStringLiteral("O valor da liquidação parcial deve ser menor que o valor do lançamento."));
    // What the settled part takes over from the entry. Bank, billing and cheque fields are absent,
    // and so are DESCONTO and ACRESCIMO, which stay at the zero given by OnNewRecord.
    static const char *const copiados[] = {"EMISSAO",         "VENCIMENTO", "NOMEFANTASIA", "DESCRICAO",   "VALOR",
                                           "CONTRATO_NUMERO", "CLIENTE",    "CATEGORIA",    "OBSERVACOES", "TIPO",
                                           "MOVIMENTO",       "CONTA",      "NF_ID",        "NF_NUMERO",   "RECIBO",
                                           "RECIBO_NUMERO",   "EMPRESA",    "CONTRATO",     "DOCUMENTO"};
    try {
        l.Edit();
        // Changing VALOR also recomputes VALORFINAL. If the entry has a stored cheque, the post
        // below refuses the new amount, so such an entry cannot be settled in part.
        CampoDe(l, "VALOR").SetAsCurrency(CampoDe(l, "VALOR").AsCurrency() - ValorPago);
        CampoDe(l, "VALORBRUTO").SetAsCurrency(CampoDe(l, "VALORBRUTO").AsCurrency() - ValorPago);
        QString nota = CampoDe(l, "OBSERVACOES").AsString();
        // The new note goes after the existing ones, and the separator is added only when there is
        // something to separate.
        if (!nota.isEmpty())
            nota += u'\r';
        CampoDe(l, "OBSERVACOES").SetAsString(nota + NotaPagamentoParcial(ValorPago, Data));
        l.Post();
        // Read after the post, so the list holds the remainder's amount and the extended notes;
        // both are overwritten further down for the settled part.
        std::vector<std::pair<const char *, TVariant>> valores;
        // The joined columns (names, numbers) come back from the server with the row.
        for (const char *campo : copiados)
            if (!CampoDe(l, campo).ReadOnly())
                valores.emplace_back(campo, CampoDe(l, campo).Value());
        l.Append();
        for (const auto &[campo, valor] : valores)
            CampoDe(l, campo).SetValue(valor);
        CampoDe(l, "VALORBRUTO").SetAsCurrency(ValorPago);
        CampoDe(l, "VALOR").SetAsCurrency(ValorPago);
        // A settled entry must have an account. CONTA comes from the original, so if that has
        // none, the second post fails and the handler below undoes the first one too.
        CampoDe(l, "LIQUIDADO").SetAsDateTime(TDateTime::fromDate(Data));
        CampoDe(l, "DESCRICAO").SetAsString(CampoDe(l, "DESCRICAO").AsString() + QStringLiteral(" (pp)"));
        CampoDe(l, "OBSERVACOES").SetAsString(QStringLiteral("Pagamento parcial"));
        l.Post();
    } catch (...) {
        // An open edit or insert is dropped first; CancelUpdates then takes back what was already
        // posted, so the reduced remainder never stays without its settled counterpart.
        if (l.State() != TDataSetState::dsBrowse)
            l.Cancel();
        l.CancelUpdates();
        throw;
    }
    // The remainder and the settled part in one call: on a refusal nothing of them is stored,
    // and the screen shows the server's reason.
    int erros = 0;
    try {
        // Tolerates no error. The call applies the module's pending changes, not just these two
        // entries.
        erros = ApplyUpdates(0);
    } catch (...) {
        l.CancelUpdates();
        throw;
    }
    if (erros > 0) {
        // After a refusal the local list goes back to its stored state, and Abort keeps the caller
        // from carrying on as if the payment were recorded.
        l.CancelUpdates();
        Abort();
    }
}

// ---- soft delete --------------------------------------------------------------------------

void TDmFinanceiro::ExcluirParcelas(const QStringList &parcelas, const QString &observacao)
{
    // Asked before any entry is touched, so a missing right cannot leave a list half marked. Each
    // post asks again, together with the general right to alter entries.
    FinanceiroExigirDireito(FinanceiroDireitos::ExcluirLancamentos);
    TQueryDataSet &l = *cdsLanc;
    l.DisableControls();
    try {
        // Marks the entries as deleted instead of removing their rows. The marks are only posted
        // locally, for the caller to apply; on an error, entries already posted keep theirs until
        // the caller cancels the updates.
        for (const QString &codigo : parcelas) {
            if (!l.LocateRecordByPk(codigo))
                throw EError(QStringLiteral("Registro não encontrado: %1").arg(codigo));
            // Already deleted entries are skipped, so a repeated key does not add the note twice.
            if (CampoDe(l, "EXCLUIDO").AsString() != u"0")
                continue;
            l.Edit();
            CampoDe(l, "EXCLUIDO").SetAsString(QStringLiteral("1"));
            if (!observacao.isEmpty()) {
                const QString antes = CampoDe(l, "OBSERVACOES").AsString();
                // The reason goes in front of the older notes, unlike the note of a partial
                // payment, which goes at the end.
                CampoDe(l, "OBSERVACOES").SetAsString(observacao + QStringLiteral("\r\n") + antes);
            }
            l.Post();
        }
    } catch (...) {
        if (l.State() != TDataSetState::dsBrowse)
            l.Cancel();
        l.EnableControls();
        throw;
    }
    l.EnableControls();
}

// Hides deleted entries with a filter; the rows stay in the dataset. Only the text 0 passes, so an
// entry whose mark is null is hidden as well.
void TDmFinanceiro::OcultarParcelasExcluidas()
{
    cdsLanc->SetFilter(CampoDe(*cdsLanc, "EXCLUIDO"), fcEqual, TVariant(QStringLiteral("0")));
}

// Tells whether this edit is what makes the amount zero. In a new record any zero counts; in a
// stored one only a zero that replaces another value, so an old entry of zero can be edited
// without raising it again. Null is not zero.
bool TDmFinanceiro::CriandoOuAlterandoValorParaZero(const TField &field) const
{
    TDataSet *ds = field.DataSet();
    const bool zero = !field.IsNull() && field.AsCurrency().isZero();
    if (ds->State() == TDataSetState::dsInsert)
        return zero;
    return TFieldHelper::Modificado(field) && zero;
}

// ---- attachments ---------------------------------------------------------------------------

TDmFinanceiroAnexo::TDmFinanceiroAnexo(QObject *owner) : TCustomDM(owner)
{
    // The list of files attached to an entry. New rows get their own key here but not
    // FINANCEIRO_ID, which ties them to the entry and is the field TDmFinanceiro links on.
    setObjectName(QStringLiteral("DmFinanceiroAnexo"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspFinanceiroAnexo"));
    TQueryDataSet &a = *cds;
    using T = TFieldType;
    NovoCampo(a, "FINANCEIRO_ANEXO_ID", T::ftFixedChar, 38, "FINANCEIRO_ANEXO_ID").SetVisible(false);
    NovoCampo(a, "FINANCEIRO_ID", T::ftFixedChar, 38, "FINANCEIRO_ID").SetVisible(false);
    NovoCampo(a, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(a, "EXTENSAO", T::ftString, 10, "Extensão");
    NovoCampo(a, "DOCUMENTO", T::ftBlob, 0, "Documento").SetVisible(false);
    NovoCampo(a, "OBJETO_ID", T::ftString, 100, "Objeto").SetVisible(false);
    a.SetPKField(QStringLiteral("FINANCEIRO_ANEXO_ID"));
    a.OnNewRecord = [](TDataSet &d) { CampoDe(d, "FINANCEIRO_ANEXO_ID").SetAsString(Guid::create()); };
    SetDataSet(cds);
}

// ---- cost-centre shares --------------------------------------------------------------------

void TDmFinanceiro::criarCentrosCusto()
{
    // Builds the shares that divide an entry's VALOR among cost centres. The stored figure is the
    // amount; the percentage is derived from it and the current entry, and is never the source.
    cdsCentroCusto = &AddDataSet(QStringLiteral("cdsCentroCusto"), QStringLiteral("dspFinanceiroCentroCusto"));
    TQueryDataSet &cc = *cdsCentroCusto;
    using T = TFieldType;
    NovoCampo(cc, "FINANCEIRO_CENTRO_CUSTO_ID", T::ftFixedChar, 38, "FINANCEIRO_CENTRO_CUSTO_ID")
        .SetRequired(true)
        .SetVisible(false);
    NovoCampo(cc, "CENTRO_CUSTO_ID", T::ftFixedChar, 38, "Centro de Custo").SetRequired(true).SetVisible(false);
    NovoCampo(cc, "FINANCEIRO_ID", T::ftFixedChar, 38, "FINANCEIRO_ID").SetRequired(true).SetVisible(false);
    NovoCampo(cc, "DESCRICAO", T::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(cc, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    cc.AddField(QStringLiteral("PERCENTUAL"), T::ftFloat, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Percentual"));
    cc.SetPKField(QStringLiteral("FINANCEIRO_CENTRO_CUSTO_ID"));
    // The check before post sees only shares already loaded. If the server's unique constraint
    // catches a duplicate instead, the user reads the same message.
    cc.AddErrorMessage(QStringLiteral("UNQ_FINANCEIRO_CENTRO_CUSTO_FINANCEIRO_ID_CENTRO_CUSTO_ID"),
                       QStringLiteral("Centro de Custo já adicionado."));
    cc.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "FINANCEIRO_CENTRO_CUSTO_ID").SetAsString(Guid::create());
        CampoDe(d, "VALOR").SetAsCurrency(TCurrency());
    };
    cc.OnCalcFields = [this](TDataSet &d) {
        const TCurrency total = ValorLancamento();
        // Without a total there is nothing to divide by, so the percentage is shown empty, not as
        // zero.
        if (total.isZero() || CampoDe(d, "VALOR").IsNull())
            CampoDe(d, "PERCENTUAL").Clear();
        else
            CampoDe(d, "PERCENTUAL")
                .SetAsFloat(double(CampoDe(d, "VALOR").AsCurrency().raw()) * 100.0 / double(total.raw()));
    };
    // The centre's description comes from the cost-centre register.
    CampoDe(cc, "CENTRO_CUSTO_ID").OnChange = [this](TField &f) {
        // The cost-centre register is opened at the first change of a centre and then kept, so a
        // module that never edits shares does not load it.
        if (!m_centros) {
            m_centros = new TDmCentroCustoData(this);
            m_centros->OpenLookups();
        }
        // Clearing the centre clears the description too, so that no name remains from the
        // previous choice.
        const TVariant descricao = f.IsNull() ? TVariant::null()
                                              : m_centros->cds->Lookup(QStringLiteral("CENTRO_CUSTO_ID"), {f.Value()},
                                                                       QStringLiteral("DESCRICAO"));
        CampoDe(*cdsCentroCusto, "DESCRICAO").SetValue(descricao);
    };
    // One share per centre and entry, among the shares loaded.
    cc.BeforePost = [](TDataSet &d) {
        auto &q = static_cast<TQueryDataSet &>(d);
        const QString id = CampoDe(d, "FINANCEIRO_CENTRO_CUSTO_ID").AsString();
        const QString lanc = CampoDe(d, "FINANCEIRO_ID").AsString();
        const QString centro = CampoDe(d, "CENTRO_CUSTO_ID").AsString();
        TQueryDataSet clone;
        // Searching in a clone leaves the record being posted and its edit state alone; a move of
        // the dataset itself would disturb the post in progress.
        clone.CloneCursor(q, true);
        clone.SetFiltered(false);
        // The share's own key is excluded, otherwise editing a stored share would collide with
        // itself. The same centre in another entry is no duplicate.
        for (clone.First(); !clone.Eof(); clone.Next())
            if (CampoDe(clone, "FINANCEIRO_CENTRO_CUSTO_ID").AsString() != id
                && CampoDe(clone, "FINANCEIRO_ID").AsString() == lanc
                && CampoDe(clone, "CENTRO_CUSTO_ID").AsString() == centro)
                throw EValidationError(QStringLiteral("Centro de Custo já adicionado."));
    };
    cdsLanc->AddDetail(cc, &CampoDe(cc, "FINANCEIRO_ID"));
}

// The base of the shares is VALOR, before discount and addition, not VALORFINAL.
TCurrency TDmFinanceiro::ValorLancamento() const
{
    return CampoDe(*cdsLanc, "VALOR").AsCurrency();
}

// Converts a percentage into the amount that is stored: 12.5 on an entry of 200 writes 25. The
// share is left unposted, and one already being inserted or edited stays in that state.
void TDmFinanceiro::DefinirPercentualCentroCusto(double percentual)
{
    TQueryDataSet &cc = *cdsCentroCusto;
    if (cc.State() == TDataSetState::dsBrowse)
        cc.Edit();
    CampoDe(cc, "VALOR").SetAsCurrency(ValorLancamento().multipliedBy(percentual / 100.0));
}

// Tells only that the shares dataset is open. An open dataset without rows counts as loaded, so an
// entry without shares is not fetched again.
bool TDmFinanceiro::centrosCarregados() const
{
    return cdsCentroCusto->Active();
}

// A contract's due dates are handled as a list, so the shares of all its entries come at once;
// otherwise just those of the current entry are fetched.
void TDmFinanceiro::CarregarCentrosDeCusto()
{
    if (m_vencimentosDoContrato)
        cdsLanc->FetchAllDetails({cdsCentroCusto}, true);
    else
        cdsLanc->FetchDetail(*cdsCentroCusto);
}

// Requires at least one share when the company's parameters say so, D being checked against the
// payment parameter and C against the receipt one. Without a movement nothing is checked. Whether
// the amounts add up is left to ValidarTotalCentrosCustoComValorDoLancamento.
void TDmFinanceiro::ValidarCentroCustoObrigatorio()
{
    TDataSet &l = *cdsLanc;
    const QString movimento = CampoDe(l, "MOVIMENTO").AsString().trimmed();
    if (movimento.isEmpty())
        return;
    const TParamManager &params = GetParamManager();
    // A parameter that does not exist counts as switched off.
    const auto ligado = [&params](const QString &nome) {
        return params.HasParam(nome) && params.GetParamValue(nome).toBool();
    };
    const bool obrigatorio = (movimento == u"D" && ligado(QStringLiteral("C.CustoObrigatorioPagamento")))
                             || (movimento == u"C" && ligado(QStringLiteral("C.CustoObrigatorioRecebimento")));
    if (!obrigatorio)
        return;
    if (!centrosCarregados())
        CarregarCentrosDeCusto();
    const QString codigo = CampoDe(l, "CODIGO").AsString();
    bool algum = false;
    TQueryDataSet clone;
    // Unfiltered, so that shares loaded for other entries may be present; the key comparison picks
    // out those of this one.
    clone.CloneCursor(*cdsCentroCusto, true);
    clone.SetFiltered(false);
    for (clone.First(); !clone.Eof() && !algum; clone.Next())
        algum = CampoDe(clone, "FINANCEIRO_ID").AsString() == codigo;
    if (!algum)
        throw EValidationError(QStringLiteral("Centro de Custo é obrigatório."));
}

// The shares of an entry must add up to its VALOR exactly, with no tolerance: three shares of
// 33.33 on an entry of 100.00 sum to 99.99 and are refused.
void TDmFinanceiro::ValidarTotalCentrosCustoComValorDoLancamento()
{
    if (!centrosCarregados())
        CarregarCentrosDeCusto();
    const QString codigo = CampoDe(*cdsLanc, "CODIGO").AsString();
    TQueryDataSet clone;
    clone.CloneCursor(*cdsCentroCusto, true);
    clone.SetFiltered(false);
    TCurrency soma;
    bool algum = false;
    for (clone.First(); !clone.Eof(); clone.Next()) {
        if (CampoDe(clone, "FINANCEIRO_ID").AsString() != codigo)
            continue;
        algum = true;
        soma += CampoDe(clone, "VALOR").AsCurrency();
    }
    const TCurrency valor = ValorLancamento();
    // An entry with no shares at all passes; whether that is allowed is decided by
    // ValidarCentroCustoObrigatorio.
    if (!algum || soma == valor)
        return;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    throw EValidationError(QStringLiteral("O valor total do centro de custo %1 é diferente do valor do lançamento %2.")
                               .arg(br.toCurrencyString(soma.toDouble(), QStringLiteral("R$"), 2),
                                    br.toCurrencyString(valor.toDouble(), QStringLiteral("R$"), 2)));
}

// ---- predicates ----------------------------------------------------------------------------

bool TDmFinanceiro::AlertarSobreDistanciaEntreVencimentoELiquidacao() const
{
    // Says whether to warn that due date and settlement lie more than 30 days apart, in either
    // direction. Exactly 30 days gives no warning, 31 does.
    TDataSet &l = *cdsLanc;
    const TField &vencimento = CampoDe(l, "VENCIMENTO");
    const TField &liquidado = CampoDe(l, "LIQUIDADO");
    if (vencimento.IsNull() || liquidado.IsNull())
        return false;
    const bool novo = l.State() == TDataSetState::dsInsert;
    // A stored entry is judged only when this edit changes one of the two dates, so that later
    // edits of other fields do not repeat the warning.
    if (!novo && !financeiroDiferente(l, "VENCIMENTO") && !financeiroDiferente(l, "LIQUIDADO"))
        return false;
    const qint64 dias = vencimento.AsDateTime().date().daysTo(liquidado.AsDateTime().date());
    return dias > 30 || dias < -30;
}

// A title the bank rejected may be sent again regardless of the rest. Otherwise it must have been
// sent, still be unsettled and have received no number from the bank.
bool TDmFinanceiro::PermitirReenvioAoBanco() const
{
    TDataSet &l = *cdsLanc;
    if (!CampoDe(l, "REJEITADO_BANCO").IsNull())
        return true;
    return CampoDe(l, "LIQUIDADO").IsNull() && CampoVazio(l, "NUMERO_BANCO") && !CampoDe(l, "ENVIADO_BANCO").IsNull();
}

// ---- loaders -------------------------------------------------------------------------------

void TDmFinanceiro::CarregarLancamentosDoCheque(const QString &chequeId)
{
    // Replaces the loaded list with the entries paid by one cheque. Earlier conditions are cleared
    // first, since they would narrow the result. Soft-deleted entries are included, as EXCLUIDO is
    // not tested.
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(CampoDe(l, "CHEQUE_ID"), qcEqual, TVariant(chequeId));
    l.Open();
}

// Loads an invoice's entries without the deleted ones and returns false when there are none. Like
// the other loaders, it replaces the contents of cdsLanc.
bool TDmFinanceiro::CarregarLancamentosDaNotaFiscal(const QString &notaFiscalId)
{
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(CampoDe(l, "NF_ID"), qcEqual, TVariant(notaFiscalId));
    l.AddCondition(CampoDe(l, "EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")));
    l.Open();
    return !l.IsEmpty();
}

// Finds entries by billing slip number. The number alone is not taken as unique: the search is
// limited to movement C and to the current company.
bool TDmFinanceiro::CarregarLancamentoDoBoleto(int numeroBoleto)
{
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(CampoDe(l, "NUMERO_BOLETO"), qcEqual, TVariant(numeroBoleto));
    l.AddCondition(CampoDe(l, "MOVIMENTO"), qcEqual, TVariant(QStringLiteral("C")));
    l.AddCondition(CampoDe(l, "EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()));
    l.Open();
    return !l.IsEmpty();
}

// Gives the text shown for an amount: null becomes an empty text, while zero is shown as R$ 0,00.
QString FinanceiroTextoMoeda(const TVariant &valor)
{
    if (valor.isNullOrUnassigned())
        return QString();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const TCurrency v = valor.toCurrency();
    const bool negativo = v < TCurrency();
    // The sign is taken off so that the minus can stand before the currency sign: -1234.5 becomes
    // -R$ 1.234,50.
    const TCurrency absoluto = negativo ? TCurrency() - v : v;
    return (negativo ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + br.toString(absoluto.toDouble(), 'f', 2);
}

// Changes only how the field is shown; its value and the calculations on it stay the same.
void FinanceiroMostrarMoeda(TField &campo)
{
    campo.OnGetValueText = [](const TVariant &v) { return FinanceiroTextoMoeda(v); };
}
