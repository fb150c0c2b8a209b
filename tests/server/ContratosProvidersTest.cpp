// Contracts on the server: a contract with its details stored in one apply and read back with
// its joined names, the rights the server asks (89 in the contract's company, 87 and 92 on
// changed quantities), programming outside a shorter period removed only when the save
// commits, the contract number sequence under concurrent callers, the PI question and the copy
// into another company.

#include "ServerTestSupport.h"
#include "../common/TestLogin.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"

#include "base/Guid.h"

#include <gmock/gmock.h>

#include <QDate>

#include <map>
#include <set>
#include <thread>

namespace {

using TCtrValores = std::map<QString, TVariant>;

TVariant ctrTexto(const char *t)
{
    return TVariant(QString::fromUtf8(t));
}

// A day at midnight, held as a TDateTime. read() looks at that kind to type a parameter as a
// timestamp, so a day passed as text would be bound as a string instead.
TVariant ctrDia(int y, int m, int d)
{
    return TVariant(TDateTime::fromDate(QDate(y, m, d)));
}

// A session of its own over an in-process channel, calling the commercial service as the
// program's proxy does.
struct TCtrSessao
{
    // Logs in and then moves the session to the given company. The order matters: TrocarEmpresa is
    // called on the channel and message the login has just used, and every later call of this
    // object goes through the same pair.
    TCtrSessao(TServerInstance &server, const QString &user, const QString &password, const QString &version,
               const QString &empresa)
        : channel(server.rpc())
    {
        testLogin(channel, message, user, password, 2, version);
        TRpcParams in;
        in.add(QStringLiteral("EmpresaID"), RpcValue::fromString(empresa));
        channel.call(message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), in);
    }
    // Sends one operation with all its arguments as strings and hands back the whole answer. The
    // wrappers below pick out the fields they need. A refusal the server raises is not caught
    // here, so it reaches the test as an exception.
    TRpcParams comercial(const QString &op, const std::vector<std::pair<const char *, QString>> &args)
    {
        TRpcParams in;
        for (const auto &[name, value] : args)
            in.add(QString::fromLatin1(name), RpcValue::fromString(value));
        return channel.call(message, kNevra, QStringLiteral("ComercialService"), op, in);
    }
    // ObterProximoNumeroContrato: the number, empty when the answer was false.
    QString proximoNumero(const QString &empresa)
    {
        const TRpcParams out = comercial(QStringLiteral("ObterProximoNumeroContrato"), {{"AEmpresa", empresa}});
        return out.asBoolean(QStringLiteral("Result")) ? out.asString(QStringLiteral("ANumeroFormatado")) : QString();
    }
    // The tests pass the contract's number here, such as "10", while chaveAnexos and copiar take
    // its ID, such as "{C1}".
    bool piExiste(const QString &contrato, const QString &pi)
    {
        return comercial(QStringLiteral("ContratoPiExiste"), {{"Contrato", contrato}, {"PI", pi}})
            .asBoolean(QStringLiteral("Result"));
    }
    // The key comes back as plain text. A refusal is expected as an EError and not as an empty
    // string, so callers test it with EXPECT_THROW.
    QString chaveAnexos(const QString &contrato)
    {
        return comercial(QStringLiteral("ObterChaveAnexosContrato"), {{"ContratoID", contrato}})
            .asString(QStringLiteral("Result"));
    }
    // The source contract is given by its ID and the target by its company. A missing right shows
    // up as an EError, not as a false result.
    bool copiar(const QString &origem, const QString &destino)
    {
        return comercial(QStringLiteral("CopiarContrato"),
                         {{"AOrigemContratoID", origem}, {"ADestinoEmpresaID", destino}})
            .asBoolean(QStringLiteral("Result"));
    }

    TRpcLocalChannel channel;
    // Shared by the login, the company change and all later calls of this object. Callers that run
    // in parallel therefore build one TCtrSessao each instead of sharing one.
    TRpcMessage message;
};

} // namespace

// Gives each test the rows a contract refers to and two users with different rights. The tests
// write through apply(), which packs deltas as a client would, and check the outcome through
// read() or with plain SQL through scalar().
class ContratosProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // Runs first because the lines below already use the inherited server, admin session and
        // company.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        // This person is stored as a client from the start, while the seller below is inserted
        // without the CLIENTE and AGENCIA flags. A later test expects those flags to read "00" for
        // the seller, so they must stay out of that insert.
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                            " VALUES ('{VEND}', 2, 'Rita Vendas', 'Rita', ?)"),
             {QDateTime::currentDateTime()});
        // A contract's VENDEDOR holds this contact's code, not the person's. The name read back as
        // CONTATO_NOME is reached through PESSOA_ID, which leads from {CT} to {VEND} and so to
        // 'Rita Vendas'.
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{CT}', '{VEND}', 5)"));
        exec(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        exec(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)"),
             {companyId});
        // The name and the 900 are compared later with the joined columns PRODUTO_NOME and
        // PRODUTO_TEMPO, so a change here must be made there too.
        exec(QStringLiteral(
                 "INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR}', 'Pacote Manhã', ?, 900)"),
             {companyId});
        exec(QStringLiteral(
                 "INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela 2026', ?)"),
             {companyId});
        // Rights 18, 83, 87 and 92 are left out on purpose of this list: the tests first expect a
        // refusal for them and, for all but 83, grant the right afterwards. Adding one here would
        // make those refusals fail.
        makeUser(QStringLiteral("vera"), QStringLiteral("v3ra"), companyId, {2, 89, 11, 16});
        vera = loginAs(QStringLiteral("vera"), QStringLiteral("v3ra"), 2);
        server->admin().trocarEmpresa(vera, companyId);
        makeUser(QStringLiteral("caio"), QStringLiteral("ca1o"), companyId, {2});
        caio = loginAs(QStringLiteral("caio"), QStringLiteral("ca1o"), 2);
        server->admin().trocarEmpresa(caio, companyId);
    }

    // Goes straight to the database, past the providers and the rights they ask. Tests use it for
    // rows that the user under test could not write or that need no check.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }

    // Fetches a provider's records as the given session and decodes the packet into columns. The
    // filter text and the parameters are separate: most reads here use the filter, the query for
    // programming outside a period takes parameters.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {},
                      const TCtrValores &params = {})
    {
        TParams p;
        // Only two types are told apart: a date and time becomes a timestamp, and everything else
        // is declared as a string. A number passed as a parameter would be typed as a string too.
        for (const auto &[name, value] : params)
            p.CreateParam(value.kind() == TVariant::Kind::DateTime ? TFieldType::ftTimeStamp : TFieldType::ftString,
                          name)
                .SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, where).packet);
    }
    // Takes the field list from a real, unfiltered read. It reads as the administrator, so a delta
    // can be built even for a user whose write is about to be refused.
    TFieldDefs defsOf(const QString &provider) { return read(adminClient, provider).fieldDefs(); }
    // Lays named values out in the provider's field order. A field without a value keeps an
    // unassigned variant, and a name that the provider does not have is dropped without a word, so
    // a misspelt column shows up only as a missing value.
    std::vector<TVariant> row(const TFieldDefs &defs, const TCtrValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // Builds one delta with an insert per row, in the order given. Change numbers start at 1 in
    // each delta, and the old row stays empty because nothing is stored yet.
    TDelta inserts(const QString &provider, const std::vector<TCtrValores> &rows)
    {
        TDelta d;
        d.fields = defsOf(provider);
        std::int64_t id = 0;
        for (const TCtrValores &r : rows)
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, row(d.fields, r)});
        return d;
    }
    // Builds a delta with a single change. The old row should describe the stored record, while
    // the new one names only the columns that change: with {DATAF} alone, every other new value
    // stays unassigned, which leaves the stored column as it was.
    TDelta modify(const QString &provider, const TCtrValores &old, const TCtrValores &now)
    {
        TDelta d;
        d.fields = defsOf(provider);
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, row(d.fields, old), row(d.fields, now)});
        return d;
    }
    // Applies the deltas in one call; the first refusal, empty when stored.
    QString apply(const QString &client, const std::vector<std::pair<QString, TDelta>> &deltas)
    {
        // The entries keep the order of the list, so callers put a parent before the rows that
        // refer to it: the contract before its products, the title before its programming.
        std::vector<TApplyEntry> entries;
        for (const auto &[provider, d] : deltas)
            entries.push_back({provider, d.encode(), QCborValue()});
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        // Result i belongs to delta i, and its reconcile packet can only be decoded with that
        // delta's fields. Only the first error of the first refused entry is returned, so a test
        // sees one message even if several entries failed.
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results[i].errorCount > 0)
                return TReconcilePacket::decode(results[i].data, deltas[i].second.fields).errors.front().message;
        return QString();
    }

    // The period runs from 1 February to 31 March 2026, and the tests on shorter periods count on
    // it. The same values serve as the old row of a modification, but CADASTRADO_EM is the moment
    // of the call, so two calls need not give equal rows.
    TCtrValores contrato(const char *id, const char *numero) const
    {
        return {{QStringLiteral("ID"), ctrTexto(id)},
                {QStringLiteral("NUMERO"), ctrTexto(numero)},
                {QStringLiteral("CLIENTE"), ctrTexto("{CLI}")},
                {QStringLiteral("VENDEDOR"), ctrTexto("{CT}")},
                {QStringLiteral("EMPRESA"), TVariant(companyId)},
                {QStringLiteral("DATA"), ctrDia(2026, 1, 5)},
                {QStringLiteral("DATAI"), ctrDia(2026, 2, 1)},
                {QStringLiteral("DATAF"), ctrDia(2026, 3, 31)},
                {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("300")))},
                {QStringLiteral("CADASTRADO_EM"), TVariant(TDateTime::now())}};
    }
    // Three units sold at 100 make the total of 300. The bonus quantity is a parameter because the
    // rights test needs a stored row that already has one.
    static TCtrValores produto(const char *id, const char *contrato, int bonificada = 0)
    {
        return {{QStringLiteral("CONTRATOS_PRODUTOS_ID"), ctrTexto(id)},
                {QStringLiteral("CONTRATO_ID"), ctrTexto(contrato)},
                {QStringLiteral("TABELA_PRECO_ID"), ctrTexto("{TB}")},
                {QStringLiteral("PRODUTO_ID"), ctrTexto("{PR}")},
                {QStringLiteral("PRECO_UNITARIO"), TVariant(TCurrency::parse(QStringLiteral("100")))},
                {QStringLiteral("PRECO_TABELA"), TVariant(TCurrency::parse(QStringLiteral("100")))},
                {QStringLiteral("PRECO_TOTAL"), TVariant(TCurrency::parse(QStringLiteral("300")))},
                {QStringLiteral("QUANTIDADE_VENDIDA"), TVariant(3)},
                {QStringLiteral("QUANTIDADE_BONIFICADA"), TVariant(bonificada)},
                {QStringLiteral("QUANTIDADE_COMPENSADA"), TVariant(0)}};
    }
    // A stored contract with one title programmed on the given days of 2026 (month, day).
    void contratoProgramado(const std::vector<std::pair<int, int>> &dias)
    {
        // The contract is stored by a call of its own before the title that refers to it. A failed
        // ASSERT leaves only this helper and not the test that called it, so the caller also
        // checks programados() before going on.
        ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                                inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "10")})}}),
                  QString());
        const TCtrValores titulo = {{QStringLiteral("CODIGO"), ctrTexto("{T1}")},
                                    {QStringLiteral("DESCRICAO"), ctrTexto("Padaria Sol")},
                                    {QStringLiteral("FORMATO_ID"), ctrTexto("{F30}")},
                                    {QStringLiteral("CONTRATO"), ctrTexto("{C1}")},
                                    {QStringLiteral("RAMO_ID"), ctrTexto("{R}")}};
        std::vector<TCtrValores> programacao;
        // Every day becomes a row with its own new ID and the same hours and quantity, so the days
        // are the only thing that tells the rows apart.
        for (const auto &[m, d] : dias)
            programacao.push_back({{QStringLiteral("TITULO_PROGRAMACAO_ID"), TVariant(Guid::create())},
                                   {QStringLiteral("TITULO_ID"), ctrTexto("{T1}")},
                                   {QStringLiteral("PROGRAMA_ID"), ctrTexto("{PG}")},
                                   {QStringLiteral("DATA"), ctrDia(2026, m, d)},
                                   {QStringLiteral("HORA_INICIO"), TVariant(TDateTime::fromTime(QTime(6, 0)))},
                                   {QStringLiteral("HORA_FIM"), TVariant(TDateTime::fromTime(QTime(9, 0)))},
                                   {QStringLiteral("QUANTIDADE"), TVariant(2)}});
        // The title goes first because each programming row points to {T1}, which does not exist
        // before this call.
        ASSERT_EQ(apply(vera, {{QStringLiteral("dspTitulos"), inserts(QStringLiteral("dspTitulos"), {titulo})},
                               {QStringLiteral("dspTituloProgramacao"),
                                inserts(QStringLiteral("dspTituloProgramacao"), programacao)}}),
                  QString());
    }
    // Counts rows of the whole table and not the quantities in them: five days give 5, although
    // each row has a QUANTIDADE of 2.
    int programados() { return scalar(QStringLiteral("SELECT COUNT(*) FROM TITULO_PROGRAMACAO")).toInt(); }

    QString vera; // rights 2, 89 and the instalments' 11 and 16
    QString caio; // right 2 only
};

// Three providers are written in one call and each is then read back by itself, so the test covers
// both the order of the entries and the columns each provider adds from other tables.
TEST_F(ContratosProvidersTest, AContractWithProductsAndInstalmentsIsStoredInOneApplyAndReadBackWithItsNames)
{
    // The net 240 differs from the gross 300 and from the contract's own 300, so the later check
    // on VALOR cannot pass by reading the wrong column.
    const TCtrValores parcela = {{QStringLiteral("CODIGO"), ctrTexto("{L1}")},
                                 {QStringLiteral("EMISSAO"), ctrDia(2026, 1, 5)},
                                 {QStringLiteral("VENCIMENTO"), ctrDia(2026, 2, 10)},
                                 {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("240")))},
                                 {QStringLiteral("VALORBRUTO"), TVariant(TCurrency::parse(QStringLiteral("300")))},
                                 {QStringLiteral("MOVIMENTO"), ctrTexto("C")},
                                 {QStringLiteral("CLIENTE"), ctrTexto("{CLI}")},
                                 {QStringLiteral("EMPRESA"), TVariant(companyId)},
                                 {QStringLiteral("CONTRATO"), ctrTexto("{C1}")}};
    // The product and the instalment both refer to {C1}, which is created by the first entry of
    // this same call. The instalment also needs Vera's rights 11 and 16, besides the 89 for the
    // contract.
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "10")})},
                           {QStringLiteral("dspContratoProdutos"),
                            inserts(QStringLiteral("dspContratoProdutos"), {produto("{P1}", "{C1}")})},
                           {QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {parcela})}}),
              QString());

    const TColumnStore c = read(vera, QStringLiteral("dspContratos"));
    ASSERT_EQ(c.rowCount(), 1u);
    EXPECT_EQ(c.value(c.indexOf(QStringLiteral("NOMEFANTASIA")), 0).toString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(c.value(c.indexOf(QStringLiteral("CONTATO_NOME")), 0).toString(), QStringLiteral("Rita Vendas"));
    // The delta did not name this column, so the "1" is filled in on the server's side.
    EXPECT_EQ(c.value(c.indexOf(QStringLiteral("FATURAR_LIQUIDO")), 0).toString(), QStringLiteral("1"));
    EXPECT_EQ(c.value(c.indexOf(QStringLiteral("VALOR")), 0).toCurrency(), TCurrency::parse(QStringLiteral("300")));
    const TColumnStore p = read(vera, QStringLiteral("dspContratoProdutos"), QStringLiteral("#CONTRATO_ID# = '{C1}'"));
    ASSERT_EQ(p.rowCount(), 1u);
    EXPECT_EQ(p.value(p.indexOf(QStringLiteral("PRODUTO_NOME")), 0).toString(), QStringLiteral("Pacote Manhã"));
    EXPECT_EQ(p.value(p.indexOf(QStringLiteral("PRODUTO_TEMPO")), 0).toInt(), 900);
    // The instalment was sent without EXCLUIDO. Finding it under '0' also shows that a new entry
    // is stored as not deleted.
    const TColumnStore l =
        read(vera, QStringLiteral("dspLanc"), QStringLiteral("#CONTRATO# = '{C1}' AND #EXCLUIDO# = '0'"));
    ASSERT_EQ(l.rowCount(), 1u);
    EXPECT_EQ(l.value(l.indexOf(QStringLiteral("VALOR")), 0).toCurrency(), TCurrency::parse(QStringLiteral("240")));
    EXPECT_EQ(l.value(l.indexOf(QStringLiteral("CONTRATO_NUMERO")), 0).toString(), QStringLiteral("10"));

    // The number is unique in the company, under the name the client reconciles.
    EXPECT_THAT(apply(vera, {{QStringLiteral("dspContratos"),
                              inserts(QStringLiteral("dspContratos"), {contrato("{C2}", "10")})}})
                    .toStdString(),
                ::testing::HasSubstr("UNQ_CONTRATOS_EMPRESA_NUMERO"));
}

// The ledger's gate on a contract's instalments, in the entry's company: 16 and (outside the
// finance module) 11 for any write, 83 to settle, 18 to delete or restore, as the client asks.
TEST_F(ContratosProvidersTest, AContractMakesItsPersonAClientAndItsAgencyAnAgency)
{
    // Both people are inserted without the CLIENTE and AGENCIA flags, so a flag found later can
    // only come from saving the contract.
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                        " VALUES ('{NOVO}', 7, 'Loja Nova', 'Loja Nova', ?), ('{AG}', 8, 'Agência Alfa', 'Alfa', ?)"),
         {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    TCtrValores c = contrato("{C1}", "10");
    c[QStringLiteral("CLIENTE")] = ctrTexto("{NOVO}");
    c[QStringLiteral("AGENCIA")] = ctrTexto("{AG}");
    c[QStringLiteral("COMAGPERC")] = TVariant(20.0);
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"), inserts(QStringLiteral("dspContratos"), {c})}}), QString());
    // Joins the two flags into one text, client first: "10" is a client that is no agency, and
    // "01" is an agency that is no client.
    const auto flags = [this](const char *id) {
        return scalar(QStringLiteral("SELECT CLIENTE || AGENCIA FROM CLIENTES WHERE CODIGO = ?"),
                      {QString::fromLatin1(id)})
            .toString();
    };
    EXPECT_EQ(flags("{NOVO}"), QStringLiteral("10"));
    EXPECT_EQ(flags("{AG}"), QStringLiteral("01"));
    // The seller takes part in the same contract through the contact {CT} but gets neither flag,
    // so only the contract's CLIENTE and AGENCIA columns set them.
    EXPECT_EQ(flags("{VEND}"), QStringLiteral("00"));
}

// The same instalment is inserted, settled, marked as deleted and removed. Each step is first
// tried by someone who lacks the right for it, and the deltas are kept so that the refused ones
// can be sent again unchanged after the grant.
TEST_F(ContratosProvidersTest, TheLedgersRightsGateGuardsEveryWriteOfAnInstalment)
{
    // Compared as a whole, prefix included, so a refusal for another reason does not pass for a
    // missing right.
    const QString negado = QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa.");
    // EXCLUIDO is given here as '0' because this map is also the old row of the modifications
    // below, one of which changes that column.
    const TCtrValores parcela = {{QStringLiteral("CODIGO"), ctrTexto("{L1}")},
                                 {QStringLiteral("EMISSAO"), ctrDia(2026, 1, 5)},
                                 {QStringLiteral("VENCIMENTO"), ctrDia(2026, 2, 10)},
                                 {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("100")))},
                                 {QStringLiteral("VALORBRUTO"), TVariant(TCurrency::parse(QStringLiteral("100")))},
                                 {QStringLiteral("MOVIMENTO"), ctrTexto("C")},
                                 {QStringLiteral("CLIENTE"), ctrTexto("{CLI}")},
                                 {QStringLiteral("EMPRESA"), TVariant(companyId)},
                                 {QStringLiteral("CONTRATO"), ctrTexto("{C1}")},
                                 {QStringLiteral("EXCLUIDO"), ctrTexto("0")}};
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "10")})}}),
              QString());
    // A user with the contract's right 89 but not the ledger's writes no instalment.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1x"), companyId, {2, 89});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1x"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    EXPECT_EQ(apply(rui, {{QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {parcela})}}), negado);
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {parcela})}}), QString());

    // Settling (83) and the soft delete of a renegotiation (18) are refused without their rights.
    const TDelta liquidar =
        modify(QStringLiteral("dspLanc"), parcela,
               {{QStringLiteral("LIQUIDADO"), ctrDia(2026, 2, 10)}, {QStringLiteral("CONTA"), ctrTexto("{CONTA}")}});
    // Vera's 11 and 16 were enough to insert the entry but do not cover filling in LIQUIDADO.
    EXPECT_EQ(apply(vera, {{QStringLiteral("dspLanc"), liquidar}}), negado);
    // To the database this is an ordinary update, yet the server must treat setting EXCLUIDO to
    // '1' as a delete and ask for right 18.
    const TDelta excluir = modify(QStringLiteral("dspLanc"), parcela,
                                  {{QStringLiteral("EXCLUIDO"), ctrTexto("1")},
                                   {QStringLiteral("OBSERVACOES"),
                                    TVariant(QStringLiteral("Esse lançamento foi excluído devido a renegociação."))}});
    EXPECT_EQ(apply(vera, {{QStringLiteral("dspLanc"), excluir}}), negado);
    // Removing the stored entry is the ledger's delete too, whatever columns the delta names.
    TDelta remover;
    remover.fields = defsOf(QStringLiteral("dspLanc"));
    // The old row names only the key and the new row is empty. The server therefore has to judge
    // the delete by the stored entry and not by what the delta says about it.
    remover.changes.push_back(
        {TUpdateKind::ukDelete, 1, {}, row(remover.fields, {{QStringLiteral("CODIGO"), ctrTexto("{L1}")}}), {}});
    EXPECT_EQ(apply(vera, {{QStringLiteral("dspLanc"), remover}}), negado);
    // The right comes through a new group while Vera's session stays open. The next write must see
    // it without a new login.
    const QString grupo = users().createGroup(QStringLiteral("Excluir lançamentos"), false);
    users().addMember(users().findByName(QStringLiteral("vera"))->codigo, grupo);
    users().grantRight(grupo, companyId, 18);
    // The very delta refused above now passes, so right 18 is the only difference between the two
    // outcomes.
    EXPECT_EQ(apply(vera, {{QStringLiteral("dspLanc"), excluir}}), QString());
    const TColumnStore l = read(vera, QStringLiteral("dspLanc"), QStringLiteral("#CODIGO# = '{L1}'"));
    ASSERT_EQ(l.rowCount(), 1u);
    EXPECT_EQ(l.value(l.indexOf(QStringLiteral("EXCLUIDO")), 0).toString(), QStringLiteral("1"));
    EXPECT_TRUE(l.value(l.indexOf(QStringLiteral("CHEQUE_ID")), 0).isNullOrUnassigned())
        << "the check and bank columns are read";
    // The row is already marked as deleted but still stored, and this removes it for good. The
    // count below asks the table itself, where a row that was merely marked would still be found.
    EXPECT_EQ(apply(vera, {{QStringLiteral("dspLanc"), remover}}), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE CODIGO = '{L1}'")).toInt(), 0);
}

// Inserting and changing are held apart: a new product may start with a bonus of 2, while changing
// that same column on the stored row asks for one more right.
TEST_F(ContratosProvidersTest, TheServerAsksRight89AndTheQuantityRightsOnlyForChangedStoredRows)
{
    const QString negado = QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa.");
    // Without 89 no contract, product or title is written.
    EXPECT_EQ(apply(caio, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "1")})}}),
              negado);
    ASSERT_EQ(
        apply(vera, {{QStringLiteral("dspContratos"), inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "1")})},
                     {QStringLiteral("dspContratoProdutos"),
                      inserts(QStringLiteral("dspContratoProdutos"), {produto("{P1}", "{C1}", 2)})}}),
        QString())
        << "a new row may carry a bonus quantity without right 87";
    // Caio can work in the company with right 2, but the contract's right is asked for its
    // products as well as for the contract itself.
    EXPECT_EQ(apply(caio, {{QStringLiteral("dspContratoProdutos"),
                            inserts(QStringLiteral("dspContratoProdutos"), {produto("{P2}", "{C1}")})}}),
              negado);

    // Changing a stored row's bonus (87) or compensated (92) quantity needs that right.
    const TCtrValores antes = produto("{P1}", "{C1}", 2);
    struct Caso
    {
        const char *campo;
        int direito;
    } casos[] = {{"QUANTIDADE_BONIFICADA", 87}, {"QUANTIDADE_COMPENSADA", 92}};
    // Each turn goes through a refusal, a grant and an accepted write. Vera already holds 87 when
    // the second turn starts and must still be refused, which shows that one quantity's right does
    // not open the other.
    for (const Caso &c : casos) {
        const QString campo = QString::fromLatin1(c.campo);
        // The 5 differs from both stored values, 2 for the bonus and 0 for the compensated
        // quantity, so each turn is a real change.
        const TDelta d = modify(QStringLiteral("dspContratoProdutos"), antes, {{campo, TVariant(5)}});
        EXPECT_EQ(apply(vera, {{QStringLiteral("dspContratoProdutos"), d}}), negado) << c.campo;
        const QString grupo = users().createGroup(QStringLiteral("Direito %1").arg(c.direito), false);
        users().addMember(users().findByName(QStringLiteral("vera"))->codigo, grupo);
        users().grantRight(grupo, companyId, c.direito);
        EXPECT_EQ(apply(vera, {{QStringLiteral("dspContratoProdutos"), d}}), QString()) << c.campo;
        // Puts the stored quantity back to the value in antes. Without it the bonus would stay at
        // 5 after the first turn, and the second would send an old row that says 2.
        exec(QStringLiteral("UPDATE CONTRATOS_PRODUTOS SET %1 = ?").arg(campo), {int(antes.at(campo).toInt())});
    }
}

TEST_F(ContratosProvidersTest, AShorterPeriodRemovesTheProgrammingOutsideItOnlyWhenTheSaveCommits)
{
    // The days sit on the edges: 31 January and 1 April lie just outside the contract's stored
    // period, 1 February and 31 March are its first and last day, and 15 March will be the new
    // last day.
    contratoProgramado({{1, 31}, {2, 1}, {3, 15}, {3, 31}, {4, 1}});
    ASSERT_EQ(programados(), 5);
    // This second contract exists only to hold number 11, which the failing save below tries to
    // take.
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C9}", "11")})}}),
              QString());

    // The contract asks about the titles programmed outside 1 Feb .. 15 Mar.
    const TColumnStore fora = read(vera, QStringLiteral("dspDistribuicoesForaDoPeriodoDoContrato"), {},
                                   {{QStringLiteral("CONTRATO_ID"), ctrTexto("{C1}")},
                                    {QStringLiteral("PDATAI"), ctrDia(2026, 2, 1)},
                                    {QStringLiteral("PDATAF"), ctrDia(2026, 3, 15)}});
    // Three programmed days lie outside the asked period, 31 January, 31 March and 1 April, but
    // they belong to one title and come back as a single row with the first and the last of them.
    ASSERT_EQ(fora.rowCount(), 1u);
    EXPECT_EQ(fora.value(fora.indexOf(QStringLiteral("PRIMEIRA_DATA")), 0).toDateTime().date(), QDate(2026, 1, 31));
    EXPECT_EQ(fora.value(fora.indexOf(QStringLiteral("ULTIMA_DATA")), 0).toDateTime().date(), QDate(2026, 4, 1));

    // A save that fails (the number of another contract) deletes nothing.
    const TCtrValores antes = contrato("{C1}", "10");
    // The shorter period and the taken number travel in the same change. The number makes the save
    // fail, so a removal made for the new DATAF must not outlive it.
    EXPECT_THAT(apply(vera, {{QStringLiteral("dspContratos"), modify(QStringLiteral("dspContratos"), antes,
                                                                     {{QStringLiteral("DATAF"), ctrDia(2026, 3, 15)},
                                                                      {QStringLiteral("NUMERO"), ctrTexto("11")}})}})
                    .toStdString(),
                ::testing::HasSubstr("UNQ_CONTRATOS_EMPRESA_NUMERO"));
    EXPECT_EQ(programados(), 5);

    // The save that commits keeps only the days inside the period, the last day included.
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"), modify(QStringLiteral("dspContratos"), antes,
                                                                   {{QStringLiteral("DATAF"), ctrDia(2026, 3, 15)}})}}),
              QString());
    // Of the five days only 1 February and 15 March stay. 31 January goes too, although the delta
    // changed DATAF alone, so the unchanged DATAI counts as a limit as well.
    EXPECT_EQ(programados(), 2);
    EXPECT_EQ(read(vera, QStringLiteral("dspDistribuicoesForaDoPeriodoDoContrato"), {},
                   {{QStringLiteral("CONTRATO_ID"), ctrTexto("{C1}")},
                    {QStringLiteral("PDATAI"), ctrDia(2026, 2, 1)},
                    {QStringLiteral("PDATAF"), ctrDia(2026, 3, 15)}})
                  .rowCount(),
              0u);
}

// Two sessions ask for numbers at the same time. The test checks that no number comes twice and
// that the sequence goes on right after the highest number stored by hand.
TEST_F(ContratosProvidersTest, ConcurrentCallersGetDistinctContractNumbersPastTheTypedOnes)
{
    // A number a user typed is not handed out again.
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "7")})}}),
              QString());
    constexpr int Chamadas = 15;
    // One list per thread, made before the threads start. Each thread writes only to its own
    // element and the vector does not grow, so no lock is needed.
    std::vector<QStringList> numeros(2);
    std::vector<std::thread> threads;
    // The index is captured by value because it changes on each pass of the loop. Everything else
    // is captured by reference and outlives the threads, which are joined in this same function.
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            TCtrSessao sessao(*server, QStringLiteral("vera"), QStringLiteral("v3ra"), clientVersion, companyId);
            for (int i = 0; i < Chamadas; ++i)
                numeros[std::size_t(t)] << sessao.proximoNumero(companyId);
        });
    // The lists may be read only after both threads have ended.
    for (std::thread &t : threads)
        t.join();
    // The set drops repeats, so it reaches 30 entries only when all 2 x 15 answers differ. Refused
    // calls give empty strings, which would merge into one entry and lower the count.
    std::set<QString> todos;
    for (const QStringList &l : numeros)
        todos.insert(l.begin(), l.end());
    EXPECT_EQ(todos.size(), std::size_t(2 * Chamadas));
    EXPECT_EQ(todos.count(QStringLiteral("7")), 0u);
    // The stored contract has number 7, so 8 is the first one to hand out and exactly one of the
    // callers must get it.
    EXPECT_EQ(todos.count(QStringLiteral("8")), 1u);

    // Without right 89 there is no number to spend.
    TCtrSessao caioSessao(*server, QStringLiteral("caio"), QStringLiteral("ca1o"), clientVersion, companyId);
    // Here a missing right gives a false answer, which proximoNumero turns into an empty string.
    // An exception, as copiar and chaveAnexos give, would fail the test.
    EXPECT_EQ(caioSessao.proximoNumero(companyId), QString());
}

TEST_F(ContratosProvidersTest, PiInUseAndTheCopyIntoAnotherCompanyWithRightsInBoth)
{
    TCtrValores c = contrato("{C1}", "10");
    c[QStringLiteral("PI")] = ctrTexto("PI-77");
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"), inserts(QStringLiteral("dspContratos"), {c})},
                           {QStringLiteral("dspContratoProdutos"),
                            inserts(QStringLiteral("dspContratoProdutos"), {produto("{P1}", "{C1}")})}}),
              QString());
    TCtrSessao sessao(*server, QStringLiteral("vera"), QStringLiteral("v3ra"), clientVersion, companyId);
    // Number 11 stands for some other contract asking about the PI that contract 10 holds. The
    // blanks around the text must not hide the match.
    EXPECT_TRUE(sessao.piExiste(QStringLiteral("11"), QStringLiteral(" PI-77 ")));
    EXPECT_FALSE(sessao.piExiste(QStringLiteral("10"), QStringLiteral("PI-77"))) << "its own PI";
    // A PI of blanks alone counts as none, so it is not in use.
    EXPECT_FALSE(sessao.piExiste(QStringLiteral("11"), QStringLiteral("   ")));

    // Vera has no right in the second company: the copy is refused and nothing is made.
    const QString outra = users().createCompany(QStringLiteral("Rádio Dois"));
    EXPECT_THROW(sessao.copiar(QStringLiteral("{C1}"), outra), EError);
    // Counts the contracts of all companies, so the 1 is the original and the refused copy left no
    // row behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONTRATOS")).toInt(), 1);
    const QString grupo = users().createGroup(QStringLiteral("Rádio Dois"), false);
    users().addMember(users().findByName(QStringLiteral("vera"))->codigo, grupo);
    // Vera already has 89 in the source company from SetUp. With the same right in the target
    // company the copy goes through, on the session that was refused before.
    users().grantRight(grupo, outra, 89);
    ASSERT_TRUE(sessao.copiar(QStringLiteral("{C1}"), outra));
    // The copy does not keep the original's 10: it takes the first number of the company it goes
    // into.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM CONTRATOS WHERE EMPRESA = ?"), {outra}).toString(),
              QStringLiteral("1"));
    // Trimmed before comparing, so blanks around the stored ID make no difference.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONTRATO_COPIA_ORIGEM_ID FROM CONTRATOS WHERE EMPRESA = ?"), {outra})
                  .toString()
                  .trimmed(),
              QStringLiteral("{C1}"));
    // One product in the original and one in the copy, so the details were copied along with the
    // contract.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONTRATOS_PRODUTOS")).toInt(), 2);
}

// Three contracts are set up: {C1} made in Vera's company, {O1} made in the other one, and {C2},
// which lies in Vera's company but was copied from {O1}.
TEST_F(ContratosProvidersTest, TheAttachmentKeyOfACopyGoesOnlyToAUserOfTheCompanyItWasCopiedFrom)
{
    const QString outra = users().createCompany(QStringLiteral("Rádio Dois"));
    // Each company gets a different key, so the answer shows whose setting was used. The value is
    // sealed with the server's own secrets because the service is expected to open it and return
    // the plain text.
    for (const auto &[empresa, chave] :
         {std::pair{companyId, QStringLiteral("chave-um")}, std::pair{outra, QStringLiteral("chave-dois")}})
        exec(QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR, SECRETO) VALUES "
                            "('PalistoAPIKey', ?, '', ?, '1')"),
             {empresa, server->context().secrets().seal(chave)});
    ASSERT_EQ(apply(vera, {{QStringLiteral("dspContratos"),
                            inserts(QStringLiteral("dspContratos"), {contrato("{C1}", "10")})}}),
              QString());
    // A contract of the other company, and its copy into Vera's.
    exec(QStringLiteral(
             "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
             " SELECT '{O1}', '1', CLIENTE, VENDEDOR, DATA, DATAI, DATAF, ?, CADASTRADO_EM FROM CONTRATOS WHERE ID = "
             "'{C1}'"),
         {outra});
    // The copy has Vera's company but an origin in the other one, so its own company and the
    // company whose key it needs differ. It is written with plain SQL, like {O1}, because Vera has
    // no right in the other company yet.
    exec(QStringLiteral(
        "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM,"
        " CONTRATO_COPIA_ORIGEM_ID) SELECT '{C2}', '11', CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM,"
        " '{O1}' FROM CONTRATOS WHERE ID = '{C1}'"));

    TCtrSessao sessao(*server, QStringLiteral("vera"), QStringLiteral("v3ra"), clientVersion, companyId);
    EXPECT_EQ(sessao.chaveAnexos(QStringLiteral("{C1}")), QStringLiteral("chave-um"));
    // Being allowed to see {C2} in her own company is not enough, since the key belongs to the
    // company of {O1}.
    EXPECT_THROW(sessao.chaveAnexos(QStringLiteral("{C2}")), EError) << "the other company's key";
    EXPECT_THROW(sessao.chaveAnexos(QStringLiteral("{O1}")), EError);
    const QString grupo = users().createGroup(QStringLiteral("Rádio Dois"), false);
    users().addMember(users().findByName(QStringLiteral("vera"))->codigo, grupo);
    // Right 2 in the origin's company is enough for the key; the 89 that writing a contract asks
    // is not needed.
    users().grantRight(grupo, outra, 2);
    // The key of the origin's company comes back, not the "chave-um" of the company the copy lies
    // in.
    EXPECT_EQ(sessao.chaveAnexos(QStringLiteral("{C2}")), QStringLiteral("chave-dois"));

    // Working in the contract's company opens nothing without a right that opens the
    // contract's screen (the commercial or the finance module's) there.
    makeUser(QStringLiteral("otto"), QStringLiteral("0tto"), companyId, {3});
    const QString seu = users().createGroup(QStringLiteral("Otto na Rádio Dois"), false);
    users().addMember(users().findByName(QStringLiteral("otto"))->codigo, seu);
    // Otto's right 2 is in the other company, while his session and {C1} are in the first one,
    // where he has only right 3. A right held elsewhere must not open this contract's key.
    users().grantRight(seu, outra, 2);
    TCtrSessao ouvintes(*server, QStringLiteral("otto"), QStringLiteral("0tto"), clientVersion, companyId);
    EXPECT_THROW(ouvintes.chaveAnexos(QStringLiteral("{C1}")), EError);
}
