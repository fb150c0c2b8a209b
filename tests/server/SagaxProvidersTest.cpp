// The Sagax records through the real providers, on SQLite and (scripts/test-server-pg)
// PostgreSQL: producers, types and classes registered, a content stored for a song with its
// joined names and the user who registered it, the production managers, the contents of an
// export by item id, the server's own link checks, the contents not aired since a date, the
// Etere CSV logs imported once, the content deleted with its song, and a content cancelled and
// replaced with its log line in one call.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "integracao/sagax/SagaxExportacao.h"

#include "core/DmLogClient.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "data/DataPacket.h"
#include "data/SQLUtils.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcServer.h"
#include "server/Database.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sagaxprovidores {

// Drives the client's Sagax data modules through a remote provider and a local channel into the
// test server, then checks the stored rows with direct SQL. The fixture logs one user in, sets her
// company on the server and the client, and installs the provider as the default before a test
// builds its first TSagaxDM. The tests then run cadastros for the registers and conteudo for
// contents that point to them, in that order. Values that Sagax itself would supply, such as the
// code, are written straight to the table.
void spEscrever(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets one field of the current record, so it is called between Append or Edit and Post.
void spCampo(TQueryDataSet &ds, const char *campo, const TVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

// A song editor's module as far as the delete hook looks: the song's key.
class TSpMusicaDM : public TCustomDM
{
public:
    TSpMusicaDM()
    {
        // The dataset is opened empty and filled by the test, so the song's key can be set without
        // fetching a song. SetDataSet makes it the one that DataSet() returns, and the field has
        // to exist before the opening.
        TQueryDataSet &ds = AddDataSet(QStringLiteral("cdsMusica"), QStringLiteral("dspMusica"));
        ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38);
        SetDataSet(&ds);
        ds.OpenEmpty();
    }
};

} // namespace sagaxprovidores

using namespace sagaxprovidores;

class SagaxProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // GetSQLUtils throws when no dialect is installed. The fallback is installed only then, so
        // one already in place is kept, and TearDown leaves it for the tests that follow.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        // The producers, types and classes are the administration module's registers (8).
        usuario = makeUser(QStringLiteral("ana"), QStringLiteral("an4"), companyId, {1, 2, 8});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        // The provider is given the same message and channel that the login below uses.
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("ana"), QStringLiteral("an4"), 2, clientVersion);
        // The company is set on the server for the session just opened, so this needs the client
        // id that the login leaves in the message. The SetCompanyID call below sets it on the
        // client side.
        server->admin().trocarEmpresa(message.clientId(), companyId);
        TCustomDM::SetDefaultProvider(provider.get());
        GetParamManager().SetCompanyID(companyId);
        // Marks the user as a production manager; she is the one row expected later in
        // cdsSagaxProdutores.
        sql(QStringLiteral("UPDATE USUARIOS SET SAGAX_PRODUTOR = 1 WHERE CODIGO = ?"), {usuario});
        sql(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM) VALUES ('{M1}', "
                           "?, 'Elis', 'Águas', ?)"),
            {companyId, QDateTime::currentDateTime()});
        sql(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM) VALUES ('{M2}', "
                           "?, 'Tom', 'Wave', ?)"),
            {companyId, QDateTime::currentDateTime()});
    }
    void TearDown() override
    {
        // The default is a raw pointer to the provider, so it is cleared before the provider is
        // destroyed; otherwise a later data module could reach freed memory. The provider then
        // goes before the channel it was built on, and the channel before the server.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }
    void sql(const QString &text, const QVariantList &values = {})
    {
        TSqlQuery::exec(server->database(), text, values);
    }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }

    // A type, a class and a producer, registered as the registries do.
    void cadastros(TSagaxDM &dm)
    {
        dm.cdsSagaxTipo->Open();
        dm.cdsSagaxTipo->Append();
        spCampo(*dm.cdsSagaxTipo, "SAGAX_TIPO_ID", TVariant(QStringLiteral("{T1}")));
        spCampo(*dm.cdsSagaxTipo, "NOME", TVariant(QStringLiteral("Clipe")));
        // The keys {T1}, {K1} and {P1} written in this method are the ones preencher refers to.
        spCampo(*dm.cdsSagaxTipo, "SAGAX_ID", TVariant(std::int64_t(7)));
        dm.cdsSagaxTipo->Post();
        dm.cdsSagaxClasse->Open();
        dm.cdsSagaxClasse->Append();
        spCampo(*dm.cdsSagaxClasse, "SAGAX_CLASSE_ID", TVariant(QStringLiteral("{K1}")));
        spCampo(*dm.cdsSagaxClasse, "NOME", TVariant(QStringLiteral("Musical")));
        dm.cdsSagaxClasse->Post();
        dm.cdsSagaxProdutora->Open();
        dm.cdsSagaxProdutora->Append();
        spCampo(*dm.cdsSagaxProdutora, "SAGAX_PRODUTORA_ID", TVariant(QStringLiteral("{P1}")));
        spCampo(*dm.cdsSagaxProdutora, "NOME", TVariant(QStringLiteral("Jornalismo")));
        // Three letters are accepted here, while the two of "AB" are refused by the server in a
        // later test.
        spCampo(*dm.cdsSagaxProdutora, "ABREVIACAO", TVariant(QStringLiteral("JOR")));
        spCampo(*dm.cdsSagaxProdutora, "SAGAX_ID", TVariant(std::int64_t(3)));
        dm.cdsSagaxProdutora->Post();
        // The three registers are posted locally first and reach the server together here; 0 is
        // the number of errors. An ASSERT in a helper leaves only the helper, so the test itself
        // would run on after a failure.
        ASSERT_EQ(dm.ApplyUpdates(0), 0);
    }

    // The required fields of a content, with the registers of `cadastros`.
    void preencher(TQueryDataSet &c)
    {
        spCampo(c, "SAGAX_PRODUTORA_ID", TVariant(QStringLiteral("{P1}")));
        spCampo(c, "SAGAX_TIPO_ID", TVariant(QStringLiteral("{T1}")));
        spCampo(c, "SAGAX_CLASSE_ID", TVariant(QStringLiteral("{K1}")));
        spCampo(c, "RESPONSAVEL_ID", TVariant(usuario));
        // The dates are counted from today, so the content premieres today and expires in 30 days
        // whenever the tests run.
        spCampo(c, "EXPIRACAO", TVariant(TDateTime::fromDate(QDate::currentDate().addDays(30))));
        spCampo(c, "ESTREIA", TVariant(TDateTime::fromDate(QDate::currentDate())));
    }

    // Stores one content for the given song and sends it at once, so that direct SQL can see it.
    // The dataset is opened only on the first call; a second call, as for {M2}, adds to the same
    // open dataset.
    void conteudo(TSagaxDM &dm, const char *musica)
    {
        TQueryDataSet &c = *dm.cdsConteudo;
        if (!c.Active())
            c.OpenEmpty();
        c.Append();
        spCampo(c, "MUSICA_ID", TVariant(QString::fromLatin1(musica)));
        preencher(c);
        c.Post();
        ASSERT_EQ(c.ApplyUpdates(0), 0);
    }

    // The key of the logged-in user, used as RESPONSAVEL_ID and compared with the user the server
    // records.
    QString usuario;
    std::unique_ptr<TRpcLocalChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;
    TRpcMessage message;
};

TEST_F(SagaxProvidersTest, ContentsAreStoredReadAndExported)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    // Sagax gives the code, the duration and the media path.
    sql(QStringLiteral("UPDATE SAGAX_CONTEUDO SET CODIGO = 'AB1', DURACAO = 900, CAMINHO_ETERE = '\\\\srv\\AB1.mxf' "
                       "WHERE MUSICA_ID = '{M1}'"));

    // A second module starts with datasets of its own, so what is checked below was read from the
    // server and is not what dm still holds.
    TSagaxDM outro;
    outro.cdsConteudo->GetRecordsByField(outro.cdsConteudo->FieldByName(QStringLiteral("MUSICA_ID")),
                                         TVariant(QStringLiteral("{M1}")));
    ASSERT_EQ(outro.cdsConteudo->RecordCount(), 1);
    TQueryDataSet &c = *outro.cdsConteudo;
    // No step of this test sets SITUACAO: a new content gets "Novo" by itself. The names below are
    // not columns written by the test either, but come from the registers and the song.
    EXPECT_EQ(c.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Novo"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("PRODUTORA_NOME")).AsString(), QStringLiteral("Jornalismo"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("TIPO_NOME")).AsString(), QStringLiteral("Clipe"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("MUSICA_INTERPRETE")).AsString(), QStringLiteral("Elis"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("CADASTRADO_POR")).AsString().trimmed(), usuario);
    EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("AB1"));

    outro.OpenLookups();
    EXPECT_EQ(outro.cdsSagaxProdutores->RecordCount(), 1);
    EXPECT_EQ(outro.cdsSagaxProdutores->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(), usuario);

    outro.CarregarConteudoParaExportacao(QDate::currentDate());
    const auto lista = TSagaxEtereGerador::Ler(*outro.cdsSagaxExportacao);
    ASSERT_EQ(lista.size(), 1U);
    // The exported item is identified by the song's key, not by the content's own.
    EXPECT_EQ(lista[0].ID, QStringLiteral("{M1}"));
    EXPECT_EQ(lista[0].Duracao, 900);
    EXPECT_EQ(lista[0].TipoNome, QStringLiteral("Clipe"));
}

TEST_F(SagaxProvidersTest, TheServerChecksTheLinksAndTheAbbreviation)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    // The client's checks passed by (a client of another version): the server refuses.
    TQueryDataSet &c = *dm.cdsConteudo;
    // Without its handler the dataset posts the bad record locally, and the refusal can then come
    // only from ApplyUpdates.
    c.BeforePost = {};
    c.Edit();
    // preencher sets no file, so with the song and the client emptied the content has no link
    // left.
    spCampo(c, "MUSICA_ID", TVariant::null());
    spCampo(c, "CLIENTE_ID", TVariant::null());
    c.Post();
    try {
        c.ApplyUpdates(0);
        ADD_FAILURE() << "aceito";
    } catch (const EError &e) {
        // The text is checked as well, so that a failure for some other reason does not pass for
        // the link check.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Música, cliente ou arquivo são obrigatórios para o Sagax!")))
            << e.message().toStdString();
    }
    dm.cdsSagaxProdutora->BeforePost = {};
    dm.cdsSagaxProdutora->Edit();
    spCampo(*dm.cdsSagaxProdutora, "ABREVIACAO", TVariant(QStringLiteral("AB")));
    dm.cdsSagaxProdutora->Post();
    EXPECT_THROW(dm.cdsSagaxProdutora->ApplyUpdates(0), EError);
}

TEST_F(SagaxProvidersTest, EtereLogsAreImportedOnceAndTheContentsNotUsedFollow)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    conteudo(dm, "{M2}");
    // These codes are what the Codigo column of the log is matched by: AB1 will be aired and AB2
    // will not.
    sql(QStringLiteral("UPDATE SAGAX_CONTEUDO SET CODIGO = 'AB1' WHERE MUSICA_ID = '{M1}'"));
    sql(QStringLiteral("UPDATE SAGAX_CONTEUDO SET CODIGO = 'AB2' WHERE MUSICA_ID = '{M2}'"));

    QTemporaryDir dir;
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray log = "Data;Hora;Codigo;Titulo\r\n" + ontem.toLatin1()
                           + ";08:10:00:00;AB1;Elis\r\n31/02/2025;08:11:00;AB9;x\r\n" + ontem.toLatin1()
                           + ";08:12:00;AB1;Elis\r\n";
    spEscrever(dir.filePath(QStringLiteral("etere.csv")), log);
    spEscrever(dir.filePath(QStringLiteral("so-cabecalho.csv")), "Data;Hora;Codigo\r\n");
    // Each run uses a new importer with its own copy of the logged-in message. Esperar is replaced
    // by an empty function so that the test does not wait.
    const auto importar = [&] {
        TSagaxImportaIrradiacao imp({dir.path()});
        imp.ROMessage = std::make_shared<TRpcMessage>(message.copy());
        imp.ROChannel = channel.get();
        imp.Esperar = [](int) {};
        imp.Executar();
        return imp.Rastro.join(u'\n');
    };
    // A line whose date does not read stops the run: nothing stored, nothing moved.
    try {
        importar();
        ADD_FAILURE() << "the bad line was accepted";
    } catch (const EImportacaoInterrompida &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("etere.csv, linha 3"))) << e.message().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ?"), {companyId}).toInt(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("etere.csv"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("so-cabecalho.csv"))));
    // Mended, the log goes.
    const QByteArray bom = "Data;Hora;Codigo;Titulo\r\n" + ontem.toLatin1() + ";08:10:00:00;AB1;Elis\r\n"
                           + ontem.toLatin1() + ";08:12:00;AB1;Elis\r\n";
    // Opening for writing only truncates the file, so the bad log is replaced and not added to.
    spEscrever(dir.filePath(QStringLiteral("etere.csv")), bom);
    importar();
    // Both lines are for AB1 on the same day and differ in their time, so they count as two
    // airings.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ?"), {companyId}).toInt(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Importados/etere.csv"))));
    // A log with nothing but its header is not an error; it is moved like the others.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Importados/so-cabecalho.csv"))));
    // The same log again: stored once, moved under a free name.
    spEscrever(dir.filePath(QStringLiteral("etere.csv")), bom);
    importar();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ?"), {companyId}).toInt(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Importados/etere-2.csv"))));

    // Not aired since two days ago: only AB2.
    TQueryDataSet &n = *dm.cdsConteudoNaoUtilizado;
    // The date has to be set before Open, which runs the query with it. AB1 aired yesterday, later
    // than two days ago, and so drops out; AB2 has no airing at all.
    n.Params()
        .ParamByName(QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(QDate::currentDate().addDays(-2))));
    n.Open();
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("AB2"));
}

TEST_F(SagaxProvidersTest, TheContentGoesWithItsSong)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    TSagaxFactory fabrica;
    TSpMusicaDM musica;
    TQueryDataSet &ds = *musica.DataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("{M2}"));
    ds.Post();
    // The hook is given the module and takes the key from its current record, here {M2}, whose
    // song exists but has no content.
    fabrica.BeforeDeleteMusica(musica); // no content: nothing
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAGAX_CONTEUDO")).toInt(), 1);
    ds.Edit();
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("{M1}"));
    ds.Post();
    // The same record now carries {M1}. No ApplyUpdates follows, so the hook itself must delete
    // the content on the server before it returns.
    fabrica.BeforeDeleteMusica(musica);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAGAX_CONTEUDO")).toInt(), 0);
}

// The contents list only what the session's company works with; a content is not pointed at
// another company's song.
TEST_F(SagaxProvidersTest, TheContentsAreThoseOfTheSessionsCompany)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    const QString outra = users().createCompany(QStringLiteral("Rádio Dois"));
    sql(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM) VALUES ('{M3}', ?, "
                       "'Gal', 'Vapor', ?)"),
        {outra, QDateTime::currentDateTime()});
    // Written directly to the table, since the server refuses such a content, as the end of this
    // test shows. The table holds one content at this point, so the SELECT copies exactly one row,
    // and only its key, code and song differ from the original.
    sql(QStringLiteral(
        "INSERT INTO SAGAX_CONTEUDO (SAGAX_CONTEUDO_ID, CODIGO, SAGAX_PRODUTORA_ID, SAGAX_TIPO_ID, SAGAX_CLASSE_ID,"
        " RESPONSAVEL_ID, MUSICA_ID, SITUACAO, CADASTRADO_EM, CADASTRADO_POR, EXPIRACAO, ESTREIA)"
        " SELECT '{OUTRO}', 'ZZ9', SAGAX_PRODUTORA_ID, SAGAX_TIPO_ID, SAGAX_CLASSE_ID, RESPONSAVEL_ID, '{M3}',"
        " SITUACAO, CADASTRADO_EM, CADASTRADO_POR, EXPIRACAO, ESTREIA FROM SAGAX_CONTEUDO"));
    TParams desde;
    desde.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2000, 1, 1))));
    for (const auto &[nome, params] : {std::pair{QStringLiteral("dspSagaxConteudo"), TParams()},
                                       std::pair{QStringLiteral("dspSagaxConteudoNaoUtilizado"), desde}}) {
        // The providers are asked directly with the session's client id, so no client module can
        // filter the rows before they are checked.
        const TColumnStore lidos =
            TDataPacket::decode(server->providers().getRecords(message.clientId(), nome, params, QString()).packet);
        const int musica = lidos.indexOf(QStringLiteral("MUSICA_ID"));
        for (std::size_t i = 0; i < lidos.rowCount(); ++i)
            EXPECT_NE(lidos.value(musica, i).toString(), QStringLiteral("{M3}")) << nome.toStdString();
        // The first list holds only the content of {M1}, which has no CODIGO in this test. The
        // second is empty: the copy stays out although it has the code ZZ9 and no airing.
        EXPECT_EQ(lidos.rowCount(), nome == u"dspSagaxConteudo" ? 1u : 0u) << nome.toStdString();
    }
    TQueryDataSet &c = *dm.cdsConteudo;
    c.Append();
    spCampo(c, "MUSICA_ID", TVariant(QStringLiteral("{M3}")));
    preencher(c);
    c.Post();
    EXPECT_ANY_THROW(c.ApplyUpdates(0));
    // The one row is the copy inserted above; a count of 2 would mean that the refused content had
    // been stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAGAX_CONTEUDO WHERE MUSICA_ID = '{M3}'")).toInt(), 1);
}

TEST_F(SagaxProvidersTest, ACancelledContentIsReplacedAndLoggedInOneCall)
{
    TSagaxDM dm;
    dm.ProdutoraDoUsuario = [] { return QString(); };
    cadastros(dm);
    conteudo(dm, "{M1}");
    // No WHERE is needed, as only one content exists. The code is needed later for the text of the
    // log line.
    sql(QStringLiteral("UPDATE SAGAX_CONTEUDO SET CODIGO = 'AB1', SITUACAO = 'Disponível'"));
    // The song's editor: the stored song in edit, its content fetched as a detail.
    TSpMusicaDM musica;
    TQueryDataSet &ds = *musica.DataSet();
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.Append();
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("{M1}"));
    ds.Post();
    // Clears the change log, so the appended song counts as already stored and the Edit below is a
    // change to it, not part of a pending insert.
    ds.MergeChangeLog();
    ds.Edit();
    TSagaxDM editor;
    editor.ProdutoraDoUsuario = [] { return QString(); };
    // Supplies the user for the log line, checked at the end as PESSOA_ID.
    editor.DmLog()->UsuarioAtual = [this] { return usuario; };
    // Linking the song fetches its content as a detail, with no Open call here.
    editor.SetMusica(&musica);
    ASSERT_EQ(editor.cdsConteudo->RecordCount(), 1);
    // Has to leave the dataset on the replacement, ready for editing, because preencher and Post
    // follow without an Append. The link to the song also comes from the module, as preencher sets
    // none.
    editor.CancelarESubstituir();
    TQueryDataSet &c = *editor.cdsConteudo;
    preencher(c);
    c.Post();
    TProviderConnection ligacao(*provider);
    // The contents and the log go to the server in the same call, and 0 means that neither had an
    // error.
    ASSERT_EQ(ligacao.ApplyCDS({&c, &editor.DmLog()->cdsLog}, 0), 0);
    // One row is left for the song, in state "Novo" and without a code, so the replacement is
    // there and the cancelled content is gone. Its code AB1 remains in the log text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAGAX_CONTEUDO WHERE MUSICA_ID = '{M1}'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM SAGAX_CONTEUDO")).toString(), QStringLiteral("Novo"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CODIGO FROM SAGAX_CONTEUDO")).isNull());
    // The log line is filed under the song's key, so it can still be found after the content it
    // describes has been replaced.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRICAO FROM LOG WHERE LOG_ID = '{M1}'")).toString(),
              QStringLiteral("Cancelado e substituído o conteúdo \"AB1\"."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PESSOA_ID FROM LOG WHERE LOG_ID = '{M1}'")).toString().trimmed(), usuario);
}
