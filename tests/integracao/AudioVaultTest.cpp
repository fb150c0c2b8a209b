// AudioVAULT's files: the EVR and Scheduler line layouts byte for byte, the running clock and
// the synchronism fix-up, the Scheduler's merge, the history names and the history rows.
#include "base/Exceptions.h"
#include "core/TimeFormat.h"
#include "modules/integracao/audiovault/AudioVaultEventos.h"
#include "playout/AccessBanco.h"
#include "playout/AccessEscritor.h"
#include "remote/NevraLibrary.h"

#include "playout/MapeamentoCaminhos.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t Hms(int h, int m, int s)
{
    return ((h * 60 + m) * 60 + s) * 1000LL;
}

TDateTime Momento(int a, int me, int d, int h, int mi, int s)
{
    return TDateTime::compose(QDate(a, me, d), QTime(h, mi, s));
}

} // namespace

TEST(AudioVaultTest, UniqueIdComLetraDoMes)
{
    EXPECT_EQ(TAudioVaultUtils::ObterUniqueID(Momento(2024, 10, 5, 14, 30, 59)), QStringLiteral("24A051430"));
    EXPECT_EQ(TAudioVaultUtils::ObterUniqueID(Momento(2024, 1, 5, 0, 0, 0)), QStringLiteral("241050000"));
    EXPECT_EQ(TAudioVaultUtils::ObterUniqueID(Momento(2025, 12, 31, 23, 59, 0)), QStringLiteral("25C312359"));
}

TEST(AudioVaultTest, LinhaEVRComLargurasFixas)
{
    TEventoEVR e;
    e.Comando = QStringLiteral("PLY");
    e.Data = TDateTime::fromDate(QDate(2024, 10, 5));
    e.HorarioMs = Hms(14, 30, 5);
    e.TempoSegundos = 185;
    e.Descricao = QString(60, QLatin1Char('D'));
    e.Arquivo = QStringLiteral("ARQUIVOLONGO123");
    const QString esperado = QStringLiteral("PLY|14:30:05|") + QString(52, QLatin1Char('D'))
                             + QStringLiteral("|00:03:05| 0|ARQUIVOLONGO1|   0|   0|00|00:00:00|00:00:00:00|"
                                              "00:00:00:00|  0|      |")
                             + QString(40, QLatin1Char(' ')) + QStringLiteral("|   |24A051430");
    EXPECT_EQ(e.Linha(), esperado);

    e.Descricao = QStringLiteral("Curta\r\nlinha");
    e.Arquivo = QStringLiteral("X");
    const QString curta = e.Linha();
    EXPECT_EQ(curta.size(), esperado.size());
    EXPECT_EQ(curta.mid(13, 53), QStringLiteral("Curta  linha") + QString(40, QLatin1Char(' ')) + QLatin1Char('|'));
    EXPECT_EQ(curta.mid(78, 14), QStringLiteral("X            |"));
}

TEST(AudioVaultTest, LinhaSchedulerDe80Colunas)
{
    TTimeFormat::DefinirUnidadesPorSegundo(1);
    TEventoScheduler musica;
    musica.TipoEvento = QLatin1Char('>');
    musica.HorarioMs = Hms(10, 2, 3);
    musica.Arquivo = QStringLiteral("MUSICA0000001XYZ");
    musica.ClienteInterprete = QStringLiteral("Intérprete com um nome comprido");
    musica.Titulo = QStringLiteral("Título");
    musica.TempoFrames = 245;
    musica.Introducao = 12;
    const QString m = musica.Linha();
    ASSERT_EQ(m.size(), 80);
    EXPECT_EQ(m, QStringLiteral(">10:02:03     MUSICA0000001    Título              Intérprete com um no04:0512 X"));

    TEventoScheduler insercao;
    insercao.TipoEvento = QLatin1Char('$');
    insercao.HorarioMs = Hms(10, 0, 0);
    insercao.Arquivo = QStringLiteral("COM12345678");
    insercao.Titulo = QStringLiteral("Material");
    insercao.ClienteInterprete = QStringLiteral("Cliente");
    insercao.TempoFrames = 30;
    EXPECT_EQ(insercao.Linha(),
              QStringLiteral("$10:00:00     COM12345         Material            Cliente             00:30   X"));

    TEventoScheduler sinc;
    sinc.Midia = QStringLiteral("UPD");
    sinc.HorarioMs = Hms(10, 0, 0);
    sinc.MinSegCmd = QStringLiteral("00:00");
    sinc.Titulo = QStringLiteral("10:00 GTL");
    const QString s = sinc.Linha();
    ASSERT_EQ(s.size(), 80);
    EXPECT_EQ(s.left(31), QStringLiteral("~10:00:0000:00             UPD "));
    sinc.Midia = QStringLiteral("LMS"); // LMS lines carry no minutes and seconds
    EXPECT_EQ(sinc.Linha().mid(9, 5), QStringLiteral("     "));
}

TEST(AudioVaultTest, RelogioParaEm235959ESincronismoPuxaOsAnteriores)
{
    // A break at 23:59:50 with insertions of 30 seconds.
    TRelogioAudioVault relogio;
    relogio.Definir(Hms(23, 59, 50));
    std::vector<TEventoEVR> ins(3);
    for (TEventoEVR &e : ins) {
        e.Comando = QStringLiteral("PLY");
        e.TempoSegundos = 30;
        relogio.Posicionar(e);
    }
    EXPECT_EQ(ins[0].HorarioMs, Hms(23, 59, 50));
    EXPECT_EQ(ins[1].HorarioMs, Hms(23, 59, 59));
    EXPECT_EQ(ins[2].HorarioMs, Hms(23, 59, 59));

    // Songs running on to 10:02 before a synchronism at 10:00:00.
    std::vector<TEventoScheduler> ev(4);
    const std::int64_t inicios[] = {Hms(9, 58, 0), Hms(9, 59, 59) + 0, Hms(10, 1, 0), Hms(10, 0, 0)};
    for (size_t i = 0; i < ev.size(); ++i) {
        ev[i].TipoEvento = QLatin1Char('>');
        ev[i].HorarioMs = inicios[i];
    }
    ev[3].TipoEvento = QLatin1Char('~');
    ev[3].Midia = QStringLiteral("UPD");
    ev[0].HorarioMs = Hms(9, 58, 0);
    ev[1].HorarioMs = Hms(10, 0, 30);
    ev[2].HorarioMs = Hms(10, 1, 40);
    AjustarSincronismos({&ev[0], &ev[1], &ev[2], &ev[3]});
    EXPECT_EQ(ev[0].HorarioMs, Hms(9, 58, 0));
    EXPECT_EQ(ev[1].HorarioMs, Hms(9, 59, 59));
    EXPECT_EQ(ev[2].HorarioMs, Hms(9, 59, 59));
    EXPECT_EQ(ev[3].HorarioMs, Hms(10, 0, 0));
}

TEST(AudioVaultTest, MergeDoSchedulerAs143010)
{
    QStringList existente;
    for (int h = 0; h <= 23; ++h)
        existente << QStringLiteral(">%1:30:10 linha antiga").arg(h, 2, 10, QLatin1Char('0'))
                  << QStringLiteral(">%1:30:11 linha antiga").arg(h, 2, 10, QLatin1Char('0'));
    const TDateTime agora = Momento(2024, 1, 5, 14, 30, 10).addMs(400);

    QStringList hoje = existente;
    ASSERT_TRUE(PrepararMergeScheduler(hoje, QDate(2024, 1, 5), agora));
    EXPECT_EQ(hoje.last(), QStringLiteral(">14:30:10 linha antiga"));
    EXPECT_EQ(hoje.size(), 29);
    EXPECT_FALSE(EventoEntraNoMerge(true, Hms(14, 30, 10), agora));
    EXPECT_TRUE(EventoEntraNoMerge(true, Hms(14, 30, 11), agora));

    // Tomorrow, no file in place, or no reference: the whole day.
    QStringList amanha = existente;
    EXPECT_FALSE(PrepararMergeScheduler(amanha, QDate(2024, 1, 6), agora));
    EXPECT_TRUE(amanha.isEmpty());
    QStringList vazio;
    EXPECT_FALSE(PrepararMergeScheduler(vazio, QDate(2024, 1, 5), agora));
    EXPECT_TRUE(EventoEntraNoMerge(false, 0, agora));

    // A last line without a readable time stops the export.
    QStringList ruim{QStringLiteral(">10:00:00 ok"), QStringLiteral("lixo")};
    EXPECT_THROW(PrepararMergeScheduler(ruim, QDate(2024, 1, 5), agora), EConvertError);
}

TEST(AudioVaultTest, NomesDosHistoricos)
{
    using TAudioVaultUtils::TNomeHistorico;
    const struct
    {
        const char *nome;
        TNomeHistorico r;
        QDate data;
    } casos[] = {
        {"240105.mdb", TNomeHistorico::Valido, QDate(2024, 1, 5)},
        {"20240105.mdb", TNomeHistorico::Valido, QDate(2024, 1, 5)},
        {"/logs/av/20240105.MDB", TNomeHistorico::Valido, QDate(2024, 1, 5)},
        {"log.mdb", TNomeHistorico::SemData, QDate()},
        {"2401051.mdb", TNomeHistorico::SemData, QDate()},
        {"241305.mdb", TNomeHistorico::Invalido, QDate()},
        {"24a105.mdb", TNomeHistorico::Invalido, QDate()},
    };
    for (const auto &c : casos) {
        QDate d;
        EXPECT_EQ(TAudioVaultUtils::DataDoNomeHistorico(QString::fromLatin1(c.nome), d), c.r) << c.nome;
        EXPECT_EQ(d, c.data) << c.nome;
    }
}

TEST(AudioVaultTest, HistoricoComItensCortados)
{
    // Columns as the reader gives them; dates as days since 30/12/1899.
    auto tabela = [](bool parciais) {
        TTabelaAccess t;
        t.Colunas = {QStringLiteral("File"), QStringLiteral("Error"), QStringLiteral("Action"),
                     QStringLiteral("Played"), QStringLiteral("Duration")};
        t.Tipos = {10, 10, 10, 8, 4};
        auto linha = [&t](const char *f, const char *e, const char *a, TDateTime p, int d) {
            t.Valores.append({QString::fromLatin1(f), QString::fromLatin1(e), QString::fromLatin1(a), p.value(),
                              QString::number(d)});
        };
        const TDateTime base = Momento(2024, 1, 5, 10, 0, 0);
        linha(" SONG1 ", "", "PLY", base, 180000);
        linha("OTHER", "", "Play", base.addMs(5000), 60000);
        linha("song1", "K", "PLY", base.addMs(20000), 180000); // cut short: removes SONG1
        linha("X", "%W.E falha", "PLY", base, 1000); // skipped
        linha("", "", "PLY", base, 1000); // skipped
        linha("Y", "", "ply", base, 1000); // action case counts: skipped
        linha("OTHER", "K", "PLY", base.addMs(600000), 60000); // too far from OTHER: no effect
        (void)parciais;
        return t;
    };
    QList<TRegistroIrradiacao> registros;
    TAudioVaultImportacaoCarregador carregador;
    EXPECT_EQ(carregador.Carregar(tabela(false), registros), 7);
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros.at(0).Arquivo, QStringLiteral("OTHER"));

    registros.clear();
    carregador.ImportarItensTocadosParcialmente = true;
    carregador.Carregar(tabela(true), registros);
    ASSERT_EQ(registros.size(), 2);
    EXPECT_EQ(registros.at(0).Arquivo, QStringLiteral("SONG1"));

    // UTC to local time: with TZ fixed by the test run the hour moves by the zone's offset.
    registros.clear();
    carregador.ConverterUTCParaGMT = true;
    carregador.Carregar(tabela(true), registros);
    const QDateTime utc(QDate(2024, 1, 5), QTime(10, 0, 0), Qt::UTC);
    EXPECT_EQ(registros.at(0).DataHora, TDateTime::fromDateTime(utc.toLocalTime()));
}

// ---- the adapters over a day ----

#include "../common/TelaTeste.h"
#include "../core/MemoryProvider.h"
#include "../main/MainTestSupport.h"
#include "MdbReaderTeste.h"

#include "integracao/IntegracaoModulo.h"
#include "integracao/ConexaoAccessForm.h"
#include "integracao/audiovault/AudioVaultComandos.h"
#include "integracao/audiovault/AudioVaultConfig.h"
#include "integracao/audiovault/AudioVaultExportacao.h"
#include "integracao/audiovault/AudioVaultImportacao.h"
#include "integracao/audiovault/AudioVaultImportacaoMusicas.h"
#include "integracao/audiovault/AudioVaultPlayer.h"
#include "integracao/infoaudio/InfoAudioPlayer.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "base/Guid.h"
#include "data/QueryDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace audiovaulttest {

std::int64_t avSeg(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

class AudioVaultDia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_taxa = int(TTimeFormat::FramesPorSegundo());
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        RegistrarIntegracao();
        const QDate dia(2024, 10, 5);
        prog.SetData(dia);
        TProgMus &mus = prog.Musical();
        const auto item = [&mus](int hora, TObservavel *obj) {
            mus.Items.push_back(std::make_unique<TItemMus>(hora, int(mus.Items.size()) + 1, obj));
        };
        const auto musica = [](const char *arquivo, const char *nome, int segundos) {
            auto *m = new TMusica;
            m->FArquivo = QString::fromLatin1(arquivo);
            m->FNome = QString::fromLatin1(nome);
            m->FInterprete = QStringLiteral("Intérprete");
            m->FTempo = avSeg(segundos);
            return m;
        };
        item(14, musica("M1", "Primeira", 600)); // 00:00:01 .. (the clock starts after "DATA")
        item(14, new TBreakMus(TTimeFormat::DateTimeToFrames(QTime(14, 30))));
        item(14, musica("M2", "Segunda", 1200)); // runs past the synchronism
        auto *s = new TSincronismoExato;
        s->Horario = TTempo(QStringLiteral("14:40:00"));
        item(14, s);
        auto *cmd = new TComandoEspecifico;
        cmd->Horario = TTempo(QStringLiteral("14:45:00"));
        cmd->Comando = QStringLiteral("RMO;2");
        item(14, cmd);
        TProgCom &com = prog.Comercial();
        auto bk = std::make_unique<TBreakCom>(dia, TTimeFormat::DateTimeToFrames(QTime(14, 30)), com.Ambiente());
        auto *ins = new TInsercao;
        ins->Arquivo = QStringLiteral("C1");
        ins->MaterialDescricao = QStringLiteral("Pão Quente");
        ins->ClienteNome = QStringLiteral("Padaria");
        ins->Tempo = avSeg(30);
        bk->AdicionarInsercao(ins, -1);
        auto *vivo = new TInsercao;
        vivo->MaterialDescricao = QStringLiteral("Oferta");
        vivo->ClienteNome = QStringLiteral("Loja");
        vivo->Tempo = avSeg(20);
        vivo->AoVivo = true;
        bk->AdicionarInsercao(vivo, -1);
        com.AdicionarBreak(std::move(bk));
        prog.Mesclar();
    }
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(m_taxa); }

    QStringList exportar(TRadioExp &exp, const QString &nome)
    {
        exp.SetProg(&prog);
        exp.PastasDestino = pasta.path();
        exp.ExportarMusical = exp.ExportarComercial = true;
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        exp.ManterHistoricoExportacao = [] { return false; };
        exp.GravarLog = [](const QDate &, const QString &) {};
        exp.Executar();
        QFile f(QDir(pasta.path()).filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

    TProgramacao prog;
    QTemporaryDir pasta;
    int m_taxa = 1;
};

} // namespace audiovaulttest

using namespace audiovaulttest;

TEST_F(AudioVaultDia, EVRDoDia)
{
    GetParamManager().SetParamValue(QStringLiteral("AVS_FORMATO"), QStringLiteral("yymmdd"));
    TAudioVaultExportacaoEVR exp;
    const QStringList l = exportar(exp, QStringLiteral("241005.EVR"));
    ASSERT_EQ(l.size(), 8);
    for (const QString &linha : l)
        EXPECT_EQ(linha.size(), l.first().size());
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("SMS|00:00:00|DATA 05/10/2024 ")));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("PLY|00:00:00|Primeira ")));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("SMS|14:30:00|BREAK 14:30 ")));
    EXPECT_TRUE(l[3].startsWith(QStringLiteral("PLY|14:30:00|")));
    EXPECT_TRUE(l[3].contains(QStringLiteral("|00:00:30| 0|C1           |")));
    EXPECT_TRUE(l[4].startsWith(QStringLiteral("SMS|14:30:30|Ao Vivo: ")));
    // The song that would start at 14:30:50 runs on past 14:40: it stays, it starts before.
    EXPECT_TRUE(l[5].startsWith(QStringLiteral("PLY|14:30:50|Segunda ")));
    EXPECT_TRUE(l[6].startsWith(QStringLiteral("UPD|14:40:00|14:40:00 FGM ")));
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("RMO|14:45:00|Ind. Mom. 2 ")));
    EXPECT_TRUE(l[7].endsWith(QStringLiteral("|   |24A051445")));
}

TEST_F(AudioVaultDia, SchedulerComMergeAs143010)
{
    GetParamManager().SetParamValue(QStringLiteral("AVS_FORMATO"), QStringLiteral("yyyymmdd.LOG"));
    GetParamManager().SetParamValue(QStringLiteral("AV_PermitirMerge"), true);
    QStringList antigo;
    for (int h = 0; h <= 23; ++h)
        antigo << (QStringLiteral(">%1:30:10").arg(h, 2, 10, QLatin1Char('0')) + QString(71, QLatin1Char('a')));
    QFile f(QDir(pasta.path()).filePath(QStringLiteral("20241005.LOG")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(antigo.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    f.close();

    TAudioVaultExportacaoScheduler exp;
    exp.DataHoraServidor = [] { return TDateTime::compose(QDate(2024, 10, 5), QTime(14, 30, 10)); };
    const QStringList l = exportar(exp, QStringLiteral("20241005.LOG"));
    ASSERT_GE(l.size(), 16);
    EXPECT_EQ(l[14], antigo[14]); // 14:30:10 stays
    // The break (14:30:00) and its first insertion are past; the live one at 14:30:30 is not.
    EXPECT_TRUE(l[15].startsWith(QStringLiteral("~14:30:30"))) << l[15].toStdString();
    EXPECT_TRUE(l[16].startsWith(QStringLiteral(">14:30:50"))) << l[16].toStdString();
    for (const QString &linha : l.mid(15))
        EXPECT_EQ(linha.size(), 80);
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("~14:45:00     ")));

    // Tomorrow's export writes the whole day.
    exp.DataHoraServidor = [] { return TDateTime::compose(QDate(2024, 10, 4), QTime(14, 30, 10)); };
    const QStringList todo = exportar(exp, QStringLiteral("20241005.LOG"));
    ASSERT_EQ(todo.size(), 8);
    EXPECT_EQ(todo[0].left(46),
              QStringLiteral("~00:00:00") + QString(18, QLatin1Char(' ')) + QStringLiteral("LMS DATA 05/10/2024"));
    EXPECT_EQ(todo[3],
              QStringLiteral("$14:30:00     C1               Pão Quente          Padaria             00:30   X"));
    EXPECT_EQ(todo[4].left(31), QStringLiteral("~14:30:30") + QString(18, QLatin1Char(' ')) + QStringLiteral("LMS "));
}

TEST_F(AudioVaultDia, ValidadorSegueOTipoDoItem)
{
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAudioVaultFactoryScheduler::IdScheduler);
    const TIntegracaoFactory &av = GetIntegracaoFactory();
    ASSERT_EQ(av.ID(), TAudioVaultFactoryScheduler::IdScheduler);
    // Before, a commercial's check left 8 behind for the next song or program item.
    EXPECT_THROW(av.ValidarComercial(QStringLiteral("COMERC123.mp3")), EValidationError);
    EXPECT_NO_THROW(av.ValidarMusica(QStringLiteral("MUSICA0000001.mp3")));
    EXPECT_NO_THROW(av.ValidarItensDeProgramas(QStringLiteral("ITEM000000001")));
    EXPECT_NO_THROW(av.ValidarComercial(QStringLiteral("COMERC12.wav")));
    EXPECT_THROW(av.ValidarMusica(QStringLiteral("MUSICA00000012.mp3")), EValidationError);
    EXPECT_EQ(av.TamanhoMaximoNomeArquivo(), 13);
}

TEST_F(AudioVaultDia, PaginaDeConfiguracao)
{
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAudioVaultFactoryEVR::IdEVR);
    GetParamManager().SetParamValue(QStringLiteral("AVS_FORMATO"), QStringLiteral("ddmmyy"));
    TFrameAudioVaultConfig frame;
    frame.LerParametros();
    frame.resize(640, 560);
    frame.show();
    EXPECT_FALSE(frame.Controle(QStringLiteral("AV_PermitirMerge"))->isVisible());
    EXPECT_NE(frame.findChild<QAction *>(QStringLiteral("ActionEditarConexao")), nullptr);
    telaTeste::salvarTela(frame, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/audiovault_config.png"));

    // The connection editor of the database field, opened on a string with a password.
    TFormConexaoAccess editor;
    editor.DefinirConexao(QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=segredo;Data Source=C:\\AV\\AVAir.mdb"));
    EXPECT_EQ(editor.EditArquivo->text(), QStringLiteral("C:\\AV\\AVAir.mdb"));
    EXPECT_EQ(editor.EditSenha->echoMode(), QLineEdit::Password);
    editor.EditArquivo->setText(QStringLiteral("/srv/av/AVAir.mdb"));
    editor.EditSenha->clear();
    editor.show();
    telaTeste::salvarTela(editor, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormConexaoAccess.png"));
    editor.ActionOKExecute();
    EXPECT_EQ(editor.Conexao(), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/av/AVAir.mdb"));
}

namespace audiovaulttest {

class TImportacaoExposta : public TImportaIrradiacaoAudioVault
{
public:
    using TImportaIrradiacaoAudioVault::CarregarRegistros;
    using TImportaIrradiacaoAudioVault::MoverArquivosProcessados;
    using TImportaIrradiacaoAudioVault::TImportaIrradiacaoAudioVault;
};

} // namespace audiovaulttest

// The folder walk, the names, the move folder checks and the move, over a reader that answers
// every file with the same small History table (a PLY, a cut-short K of it 20 s later with
// Duration 180000, and one more play).
TEST(AudioVaultImportacao, NomesDiasPastaDestinoEMovimento)
{
    QTemporaryDir dir;
    const QString leitor = dir.filePath(QStringLiteral("leitor.sh"));
    {
        QFile f(leitor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "printf 'O\\nH4:File2:105:Error2:106:Action2:106:Played1:88:Duration1:4\\n'\n"
                "printf 'R2:S10:3:PLY7:45296.56:180000\\n'\n"
                "printf 'R2:s11:K3:PLY15:45296.5002314816:180000\\n'\n"
                "printf 'R2:S20:4:Play8:45296.655:60000\\nF1:3\\n'\n");
    }
    QFile::setPermissions(leitor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORBENTA_LEITOR_MDB", leitor.toLocal8Bit());
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    for (const char *nome : {"240105.mdb", "20240106.mdb", "log.mdb", "241305.mdb", "20240110.mdb", "240107.txt"}) {
        QFile f(QDir(logs).filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Without a move folder nothing is read.
    TImportacaoExposta semPasta(logs, QString(), false, false);
    semPasta.Hoje = [] { return QDate(2024, 1, 10); };
    semPasta.CarregarRegistros();
    EXPECT_EQ(semPasta.RegistroCount(), 0);
    EXPECT_TRUE(semPasta.Rastro.join(u'\n').contains(QStringLiteral("Pasta para mover arquivos não definida")));

    const QString lidos = dir.filePath(QStringLiteral("lidos"));
    TImportacaoExposta imp(logs, lidos, false, false);
    imp.Hoje = [] { return QDate(2024, 1, 10); }; // today's file waits
    imp.CarregarRegistros();
    const QString rastro = imp.Rastro.join(u'\n');
    EXPECT_EQ(imp.FArquivosMover, (QStringList{QDir(logs).filePath(QStringLiteral("20240106.mdb")),
                                               QDir(logs).filePath(QStringLiteral("240105.mdb"))}));
    EXPECT_TRUE(rastro.contains(QStringLiteral("Convertendo nome arquivo para data: 241305.mdb")));
    EXPECT_FALSE(rastro.contains(QStringLiteral("log.mdb")));
    EXPECT_TRUE(rastro.contains(QStringLiteral("Arquivo processado: %1 - registros: 3")
                                    .arg(QDir(logs).filePath(QStringLiteral("240105.mdb")))));
    EXPECT_EQ(imp.RegistroCount(), 2); // per file the cut-short play is gone
    imp.MoverArquivosProcessados();
    EXPECT_TRUE(QFileInfo::exists(QDir(lidos).filePath(QStringLiteral("240105.mdb"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(logs).filePath(QStringLiteral("20240110.mdb"))));

    TImportacaoExposta parciais(logs, lidos, false, true);
    parciais.Hoje = [] { return QDate(2024, 1, 10); };
    parciais.CarregarRegistros();
    EXPECT_EQ(parciais.RegistroCount(), 0); // nothing left before today
    qunsetenv("ORBENTA_LEITOR_MDB");
}

namespace audiovaulttest {

// AudioVAULT's "History" table, the columns the import reads.
TTabelaAccessDef DefHistory()
{
    using T = TColunaAccessDef::TTipo;
    return {QStringLiteral("History"),
            {{QStringLiteral("File"), T::Texto, 13},
             {QStringLiteral("Error"), T::Texto, 50},
             {QStringLiteral("Action"), T::Texto, 10},
             {QStringLiteral("Played"), T::DataHora},
             {QStringLiteral("Duration"), T::Inteiro}},
            {}};
}

} // namespace audiovaulttest

// The same walk over real History databases made by our Access writer and read by the real
// reader: both name forms give 5 January 2024, a null "File" is skipped while a null "Error" is
// no "K", and the cut-short play goes.
TEST(AudioVaultImportacao, HistoricosReaisNasDuasFormasDeNome)
{
    qunsetenv("ORBENTA_LEITOR_MDB");
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const TTabelaAccessDef history = DefHistory();
    const TDateTime base = Momento(2024, 1, 5, 10, 0, 0);
    const QList<QVariantList> linhas{
        {QStringLiteral("SONG1"), QVariant(), QStringLiteral("PLY"), QVariant::fromValue(base), 180000},
        {QStringLiteral("song1"), QStringLiteral("K"), QStringLiteral("PLY"), QVariant::fromValue(base.addMs(20000)),
         180000},
        {QVariant(), QString(QLatin1String("")), QStringLiteral("PLY"), QVariant::fromValue(base.addMs(30000)), 1000},
        {QStringLiteral("OTHER"), QString(QLatin1String("")), QStringLiteral("Play"),
         QVariant::fromValue(base.addMs(60000)), 60000},
    };
    for (const char *nome : {"240105.mdb", "20240105.mdb"}) {
        const QString arquivo = QDir(logs).filePath(QString::fromLatin1(nome));
        TAccessEscritor::CriarBanco(arquivo, {history});
        TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("History"), linhas);

        const TTabelaAccess t = TAccessBanco::LerTabela(arquivo, QStringLiteral("History"));
        EXPECT_TRUE(t.Nulo(0, QStringLiteral("Error")));
        EXPECT_FALSE(t.Nulo(3, QStringLiteral("Error")));
        EXPECT_TRUE(t.Nulo(2, QStringLiteral("File")));
        QList<TRegistroIrradiacao> registros;
        EXPECT_EQ(TAudioVaultImportacaoCarregador().Carregar(t, registros), 4);
        ASSERT_EQ(registros.size(), 1) << nome;
        EXPECT_EQ(registros.at(0).Arquivo, QStringLiteral("OTHER"));
        EXPECT_EQ(registros.at(0).DataHora, base.addMs(60000));
    }
    TImportacaoExposta imp(logs, dir.filePath(QStringLiteral("lidos")), false, false);
    imp.Hoje = [] { return QDate(2024, 1, 6); };
    imp.CarregarRegistros();
    const QString rastro = imp.Rastro.join(u'\n');
    for (const char *nome : {"240105.mdb", "20240105.mdb"})
        EXPECT_TRUE(rastro.contains(QStringLiteral("Arquivo processado: %1 - registros: 4")
                                        .arg(QDir(logs).filePath(QString::fromLatin1(nome)))))
            << rastro.toStdString();
    EXPECT_EQ(imp.RegistroCount(), 2);

    TImportacaoExposta hoje(logs, dir.filePath(QStringLiteral("lidos")), false, false);
    hoje.Hoje = [] { return QDate(2024, 1, 5); }; // the day's own files wait for tomorrow
    hoje.CarregarRegistros();
    EXPECT_EQ(hoje.RegistroCount(), 0);
}

// AudioVAULT's own History files are Jet 4 (Access 2000): two days of them, several pages each,
// read by both readers alike; a cut-short row of the next day's file still finds its play of the
// day before; the import leaves the files as they were when it moves them.
TEST(AudioVaultImportacao, HistoricosJet4DeVariasPaginas)
{
    qunsetenv("ORBENTA_LEITOR_MDB");
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const TTabelaAccessDef history = DefHistory();
    const TDateTime base = Momento(2024, 1, 5, 10, 0, 0);
    auto quando = [&base](int i, int segundos = 0) {
        return QVariant::fromValue(base.addMs((qint64(i) * 90 + segundos) * 1000));
    };
    // Day 5: 400 plays, every seventh cut short 20 s later (its "K" row in lower case), some with
    // an error text that is no "K".
    QList<QVariantList> dia5;
    for (int i = 0; i < 400; ++i) {
        const QString arquivo = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        dia5.append({arquivo, i % 11 == 1 ? QVariant(QStringLiteral("Nível de áudio baixo Ω")) : QVariant(),
                     QStringLiteral("PLY"), quando(i), 90000});
        if (i % 7 == 0)
            dia5.append({arquivo.toLower(), QStringLiteral("K"), QStringLiteral("PLY"), quando(i, 20), 90000});
    }
    // Day 6: first the cut-short row of day 5's F398, then 10 plays.
    QList<QVariantList> dia6{
        {QStringLiteral("f398"), QStringLiteral("K"), QStringLiteral("PLY"), quando(398, 20), 90000}};
    for (int i = 0; i < 10; ++i)
        dia6.append({QStringLiteral("G%1").arg(i), QVariant(), QStringLiteral("Play"),
                     QVariant::fromValue(base.addDays(1).addMs(i * 60000)), 60000});
    const QString arquivo5 = QDir(logs).filePath(QStringLiteral("20240105.mdb"));
    const QString arquivo6 = QDir(logs).filePath(QStringLiteral("240106.mdb"));
    QList<QByteArray> conteudos;
    for (const auto &[arquivo, linhas] : {std::pair{arquivo5, dia5}, std::pair{arquivo6, dia6}}) {
        TAccessEscritor::CriarBanco(arquivo, {history}, TFormatoAccess::Jet4);
        TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("History"), linhas);
        EXPECT_EQ(TAccessEscritor::Formato(arquivo), TFormatoAccess::Jet4);
        OsDoisLeitoresLeemIgual(arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        conteudos.append(f.readAll());
    }
    EXPECT_GT(conteudos.first().size(), 4096 * 5);

    const QString lidos = dir.filePath(QStringLiteral("lidos"));
    TImportacaoExposta imp(logs, lidos, false, false);
    imp.Hoje = [] { return QDate(2024, 1, 7); };
    imp.CarregarRegistros();
    const QString rastro = imp.Rastro.join(u'\n');
    EXPECT_TRUE(
        rastro.contains(QStringLiteral("Arquivo processado: %1 - registros: %2").arg(arquivo5).arg(dia5.size())))
        << rastro.toStdString();
    EXPECT_TRUE(rastro.contains(QStringLiteral("Arquivo processado: %1 - registros: 11").arg(arquivo6)))
        << rastro.toStdString();
    EXPECT_EQ(imp.RegistroCount(), 400 - 58 - 1 + 10);
    imp.MoverArquivosProcessados();
    for (qsizetype k = 0; k < 2; ++k) {
        QFile f(QDir(lidos).filePath(QFileInfo(k == 0 ? arquivo5 : arquivo6).fileName()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), conteudos.at(k));
    }
}

namespace audiovaulttest {

TFieldDef avCampo(const char *nome, int tamanho, TFieldType tipo = TFieldType::ftString)
{
    TFieldDef def;
    def.name = QLatin1String(nome);
    def.size = tamanho;
    def.type = tipo;
    return def;
}

// The song catalogue on the server, as the import sees it.
class TCatalogoAudioVault : public TMemoryProvider
{
public:
    TCatalogoAudioVault()
    {
        TFieldDefs defs{avCampo("ID", 38),
                        avCampo("ARQUIVO", 260),
                        avCampo("INTERPRETE", 100),
                        avCampo("NOME", 100),
                        avCampo("TEMPO", 0, TFieldType::ftInteger),
                        avCampo("INTRODUCAO", 0, TFieldType::ftInteger)};
        defs[0].inKey = true;
        table(QStringLiteral("dspMusica"), defs);
    }
};

class TMusicasAudioVault : public TCustomDM
{
public:
    explicit TMusicasAudioVault(QObject *owner) : TCustomDM(owner)
    {
        SetDataSet(&AddDataSet(QStringLiteral("cdsMusica"), QStringLiteral("dspMusica")));
        DataSet()->OnNewRecord = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create()); };
    }
};

} // namespace audiovaulttest

// AudioVAULT's catalogue made by our writer, read by the real reader: the category (letter case
// ignored), filled client and description, codes of at most 13 characters; blanks fall back to
// the code; a song already there is counted, not sent; a catalogue that cannot be read ends
// the run with its message, the password masked.
TEST_F(AudioVaultDia, ImportacaoDeMusicasDoCatalogo)
{
    qunsetenv("ORBENTA_LEITOR_MDB");
    QTemporaryDir dir;
    const QString mdb = dir.filePath(QStringLiteral("AVAir.mdb"));
    using T = TColunaAccessDef::TTipo;
    // Made with its rows (a catalogue with other keys than digits gets no index of ours).
    const QString vazio(QLatin1String(""));
    TTabelaAccessDef files{QStringLiteral("FILES"),
                           {{QStringLiteral("FILE"), T::Texto, 20},
                            {QStringLiteral("FILETYPE"), T::Inteiro},
                            {QStringLiteral("CLIENTID"), T::Texto, 50},
                            {QStringLiteral("DESCRIPTION"), T::Texto, 100},
                            {QStringLiteral("AUDIOLENGTH"), T::Inteiro},
                            {QStringLiteral("INTRO"), T::Inteiro},
                            {QStringLiteral("CAT"), T::Texto, 10}},
                           QStringLiteral("FILE")};
    files.Linhas = {
        {QStringLiteral("0001"), 1, QStringLiteral("  Tom Jobim "), QStringLiteral("Águas de Março"), 185000, 12,
         QStringLiteral("MUS")},
        {QStringLiteral("0002"), 1, QStringLiteral("Elis"), QStringLiteral("Já cadastrada"), 1000, 0,
         QStringLiteral("mus")},
        {QStringLiteral("0003"), 1, QVariant(), QStringLiteral("Sem cliente"), 1000, 0, QStringLiteral("MUS")},
        {QStringLiteral("0004"), 1, QStringLiteral("X"), vazio, 1000, 0, QStringLiteral("MUS")},
        {QStringLiteral("CODIGO_LONGO_1"), 1, QStringLiteral("X"), QStringLiteral("Y"), 1000, 0, QStringLiteral("MUS")},
        {QStringLiteral("0006"), 1, QStringLiteral("X"), QStringLiteral("Comercial"), 1000, 0, QStringLiteral("COM")},
        {QStringLiteral("0007"), 1, QStringLiteral("   "), QStringLiteral("   "), 2000, 3, QStringLiteral("MUS")}};
    TAccessEscritor::CriarBanco(mdb, {files});

    TCatalogoAudioVault catalogo;
    TMemoryProvider::addRow(catalogo.tables.at(QStringLiteral("DSPMUSICA")),
                            {TVariant(Guid::create()), TVariant(QStringLiteral("0002")),
                             TVariant(QStringLiteral("Elis")), TVariant(QStringLiteral("Já cadastrada")),
                             TVariant(std::int64_t(30)), TVariant(std::int64_t(0))});
    TCustomDM::SetDefaultProvider(&catalogo);
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAudioVaultFactoryEVR::IdEVR);
    GetParamManager().SetParamValue(
        QStringLiteral("AV_AVAirMDB"),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=segredo;Data Source=") + mdb);
    EXPECT_EQ(GetIntegracaoFactory().FormClassImportacaoMusica(), &TFormAudioVaultImportacaoMusicas::staticMetaObject);
    const auto anterior = TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(
        [](QObject *owner) { return std::make_unique<TMusicasAudioVault>(owner); });
    {
        TFormAudioVaultImportacaoMusicas form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Importação de Músicas"));
        EXPECT_EQ(form.EditCategoria->text(), QStringLiteral("MUS"));
        form.resize(640, 460);
        form.show();
        form.ButtonImportar->click();
        EXPECT_EQ(form.Disponiveis(), 3) << form.MemoLog->toPlainText().toStdString();
        EXPECT_EQ(form.Cadastradas(), 1);
        EXPECT_EQ(form.Importadas(), 2);
        EXPECT_FALSE(form.FDataSet.Active());
        telaTeste::salvarTela(form,
                              QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormAudioVaultImportacaoMusicas.png"));

        form.FConexao =
            QStringLiteral("Data Source=%1;Pwd=segredo").arg(dir.filePath(QStringLiteral("nao_existe.mdb")));
        form.ButtonImportar->click();
        const QString log = form.MemoLog->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("Erro: Erro ao conectar AudioVAULT (Data Source=")))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("segredo")));
    }
    TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(anterior);
    TCustomDM::SetDefaultProvider(nullptr);
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
    const TColumnStore &t = catalogo.tables.at(QStringLiteral("DSPMUSICA"));
    ASSERT_EQ(t.rowCount(), 3u);
    QMap<QString, QStringList> porArquivo;
    for (std::uint32_t r = 0; r < t.rowCount(); ++r)
        porArquivo[t.value(1, r).toString()] = {t.value(2, r).toString(), t.value(3, r).toString(),
                                                t.value(4, r).toString(), t.value(5, r).toString()};
    EXPECT_EQ(porArquivo.value(QStringLiteral("0001")),
              (QStringList{QStringLiteral("Tom Jobim"), QStringLiteral("Águas de Março"),
                           QString::number(TTimeFormat::MilisecondsToFrames(185000)), QStringLiteral("12")}));
    EXPECT_EQ(porArquivo.value(QStringLiteral("0007")),
              (QStringList{QStringLiteral("0007"), QStringLiteral("0007"),
                           QString::number(TTimeFormat::MilisecondsToFrames(2000)), QStringLiteral("3")}));
}

TEST_F(AudioVaultDia, SubmenuDeComandos)
{
    QMenu inserir;
    QStringList recebidos;
    const auto handler = [&recebidos](const QString &c) { recebidos << c; };
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
    EXPECT_FALSE(TAudioVaultComandosEspeciais::Adicionar(inserir, handler));
    EXPECT_TRUE(inserir.actions().isEmpty());

    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAudioVaultFactoryEVR::IdEVR.toLower());
    ASSERT_TRUE(TAudioVaultComandosEspeciais::Adicionar(inserir, handler));
    auto *sub = inserir.findChild<QMenu *>(QStringLiteral("MenuComandosAudioVault"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), QStringLiteral("Comandos AudioVault"));
    QStringList titulos;
    for (QAction *a : sub->actions()) {
        if (a->isSeparator())
            continue;
        titulos << a->text();
        a->trigger();
    }
    EXPECT_EQ(titulos.first(), QStringLiteral("Momentâneo 1"));
    EXPECT_EQ(titulos.size(), 10);
    EXPECT_EQ(recebidos,
              (QStringList{"RMO;1", "RMO;2", "RMO;3", "RMO;4", "RMO;5", "RMO;6", "RMO;7", "RMO;8", "STR", "STP"}));
    EXPECT_EQ(TAudioVaultUtils::CaminhoUNC(QStringLiteral("AVSRV"), QStringLiteral("E:\\AUDIO\\X.WAV")),
              QStringLiteral("\\\\AVSRV\\E\\AUDIO\\X.WAV"));
}

// The catalogue look-up over a stand-in reader: the file's row, a code not there, a remote
// workstation, a catalogue without "Path", and a catalogue that cannot be read (password masked).
TEST(AudioVaultPlayer, ArquivoPeloCatalogo)
{
    QTemporaryDir dir;
    // The stand-in reader answers with the bytes of a file, as they are.
    const auto leitor = [&dir](const QByteArray &corpo) {
        const QString saida = dir.filePath(QStringLiteral("saida.txt"));
        QFile r(saida);
        EXPECT_TRUE(r.open(QIODevice::WriteOnly | QIODevice::Truncate));
        r.write(corpo);
        r.close();
        const QString caminho = dir.filePath(QStringLiteral("leitor.sh"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\necho >> '" + dir.filePath(QStringLiteral("leituras")).toLocal8Bit() + "'\ncat '"
                + saida.toLocal8Bit() + "'\n");
        f.close();
        QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ORBENTA_LEITOR_MDB", caminho.toLocal8Bit());
        // A catalogue read is kept while its file stays as it was: AudioVAULT changed it.
        QFile m(dir.filePath(QStringLiteral("AVAir.mdb")));
        if (m.exists() && m.open(QIODevice::Append))
            m.write("x");
    };
    const QString mdb = dir.filePath(QStringLiteral("AVAir.mdb"));
    {
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString conexao =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=segredo;Data Source=") + mdb;
    leitor("O\nH4:FILE2:108:FILETYPE1:44:Path2:10\nR3:0011:212:D:\\OUTRO.WAV\nR3:0011:114:E:\\AUDIO\\X.WAV\nF1:2\n");
    TAudioVaultArquivoPlayer player(conexao, QStringLiteral("AVSRV"));
    player.SetID(QStringLiteral("001"));
    // AudioVAULT's share, unmapped here, is named with its setting as the screen shows it; mapped,
    // it is the local file.
    try {
        player.GetFileName();
        ADD_FAILURE() << "an unmapped share was taken";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Consultar Áudios > Nome servidor áudio\"")))
            << e.message().toStdString();
    }
    const QList<TMapeamento> tabela = TMapeamentoCaminhos::Tabela();
    TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\avsrv\\e"), QStringLiteral("/mnt/av")}});
    EXPECT_EQ(player.GetFileName(), QStringLiteral("/mnt/av/AUDIO/X.WAV"));
    TMapeamentoCaminhos::Definir(tabela);
    player.SetID(QStringLiteral("999"));
    EXPECT_EQ(player.GetFileName(), QString());
    // Three look-ups, one read of the unchanged catalogue.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("leituras"))).size(), 1);
    player.SetID(QStringLiteral("001"));
    player.SetPlayerRemoto(true);
    EXPECT_EQ(player.GetFileName(), QString());
    player.SetPlayerRemoto(false);

    leitor("O\nH4:FILE2:108:FILETYPE1:4\nR3:0011:1\nF1:1\n");
    EXPECT_THROW(player.GetFileName(), EValidationError);

    leitor("O\nE8:quebrado\n");
    try {
        player.GetFileName();
        ADD_FAILURE();
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao conectar AudioVAULT (")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("quebrado")));
    }
    qunsetenv("ORBENTA_LEITOR_MDB");
}

// A SQL Server catalogue goes the ODBC road of InfoAudio 9 (here a SQLite database of the same
// table in its place): the file's path on AudioVAULT's share, mapped to this workstation.
TEST(AudioVaultPlayer, CatalogoSqlServer)
{
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("avair.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("av-sqlserver"));
        db.setDatabaseName(banco);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE FILES ([FILE] TEXT, FILETYPE INTEGER, Path TEXT)")));
        ASSERT_TRUE(q.exec(
            QStringLiteral("INSERT INTO FILES VALUES ('001', 1, 'E:\\AUDIO\\X.WAV'), ('001', 2, 'E:\\OUTRO.WAV')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("av-sqlserver"));
    const auto destino = TConexaoInfoAudio9::Destino;
    TConexaoInfoAudio9::Destino = [banco](const QString &) { return std::pair{QStringLiteral("QSQLITE"), banco}; };
    const QString conexao =
        QStringLiteral("Provider=SQLOLEDB.1;Password=segredo;User ID=sa;Initial Catalog=AVAIR;Data Source=AVSRV");
    EXPECT_TRUE(TAudioVaultUtils::ConexaoSqlServer(conexao));
    EXPECT_FALSE(TAudioVaultUtils::ConexaoSqlServer(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\AV\\AVAir.mdb")));
    const QList<TMapeamento> tabela = TMapeamentoCaminhos::Tabela();
    TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\avsrv\\e"), QStringLiteral("/mnt/av")}});
    TAudioVaultArquivoPlayer player(conexao, QStringLiteral("AVSRV"));
    player.SetID(QStringLiteral("001"));
    EXPECT_EQ(player.GetFileName(), QStringLiteral("/mnt/av/AUDIO/X.WAV"));
    // A catalogue that cannot be reached names AudioVAULT, not its password.
    TConexaoInfoAudio9::Destino = [](const QString &) {
        return std::pair{QStringLiteral("QSQLITE"), QStringLiteral("/nao/existe/x.db")};
    };
    TAudioVaultArquivoPlayer outro(conexao + QStringLiteral(";Application Name=x"), QStringLiteral("AVSRV"));
    outro.SetID(QStringLiteral("001"));
    try {
        outro.GetFileName();
        ADD_FAILURE() << "an unreachable catalogue answered";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao conectar no AudioVAULT (")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo")));
    }
    TConexaoInfoAudio9::Destino = destino;
    TMapeamentoCaminhos::Definir(tabela);
}
