// The road to air and back through the real providers, on SQLite and (scripts/test-server-pg)
// PostgreSQL: vignettes and fillers stored in the session's company, a day of commercial and
// music schedule merged and written as an M3U playlist into every destination folder with
// history copies, the run log stored and listed with the export state of the coming days, and
// the broadcast logs stored once however often they are sent.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "comercial/CalhauData.h"
#include "comercial/ListaBreakData.h"
#include "comercial/LogExportacaoData.h"
#include "comercial/ProgComCalhau.h"
#include "comercial/ProgComData.h"
#include "comercial/ProgramacaoBO.h"
#include "comercial/VinhetaData.h"
#include "ui/main/LogExportacaoPendenteData.h"
#include "integracao/ImportaIrradiacao.h"
#include "integracao/m3u/M3UExportacao.h"
#include "integracao/IntegracaoArea.h"

#include "playout/ArquivoTextoPlayout.h"

#include "core/Abort.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "core/TimeFormat.h"
#include "data/DataPacket.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcProxy.h"
#include "rpc/RpcServer.h"
#include "server/Database.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QMutex>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <limits>
#include <memory>

namespace exportacaoteste {

// Drives the client's data modules, the playlist exporter and the broadcast-log importer against a
// server in the same process, reached through a local RPC channel. The fixture logs a user in,
// makes its remote provider the default of the data modules and seeds the tables, while sql and
// scalar go past the services to the database itself. Export tests build a day with programarDia
// and then merge and write it; import tests send batches to ComercialService, sometimes through a
// wrapper that delays, records or refuses calls. The session lives in the fixture's message, so
// calls made with another message do not share its login.
const QDate Dia = QDate::currentDate().addDays(1);

// A file that cannot be opened gives a marker text instead of empty bytes, so a failed comparison
// tells a missing file from an empty one.
QByteArray exportacaoLer(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Replaces whatever the file held. It returns void because ASSERT_TRUE leaves the function with a
// plain return.
void exportacaoEscrever(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace exportacaoteste

using namespace exportacaoteste;

class ExportacaoTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The SQL helper is shared beyond a single test: one already installed is kept, and the
        // SQL Server flavour is installed just when asking for it raises.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        // With one unit per second a time of day turns into its count of seconds, 10:00 into
        // 36000, which keeps the break times below easy to follow.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        // The login below names module 2, which is in this user's list. The last import tests rely
        // on that when they compare this user with one who has another module.
        makeUser(QStringLiteral("lia"), QStringLiteral("l1a"), companyId, {1, 2, 19});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("lia"), QStringLiteral("l1a"), 2, clientVersion);
        server->admin().trocarEmpresa(message.clientId(), companyId);
        // Data modules created without a provider of their own, such as TDmVinheta in the tests,
        // work through this one. It has to be in place before seed(), which already opens a data
        // module.
        TCustomDM::SetDefaultProvider(provider.get());
        GetParamManager().SetCompanyID(companyId);
        // The lambda reads lista through this at the time of the call, so it may be set up before
        // seed() fills that field. Names starting with BREAKS_ give the seeded break list, and
        // other names give an empty text.
        ambiente.Parametro = [this](const QString &nome) {
            return QVariant(nome.startsWith(u"BREAKS_") ? lista : QString());
        };
        seed();
    }
    void TearDown() override
    {
        // The default is a bare pointer, so it is cleared before the provider it points to is
        // destroyed.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
        // The provider was built on a reference to the channel and so goes first; the server the
        // channel talks to is torn down last, by the base class.
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }

    // Writes straight to the tables, past the services and their checks, to prepare states without
    // depending on the code under test.
    void sql(const QString &text, const QVariantList &values = {})
    {
        TSqlQuery::exec(server->database(), text, values);
    }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }

    // A client with two materials (one a filler of the company), a song, a program item with its
    // file, and a break list with a network break at 10:00 and one at 11:00.
    void seed()
    {
        const QDateTime agora = QDateTime::currentDateTime();
        sql(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F}', 'Spot 30', 30)"));
        sql(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                           " VALUES ('{C}', 1, 'Padaria Sol', 'Padaria Sol Ltda', ?)"),
            {agora});
        // The characters between the braces give the other values: {M1} becomes the description
        // "Pão M1" and the file m1.mp3, both of which appear again in the expected playlist.
        for (const char *m : {"{M1}", "{M2}"}) {
            sql(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO, ARQUIVO)"
                               " VALUES (?, '{C}', ?, '{F}', 30, ?)"),
                {QString::fromLatin1(m), QStringLiteral("Pão ") + QString::fromLatin1(m).mid(1, 2),
                 QString::fromLatin1(m).mid(1, 2).toLower() + QStringLiteral(".mp3")});
        }
        // {M2} gets no such row on purpose: it is the material the company may not use in the
        // filler test.
        sql(QStringLiteral("INSERT INTO MATERIAL_EMPRESA (MATERIAL_ID, EMPRESA_ID) VALUES ('{M1}', ?)"), {companyId});
        // The CAMINHO 'X' stored here does not reach the playlist: the expected path is built from
        // the exporter's music folder and the file name.
        sql(QStringLiteral(
                "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO, ARQUIVO, CAMINHO)"
                " VALUES ('{S}', ?, 'Elis', 'Águas de Março', ?, 210, '0001.mp3', 'X')"),
            {companyId, agora});
        sql(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{P}', 'Manhã', ?)"),
            {companyId});
        sql(QStringLiteral(
            "INSERT INTO ITENS_PROGRAMA (ITENS_ID, CODIGOPROGRAMA, DESCRICAO) VALUES ('{I}', '{P}', 'Abertura')"));
        sql(QStringLiteral("INSERT INTO ITENS_PROGRAMA_ARQUIVO (ARQUIVOS_ID, CODIGOITEM, ARQUIVO, TEMPO, EMPRESA_ID)"
                           " VALUES ('{IA}', '{I}', 'abertura.mp3', 15, ?)"),
            {companyId});
        // The break list goes through its data module instead of SQL, so the list and its breaks
        // are written the way the client writes them.
        TDmListaBreak dm(ambiente, nullptr);
        dm.cdsListasBreaks->Open();
        dm.cdsListasBreaks->Append();
        dm.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        dm.cdsListasBreaks->Post();
        // The code is already there after Post, before anything has been sent to the server, and
        // the parameters in ambiente hand it out from here on.
        lista = dm.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        // Opened without rows so that the two breaks can be inserted into it.
        dm.cdsBreaksLista->OpenEmpty();
        dm.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(10, 0)), 60, true);
        dm.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(11, 0)), 60, true);
        // One call sends the list and both breaks; anything but 0 errors means the fixture has no
        // usable breaks.
        ASSERT_EQ(dm.ApplyUpdates(0), 0);
    }

    // Adds one row to the music schedule of Dia. The list in extra must hold exactly four values,
    // for MUSICA_ID, ITEM_ID, ARQUIVO_ID and HORARIO in that order, because they complete the ten
    // placeholders. The key comes from hour and position, so (9, 1) gives {PM91} and (10, 1) gives
    // {PM101}.
    void musica(int hora, int posicao, const char *codigo, const QVariantList &extra = {})
    {
        const QString id = QStringLiteral("{PM%1%2}").arg(hora).arg(posicao);
        sql(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, "
                           "ITEM_ID, ARQUIVO_ID,"
                           " HORARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{id, companyId, QDateTime(Dia, QTime(0, 0)), hora, posicao, QString::fromLatin1(codigo)}
                + extra);
    }

    // The day: a song, the program item and the 10:00 break in the music schedule; the filler
    // material in the 10:00 commercial break.
    void programarDia()
    {
        musica(9, 1, "M", {QStringLiteral("{S}"), QVariant(), QVariant(), QVariant()});
        musica(9, 2, "I", {QVariant(), QStringLiteral("{I}"), QStringLiteral("{IA}"), QVariant()});
        // A break row carries no song, item or file, just its time of day, written on 30/12/1899,
        // the zero day of TDateTime.
        musica(10, 1, "B", {QVariant(), QVariant(), QVariant(), QDateTime(QDate(1899, 12, 30), QTime(10, 0))});
        TProgCom dia(Dia, ambiente);
        TProgComData store(ambiente, nullptr);
        // Loading brings in the breaks of the seeded list, so Break(0) is the one at 10:00 and
        // Break(1) the one at 11:00. Without it there would be no break to put the material in.
        store.Carregar(dia);
        auto *ins = new TInsercao;
        ins->MaterialID = QStringLiteral("{M1}");
        ins->Tempo = 30;
        dia.Break(0).AdicionarNovaInsercao(ins, -1);
        store.Salvar(dia);
    }

    std::unique_ptr<TRpcLocalChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;
    TRpcMessage message;
    TProgComAmbiente ambiente;
    QString lista;
};

TEST_F(ExportacaoTest, VignettesAndFillersStayInTheSessionsCompany)
{
    TDmVinheta vinhetas;
    vinhetas.OpenLookups();
    vinhetas.cdsVinhetas->Append();
    vinhetas.cdsVinhetas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Abre manhã"));
    vinhetas.cdsVinhetas->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("abre.mp3"));
    vinhetas.cdsVinhetas->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(5);
    vinhetas.cdsVinhetas->FieldByName(QStringLiteral("ABRE")).SetAsString(QStringLiteral("1"));
    vinhetas.cdsVinhetas->Post();
    ASSERT_EQ(vinhetas.ApplyUpdates(0), 0);
    // The test never sets EMPRESA_ID, so the company found here was filled in by the code under
    // test.
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMPRESA_ID FROM VINHETAS")).toString().trimmed(), companyId);
    // A second data module reads the vignette back from the server, not from the rows the first
    // one still holds.
    TDmVinheta relida;
    relida.OpenLookups();
    // The vignette was marked in ABRE and nowhere else, so asking for kind A finds it while kind
    // F, just below, finds nothing.
    const QString codigo = relida.ObterVinheta(u'A', Dia, QStringLiteral("1000"));
    EXPECT_FALSE(codigo.isEmpty());
    EXPECT_TRUE(relida.ObterVinheta(u'F', Dia, QStringLiteral("1000")).isEmpty());

    TDmCalhau calhaus;
    // Gives the number of errors. A refusal that arrives as an exception counts as 1, and the
    // pending row is then dropped so that it is not sent again with the next attempt.
    const auto novo = [&calhaus](const char *material, const char *tema) {
        calhaus.cdsCalhau->Append();
        calhaus.cdsCalhau->FieldByName(QStringLiteral("MATERIAL_ID")).SetAsString(QString::fromLatin1(material));
        calhaus.cdsCalhau->FieldByName(QStringLiteral("TEMA")).SetAsString(QString::fromLatin1(tema));
        calhaus.cdsCalhau->Post();
        try {
            return calhaus.ApplyUpdates(0);
        } catch (const EError &) {
            calhaus.cdsCalhau->CancelUpdates();
            return 1;
        }
    };
    calhaus.CarregarCalhaus(Dia);
    EXPECT_EQ(novo("{M1}", "Pão"), 0);
    // A material the company may not use, and the same material twice, are refused.
    EXPECT_GT(novo("{M2}", "Pão"), 0);
    EXPECT_GT(novo("{M1}", "Outro"), 0);
    // Reloading replaces the local rows with what the server holds, which is the first filler
    // alone.
    calhaus.CarregarCalhaus(Dia);
    const std::vector<TCalhau> lidos = calhaus.Calhaus();
    ASSERT_EQ(lidos.size(), 1u);
    // Only the material and the theme were entered, so the duration, the file and the client's
    // name must come from the records the material points to.
    EXPECT_EQ(lidos[0].Tempo, 30);
    EXPECT_EQ(lidos[0].Arquivo, QStringLiteral("m1.mp3"));
    EXPECT_EQ(lidos[0].Cliente, QStringLiteral("Padaria Sol"));
    calhaus.OpenLookups();
    // "Outro" was refused together with its filler, which leaves "Pão" as the one theme.
    EXPECT_EQ(calhaus.cdsTemasCalhau->RecordCount(), 1);
}

TEST_F(ExportacaoTest, AFillersThemeComesBackWithTheDaySoASecondRunAddsNoFillerOfThatTheme)
{
    TDmCalhau calhaus;
    // The fillers are loaded before the append, as the dataset must be open to take a new row.
    calhaus.CarregarCalhaus(Dia);
    calhaus.cdsCalhau->Append();
    calhaus.cdsCalhau->FieldByName(QStringLiteral("MATERIAL_ID")).SetAsString(QStringLiteral("{M1}"));
    calhaus.cdsCalhau->FieldByName(QStringLiteral("TEMA")).SetAsString(QStringLiteral("Pão"));
    calhaus.cdsCalhau->Post();
    ASSERT_EQ(calhaus.ApplyUpdates(0), 0);
    // The filler of theme "Pão" placed by hand in the 10:00 break, saved; then read back.
    programarDia();
    // A new day object is filled from the server, so nothing set in memory by programarDia can
    // answer the checks below.
    TProgComData store(ambiente, nullptr);
    TProgCom dia(Dia, ambiente);
    store.Carregar(dia);
    ASSERT_EQ(dia.Break(0).Insercoes().Count(), 1);
    // programarDia gave the insertion a material and a duration but no theme, so the theme is
    // found again while the day is loaded.
    EXPECT_EQ(dia.Break(0).Insercoes()[0]->CalhauTema, QStringLiteral("Pão"));
    EXPECT_EQ(dia.Break(1).Insercoes().Count(), 0);
    // Another filler of the theme (another material) may not join the reloaded 10:00 break.
    std::vector<TCalhau> outros(1);
    // This filler exists in memory alone. It shares the theme of the saved one but not its
    // material, so the theme is what the two have in common.
    outros[0].MaterialID = QStringLiteral("{M2}");
    outros[0].Tema = QStringLiteral("Pão");
    outros[0].Tempo = 10;
    // The function passed in answers 0 at each call, which keeps the placement repeatable.
    TProgComCalhau::ProgramarCalhaus(dia, outros, [](int) { return 0; });
    EXPECT_EQ(dia.Break(0).Insercoes().Count(), 1);
    // The filler does enter the 11:00 break, which shows it was usable and was kept out of the
    // 10:00 break for a reason of that break.
    ASSERT_EQ(dia.Break(1).Insercoes().Count(), 1);
    EXPECT_EQ(dia.Break(1).Insercoes()[0]->MaterialID, QStringLiteral("{M2}"));
}

TEST_F(ExportacaoTest, TheDayIsWrittenToEveryFolderWithHistoryAndItsLogStored)
{
    programarDia();
    TProgramacao prog(ambiente);
    prog.SetData(Dia);
    TProgramacaoDAO().Carregar(prog);
    // The three items are the song, the program item and the 10:00 break. The 11:00 break has no
    // row in the music schedule, which is what the log line checked further down reports.
    ASSERT_EQ(prog.Items().size(), 3u);

    QTemporaryDir dir;
    // An ordinary file stands where the first destination expects a folder, so arquivo/nada cannot
    // be created whatever rights the test runs with.
    const QString bloqueio = dir.filePath(QStringLiteral("arquivo"));
    exportacaoEscrever(bloqueio, "x");
    const QString destino = dir.filePath(QStringLiteral("destino"));
    ASSERT_TRUE(QDir().mkpath(destino));
    const QString nome = TM3UExportacao::NomeArquivo(Dia);
    // Removes the four characters of ".m3u" to get the stem that the history copies share.
    const QString base = nome.left(nome.size() - 4);
    // The playlist's own name and the history number 2 are both taken beforehand, so the exporter
    // has to find the next free number.
    exportacaoEscrever(destino + u'/' + nome, "antigo");
    exportacaoEscrever(destino + u'/' + base + QStringLiteral("-2.m3u"), "mais antigo");

    TM3UExportacao exp;
    exp.SetProg(&prog);
    // Destinations are separated by commas. The one that fails comes first, to show that the run
    // still goes on to the next.
    exp.PastasDestino = bloqueio + QStringLiteral("/nada,") + destino;
    // The three folders differ on purpose: backslashes without a final one, slashes with a final
    // one, and slashes without. The expected playlist has exactly one separator of the right kind
    // in each path.
    exp.FCaminhoMusicas = QStringLiteral("C:\\Musicas");
    exp.FCaminhoItens = QStringLiteral("/itens/");
    exp.FCaminhoComerciais = QStringLiteral("/com");
    exp.ManterHistoricoExportacao = [] { return true; };
    // The block on a missing music schedule is on, yet the run proceeds because this day has one.
    exp.BloquearSemMusical = [] { return true; };
    // Automatic fillers are left out, so the 10:00 break holds just the insertion placed by
    // programarDia.
    exp.ProgramarCalhaus = [](TProgramacao &) {};
    // The log goes through the real data module, which creates the row that is read back after the
    // run.
    exp.GravarLog = [](const QDate &dia, const QString &texto) { TDmLogExportacao().Adicionar(dia, texto); };
    exp.Executar();

    // The playlist is compared byte by byte: CRLF line ends and one byte per accented letter, as
    // in Latin-1, where \xC1 is Á, \xE7 is ç and \xE3 is ã. A hexadecimal escape takes in all
    // hexadecimal digits that follow, so a text where a letter from a to f comes next must be
    // split into two literals.
    const QByteArray esperado = QByteArray("#EXTM3U\r\n"
                                           "#EXTINF:0,Elis - \xC1guas de Mar\xE7o\r\n"
                                           "C:\\Musicas\\0001.mp3\r\n"
                                           "#EXTINF:0,Manh\xE3 - Abertura\r\n"
                                           "/itens/abertura.mp3\r\n"
                                           "#EXTINF:0,Padaria Sol - P\xE3o M1\r\n"
                                           "/com/m1.mp3\r\n");
    EXPECT_EQ(exportacaoLer(destino + u'/' + nome), esperado);
    // The previous playlist moved to number 3, as 2 was taken, and the older copy kept its
    // content.
    EXPECT_EQ(exportacaoLer(destino + u'/' + base + QStringLiteral("-3.m3u")), QByteArray("antigo"));
    EXPECT_EQ(exportacaoLer(destino + u'/' + base + QStringLiteral("-2.m3u")), QByteArray("mais antigo"));
    const QStringList log = exp.Log;
    // indexOf gives -1 when no line matches, which the check for at least 0 catches. The later
    // check that salvo is greater than erro then covers both the presence and the order of the
    // success line.
    const int erro =
        int(log.indexOf(QRegularExpression(QStringLiteral("^Erro ao salvar .*nada/") + nome + QStringLiteral(":.*"))));
    const int salvo = int(log.indexOf(QStringLiteral("Salvo: ") + destino + u'/' + nome));
    EXPECT_GE(erro, 0) << log.join(u'\n').toStdString();
    EXPECT_GT(salvo, erro);
    // One folder failed: the run ends with an error line, not the success line.
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Erro: "))) << log.last().toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(
        QStringLiteral("- Break na programação Comercial não encontrado na programação Musical: 11:00")));

    TDmLogExportacao consulta;
    consulta.Abrir(Dia);
    ASSERT_EQ(consulta.cds->RecordCount(), 1);
    // The stored text is the whole log with its lines joined by CRLF, so a change of separator or
    // a line added after storing would show here.
    EXPECT_EQ(consulta.cds->FieldByName(QStringLiteral("LOG")).AsString(), log.join(QStringLiteral("\r\n")));
    // The name belongs to the logged-in user; the call that stored the log passed just the day and
    // the text.
    EXPECT_EQ(consulta.cds->FieldByName(QStringLiteral("NOMECOMPLETO")).AsString(), QStringLiteral("lia Silva"));
    EXPECT_EQ(consulta.cds->FieldByName(QStringLiteral("DATA_PROGRAMACAO")).AsDateTime().date(), Dia);

    // The day's state: exported (with an error in its log) after its last change.
    TParams params;
    // Reads the provider directly first, to check the number of rows before the data module
    // interprets them.
    const TColumnStore pendente = TDataPacket::decode(
        server->providers()
            .getRecords(message.clientId(), QStringLiteral("dspLogExportacaoPendente"), params, QString())
            .packet);
    ASSERT_EQ(pendente.rowCount(), 1);
    TDmLogExportacaoPendente estado;
    estado.Abrir();
    // The export is newer than the last change, but the failed folder left an error in its log,
    // and that decides the state.
    EXPECT_EQ(estado.SituacaoDoDia(Dia), SituacaoExportacaoComErro);
}

TEST_F(ExportacaoTest, AProgramItemWithoutAFileGetsOneChosenAndStoredWithTheDay)
{
    // The third value, ARQUIVO_ID, is null: the schedule names the program item but not which of
    // its files to play.
    musica(8, 1, "I", {QVariant(), QStringLiteral("{I}"), QVariant(), QVariant()});
    TProgMus mus(Dia);
    TProgMusDAO().Carregar(mus);
    ASSERT_EQ(mus.Items.size(), 1u);
    // The cast gives null for an item of another kind, so the check below also confirms that the
    // row was read as a program item.
    const auto *item = dynamic_cast<const TItemPrograma *>(mus.Items[0]->Item);
    ASSERT_NE(item, nullptr);
    // The item has one file, {IA}, so the choice has a single possible outcome.
    EXPECT_EQ(item->Arquivo, QStringLiteral("abertura.mp3"));
    EXPECT_EQ(item->Programa, QStringLiteral("Manhã"));
    // Loading the day writes the chosen file back to its row, so loading is not a pure read here
    // and later loads find the file already set.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ARQUIVO_ID FROM PROGRAMACAO_MUSICAL WHERE HORA = 8")).toString().trimmed(),
              QStringLiteral("{IA}"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AUTOMATICO FROM PROGRAMACAO_MUSICAL WHERE HORA = 8")).toString(),
              QStringLiteral("1"));
}

TEST_F(ExportacaoTest, ThePendingStateFollowsChangesAndExports)
{
    // A new data module is opened at each call so that the state comes from the server. The marker
    // text separates a day without a row from a day whose state is empty, which is how an
    // up-to-date export reads.
    const auto situacao = [] {
        TDmLogExportacaoPendente estado;
        estado.Abrir();
        return estado.cds->RecordCount() == 0 ? QStringLiteral("<sem linha>") : estado.SituacaoDoDia(Dia);
    };
    EXPECT_EQ(situacao(), QStringLiteral("<sem linha>"));
    programarDia();
    EXPECT_EQ(situacao(), SituacaoNenhumaExportacao);
    // The state depends on which came last, the change or the export. The pause gives the two
    // clearly different moments, as does the one after the export.
    QThread::msleep(20);
    // This log reports success, so the state becomes empty and not the one for an export with
    // errors.
    TDmLogExportacao().Adicionar(Dia, QStringLiteral("Exportação concluída."));
    EXPECT_EQ(situacao(), QString());
    QThread::msleep(20);
    TProgCom dia(Dia, ambiente);
    TProgComData store(ambiente, nullptr);
    store.Carregar(dia);
    // Taking an insertion out and saving counts as a change to the day, which makes the earlier
    // export outdated.
    dia.ExcluirInsercao(dia.Break(0).Insercoes()[0]);
    store.Salvar(dia);
    EXPECT_EQ(situacao(), SituacaoExportacaoDesatualizada);
}

TEST_F(ExportacaoTest, TheRunsRefusalsEndTheLogAndAreStored)
{
    TProgramacao prog(ambiente);
    prog.SetData(Dia);
    // Nothing was loaded for the day, so the merged schedule is empty and the runs below are
    // stopped by their settings, not by their content.
    prog.Mesclar();
    QStringList gravados;
    // Runs one export with harmless defaults. preparar is called last so that a case can override
    // them, and the EAbort of a cancelled run is swallowed while any other exception fails the
    // test. The log is returned in both cases.
    const auto executar = [&](const std::function<void(TM3UExportacao &)> &preparar) {
        TM3UExportacao exp;
        exp.SetProg(&prog);
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        exp.GravarLog = [&gravados](const QDate &, const QString &texto) { gravados << texto; };
        preparar(exp);
        try {
            exp.Executar();
        } catch (const EAbort &) {
        }
        return exp.Log;
    };
    QStringList log = executar([](TM3UExportacao &e) { e.PastasDestino.clear(); });
    // This refusal comes late, when the saving has already started, so the last two lines are
    // compared and not the whole log.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("Salvando arquivos..."),
                                                    QStringLiteral("Erro: Pastas de destino não definidas!")}));
    log = executar([](TM3UExportacao &e) { e.ExportarMusical = e.ExportarComercial = false; });
    // Here the whole log is compared: the refusal comes before any other line is written.
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("Erro: Você precisa selecionar programação Musical e/ou Comercial para exportar!"),
                     QStringLiteral("Exportação cancelada!")}));
    // Both refused runs handed over their log, one text per run.
    ASSERT_EQ(gravados.size(), 2);
    EXPECT_TRUE(gravados[1].endsWith(QStringLiteral("Exportação cancelada!")));
    // The block on a missing music schedule cancels the run too.
    log = executar([](TM3UExportacao &e) { e.BloquearSemMusical = [] { return true; }; });
    EXPECT_EQ(log.last(), QStringLiteral("Exportação cancelada!"));
}

namespace {

// The broadcast-log text importer over the test's own message and channel.
class TImportadorDeTeste : public TImportaIrradiacaoTexto
{
public:
    // The importer gets a copy of the message, with the session it holds at that moment, while the
    // channel is borrowed and must outlive the importer. Waiting is replaced by a function that
    // returns at once, so tests do not sleep between checks.
    TImportadorDeTeste(const QString &pasta, TRpcMessage &m, TRpcChannel &c) : TImportaIrradiacaoTexto(pasta)
    {
        ROMessage = std::make_shared<TRpcMessage>(m.copy());
        ROChannel = &c;
        Esperar = [](int) {};
    }
};

} // namespace

TEST_F(ExportacaoTest, AiredRecordsAreStoredOnceAndFilesMovedOnlyAfterTheServerStoredThem)
{
    QTemporaryDir dir;
    // Two records followed by an empty line, which must neither count as a record nor send the
    // file to the error folder.
    exportacaoEscrever(dir.filePath(QStringLiteral("a.log")),
                       "17/12/2026 10:00:05;m1.mp3\r\n17/12/2026 10:00:35;vinheta.mp3\r\n\r\n");
    exportacaoEscrever(dir.filePath(QStringLiteral("b.log")), "17/12/2026 11:00:00;m1.mp3\r\n");
    // One good line and one that is no record: the whole file counts as bad, so ok.mp3 is not
    // among the three records sent.
    exportacaoEscrever(dir.filePath(QStringLiteral("ruim.log")),
                       "17/12/2026 11:00:00;ok.mp3\r\nisto nao e um registro\r\n");
    const auto contar = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(); };

    // A send the server refuses (no session) moves nothing.
    TRpcMessage estranha;
    {
        // The message has never logged in. The block ends this importer before the next one starts
        // on the same folder.
        TImportadorDeTeste imp(dir.path(), estranha, *channel);
        EXPECT_THROW(imp.Executar(), EError);
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.log"))));
        EXPECT_EQ(contar(), 0);
    }
    TImportadorDeTeste imp(dir.path(), message, *channel);
    imp.TamanhoLote = 2; // three records in two calls
    imp.Executar();
    EXPECT_EQ(contar(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.log"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("processados/a.log"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("erros/ruim.log"))));
    EXPECT_TRUE(imp.Rastro.contains(QStringLiteral("Enviando 3 registros para servidor")));
    // m1.mp3 aired at 10:00:05 in a.log and at 11:00:00 in b.log: the same name at two moments
    // makes two rows, both in the session's company.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ? AND ARQUIVO = 'm1.mp3'"),
                     {companyId})
                  .toInt(),
              2);
    // The moment is stored as every other moment of the database, so a bound date-time finds it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE DATAHORA = ? AND ARQUIVO = 'vinheta.mp3'"),
                     {QDateTime(QDate(2026, 12, 17), QTime(10, 0, 35))})
                  .toInt(),
              1);

    // The same logs again: nothing stored twice.
    QDir().mkpath(dir.filePath(QStringLiteral("de novo")));
    // The copy sits in a new folder, so the importer sees a new file, and what keeps the count at
    // 3 is the server's recognition of the records.
    QFile::copy(dir.filePath(QStringLiteral("processados/a.log")), dir.filePath(QStringLiteral("de novo/a.log")));
    TImportadorDeTeste outra(dir.filePath(QStringLiteral("de novo")), message, *channel);
    outra.Executar();
    EXPECT_EQ(contar(), 3);

    // Nothing to send: no call, the clean-up still runs.
    TImportadorDeTeste vazio(dir.filePath(QStringLiteral("de novo")), message, *channel);
    // The previous run has already moved a.log out of this folder, so there is nothing left to
    // read.
    vazio.Executar();
    EXPECT_TRUE(vazio.Rastro.contains(QStringLiteral("Nada para enviar")));
}

namespace {

// The commercial service with a slow ImportarIrradicao.
class TServicoLento : public IRpcService
{
public:
    explicit TServicoLento(std::shared_ptr<IRpcService> inner) : m_inner(std::move(inner)) {}
    void invoke(TRpcCall &call) override
    {
        // The delay of 600 ms is well over the 100 ms limit set in the test. Other operations pass
        // straight on to the wrapped service.
        if (call.operation() == u"ImportarIrradicao")
            QThread::msleep(600);
        m_inner->invoke(call);
    }

private:
    std::shared_ptr<IRpcService> m_inner;
};

} // namespace

TEST_F(ExportacaoTest, AServerThatDoesNotAnswerInTimeLeavesTheLogsWhereTheyWere)
{
    // The service now registered is fetched first and becomes the inner one, so the slow wrapper
    // takes its name while still doing the real work.
    server->rpc().registerService(
        kNevra, QStringLiteral("ComercialService"),
        std::make_shared<TServicoLento>(server->rpc().service(kNevra, QStringLiteral("ComercialService"))));
    QTemporaryDir dir;
    exportacaoEscrever(dir.filePath(QStringLiteral("a.log")), "17/12/2026 10:00:05;m1.mp3\r\n");
    TImportadorDeTeste imp(dir.path(), message, *channel);
    // The client gives up after 100 ms, checking at intervals of 20 ms, long before the server's
    // 600 ms are over.
    imp.LimiteEsperaMs = 100;
    imp.IntervaloEsperaMs = 20;
    // The test importer's wait returns at once; here a real sleep is put back so that the time
    // limit is measured against actual time.
    imp.Esperar = [](int ms) { QThread::msleep(ulong(ms)); };
    EXPECT_THROW(imp.Executar(), EExpectedError);
    EXPECT_TRUE(imp.Rastro.contains(QStringLiteral("Aguardando processamento pelo servidor")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.log"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("processados/a.log"))));
    // The client has given up but the call still runs in the server. Waiting for it keeps the
    // database and the services alive until it ends, before the tear-down removes them.
    server->rpc().waitForDone();
}

namespace {

// The commercial service noting the file names of every ImportarIrradicao call in the order the
// calls arrive, and refusing the call numbered `recusar` (from 1; 0: none).
class TServicoQueAnota : public IRpcService
{
public:
    TServicoQueAnota(std::shared_ptr<IRpcService> inner, int recusar) : m_inner(std::move(inner)), m_recusar(recusar) {}
    void invoke(TRpcCall &call) override
    {
        if (call.operation() == u"ImportarIrradicao") {
            QStringList nomes;
            // Decodes the records from the call's parameters in the way they travel, so the notes
            // show what was received and in what order.
            for (const QCborValue &v : call.in().param(QStringLiteral("Registros")).value().toArray()) {
                TRegistroIrradiacao r;
                r.fromCbor(v.toMap());
                nomes << r.Arquivo;
            }
            // Calls may arrive on other threads than the one reading the notes. The lock ends with
            // this block, so it is not held while the wrapped service works.
            QMutexLocker lock(&m_mutex);
            // The batch is noted before it may be refused, so the refused one is also in the list
            // that recebidos returns.
            lotes << nomes.join(u',');
            if (int(lotes.size()) == m_recusar)
                throw EExpectedError(QStringLiteral("Lote recusado"));
        }
        m_inner->invoke(call);
    }
    // Returns a copy taken under the lock; the mutex is mutable because this method is const.
    QStringList recebidos() const
    {
        QMutexLocker lock(&m_mutex);
        return lotes;
    }

private:
    std::shared_ptr<IRpcService> m_inner;
    const int m_recusar;
    mutable QMutex m_mutex;
    QStringList lotes;
};

} // namespace

// The batches go while the logs are still read: the server gets them one after another in the
// order of the files and their lines, batches crossing from one file to the next. A batch the
// server refuses midway stops the sending; the run raises and moves no file, and the next run
// sends everything again, stored once.
TEST_F(ExportacaoTest, BatchesSentWhileReadingKeepTheirOrderAndAFailedOneMovesNothing)
{
    QTemporaryDir dir;
    QStringList esperados;
    QStringList nomes;
    for (const char letra : {'a', 'b', 'c', 'd'}) {
        QByteArray texto;
        for (int i = 1; i <= 3; ++i) {
            const QString nome = QStringLiteral("%1%2.mp3").arg(QLatin1Char(letra)).arg(i);
            // The letter sets the hour and the number the second: a2.mp3 is at 10:00:02 and d3.mp3
            // at 13:00:03. No two of the twelve records are alike, so none is dropped as repeated.
            texto += QStringLiteral("17/12/2026 %1:00:0%2;").arg(10 + letra - 'a').arg(i).toLatin1() + nome.toLatin1()
                     + "\r\n";
            nomes << nome;
        }
        exportacaoEscrever(dir.filePath(QStringLiteral("%1.log").arg(QLatin1Char(letra))), texto);
    }
    // Twelve names in pairs make six batches: a1,a2, then a3,b1, then b2,b3, and so on. The second
    // one crosses from a.log to b.log.
    for (qsizetype i = 0; i < nomes.size(); i += 2)
        esperados << nomes.mid(i, 2).join(u',');
    // The original service is kept so that both runs wrap it directly, not the wrapper of the run
    // before, and so that it can be registered again at the end.
    const std::shared_ptr<IRpcService> comercial = server->rpc().service(kNevra, QStringLiteral("ComercialService"));
    const auto importar = [&](int recusar) {
        auto anota = std::make_shared<TServicoQueAnota>(comercial, recusar);
        server->rpc().registerService(kNevra, QStringLiteral("ComercialService"), anota);
        TImportadorDeTeste imp(dir.path(), message, *channel);
        imp.TamanhoLote = 2;
        imp.LotesEmVoo = 2;
        bool falhou = false;
        try {
            imp.Executar();
        } catch (const EError &e) {
            falhou = true;
            EXPECT_TRUE(e.message().contains(QStringLiteral("Lote recusado"))) << e.message().toStdString();
        }
        // A run without a refusal must end normally, and one with a refusal must raise.
        EXPECT_EQ(falhou, recusar > 0);
        // All twelve records are counted in the failed run too, although just part of them had
        // been sent when it stopped.
        EXPECT_TRUE(imp.Rastro.contains(QStringLiteral("Enviando 12 registros para servidor")));
        EXPECT_EQ(imp.Rastro.contains(QStringLiteral("Processamento dos registros finalizado")), !falhou);
        return anota->recebidos();
    };
    const auto contar = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(); };

    // The third batch refused: nothing after it was sent, the first two were stored.
    EXPECT_EQ(importar(3), esperados.mid(0, 3));
    // Two accepted batches of two records make four rows; the refused third added none.
    EXPECT_EQ(contar(), 4);
    for (const char *arquivo : {"a.log", "b.log", "c.log", "d.log"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(arquivo)))) << arquivo;
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("processados"))).exists());

    EXPECT_EQ(importar(0), esperados);
    // The four rows from the failed run were sent again with the rest, and the total is still
    // twelve.
    EXPECT_EQ(contar(), 12);
    for (const char *arquivo : {"a.log", "b.log", "c.log", "d.log"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("processados/") + QString::fromLatin1(arquivo))))
            << arquivo;
    server->rpc().registerService(kNevra, QStringLiteral("ComercialService"), comercial);
}

TEST_F(ExportacaoTest, ABatchOverTheLimitIsRefusedWhole)
{
    auto comercial = CoComercialService::Create(message, *channel);
    TRegistroIrradicaoArray registros;
    // The loop runs to the limit inclusive, so the batch has exactly one record too many. The
    // names all differ, so it cannot shrink back under the limit as repeated records.
    for (int i = 0; i <= IntegracaoLimites::RegistrosPorChamada; ++i) {
        TRegistroIrradiacao *r = registros.Add();
        r->Arquivo = QStringLiteral("a%1.mp3").arg(i);
        r->DataHora = TDateTime::now();
    }
    EXPECT_THROW(comercial->ImportarIrradicao(registros), EError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(), 0);
}

// A record without a moment, or with one no calendar holds, refuses its batch whole, naming the
// record and the reason: before, it was stored as 30/12/1899 or failed in the engine.
TEST_F(ExportacaoTest, ARecordWithAnImpossibleMomentRefusesItsBatchWhole)
{
    auto comercial = CoComercialService::Create(message, *channel);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Besides the values that are no number or are infinite, the cases take the first day after
    // 31/12/9999 and the day before 01/01/0001, just outside both ends of the calendar.
    const struct
    {
        double value;
        const char *reason;
    } cases[] = {
        {nan, "inválida"},
        {inf, "inválida"},
        {-inf, "inválida"},
        {TDateTime::fromDate(QDate(9999, 12, 31)).value() + 1, "fora dos anos"},
        {TDateTime::fromDate(QDate(1, 1, 1)).value() - 1, "fora dos anos"},
    };
    for (const auto &c : cases) {
        TRegistroIrradicaoArray registros;
        // A good record goes first, so the message has to name number 2, counted from 1, and the
        // good one must not be stored either.
        for (const double value : {TDateTime::now().value(), c.value}) {
            TRegistroIrradiacao *r = registros.Add();
            // Count already includes the record just added, so the names are m1.mp3 and m2.mp3.
            r->Arquivo = QStringLiteral("m%1.mp3").arg(registros.Count());
            r->DataHora = TDateTime(value);
        }
        try {
            comercial->ImportarIrradicao(registros);
            ADD_FAILURE() << c.value << ": stored";
        } catch (const EError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Registro 2 (m2.mp3)"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }
    }
    // No moment at all, as another writer of the call may send it.
    TRpcParams in;
    // The parameters are built by hand so that the second record can lack the DataHora key
    // altogether, instead of holding a bad value in it.
    in.add(QStringLiteral("Registros"),
           QCborValue(QCborArray{QCborMap{{QStringLiteral("Arquivo"), QStringLiteral("m1.mp3")},
                                          {QStringLiteral("DataHora"), RpcValue::fromDateTime(TDateTime::now())}},
                                 QCborMap{{QStringLiteral("Arquivo"), QStringLiteral("m2.mp3")}}}));
    try {
        channel->call(message, kNevra, QStringLiteral("ComercialService"), QStringLiteral("ImportarIrradicao"), in);
        ADD_FAILURE() << "stored without a moment";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Registro 2 (m2.mp3): sem data e hora")))
            << e.message().toStdString();
    }
    // Checked once after all cases: none of the valid first records was stored along with its
    // refused batch.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(), 0);
}

// The playout logs are imported by the commercial and the music modules, with their right.
TEST_F(ExportacaoTest, AnImportNeedsTheRightOfTheModuleThatImports)
{
    makeUser(QStringLiteral("ivo"), QStringLiteral("1vo"), companyId, {3});
    TRpcLocalChannel outro(server->rpc());
    TRpcMessage mensagem;
    testLogin(outro, mensagem, QStringLiteral("ivo"), QStringLiteral("1vo"), 3, clientVersion);
    // This user is placed in the same company as lia, so the refusal cannot come from a missing
    // company.
    server->admin().trocarEmpresa(mensagem.clientId(), companyId);
    auto comercial = CoComercialService::Create(mensagem, outro);
    TRegistroIrradicaoArray registros;
    TRegistroIrradiacao *r = registros.Add();
    r->Arquivo = QStringLiteral("m1.mp3");
    r->DataHora = TDateTime::now();
    EXPECT_THROW(comercial->ImportarIrradicao(registros), EError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt(), 0);
    // The same records are accepted from lia's session, which shows that the refusal came from the
    // user's module and not from the data.
    auto daLia = CoComercialService::Create(message, *channel);
    EXPECT_TRUE(daLia->ImportarIrradicao(registros)) << "lia, commercial module";
}

TEST_F(ExportacaoTest, ABatchWithRepeatedRecordsStoresEachOnceAndKeepsTheNamesAsSent)
{
    auto comercial = CoComercialService::Create(message, *channel);
    const TDateTime quando = TDateTime::compose(QDate(2026, 12, 17), QTime(10, 0, 5));
    // The name mixes accented letters with a dash that Latin-1 does not have, so a narrower
    // encoding on the way would change it.
    const QString acentuado = QStringLiteral("Canção nº 1 – versão.mp3");
    TRegistroIrradicaoArray registros;
    for (const auto &[arquivo, momento] : std::vector<std::pair<QString, TDateTime>>{
             {acentuado, quando},
             {QStringLiteral("  ") + acentuado + QStringLiteral(" "), quando}, // the same once trimmed
             {QStringLiteral("m1.mp3"), quando},
             {QStringLiteral("m1.mp3"), quando},
             {QStringLiteral("   "), quando}, // no name: skipped
             {QStringLiteral("m1.mp3"), TDateTime::compose(QDate(2026, 12, 17), QTime(10, 0, 6))}}) {
        TRegistroIrradiacao *r = registros.Add();
        r->Arquivo = arquivo;
        r->DataHora = momento;
    }
    // Sent twice, as after a lost answer.
    EXPECT_TRUE(comercial->ImportarIrradicao(registros));
    EXPECT_TRUE(comercial->ImportarIrradicao(registros));
    // Three rows remain of the six records sent twice: the accented name, m1.mp3 at 10:00:05 and
    // m1.mp3 at 10:00:06. One second apart is enough to be another record.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ?"), {companyId}).toInt(), 3);
    // Finding the row by the exact name shows that it was stored trimmed and otherwise unchanged.
    // RECEBIDO_EM is not part of what the client sends here.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT COUNT(*) FROM IRRADIACAO WHERE ARQUIVO = ? AND DATAHORA = ? AND RECEBIDO_EM IS NOT NULL"),
               {acentuado, quando.toDateTime()})
            .toInt(),
        1);
}

// A batch's moments cross days back and forth (one rounds up to the next midnight): each is
// stored as its own day and time.
TEST_F(ExportacaoTest, AiredMomentsOfSeveralDaysKeepEachTheirDay)
{
    const QDate dia(2026, 12, 17);
    // The days run 17, 18, 17, then 18 by rounding, then forty days on, 26/01/2027, so a day kept
    // over from the record before would be wrong. d.mp3 lies 0.4 ms before midnight, which at
    // millisecond precision becomes 00:00 of the 18th.
    const std::vector<std::pair<QString, TDateTime>> casos = {
        {QStringLiteral("a.mp3"), TDateTime::compose(dia, QTime(23, 59, 59, 250))},
        {QStringLiteral("b.mp3"), TDateTime::compose(dia.addDays(1), QTime(0, 0, 1))},
        {QStringLiteral("c.mp3"), TDateTime::compose(dia, QTime(10, 0, 0))},
        {QStringLiteral("d.mp3"), TDateTime(TDateTime::fromDate(dia.addDays(1)).value() - 0.0004 / 86400.0)},
        {QStringLiteral("e.mp3"), TDateTime::compose(dia.addDays(40), QTime(7, 8, 9, 10))},
    };
    TRegistroIrradicaoArray registros;
    for (const auto &[arquivo, quando] : casos) {
        TRegistroIrradiacao *r = registros.Add();
        r->Arquivo = arquivo;
        r->DataHora = quando;
    }
    EXPECT_TRUE(CoComercialService::Create(message, *channel)->ImportarIrradicao(registros));
    for (const auto &[arquivo, quando] : casos)
        EXPECT_EQ(scalar(QStringLiteral("SELECT DATAHORA FROM IRRADIACAO WHERE ARQUIVO = ?"), {arquivo}).toDateTime(),
                  quando.toDateTime())
            << arquivo.toStdString();
    // The loop above takes its expected value from the same conversion as the data, so the rounded
    // case is also compared with a moment written out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATAHORA FROM IRRADIACAO WHERE ARQUIVO = 'd.mp3'")).toDateTime(),
              QDateTime(dia.addDays(1), QTime(0, 0)));
}

namespace exportacaoteste {

// ImportarIrradicao with the parameters as given: a batch encoded some other way than the proxy's.
class TImportacaoCrua : public TRpcProxy
{
public:
    TImportacaoCrua(TRpcMessage &message, TRpcChannel &channel) : TRpcProxy(message, channel, NevraLibrary::LibraryName)
    {}
    // The name chooses which service of the library the call is addressed to.
    QString interfaceName() const override { return QStringLiteral("ComercialService"); }
    // addEncoded takes the bytes as an already encoded value, so the batch reaches the server in
    // the very form the test gave it.
    void Importar(const QByteArray &registros) const
    {
        call(QStringLiteral("ImportarIrradicao"), TRpcParams().addEncoded(QStringLiteral("Registros"), registros));
    }
};

} // namespace exportacaoteste

// A large batch is read straight from its bytes, a small one (and any batch of another shape)
// from the value tree: the three roads store the very same rows (names trimmed and cut at 260
// characters, accented or not; blank names skipped), and a repeated batch stores nothing twice.
TEST_F(ExportacaoTest, EveryRoadOfABatchStoresTheSameRows)
{
    const TDateTime base = TDateTime::compose(QDate(2026, 12, 17), QTime(6, 0, 0));
    const QString longo(300, u'x');
    const QString longoAcentuado = QString(300, u'ç');
    TRegistroIrradicaoArray registros;
    // The 300 records take six shapes of name, 50 of each, and lie one second apart. The moments
    // therefore keep rows apart even where the names become equal.
    for (int i = 0; i < 300; ++i) {
        TRegistroIrradiacao *r = registros.Add();
        switch (i % 6) {
        case 0: r->Arquivo = QStringLiteral("spot%1.mp3").arg(i); break;
        case 1: r->Arquivo = QStringLiteral(" \t spot%1.mp3\r\n").arg(i); break;
        case 2: r->Arquivo = QStringLiteral("  Canção %1 – versão.mp3 ").arg(i); break;
        // The number sits after the 300 letters and is lost in the cut at 260, so these rows share
        // one name and differ by moment alone.
        case 3: r->Arquivo = longo + QString::number(i); break;
        case 4: r->Arquivo = longoAcentuado + QString::number(i); break;
        case 5: r->Arquivo = QStringLiteral(" \t "); break;
        }
        r->DataHora = TDateTime(base.value() + i / 86400.0);
    }
    // Reads the rows in a fixed order so that the lists of two roads can be compared, then empties
    // the table. Without the deletion the next road would find its records already stored and
    // prove nothing.
    const auto linhas = [this] {
        QStringList out;
        TSqlQuery q(server->database(),
                    QStringLiteral("SELECT ARQUIVO, DATAHORA FROM IRRADIACAO ORDER BY DATAHORA, ARQUIVO"));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toDateTime().toString(Qt::ISODateWithMs);
        sql(QStringLiteral("DELETE FROM IRRADIACAO"));
        return out;
    };
    auto comercial = CoComercialService::Create(message, *channel);

    // Straight from the bytes, twice.
    EXPECT_TRUE(comercial->ImportarIrradicao(registros));
    EXPECT_TRUE(comercial->ImportarIrradicao(registros));
    const QStringList direto = linhas();
    // Of the 300 records the 50 with a blank name are skipped, and sending the batch a second time
    // adds none.
    ASSERT_EQ(direto.size(), 250);
    EXPECT_TRUE(direto.contains(QStringLiteral("spot1.mp3|")
                                + TDateTime(base.value() + 1 / 86400.0).toDateTime().toString(Qt::ISODateWithMs)));
    EXPECT_TRUE(direto.contains(longo.left(260) + u'|'
                                + TDateTime(base.value() + 3 / 86400.0).toDateTime().toString(Qt::ISODateWithMs)));
    EXPECT_TRUE(direto.contains(longoAcentuado.left(260) + u'|'
                                + TDateTime(base.value() + 4 / 86400.0).toDateTime().toString(Qt::ISODateWithMs)));

    // In batches too small to be kept as bytes: the value tree.
    for (int inicio = 0; inicio < 300; inicio += 100) {
        // Three batches of 100 carry the same 300 records. They are copied into a new array, so
        // registros stays whole for the last road.
        TRegistroIrradicaoArray parte;
        for (int i = inicio; i < inicio + 100; ++i)
            parte.Add()->Assign(*registros.Items(i));
        EXPECT_TRUE(comercial->ImportarIrradicao(parte));
    }
    EXPECT_EQ(linhas(), direto);

    // A shape the direct reader does not take (an extra key): the value tree.
    QCborArray outro = QCborValue::fromCbor(registros.encoded()).toArray();
    // This batch still has all 300 records, so what sets it apart from the first one is its shape
    // and not a smaller number.
    for (qsizetype i = 0; i < outro.size(); ++i) {
        QCborMap m = outro.at(i).toMap();
        m.insert(QStringLiteral("Extra"), 1);
        // toMap gives a copy, so the changed map has to be put back into the array.
        outro[i] = m;
    }
    TImportacaoCrua(message, *channel).Importar(QCborValue(outro).toCbor());
    EXPECT_EQ(linhas(), direto);
}
