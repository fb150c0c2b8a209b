// The road to air and back at a station's scale. A full synthetic day (400 songs and program
// items, 300 breaks with 3 000 insertions, 150 of the breaks network breaks the fillers top up)
// exported to M3U from the day already loaded: merge, fillers, validation lines, playlist and
// the write into the destination folder, against writing the same bytes with one QSaveFile
// (export_day_vs_write_ratio, goal at most 20). Then 100 000 aired records in 100 log files
// read, sent over loopback TCP in batches and stored by the server, against parsing the files
// alone (import_100k_vs_parse_ratio, goal at most 5).

#include "common/BestOf.h"

#include "comercial/BreakCom.h"
#include "comercial/ProgComCalhau.h"
#include "comercial/ProgramacaoBO.h"
#include "integracao/ImportaIrradiacao.h"
#include "comercial/ComercialArea.h"
#include "integracao/IntegracaoArea.h"
#include "musical/MusicalArea.h"
#include "integracao/m3u/M3UExportacao.h"

#include "core/TimeFormat.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/Database.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString AdminPassword = QStringLiteral("b3nch-export");
const QDate Dia(2027, 3, 15);

// The clock is pinned to 1 January 2027, ahead of the exported day in March, so the result does
// not depend on the date the benchmark runs.
TProgComAmbiente benchAmbiente()
{
    TProgComAmbiente a;
    a.Agora = [] { return QDateTime(QDate(2027, 1, 1), QTime(0, 0)); };
    return a;
}

// 400 music entries (songs and program items) with the 300 breaks among them.
std::unique_ptr<TProgramacao> benchDia()
{
    auto prog = std::make_unique<TProgramacao>(benchAmbiente());
    prog->SetData(Dia);
    // Times and durations in the day are held in frames, so the unit per second must be set in
    // main before this is called.
    const std::int64_t fps = TTimeFormat::FramesPorSegundo();
    for (int b = 0; b < 300; ++b) {
        // 300 breaks x 288 seconds make exactly 86 400 seconds, one day. The last one, b = 299,
        // falls at 86 112 seconds, which is 23:55:12.
        const std::int64_t horario = std::int64_t(b) * 288 * fps; // every 4 minutes 48 seconds
        auto bk = std::make_unique<TBreakCom>(Dia, horario, prog->Comercial().Ambiente());
        // Ten insertions of 30 seconds take 300 of these 360 seconds, which leaves 60 seconds for
        // fillers.
        bk->SetTempoMax(360 * fps);
        // Even indexes are network breaks, 150 of the 300.
        bk->SetRede(b % 2 == 0);
        for (int i = 0; i < 10; ++i) {
            auto *ins = new TInsercao;
            ins->ClienteNome = QStringLiteral("Cliente %1").arg(i);
            ins->Titulo = QStringLiteral("Título %1").arg(b * 10 + i);
            ins->ClienteID = QStringLiteral("{C%1}").arg(i);
            ins->TituloID = QStringLiteral("{T%1}").arg(b * 10 + i);
            ins->Arquivo = QStringLiteral("spot%1.mp3").arg(b * 10 + i);
            ins->Tempo = 30 * fps;
            bk->AdicionarInsercao(ins, -1);
        }
        // The day owns the break from here on and bk is empty, which is why the music list below
        // reads the time back through Comercial().Break(b).
        prog->Comercial().AdicionarBreak(std::move(bk));
    }
    // The position runs on through the whole day, across songs, items and breaks, and does not
    // restart at each hour.
    int posicao = 0;
    int b = 0;
    for (int m = 0; m < 400; ++m) {
        // Spreads the entries evenly by integer division: m = 16 gives 384 / 400 = 0, m = 17 gives
        // 408 / 400 = 1 and m = 399 gives 23.
        const int hora = m * 24 / 400;
        // The first of every four entries is a program item, so the 400 entries are 100 items and
        // 300 songs.
        if (m % 4 == 0) {
            auto *p = new TItemPrograma;
            p->Programa = QStringLiteral("Programa");
            p->Descricao = QStringLiteral("Item %1").arg(m);
            p->Arquivo = QStringLiteral("item%1.mp3").arg(m);
            prog->Musical().Items.push_back(std::make_unique<TItemMus>(hora, ++posicao, p));
        } else {
            auto *s = new TMusica;
            s->FInterprete = QStringLiteral("Intérprete %1").arg(m);
            s->FNome = QStringLiteral("Canção %1").arg(m);
            s->FArquivo = QStringLiteral("%1.mp3").arg(m, 5, 10, QLatin1Char('0'));
            prog->Musical().Items.push_back(std::make_unique<TItemMus>(hora, ++posicao, s));
        }
        // Three breaks after every four entries: 300 in the day.
        if (m % 4 == 3)
            for (int k = 0; k < 3 && b < 300; ++k, ++b)
                prog->Musical().Items.push_back(
                    std::make_unique<TItemMus>(hora, ++posicao, new TBreakMus(prog->Comercial().Break(b).Horario())));
    }
    return prog;
}

// Forty fillers of mixed length. Those with an index divisible by 5 have a theme, and since i % 10
// is then 0 or 5 there are just two: "Tema 0" and "Tema 5".
std::vector<TCalhau> benchCalhaus()
{
    std::vector<TCalhau> lista;
    for (int i = 0; i < 40; ++i) {
        TCalhau c;
        c.MaterialID = QStringLiteral("{CALHAU%1}").arg(i);
        c.Descricao = QStringLiteral("Calhau %1").arg(i);
        // The lengths cycle through 30, 15 and 10 seconds, so different combinations can fill the
        // 60 seconds a break has left.
        c.Tempo = (i % 3 == 0 ? 30 : (i % 3 == 1 ? 15 : 10)) * TTimeFormat::FramesPorSegundo();
        c.Arquivo = QStringLiteral("calhau%1.mp3").arg(i);
        c.Tema = i % 5 == 0 ? QStringLiteral("Tema %1").arg(i % 10) : QString();
        lista.push_back(c);
    }
    return lista;
}

void benchExportacao()
{
    QTemporaryDir dir;
    const std::vector<TCalhau> calhaus = benchCalhaus();
    QByteArray bytes;
    // Each run starts from a freshly loaded day (the load from the server is not timed).
    std::unique_ptr<TProgramacao> prog;
    // Larger than any real run, so the first pass always replaces it.
    double total = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Assigning frees the day of the previous pass. The exporter that pointed to it was local
        // to that pass and is already gone.
        prog = benchDia();
        TM3UExportacao exp;
        exp.SetProg(prog.get());
        exp.PastasDestino = dir.path();
        exp.FCaminhoMusicas = QStringLiteral("C:\\Musicas");
        exp.FCaminhoItens = QStringLiteral("C:\\Itens");
        exp.FCaminhoComerciais = QStringLiteral("C:\\Comerciais");
        exp.ManterHistoricoExportacao = [] { return false; };
        exp.BloquearSemMusical = [] { return true; };
        // The chooser always answers 0, which makes the fillers picked the same in each pass.
        // calhaus is captured by reference and outlives the exporter.
        exp.ProgramarCalhaus = [&calhaus](TProgramacao &p) {
            TProgComCalhau::ProgramarCalhaus(p.Comercial(), calhaus, [](int) { return 0; });
        };
        exp.GravarLog = [](const QDate &, const QString &) {};
        // bestOf runs the work once here, because a second run would work on a day already merged
        // and filled. The minimum over the passes is taken outside, which keeps building the day
        // out of the time. The merge comes before the export.
        total = std::min(total, bestOf(1, [&] {
                             prog->Mesclar();
                             exp.Executar();
                         }));
    }
    // Reads back the file of the last pass, so the yardstick writes exactly as many bytes as the
    // export did. If it cannot be opened, the size printed below is 0.
    QFile f(dir.filePath(TM3UExportacao::NomeArquivo(Dia)));
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    const QString alvo = dir.filePath(QStringLiteral("copia.m3u"));
    const double escrita = bestOf(5, [&] {
        // QSaveFile writes to a temporary file and puts it in place of the target on commit, so
        // that cost is part of the yardstick.
        QSaveFile s(alvo);
        if (s.open(QIODevice::WriteOnly)) {
            s.write(bytes);
            s.commit();
        }
    });
    std::printf("export_day_bytes %lld\n", static_cast<long long>(bytes.size()));
    std::printf("export_day_seconds %.4f\n", total);
    std::printf("write_same_bytes_seconds %.5f\n", escrita);
    std::printf("export_day_vs_write_ratio %.2f (goal <= 20)\n", total / escrita);
}

void benchImportacao()
{
    // The whole server's areas, as orbenta-server registers them: the playout area's
    // migrations read the commercial and music schedules.
    registerComercialArea();
    registerMusicalArea();
    registerIntegracaoArea();
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("export.db")), AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    // The port is chosen by the system, so serverPort() is read after this call.
    server->listen(QHostAddress::LocalHost, 0);
    TRpcMessage message;
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server->serverPort();
    TRpcTcpChannel channel(settings);
    TUsuario user;
    bool newer = false;
    // The login comes before the company change, which needs the client id that message carries.
    CoNevraLoginService::Create(message, channel)
        ->Login2(QStringLiteral("admin"), AdminPassword, 2, QStringLiteral("BENCH"), QStringLiteral("0.1.0"), user,
                 newer);
    server->admin().trocarEmpresa(message.clientId(), empresa);

    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const QDateTime inicio(QDate(2027, 3, 1), QTime(0, 0));
    for (int arquivo = 0; arquivo < 100; ++arquivo) {
        QByteArray texto;
        for (int i = 0; i < 1000; ++i) {
            // Records lie 13 seconds apart and a file covers 13 000 seconds, so each file starts
            // where the one before stopped and no time repeats. The last of the 100 000 falls on
            // 16 March at 01:06:27.
            const QDateTime quando = inicio.addSecs(qint64(arquivo) * 1000 * 13 + i * 13);
            // One line is a date and time, a semicolon and a file name, ended by CR LF:
            // "01/03/2027 00:00:13;spot1.mp3" is the second line of the first file. The names
            // repeat after 300.
            texto += quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1() + ";spot"
                     + QByteArray::number(i % 300) + ".mp3\r\n";
        }
        // Padding to three digits, 000.log to 099.log, makes the order by name also the order in
        // time.
        QFile f(QStringLiteral("%1/%2.log").arg(logs).arg(arquivo, 3, 10, QLatin1Char('0')));
        if (f.open(QIODevice::WriteOnly))
            f.write(texto);
    }
    // The yardstick includes listing the folder and reading the files besides parsing them. A
    // wrong count is reported but does not stop the benchmark.
    const double leitura = bestOf(3, [&] {
        std::size_t n = 0;
        for (const QFileInfo &info : QDir(logs).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile f(info.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly))
                n += TImportaIrradiacaoTexto::Ler(f.readAll(), info.fileName()).size();
        }
        if (n != 100000)
            std::fprintf(stderr, "parsed %zu records\n", n);
    });
    TImportaIrradiacaoTexto importador(logs);
    // The importer gets its own copy of the message, which carries the logged-in session, but just
    // a pointer to the channel. The channel is declared earlier and so outlives the importer.
    importador.ROMessage = std::make_shared<TRpcMessage>(message.copy());
    importador.ROChannel = &channel;
    importador.IntervaloEsperaMs = 5;
    // Timed once, on a database created for this benchmark, so the row count read next comes from
    // a single import. That count is printed for the reader to compare with 100 000.
    const double importacao = bestOf(1, [&] { importador.Executar(); });
    const int armazenados =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO")).toInt();
    std::printf("import_records_stored %d\n", armazenados);
    std::printf("import_100k_seconds %.3f\n", importacao);
    std::printf("parse_100k_seconds %.3f\n", leitura);
    std::printf("import_100k_vs_parse_ratio %.2f (goal <= 5)\n", importacao / leitura);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    // Has to come before benchExportacao, which turns seconds into frames while it builds the day.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    benchExportacao();
    benchImportacao();
    return 0;
}
