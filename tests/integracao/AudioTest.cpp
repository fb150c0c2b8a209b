// The audio layer and the audio file player over small files made with sox: durations, tags,
// the silent backend's notifications, the player's resolution and remote rules, and which files
// may be played at all.

#include "../main/MainTestSupport.h"

#include "audio/ArquivoPlayer.h"
#include "audio/AudioStream.h"
#include "audio/BassHelper.h"
#include "audio/ExtensoesMidia.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Makes a sine tone of `segundos` with sox; the extra arguments go before the output file
// (comments of a FLAC file).
bool gerarAudio(const QString &caminho, double segundos, const QStringList &comentarios = {})
{
    QStringList args{QStringLiteral("-n")};
    for (const QString &c : comentarios)
        args << QStringLiteral("--add-comment") << c;
    args << QStringLiteral("-r") << QStringLiteral("8000") << QStringLiteral("-c") << QStringLiteral("1") << caminho
         << QStringLiteral("synth") << QString::number(segundos) << QStringLiteral("sine") << QStringLiteral("440");
    QProcess sox;
    sox.start(QStringLiteral("sox"), args);
    return sox.waitForFinished(20'000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

void criarVazio(const QString &caminho)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The program's log written to a file while it lives; Texto() ends it and gives what was written.
class TLogCapturado
{
public:
    TLogCapturado()
    {
        QFile sic(m_dir.filePath(QStringLiteral("log.sic")));
        if (sic.open(QIODevice::WriteOnly))
            sic.write("enabled = true\nlevel = debug\nfile = audio.log\n");
        sic.close();
        m_ativo =
            TLog::Instance().Iniciar(m_dir.filePath(QStringLiteral("orbenta")), m_dir.filePath(QStringLiteral("cfg")));
    }
    ~TLogCapturado() { TLog::Instance().Finalizar(); }
    QString Texto()
    {
        TLog::Instance().Finalizar();
        QFile f(m_dir.filePath(QStringLiteral("audio.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool Ativo() const { return m_ativo; }

private:
    QTemporaryDir m_dir;
    bool m_ativo = false;
};

class Audio : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            GTEST_FAIL() << "sox is missing: run scripts/install-deps";
        PrepararParametros();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TBassHelper::UsarBackendNulo(true);
        TMidia::DefinirAbridor([this](const QString &c) {
            abertos.append(c);
            return true;
        });
    }
    void TearDown() override
    {
        TMidia::DefinirAbridor({});
        TMapeamentoCaminhos::Definir({});
    }
    QString arquivo(const QString &nome) const { return dir.filePath(nome); }

    QTemporaryDir dir;
    QStringList abertos;
};

TEST_F(Audio, DurationOfAGeneratedFileAndOfAMissingOne)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("um.wav")), 1.25));
    EXPECT_EQ(TBassHelper::DuracaoArquivoMilissegundos(arquivo(QStringLiteral("um.wav"))), 1250);
    criarVazio(arquivo(QStringLiteral("falso.mp3")));
    TLogCapturado log;
    ASSERT_TRUE(log.Ativo());
    EXPECT_EQ(TBassHelper::DuracaoArquivoMilissegundos(arquivo(QStringLiteral("falta.wav"))), 0);
    EXPECT_EQ(TBassHelper::DuracaoArquivoMilissegundos(arquivo(QStringLiteral("falso.mp3"))), 0);
    const QString texto = log.Texto();
    EXPECT_TRUE(texto.contains(QStringLiteral("arquivo não existe: ") + arquivo(QStringLiteral("falta.wav"))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("formato não suportado: ") + arquivo(QStringLiteral("falso.mp3"))))
        << texto.toStdString();
}

TEST_F(Audio, YearAndArtistTagRules)
{
    struct Caso
    {
        QStringList comentarios;
        QString ano;
        QString artista;
    };
    const Caso casos[] = {
        {{QStringLiteral("DATE=1998-05-01"), QStringLiteral("ARTIST=Cantora")},
         QStringLiteral("1998"),
         QStringLiteral("Cantora")},
        {{QStringLiteral("DATE=98")}, QString(), QString()},
        {{QStringLiteral("DATE=abcd")}, QString(), QString()},
        {{QStringLiteral("DATE=0000")}, QString(), QString()},
        {{QStringLiteral("DATE= 2001 ")}, QStringLiteral("2001"), QString()},
        // No artist: the album artist stands in.
        {{QStringLiteral("ALBUMARTIST=Banda")}, QString(), QStringLiteral("Banda")},
        {{QStringLiteral("ARTIST=Solo"), QStringLiteral("ALBUMARTIST=Banda")}, QString(), QStringLiteral("Solo")},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const QString caminho = arquivo(QStringLiteral("tag%1.flac").arg(n++));
        ASSERT_TRUE(gerarAudio(
            caminho, 0.2, c.comentarios + QStringList{QStringLiteral("TITLE=Faixa"), QStringLiteral("GENRE=Samba")}));
        const TTags tags = TBassHelper::LerTags(caminho);
        EXPECT_EQ(tags.Ano, c.ano) << c.comentarios.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(tags.Artista, c.artista) << c.comentarios.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(tags.Titulo, QStringLiteral("Faixa"));
        EXPECT_EQ(tags.Genero, QStringLiteral("Samba"));
    }
    EXPECT_TRUE(TBassHelper::LerTags(arquivo(QStringLiteral("falta.flac"))).Titulo.isEmpty());
    // Tags are read from any file TagLib knows; playback takes the program's media extensions only.
    EXPECT_THROW(TBassHelper::CriarStream(arquivo(QStringLiteral("tag0.flac"))), EError);
}

TEST_F(Audio, SilentStreamReportsEomOnceThenStopsAndRewindsAtTheEnd)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("curto.wav")), 0.4));
    std::unique_ptr<TAudioStream> s = TBassHelper::CriarStream(arquivo(QStringLiteral("curto.wav")));
    ASSERT_EQ(s->Duracao(), 400);
    int eoms = 0;
    int fins = 0;
    std::int64_t posicaoNoEom = -1;
    s->OnEOM = [&](TAudioStream &st) {
        ++eoms;
        posicaoNoEom = st.Posicao();
    };
    QObject::connect(s.get(), &TAudioStream::terminou, [&] { ++fins; });
    s->SetEOM(150);
    s->Play();
    EXPECT_TRUE(s->Tocando());
    ASSERT_TRUE(processarAte([&] { return fins == 1; }, 5000));
    EXPECT_EQ(eoms, 1);
    EXPECT_GE(posicaoNoEom, 150);
    EXPECT_TRUE(s->Parado());
    EXPECT_EQ(s->Posicao(), 0);

    // An EOM at the very end comes with the end.
    s->SetEOM(400);
    s->Play();
    ASSERT_TRUE(processarAte([&] { return fins == 2; }, 5000));
    EXPECT_EQ(eoms, 2);
}

TEST_F(Audio, LoopingStreamHasNeitherEomNorEnd)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("loop.wav")), 0.2));
    std::unique_ptr<TAudioStream> s = TBassHelper::CriarStream(arquivo(QStringLiteral("loop.wav")));
    int eventos = 0;
    s->OnEOM = [&](TAudioStream &) { ++eventos; };
    QObject::connect(s.get(), &TAudioStream::terminou, [&] { ++eventos; });
    s->SetEOM(100);
    s->SetLoop(true);
    s->Play();
    processarAte([] { return false; }, 600);
    EXPECT_EQ(eventos, 0);
    EXPECT_TRUE(s->Tocando());
    // Loop off again: the EOM and the end come back.
    s->SetLoop(false);
    s->SetPosicao(0);
    ASSERT_TRUE(processarAte([&] { return eventos == 2; }, 5000));
    EXPECT_TRUE(s->Parado());
}

TEST_F(Audio, SoundBackendPlaysToTheEndWhereTheMachineHasADevice)
{
    TBassHelper::UsarBackendNulo(false);
    if (!TBassHelper::BackendComSom()) {
        TBassHelper::UsarBackendNulo(true);
        GTEST_SKIP() << "no audio output device on this machine";
    }
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("som.wav")), 0.3));
    std::unique_ptr<TAudioStream> s = TBassHelper::CriarStream(arquivo(QStringLiteral("som.wav")));
    int fins = 0;
    QObject::connect(s.get(), &TAudioStream::terminou, [&] { ++fins; });
    s->Play();
    EXPECT_TRUE(processarAte([&] { return fins == 1; }, 10'000));
    EXPECT_TRUE(s->Parado());
    TBassHelper::UsarBackendNulo(true);
}

TEST_F(Audio, DeviceHashAndTheFallbacksForAnUnknownDevice)
{
    // The identifier, its length and "1".
    EXPECT_EQ(TBassHelper::HashDispositivo(QStringLiteral("alsa_output.pci")),
              QString::fromLatin1(QCryptographicHash::hash("alsa_output.pci151", QCryptographicHash::Md5).toHex()));
    TLogCapturado log;
    EXPECT_EQ(TBassHelper::ObterIndiceDispositivoSaida(QStringLiteral("0123")), 1);
    EXPECT_EQ(TBassHelper::ObterIndiceDispositivoEntrada(QStringLiteral("0123")), 0);
    EXPECT_TRUE(TBassHelper::ObterHashDispositivoSaida(999).isEmpty());
    EXPECT_TRUE(TBassHelper::UsarDispositivo(-1));
    EXPECT_EQ(TBassHelper::DispositivoAtual(), -1);
    EXPECT_FALSE(TBassHelper::UsarDispositivo(999));
    EXPECT_EQ(TBassHelper::DispositivoAtual(), -1);
    const QString texto = log.Texto();
    EXPECT_TRUE(texto.contains(QStringLiteral(
        "Não foi possível obter o Índice do dispositivo de saída com o Hash 0123, será usado device padrão")));
    EXPECT_TRUE(texto.contains(QStringLiteral(
        "Não foi possível obter o Índice do dispositivo de entrada com o Hash 0123, será usado device padrão")));
    EXPECT_TRUE(
        texto.contains(QStringLiteral("Não foi possível obter o Hash do dispositivo de saída com o índice 999")));
}

TEST_F(Audio, UrlStreamsTakeOnlyHttpAndHttpsAndKeepCredentialsOutOfTheLog)
{
    const struct
    {
        const char *url;
        bool aceita;
    } casos[] = {
        {"http://radio.example/ao-vivo.mp3", true},
        {"HTTPS://radio.example:8443/stream", true},
        {"file:///etc/passwd", false},
        {"ftp://radio.example/a.mp3", false},
        {"rtsp://radio.example/live", false},
        {"http:///sem-host", false},
        {"/srv/musicas/a.mp3", false},
        {"", false},
    };
    for (const auto &c : casos) {
        const QString url = QString::fromLatin1(c.url);
        try {
            std::unique_ptr<TAudioStream> s = TBassHelper::CriarStreamURL(url);
            EXPECT_TRUE(c.aceita) << c.url;
        } catch (const EError &e) {
            EXPECT_FALSE(c.aceita) << c.url;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro carregando URL: "))) << e.message().toStdString();
        }
    }

    TLogCapturado log;
    std::unique_ptr<TAudioStream> s =
        TBassHelper::CriarStreamURL(QStringLiteral("https://ouvinte:s3gr3d0@radio.example/live"));
    EXPECT_EQ(s->NomeArquivo(), QStringLiteral("https://radio.example/live"));
    // A live stream keeps playing: no natural end, only an EOM set on it.
    int eoms = 0;
    int fins = 0;
    s->OnEOM = [&](TAudioStream &) { ++eoms; };
    QObject::connect(s.get(), &TAudioStream::terminou, [&] { ++fins; });
    s->SetEOM(100);
    s->Play();
    ASSERT_TRUE(processarAte([&] { return eoms == 1; }, 5000));
    processarAte([] { return false; }, 200);
    EXPECT_EQ(fins, 0);
    EXPECT_TRUE(s->Tocando());
    EXPECT_GE(s->Posicao(), 100);
    s->Stop();
    s.reset();
    EXPECT_FALSE(log.Texto().contains(QStringLiteral("s3gr3d0")));
}

TEST_F(Audio, VolumeStaysWithinSilentAndFull)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("vol.wav")), 0.2));
    std::unique_ptr<TAudioStream> s = TBassHelper::CriarStream(arquivo(QStringLiteral("vol.wav")));
    EXPECT_EQ(s->Volume(), 1.0);
    for (const double v : {0.0, 0.35, 1.0})
        EXPECT_TRUE(TBassHelper::AjustarVolumeCanal(*s, v)) << v;
    EXPECT_EQ(s->Volume(), 1.0);
    EXPECT_TRUE(TBassHelper::AjustarVolumeCanal(*s, 0.5));
    for (const double v : {-0.1, 1.5, std::nan("")})
        EXPECT_FALSE(TBassHelper::AjustarVolumeCanal(*s, v)) << v;
    EXPECT_EQ(s->Volume(), 0.5);
}

TEST_F(Audio, RecordingDevicesAreInitialisedOnUseAndSwitchedOnAndOff)
{
    TBassHelper::DefinirFonteDispositivos([](bool entrada) {
        return entrada ? QList<TBassHelper::TDispositivoAudio>{{QStringLiteral("mic"), QStringLiteral("Microfone")},
                                                               {QStringLiteral("linha"), QStringLiteral("Linha")}}
                       : QList<TBassHelper::TDispositivoAudio>{{QStringLiteral("fone"), QStringLiteral("Fones")}};
    });
    TBassHelper::Finalizar();
    EXPECT_EQ(TBassHelper::ObterListaDispositivosEntrada(),
              (QStringList{QStringLiteral("0 - Microfone"), QStringLiteral("1 - Linha")}));
    EXPECT_EQ(TBassHelper::ObterIndiceDispositivoEntrada(TBassHelper::ObterHashDispositivoEntrada(1)), 1);
    EXPECT_TRUE(TBassHelper::AtivarDispositivoEntrada(1));
    EXPECT_TRUE(TBassHelper::DispositivoEntradaAtivo(1));
    EXPECT_EQ(TBassHelper::DispositivosEntradaInicializados(), QList<int>{1});
    EXPECT_TRUE(TBassHelper::DesativarDispositivoEntrada(1));
    EXPECT_FALSE(TBassHelper::DispositivoEntradaAtivo(1));
    EXPECT_FALSE(TBassHelper::AtivarDispositivoEntrada(2));
    EXPECT_FALSE(TBassHelper::InicializarDispositivoEntrada(-1));
    EXPECT_TRUE(TBassHelper::InicializarDispositivoEntrada(0));
    EXPECT_EQ(TBassHelper::DispositivosEntradaInicializados(), (QList<int>{0, 1}));
    TBassHelper::FinalizarDispositivoEntrada(1);
    EXPECT_EQ(TBassHelper::DispositivosEntradaInicializados(), QList<int>{0});
    // An output device chosen and then freed leaves the default one.
    EXPECT_TRUE(TBassHelper::UsarDispositivo(1));
    TBassHelper::FinalizarDispositivo(1);
    EXPECT_EQ(TBassHelper::DispositivoAtual(), -1);
    TBassHelper::Finalizar();
    EXPECT_TRUE(TBassHelper::DispositivosEntradaInicializados().isEmpty());
    TBassHelper::DefinirFonteDispositivos({});
}

TEST(MidiaExtensoes, OneListServesThePlayerTheImportAndThePlayCheck)
{
    EXPECT_EQ(TMidia::ExtensoesAudio(),
              (QStringList{QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".wma"),
                           QStringLiteral(".m4a"), QStringLiteral(".mp2"), QStringLiteral(".mpg")}));
    EXPECT_EQ(&TArquivoPlayer::ExtensoesAudio(), &TMidia::ExtensoesAudio());
    const struct
    {
        const char *nome;
        bool midia;
    } casos[] = {{"a.MP3", true},  {"a.wav", true},   {"a.Wma", true},  {"a.m4a", true},    {"a.mp2", true},
                 {"a.mpg", true},  {"a.flac", false}, {"a.ogg", false}, {"a.aac", false},   {"a.mp4", false},
                 {"a.mxf", false}, {"a.mpeg", false}, {"mp3", false},   {"a.mp3.sh", false}};
    for (const auto &c : casos)
        EXPECT_EQ(TMidia::ExtensaoMidia(QString::fromLatin1(c.nome)), c.midia) << c.nome;
}

TEST_F(Audio, OnlyExistingRegularMediaFilesOpen)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("ok.wav")), 0.1));
    criarVazio(arquivo(QStringLiteral("script.sh")));
    QDir(dir.path()).mkdir(QStringLiteral("pasta.mp3"));
    QFile::link(arquivo(QStringLiteral("script.sh")), arquivo(QStringLiteral("disfarce.mp3")));
    struct Caso
    {
        QString nome;
        QString erro; // empty: opened
    };
    const Caso casos[] = {
        {QStringLiteral("ok.wav"), QString()},
        {QStringLiteral("falta.wav"), QStringLiteral("Arquivo não encontrado: ")},
        {QStringLiteral("pasta.mp3"), QStringLiteral("Não é um arquivo comum: ")},
        {QStringLiteral("script.sh"), QStringLiteral("Não é um arquivo de áudio ou vídeo: ")},
        {QStringLiteral("disfarce.mp3"), QStringLiteral("Não é um arquivo de áudio ou vídeo: ")},
    };
    for (const Caso &c : casos) {
        abertos.clear();
        try {
            TMidia::AbrirNoPlayerDoSistema(arquivo(c.nome));
            EXPECT_TRUE(c.erro.isEmpty()) << c.nome.toStdString();
            EXPECT_EQ(abertos, QStringList{arquivo(c.nome)});
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), c.erro + arquivo(c.nome)) << c.nome.toStdString();
            EXPECT_TRUE(abertos.isEmpty());
        }
    }
    EXPECT_THROW(TBassHelper::CriarStream(arquivo(QStringLiteral("script.sh"))), EError);
}

class ArquivoPlayer : public Audio
{
protected:
    void SetUp() override
    {
        Audio::SetUp();
        player.SetPath(dir.path());
    }
    TArquivoPlayer player;
};

void escreverTexto(const QString &caminho, const QByteArray &texto)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// The desktop's opener, as the program's own hand-over reaches it.
class TAbridorDesktop : public QObject
{
    Q_OBJECT
public slots:
    void abrir(const QUrl &url) { abertos << url.toLocalFile(); }

public:
    QStringList abertos;
};

TEST_F(ArquivoPlayer, WithoutADesktopPlayerForTheTypeThePlayIsRefusedWithAMessage)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("ok.wav")), 0.1));
    TMidia::DefinirAbridor({});
    TAbridorDesktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
    // The freedesktop.org association lists of an empty desktop, then of one with a player.
    QTemporaryDir xdg;
    const QByteArray raiz = xdg.path().toLocal8Bit();
    // The media types stay the system's (the type of a file comes from them).
    QFile::link(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                       QStandardPaths::LocateDirectory),
                xdg.filePath(QStringLiteral("mime")));
    const QList<QByteArray> variaveis = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                         "XDG_CURRENT_DESKTOP"};
    QHash<QByteArray, QByteArray> antes;
    for (const QByteArray &v : variaveis) {
        antes.insert(v, qgetenv(v.constData()));
        qputenv(v.constData(), v == "XDG_CURRENT_DESKTOP" ? QByteArray() : raiz);
    }
    const auto restaurar = qScopeGuard([&] {
        for (const QByteArray &v : variaveis)
            qputenv(v.constData(), antes.value(v));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    });
    EXPECT_EQ(TMidia::AplicativoDoTipo(QStringLiteral("audio/x-wav")), std::optional<QString>(QString()));
    player.SetPath(dir.path());
    player.SetID(QStringLiteral("ok.wav"));
    try {
        player.Play(true);
        ADD_FAILURE() << "played without a player";
    } catch (const EValidationError &e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Não foi possível reproduzir o arquivo %1.\r\n").arg(arquivo(QStringLiteral("ok.wav")))
                + QStringLiteral("Nenhum player de áudio está configurado no sistema para arquivos .wav (audio/x-wav). "
                                 "Configure um programa padrão para este tipo de arquivo."));
    }
    EXPECT_TRUE(desktop.abertos.isEmpty());

    QDir(xdg.path()).mkpath(QStringLiteral("applications"));
    escreverTexto(xdg.filePath(QStringLiteral("mimeapps.list")),
                  "[Default Applications]\naudio/x-wav=player.desktop\n");
    escreverTexto(xdg.filePath(QStringLiteral("applications/player.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Player\nExec=true %f\nMimeType=audio/x-wav;\n");
    EXPECT_EQ(TMidia::AplicativoDoTipo(QStringLiteral("audio/x-wav")),
              std::optional<QString>(QStringLiteral("player.desktop")));
    player.Play(true);
    EXPECT_EQ(desktop.abertos, QStringList{arquivo(QStringLiteral("ok.wav"))});
}

TEST_F(ArquivoPlayer, ExtensionSearchOrder)
{
    struct Caso
    {
        QString id;
        QStringList presentes;
        QString esperado;
        QStringList rastros; // "Arquivo não existe: " lines before it was found
    };
    const Caso casos[] = {
        {QStringLiteral("abc"),
         {QStringLiteral("abc.wav")},
         QStringLiteral("abc.wav"),
         {QStringLiteral("abc.mp3"), QStringLiteral("abc.mp3")}},
        // Found through the replaced extension on the third extension's turn.
        {QStringLiteral("abc.mp3"),
         {QStringLiteral("abc.wma")},
         QStringLiteral("abc.wma"),
         {QStringLiteral("abc.mp3.mp3"), QStringLiteral("abc.mp3"), QStringLiteral("abc.mp3.wav"),
          QStringLiteral("abc.wav"), QStringLiteral("abc.mp3.wma")}},
        {QStringLiteral("abc.mp3"),
         {QStringLiteral("abc.mp3"), QStringLiteral("abc.wav")},
         QStringLiteral("abc.mp3"),
         {}},
        // The stored name in another letter case than the file's.
        {QStringLiteral("ABC"),
         {QStringLiteral("abc.WAV")},
         QStringLiteral("abc.WAV"),
         {QStringLiteral("ABC.mp3"), QStringLiteral("ABC.mp3")}},
        {QStringLiteral("xyz"), {QStringLiteral("abc.wav")}, QString(), {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id.toStdString());
        QTemporaryDir pasta;
        for (const QString &p : c.presentes)
            criarVazio(pasta.filePath(p));
        player.SetPath(pasta.path());
        player.SetID(c.id);
        TLogCapturado log;
        const QString achado = player.FileName();
        const QString texto = log.Texto();
        EXPECT_EQ(achado, c.esperado.isEmpty() ? QString() : pasta.filePath(c.esperado));
        QStringList rastros;
        for (const QString &linha : texto.split(QLatin1Char('\n'))) {
            const qsizetype i = linha.indexOf(QStringLiteral("Arquivo não existe: "));
            if (i >= 0)
                rastros.append(QFileInfo(linha.mid(i + 20).trimmed()).fileName());
        }
        if (!c.esperado.isEmpty())
            EXPECT_EQ(rastros, c.rastros);
        else
            EXPECT_EQ(rastros.size(), 12);
    }
}

TEST_F(ArquivoPlayer, RemoteWorkstationResolvesMeasuresAndPlaysNothing)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("abc.wav")), 0.5));
    player.SetID(QStringLiteral("abc"));
    EXPECT_TRUE(player.ArquivoExiste());
    const auto antes = TTimeFormat::FramesPorSegundo();
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    EXPECT_EQ(player.ObterDuracao(), 15);
    TTimeFormat::DefinirUnidadesPorSegundo(int(antes));

    player.SetPlayerRemoto(true);
    EXPECT_TRUE(player.FileName().isEmpty());
    EXPECT_EQ(player.ObterDuracao(), 0);
    EXPECT_FALSE(player.ArquivoExiste());
    try {
        player.Play(true);
        FAIL() << "played on a remote workstation";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo de mídia não encontrado."));
    }
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ArquivoPlayer, PlaysOnlyMediaFilesAndSaysWhyNot)
{
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("abc.wav")), 0.3));
    criarVazio(arquivo(QStringLiteral("leia.txt")));
    player.SetID(QStringLiteral("abc"));
    player.Play(true);
    EXPECT_EQ(abertos, QStringList{arquivo(QStringLiteral("abc.wav"))});
    // In this process, on the silent backend.
    player.Play(false);
    player.Stop();

    player.SetID(QStringLiteral("leia.txt"));
    try {
        player.Play(true);
        FAIL() << "played a text file";
    } catch (const EValidationError &e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Não foi possível reproduzir o arquivo %1.\r\n").arg(arquivo(QStringLiteral("leia.txt")))
                + QStringLiteral("Não é um arquivo de áudio ou vídeo: ") + arquivo(QStringLiteral("leia.txt")));
    }
    EXPECT_EQ(abertos.size(), 1);
}

TEST_F(ArquivoPlayer, WindowsSharePathsAreOpenedThroughTheMountPoint)
{
    QDir(dir.path()).mkpath(QStringLiteral("Audio/Rock"));
    ASSERT_TRUE(gerarAudio(arquivo(QStringLiteral("Audio/Rock/faixa.wav")), 0.2));
    TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\servidor\\audio"), arquivo(QStringLiteral("Audio"))}});
    player.SetPath(QStringLiteral("\\\\SERVIDOR\\audio\\ROCK\\"));
    player.SetID(QStringLiteral("Faixa"));
    EXPECT_EQ(player.FileName(), arquivo(QStringLiteral("Audio/Rock/faixa.wav")));
    // The player keeps the path as the settings hold it.
    EXPECT_EQ(player.Path(), QStringLiteral("\\\\SERVIDOR\\audio\\ROCK\\"));
}

TEST_F(ArquivoPlayer, MetadataFlagOnlyForRealChanges)
{
    player.SetNomeDescricao(QString());
    player.SetArtistaCliente(QString());
    player.SetEOM(0);
    EXPECT_FALSE(player.PrecisaAtualizarAutomacao());
    player.SetEOM(10);
    EXPECT_TRUE(player.PrecisaAtualizarAutomacao());
    player.SetPrecisaAtualizarAutomacao(false);
    player.SetNomeDescricao(QStringLiteral("Canção"));
    EXPECT_TRUE(player.PrecisaAtualizarAutomacao());

    struct TPlayerComFalha : TArquivoPlayer
    {
        void GravarMetadataAutomacao() override { throw EValidationError(QStringLiteral("banco fora do ar")); }
    } falha;
    falha.SetNomeDescricao(QStringLiteral("x"));
    try {
        falha.AtualizarMetadataAutomacao();
        FAIL();
    } catch (const EExpectedError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("banco fora do ar"));
    }
    falha.SetPlayerRemoto(true);
    EXPECT_NO_THROW(falha.AtualizarMetadataAutomacao());
}

} // namespace

#include "AudioTest.moc"
