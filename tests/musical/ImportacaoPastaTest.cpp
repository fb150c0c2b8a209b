// The folder import: its row checks and the name split as tables, and a folder of small audio
// files made with sox (tags written into the WAV files as ID3v2) loaded and imported against
// the in-process server.

#include "CatalogoMusicalFixture.h"

#include "musical/ImportacaoPasta.h"
#include "musical/ImportacaoPastaForm.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"

#include "integracao/DirectoryEdit.h"
#include "ui/main/IntegracaoFactory.h"

#include "data/QueryDataSet.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QFile>
#include <QProcess>
#include <QtEndian>

namespace {

// Makes a mono 8000 Hz tone of the given length with the sox program, which has to be installed.
// The type is forced to wav whatever the extension, so a file named .mp2 or .flac also holds WAV
// audio. Returns false when sox does not start, fails or takes more than 20 seconds.
bool importacaoGerarWav(const QString &caminho, double segundos)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("wav"), caminho, QStringLiteral("synth"),
               QString::number(segundos), QStringLiteral("sine"), QStringLiteral("440")});
    return sox.waitForFinished(20'000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// Appends an ID3v2.3 tag ("id3 " chunk) of text frames (TIT2, TPE1, TCON, TYER) to a WAV file
// and fixes its size.
void importacaoEtiquetar(const QString &caminho, const QList<std::pair<QByteArray, QByteArray>> &quadros)
{
    QByteArray corpo;
    for (const auto &[id, valor] : quadros) {
        // The leading zero byte names the text encoding and counts in the frame's size: "rock" is
        // stored with size 5.
        const QByteArray dado = '\0' + valor; // ISO-8859-1 text
        corpo += id;
        corpo += QByteArray(4, '\0');
        // The four size bytes are added empty and then overwritten in place. ID3v2.3 stores a
        // frame's size as a plain big-endian number, without the ten bytes of the frame's header
        // (id, size and two flag bytes).
        qToBigEndian<quint32>(quint32(dado.size()), corpo.data() + corpo.size() - 4);
        corpo += QByteArray(2, '\0');
        corpo += dado;
    }
    // The length is given because the literal holds NUL bytes; without it the array would end at
    // the first of them.
    QByteArray tag("ID3\x03\x00\x00", 6);
    const quint32 n = quint32(corpo.size());
    // The tag's own size, unlike the frames', uses seven bits per byte with the top bit clear, and
    // leaves out the ten header bytes. A body of 200 bytes gives 0, 0, 1, 72, since 1 * 128 + 72 =
    // 200.
    tag += char((n >> 21) & 0x7f);
    tag += char((n >> 14) & 0x7f);
    tag += char((n >> 7) & 0x7f);
    tag += char(n & 0x7f);
    tag += corpo;
    // RIFF chunks start at even offsets. One frame with "rock" makes a tag of 10 + 15 = 25 bytes,
    // which becomes 26; here the padding is counted in the chunk's size.
    if (tag.size() % 2)
        tag += '\0';
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes += "id3 ";
    bytes += QByteArray(4, '\0');
    qToLittleEndian<quint32>(quint32(tag.size()), bytes.data() + bytes.size() - 4);
    bytes += tag;
    // The number at offset 4 is the file's length without the first eight bytes. It has to be
    // rewritten after the chunk is added, or a reader would stop before the new chunk.
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    // readAll left the position at the end, so without the seek the whole content would be written
    // a second time after the first. The new content is longer than the old, so nothing has to be
    // truncated.
    f.seek(0);
    f.write(bytes);
}

// Appends a RIFF LIST/INFO chunk (four-letter fields, each NUL-terminated and padded to an even
// size, as recorders write them) to a WAV file and fixes its size.
void importacaoInfo(const QString &caminho, const QList<std::pair<QByteArray, QByteArray>> &campos)
{
    QByteArray info("INFO");
    for (const auto &[id, valor] : campos) {
        QByteArray dado = valor + '\0';
        info += id;
        info += QByteArray(4, '\0');
        // RIFF sizes are little-endian, and a field's size counts the closing NUL but not the
        // padding: "Jazz" is written with size 5 and takes six bytes. The size therefore has to be
        // stored before the padding is added.
        qToLittleEndian<quint32>(quint32(dado.size()), info.data() + info.size() - 4);
        if (dado.size() % 2)
            dado += '\0';
        info += dado;
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes += "LIST";
    bytes += QByteArray(4, '\0');
    // The chunk's size covers the word INFO and the fields. As each field was padded, the total is
    // already even and needs no padding of its own.
    qToLittleEndian<quint32>(quint32(info.size()), bytes.data() + bytes.size() - 4);
    bytes += info;
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    f.seek(0);
    f.write(bytes);
}

// Creates a file that is not audio, with one byte unless told otherwise. It serves for files whose
// name alone matters and for one whose duration cannot be read.
void importacaoCriar(const QString &caminho, const QByteArray &conteudo = "x")
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

} // namespace

// Looking for the spaced dash first keeps the hyphen in "A-ha - Take On Me" inside the performer.
// With no dash at all the whole name is the title and the performer stays empty, as it does when
// the name starts with the separator.
TEST(ImportacaoPasta, TheNameSplitsAtTheFirstSpacedDashElseAtTheFirstDash)
{
    const struct
    {
        const char *nome, *interprete, *titulo;
    } casos[] = {
        {"Artista - Cancao", "Artista", "Cancao"},   {"A-ha - Take On Me", "A-ha", "Take On Me"},
        {"Banda-Nome-Longo", "Banda", "Nome-Longo"}, {"Cancao", "", "Cancao"},
        {" - Sem Artista", "", "Sem Artista"},
    };
    for (const auto &c : casos) {
        const auto [interprete, titulo] = ImportacaoPasta::DividirNome(QString::fromUtf8(c.nome));
        EXPECT_EQ(interprete, QString::fromUtf8(c.interprete)) << c.nome;
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo)) << c.nome;
    }
}

// The rows combine several faults to fix which message wins: a missing performer covers a zero
// duration, a missing title covers a missing performer, and a name that is too long or invalid
// covers those before it. The paths are plain strings; no file has to exist for the check.
TEST(ImportacaoPasta, TheLastFailingCheckGivesTheRowsMessage)
{
    // The limit of 100 counts the closing separator: 1 + 99 + 1 = 101 is refused, and the case
    // that drops the leading slash has exactly 100 and passes. The file name's limit includes the
    // extension in the same way: 256 + 4 = 260 passes and 257 + 4 = 261 does not.
    const QString pasta100 = u'/' + QString(99, u'p') + u'/'; // 101 with its separator
    const struct
    {
        QString arquivo;
        QString interprete, nome;
        int duracao;
        QString erro;
    } casos[] = {
        {QStringLiteral("/m/a.wav"), QStringLiteral("A"), QStringLiteral("B"), 30, QString()},
        {QStringLiteral("/m/a.wav"), QStringLiteral("A"), QStringLiteral("B"), 0, QStringLiteral("Duração inválida!")},
        {QStringLiteral("/m/a.wav"), QString(), QStringLiteral("B"), 0,
         QStringLiteral("Não foi possível obter o interprete da música.")},
        {QStringLiteral("/m/a.wav"), QString(), QString(), 30,
         QStringLiteral("Não foi possível obter o nome da música.")},
        {QStringLiteral("/m/") + QString(257, u'n') + QStringLiteral(".wav"), QString(), QString(), 30,
         QStringLiteral("Nome do arquivo muito grande, máximo permitido é de 260 caracteres.")},
        {QStringLiteral("/m/") + QString(256, u'n') + QStringLiteral(".wav"), QStringLiteral("A"), QStringLiteral("B"),
         30, QString()},
        {pasta100 + QStringLiteral("a.wav"), QStringLiteral("A"), QStringLiteral("B"), 30,
         QStringLiteral("Caminho do arquivo muito grande, máximo permitido é de 100 caracteres.")},
        {pasta100.mid(1) + QStringLiteral("a.wav"), QStringLiteral("A"), QStringLiteral("B"), 30, QString()},
        {QStringLiteral("/m/\u03a9 - x.wav"), QString(), QString(), 0, QStringLiteral("Arquivo com nome inválido")},
    };
    for (const auto &c : casos) {
        TLinhaImportacao l;
        l.Arquivo = c.arquivo;
        l.Interprete = c.interprete;
        l.Nome = c.nome;
        l.Duracao = c.duracao;
        // Blank on purpose: the check also trims the year, which has to come back empty.
        l.Ano = QStringLiteral("  ");
        // With true, as for a row just loaded, the tick is set from the result: on for a valid
        // row, off for one with an error.
        ImportacaoPasta::Validar(l, true);
        EXPECT_EQ(l.Erro, c.erro) << c.arquivo.left(40).toStdString();
        EXPECT_EQ(l.Importar, c.erro.isEmpty());
        EXPECT_TRUE(l.Ano.isEmpty());
        // An edited row keeps the user's tick.
        l.Importar = false;
        ImportacaoPasta::Validar(l, false);
        EXPECT_FALSE(l.Importar);
    }
}

// Gives each test a new folder "musicas" with an empty subfolder inside the fixture's temporary
// directory, and helpers to name a file there and to find its row.
class ImportacaoPastaCatalogo : public CatalogoMusical
{
protected:
    void SetUp() override
    {
        CatalogoMusical::SetUp();
        pasta = dir.path() + QStringLiteral("/musicas");
        ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/sub")));
    }
    QString em(const QString &nome) const { return pasta + u'/' + nome; }
    // Finds a row by its full path, with the letter case as on disk, and gives nullptr when the
    // file is not listed. The pointer leads into the list held by dm, so look the row up again
    // after another CarregarMusicas.
    const TLinhaImportacao *linha(const TDmImportacaoMusicasPasta &dm, const QString &nome) const
    {
        for (const TLinhaImportacao &l : dm.Linhas())
            if (l.Arquivo == em(nome))
                return &l;
        return nullptr;
    }
    QString pasta;
};

// Covers one file of each kind: named with and without a performer, tagged in two ways, already
// registered, in a subfolder, of another type, and unreadable. Each has to end up as a row or in
// the list of ignored files with a reason, except the one in the subfolder, which appears in
// neither.
TEST_F(ImportacaoPastaCatalogo, AFolderIsLoadedWithDurationsTagsAndNamesAndOnlyNewAudioFilesAreListed)
{
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Artista - Cancao.wav")), 2));
    // The upper-case extension shows that types are recognised whatever the letter case.
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Solo.WAV")), 1));
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("faixa01.wav")), 1));
    importacaoEtiquetar(em(QStringLiteral("faixa01.wav")),
                        {{"TIT2", "Titulo Tag"}, {"TPE1", "Artista Tag"}, {"TCON", "rock"}, {"TYER", "1999"}});
    // A recorder's WAV: its tags in the RIFF INFO chunk only.
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("gravacao.wav")), 1));
    importacaoInfo(em(QStringLiteral("gravacao.wav")),
                   {{"INAM", "Titulo Info"}, {"IART", "Artista Info"}, {"ICRD", "2001-05-02"}, {"IGNR", "Jazz"}});
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Existente.wav")), 1));
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("sub/Outra - Pasta.wav")), 1));
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Banda - Fita.mp2")), 1));
    importacaoCriar(em(QStringLiteral("Banda - Video.mpg")));
    importacaoCriar(em(QStringLiteral("Banda - Quebrada.mp3"))); // not audio at all
    // Outside the program's media extensions: never listed.
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Banda - Livre.flac")), 1));
    importacaoCriar(em(QStringLiteral("Banda - Clipe.mp4")));
    // A deleted song refers to "EXISTENTE.WAV": the file is not new, whatever the letter case.
    servidor->Executar(
        QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ARQUIVO, EXCLUIDA, CADASTRADO_EM) "
                       "VALUES ('{M1}', ?, 'X', 'Y', 'EXISTENTE.WAV', '1', CURRENT_TIMESTAMP)"),
        {servidor->Empresa});

    TDmImportacaoMusicasPasta dm;
    QStringList mensagens;
    // Keeps the text of each progress message, so that the last one and the count of files can be
    // checked afterwards.
    dm.OnLog = [&](const QString &m, int, bool &, int) { mensagens << m; };
    dm.CarregarMusicas(pasta);

    QStringList arquivos;
    for (const TLinhaImportacao &l : dm.Linhas())
        arquivos << QFileInfo(l.Arquivo).fileName();
    // In the order of the extensions (mp3, m4a, wav, wma), each by name; ".mp2" and ".mpg" play
    // but are not registered from a folder.
    EXPECT_EQ(arquivos,
              (QStringList{QStringLiteral("Banda - Quebrada.mp3"), QStringLiteral("Artista - Cancao.wav"),
                           QStringLiteral("faixa01.wav"), QStringLiteral("gravacao.wav"), QStringLiteral("Solo.WAV")}));
    EXPECT_EQ(mensagens.last(), QStringLiteral("5 músicas disponíveis para importação."));
    // Six files have an accepted type, the .mp3 and five .wav, and their details are read;
    // "Existente.wav" is among them but is not offered, which leaves the five rows.
    EXPECT_TRUE(mensagens.contains(QStringLiteral("6 / 6 carregando informações das músicas.")));
    // The files left out are named with their reason: none is passed over in silence.
    QStringList ignorados;
    for (const TArquivoIgnorado &i : dm.Ignorados())
        ignorados << QFileInfo(i.Arquivo).fileName() + QStringLiteral(": ") + i.Motivo;
    // Sorted because the order of the ignored files is not what is tested here.
    ignorados.sort();
    const QString tipos = QStringLiteral("Tipos importados: .mp3, .m4a, .wav, .wma.");
    EXPECT_EQ(ignorados,
              (QStringList{QStringLiteral("Banda - Clipe.mp4: Tipo de arquivo não importado (.mp4). ") + tipos,
                           QStringLiteral("Banda - Fita.mp2: Tipo de arquivo não importado (.mp2). ") + tipos,
                           QStringLiteral("Banda - Livre.flac: Tipo de arquivo não importado (.flac). ") + tipos,
                           QStringLiteral("Banda - Video.mpg: Tipo de arquivo não importado (.mpg). ") + tipos,
                           QStringLiteral("Existente.wav: Arquivo já cadastrado na música \"X - Y\".")}));

    const TLinhaImportacao *info = linha(dm, QStringLiteral("gravacao.wav"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Interprete, QStringLiteral("Artista Info"));
    EXPECT_EQ(info->Nome, QStringLiteral("Titulo Info"));
    EXPECT_EQ(info->Genero, QStringLiteral("Jazz"));
    // The recorder wrote the full date 2001-05-02, and only its year is kept.
    EXPECT_EQ(info->Ano, QStringLiteral("2001"));
    EXPECT_EQ(info->Duracao, 30);

    const TLinhaImportacao *semTags = linha(dm, QStringLiteral("Artista - Cancao.wav"));
    ASSERT_TRUE(semTags);
    EXPECT_EQ(semTags->Interprete, QStringLiteral("Artista"));
    EXPECT_EQ(semTags->Nome, QStringLiteral("Cancao"));
    EXPECT_EQ(semTags->Duracao, 60); // 2 s at 30 frames a second
    EXPECT_TRUE(semTags->Erro.isEmpty());
    EXPECT_TRUE(semTags->Importar);

    const TLinhaImportacao *tags = linha(dm, QStringLiteral("faixa01.wav"));
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->Interprete, QStringLiteral("Artista Tag"));
    EXPECT_EQ(tags->Nome, QStringLiteral("Titulo Tag"));
    EXPECT_EQ(tags->Genero, QStringLiteral("rock"));
    EXPECT_EQ(tags->Ano, QStringLiteral("1999"));

    const TLinhaImportacao *solo = linha(dm, QStringLiteral("Solo.WAV"));
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->Nome, QStringLiteral("Solo"));
    // A name without a dash and a file without tags leave no performer, so the row is listed with
    // its error and is not ticked.
    EXPECT_EQ(solo->Erro, QStringLiteral("Não foi possível obter o interprete da música."));
    EXPECT_FALSE(solo->Importar);

    const TLinhaImportacao *quebrada = linha(dm, QStringLiteral("Banda - Quebrada.mp3"));
    ASSERT_TRUE(quebrada);
    // The file's name is good but its one byte gives no duration, so the row stays in the list
    // with duration zero and cannot be imported until that changes.
    EXPECT_EQ(quebrada->Duracao, 0);
    EXPECT_EQ(quebrada->Erro, QStringLiteral("Duração inválida!"));
    EXPECT_FALSE(quebrada->Importar);

    // "Ignorar TAGs": the tagged file takes its name's parts.
    dm.FExtrairTAGs = false;
    dm.CarregarMusicas(pasta);
    EXPECT_EQ(linha(dm, QStringLiteral("faixa01.wav"))->Erro,
              QStringLiteral("Não foi possível obter o interprete da música."));
    EXPECT_TRUE(linha(dm, QStringLiteral("faixa01.wav"))->Genero.isEmpty());
}

// Starts from four valid rows and loses two on the way, one by the user's choice and one refused
// by the server, to check that the returned number, the message and the database agree on two.
TEST_F(ImportacaoPastaCatalogo, ImportingStoresTheTickedValidRowsWithTheirStyleAndCountsOnlyWhatTheServerTook)
{
    servidor->Executar(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E-ROCK}', 'Rock')"));
    servidor->Executar(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E-JAZZ}', 'Jazz')"));
    for (const char *nome : {"A - Um.wav", "B - Dois.wav", "C - Tres.wav", "D - Quatro.wav"})
        ASSERT_TRUE(importacaoGerarWav(em(QString::fromUtf8(nome)), 1));
    // The styles are written as "rock" and "JAZZ" while the register holds "Rock" and "Jazz": the
    // match ignores the letter case, and the song is stored with the style's code, {E-ROCK}.
    importacaoEtiquetar(em(QStringLiteral("A - Um.wav")), {{"TCON", "rock"}});
    importacaoEtiquetar(em(QStringLiteral("C - Tres.wav")), {{"TCON", "JAZZ"}});

    TDmImportacaoMusicasPasta dm;
    dm.CarregarMusicas(pasta);
    ASSERT_EQ(dm.Linhas().size(), 4u);
    // The user unticks "D - Quatro"; ticking all again leaves an invalid row unticked.
    TLinhaImportacao d = dm.Linhas()[3];
    d.Importar = false;
    dm.AlterarLinha(3, d);
    EXPECT_FALSE(dm.Linhas()[3].Importar);

    // The styles registry was read before "Jazz" went away on the server: that song is refused.
    GetLookup().Obter<TDmEstilo>()->cdsEstilo->Open();
    servidor->Executar(QStringLiteral("DELETE FROM ESTILOS WHERE CODIGO = '{E-JAZZ}'"));

    QStringList mensagens;
    dm.OnLog = [&](const QString &m, int, bool &, int) { mensagens << m; };
    EXPECT_EQ(dm.ImportarMusicas(nullptr), 2);
    EXPECT_EQ(mensagens.last(), QStringLiteral("2 músicas importadas."));
    // The refused "C - Tres" leaves the list along with the stored songs; just the unticked row
    // remains. As it is not in the database, loading the folder again offers it once more.
    ASSERT_EQ(dm.Linhas().size(), 1u);
    EXPECT_EQ(QFileInfo(dm.Linhas()[0].Arquivo).fileName(), QStringLiteral("D - Quatro.wav"));

    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT ESTILO FROM MUSICAS WHERE ARQUIVO = 'A - Um.wav'")).toString(),
              QStringLiteral("{E-ROCK}"));
    // The folder is stored with its closing separator and apart from the file name, which ARQUIVO
    // holds alone.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT CAMINHO FROM MUSICAS WHERE ARQUIVO = 'B - Dois.wav'")).toString(),
        pasta + u'/');
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS WHERE ARQUIVO = 'C - Tres.wav'")).toInt(),
              0);

    // With rows chosen, only those are imported.
    dm.MarcarDesmarcarTodos(true);
    dm.CarregarMusicas(pasta);
    ASSERT_EQ(dm.Linhas().size(), 2u); // "C - Tres" and "D - Quatro"
    // The chosen rows are given by position from zero, so 1 is "D - Quatro". "C - Tres" is ticked
    // as well after the loading but is not among the chosen, and the count of one gives the
    // singular message.
    EXPECT_EQ(dm.ImportarMusicas(nullptr, {1}), 1);
    EXPECT_EQ(mensagens.last(), QStringLiteral("1 música importada."));
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS WHERE ARQUIVO = 'D - Quatro.wav'")).toInt(), 1);
}

TEST_F(ImportacaoPastaCatalogo, ASongStoredMeanwhileIsRecognisedAndNotStoredTwice)
{
    // Two runs over one folder listed before either stored anything: a save whose answer was
    // lost and is tried again, or a second workstation.
    for (const char *nome : {"A - Um.wav", "B - Dois.wav", "C - Tres.wav"})
        ASSERT_TRUE(importacaoGerarWav(em(QString::fromUtf8(nome)), 1));
    TDmImportacaoMusicasPasta primeira, segunda;
    primeira.CarregarMusicas(pasta);
    segunda.CarregarMusicas(pasta);
    ASSERT_EQ(segunda.Linhas().size(), 3u);
    EXPECT_EQ(primeira.ImportarMusicas(nullptr, {0, 1}), 2);
    // The second list still holds all three songs, but two were stored after it was loaded. They
    // are recognised at the time of saving, so the count is one, for "C - Tres", and the
    // recognised rows leave the list too.
    EXPECT_EQ(segunda.ImportarMusicas(nullptr), 1);
    for (const char *nome : {"A - Um.wav", "B - Dois.wav", "C - Tres.wav"})
        EXPECT_EQ(
            servidor
                ->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS WHERE ARQUIVO = ?"), {QString::fromUtf8(nome)})
                .toInt(),
            1)
            << nome;
    EXPECT_TRUE(segunda.Linhas().empty());
    // The names in any letter case, a quote in a name, and more than one question's worth.
    servidor->Executar(
        QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ARQUIVO, CADASTRADO_EM) "
                       "VALUES ('{M2}', ?, 'X', 'Y', 'D''Ouro.MP3', CURRENT_TIMESTAMP)"),
        {servidor->Empresa});
    QStringList nomes{QStringLiteral("d'ouro.mp3"), QStringLiteral("a - um.WAV")};
    for (int i = 0; i < 450; ++i)
        nomes << QStringLiteral("Nada %1.mp3").arg(i);
    // 452 names are asked for and two are known. The keys come back in lower case whatever the
    // case in the question or the database, so callers have to look up the lower-case name; the
    // value is performer and title.
    const QHash<QString, QString> cadastrados = ImportacaoPasta::Cadastrados(nomes);
    const QStringList chaves = cadastrados.keys();
    // Compared as a set because a QHash gives its keys in no fixed order.
    EXPECT_EQ(QSet<QString>(chaves.begin(), chaves.end()),
              (QSet<QString>{QStringLiteral("d'ouro.mp3"), QStringLiteral("a - um.wav")}));
    EXPECT_EQ(cadastrados.value(QStringLiteral("d'ouro.mp3")), QStringLiteral("X - Y"));
}

TEST_F(ImportacaoPastaCatalogo, TheImportScreenIsTheDefaultSongImportAndLoadsAndImportsTheFolder)
{
    RegistrarCadastrosMusical();
    // Compares the class descriptions, so the check needs no form to be created. It relies on the
    // registration just above.
    EXPECT_EQ(GetIntegracaoFactory().FormClassImportacaoMusica(), &TFormImportacaoMusicasPasta::staticMetaObject);
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("Ana - Primeira.wav")), 1));
    ASSERT_TRUE(importacaoGerarWav(em(QStringLiteral("SemArtista.wav")), 1));
    importacaoCriar(em(QStringLiteral("Ana - Segunda.ogg")));

    TFormImportacaoMusicasPasta form;
    // A folder that does not exist leaves the load button disabled, and an existing one enables
    // it; importing stays disabled until there are rows.
    form.EditPasta->SetPath(dir.path() + QStringLiteral("/nao-existe"));
    EXPECT_FALSE(form.ButtonCarregar->isEnabled());
    form.EditPasta->SetPath(pasta);
    EXPECT_TRUE(form.ButtonCarregar->isEnabled());
    EXPECT_FALSE(form.ButtonImportar->isEnabled());
    // The form has to be shown before the checks on isVisible below, since a child widget counts
    // as visible only when its window is.
    form.show();
    form.ButtonCarregar->click();
    ASSERT_EQ(form.Grade->rowCount(), 2);
    EXPECT_TRUE(form.ButtonImportar->isEnabled());
    EXPECT_FALSE(form.ButtonCancelar->isEnabled());
    // Loading also remembers the folder in a parameter.
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("CAMINHO_MUSICAS")).toString(), pasta);
    EXPECT_EQ(form.Grade->item(1, 7)->text(), QStringLiteral("Não foi possível obter o interprete da música."));
    EXPECT_EQ(form.BarraStatus->currentMessage(), QStringLiteral("2 músicas disponíveis para importação."));
    // The file of another type is named under the grid.
    EXPECT_TRUE(form.ListaIgnorados->isVisible());
    EXPECT_EQ(form.LabelIgnorados->text(), QStringLiteral("1 arquivo da pasta não listado:"));
    EXPECT_TRUE(form.ListaIgnorados->toPlainText().startsWith(
        QStringLiteral("Ana - Segunda.ogg: Tipo de arquivo não importado (.ogg).")));
    // The user types the missing performer: the row becomes valid (and stays unticked).
    form.Grade->item(1, 1)->setText(QStringLiteral("Bia"));
    EXPECT_TRUE(form.Grade->item(1, 7)->text().isEmpty());
    // The tick has to be set by hand, because correcting a row does not set it; without it one
    // song would be imported instead of two.
    form.Grade->item(1, 0)->setCheckState(Qt::Checked);
    form.grab().save(QStringLiteral("/tmp/cdimp/importacao-pasta.png"));

    // "Confirma importação?", the multiple edit's shared values, then the outcome.
    QStringList perguntas;
    // The dialogs open one inside the other's handling, so their handlers are written from the
    // last to the first. Each one arms the next before closing its own dialog, because the next
    // opens while the click on the import button is still running; armed later, it would leave the
    // test waiting.
    const std::function<void(QWidget *)> informacao = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        perguntas << box->text();
        box->button(QMessageBox::Ok)->click();
    };
    const std::function<void(QWidget *)> edicao = [&](QWidget *w) {
        auto *dialogo = qobject_cast<TFormMusicaEdicaoMultipla *>(w);
        ASSERT_TRUE(dialogo);
        perguntas << dialogo->windowTitle();
        QuandoModal(informacao, w);
        dialogo->accept();
    };
    ComModal([&] { form.ButtonImportar->click(); },
             [&](QWidget *w) {
                 auto *box = qobject_cast<QMessageBox *>(w);
                 ASSERT_TRUE(box);
                 perguntas << box->text();
                 QuandoModal(edicao, w);
                 box->button(QMessageBox::Yes)->click();
             });
    // The texts are in the order in which the dialogs appeared, which shows that the confirmation
    // comes before the shared values and the result after both.
    EXPECT_EQ(perguntas,
              (QStringList{QStringLiteral("Confirma importação?"), QStringLiteral("Edição Múltipla de Músicas"),
                           QStringLiteral("2 músicas importadas.")}));
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM MUSICAS WHERE ARQUIVO IN ('Ana - Primeira.wav', 'SemArtista.wav')"))
                  .toInt(),
              2);
    EXPECT_EQ(form.Grade->rowCount(), 0);
}
