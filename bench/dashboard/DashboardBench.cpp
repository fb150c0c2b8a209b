// The finance dashboard over loopback TCP: an application server in this process on a SQLite
// file with a year of one company's contracts (20 000, of 50 contacts) and entries (200 000),
// and the finance module's client. One reload of "Painel Financeiro" (its four panels' data
// sets, their grids and the charts of every tab) is compared with opening the same four data
// sets alone, with the same conditions. Both are timed in turns, so a busy moment weighs on both
// alike. The last line is the figure the project tracks:
//   dashboard_refresh_vs_queries_ratio <x>   (goal: at most 1.5)

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "comercial/ComercialArea.h"
#include "comercial/ContratoData.h"
#include "comercial/DmClientes.h"
#include "comercial/PainelFinanceiro.h"
#include "financeiro/FinanceiroArea.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroParametros.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "data/SQLUtils.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "ui/controles/PeriodoFrame.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Contracts must stay at least as large as Contacts: contract n goes to contact n % Contacts, and
// the check at the end of main expects a row for every contact.
constexpr int Contracts = 20'000;
constexpr int Contacts = 50;
constexpr int Entries = 200'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");
const QDate FirstDay(2025, 1, 1);

// Builds a 38-character id from a kind letter and seven hexadecimal digits: kind 'C' with 1000
// gives {C00003E8-0000-4000-8000-000000000000}. The letter keeps the ids of different tables
// apart, and the same pair gives the same id again, which is how seed links its rows.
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
    // One transaction spans every insert below, so SQLite does not commit more than 220,000 rows
    // one at a time.
    c.transaction();
    QSqlQuery q(c);
    const QDateTime cadastro(QDate(2024, 12, 1), QTime(9, 0));
    q.prepare(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < 1000 + Contacts; ++i) {
        // Numbers 0 to 999 are clients and 1000 to 1049 are the people behind the contacts, told
        // apart by the CLIENTE flag bound below.
        const bool contato = i >= 1000;
        q.bindValue(0, benchId('C', i));
        q.bindValue(1, i + 1);
        q.bindValue(
            2, QStringLiteral("%1 %2").arg(contato ? QStringLiteral("Contato") : QStringLiteral("Cliente")).arg(i));
        q.bindValue(3, QStringLiteral("Pessoa %1 Ltda").arg(i));
        q.bindValue(4, contato ? QStringLiteral("0") : QStringLiteral("1"));
        q.bindValue(5, cadastro);
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES (?, ?)"));
    for (int i = 0; i < Contacts; ++i) {
        q.bindValue(0, benchId('V', i));
        // Contact i points at person 1000 + i, so contact 0 belongs to the person with id
        // benchId('C', 1000) inserted above.
        q.bindValue(1, benchId('C', 1000 + i));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                             " VALOR_TABELA, CADASTRADO_EM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int n = 0; n < Contracts; ++n) {
        // The days wrap after a year: contract 0 falls on 1 January, 364 on 31 December and 365 on
        // 1 January again, so every month has contracts.
        const QDate dia = FirstDay.addDays(n % 365);
        q.bindValue(0, benchId('K', n));
        q.bindValue(1, n + 1);
        q.bindValue(2, benchId('C', n % 1000));
        q.bindValue(3, benchId('V', n % Contacts));
        q.bindValue(4, QDateTime(dia, QTime()));
        q.bindValue(5, QDateTime(dia, QTime()));
        q.bindValue(6, QDateTime(dia.addDays(30), QTime()));
        q.bindValue(7, empresa);
        // Every tenth contract has a value of zero against a table price above it: contract 10
        // gets 0 and 1010, contract 11 gets 811 and 1011.
        q.bindValue(8, n % 10 ? 800 + n % 700 : 0);
        q.bindValue(9, 1000 + n % 700);
        q.bindValue(10, cadastro);
        q.exec();
    }
    for (const auto &[codigo, tipo] : {std::pair{'R', "R"}, std::pair{'D', "D"}}) {
        q.prepare(QStringLiteral(
            "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES (?, ?, 0, ?, ?)"));
        // The character's code serves as the number: 'R' is 0x52, giving an id that starts with
        // G0000052. The entries below build their CATEGORIA the same way, so both places must use
        // the same letters.
        q.bindValue(0, benchId('G', codigo));
        q.bindValue(1, codigo == 'R' ? 1 : 2);
        q.bindValue(2, QString::fromLatin1(tipo));
        q.bindValue(3, QString::fromLatin1(tipo));
        q.exec();
    }
    q.prepare(QStringLiteral(
        "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, CLIENTE, DESCRICAO, VALOR, VALORBRUTO,"
        " VALORFINAL, MOVIMENTO, CATEGORIA, EMPRESA, EXCLUIDO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
    for (int n = 0; n < Entries; ++n) {
        const QDate vencimento = FirstDay.addDays(n % 365);
        const bool credito = n % 2;
        q.bindValue(0, benchId('L', n));
        q.bindValue(1, n + 1);
        q.bindValue(2, QDateTime(vencimento.addDays(-10), QTime()));
        q.bindValue(3, QDateTime(vencimento, QTime()));
        // Every third entry, from 0 on, stays unsettled with a null date; the others are settled
        // on their due date.
        q.bindValue(4, n % 3 ? QVariant(QDateTime(vencimento, QTime())) : QVariant());
        q.bindValue(5, benchId('C', n % 1000));
        q.bindValue(6, QStringLiteral("Lançamento %1").arg(n));
        // The amount is put together as decimal text, so it never passes through a binary double:
        // entry 1234 gives 100 + 334 and 34, that is "434.34". The padding to two digits matters,
        // as entry 5 must give "105.05" and not "105.5".
        const QString valor = QStringLiteral("%1.%2").arg(100 + n % 900).arg(n % 100, 2, 10, QChar(u'0'));
        q.bindValue(7, valor);
        q.bindValue(8, valor);
        q.bindValue(9, valor);
        q.bindValue(10, credito ? QStringLiteral("C") : QStringLiteral("D"));
        q.bindValue(11, benchId('G', credito ? 'R' : 'D'));
        q.bindValue(12, empresa);
        q.exec();
    }
    // The inserts chose their own numbers, so the stored last number is brought up to the highest
    // one used.
    q.exec(QStringLiteral("UPDATE FINANCEIRO_NUMERACAO SET ULTIMO_NUMERO = (SELECT MAX(NUMERO) FROM FINANCEIRO)"));
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which loads the platform plugin; offscreen
    // lets the widgets render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    registerComercialArea();
    registerFinanceiroArea();
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("dashboard.db")), AdminPassword);
    // Read before seeding, from the database the server has just set up. The seeded rows, the
    // session's company and the queries all use this one code, so they meet on the same rows.
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seed(server->database(), empresa);
    // Gives SQLite's planner statistics on the seeded tables; run any earlier, it would describe
    // them without these rows.
    TSqlQuery::exec(server->database(), QStringLiteral("ANALYZE"));
    // Moves the log left by the seeding into the database file and empties it, so the timed reads
    // do not have to look through it.
    TSqlQuery::scalar(server->database(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Port 0 leaves the choice of a free port to the system. The client asks the server for that
    // port, so listening has to come first.
    server->listen(QHostAddress::LocalHost, 0);

    TLoopbackClient client(*server, AdminPassword, 7);
    // The data modules and the form below are handed no provider, so this default has to be in
    // place before they open anything.
    TCustomDM::SetDefaultProvider(client.provider.get());
    TParamManager &params = GetParamManager();
    RegisterCoreSettings(params);
    RegisterSessionSettings(params);
    RegistrarParametrosFinanceiro(params);
    params.SetCompanyID(empresa);
    GetAutorizacao().SetFullAccess([] { return true; });
    if (const auto modulo = EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-financeiro")}))
        DefinirModuloAtual(*modulo);

    // Day 364 after 1 January 2025 is 31 December, so the period covers exactly the twelve months
    // checked below.
    const QDate fim = FirstDay.addDays(364);
    const QStringList empresas{empresa};
    // The four data sets alone, opened as the dashboard opens them.
    TContratoDM contratos;
    TProdutoDM produtos;
    TDmVendasPorContato porContato;
    TDmFinanceiro financeiro;
    int meses = 0;
    const auto queriesOnly = [&] {
        contratos.AbrirContratosPorMes(empresas, FirstDay, fim);
        produtos.AbrirVendasPorProduto(empresas, FirstDay, fim);
        porContato.Abrir(FirstDay, fim, empresas);
        financeiro.AbrirDespesasReceitasPorMes(empresas, FirstDay, fim);
        meses = financeiro.cdsDespesasReceitasPorMes->RecordCount();
    };
    // The dashboard's own reload, with its grids and charts.
    TFormPainelFinanceiro painel;
    painel.resize(1280, 800);
    // The form gets the same period as queriesOnly; with another one the two timings would cover
    // different rows.
    painel.PeriodoFrame->SetDataInicio(FirstDay);
    painel.PeriodoFrame->SetDataFim(fim);
    int contatos = 0, mesesPainel = 0;
    const auto refresh = [&] {
        painel.AbrirDados();
        contatos = painel.VendasPorContato()->cdsVendasPorContato->RecordCount();
        mesesPainel = painel.Resultado()->cdsDespesasReceitasPorMes->RecordCount();
    };
    refresh(); // warm up fonts, styles and the charts once
    double queries = 1e9, reload = 1e9;
    for (int run = 0; run < Runs; ++run) {
        // bestOf is asked for a single run each time, because a call with all the runs would
        // finish one side before starting the other. The minimum over the turns is kept here
        // instead.
        queries = std::min(queries, bestOf(1, queriesOnly));
        reload = std::min(reload, bestOf(1, refresh));
    }
    // A query that failed or came back empty would be quick and yield a flattering figure, so
    // nothing is printed unless both sides found twelve months and the panel lists every contact.
    if (meses != 12 || mesesPainel != 12 || contatos != Contacts) {
        std::fprintf(stderr, "the dashboard shows %d months and %d contacts, the queries %d months\n", mesesPainel,
                     contatos, meses);
        return 1;
    }
    std::printf("a year of %d contracts and %d entries: the queries in %.1f ms, the dashboard's reload in %.1f ms\n",
                Contracts, Entries, queries * 1e3, reload * 1e3);
    // Both times are in seconds, so the units cancel: 120 ms against 100 ms prints 1.200.
    std::printf("dashboard_refresh_vs_queries_ratio %.3f\n", reload / queries);
    // The connection is closed while the server still exists; no data set may fetch after this
    // point.
    client.channel.reset();
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
