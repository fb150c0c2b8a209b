// The providers of the persons register (clients, agencies, suppliers and their contact
// people), the sales contacts with their targets, the products and the price lists.
//
// Persons are one register for every company; contacts too. Targets, products and price lists
// belong to the session's company: reads see that company's rows only, and a row of another
// company is refused on write whatever the client sends.

#include "ClientesArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QDateTime>

namespace {

// Takes the column by value and returns the changed copy, so it can wrap a declaration in place
// inside a column list.
TProviderColumn naoComparada(TProviderColumn c)
{
    c.compare = false;
    return c;
}

using namespace ProviderDecl;

// The value comes from the session and not from the client's request, so a fixedWhere built on it
// shows the company the user is working in, whatever the client asks for.
const TProviderParam clientesSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// The providers below assign the result to insert, modify and remove together, so one right code
// governs all three kinds of write to a register.
TAccess clientesRight(int code)
{
    return TAccess{TAccess::akRight, code};
}

TProviderColumn clientesId(const char *field, const char *sql, bool writable = true)
{
    // An id travels with the row but is hidden from the user, who sees a name instead: CIDADE is
    // the id, and CIDADE_NOME beside it is the joined text.
    return hidden(col(field, sql, T::ftFixedChar, 38, writable));
}

TVariant clientesNow()
{
    // The server's local time, so the stamps it writes do not depend on the clocks of the client
    // machines.
    return TVariant(TDateTime::fromDateTime(QDateTime::currentDateTime()));
}

// A day as the engine compares it with stored time stamps.
QVariant clientesDay(const QDate &day)
{
    // Midnight at the start of the day, which lets whole days be compared as a bound that is
    // included below and left out above.
    return QDateTime(day, QTime(0, 0));
}

// The next free person number, in the writer's transaction. The generator row is locked first
// (an UPDATE holds its row lock until commit on PostgreSQL; SQLite writers are serialised
// already), so two saves at once never see the same highest number; the number is one past
// the highest stored, so numbers left by a save that failed are used again and none is skipped.
std::int64_t clientesProximoCodigo(TDatabase &db)
{
    // The counter's value is not used for the number; the statement is here for its row lock, so
    // it must run before the MAX below and in the same transaction as the insert. A second saver
    // on PostgreSQL waits here until the first commits, and only then reads the highest number.
    // The CLIENTES_CODIGO2 row has to exist, because an UPDATE that matches no row locks nothing.
    TSqlQuery::exec(db, QStringLiteral("UPDATE GENERATORS SET VALUE = VALUE + 1 WHERE NAME = ?"),
                    {QStringLiteral("CLIENTES_CODIGO2")});
    // With 41 as the highest number the result is 42; in an empty table MAX is NULL, COALESCE
    // makes it 0 and the first person gets 1.
    return TSqlQuery::scalar(db, QStringLiteral("SELECT COALESCE(MAX(CODIGO2), 0) + 1 FROM CLIENTES")).toLongLong();
}

// The named conditions of the clients consult.
QList<TNamedCondition> clientesConditions()
{
    // The three conditions name the alias A, which is CLIENTES in the FROM of clientesProvider(),
    // so they fit that query or one with the same alias.
    TNamedCondition contratoAtivo{
        QStringLiteral("CONTRATO_ATIVO"), {}, [](const TNamedConditionCall &call) {
            // A contract of the session's company in force today (its days, whole): begun by
            // today and not ended before it.
            const QDate today = QDate::currentDate();
            const QString empresa = call.bind(call.companyId);
            // If today is the 10th, the start must lie before the 11th at 0:00 and the end at or
            // after the 10th at 0:00. A contract that begins on the 10th at 15:00 counts, and so
            // does one whose end is stored as the 10th at midnight. Comparing both with the
            // present moment would lose these two.
            const QString amanha = call.bind(clientesDay(today.addDays(1)));
            const QString hoje = call.bind(clientesDay(today));
            // EXISTS and not a join, so a person with several running contracts still appears
            // once.
            return QStringLiteral(
                       "EXISTS (SELECT CT.ID FROM CONTRATOS CT WHERE CT.CLIENTE = A.CODIGO AND CT.EMPRESA = %1"
                       " AND CT.DATAI < %2 AND CT.DATAF >= %3)")
                .arg(empresa, amanha, hoje);
        }};
    TNamedCondition aniversariantes{
        QStringLiteral("ANIVERSARIANTES"), {T::ftDate, T::ftDate}, [](const TNamedConditionCall &call) {
            // Birthdays (or foundation days) between two days of the year, whatever the year:
            // month * 100 + day compared; a range across the year end holds no day.
            const auto diaDoAno = [](const QVariant &v) {
                // 15 March gives 3 * 100 + 15 = 315 and 20 December gives 1220, so the numbers
                // sort in the order of the days of the year. From 1220 to 105 BETWEEN finds
                // nothing, as its lower bound is above the upper one. A value that holds no date
                // gives 0, which is below 101, the first of January.
                const QDate d = v.toDateTime().date();
                return qlonglong(d.month() * 100 + d.day());
            };
            const QString inicio = call.bind(diaDoAno(call.args[0]));
            const QString fim = call.bind(diaDoAno(call.args[1]));
            // This must work out the same number as diaDoAno. On SQLite strftime returns text, and
            // the cast turns '03' into 3; without it the multiplication would rest on implicit
            // conversion. PostgreSQL has no strftime, hence EXTRACT there.
            const QString diaNascimento =
                call.dialect.isSqlite() ? QStringLiteral("(CAST(strftime('%m', A.DATA_NASCIMENTO) AS INTEGER) * 100"
                                                         " + CAST(strftime('%d', A.DATA_NASCIMENTO) AS INTEGER))")
                                        : QStringLiteral("(CAST(EXTRACT(MONTH FROM A.DATA_NASCIMENTO) AS INTEGER) * 100"
                                                         " + CAST(EXTRACT(DAY FROM A.DATA_NASCIMENTO) AS INTEGER))");
            // A person without a stored date is left out, whatever the two days are.
            return QStringLiteral("A.DATA_NASCIMENTO IS NOT NULL AND %1 BETWEEN %2 AND %3")
                .arg(diaNascimento, inicio, fim);
        }};
    TNamedCondition cidade{
        QStringLiteral("CIDADE"), {T::ftString}, [](const TNamedConditionCall &call) {
            // The main or the billing city.
            const QString a = call.bind(call.args[0]);
            // The argument is a city's id, compared whole, and not its name: A.CIDADE is what the
            // provider joins to TBL_CIDADE.CODIGO. The value is bound once for each of the two
            // places it is used in.
            return QStringLiteral("A.CIDADE = %1 OR A.CIDADE_COBRANCA = %2").arg(a, call.bind(call.args[0]));
        }};
    return {contratoAtivo, aniversariantes, cidade};
}

// Every person of the register, with the names of the cities and of the user who registered
// it. PDESC (the choose-client dialog) narrows to the names holding the text anywhere, without
// regard to letter case or accents.
TProviderDef clientesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspClientes");
    // TBL_CIDADE is joined twice, since the main and the billing city are independent of each
    // other. LEFT JOIN keeps a person in the list when a city is not filled in or the registering
    // user no longer exists; an inner join would make that person vanish.
    p.from = QStringLiteral("FROM CLIENTES A LEFT JOIN TBL_CIDADE CI ON CI.CODIGO = A.CIDADE"
                            " LEFT JOIN TBL_CIDADE CC ON CC.CODIGO = A.CIDADE_COBRANCA"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = A.CADASTRADO_POR");
    // An empty or NULL PDESC makes the first branch true, and every person is listed. Otherwise
    // the pattern is built with % on both sides, and a match in either the trade name or the legal
    // name is enough. Both sides go through ORB_FOLD; folding only one of them would make "jose"
    // miss "José".
    p.fixedWhere =
        QStringLiteral("(COALESCE(:PDESC, '') = '' OR ORB_FOLD(A.NOMEFANTASIA) LIKE '%' || ORB_FOLD(:PDESC) || '%'"
                       " OR ORB_FOLD(A.RAZAOSOCIAL) LIKE '%' || ORB_FOLD(:PDESC) || '%')");
    // The id after the name gives persons of the same name a fixed order from one read to the
    // next.
    p.orderBy = QStringLiteral("A.NOMEFANTASIA, A.CODIGO");
    p.params = {{QStringLiteral("PDESC"), T::ftString, TParamSource::psClient}};
    // The columns taken from CI, CC and U end in false, which marks them as not writable: they
    // show text of other tables, and changing the city means changing the id in CIDADE. The
    // expressions use the aliases of the FROM above, so an alias renamed there must be renamed
    // here.
    p.columns = {
        hidden(keyCol("CODIGO", "A.CODIGO", T::ftString)),
        labelled(col("CODIGO2", "A.CODIGO2", T::ftInteger, 0), QStringLiteral("Código")),
        requiredCol(textCol("NOMEFANTASIA", "A.NOMEFANTASIA", 50, "Nome Fantasia")),
        requiredCol(textCol("RAZAOSOCIAL", "A.RAZAOSOCIAL", 100, "Razão Social")),
        textCol("ENDERECO", "A.ENDERECO", 150, "Endereço"),
        textCol("ENDERECO_NUMERO", "A.ENDERECO_NUMERO", 10, "Nº do Endereço"),
        textCol("ENDERECO_COMPLEMENTO", "A.ENDERECO_COMPLEMENTO", 50, "Complemento do Endereço"),
        textCol("BAIRRO", "A.BAIRRO", 30, "Bairro"),
        clientesId("CIDADE", "A.CIDADE"),
        textCol("CIDADE_NOME", "CI.CIDADE", 50, "Cidade", false),
        textCol("UF", "CI.UF", 2, "UF", false),
        textCol("PAIS", "CI.PAIS", 20, "País", false),
        textCol("CEP", "A.CEP", 8, "CEP"),
        textCol("FONE", "A.FONE", 50, "Fone"),
        textCol("FAX", "A.FAX", 50, "Fax"),
        textCol("EMAIL", "A.EMAIL", 300, "E-mail"),
        textCol("HOMEPAGE", "A.HOMEPAGE", 50, "Site"),
        textCol("CGC_CPF", "A.CGC_CPF", 18, "CNPJ / CPF"),
        textCol("INSCEST_RG", "A.INSCEST_RG", 30, "IE / RG"),
        textCol("INSCRICAO_MUNICIPAL", "A.INSCRICAO_MUNICIPAL", 15, "Inscrição Municipal"),
        labelled(col("DATA_NASCIMENTO", "A.DATA_NASCIMENTO", T::ftTimeStamp, 0),
                 QStringLiteral("Nascimento / Fundação")),
        textCol("ENDERECO_COBRANCA", "A.ENDERECO_COBRANCA", 150, "Endereço Cobrança"),
        textCol("ENDERECO_COBRANCA_NUMERO", "A.ENDERECO_COBRANCA_NUMERO", 10, "Nº do Endereço Cobrança"),
        textCol("ENDERECO_COBRANCA_COMPLEMENTO", "A.ENDERECO_COBRANCA_COMPLEMENTO", 50,
                "Complemento do Endereço Cobrança"),
        textCol("BAIRRO_COBRANCA", "A.BAIRRO_COBRANCA", 30, "Bairro Cobrança"),
        clientesId("CIDADE_COBRANCA", "A.CIDADE_COBRANCA"),
        textCol("CIDADE_COBRANCA_NOME", "CC.CIDADE", 50, "Cidade Cobrança", false),
        textCol("CIDADE_COBRANCA_UF", "CC.UF", 2, "UF Cobrança", false),
        textCol("CEP_COBRANCA", "A.CEP_COBRANCA", 8, "CEP Cobrança"),
        clientesId("VENDEDOR", "A.VENDEDOR"),
        clientesId("CONTATO_COBRANCA_ID", "A.CONTATO_COBRANCA_ID"),
        textCol("CONTATO", "A.CONTATO", 50, "Contato"),
        clientesId("RAMO_ID", "A.RAMO_ID"),
        clientesId("RAMO2_ID", "A.RAMO2_ID"),
        clientesId("RAMO3_ID", "A.RAMO3_ID"),
        textCol("RAMO_NOME", "A.RAMO_NOME", 50, "Ramo Principal"),
        textCol("RAMO2_NOME", "A.RAMO2_NOME", 50, "Ramo Adicional"),
        textCol("RAMO3_NOME", "A.RAMO3_NOME", 50, "Ramo Adicional"),
        labelled(col("OBS", "A.OBS", T::ftMemo, 0), QStringLiteral("Observações")),
        clientesId("SITUACAO", "A.SITUACAO"),
        textCol("SITUACAO_DESCRICAO", "A.SITUACAO_DESCRICAO", 50, "Situação"),
        // Set by the contracts that name the person (never compared: a contract saved meanwhile
        // does not make an open edit of the person a conflict).
        naoComparada(requiredCol(flagCol("CLIENTE", "A.CLIENTE", "Cliente"))),
        naoComparada(requiredCol(flagCol("AGENCIA", "A.AGENCIA", "Agência"))),
        hidden(requiredCol(flagCol("FORNECEDOR", "A.FORNECEDOR", "Fornecedor"))),
        clientesId("CONTA_BANCARIA_ID", "A.CONTA_BANCARIA_ID"),
        clientesId("TIPO_CONTA_ID", "A.TIPO_CONTA_ID"),
        requiredCol(
            labelled(col("CADASTRADO_EM", "A.CADASTRADO_EM", T::ftTimeStamp, 0), QStringLiteral("Cadastrado em"))),
        clientesId("CADASTRADO_POR", "A.CADASTRADO_POR"),
        labelled(col("ATUALIZADO_EM", "A.ATUALIZADO_EM", T::ftTimeStamp, 0), QStringLiteral("Alterado em")),
        textCol("USUARIO", "U.NOME", 50, "Cadastrado por", false),
        hidden(labelled(col("COR_COMERCIAL", "A.COR_COMERCIAL", T::ftInteger, 0), QStringLiteral("Cor"))),
        clientesId("TIPO_CLIENTE_ID", "A.TIPO_CLIENTE_ID"),
        textCol("SAGAX_ABREVIACAO", "A.SAGAX_ABREVIACAO", 12, "Abreviação Sagax"),
    };
    p.table = QStringLiteral("CLIENTES");
    p.read = anySession;
    // The register has no company column, so no companyScope is set, and a change made in one
    // company is seen in all of them.
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarPessoas);
    // The three flags are required columns, so an insert that leaves them out needs these values;
    // a new person starts as neither client, agency nor supplier.
    p.insertDefaults = {{QStringLiteral("CLIENTE"), QStringLiteral("0")},
                        {QStringLiteral("AGENCIA"), QStringLiteral("0")},
                        {QStringLiteral("FORNECEDOR"), QStringLiteral("0")}};
    p.namedConditions = clientesConditions();
    // The positions are looked up once, after the columns are filled, and copied into the hook
    // below. Looking them up by name lets columns be added or moved without touching the hook, but
    // a renamed column must be renamed here too.
    const int codigo2 = p.columnIndex(QStringLiteral("CODIGO2"));
    const int cadastradoEm = p.columnIndex(QStringLiteral("CADASTRADO_EM"));
    const int cadastradoPor = p.columnIndex(QStringLiteral("CADASTRADO_POR"));
    const int atualizadoEm = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // An insert has no stored row, so an empty old is what tells a new person from a changed
        // one; old must not be indexed before this is known.
        const bool novo = old.empty();
        TVariant &codigo = row[std::size_t(codigo2)];
        if (novo) {
            // A new person without a number gets the next one; who and when are the server's.
            if (codigo.isNullOrUnassigned())
                codigo = TVariant(clientesProximoCodigo(ctx.db));
            // The user is overwritten whatever the client sent, while a registration time that was
            // sent is kept and the server's clock fills only a missing one. A person number sent
            // by the client is kept as well, and the numbering goes on from it: after a person
            // saved as 900, with none higher, the next one gets 901.
            row[std::size_t(cadastradoPor)] = TVariant(ctx.session.userId);
            if (row[std::size_t(cadastradoEm)].isNullOrUnassigned())
                row[std::size_t(cadastradoEm)] = clientesNow();
            // Leaving here keeps the update rules below away from a new row, whose old is empty;
            // ATUALIZADO_EM is therefore not stamped on insert.
            return;
        }
        // A number cleared on an existing person keeps the stored one; who registered it and
        // when never change.
        if (codigo.isNull())
            codigo = old[std::size_t(codigo2)];
        // Emptying both entries drops whatever the client sent for them, so the stored values
        // stay. A client that sends back the full row therefore cannot change who registered the
        // person.
        row[std::size_t(cadastradoPor)] = TVariant();
        row[std::size_t(cadastradoEm)] = TVariant();
        // Set on each update, over a value the client may have sent.
        row[std::size_t(atualizadoEm)] = clientesNow();
    };
    return p;
}

// The contact people of one person (the detail of the person's record, by CLIENTE).
TProviderDef clientesContatosClienteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContatoCliente");
    // No fixedWhere is set, so the query by itself spans the contact people of all persons; the
    // narrowing to one person has to come with the request, through CLIENTE.
    p.from = QStringLiteral("FROM CONTATOS_CLIENTES K");
    p.orderBy = QStringLiteral("K.NOME, K.CODIGO");
    // CLIENTE is required because a contact person has no meaning without the person he belongs
    // to; it is hidden because the user already has that person's record open.
    p.columns = {hidden(keyCol("CODIGO", "K.CODIGO", T::ftString)),
                 hidden(requiredCol(labelled(col("CLIENTE", "K.CLIENTE", T::ftString, 38), QStringLiteral("Cliente")))),
                 requiredCol(textCol("NOME", "K.NOME", 50, "Nome")),
                 textCol("TELEFONE", "K.TELEFONE", 50, "Telefone"),
                 textCol("CELULAR", "K.CELULAR", 50, "Celular"),
                 hidden(textCol("EMAIL", "K.EMAIL", 50, "Email")),
                 hidden(labelled(col("OBS", "K.OBS", T::ftMemo, 0), QStringLiteral("Obs"))),
                 hidden(textCol("ANIV_DIA", "K.ANIV_DIA", 2, "")),
                 hidden(textCol("ANIV_MES", "K.ANIV_MES", 2, "")),
                 hidden(textCol("RG", "K.RG", 20, "Rg")),
                 hidden(textCol("CPF", "K.CPF", 11, "CPF")),
                 textCol("CARGO", "K.CARGO", 30, "Cargo")};
    p.table = QStringLiteral("CONTATOS_CLIENTES");
    p.read = anySession;
    // Part of the person's record: the person's right.
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarPessoas);
    return p;
}

// The station's sales contacts, each a person of the register, named by it.
TProviderDef clientesContatosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspcontatos");
    // A contact stores no name of its own. PESSOA_ID points to the person, and the LEFT JOIN keeps
    // the contact listed, with an empty name, when that person is not found.
    p.from = QStringLiteral("FROM CONTATOS C LEFT JOIN CLIENTES P ON P.CODIGO = C.PESSOA_ID");
    // DESC on the flag puts "1" before "0", so active contacts come first, and the names are
    // sorted within each group.
    p.orderBy = QStringLiteral("C.ATIVO DESC, P.NOMEFANTASIA, C.CODIGO");
    // NOME is read from the person and is not writable here. Correcting a contact's name means
    // editing the person, which needs AlterarPessoas and not the right of this provider.
    p.columns = {
        hidden(keyCol("CODIGO", "C.CODIGO", T::ftString)),
        textCol("NOME", "P.NOMEFANTASIA", 50, "Nome", false),
        labelled(col("COMISSAO", "C.COMISSAO", T::ftFloat, 0), QStringLiteral("Comissão")),
        requiredCol(flagCol("TIPOCOMISSAO", "C.TIPOCOMISSAO", "Tipo de Comissão")),
        requiredCol(flagCol("ATIVO", "C.ATIVO", "Ativo")),
        hidden(requiredCol(labelled(col("PESSOA_ID", "C.PESSOA_ID", T::ftString, 38), QStringLiteral("Pessoa"))))};
    p.table = QStringLiteral("CONTATOS");
    p.read = anySession;
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarContatos);
    // COMISSAO is not a required column, yet it starts at 0.0 and not NULL; the two flags are
    // required, so the insert needs a value for them.
    p.insertDefaults = {{QStringLiteral("COMISSAO"), 0.0},
                        {QStringLiteral("TIPOCOMISSAO"), QStringLiteral("F")},
                        {QStringLiteral("ATIVO"), QStringLiteral("1")}};
    return p;
}

// The monthly targets of the contacts in the session's company.
TProviderDef clientesMetasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMetas");
    p.from = QStringLiteral("FROM METASCONTATOS M");
    // This limits reads only; writes are held to the company by companyColumn and companyScope
    // further down. The two halves belong together in each provider whose table has its own
    // company column.
    p.fixedWhere = QStringLiteral("M.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("M.ANO, M.MES");
    p.params = {clientesSessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "M.CODIGO", T::ftString)),
                 hidden(requiredCol(col("CONTATO", "M.CONTATO", T::ftString, 38))),
                 hidden(requiredCol(col("EMPRESA", "M.EMPRESA", T::ftString, 38))),
                 requiredCol(labelled(col("MES", "M.MES", T::ftInteger, 0), QStringLiteral("Mês"))),
                 requiredCol(labelled(col("ANO", "M.ANO", T::ftInteger, 0), QStringLiteral("Ano"))),
                 requiredCol(labelled(col("VALOR", "M.VALOR", T::ftCurrency, 0), QStringLiteral("Valor")))};
    p.table = QStringLiteral("METASCONTATOS");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    // Targets have no right of their own: whoever may change the contacts may change their
    // targets.
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarContatos);
    return p;
}

// The products of the session's company, with the name of the company that bills each.
TProviderDef clientesProdutosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProdutos");
    // A product names two companies: EMPRESA owns it and decides who sees it, FATURADO_POR bills
    // it and may be a different one. The join serves only the billing company's name, and as a
    // LEFT JOIN it keeps products with none filled in.
    p.from = QStringLiteral("FROM PRODUTO P LEFT JOIN EMPRESAS E ON E.CODIGO = P.FATURADO_POR");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("P.NOME");
    p.params = {clientesSessionCompany};
    p.columns = {hidden(keyCol("PRODUTO_ID", "P.PRODUTO_ID")),
                 requiredCol(textCol("NOME", "P.NOME", 50, "Nome")),
                 clientesId("EMPRESA", "P.EMPRESA"),
                 labelled(col("DESCRICAO", "P.DESCRICAO", T::ftMemo, 0), QStringLiteral("Descrição")),
                 labelled(col("TEMPO", "P.TEMPO", T::ftInteger, 0), QStringLiteral("Total Segundos")),
                 clientesId("FATURADO_POR", "P.FATURADO_POR"),
                 textCol("EMPRESA_NOME", "E.NOME", 50, "Faturado por", false),
                 flagCol("ATIVO", "P.ATIVO", "Ativo")};
    p.table = QStringLiteral("PRODUTO");
    // Ties the rows written to the session's company, as the fixedWhere does for the rows read.
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarProdutos);
    // A new product is active and has a total of 0 seconds until the client sends other values.
    p.insertDefaults = {{QStringLiteral("ATIVO"), QStringLiteral("1")}, {QStringLiteral("TEMPO"), 0}};
    return p;
}

// A detail row written only under a parent of the session's company.
void clientesExigirPaiDaEmpresa(TDatabase &db, const QString &sql, const TVariant &parentId, const QString &companyId,
                                const QString &what)
{
    // A row without its parent is the NOT NULL constraint's to refuse.
    if (parentId.isNullOrUnassigned() || parentId.toString().trimmed().isEmpty())
        return;
    // The statement passed in must select one column, the parent's company, and take the parent's
    // id as its one bound value.
    const QVariant empresa = TSqlQuery::scalar(db, sql, {parentId.toString()});
    // A parent that does not exist, one without a company and one of another company all end in
    // the same refusal. The callers go straight on to their next check or the write, so they count
    // on deny() not returning.
    if (!empresa.isValid() || empresa.isNull() || empresa.toString() != companyId)
        ServerFaults::deny(QStringLiteral("%1 de outra empresa.").arg(what));
}

// The items of the company's products, with the names of their formats and programs.
TProviderDef clientesProdutoItensProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProdutosItem");
    // An item has no company column; its company is that of its product, which is why PRODUTO is
    // an inner join and the filter below is on P. Formats and programs give only names, so LEFT
    // JOIN keeps an item whose format or program is not found.
    p.from = QStringLiteral("FROM PRODUTO_ITEM I JOIN PRODUTO P ON P.PRODUTO_ID = I.PRODUTO_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = I.FORMATO_ID"
                            " LEFT JOIN PROGRAMAS G ON G.PROGRAMA_ID = I.PROGRAMA_ID");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("I.PRODUTO_ID, F.DESCRICAO, G.DESCRICAO");
    p.params = {clientesSessionCompany};
    p.columns = {
        hidden(keyCol("PRODUTO_ITEM_ID", "I.PRODUTO_ITEM_ID")),
        requiredCol(labelled(col("QUANTIDADE", "I.QUANTIDADE", T::ftInteger, 0), QStringLiteral("Quantidade"))),
        textCol("FORMATO", "F.DESCRICAO", 50, "Formato", false),
        textCol("PROGRAMA", "G.DESCRICAO", 30, "Programa", false),
        requiredCol(clientesId("PRODUTO_ID", "I.PRODUTO_ID")),
        requiredCol(clientesId("FORMATO_ID", "I.FORMATO_ID")),
        requiredCol(clientesId("PROGRAMA_ID", "I.PROGRAMA_ID"))};
    // No companyColumn can be declared for this table, so the two hooks below do that work by
    // looking up the product's company.
    p.table = QStringLiteral("PRODUTO_ITEM");
    p.read = anySession;
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarProdutos);
    const int produto = p.columnIndex(QStringLiteral("PRODUTO_ID"));
    const int programa = p.columnIndex(QStringLiteral("PROGRAMA_ID"));
    const QString produtoEmpresa = QStringLiteral("SELECT EMPRESA FROM PRODUTO WHERE PRODUTO_ID = ?");
    // An update is judged by its old product and by its new one. Take an item of a product of
    // company B that a session of company A moves to one of its own products: the new parent
    // passes, and only the check of the old one stops the item from being taken away from B.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty())
            clientesExigirPaiDaEmpresa(ctx.db, produtoEmpresa, old[std::size_t(produto)], ctx.session.companyId,
                                       QStringLiteral("Produto"));
        // finalValue is given both the sent and the stored row, so an update that does not mention
        // the product is still judged by the product the item has. On insert old is empty, and
        // only this check and the next one apply.
        clientesExigirPaiDaEmpresa(ctx.db, produtoEmpresa, finalValue(row, old, produto), ctx.session.companyId,
                                   QStringLiteral("Produto"));
        // PROGRAMAS calls its company column EMPRESA_ID, hence a statement of its own. The stored
        // program is not checked, because the item belongs to its product and merely refers to the
        // program.
        clientesExigirPaiDaEmpresa(ctx.db, QStringLiteral("SELECT EMPRESA_ID FROM PROGRAMAS WHERE PROGRAMA_ID = ?"),
                                   finalValue(row, old, programa), ctx.session.companyId, QStringLiteral("Programa"));
    };
    // A delete carries no new values, so the stored product alone decides. The fixedWhere covers
    // reads, not a delete that names a key directly.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        clientesExigirPaiDaEmpresa(ctx.db, produtoEmpresa, old[std::size_t(produto)], ctx.session.companyId,
                                   QStringLiteral("Produto"));
    };
    return p;
}

// The price lists of the session's company, in order of name. A list holds only its name and
// whether it is active; the prices are rows of dspTabelaPrecosItem, which find their company
// through the list. That makes EMPRESA here decisive for the prices too: it is what their hooks
// compare with the session. A new list is active unless the client says otherwise.
TProviderDef clientesTabelasPrecoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTabelaPrecos");
    p.from = QStringLiteral("FROM TABELA_PRECO T");
    p.fixedWhere = QStringLiteral("T.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("T.NOME");
    p.params = {clientesSessionCompany};
    p.columns = {hidden(keyCol("TABELA_PRECO_ID", "T.TABELA_PRECO_ID")),
                 requiredCol(textCol("NOME", "T.NOME", 50, "Nome")), clientesId("EMPRESA", "T.EMPRESA"),
                 flagCol("ATIVA", "T.ATIVA", "Ativa")};
    p.table = QStringLiteral("TABELA_PRECO");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarTabelasPrecos);
    p.insertDefaults = {{QStringLiteral("ATIVA"), QStringLiteral("1")}};
    return p;
}

// The prices of the company's lists, with the products' names.
TProviderDef clientesTabelaPrecoItensProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTabelaPrecosItem");
    // The inner join to the list supplies the company for the filter below. The product gives only
    // its name, so a price whose product is not found stays in the result with an empty PRODUTO.
    p.from = QStringLiteral("FROM TABELA_PRECO_ITEM I JOIN TABELA_PRECO T ON T.TABELA_PRECO_ID = I.TABELA_PRECO_ID"
                            " LEFT JOIN PRODUTO P ON P.PRODUTO_ID = I.PRODUTO_ID");
    p.fixedWhere = QStringLiteral("T.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("P.NOME");
    p.params = {clientesSessionCompany};
    p.columns = {hidden(keyCol("TABELA_PRECO_ITEM_ID", "I.TABELA_PRECO_ITEM_ID")),
                 labelled(col("PRECO", "I.PRECO", T::ftCurrency, 0), QStringLiteral("Preço")),
                 requiredCol(clientesId("PRODUTO_ID", "I.PRODUTO_ID")),
                 requiredCol(clientesId("TABELA_PRECO_ID", "I.TABELA_PRECO_ID")),
                 textCol("PRODUTO", "P.NOME", 50, "Produto", false),
                 flagCol("ATIVO", "I.ATIVO", "Ativo")};
    p.table = QStringLiteral("TABELA_PRECO_ITEM");
    p.read = anySession;
    p.insert = p.modify = p.remove = clientesRight(ClientesDireitos::AlterarTabelasPrecos);
    // A price row sent without a price is stored as 0 and active, so a list can be filled with
    // products first and priced later.
    p.insertDefaults = {{QStringLiteral("ATIVO"), QStringLiteral("1")}, {QStringLiteral("PRECO"), 0.0}};
    const int tabela = p.columnIndex(QStringLiteral("TABELA_PRECO_ID"));
    const int produto = p.columnIndex(QStringLiteral("PRODUTO_ID"));
    const QString tabelaEmpresa = QStringLiteral("SELECT EMPRESA FROM TABELA_PRECO WHERE TABELA_PRECO_ID = ?");
    // Works as the hook of the product items does, with the price list as the parent: the list the
    // row is leaving, the list it ends up in and the product it prices must each belong to the
    // session's company. Without the last check a list of company A could hold a price for a
    // product of company B, and the join above would show B's product name to A.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty())
            clientesExigirPaiDaEmpresa(ctx.db, tabelaEmpresa, old[std::size_t(tabela)], ctx.session.companyId,
                                       QStringLiteral("Lista de preços"));
        clientesExigirPaiDaEmpresa(ctx.db, tabelaEmpresa, finalValue(row, old, tabela), ctx.session.companyId,
                                   QStringLiteral("Lista de preços"));
        clientesExigirPaiDaEmpresa(ctx.db, QStringLiteral("SELECT EMPRESA FROM PRODUTO WHERE PRODUTO_ID = ?"),
                                   finalValue(row, old, produto), ctx.session.companyId, QStringLiteral("Produto"));
    };
    // The list alone decides here; the product does not matter, since removing a price changes
    // nothing in it.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        clientesExigirPaiDaEmpresa(ctx.db, tabelaEmpresa, old[std::size_t(tabela)], ctx.session.companyId,
                                   QStringLiteral("Lista de preços"));
    };
    return p;
}

} // namespace

// Builds each definition anew and hands it to the registry. The hooks inside capture their column
// positions and statements by value, so they stay valid after the functions that built them have
// returned. A new provider in this area has to be added here as well, since the functions above
// are local and nothing else can reach them.
void registerClientesProviders(TProviderRegistry &registry)
{
    registry.add(clientesProvider());
    registry.add(clientesContatosClienteProvider());
    registry.add(clientesContatosProvider());
    registry.add(clientesMetasProvider());
    registry.add(clientesProdutosProvider());
    registry.add(clientesProdutoItensProvider());
    registry.add(clientesTabelasPrecoProvider());
    registry.add(clientesTabelaPrecoItensProvider());
}
