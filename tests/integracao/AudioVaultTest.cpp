// AudioVAULT's files: the EVR and Scheduler line layouts byte for byte, the running clock and
// the synchronism fix-up, the Scheduler's merge, the history names and the history rows.
#include "base/Exceptions.h"
#include "core/TimeFormat.h"
#include "modules/integracao/audiovault/AudioVaultEventos.h"
#include "playout/AccessBanco.h"
#include "remote/NevraLibrary.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t Hms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 1000LL; }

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
    const QString esperado = QStringLiteral("PLY|14:30:05|") + QString(52, QLatin1Char('D')) +
                             QStringLiteral("|00:03:05| 0|ARQUIVOLONGO1|   0|   0|00|00:00:00|00:00:00:00|"
                                            "00:00:00:00|  0|      |") +
                             QString(40, QLatin1Char(' ')) + QStringLiteral("|   |24A051430");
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
    const struct { const char *nome; TNomeHistorico r; QDate data; } casos[] = {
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
        linha("song1", "K", "PLY", base.addMs(20000), 180000);   // cut short: removes SONG1
        linha("X", "%W.E falha", "PLY", base, 1000);             // skipped
        linha("", "", "PLY", base, 1000);                        // skipped
        linha("Y", "", "ply", base, 1000);                       // action case counts: skipped
        linha("OTHER", "K", "PLY", base.addMs(600000), 60000);   // too far from OTHER: no effect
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
