// The clients lookup of the person frames with 50 000 persons, over loopback TCP: an
// application server started in this process on a SQLite file with the commercial registers,
// and a client that opens the clients data module and makes the frame's model ready to filter.
// That open is compared with the bare fetch of the same rows (the remote call alone), and one
// filter step of the model by a typed prefix with one linear pass over the names held in a
// std::vector<QString>. The last two lines are the figures the project tracks:
//   lookup_open_vs_fetch_ratio <x>   (goal: at most 1.5)
//   lookup_filter_ms_ratio <x>       (goal: at most 3)

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "comercial/ClienteModulos.h"
#include "comercial/ComercialArea.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/PessoaFrame.h"

#include "core/LookupData.h"
#include "data/DataSet.h"
#include "core/RemoteDataSetProvider.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/Database.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Pessoas = 50'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

QString lookupNome(int i)
{
    static const char *primeiros[] = {"Padaria",    "Rádio",  "Supermercado", "Farmácia",
                                      "Auto Peças", "Loja",   "Agência",      "Restaurante",
                                      "Clínica",    "Escola", "Construtora",  "Imobiliária"};
    static const char *segundos[] = {"Central",   "São José", "Boa Vista", "do Povo",  "Nova Era", "Santa Luzia",
                                     "Bom Preço", "Aliança",  "Estrela",   "Paulista", "Progresso"};
    return QString::fromUtf8(primeiros[i % 12]) + u' ' + QString::fromUtf8(segundos[(i / 12) % 11]) + u' '
           + QString::number(i);
}

void lookupSeed(TDatabase &db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(
        QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CGC_CPF, FONE, ENDERECO,"
                       " BAIRRO, CEP, EMAIL, CLIENTE, CADASTRADO_EM) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDateTime quando(QDate(2024, 5, 1), QTime(9, 0));
    for (int i = 0; i < Pessoas; ++i) {
        const QString nome = lookupNome(i);
        q.bindValue(0, QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QChar(u'0')).toUpper());
        q.bindValue(1, i + 1);
        q.bindValue(2, nome);
        q.bindValue(3, nome + QStringLiteral(" Ltda"));
        q.bindValue(4, QStringLiteral("%1").arg(qlonglong(10'000'000'000'000LL + i * 7919LL), 14, 10, QChar(u'0')));
        q.bindValue(5, QStringLiteral("(11) 3%1").arg(i % 10'000'000, 7, 10, QChar(u'0')));
        q.bindValue(6, QStringLiteral("Rua %1, %2").arg(QString::number(i % 500), QString::number(i % 2000)));
        q.bindValue(7, QStringLiteral("Centro"));
        q.bindValue(8, QStringLiteral("%1").arg(1000000 + i, 8, 10, QChar(u'0')));
        q.bindValue(9, QStringLiteral("contato%1@exemplo.com.br").arg(i));
        q.bindValue(10, QStringLiteral("1"));
        q.bindValue(11, quando);
        q.exec();
    }
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    registerComercialArea();
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("lookup.db")), AdminPassword);
    lookupSeed(server->database());
    server->listen(QHostAddress::LocalHost, 0);
    TLoopbackClient client(*server, AdminPassword, 2);
    TCustomDM::SetDefaultProvider(client.provider.get());
    RegistrarLookupsClientes();

    // The cities the clients module looks up are the shared lookup's, opened before the
    // figures: every screen after the first finds them open.
    GetLookup().Obter(TCidadeComercialDM::staticMetaObject);

    // The bare fetch (the remote call that brings the persons) and the open are timed in turns,
    // so a busy moment of the machine weighs on both alike.
    qsizetype bytes = 0;
    double fetch = 1e9;
    // Open and ready to filter: the clients module's data set opened, the model read. The
    // module of the run before is freed outside the figure.
    int linhas = 0;
    std::unique_ptr<TClienteDM> dm;
    TPessoaLookupModel modelo;
    double open = 1e9;
    for (int run = 0; run < Runs; ++run) {
        fetch =
            std::min(fetch, bestOf(1, [&] {
                         bytes =
                             client.provider->GetRecords(QStringLiteral("dspClientes"), TParams(), QString()).size();
                     }));
        dm.reset();
        open = std::min(open, bestOf(1, [&] {
                            dm = std::make_unique<TClienteDM>();
                            dm->cdsClientes->Open();
                            modelo.Carregar(*dm->cdsClientes);
                            linhas = modelo.Total();
                        }));
    }
    // Where the open goes: decoding the packet, reading the model.
    const QByteArray packet = client.provider->GetRecords(QStringLiteral("dspClientes"), TParams(), QString());
    const double decode = bestOf(Runs, [&] {
        TDataSet d;
        d.SetData(packet);
    });
    const double soModelo = bestOf(Runs, [&] { modelo.Carregar(*dm->cdsClientes); });
    std::printf("  decoding the packet into a data set %.1f ms, reading the model %.1f ms\n", decode * 1e3,
                soModelo * 1e3);
    if (linhas != Pessoas || bytes == 0) {
        std::fprintf(stderr, "opened %d persons, expected %d\n", linhas, Pessoas);
        return 1;
    }

    // One filter step against one linear pass over the names.
    const QString prefixo = QStringLiteral("Padaria Cen");
    std::vector<QString> nomes;
    nomes.reserve(Pessoas);
    for (int i = 0; i < Pessoas; ++i)
        nomes.push_back(lookupNome(i));
    constexpr int Passos = 20;
    int achados = 0;
    const double filtro = bestOf(Runs,
                                 [&] {
                                     for (int p = 0; p < Passos; ++p) {
                                         modelo.Filtrar(prefixo.left(4 + p % 8));
                                         achados = modelo.rowCount();
                                     }
                                 })
                          / Passos;
    int contados = 0;
    const double linear = bestOf(Runs,
                                 [&] {
                                     for (int p = 0; p < Passos; ++p) {
                                         const QString parte = prefixo.left(4 + p % 8);
                                         contados = 0;
                                         for (const QString &nome : nomes)
                                             contados += nome.contains(parte, Qt::CaseInsensitive) ? 1 : 0;
                                     }
                                 })
                          / Passos;
    if (achados == 0 || contados == 0) {
        std::fprintf(stderr, "the filter found %d, the pass %d\n", achados, contados);
        return 1;
    }

    std::printf("clients lookup of %d persons: open and ready %.1f ms, bare fetch %.1f ms (%.1f MB)\n", Pessoas,
                open * 1e3, fetch * 1e3, double(bytes) / 1e6);
    std::printf("one filter step %.2f ms (%d rows), one pass over the names %.2f ms\n", filtro * 1e3, achados,
                linear * 1e3);
    std::printf("lookup_open_vs_fetch_ratio %.3f\n", open / fetch);
    std::printf("lookup_filter_ms_ratio %.3f\n", filtro / linear);
    dm.reset();
    GetLookup().Clear();
    TCustomDM::SetDefaultProvider(nullptr);
    client.channel.reset();
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
