#include "FinanceiroData.h"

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

TField &financeiroCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho).SetDisplayLabel(QString::fromUtf8(rotulo));
    if (tipo == TFieldType::ftCurrency)
        FinanceiroMostrarMoeda(f);
    return f;
}

TField &financeiroF(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

bool financeiroVazio(TDataSet &ds, const char *nome)
{
    const TField &f = financeiroF(ds, nome);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// Any difference between the stored and the new value of a stored entry.
bool financeiroDiferente(TDataSet &ds, const char *nome)
{
    const TField &f = financeiroF(ds, nome);
    const TVariant antes = f.OldValue();
    const TVariant agora = f.Value();
    if (antes.isNullOrUnassigned() || agora.isNullOrUnassigned())
        return antes.isNullOrUnassigned() != agora.isNullOrUnassigned();
    return antes.toString() != agora.toString();
}

} // namespace

void FinanceiroExigirDireito(int codigoDireito)
{
    GetAutorizacao().CheckPermission(QString::number(codigoDireito), GetParamManager().CompanyID());
}

TDmFinanceiro::TDmFinanceiro(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmFinanceiro"));
    criarLancamentos();
    criarCentrosCusto();
    criarParcelas();
    criarDespesasReceitas();
    FAnexo = new TDmFinanceiroAnexo(this);
    cdsLanc->AddDetail(*FAnexo->cds, &FAnexo->cds->FieldByName(QStringLiteral("FINANCEIRO_ID")));
    SetDataSet(cdsLanc);
}

void TDmFinanceiro::criarLancamentos()
{
    cdsLanc = &AddDataSet(QStringLiteral("cdsLanc"), QStringLiteral("dspLanc"));
    TQueryDataSet &ds = *cdsLanc;
    using T = TFieldType;
    financeiroCampo(ds, "CODIGO", T::ftFixedChar, 38, "CODIGO").SetRequired(true).SetVisible(false);
    financeiroCampo(ds, "NUMERO", T::ftInteger, 0, "Número").SetVisible(false);
    financeiroCampo(ds, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetRequired(true).SetTag(15);
    financeiroCampo(ds, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento").SetRequired(true).SetTag(15);
    financeiroCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetTag(15);
    financeiroCampo(ds, "MOVIMENTACAO", T::ftTimeStamp, 0, "Movimentação").SetVisible(false);
    financeiroCampo(ds, "PESSOA_CODIGO", T::ftInteger, 0, "Pessoa Código").SetReadOnly(true).SetVisible(false);
    financeiroCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia").SetReadOnly(true);
    financeiroCampo(ds, "RAZAOSOCIAL", T::ftString, 50, "Pessoa Razão Social").SetReadOnly(true);
    financeiroCampo(ds, "CGC_CPF", T::ftFixedChar, 18, "Pessoa CNPJ / CPF");
    financeiroCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    financeiroCampo(ds, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    financeiroCampo(ds, "VALORFINAL", T::ftCurrency, 0, "Valor Final");
    financeiroCampo(ds, "CONTRATO_NUMERO", T::ftString, 20, "Contrato").SetReadOnly(true);
    financeiroCampo(ds, "CLIENTE", T::ftString, 38, "CLIENTE").SetVisible(false);
    financeiroCampo(ds, "CATEGORIA", T::ftString, 38, "Categoria").SetVisible(false);
    financeiroCampo(ds, "VALORBRUTO", T::ftCurrency, 0, "Valor Bruto").SetRequired(true);
    financeiroCampo(ds, "OBSERVACOES", T::ftMemo, 0, "Observações");
    financeiroCampo(ds, "TIPO", T::ftString, 38, "Forma de Pagamento").SetVisible(false);
    financeiroCampo(ds, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").SetRequired(true).SetVisible(false);
    financeiroCampo(ds, "CONTA", T::ftString, 38, "Conta").SetVisible(false);
    financeiroCampo(ds, "CONTA_DESCRICAO", T::ftString, 30, "Conta").SetReadOnly(true);
    financeiroCampo(ds, "NF_ID", T::ftFixedChar, 38, "NF_ID").SetVisible(false);
    financeiroCampo(ds, "NF_EMISSAO", T::ftTimeStamp, 0, "NF Emissão").SetTag(15);
    financeiroCampo(ds, "NF_NUMERO", T::ftInteger, 0, "NF Número").SetReadOnly(true);
    financeiroCampo(ds, "NF_NFSC_NUMERO", T::ftInteger, 0, "NFSC Número").SetReadOnly(true);
    financeiroCampo(ds, "RECIBO", T::ftString, 38, "Recibo").SetVisible(false);
    financeiroCampo(ds, "RECIBO_NUMERO", T::ftInteger, 0, "Recibo").SetReadOnly(true);
    financeiroCampo(ds, "RECIBO_EMISSAO", T::ftTimeStamp, 0, "Recibo Emissão").SetReadOnly(true);
    financeiroCampo(ds, "BOLETO_EMITIDO_EM", T::ftTimeStamp, 0, "Boleto Emitido").SetVisible(false);
    financeiroCampo(ds, "BOLETO_IMPRESSO_EM", T::ftTimeStamp, 0, "Boleto Impresso").SetVisible(false);
    financeiroCampo(ds, "EMPRESA", T::ftString, 38, "Faturar em").SetRequired(true);
    financeiroCampo(ds, "CONTRATO", T::ftFixedChar, 38, "CONTRATO").SetVisible(false);
    financeiroCampo(ds, "DESCONTO", T::ftCurrency, 0, "Desconto").SetRequired(true);
    financeiroCampo(ds, "ACRESCIMO", T::ftCurrency, 0, "Acréscimo").SetRequired(true);
    financeiroCampo(ds, "ENVIADO_BANCO", T::ftTimeStamp, 0, "Enviado ao Banco").SetVisible(false);
    financeiroCampo(ds, "NUMERO_BANCO", T::ftString, 20, "Número do Título no Banco").SetVisible(false);
    financeiroCampo(ds, "REJEITADO_BANCO", T::ftTimeStamp, 0, "Rejeitado pelo Banco").SetVisible(false);
    financeiroCampo(ds, "AGENCIA_NOME", T::ftString, 70, "Agência").SetReadOnly(true);
    financeiroCampo(ds, "REPRESENTANTE_NOME", T::ftString, 50, "Representante").SetReadOnly(true);
    financeiroCampo(ds, "CONTATO_NOME", T::ftString, 50, "Contato").SetReadOnly(true);
    financeiroCampo(ds, "GERENTE_NOME", T::ftString, 50, "Gerente").SetReadOnly(true);
    financeiroCampo(ds, "FATURAR", T::ftFixedChar, 1, "FATURAR").SetVisible(false);
    financeiroCampo(ds, "TIPO_DESCRICAO", T::ftString, 50, "Forma de Pagamento").SetReadOnly(true);
    financeiroCampo(ds, "CHEQUE_ID", T::ftFixedChar, 38, "CHEQUE_ID").SetVisible(false);
    financeiroCampo(ds, "CHEQUE_NUMERO", T::ftString, 10, "Cheque").SetVisible(false);
    financeiroCampo(ds, "PI", T::ftString, 30, "PI");
    financeiroCampo(ds, "GRUPO_DESCRICAO", T::ftString, 30, "Grupo").SetReadOnly(true);
    financeiroCampo(ds, "SUBGRUPO_DESCRICAO", T::ftString, 30, "Subgrupo").SetReadOnly(true);
    financeiroCampo(ds, "EMPRESA_FATURAMENTO", T::ftString, 50, "Empresa").SetReadOnly(true);
    financeiroCampo(ds, "COMISSIONAR_AGENCIA", T::ftFixedChar, 1, "COMISSIONAR_AGENCIA").SetVisible(false);
    financeiroCampo(ds, "EXCLUIDO", T::ftFixedChar, 1, "Excluído").SetTag(10);
    financeiroCampo(ds, "CATEGORIA_DESCRICAO", T::ftString, 100, "Categoria").SetReadOnly(true);
    financeiroCampo(ds, "CONTRATO_INICIO", T::ftTimeStamp, 0, "Contrato Início").SetReadOnly(true).SetTag(15);
    financeiroCampo(ds, "CONTRATO_FIM", T::ftTimeStamp, 0, "Contrato Fim").SetReadOnly(true).SetTag(15);
    financeiroCampo(ds, "DOCUMENTO", T::ftString, 10, "Documento");
    financeiroCampo(ds, "NUMERO_BOLETO", T::ftInteger, 0, "Boleto").SetVisible(false);
    financeiroCampo(ds, "PROTESTADO_EM", T::ftTimeStamp, 0, "Protestado").SetTag(15);
    financeiroCampo(ds, "PAGAMENTO_COMISSAO_CONTATO", T::ftTimeStamp, 0, "Pagamento Comissão Contato")
        .SetVisible(false);
    financeiroCampo(ds, "ATUALIZADO_EM", T::ftTimeStamp, 0, "Alterado em").SetVisible(false);
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    const auto view = [&ds](const char *nome, std::initializer_list<const char *> campos, bool ativa = false) {
        std::vector<TField *> fs;
        for (const char *campo : campos)
            fs.push_back(&financeiroF(ds, campo));
        ds.CreateView(QString::fromUtf8(nome), fs, ativa);
    };
    view("Contas a Receber",
         {"VENCIMENTO", "LIQUIDADO", "VALORFINAL", "NOMEFANTASIA", "RAZAOSOCIAL", "CONTA_DESCRICAO", "DESCRICAO",
          "NF_NUMERO", "NF_NFSC_NUMERO", "NF_EMISSAO", "NUMERO_BOLETO", "RECIBO_NUMERO", "CONTATO_NOME"});
    view("Contas a Pagar",
         {"VENCIMENTO", "LIQUIDADO", "VALORFINAL", "NOMEFANTASIA", "CONTA_DESCRICAO", "TIPO_DESCRICAO", "DESCRICAO",
          "CATEGORIA_DESCRICAO", "DOCUMENTO", "RECIBO_NUMERO", "CHEQUE_NUMERO"});
    view("Padrão", {"VENCIMENTO", "LIQUIDADO", "RAZAOSOCIAL", "DESCRICAO", "VALORFINAL"}, true);
    ds.OnNewRecord = [](TDataSet &d) {
        financeiroF(d, "CODIGO").SetAsString(Guid::create());
        financeiroF(d, "EMISSAO").SetAsDateTime(TDateTime::today());
        financeiroF(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
        for (const char *nome : {"VALOR", "VALORBRUTO", "DESCONTO", "ACRESCIMO"})
            financeiroF(d, nome).SetAsCurrency(TCurrency());
        financeiroF(d, "EXCLUIDO").SetAsString(QStringLiteral("0"));
        financeiroF(d, "COMISSIONAR_AGENCIA").SetAsString(QStringLiteral("1"));
    };
    ds.BeforePost = [this](TDataSet &d) { cdsLancBeforePost(d); };
    for (const char *nome : {"VALOR", "DESCONTO", "ACRESCIMO"})
        financeiroF(ds, nome).OnChange = [this](TField &) { calcularValorFinal(); };
    financeiroF(ds, "VALORFINAL").OnChange = [this](TField &) { valorFinalAlterado(); };
}

void TDmFinanceiro::criarParcelas()
{
    cdsParcelas = new TQueryDataSet(this);
    cdsParcelas->setObjectName(QStringLiteral("cdsParcelas"));
    // Proposed on the client only; an apply of the module never sends it.
    cdsParcelas->OfflineMode = true;
    TQueryDataSet &p = *cdsParcelas;
    financeiroCampo(p, "VENCTO", TFieldType::ftTimeStamp, 0, "Vencimento").SetRequired(true).SetTag(15);
    financeiroCampo(p, "VALOR", TFieldType::ftCurrency, 0, "Valor").SetRequired(true);
    financeiroCampo(p, "VALOR_BRUTO", TFieldType::ftCurrency, 0, "Valor Bruto").SetRequired(true);
    p.CreateDataSet();
    p.OnNewRecord = [](TDataSet &d) {
        financeiroF(d, "VALOR").SetAsCurrency(TCurrency());
        financeiroF(d, "VALOR_BRUTO").SetAsCurrency(TCurrency());
    };
    p.BeforePost = [](TDataSet &d) {
        if (financeiroF(d, "VALOR").AsCurrency() < TCurrency()
            || financeiroF(d, "VALOR_BRUTO").AsCurrency() < TCurrency())
            throw EValidationError(QStringLiteral("O valor da parcela deve ser maior que zero."));
    };
}

void TDmFinanceiro::criarDespesasReceitas()
{
    using T = TFieldType;
    cdsClienteEmAtraso = &AddDataSet(QStringLiteral("cdsClienteEmAtraso"), QStringLiteral("dspClienteEmAtraso"));
    TQueryDataSet &a = *cdsClienteEmAtraso;
    a.Params().CreateParam(T::ftString, QStringLiteral("PCLIENTE"));
    a.Params().CreateParam(T::ftInteger, QStringLiteral("PDIAS"));
    financeiroCampo(a, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID").SetVisible(false);
    financeiroCampo(a, "EMPRESA", T::ftString, 50, "Empresa");
    financeiroCampo(a, "TITULOS_ATRASADOS", T::ftInteger, 0, "Títulos Atrasados");
    financeiroCampo(a, "TITULOS_PROTESTADOS", T::ftInteger, 0, "Títulos Protestados");
    a.SetPKField(QStringLiteral("EMPRESA_ID"));

    cdsDespesasReceitasPorMes =
        &AddDataSet(QStringLiteral("cdsDespesasReceitasPorMes"), QStringLiteral("dspDespesasReceitasPorMes"));
    TQueryDataSet &d = *cdsDespesasReceitasPorMes;
    financeiroCampo(d, "MES", T::ftSmallint, 0, "MES").SetVisible(false);
    financeiroCampo(d, "ANO", T::ftSmallint, 0, "ANO").SetVisible(false);
    financeiroCampo(d, "DESPESAS", T::ftCurrency, 0, "Despesas");
    financeiroCampo(d, "RECEITAS", T::ftCurrency, 0, "Receitas");
    d.AddField(QStringLiteral("MES_ANO"), T::ftString, 7, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Mês"));
    d.AddField(QStringLiteral("ANO_MES"), T::ftString, 7, TFieldKind::fkCalculated).SetVisible(false);
    FinanceiroMostrarMoeda(d.AddField(QStringLiteral("RESULTADO"), T::ftCurrency, 0, TFieldKind::fkCalculated)
                               .SetDisplayLabel(QStringLiteral("Resultado")));
    TField &margem = d.AddField(QStringLiteral("MARGEM"), T::ftFloat, 0, TFieldKind::fkInternalCalc);
    margem.SetDisplayLabel(QStringLiteral("Margem"));
    d.OnCalcFields = [](TDataSet &ds) {
        const int mes = int(financeiroF(ds, "MES").AsInteger());
        const int ano = int(financeiroF(ds, "ANO").AsInteger());
        financeiroF(ds, "ANO_MES").SetAsString(QStringLiteral("%1/%2").arg(ano).arg(mes, 2, 10, QLatin1Char('0')));
        financeiroF(ds, "MES_ANO").SetAsString(QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano));
        const TCurrency receitas = financeiroF(ds, "RECEITAS").AsCurrency();
        const TCurrency resultado = receitas - financeiroF(ds, "DESPESAS").AsCurrency();
        financeiroF(ds, "RESULTADO").SetAsCurrency(resultado);
        financeiroF(ds, "MARGEM")
            .SetAsFloat(receitas > TCurrency() ? resultado.toDouble() / receitas.toDouble() * 100.0 : 0.0);
    };
}

void TDmFinanceiro::CarregarTitulosEmAtraso(const QString &ClienteID)
{
    const TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("DiasNotificarClienteEmAtraso");
    TQueryDataSet &ds = *cdsClienteEmAtraso;
    ds.Close();
    ds.Params()
        .ParamByName(QStringLiteral("PDIAS"))
        .SetValue(TVariant(params.HasParam(nome) ? params.GetParamValue(nome).toInt() : 0));
    ds.Params().ParamByName(QStringLiteral("PCLIENTE")).SetValue(TVariant(ClienteID));
    ds.Open();
}

void TDmFinanceiro::AbrirDespesasReceitasPorMes(const QStringList &Empresas, const QDate &DataInicio,
                                                const QDate &DataFim)
{
    Q_ASSERT(!Empresas.isEmpty());
    QStringList ids;
    for (QString id : Empresas)
        ids << id.trimmed().replace(u'\'', QStringLiteral("''"));
    TQueryDataSet &ds = *cdsDespesasReceitasPorMes;
    ds.Close();
    ds.ClearConditions();
    ds.AddCondition(QStringLiteral("DESPESAS_RECEITAS_DO_PERIODO('%1', '%2', '%3')")
                        .arg(ids.join(u','), DataInicio.toString(Qt::ISODate), DataFim.toString(Qt::ISODate)));
    ds.Open();
}

// ---- values -------------------------------------------------------------------------------

void TDmFinanceiro::calcularValorFinal()
{
    if (m_calculando)
        return;
    TDataSet &d = *cdsLanc;
    m_calculando = true;
    try {
        financeiroF(d, "VALORFINAL")
            .SetAsCurrency(financeiroF(d, "VALOR").AsCurrency() - financeiroF(d, "DESCONTO").AsCurrency()
                           + financeiroF(d, "ACRESCIMO").AsCurrency());
    } catch (...) {
        m_calculando = false;
        throw;
    }
    m_calculando = false;
}

void TDmFinanceiro::valorFinalAlterado()
{
    if (m_calculando)
        return;
    TDataSet &d = *cdsLanc;
    const TCurrency valor = financeiroF(d, "VALOR").AsCurrency();
    const TCurrency final = financeiroF(d, "VALORFINAL").AsCurrency();
    if (final == valor)
        return;
    m_calculando = true;
    try {
        financeiroF(d, "ACRESCIMO").SetAsCurrency(final > valor ? final - valor : TCurrency());
        financeiroF(d, "DESCONTO").SetAsCurrency(final < valor ? valor - final : TCurrency());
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
    FinanceiroExigirDireito(AlterarLancamentos);
    const bool financeiro = ModuloAtual() == ModuloFinanceiro;
    if (!financeiro)
        FinanceiroExigirDireito(AlterarParcelasContratos);
    if (d.State() != TDataSetState::dsEdit)
        return;
    const TField &excluido = financeiroF(d, "EXCLUIDO");
    if (TFieldHelper::Modificado(excluido) && !excluido.OldValue().isNullOrUnassigned())
        FinanceiroExigirDireito(ExcluirLancamentos);
    if (TFieldHelper::Modificado(financeiroF(d, "LIQUIDADO")))
        FinanceiroExigirDireito(AlterarLiquidacao);
    if (financeiro
        && (TFieldHelper::Modificado(financeiroF(d, "VENCIMENTO")) || TFieldHelper::Modificado(financeiroF(d, "VALOR"))
            || TFieldHelper::Modificado(financeiroF(d, "VALORFINAL"))))
        FinanceiroExigirDireito(AlterarVencimentoEValores);
}

void TDmFinanceiro::cdsLancBeforePost(TDataSet &d)
{
    VerificarPermissoes(d);
    if (financeiroVazio(d, "CLIENTE") && financeiroVazio(d, "DESCRICAO"))
        throw EValidationError(QStringLiteral("Selecione o cliente/fornecedor ou informe uma descrição!"));
    if (!financeiroF(d, "EMISSAO").IsNull() && !financeiroF(d, "VENCIMENTO").IsNull()
        && financeiroF(d, "VENCIMENTO").AsDateTime().datePart() < financeiroF(d, "EMISSAO").AsDateTime().datePart())
        throw EValidationError(QStringLiteral("Data de emissão maior que o vencimento!"));
    if (!financeiroF(d, "LIQUIDADO").IsNull() && financeiroVazio(d, "CONTA"))
        throw EValidationError(QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
    if (d.State() == TDataSetState::dsEdit && !financeiroF(d, "CHEQUE_ID").OldValue().isNullOrUnassigned()
        && !financeiroF(d, "CHEQUE_ID").OldValue().toString().trimmed().isEmpty()) {
        if (financeiroDiferente(d, "CONTA"))
            throw EValidationError(QStringLiteral("Não é permitido alterar a conta de lançamento com cheque emitido!"));
        if (financeiroDiferente(d, "VALOR") || financeiroDiferente(d, "DESCONTO")
            || financeiroDiferente(d, "ACRESCIMO"))
            throw EValidationError(QStringLiteral("Não é permitido alterar o valor de lançamento com cheque emitido!"));
    }
    // An entry of no contract bills its whole value; a contract's keeps the gross value it gave.
    if (financeiroVazio(d, "CONTRATO"))
        financeiroF(d, "VALORBRUTO").SetAsCurrency(financeiroF(d, "VALOR").AsCurrency());
}

// ---- further instalments ------------------------------------------------------------------

void TDmFinanceiro::CriarParcelas(int parcelas, TPeriodicidade periodicidade)
{
    TQueryDataSet &p = *cdsParcelas;
    TDataSet &l = *cdsLanc;
    p.DisableControls();
    const auto reativar = qScopeGuard([&p] { p.EnableControls(); });
    p.EmptyDataSet();
    const TDateTime vencimento = financeiroF(l, "VENCIMENTO").AsDateTime();
    for (int i = 1; i <= parcelas; ++i) {
        p.Append();
        financeiroF(p, "VENCTO").SetAsDateTime(TOvbDateUtils::GerarDataPeriodo(vencimento, periodicidade, i));
        financeiroF(p, "VALOR").SetAsCurrency(financeiroF(l, "VALOR").AsCurrency());
        financeiroF(p, "VALOR_BRUTO").SetAsCurrency(financeiroF(l, "VALORBRUTO").AsCurrency());
        p.Post();
    }
    p.First();
}

void TDmFinanceiro::ValidarCriacaoMaisParcelas()
{
    TDataSet &l = *cdsLanc;
    TQueryDataSet &p = *cdsParcelas;
    // An entry of a contract gets further instalments only through its contract's screen, whose
    // module is in contract mode.
    if (!m_vencimentosDoContrato && !financeiroVazio(l, "CONTRATO") && !p.IsEmpty())
        throw EValidationError(QStringLiteral(
            "Este lançamento está vinculado a um contrato. A criação de mais parcelas deve ser feita no contrato."));
    if (p.IsEmpty() || financeiroF(l, "EMISSAO").IsNull())
        return;
    const QDate emissao = financeiroF(l, "EMISSAO").AsDateTime().date();
    TDataSetHelper::ForEach(p, [&] {
        const QDate vencto = financeiroF(p, "VENCTO").AsDateTime().date();
        if (vencto < emissao)
            throw EValidationError(
                QStringLiteral("A data de emissão do lançamento é maior que o vencimento da parcela. | "
                               "A emissão do lançamento (%1) deve ser menor ou igual ao vencimento da parcela (%2).")
                    .arg(financeiroF(l, "EMISSAO").DisplayText(), financeiroF(p, "VENCTO").DisplayText()));
    });
}

void TDmFinanceiro::ClonarLancamento(const QStringList &camposVazios)
{
    TQueryDataSet &l = *cdsLanc;
    std::vector<std::pair<TField *, TVariant>> valores;
    for (int i = 0; i < l.FieldCount(); ++i) {
        TField &f = l.Fields(i);
        if (f.FieldKind() == TFieldKind::fkData && !f.ReadOnly() && !camposVazios.contains(f.FieldName()))
            valores.emplace_back(&f, f.Value());
    }
    l.Append();
    for (const auto &[campo, valor] : valores)
        campo->SetValue(valor);
    financeiroF(l, "CODIGO").SetAsString(Guid::create());
}

void TDmFinanceiro::CriarLancamentosDasParcelas()
{
    TQueryDataSet &p = *cdsParcelas;
    if (p.IsEmpty())
        return;
    ValidarCriacaoMaisParcelas();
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
        const QString codigo = financeiroF(l, "CODIGO").AsString();
        TQueryDataSet clone;
        clone.CloneCursor(cc, true);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof(); clone.Next())
            if (financeiroF(clone, "FINANCEIRO_ID").AsString() == codigo)
                centros.emplace_back(financeiroF(clone, "CENTRO_CUSTO_ID").AsString(),
                                     financeiroF(clone, "VALOR").AsCurrency());
    }
    // Every copy is made from the entry edited, not from the copy before it.
    const TBookmark origem = l.GetBookmark();
    l.DisableControls();
    cc.DisableControls();
    // Filtered on the client while the copies are made, so that the shares appended stay with
    // their new entries.
    l.SetFilterDetails(true);
    const auto reativar = qScopeGuard([this, &l, &cc] {
        l.SetFilterDetails(m_vencimentosDoContrato);
        cc.EnableControls();
        l.EnableControls();
    });
    for (p.First(); !p.Eof(); p.Next()) {
        l.GotoBookmark(origem);
        ClonarLancamento(vazios);
        financeiroF(l, "VENCIMENTO").SetValue(financeiroF(p, "VENCTO").Value());
        financeiroF(l, "VALOR").SetAsCurrency(financeiroF(p, "VALOR").AsCurrency());
        financeiroF(l, "VALORBRUTO").SetAsCurrency(financeiroF(p, "VALOR_BRUTO").AsCurrency());
        financeiroF(l, "DESCONTO").SetAsCurrency(TCurrency());
        financeiroF(l, "ACRESCIMO").SetAsCurrency(TCurrency());
        l.Post();
        const QString copia = financeiroF(l, "CODIGO").AsString();
        for (const auto &[centro, valor] : centros) {
            cc.Append();
            financeiroF(cc, "FINANCEIRO_ID").SetAsString(copia);
            financeiroF(cc, "CENTRO_CUSTO_ID").SetAsString(centro);
            financeiroF(cc, "VALOR").SetAsCurrency(valor);
            cc.Post();
        }
    }
}

// ---- partial settlement -------------------------------------------------------------------

QString TDmFinanceiro::NotaPagamentoParcial(TCurrency ValorPago, const QDate &Data)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Pago parcialmente:") + br.toCurrencyString(ValorPago.toDouble(), QStringLiteral("R$"), 2)
           + QStringLiteral(" em ") + Data.toString(QStringLiteral("dd/MM/yyyy"));
}

void TDmFinanceiro::LiquidacaoParcial(TCurrency ValorPago, const QDate &Data)
{
    TQueryDataSet &l = *cdsLanc;
    if (!financeiroF(l, "LIQUIDADO").IsNull())
        throw EValidationError(QStringLiteral("Lançamento já liquidado!"));
    if (ValorPago <= TCurrency())
        throw EValidationError(QStringLiteral("O valor da liquidação parcial deve ser maior que zero."));
    if (ValorPago >= financeiroF(l, "VALOR").AsCurrency())
        throw EValidationError(
            QStringLiteral("O valor da liquidação parcial deve ser menor que o valor do lançamento."));
    static const char *const copiados[] = {"EMISSAO",         "VENCIMENTO", "NOMEFANTASIA", "DESCRICAO",   "VALOR",
                                           "CONTRATO_NUMERO", "CLIENTE",    "CATEGORIA",    "OBSERVACOES", "TIPO",
                                           "MOVIMENTO",       "CONTA",      "NF_ID",        "NF_NUMERO",   "RECIBO",
                                           "RECIBO_NUMERO",   "EMPRESA",    "CONTRATO",     "DOCUMENTO"};
    try {
        l.Edit();
        financeiroF(l, "VALOR").SetAsCurrency(financeiroF(l, "VALOR").AsCurrency() - ValorPago);
        financeiroF(l, "VALORBRUTO").SetAsCurrency(financeiroF(l, "VALORBRUTO").AsCurrency() - ValorPago);
        QString nota = financeiroF(l, "OBSERVACOES").AsString();
        if (!nota.isEmpty())
            nota += u'\r';
        financeiroF(l, "OBSERVACOES").SetAsString(nota + NotaPagamentoParcial(ValorPago, Data));
        l.Post();
        std::vector<std::pair<const char *, TVariant>> valores;
        // The joined columns (names, numbers) come back from the server with the row.
        for (const char *campo : copiados)
            if (!financeiroF(l, campo).ReadOnly())
                valores.emplace_back(campo, financeiroF(l, campo).Value());
        l.Append();
        for (const auto &[campo, valor] : valores)
            financeiroF(l, campo).SetValue(valor);
        financeiroF(l, "VALORBRUTO").SetAsCurrency(ValorPago);
        financeiroF(l, "VALOR").SetAsCurrency(ValorPago);
        financeiroF(l, "LIQUIDADO").SetAsDateTime(TDateTime::fromDate(Data));
        financeiroF(l, "DESCRICAO").SetAsString(financeiroF(l, "DESCRICAO").AsString() + QStringLiteral(" (pp)"));
        financeiroF(l, "OBSERVACOES").SetAsString(QStringLiteral("Pagamento parcial"));
        l.Post();
    } catch (...) {
        if (l.State() != TDataSetState::dsBrowse)
            l.Cancel();
        l.CancelUpdates();
        throw;
    }
    // The remainder and the settled part in one call: on a refusal nothing of them is stored,
    // and the screen shows the server's reason.
    int erros = 0;
    try {
        erros = ApplyUpdates(0);
    } catch (...) {
        l.CancelUpdates();
        throw;
    }
    if (erros > 0) {
        l.CancelUpdates();
        Abort();
    }
}

// ---- soft delete --------------------------------------------------------------------------

void TDmFinanceiro::ExcluirParcelas(const QStringList &parcelas, const QString &observacao)
{
    FinanceiroExigirDireito(FinanceiroDireitos::ExcluirLancamentos);
    TQueryDataSet &l = *cdsLanc;
    l.DisableControls();
    try {
        for (const QString &codigo : parcelas) {
            if (!l.LocateRecordByPk(codigo))
                throw EError(QStringLiteral("Registro não encontrado: %1").arg(codigo));
            if (financeiroF(l, "EXCLUIDO").AsString() != u"0")
                continue;
            l.Edit();
            financeiroF(l, "EXCLUIDO").SetAsString(QStringLiteral("1"));
            if (!observacao.isEmpty()) {
                const QString antes = financeiroF(l, "OBSERVACOES").AsString();
                financeiroF(l, "OBSERVACOES").SetAsString(observacao + QStringLiteral("\r\n") + antes);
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

void TDmFinanceiro::OcultarParcelasExcluidas()
{
    cdsLanc->SetFilter(financeiroF(*cdsLanc, "EXCLUIDO"), fcEqual, TVariant(QStringLiteral("0")));
}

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
    setObjectName(QStringLiteral("DmFinanceiroAnexo"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspFinanceiroAnexo"));
    TQueryDataSet &a = *cds;
    using T = TFieldType;
    financeiroCampo(a, "FINANCEIRO_ANEXO_ID", T::ftFixedChar, 38, "FINANCEIRO_ANEXO_ID").SetVisible(false);
    financeiroCampo(a, "FINANCEIRO_ID", T::ftFixedChar, 38, "FINANCEIRO_ID").SetVisible(false);
    financeiroCampo(a, "DESCRICAO", T::ftString, 50, "Descrição");
    financeiroCampo(a, "EXTENSAO", T::ftString, 10, "Extensão");
    financeiroCampo(a, "DOCUMENTO", T::ftBlob, 0, "Documento").SetVisible(false);
    financeiroCampo(a, "OBJETO_ID", T::ftString, 100, "Objeto").SetVisible(false);
    a.SetPKField(QStringLiteral("FINANCEIRO_ANEXO_ID"));
    a.OnNewRecord = [](TDataSet &d) { financeiroF(d, "FINANCEIRO_ANEXO_ID").SetAsString(Guid::create()); };
    SetDataSet(cds);
}

// ---- cost-centre shares --------------------------------------------------------------------

void TDmFinanceiro::criarCentrosCusto()
{
    cdsCentroCusto = &AddDataSet(QStringLiteral("cdsCentroCusto"), QStringLiteral("dspFinanceiroCentroCusto"));
    TQueryDataSet &cc = *cdsCentroCusto;
    using T = TFieldType;
    financeiroCampo(cc, "FINANCEIRO_CENTRO_CUSTO_ID", T::ftFixedChar, 38, "FINANCEIRO_CENTRO_CUSTO_ID")
        .SetRequired(true)
        .SetVisible(false);
    financeiroCampo(cc, "CENTRO_CUSTO_ID", T::ftFixedChar, 38, "Centro de Custo").SetRequired(true).SetVisible(false);
    financeiroCampo(cc, "FINANCEIRO_ID", T::ftFixedChar, 38, "FINANCEIRO_ID").SetRequired(true).SetVisible(false);
    financeiroCampo(cc, "DESCRICAO", T::ftString, 50, "Descrição").SetRequired(true);
    financeiroCampo(cc, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    cc.AddField(QStringLiteral("PERCENTUAL"), T::ftFloat, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Percentual"));
    cc.SetPKField(QStringLiteral("FINANCEIRO_CENTRO_CUSTO_ID"));
    cc.AddErrorMessage(QStringLiteral("UNQ_FINANCEIRO_CENTRO_CUSTO_FINANCEIRO_ID_CENTRO_CUSTO_ID"),
                       QStringLiteral("Centro de Custo já adicionado."));
    cc.OnNewRecord = [](TDataSet &d) {
        financeiroF(d, "FINANCEIRO_CENTRO_CUSTO_ID").SetAsString(Guid::create());
        financeiroF(d, "VALOR").SetAsCurrency(TCurrency());
    };
    cc.OnCalcFields = [this](TDataSet &d) {
        const TCurrency total = ValorLancamento();
        if (total.isZero() || financeiroF(d, "VALOR").IsNull())
            financeiroF(d, "PERCENTUAL").Clear();
        else
            financeiroF(d, "PERCENTUAL")
                .SetAsFloat(double(financeiroF(d, "VALOR").AsCurrency().raw()) * 100.0 / double(total.raw()));
    };
    // The centre's description comes from the cost-centre register.
    financeiroF(cc, "CENTRO_CUSTO_ID").OnChange = [this](TField &f) {
        if (!m_centros) {
            m_centros = new TDmCentroCustoData(this);
            m_centros->OpenLookups();
        }
        const TVariant descricao = f.IsNull() ? TVariant::null()
                                              : m_centros->cds->Lookup(QStringLiteral("CENTRO_CUSTO_ID"), {f.Value()},
                                                                       QStringLiteral("DESCRICAO"));
        financeiroF(*cdsCentroCusto, "DESCRICAO").SetValue(descricao);
    };
    // One share per centre and entry, among the shares loaded.
    cc.BeforePost = [](TDataSet &d) {
        auto &q = static_cast<TQueryDataSet &>(d);
        const QString id = financeiroF(d, "FINANCEIRO_CENTRO_CUSTO_ID").AsString();
        const QString lanc = financeiroF(d, "FINANCEIRO_ID").AsString();
        const QString centro = financeiroF(d, "CENTRO_CUSTO_ID").AsString();
        TQueryDataSet clone;
        clone.CloneCursor(q, true);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof(); clone.Next())
            if (financeiroF(clone, "FINANCEIRO_CENTRO_CUSTO_ID").AsString() != id
                && financeiroF(clone, "FINANCEIRO_ID").AsString() == lanc
                && financeiroF(clone, "CENTRO_CUSTO_ID").AsString() == centro)
                throw EValidationError(QStringLiteral("Centro de Custo já adicionado."));
    };
    cdsLanc->AddDetail(cc, &financeiroF(cc, "FINANCEIRO_ID"));
}

TCurrency TDmFinanceiro::ValorLancamento() const
{
    return financeiroF(*cdsLanc, "VALOR").AsCurrency();
}

void TDmFinanceiro::DefinirPercentualCentroCusto(double percentual)
{
    TQueryDataSet &cc = *cdsCentroCusto;
    if (cc.State() == TDataSetState::dsBrowse)
        cc.Edit();
    financeiroF(cc, "VALOR").SetAsCurrency(ValorLancamento().multipliedBy(percentual / 100.0));
}

bool TDmFinanceiro::centrosCarregados() const
{
    return cdsCentroCusto->Active();
}

void TDmFinanceiro::CarregarCentrosDeCusto()
{
    if (m_vencimentosDoContrato)
        cdsLanc->FetchAllDetails({cdsCentroCusto}, true);
    else
        cdsLanc->FetchDetail(*cdsCentroCusto);
}

void TDmFinanceiro::ValidarCentroCustoObrigatorio()
{
    TDataSet &l = *cdsLanc;
    const QString movimento = financeiroF(l, "MOVIMENTO").AsString().trimmed();
    if (movimento.isEmpty())
        return;
    const TParamManager &params = GetParamManager();
    const auto ligado = [&params](const QString &nome) {
        return params.HasParam(nome) && params.GetParamValue(nome).toBool();
    };
    const bool obrigatorio = (movimento == u"D" && ligado(QStringLiteral("C.CustoObrigatorioPagamento")))
                             || (movimento == u"C" && ligado(QStringLiteral("C.CustoObrigatorioRecebimento")));
    if (!obrigatorio)
        return;
    if (!centrosCarregados())
        CarregarCentrosDeCusto();
    const QString codigo = financeiroF(l, "CODIGO").AsString();
    bool algum = false;
    TQueryDataSet clone;
    clone.CloneCursor(*cdsCentroCusto, true);
    clone.SetFiltered(false);
    for (clone.First(); !clone.Eof() && !algum; clone.Next())
        algum = financeiroF(clone, "FINANCEIRO_ID").AsString() == codigo;
    if (!algum)
        throw EValidationError(QStringLiteral("Centro de Custo é obrigatório."));
}

void TDmFinanceiro::ValidarTotalCentrosCustoComValorDoLancamento()
{
    if (!centrosCarregados())
        CarregarCentrosDeCusto();
    const QString codigo = financeiroF(*cdsLanc, "CODIGO").AsString();
    TQueryDataSet clone;
    clone.CloneCursor(*cdsCentroCusto, true);
    clone.SetFiltered(false);
    TCurrency soma;
    bool algum = false;
    for (clone.First(); !clone.Eof(); clone.Next()) {
        if (financeiroF(clone, "FINANCEIRO_ID").AsString() != codigo)
            continue;
        algum = true;
        soma += financeiroF(clone, "VALOR").AsCurrency();
    }
    const TCurrency valor = ValorLancamento();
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
    TDataSet &l = *cdsLanc;
    const TField &vencimento = financeiroF(l, "VENCIMENTO");
    const TField &liquidado = financeiroF(l, "LIQUIDADO");
    if (vencimento.IsNull() || liquidado.IsNull())
        return false;
    const bool novo = l.State() == TDataSetState::dsInsert;
    if (!novo && !financeiroDiferente(l, "VENCIMENTO") && !financeiroDiferente(l, "LIQUIDADO"))
        return false;
    const qint64 dias = vencimento.AsDateTime().date().daysTo(liquidado.AsDateTime().date());
    return dias > 30 || dias < -30;
}

bool TDmFinanceiro::PermitirReenvioAoBanco() const
{
    TDataSet &l = *cdsLanc;
    if (!financeiroF(l, "REJEITADO_BANCO").IsNull())
        return true;
    return financeiroF(l, "LIQUIDADO").IsNull() && financeiroVazio(l, "NUMERO_BANCO")
           && !financeiroF(l, "ENVIADO_BANCO").IsNull();
}

// ---- loaders -------------------------------------------------------------------------------

void TDmFinanceiro::CarregarLancamentosDoCheque(const QString &chequeId)
{
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(financeiroF(l, "CHEQUE_ID"), qcEqual, TVariant(chequeId));
    l.Open();
}

bool TDmFinanceiro::CarregarLancamentosDaNotaFiscal(const QString &notaFiscalId)
{
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(financeiroF(l, "NF_ID"), qcEqual, TVariant(notaFiscalId));
    l.AddCondition(financeiroF(l, "EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")));
    l.Open();
    return !l.IsEmpty();
}

bool TDmFinanceiro::CarregarLancamentoDoBoleto(int numeroBoleto)
{
    TQueryDataSet &l = *cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(financeiroF(l, "NUMERO_BOLETO"), qcEqual, TVariant(numeroBoleto));
    l.AddCondition(financeiroF(l, "MOVIMENTO"), qcEqual, TVariant(QStringLiteral("C")));
    l.AddCondition(financeiroF(l, "EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()));
    l.Open();
    return !l.IsEmpty();
}

QString FinanceiroTextoMoeda(const TVariant &valor)
{
    if (valor.isNullOrUnassigned())
        return QString();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const TCurrency v = valor.toCurrency();
    const bool negativo = v < TCurrency();
    const TCurrency absoluto = negativo ? TCurrency() - v : v;
    return (negativo ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + br.toString(absoluto.toDouble(), 'f', 2);
}

void FinanceiroMostrarMoeda(TField &campo)
{
    campo.OnGetValueText = [](const TVariant &v) { return FinanceiroTextoMoeda(v); };
}
