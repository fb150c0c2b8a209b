// The Playbox, Playlist Digital and KL Áudio adapters without a server: their files byte for byte
// (the KL blocks against golden files), their log readers on good and bad input, the choice of
// what their importers read and move, and their settings pages and export dialog offscreen.

#include "../common/TelaTeste.h"
#include "../main/MainTestSupport.h"

#include "comercial/ProgramacaoBO.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/klaudio/FormKLAudioExportacao.h"
#include "integracao/klaudio/FrameAudioManKL.h"
#include "integracao/klaudio/KLCategoriaForms.h"
#include "integracao/klaudio/KLAudio.h"
#include "integracao/klaudio/KLAudioExportacao.h"
#include "integracao/klaudio/KLAudioXml.h"
#include "integracao/playbox/PlayboxExportacao.h"
#include "integracao/playlist/PlaylistExportacao.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/FrameConfigParametros.h"
#include "playout/ValidadorArquivo.h"
#include "ui/controles/EditData.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/controles/LookupComboBox.h"
#include "data/QueryDataSet.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "core/Abort.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Closes with a slash because the picture names are appended to it directly.
const QString TelasXml = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/");
// Lies in the source tree, which lets the KL test below rewrite the golden files in place when
// asked to.
const QString Golden = QStringLiteral(ORBENTA_SOURCE_DIR "/tests/integracao/golden/");

// Returns raw bytes, so line ends and encoding take part in the comparison. An absent file yields
// a text with its path, which matches none of the expected contents.
QByteArray adaptadoresLer(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente: ") + caminho.toUtf8() + '>';
}

// Creates the parent folders and replaces an existing file. The assertion ends only this helper,
// not the calling test, so a failed write is reported and the test goes on.
void adaptadoresEscrever(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Depends on the rate at the time of the call: 30 seconds are 30 units at the fixture's rate and
// 750 after the KL test switches to 25.
std::int64_t seg(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

std::int64_t hora(int h, int m, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// A day built by hand: songs, program items and breaks in airing order.
class TDia
{
public:
    TDia()
    {
        // Pins the clock two weeks before the day being built and does so before the day receives
        // the environment.
        ambiente.Agora = [] { return QDateTime(QDate(2026, 12, 1), QTime(0, 0)); };
        prog = std::make_unique<TProgramacao>(ambiente);
        prog->SetData(QDate(2026, 12, 15));
    }
    TMusica *musica(int h, const QString &arquivo, const QString &nome, int segundos,
                    const QString &interprete = QStringLiteral("Elis"))
    {
        auto *m = new TMusica;
        m->FArquivo = arquivo;
        m->FNome = nome;
        m->FInterprete = interprete;
        m->FTempo = seg(segundos);
        m->FCaminho = QStringLiteral("D:\\Musicas");
        m->FEstilo = QStringLiteral("MPB");
        m->FAutor = QStringLiteral("Tom Jobim");
        // The counter is raised before use, so positions start at 1 and go on across hours, songs,
        // program items and breaks alike.
        prog->Musical().Items.push_back(std::make_unique<TItemMus>(h, ++posicao, m));
        return m;
    }
    // Sets no folder, unlike musica. The KL tests supply the folder for program items through the
    // CAMINHO_ITENS setting.
    TItemPrograma *item(int h, const QString &arquivo, const QString &descricao, int segundos)
    {
        auto *p = new TItemPrograma;
        p->Arquivo = arquivo;
        p->Descricao = descricao;
        p->Programa = QStringLiteral("Manhã");
        p->Tempo = seg(segundos);
        prog->Musical().Items.push_back(std::make_unique<TItemMus>(h, ++posicao, p));
        return p;
    }
    void breakMusical(int h, int m, int s = 0)
    {
        prog->Musical().Items.push_back(std::make_unique<TItemMus>(h, ++posicao, new TBreakMus(hora(h, m, s))));
    }
    // A commercial break with its music break at the same time.
    TBreakCom &breakComercial(int h, int m, bool comMusical = true, int s = 0)
    {
        auto bk = std::make_unique<TBreakCom>(prog->Data(), hora(h, m, s), ambiente);
        bk->SetTempoMax(seg(600));
        // Taken before the move: ownership passes to the commercial list, but the break itself
        // stays where it is, so the reference remains good for adding insertions.
        TBreakCom &ref = *bk;
        prog->Comercial().AdicionarBreak(std::move(bk));
        if (comMusical)
            breakMusical(h, m, s);
        return ref;
    }
    // Title, client and material are the same for each insertion, so a five-second vignette also
    // appears as "Pão 30s" in the Playbox lines. Tests that need another text change it through
    // the returned reference.
    static TInsercao &insercao(TBreakCom &bk, const QString &arquivo, int segundos, TTipoInsercao tipo = tiContrato)
    {
        auto *i = new TInsercao;
        i->Arquivo = arquivo;
        i->ClienteNome = QStringLiteral("Padaria Sol");
        i->Titulo = QStringLiteral("Pão quente");
        i->MaterialDescricao = QStringLiteral("Pão 30s");
        i->Tempo = seg(segundos);
        i->SetTipo(tipo);
        bk.AdicionarInsercao(i, -1);
        return *i;
    }
    // Merges what has been added so far and returns a reference to a day that TDia still owns, so
    // the TDia must outlive the export.
    TProgramacao &pronto()
    {
        prog->Mesclar();
        return *prog;
    }

    // Declared ahead of prog, so it is destroyed after the day that was built with it.
    TProgComAmbiente ambiente;
    std::unique_ptr<TProgramacao> prog;
    int posicao = 0;
};

// Runs an exporter over a day without a server: the fillers and the stored log are no-ops.
template <class T> QStringList adaptadoresExecutar(T &exp, TProgramacao &prog)
{
    exp.SetProg(&prog);
    exp.ProgramarCalhaus = [](TProgramacao &) {};
    exp.BloquearSemMusical = [] { return false; };
    exp.GravarLog = [](const QDate &, const QString &) {};
    try {
        // A refused run ends in EAbort. It is swallowed here so that the caller can read the
        // reason from the returned log; other exceptions still fail the test.
        exp.Executar();
    } catch (const EAbort &) {
    }
    return exp.Log;
}

class AdaptadoresTextoXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        RegistrarIntegracao();
        // At one unit per second, the numbers in the tests are plain seconds.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        ASSERT_TRUE(dir.isValid());
    }
    // Also undoes the rate of 25 that a KL test sets, should that test stop before it resets the
    // rate itself.
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
    static void definir(const char *nome, const QVariant &valor)
    {
        GetParamManager().SetParamValue(QString::fromLatin1(nome), valor);
    }
    // Only composes a path; the folder or file exists only if the test creates it.
    QString pasta(const QString &nome) const { return dir.filePath(nome); }

    QTemporaryDir dir;
};

// Exposes the importers' reading and moving without sending anything.
template <class T> class TSemEnvio : public T
{
public:
    using T::T;
    // The T:: is needed because the base depends on the template argument, and a bare name would
    // not be looked up there. Ler and Mover split the import into two steps, so a test can look at
    // the records before the files move.
    void Ler() { T::CarregarRegistros(); }
    void Mover() { T::MoverArquivosProcessados(); }
};

} // namespace

TEST_F(AdaptadoresTextoXml, TheThreeAdaptersAreRegisteredAtStartWithTheirPages)
{
    // The ids are written out instead of taken from the factories' constants, so a changed
    // constant shows up here.
    struct Caso
    {
        QString id, nome;
        const char *pagina;
    } casos[] = {
        {QStringLiteral("{e8e9eba7-8508-425d-b5de-5026390891db}"), QStringLiteral("Playbox"), "TFramePlayboxConfig"},
        {QStringLiteral("{F341F487-AEE3-44DF-81CC-B66D68657880}"), QStringLiteral("Playlist Digital"),
         "TFramePlaylistConfig"},
        {QStringLiteral("{5C7CB7A8-7B17-4ED8-BB7C-0A862BFB4A27}"), QStringLiteral("KL Áudio"), "TFrameConfigKLAudio"},
    };
    for (const Caso &c : casos) {
        // Looks the adapter up by id directly, without making it the current one through PlayerID.
        TIntegracaoFactory *f = GetIntegracaoManager().Localizar(c.id);
        ASSERT_NE(f, nullptr) << c.nome.toStdString();
        EXPECT_EQ(f->NomeSistema(), c.nome);
        EXPECT_STREQ(f->FrameClassConfig()->className(), c.pagina);
        std::unique_ptr<TRadioExp> exp(f->CriarExportacao(nullptr));
        EXPECT_NE(exp, nullptr);
        EXPECT_NE(f->CriarImportaIrradiacao(), nullptr);
    }
    TIntegracaoFactory &playlist = *GetIntegracaoManager().Localizar(TPlaylistFactory::IdPlaylist);
    EXPECT_TRUE(playlist.ManterHistoricoExportacao());
    EXPECT_TRUE(playlist.SolicitarExtensaoGravacao());
    QStringList problemas;
    EXPECT_FALSE(playlist.CriarValidadorArquivo()->ValidarNomeArquivo(QStringLiteral("a<b|c\"d"), problemas));
    // One problem for each forbidden character in the name: "<", "|" and the quote.
    EXPECT_EQ(problemas.size(), 3);
    EXPECT_EQ(playlist.CriarValidadorArquivo()->CaracteresNaoPermitidos.size(), 9);
    EXPECT_FALSE(GetIntegracaoManager().Localizar(TPlayboxFactory::IdPlaybox)->ArmazenarCaminhoArquivos());
    EXPECT_STREQ(GetIntegracaoManager().Localizar(TKLAudioFactory::IdKLAudio)->FormClassExportacao()->className(),
                 "TFormKLAudioExportacaoMan");
}

// ---------------------------------------------------------------------------- Playbox

TEST_F(AdaptadoresTextoXml, PlayboxLinesRunFromMidnightWithTheMediaFolderAndExtension)
{
    TDia dia;
    dia.musica(7, QStringLiteral("SPOT1"), QStringLiteral("Um"), 180);
    dia.musica(7, QStringLiteral("SPOT1.mxf"), QStringLiteral("Dois"), 180);
    // Without a file this song gets no line and its 500 seconds are not counted: the break after
    // it starts at 00:06:00, right behind the two songs of 180 seconds.
    dia.musica(7, QString(), QStringLiteral("Sem arquivo"), 500);
    TBreakCom &bk = dia.breakComercial(7, 30);
    TDia::insercao(bk, QStringLiteral("SPOT1.MXF"), 30);
    TDia::insercao(bk, QString(), 45); // live: no line, no time
    TDia::insercao(bk, QStringLiteral("vinheta"), 5, tiVinhetaAbre);
    dia.item(8, QStringLiteral("abertura"), QStringLiteral("Abertura"), 15);
    dia.musica(8, QStringLiteral("fim"), QStringLiteral("Fim"), 10);
    TProgramacao &prog = dia.pronto();

    TPlayboxExportacaoGerador g;
    QStringList linhas;
    g.ExportarComercial = g.ExportarMusical = true;
    // Given without its dot, which the setter adds.
    g.SetExtensaoDoVideo(QStringLiteral("mxf"));
    EXPECT_EQ(g.ExtensaoDoVideo(), QStringLiteral(".mxf"));
    g.Gerar(prog, linhas);
    // The clock starts at midnight although the items belong to hours 7 and 8: 180 + 180 =
    // 00:06:00, + 30 = 00:06:30, + 5 = 00:06:35, + 15 = 00:06:50. "SPOT1.mxf" keeps its name, but
    // "SPOT1.MXF" gets a second extension because the check respects case. With no folder set, the
    // path begins with the backslash.
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("00:00:00\tUm\t\\SPOT1.mxf"), QStringLiteral("00:03:00\tDois\t\\SPOT1.mxf"),
                           QStringLiteral("00:06:00\tPão 30s\t\\SPOT1.MXF.mxf"),
                           QStringLiteral("00:06:30\tPão 30s\t\\vinheta.mxf"),
                           QStringLiteral("00:06:35\tAbertura\t\\abertura.mxf"),
                           QStringLiteral("00:06:50\tFim\t\\fim.mxf")}));
    // Turning music off drops the program items as well, and the reused generator starts at
    // 00:00:00 again, so only the two recorded insertions are left.
    g.ExportarMusical = false;
    g.SetCaminhoDoVideo(QStringLiteral("D:\\Midia"));
    // An empty extension means that names go out as they are, with or without one of their own.
    g.SetExtensaoDoVideo(QString());
    g.Gerar(prog, linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("00:00:00\tPão 30s\tD:\\Midia\\SPOT1.MXF"),
                                   QStringLiteral("00:00:30\tPão 30s\tD:\\Midia\\vinheta")}));

    // The run: the Playbox settings choose what goes out and where; one "yyyymmdd.txt" in CR LF.
    definir("Playbox_ExportarComercial", false);
    definir("Playbox_ExportarMusical", true);
    // One setting holds several folders, separated by commas, and each must receive the same file.
    definir("Playbox_CaminhoExpComercial", pasta(QStringLiteral("a")) + u',' + pasta(QStringLiteral("b")));
    definir("Playbox_Caminho", QStringLiteral("X:"));
    definir("Playbox_Extensao", QString());
    definir("EXPORTARCOMERCIAL", true);
    QDir().mkpath(pasta(QStringLiteral("a")));
    QDir().mkpath(pasta(QStringLiteral("b")));
    TPlayboxExportacao exp;
    const QStringList log = adaptadoresExecutar(exp, prog);
    EXPECT_TRUE(log.contains(QStringLiteral("Gerando playlist..."))) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("Exportação concluída.")) << log.join(u'\n').toStdString();
    // With the break gone its 35 seconds go too: the opening moves up to 00:06:00 and the last
    // song to 00:06:15.
    const QByteArray esperado =
        "00:00:00\tUm\tX:\\SPOT1\r\n00:03:00\tDois\tX:\\SPOT1.mxf\r\n00:06:00\tAbertura\tX:\\abertura\r\n"
        "00:06:15\tFim\tX:\\fim\r\n";
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("a/20261215.txt"))), esperado);
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("b/20261215.txt"))), esperado);
}

TEST_F(AdaptadoresTextoXml, PlayboxLogReaderAndAProblemFileThatStaysAndSendsWhatItReadBeforeTheBadLine)
{
    const auto registros =
        TPlayboxImportacao::Ler("15/12/2026\t10:00:05\tx\tD:\\Midia\\SPOT1.mxf\r\n\r\n  \r\n"
                                "15/12/2026\t23:59:59\t\t/m/Can\xE7\xE3o.mp3\tmais\n"
                                "15/12/2026\t23:59:59\tx\t\tD:\\b.mxf\n15/12/2026\t23:59:59\tx\t/m/.mp3\n",
                                QStringLiteral("a.log"));
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[0].first, QStringLiteral("SPOT1"));
    EXPECT_EQ(registros[0].second, TDateTime::compose(QDate(2026, 12, 15), QTime(10, 0, 5)));
    EXPECT_EQ(registros[1].first, QStringLiteral("Canção"));
    // Pairs a text with the line that must be blamed: too few fields, a day with one digit, 31
    // February and hour 24. The second has a good first line, so it shows that the number is
    // counted.
    for (const auto &[bytes, linha] : {std::pair{"15/12/2026\t10:00:05\tD:\\a.mxf\n", 1},
                                       {"15/12/2026\t10:00:05\tx\ta\n1/12/2026\t10:00:05\tx\ta\n", 2},
                                       {"31/02/2026\t10:00:05\tx\ta\n", 1},
                                       {"15/12/2026\t24:00:00\tx\ta\n", 1}}) {
        try {
            TPlayboxImportacao::Ler(bytes, QStringLiteral("b.log"));
            ADD_FAILURE() << "accepted " << bytes;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("b.log, linha %1:").arg(linha)))
                << e.message().toStdString();
        }
    }
    // The folder: a good log moves (under a free name), a bad one stays and sends the lines
    // before the bad one (read again next run; the server keeps a repeated record once).
    adaptadoresEscrever(pasta(QStringLiteral("in/a.log")), "15/12/2026\t10:00:05\tx\tSPOT1.mxf\n");
    adaptadoresEscrever(pasta(QStringLiteral("in/ruim.log")), "15/12/2026\t10:00:05\tx\tBOM.mxf\nsem campos\n");
    adaptadoresEscrever(pasta(QStringLiteral("in/nao.txt")), "15/12/2026\t10:00:05\tx\tOUTRO.mxf\n");
    // Occupies the target name, which forces the moved log to become "a-2.log".
    adaptadoresEscrever(pasta(QStringLiteral("out/a.log")), "antigo");
    TSemEnvio<TPlayboxImportacao> imp(pasta(QStringLiteral("in")), pasta(QStringLiteral("out")));
    imp.Ler();
    // One record from a.log and one from ruim.log, read before its bad line. The .txt file would
    // have made it three, so only logs are picked up.
    EXPECT_EQ(imp.RegistroCount(), 2);
    EXPECT_EQ(imp.ArquivosComProblemas(),
              QStringList{QDir(pasta(QStringLiteral("in"))).absoluteFilePath(QStringLiteral("ruim.log"))});
    EXPECT_TRUE(imp.Rastro.join(u'\n').contains(QStringLiteral("Erro ao importar arquivo ")))
        << imp.Rastro.join(u'\n').toStdString();
    imp.Mover();
    EXPECT_TRUE(QFile::exists(pasta(QStringLiteral("in/ruim.log"))));
    EXPECT_FALSE(QFile::exists(pasta(QStringLiteral("in/a.log"))));
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("out/a-2.log"))), QByteArray("15/12/2026\t10:00:05\tx\tSPOT1.mxf\n"));
}

// ---------------------------------------------------------------------------- Playlist Digital

TEST_F(AdaptadoresTextoXml, PlaylistMapEntriesQuoteExtendAndUnwrapCommands)
{
    using PlaylistDigital::TGerador;
    // Each row gives a file name, the configured extension and the entry expected in the map. Text
    // in braces is a command: it ends at the first closing brace and goes out without quotes or
    // extension, so "{CMD}x}" gives CMD.
    struct Caso
    {
        const char *arquivo, *extensao, *entrada;
    } casos[] = {
        {"A.mp3", ".mp3", "\"A.mp3\""},
        {"B", ".mp3", "\"B.mp3\""},
        {"{BlocoVazio}", ".mp3", "BlocoVazio"},
        {"SPOT.001", ".wav", "\"SPOT.001.wav\""},
        {"JINGLE.WAV", ".wav", "\"JINGLE.WAV\""},
        {"SPOT.", ".wav", "\"SPOT.wav\""},
        {"SPOT.WAV.X", ".wav", "\"SPOT.WAV.X.wav\""},
        {"SPOT", "", "SPOT"},
        {"SPOT.mp3", "", "\"SPOT.mp3\""},
        {"a\"b.mp3", "", "\"a\"\"b.mp3\""},
        {"{CMD}x}", ".wav", "CMD"},
        {"x.tkm", ".wav", "\"x.tkm\""},
    };
    // The extension is added unless the name already ends in it, in upper or lower case:
    // "SPOT.001" becomes "SPOT.001.wav", and "SPOT." does not get a second dot. With no extension
    // set, a bare "SPOT" is left unquoted. A quote inside a name is doubled, and "x.tkm" keeps its
    // own ending.
    for (const Caso &c : casos)
        EXPECT_EQ(TGerador::EntradaComercial(QString::fromUtf8(c.arquivo), QString::fromUtf8(c.extensao)),
                  QString::fromUtf8(c.entrada))
            << c.arquivo;
}

TEST_F(AdaptadoresTextoXml, PlaylistExportWritesTheGridAndTheMapWithHistory)
{
    TDia dia;
    dia.musica(6, QStringLiteral("m0.mp3"), QStringLiteral("Zero"), 100);
    dia.musica(7, QStringLiteral("m1.mp3"), QStringLiteral("Um"), 100);
    // Has no file, so it is left out of the grid and reported in the log as performer and title.
    dia.musica(7, QString(), QStringLiteral("Perdida"), 100, QStringLiteral("Gal"));
    dia.musica(7, QStringLiteral("m2"), QStringLiteral("Dois"), 100);
    TBreakCom &bk = dia.breakComercial(7, 15);
    TDia::insercao(bk, QStringLiteral("A.mp3"), 30);
    TDia::insercao(bk, QStringLiteral("B"), 30);
    // In the map the braces come off and "BlocoVazio" is written. As a program item, further down,
    // the same text leaves nothing behind "08:00" in the grid.
    TDia::insercao(bk, QStringLiteral("{BlocoVazio}"), 0);
    TDia::insercao(bk, QString(), 30);
    dia.musica(7, QStringLiteral("m3.mp3"), QStringLiteral("Três"), 100);
    dia.breakComercial(8, 0); // no entries: no map line
    dia.item(8, QStringLiteral("{BlocoVazio}"), QStringLiteral("Vazio"), 0);
    dia.breakMusical(9, 30);
    dia.item(9, QStringLiteral("abre.mp3"), QStringLiteral("Abre"), 5);
    TProgramacao &prog = dia.pronto();

    definir("EXPORTARCOMERCIAL", true);
    definir("EXPORTARMUSICAL", true);
    definir("CaminhoExpComercial", pasta(QStringLiteral("mapa")));
    definir("CaminhoExpMusical", pasta(QStringLiteral("grade1")) + u',' + pasta(QStringLiteral("grade2")));
    // Written without a dot; "B" still becomes "B.mp3" in the map. It does not touch the grid,
    // where the song "m2" stays without an extension and without quotes.
    definir("PlaylistExtensaoExpComercial", QStringLiteral("mp3"));
    // The current adapter keeps the history copies.
    definir("PlayerID", TPlaylistFactory::IdPlaylist);
    for (const char *destino : {"mapa", "grade1", "grade2"})
        QDir().mkpath(pasta(QString::fromLatin1(destino)));
    // Two equal runs: the first fills empty folders, the second meets its files and has to put
    // them aside.
    for (int vez = 0; vez < 2; ++vez) {
        TPlaylistExportacao exp;
        const QStringList log = adaptadoresExecutar(exp, prog);
        EXPECT_TRUE(log.contains(QStringLiteral("Música sem arquivo: Gal - Perdida"))) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QStringLiteral("Exportação concluída.")) << log.join(u'\n').toStdString();
    }
    // A line opens at an hour with items and at each music break, so hour 7 is split at 07:15.
    // Hour 9 has nothing before its break and therefore starts at 09:30. The commercials
    // themselves go only to the map.
    const QByteArray grade =
        "06:00 \"m0.mp3\"\r\n07:00 \"m1.mp3\", m2\r\n07:15 \"m3.mp3\"\r\n08:00 \r\n09:30 \"abre.mp3\"\r\n";
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("grade1/Grade15.txt"))), grade);
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("grade2/Grade15.txt"))), grade);
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("mapa/Mapa15.txt"))),
              QByteArray("07:15 \"A.mp3\", \"B.mp3\", BlocoVazio\r\n"));
    // The second export kept the first under a history name.
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("mapa/Mapa15-2.txt"))),
              QByteArray("07:15 \"A.mp3\", \"B.mp3\", BlocoVazio\r\n"));
    // Both settings live in the global manager, so they are emptied again for the tests that
    // follow.
    definir("PlaylistExtensaoExpComercial", QString());
    definir("PlayerID", QString());
}

TEST_F(AdaptadoresTextoXml, PlaylistLogStopsAtTodayAndTodaysLogIsNeverMoved)
{
    const QDate hoje(2026, 12, 17);
    // Builds a line of 13 fields separated by semicolons, with the moment in the first and the
    // file in the twelfth.
    const auto linha = [](const char *quando, const char *arquivo) {
        return QByteArray(quando) + ";2;3;4;5;6;7;8;9;10;11;" + arquivo + ";13\r\n";
    };
    // Reading skips the heading and ends at the first line dated today. The "lixo" line behind it
    // would be an error, so a clean result shows that it was not reached.
    const QByteArray ontem = "Data;...\r\n" + linha("2026-12-16T10:00:05", "SPOT.mp3")
                             + linha("2026-12-16T23:59:59.500-03:00", "m1.wav")
                             + linha("2026-12-17T00:00:01", "HOJE.mp3") + linha("lixo", "X");
    // The flag tells whether the extension is cut off: "SPOT" with it, "SPOT.mp3" without.
    TPlaylistImportacaoCarregador sem(hoje, false), com(hoje, true);
    const QStringList linhas = QString::fromLatin1(ontem).split(QStringLiteral("\r\n"));
    const auto r = com.Carregar(linhas, QStringLiteral("C20261216.csv"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].first, QStringLiteral("SPOT"));
    EXPECT_EQ(r[0].second, TDateTime::compose(QDate(2026, 12, 16), QTime(10, 0, 5)));
    // The fraction and the "-03:00" are dropped and the time is not shifted, so the record stays
    // at 23:59:59 on the 16th.
    EXPECT_EQ(r[1].second, TDateTime::compose(QDate(2026, 12, 16), QTime(23, 59, 59)));
    EXPECT_EQ(sem.Carregar(linhas, QStringLiteral("x.csv"))[0].first, QStringLiteral("SPOT.mp3"));
    for (const auto &[texto, numero] : {std::pair{"h\r\n2026-12-16T10:00:05;1;2\r\n", 2},
                                        {"h\r\n\r\n2026-13-16T10:00:05;2;3;4;5;6;7;8;9;10;11;x\r\n", 3}}) {
        try {
            sem.Carregar(QString::fromLatin1(texto).split(QStringLiteral("\r\n")), QStringLiteral("y.csv"));
            ADD_FAILURE() << "accepted " << texto;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("y.csv, linha %1:").arg(numero)))
                << e.message().toStdString();
        }
    }
    // Cut just before the first line of the 17th, so this file holds the heading and yesterday's
    // two records.
    adaptadoresEscrever(pasta(QStringLiteral("in/C20261216.csv")), ontem.left(ontem.indexOf("2026-12-17")));
    // The date in the name is today's, but the first letter and the extension differ in case from
    // the other log.
    adaptadoresEscrever(pasta(QStringLiteral("in/c20261217.CSV")), "h\r\n" + linha("2026-12-17T08:00:00", "A.mp3"));
    adaptadoresEscrever(pasta(QStringLiteral("in/ruim.csv")),
                        "h\r\n" + linha("2026-12-15T08:00:00", "B.mp3") + "quebrada\r\n");
    TSemEnvio<TPlaylistImportacao> imp(pasta(QStringLiteral("in")), pasta(QStringLiteral("out")), hoje, false);
    imp.Ler();
    // Yesterday's two, and the bad log's line before its bad one (it stays and is read again).
    EXPECT_EQ(imp.RegistroCount(), 3);
    imp.Mover();
    EXPECT_TRUE(QFile::exists(pasta(QStringLiteral("out/C20261216.csv"))));
    EXPECT_TRUE(QFile::exists(pasta(QStringLiteral("in/c20261217.CSV"))));
    EXPECT_TRUE(QFile::exists(pasta(QStringLiteral("in/ruim.csv"))));
    EXPECT_TRUE(
        imp.Rastro.join(u'\n').contains(QStringLiteral("Comprovante de irradiação de hoje não pode ser movido: ")));
}

// ---------------------------------------------------------------------------- KL Áudio

namespace {

// The day of the golden blocks: two songs before the 14:30 break, the break (a contract spot, a
// spot without contract, an opening vignette, a live insertion), a song and a program item after.
void klDia(TDia &dia)
{
    dia.musica(13, QStringLiteral("0001.mp3"), QStringLiteral("Águas de Março"), 212);
    // The dash in this title lies outside Latin-1, so it cannot be written as a single byte in the
    // block files.
    dia.musica(13, QStringLiteral("0002.wav"), QStringLiteral("Chega de Saudade – ao vivo"), 185,
               QStringLiteral("João Gilberto"));
    TBreakCom &bk = dia.breakComercial(14, 30);
    TDia::insercao(bk, QStringLiteral("spot01.wav"), 30);
    // The title holds angle brackets, quotes and the sequence that ends a CDATA section, so the
    // golden break shows how each of them is written.
    TInsercao &sem = TDia::insercao(bk, QStringLiteral("inst.mp3"), 15, tiSemContrato);
    sem.Titulo = QStringLiteral("Campanha <do> \"agasalho\" ]]>");
    TDia::insercao(bk, QStringLiteral("abre"), 3, tiVinhetaAbre);
    TDia::insercao(bk, QString(), 60);
    dia.musica(14, QStringLiteral("0003.mp3"), QStringLiteral("Garota"), 199);
    dia.item(14, QStringLiteral("hora.mp3"), QStringLiteral("Hora certa"), 7);
}

// The helpers give insertions and program items no folder, so the paths in the blocks rely on
// these two settings; songs bring their own.
void klParametros()
{
    GetParamManager().SetParamValue(QStringLiteral("CAMINHO_COM"), QStringLiteral("C:\\Comerciais"));
    GetParamManager().SetParamValue(QStringLiteral("CAMINHO_ITENS"), QStringLiteral("C:\\Itens"));
}

} // namespace

TEST_F(AdaptadoresTextoXml, KLBlocksMatchTheGoldenFilesByteForByte)
{
    TDia dia;
    klDia(dia);
    TProgramacao &prog = dia.pronto();
    klParametros();
    definir("EXPORTARCOMERCIAL", true);
    definir("EXPORTARMUSICAL", true);
    definir("KL_SAT", true);
    // Two folders in one setting; the day's subfolder is made under each, and both copies are
    // compared.
    definir("CAMINHO_EXPORTACAO", pasta(QStringLiteral("kl1")) + u',' + pasta(QStringLiteral("kl2")));
    TKLAudioExportacao exp;
    exp.ExtensaoAudio = QStringLiteral(".MP3");
    const QStringList log = adaptadoresExecutar(exp, prog);
    EXPECT_EQ(log.last(), QStringLiteral("Exportação realizada com sucesso!")) << log.join(u'\n').toStdString();
    for (const char *nome : {"000000M.xml", "143000C.xml", "143000M.xml"}) {
        // Read before the golden file can be rewritten. A rewriting run therefore still compares
        // with the old bytes and fails if they changed; the next run compares with the new ones.
        const QByteArray esperado = adaptadoresLer(Golden + QString::fromLatin1(nome));
        // It is enough that the variable is set, whatever its value. The new golden bytes are
        // taken from the first folder.
        if (qEnvironmentVariableIsSet("ORBENTA_GOLDEN_WRITE"))
            adaptadoresEscrever(Golden + QString::fromLatin1(nome),
                                adaptadoresLer(pasta(QStringLiteral("kl1/20261215/")) + QString::fromLatin1(nome)));
        EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("kl1/20261215/")) + QString::fromLatin1(nome)), esperado) << nome;
        EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("kl2/20261215/")) + QString::fromLatin1(nome)), esperado) << nome;
    }
    // One music block up to the break, the break and one music block after it; a fourth file would
    // be an error.
    EXPECT_EQ(QDir(pasta(QStringLiteral("kl1/20261215"))).entryList(QDir::Files).size(), 3);
}

TEST_F(AdaptadoresTextoXml, KLBlockKindsTimesAndRepeatedNames)
{
    // The name is the time without its colon, "00" for the seconds and a letter for the kind. The
    // time may also come without a colon.
    EXPECT_EQ(TKLAudioExportacao::NomeBloco(QStringLiteral("14:30"), u'C'), QStringLiteral("143000C.xml"));
    EXPECT_EQ(TKLAudioExportacao::NomeBloco(QStringLiteral("0000"), u'M'), QStringLiteral("000000M.xml"));
    klParametros();
    definir("KL_SAT", false);
    definir("CAMINHO_EXPORTACAO", pasta(QStringLiteral("kl")));
    // At 25 units per second the times are still milliseconds; music export off gives no "M".
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    {
        // Built after the switch to 25, because the durations become units as they are added: 30
        // seconds are 750 units here.
        TDia dia;
        klDia(dia);
        TKLAudioExportacao exp;
        exp.ExportarMusical = false;
        exp.SetProg(&dia.pronto());
        // Builds the blocks in memory only, so their names and XML can be checked without touching
        // the folder.
        exp.MontarBlocos();
        ASSERT_EQ(exp.FXMLList.size(), 1u);
        EXPECT_EQ(exp.FXMLList[0].Nome, QStringLiteral("143000C.xml"));
        const QByteArray xml = exp.FXMLList[0].XML;
        // 30 + 15 + 3 = 48 seconds in milliseconds. The live insertion's 60 seconds are not part
        // of the total.
        EXPECT_TRUE(xml.contains("<bloco tp=\"C\" usr=\"\" tempo=\"48000\">")) << xml.constData();
        EXPECT_TRUE(xml.contains("<tempo>30000</tempo>"));
        EXPECT_FALSE(xml.contains("<controle>"));
        EXPECT_TRUE(xml.contains("<formato>.wav</formato>"));
    }
    // Back to one unit per second before the next days are built, since their durations depend on
    // it.
    TTimeFormat::DefinirUnidadesPorSegundo(1);
    // A day with songs and no break: one block with all of them. Two breaks of one minute: the
    // later blocks are reported and the earlier kept.
    TDia dia;
    dia.musica(0, QStringLiteral("a.mp3"), QStringLiteral("A"), 60);
    dia.musica(5, QStringLiteral("b.mp3"), QStringLiteral("B"), 61);
    {
        TKLAudioExportacao exp;
        exp.ExportarComercial = false;
        exp.SetProg(&dia.pronto());
        exp.MontarBlocos();
        ASSERT_EQ(exp.FXMLList.size(), 1u);
        EXPECT_EQ(exp.FXMLList[0].Nome, QStringLiteral("000000M.xml"));
        // 60 + 61 = 121 seconds: the songs of hours 0 and 5 share a block, because only a break
        // divides the music.
        EXPECT_TRUE(exp.FXMLList[0].XML.contains("tempo=\"121000\""));
    }
    TDia dois;
    TDia::insercao(dois.breakComercial(10, 0), QStringLiteral("x.mp3"), 30);
    dois.musica(10, QStringLiteral("c.mp3"), QStringLiteral("C"), 60);
    // Half a minute after the first break, but block names go down to the minute only, so both
    // breaks ask for "100000C.xml".
    TDia::insercao(dois.breakComercial(10, 0, true, 30), QStringLiteral("y.mp3"), 30);
    TKLAudioExportacao exp;
    const QStringList log = adaptadoresExecutar(exp, dois.pronto());
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Bloco repetido não exportado: 100000C.xml")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Erro: "))) << log.join(u'\n').toStdString();
    // The file on disk is the first break's, so the repeated block did not overwrite it, although
    // the run as a whole ends in an error.
    EXPECT_TRUE(adaptadoresLer(pasta(QStringLiteral("kl/20261215/100000C.xml"))).contains("x.mp3"));
}

TEST_F(AdaptadoresTextoXml, KLExportWithoutFoldersIsRefused)
{
    TDia dia;
    // Holds a separator and blanks only, so after trimming no folder is left.
    definir("CAMINHO_EXPORTACAO", QStringLiteral(" , "));
    TKLAudioExportacao exp;
    const QStringList log = adaptadoresExecutar(exp, dia.pronto());
    EXPECT_TRUE(log.contains(QStringLiteral("Erro: Pastas destino não especificadas!")))
        << log.join(u'\n').toStdString();
}

TEST_F(AdaptadoresTextoXml, KLLogReaderTakesTheMusicRecordsAndRefusesADoctype)
{
    // The second path has a dot in a folder name, which must not be taken for an extension. The
    // third record has no path and is skipped before its unreadable date could raise an error.
    const QByteArray log = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<log>\n <dia>\n  <outro/>\n"
                           "  "
                           "<musica><txt_path_med>D:\\Audio\\Can\xE7\xE3o\\abc.mp3</"
                           "txt_path_med><dth_exec_med>20261216103005</dth_exec_med></musica>\n"
                           "  "
                           "<musica><txt_path_med><![CDATA[/x/y.z/def]]></txt_path_med><dth_exec_med>20261216235959</"
                           "dth_exec_med></musica>\n"
                           "  <musica><txt_path_med></txt_path_med><dth_exec_med>nada</dth_exec_med></musica>\n"
                           " </dia>\n</log>\n";
    const auto r = TImportaIrradiacaoKLAudio::Ler(log, QStringLiteral("a.xml"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].first, QStringLiteral("abc"));
    // The log gives whole seconds; the reader sets the milliseconds to 999, so 10:30:05 is
    // recorded as the end of that second.
    EXPECT_EQ(r[0].second, TDateTime::compose(QDate(2026, 12, 16), QTime(10, 30, 5, 999)));
    EXPECT_EQ(r[1].first, QStringLiteral("def"));
    // A DOCTYPE is refused both with an entity of its own and with an external reference. The
    // others are an unclosed document, a month 13 whose line is reported and an empty input, which
    // also has to produce a message with a line.
    struct Caso
    {
        const char *bytes, *mensagem;
    } casos[] = {
        {"<!DOCTYPE log [<!ENTITY x \"abc\">]><log><d><musica><txt_path_med>&x;</txt_path_med></musica></d></log>",
         "DOCTYPE"},
        {"<?xml version=\"1.0\"?><!DOCTYPE log SYSTEM \"file:///etc/passwd\"><log/>", "DOCTYPE"},
        {"<log><d><musica>", "a.xml, linha 1:"},
        {"<log>\n<d>\n<musica><txt_path_med>a.mp3</txt_path_med><dth_exec_med>20261316103005</dth_exec_med></musica></"
         "d></log>",
         "a.xml, linha 3:"},
        {"", "a.xml, linha"},
    };
    for (const Caso &c : casos) {
        try {
            TImportaIrradiacaoKLAudio::Ler(QByteArray(c.bytes), QStringLiteral("a.xml"));
            ADD_FAILURE() << "accepted " << c.bytes;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.mensagem))) << e.message().toStdString();
        }
    }
}

TEST_F(AdaptadoresTextoXml, KLImportReadsPastDaysOnlyAndZipsThemUnderAFreeName)
{
    const QByteArray bom = "<log><d><musica><txt_path_med>abc.mp3</txt_path_med><dth_exec_med>20261216103005</"
                           "dth_exec_med></musica></d></log>";
    // Only names of eight digits that form a day before Hoje count as day folders. Around this one
    // stand a name of seven digits, one ending in a letter and today's.
    adaptadoresEscrever(pasta(QStringLiteral("kl/20261216/a.xml")), bom);
    // Files whose name ends in "erros.xml" are passed over; the next one only contains those words
    // and is read.
    adaptadoresEscrever(pasta(QStringLiteral("kl/20261216/bloco-erros.xml")), bom);
    adaptadoresEscrever(pasta(QStringLiteral("kl/20261216/erros.xml.bak.xml")), bom);
    adaptadoresEscrever(pasta(QStringLiteral("kl/20261216/quebrado.xml")), "<log>");
    adaptadoresEscrever(pasta(QStringLiteral("kl/2026121/a.xml")), bom);
    adaptadoresEscrever(pasta(QStringLiteral("kl/20261217/a.xml")), bom);
    adaptadoresEscrever(pasta(QStringLiteral("kl/2026121x/a.xml")), bom);
    adaptadoresEscrever(pasta(QStringLiteral("logs/20261216.zip")), "anterior");
    {
        // An empty destination turns the import off altogether: without a place for the finished
        // days, no folder is even collected.
        TSemEnvio<TImportaIrradiacaoKLAudio> desligado(pasta(QStringLiteral("kl")), QString());
        desligado.Hoje = QDate(2026, 12, 17);
        desligado.Ler();
        EXPECT_EQ(desligado.RegistroCount(), 0);
        EXPECT_TRUE(desligado.FPastas.isEmpty());
    }
    TSemEnvio<TImportaIrradiacaoKLAudio> imp(pasta(QStringLiteral("kl")), pasta(QStringLiteral("logs")));
    imp.Hoje = QDate(2026, 12, 17);
    imp.Ler();
    ASSERT_EQ(imp.FPastas.size(), 1);
    EXPECT_TRUE(imp.FPastas[0].endsWith(QStringLiteral("/20261216")));
    // a.xml and the one where "erros.xml" is not the end; the broken one sends nothing.
    EXPECT_EQ(imp.RegistroCount(), 2);
    EXPECT_EQ(imp.Rastro.filter(QStringLiteral("Arquivo ignorado: ")).size(), 1)
        << imp.Rastro.join(u'\n').toStdString();
    imp.Mover();
    // The day's folder is removed after packing, and the zip is not left beside it either.
    EXPECT_FALSE(QFileInfo::exists(pasta(QStringLiteral("kl/20261216"))));
    EXPECT_FALSE(QFileInfo::exists(pasta(QStringLiteral("kl/20261216.zip"))));
    // The zip already there keeps its bytes; the new one takes the next free name.
    EXPECT_EQ(adaptadoresLer(pasta(QStringLiteral("logs/20261216.zip"))), QByteArray("anterior"));
    const QByteArray zip = adaptadoresLer(pasta(QStringLiteral("logs/20261216-2.zip")));
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    // File names are stored uncompressed in a zip, so a plain search in the bytes finds them.
    EXPECT_TRUE(zip.contains("quebrado.xml")); // the bad file is kept in its day's zip
    EXPECT_TRUE(QFileInfo::exists(pasta(QStringLiteral("kl/20261217/a.xml"))));
}

TEST_F(AdaptadoresTextoXml, KLXmlKeepsCDataTextOutsideLatin1AndItsEnd)
{
    TKLXmlDocumento doc("r");
    doc.CData(doc.Raiz(), "a", QStringLiteral("x–y]]>z😀é"));
    doc.CData(doc.Raiz(), "b", QString());
    const QByteArray bytes = doc.Bytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"))
        << bytes.constData();
    // Characters outside Latin-1 cannot stand in CDATA, so the section is closed around them and
    // they become numeric references: the dash is 8211, and the emoji is a single 128512 although
    // it takes two QChars. The "]]>" is split over two sections so that neither ends early, and
    // "é" is the single byte E9.
    EXPECT_TRUE(bytes.contains("<a><![CDATA[x]]>&#8211;<![CDATA[y]]]]><![CDATA[>z]]>&#128512;<![CDATA[\xE9]]></a>"))
        << bytes.constData();
    // An empty text still produces a section, so the element is present in the output.
    EXPECT_TRUE(bytes.contains("<b><![CDATA[]]></b>"));
    // What it wrote reads back as the same text.
    const TKLXmlLeitura lido(bytes, QStringLiteral("r.xml"));
    EXPECT_EQ(TKLXmlLeitura::Conteudo(TKLXmlLeitura::Filho(lido.Raiz(), "a")), QStringLiteral("x–y]]>z😀é"));
}

TEST_F(AdaptadoresTextoXml, KLPlayerTakesTheCategoryFolder)
{
    adaptadoresEscrever(pasta(QStringLiteral("cat/abc.mp3")), "ID3");
    TKLAudioArquivoPlayer player;
    // Stands in for the category lookup: it knows "{K}" only, and any other code has no folder.
    player.CaminhoCategoria = [this](const QString &codigo) -> std::optional<QString> {
        if (codigo == u"{K}")
            return pasta(QStringLiteral("cat"));
        return std::nullopt;
    };
    player.SetID(QStringLiteral("abc"));
    player.SetPath(pasta(QStringLiteral("outra")));
    // The file is looked for in the category's folder alone. Without a category nothing is found,
    // although a path has been set.
    EXPECT_EQ(player.GetFileName(), QString());
    player.SetCategoria(QStringLiteral("{X}"));
    EXPECT_EQ(player.GetFileName(), QString());
    player.SetCategoria(QStringLiteral("{K}"));
    // The id carries no extension; the player finds the one of the file in the folder.
    EXPECT_EQ(player.GetFileName(), pasta(QStringLiteral("cat/abc.mp3")));
    player.SetPlayerRemoto(true);
    // In remote mode no local file name is given, even for a category that has just worked.
    EXPECT_EQ(player.GetFileName(), QString());
}

// ---------------------------------------------------------------------------- screens

TEST_F(AdaptadoresTextoXml, SettingsPagesReadAndStoreEachSetting)
{
    struct Caso
    {
        QString id;
        const char *tela;
        // Names of settings and the values to store before the page opens. The page must offer a
        // control under each name.
        std::vector<std::pair<const char *, QVariant>> valores;
    } casos[] = {
        {TPlayboxFactory::IdPlaybox,
         "TFramePlayboxConfig.png",
         {{"Playbox_ExportarComercial", true},
          {"Playbox_CaminhoExpComercial", QStringLiteral("C:\\a,C:\\b")},
          {"Playbox_ExportarMusical", true},
          {"Playbox_Caminho", QStringLiteral("D:\\Midia")},
          {"Playbox_Extensao", QStringLiteral("mxf")},
          {"Playbox_CaminhoImpIrradiacao", QStringLiteral("C:\\logs")},
          {"Playbox_CaminhoMoverIrradiacao", QStringLiteral("C:\\lidos")}}},
        {TPlaylistFactory::IdPlaylist,
         "TFramePlaylistConfig.png",
         {{"CaminhoExpComercial", QStringLiteral("C:\\mapa")},
          {"PlaylistComercialFormato", QStringLiteral("\"Mapa\"dd\".txt\"")},
          {"PlaylistExtensaoExpComercial", QStringLiteral(".wma")},
          {"CaminhoExpMusical", QStringLiteral("C:\\grade")},
          {"PlaylistMusicalFormato", QStringLiteral("yyyymmdd")},
          {"PlaylistImportacao", QStringLiteral("C:\\in")},
          {"PlaylistMoverImportados", QStringLiteral("C:\\out")},
          {"CAMINHO_COM", QStringLiteral("C:\\com")},
          {"CAMINHO_ITENS", QStringLiteral("C:\\itens")},
          {"CAMINHO_MUSICAS", QStringLiteral("C:\\mus")}}},
        {TKLAudioFactory::IdKLAudio,
         "TFrameConfigKLAudio.png",
         {{"EXPORTARCOMERCIAL", true},
          {"EXPORTARMUSICAL", false},
          {"CAMINHO_EXPORTACAO", QStringLiteral("C:\\kl")},
          {"KL_SAT", true},
          {"CAMINHO_COM", QStringLiteral("C:\\com")},
          {"CAMINHO_ITENS", QStringLiteral("C:\\itens")},
          {"CAMINHO_MUSICAS", QStringLiteral("C:\\mus")},
          {"KLImportacao", QStringLiteral("C:\\kli")},
          {"KLMoverLogs", QStringLiteral("C:\\klm")}}},
    };
    for (const Caso &c : casos) {
        // Stored afresh for each page, because the pages share names such as CAMINHO_COM.
        for (const auto &[nome, valor] : c.valores)
            definir(nome, valor);
        const QMetaObject *classe = GetIntegracaoManager().Localizar(c.id)->FrameClassConfig();
        std::unique_ptr<TFrameConfigParametros> frame(
            qobject_cast<TFrameConfigParametros *>(classe->newInstance(Q_ARG(QWidget *, nullptr))));
        ASSERT_NE(frame, nullptr) << c.tela;
        frame->LerParametros();
        frame->resize(640, 520);
        frame->show();
        telaTeste::salvarTela(*frame, TelasXml + QString::fromLatin1(c.tela));
        for (const auto &[nome, valor] : c.valores) {
            QWidget *w = frame->Controle(QString::fromLatin1(nome));
            ASSERT_NE(w, nullptr) << nome;
            if (auto *check = qobject_cast<QCheckBox *>(w)) {
                EXPECT_EQ(check->isChecked(), valor.toBool()) << nome;
            }
            // Replaces the stored value once the page has read it: a flag is inverted, a text
            // becomes "mudou". Saving must then bring the original back, which a page that skipped
            // a control would not do.
            definir(nome,
                    valor.typeId() == QMetaType::Bool ? QVariant(!valor.toBool()) : QVariant(QStringLiteral("mudou")));
        }
        frame->GravarParametros();
        // Compared as text, so it does not matter whether the page stores the same type that the
        // test did.
        for (const auto &[nome, valor] : c.valores)
            EXPECT_EQ(GetParamManager().GetParamValue(QString::fromLatin1(nome)).toString(), valor.toString()) << nome;
    }
}

TEST_F(AdaptadoresTextoXml, KLExportDialogKeepsTheExtensionChoiceAndAsksAboutSongsWithoutFile)
{
    // Starts without a remembered choice, which the first dialog shows as "do not change".
    definir("KL_ExportacaoExtensao", QString());
    definir("CAMINHO_EXPORTACAO", pasta(QStringLiteral("dlg")));
    definir("EXPORTARCOMERCIAL", true);
    definir("EXPORTARMUSICAL", true);
    TDia dia;
    dia.musica(9, QStringLiteral("a.wav"), QStringLiteral("A"), 60);
    TProgramacao &prog = dia.pronto();
    // Prepares a dialog to run without a server: a fixed report of songs without file, no fillers,
    // no stored log and the day of the export.
    const auto abrir = [&](TFormKLAudioExportacaoMan &d) {
        d.SongsSemArquivo = [](const QDate &, int &linhas) {
            linhas = 2;
            return QStringList{QStringLiteral(" - Sem Arquivo: Hora 9 - Gal - B")};
        };
        auto *exp = qobject_cast<TKLAudioExportacao *>(d.RadioExp());
        exp->ProgramarCalhaus = [](TProgramacao &) {};
        exp->BloquearSemMusical = [] { return false; };
        exp->GravarLog = [](const QDate &, const QString &) {};
        d.EditData->SetData(QDate(2026, 12, 15));
    };
    {
        TFormKLAudioExportacaoMan d;
        abrir(d);
        EXPECT_TRUE(d.RbNaoMudar->isChecked());
        EXPECT_FALSE(d.GrupoHora->isVisible());
        d.RadioButtonWav->setChecked(true);
        QStringList perguntas;
        d.Perguntar = [&](const QString &p) {
            perguntas << p;
            // The first question is answered "no" and the second "yes", because the list is
            // extended before its size is read.
            return perguntas.size() > 1;
        };
        d.ExportarKL(); // "no": cancelled, nothing written
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("Existem erros. Deseja exportar assim mesmo?")});
        EXPECT_TRUE(d.Linhas().contains(QStringLiteral("Exportação cancelada!")))
            << d.Linhas().join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(pasta(QStringLiteral("dlg/20261215"))));
        // Given only now, as the first run was cancelled before it wrote anything.
        d.RadioExp()->SetProg(&prog);
        d.ExportarKL(); // "yes"
        EXPECT_TRUE(d.Linhas().contains(QStringLiteral("Extensão: \".WAV\""))) << d.Linhas().join(u'\n').toStdString();
        EXPECT_TRUE(d.Linhas().contains(QStringLiteral(" - Sem Arquivo: Hora 9 - Gal - B")));
        EXPECT_EQ(d.Linhas().last(), QStringLiteral("Exportação realizada com sucesso!"))
            << d.Linhas().join(u'\n').toStdString();
        // The chosen extension replaces the song's own: "a.wav" goes out as "a.WAV".
        EXPECT_TRUE(adaptadoresLer(pasta(QStringLiteral("dlg/20261215/000000M.xml"))).contains("a.WAV"));
    }
    {
        TFormKLAudioExportacaoMan d;
        abrir(d);
        // A new dialog object shows the earlier choice, so it was kept outside the first one.
        EXPECT_TRUE(d.RadioButtonWav->isChecked());
        // Choosing "other" with an empty field must stop the export with an error instead of
        // writing names without an extension.
        d.RadioButtonOutra->setChecked(true);
        try {
            d.ExportarKL();
            ADD_FAILURE() << "no extension accepted";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Especifique a extensão que deseja!"));
        }
        d.EditExt->setText(QStringLiteral("ogg"));
        d.Perguntar = [](const QString &) { return true; };
        d.RadioExp()->SetProg(&prog);
        d.ExportarKL();
    }
    {
        TFormKLAudioExportacaoMan d;
        abrir(d);
        EXPECT_TRUE(d.RadioButtonOutra->isChecked());
        // For a free extension both the button and the typed text have to come back.
        EXPECT_EQ(d.EditExt->text(), QStringLiteral("ogg"));
    }
    // A choice an older version left in the dialog's settings file is taken once.
    const QString ini = GetParamManager().AppDataFolder() + QStringLiteral("TFormKLAudioExportacaoMan.ini");
    // Two buttons are marked at once; the MP3 one wins. The result also replaces the "ogg"
    // remembered by the dialogs above.
    adaptadoresEscrever(ini, "[ExpKl]\r\nRbNaoMudar=0\r\nRadioButtonMp3=1\r\nRadioButtonWav=1\r\n[Outra]\r\nx=1\r\n");
    {
        TFormKLAudioExportacaoMan d;
        EXPECT_TRUE(d.RadioButtonMp3->isChecked());
        EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("KL_ExportacaoExtensao")).toString(),
                  QStringLiteral(".mp3"));
    }
    // Only the section that was taken over disappears, so the old choice cannot return at the next
    // start; the rest of the settings file stays.
    EXPECT_FALSE(adaptadoresLer(ini).contains("ExpKl"));
    EXPECT_TRUE(adaptadoresLer(ini).contains("[Outra]"));
    TFormKLAudioExportacaoMan d;
    abrir(d);
    d.resize(720, 420);
    d.show();
    telaTeste::salvarTela(d, TelasXml + QStringLiteral("TFormKLAudioExportacaoMan.png"));
}

TEST_F(AdaptadoresTextoXml, KLSongAudioFrameShowsTheCategoryFolder)
{
    // Declared before the frame that points to it, so it is destroyed after the frame.
    TDMKLCategoria categorias;
    TQueryDataSet &ds = *categorias.cdsKLCategoria;
    // Opens the data set without rows, and the loop below fills it by hand, so no server is
    // needed.
    ds.OpenEmpty();
    for (const auto &[codigo, descricao, caminho] :
         {std::tuple{"{A}", "Sertanejo", "D:\\KL\\Sertanejo"}, {"{B}", "Rock", "D:\\KL\\Rock"}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")).SetAsString(QString::fromLatin1(codigo));
        ds.FieldByName(QStringLiteral("KL_CAT_DESCRICAO")).SetAsString(QString::fromLatin1(descricao));
        ds.FieldByName(QStringLiteral("KL_CAT_CAMINHO")).SetAsString(QString::fromLatin1(caminho));
        ds.Post();
    }
    TFrameAudioManKL frame;
    frame.SetCategorias(&categorias);
    // Sorted by description: "Rock" comes first although it was added second.
    EXPECT_EQ(frame.LookupCategoria->TextosDaLista(),
              (QStringList{QStringLiteral("Rock"), QStringLiteral("Sertanejo")}));
    // The value is the category's code, not the description shown in the list. The label is
    // checked after AtualizarCaminho has been called.
    frame.LookupCategoria->SetValor(TVariant(QStringLiteral("{A}")));
    frame.AtualizarCaminho();
    EXPECT_EQ(frame.LabelCaminho->text(), QStringLiteral("D:\\KL\\Sertanejo"));
    frame.LookupCategoria->Limpar();
    frame.AtualizarCaminho();
    // With no category chosen the label must be emptied and not keep the folder shown before.
    EXPECT_EQ(frame.LabelCaminho->text(), QString());
    frame.LookupCategoria->SetValor(TVariant(QStringLiteral("{B}")));
    frame.AtualizarCaminho();
    frame.resize(560, 360);
    frame.show();
    telaTeste::salvarTela(frame, TelasXml + QStringLiteral("TFrameAudioManKL.png"));
}

TEST_F(AdaptadoresTextoXml, KLCategoryFormAsksBeforeKeepingAFolderItCannotReach)
{
    TFormKLCategoriaMan form(nullptr, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Categoria KL Áudio"));
    QStringList perguntas;
    // Captured by reference, so the answer can be changed later without setting the hook again.
    bool resposta = false;
    form.Perguntar = [&](const QString &p) {
        perguntas << p;
        return resposta;
    };
    form.EditCaminho->setText(dir.path());
    form.Validar();
    // A folder that exists raises no question.
    EXPECT_TRUE(perguntas.isEmpty());
    form.EditCaminho->setText(pasta(QStringLiteral("nao-existe")));
    // Answering "no" aborts the validation, so the form does not go on with that folder.
    EXPECT_THROW(form.Validar(), EAbort);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral(
                             "Este caminho é inválido ou não está acessível no momento. Deseja usá-lo mesmo assim?")});
    resposta = true;
    // With "yes" the same folder passes; an exception here would fail the test.
    form.Validar();
    // The module must be registered and yet stay out of the menu. The pointer is asserted first
    // because the next line uses it.
    ASSERT_NE(GetModuleManager().FindModule(TKLCategoriaModule::IdModulo), nullptr);
    EXPECT_FALSE(GetModuleManager().FindModule(TKLCategoriaModule::IdModulo)->InMenu);
}
