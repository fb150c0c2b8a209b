// The Sapiens export of 100 000 settled payables: an application server in this process on a
// SQLite file holding the entries (a third settled with interest, a third with a discount, every
// fifth on a cost-centre account with two shares), read over loopback TCP into the export's data
// module with its accounts computed. Timed: the export of those rows (the entries and shares
// taken from the data sets in the grid's order, the validation, the three-line settlements and
// cost-centre lines, Windows-1252 with CR LF, written whole), against writing the very same
// bytes to a file. The last line is the figure the project tracks:
//   accounting_100k_vs_write_ratio <x>

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "comercial/ComercialArea.h"
#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "data/SQLUtils.h"
#include "financeiro/ExportacaoContabil.h"
#include "financeiro/Sapiens.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "financeiro/FinanceiroArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int Lancamentos = 100'000;
constexpr int Runs = 5;
const QString AdminPassword = QStringLiteral("bench-adm1n");

void semear(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.exec(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CONTABIL_CONTA) VALUES ('{BANCO}', 'Banco', "
                          "11001)"));
    q.exec(QStringLiteral(
        "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO, CONTABIL_CONTA, CONTABIL_HISTORICO)"
        " VALUES ('{ALUGUEL}', 1, 0, 'Aluguel', 'D', 41001, 12), ('{PRODUCAO}', 2, 0, 'Produção', 'D', 31001, 13)"));
    q.exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                          " VALUES ('{FORN}', 1, 'Fornecedor', 'Fornecedor de Serviços Ltda', '1', '2026-01-01')"));
    q.exec(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO, CONTABIL_CODIGO_INTEGRACAO)"
                          " VALUES ('{CC1}', 'Administração', 'ADM01'), ('{CC2}', 'Produção', 'PRD02')"));
    q.prepare(QStringLiteral(
        "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR, VALORFINAL,"
        " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, CONTA, CATEGORIA, CLIENTE, DOCUMENTO, EXCLUIDO)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'D', 'Serviço', '{BANCO}', ?, '{FORN}', ?, '0')"));
    QSqlQuery r(c);
    r.prepare(QStringLiteral("INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID, CENTRO_CUSTO_ID,"
                             " FINANCEIRO_ID, VALOR) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < Lancamentos; ++i) {
        const QString codigo = QStringLiteral("{L%1}").arg(i, 8, 10, QChar(u'0'));
        const double valor = 100 + (i % 9000) / 100.0;
        const double final = i % 3 == 0 ? valor : i % 3 == 1 ? valor + 1.5 : valor - 2.25;
        const bool producao = i % 5 == 0;
        const QDateTime dia(QDate(2026, 3, 1 + i % 28), QTime());
        q.bindValue(0, codigo);
        q.bindValue(1, i + 1);
        q.bindValue(2, dia);
        q.bindValue(3, dia);
        q.bindValue(4, dia);
        q.bindValue(5, empresa);
        q.bindValue(6, valor);
        q.bindValue(7, final);
        q.bindValue(8, valor);
        q.bindValue(9, producao ? QStringLiteral("{PRODUCAO}") : QStringLiteral("{ALUGUEL}"));
        q.bindValue(10, QString::number(5000 + i));
        q.exec();
        if (producao)
            for (int s = 0; s < 2; ++s) {
                r.bindValue(0, QStringLiteral("{S%1-%2}").arg(i).arg(s));
                r.bindValue(1, s == 0 ? QStringLiteral("{CC1}") : QStringLiteral("{CC2}"));
                r.bindValue(2, codigo);
                r.bindValue(3, s == 0 ? valor * 0.4 : valor * 0.6);
                r.exec();
            }
    }
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    registerComercialArea();
    registerFinanceiroArea();
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("accounting.db")), AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    semear(server->database(), empresa);
    server->listen(QHostAddress::LocalHost, 0);
    TLoopbackClient client(*server, AdminPassword, 7);
    server->admin().trocarEmpresa(client.message.clientId(), empresa);
    TCustomDM::SetDefaultProvider(client.provider.get());
    GetParamManager().SetCompanyID(empresa);

    TDmSapiens dm;
    dm.Config.Empresa = 1;
    dm.Config.Filial = 1;
    dm.Config.ContaFornecedor = 21001;
    dm.Config.ContaFornecedorJuro = 41201;
    dm.Config.ContaFornecedorDesconto = 42201;
    dm.Config.DataExportacao = QDateTime(QDate(2026, 4, 1), QTime(9, 0));
    dm.Config.Lote = 42;
    const auto t0 = std::chrono::steady_clock::now();
    dm.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31), teContasPagarBaixa);
    const double abrir = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int linhas = dm.cdsLancamentos->RecordCount();

    const QString arquivo = dir.filePath(dm.NomeArquivo());
    QByteArray bytes;
    const double exportar = bestOf(Runs, [&] {
        bytes = dm.ExportarArquivo();
        ExportacaoContabil::SalvarBytes(arquivo, bytes);
    });
    const double registros = bestOf(Runs, [&] { (void)dm.Registros(); });
    const double gerar = bestOf(Runs, [&] { (void)dm.ExportarArquivo(); });
    const QString copia = dir.filePath(QStringLiteral("bytes.txt"));
    // The same bytes written as the export must write them: whole, through a temporary file
    // renamed over the target (flushed to the disk before the rename).
    const double escrita = bestOf(Runs, [&] { ExportacaoContabil::SalvarBytes(copia, bytes); });
    // And plainly, into the page cache.
    const double escritaSimples = bestOf(Runs, [&] {
        QFile f(copia);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(copia));
    });
    QStringList texto;
    dm.Exportar(texto);
    QFile salvo(arquivo);
    if (linhas != Lancamentos || !salvo.open(QIODevice::ReadOnly) || salvo.readAll() != bytes
        || ExportacaoContabil::Codificar(texto) != bytes) {
        std::fprintf(stderr, "%d entries (expected %d), or the file differs from its lines\n", linhas, Lancamentos);
        return 1;
    }
    std::printf("%d settled payables, %lld lines: the rows read over the server in %.1f ms\n", linhas,
                static_cast<long long>(texto.size()), abrir * 1e3);
    std::printf("exported and saved %.1f ms (%.1f MB), the same bytes saved whole %.1f ms, written plainly %.1f ms\n",
                exportar * 1e3, double(bytes.size()) / 1e6, escrita * 1e3, escritaSimples * 1e3);
    std::printf("  of which the records taken from the data sets %.1f ms, records and bytes %.1f ms\n", registros * 1e3,
                gerar * 1e3);
    std::printf("accounting_100k_vs_plain_write_ratio %.3f\n", exportar / escritaSimples);
    std::printf("accounting_100k_vs_write_ratio %.3f\n", exportar / escrita);
    TCustomDM::SetDefaultProvider(nullptr);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
