// The finance ledger on the server: which accounts a user receives (right 59, the companies an
// account serves), the registers' rights and refusals, the group of categories deleted in one
// call, and the entry's gate as the server holds it when a client skips its own checks: the
// rights of insert against edit in the finance module and outside it, the number the server
// gives, bad values, an issued check and a closed cash.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDate>

#include <map>

namespace {

using TFinValores = std::map<QString, TVariant>;

// Reads the literal as UTF-8, so accented descriptions such as Água keep their letters.
TVariant finTexto(const char *t)
{
    return TVariant(QString::fromUtf8(t));
}

TVariant finDia(int y, int m, int d)
{
    return TVariant(TDateTime::fromDate(QDate(y, m, d)));
}

// Parses the amount from decimal text straight into currency, without a detour through a binary
// double.
TVariant finValor(const char *v)
{
    return TVariant(TCurrency::parse(QString::fromLatin1(v)));
}

// The whole text as the client receives it, prefix included, because it is compared for equality.
// Other refusals are worded differently and are matched by a fragment such as "Sem permissão".
const QString finNegado = QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa.");

} // namespace

// Plays the client against the server's finance providers: it builds deltas by hand, applies them
// under sessions with chosen rights and looks at the refusal text or the stored rows. sessao makes
// the user, inserts, modify and deletes build a delta on the columns the provider itself returns,
// and apply sends it and gives back the first error, empty on success. Direct SQL through exec
// sets up states without passing the providers' checks, and scalar reads back what was really
// written.
class FinanceiroProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
    }

    // A user with the rights in the first company (and module), switched to it.
    QString sessao(const char *nome, const QList<int> &direitos, int modulo = 7)
    {
        const QString n = QString::fromLatin1(nome);
        // The module's own right lets the user log in to it.
        makeUser(n, n + QStringLiteral("-pw1"), companyId, QList<int>(direitos) << modulo);
        // The login comes after makeUser has granted the module's right, and the switch of company
        // after the login, since it works on the session just opened.
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), modulo);
        server->admin().trocarEmpresa(s, companyId);
        return s;
    }

    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }

    // The parameters go out as ftString whatever their value holds, and the condition travels as
    // text for the server to interpret.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {},
                      const TFinValores &params = {})
    {
        TParams p;
        for (const auto &[name, value] : params)
            p.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, where).packet);
    }
    // Trims the cells, so padding in fixed-width columns does not matter, and keeps the rows in
    // the order received: comparing the list also compares the sorting.
    QStringList coluna(const TColumnStore &s, const char *campo)
    {
        QStringList l;
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            l << s.value(s.indexOf(QString::fromLatin1(campo)), r).toString().trimmed();
        return l;
    }
    // The columns come from a real read in the admin session, so a delta can be built even for a
    // user whose own request is going to be refused. Providers that need parameters to be read
    // must get them here too.
    TFieldDefs defsOf(const QString &provider, const TFinValores &params = {})
    {
        return read(adminClient, provider, {}, params).fieldDefs();
    }
    // Places the values by column name. Columns not mentioned keep a default TVariant, and a name
    // the provider does not return is dropped without an error, so a misspelt column simply goes
    // missing from the delta.
    std::vector<TVariant> row(const TFieldDefs &defs, const TFinValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // Change ids count from 1 within the delta, and only the new row is filled; deletes fills only
    // the old one.
    TDelta inserts(const QString &provider, const std::vector<TFinValores> &rows)
    {
        TDelta d;
        d.fields = defsOf(provider);
        std::int64_t id = 0;
        for (const TFinValores &r : rows)
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, row(d.fields, r)});
        return d;
    }
    // old is the row as the client last read it, and now names only the changed columns. A column
    // left out of now means unchanged, while an explicit TVariant::null() empties it, which is how
    // a test clears an account or a settlement.
    TDelta modify(const QString &provider, const TFinValores &old, const TFinValores &now,
                  const TFinValores &params = {})
    {
        TDelta d;
        d.fields = defsOf(provider, params);
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, row(d.fields, old), row(d.fields, now)});
        return d;
    }
    TDelta deletes(const QString &provider, const std::vector<TFinValores> &rows)
    {
        TDelta d;
        d.fields = defsOf(provider);
        std::int64_t id = 0;
        for (const TFinValores &r : rows)
            d.changes.push_back({TUpdateKind::ukDelete, ++id, {}, row(d.fields, r), {}});
        return d;
    }
    // Applies the deltas in one call; the first refusal, empty when stored.
    QString apply(const QString &client, const std::vector<std::pair<QString, TDelta>> &deltas)
    {
        std::vector<TApplyEntry> entries;
        for (const auto &[provider, d] : deltas)
            entries.push_back({provider, d.encode(), QCborValue()});
        // The deltas go in one call and in the given order, so a later one may refer to a row
        // inserted by an earlier one, such as a share to its entry.
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        // Results line up with the deltas by position. The error packet is decoded with the fields
        // of the very delta it answers, and the first message found ends the search.
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results[i].errorCount > 0)
                return TReconcilePacket::decode(results[i].data, deltas[i].second.fields).errors.front().message;
        return QString();
    }
    QString apply(const QString &client, const QString &provider, const TDelta &d)
    {
        return apply(client, {{provider, d}});
    }

    static TFinValores conta(const char *id, const char *descricao)
    {
        return {{QStringLiteral("CODIGO"), finTexto(id)},
                {QStringLiteral("DESCRICAO"), finTexto(descricao)},
                {QStringLiteral("LAYOUT_CNAB"), finTexto("400")}};
    }
    // Writes the link by SQL, so a test can open an account to a company without a session that
    // holds the right to do so.
    void disponivel(const char *conta, const QString &empresa)
    {
        exec(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '1')"),
             {QString::fromLatin1(conta), empresa});
    }
    // A valid open debit of the first company: issued on 2 March, due on the 10th, no account and
    // no settlement. Tests start from it and change one thing, so a refusal can be put down to
    // that change. Value, final value and gross value are equal, as discount and addition are
    // zero.
    TFinValores lancamento(const char *id, const char *valor = "100") const
    {
        return {{QStringLiteral("CODIGO"), finTexto(id)},
                {QStringLiteral("EMISSAO"), finDia(2026, 3, 2)},
                {QStringLiteral("VENCIMENTO"), finDia(2026, 3, 10)},
                {QStringLiteral("VALOR"), finValor(valor)},
                {QStringLiteral("VALORFINAL"), finValor(valor)},
                {QStringLiteral("VALORBRUTO"), finValor(valor)},
                {QStringLiteral("DESCONTO"), finValor("0")},
                {QStringLiteral("ACRESCIMO"), finValor("0")},
                {QStringLiteral("MOVIMENTO"), finTexto("D")},
                {QStringLiteral("DESCRICAO"), finTexto("Energia")},
                {QStringLiteral("EMPRESA"), TVariant(companyId)},
                {QStringLiteral("EXCLUIDO"), finTexto("0")}};
    }
    // Takes v by value and overwrites or adds the given columns, so the caller's row stays as it
    // was and can still serve as the old row of a later change.
    static TFinValores com(TFinValores v, const TFinValores &mudancas)
    {
        for (const auto &[k, x] : mudancas)
            v[k] = x;
        return v;
    }

    QString outra;
};

TEST_F(FinanceiroProvidersTest, AUserWithoutRight59ReceivesOnlyTheAccountsOfHisCompany)
{
    ASSERT_EQ(apply(adminClient, QStringLiteral("dspConta"),
                    inserts(QStringLiteral("dspConta"), {conta("{C1}", "Caixa"), conta("{C2}", "Banco Dois")})),
              QString());
    // One account for each company: the user without right 59 works only in the first, so {C1} is
    // all he may receive.
    disponivel("{C1}", companyId);
    disponivel("{C2}", outra);
    const QString sem59 = sessao("ana", {16});
    EXPECT_EQ(coluna(read(sem59, QStringLiteral("dspConta")), "CODIGO"), QStringList{QStringLiteral("{C1}")});
    const QString com59 = sessao("bia", {16, 59});
    // {C2} comes first because the rows are in order of description, Banco Dois before Caixa, not
    // of code.
    EXPECT_EQ(coluna(read(com59, QStringLiteral("dspConta")), "CODIGO"),
              (QStringList{QStringLiteral("{C2}"), QStringLiteral("{C1}")}));
    // The client's filter to the company is a named condition with a bound value.
    EXPECT_EQ(
        coluna(read(com59, QStringLiteral("dspConta"), QStringLiteral("CONTA_DISPONIVEL_NA_EMPRESA('%1')").arg(outra)),
               "CODIGO"),
        QStringList{QStringLiteral("{C2}")});
    // The pickers' list holds the accounts of the companies the user works in.
    const TColumnStore l = read(sem59, QStringLiteral("dspContasLookup"));
    EXPECT_EQ(coluna(l, "CODIGO"), QStringList{QStringLiteral("{C1}")});
    // An account the user does not see is not changed by him either.
    EXPECT_EQ(apply(sem59, QStringLiteral("dspConta"),
                    modify(QStringLiteral("dspConta"), conta("{C2}", "Banco Dois"),
                           {{QStringLiteral("DESCRICAO"), finTexto("Meu")}})),
              finNegado);
}

TEST_F(FinanceiroProvidersTest, AnAccountNeedsRight58ToBeCreatedAndAValidTaxId)
{
    // Right 16 alone does not allow a new account; the user with 58 added then runs the table of
    // tax ids.
    const QString sem58 = sessao("ana", {16});
    EXPECT_THAT(apply(sem58, QStringLiteral("dspConta"), inserts(QStringLiteral("dspConta"), {conta("{C1}", "Caixa")}))
                    .toStdString(),
                ::testing::HasSubstr("Sem permissão"));
    const QString com58 = sessao("bia", {16, 58});
    // An empty tax id is allowed. The two accepted numbers have correct check digits, and
    // 11.222.333/0001-82 differs from a good one only in the last digit, which should be 1.
    // 111.111.111-11 would pass the check digit sums but is refused for its repeated digit, and
    // 12345 has the wrong length.
    struct Caso
    {
        const char *cnpj;
        bool aceito;
    } casos[] = {{"", true},
                 {"111.444.777-35", true},
                 {"11.222.333/0001-81", true},
                 {"11.222.333/0001-82", false},
                 {"111.111.111-11", false},
                 {"12345", false}};
    int n = 0;
    for (const Caso &c : casos) {
        // The named QByteArray keeps the bytes alive for the constData pointer passed on below.
        // The ids run from {C1}, and the first case is accepted, so {C1} is stored for the steps
        // after the loop.
        const QByteArray id = QStringLiteral("{C%1}").arg(++n).toLatin1();
        TFinValores v = conta(id.constData(), "Conta");
        v[QStringLiteral("CEDENTE_CNPJ")] = finTexto(c.cnpj);
        EXPECT_EQ(apply(com58, QStringLiteral("dspConta"), inserts(QStringLiteral("dspConta"), {v})),
                  c.aceito ? QString() : QStringLiteral("ValidationError: CNPJ ou CPF inválido."))
            << c.cnpj;
    }
    disponivel("{C1}", companyId);
    // A stored account is edited without 58; its companies are not.
    EXPECT_EQ(apply(sem58, QStringLiteral("dspConta"),
                    modify(QStringLiteral("dspConta"), conta("{C1}", "Conta"),
                           {{QStringLiteral("DIAS_PROTESTO"), TVariant(5)}})),
              QString());
    // This provider lists companies for one account, so the account's id is needed both to read it
    // and to obtain its columns for a delta.
    const TFinValores params = {{QStringLiteral("CONTA_ID"), finTexto("{C1}")}};
    EXPECT_EQ(read(adminClient, QStringLiteral("dspContaPorEmpresa"), {}, params).rowCount(), 2u)
        << "every company the user works in, available or not";
    // The same account gives this user a single row, since he works in the first company only; the
    // admin works in both.
    EXPECT_EQ(read(com58, QStringLiteral("dspContaPorEmpresa"), {}, params).rowCount(), 1u);
    const TFinValores naOutra = {{QStringLiteral("CONTA_ID"), finTexto("{C1}")},
                                 {QStringLiteral("EMPRESA_ID"), TVariant(outra)},
                                 {QStringLiteral("DISPONIVEL"), finTexto("0")}};
    // Opens the account to the second company by turning DISPONIVEL from 0 to 1. One delta is sent
    // twice: refused to the user without right 58, then accepted from the admin.
    const TDelta liberar =
        modify(QStringLiteral("dspContaPorEmpresa"), naOutra, {{QStringLiteral("DISPONIVEL"), finTexto("1")}}, params);
    EXPECT_THAT(apply(sem58, QStringLiteral("dspContaPorEmpresa"), liberar).toStdString(),
                ::testing::HasSubstr("Sem permissão"));
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspContaPorEmpresa"), liberar), QString());
    // The two are the link written by disponivel for the first company and the one the admin has
    // just released.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM CONTA_POR_EMPRESA WHERE CONTA_ID = '{C1}' AND DISPONIVEL = '1'"))
            .toInt(),
        2);
}

TEST_F(FinanceiroProvidersTest, CategoriesNeedRight61AndAGroupGoesWithItsSubGroupsOrNotAtAll)
{
    // A group is the row with sub-group 0, and its sub-groups share the group number, so arvore
    // below is one group with sub-groups 1 and 12.
    const auto categoria = [](const char *id, int grupo, int sub, const char *descricao) {
        return TFinValores{{QStringLiteral("CODIGO"), finTexto(id)},
                           {QStringLiteral("GRUPO"), TVariant(grupo)},
                           {QStringLiteral("SUBGRUPO"), TVariant(sub)},
                           {QStringLiteral("DESCRICAO"), finTexto(descricao)},
                           {QStringLiteral("TIPO"), finTexto("D")}};
    };
    const std::vector<TFinValores> arvore = {categoria("{G3}", 3, 0, "Despesas Fixas"),
                                             categoria("{S31}", 3, 1, "Energia"), categoria("{S312}", 3, 12, "Água")};
    // The refused insert must leave no row behind, or the same tree inserted next would meet its
    // own duplicates.
    EXPECT_THAT(
        apply(sessao("ana", {16}), QStringLiteral("dspCategorias"), inserts(QStringLiteral("dspCategorias"), arvore))
            .toStdString(),
        ::testing::HasSubstr("Sem permissão"));
    const QString com61 = sessao("bia", {16, 61});
    ASSERT_EQ(apply(com61, QStringLiteral("dspCategorias"), inserts(QStringLiteral("dspCategorias"), arvore)),
              QString());
    // A new code but the same group 3 and sub-group 12: the pair is what has to be unique, and the
    // database's constraint name shows in the message.
    EXPECT_THAT(apply(com61, QStringLiteral("dspCategorias"),
                      inserts(QStringLiteral("dspCategorias"), {categoria("{X}", 3, 12, "Outra")}))
                    .toStdString(),
                ::testing::HasSubstr("UNQ_CONTAS_CATEG"));
    EXPECT_EQ(apply(com61, QStringLiteral("dspCategorias"),
                    inserts(QStringLiteral("dspCategorias"), {categoria("{Z}", 0, 0, "Zero")})),
              QStringLiteral("ValidationError: Grupo deve ser maior que zero!"));
    const TColumnStore c = read(com61, QStringLiteral("dspCategorias"));
    // Sub-groups sort by number, 1 before 12, so Energia precedes Água. A sub-group's full
    // description starts with its group's, while the group shows its own alone.
    EXPECT_EQ(coluna(c, "DESCRICAO_COMPLETA"),
              (QStringList{QStringLiteral("Despesas Fixas"), QStringLiteral("Despesas Fixas - Energia"),
                           QStringLiteral("Despesas Fixas - Água")}));

    // An entry uses one sub-group: the group's deletion is refused whole.
    TFinValores l = lancamento("{L1}");
    // The category in use is the last of the three in the delta, so the two deletions ahead of it
    // must be undone as well; the count of 3 after the refusal shows it.
    l[QStringLiteral("CATEGORIA")] = finTexto("{S312}");
    ASSERT_EQ(apply(adminClient, QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {l})), QString());
    EXPECT_EQ(apply(com61, QStringLiteral("dspCategorias"), deletes(QStringLiteral("dspCategorias"), arvore)),
              QStringLiteral("ValidationError: Categoria em uso em lançamentos."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONTAS_CATEG")).toInt(), 3);
    // Frees the sub-group directly in the table, after which the very same deletion goes through
    // and leaves no category.
    exec(QStringLiteral("UPDATE FINANCEIRO SET CATEGORIA = NULL"));
    EXPECT_EQ(apply(com61, QStringLiteral("dspCategorias"), deletes(QStringLiteral("dspCategorias"), arvore)),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONTAS_CATEG")).toInt(), 0);
}

// The rights of an entry in the finance module and outside it, insert against edit.
TEST_F(FinanceiroProvidersTest, TheEntryRightsTableHoldsWhenTheClientIsBypassed)
{
    struct Caso
    {
        const char *nome;
        QList<int> direitos;
        int modulo;
        TFinValores mudanca; // empty: the insert itself
        bool aceito;
    };
    // In module 7 right 16 is enough to insert, in module 2 right 11 is needed as well. With 16
    // alone in module 7, settling (83), moving the due date (84) and marking as deleted (18) are
    // refused, and so is changing the final value, while the description may change. c9 shows that
    // outside the finance module 11 covers the due date without 84.
    const Caso casos[] = {
        {"c1", {}, 7, {}, false},
        {"c2", {16}, 7, {}, true},
        {"c3", {16}, 2, {}, false},
        {"c4", {16, 11}, 2, {}, true},
        {"c5",
         {16},
         7,
         {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 10)}, {QStringLiteral("CONTA"), finTexto("{C1}")}},
         false},
        {"c6",
         {16, 83},
         7,
         {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 10)}, {QStringLiteral("CONTA"), finTexto("{C1}")}},
         true},
        {"c7", {16}, 7, {{QStringLiteral("VENCIMENTO"), finDia(2026, 3, 20)}}, false},
        {"c8", {16, 84}, 7, {{QStringLiteral("VENCIMENTO"), finDia(2026, 3, 20)}}, true},
        {"c9", {16, 11}, 2, {{QStringLiteral("VENCIMENTO"), finDia(2026, 3, 20)}}, true},
        {"c10",
         {16},
         7,
         {{QStringLiteral("VALORFINAL"), finValor("90")}, {QStringLiteral("DESCONTO"), finValor("10")}},
         false},
        {"c11", {16}, 7, {{QStringLiteral("EXCLUIDO"), finTexto("1")}}, false},
        {"c12", {16, 18}, 7, {{QStringLiteral("EXCLUIDO"), finTexto("1")}}, true},
        {"c13", {16}, 7, {{QStringLiteral("DESCRICAO"), finTexto("Luz")}}, true},
    };
    int n = 0;
    for (const Caso &c : casos) {
        // Each case has its own entry and its own user, so neither stored rows nor rights carry
        // over from one case to the next.
        const QByteArray id = QStringLiteral("{L%1}").arg(++n).toLatin1();
        const TFinValores l = lancamento(id.constData());
        const QString s = sessao(c.nome, c.direitos, c.modulo);
        QString r;
        // With no change listed the insert itself is judged. Otherwise the admin stores the entry
        // first, so the user's answer concerns the edit alone; a failure in that preparation ends
        // the test.
        if (c.mudanca.empty()) {
            r = apply(s, QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {l}));
        } else {
            ASSERT_EQ(apply(adminClient, QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {l})),
                      QString());
            r = apply(s, QStringLiteral("dspLanc"), modify(QStringLiteral("dspLanc"), l, c.mudanca));
        }
        EXPECT_EQ(r, c.aceito ? QString() : finNegado) << c.nome;
    }
}

TEST_F(FinanceiroProvidersTest, TheServerNumbersEntriesAndRefusesWhatTheClientRefuses)
{
    ASSERT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    inserts(QStringLiteral("dspLanc"), {lancamento("{A}"), lancamento("{B}")})),
              QString());
    // Two entries in one delta get consecutive numbers in the order they were sent; only the
    // difference is compared, not where the numbering starts.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM FINANCEIRO WHERE CODIGO = '{B}'")).toInt()
                  - scalar(QStringLiteral("SELECT NUMERO FROM FINANCEIRO WHERE CODIGO = '{A}'")).toInt(),
              1);
    // A number the client sends on a change is not written.
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    modify(QStringLiteral("dspLanc"), lancamento("{A}"), {{QStringLiteral("NUMERO"), TVariant(999)}})),
              QString());
    // The change is accepted, not refused, and the number sent with it is ignored.
    EXPECT_NE(scalar(QStringLiteral("SELECT NUMERO FROM FINANCEIRO WHERE CODIGO = '{A}'")).toInt(), 999);

    struct Caso
    {
        TFinValores mudanca;
        const char *mensagem;
    };
    // Each row breaks one rule of an otherwise valid entry: a negative value, a due date of 1
    // March against an issue on the 2nd, a settlement without an account, and no description where
    // no client or supplier is set either.
    const Caso casos[] = {
        {{{QStringLiteral("VALOR"), finValor("-1")}}, "O valor precisa ser maior ou igual a zero!"},
        {{{QStringLiteral("VENCIMENTO"), finDia(2026, 3, 1)}}, "Data de emissão maior que o vencimento!"},
        {{{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 10)}},
         "Para liquidar o lançamento é necessario selecionar uma conta."},
        {{{QStringLiteral("DESCRICAO"), TVariant::null()}}, "Selecione o cliente/fornecedor ou informe uma descrição!"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const QByteArray id = QStringLiteral("{R%1}").arg(++n).toLatin1();
        EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                        inserts(QStringLiteral("dspLanc"), {com(lancamento(id.constData()), c.mudanca)})),
                  QStringLiteral("ValidationError: ") + QString::fromUtf8(c.mensagem));
    }
    // The message alone would not prove that nothing was written, so the table is searched for the
    // ids used in the loop.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE CODIGO LIKE '{R%'")).toInt(), 0);
    // Due date on the issue date passes.
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    inserts(QStringLiteral("dspLanc"),
                            {com(lancamento("{D}"), {{QStringLiteral("VENCIMENTO"), finDia(2026, 3, 2)}})})),
              QString());
}

TEST_F(FinanceiroProvidersTest, AnIssuedCheckLocksAccountAndValueAndAClosedCashLocksTheMoney)
{
    ASSERT_EQ(
        apply(adminClient, QStringLiteral("dspConta"), inserts(QStringLiteral("dspConta"), {conta("{C1}", "Caixa")})),
        QString());
    // Settled on 10 March in {C1} and with a check set. The same map serves as the old row in the
    // changes below, which holds because none of them alters it in the table except the one to the
    // notes.
    const TFinValores pago = com(lancamento("{P}"), {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 10)},
                                                     {QStringLiteral("CONTA"), finTexto("{C1}")},
                                                     {QStringLiteral("CHEQUE_ID"), finTexto("{CH}")}});
    ASSERT_EQ(apply(adminClient, QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {pago})), QString());
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    modify(QStringLiteral("dspLanc"), pago, {{QStringLiteral("VALOR"), finValor("90")}})),
              QStringLiteral("ValidationError: Não é permitido alterar o valor de lançamento com cheque emitido!"));
    // The settlement is cleared along with the account; otherwise the rule that a settled entry
    // needs an account could answer in place of the one about the check.
    EXPECT_EQ(
        apply(adminClient, QStringLiteral("dspLanc"),
              modify(QStringLiteral("dspLanc"), pago,
                     {{QStringLiteral("CONTA"), TVariant::null()}, {QStringLiteral("LIQUIDADO"), TVariant::null()}})),
        QStringLiteral("ValidationError: Não é permitido alterar a conta de lançamento com cheque emitido!"));

    // The account's cash closed on the settlement day: the money stays, the notes may change.
    exec(QStringLiteral("UPDATE CONTABANCARIA SET FECHAMENTO_CAIXA = ? WHERE CODIGO = '{C1}'"),
         {QDateTime(QDate(2026, 3, 10), QTime())});
    const QString fechado =
        QStringLiteral("ValidationError: O caixa já foi fechado! Você precisa reabrir para poder alterar.");
    // The new day, the 11th, is open, but the entry's present day, the 10th, is closed: the stored
    // settlement counts, not just the one asked for.
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    modify(QStringLiteral("dspLanc"), pago, {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 11)}})),
              fechado);
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    modify(QStringLiteral("dspLanc"), pago, {{QStringLiteral("OBSERVACOES"), finTexto("ok")}})),
              QString());
    // A new entry is held to the closing as well. As this one is refused, its id {N} is still free
    // for the insert that follows, dated one day after the closing.
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    inserts(QStringLiteral("dspLanc"),
                            {com(lancamento("{N}"), {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 9)},
                                                     {QStringLiteral("CONTA"), finTexto("{C1}")}})})),
              fechado);
    EXPECT_EQ(apply(adminClient, QStringLiteral("dspLanc"),
                    inserts(QStringLiteral("dspLanc"),
                            {com(lancamento("{N}"), {{QStringLiteral("LIQUIDADO"), finDia(2026, 3, 11)},
                                                     {QStringLiteral("CONTA"), finTexto("{C1}")}})})),
              QString())
        << "the day after the closing is open";
}

TEST_F(FinanceiroProvidersTest, SharesAreOnePerCentreAndFollowTheEntrysCompany)
{
    exec(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES ('{CC1}', 'Jornalismo')"));
    // The second centre has another id but the same description, so it is the description that
    // must be unique.
    EXPECT_THAT(
        apply(adminClient, QStringLiteral("dspCentroCusto"),
              inserts(QStringLiteral("dspCentroCusto"), {{{QStringLiteral("CENTRO_CUSTO_ID"), finTexto("{CC2}")},
                                                          {QStringLiteral("DESCRICAO"), finTexto("Jornalismo")}}}))
            .toStdString(),
        ::testing::HasSubstr("UNQ_CENTRO_CUSTO_DESCRICAO"));
    // The centre and the value are fixed, so two shares of one entry differ only in their own id.
    const auto share = [](const char *id, const char *lanc) {
        return TFinValores{{QStringLiteral("FINANCEIRO_CENTRO_CUSTO_ID"), finTexto(id)},
                           {QStringLiteral("CENTRO_CUSTO_ID"), finTexto("{CC1}")},
                           {QStringLiteral("FINANCEIRO_ID"), finTexto(lanc)},
                           {QStringLiteral("VALOR"), finValor("100")}};
    };
    // An entry and its share in one call.
    const QString ana = sessao("ana", {16});
    // The entry's delta comes first because the share in the second one points to {L1}, which does
    // not exist before this call.
    ASSERT_EQ(apply(ana, {{QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {lancamento("{L1}")})},
                          {QStringLiteral("dspFinanceiroCentroCusto"),
                           inserts(QStringLiteral("dspFinanceiroCentroCusto"), {share("{F1}", "{L1}")})}}),
              QString());
    // DESCRICAO is not part of the share sent above; the provider supplies it from the cost
    // centre.
    EXPECT_EQ(coluna(read(ana, QStringLiteral("dspFinanceiroCentroCusto"), QStringLiteral("#FINANCEIRO_ID# = '{L1}'")),
                     "DESCRICAO"),
              QStringList{QStringLiteral("Jornalismo")});
    // A fresh id does not help: the entry and centre pair is already taken by {F1}.
    EXPECT_THAT(apply(ana, QStringLiteral("dspFinanceiroCentroCusto"),
                      inserts(QStringLiteral("dspFinanceiroCentroCusto"), {share("{F2}", "{L1}")}))
                    .toStdString(),
                ::testing::HasSubstr("UNQ_FINANCEIRO_CENTRO_CUSTO_FINANCEIRO_ID_CENTRO_CUSTO_ID"));
    // An entry of a company the user does not work in: neither read nor given shares.
    TFinValores l2 = lancamento("{L2}");
    // Only the company differs, and the admin works in both, so the entry and its share are
    // stored. What follows shows that the share is judged by the company of its entry, as the
    // share names none itself.
    l2[QStringLiteral("EMPRESA")] = TVariant(outra);
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspLanc"), inserts(QStringLiteral("dspLanc"), {l2})},
                                  {QStringLiteral("dspFinanceiroCentroCusto"),
                                   inserts(QStringLiteral("dspFinanceiroCentroCusto"), {share("{F3}", "{L2}")})}}),
              QString());
    // The entry and its share are hidden as empty results, without an error, whereas the attempt
    // to change the share is refused outright.
    EXPECT_EQ(read(ana, QStringLiteral("dspLanc"), QStringLiteral("#CODIGO# = '{L2}'")).rowCount(), 0u);
    EXPECT_EQ(
        read(ana, QStringLiteral("dspFinanceiroCentroCusto"), QStringLiteral("#FINANCEIRO_ID# = '{L2}'")).rowCount(),
        0u);
    EXPECT_EQ(apply(ana, QStringLiteral("dspFinanceiroCentroCusto"),
                    modify(QStringLiteral("dspFinanceiroCentroCusto"), share("{F3}", "{L2}"),
                           {{QStringLiteral("VALOR"), finValor("1")}})),
              finNegado);
}

// Settled money per month: debits and credits apart at their final value, the open, deleted and
// transfer entries left out, and only the companies listed (and the user may work in) summed.
TEST_F(FinanceiroProvidersTest, MonthlyExpensesAndIncomeCountSettledEntriesOfTheListedCompanies)
{
    exec(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES ('{TR}', 9, 0, "
                        "'Transferências', 'T')"));
    exec(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, LAYOUT_CNAB) VALUES ('{C1}', 'Caixa', '400')"));
    struct Linha
    {
        const char *id;
        const char *movimento;
        const char *valor;
        // An empty TVariant is an open entry and is bound as null; otherwise only the day is kept
        // here and the insert adds 15:30.
        TVariant liquidado;
        const char *excluido;
        const char *categoria;
        bool outraEmpresa;
    };
    // The first three rows are the ones to be counted. The others carry 999, an amount that would
    // stand out at once if a filter let one of them through.
    const Linha linhas[] = {
        {"{L1}", "D", "100.5", finDia(2026, 3, 5), "0", nullptr, false},
        {"{L2}", "C", "300", finDia(2026, 3, 31), "0", nullptr, false},
        {"{L3}", "C", "50", finDia(2026, 4, 1), "0", nullptr, false},
        {"{L4}", "D", "999", TVariant(), "0", nullptr, false}, // open
        {"{L5}", "D", "999", finDia(2026, 3, 6), "1", nullptr, false}, // deleted
        {"{L6}", "C", "999", finDia(2026, 3, 7), "0", "{TR}", false}, // transfer
        {"{L7}", "C", "999", finDia(2026, 3, 8), "0", nullptr, true}, // other company
        {"{L8}", "D", "999", finDia(2026, 5, 1), "0", nullptr, false}, // after the period
    };
    // Issue and due date are 1 March on all rows, so {L3} can reach April only by its settlement
    // day. {L2}, settled on the afternoon of 31 March, must still fall in March.
    for (const Linha &l : linhas)
        exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, VALOR, VALORBRUTO, "
                            "VALORFINAL, MOVIMENTO,"
                            " CONTA, CATEGORIA, EMPRESA, EXCLUIDO, DESCRICAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '{C1}', "
                            "?, ?, ?, 'x')"),
             {QString::fromLatin1(l.id), QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 1), QTime()),
              l.liquidado.isNullOrUnassigned() ? QVariant()
                                               : QVariant(QDateTime(l.liquidado.toDateTime().date(), QTime(15, 30))),
              QString::fromLatin1(l.valor), QString::fromLatin1(l.valor), QString::fromLatin1(l.valor),
              QString::fromLatin1(l.movimento), l.categoria ? QVariant(QString::fromLatin1(l.categoria)) : QVariant(),
              l.outraEmpresa ? outra : companyId, QString::fromLatin1(l.excluido)});

    // The condition carries the list of companies and the period. Only the first company is listed
    // here, so the 999 of {L7} stays out although the admin works in both.
    const QString condicao =
        QStringLiteral("DESPESAS_RECEITAS_DO_PERIODO('%1', '2026-03-01', '2026-04-30')").arg(companyId);
    const TColumnStore s = read(adminClient, QStringLiteral("dspDespesasReceitasPorMes"), condicao);
    EXPECT_EQ(coluna(s, "MES"), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // April has income but no expense and shows 0, so a month with one side only still gives a
    // full row.
    EXPECT_EQ(coluna(s, "DESPESAS"), (QStringList{QStringLiteral("100.5"), QStringLiteral("0")}));
    EXPECT_EQ(coluna(s, "RECEITAS"), (QStringList{QStringLiteral("300"), QStringLiteral("50")}));

    // A user of the first company only lists the other one too: he still sums his own.
    const QString s1 = sessao("fin_mes", {16});
    // Both companies are listed, comma separated, but the one the user does not work in is
    // dropped: March stays at 300 instead of becoming 300 + 999 = 1299, and the request is not
    // refused.
    const QString ambas =
        QStringLiteral("DESPESAS_RECEITAS_DO_PERIODO('%1,%2', '2026-03-01', '2026-04-30')").arg(companyId, outra);
    EXPECT_EQ(coluna(read(s1, QStringLiteral("dspDespesasReceitasPorMes"), ambas), "RECEITAS"),
              (QStringList{QStringLiteral("300"), QStringLiteral("50")}));
}
