// The finance entries ("dspLanc"), payable and receivable, with their cost-centre shares and
// attachments, and the expenses and income per month.
//
// Entries are read in every company the user may work in (the consults list several) and
// written with the ledger's rights in the entry's own company: 16 always and, outside the
// finance module, 11; 18 to delete or restore; 83 to change the settlement; 84, in the finance
// module, to change a stored entry's due date or values; 89 in the contract's company for an
// entry of a contract. The server gives each new entry its number, refuses what the client's
// checks refuse (so a client that skips them saves nothing), keeps an issued check's account
// and value, and refuses any change of the money of an entry inside a closed cash.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"

#include <QDate>
#include <QDateTime>

namespace {

using namespace ProviderDecl;
using namespace FinanceiroDireitosServidor;

// The caption is read as UTF-8 because many labels carry accents ("Emissão"); read as Latin-1 they
// would come out garbled. The column is taken by value and handed on, so the call nests inside
// hidden() and requiredCol().
TProviderColumn lancLabel(TProviderColumn c, const char *label)
{
    return labelled(std::move(c), QString::fromUtf8(label));
}

// The day money moved on a settled entry: its movement date, else its settlement date; none
// while the entry is open.
std::optional<TDateTime> lancDiaMovimento(const std::vector<TVariant> &row, const std::vector<TVariant> &old,
                                          int liquidado, int movimentacao)
{
    // An empty row makes the stored value answer, which is how exigirCaixaAberto asks for the day
    // before the write; passing the row gives the day after it.
    const TVariant l = finalValue(row, old, liquidado);
    if (l.isNullOrUnassigned())
        return std::nullopt;
    // Settled on 10 March with a movement date of 12 March gives 12 March; without a movement date
    // it gives 10 March. The time is dropped, since a cash is closed by whole days.
    const TVariant m = finalValue(row, old, movimentacao);
    return (m.isNullOrUnassigned() ? l : m).toDateTime().datePart();
}

// Builds the definition in a fixed order: source and columns first, then the column positions,
// then the two hooks, which keep copies of those positions. Access is left open to any session
// here and narrowed in the hooks, because the rights depend on the companies of the entry and its
// contract.
TProviderDef lancamentosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspLanc");
    // The outer joins keep entries that have no contract, person, account or category. CG is the
    // heading of the category's group, the row with the same GRUPO and SUBGRUPO 0; the unique key
    // on that pair in CONTAS_CATEG keeps this join from doubling an entry.
    p.from = QStringLiteral("FROM FINANCEIRO L LEFT JOIN CONTRATOS C ON C.ID = L.CONTRATO"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = L.CLIENTE"
                            " LEFT JOIN EMPRESAS E ON E.CODIGO = L.EMPRESA"
                            " LEFT JOIN CLIENTES AG ON AG.CODIGO = C.AGENCIA"
                            " LEFT JOIN CLIENTES REP ON REP.CODIGO = C.REPRESENTANTE_ID"
                            " LEFT JOIN CLIENTES GER ON GER.CODIGO = C.GERENTE_ID"
                            " LEFT JOIN CONTATOS V ON V.CODIGO = C.VENDEDOR"
                            " LEFT JOIN CLIENTES VP ON VP.CODIGO = V.PESSOA_ID"
                            " LEFT JOIN CONTABANCARIA CB ON CB.CODIGO = L.CONTA"
                            " LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = L.TIPO"
                            " LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = L.CATEGORIA"
                            " LEFT JOIN CONTAS_CATEG CG ON CG.GRUPO = CT.GRUPO AND CG.SUBGRUPO = 0");
    // This condition and the two session values on the next line belong together; lancDetalhe and
    // the monthly totals pair them in the same order.
    p.fixedWhere = inAccessibleCompany("L.EMPRESA");
    p.params = {sessionUser, sessionFull};
    p.orderBy = QStringLiteral("L.VENCIMENTO");
    TProviderColumn categoriaDescricao = readCol("CATEGORIA_DESCRICAO", "", T::ftString, 100, "Categoria");
    // A category "Salários" under the group "Pessoal" reads "Pessoal - Salários", while the
    // heading itself reads just "Pessoal". COALESCE is there because joining text to NULL gives
    // NULL, so a subgroup without a heading would lose its own name too.
    categoriaDescricao.sql = QStringLiteral("CASE WHEN CT.SUBGRUPO = 0 THEN CT.DESCRICAO"
                                            " ELSE COALESCE(CG.DESCRICAO, '') || ' - ' || CT.DESCRICAO END");
    TProviderColumn subgrupo = readCol("SUBGRUPO_DESCRICAO", "", T::ftString, 30, "Subgrupo");
    // NULL for a heading, whose name already shows as the group, and also for an entry without a
    // category.
    subgrupo.sql = QStringLiteral("CASE WHEN CT.SUBGRUPO = 0 THEN NULL ELSE CT.DESCRICAO END");
    // The col() fields are the entry's own, from L; the readCol() ones come from joined tables or
    // subqueries. The rules below find their fields by name, so the order may change freely, but a
    // renamed column must be renamed in the i("...") lookups as well.
    p.columns = {
        hidden(keyCol("CODIGO", "L.CODIGO")),
        requiredCol(lancLabel(col("EMISSAO", "L.EMISSAO", T::ftTimeStamp, 0), "Emissão")),
        requiredCol(lancLabel(col("VENCIMENTO", "L.VENCIMENTO", T::ftTimeStamp, 0), "Vencimento")),
        lancLabel(col("LIQUIDADO", "L.LIQUIDADO", T::ftTimeStamp, 0), "Liquidação"),
        hidden(lancLabel(col("MOVIMENTACAO", "L.MOVIMENTACAO", T::ftTimeStamp, 0), "Movimentação")),
        hidden(readCol("PESSOA_CODIGO", "CLI.CODIGO2", T::ftInteger, 0, "Pessoa Código")),
        readCol("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia"),
        readCol("RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 50, "Pessoa Razão Social"),
        lancLabel(col("CGC_CPF", "L.CGC_CPF", T::ftFixedChar, 18), "Pessoa CNPJ / CPF"),
        lancLabel(col("DESCRICAO", "L.DESCRICAO", T::ftString, 50), "Descrição"),
        requiredCol(lancLabel(col("VALOR", "L.VALOR", T::ftCurrency, 0), "Valor")),
        lancLabel(col("VALORFINAL", "L.VALORFINAL", T::ftCurrency, 0), "Valor Final"),
        readCol("CONTRATO_NUMERO", "C.NUMERO", T::ftString, 20, "Contrato"),
        hidden(col("CLIENTE", "L.CLIENTE", T::ftString, 38)),
        hidden(lancLabel(col("CATEGORIA", "L.CATEGORIA", T::ftString, 38), "Categoria")),
        requiredCol(lancLabel(col("VALORBRUTO", "L.VALORBRUTO", T::ftCurrency, 0), "Valor Bruto")),
        lancLabel(col("OBSERVACOES", "L.OBSERVACOES", T::ftMemo, 0), "Observações"),
        hidden(lancLabel(col("TIPO", "L.TIPO", T::ftString, 38), "Forma de Pagamento")),
        requiredCol(hidden(lancLabel(col("MOVIMENTO", "L.MOVIMENTO", T::ftFixedChar, 1), "Movimento"))),
        hidden(lancLabel(col("CONTA", "L.CONTA", T::ftString, 38), "Conta")),
        readCol("CONTA_DESCRICAO", "CB.DESCRICAO", T::ftString, 30, "Conta"),
        hidden(col("NF_ID", "L.NF_ID", T::ftFixedChar, 38)),
        lancLabel(col("NF_EMISSAO", "L.NF_EMISSAO", T::ftTimeStamp, 0), "NF Emissão"),
        readCol("NF_NUMERO", "(SELECT NF.NUMERO FROM NF WHERE NF.NF_ID = L.NF_ID)", T::ftInteger, 0, "NF Número"),
        readCol("NF_NFSC_NUMERO", "(SELECT NF.NFSC_NUMERO FROM NF WHERE NF.NF_ID = L.NF_ID)", T::ftInteger, 0,
                "NFSC Número"),
        hidden(col("RECIBO", "L.RECIBO", T::ftString, 38)),
        readCol("RECIBO_NUMERO", "(SELECT RR.NUMERO FROM RECIBOS RR WHERE RR.ID = L.RECIBO)", T::ftInteger, 0,
                "Recibo"),
        readCol("RECIBO_EMISSAO", "(SELECT RR.EMISSAO FROM RECIBOS RR WHERE RR.ID = L.RECIBO)", T::ftTimeStamp, 0,
                "Recibo Emissão"),
        hidden(col("BOLETO_EMITIDO_EM", "L.BOLETO_EMITIDO_EM", T::ftTimeStamp, 0)),
        hidden(col("BOLETO_IMPRESSO_EM", "L.BOLETO_IMPRESSO_EM", T::ftTimeStamp, 0)),
        requiredCol(lancLabel(col("EMPRESA", "L.EMPRESA", T::ftString, 38), "Faturar em")),
        hidden(col("CONTRATO", "L.CONTRATO", T::ftFixedChar, 38)),
        requiredCol(lancLabel(col("DESCONTO", "L.DESCONTO", T::ftCurrency, 0), "Desconto")),
        requiredCol(lancLabel(col("ACRESCIMO", "L.ACRESCIMO", T::ftCurrency, 0), "Acréscimo")),
        hidden(col("ENVIADO_BANCO", "L.ENVIADO_BANCO", T::ftTimeStamp, 0)),
        hidden(col("NUMERO_BANCO", "L.NUMERO_BANCO", T::ftString, 20)),
        hidden(col("REJEITADO_BANCO", "L.REJEITADO_BANCO", T::ftTimeStamp, 0)),
        readCol("AGENCIA_NOME", "AG.NOMEFANTASIA", T::ftString, 70, "Agência"),
        readCol("REPRESENTANTE_NOME", "REP.NOMEFANTASIA", T::ftString, 50, "Representante"),
        readCol("CONTATO_NOME", "VP.NOMEFANTASIA", T::ftString, 50, "Contato"),
        readCol("GERENTE_NOME", "GER.NOMEFANTASIA", T::ftString, 50, "Gerente"),
        hidden(col("FATURAR", "L.FATURAR", T::ftFixedChar, 1)),
        readCol("TIPO_DESCRICAO", "FP.DESCRICAO", T::ftString, 50, "Forma de Pagamento"),
        hidden(col("CHEQUE_ID", "L.CHEQUE_ID", T::ftFixedChar, 38)),
        hidden(col("CHEQUE_NUMERO", "L.CHEQUE_NUMERO", T::ftString, 10)),
        lancLabel(col("PI", "L.PI", T::ftString, 30), "PI"),
        readCol("GRUPO_DESCRICAO", "CG.DESCRICAO", T::ftString, 30, "Grupo"),
        subgrupo,
        readCol("EMPRESA_FATURAMENTO", "E.NOME", T::ftString, 50, "Empresa"),
        hidden(col("COMISSIONAR_AGENCIA", "L.COMISSIONAR_AGENCIA", T::ftFixedChar, 1)),
        lancLabel(col("EXCLUIDO", "L.EXCLUIDO", T::ftFixedChar, 1), "Excluído"),
        categoriaDescricao,
        readCol("CONTRATO_INICIO", "C.DATAI", T::ftTimeStamp, 0, "Contrato Início"),
        readCol("CONTRATO_FIM", "C.DATAF", T::ftTimeStamp, 0, "Contrato Fim"),
        lancLabel(col("DOCUMENTO", "L.DOCUMENTO", T::ftString, 10), "Documento"),
        // Given by the server on insert; never changed by a write.
        hidden(lancLabel(col("NUMERO", "L.NUMERO", T::ftInteger, 0), "Número")),
        hidden(col("NUMERO_BOLETO", "L.NUMERO_BOLETO", T::ftInteger, 0)),
        lancLabel(col("PROTESTADO_EM", "L.PROTESTADO_EM", T::ftTimeStamp, 0), "Protestado"),
        hidden(lancLabel(col("PAGAMENTO_COMISSAO_CONTATO", "L.PAGAMENTO_COMISSAO_CONTATO", T::ftTimeStamp, 0),
                         "Pagamento Comissão Contato")),
        hidden(col("ATUALIZADO_EM", "L.ATUALIZADO_EM", T::ftTimeStamp, 0)),
    };
    p.table = QStringLiteral("FINANCEIRO");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scAccessibleOrEmpty;
    // Letting any session through here grants nothing by itself: beforeWrite and beforeDelete ask
    // for the rights once the entry's company is known.
    p.read = p.insert = p.modify = p.remove = anySession;
    // EXCLUIDO has to start as '0': dspDespesasReceitasPorMes filters on EXCLUIDO = '0', and a
    // NULL would drop the entry from the totals. The zeros fill two required columns.
    p.insertDefaults = {{QStringLiteral("EXCLUIDO"), QStringLiteral("0")},
                        {QStringLiteral("DESCONTO"), 0},
                        {QStringLiteral("ACRESCIMO"), 0},
                        {QStringLiteral("COMISSIONAR_AGENCIA"), QStringLiteral("1")}};
    // Works only after p.columns is filled. It holds a reference to the local p, so it must not be
    // captured by the hooks, which outlive this function; they take the resulting integers
    // instead.
    const auto i = [&p](const char *nome) { return p.columnIndex(QString::fromLatin1(nome)); };
    const int contrato = i("CONTRATO"), empresa = i("EMPRESA"), atualizado = i("ATUALIZADO_EM"),
              excluido = i("EXCLUIDO"), faturar = i("FATURAR"), tipo = i("TIPO");
    const int liquidado = i("LIQUIDADO"), movimentacao = i("MOVIMENTACAO"), vencimento = i("VENCIMENTO"),
              emissao = i("EMISSAO");
    const int valor = i("VALOR"), valorFinal = i("VALORFINAL"), desconto = i("DESCONTO"), acrescimo = i("ACRESCIMO");
    const int conta = i("CONTA"), cheque = i("CHEQUE_ID"), cliente = i("CLIENTE"), descricao = i("DESCRICAO");
    const int numero = i("NUMERO"), movimento = i("MOVIMENTO");
    // What the account statement reads of an entry: inside a closed cash none of it changes.
    const std::vector<int> doCaixa = {liquidado, movimentacao, conta,    valor,    valorFinal,
                                      desconto,  acrescimo,    excluido, movimento};
    // Tests the entry twice, as stored and as it will be, because either side may fall in a closed
    // cash. With March closed and April open, moving a settlement from 30 March to 2 April is
    // stopped by the first half, and moving it from 2 April to 30 March by the second. An empty
    // old means an insert, an empty row a deletion. It captures by value since the hooks keep it
    // after the builder returns.
    const auto exigirCaixaAberto = [=](const TRowContext &ctx, const std::vector<TVariant> &row,
                                       const std::vector<TVariant> &old) {
        if (!old.empty()) {
            // The day and, below, the account are both taken from the stored entry, so changing
            // the account in the same write does not hide the cash it leaves.
            const std::optional<TDateTime> dia = lancDiaMovimento({}, old, liquidado, movimentacao);
            // A deletion counts as a change without comparing any column, since it takes the whole
            // entry out of the cash.
            bool mexe = row.empty();
            for (int c : doCaixa)
                mexe = mexe || writeChanges(row, old, c);
            // The cash is looked up only when the entry was settled and something in doCaixa
            // moves, so correcting a note on an old entry still goes through.
            if (dia && mexe && FinanceiroServidor::CaixaFechadoEm(ctx.db, finalText({}, old, conta), *dia))
                ServerFaults::refuse(FinanceiroServidor::CaixaFechado);
        }
        // A deletion leaves no later state to test.
        if (row.empty())
            return;
        // From here on the written values win over the stored ones, so this is the day on which
        // the entry will count.
        const std::optional<TDateTime> dia = lancDiaMovimento(row, old, liquidado, movimentacao);
        // An insert counts as a change even though there is nothing to compare it with: a new
        // settled entry would alter a closed cash just as an edit would.
        bool mexe = old.empty();
        for (int c : doCaixa)
            mexe = mexe || writeChanges(row, old, c);
        // Uses the account after the write. beforeWrite has already refused a settled entry
        // without an account, so there is one to look up by now.
        if (dia && mexe && FinanceiroServidor::CaixaFechadoEm(ctx.db, finalText(row, old, conta), *dia))
            ServerFaults::refuse(FinanceiroServidor::CaixaFechado);
    };
    // Runs in this order: company, rights, the entry's own checks, closed cash, and last the
    // fields the server fills in. Filling comes last so that a refused insert never draws an entry
    // number.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // A write that leaves EMPRESA out falls back on the stored company. It has to be known
        // first because the rights below are asked for in it.
        const QString empresaDoLancamento = finalText(row, old, empresa);
        if (empresaDoLancamento.isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe a empresa de faturamento."));
        // The rights gate, in the entry's company (a move to another company needs them in both).
        const bool financeiro = ctx.session.module == ModuloFinanceiro;
        // Normally one company; the stored one joins the list only when the entry moves, so the
        // same rights are not asked for twice.
        QStringList empresas{empresaDoLancamento};
        if (!old.empty() && finalText({}, old, empresa) != empresaDoLancamento)
            empresas << finalText({}, old, empresa);
        for (const QString &e : empresas) {
            financeiroExigirDireito(ctx, e, AlterarLancamentos);
            if (!financeiro)
                financeiroExigirDireito(ctx, e, AlterarParcelasContratos);
            // EXCLUIDO marks an entry as deleted while its row stays, so a change in either
            // direction needs the same right that beforeDelete asks for when the row itself goes.
            if (!old.empty() && writeChanges(row, old, excluido))
                financeiroExigirDireito(ctx, e, ExcluirLancamentos);
            // Covers setting, moving and clearing the settlement date of a stored entry, as each
            // of them changes LIQUIDADO.
            if (!old.empty() && writeChanges(row, old, liquidado))
                financeiroExigirDireito(ctx, e, AlterarLiquidacao);
            if (financeiro
                && (writeChanges(row, old, vencimento) || writeChanges(row, old, valor)
                    || writeChanges(row, old, valorFinal)))
                financeiroExigirDireito(ctx, e, AlterarVencimentoEValores);
        }
        // Both the stored and the new contract are checked, so an entry can neither leave a
        // contract nor join one without the right there. When the contract stays the same, the
        // second pass just repeats the first; an empty id is skipped.
        for (const QString &c : {finalText({}, old, contrato), finalText(row, old, contrato)})
            if (!c.isEmpty()) {
                // The contract's company is looked up separately, as the entry may be invoiced by
                // another one. An empty answer is taken as a contract that does not exist.
                const QString e = FinanceiroServidor::EmpresaDoContrato(ctx.db, c);
                if (e.isEmpty())
                    ServerFaults::refuse(QStringLiteral("Contrato não encontrado."));
                financeiroExigirDireito(ctx, e, AlterarContratos);
            }
        // The entry's own checks, as the client makes them before posting.
        if (finalText(row, old, cliente).isEmpty() && finalText(row, old, descricao).isEmpty())
            ServerFaults::refuse(QStringLiteral("Selecione o cliente/fornecedor ou informe uma descrição!"));
        // Only the days are compared: issued on 10 March at 15:00 and due on 10 March at 00:00 is
        // accepted, though the full timestamps would put the due date first. Equal days pass, and
        // a missing date skips the test.
        const TVariant em = finalValue(row, old, emissao);
        const TVariant ve = finalValue(row, old, vencimento);
        if (!em.isNullOrUnassigned() && !ve.isNullOrUnassigned()
            && ve.toDateTime().datePart() < em.toDateTime().datePart())
            ServerFaults::refuse(QStringLiteral("Data de emissão maior que o vencimento!"));
        // Has to come before exigirCaixaAberto, which finds the cash of a settled entry through
        // its account.
        if (!finalValue(row, old, liquidado).isNullOrUnassigned() && finalText(row, old, conta).isEmpty())
            ServerFaults::refuse(QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
        // TCurrency() is zero, so an entry of zero is accepted and only a negative VALOR is
        // refused.
        const TVariant v = finalValue(row, old, valor);
        if (!v.isNullOrUnassigned() && v.toCurrency() < TCurrency())
            ServerFaults::refuse(QStringLiteral("O valor precisa ser maior ou igual a zero!"));
        // Looks at the stored check, not the one being written: the write that first sets
        // CHEQUE_ID may still set the account and value, and the lock holds from the next write
        // on.
        if (!old.empty() && !finalText({}, old, cheque).isEmpty()) {
            if (writeChanges(row, old, conta))
                ServerFaults::refuse(
                    QStringLiteral("Não é permitido alterar a conta de lançamento com cheque emitido!"));
            if (writeChanges(row, old, valor) || writeChanges(row, old, desconto) || writeChanges(row, old, acrescimo))
                ServerFaults::refuse(
                    QStringLiteral("Não é permitido alterar o valor de lançamento com cheque emitido!"));
        }
        // Runs before the server fills in its own fields; none of those is in doCaixa, so they
        // cannot affect the outcome.
        exigirCaixaAberto(ctx, row, old);
        // "Faturar" left open follows the payment method's; a contract's instalment without one is
        // to be invoiced.
        if (finalValue(row, old, faturar).isNullOrUnassigned()) {
            // A payment method, when there is one, decides alone: with a method whose FATURAR is
            // '0', an instalment of a contract gets '0', not '1'. The contract counts only when no
            // method is given.
            QString f;
            if (const QString t = finalText(row, old, tipo); !t.isEmpty())
                f = TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT FATURAR FROM FORMA_PAGAMENTO WHERE CODIGO = ?"),
                                      {t})
                        .toString()
                        .trimmed();
            else if (!finalText(row, old, contrato).isEmpty())
                f = QStringLiteral("1");
            // When neither rule gives an answer, as for an entry with no method and no contract,
            // FATURAR stays empty instead of being guessed.
            if (!f.isEmpty())
                row[std::size_t(faturar)] = TVariant(f);
        }
        // The number is the server's: given once, on insert.
        if (old.empty())
            row[std::size_t(numero)] = TVariant(int(FinanceiroServidor::ProximoNumeroLancamento(ctx.db)));
        else
            row[std::size_t(numero)] = TVariant();
        // Set on each accepted write, replacing whatever the client sent, so the stamp follows the
        // server's clock.
        row[std::size_t(atualizado)] = TVariant(TDateTime::now());
    };
    // Removing the row needs the editing right as well as the deleting one, and the contract's
    // right when the entry belongs to a contract. Only the stored entry exists here, so every
    // value is read with an empty row.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        const QString e = finalText({}, old, empresa);
        financeiroExigirDireito(ctx, e, AlterarLancamentos);
        financeiroExigirDireito(ctx, e, ExcluirLancamentos);
        const QString c = finalText({}, old, contrato);
        if (!c.isEmpty())
            financeiroExigirDireito(ctx, FinanceiroServidor::EmpresaDoContrato(ctx.db, c), AlterarContratos);
        // The empty row marks a deletion, so a settled entry in a closed cash is refused whatever
        // its values are.
        exigirCaixaAberto(ctx, {}, old);
    };
    return p;
}

// A detail of an entry: its rows follow the entry's company, read where the user may work and
// written with right 16 there.
void lancDetalhe(TProviderDef &p, const char *alias)
{
    // Detail rows carry no company of their own, so access is decided through the entry they point
    // to. The alias must be the one used in p.from, and LF is the subquery's own name for the
    // entry.
    p.fixedWhere = QStringLiteral("EXISTS (SELECT 1 FROM FINANCEIRO LF WHERE LF.CODIGO = %1.FINANCEIRO_ID AND %2)")
                       .arg(QLatin1String(alias), inAccessibleCompany("LF.EMPRESA"));
    p.params = {sessionUser, sessionFull};
    p.read = p.insert = p.modify = p.remove = anySession;
    // The caller must have filled p.columns, with FINANCEIRO_ID among them, before calling
    // lancDetalhe; the position is looked up once and kept by the hooks.
    const int financeiro = p.columnIndex(QStringLiteral("FINANCEIRO_ID"));
    const auto exigir = [financeiro](const TRowContext &ctx, const std::vector<TVariant> &row,
                                     const std::vector<TVariant> &old) {
        // Moving a row from one entry to another needs the right in the companies of both. On a
        // deletion row is empty, so the first id is already the stored one and is simply checked
        // again.
        QStringList ids{finalText(row, old, financeiro)};
        if (!old.empty())
            ids << finalText({}, old, financeiro);
        for (const QString &id : ids) {
            // A share of an entry saved in the same call: the entry's own row is written first.
            const QString empresa = FinanceiroServidor::EmpresaDoLancamento(ctx.db, id);
            // No company means no such entry, so an orphan row is refused with a clear message
            // before any right is asked for.
            if (empresa.isEmpty())
                ServerFaults::refuse(QStringLiteral("Lançamento não encontrado."));
            financeiroExigirDireito(ctx, empresa, AlterarLancamentos);
        }
    };
    p.beforeWrite = [exigir](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        exigir(ctx, row, old);
    };
    // With an empty row, finalText answers with the stored FINANCEIRO_ID, so deletion goes through
    // the same check as a write.
    p.beforeDelete = [exigir](const TRowContext &ctx, const std::vector<TVariant> &old) { exigir(ctx, {}, old); };
}

// The shares of an entry by cost centre. The inner join loses no rows, because CENTRO_CUSTO_ID is
// required and references CENTRO_CUSTO.
TProviderDef lancCentroCustoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFinanceiroCentroCusto");
    p.from = QStringLiteral(
        "FROM FINANCEIRO_CENTRO_CUSTO FC JOIN CENTRO_CUSTO CC ON CC.CENTRO_CUSTO_ID = FC.CENTRO_CUSTO_ID");
    p.orderBy = QStringLiteral("CC.DESCRICAO");
    p.columns = {
        hidden(keyCol("FINANCEIRO_CENTRO_CUSTO_ID", "FC.FINANCEIRO_CENTRO_CUSTO_ID")),
        requiredCol(lancLabel(col("CENTRO_CUSTO_ID", "FC.CENTRO_CUSTO_ID", T::ftFixedChar, 38), "Centro de Custo")),
        requiredCol(hidden(col("FINANCEIRO_ID", "FC.FINANCEIRO_ID", T::ftFixedChar, 38))),
        readCol("DESCRICAO", "CC.DESCRICAO", T::ftString, 50, "Descrição"),
        requiredCol(lancLabel(col("VALOR", "FC.VALOR", T::ftCurrency, 0), "Valor"))};
    p.table = QStringLiteral("FINANCEIRO_CENTRO_CUSTO");
    // Must follow p.columns, which it searches, and precede the wrapping below, since it sets
    // beforeWrite itself.
    lancDetalhe(p, "FC");
    const int valor = p.columnIndex(QStringLiteral("VALOR"));
    // A copy of the hook lancDetalhe has just set. Assigning a new beforeWrite without calling
    // this copy would drop the check of the entry and its rights.
    const auto detalhe = p.beforeWrite;
    p.beforeWrite = [detalhe, valor](const TRowContext &ctx, std::vector<TVariant> &row,
                                     const std::vector<TVariant> &old) {
        // The entry and the right are checked before the value, so a user without the right is
        // told that first.
        detalhe(ctx, row, old);
        // Zero is accepted and a missing value passes this test; only a negative share is refused.
        const TVariant v = finalValue(row, old, valor);
        if (!v.isNullOrUnassigned() && v.toCurrency() < TCurrency())
            ServerFaults::refuse(QStringLiteral("O valor precisa ser maior ou igual a zero!"));
    };
    return p;
}

// Attachments add no rule of their own: the hooks of lancDetalhe are all they have. DOCUMENTO here
// is the binary content, unlike the short text of the same name in dspLanc.
TProviderDef lancAnexoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFinanceiroAnexo");
    p.from = QStringLiteral("FROM FINANCEIRO_ANEXO FA");
    p.orderBy = QStringLiteral("FA.DESCRICAO");
    p.columns = {hidden(keyCol("FINANCEIRO_ANEXO_ID", "FA.FINANCEIRO_ANEXO_ID")),
                 requiredCol(hidden(col("FINANCEIRO_ID", "FA.FINANCEIRO_ID", T::ftFixedChar, 38))),
                 lancLabel(col("DESCRICAO", "FA.DESCRICAO", T::ftString, 50), "Descrição"),
                 lancLabel(col("EXTENSAO", "FA.EXTENSAO", T::ftString, 10), "Extensão"),
                 lancLabel(col("DOCUMENTO", "FA.DOCUMENTO", T::ftBlob, 0), "Documento"),
                 lancLabel(col("OBJETO_ID", "FA.OBJETO_ID", T::ftString, 100), "Objeto")};
    p.table = QStringLiteral("FINANCEIRO_ANEXO");
    lancDetalhe(p, "FA");
    return p;
}

// The part of a timestamp column as an integer: its text is "YYYY-MM-DD ..." on both dialects.
QString lancParteDaData(const char *coluna, int inicio, int tamanho)
{
    // SUBSTR counts from 1. For "2024-03-15 ...", start 6 and length 2 give "03", cast to 3; start
    // 1 and length 4 give 2024. The cast to integer makes months sort and compare as numbers.
    return QStringLiteral("CAST(SUBSTR(CAST(%1 AS VARCHAR(30)), %2, %3) AS INTEGER)")
        .arg(QString::fromLatin1(coluna))
        .arg(inicio)
        .arg(tamanho);
}

// Settled money per month of settlement: debits are expenses, credits income, each at its final
// value (its value while none is stored); deleted entries and transfer categories are left out.
// The companies and the period come in the named condition DESPESAS_RECEITAS_DO_PERIODO, and
// only companies the user may work in are read whatever it lists.
TProviderDef despesasReceitasPorMesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDespesasReceitasPorMes");
    p.from = QStringLiteral("FROM FINANCEIRO F LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = F.CATEGORIA");
    // An entry without a category counts as type 'R' and stays in. Without COALESCE its NULL type
    // would make the comparison unknown, and the entry would silently vanish from the totals.
    p.fixedWhere =
        inAccessibleCompany("F.EMPRESA")
        + QStringLiteral(" AND F.EXCLUIDO = '0' AND F.LIQUIDADO IS NOT NULL AND COALESCE(CT.TIPO, 'R') <> 'T'");
    p.params = {sessionUser, sessionFull};
    const QString mes = lancParteDaData("F.LIQUIDADO", 6, 2);
    const QString ano = lancParteDaData("F.LIQUIDADO", 1, 4);
    // Grouped by the same expressions that the ANO and MES columns select. The year is needed, or
    // March of two years would be summed together.
    p.groupBy = ano + QStringLiteral(", ") + mes;
    // Sorts by position: column 2 is the year and column 1 the month, so December 2023 comes
    // before January 2024. MES and ANO must therefore stay the first two columns, in that order.
    p.orderBy = QStringLiteral("2, 1");
    TProviderColumn cMes = hidden(col("MES", "", T::ftSmallint, 0, false));
    cMes.sql = mes;
    // The month alone repeats from year to year, so it identifies a row only together with ANO,
    // which is marked as a key too.
    cMes.key = true;
    TProviderColumn cAno = hidden(col("ANO", "", T::ftSmallint, 0, false));
    cAno.sql = ano;
    cAno.key = true;
    // A debit of 100 with a stored final value of 95 adds 95 to DESPESAS; with none stored it adds
    // 100. ELSE 0 makes a month with credits only show expenses of zero instead of NULL.
    p.columns = {
        cMes,
        cAno,
        readCol("DESPESAS", "SUM(CASE WHEN F.MOVIMENTO = 'D' THEN COALESCE(F.VALORFINAL, F.VALOR) ELSE 0 END)",
                T::ftCurrency, 0, "Despesas"),
        readCol("RECEITAS", "SUM(CASE WHEN F.MOVIMENTO = 'C' THEN COALESCE(F.VALORFINAL, F.VALOR) ELSE 0 END)",
                T::ftCurrency, 0, "Receitas"),
    };
    // DESPESAS_RECEITAS_DO_PERIODO('id,id', start, end): the entries of the listed companies
    // settled between the two days (both whole).
    p.namedConditions = {companiesInPeriod(QStringLiteral("DESPESAS_RECEITAS_DO_PERIODO"), "F.EMPRESA", "F.LIQUIDADO")};
    // Only reading is opened: a row is a sum over many entries, so there is no single record to
    // write back to.
    p.read = anySession;
    return p;
}

} // namespace

// Each builder returns a complete definition whose hooks hold copies of what they need, so nothing
// here depends on the builders' local variables. A new finance entry provider has to be added here
// to be registered.
void registerLancamentosFinanceiroProviders(TProviderRegistry &registry)
{
    registry.add(lancamentosProvider());
    registry.add(lancCentroCustoProvider());
    registry.add(lancAnexoProvider());
    registry.add(despesasReceitasPorMesProvider());
}
