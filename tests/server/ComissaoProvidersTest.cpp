// Commissions on the server: the rows of each beneficiary computed from a contract's settled
// receivables in the period (agency on the gross value, contacts and manager on the net one,
// a row per contact), the link to the payable that pays a row written once and only to a
// payable of the company, the consult rights, and right 88 holding a user to his own contact.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "data/DataPacket.h"
#include "data/Delta.h"
#include "data/Params.h"

#include <functional>
#include <map>

// Sets up one contract with an agency, two contacts and a manager, plus five ledger entries, then
// checks what the commission providers return and which links they accept. SetUp writes straight
// to the database, while read and vincular go through the server's providers as a client session
// would. The expected figures follow from the percentages on the contract and the amounts of the
// one entry settled in June 2026, so a change in SetUp changes them too. In the linking test the
// steps build on each other and must keep their order.
class ComissaoProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first: the server, the administrator's session and the
        // company used below are not made in this class.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        const QDateTime agora = QDateTime::currentDateTime();
        // The names are cut from the codes with mid(1, 3), so "{CLI}" gives "CLI" and the shorter
        // "{P1}" gives "P1}", brace included. No test here compares these names.
        for (const char *c : {"{CLI}", "{AGE}", "{GER}", "{P1}", "{P2}"})
            exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE,"
                                " CADASTRADO_EM) VALUES (?, ?, ?, ?, '1', ?)"),
                 {QString::fromLatin1(c), ++codigo, QString::fromLatin1(c).mid(1, 3),
                  QString::fromLatin1(c).mid(1, 3) + QStringLiteral(" Ltda"), agora});
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{C1}', '{P1}'), ('{C2}', '{P2}')"));
        // The contract carries the rates behind the expected amounts: agency 20, first contact 10,
        // second contact 5, manager 2. It names no representative, which is why that provider is
        // expected to return no rows.
        exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, AGENCIA, COMAGPERC, VENDEDOR, COMISSAO,"
                            " CONTATO2_ID, CONTATO2_COMISSAO, GERENTE_ID, GERENTE_COMISSAO, DATA, DATAI, DATAF,"
                            " EMPRESA, CADASTRADO_EM) VALUES ('{CON}', '2026/9', '{CLI}', '{AGE}', 20, '{C1}', 10,"
                            " '{C2}', 5, '{GER}', 2, ?, ?, ?, ?, ?)"),
             {agora, agora, agora, companyId, agora});
        // The one receivable settled inside the period. Its net value of 800 is the gross 1000
        // less the agency's 20 %, so a share taken on the wrong base shows up as a different
        // amount.
        lancamento("{L1}", "C", "1000", "800", QDateTime(QDate(2026, 6, 15), QTime(10, 0)), "'{CON}'");
        // Two receivables that must stay out: this one is not settled, and the next is settled on
        // 1 July, the day after the period ends.
        lancamento("{L2}", "C", "500", "400", QDateTime(), "'{CON}'");
        lancamento("{L3}", "C", "500", "400", QDateTime(QDate(2026, 7, 1), QTime()), "'{CON}'");
        // Two open debits without a contract, used as the payables that commission rows are linked
        // to. Two are needed to show that a linked row refuses a second payable.
        lancamento("{PG}", "D", "200", "200", QDateTime(), "NULL");
        lancamento("{PG2}", "D", "40", "40", QDateTime(), "NULL");
    }
    // The contrato text is spliced into the SQL as it stands, so the caller passes either a quoted
    // literal or the word NULL. An invalid liquidado is stored as NULL, meaning not settled. The
    // due date is 10 June 2026 for each entry, so the settlement date is what decides whether it
    // falls in the period.
    void lancamento(const char *cod, const char *mov, const char *bruto, const char *valor, const QDateTime &liquidado,
                    const char *contrato)
    {
        exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO,"
                            " VALOR, VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO, LIQUIDADO, CONTRATO)"
                            " VALUES (?, ?, ?, ?, '{CLI}', ?, ?, ?, ?, ?, 0, 0, '0', ?, %1)")
                 .arg(QString::fromLatin1(contrato)),
             {QString::fromLatin1(cod), ++codigo, companyId, QString::fromLatin1(mov), QDateTime::currentDateTime(),
              QDateTime(QDate(2026, 6, 10), QTime()), QString::fromLatin1(valor), QString::fromLatin1(bruto),
              QString::fromLatin1(valor), liquidado.isValid() ? QVariant(liquidado) : QVariant()});
    }
    // Creates a user holding the given rights plus 7, logs him in and moves the session to the
    // test company. Returns the session to pass as client to read and vincular.
    QString sessao(const char *nome, const QList<int> &direitos, const char *contato = nullptr)
    {
        const QString n = QString::fromLatin1(nome);
        makeUser(n, n + QStringLiteral("-pw1"), companyId, QList<int>(direitos) << 7);
        // The contact is stored before the login, so the session starts with it already on the
        // user's row.
        if (contato)
            exec(QStringLiteral("UPDATE USUARIOS SET CONTATO = ? WHERE NOME = ?"), {QString::fromLatin1(contato), n});
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), 7);
        server->admin().trocarEmpresa(s, companyId);
        return s;
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QString texto(const QString &sql) { return TSqlQuery::scalar(server->database(), sql).toString().trimmed(); }
    // Asks a provider for June 2026 and decodes the packet. PCONTATO is left out altogether when
    // no contact is given, which is how a test asks without choosing a contact.
    TColumnStore read(const QString &client, const char *provider, const char *contato = nullptr)
    {
        TParams p;
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_INICIO"))
            .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 6, 1))));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_FIM"))
            .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 6, 30))));
        if (contato)
            p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PCONTATO"))
                .SetValue(TVariant(QString::fromLatin1(contato)));
        return TDataPacket::decode(server->providers().getRecords(client, QString::fromLatin1(provider), p, {}).packet);
    }
    TVariant valor(const TColumnStore &s, std::size_t row, const char *campo)
    {
        return s.value(s.indexOf(QString::fromLatin1(campo)), std::uint32_t(row));
    }
    // Writes the link of one row (the row as read, the link field set).
    QString vincular(const QString &client, const char *provider, std::size_t linha, const char *campo,
                     const char *pagamento, const std::function<void()> &entreLeituraEGravacao = {})
    {
        // The row is read in the administrator's session even when another client writes it. A
        // refusal then comes from the write and not from a missing right to read.
        const TColumnStore s = read(adminClient, provider);
        // Lets a test change the database after the row was read, so the delta carries values that
        // are out of date when it is applied.
        if (entreLeituraEGravacao)
            entreLeituraEGravacao();
        TDelta d;
        d.fields = s.fieldDefs();
        // The old side is filled with the whole row as read. On the new side just the link field
        // is given a value.
        std::vector<TVariant> old(d.fields.size()), now(d.fields.size());
        for (int c = 0; c < d.fields.size(); ++c)
            old[std::size_t(c)] = s.value(c, std::uint32_t(linha));
        now[std::size_t(s.indexOf(QString::fromLatin1(campo)))] = TVariant(QString::fromLatin1(pagamento));
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, old, now});
        const std::vector<TApplyResult> r =
            server->providers().applyDeltas(client, 0, {{QString::fromLatin1(provider), d.encode(), QCborValue()}}, 0);
        // One delta is sent, so its result is the first one. An error comes back as the server's
        // message and success as an empty string, which the tests compare with QString().
        if (r.front().errorCount > 0)
            return TReconcilePacket::decode(r.front().data, d.fields).errors.front().message;
        return QString();
    }
    // Running number shared by the clients' CODIGO2 and the entries' NUMERO. It is raised before
    // use, so the five clients take 1 to 5 and the entries 6 to 10.
    int codigo = 0;
};

TEST_F(ComissaoProvidersTest, EachBeneficiaryGetsItsShareOfTheSettledReceivablesOfThePeriod)
{
    const TColumnStore ag = read(adminClient, "dspComissaoAgencia");
    ASSERT_EQ(ag.rowCount(), 1u);
    EXPECT_EQ(valor(ag, 0, "CODIGO").toString().trimmed(), QStringLiteral("{L1}"));
    // 20 % of the gross 1000 is 200; on the net 800 it would be 160.
    EXPECT_DOUBLE_EQ(valor(ag, 0, "VALOR_AGENCIA").toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(valor(ag, 0, "PERC_AGENCIA").toDouble(), 20.0);
    const TColumnStore ct = read(adminClient, "dspComissaoContato");
    ASSERT_EQ(ct.rowCount(), 2u);
    // Keyed by ORIGEM_CONTATO, so the check does not depend on the order of the two rows.
    std::map<int, double> porOrigem;
    for (std::size_t r = 0; r < ct.rowCount(); ++r)
        porOrigem[valor(ct, r, "ORIGEM_CONTATO").toInt()] = valor(ct, r, "VR_COMISSAO").toDouble();
    // Both contacts are paid on the net 800: 10 % gives 80 and 5 % gives 40.
    EXPECT_DOUBLE_EQ(porOrigem[1], 80.0);
    EXPECT_DOUBLE_EQ(porOrigem[2], 40.0);
    const TColumnStore ge = read(adminClient, "dspComissaoGerente");
    ASSERT_EQ(ge.rowCount(), 1u);
    // 2 % of the net 800; the gross value would give 20.
    EXPECT_DOUBLE_EQ(valor(ge, 0, "VR_COMISSAO").toDouble(), 16.0);
    EXPECT_EQ(read(adminClient, "dspComissaoRepresentante").rowCount(), 0u);
}

TEST_F(ComissaoProvidersTest, ARowIsLinkedOnceToAPayableOfTheCompany)
{
    // {L2} exists in the same company but is a credit, so being a known entry is not enough to be
    // accepted as the payment.
    EXPECT_EQ(vincular(adminClient, "dspComissaoAgencia", 0, "COMISSAO_AGENCIA", "{L2}"),
              QStringLiteral("ValidationError: O lançamento de pagamento da comissão não existe."));
    // A row moved to another company after the read is not written, and the write says so.
    exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra FM')"));
    // The entry changes company between the read and the write, so the row that was seen no longer
    // belongs to the session's company when the delta arrives.
    EXPECT_EQ(
        vincular(adminClient, "dspComissaoAgencia", 0, "COMISSAO_AGENCIA", "{PG}",
                 [&] { exec(QStringLiteral("UPDATE FINANCEIRO SET EMPRESA = '{OUTRA}' WHERE CODIGO = '{L1}'")); }),
        QStringLiteral("ValidationError: Registro não encontrado."));
    EXPECT_EQ(texto(QStringLiteral("SELECT COMISSAO_AGENCIA FROM FINANCEIRO WHERE CODIGO = '{L1}'")), QString());
    // Brings the entry back to the company; without this the steps below would find no commission
    // row to link.
    exec(QStringLiteral("UPDATE FINANCEIRO SET EMPRESA = ? WHERE CODIGO = '{L1}'"), {companyId});
    ASSERT_EQ(vincular(adminClient, "dspComissaoAgencia", 0, "COMISSAO_AGENCIA", "{PG}"), QString());
    EXPECT_EQ(texto(QStringLiteral("SELECT COMISSAO_AGENCIA FROM FINANCEIRO WHERE CODIGO = '{L1}'")),
              QStringLiteral("{PG}"));
    // vincular reads the row again, so this delta already holds {PG} as the old link. The refusal
    // is about the existing link and not about stale data.
    EXPECT_EQ(vincular(adminClient, "dspComissaoAgencia", 0, "COMISSAO_AGENCIA", "{PG2}"),
              QStringLiteral("ValidationError: Selecione apenas comissões sem lançamento gerado!"));
    // Paid once the payable is settled.
    exec(QStringLiteral("UPDATE FINANCEIRO SET LIQUIDADO = ? WHERE CODIGO = '{PG}'"),
         {QDateTime(QDate(2026, 7, 5), QTime())});
    // The payable is settled in July and the row is still returned for June, since the period
    // applies to the receivable's settlement and not to the commission's payment.
    EXPECT_EQ(valor(read(adminClient, "dspComissaoAgencia"), 0, "PAGTO_DATA").toDateTime().date(), QDate(2026, 7, 5));

    // The second contact's row writes the second link only.
    const TColumnStore ct = read(adminClient, "dspComissaoContato");
    // Looks up the row of the second contact by its origin, as the row order is not relied on.
    std::size_t segundo = 0;
    for (std::size_t r = 0; r < ct.rowCount(); ++r)
        if (valor(ct, r, "ORIGEM_CONTATO").toInt() == 2)
            segundo = r;
    ASSERT_EQ(vincular(adminClient, "dspComissaoContato", segundo, "COMISSAO_CONTATO2", "{PG2}"), QString());
    EXPECT_EQ(texto(QStringLiteral("SELECT COMISSAO_CONTATO2 FROM FINANCEIRO WHERE CODIGO = '{L1}'")),
              QStringLiteral("{PG2}"));
    EXPECT_EQ(texto(QStringLiteral("SELECT COMISSAO_CONTATO FROM FINANCEIRO WHERE CODIGO = '{L1}'")), QString());
}

TEST_F(ComissaoProvidersTest, TheConsultsRightsAndRight88)
{
    const QString agencias = sessao("ana", {74});
    EXPECT_EQ(read(agencias, "dspComissaoAgencia").rowCount(), 1u);
    // Right 74 opens the agency consult and not the contacts' one, which the users below open with
    // 71.
    EXPECT_THROW(read(agencias, "dspComissaoContato"), std::exception);
    // Reading is not writing: the link needs right 16 too.
    EXPECT_EQ(vincular(agencias, "dspComissaoAgencia", 0, "COMISSAO_AGENCIA", "{PG}").isEmpty(), false);
    EXPECT_EQ(texto(QStringLiteral("SELECT COMISSAO_AGENCIA FROM FINANCEIRO WHERE CODIGO = '{L1}'")), QString());

    // This user has the right to the consult but neither a contact of his own nor right 88, so
    // there is nobody whose rows he could be shown.
    const QString semContato = sessao("bia", {71});
    try {
        read(semContato, "dspComissaoContato");
        ADD_FAILURE();
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("configure seu contato comercial")), -1)
            << e.what();
    }
    // With {C2} as his contact and no right 88, he gets one of the two rows without having to ask
    // for it by contact.
    const QString proprio = sessao("caio", {71}, "{C2}");
    const TColumnStore s = read(proprio, "dspComissaoContato");
    ASSERT_EQ(s.rowCount(), 1u);
    EXPECT_EQ(valor(s, 0, "CONTATO_ID").toString().trimmed(), QStringLiteral("{C2}"));
    // Asking for another contact is refused with an error, not answered with an empty result.
    EXPECT_THROW(read(proprio, "dspComissaoContato", "{C1}"), std::exception);
    // Right 88 lifts the limit: this user has no contact of his own, may choose {C1}, and sees
    // both rows when he chooses none.
    const QString todos = sessao("duda", {71, 88});
    EXPECT_EQ(read(todos, "dspComissaoContato", "{C1}").rowCount(), 1u);
    EXPECT_EQ(read(todos, "dspComissaoContato").rowCount(), 2u);
}
