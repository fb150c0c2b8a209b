// The song catalogue over loopback TCP: an application server in this process on a SQLite file
// with 100 000 songs of 30 000 performers, a client data set opening the whole catalogue from
// "dspMusica" (45 columns, the CD and registry descriptions joined), and one typed song search
// ("dspBuscaMusica") that finds 500 songs by a word of their titles. Both are compared in the
// same run with the sqlite3 library alone in this process running the same SELECT into the
// same column store. The last two lines are the figures the project tracks:
//   catalogue_fetch_vs_sqlite_ratio <x>   song_search_vs_sqlite_ratio <x>

#include "common/BestOf.h"
#include "common/SqliteRows.h"

#include "core/RemoteDataSetProvider.h"
#include "data/DataPacket.h"
#include "data/Params.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "musical/MusicalArea.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/Providers.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Songs = 100'000;
constexpr int Performers = 30'000;
constexpr int SearchHits = 500;
constexpr int Runs = 3;

const QString AdminPassword = QStringLiteral("bench-adm1n");

// The catalogue, written by the server's own database layer.
void seedCatalogue(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    for (int e = 0; e < 20; ++e) {
        q.prepare(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES (?, ?)"));
        q.bindValue(0, QStringLiteral("{E%1}").arg(e));
        q.bindValue(1, QStringLiteral("Estilo %1").arg(e));
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO GRAVADORAS (CODIGO, NOME) VALUES (?, ?)"));
        q.bindValue(0, QStringLiteral("{G%1}").arg(e));
        q.bindValue(1, QStringLiteral("Gravadora %1").arg(e));
        q.exec();
    }
    q.prepare(QStringLiteral(
        "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ANO, ESTILO, GRAVADORA, CADASTRADO_EM,"
        " TEMPO, RITMO, DISPONIVEL, ARQUIVO, ULTIMA_EXECUCAO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDateTime cadastro(QDate(2025, 3, 1), QTime(10, 0));
    for (int i = 0; i < Songs; ++i) {
        // Every 200th song has "Luar" in its title: the search finds exactly those.
        const QString nome = i % (Songs / SearchHits) == 0 ? QStringLiteral("Luar do Sertão %1").arg(i)
                                                           : QStringLiteral("Canção número %1").arg(i);
        q.bindValue(0, QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QChar(u'0')).toUpper());
        q.bindValue(1, empresa);
        q.bindValue(2, QStringLiteral("Intérprete %1").arg(i % Performers, 5, 10, QChar(u'0')));
        q.bindValue(3, nome);
        q.bindValue(4, QString::number(1960 + i % 60));
        q.bindValue(5, QStringLiteral("{E%1}").arg(i % 20));
        q.bindValue(6, QStringLiteral("{G%1}").arg(i % 20));
        q.bindValue(7, cadastro);
        q.bindValue(8, 180 + i % 120);
        q.bindValue(9, 1 + i % 9);
        q.bindValue(10, QStringLiteral("1"));
        q.bindValue(11, i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("M%1.mp3").arg(i, 5, 10, QChar(u'0'))));
        q.bindValue(12, i % 3 == 0 ? QVariant() : QVariant(cadastro.addDays(i % 90)));
        q.exec();
    }
    c.commit();
}

// The provider's own SELECT, with the company as a plain value: what sqlite3 alone runs.
QString directSql(const TProviderDef &p, const QString &where, const QString &empresa)
{
    QStringList cols;
    for (const TProviderColumn &c : p.columns)
        cols << c.sql;
    return QStringLiteral("SELECT %1 %2 WHERE M.EMPRESA_ID = '%3'%4 ORDER BY %5")
        .arg(cols.join(QStringLiteral(", ")), p.from, empresa, where, p.orderBy);
}

TFieldDefs fieldDefsOf(const TProviderDef &p)
{
    TFieldDefs defs;
    for (const TProviderColumn &c : p.columns) {
        TFieldDef d;
        d.name = c.field;
        d.type = c.type;
        d.size = c.size;
        defs.append(d);
    }
    return defs;
}

std::uint32_t readDirect(sqlite3 *db, const QString &sql, const TFieldDefs &defs)
{
    TColumnStore store(defs);
    sqlite3_stmt *sel = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &sel, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    readSqliteRows(sel, store);
    sqlite3_finalize(sel);
    return store.rowCount();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    registerMusicalArea();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalogue.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seedCatalogue(server->database(), empresa);
    server->listen(QHostAddress::LocalHost, 0);

    TRpcMessage message;
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server->serverPort();
    TRpcTcpChannel channel(settings);
    // The whole catalogue of 100 000 songs is one answer of about 26 MB, beyond the client's
    // default limit of 20 MiB for one answer: the bench raises it to measure the road itself.
    // The program never asks for it (the songs consult opens on a search, not on show).
    channel.setMaxPackageSize(64 * 1024 * 1024);
    TUsuario user;
    bool newer = false;
    CoNevraLoginService::Create(message, channel)
        ->Login2(QStringLiteral("admin"), AdminPassword, 1, QStringLiteral("BENCH"), QStringLiteral("0.1.0"), user,
                 newer);
    server->admin().trocarEmpresa(message.clientId(), empresa);
    TRemoteDataSetProvider provider(message, channel);

    const TProviderDef &musicas = *server->providerRegistry().find(QStringLiteral("dspMusica"));
    const TProviderDef &busca = *server->providerRegistry().find(QStringLiteral("dspBuscaMusica"));
    sqlite3 *direct = nullptr;
    sqlite3_open(path.toUtf8().constData(), &direct);
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                 nullptr);

    // The catalogue into a client data set, against the same SELECT with sqlite3.
    int fetched = 0;
    const double fetch = bestOf(Runs, [&] {
        TQueryDataSet ds;
        ds.setObjectName(QStringLiteral("cdsMusica"));
        ds.SetProviderName(QStringLiteral("dspMusica"));
        ds.SetProvider(&provider);
        for (const TFieldDef &d : fieldDefsOf(musicas))
            ds.AddField(d);
        ds.Open();
        fetched = ds.RecordCount();
    });
    // Where the fetch goes: the provider alone (query and packet), and the packet's decoding.
    QByteArray packet;
    const double providerAlone = bestOf(Runs, [&] {
        packet = server->providers()
                     .getRecords(message.clientId(), QStringLiteral("dspMusica"), TParams(), QString())
                     .packet;
    });
    const double decode = bestOf(Runs, [&] { (void)TDataPacket::decode(packet).rowCount(); });
    std::uint32_t directRows = 0;
    const QString todas = directSql(musicas, QString(), empresa);
    const double directFetch = bestOf(Runs, [&] { directRows = readDirect(direct, todas, fieldDefsOf(musicas)); });

    // One typed search for a word of the titles, against the same filter with sqlite3.
    TParams params;
    params.CreateParam(TFieldType::ftString, QStringLiteral("PTEXTO")).SetValue(TVariant(QStringLiteral("luar")));
    params.CreateParam(TFieldType::ftString, QStringLiteral("PCAMPO")).SetValue(TVariant(QStringLiteral("NOME")));
    int found = 0;
    const double search = bestOf(Runs, [&] {
        TQueryDataSet ds;
        ds.setObjectName(QStringLiteral("cdsBuscarMusica"));
        ds.SetProviderName(QStringLiteral("dspBuscaMusica"));
        ds.SetProvider(&provider);
        for (const TFieldDef &d : fieldDefsOf(busca))
            ds.AddField(d);
        ds.Params() = params;
        ds.Open();
        found = ds.RecordCount();
    });
    std::uint32_t directFound = 0;
    const QString filtro = directSql(busca, QStringLiteral(" AND M.EXCLUIDA = '0' AND M.NOME LIKE '%luar%'"), empresa);
    const double directSearch = bestOf(Runs, [&] { directFound = readDirect(direct, filtro, fieldDefsOf(busca)); });
    sqlite3_close(direct);
    if (fetched != Songs || directRows != std::uint32_t(Songs) || found != SearchHits
        || directFound != std::uint32_t(SearchHits)) {
        std::fprintf(stderr, "fetched %d (sqlite %u) of %d songs; the search found %d (sqlite %u) of %d\n", fetched,
                     directRows, Songs, found, directFound, SearchHits);
        return 1;
    }

    std::printf("catalogue of %d songs (%d performers, %d columns): %.1f ms over the server, %.1f ms with sqlite3\n",
                Songs, Performers, int(musicas.columns.size()), fetch * 1e3, directFetch * 1e3);
    std::printf("  the provider alone %.1f ms, decoding the packet of %.1f MB %.1f ms\n", providerAlone * 1e3,
                double(packet.size()) / 1e6, decode * 1e3);
    std::printf("typed search finding %d songs: %.1f ms over the server, %.1f ms with sqlite3\n", SearchHits,
                search * 1e3, directSearch * 1e3);
    std::printf("catalogue_fetch_vs_sqlite_ratio %.3f\n", fetch / directFetch);
    std::printf("song_search_vs_sqlite_ratio %.3f\n", search / directSearch);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
