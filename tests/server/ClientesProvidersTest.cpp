// The persons register, contacts, products and price lists on the server: person numbers
// given by the server (also to two saves at once), the rights each register needs, the
// company scope of products and price lists, the unique constraints by name, and the named
// conditions of the clients consult on this engine.

#include "ServerTestSupport.h"

#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Delta.h"
#include "base/Guid.h"

#include <gmock/gmock.h>

#include <QtConcurrent/QtConcurrentRun>

#include <map>

namespace {

using TCliValues = std::map<QString, TVariant>;

TVariant cliStr(const QString &text)
{
    return TVariant(text);
}

// Midnight at the start of the day, with month and day counted from 1: cliDate(2025, 1, 2) is 2
// January 2025.
TVariant cliDate(int y, int m, int d)
{
    return TVariant(TDateTime::fromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0))));
}

} // namespace

// Five sessions in the same company differ only in their rights, so a refusal can be traced to one
// right. vera holds just right 2 and does most of the reading; the others add 17 (pessoas), 67
// (produtos), 66 with 67 (precos) or 60 (contatos). Tests write through insert() or novaPessoa()
// and check with read() and column().
class ClientesProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The administrator needs a company too: insert() reads field definitions through
        // adminClient, and novaPessoa() saves through it.
        server->admin().trocarEmpresa(adminClient, companyId);
        vera = enter(QStringLiteral("vera"), {2});
        pessoas = enter(QStringLiteral("pedro"), {2, 17});
        produtos = enter(QStringLiteral("paula"), {2, 67});
        precos = enter(QStringLiteral("tais"), {2, 66, 67});
        contatos = enter(QStringLiteral("caio"), {2, 60});
    }
    // Creates the user, logs in and switches to the company, and returns the session's id rather
    // than the user's name. The password is the name with a 1 added, so vera logs in with vera1.
    QString enter(const QString &name, const QList<int> &rights)
    {
        makeUser(name, name + u'1', companyId, rights);
        const QString client = loginAs(name, name + u'1', 2);
        server->admin().trocarEmpresa(client, companyId);
        return client;
    }

    // Fetches through the provider as the given client, so the server's company scope and
    // condition checks apply. Without a where and parameters no filter is sent.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {},
                      const TCliValues &paramValues = {})
    {
        // Each parameter is declared as a string, so paramValues is meant for text values such as
        // PDESC in the name search.
        TParams params;
        for (const auto &[name, value] : paramValues)
            params.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, where).packet);
    }
    // Gives one column as text, in the order the provider returned the rows. Comparing it with a
    // fixed list therefore checks the sort order as well as the content.
    QStringList column(const TColumnStore &rows, const char *field)
    {
        QStringList out;
        const int c = rows.indexOf(QString::fromLatin1(field));
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
            out << rows.value(c, r).toString();
        return out;
    }
    // Inserts the rows in one apply as `client`; the first refusal's text, empty when stored.
    QString insert(const QString &client, const QString &provider, const std::vector<TCliValues> &rows)
    {
        TDelta d;
        // The definitions are read as the administrator, so the tested client's rights matter only
        // in the apply below. They also fix the order in which the values must stand in each
        // change.
        d.fields = read(adminClient, provider).fieldDefs();
        // Numbers the changes within this delta: the first row gets 1, the second 2.
        std::int64_t id = 0;
        for (const TCliValues &values : rows) {
            // A field the test did not name stays unassigned, which is how the server is left to
            // fill in CODIGO2 or EMPRESA. The loop goes over the provider's fields, so a misspelt
            // name in the row is silently left out rather than reported.
            std::vector<TVariant> v(d.fields.size());
            for (int i = 0; i < d.fields.size(); ++i)
                if (auto it = values.find(d.fields[i].name); it != values.end())
                    v[std::size_t(i)] = it->second;
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, v});
        }
        const std::vector<TApplyResult> results =
            server->providers().applyDeltas(client, 0, {{provider, d.encode(), QCborValue()}}, 0);
        // The error packet is decoded with the same field definitions the delta was built from.
        // Only the first message is returned, which is enough for the tests to look for a
        // constraint name or a phrase in it.
        for (const TApplyResult &r : results)
            if (r.errorCount > 0)
                return TReconcilePacket::decode(r.data, d.fields).errors.front().message;
        return QString();
    }
    // The smallest person the tests save. Every call makes a new key, so two calls with one name
    // give two persons. The company name is derived from nome, so "Ana" also gets "Ana Ltda", and
    // the name search test relies on that ending.
    TCliValues pessoa(const QString &nome, TVariant codigo2 = TVariant())
    {
        TCliValues v{{QStringLiteral("CODIGO"), cliStr(Guid::create())},
                     {QStringLiteral("NOMEFANTASIA"), cliStr(nome)},
                     {QStringLiteral("RAZAOSOCIAL"), cliStr(nome + QStringLiteral(" Ltda"))},
                     {QStringLiteral("CADASTRADO_EM"), cliDate(2025, 1, 2)}};
        // Without a number the field is left out altogether, and the server gives one; a number
        // passed in is sent as it is.
        if (!codigo2.isUnassigned())
            v[QStringLiteral("CODIGO2")] = codigo2;
        return v;
    }
    // A stored person's key.
    QString novaPessoa(const QString &nome, TCliValues extra = {})
    {
        // The extra values are written over the defaults, so a caller can replace a field of
        // pessoa() as well as add one.
        TCliValues v = pessoa(nome);
        for (auto &[k, value] : extra)
            v[k] = value;
        // A failed save is reported with the person's name but does not stop the helper: the key
        // is returned all the same, and later checks in that test may then fail as a consequence.
        EXPECT_EQ(insert(adminClient, QStringLiteral("dspClientes"), {v}), QString()) << nome.toStdString();
        return v[QStringLiteral("CODIGO")].toString();
    }

    // Session ids as returned by enter(), not user names: pessoas, for example, is the session of
    // the user pedro.
    QString vera, pessoas, produtos, precos, contatos;
};

TEST_F(ClientesProvidersTest, TheServerNumbersNewPersonsAndKeepsWhoRegisteredThem)
{
    TCliValues ana = pessoa(QStringLiteral("Ana"));
    // Who registered a person is the session's user, whatever the client sends.
    ana[QStringLiteral("CADASTRADO_POR")] = cliStr(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    // Both rows travel in one delta, so the server has to number the second after the first before
    // anything else is saved.
    ASSERT_EQ(insert(pessoas, QStringLiteral("dspClientes"), {ana, pessoa(QStringLiteral("Bia"))}), QString());
    ASSERT_EQ(insert(pessoas, QStringLiteral("dspClientes"), {pessoa(QStringLiteral("Caio"), TVariant(10))}),
              QString());
    // Sent without a number after 10 was taken by hand: Davi must get 11, one past the highest,
    // and not 3, the first one free.
    ASSERT_EQ(insert(pessoas, QStringLiteral("dspClientes"), {pessoa(QStringLiteral("Davi"))}), QString());
    // 10 already belongs to Caio. A number chosen by the client is not replaced by another one;
    // the save fails on the constraint, and Eva is missing from the rows read below.
    EXPECT_THAT(
        insert(pessoas, QStringLiteral("dspClientes"), {pessoa(QStringLiteral("Eva"), TVariant(10))}).toStdString(),
        ::testing::HasSubstr("UNQ_CLIENTES_CODIGO2"));

    // vera lacks right 17, so this also shows that reading persons does not need the right to
    // change them.
    const TColumnStore rows = read(vera, QStringLiteral("dspClientes"));
    EXPECT_EQ(column(rows, "NOMEFANTASIA"), (QStringList{"Ana", "Bia", "Caio", "Davi"}));
    EXPECT_EQ(column(rows, "CODIGO2"), (QStringList{"1", "2", "10", "11"}));
    // The name belongs to the user behind the pessoas session, also in Ana's row, which had sent
    // another key in CADASTRADO_POR.
    EXPECT_EQ(column(rows, "USUARIO"), QStringList(4, QStringLiteral("pedro")));
    // None of the rows sent CLIENTE, so the 0 was filled in on the server's side.
    EXPECT_EQ(column(rows, "CLIENTE"), QStringList(4, QStringLiteral("0")));
}

TEST_F(ClientesProvidersTest, TwoSavesAtOnceNeverTakeOneNumberNorSkipOne)
{
    // A second user with right 17, so that both savers are allowed to write and each has a session
    // of its own.
    const QString outro = enter(QStringLiteral("olga"), {2, 17});
    constexpr int PorSessao = 15;
    // Runs on a worker thread, so it collects the refusals and hands them back for the main thread
    // to compare. Each save is a delta of its own, which gives the two sessions 15 chances each to
    // collide. Inside insert() both threads also read through the shared adminClient session.
    auto salvar = [this](const QString &client, const QString &prefixo) {
        QStringList falhas;
        for (int i = 0; i < PorSessao; ++i) {
            const QString erro = insert(client, QStringLiteral("dspClientes"), {pessoa(prefixo + QString::number(i))});
            if (!erro.isEmpty())
                falhas << erro;
        }
        return falhas;
    };
    // Both tasks hold references to local variables, so the test must not return before result()
    // has waited for both. An assertion that leaves the test early must not come in between.
    QFuture<QStringList> a = QtConcurrent::run([&] { return salvar(pessoas, QStringLiteral("A")); });
    QFuture<QStringList> b = QtConcurrent::run([&] { return salvar(outro, QStringLiteral("B")); });
    // result() blocks until the task has ended, so the read below sees all the saves.
    EXPECT_EQ(a.result(), QStringList());
    EXPECT_EQ(b.result(), QStringList());

    // Compared as numbers: sorted as text, 10 would come before 2.
    QList<int> codigos;
    for (const QString &c : column(read(vera, QStringLiteral("dspClientes")), "CODIGO2"))
        codigos << c.toInt();
    std::sort(codigos.begin(), codigos.end());
    QList<int> esperados;
    // With 2 x 15 saves the list runs from 1 to 30. A number given twice and a number skipped
    // would both make the lists differ. This counts on no person having been stored before the two
    // tasks start.
    for (int i = 1; i <= 2 * PorSessao; ++i)
        esperados << i;
    EXPECT_EQ(codigos, esperados);
}

TEST_F(ClientesProvidersTest, EachRegisterNeedsItsRightOnTheServer)
{
    // The rows that the cases refer to are saved by the administrator, so a missing right cannot
    // spoil the preparation.
    const QString pessoaId = novaPessoa(QStringLiteral("Ana"));
    const QString formato = Guid::create();
    const QString programa = Guid::create();
    ASSERT_EQ(insert(adminClient, QStringLiteral("dspFormatos"),
                     {{{QStringLiteral("ID"), cliStr(formato)},
                       {QStringLiteral("DESCRICAO"), cliStr(QStringLiteral("30s"))},
                       {QStringLiteral("TEMPO"), TVariant(30)}}}),
              QString());
    ASSERT_EQ(insert(adminClient, QStringLiteral("dspProgramas"),
                     {{{QStringLiteral("PROGRAMA_ID"), cliStr(programa)},
                       {QStringLiteral("DESCRICAO"), cliStr(QStringLiteral("Manhã"))}}}),
              QString());
    // The product and price list keys are made ahead because the item and price rows must name
    // them before either is stored.
    const QString produto = Guid::create();
    const QString tabela = Guid::create();
    const TCliValues novoProduto{{QStringLiteral("PRODUTO_ID"), cliStr(produto)},
                                 {QStringLiteral("NOME"), cliStr(QStringLiteral("Pacote"))}};
    const TCliValues item{{QStringLiteral("PRODUTO_ITEM_ID"), cliStr(Guid::create())},
                          {QStringLiteral("PRODUTO_ID"), cliStr(produto)},
                          {QStringLiteral("QUANTIDADE"), TVariant(2)},
                          {QStringLiteral("FORMATO_ID"), cliStr(formato)},
                          {QStringLiteral("PROGRAMA_ID"), cliStr(programa)}};
    const TCliValues lista{{QStringLiteral("TABELA_PRECO_ID"), cliStr(tabela)},
                           {QStringLiteral("NOME"), cliStr(QStringLiteral("2025"))}};
    const TCliValues preco{{QStringLiteral("TABELA_PRECO_ITEM_ID"), cliStr(Guid::create())},
                           {QStringLiteral("TABELA_PRECO_ID"), cliStr(tabela)},
                           {QStringLiteral("PRODUTO_ID"), cliStr(produto)},
                           {QStringLiteral("PRECO"), TVariant(TCurrency::fromDouble(150.5))}};
    // A dspcontatos row points to an existing person by PESSOA_ID, while dspContatoCliente holds a
    // named contact under a client. The two need different rights: each of the sessions pessoas
    // and contatos is refused where the other may save.
    const TCliValues contato{{QStringLiteral("CODIGO"), cliStr(Guid::create())},
                             {QStringLiteral("PESSOA_ID"), cliStr(pessoaId)}};

    // One row sent by two sessions. The cases depend on their order: the product must be stored
    // before its item, and the price list and the product before the price.
    struct Caso
    {
        const char *provider;
        TCliValues row;
        QString semDireito; // refused
        QString comDireito; // stored
    } casos[] = {
        {"dspClientes", pessoa(QStringLiteral("Bia")), vera, pessoas},
        {"dspContatoCliente",
         {{QStringLiteral("CODIGO"), cliStr(Guid::create())},
          {QStringLiteral("CLIENTE"), cliStr(pessoaId)},
          {QStringLiteral("NOME"), cliStr(QStringLiteral("Rita"))}},
         contatos,
         pessoas},
        {"dspcontatos", contato, pessoas, contatos},
        {"dspProdutos", novoProduto, vera, produtos},
        {"dspProdutosItem", item, vera, produtos},
        {"dspTabelaPrecos", lista, produtos, precos},
        // Right 67 (products) does not let a user price a product.
        {"dspTabelaPrecosItem", preco, produtos, precos},
    };
    for (const Caso &c : casos) {
        const QString provider = QString::fromLatin1(c.provider);
        // The refused attempt must store nothing, since the same row with the same key is sent
        // again just below and would then collide with itself.
        EXPECT_THAT(insert(c.semDireito, provider, {c.row}).toStdString(), ::testing::HasSubstr("Sem permissão"))
            << c.provider;
        EXPECT_EQ(insert(c.comDireito, provider, {c.row}), QString()) << c.provider;
    }
    // The item was sent with only the keys of its format and programme; the descriptions checked
    // here are looked up by the provider.
    const TColumnStore itens = read(vera, QStringLiteral("dspProdutosItem"));
    EXPECT_EQ(column(itens, "FORMATO"), QStringList{QStringLiteral("30s")});
    EXPECT_EQ(column(itens, "PROGRAMA"), QStringList{QStringLiteral("Manhã")});
    EXPECT_EQ(column(read(vera, QStringLiteral("dspTabelaPrecosItem")), "PRODUTO"),
              QStringList{QStringLiteral("Pacote")});
    // The contact row carried no name: Ana comes from the person it points to.
    EXPECT_EQ(column(read(vera, QStringLiteral("dspcontatos")), "NOME"), QStringList{QStringLiteral("Ana")});
}

TEST_F(ClientesProvidersTest, TheUniqueConstraintsAnswerByTheirNames)
{
    // From here to the cases, one valid row is stored in each register, for the cases to collide
    // with.
    const QString ana = novaPessoa(QStringLiteral("Ana"));
    const QString contato = Guid::create();
    ASSERT_EQ(insert(contatos, QStringLiteral("dspcontatos"),
                     {{{QStringLiteral("CODIGO"), cliStr(contato)}, {QStringLiteral("PESSOA_ID"), cliStr(ana)}}}),
              QString());
    // Each call makes a new key but keeps the contact, month 3 and year 2025. A second call can
    // therefore collide only on that combination, not on the primary key.
    const auto meta = [&] {
        return TCliValues{{QStringLiteral("CODIGO"), cliStr(Guid::create())},
                          {QStringLiteral("CONTATO"), cliStr(contato)},
                          {QStringLiteral("MES"), TVariant(3)},
                          {QStringLiteral("ANO"), TVariant(2025)},
                          {QStringLiteral("VALOR"), TVariant(TCurrency::fromDouble(1000))}};
    };
    ASSERT_EQ(insert(contatos, QStringLiteral("dspMetas"), {meta()}), QString());
    // The key is passed in because the price row has to name the stored product; the case below
    // passes a new key, so that just the name repeats.
    const auto produto = [&](const QString &id) {
        return TCliValues{{QStringLiteral("PRODUTO_ID"), cliStr(id)},
                          {QStringLiteral("NOME"), cliStr(QStringLiteral("Pacote"))}};
    };
    const QString produtoId = Guid::create();
    ASSERT_EQ(insert(precos, QStringLiteral("dspProdutos"), {produto(produtoId)}), QString());
    const auto lista = [&](const QString &id) {
        return TCliValues{{QStringLiteral("TABELA_PRECO_ID"), cliStr(id)},
                          {QStringLiteral("NOME"), cliStr(QStringLiteral("2025"))}};
    };
    const QString listaId = Guid::create();
    ASSERT_EQ(insert(precos, QStringLiteral("dspTabelaPrecos"), {lista(listaId)}), QString());
    // Both calls name the same list and product under different keys, which is the pair the
    // constraint must refuse.
    const auto preco = [&] {
        return TCliValues{{QStringLiteral("TABELA_PRECO_ITEM_ID"), cliStr(Guid::create())},
                          {QStringLiteral("TABELA_PRECO_ID"), cliStr(listaId)},
                          {QStringLiteral("PRODUTO_ID"), cliStr(produtoId)}};
    };
    ASSERT_EQ(insert(precos, QStringLiteral("dspTabelaPrecosItem"), {preco()}), QString());
    // Bia is a new person, so the one-contact-per-person constraint is not touched and the
    // commission of 100.01 is the only thing wrong with the row.
    TCliValues comissaoAlta{{QStringLiteral("CODIGO"), cliStr(Guid::create())},
                            {QStringLiteral("PESSOA_ID"), cliStr(novaPessoa(QStringLiteral("Bia")))},
                            {QStringLiteral("COMISSAO"), TVariant(100.01)}};
    // Moved to month 4, because in month 3 the row would also break the unique constraint and the
    // answer might name that one instead of the check on the value.
    TCliValues metaZero = meta();
    metaZero[QStringLiteral("MES")] = TVariant(4);
    metaZero[QStringLiteral("VALOR")] = TVariant(TCurrency::fromDouble(0));

    // Each row breaks a single constraint, and constraint is the name that must appear in the
    // refusal. As nothing here is stored, the cases do not depend on each other's order.
    struct Caso
    {
        const char *provider;
        QString client;
        TCliValues row;
        const char *constraint;
    } casos[] = {
        {"dspcontatos",
         contatos,
         {{QStringLiteral("CODIGO"), cliStr(Guid::create())}, {QStringLiteral("PESSOA_ID"), cliStr(ana)}},
         "UNQ_CONTATOS_PESSOA_ID"},
        {"dspMetas", contatos, meta(), "UNQ_METASCONTATOS"},
        {"dspProdutos", precos, produto(Guid::create()), "UNQ_PRODUTO_NOME_EMPRESA"},
        {"dspTabelaPrecos", precos, lista(Guid::create()), "UNQ_TABELA_PRECO_NOME_EMPRESA"},
        {"dspTabelaPrecosItem", precos, preco(), "UNQ_TABELA_PRECO_ITEM"},
        {"dspcontatos", contatos, comissaoAlta, "CHK_CONTATOS_COMISSAO"},
        {"dspMetas", contatos, metaZero, "CHK_METASCONTATOS_VALOR"},
    };
    for (const Caso &c : casos)
        EXPECT_THAT(insert(c.client, QString::fromLatin1(c.provider), {c.row}).toStdString(),
                    ::testing::HasSubstr(c.constraint))
            << c.provider;
}

TEST_F(ClientesProvidersTest, ProductsAndPriceListsAreTheSessionsCompanysOnly)
{
    const QString outra = users().createCompany(QStringLiteral("Rádio Dois"));
    // Sent without EMPRESA; that the product shows up in the session's own list further down
    // proves the server filled the company in.
    const QString nosso = Guid::create();
    ASSERT_EQ(insert(precos, QStringLiteral("dspProdutos"),
                     {{{QStringLiteral("PRODUTO_ID"), cliStr(nosso)},
                       {QStringLiteral("NOME"), cliStr(QStringLiteral("Pacote"))}}}),
              QString());
    // A company sent by the client is checked: another company's product is refused.
    EXPECT_THAT(insert(precos, QStringLiteral("dspProdutos"),
                       {{{QStringLiteral("PRODUTO_ID"), cliStr(Guid::create())},
                         {QStringLiteral("NOME"), cliStr(QStringLiteral("Outro"))},
                         {QStringLiteral("EMPRESA"), cliStr(outra)}}})
                    .toStdString(),
                ::testing::HasSubstr("outra empresa"));
    // The same name in another company is another product.
    const QString deles = Guid::create();
    // Inserted by plain SQL because the provider refuses rows of another company, as just shown.
    // The insert succeeding also shows that the name Pacote is unique per company, not overall.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA) VALUES (?, ?, ?)"),
                    {deles, QStringLiteral("Pacote"), outra});
    // Two products are in the table by now, and only the session's own one may come back.
    EXPECT_EQ(column(read(precos, QStringLiteral("dspProdutos")), "PRODUTO_ID"), QStringList{nosso});

    // Prices of another company's product, or in another company's list, are refused.
    const QString lista = Guid::create();
    ASSERT_EQ(insert(precos, QStringLiteral("dspTabelaPrecos"),
                     {{{QStringLiteral("TABELA_PRECO_ID"), cliStr(lista)},
                       {QStringLiteral("NOME"), cliStr(QStringLiteral("2025"))}}}),
              QString());
    // The list is the session's own and only the product is foreign. The case further down turns
    // this round, so each of the two references is shown to be checked by itself.
    EXPECT_THAT(insert(precos, QStringLiteral("dspTabelaPrecosItem"),
                       {{{QStringLiteral("TABELA_PRECO_ITEM_ID"), cliStr(Guid::create())},
                         {QStringLiteral("TABELA_PRECO_ID"), cliStr(lista)},
                         {QStringLiteral("PRODUTO_ID"), cliStr(deles)}}})
                    .toStdString(),
                ::testing::HasSubstr("outra empresa"));
    const QString listaDeles = Guid::create();
    TSqlQuery::exec(server->database(),
                    QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES (?, ?, ?)"),
                    {listaDeles, QStringLiteral("2025"), outra});
    // Now the product is the session's own and only the list is foreign.
    EXPECT_THAT(insert(precos, QStringLiteral("dspTabelaPrecosItem"),
                       {{{QStringLiteral("TABELA_PRECO_ITEM_ID"), cliStr(Guid::create())},
                         {QStringLiteral("TABELA_PRECO_ID"), cliStr(listaDeles)},
                         {QStringLiteral("PRODUTO_ID"), cliStr(nosso)}}})
                    .toStdString(),
                ::testing::HasSubstr("outra empresa"));
}

TEST_F(ClientesProvidersTest, TheConsultsNamedConditionsRunOnThisEngine)
{
    // Takes the first column of the first match as the city's key and counts on Campinas being in
    // the test database. Field names in a condition are written between # signs.
    const QString cidadeSp =
        read(vera, QStringLiteral("DSPTblCidades"), QStringLiteral("(#CIDADE# = 'Campinas')")).value(0, 0).toString();
    ASSERT_FALSE(cidadeSp.isEmpty());
    // The birth years differ on purpose: only day and month may count. The last person has no date
    // at all and must not turn up in any birthday range.
    novaPessoa(QStringLiteral("Março 1980"), {{QStringLiteral("DATA_NASCIMENTO"), cliDate(1980, 3, 15)}});
    novaPessoa(QStringLiteral("Março 2001"), {{QStringLiteral("DATA_NASCIMENTO"), cliDate(2001, 3, 31)}});
    // Abril has the city only as billing city and Janeiro only as main city, so the city condition
    // must look at both columns to find the two.
    novaPessoa(QStringLiteral("Abril"), {{QStringLiteral("DATA_NASCIMENTO"), cliDate(1999, 4, 1)},
                                         {QStringLiteral("CIDADE_COBRANCA"), cliStr(cidadeSp)}});
    novaPessoa(QStringLiteral("Janeiro"), {{QStringLiteral("DATA_NASCIMENTO"), cliDate(1990, 1, 5)},
                                           {QStringLiteral("CIDADE"), cliStr(cidadeSp)}});
    novaPessoa(QStringLiteral("Sem data"));

    // The range compares month and day with both ends included: from 31 March to 1 April finds
    // 31/03/2001 and 01/04/1999. From 20 December to 10 January the start lies after the end, so
    // nothing matches, not even Janeiro, born on 5 January.
    struct Caso
    {
        QString where;
        QStringList nomes;
    } casos[] = {
        // Whatever the year.
        {QStringLiteral("ANIVERSARIANTES('20250301', '20250331')"), {"Março 1980", "Março 2001"}},
        {QStringLiteral("ANIVERSARIANTES('20250331', '20250401')"), {"Abril", "Março 2001"}},
        // The comparison does not wrap around the year end.
        {QStringLiteral("ANIVERSARIANTES('20251220', '20260110')"), {}},
        // The main or the billing city; combined with other conditions as the consult does.
        {QStringLiteral("(CIDADE('%1'))").arg(cidadeSp), {"Abril", "Janeiro"}},
        {QStringLiteral("(cidade('%1')) AND (#NOMEFANTASIA# LIKE '%abr%')").arg(cidadeSp), {"Abril"}},
        {QStringLiteral("CIDADE('%1') OR ANIVERSARIANTES('20250301', '20250331')").arg(cidadeSp),
         {"Abril", "Janeiro", "Março 1980", "Março 2001"}},
    };
    // The expected names are in alphabetical order although the March persons were stored first,
    // so the provider's sorting is checked too. The lower-case cidade and abr show that neither
    // function names nor LIKE depend on case.
    for (const Caso &c : casos)
        EXPECT_EQ(column(read(vera, QStringLiteral("dspClientes"), c.where), "NOMEFANTASIA"), c.nomes)
            << c.where.toStdString();

    // Wrong arguments are refused, never run.
    for (const char *where : {"ANIVERSARIANTES('20250301')", "ANIVERSARIANTES('x', '20250301')", "CIDADE(1, 2)",
                              "CONTRATO_ATIVO(1)", "SUBSTR(#NOMEFANTASIA#, 1)"})
        EXPECT_THROW(read(vera, QStringLiteral("dspClientes"), QString::fromLatin1(where)), EServerValidationError)
            << where;
    // The names are the clients provider's own.
    EXPECT_THROW(read(vera, QStringLiteral("dspProdutos"), QStringLiteral("CIDADE('x')")), EServerValidationError);
}

TEST_F(ClientesProvidersTest, TheChooseClientSearchMatchesAnyPartOfEitherName)
{
    novaPessoa(QStringLiteral("José da Silva"));
    novaPessoa(QStringLiteral("Padaria Central"));
    // Searches through the provider's PDESC parameter and sends no where text, unlike the named
    // conditions above.
    const auto busca = [&](const char *texto) {
        return column(read(vera, QStringLiteral("dspClientes"), {},
                           {{QStringLiteral("PDESC"), cliStr(QString::fromUtf8(texto))}}),
                      "NOMEFANTASIA");
    };
    // Found without the accent and in lower case, so the search ignores both differences.
    EXPECT_EQ(busca("jose"), QStringList{QStringLiteral("José da Silva")});
    // Neither trade name contains Ltda. It stands only in the company name that pessoa() builds,
    // so both persons match through their second name.
    EXPECT_EQ(busca("LTDA").size(), 2);
    EXPECT_EQ(busca("central"), QStringList{QStringLiteral("Padaria Central")});
    EXPECT_EQ(busca("nada"), QStringList());
    EXPECT_EQ(busca("").size(), 2);
}

TEST_F(ClientesProvidersTest, ActiveContractIsAContractOfTheSessionsCompanyInForceToday)
{
    const QString outra = users().createCompany(QStringLiteral("Rádio Dois"));
    // Every contract below names this seller, so the person and the contact are stored first. The
    // seller has no contract as a client and must not be found as one.
    const QString vendedor = Guid::create();
    ASSERT_EQ(insert(contatos, QStringLiteral("dspcontatos"),
                     {{{QStringLiteral("CODIGO"), cliStr(vendedor)},
                       {QStringLiteral("PESSOA_ID"), cliStr(novaPessoa(QStringLiteral("Vendedor")))}}}),
              QString());
    // Read once, so all the contract dates are counted from the same day.
    const QDate hoje = QDate::currentDate();
    // Goes up with every contract, so the five get the numbers 1 to 5 and no two share one.
    int numero = 0;
    // Stored by plain SQL, which lets the test place a contract in another company. Start and end
    // are both kept as midnight of their day.
    const auto contrato = [&](const QString &cliente, const QString &empresa, const QDate &inicio, const QDate &fim) {
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Guid::create(), QString::number(++numero), cliente, vendedor, QDateTime(inicio, QTime(0, 0)),
             QDateTime(inicio, QTime(0, 0)), QDateTime(fim, QTime(0, 0)), empresa, QDateTime::currentDateTime()});
    };
    contrato(novaPessoa(QStringLiteral("Em vigor")), companyId, hoje.addDays(-10), hoje.addDays(10));
    // The edge case: start and end are both today at 00:00. Compared with the current time the
    // contract would already be over, so the condition has to go by whole days, with both ends
    // included.
    contrato(novaPessoa(QStringLiteral("Só hoje")), companyId, hoje, hoje);
    contrato(novaPessoa(QStringLiteral("Outra empresa")), outra, hoje.addDays(-10), hoje.addDays(10));
    // Ended yesterday, and the next one starts tomorrow: each misses today by a single day, one on
    // either side.
    contrato(novaPessoa(QStringLiteral("Encerrado")), companyId, hoje.addDays(-10), hoje.addDays(-1));
    contrato(novaPessoa(QStringLiteral("Futuro")), companyId, hoje.addDays(1), hoje.addDays(30));
    // vera's session is in companyId, so the contract in the other company does not count,
    // although its dates include today.
    EXPECT_EQ(column(read(vera, QStringLiteral("dspClientes"), QStringLiteral("CONTRATO_ATIVO()")), "NOMEFANTASIA"),
              (QStringList{"Em vigor", "Só hoje"}));
    // NOT must apply to the contract condition alone. If it covered the whole AND, Encerrado,
    // Outra empresa and the seller would be listed as well; as it is, the name filter leaves only
    // Futuro.
    EXPECT_EQ(column(read(vera, QStringLiteral("dspClientes"),
                          QStringLiteral("NOT CONTRATO_ATIVO() AND #NOMEFANTASIA# LIKE 'f%'")),
                     "NOMEFANTASIA"),
              QStringList{QStringLiteral("Futuro")});
}
