// The Orbenta Automação adapter: the on-air server list and its text form, connections to a
// real Firebird 3 (a private server the test starts), the audio library and its player, the
// ".pgm" playlist byte for byte and the testimonial files.

#include "../common/FirebirdTeste.h"
#include "../common/TelaTeste.h"
#include "../core/MemoryProvider.h"
#include "../main/MainTestSupport.h"

#include "integracao/automacao/ArquivoDM.h"
#include "integracao/automacao/FormAutomacaoLogCon.h"
#include "integracao/automacao/FrameOrbentaAutomacaoAudioMan.h"
#include "integracao/automacao/FrameOrbentaAutomacaoConfig.h"
#include "integracao/automacao/OrbentaAutomacaoExportacao.h"
#include "integracao/automacao/OrbentaAutomacaoFactory.h"
#include "integracao/automacao/OrbentaAutomacaoPlayer.h"
#include "integracao/automacao/ServidorAutomacao.h"
#include "integracao/IntegracaoModulo.h"

#include "audio/MusicaAudio.h"
#include "comercial/ProgramacaoBO.h"
#include "playout/ValidadorArquivo.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"

#include "base/Exceptions.h"
#include "base/Guid.h"
#include "base/Win1252Codec.h"

#include "playout/MapeamentoCaminhos.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <QSqlQuery>

namespace orbentaautomacaoteste {

// The static is built on the first call and lives until the program ends, so the tests of this
// program share one server and one database. Rows that a test leaves behind are seen by the next
// one, which is why the tests delete what they insert or clear the table before they fill it.
TFirebirdTeste &Firebird()
{
    static TFirebirdTeste fb;
    return fb;
}

} // namespace orbentaautomacaoteste

using namespace orbentaautomacaoteste;

// Base fixture for the adapter's settings. The parameter manager and the units per second are
// global to the process, so both are set before each test and the server list is emptied after it.
class OrbentaAutomacao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        OrbentaAutomacaoParametros::Registrar(GetParamManager());
        // At one unit a second a frame count is a number of seconds, so the times in these tests
        // can be read directly: 200 is 3:20. The one test that switches to 30 units relies on
        // TearDown to restore this even when it stops early.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
    }
    void TearDown() override
    {
        // An empty list means no library server. Tests that expect that state, such as the export
        // without a library, depend on the previous test not leaving its servers here.
        GetParamManager().SetParamValue(OrbentaAutomacaoParametros::Servidores, QString());
        TTimeFormat::DefinirUnidadesPorSegundo(1);
    }
    // The stored server list: the test's Firebird as the audio library, plus `outros`.
    void servidoresComBiblioteca(int portaBiblioteca = 0, const QString &outros = {})
    {
        // With false the list starts empty. The default argument, used at the end of the settings
        // page test, loads the stored list instead, and the server added here would then join
        // whatever was stored before.
        TServidoresAutomacao l(false);
        TServidorAutomacao &s = l.Add();
        s = servidorDoTeste(portaBiblioteca);
        s.BibliotecaAudio = true;
        // The extra servers are appended as raw text after ToString, whose output already ends
        // with CR. So `outros` must be in the stored form itself: fields separated by LF and each
        // server closed by CR.
        GetParamManager().SetParamValue(OrbentaAutomacaoParametros::Servidores, l.ToString() + outros);
    }

    // Port 0 means the running test server with its own address. Any other port gives an address
    // on this machine at that port with the same user and password; with a port from PortaLivre
    // the tests get a server that does not answer.
    TServidorAutomacao servidorDoTeste(int porta = 0) const
    {
        TServidorAutomacao s;
        s.SetNome(porta ? QStringLiteral("127.0.0.1/%1").arg(porta) : Firebird().Endereco());
        s.Usuario = Firebird().Usuario();
        s.Senha = Firebird().Senha();
        return s;
    }
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body; inside a helper it would leave only the helper. The last line has no semicolon
// because the caller writes it.
#define FIREBIRD_OU_PULAR()                                                                                            \
    if (!Firebird().Iniciar())                                                                                         \
    GTEST_SKIP() << "Firebird não pôde iniciar: " << Firebird().Motivo().toStdString()

// Covers parsing and writing of one server and of the whole list. No connection is made, so it
// runs without Firebird.
TEST_F(OrbentaAutomacao, AddressGivesTheDatabaseParameterAndTheListKeepsItsTextForm)
{
    // Each row is an address followed by the four values expected from it. A port that is missing,
    // empty or not a number becomes 0, and a port of 0 is left out of both the database parameter
    // and the name: "ar1/abc" gives "ar1:Automacao", not "ar1/0:Automacao".
    const struct
    {
        const char *endereco;
        const char *nome;
        int porta;
        const char *banco;
        const char *nomeEPorta;
    } casos[] = {
        {"ar1/3051", "ar1", 3051, "ar1/3051:Automacao", "ar1/3051"},
        {"ar1", "ar1", 0, "ar1:Automacao", "ar1"},
        {"ar1/abc", "ar1", 0, "ar1:Automacao", "ar1"},
        {"ar1/", "ar1", 0, "ar1:Automacao", "ar1"},
    };
    for (const auto &c : casos) {
        TServidorAutomacao s;
        s.SetNome(QString::fromUtf8(c.endereco));
        EXPECT_EQ(s.Nome(), QString::fromUtf8(c.nome)) << c.endereco;
        EXPECT_EQ(s.Porta(), c.porta) << c.endereco;
        EXPECT_EQ(s.BancoDeDados(), QString::fromUtf8(c.banco)) << c.endereco;
        EXPECT_EQ(s.NomeEPorta(), QString::fromUtf8(c.nomeEPorta)) << c.endereco;
    }

    // A stored list with an empty piece between two CRs reads as two servers; missing fields
    // read empty, an unreadable flag as false.
    TServidoresAutomacao lista(false);
    // CR splits this text into five pieces: the first server, an empty one, one of two spaces, the
    // second server and the empty rest after the last CR. Only the two pieces with an address
    // become servers. The second has two of its four fields.
    lista.FromString(QStringLiteral("ar1/3051\nsysdba\nsegredo\nTrue\r\r  \rar2\nop\r"));
    ASSERT_EQ(lista.Itens.size(), 2u);
    EXPECT_EQ(lista.Itens[0]->Porta(), 3051);
    EXPECT_EQ(lista.Itens[0]->Senha, QStringLiteral("segredo"));
    EXPECT_TRUE(lista.Itens[0]->BibliotecaAudio);
    EXPECT_EQ(lista.Itens[0]->Identificacao(), QStringLiteral("ar1 (Biblioteca de Áudio)"));
    EXPECT_EQ(lista.Itens[1]->Usuario, QStringLiteral("op"));
    EXPECT_TRUE(lista.Itens[1]->Senha.isEmpty());
    EXPECT_FALSE(lista.Itens[1]->BibliotecaAudio);
    // The result is a pointer to the list's own item, not a copy, so it is valid only while the
    // list keeps that item.
    EXPECT_EQ(lista.ServidorBibliotecaAudio(), lista.Itens[0].get());

    // Text form byte for byte; a server without address is not stored.
    lista.Add();
    // Add also selects the new server: with two servers read, the third has index 2. It has no
    // address yet, so the text form checked next still holds two servers.
    EXPECT_EQ(lista.SelecionadoIndex, 2);
    // Writing fills in what was missing on reading. The second server came in as "ar2\nop" and
    // goes out with all four fields, an empty password and the flag as False. The blank pieces are
    // gone.
    EXPECT_EQ(lista.ToString(), QStringLiteral("ar1/3051\nsysdba\nsegredo\nTrue\rar2\nop\n\nFalse\r"));

    // A password holding CR or LF (or starting with the escape mark) survives the separators.
    const QString senhas[] = {QStringLiteral("a\rb"), QStringLiteral("linha1\nlinha2\r\n"), QStringLiteral("\x1b%41"),
                              QStringLiteral("100% ok")};
    // CR ends a server and LF ends a field, so an unescaped password "a\rb" would be cut and its
    // rest read as another server. The third password begins with the escape mark itself and must
    // come back as its four characters, not as something decoded.
    for (const QString &senha : senhas) {
        TServidoresAutomacao l(false);
        TServidorAutomacao &s = l.Add();
        s.SetNome(QStringLiteral("ar9"));
        s.Usuario = QStringLiteral("u\nv");
        s.Senha = senha;
        TServidoresAutomacao lida(false);
        lida.FromString(l.ToString());
        ASSERT_EQ(lida.Itens.size(), 1u);
        EXPECT_EQ(lida.Itens[0]->Senha, senha);
        EXPECT_EQ(lida.Itens[0]->Usuario, QStringLiteral("u\nv"));
    }
    // A plain password is stored as it is (lists written before keep reading the same).
    TServidorAutomacao simples;
    simples.SetNome(QStringLiteral("x"));
    simples.Senha = QStringLiteral("100% ok");
    // A single server's text has no CR at its end; the list adds it as the separator. The percent
    // sign alone does not trigger escaping.
    EXPECT_EQ(simples.ToString(), QStringLiteral("x\n\n100% ok\nFalse"));
}

// Checks how the settings are registered, not their stored values. The server list holds passwords
// and the token gives access, so both must be marked for encryption.
TEST_F(OrbentaAutomacao, ServerListIsASecretSettingAndTheLibraryServerIsRequired)
{
    TParamManager &m = GetParamManager();
    EXPECT_EQ(m.ParamByName(OrbentaAutomacaoParametros::Servidores).Encryption(), peEncryptionOn);
    EXPECT_EQ(m.ParamByName(OrbentaAutomacaoParametros::AccessToken).Encryption(), peEncryptionOn);
    // Without a stored choice, network breaks end with a STOP line and local breaks do not.
    // Changing a default changes the playlists of stations that never set the option.
    EXPECT_EQ(m.ParamByName(OrbentaAutomacaoParametros::StopNoFinalBreakRede).DefaultValue().toBool(), true);
    EXPECT_EQ(m.ParamByName(OrbentaAutomacaoParametros::StopNoFinalBreakLocal).DefaultValue().toBool(), false);
}

// Runs against the real driver because the error texts, the column character set and the binding
// of values are what is being checked.
TEST_F(OrbentaAutomacao, ConnectionTestAgainstARealFirebird)
{
    FIREBIRD_OU_PULAR();
    TServidorAutomacao s = servidorDoTeste();
    TConexaoAutomacao c;
    // The connection argument is optional. When one is passed it is configured and opened for the
    // test and must come back closed, or every press of a test button would leave a connection
    // open.
    EXPECT_TRUE(s.TestarConexao(&c));
    EXPECT_FALSE(c.Conectado()); // closed again
    EXPECT_TRUE(s.TestarConexao());
    // A wrong password and a server that is down: the driver's error reaches the caller.
    TServidorAutomacao errada = servidorDoTeste();
    errada.Senha = QStringLiteral("errada");
    EXPECT_THROW(errada.TestarConexao(), EExpectedError);
    EXPECT_THROW(servidorDoTeste(TFirebirdTeste::PortaLivre()).TestarConexao(), EExpectedError);

    // Bound values only; text goes through the databases' WIN1252 columns unharmed.
    s.ConfigurarConexao(c);
    // Nothing here calls Abrir: the connection is configured but was closed by the test above, and
    // opening it is left to the helper's calls.
    TSQLConnectionHelper h(c);
    // ExecuteNonQuery returns the number of rows affected, hence 1 here and again for the DELETE
    // below. The apostrophe in the performer would end the literal early if the value were pasted
    // into the SQL.
    EXPECT_EQ(
        h.ExecuteNonQuery(
            QStringLiteral(
                "INSERT INTO ARQUIVO (ARQUIVO_ID, CATEGORIA, ARTISTA_CLIENTE, TITULO, LOCAL, CODIGO,"
                " DURACAO, INTRODUCAO, EOM, ULTIMA_MODIFICACAO_ARQUIVO) VALUES (?, ?, ?, ?, ?, ?, 1000, 0, 0,"
                " CURRENT_TIMESTAMP)"),
            {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("Teste"), QStringLiteral("O'Brien"),
             QStringLiteral("Canção"), QStringLiteral("C:\\a.mp3"), QStringLiteral("TESTE-1")}),
        1);
    // The title has two accented letters. It takes 6 bytes in WIN1252 but would take 8 in UTF-8,
    // so the byte count that follows tells the two apart even when the text itself reads back
    // correctly.
    EXPECT_EQ(
        h.ExecuteScalar(QStringLiteral("SELECT TITULO FROM ARQUIVO WHERE CODIGO = ?"), {QStringLiteral("TESTE-1")})
            .toString(),
        QStringLiteral("Canção"));
    // One byte a character: the column keeps WIN1252.
    EXPECT_EQ(h.ExecuteScalar(QStringLiteral("SELECT OCTET_LENGTH(TITULO) FROM ARQUIVO WHERE CODIGO = ?"),
                              {QStringLiteral("TESTE-1")})
                  .toInt(),
              6);
    // This must run while the TESTE-1 row is still there. Pasted into the SQL, the condition 1=1
    // would match that row and return its title; as a bound value it is a code that no row has,
    // and the scalar is an invalid QVariant.
    EXPECT_FALSE(
        h.ExecuteScalar(QStringLiteral("SELECT TITULO FROM ARQUIVO WHERE CODIGO = ?"), {QStringLiteral("' OR 1=1 --")})
            .isValid());
    EXPECT_EQ(h.ExecuteNonQuery(QStringLiteral("DELETE FROM ARQUIVO WHERE CODIGO = ?"), {QStringLiteral("TESTE-1")}),
              1);
    EXPECT_TRUE(h.GetServerDateTime().toDateTime().isValid());
    // A generator name is an identifier and cannot be a bound parameter, so the helper has to
    // check the name itself. The exception type shows that: EValidationError, not the
    // EExpectedError that carries a driver error, as for the missing table below.
    EXPECT_THROW(h.GetGeneratorValue(QStringLiteral("X; DROP TABLE LOG")), EValidationError);
    EXPECT_THROW(h.ExecuteQuery(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE")), EExpectedError);
}

// A connection opened unconfigured takes "db.ini"; every open one counts in "Conexões BD"; a
// database exists when its file is there or it opens, and not when Firebird cannot open its file.
TEST_F(OrbentaAutomacao, DbIniTheConnectionCounterAndTheDatabaseCheck)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("db.ini"));
    // Replaces the whole file on each call. The QFile closes when the lambda ends, so the text is
    // on disk before it is read. ASSERT_TRUE returns only from the lambda, so the test goes on
    // after a failure here.
    const auto escrever = [&ini](const QByteArray &texto) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    TConexaoAutomacao c;
    // Turns the outcome of reading the file into a text: the error message, or an empty string
    // when the configuration was accepted. Exceptions of other types pass through and fail the
    // test.
    const auto mensagem = [&c, &ini] {
        try {
            c.ConfigurarDoArquivo(ini);
        } catch (const EExpectedError &e) {
            return e.message();
        }
        return QString();
    };
    // The order of these steps matters: the first call needs a folder where db.ini has not been
    // written yet. Then each text leaves out just one of the two required keys, so each message is
    // tied to its own key.
    EXPECT_EQ(mensagem(), QStringLiteral("Arquivo de configuração de banco não encontrado!"));
    escrever("[Dados]\nDriverName=DevartFirebird\n");
    EXPECT_EQ(mensagem(), QStringLiteral("Parâmetro de conexão (Database) não informado!"));
    escrever("[Dados]\nDatabase=x:Automacao\n");
    EXPECT_EQ(mensagem(), QStringLiteral("Parâmetro de conexão (DriverName) não informado!"));
    // A database file this workstation sees: it exists without a connection.
    const QString arquivo = dir.filePath(QStringLiteral("AUTOMACAO.FDB"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. An empty file is enough because only its presence is checked, not its
    // contents.
    QFile(arquivo).open(QIODevice::WriteOnly);
    escrever("[Dados]\nDriverName=DevartFirebird\nDatabase=servidor:" + arquivo.toUtf8() + "\n");
    EXPECT_EQ(mensagem(), QString());
    // The parameter keeps the host in front of the path, while the existence check has to look for
    // the path alone. Nothing connects to the host "servidor", as Conectado shows.
    EXPECT_EQ(c.Parametro(), QStringLiteral("servidor:") + arquivo);
    EXPECT_TRUE(c.BancoExiste());
    EXPECT_FALSE(c.Conectado());

    FIREBIRD_OU_PULAR();
    const TServidorAutomacao s = servidorDoTeste();
    escrever("[Dados]\nDriverName=DevartFirebird\nDatabase=" + s.BancoDeDados().toUtf8()
             + "\nUser_Name=" + s.Usuario.toUtf8() + "\nPassword=" + s.Senha.toUtf8() + "\n");
    TConexaoAutomacao porArquivo;
    porArquivo.ConfigurarDoArquivo(ini);
    // The counter is static and covers the whole process, so the test compares it with a starting
    // value instead of assuming zero.
    const int antes = TConexaoAutomacao::ConexoesAbertas();
    EXPECT_TRUE(porArquivo.BancoExiste()); // opened and closed again
    porArquivo.Abrir();
    EXPECT_EQ(TConexaoAutomacao::ConexoesAbertas(), antes + 1);
    porArquivo.Fechar();
    EXPECT_EQ(TConexaoAutomacao::ConexoesAbertas(), antes);
    // A database file Firebird does not find.
    TServidorAutomacao ausente = s;
    TConexaoAutomacao nenhum;
    ausente.ConfigurarConexao(nenhum);
    // Replaces the database name after the connection was configured, keeping the server, user and
    // password valid. The only thing wrong is then the file, so a false result cannot come from a
    // refused login.
    nenhum.Database().setDatabaseName(s.NomeEPorta() + QStringLiteral(":/nao/existe/AUTOMACAO.FDB"));
    EXPECT_FALSE(nenhum.BancoExiste());
    // BancoExiste answers false here instead of throwing, and the failed opening must not stay in
    // the counter.
    EXPECT_EQ(TConexaoAutomacao::ConexoesAbertas(), antes);
}

namespace orbentaautomacaoteste {

// The time of day as frames in the current units per second: at one unit a second 10:05:00 is
// 36300. Call it after the units are set, since a value worked out before does not follow a
// change.
std::int64_t pgmHora(int h, int m, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// A day built item by item in airing order: songs and other music items of an hour, and
// commercial breaks (each with a music break entry of its hour, as the loader makes them).
struct TDiaTeste
{
    // Declared before `prog` on purpose: members are built in this order and destroyed in reverse,
    // so the environment is there before the programme made from it and outlasts it.
    TProgComAmbiente ambiente;
    std::unique_ptr<TProgramacao> prog;
    // One counter for the whole day, not one per hour. Items get rising positions in the order of
    // the calls, so a test must add them in airing order.
    int posicao = 0;

    TDiaTeste()
    {
        // A fixed clock, 17 days before the programme's date, keeps the results independent of the
        // day on which the tests run.
        ambiente.Agora = [] { return QDateTime(QDate(2026, 12, 1), QTime(0, 0)); };
        prog = std::make_unique<TProgramacao>(ambiente);
        prog->SetData(QDate(2026, 12, 18));
    }
    // The callers pass objects made with new and delete none of them; the musical item built here
    // takes the pointer. So an object must not be on the stack nor be added twice.
    void item(int hora, TObservavel *i)
    {
        prog->Musical().Items.push_back(std::make_unique<TItemMus>(hora, ++posicao, i));
    }
    void musica(int hora, const QString &arquivo, const QString &nome, const QString &interprete, int segundos)
    {
        auto *m = new TMusica;
        m->FArquivo = arquivo;
        m->FNome = nome;
        m->FInterprete = interprete;
        m->FTempo = TTimeFormat::FramesPorSegundo() * segundos;
        item(hora, m);
    }
    // An insertion with a file is a recorded spot; one without a file is written with "*" as its
    // code. The material id of a live reading ends up in the fifth field of its line and later
    // names its testimonial file.
    struct TIns
    {
        const char *arquivo;
        const char *descricao;
        const char *cliente;
        int segundos;
        bool aoVivo = false;
        const char *material = "";
    };
    // A break is entered twice: in the commercial part with its insertions, and in the musical
    // part as a marker that places it among the songs. Both use the same pgmHora value, so they
    // agree on the time.
    void intervalo(int h, int m, int s, bool rede, std::initializer_list<TIns> insercoes)
    {
        auto bk = std::make_unique<TBreakCom>(prog->Data(), pgmHora(h, m, s), ambiente);
        bk->SetRede(rede);
        // A limit of one hour is far above the longest break used here, which has 120 seconds, so
        // the limit does not get in the way of the insertions.
        bk->SetTempoMax(TTimeFormat::FramesPorHora());
        for (const TIns &x : insercoes) {
            auto *i = new TInsercao;
            i->Arquivo = QString::fromUtf8(x.arquivo);
            i->MaterialDescricao = QString::fromUtf8(x.descricao);
            i->Titulo = i->MaterialDescricao;
            i->ClienteNome = QString::fromUtf8(x.cliente);
            i->Tempo = TTimeFormat::FramesPorSegundo() * x.segundos;
            i->AoVivo = x.aoVivo;
            i->MaterialID = QString::fromUtf8(x.material);
            bk->AdicionarInsercao(i, -1);
        }
        // After the move `bk` is null, which is why the marker below takes its time from the
        // arguments and not from the break.
        prog->Comercial().AdicionarBreak(std::move(bk));
        item(h, new TBreakMus(pgmHora(h, m, s)));
    }
    // Merges the day and then generates, in that order. The merge belongs to this helper, so a
    // test that exports without it has to call Mesclar itself. The four switches are on by
    // default.
    QStringList gerar(bool comercial = true, bool musical = true, bool stopLocal = true, bool stopRede = true)
    {
        prog->Mesclar();
        TOrbentaAutomacaoGerador g;
        g.ExportarComercial = comercial;
        g.ExportarMusical = musical;
        g.StopNoFinalBreakLocal = stopLocal;
        g.StopNoFinalBreakRede = stopRede;
        // The list starts with a line of junk. No expected result contains it, so each comparison
        // also checks that Gerar clears the list it is given instead of appending to it.
        QStringList linhas{QStringLiteral("lixo de antes")};
        g.Gerar(*prog, linhas);
        return linhas;
    }
};

} // namespace orbentaautomacaoteste

// Follows the running time of the playlist. Songs advance it by their length, while breaks,
// synchronisms and the start of an hour set it to their own time.
TEST_F(OrbentaAutomacao, PlaylistTimesFollowSongsBreaksAndHours)
{
    {
        // Two songs of 3:20 before a break at 10:05:00: the running time 10:06:40 passed the
        // break, which keeps its own time. Quotes leave fields 3 and 4, not field 2.
        TDiaTeste d;
        d.musica(10, QStringLiteral("0001"), QStringLiteral("Canção \"um\""), QStringLiteral("Elis \"R\""), 200);
        d.musica(10, QString(), QStringLiteral("Dois"), QStringLiteral("X"), 200);
        d.intervalo(10, 5, 0, false,
                    {{"spot\"1", "Pão \"quente\"", "Padaria", 30}, {"", "Leitura", "Loja", 20, true, "{0A1B-2C}"}});
        // Trace: the first song starts at 10:00:00 and lasts 200 s, so the second starts at
        // 10:03:20. The break begins at 10:05:00, its spot of 30 s puts the reading at 10:05:30,
        // and the reading's 20 s put STOP at 10:05:50. The quotation mark inside "spot\"1" is kept
        // because the code must match the file's.
        EXPECT_EQ(d.gerar(), (QStringList{
                                 QStringLiteral("10:00:00,\"0001\",\"Canção um\",\"Elis R\",\"\",\"M\""),
                                 QStringLiteral("10:03:20,\"*\",\"Dois\",\"X\",\"\",\"M\""),
                                 QStringLiteral("10:05:00,\"$\",\"Break 10:05\",\"\",\"\",\"C\""),
                                 QStringLiteral("10:05:00,\"spot\"1\",\"Pão quente\",\"Padaria\",\"\",\"C\""),
                                 QStringLiteral("10:05:30,\"*\",\"Leitura\",\"Loja\",\"{0A1B-2C}\",\"C\""),
                                 QStringLiteral("10:05:50,\"#\",\"STOP\",\"\",\"\",\"C\""),
                             }));
    }
    {
        // A song of 6 minutes, a second song, a break at 10:05:00: the second song is moved back
        // to one second before the break; a synchronism sets the time.
        TDiaTeste d;
        d.musica(10, QStringLiteral("A"), QStringLiteral("Longa"), QStringLiteral("P"), 360);
        d.musica(10, QStringLiteral("B"), QStringLiteral("Segunda"), QStringLiteral("P"), 60);
        d.intervalo(10, 5, 0, false, {});
        auto *sinc = new TSincronismoExato;
        // The song after the synchronism must start at 10:30:00, not go on from the break at
        // 10:05:00.
        sinc->Horario = TTempo(QStringLiteral("10:30:00"));
        d.item(10, sinc);
        d.musica(10, QStringLiteral("C"), QStringLiteral("Depois"), QStringLiteral("P"), 60);
        auto *k = new TComentario;
        d.item(11, k);
        // The break has no insertions, so it gives its own line and no STOP although both STOP
        // switches are on. The last song would end at 10:31:00, but the comment belongs to hour 11
        // and starts at 11:00:00. A comment without text is written with a placeholder.
        EXPECT_EQ(d.gerar(), (QStringList{
                                 QStringLiteral("10:00:00,\"A\",\"Longa\",\"P\",\"\",\"M\""),
                                 QStringLiteral("10:04:59,\"B\",\"Segunda\",\"P\",\"\",\"M\""),
                                 QStringLiteral("10:05:00,\"$\",\"Break 10:05\",\"\",\"\",\"C\""),
                                 QStringLiteral("10:30:00,\"=\",\"\",\"\",\"\",\"C\""),
                                 QStringLiteral("10:30:00,\"C\",\"Depois\",\"P\",\"\",\"M\""),
                                 QStringLiteral("11:00:00,\"*\",\"<< Nenhum Comentário >>\",\"\",\"\",\"M\""),
                             }));
    }
}

TEST_F(OrbentaAutomacao, PlaylistBreakLinesByKindAndSwitches)
{
    // Builds a fresh day for each call. gerar merges the day it works on, so reusing one would run
    // the merge again on a day already merged.
    const auto dia = [] {
        auto d = std::make_unique<TDiaTeste>();
        d->intervalo(11, 0, 0, true, {{"R1", "Rede 1", "Cli", 30}, {"R2", "Rede 2", "Cli", 15}});
        d->intervalo(12, 0, 0, false, {{"", "Ao vivo", "Loja", 60, true, "{M-1}"}});
        d->intervalo(23, 59, 0, false, {{"N1", "Noite", "C", 40}, {"N2", "Noite", "C", 40}, {"N3", "Noite", "C", 40}});
        return d;
    };
    // A network break with recorded insertions: close channel, insertions, open channel, STOP.
    // A break of live readings only: no channel or STOP lines. Past midnight: 23:59:59.
    EXPECT_EQ(dia()->gerar(true, true, true, true),
              (QStringList{
                  // A network break is marked with the pound sign and a local one with the dollar
                  // sign. The two network spots last 30 and 15 s, so the channel opens again at
                  // 11:00:45. In the last break the third spot would start at 00:00:20 of the next
                  // day; it and the STOP after it are held at 23:59:59, so times never run
                  // backwards in the file.
                  QStringLiteral("11:00:00,\"£\",\"Break 11:00 (Rede)\",\"\",\"\",\"C\""),
                  QStringLiteral("11:00:00,\"}\",\"Fechar Canal da Rede\",\"\",\"\",\"C\""),
                  QStringLiteral("11:00:00,\"R1\",\"Rede 1\",\"Cli\",\"\",\"C\""),
                  QStringLiteral("11:00:30,\"R2\",\"Rede 2\",\"Cli\",\"\",\"C\""),
                  QStringLiteral("11:00:45,\"{\",\"Abrir Canal da Rede\",\"\",\"\",\"C\""),
                  QStringLiteral("11:00:45,\"#\",\"STOP\",\"\",\"\",\"C\""),
                  QStringLiteral("12:00:00,\"$\",\"Break 12:00\",\"\",\"\",\"C\""),
                  QStringLiteral("12:00:00,\"*\",\"Ao vivo\",\"Loja\",\"{M-1}\",\"C\""),
                  QStringLiteral("23:59:00,\"$\",\"Break 23:59\",\"\",\"\",\"C\""),
                  QStringLiteral("23:59:00,\"N1\",\"Noite\",\"C\",\"\",\"C\""),
                  QStringLiteral("23:59:40,\"N2\",\"Noite\",\"C\",\"\",\"C\""),
                  QStringLiteral("23:59:59,\"N3\",\"Noite\",\"C\",\"\",\"C\""),
                  QStringLiteral("23:59:59,\"#\",\"STOP\",\"\",\"\",\"C\""),
              }));
    // STOP switches off: the channel lines stay.
    const QStringList semStop = dia()->gerar(true, true, false, false);
    // The lines are joined into one text so that one search covers all of them. Without STOP the
    // line that opens the channel must still come at 11:00:45, or the station would stay off the
    // network.
    EXPECT_FALSE(semStop.join(u'\n').contains(QStringLiteral("STOP")));
    EXPECT_TRUE(semStop.contains(QStringLiteral("11:00:45,\"{\",\"Abrir Canal da Rede\",\"\",\"\",\"C\"")));
    // Commercial switch off: the break lines are still written, insertion lines are not.
    EXPECT_EQ(dia()->gerar(false, true),
              (QStringList{QStringLiteral("11:00:00,\"£\",\"Break 11:00 (Rede)\",\"\",\"\",\"C\""),
                           QStringLiteral("12:00:00,\"$\",\"Break 12:00\",\"\",\"\",\"C\""),
                           QStringLiteral("23:59:00,\"$\",\"Break 23:59\",\"\",\"\",\"C\"")}));
}

// Runs the whole export for one day into two folders and compares the files byte by byte, since
// another program reads them. No Firebird is needed, as there is no library server.
TEST_F(OrbentaAutomacao, ExportWritesThePlaylistAndTheTestimonialsWithoutALibraryServer)
{
    QTemporaryDir pastas;
    TParamManager &m = GetParamManager();
    // The setting holds several folders separated by commas. Each one gets the complete export,
    // which the loop over "a" and "b" checks further down.
    m.SetParamValue(OrbentaAutomacaoParametros::CaminhoExportacao,
                    pastas.filePath(QStringLiteral("a")) + u',' + pastas.filePath(QStringLiteral("b")));
    m.SetParamValue(OrbentaAutomacaoParametros::ExportarComercial, true);
    m.SetParamValue(OrbentaAutomacaoParametros::ExportarMusical, true);
    QDir(pastas.path()).mkpath(QStringLiteral("a"));
    QDir(pastas.path()).mkpath(QStringLiteral("b"));
    TDiaTeste d;
    d.musica(9, QStringLiteral("0001"), QStringLiteral("Canção"), QStringLiteral("Elis"), 200);
    // The first and the third reading share a material. The playlist must still list three
    // readings, while the texts are asked for only two ids.
    d.intervalo(9, 30, 0, false,
                {{"", "Leitura", "Padaria", 30, true, "{0F8FAD5B-D9CB-469F-A165-70867728950E}"},
                 {"", "Sem texto", "Loja", 30, true, "{11111111-2222-3333-4444-555555555555}"},
                 {"", "Outra vez", "Padaria", 30, true, "{0F8FAD5B-D9CB-469F-A165-70867728950E}"}});
    d.prog->Mesclar();
    // Created without an audio-library server: the export runs, the check is logged as skipped.
    TOrbentaAutomacaoExportacao exp;
    // The flag is already settled when the constructor returns, so the server list has to be in
    // place before the export object is created.
    EXPECT_FALSE(exp.PossuiBibliotecaAudio);
    exp.SetProg(d.prog.get());
    // These callbacks cut the export off from the rest of the system. The first changes nothing,
    // so the day exported is the one built above; the second never blocks; the third drops the
    // log, which the test reads from exp.Log instead.
    exp.ProgramarCalhaus = [](TProgramacao &) {};
    exp.BloquearSemMusical = [] { return false; };
    exp.GravarLog = [](const QDate &, const QString &) {};
    QStringList pedidos;
    // The second text returned holds only spaces and a line break. It must be treated as missing,
    // not written as it is.
    exp.CarregarTextos = [&pedidos](const QStringList &ids) {
        pedidos = ids;
        return std::vector<TTextoTestemunhal>{
            {QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), QStringLiteral("Padaria"),
             QStringLiteral("Leitura"), QStringLiteral("Pão quentinho às 6h")},
            {QStringLiteral("{11111111-2222-3333-4444-555555555555}"), QStringLiteral("Loja"),
             QStringLiteral("Sem texto"), QStringLiteral("  \r\n")}};
    };
    exp.Executar();
    const QStringList &log = exp.Log;
    EXPECT_TRUE(log.contains(QStringLiteral("Servidor de Biblioteca de Áudio não está configurado.")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Existência dos arquivos no automação não será verificada.")));
    EXPECT_EQ(pedidos.size(), 2); // each material once
    for (const char *p : {"a", "b"}) {
        const QString pasta = pastas.filePath(QString::fromLatin1(p));
        // The file name is the programme's date as year, month and day. The testimonials of the
        // same day go into a folder of that name beside it, which nothing in this test creates.
        QFile pgm(pasta + QStringLiteral("/20261218.pgm"));
        ASSERT_TRUE(pgm.open(QIODevice::ReadOnly)) << p << log.join(u'\n').toStdString();
        // The file is WIN1252 with CR LF after every line, the last included. The break has only
        // live readings, so there is no STOP line. When editing the text, note that a hex escape
        // takes in all hex digits that follow it: "\xe3o" ends before the o, but a letter from a
        // to f there would become part of the escape.
        EXPECT_EQ(pgm.readAll(),
                  QByteArray(
                      "09:00:00,\"0001\",\"Can\xe7\xe3o\",\"Elis\",\"\",\"M\"\r\n"
                      "09:30:00,\"$\",\"Break 09:30\",\"\",\"\",\"C\"\r\n"
                      "09:30:00,\"*\",\"Leitura\",\"Padaria\",\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\",\"C\"\r\n"
                      "09:30:30,\"*\",\"Sem texto\",\"Loja\",\"{11111111-2222-3333-4444-555555555555}\",\"C\"\r\n"
                      "09:31:00,\"*\",\"Outra vez\",\"Padaria\",\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\",\"C\"\r\n"));
        // The testimonial's file name is the material id without braces and hyphens, and it has no
        // extension.
        QFile texto(pasta + QStringLiteral("/20261218/0F8FAD5BD9CB469FA16570867728950E"));
        ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
        // A real text is written in WIN1252 without a mark at the start. The notice for a blank
        // text, checked next, is UTF-8 with a byte order mark, so the two kinds of file differ in
        // encoding.
        EXPECT_EQ(texto.readAll(), TWin1252Codec::encode(QStringLiteral("Pão quentinho às 6h")));
        QFile vazio(pasta + QStringLiteral("/20261218/11111111222233334444555555555555"));
        ASSERT_TRUE(vazio.open(QIODevice::ReadOnly));
        EXPECT_EQ(vazio.readAll(),
                  QByteArray("\xEF\xBB\xBF") + QStringLiteral("<<< TEXTO NÃO CADASTRADO >>>").toUtf8());
    }
    // The blank text is listed once, not once per folder.
    EXPECT_EQ(log.count(QStringLiteral("Testemunhais com texto vazio:")), 1);
    // The entry names the client and the description, so the user can find the material whose text
    // is missing.
    EXPECT_EQ(log.count(QStringLiteral(" - Loja / Sem texto")), 1);
    EXPECT_TRUE(log.contains(LinhaExportacaoConcluida)) << log.join(u'\n').toStdString();

    // A testimonial that cannot be written is logged; the others are written.
    QTemporaryDir outra;
    // A folder with the name of the testimonial's file makes the file impossible to open for
    // writing. The subfolder inside keeps it from being removed as an empty folder.
    QDir(outra.path()).mkpath(QStringLiteral("x/11111111222233334444555555555555/bloqueio"));
    TExportadorTestemunhais t;
    QStringList linhas;
    t.OnLog = [&linhas](const QString &l) { linhas << l; };
    // The text that fails comes first, so the second file existing proves that the loop goes on
    // after an error. Here the folder is passed directly, without the folder of the date.
    t.Exportar({{QStringLiteral("{11111111-2222-3333-4444-555555555555}"), QStringLiteral("L"), QStringLiteral("D"),
                 QStringLiteral("oi")},
                {QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), QStringLiteral("L"), QStringLiteral("D"),
                 QStringLiteral("olá")}},
               outra.filePath(QStringLiteral("x")));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Erro ao salvar testemunhal: ")));
    EXPECT_TRUE(QFile::exists(outra.filePath(QStringLiteral("x/0F8FAD5BD9CB469FA16570867728950E"))));
}

namespace orbentaautomacaoteste {

// Library rows: code, category, performer, title, length in ms, inactive.
void bibliotecaInserir(TConexaoAutomacao &c, const QString &codigo, const QString &categoria, const QString &artista,
                       const QString &titulo, int duracaoMs, bool inativo = false)
{
    // The key is a GUID reduced to its 32 digits. An active row needs NULL as its inactive date,
    // and a QVariant built from the date type alone is a null that still tells the driver the
    // column's type. The path made from the code is the one the player test later maps to a
    // mounted folder.
    TSQLConnectionHelper(c).ExecuteNonQuery(
        QStringLiteral(
            "INSERT INTO ARQUIVO (ARQUIVO_ID, CATEGORIA, ARTISTA_CLIENTE, TITULO, LOCAL, CODIGO, DURACAO, INTRODUCAO, "
            "EOM,"
            " ULTIMA_MODIFICACAO_ARQUIVO, INATIVO_DESDE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, CURRENT_TIMESTAMP, ?)"),
        {Guid::strip(Guid::create()), categoria, artista, titulo,
         QStringLiteral("C:\\Audio\\") + codigo + QStringLiteral(".mp3"), codigo, duracaoMs,
         inativo ? QVariant(QDateTime::currentDateTime()) : QVariant(QMetaType(QMetaType::QDateTime))});
}

// Walks the dataset to its end, so the current row is lost and must be looked up again before it
// is used. A closed dataset and one without rows both give an empty list; a test that needs the
// difference checks Active.
QStringList bibliotecaCodigos(TDmArquivo &dm)
{
    QStringList codigos;
    if (dm.cdsArquivo.Active())
        for (dm.cdsArquivo.First(); !dm.cdsArquivo.Eof(); dm.cdsArquivo.Next())
            codigos << dm.cdsArquivo.FieldByName(QStringLiteral("CODIGO")).AsString();
    return codigos;
}

} // namespace orbentaautomacaoteste

// Adds a known library of five rows to the base fixture. The rows are chosen for the searches: two
// songs share a title, one song is inactive, one title has an apostrophe and one code is in lower
// case.
class OrbentaAutomacaoBiblioteca : public OrbentaAutomacao
{
protected:
    void SetUp() override
    {
        OrbentaAutomacao::SetUp();
        // Without a server the rows are left out and SetUp just returns. It does not skip the
        // test, so each test of this fixture has to begin with FIREBIRD_OU_PULAR.
        if (!Firebird().Iniciar())
            return;
        servidorDoTeste().ConfigurarConexao(conexao);
        // The database outlives each test, so rows from earlier tests are removed first; the
        // counts and lists below assume just these five.
        TSQLConnectionHelper(conexao).ExecuteNonQuery(QStringLiteral("DELETE FROM ARQUIVO"));
        bibliotecaInserir(conexao, QStringLiteral("0001"), QStringLiteral("Músicas"), QStringLiteral("Elis Regina"),
                          QStringLiteral("Águas de Março"), 200000);
        // The half second is there for the conversions: 185500 ms is 185 frames at one a second
        // but 5565 at 30.
        bibliotecaInserir(conexao, QStringLiteral("0002"), QStringLiteral("Músicas"), QStringLiteral("Tom Jobim"),
                          QStringLiteral("Águas de Março"), 185500);
        bibliotecaInserir(conexao, QStringLiteral("0003"), QStringLiteral("Músicas"), QStringLiteral("Elis Regina"),
                          QStringLiteral("Como Nossos Pais"), 270000, true);
        bibliotecaInserir(conexao, QStringLiteral("V-01"), QStringLiteral("Vinhetas"), QStringLiteral("Rádio"),
                          QStringLiteral("Elis O'Hara"), 5000);
        bibliotecaInserir(conexao, QStringLiteral("spot-y"), QStringLiteral("Comerciais"), QStringLiteral("Loja"),
                          QStringLiteral("Oferta"), 30000);
        // Closed again so that the tests start without an open connection of the fixture.
        conexao.Fechar();
    }
    TConexaoAutomacao conexao;
};

// Searches the five rows of the fixture by words, category and code, then updates and removes
// rows. The later steps depend on the row loaded by the search by code.
TEST_F(OrbentaAutomacaoBiblioteca, SearchFindsByWordsAndCategoryWithBoundValues)
{
    FIREBIRD_OU_PULAR();
    TDmArquivo dm;
    servidorDoTeste().ConfigurarConexao(dm.Conexao());
    // Every word must be in the performer, the title or the code, letter case ignored;
    // inactive rows never come; by performer and title.
    dm.CarregarBiblioteca(QStringLiteral("elis  águas"), QString(), 100);
    EXPECT_EQ(bibliotecaCodigos(dm), QStringList{QStringLiteral("0001")});
    // Three rows contain "elis", but 0003 is inactive. The other two come in the order of their
    // performers, Elis Regina before Rádio; V-01 matches by its title.
    dm.CarregarBiblioteca(QStringLiteral("elis"), QString(), 100);
    EXPECT_EQ(bibliotecaCodigos(dm), (QStringList{QStringLiteral("0001"), QStringLiteral("V-01")}));
    dm.CarregarBiblioteca(QStringLiteral("elis"), QStringLiteral("Vinhetas"), 100);
    EXPECT_EQ(bibliotecaCodigos(dm), QStringList{QStringLiteral("V-01")});
    // Two active songs are in this category, so a single row proves that the limit is applied.
    dm.CarregarBiblioteca(QString(), QStringLiteral("Músicas"), 1);
    EXPECT_EQ(bibliotecaCodigos(dm).size(), 1);
    // Quotes and SQL in the words are only text to look for.
    dm.CarregarBiblioteca(QStringLiteral("O'Hara"), QString(), 100);
    EXPECT_EQ(bibliotecaCodigos(dm), QStringList{QStringLiteral("V-01")});
    dm.CarregarBiblioteca(QStringLiteral("x') OR (1=1"), QString(), 100);
    EXPECT_TRUE(bibliotecaCodigos(dm).isEmpty());
    // After trimming, two letters and a blank category are not enough to search. The dataset is
    // left closed, not just empty, although "el" does occur in Elis Regina.
    dm.CarregarBiblioteca(QStringLiteral(" el "), QStringLiteral(" "), 100);
    EXPECT_FALSE(dm.cdsArquivo.Active());
    EXPECT_EQ(TDmArquivo::TextoDuracao(200000, 0), TTimeFormat::FramesToStringMMSS(200));
    EXPECT_EQ(dm.CarregarVersaoBanco(), 1);

    // Codes by the thousand: 2 500 codes in three lists, the active ones found.
    QStringList codigos;
    // Firebird 3 accepts at most 1500 values in one IN list, so the codes have to be split. The
    // two real codes are added last and fall into the third, partly filled list, which would be
    // missed if only full lists were queried.
    for (int i = 0; i < 2500; ++i)
        codigos << QStringLiteral("NAO-%1").arg(i);
    codigos << QStringLiteral("0002") << QStringLiteral("0003");
    dm.CarregarBibliotecaPorCodigo(codigos);
    EXPECT_EQ(bibliotecaCodigos(dm), QStringList{QStringLiteral("0002")});
    // Looks only among the rows loaded: 0001 is in the database but was not asked for, so it is
    // not found. The call also places the dataset on 0002, which the updates below work on.
    EXPECT_TRUE(dm.ProcurarItemNaBiblioteca(QStringLiteral("0002")));
    EXPECT_FALSE(dm.ProcurarItemNaBiblioteca(QStringLiteral("0001")));

    // Keeping the library in step: the EOM stays with an unchanged length and goes with a new
    // one; a row inactive for more than 20 days is removed.
    TSQLConnectionHelper h(dm.Conexao());
    // Writes the EOM straight into the table, so the checks that follow read what the data module
    // leaves in the database and not a value it had loaded.
    h.ExecuteNonQuery(QStringLiteral("UPDATE ARQUIVO SET EOM = 9000 WHERE CODIGO = '0002'"));
    const QString eom = QStringLiteral("SELECT EOM FROM ARQUIVO WHERE CODIGO = '0002'");
    dm.AtualizarArquivoComMesmoCodigo(185500, QDateTime::currentDateTime());
    EXPECT_EQ(h.ExecuteScalar(eom).toInt(), 9000);
    dm.AtualizarArquivoComMesmoCodigo(190000, QDateTime::currentDateTime());
    EXPECT_EQ(h.ExecuteScalar(eom).toInt(), 0);
    // Rows 0002 and 0003 are both inactive from today, so nothing is old enough to be removed.
    // Moving both dates back by 21 days passes the limit and removes the two.
    dm.MarcarRegistroComoInativo();
    EXPECT_EQ(dm.ExcluirArquivosInativos(), 0);
    h.ExecuteNonQuery(QStringLiteral(
        "UPDATE ARQUIVO SET INATIVO_DESDE = DATEADD(-21 DAY TO CURRENT_TIMESTAMP) WHERE CODIGO IN ('0002', '0003')"));
    EXPECT_EQ(dm.ExcluirArquivosInativos(), 2);
}

// Goes through the player's life: codes it must ignore, length, file path, metadata and the three
// kinds of failure. The units per second change on the way, and the same player must follow them.
TEST_F(OrbentaAutomacaoBiblioteca, PlayerMeasuresLocatesAndWritesMetadataBack)
{
    FIREBIRD_OU_PULAR();
    servidoresComBiblioteca();
    TOrbentaAutomacaoArquivoPlayer player;
    // Command codes and blank codes are never looked up.
    for (const char *codigo : {"#", "", "  ", "@", "{"}) {
        player.SetID(QString::fromUtf8(codigo));
        EXPECT_FALSE(player.Localizar()) << codigo;
        EXPECT_EQ(player.ObterDuracao(), 0) << codigo;
    }
    // Still closed, which proves that no query was sent for the codes above and that their length
    // of 0 did not come from a search.
    EXPECT_FALSE(player.DmArquivo().cdsArquivo.Active());
    player.SetID(QStringLiteral("0002"));
    // The part of a second that does not fill a frame is dropped: 185500 ms gives 185, not 186.
    EXPECT_EQ(player.ObterDuracao(), 185); // 185.5 s in frames at 1 a second
    EXPECT_FALSE(player.DmArquivo().Conexao().Conectado());
    {
        // The library server's share as this workstation mounts it.
        const QList<TMapeamento> tabela = TMapeamentoCaminhos::Tabela();
        // The row's path is C:\Audio\0002.mp3 on the server. The drive becomes the share C of the
        // server's address, without the port, and this entry maps that share to a local folder.
        // With an empty table there is no way to reach the file and the call throws.
        TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\127.0.0.1\\C"), QStringLiteral("/mnt/biblioteca")}});
        EXPECT_EQ(player.GetFileName(), QStringLiteral("/mnt/biblioteca/Audio/0002.mp3"));
        TMapeamentoCaminhos::Definir({});
        EXPECT_THROW(player.GetFileName(), EExpectedError);
        TMapeamentoCaminhos::Definir(tabela);
    }
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    EXPECT_EQ(player.ObterDuracao(), 185 * 30 + 15);
    // EOM and intro go back as milliseconds at any units per second.
    player.SetArtistaCliente(QStringLiteral("Tom & Vinicius"));
    player.SetNomeDescricao(QStringLiteral("Águas"));
    // At 30 units a second 45 frames are 1.5 s and 15 frames are half a second, so 1500 and 500
    // must be stored.
    player.SetEOM(45);
    player.SetIntroducao(15);
    player.GravarMetadataAutomacao();
    // Reads through the fixture's own connection, not the player's, so the values must really have
    // reached the database.
    TSQLConnectionHelper h(conexao);
    servidorDoTeste().ConfigurarConexao(conexao);
    EXPECT_EQ(h.ExecuteScalar(QStringLiteral("SELECT EOM FROM ARQUIVO WHERE CODIGO = '0002'")).toInt(), 1500);
    EXPECT_EQ(h.ExecuteScalar(QStringLiteral("SELECT INTRODUCAO FROM ARQUIVO WHERE CODIGO = '0002'")).toInt(), 500);
    EXPECT_EQ(h.ExecuteScalar(QStringLiteral("SELECT ARTISTA_CLIENTE FROM ARQUIVO WHERE CODIGO = '0002'")).toString(),
              QStringLiteral("Tom & Vinicius"));
    TTimeFormat::DefinirUnidadesPorSegundo(1);
    // The same field at one unit a second: 12 frames are 12000 ms.
    player.SetEOM(12);
    player.GravarMetadataAutomacao();
    EXPECT_EQ(h.ExecuteScalar(QStringLiteral("SELECT EOM FROM ARQUIVO WHERE CODIGO = '0002'")).toInt(), 12000);
    // An inactive or unknown code is refused with its name.
    player.SetID(QStringLiteral("0003"));
    // Caught by hand instead of with EXPECT_THROW because the text matters too: the part before
    // the bar is a heading and the rest names the code. Row 0003 exists but is inactive, and is
    // reported like an unknown one.
    try {
        player.ObterDuracao();
        ADD_FAILURE() << "sem erro";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Áudio não registrado no Orbenta Automação|Arquivo “0003” não foi localizado na "
                                 "biblioteca de áudios."));
    }

    // A library server that is down: the error once, then the player stays remote.
    servidoresComBiblioteca(TFirebirdTeste::PortaLivre());
    // The list with the unreachable server is stored before this player is created, and the player
    // above is not reused.
    TOrbentaAutomacaoArquivoPlayer caido;
    caido.SetID(QStringLiteral("0001"));
    try {
        caido.ObterDuracao();
        ADD_FAILURE() << "sem erro";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro de conexão com Orbenta Automação: ")))
            << e.message().toStdString();
    }
    // The second call returns 0 without an error, so one failed connection does not bring up the
    // same message for every file measured afterwards.
    EXPECT_EQ(caido.ObterDuracao(), 0);
    // No library server at all.
    GetParamManager().SetParamValue(OrbentaAutomacaoParametros::Servidores, QStringLiteral("ar2\nu\ns\nFalse\r"));
    TOrbentaAutomacaoArquivoPlayer semBiblioteca;
    semBiblioteca.SetID(QStringLiteral("0001"));
    EXPECT_THROW(semBiblioteca.ObterDuracao(), EValidationError);
}

// Compares the codes of a day with the library before exporting. The export must finish whether
// codes are missing or the library cannot be reached.
TEST_F(OrbentaAutomacaoBiblioteca, ExportChecksTheDaysCodesInTheLibrary)
{
    FIREBIRD_OU_PULAR();
    QTemporaryDir pasta;
    TParamManager &m = GetParamManager();
    m.SetParamValue(OrbentaAutomacaoParametros::CaminhoExportacao, pasta.path());
    // Only the commercial lines are switched off. The check still covers the codes of the breaks,
    // as SPOT-X in the log below shows.
    m.SetParamValue(OrbentaAutomacaoParametros::ExportarComercial, false);
    m.SetParamValue(OrbentaAutomacaoParametros::ExportarMusical, true);
    TDiaTeste d;
    d.musica(9, QStringLiteral("0001"), QStringLiteral("a"), QStringLiteral("b"), 10);
    // Written in lower case while the library has V-01; Spot-Y and the row "spot-y" also differ in
    // case. Neither may be reported as missing.
    d.musica(9, QStringLiteral("v-01"), QStringLiteral("a"), QStringLiteral("b"), 10);
    d.musica(9, QStringLiteral("0003"), QStringLiteral("inativa"), QStringLiteral("b"), 10);
    d.musica(9, QStringLiteral("#"), QStringLiteral("comando"), QStringLiteral("b"), 10);
    d.intervalo(9, 30, 0, false,
                {{"spot-x", "S", "C", 30}, {"Spot-Y", "S", "C", 30}, {"", "vivo", "C", 30, true, "{M}"}});
    d.prog->Mesclar();
    // Codes are made upper case and sorted. The command code "#" and the live reading without a
    // file are left out, so seven entries of the day give five codes.
    EXPECT_EQ(TOrbentaAutomacaoExportacao::CodigosDoDia(*d.prog),
              (QStringList{QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("SPOT-X"),
                           QStringLiteral("SPOT-Y"), QStringLiteral("V-01")}));
    // Creates a new export object on each call, so that it takes up the server list stored just
    // before. The day is shared and was merged once above.
    const auto exportar = [&d] {
        TOrbentaAutomacaoExportacao exp;
        exp.SetProg(d.prog.get());
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        exp.GravarLog = [](const QDate &, const QString &) {};
        exp.CarregarTextos = [](const QStringList &) { return std::vector<TTextoTestemunhal>{}; };
        exp.Executar();
        return exp.Log;
    };
    servidoresComBiblioteca();
    QStringList log = exportar();
    const qsizetype i = log.indexOf(QStringLiteral("Não encontrado no Automação:"));
    ASSERT_GE(i, 0) << log.join(u'\n').toStdString();
    // The line after the two codes is already the next step, so just these two were reported. Row
    // 0003 is in the table but inactive and counts as not found.
    EXPECT_EQ(log.mid(i + 1, 3), (QStringList{QStringLiteral("- 0003"), QStringLiteral("- SPOT-X"),
                                              QStringLiteral("Gerando playlist...")}));
    // The library cannot be reached: logged with the real error, the export goes on.
    servidoresComBiblioteca(TFirebirdTeste::PortaLivre());
    log = exportar();
    // The fixed part of the message has 31 characters, so a longer line carries the driver's text
    // after it.
    ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("Erro ao conectar ao automação: ")) && l.size() > 31;
    })) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Existência dos arquivos no automação não será verificada.")));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("20261218.pgm"))));
}

TEST_F(OrbentaAutomacao, AdapterAnswersAndIsRegisteredAtStart)
{
    RegistrarIntegracao();
    // The id is written out here instead of using the factory's constant. The PlayerID setting
    // stores it, so a changed constant would leave stored choices without their adapter, and this
    // lookup would fail.
    TIntegracaoFactory *a = GetIntegracaoManager().Localizar(QStringLiteral("{07df09d9-7a44-4e61-8564-1e9a0e368238}"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->NomeSistema(), QStringLiteral("Orbenta Automação"));
    EXPECT_FALSE(a->ArmazenarCaminhoArquivos());
    EXPECT_TRUE(a->ECADLogAutomacao() && a->ImportarIrradiacaoMusical() && a->PermiteDefinirEOM()
                && a->RemoverExtensaoArquivo() && a->SincronismoRelogioAproximado() && a->SincronismoRelogioExato());
    EXPECT_EQ(a->DisplayLabelCampoArquivo(), QStringLiteral("Código"));
    EXPECT_EQ(a->CriarValidadorArquivo()->CaracteresNaoPermitidos, QStringLiteral("\\/:*?\"<>|"));
    EXPECT_NE(dynamic_cast<TOrbentaAutomacaoArquivoPlayer *>(a->CriarArquivoPlayer().get()), nullptr);
    EXPECT_TRUE(a->CriarImportaIrradiacao());
    // Compares the address of the meta-object, which is unique for each class. The adapter hands
    // out a class, not a form, and the caller creates the form from it.
    EXPECT_EQ(a->FormClassImportacaoMusica(), &TFormOrbentaAutomacaoImportacaoMusicas::staticMetaObject);
}

namespace orbentaautomacaoteste {

// Shortens the table definitions below. The size matters for texts; fields of other types are
// given 0.
TFieldDef campo(const char *nome, int tamanho, TFieldType tipo = TFieldType::ftString)
{
    TFieldDef def;
    def.name = QLatin1String(nome);
    def.size = tamanho;
    def.type = tipo;
    return def;
}

// The song catalogue as the server keeps it: key, file code, performer, name, time.
class TCatalogoAutomacao : public TMemoryProvider
{
public:
    TCatalogoAutomacao()
    {
        // The order of these fields is the column number used by addRow and by value() in the
        // import test: 1 is the file code, 2 the performer, 3 the name and 4 the time. Keep them
        // in step.
        TFieldDefs defs{campo("ID", 38), campo("ARQUIVO", 260), campo("INTERPRETE", 100), campo("NOME", 100),
                        campo("TEMPO", 0, TFieldType::ftInteger)};
        defs[0].inKey = true;
        table(QStringLiteral("dspMusica"), defs);
    }
};

class TMusicasAutomacao : public TCustomDM
{
public:
    explicit TMusicasAutomacao(QObject *owner) : TCustomDM(owner)
    {
        SetDataSet(&AddDataSet(QStringLiteral("cdsMusica"), QStringLiteral("dspMusica")));
        // Gives each new record its key, since ID is the key field of the table and the import
        // fills only the song's data.
        DataSet()->OnNewRecord = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create()); };
    }
};

} // namespace orbentaautomacaoteste

// Runs the import form from the Firebird library into a catalogue held in memory, then looks at
// the rows that reached the catalogue.
TEST_F(OrbentaAutomacaoBiblioteca, LibrarySongsOfTheCategoryAreImportedIntoTheCatalogue)
{
    FIREBIRD_OU_PULAR();
    servidoresComBiblioteca();
    TCatalogoAutomacao catalogo;
    // Song 0002 is in the catalogue beforehand, with a shorter performer and title than in the
    // library. It must be recognised by its code, not by its texts.
    TMemoryProvider::addRow(catalogo.tables.at(QStringLiteral("DSPMUSICA")),
                            {TVariant(Guid::create()), TVariant(QStringLiteral("0002")),
                             TVariant(QStringLiteral("Tom")), TVariant(QStringLiteral("Águas")),
                             TVariant(std::int64_t(185))});
    TCustomDM::SetDefaultProvider(&catalogo);
    RegistrarIntegracao();
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TOrbentaAutomacaoFactory::IdOrbentaAutomacao);
    // The call returns the creator used before, which is put back after the form is gone. The
    // provider is global as well and points to a local object, so it has to be cleared before this
    // test returns.
    const auto anterior = TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(
        [](QObject *owner) { return std::make_unique<TMusicasAutomacao>(owner); });
    {
        TFormOrbentaAutomacaoImportacaoMusicas form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Importação de Músicas"));
        EXPECT_EQ(form.EditCategoria->text(), QStringLiteral("Músicas"));
        form.resize(640, 460);
        form.show();
        form.ButtonImportar->click();
        // 0001 and 0002 are active songs; 0002 is in the catalogue already; the vignette is of
        // another category and 0003 inactive.
        EXPECT_EQ(form.Disponiveis(), 2) << form.MemoLog->toPlainText().toStdString();
        EXPECT_EQ(form.Cadastradas(), 1);
        EXPECT_EQ(form.Importadas(), 1);
        EXPECT_FALSE(form.DmArquivo().Conexao().Conectado());
        telaTeste::salvarTela(
            form, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormOrbentaAutomacaoImportacaoMusicas.png"));
    }
    TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(anterior);
    TCustomDM::SetDefaultProvider(nullptr);
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
    // Read after the form is destroyed, so the new row must have been sent to the provider and not
    // just kept in the form's dataset. Two rows mean that 0002 was not added again.
    const TColumnStore &t = catalogo.tables.at(QStringLiteral("DSPMUSICA"));
    ASSERT_EQ(t.rowCount(), 2u);
    bool achou = false;
    for (std::uint32_t r = 0; r < t.rowCount(); ++r)
        if (t.value(1, r).toString() == u"0001") {
            achou = true;
            EXPECT_EQ(t.value(2, r).toString(), QStringLiteral("Elis Regina"));
            EXPECT_EQ(t.value(3, r).toString(), QStringLiteral("Águas de Março"));
            // The library's 200000 ms become 200 frames at one unit a second.
            EXPECT_EQ(t.value(4, r).toInt(), 200);
        }
    EXPECT_TRUE(achou);
}

// Loads the settings page, edits it as a user would, saves it and reads the stored values back.
// The steps build on each other, so moving one changes the expected counts.
TEST_F(OrbentaAutomacao, SettingsPageEditsTheServersAndTheToken)
{
    TParamManager &m = GetParamManager();
    m.SetParamValue(OrbentaAutomacaoParametros::Servidores,
                    QStringLiteral("ar1/3051\nsysdba\nsegredo\nFalse\rar2\nop\nx\nTrue\r"));
    m.SetParamValue(OrbentaAutomacaoParametros::ExportarComercial, false);
    m.SetParamValue(OrbentaAutomacaoParametros::AccessToken, QStringLiteral("0123456789abcdef0123456789abcdef"));
    RegistrarIntegracao();
    const QMetaObject *cls =
        GetIntegracaoManager().Localizar(TOrbentaAutomacaoFactory::IdOrbentaAutomacao)->FrameClassConfig();
    // The page is created from its meta-object, as the adapter only gives out the class.
    // newInstance returns null when the class has no invokable constructor with this argument,
    // hence the check that follows.
    std::unique_ptr<TFrameOrbentaAutomacaoConfig> frame(
        qobject_cast<TFrameOrbentaAutomacaoConfig *>(cls->newInstance(Q_ARG(QWidget *, nullptr))));
    ASSERT_TRUE(frame);
    frame->LerParametros();
    frame->resize(640, 620);
    frame->show();
    // The STOP options apply to commercial breaks and stay disabled until the commercial export is
    // switched on.
    EXPECT_FALSE(frame->CheckStopLocal->isEnabled());
    frame->CheckExportarComercial->setChecked(true);
    EXPECT_TRUE(frame->CheckStopRede->isEnabled());
    ASSERT_EQ(frame->ListaServidores->count(), 2);
    EXPECT_EQ(frame->ListaServidores->item(1)->text(), QStringLiteral("ar2 (Biblioteca de Áudio)"));
    EXPECT_EQ(frame->EditEndereco->text(), QStringLiteral("ar1/3051"));
    EXPECT_EQ(frame->EditSenha->echoMode(), QLineEdit::Password);
    // Flagging the first as the library clears the second.
    frame->CheckBiblioteca->setChecked(true);
    EXPECT_EQ(frame->ListaServidores->item(0)->text(), QStringLiteral("ar1 (Biblioteca de Áudio)"));
    EXPECT_EQ(frame->ListaServidores->item(1)->text(), QStringLiteral("ar2"));
    // A new server; a second "Adicionar" while it has no address does nothing; clicking
    // another server drops it.
    frame->ButtonAdicionar->click();
    frame->ButtonAdicionar->click();
    EXPECT_EQ(frame->ListaServidores->count(), 3);
    EXPECT_TRUE(frame->EditEndereco->text().isEmpty());
    // The blank server had index 2, so dropping it does not shift the one selected here.
    frame->Selecionar(1);
    EXPECT_EQ(frame->ListaServidores->count(), 2);
    EXPECT_EQ(frame->EditUsuario->text(), QStringLiteral("op"));
    // setText does not emit textEdited, which Qt sends only for typing, so the test emits it for
    // the page to take up the password. The line break checks that the escaping works through the
    // whole path to the stored setting.
    frame->EditSenha->setText(QStringLiteral("nova\nsenha"));
    emit frame->EditSenha->textEdited(frame->EditSenha->text());
    // The page passes its question to this function and acts on the answer; false must leave both
    // servers in the list.
    frame->Remover([](const QString &p) {
        EXPECT_EQ(p, QStringLiteral("Excluir servidor ar2?"));
        return false;
    });
    EXPECT_EQ(frame->ListaServidores->count(), 2);
    // A new token asks first once a token exists, then no more while the page is open.
    int perguntas = 0;
    frame->GerarToken([&perguntas](const QString &p) {
        ++perguntas;
        EXPECT_TRUE(p.startsWith(QStringLiteral("Deseja gerar um novo Token de Acesso?\r\n\r\n")));
        return true;
    });
    const QString token = frame->EditToken->text();
    EXPECT_EQ(token.size(), 32);
    EXPECT_NE(token, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // This function would raise the counter if it were called. The count staying at 1 shows that
    // the second token was made without a question.
    frame->GerarToken([&perguntas](const QString &) { return ++perguntas > 0; });
    EXPECT_EQ(perguntas, 1);
    telaTeste::salvarTela(*frame, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFrameOrbentaAutomacaoConfig.png"));
    frame->GravarParametros();
    // The default argument loads the stored list, so these checks see what GravarParametros wrote
    // and not the page's own copy.
    TServidoresAutomacao lida;
    ASSERT_EQ(lida.Itens.size(), 2u);
    EXPECT_TRUE(lida.Itens[0]->BibliotecaAudio);
    EXPECT_FALSE(lida.Itens[1]->BibliotecaAudio);
    EXPECT_EQ(lida.Itens[1]->Senha, QStringLiteral("nova\nsenha"));
    EXPECT_EQ(m.GetParamValue(OrbentaAutomacaoParametros::AccessToken).toString(), frame->EditToken->text());
    EXPECT_TRUE(m.GetParamValue(OrbentaAutomacaoParametros::ExportarComercial).toBool());
    // Removing every server clears and disables the fields.
    frame->Remover([](const QString &) { return true; });
    frame->Remover([](const QString &) { return true; });
    EXPECT_FALSE(frame->EditEndereco->isEnabled());
    EXPECT_TRUE(frame->EditEndereco->text().isEmpty());
}

namespace orbentaautomacaoteste {

class TLogAutomacaoMemoria : public TMemoryProvider
{
public:
    TLogAutomacaoMemoria()
    {
        // ACAO and CANAL hold codes of one character. The readable text is no column here: the
        // form has to provide ACAO_TEXTO itself from the code.
        TFieldDefs defs{campo("ID", 38),       campo("EMPRESA_ID", 38),
                        campo("MAQUINA", 50),  campo("HORARIO", 0, TFieldType::ftTimeStamp),
                        campo("ARQUIVO", 260), campo("ACAO", 1),
                        campo("CANAL", 1)};
        defs[0].inKey = true;
        table(QStringLiteral("dspOrbentaAutomacaoLog"), defs);
    }
};

} // namespace orbentaautomacaoteste

TEST_F(OrbentaAutomacao, LogConsultNeedsAPeriodOrATextAndNamesActionsAndChannels)
{
    const std::pair<const char *, const char *> acoes[] = {
        {">", "Reproduzido"}, {"+", "Incluído"}, {"~", "Movido"}, {"-", "Excluído"}, {"X", "X"}};
    for (const auto &[codigo, texto] : acoes)
        EXPECT_EQ(TFormAutomacaoLogCon::TextoAcao(QString::fromUtf8(codigo)), QString::fromUtf8(texto)) << codigo;
    // A code without a text is shown as it is. The sign ">" is known as an action but not as a
    // channel, so the two tables must stay separate.
    const std::pair<const char *, const char *> canais[] = {
        {"P", "Playlist"}, {"A", "Auxiliar"}, {"D", "Disparo Rápido"}, {">", ">"}};
    for (const auto &[codigo, texto] : canais)
        EXPECT_EQ(TFormAutomacaoLogCon::TextoCanal(QString::fromUtf8(codigo)), QString::fromUtf8(texto)) << codigo;
    // GetSQLUtils throws when no dialect is installed. One is installed only then, so a dialect
    // set up by an earlier test in the same process is kept.
    try {
        GetSQLUtils();
    } catch (const EError &) {
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    }
    TLogAutomacaoMemoria log;
    // Three entries one minute apart from 10:00. Only the first has the action "+", which
    // identifies it in the check of the sorted result.
    for (int i = 0; i < 3; ++i)
        TMemoryProvider::addRow(
            log.tables.at(QStringLiteral("DSPORBENTAAUTOMACAOLOG")),
            {TVariant(Guid::create()), TVariant(QStringLiteral("{E1}")), TVariant(QStringLiteral("ar1")),
             TVariant(TDateTime::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, i)))),
             TVariant(QStringLiteral("000%1").arg(i)), TVariant(i ? QStringLiteral(">") : QStringLiteral("+")),
             TVariant(i == 2 ? QStringLiteral("A") : QStringLiteral("P"))});
    TCustomDM::SetDefaultProvider(&log);
    {
        TFormAutomacaoLogCon form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Log Automação"));
        form.resize(760, 360);
        form.show();
        // Neither a period nor a text was entered, so the search must be refused; otherwise it
        // would ask for the whole log.
        try {
            form.Pesquisar();
            ADD_FAILURE() << "sem erro";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Informe um período ou trecho no campo pesquisar."));
        }
        form.EditInicio->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
        form.EditFim->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59)));
        form.Pesquisar();
        EXPECT_EQ(form.EditInicio->text(), QStringLiteral("17/12/2026 00:00:00"));
        EXPECT_EQ(form.cdsLog->RecordCount(), 3);
        // The first row is the one of 10:00, so the entries come with the oldest first.
        form.cdsLog->First();
        EXPECT_EQ(form.cdsLog->FieldByName(QStringLiteral("ACAO_TEXTO")).AsString(), QStringLiteral("Incluído"));
        telaTeste::salvarTela(form, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormAutomacaoLogCon.png"));
    }
    // The provider is a local object, so it is unhooked before the test returns. The form was
    // already destroyed at the end of the block above and no longer needs it.
    TCustomDM::SetDefaultProvider(nullptr);
}

namespace orbentaautomacaoteste {

// A song record with its EOM in frames, shown as a time code as the music module does.
class TMusicaEOM : public QObject, public IMusicaAudio
{
public:
    TMusicaEOM()
    {
        for (const char *campo : {"ARQUIVO", "CAMINHO", "GRAVADA", "OBS_GRAVACAO"})
            ds.AddField(QLatin1String(campo), TFieldType::ftString, 260);
        TField &eom = ds.AddField(QStringLiteral("EOM"), TFieldType::ftInteger);
        // The two handlers are a pair: the field stores frames while the editor works with time
        // codes. A null EOM shows as empty text, not as a time of zero.
        eom.OnGetText = [](const TField &f) {
            return f.IsNull() ? QString() : TTimeFormat::FramesToTimeCode(f.AsInteger());
        };
        eom.OnSetText = [](TField &f, const QString &t) { f.SetAsInteger(TTimeFormat::TimeCodeToFrames(t)); };
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("0001"));
        ds.FieldByName(QStringLiteral("EOM")).SetAsInteger(185);
        // Posting leaves the dataset in browse state, so a later edit can be told from this first
        // filling.
        ds.Post();
    }
    TDataSet &DataSetMusica() override { return ds; }
    void Reproduzir() override {}
    QString NomeSugerido() override { return {}; }
    void SolicitarGravacaoMusica() override {}
    void CancelarGravacaoMusica() override {}
    TClientDataSet ds;
};

} // namespace orbentaautomacaoteste

TEST_F(OrbentaAutomacao, SongAudioFrameEditsTheEOM)
{
    RegistrarIntegracao();
    // Declared before the frame so that it is destroyed after it; the frame keeps working on this
    // record until then.
    TMusicaEOM musica;
    std::unique_ptr<QWidget> w(
        GetIntegracaoManager().Localizar(TOrbentaAutomacaoFactory::IdOrbentaAutomacao)->CriarFrameAudioMan(nullptr));
    auto *frame = qobject_cast<TFrameOrbentaAutomacaoAudioMan *>(w.get());
    ASSERT_NE(frame, nullptr);
    // The record is handed over as a plain QObject through a property found by name. TMusicaEOM
    // inherits the audio interface beside QObject so that the frame can get from one to the other.
    frame->setProperty("DataModule", QVariant::fromValue<QObject *>(&musica));
    frame->resize(560, 320);
    frame->show();
    EXPECT_EQ(frame->EditEOM->text(), TTimeFormat::FramesToTimeCode(185));
    frame->EditEOM->setFocus();
    frame->EditEOM->setText(TTimeFormat::FramesToTimeCode(200));
    // setText sends neither of these signals, so they are emitted by hand in the order in which
    // typing and leaving the field would send them.
    emit frame->EditEOM->textEdited(frame->EditEOM->text());
    emit frame->EditEOM->editingFinished();
    // The frame may leave the record in editing. Posting only in that case lets the check below
    // read the value either way.
    if (musica.ds.State() != TDataSetState::dsBrowse)
        musica.ds.Post();
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("EOM")).AsInteger(), 200);
    telaTeste::salvarTela(*frame, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFrameOrbentaAutomacaoAudioMan.png"));
}
