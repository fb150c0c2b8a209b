// The adapters of the playout systems that take plain text files (Millenium, Floripa SpotWare,
// TV.PLAY, Winkochan, YoungArts, Enco DAD): one day exported by each, compared byte for byte
// with its golden file; their registration, file-name rules and settings pages; and their log
// readers over good and bad lines.

#include "../common/TelaTeste.h"
#include "../main/MainTestSupport.h"

#include "integracao/AdaptadoresTexto.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/FrameConfigParametros.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/encodad/EncoDADExportacao.h"
#include "integracao/floripa/FloripaSpotWareExportacao.h"
#include "integracao/millenium/MilleniumExportacao.h"
#include "integracao/tvplay/TVPlayExportacao.h"
#include "integracao/winkochan/WinkochanExportacao.h"
#include "integracao/youngarts/YoungArtsExportacao.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/ValidadorArquivo.h"

#include "core/Abort.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace adaptadorestexto {

// Must end in a slash, because the picture's name is simply appended: "FrameConfigTVPlay.png"
// lands in screenshots/ under the build folder.
const QString TelaAdaptadores = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/");
const QString Fixtures = QStringLiteral(ORBENTA_SOURCE_DIR "/tests/integracao/fixtures/");
// A Saturday.
const QDate Dia(2025, 3, 15);

// Gives a duration in units of the rate in force when it is called. At the fixture's 30 units per
// second, 240 seconds become 7200, so a value computed before the rate is set would not fit the
// rest of the day.
std::int64_t atSeg(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

// The music half and the commercial half of a break both take their time from here, so 08:10 is
// the same number in both lists.
std::int64_t atHora(int h, int m = 0, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// The bytes as a std::string, so that a difference shows as text.
std::string atLer(const QString &caminho)
{
    // A file that cannot be opened reads as "<ausente: path>" and not as empty text, so the
    // comparison with a golden file fails and the message names the path.
    QFile f(caminho);
    return (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente: ") + caminho.toUtf8() + '>')
        .toStdString();
}

// Returns a bare pointer that the caller must hand on; atDia passes it straight to a TItemMus. The
// file name goes through Latin-1 and is plain ASCII here, while title and performer are QStrings
// that can carry accents into the output encoding.
TMusica *atMusica(const char *arquivo, const QString &nome, const QString &interprete, int segundos)
{
    auto *m = new TMusica;
    m->FArquivo = QString::fromLatin1(arquivo);
    m->FNome = nome;
    m->FInterprete = interprete;
    m->FCaminho = QStringLiteral("C:\\Musicas\\");
    m->FTempo = atSeg(segundos);
    return m;
}

// Program items get a different folder from the songs, so a line that prints the folder tells
// which kind of object it came from.
TItemPrograma *atItem(const QString &programa, const QString &descricao, const char *arquivo, int segundos)
{
    auto *p = new TItemPrograma;
    p->Programa = programa;
    p->Descricao = descricao;
    p->Arquivo = QString::fromLatin1(arquivo);
    p->Caminho = QStringLiteral("C:\\Itens\\");
    p->Tempo = atSeg(segundos);
    return p;
}

// S picks the concrete kind, exact or approximate, and the result is widened to the base pointer
// that atDia stores like the songs.
template <class S> TSincronismo *atSincronismo(const char *hora)
{
    auto *s = new S;
    s->Horario = TTempo(QString::fromLatin1(hora));
    return s;
}

// The returned pointer is still used after the break has taken the insertion, which is how atDia
// marks one of them as live. Insertions added with -1 keep the order of the calls: "501.mp3" is
// exported ahead of "0503".
TInsercao *atInsercao(TBreakCom &bk, const char *arquivo, const QString &material, const QString &cliente, int segundos,
                      TTipoInsercao tipo = tiContrato, const QString &programa = {})
{
    auto *i = new TInsercao;
    i->Arquivo = QString::fromLatin1(arquivo);
    i->MaterialDescricao = material;
    i->ClienteNome = cliente;
    i->Tempo = atSeg(segundos);
    i->ProgramaNome = programa;
    i->SetTipo(tipo);
    bk.AdicionarInsercao(i, -1);
    return i;
}

// The day every golden file comes from: a program item at 07:00, four songs and the 08:10
// break, a song and the 08:30 break of "Jornal", a program item of "Jornal" and two long songs
// that run past 09:00, then hour 9 with a comment, an exact and an approximate synchronism.
void atDia(TProgramacao &prog)
{
    prog.SetData(Dia);
    TProgMus &mus = prog.Musical();
    // Positions run through the whole day and do not restart with the hour. The size before the
    // push plus one gives 1 to the item at 07:00 and 12 to the first song of hour 9.
    const auto item = [&mus](int hora, TObservavel *obj) {
        mus.Items.push_back(std::make_unique<TItemMus>(hora, int(mus.Items.size()) + 1, obj));
    };
    const QString jornal = QStringLiteral("Jornal");
    item(7, atItem(QStringLiteral("Jornal da Noite"), QStringLiteral("Chamada"), "5", 10));
    // The file names of the day take different forms (a number with an extension, letters only, a
    // padded number, a bare number) because the adapters derive their codes from them by different
    // rules.
    item(8, atMusica("123.wav", QStringLiteral("Águas de Março"), QStringLiteral("Elis"), 240));
    item(8, atMusica("ABC", QStringLiteral("Beta"), QStringLiteral("Bando"), 240));
    item(8, atMusica("0007", QStringLiteral("Gama"), QStringLiteral("Grupo"), 240));
    // Counted from 08:00, the four songs take 240 + 240 + 240 + 205 = 925 seconds and end at
    // 08:15:25, later than the 08:10 of the break that follows them.
    item(8, atMusica("8.mp3", QStringLiteral("Delta"), QStringLiteral("Duo"), 205));
    // The music break is given nothing but a time; what airs in it comes from the commercial break
    // built below for the same time.
    item(8, new TBreakMus(atHora(8, 10)));
    item(8, atMusica("9", QStringLiteral("Épsilon"), QStringLiteral("Eco"), 600));
    item(8, new TBreakMus(atHora(8, 30)));
    // Counted from 08:30, this item and the two songs after it take 60 + 1200 + 1200 = 2460
    // seconds and end at 09:11, although they are listed under hour 8.
    item(8, atItem(jornal, QStringLiteral("Manchetes"), "11", 60));
    item(8, atMusica("12", QStringLiteral("Zeta"), QStringLiteral("Zé"), 1200));
    item(8, atMusica("13", QStringLiteral("Eta"), QStringLiteral("Ema"), 1200));
    item(9, atMusica("14", QStringLiteral("Teta"), QStringLiteral("Tom"), 180));
    auto *comentario = new TComentario;
    comentario->Descricao = QStringLiteral("Bloco da Manhã");
    item(9, comentario);
    item(9, atSincronismo<TSincronismoExato>("09:30:00"));
    item(9, atMusica("15", QStringLiteral("Iota"), QStringLiteral("Ivo"), 180));
    item(9, atSincronismo<TSincronismoAproximado>("09:45:00"));
    item(9, atMusica("16", QStringLiteral("Capa"), QStringLiteral("Cris"), 180));

    TProgCom &com = prog.Comercial();
    auto b810 = std::make_unique<TBreakCom>(Dia, atHora(8, 10), com.Ambiente());
    atInsercao(*b810, "501.mp3", QStringLiteral("Pão Quente"), QStringLiteral("Padaria Sol"), 30, tiContrato, jornal);
    // The live insertion has no file but does have 20 seconds. In the Enco DAD list it takes no
    // time: the vignette after it starts at 08:10:30, not at 08:10:50.
    TInsercao *aoVivo =
        atInsercao(*b810, "", QStringLiteral("Oferta"), QStringLiteral("Loja X"), 20, tiContrato, jornal);
    aoVivo->AoVivo = true;
    // Has no client; the Enco DAD list prints "Vinheta Abre Break" in the client column, whereas
    // "horacerta", also without a client, leaves that column empty.
    atInsercao(*b810, "0503", QStringLiteral("Abertura"), QString(), 5, tiVinhetaAbre);
    com.AdicionarBreak(std::move(b810));
    auto b830 = std::make_unique<TBreakCom>(Dia, atHora(8, 30), com.Ambiente());
    atInsercao(*b830, "horacerta", QStringLiteral("Hora Certa"), QString(), 10, tiSemContrato, jornal);
    atInsercao(*b830, "502", QStringLiteral("Promoção"), QStringLiteral("Mercado Bom"), 30);
    com.AdicionarBreak(std::move(b830));
    // Comes after both lists are filled. The tests hand a day to an exporter or generator only
    // after this step, even a day with nothing in it.
    prog.Mesclar();
}

// Gives each test the same day at a fixed rate, a folder of its own and the registered adapters.
// Tests run an exporter through exportar or, when they need other flags, set its hooks by hand.
class AdaptadoresTexto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rate is shared by the whole process, so the old value is kept here and put back in
        // TearDown; tests that run later would otherwise compute their times at 30 units per
        // second.
        m_taxa = int(TTimeFormat::FramesPorSegundo());
        // Has to come before atDia, which turns durations and times into units while it builds the
        // day.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        RegistrarIntegracao();
        atDia(prog);
    }
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(m_taxa); }

    // Runs the exporter over the day into a fresh folder.
    void exportar(TRadioExp &exp, bool historico = false)
    {
        exp.SetProg(&prog);
        exp.PastasDestino = pasta.path();
        // Both flags are forced on, so a test that needs one of them off has to set up its
        // exporter itself.
        exp.ExportarMusical = exp.ExportarComercial = true;
        // Leaves the day as atDia built it, so the output holds nothing that a filler added.
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        // Captured by value, because the exporter still holds this hook after the call has
        // returned.
        exp.ManterHistoricoExportacao = [historico] { return historico; };
        // Only the stored log is switched off; the exporter's own Log list still fills up, and the
        // tests read the outcome from it.
        exp.GravarLog = [](const QDate &, const QString &) {};
        exp.Executar();
    }

    // Constructed before SetUp runs, so it exists before the rate is 30; what counts is that it is
    // filled afterwards.
    TProgramacao prog;
    QTemporaryDir pasta;
    int m_taxa = 1;
};

} // namespace adaptadorestexto

using namespace adaptadorestexto;

// Each exporter's file of the day, byte for byte (Windows-1252, CR LF), against its golden file
// in tests/integracao/fixtures.
TEST_F(AdaptadoresTexto, EachExporterWritesTheDayAsItsGoldenFile)
{
    struct TCaso
    {
        const char *golden;
        QString nome;
        // A function and not a ready exporter, so that each case starts from a newly made object
        // that lives for one pass of the loop.
        std::function<TRadioExp *()> criar;
    };
    // The file names spell 15 March 2025 in each adapter's own pattern: year first, day first, or
    // day first with a two-digit year and "TV" behind it.
    const std::vector<TCaso> casos{
        {"millenium.csv", QStringLiteral("20250315.csv"), [] { return new TMilleniumExportacao; }},
        {"floripa.txt", QStringLiteral("15032025.txt"), [] { return new TFloripaSpotWareExportacao; }},
        {"tvplay.txt", QStringLiteral("150325TV.txt"), [] { return new TTVPlayExportacao; }},
        {"youngarts.txt", QStringLiteral("2025-03-15.txt"), [] { return new TYoungArtsExportacao; }},
        {"encodad.pgm", QStringLiteral("20250315.pgm"), [] { return new TEncoDADExportacao; }},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.golden);
        QTemporaryDir destino;
        // The fixture's folder becomes the new, empty one, and the folder of the previous case is
        // deleted when destino goes out of scope. Without the swap the listing below would also
        // find the files of earlier cases.
        pasta.swap(destino);
        std::unique_ptr<TRadioExp> exp(caso.criar());
        exportar(*exp);
        // Exactly one file may appear, so a stray extra file fails here even when the expected one
        // has the right bytes.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{caso.nome});
        EXPECT_EQ(atLer(pasta.filePath(caso.nome)), atLer(Fixtures + QString::fromLatin1(caso.golden)));
        EXPECT_EQ(exp->Log.last(), LinhaExportacaoConcluida) << exp->Log.join(u'\n').toStdString();
    }
}

TEST_F(AdaptadoresTexto, WinkochanWritesOneFilePerBreakWithItsHeader)
{
    TWinkochanExportacao exp;
    // This folder has no closing backslash and the next one has, so the golden files cover both
    // ways of writing the setting.
    exp.FCaminhoComerciais = QStringLiteral("C:\\Comerciais");
    exp.FCaminhoVinhetas = QStringLiteral("C:\\Vinhetas\\");
    // Pins the clock, so that whatever the exporter takes from the current time is the same in
    // each run and the golden bytes can match.
    exp.Agora = [] { return QDateTime(QDate(2025, 3, 15), QTime(7, 45, 10)); };
    exportar(exp);
    // The listing comes sorted by name, so the 08:10 block stands before the 08:30 one whatever
    // the order of writing.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("081007032025.Blo"), QStringLiteral("083007032025.Blo")}));
    // Three insertions, one live without a file: the count says 3, two lines follow.
    EXPECT_EQ(atLer(pasta.filePath(QStringLiteral("081007032025.Blo"))),
              atLer(Fixtures + QStringLiteral("081007032025.Blo")));
    // "horacerta" in lower case is written alone.
    EXPECT_EQ(atLer(pasta.filePath(QStringLiteral("083007032025.Blo"))),
              atLer(Fixtures + QStringLiteral("083007032025.Blo")));
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("Gerando blocos comerciais...")));
    // The text has 16 characters, all beyond ASCII. A lossy conversion that turned one into "?"
    // (0x3F) would fail the loop below.
    EXPECT_EQ(TGeradorWinkochan::Identificacao.size(), 16);
    for (QChar c : TGeradorWinkochan::Identificacao)
        EXPECT_GT(c.unicode(), 0x7F);

    // With commercials off nothing is written, and music never is.
    QTemporaryDir outra;
    // Starts from an empty folder again; the two .Blo files of the first run would otherwise still
    // be listed at the end.
    pasta.swap(outra);
    // Set up by hand because exportar would turn the commercials back on.
    TWinkochanExportacao semComercial;
    semComercial.SetProg(&prog);
    semComercial.PastasDestino = pasta.path();
    semComercial.ExportarComercial = false;
    semComercial.ExportarMusical = true;
    semComercial.ProgramarCalhaus = [](TProgramacao &) {};
    semComercial.BloquearSemMusical = [] { return false; };
    semComercial.GravarLog = [](const QDate &, const QString &) {};
    semComercial.Executar();
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

// The Parts' single cases that the day above does not show by itself.
TEST_F(AdaptadoresTexto, EdgeCasesOfTheLines)
{
    // TV.PLAY: a code of 7 is four digits and six blanks; a name that is not a number writes nothing.
    EXPECT_EQ(TTVPlayExportacaoGerador::LinhaCodigo(QStringLiteral("7")), QStringLiteral("0007      "));
    // Ten characters is a minimum width, not a limit: twelve digits come back neither cut nor
    // padded.
    EXPECT_EQ(TTVPlayExportacaoGerador::LinhaCodigo(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(TTVPlayExportacaoGerador::LinhaCodigo(QStringLiteral("7.mpg")), QString());
    // Enco DAD: cut codes.
    EXPECT_EQ(TEncoDADExportacaoGerador::Codigo(QStringLiteral("123.wav")), QStringLiteral("00123"));
    // Only numeric names are padded to five digits. Letters stay as they are, just as "horacerta"
    // does in the list further down.
    EXPECT_EQ(TEncoDADExportacaoGerador::Codigo(QStringLiteral("ABC")), QStringLiteral("ABC"));

    // Millenium: a day without songs or program items is the header alone.
    TProgramacao vazio;
    vazio.SetData(Dia);
    vazio.Mesclar();
    EXPECT_EQ(TMilleniumExportacao::Playlist(vazio),
              QStringList{QStringLiteral("DATA;HORARIO;TAG;CATEGORIA;AUDIO;ARQUIVO;TEMPO;EMEDIA")});

    // TV.PLAY with commercials off: no break blocks; the program item opens its program's block.
    TTVPlayExportacaoGerador tv;
    tv.FExportarMusical = true;
    // One list serves the calls to Gerar below and is not cleared between them. The exact
    // comparisons hold because each call replaces the earlier content.
    QStringList linhas;
    tv.Gerar(prog, linhas);
    EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("Break")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("*Bl1 - Jornal")));

    // Enco DAD with commercials only: the breaks' insertions keep their times.
    TEncoDADExportacaoGerador enco;
    enco.FExportarComercial = true;
    enco.Gerar(prog, linhas);
    // Times run on inside a break and start anew at the next one: 08:10:00 plus 30 seconds gives
    // 08:10:30, and 08:30:00 plus 10 seconds gives 08:30:10.
    EXPECT_EQ(linhas.join(u'\n').toStdString(),
              (QStringList{QStringLiteral("08:10:00,\"00501\",\"Pão Quente\",\"Padaria Sol\""),
                           QStringLiteral("08:10:30,\"00503\",\"Abertura\",\"Vinheta Abre Break\""),
                           QStringLiteral("08:30:00,\"horacerta\",\"Hora Certa\",\"\""),
                           QStringLiteral("08:30:10,\"00502\",\"Promoção\",\"Mercado Bom\"")}
                   .join(u'\n')
                   .toStdString()));

    // TV.PLAY numbers the blocks of "Jornal" apart from those of "Jornal da Noite".
    tv.FExportarComercial = true;
    tv.Gerar(prog, linhas);
    // The generator has already run once above, yet numbering starts at Bl1 again, so the block
    // counters belong to one call. Reading with value() yields an empty text, not a failed index,
    // if the list is too short.
    EXPECT_EQ(linhas.value(0), QStringLiteral("*Bl1 - Jornal da Noite"));
    EXPECT_EQ(linhas.value(3), QStringLiteral("*Bl1 - Break 08:10 Jornal"));

    // TV.PLAY: a music break with no commercial break behind it adds no line.
    TProgramacao soMusical;
    soMusical.SetData(Dia);
    soMusical.Musical().Items.push_back(std::make_unique<TItemMus>(10, 1, new TBreakMus(atHora(10))));
    soMusical.Mesclar();
    tv.FExportarComercial = true;
    tv.Gerar(soMusical, linhas);
    EXPECT_TRUE(linhas.isEmpty());

    // Floripa SpotWare writes the commercial list even with only music chosen.
    TFloripaSpotWareExportacao floripa;
    floripa.SetProg(&prog);
    floripa.PastasDestino = pasta.path();
    // With commercials off the file must still equal the golden file that was made with both kinds
    // on.
    floripa.ExportarComercial = false;
    floripa.ProgramarCalhaus = [](TProgramacao &) {};
    floripa.BloquearSemMusical = [] { return false; };
    floripa.GravarLog = [](const QDate &, const QString &) {};
    floripa.Executar();
    EXPECT_EQ(atLer(pasta.filePath(QStringLiteral("15032025.txt"))), atLer(Fixtures + QStringLiteral("floripa.txt")));

    // YoungArts keeps the earlier file of the day under a numbered name.
    TYoungArtsExportacao ya;
    exportar(ya, true);
    TYoungArtsExportacao denovo;
    // The second run finds the first run's file, moves it to "-2" and writes a new one. Both runs
    // export the same day, so the two files must be equal.
    exportar(denovo, true);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("2025-03-15-2.txt"))));
    EXPECT_EQ(atLer(pasta.filePath(QStringLiteral("2025-03-15.txt"))),
              atLer(pasta.filePath(QStringLiteral("2025-03-15-2.txt"))));
}

TEST_F(AdaptadoresTexto, EncoDADRefusesAnExportWithBothOfItsFlagsOff)
{
    TParamManager &m = GetParamManager();
    m.SetParamValue(QStringLiteral("EncoDAD_ExportarMusical"), false);
    m.SetParamValue(QStringLiteral("EncoDAD_ExportarComercial"), false);
    // The general music setting is on while the adapter's own two are off. If the adapter followed
    // the general one, the run would go ahead and nothing would be thrown.
    m.SetParamValue(QStringLiteral("EXPORTARMUSICAL"), true);
    TEncoDADExportacao exp;
    exp.SetProg(&prog);
    exp.ProgramarCalhaus = [](TProgramacao &) {};
    exp.GravarLog = [](const QDate &, const QString &) {};
    // The dialog re-reads the settings before each run: the adapter's own flags win.
    exp.LerParametros();
    // The refusal reaches the caller as EAbort, and its text is left in Log, where it is the first
    // line.
    EXPECT_THROW(exp.Executar(), EAbort);
    EXPECT_EQ(exp.Log.first(),
              QStringLiteral("Erro: Você precisa selecionar programação Musical e/ou Comercial para exportar!"));
}

TEST_F(AdaptadoresTexto, AdaptersAreRegisteredWithTheirNamesAndFileRules)
{
    // One adapter with a file name it accepts, one it rejects and the first problem reported for
    // it. An empty invalido skips the rejection part, as for Floripa and YoungArts.
    struct TCaso
    {
        QString id;
        QString nome;
        QString valido;
        QString invalido;
        QString problema;
    };
    const std::vector<TCaso> casos{
        {TMilleniumFactory::IdMillenium, QStringLiteral("Millenium"), QStringLiteral("x.mp3"), QString(260 + 1, u'a'),
         QStringLiteral("Não pode ter mais de 260 caracteres.")},
        {TFloripaSpotWareFactory::IdFloripa, QStringLiteral("Floripa SpotWare"), QStringLiteral("x.mp4"), {}, {}},
        {TTVPlayFactory::IdTVPlay, QStringLiteral("TV.PLAY (TV+)"), QStringLiteral("7"), QStringLiteral("12345"),
         QStringLiteral("Não pode ter mais de 4 caracteres.")},
        {TWinkochanFactoty::IdWinkochan, QStringLiteral("Winkochan"), QStringLiteral("spot 1.mp3"),
         QStringLiteral("a:b.mp3"), QStringLiteral("Não pode conter o caractere ':'")},
        {TYoungArtsFactory::IdYoungArts, QStringLiteral("YoungArts - Sysrad"), QStringLiteral("x.mp3"), {}, {}},
        {TEncoDADFactory::IdEncoDAD, QStringLiteral("Enco DAD"), QStringLiteral("#0123.wav"), QStringLiteral("12a"),
         QStringLiteral("Não pode conter o caractere 'A'")},
    };
    TParamManager &m = GetParamManager();
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome.toStdString());
        // The id is stored in lower case, so finding the adapter must not depend on the case of
        // the letters.
        m.SetParamValue(QStringLiteral("PlayerID"), caso.id.toLower());
        const TIntegracaoFactory &f = GetIntegracaoFactory();
        EXPECT_EQ(f.NomeSistema(), caso.nome);
        // Made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<TRadioExp> exp(f.CriarExportacao(nullptr));
        EXPECT_TRUE(exp);
        EXPECT_NO_THROW(f.ValidarMusica(caso.valido));
        if (!caso.invalido.isEmpty()) {
            QStringList problemas;
            EXPECT_FALSE(f.CriarValidadorArquivo()->ValidarNomeArquivo(caso.invalido, problemas));
            EXPECT_EQ(problemas.value(0), caso.problema);
        }
    }
    m.SetParamValue(QStringLiteral("PlayerID"), TEncoDADFactory::IdEncoDAD);
    const TIntegracaoFactory &enco = GetIntegracaoFactory();
    EXPECT_TRUE(enco.SincronismoRelogioExato());
    EXPECT_TRUE(enco.SincronismoRelogioAproximado());
    EXPECT_TRUE(enco.CriarImportaIrradiacao());
    QStringList problemas;
    // Once the extension is taken off, ".wav" has no name left, and the only problem reported is
    // the minimum length.
    EXPECT_FALSE(enco.CriarValidadorArquivo()->ValidarNomeArquivo(QStringLiteral(".wav"), problemas));
    EXPECT_EQ(problemas, QStringList{QStringLiteral("Deve ter no mínimo 1 caracteres.")});
    m.SetParamValue(QStringLiteral("PlayerID"), TTVPlayFactory::IdTVPlay);
    EXPECT_EQ(GetIntegracaoFactory().DisplayLabelCampoArquivo(), QStringLiteral("Código"));
    EXPECT_FALSE(GetIntegracaoFactory().CriarImportaIrradiacao());
    m.SetParamValue(QStringLiteral("PlayerID"), TYoungArtsFactory::IdYoungArts);
    EXPECT_TRUE(GetIntegracaoFactory().ManterHistoricoExportacao());
    // Settings are reached through one global manager, so the current adapter is cleared again
    // before other tests run.
    m.SetParamValue(QStringLiteral("PlayerID"), QString());
}

// Each adapter's page as the settings dialog makes it: every control shows its setting and
// stores it back.
TEST_F(AdaptadoresTexto, SettingsPagesReadAndStoreTheirSettings)
{
    // pasta and marca are names of settings: a folder, and a check box that is left empty for
    // pages where none is tested.
    struct TCaso
    {
        QString id;
        const char *tela;
        QString pasta;
        QString marca;
    };
    const std::vector<TCaso> casos{
        {TMilleniumFactory::IdMillenium, "FrameMilleniumConfig.png", QStringLiteral("Millenium_CaminhoExportacao"), {}},
        {TFloripaSpotWareFactory::IdFloripa, "FrameConfigFloripaSpotWare.png", QStringLiteral("CaminhoImpFloripa"),
         QStringLiteral("EXPORTARCOMERCIAL")},
        {TTVPlayFactory::IdTVPlay, "FrameConfigTVPlay.png", QStringLiteral("TVPlay_PastaExportacao"),
         QStringLiteral("TVPlay_ExportarMusical")},
        {TWinkochanFactoty::IdWinkochan, "FrameWinkochanConfig.png", QStringLiteral("Winkochan_CaminhoVinhetas"),
         QStringLiteral("Winkochan_ExportarComercial")},
        {TYoungArtsFactory::IdYoungArts, "FrameYoungArtsConfig.png", QStringLiteral("YoungArtsCaminhoComercial"), {}},
        {TEncoDADFactory::IdEncoDAD, "FrameEncoDADConfig.png", QStringLiteral("EncoDAD_PastaIrradiacaoDestino"),
         QStringLiteral("EncoDAD_ExportarMusical")},
    };
    TParamManager &m = GetParamManager();
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.tela);
        const TIntegracaoFactory *f = GetIntegracaoManager().Localizar(caso.id);
        ASSERT_TRUE(f);
        m.SetParamValue(caso.pasta, QStringLiteral("\\\\servidor\\playout"));
        // Set to true first, so that clearing the box below is a real change and the stored false
        // can only come from the page.
        if (!caso.marca.isEmpty())
            m.SetParamValue(caso.marca, true);
        // Builds the page from its meta-object, which needs an invokable constructor taking a
        // QWidget pointer. A mismatch yields null, and the assertion after it stops the test.
        std::unique_ptr<TFrameConfigParametros> frame(
            qobject_cast<TFrameConfigParametros *>(f->FrameClassConfig()->newInstance(Q_ARG(QWidget *, nullptr))));
        ASSERT_TRUE(frame);
        frame->LerParametros();
        frame->resize(560, frame->sizeHint().height());
        frame->show();
        auto *edit = qobject_cast<TcxDirectoryEdit *>(frame->Controle(caso.pasta));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->Path(), QStringLiteral("\\\\servidor\\playout"));
        // Taken before the edits, so the picture shows the values that were read from the
        // settings.
        telaTeste::salvarTela(*frame, TelaAdaptadores + QString::fromLatin1(caso.tela));
        edit->SetPath(QStringLiteral("/mnt/playout"));
        if (!caso.marca.isEmpty()) {
            auto *check = qobject_cast<QCheckBox *>(frame->Controle(caso.marca));
            ASSERT_TRUE(check);
            EXPECT_TRUE(check->isChecked());
            check->setChecked(false);
        }
        frame->GravarParametros();
        EXPECT_EQ(m.GetParamValue(caso.pasta).toString(), QStringLiteral("/mnt/playout"));
        if (!caso.marca.isEmpty()) {
            EXPECT_FALSE(m.GetParamValue(caso.marca).toBool());
        }
    }
}

TEST(EncoDADLog, LinesNamesAndTheClosingLine)
{
    // The name is month, day and two-digit year: 03, 15, 25. That is why "1332" fails below, as
    // there is no month 13.
    EXPECT_EQ(TEncoDADImportacaoCarregador::DataArquivo(QStringLiteral("031525.PLY")), QDate(2025, 3, 15));
    EXPECT_FALSE(TEncoDADImportacaoCarregador::DataArquivo(QStringLiteral("133225.PLY")).isValid());
    EXPECT_FALSE(TEncoDADImportacaoCarregador::DataArquivo(QStringLiteral("0315x5.PLY")).isValid());
    EXPECT_FALSE(TEncoDADImportacaoCarregador::DataArquivo(QStringLiteral("PLY")).isValid());

    const QDate dia(2025, 3, 15);
    const auto em = [&dia](int h, int m, int s) { return TDateTime::compose(dia, QTime(h, m, s)); };
    using TRegistros = std::vector<std::pair<QString, TDateTime>>;
    struct TCaso
    {
        const char *nome;
        QByteArray conteudo;
        TRegistros esperado;
    };
    const std::vector<TCaso> casos{
        // Three lines, the last the log's closing line: two records; quotes around fields dropped.
        {"closing line",
         "00123|08:09:59\r\n\"00124\"|\"08:10:30\"\r\nFIM DO LOG\r\n",
         {{QStringLiteral("00123"), em(8, 9, 59)}, {QStringLiteral("00124"), em(8, 10, 30)}}},
        // A last line that is a record is read too.
        {"last is a record",
         "1|08:00:00\n2|08:01\n\n",
         {{QStringLiteral("1"), em(8, 0, 0)}, {QStringLiteral("2"), em(8, 1, 0)}}},
        {"empty", "", {}},
        {"extra fields", "7|23:59:59|x|y\r\n", {{QStringLiteral("7"), em(23, 59, 59)}}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TEncoDADImportacaoCarregador::Carregar(dia, c.conteudo, QStringLiteral("031525.PLY")), c.esperado);
    }
    // A line inside the log that is not a record names the file and the line.
    for (const QByteArray &ruim :
         {QByteArray("1|08:00:00\r\nlixo\r\n2|08:01:00\r\n"), QByteArray("1|25:00:00\r\n2|08:00:00\r\n"),
          QByteArray("|08:00:00\r\n2|08:00:00\r\n"), QByteArray("1|8:0x\r\n2|08:00:00\r\n")}) {
        // In these logs the bad line is followed by a good one. That matters because a last line
        // that is not a record is taken as the closing line and accepted.
        try {
            TEncoDADImportacaoCarregador::Carregar(dia, ruim, QStringLiteral("031525.PLY"));
            ADD_FAILURE() << ruim.constData();
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("031525.PLY, linha "))) << e.message().toStdString();
        }
    }
}

namespace {

// A SpotWare exhibition line: the moment in columns 41-60, the code in columns 109-119.
QByteArray atLinhaSpotWare(const QByteArray &dataHora, const QByteArray &codigo)
{
    // The widths add up to the columns: 40 blanks, 20 for the moment and 48 dots make 108, so the
    // code starts at column 109 and takes 11. The trailing " fim" shows that reading stops at
    // column 119.
    return QByteArray(40, ' ') + dataHora.leftJustified(20, ' ') + QByteArray(48, '.') + codigo.leftJustified(11, ' ')
           + " fim";
}

} // namespace

TEST(FloripaLog, FixedColumnsShortLinesAndABadLog)
{
    QStringList avisos;
    // Five lines: a record, one too short to reach the code, an empty one, a record without
    // seconds whose code has leading blanks, and one dated 31 February.
    const QByteArray log = atLinhaSpotWare("15/03/2025 08:10:00", "SPOT01") + "\r\n" + QByteArray(80, 'x') + "\r\n\r\n"
                           + atLinhaSpotWare("15/03/2025 08:30", "  0502") + "\r\n"
                           + atLinhaSpotWare("31/02/2025 08:30:00", "X") + "\r\n";
    const auto registros = TFloripaSpotWareImportaIrradiacao::Ler(log, QStringLiteral("a.txt"), &avisos);
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[0].first, QStringLiteral("SPOT01"));
    EXPECT_EQ(registros[0].second, TDateTime::compose(QDate(2025, 3, 15), QTime(8, 10)));
    EXPECT_EQ(registros[1].first, QStringLiteral("0502"));
    EXPECT_EQ(registros[1].second, TDateTime::compose(QDate(2025, 3, 15), QTime(8, 30)));
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("a.txt, linha 2: linha curta"))) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].startsWith(QStringLiteral("a.txt, linha 5: "))) << avisos[1].toStdString();
    EXPECT_TRUE(TFloripaSpotWareImportaIrradiacao::Ler("\r\n\r\n", QStringLiteral("vazio.txt")).empty());
    // Text without a single usable line is refused here, whereas above a bad line among good ones
    // only leaves a warning.
    EXPECT_THROW(TFloripaSpotWareImportaIrradiacao::Ler("isto não é um log\r\n", QStringLiteral("b.txt")),
                 EValidationError);
}
