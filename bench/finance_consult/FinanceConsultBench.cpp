// The entries consult over 100 000 entries of one company, over loopback TCP: an application
// server in this process on a SQLite file with the ledger, and the finance module's client.
// Opening the consult (its search sent as typed conditions, the data set read, the grid's rows,
// the footer's count and balance of receivables minus payables, the colours of the payables and
// the first paint offscreen) is compared with fetching the same rows into the entries data set
// alone. Both are timed in turns, so a busy moment weighs on both alike. The last line is the
// figure the project tracks:
//   entries_consult_open_vs_fetch_ratio <x>   (goal: at most 1.5)

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroParametros.h"
#include "financeiro/LancCon.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "data/SQLUtils.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "ui/controles/EditData.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int Entries = 100'000;
constexpr int Clients = 1'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

QString benchId(char kind, int n)
{
    return QStringLiteral("{%1%2-0000-4000-8000-000000000000}")
        .arg(QChar::fromLatin1(kind))
        .arg(n, 7, 16, QChar(u'0'))
        .toUpper();
}

void seed(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    const QDateTime cadastro(QDate(2023, 12, 1), QTime(9, 0));
    q.prepare(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                             " VALUES (?, ?, ?, ?, '1', ?)"));
    for (int i = 0; i < Clients; ++i) {
        q.bindValue(0, benchId('C', i));
        q.bindValue(1, i + 1);
        q.bindValue(2, QStringLiteral("Cliente %1").arg(i));
        q.bindValue(3, QStringLiteral("Cliente %1 Ltda").arg(i));
        q.bindValue(4, cadastro);
        q.exec();
    }
    for (int i = 0; i < 10; ++i) {
        q.prepare(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, LAYOUT_CNAB) VALUES (?, ?, '400')"));
        q.bindValue(0, benchId('A', i));
        q.bindValue(1, QStringLiteral("Conta %1").arg(i));
        q.exec();
        q.prepare(
            QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '1')"));
        q.bindValue(0, benchId('A', i));
        q.bindValue(1, empresa);
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO) VALUES (?, ?)"));
        q.bindValue(0, benchId('F', i));
        q.bindValue(1, QStringLiteral("Forma %1").arg(i));
        q.exec();
    }
    q.prepare(QStringLiteral(
        "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES (?, 1, 1, 'Publicidade', 'R')"));
    q.bindValue(0, benchId('G', 11));
    q.exec();
    q.prepare(QStringLiteral(
        "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, CLIENTE, DESCRICAO, VALOR, VALORBRUTO,"
        " VALORFINAL, TIPO, MOVIMENTO, CONTA, CATEGORIA, EMPRESA, EXCLUIDO) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
    const QDate inicio(2025, 1, 1);
    for (int n = 0; n < Entries; ++n) {
        const QDate vencimento = inicio.addDays(n % 720);
        q.bindValue(0, benchId('L', n));
        q.bindValue(1, n + 1);
        q.bindValue(2, QDateTime(vencimento.addDays(-10), QTime()));
        q.bindValue(3, QDateTime(vencimento, QTime()));
        q.bindValue(4, n % 3 ? QVariant(QDateTime(vencimento, QTime())) : QVariant());
        q.bindValue(5, benchId('C', n % Clients));
        q.bindValue(6, QStringLiteral("Lançamento %1").arg(n));
        const QString valor = QStringLiteral("%1.%2").arg(100 + n % 900).arg(n % 100, 2, 10, QChar(u'0'));
        q.bindValue(7, valor);
        q.bindValue(8, valor);
        q.bindValue(9, valor);
        q.bindValue(10, benchId('F', n % 10));
        q.bindValue(11, n % 2 ? QStringLiteral("C") : QStringLiteral("D"));
        q.bindValue(12, benchId('A', n % 10));
        q.bindValue(13, benchId('G', 11));
        q.bindValue(14, empresa);
        q.exec();
    }
    q.exec(QStringLiteral("UPDATE FINANCEIRO_NUMERACAO SET ULTIMO_NUMERO = (SELECT MAX(NUMERO) FROM FINANCEIRO)"));
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    registerComercialArea();
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("consult.db")), AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seed(server->database(), empresa);
    TSqlQuery::exec(server->database(), QStringLiteral("ANALYZE"));
    TSqlQuery::scalar(server->database(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    server->listen(QHostAddress::LocalHost, 0);

    // The finance module's client. 100 000 entries with their joined columns come to about
    // 40 MB, above the program's 20 MB answer limit, so this channel takes more.
    struct
    {
        TRpcMessage message;
        std::unique_ptr<TRpcTcpChannel> channel;
        std::unique_ptr<TRemoteDataSetProvider> provider;
    } client;
    {
        TRpcTcpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server->serverPort();
        client.channel = std::make_unique<TRpcTcpChannel>(s);
        client.channel->setMaxPackageSize(256ull * 1024 * 1024);
        TUsuario user;
        bool newer = false;
        CoNevraLoginService::Create(client.message, *client.channel)
            ->Login2(QStringLiteral("admin"), AdminPassword, 7, QStringLiteral("BENCH"), QStringLiteral("0.1.0"), user,
                     newer);
        client.provider = std::make_unique<TRemoteDataSetProvider>(client.message, *client.channel);
    }
    TCustomDM::SetDefaultProvider(client.provider.get());
    TParamManager &params = GetParamManager();
    RegisterCoreSettings(params);
    RegisterSessionSettings(params);
    RegistrarParametrosFinanceiro(params);
    params.SetCompanyID(empresa);
    GetAutorizacao().SetFullAccess([] { return true; });
    const auto modulo = EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-financeiro")});
    if (modulo)
        DefinirModuloAtual(*modulo);

    // The rows alone: the entries data set of the module, the company's entries not deleted.
    const auto fetchOnly = [&] {
        TDmFinanceiro dm;
        TQueryDataSet &l = *dm.cdsLanc;
        l.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(empresa), false);
        l.AddCondition(QStringLiteral("EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")), false);
        l.Open();
        return l.RecordCount();
    };
    // The consult as the user opens it: every situation, no period, searched, footer and first paint.
    int linhas = 0;
    QString rodape;
    const auto openConsult = [&] {
        TFormLancamentosCon consulta;
        consulta.resize(1280, 800);
        consulta.FiltroPadrao();
        consulta.EditInicio->Limpar();
        consulta.EditFim->Limpar();
        consulta.ComboSituacao->setCurrentIndex(slTodas);
        consulta.Pesquisar();
        const TGridDataController &g = consulta.Grid->Controller();
        rodape = g.TextoSumario(g.IndexOfField(QStringLiteral("VALORFINAL")));
        linhas = int(g.Records().size());
        consulta.grab();
    };
    openConsult(); // warm up fonts and styles once
    int buscadas = 0;
    double fetch = 1e9, open = 1e9;
    for (int run = 0; run < Runs; ++run) {
        fetch = std::min(fetch, bestOf(1, [&] { buscadas = fetchOnly(); }));
        open = std::min(open, bestOf(1, openConsult));
    }
    if (linhas != Entries || buscadas != Entries) {
        std::fprintf(stderr, "the consult shows %d entries, the fetch %d, expected %d\n", linhas, buscadas, Entries);
        return 1;
    }
    std::printf("%d entries of one company: fetched in %.1f ms, the consult opened in %.1f ms (footer %s)\n", Entries,
                fetch * 1e3, open * 1e3, qPrintable(rodape));
    std::printf("entries_consult_open_vs_fetch_ratio %.3f\n", open / fetch);
    client.channel.reset();
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
