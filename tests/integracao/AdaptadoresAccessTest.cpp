// The adapters of the playout systems kept in Access or SQL Server databases: RA Nevra, RA OnAir,
// RA Vídeo, InfoAudio, InfoAudio 9, AudioPlay, Digiradio, DigiradioOnAir, DigiSpot TV and
// EcoPlayer. Lines byte for byte, the rows of each table built in memory, the readers of their
// logs over tables made here, InfoAudio 9's library over a SQLite stand-in, the settings pages.

#include "../common/FirebirdTeste.h"
#include "../common/TelaTeste.h"
#include "../main/MainTestSupport.h"
#include "MdbReaderTeste.h"

#include "integracao/AdaptadoresAccess.h"
#include "integracao/FrameConfigParametros.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/audioplay/AudioPlayExportacao.h"
#include "integracao/digiradio/DigiradioExportacao.h"
#include "integracao/digispot/DigiSpotExportacao.h"
#include "integracao/ecoplayer/EcoPlayerExportacao.h"
#include "integracao/infoaudio/InfoAudioConfig.h"
#include "integracao/infoaudio/InfoAudioExportacao.h"
#include "integracao/infoaudio/InfoAudioImportacao.h"
#include "integracao/infoaudio/InfoAudioPlayer.h"
#include "integracao/ra/RAExportacao.h"
#include "integracao/ra/RAOnAirConfig.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/AccessBanco.h"
#include "playout/AccessEscritor.h"
#include "playout/MapeamentoCaminhos.h"
#include "playout/ValidadorArquivo.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace adaptadoresaccess {

// Exercises the adapters for playout systems that keep their data in Access, SQL Server or
// Firebird databases, from the exported lines and rows to the logs and song libraries read back.
// Most export tests build a day with TDiaAccess, merge it, run an exporter through the fixture's
// exportar and compare the files, rows or run log. Further down, the same exporters and importers
// work on real Access files made in a temporary folder. The fixture sets the frame rate, the
// parameters and the adapter registry, all shared by the process, so durations must be computed
// after SetUp has run.
const QString Telas = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/");

// Turns a time of day into frames at the rate in force when it is called, 30 per second under the
// fixture: 06:20 is 22800 seconds, so 684000 frames.
std::int64_t aaHora(int h, int m = 0, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// Seconds to frames at the current rate; a song's default 180 seconds become 5400 frames at 30 per
// second.
std::int64_t aaSeg(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

// Returns the raw bytes of the whole file. A file that cannot be opened gives a marker with its
// path instead, so a comparison fails showing which file was absent, and an absent file is not
// taken for an empty one.
std::string aaLer(const QString &caminho)
{
    QFile f(caminho);
    return (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente: ") + caminho.toUtf8() + '>')
        .toStdString();
}

// A day assembled item by item: songs, program items, voice tracks and breaks in order.
class TDiaAccess
{
public:
    // The default day is a Saturday. The dates in the expected names come from it: 150325,
    // 15032025 or PL20250315, depending on the system.
    explicit TDiaAccess(QDate dia = QDate(2025, 3, 15)) { prog.SetData(dia); }

    // Adds a song at the end of the day, under the given hour. The returned reference lets a test
    // change the song further, as long as the day that holds it is alive.
    TMusica &musica(int hora, const QString &arquivo, const QString &nome = QStringLiteral("Canção"),
                    int segundos = 180)
    {
        auto *m = new TMusica;
        m->FArquivo = arquivo;
        m->FNome = nome;
        m->FInterprete = QStringLiteral("Intérprete");
        m->FTempo = aaSeg(segundos);
        item(hora, m);
        return *m;
    }
    TItemPrograma &itemPrograma(int hora, const QString &arquivo)
    {
        auto *p = new TItemPrograma;
        p->Programa = QStringLiteral("Jornal");
        p->Descricao = QStringLiteral("Manchetes");
        p->Arquivo = arquivo;
        p->Tempo = aaSeg(60);
        item(hora, p);
        return *p;
    }
    // Puts a break into the musical day alone, with no commercial break behind it; exporters must
    // cope with such a block having no spots.
    void breakMusical(int hora, int minuto) { item(hora, new TBreakMus(aaHora(hora, minuto))); }
    // A commercial break exists twice: as a TBreakCom in the commercial day, which holds the
    // spots, and as a TBreakMus at the same moment in the musical day, which gives it its place
    // among the songs. Without the second the two days would not match when merged.
    TBreakCom &breakComercial(int hora, int minuto)
    {
        auto bk = std::make_unique<TBreakCom>(prog.Data(), aaHora(hora, minuto), prog.Comercial().Ambiente());
        // Taken before the move, since the unique_ptr is empty afterwards; the object itself stays
        // where it is on the heap.
        TBreakCom &ref = *bk;
        prog.Comercial().AdicionarBreak(std::move(bk));
        item(hora, new TBreakMus(aaHora(hora, minuto)));
        return ref;
    }
    TInsercao &insercao(TBreakCom &bk, const QString &arquivo, const QString &cliente = QStringLiteral("Cliente"),
                        int segundos = 30)
    {
        auto *i = new TInsercao;
        i->Arquivo = arquivo;
        i->Titulo = QStringLiteral("Título");
        i->ClienteNome = cliente;
        i->Tempo = aaSeg(segundos);
        // Position -1 puts the spot at the end, so spots play in the order of the calls.
        bk.AdicionarInsercao(i, -1);
        return *i;
    }
    // Merges the commercial day into the musical one. Call it after the last item or spot has been
    // added. The program is a member of this object, so the reference lives no longer than the
    // TDiaAccess.
    TProgramacao &pronto()
    {
        prog.Mesclar();
        return prog;
    }

    TProgramacao prog;

private:
    void item(int hora, TObservavel *obj)
    {
        auto &itens = prog.Musical().Items;
        // The sequence number is taken before the push and starts at 1. It runs through the whole
        // day and does not restart with the hour.
        itens.push_back(std::make_unique<TItemMus>(hora, int(itens.size()) + 1, obj));
    }
};

class AdaptadoresAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame rate is global; the old one is kept so that TearDown can give it back to tests
        // outside this fixture.
        m_taxa = int(TTimeFormat::FramesPorSegundo());
        // The expected durations rest on this rate; set it before any aaHora or aaSeg, as they
        // multiply by the current value.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        // The tests that find an adapter by its ID through the manager need the registry filled.
        RegistrarIntegracao();
    }
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(m_taxa); }

    // Runs the exporter over the day into the temporary folder; answers the run log.
    QStringList exportar(TRadioExp &exp, TProgramacao &prog, bool musical = true, bool comercial = true)
    {
        exp.SetProg(&prog);
        exp.PastasDestino = pasta.path();
        exp.ExportarMusical = musical;
        exp.ExportarComercial = comercial;
        // From here on, every hook the run consults is replaced: no fillers are scheduled, a day
        // without music does not block the run, no history is kept and the log goes nowhere but
        // exp.Log.
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        exp.ManterHistoricoExportacao = [] { return false; };
        exp.GravarLog = [](const QDate &, const QString &) {};
        exp.Executar();
        return exp.Log;
    }

    // A new folder for each test, deleted with the fixture; it serves as export destination and as
    // home of the databases.
    QTemporaryDir pasta;
    int m_taxa = 1;
};

} // namespace adaptadoresaccess

using namespace adaptadoresaccess;

// --- RA ---------------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, RAFilesOfTheDayByteForByte)
{
    TDiaAccess dia;
    dia.musica(6, QStringLiteral("M1.mp3"), QStringLiteral("Aurora"));
    // A song without a file still gets its line here, with the last field empty, unlike the spot
    // without a file added below, which leaves no line.
    dia.musica(6, QString(), QStringLiteral("Sem Arquivo"));
    TBreakCom &bk = dia.breakComercial(6, 20);
    dia.insercao(bk, QStringLiteral("502"), QStringLiteral("Mercado Bom"));
    dia.insercao(bk, QString(), QStringLiteral("Ao Vivo"));
    // With no client, the title stands in both text fields: "Título|Título|503".
    dia.insercao(bk, QStringLiteral("503"), QString());
    // Placed after the 06:20 break, so its line carries the break's time and not 06:00. The song
    // at 7 has no break in its hour yet and falls back to 07:00.
    dia.itemPrograma(6, QStringLiteral("I1"));
    dia.musica(7, QStringLiteral("M2"), QStringLiteral("Ócio"));
    TProgramacao &prog = dia.pronto();

    TRANevraExportacao nevra;
    exportar(nevra, prog);
    // Windows-1252: an accented letter is one byte.
    EXPECT_EQ(aaLer(QDir(pasta.path()).filePath(QStringLiteral("PL20250315.DAT"))),
              QStringLiteral("06:00|Aurora|Intérprete|M1.mp3\r\n"
                             "06:00|Sem Arquivo|Intérprete|\r\n"
                             "06:20|Título|Mercado Bom|502\r\n"
                             "06:20|Título|Título|503\r\n"
                             "06:20|Manchetes|Jornal|I1\r\n"
                             "07:00|Ócio|Intérprete|M2\r\n")
                  .toLatin1()
                  .toStdString());

    // Both exporters write the same file name, so the first result must be gone before the second
    // run, or it could be read as the second one's. The folder is made again under the same path.
    QDir(pasta.path()).removeRecursively();
    QDir().mkpath(pasta.path());
    TRAVideoExportacao video;
    // Musical export is off: only the two spots that have a file remain, each as time and code.
    exportar(video, prog, false, true);
    EXPECT_EQ(aaLer(QDir(pasta.path()).filePath(QStringLiteral("PL20250315.DAT"))), "06:20|502\r\n06:20|503\r\n");

    EXPECT_EQ(TRAOnAirExportacao::NomeArquivo(QDate(2025, 3, 15)), QStringLiteral("PL20250315.DAT"));
}

TEST_F(AdaptadoresAccess, RAOnAirSongsJoinTheirPerformerAndSetNoDuration)
{
    // Both tables have a column called "Interprete", with different contents: here it is the
    // performer's code, in the other table the name. The joined row must show the name, so code 7
    // comes out as "Banda Sete".
    TTabelaAccess musicas;
    musicas.Colunas = {QStringLiteral("Musica"), QStringLiteral("Ano"), QStringLiteral("ArquivoAudio"),
                       QStringLiteral("Interprete")};
    musicas.Valores = {
        {QStringLiteral("Aurora"), QStringLiteral("1999"), QStringLiteral("A1.mp3"), QStringLiteral("7")},
        {QStringLiteral("Órfã"), QVariant(), QStringLiteral("A2.mp3"), QStringLiteral("9")}};
    TTabelaAccess interpretes;
    interpretes.Colunas = {QStringLiteral("Codigo"), QStringLiteral("Interprete")};
    interpretes.Valores = {{QStringLiteral("7"), QStringLiteral("Banda Sete")}};
    TDataSet ds;
    TFormRAOnAirImportacaoMusicas::Juntar(musicas, interpretes, ds);
    ASSERT_EQ(ds.RecordCount(), 1); // an inner join: the song of an unknown performer is left out
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Interprete")).AsString(), QStringLiteral("Banda Sete"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ArquivoAudio")).AsString(), QStringLiteral("A1.mp3"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Ano")).AsString(), QStringLiteral("1999"));
}

// --- InfoAudio --------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, InfoAudioBlocksOfFifteenAndTheCommercialFile)
{
    TDiaAccess dia;
    dia.musica(0, QStringLiteral("900")); // before any break: the block 00:00
    // The 08:00 break opens a new block for the music as well as for the spots, so its time heads
    // the lines of both files.
    TBreakCom &bk = dia.breakComercial(8, 0);
    // Numeric codes are padded to five digits: 123 becomes 00123 and 4567 becomes 04567.
    dia.insercao(bk, QStringLiteral("123"));
    dia.insercao(bk, QStringLiteral("4567"));
    // Sixteen songs for fifteen slots: A to O are filled, P stays bare, and the sixteenth song
    // opens a second line with the same 08:00.
    for (int n = 1; n <= 16; ++n)
        dia.musica(8, QString::number(n));
    dia.breakMusical(9, 0);
    // The dashes are taken as a valid entry and written as they are. The next name is no code: it
    // is logged, but it still uses up slot B, which stays empty, so 77 lands in C.
    dia.musica(9, QStringLiteral("-----"));
    dia.musica(9, QStringLiteral("abc.mp3"));
    dia.itemPrograma(9, QStringLiteral("77"));
    TProgramacao &prog = dia.pronto();

    TInfoAudioExportacao exp;
    const QStringList log = exportar(exp, prog);
    // Heading and footing are the same in the musical and the commercial file; only the lines
    // between them differ.
    const std::string frame = "== I N F O A U D I O ==\r\n88:88ABCDEFGHIJKLMNOP\r\n";
    const std::string fim = "88:88ABCDEFGHIJKLMNOP\r\n=======================\r\n";
    EXPECT_EQ(
        aaLer(QDir(pasta.path()).filePath(QStringLiteral("150325.MUS"))),
        frame
            + "00:00A00900BCDEFGHIJKLMNOP\r\n"
              "08:00A00001B00002C00003D00004E00005F00006G00007H00008I00009J00010K00011L00012M00013N00014O00015P\r\n"
              "08:00A00016BCDEFGHIJKLMNOP\r\n"
              "09:00A-----BC00077DEFGHIJKLMNOP\r\n"
            + fim);
    EXPECT_EQ(aaLer(QDir(pasta.path()).filePath(QStringLiteral("150325.CML"))),
              frame + "08:00A00123B04567CDEFGHIJKLMNOP\r\n" + fim);
    EXPECT_TRUE(log.contains(QStringLiteral("Arquivo inválido \"abc.mp3\"")));
    // An invalid name is reported and skipped over; the run still ends with the success line.
    EXPECT_EQ(log.last(), LinhaExportacaoConcluida);
}

TEST(InfoAudioLog, MondayLooksBackThreeDaysAndMovedLinesAreRead)
{
    // Days come newest first. On a Monday the list takes in Sunday, Saturday and Friday; on the
    // Tuesday below it is just the day before. The current day is in neither list.
    EXPECT_EQ(TInfoAudioImportacao::DiasImportar(QDate(2025, 3, 17)),
              (QList<QDate>{QDate(2025, 3, 16), QDate(2025, 3, 15), QDate(2025, 3, 14)}));
    EXPECT_EQ(TInfoAudioImportacao::DiasImportar(QDate(2025, 3, 18)), QList<QDate>{QDate(2025, 3, 17)});

    std::vector<std::pair<QString, TDateTime>> r;
    // One of four lines counts: the first is not a MOVED line, the third has hour 25, the fourth
    // has no code. The date is not in the lines but in the file name, 150325 being 15 March 2025.
    TInfoAudioImportacaoCarregador::Carregar(
        "LOADED 08:00:00 000001\r\nMOVED 08:15:30 000123\r\nMOVED 25:00:00 000124\r\n"
        "MOVED 08:16:00       \r\n",
        QStringLiteral("150325.log"), r);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].first, QStringLiteral("000123"));
    EXPECT_EQ(r[0].second, TDateTime::compose(QDate(2025, 3, 15), QTime(8, 15, 30)));
    r.clear();
    // A name whose first six characters are no date yields no records and raises nothing; the list
    // was emptied first, so the check speaks for this call alone.
    TInfoAudioImportacaoCarregador::Carregar("MOVED 08:15:30 000123\r\n", QStringLiteral("xx0325.log"), r);
    EXPECT_TRUE(r.empty());
}

namespace adaptadoresaccess {
// An importer whose steps the test runs one by one (the sending needs a server).
template <class T> class TExposto : public T
{
public:
    using T::CarregarRegistros;
    using T::MoverArquivosProcessados;
    using T::T;
};

// Makes a protected loading step callable from a test, with no change in behaviour.
template <class T> class TExpostoImportacao : public T
{
public:
    using T::CarregarMusicasPlayer;
};

// Opens the two steps of the log import and inherits the constructors, so a test can build it from
// a list of folders and run reading and moving apart.
class TInfoAudioImportacaoExposta : public TInfoAudioImportacao
{
public:
    using TInfoAudioImportacao::CarregarRegistros;
    using TInfoAudioImportacao::MoverArquivosProcessados;
    using TInfoAudioImportacao::TInfoAudioImportacao;
};
} // namespace adaptadoresaccess

// The logs stay in InfoAudio's folder: the next run of the window reads them again.
TEST(InfoAudioLog, LogsStayInPlaceAndAreReadAgain)
{
    QTemporaryDir dir;
    // Seen from Monday the 17th, the first three logs are in the window; the 13th is too old and
    // the 17th is the current day.
    for (const char *nome : {"160325.log", "150325.log", "140325.log", "130325.log", "170325.log"}) {
        QFile f(dir.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MOVED 10:00:00 000042\r\n");
    }
    TInfoAudioImportacaoExposta imp({dir.path()});
    // The importer asks this hook for the date; without it the window would depend on the day the
    // test runs.
    imp.Hoje = [] { return QDate(2025, 3, 17); };
    imp.CarregarRegistros();
    // One record for each of the logs of the 16th, 15th and 14th.
    EXPECT_EQ(imp.RegistroCount(), 3);
    // For this importer the step must leave the folder untouched: no log goes away and no folder
    // "processados" appears.
    imp.MoverArquivosProcessados();
    for (const char *nome : {"160325.log", "150325.log", "140325.log", "130325.log", "170325.log"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(nome)))) << nome;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("processados"))));
    // A second importer starts with no records, so its count of 3 comes from reading the same logs
    // again.
    TInfoAudioImportacaoExposta outra({dir.path()});
    outra.Hoje = [] { return QDate(2025, 3, 17); };
    outra.CarregarRegistros();
    EXPECT_EQ(outra.RegistroCount(), 3);
}

TEST(InfoAudio9, ConnectionStringTranslatedForFreeTDS)
{
    const QString ado =
        QStringLiteral("Provider=SQLOLEDB.1;Password=se;cr{et};Persist Security Info=True;User ID=infoaudio;"
                       "Initial Catalog=InfoAudio9;Data Source=SRV\\INST");
    // A ";" ends the ADO value: the password is "se" here, as ADO itself reads it.
    EXPECT_EQ(TConexaoInfoAudio9::ConexaoOdbc(ado),
              QStringLiteral("DRIVER={FreeTDS};SERVER=SRV\\INST;DATABASE=InfoAudio9;UID=infoaudio;PWD=se;TDS_Version=7."
                             "4;ClientCharset=UTF-8"));
    // The "tcp:" prefix goes, and the number after the comma becomes a PORT of its own. The quotes
    // around the password are dropped; the value is put in braces and its closing brace doubled,
    // as ODBC needs to keep it from ending the value early. No catalogue was given, so no DATABASE
    // appears.
    EXPECT_EQ(
        TConexaoInfoAudio9::ConexaoOdbc(QStringLiteral("Data Source=tcp:10.0.0.5,1433;User ID=u;Password=\"a b}\"")),
        QStringLiteral(
            "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;UID=u;PWD={a b}}};TDS_Version=7.4;ClientCharset=UTF-8"));
    // The instance name is cut off, as network shares are addressed by machine. With nothing
    // before the backslash there is no machine to take, and the value comes back whole.
    EXPECT_EQ(TConexaoInfoAudio9::Servidor(ado), QStringLiteral("SRV"));
    EXPECT_EQ(TConexaoInfoAudio9::Servidor(QStringLiteral("Data Source=\\INST")), QStringLiteral("\\INST"));
    // Without a server there is nothing to connect to, and integrated Windows login has no
    // translation here; both end in the expected error rather than in a half-built string.
    EXPECT_THROW(TConexaoInfoAudio9::ConexaoOdbc(QStringLiteral("Initial Catalog=X")), EExpectedError);
    EXPECT_THROW(TConexaoInfoAudio9::ConexaoOdbc(QStringLiteral("Data Source=S;Integrated Security=SSPI")),
                 EExpectedError);
}

namespace adaptadoresaccess {
// InfoAudio 9's tables in a SQLite file, standing in for its SQL Server through the same Qt SQL
// interface.
class TInfoAudio9Falso
{
public:
    TInfoAudio9Falso()
    {
        // The path is set before the connection hook captures this object, which reads it at each
        // connection.
        arquivo = dir.filePath(QStringLiteral("infoaudio9.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("infoaudio9-prep"));
            db.setDatabaseName(arquivo);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Event 10 is active and has a row in every side table. Event 11 is active but has
            // none, and its folder is already a network share. Event 12 has a music row but is not
            // active. Each one proves a different branch of the look-up and of the import.
            for (const char *sql :
                 {"CREATE TABLE EVENTO (ID INT, CODIGO TEXT, NOME TEXT, ARQUIVONOME TEXT, TEMPOMILISSEGUNDO INT, ATIVO "
                  "INT, LIBERADO INT, "
                  "LISTAEVENTOID INT)",
                  "CREATE TABLE LISTAEVENTO (ID INT, CAMINHO TEXT)",
                  "CREATE TABLE EVENTOMUSICA (EVENTOID INT, ANOLANCAMENTO TEXT)",
                  "CREATE TABLE EVENTOTEMPO (EVENTOID INT, TEMPOINTRODUCAO INT)",
                  "CREATE TABLE EVENTOCOMPLEMENTO (ID INT, INTERPRETESLOCUTORES TEXT, COMPOSITORES TEXT)",
                  "INSERT INTO LISTAEVENTO VALUES (1, 'D:\\Audio'), (2, '\\\\NAS\\Sons\\')",
                  "INSERT INTO EVENTO VALUES (10, '123', 'Aurora', '123.mp3', 205000, 1, 0, 1), (11, '124', 'Boreal', "
                  "'124.wav', 1000, 1, 0, 2),"
                  " (12, '125', 'Inativa', '125.mp3', 1000, 0, 0, 1)",
                  "INSERT INTO EVENTOMUSICA VALUES (10, '1999'), (12, '2001')",
                  "INSERT INTO EVENTOTEMPO VALUES (10, 12500)",
                  "INSERT INTO EVENTOCOMPLEMENTO VALUES (10, 'Banda', 'Autor')"})
                EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        }
        // The block above ended first, which destroyed the connection and query objects; Qt warns
        // and leaves queries unusable if a connection is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("infoaudio9-prep"));
        // Sends every connection, whatever its string, to the SQLite file. The lambda holds a
        // pointer to this object, which is why the destructor has to clear the hook: a later
        // connection would otherwise call into a dead object.
        TConexaoInfoAudio9::Destino = [this](const QString &) { return std::pair{QStringLiteral("QSQLITE"), arquivo}; };
    }
    ~TInfoAudio9Falso() { TConexaoInfoAudio9::Destino = nullptr; }

    QTemporaryDir dir;
    QString arquivo;
};
} // namespace adaptadoresaccess

// The real road: Qt's ODBC driver, unixODBC and FreeTDS's driver are found and the translated
// string reaches FreeTDS, which fails against a port nobody listens on.
TEST(InfoAudio9, TheOdbcRoadReachesFreeTDS)
{
    // Skips rather than fails where Qt has no ODBC plugin, since the test is about the drivers
    // being reached.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "o driver ODBC do Qt não está instalado (libqt6sql6-odbc)";
    // The port comes from PortaLivre, so nobody answers there and the attempt fails in the driver,
    // not at a login.
    const QString ado = QStringLiteral("Data Source=127.0.0.1,%1;Initial Catalog=InfoAudio;User ID=u;Password=s3gr3d0")
                            .arg(TFirebirdTeste::PortaLivre());
    TInfoAudio9ArquivoPlayer player(ado);
    player.SetID(QStringLiteral("123"));
    try {
        (void)player.FileName();
        ADD_FAILURE() << "sem erro";
    } catch (const EExpectedError &e) {
        // Taken together, the four checks place the failure: it is a connection error, no driver
        // was reported as not installed, the password does not show, and the ODBC manager did not
        // stop at an unknown source name, which means the translated string got past it.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao conectar no InfoAudio (")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("não está instalado"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3gr3d0")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Data source name not found"))) << e.message().toStdString();
    }
}

TEST_F(AdaptadoresAccess, InfoAudio9ResolvesCodesOnTheServersShareAndImportsSongs)
{
    TInfoAudio9Falso falso;
    const QString ado = QStringLiteral("Provider=SQLOLEDB.1;Password=x;User ID=u;Data Source=SRV\\INST");
    TInfoAudio9ArquivoPlayer player(ado);
    player.SetID(QStringLiteral("123"));
    // The stored folder is local to the server, D:\Audio. It becomes a share on the machine SRV,
    // with the drive letter as share name and the instance dropped from the server's name.
    EXPECT_EQ(player.FileName(), QStringLiteral("\\\\SRV\\D\\Audio\\123.mp3"));
    // The table holds milliseconds: 205000 are 205 seconds, so 6150 frames at the fixture's 30 per
    // second.
    EXPECT_EQ(player.ObterDuracao(), TTimeFormat::MilisecondsToFrames(205000));
    player.SetID(QStringLiteral("124"));
    EXPECT_EQ(player.FileName(), QStringLiteral("\\\\NAS\\Sons\\124.wav")); // already a share
    player.SetID(QStringLiteral("125"));
    EXPECT_EQ(player.FileName(), QString()); // not active
    // A code of blanks alone gives no file name and no error.
    player.SetID(QStringLiteral("  "));
    EXPECT_EQ(player.FileName(), QString());

    TFormInfor9AudioImportacaoMusicas form;
    form.Carregar(ado);
    // One of three events is imported: the second has no rows in the side tables and the third is
    // not active.
    ASSERT_EQ(form.Biblioteca.RecordCount(), 1);
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("123"));
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("INTERPRETESLOCUTORES")).AsString(), QStringLiteral("Banda"));
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("TEMPOINTRODUCAO")).AsString(), QStringLiteral("12500"));

    // A failing question names the connection without its password.
    TConexaoInfoAudio9::Destino = [](const QString &) {
        return std::pair{QStringLiteral("QSQLITE"), QStringLiteral("/nao/existe/x.db")};
    };
    // A new player is needed, as the first one has already connected to the working database.
    TInfoAudio9ArquivoPlayer falha(ado);
    falha.SetID(QStringLiteral("123"));
    try {
        (void)falha.FileName();
        ADD_FAILURE() << "sem erro";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao conectar no InfoAudio (")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Password=x")));
    }
}

namespace orbentaautomacaoteste {
// The private Firebird server of this test program (OrbentaAutomacaoTest.cpp starts it once).
TFirebirdTeste &Firebird();
} // namespace orbentaautomacaoteste

// InfoAudio's library on a real Firebird: the event's folder (a share, mapped to this
// workstation) and the code with the audio extensions tried; an unknown code gives nothing, a
// server that is down the expected error.
TEST_F(AdaptadoresAccess, InfoAudioResolvesCodesInItsFirebirdLibrary)
{
    TFirebirdTeste &fb = orbentaautomacaoteste::Firebird();
    if (!fb.Iniciar())
        GTEST_SKIP() << fb.Motivo().toStdString();
    // Host and database alias joined by a colon, the form Firebird takes for a remote database.
    const QString banco = fb.Endereco() + QStringLiteral(":Automacao");
    TInfoAudioArquivoPlayer player(banco, fb.Usuario(), fb.Senha());
    // Connected by hand first, so that the test can prepare the tables over the player's own
    // connection.
    player.Conectar();
    TSQLConnectionHelper sql(player.Conexao());
    for (const char *ddl :
         {"CREATE TABLE LISTA_EVENTO (INTCODIGO_LISTAEVENTO INTEGER, STRCAMINHO_LISTAEVENTO VARCHAR(200))",
          "CREATE TABLE EVENTO (INTCODIGO_LISTAEVENTO INTEGER, CHREXCLUIR_EVENTO CHAR(1), STRNOMEARQUIVO_EVENTO "
          "VARCHAR(50))"}) {
        try {
            sql.ExecuteNonQuery(QString::fromLatin1(ddl));
        } catch (const EError &) {
            // made by an earlier run of this test in the same server
        }
    }
    // The tables may hold rows from an earlier run in the same server, since a failing CREATE is
    // ignored. Emptying them makes the contents known either way.
    sql.ExecuteNonQuery(QStringLiteral("DELETE FROM EVENTO"));
    sql.ExecuteNonQuery(QStringLiteral("DELETE FROM LISTA_EVENTO"));
    sql.ExecuteNonQuery(QStringLiteral("INSERT INTO LISTA_EVENTO VALUES (1, ?)"), {QStringLiteral("\\\\NAS\\Audio")});
    // The second column is the exclusion mark: 'N' is a live event, 'S' one excluded.
    sql.ExecuteNonQuery(QStringLiteral("INSERT INTO EVENTO VALUES (1, 'N', '000123')"));
    sql.ExecuteNonQuery(QStringLiteral("INSERT INTO EVENTO VALUES (1, 'S', '000124')"));
    // Both files exist, though empty, so the later lack of an answer for 000124 comes from its
    // exclusion mark and not from an absent file.
    QFile(pasta.filePath(QStringLiteral("000123.mp3"))).open(QIODevice::WriteOnly);
    QFile(pasta.filePath(QStringLiteral("000124.mp3"))).open(QIODevice::WriteOnly);
    // One line of the mapping, share on the left and local folder on the right; with it a path on
    // the share is looked for in the temporary folder.
    GetParamManager().SetParamValue(QString::fromLatin1(TMapeamentoCaminhos::NomeParametro),
                                    QStringLiteral("\\\\NAS\\Audio=") + pasta.path());
    // The blanks around the code are ignored, and ".mp3" is found by trying extensions, as the
    // table has none.
    player.SetID(QStringLiteral(" 000123 "));
    EXPECT_TRUE(player.FileName().endsWith(QStringLiteral("000123.mp3"))) << player.FileName().toStdString();
    player.SetID(QStringLiteral("000124")); // excluded in InfoAudio
    EXPECT_EQ(player.FileName(), QString());
    // For a remote player no local file name is given, even for the code that was resolved a
    // moment ago.
    player.SetPlayerRemoto(true);
    player.SetID(QStringLiteral("000123"));
    EXPECT_EQ(player.FileName(), QString());
    // Cleared once the file look-ups are done, so the mapping does not reach the steps that
    // follow.
    GetParamManager().SetParamValue(QString::fromLatin1(TMapeamentoCaminhos::NomeParametro), QString());

    // The song import reads InfoAudio's view of its events (a table of the same columns here).
    try {
        sql.ExecuteNonQuery(
            QStringLiteral("CREATE TABLE RETORNA_EVENTOS_EXTERNO (DESCRICAO_EVENTO VARCHAR(100), INTERPRETE_EVENTO "
                           "VARCHAR(100), NOME_ARQUIVO VARCHAR(50), TEMPO_EVENTO INTEGER, EXCLUIDO_EVENTO CHAR(1))"));
    } catch (const EError &) {
        // made by an earlier run of this test in the same server
    }
    sql.ExecuteNonQuery(QStringLiteral("DELETE FROM RETORNA_EVENTOS_EXTERNO"));
    // Three rows, one to keep: the second is marked as excluded and the third has no description,
    // so neither may reach the library.
    sql.ExecuteNonQuery(
        QStringLiteral("INSERT INTO RETORNA_EVENTOS_EXTERNO VALUES ('Aurora', 'Banda', '000123', 205000, 'N')"));
    sql.ExecuteNonQuery(
        QStringLiteral("INSERT INTO RETORNA_EVENTOS_EXTERNO VALUES ('Apagada', 'Banda', '000124', 1000, 'S')"));
    sql.ExecuteNonQuery(
        QStringLiteral("INSERT INTO RETORNA_EVENTOS_EXTERNO VALUES (NULL, 'Banda', '000125', 1000, 'N')"));
    TParamManager &m = GetParamManager();
    // The import form takes its connection from the parameters, not from arguments, so they must
    // be stored before it loads.
    m.SetParamValue(QStringLiteral("InfoAudioBanco"), banco);
    m.SetParamValue(QStringLiteral("InfoAudioUsuario"), fb.Usuario());
    m.SetParamValue(QStringLiteral("InfoAudioSenha"), fb.Senha());
    {
        TExpostoImportacao<TFormInforAudioImportacaoMusicas> form;
        form.CarregarMusicasPlayer();
        ASSERT_EQ(form.Biblioteca.RecordCount(), 1);
        EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("000123"));
        EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Aurora"));
        EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("TEMPO")).AsString(), QStringLiteral("205000"));
    }

    // "Testar Conexão" with the values being edited: the message box tells how it went.
    {
        TFrameInfoAudioConfig frame;
        // Fills the page from the parameters stored above; the first test therefore runs with
        // working values.
        frame.LerParametros();
        // The click does not return while the message box is open, since a modal box runs its own
        // event loop. The timer fires inside that loop, keeps the text and closes the box; without
        // it the test would hang. If no box appears, the result is an empty string and the
        // comparison fails.
        const auto testar = [&frame] {
            QString texto;
            QTimer relogio;
            QObject::connect(&relogio, &QTimer::timeout, [&texto] {
                if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    texto = caixa->text();
                    caixa->accept();
                }
            });
            relogio.start(20);
            frame.ButtonTestar->click();
            return texto;
        };
        EXPECT_EQ(testar(), QStringLiteral("Teste de conexão com o servidor realizado com sucesso."));
        // The wrong password is typed into the field and nowhere else, so a failure shows that the
        // test uses the values being edited, and the stored parameter must remain as it was.
        frame.EditSenha->setText(QStringLiteral("errada"));
        EXPECT_TRUE(testar().startsWith(QStringLiteral("Teste de conexão com o servidor falhou.\r\n")));
        EXPECT_EQ(m.GetParamValue(QStringLiteral("InfoAudioSenha")).toString(), fb.Senha()); // nothing stored by a test
    }

    // Same database alias and login, but on a port without a server; the player is a new one, so
    // it has to connect by itself.
    TInfoAudioArquivoPlayer fora(QStringLiteral("127.0.0.1/%1:Automacao").arg(TFirebirdTeste::PortaLivre()),
                                 fb.Usuario(), fb.Senha());
    fora.SetID(QStringLiteral("000123"));
    try {
        (void)fora.FileName();
        ADD_FAILURE() << "sem erro";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro de comunicação com InfoÁudio: ")))
            << e.message().toStdString();
    }
}

TEST_F(AdaptadoresAccess, InfoAudioSettingsSecretsAndPages)
{
    TParamManager &m = GetParamManager();
    EXPECT_EQ(m.ParamByName(QStringLiteral("InfoAudioSenha")).DefaultValue().toString(), QStringLiteral("plinthway"));
    // Both parameters that carry a password are stored encrypted. For the second system that means
    // the whole connection string, because the password is inside it.
    EXPECT_EQ(m.ParamByName(QStringLiteral("InfoAudioSenha")).Encryption(), peEncryptionOn);
    EXPECT_EQ(m.ParamByName(QStringLiteral("InfoAudio9Banco")).Encryption(), peEncryptionOn);
    EXPECT_EQ(m.ParamByName(QStringLiteral("InfoAudioBanco")).DefaultValue().toString(),
              QStringLiteral("Servidor:C:\\InfoAudio\\InfoAudio.fdb"));
    EXPECT_EQ(m.ParamByName(QStringLiteral("InfoAudioUsuario")).DefaultValue().toString(), QStringLiteral("sysdba"));
    // Only the part before the first colon is the server; the second colon belongs to the drive
    // letter.
    EXPECT_EQ(TInfoAudioArquivoPlayer::ServidorDoBanco(QStringLiteral("Servidor:C:\\InfoAudio\\InfoAudio.fdb")),
              QStringLiteral("Servidor"));
    // The drive letter turns into a share name, D:\Audio on SRV giving \\SRV\D\Audio\, and the
    // result ends in a backslash so that a file name can be appended.
    EXPECT_EQ(TInfoAudioArquivoPlayer::PastaUNC(QStringLiteral("SRV"), QStringLiteral("D:\\Audio")),
              QStringLiteral("\\\\SRV\\D\\Audio\\"));

    const TIntegracaoFactory *f = GetIntegracaoManager().Localizar(TInfoAudioFactory::IdInfoAudio);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->DisplayLabelCampoArquivo(), QStringLiteral("Código"));
    QStringList problemas;
    EXPECT_TRUE(f->CriarValidadorArquivo()->ValidarNomeArquivo(QStringLiteral("00123"), problemas));
    // Codes are numeric here: with a letter in front the same length is refused.
    EXPECT_FALSE(f->CriarValidadorArquivo()->ValidarNomeArquivo(QStringLiteral("A0123"), problemas));
    for (const QString &id : {TInfoAudioFactory::IdInfoAudio, TInfoAudio9Factory::IdInfoAudio9}) {
        const TIntegracaoFactory *fab = GetIntegracaoManager().Localizar(id);
        // The page is known only by its meta-object, so it is built through Qt's newInstance and
        // cast to the common base. It gets no parent, which leaves the unique_ptr as its sole
        // owner.
        std::unique_ptr<TFrameConfigParametros> frame(
            qobject_cast<TFrameConfigParametros *>(fab->FrameClassConfig()->newInstance(Q_ARG(QWidget *, nullptr))));
        ASSERT_TRUE(frame);
        frame->LerParametros();
        frame->resize(560, frame->sizeHint().height());
        frame->show();
        // Each system keeps its secret in a different parameter: the first as a password alone,
        // the second in the connection string.
        const QString secreto =
            id == TInfoAudioFactory::IdInfoAudio ? QStringLiteral("InfoAudioSenha") : QStringLiteral("InfoAudio9Banco");
        auto *edit = qobject_cast<QLineEdit *>(frame->Controle(secreto));
        ASSERT_TRUE(edit);
        // Such a field shows characters only while they are being typed; a stored secret is masked
        // when the page opens.
        EXPECT_EQ(edit->echoMode(), QLineEdit::PasswordEchoOnEdit);
        telaTeste::salvarTela(*frame, Telas + frame->objectName() + QStringLiteral(".png"));
    }
}

// --- AudioPlay --------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, AudioPlayBlocksFollowHoursAndBreaks)
{
    TDiaAccess dia;
    dia.musica(10, QStringLiteral("SONG000"));
    // Without a file the song gives no line, but it is named in the run log by performer and
    // title, so the user can find it.
    dia.musica(10, QString(), QStringLiteral("Muda"));
    TBreakCom &bk = dia.breakComercial(10, 30);
    dia.insercao(bk, QStringLiteral("SPOT1"));
    dia.insercao(bk, QString());
    // Follows the 10:30 break, so it is written under 10:30; the song at 11 opens a block at its
    // own hour, 11:00.
    dia.musica(10, QStringLiteral("SONG001"));
    dia.itemPrograma(10, QString());
    dia.musica(11, QStringLiteral("SONG002"));
    TProgramacao &prog = dia.pronto();
    TAudioPlayExportacao exp;
    const QStringList log = exportar(exp, prog);
    EXPECT_EQ(aaLer(QDir(pasta.path()).filePath(QStringLiteral("M150325.AP"))),
              "10:00SONG000\r\n10:30SONG001\r\n11:00SONG002\r\n");
    EXPECT_EQ(aaLer(QDir(pasta.path()).filePath(QStringLiteral("C150325.AP"))), "10:30SPOT1\r\n");
    EXPECT_TRUE(log.contains(QString::fromUtf8("Música sem arquivo: Intérprete - Muda")));

    // No database set, or a missing file: nothing is read, nothing reported.
    class TExposta : public TAudioPlayImportaIrradiacao
    {
    public:
        using TAudioPlayImportaIrradiacao::CarregarRegistros;
        using TAudioPlayImportaIrradiacao::TAudioPlayImportaIrradiacao;
    };
    // An empty path and a path to a file that does not exist are both treated as nothing to
    // import.
    for (const QString &caminho : {QString(), pasta.filePath(QStringLiteral("nao.mdb"))}) {
        TExposta imp(caminho);
        EXPECT_NO_THROW(imp.CarregarRegistros());
        EXPECT_EQ(imp.RegistroCount(), 0);
    }
}

// --- Digiradio --------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, DigiradioBlocksSpotsAndTheirLimits)
{
    TDiaAccess dia;
    // No break comes before this song, so its block is headed 07:00, and as it holds no spot the
    // commercial table has no row for it.
    dia.musica(7, QStringLiteral("CEDO.MP3")); // before any break: a block at its hour
    TBreakCom &bk = dia.breakComercial(8, 15);
    // A row has room for thirty spots; the thirty-first has to go on in a second row with the same
    // time.
    for (int n = 1; n <= 31; ++n)
        dia.insercao(bk, QStringLiteral("S%1.MP3").arg(n));
    // The limit of 10 counts the extension: this name has 12 characters and is refused with a log
    // line, while SPOT01.MP3 below has exactly 10 and passes.
    dia.insercao(bk, QStringLiteral("SPOT0001.MP3"), QStringLiteral("Longo"));
    dia.musica(8, QStringLiteral("SPOT01.MP3"));
    // A break without spots or songs still takes a row in both tables.
    dia.breakMusical(14, 0);
    TProgramacao &prog = dia.pronto();
    QStringList log;
    const auto anotar = [&log](const QString &t) { log << t; };

    const QList<QVariantList> com = TDigiradioTabela::Comercial(prog, anotar);
    // Two rows for 08:15 and one for the empty 14:00 break; the block numbers 001 to 003 run on
    // through the split.
    ASSERT_EQ(com.size(), 3);
    EXPECT_EQ(com[0].mid(0, 4),
              (QVariantList{QStringLiteral("001"), QStringLiteral("N"), QStringLiteral("08"), QStringLiteral("15")}));
    // Four columns come before the spots, so index 33 is the thirtieth one. The extension has been
    // cut off.
    EXPECT_EQ(com[0][4 + 29].toString(), QStringLiteral("S30"));
    // The last spot is followed by the mark "Digon" in the next spot column. The empty break of
    // the third row has none: its first spot column is null.
    EXPECT_EQ(com[1].mid(0, 6), (QVariantList{QStringLiteral("002"), QStringLiteral("N"), QStringLiteral("08"),
                                              QStringLiteral("15"), QStringLiteral("S31"), QStringLiteral("Digon")}));
    EXPECT_EQ(com[2].mid(0, 5), (QVariantList{QStringLiteral("003"), QStringLiteral("N"), QStringLiteral("14"),
                                              QStringLiteral("00"), QVariant()}));
    EXPECT_TRUE(log.contains(QStringLiteral("- Nome do arquivo com mais de 10 caracteres: Longo - Título")));
    // A row must have one value for each column of the table definition, as the values are matched
    // to columns by position.
    EXPECT_EQ(com[0].size(), TDigiradioTabela::Definicao().Colunas.size());

    const QList<QVariantList> mus = TDigiradioTabela::Musical(prog, anotar);
    ASSERT_EQ(mus.size(), 3);
    // The musical table closes its blocks with "Digoff". Unlike the commercial one it does so even
    // for an empty block, as the 14:00 row shows.
    EXPECT_EQ(mus[0].mid(0, 6), (QVariantList{QStringLiteral("001"), QStringLiteral("N"), QStringLiteral("07"),
                                              QStringLiteral("00"), QStringLiteral("CEDO"), QStringLiteral("Digoff")}));
    EXPECT_EQ(mus[1].mid(2, 4), (QVariantList{QStringLiteral("08"), QStringLiteral("15"), QStringLiteral("SPOT01"),
                                              QStringLiteral("Digoff")}));
    EXPECT_EQ(mus[2].mid(2, 3), (QVariantList{QStringLiteral("14"), QStringLiteral("00"), QStringLiteral("Digoff")}));
}

TEST_F(AdaptadoresAccess, DigiradioOnAirNamesAndRows)
{
    // Day, month and two-digit year, then M1 for the commercial file or M2 for the musical one.
    EXPECT_EQ(TDigiradioOnAirExportacao::NomeComercial(QDate(2024, 3, 5)), QStringLiteral("050324M1.mdb"));
    EXPECT_EQ(TDigiradioOnAirExportacao::NomeMusical(QDate(2024, 3, 5)), QStringLiteral("050324M2.mdb"));
    TDiaAccess dia;
    TBreakCom &bk = dia.breakComercial(9, 5);
    dia.insercao(bk, QStringLiteral("SPOT.MP3"), QStringLiteral("Loja"), 30);
    dia.insercao(bk, QString());
    // 205 seconds are split into hours, minutes and seconds: 00, 03 and 25 in the row below.
    dia.musica(9, QStringLiteral("MUSICA.MP3"), QStringLiteral("Longa"), 205);
    // One character above the limit of 110: the song is logged by performer and title and gets no
    // row, leaving two rows in the table.
    dia.musica(9, QString(111, QLatin1Char('x')), QStringLiteral("Nome"));
    TProgramacao &prog = dia.pronto();
    QStringList log;
    const QList<QVariantList> mus = TDigiradioOnAirExportacao::Musical(prog, [&log](const QString &t) { log << t; });
    ASSERT_EQ(mus.size(), 2);
    // A break opens its block with a row of its own, with the time in the columns that hold the
    // duration for a song. The last column is the row number as three digits.
    EXPECT_EQ(mus[0],
              (QVariantList{1, QString(), QStringLiteral("Break"), QStringLiteral("Programa:"), QStringLiteral("09"),
                            QStringLiteral("05"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("0"),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("001")}));
    EXPECT_EQ(mus[1].mid(0, 7),
              (QVariantList{2, QString(), QStringLiteral("MUSICA"), QStringLiteral("Intérprete - Longa"),
                            QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("25")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("- Nome do arquivo com mais de 110 caracteres: Intérprete - Nome")});
    const QList<QVariantList> com = TDigiradioOnAirExportacao::Comercial(prog, [](const QString &) {});
    // The break row and one spot; the spot without a file is left out.
    ASSERT_EQ(com.size(), 2);
    EXPECT_EQ(com[1][2].toString(), QStringLiteral("SPOT"));
    EXPECT_EQ(com[1][3].toString(), QStringLiteral("Loja - Título"));
}

// --- DigiSpot TV ------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, DigiSpotRowsFromTheCatalogue)
{
    // Durations come from this catalogue and not from the day: hours, minutes, seconds and a
    // fourth part, kept under each code.
    TTabelaAccess vspot;
    vspot.Colunas = {QStringLiteral("Codigo"), QStringLiteral("HOR"), QStringLiteral("MNT"), QStringLiteral("SEG"),
                     QStringLiteral("DCM")};
    vspot.Valores = {
        {QStringLiteral("M1"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("25"), QStringLiteral("5")},
        {QStringLiteral("S1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("0")}};
    TDigiSpot catalogo;
    catalogo.Carregar(vspot);

    TDiaAccess dia;
    // With the performer in front the description would have 83 characters; the row must hold 60.
    dia.musica(8, QStringLiteral("M1"), QString(70, QLatin1Char('n')));
    TBreakCom &aoVivo = dia.breakComercial(8, 10);
    dia.insercao(aoVivo, QStringLiteral("S1")).AoVivo = true;
    TBreakCom &bk = dia.breakComercial(8, 30);
    dia.insercao(bk, QStringLiteral("FALTA"));
    dia.insercao(bk, QStringLiteral("S1"), QStringLiteral("Loja"));
    TProgramacao &prog = dia.pronto();
    TDigiSpotExportacao exp;
    // The rows are asked for directly, without the fixture's exportar, so the flags and the
    // program have to be set here.
    exp.ExportarMusical = exp.ExportarComercial = true;
    exp.SetProg(&prog);
    const QList<QVariantList> linhas = exp.Linhas(prog, catalogo);
    ASSERT_EQ(linhas.size(), 4);
    // The song comes before any break, so the list opens with a break row made for it, with no
    // time in its text.
    EXPECT_EQ(linhas[0], (QVariantList{1, QVariant(), QStringLiteral("Break"), QStringLiteral("Break:  - 15/03/2025"),
                                       QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                       QStringLiteral("0"), QStringLiteral("001")}));
    EXPECT_EQ(linhas[1][3].toString().size(), 60);
    // 0, 3, 25 and 5 from the catalogue, each written with two digits.
    EXPECT_EQ(linhas[1].mid(4, 4),
              (QVariantList{QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("25"), QStringLiteral("05")}));
    // The all-live break gives nothing; the missing spot keeps its number: N jumps from 3 to 5.
    EXPECT_EQ(linhas[2][3].toString(), QStringLiteral("Break: 08:30 - 15/03/2025"));
    // The break number counts the breaks that gave rows: 08:30 is 002 because the all-live one at
    // 08:10 was not counted.
    EXPECT_EQ(linhas[2][8].toString(), QStringLiteral("002"));
    EXPECT_EQ(linhas[3][0].toInt(), 5);
    EXPECT_EQ(linhas[3][3].toString(), QStringLiteral("Loja - Título"));
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("ERRO: Spot FALTA não foi encontrado no cadastro!")));
}

TEST(DigiSpotLog, DayFromTheNameAndRowsThatAreNoMoment)
{
    TTabelaAccess t;
    t.Colunas = {QStringLiteral("CODIGO"), QStringLiteral("HORCPV"), QStringLiteral("MINCPV"),
                 QStringLiteral("SEGCPV")};
    // The first row shows that blanks around the code are trimmed. Hour 25 and an empty hour are
    // no times of day, so those two rows are passed over without an error.
    t.Valores = {{QStringLiteral(" S1 "), QStringLiteral("8"), QStringLiteral("15"), QStringLiteral("30")},
                 {QStringLiteral("S2"), QStringLiteral("25"), QStringLiteral("0"), QStringLiteral("0")},
                 {QStringLiteral("S3"), QVariant(), QStringLiteral("0"), QStringLiteral("0")}};
    // The eight digits at the start of the name give the day, 15032025 being 15 March 2025; what
    // follows them is ignored. A name without them is an error, as the rows carry hours but no
    // date.
    const auto r = TDigiSpotImportacao::Ler(t, QStringLiteral("15032025_log.mdb"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].first, QStringLiteral("S1"));
    EXPECT_EQ(r[0].second, TDateTime::compose(QDate(2025, 3, 15), QTime(8, 15, 30)));
    EXPECT_THROW(TDigiSpotImportacao::Ler(t, QStringLiteral("log.mdb")), EError);

    QTemporaryDir dir;
    for (const char *nome : {"17032025.mdb", "16032025.mdb"})
        QFile(dir.filePath(QString::fromLatin1(nome))).open(QIODevice::WriteOnly);
    class TExposta : public TDigiSpotImportacao
    {
    public:
        using TDigiSpotImportacao::CarregarRegistros;
        using TDigiSpotImportacao::TDigiSpotImportacao;
    } imp({dir.path()}, dir.filePath(QStringLiteral("lidos")));
    imp.Hoje = [] { return QDate(2025, 3, 17); };
    imp.CarregarRegistros();
    // Today's log waits; yesterday's empty file is no Access file and stays for the next run.
    EXPECT_EQ(imp.FListaArquivos, QStringList{dir.filePath(QStringLiteral("16032025.mdb"))});
    // A file joins the list to be moved only after it was read; moving an unread one would lose
    // its records.
    EXPECT_TRUE(imp.FArquivosMover.isEmpty());
}

// --- EcoPlayer --------------------------------------------------------------------------------

TEST_F(AdaptadoresAccess, EcoPlayerRowsOfTheDay)
{
    // The table is named by the two-digit day of the month alone, so each month writes over the
    // tables of the one before.
    EXPECT_EQ(TEcoPlayerExportacao::TabelaMusical(QDate(2025, 3, 5)), QStringLiteral("Musica05"));
    EXPECT_EQ(TEcoPlayerExportacao::TabelaComercial(QDate(2025, 3, 5)), QStringLiteral("Dia05"));
    TDiaAccess dia;
    // Before the first break: it is filed under hour 00 and break 00:00, not under 7.
    dia.musica(7, QStringLiteral("CEDO.MP3"), QStringLiteral("Cedo"), 205);
    TBreakCom &bk = dia.breakComercial(8, 30);
    dia.insercao(bk, QStringLiteral("S1"), QString(), 30);
    dia.insercao(bk, QString());
    dia.musica(8, QStringLiteral("M2.MP3"));
    dia.itemPrograma(8, QStringLiteral("I1.MP3"));
    TProgramacao &prog = dia.pronto();
    TEcoPlayerExportacao exp;
    // One folder comes without its closing backslash and the other with it. In both paths checked
    // below exactly one stands before the file name.
    exp.FCaminhoMusicas = QStringLiteral("\\\\srv\\musicas");
    exp.FCaminhoItens = QStringLiteral("\\\\srv\\itens\\");
    const QList<QVariantMap> mus = exp.LinhasMusical(prog);
    // The early song, the row for the break, the second song and the program item; the break's
    // spots are not listed in the musical day.
    ASSERT_EQ(mus.size(), 4);
    EXPECT_EQ(mus[0].value(QStringLiteral("HORA")).toString(), QStringLiteral("00"));
    EXPECT_EQ(mus[0].value(QStringLiteral("BREAK")).toString(), QStringLiteral("00:00"));
    EXPECT_EQ(mus[0].value(QStringLiteral("TEMPO")).toString(), QStringLiteral("03:25"));
    EXPECT_EQ(mus[0].value(QStringLiteral("ARQ")).toString(), QStringLiteral("\\\\srv\\musicas\\CEDO.MP3"));
    // A break row is told apart by position 9999 and flag C, and it lacks the key MUSICA
    // altogether.
    EXPECT_EQ(mus[1].value(QStringLiteral("POSICAO")).toInt(), 9999);
    EXPECT_EQ(mus[1].value(QStringLiteral("FLAG")).toString(), QStringLiteral("C"));
    // One minute agrees with the sum of the two 30-second spots, the second of which has no file.
    EXPECT_EQ(mus[1].value(QStringLiteral("TEMPO")).toString(), QStringLiteral("00:01:00")); // the occupied time
    EXPECT_FALSE(mus[1].contains(QStringLiteral("MUSICA")));
    // Positions start again from 0 after the break, so the item behind the song gets 1.
    EXPECT_EQ(mus[2].value(QStringLiteral("POSICAO")).toInt(), 0);
    EXPECT_EQ(mus[3].value(QStringLiteral("POSICAO")).toInt(), 1);
    EXPECT_EQ(mus[3].value(QStringLiteral("ARQ")).toString(), QStringLiteral("\\\\srv\\itens\\I1.MP3"));
    const QList<QVariantMap> com = TEcoPlayerExportacao::LinhasComercial(prog);
    ASSERT_EQ(com.size(), 1);
    // The spot was given no client, so its title fills the name.
    EXPECT_EQ(com[0].value(QStringLiteral("NOME")).toString(), QStringLiteral("Título"));
    // Puts the values in the order of the table's columns, whatever order the file has them in. A
    // column the export knows nothing of, here "Extra", becomes null instead of shifting the
    // others.
    EXPECT_EQ(TEcoPlayerExportacao::NaOrdem(
                  {QStringLiteral("Codigo"), QStringLiteral("Extra"), QStringLiteral("Break")}, com),
              (QList<QVariantList>{{QStringLiteral("S1"), QVariant(), QStringLiteral("08:30")}}));
}

// Every export that writes Access files ends with an error line when a step fails, never with
// the success line.
TEST_F(AdaptadoresAccess, AFailedStepEndsTheRunWithAnErrorLine)
{
    TDiaAccess dia;
    TBreakCom &bk = dia.breakComercial(8, 0);
    dia.insercao(bk, QStringLiteral("S1"));
    dia.musica(8, QStringLiteral("M1"));
    TProgramacao &prog = dia.pronto();
    // A destination that cannot be a folder (a file stands there), no music folder, no
    // DigiradioOnAir folders, no EcoPlayer database.
    QFile(pasta.filePath(QStringLiteral("com"))).open(QIODevice::WriteOnly);
    GetParamManager().SetParamValue(QStringLiteral("DIGIRADIOCOMERCIAL"), pasta.filePath(QStringLiteral("com")));
    GetParamManager().SetParamValue(QStringLiteral("ECOMUSICAL"), pasta.filePath(QStringLiteral("nao.mdb")));
    TDigiradioExportacao digiradio;
    digiradio.PastaTemporaria = pasta.filePath(QStringLiteral("tmp"));
    QDir().mkpath(digiradio.PastaTemporaria);
    TDigiradioOnAirExportacao onAir;
    onAir.PastaTemporaria = digiradio.PastaTemporaria;
    TEcoPlayerExportacao eco;
    // The exporters are driven through their common base, so one loop holds them to the same rule;
    // the trace tells which one failed.
    for (TRadioExp *exp : std::initializer_list<TRadioExp *>{&digiradio, &onAir, &eco}) {
        SCOPED_TRACE(exp->objectName().toStdString());
        const QStringList log = exportar(*exp, prog);
        ASSERT_FALSE(log.isEmpty());
        // The last line is what counts for the user, so it must be the error, and the success line
        // must not stand anywhere in the log.
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("Erro"))) << log.join(u'\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Exportação concluída!")));
    }
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("com/15032025.mdb"))));
}

TEST_F(AdaptadoresAccess, AdaptersAreRegisteredAndTheirPagesShow)
{
    for (const QString &id :
         {TRANevraFactory::IdRANevra, TRAOnAirFactory::IdRAOnAir, TRAVideoFactory::IdRAVideo,
          TAudioPlayFactory::IdAudioPlay, TDigiradioFactory::IdDigiradio, TDigiradioOnAirFactory::IdDigiradioOnAir,
          TDigiSpotFactory::IdDigiSpot, TEcoPlayerFactory::IdEcoPlayer}) {
        const TIntegracaoFactory *f = GetIntegracaoManager().Localizar(id);
        ASSERT_TRUE(f) << id.toStdString();
        // Pages are created from their meta-object without a parent, so the unique_ptr deletes
        // each one at the end of its turn.
        std::unique_ptr<QWidget> frame(
            qobject_cast<QWidget *>(f->FrameClassConfig()->newInstance(Q_ARG(QWidget *, nullptr))));
        ASSERT_TRUE(frame);
        // Not every page need be of this type; only one that is has parameters to load before it
        // is shown.
        if (auto *p = qobject_cast<TFrameConfigParametros *>(frame.get()))
            p->LerParametros();
        frame->resize(560, frame->sizeHint().height());
        frame->show();
        telaTeste::salvarTela(*frame, Telas + frame->objectName() + QStringLiteral(".png"));
    }
    QStringList problemas;
    const auto digispot = GetIntegracaoManager().Localizar(TDigiSpotFactory::IdDigiSpot)->CriarValidadorArquivo();
    // Eight letters and digits pass; a dash is refused, and so is a name of 11 characters.
    EXPECT_TRUE(digispot->ValidarNomeArquivo(QStringLiteral("SPOT0001"), problemas));
    EXPECT_FALSE(digispot->ValidarNomeArquivo(QStringLiteral("SPOT-0001"), problemas));
    EXPECT_FALSE(digispot->ValidarNomeArquivo(QStringLiteral("SPOT000001A"), problemas));
}

// --- the same against real Access files: written by the project's writer, read by its reader ---

namespace adaptadoresaccess {
using T = TColunaAccessDef::TTipo;

// The number an Access date column takes here: the day with its time in one double. Without a time
// it means midnight, as in columns that hold the day alone.
double aaMomento(const QDate &dia, const QTime &hora = QTime(0, 0))
{
    return TDateTime::compose(dia, hora).value();
}

// EcoPlayer's day tables: the music day ("MusicaDD") and the commercial day ("DiaDD").
TTabelaAccessDef aaDiaMusicalEco(const QString &nome)
{
    // The empty last member means the table has no primary key. Lengths are in characters and bind
    // the writer, so a text longer than its column cannot be stored.
    return {nome,
            {{QStringLiteral("HORA"), T::Texto, 2},
             {QStringLiteral("BREAK"), T::Texto, 5},
             {QStringLiteral("POSICAO"), T::Inteiro},
             {QStringLiteral("MUSICA"), T::Texto, 100},
             {QStringLiteral("CANTOR"), T::Texto, 100},
             {QStringLiteral("TEMPO"), T::Texto, 8},
             {QStringLiteral("ARQ"), T::Texto, 255},
             {QStringLiteral("FLAG"), T::Texto, 1}},
            {}};
}

TTabelaAccessDef aaDiaComercialEco(const QString &nome)
{
    // NOME takes just 10 characters; the test with the overlong client name depends on it.
    return {nome,
            {{QStringLiteral("BREAK"), T::Texto, 5},
             {QStringLiteral("NOME"), T::Texto, 10},
             {QStringLiteral("CODIGO"), T::Texto, 20},
             {QStringLiteral("FLAG"), T::Texto, 1}},
            {}};
}
} // namespace adaptadoresaccess

TEST_F(AdaptadoresAccess, DigiradioDatabasesWrittenAndPutInPlace)
{
    TDiaAccess dia;
    TBreakCom &bk = dia.breakComercial(8, 15);
    // One spot more than a row can hold, so the commercial table gets two rows.
    for (int n = 1; n <= 31; ++n)
        dia.insercao(bk, QStringLiteral("S%1.MP3").arg(n));
    dia.musica(8, QStringLiteral("M1.MP3"));
    TProgramacao &prog = dia.pronto();
    const QString temp = pasta.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    {
        // A stale temporary file of an earlier failed run, and the previous day file in place.
        QFile velho(QDir(temp).filePath(QStringLiteral("C15032025.mdb")));
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("resto de uma execução que falhou");
    }
    GetParamManager().SetParamValue(QStringLiteral("DIGIRADIOCOMERCIAL"), pasta.filePath(QStringLiteral("com")));
    GetParamManager().SetParamValue(QStringLiteral("DIGIRADIOMUSICAL"), pasta.filePath(QStringLiteral("mus")));
    TDigiradioExportacao exp;
    exp.PastaTemporaria = temp;
    const QStringList log = exportar(exp, prog);
    EXPECT_EQ(log.last(), QStringLiteral("Exportação concluída!")) << log.join(u'\n').toStdString();
    // The finished database appears in the destination as day, month and year; neither "com" nor
    // "mus" was created by the test.
    const TTabelaAccess com =
        TAccessBanco::LerTabela(pasta.filePath(QStringLiteral("com/15032025.mdb")), QStringLiteral("PLAYPROG"));
    ASSERT_EQ(com.Linhas(), 2);
    EXPECT_EQ(com.Texto(0, QStringLiteral("Spot30")), QStringLiteral("S30"));
    EXPECT_EQ(com.Texto(1, QStringLiteral("Nbloco")), QStringLiteral("002"));
    // The second row repeats the time of the first, because it continues the same break.
    EXPECT_EQ(com.Texto(1, QStringLiteral("Hora")) + com.Texto(1, QStringLiteral("Minuto")), QStringLiteral("0815"));
    EXPECT_EQ(com.Texto(1, QStringLiteral("Spot1")), QStringLiteral("S31"));
    EXPECT_EQ(com.Texto(1, QStringLiteral("Spot2")), QStringLiteral("Digon"));
    // A column for which the exporter has no value is a true null, not an empty text.
    EXPECT_TRUE(com.Nulo(1, QStringLiteral("Oi1")));
    const TTabelaAccess mus =
        TAccessBanco::LerTabela(pasta.filePath(QStringLiteral("mus/15032025.mdb")), QStringLiteral("PLAYPROG"));
    ASSERT_EQ(mus.Linhas(), 1);
    EXPECT_EQ(mus.Texto(0, QStringLiteral("Spot1")), QStringLiteral("M1"));
    EXPECT_EQ(mus.Texto(0, QStringLiteral("Spot2")), QStringLiteral("Digoff"));
    // The working copy must be gone from the temporary folder once the database is in place.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("C15032025.mdb"))));
    // "CREATE INDEX iNbloco ON PLAYPROG (NBLOCO) WITH PRIMARY": mdbtools' own reader sees the
    // primary key, the definition names it, and its leaf holds the keys in Jet's General sort
    // order (digits weigh 0x56 to 0x5F, a 0 byte ends the text) with each row's page and number.
    {
        const QString arquivo = pasta.filePath(QStringLiteral("com/15032025.mdb"));
        QProcess schema;
        schema.start(QStringLiteral("mdb-schema"), {QStringLiteral("--indexes"), arquivo, QStringLiteral("postgres")});
        ASSERT_TRUE(schema.waitForFinished(30'000));
        EXPECT_TRUE(
            schema.readAllStandardOutput().contains("ADD CONSTRAINT \"playprog_pkey\" PRIMARY KEY (\"nbloco\")"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The byte in front of the index name is its length, 7 characters.
        EXPECT_TRUE(bytes.contains(QByteArrayLiteral("\x07iNbloco")));
        QByteArray folha;
        // Walks the file in steps of one page, 2048 bytes, and keeps the last page whose first
        // byte marks a leaf.
        for (qsizetype p = 0; p + 2048 <= bytes.size(); p += 2048)
            if (bytes.at(p) == 0x04)
                folha = bytes.mid(p, 2048);
        ASSERT_FALSE(folha.isEmpty());
        // The first entry starts at offset 0xF8 of the leaf, and each takes 9 bytes: 5 of key, 3
        // of page number and 1 of row number.
        const QByteArray primeira = folha.mid(0xF8, 9), segunda = folha.mid(0xF8 + 9, 9);
        // Following the digit weights above, "001" is 56 56 57 and "002" is 56 56 58; the entries
        // must lie in ascending key order.
        EXPECT_EQ(primeira.left(5).toHex(), QByteArray("7f56565700"));
        EXPECT_EQ(segunda.left(5).toHex(), QByteArray("7f56565800"));
        // Both rows fit on one data page, so the page numbers agree and only the row numbers
        // differ, 0 and 1.
        EXPECT_EQ(primeira.mid(5, 3), segunda.mid(5, 3));
        EXPECT_EQ(int(primeira.at(8)), 0);
        EXPECT_EQ(int(segunda.at(8)), 1);
        // The page number is stored with its high byte first. The casts to unsigned matter, as a
        // plain char above 0x7F would turn negative and spoil the sum.
        const int dados =
            (std::uint8_t(primeira.at(5)) << 16) | (std::uint8_t(primeira.at(6)) << 8) | std::uint8_t(primeira.at(7));
        // Page number times page size leads to the page the entry points at, whose first byte must
        // mark it as a data page.
        EXPECT_EQ(int(bytes.at(qsizetype(dados) * 2048)), 0x01);
        // And the second, independent reader reads the file as ours does.
        OsDoisLeitoresLeemIgual(arquivo);
    }

    // Two folders separated by a comma: the commercial file has to be delivered, complete, to
    // both.
    GetParamManager().SetParamValue(QStringLiteral("DigRdioOnAir_CaminhoComercial"),
                                    pasta.filePath(QStringLiteral("onair1")) + u','
                                        + pasta.filePath(QStringLiteral("onair2")));
    GetParamManager().SetParamValue(QStringLiteral("DigRdioOnAir_CaminhoMusical"),
                                    pasta.filePath(QStringLiteral("onair1")));
    TDigiradioOnAirExportacao onAir;
    onAir.PastaTemporaria = temp;
    EXPECT_EQ(exportar(onAir, prog).last(), QStringLiteral("Exportação concluída!"));
    for (const char *arquivo : {"onair1/150325M1.mdb", "onair2/150325M1.mdb"}) {
        const TTabelaAccess t =
            TAccessBanco::LerTabela(pasta.filePath(QString::fromLatin1(arquivo)), QStringLiteral("PLAYLIST"));
        // One row for the break and 31 for its spots; here a break is not split, and the last row
        // is numbered 032.
        ASSERT_EQ(t.Linhas(), 32);
        EXPECT_EQ(t.Texto(0, QStringLiteral("Codigo")), QStringLiteral("Break"));
        EXPECT_EQ(t.Texto(31, QStringLiteral("OI")), QStringLiteral("032"));
    }
    // "CREATE INDEX PK_PLAYLIST_N ON PLAYLIST ([N]) WITH PRIMARY".
    QFile onAirM1(pasta.filePath(QStringLiteral("onair1/150325M1.mdb")));
    ASSERT_TRUE(onAirM1.open(QIODevice::ReadOnly));
    // The index name again with its length in front, 0x0d for 13 characters.
    EXPECT_TRUE(onAirM1.readAll().contains(QByteArrayLiteral("\x0dPK_PLAYLIST_N")));
    const TTabelaAccess m2 =
        TAccessBanco::LerTabela(pasta.filePath(QStringLiteral("onair1/150325M2.mdb")), QStringLiteral("PLAYLIST"));
    // The break row and the song; N counts from 1, so the song is 2.
    ASSERT_EQ(m2.Linhas(), 2);
    EXPECT_EQ(m2.Texto(1, QStringLiteral("Descrição")), QStringLiteral("Intérprete - Canção"));
    EXPECT_EQ(m2.Inteiro(1, QStringLiteral("N")), 2);
}

TEST_F(AdaptadoresAccess, DigiSpotDayDatabaseAndItsLogs)
{
    const QString vspot = pasta.filePath(QStringLiteral("vspot.mdb"));
    TAccessEscritor::CriarBanco(vspot, {{QStringLiteral("PLAYLIST"),
                                         {{QStringLiteral("Codigo"), T::Texto, 10},
                                          {QStringLiteral("HOR"), T::Inteiro},
                                          {QStringLiteral("MNT"), T::Inteiro},
                                          {QStringLiteral("SEG"), T::Inteiro},
                                          {QStringLiteral("DCM"), T::Inteiro}},
                                         {}}});
    // The same two codes as in the test over rows in memory, this time stored as numbers. FALTA is
    // left out, so the export meets a spot it cannot look up.
    TAccessEscritor::InserirLinhas(vspot, QStringLiteral("PLAYLIST"),
                                   {{QStringLiteral("S1"), 0, 0, 30, 0}, {QStringLiteral("M1"), 0, 3, 25, 5}});
    TDiaAccess dia;
    TBreakCom &bk = dia.breakComercial(8, 30);
    dia.insercao(bk, QStringLiteral("FALTA"));
    dia.insercao(bk, QStringLiteral("S1"), QStringLiteral("Loja"));
    dia.musica(8, QStringLiteral("M1"));
    TProgramacao &prog = dia.pronto();
    TParamManager &m = GetParamManager();
    // Source, destination and the wish to export commercials are parameters of this system, so
    // they must be stored before the exporter runs.
    m.SetParamValue(QStringLiteral("DigiSpot_ExportarComercial"), true);
    m.SetParamValue(QStringLiteral("DigiSpot_BancoDadosVSpot"), vspot);
    m.SetParamValue(QStringLiteral("DigiSpot_CaminhoComercial"), pasta.filePath(QStringLiteral("exibidor")));
    TDigiSpotExportacao exp;
    exp.PastaTemporaria = pasta.path();
    const QStringList log = exportar(exp, prog);
    // A spot that is not in the catalogue does not make the run fail: it still ends with success.
    EXPECT_EQ(log.last(), QStringLiteral("Exportação concluída!")) << log.join(u'\n').toStdString();
    const TTabelaAccess t =
        TAccessBanco::LerTabela(pasta.filePath(QStringLiteral("exibidor/15032025.mdb")), QStringLiteral("PLAYLIST"));
    // Break, the one known spot and the song; the unknown spot has no row.
    ASSERT_EQ(t.Linhas(), 3);
    EXPECT_EQ(t.Texto(0, QStringLiteral("Descrição")), QStringLiteral("Break: 08:30 - 15/03/2025"));
    EXPECT_EQ(t.Inteiro(1, QStringLiteral("N")), 3); // the missing spot took number 2
    EXPECT_EQ(t.Texto(2, QStringLiteral("Mnt")) + t.Texto(2, QStringLiteral("Seg")) + t.Texto(2, QStringLiteral("Dcm")),
              QStringLiteral("032505"));

    // Logs: yesterday's is imported (hour 25 skipped) and moved, today's waits.
    const QString origem = pasta.filePath(QStringLiteral("cpv"));
    QDir().mkpath(origem);
    const TTabelaAccessDef cpv{QStringLiteral("CPVLIST"),
                               {{QStringLiteral("CODIGO"), T::Texto, 10},
                                {QStringLiteral("HORCPV"), T::Inteiro},
                                {QStringLiteral("MINCPV"), T::Inteiro},
                                {QStringLiteral("SEGCPV"), T::Inteiro}},
                               {}};
    // Both days get the same two rows, so the count after reading tells which files were opened:
    // two would mean that the current day was read too.
    for (const char *nome : {"15032025.mdb", "16032025.mdb"}) {
        const QString arquivo = QDir(origem).filePath(QString::fromLatin1(nome));
        TAccessEscritor::CriarBanco(arquivo, {cpv});
        TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("CPVLIST"),
                                       {{QStringLiteral("S1"), 8, 15, 30}, {QStringLiteral("S2"), 25, 0, 0}});
    }
    TExposto<TDigiSpotImportacao> imp({origem}, pasta.filePath(QStringLiteral("lidos")));
    // Makes the 15th yesterday and the 16th the current day, whose log may still be growing.
    imp.Hoje = [] { return QDate(2025, 3, 16); };
    imp.CarregarRegistros();
    EXPECT_EQ(imp.RegistroCount(), 1);
    // Only the file that was read goes to "lidos", which the import creates; the other stays at
    // its source.
    imp.MoverArquivosProcessados();
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("lidos/15032025.mdb"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(origem).filePath(QStringLiteral("16032025.mdb"))));
}

TEST_F(AdaptadoresAccess, AudioPlayDeletesExactlyTheSpotRowsItRead)
{
    const QString banco = pasta.filePath(QStringLiteral("comprovante.mdb"));
    TAccessEscritor::CriarBanco(banco, {{QStringLiteral("Comprovante"),
                                         {{QStringLiteral("Codigo"), T::Texto, 20},
                                          {QStringLiteral("Tipo"), T::Texto, 10},
                                          {QStringLiteral("dia"), T::DataHora},
                                          {QStringLiteral("hora"), T::DataHora}},
                                         {}}});
    const QDate d(2025, 3, 15);
    // Day and hour sit in separate columns: the first has a date at midnight, the second a time
    // without a day. Between the two spots lies a vignette that must be neither imported nor
    // deleted.
    TAccessEscritor::InserirLinhas(
        banco, QStringLiteral("Comprovante"),
        {{QStringLiteral("S1"), QStringLiteral("Spot"), aaMomento(d), TDateTime::fromTime(QTime(8, 15, 30)).value()},
         {QStringLiteral("V1"), QStringLiteral("Vinheta"), aaMomento(d), TDateTime::fromTime(QTime(8, 16)).value()},
         {QStringLiteral("S2"), QStringLiteral("Spot"), aaMomento(d), TDateTime::fromTime(QTime(8, 17)).value()}});
    TExposto<TAudioPlayImportaIrradiacao> imp(banco);
    imp.CarregarRegistros();
    // The vignette is not counted, as only rows of type Spot are proof of a commercial.
    EXPECT_EQ(imp.RegistroCount(), 2);
    // A spot AudioPlay logs after the read is not lost.
    TAccessEscritor::InserirLinhas(
        banco, QStringLiteral("Comprovante"),
        {{QStringLiteral("S3"), QStringLiteral("Spot"), aaMomento(d), TDateTime::fromTime(QTime(8, 18)).value()}});
    // There is no file to move for this system: the step deletes the imported rows from the
    // database. It goes by the rows seen in the read, not by type, or S3 would vanish unimported.
    imp.MoverArquivosProcessados();
    const TTabelaAccess t = TAccessBanco::LerTabela(banco, QStringLiteral("Comprovante"));
    ASSERT_EQ(t.Linhas(), 2);
    EXPECT_EQ(t.Texto(0, QStringLiteral("Codigo")), QStringLiteral("V1"));
    EXPECT_EQ(t.Texto(1, QStringLiteral("Codigo")), QStringLiteral("S3"));
}

TEST_F(AdaptadoresAccess, EcoPlayerReplacesTheDayAndReadsThirtyDaysOfProof)
{
    const QString musical = pasta.filePath(QStringLiteral("musical.mdb"));
    const QString comercial = pasta.filePath(QStringLiteral("comercial.mdb"));
    // The tables carry the number of the day, so the program of the 5th built further down must
    // replace what is in Musica05 and Dia05.
    TAccessEscritor::CriarBanco(musical, {aaDiaMusicalEco(QStringLiteral("Musica05"))});
    TAccessEscritor::InserirLinhas(musical, QStringLiteral("Musica05"),
                                   {{QStringLiteral("23"), QStringLiteral("23:00"), 0, QStringLiteral("Velha"),
                                     QString(), QString(), QString(), QStringLiteral("M")}});
    TAccessEscritor::CriarBanco(comercial, {aaDiaComercialEco(QStringLiteral("Dia05"))});
    TAccessEscritor::InserirLinhas(
        comercial, QStringLiteral("Dia05"),
        {{QStringLiteral("07:00"), QStringLiteral("Antigo"), QStringLiteral("A1"), QStringLiteral("C")}});
    TDiaAccess dia(QDate(2025, 3, 5));
    dia.musica(7, QStringLiteral("M1.MP3"));
    TBreakCom &bk = dia.breakComercial(8, 0);
    // Longer than the 10 characters of NOME, so writing the commercial day is bound to fail while
    // the musical day goes through.
    dia.insercao(bk, QStringLiteral("S1"), QStringLiteral("Nome longo demais para a coluna"));
    TProgramacao &prog = dia.pronto();
    GetParamManager().SetParamValue(QStringLiteral("ECOMUSICAL"), musical);
    GetParamManager().SetParamValue(QStringLiteral("ECOCOMERCIAL"), comercial);
    TEcoPlayerExportacao exp;
    const QStringList log = exportar(exp, prog);
    const TTabelaAccess mus = TAccessBanco::LerTabela(musical, QStringLiteral("Musica05"));
    // The new song and the row for its break; the row "Velha" has gone, which shows a replacement
    // and not an addition.
    ASSERT_EQ(mus.Linhas(), 2);
    EXPECT_EQ(mus.Texto(0, QStringLiteral("MUSICA")), QStringLiteral("Canção"));
    EXPECT_EQ(mus.Inteiro(1, QStringLiteral("POSICAO")), 9999);
    // The client's name does not fit NOME: the commercial day stays as it was, and the run ends
    // with an error line.
    const TTabelaAccess com = TAccessBanco::LerTabela(comercial, QStringLiteral("Dia05"));
    // Old rows must not be lost when the new ones cannot be written: deleting and writing succeed
    // or fail together.
    ASSERT_EQ(com.Linhas(), 1);
    EXPECT_EQ(com.Texto(0, QStringLiteral("NOME")), QStringLiteral("Antigo"));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Erro"))) << log.join(u'\n').toStdString();

    const QString anexo = pasta.filePath(QStringLiteral("anexo.mdb"));
    TAccessEscritor::CriarBanco(anexo, {{QStringLiteral("Comprovante"),
                                         {{QStringLiteral("Data"), T::DataHora},
                                          {QStringLiteral("HoraIni"), T::DataHora},
                                          {QStringLiteral("HoraFim"), T::DataHora},
                                          {QStringLiteral("Codigo"), T::Texto, 20}},
                                         {}}});
    const QDate hoje(2025, 3, 20);
    const double oito = TDateTime::fromTime(QTime(8, 0)).value();
    // C1 has a start time and C2 an end time only, and either one is enough for a record. C3 has
    // neither, and C4 lies 31 days back, outside the window.
    TAccessEscritor::InserirLinhas(anexo, QStringLiteral("Comprovante"),
                                   {{aaMomento(hoje.addDays(-1)), oito, QVariant(), QStringLiteral("C1")},
                                    {aaMomento(hoje.addDays(-2)), QVariant(), oito, QStringLiteral("C2")},
                                    {aaMomento(hoje.addDays(-3)), QVariant(), QVariant(), QStringLiteral("C3")},
                                    {aaMomento(hoje.addDays(-31)), oito, oito, QStringLiteral("C4")}});
    TExposto<TEcoPlayerImportaIrradiacao> imp(anexo);
    imp.Hoje = [hoje] { return hoje; };
    imp.CarregarRegistros();
    // C1 and C2. The row without hours gives no record, although it belongs to the days being
    // read.
    EXPECT_EQ(imp.RegistroCount(), 2);
    imp.MoverArquivosProcessados();
    const TTabelaAccess resto = TAccessBanco::LerTabela(anexo, QStringLiteral("Comprovante"));
    ASSERT_EQ(resto.Linhas(), 1); // the row without hours went too; the one of 31 days ago stays
    EXPECT_EQ(resto.Texto(0, QStringLiteral("Codigo")), QStringLiteral("C4"));
}

// The playout system holding its database: AudioPlay's proof is neither read nor deleted (the
// run stops with the reason); EcoPlayer's day keeps its rows, and the two failures the export
// tells apart are logged in their own words: the old rows cannot be removed (a database in use or
// missing), or the day's table cannot be opened.
TEST_F(AdaptadoresAccess, ADatabaseThePlayoutSystemHoldsIsLeftAlone)
{
    const QString banco = pasta.filePath(QStringLiteral("comprovante.mdb"));
    TAccessEscritor::CriarBanco(banco, {{QStringLiteral("Comprovante"),
                                         {{QStringLiteral("Codigo"), T::Texto, 20},
                                          {QStringLiteral("Tipo"), T::Texto, 10},
                                          {QStringLiteral("dia"), T::DataHora},
                                          {QStringLiteral("hora"), T::DataHora}},
                                         {}}});
    TAccessEscritor::InserirLinhas(banco, QStringLiteral("Comprovante"),
                                   {{QStringLiteral("S1"), QStringLiteral("Spot"), aaMomento(QDate(2025, 3, 15)),
                                     TDateTime::fromTime(QTime(8, 0)).value()}});
    // Access keeps a lock file of the same name with the ending .ldb beside a database in use; an
    // empty one is enough to make the importer hold back.
    QFile(pasta.filePath(QStringLiteral("comprovante.ldb"))).open(QIODevice::WriteOnly);
    TExposto<TAudioPlayImportaIrradiacao> imp(banco);
    // Thrown rather than answered with zero records, so the run cannot go on to the step that
    // deletes rows.
    EXPECT_THROW(imp.CarregarRegistros(), EBancoAccessEmUso);
    EXPECT_EQ(imp.RegistroCount(), 0);
    EXPECT_EQ(TAccessBanco::LerTabela(banco, QStringLiteral("Comprovante")).Linhas(), 1);

    const QString musical = pasta.filePath(QStringLiteral("musical.mdb"));
    TAccessEscritor::CriarBanco(musical, {aaDiaMusicalEco(QStringLiteral("Musica05"))});
    TAccessEscritor::InserirLinhas(musical, QStringLiteral("Musica05"),
                                   {{QStringLiteral("23"), QStringLiteral("23:00"), 0, QStringLiteral("Velha"),
                                     QString(), QString(), QString(), QStringLiteral("M")}});
    // The same lock for the musical database, made after the old row was written, since a writer
    // would refuse the file from then on.
    QFile(pasta.filePath(QStringLiteral("musical.ldb"))).open(QIODevice::WriteOnly);
    // A commercial database without the day's table.
    const QString comercial = pasta.filePath(QStringLiteral("comercial.mdb"));
    // The database can be opened, but it has a table for the 6th and none for the 5th, which leads
    // to the second kind of failure.
    TAccessEscritor::CriarBanco(comercial, {aaDiaComercialEco(QStringLiteral("Dia06"))});
    TDiaAccess dia(QDate(2025, 3, 5));
    dia.musica(7, QStringLiteral("M1.MP3"));
    TBreakCom &bk = dia.breakComercial(8, 0);
    dia.insercao(bk, QStringLiteral("S1"));
    TProgramacao &prog = dia.pronto();
    GetParamManager().SetParamValue(QStringLiteral("ECOMUSICAL"), musical);
    GetParamManager().SetParamValue(QStringLiteral("ECOCOMERCIAL"), comercial);
    {
        TEcoPlayerExportacao exp;
        const QStringList log = exportar(exp, prog);
        // On a list, contains compares whole lines, so the wording is checked to the letter,
        // prefix included.
        EXPECT_TRUE(
            log.contains(QStringLiteral("ERRO: Não foi possível excluir registros anteriores da programação Musical!")))
            << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Não foi possível abrir arquivo da programação Comercial!")))
            << log.join(u'\n').toStdString();
        // The old row is still the first one: nothing was removed before the lock was noticed.
        EXPECT_EQ(TAccessBanco::LerTabela(musical, QStringLiteral("Musica05")).Texto(0, QStringLiteral("MUSICA")),
                  QStringLiteral("Velha"));
    }
    // With the whole file gone the failure changes its kind: it is now reported as old rows that
    // could not be removed, no longer as a table that could not be opened.
    QFile::remove(comercial);
    {
        TEcoPlayerExportacao exp;
        const QStringList log = exportar(exp, prog);
        EXPECT_TRUE(
            log.contains(QStringLiteral("Não foi possível excluir registros anteriores da programação Comercial!")))
            << log.join(u'\n').toStdString();
    }
}

// The playout systems' own files are Jet 4 (Access 2000): a change keeps them Jet 4, keeps their
// other tables, and takes texts beyond Windows-1252; both readers read the result alike.
TEST_F(AdaptadoresAccess, EcoPlayerReplacesItsDayInAJet4DatabaseKeepingTheOtherDays)
{
    const QString musical = pasta.filePath(QStringLiteral("musical.mdb"));
    const QString comercial = pasta.filePath(QStringLiteral("comercial.mdb"));
    // The day to be replaced stands between two others, so damage on either side of it would show.
    TAccessEscritor::CriarBanco(musical,
                                {aaDiaMusicalEco(QStringLiteral("Musica04")),
                                 aaDiaMusicalEco(QStringLiteral("Musica05")),
                                 aaDiaMusicalEco(QStringLiteral("Musica06"))},
                                TFormatoAccess::Jet4);
    TAccessEscritor::CriarBanco(
        comercial, {aaDiaComercialEco(QStringLiteral("Dia04")), aaDiaComercialEco(QStringLiteral("Dia05"))},
        TFormatoAccess::Jet4);
    // The other days: several pages of rows, Unicode beyond Windows-1252, nulls.
    QList<QVariantList> dia04;
    // The 400 rows spread over hours 00 to 19, twenty to each, and every third row has a null
    // singer, so null flags are tested along with long texts.
    for (int i = 0; i < 400; ++i)
        dia04.append({QStringLiteral("%1").arg(i / 20, 2, 10, QLatin1Char('0')), QVariant(), i,
                      QStringLiteral("Canção %1 ≠ 日本の歌 Ω").arg(i),
                      i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Intérprete €")), QStringLiteral("00:03:00"),
                      QStringLiteral("C:\\Músicas\\%1.mp3").arg(i), QStringLiteral("M")});
    const QList<QVariantList> dia06{{QStringLiteral("06"), QStringLiteral("06:00"), 9999, QVariant(), QVariant(),
                                     QStringLiteral("00:00"), QVariant(), QStringLiteral("C")}};
    TAccessEscritor::InserirLinhas(musical, QStringLiteral("Musica04"), dia04);
    TAccessEscritor::InserirLinhas(musical, QStringLiteral("Musica06"), dia06);
    TAccessEscritor::InserirLinhas(musical, QStringLiteral("Musica05"),
                                   {{QStringLiteral("23"), QStringLiteral("23:00"), 0, QStringLiteral("Velha"),
                                     QString(), QString(), QString(), QStringLiteral("M")}});
    const QList<QVariantList> comercial04{
        {QStringLiteral("07:00"), QStringLiteral("Café Ω"), QStringLiteral("A1"), QStringLiteral("C")}};
    TAccessEscritor::InserirLinhas(comercial, QStringLiteral("Dia04"), comercial04);
    TAccessEscritor::InserirLinhas(
        comercial, QStringLiteral("Dia05"),
        {{QStringLiteral("07:00"), QStringLiteral("Antigo"), QStringLiteral("A1"), QStringLiteral("C")}});

    TDiaAccess dia(QDate(2025, 3, 5));
    // This title has characters that Windows-1252 lacks; Jet 4 stores text as Unicode, so they
    // must come back unchanged.
    dia.musica(7, QStringLiteral("M1.MP3"), QStringLiteral("Ária № 5 — 日本"));
    TBreakCom &bk = dia.breakComercial(8, 0);
    // Nine characters, within the 10 of NOME, so this time the commercial day is written as well.
    dia.insercao(bk, QStringLiteral("S1"), QStringLiteral("Padaria Ω"));
    TProgramacao &prog = dia.pronto();
    GetParamManager().SetParamValue(QStringLiteral("ECOMUSICAL"), musical);
    GetParamManager().SetParamValue(QStringLiteral("ECOCOMERCIAL"), comercial);
    TEcoPlayerExportacao exp;
    const QStringList log = exportar(exp, prog);
    EXPECT_EQ(log.last(), QStringLiteral("Exportação concluída!")) << log.join(u'\n').toStdString();

    for (const QString &arquivo : {musical, comercial}) {
        // Rewriting one table must not turn the file into another format, which the playout system
        // might not read.
        EXPECT_EQ(TAccessEscritor::Formato(arquivo), TFormatoAccess::Jet4);
        OsDoisLeitoresLeemIgual(arquivo);
    }
    const TTabelaAccess mus = TAccessBanco::LerTabela(musical, QStringLiteral("Musica05"));
    ASSERT_EQ(mus.Linhas(), 2);
    EXPECT_EQ(mus.Texto(0, QStringLiteral("MUSICA")), QStringLiteral("Ária № 5 — 日本"));
    EXPECT_EQ(mus.Inteiro(1, QStringLiteral("POSICAO")), 9999);
    const TTabelaAccess com = TAccessBanco::LerTabela(comercial, QStringLiteral("Dia05"));
    ASSERT_EQ(com.Linhas(), 1);
    EXPECT_EQ(com.Texto(0, QStringLiteral("NOME")), QStringLiteral("Padaria Ω"));
    EXPECT_EQ(com.Texto(0, QStringLiteral("CODIGO")), QStringLiteral("S1"));
    // The other days are as they were.
    const TTabelaAccess outro = TAccessBanco::LerTabela(musical, QStringLiteral("Musica04"));
    ASSERT_EQ(outro.Linhas(), dia04.size());
    // Compared row by row against what was written; columns 3, 4 and 6 are the title, the singer
    // and the file. Nulls are checked as nulls, so an empty text in their place would fail.
    for (int i = 0; i < outro.Linhas(); ++i) {
        EXPECT_EQ(outro.Texto(i, QStringLiteral("MUSICA")), dia04.at(i).at(3).toString());
        EXPECT_EQ(outro.Nulo(i, QStringLiteral("CANTOR")), !dia04.at(i).at(4).isValid());
        EXPECT_EQ(outro.Texto(i, QStringLiteral("ARQ")), dia04.at(i).at(6).toString());
    }
    EXPECT_EQ(TAccessBanco::LerTabela(musical, QStringLiteral("Musica06")).Linhas(), 1);
    EXPECT_EQ(TAccessBanco::LerTabela(comercial, QStringLiteral("Dia04")).Texto(0, QStringLiteral("NOME")),
              QStringLiteral("Café Ω"));
}

TEST_F(AdaptadoresAccess, AudioPlayDeletesTheSpotRowsOfAJet4Comprovante)
{
    const QString banco = pasta.filePath(QStringLiteral("comprovante.mdb"));
    TAccessEscritor::CriarBanco(banco,
                                {{QStringLiteral("Comprovante"),
                                  {{QStringLiteral("Id"), T::Inteiro},
                                   {QStringLiteral("Codigo"), T::Texto, 20},
                                   {QStringLiteral("Tipo"), T::Texto, 10},
                                   {QStringLiteral("dia"), T::DataHora},
                                   {QStringLiteral("hora"), T::DataHora}},
                                  QStringLiteral("Id")},
                                 {QStringLiteral("Emissora"), {{QStringLiteral("Nome"), T::Texto, 50}}, {}}},
                                TFormatoAccess::Jet4);
    TAccessEscritor::InserirLinhas(banco, QStringLiteral("Emissora"), {{QStringLiteral("Rádio Ω — FM")}});
    // Several pages of rows: every third a vignette, the spots with codes beyond Latin-1.
    const QDate d(2025, 3, 15);
    QList<QVariantList> linhas;
    // Of 450 rows every third, starting with 0, is a vignette: 150 of them and 300 spots. The
    // times go up minute by minute, so no two rows share one.
    for (int i = 0; i < 450; ++i)
        linhas.append({i + 1, i % 3 == 0 ? QStringLiteral("V%1").arg(i) : QStringLiteral("SPÔT€%1").arg(i),
                       i % 3 == 0 ? QStringLiteral("Vinheta") : QStringLiteral("Spot"), aaMomento(d),
                       TDateTime::fromTime(QTime(i / 60 % 24, i % 60)).value()});
    TAccessEscritor::InserirLinhas(banco, QStringLiteral("Comprovante"), linhas);
    TExposto<TAudioPlayImportaIrradiacao> imp(banco);
    imp.CarregarRegistros();
    // The spots alone, with all their codes beyond Latin-1 read.
    EXPECT_EQ(imp.RegistroCount(), 300);
    // A spot AudioPlay logs after the read is not lost.
    TAccessEscritor::InserirLinhas(banco, QStringLiteral("Comprovante"),
                                   {{1000, QStringLiteral("SPÔT€NOVO"), QStringLiteral("Spot"), aaMomento(d),
                                     TDateTime::fromTime(QTime(23, 59)).value()}});
    imp.MoverArquivosProcessados();

    EXPECT_EQ(TAccessEscritor::Formato(banco), TFormatoAccess::Jet4);
    OsDoisLeitoresLeemIgual(banco);
    const TTabelaAccess t = TAccessBanco::LerTabela(banco, QStringLiteral("Comprovante"));
    // The 150 vignettes and the one spot logged after the read.
    ASSERT_EQ(t.Linhas(), 151);
    // Survivors keep their order: the vignettes were rows 0, 3, 6 and so on, so the one at place i
    // is V followed by three times i.
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(t.Texto(i, QStringLiteral("Codigo")), QStringLiteral("V%1").arg(3 * i));
    EXPECT_EQ(t.Texto(150, QStringLiteral("Codigo")), QStringLiteral("SPÔT€NOVO"));
    // A table that the import never touches has to come through the rewriting of the file intact.
    EXPECT_EQ(TAccessBanco::LerTabela(banco, QStringLiteral("Emissora")).Texto(0, QStringLiteral("Nome")),
              QStringLiteral("Rádio Ω — FM"));
    // The primary key survived the rewrites.
    EXPECT_TRUE(
        TAccessBanco::ExecutarLeitor(banco, {QStringLiteral("--banco"), banco}).contains("\nK2:Id10:PrimaryKey\n"));
}

TEST_F(AdaptadoresAccess, RAOnAirSongImportReadsItsMusicDatabase)
{
    const QString disco = pasta.filePath(QStringLiteral("disco.mdb"));
    // The two tables share a column name here as well, but the performer's code is a number in
    // both, as the join needs to compare them.
    TAccessEscritor::CriarBanco(
        disco, {{QStringLiteral("Musica"),
                 {{QStringLiteral("Musica"), T::Texto, 100},
                  {QStringLiteral("Ano"), T::Inteiro},
                  {QStringLiteral("ArquivoAudio"), T::Texto, 100},
                  {QStringLiteral("Interprete"), T::Inteiro}},
                 {}},
                {QStringLiteral("Interprete"),
                 {{QStringLiteral("Codigo"), T::Inteiro}, {QStringLiteral("Interprete"), T::Texto, 100}},
                 {}}});
    TAccessEscritor::InserirLinhas(disco, QStringLiteral("Musica"),
                                   {{QStringLiteral("Águas"), 1972, QStringLiteral("A1.mp3"), 7},
                                    {QStringLiteral("Sem"), 2000, QStringLiteral("A2.mp3"), 9}});
    TAccessEscritor::InserirLinhas(disco, QStringLiteral("Interprete"), {{7, QStringLiteral("Elis")}});
    // The form finds its database through this parameter, so it is stored before the load.
    GetParamManager().SetParamValue(QStringLiteral("RAOnAir_BancoMusicas"), disco);
    TExpostoImportacao<TFormRAOnAirImportacaoMusicas> form;
    form.CarregarMusicasPlayer();
    // Performer 9 is not in the second table, so the song "Sem" drops out of the join and one
    // remains.
    ASSERT_EQ(form.Biblioteca.RecordCount(), 1);
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("Musica")).AsString(), QStringLiteral("Águas"));
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("Interprete")).AsString(), QStringLiteral("Elis"));
    // The year was stored as a number and must be readable as text in the library.
    EXPECT_EQ(form.Biblioteca.FieldByName(QStringLiteral("Ano")).AsString(), QStringLiteral("1972"));
}
