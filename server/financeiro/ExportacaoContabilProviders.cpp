// The accounting exports on the server: the entries of the session's company as Contmatic
// Phoenix and Domínio Sistemas import them (accounts resolved here), the entries and cost-centre
// shares the Sapiens export resolves on the client, and the register of categories Sapiens
// treats apart (migration 170). The batch numbers of Sapiens come from the generator
// "SAPIENS_GEN" (GetGeneratorValue, one atomic update per number).
//
// Whatever conditions a client sends, every list holds the session's company only.

#include "FinanceiroArea.h"

#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"

namespace {

using namespace ProviderDecl;

// Binds :PEMPRESA from the session rather than from the client, so the company filter holds
// whatever conditions are sent. The four entry and share lists name :PEMPRESA in their fixedWhere
// and must carry this parameter; the register of categories has no company and goes without it.
const TProviderParam ecEmpresaDaSessao{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Gives a column built with col its caption; the readCol columns take theirs as an argument. The
// column is taken by value and moved on, so the caller's temporary is not copied again.
TProviderColumn ecRotulo(TProviderColumn c, const char *label)
{
    return labelled(std::move(c), QString::fromUtf8(label));
}

// Settled entries by their settlement day, at the amount settled: a payable debits its
// category's account and credits the bank account's, a receivable the other way round.
const char *const ecDebito = "CASE WHEN L.MOVIMENTO = 'D' THEN CT.CONTABIL_CONTA ELSE CB.CONTABIL_CONTA END";
// Mirror of ecDebito: the two must change together, or both sides of an entry name the same
// account. With category account 3100 and bank account 1100, a 'D' entry gives debit 3100 and
// credit 1100, and any other movement gives debit 1100 and credit 3100. When the join finds no
// category or bank account, that side is null but the row stays.
const char *const ecCredito = "CASE WHEN L.MOVIMENTO = 'D' THEN CB.CONTABIL_CONTA ELSE CT.CONTABIL_CONTA END";

// Builds the SQL of the complement: the client's RAZAOSOCIAL, else the entry's description, else
// an empty text, cut to `tamanho` characters. COALESCE passes over nulls only, so a name stored as
// an empty text is kept and the description is not tried.
QString ecComplemento(int tamanho)
{
    return QStringLiteral("SUBSTR(COALESCE(CLI.RAZAOSOCIAL, L.DESCRICAO, ''), 1, %1)").arg(tamanho);
}

// Common part of the two exports that resolve debit and credit on the server. The caller still has
// to set the columns, and its expressions, ecDebito, ecCredito and ecComplemento included, depend
// on the aliases L, CT, CB and CLI given here.
TProviderDef ecLiquidadosBase(const char *nome)
{
    TProviderDef p;
    p.name = QString::fromLatin1(nome);
    // Left joins keep an entry that has no category, bank account or client; with inner joins it
    // would drop out of the export without notice.
    p.from = QStringLiteral("FROM FINANCEIRO L LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = L.CATEGORIA"
                            " LEFT JOIN CONTABANCARIA CB ON CB.CODIGO = L.CONTA"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = L.CLIENTE");
    // An entry without a category has a null CT.TIPO, and null <> 'T' is not true in SQL, so the
    // entry would be lost. Reading the null as 'R' lets it through, and only categories of type
    // 'T' are left out.
    p.fixedWhere = QStringLiteral("L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0' AND L.LIQUIDADO IS NOT NULL"
                                  " AND COALESCE(CT.TIPO, 'R') <> 'T'");
    p.params = {ecEmpresaDaSessao};
    // NUMERO orders the entries that share a settlement time.
    p.orderBy = QStringLiteral("L.LIQUIDADO, L.NUMERO");
    p.read = anySession;
    return p;
}

TProviderDef contmaticPhoenixProvider()
{
    TProviderDef p = ecLiquidadosBase("dspContimaticPhoenixExportacao");
    // The size declared here and the length passed to ecComplemento must stay equal. The
    // expression is a QString made at run time, so it is set on the column afterwards and readCol
    // gets an empty one.
    TProviderColumn complemento = readCol("COMPLEMENTO", "", T::ftString, 103, "Complemento");
    complemento.sql = ecComplemento(103);
    p.columns = {
        hidden(readCol("EMPRESA", "L.EMPRESA", T::ftFixedChar, 38)),
        hidden(keyCol("CODIGO", "L.CODIGO")),
        readCol("LANCAMENTO", "L.NUMERO", T::ftInteger, 0, "Número Lançamento"),
        readCol("DATA", "L.LIQUIDADO", T::ftTimeStamp, 0, "Data"),
        readCol("DEBITO", ecDebito, T::ftInteger, 0, "Débito"),
        readCol("CREDITO", ecCredito, T::ftInteger, 0, "Crédito"),
        readCol("VALOR", "COALESCE(L.VALORFINAL, L.VALOR)", T::ftCurrency, 0, "Valor"),
        readCol("CATEGORIA_DESCRICAO", "CT.DESCRICAO", T::ftString, 30, "Categoria"),
        readCol("CATEGORIA_HISTORICO_PADRAO", "CT.CONTABIL_HISTORICO", T::ftInteger, 0, "Histórico Padrão"),
        complemento,
        readCol("CONTA_DESCRICAO", "CB.DESCRICAO", T::ftString, 30, "Conta"),
        readCol("CONTA_CONTABIL_CONTA", "CB.CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil"),
    };
    return p;
}

// Same entries and accounts as the Contmatic list, with a longer complement, the cheque, the
// movement and the CNPJ of the company itself.
TProviderDef dominioSistemasProvider()
{
    TProviderDef p = ecLiquidadosBase("dspDominioSistemas");
    // Appended to the base's text, hence the leading space. The company's CNPJ is kept in
    // CLIENTES, reached through EMPRESAS.PESSOA_ID; that second use of the table needs its own
    // alias, EP, because CLI is the entry's client. Both joins are left ones, so a company without
    // a person still exports, with a null CNPJ.
    p.from += QStringLiteral(" LEFT JOIN EMPRESAS E ON E.CODIGO = L.EMPRESA"
                             " LEFT JOIN CLIENTES EP ON EP.CODIGO = E.PESSOA_ID");
    TProviderColumn complemento = readCol("COMPLEMENTO", "", T::ftString, 153, "Complemento");
    complemento.sql = ecComplemento(153);
    p.columns = {
        hidden(readCol("EMPRESA", "L.EMPRESA", T::ftFixedChar, 38)),
        hidden(keyCol("CODIGO", "L.CODIGO")),
        hidden(readCol("MOVIMENTO", "L.MOVIMENTO", T::ftFixedChar, 1)),
        readCol("LANCAMENTO", "L.NUMERO", T::ftInteger, 0, "Lançamento"),
        readCol("DATA", "L.LIQUIDADO", T::ftTimeStamp, 0, "Data"),
        readCol("DEBITO", ecDebito, T::ftInteger, 0, "Débito"),
        readCol("CREDITO", ecCredito, T::ftInteger, 0, "Crédito"),
        readCol("VALOR", "COALESCE(L.VALORFINAL, L.VALOR)", T::ftCurrency, 0, "Valor"),
        readCol("CATEGORIA_DESCRICAO", "CT.DESCRICAO", T::ftString, 30, "Categoria"),
        readCol("CATEGORIA_HISTORICO_PADRAO", "CT.CONTABIL_HISTORICO", T::ftInteger, 0, "Histórico Padrão"),
        complemento,
        readCol("CONTA_DESCRICAO", "CB.DESCRICAO", T::ftString, 30, "Conta"),
        readCol("CONTA_CONTABIL_CONTA", "CB.CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil"),
        readCol("CHEQUE", "L.CHEQUE_NUMERO", T::ftString, 10, "Cheque"),
        // The invoices are not kept yet: no entry has an invoice number.
        readCol("NOTA_FISCAL", "CAST(NULL AS INTEGER)", T::ftInteger, 0, "Nota Fiscal"),
        hidden(readCol("EMPRESA_CNPJ", "EP.CGC_CPF", T::ftString, 18, "CNPJ da Empresa")),
    };
    return p;
}

// Does not start from ecLiquidadosBase, because open entries and categories of type 'T' belong in
// this list too. Instead of debit and credit it hands over both accounts, the movement and the
// category's type, from which the client works out the sides.
TProviderDef sapiensLancamentosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSapiensLancamentos");
    p.from = QStringLiteral("FROM FINANCEIRO L LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = L.CATEGORIA"
                            " LEFT JOIN CONTABANCARIA CB ON CB.CODIGO = L.CONTA"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = L.CLIENTE");
    p.fixedWhere = QStringLiteral("L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0'");
    p.params = {ecEmpresaDaSessao};
    // By number and not by settlement day, which is null on open entries.
    p.orderBy = QStringLiteral("L.NUMERO");
    // An open entry of 100 with addition 5 and discount 10 shows a VALORFINAL of 95; a null
    // addition or discount makes it null. The cost centres are counted in a subquery because a
    // join would repeat the entry once per share: three shares give one row with 3, none gives 0.
    p.columns = {
        hidden(readCol("EMPRESA", "L.EMPRESA", T::ftFixedChar, 38)),
        hidden(keyCol("CODIGO", "L.CODIGO")),
        hidden(readCol("MOVIMENTO", "L.MOVIMENTO", T::ftFixedChar, 1)),
        readCol("NUMERO", "L.NUMERO", T::ftInteger, 0, "Número"),
        readCol("EMISSAO", "L.EMISSAO", T::ftTimeStamp, 0, "Emissão"),
        readCol("NF_EMISSAO", "L.NF_EMISSAO", T::ftTimeStamp, 0, "Nota Fiscal Emissão"),
        readCol("LIQUIDADO", "L.LIQUIDADO", T::ftTimeStamp, 0, "Liquidação"),
        readCol("VALOR", "L.VALOR", T::ftCurrency, 0, "Valor"),
        // The amount settled; an entry still open shows its value plus addition less discount.
        readCol("VALORFINAL", "COALESCE(L.VALORFINAL, L.VALOR + L.ACRESCIMO - L.DESCONTO)", T::ftCurrency, 0,
                "Valor Final"),
        hidden(readCol("CATEGORIA_ID", "L.CATEGORIA", T::ftString, 38)),
        readCol("CATEGORIA_CONTABIL_CONTA", "CT.CONTABIL_CONTA", T::ftInteger, 0, "Categoria Conta Contábil"),
        readCol("CATEGORIA_DESCRICAO", "CT.DESCRICAO", T::ftString, 30, "Categoria Descrição"),
        readCol("CATEGORIA_HISTORICO_PADRAO", "CT.CONTABIL_HISTORICO", T::ftInteger, 0, "Categoria Histórico Padrão"),
        readCol("CONTA_CONTABIL_CONTA", "CB.CONTABIL_CONTA", T::ftInteger, 0, "Conta Conta Contábil"),
        readCol("CONTA_DESCRICAO", "CB.DESCRICAO", T::ftString, 30, "Conta Descrição"),
        hidden(readCol("CATEGORIA_TIPO", "CT.TIPO", T::ftString, 1)),
        readCol("PESSOA_CNPJ_CPF", "COALESCE(L.CGC_CPF, CLI.CGC_CPF)", T::ftFixedChar, 18, "CNPJ / CPF"),
        readCol("PESSOA_RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 100, "Razão Social"),
        readCol("DOCUMENTO_FISCAL", "L.DOCUMENTO", T::ftString, 50, "Documento"),
        readCol("CHEQUE_NUMERO", "L.CHEQUE_NUMERO", T::ftString, 10, "Cheque"),
        readCol("CENTRO_CUSTO_QTDE",
                "(SELECT COUNT(*) FROM FINANCEIRO_CENTRO_CUSTO FC WHERE FC.FINANCEIRO_ID = L.CODIGO)", T::ftInteger, 0,
                "Centro de Custo"),
    };
    p.read = anySession;
    return p;
}

// One row per cost-centre share, tied to the rows of dspSapiensLancamentos by FINANCEIRO_ID, which
// equals their CODIGO.
TProviderDef sapiensRateioProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSapiensRateio");
    p.from = QStringLiteral("FROM FINANCEIRO_CENTRO_CUSTO FC JOIN CENTRO_CUSTO CC ON CC.CENTRO_CUSTO_ID = "
                            "FC.CENTRO_CUSTO_ID JOIN FINANCEIRO F ON F.CODIGO = FC.FINANCEIRO_ID");
    // The company and the deletion mark are read from the entry, so the join to FINANCEIRO is what
    // keeps other companies' shares out.
    p.fixedWhere = QStringLiteral("F.EMPRESA = :PEMPRESA AND F.EXCLUIDO = '0'");
    p.params = {ecEmpresaDaSessao};
    // The entries' order first, so the shares of one entry come together.
    p.orderBy = QStringLiteral("FC.FINANCEIRO_ID, CC.DESCRICAO");
    // The percentage is taken of F.VALOR, not of the settled amount: a share of 100 in an entry of
    // 300 gives 33.3333, so three such shares add up to 99.9999. NULLIF turns an entry value of
    // zero into a null percentage in place of a division by zero.
    p.columns = {
        hidden(keyCol("FINANCEIRO_CENTRO_CUSTO_ID", "FC.FINANCEIRO_CENTRO_CUSTO_ID")),
        hidden(readCol("FINANCEIRO_ID", "FC.FINANCEIRO_ID", T::ftFixedChar, 38)),
        readCol("CENTRO_CUSTO", "CC.DESCRICAO", T::ftString, 50, "Centro de Custo"),
        readCol("CONTABIL_CODIGO_INTEGRACAO", "CC.CONTABIL_CODIGO_INTEGRACAO", T::ftString, 10, "Código de Integração"),
        readCol("RATEIO_VALOR", "FC.VALOR", T::ftCurrency, 0, "Valor"),
        // The share's percentage of its entry's value (100 = the whole entry), to four decimals.
        readCol("RATEIO_PERCENTUAL", "ROUND(FC.VALOR * 100.0 / NULLIF(F.VALOR, 0), 4)", T::ftCurrency, 0, "Percentual"),
        // The entry's fields the export's search names (the same conditions as its entries).
        hidden(readCol("EMPRESA", "F.EMPRESA", T::ftFixedChar, 38)),
        hidden(readCol("MOVIMENTO", "F.MOVIMENTO", T::ftFixedChar, 1)),
        hidden(readCol("EMISSAO", "F.EMISSAO", T::ftTimeStamp, 0)),
        hidden(readCol("NF_EMISSAO", "F.NF_EMISSAO", T::ftTimeStamp, 0)),
        hidden(readCol("LIQUIDADO", "F.LIQUIDADO", T::ftTimeStamp, 0)),
        hidden(readCol("CATEGORIA_ID", "F.CATEGORIA", T::ftString, 38)),
    };
    p.read = anySession;
    return p;
}

// The one provider here that can be written. Only the row's key and CATEGORIA_ID belong to its
// table; the description, account and standard history are looked up in CONTAS_CATEG for display.
TProviderDef sapiensCategoriaExcecaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSapiensCategoriaExcecao");
    p.from =
        QStringLiteral("FROM SAPIENS_CATEGORIA_EXCECAO SE LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = SE.CATEGORIA_ID");
    p.orderBy = QStringLiteral("CT.DESCRICAO");
    p.columns = {
        hidden(keyCol("SAPIENS_CATEGORIA_EXCECAO_ID", "SE.SAPIENS_CATEGORIA_EXCECAO_ID")),
        requiredCol(ecRotulo(col("CATEGORIA_ID", "SE.CATEGORIA_ID", T::ftFixedChar, 38), "Categoria")),
        readCol("DESCRICAO", "CT.DESCRICAO", T::ftString, 30, "Categoria"),
        readCol("CONTABIL_CONTA", "CT.CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil"),
        readCol("CONTABIL_HISTORICO", "CT.CONTABIL_HISTORICO", T::ftInteger, 0, "Histórico Padrão"),
    };
    // Names the table that inserts, changes and deletions go to, since `from` joins two.
    p.table = QStringLiteral("SAPIENS_CATEGORIA_EXCECAO");
    // Shared by every company, as the categories: written only by the finance module's users.
    p.read = anySession;
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, FinanceiroDireitosServidor::ModuloFinanceiro};
    return p;
}

} // namespace

// The table behind dspSapiensCategoriaExcecao. The unique constraint lets a category be listed
// once only, and the cascade removes its row when the category is deleted, so the register does
// not block that deletion. CATEGORIA_ID is NOT NULL here and required in the provider; keep the
// two in step.
std::vector<TMigration> exportacaoContabilMigrations()
{
    return {
        TMigration{170,
                   QStringLiteral("accounting exports: the categories Sapiens treats apart"),
                   {
                       QStringLiteral("CREATE TABLE SAPIENS_CATEGORIA_EXCECAO ("
                                      " SAPIENS_CATEGORIA_EXCECAO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                      " CATEGORIA_ID CHAR(38) NOT NULL REFERENCES CONTAS_CATEG (CODIGO)"
                                      " ON DELETE CASCADE,"
                                      " CONSTRAINT UNQ_SAPIENS_CATEGORIA_EXCECAO_CATEGORIA_ID UNIQUE (CATEGORIA_ID))"),
                   }}};
}

// The builders are local to this file, so a new provider has to be added here to be reachable.
// Each definition is complete in itself, and the order of the calls carries no dependency between
// them.
void registerExportacaoContabilProviders(TProviderRegistry &registry)
{
    registry.add(contmaticPhoenixProvider());
    registry.add(dominioSistemasProvider());
    registry.add(sapiensLancamentosProvider());
    registry.add(sapiensRateioProvider());
    registry.add(sapiensCategoriaExcecaoProvider());
}
