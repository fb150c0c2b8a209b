// The listener search of the call desk over loopback TCP: an application server in this process
// on a SQLite file with 500 000 listeners of one company, and the typed searches the desk runs
// on them: a phone (the listener's phone or mobile) and an exact name. Each is a client data
// set opened on "dspOuvintes" with its condition, compared in the same run with the sqlite3
// library alone running the provider's SELECT with the same filter into the same column store,
// on the same indexes. Then the call desk's own search (`PesquisarOuvintes`: a fragment, as typed
// and reduced, "containing" in five fields, ten conditions joined by OR) against the same ten
// LIKEs in sqlite3. The figures the project tracks:
//   listener_search_vs_sqlite_ratio <x>   (goal: at most 2)
//   call_desk_search_vs_sqlite_ratio <x>   (goal: at most 2)

#include "common/BestOf.h"
#include "common/SqliteRows.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"

#include "core/RemoteDataSetProvider.h"
#include "ouvintes/AtendimentoRegras.h"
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
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Listeners = 500'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

QString telefone(int i)
{
    return QStringLiteral("48%1").arg(30000000 + i, 8, 10, QChar(u'0'));
}

QString celular(int i)
{
    return QStringLiteral("489%1").arg(80000000 + i, 8, 10, QChar(u'0'));
}

QString nome(int i)
{
    return QStringLiteral("Ouvinte %1 da Silva").arg(i % (Listeners / 2));
}

void seed(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.exec(
        QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila', 'SC', 'Brasil')"));
    for (int b = 0; b < 50; ++b) {
        q.prepare(QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES (?, ?, '{CID}')"));
        q.bindValue(0, QStringLiteral("{B%1}").arg(b));
        q.bindValue(1, QStringLiteral("Bairro %1").arg(b));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, CELULAR, SEXO, BAIRRO,"
                             " DATANASCIMENTO, CADASTRADO_EM) VALUES (?,?,?,?,?,?,?,?,?)"));
    const QDateTime cadastro(QDate(2024, 5, 1), QTime(10, 0));
    for (int i = 0; i < Listeners; ++i) {
        q.bindValue(0, QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QChar(u'0')).toUpper());
        q.bindValue(1, empresa);
        // Two listeners share each name, on different phones.
        q.bindValue(2, nome(i));
        q.bindValue(3, telefone(i));
        q.bindValue(4, i % 2 ? QVariant(celular(i)) : QVariant());
        q.bindValue(5, i % 2 ? QStringLiteral("F") : QStringLiteral("M"));
        q.bindValue(6, QStringLiteral("{B%1}").arg(i % 50));
        q.bindValue(7, QDateTime(QDate(1950, 1, 1).addDays(i % 20000), QTime()));
        q.bindValue(8, cadastro);
        q.exec();
    }
    c.commit();
}

QString directSql(const TProviderDef &p, const QString &where, const QString &empresa)
{
    QStringList cols;
    for (const TProviderColumn &c : p.columns)
        cols << c.sql;
    return QStringLiteral("SELECT %1 %2 WHERE O.EMPRESA_ID = '%3' AND %4 ORDER BY %5")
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
    registerComercialArea();
    // The listener area's song requests stand on the music catalogue's tables.
    registerMusicalArea();
    registerOuvintesArea();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listeners.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seed(server->database(), empresa);
    TSqlQuery::exec(server->database(), QStringLiteral("ANALYZE"));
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
    server->admin().trocarEmpresa(message.clientId(), empresa);
    TRemoteDataSetProvider provider(message, channel);

    const TProviderDef &ouvintes = *server->providerRegistry().find(QStringLiteral("dspOuvintes"));
    sqlite3 *direct = nullptr;
    sqlite3_open(path.toUtf8().constData(), &direct);
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    // The typed searches: a mobile number (phone or mobile) and an exact name.
    const int alvo = 123'457;
    const QString numero = celular(alvo);
    const QString nomeAlvo = nome(alvo);
    const auto abrir = [&](const std::function<void(TQueryDataSet &)> &condicao) {
        TQueryDataSet ds;
        ds.setObjectName(QStringLiteral("cdsOuvintes"));
        ds.SetProviderName(QStringLiteral("dspOuvintes"));
        ds.SetProvider(&provider);
        for (const TFieldDef &d : fieldDefsOf(ouvintes))
            ds.AddField(d);
        condicao(ds);
        ds.Open();
        return ds.RecordCount();
    };
    int porTelefone = 0;
    int porNome = 0;
    const double telefoneServidor = bestOf(Runs, [&] {
        porTelefone = abrir([&](TQueryDataSet &ds) {
            ds.AddCondition(QStringLiteral("((#TELEFONE# = '%1') OR (#CELULAR# = '%1'))").arg(numero));
        });
    });
    const double nomeServidor = bestOf(Runs, [&] {
        porNome = abrir(
            [&](TQueryDataSet &ds) { ds.AddCondition(QStringLiteral("NOME"), qcEqual, TVariant(nomeAlvo), false); });
    });
    std::uint32_t diretoTelefone = 0;
    std::uint32_t diretoNome = 0;
    const QString sqlTelefone =
        directSql(ouvintes, QStringLiteral("(O.TELEFONE = '%1' OR O.CELULAR = '%1')").arg(numero), empresa);
    const QString sqlNome = directSql(ouvintes, QStringLiteral("O.NOME = '%1'").arg(nomeAlvo), empresa);
    const double telefoneDireto =
        bestOf(Runs, [&] { diretoTelefone = readDirect(direct, sqlTelefone, fieldDefsOf(ouvintes)); });
    const double nomeDireto = bestOf(Runs, [&] { diretoNome = readDirect(direct, sqlNome, fieldDefsOf(ouvintes)); });
    // The desk's search of a phone fragment over every field: one listener has it.
    const QString trecho = telefone(alvo).mid(2);
    int pelaMesa = 0;
    const double mesaServidor =
        bestOf(Runs, [&] { pelaMesa = abrir([&](TQueryDataSet &ds) { PesquisarOuvintes(ds, QString(), trecho); }); });
    QStringList likes;
    for (const QString &campo : CamposPesquisaOuvinte())
        likes << QStringLiteral("O.%1 LIKE '%%2%'").arg(campo, trecho)
              << QStringLiteral("O.%1 LIKE '%%2%'").arg(campo, trecho);
    const QString sqlMesa =
        directSql(ouvintes, QStringLiteral("(%1)").arg(likes.join(QStringLiteral(" OR "))), empresa);
    std::uint32_t diretoMesa = 0;
    const double mesaDireto = bestOf(Runs, [&] { diretoMesa = readDirect(direct, sqlMesa, fieldDefsOf(ouvintes)); });
    sqlite3_close(direct);
    if (pelaMesa != 1 || diretoMesa != 1) {
        std::fprintf(stderr, "the desk's search found %d (sqlite %u) of 1\n", pelaMesa, diretoMesa);
        return 1;
    }
    if (porTelefone != 1 || diretoTelefone != 1 || porNome != 2 || diretoNome != 2) {
        std::fprintf(stderr, "the phone search found %d (sqlite %u) of 1, the name search %d (sqlite %u) of 2\n",
                     porTelefone, diretoTelefone, porNome, diretoNome);
        return 1;
    }
    std::printf("%d listeners; phone search %.2f ms over the server, %.2f ms with sqlite3\n", Listeners,
                telefoneServidor * 1e3, telefoneDireto * 1e3);
    std::printf("name search %.2f ms over the server, %.2f ms with sqlite3\n", nomeServidor * 1e3, nomeDireto * 1e3);
    std::printf("listener_search_vs_sqlite_ratio %.3f\n",
                (telefoneServidor + nomeServidor) / (telefoneDireto + nomeDireto));
    std::printf("call desk search (10 conditions) %.2f ms over the server, %.2f ms with sqlite3\n", mesaServidor * 1e3,
                mesaDireto * 1e3);
    std::printf("call_desk_search_vs_sqlite_ratio %.3f\n", mesaServidor / mesaDireto);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
