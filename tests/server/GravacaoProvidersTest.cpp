// The recording studio on the server: a user of the recording module records a material, the
// server stamps when and by whom; a user of no module that writes materials is refused; the
// summary counts the company's recent recordings per announcer with their share.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDateTime>

// Fixture for driving the server's providers as a client session does, then checking the outcome
// by direct SQL or a second provider read. SetUp seeds one client, one recorded format, two
// announcers and four materials; sessao opens sessions with chosen rights; gravar takes its field
// layout from read, sends one modified row through applyDeltas and hands back the error text. Rows
// written by exec bypass the providers, so no rights check or stamping applies to them.
class GravacaoProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        const QDateTime agora = QDateTime::currentDateTime();
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {agora});
        exec(QStringLiteral(
            "INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO, AO_VIVO) VALUES ('{F30}', 'Spot 30', 900, '0')"));
        exec(QStringLiteral("INSERT INTO LOCUTORES (CODIGO, LOCUTOR) VALUES ('{ANA}', 'Ana')"));
        exec(QStringLiteral("INSERT INTO LOCUTORES (CODIGO, LOCUTOR) VALUES ('{RUI}', 'Rui')"));
        // The materials are inserted without announcer, operator or recording time, so any such
        // value found later came from a recording. Each also gets an availability row for the test
        // company.
        for (const char *m : {"{M1}", "{M2}", "{M3}", "{M4}"}) {
            exec(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO)"
                                " VALUES (?, '{CLI}', 'Pão quente', '{F30}', 900)"),
                 {QString::fromLatin1(m)});
            exec(
                QStringLiteral("INSERT INTO MATERIAL_EMPRESA (MATERIAL_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '1')"),
                {QString::fromLatin1(m), companyId});
        }
    }

    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql) { return TSqlQuery::scalar(server->database(), sql, {}); }
    // The first right is also what loginAs receives, so direitos must not be empty. The session is
    // then switched to the company that owns the seeded materials.
    QString sessao(const char *nome, const QList<int> &direitos)
    {
        const QString n = QString::fromLatin1(nome);
        makeUser(n, n + QStringLiteral("-pw1"), companyId, direitos);
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), direitos.first());
        server->admin().trocarEmpresa(s, companyId);
        return s;
    }
    TColumnStore read(const QString &client, const QString &provider)
    {
        TParams p;
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, {}).packet);
    }
    // Records material `codigo` as `locutor`'s with the file name, as the studio's box does.
    QString gravar(const QString &client, const char *codigo, const char *locutor)
    {
        TDelta d;
        // The layout is read with the admin session, so a client without rights fails at the apply
        // and not while the delta is being built.
        d.fields = read(adminClient, QStringLiteral("dspTextos")).fieldDefs();
        // Both images run parallel to the field list; a column not set below keeps a default
        // TVariant in each.
        std::vector<TVariant> antes(d.fields.size()), depois(d.fields.size());
        for (int i = 0; i < d.fields.size(); ++i) {
            const QString n = d.fields[i].name;
            // The key is the same in both images because it identifies the row and is not being
            // changed.
            if (n == u"CODIGO")
                antes[std::size_t(i)] = depois[std::size_t(i)] = TVariant(QString::fromLatin1(codigo));
            if (n == u"GRAVADO") {
                antes[std::size_t(i)] = TVariant(QStringLiteral("0"));
                depois[std::size_t(i)] = TVariant(QStringLiteral("1"));
            }
            if (n == u"LOCUTOR")
                depois[std::size_t(i)] = TVariant(QString::fromLatin1(locutor));
            // Takes the digit at index 2, so {M1} gives PAO1; only one-digit codes yield distinct
            // names.
            if (n == u"ARQUIVO")
                depois[std::size_t(i)] = TVariant(QStringLiteral("PAO") + QString::fromLatin1(codigo).mid(2, 1));
        }
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, antes, depois});
        std::vector<TApplyEntry> entries{{QStringLiteral("dspTextos"), d.encode(), QCborValue()}};
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        // One entry went in, so only the first result matters. An empty return means the change
        // was applied.
        if (results[0].errorCount > 0)
            return TReconcilePacket::decode(results[0].data, d.fields).errors.front().message;
        return QString();
    }
};

TEST_F(GravacaoProvidersTest, TheStudioRecordsAndTheServerStampsTheRecording)
{
    const QString estudio = sessao("estudio", {6});
    const QString ninguem = sessao("ninguem", {3});
    EXPECT_EQ(gravar(ninguem, "{M1}", "{ANA}"),
              QStringLiteral("ValidationError: Sem permissão para alterar este registro."));
    // One second of slack keeps the comparison true if the stored time loses its fraction of a
    // second.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(gravar(estudio, "{M1}", "{ANA}"), QString());
    // gravar sends neither DATAHORA nor OPERADOR, so both values checked here were filled in on
    // the server.
    EXPECT_GE(scalar(QStringLiteral("SELECT DATAHORA FROM TEXTOS WHERE CODIGO = '{M1}'")).toDateTime(), antes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT U.NOME FROM TEXTOS T JOIN USUARIOS U ON U.CODIGO = T.OPERADOR"
                                    " WHERE T.CODIGO = '{M1}'"))
                  .toString(),
              QStringLiteral("estudio"));
    ASSERT_EQ(gravar(estudio, "{M2}", "{ANA}"), QString());
    ASSERT_EQ(gravar(estudio, "{M3}", "{RUI}"), QString());
    // A recording older than the outbox's 168 hours is out of the summary.
    ASSERT_EQ(gravar(estudio, "{M4}", "{RUI}"), QString());
    // Set by SQL because recording through the provider would stamp the current time; 169 hours is
    // one past the limit.
    exec(QStringLiteral("UPDATE TEXTOS SET DATAHORA = ? WHERE CODIGO = '{M4}'"),
         {QDateTime::currentDateTime().addSecs(-169 * 3600)});
    const TColumnStore resumo = read(estudio, QStringLiteral("dspResumoGravacoes"));
    ASSERT_EQ(resumo.rowCount(), 2u);
    const int locutor = resumo.indexOf(QStringLiteral("LOCUTOR"));
    const int quantidade = resumo.indexOf(QStringLiteral("QUANTIDADE"));
    const int percentual = resumo.indexOf(QStringLiteral("PERCENTUAL"));
    // Keyed by name so the checks don't depend on row order. A missing announcer would read as
    // zeros and fail the expectations.
    std::map<QString, std::pair<int, double>> porLocutor;
    for (std::size_t r = 0; r < resumo.rowCount(); ++r)
        porLocutor[resumo.value(locutor, r).toString().trimmed()] = {resumo.value(quantidade, r).toInt(),
                                                                     resumo.value(percentual, r).toDouble()};
    EXPECT_EQ(porLocutor[QStringLiteral("Ana")].first, 2);
    EXPECT_EQ(porLocutor[QStringLiteral("Rui")].first, 1);
    // Ana has 2 of the 3 counted recordings, 66.67 percent; were {M4} counted, it would be 2 of 4,
    // or 50. The tolerance admits rounding to two decimals.
    EXPECT_NEAR(porLocutor[QStringLiteral("Ana")].second, 200.0 / 3, 0.01);
}

TEST_F(GravacaoProvidersTest, TheTestimonialsOfADayAreItsLiveReadMaterials)
{
    exec(QStringLiteral(
        "INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO, AO_VIVO) VALUES ('{VIVO}', 'Testemunhal', 0, '1')"));
    // This material gets no MATERIAL_EMPRESA row, so the listing has to find it through its
    // schedule alone.
    exec(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEXTO)"
                        " VALUES ('{T1}', '{CLI}', 'Leitura do pão', '{VIVO}', '{\\rtf1 Pão quente!}')"));
    // Taken once, so the schedule rows and the parameter agree even if midnight passes during the
    // test.
    const QDate hoje = QDate::currentDate();
    // DATA holds midnight of the day and HORARIO nine hours later, both as full timestamps.
    const auto programar = [&](const char *id, const char *texto, const QDate &dia) {
        exec(QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TEXTO_ID)"
                            " VALUES (?, ?, ?, ?, 1, ?)"),
             {QString::fromLatin1(id), companyId, dia.startOfDay(), dia.startOfDay().addSecs(9 * 3600),
              QString::fromLatin1(texto)});
    };
    programar("{P1}", "{T1}", hoje);
    programar("{P2}", "{T1}", hoje); // twice in the day, listed once
    programar("{P3}", "{M1}", hoje); // a recorded spot is not read live
    programar("{P4}", "{T1}", hoje.addDays(1));
    TParams p;
    // Asks with 15:00 while the rows carry midnight and 09:00, so the match has to be by day and
    // not by exact time.
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDateTime(hoje.startOfDay().addSecs(15 * 3600))));
    const TColumnStore textos = TDataPacket::decode(
        server->providers().getRecords(adminClient, QStringLiteral("ProviderTextosLocutor"), p, {}).packet);
    ASSERT_EQ(textos.rowCount(), 1u);
    EXPECT_EQ(textos.value(textos.indexOf(QStringLiteral("CODIGO")), 0).toString().trimmed(), QStringLiteral("{T1}"));
    // The expected name is the client's NOMEFANTASIA, not its RAZAOSOCIAL or the '1' in its own
    // CLIENTE column.
    EXPECT_EQ(textos.value(textos.indexOf(QStringLiteral("CLIENTE")), 0).toString(), QStringLiteral("Padaria Sol"));
}
