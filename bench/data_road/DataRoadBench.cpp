// The whole data road over loopback TCP: an application server started in this process on a
// SQLite file, a client data set opening 100 000 rows x 10 columns from one of its providers,
// and 10 000 rows appended on the client and stored by one ApplyDeltas. Both are compared in
// the same run with what the sqlite3 library does alone in this process: reading the same rows
// into the same column store, and inserting the same rows with one prepared statement in one
// transaction. The last two lines are the figures the project tracks:
//   fetch_vs_sqlite_ratio <x>   apply_vs_sqlite_ratio <x>

#include "common/BestOf.h"
#include "common/LoopbackClient.h"
#include "common/SqliteRows.h"

#include "core/RemoteDataSetProvider.h"
#include "data/DataPacket.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/Database.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int FetchRows = 100'000;
constexpr int ApplyRows = 10'000;
constexpr int Runs = 3;

const QString Provider = QStringLiteral("dspBenchRoad");
const QString AdminPassword = QStringLiteral("bench-adm1n");

struct TColumnSpec
{
    const char *name;
    TFieldType type;
    int size;
    const char *sqlType;
};

const TColumnSpec Columns[] = {
    {"ID", TFieldType::ftFixedChar, 38, "CHAR(38) NOT NULL PRIMARY KEY"},
    {"NOME", TFieldType::ftString, 60, "VARCHAR(60)"},
    {"CIDADE", TFieldType::ftString, 40, "VARCHAR(40)"},
    {"QTD", TFieldType::ftInteger, 0, "INTEGER"},
    {"TOTAL", TFieldType::ftLargeint, 0, "BIGINT"},
    {"VALOR", TFieldType::ftCurrency, 0, "NUMERIC(18,4)"},
    {"PRECO", TFieldType::ftFloat, 0, "DOUBLE PRECISION"},
    {"DATA", TFieldType::ftDateTime, 0, "TIMESTAMP"},
    {"ATIVO", TFieldType::ftBoolean, 0, "SMALLINT"},
    {"OBS", TFieldType::ftString, 200, "VARCHAR(200)"},
};
constexpr int ColumnCount = int(std::size(Columns));

QString createTableSql(const QString &table)
{
    QStringList cols;
    for (const TColumnSpec &c : Columns)
        cols << QStringLiteral("%1 %2").arg(QLatin1StringView(c.name), QLatin1StringView(c.sqlType));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(QStringLiteral(", ")));
}

void registerBenchProvider(TProviderRegistry &registry)
{
    TProviderDef p;
    p.name = Provider;
    p.from = QStringLiteral("FROM BENCH_ROAD B");
    for (const TColumnSpec &c : Columns) {
        TProviderColumn col;
        col.field = QLatin1StringView(c.name);
        col.sql = QStringLiteral("B.") + col.field;
        col.type = c.type;
        col.size = c.size;
        col.tableColumn = col.field;
        col.key = col.field == u"ID";
        p.columns.append(col);
    }
    p.table = QStringLiteral("BENCH_ROAD");
    p.insert = TAccess{TAccess::akAnySession};
    p.modify = TAccess{TAccess::akAnySession};
    p.remove = TAccess{TAccess::akAnySession};
    registry.add(std::move(p));
}

// Row `i` of series `series`, the same on every road.
struct TRowValues
{
    QString id, nome, cidade, obs;
    std::int64_t qtd, total, valorRaw;
    double preco, data;
    bool ativo, obsNull;
};

TRowValues rowValues(int series, int i)
{
    static const char *cidades[] = {"São Paulo", "Curitiba", "Recife", "Salvador", "Belém",
                                    "Santos",    "Manaus",   "Natal",  "Goiânia",  "Porto Alegre"};
    static const char *nomes[] = {"Rádio", "Comercial", "Agência", "Cliente", "Anúncio", "Produção"};
    TRowValues v;
    v.id = QStringLiteral("{%1-%2-4000-8000-000000000000}")
               .arg(i, 8, 16, QChar(u'0'))
               .arg(series, 4, 16, QChar(u'0'))
               .toUpper();
    v.nome = QString::fromUtf8(nomes[i % 6]) + u' ' + QString::fromUtf8(nomes[(i / 6) % 6]) + u' '
             + QString::number(i % 1000);
    v.cidade = QString::fromUtf8(cidades[i % 10]);
    v.qtd = i % 100;
    v.total = qint64(i) * 1000;
    v.valorRaw = qint64(i % 100000) * 100; // whole cents: exact through the database's numeric
    v.preco = double(i % 100000) / 8.0;
    // Whole seconds: exact through the database's text form.
    v.data = 45000.0 + double(i % 365) + double((i * 37) % 86400) / 86400.0;
    v.ativo = i & 1;
    v.obsNull = i % 3 == 0;
    v.obs = QStringLiteral("observação %1").arg(i);
    return v;
}

TFieldDefs fieldDefs()
{
    TFieldDefs defs;
    for (const TColumnSpec &c : Columns) {
        TFieldDef d;
        d.name = QLatin1StringView(c.name);
        d.type = c.type;
        d.size = c.size;
        defs.append(d);
    }
    return defs;
}

// The 100 000 rows the fetch reads, written by the server's own database layer so that they
// are in the form the server writes them.
void seed(TDatabase &db)
{
    TSqlQuery::exec(db, createTableSql(QStringLiteral("BENCH_ROAD")));
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO BENCH_ROAD VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < FetchRows; ++i) {
        const TRowValues v = rowValues(0, i);
        q.bindValue(0, v.id);
        q.bindValue(1, v.nome);
        q.bindValue(2, v.cidade);
        q.bindValue(3, qlonglong(v.qtd));
        q.bindValue(4, qlonglong(v.total));
        q.bindValue(5, TCurrency::fromRaw(v.valorRaw).toDouble());
        q.bindValue(6, v.preco);
        q.bindValue(7, TDateTime(v.data).toDateTime());
        q.bindValue(8, int(v.ativo));
        q.bindValue(9, v.obsNull ? QVariant() : QVariant(v.obs));
        q.exec();
    }
    c.commit();
}

// The sqlite3 library alone: the same rows into the same column store, and the same inserts.
class TSqliteRoad
{
public:
    explicit TSqliteRoad(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        // As the server opens its database.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(m_db, createTableSql(QStringLiteral("BENCH_DIRECT")).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    }
    ~TSqliteRoad() { sqlite3_close(m_db); }

    TColumnStore read() const
    {
        TColumnStore store(fieldDefs());
        sqlite3_stmt *sel = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT ID, NOME, CIDADE, QTD, TOTAL, VALOR, PRECO, DATA, ATIVO, OBS FROM BENCH_ROAD",
                           -1, &sel, nullptr);
        readSqliteRows(sel, store);
        sqlite3_finalize(sel);
        return store;
    }

    void insert(int series)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO BENCH_DIRECT VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        for (int i = 0; i < ApplyRows; ++i) {
            const TRowValues v = rowValues(series, i);
            const QByteArray id = v.id.toUtf8(), nome = v.nome.toUtf8(), cidade = v.cidade.toUtf8(),
                             obs = v.obs.toUtf8();
            const QByteArray data = TDateTime(v.data).toDateTime().toString(Qt::ISODateWithMs).toUtf8();
            sqlite3_bind_text(ins, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, cidade.constData(), int(cidade.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 4, v.qtd);
            sqlite3_bind_int64(ins, 5, v.total);
            sqlite3_bind_double(ins, 6, TCurrency::fromRaw(v.valorRaw).toDouble());
            sqlite3_bind_double(ins, 7, v.preco);
            sqlite3_bind_text(ins, 8, data.constData(), int(data.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 9, v.ativo);
            if (v.obsNull)
                sqlite3_bind_null(ins, 10);
            else
                sqlite3_bind_text(ins, 10, obs.constData(), int(obs.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(ins) != SQLITE_DONE)
                std::fprintf(stderr, "sqlite insert failed: %s\n", sqlite3_errmsg(m_db));
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db = nullptr;
};

// A client of the server over loopback TCP, logged in as the administrator.
struct TClient : TLoopbackClient
{
    explicit TClient(TServerInstance &server) : TLoopbackClient(server, AdminPassword, 8) {}

    void bind(TQueryDataSet &ds)
    {
        ds.setObjectName(QStringLiteral("cdsBenchRoad"));
        ds.SetProviderName(Provider);
        ds.SetProvider(provider.get());
        for (const TFieldDef &d : fieldDefs())
            ds.AddField(d);
        ds.SetPKField(QStringLiteral("ID"));
    }
};

// Appends the rows of one series to an open data set; the apply itself is timed apart.
void appendRows(TQueryDataSet &ds, int series)
{
    TField *f[ColumnCount];
    for (int c = 0; c < ColumnCount; ++c)
        f[c] = &ds.FieldByName(QLatin1StringView(Columns[c].name));
    for (int i = 0; i < ApplyRows; ++i) {
        const TRowValues v = rowValues(series, i);
        ds.Append();
        f[0]->SetAsString(v.id);
        f[1]->SetAsString(v.nome);
        f[2]->SetAsString(v.cidade);
        f[3]->SetValue(TVariant(v.qtd));
        f[4]->SetValue(TVariant(v.total));
        f[5]->SetValue(TVariant(TCurrency::fromRaw(v.valorRaw)));
        f[6]->SetValue(TVariant(v.preco));
        f[7]->SetValue(TVariant(TDateTime(v.data)));
        f[8]->SetValue(TVariant(v.ativo));
        if (!v.obsNull)
            f[9]->SetAsString(v.obs);
        ds.Post();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory(); // as orbenta-server does at start
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("road.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    registerBenchProvider(server->providerRegistry());
    seed(server->database());
    server->listen(QHostAddress::LocalHost, 0);

    TClient client(*server);
    TSqliteRoad direct(path);

    // Fetch: open the data set against reading the table with sqlite3.
    int fetched = 0;
    const double fetch = bestOf(Runs, [&] {
        TQueryDataSet ds;
        client.bind(ds);
        ds.Open();
        fetched = ds.RecordCount();
    });
    // Where the fetch goes: the provider alone (query and packet), and the packet's decoding.
    QByteArray packet;
    const double provider = bestOf(Runs, [&] {
        packet = server->providers().getRecords(client.message.clientId(), Provider, TParams(), QString()).packet;
    });
    std::uint32_t decodedRows = 0;
    const double decode = bestOf(Runs, [&] { decodedRows = TDataPacket::decode(packet).rowCount(); });
    qsizetype answerBytes = 0;
    const double call =
        bestOf(Runs, [&] { answerBytes = client.provider->GetRecords(Provider, TParams(), QString()).size(); });
    std::uint32_t directRows = 0;
    const double directFetch = bestOf(Runs, [&] { directRows = direct.read().rowCount(); });
    if (fetched != FetchRows || directRows != std::uint32_t(FetchRows) || decodedRows != std::uint32_t(FetchRows)
        || answerBytes != packet.size()) {
        std::fprintf(stderr, "fetched %d rows, sqlite read %u, expected %d\n", fetched, directRows, FetchRows);
        return 1;
    }

    // Apply: 10 000 appended rows in one ApplyDeltas against one prepared insert in one
    // transaction. Every run writes a series of new keys.
    double apply = 1e9;
    for (int run = 1; run <= Runs; ++run) {
        TQueryDataSet ds;
        client.bind(ds);
        ds.OpenEmpty();
        appendRows(ds, run);
        int errors = -1;
        apply = std::min(apply, bestOf(1, [&] { errors = ds.ApplyUpdates(0); }));
        if (errors != 0 || ds.ChangeCount() != 0) {
            std::fprintf(stderr, "apply failed: %d errors\n", errors);
            return 1;
        }
    }
    int series = 100;
    const double directApply = bestOf(Runs, [&] { direct.insert(++series); });
    const qlonglong stored =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM BENCH_ROAD")).toLongLong();
    if (stored != FetchRows + Runs * ApplyRows) {
        std::fprintf(stderr, "the table holds %lld rows\n", stored);
        return 1;
    }

    std::printf("fetch %d rows x %d columns: %.1f ms over the server, %.1f ms with sqlite3\n", FetchRows, ColumnCount,
                fetch * 1e3, directFetch * 1e3);
    std::printf("  the provider alone %.1f ms, the remote call %.1f ms, decoding the packet of %.1f MB %.1f ms\n",
                provider * 1e3, call * 1e3, double(packet.size()) / 1e6, decode * 1e3);
    std::printf("apply %d inserted rows: %.1f ms over the server, %.1f ms with sqlite3\n", ApplyRows, apply * 1e3,
                directApply * 1e3);
    std::printf("fetch_vs_sqlite_ratio %.3f\n", fetch / directFetch);
    std::printf("apply_vs_sqlite_ratio %.3f\n", apply / directApply);
    client.channel.reset();
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
