// The monthly ECAD report of a 24-hour station: an application server in this process on a
// SQLite file holding a month of music schedules (17 songs and one break an hour, 12 240 song
// lines), read over loopback TCP into the report's data module with the predicted times. Timed:
// the report built from those rows (song records, the fixed-width lines, Windows-1252) and
// saved zipped, against writing the very same bytes to a file and zipping it. The last line is
// the figure the project tracks:
//   ecad_month_vs_write_ratio <x>

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "core/CustomDM.h"
#include "core/TimeFormat.h"
#include "data/SQLUtils.h"
#include "musical/ECADDataDM.h"
#include "musical/ECADExportacao.h"
#include "musical/MusicalArea.h"
#include "playout/ArquivoTextoPlayout.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "ui/ZipUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// June 2026 has 30 days, so the first day of the month plus Dias - 1 is its last day. The row
// count checked in main is derived from this value too.
constexpr int Dias = 30;
// Positions 0 to 15 of an hour are songs, position 16 is the break and position 17 is one more
// song: 18 rows an hour, 17 of them songs.
constexpr int MusicasAntesDoBreak = 16;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

// Fills the music register and the schedule in one transaction, which spares SQLite a commit per
// row. The schedule gets 30 x 24 x 18 = 12 960 rows, of which 720 are breaks and 12 240 songs.
void semearMes(TDatabase &db, const QString &empresa, const QDate &inicio)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(
        QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ANO, CADASTRADO_EM, TEMPO, AUTOR,"
                       " CODIGO_ECAD_OBRA_MUSICAL, CODIGO_ISRC_FONOGRAMA) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < 2000; ++i) {
        // The key is the index in eight hexadecimal digits: 255 gives
        // {000000FF-0000-4000-8000-000000000000}. The schedule below builds MUSICA_ID with the
        // same pattern, so the two must change together or the songs no longer match.
        q.bindValue(0, QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QChar(u'0')).toUpper());
        q.bindValue(1, empresa);
        q.bindValue(2, QStringLiteral("Intérprete %1, Convidado; Banda").arg(i % 700));
        q.bindValue(3, QStringLiteral("Canção número %1").arg(i));
        q.bindValue(4, QString::number(1960 + i % 60));
        q.bindValue(5, QDateTime(QDate(2025, 1, 1), QTime()));
        q.bindValue(6, 180 * 30); // 3 minutes at 30 frames a second
        q.bindValue(7, QStringLiteral("Autor %1 / Parceiro").arg(i % 300));
        q.bindValue(8, 1000 + i);
        q.bindValue(9, QStringLiteral("BRMCA%1").arg(i, 7, 10, QChar(u'0')));
        q.exec();
    }
    // Preparing again replaces the register's INSERT in the same query object, so the positions
    // bound from here on belong to the schedule's columns.
    q.prepare(QStringLiteral(
        "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, HORARIO, TEMPO)"
        " VALUES (?,?,?,?,?,?,?,?,?)"));
    // Counts songs and breaks alike and runs through the whole month, which keeps the {P0}, {P1},
    // ... ids unique.
    int n = 0;
    for (int d = 0; d < Dias; ++d) {
        const QDate dia = inicio.addDays(d);
        for (int h = 0; h < 24; ++h) {
            for (int p = 0; p <= MusicasAntesDoBreak + 1; ++p) {
                const bool breakComercial = p == MusicasAntesDoBreak;
                q.bindValue(0, QStringLiteral("{P%1}").arg(n));
                q.bindValue(1, empresa);
                q.bindValue(2, QDateTime(dia, QTime()));
                q.bindValue(3, h);
                q.bindValue(4, p);
                q.bindValue(5, breakComercial ? QStringLiteral("B") : QStringLiteral("M"));
                // The remainder keeps the key inside the 2000 seeded songs: row 2005 plays song 5,
                // key {00000005-...}. A break has no song and stores NULL.
                q.bindValue(6, breakComercial ? QVariant()
                                              : QVariant(QStringLiteral("{%1-0000-4000-8000-000000000000}")
                                                             .arg(n % 2000, 8, 16, QChar(u'0'))
                                                             .toUpper()));
                // The break alone has a clock time, ten minutes before the hour ends. The songs
                // have NULL here and a duration of 0 in the schedule; their 5400 units are in the
                // register.
                q.bindValue(7, breakComercial ? QVariant(QDateTime(dia, QTime(h, 50))) : QVariant());
                q.bindValue(8, breakComercial ? 120 * 30 : 0);
                q.exec();
                ++n;
            }
        }
    }
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The SQL dialect and the music area are set up before the server instance is created, because
    // the seeding that follows writes to the music tables right away.
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    registerMusicalArea();
    // Must agree with the seed, which writes durations as seconds x 30: a song of 180 seconds is
    // 5400 units.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("ecad.db")), AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    const QDate inicio(2026, 6, 1);
    semearMes(server->database(), empresa, inicio);
    // Port 0 lets the system pick a free port, so the server has to be listening before the client
    // is built from it.
    server->listen(QHostAddress::LocalHost, 0);
    TLoopbackClient client(*server, AdminPassword, 1);
    // The client's session is moved to the company the rows were seeded under.
    server->admin().trocarEmpresa(client.message.clientId(), empresa);
    TCustomDM::SetDefaultProvider(client.provider.get());

    TECADDataDM dm;
    const auto t0 = std::chrono::steady_clock::now();
    // Both ends count: day 1 to day 30, hours 0 to 23. This load is timed once and stays out of
    // the ratio.
    dm.AbrirMusical(inicio, inicio.addDays(Dias - 1), 0, 23);
    const double abrir = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int linhas = dm.cdsECAD->RecordCount();

    TECADExportacao ecad;
    ecad.CodigoECAD = 123456;
    ecad.RazaoSocial = QStringLiteral("Rádio Central Ltda");
    ecad.SetCNPJ(QStringLiteral("12.345.678/0001-90"));
    ecad.Email = QStringLiteral("musical@radio.com.br");
    ecad.VersaoAplicacao = QStringLiteral("1.0.0");
    const QString pastaRelatorio = dir.filePath(QStringLiteral("relatorio"));
    const QString pastaBytes = dir.filePath(QStringLiteral("bytes"));
    QDir().mkpath(pastaRelatorio);
    QDir().mkpath(pastaBytes);
    QStringList texto;
    QString zip;
    // Building and saving are timed as one unit, and this is the ratio's numerator. The same texto
    // is passed to all runs, and the line count checked below holds just when Gerar starts its
    // list afresh.
    const double relatorio = bestOf(Runs, [&] {
        ecad.Gerar(dm, texto, QDate(2026, 7, 1));
        zip = ecad.Salvar(pastaRelatorio, texto);
    });
    // The three parts are measured again on their own, each with its own best of five, so they
    // need not add up to the figure above.
    const double gerar = bestOf(Runs, [&] { ecad.Gerar(dm, texto, QDate(2026, 7, 1)); });
    const double codificar = bestOf(Runs, [&] { (void)TArquivoTextoPlayout::Codificar(texto); });
    const double salvar = bestOf(Runs, [&] { zip = ecad.Salvar(pastaRelatorio, texto); });
    const QByteArray bytes = TArquivoTextoPlayout::Codificar(texto);
    const QString exp = QDir(pastaBytes).filePath(ecad.ObterNomeArquivo());
    // The yardstick covers writing the encoded text, zipping it and deleting the plain file. The
    // encoding was done beforehand and is not in the time.
    const double escrita = bestOf(Runs, [&] {
        QFile f(exp);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(exp));
        // Closing flushes what QFile still buffers, so the zip step reads the complete file.
        f.close();
        bool criado = false;
        // Cutting four characters drops a dot and a three-letter extension before .zip is added.
        TZipUtils::Zipar(exp, exp.left(exp.size() - 4) + QStringLiteral(".zip"), criado, 0);
        QFile::remove(exp);
    });
    // For the full month this means 30 x 24 x 17 = 12 240 song rows and 12 240 + 2 + 60 = 12 302
    // lines: two for the whole report and two for each day. Any other count ends the run before a
    // ratio is printed.
    if (linhas != Dias * 24 * (MusicasAntesDoBreak + 1) || texto.size() != linhas + 2 + 2 * Dias) {
        std::fprintf(stderr, "%d song rows (expected %d), %lld lines\n", linhas, Dias * 24 * (MusicasAntesDoBreak + 1),
                     static_cast<long long>(texto.size()));
        return 1;
    }
    std::printf("a month of %d song lines: the rows read and timed over the server in %.1f ms\n", linhas, abrir * 1e3);
    std::printf("report built and zipped %.1f ms (%.1f MB of text), the same bytes written and zipped %.1f ms\n",
                relatorio * 1e3, double(bytes.size()) / 1e6, escrita * 1e3);
    std::printf("  of which the lines %.1f ms, their Windows-1252 bytes %.1f ms, saving and zipping %.1f ms\n",
                gerar * 1e3, codificar * 1e3, salvar * 1e3);
    std::printf("ecad_month_vs_write_ratio %.3f\n", relatorio / escrita);
    // The default provider belongs to client, a local of main, so the global pointer is cleared
    // before client goes away.
    TCustomDM::SetDefaultProvider(nullptr);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
