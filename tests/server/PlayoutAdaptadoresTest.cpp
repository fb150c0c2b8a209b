// The Playbox, Playlist Digital and KL Áudio adapters against the in-process server (SQLite, and
// PostgreSQL through scripts/test-server-pg): each adapter's log fixtures imported once, the
// files moved only after the server stored them, a repeated import stored once; the KL
// categories and the KL export's joined schedule.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "integracao/klaudio/KLAudio.h"
#include "integracao/playbox/PlayboxExportacao.h"
#include "integracao/playlist/PlaylistExportacao.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "server/Database.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the missing folders and writes the bytes untouched: the file is not opened in text mode,
// so the line ends stay as the fixture spells them. A failed assertion leaves only this function,
// and the test that called it goes on.
void playoutEscrever(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An importer over the test's own message and channel.
template <class T> class TNoServidor : public T
{
public:
    // Passes the remaining arguments to the importer's own constructor, then gives it a copy of
    // the message and a pointer to the channel. The channel is borrowed and must outlive the
    // importer. Waits are replaced by an empty function, so they cost the test no time. The base
    // depends on T, hence the explicit "this->".
    template <class... A> TNoServidor(TRpcMessage &m, TRpcChannel &c, A &&...args) : T(std::forward<A>(args)...)
    {
        this->ROMessage = std::make_shared<TRpcMessage>(m.copy());
        this->ROChannel = &c;
        this->Esperar = [](int) {};
    }
};

} // namespace

// Joins client code to the in-process server through a local channel, with a logged-in session.
// The default provider and the parameter manager's company are global, so SetUp points them at
// this test and TearDown clears them again.
class PlayoutAdaptadoresTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The SQL utilities are installed for the whole process, so only the first test to find
        // none installs them.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        makeUser(QStringLiteral("lia"), QStringLiteral("l1a"), companyId, {1, 2, 19});
        // The provider keeps using the channel and the message, so the channel is created first.
        // The login must come before message.clientId() is read to choose the company.
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("lia"), QStringLiteral("l1a"), 2, clientVersion);
        server->admin().trocarEmpresa(message.clientId(), companyId);
        TCustomDM::SetDefaultProvider(provider.get());
        GetParamManager().SetCompanyID(companyId);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the provider it refers to is destroyed. The channel
        // goes next, and the server it talks to is left to the base class at the end.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }
    // The name has to match what the adapter stores. Playbox and KL drop folder and extension, so
    // D:\Midia\PB1.mxf counts under "PB1", while Playlist Digital keeps "PL1.mp3".
    int registros(const char *arquivo)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ? AND ARQUIVO = ?"),
                      {companyId, QString::fromLatin1(arquivo)})
            .toInt();
    }
    QString p(const char *nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    QTemporaryDir dir;
    TRpcMessage message;
    std::unique_ptr<TRpcLocalChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;
};

// Imports the three systems' logs, imports them again, and finally tries a send that the server
// refuses. Database counts show what was stored; the folders show which files were moved.
TEST_F(PlayoutAdaptadoresTest, EachAdaptersLogsAreStoredOnceAndMovedAfterTheServerStoredThem)
{
    // Playbox: a good log and one with a bad line (the lines before it sent, it stays).
    playoutEscrever(p("pb/a.log"),
                    "16/12/2026\t10:00:05\tx\tD:\\Midia\\PB1.mxf\r\n16/12/2026\t10:00:35\tx\tD:\\Midia\\PB2.mxf\r\n");
    // The second line has no columns at all. The valid line above it must still be stored, while
    // the file stays in its folder.
    playoutEscrever(p("pb/ruim.log"), "16/12/2026\t11:00:00\tx\tPB3.mxf\r\nquebrada\r\n");
    // Playlist Digital: yesterday's log, and today's, which is read up to today and stays.
    const QDate hoje = QDate::currentDate();
    const QByteArray ontem = hoje.addDays(-1).toString(Qt::ISODate).toLatin1();
    // Today's file name is asked of the importer, so the fixture is certain to be the one it
    // treats as today's log.
    const QString nomeHoje = TPlaylistImportacao::NomeLogDoDia(hoje);
    playoutEscrever(p("pl/") + QStringLiteral("C%1.csv").arg(hoje.addDays(-1).toString(QStringLiteral("yyyyMMdd"))),
                    "cab\r\n" + ontem + "T08:00:00;;;;;;;;;;;PL1.mp3\r\n" + ontem + "T08:00:30;;;;;;;;;;;PL2.mp3\r\n");
    playoutEscrever(p("pl/") + nomeHoje,
                    "cab\r\n" + hoje.toString(Qt::ISODate).toLatin1() + "T00:00:10;;;;;;;;;;;PL3.mp3\r\n");
    // KL Áudio: yesterday's folder.
    const QString diaKL = hoje.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    playoutEscrever(p("kl/") + diaKL + QStringLiteral("/1.xml"),
                    "<?xml version=\"1.0\" "
                    "encoding=\"ISO-8859-1\"?><log><musicas><musica><txt_path_med>C:\\kl\\KL1.mp3</txt_path_med>"
                    "<dth_exec_med>"
                        + diaKL.toLatin1() + "090000</dth_exec_med></musica></musicas></log>");

    // Builds new importers on each call, so nothing held in memory can prevent duplicates on the
    // second run. The day is handed to the Playlist importer, which keeps it in step with the
    // names and dates of the fixtures.
    const auto importar = [&] {
        TNoServidor<TPlayboxImportacao>(message, *channel, p("pb"), p("pb-lidos")).Executar();
        TNoServidor<TPlaylistImportacao>(message, *channel, p("pl"), p("pl-lidos"), hoje, false).Executar();
        TNoServidor<TImportaIrradiacaoKLAudio>(message, *channel, p("kl"), p("kl-logs")).Executar();
    };
    importar();
    EXPECT_EQ(registros("PB1"), 1);
    EXPECT_EQ(registros("PB2"), 1);
    EXPECT_EQ(registros("PB3"), 1);
    EXPECT_EQ(registros("PL1.mp3"), 1);
    // Stamped ten seconds after midnight today, this line already falls outside the period that is
    // read.
    EXPECT_EQ(registros("PL3.mp3"), 0);
    EXPECT_EQ(registros("KL1"), 1);
    // The log's time 090000 is stored as 09:00:00.999, so a lookup at the exact second would find
    // nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE DATAHORA = ? AND ARQUIVO = 'KL1'"),
                     {QDateTime(hoje.addDays(-1), QTime(9, 0, 0, 999))})
                  .toInt(),
              1);
    EXPECT_TRUE(QFile::exists(p("pb-lidos/a.log")));
    EXPECT_TRUE(QFile::exists(p("pb/ruim.log")));
    EXPECT_TRUE(QFile::exists(p("pl/") + nomeHoje));
    // The KL day folder is not moved as it is: it ends up as one zip named after the day, and the
    // folder itself is gone.
    EXPECT_TRUE(QFile::exists(p("kl-logs/") + diaKL + QStringLiteral(".zip")));
    EXPECT_FALSE(QFileInfo::exists(p("kl/") + diaKL));

    // The same logs again: stored once, the copies moved under free names.
    QFile::copy(p("pb-lidos/a.log"), p("pb/a.log"));
    // The second run also reads the two files that stayed behind, the bad Playbox log and today's
    // Playlist log, so the unchanged total covers those as well as the copy of a.log.
    const int antes = scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt();
    importar();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(), antes);
    // The name a.log is already taken in the destination, so the copy receives a numbered name and
    // the earlier file is kept.
    EXPECT_TRUE(QFile::exists(p("pb-lidos/a-2.log")));

    // A send the server refuses moves nothing.
    QFile::copy(p("pb-lidos/a.log"), p("pb/b.log"));
    // This message never went through a login, so the server has no session for it.
    TRpcMessage estranha;
    EXPECT_THROW(TNoServidor<TPlayboxImportacao>(estranha, *channel, p("pb"), p("pb-lidos")).Executar(), EError);
    EXPECT_TRUE(QFile::exists(p("pb/b.log")));
}

// Stores one category through its data module, then reads a two-song schedule in which both songs
// belong to that category and one has no file.
TEST_F(PlayoutAdaptadoresTest, KLCategoriesAndTheExportScheduleJoinedWithThem)
{
    TDMKLCategoria dm;
    dm.cdsKLCategoria->Open();
    dm.cdsKLCategoria->Append();
    dm.cdsKLCategoria->FieldByName(QStringLiteral("KL_CAT_DESCRICAO")).SetAsString(QStringLiteral("Sertanejo"));
    dm.cdsKLCategoria->FieldByName(QStringLiteral("KL_CAT_CAMINHO")).SetAsString(QStringLiteral("D:\\KL\\Sertanejo"));
    dm.cdsKLCategoria->Post();
    // Post only completes the row in the local dataset; this call sends it to the server. The test
    // never sets the code, and reads it back afterwards.
    dm.ApplyUpdates(0);
    const QString codigo = dm.cdsKLCategoria->FieldByName(QStringLiteral("KL_CAT_CODIGO")).AsString();
    // A second module starts without the first one's rows, so the path it returns has come from
    // the server. An unknown code gives no value at all, which differs from an empty path.
    TDMKLCategoria outro;
    EXPECT_EQ(outro.Caminho(codigo), std::optional<QString>(QStringLiteral("D:\\KL\\Sertanejo")));
    EXPECT_EQ(outro.Caminho(QStringLiteral("{nenhuma}")), std::nullopt);

    const QDateTime agora = QDateTime::currentDateTime();
    const QDate dia(2026, 12, 20);
    TSqlQuery::exec(server->database(),
                    QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E}', 'Moda')"));
    for (const auto &[id, arquivo] : {std::pair{"{S1}", "s1.mp3"}, {"{S2}", ""}})
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO, ARQUIVO, ESTILO,"
                " KL_CAT_CODIGO) VALUES (?, ?, 'Dupla', ?, ?, 200, ?, '{E}', ?)"),
            {QString::fromLatin1(id), companyId, QString::fromLatin1(id).mid(1, 2), agora, QString::fromLatin1(arquivo),
             codigo});
    // Values in a braced list are evaluated from left to right, so the increment in the first one
    // is already visible to the position further along: {P1} gets position 1 and {P2} gets 2.
    int posicao = 0;
    for (const char *musica : {"{S1}", "{S2}"})
        TSqlQuery::exec(
            server->database(),
            QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID)"
                           " VALUES (?, ?, ?, 9, ?, 'M', ?)"),
            {QStringLiteral("{P%1}").arg(++posicao), companyId, QDateTime(dia, QTime(0, 0)), posicao,
             QString::fromLatin1(musica)});
    // The company is the session's whatever the client sends.
    GetParamManager().SetCompanyID(QStringLiteral("{outra}"));
    TDMExportacaoKL leitura;
    leitura.Abrir(dia);
    // The company is put back once the schedule is loaded; the checks below work on rows already
    // read.
    GetParamManager().SetCompanyID(companyId);
    TQueryDataSet &ds = *leitura.cdsExportacao;
    // The song without a file is reported by hour, artist and name, yet it remains in the
    // schedule, as the count of two and the empty ARQUIVO of the second row show.
    EXPECT_EQ(leitura.SongsSemArquivo(), QStringList{QStringLiteral(" - Sem Arquivo: Hora 9 - Dupla - S2")});
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("s1.mp3"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KL_CAT_CAMINHO")).AsString(), QStringLiteral("D:\\KL\\Sertanejo"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ESTILO")).AsString(), QStringLiteral("Moda"));
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ARQUIVO")).AsString(), QString());
}
