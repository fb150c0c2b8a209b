// The registers of the finance ledger: bank accounts with the companies each one serves, the
// category tree of groups and sub-groups, cost centres and payment methods.
//
// An account is seen by a user who holds right 59 in the session's company (or full access),
// else only when it is available to that company; a new account needs right 58, and so do the
// rows of its companies. Categories need right 61. Categories, cost centres and payment methods
// are one list for every company. A register row that entries use is not deleted.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

namespace {

using namespace ProviderDecl;
using namespace FinanceiroDireitosServidor;

const TProviderParam finSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TAccess finRight(int code)
{
    return TAccess{TAccess::akRight, code};
}

TProviderColumn finLabel(TProviderColumn c, const char *label)
{
    return labelled(std::move(c), QString::fromUtf8(label));
}

// Refuses the deletion of a register row that a stored entry names in `colunaLancamento`.
void finRecusarEmUso(TDatabase &db, const char *colunaLancamento, const QString &id, const char *mensagem)
{
    const int n =
        TSqlQuery::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE %1 = ?").arg(QLatin1String(colunaLancamento)),
            {id})
            .toInt();
    if (n > 0)
        ServerFaults::refuse(QString::fromUtf8(mensagem));
}

// The accounts the session's user sees: all with right 59 in the session's company (or full
// access), else those available to that company. Needs :PUSUARIO, :PFULL and :PEMPRESA.
QString finContaVisivel(const char *coluna)
{
    return QStringLiteral(
               "(:PFULL = 1"
               " OR EXISTS (SELECT 1 FROM DIREITOS_GRUPO D JOIN USUARIOS_GRUPO G ON G.CODIGO_GRUPO = D.CODIGO_GRUPO"
               " WHERE G.CODIGO_USUARIO = :PUSUARIO AND D.EMPRESA = :PEMPRESA AND D.CODIGO_DIREITO = %2)"
               " OR EXISTS (SELECT 1 FROM CONTA_POR_EMPRESA CE WHERE CE.CONTA_ID = %1"
               " AND CE.EMPRESA_ID = :PEMPRESA AND CE.DISPONIVEL = '1'))")
        .arg(QLatin1String(coluna))
        .arg(VisualizarTodasAsContas);
}

bool finContaVisivelPara(const TRowContext &ctx, const QString &contaId)
{
    if (financeiroTemDireito(ctx, ctx.session.companyId, VisualizarTodasAsContas))
        return true;
    return TSqlQuery::scalar(
               ctx.db,
               QStringLiteral("SELECT COUNT(*) FROM CONTA_POR_EMPRESA WHERE CONTA_ID = ? AND EMPRESA_ID = ?"
                              " AND DISPONIVEL = '1'"),
               {contaId, ctx.session.companyId})
               .toInt()
           > 0;
}

// ---- bank accounts --------------------------------------------------------------------------

// The account pickers read "dspContasLookup", which no delta writes: an account or its
// availability changed announces it too, so open pickers (a transfer's, an entry's) see it.
void finAnunciarContasLookup(const TRowContext &ctx)
{
    const QString lookup = QStringLiteral("dspContasLookup");
    if (ctx.announcements && !ctx.announcements->contains(lookup))
        ctx.announcements->append(lookup);
}

// Closing a cash (the closing date moved later) needs right 56, reopening (moved earlier or
// cleared) right 57, in the session's company.
void finExigirDireitoFechamento(const TRowContext &ctx, const std::vector<TVariant> &row,
                                const std::vector<TVariant> &old, int coluna)
{
    if (!writeChanges(row, old, coluna))
        return;
    const TVariant novo = finalValue(row, old, coluna);
    const TVariant antigo = old.empty() ? TVariant::null() : old[std::size_t(coluna)];
    const bool fecha = !novo.isNullOrUnassigned()
                       && (antigo.isNullOrUnassigned() || novo.toDateTime().value() > antigo.toDateTime().value());
    financeiroExigirDireito(ctx, ctx.session.companyId, fecha ? 56 : 57);
}

TProviderDef finContasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspConta");
    p.from = QStringLiteral("FROM CONTABANCARIA C");
    p.fixedWhere = finContaVisivel("C.CODIGO");
    p.params = {sessionUser, sessionFull, finSessionCompany};
    p.orderBy = QStringLiteral("C.DESCRICAO");
    TProviderColumn descricao = requiredCol(finLabel(col("DESCRICAO", "C.DESCRICAO", T::ftString, 30), "Descrição"));
    TProviderColumn layout = requiredCol(finLabel(col("LAYOUT_CNAB", "C.LAYOUT_CNAB", T::ftString, 3), "Layout CNAB"));
    p.columns = {
        hidden(keyCol("CODIGO", "C.CODIGO", T::ftString)),
        descricao,
        finLabel(col("CODIGOBANCO", "C.CODIGOBANCO", T::ftString, 3), "Banco"),
        layout,
        finLabel(col("AGENCIA", "C.AGENCIA", T::ftString, 10), "Agência"),
        finLabel(col("CONTA", "C.CONTA", T::ftString, 10), "Número Conta"),
        finLabel(col("DIGITOCONTA", "C.DIGITOCONTA", T::ftFixedChar, 1), "Dígito"),
        finLabel(col("CARTEIRA", "C.CARTEIRA", T::ftString, 10), "Carteira"),
        finLabel(col("VARIACAO_CARTEIRA", "C.VARIACAO_CARTEIRA", T::ftString, 10), "Variação Carteira"),
        finLabel(col("CEDENTE_CODIGO", "C.CEDENTE_CODIGO", T::ftString, 20), "Código Beneficiário"),
        finLabel(col("NOMECEDENTE", "C.NOMECEDENTE", T::ftString, 50), "Razão Social Beneficiário"),
        finLabel(col("ULTIMONUMEROREMESSA", "C.ULTIMONUMEROREMESSA", T::ftInteger, 0), "Última Remessa"),
        finLabel(col("DIAS_PROTESTO", "C.DIAS_PROTESTO", T::ftInteger, 0), "Protesto Automático em (dias)"),
        finLabel(col("TIPO_COBRANCA", "C.TIPO_COBRANCA", T::ftFixedChar, 1), "Tipo de Cobrança"),
        finLabel(col("CEDENTE_CNPJ", "C.CEDENTE_CNPJ", T::ftString, 18), "CNPJ Beneficiário"),
        finLabel(col("EMISSAO_BOLETO", "C.EMISSAO_BOLETO", T::ftString, 1, false), "Emissão do Boleto"),
        finLabel(col("FECHAMENTO_CAIXA", "C.FECHAMENTO_CAIXA", T::ftTimeStamp, 0), "Fechamento em"),
        finLabel(col("CEDENTE_CODIGO_TRANSMISSAO", "C.CEDENTE_CODIGO_TRANSMISSAO", T::ftString, 20),
                 "Código de Transmissão"),
        finLabel(col("CONTABIL_CONTA", "C.CONTABIL_CONTA", T::ftInteger, 0), "Conta Contábil"),
        flagCol("PERMUTA", "C.PERMUTA", "Permuta"),
        flagCol("PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO", "C.PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO",
                "Emissão de Boleto Sem Confirmação de Registro"),
    };
    p.table = QStringLiteral("CONTABANCARIA");
    p.read = anySession;
    // A new account needs right 58; a stored one is changed by whoever sees it (the cash closing
    // and the remittance number move it), and deleted with right 58.
    p.insert = finRight(AlterarContas);
    p.modify = anySession;
    p.remove = finRight(AlterarContas);
    p.insertDefaults = {{QStringLiteral("ULTIMONUMEROREMESSA"), 0},
                        {QStringLiteral("DIAS_PROTESTO"), 0},
                        {QStringLiteral("LAYOUT_CNAB"), QStringLiteral("400")},
                        {QStringLiteral("PERMUTA"), QStringLiteral("0")},
                        {QStringLiteral("PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO"), QStringLiteral("0")}};
    p.namedConditions = {TNamedCondition{
        QStringLiteral("CONTA_DISPONIVEL_NA_EMPRESA"), {T::ftString}, [](const TNamedConditionCall &call) {
            return QStringLiteral("EXISTS (SELECT 1 FROM CONTA_POR_EMPRESA CE WHERE CE.CONTA_ID = C.CODIGO"
                                  " AND CE.EMPRESA_ID = %1 AND CE.DISPONIVEL = '1')")
                .arg(call.bind(call.args[0]));
        }}};
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int cnpj = p.columnIndex(QStringLiteral("CEDENTE_CNPJ"));
    const int dias = p.columnIndex(QStringLiteral("DIAS_PROTESTO"));
    const int fechamento = p.columnIndex(QStringLiteral("FECHAMENTO_CAIXA"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty() && !finContaVisivelPara(ctx, finalText({}, old, codigo)))
            ServerFaults::refuse(financeiroSemPermissao);
        finExigirDireitoFechamento(ctx, row, old, fechamento);
        finAnunciarContasLookup(ctx);
        if (!row[std::size_t(cnpj)].isUnassigned() && !FinanceiroServidor::CnpjOuCpfValido(finalText(row, old, cnpj)))
            ServerFaults::refuse(QStringLiteral("CNPJ ou CPF inválido."));
        const TVariant d = finalValue(row, old, dias);
        if (!d.isNullOrUnassigned() && d.toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Protesto automático em dias não pode ser negativo."));
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        finRecusarEmUso(ctx.db, "CONTA", finalText({}, old, codigo), "Conta em uso em lançamentos.");
    };
    return p;
}

// Where a stored account is available: one row per company the user may access, "0" where
// the account has no row of that company yet; changing such a row stores it first (as "0"),
// so the change is an ordinary update of the stored row.
TProviderDef finContaPorEmpresaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContaPorEmpresa");
    p.from = QStringLiteral("FROM CONTABANCARIA C CROSS JOIN EMPRESAS E"
                            " LEFT JOIN CONTA_POR_EMPRESA CE ON CE.CONTA_ID = C.CODIGO AND CE.EMPRESA_ID = E.CODIGO");
    p.fixedWhere = QStringLiteral("C.CODIGO = :CONTA_ID AND (:PFULL = 1 OR E.CODIGO IN ") + accessibleCompanies + u')';
    p.orderBy = QStringLiteral("E.NOME");
    p.params = {{QStringLiteral("CONTA_ID"), T::ftString, TParamSource::psClient}, sessionUser, sessionFull};
    TProviderColumn disponivel = flagCol("DISPONIVEL", "COALESCE(CE.DISPONIVEL, '0')", "Disponível");
    disponivel.tableColumn = QStringLiteral("DISPONIVEL");
    p.columns = {keyCol("CONTA_ID", "C.CODIGO"), keyCol("EMPRESA_ID", "E.CODIGO"),
                 finLabel(col("NOME", "E.NOME", T::ftString, 50, false), "Empresa"), disponivel};
    p.table = QStringLiteral("CONTA_POR_EMPRESA");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.read = anySession;
    p.insert = p.modify = p.remove = finRight(AlterarContas);
    const int contaCol = p.columnIndex(QStringLiteral("CONTA_ID"));
    const int empresaCol = p.columnIndex(QStringLiteral("EMPRESA_ID"));
    p.beforeWrite = [contaCol, empresaCol](const TRowContext &ctx, std::vector<TVariant> &,
                                           const std::vector<TVariant> &old) {
        finAnunciarContasLookup(ctx);
        if (old.empty())
            return;
        const QVariantList chave{old[std::size_t(contaCol)].toString().trimmed(),
                                 old[std::size_t(empresaCol)].toString().trimmed()};
        const QVariant guardadas = TSqlQuery::scalar(
            ctx.db, QStringLiteral("SELECT COUNT(*) FROM CONTA_POR_EMPRESA WHERE CONTA_ID = ? AND EMPRESA_ID = ?"),
            chave);
        if (guardadas.toInt() == 0)
            TSqlQuery::exec(
                ctx.db,
                QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '0')"),
                chave);
    };
    return p;
}

// The account pickers' list: one row per account and company where it is available, in the
// companies the user may access.
TProviderDef finContasLookupProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContasLookup");
    p.from = QStringLiteral(
        "FROM CONTABANCARIA C JOIN CONTA_POR_EMPRESA CE ON CE.CONTA_ID = C.CODIGO AND CE.DISPONIVEL = '1'");
    p.fixedWhere = QStringLiteral("(:PFULL = 1 OR CE.EMPRESA_ID IN ") + accessibleCompanies + u')';
    p.params = {sessionUser, sessionFull};
    p.orderBy = QStringLiteral("C.DESCRICAO");
    p.columns = {rowKey(col("CODIGO", "C.CODIGO", T::ftString, 38, false)),
                 finLabel(col("DESCRICAO", "C.DESCRICAO", T::ftString, 30, false), "Descrição"),
                 rowKey(col("EMPRESA_ID", "CE.EMPRESA_ID", T::ftString, 38, false))};
    p.read = anySession;
    return p;
}

// ---- categories, cost centres, payment methods ----------------------------------------------

TProviderDef finCategoriasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCategorias");
    p.from = QStringLiteral("FROM CONTAS_CATEG CT LEFT JOIN CONTAS_CATEG G ON G.GRUPO = CT.GRUPO AND G.SUBGRUPO = 0");
    p.orderBy = QStringLiteral("CT.GRUPO, CT.SUBGRUPO");
    TProviderColumn completa =
        hidden(finLabel(col("DESCRICAO_COMPLETA", "", T::ftString, 63, false), "Descrição Completa"));
    completa.sql = QStringLiteral("CASE WHEN CT.SUBGRUPO = 0 THEN CT.DESCRICAO"
                                  " ELSE COALESCE(G.DESCRICAO, '') || ' - ' || CT.DESCRICAO END");
    p.columns = {
        requiredCol(hidden(finLabel(keyCol("CODIGO", "CT.CODIGO", T::ftString), "Código"))),
        requiredCol(finLabel(col("GRUPO", "CT.GRUPO", T::ftSmallint, 0), "Grupo")),
        requiredCol(finLabel(col("SUBGRUPO", "CT.SUBGRUPO", T::ftSmallint, 0), "Subgrupo")),
        requiredCol(finLabel(col("DESCRICAO", "CT.DESCRICAO", T::ftString, 30), "Descrição")),
        requiredCol(finLabel(col("TIPO", "CT.TIPO", T::ftFixedChar, 1), "Tipo")),
        completa,
        finLabel(col("CONTABIL_CONTA", "CT.CONTABIL_CONTA", T::ftInteger, 0), "Conta Contábil"),
        finLabel(col("CONTABIL_HISTORICO", "CT.CONTABIL_HISTORICO", T::ftInteger, 0), "Histórico Padrão"),
    };
    p.table = QStringLiteral("CONTAS_CATEG");
    p.read = anySession;
    p.insert = p.modify = p.remove = finRight(AlterarCategorias);
    p.insertDefaults = {{QStringLiteral("SUBGRUPO"), 0}};
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int grupo = p.columnIndex(QStringLiteral("GRUPO"));
    p.beforeWrite = [grupo](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const TVariant g = finalValue(row, old, grupo);
        if (g.isNullOrUnassigned() || g.toInt() <= 0)
            ServerFaults::refuse(QStringLiteral("Grupo deve ser maior que zero!"));
    };
    p.beforeDelete = [codigo](const TRowContext &ctx, const std::vector<TVariant> &old) {
        finRecusarEmUso(ctx.db, "CATEGORIA", finalText({}, old, codigo), "Categoria em uso em lançamentos.");
    };
    return p;
}

TProviderDef finCentroCustoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCentroCusto");
    p.from = QStringLiteral("FROM CENTRO_CUSTO CC");
    p.orderBy = QStringLiteral("CC.DESCRICAO");
    p.columns = {hidden(keyCol("CENTRO_CUSTO_ID", "CC.CENTRO_CUSTO_ID")),
                 requiredCol(finLabel(col("DESCRICAO", "CC.DESCRICAO", T::ftString, 50), "Descrição")),
                 finLabel(col("CONTABIL_CODIGO_INTEGRACAO", "CC.CONTABIL_CODIGO_INTEGRACAO", T::ftString, 10),
                          "Código de Integração")};
    p.table = QStringLiteral("CENTRO_CUSTO");
    // Shared by every company: written only by the finance module's users.
    p.read = anySession;
    p.insert = p.modify = p.remove = finRight(ModuloFinanceiro);
    return p;
}

TProviderDef finFormaDePagamentoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFormaDePagamento");
    p.from = QStringLiteral("FROM FORMA_PAGAMENTO FP");
    p.orderBy = QStringLiteral("FP.DESCRICAO");
    p.columns = {hidden(keyCol("CODIGO", "FP.CODIGO", T::ftString)),
                 requiredCol(finLabel(col("DESCRICAO", "FP.DESCRICAO", T::ftString, 50), "Descrição")),
                 requiredCol(flagCol("FATURAR", "FP.FATURAR", "Faturar")), flagCol("PERMUTA", "FP.PERMUTA", "Permuta")};
    p.table = QStringLiteral("FORMA_PAGAMENTO");
    // Shared by every company: written only by the finance module's users.
    p.read = anySession;
    p.insert = p.modify = p.remove = finRight(ModuloFinanceiro);
    p.insertDefaults = {{QStringLiteral("FATURAR"), QStringLiteral("0")},
                        {QStringLiteral("PERMUTA"), QStringLiteral("0")}};
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    p.beforeDelete = [codigo](const TRowContext &ctx, const std::vector<TVariant> &old) {
        finRecusarEmUso(ctx.db, "TIPO", finalText({}, old, codigo), "Forma de pagamento em uso em lançamentos.");
    };
    return p;
}

} // namespace

void registerCadastrosFinanceiroProviders(TProviderRegistry &registry)
{
    registry.add(finContasProvider());
    registry.add(finContaPorEmpresaProvider());
    registry.add(finContasLookupProvider());
    registry.add(finCategoriasProvider());
    registry.add(finCentroCustoProvider());
    registry.add(finFormaDePagamentoProvider());
}
