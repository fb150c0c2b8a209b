// The listener desk's requests-by-song consult over loopback TCP: an application server in this
// process on a SQLite file with two million song requests of one company (5 000 songs, 50 000
// listeners, one year), and the consult opened for the whole year as the desk opens it, a
// client data set on "dspPedidoMusicalPorMusica" with its period; compared in the same run with
// the sqlite3 library alone running one GROUP BY of the same requests (requests and distinct
// listeners per song, most requested first) into the same column store, on the same indexes.
// The last line is the figure the project tracks:
//   requests_by_song_vs_groupby_ratio <x>   (goal: at most 2)

#include "common/BestOf.h"
#include "common/SqliteRows.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"

#include "core/RemoteDataSetProvider.h"
#include "data/Params.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/Providers.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Seeds a station's year of song requests, then times the same question asked two ways and prints
// the ratio. The seed goes straight into the server's database before the server listens; the
// client then logs in over TCP, is moved to the seeded company and opens the consult through the
// provider. The direct side opens the same file with a second connection and reads into a column
// store built from the same provider columns. Both row counts must agree before a figure is
// printed, so the order is seed, ANALYZE, listen, login, measure, compare.
constexpr int Requests = 2'000'000;
constexpr int Songs = 5'000;
constexpr int Listeners = 50'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

// Builds a key from a type letter and seven upper-case hex digits, so songs, listeners and
// requests never share one: chave('A', 10) gives {A000000A-0000-4000-8000-000000000000}. Seven
// digits suffice, as 2 000 000 is 1E8480 in hex.
QString chave(char tipo, int i)
{
    return QStringLiteral("{%1%2-0000-4000-8000-000000000000}").arg(QChar(tipo)).arg(i, 7, 16, QChar(u'0')).toUpper();
}

// The songs and listeners go in before the requests, which refer to them by the keys chave
// rebuilds from the same numbers.
void seed(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    // One transaction holds all the inserts; without it SQLite would commit each of the two
    // million rows by itself.
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM)"
                             " VALUES (?, ?, ?, ?, ?)"));
    for (int m = 0; m < Songs; ++m) {
        q.bindValue(0, chave('A', m));
        q.bindValue(1, empresa);
        q.bindValue(2, QStringLiteral("Intérprete %1").arg(m % 700));
        q.bindValue(3, QStringLiteral("Canção %1").arg(m));
        q.bindValue(4, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME) VALUES (?, ?, ?)"));
    for (int o = 0; o < Listeners; ++o) {
        q.bindValue(0, chave('B', o));
        q.bindValue(1, empresa);
        q.bindValue(2, QStringLiteral("Ouvinte %1").arg(o));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO PEDIDOS_MUSICAIS (ID, EMPRESA_ID, MUSICA_ID, OUVINTE_ID, DATA_HORA, DIA)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    const QDateTime inicio(QDate(2025, 1, 1), QTime(0, 0));
    // A fixed start value makes the sequence, and so the data, the same on every run.
    std::uint32_t x = 12345;
    for (int i = 0; i < Requests; ++i) {
        // The unsigned product wraps modulo 2^32. About two draws in three leave the first term
        // below at 0 and land on songs 0 to 199; the others spread over the catalogue. The sum can
        // reach 4999 + 199 = 5198, which the % Songs at the binding brings back to 198.
        x = x * 1664525u + 1013904223u;
        // Some songs far more requested than others.
        const int musica = int((x >> 8) % Songs) * int((x >> 4) % 3 == 0 ? 1 : 0) + int((x >> 12) % 200);
        // Requests come 15 seconds apart, so the last is about 347 days after the first, in
        // mid-December, inside the year that is asked for.
        const QDateTime quando = inicio.addSecs(qint64(i) * 15);
        q.bindValue(0, chave('C', i));
        q.bindValue(1, empresa);
        q.bindValue(2, chave('A', musica % Songs));
        q.bindValue(3, chave('B', int((x >> 16) % Listeners)));
        q.bindValue(4, quando);
        q.bindValue(5, QDateTime(quando.date(), QTime(0, 0)));
        q.exec();
    }
    c.commit();
}

// Both sides take their fields from here, so the client data set and the direct column store have
// the same names, types and sizes in the same order.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    registerComercialArea();
    registerMusicalArea();
    registerOuvintesArea();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("requests.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seed(server->database(), empresa);
    // Run after the seed, so that SQLite's planner gets statistics of the full tables and not of
    // empty ones.
    TSqlQuery::exec(server->database(), QStringLiteral("ANALYZE"));
    // Port 0 lets the system pick a free one; the client settings read it back from serverPort().
    server->listen(QHostAddress::LocalHost, 0);

    TRpcMessage message;
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server->serverPort();
    TRpcTcpChannel channel(settings);
    TUsuario user;
    bool newer = false;
    CoNevraLoginService::Create(message, channel)
        ->Login2(QStringLiteral("admin"), AdminPassword, 3, QStringLiteral("BENCH"), QStringLiteral("0.1.0"), user,
                 newer);
    // Comes after the login, as the session is named by the message's client id. The company is
    // the one the seed wrote.
    server->admin().trocarEmpresa(message.clientId(), empresa);
    TRemoteDataSetProvider provider(message, channel);
    const TProviderDef &porMusica = *server->providerRegistry().find(QStringLiteral("dspPedidoMusicalPorMusica"));

    // The desk's whole year.
    const TDateTime ini = TDateTime::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    const TDateTime fim = TDateTime::fromDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)));
    int linhasServidor = 0;
    // Each run builds a new data set, so no rows are kept from the run before; its fields and
    // parameters are part of the time.
    const double servidor = bestOf(Runs, [&] {
        TQueryDataSet ds;
        ds.setObjectName(QStringLiteral("cdsPedidoMusicalPorMusica"));
        ds.SetProviderName(QStringLiteral("dspPedidoMusicalPorMusica"));
        ds.SetProvider(&provider);
        for (const TFieldDef &d : fieldDefsOf(porMusica))
            ds.AddField(d);
        ds.Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA")).SetValue(TVariant(empresa));
        ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAINI")).SetValue(TVariant(ini));
        ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAFIM")).SetValue(TVariant(fim));
        ds.Open();
        linhasServidor = ds.RecordCount();
    });

    // The same requests in one GROUP BY, the period bound as the texts the server stored.
    sqlite3 *direct = nullptr;
    sqlite3_open(path.toUtf8().constData(), &direct);
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // DATA_HORA is compared as text, so the bounds are taken from the column itself and have its
    // exact format. With >= and <= the first and last requests stay in, and the whole seed is
    // counted, as on the server side.
    QSqlQuery limites(server->database().connection());
    limites.exec(QStringLiteral("SELECT MIN(DATA_HORA), MAX(DATA_HORA) FROM PEDIDOS_MUSICAIS"));
    limites.next();
    const QByteArray primeiro = limites.value(0).toString().toUtf8();
    const QByteArray ultimo = limites.value(1).toString().toUtf8();
    const QByteArray empresaUtf8 = empresa.toUtf8();
    const QByteArray sql = "SELECT M.INTERPRETE, M.NOME, M.CODIGO, COUNT(*), COUNT(DISTINCT P.OUVINTE_ID)"
                           " FROM PEDIDOS_MUSICAIS P JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID"
                           " WHERE P.EMPRESA_ID = ? AND P.DATA_HORA >= ? AND P.DATA_HORA <= ?"
                           " GROUP BY M.CODIGO, M.INTERPRETE, M.NOME ORDER BY COUNT(*) DESC, M.INTERPRETE, M.NOME";
    std::uint32_t linhasDireto = 0;
    // Preparing the statement and creating the store are timed too. If preparing fails, the row
    // count stays 0 and the comparison below ends the program with 1.
    const double diretoTempo = bestOf(Runs, [&] {
        TColumnStore store(fieldDefsOf(porMusica));
        sqlite3_stmt *sel = nullptr;
        if (sqlite3_prepare_v2(direct, sql.constData(), -1, &sel, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(direct));
            return;
        }
        // SQLITE_STATIC makes sqlite keep the pointer without a copy, so the three byte arrays
        // must live unchanged until the statement is finalized; they are declared outside the
        // lambda.
        sqlite3_bind_text(sel, 1, empresaUtf8.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(sel, 2, primeiro.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(sel, 3, ultimo.constData(), -1, SQLITE_STATIC);
        readSqliteRows(sel, store);
        sqlite3_finalize(sel);
        linhasDireto = store.rowCount();
    });
    sqlite3_close(direct);
    // A ratio of two different answers would mean nothing, so an empty or unequal result prints no
    // figure. Only the number of rows is compared, not their contents.
    if (linhasServidor == 0 || std::uint32_t(linhasServidor) != linhasDireto) {
        std::fprintf(stderr, "the consult gave %d songs, the GROUP BY %u\n", linhasServidor, linhasDireto);
        return 1;
    }
    std::printf("%d requests of %d songs; by song %.1f ms over the server, %.1f ms with one GROUP BY in sqlite3\n",
                Requests, linhasServidor, servidor * 1e3, diretoTempo * 1e3);
    std::printf("requests_by_song_vs_groupby_ratio %.3f\n", servidor / diretoTempo);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
