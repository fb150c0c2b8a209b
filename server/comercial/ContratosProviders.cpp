// The providers of contracts and their details: products, attachments, titles with their
// materials and programming, the instalments (receivable entries of the finance ledger), and
// the read-only views the contract screens and the schedule read.
//
// Contracts are read in every company the user may work in (a contract screen may show one of
// another company) and written with right 89 held in the contract's own company; each detail
// follows its contract's company. Changing a stored contract's period removes, in the same
// transaction, the programming left outside it.

#include "ContratosArea.h"
#include "ContratosServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// The parameters inAccessibleCompany needs.
const QList<TProviderParam> contratosEscopo = {sessionUser, sessionFull};

// The label literals are UTF-8 bytes held in a const char pointer, so they are decoded explicitly
// here; read as Latin-1, "Número" would lose its accented letter. The column is taken by value,
// moved through labelled and returned, which lets calls nest inside hidden and requiredCol while a
// column list is being built.
TProviderColumn contratosLabel(TProviderColumn c, const char *label)
{
    return labelled(std::move(c), QString::fromUtf8(label));
}

// Puts the server's current time over whatever the client sent in that column. The row is changed
// in place, so this has to run inside beforeWrite, before the values reach the table.
void contratosCarimbar(std::vector<TVariant> &row, int index)
{
    // A negative index leaves the row untouched, so a provider without the column may still call
    // this. There is no upper check: the row must already have a slot for the index, as operator[]
    // on a vector does not grow it.
    if (index >= 0)
        row[std::size_t(index)] = TVariant(TDateTime::now());
}

// ---- contracts ------------------------------------------------------------------------------

TProviderDef contratosProvider()
{
    // Builds the definition in a local that is returned by value. The hooks below therefore
    // capture plain column indexes by copy and never p itself, which no longer exists under that
    // name when a save runs them.
    TProviderDef p;
    p.name = QStringLiteral("dspContratos");
    // CLIENTES is joined six times, once for each part a person plays in a contract. The two
    // contacts take an extra step: C.VENDEDOR finds a CONTATOS row, whose PESSOA_ID finds the
    // CLIENTES row with the name. They are left joins, so a contract without an agency, manager or
    // second contact still comes back, with null names, instead of dropping out of the list.
    p.from = QStringLiteral("FROM CONTRATOS C"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                            " LEFT JOIN CLIENTES AG ON AG.CODIGO = C.AGENCIA"
                            " LEFT JOIN CLIENTES REP ON REP.CODIGO = C.REPRESENTANTE_ID"
                            " LEFT JOIN CLIENTES GER ON GER.CODIGO = C.GERENTE_ID"
                            " LEFT JOIN CONTATOS V ON V.CODIGO = C.VENDEDOR"
                            " LEFT JOIN CLIENTES VP ON VP.CODIGO = V.PESSOA_ID"
                            " LEFT JOIN CONTATOS V2 ON V2.CODIGO = C.CONTATO2_ID"
                            " LEFT JOIN CLIENTES VP2 ON VP2.CODIGO = V2.PESSOA_ID"
                            " LEFT JOIN CONTRATOS ORIG ON ORIG.ID = C.CONTRATO_COPIA_ORIGEM_ID");
    // Limits the rows to companies the user can work in, tested on the contract's own company. The
    // condition relies on the two session parameters in contratosEscopo, so the next line has to
    // go with it.
    p.fixedWhere = inAccessibleCompany("C.EMPRESA");
    p.params = contratosEscopo;
    // Newest issue date first; contracts issued at the same moment follow in number order, which
    // keeps the list stable between reads.
    p.orderBy = QStringLiteral("C.DATA DESC, C.NUMERO");
    // The mandatory columns are built as locals because the required mark is set on the finished
    // column. They go into p.columns by copy, so a mark set after that list is filled would have
    // no effect on the provider.
    TProviderColumn numero = contratosLabel(col("NUMERO", "C.NUMERO", T::ftString, 20), "Número");
    numero.required = true;
    TProviderColumn cliente = hidden(contratosLabel(col("CLIENTE", "C.CLIENTE", T::ftString, 38), "Cliente"));
    cliente.required = true;
    TProviderColumn vendedor = hidden(contratosLabel(col("VENDEDOR", "C.VENDEDOR", T::ftString, 38), "Contato 1"));
    vendedor.required = true;
    TProviderColumn data = contratosLabel(col("DATA", "C.DATA", T::ftTimeStamp, 0), "Emissão");
    data.required = true;
    TProviderColumn datai = contratosLabel(col("DATAI", "C.DATAI", T::ftTimeStamp, 0), "Início Veiculação");
    datai.required = true;
    TProviderColumn dataf = contratosLabel(col("DATAF", "C.DATAF", T::ftTimeStamp, 0), "Fim Veiculação");
    dataf.required = true;
    TProviderColumn valor = contratosLabel(col("VALOR", "C.VALOR", T::ftCurrency, 0), "Valor");
    valor.required = true;
    TProviderColumn faturar =
        hidden(contratosLabel(col("FATURAR_LIQUIDO", "C.FATURAR_LIQUIDO", T::ftFixedChar, 1), "Faturar"));
    faturar.required = true;
    TProviderColumn cadastrado =
        contratosLabel(col("CADASTRADO_EM", "C.CADASTRADO_EM", T::ftTimeStamp, 0), "Cadastrado em");
    cadastrado.required = true;
    // Columns made with col read from C, the table this provider writes; those made with readCol
    // come from the joined aliases and are for display. The person ids are hidden and paired with
    // a visible name, such as AGENCIA with AGENCIA_NOME. CONTRATO_COPIA_ORIGEM_EMPRESA is null for
    // a contract that is not a copy, because the ORIG join then finds nothing.
    p.columns = {
        hidden(contratosLabel(keyCol("ID", "C.ID"), "ID")),
        numero,
        contratosLabel(col("PI", "C.PI", T::ftString, 30), "PI"),
        cliente,
        readCol("CGC_CPF", "CLI.CGC_CPF", T::ftString, 18, "CPF/CNPJ"),
        hidden(contratosLabel(col("AGENCIA", "C.AGENCIA", T::ftString, 38), "Agência")),
        vendedor,
        readCol("CONTATO_NOME", "VP.NOMEFANTASIA", T::ftString, 50, "Contato 1"),
        hidden(contratosLabel(col("COMISSAO", "C.COMISSAO", T::ftFloat, 0), "Contato 1 Comissão")),
        data,
        datai,
        dataf,
        readCol("RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 50, "Cliente Razão Social"),
        readCol("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente Nome Fantasia"),
        contratosLabel(col("DESCRICAO", "C.DESCRICAO", T::ftMemo, 0), "Descrição"),
        contratosLabel(col("OBSERVACOES", "C.OBSERVACOES", T::ftMemo, 0), "Observações"),
        hidden(contratosLabel(col("EMPRESA", "C.EMPRESA", T::ftString, 38), "EMPRESA")),
        hidden(contratosLabel(col("COMAGPERC", "C.COMAGPERC", T::ftFloat, 0), "Agência Comissão")),
        valor,
        hidden(contratosLabel(col("PRECO_MEDIO", "C.PRECO_MEDIO", T::ftCurrency, 0), "Preço Médio por Segundo")),
        hidden(contratosLabel(col("VALOR_TABELA", "C.VALOR_TABELA", T::ftCurrency, 0), "VALOR_TABELA")),
        readCol("AGENCIA_NOME", "AG.NOMEFANTASIA", T::ftString, 50, "Agência"),
        hidden(contratosLabel(col("REPRESENTANTE_ID", "C.REPRESENTANTE_ID", T::ftFixedChar, 38), "REPRESENTANTE_ID")),
        readCol("REPRESENTANTE_NOME", "REP.NOMEFANTASIA", T::ftString, 50, "Representante"),
        hidden(contratosLabel(col("REPRESENTANTE_COMISSAO", "C.REPRESENTANTE_COMISSAO", T::ftFloat, 0),
                              "Representante Comissão")),
        faturar,
        hidden(contratosLabel(col("GERENTE_ID", "C.GERENTE_ID", T::ftString, 38), "GERENTE_ID")),
        readCol("GERENTE_NOME", "GER.NOMEFANTASIA", T::ftString, 50, "Gerente"),
        hidden(contratosLabel(col("GERENTE_COMISSAO", "C.GERENTE_COMISSAO", T::ftFloat, 0), "Gerente Comissão")),
        hidden(contratosLabel(col("CONTATO2_ID", "C.CONTATO2_ID", T::ftFixedChar, 38), "CONTATO2_ID")),
        hidden(contratosLabel(col("CONTATO2_COMISSAO", "C.CONTATO2_COMISSAO", T::ftFloat, 0), "Contato 2 Comissão")),
        readCol("CONTATO2_NOME", "VP2.NOMEFANTASIA", T::ftString, 50, "Contato 2"),
        hidden(contratosLabel(col("CONTRATO_COPIA_ORIGEM_ID", "C.CONTRATO_COPIA_ORIGEM_ID", T::ftFixedChar, 38),
                              "CONTRATO_COPIA_ORIGEM_ID")),
        hidden(
            readCol("CONTRATO_COPIA_ORIGEM_EMPRESA", "ORIG.EMPRESA", T::ftString, 38, "CONTRATO_COPIA_ORIGEM_EMPRESA")),
        cadastrado,
        contratosLabel(col("ATUALIZADO_EM", "C.ATUALIZADO_EM", T::ftTimeStamp, 0), "Alterado em"),
    };
    p.table = QStringLiteral("CONTRATOS");
    p.namedConditions = {contratosCondicaoContatoDaConsulta()};
    // Reading needs no more than a session, because fixedWhere already narrows the rows by
    // company.
    p.read = anySession;
    // Right 89 is asked in the contract's company by the row hooks.
    p.insert = p.modify = p.remove = anySession;
    // FATURAR_LIQUIDO and VALOR are mandatory above and get a starting value here. The other
    // mandatory columns, such as NUMERO, CLIENTE and the dates, have no default and must come with
    // the new contract.
    p.insertDefaults = {{QStringLiteral("FATURAR_LIQUIDO"), QStringLiteral("1")},
                        {QStringLiteral("VALOR"), 0},
                        {QStringLiteral("VALOR_TABELA"), 0},
                        {QStringLiteral("PRECO_MEDIO"), 0}};
    // Column positions are looked up once, when the provider is built, and reused on each save.
    // The lookups must stay below the p.columns assignment: before it the list is empty and no
    // name could be found.
    const int id = p.columnIndex(QStringLiteral("ID"));
    const int empresa = p.columnIndex(QStringLiteral("EMPRESA"));
    const int numeroCol = p.columnIndex(QStringLiteral("NUMERO"));
    // A change to either date triggers the clean-up at the end of beforeWrite, and both final
    // dates are handed over. If a contract for 1 to 31 March has only its end moved to 20 March,
    // the start still comes from the stored row, and programming dated 21 to 31 March is what
    // falls outside.
    const int dataiCol = p.columnIndex(QStringLiteral("DATAI"));
    const int datafCol = p.columnIndex(QStringLiteral("DATAF"));
    const int atualizado = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    // CLIENTE and AGENCIA are used in two senses in the hook. On the contract they hold a person's
    // CODIGO; on CLIENTES they are flag columns of the same names. The update skips a person whose
    // flag is already '1', and it tests IS NULL separately because a null compared with <> is
    // neither true nor false in SQL and the row would be missed.
    const int clienteCol = p.columnIndex(QStringLiteral("CLIENTE"));
    const int agenciaCol = p.columnIndex(QStringLiteral("AGENCIA"));
    // Runs before the row is stored, for new and changed contracts alike: old is empty for a new
    // one and holds the stored values for a change. Refusals come first and side effects on other
    // tables last, so a refused save has touched neither the person flags nor the programming.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // This is the company the contract will have once saved: the sent value if there is one,
        // otherwise the stored one. An empty result is refused at once, since the access and
        // rights checks that follow need a company to be asked about.
        const QString empresaFinal = finalText(row, old, empresa);
        if (empresaFinal.isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe a empresa do contrato."));
        // The fixed condition only filters what is read, so a write has to check the company for
        // itself. Access to the company and the right to change contracts in it are separate
        // questions, and both must pass.
        contratosExigirEmpresaAcessivel(ctx.db, ctx.session, empresaFinal);
        contratosExigirDireito(ctx, empresaFinal, ContratosDireitos::AlterarContratos);
        if (!old.empty()) {
            // The empty row makes finalText answer from the stored values alone. Moving a contract
            // from company A to company B thus needs the right in both: B was checked above, and A
            // is checked here, so a contract cannot be taken out of a company by someone who may
            // not change contracts there.
            const QString empresaAntes = finalText({}, old, empresa);
            if (empresaAntes != empresaFinal)
                contratosExigirDireito(ctx, empresaAntes, ContratosDireitos::AlterarContratos);
        }
        // Placed after the checks, and applied on insert as well as on change, so ATUALIZADO_EM is
        // filled from the first save onwards.
        contratosCarimbar(row, atualizado);
        // The person a contract sells to is a client, the one it names as agency an agency: the
        // persons consult's "Tipo" filter reads these flags.
        for (const auto &[coluna, flag] : {std::pair{clienteCol, "CLIENTE"}, std::pair{agenciaCol, "AGENCIA"}})
            if (const QString pessoa = finalText(row, old, coluna).trimmed(); !pessoa.isEmpty())
                TSqlQuery::exec(
                    ctx.db,
                    QStringLiteral("UPDATE CLIENTES SET %1 = '1' WHERE CODIGO = ? AND (%1 IS NULL OR %1 <> '1')")
                        .arg(QLatin1StringView(flag)),
                    {pessoa});
        // Called on each save, also when the number did not change, with the company and number
        // the contract ends up with. It uses the hook's own database connection, like the other
        // statements here, so its work belongs to the same save.
        ContratosServidor::RegistrarNumeroContrato(ctx.db, empresaFinal, finalText(row, old, numeroCol));
        // The period got shorter: the programming outside it goes with this save, or not at
        // all when the save fails.
        if (writeChanges(row, old, dataiCol) || writeChanges(row, old, datafCol))
            ContratosServidor::ExcluirProgramacaoForaDoPeriodo(ctx.db, finalText(row, old, id),
                                                               finalValue(row, old, dataiCol).toDateTime(),
                                                               finalValue(row, old, datafCol).toDateTime());
    };
    // On a delete there is no incoming row, so the company is read from the stored one. The right
    // is asked where the contract actually is, whatever the client's copy of the record says.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        contratosExigirDireito(ctx, finalText({}, old, empresa), ContratosDireitos::AlterarContratos);
    };
    // The indexes captured by the hooks are positions in p.columns, so the column list must keep
    // its order after this point. A provider derived from this one may append columns but not
    // insert or remove them while it keeps these hooks.
    return p;
}

// The hook of a detail that belongs to a contract through `contratoField`: right 89 in the
// contract's company, and for product rows the rights of the bonus and compensated quantities.
void contratosDetalheDoContrato(TProviderDef &p, const QString &contratoField, bool quantidades = false)
{
    // Must be called after p.columns is filled, as the positions are fixed here. Attachments have
    // no quantity columns, so the next two lookups find nothing for them; that does no harm
    // because the quantidades flag is tested before either index is used.
    const int contrato = p.columnIndex(contratoField);
    const int bonificada = p.columnIndex(QStringLiteral("QUANTIDADE_BONIFICADA"));
    const int compensada = p.columnIndex(QStringLiteral("QUANTIDADE_COMPENSADA"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The company is looked up through the contract and never taken from the client, as these
        // detail tables have no company column among their fields. For a new item the contract id
        // comes from the sent row; for a change that leaves it out, from the stored row.
        const QString empresa = contratosEmpresaDoContrato(ctx.db, finalText(row, old, contrato));
        contratosExigirEmpresaAcessivel(ctx.db, ctx.session, empresa);
        contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarContratos);
        // The checks above look at the final contract only. Without this refusal an item could be
        // moved out of a contract whose company was never asked about. The test is limited to
        // stored rows, since a new item has to be given its contract.
        if (!old.empty() && writeChanges(row, old, contrato))
            ServerFaults::refuse(QStringLiteral("O item não pode mudar de contrato."));
        // A new row may carry any quantity; changing a stored one needs its right.
        if (quantidades && writeChanges(row, old, bonificada))
            contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarBonificada);
        // The two quantities have separate rights, each asked on top of the right to change
        // contracts. Raising the bonus from 2 to 5 and leaving the compensated quantity alone
        // needs only AlterarBonificada; changing both in one save needs both, and lacking either
        // one refuses the whole row.
        if (quantidades && writeChanges(row, old, compensada))
            contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarCompensada);
    };
    // Uses the stored contract id, as a delete sends no new values. The quantity rights are not
    // asked here: removing a product row takes the right to change contracts only, even when the
    // row carries bonus or compensated quantities.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        const QString empresa = contratosEmpresaDoContrato(ctx.db, finalText({}, old, contrato));
        contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarContratos);
    };
}

// The products sold in a contract, each with its price list, its prices and three quantities:
// sold, bonus and compensated. Names and descriptions are read through the joins, while the ids
// and amounts are stored on the row itself, so a later change to a product's name shows up here
// but the agreed prices stay.
TProviderDef contratosProdutosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContratoProdutos");
    // The contract join is an inner one because the company filter needs C.EMPRESA; the product
    // row has no company of its own here. Price list and product are left joined, so a sold item
    // stays visible, without a name, if either can no longer be found.
    p.from = QStringLiteral("FROM CONTRATOS_PRODUTOS CP JOIN CONTRATOS C ON C.ID = CP.CONTRATO_ID"
                            " LEFT JOIN TABELA_PRECO TB ON TB.TABELA_PRECO_ID = CP.TABELA_PRECO_ID"
                            " LEFT JOIN PRODUTO PR ON PR.PRODUTO_ID = CP.PRODUTO_ID");
    p.fixedWhere = inAccessibleCompany("C.EMPRESA");
    p.params = contratosEscopo;
    p.orderBy = QStringLiteral("PR.NOME");
    // PRECO_TABELA and PRECO_UNITARIO are both kept so the list price can be compared with the
    // price agreed. PRODUTO_TEMPO is hidden and read from the product.
    p.columns = {
        hidden(keyCol("CONTRATOS_PRODUTOS_ID", "CP.CONTRATOS_PRODUTOS_ID")),
        hidden(contratosLabel(col("CONTRATO_ID", "CP.CONTRATO_ID", T::ftFixedChar, 38), "Contrato")),
        requiredCol(
            hidden(contratosLabel(col("TABELA_PRECO_ID", "CP.TABELA_PRECO_ID", T::ftFixedChar, 38), "Lista de Preço"))),
        requiredCol(contratosLabel(col("PRECO_UNITARIO", "CP.PRECO_UNITARIO", T::ftCurrency, 0), "Preço Unitário")),
        requiredCol(hidden(contratosLabel(col("PRODUTO_ID", "CP.PRODUTO_ID", T::ftFixedChar, 38), "Produto"))),
        readCol("TABELA", "TB.NOME", T::ftString, 50, "Lista de Preço"),
        readCol("PRODUTO_NOME", "PR.NOME", T::ftString, 50, "Produto"),
        readCol("PRODUTO_DESCRICAO", "PR.DESCRICAO", T::ftMemo, 0, "Produto Descrição"),
        requiredCol(contratosLabel(col("PRECO_TABELA", "CP.PRECO_TABELA", T::ftCurrency, 0), "Preço Lista")),
        requiredCol(contratosLabel(col("PRECO_TOTAL", "CP.PRECO_TOTAL", T::ftCurrency, 0), "Preço Total")),
        requiredCol(
            contratosLabel(col("QUANTIDADE_VENDIDA", "CP.QUANTIDADE_VENDIDA", T::ftInteger, 0), "Quantidade Vendida")),
        requiredCol(contratosLabel(col("QUANTIDADE_BONIFICADA", "CP.QUANTIDADE_BONIFICADA", T::ftInteger, 0),
                                   "Quantidade Bonificada")),
        requiredCol(contratosLabel(col("QUANTIDADE_COMPENSADA", "CP.QUANTIDADE_COMPENSADA", T::ftInteger, 0),
                                   "Quantidade Compensada")),
        contratosLabel(col("SEMANA_INICIO", "CP.SEMANA_INICIO", T::ftInteger, 0), "Semana Início"),
        contratosLabel(col("SEMANA_FIM", "CP.SEMANA_FIM", T::ftInteger, 0), "Semana Fim"),
        flagCol("PREMIERE", "CP.PREMIERE", "Premiere"),
        // The product's time in frames, for the contract's average price.
        hidden(readCol("PRODUTO_TEMPO", "PR.TEMPO", T::ftInteger, 0, "Tempo do Produto")),
    };
    p.table = QStringLiteral("CONTRATOS_PRODUTOS");
    p.read = p.insert = p.modify = p.remove = anySession;
    // The three quantities are mandatory, so a new row starts them at zero and the user fills in
    // only those that apply. The prices are mandatory too but get no default, since zero would
    // pass for an agreed price.
    p.insertDefaults = {{QStringLiteral("QUANTIDADE_VENDIDA"), 0},
                        {QStringLiteral("QUANTIDADE_BONIFICADA"), 0},
                        {QStringLiteral("QUANTIDADE_COMPENSADA"), 0},
                        {QStringLiteral("PREMIERE"), QStringLiteral("0")}};
    // The last argument turns on the bonus and compensated checks, which only this provider uses.
    // The call comes after p.columns because the hook looks its columns up by name.
    contratosDetalheDoContrato(p, QStringLiteral("CONTRATO_ID"), true);
    return p;
}

// Attachments have no company column, so the join to the contract supplies it both for the read
// filter and, through the hook, for writes.
TProviderDef contratosAnexosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContratosAnexos");
    p.from = QStringLiteral("FROM CONTRATOS_ANEXOS A JOIN CONTRATOS C ON C.ID = A.CONTRATO_ID");
    p.fixedWhere = inAccessibleCompany("C.EMPRESA");
    p.params = contratosEscopo;
    p.orderBy = QStringLiteral("A.DESCRICAO");
    // DOCUMENTO is a blob column and is part of the normal column list, next to OBJETO_ID, a text
    // id of up to 100 characters. Both are hidden, so a grid shows just the description and the
    // extension.
    p.columns = {hidden(keyCol("CONTRATO_ANEXO_ID", "A.CONTRATO_ANEXO_ID")),
                 hidden(col("CONTRATO_ID", "A.CONTRATO_ID", T::ftFixedChar, 38)),
                 contratosLabel(col("DESCRICAO", "A.DESCRICAO", T::ftString, 50), "Descrição"),
                 contratosLabel(col("EXTENSAO", "A.EXTENSAO", T::ftString, 10), "Extensão"),
                 hidden(col("DOCUMENTO", "A.DOCUMENTO", T::ftBlob, 0)),
                 hidden(col("OBJETO_ID", "A.OBJETO_ID", T::ftString, 100))};
    p.table = QStringLiteral("CONTRATOS_ANEXOS");
    p.read = p.insert = p.modify = p.remove = anySession;
    // Leaves the quantity flag at its default of false, so only the contract's company, the change
    // right and the ban on moving to another contract are enforced.
    contratosDetalheDoContrato(p, QStringLiteral("CONTRATO_ID"));
    return p;
}

// ---- titles -----------------------------------------------------------------------------------

TProviderDef contratosTitulosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTitulos");
    // RAMO is joined three times because a title can carry up to three lines of business, each
    // with its own alias for the description. They are left joins, so a title with only the first
    // one set is still returned, with the other two descriptions null.
    p.from = QStringLiteral("FROM TITULO T JOIN CONTRATOS C ON C.ID = T.CONTRATO"
                            " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                            " LEFT JOIN RAMO R1 ON R1.RAMO_ID = T.RAMO_ID"
                            " LEFT JOIN RAMO R2 ON R2.RAMO_ID = T.RAMO2_ID"
                            " LEFT JOIN RAMO R3 ON R3.RAMO_ID = T.RAMO3_ID");
    // PEMPRESA narrows the titles to a company when given.
    p.fixedWhere = inAccessibleCompany("T.EMPRESA")
                   + QStringLiteral(" AND (COALESCE(:PEMPRESA, '') = '' OR T.EMPRESA = :PEMPRESA)");
    // p.params is a copy of the shared constant, so adding PEMPRESA on the next line changes this
    // provider only. The company condition is joined with AND to the access filter: an empty or
    // null PEMPRESA gives the titles of each accessible company, and a filled one can narrow that
    // set but never widen it.
    p.params = contratosEscopo;
    p.params << TProviderParam{QStringLiteral("PEMPRESA"), T::ftString, TParamSource::psClient};
    p.orderBy = QStringLiteral("T.DESCRICAO");
    TProviderColumn descricao = contratosLabel(col("DESCRICAO", "T.DESCRICAO", T::ftString, 50), "Descrição");
    descricao.required = true;
    TProviderColumn formato = hidden(contratosLabel(col("FORMATO_ID", "T.FORMATO_ID", T::ftFixedChar, 38), "Formato"));
    formato.required = true;
    TProviderColumn contrato = hidden(col("CONTRATO", "T.CONTRATO", T::ftFixedChar, 38));
    contrato.required = true;
    TProviderColumn ramo = hidden(contratosLabel(col("RAMO_ID", "T.RAMO_ID", T::ftFixedChar, 38), "Ramo Atividade"));
    ramo.required = true;
    // CLIENTE_ID is the one field taken from the contract: a title has no client of its own and
    // follows the contract's. EMPRESA is a real column of TITULO, a copy of the contract's company
    // that the write hook keeps in step.
    p.columns = {
        hidden(keyCol("CODIGO", "T.CODIGO")),
        descricao,
        formato,
        readCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        hidden(col("OBS", "T.OBS", T::ftMemo, 0)),
        hidden(col("EMPRESA", "T.EMPRESA", T::ftFixedChar, 38)),
        contrato,
        flagCol("CALHAU", "T.CALHAU", "Calhau"),
        flagCol("POSICIONAMENTO", "T.POSICIONAMENTO", "Posicionamento"),
        contratosLabel(col("POSICAO", "T.POSICAO", T::ftInteger, 0), "Posição"),
        ramo,
        flagCol("REGRA_RAMO", "T.REGRA_RAMO", "Choque de Ramos"),
        flagCol("NAO_COLAR_VINHETA", "T.NAO_COLAR_VINHETA", "Não permitir colar vinheta"),
        flagCol("IGNORAR_TEMPO", "T.IGNORAR_TEMPO", "Ignorar limite de tempo do break"),
        flagCol("IGNORAR_BREAK_OUTROS_PROGRAMAS", "T.IGNORAR_BREAK_OUTROS_PROGRAMAS",
                "Ignorar breaks exclusivo de programas"),
        flagCol("OUTROS_TITULOS", "T.OUTROS_TITULOS", "Permitir títulos do mesmo contrato dentro do mesmo break"),
        flagCol("OUTRAS_INSERCOES", "T.OUTRAS_INSERCOES", "Permitir mais de uma inserção no mesmo break"),
        flagCol("VARIOS_AO_VIVO_MESMO_BREAK", "T.VARIOS_AO_VIVO_MESMO_BREAK",
                "Permitir mais de uma inserção ao vivo no mesmo break"),
        hidden(col("CLIENTE_ID", "C.CLIENTE", T::ftFixedChar, 38, false)),
        hidden(col("TITULO_ASSOCIADO", "T.TITULO_ASSOCIADO", T::ftFixedChar, 38)),
        flagCol("TIPO_RODIZIO", "T.TIPO_RODIZIO", "Tipo de Rodízio"),
        contratosLabel(col("RESTRITOS", "T.RESTRITOS", T::ftString, 500), "Restritos"),
        hidden(col("PROGRAMADO", "T.PROGRAMADO", T::ftFixedChar, 1)),
        hidden(col("RAMO2_ID", "T.RAMO2_ID", T::ftFixedChar, 38)),
        hidden(col("RAMO3_ID", "T.RAMO3_ID", T::ftFixedChar, 38)),
        flagCol("BREAK_REDE", "T.BREAK_REDE", "Programar em breaks rede"),
        flagCol("BREAK_LOCAL", "T.BREAK_LOCAL", "Programar em breaks locais"),
        readCol("RAMO1_DESCRICAO", "R1.DESCRICAO", T::ftString, 50, "Ramo Atividade (1)"),
        readCol("RAMO2_DESCRICAO", "R2.DESCRICAO", T::ftString, 50, "Ramo Atividade (2)"),
        readCol("RAMO3_DESCRICAO", "R3.DESCRICAO", T::ftString, 50, "Ramo Atividade (3)"),
        hidden(col("ATUALIZADO_EM", "T.ATUALIZADO_EM", T::ftTimeStamp, 0)),
    };
    p.table = QStringLiteral("TITULO");
    p.read = p.insert = p.modify = p.remove = anySession;
    // FORMATO_ID, CONTRATO, RAMO_ID and DESCRICAO are mandatory but have no default, so a new
    // title must bring them. Columns left out of this list, such as BREAK_REDE and REGRA_RAMO,
    // start without a value from here.
    p.insertDefaults = {{QStringLiteral("CALHAU"), QStringLiteral("1")},
                        {QStringLiteral("POSICIONAMENTO"), QStringLiteral("L")},
                        {QStringLiteral("POSICAO"), 0},
                        {QStringLiteral("TIPO_RODIZIO"), QStringLiteral("S")},
                        {QStringLiteral("PROGRAMADO"), QStringLiteral("0")}};
    const int contratoCol = p.columnIndex(QStringLiteral("CONTRATO"));
    const int empresaCol = p.columnIndex(QStringLiteral("EMPRESA"));
    const int atualizado = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    const int associadoCol = p.columnIndex(QStringLiteral("TITULO_ASSOCIADO"));
    // The contract decides the company, and the rights are then asked in that company. An
    // associated title is optional: an empty one skips the lookup, and an id that matches no title
    // yields an empty contract, which differs from this one and is refused as well.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // A title is of its contract's company, whatever the client sent.
        const QString empresa = contratosEmpresaDoContrato(ctx.db, finalText(row, old, contratoCol));
        // The title an insertion goes before is one of the same contract.
        if (const QString associado = finalText(row, old, associadoCol).trimmed();
            !associado.isEmpty()
            && TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT CONTRATO FROM TITULO WHERE CODIGO = ?"), {associado})
                       .toString()
                       .trimmed()
                   != finalText(row, old, contratoCol).trimmed())
            ServerFaults::refuse(QStringLiteral("O título associado precisa ser do mesmo contrato."));
        // Moving a stored title would leave its associated titles pointing across two contracts,
        // and the checks below only ask about the final contract's company. A new title is exempt,
        // as it is being given its contract for the first time.
        if (!old.empty() && writeChanges(row, old, contratoCol))
            ServerFaults::refuse(QStringLiteral("O título não pode mudar de contrato."));
        // A company sent by the client is accepted only if it equals the contract's. Leaving it
        // empty is fine, as it is filled in below; naming another company is refused rather than
        // silently corrected, so the user learns that the record was not what the screen claimed.
        const QString enviada = finalText(row, old, empresaCol);
        if (!enviada.isEmpty() && enviada != empresa)
            ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
        // Written on each save, since the company is stored twice, on the contract and on the
        // title. The filters of the title, material and programming providers read T.EMPRESA
        // without going through the contract, so a title saved with an empty company would vanish
        // from them.
        row[std::size_t(empresaCol)] = TVariant(empresa);
        contratosExigirEmpresaAcessivel(ctx.db, ctx.session, empresa);
        contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarContratos);
        contratosCarimbar(row, atualizado);
    };
    // Asks for the right in the company of the stored contract, not in the company column of the
    // title, so the contract stays the single source for who may delete.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        contratosExigirDireito(ctx, contratosEmpresaDoContrato(ctx.db, finalText({}, old, contratoCol)),
                               ContratosDireitos::AlterarContratos);
    };
    return p;
}

// The hook of a detail of a title: right 89 in the title's company.
void contratosDetalheDoTitulo(TProviderDef &p)
{
    // Shared by materials and programming, which both link to their title through a column named
    // TITULO_ID. A provider without that column cannot use this hook, since the index would point
    // at nothing when a row is saved.
    const int titulo = p.columnIndex(QStringLiteral("TITULO_ID"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // A detail row knows only its title, so the company is found one step away, through the
        // title. The refusal to change title that follows has the same purpose as for contract
        // items: only the final title's company is checked, so a move would skip the one it came
        // from.
        const QString empresa = contratosEmpresaDoTitulo(ctx.db, finalText(row, old, titulo));
        if (!old.empty() && writeChanges(row, old, titulo))
            ServerFaults::refuse(QStringLiteral("O item não pode mudar de título."));
        contratosExigirEmpresaAcessivel(ctx.db, ctx.session, empresa);
        contratosExigirDireito(ctx, empresa, ContratosDireitos::AlterarContratos);
    };
    // The title id comes from the stored row, so the right is asked for the title the item really
    // belongs to.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        contratosExigirDireito(ctx, contratosEmpresaDoTitulo(ctx.db, finalText({}, old, titulo)),
                               ContratosDireitos::AlterarContratos);
    };
}

// The materials linked to a title, with the dates, hours and weekdays each link applies to. The
// link is what this provider writes; the material's own data is read along for display and has to
// be changed through the material itself.
TProviderDef contratosTituloMateriaisProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTituloMateriais");
    // Title and material are inner joins: a link whose material is gone gives no row. What merely
    // describes the material is left joined, so one without a narrator or a recorded operator
    // still appears. USUARIOS is joined twice because the operator and the person responsible may
    // be different users.
    p.from = QStringLiteral("FROM TITULO_MATERIAL TM JOIN TITULO T ON T.CODIGO = TM.TITULO_ID"
                            " JOIN TEXTOS X ON X.CODIGO = TM.MATERIAL_ID"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = X.CLIENTE_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = X.FORMATO_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = X.OPERADOR"
                            " LEFT JOIN USUARIOS UR ON UR.CODIGO = X.RESPONSAVEL"
                            " LEFT JOIN LOCUTORES L ON L.CODIGO = X.LOCUTOR");
    p.fixedWhere = inAccessibleCompany("T.EMPRESA");
    p.params = contratosEscopo;
    // ORDEM comes from the link, so the same material can stand first in one title and third in
    // another; materials with an equal ORDEM are sorted by description.
    p.orderBy = QStringLiteral("TM.ORDEM, X.DESCRICAO");
    TProviderColumn materialId = hidden(col("MATERIAL_ID", "TM.MATERIAL_ID", T::ftFixedChar, 38));
    materialId.required = true;
    TProviderColumn tituloId = hidden(col("TITULO_ID", "TM.TITULO_ID", T::ftFixedChar, 38));
    tituloId.required = true;
    TProviderColumn key = hidden(keyCol("TITULO_MATERIAl_ID", "TM.TITULO_MATERIAL_ID"));
    // Fields with the TM prefix belong to the link and are stored; from CLIENTE onwards they come
    // from the material and its joins through readCol. FORMATO_TEMPO is the length set on the
    // material's format and TEMPO the length of the material, so the two can be compared in one
    // row.
    p.columns = {
        key,
        materialId,
        tituloId,
        contratosLabel(col("DATA_INICIO", "TM.DATA_INICIO", T::ftTimeStamp, 0), "Data Início"),
        contratosLabel(col("DATA_FIM", "TM.DATA_FIM", T::ftTimeStamp, 0), "Data Fim"),
        contratosLabel(col("HORA_INICIO", "TM.HORA_INICIO", T::ftTimeStamp, 0), "Hora Início"),
        contratosLabel(col("HORA_FIM", "TM.HORA_FIM", T::ftTimeStamp, 0), "Hora Fim"),
        flagCol("ATIVO", "TM.ATIVO", "Ativo"),
        contratosLabel(col("QUANTIDADE", "TM.QUANTIDADE", T::ftInteger, 0), "Quantidade"),
        contratosLabel(col("ORDEM", "TM.ORDEM", T::ftSmallint, 0), "Ordem"),
        flagCol("TODOSINIFIM", "TM.TODOSINIFIM", "Todos Dias"),
        flagCol("DOM", "TM.DOM", "Dom"),
        flagCol("SEG", "TM.SEG", "Seg"),
        flagCol("TER", "TM.TER", "Ter"),
        flagCol("QUA", "TM.QUA", "Qua"),
        flagCol("QUI", "TM.QUI", "Qui"),
        flagCol("SEX", "TM.SEX", "Sex"),
        flagCol("SAB", "TM.SAB", "Sáb"),
        // The material's own fields, read with the link.
        readCol("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        readCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Descrição"),
        readCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        readCol("GRAVADO", "X.GRAVADO", T::ftFixedChar, 1, "Gravado"),
        readCol("DATAHORA", "X.DATAHORA", T::ftTimeStamp, 0, "Gravado em"),
        hidden(readCol("LOCUTOR", "X.LOCUTOR", T::ftFixedChar, 38, "LOCUTOR")),
        readCol("TEMPO", "X.TEMPO", T::ftInteger, 0, "Tempo"),
        readCol("CADASTRADO_EM", "X.CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em"),
        readCol("REJEITADO", "X.REJEITADO", T::ftFixedChar, 1, "Rejeitado"),
        readCol("MOTIVO", "X.MOTIVO", T::ftString, 50, "Motivo Rejeição"),
        hidden(readCol("OPERADOR", "X.OPERADOR", T::ftFixedChar, 38, "OPERADOR")),
        readCol("OPERADOR_NOME", "U.NOME", T::ftString, 50, "Operador"),
        readCol("LOCUTOR_NOME", "L.LOCUTOR", T::ftString, 50, "Locutor"),
        hidden(readCol("RESPONSAVEL", "X.RESPONSAVEL", T::ftFixedChar, 38, "RESPONSAVEL")),
        readCol("RESP_NOME", "UR.NOME", T::ftString, 50, "Responsável"),
        readCol("ARQUIVO", "X.ARQUIVO", T::ftString, 50, "Arquivo"),
        hidden(readCol("FORMATO_ID", "X.FORMATO_ID", T::ftFixedChar, 38, "Formato")),
        readCol("AO_VIVO", "F.AO_VIVO", T::ftFixedChar, 1, "Ao Vivo"),
        readCol("UTILIZAR_AUDIO", "X.UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio"),
        hidden(readCol("FORMATO_TEMPO", "F.TEMPO", T::ftInteger, 0, "Tempo do Formato")),
        hidden(readCol("CLIENTE_ID", "X.CLIENTE_ID", T::ftFixedChar, 38, "Cliente")),
    };
    p.table = QStringLiteral("TITULO_MATERIAL");
    p.read = p.insert = p.modify = p.remove = anySession;
    // A new link starts active with quantity zero. MATERIAL_ID and TITULO_ID have no default and
    // must be sent, and the hook needs the title to find the company.
    p.insertDefaults = {{QStringLiteral("ATIVO"), QStringLiteral("1")}, {QStringLiteral("QUANTIDADE"), 0}};
    contratosDetalheDoTitulo(p);
    return p;
}

// One row says how many times a title is to run on one day, in one programme, between two times.
// Saving the same title on three days therefore means three rows, each with its own key.
TProviderDef contratosTituloProgramacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTituloProgramacao");
    p.from = QStringLiteral("FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID");
    p.fixedWhere = inAccessibleCompany("T.EMPRESA");
    p.params = contratosEscopo;
    // Sorted by day, then programme, then time window, so rows that belong together arrive next to
    // each other.
    p.orderBy = QStringLiteral("TP.DATA, TP.PROGRAMA_ID, TP.HORA_INICIO, TP.HORA_FIM");
    // The whole row is mandatory and no default is set below, so a programming row must arrive
    // complete. That lets readers of the table compare DATA, the hours and QUANTIDADE without
    // handling nulls.
    p.columns = {hidden(keyCol("TITULO_PROGRAMACAO_ID", "TP.TITULO_PROGRAMACAO_ID")),
                 requiredCol(hidden(col("TITULO_ID", "TP.TITULO_ID", T::ftFixedChar, 38))),
                 requiredCol(hidden(col("PROGRAMA_ID", "TP.PROGRAMA_ID", T::ftFixedChar, 38))),
                 requiredCol(col("DATA", "TP.DATA", T::ftTimeStamp, 0)),
                 requiredCol(col("HORA_INICIO", "TP.HORA_INICIO", T::ftTimeStamp, 0)),
                 requiredCol(col("HORA_FIM", "TP.HORA_FIM", T::ftTimeStamp, 0)),
                 requiredCol(col("QUANTIDADE", "TP.QUANTIDADE", T::ftInteger, 0))};
    p.table = QStringLiteral("TITULO_PROGRAMACAO");
    p.read = p.insert = p.modify = p.remove = anySession;
    contratosDetalheDoTitulo(p);
    return p;
}

// Every programming row with a positive quantity of the session's company on a day, with its
// title and client: what the schedule generator without breaks programs.
TProviderDef contratosTitulosProgramarProvider()
{
    // Starts from the titles provider so that the title's rules and flags come with the same names
    // and types; a column added there also appears here. What follows strips the parts that make
    // it writable and changes one row per title into one per programming row. Read access is the
    // one setting kept as it is.
    TProviderDef p = contratosTitulosProvider();
    p.name = QStringLiteral("dspTitulosProgramar");
    // The joins are appended to the base text, so their aliases must not clash with T, C, F, R1,
    // R2 and R3 used there. The client join is an inner one: a title whose contract points to no
    // existing client is left out of the day.
    p.from += QStringLiteral(
        " JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE JOIN TITULO_PROGRAMACAO P ON P.TITULO_ID = T.CODIGO");
    // Replaces the inherited condition completely, and the parameter list with it. PEMPRESA keeps
    // its name but changes its source: in the titles provider the client may send it, here it is
    // the session's company, so only the day is chosen by the caller.
    p.fixedWhere = QStringLiteral("P.QUANTIDADE > 0 AND T.EMPRESA = :PEMPRESA AND P.DATA = :PDATA");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    p.orderBy = QStringLiteral("T.DESCRICAO, P.HORA_INICIO");
    // One row per programming row: its own key first.
    for (TProviderColumn &c : p.columns) {
        // A title with three programming rows on the day comes back three times with the same
        // CODIGO, so the title's key can no longer identify a row.
        c.key = false;
        // Cuts the link between the inherited columns and TITULO, as nothing is written back
        // through this view.
        c.tableColumn.clear();
    }
    // The programming row's id becomes the only key, unique even when a title repeats. It must be
    // marked after the loop, which clears the key of the columns already in the list.
    TProviderColumn chave = col("TITULO_PROGRAMACAO_ID", "P.TITULO_PROGRAMACAO_ID", T::ftFixedChar, 38, false);
    chave.key = true;
    chave.hidden = true;
    p.columns << QList<TProviderColumn>{chave,
                                        col("QUANTIDADE", "P.QUANTIDADE", T::ftInteger, 0, false),
                                        col("PROGRAMA_ID", "P.PROGRAMA_ID", T::ftFixedChar, 38, false),
                                        col("HORA_INICIO", "P.HORA_INICIO", T::ftTimeStamp, 0, false),
                                        col("HORA_FIM", "P.HORA_FIM", T::ftTimeStamp, 0, false),
                                        col("CLIENTE_NOME", "CLI.NOMEFANTASIA", T::ftString, 50, false)};
    // Table, write access, defaults and hooks are all removed together. The inherited hooks would
    // otherwise stay attached to a view that has no table to write to.
    p.table.clear();
    p.insert = p.modify = p.remove = TAccess{TAccess::akNobody};
    p.insertDefaults.clear();
    p.beforeWrite = nullptr;
    p.beforeDelete = nullptr;
    return p;
}

// The titles of a contract, for the associated-title choice.
TProviderDef contratosTitulosLookupProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTitulosLookup");
    p.from = QStringLiteral("FROM TITULO T");
    // Both conditions are needed: the contract picks the titles, and the company test keeps a
    // contract id from another company from returning anything to a user without access there.
    p.fixedWhere = QStringLiteral("T.CONTRATO = :CONTRATO AND ") + inAccessibleCompany("T.EMPRESA");
    p.params = contratosEscopo;
    p.params << TProviderParam{QStringLiteral("CONTRATO"), T::ftString, TParamSource::psClient};
    p.orderBy = QStringLiteral("T.DESCRICAO");
    TProviderColumn codigo = col("CODIGO", "T.CODIGO", T::ftFixedChar, 38, false);
    codigo.key = true;
    codigo.hidden = true;
    p.columns = {codigo, readCol("DESCRICAO", "T.DESCRICAO", T::ftString, 50, "Descrição")};
    p.read = anySession;
    return p;
}

// The titles of a contract with programming outside a period [PDATAI, PDATAF] (days), with
// the first and last day they are programmed on: what the contract asks about before a
// shorter period is saved.
TProviderDef contratosForaDoPeriodoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDistribuicoesForaDoPeriodoDoContrato");
    p.from = QStringLiteral("FROM TITULO T");
    // The bounds belong to the period: with PDATAI 5 March and PDATAF 20 March, a row dated on
    // either of those days does not count as outside, while 4 or 21 March does. EXISTS gives each
    // title once, however many of its rows fall outside.
    p.fixedWhere = QStringLiteral("T.CONTRATO = :CONTRATO_ID AND ") + inAccessibleCompany("T.EMPRESA")
                   + QStringLiteral(" AND EXISTS (SELECT 1 FROM TITULO_PROGRAMACAO TP WHERE TP.TITULO_ID = T.CODIGO"
                                    " AND (TP.DATA < :PDATAI OR TP.DATA > :PDATAF))");
    p.params = contratosEscopo;
    p.params << TProviderParam{QStringLiteral("CONTRATO_ID"), T::ftString, TParamSource::psClient}
             << TProviderParam{QStringLiteral("PDATAI"), T::ftTimeStamp, TParamSource::psClient}
             << TProviderParam{QStringLiteral("PDATAF"), T::ftTimeStamp, TParamSource::psClient};
    p.orderBy = QStringLiteral("T.CODIGO");
    TProviderColumn titulo = col("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38, false);
    titulo.key = true;
    // The two dates span the title's whole programming, not just the part outside. With rows on 3,
    // 10 and 18 March and a period of 5 to 20 March, the title is listed because of the 3rd, and
    // the dates returned are 3 and 18 March.
    p.columns = {titulo,
                 col("PRIMEIRA_DATA", "(SELECT MIN(TP.DATA) FROM TITULO_PROGRAMACAO TP WHERE TP.TITULO_ID = T.CODIGO)",
                     T::ftTimeStamp, 0, false),
                 col("ULTIMA_DATA", "(SELECT MAX(TP.DATA) FROM TITULO_PROGRAMACAO TP WHERE TP.TITULO_ID = T.CODIGO)",
                     T::ftTimeStamp, 0, false)};
    p.read = anySession;
    return p;
}

// ---- instalments and billing --------------------------------------------------------------

// The companies each company may bill in (from the billing links of the companies register).
TProviderDef contratosFaturamentoDisponivelProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEmpresaFaturamentoDisponivel");
    // The same table is joined to itself, O being the company and D one it may bill in. Using
    // EXISTS rather than joining the link table gives each pair once even if the link is stored
    // twice. A company without links yields no rows, not even itself.
    p.from = QStringLiteral("FROM EMPRESAS O JOIN EMPRESAS D ON EXISTS (SELECT 1 FROM EMPRESA_FATURAMENTO F"
                            " WHERE F.EMPRESA_ID = O.CODIGO AND F.EMPRESA_DISPONIVEL_ID = D.CODIGO)");
    p.fixedWhere = inAccessibleCompany("O.CODIGO");
    p.params = contratosEscopo;
    p.orderBy = QStringLiteral("O.NOME, D.NOME");
    // Neither id is unique alone, as a company may have several billing companies and serve
    // several others, so the two together form the key.
    TProviderColumn origem = col("EMPRESA_ID", "O.CODIGO", T::ftFixedChar, 38, false);
    origem.key = true;
    TProviderColumn disponivel = col("EMPRESA_DISPONIVEL_ID", "D.CODIGO", T::ftFixedChar, 38, false);
    disponivel.key = true;
    p.columns = {origem, disponivel, readCol("EMPRESA_DISPONIVEL_NOME", "D.NOME", T::ftString, 50, "Empresa")};
    p.read = anySession;
    return p;
}

// The products' times (frames), for the average price of a contract.
TProviderDef contratosProdutosTempoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContratoProdutosTempo");
    p.from = QStringLiteral("FROM PRODUTO PR");
    // Products belong to a company of their own, so the filter is on PR.EMPRESA and no join is
    // needed. The caller gets the times of the products in each accessible company and picks out
    // the ones its contract uses.
    p.fixedWhere = inAccessibleCompany("PR.EMPRESA");
    p.params = contratosEscopo;
    p.orderBy = QStringLiteral("PR.NOME");
    TProviderColumn id = col("PRODUTO_ID", "PR.PRODUTO_ID", T::ftFixedChar, 38, false);
    id.key = true;
    p.columns = {id, readCol("NOME", "PR.NOME", T::ftString, 50, "Produto"),
                 readCol("TEMPO", "PR.TEMPO", T::ftInteger, 0, "Tempo")};
    p.read = anySession;
    return p;
}

// Year × 100 + month of a date column, in the SQL both engines run (the stored text starts
// "yyyy-MM" on SQLite, the cast text on PostgreSQL).
QString contratosAnoMes(const char *coluna)
{
    // The column is cast to text first so that SUBSTR behaves the same on both engines. Thirty
    // characters leave room for a full timestamp, of which only the first seven are read.
    const QString texto = QStringLiteral("CAST(%1 AS VARCHAR(30))").arg(QString::fromLatin1(coluna));
    // From "2024-03-15", characters 1 to 4 give 2024 and characters 6 and 7 give 3, so the result
    // is 2024 * 100 + 3 = 202403; character 5, the dash, is skipped. As a number it sorts in time
    // order across years, 202312 coming before 202401. A null date gives null.
    return QStringLiteral("(CAST(SUBSTR(%1, 1, 4) AS INTEGER) * 100 + CAST(SUBSTR(%1, 6, 2) AS INTEGER))").arg(texto);
}

// The contract's programming day by day, for the contract report's distribution.
TProviderDef contratosDistribuicaoDiaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDistribuicaoDia");
    // The programme is left joined, so a day's spots still count in the report when their
    // programme cannot be found; only its name is then missing.
    p.from = QStringLiteral("FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID"
                            " LEFT JOIN PROGRAMAS P ON P.PROGRAMA_ID = TP.PROGRAMA_ID");
    // No contract is asked for here: the rows cover the accessible companies, and CONTRATO is
    // among the columns so a caller can select the contract it reports on.
    p.fixedWhere = inAccessibleCompany("T.EMPRESA");
    p.params = contratosEscopo;
    p.orderBy = QStringLiteral("TP.DATA, TP.HORA_INICIO");
    // The column is created with an empty expression and gets its SQL on the next line, because
    // the text is built at run time while col is given literals in this code.
    TProviderColumn anoMes = col("ANO_MES", "", T::ftInteger, 0, false);
    anoMes.sql = contratosAnoMes("TP.DATA");
    TProviderColumn chave = col("TITULO_PROGRAMACAO_ID", "TP.TITULO_PROGRAMACAO_ID", T::ftFixedChar, 38, false);
    chave.key = true;
    p.columns = {anoMes,
                 col("DATA", "TP.DATA", T::ftTimeStamp, 0, false),
                 col("HORA_INICIO", "TP.HORA_INICIO", T::ftTimeStamp, 0, false),
                 col("HORA_FIM", "TP.HORA_FIM", T::ftTimeStamp, 0, false),
                 col("QUANTIDADE", "TP.QUANTIDADE", T::ftInteger, 0, false),
                 col("PROGRAMA", "P.DESCRICAO", T::ftString, 30, false),
                 col("CONTRATO", "T.CONTRATO", T::ftFixedChar, 38, false),
                 col("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38, false),
                 chave};
    p.read = anySession;
    return p;
}

// The months each title of the contract is programmed in.
TProviderDef contratosDistribuicaoMesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDistribuicaoMes");
    p.from = QStringLiteral("FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID");
    p.fixedWhere = inAccessibleCompany("T.EMPRESA");
    p.params = contratosEscopo;
    // Kept in a variable because the same text goes into the grouping and the column. PostgreSQL
    // accepts a selected expression only if it is grouped or aggregated, so the two must not drift
    // apart.
    const QString anoMesSql = contratosAnoMes("TP.DATA");
    // Collapses the programming to one row per title and month: ten rows of a title in March and
    // two in April give two rows. The other selected columns are listed too, since they are not
    // aggregated.
    p.groupBy = anoMesSql + QStringLiteral(", T.CONTRATO, T.CODIGO, T.DESCRICAO");
    // The 1 is a position in the select list and stands for ANO_MES, so that column has to stay
    // first in p.columns or the sort silently changes.
    p.orderBy = QStringLiteral("1, T.DESCRICAO");
    TProviderColumn anoMes = col("ANO_MES", "", T::ftInteger, 0, false);
    anoMes.sql = anoMesSql;
    anoMes.key = true;
    TProviderColumn titulo = col("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38, false);
    titulo.key = true;
    p.columns = {anoMes, col("CONTRATO", "T.CONTRATO", T::ftFixedChar, 38, false), titulo,
                 col("TITULO_DESCRICAO", "T.DESCRICAO", T::ftString, 50, false)};
    p.read = anySession;
    return p;
}

// The formats a contract sold: its products' items, each format's spots times the quantity sold.
TProviderDef contratosFormatosContratoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFormatosContrato");
    // Each product sold is spread over its items, and each item leads to its format. These are
    // inner joins, so a product without items adds nothing, and a contract made only of such
    // products returns no rows.
    p.from = QStringLiteral(
        "FROM CONTRATOS_PRODUTOS CP JOIN CONTRATOS C ON C.ID = CP.CONTRATO_ID"
        " JOIN PRODUTO_ITEM PI ON PI.PRODUTO_ID = CP.PRODUTO_ID JOIN FORMATOS F ON F.ID = PI.FORMATO_ID");
    p.fixedWhere = QStringLiteral("CP.CONTRATO_ID = :CONTRATO_ID AND ") + inAccessibleCompany("C.EMPRESA");
    p.params = contratosEscopo;
    p.params << TProviderParam{QStringLiteral("CONTRATO_ID"), T::ftString, TParamSource::psClient};
    p.groupBy = QStringLiteral("F.DESCRICAO");
    p.orderBy = QStringLiteral("F.DESCRICAO");
    TProviderColumn formato = col("FORMATO", "F.DESCRICAO", T::ftString, 50, false);
    formato.key = true;
    // If 10 units are sold of a product with 3 spots in a format, and 5 of another with 2 spots in
    // it, the format shows 10 * 3 + 5 * 2 = 40. Bonus and compensated quantities are not included.
    // Rows are grouped by the description, so formats with the same description are added
    // together.
    p.columns = {formato, col("QUANTIDADE", "SUM(CP.QUANTIDADE_VENDIDA * PI.QUANTIDADE)", T::ftInteger, 0, false)};
    p.read = anySession;
    return p;
}

// What a contract and its titles copy from the chosen client: names, tax id, seller, branches.
TProviderDef contratosClienteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContratoCliente");
    p.from = QStringLiteral("FROM CLIENTES CLI");
    // Looks up one person by code, and the code is the key, so no ordering is set. It is meant to
    // be read when a client is chosen, to fill the contract and its titles from that person's
    // record.
    p.fixedWhere = QStringLiteral("CLI.CODIGO = :PCLIENTE");
    p.params = {{QStringLiteral("PCLIENTE"), T::ftString, TParamSource::psClient}};
    TProviderColumn codigo = col("CODIGO", "CLI.CODIGO", T::ftFixedChar, 38, false);
    codigo.key = true;
    p.columns = {codigo,
                 col("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, false),
                 col("RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 100, false),
                 col("CGC_CPF", "CLI.CGC_CPF", T::ftString, 18, false),
                 col("VENDEDOR", "CLI.VENDEDOR", T::ftFixedChar, 38, false),
                 col("RAMO_ID", "CLI.RAMO_ID", T::ftFixedChar, 38, false),
                 col("RAMO2_ID", "CLI.RAMO2_ID", T::ftFixedChar, 38, false),
                 col("RAMO3_ID", "CLI.RAMO3_ID", T::ftFixedChar, 38, false)};
    p.read = anySession;
    return p;
}

} // namespace

// Declared here because registerContratosProviders calls it at its end; the definition has to have
// exactly this signature or the program will not link.
void registerMateriaisProviders(TProviderRegistry &registry);

// The single entry point for this group of providers. A definition built above is out of reach
// until it is added here, so a new provider needs both its function and a line in this list.
void registerContratosProviders(TProviderRegistry &registry)
{
    registry.add(contratosProvider());
    registry.add(contratosProdutosProvider());
    registry.add(contratosAnexosProvider());
    registry.add(contratosTitulosProvider());
    registry.add(contratosTituloMateriaisProvider());
    registry.add(contratosTituloProgramacaoProvider());
    // Builds its own copy of the titles definition by calling the function directly, so it does
    // not depend on dspTitulos having been registered first.
    registry.add(contratosTitulosProgramarProvider());
    registry.add(contratosTitulosLookupProvider());
    registry.add(contratosForaDoPeriodoProvider());
    registry.add(contratosFaturamentoDisponivelProvider());
    registry.add(contratosProdutosTempoProvider());
    registry.add(contratosClienteProvider());
    registry.add(contratosDistribuicaoDiaProvider());
    registry.add(contratosDistribuicaoMesProvider());
    registry.add(contratosFormatosContratoProvider());
    // The last two calls pass the same registry on, so the materials and the consult providers are
    // registered together with the contracts and a caller needs only this function.
    registerMateriaisProviders(registry);
    registerContratosConsultasProviders(registry);
}
