// The month's NFSC export of 20 000 invoices with 3 items each: an application server in this
// process on a SQLite file holding them, read over loopback TCP into the invoice module with
// their items (not timed). Timed: the export as the consult runs it (the checks, the three
// records of every invoice and item with their MD5s, the stamps of all invoices applied by one
// server command over loopback, the three files written whole and put in place), against writing
// the same bytes into three files and computing the MD5 of every record. The last line is the figure the
// project tracks:
//   nfsc_month_vs_write_ratio <x>

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "cobranca/NFSCExportacao.h"
#include "cobranca/NotaFiscalData.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"
#include "financeiro/FinanceiroParametros.h"

#include "core/CoreSettings.h"
#include "core/CustomDM.h"
#include "core/DataSetParams.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/ServerInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Seeds a SQLite file with one month of invoices, serves it from this process, and reads it back
// once through a loopback client into a single data module. Each export run then works on that
// same loaded module with a fresh loader. The files of the last run are read back and counted, and
// their bytes become the input of the baseline, so both sides of the ratio handle the same data.
// The default provider and the parameters have to be in place before the module is created and
// opened.
constexpr int Notas = 20'000;
constexpr int ItensPorNota = 3;
constexpr int Runs = 3;
const QString AdminPassword = QStringLiteral("bench-adm1n");

// Writes one customer, one CFOP and the invoices with their items straight into the database,
// bypassing the server. The invoices point at the fixed keys {CLI} and {CFOP}, so those two rows
// are inserted first.
void semear(TDatabase &db, const QString &empresa)
{
    QSqlDatabase c = db.connection();
    // One transaction covers all 80 000 invoice and item rows. Without it SQLite would commit
    // after each insert and seeding would take far longer.
    c.transaction();
    QSqlQuery q(c);
    q.exec(QStringLiteral("UPDATE TBL_CIDADE SET CODIGO_IBGE = '4106902' WHERE CIDADE = 'Curitiba' AND UF = 'PR'"));
    q.exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                          " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', '2024-01-01')"));
    q.prepare(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES ('{CFOP}', ?, 5307,"
                             " 'Prestação de serviço de comunicação')"));
    q.addBindValue(empresa);
    q.exec();
    QSqlQuery n(c);
    // Nine placeholders, bound below by position from 0: key, company, number, four dates, NFSC
    // number and MD5. The fixed total of 300 is three items of 100, so it has to change together
    // with ItensPorNota or the item value.
    n.prepare(QStringLiteral(
        "INSERT INTO NF (NF_ID, EMPRESA, NUMERO, SERIE, RAZAOSOCIAL, CNPJ_CPF, ENDERECO, ENDERECO_NUMERO, BAIRRO, CEP,"
        " CIDADE, UF, FONEFAX, IE_RG, DATAEMISSAO, DATASAIDA, VALORTOTAL, ENTRADASAIDA, CLIENTE, CFOP, CFOP_ID,"
        " CADASTRADO_EM, CADASTRADO_POR, IMPRESSA_GERADA_EM, NFSC_NUMERO, NFSC_MD5, TIPO_CLIENTE_INTEGRACAO)"
        " VALUES (?, ?, ?, '1', 'Padaria Sol Ltda', '12.345.678/0001-95', 'Rua XV de Novembro', '100', 'Centro',"
        " '80020000', 'Curitiba', 'PR', '(41) 3333-4444', '123.456.789', ?, ?, 300, 'S', '{CLI}', '5307',"
        " '{CFOP}', ?, 'X', ?, ?, ?, '03')"));
    QSqlQuery i(c);
    i.prepare(QStringLiteral("INSERT INTO NF_ITENS (CODIGO, NF_ID, ITEM, DESCRICAO, VALOR) VALUES (?, ?, ?, ?, 100)"));
    for (int k = 0; k < Notas; ++k) {
        // Zero padding gives keys of equal width, {NF00000000} to {NF00019999}, so their text
        // order is also their numeric order.
        const QString id = QStringLiteral("{NF%1}").arg(k, 8, 10, QChar(u'0'));
        // The day cycles through 1 to 28, so the whole set stays inside February 2024: k = 27
        // gives the 28th and k = 28 starts again at the 1st.
        const QDateTime dia(QDate(2024, 2, 1 + k % 28), QTime(9, 0));
        n.bindValue(0, id);
        n.bindValue(1, empresa);
        n.bindValue(2, k + 1);
        n.bindValue(3, dia);
        n.bindValue(4, dia);
        n.bindValue(5, dia);
        n.bindValue(6, dia);
        n.bindValue(7, k + 1);
        // The invoice's MD5 column gets 32 upper-case hex digits derived from its key, which makes
        // it repeatable and different from invoice to invoice.
        n.bindValue(
            8, QString::fromLatin1(QCryptographicHash::hash(id.toLatin1(), QCryptographicHash::Md5).toHex().toUpper()));
        n.exec();
        for (int t = 1; t <= ItensPorNota; ++t) {
            // Invoice index and item number together make the key unique, for example {IT0-1} to
            // {IT0-3} for the first invoice.
            i.bindValue(0, QStringLiteral("{IT%1-%2}").arg(k).arg(t));
            i.bindValue(1, id);
            i.bindValue(2, t);
            i.bindValue(3, QStringLiteral("Veiculação de spot de 30 segundos %1").arg(t));
            i.exec();
        }
    }
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Installed before anything else is set up and uninstalled last, after the server is gone.
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    registerComercialArea();
    registerFinanceiroArea();
    QTemporaryDir dir;
    // The database, the export and the baseline copy all live under the temporary directory, which
    // is deleted when dir goes out of scope.
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("nfsc.db")), AdminPassword);
    // The company key is read from the new database, not fixed here. The seeded invoices, the
    // client's session and the parameters all use this one value.
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    semear(server->database(), empresa);
    // Port 0 lets the system pick a free port, so the run cannot collide with another listener.
    server->listen(QHostAddress::LocalHost, 0);
    TLoopbackClient client(*server, AdminPassword, 7);
    server->admin().trocarEmpresa(client.message.clientId(), empresa);
    // This is a raw pointer into client, so it is cleared at the end of main while client still
    // exists.
    TCustomDM::SetDefaultProvider(client.provider.get());
    TParamManager &params = GetParamManager();
    params.SetAppDataRoot(dir.path(), QStringLiteral("financeiro"));
    RegisterCoreSettings(params);
    RegisterSessionSettings(params);
    RegistrarParametrosFinanceiro(params);
    RegistrarParametrosNotaFiscal();
    // The factory captures client by reference and may therefore be called only while client is
    // alive.
    params.SetRemoteBackendFactory([&client] { return std::make_unique<TDataSetParams>(client.provider.get()); });
    params.SetCompanyID(empresa);

    TNotaFiscalDM nf;
    const auto t0 = std::chrono::steady_clock::now();
    nf.cdsNF->Open();
    // Loading happens once, outside bestOf, so the read over the server is printed but stays out
    // of the ratio.
    nf.cdsNF->FetchAllDetails({nf.cdsItens}, false);
    const double abrir = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const QString base = dir.filePath(QStringLiteral("instalacao"));
    QString pasta;
    std::vector<QByteArray> bytes;
    const double exportar = bestOf(Runs, [&] {
        // A run must not find the files of the run before it. The removal comes before the first
        // time stamp, so the printed split leaves it out.
        QDir(base).removeRecursively();
        TNFSCLoader l(&nf);
        l.UF = QStringLiteral("PR");
        l.CNPJEmitente = QStringLiteral("98.765.432/0001-10");
        l.AliquotaPISPASEP = 0.65;
        l.AliquotaCOFINS = 3;
        l.PastaBase = base;
        const auto a = std::chrono::steady_clock::now();
        // Executar has to come before Salvar: the first builds the records and the pending stamps,
        // the second writes the files and applies the stamps.
        l.Executar();
        const auto b = std::chrono::steady_clock::now();
        l.Salvar();
        const auto c = std::chrono::steady_clock::now();
        std::printf("  checks, records and pending stamps %.1f ms; files and the stamps' apply %.1f ms\n",
                    std::chrono::duration<double>(b - a).count() * 1e3,
                    std::chrono::duration<double>(c - b).count() * 1e3);
        // The folder is asked for after the save; the last run's value is the one read below.
        pasta = l.Pasta();
    });
    for (const QString &nome : QDir(pasta).entryList(QDir::Files, QDir::Name)) {
        QFile f(QDir(pasta).filePath(nome));
        f.open(QIODevice::ReadOnly);
        bytes.push_back(f.readAll());
    }
    qsizetype linhas = 0;
    for (const QByteArray &b : bytes)
        linhas += b.count('\n');
    // Two files hold one line per invoice and the third one line per item, so 20 000 * (2 + 3) =
    // 100 000 lines are expected. An incomplete export ends here with exit code 1 and prints no
    // ratio.
    if (bytes.size() != 3 || linhas != Notas * (2 + ItensPorNota)) {
        std::fprintf(stderr, "%zu files, %lld lines (expected 3 and %d)\n", bytes.size(),
                     static_cast<long long>(linhas), Notas * (2 + ItensPorNota));
        return 1;
    }
    // The baseline: the same bytes written into three files, and every record's MD5.
    const QString copia = dir.filePath(QStringLiteral("copia"));
    QDir().mkpath(copia);
    const double escrita = bestOf(Runs, [&] {
        int n = 0;
        for (const QByteArray &b : bytes) {
            qsizetype inicio = 0;
            while (inicio < b.size()) {
                // A record is its text, 32 hex digits of MD5, then CR LF. With inicio = 0 and the
                // CR at 100, the first 68 bytes are hashed and the next record starts at 102. This
                // relies on each line ending in CR LF and holding at least 32 characters.
                const qsizetype fim = b.indexOf('\r', inicio);
                (void)QCryptographicHash::hash(QByteArrayView(b).sliced(inicio, fim - 32 - inicio),
                                               QCryptographicHash::Md5);
                inicio = fim + 2;
            }
            // Numbering restarts at 1 in each run, so the same three files are overwritten. f is
            // closed at the end of the loop body, which keeps flushing and closing inside the
            // measured time.
            QFile f(copia + QStringLiteral("/%1").arg(++n));
            if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        }
    });
    qsizetype total = 0;
    for (const QByteArray &b : bytes)
        total += b.size();
    std::printf("%d invoices, %d items: read over the server in %.1f ms\n", Notas, Notas * ItensPorNota, abrir * 1e3);
    std::printf("exported (checks, records, stamps applied, files) %.1f ms (%.1f MB); the bytes written and their "
                "MD5s %.1f ms\n",
                exportar * 1e3, double(total) / 1e6, escrita * 1e3);
    // Both times are in seconds, so the ratio has no unit: an export of 600 ms against 200 ms of
    // plain writing prints 3.000.
    std::printf("nfsc_month_vs_write_ratio %.3f\n", exportar / escrita);
    // Shared state is released from the user down: first the provider that points into client,
    // then the server, then the SQL dialect.
    TCustomDM::SetDefaultProvider(nullptr);
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
